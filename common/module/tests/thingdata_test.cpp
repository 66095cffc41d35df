// ThingData: defaults and type codes, hidden and selected states, extra values, group
// memberships through the model's group list, copying and merging, the archive round trip with
// remap (and the errors of damaged archives), and the standard list intrinsics over objects of
// this base with scripts on several threads.
#include "module/src/thingdata.h"

#include "module/src/librarything.h"

#include "tavi/src/globalruntime.h"
#include "tavi/src/main.h"

#include "utility/interface/icontainer.h"
#include "utility/src/container.h"
#include "utility/src/link.h"

#include "shared/src/archive.h"
#include "shared/src/archivetraits.h"
#include "shared/src/stream.h"

#include "utility/tests/restoreprotocol.h"
#include "base/tests/errorof.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using kelvor::Archive2;
using kelvor::FArray;
using kelvor::IGroupID;
using kelvor::ISlotID;
using kelvor::Label;
using kelvor::Thing;
using kelvorxd::GroupList;
using kelvorxd::ThingData;
using tavi::Parameter;

namespace {

using kelvor::test::errorOf;

// A user object: ThingData with a name, recording every hook call.
class Datum : public ThingData, public kelvor::Link<Datum> {
public:
    // This hides the code inherited from ThingData, so Datum::type_ and ThingData::type_ name
    // different types in convertToType() and in the group list's records.
    static constexpr TType type_ = 1900001001;

    TType getType() const override { return type_; }
    IString getTypeName() const override { return "Datum"; }
    // Other codes go up to the base. The result is an untyped pointer, so the cast has to name the
    // exact class first: with two base classes, the address of a base part need not be the address
    // of the object.
    const void* convertToType(const TType& type) const override
    {
        if (type == type_)
            return static_cast<const Datum*>(this);
        return ThingData::convertToType(type);
    }
    void groupHasChanged(const ISlotID& slot) override
    {
        events_.push_back("group " + slot.slotName_);
    }
    // The size is read inside the hook, so the recorded text shows the state before the store:
    // setting index 2 on an empty object gives "extra 2 of 0".
    void extraWillChange(std::uint32_t i) override
    {
        events_.push_back("extra " + std::to_string(i) + " of " + std::to_string(getExtraSize()));
    }
    void hideChanged(bool b) override { events_.push_back(b ? "hidden" : "restored"); }
    void selectChanged(bool b) override { events_.push_back(b ? "selected" : "deselected"); }

