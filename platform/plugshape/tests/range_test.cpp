// Range and its phrase parser over test elements: the object flags before the elements, "not",
// intersection and union, the thread-safety of a range, the value base's intervals and its
// signals, the list's lookups.
#include "plugshape/include/range.h"
#include "plugshape/include/rangeelementgroup.h"
#include "plugshape/include/rangeelementreal.h"
#include "plugshape/include/rangeelementregistry.h"
#include "plugshape/include/rangeelementuintptr.h"
#include "plugshape/include/rangeelementuintptrlist.h"
#include "plugshape/include/rangelist.h"

#include "module/src/grouplist.h"
#include "module/src/parse.h"
#include "module/src/thingdata.h"
#include "shared/src/archive.h"
#include "shared/src/stream.h"
#include "utility/src/thing.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace kelvorxd {
namespace {

// An object at a place with hidden and selected flags.
class Spot : public kelvor::ThingID {
public:
    // A collection of 0 means the object's own ID, so tests that do not care about the difference
    // give only one number.
    Spot(double x, bool hidden = false, bool selected = false, uint64_t id = 0,
         uint64_t collection = 0)
        : x_(x), hidden_(hidden), selected_(selected), collection_(collection ? collection : id)
    {
        this->id(id);
    }
    uint64_t getCollectionID() const override { return collection_; }
    DVect getLocation() const override
    {
        DVect p;
        p[0] = x_;
        return p;
    }
    bool getHidden() const override { return hidden_; }
    bool getSelected() const override { return selected_; }

private:
    double x_;
    bool hidden_;
    bool selected_;
    uint64_t collection_;
};

// "id-set <numbers>": the list base over the object's own ID.
class IDSet : public RangeElementUIntPtrList {
public:
    IDSet() : RangeElementUIntPtrList(nullptr) {}
    TType getType() const override { return 78; }
    QString getName() const override { return QStringLiteral("ID Set"); }
    bool isGeometric() const override { return false; }
    // The copy starts with no entries; it is a new element of the same type, not a duplicate of
    // this list.
    RangeElement* clone() const override { return new IDSet; }
    bool isIn(const DVect&, const kelvor::IThing* thing) const override
    {
        // A list of IDs cannot judge a bare position, so without an object the answer is no.
        return thing && isInUPtr(thing->getID());
    }
    RangeElement* parse(const kelvor::IParse& p, kelvor::IParse::IMark* mark) const override
    {
        // A null result says that the phrase does not start with this keyword. The object asked
        // serves as a prototype: its own entries stay as they are, and the words read go into a
        // new element.
        if (p.isKeyword(getKeywordTable(), nullptr, mark) != kelvor::IParse::rcOK)
            return nullptr;
        // Held by a unique_ptr until the end, so the new element is freed if parseRest() throws on
        // a bad word. The caller takes over the released pointer.
        auto e = std::make_unique<IDSet>();
        e->parseRest(p, mark);
        return e.release();
    }
    QString getKeyword() const override { return QStringLiteral("id-set"); }
};

// "at-least <value>": x >= value. The test element of the phrase tests.
class AtLeast : public RangeElementReal {
public:
    // The flag decides two things at once: the answer of isThreadSafe() and the keyword. One class
    // can thus be registered twice, as a parallel and as a serial element.
    explicit AtLeast(bool threadSafe = true) : RangeElementReal(nullptr), threadSafe_(threadSafe) {}
    TType getType() const override { return 77; }
    QString getName() const override { return QStringLiteral("At-Least"); }
    Category getCategory() const override { return PropertyBasedCategory; }
    bool isGeometric() const override { return false; }
    bool isThreadSafe() const override { return threadSafe_; }
    // The flag has to be passed on, or the copy of a serial element would answer to the other
    // keyword. The interval is not copied.
    RangeElement* clone() const override { return new AtLeast(threadSafe_); }
    bool isIn(const DVect& pos, const kelvor::IThing*) const override
    {
        // Only the first coordinate counts. The base class holds the interval and the tolerance,
        // so the phrases below test its arithmetic.
        return RangeElementReal::isIn(pos[0]);
    }
    RangeElement* parse(const kelvor::IParse& p, kelvor::IParse::IMark* mark) const override
    {
        if (p.isKeyword(getKeywordTable(), nullptr, mark) != kelvor::IParse::rcOK)
            return nullptr;
        auto e = std::make_unique<AtLeast>(threadSafe_);
        e->parseRest(p, mark);
        return e.release();
    }
    QString getKeyword() const override
    {
        // The first keyword is the beginning of the second, which WholeWordsBeforeAbbreviations
        // relies on.
        return threadSafe_ ? QStringLiteral("interval") : QStringLiteral("interval-serial");
    }

private:
    bool threadSafe_;
};

// Registers one prototype of each element that the phrases use. The registry is a member, so it
// lives as long as the test body and the ranges parsed there.
class RangeTest : public ::testing::Test {
protected:
    RangeTest()
    {
        registry_.add(new AtLeast(true));
        registry_.add(new AtLeast(false));
        registry_.add(new RangeElementID(nullptr));
        registry_.add(new RangeElementCID(nullptr));
        registry_.add(new IDSet);
        registry_.add(new RangeElementGroup(nullptr));
    }
    std::unique_ptr<Range> range(const char* text)
    {
        Parse p(kelvor::InputLine(QString::fromUtf8(text), QStringLiteral("t.dat"), 1, false,
                                  false));
        auto r = std::make_unique<Range>();
        RangeList::parse(r.get(), p, nullptr, true);
        return r;
    }
    RangeElementRegistry registry_;
};

// Each row parses a phrase and asks about one object, so the object flags, "not", the way elements
// combine and the interval ends are checked through the parser.
TEST_F(RangeTest, FlagsElementsAndUnion)
{
    struct Case {
        const char* phrase;
        double x;
        bool hidden;
        bool selected;
        bool inside;
    };
    // "not" belongs to the element before it: "interval 0 10 not" drops 10 and takes 11. Elements
    // intersect unless "union" is given, so 3 fails with 0 to 10 and 5 to 20 but passes in their
    // union. A tolerance of 0.5 around 2 gives 1.5 to 2.5, ends included, whatever its sign.
    // Bounds given as 10 and 0 are put in order.
    const Case cases[] = {
        {"", 1e9, false, false, true}, // no elements: every object
        {"", 0, true, false, false},
        {"usehidden", 0, true, false, true},
        {"selected", 0, false, false, false},
        {"selected", 0, false, true, true},
        {"interval 0 10", 10, false, false, true},
        {"interval 0 10 not", 10, false, false, false},
        {"interval 0 10 not", 11, false, false, true},
        {"interval 0 10 interval 5 20", 3, false, false, false},
        {"interval 0 10 interval 5 20 union", 3, false, false, true},
        {"interval 0 10 interval 5 20 union", 30, false, false, false},
        {"interval 0 10 not interval 5 20 union", 30, false, false, true},
        {"interval 2 tolerance 0.5", 2.5, false, false, true},
        {"interval 2 tolerance -0.5", 1.5, false, false, true},
        {"interval 2 tolerance 0.5", 2.6, false, false, false},
        {"interval 10 0", 5, false, false, true},
    };
    for (const Case& c : cases) {
        const Spot spot(c.x, c.hidden, c.selected);
        EXPECT_EQ(range(c.phrase)->isIn(&spot), c.inside) << c.phrase;
    }

    // Without elements only the object flags can refuse an object, so the answer here comes from
    // the deselected flag alone.
    Range hide;
    hide.setDeselected(true);
    const Spot selected(0, false, true);
    EXPECT_FALSE(hide.isIn(&selected));
}

TEST_F(RangeTest, IdentifiersByOneNumberOrAnInterval)
{
    // The last member is the expected command text, with the switches joined by "|". An element
    // and its "not" are separate switches, hence "id 2|not".
    struct Case {
        const char* phrase;
        uint64_t id;
        uint64_t collection; // 0: the object's own ID
        bool inside;
        const char* switches;
    };
    // Bounds are written back in rising order, so "id 9 3" returns as "id 3 9". The number
    // 18446744073709551615 is the largest 64-bit value; it would not survive a detour through a
    // double or a signed integer. In "id-set 4 9 2 9" the second 9 is dropped and the order of the
    // first mentions stays.
    const Case cases[] = {
        {"id 7", 7, 0, true, "id 7"},
        {"id 7", 8, 0, false, "id 7"},
        {"id 9 3", 3, 0, true, "id 3 9"},
        {"id 3 9", 10, 0, false, "id 3 9"},
        {"id 18446744073709551615", 18446744073709551615ull, 0, true, "id 18446744073709551615"},
        {"id 2 not", 2, 0, false, "id 2|not"},
        // "id" tests the collection ID, "component-id" the object's own.
        {"id 107", 7, 107, true, "id 107"},
        {"id 7", 7, 107, false, "id 7"},
        {"component-id 7", 7, 107, true, "component-id 7"},
        {"component-id 107", 7, 107, false, "component-id 107"},
        {"component-id 1 5 id 100 110", 3, 103, true, "component-id 1 5|id 100 110"},
        {"id-set 4 9 2 9", 9, 0, true, "id-set 4 9 2"},
        {"id-set 4 9 2", 3, 0, false, "id-set 4 9 2"},
        {"id-set 4 not", 4, 0, false, "id-set 4|not"},
    };
    for (const Case& c : cases) {
        const auto r = range(c.phrase);
        const Spot spot(0, false, false, c.id, c.collection);
        EXPECT_EQ(r->isIn(&spot), c.inside) << c.phrase;
        EXPECT_EQ(r->getCommandSwitches().join('|').toStdString(), c.switches) << c.phrase;
    }
}

// Follows one list through adding, switching off, writing as a command and a trip through the
// archive. The later checks build on the state left by the earlier ones.
TEST_F(RangeTest, ListEntriesSwitchOffAndRoundTrip)
{
    const auto r = range("id-set 5 3 8");
    // The cast holds because the phrase has one element and "id-set" is the keyword of IDSet here.
    auto* e = static_cast<IDSet*>(r->getElement(0u));
    std::vector<std::string> log;
    e->entryAdded.connect(nullptr, [&](uint64_t v) { log.push_back("add " + std::to_string(v)); });
    e->entryStateChanged.connect(nullptr, [&](uint32_t i, bool on) {
        log.push_back("state " + std::to_string(i) + (on ? " on" : " off"));
    });
    int changed = 0;
    e->changed.connect(nullptr, [&] { ++changed; });
    // The entry 3 is already there, so the call returns false and sends no signal. The 1 goes to
    // the end, which makes the entries 5, 3, 8, 1.
    EXPECT_FALSE(e->addEntry(3));
    EXPECT_TRUE(e->addEntry(1));
    // The argument is an index, not an ID: index 1 is the entry 3. The second call changes nothing
    // and index 9 lies past the four entries, so both must stay silent.
    e->setEntryState(1, false);
    e->setEntryState(1, false);
    e->setEntryState(9, false);
    EXPECT_EQ(log, (std::vector<std::string>{"add 1", "state 1 off"}));
    // One for the added entry and one for the entry switched off; the three calls without effect
    // add nothing.
    EXPECT_EQ(changed, 2);
    const Spot three(0, false, false, 3), one(0, false, false, 1);
    // An entry that is off no longer matches, although it stays in the list. The command text
    // below leaves it out as well, so only the archive can bring it back.
    EXPECT_FALSE(r->isIn(&three));
    EXPECT_TRUE(r->isIn(&one));
    EXPECT_EQ(r->getCommandSwitches().join('|').toStdString(), "id-set 5 8 1");
    e->setDefaultsForModelPane();
    e->setNot(true);
    // The defaults clear "not" but leave the entries alone; the restored list further down still
    // has all four, with the 3 switched off.
    e->setDefaultsForModelPane();
    EXPECT_FALSE(e->isNot());

    // The archive keeps the entries that are off.
    shared::StreamBuffer buffer;
    {
        kelvor::Archive2 a(buffer, kelvor::Archive2::State::Save, kelvor::Archive2::Binary,
                           kelvor::Archive2::Save);
        a.init();
        a.saveObj("Range", *r);
        a.cleanup();
    }
    // Saving left the position behind the data. The buffer is rewound so that the second archive
    // starts with the first byte written.
    buffer.setPos(0);
    Range back;
    {
        kelvor::Archive2 a(buffer, kelvor::Archive2::State::Restore, kelvor::Archive2::Binary,
                           kelvor::Archive2::Save);
        a.init();
        // The label stands before the object and has to be read first. With a wrong label there is
        // no point in going on, hence ASSERT.
        ASSERT_EQ(a.restoreLabel(), kelvor::Label("Range").encode_);
        a.restoreObj(back);
        a.cleanup();
    }
    // The element is fetched and cast right after this, so a wrong count has to end the test.
    ASSERT_EQ(back.getNumberOfElements(), 1u);
    const auto* b = static_cast<const IDSet*>(back.getElement(0u));
    EXPECT_EQ(b->getAllEntries(), (std::vector<uint64_t>{5, 3, 8, 1}));
    EXPECT_FALSE(b->getEntryState(1));
    EXPECT_TRUE(b->getEntryState(3));
    // The switched-off state must also take effect after restoring, not merely be reported.
    EXPECT_FALSE(back.isIn(&three));
}

// Three objects share each phrase: one in a group without a named slot, one in a group of the slot
// "rangelayer", and one in no group at all.
TEST_F(RangeTest, GroupsByNameAndSlot)
{
    GroupList& groups = GroupList::instance();
    ThingData rock, soil, none;
    // A null slot name leaves the slot ID as constructed, which is how the first object gets its
    // group without naming a slot.
    const auto put = [](ThingData& t, const char* slot, const char* group) {
        kelvor::ISlotID s;
        if (slot)
            s.slotName_ = IString(slot);
        t.addGroup(kelvor::IGroupID(s, IString(group)));
    };
    put(rock, nullptr, "RangeRock");
    put(soil, "rangelayer", "RangeSoil");
    struct Case {
        const char* phrase;
        bool rock, soil, none;
        const char* switches;
    };
    // Names match whatever their case, but the command text repeats them as typed. Without "slot"
    // a group counts in any slot, so "group RangeSoil" finds the second object; with "slot
    // Default" it does not, since its group sits in another slot. Unknown groups and slots match
    // nothing and raise no error. "not" also takes in the object that has no group.
    const Case cases[] = {
        {"group rangerock", true, false, false, "group rangerock"},
        {"group RangeSoil", false, true, false, "group RangeSoil"},
        {"group rangesoil slot RangeLayer", false, true, false, "group rangesoil slot RangeLayer"},
        {"group rangesoil slot Default", false, false, false, "group rangesoil slot Default"},
        {"group rangerock slot nosuchslot", false, false, false,
         "group rangerock slot nosuchslot"},
        {"group nosuchgroup", false, false, false, "group nosuchgroup"},
        {"group rangerock not", false, true, true, "group rangerock|not"},
    };
    for (const Case& c : cases) {
        const auto r = range(c.phrase);
        EXPECT_EQ(r->isIn(&rock), c.rock) << c.phrase;
        EXPECT_EQ(r->isIn(&soil), c.soil) << c.phrase;
        EXPECT_EQ(r->isIn(&none), c.none) << c.phrase;
        EXPECT_EQ(r->getCommandSwitches().join('|').toStdString(), c.switches) << c.phrase;
        // Joining the switches with blanks gives a phrase again, and it must select the same. The
        // second object is asked because its group sits in a named slot, so losing the slot part
        // would show.
        const auto again = range(r->getCommandSwitches().join(' ').toUtf8().constData());
        EXPECT_EQ(again->isIn(&soil), c.soil) << c.phrase;
    }
    EXPECT_NE(groups.findGroup("rangerock"), nullptr);
}

// Names are set directly on the element, written as switches, compared with the expected text and
// parsed again. Both directions are checked, since a quoting rule that the parser does not share
// would change a name.
TEST_F(RangeTest, GroupAndSlotNamesAreWrittenSoTheParserReadsThemBack)
{
    struct Case {
        const char* group;
        const char* slot; // empty: any slot
        const char* switches;
    };
    // A blank or a quote in a name calls for quotes. Double quotes are the usual ones; a name with
    // double quotes inside gets single ones, and with both kinds inside it gets double quotes with
    // backslashes before the inner ones. A backslash is doubled only within double quotes: a\b
    // stays bare as it is, while c:\my rock is written with two. In the last row the backslash
    // becomes two and the quote gets one more, which makes three before it.
    const Case cases[] = {
        // Plain names keep their form in saved files and command logs.
        {"rock", "", "group rock"},
        {"rock", "layer", "group rock slot layer"},
        {"a\\b", "", "group a\\b"},
        {"upper rock", "", "group \"upper rock\""},
        {"upper rock", "the layer", "group \"upper rock\" slot \"the layer\""},
        {"say \"hi\"", "", "group 'say \"hi\"'"},
        {"5\" pipe", "it's", "group '5\" pipe' slot \"it's\""},
        {"a \"b\" 'c'", "", "group \"a \\\"b\\\" 'c'\""},
        {"c:\\my rock", "", "group \"c:\\\\my rock\""},
        {"x\\\" y", "", "group \"x\\\\\\\" y\""},
    };
    for (const Case& c : cases) {
        RangeElementGroup e(nullptr);
        e.setGroupName(QString::fromUtf8(c.group));
        e.setSlotName(QString::fromUtf8(c.slot));
        const QStringList switches = e.getCommandSwitches();
        EXPECT_EQ(switches.join('|').toStdString(), c.switches) << c.group;
        const auto again = range(switches.join(' ').toUtf8().constData());
        ASSERT_EQ(again->getNumberOfElements(), 1u) << c.group;
        // The type is checked at run time here, so a phrase that was read as some other element
        // fails the test instead of being used through a wrong pointer.
        const auto* read = dynamic_cast<const RangeElementGroup*>(again->getElement(0));
        ASSERT_NE(read, nullptr) << c.group;
        EXPECT_EQ(read->getGroupName().toStdString(), c.group);
        // An empty slot name has to come back empty, as it means any slot and writes no "slot"
        // word at all.
        EXPECT_EQ(read->getSlotName().toStdString(), c.slot);
    }
}

TEST_F(RangeTest, WholeWordsBeforeAbbreviations)
{
    // "interval" abbreviates "interval-serial" too; the whole word wins whatever the order.
    RangeElementRegistry reversed;
    // The serial element goes in first, the opposite of the fixture's order, so a parser that took
    // the first match would choose it for "interval".
    reversed.add(new AtLeast(false));
    reversed.add(new AtLeast(true));
    // "interval-s" is no whole keyword and abbreviates only "interval-serial", so the second
    // element must be the serial one.
    const auto r = range("interval 1 2 interval-s 3 4");
    ASSERT_EQ(r->getNumberOfElements(), 2u);
    EXPECT_TRUE(r->getElement(0u)->isThreadSafe());
    EXPECT_FALSE(r->getElement(1u)->isThreadSafe());
}

TEST_F(RangeTest, OneSerialElementMakesTheRangeSerial)
{
    EXPECT_TRUE(range("interval 0 1 interval 2 3")->isThreadSafe());
    EXPECT_FALSE(range("interval 0 1 interval-serial 2 3")->isThreadSafe());
    // Tested on one thread it still answers.
    const Spot s(0.5);
    // 0.5 lies within 0 to 1 but not within 2 to 3. The answer can be false only if the serial
    // element is really asked.
    EXPECT_FALSE(range("interval 0 1 interval-serial 2 3")->isIn(&s));
}

// The three calls all describe the interval 1 to 3, so each signal in the log stands for a real
// change of state.
TEST_F(RangeTest, ValueSettersSignalOnChangeOnly)
{
    AtLeast e;
    std::vector<std::string> log;
    e.valueChanged.connect(nullptr, [&](const DVect2& v) {
        log.push_back("value " + std::to_string(v.x()) + " " + std::to_string(v.y()));
    });
    e.toleranceChanged.connect(nullptr, [&](bool t) { log.push_back(t ? "tol on" : "tol off"); });
    int changed = 0;
    e.changed.connect(nullptr, [&] { ++changed; });
    // The bounds are stored in order, so 3 and 1 become 1 and 3 and the second call finds nothing
    // to change. A value of 2 with tolerance -1 gives 2 - 1 = 1 and 2 + 1 = 3, the same bounds
    // again; only the tolerance mode is new, so no value signal comes.
    e.setRange(3, 1);
    e.setRange(1, 3);
    e.setTolerance(2, -1);
    EXPECT_EQ(log, (std::vector<std::string>{"value 1.000000 3.000000", "tol on"}));
    // The first range and the switch to a tolerance each count once.
    EXPECT_EQ(changed, 2);
    EXPECT_EQ(e.getLow(), 1.0);
    EXPECT_EQ(e.getHigh(), 3.0);
}

TEST_F(RangeTest, ListLooksUpNamesIgnoringCase)
{
    RangeList list;
    list.push_back(new Range(QStringLiteral("East")));
    list.push_back(new Range(QStringLiteral("west")));
    ASSERT_NE(list.findRangeWithName(QStringLiteral("EAST")), nullptr);
    // The search ignores case, but the range keeps the spelling it was made with.
    EXPECT_EQ(list.findRangeWithName(QStringLiteral("EAST"))->getRangeName(), "East");
    EXPECT_EQ(list.lookupWithName(QStringLiteral("north")), nullptr);
    // The names come in the order of insertion and are not sorted.
    EXPECT_EQ(list.getAllNames(), (QStringList{"East", "west"}));
    EXPECT_EQ(list.getFirstRange()->getRangeName(), "East");
    // The result is an untyped pointer, so it must be the address of the IRangeList base. The cast
    // yields that address even if it differs from the address of the list itself.
    EXPECT_EQ(list.convertToType(IRangeList::type_), static_cast<const IRangeList*>(&list));
}

} // namespace
} // namespace kelvorxd
