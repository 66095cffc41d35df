// Keyword tables and the documentation-word matcher.
#include "module/src/keyword.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kelvor::keyword::find;

const char* programTable =
    "call,continue,customer-title-1,customer-title-2,directory,echo,echo-line,"
    "floating-point-check,-gui,list print,load,log,log-file,mail,notice,pagination,pause,"
    "playback,quit^ exit^ stop^,return,system,undo,-test,-moo,-mdp,threads,warning,encrypt,"
    "automatic-model-save,remote";

struct Case {
    const char* table;
    const char* word;
    int index;
};

TEST(KeywordTable, EntriesSynonymsHiddenFormsAndAbbreviations)
{
    const Case cases[] = {
        // "^" after the whole word: only the whole word, any synonym, any case.
        {programTable, "quit", 19},
        {programTable, "EXIT", 19},
        {programTable, "stop", 19},
        {programTable, "qui", 0},
        {programTable, "quits", 0},
        // Hidden entries match with and without the dash.
        {programTable, "-gui", 9},
        {programTable, "gui", 9},
        {programTable, "-test", 23},
        {programTable, "test", 23},
        // ... but only in full: a short word never reaches a hidden entry, it takes the next
        // visible one that it begins or nothing.
        {programTable, "t", 26},
        {programTable, "tes", 0},
        {programTable, "mo", 0},
        {programTable, "-mo", 0},
        {programTable, "md", 0},
        {programTable, "g", 0},
        {"-define", "d", 0},
        {"-define", "def", 0},
        {"-define", "-d", 0},
        {"-define", "DEFINE", 1},
        {"-define", "-define", 1},
        {"named-range --filter range", "filt", 0},
        // Capitals in the table, dashes before a hidden word, digits first.
        {"Echo,Model", "m", 2},
        {"x,-Gui", "-GUI", 2},
        {"x,3d-view,--deep", "3D", 2},
        {"x,3d-view,--deep", "-deep", 3},
        // Without "^" any leading part selects the first entry that begins with it ...
        {programTable, "c", 1},
        {programTable, "cont", 2},
        {programTable, "customer", 3},
        {programTable, "print", 10},
        // ... but a word spelled in full wins wherever its entry stands.
        {programTable, "echo", 6},
        {programTable, "echo-", 7},
        {programTable, "log", 12},
        {programTable, "log-f", 13},
        {"list,li^mits", "li", 1},
        {"mod^el,mo^ve", "mo", 2},
        {"mod^el,mo^ve", "mod", 1},
        {"mod^el", "models", 0},
        // Stray blanks, empty entries, trailing blanks.
        {"create, modify,delete", "modify", 2},
        {"dump ,write,limits range    ,purge       ,x", "range", 3},
        {"dump ,write,limits range    ,purge       ,x", "purge", 4},
        {"a,,b", "b", 3},
        {"vect3  ,index            ,bool  ,matrix", "bool", 3},
        // "named-range -" "-filter range": a synonym with two dashes is hidden too.
        {"named-range --filter range", "filter", 1},
        {"named-range --filter range", "-filter", 1},
        {"named-range --filter range", "named", 1},
        {"equals,greater >,less <,oneof", "<", 3},
        // Beyond ASCII, case is folded.
        {"gr\xC3\xB6\xC3\x9F"
         "e,x",
         "GR\xC3\x96", 1},
        {"call", "", 0},
        {"", "call", 0},
        {"-", "-", 1},
    };
    // The first meeting of a table reads it; later ones use the kept split.
    for (int round = 0; round < 3; ++round) {
        for (const Case& c : cases)
            EXPECT_EQ(find(c.table, c.word), c.index)
                << c.table << " / " << c.word << " / " << round;
    }
}

// A table built at run time may be rewritten in the same storage: the answer follows its text.
TEST(KeywordTable, RewrittenTableAnswersByItsNewText)
{
    std::string table(programTable);
    for (int round = 0; round < 3; ++round)
        EXPECT_EQ(find(table, "cont"), 2);
    const char* storage = table.data();
    table.replace(table.find("continue"), 8, "xontinue");
    ASSERT_EQ(table.data(), storage);
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(find(table, "cont"), 0);
        EXPECT_EQ(find(table, "xon"), 2);
        EXPECT_EQ(find(table, "quit"), 19);
    }
    table.replace(table.find("xontinue"), 8, "continue");
    EXPECT_EQ(find(table, "cont"), 2);
    EXPECT_EQ(find(table, "xon"), 0);
}

