// The console module, offscreen, in the test main window: the commands its actions, dialogs,
// open types and list requests issue (recorded by the fake engine behind the real kernel input
// object), the engine's notices moving the current files, wait notices, the layout of the
// Listing pages, the project's file list and the compression box.
#include "guilib/src/terminalmodule.h"

#include "guihost/src/fakeprogram.h"
#include "guihost/src/testmainwindow.h"

#include "guilib/src/compressiondialog.h"
#include "guilib/src/guikernel.h"
#include "guilib/src/kelvorapplication.h"
#include "guilib/src/printpage.h"
#include "guilib/src/projectpage.h"
#include "guilib/src/projecttreemodel.h"
#include "guilib/src/terminalpage.h"
#include "guilib/src/textoutput.h"
#include "guilib/src/warningdialog.h"
#include "guiengine/src/guikernelinput.h"
#include "guiengine/src/guikerneloutput.h"
#include "guiengine/src/guiprogram.h"
#include "viewgrund/src/currentdirectory.h"
#include "viewgrund/src/fileopenitemdialog.h"
#include "viewgrund/src/kelvordockwidget.h"
#include "viewgrund/src/kelvorfiledialog.h"
#include "viewgrund/src/pagesplitter.h"
#include "viewgrund/tests/suiteapplication.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTreeView>

#include "guilib/tests/messageboxwatch.h"
#include "guilib/tests/qstringprint.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace kelvorxd;
using namespace kelvorxd::test;
using kelvor::FileData;
using kelvor::KelvorFileDialog;

