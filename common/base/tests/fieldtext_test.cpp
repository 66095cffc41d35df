// Field texts of numbers and vectors (base::ts, tsVect, toQString of vectors) and the vector
// branch of the QVariant formatter.
#include "base/src/baseexception.h"
#include "base/src/basetostring.h"

#include <gtest/gtest.h>

#include <QtCore/QChar>
#include <QtCore/QVariant>

namespace {

using base::basehelper::tsVect;

// Pins how one width is shared among the components of a vector and how each component then
// follows the scalar rules for padding, cutting and negative zero. tsVect and base::ts split the
// width in one way and toQString in another, so the two families are tested apart. The last tests
// send the same vectors through a QVariant, where the text must match tsVect and a field spec pads
// it as a whole.
TEST(TsVect, WidthIsSharedOverTheComponents)
{
    struct Case3 {
        int width;
        IVect3 widths;
        const char* text; // of (1,2,3)
    };
    // Brackets and commas take four characters and the rest is shared, the first component getting
    // the remainder: 20 leaves 16, hence 6, 5 and 5. A width of 7 or less gives zeros, and a
    // negative width gives negative shares, which align left.
    const Case3 cases3[] = {
        {0, {0, 0, 0}, "(1,2,3)"},         {7, {0, 0, 0}, "(1,2,3)"},
        {-7, {0, 0, 0}, "(1,2,3)"},        {8, {2, 1, 1}, "( 1,2,3)"},
        {-10, {-2, -2, -2}, "(1 ,2 ,3 )"}, {20, {6, 5, 5}, "(     1,    2,    3)"},
    };
    for (const Case3& c : cases3) {
        // The widths are checked apart from the text because single digits look the same with
        // width 0 and width 1.
        EXPECT_EQ(base::basehelper::vectWidths3(c.width), c.widths) << c.width;
        EXPECT_EQ(tsVect(DVect3(1, 2, 3), c.width), c.text) << c.width;
        EXPECT_EQ(tsVect(IVect3(1, 2, 3), c.width), c.text) << c.width;
    }
    struct Case2 {
        int width;
        IVect2 widths;
        const char* text; // of (1,2)
    };
    // Two components have three fixed characters: 10 leaves 7, shared as 4 and 3.
    const Case2 cases2[] = {
        {5, {0, 0}, "(1,2)"},
        {6, {2, 1}, "( 1,2)"},
        {10, {4, 3}, "(   1,  2)"},
        {-10, {-4, -3}, "(1   ,2  )"},
    };
    for (const Case2& c : cases2) {
        EXPECT_EQ(base::basehelper::vectWidths2(c.width), c.widths) << c.width;
        EXPECT_EQ(tsVect(DVect2(1, 2), c.width), c.text) << c.width;
        EXPECT_EQ(tsVect(IVect2(1, 2), c.width), c.text) << c.width;
    }
}

TEST(TsVect, ComponentsFollowTheScalarRules)
{
    // Doubles: negative zero as 0, never cut; notation and precision pass on.
    EXPECT_EQ(tsVect(DVect3(-0.0, 123456.5, 1), 8), "( 0,123456.5,1)");
    EXPECT_EQ(tsVect(DVect3(1, 2, 3), 0, 'f', 1), "(1.0,2.0,3.0)");
    EXPECT_EQ(tsVect(DVect2(-0.0, 0.5), 0, 'e', 2), "(0.00e+00,5.00e-01)");
    // Integers are cut to their share.
    EXPECT_EQ(tsVect(IVect3(123456, 7, 8), 8), "(12,7,8)");
    // base::ts of vectors is the same text; of an AVector2 its one component.
    EXPECT_EQ(base::ts(DVect3(1, -0.0, 3), -10), tsVect(DVect3(1, 0, 3), -10));
    EXPECT_EQ(base::ts(DAVect3(DVect3(1, 2, 3)), 8), "( 1,2,3)");
    EXPECT_EQ(base::ts(DAVect2(-0.0)), "0");
    // The single component gets the whole width of 5, without brackets.
    EXPECT_EQ(base::ts(DAVect2(2.5), 5, 'f', 1), "  2.5");
}

TEST(Ts, IntegersAreCutDoublesNever)
{
    EXPECT_LE(base::ts<int>(123456, 3).size(), 3u);
    EXPECT_LE(base::ts<int>(-123456, -3).size(), 3u);
    EXPECT_EQ(base::ts<double>(123456.0, 3), "123456");
    // Never cut does not mean never padded: the sign of zero is dropped first, then the 0 fills
    // three places.
    EXPECT_EQ(base::ts<double>(-0.0, 3), "  0");
}

TEST(ToQStringOfVectors, ComponentWidth)
{
    // Width 16 gives components of width 4; any negative width gives -1; 0 gives -1.
    const DVect3 v(1.5, -0.0, 3);
    // Builds the expected text from the scalar toQString, so these checks concern only the width
    // each component receives.
    auto expected3 = [&](int w) {
        return "(" + toQString(1.5, w) + "," + toQString(-0.0, w) + "," + toQString(3.0, w) + ")";
    };
    EXPECT_EQ(toQString(v, 16), expected3(4));
    EXPECT_EQ(toQString(v, -16), expected3(-1));
    EXPECT_EQ(toQString(v, 0), expected3(-1));
    // A width of 2 is below the four fixed characters; -2 / 3 truncates to 0 in integer division.
    EXPECT_EQ(toQString(v, 2), expected3(0));
    EXPECT_EQ(toQString<double>(v, 16, 'f', 2), "(" + toQString(1.5, 4, 'f', 2) + "," +
                                                    toQString(-0.0, 4, 'f', 2) + "," +
                                                    toQString(3.0, 4, 'f', 2) + ")");
    // A literal, so that the padding itself is checked too: three fields of 4 and four fixed
    // characters make 16.
    EXPECT_EQ(toQString(DVect3(1, 2, 3), 16), "(   1,   2,   3)");
    // Two components: (|width| - 3) / 2.
    const DVect2 p(1, 2);
    EXPECT_EQ(toQString(p, 11), "(" + toQString(1.0, 4) + "," + toQString(2.0, 4) + ")");
    // The component width is -1, not -4: the size of a negative width is lost here, while tsVect
    // shares it out.
    EXPECT_EQ(toQString(p, -11), "(" + toQString(1.0, -1) + "," + toQString(2.0, -1) + ")");
}

struct NotAVector {
    int n = 0;
};

} // namespace

