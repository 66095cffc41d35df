// The archive core: the preamble, labels, object blocks, arrays and values of Archive2 in Text
// and Binary mode (Original and BytePack formats), over a shared::Stream. docs/formats.md is
// the description of the bytes; keep the two in step.
//
// Reading never trusts a count: strings and arrays grow only with bytes actually read, and
// skipping runs on an explicit stack, so a corrupt or hostile stream ends in an Exception, not
// in a crash, a hang or a huge allocation.
#include "shared/src/archive.h"

#include "shared/src/stream.h"

#include <QtCore/QSize>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

namespace kelvor {

std::atomic<int> Archive2::remapArchiveActive_{0};

namespace {

using Type = Archive2::Type;

constexpr uint8_t formatMajor = 1;
constexpr uint8_t formatMinor = 0;
constexpr char signature[4] = {'\x1b', 'K', 'V', 'A'};
// Catches line-end conversion (CRLF <-> LF), a DOS end-of-file mark and 8-bit stripping.
constexpr char checkData[6] = {'\x19', '\x93', '\r', '\n', '\x1a', '\n'};
constexpr uint64_t checkInteger = 0x0123456789ABCDEFull;
constexpr double checkReal = 370.5;
constexpr size_t preambleSize = 32;

// Binary item tags besides the type codes of values, objects (13) and arrays (21).
constexpr uint8_t tagMode = 0x7F;  // followed by 'B' or 'T' (same bytes in Text mode)
constexpr uint8_t tagLabel = 0x40;
constexpr uint8_t tagEnd = 0x41;
constexpr uint8_t tagAbort = 0x42;

constexpr size_t outChunk = 64 * 1024;
constexpr size_t inChunk = 64 * 1024;
constexpr size_t maxTextWord = 1024;

struct TypeInfo {
    const char* name;
    // 'n' none, 'b' bool, 'i' signed, 'u' unsigned, 'f' float, 'd' double, 's' bytes,
    // 'D' tuple of doubles, 'I' tuple of signed, 'U' tuple of unsigned, 'm' matrix,
    // 'v' one nested item, 'o' object, 'a' array, 0 not in use
    char kind;
};

constexpr TypeInfo typeTable[42] = {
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

char kindOf(Type t)
{
    const unsigned c = unsigned(t);
    return c < 42 ? typeTable[c].kind : 0;
}

bool validType(unsigned code)
{
    return code < 42 && typeTable[code].kind != 0;
}

// The type code of a Text-mode type name; 42 when there is none.
unsigned typeFromName(const std::string& name)
{
    if (name.empty())
        return 42;
    for (unsigned k = 0; k < 42; ++k) {
        const char* n = typeTable[k].name;
        if (n[0] == name[0] && typeTable[k].kind && std::strcmp(n, name.c_str()) == 0)
            return k;
    }
    return 42;
}

// Fixed widths of the Original format for integer types.
unsigned intWidth(Type t)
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

bool isIdentChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool isSpace(int c)
{
    return c == ' ' || c == '\n' || c == '\t' || c == '\r';
}

bool isWordEnd(int c)
{
    return c < 0 || isSpace(c) || c == '(' || c == ')' || c == '[' || c == ']' || c == '{' ||
           c == '}' || c == '"' || c == ':' || c == tagMode;
}

} // namespace

const char* Archive2::typeName(Type type)
{
    const unsigned c = unsigned(type);
    return c < 42 ? typeTable[c].name : "";
}

struct Archive2::Private {
    // What an item token is.
    enum class Tok { Eof, Label, Object, Array, End, Abort, Value };
    struct Token {
        Tok kind = Tok::Eof;
        Type type = Type::None;
        char bracket = 0; // Text mode: '}' or ']' of an End
    };
    struct Frame {
        char kind;       // 'o' object block, 'a' array
        bool inlineText; // Text mode: array elements on one line
        Type element;    // an array's element type
    };

    shared::Stream* stream = nullptr;
    State state;
    Mode mode;
    FileFormat saveFormat = Original;
    FileFormat restoreFormat = Original;
    bool sixtyFour = true;
    bool preambleDone = false;
    bool cleanedUp = false;
    bool remapCounted = false;
    StringList warnings;
    std::vector<Frame> frames;

    // Saving.
    std::string out;
    uint64_t flushed = 0;
    bool afterLabel = false;
    std::string writeError; // sticky: once a write failed, every save operation fails

    // Restoring.
    std::vector<char> in;
    size_t inPos = 0;
    size_t inEnd = 0;
    uint64_t inBase = 0; // stream bytes before in[0]
    bool eof = false;
    std::optional<Token> pending;
    std::optional<std::string> pushedWord; // Text mode: a word read ahead and given back
    std::vector<Frame> skipStack;

