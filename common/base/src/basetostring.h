// Field texts of values (namespace base): a value in a field of |width| characters, aligned by
// the sign of width (negative left, positive right). Texts and integers are cut to the field;
// doubles never are, and a negative zero prints as 0. Vectors are written "(x,y,z)" with the
// width shared out over the components (tsVect), and as QString by toQString.
#pragma once

#include "base/src/build.h"
#include "base/src/vect.h"

#include <QtCore/QString>

#include <string>
#include <type_traits>

namespace base {

namespace basehelper {
// Negative zero becomes zero; every other value is unchanged.
inline double noNegativeZero(double v) { return v == 0.0 ? 0.0 : v; }
} // namespace basehelper

// Integers and texts take the width and fill only; doubles also the notation ('e', 'f', 'g'
// or 0) and precision (-1: none).
template <typename T>
std::string ts(const T& value, int width = 0, char notation = 0, int precision = -1, char fill = ' ')
{
    if constexpr (std::is_floating_point_v<T>) {
        const double v = basehelper::noNegativeZero(double(value));
        return fmt::vformat(buildFormat(width, notation, precision, fill), fmt::make_format_args(v));
    } else {
        (void)notation;
        (void)precision;
        std::string text;
        if constexpr (std::is_same_v<T, bool> || std::is_integral_v<T> || std::is_enum_v<T>) {
            const auto v = detail::fmtArg(value);
            text = fmt::vformat(buildFormat(0, 0, -1, ' '), fmt::make_format_args(v));
        } else {
            const std::string v(value);
            text = v;
        }
        if (width == 0)
            return text;
        const size_t n = size_t(width < 0 ? -width : width);
        text = clipLen(text, n);
        return fmt::vformat(buildFormat(width, 0, -1, fill), fmt::make_format_args(text));
    }
}

namespace basehelper {

// The field widths of the components of a 3-vector in a field of `width`: below 8 characters
// none; otherwise the width less the brackets and commas, z a third, y half the rest and x the
// rest, each with the sign of width.
constexpr IVect3 vectWidths3(int width) noexcept
{
    const int a = width < 0 ? -width : width;
    if (a < 8)
        return IVect3();
    const int n = a - 4;
    const int z = n / 3;
    const int y = (n - z) / 2;
    const int x = n - z - y;
    return width < 0 ? IVect3(-x, -y, -z) : IVect3(x, y, z);
}

// The same for a 2-vector: below 6 characters none; otherwise y half of the width less three
// and x the rest.
constexpr IVect2 vectWidths2(int width) noexcept
{
    const int a = width < 0 ? -width : width;
    if (a < 6)
        return IVect2();
    const int n = a - 3;
    const int y = n / 2;
    const int x = n - y;
    return width < 0 ? IVect2(-x, -y) : IVect2(x, y);
}

// "(x,y,z)" and "(x,y)": each component formatted by ts with its share of the width.
template <typename T>
std::string tsVect(const Vector3<T>& v, int width = 0, char notation = 0, int precision = -1,
                   char fill = ' ')
{
    const IVect3 w = vectWidths3(width);
    return "(" + ts(v.x(), w.x(), notation, precision, fill) + "," +
           ts(v.y(), w.y(), notation, precision, fill) + "," +
           ts(v.z(), w.z(), notation, precision, fill) + ")";
}

template <typename T>
std::string tsVect(const Vector2<T>& v, int width = 0, char notation = 0, int precision = -1,
                   char fill = ' ')
{
    const IVect2 w = vectWidths2(width);
    return "(" + ts(v.x(), w.x(), notation, precision, fill) + "," +
           ts(v.y(), w.y(), notation, precision, fill) + ")";
}

} // namespace basehelper

// Vectors are written as tsVect writes them; an AVector2 as its one component.
template <typename T>
std::string ts(const Vector3<T>& v, int width = 0, char notation = 0, int precision = -1,
               char fill = ' ')
{
    return basehelper::tsVect(v, width, notation, precision, fill);
}
template <typename T>
std::string ts(const AVector3<T>& v, int width = 0, char notation = 0, int precision = -1,
               char fill = ' ')
{
    return basehelper::tsVect<T>(v, width, notation, precision, fill);
}
template <typename T>
std::string ts(const Vector2<T>& v, int width = 0, char notation = 0, int precision = -1,
               char fill = ' ')
{
    return basehelper::tsVect(v, width, notation, precision, fill);
}
template <typename T>
std::string ts(const AVector2<T>& v, int width = 0, char notation = 0, int precision = -1,
               char fill = ' ')
{
    return ts(v.z(), width, notation, precision, fill);
}

} // namespace base

// "(%1,%2,%3)" filled with the components, each by toQString(double, ...) with the width
// (|width| - 4) / 3, or -1 for a negative width. Negative zero is passed on as it is.
template <typename T>
QString toQString(const Vector3<T>& v, int width = 0, char notation = 0, int precision = -1,
                  char fill = ' ')
{
    static_assert(std::is_floating_point_v<T>, "toQString of vectors of doubles");
    const int w = width < 0 ? -1 : (width - 4) / 3;
    return QString("(%1,%2,%3)")
        .arg(toQString(double(v.x()), w, notation, precision, fill), 0, QChar(' '))
        .arg(toQString(double(v.y()), w, notation, precision, fill), 0, QChar(' '))
        .arg(toQString(double(v.z()), w, notation, precision, fill), 0, QChar(' '));
}

// "(%1,%2)" with the component width (|width| - 3) / 2, or -1 for a negative width.
template <typename T>
QString toQString(const Vector2<T>& v, int width = 0, char notation = 0, int precision = -1,
                  char fill = ' ')
{
    static_assert(std::is_floating_point_v<T>, "toQString of vectors of doubles");
    const int w = width < 0 ? -1 : (width - 3) / 2;
    return QString("(%1,%2)")
        .arg(toQString(double(v.x()), w, notation, precision, fill), 0, QChar(' '))
        .arg(toQString(double(v.y()), w, notation, precision, fill), 0, QChar(' '));
}
