// Particle-trace base and trace list: definitions, sampling, lookups, listings and archive.
#include "pluglists/include/particletrace.h"

#include "pluglists/include/recordedlist.h"

#include "module/src/noticemanager.h"
#include "module/src/parse.h"
#include "utility/src/textstream.h"

#include "shared/src/archivetraits.h"

#include <fmt/format.h>

#include <algorithm>
#include <climits>

#include <cmath>

namespace kelvorxd {

namespace {

// The archive form of one sample: its position, then its velocity.
struct TraceSampleCodec {
    // A sample takes two vector elements, so 3 samples are written as 6; RecordStore refuses an
    // element count that is not a multiple of `per`.
    static constexpr kelvor::Archive2::Type type = kelvor::archive::baseTypeCode<DVect>();
    static constexpr unsigned per = 2;
    static void save(kelvor::Archive2& a, const TraceSample& s)
    {
        RecordStore<TraceSample>::saveElement(a, s.position);
        RecordStore<TraceSample>::saveElement(a, s.velocity);
    }
    static void restore(kelvor::Archive2& a, TraceSample& s)
    {
        // The order must mirror save. Both elements have the same type, so a swap would go
        // unnoticed and exchange positions with velocities.
        RecordStore<TraceSample>::restoreElement(a, s.position);
        RecordStore<TraceSample>::restoreElement(a, s.velocity);
    }
};

std::string traceVector(const DVect& v)
{
#if KELVOR_DIM == 3
    // The text holds no blanks, so a vector remains one word in the blank-separated lines of
    // printSeries.
    return fmt::format("({:.6e},{:.6e},{:.6e})", v.x(), v.y(), v.z());
#else
    return fmt::format("({:.6e},{:.6e})", v.x(), v.y());
#endif
}

} // namespace

// ParticleTrace.

const void* ParticleTrace::convertToType(const TType& type) const
{
    if (type == ParticleTrace::type_ || type == getType())
        return this;
    // The cast is needed because the result is untyped: the IParticleTrace part may start at
    // another address than the object itself.
    if (type == IParticleTrace::type_)
        return static_cast<const IParticleTrace*>(this);
    return ThingID::convertToType(type);
}

IString ParticleTrace::getName() const
{
    // An unnamed trace shows its ID in decimal, a text that lookup accepts as well.
    return IString(name_.isEmpty() ? QString::number(getID()) : name_);
}

QString ParticleTrace::getLabel() const
{
    return label_.isEmpty() ? generateLabel() : label_;
}

void ParticleTrace::save(kelvor::Archive2& a) const
{
    ThingID::save(a);
    a.save("Name", name_);
    a.save("Label", label_);
    a.save("Index", storageIndex_);
    // Start and index tie the trace to the records, so they must be restored together with the
    // store that they were saved with.
    a.save("Start", startPosition_);
    a.save("Extent", extent_);
    a.save("MaxVelocity", maxVelocity_);
}

bool ParticleTrace::restore(kelvor::Archive2& a, std::uint64_t label)
{
    // Base labels are tried first; a label unknown to both yields false, and nothing of this class
    // is changed.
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
    if (label == Label("Extent").encode_)
        return a.restore(extent_);
    if (label == Label("MaxVelocity").encode_)
        return a.restore(maxVelocity_);
    return false;
}

ParticleTrace* ParticleTraceContainer::createFromType(const TType& type)
{
    // Works on the registered prototypes, so the kinds must be registered before traces are made
    // from their type. The clone carries an empty name.
    for (const auto& prototype : prototypes_) {
        if (prototype->getType() == type)
            return prototype->clone(QString());
    }
    throw Exception("The particle-trace kind of type {} is not known to this build.", type);
}

// The list.

ParticleTraceList* ParticleTraceList::global_ = nullptr;

ParticleTraceList::ParticleTraceList() : container_(prototypes_)
{
    // With no manager notice_ keeps its initial value, and tagNotice tests both the code and the
    // manager before it uses them.
    if (NoticeManager* manager = NoticeManager::global_)
        notice_ = manager->reserve(QStringLiteral("particletracelist"));
    global_ = this;
}

ParticleTraceList::~ParticleTraceList()
{
    // The container was built on prototypes_, so the traces are removed while the prototypes still
    // exist; members are destroyed after this body.
    container_.clear();
    // Another list may have been made global since; its pointer must survive this destructor.
    if (global_ == this)
        global_ = nullptr;
}

void ParticleTraceList::tagNotice()
{
    if (notice_ && NoticeManager::global_)
        NoticeManager::global_->tag(notice_, false);
}

void ParticleTraceList::registerParticleTrace(ParticleTrace* prototype)
{
    // Prototypes are tried by parse in the order of registration, so an earlier kind wins when two
    // accept the same words.
    if (prototype)
        prototypes_.emplace_back(prototype);
}

ParticleTrace* ParticleTraceList::parse(Parse& parse, const QString& name) const
{
    const int start = parse.getTokenIndex();
    for (const auto& prototype : prototypes_) {
        // The new trace is returned without being added: it has no storage index and takes no part
        // in sampling until it is passed to addParticleTrace.
        if (ParticleTrace* made = prototype->parse(parse, name))
            return made;
        // A kind that declines may have moved the parser. It is put back so that the next kind
        // sees the same words, and so that a null result leaves the parser where it was.
        while (parse.getTokenIndex() > start)
            parse.decrement();
    }
    return nullptr;
}

ParticleTrace* ParticleTraceList::addParticleTrace(ParticleTrace* trace)
{
    if (!trace)
        return nullptr;
    // The list owns the trace from the call on, so it is deleted before the throw and the caller's
    // pointer is no longer valid.
    if (nextIndex_ == INT_MAX) {
        delete trace;
        throw Exception("No storage index is left for another trace.");
    }
    trace->storageIndex_ = nextIndex_;
    // Earlier records have no column for this trace. If 5 records exist, the start is 5, the index
    // of the next record and the position that reads it.
    trace->startPosition_ = store_.size();
    // Extent and maximum describe recorded samples, so they begin from nothing even if the trace
    // was used before.
    trace->extent_ = DExtent::nothing();
    trace->maxVelocity_ = 0.0;
    container_.push_back(trace);
    ++nextIndex_;
    tagNotice();
    return trace;
}

void ParticleTraceList::removeAll()
{
    container_.clear();
    store_.clear();
    restored_.clear();
    // Indices may be given out again from 0 because no trace or record that used them is left.
    nextIndex_ = 0;
    tagNotice();
}

void ParticleTraceList::purge()
{
    // Traces and their storage indices stay, so nextIndex_ must not be reset; the record count
    // returns to 0, and with it the start of the traces.
    store_.clear();
    for (ParticleTrace& t : container_) {
        t.startPosition_ = 0;
        t.extent_ = DExtent::nothing();
        t.maxVelocity_ = 0.0;
    }
    tagNotice();
}

void ParticleTraceList::storeAll(int step)
{
    if (!kelvor::Thing::isMapped())
        return;
    recordedListStore(
        store_, std::uint64_t(std::max(step, 0)), nextIndex_, container_,
        [](ParticleTrace& t) {
            // An invalid trace is not asked for its position or velocity and gets no value in this
            // record.
            return t.isValid() ? std::optional<TraceSample>(
                                     TraceSample{t.getPosition(), t.getVelocity()})
                               : std::nullopt;
        },
        [](ParticleTrace& t, const TraceSample& s) {
            // Extent and maximum are kept up to date as samples are recorded, so printRange need
            // not go through the store.
            t.extent_.expandToInclude(s.position);
            t.maxVelocity_ = std::max(t.maxVelocity_, s.velocity.mag());
        });
    tagNotice();
}

void ParticleTraceList::stepped(std::uint64_t step)
{
    // An interval of 0 switches sampling off and guards the modulo. Larger steps are capped to fit
    // the int parameter: step 3000000000 is recorded as 2147483647, and later ones get the same
    // number, so the steps still do not fall.
    if (nStep_ && step && step % nStep_ == 0 && !container_.empty())
        storeAll(int(std::min<std::uint64_t>(step, INT32_MAX)));
}

ParticleTrace* ParticleTraceList::lookup(const QString& nameOrID)
{
    // The const overload does the search; the cast only takes off the const that this call put on.
    return const_cast<ParticleTrace*>(std::as_const(*this).lookup(nameOrID));
}

const ParticleTrace* ParticleTraceList::lookup(const QString& nameOrID) const
{
    // Given names are compared without case and before IDs, so a trace named "12" hides the one
    // with ID 12. Text that is neither a known name nor a number gives null.
    for (const ParticleTrace& t : container_) {
        if (!t.givenName().isEmpty() && t.givenName().compare(nameOrID, Qt::CaseInsensitive) == 0)
            return &t;
    }
    bool ok = false;
    const std::uint64_t id = nameOrID.toULongLong(&ok);
    return ok ? container_.findWithID(id) : nullptr;
}

std::int64_t ParticleTraceList::getData(std::int64_t position, QVector<DVect>* positions,
                                        QVector<DVect>* velocities, QVector<bool>* valid,
                                        int* step) const
{
    // Gives the next position to read from, or 0 when no record follows; then the lambda is not
    // called and the outputs stay as they were.
    return store_.read(position, [&](std::uint64_t offset, std::uint64_t width,
                                     std::uint64_t recordStep) {
        if (step)
            *step = int(std::min<std::uint64_t>(recordStep, INT32_MAX));
        const int n = int(width);
        // Each output may be null and grows only when too short. Entries beyond the record's width
        // keep their old positions and velocities, so the flags decide which entries count.
        if (positions && positions->size() < n)
            positions->resize(n);
        if (velocities && velocities->size() < n)
            velocities->resize(n);
        if (valid && valid->size() < n)
            valid->resize(n);
        for (int k = 0; k < n; ++k) {
            const bool ok = store_.valid(offset + std::uint64_t(k));
            const TraceSample& s = store_.value(offset + std::uint64_t(k));
            if (positions)
                (*positions)[k] = ok ? s.position : DVect();
            if (velocities)
                (*velocities)[k] = ok ? s.velocity : DVect();
            if (valid)
                (*valid)[k] = ok;
        }
        if (valid) {
            // Clears flags left from a wider record or an earlier use: with 4 flags and a width of
            // 3, entry 3 becomes false.
            for (int k = n; k < valid->size(); ++k)
                (*valid)[k] = false;
        }
    });
}

// Listings.

void ParticleTraceList::print(kelvor::TextStream& out) const
{
    kelvor::Pagination page(out, "Particle traces");
    out << fmt::format("{:>8} {:<20} {:<30} {:>6}\n", "ID", "Name", "Label", "Index");
    // The storage index is counted from 0 inside and shown from 1.
    for (const ParticleTrace& t : container_)
        out << fmt::format("{:>8} {:<20} {:<30} {:>6}\n", t.getID(), t.getName().toStdString(),
                           t.getLabel().toStdString(), t.getStorageIndex() + 1);
}

void ParticleTraceList::printLabel(kelvor::TextStream& out) const
{
    kelvor::Pagination page(out, "Particle trace labels");
    out << fmt::format("{:>8} {:<20} {}\n", "ID", "Name", "Label");
    for (const ParticleTrace& t : container_)
        out << fmt::format("{:>8} {:<20} {}\n", t.getID(), t.getName().toStdString(),
                           t.getLabel().toStdString());
}

void ParticleTraceList::printRange(kelvor::TextStream& out) const
{
    kelvor::Pagination page(out, "Particle trace ranges");
    out << fmt::format("{:>8} {:<20} {} {} {}\n", "ID", "Name", "Lower", "Upper",
                       "Maximum velocity");
    for (const ParticleTrace& t : container_) {
        const DExtent e = t.getTraceExtent();
        // The extent is set to nothing when a trace is added or the list purged, so an empty one
        // is listed as having no samples.
        if (e.isEmpty())
            out << fmt::format("{:>8} {:<20} (no samples)\n", t.getID(), t.getName().toStdString());
        else
            out << fmt::format("{:>8} {:<20} {} {} {:.6e}\n", t.getID(), t.getName().toStdString(),
                               traceVector(e.lowerBound()), traceVector(e.upperBound()),
                               t.getMaxVelocity());
    }
}

void ParticleTraceList::printSeries(kelvor::TextStream& out, const QList<QString>& names) const
{
    std::vector<const ParticleTrace*> traces;
    // The names are resolved before anything is written, so an unknown one raises the error
    // without leaving a partial listing. Columns follow the order of the names, and a repeated
    // name gives a repeated column.
    for (const QString& name : names) {
        const ParticleTrace* t = lookup(name);
        if (!t)
            throw Exception("Particle trace with ID %1 does not exist", name);
        traces.push_back(t);
    }
    kelvor::Pagination page(out, "Particle trace series");
    for (std::int64_t r = 0; r < store_.size(); ++r) {
        std::string line = fmt::format("{:>8}", store_.step(r));
        for (const ParticleTrace* t : traces) {
            // Null covers two cases: the trace was added after the record was taken (index 2 in a
            // record of width 2), or it was invalid at that step. Both print "Invalid", which
            // keeps the columns aligned with the names.
            const TraceSample* s = store_.at(r, t->getStorageIndex());
            line += ' ';
            line += s ? traceVector(s->position) : std::string("Invalid");
        }
        line += '\n';
        out << line;
    }
}

// Archive.

void ParticleTraceList::save(kelvor::Archive2& a) const
{
    // restoreLabel has to use the same codec and the same "Traces" label, or the block cannot be
    // read back.
    recordedListSave<TraceSampleCodec>(a, nStep_, results_, nextIndex_, "Traces", container_,
                                       store_);
}

bool ParticleTraceList::restore(kelvor::Archive2& a, std::uint64_t label)
{
    // A block that fails part-way leaves no half-restored list behind.
    try {
        return restoreLabel(a, label);
    } catch (...) {
        // Throws from the finish step come through here too; clearing a list that is already empty
        // does no more than tag the notice again.
        removeAll();
        throw;
    }
}

bool ParticleTraceList::restoreLabel(kelvor::Archive2& a, std::uint64_t label)
{
    using kelvor::Archive2;
    // The start label drops the present traces and resets the staging fields, so nothing of an
    // earlier restore mixes with this block.
    if (label == Archive2::start_) {
        removeAll();
        restored_.clear();
        restoredNext_ = 0;
        return true;
    }
    // The records are taken over at the finish label, when traces, records and next index have
    // been read and can be compared.
    if (label == Archive2::finish_) {
        checkRestored();
        return true;
    }
    return recordedListRestore<TraceSampleCodec>(a, label, nStep_, results_, restoredNext_,
                                                 "Traces", container_, restored_);
}

void ParticleTraceList::checkRestored()
{
    try {
        recordedListAdopt(container_, restoredNext_, restored_, store_, nextIndex_,
                          "particle-trace", "trace", "traces");
    } catch (...) {
        removeAll();
        throw;
    }
    // Reached only when the restored parts were accepted; on failure removeAll has already tagged
    // the change.
    tagNotice();
}

void ParticleTraceList::remap(kelvor::Archive2& a)
{
    a.remapObj(container_);
}

} // namespace kelvorxd
