// The project module, offscreen, in the test main window over the fake engine: its record in
// the project file (order, defaults, any order on reading, the older single-string lists), the
// GUI commands the engine hands back, the support-tool test with stand-in scripts, and the
// object tree's options tab.
#include "guilib/src/projectmodule.h"

#include "guihost/src/fakeprogram.h"
#include "guihost/src/stubmodules.h"
#include "guihost/src/testmainwindow.h"

#include "base/src/baseexception.h"
#include "guilib/src/editormodule.h"
#include "guilib/src/editorpage.h"
#include "guilib/src/kelvorapplication.h"
#include "guilib/src/projectoptions.h"
#include "guilib/src/projectpage.h"
#include "guilib/src/projecttreemodel.h"
#include "guilib/src/projecttreewidget.h"
#include "guiengine/src/guikernelinput.h"
#include "guiengine/src/guiprogram.h"
#include "kernel/interface/iparse.h"
#include "shared/src/archive.h"
#include "shared/src/archivetraits.h"
#include "shared/src/stream.h"
#include "viewgrund/src/bundlereportdialog.h"
#include "viewgrund/src/currentdirectory.h"
#include "viewgrund/src/kelvorfiledialog.h"
#include "viewgrund/src/optionsdialog.h"
#include "viewgrund/tests/suiteapplication.h"

#include <QtCore/QAbstractEventDispatcher>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QWindow>
#include <QtGui/qpa/qwindowsysteminterface.h>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>

#include "guilib/tests/boxanswers.h"
#include "guilib/tests/moduletestrecord.h"
#include "guilib/tests/qstringprint.h"

#include <gtest/gtest.h>

#include <memory>
#include <tuple>

using namespace kelvorxd;
using kelvor::Archive2;
using kelvor::Label;

namespace {

// Saves the module's state as the body of a record named "Project" and returns the record's bytes.
// With writeRecord() and restoreRecord() below it forms a round trip: all three pass the same
// name, so bytes from either writer can be fed to restoreRecord(). The module's save to a project
// file shows the same name there, which TheRecordGoesIntoTheProjectFile searches for.
std::string saveRecord(ProjectModule* module)
{
    return test::saveRecord(module, "Project");
}

// Builds a record by hand: the callable gets the open archive and writes the labels itself. Tests
// use it for what saveRecord() would not produce, such as labels in another order, an unknown
// label or the older list labels.
template <typename F> std::string writeRecord(F write)
{
    return test::writeRecord("Project", write);
}

void restoreRecord(ProjectModule* module, const std::string& bytes)
{
    test::restoreRecord(module, "Project", bytes);
}

// Writes a labelled string list in the steps a plain a.save() does for single values: label,
// divider, array, count. The entries go in under empty labels, since an array's elements are told
// apart by position.
void saveList(Archive2& a, const Label& label, const QStringList& list)
{
    a.saveLabel(label);
    a.addDivider();
    {
        // The array is told its size before the first entry, so the loop must write exactly that
        // number. The inner scope ends the array object before addCount() runs; moving addCount()
        // inside would put it into a still open array.
        Archive2::ArraySave array(a, uint64_t(list.size()), Archive2::Type::QString,
                                  Archive2::Auto);
        for (const QString& s : list)
            a.save(Label(), s);
    }
    a.addCount();
}

using test::BoxAnswers;

// Makes the parent folders first, so that "sub/b.dat" can be written into a new folder, and
// replaces a file that is already there. The ASSERT leaves just this helper: a test goes on after
// a failed open, with the failure recorded.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(bytes);
}

