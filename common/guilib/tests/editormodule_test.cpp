// The editor module, offscreen, in the test main window (its workspace hands removed editor
// tiles to the module as the workspace's delegate does): which page shows a file as tiles
// close and reopen (parked pages, remembered selections), the data-file list's states, the
// checks of closeDataFileWidget, the project master file and Run Project (commands recorded by
// the fake engine behind the real kernel input object), command-line files, the project
// record, and new data files.
#include "guilib/src/editormodule.h"

#include "guihost/src/fakeprogram.h"
#include "guihost/src/testmainwindow.h"

#include "base/src/baseexception.h"
#include "guiengine/src/guikernelinput.h"
#include "guiengine/src/guikerneloutput.h"
#include "guiengine/src/guiprogram.h"
#include "guilib/src/datatextedit.h"
#include "guilib/src/editoroptionstab.h"
#include "guilib/src/editorpage.h"
#include "guilib/src/findreplacedialog.h"
#include "guilib/src/guikernel.h"
#include "guilib/src/highlightinfo.h"
#include "guilib/src/infopopup.h"
#include "guilib/src/infowidget.h"
#include "guilib/src/kelvorapplication.h"
#include "guilib/src/newdatafiledialog.h"
#include "guilib/src/terminalmodule.h"
#include "guilib/src/texteditdialog.h"
#include "shared/src/archive.h"
#include "shared/src/archivetraits.h"
#include "shared/src/stream.h"
#include "viewgrund/src/currentdirectory.h"
#include "viewgrund/src/kelvordockwidget.h"
#include "viewgrund/src/kelvorfiledialog.h"
#include "viewgrund/src/optionsdialog.h"
#include "viewgrund/src/pagesplitter.h"
#include "viewgrund/tests/suiteapplication.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QSaveFile>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtTest/QSignalSpy>
#include <QtGui/QClipboard>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QAction>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QScrollBar>

#include "guilib/tests/moduletestrecord.h"
#include "guilib/tests/qstringprint.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace kelvorxd;
using kelvor::Archive2;
using kelvor::FileData;
using kelvor::KelvorFileDialog;
using kelvor::Label;

// The helpers have names of their own, apart from the other tests of this folder that a
// unit compiles with this source.
namespace editormodule_test {
namespace {

// Answers every message box that shows while it lives with the next answer ("OK", "Cancel",
// "Yes", "Save", "Discard"; the box is rejected when none is left) and records each box's
// text.
class BoxAnswers {
public:
    // A message box blocks its caller in an event loop of its own, in which timers still fire. So
    // a timer looks for the active modal widget every 5 ms and presses the button from inside that
    // loop. The timer's lambda holds this object's address.
    explicit BoxAnswers(QStringList answers = {}) : answers_(std::move(answers))
    {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this]() {
            // Another modal widget, such as a file dialog, makes the cast null and is left alone;
            // its own script answers it.
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            // Recorded before the box is closed, so that a box without a planned answer is counted
            // too. Many tests check just the number of boxes.
            texts_ << box->text();
            // An empty answer, or one naming a button the box does not have, leaves the button
            // null, and the box is rejected below. EndingAsksAboutEveryPageWithUnsavedEdits relies
            // on this for a box without Cancel.
            const QString answer = answers_.isEmpty() ? QString() : answers_.takeFirst();
            QAbstractButton* button = nullptr;
            if (answer == QLatin1String("OK"))
                button = box->button(QMessageBox::Ok);
            else if (answer == QLatin1String("Cancel"))
                button = box->button(QMessageBox::Cancel);
            else if (answer == QLatin1String("Yes"))
                button = box->button(QMessageBox::Yes);
            else if (answer == QLatin1String("Save"))
                button = box->button(QMessageBox::Save);
            else if (answer == QLatin1String("Discard"))
                button = box->button(QMessageBox::Discard);
            if (button)
                button->click();
            else
                box->reject();
        });
        timer_.start();
    }
    // Public because tests read it while the object lives, and one clears it to drop the boxes of
    // its own setup.
    QStringList texts_;

private:
    QStringList answers_;
    QTimer timer_;
};

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
}

// Makes the folders above the file first, so a name such as "sub/a.dat" works. The ASSERT leaves
// this function alone; the calling test goes on, marked as failed.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// The module's record as the project file holds it: one object, "Editor".
std::string saveRecord(EditorModule* module)
{
    return test::saveRecord(module, "Editor");
}

void restoreRecord(EditorModule* module, const std::string& bytes)
{
    test::restoreRecord(module, "Editor", bytes);
}

// The application is shared by the suite, while each test gets its own folder, fake program,
// window and module. The module is made but not initialized here; tests that need its menus or the
// engine's notices call initialize() themselves or use EditorActionsTest.
class EditorModuleTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Set before the application starts, so that files moved to the trash during the suite
        // land in the temporary folder and not in the user's own trash.
        qputenv("XDG_DATA_HOME", QByteArray(trash().path().toLocal8Bit()));
        suite_.start("editormodule_test");
    }
    static void TearDownTestSuite() { suite_.stop(); }
    void SetUp() override
    {
        previousDir_ = QDir::currentPath();
        ASSERT_TRUE(dir_.isValid());
        // The current directory is changed before the window and the module exist, because project
        // files and the commands for the engine are formed relative to it.
        ASSERT_TRUE(kelvor::setCurrentDirectory(dir_.path()));
        // The fake program has to be in place before the module is made, as its kernel takes the
        // commands that the tests read back through commands().
        GuiProgram::global_->setProgram(&program_);
        GuiKernelInput::global_->setKernel(&program_.kernel());
        window_ = std::make_unique<test::TestMainWindow>();
        window_->resize(900, 600);
        window_->show();
        module_ = std::make_unique<EditorModule>();
    }
    // The order matters: the module goes before the window it was given, then the deletions still
    // pending are carried out, and only then are the engine pointers cleared, while program_ is
    // still alive.
    void TearDown() override
    {
        KelvorFileDialog::setScript({});
        module_.reset();
        window_.reset();
        // deleteLater() takes effect in an event loop, and none runs here. Sending the
        // DeferredDelete events by hand destroys the pages while the engine objects still exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        GuiKernelInput::global_->setKernel(nullptr);
        GuiProgram::global_->setProgram(nullptr);
        // The folder of dir_ is removed when the fixture is destroyed, after this function, so the
        // process must have left it by then.
        kelvor::setCurrentDirectory(previousDir_);
    }
    QString path(const QString& name) const { return dir_.filePath(name); }
    // Writes the file and returns its full path, which is the form the module's functions and the
    // list take. A second call with the same name overwrites it.
    QString touch(const QString& name, const QByteArray& text = "x = 1\n")
    {
        writeBytes(path(name), text);
        return path(name);
    }
    EditorPage* open(const QString& name)
    {
        // Null when the file could not be opened. getIfExists() also finds a parked page, so a
        // test that cares where the page is asks getPageIfFileOpen() or getPageIfCached().
        module_->openDataFile(path(name));
        return module_->getIfExists(path(name));
    }
    // The tile of the page leaves the workspace (the main window hides its dock).
    void closeTile(EditorPage* page) { window_->onHide(page->getKelvorDock()); }
    // The list's state of the file, or -1 when the list has no row for it. The -1 is this helper's
    // own, so that "not listed" can be compared like a state.
    int state(const QString& name) const
    {
        kelvor::FileListModel_DataFiles* list = module_->getDataFileNames();
        const int row = list->findRow(path(name));
        return row < 0 ? -1 : int(list->getState(row));
    }
    // Runs the pushed commands; the lines the engine got.
    QStringList commands()
    {
        // The queue is emptied by the event loop. At most 50 rounds are run, so a command that
        // stays in the queue fails the comparison and does not hang the test.
        for (int i = 0; i < 50 && GuiKernelInput::global_->queued() > 0; ++i)
            QCoreApplication::processEvents();
        QStringList out;
        for (const kelvor::InputLine& l : program_.kernel().processed_)
            out << l.text_;
        // Cleared after reading, so each call returns just the lines that came since the last one.
        program_.kernel().processed_.clear();
        return out;
    }

    static inline guitest::SuiteApplication<KelvorApplication> suite_;
    // Where files moved to the trash go, for the rest of the process: made by the suite,
    // not before main(), so the processes of the program's other tests make none.
    static QTemporaryDir& trash()
    {
        static QTemporaryDir dir;
        return dir;
    }
    // Declared before the window and the module, and so destroyed after them.
    test::FakeProgram program_;
    QTemporaryDir dir_;
    QString previousDir_;
    std::unique_ptr<test::TestMainWindow> window_;
    std::unique_ptr<EditorModule> module_;
};

TEST_F(EditorModuleTest, ClosingATileParksEditedPagesAndRemembersTheViewOfCleanOnes)
{
    // The first line has 400 characters, so that the view really can be scrolled to 40 in a window
    // 900 wide.
    const QByteArray longLine = QByteArray(400, 'a') + "\nsecond line\n";
    // The value also makes the file's name, case0.dat to case2.dat, so the cases do not meet each
    // other's pages or remembered views.
    enum Change { Edit, EditAndUndo, CaretAndScroll };
    struct Case {
        const char* name;
        Change change;
        int closedState; // the list's state once the tile has gone
        bool parked;
        int reopenedState;
    } cases[] = {
        {"edited", Edit, FileData::ClosedModified, true, FileData::Modified},
        {"edits undone (a redo history)", EditAndUndo, FileData::Closed, true, FileData::Opened},
        {"only caret and scroll", CaretAndScroll, FileData::Closed, false, FileData::Opened},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QStringLiteral("case%1.dat").arg(int(c.change));
        touch(name, longLine);
        EditorPage* page = open(name);
        ASSERT_TRUE(page);
        EXPECT_EQ(state(name), FileData::Opened);
        if (c.change == CaretAndScroll) {
            page->textEdit()->setSelection(3, 7);
            page->horizontalScrollToPos(40);
            // If the scroll had not taken place, the check after reopening would compare with a
            // view that was never there.
            ASSERT_EQ(page->horizontalScrollPos(), 40);
        } else {
            // Typed as key events, so the edit enters the undo history. Undoing it all leaves the
            // text clean but a redo history behind, which is the second case.
            QTest::keyClicks(page->textEdit(), QStringLiteral("zz"));
            if (c.change == EditAndUndo)
                while (page->canUndo())
                    page->undo();
        }
        // Turns null when the page is destroyed, which is how the test tells a parked page from
        // one that was thrown away.
        QPointer<EditorPage> kept = page;
        closeTile(page);
        // A page that is not parked is deleted later; this carries the deletion out, so that kept
        // can be trusted below.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(state(name), c.closedState);
        EXPECT_EQ(bool(kept), c.parked);
        EXPECT_EQ(module_->getPageIfCached(path(name)), c.parked ? page : nullptr);
        EXPECT_EQ(module_->getPageIfFileOpen(path(name)), nullptr);
        EXPECT_EQ(module_->getIfExists(path(name)), c.parked ? page : nullptr);
        // Parked and modified are two things: the page whose edits were undone is kept for its
        // redo history, but has nothing to save.
        EXPECT_EQ(module_->isPageModified(path(name)), c.change == Edit);

        // Opening takes a parked page out of the cache and back into the workspace. A page that
        // was thrown away is read from disk again and gets the remembered selection and scroll
        // position.
        EditorPage* again = open(name);
        ASSERT_TRUE(again);
        EXPECT_EQ(state(name), c.reopenedState);
        EXPECT_EQ(module_->getPageIfCached(path(name)), nullptr);
        EXPECT_EQ(module_->getPageIfFileOpen(path(name)), again);
        EXPECT_TRUE(window_->getWorkspace()->indexOf(again->getDock()) >= 0);
        if (c.parked) {
            EXPECT_EQ(again, page);
            EXPECT_EQ(again->canUndo(), c.change == Edit);
            EXPECT_EQ(again->canRedo(), c.change == EditAndUndo);
        } else {
            EXPECT_EQ(again->textEdit()->getSelection(), qMakePair(3L, 7L));
            EXPECT_EQ(again->horizontalScrollPos(), 40);
            // The remembered view was used up: a page made afresh starts at the top.
            QPointer<kelvor::KelvorDockWidget> dock = again->getKelvorDock();
            // The page is deleted directly and not through closeTile(), with the workspace out of
            // the window meanwhile, so that no new view is remembered. The dock is held by a
            // QPointer because the page's end may take it along; deleting null does nothing.
            window_->getWorkspace()->setParent(nullptr);
            delete again;
            delete dock.data();
            window_->getCentralSplitter()->insertWidget(0, window_->getWorkspace());
            EditorPage* fresh = open(name);
            ASSERT_TRUE(fresh);
            EXPECT_EQ(fresh->textEdit()->getSelection(), qMakePair(0L, 0L));
        }
    }
    // The page of the first case still has its edit, so the module as a whole is modified.
    EXPECT_TRUE(module_->isModified());
}

