/*
 * Keeps a closed description of a real interval for elements that compare a number with bounds.
 * The interval can come from two limits or from a value with a tolerance, and both views are
 * stored together with a flag telling which one was given. The setters pass through store(), which
 * raises the signals, whereas parsing and restoring assign the fields directly. The flag decides
 * how the element is copied and how it is written back as a command.
 */
#include "plugshape/include/rangeelementreal.h"

#include "shared/src/archive.h"

#include <cfloat>
#include <cmath>

namespace kelvorxd {

RangeElementReal::RangeElementReal(kelvor::IProgram* program) : RangeElement(program)
{
    forwardToChanged(valueChanged, toleranceChanged);
}

const void* RangeElementReal::convertToType(TType type) const
{
    if (type == RangeElementReal::type_)
        return this;
    if (type == IRangeElementReal::type_)
        return static_cast<const IRangeElementReal*>(this);
    return RangeElement::convertToType(type);
}

void RangeElementReal::copy(const IRangeElement* other)
{
    RangeElement::copy(other);
    const auto* o = dynamic_cast<const RangeElementReal*>(other);
    if (!o)
        return;
    // Repeating the original call keeps the form in which the interval was given, not just its
    // limits.
    if (o->wasTolerance_)
        setTolerance(o->value_, o->tolerance_);
    else
        setRange(o->low_, o->high_);
}

void RangeElementReal::store(double low, double high, bool tolerance, double value, double tol)
{
    // The differences are taken before the fields are overwritten, and the signals follow once the
    // five fields agree, so a listener does not see a half-updated interval.
    const bool valueDiffers = low != low_ || high != high_;
    const bool flagDiffers = tolerance != wasTolerance_;
    low_ = low;
    high_ = high;
    value_ = value;
    tolerance_ = tol;
    wasTolerance_ = tolerance;
    if (valueDiffers)
        valueChanged(DVect2(low_, high_));
    if (flagDiffers)
        toleranceChanged(wasTolerance_);
}

void RangeElementReal::setRange(double a, double b)
{
    // The limits may come in either order: 8 and 2 give low 2, high 8, value 5 and tolerance 3.
    const double lo = std::min(a, b);
    const double hi = std::max(a, b);
    store(lo, hi, false, 0.5 * (lo + hi), 0.5 * (hi - lo));
}

void RangeElementReal::setTolerance(double value, double tolerance)
{
    // The bounds use the magnitude, but the tolerance is stored with its sign: value 10 and
    // tolerance -2 give 8 to 12 and keep -2.
    const double t = std::fabs(tolerance);
    store(value - t, value + t, true, value, tolerance);
}

// Reads one of three forms after the keyword: "a tolerance t", "a b" or a lone "a". The last
// counts as a tolerance form too.
void RangeElementReal::parseRest(const kelvor::IParse& parse, kelvor::IParse::IMark* mark)
{
    const double a = parse.toDouble(mark, -DBL_MAX, DBL_MAX);
    const auto set = [this](double lo, double hi, bool tol, double v, double t) {
        low_ = lo;
        high_ = hi;
        wasTolerance_ = tol;
        value_ = v;
        tolerance_ = t;
    };
    if (parse.isKeyword("tolerance", nullptr, mark) == kelvor::IParse::rcOK) {
        const double t = parse.toDouble(mark, -DBL_MAX, DBL_MAX);
        set(a - std::fabs(t), a + std::fabs(t), true, a, t);
        return;
    }
    double b = 0.0;
    if (parse.isDouble(&b, mark, -DBL_MAX, DBL_MAX) == kelvor::IParse::rcOK) {
        const double lo = std::min(a, b);
        const double hi = std::max(a, b);
        set(lo, hi, false, 0.5 * (lo + hi), 0.5 * (hi - lo));
        return;
    }
    // A lone number gets a tolerance in proportion to its size. Zero would give an interval of no
    // width, so there the factor itself serves as the tolerance. The magnitude keeps low below
    // high for negative numbers.
    const double t = a == 0.0 ? relativeTolerance : std::fabs(a) * relativeTolerance;
    set(a - t, a + t, true, a, t);
}

void RangeElementReal::print(kelvor::TextStream& out) const
{
    RangeElement::print(out);
    out << "from " << printReal(low_) << " to " << printReal(high_);
}

QStringList RangeElementReal::getCommandSwitches() const
{
    QStringList list;
    // Writing the value and tolerance, not the computed bounds, lets parseRest recompute the same
    // bounds from the same inputs.
    if (wasTolerance_)
        list << QStringLiteral("%1 %2 tolerance %3")
                    .arg(getKeyword(), switchReal(value_), switchReal(tolerance_));
    else
        list << QStringLiteral("%1 %2 %3").arg(getKeyword(), switchReal(low_), switchReal(high_));
    list << RangeElement::getCommandSwitches();
    return list;
}

void RangeElementReal::save(kelvor::Archive2& a) const
{
    RangeElement::save(a);
    a.save("Low", low_);
    a.save("High", high_);
    a.save("WasTol", wasTolerance_);
    a.save("Value", value_);
    a.save("Tolerance", tolerance_);
}

bool RangeElementReal::restore(kelvor::Archive2& a, uint64_t label)
{
    if (RangeElement::restore(a, label))
        return true;
    using kelvor::Label;
    // The derived fields are archived as well, so nothing is recomputed here and these labels may
    // come in any order.
    switch (label) {
    case Label("Low").encode_:
        return a.restore(low_);
    case Label("High").encode_:
        return a.restore(high_);
    case Label("WasTol").encode_:
        return a.restore(wasTolerance_);
    case Label("Value").encode_:
        return a.restore(value_);
    case Label("Tolerance").encode_:
        return a.restore(tolerance_);
    default:
        return false;
    }
}

} // namespace kelvorxd
