// build(pattern, args...): texts from a pattern with "%N" or "{}" placeholders, formatted by
// {fmt}; and the {fmt} formatters for IString, QString and QVariant.
#pragma once

#include "base/src/formatcore.h"
#include "base/src/istring.h"

#include <fmt/format.h>

#include <type_traits>

// QString arguments format as their UTF-8 text, with the full spec of a string argument.
template <>
struct fmt::formatter<QString> : fmt::formatter<std::string> {
    template <typename FormatContext>
    auto format(const QString& s, FormatContext& ctx) const -> decltype(ctx.out())
    {
        return fmt::formatter<std::string>::format(s.toStdString(), ctx);
    }
};

template <>
struct fmt::formatter<IString> : fmt::formatter<std::string> {
    template <typename FormatContext>
    auto format(const IString& s, FormatContext& ctx) const -> decltype(ctx.out())
    {
        return fmt::formatter<std::string>::format(s, ctx);
    }
};

namespace base {
// The text of a variant as the QVariant formatter writes it: booleans, integers, doubles
// (negative zero as 0), lists of numbers "(a,b)", texts, and the vector user types. Any other
// type throws Exception "Unable to format QVariant type <name>.".
std::string variantText(const QVariant& v);
} // namespace base

// QVariant arguments format as base::variantText, with the spec of a string argument.
template <>
struct fmt::formatter<QVariant> : fmt::formatter<std::string> {
    template <typename FormatContext>
    auto format(const QVariant& v, FormatContext& ctx) const -> decltype(ctx.out())
    {
        return fmt::formatter<std::string>::format(base::variantText(v), ctx);
    }
};

namespace base::detail {
// Enumerations go to {fmt} as their underlying integer; everything else as it is.
template <typename T>
decltype(auto) fmtArg(const T& v)
{
    if constexpr (std::is_enum_v<T>)
        return static_cast<std::underlying_type_t<T>>(v);
    else
        return (v);
}
} // namespace base::detail

// Converts the pattern (convertPercentToBracket) and formats it with the arguments. A pattern
// {fmt} rejects (a field with no argument, a spec that does not fit) throws fmt::format_error.
template <typename... Args>
IString build(const IString& pattern, Args&&... args)
{
    const std::string converted = convertPercentToBracket(pattern);
    return IString(fmt::vformat(converted, fmt::make_format_args(base::detail::fmtArg(args)...)));
}
