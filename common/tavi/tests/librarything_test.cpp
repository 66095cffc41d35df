// The standard list intrinsics (LibraryThing) and the group access of LibraryModule over a
// test object list: registration, every code read and assigned through constructed argument
// lists, group arguments of each kind, and the object lock while scripts run on threads.
#include "thing_testutil.h"

#include "module/src/librarything.h"

#include "tavi/src/globalruntime.h"
#include "tavi/src/main.h"
#include "base/tests/errorof.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

using tavi::GetArgument;
using tavi::LocalRuntime;
using tavi::Parameter;
using tavi::SetArgumentList;
using tavi::SetArgumentStore;
using taviTest::Item;
using taviTest::ItemList;

namespace {

using kelvor::test::errorOf;

class ItemLibrary : public kelvorxd::LibraryThing<ItemList, Item> {
public:
    using LibraryThing::LibraryThing;
};

// A group list with one group object per index, for the script thread given.
class Groups : public kelvorxd::GroupLookup {
public:
    // The name "Default" for a missing slot argument tells this path from the one without a group
    // list, where the same call ends in noSlot_.
    kelvor::ISlotID getSlot(const Parameter* slot, std::uint32_t thread, bool) const override
    {
        return kelvor::ISlotID(nullptr, 0, slot ? slot->toString() : IString("Default"), thread);
    }
    // The result is only an address to compare with, made from one byte of group_, so index must
    // stay within 0 to 7 and nothing may read through it. The thread number is kept so that a test
    // can see which one the caller passed on.
    const kelvor::IGroup* getGroup(std::int64_t index, std::uint32_t thread) const override
    {
        lastThread_ = thread;
        return reinterpret_cast<const kelvor::IGroup*>(&group_[index]);
    }
    // Knows exactly one object as a group. The null for everything else makes the caller fall back
    // to the object's name, as with "Item 2" below.
    const kelvor::IGroup* asGroup(const kelvor::IThing* t) const override
    {
        return t == &groupObject_ ? reinterpret_cast<const kelvor::IGroup*>(&groupObject_)
                                  : nullptr;
    }
    char group_[8] = {};
    Item groupObject_;
    mutable std::uint32_t lastThread_ = 0;
};

class LibraryThingTest : public ::testing::Test {
protected:
    // Main comes first because rt() takes the runtime from it and registration needs that runtime.
    // The list numbers the three items from 1, and the tests find them as IDs 1 to 3.
    void SetUp() override
    {
        main_ = std::make_unique<tavi::Main>();
        tavi::Main::global_ = main_.get();
        for (int i = 0; i < 3; ++i)
            items_.push_back(new Item);
    }
    // These are process-wide and would reach into the next test: the group list would point to a
    // local of a finished test body, and a set threadingActive_ would switch on object locks where
    // none are expected.
    void TearDown() override
    {
        tavi::Main::global_ = nullptr;
        kelvorxd::GroupLookup::global_ = nullptr;
        LocalRuntime::threadingActive_ = 0;
    }
    tavi::GlobalRuntime& rt() { return *main_->globalRuntime(); }

    void registerAll(bool groupExtra, const IString& typeName = "item")
    {
        ItemLibrary::registerAll<ItemLibrary>(&items_, "data.item", groupExtra, typeName);
    }
    tavi::Library* lib(const char* name)
    {
        tavi::Library* l = rt().findLibrary(name);
        EXPECT_NE(l, nullptr) << name;
        return l;
    }
    // Reads an intrinsic with the given arguments.
    Parameter get(const char* name, std::vector<Parameter> args)
    {
        local_.stack_ = std::move(args);
        Parameter result;
        lib(name)->get(GetArgument(local_, int(local_.stack_.size()), 0), &result);
        return result;
    }
    // Assigns source to an intrinsic with the given arguments, then an optional operator.
    void set(const char* name, const Parameter& source, std::vector<Parameter> args,
             SetArgumentStore::Operator op = SetArgumentStore::Operator::None)
    {
        // The source takes index 0 and the arguments follow: assigning 5 with {item, 3} gives the
        // stack 5, item, 3, with args_ 2 and the first argument at index 1.
        local_.stack_.clear();
        local_.stack_.push_back(source);
        for (auto& a : args)
            local_.stack_.push_back(a);
        SetArgumentStore store;
        SetArgumentStore::Entry own;
        own.args_ = int(args.size());
        store.list_.push_back(own);
        if (op != SetArgumentStore::Operator::None) {
            SetArgumentStore::Entry e;
            e.entry_ = SetArgumentStore::Type::Operator;
            e.operator_ = op;
            store.list_.push_back(e);
        }
        lib(name)->set(SetArgumentList(store, local_, 1));
    }

