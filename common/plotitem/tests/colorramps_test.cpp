// The built-in colour ramps: what each is (name, keyword, kind, control points), its colours at
// the ends and inside, and the colour at the ends for positions outside 0..1 or not finite.
#include "plotitem/src/colorramps.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>

using namespace kelvorxd;

namespace {

// How a ramp gets its colours: a formula of its own, the blend of two or of three fixed colours,
// or the base's look-up over the control points.
enum class Kind { Own, TwoColor, ThreeColor, Lookup };

// What one built-in ramp must report and draw; the first three tests run over a table of these.
struct RampRow {
    // A factory and not a ramp, so each test builds a fresh object and the table holds none.
    std::function<std::unique_ptr<ColorRamp>()> make;
    const char* name;
    const char* keyword;
    ColorRamp::ColorSpace space;
    Kind kind;
    // Held as QRgb so that a control point given in CMYK or HSV compares by the colour it stands
    // for, not by how it was specified.
    QMap<double, QRgb> points;
    // The colours at 0, 0.25, 0.5, 0.75 and 1.
    QRgb at[5];
};

// Gives the ramp types one common signature, so that they fit RampRow::make.
template <class R> std::unique_ptr<ColorRamp> makeRamp()
{
    return std::make_unique<R>();
}

const QRgb white = qRgb(255, 255, 255);

// The inner colours show two kinds of rounding. Grayscale truncates, so 0.25 * 255 = 63.75 is 63.
// The blends round to the nearest value, so White-Red at 0.75 has green 255 * 0.25 = 63.75 as 64,
// and Blue-White-Red at 0.25 has red 127.5 as 128.
const RampRow rampRows[] = {
    {makeRamp<colorramps::Rainbow>,
     "Rainbow",
     "rainbow",
     ColorRamp::HSV,
     Kind::Own,
     {{0.0, qRgb(0, 0, 255)}, {1.0, qRgb(255, 0, 0)}},
     {qRgb(0, 0, 255), QColor::fromHsv(180, 255, 255).rgb(), qRgb(0, 255, 0),
      QColor::fromHsv(60, 255, 255).rgb(), qRgb(255, 0, 0)}},
    {makeRamp<colorramps::Grayscale>,
     "Grayscale",
     "grayscale",
     ColorRamp::RGB,
     Kind::Own,
     {{0.0, qRgb(0, 0, 0)}, {1.0, white}},
     {qRgb(0, 0, 0), qRgb(63, 63, 63), qRgb(127, 127, 127), qRgb(191, 191, 191), white}},
    {makeRamp<colorramps::BlueWhiteRed>,
     "Blue-White-Red",
     "bwr",
     ColorRamp::RGB,
     Kind::ThreeColor,
     {{0.0, qRgb(0, 0, 150)}, {0.5, white}, {1.0, qRgb(150, 0, 0)}},
     {qRgb(0, 0, 150), qRgb(128, 128, 203), white, qRgb(203, 128, 128), qRgb(150, 0, 0)}},
    {makeRamp<colorramps::BlueCyanWhiteYellowRed>,
     "Blue-Cyan-White-Yellow-Red",
     "bcwyr",
     ColorRamp::RGB,
     Kind::Lookup,
     {{0.0, qRgb(0, 0, 255)},
      {0.25, qRgb(0, 255, 255)},
      {0.5, white},
      {0.75, qRgb(255, 255, 0)},
      {1.0, qRgb(255, 0, 0)}},
     {qRgb(0, 0, 255), qRgb(0, 255, 255), white, qRgb(255, 255, 0), qRgb(255, 0, 0)}},
    {makeRamp<colorramps::GreenWhiteRed>,
     "Green-White-Red",
     "gwr",
     ColorRamp::RGB,
     Kind::ThreeColor,
     {{0.0, qRgb(0, 150, 0)}, {0.5, white}, {1.0, qRgb(150, 0, 0)}},
     {qRgb(0, 150, 0), qRgb(128, 203, 128), white, qRgb(203, 128, 128), qRgb(150, 0, 0)}},
    {makeRamp<colorramps::WhiteRed>,
     "White-Red",
     "wr",
     ColorRamp::RGB,
     Kind::TwoColor,
     {{0.0, white}, {1.0, qRgb(150, 0, 0)}},
     {white, qRgb(229, 191, 191), qRgb(203, 128, 128), qRgb(176, 64, 64), qRgb(150, 0, 0)}},
    {makeRamp<colorramps::WhiteBlue>,
     "White-Blue",
     "wb",
     ColorRamp::RGB,
     Kind::TwoColor,
     {{0.0, white}, {1.0, qRgb(0, 0, 150)}},
     {white, qRgb(191, 191, 229), qRgb(128, 128, 203), qRgb(64, 64, 176), qRgb(0, 0, 150)}},
};

// Tells the blending kinds by their class, which also catches ramps derived from them, and the
// other two by comparing colours with a plain ramp.
Kind kindOf(const ColorRamp& ramp)
{
    if (dynamic_cast<const ThreeColorRGB*>(&ramp))
        return Kind::ThreeColor;
    if (dynamic_cast<const TwoColorRGB*>(&ramp))
        return Kind::TwoColor;
    // A ramp of its own overrides getColor; the look-up ramp answers as a plain ramp over the
    // same points does.
    const auto plain =
        ColorRamp::create(ramp.getColorSpace(), QString(), QString(), ramp.getPoints(), false);
    // None of these positions is a control point of a built-in ramp; at the points themselves a
    // formula and the look-up can agree. One differing colour is enough for Own, so a formula that
    // matched the look-up at all four would count as Lookup.
    for (double p : {0.1, 0.3, 0.6, 0.9})
        if (plain->getColor(p).rgba() != ramp.getColor(p).rgba())
            return Kind::Own;
    return Kind::Lookup;
}

} // namespace

