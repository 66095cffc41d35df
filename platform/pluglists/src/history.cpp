// History base and history list: definitions, sampling, lookups, listings and archive.
#include "pluglists/include/history.h"

#include "pluglists/include/recordedlist.h"

#include "module/src/noticemanager.h"
#include "module/src/parse.h"
#include "utility/src/textstream.h"

#include "shared/src/archivetraits.h"

#include <fmt/format.h>

#include <algorithm>
#include <climits>

namespace kelvorxd {

namespace {

// The list's notice code, reserved once per notice manager.
std::uint32_t historyReserveNotice(const char* name)
{
    // Without a notice manager the code is 0, which tagNotice takes as "no notice", so a list
    // built before the manager exists still works but tells nobody of its changes.
    NoticeManager* manager = NoticeManager::global_;
    return manager ? manager->reserve(QString::fromLatin1(name)) : 0;
}

// A name, or the ID in decimal.
IString historyDisplayName(const QString& name, std::uint64_t id)
{
    return IString(name.isEmpty() ? QString::number(id) : name);
}

// The archive form of one recorded value.
struct HistoryValueCodec {
    // RecordStore writes and reads `per` elements of this type for a value, so save and restore
    // must handle the same number in the same order; here the element count equals the value
    // count.
    static constexpr kelvor::Archive2::Type type = kelvor::Archive2::Type::Double;
    static constexpr unsigned per = 1;
    static void save(kelvor::Archive2& a, double v) { RecordStore<double>::saveElement(a, v); }
    static void restore(kelvor::Archive2& a, double& v)
    {
        RecordStore<double>::restoreElement(a, v);
    }
};

// The parser's error for a definition that no kind took: at the word after a kind's keyword
// when one matched (`at`), else at the word where the definition starts.
[[noreturn]] void historyFailAt(Parse& parse, int at)
{
    // The caller has put the parser back to the start of the definition, so this walks forward
    // again to the word to blame. With the start at word 3 and a one-word keyword, `at` is 4 and
    // one step is taken; with -1 the loop is skipped and the error falls on the current word.
    while (at >= 0 && parse.getTokenIndex() < at)
        parse.increment();
    // A word at this place is reported as bad; the end of the line is reported as a missing
    // parameter.
    parse.checkError(parse.isToken() ? kelvor::IParse::rcBad : kelvor::IParse::rcMiss);
    // checkError raises; this line is never reached.
    throw Exception("No history kind takes the definition.");
}

} // namespace

// History.

const void* History::convertToType(const TType& type) const
{
    if (type == History::type_ || type == getType())
        return this;
    // The result is an untyped pointer, so the cast must come first: the IHistory part may lie at
    // another address than the object, and a caller reads the pointer as an IHistory.
    if (type == IHistory::type_)
        return static_cast<const IHistory*>(this);
    return ThingID::convertToType(type);
}

IString History::getName() const
{
    return historyDisplayName(name_, getID());
}

QString History::getLabel() const
{
    // A generated label is not stored, so it is built anew at each call and follows changes in the
    // history until a label is set.
    return label_.isEmpty() ? generateLabel() : label_;
}

void History::forgetSamples(std::int64_t start)
{
    // `start` is the index of the first record that can hold a value of this history, which is
    // also the position to pass to getData to read that record.
    startPosition_ = start;
    hasSamples_ = false;
    // The inverted range stands for "no samples": the first value recorded is below the low end
    // and above the high end, and listRange tests low > high to spot it.
    valueRange_ = {DBL_MAX, -DBL_MAX};
    stepRange_ = {0, 0};
}

void History::save(kelvor::Archive2& a) const
{
    ThingID::save(a);
    a.save("Name", name_);
    a.save("Label", label_);
    a.save("Index", storageIndex_);
    a.save("Start", startPosition_);
    a.save("Active", active_);
    a.save("Samples", hasSamples_);
    // The pairs go out as two-element arrays, and restore takes them back only in that length.
    a.save("Values", std::vector<double>{valueRange_.first, valueRange_.second});
    a.save("Steps", std::vector<std::uint64_t>{stepRange_.first, stepRange_.second});
}

bool History::restore(kelvor::Archive2& a, std::uint64_t label)
{
    // The base gets the label first; false at the end tells the caller that neither the base nor
    // this class knows it.
    if (ThingID::restore(a, label))
        return true;
    using kelvor::Label;
    if (label == Label("Name").encode_)
        return a.restore(name_);
    if (label == Label("Label").encode_)
        return a.restore(label_);
    if (label == Label("Index").encode_)
        return a.restore(storageIndex_);
    if (label == Label("Start").encode_)
        return a.restore(startPosition_);
    if (label == Label("Active").encode_)
        return a.restore(active_);
    if (label == Label("Samples").encode_)
        return a.restore(hasSamples_);
    if (label == Label("Values").encode_) {
        std::vector<double> v;
        a.restore(v);
        // An array of another length leaves the present range as it is, yet the label still counts
        // as handled because its data has been read.
        if (v.size() == 2)
            valueRange_ = {v[0], v[1]};
        return true;
    }
    if (label == Label("Steps").encode_) {
        std::vector<std::uint64_t> v;
        a.restore(v);
        if (v.size() == 2)
            stepRange_ = {v[0], v[1]};
        return true;
    }
    return false;
}

History* HistoryContainer::createFromType(const TType& type)
{
    // The type is matched against the registered prototypes, so a kind must be registered before a
    // history of that kind can be made here. The clone starts with an empty name.
    for (const auto& prototype : prototypes_) {
        if (prototype->getType() == type)
            return prototype->clone(QString());
    }
    throw Exception("The history kind of type {} is not known to this build.", type);
}

// The list.

HistoryList* HistoryList::global_ = nullptr;

HistoryList::HistoryList()
{
    global_ = this;
}

HistoryList::~HistoryList()
{
    // A list built later may have taken over global_; then this destructor must leave the pointer
    // alone.
    if (global_ == this)
        global_ = nullptr;
}

HistoryListBase::HistoryListBase() : container_(prototypes_)
{
    notice_ = historyReserveNotice("historylist");
}

HistoryListBase::~HistoryListBase()
{
    // The histories go before the prototypes that the container may still ask for.
    container_.clear();
}

void HistoryListBase::tagNotice()
{
    if (notice_ && NoticeManager::global_)
        NoticeManager::global_->tag(notice_, false);
}

void HistoryListBase::registerHistory(History* prototype)
{
    // Registration order matters: the parse methods try prototypes from first to last, and the
    // first one that accepts the definition wins. A null prototype is ignored.
    if (prototype)
        prototypes_.emplace_back(prototype);
}

History* HistoryListBase::parseFrom(Parse& parse, const History& prototype, int start)
{
    History* made = prototype.parseRest(parse);
    if (!made) {
        // A kind that declines may already have read some words. Stepping back to `start` lets the
        // next prototype, or the error report, begin at the same word.
        while (parse.getTokenIndex() > start)
            parse.decrement();
        return nullptr;
    }
    // From here the list owns the history; add gives it its storage index and may throw.
    return add(made);
}

History* HistoryListBase::parseAll(Parse& parse)
{
    if (!parse.isToken())
        parse.checkError(kelvor::IParse::rcMiss);
    // Taken before the keyword test, so that a kind that declines gives back its keyword too and
    // the next prototype can match the same word.
    const int start = parse.getTokenIndex();
    int matchedEnd = -1; // after the keyword of a kind that declined the rest of the line
    for (const auto& prototype : prototypes_) {
        const std::string keyword = prototype->getKeyword().toStdString();
        if (parse.isKeyword(keyword) != kelvor::IParse::rcOK)
            continue;
        // When several kinds match the keyword and decline, the last one sets the place of the
        // error. It stays -1 when no keyword matched, which puts the error on the first word.
        matchedEnd = parse.getTokenIndex();
        if (History* made = parseFrom(parse, *prototype, start))
            return made;
    }
    historyFailAt(parse, matchedEnd);
}

History* HistoryListBase::parseWithClass(Parse& parse, const History& prototype)
{
    // The kind is already known here, so the parser must stand after any keyword: parseRest reads
    // from the current word, and on refusal the error is raised at that word.
    if (History* made = parseFrom(parse, prototype, parse.getTokenIndex()))
        return made;
    historyFailAt(parse, -1);
}

History* HistoryListBase::parseWithKeyword(Parse& parse, const QString& keyword)
{
    const int start = parse.getTokenIndex();
    for (const auto& prototype : prototypes_) {
        // The keyword comes from the caller and is not read from the parser. It must match in full
        // apart from case, and kinds that share it are tried in turn.
        if (prototype->getKeyword().compare(keyword, Qt::CaseInsensitive) != 0)
            continue;
        if (History* made = parseFrom(parse, *prototype, start))
            return made;
    }
    historyFailAt(parse, -1);
}

History* HistoryListBase::add(History* history)
{
    if (!history)
        return nullptr;
    // nextIndex_ is also the width of the next record, so it must stay within int. The list has
    // taken the history over by this point and deletes it before throwing; the caller must not use
    // the pointer afterwards.
    if (nextIndex_ == INT_MAX) {
        delete history;
        throw Exception("No storage index is left for another history.");
    }
    history->storageIndex_ = nextIndex_;
    // Older records are too narrow to hold the new index. With 3 records in the store the start is
    // 3, so the first value can appear in record 3, the fourth one.
    history->forgetSamples(store_.size());
    container_.push_back(history);
    ++nextIndex_;
    tagNotice();
    return history;
}

void HistoryListBase::removeAll()
{
    container_.clear();
    store_.clear();
    restored_.clear();
    // Numbering may restart at 0 only because the histories and the records that used the old
    // indices are gone.
    nextIndex_ = 0;
    tagNotice();
}

void HistoryListBase::purge()
{
    // The histories keep their storage indices and nextIndex_ stays, so new records have the same
    // layout as before. Starts go back to 0 because the next record is record 0 again.
    store_.clear();
    for (History& h : container_)
        h.forgetSamples(0);
    tagNotice();
}

void HistoryListBase::storeAll(std::uint64_t step)
{
    if (!kelvor::Thing::isMapped())
        return;
    recordedListStore(
        store_, step, nextIndex_, container_,
        [](History& h) {
            // The current value is asked for only after both tests pass; an inactive or invalid
            // history yields no value in place of a number that would look real.
            return h.isActive() && h.isValid() ? std::optional<double>(h.getCurrentValue())
                                               : std::nullopt;
        },
        [step](History& h, double v) { h.recorded(v, step); });
    tagNotice();
}

void HistoryListBase::stepped(std::uint64_t step)
{
    // An interval of 0 turns automatic sampling off and also keeps the modulo from dividing by
    // zero. With an interval of 10, step 20 is stored, while steps 0 and 25 are not.
    if (nStep_ && step && step % nStep_ == 0 && !container_.empty())
        storeAll(step);
}

History* HistoryListBase::lookup(const QString& nameOrID)
{
    return const_cast<History*>(std::as_const(*this).lookup(nameOrID));
}

const History* HistoryListBase::lookup(const QString& nameOrID) const
{
    // Given names go before IDs: a history named "7" is found ahead of the one with ID 7. Unnamed
    // histories show their ID as their name but are reached through the ID search below.
    for (const History& h : container_) {
        if (!h.givenName().isEmpty() && h.givenName().compare(nameOrID, Qt::CaseInsensitive) == 0)
            return &h;
    }
    bool ok = false;
    const std::uint64_t id = nameOrID.toULongLong(&ok);
    return ok ? container_.findWithID(id) : nullptr;
}

std::int64_t HistoryListBase::getData(std::int64_t position, std::vector<double>* values,
                                      std::vector<bool>* valid, std::uint64_t* step) const
{
    // Returns the position to pass in next, or 0 at the end, in which case the outputs are
    // untouched. Start with 0 and repeat until 0 comes back to visit the records in order.
    return store_.read(position, [&](std::uint64_t offset, std::uint64_t width,
                                     std::uint64_t recordStep) {
        if (step)
            *step = recordStep;
        if (values) {
            // The vectors grow but do not shrink, so a caller can reuse them from record to
            // record. With 5 entries and a record of width 2, values 2 to 4 keep old numbers and
            // their flags are set to false below; read values together with flags.
            if (values->size() < width)
                values->resize(width);
            // An entry without a value holds 0.
            const double* from = store_.values(offset);
            std::copy(from, from + width, values->begin());
        }
        if (valid) {
            if (valid->size() < width)
                valid->resize(width);
            const std::uint8_t* flags = store_.flags(offset);
            auto to = valid->begin();
            for (std::uint64_t k = 0; k < width; ++k, ++to)
                *to = flags[k] != 0;
            if (valid->size() > width)
                std::fill(valid->begin() + std::ptrdiff_t(width), valid->end(), false);
        }
    });
}

// Listings.

void HistoryListBase::list(kelvor::TextStream& out) const
{
    kelvor::Pagination page(out, "Histories");
    out << fmt::format("{:>8} {:<20} {:<12} {:<30} {:>10}\n", "ID", "Name", "Kind", "Label",
                       "Samples");
    for (const History& h : container_) {
        std::int64_t samples = 0;
        // The start position serves as a record index here. Records from then on are checked one
        // by one, since the history may have been inactive or invalid when some were taken.
        for (std::int64_t r = h.getStartPosition(); r < store_.size(); ++r)
            samples += store_.at(r, h.getStorageIndex()) ? 1 : 0;
        out << fmt::format("{:>8} {:<20} {:<12} {:<30} {:>10}\n", h.getID(),
                           h.getName().toStdString(), h.getKeyword().toStdString(),
                           h.getLabel().toStdString(), samples);
    }
}

void HistoryListBase::listLabel(kelvor::TextStream& out) const
{
    kelvor::Pagination page(out, "History labels");
    out << fmt::format("{:>8} {:<20} {}\n", "ID", "Name", "Label");
    for (const History& h : container_)
        out << fmt::format("{:>8} {:<20} {}\n", h.getID(), h.getName().toStdString(),
                           h.getLabel().toStdString());
}

void HistoryListBase::listRange(kelvor::TextStream& out) const
{
    kelvor::Pagination page(out, "History ranges");
    out << fmt::format("{:>8} {:<20} {:>14} {:>14} {:>12} {:>12}\n", "ID", "Name", "Minimum",
                       "Maximum", "First step", "Last step");
    for (const History& h : container_) {
        const auto [low, high] = h.getValueRange();
        const auto [first, last] = h.getStepRange();
        // The inverted range set by forgetSamples means that nothing has been recorded since the
        // history was added or the list purged.
        if (low > high)
            out << fmt::format("{:>8} {:<20} (no samples)\n", h.getID(), h.getName().toStdString());
        else
            out << fmt::format("{:>8} {:<20} {:>14.6e} {:>14.6e} {:>12} {:>12}\n", h.getID(),
                               h.getName().toStdString(), low, high, first, last);
    }
}

// Archive.

void HistoryListBase::save(kelvor::Archive2& a) const
{
    recordedListSave<HistoryValueCodec>(a, nStep_, results_, nextIndex_, "Histories", container_,
                                        store_);
}

bool HistoryListBase::restore(kelvor::Archive2& a, std::uint64_t label)
{
    // A block that fails part-way leaves no half-restored list behind.
    try {
        return restoreLabel(a, label);
    } catch (...) {
        // The exception is passed on after the list is emptied, so the caller still learns of the
        // failure.
        removeAll();
        throw;
    }
}

bool HistoryListBase::restoreLabel(kelvor::Archive2& a, std::uint64_t label)
{
    using kelvor::Archive2;
    // The start label empties the list, so a restore replaces the histories and does not add to
    // them.
    if (label == Archive2::start_) {
        removeAll();
        restored_.clear();
        restoredNext_ = 0;
        return true;
    }
    // The parts can be checked against one another only when the whole block has been read; until
    // then the records wait in restored_, apart from store_.
    if (label == Archive2::finish_) {
        checkRestored();
        return true;
    }
    return recordedListRestore<HistoryValueCodec>(a, label, nStep_, results_, restoredNext_,
                                                  "Histories", container_, restored_);
}

void HistoryListBase::checkRestored()
{
    try {
        // nextIndex_ must end up above the storage indices in use, or a history added later would
        // share a column with a restored one.
        recordedListAdopt(container_, restoredNext_, restored_, store_, nextIndex_, "history",
                          "history", "historys");
    } catch (...) {
        removeAll();
        throw;
    }
    tagNotice();
}

void HistoryListBase::remap(kelvor::Archive2& a)
{
    a.remapObj(container_);
}

} // namespace kelvorxd