TEST_F(EditorModuleTest, ClosingWithControlTakesTheFileOffTheList)
{
    touch("kept.dat");
    touch("gone.dat");
    EditorPage* kept = open("kept.dat");
    EditorPage* gone = open("gone.dat");
    QTest::keyClicks(kept->textEdit(), QStringLiteral("edit"));
    QSignalSpy removed(module_.get(), &EditorModule::dataFileRemoved);
    // The test window reports Control as held, and the ASSERT makes sure of it. Without the key
    // the two closes would be ordinary ones and the files would stay on the list as closed.
    QTest::keyPress(window_.get(), Qt::Key_Control, Qt::ControlModifier);
    ASSERT_EQ(QGuiApplication::queryKeyboardModifiers(), Qt::ControlModifier);
    closeTile(kept);
    closeTile(gone);
    // Released as soon as both tiles are gone, because the key state belongs to the application
    // and would change what later closes do.
    QTest::keyRelease(window_.get(), Qt::Key_Control);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(state("kept.dat"), -1);
    EXPECT_EQ(state("gone.dat"), -1);
    EXPECT_EQ(removed.count(), 2);
    // The edited page left the cache but not the registry: it counts as open.
    EXPECT_EQ(module_->getPageIfCached(path("kept.dat")), nullptr);
    EXPECT_EQ(module_->getPageIfFileOpen(path("kept.dat")), kept);
    EXPECT_EQ(module_->getIfExists(path("gone.dat")), nullptr);
    // Opening it again shows the page with its edits; the list does not take it back.
    EXPECT_EQ(open("kept.dat"), kept);
    EXPECT_TRUE(kept->textEdit()->getText().startsWith(QStringLiteral("edit")));
    EXPECT_EQ(state("kept.dat"), -1);
}

TEST_F(EditorModuleTest, OpeningAnOpenFileOnlyMovesItsTile)
{
    touch("a.dat", "old text\n");
    touch("b.dat");
    EditorPage* a = open("a.dat");
    EditorPage* b = open("b.dat");
    // The unsaved edit shows whether opening the file again reads it anew: "new " would be lost.
    QTest::keyClicks(a->textEdit(), QStringLiteral("new "));
    QSignalSpy opened(window_.get(), &kelvor::MainWindow::fileOpened);
    EXPECT_EQ(open("a.dat"), a);
    // The editor holds the text with \r\n line ends although the file was written with \n. This
    // also shifts positions counted in the editor: the second line starts after both characters.
    EXPECT_EQ(a->textEdit()->getText(), QStringLiteral("new old text\r\n"));
    // The tile moves to the end, from index 0 to 1, and b.dat takes its place. No fileOpened
    // signal goes out, since nothing was opened.
    EXPECT_EQ(window_->getWorkspace()->indexOf(a->getDock()), 1);
    EXPECT_EQ(window_->getWorkspace()->indexOf(b->getDock()), 0);
    EXPECT_EQ(opened.count(), 0);
    // A path that differs in letter case is another file.
    touch("A.dat");
    // This needs a file system that keeps the letter case apart; elsewhere the touch above would
    // have overwritten a.dat.
    EditorPage* upper = open("A.dat");
    EXPECT_NE(upper, a);
    EXPECT_EQ(upper->fileName(), path("A.dat"));
    // A file that cannot be read places nothing.
    BoxAnswers boxes;
    EXPECT_EQ(open("missing.dat"), nullptr);
    EXPECT_EQ(boxes.texts_.size(), 1) << boxes.texts_.join("|").toStdString();
    EXPECT_EQ(state("missing.dat"), -1);
    // The tiles of a.dat, b.dat and A.dat; the missing file added none.
    EXPECT_EQ(window_->getWorkspace()->count(), 3);
}

TEST_F(EditorModuleTest, CloseDataFileWidgetRefusesWhatIsNoEditorTile)
{
    touch("one.dat");
    EditorPage* page = open("one.dat");
    // The edit puts the file in the state Modified. The loop checks that state after each refusal,
    // so a refusal that had already changed something would show.
    QTest::keyClicks(page->textEdit(), QStringLiteral("x"));
    auto* tile = new test::TestTilePage(QStringLiteral("Tile"));
    kelvor::KelvorDockWidget* tileDock = window_->addPage(tile);
    // A second page for the same file is not the registry's page for it.
    auto* twin = new EditorPage(module_->info_, path("one.dat"));
    auto* twinDock = new kelvor::KelvorDockWidget(twin, window_.get());
    QWidget plain;
    struct Case {
        const char* name;
        QWidget* widget;
        const char* error;
    } cases[] = {
        {"none", nullptr, "No widget for closeDataFileWidget"},
        {"no dock", &plain, "No widget for closeDataFileWidget"},
        {"no editor page", tileDock, "No page for closeDataFileWidget"},
        {"another page of the file", twinDock, "The pages differ in closeDataFileWidget"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            // Four ways of being refused, with three texts: a null widget and a plain one that is
            // no dock give the same message.
            module_->closeDataFileWidget(c.widget);
            ADD_FAILURE() << "no error";
        } catch (const Exception& e) {
            EXPECT_STREQ(e.what(), c.error);
        }
        EXPECT_EQ(state("one.dat"), FileData::Modified);
        EXPECT_EQ(module_->getPageIfFileOpen(path("one.dat")), page);
        // The page and its twin. A refused call must not have closed either.
        EXPECT_EQ(EditorPage::pageList().size(), 2);
    }
    // The twin's dock was never put in the workspace, so it is deleted by hand before the window
    // goes.
    delete twinDock;
}

