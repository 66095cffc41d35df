// The project pane, offscreen, in the test main window over the fake engine with a fake clock:
// the refresh and its status labels (pauses, cycling, times, the skipped refresh), the section
// and keyword filter, the expansion and watch state kept for the project file, tabs and their
// direction, and the settings.
#include "guilib/src/projectpage.h"

#include "guihost/src/fakeprogram.h"
#include "guihost/src/stubmodules.h"
#include "guihost/src/testmainwindow.h"

#include "guilib/src/checklist.h"
#include "guilib/src/kelvorapplication.h"
#include "guilib/src/projecttreewidget.h"
#include "guiengine/src/guiprogram.h"
#include "viewgrund/src/filelistmodel.h"
#include "viewgrund/src/kelvordockwidget.h"
#include "viewgrund/src/kelvortoolbutton.h"
#include "viewgrund/tests/suiteapplication.h"

#include <QtCore/QTimer>
#include <QtGui/QContextMenuEvent>
#include <QtGui/QStandardItemModel>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QTreeView>

#include "guilib/tests/qstringprint.h"

#include <gtest/gtest.h>

#include <memory>

using namespace kelvorxd;
using namespace kelvorxd::test;
using kelvor::ProjectTreeItem;

namespace {

// Each test gets its own fake program, window, module and page, while the application object is
// shared by the whole suite. The page reads its time and its engine through static members, so
// SetUp points those at this fixture and TearDown has to clear them again.
class ProjectPageTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { suite_.start("projectpage_test"); }
    static void TearDownTestSuite() { suite_.stop(); }
    void SetUp() override
    {
        // The lambda holds this fixture's address in a static member. TearDown resets it, or the
        // next caller would read now_ from a destroyed fixture.
        ProjectPage::clock_ = [this] { return now_; };
        GuiProgram::global_->setProgram(&program_);
        window_ = std::make_unique<TestMainWindow>();
        project_ = std::make_unique<ProjectModule>();
        // Blanks in a key become levels of the tree: "ball property density" ends up as ball,
        // property and the leaf "density :  2000". The "|#|" joins words within one level instead,
        // so "ball prop|#|x" is a single leaf "prop x" directly under ball.
        kernel().modelState_[QStringLiteral("ball velocity")] = QStringList{"1.5"};
        kernel().modelState_[QStringLiteral("ball property density")] = QStringList{"2000"};
        kernel().modelState_[QStringLiteral("ball prop|#|x")] = QStringList{"1"};
        kernel().modelState_[QStringLiteral("zone count")] = QStringList{"7"};
        // The first string is the value shown in the row ("echo :  on"); the second does not
        // appear in the row text.
        kernel().programState_[QStringLiteral("echo")] = QStringList{"on", "Echo"};
        makePage();
    }
    void TearDown() override
    {
        // The page goes first, while the module, the window and the program it was built on still
        // exist.
        page_.reset();
        project_.reset();
        window_.reset();
        GuiProgram::global_->setProgram(nullptr);
        ProjectPage::clock_ = nullptr;
        // Objects given to deleteLater() would otherwise wait for some later event loop. Flushing
        // them here destroys them while program_ is still alive and keeps them out of the next
        // test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void makePage()
    {
        // Assigning the new page directly would construct it before the old one was deleted. The
        // explicit reset keeps two pages from existing at once, which matters when a test rebuilds
        // the page to see what its settings kept.
        page_.reset();
        page_ = std::make_unique<ProjectPage>(nullptr);
    }
    FakeKernel& kernel() { return program_.kernel(); }
    ProjectTreeModel* model() { return page_->model(); }
    QString last() const { return page_->lastLabel()->text(); }
    // Looks only at the row's own flag under its parent. A row below a hidden ancestor can still
    // answer false here, which is why visible() stops descending at a hidden row.
    bool hidden(const ProjectTreeItem* node) const
    {
        return page_->ntv()->isRowHidden(node->childNumber(), page_->model()->indexOf(node->parent()));
    }
    // The column-0 texts of the rows not hidden, depth first (hidden rows hide their subtree).
    QStringList visible(const ProjectTreeItem* node, int depth = 0) const
    {
        QStringList out;
        for (int r = 0; r < node->childCount(); ++r) {
            const ProjectTreeItem* c = node->child(r);
            if (hidden(c))
                continue;
            // Two blanks per level, so a section has no indent, "  ball" is one level down and "
            // velocity :  1.5" two.
            out << QString(depth * 2, QLatin1Char(' ')) + c->data(0).toString();
            out += visible(c, depth + 1);
        }
        return out;
    }
    // Replaces the whole selection: a section missing from values is unchecked, so an empty list
    // unchecks them all. Entries are matched by the string stored under Qt::UserRole + 1, and row
    // 0 is left as it is. The tests call filterTree() afterwards to apply the result.
    void setChecked(const QStringList& values)
    {
        QStandardItemModel* m = page_->checkList()->checkModel();
        for (int r = 1; r < m->rowCount(); ++r)
            m->item(r)->setCheckState(values.contains(m->item(r)->data(Qt::UserRole + 1).toString())
                                          ? Qt::Checked
                                          : Qt::Unchecked);
    }

    static inline guitest::SuiteApplication<KelvorApplication> suite_;
    // Milliseconds, moved only by the tests, so elapsed times come out exact: adding 12000 reads
    // as 12 s.
    qint64 now_ = 1000000;
    // Declared before the window, module and page because members are destroyed in reverse order,
    // so the program outlives them even without TearDown.
    FakeProgram program_;
    std::unique_ptr<TestMainWindow> window_;
    std::unique_ptr<ProjectModule> project_;
    std::unique_ptr<ProjectPage> page_;
};

TEST_F(ProjectPageTest, RefreshLabels)
{
    EXPECT_EQ(last(), "Last Refresh: Inactive (not cycling)");
    page_->onMyPeriodicUpdate(); // fills the branches
    EXPECT_EQ(last(), "Last Refresh: Inactive (not cycling)");
    EXPECT_GT(model()->modelItem()->childCount(), 0);

    // A cycle with the pause on: paused on the next tick; its end refreshes at once.
    ASSERT_TRUE(page_->cyclePause());
    // The kernel's own flag and the notification to the page are separate in the fake. The flag is
    // set first so that the page finds the kernel already in the state it is told about.
    kernel().inCycle_ = true;
    page_->engineCycling(true);
    // The tool tip names what a click would do next, so it offers to resume while the refresh is
    // paused.
    EXPECT_EQ(page_->pauseButton()->toolTip(), "Resume automatic refresh");
    page_->onMyPeriodicUpdate();
    EXPECT_EQ(last(), "Last Refresh: Paused");
    // Counted after the paused tick, so the one extra call expected below can only come from
    // engineCycling(false), with no tick in between.
    const int calls = kernel().modelStateCalls_;
    kernel().inCycle_ = false;
    page_->engineCycling(false);
    EXPECT_EQ(kernel().modelStateCalls_, calls + 1);
    EXPECT_EQ(page_->pauseButton()->toolTip(),
              "Pause automatic refresh of Model State and Program Settings");

    // Without the pause the tree refreshes while cycling; a tick that refreshes nothing shows
    // the time since the last real refresh.
    page_->cyclePause(false);
    kernel().inCycle_ = true;
    page_->engineCycling(true);
    // The clock has not moved since the start of the test, so whichever earlier call refreshed
    // last, the label has to count exactly these 12000 ms.
    now_ += 12000;
    page_->onMyPeriodicUpdate();
    EXPECT_EQ(last(), "Last Refresh: 12 s ago");

    // Refresh times: rounded up, orange from 3 to 5 s, red above, hidden at 2 s or less.
    kernel().inCycle_ = false;
    const struct {
        qint64 ms;
        bool shown;
        const char* text;
        const char* style;
    } times[] = {
        {3200, true, "Refresh Time: 4 s", "QPushButton {color: orange;}"},
        {7000, true, "Refresh Time: 7 s", "QPushButton {color: red;}"},
        {2000, false, "", ""},
    };
    for (const auto& t : times) {
        // The clock advances inside the kernel's answer, so the page sees the refresh itself as
        // taking t.ms. With 3200 ms the label rounds up to 4 s and is orange, 7000 ms gives a red
        // 7 s, and 2000 ms leaves the label hidden.
        kernel().onModelState_ = [this, &t] { now_ += t.ms; };
        // Marks the model as changed so that the tick really queries the kernel; a tick without a
        // refresh would have no duration to measure.
        model()->changed(true);
        page_->onMyPeriodicUpdate();
        // The page itself is never shown in this test, so isVisible() would be false throughout.
        // isVisibleTo() asks whether the label would appear if the page did.
        EXPECT_EQ(page_->howLongLabel()->isVisibleTo(page_.get()), t.shown) << t.ms;
        if (t.shown) {
            EXPECT_EQ(page_->howLongLabel()->text(), t.text);
            EXPECT_EQ(page_->howLongLabel()->styleSheet(), t.style);
        }
    }
    // The callback refers to the loop's t, which no longer exists after the loop.
    kernel().onModelState_ = nullptr;
}

TEST_F(ProjectPageTest, ManualRefreshWhilePausedAndTheSkippedRefresh)
{
    page_->onMyPeriodicUpdate();
    page_->onPauseButton();
    EXPECT_TRUE(model()->pause());
    int calls = kernel().modelStateCalls_;
    // A refresh by hand works during a pause and does not lift it: the tick that follows must
    // leave the count where it is.
    page_->onRefreshButton();
    EXPECT_EQ(kernel().modelStateCalls_, calls + 1);
    EXPECT_TRUE(model()->pause());
    page_->onMyPeriodicUpdate();
    EXPECT_EQ(kernel().modelStateCalls_, calls + 1);
    // Resuming refreshes at once, which is why the count reaches calls + 2 without another tick.
    page_->onPauseButton();
    EXPECT_FALSE(model()->pause());
    EXPECT_EQ(kernel().modelStateCalls_, calls + 2);

    // After a plot from the tree exactly one refresh is skipped.
    project_->skipNextTreeUpdate();
    calls = kernel().modelStateCalls_;
    // Given once for both ticks. The first tick is swallowed and the second still refreshes, so
    // the skip postpones the change instead of losing it.
    model()->changed(true);
    page_->onMyPeriodicUpdate();
    EXPECT_EQ(kernel().modelStateCalls_, calls);
    page_->onMyPeriodicUpdate();
    EXPECT_EQ(kernel().modelStateCalls_, calls + 1);
}

// While the tree's context menu runs the periodic refresh leaves the tree alone; a tree update
// that reaches it meanwhile and removes the entry's row leaves the chosen entry inert.
TEST_F(ProjectPageTest, TheTreesContextMenuHoldsTheRefreshAndOutlivesItsRow)
{
    page_->onMyPeriodicUpdate();
    ProjectTreeWidget* tree = page_->ntv();
    tree->resize(400, 300);
    tree->show();
    ProjectTreeItem* ball = model()->modelItem()->child(0);
    ASSERT_EQ(ball->data(0).toString(), "ball");
    QModelIndex velocity;
    // The column text carries the value too ("velocity :  1.5"), hence the prefix comparison.
    for (int r = 0; r < ball->childCount(); ++r)
        if (ball->child(r)->data(0).toString().startsWith("velocity"))
            velocity = model()->indexOf(ball->child(r));
    ASSERT_TRUE(velocity.isValid());
    // The menu is requested below with the keyboard reason, so the row is made current instead of
    // being clicked.
    tree->selectionModel()->setCurrentIndex(velocity, QItemSelectionModel::ClearAndSelect);

    // The engine's state loses the value.
    kernel().modelState_.remove(QStringLiteral("ball velocity"));
    const int calls = kernel().modelStateCalls_;
    bool openWhileRunning = false;
    bool ran = false;
    // Sending the context menu event blocks until the menu closes, so the checks have to run from
    // the menu's own event loop. A failed ASSERT leaves only this lambda, and the ran flag tested
    // at the end shows whether the rest was reached.
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_TRUE(menu);
        openWhileRunning = tree->menuOpen();
        // With a change pending this tick would normally query the kernel. The unchanged count
        // shows that the open menu holds it back.
        model()->changed(true);
        page_->onMyPeriodicUpdate();
        EXPECT_EQ(kernel().modelStateCalls_, calls);
        // A tree update posted meanwhile, then the user's choice.
        QMetaObject::invokeMethod(
            tree,
            [&] {
                // Calls the update directly, past the page's check for an open menu, so the row
                // vanishes while its menu is still up. Queued calls run in the order they were
                // posted, so this happens before the entry is triggered.
                updateTree(model(), model()->modelItem(), kernel().modelState_, tree,
                           model()->items());
            },
            Qt::QueuedConnection);
        // The menu pointer is copied because it is local to the timer's lambda, which has returned
        // by the time this runs. The variables taken by reference belong to the test body, which
        // is still waiting in sendEvent().
        QMetaObject::invokeMethod(
            menu,
            [&, menu] {
                ran = true;
                for (QAction* a : menu->actions())
                    if (a->text() == "Watch")
                        a->trigger();
                // Ends the menu's event loop and lets sendEvent() return.
                menu->close();
            },
            Qt::QueuedConnection);
    });
    QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(10, 10),
                            tree->mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(tree, &event);
    EXPECT_TRUE(openWhileRunning);
    EXPECT_TRUE(ran);
    EXPECT_FALSE(tree->menuOpen());
    // The chosen entry was triggered after its row had gone, so no watch was added.
    EXPECT_TRUE(model()->watch().isEmpty());
    // Once it has closed the refresh runs again.
    page_->onMyPeriodicUpdate();
    EXPECT_EQ(kernel().modelStateCalls_, calls + 1);
}