    // Members are destroyed from the last to the first, so the values on the argument stack let go
    // of the items before the list goes, and Main goes last.
    std::unique_ptr<tavi::Main> main_;
    ItemList items_;
    LocalRuntime local_;
};

} // namespace

TEST_F(LibraryThingTest, RegistersTheTenStandardIntrinsics)
{
    registerAll(true);
    const struct {
        const char* name;
        const char* desc;
    } expected[] = {
        {"data.item.group", "str := data.item.group(item_pnt,<str/index>) := str/index"},
        {"data.item.group.remove",
         "bool := data.item.group.remove(item_pnt,str/index,<str/index>)"},
        {"data.item.extra", "any := data.item.extra(item_pnt,<int>) := any"},
        {"data.item.find", "item_pnt := data.item.find(int)"},
        {"data.item.id", "int := data.item.id(item_pnt)"},
        {"data.item.isgroup", "bool := data.item.isgroup(item_pnt,str/index,<str/index>)"},
        {"data.item.list", "item_list_pnt/list := data.item.list(<list>)"},
        {"data.item.maxid", "int := data.item.maxid()"},
        {"data.item.num", "int := data.item.num()"},
        {"data.item.typeid", "int := data.item.typeid()"},
    };
    ASSERT_EQ(rt().numberOfLibraries(), 10u);
    for (const auto& e : expected) {
        const tavi::Library* l = lib(e.name);
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->desc_, e.desc);
        EXPECT_EQ(l->subID(), 0u);
        EXPECT_EQ(static_cast<const ItemLibrary*>(l)->container(), &items_);
        EXPECT_EQ(l->getCodeDim(), std::uint32_t(KELVOR_DIM));
    }
    EXPECT_EQ(lib("data.item.list")->code(), 0u);
    EXPECT_EQ(lib("data.item.isgroup")->code(), 9u);
    // Writing goes with the second ":=" in the description, which extra has and isgroup lacks.
    EXPECT_TRUE(lib("data.item.extra")->canWrite_);
    EXPECT_FALSE(lib("data.item.isgroup")->canWrite_);
}

TEST_F(LibraryThingTest, WithoutGroupsAndExtrasSixAndTheTypeNameDefaultsToThePrefix)
{
    registerAll(false, "");
    // group, group.remove, isgroup and extra depend on groupExtra; without them 10 - 4 = 6 are
    // left.
    EXPECT_EQ(rt().numberOfLibraries(), 6u);
    EXPECT_EQ(rt().findLibrary("data.item.group"), nullptr);
    EXPECT_EQ(rt().findLibrary("data.item.extra"), nullptr);
    EXPECT_EQ(rt().findLibrary("data.item.group.remove"), nullptr);
    EXPECT_EQ(rt().findLibrary("data.item.isgroup"), nullptr);
    EXPECT_EQ(lib("data.item.find")->desc_, "data.item_pnt := data.item.find(int)");
}