// Sets up a fake engine, a main window and the modules anew for every test, in a temporary current
// folder. The application object is static and shared by the tests. Much of what is tested is
// static too (the movie defaults, the runner hooks, the global engine pointers), so TearDown() has
// to put back whatever a test may have set.
class ProjectModuleTest : public ::testing::Test {
protected:
    // The derived PackTest inherits this pair, and googletest calls it once for each suite, so the
    // shared application object is started and stopped a second time when both suites run in one
    // process.
    static void SetUpTestSuite() { suite_.start("projectmodule_test"); }
    static void TearDownTestSuite() { suite_.stop(); }
    void SetUp() override
    {
        // Commands name files relative to the current folder ("a.dat"), so that folder becomes the
        // temporary one. The old folder is kept because dir_ deletes its folder when the fixture
        // goes, which would leave the process in a folder that no longer exists.
        previousDir_ = QDir::currentPath();
        ASSERT_TRUE(dir_.isValid());
        ASSERT_TRUE(kelvor::setCurrentDirectory(dir_.path()));
        // The engine and its kernel are in place before the window and the modules are built, and
        // they stay until after those are gone in TearDown(). Keep that order when adding a
        // module, as its constructor or destructor may ask for the engine.
        GuiProgram::global_->setProgram(&program_);
        GuiKernelInput::global_->setKernel(&program_.kernel());
        window_ = std::make_unique<test::TestMainWindow>();
        window_->resize(900, 600);
        plots_ = std::make_unique<test::PlotModule>();
        editor_ = std::make_unique<EditorModule>();
        module_ = std::make_unique<ProjectModule>();
        module_->initialize(window_.get());
    }
    void TearDown() override
    {
        // These hooks are static and several hold lambdas that capture the fixture or a test's
        // local variables. Left set, they would be called in the next test with references to
        // objects that no longer exist.
        kelvor::KelvorFileDialog::setScript({});
        ProjectModule::optionsRunner_ = nullptr;
        ProjectModule::toolsFolder_ = nullptr;
        ProjectModule::reportRunner_ = nullptr;
        ProjectTreeWidget::startDetached_ = nullptr;
        program_.kernel().onReadSaveFileInfo_ = nullptr;
        KelvorMainWindow::optionsRunner_ = nullptr;
        // The movie defaults are static and outlive the module, so they are reset while there is
        // still a module to do it. Without this a test that sets index 7 would hand it to the next
        // one.
        module_->resetProject(false);
        // The modules go before the window they were initialized with. The reverse order would
        // leave module_ with a window that has been destroyed.
        module_.reset();
        editor_.reset();
        plots_.reset();
        window_.reset();
        // Objects released with deleteLater() wait for an event loop, and none runs between tests.
        // Sending the deferred deletes here ends them while the engine pointers are still set; the
        // two calls below clear those.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        GuiKernelInput::global_->setKernel(nullptr);
        GuiProgram::global_->setProgram(nullptr);
        kelvor::setCurrentDirectory(previousDir_);
    }
    // Runs the GUI command of the text as the engine hands it over.
    void command(const QString& text)
    {
        // The unique_ptr frees the parser also when guiCommand() throws, as test-support does for
        // a failing tool. In that case the check for left-over tokens below is not reached, so it
        // covers just the commands that return normally.
        std::unique_ptr<kelvor::IParse> parse(program_.kernel().createStackAndParse(text));
        module_->guiCommand(*parse);
        // The command is the program's to the end of the line, read or not.
        EXPECT_FALSE(parse->isToken()) << text.toStdString();
    }
    // A stand-in support tool: a shell script with this body.
    void tool(const QByteArray& body)
    {
        // Puts the script where the module looks for its tool and points the module there. A
        // second call replaces the script, so a test can change the tool's behaviour between two
        // commands.
        QDir(dir_.path()).mkpath(QStringLiteral("Tools"));
        const QString path = dir_.filePath(QStringLiteral("Tools/Pelvantik"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("#!/bin/sh\n" + body + "\n");
        // Closed before it is used: the text has to be on disk, and Linux refuses to execute a
        // file that is still open for writing.
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The hook captures the fixture and is asked again when a command runs, so it is valid
        // until TearDown() clears it.
        ProjectModule::toolsFolder_ = [this] { return dir_.filePath(QStringLiteral("Tools")); };
    }

    static inline guitest::SuiteApplication<KelvorApplication> suite_;
    test::FakeProgram program_;
    QTemporaryDir dir_;
    QString previousDir_;
    std::unique_ptr<test::TestMainWindow> window_;
    std::unique_ptr<test::PlotModule> plots_;
    std::unique_ptr<EditorModule> editor_;
    std::unique_ptr<ProjectModule> module_;
};

// Fills the static movie defaults with other values first, then resets and saves. Defaults in the
// record thus prove that the reset replaced the old values, and not merely that nothing had been
// set.
TEST_F(ProjectModuleTest, TheRecordOfANewProject)
{
    ProjectModule::MovieData changed;
    changed.outDir_ = QStringLiteral("/frames");
    changed.index_ = 7;
    changed.saveFiles_ = QStringList{QStringLiteral("a.sav")};
    ProjectModule::setMovieDefaults(changed);
    module_->resetProject(true);
    const QString text = QString::fromStdString(saveRecord(module_.get()));
    // The record's lines (Text mode): the labels at the first indentation, in order.
    QStringList labels;
    QStringList values;
    // In Text mode the record's own labels are indented by two spaces. A third space marks the
    // contents of a nested value and a "]" the end of a list, so both are passed over.
    for (const QString& line : text.split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("  ")) && line.at(2) != QLatin1Char(' ') &&
            line.at(2) != QLatin1Char(']')) {
            // The line is cut at its first space after the indentation: "  movieXRes Int32 1920"
            // gives the label "movieXRes" and the value "Int32 1920". Section 1 to the end keeps
            // further spaces in the value.
            labels << line.mid(2).section(QLatin1Char(' '), 0, 0);
            values << line.mid(2).section(QLatin1Char(' '), 1);
        }
    // The order is part of the check: a label added to or moved within the record has to be
    // changed here too, and the value indices below shift with it.
    EXPECT_EQ(labels, QStringList({"useResults", "movieOutDir", "movieXRes", "movieYRes",
                                   "result2Files", "save2Files", "plots2", "datafile", "movieIndex",
                                   "template", "expanded", "filtered", "watches", "objscale"}));
    // The first ten values are compared whole. An empty list shows up as "[QString 0:", its
    // element count being 0. Values 10 to 12 are the lists expanded, filtered and watches, which
    // are left out; index 13 is objscale.
    EXPECT_EQ(values.mid(0, 10),
              QStringList({"Bool true", "QString \"\"", "Int32 1920", "Int32 1080",
                           "[QString 0:", "[QString 0:", "[QString 0:", "QString \"\"", "Int32 1",
                           "QString \"%1_%2\""}));
    EXPECT_EQ(values.value(13), "Double 1");
    EXPECT_EQ(ProjectModule::getMovieDefaults().index_, 1);
    EXPECT_TRUE(ProjectModule::getMovieDefaults().outDir_.isEmpty());
}

TEST_F(ProjectModuleTest, RestoreReadsTheLabelsInAnyOrderAndTheOlderLists)
{
    ProjectPage* page = module_->page();
    ASSERT_NE(page, nullptr);
    // The labels come in roughly the reverse of the order in which the module saves them, with
    // movieYRes ahead of movieXRes and an unknown label in the middle. Reading must therefore go
    // by name, and must step over the unknown value without losing the labels after it.
    restoreRecord(module_.get(), writeRecord([](Archive2& a) {
                      a.save("objscale", 1.5);
                      saveList(a, "watches", {"ball count"});
                      a.save("template", QStringLiteral("f%1-%2"));
                      saveList(a, "plots2", {"P1", "P2"});
                      a.save("movieYRes", int32_t(600));
                      a.save("unknown", QStringLiteral("skipped"));
                      saveList(a, "filtered", {"Model State"});
                      a.save("movieIndex", int32_t(4));
                      a.save("datafile", QStringLiteral("m.dat"));
                      saveList(a, "save2Files", {"s.sav"});
                      saveList(a, "expanded", {"Project", "Data Files"});
                      saveList(a, "result2Files", {"r.res"});
                      a.save("movieXRes", int32_t(800));
                      a.save("movieOutDir", QStringLiteral("/out"));
                      a.save("useResults", false);
                  }));
    const ProjectModule::MovieData m = ProjectModule::getMovieDefaults();
    EXPECT_FALSE(m.useResults_);
    EXPECT_EQ(m.outDir_, "/out");
    // One size is put together from two separate labels, 800 from movieXRes and 600 from
    // movieYRes, though the height was read first.
    EXPECT_EQ(m.size_, QSize(800, 600));
    EXPECT_EQ(m.resultFiles_, QStringList({"r.res"}));
    EXPECT_EQ(m.saveFiles_, QStringList({"s.sav"}));
    EXPECT_EQ(m.plots_, QStringList({"P1", "P2"}));
    EXPECT_EQ(m.dataFile_, "m.dat");
    EXPECT_EQ(m.index_, 4);
    EXPECT_EQ(m.outputFileName_, "f%1-%2");
    // The record feeds three places: the static movie defaults checked above, the page's lists of
    // expanded and filtered rows, and the watches and scale of the object tree.
    EXPECT_EQ(page->expanded_, QStringList({"Project", "Data Files"}));
    EXPECT_EQ(page->filtered_, QStringList({"Model State"}));
    EXPECT_EQ(page->model()->watch().keys(), QStringList({"ball count"}));
    EXPECT_DOUBLE_EQ(page->getScale(), 1.5);

    // A round trip keeps every value.
    const std::string saved = saveRecord(module_.get());
    // Clears what the first restore left behind. Without it the checks below would pass even if
    // the second restore read nothing.
    module_->resetProject(false);
    restoreRecord(module_.get(), saved);
    EXPECT_EQ(ProjectModule::getMovieDefaults().plots_, QStringList({"P1", "P2"}));
    EXPECT_EQ(ProjectModule::getMovieDefaults().size_, QSize(800, 600));

    // Older records: one string per list, the entries separated by U+0001.
    const struct {
        const char* what;
        // In the first case the literal is split after the second \x01 on purpose: a hex escape
        // takes in all hex digits that follow, so "\x01b" would be the single character 0x1B and
        // the "b" of "b.sav" would be lost. The two separators in a row stand for an empty entry,
        // which must be kept.
        QString stored;
        QStringList list;
    } older[] = {
        {"three entries, one empty",
         QStringLiteral("a.sav\x01\x01"
                        "b.sav"),
         {"a.sav", "", "b.sav"}},
        {"an empty string", QString(), {""}},
    };
    for (const auto& c : older) {
        // The older lists have labels of their own (saveFiles, resultFiles, plots), while the
        // current ones are save2Files, result2Files and plots2. The label thus tells the reader
        // which of the two forms follows.
        restoreRecord(module_.get(), writeRecord([&c](Archive2& a) {
                          a.save("saveFiles", c.stored);
                          a.save("resultFiles", c.stored);
                          a.save("plots", c.stored);
                      }));
        EXPECT_EQ(ProjectModule::getMovieDefaults().saveFiles_, c.list) << c.what;
        EXPECT_EQ(ProjectModule::getMovieDefaults().resultFiles_, c.list) << c.what;
        EXPECT_EQ(ProjectModule::getMovieDefaults().plots_, c.list) << c.what;
    }
}

// The rows expanded in the pane's tree come back expanded from the record, into a tree whose
// rows were all expanded meanwhile.
TEST_F(ProjectModuleTest, ExpansionSurvivesTheRecord)
{
    ProjectPage* page = module_->page();
    ASSERT_NE(page, nullptr);
    // The tree groups model variables by the first word of their name, so these two give the rows
    // "ball" and "zone" under "Model State". The page takes them over at its periodic update,
    // which the test calls directly and does not wait for.
    program_.kernel().modelState_[QStringLiteral("ball velocity")] = QStringList{"1.5"};
    program_.kernel().modelState_[QStringLiteral("zone count")] = QStringList{"7"};
    page->onMyPeriodicUpdate();
    ProjectTreeWidget* tree = page->ntv();
    ProjectTreeModel* model = page->model();
    tree->collapseAll();
    tree->expand(model->modelIndex());
    // Row 1 is "zone", after "ball" at row 0. Expanding one of two equal siblings lets the check
    // tell the restored state from a tree that is wholly open or wholly closed.
    tree->expand(model->index(1, 0, model->modelIndex()));
    const QStringList expanded = page->getExpanded();
    ASSERT_EQ(expanded, QStringList({"Model State", "zone"}));
    const std::string saved = saveRecord(module_.get());
    // Opens "ball" as well, so the restore has to close a row and not just open the saved ones.
    tree->expandAll();
    restoreRecord(module_.get(), saved);
    page->resolveExpanded(false);
    EXPECT_EQ(page->getExpanded(), expanded);
}

TEST_F(ProjectModuleTest, TheRecordGoesIntoTheProjectFile)
{
    // SetUp() initializes the module with the window but does not register it. Registration is
    // what brings it into the window's own saveProject(), resetProject() and restoreProject(),
    // which this test goes through in place of the module's direct calls.
    window_->registerModule(module_.get());
    ProjectModule::MovieData m;
    m.index_ = 7;
    m.plots_ = QStringList{"Stress"};
    ProjectModule::setMovieDefaults(m);
    const QString path = dir_.filePath("p.prj");
    ASSERT_EQ(window_->saveProject(path, false), "");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll(); // the header holds binary bytes
    // The label is searched for from the record's name onwards, so a match ahead of the record
    // does not count. When the label is absent indexOf() gives -1, which is less than the name's
    // position and fails the check as well.
    const int name = text.indexOf("\"Project\"");
    ASSERT_GE(name, 0);
    EXPECT_GT(text.indexOf("movieIndex Int32 7", name), name);
    window_->resetProject(false);
    EXPECT_EQ(ProjectModule::getMovieDefaults().index_, 1);
    ASSERT_TRUE(window_->restoreProject(path, false, QString()));
    EXPECT_EQ(ProjectModule::getMovieDefaults().index_, 7);
    EXPECT_EQ(ProjectModule::getMovieDefaults().plots_, QStringList({"Stress"}));
}

// Runs each command from the table and compares all four possible effects, so a command that does
// too much fails like one that does too little. Incomplete or misplaced words must do nothing,
// without an exception, and still use up the line.
TEST_F(ProjectModuleTest, GuiCommands)
{
    const QString a = dir_.filePath(QStringLiteral("a.dat"));
    {
        QFile f(a);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("; a\n");
    }
    QStringList dialogs;
    // Notes the title of each file dialog and cancels it, so "create data-file" shows its dialog
    // but adds no file.
    kelvor::KelvorFileDialog::setScript([&dialogs](kelvor::KelvorFileDialog* d) {
        dialogs << d->windowTitle();
        d->reject();
    });
    // The order of the rows matters: the one that opens a.dat is last, because the editor page
    // stays open and the other rows expect no page for that file. That row also shows that
    // shortened words ("work op data") are accepted.
    const struct {
        const char* text;
        bool opened;        // a.dat is open in an editor page afterwards
        QStringList dialog; // the file dialogs shown
        int namings;        // plots named
        QStringList shown;  // plots shown
    } cases[] = {
        {"workspace", false, {}, 0, {}},
        {"workspace open", false, {}, 0, {}},
        {"workspace create", false, {}, 0, {}},
        {"workspace fly", false, {}, 0, {}},
        {"workspace open fly \"a.dat\"", false, {}, 0, {}},
        {"fly workspace open data-file \"a.dat\"", false, {}, 0, {}},
        {"workspace create data-file", false, {"Add New Data File"}, 0, {}},
        {"workspace create plot", false, {}, 1, {}},
        {"workspace open plot \"Stress 2\"", false, {}, 0, {"Stress 2 0"}},
        {"work op data \"a.dat\"", true, {}, 0, {}},
    };
    for (const auto& c : cases) {
        // The recorders are shared by the rows, so they are emptied before each command; otherwise
        // the title or plot of an earlier row would count for the next.
        dialogs.clear();
        plots_->namings_ = 0;
        plots_->shown_.clear();
        EXPECT_NO_THROW(command(QString::fromUtf8(c.text))) << c.text;
        EXPECT_EQ(editor_->getIfExists(a) != nullptr, c.opened) << c.text;
        EXPECT_EQ(dialogs, c.dialog) << c.text;
        EXPECT_EQ(plots_->namings_, c.namings) << c.text;
        EXPECT_EQ(plots_->shown_, c.shown) << c.text;
    }
}

// Takes the tool's exit as the result: 0 passes, while another exit code, a crash or a tool that
// cannot be started ends in the same exception text.
TEST_F(ProjectModuleTest, TheSupportToolTest)
{
    const QString args = dir_.filePath(QStringLiteral("args.txt"));
    const struct {
        const char* what;
        QByteArray body; // empty: no tool there
        bool fails;
    } cases[] = {
        {"exits with 0", "echo \"$@\" > '" + args.toUtf8() + "'\nexit 0", false},
        {"exits with 1", "exit 1", true},
        {"crashes", "kill -SEGV $$", true},
        {"missing", "", true},
    };
    for (const auto& c : cases) {
        // The folder hook is set here too, so the module looks into the test's folder and finds
        // nothing, and does not fall back on another place.
        if (c.body.isEmpty()) {
            QFile::remove(dir_.filePath(QStringLiteral("Tools/Pelvantik")));
            ProjectModule::toolsFolder_ = [this] { return dir_.filePath(QStringLiteral("Tools")); };
        } else {
            tool(c.body);
        }
        QString error;
        try {
            command(QStringLiteral("test-support"));
        } catch (const Exception& e) {
            error = QString::fromStdString(std::string(e.what()));
        }
        EXPECT_EQ(error, c.fails ? QStringLiteral("Support test failed.") : QString()) << c.what;
    }
    QFile f(args);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The first script wrote its arguments with echo, which joins them with single spaces and adds
    // a line end that trimmed() takes off. The other scripts do not write the file, so it still
    // holds the first call's arguments after the loop.
    EXPECT_EQ(QString::fromUtf8(f.readAll()).trimmed(),
              QStringLiteral("REG=\"%1\" TEST").arg(KelvorApplication::getLabel(true).toUpper()));

    // The program keeps processing its events (a timer fires) while the tool runs.
    tool("sleep 0.4\nexit 0");
    bool fired = false;
    bool firedBeforeEnd = false;
    // The timer is due after 50 ms and the tool sleeps 400 ms. The timer can fire before command()
    // returns just if the command handles events while it waits; a blocking wait would leave the
    // flag false, as no events are handled between the return and the copy.
    QTimer::singleShot(50, [&fired] { fired = true; });
    command(QStringLiteral("test-support"));
    firedBeforeEnd = fired;
    EXPECT_TRUE(firedBeforeEnd);

    // Without an engine the command does nothing.
    tool("exit 1");
    // The tool is one that fails, so an attempt to run it would show up as an exception. The
    // parser still comes from program_ directly; the global pointer alone is cleared, and it is
    // set again afterwards.
    GuiProgram::global_->setProgram(nullptr);
    EXPECT_NO_THROW(command(QStringLiteral("test-support")));
    GuiProgram::global_->setProgram(&program_);
}

// While the tool runs, the window keeps painting but a click the window system queues then is
// handled only once the tool has ended. The click goes through the window system's queue
// (asynchronous delivery), as a person's would; QTest's input is delivered at once.
TEST_F(ProjectModuleTest, TheSupportToolHoldsUserInputUntilItEnds)
{
    // A button that is its own top-level window and counts its paint events, so one object shows
    // both sides: repaints that must happen during the wait and clicks that must not.
    struct Target : QPushButton {
        using QPushButton::QPushButton;
        void paintEvent(QPaintEvent* e) override
        {
            ++paints_;
            QPushButton::paintEvent(e);
        }
        int paints_ = 0;
    } target(QStringLiteral("Target"));
    int clicks = 0;
    QObject::connect(&target, &QPushButton::clicked, [&clicks] { ++clicks; });
    target.resize(120, 40);
    target.show();
    // An unexposed window gets no paint events, so update() would have no effect. Handling the
    // events left over from showing it settles the first paints before the count is used.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&target));
    QCoreApplication::processEvents();

    tool("sleep 0.5\nexit 0");
    bool posted = false;
    int paintsAtPost = 0;
    // Runs from inside the command's wait: it is due at 100 ms and the tool ends after 500 ms,
    // which leaves some 400 ms in which the repaint has to happen and the click has to stay
    // queued.
    QTimer::singleShot(100, [&] {
        QWindow* window = target.windowHandle();
        const QPointF local(target.rect().center());
        const QPointF global(target.mapToGlobal(target.rect().center()));
        using Input = QWindowSystemInterface;
        // The buttons argument is the state after the event: left held down for the press, none
        // for the release below, while the button argument names the left one in both. The pair at
        // the same point makes one click.
        Input::handleMouseEvent<Input::AsynchronousDelivery>(
            window, local, global, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress);
        Input::handleMouseEvent<Input::AsynchronousDelivery>(
            window, local, global, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease);
        // update() just schedules a paint, so the count taken on the next line is still the one
        // before it. A higher count when the command returns means that the paint took place
        // during the wait.
        target.update();
        paintsAtPost = target.paints_;
        posted = true;
    });
    command(QStringLiteral("test-support"));
    ASSERT_TRUE(posted);
    EXPECT_GT(target.paints_, paintsAtPost) << "no repaint while the tool ran";
    EXPECT_EQ(clicks, 0) << "the click was handled while the tool ran";
    // The glib dispatcher looks at the window-system queue only after a wake-up, and the held
    // click had its wake-up during the wait: a running program gets the next from its next
    // event, the test wakes the dispatcher itself.
    QAbstractEventDispatcher::instance()->wakeUp();
    EXPECT_TRUE(QTest::qWaitFor([&clicks] { return clicks != 0; }, 2000))
        << "the click held during the wait was lost";
    // Exactly one: the held press and release are delivered once and not again after the wait.
    EXPECT_EQ(clicks, 1);
}

TEST_F(ProjectModuleTest, TheObjectTreeOptionsTab)
{
    ProjectPage* page = module_->page();
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->ntv(), nullptr);
    // The options tab is expected first in the dialog. Another tab there gives an empty list, and
    // the loops over it do nothing; the comparison of the tab names further down reports that
    // case.
    const auto boxes = [](kelvor::OptionsDialog* d) {
        auto* tab = qobject_cast<ProjectOptions*>(d->tabs().value(0));
        return tab ? QList<QCheckBox*>{tab->cyclePauseBox(), tab->doubleClickBox(),
                                       tab->copyViewBox()}
                   : QList<QCheckBox*>{};
    };
    // Captures the variable page by reference, not the pointer's value, so after page is set to
    // the new pane's page further down the same lambda reads that one.
    const auto flags = [&page] {
        return QList<bool>{page->cyclePause(), page->ntv()->doubleClick(), page->copyView()};
    };

