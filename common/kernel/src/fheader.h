// FHeader: the two-line column header of a listing: a title line and an underline of dashes.
// Columns are added in order; the header is written when it is destroyed (before the rows),
// and the stream's record-header mark is on for its whole life.
//
// add(title, width): the column takes m = max(|width|, length of title) characters, aligned
// like width (negative left, positive right); the underline gets |width| dashes, then blanks
// for the part of the title beyond |width|; one blank follows each column on both lines.
// Description lines, when added, come before the title line.
#pragma once

#include "utility/src/farray.h"
#include "utility/src/textstream.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <string>

namespace kelvorxd {

class FHeader : public kelvor::Header {
public:
    explicit FHeader(kelvor::TextStream& ts) : Header(ts) {}
    ~FHeader();
    FHeader(const FHeader&) = delete;
    FHeader& operator=(const FHeader&) = delete;

    FHeader& add(const QString& title, int width);
    // A line written above the column titles (in the order added).
    FHeader& addDescription(const QString& line);
    // The width of every column so far.
    const kelvor::FArray<int, 32ULL>& width() const { return width_; }
    // Writes the description lines, the title line, then the underline line.
    void output();

private:
    QStringList desc_;
    std::string top_;
    std::string bot_;
    kelvor::FArray<int, 32ULL> width_;
    bool written_ = false;
};

} // namespace kelvorxd