// Checks the description of each ramp without asking for the table's sample colours.
TEST(ColorRampsTest, WhatEachRampIs)
{
    for (const RampRow& row : rampRows) {
        SCOPED_TRACE(row.name);
        const auto ramp = row.make();
        EXPECT_EQ(ramp->getName(), QString::fromLatin1(row.name));
        EXPECT_EQ(ramp->getKeyword(), QString::fromLatin1(row.keyword));
        EXPECT_EQ(ramp->getColorSpace(), row.space);
        EXPECT_FALSE(ramp->getCustom());
        EXPECT_EQ(kindOf(*ramp), row.kind);
        QMap<double, QRgb> points;
        for (auto it = ramp->getPoints().cbegin(); it != ramp->getPoints().cend(); ++it) {
            // Alpha needs its own check, because rgb() reports an opaque colour whatever the alpha
            // is.
            EXPECT_EQ(it.value().alpha(), 255) << it.key();
            points.insert(it.key(), it.value().rgb());
        }
        // Compares keys as well as colours, so a missing, extra or shifted control point fails.
        EXPECT_EQ(points, row.points);
    }
    // The look-up ramp's cyan and yellow are given in CMYK.
    const colorramps::BlueCyanWhiteYellowRed bcwyr;
    // 0.25 and 0.75 are exact as doubles, so the key look-up is reliable. A missing key would give
    // a default QColor, whose spec is Invalid, and the check would fail.
    EXPECT_EQ(bcwyr.getPoints().value(0.25).spec(), QColor::Cmyk);
    EXPECT_EQ(bcwyr.getPoints().value(0.75).spec(), QColor::Cmyk);
}

TEST(ColorRampsTest, ColoursInsideAndAtTheEnds)
{
    // In the same order as RampRow::at, since one index serves both.
    const double positions[] = {0.0, 0.25, 0.5, 0.75, 1.0};
    for (const RampRow& row : rampRows) {
        SCOPED_TRACE(row.name);
        const auto ramp = row.make();
        for (int i = 0; i < 5; ++i) {
            const QColor c = ramp->getColor(positions[i]);
            EXPECT_EQ(c.rgb(), row.at[i]) << positions[i];
            EXPECT_EQ(c.alpha(), 255) << positions[i];
        }
    }
}

// Beyond the ends, and where a plain clamp would let a NaN through to the integer truncation
// of Rainbow and Grayscale.
TEST(ColorRampsTest, OutsideAndNotFiniteGiveAnEnd)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    // The huge finite values matter as much as the infinities: 1e300 * 240 does not fit an int, so
    // the position has to be clamped before the conversion.
    const struct {
        double position;
        int end; // index into RampRow::at: 0 or 4
    } cases[] = {
        {-0.5, 0},
        {-1e300, 0},
        {1.5, 4},
        {1e300, 4},
        {std::numeric_limits<double>::quiet_NaN(), 0},
        {-std::numeric_limits<double>::quiet_NaN(), 0},
        {inf, 4},
        {-inf, 0},
    };
    // Covers all the rows, so the base's look-up is held to the same rule as the getColor
    // overrides.
    for (const RampRow& row : rampRows) {
        SCOPED_TRACE(row.name);
        const auto ramp = row.make();
        for (const auto& c : cases) {
            const QColor colour = ramp->getColor(c.position);
            // Expects the very colour that the table gives for position 0 or 1, so a value beyond
            // an end may not extrapolate.
            EXPECT_EQ(colour.rgb(), row.at[c.end]) << c.position;
            EXPECT_EQ(colour.alpha(), 255) << c.position;
        }
    }
}

// Uses positions next to a truncation step or on either side of the three-colour switch, which the
// five even samples miss.
TEST(ColorRampsTest, TruncationAndBranches)
{
    const colorramps::Rainbow rainbow;
    const colorramps::Grayscale grey;
    // At 0.001 the hue offset trunc(0.24) is 0, so the hue stays 240. At 0.6 white weighs 0.4 and
    // (150, 0, 0) weighs 0.1, so red is (102 + 15) / 0.5 = 234. The last row shows that the
    // two-colour kind also works with colours of the caller's choice: 0.3 * (100, 200, 50) = (30,
    // 60, 15).
    const struct {
        const char* name;
        QColor colour;
        QColor expected;
    } cases[] = {
        // trunc(0.999 * 240) = 239
        {"rainbow 0.999", rainbow.getColor(0.999), QColor::fromHsv(1, 255, 255)},
        {"rainbow 0.001", rainbow.getColor(0.001), QColor::fromHsv(240, 255, 255)},
        // trunc(0.999 * 255) = 254
        {"grayscale 0.999", grey.getColor(0.999), QColor(254, 254, 254)},
        {"grayscale 0.5", grey.getColor(0.5), QColor(127, 127, 127)},
        // Each half blends over its own 0.5: at 0.4 the middle weighs 0.4 against 0.1.
        {"three-colour 0.4", colorramps::BlueWhiteRed().getColor(0.4), QColor(204, 204, 234)},
        {"three-colour 0.6", colorramps::BlueWhiteRed().getColor(0.6), QColor(234, 204, 204)},
        {"custom two-colour", TwoColorRGB("T", "t", Qt::black, QColor(100, 200, 50)).getColor(0.3),
         QColor(30, 60, 15)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Compares rgba() because == on QColor also compares the colour spec; unlike rgb(), it
        // includes the alpha.
        EXPECT_EQ(c.colour.rgba(), c.expected.rgba());
    }
}
