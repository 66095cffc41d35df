// The plot page, offscreen, over the real plot module and its tables: renames and IDs with
// their signals, the default command target, the title area and the legend pass drawn on a
// recording painter, and the view square.
#include "guilib/tests/plotpagetesting.h"

#include "base/src/baseexception.h"
#include "guiengine/src/guisettings.h"
#include "guilib/src/controlpanelentryplotpage.h"
#include "guilib/src/legend.h"
#include "guilib/src/plotdisplay.h"
#include "viewframe/src/displaytarget.h"
#include "viewframe/src/rendertargetrecord.h"
#include "viewshape/src/controlsets.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>
#include <QtTest/QSignalSpy>

using namespace kelvorxd;
using namespace kelvorxd::plottest;

namespace {

// Exercises plot pages without a window: pages come from the shared fixture, get renamed,
// renumbered or drawn, and the outcome is read back through getters, signal spies, the module's
// name and ID tables, or recorded drawing. The larger tests walk a table of cases and end each
// round with TearDown and SetUp, so the next round can create the same names and IDs again.
// Drawing tests paint on a recording device or render target and compare the captured texts, log
// entries or primitives instead of pixels.
class PlotPageRename : public PlotPageTest {};

// Each round starts from Alpha with ID 1, Beta with ID 2 and a hidden plot with ID 3, then renames
// Alpha. Names collide regardless of case, but a page never collides with itself: ALPHA is
// accepted and signalled, while the identical Alpha is a silent no-op.
TEST_F(PlotPageRename, FollowsTheNameRules)
{
    struct Case {
        const char* what;
        QString to;
        // Chooses what a taken name leads to: true makes rename throw and leaves the page as it
        // was, false makes it settle for a generated name such as Plot01.
        bool errorOnDuplicate;
        // Expected: the error text (empty: none), the page's name and ID afterwards, whether
        // the name signals came.
        QString error;
        QString name;
        unsigned id;
        bool signals;
    };
    const Case cases[] = {
        {"own name", QStringLiteral("Alpha"), true, {}, QStringLiteral("Alpha"), 1, false},
        {"own name in other case", QStringLiteral("ALPHA"), true, {}, QStringLiteral("ALPHA"), 1, true},
        {"a free name", QStringLiteral("Gamma"), true, {}, QStringLiteral("Gamma"), 1, true},
        {"another page's name", QStringLiteral("Beta"), true,
         QStringLiteral("A view with name Beta or id 1 already exists!"), QStringLiteral("Alpha"), 1, false},
        {"another page's name in other case", QStringLiteral("bETA"), true,
         QStringLiteral("A view with name bETA or id 1 already exists!"), QStringLiteral("Alpha"), 1, false},
        // Without the error (a restore): the page keeps its own ID and takes a generated name.
        {"another page's name, no error", QStringLiteral("beta"), false, {}, QStringLiteral("Plot01"), 1, true},
        {"a hidden plot's name", QStringLiteral("HIDDEN"), true,
         QStringLiteral("A view with name HIDDEN or id 1 already exists!"), QStringLiteral("Alpha"), 1, false},
        {"a hidden plot's name, no error", QStringLiteral("Hidden"), false, {}, QStringLiteral("Plot01"), 1, true},
        {"a double quote", QStringLiteral("Al\"pha"), true,
         QStringLiteral("The plot name Al\"pha cannot hold a double quote."), QStringLiteral("Alpha"), 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlotPage* alpha = makePage(QStringLiteral("Alpha"), 1);
        PlotPage* beta = makePage(QStringLiteral("Beta"), 2);
        makeHidden(QStringLiteral("Hidden"), 3);
        // The spies are attached after the pages exist, so signals sent during creation are not
        // counted.
        QSignalSpy named(alpha, &PlotPage::plotNameChanged);
        QSignalSpy titled(alpha, &PlotPage::titleChanged);
        QSignalSpy notices(alpha, &PlotPage::renameNotice);
        QString error;
        // A refused rename reports through an exception; when none is thrown the text stays empty
        // and matches the cases that expect no error.
        try {
            alpha->rename(c.to, c.errorOnDuplicate);
        } catch (const ::Exception& e) {
            error = QString::fromUtf8(e.what());
        }
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(alpha->getTabName(), c.name);
        EXPECT_EQ(alpha->getID(), c.id);
        EXPECT_EQ(named.count(), c.signals ? 1 : 0);
        EXPECT_EQ(titled.count(), c.signals ? 1 : 0);
        // An assertion that stops the test, because the argument checks below index the first
        // recorded signal and need it to exist.
        ASSERT_EQ(notices.count(), c.signals ? 1 : 0);
        if (c.signals) {
            EXPECT_EQ(named.at(0).at(0).toString(), c.name);
            EXPECT_EQ(titled.at(0).at(0).toString(), c.name);
            // The notice carries the old name first, then the name actually taken, which differs
            // from the requested one when it was generated: asking for beta without the error
            // reports Alpha and Plot01.
            EXPECT_EQ(notices.at(0).at(0).toString(), QStringLiteral("Alpha"));
            EXPECT_EQ(notices.at(0).at(1).toString(), c.name);
            EXPECT_EQ(notices.at(0).at(2).toString(), QStringLiteral("plot"));
        }
        // The name table holds each page once, under its current name.
        QStringList table{c.name.toLower() + QStringLiteral("=1"), QStringLiteral("beta=2")};
        // The expected order depends on the new name: alpha=1 sorts before beta=2, but gamma=1 and
        // plot01=1 sort after it.
        table.sort();
        // The hidden plot has no row here although its name blocks a rename, so the duplicate
        // check must look beyond this table.
        EXPECT_EQ(nameTable(), table);
        EXPECT_EQ(beta->getTabName(), QStringLiteral("Beta"));
        TearDown();
        SetUp();
    }
}

// A taken ID is resolved by counting up from the requested one. Asking for 2 meets pages at 2 and
// 3 and ends at 4; asking for 5 meets the hidden plot and ends at 6. The page's own ID does not
// count as taken, so 9 stays 9.
TEST_F(PlotPageRename, SetIDTakesTheFirstFreeIDUpwards)
{
    struct Case {
        unsigned requested;
        unsigned expected;
    };
    // Pages hold 2 and 3, a hidden plot 5; the page under test starts at 9.
    const Case cases[] = {{9, 9}, {1, 1}, {2, 4}, {3, 4}, {5, 6}, {12, 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.requested);
        makePage(QStringLiteral("A"), 2);
        makePage(QStringLiteral("B"), 3);
        makeHidden(QStringLiteral("C"), 5);
        PlotPage* page = makePage(QStringLiteral("D"), 9);
        QSignalSpy titled(page, &PlotPage::titleChanged);
        page->setID(c.requested);
        EXPECT_EQ(page->getID(), c.expected);
        // The title signal comes once when the ID changes, and not when the page asks for the ID
        // it already has.
        EXPECT_EQ(titled.count(), c.requested == 9 ? 0 : 1);
        // The old ID 9 must be gone from the table after a move, and the hidden plot's 5 is not
        // listed. A request for 2 leaves 2, 3 and 4.
        QList<unsigned> ids{2, 3, c.expected};
        std::sort(ids.begin(), ids.end());
        EXPECT_EQ(idTable(), ids);
        // Only a lower bound, since the maximum need not drop when the page moves from 9 to a
        // smaller ID.
        EXPECT_GE(module_->maxID(), c.expected);
        TearDown();
        SetUp();
    }
}

// ID 0 marks a page that has no ID yet. The first setID enters it in the table and raises the
// module's maximum.
TEST_F(PlotPageRename, APageWithoutIDIsNotInTheTableUntilSetID)
{
    PlotPage* page = makePage(QStringLiteral("A"), 0, false);
    EXPECT_EQ(page->getID(), 0u);
    EXPECT_TRUE(idTable().isEmpty());
    page->setID(4);
    EXPECT_EQ(idTable(), QList<unsigned>{4});
    EXPECT_EQ(module_->maxID(), 4u);
}

TEST_F(PlotPageRename, TheFirstPageIsTheDefaultCommandTargetUntilItGoes)
{
    // The target is static and outlives a single test, so it is cleared first; otherwise a
    // leftover value would keep the first page from taking the role.
    PlotPage::currentCommandTarget_ = nullptr;
    PlotPage* first = makePage(QStringLiteral("A"));
    PlotPage* second = makePage(QStringLiteral("B"));
    EXPECT_EQ(PlotPage::currentCommandTarget_, first);
    // Removing a page that is not the target must leave the target alone; only deleting the target
    // itself clears the pointer, which would otherwise dangle.
    delete second;
    EXPECT_EQ(PlotPage::currentCommandTarget_, first);
    delete first;
    EXPECT_EQ(PlotPage::currentCommandTarget_, nullptr);
    EXPECT_TRUE(idTable().isEmpty());
    EXPECT_TRUE(nameTable().isEmpty());
    // With the pointer cleared, the next page created takes the role again.
    PlotPage* third = makePage(QStringLiteral("C"));
    EXPECT_EQ(PlotPage::currentCommandTarget_, third);
}

TEST_F(PlotPageRename, TheControlPanelEntryFollowsThePage)
{
    PlotPage* page = makePage(QStringLiteral("Alpha"), 1);
    ControlPanelEntryPlotPage* entry = page->getPagePanelEntry();
    ASSERT_TRUE(entry);
    // Both getters must hand out the same entry object, not one each.
    EXPECT_EQ(page->getEntry(), entry);
    EXPECT_EQ(entry->name(), QStringLiteral("Alpha"));
    EXPECT_EQ(entry->viewStats()->getView(), page->getView());
    EXPECT_EQ(entry->shift()->getView(), page->getView());
    page->rename(QStringLiteral("Beta"), true);
    EXPECT_EQ(entry->name(), QStringLiteral("Beta"));
    // Unique to the page instance.
    PlotPage* other = makePage(QStringLiteral("Gamma"), 2);
    // Compares the entry's identifying name, not the displayed one, which follows renames.
    EXPECT_NE(other->getPagePanelEntry()->entryName(), entry->entryName());
}

// ---- titles ----

class PlotPageTitle : public PlotPageTest {};

TEST_F(PlotPageTitle, DrawsTheJobAndViewTitlesInTheTitleArea)
{
    GuiSettings* settings = GuiSettings::global_;
    ASSERT_TRUE(settings);
    TitleSettings titles;
    titles.job_ = QStringLiteral("Job of the test");
    // The settings now refer to a local object, so it has to be detached before this function
    // returns.
    settings->attach(&titles);
    struct Case {
        bool jobOn;
        bool viewOn;
        QString viewText;
        QStringList texts;
    };
    // Read back from the settings after attaching, so the comparison uses the text the page itself
    // would get.
    const QString job = settings->getJobTitle();
    const Case cases[] = {
        {false, true, QStringLiteral("Plot Title"), {QStringLiteral("Plot Title")}},
        {true, true, QStringLiteral("Plot Title"), {job, QStringLiteral("Plot Title")}},
        {true, false, QStringLiteral("Plot Title"), {job}},
        {false, true, QString(), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.texts.join('|').toStdString());
        PlotPage* page = makePage(QStringLiteral("A"));
        PlotPageProperties* prop = page->getProperties();
        prop->getJobTitle()->setBool(c.jobOn);
        prop->getViewTitle()->setBool(c.viewOn);
        prop->getViewTitle()->setText(c.viewText);
        // 800 x 600, the band the top 60 pixels of a port from x 100.
        page->setTitleExtent(QRect(QPoint(100, 539), QPoint(799, 599)));
        RecordingDevice device(QSize(800, 600));
        {
            // Scoped so that painting has ended before the recorded texts are read. The transform
            // and clip are checked inside, while the painter is still active.
            QPainter painter(&device);
            page->renderTitle(painter);
            EXPECT_TRUE(painter.transform().isIdentity());
            EXPECT_FALSE(painter.hasClipping());
        }
        QStringList texts;
        for (const DrawnText& t : device.engine().texts_)
            if (!t.text.isEmpty())
                texts << t.text;
        EXPECT_EQ(texts, c.texts);
        const int W = 799 - 100;
        // Integer division: 699 / 80 gives a margin of 8, so both titles start at x 108.
        const int m = W / 80;
        // Without the job title its line takes no height, so the view title moves up from baseline
        // f + g to g.
        const int f = c.jobOn ? QFontMetrics(prop->getJobTitle()->getFont(W)).lineSpacing() : 0;
        const int g = QFontMetrics(prop->getViewTitle()->getFont(W)).lineSpacing();
        for (const DrawnText& t : device.engine().texts_) {
            if (t.text.isEmpty())
                continue;
            // Translated to the band's top left: x 100 + m, the baselines f and f + g below
            // the band's top (device y 0).
            EXPECT_EQ(t.at.x(), 100 + m);
            EXPECT_EQ(t.at.y(), t.text == job ? f : f + g);
            EXPECT_EQ(t.pixelSize, (t.text == c.viewText ? prop->getViewTitle() : prop->getJobTitle())
                                       ->getFont(W)
                                       .pixelSize());
        }
        TearDown();
        SetUp();
    }
    // Detaches the local titles before they go out of scope, so the global settings keep no
    // dangling pointer.
    settings->attach(nullptr);
}

// ---- legend pass ----

class RecordingTarget : public DisplayTarget {
public:
    RecordingTarget(bool exclusive, QStringList* log) : exclusive_(exclusive), log_(log) {}
    bool exclusiveRender() const override { return exclusive_; }
    // Writes to the same log as the legend items, so the list shows the order of the passes as
    // well as which ones ran.
    void renderLegend(QPainter&, LegendBase*) override { *log_ << QStringLiteral("target"); }

private:
    bool exclusive_;
    QStringList* log_;
};

class PlotPageLegend : public PlotPageTest {};

// The target's legend comes before those of the items, and an exclusive target suppresses the
// items altogether. Switching the page's legend off silences the target too. Of the three items
// only one is both active and willing to show its legend.
TEST_F(PlotPageLegend, TargetFirstThenTheActiveItemsThatShowTheirLegend)
{
    struct Case {
        const char* what;
        bool legendOn;
        int target; // 0 none, 1 a target, 2 an exclusive target
        QStringList passes;
    };
    const Case cases[] = {
        {"no target", true, 0, {QStringLiteral("shown")}},
        {"a target", true, 1, {QStringLiteral("target"), QStringLiteral("shown")}},
        {"an exclusive target", true, 2, {QStringLiteral("target")}},
        {"legend off", false, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlotPage* page = makePage(QStringLiteral("A"));
        QStringList log;
        auto* shown = new LegendItem(QStringLiteral("shown"), &log);
        auto* inactive = new LegendItem(QStringLiteral("inactive"), &log);
        inactive->setActive(false);
        auto* hidden = new LegendItem(QStringLiteral("hidden"), &log);
        hidden->setShowLegend(false);
        page->add(inactive);
        page->add(shown);
        page->add(hidden);
        if (c.target)
            page->getDisplay()->setDisplayTarget(new RecordingTarget(c.target == 2, &log));
        page->setShowLegend(c.legendOn);
        // Gives the display the size of the recording device and works out its port before the
        // legend is drawn.
        page->getDisplay()->resize(800, 600);
        page->getDisplay()->calcPortExtent();
        RecordingDevice device(QSize(800, 600));
        {
            QPainter painter(&device);
            page->renderLegend(painter);
            // The legend's closing part ran: its translation and clip are undone.
            EXPECT_TRUE(painter.transform().isIdentity());
            EXPECT_FALSE(painter.hasClipping());
        }
        EXPECT_EQ(log, c.passes);
        TearDown();
        SetUp();
    }
}

// ---- view square ----

class PlotPageSquare : public PlotPageTest {};

// The target switch decides whether a line loop is issued at all, and the interactive state
// decides whether it has corners: a non-interactive view with the switch on still records one
// loop, but with no vertices.
TEST_F(PlotPageSquare, FourCornersOnlyWhileInteractiveAndTheSwitchIsOn)
{
    struct Case {
        bool target;
        bool interactive;
        size_t loops;
        size_t corners;
    };
    const Case cases[] = {{true, true, 1, 4}, {true, false, 1, 0}, {false, true, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.target << c.interactive);
        PlotPage* page = makePage(QStringLiteral("A"));
        page->getProperties()->setTarget(c.target);
        page->getDisplay()->setInteractive(c.interactive);
        RenderTargetRecord record(page->getView(), QSize(800, 600));
        page->renderTargetViewSquare(&record);
        // Loops and corners are counted separately, to tell an empty loop from no loop.
        size_t loops = 0;
        size_t corners = 0;
        for (const RenderTargetRecord::Primitive& p : record.primitives()) {
            if (p.object_ != RenderTarget::LineLoopObject)
                continue;
            ++loops;
            corners += p.vertices_.size();
        }
        EXPECT_EQ(loops, c.loops);
        EXPECT_EQ(corners, c.corners);
        TearDown();
        SetUp();
    }
}

} // namespace
