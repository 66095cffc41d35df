// ASCII tests of Qt texts: such a text is its own Latin-1 and UTF-8, so it can be narrowed or
// handed on without a conversion.
#pragma once

#include <QtCore/QString>

#include <cstdint>
#include <cstring>

namespace kelvor {

// Whether a text is all ASCII, tested four UTF-16 units at a time.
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

// Writes the text's units narrowed to bytes into `out` (room for text.size() bytes) in the same
// pass as the test: true when it is all ASCII, `out` then its bytes (else `out` is unusable).
inline bool narrowAscii(const QString& text, char* out) noexcept
{
    const auto* units = reinterpret_cast<const char16_t*>(text.utf16());
    const auto n = size_t(text.size());
    char16_t bits = 0;
    for (size_t i = 0; i < n; ++i) {
        bits |= units[i];
        out[i] = char(units[i]);
    }
    return bits < 0x80;
}

} // namespace kelvor
