// IDomain: the model domain as the program and the modules see it: the extent, the boundary
// condition of each axis (an index into the condition names), the strain rate and the remap
// tolerance.
#pragma once

#ifndef KELVOR_DIM
#error "idomain.h is compiled per dimension"
#endif

#include "base/src/extent.h"
#include "base/src/matrix.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>

namespace kelvorxd {

class IDomain {
public:
    virtual DExtent getDomainExtent() const = 0;
    // notify: announce the change as a model change.
    virtual void setDomainExtent(const DExtent& extent, bool notify) = 0;
    virtual QStringList getConditionNames() const = 0;
    // The condition index of an axis (0 x, 1 y, 2 z); -1 for an axis the build lacks.
    virtual int getCondition(uint32_t axis) const = 0;
    // The condition name of the axis named "x", "y" or "z" (or its number from 1); empty for
    // anything else.
    virtual QString getCondition(const QString& axis) const = 0;
    // Ignored for an axis the build lacks or an index outside the names.
    virtual void setCondition(uint32_t axis, int index) = 0;
    // By names (the axis as for getCondition); false when either is unknown.
    virtual bool setCondition(const QString& axis, const QString& condition) = 0;
    virtual DMatrix<3, 3> getStrainRate() const = 0;
    virtual void setStrainRate(const DMatrix<3, 3>& rate) = 0;
    virtual double getRemapTolerance() const = 0;
    virtual void setRemapTolerance(const double& tolerance) = 0;

protected:
    ~IDomain() = default;
};

} // namespace kelvorxd
