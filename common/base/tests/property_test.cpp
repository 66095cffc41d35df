// base::Property: the alternatives and their order, descriptions, reset and the conversions.
#include "base/src/baseexception.h"
#include "base/src/property.h"

#include "germanlocale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

using base::PropBase;
using base::Property;

template <size_t I, typename T>
constexpr bool alt = std::is_same_v<std::variant_alternative_t<I, PropBase>, T>;
// The count is pinned as well: an alternative appended at index 14 would pass all the per-index
// checks below and fail only here.
static_assert(std::variant_size_v<PropBase> == 14);
static_assert(alt<0, long long> && alt<1, double> && alt<2, bool> && alt<3, std::string>);
static_assert(alt<4, DVect2> && alt<5, DVect3> && alt<6, I64Vect2> && alt<7, I64Vect3>);
static_assert(alt<8, kelvor::Mat> && alt<9, DAVect2> && alt<10, DAVect3> && alt<11, Quat2>);
static_assert(alt<12, Quat3> && alt<13, SymTensor>);
// type() values and variant indices must agree. Four enumerators are sampled (0, 3, 8 and 13), so
// inserting or dropping one in between shifts a later sample and stops the build.
static_assert(Property::Int == 0 && Property::String == 3 && Property::Matrix == 8 &&
              Property::Tensor == 13);

TEST(Property, TypeOfEachAlternative)
{
    struct Case {
        Property p;
        Property::Type type;
        const char* name;
        // Rows, then columns, as desc() reports them: the 2 by 3 matrix gives {2, 3} and a DVect3
        // counts as one column, {3, 1}.
        UVect2 dims;
    };
    kelvor::Mat m(2, 3);
    // The plain literal "abc" has its own row because a const char* converts to bool by a built-in
    // conversion, which the language prefers to building a std::string. Without special care it
    // would end up as Bool.
    const Case cases[] = {
        {Property(5), Property::Int, "Int", {1, 1}},
        {Property(2.5), Property::Double, "Double", {1, 1}},
        {Property(true), Property::Bool, "Bool", {1, 1}},
        {Property(std::string("abc")), Property::String, "String", {1, 1}},
        {Property("abc"), Property::String, "String", {1, 1}},
        {Property(DVect2(1, 2)), Property::DVect2, "DVect2", {2, 1}},
        {Property(DVect3(1, 2, 3)), Property::DVect3, "DVect3", {3, 1}},
        {Property(I64Vect2(1, 2)), Property::I64Vect2, "I64Vect2", {2, 1}},
        {Property(I64Vect3(1, 2, 3)), Property::I64Vect3, "I64Vect3", {3, 1}},
        {Property(m), Property::Matrix, "Matrix", {2, 3}},
        {Property(DAVect2(1)), Property::DAVect2, "DAVect2", {1, 1}},
        {Property(DAVect3(DVect3(1, 2, 3))), Property::DAVect3, "DAVect3", {3, 1}},
        {Property(Quat2()), Property::Quat2, "Quat2", {2, 1}},
        {Property(Quat3()), Property::Quat3, "Quat3", {4, 1}},
        {Property(SymTensor()), Property::Tensor, "Tensor", {3, 3}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.p.type(), c.type) << c.name;
        EXPECT_EQ(Property::nameFromType(c.type), c.name);
        EXPECT_EQ(std::get<0>(c.p.desc()), c.type);
        EXPECT_EQ(std::get<1>(c.p.desc()), c.dims) << c.name;
        // Converting to its own type and to String has to be accepted for all fourteen
        // alternatives, since the table holds at least one case of each.
        EXPECT_TRUE(c.p.canConvert(c.type));
        EXPECT_TRUE(c.p.canConvert(Property::String));
    }
    EXPECT_EQ(Property().type(), Property::Int);
    // 14 is one past Tensor (13), the first value with no alternative behind it; it must yield a
    // name and not read past the known ones.
    EXPECT_EQ(Property::nameFromType(Property::Type(14)), "Unknown");
}

TEST(Property, ResetKeepsTheType)
{
    Property p(DVect3(1, 2, 3));
    p.reset();
    EXPECT_EQ(p.type(), Property::DVect3);
    EXPECT_EQ(p.to<DVect3>(), DVect3());
    // Assignment, unlike reset, does change the type: the same object goes from DVect3 to String
    // here and to Quat3 further down.
    p = std::string("text");
    p.reset();
    EXPECT_EQ(p.type(), Property::String);
    EXPECT_EQ(p.to<std::string>(), "");
    p = Quat3(0, 1, 0, 0);
    p.reset();
    EXPECT_EQ(p.to<Quat3>(), Quat3());
}

