// Signal<Params...>: the typed observer signal by which engine objects announce changes, and
// Connector, the receiver that announces its own destruction.
//
// An emission calls the connected callables synchronously, in connection order, on the
// emitting thread, holding the signal's recursive mutex throughout: emissions of one signal
// from several threads run one after another, and a callable may emit, connect to or
// disconnect from the same signal. The callables to call are copied first into a snapshot
// with 32 inline slots, so an emission with up to 32 connections allocates nothing.
//
// Removal during an emission: a connection removed while an emission of its signal runs (by
// a callable, or by destroying a receiver) has its snapshot slots cleared, so it is not called
// again, and its callable is deleted only when the outermost running emission of the signal
// ends. A callable may therefore remove its own connection and keep running until it returns.
// A signal destroyed from inside its own emission ends that emission when the running callable
// returns.
#pragma once

#include "shared/src/signalbase.h"
#include "shared/src/signalutil.h"
#include "utility/src/farray.h"

#include <atomic>
#include <concepts>
#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>
#include <vector>

namespace shared {

// The part of a signal that does not depend on its parameters: the connections, the running
// emissions and the removal rules. Its members are ordinary inline functions, so a translation
// unit compiles them once, not once for each Signal<Params...> it uses.
class SignalCore : public SignalBase, public ConnectorBase {
public:
    // Removes every connection to receiver.
    void disconnect(ConnectorBase* receiver) const { self()->remove(receiver, true); }
    // Takes no lock: the answer may be stale by the time it is used, as it could be once the
    // lock was released.
    bool anyConnected() const noexcept { return connected_.load(std::memory_order_acquire); }
    bool suppressed() const noexcept { return suppress_.load(std::memory_order_relaxed); }
    // Sets or clears the suppression; returns the previous setting. Connections stay.
    bool suppress(bool on) noexcept { return suppress_.exchange(on, std::memory_order_relaxed); }

protected:
    SignalCore() = default;
    // A copy is a new, unconnected signal; assignment changes nothing.
    SignalCore(const SignalCore&) noexcept : SignalBase(), ConnectorBase() {}
    SignalCore& operator=(const SignalCore&) noexcept { return *this; }
    ~SignalCore() override = default;

    // Leaves every receiver and deletes the callables, then leaves every signal that forwards
    // to this one. Called by ~Signal, while the object is still a Signal<Params...>: a signal
    // forwarding to this one from another thread may be calling it until then.
    void leaveAll() noexcept;

    using Snapshot = kelvor::FArray<CallableBase*, 32>;

    // One running emission: registered with the signal (innermost first) while it runs, so
    // that removals can clear its snapshot slots.
    struct Emission {
        explicit Emission(const SignalCore& signal);
        ~Emission();
        Emission(const Emission&) = delete;
        Emission& operator=(const Emission&) = delete;

        const SignalCore& signal;
        Snapshot snapshot;
        Emission* outer = nullptr;
        bool signalGone = false;            // the signal was destroyed by a callable
        std::vector<CallableBase*> orphans; // its callables, kept by the outermost frame
    };

    void add(ConnectorBase* receiver, std::unique_ptr<CallableBase> callable) const;
    // Removes the connections to receiver; true when there was one.
    bool disconnectReceiver(ConnectorBase* receiver) const;

    template <typename... Q>
    static ConnectorBase* receiverOf(const Signal<Q...>& s) noexcept
    {
        return static_cast<ConnectorBase*>(const_cast<Signal<Q...>*>(&s));
    }
    template <typename T>
    static ConnectorBase* receiverOf(T* obj) noexcept
    {
        static_assert(std::is_base_of_v<ConnectorBase, T>,
                      "the receiver of a member connection must derive from ConnectorBase");
        return static_cast<ConnectorBase*>(obj);
    }

private:
    bool remove(ConnectorBase* receiver, CallableBase* callable, bool lockReceiver) override;
    bool remove(ConnectorBase* receiver, bool lockReceiver) override;
    bool tryLockForReceiver() const override { return lock_.try_lock(); }
    void unlockForReceiver() const override { lock_.unlock(); }
    void clearAll() noexcept;

    SignalCore* self() const noexcept { return const_cast<SignalCore*>(this); }

    // Under lock_: a callable taken out of connections_ is cleared from every running
    // snapshot and deleted, or kept until the outermost emission ends.
    void discard(CallableBase* callable) const;
    void deleteRetired() const noexcept;

    mutable std::recursive_mutex lock_;
    mutable std::vector<std::pair<ConnectorBase*, std::unique_ptr<CallableBase>>> connections_;
    // Whether connections_ holds any, written under lock_ after each change of it.
    mutable std::atomic<bool> connected_{false};
    void noteConnections() const noexcept
    {
        connected_.store(!connections_.empty(), std::memory_order_release);
    }
    std::atomic<bool> suppress_{false};
    mutable Emission* emissions_ = nullptr;      // innermost running emission
    mutable std::vector<CallableBase*> retired_; // removed while an emission ran
};

template <typename... Params>
class Signal : public SignalCore {
public:
    using CallableType = Callable<Params...>;

