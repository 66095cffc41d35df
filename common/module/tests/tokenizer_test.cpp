// The tokeniser: tokens, columns, skipped delimiters, comments, groups, continuation.
#include "module/src/tokenizer.h"

#include <gtest/gtest.h>

namespace {

using kelvor::Token;
using kelvor::Tokenizer;

// Runs one line through the QString overload into a fresh token list. The result's continued and
// trailing are copied out only when the caller passes a pointer, so a test names just the parts it
// checks.
std::vector<Token> split(const Tokenizer& t, const QString& line, bool* continued = nullptr,
                         std::string* trailing = nullptr)
{
    std::vector<Token> tokens;
    const Tokenizer::Line r = t.split(line, 0, tokens);
    if (continued)
        *continued = r.continued;
    if (trailing)
        *trailing = r.trailing;
    return tokens;
}

// Comparing the returned list with a literal one checks the number, order and text of the tokens
// in one assertion.
std::vector<std::string> texts(const std::vector<Token>& tokens)
{
    std::vector<std::string> out;
    for (const Token& t : tokens)
        out.push_back(t.text);
    return out;
}

TEST(Tokenizer, ColumnsSkippedDelimitersAndComment)
{
    Tokenizer t;
    std::string trailing;
    const auto tokens =
        split(t, QStringLiteral("model gravity=(0, 0,-10) ; comment"), nullptr, &trailing);
    ASSERT_EQ(texts(tokens), (std::vector<std::string>{"model", "gravity", "0", "0", "-10"}));
    // Columns count from 0 and last is inclusive: "model" covers 0 to 4, the blank is 5, and
    // "gravity" covers 6 to 12.
    EXPECT_EQ(tokens[0].first, 0);
    EXPECT_EQ(tokens[0].last, 4);
    EXPECT_EQ(tokens[1].first, 6);
    EXPECT_EQ(tokens[1].last, 12);
    // The delimiters passed over are kept with the token that follows them. Here "=(" fills
    // columns 13 and 14, so the first "0" stands at 15.
    EXPECT_EQ(tokens[2].skipped, "=(");
    EXPECT_EQ(tokens[3].skipped, ", ");
    EXPECT_EQ(tokens[4].first, 20);
    EXPECT_EQ(tokens[4].last, 22);
    // Delimiters after the last token have no token to hold them and go to trailing, which ends
    // before the comment mark.
    EXPECT_EQ(trailing, ") ");
}

TEST(Tokenizer, QuotedTextsHideCommentsAndKeepTheirQuotes)
{
    Tokenizer t;
    // The tokeniser sees a backslash before the inner double quote, so that quote does not close
    // the text. The semicolon inside the single quotes is kept, while the one after x starts a
    // comment and drops y.
    const auto tokens = split(t, QStringLiteral("call 'my file;x.dat' \"a\\\"b\" x;y"));
    ASSERT_EQ(texts(tokens),
              (std::vector<std::string>{"call", "'my file;x.dat'", "\"a\\\"b\"", "x"}));
    EXPECT_EQ(tokens[1].open, '\'');
    EXPECT_TRUE(tokens[1].closed);
    const auto open = split(t, QStringLiteral("title 'abc"));
    ASSERT_EQ(open.size(), 2u);
    // A quoted text that reaches the end of the line is still a token; only closed tells it from a
    // finished one.
    EXPECT_FALSE(open[1].closed);
    // An opening quote inside a word ends the word.
    EXPECT_EQ(texts(split(t, QStringLiteral("ab'c d'e"))),
              (std::vector<std::string>{"ab", "'c d'", "e"}));
}

TEST(Tokenizer, ParserSetRulesForMarkup)
{
    Tokenizer t;
    t.setCommentChars(QStringLiteral("%"));
    t.setDelimiters(QStringLiteral(" =,\t"));
    // The characters are read in pairs, opening then closing. With "<>" as a pair the groups nest,
    // so "<a <b> c>" is one token. Square brackets are in no pair here, which leaves "[ONE]" a
    // plain word.
    t.setStringChars(QStringLiteral("\"\"''<>"));
    EXPECT_EQ(texts(split(t, QStringLiteral("[ONE] (name) <a <b> c> 'x%y' ;w % rest"))),
              (std::vector<std::string>{"[ONE]", "(name)", "<a <b> c>", "'x%y'", ";w"}));
}

TEST(Tokenizer, ContinuationMarkOnlyAtTheEnd)
{
    Tokenizer t;
    bool continued = false;
    EXPECT_EQ(texts(split(t, QStringLiteral("model &  "), &continued)),
              (std::vector<std::string>{"model"}));
    EXPECT_TRUE(continued);
    // A mark joined to a word is taken off it, and a comment may follow: "abc&" gives "abc" and
    // continued.
    EXPECT_EQ(texts(split(t, QStringLiteral("abc& ; comment"), &continued)),
              (std::vector<std::string>{"abc"}));
    EXPECT_TRUE(continued);
    EXPECT_EQ(texts(split(t, QStringLiteral("a & b"), &continued)),
              (std::vector<std::string>{"a", "&", "b"}));
    EXPECT_FALSE(continued);
    // The last character before the end is the closing quote, so the & inside the text is no mark.
    split(t, QStringLiteral("title 'a &'"), &continued);
    EXPECT_FALSE(continued);
}

TEST(Tokenizer, BracketGroupsNestAndStopAtAComment)
{
    Tokenizer t;
    EXPECT_EQ(texts(split(t, QStringLiteral("x [a[1]] b"))),
              (std::vector<std::string>{"x", "[a[1]]", "b"}));
    // Unlike a quoted text, a bracket group does not hide a comment mark: the token is cut to "[a"
    // and stays unclosed.
    const auto cut = split(t, QStringLiteral("[a;b]"));
    ASSERT_EQ(cut.size(), 1u);
    EXPECT_EQ(cut[0].text, "[a");
    EXPECT_FALSE(cut[0].closed);
}

TEST(Tokenizer, ColumnsCountUtf16Units)
{
    Tokenizer t;
    // U+1F600 takes two units, U+00E9 one.
    const auto tokens = split(t, QString::fromUtf8("\xF0\x9F\x98\x80 \xC3\xA9t\xC3\xA9 x"));
    ASSERT_EQ(tokens.size(), 3u);
    EXPECT_EQ(tokens[0].first, 0);
    EXPECT_EQ(tokens[0].last, 1);
    EXPECT_EQ(tokens[1].first, 3);
    EXPECT_EQ(tokens[1].last, 5);
    EXPECT_EQ(tokens[2].first, 7);
}

// Runs of plain ASCII and characters beyond it, in words, quoted texts and bracket groups:
// each token's columns are the UTF-16 units before it, its text the bytes as typed.
TEST(Tokenizer, ColumnsOfMixedTextsInEveryKindOfToken)
{
    // Some literals are split in two because a hex escape takes in every hex digit after it:
    // "\xA9" directly followed by "cd" would be read as one escape.
    const char* lines[] = {
        "ab\xC3\xA9" "cd \xE2\x82\xAC" "xyz \xF0\x9F\x98\x80q",
        "'\xC3\xA9t\xC3\xA9 d\\'x' \"\xF0\x9F\x98\x80\" \"ab\xE2\x82\xAC\"",
        "[a\xC3\xA9[\xF0\x9F\x98\x80]b] [\xE2\x82\xAC]z",
        "\xC3\xA9,\xC3\xA9=\xC3\xA9(x)\xC3\xA9&",
        "long-plain-word-of-ascii \xC3\xA9long-word-after-one",
    };
    Tokenizer t;
    for (const char* text : lines) {
        const std::string bytes(text);
        std::vector<Token> tokens;
        t.split(std::string_view(bytes), 0, tokens);
        ASSERT_FALSE(tokens.empty()) << text;
        size_t from = 0;
        for (const Token& token : tokens) {
            // The search starts after the previous token, so a text that occurs several times, as
            // in the fourth line, is matched at its own place and not at the first one.
            const size_t at = bytes.find(token.text, from);
            ASSERT_NE(at, std::string::npos) << text;
            // Qt's own conversion gives the expected value: the size of the QString made from the
            // bytes before the token is its first column.
            const int before = int(QString::fromUtf8(bytes.data(), int(at)).size());
            const int width = int(QString::fromStdString(token.text).size());
            EXPECT_EQ(token.first, before) << text << " / " << token.text;
            EXPECT_EQ(token.last, before + width - 1) << text << " / " << token.text;
            from = at + token.text.size();
        }
    }
}

// Bytes that fit no UTF-8 sequence count one column each, also where plain ASCII follows a
// cut sequence or a stray continuation byte.
TEST(Tokenizer, BytesOutsideSequencesCountOneColumn)
{
    struct Case {
        const char* line;
        std::vector<std::pair<int, int>> columns;
    };
    // The expected pairs fix how cut sequences count. In the second line "ab" takes 0 and 1 and
    // the token ends at 2, so E2 82 takes one column together; in the last, F0 9F takes two, which
    // puts the closing bracket at 3.
    const Case cases[] = {
        {"\xC3x \x80y", {{0, 1}, {3, 4}}},
        {"ab\xE2\x82 cd", {{0, 2}, {4, 5}}},
        {"\x80\x80\x80 z", {{0, 2}, {4, 4}}},
        {"'\xC3' \"a\x80" "b\"", {{0, 2}, {4, 8}}},
        {"[\xF0\x9F] x", {{0, 3}, {5, 5}}},
    };
    Tokenizer t;
    for (const Case& c : cases) {
        std::vector<Token> tokens;
        t.split(std::string_view(c.line), 0, tokens);
        std::vector<std::pair<int, int>> columns;
        for (const Token& token : tokens)
            columns.emplace_back(token.first, token.last);
        EXPECT_EQ(columns, c.columns) << c.line;
    }
}

TEST(Tokenizer, DelimitedTextsReadBackAsOneToken)
{
    Tokenizer t;
    // Written bare, several of these would not come back as one token: a blank splits, a semicolon
    // starts a comment, a final & continues the line, and an empty text gives no token at all.
    const char* cases[] = {"plain", "a b", "a\"b c", "a\"b'c d\\e", "x;y", "?", "end&", "end...", ""};
    for (const char* text : cases) {
        const std::string d = t.delimited(text);
        // Starts as true so that the check below passes only if the split really reports false.
        bool continued = true;
        const auto tokens = split(t, QString::fromStdString(d), &continued);
        ASSERT_EQ(tokens.size(), 1u) << text << " -> " << d;
        EXPECT_FALSE(continued) << d;
        EXPECT_TRUE(tokens[0].closed) << d;
    }
    // Quotes are added only where needed. Double quotes come first, and single ones are used when
    // the text itself holds a double quote.
    EXPECT_EQ(t.delimited("plain"), "plain");
    EXPECT_EQ(t.delimited("a b"), "\"a b\"");
    EXPECT_EQ(t.delimited("a\"b c"), "'a\"b c'");
}

} // namespace

