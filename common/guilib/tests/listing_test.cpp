// The Listing page and its view, offscreen: buffered output, the header's height, the bytes of
// both ways of saving, unwritable files, the export start path, the class-wide list and the
// defaults of new pages.
#include "guilib/src/printpage.h"

#include "guilib/src/kelvorapplication.h"
#include "guilib/src/printoutput.h"
#include "shared/src/settings.h"
#include "viewgrund/src/currentdirectory.h"
#include "viewgrund/src/kelvorfiledialog.h"
#include "viewgrund/tests/suiteapplication.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtWidgets/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>

#include "guilib/tests/qstringprint.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

using namespace kelvorxd;
using kelvor::KelvorFileDialog;

namespace {

// Pages are filled through output() and setHeader(), and what they did is read back from the
// header and body widgets or from files in a temporary folder. Text waits in a buffer until it
// overflows or synchronize() runs, so the tests that save call synchronize() first. The fixture
// keeps one application for the suite and answers file dialogs by script, while ListingBoxWatcher
// closes message boxes from a timer, so no modal dialog halts a run. The page list and the default
// font and colors belong to the class, not to a page, and outlive a single test.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    // The marker keeps a file that can't be opened apart from one that is empty.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Closes every message box that shows while it lives and records its text.
class ListingBoxWatcher {
public:
    // A modal box runs its own event loop, and this timer still fires in it, so the call that
    // opened the box can return. The watcher must therefore exist before that call. The lambda
    // holds this, which is sound because timer_ is a member and its connection ends with it.
    ListingBoxWatcher()
    {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this]() {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(w);
                // A closed box is no longer visible, so later ticks pass it over and its text is
                // recorded once.
                if (box && box->isVisible()) {
                    texts_ << box->text();
                    box->done(QMessageBox::Ok);
                }
            }
        });
        timer_.start();
    }
    QStringList texts_;

private:
    QTimer timer_;
};