namespace {

// Answers every message box that shows while it lives with the next answer (the text of one
// of its buttons, or "Yes", "Cancel", "OK" for the standard ones; Escape when none is left)
// and records each box's text.
class BoxAnswers {
public:
    explicit BoxAnswers(QStringList answers = {}) : answers_(std::move(answers)) {}
    QStringList texts_;

private:
    QStringList answers_;
    // Declared after both lists because its handler uses them: members are destroyed in reverse
    // order, so the watch ends while the lists still exist.
    MessageBoxWatch watcher_{[this](QMessageBox* box) {
        // The compression box is a message box too. It is left open and uses up no answer, since
        // its own test watches it while the engine works.
        if (qobject_cast<CompressionDialog*>(box))
            return;
        texts_ << box->text();
        // Answers are used up in order: with {"Cancel", "Yes"} the first box is cancelled and the
        // second confirmed. An empty answer, given or because the list ran out, finds no button
        // below and ends in reject().
        const QString answer = answers_.isEmpty() ? QString() : answers_.takeFirst();
        QAbstractButton* button = nullptr;
        // The comparison includes the mnemonic signs, so an answer is spelled as the button holds
        // it: "&Add", or "Add && &Restore" for a button that shows "Add & Restore".
        for (QAbstractButton* b : box->buttons())
            if (b->text() == answer)
                button = b;
        // Standard buttons are found by their role, because their text can vary with platform and
        // language. button() gives null when the box has no such button, and the box is then
        // rejected.
        if (!button && answer == QLatin1String("Yes"))
            button = box->button(QMessageBox::Yes);
        if (!button && answer == QLatin1String("Cancel"))
            button = box->button(QMessageBox::Cancel);
        if (!button && answer == QLatin1String("OK"))
            button = box->button(QMessageBox::Ok);
        if (button)
            button->click();
        else
            box->reject();
    }};
};

// A set-owning module for the unchanged-model report: its sets and the onSetAdded calls.
class SetModule : public kelvor::GuiModule {
public:
    QString getPluginName() const override { return QStringLiteral("Cut"); }
    QStringList getSetList() const override { return sets_; }
    void onSetAdded(const kelvor::IThing* thing) override
    {
        // Counts just the calls that name no particular object, which is the form the
        // unchanged-model report uses.
        if (!thing)
            ++added_;
    }
    QStringList sets_;
    int added_ = 0;
};

// Gives the test the module's set registration, which the project's set handling fills.
class SetTerminalModule : public TerminalModule {
public:
    void addSetModule(kelvor::GuiModule* module, kelvor::FileListModel_Sets* list)
    {
        registeredModules_.emplace_back(module);
        registeredSets_[module->getPluginName()] = list;
    }
};

// A main window that counts the set-status clean-ups.
class CountingWindow : public TestMainWindow {
public:
    // Replaces the base version and does not call it, so the count is the sole effect.
    void cleanUpSetStatus() override { ++cleanUps_; }
    int cleanUps_ = 0;
};

// A copy of what the tests need from an engine input line, so it stays valid after run() clears
// the engine's record.
struct Line {
    QString text;
    bool startMark;
};

// Gives each test a fresh folder, fake engine, window and module. The module's commands wait in
// the kernel input object until run() or commands() turns the event loop, so a test that expects
// no command has to call one of these as well; looking at the engine right after the action would
// prove nothing.
class TerminalModuleTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Set before a test can delete anything: on Linux the user's trash lies below this data
        // folder, so deleted test files land in the suite's temporary folder and not in the real
        // trash.
        qputenv("XDG_DATA_HOME", QByteArray(trash().path().toLocal8Bit()));
        suite_.start("terminalmodule_test");
    }
    static void TearDownTestSuite() { suite_.stop(); }
    void SetUp() override
    {
        // The process works inside dir_ during a test, and dir_ is removed with the fixture.
        // TearDown() therefore returns to this folder first, so the process is not left in a
        // folder that no longer exists.
        previousDir_ = QDir::currentPath();
        ASSERT_TRUE(dir_.isValid());
        kelvor::setCurrentDirectory(dir_.path());
        // Read back and not taken from dir_, so the expected names are built on the same spelling
        // of the folder that the application uses.
        cwd_ = kelvor::getCurrentDirectory();
        // The setting is static and outlives a test. The test of the open dialogs switches it off
        // for one of its cases, so it is put back here for whichever test runs next.
        kelvor::FileOpenItemDialog::setPromptBeforeChangingModelState(true);
        GuiProgram::global_->setProgram(&program_);
        GuiKernelInput::global_->setKernel(&program_.kernel());
        window_ = std::make_unique<CountingWindow>();
        module_ = std::make_unique<SetTerminalModule>();
        module_->initialize(window_.get());
    }
    void TearDown() override
    {
        // The script is a lambda that captured this fixture, so it must not stay installed after
        // the fixture is destroyed.
        KelvorFileDialog::setScript({});
        // The module goes before the window it was initialized with, and both go before the engine
        // is detached. program_ is a member and so still exists when the deferred deletions run
        // below.
        module_.reset();
        window_.reset();
        GuiKernelInput::global_->setKernel(nullptr);
        GuiProgram::global_->setProgram(nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        kelvor::setCurrentDirectory(previousDir_);
    }
    // Runs the pushed commands; the lines the engine got since the last call.
    QList<Line> run()
    {
        // A command may push further ones, so the loop goes on until the queue is empty. The limit
        // of 50 rounds lets a queue that never empties end in a failed expectation instead of a
        // hanging test.
        for (int i = 0; i < 50 && GuiKernelInput::global_->queued() > 0; ++i)
            QCoreApplication::processEvents();
        // One more round for events that the last command posted. It also runs when nothing was
        // queued.
        QCoreApplication::processEvents();
        QList<Line> out;
        for (const kelvor::InputLine& l : program_.kernel().processed_)
            out.append({l.text_, l.undoStart_});
        program_.kernel().processed_.clear();
        return out;
    }
    // Uses up the lines just as run() does: after commands() has returned them, a following run()
    // gives only what came later.
    QStringList commands()
    {
        QStringList out;
        for (const Line& l : run())
            out << l.text;
        return out;
    }
    // Answers the next file dialog with the name (empty: cancel), noting its caption, start
    // folder and filters, and choosing the filter when one is given.
    void answerDialog(const QString& name, const QString& filter = QString())
    {
        // The script stays installed until it is replaced, so one answerDialog() can serve several
        // dialogs in a row, as the tests of Save As rely on.
        KelvorFileDialog::setScript([this, name, filter](KelvorFileDialog* d) {
            // Recorded before the dialog is answered, so a cancelled dialog still tells where it
            // would have started. Index 0 is the caption, 1 the start folder and 2 the filters
            // joined by '|'.
            seen_ = QStringList{d->windowTitle(), d->directory().absolutePath(),
                                d->nameFilters().join('|')};
            if (name.isEmpty()) {
                d->reject();
                return;
            }
            if (!filter.isEmpty())
                d->selectNameFilter(filter);
            d->selectFile(name);
            // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so
            // it still runs the file dialog's own version.
            static_cast<QDialog*>(d)->accept();
        });
    }
    // Makes a one-byte file together with its missing folders, so touch("s/a.sav") also creates
    // "s", and returns the absolute path. Tests need real files where a dialog selects one or
    // where a deletion is checked on disk.
    QString touch(const QString& name)
    {
        const QString path = dir_.filePath(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write("x");
        return QFileInfo(path).absoluteFilePath();
    }

    static inline guitest::SuiteApplication<KelvorApplication> suite_;
    // Where files moved to the trash go, for the rest of the process: made by the suite,
    // not before main(), so the processes of the program's other tests make none.
    static QTemporaryDir& trash()
    {
        static QTemporaryDir dir;
        return dir;
    }
    QTemporaryDir dir_;
    QString previousDir_;
    QString cwd_;
    FakeProgram program_;
    std::unique_ptr<CountingWindow> window_;
    std::unique_ptr<SetTerminalModule> module_;
    QStringList seen_;
};

// --- Commands and their names

TEST_F(TerminalModuleTest, FileNamesGoIntoCommandsAsOneQuotedArgument)
{
    struct Case {
        const char* what;
        std::function<void(TerminalModule&, const QString&)> act;
        QString name;
        QString command;
    };
    const QString cwd = cwd_;
    // Two rules meet in this table. A call keeps the path as given, even below the current folder,
    // while restore, import and save write it relative to that folder, with "../" when the file
    // lies outside. Names stand in double quotes, which keeps a blank inside one argument, and in
    // single quotes when the name itself holds a double quote.
    const std::vector<Case> cases = {
        {"call keeps the name", [](TerminalModule& m, const QString& n) { m.executeCall(n, false); },
         "/p/run a.dat", "program call \"/p/run a.dat\""},
        {"call below the folder stays absolute",
         [](TerminalModule& m, const QString& n) { m.executeCall(n, false); },
         cwd + "/d/x.dat", "program call \"" + cwd + "/d/x.dat\""},
        {"restore relative", [](TerminalModule& m, const QString& n) { m.executeRestore(n); },
         cwd + "/s/a.sav", "model restore \"s/a.sav\""},
        {"restore with a blank",
         [](TerminalModule& m, const QString& n) { m.executeRestore(n); },
         cwd + "/my state.sav", "model restore \"my state.sav\""},
        {"restore with a double quote",
         [](TerminalModule& m, const QString& n) { m.executeRestore(n); },
         cwd + "/a\"b.sav", "model restore 'a\"b.sav'"},
        {"import relative",
         [](TerminalModule& m, const QString& n) { m.executeResultImport(n); },
         cwd + "/r/b.result", "model result import \"r/b.result\""},
        {"save relative", [](TerminalModule& m, const QString& n) { m.saveModel(n, nullptr); },
         cwd + "/c.sav", "model save \"c.sav\""},
        {"save outside the folder",
         [](TerminalModule& m, const QString& n) { m.saveModel(n, nullptr); },
         QFileInfo(cwd).absolutePath() + "/up.sav", "model save \"../up.sav\""},
    };
    for (const Case& c : cases) {
        // The action just queues its command; run() lets the engine take it. The assertion on the
        // size ends the test before lines[0] could be read from an empty list.
        c.act(*module_, c.name);
        const QList<Line> lines = run();
        ASSERT_EQ(lines.size(), 1) << c.what;
        EXPECT_EQ(lines[0].text, c.command) << c.what;
        // Each of these commands has to arrive with the undo start mark set.
        EXPECT_TRUE(lines[0].startMark) << c.what;
    }
    // Nothing for an empty name.
    module_->executeCall(QString(), false);
    module_->saveModel(QString(), nullptr);
    EXPECT_TRUE(run().isEmpty());
}

TEST_F(TerminalModuleTest, ANameWithBothQuotesIsRefusedAndNothingIsIssued)
{
    // With a double and a single quote in the name, neither kind of quote can enclose it. The
    // exception has to come before anything is pushed, which the empty run() at the end shows.
    const QString bad = cwd_ + "/a\"b'c.sav";
    EXPECT_ANY_THROW(module_->executeCall(bad, false));
    EXPECT_ANY_THROW(module_->executeRestore(bad));
    EXPECT_ANY_THROW(module_->executeResultImport(bad));
    EXPECT_ANY_THROW(module_->saveModel(bad, nullptr));
    EXPECT_TRUE(run().isEmpty());
}

TEST_F(TerminalModuleTest, ACallWhileCommandsRunIsRefused)
{
    BoxAnswers boxes({"OK"});
    // The hook runs while the engine is processing a.dat, so the call of b.dat comes from inside a
    // running command. The empty text it returns is the engine's answer for success.
    program_.kernel().onProcess_ = [this](const QList<kelvor::InputLine>&) {
        module_->executeCall(QStringLiteral("/p/b.dat"), false);
        return QString();
    };
    module_->executeCall(QStringLiteral("/p/a.dat"), false);
    EXPECT_EQ(commands(), QStringList{"program call \"/p/a.dat\""});
    EXPECT_EQ(boxes.texts_,
              QStringList{"A file can't be called while other commands are being processed."});
    // With the hook gone another run shows that the refused call was dropped and not merely put
    // off.
    program_.kernel().onProcess_ = {};
    EXPECT_TRUE(run().isEmpty());
}

TEST_F(TerminalModuleTest, TheDialogsStartWhereTheyShouldAndBuildTheirCommands)
{
    // Call: the last data file the engine began to read, else the current folder.
    const QString data = touch("d/run.dat");
    answerDialog(data);
    module_->executeCall();
    EXPECT_EQ(seen_.value(0), QString("Choose a %1 data file to call").arg(KelvorApplication::getEngineName()));
    EXPECT_EQ(seen_.value(1), cwd_);
    // Only both ends of the filter list are compared, so data file types may be added in between
    // without changing this test.
    EXPECT_TRUE(seen_.value(2).startsWith("Any item (*)|*.dat|*.edat|")) << qPrintable(seen_.value(2));
    EXPECT_TRUE(seen_.value(2).endsWith("|*.log|*.py")) << qPrintable(seen_.value(2));
    EXPECT_EQ(commands(), QStringList{"program call \"" + data + "\""});
    // Of these three notices only the first counts. The second has the flag false and the third is
    // of the kind "line", so the last data file stays d/run.dat and the next dialog starts in "d".
    module_->onPushInputItem("file", data, true);
    module_->onPushInputItem("file", QStringLiteral("/elsewhere/x.dat"), false);
    module_->onPushInputItem("line", QStringLiteral("/elsewhere/y.dat"), true);
    EXPECT_EQ(module_->getLastDataFile(), data);
    answerDialog(QString());
    module_->executeCall();
    EXPECT_EQ(seen_.value(1), cwd_ + "/d");
    EXPECT_TRUE(run().isEmpty());

    // Restore: relative to the current folder; then from the last saved or restored file.
    const QString save = touch("s/a.sav");
    answerDialog(save);
    module_->executeRestore();
    EXPECT_EQ(seen_.value(0), QString("Select a %1 file to restore").arg(KelvorApplication::getEngineName()));
    EXPECT_EQ(seen_.value(1), cwd_);
    EXPECT_EQ(seen_.value(2), "Save Files (*.sav *.b3sav *.b2sav *.j3sav *.j2sav *.tmsav)");
    EXPECT_EQ(commands(), QStringList{"model restore \"s/a.sav\""});
    // The test plays the engine's notice. The notice, not the command, is what makes s/a.sav the
    // current file and its folder the start of the next dialog.
    module_->onRestoreModelState(save);
    answerDialog(QString());
    module_->executeRestore();
    EXPECT_EQ(seen_.value(1), cwd_ + "/s");

    // Save As: the filter's extension is added; the current file is the start.
    answerDialog(cwd_ + "/b", "Save File (*.sav *.b3sav *.b2sav *.j3sav *.j2sav *.tmsav)");
    // The chosen name is "b" with no extension. The selected filter lists *.sav first, so ".sav"
    // is added, and the path is then made relative to the current folder: "b.sav".
    module_->executeSaveAs();
    EXPECT_EQ(seen_.value(0), QString("Select a %1 file to save model into").arg(KelvorApplication::getEngineName()));
    EXPECT_EQ(seen_.value(1), cwd_ + "/s");
    EXPECT_EQ(seen_.value(2),
              "Save File (*.sav *.b3sav *.b2sav *.j3sav *.j2sav *.tmsav)|Any File (*)");
    EXPECT_EQ(commands(), QStringList{"model save \"b.sav\""});
    // Save writes the current file.
    module_->executeSave();
    // The engine was told to save b.sav but no notice reported it as saved, so s/a.sav is still
    // the current file and the one written.
    EXPECT_EQ(commands(), QStringList{"model save \"s/a.sav\""});
}

TEST_F(TerminalModuleTest, SaveAsStartsAtTheCurrentThenTheLastFileThenTheFolder)
{
    // This one cancelling script serves the three dialogs of the test; cancelling still records
    // the start folder and issues no command.
    answerDialog(QString());
    module_->executeSaveAs();
    EXPECT_EQ(seen_.value(1), cwd_);
    module_->onSaveModelState(touch("last/one.sav"));
    // A reset clears the current file but not the memory of the last one. That is why Save does
    // nothing afterwards while Save As still starts in "last".
    module_->onResetModelState();
    EXPECT_EQ(module_->getSaveFileName(), QString());
    module_->executeSave(); // no current file: nothing
    EXPECT_TRUE(run().isEmpty());
    module_->executeSaveAs();
    EXPECT_EQ(seen_.value(1), cwd_ + "/last");
    module_->onRestoreModelState(touch("cur/two.sav"));
    module_->executeSaveAs();
    EXPECT_EQ(seen_.value(1), cwd_ + "/cur");
    EXPECT_TRUE(run().isEmpty());
}

TEST_F(TerminalModuleTest, AWaitedSaveAsReturnsNoNameWhenTheEngineAnswersAnError)
{
    // A text returned by the hook is the engine's error message. saveModelAs() with a reply waits
    // for the engine, so name and reply can be checked at once, without run().
    program_.kernel().onProcess_ = [](const QList<kelvor::InputLine>&) {
        return QStringLiteral("Disk full.");
    };
    answerDialog(cwd_ + "/c.sav");
    QString reply;
    EXPECT_EQ(module_->saveModelAs(&reply), QString());
    EXPECT_EQ(reply, "Disk full.");
    program_.kernel().onProcess_ = {};
    // The same scripted dialog answers again. The reply must be emptied on success, since it still
    // holds "Disk full." from the first try.
    EXPECT_EQ(module_->saveModelAs(&reply), cwd_ + "/c.sav");
    EXPECT_EQ(reply, QString());
    // The failed save reached the engine too: the error changes the returned name, not what was
    // sent.
    EXPECT_EQ(commands(), (QStringList{"model save \"c.sav\"", "model save \"c.sav\""}));
    answerDialog(QString());
    EXPECT_EQ(module_->saveModelAs(&reply), QString());
}

TEST_F(TerminalModuleTest, RestoreAndImportTakeExactlyOneFile)
{
    BoxAnswers boxes({"OK", "OK", "OK", "OK"});
    const QString a = cwd_ + "/a.sav";
    module_->executeRestore(QStringList{a});
    module_->executeRestore(QStringList{});
    module_->executeRestore(QStringList{a, cwd_ + "/b.sav"});
    module_->executeResultImport(QStringList{cwd_ + "/a.result"});
    module_->executeResultImport(QStringList{});
    // The same name twice still counts as two files and is refused.
    module_->executeResultImport(QStringList{a, a});
    EXPECT_EQ(commands(),
              (QStringList{"model restore \"a.sav\"", "model result import \"a.result\""}));
    EXPECT_EQ(boxes.texts_,
              (QStringList{"May only restore one save file.", "May only restore one save file.",
                           "May only import one result file.",
                           "May only import one result file."}));
}

TEST_F(TerminalModuleTest, EachModelNewCarriesTheNextIdAndIsRefusedWhileBusy)
{
    BoxAnswers boxes({"OK"});
    // The id moves on as soon as the command is pushed, before the engine has run any of the
    // three.
    for (quint64 id = 1; id <= 3; ++id) {
        module_->executeNew(nullptr, nullptr);
        EXPECT_EQ(module_->getAfterNewID(), id);
    }
    EXPECT_EQ(commands(), (QStringList{"model new", "model new", "model new"}));
    program_.kernel().onProcess_ = [this](const QList<kelvor::InputLine>&) {
        module_->executeNew(nullptr, nullptr);
        return QString();
    };
    // The hook needs some command in progress, and this plain line serves as one. The "model new"
    // requested inside it is refused, so the id stays at 3 and only the line itself is recorded.
    GuiKernelInput::pushCommand(QStringLiteral("[1]"));
    EXPECT_EQ(commands(), QStringList{"[1]"});
    EXPECT_EQ(module_->getAfterNewID(), 3u);
    EXPECT_EQ(boxes.texts_, QStringList{"Cannot perform this operation while the engine is busy!"});
}

TEST_F(TerminalModuleTest, TheOpenDialogsFilesAreAddedRestoredOrImportedAsChosen)
{
    struct Case {
        const char* what;
        bool multiple;
        bool prompt;
        QString answer;
        bool added;
        bool changed;
    };
    // "added" means an entry in the list at once, "changed" a command to the engine. The two never
    // go together here: even "Add && &Restore" just sends the command, and no entry is there when
    // the call returns. Several files at once are added without a question, although prompting is
    // on.
    const std::vector<Case> saveCases = {
        {"several files", true, true, "", true, false},
        {"no prompt", false, false, "", false, true},
        {"cancel", false, true, "Cancel", false, false},
        {"add and restore", false, true, "Add && &Restore", false, true},
        {"add", false, true, "&Add", true, false},
    };
    for (bool results : {false, true}) {
        // Taken by value because the answer is rewritten for results files, whose button says
        // Import in place of Restore.
        for (Case c : saveCases) {
            if (results && c.answer == "Add && &Restore")
                c.answer = "Add && &Import";
            kelvor::FileOpenItemDialog::setPromptBeforeChangingModelState(c.prompt);
            BoxAnswers boxes({c.answer});
            const QString path = cwd_ + (results ? "/x.result" : "/x.sav");
            if (results)
                module_->onOpenItemResult(path, c.multiple);
            else
                module_->onOpenItemSave(path, c.multiple);
            // Both lists are viewed through their common base class, so the same checks serve
            // saved states and results files.
            const kelvor::FileListModel& list =
                results ? static_cast<const kelvor::FileListModel&>(module_->getResultFileList())
                        : module_->getSaveFileList();
            EXPECT_EQ(list.findRow(path) >= 0, c.added) << c.what << results;
            const QStringList expected =
                c.changed ? QStringList{results ? "model result import \"x.result\""
                                                : "model restore \"x.sav\""}
                          : QStringList{};
            EXPECT_EQ(commands(), expected) << c.what << results;
            // A question is expected only for a single file with prompting on; a cancelled one
            // leaves neither entry nor command.
            EXPECT_EQ(boxes.texts_.size(), c.prompt && !c.multiple ? 1 : 0) << c.what;
            if (!boxes.texts_.isEmpty()) {
                EXPECT_TRUE(boxes.texts_[0].startsWith(results ? "The result file will be added"
                                                               : "The save file will be added"));
            }
            // The cases share one path, so an entry left by this case would make the next look as
            // if it had added the file.
            const_cast<kelvor::FileListModel&>(list).removeFile(path);
        }
    }
}

// --- Registration, wait notices, layout

TEST_F(TerminalModuleTest, TheOpenTypesNeedTheEngineWrapperOnlyForCalls)
{
    QStringList names;
    for (const auto& t : window_->getOpenTypes())
        names << t.name;
    EXPECT_EQ(names, (QStringList{"Data File: Call", "Saved State: Add", "Results File: Add"}));
    EXPECT_EQ(module_->getPluginName(), "Terminal");

    // The wrapper is taken away just while the second module registers its open types, and put
    // back at once because other code reaches it through the same global pointer.
    GuiKernel* kernel = GuiKernel::global_;
    GuiKernel::global_ = nullptr;
    auto window = std::make_unique<TestMainWindow>();
    // Declared after its window, so it is destroyed before it, in the order that TearDown() keeps
    // too.
    TerminalModule bare;
    bare.initialize(window.get());
    GuiKernel::global_ = kernel;
    names.clear();
    for (const auto& t : window->getOpenTypes())
        names << t.name;
    EXPECT_EQ(names, (QStringList{"Saved State: Add", "Results File: Add"}));
    // The open type reaches the module's slot.
    BoxAnswers boxes({"&Add"});
    // Prompting is on, so the file named here leads to the question, which "&Add" answers. Row 0
    // shows that it is the first entry of the new module's list.
    EXPECT_TRUE(window->openWith("Saved State: Add", cwd_ + "/o.sav", false));
    EXPECT_EQ(bare.getSaveFileList().findRow(cwd_ + "/o.sav"), 0);
}

TEST_F(TerminalModuleTest, WaitNoticesGoToABoxOrTheConsole)
{
    auto* page = new TerminalPage(true);
    window_->addPage(page);
    GuiKernelOutput* output = GuiKernelOutput::global_;
    // The module keeps its box to itself, so it is searched for among the top-level windows.
    // Asking for visible ones leaves out a box that is closed but not yet deleted.
    auto boxes = []() {
        QList<WaitNoticeDialog*> out;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<WaitNoticeDialog*>(w); d && d->isVisible())
                out << d;
        return out;
    };
    // A tilde or an end: the console.
    Q_EMIT output->waitNoticeSignal(true, QStringLiteral("Reading ~ the grid"));
    // Text may still be waiting in the output, so it is flushed before the contents are compared.
    page->getTextOutput()->flush();
    EXPECT_TRUE(page->getTextOutput()->toPlainText().contains("Reading ~ the grid"));
    // An end notice with no box open must not open one.
    Q_EMIT output->waitNoticeSignal(false, QStringLiteral("done"));
    EXPECT_TRUE(boxes().isEmpty());
    // A start opens a box that follows the later notices and closes at the end.
    Q_EMIT output->waitNoticeSignal(true, QStringLiteral("Meshing"));
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_EQ(boxes()[0]->message(), "Meshing");
    // A second start notice changes the message of the open box; the count of 1 shows that no
    // second box appeared.
    Q_EMIT output->waitNoticeSignal(true, QStringLiteral("Meshing 50%"));
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_EQ(boxes()[0]->message(), "Meshing 50%");
    Q_EMIT output->waitNoticeSignal(false, QString());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(boxes().isEmpty());
    page->getTextOutput()->flush();
    // Notices shown in the box are not repeated in the console.
    EXPECT_FALSE(page->getTextOutput()->toPlainText().contains("Meshing"));
}

