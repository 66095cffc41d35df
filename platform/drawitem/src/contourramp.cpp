/*
 * Turns numbers into colours by placing a value within a range and asking a colour ramp for that
 * place. Just the ramp's keyword is stored, and ramp() looks it up in the shared registry each
 * time, so a missing ramp leads to a fallback and not to a dangling pointer. Commands and the
 * archive both go through setRamp, which keeps unknown keywords out.
 */
#include "drawitem/src/contourramp.h"

#include "viewframe/src/attvalues.h"
#include "viewframe/src/colorramp.h"

#include "kernel/interface/iparse.h"
#include "shared/src/archive.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace kelvorxd {

namespace {

// Built on first use and kept until the program ends, so ramp() can return a reference to it.
const ColorRamp& contourDefaultRamp()
{
    static const std::unique_ptr<ColorRamp> ramp = ColorRamp::create(
        ColorRamp::HSV, QStringLiteral("Contour"), QStringLiteral("contour"),
        {{0.0, QColor(0, 0, 255)}, {0.5, QColor(0, 255, 0)}, {1.0, QColor(255, 0, 0)}}, false);
    return *ramp;
}

} // namespace

bool ContourRamp::setRamp(const QString& keyword)
{
    if (keyword.isEmpty()) {
        ramp_.clear();
        return true;
    }
    const ColorRamp* found = ColorRampRegistry::instance().find(keyword);
    if (!found)
        return false;
    // Stores the registry's own keyword, not the text that was passed in.
    ramp_ = found->getKeyword();
    return true;
}

const ColorRamp& ContourRamp::ramp() const
{
    const ColorRampRegistry& registry = ColorRampRegistry::instance();
    if (!ramp_.isEmpty()) {
        if (const ColorRamp* r = registry.find(ramp_))
            return *r;
    }
    const std::vector<const ColorRamp*> all = registry.getRamps();
    return all.empty() ? contourDefaultRamp() : *all.front();
}

void ContourRamp::setRange(const std::vector<float>& values)
{
    double lo = std::numeric_limits<double>::max();
    double hi = -std::numeric_limits<double>::max();
    for (const float v : values) {
        if (!std::isfinite(v))
            continue;
        lo = std::min(lo, double(v));
        hi = std::max(hi, double(v));
    }
    // Without a finite value the limits are still crossed, which is how an empty input is noticed.
    if (lo > hi)
        lo = hi = 0.0;
    setRange(lo, hi);
}

void ContourRamp::setRange(double minimum, double maximum)
{
    minimum_ = minimum;
    maximum_ = maximum;
}

QColor ContourRamp::color(double value) const
{
    const double span = maximum_ - minimum_;
    // With a range of 10 to 30 the value 15 gives 0.25. An empty, reversed or infinite span gives
    // 0, which avoids a division by zero.
    const double p = span > 0.0 && std::isfinite(span) ? (value - minimum_) / span : 0.0;
    return ramp().getColor(p);
}

bool ContourRamp::modify(const kelvor::IParse& par)
{
    if (!par.isToken() || par.keywordTestEnum("ramp") != 1)
        return false;
    const QString keyword = attvalues::readString(par);
    if (!setRamp(keyword))
        par.throwError(QStringLiteral("There is no colour ramp \"%1\".").arg(keyword));
    return true;
}

QStringList ContourRamp::getCommandSwitches() const
{
    if (ramp_.isEmpty())
        return {};
    return {QStringLiteral("ramp ") + attvalues::quoted(ramp_)};
}

void ContourRamp::save(kelvor::Archive2& a) const { a.save("Ramp", ramp_); }

bool ContourRamp::restore(kelvor::Archive2& a, uint64_t label)
{
    if (label != kelvor::Label("Ramp").encode_)
        return false;
    QString ramp;
    a.restore(ramp);
    // The label counts as taken even if the ramp is unknown, so an old choice does not stop the
    // restore.
    if (!setRamp(ramp))
        setRamp(QString());
    return true;
}

} // namespace kelvorxd
