// The arguments of an intrinsic call: GetArgument when the intrinsic is read, SetArgumentList
// when it is assigned. A call's arguments sit on the calling script's value stack
// (LocalRuntime::stack_); an assignment also carries how its target was written
// (SetArgumentStore: the intrinsic's own argument list, then component accessors, splits or
// operators such as "+="), which setParam applies to turn the assigned value into the new
// value of the target.
#pragma once

#include "tavi/src/parameter.h"

#include "base/src/baseexception.h"

#include <atomic>
#include <cstdint>
#include <utility>
#include <vector>

namespace tavi {

class DeferredBlock;

// The state of one running script (one per script thread).
class LocalRuntime {
public:
    std::vector<Parameter> stack_;
    std::uint32_t threadNum_ = 0;    // the script thread's number (0: the main thread)
    DeferredBlock* block_ = nullptr; // where actions wait until the script threads join

    // Non-zero while scripts run on several threads; the object locks of intrinsics are taken
    // only then.
    static std::atomic<std::uint64_t> threadingActive_;
    static bool threading() noexcept
    {
        return threadingActive_.load(std::memory_order_acquire) != 0;
    }
};

// Holds a spin lock for its lifetime, but only when lock is set and scripts run on several
// threads at the moment of construction.
class ThreadingLock {
public:
    explicit ThreadingLock(SpinLock& l, bool lock = true) noexcept
        : lock_((lock && LocalRuntime::threading()) ? &l : nullptr)
    {
        if (lock_)
            lock_->lock();
    }
    ~ThreadingLock()
    {
        if (lock_)
            lock_->unlock();
    }
    ThreadingLock(const ThreadingLock&) = delete;
    ThreadingLock& operator=(const ThreadingLock&) = delete;
    bool locked() const noexcept { return lock_ != nullptr; }

private:
    SpinLock* lock_;
};

// The arguments of an intrinsic being read: argument i is stack element base_ + i.
class GetArgument {
public:
    GetArgument(LocalRuntime& local, int size, int base) noexcept
        : local_(local), size_(size), base_(base)
    {
    }

    int size() const noexcept { return size_; }
    // Argument i; one that was not given raises Exception.
    const Parameter& operator[](int i) const
    {
        if (i < 0 || i >= size_)
            missing(i, size_);
        return local_.stack_[static_cast<std::size_t>(base_ + i)];
    }
    LocalRuntime& local() const noexcept { return local_; }

    LocalRuntime& local_;
    int size_;
    int base_;

    [[noreturn]] static void missing(int i, int size);
};

// A component accessor of an assignment target (the runtime's): reads and writes the part of
// a value that it names, given its own arguments.
class Access {
public:
    virtual ~Access() = default;
    virtual Parameter get(const Parameter& whole, const Parameter* args, int count) const = 0;
    virtual void set(Parameter& whole, const Parameter* args, int count,
                     const Parameter& value) const = 0;
};

// How an assignment target was written, one entry per level: the intrinsic's own argument
// list first, then indexing (Argument), component accessors, splits and operators.
class SetArgumentStore {
public:
    enum class Type : std::uint32_t { Argument = 0, Accessor = 1, Split = 2, Operator = 3 };
    enum class Operator : std::uint32_t { None = 0, Plus = 1, Minus = 2, Mult = 3, Div = 4 };

    struct Entry {
        Type entry_ = Type::Argument;
        int args_ = 0;                // the number of arguments at this level
        int offset_ = 0;              // where they start, counted from the set arguments' base
        const Access* acc_ = nullptr; // the accessor of an Accessor level
        std::vector<bool> splitArgs_; // per argument of a Split level: split
        Operator operator_ = Operator::None;
    };

    std::vector<Entry> list_;
    bool rightSplit_ = false;
};

// The arguments of an intrinsic being assigned: argument i is stack element base_ + i and
// the value being assigned (the source) is the element just before them.
class SetArgumentList {
public:
    SetArgumentList(const SetArgumentStore& store, LocalRuntime& local, std::uint32_t base) noexcept
        : store_(store), local_(local), base_(base)
    {
    }

    // The number of arguments of the intrinsic itself.
    int size() const noexcept { return store_.list_.empty() ? 0 : store_.list_.front().args_; }
    // Argument i of the intrinsic; one that was not given raises Exception.
    const Parameter& operator[](int i) const
    {
        if (i < 0 || i >= size())
            GetArgument::missing(i, size());
        return local_.stack_[base_ + static_cast<std::uint32_t>(i)];
    }
    // The value being assigned.
    const Parameter& source() const noexcept { return local_.stack_[base_ - 1]; }
    // Argument i of the given level.
    const Parameter& levelArgument(int level, int i) const;
    LocalRuntime& local() const noexcept { return local_; }

    // Applies level `level` of the target (and every level after it) to target with value v.
    // A level at or past the last entry is a plain assignment; a Split level raises
    // "Splitting is not allowed in this context."; a negative level std::out_of_range.
    template <typename T>
    void setParam(T& target, int level, const Parameter& v) const
    {
        if (level >= static_cast<int>(store_.list_.size())) {
            target = v;
            return;
        }
        const SetArgumentStore::Entry& e = store_.list_.at(static_cast<std::size_t>(level));
        switch (e.entry_) {
        case SetArgumentStore::Type::Argument: setParamArgument(target, level, v); break;
        case SetArgumentStore::Type::Accessor: setParamAccessor(target, level, v); break;
        case SetArgumentStore::Type::Split:
            throw Exception("Splitting is not allowed in this context.");
        case SetArgumentStore::Type::Operator: setParamOperator(target, level, v); break;
        }
    }

    // The value to store into the target whose current value is given: the source itself for
    // a plain assignment (the store has at most one entry); otherwise temp_, made from the
    // current value with the target's further levels applied to it and the source.
    template <typename T>
    const Parameter& newValue(const T& current) const
    {
        if (store_.list_.size() <= 1)
            return source();
        setTemp(current);
        setParam(temp_, 1, source());
        return temp_;
    }
    // The same, the current value being f's result; f is called only when it is needed.
    template <typename F>
    const Parameter& newValueFunc(F f) const
    {
        if (store_.list_.size() <= 1)
            return source();
        setTemp(f());
        setParam(temp_, 1, source());
        return temp_;
    }

    // The runtime's application of one level of each kind.
    void setParamArgument(Parameter& target, int level, const Parameter& v) const;
    void setParamAccessor(Parameter& target, int level, const Parameter& v) const;
    void setParamOperator(Parameter& target, int level, const Parameter& v) const;

    const SetArgumentStore& store_;
    LocalRuntime& local_;
    std::uint32_t base_;
    mutable Parameter temp_;

private:
    void setTemp(double v) const noexcept { temp_.setDouble(v); }
    void setTemp(bool v) const noexcept { temp_.setBool(v); }
    void setTemp(const DVect3& v) const noexcept { temp_.setVect3(v); }
    void setTemp(const DVect2& v) const noexcept { temp_.setVect2(v); }
    void setTemp(const QString& v) const { temp_ = v; }
    void setTemp(IString&& v) const noexcept { temp_ = std::move(v); }
    void setTemp(const IString& v) const { temp_ = IString(v); }
    void setTemp(const Parameter& v) const { temp_ = v; }
    void setTemp(Parameter&& v) const noexcept { temp_ = std::move(v); }
    template <typename T>
    void setTemp(const T& v) const
    {
        temp_ = Parameter(v);
    }
};

} // namespace tavi
