// Domain: the model domain (IDomain), one object owned by the module command object and reached
// through Domain::global_: the extent, a boundary condition per axis, the strain rate and the
// remap tolerance. The extent is read and written whole under a lock of its own; spin() is the
// flag that callers on several threads hold around a read-modify-write of the domain (the
// scripting intrinsics do). The condition names are "destroy", "reflect" and "stop" (index 0,
// 1, 2); an axis named by text is "x", "y", "z" or its number from 1 ("1", "2", "3"). After
// construction and reset the extent is [-1, 1] on every axis, every axis has condition 0, the
// strain rate is zero and the tolerance 0.1. The "Domain" block holds all of it.
#pragma once

#include "kernel/interface/idomain.h"

#include "base/src/spinlock.h"

#include <array>
#include <cstdint>

namespace kelvor {
class Archive2;
}

namespace kelvorxd {

class Domain : public IDomain {
public:
    Domain();
    virtual ~Domain();
    Domain(const Domain&) = delete;
    Domain& operator=(const Domain&) = delete;

    static Domain* global_;
    static Domain* instance() { return global_; }

    DExtent getDomainExtent() const override;
    void setDomainExtent(const DExtent& extent, bool notify) override;
    QStringList getConditionNames() const override;
    int getCondition(uint32_t axis) const override;
    QString getCondition(const QString& axis) const override;
    void setCondition(uint32_t axis, int index) override;
    bool setCondition(const QString& axis, const QString& condition) override;
    DMatrix<3, 3> getStrainRate() const override;
    void setStrainRate(const DMatrix<3, 3>& rate) override;
    double getRemapTolerance() const override;
    void setRemapTolerance(const double& tolerance) override;

    SpinLock& spin() const { return spin_; }

    void reset();
    // The "Domain" block.
    void save(kelvor::Archive2& archive) const;
    bool restore(kelvor::Archive2& archive, uint64_t label);
    void remap(kelvor::Archive2& archive);

private:
    DExtent extent_;
    std::array<int, 3> conditions_{};
    DMatrix<3, 3> strainRate_;
    double remapTolerance_ = 0.1;
    mutable SpinLock extentLock_;
    mutable SpinLock spin_;
};

} // namespace kelvorxd
