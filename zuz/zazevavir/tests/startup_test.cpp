// Start-up of the engine object and what it leaves: the modules it tries, the services it
// registers and their order, failures that end it, the Python preload, the working folder; the
// command-line arguments; the kernel's intrinsics; the model, project, clean, calm and extent
// hooks over the modules and the command objects.
#include "zazevavir/tests/fakeprogram.h"

#include "kernel/src/interfacenames.h"
#include "kernel/src/modulelist.h"
#include "matlawutil/include/modellist.h"
#include "models/registration.h"
#include "module/src/commandlist.h"
#include "module/src/globals.h"
#include "module/src/module.h"
#include "module/src/parse.h"
#include "module/src/terminal.h"
#include "module/src/typeregistry.h"
#include "system/include/system.h"
#include "tavi/src/globalruntime.h"
#include "tavi/src/main.h"
#include "utility/src/thing.h"
#include "zazevavir/src/ruvavuvar.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>

namespace {

using kelvor::InputLine;
using zazevavir::RuvavuVAR;

using enginetest::Destroy;
using Engine = std::unique_ptr<RuvavuVAR, Destroy>;

// The dimension is fixed when the program is built. As a plain constant it lets the tests pick
// expected numbers inside an expression, with both choices compiled in either build: 33 product
// modules or 21, 26 models or 22. RecordingModule::getExtent uses the preprocessor instead,
// because its two branches name different vector types.
const bool threeD = KELVOR_DIM == 3;

// Also records the level of each warning and the position of each error.
class Output : public enginetest::FakeOutput {
public:
    // The base class runs first, so the text still enters seen. Each warning adds one entry to
    // levels, which keeps the two in step: levels[i] belongs to the i-th warning since the list
    // was last cleared.
    void warning(const QString& m, uint32_t level, int line, const QString& source) override
    {
        FakeOutput::warning(m, level, line, source);
        levels << level;
    }
    void error(const QString& m, int line, const QString& source, bool flag) override
    {
        FakeOutput::error(m, line, source, flag);
        errors << Error{m, line, source};
    }
    // Matches come back in the order they were seen, and the prefix stays on them. Callers depend
    // on both: they compare by index and cut the prefix off themselves, 4 characters for "+++ "
    // and 7 for "notice ".
    QStringList starting(const char* prefix) const
    {
        QStringList out;
        for (const QString& s : seen)
            if (s.startsWith(QLatin1String(prefix)))
                out << s;
        return out;
    }
    struct Error {
        QString message;
        int line;
        QString source;
    };
    QList<uint32_t> levels;
    QList<Error> errors;
};

// The engine object with the seams of start-up: a folder check that tests decide, the Python
// runtime's file, and the kernel state that hooks reset.
class Probe : public RuvavuVAR {
public:
    // While this is empty the engine's real folder check runs. Once set, it alone decides and the
    // registry argument is ignored. It has to be set before initialize, which is when the working
    // folder is chosen.
    std::function<bool(const QString&)> isProtected;
    // An empty path means the engine's own choice of runtime, so a test that leaves it alone gets
    // the normal preload.
    QString python;

