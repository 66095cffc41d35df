// TaviInput: what the scripting runtime takes from the engine's input: interrupt polls while a
// script runs (through the kernel input, so an interrupt or a quit stops the script) and lines
// of input that a script asks for.
#pragma once

#include "base/src/istring.h"

namespace kelvorxd {

class TaviInput {
public:
    TaviInput() = default;
    TaviInput(const TaviInput&) = delete;
    TaviInput& operator=(const TaviInput&) = delete;
    ~TaviInput() = default;

    // Pumps the program's input and throws InterruptException (or QuitException) when the
    // program asked for one.
    void poll();
    // One line typed at the prompt.
    IString getInput(const IString& prompt);
};

} // namespace kelvorxd
