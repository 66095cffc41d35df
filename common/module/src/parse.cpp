// The command parser: positions, keyword and value readers, error texts and help.
#include "module/src/parse.h"

#include "base/src/asciitext.h"
#include "base/src/baseexception.h"
#include "base/src/istring.h"
#include "module/src/inputstack.h"
#include "module/src/keyword.h"

#include <QtCore/QFileInfo>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <type_traits>

namespace kelvorxd {

using kelvor::Token;

const uint32_t Parse::type_ = 0x50415253;     // "PARS"
const uint32_t ParseTavi::type_ = 0x54415649; // "TAVI"

namespace {

// Wide enough for parseInteger to multiply a value near 2^64 by ten and add a digit without
// overflowing, and for signed and unsigned 64-bit bounds to be compared in one type.
__extension__ typedef __int128 Int128;

// Whether `value` holds exactly the ASCII text `ascii`.
bool holdsAscii(const QString& value, std::string_view ascii) noexcept
{
    // Counts UTF-16 units against bytes, which agree only for ASCII, so the caller checks that
    // first. A null string also has size 0 and would match an empty text; readText therefore
    // treats empty texts apart.
    if (size_t(value.size()) != ascii.size())
        return false;
    const QChar* units = value.constData();
    for (size_t i = 0; i < ascii.size(); ++i) {
        if (units[i].unicode() != static_cast<unsigned char>(ascii[i]))
            return false;
    }
    return true;
}

// These nouns are put into the error and help sentences. An entry of kind Help carries its own
// text, which checkError and helpText use instead of the word given here.
const char* kindName(Parse::Kind kind)
{
    switch (kind) {
    case Parse::Kind::Keyword:
        return "keyword";
    case Parse::Kind::Int:
        return "integer";
    case Parse::Kind::UInt:
        return "non-negative integer";
    case Parse::Kind::Long:
        return "integer";
    case Parse::Kind::ULong:
        return "non-negative integer";
    case Parse::Kind::Double:
        return "number";
    case Parse::Kind::Bool:
        return "boolean (on or off)";
    case Parse::Kind::String:
        return "text";
    case Parse::Kind::Name:
        return "name";
    case Parse::Kind::Vector2:
        return "vector (x,y)";
    case Parse::Kind::Vector3:
        return "vector (x,y,z)";
    case Parse::Kind::Filename:
        return "file name";
    case Parse::Kind::Help:
        return "value";
    }
    return "value";
}

// Judges by the first lower-case letter alone: "integer" gives "an integer", "number" gives "a
// number".
std::string withArticle(const char* noun)
{
    const char c = noun[0];
    const bool vowel = c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u';
    return std::string(vowel ? "an " : "a ") + noun;
}

// A bound equal to the type's own extreme counts as no bound. For int, 1 and 10 give " from 1 to
// 10", while 0 and INT_MAX give " of at least 0". For an unsigned type a minimum of 0 says
// nothing, since the noun already reads "non-negative". The leading space lets the text follow the
// noun directly; lowest() is used because min() of a double is its smallest positive value.
template <typename T> std::string boundsText(T min, T max)
{
    const bool lower = min > std::numeric_limits<T>::lowest();
    const bool upper = max < std::numeric_limits<T>::max();
    if (lower && upper)
        return build(" from {} to {}", min, max);
    if (lower)
        return build(" of at least {}", min);
    if (upper)
        return build(" of at most {}", max);
    return {};
}

// Folds A to Z alone, by adding 32, so the result does not depend on the locale and the bytes of
// other UTF-8 characters must match exactly.
bool equalsIgnoreCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = char(x + 32);
        if (y >= 'A' && y <= 'Z')
            y = char(y + 32);
        if (x != y)
            return false;
    }
    return true;
}

// The content of a quoted text: without its quotes, a backslash before the quote character or
// before another backslash dropped.
std::string unquote(const Token& t)
{
    // The first character is dropped unseen, so the token must not be empty; the callers pass
    // quoted tokens, which hold at least the opening quote. The last character goes only if the
    // quote was closed: an unclosed "abc keeps its c.
    std::string_view inner(t.text);
    inner.remove_prefix(1);
    if (t.closed && !inner.empty())
        inner.remove_suffix(1);
    if (!t.isQuoted())
        return std::string(inner);
    std::string out;
    out.reserve(inner.size());
    for (size_t i = 0; i < inner.size(); ++i) {
        const char c = inner[i];
        // With a double quote as the opening character, a\"b becomes a"b, but \n stays a backslash
        // and an n. The length test comes first so that a backslash at the very end is kept and
        // nothing is read beyond it.
        if (c == '\\' && i + 1 < inner.size() && (inner[i + 1] == '\\' || inner[i + 1] == t.open)) {
            out += inner[i + 1];
            ++i;
        } else {
            out += c;
        }
    }
    return out;
}

// A decimal integer: an optional sign and digits. Answers false for any other text; sets
// `overflow` when the magnitude does not fit 64 bits.
bool parseInteger(std::string_view s, Int128* value, bool* overflow)
{
    *overflow = false;
    size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    // An empty text or a sign alone is no number.
    if (i == s.size())
        return false;
    Int128 v = 0;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        if (c < '0' || c > '9')
            return false;
        // After an overflow the value stops growing, but the remaining characters are still
        // checked, so a long run of digits ending in a letter is malformed and not out of range.
        // The limit is the unsigned 64-bit maximum for either sign: 18446744073709551616 sets the
        // flag at its last digit, and narrower limits are left to readInteger.
        if (!*overflow) {
            v = v * 10 + (c - '0');
            if (v > Int128(std::numeric_limits<uint64_t>::max()))
                *overflow = true;
        }
    }
    *value = negative ? -v : v;
    return true;
}

