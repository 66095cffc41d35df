// The program's return code.
#include "shared/src/returncode.h"

#include <QtCore/QCoreApplication>

#include <atomic>

namespace kelvor::system {

namespace {
std::atomic<bool> set_{false};
std::atomic<int> code_{0};
} // namespace

void setReturnCodeAndExit(int code)
{
    code_ = code;
    set_ = true;
    // exit() ends the main loop and every nested loop of the thread, so a local wait of the
    // program (an input request, held output) returns too.
    if (QCoreApplication::instance())
        QCoreApplication::exit(code);
}

bool hasReturnCode()
{
    return set_;
}

int returnCode()
{
    return code_;
}

int exitCode(int eventLoopCode)
{
    return set_ ? int(code_) : eventLoopCode;
}

} // namespace kelvor::system
