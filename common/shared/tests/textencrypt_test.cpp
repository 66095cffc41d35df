// The data-file encrypter: what it seals reads back in its mode, and any single changed byte,
// a wrong key or a cut file is refused rather than read.
#include "shared/src/textencrypt.h"

#include "shared/src/settings.h"
#include "shared/tests/testsettings.h"

#include "base/src/baseexception.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using shared::TextEncrypt;

class TextEncryptTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so the key that TheKeyIsTheSetting stores
    // goes with its temporary folder and cannot reach the other tests.
    shared::test::SettingsRedirect redirect_;
};

TEST_F(TextEncryptTest, SealedTextReadsBackInItsMode)
{
    // An empty text, plain ASCII with line feeds, and non-ASCII letters with a CRLF and no final
    // line end: each must come back unchanged.
    const QString texts[] = {QString(), QStringLiteral("model new\nprogram echo-line x\n"),
                             QStringLiteral("gr\u00fc\u00dfe \u6570\u636e\r\nlast")};
    for (const TextEncrypt mode : {TextEncrypt::Secured, TextEncrypt::NotSecured}) {
        for (const QString& text : texts) {
            const QByteArray sealed = shared::encryptWithHeader(text, mode);
            EXPECT_EQ(shared::encryptedMode(sealed), mode);
            // Starts at None, which is neither of the modes tried, so the check below proves that
            // decryptWithHeader filled it in.
            TextEncrypt found = TextEncrypt::None;
            EXPECT_EQ(shared::decryptWithHeader(sealed, &found, "f"), text);
            EXPECT_EQ(found, mode);
            // The text itself never stands in the bytes.
            if (text.size() > 4) {
                // Looks for the first five characters as UTF-8. The empty text is left out, since
                // an empty sequence is contained in any bytes.
                EXPECT_FALSE(sealed.contains(text.left(5).toUtf8()));
            }
        }
    }
    // A fresh nonce each time: the same text seals differently.
    EXPECT_NE(shared::encryptWithHeader("x", TextEncrypt::Secured),
              shared::encryptWithHeader("x", TextEncrypt::Secured));
    EXPECT_THROW(shared::encryptWithHeader("x", TextEncrypt::None), Exception);
}

TEST_F(TextEncryptTest, AnyChangedByteIsRefused)
{
    // The intact bytes; each case below changes one byte in its own copy, so the cases do not
    // build on each other.
    const QByteArray sealed =
        shared::encryptWithHeader(QStringLiteral("program echo-line secret"), TextEncrypt::Secured);
    struct Case {
        const char* what;
        int at; // from the start; negative from the end
        TextEncrypt modeSeen;
        const char* message;
    };
    const Case cases[] = {
        {"magic, first byte", 0, TextEncrypt::None, "f is not an encrypted data file."},
        {"magic, a NUL byte", 3, TextEncrypt::None, "f is not an encrypted data file."},
        {"format version", 8, TextEncrypt::Secured,
         "f has the encryption format 0, which this engine cannot read."},
        // Secured (1) becomes NotSecured (3 ^ 1 = 2): the mode is part of what is checked.
        {"mode", 9, TextEncrypt::NotSecured,
         "f is damaged or was altered: its encrypted text fails its check."},
        {"nonce", 10, TextEncrypt::Secured,
         "f is damaged or was altered: its encrypted text fails its check."},
        {"sealed text", 34, TextEncrypt::Secured,
         "f is damaged or was altered: its encrypted text fails its check."},
        {"tag, last byte", -1, TextEncrypt::Secured,
         "f is damaged or was altered: its encrypted text fails its check."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray bytes = sealed;
        // A negative position counts from the end: -1 in 80 bytes gives 79, the last one.
        const int at = c.at < 0 ? bytes.size() + c.at : c.at;
        // The version byte is flipped by 1, which turns 1 into the 0 that the expected message
        // names; the bytes without a special mask get one bit changed by 0x40.
        bytes[at] = char(bytes[at] ^ (c.at == 8 ? 0x01 : c.at == 9 ? 0x03 : 0x40));
        // encryptedMode reports what the header says without checking the text, so an altered mode
        // byte shows as NotSecured here and is refused only by decryptWithHeader.
        EXPECT_EQ(shared::encryptedMode(bytes), c.modeSeen);
        try {
            shared::decryptWithHeader(bytes, nullptr, "f");
            // Reached only when the altered bytes were accepted.
            ADD_FAILURE() << "read";
        } catch (const Exception& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
    // Cut within the header, or within the tag.
    for (const int size : {5, 20, 40, int(sealed.size()) - 1}) {
        SCOPED_TRACE(size);
        // 5 bytes end inside the magic, 20 inside the nonce that starts at 10, 40 six bytes into
        // the sealed part at 34, and the last size lacks one byte.
        EXPECT_THROW(shared::decryptWithHeader(sealed.left(size), nullptr, "f"), Exception);
    }
}

TEST_F(TextEncryptTest, TheKeyIsTheSetting)
{
    const QByteArray sealed = shared::encryptWithHeader("text", TextEncrypt::NotSecured);
    shared::Settings settings("Encryption");
    settings.storeString("DataFileKey", "another key");
    EXPECT_THROW(shared::decryptWithHeader(sealed, nullptr, "f"), Exception);
    // Sealing again under the new key reads back, so the refusal above comes from the changed key
    // alone.
    const QByteArray other = shared::encryptWithHeader("text", TextEncrypt::NotSecured);
    EXPECT_EQ(shared::decryptWithHeader(other, nullptr, "f"), QStringLiteral("text"));
}

} // namespace