// A decimal real number: sign, digits, point, exponent, as C writes them; no infinities or
// NaN. Answers false for any other text; sets `overflow` when it exceeds the double range (a
// value below it reads as zero).
bool parseDouble(std::string_view s, double* value, bool* overflow)
{
    *overflow = false;
    if (s.empty())
        return false;
    bool negative = false;
    std::string_view body = s;
    if (body[0] == '+' || body[0] == '-') {
        negative = body[0] == '-';
        body.remove_prefix(1);
    }
    // from_chars takes a leading minus itself, so without this test "+-5" would pass as a number
    // once its first sign was removed.
    if (body.empty() || body[0] == '+' || body[0] == '-')
        return false;
    // Only digits, one point, and an exponent: from_chars would take "inf", "nan" and hex.
    bool digit = false;
    // The scan stops at the exponent letter and leaves what follows to from_chars. "e5" fails for
    // want of a digit before the letter, and a lone "." fails after the loop.
    for (size_t i = 0; i < body.size(); ++i) {
        const char c = body[i];
        if (c >= '0' && c <= '9') {
            digit = true;
        } else if (c == 'e' || c == 'E') {
            if (!digit)
                return false;
            break;
        } else if (c != '.') {
            return false;
        }
    }
    if (!digit)
        return false;
    double v = 0;
    const auto [end, ec] =
        std::from_chars(body.data(), body.data() + body.size(), v, std::chars_format::general);
    // The whole text must be used up. "1.2.3" passes the scan above but from_chars stops at the
    // second point, and "1e" stops before the letter.
    if (end != body.data() + body.size())
        return false;
    // from_chars reports too large and too small with the same code and leaves v unchanged. A
    // minus after the exponent letter tells them apart: 1e400 is an overflow, 1e-400 reads as
    // zero.
    if (ec == std::errc::result_out_of_range) {
        const size_t e = body.find_first_of("eE");
        const bool tiny = e != std::string_view::npos && e + 1 < body.size() && body[e + 1] == '-';
        if (!tiny) {
            *overflow = true;
            // The text is a number, yet the value is left unset, so callers must look at the
            // overflow flag before using it.
            return true;
        }
        v = 0;
    } else if (ec != std::errc()) {
        return false;
    }
    if (!std::isfinite(v))
        return false;
    *value = negative ? -v : v;
    return true;
}

// The UTF-8 text of `text`, held by `buffer` and followed there by a carriage return and
// Token::shortText bytes in all, as the padded split reads them: an ASCII text (the common case)
// is copied unit by unit into the buffer's storage, which lines reuse; any other is converted.
std::string_view utf8(const QString& text, std::string& buffer)
{
    // Counts UTF-16 units at first, which equals the number of bytes if the text is ASCII; the
    // conversion below replaces it with the true byte count.
    auto size = size_t(text.size());
    buffer.resize(size + Token::shortText);
    if (!kelvor::narrowAscii(text, buffer.data())) {
        const QByteArray bytes = text.toUtf8();
        size = size_t(bytes.size());
        buffer.assign(bytes.constData(), size);
        buffer.append(Token::shortText, '\0');
    }
    // Overwrites the first padding byte, so the padding keeps its length. The returned view leaves
    // the carriage return out and is valid until the buffer is next changed.
    buffer[size] = '\r';
    return std::string_view(buffer.data(), size);
}

// A mark holds a plain token index, apart from the parser's own position. stripTokens and
// replaceToken adjust pos_ but know nothing of marks, so a mark made before such a change may
// point to another word after it.
class ParseMark : public kelvor::IParse::IMark {
public:
    explicit ParseMark(int index) : index_(index) {}
    int getIndex() const override { return index_; }
    void setIndex(int index) override { index_ = index; }

private:
    int index_;
};

// The dot must come after the last slash with at least one character between them: "run.dat" has
// an extension, while ".run", "dir/.run" and "a.b/run" have none. A name ending in a dot counts as
// having one, so nothing is added to it.
bool hasExtension(const QString& name)
{
    const int slash = int(name.lastIndexOf(QLatin1Char('/')));
    const int dot = int(name.lastIndexOf(QLatin1Char('.')));
    return dot > slash + 1 && dot > 0;
}

// The extensions are separated by blanks, and a leading dot in one is ignored. A name that has an
// extension already is returned as it is, even if that extension is not in the list.
QString withExtension(const QString& name, std::string_view extensions, bool forReading)
{
    if (hasExtension(name))
        return name;
    QStringList list;
    size_t i = 0;
    while (i < extensions.size()) {
        while (i < extensions.size() && (extensions[i] == ' ' || extensions[i] == '\t'))
            ++i;
        size_t j = i;
        while (j < extensions.size() && extensions[j] != ' ' && extensions[j] != '\t')
            ++j;
        if (j > i) {
            std::string_view ext = extensions.substr(i, j - i);
            if (!ext.empty() && ext[0] == '.')
                ext.remove_prefix(1);
            if (!ext.empty())
                list << QString::fromUtf8(ext.data(), int(ext.size()));
        }
        i = j;
    }
    if (list.isEmpty())
        return name;
    // With "dat txt", reading "run" tries run.dat, then run.txt, then run itself, and settles for
    // run.dat if none is a file. Writing looks at no files and takes run.dat at once.
    if (forReading) {
        for (const QString& ext : list) {
            const QString candidate = name + QLatin1Char('.') + ext;
            if (QFileInfo(candidate).isFile())
                return candidate;
        }
        if (QFileInfo(name).isFile())
            return name;
    }
    return name + QLatin1Char('.') + list.front();
}

} // namespace

// Construction and loading.

Parse::Parse(InputStack* stack) : stack_(stack) {}

Parse::Parse(const InputLine& line)
{
    Parse::addTokens(line);
}

// The parser owns the input stack given to it, so whoever passes one in must not delete it.
Parse::~Parse()
{
    delete stack_;
}

Terminal* Parse::getTerm() const
{
    return stack_ ? stack_->getTerm() : nullptr;
}

// The state is kept here and passed on to the stream written to, if that is a text stream too; the
// cast gives null for another kind of target, or for none.
void Parse::startPagination(const std::string& header)
{
    TextStream::startPagination(header);
    if (auto* out = dynamic_cast<kelvor::TextStream*>(target()))
        out->startPagination(header);
}

void Parse::endPagination()
{
    // An end without a start stops here, so the target's own pagination is not ended by it.
    if (!paginated())
        return;
    TextStream::endPagination();
    if (auto* out = dynamic_cast<kelvor::TextStream*>(target()))
        out->endPagination();
}

void Parse::setRecordHeader(bool on)
{
    TextStream::setRecordHeader(on);
    if (auto* out = dynamic_cast<kelvor::TextStream*>(target()))
        out->setRecordHeader(on);
}

