// Test helper: the message of the exception that a call throws.
#pragma once

#include <exception>
#include <string>

namespace kelvor::test {

// The what() of the exception of type E (or derived) that f throws; empty when f returns. An
// exception of another type goes on to the test, which then fails.
template <typename E = std::exception, typename F>
std::string errorOf(F&& f)
{
    try {
        f();
    } catch (const E& e) {
        return e.what();
    }
    return {};
}

} // namespace kelvor::test
