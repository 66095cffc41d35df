// ListOwn, Link, CTPtr and shared::value.
#include "utility/src/ctptr.h"
#include "utility/src/link.h"
#include "utility/src/listown.h"
#include "utility/src/listvalue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// ~Owned appends its number here, so the vector records which objects were deleted and in which
// order. It is shared by the whole file and must be cleared before use.
std::vector<int> deleted;

// The list deletes through Target*, so the destructor has to be virtual for ~Owned to run and
// record the number.
struct Target {
    virtual ~Target() = default;
};
struct Owned : Target {
    explicit Owned(int n) : n_(n) {}
    ~Owned() override { deleted.push_back(n_); }
    int n_;
};

} // namespace

TEST(ListOwn, DeletesNonNullElementsInOrder)
{
    deleted.clear();
    {
        kelvor::ListOwn<Target*> list;
        list.push_back(new Owned(1));
        list.push_back(nullptr);
        list.push_back(new Owned(2));
        list.push_back(nullptr);
        // Deletes 1 and 2 and passes over the null entries.
        list.clear();
        EXPECT_TRUE(list.empty());
        EXPECT_EQ(deleted, (std::vector<int>{1, 2}));
        list.push_back(new Owned(3));
        list.push_back(new Owned(4));
        list.push_back(new Owned(5));
        list.push_back(nullptr);
        list.push_back(new Owned(6));
        list.erase(list.begin());     // drops 3
        list.pop_back();              // drops 6
        // 4, 5 and the null entry are left: a null counts towards the size although there is
        // nothing to delete for it.
        EXPECT_EQ(list.size(), 3);
        // Both lists are destroyed at the end of the block, so the move must leave no pointers
        // behind in the source, or 4 and 5 would be deleted twice.
        kelvor::ListOwn<Target*> moved(std::move(list));
        EXPECT_EQ(moved.size(), 3);
    } // the destructor deletes 4 and 5 once
    EXPECT_EQ(deleted, (std::vector<int>{1, 2, 3, 6, 4, 5}));
}

namespace {

struct Item : kelvor::Link<Item> {
    explicit Item(int n) : n_(n) {}
    int n_;
};

} // namespace

TEST(Link, StepsOffTheEndsAsNull)
{
    Item a(1), b(2), c(3);
    EXPECT_EQ(a.getLinkNext(), nullptr); // not in a container yet
    EXPECT_TRUE(a.ok());

    Item end(0); // a container's end marker closes the circle
    // ok() returns a reference to the flag. Cleared, it marks the end marker, which getLinkNext
    // and getLinkPrev report as null.
    end.ok() = false;
    Item* order[] = {&end, &a, &b, &c};
    for (int i = 0; i < 4; ++i) {
        order[i]->linkNext() = order[(i + 1) % 4];
        // (i + 3) % 4 is i - 1 on a circle of four: for i = 0 it gives 3, so the marker's
        // predecessor is c, while c's successor is the marker.
        order[i]->linkPrev() = order[(i + 3) % 4];
    }
    EXPECT_EQ(a.getLinkNext(), &b);
    EXPECT_EQ(b.getLinkNext(), &c);
    EXPECT_EQ(c.getLinkNext(), nullptr);
    // linkNext() is the raw link and shows the marker itself, where getLinkNext() gives null.
    EXPECT_EQ(c.linkNext(), &end);
    EXPECT_EQ(a.getLinkPrev(), nullptr);
    EXPECT_EQ(c.getLinkPrev(), &b);
    const Item& cb = b;
    EXPECT_EQ(cb.getLinkNext(), &c);
    EXPECT_EQ(cb.getLinkPrev(), &a);
}

namespace {

// Supplies the nested Handle with a 64-bit val_ that the test stores through CTPtr.
struct Handled {
    struct Handle {
        std::uint64_t val_;
    };
    int n_ = 0;
};

} // namespace

TEST(CTPtr, HoldsAPointerOrASavedHandle)
{
    Handled obj;
    obj.n_ = 42;
    kelvor::CTPtr<Handled> p;
    EXPECT_TRUE(!p);
    EXPECT_EQ(p.get(), nullptr);
    p = &obj;
    EXPECT_FALSE(!p);
    EXPECT_EQ(p->n_, 42);
    EXPECT_EQ((*p).n_, 42);
    const Handled* raw = p;
    EXPECT_EQ(raw, &obj);
    kelvor::CTPtr<Handled> q(p);
    EXPECT_EQ(q.data(), &obj);

    // The handle takes the place of the pointer, so the object must not be accessed through q
    // until set() has put a pointer back.
    q.setHandle(Handled::Handle{0x123456789abcdef0ull}); // restore leaves the handle
    EXPECT_EQ(q.getHandle().val_, 0x123456789abcdef0ull);
    q.set(&obj); // remap puts the object back
    EXPECT_EQ(q.get(), &obj);
    q.reset();
    EXPECT_TRUE(!q);
    // Eight bytes hold one 64-bit value: pointer and handle share the storage.
    static_assert(sizeof(q) == 8);
}

TEST(SharedValue, FallbackAtAndPastTheEnd)
{
    StringList list{"a", "b"};
    EXPECT_EQ(shared::value(list, 0, "z"), "a");
    EXPECT_EQ(shared::value(list, 1, "z"), "b");
    // Index 2 equals the size, the first position that gives the fallback.
    EXPECT_EQ(shared::value(list, 2, "z"), "z");
    EXPECT_EQ(shared::value(StringList(), 0, ""), "");
}
