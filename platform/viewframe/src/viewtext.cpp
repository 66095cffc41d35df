/*
 * Builds longer texts out of one number form: a vector is its components in brackets, an extent
 * its lower and then its upper corner.
 */
#include "viewframe/src/viewtext.h"

#include <fmt/format.h>

namespace kelvorxd::viewtext {

QString number(double v)
{
    // Negative zero equals 0.0 as well, so it is written without its sign.
    return QString::fromStdString(fmt::format("{}", v == 0.0 ? 0.0 : v));
}

QString vector(const DVect2& v)
{
    return QLatin1Char('(') + number(v.x()) + QLatin1Char(',') + number(v.y()) + QLatin1Char(')');
}

QString vector(const DVect3& v)
{
    return QLatin1Char('(') + number(v.x()) + QLatin1Char(',') + number(v.y()) + QLatin1Char(',') +
           number(v.z()) + QLatin1Char(')');
}

QString arg(const DExtent2& e)
{
    return vector(e.lowerBound()) + QStringLiteral("-") + vector(e.upperBound());
}

QString arg(const DExtent3& e)
{
    return vector(e.lowerBound()) + QStringLiteral("-") + vector(e.upperBound());
}

} // namespace kelvorxd::viewtext