class Listing : public ::testing::Test {
protected:
    static void SetUpTestSuite() { suite_.start("listing_test"); }
    static void TearDownTestSuite() { suite_.stop(); }
    void TearDown() override
    {
        // The script's lambda captures the fixture, so it must be gone before the fixture is.
        KelvorFileDialog::setScript({});
        // Objects given to deleteLater() wait for an event loop, which the tests don't run; this
        // destroys them before the next test starts.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Answers the next file dialogs with these names in turn (empty: cancel), noting each
    // dialog's caption, start folder, filters and first selected file.
    void answerDialogs(QStringList names)
    {
        // Only the answers are replaced here. seen_ keeps growing, so a test that counts dialogs
        // from zero after earlier ones must clear it.
        answers_ = std::move(names);
        KelvorFileDialog::setScript([this](KelvorFileDialog* d) {
            // Tests read these by position: 0 caption, 1 folder, 2 filters, 3 first selection.
            // value(0) gives an empty string when nothing is selected.
            seen_ << QStringList{d->windowTitle(), d->directory().absolutePath(),
                                 d->nameFilters().join(QStringLiteral(";;")),
                                 d->selectedFiles().value(0)};
            // Once the names run out, a further dialog counts as cancelled, so it can't hang the
            // test and still shows up in seen_.
            const QString name = answers_.isEmpty() ? QString() : answers_.takeFirst();
            if (name.isEmpty()) {
                d->reject();
                return;
            }
            d->selectFile(name);
            // accept() is public in QDialog but protected in QFileDialog. It is virtual, so the
            // call through the base still runs the file dialog's own version.
            static_cast<QDialog*>(d)->accept();
        });
    }

    static inline guitest::SuiteApplication<KelvorApplication> suite_;
    QStringList answers_;
    QList<QStringList> seen_;
};

// The limit itself still fits: bufferLimit characters stay buffered, and the one after them sends
// all bufferLimit + 1 to the body. The next five characters then start a new buffer, which
// synchronize() empties.
TEST_F(Listing, OutputIsBufferedBeyond2048Characters)
{
    PrintPage page(QStringLiteral("zones"));
    PrintOutputBody* body = page.target()->body();
    page.output(QString(PrintOutput::bufferLimit, QLatin1Char('a')));
    EXPECT_EQ(body->toPlainText(), QString());
    page.output(QStringLiteral("b"));
    EXPECT_EQ(body->toPlainText().size(), PrintOutput::bufferLimit + 1);
    EXPECT_TRUE(body->toPlainText().endsWith(QLatin1String("ab")));
    page.output(QStringLiteral("\ntail"));
    EXPECT_EQ(body->toPlainText().size(), PrintOutput::bufferLimit + 1);
    page.synchronize();
    EXPECT_TRUE(body->toPlainText().endsWith(QLatin1String("ab\ntail")));
    EXPECT_EQ(page.target()->buffered(), QString());
}

TEST_F(Listing, HeaderIsAsTallAsItsNonEmptyLinesPlusOne)
{
    PrintPage page(QStringLiteral("zones"));
    PrintOutputHeader* header = page.target()->header();
    const struct {
        const char* text;
        const char* shown;
        // The height in lines, which is the non-empty lines plus one. Trailing line ends are
        // dropped from the text, while a blank line inside stays but adds no height: "A\n\nB\n"
        // shows three lines, yet counts two and gives 2 + 1 = 3. An empty header still takes one
        // line.
        int lines;
    } cases[] = {
        {"", "", 1},
        {"ID  x  y", "ID  x  y", 2},
        {"ID  x  y\n----\n\n\n", "ID  x  y\n----", 3},
        {"A\n\nB\n", "A\n\nB", 3},
    };
    QFont font = PrintPage::defaultFont();
    // Two sizes show that the height is taken from the font's line spacing and isn't a fixed
    // number of pixels.
    for (int size : {8, 20}) {
        font.setPointSize(size);
        page.target()->setFont(font);
        const int spacing = QFontMetrics(font).lineSpacing();
        for (const auto& c : cases) {
            SCOPED_TRACE(c.text);
            page.setHeader(QString::fromLatin1(c.text));
            EXPECT_EQ(header->toPlainText(), QString::fromLatin1(c.shown));
            EXPECT_EQ(header->sizeHint().height(), c.lines * spacing) << size;
            // With equal hints a layout has no reason to press the header below its full height.
            EXPECT_EQ(header->minimumSizeHint(), header->sizeHint());
        }
    }
    // A font change after the header was set: the height follows.
    page.setHeader(QStringLiteral("A\nB"));
    // Two non-empty lines plus one give three line spacings, now of the larger font, without
    // another setHeader().
    font.setPointSize(30);
    page.target()->setFont(font);
    EXPECT_EQ(header->sizeHint().height(), 3 * QFontMetrics(font).lineSpacing());
}

TEST_F(Listing, BothWaysOfSavingWriteTheirLineEndsInLatin1)
{
    QTemporaryDir dir;
    PrintPage page(QStringLiteral("zones"));
    page.setHeader(QStringLiteral("A\n"));
    page.output(QStringLiteral("x\ny\n"));
    page.synchronize();
    const struct {
        const char* name;
        bool listing;  // Save Listing, else "Save to File..."
        const char* file;
        // The header's own line end is dropped and one is written after it, then the body with its
        // last line end, then one more: A, x, y and an empty line. Save Listing ends lines with CR
        // LF, the other way with LF alone.
        QByteArray bytes;
    } cases[] = {
        {"Save Listing", true, "list.txt", "A\r\nx\r\ny\r\n\r\n"},
        {"Save to File", false, "list.dat", "A\nx\ny\n\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.file));
        if (c.listing) {
            page.target()->exportToFile(path);
        } else {
            seen_.clear();
            answerDialogs({path});
            // The signal is handled before the emit returns, so the dialog has been answered and
            // the file written by the next line.
            Q_EMIT page.target()->body()->saveToFile();
            // The checks below index into seen_, so the test must stop here if no dialog was
            // shown.
            ASSERT_EQ(seen_.size(), 1);
            EXPECT_EQ(seen_[0][0], kelvor::Application::getDialogTitle());
            EXPECT_TRUE(seen_[0][2].startsWith(QLatin1String("*.dat *.edat *.b3dat")));
            EXPECT_TRUE(seen_[0][2].endsWith(QLatin1String("*.log *.py")));
        }
        EXPECT_EQ(readAll(path), c.bytes);
    }

    // Characters outside Latin-1 become "?"; those inside keep their one byte.
    PrintPage wide(QStringLiteral("wide"));
    // U+00E9 lies inside Latin-1 and is written as the byte E9; U+20AC and U+4E2D lie outside and
    // give one "?" each. No header was set, so the file begins with an empty line.
    wide.output(QStringLiteral("\u00e9\u20ac\u4e2d\n"));
    wide.synchronize();
    const QString path = dir.filePath(QStringLiteral("wide.txt"));
    wide.target()->exportToFile(path);
    EXPECT_EQ(readAll(path), QByteArray("\r\n\xe9??\r\n\r\n"));
}

TEST_F(Listing, AFileThatCannotBeWrittenIsReported)
{
    QTemporaryDir dir;
    PrintPage page(QStringLiteral("zones"));
    page.output(QStringLiteral("x\n"));
    page.synchronize();
    // Opening a file for writing doesn't create its parent folders, so this path fails whatever
    // rights the user running the test has.
    const QString path = dir.filePath(QStringLiteral("no/such/folder/list.txt"));
    ListingBoxWatcher boxes;
    page.target()->exportToFile(path);
    EXPECT_EQ(boxes.texts_, QStringList{QStringLiteral("Failed to open file ") + path});
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(Listing, ExportStartsInTheCurrentFolderThenInTheLastFileExported)
{
    QTemporaryDir dir;
    PrintPage page(QStringLiteral("zones"));
    page.output(QStringLiteral("x\n"));
    page.synchronize();
    const QString first = dir.filePath(QStringLiteral("first"));
    // One answer for each of the three calls below: cancel, a name without extension, cancel.
    answerDialogs({QString(), first, QString()});

    // exportContents(), the save action and saveAs() all lead to the same dialog, so they can take
    // turns in one sequence.
    page.exportContents();  // cancelled
    page.saveAction()->trigger();
    page.saveAs();  // cancelled
    ASSERT_EQ(seen_.size(), 3);
    EXPECT_EQ(seen_[0][0], QStringLiteral("Select file to export list to"));
    // Nothing has been exported from this page yet, so the start is the current folder.
    EXPECT_EQ(seen_[0][1], QDir(kelvor::getCurrentDirectory()).absolutePath());
    EXPECT_EQ(seen_[0][2], QStringLiteral("Export File (*.txt);;Any File(*)"));
    // A cancelled dialog leaves the start where it was.
    EXPECT_EQ(seen_[1][1], seen_[0][1]);
    // The chosen name got the filter's extension; the next dialog starts at that file.
    EXPECT_EQ(readAll(first + QStringLiteral(".txt")), QByteArray("\r\nx\r\n\r\n"));
    EXPECT_EQ(seen_[2][1], QDir(dir.path()).absolutePath());
    // The remembered name is the one written, with its extension, not the one typed.
    EXPECT_EQ(seen_[2][3], first + QStringLiteral(".txt"));
}

TEST_F(Listing, PagesStandInTheListInCreationOrder)
{
    // The list is shared by the whole class, so the test compares only what comes after the pages
    // that were there before.
    const int before = PrintPage::getList().size();
    // These pages are made with new because the test ends them in three ways: close(), the delete
    // action and plain delete. Each must take the page off the list.
    auto* one = new PrintPage(QStringLiteral("one"));
    auto* two = new PrintPage(QStringLiteral("two"));
    auto* three = new PrintPage(QStringLiteral("three"));
    EXPECT_EQ(PrintPage::getList().mid(before), (QList<PrintPage*>{one, two, three}));
    EXPECT_EQ(two->getPageTitle(), QStringLiteral("List two"));
    EXPECT_EQ(two->getTabName(), QStringLiteral("two"));
    EXPECT_EQ(two->getViewDocumentName(), QStringLiteral("List two"));
    EXPECT_EQ(two->getToolbarActionList(), QList<QAction*>{two->saveAction()});
    EXPECT_EQ(two->saveAction()->toolTip(), QStringLiteral("Save Listing"));
    EXPECT_EQ(two->deleteAction()->toolTip(), QStringLiteral("Delete Page"));

    one->close();  // at once
    EXPECT_EQ(PrintPage::getList().mid(before), (QList<PrintPage*>{two, three}));
    // A QPointer turns null when its object is destroyed, so it can be asked about a page that may
    // be gone.
    QPointer<PrintPage> later = three;
    // The action belongs to the page, so the page has to outlive the trigger that asks for its
    // end. It stays listed until the deferred delete is delivered.
    three->deleteAction()->trigger();  // on the next turn
    EXPECT_EQ(PrintPage::getList().mid(before), (QList<PrintPage*>{two, three}));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(later.isNull());
    EXPECT_EQ(PrintPage::getList().mid(before), QList<PrintPage*>{two});
    delete two;
    EXPECT_EQ(PrintPage::getList().size(), before);
}

TEST_F(Listing, ADefaultSetChangesOnlyLaterPagesAndIsStored)
{
    PrintPage before(QStringLiteral("before"));
    // A copy taken before the setters run, to compare the open page with afterwards.
    const QTextCharFormat old = before.target()->format();
    QFont font(QStringLiteral("DejaVu Sans Mono"), 13);
    // Nothing sets the defaults back, so a test that runs later in this process must not count on
    // the original ones.
    PrintPage::setDefaultFont(font);
    PrintPage::setDefaultColor(QColor(10, 20, 30));
    PrintPage::setDefaultBackground(QColor(200, 210, 220));

    EXPECT_EQ(before.target()->format().font(), old.font());
    EXPECT_EQ(before.target()->format().foreground(), old.foreground());
    PrintPage after(QStringLiteral("after"));
    EXPECT_EQ(after.target()->format().font().pointSize(), 13);
    EXPECT_EQ(after.target()->format().foreground().color(), QColor(10, 20, 30));
    EXPECT_EQ(after.target()->format().background().color(), QColor(200, 210, 220));

    // A separate QSettings object on the same organization and application shows that the setters
    // stored the values and didn't just keep them in memory.
    QSettings s(QSettings::UserScope, QString::fromStdString(shared::Settings::globalOrganization()),
                QString::fromStdString(shared::Settings::globalApplication()));
    s.beginGroup(QStringLiteral("Terminal"));
    EXPECT_EQ(s.value(QStringLiteral("list font")).value<QFont>().pointSize(), 13);
    EXPECT_EQ(s.value(QStringLiteral("list color")).value<QColor>(), QColor(10, 20, 30));
    EXPECT_EQ(s.value(QStringLiteral("list back2")).value<QColor>(), QColor(200, 210, 220));
}

// A default set before any default was read keeps the value set (the stored one must not
// replace it). The defaults are read once per run, so this runs in a fresh child process.
TEST_F(Listing, ADefaultSetBeforeTheFirstReadIsKept)
{
    const std::string style = GTEST_FLAG_GET(death_test_style);
    // This style starts the test program anew for the child, so its defaults are still unread. A
    // plain fork would inherit those that earlier tests had already read.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child stores red and green, then sets the color to blue before anything reads a default.
    // The color must stay blue, in memory and in the settings, while the background, never set,
    // must come from the store as green. Exit code 0 means all three hold.
    EXPECT_EXIT(
        {
            QSettings s(QSettings::UserScope,
                        QString::fromStdString(shared::Settings::globalOrganization()),
                        QString::fromStdString(shared::Settings::globalApplication()));
            s.beginGroup(QStringLiteral("Terminal"));
            s.setValue(QStringLiteral("list color"), QColor(Qt::red));
            s.setValue(QStringLiteral("list back2"), QColor(Qt::green));
            s.sync();
            PrintPage::setDefaultColor(QColor(Qt::blue));
            s.sync();
            const bool kept = PrintPage::defaultColor() == QColor(Qt::blue) &&
                              s.value(QStringLiteral("list color")).value<QColor>() ==
                                  QColor(Qt::blue) &&
                              PrintPage::defaultBackground() == QColor(Qt::green);
            // The child's application and its settings folder go first: _Exit removes
            // nothing.
            suite_.stop();
            std::_Exit(kept ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    // The flag is global to the test program, so the old style is put back for other death tests.
    GTEST_FLAG_SET(death_test_style, style);
}

TEST_F(Listing, BodyMenuEndsWithTheListingEntries)
{
    PrintPage page(QStringLiteral("zones"));
    // The caller owns the menu that buildContextMenu() returns.
    std::unique_ptr<QMenu> menu(page.target()->body()->buildContextMenu());
    QStringList texts;
    // A separator has no text to compare, so it is written as "|" and its place gets checked too.
    for (QAction* a : menu->actions())
        texts << (a->isSeparator() ? QStringLiteral("|") : a->text());
    ASSERT_GE(texts.size(), 5);
    // Only the last five entries are compared; what the menu holds before them is left open.
    EXPECT_EQ(texts.mid(texts.size() - 5),
              (QStringList{"|", "Change &Font...", "Change C&olor...", "Change &Background...",
                           "Save to File..."}));
}

} // namespace