// Many tables built at run time, more than the matcher keeps at once, of every length, met in
// turn and rewritten in place: each answer follows the text the table holds at the call.
TEST(KeywordTable, ManyRuntimeTablesEachAnswerByTheirOwnText)
{
    constexpr int count = 700;
    std::vector<std::string> tables;
    tables.reserve(count);
    for (int i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        // Lengths from a few characters up to a long table.
        std::string table = "k" + n;
        for (int e = 0; e < i % 12; ++e)
            table += ",entry" + std::to_string(e) + "x" + n;
        tables.push_back(table);
    }
    auto expectAll = [&](const char* firstLetter, int round) {
        for (int i = 0; i < count; ++i) {
            const std::string n = std::to_string(i);
            EXPECT_EQ(find(tables[size_t(i)], firstLetter + n), 1) << tables[size_t(i)] << round;
            const int last = i % 12;
            if (last > 0) {
                EXPECT_EQ(find(tables[size_t(i)], "ENTRY" + std::to_string(last - 1) + "X" + n),
                          last + 1)
                    << tables[size_t(i)] << round;
            }
            EXPECT_EQ(find(tables[size_t(i)], "zz"), 0);
        }
    };
    for (int round = 0; round < 3; ++round)
        expectAll("k", round);
    // The same storage, new text.
    for (std::string& t : tables)
        t[0] = 'q';
    for (int round = 0; round < 3; ++round) {
        expectAll("Q", round);
        EXPECT_EQ(find(tables[5], "k5"), 0);
    }
}

// The small letters of a word that the keyword matcher compares, eight characters at a time
// and one by one: every ASCII character keeps its place, only capitals change; a byte beyond
// ASCII anywhere makes the word unfit.
TEST(KeywordTable, LowerAsciiMapsCapitalsOnlyAndRefusesOtherBytes)
{
    std::string all;
    for (int c = 1; c < 128; ++c)
        all += char(c);
    std::string expected;
    for (const char c : all)
        expected += (c >= 'A' && c <= 'Z') ? char(c + 32) : c;
    std::string lowered;
    for (size_t start = 0; start < all.size(); ++start) {
        for (const size_t length : {size_t(1), size_t(7), size_t(8), size_t(9), size_t(17)}) {
            const std::string word = all.substr(start, length);
            ASSERT_TRUE(kelvor::keyword::lowerAscii(word, lowered)) << start;
            EXPECT_EQ(lowered, expected.substr(start, length)) << start << " " << length;
        }
    }
    for (const size_t at : {size_t(0), size_t(6), size_t(7), size_t(8), size_t(15), size_t(16)}) {
        for (const char high : {'\x80', '\xC3', '\xFF'}) {
            std::string word = "ABCDEFGHIJKLMNOPQ";
            word[at] = high;
            EXPECT_FALSE(kelvor::keyword::lowerAscii(word, lowered)) << at;
            EXPECT_TRUE(lowered.empty());
        }
    }
}

TEST(KeywordTable, SynonymSwitchOffAcceptsOnlyFirstWordsInFull)
{
    kelvor::matchSynonymsAllowed(false);
    EXPECT_EQ(find(programTable, "quit"), 19);
    EXPECT_EQ(find(programTable, "exit"), 0);
    EXPECT_EQ(find(programTable, "cont"), 0);
    EXPECT_EQ(find(programTable, "gui"), 9);
    EXPECT_EQ(find(programTable, "-gui"), 9);
    EXPECT_FALSE(kelvor::match(QStringLiteral("mod^el"), QStringLiteral("mod")));
    EXPECT_TRUE(kelvor::match(QStringLiteral("mod^el"), QStringLiteral("model")));
    kelvor::matchSynonymsAllowed(true);
    EXPECT_EQ(find(programTable, "exit"), 19);
    EXPECT_TRUE(kelvor::getMatchSynonymsAllowed());
}