// The macro specializes a Qt template and so must stand at global scope, which is why the unnamed
// namespace is closed and reopened around it. It must also come before the first
// QVariant::fromValue of the type.
Q_DECLARE_METATYPE(NotAVector)

namespace {

TEST(QVariantFormatter, VectorBranch)
{
    const DVect3 d(1.5, -0.0, 2);
    EXPECT_EQ(build("{}", QVariant::fromValue(d)), tsVect(d));
    // The literal backs up the comparison above, which would still hold if tsVect and the
    // formatter changed together.
    EXPECT_EQ(build("{}", QVariant::fromValue(d)), "(1.5,0,2)");
    EXPECT_EQ(build("{}", QVariant::fromValue(DVect2(0.25, -1))), "(0.25,-1)");
    EXPECT_EQ(build("{}", QVariant::fromValue(IVect2(3, -4))), "(3,-4)");
    EXPECT_EQ(build("{}", QVariant::fromValue(IVect3(1, 2, 3))), "(1,2,3)");
    EXPECT_EQ(build("{}", QVariant::fromValue(DAVect2(-0.0))), "0");
    EXPECT_EQ(build("{}", QVariant::fromValue(DAVect3(DVect3(1, 2, 3)))), "(1,2,3)");
    // The field spec applies to the whole text.
    EXPECT_EQ(build("[{:>9}]", QVariant::fromValue(IVect3(1, 2, 3))), "[  (1,2,3)]");
    // Other user types give an empty text, padded by the field.
    EXPECT_EQ(build("[{:>3}]", QVariant::fromValue(NotAVector())), "[   ]");
}

TEST(QVariantFormatter, CharacterIsRejected)
{
    try {
        // QChar is a type built into Qt and raises an exception, whereas an unknown user type
        // gives an empty text.
        build("{}", QVariant(QChar('x')));
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Unable to format QVariant type QChar.");
    }
}

} // namespace