    // Fresh settings: all three on. The pane's options button opens the tab alone.
    QStringList names;
    // Stands in for running the dialog: it checks the boxes, clicks all three off and then
    // rejects. The flags must still be on afterwards, which shows that the clicks act on OK and
    // not at once.
    ProjectModule::optionsRunner_ = [&](kelvor::OptionsDialog* d) {
        for (kelvor::OptionsTab* t : d->tabs())
            names << t->getName() + "|" + t->getToolTip() + "|" + t->getIconNormalFilename();
        for (QCheckBox* b : boxes(d))
            EXPECT_TRUE(b->isChecked()) << b->text().toStdString();
        for (QCheckBox* b : boxes(d))
            b->click();
        d->reject();
    };
    Q_EMIT page->optionsRequested();
    EXPECT_EQ(names, QStringList({"Object Tree|Object tree options|:/Icons/objects.svg"}));
    EXPECT_EQ(flags(), (QList<bool>{true, true, true}));

    // The program's options dialog has the tab too; all three off and OK.
    KelvorMainWindow::optionsRunner_ = [&](kelvor::OptionsDialog* d) {
        kelvor::OptionsTab* tab = nullptr;
        for (kelvor::OptionsTab* t : d->tabs())
            if (t->getName() == QLatin1String("Object Tree"))
                tab = t;
        ASSERT_NE(tab, nullptr);
        // The rejected dialog left the three flags on, so one click turns each box off. This
        // dialog goes through the main window's hook, a different one from the pane's above.
        for (QCheckBox* b : tab->findChildren<QCheckBox*>())
            b->click();
        d->accept();
    };
    window_->showOptionsDialog();
    EXPECT_EQ(flags(), (QList<bool>{false, false, false}));