    Signal() = default;
    // A copy is a new, unconnected signal; assignment changes nothing.
    Signal(const Signal&) noexcept : SignalCore() {}
    Signal(Signal&&) noexcept : SignalCore() {}
    Signal& operator=(const Signal&) noexcept { return *this; }
    Signal& operator=(Signal&&) noexcept { return *this; }
    ~Signal() override { leaveAll(); }

    // Emits. A suppressed signal does nothing and takes no lock. An exception thrown by a
    // callable ends the emission and reaches the emitter. Locking failure throws
    // std::system_error.
    void operator()(Params... args) const { execute(args...); }
    void execute(Params... args) const;

    // Forwards every emission, with its arguments, to target.
    void connect(const Signal& target) const
    {
        add(receiverOf(target), std::make_unique<signalutil::SignalCallable<Params...>>(target));
    }
    // Forwards every emission, without its arguments, to target.
    void connect0(const Signal<>& target) const
    {
        add(receiverOf(target), std::make_unique<signalutil::SignalCallable0<Params...>>(target));
    }
    // Calls obj->*mfp (a member of T or of a base U of it) with the arguments; obj is the
    // receiver, so T must derive from ConnectorBase.
    template <typename T, typename U>
    void connect(T* obj, void (U::*mfp)(Params...)) const
    {
        add(receiverOf(obj),
            std::make_unique<signalutil::MethodCallable<T, U, Params...>>(*obj, mfp));
    }
    template <typename T, typename U>
    void connect(T& obj, void (U::*mfp)(Params...)) const
    {
        connect(&obj, mfp);
    }
    // Calls a member that takes only the first argument.
    template <typename T, typename U, typename H>
        requires(sizeof...(Params) > 0)
    void connect1(T* obj, void (U::*mfp)(H)) const
    {
        add(receiverOf(obj),
            std::make_unique<signalutil::MethodCallable1<T, U, H, Params...>>(*obj, mfp));
    }
    // Calls a member that takes no arguments.
    template <typename T, typename U>
    void connect0(T* obj, void (U::*mfp)()) const
    {
        add(receiverOf(obj),
            std::make_unique<signalutil::MethodCallable0<T, U, Params...>>(*obj, mfp));
    }
    // Calls a member of an object that is not itself a receiver; the connection belongs to
    // receiver, whose destruction or disconnection ends it. obj must outlive the connection.
    template <typename T, typename U>
    void connect(ConnectorBase* receiver, T* obj, void (U::*mfp)(Params...)) const
    {
        add(receiver, std::make_unique<signalutil::MethodCallable<T, U, Params...>>(*obj, mfp));
    }
    // Calls a copy of func; the connection belongs to receiver (null: to the signal alone).
    template <typename F>
        requires std::invocable<std::decay_t<F>&, Params...>
    void connect(ConnectorBase* receiver, F&& func) const
    {
        add(receiver, std::make_unique<signalutil::FunctionCallable<std::decay_t<F>, Params...>>(
                          std::forward<F>(func)));
    }

    using SignalCore::disconnect;
    // Removes the forwarding to target; true when there was one.
    template <typename... Q>
    bool disconnect(const Signal<Q...>& target) const
    {
        return disconnectReceiver(receiverOf(target));
    }
};

inline SignalCore::Emission::Emission(const SignalCore& s) : signal(s)
{
    signal.lock_.lock();
    try {
        snapshot.checkAllocated(signal.connections_.size());
        for (const auto& c : signal.connections_)
            snapshot.push_back(c.second.get());
    } catch (...) {
        signal.lock_.unlock();
        throw;
    }
    outer = signal.emissions_;
    signal.emissions_ = this;
}

inline SignalCore::Emission::~Emission()
{
    if (signalGone) {
        for (CallableBase* c : orphans)
            delete c;
        return;
    }
    signal.emissions_ = outer;
    if (outer == nullptr)
        signal.deleteRetired();
    signal.lock_.unlock();
}

template <typename... Params>
void Signal<Params...>::execute(Params... args) const
{
    // A signal that nobody listens to takes no lock (a notice sent on every command line).
    if (suppressed() || !anyConnected())
        return;
    Emission frame(*this);
    for (typename Snapshot::size_type i = 0; i < frame.snapshot.size(); ++i) {
        CallableBase* c = frame.snapshot[i];
        if (c == nullptr)
            continue;
        static_cast<CallableType*>(c)->execute(args...);
        if (frame.signalGone)
            return;
    }
}

inline void SignalCore::add(ConnectorBase* receiver, std::unique_ptr<CallableBase> callable) const
{
    CallableBase* raw = callable.get();
    {
        std::lock_guard<std::recursive_mutex> guard(lock_);
        connections_.emplace_back(receiver, std::move(callable));
        noteConnections();
    }
    if (receiver == nullptr)
        return;
    try {
        addToConnector(receiver, raw);
    } catch (...) {
        // Without its receiver half the connection would outlive its receiver: take it back.
        std::lock_guard<std::recursive_mutex> guard(lock_);
        for (auto it = connections_.begin(); it != connections_.end(); ++it) {
            if (it->second.get() == raw) {
                it->second.release();
                connections_.erase(it);
                noteConnections();
                discard(raw);
                break;
            }
        }
        throw;
    }
}

inline bool SignalCore::disconnectReceiver(ConnectorBase* receiver) const
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    bool found = false;
    for (const auto& c : connections_)
        found = found || c.first == receiver;
    if (found)
        self()->remove(receiver, true);
    return found;
}

