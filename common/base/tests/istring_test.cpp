// IString, IStringList and StringList: the inline rules and the QString-like operations.
#include "base/src/istring.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Pins where IString follows std::string and where it follows QString: null pointers throw, while
// out-of-range positions and failed searches give an empty text or -1. Conversions go through
// UTF-8 in both directions. Most checks use fresh values, but the edit sequence works on one
// object, so its lines depend on their order.
TEST(IStringTest, NullPointersThrow)
{
    // A typed variable, so that the const char* overloads are the ones chosen.
    const char* null = nullptr;
    EXPECT_THROW(IString{null}, std::logic_error);
    EXPECT_THROW((void)(null + IString("x")), std::logic_error);
    IString s("a");
    EXPECT_THROW(s = null, std::logic_error);
}

TEST(IStringTest, AppendReturnsACopy)
{
    IString s("ab");
    IString r = (s += "cd");
    // r has its own text, so this append leaves s at "abcd".
    r += "zz";
    EXPECT_EQ(s, "abcd");
    EXPECT_EQ(r, "abcdzz");
    EXPECT_EQ("x" + IString("y"), "xy");
    EXPECT_EQ(IString("x") + "y" + IString("z"), "xyz");
    s = s;
    EXPECT_EQ(s, "abcd");
}

TEST(IStringTest, Utf8RoundTrip)
{
    // The characters take two, three and four bytes in UTF-8, and the last one is a surrogate pair
    // in the QString.
    const QString q = QString::fromUtf8("gr\u00fcn \u6c34 \U0001F600");
    const IString s(q);
    EXPECT_EQ(QString(s), q);
    EXPECT_EQ(toQString(tostring(q)), q);
    const QStringList l = toQStringList(StringList{"a", "\u00e9", "a"});
    ASSERT_EQ(l.size(), 3);
    EXPECT_EQ(l[1], QString::fromUtf8("\u00e9"));
}

TEST(IStringTest, Queries)
{
    const IString s("Hello hello");
    EXPECT_EQ(s.count("llo"), 2);
    EXPECT_EQ(s.indexOf('l'), 2);
    // The search respects case, so it passes over "Hello" at 0 and finds 6.
    EXPECT_EQ(s.indexOf("hello"), 6);
    EXPECT_EQ(s.indexOf("xyz"), -1);
    EXPECT_EQ(s.lastIndexOf('l'), 9);
    EXPECT_TRUE(s.contains("HELLO", IString::Insensitive));
    EXPECT_FALSE(s.contains("HELLO"));
    EXPECT_TRUE(s.startsWith("hel", IString::Insensitive));
    EXPECT_TRUE(s.endsWith("LO", IString::Insensitive));
    EXPECT_EQ(IString::compare("abc", "ABC", IString::Insensitive), 0);
    EXPECT_LT(IString::compare("abc", "abd"), 0);
    EXPECT_GT(IString("b").compare("A", IString::Insensitive), 0);
}

TEST(IStringTest, PiecesAndEdits)
{
    const IString s("  a  b c ");
    EXPECT_EQ(s.simplified(), "a b c");
    EXPECT_EQ(s.trimmed(), "a  b c");
    EXPECT_EQ(IString("abcdef").mid(2, 3), "cde");
    EXPECT_EQ(IString("abcdef").mid(4), "ef");
    // A start beyond the end gives an empty text, where std::string::substr would throw.
    EXPECT_EQ(IString("abcdef").mid(10), "");
    EXPECT_EQ(IString("abcdef").left(2), "ab");
    EXPECT_EQ(IString("abcdef").right(2), "ef");
    EXPECT_EQ(IString("MiXeD").toLower(), "mixed");
    EXPECT_EQ(IString("MiXeD").toUpper(), "MIXED");
    EXPECT_EQ(IString("ab").leftJustified(4, '.'), "ab..");
    EXPECT_EQ(IString("ab").rightJustified(4, '.'), "..ab");

    const IStringList parts = IString("a,,b").split(',');
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[1], "");
    // Skip drops the empty part between the commas, which split keeps by default.
    EXPECT_EQ(IString("a,,b").split(',', IString::Skip).size(), 2u);
    EXPECT_EQ(IString("a::b").split("::").join("-"), "a-b");

    // Each edit starts from the text the previous one left, so a step cannot be moved or removed
    // without changing the later expectations.
    IString e("hello world");
    e.replace("o", "0");
    EXPECT_EQ(e, "hell0 w0rld");
    e.replace("HELL", "j", IString::Insensitive);
    EXPECT_EQ(e, "j0 w0rld");
    e.remove('0');
    EXPECT_EQ(e, "j wrld");
    e.chop(2);
    EXPECT_EQ(e, "j wr");
    e.insert(1, "!");
    e.prepend('>');
    EXPECT_EQ(e, ">j! wr");
    e.remove(0, 2);
    EXPECT_EQ(e, "! wr");
    e.truncate(1);
    EXPECT_EQ(e, "!");
}

TEST(IStringTest, NumbersAndArg)
{
    bool ok = false;
    EXPECT_EQ(IString(" 42 ").toInt(&ok), 42);
    EXPECT_TRUE(ok);
    // Surrounding spaces are accepted, but a trailing letter makes the whole conversion fail.
    IString("4x").toInt(&ok);
    EXPECT_FALSE(ok);
    EXPECT_DOUBLE_EQ(IString("1.5e3").toDouble(&ok), 1500.0);
    EXPECT_EQ(IString::number(0.5), "0.5");
    // Each arg fills the lowest-numbered placeholder left: "a" turns the pattern into "%2-a", then
    // 7 gives "7-a".
    EXPECT_EQ(IString("%2-%1").arg(IString("a")).arg(int32_t(7)), "7-a");
    EXPECT_EQ(IString("%1").arg(3.14159, 0, 'f', 1), "3.1");
}

TEST(StringListTest, Operators)
{
    StringList a{"x", "y"};
    // The same operator appends a single string or a whole list, in place.
    a << "z" << StringList{"w"};
    a += std::vector<std::string>{"v"};
    const StringList b = a + StringList{"x"};
    // Order and duplicates are kept: "x" appears at both ends.
    EXPECT_EQ(b, (StringList{"x", "y", "z", "w", "v", "x"}));
}

} // namespace
