// The factor-of-safety search against the engine object with the test physics module "testa",
// whose element is stable at a trial factor f <= F (F set through the module's entry point):
// brackets, bisection, the user bracket, the bracket limit, non-convergence, the aborted
// searches, refused parameters, the file names, the events, the per-element data of a probe
// element, the block in a model save, the notice code.
#include "zazevavir/tests/fakeprogram.h"

#include "kernel/src/commandmodule.h"
#include "kernel/src/factorofsafety.h"
#include "kernel/src/modulelist.h"
#include "module/src/fosregistry.h"
#include "module/src/globals.h"
#include "module/src/solver.h"
#include "zazevavir/src/ruvavuvar.h"

#include "base/src/baseexception.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <dlfcn.h>
#include <limits>
#include <memory>
#include <tuple>

namespace {

using kelvorxd::FactorOfSafety;
using kelvorxd::FactorOfSafetyModelElement;

// Drives the search through engine commands and judges it by the error text, the printed lines,
// the list of trial factors, the raised events and the files it leaves. The fixture moves into a
// temporary directory, starts an engine, loads the test module and fetches its entry point; a test
// then sets the critical factor and runs a command. The current directory and the module's
// critical factor outlast a single command, so the fixture puts both back afterwards. Later
// commands in a test build on the model, files and results of earlier ones unless the test clears
// them.
ENGINETEST_SETTINGS_ENVIRONMENT();

using enginetest::Destroy;

// An element whose one velocity (id 7) has every component equal to the trial factor it was
// scaled with.
class Probe final : public FactorOfSafetyModelElement {
public:
    Probe() : FactorOfSafetyModelElement(QStringLiteral("probe")) {}
    // Keeps the factor for the velocities() call that follows, so the speed recorded for a trial
    // tells which factor it ran with.
    void scale(double factor, bool) override { factor_ = factor; }
    Velocities velocities() const override { return {{7, DVect(factor_)}}; }

private:
    double factor_ = 1.0;
};

class Fos : public ::testing::Test {
protected:
    // The order matters: the directory is changed first because the search writes its files under
    // relative names, and the globals are read only once the engine has been initialized.
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        old_ = QDir::currentPath();
        QDir::setCurrent(dir_.path());
        engine_.reset(new zazevavir::RuvavuVAR());
        // initialize() returns true on failure, hence the negated check; what the engine printed
        // explains it.
        ASSERT_FALSE(engine_->initialize(&input_, &output_))
            << output_.seen.join('\n').toStdString();
        kelvorxd::ModuleList& modules = kelvorxd::CommandModule::global_->modules();
        auto loaded = modules.load(IString("testa"), 0, true);
        ASSERT_NE(std::get<0>(loaded), nullptr) << std::get<1>(loaded);
        // RTLD_NOLOAD gives a handle only if the library is already loaded. The entry point found
        // through it therefore belongs to the copy the engine uses, and setting the factor there
        // reaches the element under test.
        library_ = dlopen(modules.file(QStringLiteral("testa")).toLocal8Bit().constData(),
                          RTLD_NOW | RTLD_NOLOAD);
        ASSERT_NE(library_, nullptr);
        setCritical_ = reinterpret_cast<void (*)(double)>(dlsym(library_, "testmoduleSetCritical"));
        ASSERT_NE(setCritical_, nullptr);
        fos_ = FactorOfSafety::global_;
        ASSERT_NE(fos_, nullptr);
    }
    // Also runs when SetUp stopped at a failed assertion, so the entry point and the library may
    // still be null.
    void TearDown() override
    {
        // With the largest double as critical factor every finite trial is stable, so no limit
        // carries over into the next test. The call needs the library still loaded.
        if (setCritical_)
            setCritical_(std::numeric_limits<double>::max());
        // The engine goes before the test's own hold on the library, so the module's code stays
        // mapped while the engine shuts down.
        engine_.reset();
        if (library_)
            dlclose(library_);
        // dir_ removes its directory when the fixture is destroyed, which comes after this, so the
        // process is not left standing in a deleted directory.
        QDir::setCurrent(old_);
    }
    // Returns the command's error text, empty on success. The output is cleared first, so saw()
    // speaks only of the last command.
    QString run(const QString& line)
    {
        output_.seen.clear();
        return engine_->processCommand(
            kelvor::InputLine(line, QStringLiteral("test"), 1, true, false), QString(), false);
    }
    // Compares whole lines, so an expected text must match to the last character, trailing blanks
    // included.
    bool saw(const QString& line) const { return output_.seen.contains(line); }
    QString path(const QString& name) const { return dir_.filePath(name); }
    double tolerance() const { return kelvorxd::Globals::instance()->factorOfSafetyTol(); }

