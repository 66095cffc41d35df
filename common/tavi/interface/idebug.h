// IDebug: a script stopped in the debugger, as the engine's debugger commands see it: where it
// stands, how it goes on, its breakpoints, its locals and its call stack. The runtime makes one
// for each stop and hands it to IInput::debug; it is valid until that call returns.
//
// Lines are the source's line numbers (from 1). Instructions are indices into the current
// function's code (from 0). stepToLine takes a line index (the line number minus one); the
// breakpoints of setBreakAtLine take line numbers.
#pragma once

#include "base/src/istring.h"

#include <cstdint>
#include <utility>

namespace tavi {

class Parameter;

class IDebug {
public:
    // The source of the current position ("Keyboard" for typed input).
    virtual IString getSource() const = 0;
    virtual std::int64_t getLineNumber() const = 0;
    // The columns of the statement at the position (from 0): its first and the one after its
    // last, so that the editor's tag (both plus one) selects the statement.
    virtual std::pair<std::int64_t, std::int64_t> getColumnRange() const = 0;
    // The name of the current function (empty for inline code).
    virtual IString getFunction() const = 0;
    virtual std::int64_t getInstruction() const = 0;

    // Resuming: each ends the stop once IInput::debug returns. "into" also stops in the
    // functions the current one calls.
    virtual void stepLine(bool into) = 0;
    virtual void stepInstruction(bool into) = 0;
    virtual void stepToLine(std::int64_t line) = 0;
    virtual void stepToInstruction(std::int64_t instruction) = 0;
    virtual void run() = 0;

    // Breakpoints (instructions and lines of the current function; functions by name).
    virtual void setBreakAtInstruction(std::int64_t instruction, bool on) = 0;
    virtual void setBreakAtFunction(const IString& name, bool on) = 0;
    virtual void setBreakAtLine(std::int64_t line, bool on) = 0;
    virtual void clearAllBreakpoints() = 0;

    // The current function's locals (arguments first) and their values by index.
    virtual IStringList getLocalNames() const = 0;
    virtual Parameter getLocalValue(std::int64_t index) const = 0;
    // One entry per running frame, the innermost first.
    virtual IStringList getCallStack() const = 0;

protected:
    ~IDebug() = default;
};

} // namespace tavi
