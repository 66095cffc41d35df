/*
 * Reads the Qt resource :/group/name as UTF-8 lines without their endings; an empty argument or a
 * failed open gives an empty list.
 */
#include "system/include/resource.h"

#include <QtCore/QFile>

namespace kelvor::resource {

QStringList getResourceContents(const QString& group, const QString& name)
{
    if (group.isEmpty() || name.isEmpty())
        return {};
    QFile file(QStringLiteral(":/") + group + QLatin1Char('/') + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    // A final newline leaves one empty piece after the split, which is no line.
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    for (QString& line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    return lines;
}

} // namespace kelvor::resource
