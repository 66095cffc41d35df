// Run-time packing and readable decoding of archive label codes.
#include "shared/src/archivelabel.h"

#include <cstring>

namespace kelvor {

uint64_t runtime_encode(const char* text)
{
    if (!text)
        return 0;
    return archive_utility::encodeText(text, std::strlen(text));
}

uint64_t runtime_encode(const std::string& text)
{
    return archive_utility::encodeText(text.data(), text.size());
}

std::string runtime_decode(uint64_t code)
{
    // Twelve 5-bit characters, then the 4 bits left of the 13th.
    char chars[13];
    int n = 0;
    for (int i = 0; i < 13; ++i) {
        const unsigned v = i < 12 ? unsigned(code >> (5 * i)) & 31u : unsigned(code >> 60) & 15u;
        if (v == 0)
            chars[i] = '_';
        else if (v <= 26)
            chars[i] = char('a' + v - 1);
        else
            chars[i] = char('0' + v - 27);
        if (v != 0)
            n = i + 1;
    }
    return std::string(chars, size_t(n));
}

} // namespace kelvor
