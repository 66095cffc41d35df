// Tests of the dynamic loader: the file-name rule and createInstance over the test plug-ins.
#include "loader/include/dynamic.h"

#include "testmodule/include/testplugin.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <exception>
#include <string>

namespace {

// Checks the file-name rule on a table of cases, then runs the loader on real test plug-ins that
// sit beside the loader library. The file names come from pluginFile, which uses this kind and
// major version 9, and go through createInstance or findFunction; liveObjects then asks the loaded
// library how many of its objects exist. Loaded libraries stay in the process, so their object
// counts carry over from one test to the next, and a test that creates an object has to destroy
// it.
const QString kind = QStringLiteral("module%1d").arg(KELVOR_DIM);

// The stem has no slash and no ".so", so expandPattern builds a full name from it: with KELVOR_DIM
// 3, "alpha" gives "libalphamodule3d009.so".
QString pluginFile(const char* stem)
{
    return dynamic::expandPattern(QString::fromUtf8(stem), kind, 9);
}

// Objects alive in a loaded test plug-in (by its file name beside the loader).
int liveObjects(const QString& file)
{
    const QString path = dynamic::libraryDirectory() + QLatin1Char('/') + file;
    // RTLD_NOLOAD yields a handle only when the library is already in the process, so asking for
    // the count never loads it. The result -1 (not loaded, or no such export) stays distinct from
    // 0 (loaded, no objects).
    void* handle = dlopen(path.toUtf8().constData(), RTLD_NOW | RTLD_NOLOAD);
    if (!handle)
        return -1;
    auto live = reinterpret_cast<testmodule::LiveObjectsFunc>(dlsym(handle, "testLiveObjects"));
    dlclose(handle); // drops only the reference RTLD_NOLOAD took
    // The call after dlclose is valid because the loader's own handle, which is never closed,
    // keeps the library mapped.
    return live ? live() : -1;
}

TEST(ExpandPattern, FileNameRule)
{
    struct Case {
        const char* pattern;
        const char* name;
        std::uint32_t version;
        const char* expected;
    };
    // The versions cover padding (9 gives "009"), an exact fit (900) and more than three digits
    // (1234 is not cut). "plugins/zone" comes back unchanged for its slash alone, "LIBX.SO" for
    // its ending in capitals.
    const Case cases[] = {
        {"", "zorv2d", 900, "libzorv2d900.so"},
        {"", "module3d", 9, "libmodule3d009.so"},
        {"zone", "module3d", 9, "libzonemodule3d009.so"},
        {"Zone", "module2d", 0, "libZonemodule2d000.so"},
        {"x", "kind", 1234, "libxkind1234.so"},
        {"libaxkh7b379.so", "zorv3d", 900, "libaxkh7b379.so"},
        {"/opt/k/libzonemodule3d009.so", "module3d", 9, "/opt/k/libzonemodule3d009.so"},
        {"plugins/zone", "module3d", 9, "plugins/zone"},
        {"LIBX.SO", "module3d", 9, "LIBX.SO"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dynamic::expandPattern(QString::fromUtf8(c.pattern), QString::fromUtf8(c.name),
                                         c.version)
                      .toStdString(),
                  c.expected)
            << c.pattern;
}

TEST(CreateInstance, LoadsByBareNameFromTheLibraryFolder)
{
    const QString file = pluginFile("alpha");
    ASSERT_EQ(file, QStringLiteral("libalphamodule%1d009.so").arg(KELVOR_DIM));
    dynamic::LibInfo info = dynamic::createInstance(QFileInfo(file), kind, 9, 21, QString());
    ASSERT_NE(info.object_, nullptr);
    auto* object = static_cast<testmodule::TestPlugin*>(info.object_);
    EXPECT_EQ(object->getPluginName(), QStringLiteral("Alpha"));
    // version_ carries the minor version; the major one was already required to equal 9.
    EXPECT_EQ(info.version_, 21u);
    EXPECT_EQ(info.file_, dynamic::libraryDirectory() + QLatin1Char('/') + file);
    EXPECT_EQ(liveObjects(file), 1);
    object->destroy();
    // A count of 0 rather than -1 also shows that the library is still loaded after its last
    // object is gone.
    EXPECT_EQ(liveObjects(file), 0);
}

TEST(CreateInstance, FailuresThrowWithTheReason)
{
    const QString grund = dynamic::libraryDirectory() + QStringLiteral("/libgrund.so");
    struct Case {
        QString file;
        QString name;
        std::uint32_t major;
        std::uint32_t minor;
        const char* reason;
    };
    // The rows follow the order of the checks in createInstance, and each one passes every check
    // before the one it aims at. The version rows rely on the alpha plug-in reporting 9.21.
    const Case cases[] = {
        {QString(), kind, 9, 0, "No library file given."},
        {pluginFile("missing"), kind, 9, 0, "Could not load library"},
        {grund, kind, 9, 0, "does not export getName"},
        {pluginFile("alpha"), QStringLiteral("module7d"), 9, 0, "library, not \"module7d\""},
        {pluginFile("alpha"), kind, 8, 0, "has major version 9; version 8 is needed."},
        {pluginFile("alpha"), kind, 9, 22, "has version 9.21; version 9.22 or later is needed."},
        {pluginFile("null"), kind, 9, 0, "could not create its object."},
        {pluginFile("throw"), kind, 9, 0,
         "could not create its object: test plug-in refuses to start"},
    };
    for (const Case& c : cases) {
        try {
            dynamic::createInstance(QFileInfo(c.file), c.name, c.major, c.minor, QString());
            ADD_FAILURE() << "no exception for " << c.file.toStdString();
        } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos)
                << e.what() << " / expected: " << c.reason;
        }
    }
    // The alpha rows are refused by kind or version before the library's createInstance is called,
    // so no object may be left.
    EXPECT_EQ(liveObjects(pluginFile("alpha")), 0);
}

// A C function of a library by its name, and the reasons when there is none.
TEST(FindFunction, AnswersTheExportedFunctionOrThrowsTheReason)
{
    auto* getName = reinterpret_cast<dynamic::GetNameFunc>(
        dynamic::findFunction(QFileInfo(pluginFile("alpha")), "getName"));
    ASSERT_NE(getName, nullptr);
    EXPECT_EQ(std::string(getName()), kind.toStdString());
    const struct {
        QString file;
        const char* symbol;
        const char* reason;
    } cases[] = {
        {QString(), "getName", "No library file given."},
        {pluginFile("missing"), "getName", "Could not load library"},
        {pluginFile("alpha"), "noSuchFunction", "does not export noSuchFunction."},
    };
    for (const auto& c : cases) {
        try {
            dynamic::findFunction(QFileInfo(c.file), c.symbol);
            ADD_FAILURE() << "no exception for " << c.file.toStdString();
        } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
        }
    }
}

} // namespace
