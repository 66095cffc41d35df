// The type-independent half of the observer signals: the callable roots, the signal's face
// towards its receivers (SignalBase) and the receiver side (ConnectorBase).
//
// A connection links one signal to one receiver through one callable. The signal owns the
// callable; the receiver keeps a note (signal, callable) of it, so that either side can cut
// the connection when it goes. Lock order: a signal's mutex before a receiver's spin lock.
#pragma once

#include "base/src/spinlock.h"
#include "utility/src/farray.h"

#include <algorithm>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

namespace shared {

class ConnectorBase;
template <typename... Params>
class Signal;

// The root of all callables: one connection's action.
class CallableBase {
public:
    virtual ~CallableBase() {}
};

template <typename... Params>
class Callable : public CallableBase {
public:
    ~Callable() override {}
    virtual void execute(Params... args) = 0;
};

// What a receiver needs of the signals it listens to.
class SignalBase {
public:
    virtual ~SignalBase() {}

protected:
    SignalBase() noexcept = default;
    SignalBase(const SignalBase&) noexcept = default;
    SignalBase& operator=(const SignalBase&) noexcept = default;

    // Removes the connection (receiver, callable) and deletes its callable; false when there
    // is none. lockReceiver says whether to take the receiver's spin lock for its half.
    virtual bool remove(ConnectorBase* receiver, CallableBase* callable, bool lockReceiver) = 0;
    // Removes every connection to receiver.
    virtual bool remove(ConnectorBase* receiver, bool lockReceiver) = 0;
    // A receiver's teardown takes the signal's mutex without waiting (it holds its own spin
    // lock meanwhile, and the signal's side takes them in the other order).
    virtual bool tryLockForReceiver() const = 0;
    virtual void unlockForReceiver() const = 0;

    // The receiver half of a connect: appends (this, callable) to the receiver's list.
    void addToConnector(ConnectorBase* receiver, CallableBase* callable) const;
    // The receiver half of a removal: erases the first (this, callable) from the receiver's
    // list, keeping the order of the others; false when it is not there.
    bool removeFromConnector(ConnectorBase* receiver, CallableBase* callable,
                             bool lockReceiver) const;

    friend class ConnectorBase;
};

// The receiver side. A class becomes a receiver by deriving from ConnectorBase (or Connector);
// its destruction disconnects it from every signal it listens to.
//
// Rule: the receiver's derived parts are already gone when this runs, so a receiver must not
// be destroyed while a signal it listens to may emit on another thread (disconnect it first).
// Destroying a receiver on one thread and a signal it listens to on another is safe.
class ConnectorBase {
public:
    ConnectorBase() noexcept = default;
    // Connections belong to one object: a copy starts unconnected, and assignment keeps the
    // connections of the object assigned to.
    ConnectorBase(const ConnectorBase&) noexcept {}
    ConnectorBase(ConnectorBase&&) noexcept {}
    ConnectorBase& operator=(const ConnectorBase&) noexcept { return *this; }
    ConnectorBase& operator=(ConnectorBase&&) noexcept { return *this; }
    ~ConnectorBase() { clearAll(); }

private:
    friend class SignalBase;
    friend class SignalCore;
    friend struct ConnectorBaseInspector; // defined by the tests only, to read the list

    void clearAll() noexcept;

    SpinLock lock_;
    std::vector<std::pair<const SignalBase*, CallableBase*>> connections_;
};

inline void SignalBase::addToConnector(ConnectorBase* receiver, CallableBase* callable) const
{
    receiver->lock_.lock();
    try {
        receiver->connections_.emplace_back(this, callable);
    } catch (...) {
        receiver->lock_.unlock();
        throw;
    }
    receiver->lock_.unlock();
}

inline bool SignalBase::removeFromConnector(ConnectorBase* receiver, CallableBase* callable,
                                            bool lockReceiver) const
{
    if (lockReceiver)
        receiver->lock_.lock();
    auto& list = receiver->connections_;
    auto it = std::find(list.begin(), list.end(), std::pair<const SignalBase*, CallableBase*>(this, callable));
    bool found = it != list.end();
    if (found)
        list.erase(it);
    if (lockReceiver)
        receiver->lock_.unlock();
    return found;
}

// Leaves every signal, each once, in ascending address order, with the lock flag false.
//
// The signals' mutexes are taken without waiting while the spin lock is held: a signal that
// is being destroyed holds its mutex and waits for this spin lock, so on any failure all is
// released and tried again. Once every listed signal's mutex is held, none of them can be
// destroyed or edit this list, the list is emptied, and each signal removes its pairs.
inline void ConnectorBase::clearAll() noexcept
{
    using SignalList = kelvor::FArray<const SignalBase*, 32>;
    for (;;) {
        lock_.lock();
        if (connections_.empty()) {
            lock_.unlock();
            return;
        }
        SignalList listened;
        for (const auto& c : connections_)
            listened.push_back(c.first);
        std::sort(listened.begin(), listened.end(), std::less<const SignalBase*>());
        listened.clip(static_cast<SignalList::size_type>(
            std::unique(listened.begin(), listened.end()) - listened.begin()));

        SignalList::size_type locked = 0;
        while (locked < listened.size() && listened[locked]->tryLockForReceiver())
            ++locked;
        if (locked < listened.size()) {
            while (locked > 0)
                listened[--locked]->unlockForReceiver();
            lock_.unlock();
            std::this_thread::yield();
            continue;
        }
        connections_.clear();
        lock_.unlock();
        for (const SignalBase* s : listened)
            const_cast<SignalBase*>(s)->remove(this, false);
        for (const SignalBase* s : listened)
            s->unlockForReceiver();
    }
}

} // namespace shared
