// colorutil: colours by name, for the looks the program gives its views.
#pragma once

#include <QtCore/QString>
#include <QtGui/QColor>

namespace kelvor::colorutil {

// The colour called name: one of the SVG colour keywords ("lightseagreen", "darkviolet", case
// ignored) or a "#RRGGBB" form. An unknown name gives an invalid colour.
QColor getColor(const QString& name);

} // namespace kelvor::colorutil
