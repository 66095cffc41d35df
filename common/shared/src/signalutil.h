// The callables that carry one signal connection: forwarding to another signal, calling a
// member function (with all, the first or none of the arguments) and calling a function
// object. Made only by the connect operations of Signal; the emitting signal calls execute.
#pragma once

#include "shared/src/signalbase.h"

#include <tuple>
#include <utility>

namespace shared::signalutil {

// Forwards every emission, with its arguments, to signal_.
template <typename... Params>
class SignalCallable : public Callable<Params...> {
public:
    explicit SignalCallable(const Signal<Params...>& signal) noexcept : signal_(signal) {}
    void execute(Params... args) override { signal_.execute(args...); }

private:
    const Signal<Params...>& signal_;
};

// Forwards every emission to signal_, which takes no arguments.
template <typename... Params>
class SignalCallable0 : public Callable<Params...> {
public:
    explicit SignalCallable0(const Signal<>& signal) noexcept : signal_(signal) {}
    void execute(Params...) override; // in signal.h, where Signal<> is complete

private:
    const Signal<>& signal_;
};

// Calls a member of U (T itself or a base of it) on obj_; virtual members dispatch virtually.
template <typename T, typename U, typename... Params>
class MethodCallable : public Callable<Params...> {
public:
    using Member = void (U::*)(Params...);
    MethodCallable(T& obj, Member mfp) noexcept : obj_(obj), mfp_(mfp) {}
    void execute(Params... args) override { (obj_.*mfp_)(args...); }

private:
    T& obj_;
    Member mfp_;
};

// For a signal whose first argument is H: calls a member that takes that argument only.
template <typename T, typename U, typename H, typename... Params>
class MethodCallable1 : public Callable<Params...> {
public:
    using Member = void (U::*)(H);
    MethodCallable1(T& obj, Member mfp) noexcept : obj_(obj), mfp_(mfp) {}
    void execute(Params... args) override
    {
        (obj_.*mfp_)(std::get<0>(std::forward_as_tuple(args...)));
    }

private:
    T& obj_;
    Member mfp_;
};

// Calls a member that takes no arguments.
template <typename T, typename U, typename... Params>
class MethodCallable0 : public Callable<Params...> {
public:
    using Member = void (U::*)();
    MethodCallable0(T& obj, Member mfp) noexcept : obj_(obj), mfp_(mfp) {}
    void execute(Params...) override { (obj_.*mfp_)(); }

private:
    T& obj_;
    Member mfp_;
};

// Calls a copy of a function object.
template <typename F, typename... Params>
class FunctionCallable : public Callable<Params...> {
public:
    explicit FunctionCallable(F func) : func_(std::move(func)) {}
    void execute(Params... args) override { func_(args...); }
    F& func() noexcept { return func_; }
    const F& func() const noexcept { return func_; }

private:
    F func_;
};

} // namespace shared::signalutil
