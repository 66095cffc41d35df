// RangeElementReal: the base of the elements that test one real of an object (a coordinate, a
// value) against an interval. After the element's keyword the words are "a b" (the interval
// between the two values, in either order), "a tolerance t" (a - |t| to a + |t|) or a single
// value a (a relative tolerance of 2^-23 of |a|, or 2^-23 for 0). Bounds are inclusive.
//
// Its record: "Low", "High", "WasTol", "Value", "Tolerance" after the base's labels; its
// switches: "<keyword> a b" or "<keyword> a tolerance t", then the base's.
#pragma once

#include "plugshape/include/rangeelement.h"

#include "base/src/vect.h"

namespace kelvorxd {

class IRangeElementReal {
public:
    static constexpr TType type_ = 1283546014;

    // (low, high) after a change.
    shared::Signal<const DVect2&> valueChanged;
    shared::Signal<bool> toleranceChanged;

    virtual double getLow() const = 0;
    virtual double getHigh() const = 0;
    virtual bool wasTolerance() const = 0;
    virtual void setRange(double a, double b) = 0;
    virtual void setTolerance(double value, double tolerance) = 0;
    virtual IRangeElement* getIRangeElement() = 0;

protected:
    ~IRangeElementReal() = default;
};

class RangeElementReal : public RangeElement, public IRangeElementReal {
public:
    static constexpr TType type_ = 1283546013;
    // The relative tolerance of a single value.
    static constexpr double relativeTolerance = 1.1920928955078125e-7;

    explicit RangeElementReal(kelvor::IProgram* program);

    const void* convertToType(TType type) const override;
    void copy(const IRangeElement* other) override;
    void print(kelvor::TextStream& out) const override;
    QStringList getCommandSwitches() const override;
    QString getKeywordTable() const override { return getKeyword(); }
    void save(kelvor::Archive2& a) const override;
    bool restore(kelvor::Archive2& a, uint64_t label) override;

    double getLow() const override { return low_; }
    double getHigh() const override { return high_; }
    bool wasTolerance() const override { return wasTolerance_; }
    void setRange(double a, double b) override;
    void setTolerance(double value, double tolerance) override;
    IRangeElement* getIRangeElement() override { return this; }

    // The value given with a tolerance (the middle of the interval otherwise) and the
    // tolerance.
    double getValue() const { return value_; }
    double getToleranceValue() const { return tolerance_; }

    bool isIn(double v) const { return v >= low_ && v <= high_; }
    // Reads the interval after the keyword into this element, without signals.
    void parseRest(const kelvor::IParse& parse, kelvor::IParse::IMark* mark);
    virtual QString getKeyword() const = 0;

private:
    void store(double low, double high, bool tolerance, double value, double tol);

    double low_ = 0.0;
    double high_ = 0.0;
    double value_ = 0.0;
    double tolerance_ = 0.0;
    bool wasTolerance_ = false;
};

} // namespace kelvorxd
