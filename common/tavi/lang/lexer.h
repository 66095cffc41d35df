// The tavi lexer: splits source lines into tokens, one line at a time, so that the parser can
// take the lines of a command section raw. Errors leave through Lexer::error, the one path
// that gives every compile error its source name and line.
#pragma once

#include "tavi/lang/diag.h"

#include "base/src/istring.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavi::lex {

// The characters that begin an operator or punctuation token of the lexer ('!' only as "!=" or
// "!!"). The runtime answers the editor's operator question from this list.
inline constexpr std::string_view operatorCharacters = "+-*/%^=!<>()[]{},:";

// One line of source with where it came from.
struct SourceLine {
    std::string text_;
    std::int32_t line_ = 0; // line number within the source (from 1)
};

enum class Keyword : std::uint8_t {
    None,
    Define,
    Operator,
    End,
    If,
    Then,
    Else,
    Elseif,
    Endif,
    Loop,
    Endloop,
    While,
    For,
    Foreach,
    Break,
    Continue,
    Return,
    Local,
    Global,
    Command,
    Endcommand,
    Exit,
    Caseof,
    Case,
    Endcase,
    Section,
    Endsection,
    Lock,
    Whilestepping,
    ConstitutiveModel,
    And,
    Or,
    Not,
    True,
    False
};

enum class Tok : std::uint8_t {
    Eol,    // end of a statement's line (after continuations)
    Eof,    // no line left
    Name,   // text_ holds the name in lower case, raw_ as written
    Int,    // int_
    Float,  // float_
    String, // text_ holds the content
    Keyword,
    // Punctuation.
    Plus,
    Minus,
    Star,
    Slash,
    Percent,
    Caret,
    Eq, // ==
    Ne, // !=
    Lt,
    Le,
    Gt,
    Ge,
    Assign, // =
    PlusAssign,
    MinusAssign,
    StarAssign,
    SlashAssign,
    Arrow, // ->
    LParen,
    RParen,
    LBracket,
    RBracket,
    LBrace,
    RBrace,
    Comma,
    Colon,
    SplitColon, // ::
    SplitBang   // !!
};

struct Token {
    Tok kind_ = Tok::Eof;
    Keyword keyword_ = Keyword::None;
    std::string text_;
    std::string raw_;
    std::int64_t int_ = 0;
    double float_ = 0.0;
    std::int32_t line_ = 0;   // source line number
    std::int32_t column_ = 0; // from 0, in its physical line
    std::int32_t end_ = 0;    // the column after its last character
};

// The columns that the tokens of one line cover: the first token's and the one after the last
// token's (from 0; comments and continuation marks excluded).
using Span = std::pair<std::int32_t, std::int32_t>;

// The text of a token kind for messages ("')'", "a name", "end of line").
const char* describe(Tok kind);

class Lexer {
public:
    Lexer(const std::vector<SourceLine>& lines, SourceInfo info, std::size_t first = 0);

    // The current token and the next one (one token of look-ahead).
    const Token& current() const noexcept { return cur_; }
    const Token& peek();
    void advance();

    // The number of the line the current token is on.
    std::int32_t line() const noexcept { return cur_.line_; }
    // Takes the next physical line raw (for command sections); the current token must be the
    // end of a line. False when no line is left.
    bool rawLine(const SourceLine** line);
    // Raises the compile error with the source name and line (the current token's when line
    // is 0).
    [[noreturn]] void error(const std::string& message, std::int32_t line = 0) const;
    const SourceInfo& info() const noexcept { return info_; }
    // The span of every line scanned so far, by line number.
    const std::map<std::int32_t, Span>& spans() const noexcept { return spans_; }

private:
    // scanToken, then the token's end and its line's span.
    void scan(Token& t);
    void scanToken(Token& t);
    bool loadLine();
    void scanNumber(Token& t);
    void scanString(Token& t, char quote);
    void scanName(Token& t);
    // True when only blanks, or blanks and a comment, follow position `from` of the line.
    bool restIsBlank(std::size_t from) const;
    // True when the three dots at pos_ continue the line.
    bool atDots() const;

    const std::vector<SourceLine>& lines_;
    SourceInfo info_;
    std::size_t next_; // index of the next line to load
    const SourceLine* curLine_ = nullptr;
    std::size_t pos_ = 0; // byte position in the current line
    bool inLine_ = false; // a line is being read
    Token cur_;
    Token ahead_;
    bool hasAhead_ = false;
    std::map<std::int32_t, Span> spans_;
};

// The keyword that a lower-case name is, or None.
Keyword keywordOf(std::string_view lower);

} // namespace tavi::lex
