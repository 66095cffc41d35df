// kelvor::SlotPool: blocks of one size for the many small objects of one class, carved from
// 64 kB runs taken from the heap. A block carries no heap header (8 of the 112 bytes that a
// 104-byte object takes from the heap), and a run goes back to the heap as soon as its last
// block is freed, so that a model that deletes its objects gives their memory back as before.
// One lock guards the pool: blocks may be made on one thread and freed on another.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>

namespace kelvor {

class SlotPool {
public:
    // Blocks of size bytes (at least a pointer's) aligned to align (a power of two up to 16).
    SlotPool(std::size_t size, std::size_t align);
    // Frees every run; every block must have been released.
    ~SlotPool();
    SlotPool(const SlotPool&) = delete;
    SlotPool& operator=(const SlotPool&) = delete;

    // A block; throws std::bad_alloc when the heap has no run to give.
    void* allocate();
    // Gives back a block of allocate() (null does nothing).
    void release(void* block) noexcept;

    // Blocks handed out and not released, and the runs holding them.
    std::size_t blocks() const;
    std::size_t runs() const;
    // The bytes a run takes from the heap, and how many blocks it holds.
    static constexpr std::size_t runBytes_ = 64 * 1024;
    std::size_t blocksPerRun() const noexcept { return perRun_; }

private:
    struct Run;
    // Whether the run has a free or uncarved block; exactly those runs are in withRoom_.
    bool hasRoom(const Run* run) const noexcept;
    void list(Run* run) noexcept;
    void unlist(Run* run) noexcept;

    const std::size_t slot_;
    const std::size_t offset_; // from a run's start to its first block
    const std::size_t perRun_;
    mutable std::mutex mutex_;
    std::map<std::uintptr_t, Run*> runs_; // by the run's address
    Run* withRoom_ = nullptr;             // the runs with a free block, a list
    Run* lastReleased_ = nullptr;         // the run of the last block released
    std::size_t blocks_ = 0;
};

} // namespace kelvor
