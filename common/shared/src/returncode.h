// The program's return code: set once by whoever ends the program early (automatic-test mode
// ends with -1 on an error), read by main() when the event loop has returned.
#pragma once

namespace kelvor::system {

// Records `code` as the process's return code and asks every running event loop to return.
void setReturnCodeAndExit(int code);
// Whether a return code was set.
bool hasReturnCode();
// The code set, 0 when none was.
int returnCode();
// The code main() returns: the one set, else the event loop's.
int exitCode(int eventLoopCode);

} // namespace kelvor::system
