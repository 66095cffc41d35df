// A fuzz target that does wrong on purpose, chosen by its whole input, for the checks of the
// replay program (cmake/Testing.cmake, _kelvor_fuzz_replay_checks): each kind of fault must
// fail a replay and name the input. The empty input and "pass" pass; any other input aborts.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace {
bool initialized = false;
void* volatile kept = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    initialized = true;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!initialized)
        std::abort();
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    if (input.empty() || input == "pass")
        return 0;
    if (input == "heap") {
        std::vector<char> bytes(size);
        volatile char past = bytes.data()[size];
        (void)past;
    } else if (input == "undefined") {
        volatile int big = INT_MAX;
        volatile int sum = big + static_cast<int>(size);
        (void)sum;
    } else if (input == "misaligned") {
        alignas(8) char buffer[16] = {};
        volatile std::size_t offset = 1;
        volatile int read = *reinterpret_cast<int*>(buffer + offset);
        (void)read;
    } else if (input == "null") {
        int* volatile pointer = nullptr;
        volatile int read = *pointer;
        (void)read;
    } else if (input == "hang") {
        for (volatile bool go = true; go;) {
        }
    } else if (input == "leak") {
        kept = std::malloc(size * 16);
        kept = nullptr;
        return 0;
    } else if (input == "huge") {
        std::vector<char> bytes(std::size_t(3) << 30);
        kept = bytes.data();
        return 0;
    }
    std::abort();
}
