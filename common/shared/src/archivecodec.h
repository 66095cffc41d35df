// The byte codec under Archive2: the preamble, the item tokens and the bytes of labels, type
// codes, values and arrays in Text and Binary mode (Original and BytePack formats) over a
// shared::Stream. Private to the archive's sources; the per-value helpers are inline so that
// the archive's calls into the codec cost nothing.
#pragma once

#include "shared/src/archive.h"

#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace kelvor::archive_detail {

using Type = Archive2::Type;

// Binary item tags besides the type codes of values, objects (13) and arrays (21).
constexpr uint8_t tagMode = 0x7F; // followed by 'B' or 'T' (same bytes in Text mode)
constexpr uint8_t tagLabel = 0x40;
constexpr uint8_t tagEnd = 0x41;
constexpr uint8_t tagAbort = 0x42;

// Saved bytes are handed to the stream once this many are buffered: fewer, larger writes cost
// the file system markedly less per byte than 64 kB ones, and a quarter megabyte still stays in
// the core's cache between the encoding and the system's copy.
constexpr size_t outChunk = 256 * 1024;

// Texts of up to this many UTF-16 units are first tried as ASCII, narrowed without a heap copy.
constexpr qsizetype shortText = 256;

// The deepest nesting of object blocks and arrays that an archive may hold, on save, restore
// and skip alike; 16 continuation threads of the drivers at most.
constexpr size_t maxNesting = 8192;
// Text mode indents no deeper than this many open blocks.
constexpr size_t maxIndent = 32;

// The label of the integrity check that ends an archive of format 1.1: a UInt32 holding the
// CRC-32C of every byte before the value (the preamble, the check's label and type included).
constexpr uint64_t integrityLabel = Label("Integrity").encode_;

// A text read from an archive, fit for a message: printable ASCII as it is, quotes, backslashes
// and every other byte as escapes, and at most 64 bytes of it.
std::string escaped(const std::string& text);

// CRC-32C (Castagnoli) of n bytes, continuing from crc (0 for the first bytes).
uint32_t crc32c(uint32_t crc, const char* data, size_t n);

struct TypeInfo {
    const char* name;
    // 'n' none, 'b' bool, 'i' signed, 'u' unsigned, 'f' float, 'd' double, 's' bytes,
    // 'D' tuple of doubles, 'I' tuple of signed, 'U' tuple of unsigned, 'm' matrix,
    // 'v' one nested item, 'o' object, 'a' array, 0 not in use
    char kind;
};

inline constexpr TypeInfo typeTable[42] = {
    {"None", 'n'},        {"Bool", 'b'},         {"Int8", 'i'},     {"Int16", 'i'},
    {"Int32", 'i'},       {"Int64", 'i'},        {"UInt8", 'u'},    {"UInt16", 'u'},
    {"", 0},              {"UInt32", 'u'},       {"UInt64", 'u'},   {"Float", 'f'},
    {"QString", 's'},     {"Object", 'o'},       {"Double", 'd'},   {"DVect2", 'D'},
    {"DVect3", 'D'},      {"IVect2", 'I'},       {"IVect3", 'I'},   {"UVect2", 'U'},
    {"UVect3", 'U'},      {"Array", 'a'},        {"OptionalObject", 'v'},
    {"SymTensor", 'D'},   {"Mat", 'm'},          {"WString", 's'},  {"Variant", 'v'},
    {"Quat2", 'D'},       {"Quat3", 'D'},        {"QVariant", 'v'}, {"DExtent2", 'D'},
    {"DExtent3", 'D'},    {"CAxes2D", 'D'},      {"CAxes3D", 'D'},  {"Orientation2", 'D'},
    {"Orientation3", 'D'}, {"Axes2D", 'D'},      {"Axes3D", 'D'},   {"DAVect2", 'D'},
    {"SString", 's'},     {"Property", 'v'},     {"Memory", 's'},
};

