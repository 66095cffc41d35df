// The object containers: ID choice and index, removal and clearing with their announcements,
// iterators, lookups while unmapped, and saving, restoring and remapping through the archive.
#include "thing_testutil.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace kelvor;
using kelvor::test::Item;
using kelvor::test::ItemList;
using kelvor::test::MixedList;
using kelvor::test::Other;

namespace {

// Records the container's announcements: the argument of each signal, and how many objects
// were alive when it came.
class Listener : public shared::Connector {
public:
    // The pointer is kept for comparison only, since the object may be deleted after the signal.
    // The count tells whether a signal came before or after a deletion.
    struct Event {
        std::string signal;
        const IThing* thing;
        int alive;
    };

    // One handler template per signal family serves both directions; the character argument picks
    // the name that is recorded. The listener hears only what happens after it is constructed, so
    // tests create it once their setup is done.
    explicit Listener(FlexContainer<Item>& c)
    {
        c.thingAdded.connect(this, &Listener::onThing<'a'>);
        c.thingRemoved.connect(this, &Listener::onThing<'r'>);
        c.valueAdded.connect(this, &Listener::onValue<'a'>);
        c.valueRemoved.connect(this, &Listener::onValue<'r'>);
    }
    template <char Kind>
    void onThing(const IThing* t, const IContainer*)
    {
        events.push_back({Kind == 'a' ? "thingAdded" : "thingRemoved", t, Item::alive});
    }
    template <char Kind>
    void onValue(const Item* t)
    {
        events.push_back({Kind == 'a' ? "valueAdded" : "valueRemoved", t, Item::alive});
    }

