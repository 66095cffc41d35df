// QStringCILess2: orders texts by QString::compare without regard to letter case, so texts
// that differ only in case are the same key. The one definition for plug-in lists and state
// reports alike.
#pragma once

#include <QtCore/QString>

namespace kelvor {

struct QStringCILess2 {
    bool operator()(const QString& a, const QString& b) const
    {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    }
};

} // namespace kelvor
