// The page base, offscreen, in the test main window: the tile tools of the title bar
// (selector text, elision and tool tip, Split, Alt+D), the activation stamps, the floating
// navigation toggle, clearing the window tools, and object-tree drops turned into commands.
#include "guilib/src/page.h"

#include "guihost/src/fakeprogram.h"
#include "guihost/src/stubmodules.h"
#include "guihost/src/testmainwindow.h"

#include "base/src/baseexception.h"
#include "guiengine/src/guiprogram.h"
#include "guilib/src/kelvorapplication.h"
#include "viewgrund/tests/suiteapplication.h"
#include "viewgrund/src/kelvordockwidget.h"
#include "viewgrund/src/pagesplitter.h"

#include <QtCore/QDataStream>
#include <QtCore/QMimeData>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QDragEnterEvent>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QMenu>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QWidgetAction>

#include <gtest/gtest.h>

using namespace kelvorxd;
using namespace kelvorxd::test;

namespace {

// Drives tile and console pages in the test main window through direct calls and key events, and
// checks the title bar's tools, the status signals and the commands that come out. A fake program
// serves the whole suite, while each test has its own window, project module and plot module. For
// a drop, a test packs entries into mime data and names the drag's source in source_, which is
// handed out through the dragSourceOf_ hook; the resulting command is then found in one of the two
// modules. Discarded tool widgets are deleted later, so tests that count or probe them flush the
// deferred deletes first.
class PageTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        suite_.start("page_test");
        program_ = new FakeProgram;
        GuiProgram::global_->setProgram(program_);
    }
    static void TearDownTestSuite()
    {
        // The program is detached before it is deleted, so that the global object does not hold a
        // dangling pointer while the application stops.
        GuiProgram::global_->setProgram(nullptr);
        delete program_;
        suite_.stop();
    }
    void SetUp() override
    {
        window_ = new TestMainWindow;
        project_ = new ProjectModule;
        plots_ = new PlotModule;
        // An event built by hand has no drag under way behind it and so no source of its own; the
        // hook supplies source_ instead. It reads the member at each call, so a test may change
        // source_ between drops.
        Page::dragSourceOf_ = [this](const QDropEvent*) { return source_; };
    }
    void TearDown() override
    {
        // The hook is static and captures this fixture, so it must be cleared before the fixture
        // goes.
        Page::dragSourceOf_ = nullptr;
        delete plots_;
        delete project_;
        delete window_;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    TestTilePage* addTile(const QString& title)
    {
        auto* page = new TestTilePage(title);
        window_->addPage(page);
        return page;
    }

    static inline guitest::SuiteApplication<KelvorApplication> suite_;
    static inline FakeProgram* program_ = nullptr;
    TestMainWindow* window_ = nullptr;
    ProjectModule* project_ = nullptr;
    PlotModule* plots_ = nullptr;
    QObject* source_ = nullptr;
};

