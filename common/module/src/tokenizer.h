// The tokeniser of command lines: splits one physical line into tokens, with the position of
// each and the delimiters passed over before it.
//
// Rules (the defaults are those of command lines; a parser may set its own):
// - Delimiters (default blank, tab, ',', '=', '(' and ')') separate tokens and are not tokens
//   themselves; those passed over before each token are kept with it. Carriage returns and
//   line feeds always separate.
// - A comment character (default ';') outside a quoted text starts a comment that runs to the
//   end of the line.
// - Group characters come in pairs (default "" '' []). A pair of two equal characters is a
//   quoted text: it runs to the next closing character that is not escaped by a backslash
//   (a backslash escapes the character after it). A pair of two different characters is a
//   bracket group that nests; a comment character inside it ends the line there. A group is
//   one token that keeps its quotes or brackets; an opening character inside a word ends the
//   word and starts the group. A group that is not closed runs to the end of the line (or to
//   the comment) and is marked so.
// - A '&' outside groups, followed only by blanks up to the end of the line or a comment, is
//   the continuation mark: the command goes on on the next physical line. Elsewhere '&' is an
//   ordinary character.
// Only ASCII characters can be delimiters, comment or group characters. Columns count the
// UTF-16 units of the line, from 0.
#pragma once

#include <QtCore/QString>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kelvor {

struct Token {
    Token() = default;
    // A token whose strings are made in place from their bytes (the plain scan's).
    Token(std::string_view typed, std::string_view before, int lineIndex, int firstColumn,
          int lastColumn, char opening)
        : text(typed), skipped(before), line(lineIndex), first(firstColumn), last(lastColumn),
          open(opening)
    {
    }
    // The longest text a string holds in its own storage, with no block of its own.
    static constexpr size_t shortText = 15;
    struct Padded {};
    // The same for a text of at most shortText bytes whose buffer may be read for shortText
    // bytes from its start: they are copied by one fixed-size move and cut to the text's
    // length, which costs less than a copy of the exact length.
    [[gnu::flatten]] Token(Padded, std::string_view typed, std::string_view before, int lineIndex,
          int firstColumn, int lastColumn, char opening)
        : text(typed.data(), shortText), skipped(before), line(lineIndex), first(firstColumn),
          last(lastColumn), open(opening)
    {
        text.erase(typed.size());
    }

    std::string text;    // as typed (UTF-8), a group with its quotes or brackets
    std::string skipped; // delimiters passed over after the previous token of its line
    int line = 0;        // index of its physical line among those the parser was given
    int first = 0;       // first column
    int last = 0;        // last column (inclusive)
    char open = 0;       // the opening character of a group; 0 for a word
    bool closed = true;  // a group found its closing character

    bool isGroup() const { return open != 0; }
    bool isQuoted() const { return open == '"' || open == '\''; }
};

class Tokenizer {
public:
    static constexpr char continuationMark = '&';

    Tokenizer();

    void setCommentChars(const QString& chars);
    void setDelimiters(const QString& chars);
    // Pairs of opening and closing characters: "\"\"''<>" for quoted texts and angle groups.
    void setStringChars(const QString& pairs);
    QString commentChars() const;
    QString delimiters() const;
    QString stringChars() const;

    bool isDelimiter(char c) const { return is(c, Delimiter); }
    bool isComment(char c) const { return is(c, Comment); }
    // The closing character of the group that c opens; 0 when c opens none.
    char closeOf(char c) const;

    // What one line gave besides its tokens.
    struct Line {
        bool continued = false; // ends with the continuation mark
        std::string trailing;   // delimiters after the last token
        int commandEnd = 0;     // byte where the command part ends (comment, mark or end)
        bool dotFree = false;   // split by the plain scan, with no dot in a quoted text either
    };

    // Splits the UTF-8 text of one physical line and appends its tokens, numbered `lineIndex`.
    Line split(std::string_view line, int lineIndex, std::vector<Token>& tokens) const;
    Line split(const QString& line, int lineIndex, std::vector<Token>& tokens) const;
    // The same for a line whose buffer holds a carriage return right after it and may be read
    // for Token::shortText bytes past its end (the parser's copy of its line).
    Line splitPadded(std::string_view line, int lineIndex, std::vector<Token>& tokens) const;
    // The same, always by the full scan: split takes a shorter one for a plain line (ASCII
    // words, delimiters and closed quoted texts without escapes) that gives the same result.
    Line splitFully(std::string_view line, int lineIndex, std::vector<Token>& tokens) const;

    // The text that this tokeniser reads back as exactly one token with the content `text`:
    // unchanged when it needs no quotes, else quoted (double quotes, or single quotes when the
    // text holds a double quote and no single one, else double quotes with backslashes).
    std::string delimited(std::string_view text) const;

private:
    struct CommandLineRules {};
    explicit Tokenizer(CommandLineRules);

    // Special: a character that is looked at inside a word whatever the rules (line ends, the
    // continuation mark, the dot of "...").
    enum Class : uint8_t { Delimiter = 1, Comment = 2, Open = 4, Special = 8 };
    bool is(char c, Class k) const
    {
        const auto u = static_cast<unsigned char>(c);
        return u < 128 && (classes_[u] & k);
    }
    // Whether a word's scan must look at c: not a plain ASCII character of a word.
    bool stopsWord(char c) const
    {
        const auto u = static_cast<unsigned char>(c);
        return u >= 128 || classes_[u] != 0;
    }
    bool restIsBlank(std::string_view line, size_t from) const;
    // The split of a plain line; false, with nothing appended, for any other.
    bool splitPlain(std::string_view line, int lineIndex, std::vector<Token>& tokens,
                    Line& result, bool padded) const;

    std::array<uint8_t, 128> classes_{};
    std::array<char, 128> close_{};
    QString comment_;
    QString delimiters_;
    QString pairs_;
};

} // namespace kelvor
