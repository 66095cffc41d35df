// The byte stream interface through which save files, results, data files and listings move,
// the stream base with its defaults and line operations, the forwarding wrapper, an in-memory
// stream, and operator<< that writes a formatted value into any stream.
#pragma once

#include "shared/src/signal.h"

#include "base/src/build.h"
#include "base/src/istring.h"

#include <QtCore/QString>

#include <cstdint>
#include <string>
#include <tuple>

namespace shared {

// The longest line a text reader takes, the size limit of a data file (256 MiB): a longer line
// is an error, not an allocation.
constexpr uint64_t maxTextLine = uint64_t(256) << 20;

// A stream announces its destruction through its Connector part (aboutToDestruct), so whoever
// holds a pointer to it can forget it in time.
class IStream : public Connector {
public:
    enum Mode { Read = 0, Write = 1, Both = 2 };

    virtual bool mode(Mode m) = 0;
    virtual Mode mode() const = 0;
    // Reads at most size bytes into buffer; the third argument is a hint the stream may ignore.
    // Returns the number of bytes read.
    virtual uint64_t read(char* buffer, uint64_t size, uint64_t hint = 0) = 0;
    // Returns the number of bytes written.
    virtual uint64_t write(const char* data, uint64_t size) = 0;
    virtual bool flush() = 0;
    virtual bool atEnd() const = 0;
    virtual uint64_t getPos() const = 0;
    virtual bool setPos(uint64_t pos) = 0;
    // The text of the last failure; empty when none happened.
    virtual const std::string error() const = 0;
    virtual ~IStream() = default;

    // Writes the string's bytes; true when all of them were written.
    bool writeString(const std::string& s) { return write(s.data(), s.size()) == s.size(); }
};

// The stream base: reading and writing are "not supported" (0 bytes, with the reason in
// error()), nothing is positioned, and the line operations are built on read and write.
// error() keeps the text of the last failure until the next failure or setError replaces it.
class Stream : public IStream {
public:
    explicit Stream(Mode m) : mode_(m) {}
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    bool mode(Mode m) override
    {
        mode_ = m;
        return true;
    }
    Mode mode() const override { return mode_; }
    uint64_t read(char*, uint64_t, uint64_t = 0) override
    {
        error_ = "Read not supported.";
        return 0;
    }
    uint64_t write(const char*, uint64_t) override
    {
        error_ = "Write not supported.";
        return 0;
    }
    bool flush() override { return false; }
    bool atEnd() const override { return false; }
    uint64_t getPos() const override { return 0; }
    bool setPos(uint64_t) override { return false; }
    const std::string error() const override { return error_; }
    ~Stream() override = default;

    void setError(const std::string& text) { error_ = text; }

    // Line operations. Lines end at "\n"; a "\r" before it is an ordinary byte.
    bool endl();                                // writes "\n"
    bool writeChar(const char* text);           // writes a NUL-terminated text
    bool writeStringEndl(const std::string& s); // writes s, then "\n"
    // Up to size bytes (fewer at the end of the stream).
    std::string readString(uint64_t size);
    // One line, its line end kept exactly as read ("\n", "\r\n", or none at the end of the
    // stream or when maxSize bytes were read first; maxSize 0 means no limit). Use
    // stripLineEnd for the bare text. An empty result means the end of the stream.
    std::string readLine(uint64_t maxSize = 0);
    // Skips leading bytes that are in separators, then reads until a separator byte or the end
    // (or maxSize bytes; 0 = no limit). Returns the word and the separator that ended it (the
    // separator is consumed; '\0' at the end of the stream).
    std::tuple<std::string, char> readWord(const std::string& separators, uint64_t maxSize = 0);
    // Everything up to the end of the stream.
    std::string readAll();
    // readLine until the end, each line without its line end (see stripLineEnd); a last line
    // without a line end is kept, no empty line is added after a final line end. A line longer
    // than maxLineSize bytes (its line end not counted) raises Exception "Line N is longer
    // than ...".
    StringList readAllLines(uint64_t maxLineSize = maxTextLine);

protected:
    Mode mode_;
    std::string error_;

private:
    // Reads bytes up to and including delimiter, appending them to out, at most max bytes
    // (0 = no limit). Returns false when nothing at all could be read. Streams with a buffer
    // override it to avoid one call of read per byte.
    virtual bool readUntil(char delimiter, uint64_t max, std::string& out);
};

// The text of a line without its line end: a final "\n" and a "\r" before it are removed.
std::string stripLineEnd(const std::string& line);

// A stream that forwards to another one (which may be absent). Without a target it answers from
// its own state. When the target is destroyed first, the wrapper forgets it.
class StreamWrapper : public Stream {
public:
    explicit StreamWrapper(IStream* target = nullptr);
    ~StreamWrapper() override;

