// The editor page, offscreen: loading and saving (bytes on disk, failures, the encoding),
// changes made outside, Save As and rename, block templates, the page's answers and the print
// command. Message boxes are answered by a watcher that records their texts.
#include "guilib/src/editorpage.h"

#include "guihost/src/fakeprogram.h"
#include "guihost/src/testmainwindow.h"

#include "base/src/baseexception.h"
#include "guiengine/src/guiprogram.h"
#include "guilib/src/datatextedit.h"
#include "guilib/src/editormodule.h"
#include "guilib/src/findreplacedialog.h"
#include "guilib/src/highlightinfo.h"
#include "guilib/src/kelvorapplication.h"
#include "guilib/src/pythonsyntaxhighlighter.h"
#include "guilib/src/scintaxhighlighter.h"
#include "viewgrund/src/currentdirectory.h"
#include "viewgrund/src/kelvorfiledialog.h"
#include "viewgrund/tests/suiteapplication.h"
#include "scintilla/src/scintillaprinter.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QClipboard>
#include <QtPrintSupport/QPrintDialog>
#include <QtPrintSupport/QPrintPreviewDialog>
#include <QtPrintSupport/QPrinter>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QInputDialog>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>

#include <gtest/gtest.h>

#include <memory>

using namespace kelvorxd;
using Q = QsciScintillaBase;

namespace {

// Answers every message box that opens while it lives: records the text and clicks the button
// with the given text (the default button otherwise).
class BoxWatcher {
public:
    // The answer is compared with a button's whole text, so it has to be spelled exactly as the
    // button shows it. The empty default is for tests that only need the box recorded and gone.
    explicit BoxWatcher(QString answer = {}) : answer_(std::move(answer))
    {
        // A modal box runs its own event loop inside the call under test, so the test body cannot
        // act until that call returns. Timer events are still delivered in the nested loop, which
        // is why a poll every 10 ms can answer the box.
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            // The cast gives null both when nothing modal is open and when the modal widget is
            // some other dialog. Either way this tick does nothing and the next one looks again.
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            // The text is recorded on each tick that finds a box. The counts checked by the tests
            // therefore depend on the same tick also ending the box, by a click or by closing it.
            texts_ << box->text();
            for (QAbstractButton* b : box->buttons()) {
                if (b->text() == answer_) {
                    b->click();
                    return;
                }
            }
            // Reached when no button carries the answer. Qt treats closing a message box like
            // pressing its escape button.
            box->close();
        });
        timer_.start();
    }
    // Texts in the order the boxes were answered. They add up over the watcher's life, so a test
    // that keeps one watcher for several steps expects 1, then 2, and so on.
    QStringList texts_;

private:
    QString answer_;
    // Declared last and so destroyed first: no tick can run the lambda, which holds this, once the
    // texts and the answer are gone.
    QTimer timer_;
};

// The marker for a file that cannot be opened keeps it distinct from an empty one, so a comparison
// with expected bytes fails visibly when the file was never written.
QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A fatal assertion in this helper returns from the helper alone and the calling test goes on,
// though it is marked as failed. A nonzero secondsAhead moves the file's modification time into
// the future.
void writeBytes(const QString& path, const QByteArray& bytes, int secondsAhead = 0)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    f.close();
    // The time is set in a second opening, after close has flushed the bytes, because a later
    // write would renew the time. ReadWrite is used since it does not truncate what was just
    // written.
    if (secondsAhead) {
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.setFileTime(QDateTime::currentDateTime().addSecs(secondsAhead),
                      QFileDevice::FileModificationTime);
    }
}

// The application and the module live for the whole suite, while the fake program, the temporary
// folder and the pages are made anew for each test. Anything a test stores in a static hook or in
// the module outlasts it unless it is reset.
class EditorPageTest : public ::testing::Test {
protected:
    // The application is started before the module is created, and TearDownTestSuite undoes the
    // two in reverse order.
    static void SetUpTestSuite()
    {
        suite_.start("editorpage_test");
        module_ = new EditorModule;
    }
    static void TearDownTestSuite()
    {
        delete module_;
        suite_.stop();
    }
    // The current directory becomes the test's own folder. Page titles are shown relative to it,
    // and new data names are looked for in it, so the expected strings do not depend on where the
    // tests are run.
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        ASSERT_TRUE(kelvor::setCurrentDirectory(dir_.path()));
        GuiProgram::global_->setProgram(&program_);
    }
    // The pages go first, while the program they were opened under is still installed. The hooks
    // and the dialog script are static and often hold lambdas that refer to a test's local
    // variables, so they must not survive into the next test.
    void TearDown() override
    {
        pages_.clear();
        GuiProgram::global_->setProgram(nullptr);
        EditorPage::writeHook_ = nullptr;
        EditorPage::printRunner_ = nullptr;
        EditorPage::previewRunner_ = nullptr;
        kelvor::KelvorFileDialog::setScript(nullptr);
    }
    QString path(const QString& name) const { return dir_.filePath(name); }
    // A page of the file as the module opens one: read, text set, the disk's time taken.
    EditorPage* open(const QString& name)
    {
        // The file need not exist: the page is then created empty under that name, which is how
        // tests get a page that was never written.
        auto page = std::make_unique<EditorPage>(module_->info_, path(name));
        QString text;
        if (QFileInfo::exists(path(name)) && EditorPage::loadFile(&text, path(name)))
            page->setText(text);
        // Taken after the text is read, so that this disk time belongs to the text in the page. A
        // later write from outside is noticed against it.
        page->updateLastModified();
        page->resize(500, 300);
        page->show();
        // The fixture owns the page. The returned pointer stays valid when the vector grows,
        // because only the unique_ptr moves, and it ends with TearDown or when a test erases the
        // entry.
        pages_.push_back(std::move(page));
        return pages_.back().get();
    }
    // Real key events go through the editor and count as edits, whereas setText counts as loading
    // and leaves the page unmodified. The keys land at the caret, which is at the start after
    // open(): typing "mine " into "old" gives "mine old".
    static void type(EditorPage* page, const QString& keys)
    {
        QTest::keyClicks(page->textEdit(), keys);
    }

    static inline guitest::SuiteApplication<KelvorApplication> suite_;
    static inline EditorModule* module_ = nullptr;
    test::FakeProgram program_;
    QTemporaryDir dir_;
    std::vector<std::unique_ptr<EditorPage>> pages_;
};

