// RangeElementCylinder: a solid or hollow cylinder between two end points (three-dimensional
// build only). A point is inside when its projection on the axis lies between the end points
// and its distance from the axis between the inner and the outer radius, bounds inclusive. A
// cylinder whose end points coincide contains nothing.
#pragma once

#include "plugshape/include/rangeelement.h"

#include "kernel/interface/irangeelementcylinder.h"

namespace kelvorxd {

class RangeElementCylinder : public RangeElement, public IRangeElementCylinder {
public:
    static constexpr TType type_ = 1283546030;

    explicit RangeElementCylinder(kelvor::IProgram* program);

    TType getType() const override { return type_; }
    QString getName() const override { return QStringLiteral("Cylinder"); }
    Category getCategory() const override { return GeometricCategory; }
    bool isGeometric() const override { return true; }
    bool isModelPaneCompatible() const override { return true; }
    const void* convertToType(TType type) const override;
    RangeElement* clone() const override;
    void copy(const IRangeElement* other) override;
    bool isIn(const DVect& pos, const kelvor::IThing* thing) const override;
    RangeElement* parse(const kelvor::IParse& parse, kelvor::IParse::IMark* mark) const override;
    QString getKeywordTable() const override { return QStringLiteral("cylinder"); }
    void print(kelvor::TextStream& out) const override;
    QStringList getCommandSwitches() const override;
    void save(kelvor::Archive2& a) const override;
    bool restore(kelvor::Archive2& a, uint64_t label) override;

    // IRangeElementCylinder.
    DVect getBegin() const override { return begin_; }
    DVect getEnd() const override { return end_; }
    double getRadius1() const override { return radius1_; }
    double getRadius2() const override { return radius2_; }
    void setBegin(const DVect& begin) override;
    void setEnd(const DVect& end) override;
    void setRadius(double r1, double r2) override;
    IRangeElement* getIRangeElement() override { return this; }

private:
    bool isInPoint(const DVect& p) const;

    DVect begin_;
    DVect end_;
    double radius1_ = 0.0;
    double radius2_ = 0.0;
};

} // namespace kelvorxd
