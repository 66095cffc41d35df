// kelvor::Label, the label of an archive item: a 64-bit code packed from a short name, plus a
// pointer to the name's text. Literal labels are packed at compile time, so restore functions
// can switch on their codes.
#pragma once

#include <cstdint>
#include <string>

namespace kelvor {

namespace archive_utility {

// The 5-bit value of one character: letters 1 to 26 in either case, '0' to '4' 27 to 31, every
// other character (the digits '5' to '9', '_', blanks, punctuation, bytes above 127) 0.
constexpr uint64_t encodeChar(char c)
{
    const signed char s = static_cast<signed char>(c);
    if (s >= 'A' && s <= 'Z')
        return uint64_t(s - 'A' + 1);
    if (s >= 'a' && s <= 'z')
        return uint64_t(s - 'a' + 1);
    if (s >= '0' && s <= '4')
        return uint64_t(s - '0' + 27);
    return 0;
}

// Packs a literal's text from position I, N being the size of the character array including
// its final NUL: value(I) + 32 * packing(I + 1), wrapping in 64 bits; 0 at or beyond position
// N - 1. The first character takes the lowest five bits. A NUL inside the text is an ordinary
// character of value 0. Characters after the 13th would be shifted out entirely, so the
// recursion stops there (the result is the same). The position is a template argument, so
// that the optimiser folds the code of a literal passed at run time as well.
template <unsigned N, unsigned I = 0>
constexpr uint64_t encodeLiteral(const char (&text)[N])
{
    if constexpr (I + 1 >= N || I >= 13)
        return 0;
    else
        return encodeChar(text[I]) + 32 * encodeLiteral<N, I + 1>(text);
}

// The same packing of the first n characters of a text held at run time.
constexpr uint64_t encodeText(const char* text, size_t n)
{
    uint64_t code = 0;
    const size_t used = n < 13 ? n : 13;
    for (size_t k = used; k-- > 0;)
        code = encodeChar(text[k]) + 32 * code;
    return code;
}

} // namespace archive_utility

class Label {
public:
    // The null label: code 0 and no text; an item under it is written without a label.
    constexpr Label() = default;
    // A literal: its code is the packing of the literal's characters.
    template <unsigned N>
    constexpr Label(const char (&text)[N])
        : encode_(archive_utility::encodeLiteral(text)), string_(text)
    {
    }
    // A label built at run time; code normally comes from runtime_encode(text). The text must
    // stay alive until the label has been written.
    constexpr Label(uint64_t code, const char* text) : encode_(code), string_(text) {}

    // Labels are compared by code only.
    constexpr bool operator==(const Label& other) const { return encode_ == other.encode_; }
    constexpr bool operator!=(const Label& other) const { return encode_ != other.encode_; }

    uint64_t encode_ = 0;
    const char* string_ = nullptr;
};

// Packs a text held at run time exactly as a literal of the same characters.
uint64_t runtime_encode(const char* text);
uint64_t runtime_encode(const std::string& text);

// Readable text of a code for messages: the packed characters in lower case, '0' to '4', and
// '_' for a character of value 0 (trailing ones cannot be told from the end and are dropped).
// runtime_encode(runtime_decode(c)) == c for every code.
std::string runtime_decode(uint64_t code);

} // namespace kelvor
