// The Archive2 API: the lifecycle, labels, object blocks, arrays and typed values of an
// archive, over the byte codec of archivecodec.h. It keeps the stack of open blocks, checks
// that items follow the grammar and that values fit their type, and gathers the warnings.
#include "shared/src/archive.h"

#include "shared/src/archivecodec.h"
#include "shared/src/archivetexts.h"
#include "shared/src/file.h"

#include "base/src/asciitext.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <condition_variable>
#include <cstring>
#include <limits>
#include <mutex>
#include <thread>
#include <type_traits>
#include <vector>

namespace kelvor {

std::atomic<int> Archive2::remapArchiveActive_{0};

namespace {
using Type = Archive2::Type;
using archive_detail::Frame;
using archive_detail::implicitInText;
using archive_detail::intWidth;
using archive_detail::kindOf;
using archive_detail::textRow;
using archive_detail::Tok;
using archive_detail::Token;
using archive_detail::validType;
} // namespace

const char* Archive2::typeName(Type type)
{
    return archive_detail::typeName(type);
}

struct Archive2::Private : archive_detail::Codec {
    bool sixtyFour = true;
    bool preambleDone = false;
    bool cleanedUp = false;
    bool remapCounted = false;
    StringList warnings;
    std::vector<Frame> frames; // the open object blocks and arrays
    bool afterLabel = false;   // saving: a label waits for its item

    Private(shared::Stream* s, State st, Mode m) : Codec(s, st, m) { frames.reserve(64); }

    [[gnu::always_inline]] void requireSave() const
    {
        if (state != State::Save || !writeError.empty()) [[unlikely]]
            refuseSave();
    }
    [[noreturn, gnu::noinline, gnu::cold]] static void refuseUnlabelled()
    {
        throw Exception("An item inside an object block needs a label.");
    }
    [[noreturn, gnu::noinline, gnu::cold]] void refuseSave() const
    {
        if (state != State::Save)
            throw Exception("The archive is not open for saving.");
        throw Exception(writeError);
    }
    void requireRestore() const
    {
        if (state != State::Restore)
            throw Exception("The archive is not open for restoring.");
    }

    void newline() { putNewline(frames.size()); }

    // What a reader would refuse is not written.
    void checkSaveNesting() const
    {
        if (frames.size() >= archive_detail::maxNesting)
            throw Exception(build("The archive cannot nest objects and arrays deeper than {} levels.",
                                  archive_detail::maxNesting));
    }

    // Where an item (value, object block or array) may start, and its Text-mode separator.
    [[gnu::always_inline]] void beginItem()
    {
        requireSave();
        maybeFlush();
        if (afterLabel) {
            afterLabel = false;
            if (mode == Text)
                putByte(' ');
            return;
        }
        if (!frames.empty() && frames.back().kind == 'o') [[unlikely]]
            refuseUnlabelled();
        if (mode == Text) {
            if (frames.empty()) {
                newline();
                return;
            }
            Frame& f = frames.back();
            if (f.rows) {
                // A row of textRow elements on each line.
                const bool first = f.column == 0;
                f.column = uint8_t(f.column + 1 == textRow ? 0 : f.column + 1);
                if (first)
                    newline();
                else
                    putByte(' ');
            } else if (f.inlineText) {
                putByte(' ');
            } else {
                newline();
            }
        }
    }
    // A value's start; in Binary mode after its label or as an array's element (the common
    // cases) only its type code.
    [[gnu::always_inline]] void beginValue(Type t)
    {
        if (mode == Binary && state == State::Save && writeError.empty() &&
            (afterLabel || frames.empty() || frames.back().kind != 'o')) [[likely]] {
            afterLabel = false;
            maybeFlush();
            putByte(uint8_t(t));
            return;
        }
        beginValueAny(t);
    }
    [[gnu::noinline]] void beginValueAny(Type t)
    {
        const bool element = !afterLabel && !frames.empty() && frames.back().kind == 'a';
        beginItem();
        putType(t, mode == Text && element && frames.back().element == t && implicitInText(t));
    }
    // Binary mode, a label that needs no check beyond its code and the open block: room for the
    // label, the value's type code and `payload` bytes, the type code written; null for every
    // other case (the caller then takes the checked path, which also gives the errors).
    [[gnu::always_inline]] char* labelledBinary(const Label& label, Type t, size_t payload)
    {
        if (mode != Binary || state != State::Save || !writeError.empty() || afterLabel ||
            !label.string_ || label.encode_ >= start_ ||
            (!frames.empty() && frames.back().kind == 'a')) [[unlikely]]
            return nullptr;
        maybeFlush();
        char* at = out.extend(1 + 10 + 1 + payload);
        *at++ = char(archive_detail::tagLabel);
        at = packed() ? storeVarint(at, label.encode_) : storeFixed(at, label.encode_, 8);
        *at++ = char(t);
        return at;
    }
    // Gives back the room of labelledBinary that the payload ending at `end` left unused.
    [[gnu::always_inline]] void endLabelled(const char* end)
    {
        out.shrink(size_t(out.data() + out.size() - end));
    }