    // The pane writes them when it goes; a new pane reads them.
    module_.reset();
    // From the module's reset until page is set again the old pointer is dangling, so flags() must
    // not be called in between. The new window is built before the module, as in SetUp().
    window_.reset();
    window_ = std::make_unique<test::TestMainWindow>();
    module_ = std::make_unique<ProjectModule>();
    module_->initialize(window_.get());
    page = module_->page();
    EXPECT_EQ(flags(), (QList<bool>{false, false, false}));
    // The pane writes its flags when it goes in TearDown(), and the settings outlive this test.
    // Turning all three on again leaves them as found for a test that expects fresh settings.
    page->cyclePause(true);
    page->copyView(true);
    page->ntv()->doubleClick(true);
}

// The project's files for packing: a module that lists them, and the project file itself.
class PackTest : public ProjectModuleTest {
protected:
    void SetUp() override
    {
        ProjectModuleTest::SetUp();
        // The canonical path resolves symbolic links in the temporary folder's path. Whether a
        // file lies inside the project folder is a matter of comparing paths, so the project and
        // its files should be spelled alike.
        proj_ = QFileInfo(dir_.path()).canonicalFilePath() + "/proj";
        QDir().mkpath(proj_);
    }
    void TearDown() override
    {
        // The file module is registered with the window, so it is released before the base class
        // destroys that window.
        files_.reset();
        ProjectModuleTest::TearDown();
    }
    // Registers a module that reports these files as the project's. Calling it again builds a new
    // module and destroys the one before, so the later list is the one that counts.
    void listFiles(const QList<std::tuple<QString, QString, kelvor::FileData::State>>& files)
    {
        kelvor::FileDataList list;
        for (const auto& [path, type, state] : files) {
            kelvor::FileData d;
            d.name_ = path;
            d.type_ = type;
            d.state_ = state;
            list.insert(path, d);
        }
        files_ = std::make_unique<test::TestGuiModule>("Files", &calls_, list);
        window_->registerModule(files_.get());
    }
    // The folders of command files in the temporary folder: packing removes its own at its
    // end, whatever the outcome.
    static QStringList commandFolders()
    {
        return QDir(QDir::tempPath()).entryList({"kelvor-bundle-*"}, QDir::Dirs | QDir::Hidden);
    }
    // The bundle's entries: path -> flag byte.
    static QMap<QString, int> entries(const QString& bundle)
    {
        // A bundle that cannot be opened or read gives a single made-up entry, so a comparison
        // fails with a readable difference and not with an empty map. The map is sorted by path;
        // the order within the bundle is not tested.
        QFile f(bundle);
        QMap<QString, int> out;
        QList<kelvor::BundleReportDialog::Entry> list;
        if (!f.open(QIODevice::ReadOnly) ||
            !kelvor::BundleReportDialog::readEntries(f, &list, nullptr))
            return {{"<no bundle>", 0}};
        for (const auto& e : list)
            out.insert(e.path, e.flags);
        return out;
    }
    // The save-file dialog answers with this path ("" cancels), other dialogs with the folder.
    void answerDialogs(const QString& bundle, const QString& folder = QString())
    {
        // The script captures both paths by value because it stays installed after this function
        // returns. The two bundle dialogs are told from the folder dialog by their window titles,
        // so a changed title would get the folder as its answer.
        kelvor::KelvorFileDialog::setScript([bundle, folder](kelvor::KelvorFileDialog* d) {
            const QString pick =
                d->windowTitle() == "Save Bundle As" || d->windowTitle() == "Unpack Bundle"
                    ? bundle
                    : folder;
            if (pick.isEmpty()) {
                d->reject();
                return;
            }
            d->selectFile(pick);
            // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so
            // the cast gives access and the file dialog's own accept() still runs, including its
            // question about replacing a file.
            static_cast<QDialog*>(d)->accept();
        });
    }