// Makes the parser ready for an unrelated command while keeping storage that can be used again.
// Everything tied to token or line indexes has to go together: words in small letters, skipped
// text, the dot-free mark, the position and the recorded expectations.
void Parse::clear()
{
    forgetLowered();
    tokens_.clear();
    // A list that no one shares keeps its storage for the next command (an empty one, cleared
    // already, costs nothing); one of a single line is kept whole, for the next line to take.
    if (!lines_.isEmpty()) {
        // The spare list must be empty before the swap, since its content becomes lines_, which
        // has to be empty afterwards.
        if (lines_.isDetached() && lines_.size() == 1 && spareLine_.isEmpty())
            lines_.swap(spareLine_);
        else if (lines_.isDetached())
            lines_.erase(lines_.begin(), lines_.end());
        else
            lines_.clear();
    }
    // Text left over after the old command's last token would otherwise be put before the first
    // token of the next command, where a stray parenthesis could make scanVector see a vector.
    pendingSkip_.clear();
    continued_ = false;
    dotFreeLine_ = -1;
    pos_ = 0;
    forgetExpects();
}

// The swap leaves spareLine_ empty, so clear() can fill it again, and the new line is assigned
// over the old one in place.
void Parse::takeLine(const InputLine& line)
{
    if (lines_.isEmpty() && !spareLine_.isEmpty()) {
        lines_.swap(spareLine_);
        lines_.first() = line;
    } else {
        lines_.append(line);
    }
}

bool Parse::addTokens(const InputLine& line, QString* text)
{
    // Taken before the line is stored, so it is the index the line will have in lines_. The tokens
    // keep it as their line, which lineIndex and maskedLine rely on.
    const int index = int(lines_.size());
    takeLine(line);
    lastSplit_ = true;
    forgetLowered();
    const std::string_view view = utf8(line.text_, bytes_);
    const size_t before = tokens_.size();
    kelvor::Tokenizer::Line result = tok_.splitPadded(view, index, tokens_);
    // Text between tokens belongs to the token after it. What follows a line's last token waits in
    // pendingSkip_ and goes before the first token of the next line, so a vector may be split over
    // lines. Once handed over it has to be replaced, even by an empty text, or it would be added a
    // second time.
    if (tokens_.size() > before) {
        if (!pendingSkip_.empty())
            tokens_[before].skipped.insert(0, pendingSkip_);
        // Most lines end with their last token: nothing is left to pass on.
        if (!pendingSkip_.empty() || !result.trailing.empty())
            pendingSkip_ = std::move(result.trailing);
    } else {
        // A line without tokens, such as a blank one, only lengthens the text that waits for the
        // next token.
        pendingSkip_ += result.trailing;
    }
    // The dot-free mark is kept for the latest line alone. For earlier lines maskedLine falls back
    // to scanning for calls, which gives the same text at more cost.
    continued_ = result.continued;
    dotFreeLine_ = result.dotFree ? index : -1;
    if (text)
        *text = QString::fromUtf8(view.data(), result.commandEnd).trimmed();
    return continued_;
}

// The answer is that of the last line, because it alone decides whether the command goes on; an
// empty list gives false.
bool Parse::addAllTokens(const QList<InputLine>& lines)
{
    bool continued = false;
    for (const InputLine& line : lines)
        continued = addTokens(line);
    return continued;
}

// A split on the side: this parser's tokens and position stay as they are. Both lists are optional
// and are appended to without being cleared, so entries line up between them only if they start at
// equal length.
void Parse::tokenize(const QString& text, QList<QPair<int, int>>* extents, QStringList* texts) const
{
    std::vector<Token> tokens;
    tok_.split(text, 0, tokens);
    for (const Token& t : tokens) {
        if (extents)
            extents->append(qMakePair(t.first, t.last));
        if (texts) {
            const std::string content = t.isQuoted() ? unquote(t) : t.text;
            texts->append(QString::fromStdString(content));
        }
    }
}

void Parse::stripTokens(IMark* first, IMark* last)
{
    const int size = int(tokens_.size());
    // The range runs from the first mark up to but not including the last. Clamping the second to
    // at least the first turns marks in the wrong order into an empty range.
    const int a = std::clamp(at(first), 0, size);
    const int b = std::clamp(at(last), a, size);
    if (b == a)
        return;
    tokens_.erase(tokens_.begin() + a, tokens_.begin() + b);
    forgetLowered();
    // Keeps the position on the same word where that word survives. With tokens 2 to 4 removed
    // (marks 2 and 5), position 7 becomes 4, position 3 falls back to 2, and position 1 stays.
    if (pos_ >= b)
        pos_ -= b - a;
    else if (pos_ > a)
        pos_ = a;
    // The recorded expectations belong to a token index, which may now stand for a different word.
    forgetExpects();
}

// The new text is split again and may give no token, one or several. All skipped text around the
// old token is carried over, since the vector readers find their parentheses there, and the new
// tokens take the old one's line and extent so that they still point into the typed line.
void Parse::replaceToken(int index, std::string_view text)
{
    if (index < 0 || index >= int(tokens_.size()))
        return;
    std::vector<Token> parts;
    const kelvor::Tokenizer::Line split = tok_.split(text, 0, parts);
    // A reference into tokens_: it must not be used after the erase below.
    const Token& old = tokens_[size_t(index)];
    std::string after = split.trailing;
    if (parts.empty()) {
        // With no token to carry it, the text skipped before the old word joins what the new text
        // leaves over and moves on to the next token.
        after.insert(0, old.skipped);
    } else {
        parts.front().skipped.insert(0, old.skipped);
        for (Token& t : parts) {
            t.line = old.line;
            t.first = old.first;
            t.last = old.last;
        }
    }
    // The next token's own skipped text stays behind the text added here, which keeps the order of
    // the line. After the last token, pendingSkip_ plays that part.
    if (index + 1 < int(tokens_.size()))
        tokens_[size_t(index) + 1].skipped.insert(0, after);
    else
        pendingSkip_.insert(0, after);
    const int added = int(parts.size());
    forgetLowered();
    tokens_.erase(tokens_.begin() + index);
    tokens_.insert(tokens_.begin() + index, std::make_move_iterator(parts.begin()),
                   std::make_move_iterator(parts.end()));
    // Replacing token 2 by three tokens moves position 5 to 7; replacing it by none moves position
    // 3 to 2. A position on the replaced token itself stays and so meets the first new one.
    if (pos_ > index)
        pos_ = std::max(index, pos_ + added - 1);
    forgetExpects();
}