TEST(Property, ScalarConversions)
{
    EXPECT_EQ(Property(3).to<double>(), 3.0);
    EXPECT_EQ(Property(true).to<double>(), 1.0);
    // Blanks around the number and an exponent are both accepted in text.
    EXPECT_EQ(Property(" 2.5e3 ").to<double>(), 2500.0);
    // A double becomes an integer only if it is whole: 4.0 gives 4, while 2.5 is refused in
    // FailedConversionsThrow.
    EXPECT_EQ(Property(4.0).to<long long>(), 4);
    EXPECT_EQ(Property(-7.0).to<int>(), -7);
    EXPECT_EQ(Property("12").to<long long>(), 12);
    // Text for an integer may be written as a real number as long as its value is whole, so "1e2"
    // is 100.
    EXPECT_EQ(Property("1e2").to<int>(), 100);
    // This is 2^63 - 1, which a double can't hold: it would round up to 2^63 and fall out of
    // range. Integer text must therefore be read without a detour through double.
    EXPECT_EQ(Property("9223372036854775807").to<long long>(), 9223372036854775807LL);
    // The test is for non-zero, not for the integer part; truncating 0.5 first would give false.
    EXPECT_EQ(Property(0.5).to<bool>(), true);
    EXPECT_EQ(Property(0).to<bool>(), false);
    // The words are matched without regard to case, which the mixed spellings here and in the next
    // loop exercise.
    for (const char* t : {"true", "On", "YES", "1"})
        EXPECT_TRUE(Property(t).to<bool>()) << t;
    for (const char* t : {"false", "off", "No", "0"})
        EXPECT_FALSE(Property(t).to<bool>()) << t;
    EXPECT_EQ(Property(5).to<std::string>(), "5");
    // The sign of a negative zero is dropped in the text, so the result is "0" and not "-0".
    EXPECT_EQ(Property(-0.0).to<std::string>(), "0");
    EXPECT_EQ(Property(false).to<std::string>(), "false");
    EXPECT_EQ(Property(DVect3(1, 2.5, -3)).to<std::string>(), "(1,2.5,-3)");
    EXPECT_EQ(Property(SymTensor(1, 2, 3, 4, 5, 6)).to<std::string>(), "(1,2,3,4,5,6)");
    // A matrix prints one inner group per row: two rows of one column filled with 1.5 give two
    // groups of one number.
    EXPECT_EQ(Property(kelvor::Mat(2, 1, 1.5)).to<std::string>(), "((1.5),(1.5))");
}

TEST(Property, CompoundConversions)
{
    EXPECT_EQ(Property(I64Vect3(1, 2, 3)).to<DVect3>(), DVect3(1, 2, 3));
    EXPECT_EQ(Property(DAVect3(DVect3(1, 2, 3))).to<DVect3>(), DVect3(1, 2, 3));
    // Both components are whole, so the conversion succeeds; DVect2(0.5, 1) is the failing
    // counterpart in the next test.
    EXPECT_EQ(Property(DVect2(4, 5)).to<I64Vect2>(), I64Vect2(4, 5));
    EXPECT_EQ(Property(2.0).to<DAVect2>(), DAVect2(2));
    const SymTensor t(1, 2, 3, 4, 5, 6);
    const kelvor::Mat m = Property(t).to<kelvor::Mat>();
    EXPECT_EQ(m.rows(), 3u);
    // Row 2, column 1 is the mirror of the tensor's 23 component, given last in the constructor,
    // hence 6. The matrix is filled on both sides of the diagonal, which lets it convert back.
    EXPECT_EQ(m(2, 1), 6.0);
    EXPECT_EQ(Property(m).to<SymTensor>(), t);
}

