// Colours by name.
#include "viewgrund/src/colorutil.h"

#include "kernel/interface/iparse.h"

#include <QtCore/QHash>

#include <memory>

namespace kelvor::colorutil {

QColor getColor(const QString& name)
{
    // Qt knows the SVG colour keywords; an unknown name stays invalid rather than black.
    if (!QColor::isValidColor(name))
        return QColor();
    return QColor(name);
}

QColor toColor(const IParse& parse)
{
    // Read through a mark, so that a refused word is still the current one for the error.
    std::unique_ptr<IParse::IMark> next(parse.createMark(parse.getTokenIndex()));
    QString word;
    const IParse::RetCode rc = parse.isString(&word, next.get());
    if (rc != IParse::rcOK)
        parse.checkError(rc);
    // "#rgb" and "#rrrrggggbbbb" would pass Qt's check too; the project's words are the
    // keywords and "#rrggbb".
    const bool hex = word.startsWith(QLatin1Char('#'));
    const QColor c = (hex && word.size() != 7) ? QColor() : getColor(word);
    if (!c.isValid() || (!hex && !word.front().isLetter()))
        parse.checkError(IParse::rcBad);
    parse.increment();
    return c;
}

namespace {

// RGB (without alpha) to the first keyword in Qt's alphabetical list.
QHash<QRgb, QString> colorKeywords()
{
    QHash<QRgb, QString> names;
    for (const QString& name : QColor::colorNames()) {
        if (name == QLatin1String("transparent"))
            continue;
        const QRgb rgb = QColor(name).rgb();
        if (!names.contains(rgb))
            names.insert(rgb, name);
    }
    return names;
}

} // namespace

QString getName(const QColor& colour)
{
    static const QHash<QRgb, QString> names = colorKeywords();
    const auto it = names.constFind(colour.rgb());
    if (it != names.constEnd())
        return it.value();
    return colour.name(QColor::HexRgb);
}

} // namespace kelvor::colorutil
