// The group list: names and numbering of slots and groups, the slot limit, how identities
// resolve, the lookups it answers for the scripting group intrinsics and through its interface,
// the groups used per type and slot, the reset, and concurrent creation.
#include "module/src/grouplist.h"

#include "utility/src/thing.h"
#include "base/tests/errorof.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

using kelvor::IGroupID;
using kelvor::ISlotID;
using kelvorxd::Group;
using kelvorxd::GroupList;
using kelvorxd::Slot;

namespace {

using kelvor::test::errorOf;

// An object that stands for a group (as a group object of the scripting runtime would).
class GroupThing : public kelvor::Thing {
public:
    // The group stays the list's: only its address is kept here, and nothing deletes it, so the
    // thing may be used as long as the group's list lives.
    explicit GroupThing(const Group* g) : group_(g) {}
    const void* convertToType(const TType& type) const override
    {
        // The type is what tells the list that this thing has a group to give. Other types go to
        // the base class, so the thing answers those as a plain one would.
        if (type == Group::type_)
            return group_;
        return Thing::convertToType(type);
    }
    const Group* group_;
};

TEST(GroupListTest, NamesAreFoundWithoutCaseAndKeepTheirFirstSpelling)
{
    GroupList list;
    // A new list already holds the default slot at index 0, while groups start at none. So the
    // first added slot gets index 1, but the first added group gets index 0.
    ASSERT_EQ(list.slotCount(), 1u);
    EXPECT_EQ(list.defaultSlot()->name(), "Default");
    EXPECT_EQ(list.defaultSlot()->index(), 0u);
    EXPECT_EQ(list.findSlot("DEFAULT"), list.defaultSlot());
    EXPECT_EQ(list.groupCount(), 0u);

    const Slot* rock = list.addSlot("Rock");
    EXPECT_EQ(rock->index(), 1u);
    // A spelling that differs only in case gives back the same object, so callers may compare
    // slots by address.
    EXPECT_EQ(list.addSlot("rOCK"), rock);
    EXPECT_EQ(list.findSlot("rock")->getName(), "Rock");
    EXPECT_EQ(list.slot(1), rock);
    // An index one past the end (slots 0 and 1 exist) is answered with null, not with an error;
    // group(2) below behaves alike.
    EXPECT_EQ(list.slot(2), nullptr);
    EXPECT_EQ(list.findSlot("Soil"), nullptr);

    const Group* a = list.addGroup("Alpha");
    const Group* b = list.addGroup("beta");
    EXPECT_EQ(a->index(), 0u);
    EXPECT_EQ(b->index(), 1u);
    EXPECT_EQ(list.addGroup("ALPHA"), a);
    EXPECT_EQ(list.findGroup("Beta"), b);
    EXPECT_EQ(list.group(1), b);
    EXPECT_EQ(list.group(2), nullptr);
    // Names come in index order. "ALPHA" above found the existing group and left its first
    // spelling "Alpha" in place.
    EXPECT_EQ(list.getAllGroupNames(), (IStringList{"Alpha", "beta"}));
    EXPECT_EQ(list.getAllSlotNames(), (IStringList{"Default", "Rock"}));

    EXPECT_EQ(errorOf([&] { list.addSlot(""); }), "A group slot name may not be empty.");
    EXPECT_EQ(errorOf([&] { list.addGroup(""); }), "A group name may not be empty.");
    // The refused empty names left nothing behind: Default and Rock, Alpha and beta.
    EXPECT_EQ(list.slotCount(), 2u);
    EXPECT_EQ(list.groupCount(), 2u);
}

TEST(GroupListTest, AtMost128SlotsExist)
{
    GroupList list;
    // The loop adds s1 to s127, which with the default slot makes 128, and each name's number is
    // also its index.
    for (int i = 1; i < 128; ++i)
        list.addSlot("s" + std::to_string(i));
    ASSERT_EQ(list.slotCount(), 128u);
    // The limit is tested against new names only, and the error carries the name that was refused.
    EXPECT_EQ(errorOf([&] { list.addSlot("one more"); }),
              "Cannot create the group slot one more: at most 128 group slots may exist.");
    EXPECT_EQ(list.addSlot("S127")->index(), 127u); // an existing name is still found
    EXPECT_EQ(list.slotCount(), 128u);
}

TEST(GroupListTest, SlotIdentitiesResolveByObjectIndexOrName)
{
    GroupList list;
    GroupList other;
    const Slot* rock = list.addSlot("Rock");
    const Slot* foreign = other.addSlot("Rock"); // same name, another list
    const Slot* soil = other.addSlot("Soil");

    // The rows share one list and run in order, so a slot that resolveSlot creates in one row
    // exists in the rows after it. "Clay" becomes index 2 this way, and "Soil" later becomes index
    // 3.
    struct Case {
        const char* what;
        ISlotID id;
        bool any;
        // What lookupSlot gives before resolveSlot runs for the row; null where the slot is still
        // to be created or the index is unknown.
        const Slot* lookup;
        const char* resolved; // name of the slot resolveSlot gives, or the error
    };
    // A slot object outranks the index beside it, and counts by its name. The own object is found
    // despite index 99. In the last but one row index 2 is already Clay in this list, yet the
    // lookup gives null and the resolve creates Soil.
    const std::vector<Case> cases = {
        {"no slot", ISlotID(), true, list.defaultSlot(), "Default"},
        {"named, empty name", ISlotID(nullptr, GroupList::namedSlot_), true, list.defaultSlot(),
         "Default"},
        {"named", ISlotID(nullptr, GroupList::namedSlot_, "ROCK"), false, rock, "Rock"},
        {"name with no index", ISlotID(nullptr, GroupList::noSlot_, "rock"), false, rock, "Rock"},
        {"named, new", ISlotID(nullptr, GroupList::namedSlot_, "Clay"), false, nullptr, "Clay"},
        {"index", ISlotID(nullptr, 1), false, rock, "Rock"},
        {"index, none", ISlotID(nullptr, 7), false, nullptr,
         "There is no group slot with index 7."},
        {"own object", ISlotID(rock, 99), false, rock, "Rock"},
        {"foreign object", ISlotID(foreign, 1), false, rock, "Rock"},
        {"foreign object, new", ISlotID(soil, 2), false, nullptr, "Soil"},
        {"unused index value", ISlotID(nullptr, 4294967294u), true, list.defaultSlot(), "Default"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(GroupList::isAnySlot(c.id), c.any);
        // The lookup has to come before the resolve, which would create the missing slot and so
        // hide the null.
        EXPECT_EQ(list.lookupSlot(c.id), c.lookup);
        // Throwing the name turns both outcomes into a message that one column can hold. The
        // argument is worked out before the throw, so an error from resolveSlot itself comes out
        // first.
        EXPECT_EQ(errorOf([&] { throw Exception("{}", list.resolveSlot(c.id)->name()); }),
                  c.resolved);
    }
    // Of the rows, two created a slot. The unknown index 7 did not, since an index has no name to
    // create a slot from.
    EXPECT_EQ(list.getAllSlotNames(), (IStringList{"Default", "Rock", "Clay", "Soil"}));
}

TEST(GroupListTest, GroupIdentitiesResolveByObjectOrName)
{
    GroupList list;
    GroupList other;
    const Group* g = list.addGroup("g");
    const Group* foreign = other.addGroup("G");
    const Group* fresh = other.addGroup("fresh");

    EXPECT_EQ(list.lookupGroup(IGroupID(ISlotID(), g)), g);
    // The foreign group is spelled "G" and belongs to another list; the answer is this list's own
    // "g", matched by name.
    EXPECT_EQ(list.lookupGroup(IGroupID(ISlotID(), foreign)), g);
    EXPECT_EQ(list.lookupGroup(IGroupID(ISlotID(), IString("G"))), g);
    // A lookup gives null for a group the list lacks, where the resolve below creates it.
    EXPECT_EQ(list.lookupGroup(IGroupID(ISlotID(), fresh)), nullptr);
    EXPECT_EQ(list.lookupGroup(IGroupID(ISlotID(), IString("none"))), nullptr);
    EXPECT_EQ(list.lookupGroup(IGroupID()), nullptr);

    EXPECT_EQ(list.resolveGroup(IGroupID(ISlotID(), foreign)), g);
    EXPECT_EQ(list.resolveGroup(IGroupID(ISlotID(), fresh))->name(), "fresh");
    // "fresh" was created by the line before and took index 1, so "new" gets 2. Swapping the two
    // lines would swap the numbers.
    EXPECT_EQ(list.resolveGroup(IGroupID(ISlotID(), IString("new")))->index(), 2u);
    EXPECT_EQ(errorOf([&] { list.resolveGroup(IGroupID()); }), "No group is named.");
}

TEST(GroupListTest, AnswersTheLookupsOfTheScriptingGroupIntrinsics)
{
    GroupList list;
    const Slot* rock = list.addSlot("Rock");
    const Group* g0 = list.addGroup("g0");

    // A null parameter means that the script named no slot. The thread number passed in comes back
    // in the identity.
    const ISlotID none = list.getSlot(nullptr, 3, false);
    EXPECT_EQ(none.slotIndex_, GroupList::noSlot_);
    EXPECT_EQ(none.thread_, 3u);
    EXPECT_TRUE(GroupList::isAnySlot(none));

    const tavi::Parameter index(1);
    const ISlotID byIndex = list.getSlot(&index, 0, true);
    // By index the identity is filled in completely, and the name has the list's spelling "Rock".
    // By name, below, it keeps the caller's spelling "rock" and the marker namedSlot_ in place of
    // the index.
    EXPECT_EQ(byIndex.slot_, rock);
    EXPECT_EQ(byIndex.slotIndex_, 1u);
    EXPECT_EQ(byIndex.slotName_, "Rock");
    const tavi::Parameter badIndex(5);
    // A number that matches no slot is an error here, while the interface's getSlot answers a
    // missing index with null.
    EXPECT_EQ(errorOf([&] { list.getSlot(&badIndex, 0, false); }),
              "There is no group slot with index 5.");

    const tavi::Parameter name("rock");
    const ISlotID byName = list.getSlot(&name, 0, false);
    EXPECT_EQ(byName.slot_, rock);
    EXPECT_EQ(byName.slotIndex_, GroupList::namedSlot_);
    EXPECT_EQ(byName.slotName_, "rock");
    const tavi::Parameter newName("Clay");
    // A new name is no error: the identity comes back with a null slot, and resolving it later may
    // create the slot.
    EXPECT_EQ(list.getSlot(&newName, 0, false).slot_, nullptr);
    EXPECT_EQ(list.slotCount(), 2u); // a lookup creates nothing
    const tavi::Parameter empty("");
    EXPECT_TRUE(GroupList::isAnySlot(list.getSlot(&empty, 0, false)));

    EXPECT_EQ(list.getGroup(0, 1), g0);
    EXPECT_EQ(errorOf([&] { list.getGroup(1, 0); }), "There is no group with index 1.");
    // The index is signed up to the error text, so -1 is reported as -1 and not as a huge unsigned
    // number.
    EXPECT_EQ(errorOf([&] { list.getGroup(-1, 0); }), "There is no group with index -1.");

    GroupThing standsFor(g0);
    kelvor::ThingID plain;
    // The list gets the group through the thing's convertToType. The plain thing does not convert
    // to a group, so it gives null, as a null thing does.
    EXPECT_EQ(list.asGroup(&standsFor), g0);
    EXPECT_EQ(list.asGroup(&plain), nullptr);
    EXPECT_EQ(list.asGroup(nullptr), nullptr);
}

TEST(GroupListTest, TheInterfaceLooksUpIdentitiesAndListsTheGroupsUsedPerTypeAndSlot)
{
    GroupList list;
    // Calls through this reference reach the interface's two-argument getSlot and getGroup, not
    // the lookups for the intrinsics.
    const kelvor::IGroupList& groups = list;
    const Slot* rock = list.addSlot("Rock");
    const Group* g0 = list.addGroup("g0");
    const Group* g1 = list.addGroup("g1");
    EXPECT_EQ(groups.getGeneralType(), Group::type_);

    struct SlotCase {
        const char* what;
        ISlotID id;
        const kelvor::ISlot* slot;
    };
    // An identity that names no slot gives null here, though lookupSlot gives the default slot for
    // the same identity. Index 0 is the way to ask for the default slot by number.
    const std::vector<SlotCase> slotCases = {
        {"no slot", ISlotID(), nullptr},
        {"empty name", ISlotID(nullptr, GroupList::namedSlot_), nullptr},
        {"name", ISlotID(nullptr, GroupList::namedSlot_, "ROCK"), rock},
        {"missing name", ISlotID(nullptr, GroupList::namedSlot_, "Clay"), nullptr},
        {"index 0", ISlotID(nullptr, 0), list.defaultSlot()},
        {"missing index", ISlotID(nullptr, 9), nullptr},
    };
    for (const SlotCase& c : slotCases)
        EXPECT_EQ(groups.getSlot(c.id, 0), c.slot) << c.what;
    EXPECT_EQ(groups.getGroup(IGroupID(ISlotID(), IString("G1")), 0), g1);
    // The group is found although slot index 9 does not exist: the slot part of a group identity
    // plays no role in finding the group.
    EXPECT_EQ(groups.getGroup(IGroupID(ISlotID(nullptr, 9), IString("g0")), 0), g0);
    EXPECT_EQ(groups.getGroup(IGroupID(ISlotID(), IString("none")), 0), nullptr);
    EXPECT_EQ(groups.getGroup(IGroupID(), 0), nullptr);
    EXPECT_EQ(list.slotCount(), 2u); // lookups create nothing

    // Uses: listed in group order, whatever the order of the reports; a repeat counts once.
    list.noteUse(7, rock->index(), g1);
    list.noteUse(7, rock->index(), g0);
    list.noteUse(7, rock->index(), g1);
    list.noteUse(8, 0, g1);
    // A use without a group adds nothing, so type 7 in the default slot stays empty in the table
    // below.
    list.noteUse(7, 0, nullptr);
    struct UseCase {
        TType type;
        const char* slot;
        IStringList groups;
    };
    // An empty slot name means the default slot, so "" and "default" agree for type 8. Unknown
    // slots and types give an empty list, not an error.
    const std::vector<UseCase> useCases = {
        {7, "rOCK", {"g0", "g1"}}, {7, "", {}},       {8, "", {"g1"}},
        {8, "default", {"g1"}},    {8, "Rock", {}},   {7, "Clay", {}},
        {9, "Rock", {}},
    };
    for (const UseCase& c : useCases)
        EXPECT_EQ(groups.groupsFromTypeSlot(c.type, c.slot), c.groups) << c.type << c.slot;

    // A reset: the default slot alone, no groups, no uses. What it dropped stays readable, and
    // an identity naming a dropped slot finds the new slot of that name.
    const Slot* defaultSlot = list.defaultSlot();
    list.reset();
    // The default slot is kept as the same object, so pointers to it stay good across a reset.
    EXPECT_EQ(list.defaultSlot(), defaultSlot);
    EXPECT_EQ(list.getAllSlotNames(), IStringList{"Default"});
    EXPECT_EQ(list.getAllGroupNames(), IStringList());
    EXPECT_EQ(groups.groupsFromTypeSlot(8, ""), IStringList());
    EXPECT_EQ(list.findSlot("default"), defaultSlot);
    EXPECT_EQ(list.findSlot("Rock"), nullptr);
    EXPECT_EQ(rock->name(), "Rock");
    EXPECT_EQ(g1->name(), "g1");
    // Numbering starts over, so the new "g1" gets 0 where the dropped one had 1.
    EXPECT_EQ(list.addGroup("g1")->index(), 0u);
    const Slot* again = list.addSlot("rock");
    EXPECT_EQ(again->index(), 1u);
    // The addresses must differ because the dropped slot still exists; had it been freed, the new
    // one could have landed in the same place.
    EXPECT_NE(again, rock);
    EXPECT_EQ(list.lookupSlot(ISlotID(rock, 1)), again);
    EXPECT_EQ(list.lookupGroup(IGroupID(ISlotID(), g1)), list.findGroup("g1"));
}

TEST(GroupListTest, TheModelListIsInstalledAsTheScriptingLookup)
{
    GroupList& model = GroupList::instance();
    // Creating the model's list also sets both global pointers, so code that goes through either
    // of them reaches the same list.
    EXPECT_EQ(GroupList::global_, &model);
    EXPECT_EQ(kelvorxd::GroupLookup::global_.load(), &model);
}

TEST(GroupListTest, ThreadsCreatingTheSameNamesGetOneSlotAndOneGroupEach)
{
    GroupList list;
    constexpr int threads = 8;
    constexpr int names = 40;
    // The outer vectors get their full size before the threads start. Each thread then appends to
    // its own inner vector, so the test needs no lock around them.
    std::vector<std::vector<const Group*>> groups(threads);
    std::vector<std::vector<const Slot*>> slots(threads);
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) {
        // t is captured by value, since the loop changes it while the threads run.
        pool.emplace_back([&, t] {
            for (int i = 0; i < names; ++i) {
                // 7 and 40 share no factor, so a thread meets each of the 40 names once, in a
                // shifted order: thread 0 starts 0, 7, 14 and thread 1 starts 1, 8, 15. The
                // threads thus race to create the same names at different moments.
                const std::string n = std::to_string((i * 7 + t) % names);
                groups[t].push_back(list.addGroup("g" + n));
                slots[t].push_back(list.addSlot("s" + n));
                list.noteUse(5, 0, groups[t].back());
                EXPECT_EQ(list.findGroup("G" + n), groups[t].back());
            }
        });
    }
    // The counts and vectors below may be read only after the joins.
    for (std::thread& th : pool)
        th.join();
    EXPECT_EQ(list.groupCount(), std::uint32_t(names));
    // One more than the names, for the default slot.
    EXPECT_EQ(list.slotCount(), std::uint32_t(names + 1));
    // The uses were reported by eight threads in no fixed order, yet they are listed in group
    // order and once per group.
    EXPECT_EQ(list.groupsFromTypeSlot(5, ""), list.getAllGroupNames());
    for (int t = 0; t < threads; ++t) {
        for (int i = 0; i < names; ++i) {
            const std::string n = std::to_string((i * 7 + t) % names);
            // A pointer handed out during the race must be the one the name finds now; a second
            // object made for the same name would show up here.
            EXPECT_EQ(groups[t][i], list.findGroup("g" + n));
            EXPECT_EQ(slots[t][i], list.findSlot("s" + n));
        }
    }
}

} // namespace