// The Text-mode name of a type code; "" for a code not in use.
inline const char* typeName(Type t)
{
    const unsigned c = unsigned(t);
    return c < 42 ? typeTable[c].name : "";
}

inline char kindOf(Type t)
{
    const unsigned c = unsigned(t);
    return c < 42 ? typeTable[c].kind : 0;
}

inline bool validType(unsigned code)
{
    return code < 42 && typeTable[code].kind != 0;
}

// The type code of a Text-mode type name; 42 when there is none.
unsigned typeFromName(const std::string& name);

// Fixed widths of the Original format for integer types.
inline unsigned intWidth(Type t)
{
    switch (t) {
    case Type::Int8:
    case Type::UInt8:
        return 1;
    case Type::Int16:
    case Type::UInt16:
        return 2;
    case Type::Int32:
    case Type::UInt32:
        return 4;
    default:
        return 8;
    }
}

// Text mode leaves out the type name of array elements of these types when it is the array's
// element type.
inline bool implicitInText(Type t)
{
    return std::strchr("biufdsDIU", kindOf(t)) != nullptr;
}

inline bool isIdentChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

inline bool isSpace(int c)
{
    return c == ' ' || c == '\n' || c == '\t' || c == '\r';
}

// What an item token is.
enum class Tok { Eof, Label, Object, Array, End, Abort, Value };
struct Token {
    Tok kind = Tok::Eof;
    Type type = Type::None;
    char bracket = 0; // Text mode: '}' or ']' of an End
};
// An open object block or array, on the archive's stack of open blocks or the skip stack.
struct Frame {
    char kind;       // 'o' object block, 'a' array
    bool inlineText; // Text mode: array elements on one line
    Type element;    // an array's element type
    // Text mode, saving: a long array of numbers is written in rows of textRow elements; the
    // elements on the current row so far.
    bool rows = false;
    uint8_t column = 0;
};
// Text mode: the elements on one row of a long array of numbers (as many as a short array
// writes on its one line).
constexpr uint8_t textRow = 16;

// The save buffer: appends are inline and touch the block only when it is full (it then
// doubles), so that an item's few bytes cost a few stores. Holds what fmt::format_to needs of a
// container (push_back through std::back_inserter).
class OutBytes {
public:
    using value_type = char;

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const char* data() const { return data_.get(); }
    void clear() { size_ = 0; }
    [[gnu::always_inline]] void push_back(char c)
    {
        if (size_ == capacity_)
            grow(1);
        data_[size_++] = c;
    }
    void append(const char* s, size_t n)
    {
        std::memcpy(extend(n), s, n);
    }
    void append(const char* s) { append(s, std::strlen(s)); }
    void append(size_t n, char c) { std::memset(extend(n), c, n); }
    // Room for n more bytes at the end, which the caller fills; the size grows by n.
    [[gnu::always_inline]] char* extend(size_t n)
    {
        if (capacity_ - size_ < n)
            grow(n);
        char* at = data_.get() + size_;
        size_ += n;
        return at;
    }
    // Gives back the last n bytes of an extend that were not used.
    void shrink(size_t n) { size_ -= n; }

private:
    void grow(size_t n);

    std::unique_ptr<char[]> data_;
    size_t size_ = 0;
    size_t capacity_ = 0;
};

// The bytes of one archive: an output buffer flushed to the stream in chunks on save, a
// look-ahead buffer filled from it on restore. Every error is an Exception; reading errors
// name the byte position.
struct Codec {
    using State = Archive2::State;
    using Mode = Archive2::Mode;
    using FileFormat = Archive2::FileFormat;

    shared::Stream* stream = nullptr;
    State state;
    Mode mode;
    FileFormat saveFormat = Archive2::Original;
    FileFormat restoreFormat = Archive2::Original;