QString Parse::maskedLine(int index) const
{
    if (index < 0 || index >= int(lines_.size()))
        return QString();
    const QString& text = lines_[index].text_;
    // The search for a secret covers the first few tokens of the command, not of this line, and
    // only the first n entries of the array below are filled.
    const int n = std::min(int(tokens_.size()), secrets::headTokens);
    const Token* head[secrets::headTokens];
    for (int i = 0; i < n; ++i)
        head[i] = &tokens_[size_t(i)];
    const int secret = secrets::secretIndex(head, n);
    // A masked call names its function with a dot, which the line then holds.
    const bool calls = index != dotFreeLine_;
    // In a command of several lines the secret word may stand on another line; then this one needs
    // at most its calls masked.
    if (secret < 0 || tokens_[size_t(secret)].line != index)
        return calls ? secrets::maskedCalls(text) : text;
    const QString masked = secrets::masked(text, tokens_[size_t(secret)]);
    return calls ? secrets::maskedCalls(masked) : masked;
}

// Uses a tokenizer with default settings, built at the first call and shared from then on, and not
// the parser's own tok_.
IString Parse::convertToDelimited(const IString& text)
{
    static const kelvor::Tokenizer defaults;
    return IString(defaults.delimited(text));
}

// Position.

IString Parse::getToken(IMark* mark) const
{
    // Gives the token as typed, quotes included; toString and the other text readers remove them.
    const Token* t = tokenAt(at(mark));
    return t ? IString(t->text) : IString();
}

void Parse::decrement(IMark* mark) const
{
    const int i = at(mark);
    // A mark beyond the end steps back to the last token: with three tokens, 10 becomes 2. At the
    // first token it stays where it is.
    if (i > 0)
        moveTo(mark, std::min(i, int(tokens_.size())) - 1);
}

// A negative index means the parser's current position. The mark is newly allocated and the parser
// keeps no record of it, so the caller has to delete it.
kelvor::IParse::IMark* Parse::createMark(int index) const
{
    return new ParseMark(index < 0 ? pos_ : index);
}

// A position past the last token counts to the last line. Without lines the result is 0, which is
// no valid index, so getLine and getSource test for that before they use it.
int Parse::lineIndex(int token) const
{
    if (const Token* t = tokenAt(token))
        return t->line;
    return lines_.isEmpty() ? 0 : int(lines_.size()) - 1;
}

int Parse::getLineNumber(IMark* mark) const
{
    return lineIndex(at(mark));
}

IVect2 Parse::getTokenExtent(IMark* mark) const
{
    if (const Token* t = tokenAt(at(mark)))
        return IVect2(t->first, t->last);
    // The last column lies before the first: an empty extent for a position without a token.
    return IVect2(0, -1);
}

std::string Parse::getSkipped(IMark* mark) const
{
    if (const Token* t = tokenAt(at(mark)))
        return t->skipped;
    return pendingSkip_;
}

// What reads looked for.

void Parse::expect(int index, Kind kind, std::string_view what) const
{
    if (kind == Kind::Keyword && what.empty()) {
        // A plain failed keyword check is only counted.
        expectAt(index);
        // Counted and stored expectations share one limit; beyond it new ones are dropped and the
        // earliest are kept.
        if (expectCount_ < maxExpects) {
            ++expectCount_;
            ++plainTail_;
        }
        return;
    }
    // Entries are used again, and nextExpect leaves the old bounds in place because the other
    // overload overwrites them; here they must be cleared, or an earlier command's range would
    // show up in the message.
    if (Expect* e = nextExpect(index, kind, what))
        e->bounds.clear();
}

void Parse::expect(int index, Kind kind, std::string_view what, std::string&& bounds) const
{
    if (Expect* e = nextExpect(index, kind, what))
        e->bounds = std::move(bounds);
}

// Gives the next entry to fill, or null when the limit is reached. Entries past expectStored_ are
// leftovers whose strings keep their storage, so the list grows only when none is left. The
// pointer holds until the list grows again.
Parse::Expect* Parse::nextExpect(int index, Kind kind, std::string_view what) const
{
    expectAt(index);
    if (expectCount_ >= maxExpects)
        return nullptr;
    ++expectCount_;
    // The newest expectation is now a stored one, so no counted checks follow the last entry any
    // more.
    plainTail_ = 0;
    if (expectStored_ == expects_.size())
        expects_.emplace_back();
    Expect& e = expects_[expectStored_++];
    e.kind = kind;
    // Most checks name no table (a failed check of a plain word): clearing is inline.
    if (what.empty())
        e.what.clear();
    else
        e.what.assign(what);
    e.range = false;
    e.named = -1;
    return &e;
}

// For callers that change the entry, which a merely counted check does not have. One entry is then
// stored for the whole counted tail, without raising expectCount_, as the check was counted
// before. With a count above zero and no tail, the last expectation is stored, so the index below
// is valid.
Parse::Expect* Parse::lastExpect() const
{
    if (expectCount_ == 0)
        return nullptr;
    if (plainTail_ > 0) {
        // The counted plain check becomes a stored one, the last.
        plainTail_ = 0;
        if (expectStored_ == expects_.size())
            expects_.emplace_back();
        Expect& e = expects_[expectStored_++];
        e.kind = Kind::Keyword;
        e.what.clear();
        e.bounds.clear();
        e.range = false;
        e.named = -1;
    }
    return &expects_[expectStored_ - 1];
}

// The reading counterpart of lastExpect: a counted check is answered with a shared default entry
// and nothing is stored. This relies on a default Expect reading as a plain keyword check.
const Parse::Expect* Parse::lastExpectRead() const
{
    static const Expect plain;
    if (expectCount_ == 0)
        return nullptr;
    return plainTail_ > 0 ? &plain : &expects_[expectStored_ - 1];
}

// Lets checkError report a value as out of range even when the caller passes it another code, such
// as rcBad. It takes effect if no later expectation is recorded at the same word.
void Parse::markRange(int index) const
{
    if (index == expectPos_) {
        if (Expect* e = lastExpect())
            e->range = true;
    }
}

// Recorded at the parser's position, not at a mark. helpText prints the text as a line of its own,
// and checkError uses it as the noun in its messages.
void Parse::addHelp(const QString& text) const
{
    const QByteArray bytes = text.toUtf8();
    expect(pos_, Kind::Help, std::string_view(bytes.constData(), size_t(bytes.size())));
}

// Keywords.

std::string_view Parse::lowered(int index, const Token& t) const
{
    // The commands offer a line's first words to table after table: the small-letter forms of
    // the last few words looked up are kept until the tokens change.
    for (const Lowered& l : lowered_) {
        if (l.token == index)
            return l.text;
    }
    // The slots are filled in turn. The result refers to the slot's own text, so it is overwritten
    // once as many other words have been looked up as there are slots. Slots are matched by token
    // index, not by text, which is why each change to tokens_ must be followed by forgetLowered().
    Lowered& l = lowered_[loweredNext_];
    loweredNext_ = (loweredNext_ + 1) % lowered_.size();
    kelvor::keyword::lowerAscii(t.text, l.text);
    l.token = index;
    return l.text;
}

