// Multi-process runs: which process this is, and the signal sent when a multi-process run
// starts. This system runs one process, so mpiProcess() is always 0 (not a follower) and the
// signal is never sent; the console subscribes to it all the same.
#pragma once

#include "shared/src/signal.h"

namespace shared {

// 0 for the leading (or only) process; a follower process answers its number.
int mpiProcess();

// (process, total) when a multi-process run starts.
extern Signal<int, int> mpiInitialized;

} // namespace shared
