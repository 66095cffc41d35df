// ASCII tests of Qt texts: such a text is its own Latin-1 and UTF-8, so it can be narrowed or
// handed on without a conversion.
#pragma once

#include <QtCore/QString>

#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
#if defined(__SSE2__)
    // Eight units at a time (a text of eight or more: the last eight again from eight before
    // the end); a unit from 0x80 up leaves a bit of 0xFF80 in the lanes' union.
    if (n >= 8) {
        __m128i bits = _mm_setzero_si128();
        auto eight = [&](size_t at) {
            const __m128i u = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + at));
            bits = _mm_or_si128(bits, u);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out + at), _mm_packus_epi16(u, u));
        };
        size_t i = 0;
        for (; i + 8 <= n; i += 8)
            eight(i);
        if (i < n)
            eight(n - 8);
        const __m128i high = _mm_and_si128(bits, _mm_set1_epi16(short(0xFF80)));
        return _mm_movemask_epi8(_mm_cmpeq_epi16(high, _mm_setzero_si128())) == 0xFFFF;
    }
#endif
    char16_t bits = 0;
    for (size_t i = 0; i < n; ++i) {
        bits |= units[i];
        out[i] = char(units[i]);
    }
    return bits < 0x80;
}

} // namespace kelvor
