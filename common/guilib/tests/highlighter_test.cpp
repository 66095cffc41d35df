// The command highlighter's line pass, through a subclass that records what the pass decides
// (styles per character, stored states, fold levels, markers): command, title and tavi words,
// blocks and folds, continuations, inline tavi, numbers, the switches, command words read from a
// fake grammar, and a file past 32768 lines.
#include "guilib/src/highlighter.h"

#include "guihost/src/fakeprogram.h"

#include "guiengine/src/guiprogram.h"
#include "guilib/src/highlightinfo.h"
#include "guilib/src/kelvorapplication.h"
#include "viewgrund/tests/suiteapplication.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace kelvorxd;
using namespace kelvorxd::test;

namespace {

// Colours lines top to bottom as a widget would, keeping what the pass hands over per line.
class RecordingHighlighter final : public Highlighter {
public:
    using Highlighter::Highlighter;

    std::vector<std::vector<int>> styles_; // per line, per character; -1 unstyled
    std::vector<int> states_;
    std::vector<int> levels_;      // fold level, 0x2000 set on a header
    std::vector<std::string> markers_; // "H" header, "29" inside a fold, "28" tail, "-" none
    std::vector<bool> continued_;  // continuation marker shown
    bool local_ = true;

    void run(const QStringList& lines)
    {
        const size_t n = size_t(lines.size());
        styles_.assign(n, {});
        states_.assign(n, 0);
        levels_.assign(n, 0);
        markers_.assign(n, "");
        continued_.assign(n, false);
        for (size_t i = 0; i < n; ++i) {
            current_ = int(i);
            const QString text = lines[int(i)] + QLatin1Char('\n');
            styles_[i].assign(size_t(text.size()), -1);
            highlightBlock(text);
        }
    }
    unsigned level(int line) const
    {
        LineState ls;
        intToLineState(states_[size_t(line)], &ls);
        return ls.nestLevel_;
    }

    int previousBlockState() override { return current_ == 0 ? -1 : states_[size_t(current_ - 1)]; }
    void setCurrentBlockState(int s) override { states_[size_t(current_)] = s; }
    void setFormat(int start, int count, Format f) override { fill(start, count, f); }
    void setDefaultFormat(int start, int count) override { fill(start, count, DefaultFormat); }
    void setErrorFormat(int, int, int) override {}
    void setNestingLevel(int line, int level, bool isHeader, bool) override
    {
        levels_[size_t(line)] = level | (isHeader ? 0x2000 : 0);
    }
    int getNestingLevel(int line, bool* isHeader) override
    {
        *isHeader = levels_[size_t(line)] & 0x2000;
        return levels_[size_t(line)] & 0xFFF;
    }
    void setFoldingMarker(int line, int level, bool isHeader, bool, bool isTail) override
    {
        markers_[size_t(line)] = isHeader ? "H" : isTail ? "28" : level > 0 ? "29" : "-";
    }
    void showContinuationLineMarker(int line, bool c) override { continued_[size_t(line)] = c; }
    bool localSyntaxHighlightingEnabled() override { return local_; }
    int currentLine() override { return current_; }

private:
    void fill(int start, int count, int f)
    {
        auto& s = styles_[size_t(current_)];
        for (int k = start; k < start + count && k < int(s.size()); ++k)
            s[size_t(k)] = f;
    }
    int current_ = 0;
};

// The styles of the characters of one line, as a compact string of numbers per run:
// "0:0-4 20:5 6:6-10".
std::string runs(const std::vector<int>& s, bool withEol = false)
{
    std::string out;
    const size_t n = withEol ? s.size() : s.size() - 1;
    for (size_t i = 0; i < n;) {
        size_t j = i;
        while (j + 1 < n && s[j + 1] == s[i])
            ++j;
        if (!out.empty())
            out += ' ';
        out += std::to_string(s[i]) + ':' + std::to_string(i);
        if (j > i)
            out += '-' + std::to_string(j);
        i = j + 1;
    }
    return out;
}

class HighlighterTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { suite_.start("highlighter_test"); }
    static void TearDownTestSuite() { suite_.stop(); }
    void SetUp() override { info_ = std::make_unique<HighlightInfo>(); }

    static inline guitest::SuiteApplication<KelvorApplication> suite_;
    std::unique_ptr<HighlightInfo> info_;
};