void Parse::forgetLowered()
{
    for (Lowered& l : lowered_)
        l.token = -1;
}

kelvor::IParse::RetCode Parse::isKeyword(std::string_view table, uint32_t* index, IMark* mark) const
{
    // The position moves only on a match, so a caller can offer the same word to one table after
    // another, and the failures gather for the error or help text.
    const int i = at(mark);
    const Token* t = tokenAt(i);
    if (!t) {
        expect(i, Kind::Keyword, table);
        return rcMiss;
    }
    // A quoted or bracketed token is not a keyword whatever it contains. find counts from 1, which
    // leaves 0 free for no match.
    const int found = t->isGroup() ? 0 : kelvor::keyword::find(table, t->text, lowered(i, *t));
    if (found == 0) {
        // Only the help word lists the tables it was offered; any other word needs the kind
        // alone, so the table's text is not kept for it.
        expect(i, Kind::Keyword, isHelpToken(*t) ? table : std::string_view());
        return rcBad;
    }
    if (index)
        *index = uint32_t(found);
    moveTo(mark, i + 1);
    return rcOK;
}

kelvor::IParse::RetCode Parse::isKeyword(std::string_view table,
                                         kelvor::keyword::WordMemo<int>& known,
                                         uint32_t* index) const
{
    const int i = at(nullptr);
    const Token* t = tokenAt(i);
    // A missing word, a group and the help word take the plain overload: they need the table's
    // text recorded or are not to be remembered.
    if (!t || t->isGroup() || isHelpToken(*t))
        return isKeyword(table, index);
    // The memo is keyed by the word alone, so one memo must be used with one table. Misses are
    // remembered too, as 0.
    auto [found, added] = known.find(t->text);
    if (added)
        *found = kelvor::keyword::find(table, t->text, lowered(i, *t));
    if (*found == 0) {
        expect(i, Kind::Keyword);
        return rcBad;
    }
    if (index)
        *index = uint32_t(*found);
    moveTo(nullptr, i + 1);
    return rcOK;
}

uint32_t Parse::toKeyword(std::string_view table, IMark* mark) const
{
    uint32_t index = 0;
    const RetCode rc = isKeyword(table, &index, mark);
    // checkError throws on every path, so the return below is reached only with a match. The other
    // to... readers depend on this as well.
    if (rc != rcOK)
        checkError(rc, mark);
    return index;
}

// A failure reads as 0, which no matched keyword has. It is still recorded as an expectation.
uint32_t Parse::keywordTestEnum(std::string_view table, IMark* mark) const
{
    uint32_t index = 0;
    return isKeyword(table, &index, mark) == rcOK ? index : 0;
}

// Searches ahead without moving the position or recording an expectation, and gives the token's
// index, not the keyword's.
int Parse::findKeyword(std::string_view table, IMark* mark) const
{
    for (int i = std::max(at(mark), 0); i < int(tokens_.size()); ++i) {
        const Token& t = tokens_[size_t(i)];
        if (!t.isGroup() && kelvor::keyword::find(table, t.text) != 0)
            return i;
    }
    return -1;
}

// Values.

template <typename T>
kelvor::IParse::RetCode Parse::readInteger(IMark* mark, Kind kind, T min, T max, T* value) const
{
    const int i = at(mark);
    const Token* t = tokenAt(i);
    RetCode rc = rcOK;
    Int128 v = 0;
    bool overflow = false;
    // The order of these tests sets the error: "12.5" is malformed, while "-1" for an unsigned
    // type is a proper integer outside its range and is not wrapped round. Bounds are inclusive,
    // and on failure neither the value nor the position changes.
    if (!t)
        rc = rcMiss;
    else if (t->isGroup() || !parseInteger(t->text, &v, &overflow))
        rc = rcBad;
    else if (overflow || v < Int128(min) || v > Int128(max))
        rc = rcRange;
    if (rc != rcOK) {
        expect(i, kind, {}, boundsText(min, max));
        if (rc == rcRange)
            markRange(i);
        return rc;
    }
    if (value)
        *value = T(v);
    moveTo(mark, i + 1);
    return rcOK;
}

namespace {

// A to... reader: the is... reader's value, or its error raised through checkError.
template <typename T, typename Read>
T readOrRaise(const Parse& parse, Parse::IMark* mark, Read read)
{
    T v{};
    const kelvor::IParse::RetCode rc = read(&v);
    if (rc != kelvor::IParse::rcOK)
        parse.checkError(rc, mark);
    return v;
}

} // namespace

kelvor::IParse::RetCode Parse::isInt(int* value, IMark* mark, int min, int max) const
{
    return readInteger<int>(mark, Kind::Int, min, max, value);
}

int Parse::toInt(IMark* mark, int min, int max) const
{
    return readOrRaise<int>(*this, mark, [&](auto* v) { return isInt(v, mark, min, max); });
}

kelvor::IParse::RetCode Parse::isUInt(uint32_t* value, IMark* mark, uint32_t min,
                                      uint32_t max) const
{
    return readInteger<uint32_t>(mark, Kind::UInt, min, max, value);
}

uint32_t Parse::toUInt(IMark* mark, uint32_t min, uint32_t max) const
{
    return readOrRaise<uint32_t>(*this, mark, [&](auto* v) { return isUInt(v, mark, min, max); });
}

kelvor::IParse::RetCode Parse::isLong(int64_t* value, IMark* mark, int64_t min, int64_t max) const
{
    return readInteger<int64_t>(mark, Kind::Long, min, max, value);
}

int64_t Parse::toLong(IMark* mark, int64_t min, int64_t max) const
{
    return readOrRaise<int64_t>(*this, mark, [&](auto* v) { return isLong(v, mark, min, max); });
}

kelvor::IParse::RetCode Parse::isULong(uint64_t* value, IMark* mark, uint64_t min,
                                       uint64_t max) const
{
    return readInteger<uint64_t>(mark, Kind::ULong, min, max, value);
}

uint64_t Parse::toULong(IMark* mark, uint64_t min, uint64_t max) const
{
    return readOrRaise<uint64_t>(*this, mark, [&](auto* v) { return isULong(v, mark, min, max); });
}

