#include "groupmain.h"

#include "tempfolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace kelvor::test {
namespace {

// The path a test was defined in, as the compiler saw it: absolute, or relative to the build
// folder when the compiler launcher rewrote it ("../../common/x/tests/a.cpp"). An absolute path
// may name another checkout of the tree: ccache finds a unit of a unity build from a clone at
// another path by its preprocessed text and hands back the object compiled there, whose file
// names are that clone's. So a path is compared by its part below the source root
// (KELVOR_GROUP_ROOT, this tree's root with a trailing '/').
bool groupSameFile(std::string_view absolute, std::string_view seen)
{
    while (seen.starts_with("./") || seen.starts_with("../")) {
        seen.remove_prefix(seen.find('/') + 1);
    }
    if (seen.empty()) {
        return false;
    }
    if (seen.front() == '/' && absolute == seen) {
        return true;
    }
    std::string_view below = absolute;
    constexpr std::string_view root = KELVOR_GROUP_ROOT;
    if (below.starts_with(root)) {
        below.remove_prefix(root.size());
    }
    const auto endsAt = [](std::string_view whole, std::string_view part) {
        return whole.size() > part.size() && whole.ends_with(part)
            && whole[whole.size() - part.size() - 1] == '/';
    };
    if (seen.front() == '/') {
        return endsAt(seen, below);
    }
    return seen == below || endsAt(absolute, seen);
}

bool groupOwns(const GroupMember& member, std::string_view file)
{
    std::string_view sources = member.sources;
    while (!sources.empty()) {
        const auto end = sources.find('\n');
        if (groupSameFile(sources.substr(0, end), file)) {
            return true;
        }
        if (end == std::string_view::npos) {
            break;
        }
        sources.remove_prefix(end + 1);
    }
    return false;
}

// GoogleTest's pattern syntax: '*' and '?' wildcards.
bool groupGlob(const char* pattern, const char* text)
{
    if (*pattern == '\0') {
        return *text == '\0';
    }
    if (*pattern == '*') {
        return groupGlob(pattern + 1, text) || (*text != '\0' && groupGlob(pattern, text + 1));
    }
    return *text != '\0' && (*pattern == '?' || *pattern == *text)
        && groupGlob(pattern + 1, text + 1);
}

bool groupAnyOf(const std::string& patterns, const std::string& name)
{
    std::size_t begin = 0;
    while (begin <= patterns.size()) {
        auto end = patterns.find(':', begin);
        if (end == std::string::npos) {
            end = patterns.size();
        }
        if (groupGlob(patterns.substr(begin, end - begin).c_str(), name.c_str())) {
            return true;
        }
        begin = end + 1;
    }
    return false;
}

// Whether a --gtest_filter value ("positive[-negative]") selects the test.
bool groupFilterSelects(const std::string& filter, const std::string& name)
{
    const auto dash = filter.find('-');
    const std::string positive = dash == std::string::npos ? filter : filter.substr(0, dash);
    const std::string negative = dash == std::string::npos ? "" : filter.substr(dash + 1);
    return groupAnyOf(positive.empty() ? std::string("*") : positive, name)
        && !(dash != std::string::npos && groupAnyOf(negative, name));
}

} // namespace

int runGroup(int argc, char** argv, const GroupMember* members, std::size_t count)
{
    if (!useOwnTemporaryFolder()) {
        return 1;
    }
    testing::InitGoogleTest(&argc, argv);
    const GroupMember* chosen = nullptr;
    constexpr std::string_view flag = "--kelvor_member=";
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (!arg.starts_with(flag)) {
            continue; // as GoogleTest's own main, other arguments are left to the tests
        }
        const auto name = arg.substr(flag.size());
        chosen = nullptr;
        for (std::size_t m = 0; m < count; ++m) {
            if (name == members[m].name) {
                chosen = &members[m];
            }
        }
        if (chosen == nullptr) {
            std::fprintf(stderr, "no test %.*s in this program\n", int(name.size()), name.data());
            return 2;
        }
    }

    // Every test must belong to one member, or it would run under no ctest entry.
    const testing::UnitTest& unit = *testing::UnitTest::GetInstance();
    std::vector<std::string> selected;
    int orphans = 0;
    for (int s = 0; s < unit.total_test_suite_count(); ++s) {
        const testing::TestSuite& suite = *unit.GetTestSuite(s);
        for (int t = 0; t < suite.total_test_count(); ++t) {
            const testing::TestInfo& info = *suite.GetTestInfo(t);
            const GroupMember* owner = nullptr;
            for (std::size_t m = 0; m < count && owner == nullptr; ++m) {
                if (groupOwns(members[m], info.file())) {
                    owner = &members[m];
                }
            }
            if (owner == nullptr) {
                std::fprintf(stderr, "test %s.%s (%s) belongs to no test of this program\n",
                    info.test_suite_name(), info.name(), info.file());
                ++orphans;
            } else if (owner == chosen) {
                selected.push_back(std::string(info.test_suite_name()) + "." + info.name());
            }
        }
    }
    if (orphans > 0) {
        return 1;
    }
    if (chosen != nullptr) {
        if (selected.empty()) {
            std::fprintf(stderr, "%s has no tests\n", chosen->name);
            return 1;
        }
        const std::string given = GTEST_FLAG_GET(filter);
        std::string filter;
        for (const auto& name : selected) {
            if (groupFilterSelects(given, name)) {
                filter += filter.empty() ? name : ":" + name;
            }
        }
        // A filter that selects nothing of this member runs nothing.
        GTEST_FLAG_SET(filter, filter.empty() ? std::string("-*") : filter);
    }
    return RUN_ALL_TESTS();
}

} // namespace kelvor::test