    QString proj_;
    // The file module gets a pointer to this list, so it is declared ahead of files_ and destroyed
    // after it.
    QStringList calls_;
    std::unique_ptr<test::TestGuiModule> files_;
};

TEST_F(PackTest, TheMenuAndWhatWritesNoBundle)
{
    // The submenu, third in the Tools menu.
    QMenu tools;
    tools.addAction("one");
    tools.addAction("two");
    tools.addAction("three");
    // Index 2 puts the submenu between "two" and "three", which makes four actions in all.
    module_->addBundleMenuItems(&tools, 2);
    ASSERT_EQ(tools.actions().size(), 4);
    QMenu* bundle = tools.actions().at(2)->menu();
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(tools.actions().at(2)->text(), "&Bundle");
    ASSERT_EQ(bundle->actions().size(), 2);
    EXPECT_EQ(bundle->actions().at(0)->text(), "&Pack...");
    EXPECT_EQ(bundle->actions().at(1)->text(), "&Unpack...");
    for (QAction* a : bundle->actions())
        EXPECT_FALSE(a->icon().availableSizes(QIcon::Active).isEmpty()) << a->text().toStdString();

    // An unsaved project.
    {
        BoxAnswers boxes;
        EXPECT_EQ(module_->onBundlePack(), "");
        EXPECT_EQ(
            boxes.texts_,
            QStringList({"There was an error writing the bundle file: Project file not found."}));
    }

    writeFile(proj_ + "/p.prj", "p");
    writeFile(proj_ + "/a.sav", "save");
    // A folder carrying a save file's name: it exists but cannot be opened for reading as a file.
    // Packing must give up on it and leave nothing behind.
    QDir().mkpath(proj_ + "/b.sav"); // cannot be read
    window_->setProjectPath(proj_ + "/p.prj");
    listFiles({{proj_ + "/a.sav", "Save", kelvor::FileData::Closed},
               {proj_ + "/b.sav", "Save", kelvor::FileData::Closed}});
    program_.kernel().onReadSaveFileInfo_ = [](shared::Stream&, kelvor::IInputRecord::FileDataSet*,
                                               StringList* lines) {
        lines->push_back("model new");
        return true;
    };
    const QString commandFile = kelvor::BundleReportDialog::getCommandFilePath(proj_ + "/a.sav");
    const QString out = dir_.filePath("out.bdl");
    int reports = 0;
    // Counts the reports shown. The expected 0 below means that the unreadable file ends the
    // packing before the report comes up.
    ProjectModule::reportRunner_ = [&reports](kelvor::BundleReportDialog*) {
        ++reports;
        return true;
    };
    answerDialogs(out);
    {
        BoxAnswers boxes;
        EXPECT_EQ(module_->onBundlePack(), "");
        EXPECT_EQ(boxes.texts_,
                  QStringList({"There was an error writing the bundle file: Error opening file."}));
    }
    EXPECT_EQ(reports, 0);
    EXPECT_FALSE(QFileInfo::exists(out));
    EXPECT_FALSE(QFileInfo::exists(commandFile));
    EXPECT_EQ(commandFolders(), QStringList());

    // Cancelling the report or the save dialog: nothing written, nothing shown.
    QDir(proj_).rmdir("b.sav");
    listFiles({{proj_ + "/a.sav", "Save", kelvor::FileData::Closed}});
    // The first pass refuses the report. The second accepts it and then cancels the save dialog,
    // as answerDialogs() gets no path. Both must look the same from outside: an empty result, no
    // message and no files left.
    for (const bool cancelReport : {true, false}) {
        ProjectModule::reportRunner_ = [cancelReport](kelvor::BundleReportDialog*) {
            return !cancelReport;
        };
        answerDialogs(QString());
        BoxAnswers boxes;
        EXPECT_EQ(module_->onBundlePack(), "") << cancelReport;
        EXPECT_TRUE(boxes.texts_.isEmpty()) << cancelReport;
        EXPECT_FALSE(QFileInfo::exists(out));
        EXPECT_FALSE(QFileInfo::exists(commandFile)) << cancelReport;
        EXPECT_EQ(commandFolders(), QStringList()) << cancelReport;
    }
}

