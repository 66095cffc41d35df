// IMultiContainer: a container of model objects that runs a function over all its objects in
// parallel, for callers that know only interfaces. The function is called once per object, on
// the thread that owns the object's block, with the object, the thread, the object's position in
// the list and the block.
#pragma once

#include "utility/interface/ithing.h"

#include <cstdint>
#include <functional>

namespace kelvor {

class IContainer;

// One call of the interface-level loop function.
struct IMultiCallInfo {
    IThing* thing_ = nullptr;
    std::uint32_t thread_ = 0; // 0: the calling thread
    std::uint64_t index_ = 0;  // position of the object in the list, from 0
    std::uint64_t block_ = 0;
};

class IMultiContainer {
public:
    static constexpr TType type_ = 1372452133;

    // Called with the caller's data and the object's call information. Runs concurrently on
    // different objects: it must not add or remove objects, and what it shares must be safe
    // to change from several threads.
    using base_func = std::function<void(void* data, IMultiCallInfo& info)>;

    virtual IThing* getIThing() = 0;
    virtual const IThing* getIThing() const = 0;
    virtual IContainer* getIContainer() = 0;
    virtual const IContainer* getIContainer() const = 0;
    // Objects per block of the current division (0 before the first loop).
    virtual std::uint64_t getBlockSize() const = 0;
    // Runs func over every object, on the calling thread and the pool's workers; returns once
    // all have finished and raises the first error any of them met. Nothing runs while the
    // model is unmapped or when the container is empty.
    virtual void imultiLoopBase(base_func& func, void* data) = 0;

protected:
    IMultiContainer() = default;
    IMultiContainer(const IMultiContainer&) = delete;
    IMultiContainer& operator=(const IMultiContainer&) = delete;
    // Not deleted through the interface: the container dies through its IThing.
    ~IMultiContainer() = default;
};

} // namespace kelvor
