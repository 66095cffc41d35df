// RangeElementUIntPtr: the base of the elements that test an unsigned 64-bit number of an
// object against an interval: after the keyword one number, or two (in either order), between
// getMin() and getMax(). RangeElementID ("id") tests the object's collection ID (the ID of the
// object a model object belongs to, its own for most), RangeElementCID ("component-id") its
// own ID.
//
// Records: "First", "Second" after the base's labels; switches "<keyword> a" or
// "<keyword> a b", then the base's.
#pragma once

#include "plugshape/include/rangeelement.h"

#include <cstdint>

namespace kelvorxd {

class IRangeElementUIntPtr {
public:
    static constexpr TType type_ = 1283546016;

    shared::Signal<uint64_t, uint64_t> rangeChanged;

    virtual uint64_t getFirst() const = 0;
    virtual uint64_t getSecond() const = 0;
    virtual void setRange(uint64_t a, uint64_t b) = 0;
    virtual IRangeElement* getIRangeElement() = 0;

protected:
    ~IRangeElementUIntPtr() = default;
};

class RangeElementUIntPtr : public RangeElement, public IRangeElementUIntPtr {
public:
    static constexpr TType type_ = 1283546015;

    explicit RangeElementUIntPtr(kelvor::IProgram* program);

    Category getCategory() const override { return PropertyBasedCategory; }
    const void* convertToType(TType type) const override;
    void copy(const IRangeElement* other) override;
    void print(kelvor::TextStream& out) const override;
    QStringList getCommandSwitches() const override;
    QString getKeywordTable() const override { return getKeyword(); }
    void save(kelvor::Archive2& a) const override;
    bool restore(kelvor::Archive2& a, uint64_t label) override;

    uint64_t getFirst() const override { return first_; }
    uint64_t getSecond() const override { return second_; }
    // The smaller number becomes the first.
    void setRange(uint64_t a, uint64_t b) override;
    IRangeElement* getIRangeElement() override { return this; }

    bool isInUPtr(uint64_t v) const { return v >= first_ && v <= second_; }
    // Reads the numbers after the keyword into this element, without signals.
    void parseRest(const kelvor::IParse& parse, kelvor::IParse::IMark* mark);
    virtual QString getKeyword() const = 0;
    virtual uint64_t getMin() const { return 1; }
    virtual uint64_t getMax() const { return UINT64_MAX; }

private:
    uint64_t first_ = 0;
    uint64_t second_ = 0;
};

class RangeElementID : public RangeElementUIntPtr {
public:
    static constexpr TType type_ = 1283546038;

    explicit RangeElementID(kelvor::IProgram* program) : RangeElementUIntPtr(program) {}

    TType getType() const override { return type_; }
    QString getName() const override { return QStringLiteral("ID"); }
    bool isGeometric() const override { return false; }
    bool isModelPaneCompatible() const override { return true; }
    const void* convertToType(TType type) const override;
    RangeElement* clone() const override { return new RangeElementID(getIProgram()); }
    bool isIn(const DVect& pos, const kelvor::IThing* thing) const override;
    RangeElement* parse(const kelvor::IParse& parse, kelvor::IParse::IMark* mark) const override;
    QString getKeyword() const override { return QStringLiteral("id"); }
};

class RangeElementCID : public RangeElementUIntPtr {
public:
    static constexpr TType type_ = 1283546019;

    explicit RangeElementCID(kelvor::IProgram* program) : RangeElementUIntPtr(program) {}

    TType getType() const override { return type_; }
    QString getName() const override { return QStringLiteral("Component ID"); }
    bool isGeometric() const override { return false; }
    bool isModelPaneCompatible() const override { return true; }
    const void* convertToType(TType type) const override;
    RangeElement* clone() const override { return new RangeElementCID(getIProgram()); }
    bool isIn(const DVect& pos, const kelvor::IThing* thing) const override;
    RangeElement* parse(const kelvor::IParse& parse, kelvor::IParse::IMark* mark) const override;
    QString getKeyword() const override { return QStringLiteral("component-id"); }
};

} // namespace kelvorxd
