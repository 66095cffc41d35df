// The State Record pane and its record view, offscreen, in the test main window over the fake
// engine holding an input record of the test (its data-file filter drops empty lines and marks
// the others "D:"), with files in a temporary folder: the view's line upkeep, Copy as Data File
// with its tints and Select Remainder, saving; the pane's reload, file sizes, file states,
// opening, title, sorting, help and its end.
#include "guilib/src/modelstatepage.h"

#include "guihost/src/fakeprogram.h"
#include "guihost/src/testmainwindow.h"
#include "guilib/tests/boxanswers.h"
#include "guilib/tests/fakeinputrecord.h"

#include "guiengine/src/guiprogram.h"
#include "guiengine/src/guisettings.h"
#include "guilib/src/guikernel.h"
#include "guilib/src/kelvorapplication.h"
#include "guilib/src/modelstatetext.h"
#include "module/src/kernelsettings.h"
#include "viewgrund/src/guimodule.h"
#include "viewgrund/src/kelvordockwidget.h"
#include "viewgrund/src/kelvorfiledialog.h"
#include "viewgrund/tests/suiteapplication.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QClipboard>
#include <QtGui/QFontMetrics>
#include <QtGui/QTextBlock>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QToolBar>

#include "guilib/tests/qstringprint.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace kelvorxd;
using namespace kelvorxd::test;
using kelvor::FileData;
using kelvor::FileDataList;
using kelvor::KelvorFileDialog;
using FileRecord = kelvor::IInputRecord::FileData;