TEST_F(TerminalModuleTest, ListingPagesJoinTheAreaOfThePreset)
{
    // A console page and a tile page come first, so that both the console tabs and the workspace
    // exist before the Listing pages are placed.
    auto* console = new TestConsolePage(QStringLiteral("Console"), QStringLiteral("Console"));
    window_->addPage(console);
    window_->addPage(new TestTilePage(QStringLiteral("Tile")));
    auto* a = new PrintPage(QStringLiteral("zones"));
    auto* b = new PrintPage(QStringLiteral("gridpoints"));
    window_->addPage(a);
    window_->addPage(b);
    QTabWidget* tabs = window_->getConsoleTabs();
    struct Case {
        kelvor::PresetLayout preset;
        bool inWorkspace;
    };
    // The order alternates on purpose: workspace, tabs, workspace, tabs. Each of the first four
    // presets but possibly the first has to move the pages, so a setLayout() that did nothing
    // could not pass. The last one checks that pages already in the tabs stay there.
    for (const Case& c : {Case{kelvor::WidePresetLayout, true}, Case{kelvor::HorizontalPresetLayout, false},
                          Case{kelvor::VospPresetLayout, true}, Case{kelvor::VerticalPresetLayout, false},
                          Case{kelvor::SinglePresetLayout, false}}) {
        module_->setLayout(c.preset);
        // Both areas are checked for both pages: a page must be in the expected one and absent
        // from the other.
        for (PrintPage* p : {a, b}) {
            EXPECT_EQ(window_->getWorkspace()->indexOf(p->getDock()) >= 0, c.inWorkspace)
                << c.preset;
            EXPECT_EQ(tabs->indexOf(p->getDock()) >= 0, !c.inWorkspace) << c.preset;
        }
    }
    // The list of Listing pages is static, so pages left open here would still be counted in later
    // tests.
    module_->closeAllPrintPages();
    EXPECT_TRUE(PrintPage::getList().isEmpty());
}

