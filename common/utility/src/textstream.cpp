// kelvor::TextStream: forwarding to the target, nested pagination and the record-header mark.
#include "utility/src/textstream.h"

namespace kelvor {

TextStream::TextStream(shared::IStream* target) : shared::StreamWrapper(target)
{
    // Set for a null target too.
    mode_ = Write;
}

TextStream::TextStream(shared::IStream& target) : TextStream(&target) {}

TextStream::~TextStream() = default;

void TextStream::startPagination(const std::string& header)
{
    pages_.push_back(header);
}

void TextStream::endPagination()
{
    // An unmatched call leaves the depth at 0; pop_back on an empty vector is undefined.
    if (!pages_.empty())
        pages_.pop_back();
}

void TextStream::setRecordHeader(bool on)
{
    // A flag, not a depth: one false ends the mark however many calls set it.
    recordHeader_ = on;
}

std::string TextStream::paginationHeader() const
{
    // A page opened with an empty header also gives an empty string; paginated() tells the two
    // apart.
    return pages_.empty() ? std::string() : pages_.back();
}

} // namespace kelvor
