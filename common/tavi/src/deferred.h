// DeferredBlock: the actions that intrinsics put off while scripts run on several threads
// (creating or deleting model objects), run in one go once the threads have joined.
#pragma once

#include "tavi/src/parameter.h"

#include <functional>
#include <mutex>
#include <utility>
#include <vector>

namespace tavi {

class DeferredBlock {
public:
    // An action receives the values queued with it (a pointer value among them reads as null
    // when its object died in the meantime).
    using Action = std::function<void(std::vector<Parameter>& values)>;

    // Queues action with its values; safe from several threads.
    void add(std::vector<Parameter> values, Action action);
    // Runs the queued actions in the order they were queued and forgets them. An action that
    // throws ends the run; the actions after it are dropped and the exception passes on.
    void run();
    std::size_t size() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::pair<std::vector<Parameter>, Action>> queue_;
};

} // namespace tavi