TEST_F(PageTest, SelectorShowsTheDocumentElidedInTheMiddle)
{
    // The name has 48 characters, 40 of them the letter Z, while the button is only 24 Z wide, so
    // it cannot fit whatever the font.
    const QString longName = QString(40, QLatin1Char('Z')) + QStringLiteral("_end.dat");
    struct Case {
        QString title;
        bool modified;
        QString label;
        bool elided;
    };
    const Case cases[] = {
        {QStringLiteral("Doc"), true, QStringLiteral(" *Doc"), false},
        {QStringLiteral("Doc"), false, QStringLiteral(" Doc"), false},
        {longName, false, QStringLiteral(" ") + longName, true},
        {longName, true, QStringLiteral(" *") + longName, true},
    };
    for (const Case& c : cases) {
        TestTilePage* page = addTile(c.title);
        page->setModified(c.modified);
        auto* action = qobject_cast<QWidgetAction*>(
            page->getTileSelectorMenuAction(*page->getKelvorDock()));
        ASSERT_TRUE(action) << c.title.toStdString();
        auto* button = qobject_cast<RightButton*>(action->defaultWidget());
        ASSERT_TRUE(button);
        EXPECT_EQ(page->menuButton(), button);
        EXPECT_TRUE(action->isEnabled());
        // The width is measured in the button's own font, which keeps the expectation independent
        // of the fonts installed.
        const int width = 24 * button->fontMetrics().horizontalAdvance(QLatin1Char('Z'));
        EXPECT_EQ(button->width(), width);
        EXPECT_EQ(button->objectName(), QStringLiteral("SelectorButtonWithStyle"));
        EXPECT_EQ(button->menu(), window_->getSelectorMenuForWidget(*page->getKelvorDock()));
        if (!c.elided) {
            EXPECT_EQ(button->text(), c.label);
            EXPECT_EQ(button->toolTip(), QStringLiteral("Select Document to View"));
            continue;
        }
        // Both ends of the name stay; the middle gives way.
        EXPECT_NE(button->text(), c.label);
        EXPECT_TRUE(button->text().endsWith(QStringLiteral("end.dat"))) << button->text().toStdString();
        // The first three characters are " ZZ" for the unmodified page and " *Z" for the modified
        // one, so the mark has to survive the elision.
        EXPECT_TRUE(button->text().startsWith(c.label.left(3)));
        // The text has to stay 35 pixels short of the button's width, not merely fit inside it.
        EXPECT_LE(button->fontMetrics().horizontalAdvance(button->text()), width - 35);
        // The tool tip carries the whole label, not the shortened one. The label's leading space
        // separates it from "is", giving "Current Document is *ZZ..." for a modified page.
        EXPECT_EQ(button->toolTip(), QStringLiteral("Current Document is") + c.label +
                                         QStringLiteral("\nSelect Document to View"));
    }
}

TEST_F(PageTest, TileToolsAreOnlyForTilePages)
{
    TestTilePage* tile = addTile(QStringLiteral("Doc"));
    auto* split = qobject_cast<QWidgetAction*>(tile->getTileMenuAction(*tile->getKelvorDock()));
    ASSERT_TRUE(split);
    auto* button = qobject_cast<QPushButton*>(split->defaultWidget());
    ASSERT_TRUE(button);
    // The button's text is a single space, so the tool tip is what tells it apart, here and in the
    // layout check below.
    EXPECT_EQ(button->text(), QStringLiteral(" "));
    EXPECT_EQ(button->toolTip(), QStringLiteral("Split"));
    EXPECT_EQ(button->menu(), window_->getTileMenuForWidget(*tile->getKelvorDock()));

    // After filling, the title bar holds the selector, Split and close, in that order; the
    // close action is the title bar's.
    tile->fillToolbar();
    QHBoxLayout* tools = tile->getWindowToolsLayout();
    ASSERT_EQ(tools->count(), 3);
    EXPECT_TRUE(qobject_cast<RightButton*>(tools->itemAt(0)->widget()));
    EXPECT_EQ(tools->itemAt(1)->widget()->toolTip(), QStringLiteral("Split"));
    auto* bar = tile->getKelvorDock()->getTitleBar();
    EXPECT_EQ(tools->itemAt(2)->widget(), bar->destroyRightButton());
    EXPECT_EQ(tile->getCloseActionOnToolbar(), bar->destroyRightAction());

    auto* console = new TestConsolePage(QStringLiteral("Console"), QStringLiteral("Console"));
    window_->addPage(console);
    // The console page is docked like the tile, so the null answers come from the kind of page and
    // not from a lacking dock.
    EXPECT_EQ(console->getTileMenuAction(*console->getKelvorDock()), nullptr);
    EXPECT_EQ(console->getTileSelectorMenuAction(*console->getKelvorDock()), nullptr);
}

TEST_F(PageTest, SelectorFollowsTheTitleUntilItIsCleared)
{
    TestTilePage* page = addTile(QStringLiteral("Doc"));
    RightButton* first = page->menuButton();
    ASSERT_TRUE(first);
    page->setModified(true);
    page->setPageTitle(QStringLiteral("Other"));
    // The title changed while the page was modified, so the mark has to be put in front of the new
    // title too.
    EXPECT_EQ(first->text(), QStringLiteral(" *Other"));
    page->fillToolbar();
    RightButton* second = page->menuButton();
    // Filling the toolbar makes a new selector and does not reuse the old one; a pointer from
    // menuButton() is therefore out of date after each fill.
    ASSERT_NE(second, first);
    page->setPageTitle(QStringLiteral("Third"));
    EXPECT_EQ(second->text(), QStringLiteral(" *Third"));
    EXPECT_EQ(first->text(), QStringLiteral(" *Other")); // cleared, not yet deleted

    // Rebuilding the tools any number of times leaves one selector and one Split.
    for (int i = 0; i < 5; ++i)
        page->fillToolbar();
    // Replaced tools wait for their deferred deletion, and without this flush the counts below
    // would include them. The two actions left are one selector and one Split.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(page->findChildren<QWidgetAction*>().size(), 2);
    EXPECT_EQ(page->getKelvorDock()->findChildren<RightButton*>().size(), 1);
}

