// What scripts cannot show about the language: definitions as the engine hands them over,
// redefinition as the symbol container sees it, calls from the engine, listings, and the
// state the runtime is left in after errors and interrupts.
#include "tavi/lang/language.h"

#include "tavi/lang/tests/testsupport.h"
#include "tavi/lang/vm.h"

#include "tavi/src/globalruntime.h"
#include "tavi/src/symbol.h"

#include "utility/interface/itextoutput.h"
#include "utility/src/interruptexception.h"
#include "base/tests/errorof.h"
#include "base/tests/germanlocale.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using kelvor::test::errorOf;
using tavi::Parameter;
using tavi::test::definition;

class Language : public testing::Test {
protected:
    void SetUp() override { tavi::test::reset(); }
    tavi::GlobalRuntime& g() { return *tavi::test::runtime().globalRuntime(); }
    IString run(const std::string& code)
    {
        return tavi::lang::inlineCommand(IString(code),
                                         {kelvor::InputLine("", "test", 1, false, false)}, 1);
    }
    // f, whose command line redefines f (as "return 2") while it runs; f then returns 30.
    static void defineSelfRedefining()
    {
        tavi::test::host().engine_ = [](const kelvor::InputLine&) -> IString {
            tavi::lang::define(definition({"define f", "    return 2", "end"}));
            return IString();
        };
        tavi::lang::define(
            definition({"define f", "    local x", "    x = [1, 2, 3]", "    command",
                        "        redefine", "    endcommand", "    return x[3] * 10", "end"}));
    }
};

TEST_F(Language, DefinitionErrorsNameTheirPlace)
{
    struct Case {
        std::vector<std::string> lines;
        std::string message;
    };
    const Case cases[] = {
        {{"define f", "    return 1", "end", "x = 2"},
         "Nothing but comments may follow 'end'.\n    In function f at line 4 of source test."},
        {{"define f", "    return 1"}, "The definition has no 'end'."},
        {{"define if a", "end"}, "'if' is a keyword and cannot name a function."},
        {{"define size a", "end"}, "'size' is a built-in and cannot name a function."},
        {{"define test.cell a", "end"}, "'test.cell' cannot name a function"},
        {{"define test_ok a a", "end"}, "The argument a is given twice."},
        {{"define f", "    x = (1", "end"},
         "Expected ')', found end of line.\n    In function f "
         "at line 2 of source test."},
        {{"define f", "    loop for i = 1", "    endloop", "end"}, "Expected ',', found end"},
        {{"define f", "  endif", "end"}, "'endif' without its block."},
        {{"define f", "  x = 1 &"}, "A continued line has no line after it."},
    };
    for (const Case& c : cases) {
        const std::string what = errorOf([&] { tavi::lang::define(definition(c.lines)); });
        EXPECT_NE(what.find(c.message), std::string::npos) << what;
    }
    // Nothing was made by the failed definitions.
    EXPECT_EQ(g().findSymbol("f"), nullptr);
    EXPECT_EQ(g().findSymbol("x"), nullptr);
}

TEST_F(Language, HeaderForms)
{
    tavi::lang::define(definition({"tavi define f a b", "    return a - b", "end"}));
    tavi::FunctionInfo continued = definition({"define h a &", "  b", "    return a * b", "end"});
    continued.arguments_ = {"a", "b"};
    tavi::lang::define(continued);
    tavi::FunctionInfo bare = definition({"    return 42", "end"});
    bare.name_ = "k";
    tavi::lang::define(bare);
    EXPECT_EQ(run("f(5, 2) + h(2, 3) + k()"), "51");
    tavi::lang::define(definition({"tavi operator op(a, b)", "    return a + b", "end"}));
    EXPECT_TRUE(g().findSymbol("op")->isOperator());
    EXPECT_EQ(run("op(1, 2)"), "3");
}