    QTemporaryDir dir_;
    QString old_;
    // The engine is given the addresses of both fakes. They are declared before it and so outlive
    // it.
    enginetest::FakeInput input_;
    enginetest::FakeOutput output_;
    std::unique_ptr<zazevavir::RuvavuVAR, Destroy> engine_;
    void* library_ = nullptr;
    void (*setCritical_)(double) = nullptr;
    FactorOfSafety* fos_ = nullptr;
};

TEST_F(Fos, SearchesForTheCriticalFactor)
{
    struct Case {
        const char* what;
        double critical;
        const char* words;
        const char* error;   // the search's error, or empty
        const char* message; // a line it prints (information "--- ", warning "+++ ")
        std::vector<double> first; // the first trial factors, in order
        double tolerance;          // the global tolerance afterwards (-1: the resolution)
        // Where this equals the length of the list of first factors, the search must run exactly
        // those trials and no more.
        size_t maxTrials;
    };
    // With 1.3 critical, 1 is stable and 2 is not, so 1.5 (unstable) and then 1.25 (stable) halve
    // the bracket. With 3 critical and a bracket limit of 0.1, the trial after 4 is 4 - 0.1 = 3.9
    // instead of the middle, 3. The aborted searches name the next factor, 64 or 0.03125, which is
    // not run. The tolerance stays 0 where no bisection took place. The last case allows 2 bracket
    // trials and 50 bisections, 52 in all.
    const Case cases[] = {
        {"stable at 1, unstable at 2: bisected", 1.3, "", "", "--- Factor of Safety is : 1.3",
         {1, 2, 1.5, 1.25}, -1, 2 + 8},
        {"doubled up to 32", 31, "", "", "", {1, 2, 4, 8, 16, 32}, -1, 6 + 50},
        {"stable up to 32", 40, "",
         " Search for FoS aborted prematurely (Factor of Safety is greater than 64.).", "",
         {1, 2, 4, 8, 16, 32}, 0, 6},
        {"unstable down to 1/16", 0.05, "",
         " Search for FoS aborted prematurely (Factor of Safety is smaller than 0.03125.).", "",
         {1, 0.5, 0.25, 0.125, 0.0625}, 0, 5},
        {"the bracket limit keeps the first bisection near the last trial", 3,
         "bracket-limit 0.1", "", "", {1, 2, 4, 3.9}, -1, 60},
        {"an equal user bracket runs one trial", 3, "bracket 1.5 1.5", "",
         "--- Model is Stable with reduction factor = 1.5.", {1.5}, 0, 1},
        {"unstable at the first bracket value", 1.3, "bracket 2 3", "",
         "+++ Model is UnStable at maximum specified Factor of Safety 2.", {2}, 0, 1},
        {"stable at the second bracket value", 3, "bracket 1 2", "",
         "+++ Model is stable at minimum specified Factor of Safety 2.", {1, 2}, 0, 2},
        {"a resolution the bracket cannot reach", 1.3, "resolution 1e-20 bracket 1 2", "",
         "+++ Factor of Safety does not converge: exceeded bracketing limit of 50 iterations ",
         {1, 2, 1.5}, 1e-20, 52},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each search starts from a fresh model (the module's ratio at 1).
        ASSERT_EQ(run(QStringLiteral("model new")), QString());
        setCritical_(c.critical);
        std::vector<QString> events;
        kelvorxd::Solver::global_->namedEvent.connect(
            nullptr, [&events](const IString& name, const std::vector<tavi::Parameter>&) {
                events.push_back(QString(name));
            });
        const QString error =
            run(QStringLiteral("model factor-of-safety %1").arg(QLatin1String(c.words)));
        if (*c.error) {
            EXPECT_TRUE(error.startsWith(QString::fromLatin1(c.error))) << error.toStdString();
        } else {
            EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        }
        if (*c.message) {
            EXPECT_TRUE(saw(QString::fromLatin1(c.message)))
                << output_.seen.join('\n').toStdString();
        }
        const std::vector<double>& values = fos_->getFOSValues();
        // Has to stop the pass if the list is short, because the loop below indexes it by the
        // expected factors.
        ASSERT_GE(values.size(), c.first.size());
        EXPECT_LE(values.size(), c.maxTrials);
        for (size_t i = 0; i < c.first.size(); ++i)
            EXPECT_DOUBLE_EQ(values[i], c.first[i]) << i;
        EXPECT_DOUBLE_EQ(tolerance(), c.tolerance < 0 ? fos_->resolution() : c.tolerance);
        // Each trial raises both events once, start before complete.
        ASSERT_EQ(events.size(), 2 * values.size());
        // Even places are starts and odd ones completions: two trials give start, complete, start,
        // complete.
        for (size_t i = 0; i < events.size(); ++i)
            EXPECT_EQ(events[i], i % 2 ? QStringLiteral("fos_complete") : QStringLiteral("fos_start"));
        // The handler holds a reference to this pass's events, so it is taken off before that
        // vector goes out of scope.
        kelvorxd::Solver::global_->namedEvent.disconnect(nullptr);
        // Files left in place would make the next search choose derived names such as
        // FOS-Init-1.sav.
        for (const char* f : {"FOS-Init.sav", "FOS-Stable.sav", "FOS-Unstable.sav"})
            QFile::remove(path(QString::fromLatin1(f)));
    }
}

TEST_F(Fos, ResultListingFilesAndTheSavedBlock)
{
    setCritical_(1.3);
    ASSERT_EQ(run(QStringLiteral("model fos")), QString());
    EXPECT_TRUE(std::any_of(output_.seen.begin(), output_.seen.end(), [](const QString& l) {
        return l.startsWith(QStringLiteral("--- Characteristic number of steps = "));
    }));
    for (const char* f : {"FOS-Init.sav", "FOS-Stable.sav", "FOS-Unstable.sav"})
        EXPECT_TRUE(QFileInfo::exists(path(QString::fromLatin1(f)))) << f;
    // The command names no ratio, so this is the value the search sets by itself; after refused
    // commands it is still 0.
    EXPECT_DOUBLE_EQ(fos_->ratio(), 0.00001);
    ASSERT_EQ(run(QStringLiteral("model fos list")), QString());
    // The pieces are joined with nothing between them, so the text is found even if it was printed
    // in parts. Any value from 1.000 to 1.999 will do here; the exact result is checked in the
    // search test.
    EXPECT_TRUE(output_.seen.join(QString()).contains(
        QRegularExpression(QStringLiteral("Last Factor of Safety Calculated: 1\\.\\d\\d\\d\\n"))))
        << output_.seen.join('|').toStdString();

    // The files exist now: a second search takes derived names.
    ASSERT_EQ(run(QStringLiteral("model fos")), QString());
    EXPECT_TRUE(fos_->initFilename().endsWith(QStringLiteral("FOS-Init-1.sav")))
        << fos_->initFilename().toStdString();

    // The block goes with a model save.
    const std::vector<double> values = fos_->getFOSValues();
    // values is a copy, since "model new" empties the engine's own list. It must hold something,
    // or the comparison after the restore would succeed with two empty lists.
    ASSERT_FALSE(values.empty());
    ASSERT_EQ(run(QStringLiteral("model save s")), QString());
    ASSERT_EQ(run(QStringLiteral("model new")), QString());
    EXPECT_TRUE(fos_->getFOSValues().empty());
    ASSERT_EQ(run(QStringLiteral("model restore s")), QString());
    EXPECT_EQ(fos_->getFOSValues(), values);

    // The bracket encloses the critical factor 1.3, so there is both a stable and an unstable
    // state to save under the given name.
    ASSERT_EQ(run(QStringLiteral("model fos filename run bracket 1 2")), QString());
    for (const char* f : {"run-Init.sav", "run-Stable.sav", "run-Unstable.sav"})
        EXPECT_TRUE(QFileInfo::exists(path(QString::fromLatin1(f)))) << f;

    // After an aborted search the result is not valid.
    setCritical_(40);
    // 40 lies above 32, the last factor tried, so the search ends with an error. The listing after
    // it still succeeds and reports the invalid result.
    EXPECT_FALSE(run(QStringLiteral("model fos")).isEmpty());
    ASSERT_EQ(run(QStringLiteral("model fos list")), QString());
    EXPECT_TRUE(output_.seen.join(QString()).contains(QStringLiteral("Factor of Safety Not Valid\n")));
}

TEST_F(Fos, RefusedBeforeAnySearch)
{
    // An empty error text means that any error will do.
    const struct {
        const char* line;
        const char* error;
    } cases[] = {
        {"model fos characteristic-steps 50", ""},
        {"model fos bracket 1 40", ""},
        {"model fos bracket-limit 0", ""},
        {"model fos nonsense", ""},
        {"model fos ratio-local 0.1", "Limit 'ratio-local' not recognized by any active process."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const QString error = run(QString::fromLatin1(c.line));
        EXPECT_FALSE(error.isEmpty());
        if (*c.error) {
            EXPECT_TRUE(error.startsWith(QString::fromLatin1(c.error))) << error.toStdString();
        }
        // No trial may have run, whichever check refused the command.
        EXPECT_TRUE(fos_->getFOSValues().empty());
    }
    // Only the limit error comes after the initial save.
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("FOS-Init.sav"))));
    EXPECT_DOUBLE_EQ(fos_->ratio(), 0.0);
}

