// The byte codec of Archive2: the preamble and its checks, the item tokens, Text-mode words,
// strings and labels, skipping and the errors that name the byte position. docs/formats.md is
// the description of the bytes; keep the two in step.
//
// Reading never trusts a count: strings and arrays grow only with bytes actually read, and
// skipping runs on an explicit stack, so a corrupt or hostile stream ends in an Exception, not
// in a crash, a hang or a huge allocation.
#include "shared/src/archivecodec.h"

#include "shared/src/stream.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

namespace kelvor::archive_detail {

namespace {

// Turns archive bytes into tokens and values and back, keeping a CRC-32C over them on the way.
// Output gathers in out and leaves through flushOut; input arrives through fill, and inPos and
// inHashed mark how far reading and hashing have got. nextTokenAny holds the token grammar, Binary
// or Text as mode stands at that byte, and skipItem and topLevelToken work on such tokens.
// readPreamble has to come before the first token, since it sets mode, restoreFormat and
// minorVersion. Reading ends with checkIntegrity, or with restMatchesIntegrity, which hashes the
// remaining bytes without parsing them.
constexpr uint8_t formatMajor = 1;
// 1.1 ends every archive with its integrity check; 1.0 archives are read as they are.
constexpr uint8_t formatMinor = 1;
constexpr char signature[4] = {'\x1b', 'K', 'V', 'A'};
// Catches line-end conversion (CRLF <-> LF), a DOS end-of-file mark and 8-bit stripping.
constexpr char checkData[6] = {'\x19', '\x93', '\r', '\n', '\x1a', '\n'};
// Its eight bytes all differ, so a stream whose integers were stored in another byte order gives a
// different number in readPreamble.
constexpr uint64_t checkInteger = 0x0123456789ABCDEFull;
// Exactly representable in binary floating point, so readPreamble can compare it with != and needs
// no tolerance.
constexpr double checkReal = 370.5;
// 4 signature, 2 version, 6 check data, 4 single bytes (format, mode, two sizes), 8 integer and 8
// real bytes: 32. writePreamble and the fixed offsets in readPreamble must agree with it.
constexpr size_t preambleSize = 32;

constexpr size_t inChunk = 64 * 1024;
// Tested after each buffered run is appended, so a word without an end costs at most this plus one
// input buffer before it is refused.
constexpr size_t maxTextWord = 1024;

// A negative c stands for the end of input. The colon is here so that the count in an array header
// such as "3:" stops before it, and tagMode so that a mode mark may follow a word directly.
bool isWordEnd(int c)
{
    return c < 0 || isSpace(c) || c == '(' || c == ')' || c == '[' || c == ']' || c == '{' ||
           c == '}' || c == '"' || c == ':' || c == tagMode;
}

std::string describe(const Token& t)
{
    switch (t.kind) {
    case Tok::Eof:
        return "the end of the archive";
    case Tok::Label:
        return "a label";
    case Tok::Object:
        return "an object block";
    case Tok::Array:
        return "an array";
    case Tok::End:
        return "the end of a block";
    case Tok::Abort:
        return "an object whose save did not complete";
    case Tok::Value:
        return build("a value of type {}", typeName(t.type));
    }
    return "an unknown item";
}

[[noreturn]] void notReadable(const std::string& why)
{
    throw Exception(build("The stream holds no archive that this program can read: {}.", why));
}

// CRC-32C, slicing by eight over tables built once; the SSE 4.2 instruction where the processor
// has it.
struct CrcTables {
    // t[k][b] is the register that byte b leaves after k further zero bytes have passed through
    // it.
    uint32_t t[8][256];
    CrcTables()
    {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            // 0u - (c & 1u) is all ones when the bit shifted out is 1 and zero otherwise, so the
            // polynomial is applied without a branch.
            for (int k = 0; k < 8; ++k)
                c = (c >> 1) ^ (0x82F63B78u & (0u - (c & 1u)));
            t[0][i] = c;
        }
        // Needs t[0] complete, because the low byte of t[k - 1][i] can index any entry of it;
        // within one i, k must rise, as each entry extends the one before by a zero byte.
        for (uint32_t i = 0; i < 256; ++i)
            for (int k = 1; k < 8; ++k)
                t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
    }
};

// Works on the raw register: crc32c does the inversions before and after. Gives the same result as
// crcHardware for the same register and bytes.
uint32_t crcSoftware(uint32_t c, const unsigned char* p, size_t n)
{
    static const CrcTables tables;
    const auto& t = tables.t;
    while (n >= 8) {
        // Assembled by shifts, so neither the processor's byte order nor the alignment of p
        // matters.
        const uint32_t lo = c ^ (uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                                 uint32_t(p[3]) << 24);
        // The first byte still has seven bytes behind it in this group and so takes t[7]; the last
        // has none and takes t[0].
        c = t[7][lo & 0xFF] ^ t[6][(lo >> 8) & 0xFF] ^ t[5][(lo >> 16) & 0xFF] ^ t[4][lo >> 24] ^
            t[3][p[4]] ^ t[2][p[5]] ^ t[1][p[6]] ^ t[0][p[7]];
        p += 8;
        n -= 8;
    }
    while (n--)
        c = (c >> 8) ^ t[0][(c ^ *p++) & 0xFF];
    return c;
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// The product of a and b modulo the polynomial, both in the reflected bit order of the CRC
// register (bit 31 the coefficient of x^0).
uint32_t multiplyModPoly(uint32_t a, uint32_t b)
{
    uint32_t product = 0;
    // Walks a from the coefficient of x^0 upward while b is multiplied by x at each step, so b is
    // added in for the powers that a contains.
    for (uint32_t m = 1u << 31; m; m >>= 1) {
        if (a & m)
            product ^= b;
        // In the reflected order a right shift multiplies by x; the bit that falls off is x^32,
        // replaced by its remainder modulo the polynomial.
        b = (b >> 1) ^ (0x82F63B78u & (0u - (b & 1u)));
    }
    return product;
}

// x^(8 n) modulo the polynomial: what advancing a CRC register over n zero bytes multiplies it
// by.
uint32_t shiftOverBytes(uint64_t n)
{
    uint32_t result = 1u << 31; // x^0
    uint32_t square = 1u << 23; // x^8
    // Square and multiply over the bits of n. For n = 5 (binary 101) the first round takes x^8,
    // the second skips x^16 and the third takes x^32, giving x^40, which is five bytes.
    for (; n; n >>= 1) {
        if (n & 1)
            result = multiplyModPoly(square, result);
        square = multiplyModPoly(square, square);
    }
    return result;
}

// The instruction takes a cycle a word but gives its result three cycles later: three runs of
// interleaveBytes each are hashed side by side, the second and third from a register of 0, and
// joined by the linearity of the CRC (register after A then B = register after A advanced over
// |B| zero bytes, xor the register of B from 0).
constexpr size_t interleaveBytes = 4096;

// The attribute lets this one function use the instruction whatever the build's target is, so it
// may be called only where haveCrcInstruction is true. Like crcSoftware it takes and returns the
// raw register.
__attribute__((target("sse4.2"))) uint32_t crcHardware(uint32_t c, const unsigned char* p,
                                                        size_t n)
{
    static const uint32_t shift = shiftOverBytes(interleaveBytes);
    uint64_t c64 = c;
    while (n >= 3 * interleaveBytes) {
        // The second and third runs start from 0 again in each round, since their registers are
        // folded into c64 at the end of it.
        uint64_t b = 0;
        uint64_t d = 0;
        for (size_t k = 0; k < interleaveBytes; k += 8) {
            uint64_t u, v, w;
            // memcpy because p may have any alignment; the three loads are 4096 bytes apart.
            std::memcpy(&u, p + k, 8);
            std::memcpy(&v, p + interleaveBytes + k, 8);
            std::memcpy(&w, p + 2 * interleaveBytes + k, 8);
            c64 = __builtin_ia32_crc32di(c64, u);
            b = __builtin_ia32_crc32di(b, v);
            d = __builtin_ia32_crc32di(d, w);
        }
        // The joins must follow stream order: the first run is advanced over the second and joined
        // with it, then that result is advanced over the third. One shift value serves both
        // because the runs are equally long.
        c64 = multiplyModPoly(shift, uint32_t(c64)) ^ uint32_t(b);
        c64 = multiplyModPoly(shift, uint32_t(c64)) ^ uint32_t(d);
        p += 3 * interleaveBytes;
        n -= 3 * interleaveBytes;
    }
    // Up to 12287 bytes are left here; they go through one register in words of 8 and then byte by
    // byte.
    while (n >= 8) {
        uint64_t v;
        std::memcpy(&v, p, 8);
        c64 = __builtin_ia32_crc32di(c64, v);
        p += 8;
        n -= 8;
    }
    c = uint32_t(c64);
    while (n--)
        c = __builtin_ia32_crc32qi(c, *p++);
    return c;
}
// Set during static initialization. A crc32c call made earlier, from another static initializer,
// would find it false and take the software path, with the same result.
const bool haveCrcInstruction = __builtin_cpu_supports("sse4.2");
#endif

} // namespace

// A text read from a file, fit for a message: printable ASCII as it is, quotes, backslashes and
// every other byte as escapes, and at most 64 bytes of it.
std::string escaped(const std::string& text)
{
    static const char hex[] = "0123456789abcdef";
    constexpr size_t shown = 64;
    std::string out;
    // The limit counts source bytes, not output: 64 unprintable bytes become 256 characters, and
    // the dots make 259.
    for (size_t i = 0; i < text.size() && i < shown; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c >= 0x20 && c < 0x7F) {
            out += char(c);
        } else {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    if (text.size() > shown)
        out += "...";
    return out;
}

// Inverts the register on the way in and out, so a result can be passed back as crc to go on:
// hashing A and then B equals hashing AB in one call. With n = 0 it returns crc unchanged, and the
// first call starts from 0.
uint32_t crc32c(uint32_t crc, const char* data, size_t n)
{
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    crc = ~crc;
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    if (haveCrcInstruction)
        return ~crcHardware(crc, p, n);
#endif
    return ~crcSoftware(crc, p, n);
}

// Returns the index in typeTable, which is also the type's number, or 42 for no such type; callers
// test for 42 before they cast.
unsigned typeFromName(const std::string& name)
{
    if (name.empty())
        return 42;
    for (unsigned k = 0; k < 42; ++k) {
        const char* n = typeTable[k].name;
        // The first characters are compared before strcmp to pass over most entries cheaply. Each
        // entry needs a non-null name, even one with kind 0, because n[0] is read before the kind
        // is looked at.
        if (n[0] == name[0] && typeTable[k].kind && std::strcmp(n, name.c_str()) == 0)
            return k;
    }
    return 42;
}

// ---- errors ---------------------------------------------------------------------------------

void Codec::corrupt(const std::string& what) const
{
    // Remembered so that checkIntegrity does nothing and restMatchesIntegrity returns false
    // afterwards; an error already reported is not followed by a second one about the CRC.
    failed = true;
    throw Exception(build("Corrupt archive at byte {}: {}", readPos(), what));
}

void Codec::truncated(const char* what) const
{
    failed = true;
    throw Exception(build("The archive ends at byte {} where {} was expected.", readPos(), what));
}

// Ends in an exception on each path. The end of input goes to truncated and an abort mark gets its
// own words, since neither is a matter of a wrong type.
void Codec::unexpected(const Token& t, const char* expected) const
{
    if (t.kind == Tok::Eof)
        truncated(expected);
    if (t.kind == Tok::Abort)
        corrupt("it holds an object whose save did not complete");
    corrupt(build("{} was expected, found {}", expected, describe(t)));
}

void Codec::requireStream() const
{
    if (!stream)
        throw Exception("The archive has no stream.");
}

// ---- output ---------------------------------------------------------------------------------

void OutBytes::grow(size_t n)
{
    // Keeps size_ + n within half the range of size_t; the subtraction form avoids computing a sum
    // that could wrap.
    if (n > std::numeric_limits<size_t>::max() / 2 - size_)
        throw std::bad_alloc();
    // Doubling keeps repeated small appends cheap. With capacity 256, size 250 and n = 10 it picks
    // 512, not 260; a single large append gets just the size it needs if that is more than double.
    const size_t capacity = std::max({size_ + n, 2 * capacity_, size_t(256)});
    auto bigger = std::make_unique_for_overwrite<char[]>(capacity);
    // An empty buffer may have no storage yet, and memcpy must not be given a null pointer even
    // for zero bytes.
    if (size_)
        std::memcpy(bigger.get(), data_.get(), size_);
    data_ = std::move(bigger);
    capacity_ = capacity;
}

void Codec::flushOut()
{
    if (out.empty())
        return;
    requireStream();
    // outHashed can be ahead of 0 here because writeIntegrity hashes early; hashing from there
    // keeps bytes from being counted twice and keeps the check's value out of the CRC.
    if (out.size() > outHashed)
        crc = crc32c(crc, out.data() + outHashed, out.size() - outHashed);
    outHashed = 0;
    const uint64_t n = stream->write(out.data(), out.size());
    if (n != out.size()) {
        // The reason is fetched right after the failed write and kept in writeError as well as
        // thrown, so it outlives the exception.
        const std::string reason = stream->error();
        writeError = reason.empty() ? std::string("Unable to write the archive.")
                                    : build("Unable to write the archive: {}", reason);
        throw Exception(writeError);
    }
    // Counted only after the whole buffer was accepted.
    flushed += out.size();
    out.clear();
}

void Codec::putQuoted(const char* data, size_t n)
{
    static const char hex[] = "0123456789abcdef";
    out.push_back('"');
    for (size_t i = 0; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(data[i]);
        switch (c) {
        case '"':
            out.append("\\\"");
            break;
        case '\\':
            out.append("\\\\");
            break;
        case '\n':
            out.append("\\n");
            break;
        case '\r':
            out.append("\\r");
            break;
        case '\t':
            out.append("\\t");
            break;
        default:
            // Bytes from 0x80 up pass through unchanged, so UTF-8 text stays readable. The \x form
            // has exactly two digits, so a digit that follows it in the text is not taken into the
            // escape by quoted.
            if (c < 0x20 || c == 0x7F) {
                out.append("\\x");
                out.push_back(hex[c >> 4]);
                out.push_back(hex[c & 15]);
            } else {
                out.push_back(char(c));
            }
        }
    }
    out.push_back('"');
}

// A label on a line of its own: a simple name as it is, any other text quoted, and "#code" when
// the code is not the packing of the text.
void Codec::putTextLabel(uint64_t code, const char* string, size_t depth)
{
    putNewline(depth);
    const size_t n = std::strlen(string);
    const bool simple = n > 0 && std::all_of(string, string + n, isIdentChar);
    // Tested before the name's form, because a reader recomputes the code from the text with
    // runtime_encode: a name that does not pack to code would come back as another label, however
    // simple it looks.
    if (runtime_encode(string) != code) {
        out.push_back('#');
        putNumber(code);
    } else if (simple) {
        out.append(string, n);
    } else {
        putQuoted(string, n);
    }
}

// The order fixes the offsets that readPreamble uses: version at 4 and 5, check data at 6, format
// at 12, mode at 13, sizes at 14 and 15, integer at 16, real at 24. These bytes go into out like
// others and so are covered by the CRC.
void Codec::writePreamble()
{
    out.append(signature, 4);
    putByte(formatMajor);
    putByte(formatMinor);
    out.append(checkData, 6);
    putByte(uint8_t(saveFormat));
    putByte(uint8_t(mode));
    putByte(8);
    putByte(8);
    putFixed(checkInteger, 8);
    putDoubleBits(checkReal);
}

// The check is written as any top-level UInt32 item, so a 1.0 reader that reads on skips it as
// an unknown label. It covers every byte before its value: the whole archive, its own label and
// type included (so that a letter of "Integrity" changed in case, which packs alike, is caught
// too).
void Codec::writeIntegrity()
{
    if (trailerWritten)
        return;
    trailerWritten = true;
    if (mode == Archive2::Binary) {
        putByte(tagLabel);
        putCount(integrityLabel);
        putByte(uint8_t(Type::UInt32));
    } else {
        putNewline(0);
        putText("Integrity UInt32");
    }
    // Must come after the label and type and before the value. In Text the blank before the number
    // is left out too, which is why textTrailer reports one byte less than the position of the
    // digits.
    crc = crc32c(crc, out.data() + outHashed, out.size() - outHashed);
    const uint32_t value = crc;
    if (mode == Archive2::Binary) {
        putUInt(Type::UInt32, value);
    } else {
        putByte(' ');
        putNumber(value);
        putByte('\n');
    }
    // Marks the value as already dealt with, so the flushOut that follows does not hash it.
    outHashed = out.size();
}

// ---- input ----------------------------------------------------------------------------------

bool Codec::fill()
{
    if (inPos < inEnd)
        return true;
    if (eof)
        return false;
    requireStream();
    // Must run before the buffer is overwritten, since bytes that were read but not yet hashed
    // exist nowhere else.
    hashInput();
    if (in.size() < inChunk)
        in.resize(inChunk);
    // inBase is the archive position of the buffer's first byte, so it moves on by the whole old
    // buffer, which is used up at this point.
    inBase += inEnd;
    inPos = inEnd = inHashed = 0;
    const uint64_t n = stream->read(in.data(), in.size(), in.size());
    // A count larger than was asked for cannot be a real one and is treated as the end. eof then
    // stays set, so the stream is not asked again until releaseInput clears it.
    if (n == 0 || n > in.size()) {
        eof = true;
        return false;
    }
    inEnd = size_t(n);
    return true;
}

std::string Codec::word(const char* what)
{
    // A word that nextTokenAny read while looking for a type name and found to be a payload comes
    // out here first, so the number and bool readers need not know about it.
    if (pushedWord) {
        std::string w = std::move(*pushedWord);
        pushedWord.reset();
        return w;
    }
    skipSpace();
    std::string w;
    for (;;) {
        const size_t start = inPos;
        while (inPos < inEnd && !isWordEnd(static_cast<unsigned char>(in[inPos])))
            ++inPos;
        w.append(in.data() + start, inPos - start);
        if (w.size() > maxTextWord)
            corrupt(build("{} is longer than {} characters", what, maxTextWord));
        // Bytes left in the buffer mean that a delimiter stopped the scan; otherwise the word may
        // run on into the next buffer, and the loop appends the rest.
        if (inPos < inEnd || !fill())
            break;
    }
    // Nothing was taken, so the next byte is either a delimiter or the end of input, and the two
    // get different errors.
    if (w.empty()) {
        if (peekByte() < 0)
            truncated(what);
        corrupt(build("{} was expected", what));
    }
    return w;
}

std::string Codec::quoted(const char* what, std::string* into)
{
    std::string local;
    // With into given the text is appended to what it holds, and the return value is empty;
    // without it the text is returned.
    std::string& s = into ? *into : local;
    expectChar('"', what);
    for (;;) {
        const uint8_t c = getByte(what);
        if (c == '"')
            break;
        if (c != '\\') {
            s.push_back(char(c));
            continue;
        }
        const uint8_t e = getByte(what);
        switch (e) {
        case 'n':
            s.push_back('\n');
            break;
        case 'r':
            s.push_back('\r');
            break;
        case 't':
            s.push_back('\t');
            break;
        case '"':
        case '\\':
            s.push_back(char(e));
            break;
        case 'x': {
            // A braced list is evaluated from left to right, so the high digit is read first; as
            // arguments of a call the order would not be fixed.
            char h[2] = {char(getByte(what)), char(getByte(what))};
            unsigned v = 0;
            auto [p, ec] = std::from_chars(h, h + 2, v, 16);
            // p short of the end means that just the first character was a digit, as in \x4g.
            if (ec != std::errc() || p != h + 2)
                corrupt("a bad \\x escape in a string");
            s.push_back(char(v));
            break;
        }
        default:
            corrupt("an unknown escape in a string");
        }
    }
    return into ? std::string() : local;
}

template <typename T>
T Codec::textNumber(const char* what)
{
    const std::string w = word(what);
    T v{};
    // from_chars ignores the locale and skips no blanks or leading plus sign. The test of p
    // refuses a number with a tail, such as 12x, and ec one that does not fit T.
    auto [p, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
    if (ec != std::errc() || p != w.data() + w.size())
        corrupt(build("\"{}\" is not {}", escaped(w), what));
    return v;
}

// The template is defined in this source file, so the types that other sources use have to be
// instantiated here.
template int64_t Codec::textNumber<int64_t>(const char*);
template uint64_t Codec::textNumber<uint64_t>(const char*);
template float Codec::textNumber<float>(const char*);
template double Codec::textNumber<double>(const char*);

bool Codec::textBool()
{
    const std::string w = word("true or false");
    if (w == "true")
        return true;
    if (w == "false")
        return false;
    corrupt(build("\"{}\" is not true or false", escaped(w)));
}

void Codec::releaseInput()
{
    if (!stream)
        return;
    const size_t unread = inEnd - inPos;
    if (unread) {
        // Hands the read-ahead back by moving the stream: with 100 bytes buffered and 40 consumed
        // it goes back 60. A position smaller than the unread count is left as it is.
        const uint64_t at = stream->getPos();
        if (at >= unread)
            stream->setPos(at - unread);
    }
    hashInput();
    // Adds inPos and not inEnd as fill does, because the unread bytes were given back and will be
    // read again. hashInput has to come first, as it needs the old positions.
    inBase += inPos;
    inPos = inEnd = inHashed = 0;
    eof = false;
    dropLookAhead();
}

void Codec::damaged(const std::string& what) const
{
    if (source.empty())
        throw Exception(build("The archive is damaged: {}.", what));
    throw Exception(build("The file \"{}\" is damaged: {}.", source, what));
}

// Whether the look-ahead, past blanks and mode marks, begins with an integrity check; only bytes
// already buffered are looked at, and none is consumed.
bool Codec::integrityFollows() const
{
    // A local copy of the mode and position, so that the look-ahead can follow mode marks without
    // changing the reader's state.
    Mode m = mode;
    size_t i = inPos;
    while (i < inEnd) {
        const unsigned char c = static_cast<unsigned char>(in[i]);
        if (m == Archive2::Text && isSpace(c)) {
            ++i;
        } else if (c == tagMode && i + 1 < inEnd) {
            m = in[i + 1] == 'B' ? Archive2::Binary : Archive2::Text;
            i += 2;
        } else {
            break;
        }
    }
    if (m == Archive2::Text) {
        static const char word[] = "Integrity UInt32 ";
        const size_t n = sizeof(word) - 1;
        return inEnd - i >= n && std::memcmp(in.data() + i, word, n) == 0;
    }
    if (i >= inEnd || static_cast<unsigned char>(in[i]) != tagLabel)
        return false;
    ++i;
    uint64_t code = 0;
    if (!packed()) {
        if (inEnd - i < 8)
            return false;
        for (unsigned k = 0; k < 8; ++k)
            code |= uint64_t(static_cast<unsigned char>(in[i + k])) << (8 * k);
    } else {
        // Seven bits a byte, low group first; the bound on shift stops after ten bytes, before a
        // shift of 64 or more.
        for (unsigned shift = 0; shift < 64 && i < inEnd; shift += 7) {
            const unsigned char b = static_cast<unsigned char>(in[i++]);
            code |= uint64_t(b & 0x7F) << shift;
            if (!(b & 0x80))
                break;
        }
    }
    return code == integrityLabel;
}

Token Codec::topLevelToken(uint64_t* labelCode)
{
    // Format 1.0 has no check to look for, and after the check was verified there is none left. A
    // token or word read ahead has already been taken from the input, so it goes to nextToken
    // directly.
    if (minorVersion < 1 || integrityDone || pending || pushedWord)
        return nextToken(true, labelCode);
    // Blanks and mode marks before the check's label belong to the bytes it covers.
    for (;;) {
        if (mode == Archive2::Text)
            skipSpace();
        if (peekByte() != tagMode)
            break;
        ++inPos;
        modeFromStream();
    }
    const uint64_t at = readPos();
    uint64_t code = 0;
    Token t = nextToken(true, &code);
    if (labelCode)
        *labelCode = code;
    if (t.kind == Tok::Eof) {
        failed = true;
        damaged(build("it ends at byte {} without the integrity check of format {}.{}", at,
                      formatMajor, formatMinor));
    }
    if (t.kind != Tok::Label || code != integrityLabel)
        return t;
    const Token v = valueToken("the integrity check");
    if (v.type != Type::UInt32)
        corrupt(build("the integrity check is a value of type {}", typeName(v.type)));
    // The order matters: the label and type have been consumed and the value has not, so crc now
    // covers just the bytes that writeIntegrity covered. Reading the value first would let it be
    // hashed into the sum it is compared with.
    hashInput();
    const uint32_t computed = crc;
    const uint64_t stored = readUnsigned(Type::UInt32);
    if (stored != computed) {
        failed = true;
        damaged(build("its bytes do not match their integrity check (CRC-32C {:08x} stored, "
                      "{:08x} read)",
                      stored, computed));
    }
    integrityDone = true;
    // A default Token has the kind Eof, so callers see the check as the end of the archive;
    // integrityDone tells checkIntegrity that it was found and matched.
    return Token{};
}

namespace {

// The value of an integrity check that the last bytes of an archive hold, and how many bytes
// before it its CRC covers; nullopt when the bytes are not a check written in that mode and
// format. Only the writer's own forms are taken (no leading zeros, shortest varints), so
// whatever else ends an archive is left to the item-by-item reading.
struct TrailerValue {
    uint32_t value;
    size_t covered; // bytes of the tail before the value that the check covers
};

std::optional<TrailerValue> textTrailer(const char* tail, size_t n)
{
    static const char word[] = "Integrity UInt32 ";
    const size_t w = sizeof(word) - 1;
    // The shortest form is the 17 characters of the word, one digit and the newline. The newline
    // is required because without it more digits might have been cut off.
    if (n < w + 2 || tail[n - 1] != '\n')
        return std::nullopt;
    // Counts backwards from the newline. Ten digits are enough for 4294967295; in a longer run the
    // byte before the tenth is a digit and not the blank, so the comparison with the word fails.
    size_t digits = 0;
    uint64_t value = 0;
    while (digits < 10 && digits + 1 < n && tail[n - 2 - digits] >= '0' &&
           tail[n - 2 - digits] <= '9')
        ++digits;
    // tail[n - 1 - digits] is the first digit: 0 on its own passes, 07 does not.
    if (digits == 0 || (digits > 1 && tail[n - 1 - digits] == '0'))
        return std::nullopt;
    for (size_t i = n - 1 - digits; i < n - 1; ++i)
        value = value * 10 + uint64_t(tail[i] - '0');
    const size_t valueAt = n - 1 - digits;
    if (value > 0xFFFFFFFFu || valueAt < w || std::memcmp(tail + valueAt - w, word, w) != 0)
        return std::nullopt;
    // The blank between type and digits is not covered, matching the point at which writeIntegrity
    // takes the CRC.
    return TrailerValue{uint32_t(value), valueAt - 1};
}

std::optional<TrailerValue> binaryTrailer(const char* tail, size_t n, bool packed)
{
    // The longest form is a tag, a varint of ten bytes and a type, 12 bytes in all.
    char expected[32];
    size_t e = 0;
    expected[e++] = char(tagLabel);
    if (packed) {
        uint64_t v = integrityLabel;
        do {
            expected[e++] = char((v & 0x7F) | (v > 0x7F ? 0x80 : 0));
            v >>= 7;
        } while (v);
    } else {
        for (unsigned k = 0; k < 8; ++k)
            expected[e++] = char(uint8_t(integrityLabel >> (8 * k)));
    }
    expected[e++] = char(uint8_t(Archive2::Type::UInt32));
    size_t width = 4;
    uint32_t value = 0;
    if (packed) {
        // The varint's last byte is the only one without the high bit.
        width = 1;
        // Goes back over bytes with the continuation bit. For 300, stored as AC 02, it starts on
        // 02, takes AC and stops at the type byte, whose number is below 42 and so has no high
        // bit.
        while (width < 5 && width < n && (uint8_t(tail[n - 1 - width]) & 0x80))
            ++width;
        // The first test also covers an empty tail and must stay ahead of tail[n - 1]. A last byte
        // of 0 in a longer varint adds nothing, so the form is not the shortest.
        if (width > n || (uint8_t(tail[n - 1]) & 0x80) || (width > 1 && tail[n - 1] == 0))
            return std::nullopt;
        uint64_t v = 0;
        for (size_t k = 0; k < width; ++k)
            v |= uint64_t(uint8_t(tail[n - width + k]) & 0x7F) << (7 * k);
        // Five groups of seven bits hold 35 bits, three more than the value may have.
        if (v > 0xFFFFFFFFu)
            return std::nullopt;
        value = uint32_t(v);
    } else {
        if (n < width)
            return std::nullopt;
        for (unsigned k = 0; k < 4; ++k)
            value |= uint32_t(uint8_t(tail[n - 4 + k])) << (8 * k);
    }
    const size_t valueAt = n - width;
    if (valueAt < e || std::memcmp(tail + valueAt - e, expected, e) != 0)
        return std::nullopt;
    return TrailerValue{value, valueAt};
}

} // namespace

bool Codec::restMatchesIntegrity()
{
    if (failed || minorVersion < 1 || !stream)
        return false;
    // The bytes are hashed as they come, but for the last few, which may be the check's value.
    constexpr size_t keep = 64;
    // Runs that stay in the processor's cache from their read to their hash, in a block that
    // is not filled first.
    constexpr size_t chunk = size_t(256) << 10;
    const std::unique_ptr<char[]> block = std::make_unique_for_overwrite<char[]>(chunk + keep);
    char* const bytes = block.get();
    hashInput();
    // hashInput has dealt with the consumed bytes, so what remains in the buffer is hashed here
    // except for its last 64 bytes, which stay in bytes.
    size_t held = inEnd - inHashed;
    uint32_t sum = crc;
    if (held > keep) {
        sum = crc32c(sum, in.data() + inHashed, held - keep);
        std::memcpy(bytes, in.data() + inEnd - keep, keep);
        held = keep;
    } else {
        std::memcpy(bytes, in.data() + inHashed, held);
    }
    inBase += inEnd;
    inPos = inEnd = inHashed = 0;
    dropLookAhead();
    while (!eof) {
        // New bytes go behind those held back, at most 64 of them, which is why the block is chunk
        // + keep long.
        const uint64_t n = stream->read(bytes + held, chunk, chunk);
        if (n == 0 || n > chunk) {
            eof = true;
            break;
        }
        inBase += n;
        held += size_t(n);
        if (held > keep) {
            sum = crc32c(sum, bytes, held - keep);
            // memmove, since after a short read the old and new places of the 64 bytes overlap.
            std::memmove(bytes, bytes + held - keep, keep);
            held = keep;
        }
    }
    // The rest of the stream has been used up and the buffer dropped whatever the answer is, so
    // after false the items cannot be read from here without moving the stream back.
    eof = true;
    // Both forms are tried because mode marks in the bytes just hashed were not interpreted, so
    // the mode at the end is not known.
    for (const bool text : {true, false}) {
        const std::optional<TrailerValue> t =
            text ? textTrailer(bytes, held) : binaryTrailer(bytes, held, packed());
        // sum stops where the held bytes begin; adding the covered part of them gives the CRC up
        // to the value.
        if (t && crc32c(sum, bytes, t->covered) == t->value) {
            integrityDone = true;
            return true;
        }
    }
    return false;
}

void Codec::checkIntegrity()
{
    if (failed || integrityDone)
        return;
    // With every block closed nothing may be left read ahead: the reader is out of step.
    if (pending || pushedWord)
        corrupt("an item was read ahead and left unread");
    if (minorVersion < 1) {
        integrityDone = true;
        if (integrityFollows())
            damaged("its preamble names format 1.0, yet it ends with the integrity check of a "
                    "later format");
        return;
    }
    // Skips unread top-level items until topLevelToken meets the check and sets integrityDone. An
    // archive that ends first makes topLevelToken throw, so the loop cannot run on at the end of
    // input.
    for (;;) {
        const Token t = topLevelToken(nullptr);
        if (integrityDone)
            return;
        if (t.kind != Tok::Label)
            unexpected(t, "a label");
        skipItem(); // an item that the reader left unread
    }
}

void Codec::readPreamble()
{
    char p[preambleSize];
    size_t got = 0;
    // A stream may deliver the preamble in pieces, so it is gathered over several fills if need
    // be.
    while (got < preambleSize && fill()) {
        const size_t k = std::min(preambleSize - got, inEnd - inPos);
        std::memcpy(p + got, in.data() + inPos, k);
        inPos += k;
        got += k;
    }
    if (got < 4 || std::memcmp(p, signature, 4) != 0)
        notReadable("it does not begin with the archive signature");
    if (got < 6)
        notReadable("it ends inside the preamble");
    // Tested before the full length and the remaining fields, whose layout another major version
    // might not share. Just the major number counts: a later minor version such as 1.7 is
    // accepted.
    if (uint8_t(p[4]) > formatMajor)
        notReadable(build("its format version {}.{} is newer than this program reads ({}.{})",
                          uint8_t(p[4]), uint8_t(p[5]), formatMajor, formatMinor));
    if (uint8_t(p[4]) < 1)
        notReadable(build("its format version {}.{} is unknown", uint8_t(p[4]), uint8_t(p[5])));
    if (got < preambleSize)
        notReadable("it ends inside the preamble");
    if (std::memcmp(p + 6, checkData, 6) != 0)
        notReadable("its bytes were changed by a text-mode transfer (line ends or 8-bit bytes)");
    // Both bytes are cast to enums below, so values other than 0 and 1 are refused first.
    if (uint8_t(p[12]) > 1 || uint8_t(p[13]) > 1)
        notReadable("its preamble is corrupt");
    if (p[14] != 8 || p[15] != 8)
        notReadable("it was written with integer or real sizes other than 8 bytes");
    uint64_t ci = 0, cr = 0;
    for (unsigned i = 0; i < 8; ++i) {
        ci |= uint64_t(uint8_t(p[16 + i])) << (8 * i);
        cr |= uint64_t(uint8_t(p[24 + i])) << (8 * i);
    }
    double r;
    std::memcpy(&r, &cr, 8);
    if (ci != checkInteger || r != checkReal)
        notReadable("its integer or real number format differs from this program's");
    // Set only when every test has passed; from here on these decide how tokens, integers and the
    // end of the archive are read.
    restoreFormat = FileFormat(p[12]);
    mode = Mode(p[13]);
    minorVersion = uint8_t(p[5]);
}

// ---- tokens ---------------------------------------------------------------------------------

void Codec::modeFromStream()
{
    const uint8_t m = getByte("a mode mark");
    if (m == 'B')
        mode = Archive2::Binary;
    else if (m == 'T')
        mode = Archive2::Text;
    else
        corrupt("a bad mode mark");
}

Token Codec::nextTokenAny(bool labelPosition, uint64_t* labelCode, Type implicit)
{
    // Filled by skipItem with an array element. labelCode is not written on this path, which suits
    // it because labels are not put there.
    if (pending) {
        Token t = *pending;
        pending.reset();
        return t;
    }
    for (;;) {
        Token t;
        if (mode == Archive2::Text)
            skipSpace();
        const int c = peekByte();
        if (c < 0)
            return t;
        ++inPos;
        if (c == tagMode) {
            // The mark is not a token: reading goes on in the new mode, and several marks may
            // follow one another.
            modeFromStream();
            continue;
        }
        if (mode == Archive2::Binary) {
            switch (c) {
            case tagLabel: {
                const uint64_t code = getCount("a label code");
                checkReserved(code);
                if (labelCode)
                    *labelCode = code;
                t.kind = Tok::Label;
                return t;
            }
            case tagEnd:
                t.kind = Tok::End;
                return t;
            case tagAbort:
                t.kind = Tok::Abort;
                return t;
            case int(Type::Object):
                t.kind = Tok::Object;
                return t;
            case int(Type::Array):
                t.kind = Tok::Array;
                return t;
            default:
                if (!validType(unsigned(c)))
                    corrupt(build("unknown item tag 0x{:02x}", c));
                // Just the tag has been consumed; the payload is left for the reader of that type
                // or for skipPayload.
                t.kind = Tok::Value;
                t.type = Type(c);
                return t;
            }
        }
        switch (c) {
        case '{':
            t.kind = Tok::Object;
            return t;
        case '[':
            t.kind = Tok::Array;
            return t;
        case '}':
        case ']':
            t.kind = Tok::End;
            t.bracket = char(c);
            return t;
        case '!':
            t.kind = Tok::Abort;
            return t;
        default:
            break;
        }
        // Puts the first character back so that word or quoted sees the whole text. It was taken
        // from the current buffer, so stepping back stays inside it.
        --inPos;
        if (labelPosition && (c == '#' || c == '"' || isIdentChar(char(c)))) {
            uint64_t code;
            if (c == '#') {
                ++inPos;
                code = textNumber<uint64_t>("a label code");
            } else if (c == '"') {
                code = runtime_encode(quoted("a label"));
            } else {
                code = runtime_encode(word("a label"));
            }
            checkReserved(code);
            if (labelCode)
                *labelCode = code;
            t.kind = Tok::Label;
            return t;
        }
        if (!labelPosition && isIdentChar(char(c))) {
            // A word here is a type name or, in an array, perhaps an element without one. In an
            // Int32 array, 12 is no type name, so it is pushed back and the token gets the array's
            // type; readSigned then gets 12 from word.
            std::string name = word("a type name");
            const unsigned k = typeFromName(name);
            if (k < 42 && k != unsigned(Type::Object) && k != unsigned(Type::Array)) {
                t.kind = Tok::Value;
                t.type = Type(k);
                return t;
            }
            if (implicit == Type::None)
                corrupt(build("unknown type name \"{}\"", escaped(name)));
            // A payload word such as 12, true or inf: an element of the array's type. Strings
            // and tuples are never a bare word; one there would be left unread, out of step.
            if (!std::strchr("biufd", kindOf(implicit)))
                corrupt(build("\"{}\" is not a value of type {}", escaped(name),
                              typeName(implicit)));
            pushedWord = std::move(name);
            t.kind = Tok::Value;
            t.type = implicit;
            return t;
        }
        // These characters can begin a string, tuple or signed number but not an identifier word,
        // so the element is recognised from the first one and nothing is consumed. Without an
        // implicit type they are errors.
        if (implicit != Type::None && !labelPosition &&
            (c == '"' || c == '(' || c == '-' || c == '+' || c == '.')) {
            t.kind = Tok::Value;
            t.type = implicit;
            return t;
        }
        corrupt(build("unexpected character 0x{:02x}", c));
    }
}

void Codec::checkReserved(uint64_t code) const
{
    if (code == Archive2::start_ || code == Archive2::finish_)
        corrupt("a reserved label code");
}

// ---- payloads and skipping ------------------------------------------------------------------

void Codec::skipTuple(char kind)
{
    double d;
    int64_t i;
    uint64_t u;
    if (mode == Archive2::Text) {
        tupleCount();
        for (unsigned n = 0; tupleComponent(kind, &d, &i, &u); ++n)
            if (n > 255)
                corrupt("a value has more than 255 components");
        return;
    }
    // Binary states the count first, whereas in Text the components run until tupleComponent
    // returns false. The values land in locals that are dropped.
    for (unsigned n = tupleCount(); n > 0; --n)
        tupleComponent(kind, &d, &i, &u);
}

void Codec::skipMatrix()
{
    uint64_t rows, cols;
    if (mode == Archive2::Text) {
        rows = textNumber<uint64_t>("a row count");
        cols = textNumber<uint64_t>("a column count");
        skipTuple('D');
        return;
    }
    rows = getCount("a row count");
    cols = getCount("a column count");
    // Tests rows * cols * 8 by division, since the product itself could wrap to a small number and
    // skip too little. The test of cols guards the division by zero.
    if (cols && rows > std::numeric_limits<uint64_t>::max() / 8 / cols)
        corrupt("a matrix is too large");
    takeBytes(nullptr, rows * cols * 8, "matrix entries");
}

void Codec::skipPayload(Type t)
{
    // Scalars are skipped by the ordinary readers, which know the width or text form for the
    // current mode. Objects, arrays and kind v are dealt with in skipItem and do not belong here.
    switch (kindOf(t)) {
    case 'n':
        return;
    case 'b':
        readBool();
        return;
    case 'i':
        readSigned(t);
        return;
    case 'u':
        readUnsigned(t);
        return;
    case 'f':
    case 'd':
        readReal(t);
        return;
    case 's':
        readBytes(nullptr);
        return;
    case 'D':
    case 'I':
    case 'U':
        skipTuple(kindOf(t));
        return;
    case 'm':
        skipMatrix();
        return;
    default:
        corrupt(build("a value of type {} has no payload", typeName(t)));
    }
}

uint64_t Codec::arrayHeader(std::vector<Frame>& stack)
{
    unsigned k = 0;
    uint64_t count;
    if (mode == Archive2::Text) {
        const std::string name = word("an element type");
        k = typeFromName(name);
        if (k == 42)
            corrupt(build("unknown element type \"{}\"", escaped(name)));
        count = textNumber<uint64_t>("an element count");
        expectChar(':', "':'");
    } else {
        k = getByte("an element type");
        if (!validType(k))
            corrupt(build("unknown element type {}", k));
        count = getCount("an element count");
    }
    // Pushed only once the header has been read whole. skipItem ignores the returned count and
    // goes by the end mark, so a false count cannot drive its loop.
    stack.push_back({'a', false, Type(k)});
    return count;
}

// A shortcut for Binary arrays whose elements are a type tag and a payload of fixed width. inPos
// must stand at the start of an element; what is not a full element of that type is left to
// nextToken.
void Codec::skipFixedRun(Type element)
{
    unsigned width = 0;
    switch (kindOf(element)) {
    case 'd':
        width = 8;
        break;
    case 'f':
        width = 4;
        break;
    case 'i':
    case 'u':
        // Packed integers are varints of varying length, apart from the 8-bit types, so they have
        // no fixed step.
        if (!packed() || element == Type::Int8 || element == Type::UInt8)
            width = intWidth(element);
        break;
    default:
        break;
    }
    if (width == 0)
        return;
    const size_t step = 1 + width;
    const char tag = char(element);
    // For 8-byte reals the step is 9: a full buffer of 65536 bytes holds 7281 elements, and the
    // last 7 bytes go the ordinary way, across the refill. An end tag, a mode mark or another type
    // stops the run as well.
    while (inEnd - inPos >= step && in[inPos] == tag)
        inPos += step;
}

void Codec::skipItem(size_t depth)
{
    // The stack is a member, so its storage is reused between calls; for the same reason skipItem
    // must not be entered again while it is running.
    skipStack.clear();
    // True when a value must come next; false when the innermost open block may go on or end.
    bool needItem = true;
    for (;;) {
        if (needItem) {
            needItem = false;
            const Token t = nextToken(false);
            switch (t.kind) {
            case Tok::Value:
                // This kind is followed by another complete item, so the loop asks for one more
                // and opens no block.
                if (kindOf(t.type) == 'v') {
                    needItem = true;
                    continue;
                }
                skipPayload(t.type);
                break;
            case Tok::Object:
                // depth is the nesting the caller is already in, so the limit applies to the whole
                // archive and not just to the skipped item. It is tested before the push.
                checkNesting(depth + skipStack.size());
                skipStack.push_back({'o', false, Type::Object});
                break;
            case Tok::Array:
                checkNesting(depth + skipStack.size());
                arrayHeader(skipStack);
                break;
            default:
                unexpected(t, "a value");
            }
        }
        // No block is open, so the item is complete: a plain value gets here on the first pass, a
        // block after its end mark was popped.
        if (skipStack.empty())
            return;
        const Frame top = skipStack.back();
        const char kind = top.kind;
        // With a token pending, its tag would already be consumed and inPos would stand inside an
        // element, where the run must not start.
        if (kind == 'a' && mode == Archive2::Binary && !pending)
            skipFixedRun(top.element);
        const Token t =
            kind == 'o' ? nextToken(true) : nextToken(false, nullptr, implicitElement(top));
        if (t.kind == Tok::End) {
            checkEnd(t, kind);
            skipStack.pop_back();
            continue;
        }
        if (kind == 'o') {
            if (t.kind != Tok::Label)
                unexpected(t, "a label");
            needItem = true;
        } else {
            // Binary can deliver a label tag even where none is allowed, so it is refused here
            // along with the end of input and the abort mark.
            if (t.kind == Tok::Eof || t.kind == Tok::Label || t.kind == Tok::Abort)
                unexpected(t, "an array element");
            // The element's token is already read; handing it back through pending lets the code
            // at the top of the loop treat array elements and labelled values alike, nested blocks
            // included.
            pending = t;
            needItem = true;
        }
    }
}

} // namespace kelvor::archive_detail
