// The plot file and the page's archive block, offscreen, over the real plot module: a written
// file read into a fresh page (name and ID kept, or replaced when taken), files that are no plot
// file or cannot be opened, the save dialogs, test mode, and the restore guard.
#include "guilib/tests/plotpagetesting.h"

#include "guilib/tests/boxanswers.h"

#include "base/src/baseexception.h"
#include "guiengine/src/guikernelinput.h"
#include "guilib/src/kelvorapplication.h"
#include "guilib/src/plotdisplay.h"
#include "shared/src/archive.h"
#include "shared/src/archivebuffer.h"
#include "viewgrund/src/currentdirectory.h"
#include "viewgrund/src/kelvorfiledialog.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

using namespace kelvorxd;
using namespace kelvorxd::plottest;

namespace {

class PlotFile : public PlotPageTest {
protected:
    void SetUp() override
    {
        PlotPageTest::SetUp();
        ASSERT_TRUE(dir_.isValid());
    }
    void TearDown() override
    {
        kelvor::KelvorFileDialog::setScript({});
        PlotPageTest::TearDown();
    }
    QString path(const QString& name) const { return dir_.filePath(name); }

    QTemporaryDir dir_;
};

TEST_F(PlotFile, ARestoredPageTakesTheStoredNameAndIDOrFreeOnes)
{
    struct Case {
        const char* what;
        QString otherName; // a page open while the file is read (empty: none)
        unsigned otherID;
        QString name;
        unsigned id;
    };
    const Case cases[] = {
        {"both free", {}, 0, QStringLiteral("Stored"), 7},
        {"the ID taken", QStringLiteral("Other"), 7, QStringLiteral("Stored"), 8},
        {"the name taken in other case", QStringLiteral("STORED"), 3, QStringLiteral("Plot07"), 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlotPage* written = makePage(QStringLiteral("Stored"), 7);
        ASSERT_TRUE(written->saveDisplay(path(QStringLiteral("a.plt"))));
        delete written;
        if (!c.otherName.isEmpty())
            makePage(c.otherName, c.otherID);
        // As the module opens a plot file: a page without ID and name.
        PlotPage* read = makePage(QString(), 0, false);
        EXPECT_TRUE(read->restoreDisplay(path(QStringLiteral("a.plt"))));
        EXPECT_EQ(read->getTabName(), c.name);
        EXPECT_EQ(read->getID(), c.id);
        EXPECT_FALSE(read->isRestoring());
        EXPECT_EQ(module_->getIDMap().value(c.id), read);
        EXPECT_EQ(module_->getNameMap().value(c.name.toLower()), read);
        TearDown();
        SetUp();
    }
}

// Outside test mode a failure shows its box; in test mode none, with the same result.
TEST_F(PlotFile, RefusedFilesGiveTheirMessage)
{
    // A text archive whose first label is another's, as a project file's is.
    const QString other = path(QStringLiteral("other.plt"));
    {
        QFile file(other);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        PlotPageProperties object(nullptr, false);
        file.write(kelvor::saveToBuffer(object));
    }
    const QString junk = path(QStringLiteral("junk.plt"));
    {
        QFile file(junk);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not an archive at all\n");
    }
    const QString missing = path(QStringLiteral("missing/none.plt"));
    struct Case {
        const char* what;
        QString file;
        bool write;
        QString text; // the box's text (empty: any text)
    };
    const Case cases[] = {
        {"another archive", other, false, QStringLiteral("Not a Plot file")},
        {"no archive", junk, false, {}},
        {"a file that is not there", missing, false, QStringLiteral("Failed to open file %1.").arg(missing)},
        {"a folder that is not there", missing, true, QStringLiteral("Failed to open file %1.").arg(missing)},
    };
    for (bool testMode : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << (testMode ? " in test mode" : ""));
            kelvor::guibase::setTestModeSource([testMode]() { return testMode; });
            PlotPage* page = makePage(QStringLiteral("P"), 1);
            test::BoxCloser boxes;
            const bool ok = c.write ? page->saveDisplay(c.file) : page->restoreDisplay(c.file);
            EXPECT_FALSE(ok);
            if (testMode) {
                EXPECT_TRUE(boxes.texts_.isEmpty());
            } else {
                ASSERT_EQ(boxes.texts_.size(), 1);
                if (!c.text.isEmpty()) {
                    EXPECT_EQ(boxes.texts_.first(), c.text);
                }
                EXPECT_EQ(boxes.titles_.first(), kelvor::Application::getDialogTitle());
            }
            EXPECT_FALSE(QFile::exists(missing));
            TearDown();
            SetUp();
        }
    }
}

