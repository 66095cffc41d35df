// RangeListProject: the project's named ranges (the ranges that plots use), saved with the
// project as "ProjectRanges" and registered under the interface name "RangeListProject".
// Adding or removing a range marks the project as changed.
#pragma once

#include "plugshape/include/rangelist.h"

namespace kelvorxd {

class RangeListProject : public RangeList {
public:
    static constexpr TType type_ = 1283546040;

    // Becomes global_ while it lives.
    RangeListProject();
    ~RangeListProject() override;

    static RangeListProject* global_;

    TType getType() const override { return type_; }
    IString getName() const override { return IString("RangeList"); }
    // The list for its bases' types, its IRangeList part, its container part; not for its own
    // type.
    const void* convertToType(const TType& type) const override;

private:
    void onRangeListChanged();
};

} // namespace kelvorxd