    // A label that is no null label, checked, and the item after it awaited.
    [[gnu::always_inline]] void putItemLabel(const Label& label)
    {
        requireSave();
        maybeFlush();
        if (label.encode_ == start_ || label.encode_ == finish_ ||
            (!frames.empty() && frames.back().kind == 'a') || afterLabel) [[unlikely]]
            refuseLabel(label);
        putLabel(label.encode_, label.string_, frames.size());
        afterLabel = true;
    }
    [[noreturn, gnu::noinline, gnu::cold]] void refuseLabel(const Label& label) const
    {
        if (label.encode_ == start_ || label.encode_ == finish_)
            throw Exception(build("The label code {} is reserved.", label.encode_));
        if (!frames.empty() && frames.back().kind == 'a')
            throw Exception(
                build("The label \"{}\" cannot be written inside an array.", label.string_));
        throw Exception(build("The label \"{}\" follows a label that has no item.", label.string_));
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
            if (const auto* file = dynamic_cast<const shared::File*>(p.stream))
                p.source = file->filename();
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
        // An archive left with open blocks gets no integrity check, so it never reads as whole.
        if (p.frames.empty())
            p.writeIntegrity();
        p.flushOut();
    } else if (p.state == State::Restore) {
        if (p.preambleDone && p.frames.empty()) {
            try {
                p.checkIntegrity();
            } catch (...) {
                p.releaseInput();
                throw;
            }
        }
        p.releaseInput();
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
    p_->dropLookAhead();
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
        p.putModeMark(mode);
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
    return p_->position();
}

bool Archive2::readFailed() const
{
    return p_->failed;
}

bool Archive2::restMatchesIntegrity()
{
    Private& p = *p_;
    p.requireRestore();
    if (!p.frames.empty())
        throw Exception("The archive has open blocks; its integrity is checked between top-level "
                        "items.");
    return p.preambleDone && p.restMatchesIntegrity();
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
    if (!label.string_)
        return false;
    p_->putItemLabel(label);
    return true;
}

uint64_t Archive2::restoreLabel()
{
    Private& p = *p_;
    p.requireRestore();
    if (!p.frames.empty() && p.mode == Binary && !p.pending && p.inEnd - p.inPos > 10)
        [[likely]] {
        // Inside a block in Binary mode: a label or the block's end straight from the
        // look-ahead. A reserved code is read again below, which gives its error.
        const size_t at = p.inPos;
        const unsigned c = static_cast<uint8_t>(p.in[at]);
        if (c == archive_detail::tagLabel) {
            ++p.inPos;
            const uint64_t code = p.getCount("a label code");
            if (code < start_) [[likely]]
                return code;
            p.inPos = at;
        } else if (c == archive_detail::tagEnd && p.frames.back().kind == 'o') {
            ++p.inPos;
            return finish_;
        }
    }
    uint64_t code = 0;
    const Token t = p.frames.empty() ? p.topLevelToken(&code) : p.nextToken(true, &code);
    if (t.kind == Tok::Label)
        return code;
    if (t.kind == Tok::End && !p.frames.empty() && p.frames.back().kind == 'o') {
        p.checkEnd(t, 'o');
        return finish_;
    }
    p.unexpected(t, "a label");
}

void Archive2::startObjectSave(const std::type_info&)
{
    Private& p = *p_;
    p.requireSave();
    p.checkSaveNesting();
    p.beginItem();
    p.putObjectStart();
    p.frames.push_back({'o', false, Type::Object});
}

void Archive2::stopObjectSave(bool abnormal) noexcept
{
    Private& p = *p_;
    try {
        if (!p.frames.empty() && p.frames.back().kind == 'o')
            p.frames.pop_back();
        p.afterLabel = false;
        p.putObjectEnd(abnormal, p.frames.size());
    } catch (...) {
        if (p.writeError.empty())
            p.writeError = "Out of memory while writing the archive.";
    }
}

void Archive2::startObjectRestore()
{
    Private& p = *p_;
    p.requireRestore();
    const Token t = p.nextToken(false);
    if (t.kind != Tok::Object)
        p.unexpected(t, "an object block");
    p.checkNesting(p.frames.size());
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
    p_->skipItem(p_->frames.size());
    return true;
}

// ---- arrays ---------------------------------------------------------------------------------

void Archive2::startArraySave(uint64_t count, Type elementType, ArrayFormat format)
{
    Private& p = *p_;
    if (!validType(unsigned(elementType)))
        throw Exception(build("{} is not an archive type code.", unsigned(elementType)));
    p.requireSave();
    p.checkSaveNesting();
    p.beginItem();
    bool inlineText = format == Inline;
    bool rows = false;
    if (format == Auto) {
        const char k = kindOf(elementType);
        const bool number = k == 'b' || k == 'i' || k == 'u' || k == 'f' || k == 'd';
        const bool tuple = k == 'D' || k == 'I' || k == 'U';
        inlineText = (number && count <= textRow) || (tuple && count <= 4);
        rows = number && !inlineText;
    }
    p.putArrayStart(elementType, count);
    p.frames.push_back({'a', inlineText, elementType, rows});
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
        p.putArrayEnd(inlineText, p.frames.size());
    } catch (...) {
        if (p.writeError.empty())
            p.writeError = "Out of memory while writing the archive.";
    }
}

uint64_t Archive2::startArrayRestore()
{
    Private& p = *p_;
    p.requireRestore();
    const Token t = p.nextToken(false);
    if (t.kind != Tok::Array)
        p.unexpected(t, "an array");
    p.checkNesting(p.frames.size());
    return p.arrayHeader(p.frames);
}

bool Archive2::checkArray()
{
    Private& p = *p_;
    p.requireRestore();
    if (p.frames.empty() || p.frames.back().kind != 'a')
        throw Exception("checkArray() is called outside an array.");
    if (p.mode == Binary && !p.pending && p.inEnd - p.inPos > 10) [[likely]] {
        // A Binary element starts with a type code: left in the look-ahead for its own read,
        // which takes it as the token it is. The array's end is taken here.
        const unsigned c = static_cast<uint8_t>(p.in[p.inPos]);
        if (c < 42 && archive_detail::typeTable[c].kind)
            return true;
        if (c == archive_detail::tagEnd) {
            ++p.inPos;
            p.frames.pop_back();
            return false;
        }
    }
    const Token t = p.nextToken(false, nullptr, p.implicitElement(p.frames.back()));
    switch (t.kind) {
    case Tok::End:
        p.checkEnd(t, 'a');
        p.frames.pop_back();
        return false;
    case Tok::Value:
    case Tok::Object:
    case Tok::Array:
        p.pending = t;
        return true;
    default:
        p.unexpected(t, "an array element");
    }
}

// ---- whole arrays of numbers ----------------------------------------------------------------

namespace {
// The most bytes a Binary element of type T takes: its type code and payload.
template <typename T>
constexpr size_t mostElementBytes = 1 + (std::is_floating_point_v<T> ? 8 : 10);
// Elements saved between two checks of the output buffer.
constexpr uint64_t numberRun = 4096;
} // namespace

template <typename T>
void Archive2::saveNumbers(const T* values, uint64_t count)
{
    constexpr Type type = archive::baseTypeCode<T>();
    ArraySave array(*this, count, type, Auto);
    Private& p = *p_;
    if (p.mode == Text) {
        for (uint64_t i = 0; i < count; ++i)
            archive::saveBaseType(*this, values[i]);
        return;
    }
    const bool packed = p.packed();
    for (uint64_t i = 0; i < count;) {
        p.requireSave();
        p.maybeFlush();
        const uint64_t n = std::min(count - i, numberRun);
        const size_t room = size_t(n) * mostElementBytes<T>;
        char* const start = p.out.extend(room);
        char* at = start;
        for (const T* v = values + i; v != values + i + n; ++v) {
            *at++ = char(type);
            if constexpr (std::is_floating_point_v<T>) {
                uint64_t bits;
                std::memcpy(&bits, v, 8);
                at = Private::storeFixed(at, bits, 8);
            } else if (!packed) {
                at = Private::storeFixed(at, uint64_t(*v), sizeof(T));
            } else if constexpr (std::is_signed_v<T>) {
                at = Private::storeVarint(at, Private::zigzag(int64_t(*v)));
            } else {
                at = Private::storeVarint(at, uint64_t(*v));
            }
        }
        p.out.shrink(room - size_t(at - start));
        i += n;
    }
}

template <typename T>
void Archive2::restoreNumbers(std::vector<T>& values)
{
    constexpr Type type = archive::baseTypeCode<T>();
    Private& p = *p_;
    values.clear();
    // The count is only a hint, and a reserve from it costs more than the growth it saves.
    startArrayRestore();
    const bool packed = p.packed();
    for (;;) {
        // Binary elements of the array's own type straight from the look-ahead; a BytePack
        // integer of one byte (below 0x80) fits every width.
        if (p.mode == Binary && !p.pending) {
            size_t at = p.inPos;
            if (std::is_floating_point_v<T> || !packed) {
                // Fixed-width elements: the run of them that the look-ahead holds whole, found
                // by their type codes, then decoded in one loop.
                constexpr size_t stride = 1 + (std::is_floating_point_v<T> ? 8 : sizeof(T));
                const size_t whole = (p.inEnd - at) / stride;
                size_t n = 0;
                while (n < whole && static_cast<uint8_t>(p.in[at + n * stride]) == uint8_t(type))
                    ++n;
                if (n > 0) {
                    const size_t old = values.size();
                    values.resize(old + n);
                    T* out = values.data() + old;
                    const char* b = p.in.data() + at + 1;
                    for (size_t i = 0; i < n; ++i, b += stride) {
                        if constexpr (std::is_floating_point_v<T>)
                            out[i] = std::bit_cast<double>(Private::loadFixed(b, 8));
                        else
                            out[i] = T(Private::loadFixed(b, sizeof(T)));
                    }
                    at += n * stride;
                }
            } else {
                // BytePack integers: the run of elements of one-byte varints that the
                // look-ahead holds, then decoded in one loop.
                const size_t whole = (p.inEnd - at) / 2;
                const char* b = p.in.data() + at;
                size_t n = 0;
                while (n < whole && static_cast<uint8_t>(b[2 * n]) == uint8_t(type) &&
                       !(static_cast<uint8_t>(b[2 * n + 1]) & 0x80))
                    ++n;
                if (n > 0) {
                    const size_t old = values.size();
                    values.resize(old + n);
                    T* out = values.data() + old;
                    for (size_t i = 0; i < n; ++i) {
                        const uint64_t u = static_cast<uint8_t>(b[2 * i + 1]);
                        if constexpr (std::is_signed_v<T>)
                            out[i] = T(int64_t(u >> 1) ^ -int64_t(u & 1));
                        else
                            out[i] = T(u);
                    }
                    at += 2 * n;
                }
            }
            while (p.inEnd - at >= mostElementBytes<T> &&
                   static_cast<uint8_t>(p.in[at]) == uint8_t(type)) {
                const char* b = p.in.data() + at + 1;
                if constexpr (std::is_floating_point_v<T>) {
                    values.push_back(std::bit_cast<double>(Private::loadFixed(b, 8)));
                    at += 9;
                } else if (packed && !(static_cast<uint8_t>(*b) & 0x80)) {
                    const uint64_t u = static_cast<uint8_t>(*b);
                    if constexpr (std::is_signed_v<T>)
                        values.push_back(T(int64_t(u >> 1) ^ -int64_t(u & 1)));
                    else
                        values.push_back(T(u));
                    at += 2;
                } else {
                    p.inPos = at + 1;
                    if constexpr (std::is_signed_v<T>)
                        values.push_back(T(p.readSigned(type)));
                    else
                        values.push_back(T(p.readUnsigned(type)));
                    at = p.inPos;
                }
            }
            p.inPos = at;
        }
        if (!checkArray())
            return;
        T e{};
        archive::restoreBaseType(*this, e);
        values.push_back(e);
    }
}

template void Archive2::saveNumbers(const double*, uint64_t);
template void Archive2::saveNumbers(const int32_t*, uint64_t);
template void Archive2::saveNumbers(const uint32_t*, uint64_t);
template void Archive2::saveNumbers(const int64_t*, uint64_t);
template void Archive2::saveNumbers(const uint64_t*, uint64_t);
template void Archive2::restoreNumbers(std::vector<double>&);
template void Archive2::restoreNumbers(std::vector<int32_t>&);
template void Archive2::restoreNumbers(std::vector<uint32_t>&);
template void Archive2::restoreNumbers(std::vector<int64_t>&);
template void Archive2::restoreNumbers(std::vector<uint64_t>&);

// ---- values ---------------------------------------------------------------------------------

void Archive2::saveBool(bool value)
{
    Private& p = *p_;
    p.beginValue(Type::Bool);
    p.putBool(value);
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
    p.putInt(type, value);
}

void Archive2::saveUInt(Type type, uint64_t value)
{
    Private& p = *p_;
    if (kindOf(type) != 'u')
        throw Exception(build("saveUInt cannot write a value of type {}.", typeName(type)));
    if (const unsigned w = intWidth(type); w < 8 && value >> (8 * w))
        throw Exception(build("{} does not fit a value of type {}.", value, typeName(type)));
    p.beginValue(type);
    p.putUInt(type, value);
}

void Archive2::saveFloat(float value)
{
    Private& p = *p_;
    p.beginValue(Type::Float);
    p.putFloat(value);
}

void Archive2::saveDouble(double value)
{
    Private& p = *p_;
    p.beginValue(Type::Double);
    p.putDouble(value);
}

void Archive2::saveLabelled(const Label& label, double value)
{
    Private& p = *p_;
    if (char* at = p.labelledBinary(label, Type::Double, 8)) [[likely]] {
        uint64_t bits;
        std::memcpy(&bits, &value, 8);
        p.endLabelled(Private::storeFixed(at, bits, 8));
        return;
    }
    if (label.string_)
        p.putItemLabel(label);
    p.beginValue(Type::Double);
    p.putDouble(value);
}

void Archive2::saveLabelled(const Label& label, Type type, int64_t value)
{
    Private& p = *p_;
    if (kindOf(type) == 'i') [[likely]] {
        const unsigned w = intWidth(type);
        const int64_t lim = w < 8 ? int64_t(1) << (8 * w - 1) : 0;
        if (w == 8 || (value >= -lim && value < lim)) {
            if (char* at = p.labelledBinary(label, type, 10)) [[likely]] {
                if (type == Type::Int8 || !p.packed())
                    at = Private::storeFixed(at, uint64_t(value), w);
                else
                    at = Private::storeVarint(at, Private::zigzag(value));
                p.endLabelled(at);
                return;
            }
        }
    }
    if (label.string_)
        p.putItemLabel(label);
    saveInt(type, value);
}

void Archive2::saveLabelled(const Label& label, Type type, uint64_t value)
{
    Private& p = *p_;
    if (kindOf(type) == 'u') [[likely]] {
        const unsigned w = intWidth(type);
        if (w == 8 || !(value >> (8 * w))) {
            if (char* at = p.labelledBinary(label, type, 10)) [[likely]] {
                if (type == Type::UInt8 || !p.packed())
                    at = Private::storeFixed(at, value, w);
                else
                    at = Private::storeVarint(at, value);
                p.endLabelled(at);
                return;
            }
        }
    }
    if (label.string_)
        p.putItemLabel(label);
    saveUInt(type, value);
}

void Archive2::saveLabelled(const Label& label, bool value)
{
    Private& p = *p_;
    if (char* at = p.labelledBinary(label, Type::Bool, 1)) [[likely]] {
        *at++ = char(value ? 1 : 0);
        p.endLabelled(at);
        return;
    }
    if (label.string_)
        p.putItemLabel(label);
    saveBool(value);
}

void Archive2::saveLabelled(const Label& label, const QString& value)
{
    Private& p = *p_;
    // A short ASCII text is narrowed straight into the buffer behind its count; a text that is
    // not ASCII gives its room back and goes the long way.
    if (const qsizetype n = value.size(); n <= archive_detail::shortText && p.mode == Binary) {
        p.requireSave();
        p.maybeFlush();
        const size_t before = p.out.size();
        if (char* at = p.labelledBinary(label, Type::QString, 10 + size_t(n))) [[likely]] {
            at = p.packed() ? Private::storeVarint(at, uint64_t(n))
                            : Private::storeFixed(at, uint64_t(n), 8);
            if (kelvor::narrowAscii(value, at)) [[likely]] {
                p.endLabelled(at + n);
                return;
            }
            p.out.shrink(p.out.size() - before);
        }
    }
    if (label.string_)
        p.putItemLabel(label);
    archive::saveBaseType(*this, value);
}

void Archive2::saveBytes(Type type, const char* data, size_t size)
{
    Private& p = *p_;
    if (kindOf(type) != 's')
        throw Exception(build("saveBytes cannot write a value of type {}.", typeName(type)));
    p.beginValue(type);
    p.putBytes(data, size);
}

namespace {
// Copies the bytes of count doubles. A bounded memcpy of a variable size compiles to
// `rep movsq`, whose start-up costs more than the whole copy of a vector or a tensor: up to
// eight components are two pairs of fixed-size copies that may overlap.
[[gnu::always_inline]] inline void copyComponents(void* toBytes, const void* fromBytes,
                                                  unsigned count)
{
    char* to = static_cast<char*>(toBytes);
    const char* from = static_cast<const char*>(fromBytes);
    const size_t n = 8 * size_t(count);
    if (count >= 4 && count <= 8) {
        char head[32], tail[32];
        std::memcpy(head, from, 32);
        std::memcpy(tail, from + n - 32, 32);
        std::memcpy(to, head, 32);
        std::memcpy(to + n - 32, tail, 32);
    } else if (count >= 2 && count < 4) {
        char head[16], tail[16];
        std::memcpy(head, from, 16);
        std::memcpy(tail, from + n - 16, 16);
        std::memcpy(to, head, 16);
        std::memcpy(to + n - 16, tail, 16);
    } else if (count == 1) {
        std::memcpy(to, from, 8);
    } else if (count > 8) {
        for (size_t k = 0; k < n; k += 8)
            std::memcpy(to + k, from + k, 8);
    }
}

template <typename P, typename T>
void saveTupleOf(P& p, Type type, char kind, const T* values, unsigned count)
{
    if (kindOf(type) != kind || count > 255)
        throw Exception(build("saveTuple cannot write {} components as a value of type {}.", count,
                              Archive2::typeName(type)));
    p.beginValue(type);
    if constexpr (std::is_same_v<T, double> && std::endian::native == std::endian::little) {
        // Binary doubles are their bytes: the count, then one copy.
        if (p.mode == Archive2::Binary) {
            char* at = p.out.extend(1 + 8 * size_t(count));
            *at = char(uint8_t(count));
            copyComponents(at + 1, values, count);
            return;
        }
    }
    p.putTuple(values, count);
}

template <typename P, typename T>
unsigned restoreTupleOf(P& p, Type type, char kind, T* values, unsigned minCount, unsigned count)
{
    if constexpr (std::is_same_v<T, double> && std::endian::native == std::endian::little) {
        // A Binary tuple of the type asked for, with a count that fits, lying in the look-ahead
        // whole: its type code, count and components in one step. Anything else, and every
        // error, below.
        if (kind == 'D' && kindOf(type) == 'D' && p.mode == Archive2::Binary && !p.pending &&
            p.inEnd - p.inPos >= 2 + 8 * size_t(count)) {
            const char* b = p.in.data() + p.inPos;
            const unsigned stored = static_cast<uint8_t>(b[1]);
            if (static_cast<uint8_t>(b[0]) == uint8_t(type) && stored >= minCount &&
                stored <= count) {
                copyComponents(values, b + 2, stored);
                p.inPos += 2 + 8 * size_t(stored);
                return stored;
            }
        }
    }
    const auto t = p.valueToken("a value");
    if (t.type != type)
        p.corrupt(build("a value of type {} was expected, found {}", Archive2::typeName(type),
                        Archive2::typeName(t.type)));
    const unsigned stored = p.tupleCount();
    if constexpr (std::is_same_v<T, double> && std::endian::native == std::endian::little) {
        // Binary components that fit and lie in the look-ahead whole: one copy.
        if (p.mode == Archive2::Binary && stored >= minCount && stored <= count &&
            p.inEnd - p.inPos >= 8 * size_t(stored)) {
            copyComponents(values, p.in.data() + p.inPos, stored);
            p.inPos += 8 * size_t(stored);
            return stored;
        }
    }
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
    const Token t = p.valueToken("a boolean value");
    if (t.type != Type::Bool)
        p.corrupt(build("a boolean was expected, found a value of type {}", typeName(t.type)));
    return p.readBool();
}

int64_t Archive2::restoreInt(int64_t min, int64_t max)
{
    Private& p = *p_;
    p.requireRestore();
    const Token t = p.valueToken("an integer value");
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
    const Token t = p.valueToken("an integer value");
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
    const Token t = p.valueToken("a real value");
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
    const Token t = p.valueToken("a string value");
    if (kindOf(t.type) != 's')
        p.corrupt(build("a string was expected, found a value of type {}", typeName(t.type)));
    std::string s;
    if (p.mode == Binary) {
        const uint64_t n = p.getCount("a string length");
        if (SpareTexts* spare = SpareTexts::lentTo(this))
            spare->lend(s, n);
        p.takeBytes(&s, n, "a string");
        return s;
    }
    p.readBytes(&s);
    return s;
}

// ---- Spare texts ----

namespace {
// The open SpareTexts and the archive it lends to (the archive is compared first, so that a
// thread reading another archive never looks at the SpareTexts itself).
std::atomic<SpareTexts*> openSpareTexts{nullptr};
std::atomic<const Archive2*> spareTextsArchive{nullptr};
thread_local SpareTexts* collectingSpareTexts = nullptr;

// Empty runs (their blocks) kept from one restore to the next, so that the runs of a restore
// do not fault in fresh pages every time; at most idleRunsKept of them. Only the open
// SpareTexts uses them.
constexpr std::size_t idleRunsKept = 128;
std::vector<std::vector<std::string>>& idleRuns()
{
    static auto* runs = new std::vector<std::vector<std::string>>;
    return *runs;
}

// Keeps the emptied run for the next one needed, within the limit (else it is freed).
void retireRun(std::vector<std::string>& r) noexcept
{
    std::vector<std::vector<std::string>>& idle = idleRuns();
    r.clear();
    if (idle.size() < idle.capacity())
        idle.push_back(std::move(r)); // within the reserve: no allocation
}
} // namespace

SpareTexts::SpareTexts(const Archive2& archive) noexcept
{
    SpareTexts* none = nullptr;
    if (!openSpareTexts.compare_exchange_strong(none, this))
        return;
    open_ = true;
    spareTextsArchive.store(&archive);
    collectingSpareTexts = this;
    try {
        idleRuns().reserve(idleRunsKept);
    } catch (...) {
        // no room for idle runs: emptied ones are freed
    }
}

SpareTexts::~SpareTexts()
{
    if (!open_)
        return;
    // The texts left are freed; their runs wait for the next restore.
    for (Runs& kept : texts_)
        for (std::vector<std::string>& r : kept)
            retireRun(r);
    spareTextsArchive.store(nullptr);
    collectingSpareTexts = nullptr;
    openSpareTexts.store(nullptr);
}

SpareTexts* SpareTexts::collecting() noexcept
{
    return collectingSpareTexts;
}

SpareTexts* SpareTexts::lentTo(const Archive2* archive) noexcept
{
    if (spareTextsArchive.load(std::memory_order_relaxed) != archive || !archive)
        return nullptr;
    return openSpareTexts.load(std::memory_order_relaxed);
}

unsigned SpareTexts::classOf(uint64_t size) noexcept
{
    return unsigned(std::bit_width(size)) - 1 - firstClass;
}

void SpareTexts::keep(std::string& text) noexcept
{
    const size_t capacity = text.capacity();
    if (capacity < (size_t(1) << firstClass) || capacity >= (size_t(1) << (firstClass + classes)) ||
        bytes_ + capacity > keptBytes)
        return;
    Runs& kept = texts_[classOf(capacity)];
    try {
        if (kept.empty() || kept.back().size() == run) {
            std::vector<std::vector<std::string>>& idle = idleRuns();
            std::vector<std::string> fresh;
            if (!idle.empty()) {
                fresh = std::move(idle.back());
                idle.pop_back();
            } else {
                fresh.reserve(run);
            }
            kept.push_back(std::move(fresh));
        }
    } catch (...) {
        return; // no memory for a run: the text is freed as usual
    }
    kept.back().push_back(std::move(text)); // within the run's reserve
    bytes_ += capacity;
}

void SpareTexts::lend(std::string& text, uint64_t size) noexcept
{
    if (size < (uint64_t(1) << firstClass) || size >= (uint64_t(1) << (firstClass + classes)))
        return;
    // Only blocks of the size's own class: below twice the size.
    Runs& kept = texts_[classOf(size)];
    if (kept.empty() || kept.back().back().capacity() < size)
        return;
    std::vector<std::string>& last = kept.back();
    bytes_ -= last.back().capacity();
    text = std::move(last.back());
    last.pop_back();
    if (last.empty()) {
        retireRun(last);
        kept.pop_back();
    }
    text.clear();
}

// ---- Continuation threads ----

namespace archive_utility {

namespace {

// A continuation thread: it waits for a call, runs it, and waits again.
struct StackWorker {
    struct Call {
        void (*task)(void*);
        void* context;
        bool done;
        bool retired; // the worker has ended: the caller deletes it
    };
    std::mutex mutex;
    std::condition_variable wake;
    Call* call = nullptr;
};

// The idle continuation threads. A chain of continuations holds one thread per 512 levels at
// once; up to keptWorkers are kept for the next call (each with its stack), the others end.
class StackPool {
public:
    static constexpr std::size_t keptWorkers = 16;