    Private(shared::Stream* s, State st, Mode m) : stream(s), state(st), mode(m)
    {
        frames.reserve(64);
    }

    FileFormat binaryFormat() const { return state == State::Save ? saveFormat : restoreFormat; }
    bool packed() const { return binaryFormat() == BytePack; }

    // ---- errors ---------------------------------------------------------------------------

    uint64_t readPos() const { return inBase + inPos; }

    [[noreturn]] void corrupt(const std::string& what) const
    {
        throw Exception(build("Corrupt archive at byte {}: {}", readPos(), what));
    }
    [[noreturn]] void truncated(const char* what) const
    {
        throw Exception(build("The archive ends at byte {} where {} was expected.", readPos(), what));
    }
    static std::string describe(const Token& t)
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
    [[noreturn]] void unexpected(const Token& t, const char* expected) const
    {
        if (t.kind == Tok::Eof)
            truncated(expected);
        if (t.kind == Tok::Abort)
            corrupt("it holds an object whose save did not complete");
        corrupt(build("{} was expected, found {}", expected, describe(t)));
    }

    void requireStream() const
    {
        if (!stream)
            throw Exception("The archive has no stream.");
    }
    void requireSave() const
    {
        if (state != State::Save)
            throw Exception("The archive is not open for saving.");
        if (!writeError.empty())
            throw Exception(writeError);
    }
    void requireRestore() const
    {
        if (state != State::Restore)
            throw Exception("The archive is not open for restoring.");
    }

    // ---- output ---------------------------------------------------------------------------

    void flushOut()
    {
        if (out.empty())
            return;
        requireStream();
        const uint64_t n = stream->write(out.data(), out.size());
        if (n != out.size()) {
            const std::string reason = stream->error();
            writeError = reason.empty() ? std::string("Unable to write the archive.")
                                        : build("Unable to write the archive: {}", reason);
            throw Exception(writeError);
        }
        flushed += out.size();
        out.clear();
    }
    void maybeFlush()
    {
        if (out.size() >= outChunk)
            flushOut();
    }
    void putByte(uint8_t b) { out.push_back(char(b)); }
    void putFixed(uint64_t v, unsigned width)
    {
        char b[8];
        for (unsigned i = 0; i < width; ++i)
            b[i] = char(uint8_t(v >> (8 * i)));
        out.append(b, width);
    }
    void putVarint(uint64_t v)
    {
        char b[10];
        unsigned n = 0;
        while (v >= 0x80) {
            b[n++] = char(uint8_t(v) | 0x80);
            v >>= 7;
        }
        b[n++] = char(uint8_t(v));
        out.append(b, n);
    }
    void putCount(uint64_t v)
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
    void putQuoted(const char* data, size_t n)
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
    void newline()
    {
        out.push_back('\n');
        out.append(2 * frames.size(), ' ');
    }

    // Where an item (value, object block or array) may start, and its Text-mode separator.
    void beginItem()
    {
        requireSave();
        maybeFlush();
        if (afterLabel) {
            afterLabel = false;
            if (mode == Text)
                out.push_back(' ');
            return;
        }
        if (!frames.empty() && frames.back().kind == 'o')
            throw Exception("An item inside an object block needs a label.");
        if (mode == Text) {
            if (!frames.empty() && frames.back().inlineText)
                out.push_back(' ');
            else
                newline();
        }
    }
    void beginValue(Type t)
    {
        const bool element = !afterLabel && !frames.empty() && frames.back().kind == 'a';
        beginItem();
        if (mode == Binary) {
            putByte(uint8_t(t));
        } else if (!(element && frames.back().element == t && implicitInText(t))) {
            putText(typeName(t));
            out.push_back(' ');
        }
    }
    // Text mode leaves out the type name of array elements of these types when it is the
    // array's element type.
    static bool implicitInText(Type t) { return std::strchr("biufdsDIU", kindOf(t)) != nullptr; }

    // ---- input ----------------------------------------------------------------------------

