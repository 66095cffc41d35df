// The extra-variable range elements: "extra <slot> <interval>" passes an object whose script
// value in that extra slot (1-based) is a number in the interval; "extra-list <slot>
// <numbers>" one whose value, taken as an integer, is one of the numbers (a negative value
// fails). An object without that value, or with a value that is not a number, fails.
// Record: "Index" (the 0-based slot) after the base's labels; the switches are the base's,
// with the slot as the entry after the keyword.
#pragma once

#include "kernel/interface/irangeelementextra.h"
#include "kernel/src/rangeelementvalue.h"

namespace tavi {
class IParameter;
}

namespace kelvorxd {

// What both extra elements share over their base: the slot, its signal, record entry, listing
// and switches, and the test of the object's value in that slot, which Derived's
// isIn(const tavi::IParameter*) decides. parseRest reads the slot, then Derived's
// parseValues the rest. Defined for the two elements below only.
template <typename Derived, typename Base>
class RangeElementExtraBase : public RangeElementValue<Derived, Base>, public IRangeElementExtra {
public:
    explicit RangeElementExtraBase(kelvor::IProgram* program);

    bool isModelPaneCompatible() const override { return true; }
    const void* convertToType(TType type) const override;
    void copy(const IRangeElement* other) override;
    void print(kelvor::TextStream& out) const override;
    bool isIn(const DVect& pos, const kelvor::IThing* thing) const override;
    bool isIn(const kelvor::IThing* thing) const;
    QStringList getCommandSwitches() const override;
    void save(kelvor::Archive2& a) const override;
    bool restore(kelvor::Archive2& a, uint64_t label) override;

    int getIndex() const override { return index_ + 1; }
    void setIndex(int i) override;
    IRangeElement* getIRangeElement() override { return static_cast<RangeElement*>(this); }

    void parseRest(const kelvor::IParse& parse, kelvor::IParse::IMark* mark);

private:
    int index_ = 0;
};

class RangeElementExtra : public RangeElementExtraBase<RangeElementExtra, RangeElementReal> {
public:
    static constexpr TType type_ = 1283546049;

    using RangeElementExtraBase::RangeElementExtraBase;

    QString getName() const override { return QStringLiteral("Extra"); }
    QString getKeyword() const override { return QStringLiteral("extra"); }
    using RangeElementExtraBase::isIn;
    bool isIn(const tavi::IParameter* value) const;
    // The interval as the base reads it, except that a single value a gets the tolerance
    // a * relativeTolerance (negative for a negative a).
    void parseValues(const kelvor::IParse& parse, kelvor::IParse::IMark* mark);
};

class RangeElementExtraList
    : public RangeElementExtraBase<RangeElementExtraList, RangeElementUIntPtrList> {
public:
    static constexpr TType type_ = 1283546051;

    using RangeElementExtraBase::RangeElementExtraBase;

    QString getName() const override { return QStringLiteral("Extra-List"); }
    QString getKeyword() const override { return QStringLiteral("extra-list"); }
    using RangeElementExtraBase::isIn;
    bool isIn(const tavi::IParameter* value) const;
    void parseValues(const kelvor::IParse& parse, kelvor::IParse::IMark* mark)
    {
        RangeElementUIntPtrList::parseRest(parse, mark);
    }
};

extern template class RangeElementExtraBase<RangeElementExtra, RangeElementReal>;
extern template class RangeElementExtraBase<RangeElementExtraList, RangeElementUIntPtrList>;

} // namespace kelvorxd