TEST_F(PackTest, FlagsReportAndRoundTrip)
{
    const QString outside = QFileInfo(dir_.path()).canonicalFilePath() + "/outside";
    writeFile(proj_ + "/a.dat", "; a\n");
    writeFile(proj_ + "/sub/b.dat", "; b, longer\n");
    writeFile(proj_ + "/r.res", "results");
    writeFile(proj_ + "/s.sav", "save bytes");
    writeFile(outside + "/x.dat", "; outside\n");
    listFiles({{proj_ + "/a.dat", "DataFile", kelvor::FileData::Modified},
               {proj_ + "/sub/b.dat", "DataFile", kelvor::FileData::Closed},
               {proj_ + "/gone.dat", "DataFile", kelvor::FileData::Closed},
               {proj_ + "/r.res", "Result", kelvor::FileData::Closed},
               {proj_ + "/s.sav", "Save", kelvor::FileData::Closed},
               {outside + "/x.dat", "DataFile", kelvor::FileData::Closed}});
    const QString projectFile = proj_ + "/p.prj";
    ASSERT_EQ(window_->saveProject(projectFile, false), "");
    window_->setProjectPath(projectFile);
    // Marked after the save, so the project counts as changed while its file is on disk. p.prj
    // gets 0x17 here, and 0x13 in OutsideFilesMakeWayForTheProjectsOwn, where the window is not
    // modified.
    window_->setWindowModified(true);
    // The save file recorded a.dat as it is and b.dat with another time.
    const QString a = proj_ + "/a.dat";
    const QString b = proj_ + "/sub/b.dat";
    // Plays the save file's list of the files it was made from. a.dat matches in time and size;
    // b.dat has the right size but a time one hour earlier, so the time alone must be enough to
    // set its flags apart (0x23).
    program_.kernel().onReadSaveFileInfo_ =
        [a, b](shared::Stream&, kelvor::IInputRecord::FileDataSet* files, StringList* lines) {
            lines->push_back("model new");
            lines->push_back("program call 'a.dat'");
            kelvor::IInputRecord::FileData fa;
            fa.name_ = a;
            fa.time_ = QFileInfo(a).lastModified();
            fa.size_ = QFileInfo(a).size();
            kelvor::IInputRecord::FileData fb;
            fb.name_ = b;
            fb.time_ = QFileInfo(b).lastModified().addSecs(-3600);
            fb.size_ = QFileInfo(b).size();
            files->insert(fa);
            files->insert(fb);
            return true;
        };
    QString report;
    ProjectModule::reportRunner_ = [&report](kelvor::BundleReportDialog* d) {
        report = d->reportView()->toPlainText();
        return true;
    };
    const QString out = dir_.filePath("out.bdl");
    answerDialogs(dir_.filePath("out")); // the suffix is added
    const QString commandFile = kelvor::BundleReportDialog::getCommandFilePath(proj_ + "/s.sav");
    EXPECT_EQ(module_->onBundlePack(), out);
    EXPECT_FALSE(QFileInfo::exists(commandFile));
    EXPECT_EQ(commandFolders(), QStringList());

    const QString commandEntry = "external/" + QFileInfo(commandFile).fileName();
    // gone.dat is listed though it does not exist, with flags 0x00 and a path under external/,
    // although it was named inside the project folder. The commands read from s.sav get an entry
    // of their own.
    EXPECT_EQ(entries(out), (QMap<QString, int>{{"a.dat", 0x07},
                                                {"sub/b.dat", 0x23},
                                                {"external/gone.dat", 0x00},
                                                {"s.sav", 0x0B},
                                                {commandEntry, 0x02},
                                                {"external/x.dat", 0x02},
                                                {"p.prj", 0x17}}));

    // The report: paths padded to the longest, sizes right-aligned to the largest.
    const QStringList lines = report.split('\n');
    ASSERT_EQ(lines.size(), 7);
    // The command file's entry is the longest path and the project file the largest file, so these
    // two set the column widths. With a path width of 30 and a size width of 4, column 30 is
    // blank, the size ends in column 34 and column 35 is blank again.
    const int longest = commandEntry.size();
    const int width = QString::number(QFileInfo(projectFile).size()).size();
    for (const QString& line : lines) {
        const QString path = line.left(longest).trimmed();
        // Finds the source file for a report line in order to compare sizes. The command file is
        // already removed and gone.dat was never there, so for those two lines just the layout is
        // checked.
        const QString full = path.startsWith("external/x") ? outside + "/x.dat"
                             : path == commandEntry        ? QString()
                                                           : proj_ + "/" + path;
        EXPECT_EQ(line.at(longest), ' ') << line.toStdString();
        EXPECT_NE(line.at(longest + width), ' ') << line.toStdString();
        EXPECT_EQ(line.at(longest + width + 1), ' ') << line.toStdString();
        if (!full.isEmpty() && QFileInfo::exists(full)) {
            EXPECT_EQ(line.mid(longest + 1, width).trimmed().toLongLong(), QFileInfo(full).size())
                << line.toStdString();
        }
    }

    // Unpacking into an empty folder: the files come back with their paths and bytes, and the
    // project opens.
    const QString into = dir_.filePath("unpacked");
    QDir().mkpath(into);
    // Still marked as changed from the packing. Left so, unpacking would ask about saving first,
    // and the check for no message boxes would fail.
    window_->setWindowModified(false);
    answerDialogs(out, into);
    QSignalSpy restored(window_.get(), &KelvorMainWindow::restoreProjectComplete);
    {
        BoxAnswers boxes;
        module_->onBundleUnpack();
        EXPECT_TRUE(boxes.texts_.isEmpty()) << boxes.texts_.join('|').toStdString();
    }
    EXPECT_EQ(restored.count(), 1);
    EXPECT_EQ(QFileInfo(window_->getProjectPath()).canonicalFilePath(),
              QFileInfo(into + "/p.prj").canonicalFilePath());
    for (const QString f : {"a.dat", "sub/b.dat", "s.sav", "p.prj"}) {
        QFile one(into + "/" + f);
        QFile two(proj_ + "/" + f);
        ASSERT_TRUE(one.open(QIODevice::ReadOnly)) << f.toStdString();
        ASSERT_TRUE(two.open(QIODevice::ReadOnly));
        EXPECT_EQ(one.readAll(), two.readAll()) << f.toStdString();
    }
    QFile commands(into + "/" + commandEntry);
    ASSERT_TRUE(commands.open(QIODevice::ReadOnly));
    EXPECT_EQ(commands.readAll(), "model new\nprogram call 'a.dat'\n");
    EXPECT_FALSE(QFileInfo::exists(into + "/external/gone.dat"));

    // A project that cannot be opened: its folder is shown.
    QStringList started;
    // Takes the place of starting a program, so no file manager opens during the test and the
    // command line can be compared.
    ProjectTreeWidget::startDetached_ = [&started](const QString& program,
                                                   const QStringList& args) {
        started << program + " " + args.join(' ');
        return true;
    };
    // Packing copies the project file without reading it as a project, so this bundle is written
    // normally. The failure comes on unpacking, when the project is to be opened, and the unpacked
    // folder is shown instead.
    writeFile(proj_ + "/p.prj", "not a project");
    window_->setProjectPath(projectFile);
    window_->setWindowModified(false);
    ProjectModule::reportRunner_ = [](kelvor::BundleReportDialog*) { return true; };
    answerDialogs(out);
    const QString broken = dir_.filePath("broken");
    QDir().mkpath(broken);
    {
        // Qt asks before the existing bundle is replaced.
        BoxAnswers boxes(QMessageBox::Yes);
        EXPECT_EQ(module_->onBundlePack(), out);
        ASSERT_EQ(boxes.texts_.size(), 1);
        EXPECT_TRUE(boxes.texts_[0].contains("already exists")) << boxes.texts_[0].toStdString();
    }
    answerDialogs(out, broken);
    {
        BoxAnswers boxes;
        module_->onBundleUnpack();
    }
    EXPECT_EQ(started, QStringList({"xdg-open " + QFileInfo(broken).canonicalFilePath()}));

    // A file that is no bundle.
    BoxAnswers boxes;
    // Gets the path directly, without the file dialog that onBundleUnpack() shows first.
    module_->bundleUnpack(proj_ + "/a.dat");
    EXPECT_EQ(boxes.texts_, QStringList({"This doesn't look like a bundle file."}));
}

