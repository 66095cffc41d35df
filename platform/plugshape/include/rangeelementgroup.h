// RangeElementGroup ("group"): an object passes when it is in the named group, in the named
// slot or, without a slot, in any slot. The phrase is "group <name>" with an optional
// "slot <slot name>" after it. The names are looked
// up in the model's group list at each test (it guards itself), so a group created after the
// range still selects; a group or slot that does not exist selects nothing.
//
// Record: "Group" and "Slot" (texts; an empty slot for any slot) after the base's labels;
// switches "group <name>" or "group <name> slot <slot>", then the base's.
#pragma once

#include "plugshape/include/rangeelement.h"

namespace kelvorxd {

class RangeElementGroup : public RangeElement {
public:
    static constexpr TType type_ = 1283546020;

    explicit RangeElementGroup(kelvor::IProgram* program);

    shared::Signal<const QString&> groupChanged;
    shared::Signal<const QString&> slotChanged;

    TType getType() const override { return type_; }
    QString getName() const override { return QStringLiteral("Group"); }
    Category getCategory() const override { return PropertyBasedCategory; }
    bool isGeometric() const override { return false; }
    bool isModelPaneCompatible() const override { return true; }
    const void* convertToType(TType type) const override;
    RangeElement* clone() const override { return new RangeElementGroup(getIProgram()); }
    void copy(const IRangeElement* other) override;
    void print(kelvor::TextStream& out) const override;
    bool isIn(const DVect& pos, const kelvor::IThing* thing) const override;
    RangeElement* parse(const kelvor::IParse& parse, kelvor::IParse::IMark* mark) const override;
    QString getKeywordTable() const override { return QStringLiteral("group"); }
    QStringList getCommandSwitches() const override;
    void save(kelvor::Archive2& a) const override;
    bool restore(kelvor::Archive2& a, uint64_t label) override;

    QString getGroupName() const { return group_; }
    void setGroupName(const QString& name);
    // Empty: any slot.
    QString getSlotName() const { return slot_; }
    void setSlotName(const QString& name);

private:
    QString group_;
    QString slot_;
};

} // namespace kelvorxd
