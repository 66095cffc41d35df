// RangeElementOrientation ("orientation", the older "direction"): selects objects by
// orientation. The element holds an orientation (a normal, or dip and dip direction) and two
// tolerances in radians (x: the normal tolerance, which is also the dip tolerance; y: the dip
// direction tolerance; 2 degrees each when made) and hands them to the object's own test
// (IThing::isWithinOrientation). The phrase: "orientation <vector> [tolerance t]", or
// "orientation" followed by "normal <vector>", "dip <angle>", "dip-direction <angle>" (each
// with an optional "tolerance"), angles in degrees. The two-dimensional build reads a
// two-component normal (x, y, 0) and "normal", "dip" only.
//
// Record: "Orientation", "DipTol", "DipDirTol" after the base's labels.
#pragma once

#include "kernel/interface/irangeelementorientation.h"

#include "plugshape/include/rangeelement.h"

#include "base/src/orientation.h"

namespace kelvorxd {

class RangeElementOrientation : public RangeElement, public IRangeElementOrientation {
public:
    static constexpr TType type_ = 1284498867;
    static constexpr double degree = 0.017453292519943295;

    explicit RangeElementOrientation(kelvor::IProgram* program);

    TType getType() const override { return type_; }
    QString getName() const override { return QStringLiteral("Orientation"); }
    Category getCategory() const override { return PropertyBasedCategory; }
    void copy(const IRangeElement* other) override;
    bool isIn(const DVect& pos, const kelvor::IThing* thing) const override;
    RangeElement* parse(const kelvor::IParse& parse, kelvor::IParse::IMark* mark) const override;
    QString getKeywordTable() const override { return QStringLiteral("orientation -direction"); }
    QStringList getCommandSwitches() const override;
    bool isGeometric() const override { return false; }
    void save(kelvor::Archive2& a) const override;
    bool restore(kelvor::Archive2& a, uint64_t label) override;
    RangeElement* clone() const override { return new RangeElementOrientation(getIProgram()); }
    const void* convertToType(TType type) const override;

    Orientation3 getOrientation() const override { return orient_; }
    double getNormalTolerance() const override { return tol_.x(); }
    double getDipTolerance() const override { return tol_.x(); }
    double getDipDirectionTolerance() const override { return tol_.y(); }
    IRangeElement* getIRangeElement() override { return this; }
    void setOrientation(const Orientation3& orientation) override;
    void setNormalTolerance(double tolerance) override;
    void setDipTolerance(double tolerance) override { setNormalTolerance(tolerance); }
    void setDipDirectionTolerance(double tolerance) override;

private:
    Orientation3 orient_;
    DVect2 tol_ = DVect2(2.0 * degree, 2.0 * degree);
};

} // namespace kelvorxd
