// The extra-variable range elements: "extra <slot> <interval>" passes an object whose script
// value in that extra slot (1-based) is a number in the interval; "extra-list <slot>
// <numbers>" one whose value, taken as an integer, is one of the numbers (a negative value
// fails). An object without that value, or with a value that is not a number, fails.
// Record: "Index" (the 0-based slot) after the base's labels; the switches are the base's,
// with the slot as the entry after the keyword.
#pragma once

#include "plugshape/include/rangeelementreal.h"
#include "plugshape/include/rangeelementuintptrlist.h"

namespace tavi {
class IParameter;
}

namespace kelvorxd {

class IRangeElementExtra {
public:
    static constexpr TType type_ = 1283546050;

    shared::Signal<int> indexChanged;

    // The extra slot, 1-based.
    virtual int getIndex() const = 0;
    // i below 2 counts as 1.
    virtual void setIndex(int i) = 0;
    virtual IRangeElement* getIRangeElement() = 0;

protected:
    ~IRangeElementExtra() = default;
};

class RangeElementExtra : public RangeElementReal, public IRangeElementExtra {
public:
    static constexpr TType type_ = 1283546049;

    explicit RangeElementExtra(kelvor::IProgram* program);

    TType getType() const override { return type_; }
    QString getName() const override { return QStringLiteral("Extra"); }
    Category getCategory() const override { return PropertyBasedCategory; }
    bool isGeometric() const override { return false; }
    bool isModelPaneCompatible() const override { return true; }
    const void* convertToType(TType type) const override;
    RangeElement* clone() const override { return new RangeElementExtra(getIProgram()); }
    void copy(const IRangeElement* other) override;
    void print(kelvor::TextStream& out) const override;
    bool isIn(const DVect& pos, const kelvor::IThing* thing) const override;
    bool isIn(const kelvor::IThing* thing) const;
    bool isIn(const tavi::IParameter* value) const;
    RangeElement* parse(const kelvor::IParse& parse, kelvor::IParse::IMark* mark) const override;
    QString getKeyword() const override { return QStringLiteral("extra"); }
    QStringList getCommandSwitches() const override;
    void save(kelvor::Archive2& a) const override;
    bool restore(kelvor::Archive2& a, uint64_t label) override;

    int getIndex() const override { return index_ + 1; }
    void setIndex(int i) override;
    IRangeElement* getIRangeElement() override { return this; }

private:
    int index_ = 0;
};

class RangeElementExtraList : public RangeElementUIntPtrList, public IRangeElementExtra {
public:
    static constexpr TType type_ = 1283546051;

    explicit RangeElementExtraList(kelvor::IProgram* program);

    TType getType() const override { return type_; }
    QString getName() const override { return QStringLiteral("Extra-List"); }
    bool isGeometric() const override { return false; }
    bool isModelPaneCompatible() const override { return true; }
    const void* convertToType(TType type) const override;
    RangeElement* clone() const override { return new RangeElementExtraList(getIProgram()); }
    void copy(const IRangeElement* other) override;
    void print(kelvor::TextStream& out) const override;
    bool isIn(const DVect& pos, const kelvor::IThing* thing) const override;
    bool isIn(const kelvor::IThing* thing) const;
    bool isIn(const tavi::IParameter* value) const;
    RangeElement* parse(const kelvor::IParse& parse, kelvor::IParse::IMark* mark) const override;
    QString getKeyword() const override { return QStringLiteral("extra-list"); }
    QStringList getCommandSwitches() const override;
    void save(kelvor::Archive2& a) const override;
    bool restore(kelvor::Archive2& a, uint64_t label) override;

    int getIndex() const override { return index_ + 1; }
    void setIndex(int i) override;
    IRangeElement* getIRangeElement() override { return static_cast<RangeElement*>(this); }

private:
    int index_ = 0;
};

} // namespace kelvorxd