TEST_F(ProjectPageTest, FilterBySectionAndKeyword)
{
    page_->onMyPeriodicUpdate();
    ProjectTreeItem* root = model()->rootItem();
    setChecked({});
    page_->filterTree();
    for (int r = 0; r < 7; ++r)
        EXPECT_TRUE(hidden(root->child(r))) << r;

    setChecked({"Project", "Model State", "Program Settings", "Watch"});
    // Every term has to match somewhere along the path of names, in any order and regardless of
    // case: "vel Ball" finds ball, velocity. A quoted phrase may run across levels, so "ball prop"
    // matches both ball, property and ball, prop x, and adding density keeps only the former. The
    // ancestors of a match are shown with it.
    const struct {
        QString filter;
        QStringList rows;
    } cases[] = {
        {"vel Ball", {"Model State :  --", "  ball", "    velocity :  1.5"}},
        {"\"ball prop\"",
         {"Model State :  --", "  ball", "    property", "      density :  2000", "    prop x :  1"}},
        {"\"ball prop\" density", {"Model State :  --", "  ball", "    property", "      density :  2000"}},
        // Only names take part: "1.5" is a value.
        {"1.5", {}},
        {"\"\"",
         {"Project :  --", "", "Model State :  --", "  ball", "    property", "      density :  2000",
          "    prop x :  1", "    velocity :  1.5", "  zone", "    count :  7", "",
          "Program Settings", "  echo :  on", "", "Watch"}},
    };
    for (const auto& c : cases) {
        page_->filterEdit()->setText(c.filter);
        page_->filterTree();
        EXPECT_EQ(visible(root), c.rows) << c.filter.toStdString();
    }
    // A leaf of an unchecked section never shows its ancestors.
    setChecked({"Project", "Program Settings", "Watch"});
    // The only velocity lies under Model State, which was just left unchecked, so the match must
    // not bring back ball or the section.
    page_->filterEdit()->setText("velocity");
    page_->filterTree();
    EXPECT_TRUE(visible(root).isEmpty());
}

