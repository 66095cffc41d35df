/*
 * Answers the build date, its year and the owner's name; a static text, when not empty, replaces
 * the date and so the year.
 */
#include "guilib/src/buildconstants.h"

#ifndef KELVOR_BUILD_DATE
#error "KELVOR_BUILD_DATE is defined for this source by common/guilib/CMakeLists.txt"
#endif

namespace kelvorxd {

namespace {
QString& buildDateOverride()
{
    static QString date;
    return date;
}
} // namespace

QString BuildConstants::buildDate()
{
    const QString& date = buildDateOverride();
    return date.isEmpty() ? QStringLiteral(KELVOR_BUILD_DATE) : date;
}

QString BuildConstants::buildYear()
{
    // "Mar 04 2021" gives "2021"; a text of seven characters or fewer gives nothing.
    return buildDate().mid(7, 4);
}

QString BuildConstants::ownerName()
{
    return QStringLiteral("Kelvor");
}

void BuildConstants::setBuildDate(const QString& date)
{
    buildDateOverride() = date;
}

} // namespace kelvorxd