    bool mode(Mode m) override
    {
        if (target_)
            return target_->mode(m);
        mode_ = m;
        return false;
    }
    Mode mode() const override { return mode_; }
    uint64_t read(char* buffer, uint64_t size, uint64_t hint = 0) override;
    uint64_t write(const char* data, uint64_t size) override;
    bool flush() override { return target_ ? target_->flush() : false; }
    bool atEnd() const override { return target_ ? target_->atEnd() : false; }
    uint64_t getPos() const override { return target_ ? target_->getPos() : 0; }
    bool setPos(uint64_t pos) override { return target_ ? target_->setPos(pos) : false; }
    const std::string error() const override { return target_ ? target_->error() : error_; }

    // Each returns the previous target.
    IStream* setTarget(IStream* target);
    IStream* setTarget(IStream& target) { return setTarget(&target); }
    IStream* target() const { return target_; }
    // Called when the target announces its destruction: the wrapper then has no target.
    void onTargetDestruct();

protected:
    IStream* target_ = nullptr;

private:
    void onTargetAboutToDestruct(Connector*);
};

// Bytes held in memory, read and written at one position that can be set back (setPos(0)
// rewinds). Writing past the end grows the buffer; writing inside it overwrites.
class StreamBuffer : public Stream {
public:
    explicit StreamBuffer(Mode m = Both) : Stream(m) {}
    explicit StreamBuffer(std::string bytes, Mode m = Both) : Stream(m), data_(std::move(bytes)) {}
    explicit StreamBuffer(const QByteArray& bytes, Mode m = Both)
        : Stream(m), data_(bytes.constData(), size_t(bytes.size()))
    {
    }

    uint64_t read(char* buffer, uint64_t size, uint64_t hint = 0) override;
    uint64_t write(const char* data, uint64_t size) override;
    bool flush() override { return true; }
    bool atEnd() const override { return pos_ >= data_.size(); }
    uint64_t getPos() const override { return pos_; }
    // Any position up to the size; beyond it fails and leaves the position unchanged.
    bool setPos(uint64_t pos) override;

    const std::string& data() const { return data_; }
    QByteArray toByteArray() const { return QByteArray(data_.data(), int(data_.size())); }
    uint64_t size() const { return data_.size(); }
    // Empties the buffer and rewinds it.
    void clear()
    {
        data_.clear();
        pos_ = 0;
    }

private:
    bool readUntil(char delimiter, uint64_t max, std::string& out) override;

    std::string data_;
    uint64_t pos_ = 0;
};

// Writes the value as "{}" formats it into the stream (the write's result is not looked at).
template <typename T> Stream& operator<<(Stream& stream, const T& value)
{
    const std::string text = fmt::vformat(buildFormat(0, 0, -1, ' '),
                                          fmt::make_format_args(base::detail::fmtArg(value)));
    stream.write(text.data(), text.size());
    return stream;
}

// The text's UTF-8 bytes.
Stream& operator<<(Stream& stream, const QString& text);

} // namespace shared
