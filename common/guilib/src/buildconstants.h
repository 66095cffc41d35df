// BuildConstants: what the build itself fixes and the program shows about it: the build date
// (for the copyright year) and the owner named in the copyright line. The program's label and
// version numbers are KelvorApplication's.
#pragma once

#include <QtCore/QString>

namespace kelvorxd {

class BuildConstants {
public:
    // The build date as the compiler's date macro writes it, "Mmm dd yyyy" (English month,
    // the day padded with a blank): the day the build tree was configured, in UTC, or the
    // day of SOURCE_DATE_EPOCH when that is set. It is handed in as a definition of this one
    // source, so that the compiler cache (which ignores the date macros) never serves an
    // object of another day.
    static QString buildDate();
    // The four characters from index 7 of the build date: its year.
    static QString buildYear();
    // The holder of the program's copyright, as the legend's copyright line names it.
    static QString ownerName();
    // Test seam: buildDate() answers date from now on; an empty text puts the build's own
    // date back.
    static void setBuildDate(const QString& date);
};

} // namespace kelvorxd