    // Saving.
    OutBytes out;
    uint64_t flushed = 0;
    std::string writeError; // sticky: once a write failed, every save operation fails
    size_t outHashed = 0;   // bytes of out already in crc
    bool trailerWritten = false;

    // The running CRC-32C of the bytes written, or read and consumed.
    uint32_t crc = 0;

    // Restoring.
    std::vector<char> in;
    size_t inPos = 0;
    size_t inEnd = 0;
    uint64_t inBase = 0; // stream bytes before in[0]
    bool eof = false;
    std::optional<Token> pending;
    std::optional<std::string> pushedWord; // Text mode: a word read ahead and given back
    std::vector<Frame> skipStack;
    size_t inHashed = 0;       // bytes of in already in crc
    uint8_t minorVersion = 0;  // of the archive read
    bool integrityDone = false;
    mutable bool failed = false; // a read has thrown
    std::string source;          // the file read, for the errors of the integrity check

    Codec(shared::Stream* s, State st, Mode m) : stream(s), state(st), mode(m) {}

    FileFormat binaryFormat() const { return state == State::Save ? saveFormat : restoreFormat; }
    bool packed() const { return binaryFormat() == Archive2::BytePack; }

    // Bytes of the stream written or read so far.
    uint64_t readPos() const { return inBase + inPos; }
    uint64_t position() const { return state == State::Save ? flushed + out.size() : readPos(); }

    // ---- errors ---------------------------------------------------------------------------

    [[noreturn]] void corrupt(const std::string& what) const;
    [[noreturn]] void truncated(const char* what) const;
    // Names what was found instead of what was expected.
    [[noreturn]] void unexpected(const Token& t, const char* expected) const;
    void requireStream() const;

    // ---- output ---------------------------------------------------------------------------

    void flushOut();
    [[gnu::always_inline]] void maybeFlush()
    {
        if (out.size() >= outChunk)
            flushOut();
    }
    [[gnu::always_inline]] void putByte(uint8_t b) { out.push_back(char(b)); }
    // Stores v in width bytes, least significant first, at `at`; returns the end.
    static char* storeFixed(char* at, uint64_t v, unsigned width)
    {
        if constexpr (std::endian::native == std::endian::little) {
            if (width == 8) {
                std::memcpy(at, &v, 8);
                return at + 8;
            }
            if (width == 4) {
                const uint32_t w = uint32_t(v);
                std::memcpy(at, &w, 4);
                return at + 4;
            }
        }
        for (unsigned i = 0; i < width; ++i)
            at[i] = char(uint8_t(v >> (8 * i)));
        return at + width;
    }
    // Stores v as a variable-length integer (at most 10 bytes) at `at`; returns the end.
    static char* storeVarint(char* at, uint64_t v)
    {
        while (v >= 0x80) {
            *at++ = char(uint8_t(v) | 0x80);
            v >>= 7;
        }
        *at++ = char(uint8_t(v));
        return at;
    }
    static uint64_t zigzag(int64_t v) { return (uint64_t(v) << 1) ^ uint64_t(v >> 63); }
    [[gnu::always_inline]] void putFixed(uint64_t v, unsigned width)
    {
        storeFixed(out.extend(width), v, width);
    }
    [[gnu::always_inline]] void putVarint(uint64_t v)
    {
        char* at = out.extend(10);
        out.shrink(size_t(at + 10 - storeVarint(at, v)));
    }
    // A signed value as a variable-length integer (zigzag: 0, -1, 1, -2, ... as 0, 1, 2, 3).
    void putZigzag(int64_t v) { putVarint(zigzag(v)); }
    [[gnu::always_inline]] void putCount(uint64_t v)
    {
        if (packed())
            putVarint(v);
        else
            putFixed(v, 8);
    }
    void putDoubleBits(double d)
    {
        uint64_t bits;
        std::memcpy(&bits, &d, 8);
        putFixed(bits, 8);
    }
    void putText(const char* s) { out.append(s); }
    template <typename T>
    void putNumber(T v)
    {
        fmt::format_to(std::back_inserter(out), "{}", v);
    }
    void putQuoted(const char* data, size_t n);
    // Text mode: a line break, indented by depth open blocks up to maxIndent of them, so that a
    // deep chain costs bytes linear in its depth (the reader ignores the blanks).
    void putNewline(size_t depth)
    {
        out.push_back('\n');
        out.append(2 * std::min(depth, maxIndent), ' ');
    }
    // A mode mark; the bytes that follow are written in the new mode.
    void putModeMark(Mode m)
    {
        putByte(tagMode);
        putByte(m == Archive2::Binary ? 'B' : 'T');
        mode = m;
    }