TEST_F(EditorPageTest, SavingWritesUtf8WithLineFeedsAndOnlyWhatChanged)
{
    EditorPage* typed = open("typed.dat");
    type(typed, "a");
    QTest::keyClick(typed->textEdit(), Qt::Key_Return);
    type(typed, "b");
    EXPECT_TRUE(typed->canSave());
    EXPECT_TRUE(typed->save());
    // The document itself holds CRLF line ends, and saving turns them into single line feeds.
    // Return pressed between a and b is thus one byte on disk.
    EXPECT_EQ(bytesOf(path("typed.dat")), QByteArray("a\nb"));
    EXPECT_FALSE(typed->canSave());
    EXPECT_TRUE(typed->canUndo()); // a save keeps the history
    EditorPage* utf = open("utf.dat");
    utf->setText(QString::fromUtf8("\xc3\xa9\n"));
    // setText leaves the page unmodified, so the change is declared by hand here instead of being
    // typed.
    utf->setDocumentModified();
    utf->save();
    EXPECT_EQ(bytesOf(path("utf.dat")), QByteArray("\xc3\xa9\n"));

    writeBytes(path("crlf.dat"), "x\r\ny\r\n");
    EditorPage* crlf = open("crlf.dat");
    // Loading is not an undo step; otherwise one undo could empty a page that was just opened.
    EXPECT_FALSE(crlf->canUndo());
    // The length is a byte position in the document. For "x\r\ny\r\n" it is 6, the start of the
    // empty third line, so the z ends up behind the last line feed in the saved file.
    crlf->textEdit()->moveCursor(crlf->textEdit()->length());
    type(crlf, "z");
    crlf->save();
    EXPECT_EQ(bytesOf(path("crlf.dat")), QByteArray("x\ny\nz"));

    // Unchanged: nothing is written, also over a file changed since.
    writeBytes(path("same.dat"), "old");
    // The page has loaded "old" and stays unedited while the file becomes "other". Save goes by
    // the page's modified state here and leaves the newer file alone, also without a notice.
    EditorPage* same = open("same.dat");
    writeBytes(path("same.dat"), "other");
    QSignalSpy saved(same, &EditorPage::saveNotice);
    same->save();
    EXPECT_EQ(bytesOf(path("same.dat")), QByteArray("other"));
    EXPECT_EQ(saved.count(), 0);
    // A deleted file is written again.
    QFile::remove(path("same.dat"));
    same->save();
    EXPECT_EQ(bytesOf(path("same.dat")), QByteArray("old"));
    // The spy has been listening since before the first save, so a count of 1 also shows that the
    // save which wrote nothing stayed silent.
    ASSERT_EQ(saved.count(), 1);
    EXPECT_EQ(saved.at(0).at(0).toString(), path("same.dat"));
    EXPECT_EQ(saved.at(0).at(1).toString(), QStringLiteral("Edit"));
}

TEST_F(EditorPageTest, AFailedWriteKeepsTheOldFileTheNameAndTheModifiedState)
{
    writeBytes(path("keep.dat"), "old bytes");
    EditorPage* page = open("keep.dat");
    type(page, "new ");
    // cancelWriting makes the commit of a QSaveFile fail. Its bytes go to a temporary file first,
    // so the target keeps the old content when the commit does not happen.
    EditorPage::writeHook_ = [](QSaveFile& f) { f.cancelWriting(); };
    QSignalSpy saved(page, &EditorPage::saveNotice);
    BoxWatcher boxes;
    EXPECT_FALSE(page->save(path("keep.dat")));
    ASSERT_EQ(boxes.texts_.size(), 1);
    // Only the start is compared, because what follows the line break is the reason for the
    // failure, and such texts differ between systems.
    EXPECT_TRUE(
        boxes.texts_[0].startsWith(QStringLiteral("Cannot write file %1:\n").arg(path("keep.dat"))))
        << boxes.texts_[0].toStdString();
    EXPECT_EQ(bytesOf(path("keep.dat")), QByteArray("old bytes"));
    // After a failed write the page must still count as modified. If the state were cleared too
    // early, the next save would be skipped as unchanged and the typed text lost on closing.
    EXPECT_TRUE(page->canSave());
    EXPECT_TRUE(page->getModified());
    EXPECT_EQ(saved.count(), 0);

    // Into a folder that does not exist: the same message, the page keeps its name.
    EditorPage::writeHook_ = nullptr;
    // The new name may be taken over only after the write succeeded. Here the target folder is
    // missing, so the page must go on standing for keep.dat.
    EXPECT_FALSE(page->save(path("none/keep.dat")));
    EXPECT_EQ(boxes.texts_.size(), 2);
    EXPECT_EQ(page->fileName(), path("keep.dat"));
    EXPECT_TRUE(page->canSave());
}

TEST_F(EditorPageTest, LoadingReadsInvalidUtf8AsLatin1AndReportsUnreadableFiles)
{
    // Neither byte is valid here: 0xE9 starts a three-byte sequence but is followed by a space,
    // and 0xFF never occurs in UTF-8. The space also ends the hex escape in the C++ literal.
    writeBytes(path("latin.dat"), "caf\xe9 \xff");
    BoxWatcher boxes;
    QString text;
    // Falling back to Latin-1 counts as success: the caller gets the text and true, and the
    // message box is only information. A missing file, further down, gives false.
    EXPECT_TRUE(EditorPage::loadFile(&text, path("latin.dat")));
    EXPECT_EQ(text, QString::fromLatin1("caf\xe9 \xff"));
    ASSERT_EQ(boxes.texts_.size(), 1);
    EXPECT_EQ(boxes.texts_[0], QStringLiteral("File %1 is not valid UTF-8 and was read as Latin-1.")
                                   .arg(path("latin.dat")));
    // U+FFFD is what a lenient UTF-8 decoder puts in place of bad bytes. Its absence shows that
    // the whole text was read again as Latin-1, where each byte maps to one character.
    EXPECT_FALSE(text.contains(QChar(0xfffd)));

    EXPECT_FALSE(EditorPage::loadFile(&text, path("missing.dat")));
    ASSERT_EQ(boxes.texts_.size(), 2);
    EXPECT_TRUE(boxes.texts_[1].startsWith(
        QStringLiteral("Cannot read file %1:\n").arg(path("missing.dat"))));
}