TEST_F(Fos, ElementDataAndNotice)
{
    // The test keeps ownership: registering hands back the same pointer, and the probe is
    // destroyed by hand at the end.
    auto* probe = new Probe;
    ASSERT_EQ(FactorOfSafetyModelElement::registerElement(probe), probe);
    setCritical_(1.3);
    ASSERT_EQ(run(QStringLiteral("model fos")), QString());
    const std::vector<double>& values = fos_->getFOSValues();
    ASSERT_GE(values.size(), 3u);
    // The probe's speed grows with the trial factor: a limit keeps the trials below it.
    const double limit = DVect(1.4).mag();
    double best = 0;
    for (double v : values) {
        if (DVect(v).mag() <= limit)
            best = std::max(best, v);
    }
    ASSERT_GT(best, 0.0);
    // The element name is found regardless of case, and the answer is the largest trial factor
    // whose speed stays within the limit.
    EXPECT_DOUBLE_EQ(fos_->getFOSData(QStringLiteral("PROBE"), 7, limit), best);
    // Even the lowest trial, factor 1, is faster than 0.01, so no factor qualifies and the answer
    // is 0. An unknown id or element name gives 0 as well.
    EXPECT_EQ(fos_->getFOSData(QStringLiteral("probe"), 7, 0.01), 0.0);
    EXPECT_EQ(fos_->getFOSData(QStringLiteral("probe"), 8, 100), 0.0);
    EXPECT_EQ(fos_->getFOSData(QStringLiteral("nothing"), 7, 100), 0.0);
    // Unregistered first, so that the registry holds no pointer to a destroyed element.
    FactorOfSafetyModelElement::unregisterElement(probe);
    probe->destroy();

    const uint32_t code = fos_->getFOSNotice();
    EXPECT_NE(code, 0u);
    // Reading the code does not change it.
    EXPECT_EQ(fos_->getFOSNotice(), code);
}

} // namespace
