// The system's text type: a standard string holding UTF-8, with Qt conversions and the
// QString-like operations that the engine uses. Positions and lengths count bytes.
#pragma once

#include "base/src/buffer.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

class IStringList;

class IString : public std::string {
public:
    enum Case { Insensitive = 0, Sensitive = 1 };
    enum Empty { Keep = 0, Skip = 1 };

    IString() = default;
    IString(const IString&) = default;
    IString(IString&&) noexcept = default;
    // Copies the bytes up to the terminating zero; a null pointer throws std::logic_error.
    IString(const char* text);
    IString(const std::string& text) : std::string(text) {}
    IString(std::string&& text) noexcept : std::string(std::move(text)) {}
    IString(const char* text, size_t n) : std::string(checked(text), n) {}
    // n copies of c.
    IString(int n, char c);
    explicit IString(char c) : std::string(1, c) {}
    IString(const Buffer& bytes) : std::string(bytes.data(), bytes.size()) {}
    IString(const QByteArray& bytes) : std::string(bytes.constData(), size_t(bytes.size())) {}
    IString(const QString& text);

    IString& operator=(const IString& other);
    IString& operator=(IString&& other) noexcept = default;
    IString& operator=(const char* text);
    IString& operator=(const std::string& text);
    IString& operator=(std::string&& text) noexcept;
    IString& operator=(char c);
    IString& operator=(const QString& text);

    operator QString() const;
    operator QVariant() const;

    IString operator+(const char* text) const;
    IString operator+(const IString& text) const;
    IString operator+(const std::string& text) const;
    IString operator+(const QString& text) const;
    IString operator+(char c) const;

    // Appends in place and returns a copy of the whole result (not a reference).
    IString operator+=(const char* text);
    IString operator+=(const std::string& text);
    IString operator+=(const IString& text);
    IString operator+=(char c);
    IString operator+=(const QString& text);

    // Queries.
    int length() const { return int(std::string::size()); }
    bool isEmpty() const { return empty(); }
    int count(const IString& text) const;
    int indexOf(char c, int from = 0) const;
    int indexOf(const IString& text, int from = 0) const;
    int lastIndexOf(char c) const;
    int lastIndexOf(const IString& text) const;
    bool contains(const IString& text, Case cs = Sensitive) const;
    bool startsWith(const IString& text, Case cs = Sensitive) const;
    bool endsWith(const IString& text, Case cs = Sensitive) const;
    // <0, 0 or >0 as this text sorts before, equal to or after the other.
    int compare(const IString& other, Case cs = Sensitive) const;
    static int compare(const IString& a, const IString& b, Case cs = Sensitive);
    int localeAwareCompare(const IString& other) const;

    // Pieces and forms. Out-of-range positions clip, as QString does.
    IString mid(int pos, int n) const;
    IString mid(int pos) const;
    IString left(int n) const;
    IString right(int n) const;
    IStringList split(const std::string& separator, Empty empty = Keep) const;
    IStringList split(char separator, Empty empty = Keep) const;
    IString simplified() const;
    IString trimmed() const;
    IString toLower() const;
    IString toUpper() const;
    IString leftJustified(int width, char fill = ' ', bool truncate = false) const;
    IString rightJustified(int width, char fill = ' ', bool truncate = false) const;
    QString toString() const { return QString(*this); }

    // Numbers and encodings (QString's parsing rules: base 10, surrounding blanks allowed).
    int toInt(bool* ok = nullptr) const;
    unsigned toUInt(bool* ok = nullptr) const;
    long long toLongLong(bool* ok = nullptr) const;
    unsigned long long toULongLong(bool* ok = nullptr) const;
    double toDouble(bool* ok = nullptr) const;
    std::string toStdString() const { return *this; }
    std::wstring toStdWString() const;
    QByteArray toUtf8() const { return QByteArray(data(), int(std::string::size())); }
    QByteArray toLatin1() const;
    static IString fromStdString(const std::string& text) { return IString(text); }
    static IString fromStdU16String(const std::u16string& text);
    static IString fromStdWString(const std::wstring& text);
    static IString fromUtf8(const char* text);
    static IString fromUtf8(const char* text, size_t n);
    static IString fromLatin1(const char* text);
    static IString number(double value, char format = 'g', int precision = 6);