TEST_F(TerminalModuleTest, TheConsoleToolBarListsTheModulesActions)
{
    auto* page = new TerminalPage(true);
    window_->addPage(page);
    QStringList texts;
    // The title action and the separators are skipped, so the texts start with the module's own
    // commands.
    for (QAction* a : page->getToolbarActionList())
        if (!a->isSeparator() && a != page->getTitleAction())
            texts << a->text();
    // Only the first four are fixed here; further actions may follow them on the tool bar.
    EXPECT_EQ(texts.mid(0, 4), (QStringList{"&Call... (CTRL+ALT+C)", "&Save (CTRL+S)",
                                            "Save &As... (CTRL+ALT+S)",
                                            "&Restore... (CTRL+ALT+R)"}));
    EXPECT_EQ(page->getToolbarActionList().first(), page->getTitleAction());
    // Saving needs a current file; Save As only an idle engine.
    EXPECT_FALSE(page->canSave());
    EXPECT_TRUE(page->canSaveAs());
    module_->onRestoreModelState(cwd_ + "/a.sav");
    EXPECT_TRUE(page->canSave());
    EXPECT_TRUE(page->save());
    EXPECT_EQ(commands(), QStringList{"model save \"a.sav\""});
}

// --- The engine's notices and the lists

TEST_F(TerminalModuleTest, NoticesMoveTheCurrentFiles)
{
    QSignalSpy opened(window_.get(), &kelvor::MainWindow::fileOpened);
    QSignalSpy closed(window_.get(), &kelvor::MainWindow::fileClosed);
    // Empties both spies and describes what they held, such as "open Save a.sav". The opened files
    // are listed before the closed ones whatever order the signals came in, so the lists compared
    // below say nothing about the order between an opening and a closing.
    auto events = [&]() {
        QStringList out;
        for (const QList<QVariant>& e : opened)
            out << "open " + e[1].toString() + " " + QFileInfo(e[0].toString()).fileName();
        for (const QList<QVariant>& e : closed)
            out << "close " + e[1].toString() + " " + QFileInfo(e[0].toString()).fileName();
        opened.clear();
        closed.clear();
        return out;
    };
    const QString a = cwd_ + "/a.sav";
    const QString r = cwd_ + "/r.result";

    module_->onImportResultFile(r);
    EXPECT_EQ(events(), QStringList{"open Result r.result"});
    EXPECT_EQ(module_->getResultFileName(), r);
    // A restore keeps the results file current.
    module_->onRestoreModelState(QStringLiteral("a.sav"));
    // The notice gave the bare name "a.sav"; the module completes it with the current folder.
    EXPECT_EQ(module_->getSaveFileName(), a);
    EXPECT_EQ(module_->getResultFileName(), r);
    EXPECT_EQ(events(), QStringList{"open Save a.sav"});
    // A save closes both and opens the saved file.
    module_->onSaveModelState(QStringLiteral("b.sav"));
    EXPECT_EQ(events(),
              (QStringList{"open Save b.sav", "close Result r.result", "close Save a.sav"}));
    EXPECT_EQ(module_->getResultFileName(), QString());
    EXPECT_EQ(module_->getSaveFileName(), cwd_ + "/b.sav");
    EXPECT_EQ(module_->getLastSaveFile(), cwd_ + "/b.sav");
    // Closing a file keeps its entry in the list and changes only the state.
    EXPECT_EQ(module_->getResultFileList().getState(module_->getResultFileList().findRow(r)),
              FileData::Closed);
    // An import clears the current save file.
    module_->onImportResultFile(r);
    EXPECT_EQ(module_->getSaveFileName(), QString());
    EXPECT_EQ(events(), (QStringList{"open Result r.result", "close Save b.sav"}));
    // A reset closes both; nothing without a main window.
    module_->onRestoreModelState(a);
    // Called for its side effect: it drops the events of the restore, so the next check sees the
    // reset alone.
    events();
    module_->onResetModelState();
    EXPECT_EQ(events(), (QStringList{"close Save a.sav", "close Result r.result"}));
    EXPECT_EQ(module_->getSaveFileName(), QString());
    EXPECT_EQ(module_->getResultFileName(), QString());
    EXPECT_EQ(module_->getLastSaveFile(), a);
    module_->onRestoreModelState(a);
    window_.reset();
    module_->onResetModelState();
    EXPECT_EQ(module_->getSaveFileName(), a);
    // An export adds its absolute path and changes nothing current.
    module_->onExportResultFile(QStringLiteral("out/e.result"));
    EXPECT_GE(module_->getResultFileList().findRow(cwd_ + "/out/e.result"), 0);
    EXPECT_EQ(module_->getResultFileName(), QString());
    EXPECT_EQ(module_->getSaveFileName(), a);
}