class Recorder : public tavi::SymbolObserver {
public:
    explicit Recorder(std::vector<std::string>* log) : log_(log) {}
    void symbolAdded(tavi::Symbol* s) override { log_->push_back("+" + s->name()); }
    void symbolRemoved(tavi::Symbol* s) override { log_->push_back("-" + s->name()); }
    kelvor::IContainer* container() noexcept override { return nullptr; }

private:
    std::vector<std::string>* log_;
};

TEST_F(Language, RedefinitionKeepsTheSymbolAndIsAnnounced)
{
    tavi::lang::define(definition({"define f", "    return 1", "end"}));
    tavi::Symbol* s = g().findSymbol("f");
    std::vector<std::string> log;
    g().setSymbolObserver(std::make_unique<Recorder>(&log));
    log.clear();
    tavi::lang::define(definition({"define f a", "    return a", "end"}));
    tavi::lang::define(definition({"define other", "    return 0", "end"}));
    const std::vector<std::string> seen = log;
    g().setSymbolObserver(nullptr);
    EXPECT_EQ(g().findSymbol("f"), s);
    EXPECT_EQ(s->argumentNames().size(), 1u);
    EXPECT_EQ(seen, (std::vector<std::string>{"-f", "+f", "+other"}));
}

// A function that redefines itself while it runs finishes with the code it started with.
TEST_F(Language, RedefinedWhileRunning)
{
    defineSelfRedefining();
    EXPECT_EQ(run("f()"), "30");
    EXPECT_EQ(run("f()"), "2");
}

// The same when the engine calls the function itself, so that no script frame holds it.
TEST_F(Language, RedefinedWhileCalledByTheEngine)
{
    defineSelfRedefining();
    tavi::Symbol* s = g().findSymbol("f");
    Parameter r;
    s->execute({}, &r);
    EXPECT_TRUE(r.is(tavi::ParameterType::Int) && r.asInt() == 30);
    s->execute({}, &r);
    EXPECT_TRUE(r.is(tavi::ParameterType::Int) && r.asInt() == 2);
}

TEST_F(Language, CalledByTheEngine)
{
    tavi::lang::define(definition({"define f a b", "    return a + b", "end"}));
    tavi::Symbol* s = g().findSymbol("f");
    Parameter r;
    s->execute({Parameter(std::int64_t(2)), Parameter(0.5)}, &r);
    EXPECT_EQ(r.asDouble(), 2.5);
    // The function's symbol does not take its result.
    EXPECT_TRUE(s->value().is(tavi::ParameterType::Int) && s->value().asInt() == 0);
    EXPECT_EQ(errorOf([&] { s->execute({Parameter(std::int64_t(1))}, &r); }),
              "f takes 2 arguments (1 given).");
}

class Text : public kelvor::ITextOutput {
public:
    void output(const QString& t) override { text_ += t.toStdString(); }
    void setLocalPaginationOn(const QString&) override {}
    void setLocalPaginationOff() override {}
    void setRecordHeader(bool) override {}
    void header(const QString&) override {}
    std::string text_;
};

TEST_F(Language, Listings)
{
    tavi::lang::define(definition(
        {"define f a", "    local b", "    b = a + 1", "    return b", "end"}, "x.dat", 10));
    Text out;
    tavi::lang::printCode(g().findSymbol("f"), &out);
    EXPECT_EQ(out.text_,
              "function f (1 arguments, 1 locals, 2 registers) of source x.dat, lines 11 "
              "to 14\n"
              "  registers: 0=a 1=b\n"
              "   1 [  12] ADDK      1 0 0  ; 1\n"
              "   2 [  13] RETURN    1\n"
              "   3 [  14] RETURN0   \n");
    const IStringList two = tavi::lang::listInstructions(*g().findSymbol("f"), 2, 99);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0], "   2 [  13] RETURN    1");
}

