// Pattern conversion, one-field format strings, clipping and Qt texts of numbers.
#include "base/src/formatcore.h"

#include <QtCore/QStringList>

#include <fmt/format.h>

namespace {

// Rewrites numbered percent markers into {fmt} fields and renders numbers and words as padded Qt
// texts. A pattern is scanned for a marker before it is rewritten, because one marker anywhere
// decides whether its braces are literal. Doubles take a format string assembled at run time,
// while integers and texts are padded by Qt, except for integers with zero fill and a positive
// width. The functions share no state and need no call order.
bool isPlaceholderStart(const std::string& s, size_t i)
{
    return s[i] == '%' && i + 1 < s.size() && s[i + 1] >= '1' && s[i + 1] <= '9';
}

bool hasNumberedPlaceholder(const std::string& s)
{
    // The bound is written as i + 1 because size() - 1 would wrap on an empty pattern.
    for (size_t i = 0; i + 1 < s.size(); ++i)
        if (isPlaceholderStart(s, i))
            return true;
    return false;
}

} // namespace

std::string convertPercentToBracket(const std::string& pattern)
{
    // Without a marker the braces are live {fmt} fields: the loop below would double "{}" to
    // "{{}}" and lose the field.
    if (!hasNumberedPlaceholder(pattern))
        return pattern;
    std::string out;
    out.reserve(pattern.size() + 8);
    for (size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c == '{' || c == '}') {
            out += c;
            out += c;
            continue;
        }
        if (!isPlaceholderStart(pattern, i)) {
            out += c;
            continue;
        }
        // "%N" with one or two digits, as QString::arg reads markers.
        int n = pattern[i + 1] - '0';
        size_t used = 2;
        // At most two digits belong to a marker: "%123" gives n = 12 and becomes "{11}" followed
        // by a literal "3".
        if (i + 2 < pattern.size() && pattern[i + 2] >= '0' && pattern[i + 2] <= '9') {
            n = n * 10 + (pattern[i + 2] - '0');
            used = 3;
        }
        out += '{';
        out += std::to_string(n - 1);
        out += '}';
        // The loop's own ++i steps over the marker's last character.
        i += used - 1;
    }
    return out;
}

std::string buildFormat(int64_t width, char notation, int precision, char fill)
{
    if (width == 0 && notation == 0 && precision < 0)
        return "{}";
    std::string f = "{:";
    // {fmt} fixes the order fill, alignment, width, precision, type: width -8, 'f' and precision 2
    // give "{: <8.2f}".
    if (width != 0) {
        // fmt reserves '{' and '}' as fill characters; they fall back to a blank.
        f += (fill == '{' || fill == '}' || fill == 0) ? ' ' : fill;
        f += width < 0 ? '<' : '>';
        f += std::to_string(width < 0 ? -width : width);
    }
    if (precision >= 0) {
        f += '.';
        f += std::to_string(precision);
    }
    if (notation != 0)
        f += notation;
    f += '}';
    return f;
}

std::string clipLen(const std::string& text, size_t n)
{
    // A text never has more characters than bytes, so short texts need no counting.
    if (text.size() <= n)
        return text;
    // Count code points: continuation bytes are 10xxxxxx.
    size_t chars = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
            continue;
        // Testing before counting cuts in front of a lead byte, so no character is split: "äbc" (4
        // bytes) with n = 2 stops at byte 3 and gives "äb".
        if (chars == n)
            return text.substr(0, i);
        ++chars;
    }
    return text;
}

namespace {

QString padded(const QString& text, int width, char fill)
{
    if (width == 0)
        return text;
    const QChar f = QLatin1Char(fill ? fill : ' ');
    return width < 0 ? text.leftJustified(-width, f) : text.rightJustified(width, f);
}

template <typename T>
QString integerText(T value, int width, char fill)
{
    // {fmt} puts the zeros behind the sign: -5 in width 4 gives "-005", where padded would give
    // "00-5".
    if (fill == '0' && width > 0)
        return QString::fromStdString(fmt::format("{:0{}}", value, width));
    return padded(QString::fromStdString(fmt::format("{}", value)), width, fill);
}

} // namespace

QString toQString(double value, int width, char notation, int precision, char fill)
{
    // Other letters are dropped, since {fmt} throws on a type it does not accept for a double.
    if (notation != 'e' && notation != 'f' && notation != 'g')
        notation = 0;
    const std::string f = buildFormat(width, notation, precision, fill);
    return QString::fromStdString(fmt::vformat(f, fmt::make_format_args(value)));
}

QString toQString(int value, int width, char fill) { return integerText(value, width, fill); }
QString toQString(unsigned value, int width, char fill) { return integerText(value, width, fill); }
QString toQString(uint64_t value, int width, char fill) { return integerText(value, width, fill); }

QString toQString(bool value, const QString& words, int width, char fill)
{
    // value() yields an empty text for an index past the list, so words without a comma give an
    // empty word for false.
    const QStringList pair = words.split(QLatin1Char(','));
    QString word = value ? pair.value(0) : pair.value(1);
    return padded(word, width, fill);
}

QString toQString(const char* text, int width, char fill)
{
    return padded(QString::fromUtf8(text ? text : ""), width, fill);
}

QString toQString(const QString& text, int width, char fill) { return padded(text, width, fill); }