    // In order of arrival, so tests can check the sequence as well as the contents.
    std::vector<Event> events;
};

// IDs in list order, which differs from ID order once objects are added with explicit IDs or at
// the front.
std::vector<std::uint64_t> ids(const FlexContainer<Item>& c)
{
    std::vector<std::uint64_t> out;
    for (const Item& i : c)
        out.push_back(i.getID());
    return out;
}

TEST(Container, IdChoiceAndIndexKind)
{
    // The first object with ID 0 takes ID 1 and starts the array.
    {
        ItemList c;
        EXPECT_FALSE(c.idLookup().hasArray());
        Item* a = c.push_back(new Item("a"));
        EXPECT_EQ(a->getID(), 1u);
        EXPECT_EQ(c.idLookup().arraySize(), 1u);
        EXPECT_FALSE(c.idLookup().hasMap());
        EXPECT_EQ(c.getNextID(), 2u);
        EXPECT_EQ(c.findWithID(1), a);
        EXPECT_EQ(a->getContainer(), &c);
    }
    // ID 5 on an empty container starts the map, and later small IDs go to the map too.
    {
        ItemList c;
        // The array accepts an ID below twice its size plus 2. An empty container therefore
        // accepts only ID 1 there, and 5 goes to the map.
        c.push_back(new Item, 5);
        EXPECT_FALSE(c.idLookup().hasArray());
        EXPECT_EQ(c.idLookup().mapSize(), 1u);
        c.push_back(new Item, 1);
        EXPECT_FALSE(c.idLookup().hasArray());
        EXPECT_EQ(c.idLookup().mapSize(), 2u);
        // The next ID is one past the highest ID used, not past the latest one: after 5 and then 1
        // it is 6.
        EXPECT_EQ(c.getNextID(), 6u);
        EXPECT_EQ(c.findWithID(1)->getID(), 1u);
    }
    // With IDs 1..10, 21 extends the array (21 < 2 * 10 + 2) and 22 starts the map.
    struct Case {
        std::uint64_t id;
        std::uint64_t arraySize;
        bool map;
    };
    // In the first case the array grows to 21 slots and those for 11 to 20 stay empty, so looking
    // up 15 gives null. In the second the array keeps its 10 slots and only ID 22 is in the map.
    for (const Case& k : {Case{21, 21, false}, Case{22, 10, true}}) {
        ItemList c;
        for (int i = 0; i < 10; ++i)
            c.push_back(new Item);
        c.push_back(new Item, k.id);
        EXPECT_EQ(c.idLookup().arraySize(), k.arraySize) << k.id;
        EXPECT_EQ(c.idLookup().hasMap(), k.map) << k.id;
        EXPECT_EQ(c.findWithID(k.id)->getID(), k.id);
        EXPECT_EQ(c.findWithID(15), nullptr);
        EXPECT_EQ(c.getNextID(), k.id + 1);
    }
}

TEST(Container, TakenIdIsRefusedAndNothingChanges)
{
    ItemList c;
    for (int i = 0; i < 3; ++i)
        c.push_back(new Item);
    Listener l(c);
    // Both objects stay owned by the test: a refused push_back leaves the object with its caller,
    // and the unique_ptr frees it.
    auto explicitId = std::make_unique<Item>("x");
    auto ownId = std::make_unique<Item>("y");
    ownId->id(3);
    // The two ways to ask for an ID: as the argument, or as the object's own ID when the argument
    // is 0. Both must meet the same refusal.
    for (auto [obj, id] : {std::pair{explicitId.get(), std::uint64_t(3)},
                           std::pair{ownId.get(), std::uint64_t(0)}}) {
        try {
            c.push_back(obj, id);
            FAIL() << "no exception";
        } catch (const Exception& e) {
            EXPECT_STREQ(e.what(), "ID number 3 is already in use.");
        }
    }
    EXPECT_EQ(c.size(), 3u);
    EXPECT_EQ(c.getNextID(), 4u);
    // The refusal comes before any change, so there is no signal, no new size or next ID, and the
    // object has neither received an ID nor been linked.
    EXPECT_TRUE(l.events.empty());
    EXPECT_EQ(explicitId->getID(), 0u);
    EXPECT_EQ(explicitId->linkNext(), nullptr);
}

TEST(Container, IdsAreNotReusedUntilClear)
{
    ItemList c;
    for (int i = 0; i < 5; ++i)
        c.push_back(new Item);
    // Erasing frees ID 3 for explicit use, but the automatic choice still goes on with 6.
    c.erase(c.findWithID(3));
    EXPECT_EQ(c.findWithID(3), nullptr);
    EXPECT_EQ(c.getNextID(), 6u);
    EXPECT_EQ(c.push_back(new Item)->getID(), 6u);
    EXPECT_EQ(c.push_back(new Item, 3)->getID(), 3u);
    // The object that takes ID 3 again stands at the end, where it was added, not at its old
    // place.
    EXPECT_EQ(ids(c), (std::vector<std::uint64_t>{1, 2, 4, 5, 6, 3}));
    c.setNextID(2); // never lowered
    EXPECT_EQ(c.getNextID(), 7u);
    c.setNextID(100);
    EXPECT_EQ(c.getNextID(), 100u);
    // Only clear makes the counter start over, even from a value raised by setNextID.
    c.clear();
    EXPECT_EQ(c.getNextID(), 1u);
    EXPECT_EQ(c.push_back(new Item)->getID(), 1u);
    // push_front and insert place objects in the list.
    c.push_front(new Item);
    // insert places the new object before the given one. The front object got ID 2 and this one
    // gets 3, which makes the order 2, 3, 1.
    c.insert(c.findWithID(1), new Item);
    EXPECT_EQ(ids(c), (std::vector<std::uint64_t>{2, 3, 1}));
}

TEST(Container, RemoveHandsBackOwnershipAndAnnouncesWhileLinked)
{
    ItemList c;
    Item* a = c.push_back(new Item("a"));
    Item* b = c.push_back(new Item("b"));
    bool stillThere = false;
    shared::Connector observer;
    // Observers run while the object is still in the list and the index, so a handler can look it
    // up and sees the old size.
    c.thingRemoved.connect(&observer, [&](const IThing* t, const IContainer*) {
        stillThere = c.findWithID(t->getID()) == t && c.size() == 2;
    });
    // The cast selects the overload that takes an IThing. remove does not delete: the result is
    // owned by the caller, here by the unique_ptr.
    std::unique_ptr<IThing> taken(c.remove(static_cast<IThing*>(a)));
    EXPECT_EQ(taken.get(), a);
    EXPECT_TRUE(stillThere);
    EXPECT_EQ(c.size(), 1u);
    EXPECT_EQ(c.front(), b);
    EXPECT_EQ(b->getLinkPrev(), nullptr);
    EXPECT_EQ(b->getLinkNext(), nullptr);

    // Null, a thing of another type and an object of another container change nothing.
    Thing foreign;
    ItemList elsewhere;
    // This object has the right type but belongs to another list, so the type alone is not enough
    // for removal; its own container must keep it.
    Item* stranger = elsewhere.push_back(new Item);
    EXPECT_EQ(c.remove(static_cast<IThing*>(nullptr)), nullptr);
    EXPECT_EQ(c.remove(&foreign), nullptr);
    EXPECT_EQ(c.remove(stranger), nullptr);
    EXPECT_EQ(c.doSilentRemove(&foreign), nullptr);
    EXPECT_EQ(c.add(nullptr), nullptr);
    // The refused object lives on the stack, so add must not take ownership of a thing whose type
    // the list cannot hold.
    EXPECT_EQ(c.add(&foreign), nullptr);
    c.erase(static_cast<IThing*>(nullptr));
    EXPECT_EQ(c.size(), 1u);
    EXPECT_EQ(elsewhere.size(), 1u);

    // The interface's add puts the object last.
    IContainer& ic = c;
    IThing* added = ic.add(new Item("c"), 9);
    EXPECT_EQ(added->getID(), 9u);
    EXPECT_EQ(c.back()->getName(), "c");
}

TEST(Container, IteratorsSurviveRemovalAndSeeAppends)
{
    ItemList c;
    for (int i = 0; i < 3; ++i)
        c.push_back(new Item);
    const IContainer& ic = c;

    // Standing on an object that is erased: get gives null, increment moves on.
    IContainer::IOpaqueIterator* it = ic.acquire();
    // A new iterator already stands on the first object, so no increment is needed before the
    // first get.
    ASSERT_FALSE(ic.atEnd(it));
    ic.increment(it);
    EXPECT_EQ(ic.get(it)->getID(), 2u);
    c.erase(c.findWithID(2));
    EXPECT_EQ(ic.get(it), nullptr);
    // A null from get does not mean the end here. A loop over a container that may lose objects
    // has to test atEnd and handle null separately.
    EXPECT_FALSE(ic.atEnd(it));
    ASSERT_TRUE(ic.increment(it));
    EXPECT_EQ(ic.get(it)->getID(), 3u);

    // Standing on the last object: an object appended is visited next.
    c.push_back(new Item);
    // The iterator stood on object 3 when 4 was appended; the next object is found at the
    // increment, not fixed beforehand.
    ASSERT_TRUE(ic.increment(it));
    ASSERT_FALSE(ic.atEnd(it));
    EXPECT_EQ(ic.get(it)->getID(), 4u);
    ic.increment(it);
    EXPECT_TRUE(ic.atEnd(it));
    EXPECT_EQ(ic.get(it), nullptr);

    // The next object removed silently: the iterator skips it.
    IContainer::IOpaqueIterator* second = ic.acquire();
    // After the erase above, object 3 directly follows object 1, where this iterator stands.
    // doSilentRemove hands over ownership as remove does, so the result is kept in a unique_ptr.
    std::unique_ptr<IThing> silent(c.doSilentRemove(c.findWithID(3)));
    ic.increment(second);
    EXPECT_EQ(ic.get(second)->getID(), 4u);

    // Copies, and recycling: a released iterator is handed out again.
    IContainer::IOpaqueIterator* third = ic.acquire();
    // The source comes first: the third iterator takes over the position of the second.
    ic.copy(second, third);
    EXPECT_EQ(ic.get(third)->getID(), 4u);
    ic.release(third);
    // Getting the same pointer back shows that release recycles iterators, so a pointer must not
    // be used after its release.
    EXPECT_EQ(ic.acquire(), third);
    ic.release(third);
    ic.release(second);

    // Clearing invalidates every iterator in use.
    c.clear();
    EXPECT_TRUE(ic.atEnd(it));
    EXPECT_FALSE(ic.increment(it));
    // An iterator must still be released after the container was cleared.
    ic.release(it);
}

TEST(Container, ClearAnnouncesOnceBeforeDeleting)
{
    ItemList c;
    for (int i = 0; i < 4; ++i)
        c.push_back(new Item);
    // Counted before clearing, so equal counts in the events prove that nothing had been deleted
    // when the signals came.
    const int before = Item::alive;
    Listener l(c);
    c.clear();
    ASSERT_EQ(l.events.size(), 2u);
    EXPECT_EQ(l.events[0].signal, "thingRemoved");
    EXPECT_EQ(l.events[1].signal, "valueRemoved");
    for (const auto& e : l.events) {
        // A null object stands for the whole contents: one pair of signals replaces one pair for
        // each object, so handlers must accept null.
        EXPECT_EQ(e.thing, nullptr);
        EXPECT_EQ(e.alive, before);
    }
    EXPECT_EQ(Item::alive, before - 4);
    EXPECT_EQ(c.size(), 0u);
    EXPECT_TRUE(c.begin() == c.end());
    c.clear(); // empty: no announcement
    EXPECT_EQ(l.events.size(), 2u);
}

TEST(Container, AnnouncementsOfInsertAndErase)
{
    ItemList c;
    Listener l(c);
    Item* a = c.push_back(new Item);
    c.erase(a);
    // Insertion and removal each raise two signals, the one with the general thing type before the
    // one with the element type.
    ASSERT_EQ(l.events.size(), 4u);
    EXPECT_EQ(l.events[0].signal, "thingAdded");
    EXPECT_EQ(l.events[1].signal, "valueAdded");
    EXPECT_EQ(l.events[2].signal, "thingRemoved");
    EXPECT_EQ(l.events[3].signal, "valueRemoved");
    EXPECT_EQ(l.events[0].thing, a);
    EXPECT_EQ(l.events[3].thing, a);
}

TEST(Container, LookupsAndCounts)
{
    ItemList c;
    c.push_back(new Item("Alpha"));
    Item* b = c.push_back(new Item("Beta"));
    c.push_back(new Item("beta"));
    // The name search ignores case and returns the first match in list order, so "BETA" finds
    // "Beta" and not the later "beta".
    EXPECT_EQ(c.findWithName("BETA"), b);
    EXPECT_EQ(c.findWithName("gamma"), nullptr);
    // ID 0 marks an object without an ID, so it never finds one.
    EXPECT_EQ(c.findWithID(0), nullptr);
    b->setHidden(true);
    EXPECT_EQ(c.getNumberHidden(), 1u);
    EXPECT_EQ(c.getNumberSelected(), 0u);
    EXPECT_EQ(c.getSize(), 3u);
    EXPECT_EQ(c.first()->getName(), "Alpha");
    EXPECT_EQ(c.getInstance(1), 0u);
    EXPECT_FALSE(c.getValueBased());
    EXPECT_FALSE(c.isPartitioned());
    EXPECT_EQ(b->getLinkNext()->getName(), "beta");
    EXPECT_EQ(c.back()->getLinkNext(), nullptr);

    // Type codes and names of a container.
    EXPECT_EQ(c.getType(), Item::type_);
    EXPECT_EQ(c.getTypeName(), "List Of Item");
    EXPECT_EQ(c.convertToType(IContainer::type_), static_cast<const IContainer*>(&c));
    EXPECT_EQ(c.convertToType(IThing::type_), static_cast<const IThing*>(&c));
    EXPECT_EQ(c.convertToType(Thing::type_), static_cast<const Thing*>(&c));
    EXPECT_EQ(c.convertToType(Item::type_), nullptr);
}

TEST(Container, UnmappedContainersLookEmpty)
{
    ItemList c;
    c.push_back(new Item("a"));
    Listener l(c);
    // The flag is static and so applies to every Thing. It must be set back before the test ends,
    // or containers in later tests would look empty; the checks in between are EXPECT rather than
    // ASSERT so that a failure does not skip that step.
    Thing::setMapped(false);
    EXPECT_EQ(c.findWithID(1), nullptr);
    EXPECT_EQ(c.findWithName("a"), nullptr);
    EXPECT_EQ(c.first(), nullptr);
    // The lookup meant for remapping ignores the flag, since references have to be resolved while
    // the ordinary lookups still answer null.
    EXPECT_EQ(c.findWithIDDuringRemap(1)->getName(), "a");
    const IContainer& ic = c;
    IContainer::IOpaqueIterator* it = ic.acquire();
    EXPECT_TRUE(ic.atEnd(it));
    ic.release(it);
    c.clear(); // no announcement while unmapped
    Thing::setMapped(true);
    EXPECT_TRUE(l.events.empty());
    // Clearing while unmapped still deletes the contents; only the signals are left out.
    EXPECT_EQ(c.size(), 0u);
}

TEST(Container, DestructionAnnouncesItself)
{
    auto c = std::make_unique<ItemList>();
    c->push_back(new Item);
    std::vector<std::string> log;
    shared::Connector observer;
    c->thingRemoved.connect(&observer,
                            [&](const IThing*, const IContainer*) { log.push_back("removed"); });
    // The raw pointer is captured up front because reset clears the unique_ptr before it deletes
    // the object, so c.get() would be null inside the handler.
    c->aboutToDestroy.connect(&observer, [&, raw = c.get()](const IThing* t, const IContainer* ic) {
        EXPECT_EQ(t, static_cast<const IThing*>(raw));
        EXPECT_EQ(ic, static_cast<const IContainer*>(raw));
        log.push_back("destroy");
    });
    c->acquire(); // still in use at destruction: freed with the container
    c.reset();
    // The contents are announced as removed before the container announces its own destruction, so
    // observers can drop references to the objects first.
    EXPECT_EQ(log, (std::vector<std::string>{"removed", "destroy"}));
}

// Loops on several threads each hold iterators over one container; references on several
// threads attach and detach delete notices to one object.
TEST(Container, IteratorsAndNoticesFromSeveralThreads)
{
    ItemList c;
    // Each item has the value 1, so a full pass adds 100 to a sum and a skipped or repeated object
    // changes the total.
    for (int i = 0; i < 100; ++i)
        c.push_back(new Item("x", 1));
    struct Quiet : DeleteNotice {
        void onDelete(Thing*) override {}
    };
    const IContainer& ic = c;
    Item* target = c.front();
    std::vector<std::thread> threads;
    // Each thread writes only its own element, so the sums need no lock, and they are read only
    // after the joins.
    std::vector<int> sums(4, 0);
    for (int t = 0; t < 4; ++t) {
        // The index is captured by value, because the loop variable changes while the threads run.
        threads.emplace_back([&, t] {
            for (int round = 0; round < 50; ++round) {
                IContainer::IOpaqueIterator* it = ic.acquire();
                for (; !ic.atEnd(it); ic.increment(it))
                    sums[t] += static_cast<const Item*>(ic.get(it))->value_;
                ic.release(it);
                // The notice lives on the stack for one round, so it must be detached before the
                // round ends; otherwise the target would keep a pointer to a dead object.
                Quiet q;
                q.insert(target);
                target->removeDeleteNotice(&q);
            }
        });
    }
    for (auto& th : threads)
        th.join();
    for (int s : sums)
        EXPECT_EQ(s, 50 * 100);
    // Each insertion was matched by a removal, so a notice left over here would mean that
    // concurrent changes damaged the list.
    EXPECT_EQ(target->firstDeleteNotice(), nullptr);
}

// Round trips through the archive.

std::unique_ptr<ItemList> sampleList()
{
    // The IDs 1, 7 and 3 are out of order, so a restore must keep list order and IDs separately.
    // The partners form a ring, 1 to 7 to 3 to 1, with references both forward and backward; a
    // forward one can be resolved only after the later object has been read.
    auto c = std::make_unique<ItemList>();
    Item* a = c->push_back(new Item("a", 1));
    Item* b = c->push_back(new Item("b", 2), 7);
    Item* d = c->push_back(new Item("d", 3), 3);
    a->partner_ = b;
    b->partner_ = d;
    d->partner_ = a;
    return c;
}

TEST(ContainerArchive, ContainerRoundTripWithRemap)
{
    for (auto mode : {Archive2::Binary, Archive2::Text}) {
        auto original = sampleList();
        const std::string bytes = test::saveObject(*original, mode);
        // The originals are gone before the restore, so the partner checks below can succeed only
        // through remapped references.
        original.reset();

        ItemList restored;
        restored.push_back(new Item("old")); // replaced by the restore
        Listener l(restored);
        bool emptyWhileUnmapped = false;
        // The callback runs while the model is unmapped, when the container must look empty
        // although it is being filled.
        test::restoreObject(bytes, restored,
                            [&] { emptyWhileUnmapped = restored.first() == nullptr; });
        EXPECT_TRUE(emptyWhileUnmapped);
        EXPECT_EQ(ids(restored), (std::vector<std::uint64_t>{1, 7, 3}));
        // The counter follows the highest ID, 7, and not the last object in the list, which has ID
        // 3.
        EXPECT_EQ(restored.getNextID(), 8u);
        Item* a = restored.findWithID(1);
        Item* b = restored.findWithID(7);
        Item* d = restored.findWithID(3);
        // Stops the test before the pointers are dereferenced.
        ASSERT_TRUE(a && b && d);
        EXPECT_EQ(a->name_, "a");
        EXPECT_EQ(d->value_, 3);
        EXPECT_EQ(a->partner_.get(), b);
        EXPECT_EQ(b->partner_.get(), d);
        EXPECT_EQ(d->partner_.get(), a);
        // No announcement while unmapped, then one whole-contents announcement by the remap.
        ASSERT_EQ(l.events.size(), 2u);
        EXPECT_EQ(l.events[0].signal, "thingAdded");
        EXPECT_EQ(l.events[0].thing, nullptr);
        EXPECT_EQ(l.events[1].signal, "valueAdded");
    }
}

TEST(ContainerArchive, MixedContainerRoundTrip)
{
    MixedList original;
    Item* i = original.push_back(new Item("plain", 5));
    auto* o = new Other("other", 6);
    o->extra_ = 2.5;
    original.push_back(o, 4);
    // The partner is stored later in the list and has the derived type, so the reference must lead
    // to the object created as Other.
    i->partner_ = o;
    const std::string bytes = test::saveObject(original);

    MixedList restored;
    test::restoreObject(bytes, restored);
    ASSERT_EQ(restored.size(), 2u);
    const Item* first = restored.findWithID(1);
    const Item* second = restored.findWithID(4);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->getType(), Item::type_);
    // An assertion because the cast below is valid only if the element was recreated with its
    // derived type.
    ASSERT_EQ(second->getType(), Other::type_);
    EXPECT_EQ(static_cast<const Other*>(second)->extra_, 2.5);
    EXPECT_EQ(first->partner_.get(), second);
}