TEST_F(Language, ErrorsAndInterruptsLeaveTheRuntimeReady)
{
    tavi::lang::define(definition({"define deep n", "    return deep(n + 1)", "end"}));
    tavi::lang::define(definition({"define spin", "    loop while true", "    endloop", "end"}));
    EXPECT_NE(errorOf([&] { run("deep(1)"); }).find("Stack overflow"), std::string::npos);
    EXPECT_FALSE(tavi::vm::running());
    tavi::test::host().interruptIn_ = 2;
    EXPECT_THROW(run("spin()"), kelvor::InterruptException);
    EXPECT_FALSE(tavi::vm::running());
    // With polling off, nothing is asked (the loop ends by its own error instead).
    g().polling(false);
    tavi::test::host().interruptIn_ = 1;
    tavi::lang::define(
        definition({"define stop", "    local n", "    n = 0", "    loop while true",
                    "        n = n + 1", "        if n > 5000", "            return 1 / 0",
                    "        endif", "    endloop", "end"}));
    EXPECT_EQ(errorOf([&] { run("stop()"); }).substr(0, 17), "Division by zero.");
    g().polling(true);
    tavi::test::host().interruptIn_ = -1;
    EXPECT_EQ(run("1 + 1"), "2");
}

// Writing an element of a script's own list: 1 to size replaces, size + 1 appends where the
// element ends the target, any other index is an error that leaves the list as it was. A list
// under an intrinsic's target follows List::getForSet instead.
TEST_F(Language, ListElementWritesFollowOneRule)
{
    const std::vector<std::vector<std::string>> functions = {
        {"define setLocal i", "    local l", "    l = [0, 0, 0]", "    l[i] = 9", "    return l",
         "end"},
        {"define addLocal i", "    local l", "    l = [0, 0, 0]", "    l[i] += 9", "    return l",
         "end"},
        {"define setGlobal i", "    global g", "    g = [0, 0, 0]", "    g[i] = 9", "    return g",
         "end"},
        {"define setCell i", "    test.cell(1) = [0, 0, 0]", "    test.cell(1)[i] = 9",
         "    return test.cell(1)", "end"},
        {"define addCell i", "    test.cell(1) = [0, 0, 0]", "    test.cell(1)[i] += 9",
         "    return test.cell(1)", "end"},
        {"define nestGlobal i", "    global g", "    g = [[0], [0], [0]]", "    g[i][1] = 9",
         "    return g", "end"},
        {"define nestCell i", "    test.cell(1) = [[0], [0], [0]]", "    test.cell(1)[i][1] = 9",
         "    return test.cell(1)", "end"},
    };
    for (const auto& lines : functions)
        tavi::lang::define(definition(lines));
    struct Form {
        const char* function;
        const char* holder; // where the list is seen after an error ("" for a local)
        bool nested;
        bool intrinsic; // the list sits under an intrinsic's target
    };
    const Form forms[] = {
        {"setLocal", "", false, false},
        {"addLocal", "", false, false},
        {"setGlobal", "g", false, false},
        {"setCell", "test.cell(1)", false, true},
        {"addCell", "test.cell(1)", false, true},
        {"nestGlobal", "g", true, false},
        {"nestCell", "test.cell(1)", true, true},
    };
    // A list literal is the list after the write, any other text the start of the error. The
    // language's own writes are strict; under an intrinsic's target a list is written as
    // List::getForSet does (below 1 inserts a first element, past the end appends, and the
    // new element, an integer, takes no further index).
    struct Case {
        const char* index;
        const char* flat;
        const char* nested;
        const char* cell;
        const char* cellNested;
    };
    const char* const noIndex = "A integer cannot be indexed.";
    const Case cases[] = {
        {"0", "Index 0 is out of range: the list has 3 elements.",
         "Index 0 is out of range: the list has 3 elements.", "[9, 0, 0, 0]", noIndex},
        {"1", "[9, 0, 0]", "[[9], [0], [0]]", "[9, 0, 0]", "[[9], [0], [0]]"},
        {"3", "[0, 0, 9]", "[[0], [0], [9]]", "[0, 0, 9]", "[[0], [0], [9]]"},
        {"4", "[0, 0, 0, 9]", "Index 4 is out of range: the list has 3 elements.",
         "[0, 0, 0, 9]", noIndex},
        {"5", "Index 5 is out of range: the list has 3 elements.",
         "Index 5 is out of range: the list has 3 elements.", "[0, 0, 0, 9]", noIndex},
        {"-1", "Index -1 is out of range: the list has 3 elements.",
         "Index -1 is out of range: the list has 3 elements.", "[9, 0, 0, 0]", noIndex},
    };
    for (const Case& c : cases) {
        for (const Form& f : forms) {
            const std::string want = f.intrinsic ? (f.nested ? c.cellNested : c.cell)
                                                 : (f.nested ? c.nested : c.flat);
            const std::string call = std::string(f.function) + "(" + c.index + ")";
            if (want[0] == '[') {
                EXPECT_EQ(errorOf([&] { run("test.equal(" + call + ", " + want + ")"); }), "")
                    << call;
                continue;
            }
            EXPECT_EQ(errorOf([&] { run(call); }).substr(0, want.size()), want) << call;
            if (*f.holder) {
                const std::string before = f.nested ? "[[0], [0], [0]]" : "[0, 0, 0]";
                EXPECT_EQ(errorOf([&] {
                              run(std::string("test.equal(") + f.holder + ", " + before + ")");
                          }),
                          "")
                    << call;
            }
        }
    }
}

