// Parallel loops over the real object containers: every object once, the mapped flag, changes
// of the list between loops, and the interface-level loop of IMultiContainer.
#include "shared/src/multicontainer.h"

#include "utility/src/container.h"
#include "utility/src/thing.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace kelvor {
namespace {

// Loops in parallel over a real container of objects that count their own visits, so a skipped or
// repeated object shows as a count other than 1. visit() clears the counts, runs the loop and
// returns how many blocks ran; wrong() then counts the objects that were missed or met again. The
// thread count and the mapped flag are process-wide, so the fixture puts them back after each
// test, even one that stopped halfway. The counts are atomic because blocks run on several
// threads.
class Point : public ThingID, public Link<Point> {
public:
    static constexpr TType type_ = 1900000101;

    TType getType() const override { return type_; }
    IString getTypeName() const override { return "Point"; }
    const void* convertToType(const TType& type) const override
    {
        // The result is a bare void pointer, so the cast has to produce exactly the type asked
        // for; other types go to the base class.
        if (type == type_)
            return static_cast<const Point*>(this);
        return ThingID::convertToType(type);
    }

    std::atomic<int> visits{0};
};

using Points = MultiContainer<Point, Container<Point>>;
using It = Points::iterator;

class MultiContainerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = ThreadPool::threadCount();
        ThreadPool::setThreadCount(4);
    }
    void TearDown() override
    {
        ThreadPool::setThreadCount(saved_);
        Thing::setMapped(true);
    }
    static void fill(Points& list, int n)
    {
        for (int i = 0; i < n; ++i)
            list.push_back(new Point, 0);
    }
    // Visits every object once through multiLoopData; returns the number of calls made.
    static int visit(Points& list)
    {
        for (Point& p : list)
            p.visits = 0;
        std::atomic<int> calls{0};
        list.multiLoopData(
            [](It& b, It& e, std::uint32_t, std::uint32_t, std::atomic<int>* c) {
                *c += 1;
                for (It it = b; it != e; ++it)
                    it->visits += 1;
            },
            &calls);
        return calls;
    }
    static int wrong(const Points& list)
    {
        int n = 0;
        for (const Point& p : list)
            n += p.visits != 1;
        return n;
    }

private:
    std::uint32_t saved_ = 0;
};

TEST_F(MultiContainerTest, EveryObjectOnceAndNothingWhileUnmappedOrEmpty)
{
    Points list;
    EXPECT_EQ(visit(list), 0);
    fill(list, 5000);
    // A share of 5000 objects for each of 4 threads would be 1250, but a block is capped at 1000,
    // so 5 blocks run.
    EXPECT_EQ(visit(list), 5);
    EXPECT_EQ(wrong(list), 0);
    EXPECT_EQ(list.getBlockSize(), 1000u);

    Thing::setMapped(false);
    for (Point& p : list)
        p.visits = 0;
    EXPECT_EQ(visit(list), 0);
    Thing::setMapped(true);
}

TEST_F(MultiContainerTest, ChangesBetweenLoopsAreSeen)
{
    Points list;
    fill(list, 3000);
    visit(list);
    // Take out the first object of every block and one in the middle; add some behind.
    std::vector<Point*> gone;
    // Blocks of 750 put the first objects at positions 0, 750, 1500 and 2250. The last break entry
    // is the end position and must not be dereferenced, hence k + 1.
    for (std::uint64_t k = 0; k + 1 < list.breakList().size(); ++k)
        gone.push_back(&*list.breakList()[k]);
    // Erasing waits until the break list has been read, because it describes the list as it was
    // when last divided.
    for (Point* p : gone)
        list.erase(p);
    list.erase(list.findWithID(1500));
    fill(list, 1234);
    visit(list);
    EXPECT_EQ(wrong(list), 0);
    // The list now holds 3000 - 5 + 1234 = 4229 objects in 5 blocks, and the start of the block
    // after the last must equal that size.
    EXPECT_EQ(list.startingIndexOfBlock(list.getNumberOfBlocks(0)), list.size());
    list.clear();
    EXPECT_EQ(visit(list), 0);
    EXPECT_TRUE(list.breakList().empty());
}

TEST_F(MultiContainerTest, InterfaceLoopGivesEachObjectItsPosition)
{
    Points list;
    fill(list, 4500);
    const IThing* thing = list.getIThing();
    auto* multi = static_cast<IMultiContainer*>(
        const_cast<void*>(thing->convertToType(IMultiContainer::type_)));
    // A void pointer carries no base class offset, so the address must already be that of the
    // IMultiContainer part.
    ASSERT_EQ(multi, static_cast<IMultiContainer*>(&list));
    EXPECT_NE(thing->convertToType(IContainer::type_), nullptr);

    // Position i holds the object with ID i + 1 here.
    std::vector<std::atomic<int>> seen(4500);
    std::atomic<int> wrongPlace{0}, wrongThread{0};
    const auto caller = std::this_thread::get_id();
    IMultiContainer::base_func func = [&](void* data, IMultiCallInfo& info) {
        auto* s = static_cast<std::vector<std::atomic<int>>*>(data);
        if (info.thing_->getID() != info.index_ + 1)
            wrongPlace += 1;
        // Checks both directions: number 0 off the calling thread is wrong, and so is another
        // number on it.
        if ((info.thread_ == 0) != (std::this_thread::get_id() == caller))
            wrongThread += 1;
        (*s)[info.index_] += 1;
    };
    multi->imultiLoopBase(func, &seen);
    int once = 0;
    for (const auto& v : seen)
        once += v == 1;
    EXPECT_EQ(once, 4500);
    EXPECT_EQ(wrongPlace, 0);
    EXPECT_EQ(wrongThread, 0);
    EXPECT_EQ(multi->getBlockSize(), 1000u);
    EXPECT_EQ(multi->getIContainer()->getSize(), 4500u);
}

} // namespace
} // namespace kelvor
