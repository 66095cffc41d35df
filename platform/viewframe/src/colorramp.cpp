/*
 * Maps positions to colours by blending control points in one of four colour spaces, and keeps the
 * ramps in a registry. getColor finds the two points around a position and calls the virtual
 * interpolate, which leads to interpolateColor with the ramp's own space. The registry owns its
 * ramps and looks them up by keyword first and by name second. Custom ramps leave it as a
 * ColorRampArchive through getCustomArchive and come back through loadCustomArchive, which does
 * the checks that the archive's restore leaves out.
 */
#include "viewframe/src/colorramp.h"

#include "shared/src/archive.h"
#include "shared/src/archivetraits.h"

#include <algorithm>
#include <cmath>

namespace kelvorxd {

using kelvor::Archive2;
using kelvor::Label;

ColorRamp::ColorRamp(const QString& name, const QString& keyword, const QMap<double, QColor>& points, bool custom)
    : name_(name), keyword_(keyword), points_(points), custom_(custom)
{
}

ColorRamp::~ColorRamp() = default;

double ColorRamp::clampPosition(double p)
{
    // Tested first because std::clamp returns a NaN unchanged, which would then reach the lookup
    // in the map.
    if (std::isnan(p))
        return 0.0;
    return std::clamp(p, 0.0, 1.0);
}

QColor ColorRamp::getColor(double position) const
{
    if (points_.isEmpty())
        return QColor(Qt::black);
    const double p = clampPosition(position);
    auto hi = points_.lowerBound(p); // first point at or above p
    // The position is above the last point. Stepping back is valid because the empty map has
    // already been dealt with.
    if (hi == points_.constEnd())
        return std::prev(hi).value();
    // Covers an exact hit, which returns the stored colour without rounding, and a position below
    // the first point, which has no predecessor.
    if (hi.key() == p || hi == points_.constBegin())
        return hi.value();
    const auto lo = std::prev(hi);
    // Here lo.key() < p < hi.key(), so the divisor is not zero. With points at 0.5 and 1.0, p =
    // 0.6 gives t = 0.2 and the weights 0.8 and 0.2.
    const double t = (p - lo.key()) / (hi.key() - lo.key());
    return interpolate(lo.value(), hi.value(), 1.0 - t, t);
}

std::unique_ptr<ColorRamp> ColorRamp::create(ColorSpace space, const QString& name, const QString& keyword,
                                             const QMap<double, QColor>& points, bool custom)
{
    // The space is a template argument and must be known at compile time, so each value needs its
    // own case to get from the run-time space to a type.
    switch (space) {
    case HSV:
        return std::make_unique<ColorRampInterpolator<HSV>>(name, keyword, points, custom);
    case HSL:
        return std::make_unique<ColorRampInterpolator<HSL>>(name, keyword, points, custom);
    case RGB:
        return std::make_unique<ColorRampInterpolator<RGB>>(name, keyword, points, custom);
    case CMYK:
        return std::make_unique<ColorRampInterpolator<CMYK>>(name, keyword, points, custom);
    }
    // Reached only by a number cast to ColorSpace that matches none of the enumerators.
    return nullptr;
}

namespace {

int colorRampMix(double a, double b, double wa, double wb)
{
    // The weights need not add up to 1, but their sum must not be zero, which interpolateColor
    // makes sure of. Mixing 10 and 20 with weights 1 and 3 gives 70 / 4 = 17.5, rounded to 18.
    return int(std::lround((a * wa + b * wb) / (wa + wb)));
}

// Hues in degrees, the short way round; an achromatic colour (hue -1) takes the other's hue.
int colorRampHue(int a, int b, double wa, double wb)
{
    // If both colours are achromatic this returns -1, so the blend stays achromatic.
    if (a < 0)
        return b;
    if (b < 0)
        return a;
    // From 350 to 20 the difference is -330, which becomes +30; with equal weights the hue is 365,
    // which wraps to 5. A difference of exactly 180 is left alone and keeps its sign.
    double d = double(b - a);
    if (d > 180.0)
        d -= 360.0;
    else if (d < -180.0)
        d += 360.0;
    double h = a + d * wb / (wa + wb);
    h = std::fmod(h, 360.0);
    if (h < 0.0)
        h += 360.0;
    // Rounding can reach 360, for example from 359.7, but Qt's hues run from 0 to 359.
    const int r = int(std::lround(h));
    return r == 360 ? 0 : r;
}

} // namespace

QColor interpolateColor(ColorRamp::ColorSpace space, const QColor& a, const QColor& b, double wa, double wb)
{
    // The comparisons are negated so that a NaN weight also ends here instead of reaching the
    // division. The colour is returned as it came, without a trip through the other space that
    // could round it.
    if (!(wb > 0.0) || !(wa + wb > 0.0))
        return a;
    if (!(wa > 0.0))
        return b;
    // Alpha is mixed linearly in the same way for all the spaces, independently of the colour
    // channels.
    const int alpha = colorRampMix(a.alpha(), b.alpha(), wa, wb);
    switch (space) {
    case ColorRamp::HSV: {
        // The result stays in Qt's HSV form, as the HSL case stays in HSL, whereas the CMYK case
        // converts back to RGB. This matters when colours are compared, because QColor's equality
        // also looks at the form.
        const QColor x = a.toHsv(), y = b.toHsv();
        return QColor::fromHsv(colorRampHue(x.hsvHue(), y.hsvHue(), wa, wb),
                               colorRampMix(x.hsvSaturation(), y.hsvSaturation(), wa, wb),
                               colorRampMix(x.value(), y.value(), wa, wb), alpha);
    }
    case ColorRamp::HSL: {
        const QColor x = a.toHsl(), y = b.toHsl();
        return QColor::fromHsl(colorRampHue(x.hslHue(), y.hslHue(), wa, wb),
                               colorRampMix(x.hslSaturation(), y.hslSaturation(), wa, wb),
                               colorRampMix(x.lightness(), y.lightness(), wa, wb), alpha);
    }
    case ColorRamp::CMYK: {
        const QColor x = a.toCmyk(), y = b.toCmyk();
        return QColor::fromCmyk(colorRampMix(x.cyan(), y.cyan(), wa, wb), colorRampMix(x.magenta(), y.magenta(), wa, wb),
                                colorRampMix(x.yellow(), y.yellow(), wa, wb), colorRampMix(x.black(), y.black(), wa, wb),
                                alpha)
            .toRgb();
    }
    case ColorRamp::RGB:
        break;
    }
    return QColor(colorRampMix(a.red(), b.red(), wa, wb), colorRampMix(a.green(), b.green(), wa, wb),
                  colorRampMix(a.blue(), b.blue(), wa, wb), alpha);
}

// ---- ColorRampArchive

void ColorRampArchive::save(Archive2& a) const
{
    a.saveLabel("Ramps");
    Archive2::ArraySave array(a, uint64_t(ramps_.size()), Archive2::Type::Object, Archive2::Auto);
    for (const Ramp& r : ramps_) {
        a.saveObjFunc(
            Label(),
            [&r](Archive2& ar) {
                ar.save("Name", r.name_);
                ar.save("Keyword", r.keyword_);
                // Written with a fixed width, matching the int32_t that restore reads.
                ar.save("Space", int32_t(r.space_));
                // The points are split into two parallel arrays in ascending order of position;
                // entry i of one belongs to entry i of the other.
                QVector<double> positions;
                QVector<uint32_t> colours;
                for (auto it = r.points_.constBegin(); it != r.points_.constEnd(); ++it) {
                    positions << it.key();
                    // Packs alpha, red, green and blue into 32 bits with 8 bits each, the layout
                    // that QColor::fromRgba takes apart in restore.
                    colours << uint32_t(it.value().rgba());
                }
                ar.save("Positions", positions);
                ar.save("Colors", colours);
            },
            typeid(Ramp));
    }
}

bool ColorRampArchive::restore(Archive2& a, uint64_t label)
{
    switch (label) {
    case Archive2::start_:
    case Archive2::finish_:
        return true;
    case Label("Ramps").encode_:
        // The archive's ramps replace the ones held so far instead of being added to them.
        ramps_.clear();
        a.startArrayRestore();
        while (a.checkArray()) {
            Ramp r;
            // Collected outside the callback, because a point can only be built once both arrays
            // are there, whichever comes first.
            QVector<double> positions;
            QVector<uint32_t> colours;
            a.restoreObjFunc([&](Archive2& ar, uint64_t l) {
                switch (l) {
                case Archive2::start_:
                case Archive2::finish_:
                    return true;
                case Label("Name").encode_:
                    return ar.restore(r.name_);
                case Label("Keyword").encode_:
                    return ar.restore(r.keyword_);
                case Label("Space").encode_: {
                    int32_t s = 0;
                    const bool ok = ar.restore(s);
                    // Taken without a range check; loadCustomArchive skips a ramp whose space is
                    // outside the enumeration.
                    r.space_ = s;
                    return ok;
                }
                case Label("Positions").encode_:
                    return ar.restore(positions);
                case Label("Colors").encode_:
                    return ar.restore(colours);
                default:
                    return false;
                }
            });
            // If the lengths differ, the surplus entries are dropped: 3 positions and 2 colours
            // make 2 points. A repeated position keeps its last colour.
            for (int i = 0; i < std::min(positions.size(), colours.size()); ++i)
                r.points_.insert(positions[i], QColor::fromRgba(colours[i]));
            ramps_.push_back(r);
        }
        return true;
    default:
        return false;
    }
}

// ---- ColorRampRegistry

ColorRampRegistry& ColorRampRegistry::instance()
{
    static ColorRampRegistry registry;
    return registry;
}

ColorRampRegistry::ColorRampRegistry() = default;
ColorRampRegistry::~ColorRampRegistry() = default;

int ColorRampRegistry::indexOf(const QString& keyword) const
{
    for (size_t i = 0; i < ramps_.size(); ++i) {
        if (ramps_[i]->getKeyword().compare(keyword, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

bool ColorRampRegistry::add(ColorRamp* ramp)
{
    // Takes ownership before the checks, so a refused ramp is deleted on return. Null and an empty
    // keyword are refused as well, while a name that is already in use is accepted.
    std::unique_ptr<ColorRamp> owned(ramp);
    if (!ramp || ramp->getKeyword().isEmpty() || indexOf(ramp->getKeyword()) >= 0)
        return false;
    ramps_.push_back(std::move(owned));
    Q_EMIT rampsChanged();
    return true;
}

const ColorRamp* ColorRampRegistry::find(const QString& keywordOrName) const
{
    // Keywords go first over the whole list, so a ramp's keyword wins over an equal name of a ramp
    // added earlier.
    const int i = indexOf(keywordOrName);
    if (i >= 0)
        return ramps_[size_t(i)].get();
    for (const auto& r : ramps_) {
        if (r->getName().compare(keywordOrName, Qt::CaseInsensitive) == 0)
            return r.get();
    }
    return nullptr;
}

std::vector<const ColorRamp*> ColorRampRegistry::getRamps() const
{
    // The pointers stay owned by the registry. Adding ramps leaves them valid, but removeCustom
    // deletes the custom ones and loadCustomArchive deletes those it replaces.
    std::vector<const ColorRamp*> out;
    for (const auto& r : ramps_)
        out.push_back(r.get());
    return out;
}

void ColorRampRegistry::removeCustom()
{
    // The size tells whether something was removed, so that rampsChanged stays silent otherwise.
    const auto before = ramps_.size();
    std::erase_if(ramps_, [](const std::unique_ptr<ColorRamp>& r) { return r->getCustom(); });
    if (ramps_.size() != before)
        Q_EMIT rampsChanged();
}

ColorRampArchive ColorRampRegistry::getCustomArchive() const
{
    ColorRampArchive archive;
    for (const auto& r : ramps_) {
        if (r->getCustom())
            archive.ramps_.push_back({r->getName(), r->getKeyword(), int(r->getColorSpace()), r->getPoints()});
    }
    return archive;
}

int ColorRampRegistry::loadCustomArchive(const ColorRampArchive& archive)
{
    int taken = 0;
    for (const ColorRampArchive::Ramp& r : archive.ramps_) {
        // The range check comes before the cast to ColorSpace below and ensures that create does
        // not return null.
        if (r.keyword_.isEmpty() || r.space_ < ColorRamp::HSV || r.space_ > ColorRamp::CMYK)
            continue;
        const int i = indexOf(r.keyword_);
        if (i >= 0 && !ramps_[size_t(i)]->getCustom())
            continue;
        std::unique_ptr<ColorRamp> ramp =
            ColorRamp::create(ColorRamp::ColorSpace(r.space_), r.name_, r.keyword_, r.points_, true);
        // A replacement keeps its place in the list, and the old ramp is deleted. If the archive
        // holds a keyword twice, the second replaces the first and both are counted.
        if (i >= 0)
            ramps_[size_t(i)] = std::move(ramp);
        else
            ramps_.push_back(std::move(ramp));
        ++taken;
    }
    // Sent once after the loop, so listeners see the finished list rather than each step.
    if (taken)
        Q_EMIT rampsChanged();
    return taken;
}

} // namespace kelvorxd
