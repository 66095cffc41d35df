// The named-range elements: "named-range <name>" (the model's list, RangeListNamed) and
// "project-range <name>" (the project's, RangeListProject) pass what the range of that name
// passes. The range is looked up once (under a one-byte spin lock, so that the first tests on
// several threads agree) and kept; the list's added and removed signals keep the pointer
// right. A removed range leaves the element without one, and it then passes every object
// until a range of that name (same letter case) is added again. A name no range bears fails
// the parse at the name.
//
// Record: "Name" after the base's labels; switches "<keyword> <name>", then the base's.
#pragma once

#include "kernel/interface/irangeelementnamed.h"
#include "plugshape/include/rangeelement.h"

#include "base/src/spinlock.h"

#include <atomic>

namespace kelvorxd {

class Range;
class RangeList;

class RangeElementNamedBase : public RangeElement, public IRangeElementNamed {
public:
    static constexpr TType type_ = 1283546034;

    Category getCategory() const override { return PropertyBasedCategory; }
    bool isGeometric() const override { return false; }
    bool getIsTavi() const override;
    bool isThreadSafe() const override;
    bool isValid() const override;
    const void* convertToType(TType type) const override;
    void copy(const IRangeElement* other) override;
    void print(kelvor::TextStream& out) const override;
    bool isIn(const DVect& pos, const kelvor::IThing* thing) const override;
    RangeElement* parse(const kelvor::IParse& parse, kelvor::IParse::IMark* mark) const override;
    QString getKeywordTable() const override { return getKeyword(); }
    QStringList getCommandSwitches() const override;
    bool recursionCheck(const QString& name) const override;
    void save(kelvor::Archive2& a) const override;
    bool restore(kelvor::Archive2& a, uint64_t label) override;

    QString getFilterName() const override { return name_; }
    void setFilterName(const QString& name) override;
    virtual IRangeElement* getIRangeElement() { return this; }
    virtual QString getKeyword() const = 0;
    virtual RangeList* getRangeList() const = 0;

    // The referenced range after the look-up, or null.
    const Range* getFilter() const;

protected:
    explicit RangeElementNamedBase(kelvor::IProgram* program);
    // Follows the list's added and removed signals (nothing when there is no list).
    void followList();

private:
    void look() const;
    void forget() const;
    void onNamedFilterAdded(const kelvor::IThing* thing, const kelvor::IContainer* container);
    void onNamedFilterRemoved(const kelvor::IThing* thing, const kelvor::IContainer* container);

    QString name_;
    // Once set (release), filter_ is the look-up's answer: tests read it without the lock.
    mutable std::atomic<bool> looked_{false};
    mutable const Range* filter_ = nullptr;
    mutable SpinLock lock_;
};

class RangeElementNamed : public RangeElementNamedBase {
public:
    static constexpr TType type_ = 1283546036;

    explicit RangeElementNamed(kelvor::IProgram* program);

    TType getType() const override { return type_; }
    QString getName() const override { return QStringLiteral("Model Named Range"); }
    const void* convertToType(TType type) const override;
    RangeElement* clone() const override { return new RangeElementNamed(getIProgram()); }
    QString getKeyword() const override { return QStringLiteral("-nfilter named-range"); }
    RangeList* getRangeList() const override;
};

class RangeElementNamedProject : public RangeElementNamedBase {
public:
    static constexpr TType type_ = 1283546037;

    explicit RangeElementNamedProject(kelvor::IProgram* program);

    TType getType() const override { return type_; }
    QString getName() const override { return QStringLiteral("Plot Named Range"); }
    const void* convertToType(TType type) const override;
    RangeElement* clone() const override { return new RangeElementNamedProject(getIProgram()); }
    QString getKeyword() const override { return QStringLiteral("-pfilter project-range"); }
    RangeList* getRangeList() const override;
    // Only in ranges of the project's list.
    bool validForList(const TType& type) const override;
};

} // namespace kelvorxd