TEST_F(EditorModuleTest, RemovingAndDeletingFiles)
{
    touch("edited.dat");
    touch("clean.dat");
    touch("listed.dat");
    EditorPage* edited = open("edited.dat");
    open("clean.dat");
    QTest::keyClicks(edited->textEdit(), QStringLiteral("x"));
    // Put on the list without a page, and not touched afterwards, so it must be the one name left
    // at the end.
    module_->getDataFileNames()->addFile(path("listed.dat"));
    QSignalSpy removed(module_.get(), &EditorModule::dataFileRemoved);

    // Takes the row off the list and no more: the page stays open with its edit and the file stays
    // on disk.
    module_->removeDataFile(path("edited.dat"));
    EXPECT_EQ(state("edited.dat"), -1);
    EXPECT_EQ(module_->getPageIfFileOpen(path("edited.dat")), edited);
    EXPECT_TRUE(QFileInfo::exists(path("edited.dat")));
    // A path that is not listed is passed over without a signal, so the count stays at 1.
    module_->removeDataFile(path("nowhere.dat"));
    EXPECT_EQ(removed.count(), 1);

    {
        BoxAnswers boxes({"Cancel"});
        module_->deleteDataFile(path("clean.dat"));
        ASSERT_EQ(boxes.texts_.size(), 1);
        EXPECT_EQ(
            boxes.texts_[0],
            QStringLiteral("Are you sure you want to delete the file %1?").arg(path("clean.dat")));
        EXPECT_EQ(state("clean.dat"), FileData::Opened);
        EXPECT_TRUE(QFileInfo::exists(path("clean.dat")));
    }
    {
        BoxAnswers boxes({"Yes"});
        // After Yes the row, the page and the file itself all go. The page is deleted later, so
        // the pending deletions are carried out before getIfExists() is asked.
        module_->deleteDataFile(path("clean.dat"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(state("clean.dat"), -1);
        EXPECT_FALSE(QFileInfo::exists(path("clean.dat")));
        EXPECT_EQ(module_->getIfExists(path("clean.dat")), nullptr);
        // A file the list does not hold is not asked about.
        module_->deleteDataFile(path("listed-not.dat"));
        EXPECT_EQ(boxes.texts_.size(), 1);
    }
    // One signal for edited.dat, taken off the list, and one for clean.dat, deleted. The cancelled
    // deletion and the two unlisted names sent none.
    EXPECT_EQ(removed.count(), 2);
    EXPECT_EQ(module_->getDataFileNames()->getNames(), QStringList{path("listed.dat")});
}

TEST_F(EditorModuleTest, TheMasterFileCallsTheMastersOrThePrivateOne)
{
    const QString none = QStringLiteral("<none>");
    // The rule behind the rows: with one master file that file is called, even if a private one is
    // there. With several, the private file alone is called if present, otherwise each of them in
    // the order of the list, so master2.dat can come first.
    struct Case {
        const char* name;
        QStringList listed; // the data-file list's rows
        bool privatePresent;
        QString project;  // the project file, relative to the folder; empty: no project path
        QString expected; // projectmaster.dat afterwards
        int warnings;
    } cases[] = {
        {"one master", {"master1.dat", "other.dat"}, true, "", "program call \"master1.dat\"\n", 0},
        {"two and a private one",
         {"master1.dat", "master2.dat"},
         true,
         "p/x.prj",
         "program call \"master-private.dat\"\n",
         0},
        {"two",
         {"master2.dat", "master1.dat"},
         false,
         "",
         "program call \"master2.dat\"\nprogram call \"master1.dat\"\n",
         0},
        {"none", {"other.dat"}, false, "", none, 0},
        {"unwritable", {"master1.dat"}, false, "missing/x.prj", none, 1},
        {"a double quote", {"master\"x.dat"}, false, "", "program call 'master\"x.dat'\n", 0},
        {"both quotes", {"master\"x'.dat"}, false, "", none, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        ASSERT_TRUE(kelvor::setCurrentDirectory(folder.path()));
        // Only the folder "p" is made. The project path "missing/x.prj" therefore leads to a
        // folder that is not there, which makes the master file impossible to write.
        QDir(folder.path()).mkpath(QStringLiteral("p"));
        // The master file lies beside the project file, or in the current directory when the
        // project has no path.
        const QString projectFolder = c.project.isEmpty()
                                          ? folder.path()
                                          : QFileInfo(folder.filePath(c.project)).absolutePath();
        if (c.privatePresent)
            writeBytes(projectFolder + QStringLiteral("/master-private.dat"), "x");
        // The path is set before files are added, because adding a master file already updates the
        // project master file.
        window_->setProjectPath(c.project.isEmpty() ? QString() : folder.filePath(c.project));
        module_->getDataFileNames()->clear();
        BoxAnswers boxes;
        for (const QString& name : c.listed)
            module_->getDataFileNames()->addFile(folder.filePath(name));
        // Adding the files can already have brought up warnings; they are dropped so that the
        // count covers the explicit update below alone.
        boxes.texts_.clear();
        // A name with a double quote is written in single quotes. One with both kinds cannot be
        // quoted either way, so the user is warned and no file is written.
        module_->updateProjectMasterFile();
        const QString master = projectFolder + QStringLiteral("/projectmaster.dat");
        EXPECT_EQ(boxes.texts_.size(), c.warnings) << boxes.texts_.join("|").toStdString();
        if (c.warnings) {
            EXPECT_TRUE(boxes.texts_.last().contains(QStringLiteral("master")))
                << boxes.texts_.last().toStdString();
        }
        QStringList asked;
        // Asked as the engine's input object asks, by a signal that carries a list for the answer.
        // Without a master file the answer is one empty string, not an empty list.
        Q_EMIT GuiKernelInput::global_->getProjectMasterFileNameSignal(&asked);
        if (c.expected == none) {
            EXPECT_FALSE(QFileInfo::exists(master));
            EXPECT_EQ(asked, QStringList{QString()});
            // Running such a project shows one more box after the warnings counted above, and the
            // engine gets no command.
            module_->onExecuteProjectNow(false);
            ASSERT_EQ(boxes.texts_.size(), c.warnings + 1);
            EXPECT_EQ(boxes.texts_.last(),
                      QStringLiteral("No master data files are present.\nMaster data files must "
                                     "begin with \"master\" as the first six characters of the "
                                     "file name."));
            EXPECT_EQ(commands(), QStringList());
        } else {
            EXPECT_EQ(bytesOf(master), c.expected.toUtf8());
            EXPECT_EQ(asked, QStringList{master});
        }
    }
}

TEST_F(EditorModuleTest, RunProjectSavesEveryPageThenCallsTheMasterFile)
{
    touch("master.dat");
    touch("open.dat");
    touch("parked.dat");
    EditorPage* open1 = open("open.dat");
    EditorPage* parked = open("parked.dat");
    QTest::keyClicks(open1->textEdit(), QStringLiteral("a"));
    QTest::keyClicks(parked->textEdit(), QStringLiteral("b"));
    // The edited page is parked by this, so the run has to save a page that has no tile as well.
    closeTile(parked);
    ASSERT_EQ(module_->getPageIfCached(path("parked.dat")), parked);
    module_->getDataFileNames()->addFile(path("master.dat"));
    // Adding master.dat to the list was enough to have the project master file written;
    // updateProjectMasterFile() is not called here.
    ASSERT_EQ(module_->getProjectMasterFileName(), path("projectmaster.dat"));
    // The main window's request.
    Q_EMIT window_->executeProjectNow(true);
    EXPECT_EQ(bytesOf(path("open.dat")), "ax = 1\n");
    EXPECT_EQ(bytesOf(path("parked.dat")), "bx = 1\n");
    // Saving does not bring the parked page back: the state goes from modified and closed to
    // closed.
    EXPECT_EQ(state("parked.dat"), FileData::Closed);
    // The command names the file relative to the current directory, which is the project's folder
    // here.
    EXPECT_EQ(commands(), QStringList{"program call \"projectmaster.dat\" suppress"});
    module_->onExecuteProjectNow(false);
    EXPECT_EQ(commands(), QStringList{"program call \"projectmaster.dat\""});
}

TEST_F(EditorModuleTest, CommandLineDataFilesAreOpenedAndTheRestReturned)
{
    touch("x.dat");
    touch("x.DAT");
    touch("run.dat");
    touch("b.b3edat");
    // A name right after "-test" or "call" belongs to that word and is returned with it: run.dat,
    // and one of the two b.b3edat. The other b.b3edat and x.dat are opened. x.DAT exists but is
    // returned, since the letter case of the extension counts.
    const QStringList rest = module_->processArguments(
        {"-test", "run.dat", "x.dat", "x.DAT", "call", "b.b3edat", "b.b3edat", "other"});
    EXPECT_EQ(rest, (QStringList{"-test", "run.dat", "x.DAT", "call", "b.b3edat", "other"}));
    QStringList opened;
    for (EditorPage* page : EditorPage::pageList())
        opened << QFileInfo(page->fileName()).fileName();
    EXPECT_EQ(opened, (QStringList{"x.dat", "b.b3edat"}));
}

TEST_F(EditorModuleTest, TheRecordRoundTripsAndOlderRecordsOpenTheirFiles)
{
    touch("one.dat");
    touch("two.dat");
    EditorPage* one = open("one.dat");
    open("two.dat");
    // This file is not on disk. The list takes the path all the same, and the record has to bring
    // it back.
    module_->getDataFileNames()->addFile(path("listed.dat"));
    QTest::keyClicks(one->textEdit(), QStringLiteral("a"));
    EXPECT_EQ(module_->getProjectFileList().size(), 3);
    EXPECT_EQ(module_->getProjectFileList().value(path("one.dat")).state_, FileData::Modified);
    EXPECT_EQ(module_->getProjectFileList().value(path("one.dat")).type_, QStringLiteral("Edit"));
    // Saving the record has a side effect that the checks below rely on: it writes the edited
    // pages to their files.
    const std::string bytes = saveRecord(module_.get());
    // Saving writes every edited page and settles the modified state.
    EXPECT_EQ(bytesOf(path("one.dat")), "ax = 1\n");
    EXPECT_FALSE(module_->isModified());
    // The label is still written, although the files under it are opened only from older records.
    EXPECT_NE(bytes.find("OpenFiles"), std::string::npos);

    // Restoring resets the editor first, then takes the list back; no page opens.
    restoreRecord(module_.get(), bytes);
    // The restore drops the pages of the reset editor by a later deletion, so this runs before
    // asking that no page is left.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(module_->getDataFileNames()->getNames(),
              (QStringList{path("one.dat"), path("two.dat"), path("listed.dat")}));
    EXPECT_EQ(module_->getIfExists(path("one.dat")), nullptr);
    EXPECT_EQ(module_->getIfExists(path("two.dat")), nullptr);

    // An older record: rows with empty paths are dropped, "OpenFiles" names are opened.
    kelvor::FileListModel_DataFiles old(QStringLiteral("Data Files"), nullptr, 1);
    old.addFile(QString());
    old.addFile(path("one.dat"));
    old.addFile(QString());
    struct OldRecord {
        const kelvor::FileListModel_DataFiles* list;
        QStringList open;
        // Writes the labels in the order of the older record: the list, the array of open files,
        // then a single name that the module is expected to pass over.
        void save(Archive2& a) const
        {
            list->saveAs(a, "DataFiles");
            a.saveLabel("OpenFiles");
            a.addDivider();
            {
                // The array is closed when this object goes out of scope, so the inner block has
                // to end before the next value is written.
                Archive2::ArraySave files(a, uint64_t(open.size()), Archive2::Type::QString,
                                          Archive2::Auto);
                for (const QString& name : open)
                    a.save(Label(), name);
            }
            a.addCount();
            a.save("OpenFile", QStringLiteral("ignored"));
        }
    };
    shared::StreamBuffer buffer;
    {
        // The archive lives in a block of its own, so that it is finished before the buffer's
        // bytes are read below.
        Archive2 a(buffer, Archive2::State::Save, Archive2::Text, Archive2::Project);
        a.init();
        a.saveObj("Editor", OldRecord{&old, {path("one.dat"), path("two.dat")}});
        a.cleanup();
    }
    restoreRecord(module_.get(), buffer.data());
    // The empty rows are gone. two.dat was not among the saved rows; it joined the list because
    // its page was opened.
    EXPECT_EQ(module_->getDataFileNames()->getNames(),
              (QStringList{path("one.dat"), path("two.dat")}));
    EXPECT_TRUE(module_->getPageIfFileOpen(path("one.dat")));
    EXPECT_TRUE(module_->getPageIfFileOpen(path("two.dat")));
    EXPECT_FALSE(module_->isModified());
}

TEST_F(EditorModuleTest, ResettingTheProjectDiscardsParkedPagesAndRememberedViews)
{
    touch("edited.dat");
    touch("clean.dat");
    EditorPage* edited = open("edited.dat");
    EditorPage* clean = open("clean.dat");
    QTest::keyClicks(edited->textEdit(), QStringLiteral("unsaved"));
    // A view that an ordinary close would remember. After the reset the file has to open at the
    // start again.
    clean->textEdit()->setSelection(2, 4);
    // A master file gives the project a master file name, which the reset must clear too.
    module_->getDataFileNames()->addFile(path("master.dat"));
    ASSERT_FALSE(module_->getProjectMasterFileName().isEmpty());
    module_->resetProject(false);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(EditorPage::pageList().isEmpty());
    EXPECT_EQ(module_->getDataFileNames()->rowCount(), 0);
    EXPECT_TRUE(module_->getProjectMasterFileName().isEmpty());
    // The unsaved text is dropped without a question and not written: the file still has its first
    // contents.
    EXPECT_EQ(bytesOf(path("edited.dat")), "x = 1\n");
    EditorPage* again = open("clean.dat");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->textEdit()->getSelection(), qMakePair(0L, 0L));
}

// The next new-data-file dialog: what it offered, then chooses the name (empty: cancel).
struct NewDialogAnswer {
    QString offered;
    QStringList filters;
    QString message;
    // -1 while the dialog shows no message. Otherwise the message's column in the dialog's grid,
    // to be compared with columnsBefore, the index of the last column; the two are equal when the
    // message stands to the right of everything else.
    int messageColumn = -1;
    int columnsBefore = -1;
    QString title;
};

// Sets the function that handles the next file dialog in place of a user. It keeps the pointer
// seen, so the struct has to live until the dialog has run.
void answerNewDialog(NewDialogAnswer* seen, const QString& name)
{
    KelvorFileDialog::setScript([seen, name](KelvorFileDialog* d) {
        if (auto* edit = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            seen->offered = edit->text();
        seen->filters = d->nameFilters();
        seen->title = d->windowTitle();
        // The label is there only when newDataFile() was given a message, so the fields for it
        // keep their defaults in the other cases.
        if (auto* label = d->findChild<QLabel*>(QStringLiteral("NewDataFileMessage"))) {
            seen->message = label->text();
            auto* grid = qobject_cast<QGridLayout*>(d->layout());
            int row = 0, column = 0, rows = 0, columns = 0;
            grid->getItemPosition(grid->indexOf(label), &row, &column, &rows, &columns);
            seen->messageColumn = column;
            seen->columnsBefore = grid->columnCount() - 1;
        }
        if (name.isEmpty()) {
            d->reject();
            return;
        }
        d->selectFile(name);
        // accept() is not public in QFileDialog, but it is in QDialog. It is virtual, so the call
        // through the base still runs the dialog's own checks, such as the overwrite question.
        static_cast<QDialog*>(d)->accept();
    });
}

TEST_F(EditorModuleTest, ANewDataFileIsWrittenWithTheHeaderAtOnce)
{
    module_->info_->setHeaderText(QStringLiteral("; header\n"));
    // data1.dat is taken, so the dialog offers data2.dat. The cases make no file of that pattern,
    // which keeps the offer the same for all of them.
    touch("data1.dat");
    touch("taken.dat", "old contents\n");
    struct Case {
        const char* name;
        QString chosen;    // empty: the dialog is cancelled
        QString answer;    // to the overwrite question
        QString file;      // the file written
        QByteArray onDisk; // its bytes afterwards
        bool created;
    } cases[] = {
        {"a new name", "fresh.dat", "", "fresh.dat", "; header\n", true},
        {"no extension: the filter's", "plain", "", "plain.dat", "; header\n", true},
        {"cancelled", "", "", "", "", false},
        {"an existing file, cancelled", "taken.dat", "Cancel", "taken.dat", "old contents\n",
         false},
        {"an existing file, replaced", "taken.dat", "OK", "taken.dat", "; header\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewDialogAnswer seen;
        answerNewDialog(&seen, c.chosen);
        // For a case that expects no question the single answer is an empty string: a box that
        // does show is rejected, but counted, and the count below fails.
        BoxAnswers boxes(QStringList{c.answer});
        EditorPage* page = module_->newDataFile();
        EXPECT_EQ(seen.title, QStringLiteral("Add New Data File"));
        EXPECT_EQ(seen.offered, QStringLiteral("data2.dat"));
        ASSERT_EQ(seen.filters.size(), 2);
        EXPECT_TRUE(seen.filters[0].startsWith(QStringLiteral("Data files (*.dat *.edat ")));
        EXPECT_EQ(seen.filters[1], QStringLiteral("Any files (*)"));
        EXPECT_TRUE(seen.message.isEmpty());
        EXPECT_EQ(bool(page), c.created);
        EXPECT_EQ(boxes.texts_.size(), c.answer.isEmpty() ? 0 : 1);
        // Nothing was chosen, so there is no file to look at.
        if (c.file.isEmpty())
            continue;
        EXPECT_EQ(bytesOf(path(c.file)), c.onDisk);
        if (page) {
            EXPECT_EQ(page->fileName(), path(c.file));
            EXPECT_EQ(state(c.file), FileData::Opened);
            // The header is already on disk when the page appears, so a new file does not start
            // out as modified.
            EXPECT_FALSE(page->isEditorModified());
            EXPECT_TRUE(window_->getWorkspace()->indexOf(page->getDock()) >= 0);
        }
    }

    // A caption and a message: the message in a column of its own, after the others. Without
    // the engine wrapper the dialog offers text files.
    NewDialogAnswer seen;
    // The empty name cancels the dialog; what it offered is all that is wanted here.
    answerNewDialog(&seen, QString());
    GuiKernel* kernel = GuiKernel::global_;
    // Taken away for this one call and put back right after it, before the checks, because the
    // wrapper is shared with the tests that follow.
    GuiKernel::global_ = nullptr;
    EXPECT_EQ(module_->newDataFile(QStringLiteral("Caption"), QStringLiteral("Pick one")), nullptr);
    GuiKernel::global_ = kernel;
    EXPECT_EQ(seen.filters, (QStringList{"Text files (*.txt)", "Any files (*)"}));
    EXPECT_EQ(seen.title, QStringLiteral("Caption"));
    EXPECT_EQ(seen.message, QStringLiteral("Pick one"));
    EXPECT_GT(seen.messageColumn, 0);
    EXPECT_EQ(seen.messageColumn, seen.columnsBefore);
}

} // namespace

namespace {

// Compared word for word with the exception's text, for data files and Python files alike.
const char* const continuationText =
    "Statement for evaluation cannot end with a continuation character.";

TEST_F(EditorModuleTest, RunSavesEveryPageThenCallsTheFileByItsRelativePath)
{
    QTemporaryDir elsewhere;
    // A folder beside the current one, so the relative path in the command has to climb out with
    // "..".
    const QString outside = QDir(elsewhere.path()).filePath(QStringLiteral("b.dat"));
    writeBytes(outside, "x = 1\n");
    struct Case {
        const char* name;
        QString file; // absolute
        QString command;
    } cases[] = {
        {"a sub-folder", touch("sub/a.dat"), "program call \"sub/a.dat\""},
        {"outside the current directory", outside,
         "program call \"" + QDir(dir_.path()).relativeFilePath(outside) + "\""},
        {"a double quote", touch("q\"x.dat"), "program call 'q\"x.dat'"},
        {"both quotes", touch("q\"x'.dat"), ""},
    };
    touch("other.dat");
    EditorPage* other = open("other.dat");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        module_->openDataFile(c.file);
        EditorPage* page = module_->getIfExists(c.file);
        ASSERT_TRUE(page);
        QTest::keyClicks(page->textEdit(), QStringLiteral("a"));
        // The other page gets a new edit in each pass as well, so each run has something to save
        // besides the page it runs.
        QTest::keyClicks(other->textEdit(), QStringLiteral("b"));
        if (c.command.isEmpty()) {
            // A name with both kinds of quotes cannot be written into a command. The error comes
            // before anything is saved, so the page is still modified and the engine gets nothing.
            EXPECT_THROW(page->execute(), Exception);
            EXPECT_TRUE(page->isEditorModified());
            EXPECT_EQ(commands(), QStringList());
            continue;
        }
        page->execute();
        // Both pages are on disk before the command runs.
        EXPECT_FALSE(page->isEditorModified());
        EXPECT_FALSE(other->isEditorModified());
        EXPECT_EQ(bytesOf(c.file).left(1), "a");
        EXPECT_EQ(commands(), QStringList{c.command});
    }
    // One "b" from each of the three passes that ran. The caret stays behind the typed letter, so
    // they stand side by side.
    EXPECT_TRUE(bytesOf(path("other.dat")).startsWith("bbb"));
}

TEST_F(EditorModuleTest, RunSelectionQueuesTheSelectedStatements)
{
    // In a data file each line is a statement of its own and is cut at the first ';' outside a
    // string. A Python selection is one statement: "python " goes in front and its lines are
    // joined with " ..." and a line end.
    struct Case {
        const char* name;
        const char* file;
        QString text;
        QStringList queued;
        bool refused;
    } cases[] = {
        {"three lines, a comment cut",
         "s.dat",
         "a 1\nb 2 ; note ; more\nc 3",
         {"a 1", "b 2 \n", "c 3"},
         false},
        {"a ';' inside a string",
         "s.dat",
         "model title \"a;b\" ; c",
         {"model title \"a;b\" \n"},
         false},
        {"blank lines after the last statement go too",
         "s.dat",
         "a 1\n   \n",
         {"a 1", "   "},
         false},
        {"a last line continued", "s.dat", "a 1\nzone create ...", {}, true},
        {"a last line ending with &", "s.dat", "zone create &  \n  ", {}, true},
        {"a continuation before the comment", "s.dat", "zone create ... ; more", {}, true},
        {"only empty lines", "s.dat", "\n\n\n", {}, false},
        {"a Python block",
         "s.py",
         "for i in range(3):\n    print(i)",
         {"python for i in range(3): ...\n    print(i)"},
         false},
        {"one Python line", "s.py", "x = 1", {"python x = 1"}, false},
        {"a Python last line with ...", "s.py", "x = 1\ny = (2 ... 3)", {}, true},
    };
    touch("s.dat");
    touch("s.py");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The file is already open after the first case, so this returns the same page, and
        // setText() replaces what the case before left in it.
        EditorPage* page = open(QString::fromLatin1(c.file));
        ASSERT_TRUE(page);
        page->setText(c.text);
        page->textEdit()->selectAll();
        if (c.refused) {
            try {
                // The last statement is looked at after its comment is cut and blank lines behind
                // it are passed over, so "zone create &" is refused although a line of spaces
                // follows it.
                page->runSelection();
                ADD_FAILURE() << "not refused";
            } catch (const Exception& e) {
                EXPECT_STREQ(e.what(), continuationText);
            }
        } else {
            page->runSelection();
        }
        // A refused selection leaves the queue empty: "a 1" in the case of the continued last line
        // is not sent ahead of the error.
        EXPECT_EQ(commands(), c.queued);
    }
}

TEST_F(EditorModuleTest, AnEngineErrorSelectsThePlaceItNames)
{
    // Fifteen lines of the same length, with the number padded to two digits, so that one value of
    // length serves for the end of each line.
    QByteArray text;
    for (int i = 1; i <= 15; ++i)
        text += QStringLiteral("line %1 abcdefghijklmnopqrstuvwxyz\n")
                    .arg(i, 2, 10, QLatin1Char('0'))
                    .toUtf8();
    const QString run = touch("run.dat", text);
    const QString fn = touch("fn.tvs", text);
    const QString unlisted = touch("unlisted.dat", text);
    // run.dat and fn.tvs are listed but not open. unlisted.dat stays off the list, so an error
    // that names it must not open a page.
    module_->getDataFileNames()->addFile(run);
    module_->getDataFileNames()->addFile(fn);
    const int length = int(QByteArray("line 01 abcdefghijklmnopqrstuvwxyz").size());
    struct Case {
        const char* name;
        QString error;
        QString file; // the signal's own
        int line;
        bool expected;
        QString selectedIn; // empty: no page is touched
        int selectedLine;
        // The message counts columns from 1 and the selection from 0: "columns 5 to 9" becomes 4
        // and 8, and "column 14" becomes 13 up to the line's end.
        int from, to; // columns of the selection, to -1: the line's end
    } cases[] = {
        {"the kernel's place",
         "Unknown command.\n    While processing line 12 of source " + run + ".", run, 1, false,
         run, 12, 0, -1},
        {"columns", "bad\nx While executing line 7 columns 5 to 9 of source " + fn + ".", run, 1,
         false, fn, 7, 4, 8},
        {"one column", "x While compiling line 3 column 14 of source " + fn + ".", run, 1, false,
         fn, 3, 13, -1},
        {"a marker at the line's start", "While processing line 4 of source " + fn + ".", run, 6,
         false, run, 6, 0, -1},
        {"an unlisted source: the signal's place",
         "x\n    While processing line 5 of source " + unlisted + ".", run, 8, false, run, 8, 0,
         -1},
        {"only the first place counts",
         "    While processing line 5 of source " + unlisted +
             ".\n    While processing line 9 of source " + fn + ".",
         run, 10, false, run, 10, 0, -1},
        {"nothing listed", "    While processing line 5 of source " + unlisted + ".", unlisted, 5,
         false, "", 0, 0, 0},
        {"an expected error", "    While processing line 12 of source " + run + ".", run, 12, true,
         "", 0, 0, 0},
        {"a function's own line",
         "Bad.\n    In function f at line 9 of source " + fn +
             ".\n    While processing line 2 of source " + run + ".",
         run, 2, false, fn, 9, 0, -1},
        {"an unlisted function: the calling line",
         "Bad.\n    In function f at line 9 of source " + unlisted +
             ".\n    While processing line 2 of source " + run + ".",
         run, 2, false, run, 2, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Pages opened by earlier cases stay open, so their selections are cleared first. A
        // selection found afterwards then belongs to this case.
        for (EditorPage* page : EditorPage::pageList())
            page->textEdit()->setSelection(0, 0);
        // Sent as the engine's output object sends it. An expected error selects nothing, even
        // with a listed file named in it.
        Q_EMIT GuiKernelOutput::global_->errorSignal(c.error, c.line, c.file, c.expected);
        for (EditorPage* page : EditorPage::pageList()) {
            const QPair<long, long> selection = page->textEdit()->getSelection();
            if (page->fileName() != c.selectedIn) {
                EXPECT_EQ(selection, qMakePair(0L, 0L)) << page->fileName().toStdString();
                continue;
            }
            const long start = page->textEdit()->linePosition(c.selectedLine - 1);
            EXPECT_EQ(selection, qMakePair(start + c.from, start + (c.to < 0 ? length : c.to)));
        }
        if (!c.selectedIn.isEmpty()) {
            EXPECT_TRUE(module_->getPageIfFileOpen(c.selectedIn));
        }
        EXPECT_EQ(module_->getIfExists(unlisted), nullptr);
    }
}

TEST_F(EditorModuleTest, ATagBringsAParkedPageBackAndGivesTheFocusBack)
{
    const QString file = touch("tag.dat", "one\ntwo\nthree\n");
    EditorPage* page = open("tag.dat");
    QTest::keyClicks(page->textEdit(), QStringLiteral("edit "));
    closeTile(page);
    ASSERT_EQ(module_->getPageIfCached(file), page);
    // Stands for the console's input line, which has the focus when a tag is picked.
    auto* prompt = new QLineEdit(window_.get());
    prompt->show();
    // Offscreen no window becomes active by itself, and without an active window focusWidget() is
    // null.
    QApplication::setActiveWindow(window_.get());
    prompt->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), prompt);
    module_->onTagInEditor(file, 3, -1, -1);
    EXPECT_EQ(module_->getPageIfFileOpen(file), page);
    EXPECT_TRUE(window_->getWorkspace()->indexOf(page->getDock()) >= 0);
    // The undo history is still there, so the parked page itself came back and the file was not
    // read again.
    EXPECT_TRUE(page->canUndo());
    const long start = page->textEdit()->linePosition(2);
    EXPECT_EQ(page->textEdit()->getSelection(), qMakePair(start, start + 5));
    EXPECT_EQ(QApplication::focusWidget(), prompt);
    // A file not open yet is opened for the tag.
    const QString fresh = touch("fresh.dat", "a\nb\n");
    module_->onTagInEditor(fresh, 2, 1, -1);
    ASSERT_TRUE(module_->getPageIfFileOpen(fresh));
    EXPECT_EQ(module_->getPageIfFileOpen(fresh)->textEdit()->getSelection(), qMakePair(3L, 4L));
}

