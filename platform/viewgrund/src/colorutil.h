// colorutil: colours by name, for the looks the program gives its views.
#pragma once

#include <QtCore/QString>
#include <QtGui/QColor>

namespace kelvor {
class IParse;
}

namespace kelvor::colorutil {

// The colour called name: one of the SVG colour keywords ("lightseagreen", "darkviolet", case
// ignored) or a "#RRGGBB" form. An unknown name gives an invalid colour.
QColor getColor(const QString& name);

// Reads one colour word (a keyword or "#rrggbb") and takes it; a word that names no colour, or
// none at all, raises the parser's error.
QColor toColor(const IParse& parse);

// The SVG keyword of the colour when one matches its red, green and blue exactly (the first in
// alphabetical order when several do, such as "aqua" and "cyan"), otherwise "#rrggbb". Alpha
// is not part of the name.
QString getName(const QColor& colour);

} // namespace kelvor::colorutil