TEST_F(ProjectPageTest, ExpansionAndWatchesForTheProjectFile)
{
    page_->onMyPeriodicUpdate();
    ProjectTreeWidget* tree = page_->ntv();
    tree->collapseAll();
    tree->expand(model()->modelIndex());
    tree->expand(model()->index(0, 0, model()->modelIndex()));
    const QStringList expanded = page_->getExpanded();
    EXPECT_EQ(expanded, QStringList({"Model State", "ball"}));

    // Opening everything first proves that restoring also collapses the rows that are not in the
    // list.
    tree->expandAll();
    page_->setExpanded(expanded);
    // setExpanded() only stores the list; this call applies it to the tree and empties expanded_.
    page_->resolveExpanded(false);
    EXPECT_EQ(page_->getExpanded(), expanded);
    EXPECT_TRUE(page_->expanded_.isEmpty());

    tree->expandAll();
    // The unknown name comes first, and then not even the existing Model State after it is
    // expanded.
    page_->setExpanded({"nothing like it", "Model State"});
    page_->resolveExpanded(false);
    EXPECT_TRUE(page_->getExpanded().isEmpty());

    page_->setFiltered({"Watch"});
    page_->resolveExpanded(false);
    EXPECT_EQ(page_->getFiltered(), QStringList({"Watch"}));

    // Names differing only in case count as one watch and the first spelling stays. The value
    // reads "Restoring" for the time being.
    page_->setWatches({"a", "A"});
    EXPECT_EQ(page_->getWatches(), QStringList({"a"}));
    EXPECT_EQ(model()->watch().value("a"), QStringList({"Restoring"}));
    // Once there are watches, a further list is ignored: "b" is not added and "a" stays.
    page_->setWatches({"b"});
    EXPECT_EQ(page_->getWatches(), QStringList({"a"}));
    page_->setScale(1.5);
    EXPECT_EQ(page_->getScale(), 1.5);
}