// A container whose element records are written wrongly on purpose.
class BadRecordList : public MixedList {
public:
    // UnknownType leaves the record well formed and changes only the type code; the other faults
    // each break one rule of the layout.
    enum Fault { WrongFirst, WrongSecond, ThirdField, UnknownType };
    explicit BadRecordList(Fault f) : fault_(f) {}
    // A well-formed record is an unnamed object with exactly two fields, "Type" and then "Object".
    // The type comes first because the reader needs it to create an object before it can fill it.
    void saveObject(Archive2& a, const Item* obj) const override
    {
        a.saveObjFunc(
            Label(),
            [this, obj](Archive2& ar) {
                ar.save(fault_ == WrongFirst ? Label("Kind") : Label("Type"),
                        fault_ == UnknownType ? 42u : static_cast<std::uint32_t>(obj->getType()));
                ar.saveObj(fault_ == WrongSecond ? Label("Thing") : Label("Object"), *obj);
                if (fault_ == ThirdField)
                    ar.save("More", 1);
            },
            typeid(DummyFlexStorage));
    }

private:
    Fault fault_;
};

TEST(ContainerArchive, RecordFormatErrors)
{
    const struct {
        BadRecordList::Fault fault;
        const char* message;
    } cases[] = {
        {BadRecordList::WrongFirst, "Type must be first field of flex container archive object."},
        {BadRecordList::WrongSecond,
         "Object must be second field of flex container archive object."},
        {BadRecordList::ThirdField, "Only two fields in flex container archive object allowed."},
    };
    // The faulty list only writes. Reading is done by a plain MixedList, so the errors come from
    // the regular restore code.
    for (const auto& k : cases) {
        BadRecordList bad(k.fault);
        bad.push_back(new Item("x"));
        const std::string bytes = test::saveObject(bad);
        MixedList restored;
        try {
            test::restoreObject(bytes, restored);
            ADD_FAILURE() << "no exception for " << k.message;
        } catch (const Exception& e) {
            EXPECT_STREQ(e.what(), k.message);
        }
        // The mapped flag is back on although the restore ended with an exception; left off, it
        // would make every container look empty afterwards.
        EXPECT_TRUE(Thing::isMapped());
    }
    // A type that createFromType does not know: the object is skipped, the restore goes on.
    BadRecordList unknown(BadRecordList::UnknownType);
    unknown.push_back(new Item("x"));
    unknown.push_back(new Item("y"));
    MixedList restored;
    test::restoreObject(test::saveObject(unknown), restored);
    EXPECT_EQ(restored.size(), 0u);
}

