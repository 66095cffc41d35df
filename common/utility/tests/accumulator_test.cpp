// Extended-precision accumulators: the exact words of the extended addition, the overflow
// error, and sums that must not depend on the order of their terms.
#include "utility/src/accumulator.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

using kelvor::Accumulator;
using kelvor::Accumulator3;
using Words = std::vector<std::uint64_t>;

namespace {

std::uint64_t bits(double d)
{
    return std::bit_cast<std::uint64_t>(d);
}

// Starts from an empty accumulator and adds the terms strictly in list order, so a test can vary
// the order and compare the results. Returning the accumulator rather than a double lets callers
// check the extension words too.
Accumulator sum(const std::vector<double>& terms)
{
    Accumulator a;
    for (double t : terms)
        a.accumulate(t);
    return a;
}

// Plain three-component type for the Accumulator3 tests: accumulate and fromDVect take one, and
// toDVect<Vec> returns one.
struct Vec {
    Vec(double x, double y, double z) : x_(x), y_(y), z_(z) {}
    double x() const { return x_; }
    double y() const { return y_; }
    double z() const { return z_; }
    double x_, y_, z_;
};

// Compared with EXPECT_STREQ, so the exception text must match character for character.
const char* const overflowMessage =
    "An accumulated value has become greater than the maximum allowed. This is normally caused "
    "by bad property values in a constitutive model or by the model going unstable.";

} // namespace

// Each row: terms added to an empty accumulator, then the four words (basePos, baseNeg,
// extPos, extNeg) expected.
TEST(Accumulator, ExtendedAdditionWords)
{
    struct Case {
        const char* what;
        std::vector<double> terms;
        Words words;
    };
    // 2^-60 lies below the last significand bit of 1.0, which is 2^-52, so a plain double sum
    // would lose it and only the extension can hold it.
    const double tiny = std::ldexp(1.0, -60);
    // The extension continues the significand by 64 bits. Next to a base of 1.0 its lowest bit is
    // worth 2^-(52+64) = 2^-116, so 2^-60 appears as 2^56. Once the base reaches 2.0 each bit is
    // worth twice as much, and the same 2^-60 appears as 2^55. Two terms of 2^-53 each fill the
    // top extension bit; the second one carries into the significand.
    const Case cases[] = {
        {"small term kept in the extension", {1.0, tiny}, {bits(1.0), 0, 1ull << 56, 0}},
        {"equal exponents carry", {3.0, 3.0}, {bits(6.0), 0, 0, 0}},
        {"2^-116 is the extension's lowest bit", {1.0, std::ldexp(1.0, -116)}, {bits(1.0), 0, 1, 0}},
        {"2^-117 is dropped", {1.0, std::ldexp(1.0, -117)}, {bits(1.0), 0, 0, 0}},
        {"extension carries into the significand",
         {1.0, std::ldexp(1.0, -53), std::ldexp(1.0, -53)},
         {bits(1.0 + std::ldexp(1.0, -52)), 0, 0, 0}},
        // The stored value is the smaller one: its significand and extension shift together.
        {"larger term realigns the stored extension", {1.0, tiny, 0.75, 2.0},
         {bits(3.75), 0, 1ull << 55, 0}},
        {"zeros are ignored", {0.0, -0.0, 5.0, 0.0}, {bits(5.0), 0, 0, 0}},
        {"negative terms keep the sign", {-1.0, -2.0}, {0, bits(-3.0), 0, 0}},
        {"signs are summed apart", {2.0, -0.5, 1.0, -0.25}, {bits(3.0), bits(-0.75), 0, 0}},
    };
    for (const Case& c : cases) {
        Accumulator a = sum(c.terms);
        // All four words are compared, so a value put in the wrong sign part, or a stray extension
        // bit, fails even where the double result would agree.
        EXPECT_EQ(a.getData(), c.words) << c.what;
    }
}

TEST(Accumulator, ToDoubleAddsTheBasesOnly)
{
    Accumulator a;
    a.fromDouble(1.0);
    // This term goes to the extension only, so the double result stays exactly 1.0.
    a.accumulate(std::ldexp(1.0, -60));
    EXPECT_EQ(a.toDouble(), 1.0);
    a.accumulate(-0.25);
    EXPECT_EQ(a.toDouble(), 0.75);
    // fromDouble replaces the whole state: the earlier positive base and its extension are zero
    // afterwards, and a negative value lands in the second word.
    a.fromDouble(-2.0);
    EXPECT_EQ(a.getData(), (Words{0, bits(-2.0), 0, 0}));
    a.reset();
    EXPECT_EQ(a.getData(), (Words{0, 0, 0, 0}));
    EXPECT_EQ(a.toDouble(), 0.0);
}

