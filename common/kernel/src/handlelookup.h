// Checkable object handles, tried out by the "lookup-experiment" developer experiment: a handle
// names a slot of the table of the process that made it and carries the slot's use count, so a
// handle of an object that is gone never finds the slot's next occupant. A lookup costs two
// vector indexings and a comparison of counts.
#pragma once

#include "module/src/thingdata.h"

#include <cstdint>
#include <unordered_set>
#include <vector>

namespace kelvorxd {

class TestData2;

class ThingHandle {
public:
    ThingHandle() = default;
    ThingHandle(std::uint64_t index, std::uint32_t repeatCount, std::uint32_t originatingProcess)
        : index_(index), repeatCount_(repeatCount), originatingProcess_(originatingProcess)
    {
    }

    std::uint64_t index() const { return index_; }
    std::uint32_t repeatCount() const { return repeatCount_; }
    std::uint32_t originatingProcess() const { return originatingProcess_; }

    // A handle the table made has a count of 1 or more; the all-zero handle is "none".
    bool isSet() const { return repeatCount_ != 0; }

    bool operator==(const ThingHandle&) const = default;

    std::uint64_t index_ = 0;
    std::uint32_t repeatCount_ = 0;
    std::uint32_t originatingProcess_ = 0;
};

// One table per process; new handles come from the table of thisProcess_. No lock: it is used
// on the command thread only.
class HandleLookup {
public:
    struct Entry {
        TestData2* thing_ = nullptr; // not owned; null while the slot is free
        std::uint32_t repeatCount_ = 0; // times handed out; never reset
    };
    struct Proc {
        std::vector<Entry> entries_; // only grows
        std::unordered_set<std::uint64_t> free_;
    };

    HandleLookup() : process_(1) {}

    void setProcess(std::uint32_t process);
    ThingHandle generateHandle(TestData2* thing);
    // Enters a handle another process made; "Internal error:  Duplicate Handles!" when its slot
    // holds another thing (then nothing changes).
    void addHandle(const ThingHandle& handle, TestData2* thing);
    // Null unless the process, the slot and the slot's count all match.
    TestData2* lookupHandle(const ThingHandle& handle) const;
    // With lookupHandle's checks (a free slot whose count still matches passes them): frees
    // the slot, keeping its count; a handle that fails a check changes nothing.
    void returnHandle(const ThingHandle& handle);

    std::vector<Proc> process_;
    std::uint32_t thisProcess_ = 0;

private:
    // The slot the handle names, or null when the process or slot is out of range or the
    // count is stale.
    const Entry* checkedEntry(const ThingHandle& handle) const;
};

// The process-wide table, one process table (0) at load.
extern HandleLookup handleLookup;

// The experiment's model object: a ThingData that holds a handle of handleLookup.
class TestData2 : public ThingData {
public:
    TestData2() = default;
    ~TestData2() override;
    TestData2(const TestData2&) = delete;
    TestData2& operator=(const TestData2&) = delete;

    IString getTypeName() const override { return "TestData"; }

    // Generates a handle first when the object holds none.
    const ThingHandle& handle() const;
    // Stores a newly generated handle, whether or not the object held one.
    void getHandle() const;
    // Returns the handle to the table (with returnHandle's checks).
    void putHandle() const;

private:
    mutable ThingHandle handle_;
};

} // namespace kelvorxd