TEST(ContainerArchive, DuplicateIdInAnArchiveFailsWithoutLeaking)
{
    // A container whose every record claims ID 2.
    class Liar : public ItemList {
    public:
        // The false ID goes into a local copy, so the list being saved keeps its own IDs 1 and 2.
        void saveObject(Archive2& a, const Item* obj) const override
        {
            Item copy(obj->name_, obj->value_);
            copy.id(2);
            a.saveObj(Label(), copy);
        }
    };
    Liar liar;
    liar.push_back(new Item("p"));
    liar.push_back(new Item("q"));
    const std::string bytes = test::saveObject(liar);
    // Counted after saving, when the temporary copies are gone, and before the restore creates
    // anything.
    const int alive = Item::alive;
    ItemList restored;
    try {
        test::restoreObject(bytes, restored);
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "ID number 2 is already in use.");
    }
    EXPECT_EQ(restored.size(), 1u);
    // The first record was added and stays. The second was created and then refused, so it must
    // have been deleted: one object more, not two.
    EXPECT_EQ(Item::alive, alive + 1);
}

TEST(ContainerArchive, SaveFilters)
{
    // A filter that rejects everything writes an empty array.
    {
        auto c = sampleList();
        // A filter that returns true leaves the object out. The returned handle is what
        // removeFilter needs, and it works only once.
        const std::uint32_t h = c->addFilter([](Archive2&, const Item*) { return true; });
        ItemList restored;
        restored.push_back(new Item);
        // An empty array still replaces the previous contents, so the object added above is gone.
        test::restoreObject(test::saveObject(*c), restored);
        EXPECT_EQ(restored.size(), 0u);
        EXPECT_TRUE(c->removeFilter(h));
        EXPECT_FALSE(c->removeFilter(h));
        test::restoreObject(test::saveObject(*c), restored);
        EXPECT_EQ(restored.size(), 3u);
    }
    // A filter that answers differently in its second pass.
    {
        auto c = sampleList();
        int calls = 0;
        // The filter runs in two passes, one to count and one to write. Calls 1 to 3 return false,
        // so three objects are announced; calls 4 to 6 return true, so none is written and the
        // mismatch raises the error. A filter must therefore give the same answer for an object in
        // both passes.
        c->addFilter([&calls](Archive2&, const Item*) { return ++calls > 3; });
        try {
            test::saveObject(*c);
            ADD_FAILURE() << "no exception";
        } catch (const Exception& e) {
            EXPECT_STREQ(e.what(),
                         "Array Save format error: indicated 3 objects but actually saved 0.");
        }
    }
}

} // namespace