TEST_F(EditorPageTest, AnOutsideChangeReloadsOrAsksOnce)
{
    const QString question =
        QStringLiteral("File %1\n  has been modified externally and edited internally!\n  Do "
                       "you wish to load the external changes (local changes will be lost),\n  "
                       "or save the local changes (external changes will be lost),\n  or do "
                       "nothing and resolve things later?");
    const QString notice =
        QStringLiteral("Editor file %1 will be reloaded.\n  (It was modifed externally)");
    // Two things decide between the notice and the question: whether the page was edited and
    // whether the kernel is in auto test mode. With an edit and auto test on, the page reloads
    // without asking and the local text is dropped, as in the last row.
    struct Case {
        const char* name;
        bool edit;
        bool autoTest;
        const char* answer;
        const char* text;  // the page's text afterwards
        const char* bytes; // the file afterwards
        bool asked;
    } cases[] = {
        {"unedited.dat", false, false, "", "outside", "outside", false},
        {"load.dat", true, false, "Load Changes", "outside", "outside", true},
        {"save.dat", true, false, "Save Changes", "mine old", "mine old", true},
        {"nothing.dat", true, false, "Do Nothing", "mine old", "outside", true},
        {"auto.dat", true, true, "", "outside", "outside", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        program_.kernel().autoTest_ = c.autoTest;
        writeBytes(path(c.name), "old");
        EditorPage* page = open(c.name);
        if (c.edit)
            type(page, "mine ");
        // Ten seconds ahead, so that the file's time differs from the one the page recorded even
        // if both writes fall into the same tick of the file system's clock.
        writeBytes(path(c.name), "outside", 10);
        BoxWatcher boxes(QString::fromLatin1(c.answer));
        page->checkFocusGained();
        // The second call must stay quiet after each answer, "Do Nothing" included, where page and
        // file still differ. Otherwise the user would be asked again each time the window gets the
        // focus.
        page->checkFocusGained(); // noticed once
        ASSERT_EQ(boxes.texts_.size(), 1);
        EXPECT_EQ(boxes.texts_[0], (c.asked ? question : notice).arg(path(c.name)));
        EXPECT_EQ(page->textEdit()->getText(), QString::fromLatin1(c.text));
        EXPECT_EQ(bytesOf(path(c.name)), QByteArray(c.bytes));
        // Holds for the three rows that reloaded. The reload replaces the document like a first
        // load: no undo back to the lost local text, and nothing left to save.
        if (QByteArray(c.text) == "outside") {
            EXPECT_FALSE(page->canUndo());
            EXPECT_FALSE(page->getModified());
        }
    }
    program_.kernel().autoTest_ = false;
}

TEST_F(EditorPageTest, SaveAsAndRename)
{
    writeBytes(path("first.dat"), "text");
    EditorPage* page = open("first.dat");
    QSignalSpy closed(page, &EditorPage::closeNotice);
    QSignalSpy saved(page, &EditorPage::saveNotice);
    QSignalSpy renamed(page, &EditorPage::renameNotice);
    QString answer;
    // The script captures the answer by reference, so one script serves both dialogs of this test;
    // assigning to the variable chooses the file for the next one.
    kelvor::KelvorFileDialog::setScript([&answer](kelvor::KelvorFileDialog* d) {
        d->selectFile(answer);
        static_cast<QDialog*>(d)->accept(); // QFileDialog's own accept would ask again
    });
    answer = path("second"); // the filter's extension is added
    EXPECT_TRUE(page->saveAs());
    // Save As is reported as closing the old name and then saving the new one, so that listeners
    // can follow the page. The old file stays on disk, unlike after a rename.
    ASSERT_EQ(closed.count(), 1);
    EXPECT_EQ(closed.at(0).at(0).toString(), path("first.dat"));
    ASSERT_EQ(saved.count(), 1);
    EXPECT_EQ(saved.at(0).at(0).toString(), path("second.dat"));
    EXPECT_EQ(page->fileName(), path("second.dat"));
    EXPECT_EQ(bytesOf(path("first.dat")), QByteArray("text"));
    EXPECT_EQ(bytesOf(path("second.dat")), QByteArray("text"));
    EXPECT_EQ(page->getPageTitle(), QStringLiteral("Edit second.dat"));

    // Onto an existing file: refused.
    BoxWatcher boxes;
    answer = path("first.dat");
    // The call returns true although nothing was renamed, so the result does not tell whether the
    // file moved. The file name and the rename notice do.
    EXPECT_TRUE(page->rename());
    ASSERT_EQ(boxes.texts_.size(), 1);
    EXPECT_EQ(boxes.texts_[0], QStringLiteral("That file already exists!"));
    EXPECT_EQ(page->fileName(), path("second.dat"));
    EXPECT_EQ(renamed.count(), 0);

    // The file moves.
    page->rename(path("third.dat"));
    ASSERT_EQ(renamed.count(), 1);
    EXPECT_EQ(renamed.at(0).at(0).toString(), path("second.dat"));
    EXPECT_EQ(renamed.at(0).at(1).toString(), path("third.dat"));
    EXPECT_FALSE(QFileInfo::exists(path("second.dat")));
    EXPECT_EQ(bytesOf(path("third.dat")), QByteArray("text"));

    // A page never written: renaming writes the new name.
    EditorPage* fresh = open("never.dat");
    type(fresh, "n");
    // never.dat does not exist on disk, so there is nothing to move. The page's text is written
    // straight to the new name and no file appears under the old one.
    fresh->rename(path("written.dat"));
    EXPECT_EQ(bytesOf(path("written.dat")), QByteArray("n"));
    EXPECT_FALSE(QFileInfo::exists(path("never.dat")));

    // A move the file system refuses: a warning, nothing changes.
    page->rename(path("nowhere/fourth.dat"));
    EXPECT_EQ(boxes.texts_.size(), 2);
    EXPECT_EQ(page->fileName(), path("third.dat"));
    EXPECT_EQ(renamed.count(), 1);
}

TEST_F(EditorPageTest, ControlPeriodTypesBlockTemplates)
{
    // Each row gives the document with the caret at its end, the modifiers held with the period,
    // and the result. The closing line repeats the indentation of the caret line, be it spaces or
    // a tab, and in the row with x the line above stays untouched. A null text means that no
    // template applies.
    struct Case {
        const char* line;
        Qt::KeyboardModifiers modifiers;
        const char* text;
    } cases[] = {
        {"    def", Qt::ControlModifier, "    def\r\n    end"},
        {"\tloop", Qt::ControlModifier, "\tloop ()\r\n\tend_loop"},
        {"while", Qt::ControlModifier, "loop while \r\nend_loop"},
        {"x\r\n  com", Qt::ControlModifier, "x\r\n  command\r\n  end_command"},
        // No template: the key is an ordinary key press.
        {"def ", Qt::ControlModifier, nullptr},
        {"def", Qt::ControlModifier | Qt::ShiftModifier, nullptr},
    };
    EditorPage* page = open("templates.dat");
    DataTextEdit* edit = page->textEdit();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The clipboard is filled before each key press to show that a template is inserted
        // without passing through it.
        QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
        page->setText(QString::fromLatin1(c.line));
        edit->moveCursor(edit->length());
        QTest::keyClick(edit, Qt::Key_Period, c.modifiers);
        if (c.text) {
            EXPECT_EQ(edit->getText(), QString::fromLatin1(c.text));
            // The caret ends behind the whole template, not between its opening and closing lines.
            EXPECT_EQ(edit->scendMessage(Q::SCI_GETCURRENTPOS), edit->length());
        } else {
            // Whether the plain key press inserts a character is left open. It is enough that the
            // typed text is still there and that no second line appeared.
            EXPECT_TRUE(edit->getText().startsWith(QString::fromLatin1(c.line)));
            EXPECT_FALSE(edit->getText().contains(QLatin1Char('\n')));
        }
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
    }
    // One undo takes a template out.
    page->setText(QStringLiteral("if"));
    edit->moveCursor(2);
    QTest::keyClick(edit, Qt::Key_Period, Qt::ControlModifier);
    EXPECT_EQ(edit->getText(), QStringLiteral("if  then\r\nelse\r\nend_if"));
    edit->undo();
    EXPECT_EQ(edit->getText(), QStringLiteral("if"));
}