// Loading the unpacked project asks first about unsaved changes: the question names what
// changed; Cancel, or a save that does not happen, ends the unpacking before anything is
// written; Discard and a done save go on.
TEST_F(PackTest, UnsavedChangesAreAskedAboutBeforeUnpacking)
{
    writeFile(proj_ + "/a.dat", "; a\n");
    const QString projectFile = proj_ + "/p.prj";
    ASSERT_EQ(window_->saveProject(projectFile, false), "");
    const QString bundle = dir_.filePath("b.bdl");
    {
        // Packs through the dialog class, without the module, so the test starts from a known
        // bundle. The three lists run in parallel: the first source file goes in as p.prj with
        // 0x13, the second as a.dat with 0x03.
        kelvor::BundleReportDialog d("Pack", "label", projectFile, QMap<QString, uchar>(), nullptr);
        QString error, written;
        ASSERT_EQ(d.packBundle(bundle, projectFile,
                               {projectFile.toStdString(), (proj_ + "/a.dat").toStdString()},
                               {"p.prj", "a.dat"}, {0x13, 0x03}, &error, &written),
                  kelvor::BundleReportDialog::NoError);
    }
    ProjectModule::reportRunner_ = [](kelvor::BundleReportDialog*) { return true; };
    const struct {
        const char* name;
        bool project, model;
        bool hasPath; // Save saves the project file (else Save As, cancelled here)
        QMessageBox::StandardButton answer;
        const char* question; // "" for none
        bool unpacked;
    } cases[] = {
        {"nothing changed", false, false, true, QMessageBox::Cancel, "", true},
        {"both, cancelled", true, true, true, QMessageBox::Cancel,
         "Save changes to the current project and model?", false},
        {"the model, discarded", false, true, true, QMessageBox::Discard,
         "Save changes to the current model?", true},
        {"the project, saved", true, false, true, QMessageBox::Save,
         "Save changes to the current project?", true},
        {"the project, Save As cancelled", true, false, false, QMessageBox::Save,
         "Save changes to the current project?", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty path makes Save turn to Save As, since there is no file to write to. The path
        // is set anew for each case because a successful unpacking makes the unpacked project the
        // current one.
        window_->setProjectPath(c.hasPath ? projectFile : QString());
        window_->setWindowModified(c.project);
        program_.kernel().modelChanged_ = c.model;
        // The case's index in the table gives it a folder of its own, into-0 to into-4, so an
        // a.dat found there can come from this case alone.
        const QString into = dir_.filePath(QString("into-%1").arg(&c - cases));
        QDir().mkpath(into);
        bool savedAs = false;
        kelvor::KelvorFileDialog::setScript([&](kelvor::KelvorFileDialog* d) {
            // A dialog that does not ask for a folder is taken to be Save As: it is noted and
            // cancelled. The folder dialog gets the case's own folder.
            if (d->fileMode() != QFileDialog::Directory) {
                savedAs = true;
                d->reject();
                return;
            }
            d->selectFile(into);
            static_cast<QDialog*>(d)->accept();
        });
        BoxAnswers boxes(c.answer);
        module_->bundleUnpack(bundle);
        program_.kernel().modelChanged_ = false;
        EXPECT_EQ(boxes.texts_, *c.question ? QStringList{c.question} : QStringList());
        // Holds for the last row alone, the one with no path and the answer Save. In the row with
        // a path Save must write to that file without asking for a name.
        EXPECT_EQ(savedAs, !c.hasPath && c.answer == QMessageBox::Save);
        EXPECT_EQ(QFileInfo::exists(into + "/a.dat"), c.unpacked);
        // The unpacked project is open, or the current one still is.
        const QString open = c.unpacked  ? QFileInfo(into + "/p.prj").canonicalFilePath()
                             : c.hasPath ? QFileInfo(projectFile).canonicalFilePath()
                                         : QString();
        EXPECT_EQ(QFileInfo(window_->getProjectPath()).canonicalFilePath(), open);
    }
}

// A file outside the project folder never takes the bundle path of one inside it: here the
// project holds an "external" folder (as an unpacked bundle does) with a file of the same name.
TEST_F(PackTest, OutsideFilesMakeWayForTheProjectsOwn)
{
    const QString outside = QFileInfo(dir_.path()).canonicalFilePath() + "/outside";
    writeFile(outside + "/x.dat", "; outside\n");
    writeFile(proj_ + "/external/x.dat", "; inside\n");
    // Both files would be external/x.dat in the bundle: the outside one by the folder such files
    // are put in, the inside one by its real place. The outside file is listed first, yet it is
    // the one that moves, to external/2/x.dat.
    listFiles({{outside + "/x.dat", "DataFile", kelvor::FileData::Closed},
               {proj_ + "/external/x.dat", "DataFile", kelvor::FileData::Closed}});
    const QString projectFile = proj_ + "/p.prj";
    ASSERT_EQ(window_->saveProject(projectFile, false), "");
    window_->setProjectPath(projectFile);
    window_->setWindowModified(false);
    ProjectModule::reportRunner_ = [](kelvor::BundleReportDialog*) { return true; };
    const QString out = dir_.filePath("out.bdl");
    answerDialogs(out);
    BoxAnswers boxes;
    EXPECT_EQ(module_->onBundlePack(), out);
    EXPECT_TRUE(boxes.texts_.isEmpty()) << boxes.texts_.join('|').toStdString();
    EXPECT_EQ(entries(out), (QMap<QString, int>{{"external/x.dat", 0x03},
                                                {"external/2/x.dat", 0x02},
                                                {"p.prj", 0x13}}));
}

} // namespace