namespace {

// Everything a split gives, in one comparable record.
std::string describe(const std::vector<Token>& tokens, const Tokenizer::Line& line)
{
    std::string out;
    for (const Token& t : tokens) {
        // A zero open is written as "w", which keeps a NUL byte out of the record.
        out += "[" + t.text + "|" + t.skipped + "|" + std::to_string(t.line) + ":" +
               std::to_string(t.first) + "-" + std::to_string(t.last) + " " +
               (t.open ? std::string(1, t.open) : std::string("w")) + (t.closed ? "" : " open") +
               "]";
    }
    // dotFree is left out of the record, so the test that uses it compares that flag separately.
    out += " continued=" + std::to_string(line.continued) + " trailing=[" + line.trailing +
           "] end=" + std::to_string(line.commandEnd);
    return out;
}

} // namespace

// The shortcut for plain lines gives exactly what the full scan gives, on lines of every kind
// (those it takes and those it must leave), under the command-line rules and under rules a
// parser sets, appended after tokens already there; so does the padded split, whose buffer
// goes on after the line with a carriage return and word characters.
TEST(Tokenizer, EveryLineSplitsAsTheFullScanSplitsIt)
{
    const char* const lines[] = {
        "",
        " ",
        "model title 'x'",
        "model  title\t'x'  ",
        "zone create brick size 10,10,10 point-0 (0,0,0)",
        "model gravity=(0, 0,-10)",
        "a'b'c",
        "'a''b'",
        "\"\"",
        "''",
        "'' x",
        "x ''",
        "title \"it's\"",
        "title 'say \"hi\"'",
        "title 'a;b' c",
        "title 'a&' b",
        "title '...'",
        "title 'open",
        "title 'esc\\'aped'",
        "title \"esc\\\\\"",
        "call file.dat",
        "model ...",
        "model &",
        "model & ; more",
        "a & b",
        "model ; comment",
        ";",
        "x [a b] y",
        "[a;b]",
        "x<y>z",
        "a\rb",
        "a\nb",
        "?",
        "model title ?",
        "a%b",
        "\xC3\xA9t\xC3\xA9 x",
        "x '\xC3\xA9'",
        "\x80 y",
        "tab\tseparated\t'and quoted'\t",
        ",,=,(",
        "-1.5e3 2 +4",
        "fifteen-bytes-1 sixteen-bytes-12 x",
        "fifteen-bytes-1",
        "sixteen-bytes-12",
        "x '13-bytes-in'",
        "a",
    };
    Tokenizer commandLine;
    Tokenizer markup;
    markup.setCommentChars(QStringLiteral("%"));
    markup.setDelimiters(QStringLiteral(" ."));
    markup.setStringChars(QStringLiteral("''<>"));
    // Here the single quote is a delimiter, so 'x' yields the bare word x with the quote among its
    // skipped characters.
    Tokenizer quotesOnly;
    quotesOnly.setStringChars(QStringLiteral("\"\""));
    quotesOnly.setDelimiters(QStringLiteral(" '"));
    for (const Tokenizer* t : {&commandLine, &markup, &quotesOnly}) {
        for (const char* text : lines) {
            // Each list starts with two default tokens. They are part of the described record, so
            // a split that cleared or overwrote them would differ from one that appends.
            std::vector<Token> quick(2);
            std::vector<Token> full(2);
            const Tokenizer::Line a = t->split(std::string_view(text), 3, quick);
            const Tokenizer::Line b = t->splitFully(std::string_view(text), 3, full);
            EXPECT_EQ(describe(quick, a), describe(full, b))
                << "line \"" << text << "\", delimiters "
                << t->delimiters().toStdString();
            // The buffer holds Token::shortText more bytes after the line: the carriage return and
            // the z's. The view passed below ends before them, so a z taken into a token shows up
            // as a difference.
            const std::string padded =
                text + std::string("\r") + std::string(Token::shortText - 1, 'z');
            std::vector<Token> viaPadded(2);
            const Tokenizer::Line c = t->splitPadded(
                std::string_view(padded.data(), std::string_view(text).size()), 3, viaPadded);
            EXPECT_EQ(describe(viaPadded, c), describe(full, b))
                << "padded line \"" << text << "\", delimiters "
                << t->delimiters().toStdString();
            EXPECT_EQ(c.dotFree, a.dotFree) << "padded line \"" << text << "\"";
            // The record masks secret calls ("x.y(...)") only in lines that hold a dot.
            if (a.dotFree) {
                // The check goes one way: a set flag promises that the line has no dot, while an
                // unset one promises nothing.
                EXPECT_EQ(std::string_view(text).find('.'), std::string_view::npos)
                    << "line \"" << text << "\", delimiters " << t->delimiters().toStdString();
            }
        }
    }
    // The loop would also accept a flag that is never set, so these two lines pin both values. A
    // dot inside a quoted text counts too.
    std::vector<Token> tokens;
    EXPECT_TRUE(commandLine.split(std::string_view("model title 'x'"), 0, tokens).dotFree);
    EXPECT_FALSE(commandLine.split(std::string_view("title 'a.b'"), 0, tokens).dotFree);
}