TEST_F(EditorPageTest, F1AsksForHelpOnTheLineOrTheSelection)
{
    EditorPage* page = open("help.dat");
    DataTextEdit* edit = page->textEdit();
    page->setText(QStringLiteral("model solve\nzone create"));
    QSignalSpy help(edit, &DataTextEdit::showHelp);
    edit->moveCursor(3);
    QTest::keyClick(edit, Qt::Key_F1);
    // Positions count the CRLF: "model solve" takes 0 to 10 and its line end 11 and 12, so the
    // second line starts at 13 and "zone" is 13 to 17.
    edit->setSelection(13, 17);
    QTest::keyClick(edit, Qt::Key_F1);
    ASSERT_EQ(help.count(), 2);
    // Without a selection the help request carries the caret line and the caret's column in it, 3
    // here. The text is trimmed because it may include the line end.
    EXPECT_EQ(help.at(0).at(0).toString().trimmed(), QStringLiteral("model solve"));
    EXPECT_EQ(help.at(0).at(1).toInt(), 3);
    EXPECT_EQ(help.at(1).at(0).toString(), QStringLiteral("zone"));
}

TEST_F(EditorPageTest, ThePageAnswers)
{
    ASSERT_TRUE(QDir(dir_.path()).mkpath(QStringLiteral("sub")));
    EditorPage* sub = open("sub/a.dat");
    // The title keeps the path relative to the current directory, while the tab name drops both
    // the folder and the extension.
    EXPECT_EQ(sub->getPageTitle(), QStringLiteral("Edit sub/a.dat"));
    EXPECT_EQ(sub->getTabName(), QStringLiteral("a"));
    EXPECT_TRUE(sub->isDataFile());
    EXPECT_NE(sub->textEdit()->syntaxHighlighter(), nullptr);
    EXPECT_EQ(sub->textEdit()->pythonSyntaxHighlighter(), nullptr);

    // The capital extension shows that the file type ignores letter case, unlike the comparison of
    // file names further down. A page has one of the two highlighters and null for the other.
    EditorPage* py = open("tool.PY");
    EXPECT_TRUE(py->isPythonFile());
    EXPECT_NE(py->textEdit()->pythonSyntaxHighlighter(), nullptr);
    EXPECT_EQ(py->textEdit()->syntaxHighlighter(), nullptr);
    kelvor::guibase::IIcon icon;
    EXPECT_TRUE(py->getPaneIcon(&icon));
    EXPECT_FALSE(icon.isNull());
    EXPECT_FALSE(py->getActionIcon(kelvor::IPage::SaveAction).isNull());

    for (const char* name : {"notes.txt", "run.log", "x.unknown"})
        EXPECT_FALSE(open(QString::fromLatin1(name))->isDataFile()) << name;

    EditorPage* one = open("one.dat");
    one->setText(QStringLiteral("x"));
    // Select All needs more than one character: "x" does not offer it, "xy" does.
    EXPECT_FALSE(one->canSelectAll());
    one->setText(QStringLiteral("xy"));
    EXPECT_TRUE(one->canSelectAll());
    EXPECT_TRUE(one->okToDelete());
    // The caret is still at the start, so the text becomes "zxy". The unsaved edit is what makes
    // the page refuse deletion.
    type(one, "z");
    EXPECT_FALSE(one->okToDelete());

    // Cut-or-copy-line: without a selection Copy takes the caret line.
    EXPECT_FALSE(one->canCopy());
    one->setCutOrCopyLineAtCursorEnabled(true);
    EXPECT_TRUE(one->canCopy());
    one->copy();
    // Compared by its start only, since a copied line may bring its line end along.
    EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith(QStringLiteral("zxy")));

    // Paths compare exactly, letter case included.
    EditorPage* upper = open("A.dat");
    EditorPage* lower = open("a.dat");
    EXPECT_EQ(EditorPage::isFileLoaded(path("A.dat")), upper);
    EXPECT_EQ(EditorPage::isFileLoaded(path("a.dat")), lower);
    EXPECT_EQ(EditorPage::isFileLoaded(path("sub/../a.dat")), lower);
    EXPECT_EQ(module_->getPageIfFileOpen(path("b.dat")), nullptr);

    // The last active page, and the newest once it has gone.
    upper->setActive(true);
    upper->setActive(false);
    EXPECT_EQ(EditorPage::getLastActive(), upper);
    QSignalSpy closed(upper, &EditorPage::closeNotice);
    // Erasing the entry destroys the page, and from here on the pointer upper must not be used.
    // The spy keeps its own record, so the close notice sent on the way out can still be counted.
    // The page opened last, lower, then takes over.
    pages_.erase(std::find_if(pages_.begin(), pages_.end(),
                              [upper](const auto& p) { return p.get() == upper; }));
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(EditorPage::getLastActive(), lower);
}

TEST_F(EditorPageTest, ANewDataFileGetsTheFirstFreeName)
{
    // The offered number is the lowest one free, not one above the highest: with only data2.dat
    // present it is 1, with 1 and 2 present it is 3.
    struct Case {
        QStringList present;
        const char* offered;
    } cases[] = {
        {{}, "data1.dat"},
        {{"data1.dat", "data2.dat"}, "data3.dat"},
        {{"data2.dat"}, "data1.dat"},
        {{"data1.DAT"}, "data1.dat"}, // names compare exactly
    };
    for (const Case& c : cases) {
        QTemporaryDir folder;
        // The name is looked for in the current directory, so each case gets an empty folder of
        // its own. Files left by an earlier case would shift the numbers.
        ASSERT_TRUE(kelvor::setCurrentDirectory(folder.path()));
        for (const QString& name : c.present)
            writeBytes(folder.filePath(name), "x");
        EXPECT_EQ(EditorModule::getNewDataName(), folder.filePath(QString::fromLatin1(c.offered)))
            << c.offered;
    }
}

TEST_F(EditorPageTest, ModifiedNoticesTellOpenFromParkedPages)
{
    EditorPage* page = open("notice.dat");
    QSignalSpy modified(page, &EditorPage::modifiedNotice);
    QSignalSpy back(page, &EditorPage::noLongerModifiedNotice);
    type(page, "a");
    EXPECT_EQ(modified.count(), 1);
    // The undo leads back to the state the page was opened in, and that is when the opposite
    // notice is sent, with the page's path.
    page->undo();
    EXPECT_EQ(back.count(), 1);
    EXPECT_EQ(back.at(0).at(0).toString(), path("notice.dat"));
}

// The number of pages of a PDF file (-1 when it is none).
int editorPdfPages(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray bytes = f.readAll();
    if (!bytes.startsWith("%PDF"))
        return -1;
    // Each page object of the PDF has the type /Page, while the node that collects them has
    // /Pages. Requiring a line end, a space or a slash right after the word keeps the collecting
    // node out of the count.
    return int(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") +
               bytes.count("/Type /Page ") + bytes.count("/Type /Page/"));
}

