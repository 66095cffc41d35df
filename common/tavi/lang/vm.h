// The tavi virtual machine: runs Protos on the runtime's values. Script calls run in one
// dispatch loop (no C++ recursion per call); a call that comes back in from an intrinsic or
// the engine (Symbol::execute) starts a nested loop above the running frames. Errors unwind
// by exception to the one protected entry, call(), which restores the stack and gives the
// error its place (docs/tavi.md, "Errors").
#pragma once

#include "tavi/lang/proto.h"

#include "tavi/src/symbol.h"
#include "tavi/src/arguments.h"
#include "tavi/src/parameter.h"

#include "utility/src/inputline.h"

#include "base/src/baseexception.h"
#include "base/src/istring.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace tavi {
class IDebug;
}

namespace tavi::vm {

// What running code needs from the engine: interrupt polls, command sections, input lines.
class Host {
public:
    virtual ~Host() = default;
    // Checks for an interrupt; may throw (an interrupt keeps its own exception type).
    virtual void poll() = 0;
    // Runs command lines; returns the error text, empty when they ran.
    virtual IString sendCommand(const std::vector<kelvor::InputLine>& lines) = 0;
    // One line of input for the script.
    virtual IString getInput(const IString& prompt) = 0;
    // A script stopped in the debugger (see debug below): the engine's debugger runs until a
    // resuming operation of `debugger` or its own end. Without an engine the stop ends at once.
    virtual void debug(IDebug* debugger, const IString& message);
};

// The host in use (a default that polls nothing and refuses commands and input while none
// is set). setHost does not take ownership; null restores the default.
Host& host();
void setHost(Host* host);

// The error of a script, with its place. Raised by call() for every failure inside a script
// except an interrupt or a quit, which pass through unchanged.
class ScriptError : public Exception {
public:
    ScriptError(const IString& message, int places) : Exception(message), places_(places) {}
    int places() const noexcept { return places_; }
    void addPlaces(const IString& text, int n);

private:
    int places_;
};

// The code of a function compiled by the language.
class CompiledFunction final : public FunctionCode {
public:
    // Replaced while scripts run, the code is retired until the outermost script returns
    // (language.cpp), and call() has pushed its frame before any of it runs.
    explicit CompiledFunction(std::unique_ptr<code::Proto> proto) : proto_(std::move(proto))
    {
        keepsItselfAlive_ = true;
    }
    void execute(Symbol& symbol, const std::vector<Parameter>& arguments,
                 Parameter* result) override;
    const code::Proto& proto() const noexcept { return *proto_; }
    code::Proto& proto() noexcept { return *proto_; }

private:
    std::unique_ptr<code::Proto> proto_;
};

// The compiled code of a symbol, or null (no code, or code of another kind).
const code::Proto* protoOf(const Symbol& symbol) noexcept;

struct CommandFrame;

// Runs p with the arguments (their number must be p's) and stores its value in result (when
// given). symbol is the function's own symbol (null for inline code); its value is not
// changed. outer: for inline code compiled while a command section runs, that section's frame.
void call(const code::Proto& p, Symbol* symbol, const std::vector<Parameter>& arguments,
          Parameter* result, const CommandFrame* outer = nullptr);

// The number of definitions made so far (call sites remember their callee's code for one
// value of it); defining a function calls definitionsChanged.
std::uint64_t definitions() noexcept;
void definitionsChanged() noexcept;

// Whether a script runs on this thread.
bool running() noexcept;
// Keeps code that was replaced while scripts run, until the outermost script returns.
void retire(std::shared_ptr<FunctionCode> code);

// The function that runs a command section on this thread (the innermost one), for the
// helpers that read its locals while the engine runs the section's lines.
struct CommandFrame {
    const code::Proto* proto_ = nullptr;
    std::uint32_t base_ = 0;
};
const CommandFrame* commandFrame() noexcept;
// The register of a local of that function, or null.
Parameter* commandLocal(const IString& name) noexcept;

// The debugger. While the runtime's debugging switch is engaged (GlobalRuntime::debugEngaged),
// code runs in a second dispatch loop that checks before every instruction whether to stop:
// at the start of a function (the stop-at-start switch, or a breakpoint on its name), at a
// breakpoint on an instruction or a line of the running function, after a step, and at an
// error (the message then starts "ERROR"). A stop hands an IDebug of the stopped position to
// Host::debug; a stop that ends without a resuming operation ends the script with the error
// abortedText. Breakpoints are kept for the process (by function) until cleared; stepping
// state is per thread and ends with the outermost script call. While a stop lasts, code that
// the debugger's commands run does not stop. Nothing of this runs while the switch is off.
inline constexpr const char* abortedText = "Script aborted in the debugger.";
// The breakpoints set (functions, lines and instructions together).
std::size_t breakpointCount();
void clearBreakpoints();

// Limits of the value stack and of the call depth.
constexpr std::uint32_t maxStack = 1u << 19;
constexpr std::uint32_t maxDepth = 100000;
// Interrupt polls happen once every pollInterval backward jumps and calls.
constexpr int pollInterval = 1024;

} // namespace tavi::vm