TEST_F(ProjectPageTest, TabsAndSettings)
{
    auto* sets = new QWidget;
    auto* lower = new QWidget;
    // The two titles differ only in the case of one letter, yet the first widget stays hidden and
    // the second is shown. The null widget after them must be tolerated.
    page_->addTab(sets, "Model Sets");
    page_->addTab(lower, "Model sets");
    page_->addTab(nullptr, "none");
    EXPECT_FALSE(sets->isVisibleTo(page_.get()));
    EXPECT_TRUE(lower->isVisibleTo(page_.get()));
    EXPECT_EQ(lower->focusPolicy(), Qt::ClickFocus);

    auto* layout = qobject_cast<QBoxLayout*>(lower->parentWidget()->layout());
    ASSERT_NE(layout, nullptr);
    page_->resize(200, 600);
    // Qt holds back the resize event of a widget that is not shown, so it is sent by hand after
    // the resize.
    QResizeEvent tall(QSize(200, 600), QSize());
    QCoreApplication::sendEvent(page_.get(), &tall);
    EXPECT_EQ(layout->direction(), QBoxLayout::TopToBottom);
    page_->resize(400, 400);
    QResizeEvent square(QSize(400, 400), QSize());
    QCoreApplication::sendEvent(page_.get(), &square);
    // Equal sides already count as wide: only the clearly tall 200 by 600 page stacks its tabs.
    EXPECT_EQ(layout->direction(), QBoxLayout::LeftToRight);

    page_->cyclePause(false);
    page_->copyView(false);
    page_->ntv()->doubleClick(false);
    // The values must survive the page that set them, so a new page is built and asked.
    makePage();
    EXPECT_FALSE(page_->cyclePause());
    EXPECT_FALSE(page_->copyView());
    EXPECT_FALSE(page_->ntv()->doubleClick());
    EXPECT_FALSE(ProjectTreeModel::copyViewSource_());
    // The settings outlive the page, so they are put back for the other tests; RefreshLabels, for
    // one, relies on cyclePause() being on.
    page_->cyclePause(true);
    page_->copyView(true);
    page_->ntv()->doubleClick(true);
}

