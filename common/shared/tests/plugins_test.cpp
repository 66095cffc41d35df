// Tests of PluginList<T> and the plug-in list registry, loading the test plug-ins
// (lib<name>module<D>d009.so: "Alpha", "ALPHA", "Beta", a null object and a throwing one).
#include "shared/src/pluginlist.h"

#include "testmodule/include/testplugin.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <dlfcn.h>

#include <algorithm>
#include <string>

namespace {

using testmodule::TestPlugin;
using TestList = kelvor::PluginList<TestPlugin>;
using kelvor::PluginListBase;

// Serves both as the kind given to most lists and as part of the file pattern. With KELVOR_DIM 3
// it is "module3d", so the stem "alpha" becomes libalphamodule3d009.so and the load message reads
// "module3d plugin Alpha loaded."
const IString kind = build("module{}d", KELVOR_DIM);

QString libFile(const char* stem)
{
    // The 9 has to match the first argument of the lists below, or the names built here no longer
    // agree with getLastLoaded and file().
    return dynamic::expandPattern(QString::fromUtf8(stem), toQString(kind), 9);
}

QString libPath(const char* stem)
{
    return dynamic::libraryDirectory() + QLatin1Char('/') + libFile(stem);
}

// Asks the library itself how many of its objects are alive, through its exported testLiveObjects.
// RTLD_NOLOAD yields a handle only when the library is already in the process, so the check does
// not load anything by itself.
int liveObjects(const QString& file)
{
    void* handle = dlopen(file.toUtf8().constData(), RTLD_NOW | RTLD_NOLOAD);
    if (!handle)
        return 0; // never loaded: nothing alive
    auto live = reinterpret_cast<testmodule::LiveObjectsFunc>(dlsym(handle, "testLiveObjects"));
    dlclose(handle); // drops only the reference RTLD_NOLOAD took
    // -1 stands for a library without the counter, so a missing symbol fails the comparisons with
    // 0 instead of looking like no objects. The call comes after dlclose and relies on the
    // reference that kept the library loaded beforehand.
    return live ? live() : -1;
}

// An object made in the test itself, for what does not need a library.
int localLive = 0;
// Counts itself in localLive, up in the constructor and down in the destructor. Because the
// destructor is private, test code ends an object through destroy(), and the object has to come
// from new.
class LocalPlugin final : public TestPlugin {
public:
    explicit LocalPlugin(const char* name) : name_(QString::fromUtf8(name)) { ++localLive; }
    QString getPluginName() const override { return name_; }
    void destroy() override { delete this; }

private:
    ~LocalPlugin() override { --localLive; }
    QString name_;
};

// Records announced names in order. The tests declare it before the list, so it outlives the list
// whose signal is connected to it.
struct Names : shared::Connector {
    void onName(const QString& name) { got.append(name); }
    QStringList got;
};

class PluginListTest : public ::testing::Test {
protected:
    void SetUp() override { localLive = 0; }
    void TearDown() override
    {
        // Runs once the locals of the test body are gone, lists included, so an object still
        // counted here was destroyed neither by a list nor by the test.
        EXPECT_EQ(localLive, 0);
        for (const char* stem : {"alpha", "alphacaps", "beta"})
            EXPECT_EQ(liveObjects(libPath(stem)), 0) << stem;
    }
};

TEST_F(PluginListTest, LoadMessagesAndRefusals)
{
    Names names;
    TestList list(9, kind, true, false);
    list.nameSignal().connect(&names, &Names::onName);

    // load returns the object, a message and a flag that is true when the refusal is due to
    // something already loaded. The 0 is the lowest minor version accepted, and the last argument
    // is what plugin() later reports for the entry.
    auto [alpha, loaded, already] = list.load("alpha", 0, true);
    ASSERT_NE(alpha, nullptr) << loaded;
    EXPECT_EQ(loaded, build("{} plugin Alpha loaded.", kind));
    EXPECT_FALSE(already);
    EXPECT_EQ(list.getLastLoaded(), libFile("alpha"));
    // The entry is filed as "Alpha", yet "ALPHA" and "alpha" find it too: lookups by name ignore
    // case.
    EXPECT_EQ(list.file("ALPHA"), libPath("alpha")) << "the file the loader opened";
    EXPECT_EQ(list.version("alpha"), 21u);
    EXPECT_TRUE(list.plugin("Alpha"));
    EXPECT_EQ(names.got, QStringList{"Alpha"});

    // The same bare file name again, from another folder or in another case: refused before
    // the loader is called (a real copy elsewhere would otherwise load and be refused by name;
    // a missing file would otherwise fail to open).
    QTemporaryDir other;
    ASSERT_TRUE(other.isValid());
    const QString copy = other.filePath(libFile("alpha"));
    ASSERT_TRUE(QFile::copy(libPath("alpha"), copy));
    const QString upper = QStringLiteral("/nowhere/") + libFile("alpha").toUpper();
    for (const QString& file : {libFile("alpha"), copy, upper}) {
        auto [object, message, flag] = list.load(IString(tostring(file)), 0, true);
        EXPECT_EQ(object, nullptr);
        EXPECT_EQ(message, build("{} plugin file {} already loaded.", kind, file));
        EXPECT_TRUE(flag);
        // A refusal by file name empties the last loaded name. The refusal by object name further
        // down sets it, because there the library was opened.
        EXPECT_TRUE(list.getLastLoaded().isEmpty());
    }
    EXPECT_EQ(liveObjects(copy), 0) << "the copy was never opened";

    // Another library whose object's name differs only in case: destroyed, refused by name.
    auto [caps, capsMessage, capsFlag] = list.load("alphacaps", 0, true);
    EXPECT_EQ(caps, nullptr);
    EXPECT_EQ(capsMessage, build("{} plugin ALPHA already loaded.", kind));
    EXPECT_TRUE(capsFlag);
    EXPECT_EQ(list.getLastLoaded(), libFile("alphacaps"));
    // The test got a null pointer and could not destroy the refused object, so the list has to do
    // it.
    EXPECT_EQ(liveObjects(libPath("alphacaps")), 0);
    EXPECT_EQ(list.size(), 1u);
    EXPECT_EQ(names.got, QStringList{"Alpha"});

    // loadObject is load through the virtual slot.
    auto [beta, betaMessage, betaFlag] = list.loadObject("beta", 0, false);
    ASSERT_NE(beta, nullptr);
    EXPECT_EQ(betaMessage, build("{} plugin Beta loaded.", kind));
    EXPECT_FALSE(betaFlag);
    EXPECT_FALSE(list.plugin("beta"));
    EXPECT_EQ(names.got, (QStringList{"Alpha", "Beta"}));
}

TEST_F(PluginListTest, LoaderFailureLeavesTheListUnchanged)
{
    TestList list(9, kind, true, false);
    // A successful load comes first, so that there is a last loaded name to be emptied and an
    // entry to survive the failures below.
    ASSERT_NE(std::get<0>(list.load("beta", 0, true)), nullptr);
    ASSERT_FALSE(list.getLastLoaded().isEmpty());
    struct Case {
        const char* name;
        std::uint32_t minor;
        const char* reason;
    };
    // The rows stop at different points: no such library, a null object, an exception, and a
    // version that is too low, as alpha reports 21 and 99 is asked for. The exception does not
    // reach the caller but ends up as message text.
    const Case cases[] = {
        {"missing", 0, "Could not load library"},
        {"null", 0, "could not create its object."},
        {"throw", 0, "test plug-in refuses to start"},
        {"alpha", 99, "or later is needed."},
    };
    for (const Case& c : cases) {
        auto [object, message, flag] = list.load(c.name, c.minor, true);
        EXPECT_EQ(object, nullptr);
        EXPECT_NE(message.find(c.reason), std::string::npos) << message;
        // False separates a failure from an already loaded plug-in, which gives a null object as
        // well.
        EXPECT_FALSE(flag);
        EXPECT_TRUE(list.getLastLoaded().isEmpty()) << c.name;
        EXPECT_EQ(list.allNames(false), QStringList{"Beta"});
    }
}

TEST_F(PluginListTest, LookupsOfMissingNamesAndFileNames)
{
    TestList list(9, kind, true, false);
    // The result is true when no entry has the file name, so true means the name is still free.
    // The folder and the case do not count: /other/LIBX.SO clashes with /a/b/libx.so, whereas
    // /a/b/liby.so in the same folder does not.
    EXPECT_TRUE(list.findByFileName(QStringLiteral("/a/b/libx.so"))) << "empty list";
    list.add(new LocalPlugin("x"), 3, QStringLiteral("/a/b/libx.so"), true);
    EXPECT_FALSE(list.findByFileName(QStringLiteral("/other/LIBX.SO")));
    EXPECT_TRUE(list.findByFileName(QStringLiteral("/a/b/liby.so")));
    // An unknown name gives the text "false", not an empty string, so a caller has to compare with
    // that word.
    EXPECT_EQ(list.file("nope"), QStringLiteral("false"));
    EXPECT_EQ(list.version("nope"), 0u);
    EXPECT_FALSE(list.plugin("nope"));
    EXPECT_EQ(list.file("X"), QStringLiteral("/a/b/libx.so"));
    EXPECT_EQ(list.version("X"), 3u);
}

TEST_F(PluginListTest, AddTakeRemoveClearAndNames)
{
    Names names;
    QStringList before;
    {
        TestList list(9, kind, true, false);
        list.nameSignal().connect(&names, &Names::onName);
        for (auto [name, plugin] : {std::pair{"beta", true}, {"Alpha", false}, {"gamma", true}})
            EXPECT_NE(list.add(new LocalPlugin(name), 1, QString(), plugin), nullptr);
        // add takes over the object even when it refuses it: BETA matches beta regardless of case
        // and is destroyed inside the call, so the caller must not touch it afterwards. Four
        // objects were made by now and three are alive.
        EXPECT_EQ(list.add(new LocalPlugin("BETA"), 1, QString(), false), nullptr);
        EXPECT_EQ(localLive, 3) << "the duplicate was destroyed";
        EXPECT_EQ(names.got, (QStringList{"beta", "Alpha", "gamma"}));
        // Sorted by name, unlike the signal record above, which has beta first. With true,
        // allNames leaves out Alpha, which was added with the flag false.
        EXPECT_EQ(list.allNames(false), (QStringList{"Alpha", "beta", "gamma"}));
        EXPECT_EQ(list.allNames(true), (QStringList{"beta", "gamma"}));

        // take removes the entry of that name even when it holds another object; the filed
        // object leaves with the entry, not destroyed.
        TestPlugin* gamma = list.find(QStringLiteral("GAMMA"));
        // The pointer to the filed object was fetched beforehand, because after take no list entry
        // leads to it any more.
        auto* stranger = new LocalPlugin("GAMMA");
        EXPECT_EQ(list.take(stranger), stranger);
        EXPECT_EQ(list.size(), 2u);
        // beta, Alpha, gamma and the stranger are all alive. The test now owns the last two and
        // has to destroy them itself.
        EXPECT_EQ(localLive, 4);
        // No entry is left under that name, so take gives null and remove gives false. The
        // stranger is not destroyed by either, which is why destroy() can still be called on it.
        EXPECT_EQ(list.take(stranger), nullptr);
        EXPECT_FALSE(list.remove(stranger));
        stranger->destroy();
        gamma->destroy();

        TestPlugin* alpha = list.find(QStringLiteral("alpha"));
        ASSERT_NE(alpha, nullptr);
        // Unlike take, remove also destroys the object, so alpha is dangling from here on.
        EXPECT_TRUE(list.remove(alpha));
        EXPECT_EQ(list.allNames(false), QStringList{"beta"});

        list.add(new LocalPlugin("delta"), 1, QString(), true);
        list.clear();
        EXPECT_EQ(list.size(), 0u);
        EXPECT_EQ(localLive, 0);
        // Copied before omega is added, so the comparison after the block covers the calls up to
        // clear. omega stays in the list for the destructor.
        before = names.got;
        list.add(new LocalPlugin("omega"), 1, QString(), true);
    }
    EXPECT_EQ(localLive, 0) << "the destructor destroys what is left";
    EXPECT_EQ(before, (QStringList{"beta", "Alpha", "gamma", "delta"}))
        << "clear and take announce nothing";
}

TEST_F(PluginListTest, RegistryFindAllAndLoadAll)
{
    std::vector<std::pair<std::string, bool>> messages;
    // The hook refers to the local vector, so the earlier hook is kept and put back at the end.
    auto previous = PluginListBase::setMessageHook(
        [&](const IString& message, bool failure) { messages.emplace_back(message, failure); });
    {
        // The last two arguments steer the registry queries: program, with true as its fourth, is
        // returned for getPlugins(true, false) but not for (false, false), and quiet, with false
        // as its third, is left out when the second query argument is true.
        TestList engine(9, kind, true, false);
        TestList quiet(9, "other", false, false);
        TestList program(9, "gui", true, true);
        auto contains = [](const std::vector<PluginListBase*>& lists, PluginListBase* list) {
            return std::find(lists.begin(), lists.end(), list) != lists.end();
        };
        const auto engineSide = PluginListBase::getPlugins(false, false);
        EXPECT_TRUE(contains(engineSide, &engine) && contains(engineSide, &quiet));
        EXPECT_FALSE(contains(engineSide, &program));
        EXPECT_FALSE(contains(PluginListBase::getPlugins(false, true), &quiet));
        EXPECT_TRUE(contains(PluginListBase::getPlugins(true, false), &program));

        // The fixtures in a folder of their own: the library folder also holds module
        // libraries whose objects are not test plug-ins.
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        QStringList expected;
        // Listed in the order findAll returns, sorted by file name: libalphacaps comes before
        // libalphamodule because c sorts before m. This also decides which of the two clashing
        // names wins in loadAll, so ALPHA is filed and Alpha is refused.
        for (const char* stem : {"alphacaps", "alpha", "beta", "null", "throw"}) {
            const QString copy = folder.filePath(QFileInfo(libPath(stem)).fileName());
            ASSERT_TRUE(QFile::copy(libPath(stem), copy)) << stem;
            expected.append(copy);
        }
        EXPECT_EQ(engine.findAll(folder.path()), expected);
        EXPECT_TRUE(engine.findAll(QStringLiteral("/no/such/folder")).isEmpty());
        EXPECT_TRUE(engine.findAll(QString()).contains(libPath("alpha")))
            << "no folder: the library folder";

        // Five files are tried, but the result counts those filed: ALPHA and Beta. The name clash,
        // the null object and the exception do not stop the run.
        EXPECT_EQ(engine.loadAll(IString(folder.path().toStdString())), 2u);
        EXPECT_EQ(engine.allNames(false), (QStringList{"ALPHA", "Beta"}));
        EXPECT_TRUE(engine.allNames(true).isEmpty()) << "loadAll files start-up objects";
        ASSERT_EQ(messages.size(), 5u);
        EXPECT_EQ(messages[0],
                  std::pair(std::string(build("{} plugin ALPHA loaded.", kind)), false));
        // A name clash is reported with the failure flag false, while the null and the throwing
        // library, last in file order, set it.
        EXPECT_EQ(messages[1],
                  std::pair(std::string(build("{} plugin Alpha already loaded.", kind)), false));
        EXPECT_EQ(messages[2],
                  std::pair(std::string(build("{} plugin Beta loaded.", kind)), false));
        EXPECT_TRUE(messages[3].second && messages[4].second);
        EXPECT_NE(messages[4].first.find("refuses to start"), std::string::npos);
    }
    EXPECT_TRUE(PluginListBase::getPlugins(false, false).empty()) << "lists unregister";
    PluginListBase::setMessageHook(previous);
}

} // namespace
