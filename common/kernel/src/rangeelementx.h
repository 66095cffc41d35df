// RangeElementX: the interval of one coordinate of an object's position ("position-x",
// "position-y", "position-z"; two in the two-dimensional build). With the extent setting both
// ends of the object's box on that axis must lie in the interval.
#pragma once

#include "plugshape/include/rangeelementreal.h"

#include <cstdint>

namespace kelvorxd {

class RangeElementX : public RangeElementReal {
public:
    static constexpr TType type_ = 1283546027;

    RangeElementX(kelvor::IProgram* program, uint8_t dof);

    uint8_t getDof() const { return dof_; }

    TType getType() const override { return type_; }
    QString getName() const override;
    Category getCategory() const override { return GeometricCategory; }
    bool isGeometric() const override { return true; }
    bool isModelPaneCompatible() const override { return true; }
    const void* convertToType(TType type) const override;
    RangeElement* clone() const override;
    // The interval, the qualifiers and the tested axis.
    void copy(const IRangeElement* other) override;
    bool isIn(const DVect& pos, const kelvor::IThing* thing) const override;
    RangeElement* parse(const kelvor::IParse& parse, kelvor::IParse::IMark* mark) const override;
    QString getKeywordTable() const override;
    QString getKeyword() const override;
    void save(kelvor::Archive2& a) const override;
    bool restore(kelvor::Archive2& a, uint64_t label) override;

private:
    uint8_t dof_ = 0;
};

} // namespace kelvorxd
