// The module list with modules made in the test: hooks, extents and blocks in case-insensitive
// name order whatever the load order, a name taken in another case, the results file's
// choice, blocks and project entries of modules that are not loaded; and the test physics
// modules loaded from their libraries.
#include "kernel/src/modulelist.h"

#include "module/src/cyclelist.h"
#include "module/src/fosregistry.h"
#include "module/src/kernelbase.h"
#include "module/src/process.h"
#include "testmodule/include/testphysics.h"

#include "loader/include/dynamic.h"
#include "shared/src/archive.h"
#include "shared/src/archivetraits.h"
#include "shared/src/stream.h"

#include <gtest/gtest.h>

#include <QtCore/QMetaType>
#include <QtCore/QTemporaryDir>

#include <dlfcn.h>

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace kelvorxd {
namespace {

using kelvor::Archive2;

// Shared by the modules of one test, which hold a reference to it and still write to it when they
// are destroyed. It must therefore be declared before any ModuleList. Events read as name, space,
// hook, for example "Alpha reset", and ended counts the modules destroyed.
struct Journal {
    std::vector<std::string> events;
    int ended = 0;
};

// A module whose answers are plain public fields, so a test can change them after adding it. The
// module's lifetime belongs to the list: the destructor is private and destroy() is the way to end
// it.
class FakeModule final : public Module {
public:
    FakeModule(const char* name, Journal& journal) : name_(name), journal_(journal) {}
    IString getName() const override { return IString(name_); }
    QString getPluginName() const override { return QString::fromStdString(name_); }
    void setProgram(kelvor::IProgram*) override { note("setProgram"); }
    std::string getTestDirectories() const override { return folders_; }
    void resetModel() override { note("reset"); }
    void calmModel() override { note("calm"); }
    DExtent getExtent() const override { return extent_; }
    bool shouldSaveModel() const override { return saveModel_; }
    bool shouldSaveResults() const override { return saveResults_; }
    void save(Archive2& a) const override { a.save("Value", value_); }
    // Takes the one label that save() writes and returns false for any other. The event is noted
    // when the value is read, so the journal shows the order in which the blocks were restored.
    bool restore(Archive2& a, uint64_t label) override
    {
        if (label == kelvor::Label("Value").encode_) {
            note("restore");
            return a.restore(value_);
        }
        return false;
    }
    bool shouldSaveProject() const override { return saveProject_; }
    void saveProject(Archive2& a) const override { a.save("Value", value_); }
    // The count is raised first, since no member may be touched after the delete.
    void destroy() override
    {
        ++journal_.ended;
        delete this;
    }

    std::string name_;
    std::string folders_;
    // The empty extent adds nothing to a union, so a module takes part in the list's extent only
    // once a test gives it one.
    DExtent extent_ = DExtent::nothing();
    bool saveModel_ = true;
    bool saveResults_ = false;
    bool saveProject_ = true;
    int value_ = 0;

private:
    ~FakeModule() override = default;
    void note(const char* what) const { journal_.events.push_back(name_ + " " + what); }
    Journal& journal_;
};

// Sets the value before the list takes the module over. The result is what the list returns: null
// when it refuses the name, and the module has then been destroyed, so m must not be used
// afterwards.
FakeModule* add(ModuleList& list, const char* name, Journal& journal, int value = 0)
{
    auto* m = new FakeModule(name, journal);
    m->value_ = value;
    return static_cast<FakeModule*>(list.add(m, 1, QStringLiteral("lib%1.so").arg(name), false));
}

// Writes one object labelled "ModuleList", which restore() below expects. The target decides which
// modules are asked to save, and text mode lets the tests search the bytes for names.
std::string save(const std::function<void(Archive2&)>& body, Archive2::Target target)
{
    shared::StreamBuffer buffer;
    Archive2 a(buffer, Archive2::State::Save, Archive2::Text, target);
    a.init();
    a.saveObjFunc("ModuleList", body, typeid(ModuleList));
    a.cleanup();
    return buffer.data();
}

// Restores the block; the warnings of the archive.
StringList restore(const std::string& bytes,
                   const std::function<bool(Archive2&, uint64_t)>& handler)
{
    shared::StreamBuffer buffer(bytes);
    Archive2 a(buffer, Archive2::State::Restore, Archive2::Text, Archive2::Save);
    a.init();
    // The label has to be read before the handler gets the contents. A wrong label is reported but
    // does not stop the test, as a helper that returns a value cannot use ASSERT.
    EXPECT_EQ(a.restoreLabel(), kelvor::Label("ModuleList").encode_);
    a.restoreObjFunc(handler);
    a.cleanup();
    return a.warnings();
}

// Supplies the one function KernelBase needs to be created. The tests get by without a program,
// hence the null.
class TestKernel : public KernelBase {
public:
    kelvor::IProgram* getIProgram() override { return nullptr; }
};

TEST(ModuleList, ModulesAreWalkedInNameOrderNotLoadOrder)
{
    Journal journal;
    TestKernel kernel;
    {
        ModuleList list(nullptr);
        EXPECT_EQ(ModuleList::global_, &list);
        EXPECT_EQ(list.prefix(), KELVOR_DIM == 3 ? "module3d" : "module2d");
        EXPECT_EQ(list.majorVersion(), 9u);
        // Loaded as gamma, Alpha, beta and walked as Alpha, beta, gamma. Byte order would give the
        // same here; it is the second list below that tells the two apart, where byte order would
        // put BETA and Gamma before alpha.
        add(list, "gamma", journal);
        FakeModule* a = new FakeModule("Alpha", journal);
        a->folders_ = "alpha-tests; more";
        list.add(a, 1, "libAlpha.so", false);
        add(list, "beta", journal);
        EXPECT_EQ(list.allNames(false), (QStringList{"Alpha", "beta", "gamma"}));
        // Adding a module notes its setProgram call, so the journal is emptied before the hooks
        // under test.
        journal.events.clear();
        list.resetModel();
        list.calmModel();
        EXPECT_EQ(journal.events,
                  (std::vector<std::string>{"Alpha reset", "beta reset", "gamma reset",
                                            "Alpha calm", "beta calm", "gamma calm"}));
        // The one string "alpha-tests; more" must arrive as two folders, split at the semicolon
        // and without the space after it.
        const StringList& folders = kernel.getTestDirectories();
        EXPECT_NE(std::find(folders.begin(), folders.end(), "alpha-tests"), folders.end());
        EXPECT_NE(std::find(folders.begin(), folders.end(), "more"), folders.end());

        const std::string bytes =
            save([&list](Archive2& ar) { list.save(ar); }, Archive2::Save);
        ModuleList again(nullptr);
        add(again, "BETA", journal);
        add(again, "alpha", journal);
        add(again, "Gamma", journal);
        journal.events.clear();
        // The blocks were saved under Alpha, beta and gamma and reach modules whose names differ
        // in case. No warning means that each block found its module.
        const StringList warnings =
            restore(bytes, [&again](Archive2& ar, uint64_t l) { return again.restore(ar, l); });
        EXPECT_TRUE(warnings.empty());
        EXPECT_EQ(journal.events, (std::vector<std::string>{"alpha restore", "BETA restore",
                                                            "Gamma restore"}));
    }
    // Both lists have ended with the inner block. Each destroyed its three modules, which gives 6.
    EXPECT_EQ(ModuleList::global_, nullptr);
    EXPECT_EQ(journal.ended, 6);
}

TEST(ModuleList, ANameTakenInAnotherCaseIsRefusedWithoutSetProgram)
{
    Journal journal;
    ModuleList list(nullptr);
    add(list, "Alpha", journal);
    journal.events.clear();
    // The refused module is destroyed by the list itself, so ended is 1, and the empty journal
    // shows that setProgram was not called on it. The first module keeps its place and its
    // spelling.
    EXPECT_EQ(add(list, "ALPHA", journal), nullptr);
    EXPECT_TRUE(journal.events.empty());
    EXPECT_EQ(journal.ended, 1);
    EXPECT_EQ(list.allNames(false), QStringList{"Alpha"});
}

TEST(ModuleList, TheExtentIsTheUnionAndEmptyWithoutModules)
{
    Journal journal;
    ModuleList list(nullptr);
    const DExtent empty = list.getExtent();
    // The empty extent is inverted, with the largest double as its lower bound and the most
    // negative as its upper. Joining it with a real extent then yields that extent without a
    // special case.
    EXPECT_EQ(empty.tx1_, DBL_MAX);
    EXPECT_EQ(empty.tx2_, -DBL_MAX);
    EXPECT_EQ(empty, DExtent::nothing());
    add(list, "none", journal);
    EXPECT_EQ(list.getExtent(), DExtent::nothing());
    // The union takes the lowest lower and the highest upper bound: 0 to 1 joined with -2 to 0.5
    // gives -2 to 1, and the module "none" changes nothing.
    add(list, "a", journal)->extent_ = DExtent(DVect(0.0), DVect(1.0));
    add(list, "b", journal)->extent_ = DExtent(DVect(-2.0), DVect(0.5));
    EXPECT_EQ(list.getExtent(), DExtent(DVect(-2.0), DVect(1.0)));
}

TEST(ModuleList, AResultsFileHoldsTheModulesThatAskForIt)
{
    Journal journal;
    ModuleList list(nullptr);
    FakeModule* model = add(list, "model", journal, 1);
    FakeModule* results = add(list, "results", journal, 2);
    // The two modules are set up as opposites: "model" goes into a save file and not into a
    // results file, "results" the other way round.
    model->saveResults_ = false;
    results->saveModel_ = false;
    results->saveResults_ = true;
    for (const auto target : {Archive2::Save, Archive2::Results}) {
        SCOPED_TRACE(int(target));
        const std::string bytes = save([&list](Archive2& ar) { list.save(ar); }, target);
        ModuleList again(nullptr);
        FakeModule* m = add(again, "model", journal);
        FakeModule* r = add(again, "results", journal);
        restore(bytes, [&again](Archive2& ar, uint64_t l) { return again.restore(ar, l); });
        // The new modules start at 0, so a 0 here means that the file held no block for that
        // module. A save file brings back 1 for "model", a results file 2 for "results".
        EXPECT_EQ(m->value_, target == Archive2::Save ? 1 : 0);
        EXPECT_EQ(r->value_, target == Archive2::Save ? 0 : 2);
    }
}

TEST(ModuleList, BlocksOfModulesThatAreNotLoadedWarnAndAreSkipped)
{
    Journal journal;
    ModuleList list(nullptr);
    add(list, "kept", journal, 5);
    add(list, "zeta", journal, 6);
    const std::string model = save([&list](Archive2& ar) { list.save(ar); }, Archive2::Save);
    const std::string project =
        save([&list](Archive2& ar) { list.saveProject(ar); }, Archive2::Project);

    ModuleList again(nullptr);
    // Only one of the two saved modules exists here, in another case. The block of zeta then has
    // no taker and must end in a warning, not in a failed restore.
    FakeModule* kept = add(again, "KEPT", journal);
    const StringList warnings =
        restore(model, [&again](Archive2& ar, uint64_t l) { return again.restore(ar, l); });
    EXPECT_EQ(warnings, StringList{"Failed to find Module plugin zeta"});
    EXPECT_EQ(kept->value_, 5);

    // Back to 0, so that the 5 checked below can only come from the project data and not from the
    // model restored before.
    kept->value_ = 0;
    std::vector<uint64_t> offered;
    // Notes each label before passing it on, which shows what the caller's handler is offered, the
    // start and finish marks of the object included.
    const StringList projectWarnings = restore(project, [&](Archive2& ar, uint64_t l) {
        offered.push_back(l);
        return again.restoreProject(ar, l);
    });
    EXPECT_EQ(projectWarnings, StringList{"Failed to find module zeta."});
    EXPECT_EQ(kept->value_, 5);
    // Every label but "Modules" is the caller's.
    EXPECT_EQ(offered.front(), Archive2::start_);
    EXPECT_EQ(offered.back(), Archive2::finish_);
}

TEST(ModuleList, TheProjectEntryListsTheModulesWithProjectData)
{
    Journal journal;
    ModuleList list(nullptr);
    const std::string none =
        save([&list](Archive2& ar) { list.saveProject(ar); }, Archive2::Project);
    // The entry is written even when there is no module to list.
    EXPECT_NE(none.find("Modules"), std::string::npos);
    // A module that declines to save project data must not be named in the entry at all, so its
    // name is searched for in the text.
    add(list, "quiet", journal)->saveProject_ = false;
    add(list, "Loud", journal, 9);
    const std::string bytes =
        save([&list](Archive2& ar) { list.saveProject(ar); }, Archive2::Project);
    EXPECT_NE(bytes.find("Loud"), std::string::npos);
    EXPECT_EQ(bytes.find("quiet"), std::string::npos);
    ModuleList again(nullptr);
    FakeModule* loud = add(again, "loud", journal);
    EXPECT_TRUE(restore(bytes, [&again](Archive2& ar, uint64_t l) {
                    return again.restoreProject(ar, l);
                }).empty());
    EXPECT_EQ(loud->value_, 9);
}

TEST(ModuleList, ConstructionRegistersTheValueTypeNames)
{
    ModuleList list(nullptr);
    for (const char* name : {"DVect", "IVect", "UVect", "FVect", "DExtent", "DAVect",
                             "Orientation", "vecDVect", "vecIVect", "vecUVect", "vecFVect",
                             "vecDExtent", "vecDAVect", "vecOrientation"}) {
        SCOPED_TRACE(name);
        // Looking a type up by its name works only after the name has been registered, which
        // constructing the list has to do.
        EXPECT_NE(QMetaType::type(name), QMetaType::UnknownType);
    }
    // The name must lead to the same ID that the C++ type has, or values stored by one and read by
    // the other would not match.
    EXPECT_EQ(QMetaType::type("DVect"), qMetaTypeId<DVect>());
}

TEST(ModuleList, TheTestPhysicsModulesLoadByName)
{
    // The modules attach cycle points and limit keywords to these two, so both have to exist
    // before the first load. Being declared before the list, they are also destroyed after it.
    CycleList cycles;
    ProcessList processes;
    processes.add(new ProcessMechanical);
    ModuleList list(nullptr);
    // Loaded in reverse, so the order testa, TestB further down cannot come from the load order.
    for (const char* name : {"TestB", "testa"}) {
        auto [module, message, already] = list.load(IString(name), 0, true);
        ASSERT_NE(module, nullptr) << message;
        EXPECT_FALSE(already);
    }
    EXPECT_EQ(list.allNames(false), (QStringList{"testa", "TestB"}));
    EXPECT_EQ(processes.getLimitKeywords(), QStringList{"ratio"});
    EXPECT_EQ(cycles.cyclePoints().size(), 1);

    // The loader opened the library locally: its handle, then the test's entry point.
    void* library = dlopen(list.file("testa").toLocal8Bit().constData(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(library, nullptr);
    const auto hookCount =
        reinterpret_cast<testmodule::HookCountFunc>(dlsym(library, "testmoduleHookCount"));
    ASSERT_NE(hookCount, nullptr);
    list.resetModel();
    list.resetModel();
    // Exactly 2 after two resets, so loading the module did not call the hook by itself.
    EXPECT_EQ(hookCount("resetModel"), 2);

    // The ratio shrinks by 10 % a step while the element is stable (f <= F), else by 4 %.
    const auto setCritical =
        reinterpret_cast<testmodule::SetCriticalFunc>(dlsym(library, "testmoduleSetCritical"));
    ASSERT_NE(setCritical, nullptr);
    auto ratio = [&list] {
        // A new map for each reading, so the ratio comes from the module's present state and not
        // from an earlier step.
        ModelStateMap info;
        list.modelStateInformation(info);
        return info[QStringLiteral("Modules/testa/Ratio")].value(0).toDouble();
    };
    // Found although the case differs, as with the module names.
    ASSERT_NE(FactorOfSafetyModelElement::findRegistered("TESTA-element"), nullptr);
    // With the critical factor at 1.5, a factor of 1.5 still counts as stable and the ratio goes
    // from 1 to 0.9. At 1.6 it no longer is, so the next step gives 0.9 * 0.96 = 0.864.
    setCritical(1.5);
    FactorOfSafetyModelElement::scaleAllActive(1.5, true);
    cycles.step();
    EXPECT_DOUBLE_EQ(ratio(), 0.9);
    FactorOfSafetyModelElement::scaleAllActive(1.6, false);
    cycles.step();
    EXPECT_DOUBLE_EQ(ratio(), 0.9 * 0.96);
    // With the largest double as the critical factor, the element counts as stable at any ordinary
    // factor again.
    setCritical(DBL_MAX);

    // A file that is no module library: the loader's message, and the list stays as it was.
    const QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString junk = folder.filePath(QStringLiteral("libjunkmodule3d009.so"));
    {
        FILE* f = std::fopen(junk.toLocal8Bit().constData(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs("not a library", f);
        std::fclose(f);
    }
    auto [module, message, already] = list.load(IString(junk.toStdString()), 0, true);
    EXPECT_EQ(module, nullptr);
    EXPECT_FALSE(message.empty());
    EXPECT_FALSE(already);
    EXPECT_EQ(list.size(), 2u);
    // Clearing the list must also take back what the modules registered. The registry, the
    // processes and the cycle list outlive the modules, so an entry left behind would refer to a
    // module that is gone.
    list.clear();
    EXPECT_EQ(FactorOfSafetyModelElement::findRegistered("testa-element"), nullptr);
    EXPECT_TRUE(processes.getLimitKeywords().isEmpty());
    EXPECT_TRUE(cycles.cyclePoints().isEmpty());
}

} // namespace
} // namespace kelvorxd
