// The tavi lexer (see lexer.h and docs/tavi.md, "Lexical rules").
#include "tavi/lang/lexer.h"

#include "base/src/baseexception.h"
#include "base/src/build.h"

#include <algorithm>
#include <charconv>
#include <system_error>
#include <limits>

namespace tavi::lex {

namespace {

// The character tests compare ASCII ranges, so they do not depend on the locale. A byte of a
// multi-byte UTF-8 character passes none of them.
bool isNameStart(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool isNameChar(char c)
{
    return isNameStart(c) || (c >= '0' && c <= '9');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Changes A to Z and leaves every other byte alone, so the lowered name has the same length as the
// raw one; scanName relies on that when it fills text_ index by index.
char lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

struct KeywordEntry {
    const char* text;
    Keyword keyword;
};

// Both spellings of a word map to the same Keyword, so code that tests the keyword need not know
// which one was written. Entries must be in lower case, since the comparison in keywordOf is
// exact.
constexpr KeywordEntry keywords[] = {
    {"define", Keyword::Define},
    {"operator", Keyword::Operator},
    {"end", Keyword::End},
    {"if", Keyword::If},
    {"then", Keyword::Then},
    {"else", Keyword::Else},
    {"elseif", Keyword::Elseif},
    {"endif", Keyword::Endif},
    {"end_if", Keyword::Endif},
    {"loop", Keyword::Loop},
    {"endloop", Keyword::Endloop},
    {"end_loop", Keyword::Endloop},
    {"while", Keyword::While},
    {"for", Keyword::For},
    {"foreach", Keyword::Foreach},
    {"break", Keyword::Break},
    {"continue", Keyword::Continue},
    {"return", Keyword::Return},
    {"local", Keyword::Local},
    {"global", Keyword::Global},
    {"command", Keyword::Command},
    {"endcommand", Keyword::Endcommand},
    {"end_command", Keyword::Endcommand},
    {"exit", Keyword::Exit},
    {"caseof", Keyword::Caseof},
    {"case_of", Keyword::Caseof},
    {"case", Keyword::Case},
    {"endcase", Keyword::Endcase},
    {"end_case", Keyword::Endcase},
    {"section", Keyword::Section},
    {"endsection", Keyword::Endsection},
    {"end_section", Keyword::Endsection},
    {"lock", Keyword::Lock},
    {"whilestepping", Keyword::Whilestepping},
    {"while_stepping", Keyword::Whilestepping},
    {"constitutive_model", Keyword::ConstitutiveModel},
    {"and", Keyword::And},
    {"or", Keyword::Or},
    {"not", Keyword::Not},
    {"true", Keyword::True},
    {"false", Keyword::False},
};

} // namespace

// The caller lowers the name first: "IF" passed as it stands gives Keyword::None.
Keyword keywordOf(std::string_view lowerName)
{
    for (const KeywordEntry& e : keywords)
        if (lowerName == e.text)
            return e.keyword;
    return Keyword::None;
}

const char* describe(Tok kind)
{
    switch (kind) {
    case Tok::Eol:
        return "end of line";
    case Tok::Eof:
        return "end of source";
    case Tok::Name:
        return "a name";
    case Tok::Int:
    case Tok::Float:
        return "a number";
    case Tok::String:
        return "a string";
    case Tok::Keyword:
        return "a keyword";
    case Tok::Plus:
        return "'+'";
    case Tok::Minus:
        return "'-'";
    case Tok::Star:
        return "'*'";
    case Tok::Slash:
        return "'/'";
    case Tok::Percent:
        return "'%'";
    case Tok::Caret:
        return "'^'";
    case Tok::Eq:
        return "'=='";
    case Tok::Ne:
        return "'!='";
    case Tok::Lt:
        return "'<'";
    case Tok::Le:
        return "'<='";
    case Tok::Gt:
        return "'>'";
    case Tok::Ge:
        return "'>='";
    case Tok::Assign:
        return "'='";
    case Tok::PlusAssign:
        return "'+='";
    case Tok::MinusAssign:
        return "'-='";
    case Tok::StarAssign:
        return "'*='";
    case Tok::SlashAssign:
        return "'/='";
    case Tok::Arrow:
        return "'->'";
    case Tok::LParen:
        return "'('";
    case Tok::RParen:
        return "')'";
    case Tok::LBracket:
        return "'['";
    case Tok::RBracket:
        return "']'";
    case Tok::LBrace:
        return "'{'";
    case Tok::RBrace:
        return "'}'";
    case Tok::Comma:
        return "','";
    case Tok::Colon:
        return "':'";
    case Tok::SplitColon:
        return "'::'";
    case Tok::SplitBang:
        return "'!!'";
    }
    return "a token";
}

// Scans the first token at once, so current() is valid right after construction, and a bad first
// token raises from here.
Lexer::Lexer(const std::vector<SourceLine>& lines, SourceInfo info, std::size_t first)
    : lines_(lines), info_(std::move(info)), next_(first)
{
    scan(cur_);
}

// Scans one token ahead and keeps it until advance() takes it, so repeated calls give the same
// token. The scan moves pos_ and may load the next line, which is why rawLine refuses to work
// while a token is held.
const Token& Lexer::peek()
{
    if (!hasAhead_) {
        scan(ahead_);
        hasAhead_ = true;
    }
    return ahead_;
}

void Lexer::advance()
{
    if (hasAhead_) {
        cur_ = std::move(ahead_);
        hasAhead_ = false;
        return;
    }
    scan(cur_);
}

// Hands out the next line untokenized and leaves an end of line as the current token, so it can be
// called again for the line after it, or advance() can resume normal scanning there. On false
// nothing has moved.
bool Lexer::rawLine(const SourceLine** line)
{
    // The current token is the end of the previous line, and nothing has been scanned past it.
    if (hasAhead_ || inLine_ || next_ >= lines_.size())
        return false;
    *line = &lines_[next_++];
    cur_.kind_ = Tok::Eol;
    cur_.line_ = (*line)->line_;
    return true;
}

void Lexer::error(const std::string& message, std::int32_t line) const
{
    diag::compileError(info_, line ? line : cur_.line_, message);
}

bool Lexer::loadLine()
{
    if (next_ >= lines_.size())
        return false;
    curLine_ = &lines_[next_++];
    pos_ = 0;
    inLine_ = true;
    return true;
}

// Three dots count as a continuation mark when nothing but blanks or a comment follows.
bool Lexer::atDots() const
{
    return curLine_->text_.compare(pos_, 3, "...") == 0 && restIsBlank(pos_ + 3);
}

// A ';' starts a comment, so the rest counts as blank from there on: "a + & ; note" continues on
// the next line.
bool Lexer::restIsBlank(std::size_t from) const
{
    const std::string& s = curLine_->text_;
    for (std::size_t i = from; i < s.size(); ++i) {
        if (s[i] == ';')
            return true;
        if (s[i] != ' ' && s[i] != '\t' && s[i] != '\r')
            return false;
    }
    return true;
}

// Wraps scanToken to record where the token ends and to widen the span of its source line. Line
// ends are left out, so a span covers code without its indentation or trailing comment.
void Lexer::scan(Token& t)
{
    scanToken(t);
    if (t.kind_ == Tok::Eol || t.kind_ == Tok::Eof)
        return;
    t.end_ = std::int32_t(pos_);
    // Columns count from 0 and the end is exclusive: "a = b + 1" grows from {0, 1} to {0, 9}.
    // try_emplace leaves an existing entry as it is, so the later tokens of a line widen it by
    // hand.
    const auto [it, added] = spans_.try_emplace(t.line_, Span{t.column_, t.end_});
    if (!added) {
        it->second.first = std::min(it->second.first, t.column_);
        it->second.second = std::max(it->second.second, t.end_);
    }
}

// Skips blanks and continuation marks, then picks the scanner by the token's first character. A
// blank or comment line still gives an Eol token, and once the lines are used up each further call
// gives Eof.
void Lexer::scanToken(Token& t)
{
    t = Token();
    for (;;) {
        // A finished line is left by clearing inLine_; the next one is loaded when another token
        // is asked for. That gap is where rawLine can step in.
        if (!inLine_) {
            if (!loadLine()) {
                t.kind_ = Tok::Eof;
                // Eof carries the number of the last source line, so an error about missing text
                // points there; with no lines at all it is 0.
                t.line_ = lines_.empty() ? 0 : lines_.back().line_;
                return;
            }
        }
        const std::string& s = curLine_->text_;
        while (pos_ < s.size() && (s[pos_] == ' ' || s[pos_] == '\t' || s[pos_] == '\r'))
            ++pos_;
        t.line_ = curLine_->line_;
        t.column_ = std::int32_t(pos_);
        if (pos_ >= s.size() || s[pos_] == ';') {
            inLine_ = false;
            t.kind_ = Tok::Eol;
            return;
        }
        // A continuation moves to the next line without an Eol, so the parser sees one statement.
        // The token then takes its line and column from the new line. A '&' with more text after
        // it is not a mark and ends up as an unexpected character.
        if ((s[pos_] == '&' && restIsBlank(pos_ + 1)) || (s[pos_] == '.' && atDots())) {
            inLine_ = false;
            if (!loadLine())
                error("A continued line has no line after it.", t.line_);
            continue;
        }
        break;
    }
    const std::string& s = curLine_->text_;
    const char c = s[pos_];
    // Numbers are tried before the operators so that ".5" is read as one; a point with no digit
    // after it falls through to the error at the end.
    if (isDigit(c) || (c == '.' && pos_ + 1 < s.size() && isDigit(s[pos_ + 1]))) {
        scanNumber(t);
        return;
    }
    if (isNameStart(c) || c == '$') {
        scanName(t);
        return;
    }
    if (c == '"' || c == '\'') {
        scanString(t, c);
        return;
    }
    // At the end of the line the lookahead is '\0', which matches no second character, so the
    // one-character operator is chosen. Elsewhere the longer operator wins: "+=" is one token, not
    // '+' and '='.
    const char d = pos_ + 1 < s.size() ? s[pos_ + 1] : '\0';
    auto one = [&](Tok k) {
        t.kind_ = k;
        pos_ += 1;
    };
    auto two = [&](Tok k) {
        t.kind_ = k;
        pos_ += 2;
    };
    switch (c) {
    case '+':
        d == '=' ? two(Tok::PlusAssign) : one(Tok::Plus);
        return;
    case '-':
        if (d == '=')
            two(Tok::MinusAssign);
        else if (d == '>')
            two(Tok::Arrow);
        else
            one(Tok::Minus);
        return;
    case '*':
        d == '=' ? two(Tok::StarAssign) : one(Tok::Star);
        return;
    case '/':
        d == '=' ? two(Tok::SlashAssign) : one(Tok::Slash);
        return;
    case '%':
        one(Tok::Percent);
        return;
    case '^':
        one(Tok::Caret);
        return;
    case '=':
        d == '=' ? two(Tok::Eq) : one(Tok::Assign);
        return;
    case '!':
        if (d == '=') {
            two(Tok::Ne);
            return;
        }
        if (d == '!') {
            two(Tok::SplitBang);
            return;
        }
        // A lone '!' is no operator; it leaves the switch and is refused below.
        break;
    case '<':
        d == '=' ? two(Tok::Le) : one(Tok::Lt);
        return;
    case '>':
        d == '=' ? two(Tok::Ge) : one(Tok::Gt);
        return;
    case '(':
        one(Tok::LParen);
        return;
    case ')':
        one(Tok::RParen);
        return;
    case '[':
        one(Tok::LBracket);
        return;
    case ']':
        one(Tok::RBracket);
        return;
    case '{':
        one(Tok::LBrace);
        return;
    case '}':
        one(Tok::RBrace);
        return;
    case ',':
        one(Tok::Comma);
        return;
    case ':':
        d == ':' ? two(Tok::SplitColon) : one(Tok::Colon);
        return;
    default:
        break;
    }
    // Control and non-ASCII bytes are reported by number, as they may not print. The cast keeps
    // the code positive where char is signed: the first byte of a UTF-8 'é' gives 195.
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f)
        error(build("Unexpected character (code {}).", int(static_cast<unsigned char>(c))),
              t.line_);
    error(build("Unexpected character '{}'.", c), t.line_);
}

// number := digits [ "." digits ] [ exponent ] | "." digits [ exponent ]
// exponent := ( "e" | "E" ) [ "+" | "-" ] digits
void Lexer::scanNumber(Token& t)
{
    const std::string& s = curLine_->text_;
    const std::size_t start = pos_;
    bool isFloat = false;
    while (pos_ < s.size() && isDigit(s[pos_]))
        ++pos_;
    // The point belongs to the number in "2.5", "2." and "2.e3". In "2.x" it is left unread and
    // the check below refuses it; in "2..." at the end of a line it starts a continuation mark and
    // the number stays the integer 2.
    if (pos_ < s.size() && s[pos_] == '.' && !atDots() &&
        !(pos_ + 1 < s.size() && isNameStart(s[pos_ + 1]) && s[pos_ + 1] != 'e' &&
          s[pos_ + 1] != 'E')) {
        isFloat = true;
        ++pos_;
        while (pos_ < s.size() && isDigit(s[pos_]))
            ++pos_;
    }
    if (pos_ < s.size() && (s[pos_] == 'e' || s[pos_] == 'E')) {
        // The exponent is tried with a separate index, and pos_ moves once a digit is found.
        // "3e+5" is read whole, while "3e+" stops before the 'e' and is refused as malformed.
        std::size_t p = pos_ + 1;
        if (p < s.size() && (s[p] == '+' || s[p] == '-'))
            ++p;
        if (p < s.size() && isDigit(s[p])) {
            isFloat = true;
            pos_ = p;
            while (pos_ < s.size() && isDigit(s[pos_]))
                ++pos_;
        }
    }
    const std::string text = s.substr(start, pos_ - start);
    // A number must not run into a name or another point: "12ab" raises here instead of giving 12
    // followed by the name "ab".
    if (pos_ < s.size() && (isNameChar(s[pos_]) || (s[pos_] == '.' && !atDots())))
        error(build("Malformed number '{}{}'.", text, s[pos_]), t.line_);
    t.raw_ = text;
    if (isFloat) {
        t.kind_ = Tok::Float;
        // from_chars reads the same in every locale (strtod follows the C locale's point).
        double v = 0.0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
        if (ec == std::errc::result_out_of_range) {
            // Too small a number is 0; too large a one is an error.
            const std::size_t e = text.find_first_of("eE");
            if (e == std::string::npos || e + 1 >= text.size() || text[e + 1] != '-')
                error(build("The number {} is too large.", text), t.line_);
            v = 0.0;
        } else if (ec != std::errc() || end != text.data() + text.size()) {
            error(build("Malformed number '{}'.", text), t.line_);
        }
        t.float_ = v;
        return;
    }
    // A sign is a token of its own, so the digits are never negative here and the largest integer
    // is 9223372036854775807; one more overflows the checked arithmetic and raises.
    t.kind_ = Tok::Int;
    std::int64_t v = 0;
    for (char ch : text) {
        if (__builtin_mul_overflow(v, std::int64_t(10), &v) ||
            __builtin_add_overflow(v, std::int64_t(ch - '0'), &v))
            error(build("The integer {} is too large.", text), t.line_);
    }
    t.int_ = v;
}

// string := '"' { char | escape } '"' | "'" { char | escape } "'"
void Lexer::scanString(Token& t, char quote)
{
    const std::string& s = curLine_->text_;
    const std::int32_t line = t.line_;
    ++pos_;
    std::string out;
    for (;;) {
        if (pos_ >= s.size())
            error("A string is not closed on its line.", line);
        const char c = s[pos_++];
        if (c == quote)
            break;
        if (c == '\\' && pos_ < s.size()) {
            const char e = s[pos_];
            switch (e) {
            case 'n':
                out += '\n';
                ++pos_;
                continue;
            case 't':
                out += '\t';
                ++pos_;
                continue;
            case '\\':
                out += '\\';
                ++pos_;
                continue;
            case '"':
                out += '"';
                ++pos_;
                continue;
            case '\'':
                out += '\'';
                ++pos_;
                continue;
            // An unknown escape is kept whole: the backslash is added below and the next round
            // adds the character after it, so "\q" stays two characters.
            default:
                break;
            }
        }
        out += c;
    }
    t.kind_ = Tok::String;
    t.text_ = std::move(out);
}

// name := ( letter | "_" | "$" ) { letter | digit | "_" } { "." ( letter | "_" ) { ... } }
void Lexer::scanName(Token& t)
{
    const std::string& s = curLine_->text_;
    const std::size_t start = pos_;
    ++pos_;
    while (pos_ < s.size() && isNameChar(s[pos_]))
        ++pos_;
    if (s[start] == '$' && pos_ == start + 1)
        error("A '$' must begin a name.", t.line_);
    bool dotted = false;
    // A point is taken when a letter or '_' follows, so the dots of a continuation mark after a
    // name stay unread. The step of 2 passes the point and the character just tested.
    while (pos_ + 1 < s.size() && s[pos_] == '.' && isNameStart(s[pos_ + 1])) {
        dotted = true;
        pos_ += 2;
        while (pos_ < s.size() && isNameChar(s[pos_]))
            ++pos_;
    }
    t.raw_ = s.substr(start, pos_ - start);
    t.text_.resize(t.raw_.size());
    for (std::size_t i = 0; i < t.raw_.size(); ++i)
        t.text_[i] = lower(t.raw_[i]);
    t.kind_ = Tok::Name;
    // Dotted names and names with '$' are not looked up, so "loop.x" and "$if" stay names although
    // "loop" and "if" are keywords.
    if (!dotted && s[start] != '$') {
        const Keyword k = keywordOf(t.text_);
        if (k != Keyword::None) {
            t.kind_ = Tok::Keyword;
            t.keyword_ = k;
        }
    }
}

} // namespace tavi::lex