kelvor::IParse::RetCode Parse::isDouble(double* value, IMark* mark, double min, double max) const
{
    const int i = at(mark);
    const Token* t = tokenAt(i);
    RetCode rc = rcOK;
    double v = 0;
    bool overflow = false;
    // The overflow flag has to be tested before v: parseDouble leaves v at 0 then, which could lie
    // within the bounds.
    if (!t)
        rc = rcMiss;
    else if (t->isGroup() || !parseDouble(t->text, &v, &overflow))
        rc = rcBad;
    else if (overflow || v < min || v > max)
        rc = rcRange;
    if (rc != rcOK) {
        expect(i, Kind::Double, {}, boundsText(min, max));
        if (rc == rcRange)
            markRange(i);
        return rc;
    }
    if (value)
        *value = v;
    moveTo(mark, i + 1);
    return rcOK;
}

double Parse::toDouble(IMark* mark, double min, double max) const
{
    return readOrRaise<double>(*this, mark, [&](auto* v) { return isDouble(v, mark, min, max); });
}

// A pure test: the position stays and nothing is recorded. A number too large for a double, such
// as 1e999, does not count.
bool Parse::isNumber(IMark* mark) const
{
    const Token* t = tokenAt(at(mark));
    double v = 0;
    bool overflow = false;
    return t && !t->isGroup() && parseDouble(t->text, &v, &overflow) && !overflow;
}

kelvor::IParse::RetCode Parse::isBool(bool* value, IMark* mark, bool defaultValue) const
{
    const int i = at(mark);
    const Token* t = tokenAt(i);
    RetCode rc = rcOK;
    bool v = defaultValue;
    if (!t) {
        rc = rcMiss;
    } else if (t->isGroup()) {
        rc = rcBad;
    } else if (equalsIgnoreCase(t->text, "on") || equalsIgnoreCase(t->text, "true") ||
               equalsIgnoreCase(t->text, "yes")) {
        v = true;
    } else if (equalsIgnoreCase(t->text, "off") || equalsIgnoreCase(t->text, "false") ||
               equalsIgnoreCase(t->text, "no")) {
        v = false;
    } else {
        rc = rcBad;
    }
    if (rc == rcOK)
        moveTo(mark, i + 1);
    else
        expect(i, Kind::Bool);
    // Written on failure as well, then with the default, unlike the number and text readers, which
    // leave the value alone.
    if (value)
        *value = v;
    return rc;
}

// Raises no error: a missing or unknown word gives the default and stays unread, so the next
// reader can take it.
bool Parse::toBool(IMark* mark, bool defaultValue) const
{
    bool v = defaultValue;
    isBool(&v, mark, defaultValue);
    return v;
}

kelvor::IParse::RetCode Parse::readText(IMark* mark, Kind kind, bool unquotedAllowed,
                                        QString* value) const
{
    const int i = at(mark);
    const Token* t = tokenAt(i);
    RetCode rc = rcOK;
    // The text as a view of the token where it needs no unescaping (most texts), else made.
    std::string unescaped;
    std::string_view text;
    if (!t) {
        rc = rcMiss;
    } else if (t->isQuoted()) {
        // A quoted text counts only when closed. The view leaves out both quotes without copying;
        // if a backslash is found the text is rebuilt, and the view then refers to the local
        // string, which lives until the value is made.
        if (!t->closed) {
            rc = rcBad;
        } else {
            if (t->text.size() >= 2)
                text = std::string_view(t->text.data() + 1, t->text.size() - 2);
            // A short text is scanned inline (a call to memchr costs more).
            if (t->text.size() < 2 || std::find(text.begin(), text.end(), '\\') != text.end()) {
                unescaped = unquote(*t);
                text = unescaped;
            }
        }
        // An empty pair of quotes is a valid string but no valid name or file name.
        if (text.empty() && kind != Kind::String)
            rc = rcBad;
    } else if (!unquotedAllowed || isHelpToken(*t) || !t->closed) {
        // An unclosed bracket group is no text either.
        rc = rcBad;
    } else {
        // Taken as typed; a closed bracket group keeps its brackets.
        text = t->text;
    }
    if (rc != rcOK) {
        expect(i, kind);
        return rc;
    }
    if (value) {
        // A value that holds the text already is kept (a setting read back and typed again);
        // an empty text is always made anew (a null value would read as equal).
        if (!isAscii(text))
            *value = QString::fromUtf8(text.data(), int(text.size()));
        else if (text.empty() || !holdsAscii(*value, text))
            *value = QString::fromLatin1(text.data(), int(text.size()));
    }
    moveTo(mark, i + 1);
    return rcOK;
}

kelvor::IParse::RetCode Parse::isString(QString* value, IMark* mark, bool unquotedAllowed) const
{
    return readText(mark, Kind::String, unquotedAllowed, value);
}

QString Parse::toString(IMark* mark, bool unquotedAllowed) const
{
    QString v;
    const RetCode rc = isString(&v, mark, unquotedAllowed);
    if (rc != rcOK)
        checkError(rc, mark);
    return v;
}

// Accepts a quoted name only, so a bare word fails here and stays unread for other checks. toName
// accepts bare words too, which is why it calls readText itself.
kelvor::IParse::RetCode Parse::isName(QString* value, IMark* mark) const
{
    return readText(mark, Kind::Name, false, value);
}

QString Parse::toName(IMark* mark) const
{
    QString v;
    const RetCode rc = readText(mark, Kind::Name, true, &v);
    if (rc != rcOK)
        checkError(rc, mark);
    return v;
}

kelvor::IParse::RetCode Parse::readVector(IMark* mark, int n, double* components) const
{
    const int i = at(mark);
    const RetCode rc = scanVector(i, n, components);
    if (rc != rcOK) {
        expect(i, n == 2 ? Kind::Vector2 : Kind::Vector3);
        if (rc == rcRange) {
            markRange(i);
            // The error names the component beyond the range, not the vector's first.
            for (int k = 0; k < n; ++k) {
                double v = 0;
                bool overflow = false;
                // For (1,1e999,2) at token 4 this names token 5, so the message quotes 1e999. The
                // tokens exist up to that one, because scanVector answers rcRange only after
                // reading them, and the loop stops there.
                if (parseDouble(tokenAt(i + k)->text, &v, &overflow) && overflow) {
                    if (i == expectPos_) {
                        if (Expect* e = lastExpect())
                            e->named = i + k;
                    }
                    break;
                }
            }
        }
        return rc;
    }
    // Steps over the components alone: the closing parenthesis is skipped text of the next token,
    // or waits in pendingSkip_, and needs no step.
    moveTo(mark, i + n);
    return rcOK;
}

