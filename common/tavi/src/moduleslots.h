// Process-wide storage that the module layer's build-specific header code needs to share
// between the libraries that compile it (the engine, the module framework, plug-ins): header
// variables would exist once per library. Kept here, untyped, because the runtime library is
// the lowest one that all of them link.
#pragma once

#include <atomic>

namespace tavi {

// The module framework's group lookup (kelvorxd::GroupLookup::global_).
std::atomic<const void*>& groupLookupSlot() noexcept;

} // namespace tavi