TEST_F(PageTest, AltDOpensTheSelectorMenu)
{
    TestTilePage* page = addTile(QStringLiteral("Doc"));
    window_->show();
    // The key press is meant for an active window, so the test activates it and waits before
    // giving the page the focus.
    QApplication::setActiveWindow(window_);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_));
    page->setFocus();
    QPointer<QWidget> opened;
    QTimer closer;
    closer.setSingleShot(true);
    // Notes whichever popup is open and closes it. The QPointer turns null if that popup is
    // destroyed, so the later check cannot read a dead widget.
    QObject::connect(&closer, &QTimer::timeout, [&opened]() {
        opened = QApplication::activePopupWidget();
        if (opened)
            opened->close();
    });
    // The timer is armed before the key press because the open menu runs its own event loop and
    // keyClick returns only once it closes. The timeout fires inside that loop.
    closer.start(0);
    QTest::keyClick(page, Qt::Key_D, Qt::AltModifier);
    // If no menu opened, the timer is still pending; stopping it means only a popup opened by the
    // key press can be recorded.
    closer.stop();
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened.data(), window_->getSelectorMenuForWidget(*page->getKelvorDock()));
}

TEST_F(PageTest, ClickActivatedCountsTwentyNineMilliseconds)
{
    TestTilePage* page = addTile(QStringLiteral("Doc"));
    page->setActive(true);
    const QDateTime stamp = page->timeActivated();
    struct Case {
        bool pageStamp; // the page's stamp is the recent one, else the application's
        int after;      // ms between the stamp and the click
        bool counts;
    };
    // A click counts from 0 to 29 ms after either stamp. At 30 ms it no longer does, and a click
    // earlier than the stamp, as at -1 or -5, never does.
    const Case cases[] = {
        {true, 0, true},   {true, 29, true},   {true, 30, false}, {true, -1, false},
        {false, 29, true}, {false, 30, false}, {false, -5, false},
    };
    // Sixty seconds back puts the other stamp far outside the range: with 29 ms after the recent
    // one, the old one is 60029 ms away, so only the stamp under test can decide.
    const QDateTime longAgo = stamp.addSecs(-60);
    for (const Case& c : cases) {
        page->timeActivated_ = c.pageStamp ? stamp : longAgo;
        page->timeAppActivated_ = c.pageStamp ? longAgo : stamp;
        EXPECT_EQ(page->clickActivatedAt(stamp.addMSecs(c.after)), c.counts)
            << c.pageStamp << " " << c.after;
    }
}

TEST_F(PageTest, AltKeyTogglesFloatingNavigation)
{
    TestTilePage* page = addTile(QStringLiteral("Doc"));
    QSignalSpy spy(page, &Page::toggleStatus);
    // The returned signal is removed, so where a step sends one signal, the next expectation needs
    // a new one even if its values are the same. With nothing recorded the answer is an empty
    // list, which equals neither off nor on.
    auto last = [&spy]() {
        return spy.isEmpty() ? QList<QVariant>() : spy.takeLast();
    };
    const QList<QVariant> off{0, false};
    const QList<QVariant> on{0, true};

    // A page that does not take part in floating navigation says nothing.
    QTest::keyPress(page, Qt::Key_Alt, Qt::AltModifier);
    QTest::keyRelease(page, Qt::Key_Alt);
    EXPECT_EQ(spy.count(), 0);

    // The page sends the floating navigation state only after it has been told to handle that
    // status; the same keys were silent just before.
    page->setHandledStatus(kelvor::MainWindow::FloatingNav);
    // Holding Alt switches the state off and releasing it switches it on again. Activation does
    // not change the state, it sends whichever one the key has left.
    QTest::keyPress(page, Qt::Key_Alt, Qt::AltModifier);
    EXPECT_EQ(last(), off);
    // Activated while Alt is held: off.
    page->setActive(true);
    EXPECT_EQ(last(), off);
    QTest::keyRelease(page, Qt::Key_Alt);
    EXPECT_EQ(last(), on);
    page->setActive(true);
    EXPECT_EQ(last(), on);
    // The periodic update re-sends the state.
    Q_EMIT suite_.app()->periodicUpdate();
    EXPECT_EQ(last(), on);
}

