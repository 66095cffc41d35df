// TaviOutput: what the scripting runtime sends to the engine: the lines of a function's command
// section, run by the kernel's command loop as a nested loop.
#pragma once

#include "utility/src/inputline.h"

#include "base/src/istring.h"

#include <vector>

namespace kelvorxd {

class Kernel;

class TaviOutput {
public:
    // Command sections run on `kernel`.
    explicit TaviOutput(Kernel* kernel) : kernel_(kernel) {}
    TaviOutput(const TaviOutput&) = delete;
    TaviOutput& operator=(const TaviOutput&) = delete;
    ~TaviOutput() = default;

    // Runs the lines (with their own sources and line numbers); the text of the error that
    // ended them, empty when they all ran. An interrupt or a quit passes through.
    IString sendCommand(const std::vector<kelvor::InputLine>& lines);

private:
    Kernel* kernel_;
};

} // namespace kelvorxd