// The first sum that is not finite raises the message (1e308 + 1e308 used to become a NaN
// silently, the error coming only at the fourth addition); the part keeps its old base. Sums
// that stay finite, up to the largest double, raise nothing.
TEST(Accumulator, FirstNonFiniteSumRaisesTheMessageAndKeepsTheBase)
{
    // The largest double. Its last significand bit is worth 2^971, so adding exactly that in the
    // fourth case carries out of the finite range, although the term is tiny beside it.
    const double big = std::numeric_limits<double>::max();
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        std::vector<double> terms; // the last one must raise, none before it
    };
    // An infinity or NaN as the first term raises nothing; the error comes with the next addition
    // to that part. In the last row the two halves reach exactly the largest double, which is
    // still finite, and only the third term overflows.
    const Case cases[] = {
        {"1e308 + 1e308", {1e308, 1e308}},
        {"max + max", {big, big}},
        {"-max - max", {-big, -big}},
        {"max + max/2^52", {big, std::ldexp(1.0, 971)}},
        {"1 + inf", {1.0, inf}},
        {"-inf - inf", {-inf, -inf}},
        {"nan + 1", {nan, 1.0}},
        {"0.5 max + 0.5 max + 1e308", {0.5 * big, 0.5 * big, 1e308}},
    };
    for (const Case& c : cases) {
        Accumulator a;
        // These additions stand outside the try block, so an exception from an earlier term
        // escapes and fails the test.
        for (size_t i = 0; i + 1 < c.terms.size(); ++i)
            a.accumulate(c.terms[i]);
        const Words before = a.getData();
        try {
            a.accumulate(c.terms.back());
            ADD_FAILURE() << c.name << ": no overflow";
        } catch (const Exception& e) {
            EXPECT_STREQ(e.what(), overflowMessage) << c.name;
        }
        // Only the two base words are compared; the extension words after a failed addition are
        // not checked.
        EXPECT_EQ(a.getData()[0], before[0]) << c.name;
        EXPECT_EQ(a.getData()[1], before[1]) << c.name;
    }

    Accumulator finite;
    finite.accumulate(0.5 * big);
    finite.accumulate(0.5 * big);
    EXPECT_EQ(finite.toDouble(), big);
    // Cancelling a full positive part raises nothing, because -big goes to the negative part and
    // each part stays finite by itself.
    finite.accumulate(-big);
    EXPECT_EQ(finite.toDouble(), 0.0);
}

TEST(Accumulator3, ComponentsAreIndependent)
{
    Accumulator3 v;
    // Neither zero leaves a trace: -0.0 must not put its sign bit into the negative base word.
    v.accumulate(Vec(0.0, -0.0, 5.0));
    EXPECT_EQ(v.x().getData(), (Words{0, 0, 0, 0}));
    EXPECT_EQ(v.y().getData(), (Words{0, 0, 0, 0}));
    EXPECT_EQ(v.z().getData(), (Words{bits(5.0), 0, 0, 0}));
    v.accumulate(Vec(1.0, -2.0, 3.0));
    Vec r = v.toDVect<Vec>();
    EXPECT_EQ(r.x(), 1.0);
    EXPECT_EQ(r.y(), -2.0);
    EXPECT_EQ(r.z(), 8.0);
    v.fromDVect(Vec(-1.0, 0.0, 2.0));
    EXPECT_EQ(v.x().getData(), (Words{0, bits(-1.0), 0, 0}));
    // Unlike accumulate, this does not keep the signs apart. Here -1.0 + 0.5 is stored as the
    // single value -0.5 in the first word, while accumulate would have left 0.5 and -1.0 in
    // separate words.
    v.nondetAccumulate(Vec(0.5, 0.5, 0.5));
    EXPECT_EQ(v.toDVect<Vec>().x(), -0.5);
    EXPECT_EQ(v.x().getData(), (Words{bits(-0.5), 0, 0, 0}));
}

