// MultiWrapper<T, C>: an object container C (a Container<T>) whose objects can be processed in
// parallel. The list is cut into blocks; the calling thread (thread 0) and the workers of a
// thread pool take blocks one at a time, each calling the same function on its block, until
// none is left. The call returns once every worker has finished, and raises the first error
// any thread met.
//
// Each running loop keeps its state in a per-loop record (PerPoolData). Records are reused and
// live as long as the wrapper, so several loops may run on one wrapper at once, each on its own
// record; a record serves one loop at a time.
//
// The functions run concurrently on disjoint blocks of the same list: they must not add or
// remove objects, what they change must be safe to change on different objects at once, and
// counts they share must be atomic.
//
// What C must offer: iterator and const_iterator (an iterator converts to a const_iterator),
// begin(), end(), size(), a static isMapped() (Thing's), and the virtual clear(), added(T*) and
// removed(T*) through which every change of the list passes. A change made without them (a
// silent insert or remove) must be followed by clearDivision().
#pragma once

#include "threadpool/include/threadpool.h"

#include "base/src/baseexception.h"
#include "base/src/spinlock.h"
#include "shared/src/threadobject.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <type_traits>
#include <vector>

namespace kelvor {

template <typename T, typename C> class MultiWrapper : public C {
public:
    using uint32 = std::uint32_t;
    using uint64 = std::uint64_t;
    using iterator = typename C::iterator;
    using const_iterator = typename C::const_iterator;
    // Block boundaries: block k runs from entry k up to, not including, entry k + 1.
    using BreakList = std::vector<iterator>;

    struct PerPoolData;
    // What each block runs: (begin, end, thread, block, record).
    using helperMethodType = void (MultiWrapper::*)(iterator&, iterator&, uint32, uint32,
                                                    PerPoolData*);
    using helperMethodTypeConst = void (MultiWrapper::*)(const_iterator&, const_iterator&, uint32,
                                                         uint32, PerPoolData*) const;
    // The caller's function of multiLoop() and multiLoopConst(): (begin, end, thread, block).
    using functionType = std::function<void(iterator&, iterator&, uint32, uint32)>;
    using functionTypeConst = std::function<void(const_iterator&, const_iterator&, uint32, uint32)>;

    // One thread's share of a loop: takes blocks from its record until none is left.
    class MultiThreadObject : public ThreadObject {
    public:
        MultiThreadObject() noexcept = default;
        MultiThreadObject(MultiWrapper* list, PerPoolData* data) noexcept : list_(list), data_(data)
        {
        }
        ~MultiThreadObject() override {}
        void run(uint32 thread) override;

        MultiWrapper* list_ = nullptr;
        PerPoolData* data_ = nullptr;
    };

    // The state of one running loop.
    struct PerPoolData {
        std::vector<MultiThreadObject> threadObjects_; // one per pool worker
        MultiThreadObject mainThreadObject_;           // the calling thread's
        std::atomic<uint64> blockCount_{0};            // the next block to hand out
        std::atomic<bool> inUse_{false};               // a loop runs on this record
        helperMethodType method_ = nullptr;
        helperMethodTypeConst constMethod_ = nullptr; // used when method_ is empty
        void* data_ = nullptr;                        // the caller's data
        const void* dataFunction_ = nullptr;          // the caller's function of multiLoopData
        functionType func_;
        functionTypeConst constFunc_;
        uint64 methodStorage_[2] = {0, 0};
        int maxIndex_ = -1;
    };

    // Takes a record from the wrapper for a scope and gives it back at the end.
    class ClaimPerPoolData {
    public:
        explicit ClaimPerPoolData(MultiWrapper& list) : list_(&list), claimed_(list.claimPool()) {}
        ~ClaimPerPoolData() { list_->returnPool(claimed_); }
        ClaimPerPoolData(const ClaimPerPoolData&) = delete;
        ClaimPerPoolData& operator=(const ClaimPerPoolData&) = delete;

        MultiWrapper* list_;
        PerPoolData* claimed_;
    };

    using C::C;
    MultiWrapper() = default;
    MultiWrapper(const MultiWrapper&) = delete;
    MultiWrapper& operator=(const MultiWrapper&) = delete;
    // No loop may run any more. Records still claimed are not freed.
    ~MultiWrapper() override
    {
        for (PerPoolData* d : perPoolDataAvail_)
            delete d;
    }

    // Runs func over every block: func(iterator& begin, iterator& end, uint32 thread,
    // uint32 block, Data* data), with begin and end copies of the block's boundaries that func
    // may move. With multi false, a pool without workers, or a list shorter than serialBelow_,
    // every block runs on the calling thread in order. maxIndex > 0 runs only the first maxIndex blocks (see createBlock);
    // 0 or less runs them all. Nothing runs while the model is unmapped or when the list is
    // empty. An error of any thread reaches the caller after every worker has stopped.
    template <typename Data, typename Func>
    void multiLoopData(Func&& func, Data* data, bool multi = true, int maxIndex = 0)
    {
        if constexpr (std::is_function_v<std::remove_reference_t<Func>>) {
            auto* pointer = &func; // kept as an object, so that the record can point at it
            multiLoopData(pointer, data, multi, maxIndex);
        } else {
            PoolClaim pool;
            ClaimPerPoolData claim(*this);
            PerPoolData* d = claim.claimed_;
            d->data_ = const_cast<void*>(static_cast<const void*>(data));
            d->dataFunction_ = static_cast<const void*>(std::addressof(func));
            multiLoopImplementation(
                &MultiWrapper::template dataHelperMethod<Data, std::remove_reference_t<Func>>,
                multi, maxIndex, pool.pool_, d);
        }
    }
    // The same with func(begin, end, thread, block), kept in the record's func_.
    void multiLoop(functionType func, bool multi = true, int maxIndex = 0)
    {
        PoolClaim pool;
        ClaimPerPoolData claim(*this);
        claim.claimed_->func_ = std::move(func);
        multiLoopImplementation(&MultiWrapper::helperMethod, multi, maxIndex, pool.pool_,
                                claim.claimed_);
    }
    // The same over const iterators. The records are bookkeeping, not contents, so a const
    // wrapper may claim them.
    void multiLoopConst(functionTypeConst func, bool multi = true, int maxIndex = 0) const
    {
        MultiWrapper* self = const_cast<MultiWrapper*>(this);
        PoolClaim pool;
        ClaimPerPoolData claim(*self);
        claim.claimed_->constFunc_ = std::move(func);
        self->multiLoopImplementationConst(&MultiWrapper::helperMethodConst, multi, maxIndex,
                                           pool.pool_, claim.claimed_);
    }

    // Calls d's dataFunction_, a Func, with d's data_ as Data*.
    template <typename Data, typename Func>
    void dataHelperMethod(iterator& begin, iterator& end, uint32 thread, uint32 block,
                          PerPoolData* d)
    {
        Func& func = *static_cast<Func*>(const_cast<void*>(d->dataFunction_));
        func(begin, end, thread, block, static_cast<Data*>(d->data_));
    }
    void helperMethod(iterator& begin, iterator& end, uint32 thread, uint32 block, PerPoolData* d)
    {
        d->func_(begin, end, thread, block);
    }
    void helperMethodConst(const_iterator& begin, const_iterator& end, uint32 thread, uint32 block,
                           PerPoolData* d) const
    {
        d->constFunc_(begin, end, thread, block);
    }

    // The loop itself, on the record d (claimed by the caller) and the pool (claimed too).
    // Throws "Internal error!  Multiloop already in use!" when a loop already runs on d; that
    // loop is left undisturbed.
    void multiLoopImplementation(helperMethodType method, bool multi, int maxIndex,
                                 ThreadPool& pool, PerPoolData* d)
    {
        if (!C::isMapped() || this->size() == 0)
            return;
        InUse busy(d);
        d->maxIndex_ = maxIndex;
        d->method_ = method;
        d->constMethod_ = nullptr;
        runBlocks(multi, maxIndex, pool, d);
    }
    void multiLoopImplementationConst(helperMethodTypeConst method, bool multi, int maxIndex,
                                      ThreadPool& pool, PerPoolData* d)
    {
        if (!C::isMapped() || this->size() == 0)
            return;
        InUse busy(d);
        d->maxIndex_ = maxIndex;
        d->method_ = nullptr;
        d->constMethod_ = method;
        runBlocks(multi, maxIndex, pool, d);
    }

    // A record for one loop: an idle one, or a new one. Pair each with returnPool(). (These
    // are the wrapper's records, not ThreadPool's operations of the same names.)
    PerPoolData* claimPool()
    {
        PerPoolData* d = nullptr;
        {
            std::lock_guard<SpinLock> guard(perPoolLock_);
            if (!perPoolDataAvail_.empty()) {
                d = perPoolDataAvail_.back();
                perPoolDataAvail_.pop_back();
                ++perPoolDataCount_;
                return d;
            }
        }
        auto fresh = std::make_unique<PerPoolData>();
        std::lock_guard<SpinLock> guard(perPoolLock_);
        // Room for every record, so that giving one back never allocates.
        perPoolDataAvail_.reserve(perPoolDataAvail_.size() + perPoolDataCount_ + 1);
        ++perPoolDataCount_;
        return fresh.release();
    }
    void returnPool(PerPoolData* d) noexcept
    {
        if (d == nullptr)
            return;
        d->data_ = nullptr;
        d->dataFunction_ = nullptr;
        d->func_ = nullptr;
        d->constFunc_ = nullptr;
        std::lock_guard<SpinLock> guard(perPoolLock_);
        perPoolDataAvail_.push_back(d);
        --perPoolDataCount_;
    }

    // The block division. createBlock cuts the list into blocks and returns their number; it
    // keeps the division while the list is unchanged. For n divisions a block holds
    // min(targetBlockSize(), ceil(size / n)) objects, so that a short list still gives every
    // thread a block; with fixedSize every block holds targetBlockSize() objects, so that block
    // k starts at object k * targetBlockSize() (the last block may be shorter). While another
    // loop runs on the wrapper, a valid division is kept whatever it was made for.
    virtual uint64 createBlock(uint32 divisions, bool fixedSize)
    {
        const uint32 wanted = fixedSize ? 0 : std::max<uint32>(divisions, 1);
        std::lock_guard<SpinLock> guard(divisionLock_);
        if (divisionValid() &&
            (lastBlockDivision_ == wanted || loopsRunning_.load(std::memory_order_acquire) > 1))
            return numberOfBlocks_;
        divide(wanted);
        return numberOfBlocks_;
    }
    // The list position of the first object of block k (the list's size past the last block).
    virtual uint64 startingIndexOfBlock(uint64 k)
    {
        return k < numberOfBlocks_ ? k * blockSize_ : divisionSize_;
    }
    // The blocks a loop with this maxIndex runs: all, or the first maxIndex when it is > 0.
    virtual uint64 getNumberOfBlocks(int maxIndex)
    {
        if (maxIndex > 0)
            return std::min<uint64>(numberOfBlocks_, static_cast<uint64>(maxIndex));
        return numberOfBlocks_;
    }
    virtual void clearDivision()
    {
        std::lock_guard<SpinLock> guard(divisionLock_);
        resetDivision();
    }

    // Every change of the list passes here and drops the division.
    void clear() override
    {
        clearDivision();
        C::clear();
    }
    void added(T* obj) override
    {
        clearDivision();
        C::added(obj);
    }
    void removed(T* obj) override
    {
        clearDivision();
        C::removed(obj);
    }

    // The boundaries of block k (range-checked: std::out_of_range past the division).
    iterator beginBlock(uint64 k) const { return blocks_.at(k); }
    iterator endBlock(uint64 k) const { return blocks_.at(k + 1); }
    const_iterator beginBlockConst(uint64 k) const { return const_iterator(blocks_.at(k)); }
    const_iterator endBlockConst(uint64 k) const { return const_iterator(blocks_.at(k + 1)); }

    // Lists shorter than this run on the calling thread alone, as with multi false: starting
    // the workers and waiting for them costs more than such a loop. bench/threadpool (20 ns of
    // work per object): at 1000 objects every parallel run lost to the serial loop, at 2000 two
    // threads matched it.
    static constexpr uint64 serialBelow_ = 2000;

    uint64 targetBlockSize() const noexcept { return targetBlockSize_; }
    // 0 counts as 1. A new target drops the division.
    void setTargetBlockSize(uint64 n)
    {
        n = std::max<uint64>(n, 1);
        std::lock_guard<SpinLock> guard(divisionLock_);
        if (n == targetBlockSize_)
            return;
        targetBlockSize_ = n;
        resetDivision();
    }
    // Objects per block of the current division (0 without one); setting it sets the target.
    uint64 blockSize() const noexcept { return blockSize_; }
    void blockSize(uint64 n) { setTargetBlockSize(n); }
    // True while the division matches the list.
    bool divisionValid() const noexcept
    {
        return !blocks_.empty() && divisionSize_ == this->size();
    }
    const BreakList& breakList() const noexcept { return blocks_; }
    // Divides the list for this many divisions now (see createBlock).
    void setDivision(uint32 divisions) { createBlock(divisions, false); }
    SpinLock& perPoolLock() noexcept { return perPoolLock_; }

private:
    // Holds a pool for a scope.
    struct PoolClaim {
        PoolClaim() : pool_(ThreadPool::claimPool()) {}
        ~PoolClaim() { ThreadPool::returnPool(pool_); }
        PoolClaim(const PoolClaim&) = delete;
        PoolClaim& operator=(const PoolClaim&) = delete;
        ThreadPool& pool_;
    };

    // Marks d busy for a scope; throws when it already was, leaving it to the loop that has it.
    class InUse {
    public:
        explicit InUse(PerPoolData* d) : d_(d)
        {
            if (d_->inUse_.exchange(true))
                throw Exception("Internal error!  Multiloop already in use!");
        }
        ~InUse() { d_->inUse_.exchange(false); }
        InUse(const InUse&) = delete;
        InUse& operator=(const InUse&) = delete;

    private:
        PerPoolData* d_;
    };

    // Counts the loops that run on the wrapper (see createBlock).
    class Running {
    public:
        explicit Running(std::atomic<uint32>& count) : count_(count) { count_.fetch_add(1); }
        ~Running() { count_.fetch_sub(1); }
        Running(const Running&) = delete;
        Running& operator=(const Running&) = delete;

    private:
        std::atomic<uint32>& count_;
    };

    void runBlocks(bool multi, int maxIndex, ThreadPool& pool, PerPoolData* d)
    {
        Running running(loopsRunning_);
        const uint32 n = pool.getNumberOfThreads();
        createBlock(n + 1, maxIndex > 0);
        d->mainThreadObject_ = MultiThreadObject(this, d);
        d->blockCount_.exchange(0);
        // Workers beyond the blocks after the caller's first would find nothing to do.
        const uint64 blocks = getNumberOfBlocks(maxIndex);
        const uint32 helpers =
            blocks == 0 ? 0 : static_cast<uint32>(std::min<uint64>(n, blocks - 1));
        if (!multi || helpers == 0 || this->size() < serialBelow_) {
            d->mainThreadObject_.run(0);
            return;
        }
        d->threadObjects_.resize(n);
        for (uint32 i = 0; i < helpers; ++i) {
            d->threadObjects_[i] = MultiThreadObject(this, d);
            pool.threads_.at(i)->setObject(&d->threadObjects_[i]);
        }
        pool.startAll();
        try {
            d->mainThreadObject_.run(0);
        } catch (...) {
            // The caller's own error wins; the workers' errors are dropped with the wait.
            pool.withdrawUnstarted();
            pool.waitTillAllDone(0xFFFFFFFF);
            try {
                pool.checkForErrors();
            } catch (...) {
            }
            throw;
        }
        // Every block has been handed out: a worker that has not begun yet would find none.
        pool.withdrawUnstarted();
        pool.waitTillAllDone(0xFFFFFFFF);
        pool.checkForErrors();
    }

    // Under divisionLock_.
    void divide(uint32 divisions)
    {
        resetDivision();
        const uint64 size = this->size();
        if (size == 0)
            return;
        uint64 block = targetBlockSize_;
        if (divisions > 0)
            block = std::min(block, (size + divisions - 1) / divisions);
        // Block numbers are 32-bit in the loop functions.
        block = std::max<uint64>({block, 1, (size + 0xFFFFFFFEull) / 0xFFFFFFFFull});
        const uint64 count = (size + block - 1) / block;
        blocks_.reserve(count + 1);
        iterator it = this->begin();
        for (uint64 k = 0; k < count; ++k) {
            blocks_.push_back(it);
            const uint64 steps = std::min(block, size - k * block);
            for (uint64 s = 0; s < steps; ++s)
                ++it;
        }
        blocks_.push_back(this->end());
        numberOfBlocks_ = count;
        blockSize_ = block;
        divisionSize_ = size;
        lastBlockDivision_ = divisions;
    }
    void resetDivision() noexcept
    {
        blocks_.clear();
        numberOfBlocks_ = 0;
        blockSize_ = 0;
        divisionSize_ = 0;
        lastBlockDivision_ = 0;
    }

    std::vector<PerPoolData*> perPoolDataAvail_; // idle records, for reuse
    uint64 numberOfBlocks_ = 0;
    uint64 targetBlockSize_ = 1000;
    uint64 blockSize_ = 0;
    BreakList blocks_;
    uint32 lastBlockDivision_ = 0; // divisions the blocks were made for; 0: fixed size
    SpinLock perPoolLock_;         // guards perPoolDataAvail_ and perPoolDataCount_
    uint32 perPoolDataCount_ = 0;  // records handed out now
    // Beyond the shared layout: what keeps concurrent loops from redividing under each other.
    SpinLock divisionLock_;
    std::atomic<uint32> loopsRunning_{0};
    uint64 divisionSize_ = 0; // the list's size when it was divided
};

template <typename T, typename C> void MultiWrapper<T, C>::MultiThreadObject::run(uint32 thread)
{
    MultiWrapper* list = list_;
    PerPoolData* d = data_;
    const uint64 blocks = list->getNumberOfBlocks(d->maxIndex_);
    if (helperMethodType method = d->method_) {
        for (;;) {
            const uint64 k = d->blockCount_.fetch_add(1);
            if (k >= blocks)
                return;
            iterator begin = list->beginBlock(k);
            iterator end = list->endBlock(k);
            (list->*method)(begin, end, thread, static_cast<uint32>(k), d);
        }
    }
    if (helperMethodTypeConst method = d->constMethod_) {
        const MultiWrapper* constList = list;
        for (;;) {
            const uint64 k = d->blockCount_.fetch_add(1);
            if (k >= blocks)
                return;
            const_iterator begin = list->beginBlockConst(k);
            const_iterator end = list->endBlockConst(k);
            (constList->*method)(begin, end, thread, static_cast<uint32>(k), d);
        }
    }
}

} // namespace kelvor
