// ThreadObject: the unit of work that a thread of the pool runs. A parallel loop hands one to
// each worker and runs one itself as thread 0.
#pragma once

#include <cstdint>

namespace kelvor {

class ThreadObject {
public:
    virtual ~ThreadObject() {}
    // Runs this thread's share of the work. thread is 0 on the calling thread and 1 to n on the
    // n workers of the pool. An exception leaving a worker's run() is kept by the pool and
    // raised again in the caller by ThreadPool::checkForErrors().
    virtual void run(std::uint32_t thread) = 0;
};

} // namespace kelvor