    // QString::arg: replaces the lowest-numbered "%N" marker.
    IString arg(const IString& a, int fieldWidth = 0, char fill = ' ') const;
    IString arg(float a, int fieldWidth = 0, char format = 'g', int precision = -1, char fill = ' ') const;
    IString arg(double a, int fieldWidth = 0, char format = 'g', int precision = -1, char fill = ' ') const;
    IString arg(uint32_t a, int fieldWidth = 0, int base = 10, char fill = ' ') const;
    IString arg(uint64_t a, int fieldWidth = 0, int base = 10, char fill = ' ') const;
    IString arg(int32_t a, int fieldWidth = 0, int base = 10, char fill = ' ') const;
    IString arg(int64_t a, int fieldWidth = 0, int base = 10, char fill = ' ') const;
    IString arg(const IString& a1, const IString& a2, const IString& a3 = IString(),
                const IString& a4 = IString()) const;

    // Editing in place; each returns the object.
    IString& chop(int n);
    IString& truncate(int n);
    IString& replace(const IString& before, const IString& after, Case cs = Sensitive);
    IString& replace(int pos, int n, char c);
    IString& replace(int pos, int n, const IString& after);
    IString& remove(const IString& text);
    IString& remove(int pos, int n);
    IString& remove(char c);
    IString& remove(QChar c);
    IString& prepend(char c);
    IString& insert(int pos, char c);
    IString& insert(int pos, const IString& text);

private:
    static const char* checked(const char* text);
};

// Pointed-to text followed by the IString; a null pointer throws std::logic_error.
IString operator+(const char* text, const IString& s);

// A list of IString, as IString::split gives.
class IStringList : public std::vector<IString> {
public:
    using std::vector<IString>::vector;
    IString join(const IString& separator) const;
    operator QStringList() const;
};

// A list of standard strings holding UTF-8 text, in order; duplicates allowed.
class StringList : public std::vector<std::string> {
public:
    StringList() = default;
    StringList(std::initializer_list<std::string> list) : std::vector<std::string>(list) {}
    StringList(const StringList&) = default;
    StringList(StringList&&) noexcept = default;
    StringList(const std::vector<std::string>& v) : std::vector<std::string>(v) {}
    StringList(std::vector<std::string>&& v) noexcept : std::vector<std::string>(std::move(v)) {}
    StringList& operator=(const StringList&) = default;
    StringList& operator=(StringList&&) noexcept = default;

    StringList& operator+=(const std::string& s);
    StringList& operator+=(const std::vector<std::string>& v);
    StringList& operator<<(const std::string& s);
    StringList& operator<<(const StringList& list);
    StringList operator+(const StringList& list) const;
};

// Whether every byte of the text is below 0x80 (its UTF-8 is then also its Latin-1), tested
// eight bytes at a time.
inline bool isAscii(std::string_view text) noexcept
{
    uint64_t bits = 0;
    const char* p = text.data();
    const char* const end = p + text.size();
    for (; end - p >= 8; p += 8) {
        uint64_t word;
        std::memcpy(&word, p, 8);
        bits |= word;
    }
    for (; p < end; ++p)
        bits |= static_cast<unsigned char>(*p);
    return (bits & 0x8080808080808080ull) == 0;
}

// UTF-8 conversions between standard strings and Qt texts.
QString toQString(const std::string& text);
std::string tostring(const QString& text);
QStringList toQStringList(const StringList& list);

// The position of the first match of `pattern` in `text` at or after `from`, ignoring the case
// of ASCII letters; std::string::npos when there is none. An empty pattern matches at `from`
// when `from` is within the text.
std::size_t caseInsensitiveFind(std::string_view text, std::string_view pattern,
                                std::size_t from = 0);