TEST_F(TerminalModuleTest, RemovingTheCurrentFileWaitsForTheNewModel)
{
    const QString a = cwd_ + "/a.sav";
    struct Case {
        const char* what;
        QString engineReply;
        bool secondNew;
        bool reset;
        bool removed;
    };
    // The entry goes only when the engine succeeds, the file is no longer current afterwards and
    // no later "model new" was requested. Each of the last three cases breaks one of these
    // conditions, and the entry has to stay.
    for (const Case& c : {Case{"success", "", false, true, true},
                          Case{"failed model new", "Busy.", false, true, false},
                          Case{"a later model new", "", true, true, false},
                          Case{"still current", "", false, false, false}}) {
        module_->onRestoreModelState(a);
        // Plays the engine. When the case has a reset and no error text, the reset notice comes
        // while "model new" is being processed; with "Busy." no notice comes and that text is the
        // answer.
        program_.kernel().onProcess_ = [&](const QList<kelvor::InputLine>&) {
            if (c.reset && c.engineReply.isEmpty())
                module_->onResetModelState();
            return c.engineReply;
        };
        module_->onRemoveRequested(a);
        // The second request takes the next id, so the removal waiting for the first one no longer
        // belongs to the latest "model new".
        if (c.secondNew)
            module_->executeNew(nullptr, nullptr);
        EXPECT_EQ(module_->getSaveFileList().findRow(a), 0) << c.what; // not before the command
        const QStringList cmds = commands();
        // Only the first command is compared, because the case with the later "model new" sends
        // two.
        EXPECT_EQ(cmds.value(0), "model new") << c.what;
        EXPECT_EQ(module_->getSaveFileList().findRow(a) < 0, c.removed) << c.what;
        program_.kernel().onProcess_ = {};
        // Three of the cases leave the entry in place. Without this the next round would not start
        // from an empty list.
        module_->getMutableSaveFileList().removeFile(a);
    }
    // A file that is not current leaves at once and marks the module modified.
    module_->setInternalModified(false);
    // This file was added but never restored, so it is not current and no "model new" is needed.
    module_->getMutableSaveFileList().addFile(cwd_ + "/b.sav");
    module_->onRemoveRequested(cwd_ + "/b.sav");
    EXPECT_LT(module_->getSaveFileList().findRow(cwd_ + "/b.sav"), 0);
    EXPECT_TRUE(module_->getInternalModified());
    EXPECT_TRUE(run().isEmpty());
}

