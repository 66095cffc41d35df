// RangeElementUIntPtrList: the base of the elements that test an unsigned 64-bit number of an
// object against a list of values: after the keyword one or more numbers between getMin() and
// getMax() (a repeated number is kept once). Each entry is on or off: the program's range
// editors switch entries off to show them as available but not in use; only entries that are
// on select.
//
// Records: "Entries" (the numbers, in the order given) and "States" (1 on, 0 off) after the
// base's labels; switches "<keyword> a b c" with the entries that are on, then the base's.
#pragma once

#include "plugshape/include/rangeelement.h"

#include <cstdint>
#include <vector>

namespace kelvorxd {

class IRangeElementUIntPtrList {
public:
    static constexpr TType type_ = 1283546018;

    shared::Signal<uint64_t> entryAdded;
    // (entry number, its new state).
    shared::Signal<uint32_t, bool> entryStateChanged;

    virtual uint32_t getNumberOfEntries() const = 0;
    virtual std::vector<uint64_t> getAllEntries() const = 0;
    // False outside 0 .. getNumberOfEntries() - 1.
    virtual bool getEntryState(uint32_t index) const = 0;
    // Appends the value, on; false (nothing changed) when it is an entry already.
    virtual bool addEntry(uint64_t value) = 0;
    virtual void setEntryState(uint32_t index, bool on) = 0;
    virtual IRangeElement* getIRangeElement() = 0;

protected:
    ~IRangeElementUIntPtrList() = default;
};

class RangeElementUIntPtrList : public RangeElement, public IRangeElementUIntPtrList {
public:
    static constexpr TType type_ = 1283546017;

    explicit RangeElementUIntPtrList(kelvor::IProgram* program);

    Category getCategory() const override { return PropertyBasedCategory; }
    void setDefaultsForModelPane() override { setNot(false); }
    const void* convertToType(TType type) const override;
    void copy(const IRangeElement* other) override;
    void print(kelvor::TextStream& out) const override;
    QStringList getCommandSwitches() const override;
    QString getKeywordTable() const override { return getKeyword(); }
    void save(kelvor::Archive2& a) const override;
    bool restore(kelvor::Archive2& a, uint64_t label) override;

    uint32_t getNumberOfEntries() const override { return uint32_t(entries_.size()); }
    std::vector<uint64_t> getAllEntries() const override { return entries_; }
    bool getEntryState(uint32_t index) const override;
    bool addEntry(uint64_t value) override;
    void setEntryState(uint32_t index, bool on) override;
    IRangeElement* getIRangeElement() override { return this; }

    // Whether v is an entry that is on.
    bool isInUPtr(uint64_t v) const;
    // Reads the numbers after the keyword into this element, without signals.
    void parseRest(const kelvor::IParse& parse, kelvor::IParse::IMark* mark);
    virtual QString getKeyword() const = 0;
    virtual uint64_t getMin() const { return 1; }
    virtual uint64_t getMax() const { return UINT64_MAX; }

private:
    void rebuild();

    std::vector<uint64_t> entries_;
    std::vector<uint8_t> states_;
    std::vector<uint64_t> active_; // the entries that are on, sorted
};

} // namespace kelvorxd