// Reads a vector without moving the position or recording anything, so toVariant can try one form
// and then the other. The components may be partly written when it fails.
kelvor::IParse::RetCode Parse::scanVector(int i, int n, double* components) const
{
    const Token* first = tokenAt(i);
    if (!first)
        return rcMiss;
    // Parentheses are no tokens; they appear in the skipped text. The opening one must come before
    // the first component, none may stand between components, and the closing one must follow the
    // last.
    if (first->skipped.find('(') == std::string::npos)
        return rcBad;
    for (int k = 0; k < n; ++k) {
        const Token* t = tokenAt(i + k);
        if (!t)
            return rcBad;
        if (k > 0 && t->skipped.find_first_of("()") != std::string::npos)
            return rcBad;
        bool overflow = false;
        if (t->isGroup() || !parseDouble(t->text, &components[k], &overflow))
            return rcBad;
        if (overflow)
            return rcRange;
    }
    const Token* next = tokenAt(i + n);
    // This also tells the lengths apart: (1,2,3) read as two components finds a comma and no
    // closing parenthesis before the 3, and fails.
    const std::string& skip = next ? next->skipped : pendingSkip_;
    return skip.find(')') == std::string::npos ? rcBad : rcOK;
}

kelvor::IParse::RetCode Parse::isDVect2(DVect2* value, IMark* mark) const
{
    double c[2] = {0, 0};
    const RetCode rc = readVector(mark, 2, c);
    if (rc == rcOK && value)
        *value = DVect2(c[0], c[1]);
    return rc;
}

DVect2 Parse::toDVect2(IMark* mark) const
{
    DVect2 v;
    const RetCode rc = isDVect2(&v, mark);
    if (rc != rcOK)
        checkError(rc, mark);
    return v;
}

kelvor::IParse::RetCode Parse::isDVect3(DVect3* value, IMark* mark) const
{
    double c[3] = {0, 0, 0};
    const RetCode rc = readVector(mark, 3, c);
    if (rc == rcOK && value)
        *value = DVect3(c[0], c[1], c[2]);
    return rc;
}

DVect3 Parse::toDVect3(IMark* mark) const
{
    DVect3 v;
    const RetCode rc = isDVect3(&v, mark);
    if (rc != rcOK)
        checkError(rc, mark);
    return v;
}

QVariant Parse::toVariant(IMark* mark) const
{
    const int i = at(mark);
    const Token* t = tokenAt(i);
    if (!t)
        checkError(rcMiss, mark);
    double c[3] = {0, 0, 0};
    // Vectors are tried before numbers, since the first component of (1,2) would otherwise be
    // taken as a number by itself.
    if (scanVector(i, 3, c) == rcOK) {
        moveTo(mark, i + 3);
        return QVariant::fromValue(DVect3(c[0], c[1], c[2]));
    }
    if (scanVector(i, 2, c) == rcOK) {
        moveTo(mark, i + 2);
        return QVariant::fromValue(DVect2(c[0], c[1]));
    }
    if (!t->isGroup()) {
        Int128 l = 0;
        bool overflow = false;
        // An integer beyond the signed 64-bit range goes on to the real number reader:
        // 9223372036854775808 becomes a double. Of those within it, 5 becomes an int and
        // 5000000000 a 64-bit integer.
        if (parseInteger(t->text, &l, &overflow) && !overflow &&
            l >= Int128(std::numeric_limits<int64_t>::min()) &&
            l <= Int128(std::numeric_limits<int64_t>::max())) {
            moveTo(mark, i + 1);
            if (l >= INT_MIN && l <= INT_MAX)
                return QVariant(int(l));
            return QVariant(qlonglong(l));
        }
        double d = 0;
        if (parseDouble(t->text, &d, &overflow) && !overflow) {
            moveTo(mark, i + 1);
            return QVariant(d);
        }
    }
    // What is no vector and no number ends here, 1e400 included; toString raises the error if it
    // is no text either.
    return QVariant(toString(mark));
}

kelvor::IParse::RetCode Parse::isFilename(QString* name, std::string_view extensions,
                                          bool forReading, IMark* mark) const
{
    QString text;
    const RetCode rc = readText(mark, Kind::Filename, true, &text);
    // The extension is added to a name that was read successfully, and the disk is looked at only
    // for reading.
    if (rc == rcOK && name)
        *name = withExtension(text, extensions, forReading);
    return rc;
}

QString Parse::toFilename(std::string_view extensions, bool forReading, IMark* mark) const
{
    QString name;
    const RetCode rc = isFilename(&name, extensions, forReading, mark);
    if (rc != rcOK)
        checkError(rc, mark);
    return name;
}

// Errors and help.

void Parse::checkError(RetCode code, IMark* mark) const
{
    const int i = at(mark);
    const Token* t = tokenAt(i);
    // Asking for help takes the error path: help is raised as an exception whose text starts with
    // "help", before the code is considered at all.
    if (t && isHelpToken(*t))
        throw Exception(IString("help") + IString(helpText(mark)));
    // Expectations recorded at another token say nothing about this one. With none to go by, the
    // word is treated as a failed keyword.
    const Expect* last = expectPos_ == i ? lastExpectRead() : nullptr;
    const bool keyword = !last || last->kind == Kind::Keyword;
    const char* kind =
        !last ? "keyword" : (last->kind == Kind::Help ? last->what.c_str() : kindName(last->kind));
    // A missing word is reported as such whatever the code, so from here on t is not null.
    if (!t) {
        const Token* previous = tokenAt(i - 1);
        if (previous)
            throw Exception("Missing {} after \"{}\".", kind, previous->text);
        throw Exception("Missing {}.", kind);
    }
    const Token* named = last && last->named >= 0 ? tokenAt(last->named) : t;
    switch (code) {
    case rcRange:
        // Gives, for 12 read with the bounds 1 and 10: Value "12" is out of range: expected an
        // integer from 1 to 10.
        if (last && !keyword)
            throw Exception("Value \"{}\" is out of range: expected {}{}.", named->text,
                            withArticle(kind), last->bounds);
        throw Exception("Value \"{}\" is out of range.", t->text);
    case rcExtra:
        throw Exception("Unexpected word \"{}\".", t->text);
    case rcOK:
    case rcMiss:
    case rcBad:
        break;
    }
    // Reached with a code such as rcBad when the last reader to fail had found a proper number
    // outside its bounds; that says more than an unrecognized word.
    if (last && last->range)
        throw Exception("Value \"{}\" is out of range: expected {}{}.", named->text,
                        withArticle(kind), last->bounds);
    if (keyword)
        throw Exception("Unrecognized keyword \"{}\".", t->text);
    throw Exception("\"{}\" is not a valid {}.", t->text, kind);
}

