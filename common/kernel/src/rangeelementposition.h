// RangeElementPosition: an axis-aligned box ("position"): a point passes when it lies within
// the bounds on every axis (inclusive); with the extent setting the object's whole box must lie
// within them. A new element holds the empty box, which contains nothing.
//
// Its record: the base's labels, then the box under "DExtent". Older records held the box
// under the second "Extent" label of the element, after the base's own "Extent".
#pragma once

#include "plugshape/include/rangeelement.h"

#include "kernel/interface/irangeelementposition.h"

namespace kelvorxd {

class RangeElementPosition : public RangeElement, public IRangeElementPosition {
public:
    static constexpr TType type_ = 1461854988;
    // The relative tolerance of a box given by a single point.
    static constexpr double pointTolerance = 1.1920928955078125e-7;

    explicit RangeElementPosition(kelvor::IProgram* program);

    TType getType() const override { return type_; }
    QString getName() const override { return QStringLiteral("Position"); }
    Category getCategory() const override { return GeometricCategory; }
    bool isGeometric() const override { return true; }
    bool isModelPaneCompatible() const override { return true; }
    const void* convertToType(TType type) const override;
    RangeElement* clone() const override;
    void copy(const IRangeElement* other) override;
    bool isIn(const DVect& pos, const kelvor::IThing* thing) const override;
    RangeElement* parse(const kelvor::IParse& parse, kelvor::IParse::IMark* mark) const override;
    QString getKeywordTable() const override { return QStringLiteral("position"); }
    void print(kelvor::TextStream& out) const override;
    QStringList getCommandSwitches() const override;
    void save(kelvor::Archive2& a) const override;
    bool restore(kelvor::Archive2& a, uint64_t label) override;

    const DExtent& getExtent() const { return extent_; }

    // IRangeElementPosition.
    DVect getLowerBound() const override { return extent_.lowerBound(); }
    DVect getUpperBound() const override { return extent_.upperBound(); }
    DVect getTolerance() const override { return (getUpperBound() - getLowerBound()) / 2.0; }
    DVect getCenter() const override { return (getLowerBound() + getUpperBound()) / 2.0; }
    void setLowerBound(const DVect& v) override;
    void setUpperBound(const DVect& v) override;
    void setTolerance(const DVect& t) override;
    void setCenter(const DVect& c) override;
    IRangeElement* getIRangeElement() override { return this; }

private:
    void setBox(const DVect& low, const DVect& high) { extent_ = DExtent(low, high); }

    DExtent extent_ = DExtent::nothing();
    int extentLabels_ = 0; // restore: the "Extent" labels met in this record
};

} // namespace kelvorxd
