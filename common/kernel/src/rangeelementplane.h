// RangeElementPlane: what lies above a plane, below it, or within a distance of it (a line in
// the two-dimensional build). The signed distance of a point is n·p - offset with the unit
// normal n; "above" keeps distances >= 0, "below" <= 0, "distance d" |x| <= d. With the extent
// setting every corner of the object's box must pass.
//
// Its record: the base's labels, "Plane" (the Plane object), "Distance", "Kind".
#pragma once

#include "plugshape/include/plane.h"
#include "plugshape/include/rangeelement.h"

#include "kernel/interface/irangeelementplane.h"

namespace kelvorxd {

class RangeElementPlane : public RangeElement, public IRangeElementPlane {
public:
    static constexpr TType type_ = 1283546032;
    static constexpr double degree = 0.017453292519943295;

    explicit RangeElementPlane(kelvor::IProgram* program);

    TType getType() const override { return type_; }
    QString getName() const override { return QStringLiteral("Plane"); }
    Category getCategory() const override { return GeometricCategory; }
    bool isGeometric() const override { return true; }
    bool isModelPaneCompatible() const override { return true; }
    const void* convertToType(TType type) const override;
    RangeElement* clone() const override;
    void copy(const IRangeElement* other) override;
    bool isIn(const DVect& pos, const kelvor::IThing* thing) const override;
    RangeElement* parse(const kelvor::IParse& parse, kelvor::IParse::IMark* mark) const override;
    QString getKeywordTable() const override { return QStringLiteral("plane"); }
    void print(kelvor::TextStream& out) const override;
    QStringList getCommandSwitches() const override;
    void save(kelvor::Archive2& a) const override;
    bool restore(kelvor::Archive2& a, uint64_t label) override;

    const Plane& getPlane() const { return plane_; }

    // IRangeElementPlane.
    Orientation getOrientation() const override { return plane_.getOrientation(); }
    DVect getOrigin() const override { return plane_.getOrigin(); }
    Kind getKind() const override { return kind_; }
    double getDistance() const override { return dist_; }
    void setOrientation(const Orientation& orientation) override;
    void setOrigin(const DVect& origin) override;
    void setKind(Kind kind) override;
    void setDistance(double distance) override;
    IRangeElement* getIRangeElement() { return this; }

private:
    bool isInPoint(const DVect& p) const;

    Plane plane_;
    double dist_ = 0.0;
    Kind kind_ = kAbove;
};

} // namespace kelvorxd