    // Makes at least one byte available; false at the end of the stream.
    bool fill()
    {
        if (inPos < inEnd)
            return true;
        if (eof)
            return false;
        requireStream();
        if (in.size() < inChunk)
            in.resize(inChunk);
        inBase += inEnd;
        inPos = inEnd = 0;
        const uint64_t n = stream->read(in.data(), in.size(), in.size());
        if (n == 0 || n > in.size()) {
            eof = true;
            return false;
        }
        inEnd = size_t(n);
        return true;
    }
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
    uint64_t getFixed(unsigned width, const char* what)
    {
        char b[8];
        getBytes(b, width, what);
        uint64_t v = 0;
        for (unsigned i = 0; i < width; ++i)
            v |= uint64_t(static_cast<uint8_t>(b[i])) << (8 * i);
        return v;
    }
    uint64_t getVarint(const char* what)
    {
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
    uint64_t getCount(const char* what) { return packed() ? getVarint(what) : getFixed(8, what); }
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
    std::string word(const char* what)
    {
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
            if (inPos < inEnd || !fill())
                break;
        }
        if (w.empty()) {
            if (peekByte() < 0)
                truncated(what);
            corrupt(build("{} was expected", what));
        }
        return w;
    }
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
    std::string quoted(const char* what, std::string* into = nullptr)
    {
        std::string local;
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
                char h[2] = {char(getByte(what)), char(getByte(what))};
                unsigned v = 0;
                auto [p, ec] = std::from_chars(h, h + 2, v, 16);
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
    T textNumber(const char* what)
    {
        const std::string w = word(what);
        T v{};
        auto [p, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
        if (ec != std::errc() || p != w.data() + w.size())
            corrupt(build("\"{}\" is not {}", w, what));
        return v;
    }

    // ---- tokens ---------------------------------------------------------------------------

    void modeFromStream()
    {
        const uint8_t m = getByte("a mode mark");
        if (m == 'B')
            mode = Binary;
        else if (m == 'T')
            mode = Text;
        else
            corrupt("a bad mode mark");
    }

    // implicit: in Text mode, the element type of the array whose element is read, when an
    // element of that type may be written without its type name (else None).
    Token nextToken(bool labelPosition, uint64_t* labelCode = nullptr, Type implicit = Type::None)
    {
        if (pending) {
            Token t = *pending;
            pending.reset();
            return t;
        }
        for (;;) {
            Token t;
            if (mode == Text)
                skipSpace();
            const int c = peekByte();
            if (c < 0)
                return t;
            ++inPos;
            if (c == tagMode) {
                modeFromStream();
                continue;
            }
            if (mode == Binary) {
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
                std::string name = word("a type name");
                const unsigned k = typeFromName(name);
                if (k < 42 && k != unsigned(Type::Object) && k != unsigned(Type::Array)) {
                    t.kind = Tok::Value;
                    t.type = Type(k);
                    return t;
                }
                if (implicit == Type::None)
                    corrupt(build("unknown type name \"{}\"", name));
                // A payload word such as 12, true or inf: an element of the array's type.
                pushedWord = std::move(name);
                t.kind = Tok::Value;
                t.type = implicit;
                return t;
            }
            if (implicit != Type::None && !labelPosition &&
                (c == '"' || c == '(' || c == '-' || c == '+' || c == '.')) {
                t.kind = Tok::Value;
                t.type = implicit;
                return t;
            }
            corrupt(build("unexpected character 0x{:02x}", c));
        }
    }

    void checkReserved(uint64_t code) const
    {
        if (code == start_ || code == finish_)
            corrupt("a reserved label code");
    }

    // The end of the innermost block; in Text mode its bracket must match.
    void checkEnd(const Token& t, char kind)
    {
        if (t.bracket) {
            const char want = kind == 'o' ? '}' : ']';
            if (t.bracket != want)
                corrupt(kind == 'o' ? "an object block is closed by ']'" : "an array is closed by '}'");
        }
    }

    Token valueToken(const char* expected)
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
        if (mode == Text) {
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
        if (mode == Text)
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
        if (mode == Text) {
            const std::string w = word("true or false");
            if (w == "true")
                return true;
            if (w == "false")
                return false;
            corrupt(build("\"{}\" is not true or false", w));
        }
        const uint8_t b = getByte("a boolean");
        if (b > 1)
            corrupt("a boolean is neither 0 nor 1");
        return b == 1;
    }
    double readReal(Type t)
    {
        if (t == Type::Float) {
            if (mode == Text)
                return textNumber<float>("a real number");
            const uint32_t bits = uint32_t(getFixed(4, "a real number"));
            float f;
            std::memcpy(&f, &bits, 4);
            return f;
        }
        if (mode == Text)
            return textNumber<double>("a real number");
        return getDoubleBits("a real number");
    }
    void readBytes(std::string* s)
    {
        if (mode == Text) {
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
        if (mode == Text) {
            expectChar('(', "'('");
            return 0; // counted while reading
        }
        return getByte("a component count");
    }
    // Reads one component of a tuple of the given kind ('D', 'I' or 'U'); in Text mode returns
    // false at the closing ')'.
    bool tupleComponent(char kind, double* d, int64_t* i, uint64_t* u)
    {
        if (mode == Text) {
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
    void skipTuple(char kind)
    {
        double d;
        int64_t i;
        uint64_t u;
        if (mode == Text) {
            tupleCount();
            for (unsigned n = 0; tupleComponent(kind, &d, &i, &u); ++n)
                if (n > 255)
                    corrupt("a value has more than 255 components");
            return;
        }
        for (unsigned n = tupleCount(); n > 0; --n)
            tupleComponent(kind, &d, &i, &u);
    }
    void skipMatrix()
    {
        uint64_t rows, cols;
        if (mode == Text) {
            rows = textNumber<uint64_t>("a row count");
            cols = textNumber<uint64_t>("a column count");
            skipTuple('D');
            return;
        }
        rows = getCount("a row count");
        cols = getCount("a column count");
        if (cols && rows > std::numeric_limits<uint64_t>::max() / 8 / cols)
            corrupt("a matrix is too large");
        takeBytes(nullptr, rows * cols * 8, "matrix entries");
    }
    // Reads over the payload of a value of type t (not of a nested item).
    void skipPayload(Type t)
    {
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
    // Reads an array's element type and count; pushes its frame onto stack.
    uint64_t arrayHeader(std::vector<Frame>& stack)
    {
        unsigned k = 0;
        uint64_t count;
        if (mode == Text) {
            const std::string name = word("an element type");
            k = typeFromName(name);
            if (k == 42)
                corrupt(build("unknown element type \"{}\"", name));
            count = textNumber<uint64_t>("an element count");
            expectChar(':', "':'");
        } else {
            k = getByte("an element type");
            if (!validType(k))
                corrupt(build("unknown element type {}", k));
            count = getCount("an element count");
        }
        stack.push_back({'a', false, Type(k)});
        return count;
    }
    // What nextToken needs to read an element of the innermost array.
    Type implicitElement(const Frame& f) const
    {
        return mode == Text && implicitInText(f.element) ? f.element : Type::None;
    }

    // Reads over one item (value, nested item, array or object block) on an explicit stack.
    void skipItem()
    {
        skipStack.clear();
        bool needItem = true;
        for (;;) {
            if (needItem) {
                needItem = false;
                const Token t = nextToken(false);
                switch (t.kind) {
                case Tok::Value:
                    if (kindOf(t.type) == 'v') {
                        needItem = true;
                        continue;
                    }
                    skipPayload(t.type);
                    break;
                case Tok::Object:
                    skipStack.push_back({'o', false, Type::Object});
                    break;
                case Tok::Array:
                    arrayHeader(skipStack);
                    break;
                default:
                    unexpected(t, "a value");
                }
            }
            if (skipStack.empty())
                return;
            const Frame top = skipStack.back();
            const char kind = top.kind;
            const Token t = kind == 'o' ? nextToken(true) : nextToken(false, nullptr, implicitElement(top));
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
                if (t.kind == Tok::Eof || t.kind == Tok::Label || t.kind == Tok::Abort)
                    unexpected(t, "an array element");
                pending = t;
                needItem = true;
            }
        }
    }

    // ---- preamble -------------------------------------------------------------------------

    void writePreamble()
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

    [[noreturn]] static void notReadable(const std::string& why)
    {
        throw Exception(build("The stream holds no archive that this program can read: {}.", why));
    }

    void readPreamble()
    {
        char p[preambleSize];
        size_t got = 0;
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
        if (uint8_t(p[4]) > formatMajor)
            notReadable(build("its format version {}.{} is newer than this program reads ({}.{})",
                              uint8_t(p[4]), uint8_t(p[5]), formatMajor, formatMinor));
        if (uint8_t(p[4]) < 1)
            notReadable(build("its format version {}.{} is unknown", uint8_t(p[4]), uint8_t(p[5])));
        if (got < preambleSize)
            notReadable("it ends inside the preamble");
        if (std::memcmp(p + 6, checkData, 6) != 0)
            notReadable("its bytes were changed by a text-mode transfer (line ends or 8-bit bytes)");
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
        restoreFormat = FileFormat(p[12]);
        mode = Mode(p[13]);
    }
};

// ---- lifecycle ------------------------------------------------------------------------------

Archive2::Archive2(shared::Stream& stream, State state, Mode mode, Target target)
    : p_(std::make_unique<Private>(&stream, state, mode)), target_(target)
{
}

Archive2::~Archive2()
{
    if (p_->state == State::Save && !p_->cleanedUp && p_->preambleDone &&
        std::uncaught_exceptions() == 0) {
        try {
            cleanup();
        } catch (...) {
        }
    }
    if (p_->remapCounted)
        --remapArchiveActive_;
}

bool Archive2::init()
{
    Private& p = *p_;
    p.cleanedUp = false;
    switch (p.state) {
    case State::Save:
        if (!p.preambleDone) {
            p.requireStream();
            p.writePreamble();
            p.preambleDone = true;
        }
        break;
    case State::Restore:
        if (!p.preambleDone) {
            p.requireStream();
            p.readPreamble();
            p.preambleDone = true;
        }
        break;
    case State::Remap:
        if (!p.remapCounted) {
            ++remapArchiveActive_;
            p.remapCounted = true;
        }
        break;
    case State::No:
        break;
    }
    return true;
}

void Archive2::cleanup()
{
    Private& p = *p_;
    if (p.cleanedUp)
        return;
    p.cleanedUp = true;
    if (p.remapCounted) {
        --remapArchiveActive_;
        p.remapCounted = false;
    }
    if (p.state == State::Save && p.preambleDone) {
        if (!p.writeError.empty())
            throw Exception(p.writeError);
        if (p.mode == Text && p.frames.empty())
            p.out.push_back('\n');
        p.flushOut();
    } else if (p.state == State::Restore && p.stream) {
        // Hand the look-ahead back, so whoever reads the stream next starts after the archive.
        const size_t unread = p.inEnd - p.inPos;
        if (unread) {
            const uint64_t at = p.stream->getPos();
            if (at >= unread)
                p.stream->setPos(at - unread);
        }
        p.inBase += p.inPos;
        p.inPos = p.inEnd = 0;
        p.eof = false;
        p.pending.reset();
        p.pushedWord.reset();
    }
}

Archive2::State Archive2::state() const
{
    return p_->state;
}

void Archive2::setState(State state)
{
    p_->state = state;
    p_->frames.clear();
    p_->afterLabel = false;
    p_->pending.reset();
    p_->pushedWord.reset();
}

Archive2::Mode Archive2::mode() const
{
    return p_->mode;
}

void Archive2::setMode(Mode mode)
{
    Private& p = *p_;
    if (p.state == State::Save && p.preambleDone) {
        if (mode == p.mode)
            return;
        p.requireSave();
        p.putByte(tagMode);
        p.putByte(mode == Binary ? 'B' : 'T');
        p.mode = mode;
        return;
    }
    // A restore follows the mode marks of the stream once the preamble has been read.
    if (p.state == State::Restore && p.preambleDone)
        return;
    p.mode = mode;
}

void Archive2::setTarget(shared::Stream* stream)
{
    p_->stream = stream;
}

shared::Stream* Archive2::stream() const
{
    return p_->stream;
}

void Archive2::setSaveFormat(FileFormat format)
{
    if (p_->state == State::Save && p_->preambleDone && format != p_->saveFormat)
        throw Exception("The binary format of an archive cannot change once it is written.");
    p_->saveFormat = format;
}

Archive2::FileFormat Archive2::saveFormat() const
{
    return p_->saveFormat;
}

void Archive2::setRestoreFormat(FileFormat format)
{
    // The preamble of the stream records the format; it holds over the caller's belief.
    if (p_->state == State::Restore && p_->preambleDone)
        return;
    p_->restoreFormat = format;
}

Archive2::FileFormat Archive2::restoreFormat() const
{
    return p_->restoreFormat;
}

void Archive2::setSixtyFour(bool sixtyFour)
{
    p_->sixtyFour = sixtyFour;
}

bool Archive2::sixtyFour() const
{
    return p_->sixtyFour;
}

uint32_t Archive2::openBlocks() const
{
    return uint32_t(p_->frames.size());
}

uint64_t Archive2::position() const
{
    const Private& p = *p_;
    return p.state == State::Save ? p.flushed + p.out.size() : p.readPos();
}

void Archive2::warning(const std::string& text)
{
    p_->warnings.push_back(text);
}

StringList Archive2::warnings() const
{
    return p_->warnings;
}

void Archive2::reportSkipped(uint64_t label)
{
    shared::outputToDebugConsole("Skipping label " + runtime_decode(label));
}

// ---- labels and blocks ----------------------------------------------------------------------

bool Archive2::saveLabel(const Label& label)
{
    Private& p = *p_;
    if (!label.string_)
        return false;
    p.requireSave();
    p.maybeFlush();
    if (label.encode_ == start_ || label.encode_ == finish_)
        throw Exception(build("The label code {} is reserved.", label.encode_));
    if (!p.frames.empty() && p.frames.back().kind == 'a')
        throw Exception(build("The label \"{}\" cannot be written inside an array.", label.string_));
    if (p.afterLabel)
        throw Exception(build("The label \"{}\" follows a label that has no item.", label.string_));
    if (p.mode == Binary) {
        p.putByte(tagLabel);
        p.putCount(label.encode_);
    } else {
        p.newline();
        const size_t n = std::strlen(label.string_);
        const bool simple = n > 0 && std::all_of(label.string_, label.string_ + n, isIdentChar);
        if (runtime_encode(label.string_) != label.encode_) {
            p.out.push_back('#');
            p.putNumber(label.encode_);
        } else if (simple) {
            p.out.append(label.string_, n);
        } else {
            p.putQuoted(label.string_, n);
        }
    }
    p.afterLabel = true;
    return true;
}

uint64_t Archive2::restoreLabel()
{
    Private& p = *p_;
    p.requireRestore();
    uint64_t code = 0;
    const Private::Token t = p.nextToken(true, &code);
    if (t.kind == Private::Tok::Label)
        return code;
    if (t.kind == Private::Tok::End && !p.frames.empty() && p.frames.back().kind == 'o') {
        p.checkEnd(t, 'o');
        return finish_;
    }
    p.unexpected(t, "a label");
}

void Archive2::startObjectSave(const std::type_info&)
{
    Private& p = *p_;
    p.beginItem();
    if (p.mode == Binary)
        p.putByte(uint8_t(Type::Object));
    else
        p.out.push_back('{');
    p.frames.push_back({'o', false, Type::Object});
}

void Archive2::stopObjectSave(bool abnormal) noexcept
{
    Private& p = *p_;
    try {
        if (!p.frames.empty() && p.frames.back().kind == 'o')
            p.frames.pop_back();
        p.afterLabel = false;
        if (p.mode == Binary) {
            p.putByte(abnormal ? tagAbort : tagEnd);
        } else {
            p.newline();
            p.out.push_back(abnormal ? '!' : '}');
        }
    } catch (...) {
        if (p.writeError.empty())
            p.writeError = "Out of memory while writing the archive.";
    }
}

void Archive2::startObjectRestore()
{
    Private& p = *p_;
    p.requireRestore();
    const Private::Token t = p.nextToken(false);
    if (t.kind != Private::Tok::Object)
        p.unexpected(t, "an object block");
    p.frames.push_back({'o', false, Type::Object});
}

void Archive2::stopObjectRestore() noexcept
{
    Private& p = *p_;
    if (!p.frames.empty() && p.frames.back().kind == 'o')
        p.frames.pop_back();
}

bool Archive2::skipValue()
{
    p_->requireRestore();
    p_->skipItem();
    return true;
}

// ---- arrays ---------------------------------------------------------------------------------

void Archive2::startArraySave(uint64_t count, Type elementType, ArrayFormat format)
{
    Private& p = *p_;
    if (!validType(unsigned(elementType)))
        throw Exception(build("{} is not an archive type code.", unsigned(elementType)));
    p.beginItem();
    bool inlineText = format == Inline;
    if (format == Auto) {
        const char k = kindOf(elementType);
        inlineText = (std::strchr("biufd", k) && count <= 16) || (std::strchr("DIU", k) && count <= 4);
    }
    if (p.mode == Binary) {
        p.putByte(uint8_t(Type::Array));
        p.putByte(uint8_t(elementType));
        p.putCount(count);
    } else {
        p.out.push_back('[');
        p.putText(typeName(elementType));
        p.out.push_back(' ');
        p.putNumber(count);
        p.out.push_back(':');
    }
    p.frames.push_back({'a', inlineText, elementType});
}

void Archive2::stopArray() noexcept
{
    Private& p = *p_;
    try {
        bool inlineText = false;
        if (!p.frames.empty() && p.frames.back().kind == 'a') {
            inlineText = p.frames.back().inlineText;
            p.frames.pop_back();
        }
        p.afterLabel = false;
        if (p.mode == Binary) {
            p.putByte(tagEnd);
        } else {
            if (!inlineText)
                p.newline();
            p.out.push_back(']');
        }
    } catch (...) {
        if (p.writeError.empty())
            p.writeError = "Out of memory while writing the archive.";
    }
}

void Archive2::addDivider() {}

void Archive2::addCount() {}

uint64_t Archive2::startArrayRestore()
{
    Private& p = *p_;
    p.requireRestore();
    const Private::Token t = p.nextToken(false);
    if (t.kind != Private::Tok::Array)
        p.unexpected(t, "an array");
    return p.arrayHeader(p.frames);
}

bool Archive2::checkArray()
{
    Private& p = *p_;
    p.requireRestore();
    if (p.frames.empty() || p.frames.back().kind != 'a')
        throw Exception("checkArray() is called outside an array.");
    const Private::Token t = p.nextToken(false, nullptr, p.implicitElement(p.frames.back()));
    switch (t.kind) {
    case Private::Tok::End:
        p.checkEnd(t, 'a');
        p.frames.pop_back();
        return false;
    case Private::Tok::Value:
    case Private::Tok::Object:
    case Private::Tok::Array:
        p.pending = t;
        return true;
    default:
        p.unexpected(t, "an array element");
    }
}

// ---- values ---------------------------------------------------------------------------------

void Archive2::saveBool(bool value)
{
    Private& p = *p_;
    p.beginValue(Type::Bool);
    if (p.mode == Binary)
        p.putByte(value ? 1 : 0);
    else
        p.putText(value ? "true" : "false");
}

void Archive2::saveInt(Type type, int64_t value)
{
    Private& p = *p_;
    if (kindOf(type) != 'i')
        throw Exception(build("saveInt cannot write a value of type {}.", typeName(type)));
    if (const unsigned w = intWidth(type); w < 8) {
        const int64_t lim = int64_t(1) << (8 * w - 1);
        if (value < -lim || value >= lim)
            throw Exception(build("{} does not fit a value of type {}.", value, typeName(type)));
    }
    p.beginValue(type);
    if (p.mode == Text)
        p.putNumber(value);
    else if (type == Type::Int8 || !p.packed())
        p.putFixed(uint64_t(value), intWidth(type));
    else
        p.putVarint((uint64_t(value) << 1) ^ uint64_t(value >> 63));
}

void Archive2::saveUInt(Type type, uint64_t value)
{
    Private& p = *p_;
    if (kindOf(type) != 'u')
        throw Exception(build("saveUInt cannot write a value of type {}.", typeName(type)));
    if (const unsigned w = intWidth(type); w < 8 && value >> (8 * w))
        throw Exception(build("{} does not fit a value of type {}.", value, typeName(type)));
    p.beginValue(type);
    if (p.mode == Text)
        p.putNumber(value);
    else if (type == Type::UInt8 || !p.packed())
        p.putFixed(value, intWidth(type));
    else
        p.putVarint(value);
}

void Archive2::saveFloat(float value)
{
    Private& p = *p_;
    p.beginValue(Type::Float);
    if (p.mode == Text) {
        p.putNumber(value);
    } else {
        uint32_t bits;
        std::memcpy(&bits, &value, 4);
        p.putFixed(bits, 4);
    }
}

void Archive2::saveDouble(double value)
{
    Private& p = *p_;
    p.beginValue(Type::Double);
    if (p.mode == Text)
        p.putNumber(value);
    else
        p.putDoubleBits(value);
}

void Archive2::saveBytes(Type type, const char* data, size_t size)
{
    Private& p = *p_;
    if (kindOf(type) != 's')
        throw Exception(build("saveBytes cannot write a value of type {}.", typeName(type)));
    p.beginValue(type);
    if (p.mode == Text) {
        p.putQuoted(data, size);
    } else {
        p.putCount(size);
        p.out.append(data, size);
    }
}

namespace {
template <typename P, typename T>
void saveTupleOf(P& p, Type type, char kind, const T* values, unsigned count)
{
    if (kindOf(type) != kind || count > 255)
        throw Exception(build("saveTuple cannot write {} components as a value of type {}.", count,
                              Archive2::typeName(type)));
    p.beginValue(type);
    if (p.mode == Archive2::Text) {
        p.out.push_back('(');
        for (unsigned i = 0; i < count; ++i) {
            if (i)
                p.out.push_back(' ');
            p.putNumber(values[i]);
        }
        p.out.push_back(')');
        return;
    }
    p.putByte(uint8_t(count));
    for (unsigned i = 0; i < count; ++i) {
        if constexpr (std::is_same_v<T, double>) {
            p.putDoubleBits(values[i]);
        } else if constexpr (std::is_same_v<T, int64_t>) {
            if (p.packed())
                p.putVarint((uint64_t(values[i]) << 1) ^ uint64_t(values[i] >> 63));
            else
                p.putFixed(uint64_t(values[i]), 8);
        } else {
            if (p.packed())
                p.putVarint(values[i]);
            else
                p.putFixed(values[i], 8);
        }
    }
}

template <typename P, typename T>
unsigned restoreTupleOf(P& p, Type type, char kind, T* values, unsigned minCount, unsigned count)
{
    const auto t = p.valueToken("a value");
    if (t.type != type)
        p.corrupt(build("a value of type {} was expected, found {}", Archive2::typeName(type),
                        Archive2::typeName(t.type)));
    const unsigned stored = p.tupleCount();
    double d = 0;
    int64_t i = 0;
    uint64_t u = 0;
    unsigned n = 0;
    for (;; ++n) {
        if (p.mode == Archive2::Binary && n == stored)
            break;
        if (!p.tupleComponent(kind, &d, &i, &u))
            break;
        if (n >= count)
            p.corrupt(build("a value of type {} has more than {} components",
                            Archive2::typeName(type), count));
        if constexpr (std::is_same_v<T, double>)
            values[n] = d;
        else if constexpr (std::is_same_v<T, int64_t>)
            values[n] = i;
        else
            values[n] = u;
    }
    if (n < minCount || n > count)
        p.corrupt(build("a value of type {} has {} components instead of {}",
                        Archive2::typeName(type), n, count));
    return n;
}
} // namespace

void Archive2::saveTuple(Type type, const double* values, unsigned count)
{
    saveTupleOf(*p_, type, 'D', values, count);
}

void Archive2::saveTuple(Type type, const int64_t* values, unsigned count)
{
    saveTupleOf(*p_, type, 'I', values, count);
}

void Archive2::saveTuple(Type type, const uint64_t* values, unsigned count)
{
    saveTupleOf(*p_, type, 'U', values, count);
}

void Archive2::restoreTuple(Type type, double* values, unsigned count)
{
    p_->requireRestore();
    restoreTupleOf(*p_, type, 'D', values, count, count);
}

void Archive2::restoreTuple(Type type, int64_t* values, unsigned count)
{
    p_->requireRestore();
    restoreTupleOf(*p_, type, 'I', values, count, count);
}

void Archive2::restoreTuple(Type type, uint64_t* values, unsigned count)
{
    p_->requireRestore();
    restoreTupleOf(*p_, type, 'U', values, count, count);
}

unsigned Archive2::restoreTuple(Type type, double* values, unsigned minCount, unsigned maxCount)
{
    p_->requireRestore();
    return restoreTupleOf(*p_, type, 'D', values, minCount, maxCount);
}

bool Archive2::restoreBool()
{
    Private& p = *p_;
    p.requireRestore();
    const Private::Token t = p.valueToken("a boolean value");
    if (t.type != Type::Bool)
        p.corrupt(build("a boolean was expected, found a value of type {}", typeName(t.type)));
    return p.readBool();
}

int64_t Archive2::restoreInt(int64_t min, int64_t max)
{
    Private& p = *p_;
    p.requireRestore();
    const Private::Token t = p.valueToken("an integer value");
    const char k = kindOf(t.type);
    int64_t v;
    if (k == 'i') {
        v = p.readSigned(t.type);
    } else if (k == 'u') {
        const uint64_t u = p.readUnsigned(t.type);
        if (u > uint64_t(std::numeric_limits<int64_t>::max()))
            p.corrupt(build("the value {} is out of range", u));
        v = int64_t(u);
    } else {
        p.corrupt(build("an integer was expected, found a value of type {}", typeName(t.type)));
    }
    if (v < min || v > max)
        p.corrupt(build("the value {} is out of range", v));
    return v;
}

uint64_t Archive2::restoreUInt(uint64_t max)
{
    Private& p = *p_;
    p.requireRestore();
    const Private::Token t = p.valueToken("an integer value");
    const char k = kindOf(t.type);
    uint64_t v;
    if (k == 'u') {
        v = p.readUnsigned(t.type);
    } else if (k == 'i') {
        const int64_t s = p.readSigned(t.type);
        if (s < 0)
            p.corrupt(build("the value {} is out of range", s));
        v = uint64_t(s);
    } else {
        p.corrupt(build("an integer was expected, found a value of type {}", typeName(t.type)));
    }
    if (v > max)
        p.corrupt(build("the value {} is out of range", v));
    return v;
}

double Archive2::restoreDouble()
{
    Private& p = *p_;
    p.requireRestore();
    const Private::Token t = p.valueToken("a real value");
    switch (kindOf(t.type)) {
    case 'f':
    case 'd':
        return p.readReal(t.type);
    case 'i':
        return double(p.readSigned(t.type));
    case 'u':
        return double(p.readUnsigned(t.type));
    default:
        p.corrupt(build("a real number was expected, found a value of type {}", typeName(t.type)));
    }
}

std::string Archive2::restoreBytes()
{
    Private& p = *p_;
    p.requireRestore();
    const Private::Token t = p.valueToken("a string value");
    if (kindOf(t.type) != 's')
        p.corrupt(build("a string was expected, found a value of type {}", typeName(t.type)));
    std::string s;
    p.readBytes(&s);
    return s;
}

} // namespace kelvor