    // Gives the index a value other than the 1 that a model reset leaves, so that the reset can be
    // observed.
    void setResultsIndex(uint32_t index) { resultsIntervalIndex_ = index; }
    QStringList& loadCommands() { return loadCommands_; }

protected:
    bool isDirectoryProtected(const QString& folder, const QString& registry) const override
    {
        return isProtected ? isProtected(folder)
                           : RuvavuVAR::isDirectoryProtected(folder, registry);
    }
    QString pythonRuntime() const override
    {
        return python.isEmpty() ? RuvavuVAR::pythonRuntime() : python;
    }
};

// Ends the object through destroy() instead of a plain delete, both at the end of a scope and on
// an explicit reset of the pointer.
struct DestroyProbe {
    void operator()(Probe* p) const { p->destroy(); }
};
using ProbeEngine = std::unique_ptr<Probe, DestroyProbe>;

// The modules start-up tries and does not find, in order: two of the kernel's three ("geometry"
// is built beside the engine), then the product's.
QStringList missingModules()
{
    // The two kernel names come first, so product module i sits at index i + 2. In three
    // dimensions the list has 2 + 33 = 35 names, in two dimensions 2 + 21 = 23.
    return QStringList{"dfn", "mpi"} + RuvavuVAR::physicsModules();
}

// Note the sense of the result used throughout these tests: initialize returns false when start-up
// succeeded and true when it failed. Missing modules therefore count as success here.
TEST(StartUp, EveryModuleIsTriedInOrderAndStartUpGoesOn)
{
    // Pins the length of the product's list. The loops below take their bounds from that same
    // list, so without this line a shortened list would still pass. Adding or removing a module
    // means changing these numbers.
    ASSERT_EQ(RuvavuVAR::physicsModules().size(), threeD ? 33 : 21);
    Output output;
    enginetest::FakeInput input;
    Engine engine(new RuvavuVAR());
    ASSERT_FALSE(engine->initialize(&input, &output)) << output.seen.join('\n').toStdString();

    // One warning of level 1 per missing module, each naming its module; the product's modules
    // also as prompt notices, just before their warnings. The geometry module is loaded.
    const QStringList warnings = output.starting("+++ ");
    const QStringList tried = missingModules();
    // The sizes must agree before the loop below indexes warnings by position in tried, hence an
    // assertion that stops the test.
    ASSERT_EQ(warnings.size(), tried.size()) << warnings.join('\n').toStdString();
    for (uint32_t level : output.levels)
        EXPECT_EQ(level, 1u);
    for (int i = 0; i < tried.size(); ++i)
        EXPECT_TRUE(warnings[i].contains(QStringLiteral("lib%1module").arg(tried[i])))
            << tried[i].toStdString() << ": " << warnings[i].toStdString();
    const QStringList notices = output.starting("notice ");
    ASSERT_EQ(notices.size(), RuvavuVAR::physicsModules().size());
    // Both texts are compared without their prefixes. For i = 0 the first notice, from character 7
    // on, must equal warnings[2] from character 4 on, since warnings 0 and 1 belong to "dfn" and
    // "mpi".
    for (int i = 0; i < notices.size(); ++i)
        EXPECT_EQ(notices[i].mid(7), warnings[i + 2].mid(4));
    EXPECT_TRUE(output.errors.isEmpty());
    // The loaded module must leave no trace in the output at all, neither notice nor warning; that
    // it is really there is shown by looking it up in the module list.
    EXPECT_FALSE(output.seen.join('\n').contains(QStringLiteral("geometry")));
    ASSERT_NE(kelvorxd::ModuleList::global_, nullptr);
    EXPECT_NE(kelvorxd::ModuleList::global_->find(IString("geometry")), nullptr);
}

TEST(StartUp, ServicesRegisteredInTheDocumentedOrder)
{
    Output output;
    enginetest::FakeInput input;
    Engine engine(new RuvavuVAR());
    ASSERT_FALSE(engine->initialize(&input, &output));

    // The registration order is the documented order, with the services not in this build
    // left out.
    QStringList documented;
    for (const auto& entry : kelvorxd::interfacenames::registrationOrder)
        documented << QLatin1String(entry.name);
    // Filtering the documented names keeps their relative order. A service registered out of turn,
    // or under a name the table lacks, therefore makes the comparison with the engine's own order
    // fail.
    QStringList expected;
    for (const QString& name : documented)
        if (engine->findInterface(name))
            expected << name;
    EXPECT_EQ(engine->registrationOrder(), expected);
    EXPECT_EQ(engine->getRegisteredInterfaceNames().size(), expected.size());
    // The keys are type names in the mangled form of the Itanium C++ ABI, where each part is
    // preceded by its length: 4 for "tavi", 5 for "IMain". Renaming an interface or moving it to
    // another namespace changes its key.
    EXPECT_EQ(engine->getRegisteredInterfaceNames().front(), QStringLiteral("N4tavi5IMainE"));

    // Each name finds its service as its interface.
    EXPECT_EQ(engine->findInterface(QStringLiteral("N4tavi5IMainE")),
              static_cast<void*>(static_cast<tavi::IMain*>(tavi::Main::global_)));
    EXPECT_EQ(engine->findInterface(QStringLiteral("N6kelvor7IKernelE")),
              static_cast<void*>(engine->getIKernel()));
    EXPECT_EQ(engine->findInterface(QStringLiteral("N6kelvor10IModelListE")),
              static_cast<void*>(static_cast<kelvor::IModelList*>(kelvorxd::ModelList::global_)));

    // The models in their registration order; the user-defined data types registered.
    ASSERT_EQ(models::registrationOrder().size(), threeD ? 26u : 22u);
    // The names come from the live list and the expectation from the static order, reduced to the
    // models present. A model registered twice, out of turn or missing from the static order makes
    // the two vectors differ.
    std::vector<std::string> registered = kelvorxd::ModelList::global_->getNames();
    std::vector<std::string> expectedModels;
    for (const char* name : models::registrationOrder())
        if (std::find(registered.begin(), registered.end(), name) != registered.end())
            expectedModels.push_back(name);
    // Two empty vectors would compare equal, so the list is first required to hold something.
    EXPECT_FALSE(registered.empty());
    EXPECT_EQ(registered, expectedModels);
    const QStringList types = engine->getAllTypeKeywords();
    for (const char* keyword : {"data-scalar", "data-vector", "data-tensor"})
        EXPECT_TRUE(types.contains(QLatin1String(keyword))) << keyword;
}

TEST(StartUp, AFailureEndsItWithOneErrorAndTheEngineStillGoes)
{
    // A command object whose persistent line is no command.
    class BadLine : public kelvorxd::Command {
    public:
        IString getName() const override { return IString("AaaBadLine"); }
        QList<InputLine> persistantCommand() override
        {
            return {InputLine(QStringLiteral("frobnicate"), QString(), 1, false, false)};
        }
    };
    // A command object whose model reset throws what is no standard exception.
    class BadReset : public kelvorxd::Command {
    public:
        IString getName() const override { return IString("AaaBadReset"); }
        // An int does not derive from std::exception, so a handler for standard exceptions misses
        // it. Only a catch-all can turn it into the "Unknown fatal error." that the test expects.
        void resetModel() override { throw 42; }
    };
    struct Case {
        const char* what;
        // Runs between construction and initialize. The command list already exists at that point,
        // and an interface name can be taken before the engine registers its own.
        std::function<void(RuvavuVAR&)> prepare;
        const char* message; // how the error starts
    };
    // Declared outside the loop so that it outlives every engine of the cases; the address
    // registered under the kernel's interface name stays valid throughout.
    int dummy = 0;
    const Case cases[] = {
        {"an interface is taken",
         [&dummy](RuvavuVAR& e) { e.registerInterface("N6kelvor7IKernelE", &dummy, true); },
         "Interface name \"N6kelvor7IKernelE\" is already registered."},
        {"a persistent line fails",
         [](RuvavuVAR&) { ASSERT_TRUE(kelvorxd::CommandList::global_->add(new BadLine())); },
         "Unrecognized keyword \"frobnicate\"."},
        {"a reset throws no standard exception",
         [](RuvavuVAR&) { ASSERT_TRUE(kelvorxd::CommandList::global_->add(new BadReset())); },
         "Unknown fatal error."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Output output;
        enginetest::FakeInput input;
        Engine engine(new RuvavuVAR());
        c.prepare(*engine);
        EXPECT_TRUE(engine->initialize(&input, &output));
        ASSERT_EQ(output.errors.size(), 1) << output.seen.join('\n').toStdString();
        EXPECT_TRUE(output.errors[0].message.startsWith(QLatin1String(c.message)))
            << output.errors[0].message.toStdString();
        EXPECT_EQ(output.errors[0].line, 0);
        EXPECT_EQ(output.errors[0].source, QString());
        // Destroys the engine here, not at the end of the scope, so that the global pointers can
        // be checked afterwards. A failed start-up must clear them just as a normal end does, and
        // the next case builds a new engine on them.
        engine.reset();
        EXPECT_EQ(kelvorxd::Kernel::global_, nullptr);
        EXPECT_EQ(tavi::Main::global_, nullptr);
        EXPECT_EQ(kelvorxd::ModelList::global_, nullptr);
    }
}

TEST(StartUp, PythonRuntimeIsPreloadedAndAMissingOneIsNoError)
{
    // Only the second half of the test needs a real runtime. The first half uses a path that does
    // not exist, so it runs on every machine before the skip is considered.
    const bool installed = QFileInfo::exists(QStringLiteral(KELVOR_PYTHON_RUNTIME));
    {
        // The inner block ends this engine before the second one is made, because the kernel and
        // its lists are reached through single global pointers.
        Output output;
        enginetest::FakeInput input;
        ProbeEngine engine(new Probe());
        engine->python = QStringLiteral("/nonexistent/libpython0.so");
        EXPECT_FALSE(engine->initialize(&input, &output));
        // The count equals that of the missing modules alone, so an absent runtime produces not
        // even a warning.
        EXPECT_EQ(output.starting("+++ ").size(), missingModules().size());
        EXPECT_TRUE(output.errors.isEmpty());
    }
    if (!installed)
        GTEST_SKIP() << "no Python runtime at " << KELVOR_PYTHON_RUNTIME;
    Output output;
    enginetest::FakeInput input;
    Engine engine(new RuvavuVAR());
    ASSERT_FALSE(engine->initialize(&input, &output));
    // RTLD_DEFAULT searches the symbols visible to the whole process. A library opened with local
    // visibility would not be found this way, so the preload must make its symbols global.
    EXPECT_NE(dlsym(RTLD_DEFAULT, "Py_IsInitialized"), nullptr);
}

TEST(StartUp, AProtectedWorkingFolderIsLeftForTheFirstFreeCandidate)
{
    const QString before = QDir::currentPath();
    QTemporaryDir start, home;
    ASSERT_TRUE(start.isValid() && home.isValid());
    // The paths are made canonical because a temporary folder may be reached through a symbolic
    // link. The current folder is read back in canonical form too, and the two spellings could
    // otherwise differ.
    const QString startPath = QDir(start.path()).canonicalPath();
    const QString homePath = QDir(home.path()).canonicalPath();
    const QString userHome = QDir(QDir::homePath()).canonicalPath();
    const QString temp = QDir(QDir::tempPath()).canonicalPath();
    struct Case {
        const char* what;
        QStringList protectedFolders;
        QString expected;
    };
    // Each case protects one more candidate and expects the next. In the last one the temporary
    // folder is itself on the protected list and is still chosen, which shows that the final
    // candidate is taken without asking.
    const Case cases[] = {
        {"a free folder stays", {}, startPath},
        {"the home path", {startPath}, homePath},
        {"the user's home folder", {startPath, homePath}, userHome},
        {"the temporary folder, unchecked", {startPath, homePath, userHome, temp}, temp},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case has to begin in the start folder again: the second, for instance, leaves the
        // process in homePath.
        ASSERT_TRUE(QDir::setCurrent(startPath));
        Output output;
        enginetest::FakeInput input;
        ProbeEngine engine(new Probe());
        engine->setHomePath(homePath);
        const QStringList protectedFolders = c.protectedFolders;
        engine->isProtected = [protectedFolders](const QString& folder) {
            return protectedFolders.contains(QDir(folder).canonicalPath());
        };
        EXPECT_FALSE(engine->initialize(&input, &output));
        EXPECT_EQ(QDir::current().canonicalPath(), c.expected);
    }
    // The current folder belongs to the whole process. It is put back before the temporary folders
    // are deleted at the end of the scope, and so that later tests start where they expect.
    QDir::setCurrent(before);
}

class Started : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine_.reset(new Probe());
        ASSERT_FALSE(engine_->initialize(&input_, &output_));
        // Drops what start-up printed, including its warnings for missing modules, so that each
        // test sees only the output it caused itself.
        output_.seen.clear();
        output_.levels.clear();
    }
    QString run(const QStringList& texts)
    {
        QList<InputLine> list;
        for (int i = 0; i < texts.size(); ++i)
            list << InputLine(texts[i], QStringLiteral("test.dat"), uint32_t(i + 1), false, false);
        return engine_->processCommands(list, QString(), false);
    }
    // What the lines printed, without their echo.
    QStringList printed(const QStringList& texts)
    {
        output_.seen.clear();
        EXPECT_EQ(run(texts), QString());
        QStringList out;
        // Echoed lines begin with the engine's name and ">", as in "zorv3d>" for three dimensions.
        // Whatever starts that way is left out, and the rest is trimmed before it is compared.
        const QString prompt = QString(engine_->getName()) + QLatin1Char('>');
        for (const QString& s : output_.seen)
            if (!s.startsWith(prompt) && !s.trimmed().isEmpty())
                out << s.trimmed();
        return out;
    }