TEST_F(PageTest, ClearingTheWindowToolsKeepsTheExecuteButtonOnRequest)
{
    for (bool keep : {true, false}) {
        // This page gets its dock directly and not through addPage, so its construction is
        // finished by hand and the layout starts with nothing but the title bar's fixed widgets.
        auto* page = new TestTilePage(QStringLiteral("Doc"));
        page->finishConstruction();
        auto* dock = new kelvor::KelvorDockWidget(page, window_);
        kelvor::KelvorDockWidgetTitleBar* bar = dock->getTitleBar();
        QHBoxLayout* tools = page->getWindowToolsLayout();
        ASSERT_EQ(tools->count(), 4); // the title bar's fixed widgets
        auto* execute = new QToolButton;
        execute->setDefaultAction(GuiProgram::global_->getExecuteAction());
        auto* other = new QToolButton;
        // The action is a child of its button and is deleted with it.
        other->setDefaultAction(new QAction(QStringLiteral("Other"), other));
        tools->addWidget(execute);
        tools->addWidget(other);
        tools->addStretch();
        // These pointers turn null when the buttons are deleted, which lets the test tell a
        // deleted button from one merely taken out of the layout.
        QPointer<QWidget> executeAlive(execute), otherAlive(other);

        QWidget* kept = other; // must be overwritten
        page->clearToolbar(keep, &kept);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        EXPECT_EQ(kept, keep ? execute : nullptr) << keep;
        EXPECT_EQ(bool(executeAlive), keep);
        EXPECT_FALSE(otherAlive);
        // The fixed widgets belong to the title bar, so clearing may hide them and take them out
        // of the layout but must not delete them.
        for (QWidget* w : bar->fixedWidgets()) {
            EXPECT_TRUE(w->isHidden());
            EXPECT_EQ(tools->indexOf(w), -1);
        }
        // Seven items were in the layout: four fixed widgets, two buttons and the stretch. The
        // kept execute button is out of it as well, so the count is 1 for both values of keep.
        EXPECT_EQ(tools->count(), 1); // the stretch: items without a widget stay
        // The kept button was taken out of the layout and handed back, so the test deletes it
        // here; without keep it is already gone.
        if (keep)
            delete execute;
        delete dock;
    }
}

// A display that records what the page asks of it.
class RecordingDisplay : public IPageDisplay {
public:
    bool hasView() const override { return view_; }
    bool getPerspective() const override { return perspective_; }
    void setPerspective(bool on) override { perspective_ = on; }
    // The flag is logged as a number, so switching surface selection on gives "surface 1".
    void setSurfaceSelection(bool surface) override { log_ << QStringLiteral("surface %1").arg(surface); }
    void selectionStyleChanged(bool surface) override { log_ << QStringLiteral("style %1").arg(surface); }
    bool view_ = true;
    bool perspective_ = false;
    QStringList log_;
};

