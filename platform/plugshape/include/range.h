// IRange and Range: a range (filter) is a list of range elements that a model object passes
// or not. An object passes an element when the element's test, inverted by its "not", holds;
// it passes the range when it passes every element (or, with the union setting, any one). A
// range without elements holds every object. Before the elements: a hidden object fails unless
// the range uses hidden objects; with the deselected setting a selected object fails, with the
// selected setting one that is not selected.
//
// isIn only reads the range and its elements: it may run on several threads at once when
// every element is thread-safe (isThreadSafe).
//
// Its record: the object's (ID), "Name", "Union", "UseHidden", "Deselected", "Selected", then
// per element "Type" (its type code) and "Element" (its own record); restore recreates each
// element from the registered prototype of that type.
#pragma once

#include "plugshape/include/rangeelement.h"

#include "utility/src/link.h"
#include "utility/src/thing.h"

#include <QtCore/QStringList>

#include <cstdint>
#include <vector>

namespace kelvorxd {

class IRange {
public:
    virtual const kelvor::IThing* getIThing() const = 0;
    virtual QString getRangeName() const = 0;
    virtual uint32_t getNumberOfElements() const = 0;
    // Null outside 0 .. getNumberOfElements() - 1.
    virtual const IRangeElement* getElement(uint32_t index) const = 0;
    // The object at its location.
    virtual bool isIn(const kelvor::IThing* thing) const = 0;
    virtual bool isIn(const DVect& pos, const kelvor::IThing* thing) const = 0;
    virtual bool isThreadSafe() const = 0;
    virtual bool getIsTavi() const = 0;
    virtual bool getUnion() const = 0;
    virtual bool getUseHidden() const = 0;
    virtual bool getDeselected() const = 0;
    virtual bool getSelectedOnly() const = 0;
    // The words that recreate the range after the word "range".
    virtual QStringList getCommandSwitches() const = 0;

protected:
    ~IRange() = default;
};

class Range final : public kelvor::ThingID, public kelvor::Link<Range>, public IRange {
public:
    static constexpr TType type_ = 1283546002;

    Range() = default;
    explicit Range(const QString& name) : name_(name) {}
    ~Range() override;

    shared::Signal<bool> unionChanged;

    // ThingID.
    TType getType() const override { return type_; }
    IString getTypeName() const override { return "Range"; }
    const void* convertToType(const TType& type) const override;
    IString getName() const override { return IString(name_); }
    void setName(const QString& name) { name_ = name; }

    // IRange.
    const kelvor::IThing* getIThing() const override { return this; }
    QString getRangeName() const override { return name_; }
    uint32_t getNumberOfElements() const override { return uint32_t(elements_.size()); }
    const IRangeElement* getElement(uint32_t index) const override;
    bool isIn(const kelvor::IThing* thing) const override;
    bool isIn(const DVect& pos, const kelvor::IThing* thing) const override;
    bool isThreadSafe() const override;
    bool getIsTavi() const override;
    bool getUnion() const override { return union_; }
    bool getUseHidden() const override { return useHidden_; }
    bool getDeselected() const override { return deselected_; }
    bool getSelectedOnly() const override { return selected_; }
    QStringList getCommandSwitches() const override;

    RangeElement* getElement(uint32_t index);
    RangeElement* lastElement() { return elements_.empty() ? nullptr : elements_.back(); }
    // Takes ownership.
    void addElement(RangeElement* element);
    // Destroys the element at index (nothing outside the list).
    void removeElement(uint32_t index);
    // Destroys the elements.
    void clearElements();
    void setUnion(bool on);
    void setUseHidden(bool on) { useHidden_ = on; }
    void setDeselected(bool on) { deselected_ = on; }
    void setSelectedOnly(bool on) { selected_ = on; }

    // Replaces the elements and settings with copies of other's (not the name or the ID).
    void copy(const Range& other);
    // True when some element refers, directly or not, to the named range `name`.
    bool recursionCheck(const QString& name) const;
    // One listing line per element, each after `indent` blanks.
    void print(kelvor::TextStream& out, int indent = 0) const;

    void save(kelvor::Archive2& a) const override;
    bool restore(kelvor::Archive2& a, uint64_t label) override;
    void remap(kelvor::Archive2& a) override;

private:
    QString name_;
    std::vector<RangeElement*> elements_;
    TType pendingType_ = 0; // restore: the type of the next element record
    bool union_ = false;
    bool useHidden_ = false;
    bool deselected_ = false;
    bool selected_ = false;
};

} // namespace kelvorxd