// Print goes through QScintilla to the printer the dialog chose (here a PDF file): the whole
// text with its header, or the selected lines; a printer that cannot start says why. Either
// way the document, the clipboard and the error margin are as they were.
TEST_F(EditorPageTest, PrintingWritesThePagesOrSaysWhyNot)
{
    EditorPage* page = open("print.dat");
    QString text;
    // 150 lines are more than fit on one sheet, so a full print is expected to give several pages
    // and a print of the selection exactly one.
    for (int i = 1; i <= 150; ++i)
        text += QStringLiteral("line %1\n").arg(i);
    page->setText(text);
    DataTextEdit* edit = page->textEdit();
    // Read back from the editor and not taken from the string above, because the document holds
    // CRLF where the string has single line feeds.
    const QString before = edit->getText();
    edit->showErrorMargin(true);
    QGuiApplication::clipboard()->setText(QStringLiteral("clip"));
    const struct {
        const char* name;
        QString output;
        bool selection; // the first two lines selected
        const char* error; // null: printed
        bool onePage;
    } cases[] = {
        {"all", path("all.pdf"), false, nullptr, false},
        {"selection", path("selection.pdf"), true, nullptr, true},
        {"no folder", path("missing/none.pdf"), false,
         "Printing failed: the printer could not be started (output file ", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.selection)
            edit->setSelection(0, 10);
        else
            edit->setSelection(0, 0);
        // The runner takes the place of showing the dialog: it sets the printer as a user would
        // and returns true for accepted. Choosing the PDF format makes the result a file that can
        // be examined.
        EditorPage::printRunner_ = [&c](QPrintDialog* d) {
            d->printer()->setOutputFormat(QPrinter::PdfFormat);
            d->printer()->setOutputFileName(c.output);
            d->printer()->setPrintRange(c.selection ? QPrinter::Selection : QPrinter::AllPages);
            return true;
        };
        QString error;
        // Printing reports a failure by throwing. The text is caught and compared, so a case that
        // should print also fails here, with the message shown, if it throws.
        try {
            page->print();
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        }
        if (c.error) {
            EXPECT_TRUE(error.startsWith(QLatin1String(c.error))) << error.toStdString();
            EXPECT_FALSE(QFileInfo::exists(c.output));
        } else {
            EXPECT_EQ(error, QString());
            const int pages = editorPdfPages(c.output);
            if (c.onePage) {
                EXPECT_EQ(pages, 1);
            } else {
                EXPECT_GT(pages, 1);
            }
        }
        // Checked after failures as well as successes, because printing may change the editor for
        // a while and must put everything back on each way out.
        EXPECT_EQ(edit->getText(), before);
        EXPECT_FALSE(edit->isModified());
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("clip"));
        EXPECT_TRUE(edit->isErrorMarginVisible());
    }
    // A cancelled dialog prints nothing.
    EditorPage::printRunner_ = [](QPrintDialog*) { return false; };
    EXPECT_NO_THROW(page->print());
}

// The print preview draws the pages Print would print.
TEST_F(EditorPageTest, ThePrintPreviewDrawsThePages)
{
    EditorPage* page = open("preview.dat");
    page->setText(QStringLiteral("one\ntwo\n"));
    int drawn = 0;
    EditorPage::previewRunner_ = [&drawn](QPrintPreviewDialog* d) {
        // The preview asks for its pages through this signal. Only requests carrying a QsciPrinter
        // are counted, the printer class QScintilla draws a document with.
        QObject::connect(d, &QPrintPreviewDialog::paintRequested, [&drawn](QPrinter* p) {
            if (dynamic_cast<QsciPrinter*>(p))
                ++drawn;
        });
        // open() shows the dialog without blocking. Handling the pending events gives the preview
        // the chance to lay itself out and request its pages, and reject() then closes it.
        d->open();
        QCoreApplication::processEvents();
        d->reject();
    };
    EXPECT_NO_THROW(page->printPreview());
    EditorPage::previewRunner_ = {};
    // A lower bound, because the preview widget may request its pages more than once while it lays
    // itself out.
    EXPECT_GE(drawn, 1);
    EXPECT_EQ(page->textEdit()->getText(), QStringLiteral("one\r\ntwo\r\n"));
    EXPECT_FALSE(page->textEdit()->isModified());
}

TEST_F(EditorPageTest, TheContextMenuOffersExecuteAndTheDocumentMenu)
{
    EditorPage* page = open("menu.dat");
    QStringList entries;
    // The runner receives the finished menu in place of showing it, which would block the test.
    // Submenus are recorded with a "menu " prefix and disabled entries with " (off)" behind them,
    // so one string tells text, kind and state.
    DataTextEdit::menuRunner_ = [&entries](QMenu* menu) {
        for (QAction* a : menu->actions())
            entries << (a->menu() ? QStringLiteral("menu ") : QString()) + a->text() +
                           (a->isEnabled() ? QString() : QStringLiteral(" (off)"));
    };
    // Switched off beforehand, so that the recorded entry without " (off)" proves that building
    // the menu switched it on.
    GuiProgram::global_->getExecuteAction()->setEnabled(false);
    page->textEdit()->showContextMenu(0, 0);
    // Without a dock there is no document menu; Execute is on even when it was off.
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0], GuiProgram::global_->getExecuteAction()->text());

    test::TestMainWindow window;
    auto docked = std::make_unique<EditorPage>(module_->info_, path("docked.dat"));
    window.addPage(docked.get());
    entries.clear();
    docked->textEdit()->showContextMenu(0, 0);
    // TearDown does not reset this hook, and its lambda refers to the local list of entries, so it
    // is cleared as soon as the last menu was shown.
    DataTextEdit::menuRunner_ = nullptr;
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[1], QStringLiteral("menu &Document"));
    // The document menu prints the page and shows its preview.
    QMenu menu;
    kelvor::IPage::addOpenMenu(&menu, docked->getKelvorDock());
    ASSERT_EQ(menu.actions().size(), 1);
    QMenu* document = menu.actions().first()->menu();
    ASSERT_NE(document, nullptr);
    QStringList texts;
    for (QAction* a : document->actions())
        texts << a->text();
    EXPECT_EQ(texts, (QStringList{"&Save", "Save &As...", "&Print...", "Print Pre&view...",
                                  "&Close"}));
    // Both runners count and then behave like a cancelled dialog, so nothing is printed. The
    // indexes 2 and 3 below are the places of Print and Print Preview in the list just compared.
    int dialogs = 0;
    EditorPage::printRunner_ = [&dialogs](QPrintDialog*) {
        ++dialogs;
        return false;
    };
    EditorPage::previewRunner_ = [&dialogs](QPrintPreviewDialog*) { ++dialogs; };
    document->actions().at(2)->trigger();
    document->actions().at(3)->trigger();
    EXPECT_EQ(dialogs, 2);
    docked.reset();
}

} // namespace

