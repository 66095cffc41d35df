// Replays kept fuzz inputs through a fuzz target without libFuzzer: the main of a target's
// replay program in the address-sanitizer tree (kelvor_fuzz in cmake/Testing.cmake).
//
//   <target>_replay [--max-len N] [--timeout S] PATH...
//
// Each PATH is an input file or a folder of them (read recursively; folders whose names start
// with a dot are skipped). As libFuzzer does for a corpus, it calls LLVMFuzzerInitialize when
// the target defines it, runs the empty input first and then every file, each cut to N bytes
// (default 1 MiB). An input that runs longer than S seconds (default 10) ends the program with
// status 1; a sanitizer report or a crash ends it as the sanitizer or the signal does, and an
// allocation beyond libFuzzer's limits (2 GB, or 2 GB in all) is a report. The input being run
// is named on the standard error before the program dies.
#include <sanitizer/common_interface_defs.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

// The input being run, for the messages written when the program dies.
char current[4096] = "(the empty input)";
unsigned timeoutSeconds = 10;

void say(const char* text)
{
    const std::size_t length = std::strlen(text);
    for (std::size_t done = 0; done < length;) {
        const ssize_t n = ::write(STDERR_FILENO, text + done, length - done);
        if (n <= 0)
            return;
        done += static_cast<std::size_t>(n);
    }
}

void nameInput()
{
    say("replay: failed on ");
    say(current);
    say("\n");
}

void onAlarm(int)
{
    say("replay: time-out: ");
    say(current);
    say(" ran longer than the time limit\n");
    ::_exit(1);
}

void onFatalSignal(int sig)
{
    nameInput();
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

void setCurrent(const std::string& name)
{
    const std::size_t n = std::min(name.size(), sizeof current - 1);
    std::memcpy(current, name.data(), n);
    current[n] = '\0';
}

bool collect(const std::filesystem::path& path, std::vector<std::filesystem::path>& files)
{
    std::error_code error;
    if (std::filesystem::is_regular_file(path, error)) {
        files.push_back(path);
        return true;
    }
    if (!std::filesystem::is_directory(path, error)) {
        std::fprintf(stderr, "replay: %s is neither a file nor a folder\n", path.c_str());
        return false;
    }
    std::filesystem::recursive_directory_iterator it(path, error), end;
    for (; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (it->is_directory(error)) {
            if (!name.empty() && name[0] == '.')
                it.disable_recursion_pending();
        } else if (it->is_regular_file(error)) {
            files.push_back(it->path());
        }
    }
    if (error) {
        std::fprintf(stderr, "replay: cannot read %s: %s\n", path.c_str(), error.message().c_str());
        return false;
    }
    return true;
}

bool readInput(const std::filesystem::path& path, std::size_t maxLength, std::vector<std::uint8_t>& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "replay: cannot open %s\n", path.c_str());
        return false;
    }
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) {
        std::fprintf(stderr, "replay: cannot read %s\n", path.c_str());
        return false;
    }
    if (out.size() > maxLength)
        out.resize(maxLength);
    return true;
}

void run(const std::uint8_t* data, std::size_t size)
{
    ::alarm(timeoutSeconds);
    LLVMFuzzerTestOneInput(data, size);
    ::alarm(0);
}

bool number(const char* text, unsigned long& out)
{
    char* end = nullptr;
    out = std::strtoul(text, &end, 10);
    return *text != '\0' && *end == '\0' && out > 0;
}

} // namespace

// libFuzzer's default limits: 2 GB of memory in all and in one allocation (a target that sets
// options of its own replaces these).
extern "C" __attribute__((weak)) const char* __asan_default_options()
{
    return "hard_rss_limit_mb=2048:max_allocation_size_mb=2048";
}

// An undefined-behaviour report ends the run by abort() (the undefined-behaviour runtime is a
// library of its own, which does not call the death callback), so that the input is named.
extern "C" const char* __ubsan_default_options()
{
    return "print_stacktrace=1:abort_on_error=1";
}

int main(int argc, char** argv)
{
    std::size_t maxLength = std::size_t(1) << 20;
    std::vector<std::filesystem::path> paths;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        unsigned long value = 0;
        if ((arg == "--max-len" || arg == "--timeout") && i + 1 < argc && number(argv[i + 1], value)) {
            if (arg == "--max-len")
                maxLength = value;
            else
                timeoutSeconds = static_cast<unsigned>(value);
            ++i;
        } else if (arg.rfind("--", 0) == 0) {
            std::fprintf(stderr, "usage: %s [--max-len N] [--timeout S] PATH...\n", argv[0]);
            return 2;
        } else {
            paths.emplace_back(arg);
        }
    }
    if (paths.empty()) {
        std::fprintf(stderr, "replay: no input given\n");
        return 2;
    }
    std::vector<std::filesystem::path> files;
    for (const auto& path : paths)
        if (!collect(path, files))
            return 2;
    std::sort(files.begin(), files.end());

    __sanitizer_set_death_callback(nameInput);
    std::signal(SIGALRM, onAlarm);
    std::signal(SIGABRT, onFatalSignal);

    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);
    const std::uint8_t none = 0;
    run(&none, 0);
    std::vector<std::uint8_t> bytes;
    for (const auto& file : files) {
        if (!readInput(file, maxLength, bytes))
            return 2;
        setCurrent(file.string());
        run(bytes.data(), bytes.size());
    }
    // What the sanitizers find at exit (a leak) belongs to no one input.
    setCurrent("the end of the run (a leak may come from any input)");
    std::fprintf(stderr, "replay: %zu inputs and the empty one passed\n", files.size());
    return 0;
}
