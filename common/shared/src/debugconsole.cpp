// Thread names and the debug console: the diagnostics channel of the archive and the other
// platform services.
#include "shared/src/debugconsole.h"

#include <pthread.h>

#include <cstdio>
#include <mutex>

namespace shared {

namespace {
std::mutex consoleMutex;
DebugConsoleHandler consoleHandler;
} // namespace

void setThreadName(const std::string& name)
{
    // The kernel keeps 15 bytes and the terminating NUL.
    const std::string shortName = name.substr(0, 15);
    pthread_setname_np(pthread_self(), shortName.c_str());
}

std::string threadName()
{
    char name[16] = {};
    if (pthread_getname_np(pthread_self(), name, sizeof name) != 0)
        return std::string();
    return name;
}

void outputToDebugConsole(const std::string& text)
{
    std::lock_guard<std::mutex> lock(consoleMutex);
    if (consoleHandler) {
        consoleHandler(text);
        return;
    }
    std::fprintf(stderr, "%s\n", text.c_str());
}

DebugConsoleHandler setDebugConsoleHandler(DebugConsoleHandler handler)
{
    std::lock_guard<std::mutex> lock(consoleMutex);
    DebugConsoleHandler previous = std::move(consoleHandler);
    consoleHandler = std::move(handler);
    return previous;
}

} // namespace shared
