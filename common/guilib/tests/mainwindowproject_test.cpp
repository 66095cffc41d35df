// The main window's project file, offscreen, in the test main window with the console module and
// two test modules over the fake engine: a saved project opens again with the same module
// states, the console's record first; refused files change nothing; a failed save keeps the old
// file; the recent list; the engine's project requests; the golden project file keeps opening.
#include "guilib/src/kelvormainwindow.h"

#include "guihost/src/fakeprogram.h"
#include "guihost/src/stubmodules.h"
#include "guihost/src/testmainwindow.h"

#include "guilib/src/kelvorapplication.h"
#include "guilib/src/page.h"
#include "guilib/src/moduleservices.h"
#include "viewgrund/src/kelvordockwidget.h"
#include "guilib/src/projectsaveheader.h"
#include "guilib/src/terminalmodule.h"
#include "guilib/src/tiledviewer.h"
#include "guilib/src/workspacedelegate.h"
#include "guiengine/src/guikernelinput.h"
#include "guiengine/src/guikerneloutput.h"
#include "guilib/src/guikernel.h"
#include "guiengine/src/guiprogram.h"
#include "shared/src/archive.h"
#include "shared/src/archivetraits.h"
#include "shared/src/file.h"
#include "viewgrund/src/currentdirectory.h"
#include "viewgrund/src/kelvorfiledialog.h"
#include "viewgrund/tests/suiteapplication.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>

#include "guilib/tests/boxanswers.h"
#include "guilib/tests/qstringprint.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>

using namespace kelvorxd;
using namespace kelvorxd::test;
using kelvor::Archive2;
using kelvor::Label;