TEST_F(EditorPageTest, BlockCommentsAndUncommentsKeepTheClipboard)
{
    // Positions are byte offsets in the CRLF document. For "a\nb\nc\n" the range 0 to 6 ends at
    // the start of the third line, which is therefore left alone. When the selection starts inside
    // a line, the character goes in at that place: 1 to 6 in "abc\ndef\n" gives "a;bc" and ";def".
    struct Case {
        const char* name;
        const char* file;
        QString text;
        long from, to;    // the selection (from == to: the caret)
        bool comment;     // else uncomment
        QString expected; // the document afterwards (CRLF)
        // The caret follows the text: commenting moves it from 4 to 5, uncommenting from 5 to 4.
        // Uncommenting also removes the white space before the character, while a line without the
        // character keeps its white space.
        long caret;       // -1: not checked
    } cases[] = {
        {"two whole lines with their line end", "c.dat", "a\nb\nc\n", 0, 6, true,
         ";a\r\n;b\r\nc\r\n", -1},
        {"the same on a Python page", "c.py", "a\nb\nc\n", 0, 6, true, "#a\r\n#b\r\nc\r\n", -1},
        {"from the middle of a line", "c.dat", "abc\ndef\n", 1, 6, true, "a;bc\r\n;def\r\n", -1},
        {"no selection: the caret line", "c.dat", "a\nbb\n", 4, 4, true, "a\r\n;bb\r\n", 5},
        {"uncomment after white space", "c.dat", "  ;x\ny", 0, 8, false, "x\r\ny", -1},
        {"a line without the character", "c.dat", "x\n  y", 0, 6, false, "x\r\n  y", -1},
        {"only one character goes", "c.dat", ";;x", 0, 3, false, ";x", -1},
        {"uncomment the caret line", "c.dat", "a\n ;bb\n", 5, 5, false, "a\r\nbb\r\n", 4},
        {"the caret line without the character", "c.dat", "a\n  bb\n", 5, 5, false,
         "a\r\n  bb\r\n", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new page for each case, so the undo history starts empty. The extension of the name
        // decides the comment character, ";" for data files and "#" for Python.
        EditorPage* page = open(QString::fromLatin1(c.file));
        DataTextEdit* edit = page->textEdit();
        page->setText(c.text);
        if (c.from == c.to)
            edit->moveCursor((unsigned long long)c.from);
        else
            edit->setSelection((unsigned long long)c.from, (unsigned long long)c.to);
        QGuiApplication::clipboard()->setText(QStringLiteral("user's"));
        c.comment ? page->blockCommentSelection() : page->blockUncommentSelection();
        EXPECT_EQ(edit->getText(), c.expected);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("user's"));
        if (c.caret >= 0) {
            EXPECT_EQ(edit->getSelection(), qMakePair(c.caret, c.caret));
        }
        // One undo step takes it back.
        page->undo();
        // setText turned the line feeds into CRLF, so the original text is converted the same way
        // before it is compared.
        EXPECT_EQ(edit->getText(), QString(c.text).replace("\n", "\r\n"));
    }
}

TEST_F(EditorPageTest, GoToLineAndToken)
{
    EditorPage* page = open("goto.dat");
    DataTextEdit* edit = page->textEdit();
    page->setText(QStringLiteral("one\ntwo\nmodel solve ratio=1e-5\nfour\nfive"));
    // gotoLine takes a number starting at 1, while currentLineNumber starts at 0. Numbers outside
    // the document are held to it: 0 goes to the first line and 1000000 to the fifth, index 4.
    const struct {
        int line;
        int expected; // 0-based
    } lines[] = {{0, 0}, {1, 0}, {3, 2}, {5, 4}, {1000000, 4}};
    for (const auto& c : lines) {
        page->gotoLine(c.line);
        EXPECT_EQ(edit->currentLineNumber(), c.expected) << c.line;
    }
    page->gotoLine(3);
    const int start = edit->linePosition(2);
    // Tokens of "model solve ratio=1e-5": model, solve, ratio, 1e-5.
    const struct {
        int token;
        // The equals sign separates tokens, which puts 1e-5 at column 18. A number of 0 selects
        // the first token and one past the end the last, so 9 lands on the same column as 4.
        int column;
    } tokens[] = {{0, 0}, {1, 0}, {2, 6}, {4, 18}, {9, 18}};
    for (const auto& c : tokens) {
        page->gotoToken(c.token);
        EXPECT_EQ(edit->getSelection().first, start + c.column) << c.token;
    }
    // The number offered: the token at or after the caret; behind them all, one more.
    edit->moveCursor((unsigned long long)(start + 8));
    EXPECT_EQ(page->tokenAtCaret(), 2);
    edit->moveCursor((unsigned long long)(start + 22));
    EXPECT_EQ(page->tokenAtCaret(), 5);
    // A line without tokens keeps the caret.
    page->setText(QStringLiteral("a\n   \nb"));
    // "a" and its CRLF take 3 bytes, so position 4 is inside the blank second line. With no token
    // to go to the caret stays, and the number offered is 0 tokens plus one.
    edit->moveCursor(4);
    page->gotoToken(1);
    EXPECT_EQ(edit->getSelection().first, 4);
    EXPECT_EQ(page->tokenAtCaret(), 1);
}

TEST_F(EditorPageTest, GoToDialogsAskAndMove)
{
    EditorPage* page = open("gotodialog.dat");
    DataTextEdit* edit = page->textEdit();
    page->setText(QStringLiteral("one\ntwo\nmodel solve ratio=1e-5\nfour\nfive"));
    // The line dialog offers the caret line counted from 1 and accepts up to 1000000, although its
    // label names the real range, here 1 to 5. The token dialog stops at the number of tokens.
    // With an answer of -1 the caret has to stay where it was.
    struct Case {
        bool token; // the token dialog, else the line dialog
        int line;   // caret line (0-based) and column before
        int column;
        QString title;
        QString label;
        int offered;
        int maximum;
        int answer; // -1: cancel
        int toLine; // caret line and column after
        int toColumn;
    };
    // Tokens of line 2: model (0), solve (6), ratio (12), 1e-5 (18). Behind them all the
    // offer (count + 1) is held to the dialog's range.
    const Case cases[] = {
        {false, 0, 0, "Go To Line", "Line number ( 1 - 5):", 1, 1000000, 4, 3, 0},
        {false, 2, 3, "Go To Line", "Line number ( 1 - 5):", 3, 1000000, 2, 1, 0},
        {false, 2, 3, "Go To Line", "Line number ( 1 - 5):", 3, 1000000, -1, 2, 3},
        {true, 2, 8, "Go To Token", "Token number (1 - 4):", 2, 4, 4, 2, 18},
        {true, 2, 22, "Go To Token", "Token number (1 - 4):", 4, 4, 3, 2, 12},
        {true, 2, 22, "Go To Token", "Token number (1 - 4):", 4, 4, -1, 2, 22},
    };
    for (const Case& c : cases) {
        edit->moveCursor((unsigned long long)(edit->linePosition(c.line) + c.column));
        QString title, label;
        // Values no dialog would show, so a dialog that was never examined fails the comparisons
        // below instead of passing by chance.
        int offered = -100, maximum = -100;
        // Queued before the call that opens the dialog and run by the dialog's own event loop. A
        // fatal assertion inside the lambda leaves only the lambda.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
            ASSERT_TRUE(dialog);
            title = dialog->windowTitle();
            label = dialog->labelText();
            offered = dialog->intValue();
            maximum = dialog->intMaximum();
            if (c.answer < 0) {
                dialog->reject();
            } else {
                dialog->setIntValue(c.answer);
                dialog->accept();
            }
        });
        if (c.token)
            page->gotoToken();
        else
            page->gotoLine();
        EXPECT_EQ(title, c.title);
        EXPECT_EQ(label, c.label);
        EXPECT_EQ(offered, c.offered) << c.title.toStdString() << c.column;
        EXPECT_EQ(maximum, c.maximum);
        EXPECT_EQ(edit->getSelection().first, edit->linePosition(c.toLine) + c.toColumn)
            << c.title.toStdString() << c.column;
    }
}