TEST_F(EditorModuleTest, FilesTheEngineReadsJoinTheList)
{
    // The fixture leaves the module uninitialized; here it is set up with the window before the
    // notices are sent.
    module_->initialize(window_.get());
    struct Case {
        const char* name;
        // Each case sends its own notice with a path of its own, g1 to g4. The files do not exist:
        // the path alone is what joins the list.
        std::function<void()> notice;
        bool listed;
    } cases[] = {
        {"a grid file",
         [this] { Q_EMIT GuiKernel::instance()->startProcessingFileNotice(path("g1"), "Grid"); },
         true},
        {"type in another case",
         [this] { Q_EMIT GuiKernel::instance()->startProcessingFileNotice(path("g2"), "grid"); },
         false},
        {"a file input item",
         [this] { Q_EMIT GuiKernel::instance()->pushInputItemNotice("file", path("g3"), true); },
         true},
        {"another input item",
         [this] { Q_EMIT GuiKernel::instance()->pushInputItemNotice("tavi", path("g4"), true); },
         false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.notice();
        // n is raised within the check, so the cases have to stay in the order of their file
        // names.
        EXPECT_EQ(module_->getDataFileNames()->findRow(path(QStringLiteral("g%1").arg(++n))) >= 0,
                  c.listed);
    }
    // A warning picked at the console selects its line in a listed file only.
    const QString warned = touch("warned.dat", "a\nbb\nc\n");
    module_->onWarning(2, warned);
    EXPECT_EQ(module_->getIfExists(warned), nullptr);
    module_->getDataFileNames()->addFile(warned);
    module_->onWarning(2, warned);
    ASSERT_TRUE(module_->getIfExists(warned));
    EXPECT_EQ(module_->getIfExists(warned)->textEdit()->getSelection(), qMakePair(3L, 5L));
}

TEST_F(EditorModuleTest, TheStatusTextFollowsTheCaretWhileThePageHasTheFocus)
{
    touch("status.dat", "ab\n\tcd\n");
    EditorPage* page = open("status.dat");
    // The status text is shown for a page with the focus, and a widget cannot have it while its
    // window is not active.
    QApplication::setActiveWindow(window_.get());
    page->textEdit()->setFocus();
    QSignalSpy status(module_.get(), &EditorModule::statusMessageChanged);
    page->textEdit()->moveCursor(0);
    // The update is put off to the event loop, so it takes the processEvents() below to have it
    // sent.
    page->updateStatusMessageOnDelay();
    QCoreApplication::processEvents();
    ASSERT_FALSE(status.isEmpty());
    EXPECT_EQ(status.last().at(0).toString(),
              QStringLiteral("Line 1 Column 1: CTRL+Space for Inline Help; F1 for Help"));
    // Tabs count expanded.
    page->textEdit()->moveCursor(5);
    EXPECT_EQ(page->statusMessage(),
              QStringLiteral("Line 2 Column %1: CTRL+Space for Inline Help; F1 for Help")
                  .arg(module_->info_->getTabSize() + 1));
    auto* elsewhere = new QLineEdit(window_.get());
    elsewhere->show();
    elsewhere->setFocus();
    // With the focus elsewhere the module sends an empty text, which takes the old message away.
    page->updateStatusMessage();
    EXPECT_EQ(status.last().at(0).toString(), QString());
}

TEST_F(EditorModuleTest, InlineHelpKeepsItsPlaceAndF1OpensTheTopic)
{
    // The first text is the tree of commands, the second the one for scripting. A row is a name, a
    // tab and the topic's file; an indented row hangs below the one above it.
    HelpTreeContainer trees("mod^el\tm/model.html\n"
                            "    sol^ve\tm/solve.html\n"
                            "zon^e\tnoop\n",
                            "gp\tnoop\n"
                            "    gp.pos\tt/gp.html#pos\n");
    QStringList opened;
    // Takes the place of the browser and notes the file name with the fragment. The function
    // refers to the local list, so it has to be taken out again before the test ends.
    KelvorApplication::setUrlOpener([&opened](const QUrl& url) {
        opened << QFileInfo(url.toLocalFile()).fileName() + url.fragment(QUrl::FullyEncoded);
        return true;
    });
    touch("help.dat", "model solve\nzone\n");
    EditorPage* page = open("help.dat");
    // The caret goes to the end of "model solve", so the entry found is the inner one, below
    // "model".
    page->textEdit()->moveCursor(11);
    page->information();
    QPointer<InfoTreeWidget> popup = page->infoTreeWidget();
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->size(), QSize(500, 400));
    EXPECT_EQ(popup->infoTree()->currentIndex().data().toString(), QStringLiteral("sol^ve"));
    // The user moves it and collapses the tree; asking again keeps the place, expands again.
    popup->move(123, 45);
    popup->resize(300, 200);
    popup->infoTree()->collapseAll();
    // The popup still exists and is used again: it is not moved back to its first place or size,
    // only its tree is opened up to the match.
    page->information();
    EXPECT_EQ(page->infoTreeWidget(), popup.data());
    EXPECT_EQ(popup->pos(), QPoint(123, 45));
    EXPECT_TRUE(popup->infoTree()->isExpanded(popup->infoTree()->currentIndex().parent()));
    // F1 with the popup open: its current entry.
    page->showHelp(QStringLiteral("zone"), -1);
    EXPECT_EQ(opened, QStringList{"solve.html"});
    // The scripting tree replaces it in the same place.
    page->information(false, true);
    ASSERT_TRUE(page->infoTreeWidget());
    EXPECT_FALSE(popup);
    EXPECT_EQ(page->infoTreeWidget()->pos(), QPoint(123, 45));
    EXPECT_EQ(page->infoTreeWidget()->size(), QSize(300, 200));
    // Without the popup F1 opens the line's match; a "noop" topic opens nothing.
    delete page->infoTreeWidget();
    opened.clear();
    // Position 5 is the end of "model", so the topic of that word is opened and not the one of
    // solve. The second call finds zone, whose topic is "noop", and adds nothing.
    page->showHelp(QStringLiteral("model solve"), 5);
    page->showHelp(QStringLiteral("zone"), -1);
    EXPECT_EQ(opened, QStringList{"model.html"});
    KelvorApplication::setUrlOpener({});
}

} // namespace