TEST_F(TerminalModuleTest, DeletingAsksFirstAndClosingOnlyResetsTheCurrentFile)
{
    // Saved states and results files follow the same rules through different slots, so one body
    // tests both and the two lambdas below pick the slots.
    for (bool results : {false, true}) {
        SCOPED_TRACE(results ? "results" : "saved states");
        auto& list = results ? static_cast<kelvor::FileListModel&>(
                                   module_->getMutableResultFileList())
                             : module_->getMutableSaveFileList();
        // Picks one of four slots from two choices: which list, and deleting or closing.
        auto request = [&](const QString& path, bool del) {
            if (results)
                del ? module_->onResultDeleteRequested(path) : module_->onResultCloseRequested(path);
            else
                del ? module_->onDeleteRequested(path) : module_->onCloseRequested(path);
        };
        auto makeCurrent = [&](const QString& path) {
            if (results)
                module_->onImportResultFile(path);
            else
                module_->onRestoreModelState(path);
        };
        const QString ext = results ? ".result" : ".sav";
        // Real files, because the test also checks on disk that a confirmed deletion took them
        // away.
        const QString other = touch("other" + ext);
        const QString cur = touch("cur" + ext);
        list.addFile(other);
        makeCurrent(cur);
        // Not listed: nothing at all.
        {
            BoxAnswers boxes({"Yes"});
            request(cwd_ + "/none" + ext, true);
            EXPECT_TRUE(boxes.texts_.isEmpty());
        }
        // Not current: the question at once; Cancel keeps it, Yes removes and recycles it.
        {
            // Two requests use the two answers in order: the first leaves the entry, the second
            // removes entry and file. The file is not current, so the engine gets no command.
            BoxAnswers boxes({"Cancel", "Yes"});
            request(other, true);
            EXPECT_GE(list.findRow(other), 0);
            request(other, true);
            EXPECT_LT(list.findRow(other), 0);
            EXPECT_FALSE(QFile::exists(other));
            EXPECT_EQ(boxes.texts_.value(0),
                      "Are you sure you want to delete the file " + other + "?");
            EXPECT_TRUE(run().isEmpty());
        }
        // Current: asked before the model is touched; Cancel issues nothing.
        {
            BoxAnswers boxes({"Cancel"});
            request(cur, true);
            EXPECT_EQ(boxes.texts_.size(), 1);
            EXPECT_TRUE(run().isEmpty());
            EXPECT_GE(list.findRow(cur), 0);
        }
        // Yes: "model new", then the entry and the file go without a second question.
        {
            // A second "Yes" is held ready although one question is expected. If another box came
            // up it would be confirmed and counted, and the size check below would show it.
            BoxAnswers boxes({"Yes", "Yes"});
            // The reset notice while the command is processed is what makes the file no longer
            // current, which the removal waits for.
            program_.kernel().onProcess_ = [this](const QList<kelvor::InputLine>&) {
                module_->onResetModelState();
                return QString();
            };
            request(cur, true);
            EXPECT_EQ(commands(), QStringList{"model new"});
            EXPECT_EQ(boxes.texts_.size(), 1);
            EXPECT_LT(list.findRow(cur), 0);
            EXPECT_FALSE(QFile::exists(cur));
        }
        // Closing: only the current file, with a "model new" that keeps the entry.
        const QString again = touch("again" + ext);
        // The hook of the block above is still installed, so the engine reports the reset here as
        // well. It is taken off at the end of the round, before the other kind of file is tested.
        makeCurrent(again);
        // This file was deleted above and is not current, so closing it issues nothing.
        request(other, false);
        EXPECT_TRUE(run().isEmpty());
        request(again, false);
        EXPECT_EQ(commands(), QStringList{"model new"});
        EXPECT_GE(list.findRow(again), 0);
        program_.kernel().onProcess_ = {};
    }
}