TEST_F(EditorPageTest, AutoFormatIndentsByTheStoredLevels)
{
    // The setting belongs to the module's info, which the pages of the suite share. The expected
    // indentations are multiples of these four columns.
    module_->info_->setTabSize(4);
    // A line gets four columns for each level, replacing the indentation it had. A line after
    // "..." gets two levels more, so below "    x = 1 + ..." it starts at column 12, except at
    // level 0, where it gets none. A blank line in a block is filled up to its level too.
    struct Case {
        const char* name;
        QString text;
        QString expected;
    } cases[] = {
        {"a define block", "define f\nx = 1\n      y = 2\nend\nmodel new",
         "define f\n    x = 1\n    y = 2\nend\nmodel new"},
        {"else and elseif line up with their if",
         "define f\nif a then\nx = 1\nelseif b then\nx = 2\nelse\nx = 3\nendif\nend",
         "define f\n    if a then\n        x = 1\n    elseif b then\n        x = 2\n    else\n"
         "        x = 3\n    endif\nend"},
        {"after a continued line two more", "define f\nx = 1 + ...\n2\nend",
         "define f\n    x = 1 + ...\n            2\nend"},
        {"a continuation at level 0 gets none", "zone create ...\n   size 1 1 1",
         "zone create ...\nsize 1 1 1"},
        {"a blank line inside a block", "define f\nx = 1\n   \ny = 2\nend",
         "define f\n    x = 1\n    \n    y = 2\nend"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditorPage* page = open("format.dat");
        page->setText(c.text);
        page->autoFormatFile();
        // The text as it would be saved, with single line feeds, so the expected strings need no
        // CRLF.
        EXPECT_EQ(page->textEdit()->getTextForFileSave(), c.expected);
        // Formatting again changes nothing.
        page->autoFormatFile();
        EXPECT_EQ(page->textEdit()->getTextForFileSave(), c.expected);
    }
    // Python pages keep their indentation.
    EditorPage* python = open("format.py");
    // Indentation is part of the meaning of a Python program, so the two columns here must not
    // become four.
    python->setText(QStringLiteral("if a:\n  x = 1"));
    python->autoFormatFile();
    EXPECT_EQ(python->textEdit()->getTextForFileSave(), QStringLiteral("if a:\n  x = 1"));
    // Past line 32768 the levels are those of the lines themselves.
    QString big;
    // Inserted twice, this gives 40000 lines of filler and puts the second block at index 40003,
    // more than a signed 16-bit number can hold. Both blocks must still be indented alike.
    for (int i = 0; i < 20000; ++i)
        big += QStringLiteral("model new\n");
    const QString block = QStringLiteral("define g\nx = 1\nend\n");
    EditorPage* large = open("large.dat");
    large->setText(block + big + big + block);
    large->autoFormatFile();
    const QString formatted = large->textEdit()->getTextForFileSave();
    const QString expectedBlock = QStringLiteral("define g\n    x = 1\nend\n");
    EXPECT_TRUE(formatted.startsWith(expectedBlock));
    EXPECT_TRUE(formatted.endsWith(expectedBlock));
}

TEST_F(EditorPageTest, FindCountAndReplaceReportInTheWindow)
{
    FindReplaceDialog* dialog = EditorPage::getFindReplaceDialog();
    ASSERT_TRUE(dialog);
    // The operations take different ways to the same page: some call the page directly, the others
    // click a button of the window, whose signals reach the page only while it is connected.
    enum Op { Find, FindNoWrap, Count, Replace, ReplaceNext, ReplaceAll };
    struct Case {
        const char* name;
        QString text;
        // A search starts at the end of the selection, or at its start when going backward. In
        // "abc abc" with 5 to 7 selected, a forward search for "bc" wraps around to 1 to 3, and
        // without wrapping it fails and leaves the caret at 7.
        long from, to; // the selection before (from == to: the caret)
        Op op;
        QString search;
        QString replacement;
        bool backward, matchCase, wholeWords, extended;
        QString status;
        QString expected; // the text afterwards
        // The selection afterwards. A single replacement leaves the caret behind the new text.
        // Replacing all starts each search behind the text just inserted, so "a" replaced by "aa"
        // in "a b a c a" ends after 3 replacements.
        long selFrom, selTo;
    } cases[] = {
        {"not found", "abc", 0, 0, Find, "zz", "", false, false, false, false,
         "Can't find the text \"zz\" in the document.", "abc", 0, 0},
        {"found clears the status", "abc abc", 0, 0, Find, "bc", "", false, false, false, false, "",
         "abc abc", 1, 3},
        {"from the selection's end", "abc abc", 1, 3, Find, "bc", "", false, false, false, false,
         "", "abc abc", 5, 7},
        {"backward from the selection's start", "abc abc", 5, 7, Find, "bc", "", true, false, false,
         false, "", "abc abc", 1, 3},
        {"wrapping", "abc abc", 5, 7, Find, "bc", "", false, false, false, false, "", "abc abc", 1,
         3},
        {"find without wrap stops at the end", "abc abc", 5, 7, FindNoWrap, "bc", "", false, false,
         false, false, "Can't find the text \"bc\" in the document.", "abc abc", 7, 7},
        {"case and whole words", "Ab ab abc", 0, 0, Find, "ab", "", false, true, true, false, "",
         "Ab ab abc", 3, 5},
        {"extended is a regular expression", "x abc", 0, 0, Find, "a.c", "", false, false, false,
         true, "", "x abc", 2, 5},
        {"count ignores the direction", "a a a", 5, 5, Count, "a", "", true, false, false, false,
         "Found 3 occurrences in the document.", "a a a", 5, 5},
        {"count nothing", "a a a", 0, 0, Count, "zz", "", false, false, false, false,
         "Found 0 occurrences in the document.", "a a a", 0, 0},
        {"count skips empty matches", "abba", 0, 0, Count, "b*", "", false, false, false, true,
         "Found 1 occurrences in the document.", "abba", 0, 0},
        {"replace all once each", "a b a c a", 2, 3, ReplaceAll, "a", "aa", false, false, false,
         false, "Replaced 3 occurrences in the document.", "aa b aa c aa", 3, 3},
        {"replace all nothing", "a b", 0, 0, ReplaceAll, "zz", "y", false, false, false, false,
         "Replaced 0 occurrences in the document.", "a b", 0, 0},
        {"replace the next, not at the caret", "abc abc", 1, 1, Replace, "abc", "X", false, false,
         false, false, "", "abc X", 5, 5},
        {"replace the selected occurrence", "abc abc", 0, 3, Replace, "abc", "X", false, false,
         false, false, "", "X abc", 1, 1},
        {"replace then select the next", "abc abc", 0, 3, ReplaceNext, "abc", "X", false, false,
         false, false, "", "X abc", 2, 5},
        {"replace without an occurrence", "abc", 0, 0, Replace, "zz", "X", false, false, false,
         false, "Can't find the text \"zz\" in the document.", "abc", 0, 0},
    };
    EditorPage* page = open("find.dat");
    DataTextEdit* edit = page->textEdit();
    // The window talks to the active page alone. Without this line the button cases would have no
    // page to answer them.
    page->setActive(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        page->setText(c.text);
        edit->setSelection((unsigned long long)c.from, (unsigned long long)c.to);
        // A text that no operation produces, so that an empty status afterwards means it was
        // cleared and not merely left as it was.
        dialog->setStatus("before");
        dialog->findComboBox()->setEditText(c.search);
        dialog->replaceComboBox()->setEditText(c.replacement);
        dialog->backwardsCheckBox_->setChecked(c.backward);
        dialog->matchCaseCheckBox_->setChecked(c.matchCase);
        dialog->wholeWordsCheckBox_->setChecked(c.wholeWords);
        (c.extended ? dialog->extendedModeRadioButton_ : dialog->standardModeRadioButton_)
            ->setChecked(true);
        switch (c.op) {
        case Find:
            page->findNext();
            break;
        case FindNoWrap:
            page->find(false);
            break;
        case Count:
            dialog->countButton_->click();
            break;
        case Replace:
            page->replace();
            break;
        case ReplaceNext:
            dialog->replaceButton_->click();
            break;
        case ReplaceAll:
            dialog->replaceAllButton_->click();
            break;
        }
        EXPECT_EQ(dialog->status(), c.status);
        EXPECT_EQ(edit->getText(), c.expected);
        EXPECT_EQ(edit->getSelection(), qMakePair(c.selFrom, c.selTo));
        // The search text entered the history.
        EXPECT_EQ(dialog->findComboBox()->itemText(0), c.search);
        // The page was filled with setText, which is no undo step, so after one undo the text must
        // be the one from the table again.
        if (c.op == ReplaceAll && c.text != c.expected) {
            // One undo step takes it all back.
            page->undo();
            EXPECT_EQ(edit->getText(), c.text);
        }
    }
    // The window is shared by the pages and outlives this test, so its options are put back for
    // whatever searches next.
    dialog->backwardsCheckBox_->setChecked(false);
    dialog->standardModeRadioButton_->setChecked(true);
}

TEST_F(EditorPageTest, FindSelectionSearchesTheFirst1024Bytes)
{
    // Unique words, so the first 1024 bytes occur only at the start and in the copy below.
    QByteArray words;
    // Each word takes six bytes, five digits and a space, so 500 words fill the 3000 bytes
    // exactly.
    for (int i = 0; words.size() < 3000; ++i)
        words += QByteArray::number(10000 + i) + ' ';
    words.truncate(3000);
    // A two-byte character across byte 1024 is left out whole.
    QByteArray split = words;
    // Puts the two bytes of one character at offsets 1023 and 1024. A cut after 1024 bytes would
    // split it, so the search text has to end at 1023. Two bytes replace two, and the total length
    // stays the same.
    split.replace(1023, 2, "\xc3\xa9");
    struct Case {
        const char* name;
        QByteArray selected;
        int searched; // bytes of the selection searched
    } cases[] = {{"3000 bytes", words, 1024}, {"a character at the limit", split, 1023}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditorPage* page = open("selection.dat");
        DataTextEdit* edit = page->textEdit();
        // The copy holds just the part that is searched for and then goes on with "tail". A search
        // for more than the first 1024 bytes would not find it.
        const QByteArray copy = c.selected.left(c.searched) + "tail";
        page->setText(QString::fromUtf8(c.selected + "\n" + copy));
        edit->setSelection(0, (unsigned long long)c.selected.size());
        EXPECT_EQ(page->getSelectedText(1024), c.selected.left(c.searched).toStdString());
        page->findSelection();
        // Where the second line starts, in bytes. The single "\n" given to setText became two
        // bytes in the document, hence the 2.
        const long at = c.selected.size() + 2; // after the CRLF
        EXPECT_EQ(edit->getSelection(), qMakePair(at, at + c.searched));
    }
    // Without a selection: nothing.
    EditorPage* page = open("none.dat");
    page->setText(QStringLiteral("abc abc"));
    page->textEdit()->moveCursor(1);
    EXPECT_EQ(page->getSelectedText(1024), std::string());
    page->findSelection();
    // With nothing selected there is nothing to search for, and the caret must not move even
    // though the word under it occurs again.
    EXPECT_EQ(page->textEdit()->getSelection(), qMakePair(1L, 1L));
}

TEST_F(EditorPageTest, OnlyTheLastActivatedPageAnswersTheWindow)
{
    FindReplaceDialog* dialog = EditorPage::getFindReplaceDialog();
    ASSERT_TRUE(dialog);
    EditorPage* first = open("first.dat");
    EditorPage* second = open("second.dat");
    // The pages hold one and two occurrences of the search text, so the number in the status line
    // tells which page answered the window.
    first->setText(QStringLiteral("x"));
    second->setText(QStringLiteral("x x"));
    first->setActive(true);
    EXPECT_TRUE(first->isConnectedToFindReplaceDialog());
    // Left over from the first page. It must be gone after the switch, or the window would show a
    // result that does not belong to the page now active.
    dialog->setStatus("first's");
    // The first page is not deactivated by the test. Activating the second one takes the window
    // away from it, so at most one page is connected.
    second->setActive(true);
    // The page activated, not the one its activation deactivated, is the last active one.
    EXPECT_EQ(EditorPage::getLastActive(), second);
    EXPECT_FALSE(first->isConnectedToFindReplaceDialog());
    EXPECT_TRUE(second->isConnectedToFindReplaceDialog());
    EXPECT_EQ(dialog->status(), QString());
    dialog->findComboBox()->setEditText(QStringLiteral("x"));
    dialog->countButton_->click();
    EXPECT_EQ(dialog->status(), QStringLiteral("Found 2 occurrences in the document."));
    // Deactivated: nobody answers and the status line is cleared.
    second->setActive(false);
    EXPECT_FALSE(second->isConnectedToFindReplaceDialog());
    EXPECT_EQ(dialog->status(), QString());
    // With no page connected the click has no receiver, so the status line stays empty and the
    // earlier count does not come back.
    dialog->countButton_->click();
    EXPECT_EQ(dialog->status(), QString());
}
