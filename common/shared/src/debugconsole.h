// Thread names and the debug console: the diagnostics channel that the archive ("Skipping
// label ...") and the other platform services write to. Lines go to standard error unless a
// handler is installed (tests install one to see what was written).
#pragma once

#include <functional>
#include <string>

namespace shared {

// Names the calling thread; the system keeps the first 15 bytes.
void setThreadName(const std::string& name);
// The calling thread's name ("" when the system does not tell).
std::string threadName();

// Hands one line to the debug console. Safe from any thread; lines are not interleaved.
void outputToDebugConsole(const std::string& text);

using DebugConsoleHandler = std::function<void(const std::string&)>;
// Routes the console's lines to handler (an empty handler restores standard error); returns
// the handler that was installed before.
DebugConsoleHandler setDebugConsoleHandler(DebugConsoleHandler handler);

} // namespace shared
