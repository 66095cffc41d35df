// A scope that runs a test under the German locale de_DE.UTF-8, whose decimal separator is ','.
// When the system has not generated that locale, it is compiled once with localedef into a
// folder beside the test program (kept for later runs: compiling takes over a second, and each
// test program's temporary folder ends with it) and found through LOCPATH. active() is false
// only when the locale cannot exist here (no localedef or no de_DE source); the test then
// skips and says why.
#pragma once

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace testing_locale {

class GermanLocale {
public:
    GermanLocale()
    {
        const char* old = std::setlocale(LC_ALL, nullptr);
        previous_ = old ? old : "C";
        active_ = trySet() || (generate() && trySet());
    }
    ~GermanLocale() { std::setlocale(LC_ALL, previous_.c_str()); }
    GermanLocale(const GermanLocale&) = delete;
    GermanLocale& operator=(const GermanLocale&) = delete;

    bool active() const { return active_; }
    const std::string& why() const { return why_; }

private:
    static constexpr const char* name = "de_DE.UTF-8";

    static bool trySet() { return std::setlocale(LC_ALL, name) != nullptr; }

    bool generate()
    {
        namespace fs = std::filesystem;
        std::error_code ec;
        const fs::path program = fs::read_symlink("/proc/self/exe", ec);
        const fs::path folder =
            ec ? fs::temp_directory_path(ec) / ("kelvor-locale-" + std::to_string(::getuid()))
               : program.parent_path() / "kelvor-locale";
        const fs::path target = folder / name;
        if (!fs::exists(target / "LC_NUMERIC", ec)) {
            fs::create_directories(folder, ec);
            // Compiled beside the target and renamed, so concurrent tests never see half a
            // locale.
            const fs::path work = folder / (std::string(name) + "." + std::to_string(::getpid()));
            const std::string command = "localedef -i de_DE -f UTF-8 '" + work.string() +
                                        "' >/dev/null 2>&1";
            if (std::system(command.c_str()) != 0 || !fs::exists(work / "LC_NUMERIC", ec)) {
                why_ = "the locale de_DE.UTF-8 is not installed and localedef could not "
                       "generate it (install the locales package)";
                fs::remove_all(work, ec);
                return false;
            }
            fs::rename(work, target, ec);
            fs::remove_all(work, ec); // another test won the race
        }
        ::setenv("LOCPATH", folder.c_str(), 1);
        if (!fs::exists(target / "LC_NUMERIC", ec)) {
            why_ = "the generated locale de_DE.UTF-8 is missing";
            return false;
        }
        why_ = "the generated locale de_DE.UTF-8 cannot be set";
        return true;
    }

    std::string previous_;
    std::string why_;
    bool active_ = false;
};

} // namespace testing_locale