TEST_F(LibraryThingTest, ReadsTheListAndItsObjects)
{
    registerAll(true);
    Item* first = items_.findWithID(1);
    Item* third = items_.findWithID(3);

    const Parameter self = get("data.item.list", {});
    EXPECT_EQ(self.asPointer().get(), static_cast<const kelvor::Thing*>(&items_));

    ItemList elsewhere;
    // An item of the right type in another list, so that only a test for membership can leave it
    // out.
    Item* stranger = elsewhere.push_back(new Item);
    tavi::List mixed;
    mixed.append(Parameter(third));
    mixed.append(Parameter(stranger));
    mixed.append(Parameter(5));
    mixed.append(Parameter(first));
    const Parameter members = get("data.item.list", {Parameter(mixed)});
    // Of third, stranger, 5 and first only the two members stay, in the order given and not by ID;
    // the number 5 is passed over without an error.
    ASSERT_EQ(members.asList().size(), 2u);
    EXPECT_EQ(members.asList()[0].asPointer().get(), third);
    EXPECT_EQ(members.asList()[1].asPointer().get(), first);

    EXPECT_EQ(get("data.item.find", {Parameter(2)}).toPointer<Item>(), items_.findWithID(2));
    EXPECT_TRUE(get("data.item.find", {Parameter(99)}).asPointer().isNull());
    EXPECT_EQ(errorOf([&] { get("data.item.find", {Parameter(0)}); }),
              "0 is out of range (1 to 9223372036854775807).");
    EXPECT_EQ(get("data.item.id", {Parameter(third)}).asInt(), 3);
    EXPECT_EQ(get("data.item.maxid", {}).asInt(), 3);
    EXPECT_EQ(get("data.item.num", {}).asInt(), 3);
    EXPECT_EQ(get("data.item.typeid", {}).asInt(), Item::type_);
    EXPECT_EQ(errorOf([&] { get("data.item.id", {Parameter(1)}); }),
              "Cannot convert Null Pointer to Item.");

    // Erasing from the middle leaves a gap: two items remain, yet the highest ID is still 3, so
    // the count must not be taken as the last ID.
    items_.erase(items_.findWithID(2));
    EXPECT_TRUE(get("data.item.find", {Parameter(2)}).asPointer().isNull());
    EXPECT_EQ(get("data.item.num", {}).asInt(), 2);
    EXPECT_EQ(get("data.item.maxid", {}).asInt(), 3);

    // Codes of a derived family pass through untouched.
    ItemLibrary user(&items_, 101, "int := data.item.user()");
    Parameter untouched("kept");
    // Code 101 is none of the standard ones, so get() must return without touching the result; a
    // derived class can then fill it in itself.
    user.get(GetArgument(local_, 0, 0), &untouched);
    EXPECT_EQ(untouched.asString(), "kept");
}

TEST_F(LibraryThingTest, ExtraValuesReadAndAssigned)
{
    registerAll(true);
    Item* item = items_.findWithID(1);
    EXPECT_EQ(get("data.item.extra", {Parameter(item)}).list(), "0 (integer)");

    set("data.item.extra", Parameter(5), {Parameter(item), Parameter(3)});
    // The script's index counts from 1: writing value 3 grows the extras to three elements, puts 5
    // at extras_[2] and leaves the first two as integer 0.
    ASSERT_EQ(item->extras_.size(), 3u);
    EXPECT_EQ(item->extras_[2].asInt(), 5);
    EXPECT_EQ(get("data.item.extra", {Parameter(item), Parameter(3)}).asInt(), 5);
    EXPECT_EQ(get("data.item.extra", {Parameter(item)}).list(), "0 (integer)");

    set("data.item.extra", Parameter(2), {Parameter(item), Parameter(3)},
        SetArgumentStore::Operator::Plus);
    EXPECT_EQ(item->extras_[2].asInt(), 7);
    set("data.item.extra", Parameter("a"), {Parameter(item)});
    EXPECT_EQ(item->extras_[0].asString(), "a");
    set("data.item.extra", Parameter(1.5), {Parameter(item), Parameter(2)},
        SetArgumentStore::Operator::Mult); // no value yet: 0 * 1.5
    // The type shows that the product was computed: a skipped operator would have left 1.5, and an
    // untouched element integer 0.
    EXPECT_EQ(item->extras_[1].list(), "0 (float)");

    EXPECT_EQ(errorOf([&] {
                  get("data.item.extra", {Parameter(item), Parameter(129)});
              }),
              "129 is out of range (1 to 128).");
}