// The same terms in different orders give the same words.
TEST(Accumulator, SumsDoNotDependOnOrder)
{
    struct Case {
        const char* what;
        std::vector<double> first, second;
    };
    // Each pair holds the same terms in two orders. In the fourteen-term row the negative part is
    // -40000, whose lowest extension bit is 2^-101, about 3.9e-31; the term of -3.9e-33 falls
    // below that and is dropped whether it comes before or after -4.2e-17.
    const Case cases[] = {
        {"seven terms",
         {0.0027586185899407287, -0.0028824702164800585, 0.0001238516265393301,
          0.005447363285592614, -0.0013636765971713112, -0.004083686688421303,
          2.6756963660529102e-18},
         {-0.0028824702164800585, 0.0001238516265393301, 0.005447363285592614,
          0.0027586185899407287, -0.0013636765971713112, -0.004083686688421303,
          2.6756963660529102e-18}},
        {"near cancellation",
         {0.5850093081453902, -0.5850093081453898, -0.5635853144932398, 0.5635853144932401},
         {0.5850093081453902, 0.5635853144932401, -0.5635853144932398, -0.5850093081453898}},
        {"fourteen terms",
         {10000, 10000, 10000, -10000, 10000, -10000, -10000, -10000, 0, 0, 0, 0,
          -3.87758066590131e-33, -4.19139458025055e-17},
         {10000, 10000, 10000, 10000, -10000, -10000, -10000, -10000, 0, 0, 0, 0,
          -4.19139458025055e-17, -3.87758066590131e-33}},
        {"negative terms",
         {-1.0599433636300703e-29, -228.10305317261162, -373.552607729908, -105.80004277180859,
          -8.884575807147826},
         {-1.0599433636300703e-29, -228.10305317261162, -8.884575807147826, -373.552607729908,
          -105.80004277180859}},
    };
    for (const Case& c : cases) {
        Accumulator a = sum(c.first);
        Accumulator b = sum(c.second);
        EXPECT_EQ(a.getData(), b.getData()) << c.what;
        EXPECT_EQ(a.toDouble(), b.toDouble()) << c.what;
    }
}

// Leaving out any one term of two permuted lists still gives equal sums.
TEST(Accumulator, LeaveOneOutSumsAgree)
{
    const std::vector<double> v12 = {
        439.9936242840971,     1.5153968722347924e-13, 254.1340270595351,   1016.6797320049083,
        862.324938760405,      345.02308270399516,     0.003323579414600219, 8.897145579588424e-36,
        86.27057946974043,     0.06595201079463929,    0.04117448305660312, 0.009467193865233989};
    const std::vector<double> v22 = {
        439.9936242840971,    1.5153968722347924e-13, 345.02308270399516,  8.897145579588424e-36,
        1016.6797320049083,   254.1340270595351,      862.324938760405,    0.06595201079463929,
        0.003323579414600219, 0.009467193865233989,   0.04117448305660312, 86.27057946974043};
    // Each round removes the same value from both lists, by position in the first and by value in
    // the second. The search relies on exact equality, which holds because both lists spell the
    // same literals and no value occurs twice.
    for (std::size_t i = 0; i < v12.size(); ++i) {
        std::vector<double> a = v12, b = v22;
        a.erase(a.begin() + static_cast<std::ptrdiff_t>(i));
        b.erase(std::find(b.begin(), b.end(), v12[i]));
        EXPECT_EQ(sum(a).toDouble(), sum(b).toDouble()) << "without index " << i;
    }
}

TEST(Accumulator, RawWordsAndScaling)
{
    Accumulator a;
    a.setData({0x40a6cc5144d90c39ull, 0xc688aba789941000ull, 0, 0});
    // A positive term must leave the negative base word exactly as it was loaded.
    a.accumulate(8.897145579588424e-36);
    EXPECT_EQ(a.getData()[1], 0xc688aba789941000ull);
    // setData needs exactly four words and throws for three.
    EXPECT_THROW(a.setData({1, 2, 3}), std::invalid_argument);

    const double orig = 17868386700.0;
    // With an empty extension, scaling must equal an ordinary double multiplication, including by
    // zero and by negative factors.
    for (double m : {0.0, 1.0, -1.0, 0.1, -0.1}) {
        Accumulator s;
        s.fromDouble(orig);
        s.multiply(m);
        EXPECT_EQ(s.toDouble(), orig * m) << "times " << m;
    }
    Accumulator e; // the extension is scaled too
    e.accumulate(1.0);
    e.accumulate(std::ldexp(1.0, -60));
    e.multiply(-2.0);
    // The negative factor moves the value to the negative part. Doubling also raises the exponent,
    // so the extension count stays at 2^56: the term is now 2^-59 and each bit is worth 2^-115.
    EXPECT_EQ(e.getData(), (Words{0, bits(-2.0), 0, 1ull << 56}));
}