TEST_F(HighlighterTest, StylesOfCommandTitleAndTaviLines)
{
    const struct {
        QStringList lines;
        int line;            // the line whose styles are checked
        std::string styles; // without the line end
    } cases[] = {
        {{"model cycle 1000"}, 0, "0:0-4 20:5 6:6-10 20:11 14:12-15"},
        {{"mo so"}, 0, "0:0-1 20:2 6:3-4"},
        {{"cycle 100"}, 0, "0:0-4 20:5 14:6-8"},
        {{"program quit"}, 0, "0:0-6 20:7 5:8-11"},
        {{"set stop 1"}, 0, "0:0-2 20:3 1:4-7 20:8 14:9"},
        {{"tavi define f"}, 0, "8:0-3 20:4 8:5-10 20:11 11:12"},
        {{"set on yes"}, 0, "0:0-2 20:3 16:4-5 20:6 16:7-9"},
        // A title word alone makes the whole next line title text.
        {{"title", "model ; x"}, 1, "7:0-8"},
        {{"title ; c", "x"}, 1, "0:0"},
        {{"title x", "x"}, 1, "0:0"},
        {{"heading  ", "a [b]"}, 1, "7:0-4"},
        // Blocks: define and end are 8, the names inside follow the tavi rules.
        {{"define area", "a = 1", "end"}, 0, "8:0-5 20:6 11:7-10"},
        {{"define area", "a = 1", "end"}, 1, "11:0 20:1 12:2 20:3 14:4"},
        {{"define area", "a = 1", "end"}, 2, "8:0-2"},
        {{"define f", "b = math.sin(x) + q.r"}, 1,
         "11:0 20:1 12:2 20:3 18:4-11 12:12 11:13 12:14 20:15 12:16 20:17 18:18-20"},
        // Inline tavi in a command line: both brackets 11; after "[]" the tavi rules go on.
        {{"set [x] a"}, 0, "0:0-2 20:3 11:4-6 20:7 1:8"},
        {{"set [] a"}, 0, "0:0-2 20:3 11:4-5 20:6 11:7"},
        // Numbers, separators, comments, strings.
        {{"+"}, 0, "14:0"},
        {{"."}, 0, "15:0"},
        {{"set x=1.5e-3, 'a b' ;; c"}, 0, "0:0-2 20:3 1:4 2:5 15:6-11 2:12 20:13 13:14-18 20:19 4:20-23"},
        // Continuations: no first word on the next line.
        {{"set a &", "stop end"}, 1, "1:0-3 20:4 1:5-7"},
        {{"set a...  ; c", "quit"}, 0, "0:0-2 20:3 1:4 7:5-7 20:8-9 3:10-12"},
        {{"set a...  ; c", "quit"}, 1, "1:0-3"},
        // In a tavi block '&' is an operator; "..." continues.
        {{"define f", "x = 1 &", "end"}, 1, "11:0 20:1 12:2 20:3 14:4 20:5 12:6"},
        {{"define f", "x = 1 ...", "end"}, 2, "9:0-2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines.join(QLatin1String(" | ")).toStdString());
        RecordingHighlighter h(info_.get());
        h.run(c.lines);
        EXPECT_EQ(runs(h.styles_[size_t(c.line)]), c.styles);
    }
}

TEST_F(HighlighterTest, BlocksFoldsAndMarkers)
{
    {
        RecordingHighlighter h(info_.get());
        h.run({"define area", "a = 1", "end"});
        EXPECT_EQ(h.levels_, (std::vector<int>{0x2000, 1, 0}));
        EXPECT_EQ(h.markers_, (std::vector<std::string>{"H", "29", "28"}));
        EXPECT_EQ(h.level(0), 1u);
        EXPECT_EQ(h.level(2), 0u);
    }
    // One-line conditionals open no block; the others do.
    const struct {
        const char* line;
        unsigned level;
    } ifs[] = {
        {"if x = 1 then y = 2", 1}, {"if x = 1 then", 2}, {"if x = 1 then ; c", 2},
        {"if x = 1", 2},           {"IF x THEN", 2},      {"loop n (1,2)", 2},
        {"end_loop", 0},           {"command", 2},
    };
    for (const auto& c : ifs) {
        SCOPED_TRACE(c.line);
        RecordingHighlighter h(info_.get());
        h.run({"define f", QString::fromLatin1(c.line)});
        EXPECT_EQ(h.level(1), c.level);
    }
    {
        // A continued line's structural words do not count; the marker shows on it.
        RecordingHighlighter h(info_.get());
        h.run({"define f", "x = 1 ...", "end", "end"});
        EXPECT_EQ(h.level(2), 1u);
        EXPECT_EQ(h.level(3), 0u);
        EXPECT_EQ(h.continued_, (std::vector<bool>{false, false, true, false}));
    }
    {
        // An end word at level 0 wraps to 15, a tavi level: the next line follows the tavi rules.
        RecordingHighlighter h(info_.get());
        h.run({"endcommand", "a"});
        EXPECT_EQ(h.level(0), 15u);
        EXPECT_EQ(runs(h.styles_[1]), "11:0");
    }
    {
        // A command block inside a tavi block goes back to the command rules.
        RecordingHighlighter h(info_.get());
        h.run({"define f", "command", "model solve", "endcommand", "end"});
        EXPECT_EQ(runs(h.styles_[2]), "0:0-4 20:5 6:6-10");
        EXPECT_EQ(h.level(3), 1u);
        EXPECT_EQ(runs(h.styles_[3]), "9:0-9");
    }
}

TEST_F(HighlighterTest, SwitchesAndMissingSettings)
{
    const QStringList lines = {"define area", "a = 1", "end"};
    RecordingHighlighter on(info_.get());
    on.run(lines);
    RecordingHighlighter off(info_.get());
    off.local_ = false;
    off.run(lines);
    for (size_t i = 0; i < 3; ++i)
        for (int s : off.styles_[i])
            EXPECT_EQ(s, int(CommonHighlightInfo::DefaultFormat));
    EXPECT_EQ(off.states_, on.states_);
    EXPECT_EQ(off.levels_, on.levels_);

    info_->setCodeFoldingEnabled(false);
    RecordingHighlighter unfolded(info_.get());
    unfolded.run(lines);
    EXPECT_EQ(unfolded.levels_, (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(unfolded.states_, on.states_);

    RecordingHighlighter orphan(info_.get());
    info_.reset();
    orphan.run(lines);
    EXPECT_EQ(orphan.styles_[0], std::vector<int>(12, -1));
    EXPECT_EQ(orphan.states_, (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(orphan.markers_[0], "");
}

TEST_F(HighlighterTest, CommandWordsFromTheGrammar)
{
    FakeProgram program;
    GuiProgram::global_->setProgram(&program);
    // "model" needs three letters in this grammar; cycle and solve are not in it.
    program.kernel().expand_ = [](const QString& text) -> QPair<QString, QString> {
        const QStringList words = text.split(QLatin1Char(' '));
        if (words.size() == 1 && words[0].size() >= 3 &&
            QStringLiteral("model").startsWith(words[0]))
            return {QStringLiteral("model"), QString()};
        return {};
    };
    const struct {
        const char* line;
        std::string styles;
    } withGrammar[] = {
        {"mo so", "0:0-1 20:2 1:3-4"},
        {"mod so", "0:0-2 20:3 6:4-5"},
        {"model cy", "0:0-4 20:5 6:6-7"},
    };
    {
        HighlightInfo info;
        for (const auto& c : withGrammar) {
            SCOPED_TRACE(c.line);
            RecordingHighlighter h(&info);
            h.run({QString::fromLatin1(c.line)});
            EXPECT_EQ(runs(h.styles_[0]), c.styles);
        }
        EXPECT_TRUE(info.commandWords().isBuilt());
        // Every leading part of every word was asked about, bare and after model and program.
        EXPECT_TRUE(program.kernel().expanded_.contains(QStringLiteral("model so")));
        EXPECT_TRUE(program.kernel().expanded_.contains(QStringLiteral("program q")));
        EXPECT_TRUE(program.kernel().expanded_.contains(QStringLiteral("operator")));
    }
    {
        // A grammar that answers nothing leaves the built-in forms.
        program.kernel().expand_ = nullptr;
        HighlightInfo info;
        RecordingHighlighter h(&info);
        h.run({"mo so"});
        EXPECT_EQ(runs(h.styles_[0]), "0:0-1 20:2 6:3-4");
    }
    GuiProgram::global_->setProgram(nullptr);
    HighlightInfo unbound;
    EXPECT_FALSE(unbound.commandWords().isBuilt());
}

TEST_F(HighlighterTest, LinesPast32768KeepTheirStatesAndFolds)
{
    const QStringList block = {"define f",  "  loop n (1,3)", "    a = math.sin(n) ; c",
                               "  endloop", "end",            "model cycle 10",
                               "set x &",   "  y 1"};
    QStringList lines;
    while (lines.size() < 40000)
        lines << block;
    RecordingHighlighter h(info_.get());
    h.run(lines);
    for (int k = 0; k <= 10; ++k) {
        SCOPED_TRACE(k);
        const size_t far = size_t(39000 + k);
        EXPECT_EQ(h.styles_[far], h.styles_[size_t(k)]);
        EXPECT_EQ(h.levels_[far], h.levels_[size_t(k)]);
        EXPECT_EQ(h.markers_[far], h.markers_[size_t(k)]);
        EXPECT_EQ(h.level(int(far)), h.level(k));
        EXPECT_EQ(h.continued_[far], h.continued_[size_t(k)]);
    }
}

} // namespace