TEST_F(TerminalModuleTest, ModelReportsShowTheSetsAndMarkTheSaveFile)
{
    SetModule empty;
    SetModule full;
    // One set is enough to tell the modules apart: the report has to reach this one and pass over
    // the module with an empty list.
    full.sets_ = QStringList{"Cut1"};
    kelvor::FileListModel_Sets emptySets(QStringLiteral("Cuts"), nullptr, 1);
    auto* fullSets = new kelvor::FileListModel_Sets(QStringLiteral("Cuts"), nullptr, 1);
    module_->addSetModule(&empty, new kelvor::FileListModel_Sets(QStringLiteral("E"), nullptr, 1));
    module_->addSetModule(&full, fullSets);
    QWidget host;
    QTreeView* view = fullSets->getView(&host);
    // Two rounds, because every unchanged-model report must show the view again and notify the
    // module, not just the first.
    for (int i = 1; i <= 2; ++i) {
        view->setVisible(false);
        module_->onModelModified(false);
        // The host is never shown, so isVisible() would be false in any case. isHidden() tells
        // whether the view itself was hidden, which setVisible(false) did at the start of the
        // round.
        EXPECT_FALSE(view->isHidden()) << i;
        EXPECT_EQ(full.added_, i);
        EXPECT_EQ(empty.added_, 0);
        EXPECT_EQ(window_->cleanUps_, i);
    }
    const QString a = cwd_ + "/a.sav";
    module_->onRestoreModelState(a);
    // Attached after the restore, so it records only what the two reports below cause.
    QSignalSpy modified(window_.get(), &kelvor::MainWindow::fileModified);
    module_->onModelModified(true);
    // The file is already marked as modified, so the second report must not announce it again.
    module_->onModelModified(true);
    EXPECT_EQ(modified.size(), 1);
    EXPECT_EQ(modified.value(0).value(1).toString(), "Save");
    EXPECT_EQ(module_->getSaveFileList().getState(0), FileData::Modified);
}