namespace {

// Gives each test its own temporary folder, fake engine, input record and main window, while the
// application object in suite_ is static and serves the whole suite. SetUp puts the record into
// the engine and the engine into the global program before it builds the window, and a test then
// calls makePane() or makes a bare view. Tests drive the pane through notices of record_, entries
// in module_->list_ and signals of the window. File dialogs are answered by answerDialogs(), which
// fills seen_. TearDown takes the parts down in the reverse order, after clearing the static
// hooks.
class ModelState : public ::testing::Test {
protected:
    static void SetUpTestSuite() { suite_.start("modelstate_test"); }
    static void TearDownTestSuite() { suite_.stop(); }
    void SetUp() override
    {
        // A fatal failure here makes gtest skip the test body, so no test runs without its folder;
        // TearDown still runs.
        ASSERT_TRUE(dir_.isValid());
        // The record is registered before the engine becomes the global program, so the window and
        // the panes made later can already find it.
        program_.registerInterface(QStringLiteral("N6kelvor12IInputRecordE"), &record_, false);
        GuiProgram::global_->setProgram(&program_);
        window_ = std::make_unique<TestMainWindow>();
        // The fixture keeps this pointer only to fill list_ and never deletes the module itself.
        module_ = new FileListModule;
        window_->registerModule(module_);
    }
    void TearDown() override
    {
        // These three hooks are static and outlive a test, while their lambdas capture the fixture
        // or locals of the test body. Left in place, a later dialog, menu or help call would run
        // on dead references.
        KelvorFileDialog::setScript({});
        ModelStateText::menuRunner_ = {};
        KelvorApplication::setUrlOpener({});
        // The window goes while the engine is still the global program, so that the destructors of
        // its panes can still reach the engine and the record.
        window_.reset();
        GuiProgram::global_->setProgram(nullptr);
        // No event loop runs between tests, so objects handed to deleteLater() would linger into
        // the next one. A null receiver with this event type deletes all those pending in this
        // thread now.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Makes a pane and docks it in the window, keeping the dock in dock_. The pane lives as long
    // as its dock, so tests end it by deleting dock_. It loads what the record holds at this
    // moment, so lines_ and files_ have to be filled first to be seen at the start.
    ModelStatePage* makePane()
    {
        auto* pane = new ModelStatePage(nullptr);
        dock_ = window_->addPage(pane);
        return pane;
    }
    // A file in the temporary folder with its modification time set; its path.
    QString makeFile(const QString& name, const QDateTime& time, const QByteArray& bytes = "x")
    {
        const QString path = dir_.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        // The time is set in a second opening: setFileTime() needs an open file, and the buffered
        // bytes reach the disk only on closing, which would stamp the file with the present time
        // again.
        EXPECT_TRUE(f.open(QIODevice::ReadWrite));
        EXPECT_TRUE(f.setFileTime(time, QFileDevice::FileModificationTime));
        f.close();
        return path;
    }
    // Builds a record entry without looking at the disk, so its time and size may differ from
    // those of a real file of that name. The file state tests rely on this.
    static FileRecord file(const QString& name, const QDateTime& time, qint64 size,
                           const QString& role, quint32 order)
    {
        FileRecord f;
        f.name_ = name;
        f.time_ = time;
        f.size_ = size;
        f.role_ = role;
        f.order_ = order;
        return f;
    }
    static QStringList column(const QTableWidget* table, int c)
    {
        QStringList out;
        for (int r = 0; r < table->rowCount(); ++r)
            out << (table->item(r, c) ? table->item(r, c)->text() : QStringLiteral("<none>"));
        return out;
    }
    // Answers the next file dialogs with these names in turn (empty: cancel), noting each
    // dialog's start folder and filters.
    void answerDialogs(QStringList names)
    {
        answers_ = std::move(names);
        // The script stays set for the rest of the test and takes one name per dialog; once the
        // names run out, every further dialog is cancelled.
        KelvorFileDialog::setScript([this](KelvorFileDialog* d) {
            // Noted before the answer is chosen, so a cancelled dialog leaves an entry too. Entry
            // [0] is the start folder, [1] the filters joined with ";;".
            seen_ << QStringList{d->directory().absolutePath(),
                                 d->nameFilters().join(QStringLiteral(";;"))};
            const QString name = answers_.isEmpty() ? QString() : answers_.takeFirst();
            if (name.isEmpty()) {
                d->reject();
                return;
            }
            d->selectFile(name);
            // The call goes through QDialog, where accept() is public. It is virtual, so the file
            // dialog's own version still runs.
            static_cast<QDialog*>(d)->accept();
        });
    }

    static inline guitest::SuiteApplication<KelvorApplication> suite_;
    QTemporaryDir dir_;
    FakeProgram program_;
    FakeInputRecord record_;
    std::unique_ptr<TestMainWindow> window_;
    FileListModule* module_ = nullptr;
    kelvor::KelvorDockWidget* dock_ = nullptr;
    QStringList answers_;
    // One entry per dialog, gathered over the whole test and not reset by answerDialogs(), so a
    // test can compare the first dialog with later ones.
    QList<QStringList> seen_;
};

// The view's lines, one per block.
QStringList blocks(const ModelStateText& view)
{
    // A QTextDocument has at least one block even when empty, so a view without lines gives one
    // empty string, the same as a view with one empty line.
    QStringList out;
    for (QTextBlock b = view.document()->begin(); b.isValid(); b = b.next())
        out << b.text();
    return out;
}

// Selects from (block, column) to (block, column).
void select(ModelStateText& view, int b0, int c0, int b1, int c1)
{
    QTextCursor c(view.document());
    // The first position sets the anchor and the second moves only the caret. The target may
    // therefore lie before the start, which gives a selection dragged upwards.
    c.setPosition(view.document()->findBlockByNumber(b0).position() + c0);
    c.setPosition(view.document()->findBlockByNumber(b1).position() + c1, QTextCursor::KeepAnchor);
    view.setTextCursor(c);
}

// The first and last block a tint covers.
QPair<int, int> tintBlocks(const ModelStateText& view, const QTextEdit::ExtraSelection& tint)
{
    const int start = tint.cursor.selectionStart();
    const int end = tint.cursor.selectionEnd();
    const QTextBlock last = view.document()->findBlock(end);
    // A tint that ends at the start of a line does not cover it.
    const bool atStart = end > start && last.position() == end;
    // With lines "line0", "line1" and so on, each block takes 6 positions. A tint from 0 to 18
    // ends exactly where block 3 starts, so the result is {0, 2}. An empty tint at a line start
    // keeps its block, because end > start is false.
    return {view.document()->findBlock(start).blockNumber(),
            last.blockNumber() - (atStart ? 1 : 0)};
}

// Line i of the record has to stay block i of the document, or a later change would hit the wrong
// line. Most cases therefore replace a line after a removal: a leftover empty block would shift
// the replacement. The hard spots are the first, the last and the only line, and lines that are
// themselves empty.
TEST_F(ModelState, LineUpkeepKeepsBlockNumbersOnTheRecordsIndices)
{
    // Operations: "+text" adds a line, "-i" removes line i, "=i:text" replaces line i.
    const struct {
        const char* name;
        QStringList start;
        QStringList ops;
        QStringList lines;
    } cases[] = {
        {"first line", {"a", "b", "c"}, {"-0", "=0:B"}, {"B", "c"}},
        {"an empty line", {"a", "", "c"}, {"-1", "=1:C"}, {"a", "C"}},
        {"line 0, then an empty line", {"", "x", "", "y"}, {"-0", "-1", "=1:Y"}, {"x", "Y"}},
        {"the last line", {"a", "b"}, {"-1", "+c", "=1:C"}, {"a", "C"}},
        {"the only line", {"a"}, {"-0", "+b", "+c", "-1"}, {"b"}},
        {"one empty line, then more", {}, {"+", "+b", "=0:A"}, {"A", "b"}},
        {"out of range", {"a"}, {"-1", "=3:x", "--1"}, {"a"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ModelStateText view(nullptr);
        for (const QString& l : c.start)
            view.addInputLine(l);
        for (const QString& op : c.ops) {
            if (op.startsWith('+')) {
                view.addInputLine(op.mid(1));
            } else if (op.startsWith('-')) {
                // Only the first sign is cut off, so "--1" asks for the removal of index -1.
                view.removeInputLine(op.mid(1).toLongLong());
            } else {
                // In "=3:x" the colon is at 2, which gives index 3 and text "x". Only the first
                // colon splits, so the text may hold others.
                const int colon = op.indexOf(':');
                view.replaceInputLine(op.mid(1, colon - 1).toLongLong(), op.mid(colon + 1));
            }
        }
        // The count is checked apart from the blocks, because the document shows one block both
        // for no line and for one empty line.
        EXPECT_EQ(view.lineCount(), c.lines.size());
        EXPECT_EQ(blocks(view), c.lines.isEmpty() ? QStringList{""} : c.lines);
    }
}

TEST_F(ModelState, CopyAsDataFileFiltersWholeLinesAndTintsThem)
{
    const struct {
        const char* name;
        // Start block and column, then the block and column where the caret ends up. In the upward
        // case the second pair lies before the first.
        int b0, c0, b1, c1;
        QString clipboard;
        int firstTint, lastTint; // -1: no tint
        // The index of the last line that was copied from its start, or -1 while there is none.
        int lastHighlight;
    } cases[] = {
        {"middle of 3 to end of 5", 3, 2, 5, 5, "ne3\nD:line4\nD:line5", 4, 5, 5},
        {"0 to 2 dragged to the start of 3", 0, 0, 3, 0, "D:line0\nD:line1\nD:line2", 0, 2, 2},
        // Not a whole line: the copy does not count as progress.
        {"inside one line", 2, 1, 2, 3, "in", -1, -1, -1},
        {"start of a line to inside it", 4, 0, 4, 3, "D:lin", 4, 4, 4},
        {"dragged upwards over 1 and 2", 3, 0, 1, 0, "D:line1\nD:line2", 1, 2, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ModelStateText view(nullptr);
        for (int i = 0; i < 7; ++i)
            view.addInputLine(QStringLiteral("line%1").arg(i));
        // The record is shared by all the cases, and the check below expects the calls of this
        // case alone.
        record_.filtered_.clear();
        select(view, c.b0, c.c0, c.b1, c.c1);
        view.copyAsDataFile();
        EXPECT_EQ(QGuiApplication::clipboard()->text(), c.clipboard);
        if (c.firstTint < 0) {
            EXPECT_TRUE(view.highlights().isEmpty());
            // Even with no line to filter, the engine is asked once, with an empty list.
            EXPECT_EQ(record_.filtered_, (QList<QStringList>{QStringList()}));
        } else {
            ASSERT_EQ(view.highlights().size(), 1);
            EXPECT_EQ(tintBlocks(view, view.highlights()[0]), qMakePair(c.firstTint, c.lastTint));
            EXPECT_EQ(view.highlights()[0].format.background().color(),
                      QColor(Qt::cyan).lighter(170));
            // The full width property stretches the tint across the view, beyond the end of the
            // text.
            EXPECT_TRUE(
                view.highlights()[0].format.property(QTextFormat::FullWidthSelection).toBool());
            // highlights() is the view's own list; this checks that the tint has also reached the
            // widget that paints it.
            EXPECT_EQ(view.extraSelections().size(), 1);
        }
        EXPECT_EQ(view.lastHighlight(), c.lastHighlight);
    }
}

TEST_F(ModelState, SelectRemainderSelectsAfterTheLastCopiedLine)
{
    ModelStateText view(nullptr);
    for (int i = 0; i < 5; ++i)
        view.addInputLine(QStringLiteral("line%1").arg(i));
    // The action is asked for once and kept, since its enabled state has to follow the later
    // copies and lines by itself.
    QAction* remainder = view.getSelectRemainderAction();
    EXPECT_TRUE(remainder->isEnabled());
    view.onSelectRemainder();
    // Qt separates lines in selectedText() with U+2029, so these are turned into newlines before
    // comparing.
    EXPECT_EQ(view.textCursor().selectedText().replace(QChar(0x2029), '\n'),
              "line0\nline1\nline2\nline3\nline4");

    select(view, 0, 0, 3, 0);
    view.copyAsDataFile();
    view.onSelectRemainder();
    EXPECT_EQ(view.textCursor().selectedText().replace(QChar(0x2029), '\n'), "line3\nline4");

    // Everything copied: nothing remains; a new line makes it available again.
    view.selectAll();
    view.copyAsDataFile();
    // Five lines have the indices 0 to 4, so a last copied line of 4 leaves nothing to select. The
    // line added next gets index 5 and makes a remainder again.
    EXPECT_EQ(view.lastHighlight(), 4);
    EXPECT_FALSE(remainder->isEnabled());
    view.addInputLine(QStringLiteral("line5"));
    EXPECT_TRUE(remainder->isEnabled());

    // After clear() the remainder is the whole new text.
    view.clear();
    // The mark must go back to -1 with the text. If it stayed at 4, the two lines added next, 0
    // and 1, would count as copied already.
    EXPECT_EQ(view.lastHighlight(), -1);
    EXPECT_TRUE(view.highlights().isEmpty());
    view.addInputLine(QStringLiteral("x"));
    view.addInputLine(QStringLiteral("y"));
    view.onSelectRemainder();
    EXPECT_EQ(view.textCursor().selectedText().replace(QChar(0x2029), '\n'), "x\ny");
    EXPECT_TRUE(remainder->isEnabled());

    // An empty selection copies nothing.
    QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
    // Moving the cursor without keeping the anchor drops the selection. The copy must then leave
    // the clipboard alone rather than empty it.
    view.moveCursor(QTextCursor::End);
    view.copyAsDataFile();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "kept");
}

// A QTextCursor standing where text is inserted moves along behind that text by default. The
// user's selection and the tint are both held by cursors, so an appended line would pull both
// along when they end at the end of the document. The view has to prevent this while a selection
// reaches the end.
TEST_F(ModelState, AnAppendedLineLeavesASelectionReachingTheEndAsItWas)
{
    const struct {
        const char* name;
        bool selectToEnd;
        QString selected;
        // The last block the tint covers after the append: 1 is the line "b", 2 the new line "c".
        int tintEnd;
    } cases[] = {
        // The selection keeps its extent, and so does the tint that reached the end.
        {"selection at the end", true, "b", 1},
        // Without such a selection the end-reaching tint grows over the new line.
        {"no selection", false, "", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ModelStateText view(nullptr);
        view.addInputLine(QStringLiteral("a"));
        view.addInputLine(QStringLiteral("b"));
        select(view, 1, 0, 1, 1);
        view.copyAsDataFile();
        // Jumping to the start drops the selection but leaves the tint on "b" in place.
        if (!c.selectToEnd)
            view.moveCursor(QTextCursor::Start);
        view.addInputLine(QStringLiteral("c"));
        EXPECT_EQ(view.textCursor().selectedText(), c.selected);
        EXPECT_EQ(tintBlocks(view, view.highlights()[0]).second, c.tintEnd);
    }
}

// A record is written exactly as the view has it, with empty lines kept and no newline after the
// last. A data file goes through the engine's filter, which here drops the empty line and marks
// the others; without an engine the lines are written unchanged.
TEST_F(ModelState, SavingWritesTheRecordOrTheDataFile)
{
    const struct {
        const char* name;
        bool record;
        bool engine;
        const char* typed;
        // The name expected on disk. "r1" was typed without a suffix and must come out as
        // "r1.record", while a name with its suffix stays as it is.
        const char* written;
        QByteArray bytes;
    } cases[] = {
        {"record", true, true, "r1", "r1.record", "a\n\nb"},
        {"data file", false, true, "d1.dat", "d1.dat", "D:a\nD:b"},
        {"data file without an engine", false, false, "d2.dat", "d2.dat", "a\n\nb"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The record is reached through the global program, so a null program also takes the
        // filter away. TearDown resets the program, whatever the last case leaves.
        GuiProgram::global_->setProgram(c.engine ? &program_ : nullptr);
        ModelStateText view(nullptr);
        view.addInputLine(QStringLiteral("a"));
        view.addInputLine(QString());
        view.addInputLine(QStringLiteral("b"));
        QSignalSpy created(&view, &ModelStateText::fileCreated);
        // Set before the trigger, because the dialog opens and is answered inside the action's
        // call.
        answerDialogs({dir_.filePath(QString::fromLatin1(c.typed))});
        if (c.record)
            view.getSaveAllAsRecordAction()->trigger();
        else
            view.getSaveAllAsDataFileAction()->trigger();
        const QString path = dir_.filePath(QString::fromLatin1(c.written));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), c.bytes);
        ASSERT_EQ(created.size(), 1);
        // The signal carries the absolute path of the file really written, with any added suffix.
        EXPECT_EQ(created[0][0].toString(), QFileInfo(path).absoluteFilePath());
        ASSERT_FALSE(seen_.isEmpty());
        EXPECT_EQ(seen_.last()[1], c.record ? QStringLiteral("Record Files (*.record)")
                                            : GuiKernel::instance()->getDataFileMasks().join(' '));
    }
    // Every save starts in the folder that was current at the first.
    ASSERT_EQ(seen_.size(), 3);
    EXPECT_EQ(seen_[1][0], seen_[0][0]);
    EXPECT_EQ(seen_[2][0], seen_[0][0]);
}

TEST_F(ModelState, AFileThatCannotBeWrittenIsReportedAndACancelWritesNothing)
{
    ModelStateText view(nullptr);
    view.addInputLine(QStringLiteral("a"));
    QSignalSpy created(&view, &ModelStateText::fileCreated);
    const QString bad = dir_.filePath(QStringLiteral("no/such/folder/x.record"));
    // The first save gets a path whose folders do not exist, the second an empty name, which
    // cancels.
    answerDialogs({bad, QString()});
    // In place before the save, because the message box appears within saveAsRecord() and would
    // otherwise wait for a user.
    BoxCloser boxes;
    view.saveAsRecord();
    // The name as the dialog gives it back (it reads a missing folder as its own subfolder).
    ASSERT_EQ(boxes.texts_.size(), 1);
    EXPECT_TRUE(boxes.texts_[0].startsWith("Failed to open file /"))
        << boxes.texts_[0].toStdString();
    EXPECT_TRUE(boxes.texts_[0].endsWith("/no/such/folder/x.record"))
        << boxes.texts_[0].toStdString();
    view.saveAsRecord(); // cancelled
    // The count is still the one from the failed save: a cancel brings no message.
    EXPECT_EQ(boxes.texts_.size(), 1);
    EXPECT_EQ(created.size(), 0);
    // The folder is still empty, so the failed save has not made the missing folders either.
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
}

TEST_F(ModelState, TheContextMenuOffersTheEditAndRecordActionsInOrder)
{
    ModelStatePage* pane = makePane();
    ModelStateText* view = pane->textEdit();
    QStringList texts;
    // Stands in for showing the menu, which would block the test until someone closed it. The
    // labels are read while the menu is alive, with separators noted as "|".
    ModelStateText::menuRunner_ = [&texts](QMenu* menu) {
        for (QAction* a : menu->actions())
            texts << (a->isSeparator() ? QStringLiteral("|") : a->text());
    };
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2), QPoint(2, 2));
    // A scroll area gets its mouse and context menu events through the viewport, so the event is
    // sent there and not to the view.
    QApplication::sendEvent(view->viewport(), &event);
    EXPECT_EQ(texts,
              (QStringList{window_->getEditCopyAction()->text(), "Copy as Data File",
                           "Select &Remainder", window_->getEditSelectAllAction()->text(), "|",
                           "Save to file as Record...", "Save to file as Data File..."}));
}

// Units step by 1024 and sizes below that are plain byte counts: 1023 stays "1023", and 1536 /
// 1024 gives "1.5 KB". A negative size is printed as a number without a unit. The 5 GB case does
// not fit in 32 bits, so it fails if the size is narrowed on the way.
TEST_F(ModelState, FileSizesAsText)
{
    const struct {
        qint64 size;
        const char* text;
    } cases[] = {{0, "0"},         {1023, "1023"},        {1024, "1.0 KB"},
                 {1536, "1.5 KB"}, {1048576, "1.0 MB"},   {1073741824, "1.0 GB"},
                 {-5, "-5"},       {5368709120, "5.0 GB"}};
    for (const auto& c : cases)
        EXPECT_EQ(toFileSize(c.size, 1), c.text) << c.size;
}

TEST_F(ModelState, TheReloadFillsTheViewAndTheTable)
{
    const QDateTime t(QDate(2024, 3, 1), QTime(9, 30));
    record_.lines_ = QStringList{"model new", "zone create", "model save 'a'"};
    record_.files_ << file(makeFile("a.dat", t), t, 900, "Data File", 1)
                   << file(dir_.filePath("gone.dat"), t, 2048, "Call", 2);
    ModelStatePage* pane = makePane();
    // No notice has been sent yet, so these lines and rows come from the pane's own loading when
    // it was made.
    EXPECT_EQ(blocks(*pane->textEdit()), record_.lines_);
    EXPECT_EQ(pane->tableWidget()->rowCount(), 2);

    // The steps build on one another, so their order matters. The count in a reset decides how
    // many lines are shown: the record holds three, yet 0 empties the view and 2 shows the first
    // two, while the files stay. Only a negative count empties the table too.
    const struct {
        const char* name;
        std::function<void()> act;
        QStringList lines;
        int rows;
    } cases[] = {
        {"reset to no lines", [&] { record_.dataReset(0); }, {""}, 2},
        {"reset to two lines", [&] { record_.dataReset(2); }, {"model new", "zone create"}, 2},
        {"line added",
         [&] { record_.lineAdded("model solve"); },
         {"model new", "zone create", "model solve"},
         2},
        {"line changed",
         [&] { record_.inputLineModified(1, "zone delete"); },
         {"model new", "zone delete", "model solve"},
         2},
        {"line removed", [&] { record_.inputLineRemoved(0); }, {"zone delete", "model solve"}, 2},
        {"file added",
         [&] { record_.fileAdded(file("/x/t.tab", t, 5, "Table", 3)); },
         {"zone delete", "model solve"},
         3},
        {"negative count", [&] { pane->updateRecordDisplay(-1); }, {""}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.act();
        EXPECT_EQ(blocks(*pane->textEdit()), c.lines);
        EXPECT_EQ(pane->tableWidget()->rowCount(), c.rows);
    }

    // The cells of a row.
    pane->updateRecordDisplay(0);
    QTableWidget* table = pane->tableWidget();
    // The test does not rely on the order of the rows; it looks for a.dat in the first two and
    // uses 1 - row for the other file.
    const int row = table->item(0, 1)->text() == "a.dat" ? 0 : 1;
    EXPECT_EQ(table->item(row, 0)->text(), "1");
    // The value 2 is Qt::AlignRight.
    EXPECT_EQ(table->item(row, 0)->data(Qt::TextAlignmentRole).toInt(), 2);
    // The cell shows only the file name; the full path is kept as the item's user data.
    EXPECT_EQ(table->item(row, 1)->data(Qt::UserRole).toString(), dir_.filePath("a.dat"));
    // The flags leave out Qt::ItemIsEditable, so a double click cannot start editing the cell.
    EXPECT_EQ(table->item(row, 1)->flags(), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    EXPECT_EQ(table->item(row, 2)->text(), "Data File");
    EXPECT_EQ(table->item(row, 3)->text(), QLocale().toString(t, QLocale::ShortFormat));
    // The size comes from the record, not the disk: the file itself holds a single byte.
    EXPECT_EQ(table->item(row, 4)->text(), "900");
    EXPECT_EQ(table->item(1 - row, 4)->text(), "2.0 KB");
    EXPECT_FALSE(table->item(row, 1)->icon().isNull());
}

// The tooltip joins up to two findings: opened or closed, and then missing or modified. With no
// project entry a file counts as closed and is compared with the disk. An entry can add more than
// the disk shows: a Missing entry wins over a file that exists, and a Modified one over equal
// times.
TEST_F(ModelState, FileStatesFollowTheProjectListsAndTheDisk)
{
    const QDateTime disk(QDate(2024, 1, 1), QTime(10, 0, 0, 200));
    // This is 500 ms after the disk time but in the same second, and must count as unchanged. The
    // time on the next line is about ten seconds earlier and counts as modified.
    const QDateTime sameSecond(QDate(2024, 1, 1), QTime(10, 0, 0, 700));
    const QDateTime earlier(QDate(2024, 1, 1), QTime(9, 59, 50));
    enum Act { Fill, Modified, Closed, Check };
    const struct {
        const char* name;
        bool onDisk;
        QDateTime recorded;
        // The states entered for the path, one list entry each; a path may have several at once,
        // such as Closed and Missing.
        QList<FileData::State> entries;
        // The event that makes the pane look at the file again after the entries are in place.
        Act act;
        const char* suffix;
    } cases[] = {
        {"existing file, no entry", true, disk, {}, Fill, " -- Closed"},
        {"missing file, no entry", false, disk, {}, Fill, " -- Closed, Missing"},
        {"milliseconds apart", true, sameSecond, {}, Fill, " -- Closed"},
        {"seconds apart", true, earlier, {}, Fill, " -- Closed, Modified"},
        {"opened", true, disk, {FileData::Opened}, Fill, " -- Opened"},
        {"opened, changed on disk",
         true,
         earlier,
         {FileData::Opened},
         Fill,
         " -- Opened, Modified"},
        {"modified entry, same disk time",
         true,
         disk,
         {FileData::Modified},
         Modified,
         " -- Opened, Modified"},
        {"entry says missing",
         true,
         disk,
         {FileData::Closed, FileData::Missing},
         Check,
         " -- Closed, Missing"},
        {"closed modified entry",
         true,
         disk,
         {FileData::ClosedModified},
         Fill,
         " -- Closed, Modified"},
        {"closed in the editor", true, disk, {FileData::Opened}, Closed, " -- Closed"},
        {"closed in the editor, changed",
         true,
         earlier,
         {FileData::Opened},
         Closed,
         " -- Closed, Modified"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir_.filePath(QStringLiteral("f.dat"));
        // All cases use the same path, so the file of the previous case must go first, or the
        // missing file case would find it.
        QFile::remove(path);
        if (c.onDisk)
            makeFile(QStringLiteral("f.dat"), disk);
        module_->list_.clear();
        ModelStatePage* pane = makePane();
        // The row is added before the entries exist, so its first state knows nothing of them. The
        // entries then go in without a signal, and only the act below can bring them into the
        // tooltip.
        record_.fileAdded(file(path, c.recorded, 1, "Call", 1));
        for (FileData::State s : c.entries) {
            FileData d;
            d.name_ = path;
            d.state_ = s;
            module_->list_.insert(path, d);
        }
        switch (c.act) {
        case Fill:
            // The reload takes its rows from the record's files, so the file is put there first.
            // It is cleared afterwards, because the next case's pane would load it on creation and
            // then have two rows after fileAdded().
            record_.files_ = {file(path, c.recorded, 1, "Call", 1)};
            pane->updateRecordDisplay(0);
            record_.files_.clear();
            break;
        case Modified:
            window_->sendFileModifiedSignal(path, "Data File", QVariant());
            break;
        case Closed:
            // The list still says Opened at this point. The closing notice has to win over that
            // entry, with the disk time still compared.
            window_->sendFileClosedSignal(path, "Data File", QVariant());
            break;
        case Check:
            // This signal names no file, so the pane has to check its rows by itself.
            Q_EMIT window_->beenModified();
            break;
        }
        ASSERT_EQ(pane->tableWidget()->rowCount(), 1);
        EXPECT_EQ(pane->tableWidget()->item(0, 1)->toolTip(), path + QLatin1String(c.suffix));
        // Ends this case's pane, so that the next case does not have two panes listening to the
        // same record and window.
        delete dock_;
    }
}

// The other file gets a real Opened entry, so a pane that ignored the path in the signal would
// have something wrong to show. Its row must stay closed, and no row may be added for the other
// file.
TEST_F(ModelState, FileSignalsForOtherPathsChangeNothing)
{
    const QDateTime t(QDate(2024, 1, 1), QTime(10, 0));
    const QString path = makeFile(QStringLiteral("f.dat"), t);
    ModelStatePage* pane = makePane();
    record_.fileAdded(file(path, t, 1, "Call", 1));
    FileData d;
    d.name_ = dir_.filePath("other.dat");
    d.state_ = FileData::Opened;
    module_->list_.insert(d.name_, d);
    window_->sendFileOpenedSignal(d.name_, "Data File", QVariant());
    window_->sendFileClosedSignal(d.name_, "Data File", QVariant());
    EXPECT_EQ(pane->tableWidget()->rowCount(), 1);
    EXPECT_EQ(pane->tableWidget()->item(0, 1)->toolTip(), path + " -- Closed");
}

TEST_F(ModelState, DoubleClickingAnyCellOfARowOpensItsFile)
{
    const QDateTime t(QDate(2024, 1, 1), QTime(10, 0));
    record_.files_ << file(QStringLiteral("rel/one.dat"), t, 10, "Call", 1);
    ModelStatePage* pane = makePane();
    window_->resize(900, 700);
    window_->show();
    // The cells have usable rectangles and take mouse events only once the window is laid out and
    // on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    // qOverload picks the signal that takes just the file name.
    QSignalSpy opened(pane, qOverload<const QString&>(&ModelStatePage::openFile));
    QTableWidget* table = pane->tableWidget();
    for (int column : {1, 4}) {
        const QRect cell = table->visualItemRect(table->item(0, column));
        ASSERT_TRUE(cell.isValid());
        // An item view accepts a double click only on the cell pressed just before, so a plain
        // click comes first. The two signals expected below also show that this click alone opens
        // nothing.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    }
    ASSERT_EQ(opened.size(), 2);
    // The record holds a relative name, which the pane resolves against the current folder of the
    // process before sending it.
    const QString expected = QDir::current().absoluteFilePath("rel/one.dat");
    EXPECT_EQ(opened[0][0].toString(), expected);
    EXPECT_EQ(opened[1][0].toString(), expected);
}

// The title uses the state's file name without its folder and without the last suffix only, so
// "run.1.sav" gives "run.1". The steps follow one another: the reset has to take away the name set
// by the save before it.
TEST_F(ModelState, TheTitleNamesTheLastSavedOrRestoredState)
{
    ModelStatePage* pane = makePane();
    GuiKernel* k = GuiKernel::instance();
    ASSERT_NE(k, nullptr);
    const struct {
        const char* name;
        std::function<void()> notice;
        const char* title;
    } steps[] = {
        {"start", [] {}, "State Record"},
        {"saved", [k] { Q_EMIT k->saveModelStateNotice("/any/folder/run.1.sav"); },
         "State Record: run.1"},
        {"reset", [k] { Q_EMIT k->resetModelStateNotice(); }, "State Record"},
        {"restored", [k] { Q_EMIT k->restoreModelStateNotice("rel/m.sav"); }, "State Record: m"},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        s.notice();
        EXPECT_EQ(pane->getPageTitle(), s.title);
    }
    // The last step left a state name in the title, but the tab keeps the plain name.
    EXPECT_EQ(pane->getTabName(), "State Record");
}

// The values are chosen so that sorting by the shown text would go wrong. The sizes read "900",
// "1.0 KB" and "5"; as text "1.0 KB" would come first, by value it is the largest. Likewise the
// order numbers 10, 2 and 1 would sort as 1, 10, 2.
TEST_F(ModelState, SortingGoesByTheValuesOfTheCells)
{
    ModelStatePage* pane = makePane();
    const QDateTime t(QDate(2024, 1, 1), QTime(10, 0));
    record_.fileAdded(file("/f/b.dat", t.addDays(2), 900, "Table", 10));
    record_.fileAdded(file("/f/a.dat", t, 1024, "Call", 2));
    record_.fileAdded(file("/f/c.dat", t.addDays(-30), 5, "Data", 1));
    QTableWidget* table = pane->tableWidget();
    QHeaderView* header = table->horizontalHeader();
    const struct {
        int column;
        Qt::SortOrder order;
        QStringList names;
    } cases[] = {
        {0, Qt::AscendingOrder, {"c.dat", "a.dat", "b.dat"}},
        {0, Qt::DescendingOrder, {"b.dat", "a.dat", "c.dat"}},
        {4, Qt::AscendingOrder, {"c.dat", "b.dat", "a.dat"}},
        {3, Qt::AscendingOrder, {"c.dat", "a.dat", "b.dat"}},
        {1, Qt::AscendingOrder, {"a.dat", "b.dat", "c.dat"}},
        {2, Qt::AscendingOrder, {"a.dat", "c.dat", "b.dat"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column);
        // Changing the sort mark is enough to sort the table; no separate sort call is made.
        header->setSortIndicator(c.column, c.order);
        EXPECT_EQ(column(table, 1), c.names);
    }
    // A file recorded later goes to the end.
    record_.fileAdded(file("/f/0.dat", t, 1, "Call", 0));
    EXPECT_EQ(column(table, 1).last(), "0.dat");
}

// Every column of the files table shows its whole header, with room for the sort mark, also
// in a large font.
TEST_F(ModelState, TheFilesColumnsAreAtLeastAsWideAsTheirHeaders)
{
    const QFont before = QApplication::font();
    QFont font = before;
    font.setPointSize(16);
    // The font belongs to the whole application, so it is set only while the pane is made and put
    // back before any check, or later tests would run in the large font.
    QApplication::setFont(font);
    ModelStatePage* pane = makePane();
    QApplication::setFont(before);
    QHeaderView* header = pane->tableWidget()->horizontalHeader();
    header->setSortIndicator(0, Qt::AscendingOrder);
    const QFontMetrics metrics(header->font());
    for (int c = 0; c < header->count(); ++c) {
        const QString title = pane->tableWidget()->horizontalHeaderItem(c)->text();
        EXPECT_GE(header->sectionSize(c), metrics.horizontalAdvance(title) + 12)
            << title.toStdString();
    }
}

TEST_F(ModelState, TheUnrepeatableMarkerFollowsTheSettings)
{
    kelvorxd::Settings engineSettings;
    // Attached before the pane is made, so its label has to start from the setting and not just
    // react to changes.
    GuiSettings::global_->attach(&engineSettings);
    engineSettings.setUnrepeatable(true);
    ModelStatePage* pane = makePane();
    // The window is never shown in this test, so isVisible() would be false either way; isHidden()
    // tells whether the label itself was hidden.
    EXPECT_FALSE(pane->unrepeatableLabel()->isHidden());
    engineSettings.setUnrepeatable(false);
    EXPECT_TRUE(pane->unrepeatableLabel()->isHidden());
    engineSettings.setUnrepeatable(true);
    EXPECT_FALSE(pane->unrepeatableLabel()->isHidden());
    // engineSettings is a local object, so it must be detached before it goes out of scope, or the
    // global settings would keep a dangling pointer.
    GuiSettings::global_->attach(nullptr);
}

TEST_F(ModelState, F1OpensTheHelpPageOnlyWhileThePaneIsActive)
{
    QStringList opened;
    // Catches the address instead of starting a browser. Returning true reports it as opened.
    KelvorApplication::setUrlOpener([&opened](const QUrl& url) {
        opened << url.toString();
        return true;
    });
    ModelStatePage* pane = makePane();
    QAction* f1 = ProgramAccess::instance()->f1HelpAction();
    pane->setActive(true);
    f1->trigger();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened[0].endsWith("ui/doc/staterecord_pane/staterecordoverview.html"))
        << opened[0].toStdString();
    // The same action is triggered again, and the count stays at 1 because the pane has given up
    // the help key.
    pane->setActive(false);
    f1->trigger();
    EXPECT_EQ(opened.size(), 1);
}

TEST_F(ModelState, ThePanesAnswersAndActions)
{
    ModelStatePage* pane = makePane();
    EXPECT_EQ(ModelStatePage::instance(), pane);
    EXPECT_EQ(pane->getTypeName(), "State Record");
    EXPECT_EQ(pane->getUndoName(), "---");
    EXPECT_TRUE(pane->canClose());
    EXPECT_TRUE(pane->canDestroy());
    EXPECT_EQ(pane->getStartingTab(), dock_);
    EXPECT_GE(window_->getConsoleTabs()->indexOf(dock_), 0);
    ModelStateText* view = pane->textEdit();
    // The separator at index 4 is taken from a second call of the list, so the comparison also
    // requires that both calls return the same separator object. The next check makes sure that it
    // is one.
    EXPECT_EQ(pane->getToolbarActionList(),
              (QList<QAction*>{window_->getEditCopyAction(), view->getCopyAsDataFileAction(),
                               window_->getEditSelectAllAction(), view->getSelectRemainderAction(),
                               pane->getToolbarActionList()[4], view->getSaveAllAsRecordAction(),
                               view->getSaveAllAsDataFileAction()}));
    EXPECT_TRUE(pane->getToolbarActionList()[4]->isSeparator());
    EXPECT_FALSE(pane->canSelectAll());
    EXPECT_FALSE(view->getCopyAsDataFileAction()->isEnabled());
    // The line arrives through the record's notice, which alone must make Select All available.
    // Copying still has to wait for a selection.
    record_.lineAdded("model new");
    EXPECT_TRUE(pane->canSelectAll());
    EXPECT_FALSE(pane->canCopy());
    pane->selectAll();
    EXPECT_TRUE(pane->canCopy());
    EXPECT_TRUE(view->getCopyAsDataFileAction()->isEnabled());
    pane->copy();
    // Plain copying does not use the data-file filter, so there is no "D:" in front.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "model new");
    EXPECT_FALSE(pane->getActionIcon(kelvor::IPage::SaveAction).isNull());
    EXPECT_FALSE(pane->getEditMenuIcon(kelvor::IPage::CopyEntry).isNull());
}

TEST_F(ModelState, TheContextToolBarHoldsTheRecordActionsWhileTheViewHasFocus)
{
    ModelStatePage* pane = makePane();
    window_->show();
    // Keyboard focus reaches a widget only in the active window, so the window is activated before
    // any focus is set.
    QApplication::setActiveWindow(window_.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    pane->activate();
    ModelStateText* view = pane->textEdit();
    const QList<QAction*> record{window_->getEditCopyAction(),
                                 view->getCopyAsDataFileAction(),
                                 window_->getEditSelectAllAction(),
                                 view->getSelectRemainderAction(),
                                 nullptr,
                                 view->getSaveAllAsRecordAction(),
                                 view->getSaveAllAsDataFileAction()};
    // The bar's actions without its stretching end; a separator as null.
    auto bar = [this]() {
        QList<QAction*> list = window_->getContextToolBar()->actions();
        if (!list.isEmpty())
            list.removeLast();
        // The separator in the bar need not be the one from the pane's list, so only its place is
        // compared. The loop variable is a reference so that the list itself is changed.
        for (QAction*& a : list)
            if (a->isSeparator())
                a = nullptr;
        return list;
    };
    const struct {
        const char* name;
        QWidget* focus;
        QList<QAction*> actions;
    } cases[] = {
        {"the view", view, record},
        {"the table", pane->tableWidget(), {}},
        {"the view again", view, record},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.focus->setFocus();
        // Lets the events that follow the focus change be handled before the bar is read.
        QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), c.focus);
        EXPECT_EQ(bar(), c.actions);
    }
}

TEST_F(ModelState, ThePaneGoesWithItsDockAndHearsTheRecordNoMore)
{
    ModelStatePage* pane = makePane();
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    pane->setActive(true);
    // The pane is active and its view has the focus when the dock is deleted, so its end also runs
    // through the loss of both.
    pane->textEdit()->setFocus();
    QApplication::processEvents();
    // Deleting a child takes it off its parent, so the window does not delete the dock again in
    // TearDown.
    delete dock_;
    EXPECT_EQ(ModelStatePage::instance(), nullptr);
    // The record outlives the pane. If the pane were still registered with it, these notices would
    // call into a deleted object, so coming through them is the actual check.
    record_.lineAdded("after");
    record_.dataReset(0);
    SUCCEED();
}

} // namespace
