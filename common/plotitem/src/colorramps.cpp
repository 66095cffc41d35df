/*
 * Turns a position into a colour for the blended and the computed ramps. Each constructor hands
 * its name, keyword and control points to ColorRampInterpolator. The two- and three-colour kinds
 * also keep their colours in members, and their getColor blends those members without reading the
 * points. Rainbow and Grayscale compute hue or grey straight from the position, while
 * BlueCyanWhiteYellowRed leaves the look-up to the base.
 */
#include "plotitem/src/colorramps.h"

namespace kelvorxd {

TwoColorRGB::TwoColorRGB(const QString& name, const QString& keyword, const QColor& lower,
                         const QColor& upper)
    : ColorRampInterpolator(name, keyword, {{0.0, lower}, {1.0, upper}}, false), lowerColor_(lower),
      upperColor_(upper)
{
}

QColor TwoColorRGB::getColor(double position) const
{
    const double p = clampPosition(position);
    // From white to (150, 0, 0), position 0.25 gives red 255 * 0.75 + 150 * 0.25 = 228.75, which
    // comes out as 229.
    return interpolate(lowerColor_, upperColor_, 1.0 - p, p);
}

ThreeColorRGB::ThreeColorRGB(const QString& name, const QString& keyword, const QColor& lower,
                             const QColor& middle, const QColor& upper)
    : ColorRampInterpolator(name, keyword, {{0.0, lower}, {0.5, middle}, {1.0, upper}}, false),
      lowerColor_(lower), middleColor_(middle), upperColor_(upper)
{
}

QColor ThreeColorRGB::getColor(double position) const
{
    const double p = clampPosition(position);
    // In either half the weights add up to 0.5, not 1, so the blend relies on interpolate working
    // with their ratio. Exactly 0.5 takes the second branch with weights 0.5 and 0, which is the
    // middle colour.
    if (p < 0.5)
        return interpolate(lowerColor_, middleColor_, 0.5 - p, p);
    return interpolate(middleColor_, upperColor_, 1.0 - p, p - 0.5);
}

namespace colorramps {

Rainbow::Rainbow()
    : ColorRampInterpolator(
          QStringLiteral("Rainbow"), QStringLiteral("rainbow"),
          {{0.0, QColor::fromHsv(240, 255, 255)}, {1.0, QColor::fromHsv(0, 255, 255)}}, false)
{
}

QColor Rainbow::getColor(double position) const
{
    const double p = clampPosition(position);
    // Needs the clamped p: an unclamped 1.5 would give hue 240 - 360 = -120.
    return QColor::fromHsv(240 - int(p * 240.0), 255, 255, 255);
}

Grayscale::Grayscale()
    : ColorRampInterpolator(
          QStringLiteral("Grayscale"), QStringLiteral("grayscale"),
          {{0.0, QColor::fromRgb(0, 0, 0)}, {1.0, QColor::fromRgb(255, 255, 255)}}, false)
{
}

QColor Grayscale::getColor(double position) const
{
    // Truncates, so 0.5 gives 127 and only position 1 reaches 255.
    const int v = int(clampPosition(position) * 255.0);
    return QColor::fromRgb(v, v, v, 255);
}

BlueWhiteRed::BlueWhiteRed()
    : ThreeColorRGB(QStringLiteral("Blue-White-Red"), QStringLiteral("bwr"), QColor(0, 0, 150),
                    QColor(255, 255, 255), QColor(150, 0, 0))
{
}

BlueCyanWhiteYellowRed::BlueCyanWhiteYellowRed()
    : ColorRampInterpolator(QStringLiteral("Blue-Cyan-White-Yellow-Red"), QStringLiteral("bcwyr"),
                            {{0.0, QColor::fromRgb(0, 0, 255)},
                             {0.25, QColor::fromCmyk(255, 0, 0, 0)},
                             {0.5, QColor::fromRgb(255, 255, 255)},
                             {0.75, QColor::fromCmyk(0, 0, 255, 0)},
                             {1.0, QColor::fromRgb(255, 0, 0)}},
                            false)
{
}

GreenWhiteRed::GreenWhiteRed()
    : ThreeColorRGB(QStringLiteral("Green-White-Red"), QStringLiteral("gwr"), QColor(0, 150, 0),
                    QColor(255, 255, 255), QColor(150, 0, 0))
{
}

WhiteRed::WhiteRed()
    : TwoColorRGB(QStringLiteral("White-Red"), QStringLiteral("wr"), QColor(255, 255, 255),
                  QColor(150, 0, 0))
{
}

WhiteBlue::WhiteBlue()
    : TwoColorRGB(QStringLiteral("White-Blue"), QStringLiteral("wb"), QColor(255, 255, 255),
                  QColor(0, 0, 150))
{
}

} // namespace colorramps

} // namespace kelvorxd
