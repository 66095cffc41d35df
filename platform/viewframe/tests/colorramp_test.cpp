// Colour ramps: positions clamped, control points interpolated in each space (hue the short
// way round), exact colours at zero weights; the registry's custom ramps through its archive.
#include "viewframe/src/colorramp.h"

#include "shared/src/archivebuffer.h"

#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace kelvorxd;

namespace {

// The ramp's name is built from its keyword, so keyword Mine is registered as "Ramp Mine", a form
// the registry test looks up. The caller owns the result; a test that gives it to a registry
// passes on the bare pointer with release().
std::unique_ptr<ColorRamp> ramp(ColorRamp::ColorSpace space, const QMap<double, QColor>& points,
                                const QString& keyword = QStringLiteral("r"), bool custom = true)
{
    return ColorRamp::create(space, QStringLiteral("Ramp ") + keyword, keyword, points, custom);
}

} // namespace

TEST(ColorRampTest, InterpolatesInItsSpace)
{
    // The two hues lie 20 degrees apart across 0, so halfway between them is 0; a plain mean of
    // 350 and 10 would give 180, the opposite hue.
    const QColor red = QColor::fromHsv(350, 255, 255);
    const QColor orange = QColor::fromHsv(10, 255, 255);
    struct Row {
        const char* name;
        ColorRamp::ColorSpace space;
        QColor a, b;
        double position;
        // Worked out by channel and rounded: a quarter of 200, 100 and 50 is 50, 25 and 12.5,
        // which becomes 13. From hue 10 back towards 350 at 0.75 is 10 - 15 = -5, which is 355.
        // Grey to green takes hue 120, with saturation 127.5 and value 191.5 rounded to 128 and
        // 192.
        QColor expected;
    } rows[] = {
        {"rgb mean", ColorRamp::RGB, QColor(0, 0, 0), QColor(200, 100, 50), 0.25, QColor(50, 25, 13)},
        {"hsv hue wraps", ColorRamp::HSV, red, orange, 0.5, QColor::fromHsv(0, 255, 255)},
        {"hsv hue wraps back", ColorRamp::HSV, orange, red, 0.75, QColor::fromHsv(355, 255, 255)},
        {"hsl hue wraps", ColorRamp::HSL, QColor::fromHsl(350, 255, 128), QColor::fromHsl(10, 255, 128), 0.25,
         QColor::fromHsl(355, 255, 128)},
        {"hsv grey takes the other hue", ColorRamp::HSV, QColor(128, 128, 128), QColor::fromHsv(120, 255, 255), 0.5,
         QColor::fromHsv(120, 128, 192)},
        {"cmyk", ColorRamp::CMYK, QColor::fromCmyk(255, 0, 0, 0), QColor::fromCmyk(0, 0, 255, 0), 0.5,
         QColor::fromCmyk(128, 0, 128, 0).toRgb()},
        {"below 0", ColorRamp::RGB, QColor(1, 2, 3), QColor(200, 100, 50), -4.0, QColor(1, 2, 3)},
        {"above 1", ColorRamp::RGB, QColor(1, 2, 3), QColor(200, 100, 50), 7.0, QColor(200, 100, 50)},
        {"not a number", ColorRamp::HSV, red, orange, std::numeric_limits<double>::quiet_NaN(), red},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const auto cr = ramp(r.space, {{0.0, r.a}, {1.0, r.b}});
        EXPECT_EQ(cr->getColorSpace(), r.space);
        // QColor's == also compares the spec a colour is stored in, so both sides are brought to
        // RGB first; otherwise the same colour held as HSV and as RGB would differ.
        EXPECT_EQ(cr->getColor(r.position).toRgb(), r.expected.toRgb());
    }
}