    std::vector<std::string> events_;
};

using DatumList = kelvor::Container<Datum>;

// A group identity by names; no slot name means no slot.
IGroupID gid(const char* group, const char* slot = nullptr)
{
    // A null pointer with namedSlot_ and a name makes an identity still to be looked up. The
    // default ISlotID means no slot: adding then uses the default slot, while testing and removing
    // look at every slot.
    ISlotID s = slot ? ISlotID(nullptr, GroupList::namedSlot_, slot) : ISlotID();
    return IGroupID(s, IString(group));
}
ISlotID sid(const char* slot)
{
    // Unlike gid() without a slot, this names one particular slot in each case.
    return ISlotID(nullptr, GroupList::namedSlot_, slot);
}
FArray<IGroupID, 32> ids(std::initializer_list<IGroupID> list)
{
    FArray<IGroupID, 32> a;
    for (const IGroupID& g : list)
        a.push_back(g);
    return a;
}

// The model save and restore around one top-level object: handles cleared, unmapped while
// restoring and remapping. Returns the remap warnings.
std::string saveWith(const std::function<void(Archive2&)>& write, Archive2::Mode mode)
{
    // Handles are cleared first, so objects numbered by an earlier save start afresh in this one.
    Thing::clearAllHandles();
    shared::StreamBuffer buffer;
    Archive2 a(buffer, Archive2::State::Save, mode, Archive2::Save);
    a.init();
    a.saveObjFunc("Top", write, typeid(Datum));
    // cleanup() comes before the buffer is read, so the returned bytes are those of a finished
    // archive.
    a.cleanup();
    return buffer.data();
}
template <typename T> std::string saveTop(const T& object, Archive2::Mode mode = Archive2::Binary)
{
    // The lambda holds a reference to the object, which is fine because saveWith() calls it before
    // returning.
    return saveWith([&object](Archive2& a) { object.save(a); }, mode);
}
template <typename T>
StringList restoreTop(const std::string& bytes, T& object,
                      const std::function<void()>& beforeRemap = nullptr)
{
    // beforeRemap lets a test look at the object after its values are read but before its pointers
    // are resolved.
    return kelvor::test::restoreWithRemap(bytes, "Top", object, beforeRemap);
}

TEST(ThingDataTest, ANewObjectHasNothingAndAnswersItsTypeCodes)
{
    ThingData t;
    // The code is spelled out as a number so that a changed constant fails here instead of being
    // compared with itself.
    EXPECT_EQ(ThingData::type_, 1322076879u);
    EXPECT_EQ(t.getType(), 1322076879u);
    EXPECT_EQ(t.getTypeName(), "ThingData");
    EXPECT_EQ(t.getID(), 0u);
    EXPECT_EQ(t.getContainerOrder(), 0u);
    EXPECT_FALSE(t.rangeMark());
    EXPECT_FALSE(t.getHidden());
    EXPECT_FALSE(t.getSelected());
    // Bits and position are joined with or, so the result is zero only if both are: no state and
    // no history.
    EXPECT_EQ(t.d()->hide_.bits() | t.d()->hide_.index(), 0u);
    EXPECT_EQ(t.d()->select_.bits() | t.d()->select_.index(), 0u);
    EXPECT_EQ(t.getExtraSize(), 0u);
    // An index past the end gives null, not an error. Likewise a null list in getGroupList() is
    // allowed and asks for the count alone.
    EXPECT_EQ(t.getExtra(0), nullptr);
    EXPECT_EQ(t.getGroupList(nullptr), 0u);
    EXPECT_EQ(t.getGroupName(ISlotID()), "");
    EXPECT_EQ(t.getGroup(ISlotID()), nullptr);

    const void* self = &t;
    // Each class in the inheritance chain answers with the object's own address.
    for (TType code :
         {kelvor::IThing::type_, Thing::type_, kelvor::ThingID::type_, ThingData::type_})
        EXPECT_EQ(t.convertToType(code), self) << code;
    EXPECT_EQ(t.convertToType(kelvor::IContainer::type_), nullptr);
    EXPECT_EQ(t.convertToType(kelvorxd::Group::type_), nullptr);
}

TEST(ThingDataTest, HiddenAndSelectedChangeOnlyOnANewValueAndKeepTheirHistory)
{
    Datum t;
    // A new object is already visible, so this returns false and calls no hook; the repeated
    // setHidden(true) below does the same. That leaves three events for five calls.
    EXPECT_FALSE(t.setHidden(false));
    EXPECT_TRUE(t.setHidden(true));
    EXPECT_FALSE(t.setHidden(true));
    EXPECT_TRUE(t.setSelected(true));
    EXPECT_TRUE(t.setSelected(false));
    EXPECT_EQ(t.events_, (std::vector<std::string>{"hidden", "selected", "deselected"}));
    EXPECT_TRUE(t.getHidden());

    // One command step later the object is restored; undo gives the hidden state back.
    t.d()->hide_.advance();
    // advance() opened a new history step, so false is written there and the earlier true survives
    // one step back, where undo() finds it.
    EXPECT_TRUE(t.setHidden(false));
    EXPECT_FALSE(t.getHidden());
    t.d()->hide_.undo();
    EXPECT_TRUE(t.getHidden());
}

TEST(ThingDataTest, ExtraValuesAreStoredByIndexUpTo128)
{
    Datum t;
    // Setting index 2 on an empty object grows it to three values, and the gap at 0 and 1 is
    // filled with the integer 0.
    t.setExtra(2, Parameter(5));
    ASSERT_EQ(t.getExtraSize(), 3u);
    EXPECT_EQ(t.getExtra(0)->list(), "0 (integer)");
    EXPECT_EQ(t.getExtra(2)->getInt(0, 10), 5);
    EXPECT_EQ(t.getExtra(3), nullptr);
    // The hook runs before the store.
    EXPECT_EQ(t.events_, (std::vector<std::string>{"extra 2 of 0"}));

    // A value of the object itself, at an index that makes the values grow.
    t.setExtra(0, Parameter("a text long enough to live on the heap, not in the string"));
    // The argument refers to a value inside the storage that must grow from 3 to 101 entries. If
    // the storage moved before the value was copied, the reference would dangle; the long heap
    // text helps such a mistake to show.
    t.setExtra(100, *t.getExtra(0));
    EXPECT_EQ(t.getExtra(100)->getString(), t.getExtra(0)->getString());

    t.setExtra(127, Parameter(1.5));
    EXPECT_EQ(t.getExtraSize(), 128u);
    t.events_.clear();
    // Messages count from 1, so index 128 is reported as 129. The range is checked before the hook
    // and the growth, which is why size and events stay untouched.
    EXPECT_EQ(errorOf([&] { t.setExtra(128, Parameter(1)); }),
              "Extra index 129 is out of range (1 to 128).");
    EXPECT_EQ(t.getExtraSize(), 128u);
    EXPECT_TRUE(t.events_.empty());

    t.clearExtra();
    EXPECT_EQ(t.getExtraSize(), 0u);
}

TEST(ThingDataTest, GroupsAreSetPerSlotTestedAndRemoved)
{
    GroupList& list = GroupList::instance();
    Datum t;
    EXPECT_TRUE(t.addGroup(gid("gsA")));               // no slot: the default slot
    EXPECT_TRUE(t.addGroup(gid("gsB", "gsSlotOne")));  // a new slot
    // Names match without regard to case. The group is already in that slot, so nothing changes
    // and no event is recorded.
    EXPECT_FALSE(t.addGroup(gid("GSB", "GSSLOTONE"))); // already there
    EXPECT_TRUE(t.addGroup(gid("gsC", "gsSlotTwo")));
    EXPECT_TRUE(t.addGroup(gid("gsA", "gsSlotTwo"))); // replaces gsC there
    // Five calls give four events: the repeated gsB adds none, while gsSlotTwo appears twice, once
    // for gsC and once for the gsA that replaced it.
    EXPECT_EQ(t.events_, (std::vector<std::string>{"group Default", "group gsSlotOne",
                                                   "group gsSlotTwo", "group gsSlotTwo"}));
    // New slots get the next index in order of first use. The check is relative because the list
    // is shared by the whole process and other tests may have added slots before.
    EXPECT_EQ(list.findSlot("gsSlotTwo")->index(), list.findSlot("gsSlotOne")->index() + 1);

    EXPECT_EQ(t.getGroupName(ISlotID()), "gsA");
    EXPECT_EQ(t.getGroupName(sid("gsslotone")), "gsB");
    EXPECT_EQ(t.getGroupName(sid("no such slot")), "");
    EXPECT_EQ(t.getGroup(sid("gsSlotOne")), list.findGroup("gsB"));
    kelvor::IThing::GroupInfo info;
    // The pairs hold slot name and group name and follow the slot index, with Default first.
    t.getGroupInfo(&info);
    ASSERT_EQ(info.size(), 3u);
    EXPECT_EQ(info[0], std::make_pair(IString("Default"), IString("gsA")));
    EXPECT_EQ(info[2], std::make_pair(IString("gsSlotTwo"), IString("gsA")));
    FArray<IGroupID, 32> all;
    // The returned identities are resolved: names as well as pointers to the slot and group in the
    // list are filled in.
    EXPECT_EQ(t.getGroupList(&all), 3u);
    EXPECT_EQ(all[1].slot_, list.findSlot("gsSlotOne"));
    EXPECT_EQ(all[1].slotName_, "gsSlotOne");
    EXPECT_EQ(all[1].group_, list.findGroup("gsB"));

    // Tests: any of the list (1-based position of the first hit), or all of it.
    struct Case {
        FArray<IGroupID, 32> groups;
        std::uint32_t first;
        std::uint32_t any;
        std::uint32_t every;
    };
    // first counts from 0, the result from 1 over the whole list. With {nothing, gsA} and first 1,
    // the search starts at gsA and answers 2. Starting past the end gives 0 in both modes, so an
    // empty rest does not count as "all matched".
    const std::vector<Case> cases = {
        {ids({gid("gsB")}), 0, 1, 1},            // no slot: any slot
        {ids({gid("gsB", "Default")}), 0, 0, 0}, // not in that slot
        {ids({gid("gsC")}), 0, 0, 0},            // left when replaced
        {ids({gid("nothing"), gid("gsA", "gsSlotTwo")}), 0, 2, 0},
        {ids({gid("gsA"), gid("gsB", "gsSlotOne")}), 0, 1, 1},
        {ids({gid("gsA"), gid("gsB", "no such slot")}), 1, 0, 0},
        {ids({gid("nothing"), gid("gsA")}), 1, 2, 1}, // from the second on
        {ids({gid("gsA")}), 1, 0, 0},                 // nothing from there on
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        // The last argument chooses the mode: false stops at the first match and gives its
        // position, true wants every remaining entry to match and gives 1 or 0.
        EXPECT_EQ(t.isInGroup(cases[i].groups, cases[i].first, false), cases[i].any);
        EXPECT_EQ(t.isInGroup(cases[i].groups, cases[i].first, true), cases[i].every);
    }

    t.events_.clear();
    EXPECT_FALSE(t.removeGroup(gid("gsA", "gsSlotOne"))); // not there
    EXPECT_FALSE(t.removeGroup(gid("nothing")));
    EXPECT_FALSE(t.removeGroup(gid("gsA", "no such slot")));
    EXPECT_TRUE(t.events_.empty());
    EXPECT_TRUE(t.removeGroup(gid("gsa"))); // no slot: out of every slot
    // gsA sat in two slots, and each of them is reported. gsB in gsSlotOne is untouched, which
    // leaves the count of 1 below.
    EXPECT_EQ(t.events_, (std::vector<std::string>{"group Default", "group gsSlotTwo"}));
    EXPECT_EQ(t.getGroupList(nullptr), 1u);
    EXPECT_TRUE(t.removeGroup(gid("gsB", "gsSlotOne")));
    EXPECT_EQ(t.getGroupList(nullptr), 0u);
    EXPECT_EQ(list.findSlot("no such slot"), nullptr); // tests and removals create nothing
    EXPECT_EQ(list.findGroup("nothing"), nullptr);
}

TEST(ThingDataTest, BadGroupIdentitiesRaiseAndChangeNothing)
{
    Datum t;
    EXPECT_EQ(errorOf([&] { t.addGroup(IGroupID(ISlotID(nullptr, 0), IString())); }),
              "No group is named.");
    // A slot given by name is created when needed, but one given by number must exist already. The
    // case counts on the shared list having no slot 120.
    EXPECT_EQ(errorOf([&] { t.addGroup(IGroupID(ISlotID(nullptr, 120), IString("bg"))); }),
              "There is no group slot with index 120.");
    EXPECT_EQ(t.getGroupList(nullptr), 0u);
    EXPECT_TRUE(t.events_.empty());
}

TEST(ThingDataTest, FastTestsUseResolvedIdentitiesOnly)
{
    GroupList& list = GroupList::instance();
    Datum t;
    t.addGroup(gid("fastG", "fastSlot"));
    const kelvorxd::Group* g = list.findGroup("fastG");
    const kelvorxd::Slot* s = list.findSlot("fastSlot");

    // The pointers were looked up once above; the fast tests compare them and search no names. A
    // null slot matches any slot, while a null group matches nothing.
    EXPECT_TRUE(t.isInGroupFast(g, s));
    EXPECT_TRUE(t.isInGroupFast(g, nullptr));
    EXPECT_FALSE(t.isInGroupFast(g, list.defaultSlot()));
    EXPECT_FALSE(t.isInGroupFast(nullptr, nullptr));

    // A slot may be given by pointer and index, by index alone or not at all; each form finds the
    // same membership, at position 1.
    EXPECT_EQ(t.isInGroupFast(ids({IGroupID(ISlotID(s, s->index()), g)}), 0, true), 1u);
    EXPECT_EQ(t.isInGroupFast(ids({IGroupID(ISlotID(nullptr, s->index()), g)}), 0, false), 1u);
    EXPECT_EQ(t.isInGroupFast(ids({IGroupID(ISlotID(), g)}), 0, false), 1u);
    // Names are not looked up.
    EXPECT_EQ(t.isInGroupFast(ids({gid("fastG")}), 0, false), 0u);
    // The group is resolved here but the slot is only a name, and that is enough for the fast test
    // to miss.
    EXPECT_EQ(t.isInGroupFast(ids({IGroupID(sid("fastSlot"), g)}), 0, false), 0u);
}

// An object of another base that reports memberships by name only.
class Foreign : public kelvor::ThingID {
public:
    // Overriding this one virtual method is enough to be a source for copyGroups(), which
    // therefore cannot assume that its source is a ThingData. A null list asks for the count only.
    std::uint32_t getGroupList(FArray<IGroupID, 32>* list) const override
    {
        if (list) {
            list->clear();
            list->push_back(gid("cgForeign", "cgSlot"));
        }
        return 1;
    }
};

TEST(ThingDataTest, CopyingAndMergingData)
{
    Datum from;
    from.addGroup(gid("cgA"));
    from.addGroup(gid("cgB", "cgSlot"));
    from.setExtra(0, Parameter(1));
    from.setExtra(2, Parameter(3));
    from.setHidden(true);

    Datum to;
    to.addGroup(gid("cgB"));
    to.setExtra(0, Parameter(9));
    to.events_.clear();
    // The target takes over the source's memberships: cgB in the default slot gives way to cgA,
    // and cgSlot is filled. Only slots whose group really changes are reported, so copying again
    // below gives no event.
    to.copyGroups(&from);
    EXPECT_EQ(to.getGroupName(ISlotID()), "cgA");
    EXPECT_EQ(to.getGroupName(sid("cgSlot")), "cgB");
    EXPECT_EQ(to.events_, (std::vector<std::string>{"group Default", "group cgSlot"}));
    to.events_.clear();
    to.copyGroups(&from); // nothing differs
    to.copyGroups(nullptr);
    EXPECT_TRUE(to.events_.empty());

    Foreign foreign;
    to.copyGroups(&foreign);
    // Copying also empties slots the source does not use. Default is cleared, which leaves just
    // the one membership in cgSlot.
    EXPECT_EQ(to.getGroupList(nullptr), 1u);
    EXPECT_EQ(to.getGroupName(sid("cgSlot")), "cgForeign");

    Datum copy;
    // copyData() takes groups and extra values but not the hidden state, and it calls no hook, in
    // contrast to copyGroups() above and mergeData() below.
    copy.copyData(from);
    EXPECT_EQ(copy.getGroupName(sid("cgSlot")), "cgB");
    ASSERT_EQ(copy.getExtraSize(), 3u);
    EXPECT_EQ(copy.getExtra(2)->getInt(0, 9), 3);
    EXPECT_FALSE(copy.getHidden());
    EXPECT_TRUE(copy.events_.empty());

    Datum merged;
    merged.addGroup(gid("cgKeep", "cgSlot"));
    merged.setExtra(0, Parameter(7));
    merged.events_.clear();
    merged.mergeData(from);
    EXPECT_EQ(merged.getGroupName(ISlotID()), "cgA");        // added: the slot was free
    EXPECT_EQ(merged.getGroupName(sid("cgSlot")), "cgKeep"); // kept
    ASSERT_EQ(merged.getExtraSize(), 3u);
    EXPECT_EQ(merged.getExtra(0)->getInt(0, 9), 7); // kept
    EXPECT_EQ(merged.getExtra(2)->getInt(0, 9), 3); // added
    // Value 0 exists already and is skipped without a hook. Values 1 and 2 are appended one at a
    // time, so the size seen by the hook goes from 1 to 2; value 1 is the filler that the source
    // got when its index 2 was set.
    EXPECT_EQ(merged.events_,
              (std::vector<std::string>{"group Default", "extra 1 of 1", "extra 2 of 2"}));
}

// Another object type, to tell the uses of the two apart.
class Marker : public Datum {
public:
    static constexpr TType type_ = 1900001002;
    // Only the type code differs from Datum. The group list records uses by this code, so the two
    // classes can be told apart there.
    TType getType() const override { return type_; }
};

TEST(ThingDataTest, EveryWayOfJoiningAGroupIsRecordedUnderTheObjectsType)
{
    GroupList& list = GroupList::instance();
    // The list is shared by the process; without this reset, groups from other tests could come
    // before tuSand and upset the expected order.
    list.reset();
    list.addGroup("tuSand"); // the first group: listed first wherever it is used

    Datum a;
    a.addGroup(gid("tuRock"));
    a.addGroup(gid("tuWet", "tuSlot"));
    a.addGroup(gid("tuDry", "tuSlot")); // replaces tuWet, which stays recorded
    Marker copied;
    // Copying passes on current memberships, not records. tuDry is therefore noted for Marker,
    // while the replaced tuWet stays known for Datum only.
    copied.copyGroups(&a);
    Datum b;
    b.addGroup(gid("tuClay", "tuOther"));
    Marker merged;
    merged.mergeData(b);
    Datum silt;
    silt.addGroup(gid("tuSilt", "tuThird"));
    Marker data;
    data.copyData(silt);
    a.removeGroup(gid("tuRock")); // removing forgets nothing

    Datum saved;
    saved.addGroup(gid("tuSand", "tuSlot"));
    Marker restored;
    // The bytes come from a Datum but are read into a Marker, so the restore has to record tuSand
    // under the type of the object being filled.
    restoreTop(saveTop(saved), restored);
    EXPECT_EQ(restored.getGroupName(sid("tuSlot")), "tuSand");

    struct Case {
        TType type;
        const char* slot;
        IStringList groups;
    };
    // An empty slot name means Default, and case does not matter. Groups are listed in the order
    // they entered the list, not the order of use: tuSand was used last in tuSlot, yet stands
    // first. An unknown slot or an unused type gives an empty list.
    const std::vector<Case> cases = {
        {Datum::type_, "", {"tuRock"}},
        {Datum::type_, "TUSLOT", {"tuSand", "tuWet", "tuDry"}},
        {Datum::type_, "tuOther", {"tuClay"}},
        {Marker::type_, "Default", {"tuRock"}},
        {Marker::type_, "tuSlot", {"tuSand", "tuDry"}},
        {Marker::type_, "tuOther", {"tuClay"}},
        {Marker::type_, "tuThird", {"tuSilt"}},
        {Datum::type_, "no such slot", {}},
        {ThingData::type_, "", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(list.groupsFromTypeSlot(c.type, c.slot), c.groups) << c.type << " " << c.slot;

    // Once the objects are gone the list starts again (a model reset).
    list.reset();
    for (const Case& c : cases)
        EXPECT_EQ(list.groupsFromTypeSlot(c.type, c.slot), IStringList()) << c.type << c.slot;
    EXPECT_EQ(list.getAllGroupNames(), IStringList());
    a.addGroup(gid("tuNew", "tuSlot"));
    EXPECT_EQ(list.groupsFromTypeSlot(Datum::type_, "tuSlot"), IStringList{"tuNew"});
    // The default slot is there again after a reset without being asked for; the other slots are
    // gone until they are used again.
    EXPECT_EQ(list.getAllSlotNames(), (IStringList{"Default", "tuSlot"}));
}

// Three objects whose extra values hold every kind of value the archive carries, pointers to
// each other among them.
void fill(DatumList& list)
{
    // With 0 as the second argument the container hands out the next free ID, so the three objects
    // get 1, 2 and 3.
    for (int i = 0; i < 3; ++i)
        list.push_back(new Datum, 0);
    Datum* a = list.findWithID(1);
    Datum* b = list.findWithID(2);
    Datum* c = list.findWithID(3);
    a->addGroup(gid("arRock"));
    a->addGroup(gid("arWet", "arState"));
    b->addGroup(gid("arRock", "arState"));

    a->setExtra(0, Parameter(true));
    a->setExtra(1, Parameter(-42));
    a->setExtra(2, Parameter(0.1));
    a->setExtra(3, Parameter("text"));
    a->setExtra(4, Parameter(DVect2(1, 2)));
    a->setExtra(5, Parameter(DVect3(1, 2, 3)));
    a->setExtra(6, Parameter(SymTensor(1, 2, 3, 4, 5, 6)));
    a->setExtra(7, Parameter(static_cast<const Thing*>(c)));
    // A null pointer must come back as a value of pointer type, not as a missing value.
    a->setExtra(8, Parameter(static_cast<const Thing*>(nullptr)));
    tavi::List inner;
    // The inner list points back to the object that will hold it, so the data forms a cycle
    // through two levels of lists.
    inner.append(Parameter(static_cast<const Thing*>(a)));
    tavi::List l;
    l.append(Parameter(static_cast<const Thing*>(b)));
    l.append(Parameter(inner));
    l.append(Parameter("x"));
    a->setExtra(9, Parameter(l));
    tavi::Map m;
    m.set(Parameter("k"), Parameter(static_cast<const Thing*>(c)), true);
    m.set(Parameter(5), Parameter(2.5), true);
    a->setExtra(10, Parameter(m));
    // Two rows and three columns, with entries of r * 10 + col such as 12 at row 1, column 2:
    // swapped dimensions or a transposed order would change the result.
    tavi::Matrix mat(2, 3);
    for (int r = 0; r < 2; ++r)
        for (int col = 0; col < 3; ++col)
            mat.set(r, col, r * 10 + col);
    a->setExtra(11, Parameter(mat));
    // The empty list covers a value whose array has no items.
    a->setExtra(12, Parameter(tavi::List()));
    b->setExtra(0, Parameter(static_cast<const Thing*>(a)));

    a->setHidden(true);
    // The advance puts the hidden state into the past and the visible one into step 1, so the
    // archive has to carry the history and not just the current value.
    a->d()->hide_.advance();
    a->setHidden(false);
    c->setSelected(true);
    b->containerOrder(77);
}

class ThingDataArchiveTest : public ::testing::TestWithParam<Archive2::Mode> {};

TEST_P(ThingDataArchiveTest, EverythingComesBackAndPointersNameTheRestoredObjects)
{
    DatumList original;
    fill(original);
    const std::string bytes = saveTop(original, GetParam());

    DatumList restored;
    std::vector<std::string> beforeRemap;
    // The callback runs between reading and remapping. Its result is compared below: the pointer
    // already has its type but still shows null, since its object is not known yet.
    const StringList warnings = restoreTop(bytes, restored, [&] {
        const Datum* a = restored.findWithIDDuringRemap(1);
        if (a)
            beforeRemap.push_back(a->getExtra(7)->list());
    });
    EXPECT_TRUE(warnings.empty()) << (warnings.empty() ? IString() : IString(warnings.front()));
    EXPECT_EQ(beforeRemap, (std::vector<std::string>{"null (pointer)"}));
    ASSERT_EQ(restored.size(), 3u);
    const Datum* a = restored.findWithID(1);
    const Datum* b = restored.findWithID(2);
    const Datum* c = restored.findWithID(3);
    const Datum* a0 = original.findWithID(1);

    EXPECT_EQ(a->getGroupName(ISlotID()), "arRock");
    EXPECT_EQ(a->getGroupName(sid("arState")), "arWet");
    EXPECT_EQ(b->getGroupName(sid("arState")), "arRock");
    EXPECT_EQ(c->getGroupList(nullptr), 0u);

    ASSERT_EQ(a->getExtraSize(), a0->getExtraSize());
    // Types are compared for each value, but text only for those without references. Pointers,
    // lists and maps lead to different objects on the two sides, so they are followed one by one
    // below.
    for (std::uint32_t i = 0; i < a->getExtraSize(); ++i) {
        const auto* want = static_cast<const Parameter*>(a0->getExtra(i));
        const auto* got = static_cast<const Parameter*>(a->getExtra(i));
        EXPECT_EQ(got->type(), want->type()) << i;
        if (!want->is(tavi::ParameterType::Pointer) && !want->is(tavi::ParameterType::List) &&
            !want->is(tavi::ParameterType::Map)) {
            EXPECT_EQ(got->list(), want->list()) << i;
        }
    }
    auto pointee = [](const tavi::IParameter* p) {
        return static_cast<const Parameter*>(p)->asPointer().get();
    };
    // The original objects are still alive, so a pointer left on one of them would work and yet be
    // wrong. Comparing with the restored addresses catches that.
    EXPECT_EQ(pointee(a->getExtra(7)), c);
    EXPECT_EQ(pointee(a->getExtra(8)), nullptr);
    EXPECT_EQ(pointee(b->getExtra(0)), a);
    const tavi::List& l = static_cast<const Parameter*>(a->getExtra(9))->asList();
    ASSERT_EQ(l.size(), 3u);
    EXPECT_EQ(l[0].asPointer().get(), b);
    EXPECT_EQ(l[1].asList()[0].asPointer().get(), a);
    EXPECT_EQ(l[2].asString(), "x");
    const tavi::Map& m = static_cast<const Parameter*>(a->getExtra(10))->asMap();
    ASSERT_EQ(m.size(), 2u);
    // Map entries are checked by position, so the order of insertion must survive the round trip
    // too.
    EXPECT_EQ(m.keyAt(0).asString(), "k");
    EXPECT_EQ(m.valueAt(0).asPointer().get(), c);
    EXPECT_EQ(m.keyAt(1).asInt(), 5);
    EXPECT_EQ(m.valueAt(1).asDouble(), 2.5);
    EXPECT_EQ(static_cast<const Parameter*>(a->getExtra(12))->asList().size(), 0u);

    // The raw bits and the position are compared because getHidden() alone would not notice a lost
    // undo history.
    for (const Datum* d : {a, b, c}) {
        const Datum* d0 = original.findWithID(d->getID());
        EXPECT_EQ(d->d()->hide_.bits(), d0->d()->hide_.bits());
        EXPECT_EQ(d->d()->hide_.index(), d0->d()->hide_.index());
        EXPECT_EQ(d->d()->select_.bits(), d0->d()->select_.bits());
        EXPECT_EQ(d->d()->select_.index(), d0->d()->select_.index());
        EXPECT_EQ(d->getContainerOrder(), d0->getContainerOrder());
        EXPECT_TRUE(d->events_.empty()); // a restore calls no hook
    }
    EXPECT_EQ(a->d()->hide_.index(), 1u);
    EXPECT_FALSE(a->getHidden());
    EXPECT_TRUE(c->getSelected());
    EXPECT_EQ(b->getContainerOrder(), 77u);
}

// The generator turns the mode into a readable suffix, so a failure names Binary or Text instead
// of a number.
INSTANTIATE_TEST_SUITE_P(Modes, ThingDataArchiveTest,
                         ::testing::Values(Archive2::Binary, Archive2::Text), [](const auto& p) {
                             return p.param == Archive2::Binary ? "Binary" : "Text";
                         });

TEST(ThingDataTest, AValueTheArchiveCannotCarryStopsTheSaveWithItsPlace)
{
    Datum t;
    // The ID is set only so that the message has an object number to name.
    t.id(4);
    t.setExtra(0, Parameter(1));
    t.setExtra(1, Parameter(tavi::Index{}));
    EXPECT_EQ(errorOf([&] { saveTop(t); }),
              "Extra value 2 of Datum 4 holds a value of type index, which cannot be saved.");
    tavi::List l;
    // The same message is expected for the value inside a list: it names the extra value that
    // holds the list, counted from 1, and not the place within it.
    l.append(Parameter(tavi::Index{}));
    t.setExtra(1, Parameter(l));
    EXPECT_EQ(errorOf([&] { saveTop(t); }),
              "Extra value 2 of Datum 4 holds a value of type index, which cannot be saved.");
}

// An archive written item by item, restored into a Datum: the error it gives.
std::string restoreError(const std::function<void(Archive2&)>& write)
{
    // The bytes come from a proper archive whose items are chosen by hand, so only the content is
    // wrong and the error must come from the object's own restore.
    const std::string bytes = saveWith(write, Archive2::Binary);
    Datum t;
    return errorOf([&] { restoreTop(bytes, t); });
}
void value(Archive2& a, std::uint32_t type, const std::function<void(Archive2&)>& body)
{
    a.saveObjFunc(
        Label(),
        [&](Archive2& ar) {
            // The type is written before the body, because the reader must know it to make sense
            // of the value that follows.
            ar.save("Type", type);
            body(ar);
        },
        typeid(int));
}
void extras(Archive2& a, std::uint64_t count, const std::function<void(Archive2&)>& each)
{
    a.saveLabel("Extras");
    // The declared count and the number of items written must agree; the loop guarantees it. The
    // array object ends when the function returns, which closes the array.
    Archive2::ArraySave array(a, count, Archive2::Type::Object, Archive2::Auto);
    for (std::uint64_t i = 0; i < count; ++i)
        each(a);
}

TEST(ThingDataTest, DamagedArchivesGiveClearErrors)
{
    // A well-formed value, used where the damage lies elsewhere: in the count of 129, one over the
    // limit, or in a repeated map key.
    const auto intValue = [](Archive2& a) { value(a, 1, [](Archive2& v) { v.save("Value", 1); }); };
    struct Case {
        const char* what;
        std::function<void(Archive2&)> write;
        std::string error;
    };
    // A history keeps its position in the bits from 12 upward, so 12 << 12, or 49152, means
    // position 12 with no state bits set. The other rows each break one rule of an otherwise
    // readable archive.
    const std::vector<Case> cases = {
        {"history position", [](Archive2& a) { a.save("Hide", std::uint32_t(12) << 12); },
         "The archive holds a hidden or selected history with position 12."},
        {"membership without group",
         [](Archive2& a) {
             a.saveLabel("Groups");
             Archive2::ArraySave array(a, 1, Archive2::Type::Object, Archive2::Auto);
             a.saveObjFunc(
                 Label(), [](Archive2& e) { e.save("Slot", QString("s")); }, typeid(int));
         },
         "A group membership in the archive names no group."},
        {"too many extras", [&](Archive2& a) { extras(a, 129, intValue); },
         "The archive holds more than 128 extra values for one object."},
        {"value before type",
         [](Archive2& a) {
             extras(a, 1, [](Archive2& e) {
                 e.saveObjFunc(
                     Label(), [](Archive2& v) { v.save("Value", 1); }, typeid(int));
             });
         },
         "An extra value in the archive has no type before its value."},
        {"no value",
         [](Archive2& a) { extras(a, 1, [](Archive2& e) { value(e, 1, [](Archive2&) {}); }); },
         "An extra value in the archive has no value."},
        {"unknown type",
         [](Archive2& a) { extras(a, 1, [](Archive2& e) { value(e, 11, [](Archive2&) {}); }); },
         "An extra value in the archive has the type code 11, which cannot be restored."},
        {"repeated map key",
         [&](Archive2& a) {
             extras(a, 1, [&](Archive2& e) {
                 value(e, 9, [&](Archive2& v) {
                     v.saveLabel("Value");
                     Archive2::ArraySave array(v, 2, Archive2::Type::Object, Archive2::Auto);
                     // Both entries are written alike, so the second one has the same key, 1, as
                     // the first. The map has no room for it, and the restore reports it instead
                     // of dropping an entry silently.
                     for (int i = 0; i < 2; ++i)
                         v.saveObjFunc(
                             Label(),
                             [&](Archive2& entry) {
                                 entry.saveLabel("Key");
                                 intValue(entry);
                                 entry.saveLabel("Value");
                                 intValue(entry);
                             },
                             typeid(int));
                 });
             });
         },
         "An extra value in the archive holds a map entry without a key of its own."},
        {"matrix size",
         [](Archive2& a) {
             extras(a, 1, [](Archive2& e) {
                 value(e, 14, [](Archive2& v) {
                     // Rows times columns gives 4, but only 3 numbers follow.
                     v.save("Rows", std::uint64_t(2));
                     v.save("Cols", std::uint64_t(2));
                     v.save("Value", std::vector<double>{1, 2, 3});
                 });
             });
         },
         "An extra value in the archive holds a matrix whose size does not match its values."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(restoreError(c.write), c.error);
    }
}

// The standard list intrinsics over a list of Datum objects, with the model's group list
// answering the slot and group lookups.
class DatumLibrary : public kelvorxd::LibraryThing<DatumList, Datum> {
public:
    using LibraryThing::LibraryThing;
};

// The list is declared after the runtime and so destroyed before it; the objects are gone while
// the libraries registered for them still exist.
class ThingDataScriptTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        main_ = std::make_unique<tavi::Main>();
        // The global pointer is set as soon as the runtime exists, before the libraries are
        // registered, since lib() later looks them up in this same runtime.
        tavi::Main::global_ = main_.get();
        DatumLibrary::registerAll<DatumLibrary>(&list_, "data.datum", true, "datum");
        // The eight objects get the IDs 1 to 8, which the thread test uses to pick them.
        for (int i = 0; i < 8; ++i)
            list_.push_back(new Datum, 0);
    }
    void TearDown() override
    {
        // The runtime itself is destroyed only after TearDown(), so the global pointer is cleared
        // while it is still valid. The threading switch is static and would otherwise stay on for
        // later tests.
        tavi::Main::global_ = nullptr;
        tavi::LocalRuntime::threadingActive_ = 0;
    }
    tavi::Library* lib(const char* name) { return main_->globalRuntime()->findLibrary(name); }
    Parameter get(tavi::LocalRuntime& local, const char* name, std::vector<Parameter> args)
    {
        // The arguments become the whole stack, so they start at position 0 and their number is
        // the stack size.
        local.stack_ = std::move(args);
        Parameter result;
        lib(name)->get(tavi::GetArgument(local, int(local.stack_.size()), 0), &result);
        return result;
    }
    void set(tavi::LocalRuntime& local, const char* name, const Parameter& source,
             std::vector<Parameter> args)
    {
        local.stack_.clear();
        // For an assignment the new value lies at position 0 and the arguments follow from 1,
        // which is the start position passed to SetArgumentList below. The single entry tells how
        // many arguments belong to the intrinsic.
        local.stack_.push_back(source);
        for (auto& a : args)
            local.stack_.push_back(a);
        tavi::SetArgumentStore store;
        tavi::SetArgumentStore::Entry own;
        own.args_ = int(args.size());
        store.list_.push_back(own);
        lib(name)->set(tavi::SetArgumentList(store, local, 1));
    }

    std::unique_ptr<tavi::Main> main_;
    DatumList list_;
};

TEST_F(ThingDataScriptTest, GroupAndExtraIntrinsicsReachTheObjectsData)
{
    tavi::LocalRuntime local;
    Datum* d = list_.findWithID(1);
    const Parameter p(static_cast<const Thing*>(d));
    set(local, "data.datum.group", Parameter("scRock"), {p, Parameter("scState")});
    set(local, "data.datum.group", Parameter("scPlain"), {p});
    EXPECT_EQ(d->getGroupName(sid("scState")), "scRock");
    EXPECT_EQ(get(local, "data.datum.group", {p}).asString(), "scPlain");
    EXPECT_EQ(get(local, "data.datum.group", {p, Parameter("SCSTATE")}).asString(), "scRock");

    // A group by its index in the group list.
    const auto index = std::int64_t(GroupList::instance().findGroup("scRock")->index());
    // An integer is taken as a group's index, where a string is taken as its name.
    EXPECT_TRUE(get(local, "data.datum.isgroup", {p, Parameter(index)}).asBool());
    // The third argument limits the test to one slot, here index 0, the default. scRock sits in
    // scState and fails; scPlain was set without a slot and passes.
    EXPECT_FALSE(get(local, "data.datum.isgroup", {p, Parameter(index), Parameter(0)}).asBool());
    EXPECT_TRUE(get(local, "data.datum.isgroup", {p, Parameter("scplain"), Parameter(0)}).asBool());
    EXPECT_TRUE(get(local, "data.datum.group.remove", {p, Parameter("scRock")}).asBool());
    EXPECT_FALSE(get(local, "data.datum.isgroup", {p, Parameter("scRock")}).asBool());

    set(local, "data.datum.extra", Parameter(2.5), {p, Parameter(3)});
    // Scripts count extra values from 1, so number 3 is stored at index 2 and the size becomes 3.
    EXPECT_EQ(d->getExtraSize(), 3u);
    EXPECT_EQ(get(local, "data.datum.extra", {p, Parameter(3)}).asDouble(), 2.5);
    // Past the end a script reads the integer 0, where getExtra() would give null.
    EXPECT_EQ(get(local, "data.datum.extra", {p, Parameter(4)}).list(), "0 (integer)");
}

TEST_F(ThingDataScriptTest, ScriptsOnSeveralThreadsLockEachObjectAroundItsData)
{
    // This switch tells the script runtime that several threads are at work. TearDown() sets it
    // back.
    tavi::LocalRuntime::threadingActive_ = 1;
    constexpr int threads = 8;
    std::vector<std::thread> pool;
    std::atomic<int> failures{0};
    for (int t = 0; t < threads; ++t) {
        pool.emplace_back([&, t] {
            // Each thread has a runtime of its own, because the argument stack lives there and
            // must not be shared.
            tavi::LocalRuntime local;
            local.threadNum_ = std::uint32_t(t);
            for (int i = 0; i < 50; ++i) {
                // Every thread works on every object, with names shared between threads.
                const Parameter p(static_cast<const Thing*>(list_.findWithID(1 + (i + t) % 8)));
                const std::string n = std::to_string(i % 10);
                set(local, "data.datum.group", Parameter(("thG" + n).c_str()),
                    {p, Parameter(("thSlot" + n).c_str())});
                set(local, "data.datum.extra", Parameter(i), {p, Parameter(1 + i % 4)});
                // Slot n only ever receives group n, whichever thread sets it. Another thread's
                // assignment therefore cannot take the group away between the set and this test.
                if (!get(local, "data.datum.isgroup", {p, Parameter(("thG" + n).c_str())}).asBool())
                    ++failures;
                get(local, "data.datum.extra", {p, Parameter(1 + i % 4)});
            }
        });
    }
    for (std::thread& th : pool)
        th.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(GroupList::instance().findGroup("thg9")->name(), "thG9");
    // For a given i the eight threads visit eight different objects, so over 50 rounds each object
    // meets all ten values of i % 10 and ends with ten slots filled.
    for (Datum& d : list_)
        EXPECT_EQ(d.getGroupList(nullptr), 10u);
}

// An object makes the rarely needed parts of its data on first use. A save numbering fresh
// objects on one thread while a script gives them their first extra values and points to them
// on others must leave every object one handle, its value and its notices.
TEST(ThingDataTest, FirstUsesOnSeveralThreadsAtOnceKeepEveryPart)
{
    constexpr int count = 2000;
    std::vector<std::unique_ptr<Datum>> objects;
    for (int i = 0; i < count; ++i)
        objects.push_back(std::make_unique<Datum>());
    Thing::clearAllHandles();
    // Both vectors get their full size before the threads start. Each is written by one thread
    // only and read here after the joins, so neither needs a lock.
    std::vector<std::uint64_t> handles(count);
    std::vector<Parameter> pointers(count);
    // The three threads take each object at the same moment.
    std::atomic<int> arrived{0};
    // Each thread adds one per object, so the count reaches 3 * (i + 1) only when all three have
    // arrived at object i: 3 for the first, 6 for the second. The wait spins without sleeping to
    // let them go at nearly the same moment.
    auto together = [&arrived](int i) {
        ++arrived;
        while (arrived.load() < 3 * (i + 1)) {
        }
    };
    std::thread save([&] {
        for (int i = 0; i < count; ++i) {
            together(i);
            // Asking for the handle is what assigns it, the first of the three first uses that
            // meet on the object.
            handles[std::size_t(i)] = objects[std::size_t(i)]->getRemapHandle().val_;
        }
    });
    std::thread extras([&] {
        for (int i = 0; i < count; ++i) {
            together(i);
            objects[std::size_t(i)]->setExtra(0, Parameter(std::int64_t(i)));
        }
    });
    std::thread point([&] {
        for (int i = 0; i < count; ++i) {
            together(i);
            // Storing the pointer registers it with the object, so that it can be told when the
            // object goes.
            pointers[std::size_t(i)] = static_cast<const Thing*>(objects[std::size_t(i)].get());
        }
    });
    save.join();
    extras.join();
    point.join();
    std::vector<std::uint64_t> seen;
    for (int i = 0; i < count; ++i) {
        const Datum& d = *objects[std::size_t(i)];
        // Asking again must give the handle the saving thread got. A different one would mean that
        // another thread's first use had replaced the part that held it.
        EXPECT_EQ(d.getRemapHandle().val_, handles[std::size_t(i)]);
        ASSERT_EQ(d.getExtraSize(), 1u);
        EXPECT_EQ(d.getExtra(0)->getInt(0, count), i);
        seen.push_back(handles[std::size_t(i)]);
    }
    std::sort(seen.begin(), seen.end());
    // unique() only finds neighbours, hence the sort before it. Getting the end back means no two
    // objects share a handle, and the smallest being nonzero means none was left without one.
    EXPECT_EQ(std::unique(seen.begin(), seen.end()), seen.end());
    EXPECT_NE(seen.front(), 0u);
    // Destroying the objects has to reach every pointer registered by the third thread. One whose
    // registration was lost in the race would not turn null.
    objects.clear();
    for (const Parameter& p : pointers)
        EXPECT_TRUE(p.asPointer().isNull());
}

} // namespace