    StackWorker* take()
    {
        {
            std::lock_guard lock(mutex_);
            if (!idle_.empty()) {
                StackWorker* w = idle_.back();
                idle_.pop_back();
                return w;
            }
        }
        auto w = std::make_unique<StackWorker>();
        std::thread([this, p = w.get()] { serve(p); }).detach();
        return w.release();
    }

private:
    void serve(StackWorker* w)
    {
        for (;;) {
            StackWorker::Call* call = nullptr;
            {
                std::unique_lock lock(w->mutex);
                w->wake.wait(lock, [w] { return w->call != nullptr; });
                call = w->call;
            }
            call->task(call->context);
            // Idle again before the caller sees the call done, so that its next continuation
            // finds this thread. A kept worker wakes the caller once its locks are let go (the
            // caller then takes the lock at once instead of waking to wait for it); a retired
            // one wakes it within them, as the caller deletes the worker once it sees the call
            // done.
            std::unique_lock pool(mutex_);
            std::unique_lock lock(w->mutex);
            const bool kept = idle_.size() < keptWorkers;
            if (kept)
                idle_.push_back(w);
            w->call = nullptr;
            call->retired = !kept;
            call->done = true;
            if (!kept) {
                w->wake.notify_all();
                return;
            }
            lock.unlock();
            pool.unlock();
            w->wake.notify_all();
        }
    }

    std::mutex mutex_;
    std::vector<StackWorker*> idle_;
};

// Never destroyed: idle workers wait on it until the process ends.
StackPool& stackPool()
{
    static StackPool* pool = new StackPool;
    return *pool;
}

} // namespace

void runOnStackThread(void (*task)(void*), void* context)
{
    StackWorker* w = stackPool().take();
    StackWorker::Call call{task, context, false, false};
    {
        std::unique_lock lock(w->mutex);
        w->call = &call;
        // Woken with the lock let go, the worker takes it at once.
        lock.unlock();
        w->wake.notify_all();
        lock.lock();
        w->wake.wait(lock, [&call] { return call.done; });
    }
    if (call.retired)
        delete w;
}

} // namespace archive_utility

} // namespace kelvor
