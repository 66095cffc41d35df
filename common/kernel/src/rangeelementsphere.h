// RangeElementSphere: a ball ("sphere") or a spherical shell ("annulus") about a centre; in the
// two-dimensional build a disc ("circle") or a ring. Bounds are inclusive; with the extent
// setting every corner of the object's box must be inside.
#pragma once

#include "plugshape/include/rangeelement.h"

#include "kernel/interface/irangeelementsphere.h"

namespace kelvorxd {

class RangeElementSphere : public RangeElement, public IRangeElementSphere {
public:
    static constexpr TType type_ = 1283546028;

    RangeElementSphere(kelvor::IProgram* program, bool annulus);

    TType getType() const override { return type_; }
    QString getName() const override;
    Category getCategory() const override { return GeometricCategory; }
    bool isGeometric() const override { return true; }
    bool isModelPaneCompatible() const override { return true; }
    const void* convertToType(TType type) const override;
    RangeElement* clone() const override;
    void copy(const IRangeElement* other) override;
    bool isIn(const DVect& pos, const kelvor::IThing* thing) const override;
    RangeElement* parse(const kelvor::IParse& parse, kelvor::IParse::IMark* mark) const override;
    QString getKeywordTable() const override;
    void print(kelvor::TextStream& out) const override;
    QStringList getCommandSwitches() const override;
    void save(kelvor::Archive2& a) const override;
    bool restore(kelvor::Archive2& a, uint64_t label) override;

    // IRangeElementSphere.
    DVect getCenter() const override { return center_; }
    double getRadius1() const override { return radius1_; }
    double getRadius2() const override { return radius2_; }
    bool isAnnulus() const override { return annulus_; }
    void setCenter(const DVect& center) override;
    void setRadius1(double radius) override;
    void setRadius2(double radius) override;
    IRangeElement* getIRangeElement() override { return this; }

    // The point test with squared inner and outer bounds.
    bool isIn(const DVect& pos, double inner, double outer) const
    {
        const DVect d = pos - center_;
#if KELVOR_DIM == 3
        const double d2 = d.x() * d.x() + d.y() * d.y() + d.z() * d.z();
#else
        const double d2 = d.x() * d.x() + d.y() * d.y();
#endif
        if (d2 > outer)
            return false;
        return !(annulus_ && d2 < inner);
    }

private:
    bool annulus_ = false;
    DVect center_;
    double radius1_ = 0.0;
    double radius2_ = 0.0;
};

} // namespace kelvorxd