TEST_F(ProjectPageTest, ToolIconsAndBringingThePaneForward)
{
    // Every tool has both its icons in the resources.
    for (int t = 0; t < 7; ++t) {
        const QIcon icon =
            page_->createToolButton(ProjectPage::ToolType(t), false, page_.get())->icon();
        EXPECT_FALSE(icon.availableSizes(QIcon::Active).isEmpty()) << t;
        EXPECT_FALSE(icon.availableSizes(QIcon::Normal).isEmpty()) << t;
        EXPECT_NE(icon.pixmap(16, QIcon::Active).toImage(), icon.pixmap(16, QIcon::Normal).toImage())
            << t;
    }

    // onProjectPage (called by name) shows the pane's hidden dock and activates the page.
    ProjectPage* page = page_.release();
    kelvor::KelvorDockWidget* dock = window_->addPage(page);
    window_->show();
    dock->hide();
    page->setActive(false);
    // Looked up by name at run time, so renaming the method would still compile and fail only
    // here.
    ASSERT_TRUE(QMetaObject::invokeMethod(page, "onProjectPage"));
    EXPECT_TRUE(dock->isVisible());
    EXPECT_TRUE(page->isActive());
}

// The enabled states of the seven tools, one letter each: open, close, call, restore, remove,
// show in the file manager, show the project file; "1" on, "0" off.
QString tools(ProjectPage* page)
{
    QString out;
    // The position in the string is the ToolType value, so "0100100" means that just close and
    // remove are enabled.
    for (int t = 0; t < 7; ++t)
        out += page->toolButton(ProjectPage::ToolType(t))->isEnabled() ? '1' : '0';
    return out;
}