    enginetest::FakeInput input_;
    Output output_;
    // Declared last and so destroyed first: the engine was given pointers to the input and output
    // above, which must outlive it.
    ProbeEngine engine_;
};

TEST_F(Started, CommandLineArgumentsBecomeCommandLines)
{
    struct Case {
        QStringList arguments;
        QStringList lines;
    };
    // The cases fix these rules: "-test" takes the next argument as its name and gives nothing
    // when none follows; file endings match in either case, but "QUIT" is no "quit"; unknown
    // arguments are dropped. Names stand in single quotes, in double quotes when they contain a
    // single one, and bare when they contain a backslash.
    const Case cases[] = {
        {{"m.b3sav", "-test", "t1", "quit"},
         {"model restore 'm.b3sav'", "-test start 't1'", "program quit", "quit"}},
        {{"a.dat", "-test"}, {"program call 'a.dat'"}},
        {{"RUN.DAT", "QUIT", "notes.txt", "plain"}, {"program call 'RUN.DAT'"}},
        {{"s.py", "t.tvs", "e.edat", "j.j2sav", "x.sav"},
         {"program call 's.py'", "program call 't.tvs'", "program call 'e.edat'",
          "model restore 'j.j2sav'", "model restore 'x.sav'"}},
        {{"it's.dat"}, {"program call \"it's.dat\""}},
        {{"dir\\a.dat"}, {"program call dir\\a.dat"}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const QList<InputLine> lines = engine_->fromCommandLineArguments(c.arguments);
        QStringList texts;
        for (int i = 0; i < lines.size(); ++i) {
            texts << lines[i].text_;
            EXPECT_EQ(lines[i].source_, QStringLiteral("Command Line"));
            EXPECT_EQ(lines[i].line_, uint32_t(i + 1));
            EXPECT_TRUE(lines[i].newAllowed_ && lines[i].safeInterruptAllowed_);
            EXPECT_FALSE(lines[i].undoStart_ || lines[i].interactive_ || lines[i].undone_);
        }
        EXPECT_EQ(texts, c.lines);
    }

    // A quoted name reads back as the one name it was.
    for (const QString& name : {QStringLiteral("it's.dat"), QStringLiteral("dir\\a.dat"),
                                QStringLiteral("my file.dat")}) {
        const QList<InputLine> lines = engine_->fromCommandLineArguments({name});
        ASSERT_EQ(lines.size(), 1);
        std::unique_ptr<kelvor::IParse> parse(engine_->createStackAndParse(lines[0].text_));
        // The tokens are "program", "call" and the name. A name split at its space or quote would
        // raise the count; two increments then move from the first token to the third.
        ASSERT_EQ(parse->getNumberOfTokens(), 3);
        parse->increment();
        parse->increment();
        EXPECT_EQ(parse->toString(), name);
    }

    // Arguments that name nothing run nothing.
    EXPECT_FALSE(engine_->commandLineArguments({"notes.txt", "QUIT", "-test"}));
    // A null argument is accepted here and reports that nothing was run.
    EXPECT_FALSE(engine_->preCommandLineArguments(nullptr));
    EXPECT_TRUE(output_.seen.isEmpty()) << output_.seen.join('\n').toStdString();
}

TEST_F(Started, KernelIntrinsicsGiveTheEngineIdentity)
{
    // A line that is only a bracketed expression prints its value, which is how the intrinsics are
    // read. The kernel time changes between runs, so only its sign is tested.
    EXPECT_EQ(printed({"[code.name()]", "[version.code.major()]", "[version.code.minor()]",
                       "[code.debug()]", "[time.kernel() >= 0]"}),
              (QStringList{QString(engine_->getName()), QString::number(engine_->getCodeVersion()),
                           "184", "false", "true"}));
    EXPECT_EQ(QString(engine_->getName()), QLatin1String(threeD ? "zorv3d" : "zorv2d"));
    EXPECT_EQ(engine_->getCodeVersion(), 900u);
    // Read-only.
    output_.seen.clear();
    // The assignment must come back with an error text; an empty result would mean that the name
    // had been overwritten.
    EXPECT_NE(run({"@code.name() = 'x'"}), QString());
}

// The hooks as seen from a module and two command objects: one log of every call.
class Recorder {
public:
    QStringList log;
    // Read by the command objects only, at the time of the call, so a test can switch the failure
    // on and off after the objects are registered.
    bool failReset = false;
};

class RecordingModule : public kelvorxd::Module {
public:
    explicit RecordingModule(Recorder& r) : r_(r) {}
    IString getName() const override { return IString("Rec"); }
    QString getPluginName() const override { return QStringLiteral("rec"); }
    void preResetModel() override { r_.log << "module preResetModel"; }
    void resetModel() override { r_.log << "module resetModel"; }
    void cleanModel(bool) override { r_.log << "module cleanModel"; }
    void calmModel() override { r_.log << "module calmModel"; }
    void filterModel(const kelvorxd::IRange&) override { r_.log << "module filterModel"; }
    void preResetProject() override { r_.log << "module preResetProject"; }
    void resetProject() override { r_.log << "module resetProject"; }
    DExtent getExtent() const override
    {
#if KELVOR_DIM == 3
        return DExtent(DVect3(-1, -2, -3), DVect3(4, 5, 6));
#else
        return DExtent(DVect2(-1, -2), DVect2(4, 5));
#endif
    }
    // The object deletes itself, so it must be created with new and must not be touched after this
    // call.
    void destroy() override
    {
        delete this;
    }

private:
    Recorder& r_;
};

// "Aaa1" and "Aaa2" sort before every command object of the engine; the first asks for one more
// clean pass once.
class RecordingCommand : public kelvorxd::Command {
public:
    // cleanPasses is how many further clean passes this object will ask for; the default of 0
    // never asks.
    RecordingCommand(Recorder& r, const char* name, int cleanPasses = 0)
        : r_(r), name_(name), morePasses_(cleanPasses)
    {
    }
    IString getName() const override { return IString(name_); }
    void preResetModel() override { r_.log << name_ + " preResetModel"; }
    void resetModel() override
    {
        // The call is logged before the throw, so the failing hook is itself the last entry of the
        // log.
        r_.log << name_ + " resetModel";
        if (r_.failReset)
            throw std::runtime_error("reset failed");
    }
    void preCleanModel(bool) override { r_.log << name_ + " preCleanModel"; }
    void cleanModel(bool) override { r_.log << name_ + " cleanModel"; }
    bool postCleanModel(bool) override
    {
        r_.log << name_ + " postCleanModel";
        // Starting from 1, the first call compares 1 > 0 and asks for another pass; the second
        // compares 0 > 0 and does not. Later calls see negative values and keep answering false.
        return morePasses_-- > 0;
    }
    void calmModel() override { r_.log << name_ + " calmModel"; }
    void preResetProject() override { r_.log << name_ + " preResetProject"; }
    void resetProject() override { r_.log << name_ + " resetProject"; }

private:
    Recorder& r_;
    QString name_;
    int morePasses_;
};

class Hooks : public Started {
protected:
    void SetUp() override
    {
        // The base start-up must run first, since the module list exists only once initialize has
        // created it.
        Started::SetUp();
        ASSERT_NE(kelvorxd::ModuleList::global_, nullptr);
        ASSERT_NE(kelvorxd::ModuleList::global_->add(new RecordingModule(r_), 0, QString(), false),
                  nullptr);
        ASSERT_TRUE(kelvorxd::CommandList::global_->add(new RecordingCommand(r_, "Aaa1", 1)));
        ASSERT_TRUE(kelvorxd::CommandList::global_->add(new RecordingCommand(r_, "Aaa2")));
    }
    // The recording objects go with the engine, before their log.
    void TearDown() override { engine_.reset(); }
    // As a member of the derived fixture the log would be destroyed before the base's engine,
    // while the recording objects still refer to it. That is why TearDown ends the engine
    // explicitly.
    Recorder r_;
};

TEST_F(Hooks, ModelResetVisitsModulesFirstAndResetsTheKernelState)
{
    QStringList signals;
    shared::Connector receiver;
    engine_->getResetSignal()->connect(
        &receiver, [&](const kelvor::IThing*, const kelvor::IContainer*) { signals << "reset"; });
    engine_->resetModelState.connect(&receiver, [&]() { signals << "state"; });

    struct Case {
        bool quiet;
        QStringList signals;
    };
    // The quiet flag suppresses only the "state" signal. The reset signal, the hooks and the
    // clearing of the kernel's state are the same in both cases.
    for (const Case& c : {Case{true, {"reset"}}, Case{false, {"reset", "state"}}}) {
        SCOPED_TRACE(c.quiet ? "quiet" : "loud");
        signals.clear();
        r_.log.clear();
        // These three lines move the state away from what a reset leaves: index 7 instead of 1,
        // the changed flag set, and a script variable x defined. Each has its own check after the
        // reset.
        engine_->setResultsIndex(7);
        engine_->setModelChanged();
        EXPECT_EQ(run({"@x = 1"}), QString());
        engine_->resetModel(c.quiet);
        EXPECT_EQ(signals, c.signals);
        // Each phase is completed across all objects before the next begins: every preResetModel
        // comes before any resetModel, and in each phase the module precedes the commands.
        EXPECT_EQ(r_.log,
                  (QStringList{"module preResetModel", "Aaa1 preResetModel", "Aaa2 preResetModel",
                               "module resetModel", "Aaa1 resetModel", "Aaa2 resetModel"}));
        EXPECT_EQ(engine_->getResultsIntervalIndex(), 1u);
        EXPECT_FALSE(engine_->modelChanged());
        EXPECT_EQ(tavi::Main::global_->globalRuntime()->findSymbol("x"), nullptr);
        EXPECT_FALSE(kelvor::Thing::modelResetInProgress_.load());
    }

    // A hook that throws ends the reset there; the reset-in-progress flag is put back.
    r_.failReset = true;
    r_.log.clear();
    EXPECT_THROW(engine_->resetModel(true), std::runtime_error);
    // Aaa2 would come next, so this last entry shows that no further hook ran after the exception,
    // which reaches the caller unchanged.
    EXPECT_EQ(r_.log.back(), QStringLiteral("Aaa1 resetModel"));
    EXPECT_FALSE(kelvor::Thing::modelResetInProgress_.load());
    r_.failReset = false;
}

TEST_F(Hooks, ProjectResetLeavesTheModelAlone)
{
    // loadCommands returns a reference, so the line is appended to the engine's own list. Together
    // with the changed flag of the model it must survive the project reset.
    engine_->loadCommands() << QStringLiteral("program load module \"x\"");
    engine_->setModelChanged();
    engine_->resetProject(false);
    EXPECT_EQ(r_.log,
              (QStringList{"module preResetProject", "Aaa1 preResetProject", "Aaa2 preResetProject",
                           "module resetProject", "Aaa1 resetProject", "Aaa2 resetProject"}));
    EXPECT_EQ(engine_->loadCommands(), QStringList{"program load module \"x\""});
    EXPECT_TRUE(engine_->modelChanged());
    EXPECT_FALSE(engine_->projectChanged());
}

TEST_F(Hooks, CleanRunsPassesUntilNoneAsksAndCalmAndExtentReachTheModules)
{
    // The counter belongs to the kernel's globals and need not be zero here, so only its growth is
    // checked: one step per pass, two in all.
    const uint32_t before = kelvorxd::Globals::global_->cleanCounter();
    engine_->cleanModel(true);
    // The module is cleaned before the commands even begin to prepare. With this list the expected
    // log has 5 + 1 + 5 + 2 = 13 entries.
    const QStringList pass{"module cleanModel", "Aaa1 preCleanModel", "Aaa2 preCleanModel",
                           "Aaa1 cleanModel", "Aaa2 cleanModel"};
    // In the first pass Aaa1 asks for another, and Aaa2 is not asked.
    const QStringList expected = pass + QStringList{"Aaa1 postCleanModel"} + pass +
                                 QStringList{"Aaa1 postCleanModel", "Aaa2 postCleanModel"};
    EXPECT_EQ(r_.log, expected);
    EXPECT_EQ(kelvorxd::Globals::global_->cleanCounter(), before + 2);

    r_.log.clear();
    engine_->calmModel();
    EXPECT_EQ(r_.log, (QStringList{"module calmModel", "Aaa1 calmModel", "Aaa2 calmModel"}));

    // The result has three components in either build. In two dimensions the module supplies only
    // x and y, and both z bounds come out as 0.
    const DExtent3 e = engine_->getExtent();
    EXPECT_EQ(e.lowerBound(), DVect3(-1, -2, threeD ? -3 : 0));
    EXPECT_EQ(e.upperBound(), DVect3(4, 5, threeD ? 6 : 0));
}

TEST(HooksBeforeStartUp, CommandObjectsAreVisitedAndTheExtentIsEmpty)
{
    Recorder r;
    Engine engine(new RuvavuVAR());
    // States the precondition of this test: without initialize there is no module list, so the
    // hooks below have to cope with a null pointer while the command list is already usable.
    ASSERT_EQ(kelvorxd::ModuleList::global_, nullptr);
    ASSERT_TRUE(kelvorxd::CommandList::global_->add(new RecordingCommand(r, "Aaa1")));
    engine->cleanModel(false);
    engine->calmModel();
    engine->resetProject(false);
    EXPECT_EQ(r.log, (QStringList{"Aaa1 preCleanModel", "Aaa1 cleanModel", "Aaa1 postCleanModel",
                                  "Aaa1 calmModel", "Aaa1 preResetProject", "Aaa1 resetProject"}));
    // An empty extent is inverted, with its lower bound at the largest double and its upper bound
    // at the negative of it. Taking minimum and maximum with a first point then replaces both.
    // Here z is inverted too, even in a two-dimensional build.
    const double big = std::numeric_limits<double>::max();
    const DExtent3 e = engine->getExtent();
    EXPECT_EQ(e.lowerBound(), DVect3(big, big, big));
    EXPECT_EQ(e.upperBound(), DVect3(-big, -big, -big));
}

TEST_F(Started, AResetFromARunningScriptIsRefusedAndTheScriptStays)
{
    // A command that resets the model, run from a script's command section.
    class ResetCommand : public kelvorxd::Command {
    public:
        IString getName() const override { return IString("AaaReset"); }
        ProcessCode processCommand(kelvorxd::Parse& parse) override
        {
            if (parse.isKeyword("reset-now") != kelvor::IParse::rcOK)
                return pcBad;
            // The reset goes through the global kernel in the middle of a command, so when f runs
            // it, the script being executed is among the things that would be cleared.
            kelvorxd::Kernel::global_->resetModel(true);
            return pcOK;
        }
    };
    ASSERT_TRUE(kelvorxd::CommandList::global_->add(new ResetCommand()));
    ASSERT_EQ(run({"@kept = 5", "define f", "  command", "    reset-now", "  endcommand", "  f = 1",
                   "end"}),
              QString());
    // The refusal arrives as the returned error text of the line that called f, not as an
    // exception in the test.
    const QString result = run({"[f()]"});
    EXPECT_TRUE(result.contains(QLatin1String("while a script is running")))
        << result.toStdString();
    tavi::GlobalRuntime& runtime = *tavi::Main::global_->globalRuntime();
    // Both the function and the variable must remain, which shows that the refusal comes before
    // anything is cleared.
    EXPECT_NE(runtime.findSymbol("f"), nullptr);
    EXPECT_NE(runtime.findSymbol("kept"), nullptr);
    // Outside a script the same command resets.
    EXPECT_EQ(run({"reset-now"}), QString());
    // The same reference is used across the reset: the symbols in the runtime go, while the
    // runtime object itself stays.
    EXPECT_EQ(runtime.findSymbol("f"), nullptr);
}

TEST_F(Started, ModulesLoadedOnRequestReportTheirFailure)
{
    EXPECT_EQ(engine_->autoLoadModule(QStringLiteral("nosuchthing"), 0), nullptr);
    // Exactly one warning, at level 3, where start-up gives level 1 for a module it cannot find.
    // The null result alone does not tell the user why the load failed.
    ASSERT_EQ(output_.levels, QList<uint32_t>{3u});
    EXPECT_TRUE(output_.seen.back().contains(QLatin1String("libnosuchthingmodule")))
        << output_.seen.back().toStdString();
}

TEST_F(Started, DisconnectedEngineSendsNothingToTheProgram)
{
    EXPECT_TRUE(engine_->disconnectFromInterface());
    EXPECT_EQ(engine_->getIKernelOutput(), nullptr);
    EXPECT_EQ(engine_->getIKernelInput(), nullptr);
    EXPECT_EQ(engine_->getTerminal()->getIKernelOutput(), nullptr);
    output_.seen.clear();
    // A warning and plain text are both tried, and the flush follows so that text still held back
    // by the terminal would be sent. The output object is alive here, so anything that reached it
    // would show up in seen.
    engine_->getTerminal()->warning(1, "gone");
    *engine_->getTerminal() << "text\n";
    engine_->getTerminal()->flush();
    EXPECT_TRUE(output_.seen.isEmpty()) << output_.seen.join('\n').toStdString();
}

} // namespace