void Parse::throwError(const QString& message) const
{
    throw Exception(IString(message));
}

bool Parse::hasHelpToken() const
{
    // Starts at the current position, so a help word already read is not seen. A negative position
    // must be raised to 0 first, as it would turn into a huge unsigned index.
    for (size_t i = size_t(std::max(pos_, 0)); i < tokens_.size(); ++i) {
        if (isHelpToken(tokens_[i]))
            return true;
    }
    return false;
}

bool Parse::isHelp(IMark* mark) const
{
    const Token* t = tokenAt(at(mark));
    return t && isHelpToken(*t);
}

QString Parse::helpText(IMark* mark) const
{
    const int i = at(mark);
    std::vector<std::string> lines;
    // Several readers may have wanted the same thing at this word; it is listed once, where it
    // first came up.
    auto add = [&](std::string line) {
        if (std::find(lines.begin(), lines.end(), line) == lines.end())
            lines.push_back(std::move(line));
    };
    if (expectPos_ == i) {
        // The plain keyword checks that are only counted add no line.
        for (size_t k = 0; k < expectStored_; ++k) {
            const Expect& e = expects_[k];
            if (e.kind == Kind::Keyword) {
                // A table without visible words adds no line, rather than a bare "keyword: ".
                const std::vector<std::string> words = kelvor::keyword::visibleWords(e.what);
                if (words.empty())
                    continue;
                std::string line = "keyword: ";
                for (size_t w = 0; w < words.size(); ++w) {
                    if (w)
                        line += ", ";
                    line += words[w];
                }
                add(std::move(line));
            } else if (e.kind == Kind::Help) {
                add(e.what);
            } else {
                add(withArticle(kindName(e.kind)) + e.bounds);
            }
        }
    }
    if (lines.empty())
        return QStringLiteral("Nothing further is expected here.");
    std::string text = "Expected here:";
    for (const std::string& line : lines)
        text += "\n    " + line;
    return QString::fromStdString(text);
}

// Source.

int Parse::getLine() const
{
    if (lines_.isEmpty())
        return 0;
    return int(lines_[lineIndex(pos_)].line_);
}

QString Parse::getSource() const
{
    if (lines_.isEmpty())
        return QString();
    return lines_[lineIndex(pos_)].source_;
}

bool Parse::interactiveSource() const
{
    // The first line decides for the whole command; continuation lines are not asked.
    return !lines_.isEmpty() && lines_.front().interactive_;
}

shared::IFile::OpenAction parseFileAttribute(const kelvor::IParse& parse,
                                             kelvor::IParse::IMark* mark, bool* found)
{
    uint32_t index = 0;
    const bool matched =
        parse.isKeyword("truncate overwrite,append,new-only", &index, mark) == kelvor::IParse::rcOK;
    if (found)
        *found = matched;
    if (!matched)
        return shared::IFile::NotSpecified;
    // In the order of the table's comma-separated entries: "truncate" and "overwrite" share
    // position 1, so "append" gives 2 and picks actions[1]. The table and this array must be
    // changed together.
    static const shared::IFile::OpenAction actions[] = {
        shared::IFile::Truncate, shared::IFile::Append, shared::IFile::NewOnly};
    return actions[index - 1];
}

// ParseTavi.

ParseTavi::ParseTavi(InputStack* stack) : Parse(stack) {}

// The line goes through Parse::addTokens in the base constructor, so the check for a definition in
// ParseTavi::addTokens is not made for it.
ParseTavi::ParseTavi(const InputLine& line) : Parse(line) {}

ParseTavi::~ParseTavi() = default;

void ParseTavi::clear()
{
    // Also drops a definition gathered halfway; otherwise the next command would be taken as part
    // of its body.
    Parse::clear();
    block_ = false;
    gather_ = tavi::lang::DefinitionGatherer();
}

bool ParseTavi::opensDefinition() const
{
    // An unquoted word at `index`, as typed.
    auto word = [this](int index) -> std::string_view {
        const Token* t = tokenAt(index);
        return t && !t->isGroup() ? std::string_view(t->text) : std::string_view();
    };
    if (!mayOpenDefinition(word(0)))
        return false;
    // "define" may be shortened to "def", the editor's definition header, but no further: a
    // line starting "d" or "de" is an ordinary command.
    int name = 0;
    if (kelvor::keyword::find("-define", word(0)) != 0 ||
        kelvor::keyword::find("def^ine", word(0)) != 0) {
        name = 1;
    } else if (kelvor::keyword::findFull("tavi", word(0)) != 0) {
        // The command loop takes only the whole word "tavi" ("t" and "ta" belong to other
        // commands); the keyword after it may be shortened, as the tavi command reads it.
        const int k = kelvor::keyword::find(taviKeywords, word(1));
        // Positions in taviKeywords after which a definition's name follows as the third word.
        // They must be kept in step if that table is reordered.
        if (k == 6 || k == 12)
            name = 2;
    }
    // The name must be there: "def" alone opens no block and stays an ordinary line.
    return name > 0 && getNumberOfTokens() > name;
}

bool ParseTavi::addTokens(const InputLine& line, QString* text)
{
    if (!block_) {
        // While the opening command is itself continued, more lines are asked for without looking
        // further; whether it opens a definition is judged once its tokens are complete.
        if (Parse::addTokens(line, text))
            return true;
        block_ = opensDefinition();
        if (block_)
            gather_ = tavi::lang::DefinitionGatherer();
        return block_;
    }
    // Body lines are stored for their text and source, but their tokens go into a local list, so
    // tokens_ keeps the opening command alone.
    appendLine(line);
    const QByteArray bytes = line.text_.toUtf8();
    std::vector<Token> tokens;
    const kelvor::Tokenizer::Line split =
        tokenizer().split(std::string_view(bytes.constData(), size_t(bytes.size())), 0, tokens);
    if (text)
        *text = QString::fromUtf8(bytes.constData(), split.commandEnd).trimmed();
    // The language finds the end: block words are counted, command sections and continued
    // lines skipped.
    if (!gather_.addLine(line.text_))
        return true;
    // The definition is complete: false tells the caller that no more lines are needed, and a
    // further line would be read as a command again.
    block_ = false;
    return false;
}

} // namespace kelvorxd
