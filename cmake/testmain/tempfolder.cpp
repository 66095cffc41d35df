#include "tempfolder.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace kelvor::test {
namespace {

// Names the folder of the outermost test program to the processes it starts.
constexpr const char* marker = "KELVOR_TEST_TMPDIR";

std::string& ownFolder()
{
    static std::string folder;
    return folder;
}

pid_t& owner()
{
    static pid_t pid = 0;
    return pid;
}

// Runs after the destructors of the statics made once main() had begun (Qt's settings cache
// among them, which writes its stores back then), so what they leave is seen too.
void checkAtExit()
{
    if (::getpid() != owner()) {
        return; // a forked child that ended by exit()
    }
    namespace fs = std::filesystem;
    std::error_code ec;
    std::string left;
    for (fs::directory_iterator it(ownFolder(), ec), end; !ec && it != end; it.increment(ec)) {
        left += "\n  " + it->path().filename().string();
    }
    fs::remove_all(ownFolder(), ec);
    if (!left.empty()) {
        std::fprintf(stderr, "The tests left these in their temporary folder %s:%s\n",
                     ownFolder().c_str(), left.c_str());
        std::fflush(stderr);
        ::_exit(1); // exit() may not be called again from a handler it runs
    }
}

} // namespace

bool useOwnTemporaryFolder()
{
    const char* current = std::getenv("TMPDIR");
    const char* outer = std::getenv(marker);
    if (current && outer && std::string(current) == outer) {
        return true;
    }
    std::string pattern = current && *current ? current : "/tmp";
    pattern += "/kelvor-test-XXXXXX";
    if (!::mkdtemp(pattern.data())) {
        std::fprintf(stderr, "cannot make a temporary folder %s\n", pattern.c_str());
        return false;
    }
    ownFolder() = pattern;
    owner() = ::getpid();
    ::setenv("TMPDIR", pattern.c_str(), 1);
    ::setenv(marker, pattern.c_str(), 1);
    // Qt makes "runtime-<user>" in the temporary folder when no runtime folder is set; the
    // folder is the user's only (0700), as Qt requires of one.
    if (!std::getenv("XDG_RUNTIME_DIR")) {
        ::setenv("XDG_RUNTIME_DIR", pattern.c_str(), 1);
    }
    std::atexit(checkAtExit);
    return true;
}

} // namespace kelvor::test
