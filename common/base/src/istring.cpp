// The non-inline operations of IString, IStringList and StringList, and the UTF-8 conversions.
#include "base/src/istring.h"

#include <QtCore/QRegularExpression>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace {

// Implements a UTF-8 string on top of std::string, doing exact searches, cuts and edits directly
// on the bytes and handing Unicode-aware work to Qt. For that work q() decodes the text to a
// QString, and the result is encoded back through the QString constructor. Case comparison and
// case mapping avoid this round trip when the text is pure ASCII. Raw pointers pass through
// checked(), and clipRange() brings positions into range before standard calls that would
// otherwise throw. List helpers and an ASCII-only case-insensitive search complete the set.
char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

// An ASCII text (most) is widened as it stands: the UTF-8 decoder sizes its result for the
// worst case and then shrinks it.
QString q(const std::string& s)
{
    if (isAscii(s))
        return QString::fromLatin1(s.data(), int(s.size()));
    return QString::fromUtf8(s.data(), int(s.size()));
}

// Clips a QString-style (pos, n) request to the text; n < 0 means "to the end".
void clipRange(int size, int& pos, int& n)
{
    // A negative start uses up part of the count: (-2, 5) on "abcdef" becomes (0, 3), which is
    // "abc".
    if (pos < 0) {
        if (n >= 0)
            n += pos;
        pos = 0;
    }
    // A start equal to the size is valid for substr, replace and erase, but one beyond it makes
    // them throw std::out_of_range.
    if (pos > size)
        pos = size;
    if (n < 0 || pos + n > size)
        n = size - pos;
}

} // namespace

// Returns its argument so that it can sit inside an initialiser and run before std::string reads
// the pointer.
const char* IString::checked(const char* text)
{
    if (!text)
        throw std::logic_error("IString: null character pointer");
    return text;
}

IString::IString(const char* text) : std::string(checked(text)) {}
// A negative count gives an empty text; cast straight to size_t it would become a huge length.
IString::IString(int n, char c) : std::string(size_t(std::max(n, 0)), c) {}
IString::IString(const QString& text) : std::string(text.toStdString()) {}

IString& IString::operator=(const IString& other)
{
    if (this != &other)
        std::string::operator=(other);
    return *this;
}
IString& IString::operator=(const char* text)
{
    std::string::operator=(checked(text));
    return *this;
}
IString& IString::operator=(const std::string& text)
{
    std::string::operator=(text);
    return *this;
}
IString& IString::operator=(std::string&& text) noexcept
{
    std::string::operator=(std::move(text));
    return *this;
}
IString& IString::operator=(char c)
{
    std::string::operator=(c);
    return *this;
}
IString& IString::operator=(const QString& text)
{
    std::string::operator=(text.toStdString());
    return *this;
}

IString::operator QString() const { return q(*this); }
IString::operator QVariant() const { return QVariant(q(*this)); }

IString IString::operator+(const char* text) const
{
    IString r(*this);
    r.append(checked(text));
    return r;
}
IString IString::operator+(const IString& text) const
{
    IString r(*this);
    r.append(text);
    return r;
}
IString IString::operator+(const std::string& text) const
{
    IString r(*this);
    r.append(text);
    return r;
}
IString IString::operator+(const QString& text) const
{
    IString r(*this);
    r.append(text.toStdString());
    return r;
}
IString IString::operator+(char c) const
{
    IString r(*this);
    r.push_back(c);
    return r;
}

// Since a copy is returned, a chained (s += a) += b adds only a to s; b goes to the temporary.
IString IString::operator+=(const char* text)
{
    append(checked(text));
    return *this;
}
IString IString::operator+=(const std::string& text)
{
    append(text);
    return *this;
}
IString IString::operator+=(const IString& text)
{
    append(text);
    return *this;
}
IString IString::operator+=(char c)
{
    push_back(c);
    return *this;
}
IString IString::operator+=(const QString& text)
{
    append(text.toStdString());
    return *this;
}

