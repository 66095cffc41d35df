// Colours by name.
#include "viewgrund/src/colorutil.h"

namespace kelvor::colorutil {

QColor getColor(const QString& name)
{
    // Qt knows the SVG colour keywords; an unknown name stays invalid rather than black.
    if (!QColor::isValidColor(name))
        return QColor();
    return QColor(name);
}

} // namespace kelvor::colorutil
