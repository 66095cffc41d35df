// Counting the heap allocations of a stretch of code, to show that a model's run allocates
// nothing. Linking this file into a test replaces the global operator new with a counting
// one (malloc underneath); only the calling thread's allocations inside a scope count.
//
//     AllocationCount count;
//     model.run(3, &state);
//     EXPECT_EQ(count.allocations(), 0u);
#pragma once

#include <cstddef>

namespace models::test {

class AllocationCount {
public:
    AllocationCount() noexcept;
    ~AllocationCount();
    AllocationCount(const AllocationCount&) = delete;
    AllocationCount& operator=(const AllocationCount&) = delete;

    // Allocations by this thread since construction.
    std::size_t allocations() const noexcept;

private:
    std::size_t start_;
};

} // namespace models::test
