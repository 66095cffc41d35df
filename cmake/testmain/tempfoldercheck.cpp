// A test program that leaves things in its temporary folder on purpose, for the checks of
// TempFolderCheck.cmake: KELVOR_TEMPCHECK names what it does.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string what()
{
    const char* value = std::getenv("KELVOR_TEMPCHECK");
    return value ? value : "";
}

void touch(const fs::path& path)
{
    std::ofstream(path) << "left";
}

// Makes a folder in the temporary folder when destroyed at exit, as Qt's settings cache writes
// its stores back then.
struct LateWriter {
    ~LateWriter() { fs::create_directories(fs::temp_directory_path() / "late" / "user"); }
};

TEST(TempFolder, LeavesWhatItIsAskedTo)
{
    const fs::path folder = fs::temp_directory_path();
    const std::string kind = what();
    if (kind == "clean") {
        // A fresh folder of this program's below the one it was given.
        EXPECT_EQ(folder.parent_path(), fs::path(std::getenv("KELVOR_TEMPCHECK_OUTER")));
        EXPECT_EQ(folder.filename().string().rfind("kelvor-test-", 0), 0u) << folder;
        EXPECT_TRUE(fs::is_empty(folder));
        touch(folder / "gone.txt");
        fs::remove(folder / "gone.txt");
    } else if (kind == "file") {
        touch(folder / "left.txt");
    } else if (kind == "late") {
        static LateWriter writer;
    } else if (kind == "child") {
        // The child shares the folder and leaves the check to this program.
        const std::string command = "KELVOR_TEMPCHECK=in-child '" +
                                    fs::read_symlink("/proc/self/exe").string() +
                                    "' --gtest_brief=1 > /dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0);
        EXPECT_TRUE(fs::exists(folder / "child.txt"));
    } else if (kind == "in-child") {
        touch(folder / "child.txt");
    } else {
        FAIL() << "KELVOR_TEMPCHECK=" << kind;
    }
}

} // namespace
