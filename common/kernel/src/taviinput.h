// TaviInput: what the scripting runtime takes from the engine's input: interrupt polls while a
// script runs (through the kernel input, so an interrupt or a quit stops the script) and lines
// of input that a script asks for (the next line of the running input, else the prompt).
#pragma once

#include "base/src/istring.h"

#include <atomic>

namespace kelvorxd {

class InputStack;
class Kernel;

class TaviInput {
public:
    // Keeps the kernel; the first byte of its poll flag is registered with the interrupt
    // poller for as long as the bridge lives.
    explicit TaviInput(Kernel* kernel);
    TaviInput(const TaviInput&) = delete;
    TaviInput& operator=(const TaviInput&) = delete;
    ~TaviInput();

    Kernel* kernel() const { return kernel_; }

    // Pumps the program's input and throws InterruptException (or QuitException) when the
    // program asked for one.
    void poll();
    // One line of input: the next line of the input that the running script line came from
    // (so that a script run from a data file reads the file's following lines), or, when
    // that input has nothing left or no command is running, one line typed at the prompt.
    IString getInput(const IString& prompt);

    // While it lives, scripts read their input from `stack` (null: the prompt); the source
    // before it comes back afterwards.
    class Source {
    public:
        Source(TaviInput& input, InputStack* stack) : input_(input), saved_(input.source_)
        {
            input.source_ = stack;
        }
        ~Source() { input_.source_ = saved_; }
        Source(const Source&) = delete;
        Source& operator=(const Source&) = delete;

    private:
        TaviInput& input_;
        InputStack* saved_;
    };

private:
    Kernel* kernel_;
    // Both bytes start raised; the poller raises the first one at its cadence.
    std::atomic<bool> pollFlag_[2] = {true, true};
    InputStack* source_ = nullptr;
};

} // namespace kelvorxd
