// The script-aware readers of command lines, on the engine's parser.
#include "tavi/lang/helpers.h"

#include "tavi/lang/language.h"
#include "tavi/lang/tests/testsupport.h"

#include "tavi/src/globalruntime.h"
#include "tavi/src/symbol.h"

#include "module/src/parse.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using kelvor::InputLine;
using kelvor::IParse;
using tavi::Parameter;
using T = tavi::ParameterType;

InputLine line(const QString& text, int number = 7)
{
    return InputLine(text, "cmd.dat", std::uint32_t(number), false, false);
}

// Each test starts from a reset runtime in which the global g holds 5; the expected numbers below
// are worked out from that value.
class Helpers : public testing::Test {
protected:
    void SetUp() override
    {
        tavi::test::reset();
        tavi::lang::inlineCommand("g = 5", {line("@g = 5")}, 2);
    }
};

TEST_F(Helpers, PrefixCodeRunsAndTakesTheLine)
{
    kelvorxd::ParseTavi p(line("@g = g + 1 ; a comment"));
    // Taking the code only strips the "@" and uses up the rest of the line, comment included;
    // nothing has run yet, so g is still 5 here.
    const IString code = tavi::getCodeFromTAVIPrefix(p);
    EXPECT_EQ(code, "g = g + 1 ; a comment");
    EXPECT_FALSE(p.isToken());
    // An assignment gives back empty text, an expression its value as text: g becomes 5 + 1 = 6,
    // and then 6 * 2 reads "12".
    EXPECT_EQ(tavi::taviInlineCommand(code, p.getOriginalInput(), 2), "");
    EXPECT_EQ(tavi::taviInlineCommand("g * 2", p.getOriginalInput(), 2), "12");
    // An error names the command's source and line, and the code's column.
    try {
        // The last argument, 4, is the column that the message reports; the line and the source
        // come from the parser's original input.
        tavi::taviInlineCommand("1 / 0", p.getOriginalInput(), 4);
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Division by zero.\n    In inline code at column 4 at line 7 of "
                               "source cmd.dat.");
    }
}

TEST_F(Helpers, SubstitutionsAndOtherTokens)
{
    kelvorxd::ParseTavi p(line("@g [g + 1] word"));
    Parameter v;
    // A successful read moves past what it took, so the next call meets the bracketed expression,
    // which counts as one substitution despite its spaces: 5 + 1 = 6.
    ASSERT_EQ(tavi::isTaviSubstitution(p, &v), IParse::rcOK);
    EXPECT_EQ(v.asInt(), 5);
    ASSERT_EQ(tavi::isTaviSubstitution(p, &v), IParse::rcOK);
    EXPECT_EQ(v.asInt(), 6);
    // A plain word gives rcBad and stays the current token, so the test has to step over it by
    // hand; past the last token the answer is rcMiss.
    EXPECT_EQ(tavi::isTaviSubstitution(p, &v), IParse::rcBad);
    EXPECT_EQ(p.getToken(), "word");
    p.increment();
    EXPECT_EQ(tavi::isTaviSubstitution(p, &v), IParse::rcMiss);

    kelvorxd::ParseTavi bad(line("@nothing"));
    // An unknown name after "@" throws instead of giving rcBad, and the parser stays on that
    // token.
    EXPECT_THROW(tavi::isTaviSubstitution(bad, &v), Exception);
    EXPECT_EQ(bad.getTokenIndex(), 0);
}

TEST_F(Helpers, ValuesOfEveryKind)
{
    kelvorxd::ParseTavi p(line("5 2.5 (1,2,3) (4,5) on 'two words' word @g [1 + 1]"));
    const std::vector<Parameter> v = tavi::getSymbolArguments(p);
    // Fatal on a mismatch, since the checks below index up to v[8].
    ASSERT_EQ(v.size(), 9u);
    EXPECT_EQ(v[0].asInt(), 5);
    EXPECT_EQ(v[1].asDouble(), 2.5);
    EXPECT_EQ(v[2].asVect3(), DVect3(1, 2, 3));
    EXPECT_EQ(v[3].asVect2(), DVect2(4, 5));
    EXPECT_TRUE(v[4].asBool());
    EXPECT_EQ(v[5].asString(), "two words");
    EXPECT_EQ(v[6].asString(), "word");
    EXPECT_EQ(v[7].asInt(), 5);
    EXPECT_EQ(v[8].asInt(), 2);

    kelvorxd::ParseTavi none(line(""));
    // The 3.5 is a marker: it shows that a miss leaves the result unwritten, while toParameter
    // throws for the same empty line.
    Parameter untouched(3.5);
    EXPECT_EQ(tavi::isParameter(none, &untouched), IParse::rcMiss);
    EXPECT_EQ(untouched.asDouble(), 3.5);
    EXPECT_THROW(tavi::toParameter(none), Exception);
}