    // Text mode writes a label's text unless its code is not the text's packing; then "#code".
    [[gnu::always_inline]] void putLabel(uint64_t code, const char* string, size_t depth)
    {
        if (mode == Archive2::Binary) {
            putByte(tagLabel);
            putCount(code);
        } else {
            putTextLabel(code, string, depth);
        }
    }
    // A value's type code; Text mode leaves the type name out when omitName.
    void putType(Type t, bool omitName)
    {
        if (mode == Archive2::Binary) {
            putByte(uint8_t(t));
        } else if (!omitName) {
            putText(typeName(t));
            out.push_back(' ');
        }
    }
    void putObjectStart()
    {
        if (mode == Archive2::Binary)
            putByte(uint8_t(Type::Object));
        else
            out.push_back('{');
    }
    // The end of an object block; abnormal marks a block whose save did not complete.
    void putObjectEnd(bool abnormal, size_t depth)
    {
        if (mode == Archive2::Binary) {
            putByte(abnormal ? tagAbort : tagEnd);
        } else {
            putNewline(depth);
            out.push_back(abnormal ? '!' : '}');
        }
    }
    void putArrayStart(Type element, uint64_t count)
    {
        if (mode == Archive2::Binary) {
            putByte(uint8_t(Type::Array));
            putByte(uint8_t(element));
            putCount(count);
        } else {
            out.push_back('[');
            putText(typeName(element));
            out.push_back(' ');
            putNumber(count);
            out.push_back(':');
        }
    }
    // The end of an array; Text mode starts a line first unless the elements were inline.
    void putArrayEnd(bool inlineText, size_t depth)
    {
        if (mode == Archive2::Binary) {
            putByte(tagEnd);
        } else {
            if (!inlineText)
                putNewline(depth);
            out.push_back(']');
        }
    }

    // Value payloads, after the value's type code. Integers are checked against their type
    // by the caller.
    void putBool(bool v)
    {
        if (mode == Archive2::Binary)
            putByte(v ? 1 : 0);
        else
            putText(v ? "true" : "false");
    }
    void putInt(Type t, int64_t v)
    {
        if (mode == Archive2::Text)
            putNumber(v);
        else if (t == Type::Int8 || !packed())
            putFixed(uint64_t(v), intWidth(t));
        else
            putZigzag(v);
    }
    void putUInt(Type t, uint64_t v)
    {
        if (mode == Archive2::Text)
            putNumber(v);
        else if (t == Type::UInt8 || !packed())
            putFixed(v, intWidth(t));
        else
            putVarint(v);
    }
    void putFloat(float v)
    {
        if (mode == Archive2::Text) {
            putNumber(v);
        } else {
            uint32_t bits;
            std::memcpy(&bits, &v, 4);
            putFixed(bits, 4);
        }
    }
    void putDouble(double v)
    {
        if (mode == Archive2::Text)
            putNumber(v);
        else
            putDoubleBits(v);
    }
    void putBytes(const char* data, size_t size)
    {
        if (mode == Archive2::Text) {
            putQuoted(data, size);
        } else {
            putCount(size);
            out.append(data, size);
        }
    }
    // The components of a tuple (at most 255) of double, int64_t or uint64_t.
    template <typename T>
    void putTuple(const T* values, unsigned count)
    {
        if (mode == Archive2::Text) {
            out.push_back('(');
            for (unsigned i = 0; i < count; ++i) {
                if (i)
                    out.push_back(' ');
                putNumber(values[i]);
            }
            out.push_back(')');
            return;
        }
        putByte(uint8_t(count));
        for (unsigned i = 0; i < count; ++i) {
            if constexpr (std::is_same_v<T, double>) {
                putDoubleBits(values[i]);
            } else if constexpr (std::is_same_v<T, int64_t>) {
                if (packed())
                    putZigzag(values[i]);
                else
                    putFixed(uint64_t(values[i]), 8);
            } else {
                if (packed())
                    putVarint(values[i]);
                else
                    putFixed(values[i], 8);
            }
        }
    }

