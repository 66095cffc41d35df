// The text stream of listings and reports: kelvor::TextStream writes into another stream and
// knows paginated output and the record-header mark; operator<< writes texts, numbers and
// booleans; fw gives a value's text in a fixed-width field; Pagination and Header are the
// scope guards that turn pagination and the record-header mark on for one scope.
#pragma once

#include "shared/src/stream.h"

#include "base/src/basetostring.h"
#include "base/src/build.h"

#include <QtCore/QString>

#include <string>
#include <type_traits>
#include <vector>

namespace kelvor {

// Forwards its bytes to the target stream (which may be absent, or destroyed first; then
// writes fail with "Write not supported."). Pagination nests: each startPagination opens a
// page under its header, each endPagination closes the innermost one. Streams that show pages
// (the terminal's) override the two pagination operations and setRecordHeader, calling the
// base versions to keep the state.
class TextStream : public shared::StreamWrapper {
public:
    explicit TextStream(shared::IStream* target = nullptr);
    explicit TextStream(shared::IStream& target);
    ~TextStream() override;

    virtual void startPagination(const std::string& header);
    // Without an open page it does nothing.
    virtual void endPagination();
    // Lines written while the mark is on carry it: they form a page's column header.
    virtual void setRecordHeader(bool on);

    void setLocalPaginationOn(const std::string& header) { startPagination(header); }
    void setLocalPaginationOff() { endPagination(); }
    bool paginated() const { return !pages_.empty(); }
    int paginationDepth() const { return int(pages_.size()); }
    // The innermost page's header; empty when not paginated.
    std::string paginationHeader() const;
    bool recordHeader() const { return recordHeader_; }

private:
    std::vector<std::string> pages_;
    bool recordHeader_ = false;
};

// A value as "{}" formats it (a literal or text unchanged, a boolean as "true" or "false",
// a negative zero as "0"), written in one call of write.
template <typename T> TextStream& operator<<(TextStream& ts, const T& value)
{
    std::string text;
    if constexpr (std::is_floating_point_v<T>) {
        const double v = value == 0 ? 0.0 : double(value);
        text = fmt::vformat(buildFormat(0, 0, -1, ' '), fmt::make_format_args(v));
    } else {
        text = fmt::vformat(buildFormat(0, 0, -1, ' '),
                            fmt::make_format_args(base::detail::fmtArg(value)));
    }
    ts.write(text.data(), text.size());
    return ts;
}

inline TextStream& operator<<(TextStream& ts, const std::string& text)
{
    ts.writeString(text);
    return ts;
}

inline TextStream& operator<<(TextStream& ts, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    ts.write(bytes.constData(), uint64_t(bytes.size()));
    return ts;
}

// The text of the value in a field of |width| characters, as base::ts gives it: a negative
// width left-aligns, a positive one right-aligns, 0 means no field. Texts and integers are cut
// to the field; doubles never are. Vectors take the tsVect form of their own header.
template <typename T>
std::string fw(const T& value, int width = 0, char notation = 0, int precision = -1,
               char fill = ' ')
{
    return base::ts(value, width, notation, precision, fill);
}

inline std::string fw(const QString& value, int width = 0, char notation = 0, int precision = -1,
                      char fill = ' ')
{
    return base::ts(value.toStdString(), width, notation, precision, fill);
}

// Paginated output under the header from construction to destruction, also when the scope is
// left by an exception.
class Pagination {
public:
    Pagination(TextStream& ts, const char* header) : ts_(ts) { ts_.startPagination(header); }
    Pagination(TextStream& ts, const std::string& header) : ts_(ts) { ts_.startPagination(header); }
    Pagination(TextStream& ts, const QString& header) : ts_(ts)
    {
        ts_.startPagination(header.toStdString());
    }
    Pagination(TextStream* ts, const char* header) : Pagination(*ts, header) {}
    Pagination(TextStream* ts, const std::string& header) : Pagination(*ts, header) {}
    Pagination(TextStream* ts, const QString& header) : Pagination(*ts, header) {}
    Pagination(const Pagination&) = delete;
    Pagination& operator=(const Pagination&) = delete;
    ~Pagination() { ts_.endPagination(); }

private:
    TextStream& ts_;
};

// The record-header mark on from construction to destruction.
class Header {
public:
    explicit Header(TextStream& ts) : ts_(ts) { ts_.setRecordHeader(true); }
    Header(const Header&) = delete;
    Header& operator=(const Header&) = delete;
    ~Header() { ts_.setRecordHeader(false); }

    TextStream& stream() const { return ts_; }

protected:
    TextStream& ts_;
};

} // namespace kelvor