namespace {

inline void PrintTo(const QStringList& list, std::ostream* os)
{
    *os << "{\"" << list.join("\", \"").toStdString() << "\"}";
}

using test::BoxAnswers;

// A module with one value in its record; it counts resets, records its restore calls, can
// write a label of a later version before its value and can fail in the middle of its save.
class ValueModule : public kelvor::GuiModule {
public:
    explicit ValueModule(QString name) : name_(std::move(name)) {}
    QString getPluginName() const override { return name_; }
    void save(Archive2& a, bool interactive) const override
    {
        Q_UNUSED(interactive)
        if (writeFuture_)
            a.save("Future", 42);
        a.save("Value", value_);
        if (failSave_)
            throw std::runtime_error("the disk is full");
    }
    bool restore(Archive2& a, quint64 label, bool interactive) override
    {
        Q_UNUSED(interactive)
        if (label == Archive2::start_)
            ++starts_;
        if (label == Label("Value").encode_)
            return a.restore(value_);
        return false;
    }
    void resetProject(bool interactive) override
    {
        Q_UNUSED(interactive)
        ++resets_;
        value_.clear();
    }
    void remap(Archive2& a) override
    {
        Q_UNUSED(a)
        ++remaps_;
    }
    QString name_;
    QString value_;
    bool writeFuture_ = false;
    bool failSave_ = false;
    int starts_ = 0;
    int resets_ = 0;
    int remaps_ = 0;
};

class MainWindowProject : public ::testing::Test {
protected:
    static void SetUpTestSuite() { suite_.start("mainwindowproject_test"); }
    static void TearDownTestSuite() { suite_.stop(); }
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        previousDir_ = QDir::currentPath();
        kelvor::setCurrentDirectory(dir_.path());
        QSettings().remove(QStringLiteral("project"));
        GuiProgram::global_->setProgram(&program_);
        GuiKernelInput::global_->setKernel(&program_.kernel());
        build(TestMainWindow::Workspace::splitter);
    }
    // The window and its modules. Registration order: alpha, the console, beta; the file puts
    // the console first.
    void build(TestMainWindow::Workspace workspace)
    {
        window_.reset();
        window_ = std::make_unique<TestMainWindow>(nullptr, workspace);
        alpha_ = new ValueModule("Alpha");
        terminal_ = new TerminalModule();
        beta_ = new ValueModule("Beta");
        for (kelvor::GuiModule* m : {static_cast<kelvor::GuiModule*>(alpha_),
                                     static_cast<kelvor::GuiModule*>(terminal_),
                                     static_cast<kelvor::GuiModule*>(beta_)})
            window_->registerModule(m);
        window_->initializeModules();
    }
    void TearDown() override
    {
        kelvor::KelvorFileDialog::setScript({});
        window_.reset();
        GuiKernelInput::global_->setKernel(nullptr);
        GuiProgram::global_->setProgram(nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        kelvor::setCurrentDirectory(previousDir_);
    }
    QString path(const QString& name) const { return dir_.filePath(name); }
    static QByteArray bytesOf(const QString& file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // A project of this program's format with the header of another dimension.
    void writeOtherDimension(const QString& file)
    {
        shared::FileWriteErr out{IString(file.toStdString())};
        out.open(shared::File::Binary, shared::File::Truncate);
        Archive2 a(out, Archive2::State::Save, Archive2::Text, Archive2::Project);
        a.init();
        ProjectSaveHeader header;
        header.dimension_ = header.dimension_ == 3 ? 2 : 3;
        kelvor::GenericSaveFileHeader::saveHeader(a, header);
        a.saveObjFunc("Project", [](Archive2&) {}, typeid(int));
        a.cleanup();
        out.close();
    }
    void fill()
    {
        alpha_->value_ = QStringLiteral("first");
        beta_->value_ = QStringLiteral("second");
        terminal_->getMutableSaveFileList().addFile(path("a.sav"));
    }

    static inline guitest::SuiteApplication<KelvorApplication> suite_;
    QTemporaryDir dir_;
    QString previousDir_;
    FakeProgram program_;
    std::unique_ptr<TestMainWindow> window_;
    ValueModule* alpha_ = nullptr;
    ValueModule* beta_ = nullptr;
    TerminalModule* terminal_ = nullptr;
};

TEST_F(MainWindowProject, ASavedProjectOpensWithTheSameModuleStates)
{
    fill();
    beta_->writeFuture_ = true;
    window_->setModified(true);
    const QString file = path("one.prj");
    ASSERT_EQ(window_->saveProject(file, false), QString());
    EXPECT_FALSE(window_->isWindowModified());
    EXPECT_EQ(window_->getProjectPath(), file);
    // The console's record first, then module order.
    const QByteArray bytes = bytesOf(file);
    const int terminal = bytes.indexOf("Terminal");
    const int alpha = bytes.indexOf("Alpha");
    const int beta = bytes.indexOf("Beta");
    EXPECT_TRUE(terminal >= 0 && terminal < alpha && alpha < beta) << bytes.toStdString();

    alpha_->value_ = QStringLiteral("changed");
    beta_->value_ = QStringLiteral("changed");
    terminal_->getMutableSaveFileList().clear();
    window_->setProjectPath(QString());
    QSignalSpy complete(window_.get(), &KelvorMainWindow::restoreProjectComplete);
    QSignalSpy reset(window_.get(), &KelvorMainWindow::resetProjectComplete);
    ASSERT_TRUE(window_->restoreProject(file, false, QString()));
    EXPECT_EQ(alpha_->value_, "first");
    // The label of a later version was passed over and the value after it still read.
    EXPECT_EQ(beta_->value_, "second");
    EXPECT_EQ(terminal_->getSaveFileList().getNames(), QStringList({path("a.sav")}));
    for (ValueModule* m : {alpha_, beta_}) {
        EXPECT_EQ(m->resets_, 1) << m->name_.toStdString();
        EXPECT_EQ(m->starts_, 1) << m->name_.toStdString();
        EXPECT_EQ(m->remaps_, 1) << m->name_.toStdString();
    }
    EXPECT_EQ(reset.size(), 1);
    ASSERT_EQ(complete.size(), 1);
    EXPECT_FALSE(complete[0][0].toBool());
    EXPECT_EQ(window_->getProjectPath(), file);
    EXPECT_FALSE(window_->isWindowModified());
}

TEST_F(MainWindowProject, AFileThatIsNotAProjectOfThisBuildChangesNothing)
{
    QFile text(path("notes.prj"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("just some notes\n");
    text.close();
    writeOtherDimension(path("other.prj"));
    const struct {
        const char* what;
        QString file;
        QString boxStart;
    } cases[] = {
        {"not an archive", path("notes.prj"), path("notes.prj") + " is not a project file"},
        {"another dimension", path("other.prj"), "The project dimension is "},
        {"missing", path("none.prj"), "Cannot find file " + path("none.prj")},
    };
    fill();
    window_->setProjectPath(path("current.prj"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BoxAnswers boxes;
        EXPECT_FALSE(window_->restoreProject(c.file, true, QString()));
        ASSERT_EQ(boxes.texts_.size(), 1);
        EXPECT_TRUE(boxes.texts_[0].startsWith(c.boxStart)) << boxes.texts_[0].toStdString();
        EXPECT_EQ(alpha_->value_, "first");
        EXPECT_EQ(alpha_->resets_, 0);
        EXPECT_EQ(terminal_->getSaveFileList().rowCount(), 1);
        EXPECT_EQ(window_->getProjectPath(), path("current.prj"));
    }
}

TEST_F(MainWindowProject, AFailedSaveKeepsTheOldFileAndSaysWhy)
{
    fill();
    const QString file = path("kept.prj");
    ASSERT_EQ(window_->saveProject(file, false), QString());
    const QByteArray before = bytesOf(file);
    beta_->value_ = QStringLiteral("new");
    beta_->failSave_ = true;
    const QString reason = window_->saveProject(file, false);
    EXPECT_TRUE(reason.contains("the disk is full")) << reason.toStdString();
    EXPECT_EQ(bytesOf(file), before);
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), QStringList({"kept.prj"}));
    // A folder that does not exist.
    EXPECT_FALSE(window_->saveProject(path("no/such/folder/p.prj"), false).isEmpty());
    EXPECT_EQ(window_->getProjectPath(), file);
}

TEST_F(MainWindowProject, TheRecentListHoldsTheNewestFirstWithoutDuplicates)
{
    const QStringList saves = {"a.prj", "b.prj", "a.prj", "c.prj"};
    for (const QString& s : saves)
        ASSERT_EQ(window_->saveProject(path(s), false), QString());
    EXPECT_EQ(window_->getRecentProjectsList(),
              QStringList({path("c.prj"), path("a.prj"), path("b.prj")}));
    for (int i = 0; i < KelvorMainWindow::recentProjectsLimit + 3; ++i)
        window_->addRecentProject(path(QStringLiteral("p%1.prj").arg(i)));
    EXPECT_EQ(window_->getRecentProjectsList().size(), KelvorMainWindow::recentProjectsLimit);
    EXPECT_EQ(window_->getRecentProjectsList().first(),
              path(QStringLiteral("p%1.prj").arg(KelvorMainWindow::recentProjectsLimit + 2)));
}

TEST_F(MainWindowProject, TheFileMenuHoldsTheProjectEntries)
{
    QStringList names;
    for (QAction* a : window_->getFileMenu()->actions())
        if (!a->objectName().isEmpty())
            names << a->objectName();
    EXPECT_EQ(names, QStringList({"NewProjectAction", "OpenProjectAction", "SaveProjectAction",
                                  "SaveProjectAsAction", "CloseProjectAction", "ExitAction"}));
    ASSERT_NE(window_->getRecentProjectsMenu(), nullptr);
    ASSERT_EQ(window_->saveProject(path("r.prj"), false), QString());
    Q_EMIT window_->getRecentProjectsMenu()->aboutToShow();
    ASSERT_EQ(window_->getRecentProjectsMenu()->actions().size(), 1);
    EXPECT_EQ(window_->getRecentProjectsMenu()->actions()[0]->text(), "&1 " + path("r.prj"));
}

TEST_F(MainWindowProject, TheEngineSavesAndOpensProjectsThroughTheWindow)
{
    fill();
    const QString file = path("engine.prj");
    EXPECT_EQ(GuiKernelInput::global_->saveProject(file, false, false), QString());
    EXPECT_TRUE(QFileInfo::exists(file));
    // Without a name the current project's path is used.
    alpha_->value_ = QStringLiteral("again");
    EXPECT_EQ(GuiKernelInput::global_->saveProject(QString(), false, false), QString());
    alpha_->value_.clear();
    EXPECT_EQ(GuiKernelInput::global_->restoreProject(file, false, QString()), QString());
    EXPECT_EQ(alpha_->value_, "again");
    BoxAnswers boxes;
    EXPECT_FALSE(GuiKernelInput::global_->restoreProject(path("none.prj"), false, QString())
                     .isEmpty());
    window_->setProjectPath(QString());
    EXPECT_FALSE(GuiKernelInput::global_->saveProject(QString(), false, false).isEmpty());
    EXPECT_EQ(GuiKernelInput::global_->saveProject(QString(), false, true), QString());
}

TEST_F(MainWindowProject, ModifiedFollowsTheWindowAndTheEngine)
{
    const struct {
        bool window;
        bool engineModel;
        bool engineProject;
        bool model;
        bool project;
    } cases[] = {
        {false, false, false, false, false},
        {true, false, false, false, true},
        {false, true, false, true, false},
        {false, false, true, false, true},
    };
    for (const auto& c : cases) {
        window_->setWindowModified(c.window);
        program_.kernel().modelChanged_ = c.engineModel;
        program_.kernel().projectChanged_ = c.engineProject;
        bool model = !c.model;
        bool project = !c.project;
        EXPECT_EQ(window_->isModified(&model, &project), c.model || c.project);
        EXPECT_EQ(model, c.model);
        EXPECT_EQ(project, c.project);
    }
    program_.kernel().modelChanged_ = false;
    program_.kernel().projectChanged_ = false;
    // A module's change marks the window; clearing its own mark leaves the window's.
    window_->setWindowModified(false);
    terminal_->setInternalModified(true);
    EXPECT_TRUE(window_->isWindowModified());
    terminal_->setInternalModified(false);
    EXPECT_TRUE(window_->isWindowModified());
}

// The File-menu commands ask before they drop unsaved changes: Cancel leaves everything as it
// was and shows no file dialog; Discard goes on without saving; Save writes the open project
// first. Open and New show their dialog with the engine's name in the title.
TEST_F(MainWindowProject, TheProjectCommandsAskBeforeTheyDropChanges)
{
    fill();
    const QString open = path("open.prj");
    const QString fresh = path("fresh.prj");
    ASSERT_EQ(window_->saveProject(open, false), QString());
    const QByteArray opened = bytesOf(open);
    const QString engine = KelvorApplication::getEngineName();
    const QString load = QStringLiteral("Load a %1 project file.").arg(engine);
    const QString create = QStringLiteral("Create a %1 project file.").arg(engine);
    enum Command { Open, New, Close };
    const struct {
        const char* what;
        Command command;
        QMessageBox::StandardButton answer;
        bool result;
        QString dialog; // the file dialog's title; none shows when empty
        QString value;  // Alpha's value afterwards ("changed": untouched)
        QString projectPath;
        QString written; // the value open.prj holds afterwards
    } cases[] = {
        {"open, cancelled", Open, QMessageBox::Cancel, false, {}, "changed", open, "first"},
        {"new, cancelled", New, QMessageBox::Cancel, false, {}, "changed", open, "first"},
        {"close, cancelled", Close, QMessageBox::Cancel, false, {}, "changed", open, "first"},
        {"open, discarded", Open, QMessageBox::Discard, true, load, "first", open, "first"},
        {"new, discarded", New, QMessageBox::Discard, true, create, "", fresh, "first"},
        {"close, discarded", Close, QMessageBox::Discard, true, {}, "", {}, "first"},
        {"close, saved first", Close, QMessageBox::Save, true, {}, "", {}, "changed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        {
            QFile f(open);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(opened);
        }
        QFile::remove(fresh);
        alpha_->value_ = QStringLiteral("changed");
        alpha_->resets_ = 0;
        window_->setProjectPath(open);
        window_->setModified(true);
        QStringList dialogs;
        kelvor::KelvorFileDialog::setScript([&](kelvor::KelvorFileDialog* d) {
            dialogs << d->windowTitle();
            // New is answered without the extension, which the filter adds.
            d->selectFile(c.command == Open ? open : path("fresh"));
            static_cast<QDialog*>(d)->accept();
        });
        QSignalSpy created(window_.get(), &KelvorMainWindow::createNewProject);
        BoxAnswers boxes(c.answer);
        const bool result = c.command == Open  ? window_->onFileOpen()
                            : c.command == New ? window_->onFileNew()
                                               : window_->onFileClose();
        EXPECT_EQ(result, c.result);
        ASSERT_EQ(boxes.texts_.size(), 1);
        EXPECT_EQ(boxes.texts_[0], "Save changes to the current project?");
        EXPECT_EQ(dialogs, c.dialog.isEmpty() ? QStringList() : QStringList{c.dialog});
        EXPECT_EQ(alpha_->value_, c.value);
        EXPECT_EQ(alpha_->resets_, c.result ? 1 : 0);
        EXPECT_EQ(window_->getProjectPath(), c.projectPath);
        EXPECT_EQ(window_->isWindowModified(), !c.result);
        EXPECT_EQ(created.size(), c.command == New && c.result ? 1 : 0);
        EXPECT_EQ(QFileInfo::exists(fresh), c.command == New && c.result);
        // What open.prj holds now, read into a module reset for it.
        window_->setModified(false);
        ASSERT_TRUE(window_->restoreProject(open, false, QString()));
        EXPECT_EQ(alpha_->value_, c.written);
    }
}

// The question before the program ends: the model and project question of the File menu
// (Save writes the open project first); Cancel keeps the program, nothing is asked without
// changes or in automatic-test mode.
TEST_F(MainWindowProject, EndingTheProgramAsksAboutUnsavedChanges)
{
    fill();
    const QString open = path("open.prj");
    const struct {
        const char* what;
        bool modelChanged;
        bool autoTest;
        QMessageBox::StandardButton answer;
        bool ends;
        QStringList questions;
        QString written; // Alpha's value in open.prj afterwards
    } cases[] = {
        {"nothing changed", false, false, QMessageBox::Cancel, true, {}, "first"},
        {"cancelled", true, false, QMessageBox::Cancel, false,
         {"Save changes to the current model?"}, "first"},
        {"discarded", true, false, QMessageBox::Discard, true,
         {"Save changes to the current model?"}, "first"},
        {"saved", true, false, QMessageBox::Save, true, {"Save changes to the current model?"},
         "changed"},
        {"automatic test", true, true, QMessageBox::Cancel, true, {}, "first"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        alpha_->value_ = QStringLiteral("first");
        ASSERT_EQ(window_->saveProject(open, false), QString());
        alpha_->value_ = QStringLiteral("changed");
        program_.kernel().modelChanged_ = c.modelChanged;
        GuiKernelInput::global_->setAutoTestMode(c.autoTest);
        BoxAnswers boxes(c.answer);
        EXPECT_EQ(window_->askToEndProgram(), c.ends);
        GuiKernelInput::global_->setAutoTestMode(false);
        program_.kernel().modelChanged_ = false;
        EXPECT_EQ(boxes.texts_, c.questions);
        EXPECT_EQ(alpha_->value_, "changed");
        ASSERT_TRUE(window_->restoreProject(open, false, QString()));
        EXPECT_EQ(alpha_->value_, c.written);
    }
}

// When the engine ends the program after a notice of the running command (a restore that left
// the model unusable), the notice shows in a box first; its plain quit, or a notice of an
// earlier command, shows nothing.
TEST_F(MainWindowProject, TheEnginesLastNoticeShowsBeforeItEndsTheProgram)
{
    const QString notice = QStringLiteral("'x' occurred during a restore.  Shutting down.");
    const struct {
        const char* what;
        bool notice;
        bool nextCommand; // a command starts between the notice and the quit
        bool autoTest;
        QStringList boxes;
    } cases[] = {
        {"plain quit", false, false, false, {}},
        {"after the notice", true, false, false, {notice}},
        {"the notice of an earlier command", true, true, false, {}},
        {"automatic test", true, false, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.notice)
            GuiKernelOutput::global_->promptNotice(notice);
        if (c.nextCommand)
            Q_EMIT GuiKernelInput::global_->processingNotice(true);
        GuiKernelInput::global_->setAutoTestMode(c.autoTest);
        BoxAnswers boxes;
        Q_EMIT GuiKernel::instance()->engineQuitNotice();
        GuiKernelInput::global_->setAutoTestMode(false);
        EXPECT_EQ(boxes.texts_, c.boxes);
        // A notice is shown once.
        BoxAnswers again;
        Q_EMIT GuiKernel::instance()->engineQuitNotice();
        EXPECT_EQ(again.texts_, QStringList());
    }
}

// The golden project file of this build's dimension (KELVOR_REGENERATE=1 rewrites it; a change
// of the layout needs a new version and a reader for the old one).
TEST_F(MainWindowProject, TheGoldenProjectFileKeepsOpening)
{
    const QString golden = QStringLiteral(MAINWINDOWPROJECT_TEST_DATA "/project-v1-%1d.prj")
                               .arg(ProjectSaveHeader().dimension_);
    if (std::getenv("KELVOR_REGENERATE")) {
        alpha_->value_ = QStringLiteral("golden alpha");
        beta_->value_ = QStringLiteral("golden beta");
        terminal_->getMutableSaveFileList().addFile(QStringLiteral("/golden/model.sav"));
        ASSERT_EQ(window_->saveProject(golden, false), QString());
        window_->resetProject(false);
    }
    ASSERT_TRUE(window_->restoreProject(golden, false, QString()));
    EXPECT_EQ(alpha_->value_, "golden alpha");
    EXPECT_EQ(beta_->value_, "golden beta");
    EXPECT_EQ(terminal_->getSaveFileList().getNames(), QStringList({"/golden/model.sav"}));
}

TEST_F(MainWindowProject, TheWorkspaceLayoutAndRecentListTravelWithTheProject)
{
    build(TestMainWindow::Workspace::tiled);
    TiledViewer* viewer = window_->getTiledViewer();
    WorkspaceDelegate* delegate = window_->getWorkspaceDelegate();
    ASSERT_TRUE(viewer && delegate);
    window_->resize(900, 700);
    window_->show();
    // Three tiles: A | (B above C), the focus in B, and two recent entries.
    QWidget* a = viewer->getFocusTile();
    ASSERT_EQ(viewer->addPlaceholderToFocusTile(TiledViewer::right), TiledViewer::success);
    QWidget* b = viewer->getFocusTile();
    ASSERT_EQ(viewer->addPlaceholderToFocusTile(TiledViewer::bottom), TiledViewer::success);
    QWidget* c = viewer->getFocusTile();
    viewer->setFocusTile(b);
    QCoreApplication::processEvents();
    viewer->root()->setSizes({300, 500});
    const QList<int> sizes = viewer->root()->sizes();
    const QStringList names = {a->objectName(), b->objectName(), c->objectName()};
    // Entries of contents that still exist (repopulating culls the list).
    PlotModule plots;
    plots.plotNames_ = QStringList{QStringLiteral("P2")};
    delegate->addMagicToMRU(QStringLiteral("Plot P2"));
    delegate->addMagicToMRU(QStringLiteral("Model"));
    const QString file = path("layout.prj");
    ASSERT_EQ(window_->saveProject(file, false), QString());
    const QByteArray bytes = bytesOf(file);
    const int layout = bytes.indexOf("Layout");
    EXPECT_TRUE(layout >= 0 && layout < bytes.indexOf("Info") &&
                bytes.indexOf("Info") < bytes.indexOf("MRUMagic") &&
                bytes.indexOf("MRUMagic") < bytes.indexOf("Panes"))
        << bytes.toStdString();

    // A new project: one empty tile and no recent entries.
    window_->resetProject(false);
    EXPECT_EQ(viewer->countTiles(), 1);
    delegate->reset();
    ASSERT_TRUE(window_->restoreProject(file, false, QString()));
    QCoreApplication::processEvents();
    EXPECT_EQ(viewer->countTiles(), 3);
    EXPECT_EQ(viewer->root()->sizes(), sizes);
    for (const QString& name : names)
        EXPECT_NE(viewer->dummyWidgets().peekWidget(name), nullptr) << name.toStdString();
    EXPECT_EQ(viewer->root()->orientation(), Qt::Horizontal);
    // Taking the old tiles apart entered nothing: the list is the saved one.
    EXPECT_EQ(std::vector<QString>(delegate->mru()),
              (std::vector<QString>{QStringLiteral("Model"), QStringLiteral("Plot P2")}));

    // A project written before the workspace had a layout opens with one empty tile.
    const QString golden = QStringLiteral(MAINWINDOWPROJECT_TEST_DATA "/project-v1-%1d.prj")
                               .arg(ProjectSaveHeader().dimension_);
    ASSERT_TRUE(window_->restoreProject(golden, false, QString()));
    EXPECT_EQ(viewer->countTiles(), 1);
    EXPECT_EQ(alpha_->value_, "golden alpha");
}

// A plot's page as the plot module makes it; its dock is named "Plot_" and the plot's name.
class LayoutPlotPage : public Page, public IPlotPage {
public:
    explicit LayoutPlotPage(const QString& name) : Page(nullptr), name_(name)
    {
        setPageTitle(name);
    }
    QString getTypeName() const override { return QStringLiteral("Plot"); }
    QList<QAction*> getToolbarActionList() override { return {}; }
    bool canClose() const override { return true; }
    bool hasProperties() const override { return true; }
    QString getName() const override { return name_; }
    QString name_;
};

TEST_F(MainWindowProject, ARestoredLayoutGetsItsPlotBackInItsTile)
{
    build(TestMainWindow::Workspace::tiled);
    TiledViewer* viewer = window_->getTiledViewer();
    window_->resize(900, 700);
    window_->show();
    PlotModule plots;
    plots.plotNames_ = QStringList{QStringLiteral("P2")};
    auto* page = new LayoutPlotPage(QStringLiteral("P2"));
    page->finishConstruction();
    auto* dock = new kelvor::KelvorDockWidget(page, window_.get());
    page->useDockWidget();
    dock->setObjectName(QStringLiteral("Plot_P2"));
    // placeholder | plot, the focus on the plot.
    ASSERT_EQ(viewer->addPlaceholderToFocusTile(TiledViewer::left), TiledViewer::success);
    QWidget* placeholder = viewer->getFocusTile();
    ASSERT_EQ(viewer->addPlaceholderToFocusTile(TiledViewer::right), TiledViewer::success);
    window_->addDockWidget(dock, nullptr, 0);
    viewer->removeTileWithWidget(*placeholder);
    QCoreApplication::processEvents();
    ASSERT_EQ(viewer->countTiles(), 2);
    ASSERT_EQ(window_->focusTile(), dock);
    const QString file = path("plot.prj");
    ASSERT_EQ(window_->saveProject(file, false), QString());

    // The new project hides the plot; the plot module keeps it for the restore.
    window_->resetProject(false);
    EXPECT_EQ(viewer->countTiles(), 1);
    EXPECT_EQ(plots.hidden_, QList<kelvor::KelvorDockWidget*>{dock});
    plots.hiddenPages_.insert(QStringLiteral("P2"), page);
    ASSERT_TRUE(window_->restoreProject(file, false, QString()));
    QCoreApplication::processEvents();
    EXPECT_EQ(viewer->countTiles(), 2);
    EXPECT_TRUE(viewer->isaTrackedWidget(*dock));
    EXPECT_EQ(window_->focusTile(), dock);
    EXPECT_EQ(window_->openedPlotsProject(), QStringList{"P2"});
    // Shown again, it is no recent entry.
    EXPECT_TRUE(window_->getWorkspaceDelegate()->mru().empty());
}

// The golden project file of a window with the tiled workspace: two tiles side by side and a
// recent entry (KELVOR_REGENERATE=1 rewrites it).
TEST_F(MainWindowProject, TheGoldenLayoutProjectKeepsOpening)
{
    build(TestMainWindow::Workspace::tiled);
    TiledViewer* viewer = window_->getTiledViewer();
    window_->resize(900, 700);
    window_->show();
    QCoreApplication::processEvents();
    const QString golden = QStringLiteral(MAINWINDOWPROJECT_TEST_DATA "/project-v1-layout-%1d.prj")
                               .arg(ProjectSaveHeader().dimension_);
    if (std::getenv("KELVOR_REGENERATE")) {
        ASSERT_EQ(viewer->addPlaceholderToFocusTile(TiledViewer::right), TiledViewer::success);
        QCoreApplication::processEvents();
        viewer->root()->setSizes({400, 498});
        window_->getWorkspaceDelegate()->addMagicToMRU(QStringLiteral("Model"));
        ASSERT_EQ(window_->saveProject(golden, false), QString());
        window_->resetProject(false);
    }
    ASSERT_TRUE(window_->restoreProject(golden, false, QString()));
    QCoreApplication::processEvents();
    EXPECT_EQ(viewer->countTiles(), 2);
    EXPECT_EQ(viewer->root()->orientation(), Qt::Horizontal);
    EXPECT_EQ(viewer->root()->sizes(), (QList<int>{400, 498}));
    EXPECT_EQ(std::vector<QString>(window_->getWorkspaceDelegate()->mru()),
              std::vector<QString>{QStringLiteral("Model")});
}

// The Open/Import dialog offers every registered type's masks, hands each chosen file to its
// type's handler (several at once: each told so), and names the files of no type in one
// warning, after the others went on.
TEST_F(MainWindowProject, OpenImportDispatchesByTypeAndRefusesUnknownFiles)
{
    for (const char* name : {"a.sav", "b.result", "c.zzz", "d.sav"})
        QFile(dir_.filePath(QLatin1String(name))).open(QIODevice::WriteOnly);
    auto names = [](const QStringList& paths) {
        QStringList out;
        for (const QString& p : paths)
            out << QFileInfo(p).fileName();
        return out;
    };
    // Through the dialog.
    QStringList filters;
    kelvor::KelvorFileDialog::setScript([&](kelvor::KelvorFileDialog* d) {
        filters = d->nameFilters();
        d->selectFile(QStringLiteral("\"a.sav\" \"b.result\""));
        static_cast<QDialog*>(d)->accept();
    });
    window_->KelvorMainWindow::onFileOpenItem();
    ASSERT_GE(filters.size(), 3);
    EXPECT_TRUE(filters.first().startsWith("All known files (") &&
                filters.first().contains("*.sav") && filters.first().contains("*.result"))
        << filters.first().toStdString();
    EXPECT_TRUE(filters.contains(
        "Saved State: Add (*.sav *.b3sav *.b2sav *.j3sav *.j2sav *.tmsav)"));
    EXPECT_EQ(filters.last(), "All files (*)");
    EXPECT_EQ(names(terminal_->getSaveFileList().getAllUnbrokenFiles()), QStringList{"a.sav"});
    EXPECT_EQ(names(terminal_->getResultFileList().getAllUnbrokenFiles()),
              QStringList{"b.result"});
    // What it does with the files chosen under a filter.
    const struct {
        QStringList files;
        QString filter;
        QStringList saves;
        QStringList results;
        const char* refused; // in the one warning; null: none
    } cases[] = {
        {{"c.zzz", "d.sav"}, "All files (*)", {"d.sav"}, {}, "c.zzz"},
        // The chosen type's filter decides, whatever the names.
        {{"c.zzz", "d.sav"},
         "Results File: Add (*.result *.b3result *.b2result *.j3result *.j2result *.tmresult)",
         {},
         {"c.zzz", "d.sav"},
         nullptr},
        {{}, "All files (*)", {}, {}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.files.join(' ').toStdString());
        terminal_->getMutableSaveFileList().clear();
        terminal_->getMutableResultFileList().clear();
        QStringList paths;
        for (const QString& f : c.files)
            paths << dir_.filePath(f);
        test::BoxCloser boxes;
        window_->openFiles(paths, c.filter);
        EXPECT_EQ(names(terminal_->getSaveFileList().getAllUnbrokenFiles()), c.saves);
        EXPECT_EQ(names(terminal_->getResultFileList().getAllUnbrokenFiles()), c.results);
        ASSERT_EQ(boxes.texts_.size(), c.refused ? 1 : 0);
        if (c.refused) {
            EXPECT_TRUE(boxes.texts_.first().contains(QLatin1String(c.refused)) &&
                        !boxes.texts_.first().contains("d.sav"))
                << boxes.texts_.first().toStdString();
        }
    }
}

} // namespace
