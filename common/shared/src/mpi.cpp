// Multi-process runs: one process only.
#include "shared/src/mpi.h"

namespace shared {

Signal<int, int> mpiInitialized;

int mpiProcess()
{
    return 0;
}

} // namespace shared
