// The program's colour ramps: the two- and three-colour kinds (RGB blends of fixed colours)
// and the seven built-in ramps that the main window registers at start-up. Every colour
// function takes the position through ColorRamp::clampPosition first, so a position that is
// not finite gives the colour at an end (not a number and minus infinity 0, plus infinity 1).
#pragma once

#include "viewframe/src/colorramp.h"

namespace kelvorxd {

// Control points 0: lower, 1: upper; the colour at p blends them with weights 1 - p and p.
class TwoColorRGB : public ColorRampInterpolator<ColorRamp::RGB> {
public:
    TwoColorRGB(const QString& name, const QString& keyword, const QColor& lower,
                const QColor& upper);
    QColor getColor(double position) const override;

protected:
    QColor lowerColor_;
    QColor upperColor_;
};

// Control points 0: lower, 0.5: middle, 1: upper; below 0.5 the colour blends lower and middle
// with weights 0.5 - p and p, from 0.5 on middle and upper with weights 1 - p and p - 0.5.
class ThreeColorRGB : public ColorRampInterpolator<ColorRamp::RGB> {
public:
    ThreeColorRGB(const QString& name, const QString& keyword, const QColor& lower,
                  const QColor& middle, const QColor& upper);
    QColor getColor(double position) const override;

protected:
    QColor lowerColor_;
    QColor middleColor_;
    QColor upperColor_;
};

namespace colorramps {

// "Rainbow" ("rainbow"): hue 240 - trunc(p * 240), full saturation and value.
class Rainbow : public ColorRampInterpolator<ColorRamp::HSV> {
public:
    Rainbow();
    QColor getColor(double position) const override;
};

// "Grayscale" ("grayscale"): grey trunc(p * 255).
class Grayscale : public ColorRampInterpolator<ColorRamp::RGB> {
public:
    Grayscale();
    QColor getColor(double position) const override;
};

// "Blue-White-Red" ("bwr").
class BlueWhiteRed : public ThreeColorRGB {
public:
    BlueWhiteRed();
};

// "Blue-Cyan-White-Yellow-Red" ("bcwyr"): the base's look-up over five control points, cyan
// and yellow given in CMYK.
class BlueCyanWhiteYellowRed : public ColorRampInterpolator<ColorRamp::RGB> {
public:
    BlueCyanWhiteYellowRed();
};

// "Green-White-Red" ("gwr").
class GreenWhiteRed : public ThreeColorRGB {
public:
    GreenWhiteRed();
};

// "White-Red" ("wr").
class WhiteRed : public TwoColorRGB {
public:
    WhiteRed();
};

// "White-Blue" ("wb").
class WhiteBlue : public TwoColorRGB {
public:
    WhiteBlue();
};

} // namespace colorramps

} // namespace kelvorxd
