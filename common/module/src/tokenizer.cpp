// The tokeniser of command lines. It scans the UTF-8 bytes of a line once, keeping the UTF-16
// column of the scan position, so tokens are cut without converting them one by one.
#include "module/src/tokenizer.h"

#include <algorithm>
#include <cstring>

namespace kelvor {

namespace {

inline bool isLineBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Counts the UTF-16 units of UTF-8 bytes: a sequence's continuation bytes add none, the lead
// byte of a four-byte sequence (outside the basic plane) adds two. A byte that fits no
// sequence counts one, as the replacement character that stands for it.
class Utf16Columns {
public:
    int width(char c)
    {
        const auto u = static_cast<unsigned char>(c);
        if ((u & 0xC0) == 0x80 && pending_ > 0) {
            --pending_;
            return 0;
        }
        pending_ = u >= 0xF0 && u < 0xF8
                       ? 3
                       : (u >= 0xE0 && u < 0xF0 ? 2 : (u >= 0xC0 && u < 0xE0 ? 1 : 0));
        return pending_ == 3 ? 2 : 1;
    }
    // The width of `count` ASCII characters.
    int ascii(size_t count)
    {
        if (count > 0)
            pending_ = 0;
        return int(count);
    }

private:
    int pending_ = 0;
};

} // namespace

Tokenizer::Tokenizer()
{
    // Parsers and maskers are made for every command line: the rules are set up once and
    // copied.
    static const Tokenizer rules{CommandLineRules{}};
    *this = rules;
}

Tokenizer::Tokenizer(CommandLineRules)
{
    for (const char c : {'\r', '\n', continuationMark, '.'})
        classes_[static_cast<unsigned char>(c)] |= Special;
    setCommentChars(QStringLiteral(";"));
    setDelimiters(QStringLiteral(" \t,=()"));
    setStringChars(QStringLiteral("\"\"''[]"));
}

void Tokenizer::setCommentChars(const QString& chars)
{
    comment_ = chars;
    for (auto& k : classes_)
        k &= uint8_t(~Comment);
    for (const QChar c : chars) {
        if (c.unicode() < 128)
            classes_[c.unicode()] |= Comment;
    }
}

void Tokenizer::setDelimiters(const QString& chars)
{
    delimiters_ = chars;
    for (auto& k : classes_)
        k &= uint8_t(~Delimiter);
    for (const QChar c : chars) {
        if (c.unicode() < 128)
            classes_[c.unicode()] |= Delimiter;
    }
}

void Tokenizer::setStringChars(const QString& pairs)
{
    pairs_ = pairs;
    for (auto& k : classes_)
        k &= uint8_t(~Open);
    close_.fill(0);
    for (int i = 0; i + 1 < pairs.size(); i += 2) {
        const char16_t open = pairs[i].unicode();
        const char16_t close = pairs[i + 1].unicode();
        if (open < 128 && close < 128 && open != 0 && close != 0) {
            classes_[open] |= Open;
            close_[open] = char(close);
        }
    }
}

QString Tokenizer::commentChars() const
{
    return comment_;
}

QString Tokenizer::delimiters() const
{
    return delimiters_;
}

QString Tokenizer::stringChars() const
{
    return pairs_;
}

char Tokenizer::closeOf(char c) const
{
    return is(c, Open) ? close_[static_cast<unsigned char>(c)] : 0;
}

bool Tokenizer::restIsBlank(std::string_view line, size_t from) const
{
    for (size_t i = from; i < line.size(); ++i) {
        const char c = line[i];
        if (isComment(c))
            return true;
        if (!isLineBlank(c))
            return false;
    }
    return true;
}

Tokenizer::Line Tokenizer::split(const QString& line, int lineIndex,
                                 std::vector<Token>& tokens) const
{
    const QByteArray bytes = line.toUtf8();
    return split(std::string_view(bytes.constData(), size_t(bytes.size())), lineIndex, tokens);
}

Tokenizer::Line Tokenizer::split(std::string_view line, int lineIndex,
                                 std::vector<Token>& tokens) const
{
    Line result;
    if (splitPlain(line, lineIndex, tokens, result, false))
        return result;
    return splitFully(line, lineIndex, tokens);
}

Tokenizer::Line Tokenizer::splitPadded(std::string_view line, int lineIndex,
                                       std::vector<Token>& tokens) const
{
    Line result;
    if (splitPlain(line, lineIndex, tokens, result, true))
        return result;
    return splitFully(line, lineIndex, tokens);
}

bool Tokenizer::splitPlain(std::string_view line, int lineIndex, std::vector<Token>& tokens,
                           Line& result, bool padded) const
{
    // Most command lines are words and delimiters with a quoted text or two, all ASCII: a
    // column is then a byte, and nothing can end the line early or continue it. Anything else
    // (a comment, a bracket group, an escape, an open quote, the continuation mark or a dot, a
    // line end, a byte from 0x80 up) takes back the tokens appended and leaves the line to the
    // full scan.
    const size_t n = line.size();
    const char* const text = line.data();
    const size_t before = tokens.size();
    auto refuse = [&]() {
        tokens.resize(before);
        return false;
    };
    size_t i = 0;
    size_t skipFrom = 0;
    bool dotted = false; // a quoted text holds a dot (outside one, a dot refuses the line)
    while (i < n) {
        const auto u = static_cast<unsigned char>(text[i]);
        if (u >= 128)
            return refuse();
        const uint8_t k = classes_[u];
        if (k == Delimiter) {
            ++i;
            continue;
        }
        const size_t start = i;
        if (k == Open && close_[u] == char(u)) {
            // A quoted text: to its closing quote, with no escape and only ASCII inside.
            size_t j = i + 1;
            while (j < n && text[j] != char(u)) {
                if (text[j] == '\\' || static_cast<unsigned char>(text[j]) >= 128)
                    return refuse();
                dotted = dotted || text[j] == '.';
                ++j;
            }
            if (j == n)
                return refuse();
            i = j + 1;
        } else if (k == 0) {
            // To whatever is no word character: the next turn tells whether the line stays
            // plain.
            if (padded) {
                // The carriage return after the line ends its last word.
                while (!stopsWord(text[i]))
                    ++i;
            } else {
                while (i < n && !stopsWord(text[i]))
                    ++i;
            }
        } else {
            return refuse();
        }
        // The strings are made in place from their bytes.
        const std::string_view typed(text + start, i - start);
        const std::string_view skipped(text + skipFrom, start - skipFrom);
        const int last = std::max(int(start), int(i) - 1);
        const char open = k == Open ? char(u) : char(0);
        if (padded && typed.size() <= Token::shortText)
            tokens.emplace_back(Token::Padded{}, typed, skipped, lineIndex, int(start), last, open);
        else
            tokens.emplace_back(typed, skipped, lineIndex, int(start), last, open);
        skipFrom = i;
    }
    if (n > skipFrom)
        result.trailing.assign(text + skipFrom, n - skipFrom);
    result.commandEnd = int(n);
    result.dotFree = !dotted;
    return true;
}

Tokenizer::Line Tokenizer::splitFully(std::string_view line, int lineIndex,
                                      std::vector<Token>& tokens) const
{
    Line result;
    result.commandEnd = int(line.size());
    std::string skipped;
    const size_t n = line.size();
    size_t i = 0;
    int col = 0;
    Utf16Columns columns;
    auto advance = [&]() {
        col += columns.width(line[i]);
        ++i;
    };
    // The continuation mark, or three dots, with nothing but blanks or a comment after them.
    auto continuesAt = [&](size_t at) {
        const char c = line[at];
        return (c == continuationMark && restIsBlank(line, at + 1)) ||
               (c == '.' && line.compare(at, 3, "...") == 0 && restIsBlank(line, at + 3));
    };
    while (i < n) {
        const char c = line[i];
        if (isComment(c)) {
            result.commandEnd = int(i);
            break;
        }
        if (isDelimiter(c) || c == '\r' || c == '\n') {
            skipped += c;
            advance();
            continue;
        }
        if (continuesAt(i)) {
            result.continued = true;
            result.commandEnd = int(i);
            break;
        }
        // Built in place: the vector of a parser that is cleared for every line keeps its
        // storage.
        Token& t = tokens.emplace_back();
        t.line = lineIndex;
        t.first = col;
        const size_t start = i;
        const char close = closeOf(c);
        if (close) {
            t.open = c;
            t.closed = false;
            advance();
            if (close == c) {
                while (i < n) {
                    // Plain ASCII characters up to the next one that matters.
                    size_t j = i;
                    while (j < n && line[j] != close && line[j] != '\\' &&
                           static_cast<unsigned char>(line[j]) < 0x80)
                        ++j;
                    col += columns.ascii(j - i);
                    i = j;
                    if (i >= n)
                        break;
                    const char d = line[i];
                    if (d == '\\' && i + 1 < n) {
                        advance();
                        advance();
                        continue;
                    }
                    advance();
                    if (d == close) {
                        t.closed = true;
                        break;
                    }
                }
            } else {
                int depth = 1;
                while (i < n) {
                    size_t j = i;
                    while (j < n && line[j] != close && line[j] != c && !isComment(line[j]) &&
                           static_cast<unsigned char>(line[j]) < 0x80)
                        ++j;
                    col += columns.ascii(j - i);
                    i = j;
                    if (i >= n)
                        break;
                    const char d = line[i];
                    if (isComment(d))
                        break;
                    advance();
                    if (d == c) {
                        ++depth;
                    } else if (d == close && --depth == 0) {
                        t.closed = true;
                        break;
                    }
                }
            }
        } else {
            while (i < n) {
                // Plain ASCII characters of the word, then the one that may end it.
                size_t j = i;
                while (j < n && !stopsWord(line[j]))
                    ++j;
                col += columns.ascii(j - i);
                i = j;
                if (i >= n)
                    break;
                const char d = line[i];
                if (isDelimiter(d) || isComment(d) || d == '\r' || d == '\n' || is(d, Open))
                    break;
                if (continuesAt(i))
                    break;
                advance();
            }
        }
        // The column before the one after the token (a character beyond the basic plane ends
        // on its second unit).
        t.last = std::max(t.first, col - 1);
        t.text.assign(line.data() + start, i - start);
        t.skipped.swap(skipped);
    }
    result.trailing = std::move(skipped);
    return result;
}

std::string Tokenizer::delimited(std::string_view text) const
{
    bool plain = !text.empty();
    bool dq = false;
    bool sq = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"')
            dq = true;
        if (c == '\'')
            sq = true;
        if (isDelimiter(c) || isComment(c) || is(c, Open) || isLineBlank(c) ||
            (c == continuationMark && i + 1 == text.size()) || text == "?" ||
            (i + 3 == text.size() && text.substr(i) == "..."))
            plain = false;
    }
    if (plain)
        return std::string(text);
    const bool doubleOk = closeOf('"') == '"';
    const bool singleOk = closeOf('\'') == '\'';
    if (doubleOk && !dq && text.find('\\') == std::string_view::npos)
        return "\"" + std::string(text) + "\"";
    if (singleOk && !sq && text.find('\\') == std::string_view::npos)
        return "'" + std::string(text) + "'";
    // Double quotes with every backslash and double quote escaped.
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    out += '"';
    return out;
}

} // namespace kelvor
