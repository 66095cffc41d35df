// TaviInput: what the scripting runtime takes from the engine's input: interrupt polls while a
// script runs (through the kernel input, so an interrupt or a quit stops the script) and lines
// of input that a script asks for (the next line of the running input, else the prompt).
#pragma once

#include "tavi/interface/iinput.h"

#include <atomic>

namespace kelvorxd {

class Kernel;

class TaviInput : public tavi::IInput {
public:
    // Keeps the kernel; the first byte of its poll flag is registered with the interrupt
    // poller for as long as the bridge lives.
    explicit TaviInput(Kernel* kernel);
    TaviInput(const TaviInput&) = delete;
    TaviInput& operator=(const TaviInput&) = delete;
    ~TaviInput() override;

    Kernel* kernel() const { return kernel_; }

    // A stop of the script debugger: the "Debug>" command loop on an input stack and parser of
    // its own (TaviCommand::respondToDebug). An error that ends the loop ("abort") is dropped:
    // the runtime ends a stop without a resuming command; quitting passes on.
    void debug(tavi::IDebug* debugger, const IString& text) override;
    IString checkIntrinsicPlugin() override;
    // Pumps the program's input and throws InterruptException (or QuitException) when the
    // program asked for one.
    void poll() override;
    kelvor::IGUIInput* getIGUIInput() override;
    bool isTestMode() const override;
    // One line of input: with keyboard, or when no command runs, or when the running
    // command's input has nothing left, a line typed at the prompt; otherwise the next line of
    // the input that the running command came from (so that a script run from a data file
    // reads the file's following lines).
    IString getInput(const IString& prompt, bool keyboard) override;

private:
    Kernel* kernel_;
    // Both bytes start raised; the poller raises the first one at its cadence.
    std::atomic<bool> pollFlag_[2] = {true, true};
};

} // namespace kelvorxd
