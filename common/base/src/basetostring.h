// Field texts of values (namespace base): a value in a field of |width| characters, aligned by
// the sign of width (negative left, positive right). Texts and integers are cut to the field;
// doubles never are, and a negative zero prints as 0.
#pragma once

#include "base/src/build.h"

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

} // namespace base
