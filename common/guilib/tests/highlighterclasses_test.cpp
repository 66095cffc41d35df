// The highlighter's line state and character classes: packing and block levels, class strings
// of command and tavi lines with the built-in operator set and with the scripting runtime
// bound, token spans.
#include "guilib/src/highlighter.h"

#include "tavi/src/main.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using LineState = CommonHighlightInfo::LineState;

// Sets the depth alone and leaves the per-level tavi flags at 0, so levels 2 to 11 start as
// command blocks. Level 1 counts as tavi whatever the flags say, which is why atLevel(1) is enough
// for a tavi line further down.
LineState atLevel(unsigned level)
{
    LineState ls;
    ls.nestLevel_ = level;
    return ls;
}

TEST(LineStateTest, PackingAndBlocks)
{
    // Packs to the documented bits and back.
    LineState ls;
    // The expected sum: 5 << 16 is 327680, the continuation bit adds 16384, depth 3 in the four
    // bits from bit 10 adds 3072 and the level 2 flag adds 512, together 347648.
    ls.lineNumber_ = 5;
    ls.isContinued_ = 1;
    ls.nestLevel_ = 3;
    ls.blockIsTavi2_ = 1;
    EXPECT_EQ(int(ls), 347648);
    LineState back;
    CommonHighlightInfo::intToLineState(347648, &back);
    EXPECT_EQ(int(back), 347648);
    EXPECT_EQ(back.lineNumber_, 5u);
    EXPECT_EQ(back.isContinued_, 1u);
    EXPECT_EQ(back.isTitleLine_, 0u);
    EXPECT_EQ(back.nestLevel_, 3u);
    EXPECT_EQ(back.blockIsTavi2_, 1u);
    EXPECT_EQ(back.blockIsTavi3_, 0u);

    // Lines from 32768 on pack negative and still unpack to what was stored.
    for (unsigned line : {32768u, 40000u, 65535u}) {
        SCOPED_TRACE(line);
        LineState big;
        // The line number fills the upper 16 bits, so 32768 lands on the sign bit of the int.
        // Unpacking must not let that sign spread into the value.
        big.lineNumber_ = line;
        big.isTitleLine_ = 1;
        big.nestLevel_ = 6;
        big.blockIsTavi6_ = 1;
        big.blockIsTavi11_ = 1;
        const int packed = big;
        EXPECT_LT(packed, 0);
        LineState out;
        CommonHighlightInfo::intToLineState(packed, &out);
        EXPECT_EQ(out.lineNumber_, line);
        EXPECT_EQ(out.isTitleLine_, 1u);
        EXPECT_EQ(out.isContinued_, 0u);
        EXPECT_EQ(out.nestLevel_, 6u);
        EXPECT_TRUE(out.isInTAVI());
        EXPECT_EQ(out.blockIsTavi11_, 1u);
        EXPECT_EQ(out.blockIsTavi5_, 0u);
        EXPECT_EQ(int(out), packed);
    }

    // Each level flag has its own bit.
    for (unsigned level = 2; level <= 11; ++level) {
        SCOPED_TRACE(level);
        LineState one;
        one.setLevelFlag(level, true);
        // Level 2 owns bit 9 and level 11 owns bit 0. Comparing the whole int also shows that
        // setting one flag touches no other field.
        EXPECT_EQ(int(one), 1 << (11 - level));
    }
}