    void writePreamble();
    // Ends a complete archive with its integrity check (once).
    void writeIntegrity();

    // ---- input ----------------------------------------------------------------------------

    // Makes at least one byte available; false at the end of the stream.
    bool fill();
    int peekByte()
    {
        if (inPos < inEnd || fill())
            return static_cast<unsigned char>(in[inPos]);
        return -1;
    }
    uint8_t getByte(const char* what)
    {
        if (inPos >= inEnd && !fill())
            truncated(what);
        return static_cast<uint8_t>(in[inPos++]);
    }
    void getBytes(char* dst, size_t n, const char* what)
    {
        while (n > 0) {
            if (inPos >= inEnd && !fill())
                truncated(what);
            const size_t k = std::min(n, inEnd - inPos);
            std::memcpy(dst, in.data() + inPos, k);
            inPos += k;
            dst += k;
            n -= k;
        }
    }
    // Appends n bytes to s (or drops them when s is null); s grows only with bytes read.
    void takeBytes(std::string* s, uint64_t n, const char* what)
    {
        while (n > 0) {
            if (inPos >= inEnd && !fill())
                truncated(what);
            const size_t k = size_t(std::min<uint64_t>(n, inEnd - inPos));
            if (s)
                s->append(in.data() + inPos, k);
            inPos += k;
            n -= k;
        }
    }
    [[gnu::always_inline]] uint64_t getFixed(unsigned width, const char* what)
    {
        if (inEnd - inPos >= width) [[likely]] {
            const char* b = in.data() + inPos;
            inPos += width;
            return loadFixed(b, width);
        }
        return getFixedAcross(width, what);
    }
    // A fixed-width number that the look-ahead does not hold whole.
    [[gnu::noinline]] uint64_t getFixedAcross(unsigned width, const char* what)
    {
        char copy[8];
        getBytes(copy, width, what);
        return loadFixed(copy, width);
    }
    // The width-byte little-endian number at b.
    static uint64_t loadFixed(const char* b, unsigned width)
    {
        if constexpr (std::endian::native == std::endian::little) {
            if (width == 8) {
                uint64_t v;
                std::memcpy(&v, b, 8);
                return v;
            }
            if (width == 4) {
                uint32_t v;
                std::memcpy(&v, b, 4);
                return v;
            }
        }
        uint64_t v = 0;
        for (unsigned i = 0; i < width; ++i)
            v |= uint64_t(static_cast<uint8_t>(b[i])) << (8 * i);
        return v;
    }
    [[gnu::always_inline]] uint64_t getVarint(const char* what)
    {
        // One byte, the common case, straight from the look-ahead.
        if (inPos < inEnd && !(static_cast<uint8_t>(in[inPos]) & 0x80)) [[likely]]
            return static_cast<uint8_t>(in[inPos++]);
        return getLongVarint(what);
    }
    [[gnu::noinline]] uint64_t getLongVarint(const char* what)
    {
        if (inEnd - inPos >= 8) {
            // Up to eight bytes (56 bits: every label code of up to eleven characters) from one
            // word: its length from the first byte without a continuation bit, then the seven
            // bits of each byte side by side.
            uint64_t w;
            std::memcpy(&w, in.data() + inPos, 8);
            if constexpr (std::endian::native == std::endian::little) {
                if (const uint64_t stops = ~w & 0x8080808080808080ull) {
                    const unsigned bytes = unsigned(std::countr_zero(stops)) / 8 + 1;
                    if (bytes < 8)
                        w &= (uint64_t(1) << (8 * bytes)) - 1;
                    inPos += bytes;
                    return (w & 0x7Full) | (w & 0x7F00ull) >> 1 | (w & 0x7F0000ull) >> 2 |
                           (w & 0x7F000000ull) >> 3 | (w & 0x7F00000000ull) >> 4 |
                           (w & 0x7F0000000000ull) >> 5 | (w & 0x7F000000000000ull) >> 6 |
                           (w & 0x7F00000000000000ull) >> 7;
                }
            }
        }
        if (inEnd - inPos >= 10) {
            // The longest varint lies in the look-ahead whole: no check of the end per byte.
            const char* b = in.data() + inPos;
            uint64_t v = 0;
            for (unsigned i = 0; i < 9; ++i) {
                const uint8_t c = static_cast<uint8_t>(b[i]);
                v |= uint64_t(c & 0x7F) << (7 * i);
                if (!(c & 0x80)) {
                    inPos += i + 1;
                    return v;
                }
            }
            const uint8_t last = static_cast<uint8_t>(b[9]);
            inPos += 10;
            if (last > 1)
                corrupt("a variable-length integer exceeds 64 bits");
            return v | uint64_t(last) << 63;
        }
        uint64_t v = 0;
        for (unsigned shift = 0;; shift += 7) {
            const uint8_t b = getByte(what);
            if (shift == 63 && b > 1)
                corrupt("a variable-length integer exceeds 64 bits");
            v |= uint64_t(b & 0x7F) << shift;
            if (!(b & 0x80))
                return v;
        }
    }
    [[gnu::always_inline]] uint64_t getCount(const char* what)
    {
        return packed() ? getVarint(what) : getFixed(8, what);
    }
    double getDoubleBits(const char* what)
    {
        const uint64_t bits = getFixed(8, what);
        double d;
        std::memcpy(&d, &bits, 8);
        return d;
    }