TEST(ColorRampTest, ControlPointsAndZeroWeights)
{
    // 0.125 is halfway from blue to white and 0.625 halfway from white to red, (0.625 - 0.25) /
    // 0.75 = 0.5, so the channels that change end at 127.5, rounded to 128.
    const auto cr = ramp(ColorRamp::RGB, {{0.0, Qt::blue}, {0.25, Qt::white}, {1.0, Qt::red}});
    EXPECT_EQ(cr->getColor(0.25), QColor(Qt::white));
    EXPECT_EQ(cr->getColor(0.125), QColor(128, 128, 255));
    EXPECT_EQ(cr->getColor(0.625), QColor(255, 128, 128));
    // Colours off the 8-bit grid of the space come back unchanged at a zero weight.
    const QColor odd = QColor::fromHsvF(0.1234, 0.5678, 0.9012);
    for (ColorRamp::ColorSpace s : {ColorRamp::HSV, ColorRamp::HSL, ColorRamp::RGB, ColorRamp::CMYK}) {
        SCOPED_TRACE(int(s));
        const auto r = ramp(s, {});
        EXPECT_EQ(r->interpolate(odd, Qt::black, 1.0, 0.0), odd);
        // The remaining weight is 0.5 here, so the exact result hangs on the other weight being
        // zero and not on the two adding up to 1.
        EXPECT_EQ(r->interpolate(Qt::black, odd, 0.0, 0.5), odd);
    }
    // One point colours everything; none gives black.
    EXPECT_EQ(ramp(ColorRamp::HSV, {{0.3, Qt::green}})->getColor(0.9), QColor(Qt::green));
    EXPECT_EQ(ramp(ColorRamp::HSV, {})->getColor(0.5), QColor(Qt::black));
}

TEST(ColorRampTest, RegistryKeepsCustomRampsThroughItsArchive)
{
    ColorRampRegistry reg;
    QSignalSpy spy(&reg, &ColorRampRegistry::rampsChanged);
    ASSERT_TRUE(reg.add(ramp(ColorRamp::RGB, {{0.0, Qt::white}, {1.0, Qt::red}}, QStringLiteral("wr"), false).release()));
    ASSERT_TRUE(reg.add(ramp(ColorRamp::HSV, {{0.0, Qt::blue}, {1.0, Qt::red}}, QStringLiteral("Mine")).release()));
    // A keyword already there, in any case, is refused, built-in or custom.
    EXPECT_FALSE(reg.add(ramp(ColorRamp::RGB, {}, QStringLiteral("WR")).release()));
    EXPECT_FALSE(reg.add(ramp(ColorRamp::RGB, {}, QStringLiteral("mine")).release()));
    EXPECT_EQ(spy.count(), 2);

    const ColorRamp* mine = reg.find(QStringLiteral("MINE"));
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(reg.find(QStringLiteral("ramp mine")), mine);
    EXPECT_EQ(reg.find(QStringLiteral("nothing")), nullptr);
    // Blue is hue 240 and red is 0 or 360, so the short way passes 300 at its middle.
    EXPECT_EQ(mine->getColor(0.5), QColor::fromHsv(300, 255, 255));

    ColorRampArchive archive = reg.getCustomArchive();
    // The built-in ramp is left out of the archive, which is why two ramps give one entry.
    ASSERT_EQ(archive.ramps_.size(), 1u);
    ColorRampArchive restored;
    ASSERT_TRUE(kelvor::restoreFromBuffer(kelvor::saveToBuffer(archive), restored, false));
    EXPECT_EQ(restored, archive);

    // The ramp behind mine goes with this call, so the checks below look it up again instead of
    // using the pointer.
    reg.removeCustom();
    EXPECT_EQ(reg.find(QStringLiteral("mine")), nullptr);
    ASSERT_EQ(reg.getRamps().size(), 1u);

    // A ramp named like a built-in one is skipped; a custom one of the same keyword replaced.
    restored.ramps_.push_back({QStringLiteral("Fake"), QStringLiteral("wr"), ColorRamp::RGB, {{0.0, Qt::black}}});
    // The result counts the ramps taken: Mine is added and Fake is passed over, so two entries
    // give 1.
    EXPECT_EQ(reg.loadCustomArchive(restored), 1);
    // Entry 0 is Mine, since Fake was pushed behind it. With one green point the replacement shows
    // at 0.7, where the blue to red ramp had another colour.
    restored.ramps_[0].points_ = {{0.0, Qt::green}};
    EXPECT_EQ(reg.loadCustomArchive(restored), 1);
    ASSERT_EQ(reg.getRamps().size(), 2u);
    EXPECT_FALSE(reg.find(QStringLiteral("wr"))->getCustom());
    EXPECT_EQ(reg.find(QStringLiteral("wr"))->getColor(0.0), QColor(Qt::white));
    EXPECT_TRUE(reg.find(QStringLiteral("mine"))->getCustom());
    EXPECT_EQ(reg.find(QStringLiteral("mine"))->getColorSpace(), ColorRamp::HSV);
    EXPECT_EQ(reg.find(QStringLiteral("mine"))->getColor(0.7), QColor(Qt::green));
}