TEST_F(PageTest, StatusTogglesReachTheDisplay)
{
    TestTilePage* page = addTile(QStringLiteral("Doc"));
    RecordingDisplay display;
    // The page stores a plain pointer to this local object, so it has to be reset before the test
    // returns; the page lives on until TearDown.
    page->display_ = &display;
    QSignalSpy spy(page, &Page::toggleStatus);

    // Activation reports the view's perspective.
    display.perspective_ = true;
    page->setActive(true);
    ASSERT_FALSE(spy.isEmpty());
    EXPECT_EQ(spy.takeLast(), (QList<QVariant>{kelvor::MainWindow::PerspectiveView, true}));

    // The user's toggles: perspective flips whatever `on` says; selection style is set and
    // announced; other toggles leave the display alone.
    page->onStatusToggled(kelvor::MainWindow::PerspectiveView, true);
    EXPECT_FALSE(display.perspective_);
    page->onStatusToggled(kelvor::MainWindow::SurfaceSelection, true);
    page->onStatusToggled(kelvor::MainWindow::GridSnap, true);
    // The order matters: the style is set on the display before the change is announced to it. The
    // grid snap toggle adds no third entry.
    EXPECT_EQ(display.log_, (QStringList{QStringLiteral("surface 1"), QStringLiteral("style 1")}));

    // Without a view the perspective is neither reported nor flipped.
    display.view_ = false;
    // Signals left over from the toggles above would hide whether the activation without a view
    // sends one.
    spy.clear();
    page->setActive(true);
    EXPECT_TRUE(spy.isEmpty());
    page->onStatusToggled(kelvor::MainWindow::PerspectiveView, true);
    // The value was false before the call, so a flip would show as true.
    EXPECT_FALSE(display.perspective_);

    // The display's own changes are reported.
    page->onSelectionStyleChanged(false);
    page->onGridSnapChanged(true);
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(0), (QList<QVariant>{kelvor::MainWindow::SurfaceSelection, false}));
    EXPECT_EQ(spy.at(1), (QList<QVariant>{kelvor::MainWindow::GridSnap, true}));
    page->display_ = nullptr;
}

TEST_F(PageTest, DockingHidesTheControlPanelAndWheelFocusIsCleared)
{
    auto* page = new TestTilePage(QStringLiteral("Doc"));
    // The splitter and its control panel are in place before the page is added, because docking is
    // what hides the panel.
    page->splitter_ = new kelvor::PageSplitter(QString(), page);
    auto* panel = new QWidget(page->splitter_);
    page->splitter_->setControlPanel(panel);
    window_->addPage(page);
    EXPECT_TRUE(panel->isHidden());
    EXPECT_TRUE(page->getKelvorDock()->canShowMenu());

    struct Case {
        Qt::FocusPolicy before;
        Qt::FocusPolicy after;
    };
    // Only WheelFocus changes. StrongFocus still takes the focus by tab and click but not by the
    // wheel, and the weaker policies must not be raised to it.
    const Case cases[] = {{Qt::WheelFocus, Qt::StrongFocus}, {Qt::StrongFocus, Qt::StrongFocus},
                          {Qt::ClickFocus, Qt::ClickFocus}, {Qt::NoFocus, Qt::NoFocus}};
    for (const Case& c : cases) {
        QWidget top;
        auto* child = new QWidget(&top);
        // The third level shows that the call goes down the whole tree and not just to the direct
        // children.
        auto* grandchild = new QWidget(child);
        for (QWidget* w : {&top, child, grandchild})
            w->setFocusPolicy(c.before);
        Page::clearMouseWheelFocusPolicy(&top);
        for (QWidget* w : {&top, child, grandchild})
            EXPECT_EQ(w->focusPolicy(), c.after) << int(c.before);
    }
}

// Packs the entries as a drag carries them: one serialized string after another, with no count in
// front, so an empty list gives an empty payload. The caller owns the result.
QMimeData* dragData(const QStringList& entries)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    for (const QString& e : entries)
        out << e;
    auto* data = new QMimeData;
    data->setData(Page::dragFormat(), bytes);
    return data;
}

