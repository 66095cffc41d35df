// The Model page's project record, offscreen, in the test main window over the fake engine:
// the record's labels and their order, restore in either order, a record with only the view,
// an empty working set, unknown labels; and the main window's project file carrying the record
// under "Panes", into the page that exists and into one the Model pane's action makes.
#include "guilib/src/modelpage.h"

#include "guilib/src/terminalmodule.h"
#include "guilib/tests/archiverecord.h"
#include "guilib/tests/modelviewfixture.h"
#include "guiengine/src/guikernelinput.h"
#include "shared/src/archivebuffer.h"
#include "shared/src/archivetraits.h"
#include "viewgrund/src/paneaction.h"
#include "viewgrund/src/currentdirectory.h"
#include "viewshape/demo/demoball.h"

#include "guilib/tests/qstringprint.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QDockWidget>

using namespace kelvorxd;
using namespace kelvorxd::test;
using kelvor::Archive2;
using kelvor::Label;

namespace {

// Fixture for the record tests. Records are written by hand through record() so that the order and
// presence of the labels can be chosen, which the page's own save does not allow. The transparency
// of the demo balls serves as the marker for the view having been restored, the string list as the
// marker for the working set.
class ModelProjectTest : public ModelViewTest {
protected:
    static void SetUpTestSuite() { startSuite("modelproject_test"); }
    // Registers the demo before the page is made. Tests that need a second page call makePage()
    // directly, the registration being done by then.
    ListingPage* demoPage()
    {
        kelvorRegisterViewDemo();
        return makePage();
    }
    // Returns the first item with the demo's plugin name, or null if the display has none. Callers
    // use the result unchecked, so the page must hold the demo item.
    static PlotItem* balls(const ModelPage* page)
    {
        const Display* display = page->currentModelDisplay();
        for (int i = 0; i < display->size(); ++i)
            if (display->get(i)->getPluginName() == QLatin1String("DemoBalls"))
                return display->get(i);
        return nullptr;
    }
    // A record of the page's two labels, in the order asked, with the working set given.
    static QByteArray record(const ModelPage& page, bool workingSetFirst, const QStringList& set,
                             bool withDisplay = true, bool withWorkingSet = true)
    {
        // The lambda holds its arguments by reference, which is sound because the save below runs
        // it before this function returns.
        const guitest::Record r{[&](Archive2& a) {
            auto display = [&] {
                if (withDisplay)
                    a.saveObj("Display", *page.currentModelDisplay());
            };
            auto workingSet = [&] {
                if (withWorkingSet)
                    a.save("WorkingSet", set);
            };
            if (workingSetFirst) {
                workingSet();
                display();
            } else {
                display();
                workingSet();
            }
            // Every record ends with a label the page does not know, so each successful restore
            // also shows that such a label does no harm.
            a.save("Later", int32_t(5));
        }};
        return kelvor::saveToBuffer(r);
    }
    // The labels of the lines indented depth levels (two blanks each) in a Text record.
    static QStringList labelsAt(const QByteArray& text, int depth)
    {
        QStringList out;
        const QByteArray indent(2 * depth, ' ');
        for (const QByteArray& line : text.split('\n')) {
            // A further blank after the indent means a deeper level. At depth 1 the indent is two
            // blanks: "  Display" is kept, while "    View" is skipped and appears at depth 2.
            if (!line.startsWith(indent) || line.startsWith(indent + ' '))
                continue;
            // A line of nothing but the indent gives an empty word, so emptiness is tested before
            // word[0] is read. Lines whose first character is not a letter are not labels.
            const QByteArray word = line.mid(indent.size()).split(' ').value(0);
            if (!word.isEmpty() && QChar::fromLatin1(word[0]).isLetter())
                out << QString::fromUtf8(word);
        }
        return out;
    }
};

TEST_F(ModelProjectTest, TheRecordHoldsTheViewThenTheWorkingSet)
{
    ListingPage* page = demoPage();
    // The names are given out of alphabetical order, so that the last check can tell a kept order
    // from a sorted one.
    ASSERT_TRUE(kelvor::restoreFromBuffer(record(*page, false, {"g2", "g1"}), *page, false));
    const QByteArray text = kelvor::saveToBuffer(*page);
    EXPECT_EQ(labelsAt(text, 1), (QStringList{"Display", "WorkingSet"})) << text.toStdString();
    // Depth 2 is gathered over the whole text, not just below "Display", hence only the first
    // three labels are compared.
    const QStringList display = labelsAt(text, 2);
    ASSERT_GE(display.size(), 3);
    EXPECT_EQ(display.mid(0, 3), (QStringList{"View", "Properties", "PlotItems"}));
    // Each plot item's element: its name, then its own record.
    const int names = int(text.count("Name "));
    EXPECT_EQ(names, page->currentModelDisplay()->size());
    EXPECT_LT(text.indexOf("Name "), text.indexOf("Item "));
    // indexOf gives -1 for text that is not found, so these two checks also fail when either name
    // is missing.
    EXPECT_GT(text.indexOf("\"g2\""), text.indexOf("WorkingSet"));
    EXPECT_LT(text.indexOf("\"g2\""), text.indexOf("\"g1\""));
}

TEST_F(ModelProjectTest, RestoreTakesTheLabelsInEitherOrder)
{
    ListingPage* source = demoPage();
    balls(source)->setTransparency(30);
    ListingPage* page = makePage();
    for (bool workingSetFirst : {false, true}) {
        SCOPED_TRACE(workingSetFirst);
        // Reset in each pass, so the 30 found afterwards comes from this pass's record and not
        // from the one before.
        balls(page)->setTransparency(0);
        ASSERT_TRUE(kelvor::restoreFromBuffer(record(*source, workingSetFirst, {"b", "a", "c"}), *page, false));
        EXPECT_EQ(page->workingSet(), (QStringList{"b", "a", "c"}));
        EXPECT_EQ(balls(page)->getTransparency(), 30);
    }
}

TEST_F(ModelProjectTest, TheWorkingSetIsReplacedOnlyByItsOwnLabel)
{
    ListingPage* page = demoPage();
    // The rows run in turn on one page that is not reset: the second row expects the set the first
    // one left, so their order matters.
    const struct {
        bool withDisplay;
        bool withWorkingSet;
        QStringList set;
        QStringList after;
    } rows[] = {
        {true, true, {"x", "y"}, {"x", "y"}},
        // A record with only the view leaves the working set.
        {true, false, {}, {"x", "y"}},
        // An empty working set replaces the one held.
        {false, true, {}, {}},
        {true, true, {"z"}, {"z"}},
    };
    for (const auto& row : rows) {
        ASSERT_TRUE(kelvor::restoreFromBuffer(record(*page, false, row.set, row.withDisplay, row.withWorkingSet),
                                              *page, false));
        EXPECT_EQ(page->workingSet(), row.after);
    }
    // An empty working set goes through save and restore empty.
    ListingPage* other = makePage();
    // The other page first gets a set that is not empty. It can only end up empty if the save
    // writes the label for an empty list too.
    ASSERT_TRUE(kelvor::restoreFromBuffer(record(*page, false, {"kept"}), *other, false));
    ASSERT_TRUE(kelvor::restoreFromBuffer(record(*page, false, {}), *page, false));
    ASSERT_TRUE(kelvor::restoreFromBuffer(kelvor::saveToBuffer(*page), *other, false));
    EXPECT_TRUE(other->workingSet().isEmpty());
}

TEST_F(ModelProjectTest, OtherLabelsAreAnsweredFalse)
{
    ListingPage* page = demoPage();
    // The buffer holds nothing, so the page has to refuse by the label alone. "View" and
    // "PlotItems" belong one level down, inside "Display", and "Working" is only the beginning of
    // a label the page does take.
    shared::StreamBuffer buffer;
    Archive2 archive(buffer, Archive2::State::Restore, Archive2::Text, Archive2::Buffer);
    for (uint64_t label : {Label("Later").encode_, Label("View").encode_, Label("PlotItems").encode_,
                           Label("Working").encode_})
        EXPECT_FALSE(page->restore(archive, label)) << label;
}

// Adds what the main window's project file needs: a directory of its own, the kernel behind the
// global input, an initialized terminal module and the action that makes the pane. The base SetUp
// comes first, since program_ and window_ are used right after it.
class ModelProjectWindowTest : public ModelProjectTest {
protected:
    void SetUp() override
    {
        ModelProjectTest::SetUp();
        ASSERT_TRUE(dir_.isValid());
        previousDir_ = QDir::currentPath();
        kelvor::setCurrentDirectory(dir_.path());
        GuiKernelInput::global_->setKernel(&program_->kernel());
        window_->registerModule(new TerminalModule());
        window_->initializeModules();
        // The program's Model pane action.
        action_ = new kelvor::CreatePaneAction(
            QStringLiteral("Model"), [] { return new KelvorModelPage(nullptr); }, window_.get(),
            window_.get());
    }
    void TearDown() override
    {
        // The global input lets go of the kernel before the base class tears down the program it
        // came from. The working directory is put back before dir_ is destroyed with the fixture,
        // so the process is not left in a removed directory.
        GuiKernelInput::global_->setKernel(nullptr);
        ModelProjectTest::TearDown();
        kelvor::setCurrentDirectory(previousDir_);
    }
    QTemporaryDir dir_;
    QString previousDir_;
    kelvor::CreatePaneAction* action_ = nullptr;
};

TEST_F(ModelProjectWindowTest, TheProjectFileCarriesTheRecordUnderPanes)
{
    kelvorRegisterViewDemo();
    auto* page = static_cast<ModelPage*>(action_->createPage());
    ASSERT_EQ(ModelPage::current_, page);
    ASSERT_TRUE(kelvor::restoreFromBuffer(record(*page, false, {"w1", "w2"}), *page, false));
    balls(page)->setTransparency(45);
    const QString file = dir_.filePath(QStringLiteral("model.prj"));
    // saveProject answers with a text, and an empty one counts as success here; restoreProject
    // answers with a bool.
    ASSERT_EQ(window_->saveProject(file, false), QString());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    const int panes = bytes.indexOf("Panes");
    ASSERT_GE(panes, 0);
    // The searches start at "Panes", so the same words earlier in the file do not count. The blank
    // after "Model" keeps longer words that begin with it from matching.
    const int model = bytes.indexOf("Model ", panes);
    EXPECT_GT(model, panes);
    EXPECT_LT(model, bytes.indexOf("Display", panes));
    EXPECT_LT(bytes.indexOf("Display", panes), bytes.indexOf("WorkingSet", panes));

    // Into the page that is there.
    ASSERT_TRUE(kelvor::restoreFromBuffer(record(*page, false, {"other"}), *page, false));
    // Both markers now differ from the saved ones, so finding w1, w2 and 45 again proves that the
    // file was read.
    balls(page)->setTransparency(0);
    ASSERT_TRUE(window_->restoreProject(file, false, QString()));
    EXPECT_EQ(ModelPage::current_, page);
    EXPECT_EQ(page->workingSet(), (QStringList{"w1", "w2"}));
    EXPECT_EQ(balls(page)->getTransparency(), 45);

    // Into one the pane's action makes when there is none: docked, not shown.
    delete action_->getDock();
    // No event loop runs here, so pending deleteLater() calls are carried out by hand. From here
    // on the old page pointer must not be used; the checks below go through made.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(ModelPage::current_, nullptr);
    ASSERT_TRUE(window_->restoreProject(file, false, QString()));
    ModelPage* made = ModelPage::current_;
    ASSERT_TRUE(made);
    EXPECT_EQ(action_->page(), static_cast<kelvor::IPage*>(made));
    EXPECT_EQ(made->workingSet(), (QStringList{"w1", "w2"}));
    EXPECT_EQ(balls(made)->getTransparency(), 45);
    ASSERT_TRUE(action_->getDock());
    EXPECT_FALSE(action_->getDock()->isVisible());
}

TEST_F(ModelProjectWindowTest, AProjectWithoutTheRecordMakesNoModelPage)
{
    const QString file = dir_.filePath(QStringLiteral("plain.prj"));
    ASSERT_EQ(window_->saveProject(file, false), QString());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Saved while no Model page exists, so the view's label must be missing from the whole file.
    // Restoring it must then not run the action's factory, which the missing page and dock show.
    EXPECT_EQ(f.readAll().indexOf("Display"), -1);
    ASSERT_TRUE(window_->restoreProject(file, false, QString()));
    EXPECT_EQ(ModelPage::current_, nullptr);
    EXPECT_FALSE(action_->getDock());
}

} // namespace