TEST_F(Language, InputForScripts)
{
    tavi::test::host().inputs_ = {"first", "12"};
    EXPECT_EQ(run("input(\"name?\")"), "first");
    EXPECT_EQ(run("int(input()) + 1"), "13");
    EXPECT_NE(errorOf([&] { run("input(\"more?\")"); }).find("No input"), std::string::npos);
}

// Numbers read the same whatever the C locale: under a German locale (decimal comma) "1.5"
// is one and a half.
TEST_F(Language, NumbersDoNotDependOnTheLocale)
{
    std::string sum;
    std::string half;
    {
        testing_locale::GermanLocale german;
        if (!german.active())
            GTEST_SKIP() << german.why();
        // The locale is in force: the C library reads a decimal comma.
        EXPECT_EQ(std::strtod("1,5", nullptr), 1.5);
        sum = run("1.5 + 2e-1 + .25");
        half = run("type(0.5)");
    }
    EXPECT_EQ(sum, "1.95");
    EXPECT_EQ(half, "float");
}

// Where a definition ends, as its lines come in: block words counted, command sections and
// continued lines holding none, a line the lexer refuses opening nothing.
TEST(DefinitionGatherer, FindsTheEndThatClosesNoBlock)
{
    struct Case {
        std::vector<const char*> lines; // after the header
        int end;                        // the index of the line that ends the definition
    };
    const Case cases[] = {
        {{"if x < 0", "    x = 1", "end", "return x", "end"}, 4},
        {{"if x = 1 then y = 2", "end"}, 1},
        {{"if x = 1 then ; a comment", "end_if", "end"}, 2},
        {{"loop i (1, 3)", "    caseof i", "    case 1", "        section", "        end",
          "    endcase", "end", "end"},
         7},
        {{"command", "    end", "endcommand", "end"}, 3},
        {{"x = 1 + &", "end", "end"}, 2},
        {{"loop while x ... ; dots. in a comment", "    < 3", "end", "end"}, 3},
        {{"s = 'not closed", "end"}, 1},
        {{"end_if", "end"}, 1},
    };
    for (const Case& c : cases) {
        tavi::lang::DefinitionGatherer gather;
        int end = -1;
        for (int i = 0; i < int(c.lines.size()) && end < 0; ++i)
            if (gather.addLine(QString::fromUtf8(c.lines[std::size_t(i)])))
                end = i;
        EXPECT_EQ(end, c.end) << c.lines.front();
    }
}

} // namespace