inline void SignalCore::discard(CallableBase* callable) const
{
    if (emissions_ == nullptr) {
        delete callable;
        return;
    }
    for (Emission* e = emissions_; e != nullptr; e = e->outer) {
        for (CallableBase*& slot : e->snapshot) {
            if (slot == callable)
                slot = nullptr;
        }
    }
    retired_.push_back(callable);
}

inline void SignalCore::deleteRetired() const noexcept
{
    while (!retired_.empty()) {
        std::vector<CallableBase*> dead;
        dead.swap(retired_);
        for (CallableBase* c : dead)
            delete c;
    }
}

inline bool SignalCore::remove(ConnectorBase* receiver, CallableBase* callable, bool lockReceiver)
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    auto it = connections_.begin();
    while (it != connections_.end() && !(it->first == receiver && it->second.get() == callable))
        ++it;
    if (it == connections_.end())
        return false;
    if (emissions_ != nullptr)
        retired_.reserve(retired_.size() + 1);
    if (receiver != nullptr)
        removeFromConnector(receiver, callable, lockReceiver);
    CallableBase* c = it->second.release();
    connections_.erase(it);
    noteConnections();
    discard(c);
    return true;
}

inline bool SignalCore::remove(ConnectorBase* receiver, bool lockReceiver)
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    // By index: deleting a callable may re-enter and change the list.
    for (std::size_t i = 0; i < connections_.size();) {
        if (connections_[i].first != receiver) {
            ++i;
            continue;
        }
        if (emissions_ != nullptr)
            retired_.reserve(retired_.size() + 1);
        CallableBase* c = connections_[i].second.get();
        if (receiver != nullptr)
            removeFromConnector(receiver, c, lockReceiver);
        connections_[i].second.release();
        connections_.erase(connections_.begin() + static_cast<std::ptrdiff_t>(i));
        noteConnections();
        discard(c);
    }
    return true;
}

inline void SignalCore::clearAll() noexcept
{
    lock_.lock();
    for (const auto& c : connections_) {
        if (c.first != nullptr)
            removeFromConnector(c.first, c.second.get(), true);
    }
    std::vector<CallableBase*> dead;
    dead.reserve(connections_.size() + retired_.size());
    for (auto& c : connections_)
        dead.push_back(c.second.release());
    dead.insert(dead.end(), retired_.begin(), retired_.end());
    retired_.clear();
    decltype(connections_)().swap(connections_);
    noteConnections();

    if (emissions_ != nullptr) {
        // Destroyed from inside its own emission (on this thread, which holds the mutex once
        // per running frame): the frames stop after the running callable, the outermost one
        // deletes the callables, and the mutex is released fully before it is destroyed.
        Emission* outermost = emissions_;
        int depth = 0;
        for (Emission* e = emissions_; e != nullptr; e = e->outer) {
            e->signalGone = true;
            outermost = e;
            ++depth;
        }
        outermost->orphans.swap(dead);
        emissions_ = nullptr;
        while (depth-- > 0)
            lock_.unlock();
    }
    for (CallableBase* c : dead)
        delete c;
    lock_.unlock();
}

inline void SignalCore::leaveAll() noexcept
{
    clearAll();
    // Then as a receiver, here rather than in the base destructor: a signal forwarding to this
    // one from another thread must not reach it once its members are destroyed.
    ConnectorBase::clearAll();
}

// A receiver that announces its destruction: aboutToDestruct is emitted with the object
// before it leaves its signals. Observers receive the object when its derived parts are
// already destroyed: they may use the pointer only to identify it. An observer that throws
// ends the program.
class Connector : public ConnectorBase {
public:
    Connector() = default;
    Connector(const Connector&) noexcept : ConnectorBase() {}
    Connector& operator=(const Connector&) noexcept { return *this; }
    ~Connector() { aboutToDestruct(this); }

    Signal<Connector*> aboutToDestruct;
};

template <typename... Params>
void signalutil::SignalCallable0<Params...>::execute(Params...)
{
    signal_.execute();
}

} // namespace shared
