#include "base/src/asciitext.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Texts of every length around the eight-unit steps, with a unit that is not ASCII (or none)
// at each place: the narrowing gives the bytes of an ASCII text and refuses every other.
TEST(AsciiText, NarrowingGivesTheBytesOfAsciiTextsAndRefusesOthers)
{
    for (int n = 0; n <= 26; ++n) {
        std::string ascii;
        for (int k = 0; k < n; ++k)
            ascii += char(k % 2 ? 0x80 - k : ' ' + k);
        const QString text = QString::fromLatin1(ascii.data(), n);
        std::string out(size_t(n), '#');
        ASSERT_TRUE(kelvor::narrowAscii(text, out.data())) << n;
        EXPECT_EQ(out, ascii) << n;
        EXPECT_TRUE(kelvor::isAsciiText(text)) << n;
        // 0x100 narrows to a NUL byte, 0x180 to 0x80: neither passes.
        for (const char16_t other : {u'\u0080', u'\u00FF', u'\u0100', u'\u0180', u'\uFFFF'}) {
            for (int at = 0; at < n; ++at) {
                QString changed = text;
                changed[at] = QChar(other);
                std::string bytes(size_t(n), '#');
                EXPECT_FALSE(kelvor::narrowAscii(changed, bytes.data()))
                    << n << " " << at << " " << int(other);
                EXPECT_FALSE(kelvor::isAsciiText(changed)) << n << " " << at;
            }
        }
    }
}

} // namespace
