/*
 * Hands out counted handles for objects and turns them back into pointers, with one slot table per
 * process number. A TestData2 draws its handle from the global table on first use and gives it
 * back in its destructor. Looking up and returning both go through checkedEntry(), which compares
 * the handle's count with the slot's, so a reused slot rejects its old handles.
 */
#include "kernel/src/handlelookup.h"

#include "base/src/baseexception.h"

namespace kelvorxd {

HandleLookup handleLookup;

void HandleLookup::setProcess(std::uint32_t process)
{
    // Tables are added but never dropped: process 3 on a fresh lookup makes tables 0 to 3, and
    // generateHandle() can then index thisProcess_ unchecked.
    if (process >= process_.size())
        process_.resize(std::size_t(process) + 1);
    thisProcess_ = process;
}

ThingHandle HandleLookup::generateHandle(TestData2* thing)
{
    Proc& p = process_[thisProcess_];
    std::uint64_t slot;
    // Freed slots are used before the table grows. Which one is taken is unspecified, as the set
    // is unordered.
    if (!p.free_.empty()) {
        auto first = p.free_.begin();
        slot = *first;
        p.free_.erase(first);
    } else {
        slot = p.entries_.size();
        p.entries_.push_back(Entry{});
    }
    // The reference is taken after push_back, which may move the entries.
    Entry& e = p.entries_[slot];
    // The count rises on each handout. Slot 0 is first given as (0, 1), and after its return as
    // (0, 2), so the old handle no longer matches.
    ++e.repeatCount_;
    e.thing_ = thing;
    return ThingHandle(slot, e.repeatCount_, thisProcess_);
}

void HandleLookup::addHandle(const ThingHandle& handle, TestData2* thing)
{
    if (handle.originatingProcess_ >= process_.size())
        process_.resize(std::size_t(handle.originatingProcess_) + 1);
    Proc& p = process_[handle.originatingProcess_];
    // Slots passed over on the way are entered as free. With 2 entries and index 5, slots 2 to 5
    // are added, and the erase at the end takes 5 out again.
    while (handle.index_ >= p.entries_.size()) {
        p.free_.insert(p.entries_.size());
        p.entries_.push_back(Entry{});
    }
    Entry& e = p.entries_[handle.index_];
    if (e.thing_ && e.thing_ != thing)
        throw Exception("Internal error:  Duplicate Handles!");
    e.thing_ = thing;
    e.repeatCount_ = handle.repeatCount_;
    p.free_.erase(handle.index_);
}

const HandleLookup::Entry* HandleLookup::checkedEntry(const ThingHandle& handle) const
{
    if (handle.originatingProcess_ >= process_.size())
        return nullptr;
    const Proc& p = process_[handle.originatingProcess_];
    if (handle.index_ >= p.entries_.size())
        return nullptr;
    const Entry& e = p.entries_[handle.index_];
    return e.repeatCount_ == handle.repeatCount_ ? &e : nullptr;
}

TestData2* HandleLookup::lookupHandle(const ThingHandle& handle) const
{
    const Entry* e = checkedEntry(handle);
    return e ? e->thing_ : nullptr;
}

void HandleLookup::returnHandle(const ThingHandle& handle)
{
    if (!checkedEntry(handle))
        return;
    Proc& p = process_[handle.originatingProcess_];
    // The count stays as it is, so the next handout can raise it above that of the returned
    // handle.
    p.entries_[handle.index_].thing_ = nullptr;
    p.free_.insert(handle.index_);
}

TestData2::~TestData2()
{
    // An object that never asked for a handle doesn't touch the table.
    if (handle_.isSet())
        putHandle();
}

const ThingHandle& TestData2::handle() const
{
    if (!handle_.isSet())
        handle_ = handleLookup.generateHandle(const_cast<TestData2*>(this));
    return handle_;
}

void TestData2::getHandle() const
{
    handle_ = handleLookup.generateHandle(const_cast<TestData2*>(this));
}

void TestData2::putHandle() const
{
    handleLookup.returnHandle(handle_);
}

} // namespace kelvorxd