TEST_F(PageTest, DropsRunProjectAndPlotCommands)
{
    struct Case {
        QStringList entries;
        bool cancelNaming;
        QStringList project;
        QStringList plot;
        bool skipsTree;
    };
    const QString call = QStringLiteral("console program call \"a.dat\"");
    // The leading "workspace plot" or "workspace program gui" is cut off and the rest goes to the
    // matching module. "workspace plot item create domain" names no plot, so one is asked for and
    // the command becomes "\"Plot1\" item create domain"; a command that already has "Plot2" keeps
    // it. The tree update is skipped exactly in the cases where a command runs, for either module.
    const Case cases[] = {
        {{QStringLiteral("workspace plot item create domain")}, false, {},
         {QStringLiteral("\"Plot1\" item create domain")}, true},
        {{QStringLiteral("workspace program gui workspace create data-file")}, false,
         {QStringLiteral("workspace create data-file")}, {}, true},
        {{QStringLiteral("workspace plot \"Plot2\" item delete")}, false, {},
         {QStringLiteral("\"Plot2\" item delete")}, true},
        // The first entry that names a project or plot command acts, not the last one read.
        {{call, QStringLiteral("workspace program gui workspace open plot \"P\""),
          QStringLiteral("workspace program gui workspace create plot")},
         false, {QStringLiteral("workspace open plot \"P\"")}, {}, true},
        // Cancelled naming: nothing runs.
        {{QStringLiteral("workspace plot item create domain")}, true, {}, {}, false},
        // Neither a project nor a plot command: nothing runs.
        {{call}, false, {}, {}, false},
        {{QStringLiteral("workspace gui-is-not-a-prefix quit")}, false, {}, {}, false},
    };
    // The source has to be a widget, or the drop would be refused before its entries mattered.
    auto* source = new QWidget(window_);
    source_ = source;
    for (const Case& c : cases) {
        TestTilePage* page = addTile(QStringLiteral("Doc"));
        // Both modules serve all the cases, so what the previous drop recorded has to be cleared
        // first.
        project_->commands_.clear();
        project_->skipTreeUpdate_ = false;
        plots_->commands_.clear();
        plots_->cancel_ = c.cancelNaming;
        // The event does not own its mime data, so the data has to outlive the dropEvent call.
        std::unique_ptr<QMimeData> data(dragData(c.entries));
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        page->dropEvent(&drop);
        EXPECT_EQ(project_->commands_, c.project) << c.entries.join('|').toStdString();
        EXPECT_EQ(plots_->commands_, c.plot) << c.entries.join('|').toStdString();
        EXPECT_EQ(project_->skipTreeUpdate_, c.skipsTree) << c.entries.join('|').toStdString();
    }
}

TEST_F(PageTest, OnlyDragsFromThisProgramAreTaken)
{
    TestTilePage* page = addTile(QStringLiteral("Doc"));
    auto* widget = new QWidget(window_);
    QObject notAWidget;
    struct Case {
        QObject* source;
        QStringList entries;
        bool accepted;
    };
    const QString create = QStringLiteral("workspace program gui workspace create data-file");
    // Two conditions have to hold: the source is a widget of this program, and at least one entry
    // is a command the page can run. A null source is what a drag from another program gives, and
    // a QObject that is no widget is refused in the same way.
    const Case cases[] = {
        {widget, {create}, true},
        {widget, {QStringLiteral("console program call \"a.dat\""), create}, true},
        {widget, {QStringLiteral("console program call \"a.dat\"")}, false},
        {nullptr, {create}, false},
        {&notAWidget, {create}, false},
    };
    for (const Case& c : cases) {
        source_ = c.source;
        std::unique_ptr<QMimeData> data(dragData(c.entries));
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, data.get(), Qt::LeftButton,
                              Qt::NoModifier);
        // The event starts out refused, so an accepted state afterwards can only come from the
        // page's handler.
        enter.setDropAction(Qt::IgnoreAction);
        enter.ignore();
        page->dragEnterEvent(&enter);
        EXPECT_EQ(enter.isAccepted(), c.accepted) << c.entries.join('|').toStdString();

        project_->commands_.clear();
        // The drop is sent even where the drag was refused, to show that dropEvent checks for
        // itself and does not rely on dragEnterEvent having run.
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        page->dropEvent(&drop);
        EXPECT_EQ(project_->commands_.size(), c.accepted ? 1 : 0);
    }
}

// The handler itself, as the application's event dispatch would show its message in a box.
TEST_F(PageTest, ADropWithoutEntriesIsAnError)
{
    TestTilePage* page = addTile(QStringLiteral("Doc"));
    // The page is a widget and so a valid source, which lets the drop get as far as its empty
    // entry list.
    source_ = page;
    std::unique_ptr<QMimeData> data(dragData({}));
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    // The exception is caught by hand because its message is compared too, not just its type.
    try {
        page->dropEvent(&drop);
        FAIL() << "no exception";
    } catch (const ::Exception& e) {
        EXPECT_STREQ(e.what(), "DropEvent should not happen in Page");
    }
    // The error has to come before any command reaches the project module.
    EXPECT_TRUE(project_->commands_.isEmpty());
}

} // namespace
