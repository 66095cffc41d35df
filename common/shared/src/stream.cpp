// The line operations of the stream base, the forwarding wrapper and the in-memory stream.
#include "shared/src/stream.h"

#include "base/src/baseexception.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>

namespace shared {

namespace {
// Step in which readString and readAll grow their result, so memory follows the bytes that arrive
// rather than the size asked for.
constexpr uint64_t chunk = 64 * 1024;
} // namespace

bool Stream::endl()
{
    return write("\n", 1) == 1;
}

// A null text counts as an empty one: nothing is written and the result is true.
bool Stream::writeChar(const char* text)
{
    if (!text)
        return true;
    const uint64_t n = std::strlen(text);
    return write(text, n) == n;
}

bool Stream::writeStringEndl(const std::string& s)
{
    return writeString(s) && endl();
}

// Short reads are continued; only a read of 0 bytes ends the loop early, so the result may be
// shorter than size. For size 100000 the first request is 65536 bytes and, if that is filled, the
// next 34464.
std::string Stream::readString(uint64_t size)
{
    std::string out;
    while (out.size() < size) {
        const uint64_t want = std::min<uint64_t>(size - out.size(), chunk);
        const size_t old = out.size();
        out.resize(old + want);
        const uint64_t got = read(out.data() + old, want);
        out.resize(old + std::min(got, want));
        if (got == 0)
            break;
    }
    return out;
}

// Appends to out without clearing it, and keeps the delimiter. Reading single bytes leaves
// everything after the delimiter in the stream. A max of 0 means no limit; false means that not
// one byte could be read.
bool Stream::readUntil(char delimiter, uint64_t max, std::string& out)
{
    uint64_t n = 0;
    char c = 0;
    while (read(&c, 1) == 1) {
        out.push_back(c);
        ++n;
        if (c == delimiter || (max != 0 && n >= max))
            break;
    }
    return n > 0;
}

// The '\n' stays in the result, which tells a blank line ("\n") from the end of the stream (an
// empty string).
std::string Stream::readLine(uint64_t maxSize)
{
    std::string out;
    readUntil('\n', maxSize, out);
    return out;
}

std::tuple<std::string, char> Stream::readWord(const std::string& separators, uint64_t maxSize)
{
    std::string word;
    char c = 0;
    // Leading separators.
    for (;;) {
        if (read(&c, 1) != 1)
            return {word, '\0'};
        if (separators.find(c) == std::string::npos)
            break;
    }
    word.push_back(c);
    for (;;) {
        // Checked before the next read, so the byte after a full word stays unread. '\0' thus
        // stands for both the limit and the end of the stream; a separator that ends a word is
        // consumed and returned.
        if (maxSize != 0 && word.size() >= maxSize)
            return {word, '\0'};
        if (read(&c, 1) != 1)
            return {word, '\0'};
        if (separators.find(c) != std::string::npos)
            return {word, c};
        word.push_back(c);
    }
}

std::string Stream::readAll()
{
    std::string out;
    for (;;) {
        const size_t old = out.size();
        out.resize(old + chunk);
        const uint64_t got = read(out.data() + old, chunk);
        out.resize(old + std::min(got, chunk));
        if (got == 0)
            break;
    }
    return out;
}

// With a limit of 5, "abcde\r\n" fits the 7 bytes read and passes, while "abcdef\n" strips to 6
// and throws. A limit of 0 admits only empty lines. A last line without '\n' still counts.
StringList Stream::readAllLines(uint64_t maxLineSize)
{
    StringList lines;
    for (;;) {
        std::string line;
        // One byte more than the limit, and "\r\n": a line of the limit's length still ends.
        if (!readUntil('\n', maxLineSize + 2, line))
            break;
        std::string text = stripLineEnd(line);
        if (text.size() > maxLineSize)
            throw Exception(IString(fmt::format("Line {} is longer than {} bytes.",
                                                lines.size() + 1, maxLineSize)));
        lines.push_back(std::move(text));
    }
    return lines;
}

// Removes one line end at most; a '\r' goes only when '\n' follows it, so "a\r" stays whole.
std::string stripLineEnd(const std::string& line)
{
    size_t n = line.size();
    if (n > 0 && line[n - 1] == '\n') {
        --n;
        if (n > 0 && line[n - 1] == '\r')
            --n;
    }
    return line.substr(0, n);
}

Stream& operator<<(Stream& stream, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    stream.write(bytes.constData(), uint64_t(bytes.size()));
    return stream;
}

// StreamWrapper

StreamWrapper::StreamWrapper(IStream* target) : Stream(target ? target->mode() : Read)
{
    setTarget(target);
}

StreamWrapper::~StreamWrapper()
{
    if (target_)
        target_->aboutToDestruct.disconnect(this);
}

uint64_t StreamWrapper::read(char* buffer, uint64_t size, uint64_t hint)
{
    if (target_)
        return target_->read(buffer, size, hint);
    return Stream::read(buffer, size, hint);
}

uint64_t StreamWrapper::write(const char* data, uint64_t size)
{
    if (target_)
        return target_->write(data, size);
    return Stream::write(data, size);
}

IStream* StreamWrapper::setTarget(IStream* target)
{
    IStream* previous = target_;
    if (previous == target)
        return previous;
    // Otherwise the old target's destruction would later clear target_ while it points to the new
    // one. The previous target is returned, not deleted.
    if (previous)
        previous->aboutToDestruct.disconnect(this);
    target_ = target;
    if (target_)
        target_->aboutToDestruct.connect(this, &StreamWrapper::onTargetAboutToDestruct);
    return previous;
}

void StreamWrapper::onTargetDestruct()
{
    // From here read and write fall back to Stream, and setTarget no longer touches the dead
    // object.
    target_ = nullptr;
}

void StreamWrapper::onTargetAboutToDestruct(Connector*)
{
    onTargetDestruct();
}

// StreamBuffer

uint64_t StreamBuffer::read(char* buffer, uint64_t size, uint64_t)
{
    if (pos_ >= data_.size())
        return 0;
    const uint64_t n = std::min<uint64_t>(size, data_.size() - pos_);
    std::memcpy(buffer, data_.data() + pos_, n);
    pos_ += n;
    return n;
}

// Overwrites from pos_ and grows the data only past its end. Reading shares pos_, so reading back
// needs setPos first.
uint64_t StreamBuffer::write(const char* data, uint64_t size)
{
    if (size == 0)
        return 0;
    const uint64_t end = pos_ + size;
    if (end > data_.size())
        data_.resize(end);
    std::memcpy(data_.data() + pos_, data, size);
    pos_ = end;
    return size;
}

bool StreamBuffer::setPos(uint64_t pos)
{
    // The end itself is allowed, for appending.
    if (pos > data_.size())
        return false;
    pos_ = pos;
    return true;
}

bool StreamBuffer::readUntil(char delimiter, uint64_t max, std::string& out)
{
    if (pos_ >= data_.size())
        return false;
    uint64_t avail = data_.size() - pos_;
    if (max != 0)
        avail = std::min(avail, max);
    const char* start = data_.data() + pos_;
    const void* hit = std::memchr(start, delimiter, avail);
    // In "ab\ncd" from 0, n is 3 with the delimiter; with max 2 there is no hit and n is 2.
    const uint64_t n = hit ? uint64_t(static_cast<const char*>(hit) - start) + 1 : avail;
    out.append(start, n);
    pos_ += n;
    return true;
}

} // namespace shared