TEST_F(LibraryThingTest, GroupsReadAssignedRemovedAndTested)
{
    registerAll(true);
    Item* item = items_.findWithID(1);

    set("data.item.group", Parameter("g1"), {Parameter(item), Parameter("slotA")});
    // With no group list installed, the slot name passes through as given with the marker
    // namedSlot_, and the group is known by name only, hence the null group_.
    EXPECT_EQ(item->last_.slotName_, "slotA");
    EXPECT_EQ(item->last_.slotIndex_, kelvorxd::LibraryModule::namedSlot_);
    EXPECT_EQ(item->last_.groupName_, "g1");
    EXPECT_EQ(item->last_.group_, nullptr);
    EXPECT_FALSE(item->lockHeld_); // single-threaded: no lock although lock is true
    EXPECT_EQ(get("data.item.group", {Parameter(item), Parameter("slotA")}).asString(), "g1");

    // "+=" reads the current group name of the slot first.
    set("data.item.group", Parameter("x"), {Parameter(item), Parameter("slotA")},
        SetArgumentStore::Operator::Plus);
    EXPECT_EQ(item->groups_["slotA"], "g1x");

    // Without a slot argument: no slot.
    set("data.item.group", Parameter("plain"), {Parameter(item)});
    EXPECT_EQ(item->last_.slotIndex_, kelvor::ISlotID::noSlot_);

    EXPECT_TRUE(
        get("data.item.isgroup", {Parameter(item), Parameter("g1x"), Parameter("slotA")}).asBool());
    EXPECT_FALSE(
        get("data.item.isgroup", {Parameter(item), Parameter("g1"), Parameter("slotA")}).asBool());
    EXPECT_TRUE(
        get("data.item.group.remove", {Parameter(item), Parameter("g1x"), Parameter("slotA")})
            .asBool());
    EXPECT_EQ(get("data.item.group", {Parameter(item), Parameter("slotA")}).asString(), "");

    // A null object: nothing happens, false.
    ItemLibrary& access = *static_cast<ItemLibrary*>(lib("data.item.isgroup"));
    // The first value stands in the object's place; the group is at index 1 and the slot at 2,
    // which is why the calls below pass 1.
    local_.stack_ = {Parameter(), Parameter("g"), Parameter("s")};
    const GetArgument args(local_, 3, 0);
    EXPECT_FALSE(access.isInGroup<Item>(nullptr, args, 1, true));
    EXPECT_FALSE(access.removeGroup<Item>(nullptr, args, 1, true));
    SetArgumentStore store;
    store.list_.emplace_back();
    // The object type is spelled out because it cannot be deduced from nullptr. There is no result
    // to check; the call only has to return without using the object.
    access.setGroup<Item>(nullptr, SetArgumentList(store, local_, 1), 1, true);

    // A group given by index needs the group list.
    EXPECT_EQ(errorOf([&] { set("data.item.group", Parameter(2), {Parameter(item)}); }),
              "There is no group list to look group 2 up in.");
}

TEST_F(LibraryThingTest, GroupArgumentsOfEachKind)
{
    registerAll(true);
    Groups groups;
    kelvorxd::GroupLookup::global_ = &groups;
    Item* item = items_.findWithID(1);
    local_.threadNum_ = 3;

    set("data.item.group", Parameter(2), {Parameter(item)});
    EXPECT_EQ(item->last_.slotName_, "Default");
    EXPECT_EQ(item->last_.group_, reinterpret_cast<const kelvor::IGroup*>(&groups.group_[2]));
    // A group found in the list is passed on as a pointer alone; the name is filled in only when
    // there is no pointer.
    EXPECT_TRUE(item->last_.groupName_.isEmpty());
    EXPECT_EQ(groups.lastThread_, 3u);

    set("data.item.group", Parameter(&groups.groupObject_), {Parameter(item)});
    EXPECT_EQ(item->last_.group_, reinterpret_cast<const kelvor::IGroup*>(&groups.groupObject_));

    Item* other = items_.findWithID(2);
    set("data.item.group", Parameter(other), {Parameter(item), Parameter("s")});
    EXPECT_EQ(item->last_.group_, nullptr);
    EXPECT_EQ(item->last_.groupName_, "Item 2");
    EXPECT_EQ(item->last_.slotName_, "s");
}