TEST_F(PlotFile, TheSaveDialogsSuggestTheFileAndAddTheExtension)
{
    struct Case {
        const char* what;
        bool saveAs;
        QString typed; // the name typed (empty: cancel)
        QString suggested;
        QString written;
    };
    const QString here = kelvor::getCurrentDirectory();
    const Case cases[] = {
        {"save", false, path(QStringLiteral("one")), here + QStringLiteral("/Alpha.plt"),
         path(QStringLiteral("one.plt"))},
        {"save as", true, path(QStringLiteral("two.plt")), here, path(QStringLiteral("two.plt"))},
        {"cancelled", false, {}, here + QStringLiteral("/Alpha.plt"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlotPage* page = makePage(QStringLiteral("Alpha"), 1);
        QString caption;
        QStringList filters;
        QString directory;
        QStringList selected;
        kelvor::KelvorFileDialog::setScript([&](kelvor::KelvorFileDialog* dialog) {
            caption = dialog->windowTitle();
            filters = dialog->nameFilters();
            directory = dialog->directory().absolutePath();
            selected = dialog->selectedFiles();
            if (c.typed.isEmpty()) {
                dialog->reject();
                return;
            }
            dialog->selectFile(c.typed);
            static_cast<QDialog*>(dialog)->accept(); // QFileDialog's own accept would ask again
        });
        EXPECT_EQ(c.saveAs ? page->saveAs() : page->save(), !c.written.isEmpty());
        const QString engine = KelvorApplication::getEngineName();
        EXPECT_EQ(caption, QStringLiteral("Choose a %1 plot file to save").arg(engine));
        EXPECT_EQ(filters, (QStringList{QStringLiteral("%1 Plot Files (*.plt)").arg(engine),
                                        QStringLiteral("Any File (*)")}));
        EXPECT_EQ(directory, QDir(here).absolutePath());
        if (c.saveAs) {
            EXPECT_TRUE(selected.isEmpty() || QFileInfo(selected.first()).isDir()) << selected.join('|').toStdString();
        } else {
            EXPECT_EQ(selected, QStringList{c.suggested});
        }
        if (!c.written.isEmpty()) {
            EXPECT_TRUE(QFile::exists(c.written));
        }
        EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files).size(), c.written.isEmpty() ? 0 : 1);
        for (const QString& f : QDir(dir_.path()).entryList(QDir::Files))
            QFile::remove(dir_.filePath(f));
        TearDown();
        SetUp();
    }
}

// The guard is set by the object-start code and cleared by the object-finish code; a display
// restore that throws leaves it set, so the page paints nothing until its owner destroys it.
TEST_F(PlotFile, TheRestoreGuardSpansTheRestore)
{
    struct Record {
        bool badID = false;
        void save(kelvor::Archive2& a) const
        {
            if (badID)
                a.save("ID", QStringLiteral("not a number"));
            else
                a.save("ID", uint32_t(5));
            a.save("Name", QStringLiteral("Restored"));
        }
    };
    struct Case {
        bool badID;
        bool throws;
        bool restoringAfter;
    };
    for (const Case& c : {Case{false, false, false}, Case{true, true, true}}) {
        SCOPED_TRACE(c.badID);
        PlotPage* page = makePage(QString(), 0, false);
        Record record{c.badID};
        const QByteArray bytes = kelvor::saveToBuffer(record);
        shared::StreamBuffer buffer(bytes);
        kelvor::Archive2 a(buffer, kelvor::Archive2::State::Restore, kelvor::Archive2::Text,
                           kelvor::Archive2::Buffer);
        a.init();
        ASSERT_EQ(a.restoreLabel(), kelvor::Label("Object").encode_);
        std::vector<bool> during;
        bool threw = false;
        try {
            a.restoreObjFunc([&](kelvor::Archive2& b, uint64_t label) {
                const bool taken = page->restore(b, label);
                during.push_back(page->isRestoring());
                return taken;
            });
        } catch (const std::exception&) {
            threw = true;
        }
        EXPECT_EQ(threw, c.throws);
        ASSERT_FALSE(during.empty());
        EXPECT_TRUE(during.front()); // after the object-start code
        EXPECT_EQ(page->isRestoring(), c.restoringAfter);
        if (!c.throws) {
            EXPECT_EQ(page->getID(), 5u);
            EXPECT_EQ(page->getTabName(), QStringLiteral("Restored"));
        }
        TearDown();
        SetUp();
    }
}

// The main window hands the kernel input's automatic-test flag ("--auto-test", "-test") to the
// helpers below it.
TEST_F(PlotFile, TestModeFollowsTheKernelInputOfTheMainWindow)
{
    test::TestMainWindow window;
    GuiKernelInput* input = GuiKernelInput::global_;
    ASSERT_TRUE(input);
    for (bool on : {true, false}) {
        input->setAutoTestMode(on);
        EXPECT_EQ(kelvor::guibase::isTestMode(), on);
    }
}

} // namespace