    // Text mode.
    void skipSpace()
    {
        for (;;) {
            if (inPos >= inEnd && !fill())
                return;
            if (!isSpace(in[inPos]))
                return;
            ++inPos;
        }
    }
    std::string word(const char* what);
    void expectChar(char c, const char* what)
    {
        skipSpace();
        const int b = peekByte();
        if (b < 0)
            truncated(what);
        if (b != static_cast<unsigned char>(c))
            corrupt(build("{} was expected", what));
        ++inPos;
    }
    // A quoted string, appended to into when given, else returned.
    std::string quoted(const char* what, std::string* into = nullptr);
    // One number word; defined for int64_t, uint64_t, float and double.
    template <typename T>
    T textNumber(const char* what);

    // Hands unread look-ahead back to the stream, so whoever reads it next starts after the
    // archive, and forgets the tokens read ahead.
    void releaseInput();
    void dropLookAhead()
    {
        pending.reset();
        pushedWord.reset();
    }

    // Checks the preamble and takes the format and mode it records.
    void readPreamble();
    // Once every top-level item the reader wants has been read: reads on over the items left
    // to the integrity check of a format 1.1 archive and compares it with the bytes read. A 1.0
    // archive has none; one that is followed by a 1.1 check had its version byte damaged.
    // Nothing is checked once a read has failed: the error is out already.
    void checkIntegrity();
    // The next token between top-level items. The integrity check is verified there and reads
    // as the end of the archive (Eof); a 1.1 archive that ends without one is damaged.
    Token topLevelToken(uint64_t* labelCode);
    // Reads the rest of the stream as plain bytes and answers whether the archive ends with an
    // integrity check that matches every byte before it (nothing after the check). False for
    // a 1.0 archive, any other ending or a mismatch. Either way the archive has nothing more
    // to read; true also counts as the check done.
    bool restMatchesIntegrity();
    // Adds the consumed look-ahead bytes to crc.
    void hashInput()
    {
        if (inPos > inHashed) {
            crc = crc32c(crc, in.data() + inHashed, inPos - inHashed);
            inHashed = inPos;
        }
    }
    // Nesting one more block on top of depth open ones is refused beyond maxNesting.
    void checkNesting(size_t depth) const
    {
        if (depth >= maxNesting)
            corrupt(build("objects and arrays are nested deeper than {} levels", maxNesting));
    }