IString operator+(const char* text, const IString& s)
{
    if (!text)
        throw std::logic_error("IString: null character pointer");
    IString r(text);
    r.append(s);
    return r;
}

int IString::count(const IString& text) const
{
    // As in QString, an empty text is found before each position and once at the end.
    if (text.empty())
        return length() + 1;
    int n = 0;
    // Advancing by one byte instead of the match length counts overlaps: "aa" occurs twice in
    // "aaa".
    for (size_t p = find(text); p != npos; p = find(text, p + 1))
        ++n;
    return n;
}

int IString::indexOf(char c, int from) const
{
    // A negative start counts from the end and stops at 0: -2 in a text of 5 bytes starts at 3, -9
    // starts at 0.
    if (from < 0)
        from = std::max(0, length() + from);
    const size_t p = find(c, size_t(from));
    return p == npos ? -1 : int(p);
}

int IString::indexOf(const IString& text, int from) const
{
    if (from < 0)
        from = std::max(0, length() + from);
    if (from > length())
        return -1;
    const size_t p = find(text, size_t(from));
    return p == npos ? -1 : int(p);
}

int IString::lastIndexOf(char c) const
{
    const size_t p = rfind(c);
    return p == npos ? -1 : int(p);
}

int IString::lastIndexOf(const IString& text) const
{
    // An empty text is found at the very end, so the result is then length().
    const size_t p = rfind(text);
    return p == npos ? -1 : int(p);
}

bool IString::contains(const IString& text, Case cs) const
{
    // Comparing bytes is enough for an exact search in UTF-8; ignoring case needs decoded
    // characters, so that letters outside ASCII fold too.
    if (cs == Sensitive)
        return find(text) != npos;
    return q(*this).contains(q(text), Qt::CaseInsensitive);
}

bool IString::startsWith(const IString& text, Case cs) const
{
    if (cs == Sensitive)
        return std::string::size() >= text.size() && std::string::compare(0, text.size(), text) == 0;
    return q(*this).startsWith(q(text), Qt::CaseInsensitive);
}

bool IString::endsWith(const IString& text, Case cs) const
{
    // The size test must come first: with a longer text the unsigned subtraction would wrap, and
    // compare would throw.
    if (cs == Sensitive)
        return std::string::size() >= text.size() &&
               std::string::compare(std::string::size() - text.size(), text.size(), text) == 0;
    return q(*this).endsWith(q(text), Qt::CaseInsensitive);
}

