/*
 * Seals a text into a self-describing byte block and opens it again, using XChaCha20-Poly1305 from
 * libsodium. Both directions prepare the library and derive the key from the settings text, then
 * work on one layout: a 34-byte header, which is authenticated too, followed by the sealed text
 * with its 16-byte tag. The header's first bytes tell an encrypted file from a plain one without a
 * key, and both the file probe and decryption start from them. Sealing and opening report failure
 * by exception, so a caller gets the whole text or none of it.
 */
#include "shared/src/textencrypt.h"

#include "shared/src/file.h"

#include "shared/src/settings.h"

#include "base/src/baseexception.h"

#include <QtCore/QFile>

#include <sodium.h>

#include <array>
#include <cstring>
#include <mutex>

namespace shared {

namespace {

constexpr char magic[textencrypt::magicSize + 1] = "KVE\0DAT\0";
constexpr int nonceSize = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
static_assert(textencrypt::headerSize == textencrypt::magicSize + 2 + nonceSize);

// The project's fixed key text; a setting of the same name replaces it.
constexpr char defaultKeyText[] = "kelvor data file text, 2026";

void initSodium()
{
    // Threads that arrive together wait for one initialisation. If the lambda throws, the flag
    // stays unset and the next call tries again. sodium_init returns 1 when the library was
    // already set up, so just a negative result counts as failure.
    static std::once_flag once;
    std::call_once(once, [] {
        if (sodium_init() < 0)
            throw Exception("The encryption library cannot be initialised.");
    });
}

using Key = std::array<unsigned char, crypto_aead_xchacha20poly1305_ietf_KEYBYTES>;

Key dataFileKey()
{
    const Settings settings("Encryption");
    const std::string text = settings.readString("DataFileKey", defaultKeyText);
    // Hashing brings a text of any length to the 32 bytes the cipher takes. A file opens only
    // under the text it was sealed with, so changing the setting makes existing files fail the
    // check in decryptWithHeader.
    Key key{};
    crypto_generichash(key.data(), key.size(), reinterpret_cast<const unsigned char*>(text.data()),
                       text.size(), nullptr, 0);
    return key;
}

} // namespace

QByteArray encryptWithHeader(const QString& text, TextEncrypt mode)
{
    if (mode != TextEncrypt::Secured && mode != TextEncrypt::NotSecured)
        throw Exception("No encryption mode given.");
    initSodium();
    const QByteArray plain = text.toUtf8();
    // Room for header, text and tag: a 5-byte text takes 34 + 5 + 16 = 55 bytes, an empty one 50.
    QByteArray out(textencrypt::headerSize + plain.size() +
                       int(crypto_aead_xchacha20poly1305_ietf_ABYTES),
                   '\0');
    auto* p = reinterpret_cast<unsigned char*>(out.data());
    std::memcpy(p, magic, textencrypt::magicSize);
    p[textencrypt::magicSize] = textencrypt::formatVersion;
    p[textencrypt::magicSize + 1] = static_cast<unsigned char>(mode);
    unsigned char* nonce = p + textencrypt::magicSize + 2;
    randombytes_buf(nonce, nonceSize);
    const Key key = dataFileKey();
    unsigned long long written = 0;
    // The header goes in as associated data, so magic, version, mode and nonce must all be in
    // place before this call.
    crypto_aead_xchacha20poly1305_ietf_encrypt(
        p + textencrypt::headerSize, &written,
        reinterpret_cast<const unsigned char*>(plain.constData()),
        static_cast<unsigned long long>(plain.size()), p, textencrypt::headerSize, nullptr, nonce,
        key.data());
    out.resize(textencrypt::headerSize + int(written));
    return out;
}

TextEncrypt encryptedMode(const QByteArray& head)
{
    if (head.size() < textencrypt::magicSize ||
        std::memcmp(head.constData(), magic, textencrypt::magicSize) != 0)
        return TextEncrypt::None;
    if (head.size() > textencrypt::magicSize + 1 &&
        static_cast<uint8_t>(head[textencrypt::magicSize + 1]) ==
            static_cast<uint8_t>(TextEncrypt::NotSecured))
        return TextEncrypt::NotSecured;
    return TextEncrypt::Secured;
}

QString decryptWithHeader(const QByteArray& bytes, TextEncrypt* mode, const QString& what)
{
    const TextEncrypt found = encryptedMode(bytes);
    if (found == TextEncrypt::None)
        throw Exception("{} is not an encrypted data file.", what);
    // The size test that follows must come before the reads through p: fewer than 50 bytes cannot
    // hold header and tag, and sealed would come out too small or negative.
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    if (bytes.size() < textencrypt::headerSize + int(crypto_aead_xchacha20poly1305_ietf_ABYTES))
        throw Exception("{} is damaged: it ends within its header.", what);
    if (p[textencrypt::magicSize] != textencrypt::formatVersion)
        throw Exception("{} has the encryption format {}, which this engine cannot read.", what,
                        int(p[textencrypt::magicSize]));
    initSodium();
    const Key key = dataFileKey();
    const int sealed = bytes.size() - textencrypt::headerSize;
    QByteArray plain(sealed, '\0');
    unsigned long long length = 0;
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(
            reinterpret_cast<unsigned char*>(plain.data()), &length, nullptr,
            p + textencrypt::headerSize, static_cast<unsigned long long>(sealed), p,
            textencrypt::headerSize, p + textencrypt::magicSize + 2, key.data()) != 0)
        throw Exception("{} is damaged or was altered: its encrypted text fails its check.", what);
    plain.resize(int(length));
    // Set after the check has passed, so a caller's variable keeps its old value when an exception
    // leaves.
    if (mode)
        *mode = found;
    return QString::fromUtf8(plain);
}

TextEncrypt checkIfEncryptedFile(const QString& path)
{
    // A FIFO or a device is no encrypted file; the data-file reader refuses it.
    if (isSpecialFile(path))
        return TextEncrypt::None;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return TextEncrypt::None;
    return encryptedMode(file.read(textencrypt::headerSize));
}

} // namespace shared
