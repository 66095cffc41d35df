// build, Exception and the {fmt} formatters: the placeholder forms and their failures.
#include "base/src/baseexception.h"
#include "base/src/basetostring.h"

#include <gtest/gtest.h>

#include <QtCore/QVariantList>

#include <cmath>

namespace {

// Pins how patterns with percent or brace placeholders become text, from the rewritten pattern
// through build to the message an Exception carries. The tests share no state; they mostly compare
// one call with a literal, so a changed spelling, padding or cut shows up at once. Failures come
// in separate kinds: fmt::format_error for a pattern that does not fit its arguments, and
// Exception for a QVariant whose type has no text.
struct PatternCase {
    const char* pattern;
    const char* expected;
};

TEST(ConvertPercentToBracket, Table)
{
    // Percent placeholders count from 1 and bracket ones from 0, so %2 becomes {1}. The digits are
    // read as one number: %12 gives {11}, not {0} followed by a 2. %0 has no counterpart and
    // stays, as does a percent sign without digits. Real fields such as {:.2f} are kept, while
    // {b,i,f,s,a} gets doubled braces so that {fmt} prints it literally.
    const PatternCase cases[] = {
        {"%2_pnt := %1.find(int)", "{1}_pnt := {0}.find(int)"},
        {"Test took {}% longer than before!.", "Test took {}% longer than before!."},
        {"{:.2f} and {0}", "{:.2f} and {0}"},
        {"none of {b,i,f,s,a}: %1 in line %2", "none of {{b,i,f,s,a}}: {0} in line {1}"},
        {"%1%", "{0}%"},
        {"100% sure %", "100% sure %"},
        {"%0 and %1", "%0 and {0}"},
        {"%12", "{11}"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(convertPercentToBracket(c.pattern), c.expected) << c.pattern;
}

TEST(Build, NumberedPlaceholdersInAnyOrder)
{
    EXPECT_EQ(build("%2_pnt := %1.find(int)", "data.label", "label"), "label_pnt := data.label.find(int)");
    EXPECT_EQ(build("{1}_pnt := {0}.find(int)", "data.label", "label"), "label_pnt := data.label.find(int)");
    EXPECT_EQ(build("Test took {}% longer than before!.", 12), "Test took 12% longer than before!.");
    EXPECT_EQ(build("CommandDoc: none of {b,i,f,s,a}: %1 in line %2", "x", 3),
              "CommandDoc: none of {b,i,f,s,a}: x in line 3");
}

TEST(Build, ArgumentKinds)
{
    enum Colour { Red = 2 };
    // The last argument is 2^64 - 1, which would print as -1 if it went through a signed 64-bit
    // integer.
    EXPECT_EQ(build("{} {} {} {}", true, 2.5, -3, uint64_t(18446744073709551615ull)),
              "true 2.5 -3 18446744073709551615");
    // An unscoped enum is written as its integer value.
    EXPECT_EQ(build("%1", Red), "2");
    EXPECT_EQ(build("%1|%2|%3", std::string("s"), IString("i"), QString::fromUtf8("q\u00e9")),
              "s|i|q\u00e9");
    EXPECT_EQ(build("{}", -0.0), "-0");  // build prints doubles exactly as {fmt} does
}

TEST(Build, NoArguments)
{
    // Without arguments the pattern is still formatted: doubled braces become single ones, and a
    // {} fails for lack of an argument.
    EXPECT_EQ(build("a {{b}} c"), "a {b} c");
    EXPECT_EQ(build("50% done"), "50% done");
    EXPECT_THROW(build("value {}"), fmt::format_error);
}

TEST(Build, RejectedPatternsThrowFormatError)
{
    EXPECT_THROW(build("%1 %2", 1), fmt::format_error);
    EXPECT_THROW(build("{:.2f}", QString("x")), fmt::format_error);
    // The variant holds a double, but it is formatted as text, so a floating-point spec is refused
    // as it is for a QString.
    EXPECT_THROW(build("{:.2f}", QVariant(1.5)), fmt::format_error);
    // Reaching the empty format_error handler is the passing path; FAIL() covers both a normal
    // return and a translated exception.
    try {
        build("{} {}", 1);
        FAIL();
    } catch (const Exception&) {
        FAIL() << "must not be translated to Exception";
    } catch (const fmt::format_error&) {
    }
}

TEST(Formatter, QStringPadsByUtf8Text)
{
    const QString q = QString::fromUtf8("ab\u00e9");
    // The text has three characters but four UTF-8 bytes. Comparing with std::string ties the
    // padding to what {fmt} does for the same bytes.
    EXPECT_EQ(build("{:>8}", q), build("{:>8}", std::string("ab\u00e9")));
    EXPECT_EQ(build("{:>8}", QString("abc")), "     abc");
    EXPECT_EQ(build("[{:<5}]", QString("ab")), "[ab   ]");
    EXPECT_EQ(build("{:.2}", QString("abcdef")), "ab");
}

TEST(Formatter, QVariantTexts)
{
    QVariantList list;
    // Inside a variant, negative zero is written as 0, whereas a plain double passed to build
    // keeps its sign as -0.
    list << 1.5 << -0.0;
    EXPECT_EQ(build("{}", QVariant(list)), "(1.5,0)");
    EXPECT_EQ(build("{}", QVariant(QVariantList())), "()");
    EXPECT_EQ(build("{}", QVariant(true)), "true");
    EXPECT_EQ(build("{}", QVariant(-7)), "-7");
    EXPECT_EQ(build("{}", QVariant(7u)), "7");
    // The value is -2^40, which does not fit 32 bits, so a narrowing to int would show here.
    EXPECT_EQ(build("{}", QVariant(qlonglong(-1) << 40)), "-1099511627776");
    EXPECT_EQ(build("{}", QVariant(-0.0)), "0");
    EXPECT_EQ(build("{:>4}", QVariant(QString("ab"))), "  ab");
}

TEST(Formatter, QVariantOfUnhandledTypeThrows)
{
    try {
        build("{}", QVariant(QChar('x')));
        FAIL();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Unable to format QVariant type QChar.");
    }
    try {
        // A default-constructed QVariant has no type name, which leaves the gap before the full
        // stop in the message.
        build("{}", QVariant());
        FAIL();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Unable to format QVariant type .");
    }
}

TEST(ExceptionTest, VerbatimAndFormatted)
{
    // With a single argument the text is taken as it stands, unlike build, which would reject the
    // {} here. Formatting starts only when further arguments follow.
    EXPECT_STREQ(Exception("%1 {} {{").what(), "%1 {} {{");
    EXPECT_STREQ(Exception(IString("%1 {} {{")).what(), "%1 {} {{");
    EXPECT_STREQ(Exception("value %1", 42).what(), "value 42");
    EXPECT_STREQ(Exception("value {}", 42).what(), "value 42");
    EXPECT_STREQ(Exception("%2 then %1", std::string("a"), QString("b")).what(), "b then a");
    // A pattern that does not fit fails inside the constructor, so the caller gets
    // fmt::format_error and no Exception object exists.
    EXPECT_THROW(Exception("%1 %2", 1), fmt::format_error);

    const Exception original("copy me");
    const Exception copy(original);
    EXPECT_STREQ(copy.what(), original.what());
    // The pointers must differ: the copy holds its own text instead of pointing at the original's.
    EXPECT_NE(copy.what(), original.what());

    try {
        throw Exception("as std {}", 1);
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "as std 1");
    }
}

TEST(ExceptionTest, QuitIsAnException)
{
    try {
        // A handler for Exception also catches a quit, so code that must let a quit pass has to
        // catch QuitException before it.
        throw QuitException();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "quit");
    }
}

TEST(FormatCore, BuildFormat)
{
    // Width 0, notation 0 and precision -1 each leave their part out. The sign of the width picks
    // the alignment, right for 8 and left for -6, and the fill is written only along with a width.
    EXPECT_EQ(buildFormat(0, 0, -1, ' '), "{}");
    EXPECT_EQ(buildFormat(8, 'e', 3, ' '), "{: >8.3e}");
    EXPECT_EQ(buildFormat(-6, 0, -1, ' '), "{: <6}");
    EXPECT_EQ(buildFormat(0, 'f', 2, ' '), "{:.2f}");
    // A neutral format writes a double exactly as "{}" does.
    EXPECT_EQ(fmt::format(fmt::runtime(buildFormat(0, 0, -1, ' ')), 0.1), fmt::format("{}", 0.1));
}

TEST(FormatCore, ClipLen)
{
    EXPECT_EQ(clipLen("123456", 3), "123");
    EXPECT_EQ(clipLen("ab", 3), "ab");
    // The limit counts characters, not bytes: two of these two-byte letters are kept, where a cut
    // at two bytes would leave one.
    EXPECT_EQ(clipLen("\u00e9\u00e9\u00e9\u00e9", 2), "\u00e9\u00e9");
    EXPECT_EQ(clipLen("abc", 0), "");
}

TEST(FormatCore, ToQStringOfNumbersAndWords)
{
    EXPECT_EQ(toQString(1.5, 6, 'f', 2, ' '), QString("  1.50"));
    EXPECT_EQ(toQString(1.5, -6, 'f', 2, ' '), QString("1.50  "));
    EXPECT_EQ(toQString(1.5), QString("1.5"));
    EXPECT_EQ(toQString(12345.678, 0, 'e', 2, ' '), QString("1.23e+04"));
    // Zeros go between the sign and the digits, and the sign counts towards the width of 5.
    EXPECT_EQ(toQString(-12, 5, '0'), QString("-0012"));
    EXPECT_EQ(toQString(7u, 3, ' '), QString("  7"));
    EXPECT_EQ(toQString(uint64_t(42), -4, ' '), QString("42  "));
    // The words stand in the order true, false.
    EXPECT_EQ(toQString(true, "on,off", 0, ' '), QString("on"));
    EXPECT_EQ(toQString(false, "on,off", 4, ' '), QString(" off"));
    EXPECT_EQ(toQString("ab", -4, ' '), QString("ab  "));
    // Here the width is only a minimum; base::ts, in contrast, cuts integers and strings that are
    // too long.
    EXPECT_EQ(toQString(QString("toolong"), 3, ' '), QString("toolong"));
}

TEST(FieldText, Scalars)
{
    // Only the length is pinned, not which digits remain.
    EXPECT_LE(base::ts<int>(123456, 3).size(), 3u);
    EXPECT_EQ(base::ts<int>(12, 4), "  12");
    EXPECT_EQ(base::ts<int>(12, -4), "12  ");
    EXPECT_EQ(base::ts<double>(123.456, 3), "123.456");  // doubles are never cut
    EXPECT_EQ(base::ts<double>(-0.0), "0");
    EXPECT_EQ(base::ts<double>(1.0 / 3.0, 0, 'f', 3), "0.333");
    EXPECT_EQ(base::ts<IString>(IString("abcdef"), 4), "abcd");
    EXPECT_EQ(base::ts<IString>(IString("ab"), -4), "ab  ");
}

} // namespace