TEST_F(LibraryThingTest, ObjectLockWhileScriptsRunOnThreads)
{
    registerAll(true);
    Item* item = items_.findWithID(1);
    // Nonzero means that script threads run; the same kind of call left lockHeld_ false in an
    // earlier test while this was 0.
    LocalRuntime::threadingActive_ = 1;
    set("data.item.group", Parameter("g"), {Parameter(item)});
    EXPECT_TRUE(item->lockHeld_);
    EXPECT_TRUE(item->thingLock_.try_lock()); // released again
    item->thingLock_.unlock();

    // Read-modify-write of an extra value from several script threads.
    tavi::Library* extra = lib("data.item.extra");
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([extra, item] {
            // Stack and store belong to the thread; only the library and the item are shared, so
            // the item's extra value is what the lock has to guard.
            LocalRuntime local;
            SetArgumentStore store;
            SetArgumentStore::Entry own;
            own.args_ = 1;
            store.list_.push_back(own);
            SetArgumentStore::Entry plus;
            plus.entry_ = SetArgumentStore::Type::Operator;
            plus.operator_ = SetArgumentStore::Operator::Plus;
            store.list_.push_back(plus);
            local.stack_ = {Parameter(1), Parameter(item)};
            for (int i = 0; i < 500; ++i)
                extra->set(SetArgumentList(store, local, 1));
        });
    for (auto& t : threads)
        t.join();
    // 4 threads times 500 additions of 1, starting from 0; one lost update would leave less.
    EXPECT_EQ(item->extras_[0].asInt(), 2000);
}

TEST_F(LibraryThingTest, VectorsFromArgumentsAndVectorResults)
{
    ItemLibrary vec(&items_, 0, "vec := data.item.pos(item_pnt) := vec");
    local_.stack_ = {Parameter(1.0), Parameter(2.0), Parameter(3.0), Parameter("next")};
    int next = 0;
    const DVect v = vec.toVect(GetArgument(local_, 4, 0), 0, &next);
    // Three numbers are taken in 3D, so next is 3, the index of the text; in 2D two are taken and
    // next is 2.
    EXPECT_EQ(next, KELVOR_DIM);
    EXPECT_EQ(v[KELVOR_DIM - 1], double(KELVOR_DIM));
    local_.stack_ = {Parameter(v), Parameter(2)};
    EXPECT_EQ(vec.toVect(GetArgument(local_, 2, 0), 0, &next), v);
    EXPECT_EQ(next, 1);

    Parameter r;
    // The count of 1 hides the 2 on the stack, so there is no component argument and the whole
    // vector is returned.
    vec.setVectorIntrinsic(&r, v, GetArgument(local_, 1, 0), 1);
    EXPECT_EQ(r.type(), KELVOR_DIM == 3 ? tavi::ParameterType::Vect3 : tavi::ParameterType::Vect2);
    vec.setVectorIntrinsic(&r, v, GetArgument(local_, 2, 0), 1);
    EXPECT_EQ(r.asDouble(), 2.0);
    // A component set on the library itself wins over the argument: the stack still says 2, but
    // component 1 comes back.
    vec.subID(1);
    vec.setVectorIntrinsic(&r, v, GetArgument(local_, 2, 0), 1);
    EXPECT_EQ(r.asDouble(), 1.0);
}