    // ---- tokens ---------------------------------------------------------------------------

    // implicit: in Text mode, the element type of the array whose element is read, when an
    // element of that type may be written without its type name (else None).
    [[gnu::always_inline]] Token nextToken(bool labelPosition, uint64_t* labelCode = nullptr,
                                           Type implicit = Type::None)
    {
        // The common Binary items straight from the look-ahead; all else, and the errors, in
        // nextTokenAny.
        if (mode == Archive2::Binary && !pending && inEnd - inPos > 10) [[likely]] {
            const unsigned c = static_cast<uint8_t>(in[inPos]);
            Token t;
            if (c < 42 && c != unsigned(Type::Object) && c != unsigned(Type::Array) &&
                typeTable[c].kind) {
                ++inPos;
                t.kind = Tok::Value;
                t.type = Type(c);
                return t;
            }
            if (c == tagLabel) {
                ++inPos;
                const uint64_t code = getCount("a label code");
                if (code >= Archive2::start_) [[unlikely]]
                    checkReserved(code);
                if (labelCode)
                    *labelCode = code;
                t.kind = Tok::Label;
                return t;
            }
            if (c == tagEnd || c == unsigned(Type::Object) || c == unsigned(Type::Array)) {
                ++inPos;
                t.kind = c == tagEnd ? Tok::End : c == unsigned(Type::Object) ? Tok::Object
                                                                               : Tok::Array;
                return t;
            }
        }
        return nextTokenAny(labelPosition, labelCode, implicit);
    }
    Token nextTokenAny(bool labelPosition, uint64_t* labelCode, Type implicit);

    // The end of the innermost block; in Text mode its bracket must match.
    void checkEnd(const Token& t, char kind) const
    {
        if (t.bracket) {
            const char want = kind == 'o' ? '}' : ']';
            if (t.bracket != want)
                corrupt(kind == 'o' ? "an object block is closed by ']'"
                                    : "an array is closed by '}'");
        }
    }

    [[gnu::always_inline]] Token valueToken(const char* expected)
    {
        Token t = nextToken(false);
        if (t.kind != Tok::Value)
            unexpected(t, expected);
        return t;
    }

    // ---- payloads -------------------------------------------------------------------------