// The module after initialize, with no stored shortcuts; the tests' settings of group
// "editor" go with the module.
// Every way of running a data file runs what its page shows: unsaved edits are saved first.
// A save that fails runs nothing (the stale file is not what the user sees).
TEST_F(EditorModuleTest, RunningAFileSavesItsUnsavedEditsFirst)
{
    // File > Call goes through the terminal module and not through the editor module, so it is
    // needed for that way of running.
    TerminalModule terminal;
    enum Way { ListCall, FileCall, ListCallParked };
    const struct {
        const char* name;
        Way way;
        bool failSave;
        QByteArray onDisk; // afterwards
        bool runs;
    } cases[] = {
        {"the list's Call", ListCall, false, "[2]\n", true},
        {"File > Call", FileCall, false, "[2]\n", true},
        {"the list's Call of a parked page", ListCallParked, false, "[2]\n", true},
        {"a save that fails", FileCall, true, "[1]\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The file is written anew in each pass, and the reset at the end of the loop closes its
        // page, so each case starts from "[1]" on disk.
        touch("run.dat", "[1]\n");
        EditorPage* page = open("run.dat");
        ASSERT_NE(page, nullptr);
        page->textEdit()->setText(QStringLiteral("[2]\n"));
        ASSERT_TRUE(page->isEditorModified());
        if (c.way == ListCallParked)
            closeTile(page);
        // After cancelWriting() the commit of a QSaveFile fails and the old file stays as it was,
        // which gives a failed save without touching any file rights.
        if (c.failSave)
            EditorPage::writeHook_ = [](QSaveFile& f) { f.cancelWriting(); };
        BoxAnswers boxes;
        if (c.way == FileCall) {
            terminal.executeCall(path("run.dat"), false);
        } else {
            // The list's menu acts on the row it was opened over; the target is set by hand
            // because no menu is shown here.
            module_->getDataFileNames()->setMenuTarget(path("run.dat"));
            module_->getDataFileNames()->callMenu();
        }
        // The hook is static. It is cleared before the checks, so that later saves and later tests
        // write again.
        EditorPage::writeHook_ = nullptr;
        const QStringList expected = {QStringLiteral("program call \"%1\"").arg(path("run.dat"))};
        // Both ways use the full path here, unlike execute() on a page, which names the file
        // relative to the current directory.
        EXPECT_EQ(commands(), c.runs ? expected : QStringList());
        EXPECT_EQ(bytesOf(path("run.dat")), c.onDisk);
        EXPECT_EQ(page->isEditorModified(), !c.runs);
        // Only the failed save says something.
        EXPECT_EQ(boxes.texts_.size(), c.failSave ? 1 : 0) << boxes.texts_.join("|").toStdString();
        // Closes the page, and in the last case drops the edits that could not be saved.
        module_->resetProject(false);
    }
}

// Before the program ends, one question per page with unsaved edits, parked pages included;
// clean pages ask nothing. Save writes each file, Discard none, Cancel stops at the first
// question and writes nothing.
TEST_F(EditorModuleTest, EndingAsksAboutEveryPageWithUnsavedEdits)
{
    // The answers are used up in the order of the questions. In the last row "Cancel" names a
    // button that the box does not have, so the box is rejected, one.dat is not saved, and "Save"
    // goes to two.dat.
    const struct {
        const char* name;
        QStringList answers;
        bool canCancel;
        bool result;
        int questions;
        QByteArray one; // the files afterwards
        QByteArray two;
    } cases[] = {
        {"save both", {"Save", "Save"}, true, true, 2, "one edited\n", "two edited\n"},
        {"discard both", {"Discard", "Discard"}, true, true, 2, "one\n", "two\n"},
        {"save one, discard one", {"Save", "Discard"}, true, true, 2, "one edited\n", "two\n"},
        {"cancel at the first", {"Cancel"}, true, false, 1, "one\n", "two\n"},
        // Without Cancel the boxes offer none: the first is closed without an answer (not
        // saved) and the questions go on.
        {"no cancel", {"Cancel", "Save"}, false, true, 2, "one\n", "two edited\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Written anew because the case before may have saved its edits into them.
        touch("one.dat", "one\n");
        touch("two.dat", "two\n");
        touch("clean.dat", "clean\n");
        EditorPage* one = open("one.dat");
        EditorPage* two = open("two.dat");
        ASSERT_NE(open("clean.dat"), nullptr);
        one->textEdit()->setText(QStringLiteral("one edited\n"));
        two->textEdit()->setText(QStringLiteral("two edited\n"));
        // A parked page keeps its edits and is asked about too.
        closeTile(two);
        BoxAnswers boxes(c.answers);
        EXPECT_EQ(EditorModule::askToSaveModifiedPages(c.canCancel), c.result);
        ASSERT_EQ(boxes.texts_.size(), c.questions) << boxes.texts_.join("|").toStdString();
        // The questions come in the order in which the pages were opened; parking two.dat does not
        // change its turn.
        EXPECT_EQ(boxes.texts_[0], "Save changes to the data file " + path("one.dat") + "?");
        if (c.questions > 1) {
            EXPECT_EQ(boxes.texts_[1], "Save changes to the data file " + path("two.dat") + "?");
        }
        EXPECT_EQ(bytesOf(path("one.dat")), c.one);
        EXPECT_EQ(bytesOf(path("two.dat")), c.two);
        // Discard writes nothing but leaves the edits in the pages, so the reset has to drop them
        // before the next case.
        module_->resetProject(false);
    }
}

// The same fixture with the module initialized, so that its actions are in the window's Edit menu,
// and with the stored shortcuts under the test's control.
class EditorActionsTest : public EditorModuleTest {
protected:
    void SetUp() override
    {
        EditorModuleTest::SetUp();
        remake({});
    }
    void TearDown() override
    {
        // The module writes its shortcuts when it goes, so the settings are removed after the base
        // has destroyed it. The other way round they would be written again and reach the next
        // test.
        EditorModuleTest::TearDown();
        QSettings().remove(QStringLiteral("editor"));
    }
    // A new initialized module over the stored shortcuts given (name, value).
    void remake(const QList<QPair<QString, QString>>& shortcuts)
    {
        // The old module goes first because it stores its shortcuts on the way out, which would
        // overwrite the ones given. The group is then cleared and filled, and the new module reads
        // it.
        module_.reset();
        QSettings settings;
        settings.remove(QStringLiteral("editor"));
        for (const auto& [key, value] : shortcuts)
            settings.setValue(QStringLiteral("editor/shortcuts/") + key, value);
        settings.sync();
        module_ = std::make_unique<EditorModule>();
        module_->initialize(window_.get());
    }
    // The texts of the Edit menu, "-" for a separator.
    QStringList editMenu() const
    {
        QStringList out;
        for (QAction* a : window_->getEditMenu()->actions())
            out << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return out;
    }
    // Sends the signal of a menu about to open, which makes the module bring its actions up to
    // date, without showing a menu.
    void openEditMenu() { Q_EMIT window_->getEditMenu()->aboutToShow(); }
    // The page-dependent actions of the Edit menu with their enabled states.
    QList<QAction*> editorActions() const
    {
        EditorModule* m = module_.get();
        return {m->findAction_,
                m->findNextAction_,
                m->replaceAction_,
                m->gotoAction_,
                m->gotoTokenAction_,
                m->autoFormatAction_,
                m->blockCommentSelectionAction_,
                m->blockUncommentSelectionAction_};
    }
    void expectEnabled(bool on, const char* where)
    {
        for (QAction* a : editorActions())
            EXPECT_EQ(a->isEnabled(), on) << where << ": " << a->text().toStdString();
    }
};

TEST_F(EditorActionsTest, ShortcutsAreStoredAndShownInTheToolTips)
{
    EXPECT_EQ(module_->findAction_->toolTip(), QStringLiteral("Find text. (Ctrl+F)"));
    EXPECT_EQ(module_->gotoTokenAction_->toolTip(),
              QStringLiteral("Go to a specific token on the current line, as processed by the "
                             "command interpreter. (Ctrl+Shift+G)"));
    EXPECT_EQ(module_->findSelectionAction_->toolTip(),
              QStringLiteral("Find selection again. (Ctrl+Shift+F)"));
    // Written when the module goes: one key per search action, its name as the action says it.
    module_.reset();
    {
        QSettings settings;
        settings.beginGroup(QStringLiteral("editor/shortcuts"));
        const QList<QPair<QString, QString>> written = {{"Find...", "Ctrl+F"},
                                                        {"Find Next", "Ctrl+L"},
                                                        {"Replace...", "Ctrl+H"},
                                                        {"Go to Line...", "Ctrl+G"},
                                                        {"Go to Token...", "Ctrl+Shift+G"}};
        // Exactly five keys: the shortcut of Find Selection has a tool tip but is not stored.
        EXPECT_EQ(settings.childKeys().size(), written.size());
        for (const auto& [key, value] : written)
            EXPECT_EQ(settings.value(key).toString(), value) << key.toStdString();
    }
    struct Case {
        const char* name;
        QList<QPair<QString, QString>> stored;
        // A pointer to a member, because the module and its actions are made anew for each case.
        QAction* EditorModule::*action;
        QString shortcut; // after initialize
        QString key;      // the key written back, with the shortcut
    } cases[] = {
        {"a key in another letter case",
         {{"find next", "Ctrl+J"}},
         &EditorModule::findNextAction_,
         "Ctrl+J",
         "Find Next"},
        {"an empty value clears the shortcut",
         {{"Replace...", ""}},
         &EditorModule::replaceAction_,
         "",
         "Replace..."},
        {"an unknown key is ignored",
         {{"Find", "Ctrl+Q"}},
         &EditorModule::findAction_,
         "Ctrl+F",
         "Find..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        remake(c.stored);
        // A stored name is matched without regard to letter case and written back in the action's
        // own spelling: "find next" is read and "Find Next" stored. A stored empty value counts as
        // a choice and removes the default shortcut.
        EXPECT_EQ((module_.get()->*c.action)->shortcut().toString(), c.shortcut);
        module_.reset();
        EXPECT_EQ(QSettings().value(QStringLiteral("editor/shortcuts/") + c.key).toString(),
                  c.shortcut);
    }
    module_ = std::make_unique<EditorModule>();
}

// Open Data File (Ctrl+Shift+O) and Save Data File (Ctrl+S) answer their keys in the window,
// also with no page whose tool bar holds them.
TEST_F(EditorActionsTest, OpenAndSaveAnswerTheirKeysInTheWindow)
{
    // Qt gives a shortcut to its action only in the active window, so the window is activated
    // before the key is sent.
    QApplication::setActiveWindow(window_.get());
    QStringList dialogs;
    KelvorFileDialog::setScript([&](KelvorFileDialog* d) {
        dialogs << d->windowTitle();
        // Cancels the dialog. Its title in the list is proof enough that the key opened it.
        static_cast<QDialog*>(d)->reject();
    });
    QTest::keyClick(window_.get(), Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(dialogs.size(), 1);
    touch("keys.dat", "[1]\n");
    EditorPage* page = open("keys.dat");
    ASSERT_NE(page, nullptr);
    page->textEdit()->setText(QStringLiteral("[2]\n"));
    // The dialog was the active window for a while.
    QApplication::setActiveWindow(window_.get());
    page->textEdit()->setFocus();
    QTest::keyClick(page->textEdit(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(bytesOf(path("keys.dat")), "[2]\n");
    EXPECT_FALSE(page->isEditorModified());
    // The page's title carries the modified mark only while there are unsaved edits.
    EXPECT_EQ(page->getKelvorDock()->windowTitle(), "Editor: keys");
    page->textEdit()->setText(QStringLiteral("[3]\n"));
    EXPECT_EQ(page->getKelvorDock()->windowTitle(), "Editor: *keys");
}

TEST_F(EditorActionsTest, TheEditMenuAndTheToolBarHoldTheActionsInOrder)
{
    const QStringList expected = {"&Undo",
                                  "&Redo",
                                  "-",
                                  "Cu&t",
                                  "&Copy",
                                  "&Paste",
                                  "Select &All",
                                  "-",
                                  "&Information...",
                                  "&Find...",
                                  "Find &Next",
                                  "R&eplace...",
                                  "&Go to Line...",
                                  "Go to T&oken...",
                                  "-",
                                  "&Block Comment",
                                  "Block &Uncomment",
                                  "-",
                                  "Auto-for&mat File",
                                  "-"};
    EXPECT_EQ(editMenu(), expected);
    // The page's tool bar: the standard edit actions are taken out, and with them the
    // separator that would follow another.
    touch("bar.dat");
    EditorPage* page = open("bar.dat");
    ASSERT_TRUE(page);
    // The list is filled as for a page's tool bar, with the standard edit actions in it; the page
    // then takes some of them out.
    QList<QAction*> list;
    module_->onRequestActionList(&list);
    EXPECT_TRUE(list.contains(window_->getEditUndoAction()));
    // Undo and Redo stay while Copy goes. Cut, Copy, Paste and Select All stood between two
    // separators, and one of these has to go with them.
    page->removeStandardEditCommands(&list);
    EXPECT_FALSE(list.contains(window_->getEditCopyAction()));
    QStringList texts;
    for (QAction* a : list)
        texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(texts.mid(0, 11), QStringList({"&Data File", "&Open Data File", "&Save Data File",
                                             "-", "&Undo", "&Redo", "-", "&Find...", "Find &Next",
                                             "R&eplace...", "&Go to Line..."}));
    // Starts at 1 because each entry is compared with the one before it.
    for (int i = 1; i < list.size(); ++i)
        EXPECT_FALSE(list[i]->isSeparator() && list[i - 1]->isSeparator()) << i;
}

TEST_F(EditorActionsTest, TheActionsFollowTheActivePage)
{
    // No editor page: every forwarding slot does nothing, the menu shows the actions off.
    ASSERT_TRUE(EditorPage::pageList().isEmpty());
    EditorModule* m = module_.get();
    // Run with no editor page: the slots have to cope with a null page and return, and the Find
    // window must not open.
    for (QAction* a : {m->redoAction_, m->infoAction_, m->findAction_, m->findNextAction_,
                       m->findSelectionAction_, m->replaceAction_,
                       m->blockCommentSelectionAction_, m->blockUncommentSelectionAction_,
                       m->gotoAction_, m->gotoTokenAction_, m->autoFormatAction_,
                       m->runSelectionAction_, m->editorOptionsAction_,
                       m->localLineNumbersAction_, m->localWordWrapping_})
        a->trigger();
    m->cut();
    m->copy();
    m->paste();
    m->selectAll();
    m->clear();
    m->information();
    m->onRunSelection();
    EXPECT_FALSE(module_->getFindReplaceDialog()->isVisible());
    openEditMenu();
    expectEnabled(false, "no page");
    EXPECT_FALSE(module_->findSelectionAction_->isEnabled());
    EXPECT_FALSE(module_->redoAction_->isEnabled());

    touch("a.dat", "model new\nmodel solve\n");
    EditorPage* page = open("a.dat");
    ASSERT_TRUE(page);
    // The two are set in opposite ways, so check marks that merely stand all on or all off cannot
    // pass below.
    page->setLineNumbersVisible(false);
    page->setWordWrappingEnabled(true);
    // A page of another kind is active (the model pane does not exist yet).
    auto* other = new test::TestTilePage(QStringLiteral("Other"));
    window_->addPage(other);
    other->activate();
    openEditMenu();
    expectEnabled(false, "another page");
    // No opening of the menu in between: becoming active is enough to switch the actions on.
    page->activate();
    expectEnabled(true, "the editor page");
    EXPECT_TRUE(module_->infoAction_->isEnabled());
    EXPECT_FALSE(module_->localLineNumbersAction_->isChecked());
    EXPECT_TRUE(module_->localWordWrapping_->isChecked());
    EXPECT_TRUE(module_->localCodeFoldingAction_->isChecked());
    other->activate();
    EXPECT_FALSE(module_->infoAction_->isEnabled());
    page->activate();
    // Each activation checks all five local options from the page, whichever way they stand.
    const QList<QAction*> local = {module_->localLineNumbersAction_,
                                   module_->localCodeFoldingAction_,
                                   module_->localIndentationGuides_,
                                   module_->localSyntaxHighlighting_, module_->localWordWrapping_};
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on);
        page->setLineNumbersVisible(on);
        page->setCodeFoldingEnabled(on);
        page->setIndentationGuidesEnabled(on);
        page->setSyntaxHighlightingEnabled(on);
        page->setWordWrappingEnabled(on);
        // The options are read when a page becomes active, so the page has to be left and entered
        // again for its new values to show.
        other->activate();
        page->activate();
        for (QAction* a : local)
            EXPECT_EQ(a->isChecked(), on) << a->text().toStdString();
    }

    // Find Selection needs a selection; a columnar one disables it and both block commands.
    DataTextEdit* edit = page->textEdit();
    // A caret without a selection can still be commented, since it has a line. The rectangle goes
    // from 0 to 15, which lies in the second line, so it really covers more than one.
    const struct {
        const char* name;
        int mode; // Scintilla's selection mode
        long from, to;
        bool findSelection, block;
    } selections[] = {
        {"none", QsciScintillaBase::SC_SEL_STREAM, 3, 3, false, true},
        {"a stream", QsciScintillaBase::SC_SEL_STREAM, 0, 5, true, true},
        {"a rectangle", QsciScintillaBase::SC_SEL_RECTANGLE, 0, 15, false, false},
    };
    for (const auto& s : selections) {
        SCOPED_TRACE(s.name);
        // Mode, anchor and caret are sent straight to Scintilla, and the menu is then opened by
        // signal so that the actions take the new selection in.
        edit->scendMessage(QsciScintillaBase::SCI_SETSELECTIONMODE, ulong(s.mode));
        edit->scendMessage(QsciScintillaBase::SCI_SETANCHOR, ulong(s.from));
        edit->scendMessage(QsciScintillaBase::SCI_SETCURRENTPOS, ulong(s.to));
        openEditMenu();
        EXPECT_EQ(module_->findSelectionAction_->isEnabled(), s.findSelection);
        EXPECT_EQ(module_->blockCommentSelectionAction_->isEnabled(), s.block);
        EXPECT_EQ(module_->blockUncommentSelectionAction_->isEnabled(), s.block);
        EXPECT_TRUE(module_->findAction_->isEnabled());
    }
    // Back to an ordinary selection, so the checks that follow do not run in the columnar mode.
    edit->scendMessage(QsciScintillaBase::SCI_SETSELECTIONMODE, QsciScintillaBase::SC_SEL_STREAM);

    // Paste follows the clipboard.
    QGuiApplication::clipboard()->setText(QStringLiteral("text"));
    EXPECT_TRUE(window_->getEditPasteAction()->isEnabled());
    QGuiApplication::clipboard()->clear();
    EXPECT_FALSE(window_->getEditPasteAction()->isEnabled());

    // The local options act on the page alone.
    module_->localLineNumbersAction_->trigger();
    EXPECT_TRUE(page->lineNumbersVisible());
}

TEST_F(EditorActionsTest, FindOpensTheWindowWithTheSelectionInTheHistory)
{
    // Longer than the 1024 characters the search history keeps of a selection, so the entry has to
    // be cut.
    const QByteArray long3000 = QByteArray(3000, 'x');
    touch("find.dat", long3000 + "\nx\n");
    EditorPage* page = open("find.dat");
    ASSERT_TRUE(page);
    page->activate();
    FindReplaceDialog* dialog = module_->getFindReplaceDialog();
    const struct {
        const char* name;
        long from, to;
        // Find and Replace are launched through the same code; the slot decides which tab of the
        // shared window is in front.
        void (EditorModule::*launch)();
        int tab;
        QString first; // the search history's first entry
        bool buttons;
    } cases[] = {
        {"a 3000-character selection", 0, 3000, &EditorModule::find, FindReplaceDialog::Find,
         QString(1024, QLatin1Char('x')), true},
        {"no selection", 5, 5, &EditorModule::replace, FindReplaceDialog::Replace, QString(),
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        page->setSelection((unsigned long long)c.from, (unsigned long long)c.to);
        // A message left from an earlier search has to be gone when the window is opened anew.
        dialog->setStatus("old");
        (module_.get()->*c.launch)();
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(dialog->status(), QString());
        EXPECT_EQ(dialog->tabBar()->currentIndex(), c.tab);
        // Without a selection the first entry is empty although the long one is already in the
        // history, and with nothing to search for the Find button is off.
        EXPECT_EQ(dialog->findComboBox()->itemText(0), c.first);
        EXPECT_EQ(dialog->findButton_->isEnabled(), c.buttons);
        EXPECT_TRUE(page->isConnectedToFindReplaceDialog());
    }
    dialog->hide();
}

TEST_F(EditorActionsTest, TheOptionsTabAppliesOnlyOnOk)
{
    touch("notes.txt", "text\n");
    touch("script.py", "x = 1\n");
    EditorPage* text = open("notes.txt");
    EditorPage* python = open("script.py");
    ASSERT_TRUE(text && python);
    // Highlighting is switched off in the settings and in both pages, so that OK brings a change
    // that can be seen. It reaches the Python page, but not the text page.
    module_->info_->setSyntaxHighlightingEnabled(false);
    text->setSyntaxHighlightingEnabled(false);
    python->setSyntaxHighlightingEnabled(false);
    // Kept from before the dialogs, to be compared with after Cancel. That case comes first, so it
    // runs on the untouched settings.
    const QString header = module_->info_->getHeaderText();
    const QColor background = module_->info_->getDefaultBackground();

    struct Case {
        const char* name;
        bool ok;
    } cases[] = {{"cancel", false}, {"OK", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kelvor::OptionsDialog dialog(window_.get());
        module_->optionsDialog(&dialog);
        ASSERT_EQ(dialog.tabs().size(), 1);
        auto* tab = qobject_cast<EditorOptionsTab*>(dialog.tabs().first());
        ASSERT_TRUE(tab);
        EXPECT_EQ(tab->getName(), QStringLiteral("Editor"));
        tab->syntaxHighlightingEnabled_->setChecked(true);
        // The tab works on a copy of the settings, and edits made in the copy have to stay there
        // until the dialog is accepted.
        tab->copy()->setDefaultBackground(QColor(10, 20, 30));
        tab->copy()->setHeaderText(QStringLiteral("; new header"));
        // Find Next takes Find's Control+F: no warning among the search commands.
        tab->commandsCombo_->setCurrentIndex(1);
        tab->cbShift_->setChecked(false);
        tab->cbControl_->setChecked(true);
        tab->keyCombo_->setCurrentText(QStringLiteral("F"));
        // A single space stands for "no match", so the label keeps its text line.
        EXPECT_EQ(tab->keyMatchesLabel_->text(), QStringLiteral(" "));
        // The three preferences away from their defaults.
        tab->cutOrCopyLineAtCursorEnabled_->setChecked(true);
        tab->inlineHelpButtonEnabled_->setChecked(false);
        tab->replaceSlashesCheck_->setChecked(false);
        c.ok ? dialog.accept() : dialog.reject();
        // What the dialog must have changed: everything below is true to the new values after OK
        // and to the old ones after Cancel. Two of the three preferences are on by default, hence
        // the !on.
        const bool on = c.ok;
        EXPECT_EQ(EditorModule::getCutOrCopyLineAtCursor(), on);
        EXPECT_EQ(EditorModule::getInlineHelpButtonEnabled(), !on);
        EXPECT_EQ(EditorModule::getReplaceSlashes(), !on);
        for (EditorPage* p : {text, python}) {
            EXPECT_EQ(p->cutOrCopyLineAtCursorEnabled(), on);
            EXPECT_EQ(p->textEdit()->inlineHelpButtonEnabled(), !on);
        }
        EXPECT_FALSE(text->syntaxHighlightingEnabled()); // a ".txt" page stays off
        EXPECT_EQ(python->syntaxHighlightingEnabled(), on);
        EXPECT_EQ(module_->info_->getSyntaxHighlightingEnabled(), on);
        EXPECT_EQ(module_->info_->getHeaderText(), on ? QStringLiteral("; new header") : header);
        EXPECT_EQ(module_->info_->getDefaultBackground(), on ? QColor(10, 20, 30) : background);
        EXPECT_EQ(module_->findNextAction_->shortcut().toString(),
                  on ? QStringLiteral("Ctrl+F") : QStringLiteral("Ctrl+L"));
        // Find keeps its key although Find Next has just been given the same one.
        EXPECT_EQ(module_->findAction_->shortcut().toString(), QStringLiteral("Ctrl+F"));
        EXPECT_EQ(module_->findNextAction_->toolTip(),
                  on ? QStringLiteral("Find last search again. (Ctrl+F)")
                     : QStringLiteral("Find last search again. (Ctrl+L)"));
    }
    // The page command opens a dialog with the tab alone, over the page.
    kelvor::OptionsDialog* shown = nullptr;
    int tabs = 0;
    // Runs in place of the dialog's own event loop, which would block the test. It refers to
    // locals, so it is cleared right after the one use.
    EditorModule::optionsRunner_ = [&](kelvor::OptionsDialog* d) {
        shown = d;
        tabs = int(d->tabs().size());
    };
    python->activate();
    module_->editorOptionsAction_->trigger();
    EditorModule::optionsRunner_ = nullptr;
    // Only compared with null: the dialog may already be gone by now, which is why its tabs were
    // counted inside the runner.
    EXPECT_TRUE(shown);
    EXPECT_EQ(tabs, 1);
}

TEST_F(EditorActionsTest, TheShortcutEditorWarnsOfTakenKeys)
{
    // Children of the main window, which is where the tab finds the commands to compare with. The
    // odd texts try the cleaning: "&&" is a real ampersand, and "%1" must not be taken for a place
    // to fill in.
    auto* print = new QAction(QStringLiteral("&&Print"), window_.get());
    print->setShortcut(QKeySequence(QStringLiteral("Ctrl+P")));
    auto* percent = new QAction(QStringLiteral("a%1b 50%"), window_.get());
    percent->setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+P")));
    // Made without an options dialog; the tab works on its own.
    EditorOptionsTab tab;
    struct Case {
        const char* name;
        int command;
        bool control, alt, shift;
        const char* key;
        QString warning;
        bool red;
    } cases[] = {
        {"F1 alone", 0, false, false, false, "F1", "Matches the F1 Help command.", true},
        {"Control+E", 2, true, false, false, "E", "Matches the Execute command.", true},
        {"another command", 3, true, false, false, "P", "Matches command \"&Print\"", true},
        {"marks and placeholders", 3, true, true, false, "P", "Matches command \"ab 50%\"", true},
        {"a free key", 4, true, true, true, "Q", " ", false},
        {"a search command's key", 1, true, false, false, "F", " ", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tab.commandsCombo_->setCurrentIndex(c.command);
        tab.cbControl_->setChecked(c.control);
        tab.cbAlt_->setChecked(c.alt);
        tab.cbShift_->setChecked(c.shift);
        tab.keyCombo_->setCurrentText(QString::fromLatin1(c.key));
        // Called by hand as well, because a control that already has the wanted value sends no
        // change.
        tab.shortcutChanged();
        EXPECT_EQ(tab.keyMatchesLabel_->text(), c.warning);
        EXPECT_EQ(tab.keysLabel_->styleSheet(),
                  c.red ? QStringLiteral("color:red") : QStringLiteral("color:black"));
        // Stored whatever the check found.
        int expected = EditorOptionsTab::keyCharMap().toT1_[QString::fromLatin1(c.key)];
        expected |= (c.control ? int(Qt::ControlModifier) : 0) |
                    (c.alt ? int(Qt::AltModifier) : 0) | (c.shift ? int(Qt::ShiftModifier) : 0);
        EXPECT_EQ(tab.keySequences().at(c.command), QKeySequence(expected));
    }
    const struct {
        const char* text;
        const char* cleaned;
    } cleaning[] = {{"&&Print", "&Print"}, {"a%1b", "ab"}, {"100%", "100%"}, {"&Save", "Save"}};
    // A doubled ampersand becomes one and a single one is dropped. A percent sign goes only
    // together with its number, so "100%" stays whole.
    for (const auto& c : cleaning)
        EXPECT_EQ(EditorOptionsTab::cleanActionText(QString::fromLatin1(c.text)),
                  QString::fromLatin1(c.cleaned));

    // The key list: 79 keys, Space first and F12 last, without "." and "`".
    ASSERT_EQ(tab.keyCombo_->count(), 79);
    EXPECT_EQ(tab.keyCombo_->itemText(0), QStringLiteral("Space"));
    EXPECT_EQ(tab.keyCombo_->itemText(78), QStringLiteral("F12"));
    EXPECT_EQ(tab.keyCombo_->findText(QStringLiteral(".")), -1);
    EXPECT_EQ(tab.keyCombo_->findText(QStringLiteral("`")), -1);
    EXPECT_EQ(tab.keyCombo_->findText(QStringLiteral("a"), Qt::MatchCaseSensitive), -1);

    // A command without a shortcut clears the modifiers and keeps the key shown.
    tab.keySeqList_[4] = QKeySequence();
    tab.commandsCombo_->setCurrentIndex(0);
    tab.cbControl_->setChecked(true);
    tab.keyCombo_->setCurrentText(QStringLiteral("G"));
    tab.commandsCombo_->setCurrentIndex(4);
    EXPECT_FALSE(tab.cbControl_->isChecked() || tab.cbAlt_->isChecked() ||
                 tab.cbShift_->isChecked());
    EXPECT_EQ(tab.keyCombo_->currentText(), QStringLiteral("G"));
    // A stored shortcut on a key without a name selects no key.
    tab.keySeqList_[3] = QKeySequence(int(Qt::ControlModifier) | Qt::Key_Period);
    tab.commandsCombo_->setCurrentIndex(3);
    EXPECT_TRUE(tab.cbControl_->isChecked());
    EXPECT_EQ(tab.keyCombo_->currentIndex(), -1);

    // Bold shows weights above 57.
    for (const auto& [weight, bold] : {std::pair{57, false}, std::pair{58, true}}) {
        tab.copy()->getFormat(2).setFontWeight(weight);
        tab.setCurrent(2);
        EXPECT_EQ(tab.bold_->isChecked(), bold) << weight;
    }
}

TEST_F(EditorActionsTest, TheHeaderDialogReturnsThePlainTextItWasGivenOrEdited)
{
    // The text holds tags on purpose: it has to come back as it was typed and not be read as HTML.
    // Cancel returns the text passed in, not an empty one.
    struct Case {
        const char* name;
        bool edit;
        bool ok;
        QString result;
    } cases[] = {
        {"OK without edits", false, true, "<b>head</b>\nline"},
        {"OK after edits", true, true, "<b>head</b>\nline more"},
        {"Cancel after edits", true, false, "<b>head</b>\nline"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts as true, so that the check at the end also fails if the runner was not called.
        bool wraps = true;
        TextEditDialog::runner_ = [&](TextEditDialog* dialog) {
            wraps = dialog->textEdit()->lineWrapMode() != QTextEdit::NoWrap;
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("New-file Header Text"));
            if (c.edit) {
                // The caret goes to the end first, or the words would be put in front of the text.
                dialog->textEdit()->moveCursor(QTextCursor::End);
                dialog->textEdit()->insertPlainText(QStringLiteral(" more"));
            }
            // The buttons act when pressed.
            for (QPushButton* b : dialog->findChildren<QPushButton*>())
                if (b->text() == (c.ok ? QStringLiteral("&OK") : QStringLiteral("&Cancel")))
                    QTest::mousePress(b, Qt::LeftButton);
        };
        EXPECT_EQ(TextEditDialog::show(QStringLiteral("New-file Header Text"),
                                       QStringLiteral("<b>head</b>\nline"), nullptr),
                  c.result);
        EXPECT_FALSE(wraps);
    }
    // The runner is static and refers to locals of the loop, so it must not outlive the test.
    TextEditDialog::runner_ = nullptr;
}

} // namespace editormodule_test