int IString::compare(const IString& a, const IString& b, Case cs)
{
    if (cs == Sensitive) {
        // The qualified name reaches the base class; a plain compare would select IString's own
        // overload and recurse without end. Bytes are ordered as unsigned values, which for UTF-8
        // is code point order.
        const int c = a.std::string::compare(b);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    // Both texts must be ASCII for byte-wise folding; a single other character sends the pair
    // through Qt's case folding.
    if (isAscii(a) && isAscii(b)) {
        const size_t n = std::min(a.std::string::size(), b.std::string::size());
        for (size_t i = 0; i < n; ++i) {
            const char x = asciiLower(a[i]), y = asciiLower(b[i]);
            if (x != y)
                return static_cast<unsigned char>(x) < static_cast<unsigned char>(y) ? -1 : 1;
        }
        // With equal common parts the shorter text sorts first: "ab" comes before "ABC".
        if (a.std::string::size() == b.std::string::size())
            return 0;
        return a.std::string::size() < b.std::string::size() ? -1 : 1;
    }
    const int c = QString::compare(q(a), q(b), Qt::CaseInsensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int IString::compare(const IString& other, Case cs) const { return compare(*this, other, cs); }

int IString::localeAwareCompare(const IString& other) const
{
    // The order depends on the current locale, so it must not be mixed with that of compare() in
    // one sorted container.
    return QString::localeAwareCompare(q(*this), q(other));
}

IString IString::mid(int pos, int n) const
{
    // Both arguments are adjusted in place, so substr cannot throw: (2, 10) on "hello" becomes (2,
    // 3), giving "llo".
    clipRange(length(), pos, n);
    return IString(substr(size_t(pos), size_t(n)));
}

IString IString::mid(int pos) const { return mid(pos, -1); }

IString IString::left(int n) const
{
    // A negative count returns the whole text, as does one that reaches or exceeds the length;
    // right() follows the same rule.
    if (n < 0 || n >= length())
        return *this;
    return IString(substr(0, size_t(n)));
}

IString IString::right(int n) const
{
    if (n < 0 || n >= length())
        return *this;
    // Subtracting is valid because n is below the length here: right(2) of "hello" starts at 3 and
    // gives "lo".
    return IString(substr(std::string::size() - size_t(n)));
}

IStringList IString::split(const std::string& separator, Empty empty) const
{
    IStringList out;
    // An empty separator needs its own branch, because find would match it at the same place again
    // and the loop below would never advance.
    if (separator.empty()) {
        // QString splits between every character, with empty ends.
        if (empty == Keep)
            out.emplace_back();
        for (char c : *this)
            out.emplace_back(c);
        if (empty == Keep)
            out.emplace_back();
        return out;
    }
    size_t start = 0;
    // The piece after the last separator is stored before the loop ends. "a,,b," therefore gives
    // "a", "", "b", "" with Keep and "a", "b" with Skip, and an empty text with Keep gives one
    // empty item.
    for (;;) {
        const size_t p = find(separator, start);
        const std::string part = substr(start, p == npos ? npos : p - start);
        if (empty == Keep || !part.empty())
            out.emplace_back(part);
        if (p == npos)
            break;
        start = p + separator.size();
    }
    return out;
}

IStringList IString::split(char separator, Empty empty) const { return split(std::string(1, separator), empty); }

// Going through QString makes Unicode white space count as blank, not just the ASCII characters.
IString IString::simplified() const { return IString(q(*this).simplified()); }
IString IString::trimmed() const { return IString(q(*this).trimmed()); }

IString IString::toLower() const
{
    if (isAscii(*this)) {
        IString r(*this);
        for (char& c : r)
            c = asciiLower(c);
        return r;
    }
    // Mapping outside ASCII can change the number of bytes, so positions taken in the old text may
    // not fit the result.
    return IString(q(*this).toLower());
}

IString IString::toUpper() const
{
    if (isAscii(*this)) {
        IString r(*this);
        for (char& c : r)
            if (c >= 'a' && c <= 'z')
                c = char(c - 'a' + 'A');
        return r;
    }
    return IString(q(*this).toUpper());
}

IString IString::leftJustified(int width, char fill, bool truncate) const
{
    // The width counts UTF-16 units, not bytes as length() does: "é" in width 3 receives two fill
    // characters although its length() is 2.
    return IString(q(*this).leftJustified(width, QLatin1Char(fill), truncate));
}

IString IString::rightJustified(int width, char fill, bool truncate) const
{
    return IString(q(*this).rightJustified(width, QLatin1Char(fill), truncate));
}

// The numeric parsers use QByteArray, which ignores the user's locale. On failure they return 0
// and set *ok to false when ok is given, so only ok tells a failure from a real zero.
int IString::toInt(bool* ok) const { return toUtf8().toInt(ok); }
unsigned IString::toUInt(bool* ok) const { return toUtf8().toUInt(ok); }
long long IString::toLongLong(bool* ok) const { return toUtf8().toLongLong(ok); }
unsigned long long IString::toULongLong(bool* ok) const { return toUtf8().toULongLong(ok); }
double IString::toDouble(bool* ok) const { return toUtf8().toDouble(ok); }
std::wstring IString::toStdWString() const { return q(*this).toStdWString(); }
QByteArray IString::toLatin1() const { return q(*this).toLatin1(); }

IString IString::fromStdU16String(const std::u16string& text) { return IString(QString::fromStdU16String(text)); }
IString IString::fromStdWString(const std::wstring& text) { return IString(QString::fromStdWString(text)); }
// The bytes are stored as given, without checking that they form valid UTF-8.
IString IString::fromUtf8(const char* text) { return IString(checked(text)); }
IString IString::fromUtf8(const char* text, size_t n) { return IString(checked(text), n); }
// Latin-1 bytes from 0x80 up take two bytes in UTF-8, so the result can be longer than the input.
IString IString::fromLatin1(const char* text) { return IString(QString::fromLatin1(checked(text))); }
IString IString::number(double value, char format, int precision)
{
    return IString(QString::number(value, format, precision));
}

IString IString::arg(const IString& a, int fieldWidth, char fill) const
{
    // In chained calls a later arg() also sees the markers inside texts inserted earlier: an
    // inserted "%1" can be replaced by the next call.
    return IString(q(*this).arg(q(a), fieldWidth, QLatin1Char(fill)));
}
IString IString::arg(float a, int fieldWidth, char format, int precision, char fill) const
{
    return IString(q(*this).arg(double(a), fieldWidth, format, precision, QLatin1Char(fill)));
}
IString IString::arg(double a, int fieldWidth, char format, int precision, char fill) const
{
    return IString(q(*this).arg(a, fieldWidth, format, precision, QLatin1Char(fill)));
}
IString IString::arg(uint32_t a, int fieldWidth, int base, char fill) const
{
    return IString(q(*this).arg(a, fieldWidth, base, QLatin1Char(fill)));
}
IString IString::arg(uint64_t a, int fieldWidth, int base, char fill) const
{
    return IString(q(*this).arg(qulonglong(a), fieldWidth, base, QLatin1Char(fill)));
}
IString IString::arg(int32_t a, int fieldWidth, int base, char fill) const
{
    return IString(q(*this).arg(a, fieldWidth, base, QLatin1Char(fill)));
}
IString IString::arg(int64_t a, int fieldWidth, int base, char fill) const
{
    return IString(q(*this).arg(qlonglong(a), fieldWidth, base, QLatin1Char(fill)));
}
IString IString::arg(const IString& a1, const IString& a2, const IString& a3, const IString& a4) const
{
    // Replaces in one pass, so markers inside the inserted texts stay untouched. Omitted a3 and a4
    // arrive as empty texts, and a "%3" in a pattern called with two texts disappears.
    return IString(q(*this).arg(q(a1), q(a2), q(a3), q(a4)));
}

IString& IString::chop(int n)
{
    // Chopping the full length or more empties the text; the test keeps the unsigned subtraction
    // from wrapping. Zero and negative counts change nothing.
    if (n > 0)
        resize(n >= length() ? 0 : std::string::size() - size_t(n));
    return *this;
}

IString& IString::truncate(int n)
{
    // A negative n empties the text, and an n at or above the length changes nothing. As n counts
    // bytes, the caller has to pick a character boundary.
    if (n < length())
        resize(size_t(std::max(n, 0)));
    return *this;
}

IString& IString::replace(const IString& before, const IString& after, Case cs)
{
    if (cs == Insensitive) {
        *this = IString(q(*this).replace(q(before), q(after), Qt::CaseInsensitive));
        return *this;
    }
    // An empty search text would match at start forever in the loop below; QString instead inserts
    // the new text around each character.
    if (before.empty()) {
        *this = IString(q(*this).replace(q(before), q(after)));
        return *this;
    }
    // The result is built aside and assigned last, so before and after may refer to this very
    // object.
    std::string out;
    size_t start = 0;
    for (size_t p = find(before); p != npos; p = find(before, start)) {
        out.append(*this, start, p - start);
        out.append(after);
        // The search resumes behind the match in the old text, so inserted text is never searched
        // again: replacing "a" by "aa" in "aba" ends with "aabaa".
        start = p + before.size();
    }
    out.append(*this, start, npos);
    std::string::operator=(std::move(out));
    return *this;
}

IString& IString::replace(int pos, int n, char c) { return replace(pos, n, IString(c)); }

IString& IString::replace(int pos, int n, const IString& after)
{
    // This must run before clipRange, which would move a negative position to 0 and edit there. A
    // position equal to the length is accepted and appends.
    if (pos < 0 || pos > length())
        return *this;
    clipRange(length(), pos, n);
    std::string::replace(size_t(pos), size_t(n), after);
    return *this;
}

IString& IString::remove(const IString& text) { return replace(text, IString()); }

IString& IString::remove(int pos, int n)
{
    // Unlike in replace, a negative count removes nothing here, so it never reaches clipRange,
    // where it would mean "to the end".
    if (pos < 0 || pos >= length() || n <= 0)
        return *this;
    clipRange(length(), pos, n);
    erase(size_t(pos), size_t(n));
    return *this;
}

IString& IString::remove(char c)
{
    // std::remove moves the kept bytes forward and erase drops the leftover tail. It compares
    // single bytes, so c should be an ASCII character.
    erase(std::remove(begin(), end(), c), end());
    return *this;
}

// A character outside ASCII takes several bytes in UTF-8, so it is removed as a text and not as a
// byte.
IString& IString::remove(QChar c) { return remove(IString(QString(c))); }

IString& IString::prepend(char c)
{
    std::string::insert(std::string::begin(), c);
    return *this;
}

IString& IString::insert(int pos, char c) { return insert(pos, IString(c)); }

IString& IString::insert(int pos, const IString& text)
{
    // As QString, a position past the end pads with blanks.
    if (pos < 0)
        pos = std::max(0, length() + pos);
    // std::string::insert throws for a position past the end, so the gap is filled first: "x" at 4
    // in "ab" adds two blanks and gives "ab  x".
    if (pos > length())
        append(size_t(pos - length()), ' ');
    std::string::insert(size_t(pos), text);
    return *this;
}

IString IStringList::join(const IString& separator) const
{
    IString r;
    for (size_t i = 0; i < size(); ++i) {
        // The separator goes in front of each item but the first, so an empty list gives an empty
        // text and a single item has no separator.
        if (i)
            r.append(separator);
        r.append((*this)[i]);
    }
    return r;
}

IStringList::operator QStringList() const
{
    QStringList l;
    l.reserve(int(size()));
    for (const IString& s : *this)
        l << q(s);
    return l;
}

StringList& StringList::operator+=(const std::string& s)
{
    push_back(s);
    return *this;
}

StringList& StringList::operator+=(const std::vector<std::string>& v)
{
    insert(end(), v.begin(), v.end());
    return *this;
}

StringList& StringList::operator<<(const std::string& s) { return *this += s; }
// The list binds to the std::vector overload of +=, which appends its items in order.
StringList& StringList::operator<<(const StringList& list) { return *this += list; }

StringList StringList::operator+(const StringList& list) const
{
    StringList r(*this);
    r += list;
    return r;
}

QString toQString(const std::string& text) { return q(text); }
std::string tostring(const QString& text) { return text.toStdString(); }

QStringList toQStringList(const StringList& list)
{
    QStringList l;
    l.reserve(int(list.size()));
    for (const std::string& s : list)
        l << q(s);
    return l;
}

std::size_t caseInsensitiveFind(std::string_view text, std::string_view pattern, std::size_t from)
{
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    // The order of the tests matters: once from is known to be within the text, the subtraction
    // cannot wrap.
    if (from > text.size() || pattern.size() > text.size() - from)
        return std::string::npos;
    // The last start tried is the text size less the pattern size: "WORLD" in "Hello World" is
    // tried up to 11 - 5 = 6 and found there.
    for (std::size_t i = from; i + pattern.size() <= text.size(); ++i) {
        std::size_t k = 0;
        while (k < pattern.size() && lower(text[i + k]) == lower(pattern[k]))
            ++k;
        // An empty pattern satisfies this at once and returns from, even when from equals the text
        // size.
        if (k == pattern.size())
            return i;
    }
    return std::string::npos;
}
