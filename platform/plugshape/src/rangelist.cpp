/*
 * Turns command words into range elements and keeps ranges under their names. Parsing collects the
 * elements and qualifiers of a phrase in a temporary holder and moves them into the target range
 * once the phrase has ended, so an error on the way leaves the target untouched. Element words are
 * offered to the prototypes of the global registry in order. Adding a range stores a copy, after
 * checks on its name and on recursive use.
 */
#include "plugshape/include/rangelist.h"

#include "plugshape/include/rangeelementregistry.h"

#include "base/src/baseexception.h"

#include "module/src/noticemanager.h"

#include <algorithm>
#include <memory>

namespace kelvorxd {

namespace {

// Whether `word` is, as a whole and ignoring case, one of the entries or synonyms of a keyword
// table (a leading '-' and the '^' marks left out).
bool rangeListWholeWord(const QString& table, const QString& word)
{
    const QStringList entries = table.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString& entry : entries) {
        const QStringList synonyms = entry.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (QString s : synonyms) {
            if (s.startsWith(QLatin1Char('-')))
                s.remove(0, 1);
            // The marks are not part of the word: the entry "ext^ent" matches "Extent" but not the
            // short form "ext".
            s.remove(QLatin1Char('^'));
            if (s.compare(word, Qt::CaseInsensitive) == 0)
                return true;
        }
    }
    return false;
}

// The words of a phrase read so far; the elements are freed unless handed over.
struct RangeListPending {
    // Owned here until parse() moves them into a range and clears the list.
    std::vector<RangeElement*> elements;
    bool unionOn = false;
    bool useHidden = false;
    bool selected = false;

    RangeListPending() = default;
    // A copy would destroy the same elements a second time.
    RangeListPending(const RangeListPending&) = delete;
    RangeListPending& operator=(const RangeListPending&) = delete;
    ~RangeListPending()
    {
        for (RangeElement* e : elements)
            e->destroy();
    }
};

// The index is the position that isKeyword reports for the qualifier table, so the order of that
// table and these cases must change together. Numbers 1 to 4 modify the element read last; the
// others concern the whole range.
void rangeListQualifier(uint32_t index, const QString& word, RangeListPending& pending,
                        const kelvor::IParse& parse, kelvor::IParse::IMark* mark)
{
    RangeElement* last = pending.elements.empty() ? nullptr : pending.elements.back();
    // The cases 1 to 4 use the last element without a further check, so a phrase that starts with
    // such a word has to end here.
    if (index <= 4 && !last)
        parse.throwError(QStringLiteral("\"%1\" must follow a range element.").arg(word));
    switch (index) {
    case 1:
        last->setNot(true);
        break;
    case 2:
        last->setExtent(true);
        break;
    case 3:
        last->setBy(parse.toString(mark));
        break;
    case 4:
        last->setByAll(true);
        break;
    case 5:
        pending.unionOn = true;
        break;
    case 6:
        pending.useHidden = true;
        break;
    default:
        pending.selected = true;
        break;
    }
}

// The element of the first prototype that reads the words at the mark. A prototype that
// answers null but leaves the mark elsewhere took its keyword and refused what follows (a
// named range that does not exist): *refused is set, the mark stays where it put it.
RangeElement* rangeListOffer(const RangeElementRegistry& registry, const QString& word,
                             bool wholeWords, const kelvor::IParse& parse,
                             kelvor::IParse::IMark* mark, bool* refused)
{
    // The position is remembered because a null answer has two meanings: an unmoved mark means the
    // word was not recognised, a moved one means it was refused.
    const int at = parse.getTokenIndex(mark);
    for (int i = 0; i < registry.getSize(); ++i) {
        const RangeElement* p = registry.getByIndex(i);
        // In the whole-word pass, prototypes that merely accept the word as an abbreviation are
        // passed over, so an exact keyword wins over an earlier prototype.
        if (wholeWords && !rangeListWholeWord(p->getKeywordTable(), word))
            continue;
        if (RangeElement* e = p->parse(parse, mark))
            return e;
        if (parse.getTokenIndex(mark) != at) {
            *refused = true;
            return nullptr;
        }
    }
    return nullptr;
}

} // namespace

RangeList::~RangeList() = default;

const void* RangeList::convertToType(const TType& type) const
{
    if (type == RangeList::type_)
        return this;
    if (type == IRangeList::type_)
        return static_cast<const IRangeList*>(this);
    return Container<Range>::convertToType(type);
}