    int64_t readSigned(Type t)
    {
        int64_t v;
        if (mode == Archive2::Text) {
            v = textNumber<int64_t>("an integer");
        } else if (t == Type::Int8) {
            v = int8_t(getByte("an integer"));
            return v;
        } else if (packed()) {
            const uint64_t z = getVarint("an integer");
            v = int64_t(z >> 1) ^ -int64_t(z & 1);
        } else {
            const unsigned w = intWidth(t);
            const uint64_t u = getFixed(w, "an integer");
            // Sign-extend the w-byte two's complement value.
            const unsigned shift = 64 - 8 * w;
            v = shift ? int64_t(u << shift) >> shift : int64_t(u);
            return v;
        }
        const unsigned w = intWidth(t);
        if (w < 8) {
            const int64_t lim = int64_t(1) << (8 * w - 1);
            if (v < -lim || v >= lim)
                corrupt(build("{} does not fit a value of type {}", v, typeName(t)));
        }
        return v;
    }
    uint64_t readUnsigned(Type t)
    {
        uint64_t v;
        if (mode == Archive2::Text)
            v = textNumber<uint64_t>("an unsigned integer");
        else if (t == Type::UInt8)
            return getByte("an integer");
        else if (packed())
            v = getVarint("an integer");
        else
            return getFixed(intWidth(t), "an integer");
        const unsigned w = intWidth(t);
        if (w < 8 && v >> (8 * w))
            corrupt(build("{} does not fit a value of type {}", v, typeName(t)));
        return v;
    }
    bool readBool()
    {
        if (mode == Archive2::Text)
            return textBool();
        const uint8_t b = getByte("a boolean");
        if (b > 1)
            corrupt("a boolean is neither 0 nor 1");
        return b == 1;
    }
    double readReal(Type t)
    {
        if (t == Type::Float) {
            if (mode == Archive2::Text)
                return textNumber<float>("a real number");
            const uint32_t bits = uint32_t(getFixed(4, "a real number"));
            float f;
            std::memcpy(&f, &bits, 4);
            return f;
        }
        if (mode == Archive2::Text)
            return textNumber<double>("a real number");
        return getDoubleBits("a real number");
    }
    void readBytes(std::string* s)
    {
        if (mode == Archive2::Text) {
            if (s)
                quoted("a string", s);
            else
                quoted("a string");
            return;
        }
        takeBytes(s, getCount("a string length"), "a string");
    }
    // The component count of a tuple value; its components follow.
    unsigned tupleCount()
    {
        if (mode == Archive2::Text) {
            expectChar('(', "'('");
            return 0; // counted while reading
        }
        return getByte("a component count");
    }
    // Reads one component of a tuple of the given kind ('D', 'I' or 'U'); in Text mode returns
    // false at the closing ')'.
    bool tupleComponent(char kind, double* d, int64_t* i, uint64_t* u)
    {
        if (mode == Archive2::Text) {
            skipSpace();
            if (peekByte() == ')') {
                ++inPos;
                return false;
            }
            if (kind == 'D')
                *d = textNumber<double>("a real number");
            else if (kind == 'I')
                *i = textNumber<int64_t>("an integer");
            else
                *u = textNumber<uint64_t>("an unsigned integer");
            return true;
        }
        if (kind == 'D')
            *d = getDoubleBits("a real number");
        else if (kind == 'I')
            *i = readSigned(Type::Int64);
        else
            *u = readUnsigned(Type::UInt64);
        return true;
    }

    // Reads an array's element type and count; pushes its frame onto stack.
    uint64_t arrayHeader(std::vector<Frame>& stack);
    // What nextToken needs to read an element of the innermost array.
    Type implicitElement(const Frame& f) const
    {
        return mode == Archive2::Text && implicitInText(f.element) ? f.element : Type::None;
    }

    // Binary mode: reads over the elements ahead that hold the array's own element type with a
    // payload of fixed width, as far as the look-ahead holds them whole.
    void skipFixedRun(Type element);
    // Reads over one item (value, nested item, array or object block) on an explicit stack;
    // depth is the number of blocks already open around it.
    void skipItem(size_t depth = 0);

private:
    void putTextLabel(uint64_t code, const char* string, size_t depth);
    bool textBool();
    void modeFromStream();
    void checkReserved(uint64_t code) const;
    void skipTuple(char kind);
    void skipMatrix();
    // Reads over the payload of a value of type t (not of a nested item).
    void skipPayload(Type t);
    // "The file "<source>" is damaged: <what>." (or "The archive is damaged: ...").
    [[noreturn]] void damaged(const std::string& what) const;
    bool integrityFollows() const;
};

} // namespace kelvor::archive_detail