TEST(Property, FailedConversionsThrow)
{
    struct Case {
        Property p;
        Property::Type target;
        // canConvert looks at the types alone. "abc" to Double is accepted there and fails only in
        // to(), when the value is seen; a DVect3 to Double is refused by both.
        bool typeAccepted; // canConvert
        const char* message;
    };
    kelvor::Mat notSymmetric(3, 3);
    // Only one of the two mirrored entries is set, so (0, 1) is 1 while (1, 0) stays 0.
    notSymmetric(0, 1) = 1.0;
    // The messages come in two forms: a refused value is quoted itself, a refused pair of types is
    // named by its type names.
    const Case cases[] = {
        {Property("abc"), Property::Double, true,
         "Unable to convert property value abc to a number."},
        {Property("2.5"), Property::Int, true,
         "Unable to convert property value 2.5 to an integer."},
        {Property(2.5), Property::Int, true, "Unable to convert property value 2.5 to an integer."},
        {Property(1e300), Property::Int, true,
         "Unable to convert property value 1e+300 to an integer."},
        {Property("maybe"), Property::Bool, true,
         "Unable to convert property value maybe to a boolean."},
        {Property(DVect3(1, 2, 3)), Property::Double, false,
         "Unable to convert property of type DVect3 to Double."},
        {Property(5), Property::DVect3, false, "Unable to convert property of type Int to DVect3."},
        {Property(DVect2(0.5, 1)), Property::I64Vect2, true,
         "Unable to convert property value (0.5,1) to an integer vector."},
        {Property(notSymmetric), Property::Tensor, true,
         "Unable to convert property value ((0,1,0),(0,0,0),(0,0,0)) to a symmetric tensor."},
        {Property(Quat3()), Property::Quat2, false,
         "Unable to convert property of type Quat3 to Quat2."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.p.canConvert(c.target), c.typeAccepted) << c.message;
        try {
            // to() takes its target as a template argument, so the run-time value must be mapped
            // by hand. A target added to the table needs a case here too, or it reaches the
            // failure below without converting anything.
            switch (c.target) {
            case Property::Double:
                c.p.to<double>();
                break;
            case Property::Int:
                c.p.to<long long>();
                break;
            case Property::Bool:
                c.p.to<bool>();
                break;
            case Property::DVect3:
                c.p.to<DVect3>();
                break;
            case Property::I64Vect2:
                c.p.to<I64Vect2>();
                break;
            case Property::Tensor:
                c.p.to<SymTensor>();
                break;
            case Property::Quat2:
                c.p.to<Quat2>();
                break;
            default:
                break;
            }
            // Reached only if nothing was thrown. ADD_FAILURE doesn't leave the test, so the
            // remaining cases still run.
            ADD_FAILURE() << "no exception: " << c.message;
        } catch (const Exception& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
    // Integers out of the target's range.
    EXPECT_THROW(Property(5000000000LL).to<int>(), Exception);
    // A plain cast would wrap -1 to 4294967295 without complaint.
    EXPECT_THROW(Property(-1).to<unsigned>(), Exception);
    // 4000000000 lies above the int maximum of 2147483647 but below 4294967295, so the limit
    // applied must be that of the requested type.
    EXPECT_EQ(Property(4000000000LL).to<unsigned>(), 4000000000u);
}

} // namespace

// Texts become numbers the same way whatever the process's locale: under de_DE.UTF-8, whose
// decimal separator is ',', "1.5" is still 1.5 and "1,5" is still no number.
TEST(Property, NumbersFromTextIgnoreTheLocale)
{
    testing_locale::GermanLocale german;
    // Under another locale the checks would pass without proving anything, so the test is reported
    // as skipped; GTEST_SKIP returns from it.
    if (!german.active())
        GTEST_SKIP() << "German locale unavailable: " << german.why();
    struct Case {
        const char* text;
        double value; // NaN: not a number
    };
    const double no = std::numeric_limits<double>::quiet_NaN();
    // The texts with a comma also catch a reader that stops at the first character it can't use:
    // it would return 1 for "1,5" and 2 for "2,".
    const Case cases[] = {
        {"1.5", 1.5}, {" -2.25e3 ", -2250.0}, {"+0.125", 0.125}, {"7", 7.0},
        {"1,5", no},  {"1.000,5", no},        {"2,", no},
    };
    for (const Case& c : cases) {
        // NaN compares unequal even to itself, so the marker has to be found with isnan.
        if (std::isnan(c.value)) {
            EXPECT_THROW(Property(c.text).to<double>(), Exception) << c.text;
            // Text that is no boolean word is tried as a number for bool as well ("0.5" below is
            // true), so a malformed number must throw here too.
            EXPECT_THROW(Property(c.text).to<bool>(), Exception) << c.text;
        } else {
            EXPECT_EQ(Property(c.text).to<double>(), c.value) << c.text;
        }
    }
    EXPECT_EQ(Property("1e2").to<int>(), 100);
    EXPECT_EQ(Property("0.5").to<bool>(), true);
    // The locale must not leak into the other direction either: the output keeps its point.
    EXPECT_EQ(Property(2.5).to<std::string>(), "2.5");
}