bool RangeList::parse(Range* range, const kelvor::IParse& parse, kelvor::IParse::IMark* mark,
                      bool reportUnknown)
{
    const RangeElementRegistry* registry = RangeElementRegistry::global_;
    const QString qualifiers = QString::fromLatin1(qualifierTable.data(), int(qualifierTable.size()));
    RangeListPending pending;
    bool any = false;
    // Each word is tried as a complete qualifier, a complete element keyword, an abbreviated
    // element keyword and last an abbreviated qualifier. In "group g1 not union" the group element
    // is read first, "not" is applied to it, and "union" is noted for the range.
    while (parse.isToken(mark)) {
        const QString word = parse.getToken(mark);
        uint32_t index = 0;
        if (rangeListWholeWord(qualifiers, word) &&
            parse.isKeyword(qualifierTable, &index, mark) == kelvor::IParse::rcOK) {
            rangeListQualifier(index, word, pending, parse, mark);
            any = true;
            continue;
        }
        RangeElement* e = nullptr;
        bool refused = false;
        if (registry) {
            e = rangeListOffer(*registry, word, true, parse, mark, &refused);
            if (!e && !refused)
                e = rangeListOffer(*registry, word, false, parse, mark, &refused);
        }
        if (e) {
            pending.elements.push_back(e);
            any = true;
            continue;
        }
        // After a refusal the mark no longer stands at the word just examined, so trying it as a
        // qualifier would read the wrong one.
        if (!refused &&
            parse.isKeyword(qualifierTable, &index, mark) == kelvor::IParse::rcOK) {
            rangeListQualifier(index, word, pending, parse, mark);
            any = true;
            continue;
        }
        // Without reporting, the unknown word stays at the mark and the caller can go on from
        // there.
        if (reportUnknown)
            parse.checkError(kelvor::IParse::rcBad, mark);
        break;
    }
    // With no range given the phrase is still read, and the holder frees the elements. Otherwise
    // they are appended to those already there, and the flags are only switched on: a phrase
    // without "union" does not turn an existing union off.
    if (range) {
        for (RangeElement* e : pending.elements)
            range->addElement(e);
        // The range owns the elements now; clearing the list keeps the holder's destructor from
        // destroying them.
        pending.elements.clear();
        if (pending.unionOn)
            range->setUnion(true);
        if (pending.useHidden)
            range->setUseHidden(true);
        if (pending.selected)
            range->setSelectedOnly(true);
    }
    return any;
}

bool RangeList::findAndParse(Range* range, const kelvor::IParse& parse,
                             kelvor::IParse::IMark* mark, bool reportUnknown)
{
    if (parse.isKeyword("range", nullptr, mark) != kelvor::IParse::rcOK)
        return false;
    // The result is dropped on purpose: true here means that the word "range" was read, even if no
    // element followed.
    RangeList::parse(range, parse, mark, reportUnknown);
    return true;
}

Range* RangeList::findRangeWithName(const QString& name)
{
    return findWithName(IString(name));
}

const Range* RangeList::findRangeWithName(const QString& name) const
{
    return findWithName(IString(name));
}

QStringList RangeList::getAllNames(bool withEmpty) const
{
    QStringList names;
    for (const Range& r : *this)
        if (withEmpty || r.getNumberOfElements() > 0)
            names << r.getRangeName();
    return names;
}

void RangeList::add(const IRange& range)
{
    const QString name = range.getRangeName();
    // The rule the command parser applies to a name, and a name must fit on one command line.
    const bool badName = name.trimmed().isEmpty() ||
                         std::any_of(name.begin(), name.end(),
                                     [](QChar c) { return c.category() == QChar::Other_Control; });
    if (badName)
        throw Exception("\"{}\" is not a valid name.", IString(name));
    // Copying needs the concrete class with its elements, so a range that cannot be converted is
    // rejected.
    const auto* source =
        static_cast<const Range*>(range.getIThing()->convertToType(Range::type_));
    if (!source)
        throw Exception("The range {} cannot be stored.", IString(name));
    // Checked before anything is stored, so a range that refers to its own name neither enters the
    // list nor replaces an existing one.
    if (source->recursionCheck(name))
        throw Exception("Recursive use of named filter {}.", IString(name));
    if (Range* existing = findRangeWithName(name)) {
        // The stored object is refilled in place, so pointers obtained from findRangeWithName stay
        // valid, though pointers to its old elements do not.
        existing->copy(*source);
        return;
    }
    auto* copy = new Range(name);
    copy->copy(*source);
    push_back(copy);
}

const IRange* RangeList::getFirstRange() const
{
    // The loop returns in its first pass; an empty list falls through to null.
    for (const Range& r : *this)
        return &r;
    return nullptr;
}

std::uint32_t RangeList::getNotice() const
{
    // The number is reserved on first use. While there is no notice manager it stays 0, and the
    // next call tries again.
    if (!notice_) {
        if (NoticeManager* notices = NoticeManager::global_)
            notice_ = notices->reserve(QStringLiteral("rangelist"));
    }
    return notice_;
}

RangeListNamed* RangeListNamed::global_ = nullptr;

RangeListNamed::RangeListNamed()
{
    global_ = this;
}

RangeListNamed::~RangeListNamed()
{
    // The pointer is cleared only if it still refers to this list, since a later one may have
    // replaced it.
    if (global_ == this)
        global_ = nullptr;
}

} // namespace kelvorxd
