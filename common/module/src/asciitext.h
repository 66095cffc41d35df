// Whether a text is all ASCII, tested four UTF-16 units at a time: such a text is its own
// Latin-1 and UTF-8, so it can be narrowed or handed on without a conversion.
#pragma once

#include <QtCore/QString>

#include <cstdint>
#include <cstring>

namespace kelvor {

inline bool isAsciiText(const QString& text) noexcept
{
    const auto* units = reinterpret_cast<const char16_t*>(text.utf16());
    const auto n = size_t(text.size());
    uint64_t bits = 0;
    size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        uint64_t four;
        std::memcpy(&four, units + i, sizeof four);
        bits |= four;
    }
    for (; i < n; ++i)
        bits |= units[i];
    return (bits & 0xFF80FF80FF80FF80ull) == 0;
}

} // namespace kelvor