TEST_F(Helpers, Symbols)
{
    tavi::lang::define(tavi::test::definition({"define f a", "    return a", "end"}));
    kelvorxd::ParseTavi p(line("@f g nothing"));
    tavi::Symbol* s = nullptr;
    ASSERT_EQ(tavi::isSymbol(p, &s, nullptr, true, true), IParse::rcOK);
    EXPECT_EQ(s->name(), "f");
    EXPECT_EQ(tavi::isSymbol(p, &s, nullptr, true, true), IParse::rcBad); // g is no function
    // This reads g from the same token that was just refused, so a refusal does not consume it;
    // success then moves on to "nothing".
    EXPECT_EQ(tavi::toSymbol(p, nullptr, false, true)->name(), "g");
    try {
        tavi::toSymbol(p);
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "There is no TAVI symbol nothing.");
    }
    EXPECT_EQ(p.getToken(), "nothing");
}

TEST_F(Helpers, TargetsAndArrayIndices)
{
    kelvorxd::ParseTavi p(line("@g fresh 2 3 4 1"));
    Parameter* target = nullptr;
    // The target is the symbol's own value, not a copy, so the assignment through it shows when
    // inline code reads g.
    ASSERT_EQ(tavi::isSymbolOrLocal(p, &target), IParse::rcOK);
    *target = Parameter(std::int64_t(9));
    EXPECT_EQ(tavi::lang::inlineCommand("g", {line("[g]")}, 2), "9");
    // The last argument decides whether a missing symbol is created: false refuses "fresh" and
    // leaves it in place, true makes it from the same token.
    EXPECT_EQ(tavi::isSymbolOrLocal(p, &target, nullptr, false), IParse::rcBad);
    ASSERT_EQ(tavi::isSymbolOrLocal(p, &target, nullptr, true), IParse::rcOK);
    EXPECT_NE(tavi::test::runtime().globalRuntime()->findSymbol("fresh"), nullptr);

    const tavi::Array a =
        Parameter(tavi::lang::evaluateInline("array(2, 3)", {line("x")}, 1)).asArray();
    tavi::ArrayIndex index;
    // Script indices count from 1 and ArrayIndex from 0, so 2 and 3 become 1 and 2. The array's
    // two dimensions set how many tokens are read.
    tavi::getTaviIndices(p, a, &index);
    ASSERT_EQ(index.size(), 2u);
    EXPECT_EQ(index[0], 1u);
    EXPECT_EQ(index[1], 2u);
    // 4 is beyond the first dimension: the parser's error, and the position stays.
    EXPECT_THROW(tavi::getTaviIndices(p, a, &index), Exception);
    EXPECT_EQ(p.getToken(), "4");
}

// While a command section runs, "@name" reads the locals of its function.
TEST_F(Helpers, LocalsOfTheRunningSection)
{
    std::vector<std::int64_t> seen;
    // Stands in for the engine on each command line of the section: a line starting with "@" runs
    // as code, any other records its substitution and may assign to a second token.
    tavi::test::host().engine_ = [&](const InputLine& l) -> IString {
        kelvorxd::ParseTavi p(l);
        if (p.getToken().front() == '@') {
            tavi::taviInlineCommand(tavi::getCodeFromTAVIPrefix(p), p.getOriginalInput(), 2);
            return IString();
        }
        p.increment(); // the command word
        Parameter v;
        if (tavi::isTaviSubstitution(p, &v) != IParse::rcOK)
            return "no value";
        seen.push_back(v.toInt(INT64_MIN, INT64_MAX));
        Parameter* target = nullptr;
        // Only "show @k k" has a second token; writing 100 through it changes the running
        // function's local.
        if (tavi::isSymbolOrLocal(p, &target) == IParse::rcOK)
            *target = Parameter(std::int64_t(100));
        return IString();
    };
    tavi::lang::define(
        tavi::test::definition({"define f n", "    local k", "    k = n * 2", "    command",
                                "        show @k k", "        show @g", "        show [k + g]",
                                "        @k = k + 1", "    endcommand", "    return k", "end"}));
    // With n = 4, k starts at 8 and is recorded, then set to 100; g gives 5, k + g gives 105, and
    // the "@" line raises k to the returned 101.
    EXPECT_EQ(tavi::lang::inlineCommand("f(4)", {line("[f(4)]")}, 2), "101");
    EXPECT_EQ(seen, (std::vector<std::int64_t>{8, 5, 105}));
    // Outside the section, k is nothing.
    EXPECT_THROW(tavi::lang::inlineCommand("k", {line("[k]")}, 2), Exception);
}

} // namespace
