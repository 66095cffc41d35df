// The model object base: defaults, type codes, delete notices, remap handles and the undoable
// flag.
#include "thing_testutil.h"

#include "utility/src/undoablebool.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <vector>

using namespace kelvor;
using kelvor::test::Item;

namespace {

// A plain Thing answers the whole interface without a derived class. The lists are filled before
// they are passed in, so the checks also show that a call empties or replaces what was there.
TEST(Thing, DefaultsOfAnObjectThatOverridesNothing)
{
    Thing t;
    EXPECT_EQ(t.getID(), 0u);
    EXPECT_EQ(t.getCollectionID(), 0u);
    EXPECT_EQ(t.getName(), t.getTypeName());
    EXPECT_EQ(t.getGeneralType(), Thing::type_);
    EXPECT_EQ(t.getLocation(), DVect());
    EXPECT_EQ(t.getClosest(DVect(1.0)), DVect());
    // The lower limits lie above the upper ones, which marks an empty extent: a min/max merge with
    // a finite extent then gives just that extent.
    const DExtent e = t.getExtent();
    EXPECT_EQ(e.tx1_, DBL_MAX);
    EXPECT_EQ(e.tx2_, -DBL_MAX);
    EXPECT_EQ(e.ty1_, DBL_MAX);
    EXPECT_EQ(e.ty2_, -DBL_MAX);
    EXPECT_EQ(t.getVolume(), 0.0);
    EXPECT_EQ(t.getGroupList(nullptr), 0u);
    FArray<IGroupID, 32> groups;
    groups.push_back(IGroupID());
    EXPECT_EQ(t.getGroupList(&groups), 0u);
    EXPECT_TRUE(groups.empty());
    IThing::GroupInfo info{{"slot", "group"}};
    t.getGroupInfo(&info);
    EXPECT_TRUE(info.empty());
    EXPECT_EQ(t.getExtraSize(), 0u);
    EXPECT_EQ(t.getExtra(0), nullptr);
    EXPECT_FALSE(t.getHidden());
    // False means that nothing changed. The getter on the next line confirms that the base class
    // ignores the request, where Item stores the flag and returns true.
    EXPECT_FALSE(t.setHidden(true));
    EXPECT_FALSE(t.getHidden());
    EXPECT_FALSE(t.setSelected(true));
    EXPECT_FALSE(t.getSelected());
    EXPECT_EQ(t.getOwningProcess(), 0xFFFFFFFFu);
    // Two null entries go in and one entry comes out, so the call clears the list before it adds
    // the object itself.
    FArray<const IThing*, 32> things;
    things.push_back(nullptr);
    things.push_back(nullptr);
    t.getAssociatedThings(0, things);
    ASSERT_EQ(things.size(), 1u);
    EXPECT_EQ(things[0], &t);
}

TEST(Thing, TypeCodesAndConversions)
{
    // The codes are spelled out as numbers, so an accidental change of a constant fails here.
    EXPECT_EQ(IThing::type_, 1283545689u);
    EXPECT_EQ(Thing::type_, 1283545790u);
    EXPECT_EQ(ThingID::type_, 1283545960u);
    EXPECT_EQ(IContainer::type_, 1372452077u);

    ThingID t;
    EXPECT_EQ(t.getType(), ThingID::type_);
    // convertToType hands back an untyped pointer, so it must be the address of the very base
    // asked for. The casts on the right give that address for comparison.
    EXPECT_EQ(t.convertToType(IThing::type_), static_cast<const IThing*>(&t));
    EXPECT_EQ(t.convertToType(Thing::type_), static_cast<const Thing*>(&t));
    EXPECT_EQ(t.convertToType(ThingID::type_), &t);
    EXPECT_EQ(t.convertToType(IContainer::type_), nullptr);
    EXPECT_EQ(t.convertToTypeNC(ThingID::type_), &t);
    // One call sets both numbers: the collection ID follows the ID.
    t.id(7);
    EXPECT_EQ(t.getID(), 7u);
    EXPECT_EQ(t.getCollectionID(), 7u);
}

// Records whose death it was told of, if it has a log, and checks its own state while being told.
class Notice : public DeleteNotice {
public:
    explicit Notice(std::vector<Thing*>* log = nullptr) : log_(log) {}
    void onDelete(Thing* thing) override
    {
        if (log_)
            log_->push_back(thing);
        // The notice must be out of the list before onDelete runs, otherwise it could not be
        // destroyed or inserted elsewhere from inside the call.
        EXPECT_FALSE(isInserted());
    }

private:
    std::vector<Thing*>* log_;
};

TEST(DeleteNotice, ListLinksAndRemoval)
{
    Thing t;
    Notice a, b, c;
    t.addDeleteNotice(&a);
    t.addDeleteNotice(&b);
    // New notices go in at the head, so after a and then b the list reads b, a.
    EXPECT_EQ(t.firstDeleteNotice(), &b);
    t.removeDeleteNotice(&b);
    EXPECT_EQ(t.firstDeleteNotice(), &a);
    EXPECT_EQ(a.prevDeleteNotice(), nullptr);
    EXPECT_EQ(a.nextDeleteNotice(), nullptr);
    EXPECT_FALSE(b.isInserted());
    EXPECT_EQ(b.nextDeleteNotice(), nullptr);

    // A notice in the middle, removed, joins its neighbours.
    t.addDeleteNotice(&b);
    // The list is now c, b, a. Taking b out must repair both directions, which the next two checks
    // follow from c forwards and from a backwards.
    t.addDeleteNotice(&c);
    t.removeDeleteNotice(&b);
    EXPECT_EQ(c.nextDeleteNotice(), &a);
    EXPECT_EQ(a.prevDeleteNotice(), &c);
    // Removing one that is not linked, or adding one twice, changes nothing.
    t.removeDeleteNotice(&b);
    t.addDeleteNotice(&c);
    EXPECT_EQ(t.firstDeleteNotice(), &c);
    EXPECT_EQ(c.nextDeleteNotice(), &a);
}

TEST(DeleteNotice, DeathTellsEveryLinkedNoticeOnce)
{
    std::vector<Thing*> log;
    Notice a(&log), b(&log), moved(&log);
    auto* t = new Thing;
    // Declared after the log and the notices, so it is destroyed before them. The notice still
    // linked to it can then write to a living log.
    Thing other;
    a.insert(t);
    b.insert(t);
    moved.insert(t);
    moved.insert(&other); // moves it
    {
        Notice gone(&log);
        gone.insert(t); // destroyed while linked: unlinks itself
    }
    // Copied before the delete for comparison with the log; the object behind it is not touched
    // again.
    Thing* const address = t;
    delete t;
    // Four notices were linked to the object at some time but two are told: moved had gone over to
    // other, and gone had unlinked itself at the end of its block.
    EXPECT_EQ(log, (std::vector<Thing*>{address, address}));
    EXPECT_FALSE(a.isInserted());
    EXPECT_FALSE(b.isInserted());
    EXPECT_TRUE(moved.isInserted());
    EXPECT_EQ(other.firstDeleteNotice(), &moved);
}

// A notice that destroys another one from inside onDelete.
TEST(DeleteNotice, OnDeleteMayDetachOthers)
{
    // The victim is still linked when it is deleted, and it is the next in the list. A walk that
    // had fetched the next pointer before calling onDelete would then go on into freed memory.
    struct Killer : DeleteNotice {
        DeleteNotice* victim = nullptr;
        void onDelete(Thing*) override { delete victim; }
    };
    auto* t = new Thing;
    // On the heap because the killer deletes it; the test itself must not.
    auto* victim = new Notice;
    Killer k;
    victim->insert(t);
    k.victim = victim;
    k.insert(t); // told first: it deletes the victim, which unlinks itself
    delete t;
    EXPECT_FALSE(k.isInserted());
}

TEST(Handles, NumberedAfreshAndStablePerNumbering)
{
    Thing a, b;
    // The numbering is shared by the whole process, so it is restarted before exact numbers are
    // checked.
    Thing::clearAllHandles();
    const auto ha = a.getRemapHandle();
    const auto hb = b.getRemapHandle();
    EXPECT_EQ(ha.val_, 1u);
    EXPECT_EQ(hb.val_, 2u);
    EXPECT_EQ(a.getRemapHandle(), ha);
    Thing::clearAllHandles();
    // Numbers follow the order of asking, not the object: b asks first this time and gets 1, where
    // it had 2 before.
    EXPECT_EQ(b.getRemapHandle().val_, 1u);
    EXPECT_EQ(a.getRemapHandle().val_, 2u);
    EXPECT_FALSE(IThing::Handle().valid());
}

TEST(Handles, RestoredObjectsAreFoundUntilCleared)
{
    Thing::clearAllHandles();
    // On the heap so that it can die in the middle of the test while the others live on.
    auto* a = new Thing;
    Thing b, c, d;
    thingcore::registerHandle(a->d(), IThing::Handle(10), a, 0);
    thingcore::registerHandle(b.d(), IThing::Handle(11), &b, 0);
    thingcore::registerHandle(c.d(), IThing::Handle(10), &c, 1); // another archive thread
    EXPECT_EQ(Thing::lookupHandle(IThing::Handle(10)), a);
    // A handle is looked up within its archive thread, so 10 names a in thread 0 and c in thread 1
    // without a clash.
    EXPECT_EQ(Thing::lookupHandle(IThing::Handle(10), 1), &c);
    EXPECT_EQ(Thing::lookupHandle(IThing::Handle(12)), nullptr);
    EXPECT_EQ(Thing::lookupHandle(IThing::Handle()), nullptr);
    // A dead object is no longer found.
    delete a;
    EXPECT_EQ(Thing::lookupHandle(IThing::Handle(10)), nullptr);
    // Two objects under one handle: neither is found.
    thingcore::registerHandle(d.d(), IThing::Handle(11), &d, 0);
    EXPECT_EQ(Thing::lookupHandle(IThing::Handle(11)), nullptr);
    Thing::clearAllHandles();
    // Clearing reaches the other archive threads too, not just thread 0.
    EXPECT_EQ(Thing::lookupHandle(IThing::Handle(10), 1), nullptr);
}

TEST(Thing, MappedFlagIsClassWide)
{
    EXPECT_TRUE(Thing::isMapped());
    Thing::setMapped(false);
    EXPECT_FALSE(Thing::isMapped());
    EXPECT_FALSE(Thing::mapped_);
    // The flag is static, so it is put back for the tests that run later in the same process.
    Thing::setMapped(true);
    EXPECT_TRUE(Thing::isMapped());
    const bool reset = Thing::modelResetInProgress_;
    EXPECT_FALSE(reset);
}

TEST(UndoableBool, TwelvePositionsOfHistory)
{
    UndoableBool u;
    EXPECT_FALSE(u.value());
    u.set(true);
    EXPECT_TRUE(u.value());
    u.advance(); // position 1 keeps true
    EXPECT_EQ(u.index(), 1u);
    EXPECT_TRUE(u.value());
    // Changes position 1 alone. Position 0 still holds true, which the undo brings back.
    u.set(false);
    u.undo();
    EXPECT_TRUE(u.value());
    u.undo(); // at 0: nothing
    EXPECT_EQ(u.index(), 0u);

    // Fill the history: values 0..11 alternate, then two more steps drop the oldest two.
    UndoableBool h;
    // Fourteen values need thirteen advances, but the index stops at 11. Values 0 and 1 fall out,
    // so position k ends up holding value k + 2: position 11 has i = 13 and position 0 has i = 2.
    for (int i = 0; i < 14; ++i) {
        h.set(i % 2 == 1);
        // No advance after the last value, so it stays the current one.
        if (i < 13)
            h.advance();
    }
    EXPECT_EQ(h.index(), 11u);
    EXPECT_TRUE(h.value()); // i = 13
    int undos = 0;
    std::vector<bool> seen;
    while (h.index() > 0) {
        h.undo();
        ++undos;
        seen.push_back(h.value());
    }
    EXPECT_EQ(undos, 11);
    EXPECT_EQ(seen.front(), false); // i = 12
    EXPECT_EQ(seen.back(), false);  // the oldest kept, i = 2
    EXPECT_EQ(h.mask(), 1u);
}

TEST(Thing, ContainerAndGroupIdentityDefaults)
{
    ISlotID slot;
    EXPECT_EQ(slot.slotIndex_, 0xFFFFFFFFu);
    EXPECT_EQ(slot.slot_, nullptr);
    IGroupID g(slot, IString("rock"));
    EXPECT_EQ(g.group_, nullptr);
    EXPECT_EQ(g.groupName_, "rock");
    Item item("x");
    EXPECT_EQ(item.getContainer(), nullptr);
    EXPECT_EQ(thingcore::cleanupTypename(typeid(Item).name()), "Item");
    // In this mangled form N and E enclose a nested name and a length stands before each part: 6
    // for kelvor, 5 for Thing. The last part is kept, and the leading star is dropped.
    EXPECT_EQ(thingcore::cleanupTypename("*N6kelvor5ThingE"), "Thing");
}

} // namespace
