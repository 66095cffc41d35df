// The console module's project side, offscreen: its project record in Text and Binary archives
// (with the fake engine writing a small object of its own), the offer to restore the save file
// that was open, the project reset, the command-line words and the set registration with its
// lookups by prefix.
#include "guilib/src/terminalmodule.h"

#include "guihost/src/fakeprogram.h"
#include "guihost/src/testmainwindow.h"

#include "guilib/src/kelvorapplication.h"
#include "guilib/src/printpage.h"
#include "guiengine/src/guikernelinput.h"
#include "guiengine/src/guiprogram.h"
#include "shared/src/archive.h"
#include "shared/src/archivetraits.h"
#include "shared/src/stream.h"
#include "system/include/system.h"
#include "viewgrund/src/currentdirectory.h"
#include "viewgrund/src/kelvorfiledialog.h"
#include "viewgrund/tests/suiteapplication.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QTreeView>

#include "guilib/tests/messageboxwatch.h"
#include "guilib/tests/qstringprint.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace kelvorxd;
using namespace kelvorxd::test;
using kelvor::Archive2;
using kelvor::FileData;
using kelvor::Label;

namespace {

// Answers every message box that shows while it lives with the next answer ("Yes", "No";
// Escape when none is left) and records each box's text and default button.
class ScriptedBoxAnswers {
public:
    // Without answers, every box that appears is rejected, which suits tests that expect no box at
    // all and check that texts_ stays empty.
    explicit ScriptedBoxAnswers(QStringList answers = {}) : answers_(std::move(answers)) {}
    QStringList texts_;
    // Holds an empty string for a box that has no default button, so the entries stay in step with
    // texts_.
    QStringList defaults_;

private:
    QStringList answers_;
    // Declared last because its callback uses the members above: they are built before the watch
    // starts and destroyed after it has ended. The callback holds this, so the object must not be
    // copied or moved.
    MessageBoxWatch watcher_{[this](QMessageBox* box) {
        texts_ << box->text();
        defaults_ << (box->defaultButton() ? box->defaultButton()->text() : QString());
        const QString answer = answers_.isEmpty() ? QString() : answers_.takeFirst();
        QAbstractButton* button = nullptr;
        if (answer == QLatin1String("Yes"))
            button = box->button(QMessageBox::Yes);
        if (answer == QLatin1String("No"))
            button = box->button(QMessageBox::No);
        if (answer == QLatin1String("OK"))
            button = box->button(QMessageBox::Ok);
        // No button is found when the answers have run out, when the word is unknown or when the
        // box lacks that button. The box is then rejected, so the code that waits for it can go
        // on.
        if (button)
            button->click();
        else
            box->reject();
    }};
};

// A set-owning module of the test: its plug-in name, page type and set operations.
class TestSetModule : public kelvor::GuiModule {
public:
    TestSetModule(QString name, unsigned pageType, bool registers)
        : name_(std::move(name)), pageType_(pageType), registers_(registers)
    {
    }
    QString getPluginName() const override { return name_; }
    bool registerAsSetType() const override { return registers_; }
    unsigned getPageType() const override { return pageType_; }
    QString setTypeDecsriptor() const override { return name_ + QStringLiteral(" Set"); }
    QString newSetMagic() const override { return QStringLiteral("new ") + name_; }
    QString deleteSetCommand() const override
    {
        // Both arguments are put in during one pass, so the inserted "%1" is not replaced itself.
        // For Zone the result is "model zone delete %1", with the place for the set name still
        // open.
        return QStringLiteral("model %1 delete %2").arg(name_.toLower(), QStringLiteral("%1"));
    }
    // The signals are emitted from inside the module, so tests can play the part of a module whose
    // sets come and go.
    void announceAdded(const QString& name) { Q_EMIT setAdded(name); }
    void announceRemoved(const QString& name) { Q_EMIT setRemoved(name); }

private:
    QString name_;
    unsigned pageType_;
    bool registers_;
};

// Exposes what the module keeps for the tests and records the set docks the window is asked
// to close.
class ProjectTerminalModule : public TerminalModule {
public:
    using TerminalModule::currentResultFile_;
    using TerminalModule::currentSaveFile_;
    using TerminalModule::lastDataFile_;
    using TerminalModule::lastSaveFile_;
    using TerminalModule::storedSaveFile_;
};

// Stands in for the window's dock handling: nothing is opened or closed, the requests are only
// written down. Focus calls go into the same list as the opened sets, so their order relative to
// each other can be checked.
class SetWindow : public TestMainWindow {
public:
    void closeDockWidgetByTypeAndName(const uint& pageType, const QString& name) override
    {
        // Recorded as page type and bare set name, for instance "7:B" for set B of page type 7.
        closed_ << QStringLiteral("%1:%2").arg(pageType).arg(name);
    }
    QDockWidget* openSet(const QString& fullName) override
    {
        opened_ << fullName;
        return nullptr;
    }
    void saveFocusTile() override { opened_ << QStringLiteral("save focus"); }
    void restoreSavedFocusTile() override { opened_ << QStringLiteral("restore focus"); }
    QStringList closed_;
    QStringList opened_;
};

// Turns an encoded label back into its text for comparison. A label not listed here gives "?", so
// an addition to the record makes the comparison fail instead of passing unnoticed.
QString labelName(uint64_t code)
{
    switch (code) {
    case Label("SaveFile").encode_:
        return QStringLiteral("SaveFile");
    case Label("Kernel").encode_:
        return QStringLiteral("Kernel");
    case Label("SaveFiles").encode_:
        return QStringLiteral("SaveFiles");
    case Label("ResultFiles").encode_:
        return QStringLiteral("ResultFiles");
    default:
        return QStringLiteral("?");
    }
}

// Puts a real console module on a recording window, with a fake program behind the global kernel
// objects. Commands go from the module into the kernel input's queue, are run by the event loop
// and end up in the fake kernel's processed_ list, where commands() collects them.
class TerminalProjectTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { suite_.start("terminalproject_test"); }
    static void TearDownTestSuite() { suite_.stop(); }
    void SetUp() override
    {
        previousDir_ = QDir::currentPath();
        ASSERT_TRUE(dir_.isValid());
        kelvor::setCurrentDirectory(dir_.path());
        // Read back instead of copied from dir_, so that paths built from it are spelled the way
        // the application sees its current directory.
        cwd_ = kelvor::getCurrentDirectory();
        // The globals now point into this fixture. TearDown must detach them before program_ is
        // destroyed.
        GuiProgram::global_->setProgram(&program_);
        GuiKernelInput::global_->setKernel(&program_.kernel());
        GuiKernelInput::global_->setAutoTestMode(false);
        // The engine's record: one integer that it reads back into engineValue_.
        program_.kernel().onSaveProject_ = [](Archive2& a) { a.save("Value", 7); };
        program_.kernel().onRestoreProject_ = [this](Archive2& a, uint64_t label) {
            // Returning false tells the archive that the label was not used. This matters because
            // labels other than Value can be offered here, such as those marking the start and
            // finish of an object.
            if (label != Label("Value").encode_)
                return false;
            return a.restore(engineValue_);
        };
        window_ = std::make_unique<SetWindow>();
        module_ = std::make_unique<ProjectTerminalModule>();
        // Ties the module to the window and connects the window's signals to it, so the window has
        // to exist first.
        module_->initialize(window_.get());
    }
    void TearDown() override
    {
        // A script set by a test captures the fixture, so it must not survive it.
        kelvor::KelvorFileDialog::setScript({});
        // The module was given a bare pointer to the window and therefore goes before it. The
        // engine hooks, which also capture the fixture, are cleared only after both are gone.
        module_.reset();
        window_.reset();
        program_.kernel().onSaveProject_ = nullptr;
        program_.kernel().onRestoreProject_ = nullptr;
        GuiKernelInput::global_->setAutoTestMode(false);
        GuiKernelInput::global_->setKernel(nullptr);
        GuiProgram::global_->setProgram(nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Leaves the temporary directory before dir_ deletes it, as some systems cannot remove a
        // directory that is still the current one.
        kelvor::setCurrentDirectory(previousDir_);
    }
    // Runs the pushed commands; the lines the engine got since the last call.
    QStringList commands()
    {
        // At most 50 turns, so a queue that never empties fails a check and does not hang the
        // test. The list is cleared at the end, so a call also gives the next table row a clean
        // start.
        for (int i = 0; i < 50 && GuiKernelInput::global_->queued() > 0; ++i)
            QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QStringList out;
        for (const kelvor::InputLine& l : program_.kernel().processed_)
            out << l.text_;
        program_.kernel().processed_.clear();
        return out;
    }
    QString touch(const QString& name, int bytes = 1)
    {
        const QString path = dir_.filePath(name);
        // QFile does not create folders, so the parents are made first for names such as
        // states/open.sav.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(QByteArray(bytes, 'x'));
        // The absolute path is returned because that is the form in which the module's file lists
        // are compared.
        return QFileInfo(path).absoluteFilePath();
    }
    // The module's record as the main window writes it: one object holding it.
    std::string saveRecord(Archive2::Mode mode, bool interactive)
    {
        shared::StreamBuffer buffer;
        Archive2 a(buffer, Archive2::State::Save, mode, Archive2::Project);
        a.init();
        // The function form is used, and not saveObj(), because the module's save() takes the
        // interactive flag as well as the archive.
        a.saveObjFunc(
            "Terminal", [this, interactive](Archive2& ar) { module_->save(ar, interactive); },
            typeid(TerminalModule));
        a.cleanup();
        return buffer.data();
    }
    // Reads the record back through the module.
    void restoreRecord(const std::string& bytes, bool interactive)
    {
        shared::StreamBuffer buffer(bytes);
        // The Binary record comes through here as well, so reading relies on the archive finding
        // the real mode in the bytes and not on the mode named here.
        Archive2 a(buffer, Archive2::State::Restore, Archive2::Text, Archive2::Project);
        a.init();
        ASSERT_EQ(a.restoreLabel(), Label("Terminal").encode_);
        // The module's result tells the archive whether the label was consumed. On false the
        // archive skips the stored value and goes on with the next label.
        a.restoreObjFunc([this, interactive](Archive2& ar, uint64_t label) {
            return module_->restore(ar, label, interactive);
        });
        a.cleanup();
    }
    // The labels of the record, in order (values skipped).
    static QStringList labelsOf(const std::string& bytes)
    {
        shared::StreamBuffer buffer(bytes);
        Archive2 a(buffer, Archive2::State::Restore, Archive2::Text, Archive2::Project);
        a.init();
        QStringList labels;
        EXPECT_EQ(a.restoreLabel(), Label("Terminal").encode_);
        a.restoreObjFunc([&labels](Archive2&, uint64_t label) {
            // The callback is also run for the marks that open and close the object, and these are
            // not part of the record's content. Returning false for the rest makes the archive
            // pass over each value unread.
            if (label != Archive2::start_ && label != Archive2::finish_)
                labels << labelName(label);
            return false;
        });
        a.cleanup();
        return labels;
    }

    static inline guitest::SuiteApplication<KelvorApplication> suite_;
    QTemporaryDir dir_;
    QString previousDir_;
    QString cwd_;
    FakeProgram program_;
    // Stays 0 until the fake engine's record is read back, which stores 7, so it shows whether
    // that part of the project was restored.
    int engineValue_ = 0;
    std::unique_ptr<SetWindow> window_;
    std::unique_ptr<ProjectTerminalModule> module_;
};

// --- The record

TEST_F(TerminalProjectTest, RecordHoldsItsLabelsInOrderAndReadsBack)
{
    const struct {
        const char* name;
        Archive2::Mode mode;
    } modes[] = {{"Text", Archive2::Text}, {"Binary", Archive2::Binary}};
    // One file lies in a subfolder, so the record's relative path differs visibly from the bare
    // file name.
    const QString open = touch("states/open.sav");
    const QString other = touch("other.sav");
    const QString result = touch("r.result");
    for (const auto& m : modes) {
        module_ = std::make_unique<ProjectTerminalModule>();
        module_->initialize(window_.get());
        engineValue_ = 0;
        // Makes the file the current save file and also enters it in the save list, which is why
        // open comes before other in the names checked below.
        module_->onSaveModelState(open);
        module_->getMutableSaveFileList().addFile(other);
        module_->getMutableResultFileList().addFile(result);
        // Set so that the check after saving shows that writing the record clears the flag.
        module_->setInternalModified(true);
        const std::string bytes = saveRecord(m.mode, false);
        EXPECT_FALSE(module_->getInternalModified()) << m.name;
        EXPECT_EQ(labelsOf(bytes),
                  QStringList({"SaveFile", "Kernel", "SaveFiles", "ResultFiles"}))
            << m.name;

        // Into a module that starts empty: the lists and the engine's value come back, the
        // save file waits for the end of the project.
        module_ = std::make_unique<ProjectTerminalModule>();
        module_->initialize(window_.get());
        module_->setInternalModified(true);
        // Restoring first resets the module's project state, once for a record, and then fills it
        // from the labels.
        QSignalSpy resets(module_.get(), &TerminalModule::projectReset);
        restoreRecord(bytes, true);
        EXPECT_EQ(resets.size(), 1) << m.name;
        // The open save file is stored relative to the current directory, while the lists give
        // absolute names. It is only remembered here: getSaveFileName() stays empty until the user
        // has been asked at the end of the restore.
        EXPECT_EQ(module_->storedSaveFile_, QStringLiteral("states/open.sav")) << m.name;
        EXPECT_TRUE(module_->getSaveFileName().isEmpty()) << m.name;
        EXPECT_EQ(module_->getSaveFileList().getNames(), QStringList({open, other})) << m.name;
        EXPECT_EQ(module_->getSaveFileList().getState(0), FileData::Opened) << m.name;
        EXPECT_EQ(module_->getResultFileList().getNames(), QStringList({result})) << m.name;
        EXPECT_EQ(engineValue_, 7) << m.name;
        EXPECT_FALSE(module_->getInternalModified()) << m.name;
    }
}

TEST_F(TerminalProjectTest, WithoutAnEngineTheKernelRecordIsLeftOutAndSkipped)
{
    module_->getMutableSaveFileList().addFile(touch("a.sav"));
    const std::string withKernel = saveRecord(Archive2::Text, false);
    // With no program set there is no engine to write or read a Kernel part, so saving leaves that
    // label out altogether.
    GuiProgram::global_->setProgram(nullptr);
    const std::string without = saveRecord(Archive2::Text, false);
    EXPECT_EQ(labelsOf(without), QStringList({"SaveFile", "SaveFiles", "ResultFiles"}));
    // A stored engine record is passed over and the labels after it are still read.
    module_->getMutableSaveFileList().clear();
    restoreRecord(withKernel, false);
    EXPECT_EQ(engineValue_, 0);
    // SaveFiles follows Kernel in the record, so one row here shows that reading went on after the
    // skipped part.
    EXPECT_EQ(module_->getSaveFileList().rowCount(), 1);
}

TEST_F(TerminalProjectTest, SavingAsksAboutAnUnsavedModelOnlyWhenInteractive)
{
    const QString previous = touch("before.sav");
    module_->onSaveModelState(previous);
    // Marks the model as unsaved, the condition for the question. Both rows run with it set, so
    // only the interactive flag decides whether the question comes.
    module_->onModelModified(true);
    struct Case {
        const char* what;
        bool interactive;
        QStringList answers;
        int questions;
    };
    const Case cases[] = {
        {"non-interactive never asks", false, {}, 0},
        {"interactive, No saves the project only", true, {"No"}, 1},
    };
    for (const Case& c : cases) {
        ScriptedBoxAnswers boxes(c.answers);
        const std::string bytes = saveRecord(Archive2::Text, c.interactive);
        EXPECT_EQ(boxes.texts_.size(), c.questions) << c.what;
        if (c.questions) {
            EXPECT_EQ(boxes.texts_[0],
                      QStringLiteral("The model state is unsaved.  Save the model state?\n"
                                     "(Choose \"No\" to save the project only.)"))
                << c.what;
            // No button is preset for this question, unlike the restore question, where Yes is.
            EXPECT_EQ(boxes.defaults_[0], QString()) << c.what;
        }
        // Emptied so that the name checked below must come from the record just written. It is the
        // last saved file in both rows, and no save command has been sent.
        module_->storedSaveFile_.clear();
        restoreRecord(bytes, false);
        EXPECT_EQ(module_->storedSaveFile_, QStringLiteral("before.sav")) << c.what;
        EXPECT_TRUE(commands().isEmpty()) << c.what;
    }
}

TEST_F(TerminalProjectTest, InteractiveSaveAnsweredYesSavesTheModelFirst)
{
    module_->onSaveModelState(touch("before.sav"));
    module_->onModelModified(true);
    // The engine's save announces the new file, as the real one does.
    program_.kernel().onProcess_ = [this](const QList<kelvor::InputLine>& lines) {
        // value(0) gives an empty line for an empty list, so the hook needs no size check of its
        // own.
        if (lines.value(0).text_.startsWith(QLatin1String("model save")))
            module_->onSaveModelState(dir_.filePath("after.sav"));
        return QString();
    };
    kelvor::KelvorFileDialog::setScript([this](kelvor::KelvorFileDialog* d) {
        d->selectFile(dir_.filePath("after.sav"));
        // Called through QDialog, where accept() is public. The script picks the file and closes
        // the dialog, so no user is needed.
        static_cast<QDialog*>(d)->accept();
    });
    ScriptedBoxAnswers boxes({"Yes"});
    // All of it happens inside this call: Yes opens the file dialog, the chosen name becomes a
    // "model save" command, the hook answers it with onSaveModelState(), and only then is SaveFile
    // written. Otherwise the record would still name before.sav.
    const std::string bytes = saveRecord(Archive2::Text, true);
    program_.kernel().onProcess_ = nullptr;
    EXPECT_EQ(commands(), QStringList({"model save \"after.sav\""}));
    restoreRecord(bytes, false);
    EXPECT_EQ(module_->storedSaveFile_, QStringLiteral("after.sav"));
}

// --- The end of a project restore

TEST_F(TerminalProjectTest, TheSaveFileThatWasOpenIsOfferedOnceAfterTheProject)
{
    // A known size of 2048 bytes, because the question quotes the file's size as toBytes() formats
    // it.
    const QString path = touch("kept.sav", 2048);
    const QString size = kelvor::toBytes(2048);
    struct Case {
        const char* what;
        QString stored;
        bool interactive;
        QStringList answers;
        int questions;
        QStringList sent;
        QString current;
    };
    const Case cases[] = {
        {"Yes restores it", "kept.sav", true, {"Yes"}, 1, {"model restore \"kept.sav\""}, path},
        {"No leaves no save file", "kept.sav", true, {"No"}, 1, {}, ""},
        {"a missing file asks nothing", "gone.sav", true, {}, 0, {}, ""},
        {"not interactive asks nothing", "kept.sav", false, {}, 0, {}, ""},
    };
    for (const Case& c : cases) {
        // All rows share one module, so what the previous row left behind is put back by hand. The
        // stored name is relative and is looked up in the current directory, which is why the
        // question shows the full path.
        module_->currentSaveFile_.clear();
        module_->storedSaveFile_ = c.stored;
        module_->setInternalModified(true);
        ScriptedBoxAnswers boxes(c.answers);
        module_->onRestoreProjectComplete(c.interactive);
        ASSERT_EQ(boxes.texts_.size(), c.questions) << c.what;
        if (c.questions) {
            EXPECT_EQ(boxes.texts_[0], "The save file: \n\n" + path +
                                           "\n\nwas open when the project was closed.\n"
                                           "Would you like to restore it (size: " +
                                           size + ")?\n")
                << c.what;
            EXPECT_EQ(boxes.defaults_[0], QStringLiteral("&Yes")) << c.what;
        }
        EXPECT_EQ(commands(), c.sent) << c.what;
        EXPECT_EQ(module_->currentSaveFile_, c.current) << c.what;
        // Cleared except after a No (the answer changes nothing more) and when not interactive.
        const bool cleared = c.interactive && c.answers != QStringList({"No"});
        EXPECT_EQ(module_->getInternalModified(), !cleared) << c.what;
    }
    // The window's signal reaches the module.
    module_->storedSaveFile_ = QStringLiteral("kept.sav");
    ScriptedBoxAnswers boxes({"No"});
    Q_EMIT window_->restoreProjectComplete(true);
    EXPECT_EQ(boxes.texts_.size(), 1);
}

// Everything a project can hold is filled once and then reset twice on the same module, first
// without and then with the interactive flag.
TEST_F(TerminalProjectTest, ResetEmptiesTheProjectStateAndSendsProjectNewWhenInteractive)
{
    const QString save = touch("s.sav");
    const QString result = touch("r.result");
    module_->currentSaveFile_ = save;
    module_->currentResultFile_ = result;
    module_->getMutableSaveFileList().addFile(save);
    module_->getMutableResultFileList().addFile(result);
    module_->lastSaveFile_ = save;
    module_->onPushInputItem("file", QStringLiteral("d.dat"), true);
    module_->getMutablePlotsList().addFile(QStringLiteral("Plot 1"));
    auto* page = new PrintPage(QStringLiteral("List"));
    // Guards the page because the reset itself deletes it; the test must neither delete it nor use
    // the bare pointer afterwards.
    QPointer<PrintPage> guard(page);
    QTreeView* resultsView = module_->getMutableResultFileList().getView(window_.get());
    resultsView->setVisible(true);
    // The order matters. The first pass closes the files and empties the lists, so the second has
    // nothing left to close; that is why fileClosed is expected twice at first and then not at
    // all. The modified flag is set again for each pass.
    for (bool interactive : {false, true}) {
        module_->setInternalModified(true);
        QSignalSpy closed(window_.get(), &kelvor::MainWindow::fileClosed);
        QSignalSpy resets(module_.get(), &TerminalModule::projectReset);
        module_->resetProject(interactive);
        EXPECT_EQ(commands(),
                  interactive ? QStringList({"project new"}) : QStringList()) << interactive;
        ASSERT_EQ(resets.size(), 1);
        EXPECT_EQ(resets[0][0].toBool(), interactive);
        if (!interactive) {
            ASSERT_EQ(closed.size(), 2);
            EXPECT_EQ(closed[0][0].toString(), save);
            EXPECT_EQ(closed[0][1].toString(), QStringLiteral("Save"));
            EXPECT_EQ(closed[1][0].toString(), result);
            EXPECT_EQ(closed[1][1].toString(), QStringLiteral("Result"));
        } else {
            EXPECT_EQ(closed.size(), 0);
        }
        EXPECT_TRUE(guard.isNull());
        EXPECT_TRUE(module_->getSaveFileName().isEmpty());
        EXPECT_TRUE(module_->getLastSaveFile().isEmpty());
        EXPECT_TRUE(module_->getLastDataFile().isEmpty());
        EXPECT_EQ(module_->getSaveFileList().rowCount(), 0);
        EXPECT_EQ(module_->getResultFileList().rowCount(), 0);
        EXPECT_EQ(module_->getMutablePlotsList().rowCount(), 0);
        // isVisibleTo() tells whether the view would be seen if the window were shown. isVisible()
        // would be false for any view in a hidden window and would prove nothing.
        EXPECT_FALSE(resultsView->isVisibleTo(window_.get()));
        EXPECT_FALSE(module_->getInternalModified());
    }
}

// --- The command line

TEST_F(TerminalProjectTest, CommandLineWordsBecomeCommandsInTheirOrder)
{
    const QString cwd = cwd_;
    struct Case {
        const char* what;
        QStringList arguments;
        QStringList pushed;
        // Words that were not understood, in their given order. Each recognised word is taken out
        // together with its file name, so "-TEST t.dat b" leaves only b, while a "call" with
        // nothing after it stays.
        QStringList rest;
        bool autoTest;
    };
    const Case cases[] = {
        {"save file and quit", {"model.sav", "quit"},
         {"model restore \"model.sav\"", "program quit"}, {}, false},
        {"QUIT in capitals", {"QUIT"}, {"program quit"}, {}, false},
        {"upper-case CALL is not the word", {"CALL", "x.dat"}, {}, {"CALL", "x.dat"}, false},
        {"call with a file below the folder", {"call", cwd + "/sub/x.dat"},
         {"program call \"sub/x.dat\""}, {}, false},
        {"call as the last argument", {"a", "call"}, {}, {"a", "call"}, false},
        {"-test alone", {"-test"}, {}, {}, true},
        {"-test with a file", {"-TEST", "t.dat", "b"},
         {"-test start \"t.dat\"", "program quit"}, {"b"}, true},
        {"every save suffix", {"a.SAV", "b.b3sav", "c.b2sav", "d.j3sav", "e.j2sav", "f.tmsav"},
         {"model restore \"a.SAV\"", "model restore \"b.b3sav\"", "model restore \"c.b2sav\"",
          "model restore \"d.j3sav\"", "model restore \"e.j2sav\""},
         {"f.tmsav"}, false},
        {"a double quote stays inside the argument", {"x\" ; model new \".sav"},
         {"model restore 'x\" ; model new \".sav'"}, {}, false},
        {"a double quote in a called name", {"call", "a\"b.dat"},
         {"program call 'a\"b.dat'"}, {}, false},
        {"a double quote in a test name", {"-test", "t\"1.dat"},
         {"-test start 't\"1.dat'", "program quit"}, {}, true},
    };
    for (const Case& c : cases) {
        // The -test word switches the global input to automatic-test mode, which would otherwise
        // carry over into the next row.
        GuiKernelInput::global_->setAutoTestMode(false);
        ScriptedBoxAnswers boxes;
        EXPECT_EQ(module_->processArguments(c.arguments), c.rest) << c.what;
        EXPECT_EQ(GuiKernelInput::global_->autoTestMode(), c.autoTest) << c.what;
        // Names are written relative to the current directory and put in double quotes, or in
        // single quotes if they contain a double one. The whole name thus stays one argument: the
        // "; model new" inside a file name is not run as a command.
        EXPECT_EQ(commands(), c.pushed) << c.what;
        EXPECT_TRUE(boxes.texts_.isEmpty()) << c.what;
    }
    // Every command carries the start mark.
    module_->processArguments({"a.sav", "quit"});
    // The queue is emptied here without commands(), which returns only the texts and clears the
    // list; the marks on the processed lines are still needed.
    for (int i = 0; i < 50 && GuiKernelInput::global_->queued() > 0; ++i)
        QCoreApplication::processEvents();
    ASSERT_EQ(program_.kernel().processed_.size(), 2);
    for (const kelvor::InputLine& l : program_.kernel().processed_)
        EXPECT_TRUE(l.undoStart_) << l.text_.toStdString();
    program_.kernel().processed_.clear();
}

TEST_F(TerminalProjectTest, ANameNeitherQuoteCanHoldIsReportedAndSkipped)
{
    ScriptedBoxAnswers boxes({"OK"});
    // Both names contain a single and a double quote, so no quoting fits. Each is reported in a
    // box and dropped, the "call" together with its name, while quit between them is still sent
    // and e is handed back.
    const QStringList rest =
        module_->processArguments({"a'b\".sav", "quit", "call", "c'd\".dat", "e"});
    EXPECT_EQ(rest, QStringList({"e"}));
    EXPECT_EQ(commands(), QStringList({"program quit"}));
    // Only one answer was given, so the second box was rejected. Either way of closing it counts
    // as one report.
    EXPECT_EQ(boxes.texts_.size(), 2);
}

// --- Sets

class TerminalSetsTest : public TerminalProjectTest {
protected:
    void SetUp() override
    {
        // The base class builds module_, which registerSets() below needs.
        TerminalProjectTest::SetUp();
        // A list is made only if the application has none, since creating one sets the global.
        // ownList_ stays empty otherwise, and TearDown then leaves the application's list in
        // place.
        if (!kelvor::GuiModuleList::global_)
            ownList_ = std::make_unique<kelvor::GuiModuleList>();
        list_ = kelvor::GuiModuleList::global_;
        // "Zone" is a prefix of "ZoneGroup"; the module list iterates in name order.
        zone_ = std::make_unique<TestSetModule>("Zone", 7, true);
        group_ = std::make_unique<TestSetModule>("ZoneGroup", 3, true);
        other_ = std::make_unique<TestSetModule>("Other", 5, false);
        for (TestSetModule* m : {zone_.get(), group_.get(), other_.get()})
            list_->add(m->getPluginName(), m);
        // The order of these names is the registration order that some lookups follow. Other
        // declines to be a set type and Missing names no module, so two set modules remain.
        module_->registerSets({"ZoneGroup", "Zone", "Other", "Missing"});
    }
    void TearDown() override
    {
        // The list holds bare pointers, so the modules are taken out before they are destroyed.
        // The console module, which listens to their signals, goes in the base TearDown while they
        // still exist.
        for (const char* name : {"Zone", "ZoneGroup", "Other"})
            list_->remove(QString::fromLatin1(name));
        TerminalProjectTest::TearDown();
        zone_.reset();
        group_.reset();
        other_.reset();
        ownList_.reset();
    }
    std::unique_ptr<kelvor::GuiModuleList> ownList_;
    kelvor::GuiModuleList* list_ = nullptr;
    std::unique_ptr<TestSetModule> zone_;
    std::unique_ptr<TestSetModule> group_;
    std::unique_ptr<TestSetModule> other_;
};

// Set names are matched to modules by prefix, and since Zone is a prefix of ZoneGroup the order of
// searching decides. It differs between the lookups: ZoneGroupA belongs to the Zone list by name
// order, but has the magic ZoneGroup by registration order.
TEST_F(TerminalSetsTest, ListsPerSetModuleAndLookupsInTheirOwnOrder)
{
    kelvor::FileListModel_Sets* zones = module_->getMutableSetsList("ZoneA");
    ASSERT_NE(zones, nullptr);
    EXPECT_EQ(zones->name(), QStringLiteral("Zone Sets"));
    EXPECT_EQ(zones->types(), QStringList({"Zone"}));
    // Key order: "Zone" comes before "ZoneGroup", so it takes every name beginning with it.
    EXPECT_EQ(module_->getMutableSetsList("ZoneGroupA"), zones);
    EXPECT_EQ(module_->getMutableSetsList("OtherA"), nullptr);
    ASSERT_EQ(module_->getGuiModulesSets().size(), 2u);
    EXPECT_EQ(module_->getGuiModulesSets()[0].data(), group_.get());

    struct Lookup {
        const char* what;
        QString got;
        QString expected;
    };
    QString modName = QStringLiteral("unchanged");
    QString missing = QStringLiteral("unchanged");
    // Looks for the whole text a module gives as its new-set magic. Both calls must come before
    // the table below, which copies modName and missing when it is built.
    const bool found = module_->findNewMagic("new ZoneGroup", modName);
    const bool foundOther = module_->findNewMagic("new Other", missing);
    EXPECT_TRUE(found);
    EXPECT_FALSE(foundOther);
    const Lookup lookups[] = {
        // Registration order: ZoneGroup was named first.
        {"magic of a group set", module_->getMagicFromFullName("ZoneGroupA"), "ZoneGroup"},
        {"magic of a zone set", module_->getMagicFromFullName("ZoneB"), "Zone"},
        {"magic of nothing", module_->getMagicFromFullName("Plot 1"), ""},
        {"page type 3", module_->pageTypeToMagic(3), "ZoneGroup"},
        {"page type 5 is not registered", module_->pageTypeToMagic(5), ""},
        {"new magic", modName, "ZoneGroup"},
        {"no new magic leaves the name", missing, "unchanged"},
    };
    for (const Lookup& l : lookups)
        EXPECT_EQ(l.got, l.expected) << l.what;

    // Page-type order for closing: ZoneGroup (3) before Zone (7).
    module_->closeSet("ZoneGroupA");
    module_->closeSet("ZoneB");
    module_->closeSet("Plot 1");
    EXPECT_EQ(window_->closed_, QStringList({"3:A", "7:B"}));
    module_->openSet("ZoneB");
    EXPECT_EQ(window_->opened_, QStringList({"save focus", "ZoneB", "restore focus"}));
}

TEST_F(TerminalSetsTest, ModuleAnnouncementsKeepTheListInStep)
{
    kelvor::FileListModel_Sets* zones = module_->getMutableSetsList("Zone");
    ASSERT_NE(zones, nullptr);
    // A module announces the bare name, and the list keeps it with the module's prefix, so A
    // becomes ZoneA. The C announced by ZoneGroup goes to that module's own list and does not show
    // up here.
    zone_->announceAdded("A");
    zone_->announceAdded("B");
    group_->announceAdded("C");
    EXPECT_EQ(zones->getNames(), QStringList({"ZoneA", "ZoneB"}));
    zone_->announceRemoved("A");
    EXPECT_EQ(zones->getNames(), QStringList({"ZoneB"}));
    // An empty name: every set of the module went.
    zone_->announceAdded("D");
    zone_->announceRemoved("");
    EXPECT_EQ(zones->rowCount(), 0);
    // The flag that marks the removal of all sets must be down again afterwards.
    EXPECT_FALSE(zones->removingAll());
    // A reset keeps a set list that has rows and hides the views of an empty one.
    QTreeView* view = zones->getView(window_.get());
    view->setVisible(true);
    module_->resetProject(false);
    EXPECT_FALSE(view->isVisibleTo(window_.get()));
}

TEST_F(TerminalSetsTest, DeletingPushesTheModulesCommandAndAnnouncesAtOnce)
{
    QStringList seen;
    // Notes the name and how many commands the engine had processed at that moment. A 0 shows that
    // the announcement does not wait for the delete command to run. This needs processed_ to be
    // empty at the start of each row, which the commands() call at the end of the row sees to.
    QObject::connect(module_.get(), &TerminalModule::setDeleted, [&](const QString& name) {
        seen << name << QString::number(program_.kernel().processed_.size());
    });
    struct Case {
        const char* what;
        QString full;
        QStringList commands;
        QStringList announced;
    };
    const Case cases[] = {
        // Module-list (name) order: "Zone" before "ZoneGroup".
        {"group set goes to the first module by name", "ZoneGroupA",
         {"model zone delete \"GroupA\""}, {"ZoneGroupA", "0"}},
        {"a name with a blank", "Zone my set", {"model zone delete \" my set\""},
         {"Zone my set", "0"}},
        {"a module that registers no sets", "OtherA", {}, {}},
        {"no module", "Plot 1", {}, {}},
    };
    for (const Case& c : cases) {
        seen.clear();
        // The prefix of the first module by name is cut off and the rest goes, quoted, into that
        // module's command: ZoneGroupA becomes GroupA for Zone. The blank in "Zone my set" is kept
        // at the front, so the quotes are needed. The announcement carries the full name.
        module_->deleteSet(c.full);
        EXPECT_EQ(seen, c.announced) << c.what;
        EXPECT_EQ(commands(), c.commands) << c.what;
    }
}

} // namespace
