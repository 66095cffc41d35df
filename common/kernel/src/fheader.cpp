/*
 * Builds both header lines in memory as columns are added and writes them once, either by an
 * explicit call or at destruction.
 */
#include "kernel/src/fheader.h"

#include <algorithm>
#include <cstdlib>

namespace kelvorxd {

FHeader::~FHeader()
{
    // Writing a listing's header must not end the listing's unwinding.
    try {
        output();
    } catch (...) {
    }
}

FHeader& FHeader::add(const QString& title, int width)
{
    const int length = title.size();
    // A title "Velocity" with width -5 gives size 8 and m -8: eight characters aligned left, over
    // five dashes and three blanks.
    const int size = std::max(std::abs(width), length);
    const int m = width < 0 ? -size : size;
    top_ += kelvor::fw(title, m);
    bot_ += std::string(size_t(std::abs(width)), '-');
    if (length > std::abs(width))
        bot_ += std::string(size_t(length - std::abs(width)), ' ');
    width_.push_back(size);
    top_ += ' ';
    bot_ += ' ';
    return *this;
}

FHeader& FHeader::addDescription(const QString& line)
{
    desc_.push_back(line);
    return *this;
}

void FHeader::output()
{
    if (written_)
        return;
    // Set before writing, so the destructor doesn't repeat a header whose output raised midway.
    written_ = true;
    for (const QString& line : desc_)
        ts_ << line << "\n";
    ts_ << top_ << "\n" << bot_ << "\n";
}

} // namespace kelvorxd
