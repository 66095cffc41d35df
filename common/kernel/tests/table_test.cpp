// The table numerics against closed forms and a direct transform, and the table functions
// under script threads (the table list's lock taken for each call and given back on errors).
#include "kernel/src/tablelibrary.h"
#include "kernel/src/tablenumerics.h"
#include "pluglists/include/table.h"

#include "base/tests/errorof.h"
#include "tavi/src/arguments.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <complex>
#include <limits>
#include <numbers>
#include <thread>
#include <vector>

namespace {

using kelvorxd::TableLibrary;
namespace num = kelvorxd::tablenumerics;

// Makes the list at its full length first, then sets each place by index, in the order of v. An
// empty vector gives an empty list, which the lookup, integral and derivative tests use as a case.
tavi::List points(const std::vector<DVect2>& v)
{
    tavi::List l(v.size());
    for (std::size_t k = 0; k < v.size(); ++k)
        l.getForSet(std::int64_t(k)) = tavi::Parameter(v[k]);
    return l;
}

// The way back from points(): every element is converted with toVect2, so the results can be
// compared as plain vectors.
std::vector<DVect2> read(const tavi::List& l)
{
    std::vector<DVect2> v;
    for (std::uint64_t k = 0; k < l.size(); ++k)
        v.push_back(l[k].toVect2());
    return v;
}

TEST(TableNumerics, LookupEndsInnerPointsAndTies)
{
    const tavi::List l = points({{0, 0}, {1, 2}, {1, 7}, {3, 2}});
    struct Case {
        double x;
        double y;
    };
    // From a fresh hint each time.
    for (const Case& c : {Case{-1, 0}, Case{4, 2}, Case{0.5, 1}, Case{0, 0}, Case{3, 2}}) {
        // Going through read() and points() builds a list with data of its own. A plain copy of l
        // would share the hint left by the case before, and the cases would then depend on their
        // order.
        const tavi::List fresh = points(read(l));
        EXPECT_EQ(num::lookup(fresh, c.x), c.y) << c.x;
    }
    // An empty table is no error here: the lookup answers 0.
    EXPECT_EQ(num::lookup(tavi::List(), 1.0), 0.0);
    // Two points of one x: the left point's y.
    EXPECT_EQ(num::lookup(points({{1, 4}, {1, 9}}), 1.0), 4.0);
}

TEST(TableNumerics, LookupWithRepeatedXDependsOnTheLookupBefore)
{
    // The order of the lookups is part of the test. Both y values at x = 1 are right answers, and
    // which one comes back depends on the segment where the search starts, so adding or moving a
    // lookup changes what is expected.
    const tavi::List l = points({{0, 0}, {1, 1}, {1, 5}, {2, 5}});
    EXPECT_EQ(num::lookup(l, 1.0), 1.0); // from the start: the segment before the tie
    EXPECT_EQ(num::lookup(l, 1.5), 5.0); // ends on the segment after it
    EXPECT_EQ(num::lookup(l, 1.0), 5.0); // and starts there next time
    // A copy of the list shares its data, hint included.
    const tavi::List copy = l;
    EXPECT_EQ(num::lookup(copy, 1.0), 5.0);
}

TEST(TableNumerics, LookupAlongALongListUsesTheHint)
{
    std::vector<DVect2> v;
    for (int k = 0; k < 1000; ++k)
        v.emplace_back(k, 2 * k);
    const tavi::List l = points(v);
    // Steps of 7.25 pass over several segments at a time, so the hint is usually behind the
    // segment wanted. All x stay between 0 and 999, where the answer is 2x and not an end value.
    for (double x = 0.5; x < 999; x += 7.25)
        EXPECT_DOUBLE_EQ(num::lookup(l, x), 2 * x) << x;
    // The same list again, now downwards: the hint starts beyond the wanted segment and the search
    // has to go back.
    for (double x = 998.5; x > 0; x -= 13.5)
        EXPECT_DOUBLE_EQ(num::lookup(l, x), 2 * x) << x;
}

TEST(TableNumerics, IntegrateAndDerivative)
{
    // The integral has one point for each input point and starts at 0. The slopes have one point
    // fewer, each placed at the middle x of its segment.
    struct Case {
        std::vector<DVect2> in;
        std::vector<DVect2> integral;
        std::vector<DVect2> slopes;
    };
    // For (0,0), (1,2), (3,2) the trapezoids have areas 1 and 2 * 2 = 4, so the running integral
    // is 0, 1, 5. The slopes are 2 at x = 0.5 and 0 at x = 2. These values are exact in binary, so
    // they can be compared without a tolerance.
    const Case cases[] = {
        {{}, {}, {}},
        {{{5, 1}}, {{5, 0}}, {}},
        {{{0, 0}, {1, 2}, {3, 2}}, {{0, 0}, {1, 1}, {3, 5}}, {{0.5, 2}, {2, 0}}},
        {{{0, 0}, {2, 4}}, {{0, 0}, {2, 4}}, {{1, 2}}},
        // Decreasing x gives a negative area.
        {{{2, 1}, {0, 1}}, {{2, 0}, {0, -2}}, {{1, 0}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(read(num::integrate(points(c.in))), c.integral) << c.in.size();
        EXPECT_EQ(read(num::derivative(points(c.in))), c.slopes) << c.in.size();
    }
    // Equal x: an infinite slope, no error.
    EXPECT_TRUE(std::isinf(read(num::derivative(points({{1, 0}, {1, 1}})))[0].y()));
}

// The powers of the resampled data by a direct transform: what fft must give.
std::vector<DVect2> directSpectrum(const std::vector<DVect2>& p)
{
    // Reads the first point at once, so p must not be empty. It also needs two different x values,
    // as dx divides the frequencies below.
    double xmin = p[0].x();
    double xmax = p[0].x();
    for (const DVect2& q : p) {
        xmin = std::min(xmin, q.x());
        xmax = std::max(xmax, q.x());
    }
    // The smallest power of two that is not below the number of points: 4 points stay at 4
    // samples, 5 points become 8.
    std::size_t N = 1;
    while (N < p.size())
        N *= 2;
    // The N samples include both ends of the range, hence N - 1 intervals. Five points over 0 to 4
    // give N = 8 and dx = 4/7, so the samples fall between the given points and are interpolated
    // by lookup.
    const double dx = (xmax - xmin) / double(N - 1);
    std::vector<double> s(N);
    const tavi::List l = points(p);
    for (std::size_t j = 0; j < N; ++j)
        s[j] = num::lookup(l, double(j) * dx + xmin);
    // The power is scaled by (N/2) squared. With N = 1 the whole-number half would be 0, one more
    // reason for at least two points.
    const double b = 1.0 / (double(N / 2) * double(N / 2));
    std::vector<DVect2> out;
    // Goes up to and including N/4, so N = 2 gives one value, N = 4 two, N = 8 three and N = 16
    // five.
    for (std::size_t k = 0; k <= N / 4; ++k) {
        std::complex<double> f = 0;
        // The samples are real, so the sign of the exponent does not change the magnitude, and
        // only the magnitude is used.
        for (std::size_t j = 0; j < N; ++j)
            f += s[j] * std::polar(1.0, 2 * std::numbers::pi * double(j * k) / double(N));
        // std::norm is the squared magnitude, so no square is taken here. Four points one apart
        // give the frequencies 0 and 0.25.
        out.emplace_back(double(k) / (double(N) * dx), std::norm(f) * b);
    }
    return out;
}

TEST(TableNumerics, FftIsThePowerOfTheResampledData)
{
    const std::vector<std::vector<DVect2>> inputs = {
        {{0, 1}, {1, 3}},
        {{0, 1}, {1, 3}, {2, -1}},
        {{0, 1}, {1, 3}, {2, -1}, {3, 0.5}},
        {{0, 1}, {1, 3}, {2, -1}, {3, 0.5}, {4, 2}},
        {{0, 0},
         {0.5, 1},
         {1, 0},
         {1.5, -1},
         {2, 0},
         {2.5, 1},
         {3, 0},
         {3.5, -1},
         {4, 0},
         {4.5, 1},
         {5, 0},
         {5.5, -1},
         {6, 0}},
    };
    // The inputs have 2, 3, 4, 5 and 13 points, resampled to 2, 4, 4, 8 and 16. Each spectrum then
    // has N/4 + 1 values, with N/4 rounded down.
    const std::size_t sizes[] = {1, 2, 2, 3, 5};
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const std::vector<DVect2> got = read(num::fft(points(inputs[i])));
        const std::vector<DVect2> want = directSpectrum(inputs[i]);
        ASSERT_EQ(got.size(), sizes[i]) << i;
        ASSERT_EQ(got.size(), want.size()) << i;
        for (std::size_t k = 0; k < got.size(); ++k) {
            EXPECT_DOUBLE_EQ(got[k].x(), want[k].x()) << i << " " << k;
            // The tolerance is absolute for powers near 0, where rounding leaves a small
            // remainder, and grows with the value for large ones.
            EXPECT_NEAR(got[k].y(), want[k].y(), 1e-12 * (1 + want[k].y())) << i << " " << k;
        }
    }
    for (const std::vector<DVect2>& few : {std::vector<DVect2>{}, {{1, 1}}})
        EXPECT_EQ(kelvor::test::errorOf([&] { num::fft(points(few)); }),
                  "table.fft requires at least two points.");
}

TEST(TableNumerics, SpectrumRefusesBadInput)
{
    // A valid record of four points. Each case below departs from the valid set (0.05, 0.1, 1,
    // record, 4) in one argument, so its error can come from that argument alone.
    const tavi::List record = points({{0, 1}, {0.01, 1}, {0.02, 1}, {0.03, 1}});
    // Every ordered comparison with NaN is false, so a check such as "damping < 0" does not catch
    // it. The NaN cases hold the refusal to that.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        double damping, tmin, tmax;
        tavi::List rec;
        std::int64_t steps;
    };
    const Case cases[] = {
        {"three points", 0.05, 0.1, 1, points({{0, 1}, {0.01, 1}, {0.02, 1}}), 4},
        {"one step", 0.05, 0.1, 1, record, 1},
        {"equal periods", 0.05, 1, 1, record, 4},
        {"decreasing periods", 0.05, 1, 0.5, record, 4},
        {"negative period", 0.05, -0.1, 1, record, 4},
        {"negative damping", -0.05, 0.1, 1, record, 4},
        {"critical damping", 1, 0.1, 1, record, 4},
        {"NaN damping", nan, 0.1, 1, record, 4},
        {"NaN period", 0.05, nan, 1, record, 4},
        {"infinite period", 0.05, 0.1, std::numeric_limits<double>::infinity(), record, 4},
        {"times not increasing", 0.05, 0.1, 1, points({{0, 1}, {0, 1}, {1, 1}, {2, 1}}), 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kelvor::test::errorOf(
                      [&] { num::spectrum(c.damping, c.tmin, c.tmax, c.rec, c.steps); }),
                  "Error in input parameters in math.spectra.")
            << c.what;
}

TEST(TableNumerics, SpectrumOfAConstantAccelerationIsTwiceTheStaticDisplacement)
{
    // Undamped, T = 1: u = -(a / w^2)(1 - cos wt) peaks at 2a / w^2 at t = 0.5.
    std::vector<DVect2> rec;
    // The record ends at 0.5, just where the response of period 1 peaks, so the peak is still
    // inside it.
    for (int k = 0; k <= 50; ++k)
        rec.emplace_back(0.01 * k, 3.0);
    // Three steps from 0 to 1.5 give the periods 0, 0.5, 1 and 1.5. The result is a list of three
    // lists: displacement, then the velocity and acceleration derived from it.
    const tavi::List out = num::spectrum(0.0, 0.0, 1.5, points(rec), 3);
    ASSERT_EQ(out.size(), 3u);
    const std::vector<DVect2> sd = read(out[0].asList());
    const std::vector<DVect2> pv = read(out[1].asList());
    const std::vector<DVect2> pa = read(out[2].asList());
    // Period 0 is skipped (not above four steps): 0.5, 1, 1.5 remain.
    ASSERT_EQ(sd.size(), 3u);
    ASSERT_EQ(pv.size(), 3u);
    ASSERT_EQ(pa.size(), 3u);
    const double w = 2 * std::numbers::pi;
    // Only period 1 is held to the closed form, 6 / (2 pi)^2 or about 0.152. Period 1.5 would peak
    // at 0.75, after the end of the record.
    EXPECT_EQ(sd[1].x(), 1.0);
    EXPECT_NEAR(sd[1].y(), 2 * 3.0 / (w * w), 1e-12);
    for (std::size_t k = 0; k < sd.size(); ++k) {
        // The other two lists follow from the displacement: once times the angular frequency for
        // the velocity, twice for the acceleration.
        const double wk = (1.0 / sd[k].x()) * (2.0 * std::numbers::pi);
        EXPECT_EQ(pv[k].x(), sd[k].x());
        EXPECT_EQ(pa[k].x(), sd[k].x());
        EXPECT_DOUBLE_EQ(pv[k].y(), wk * sd[k].y());
        EXPECT_DOUBLE_EQ(pa[k].y(), wk * pv[k].y());
    }
    // No ground motion, no response.
    for (DVect2& p : rec)
        p = DVect2(p.x(), 0.0);
    for (const DVect2& p : read(num::spectrum(0.05, 0.1, 1, points(rec), 4)[0].asList()))
        EXPECT_EQ(p.y(), 0.0);
}

class TableLockTest : public ::testing::Test {
protected:
    // The flag is static and would outlast the test, so TearDown sets it back for the tests that
    // run afterwards.
    void SetUp() override { tavi::LocalRuntime::threadingActive_ = 1; }
    void TearDown() override { tavi::LocalRuntime::threadingActive_ = 0; }

    // table.FUNCTION(args...) through the library, as a script thread calls it.
    tavi::Parameter call(TableLibrary::FID id, std::vector<tavi::Parameter> args)
    {
        tavi::LocalRuntime local;
        // The arguments are moved onto the stack, so their number is taken from the stack on the
        // next line and no longer from args.
        local.stack_ = std::move(args);
        const tavi::GetArgument arg(local, int(local.stack_.size()), 0);
        TableLibrary lib(id, "int := table.size(int/str/list/table_pnt)");
        tavi::Parameter result;
        lib.get(arg, &result);
        return result;
    }

    // call() does not hand this list to the library, which reaches it by itself. The list
    // therefore has to exist before any call that names a table.
    kelvorxd::TableList list_;
};

TEST_F(TableLockTest, ACallWaitsForTheListsLockAndGivesItBackOnAnError)
{
    list_.findOrCreateWithName("t")->add(DVect2(1, 2));
    list_.thingLock_.lock();
    std::atomic<bool> done{false};
    std::thread script([&] {
        EXPECT_EQ(call(TableLibrary::fidSize, {tavi::Parameter("t")}).asInt(), 1);
        done = true;
    });
    // The pause gives the script thread time to reach the lock. If the thread starts late, done is
    // still false, so a slow machine cannot make the next check fail.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(done.load());
    // Must come before join: the script thread waits for this lock, and joining it first would
    // wait forever.
    list_.thingLock_.unlock();
    script.join();
    EXPECT_TRUE(done.load());

    // An index past the table raises, and the lock is free again.
    EXPECT_FALSE(kelvor::test::errorOf([&] {
                     // Table "t" has a single point, so index 5 is past its end.
                     call(TableLibrary::fidX, {tavi::Parameter("t"), tavi::Parameter(5)});
                 }).empty());
    EXPECT_TRUE(list_.thingLock_.try_lock());
    list_.thingLock_.unlock();
    // A list argument takes no lock.
    list_.thingLock_.lock();
    EXPECT_EQ(call(TableLibrary::fidSize, {tavi::Parameter(points({{0, 0}, {1, 1}}))}).asInt(), 2);
    list_.thingLock_.unlock();
}

} // namespace