TEST(KeywordMatch, CaretElseCapitalsElseWholeWord)
{
    struct M {
        const char* keyword;
        const char* word;
        bool ok;
    };
    const M cases[] = {
        {"mod^el", "mod", true},     {"mod^el", "MODEL", true},     {"mod^el", "mo", false},
        {"mod^el", "modelx", false}, {"MODel", "mod", true},        {"MODel", "mo", false},
        {"MODel", "model", true},    {"range", "ran", false},       {"range", "Range", true},
        {"RANGE", "rang", false},    {"aBc", "ab", true},           {"aBc", "a", false},
        {"X-Vel", "x", true},        {"X-Vel", "x-ve", true},       {"tit^le", "tit", true},
        {"heading^", "head", false}, {"heading^", "heading", true}, {"mod^el", "", false},
    };
    for (const M& c : cases)
        EXPECT_EQ(kelvor::match(std::string_view(c.keyword), std::string_view(c.word)), c.ok)
            << c.keyword << " / " << c.word;
}

TEST(KeywordTable, VisibleWordsLeaveOutHiddenEntries)
{
    const std::vector<std::string> words =
        kelvor::keyword::visibleWords("call,-gui,quit^ exit^ stop^,,-dt timestep");
    EXPECT_EQ(words, (std::vector<std::string>{"call", "quit", "timestep"}));
}

// Messages name a table entry by its first synonym as written.
TEST(KeywordTable, EntryWordIsTheFirstSynonymAsWritten)
{
    const std::string_view table = "call,-gui,quit^ exit^ stop^,,-dt timestep";
    const struct {
        int entry;
        const char* word;
    } cases[] = {{1, "call"}, {2, "-gui"}, {3, "quit"}, {4, ""}, {5, "-dt"}, {6, ""}, {0, ""}};
    for (const auto& c : cases)
        EXPECT_EQ(kelvor::keyword::entryWord(table, c.entry), c.word) << c.entry;
}

// The memo answers each word by the value kept for that word, whether it is the last word
// asked, an earlier one, or one asked again after the memo cleared (by its owner or when full).
TEST(WordMemo, EachWordKeepsItsOwnAnswerThroughClearsAndAFullMemo)
{
    kelvor::keyword::WordMemo<int> memo;
    int computed = 0;
    auto answer = [&](const std::string& word) {
        auto [value, added] = memo.find(word);
        if (added) {
            ++computed;
            *value = int(word.size());
        }
        return *value;
    };
    const struct {
        const char* word;
        int computedAfter; // how many answers were computed so far
    } steps[] = {{"model", 1}, {"model", 1}, {"title", 2}, {"model", 2}, {"title", 2},
                 {"mo", 3},    {"model", 3}, {"mo", 3}};
    for (const auto& s : steps) {
        EXPECT_EQ(answer(s.word), int(std::string(s.word).size())) << s.word;
        EXPECT_EQ(computed, s.computedAfter) << s.word;
    }
    memo.clear();
    EXPECT_EQ(answer("mo"), 2);
    EXPECT_EQ(computed, 4);
    EXPECT_EQ(answer("model"), 5);
    EXPECT_EQ(computed, 5);

    // Filling the memo empties it: the last word asked before is computed again, not read
    // from a forgotten entry.
    for (size_t i = 0; computed < 5 + int(kelvor::keyword::WordMemo<int>::maxWords); ++i)
        answer("w" + std::to_string(i));
    EXPECT_EQ(answer("x12345"), 6);
    const int before = computed;
    EXPECT_EQ(answer("model"), 5);
    EXPECT_EQ(computed, before + 1);
    EXPECT_EQ(answer("model"), 5);
    EXPECT_EQ(computed, before + 1);
}

} // namespace

// The answers are keyword matches: a change of the synonym switch drops them, the last word
// asked included.
TEST(WordMemo, TheSynonymSwitchDropsTheAnswers)
{
    kelvor::keyword::WordMemo<int> memo;
    const bool allowed = kelvor::getMatchSynonymsAllowed();
    const struct {
        bool synonyms;
        bool added;
    } steps[] = {{allowed, true}, {allowed, false}, {!allowed, true}, {!allowed, false},
                 {allowed, true}};
    for (const auto& s : steps) {
        kelvor::matchSynonymsAllowed(s.synonyms);
        EXPECT_EQ(memo.find("model").second, s.added) << s.synonyms;
    }
    kelvor::matchSynonymsAllowed(allowed);
}