// The depth is a four-bit counter, so opening at 15 gives 0 and closing at 0 gives 15. Level 0 is
// command; level 1 and the levels past 11 have no flag and read as tavi. A function level is a
// tavi level whose parent is a command level.
TEST(LineStateTest, BlockLevels)
{
    struct Case {
        const char* what;
        LineState start;
        std::vector<int> steps; // +1 open a tavi block, 0 open a command block, -1 close
        unsigned level;
        bool inTavi;
        bool functionLevel;
    };
    // Depth 2 in two forms: with its flag clear the parent is a command block, with it set a tavi
    // block. A tavi block at level 3 is a function level over the first and not over the second.
    LineState commandAt2 = atLevel(2);
    LineState taviAt2 = atLevel(2);
    taviAt2.blockIsTavi2_ = 1;
    LineState commandAt11 = atLevel(11);
    const Case cases[] = {
        {"top level", {}, {}, 0, false, false},
        {"close at 0 wraps to a tavi level", {}, {-1}, 15, true, false},
        {"open at 15 wraps to the top", atLevel(15), {+1}, 0, false, false},
        {"a command block at 0 opens level 1, always tavi", {}, {0}, 1, true, true},
        {"level 2 under level 1 is no function level", atLevel(1), {+1}, 2, true, false},
        {"tavi at 4, closed, reopened as command", atLevel(3), {+1, -1, 0}, 4, false, false},
        {"tavi at 3 over command 2", commandAt2, {+1}, 3, true, true},
        {"tavi at 3 over tavi 2", taviAt2, {+1}, 3, true, false},
        {"command at 3 over command 2", commandAt2, {0}, 3, false, false},
        {"12 over command 11", commandAt11, {0}, 12, true, true},
        {"13 is never a function level", atLevel(12), {0}, 13, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Works on a copy, because the table is const while openBlock() and closeBlock() change
        // the state they are called on.
        LineState ls = c.start;
        for (int step : c.steps) {
            if (step < 0)
                ls.closeBlock();
            else
                ls.openBlock(step > 0);
        }
        EXPECT_EQ(ls.nestLevel_, c.level);
        EXPECT_EQ(ls.isInTAVI(), c.inTavi);
        EXPECT_EQ(ls.isInCommand(), !c.inTavi);
        EXPECT_EQ(ls.isTaviFunctionLevel(), c.functionLevel);
    }
}

QByteArray classes(const QString& text, const LineState& ls, const tavi::IMain* runtime)
{
    // One byte more than the text holds the terminator, which chop(1) removes again, so the result
    // has one class character for each character of text. A position that categorizeText() leaves
    // unwritten keeps its blank and fails the comparison, as no expected string contains a blank.
    QByteArray fmt(text.size() + 1, ' ');
    fmt[text.size()] = '\0';
    Highlighter::categorizeText(text, text.size(), ls, fmt, runtime);
    fmt.chop(1);
    return fmt;
}

// In the expected strings t marks word text, d a blank, a double quote quoted text, a comma a
// separator, a semicolon a comment, O an operator and @ the outer brackets of an expression.
struct ClassCase {
    const char* what;
    const char* text;
    bool tavi; // the line starts in a tavi block
    const char* expected;
};

// Lines whose classes do not depend on which operator set decides.
const ClassCase commonClassCases[] = {
    {"escaped quote stays inside", R"("a\"b" c)", false, R"(""""""dt)"},
    {"doubly escaped quote closes", R"("a\\" b")", false, R"("""""dt")"},
    {"single quotes", R"(x 'a;b' y)", false, R"(td"""""dt)"},
    {"continuation between letters", "a&b", false, "t&t"},
    {"continuation in tavi", "a&b", true, "t&t"},
    {"separators", "f(a,b)=c", false, "t,t,t,,t"},
    {"exponent sign is part of the number", "1.5e-3", true, "tttttt"},
    {"minus is an operator", "x-3", true, "tOt"},
    {"minus touches the word at a command level", "x-3", false, "ttt"},
    {"less-than separates at a command level", "x<5", false, "t,t"},
    {"comment inside brackets leaves it open", "[a;b]", false, "@t;;;"},
    {"nested brackets are one expression", "[[a]b]", false, "@OtOt@"},
    {"empty brackets", "[]", false, "@@"},
    {"conversion-tool comment", ";%%x", false, ";%%%"},
    {"blank before the pair is a plain comment", "; %%", false, ";;;;"},
    {"conversion-tool pair in a line", "a%%b", false, "t%%t"},
    {"empty line", "", false, ""},
};

class ClassifierWith : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        // With the parameter false the pointer stays null, and that null is what categorizeText()
        // gets for the built-in operator set.
        if (GetParam())
            runtime_ = std::make_unique<tavi::Main>();
    }
    const tavi::IMain* runtime() const { return runtime_.get(); }
    std::unique_ptr<tavi::Main> runtime_;
};

TEST_P(ClassifierWith, ClassStrings)
{
    for (const auto& c : commonClassCases) {
        SCOPED_TRACE(c.what);
        // Depth 1 is tavi and depth 0 is command, so the row's flag picks the language without
        // setting a level flag.
        EXPECT_EQ(classes(QString::fromUtf8(c.text), c.tavi ? atLevel(1) : LineState(), runtime()),
                  QByteArray(c.expected));
    }
    // Both characters of <= are operators at a tavi level.
    EXPECT_EQ(classes("x<=5", atLevel(1), runtime()), QByteArray("tOOt"));
    // At a command level the same two characters come out as separators, as the single < does in
    // the table.
    EXPECT_EQ(classes("x<=5", LineState(), runtime()), QByteArray("t,,t"));
}

INSTANTIATE_TEST_SUITE_P(Highlighter, ClassifierWith, ::testing::Values(false, true),
                         [](const auto& param) {
                             // Names the instances ClassStrings/BuiltIn and ClassStrings/Runtime
                             // instead of numbering them. Googletest takes letters, digits and
                             // underscores here, and the names must differ.
                             return std::string(param.param ? "Runtime" : "BuiltIn");
                         });

TEST(HighlighterClassesTest, BuiltInOperatorSet)
{
    // The characters left out matter as much as those listed: the loop over 0 to 127 also fails if
    // '!', '.' or ':' is taken for an operator.
    const QString set = QStringLiteral("%&()*+,-/<=>[]^{|}~#");
    for (int u = 0; u < 128; ++u)
        EXPECT_EQ(Highlighter::isPythonOperator(QChar(u)), set.contains(QChar(u))) << u;
    // U+2212 is the typographic minus sign, which looks like '-' but lies outside ASCII.
    EXPECT_FALSE(Highlighter::isPythonOperator(QChar(0x2212)));
}

TEST(HighlighterClassesTest, TokenMarkers)
{
    using Spans = QList<QPair<int, int>>;
    struct Case {
        const char* line;
        Spans spans;
    };
    // Both ends of a span are inclusive, so "word" gives 0 to 3. Brackets do not nest here: in
    // "[a[b]c]" the first ] at 4 ends the span, and "c]" becomes a second one from 5 to 6. A quote
    // that is never closed runs to the last character.
    const Case cases[] = {
        {"a 'b c' [d]", {{0, 0}, {2, 6}, {8, 10}}},
        {"", {}},
        {"  ", {}},
        {"f(x=1, y)", {{0, 0}, {2, 2}, {4, 4}, {7, 7}}},
        {"ab\"c d\"e", {{0, 1}, {2, 6}, {7, 7}}},
        {R"("a\" b" c)", {{0, 6}, {8, 8}}},
        {"[a[b]c]", {{0, 4}, {5, 6}}},
        {"'open to the end", {{0, 15}}},
        {"word", {{0, 3}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(Highlighter::getTokenMarkers(QString::fromUtf8(c.line)), c.spans);
    }
}

} // namespace
