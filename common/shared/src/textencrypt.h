// The text encrypter of data files: encryptWithHeader turns a whole text into bytes that
// InputItemFileEncrypted reads back through decryptWithHeader; checkIfEncryptedFile tells an
// encrypted file (and its mode) from a plain one.
//
// The layout (docs/formats.md, "Encrypted data files"): the magic "KVE\0DAT\0" (8 bytes, two
// NULs, so that a file whose magic is damaged is still refused as a data file), the format
// version (1 byte, 1), the mode (1 byte: Secured 1, NotSecured 2), the nonce (24 bytes), then
// the text's UTF-8 bytes sealed by XChaCha20-Poly1305 with the 34 header bytes as associated
// data: a changed mode, nonce or text fails the check and nothing is given out.
//
// This hides a data file's text from casual readers; it is no access control. Every engine
// must run every encrypted file, so the key is one value all engines share: the settings text
// "Encryption/DataFileKey" (its default is the project's one fixed value, used for nothing
// else), hashed to the cipher's key.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <cstdint>

namespace shared {

enum class TextEncrypt : uint8_t { None = 0, Secured = 1, NotSecured = 2 };

namespace textencrypt {
inline constexpr int magicSize = 8;
inline constexpr int headerSize = 34; // magic, version, mode, nonce
inline constexpr uint8_t formatVersion = 1;
} // namespace textencrypt

// The encrypted bytes of `text` with their header; `mode` must be Secured or NotSecured
// (otherwise Exception).
QByteArray encryptWithHeader(const QString& text, TextEncrypt mode);

// The text that encryptWithHeader sealed, and its mode in `mode` (when given). Bytes without
// the magic, of another format version, an unknown mode, or that fail the check raise
// Exception naming `what` ("File x").
QString decryptWithHeader(const QByteArray& bytes, TextEncrypt* mode, const QString& what);

// None when the bytes do not begin with the magic; else the mode the header holds (Secured
// when it holds no known mode: such a file fails its check when read anyway).
TextEncrypt encryptedMode(const QByteArray& head);

// encryptedMode of the file's first bytes; None for a file that cannot be read.
TextEncrypt checkIfEncryptedFile(const QString& path);

} // namespace shared