TEST_F(ProjectPageTest, FileTools)
{
    page_->fillToolbar();
    kelvor::FileListModel_DataFiles data(QStringLiteral("Data Files"), nullptr, 1);
    kelvor::FileListModel_SavedStates states(QStringLiteral("Saved States"), nullptr, 1);
    kelvor::FileListModel_Plots plots(QStringLiteral("Plots"), nullptr, 1);
    for (const char* p : {"/p/a.dat", "/p/b.dat", "/p/c.dat"})
        data.addFile(QString::fromLatin1(p));
    states.addFile(QStringLiteral("/s/one.sav"));
    states.addFile(QStringLiteral("/s/two.sav"));
    plots.addFile(QStringLiteral("Plot 1"));
    QTreeView* dataView = data.getView(nullptr);
    QTreeView* stateView = states.getView(nullptr);
    QTreeView* plotView = plots.getView(nullptr);
    page_->addTab(dataView, "Data Files");
    page_->addTab(stateView, "Saved States");
    page_->addTab(plotView, "Plots");
    // Shares the data model but is never added as a tab, so it shows that the model alone does not
    // enable open or call.
    QTreeView outside;
    outside.setModel(&data);
    QWidget* focus = nullptr;
    // Replaces the real keyboard focus, which is unreliable offscreen. It refers to a local
    // variable and is therefore cleared before the test ends.
    ProjectPage::focusSource_ = [&focus] { return focus; };
    const auto select = [](QTreeView* view, std::initializer_list<int> rows) {
        view->selectionModel()->clearSelection();
        for (int r : rows)
            view->selectionModel()->select(view->model()->index(r, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    };
    // The first saved state is now open and modified and the plot is open, while the data files
    // and the second state stay closed. The table below depends on these states.
    states.openFile(QStringLiteral("/s/one.sav"));
    states.fileHasBeenModified(QStringLiteral("/s/one.sav"));
    plots.openFile(QStringLiteral("Plot 1"));
    // Remove is on in every case, while call, restore and the file manager appear only with a
    // single row selected. The open plot offers close but no file manager.
    const struct {
        const char* what;
        QTreeView* view;
        std::initializer_list<int> rows;
        const char* states;
    } cases[] = {
        {"two closed data files", dataView, {0, 1}, "1000100"},
        {"one closed data file", dataView, {0}, "1010110"},
        {"one modified saved state", stateView, {0}, "0001110"},
        {"two saved states", stateView, {0, 1}, "0000100"},
        {"an open plot", plotView, {0}, "0100100"},
        {"a view outside the page", &outside, {0}, "0000100"},
    };
    for (const auto& c : cases) {
        select(c.view, c.rows);
        focus = c.view;
        page_->enableToolbarItems();
        EXPECT_EQ(tools(page_.get()), c.states) << c.what;
    }
    // The other views' selections go.
    select(dataView, {0});
    // Both views now have a selection; only the one with the focus may keep it.
    select(stateView, {0});
    focus = dataView;
    page_->enableToolbarItems();
    EXPECT_FALSE(stateView->selectionModel()->hasSelection());
    // The last digit was 0 in every case above because this tool follows the window's project path
    // and not the selection.
    window_->setProjectPath(QStringLiteral("/w/p.prj"));
    page_->enableToolbarItems();
    EXPECT_TRUE(page_->toolButton(ProjectPage::eShowProjectFile)->isEnabled());

    // A copy for the context tool bar follows the page's button.
    QToolBar bar;
    page_->addToContextToolBar(&bar);
    QList<kelvor::LocalGlobalToolButton*> copies = bar.findChildren<kelvor::LocalGlobalToolButton*>();
    ASSERT_EQ(copies.size(), 7);
    // Seven of the eleven actions bring a tool button; the other four do not.
    EXPECT_EQ(bar.actions().size(), 11);
    kelvor::LocalGlobalToolButton* call = page_->toolButton(ProjectPage::eCall);
    kelvor::LocalGlobalToolButton* copy = nullptr;
    for (auto* c : copies)
        if (c->toolTip() == "Call")
            copy = c;
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->isEnabled(), call->isEnabled());
    // Flipped from whatever state it was in, so the copy has to follow the change and not just
    // have started out equal.
    call->setEnabled(!call->isEnabled());
    EXPECT_EQ(copy->isEnabled(), call->isEnabled());

    // Remove: every selected file by its own path, though rows go in between.
    QSignalSpy removed(&data, &kelvor::FileListModel::removeRequested);
    // Removing a file shifts the rows below it. Once a.dat has gone, b.dat is row 0 and c.dat row
    // 1, so a loop over the old row numbers would take c.dat next and miss b.dat. The paths
    // therefore have to be collected before the first request.
    QObject::connect(&data, &kelvor::FileListModel::removeRequested, &data,
            [&data](const QString& p) { data.removeFile(p); });
    select(dataView, {0, 1, 2});
    focus = dataView;
    page_->onRemoveTool(false);
    ASSERT_EQ(removed.count(), 3);
    EXPECT_EQ(removed.at(0).at(0).toString(), "/p/a.dat");
    EXPECT_EQ(removed.at(2).at(0).toString(), "/p/c.dat");

    // The project file's folder in the file manager.
    QStringList started;
    // Records the command instead of starting a process, and reports success.
    ProjectTreeWidget::startDetached_ = [&started](const QString& program, const QStringList& args) {
        started << program + " " + args.join(' ');
        return true;
    };
    page_->onShowProjectFileTool(false);
    EXPECT_EQ(started.size(), 1);
    EXPECT_TRUE(started.value(0).startsWith("xdg-open "));
    // Without a project path the tool starts nothing, so the count stays at one.
    window_->setProjectPath(QString());
    page_->onShowProjectFileTool(false);
    EXPECT_EQ(started.size(), 1);
    ProjectTreeWidget::startDetached_ = nullptr;
    ProjectPage::focusSource_ = nullptr;

    // Without the page the context tool bar gets no button.
    page_.reset();
    QToolBar late;
    late.addAction(new ProjectToolAction(ProjectPage::eCall, &late));
    EXPECT_TRUE(late.findChildren<kelvor::LocalGlobalToolButton*>().isEmpty());
}

} // namespace