TEST_F(TerminalModuleTest, TheProjectListsSavedStatesAndResultsFiles)
{
    module_->getMutableSaveFileList().addFile(cwd_ + "/a.sav");
    module_->onRestoreModelState(cwd_ + "/b.sav");
    module_->getMutableResultFileList().addFile(cwd_ + "/c.result");
    // The result is keyed by absolute path and joins both lists. A file that was merely added
    // comes out as closed, the restored one as opened.
    const kelvor::FileDataList list = module_->getProjectFileList();
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list.value(cwd_ + "/a.sav").state_, FileData::Closed);
    EXPECT_EQ(list.value(cwd_ + "/b.sav").state_, FileData::Opened);
    EXPECT_EQ(list.value(cwd_ + "/b.sav").type_, "Save");
    EXPECT_EQ(list.value(cwd_ + "/c.result").type_, "Result");
    // A path in both lists keeps its results entry.
    module_->getMutableResultFileList().addFile(cwd_ + "/a.sav");
    const kelvor::FileDataList both = module_->getProjectFileList();
    EXPECT_EQ(both.size(), 3);
    EXPECT_EQ(both.value(cwd_ + "/a.sav").type_, "Result");
}

TEST_F(TerminalModuleTest, TheThreeListsAreSectionsOfTheObjectTree)
{
    // Made after the project pane, the module enters its lists into the pane's tree.
    auto project = std::make_unique<ProjectPage>(nullptr);
    // A module of its own, because module_ was initialized in SetUp(), before this project pane
    // existed. It is destroyed before the pane, being declared after it.
    TerminalModule module;
    module.initialize(window_.get());
    ProjectTreeModel* tree = project->model();
    // Addresses are compared: the tree has to hold the module's own lists and not copies, so that
    // later changes to a list show in the tree.
    EXPECT_EQ(tree->getFileListModel(QStringLiteral("plots")), &module.getMutablePlotsList());
    EXPECT_EQ(tree->getFileListModel(QStringLiteral("save files")), &module.getSaveFileList());
    EXPECT_EQ(tree->getFileListModel(QStringLiteral("results files")),
              &module.getResultFileList());
    // The plot list shows under "Plots".
    const QModelIndex projectRow = tree->index(0, 0);
    QStringList sections;
    for (int row = 0; row < tree->rowCount(projectRow); ++row)
        sections << tree->index(row, 0, projectRow).data().toString();
    EXPECT_TRUE(sections.contains(QStringLiteral("Plots"))) << sections.join(", ").toStdString();
}

// --- Compression

TEST_F(TerminalModuleTest, TheCompressionBoxFollowsTheEngine)
{
    QStringList texts;
    // Both flags start at the value that would fail the test, so the checks at the end cannot pass
    // unless the hook ran and found the box.
    bool visibleButton = true;
    bool closeBox = true;
    QStringList handed;
    // The hook runs inside the engine's blocking call, the one moment when the box is up, so the
    // test reads it here and compares after the call has returned.
    program_.kernel().onCompress_ = [&](const QStringList& files, bool) {
        handed = files;
        auto* box = qobject_cast<CompressionDialog*>(QApplication::activeModalWidget());
        // The box may not be the active modal widget on the offscreen platform, so it is then
        // looked for among the visible top-level windows.
        if (!box) {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<CompressionDialog*>(w); d && d->isVisible())
                    box = d;
        }
        // Recorded as a text so that a missing box fails the comparison below instead of crashing
        // on a null pointer.
        if (!box) {
            texts << "no box";
            return;
        }
        texts << box->text();
        // The engine counts files from 0 and the box from 1: index 0 of three files with progress
        // 45 reads "File 1 of 3" and "45%".
        program_.kernel().compressingFileIndex(0);
        program_.kernel().compressingFileProgress(45);
        texts << box->text();
        // Index 2 becomes "File 3 of 3". The 45% stays until the engine reports a new progress.
        program_.kernel().compressingFileIndex(2);
        texts << box->text();
        // Reset to false and then combined over the buttons, so it ends true if at least one of
        // them is visible.
        visibleButton = false;
        for (QAbstractButton* b : box->buttons())
            visibleButton = visibleButton || b->isVisible();
        // Qt leaves the close button out on request only when CustomizeWindowHint is set as well,
        // so the two flags are checked together.
        closeBox = box->windowFlags().testFlag(Qt::WindowCloseButtonHint);
        EXPECT_TRUE(box->windowFlags().testFlag(Qt::CustomizeWindowHint));
    };
    const QStringList files{cwd_ + "/a.sav", cwd_ + "/b.sav", cwd_ + "/c.sav"};
    // Returns when the engine has finished, so no event loop has to be run before the checks.
    module_->onCompressionRequested(files);
    EXPECT_EQ(handed, files);
    EXPECT_EQ(texts, (QStringList{"Compressing files.", "Compressing files.\n\nFile 1 of 3\n\n45%",
                                  "Compressing files.\n\nFile 3 of 3\n\n45%"}));
    EXPECT_FALSE(visibleButton);
    EXPECT_FALSE(closeBox);
    // The box is gone once the engine has returned, also for an empty list.
    texts.clear();
    // The same hook serves decompression. With no files the total is 0 while the reported index 0
    // still counts as file 1, which gives "File 1 of 0".
    module_->onDecompressionRequested({});
    EXPECT_EQ(texts.value(0), "Decompressing files.");
    EXPECT_EQ(texts.value(1), "Decompressing files.\n\nFile 1 of 0\n\n45%");
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<CompressionDialog*>(w) && w->isVisible());
    // Without a program nothing happens.
    GuiProgram::global_->setProgram(nullptr);
    // Emptied first, so a text found afterwards could only come from the hook being called again.
    texts.clear();
    module_->onCompressionRequested(files);
    EXPECT_TRUE(texts.isEmpty());
}

} // namespace
