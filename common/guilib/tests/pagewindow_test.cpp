// The main window's page plumbing, offscreen, in the test main window: where docks go, the
// console tab that follows the active page, the Edit menu, the context tool bar, the status
// toggles and the Options entry.
#include "guilib/src/kelvormainwindow.h"

#include "guihost/src/testmainwindow.h"

#include "guilib/src/kelvorapplication.h"
#include "viewgrund/tests/suiteapplication.h"
#include "viewgrund/src/kelvordockwidget.h"
#include "viewgrund/src/optionsdialog.h"
#include "viewgrund/src/pagesplitter.h"

#include <QtWidgets/QAction>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>

#include <gtest/gtest.h>

using namespace kelvorxd;
using namespace kelvorxd::test;

namespace {

class PageWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { suite_.start("pagewindow_test"); }
    static void TearDownTestSuite() { suite_.stop(); }
    void SetUp() override
    {
        window_ = new TestMainWindow;
        console_ = new TestConsolePage(QStringLiteral("Console"), QStringLiteral("Console"));
        console_->addToolbarAction(QStringLiteral("Clear"));
        record_ = new TestConsolePage(QStringLiteral("State Record"),
                                      QStringLiteral("State Record"));
        tile_ = new TestTilePage(QStringLiteral("Doc"));
        tile_->addToolbarAction(QStringLiteral("Run"));
        window_->addPage(console_);
        window_->addPage(record_);
        window_->addPage(tile_);
    }
    void TearDown() override
    {
        delete window_;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    static inline guitest::SuiteApplication<KelvorApplication> suite_;
    TestMainWindow* window_ = nullptr;
    TestConsolePage* console_ = nullptr;
    TestConsolePage* record_ = nullptr;
    TestTilePage* tile_ = nullptr;
};

TEST_F(PageWindowTest, ConsoleTabPagesBecomeTabsAndTheRestTiles)
{
    QTabWidget* tabs = window_->getConsoleTabs();
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->widget(0), console_->getDock());
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("State Record"));
    EXPECT_EQ(console_->getKelvorDock()->layoutArea(), QStringLiteral("Console"));
    EXPECT_EQ(window_->getWorkspace()->indexOf(tile_->getDock()), 0);
    EXPECT_TRUE(tile_->getKelvorDock()->inTiledViewer());

    // The dock to start in, and the fallback.
    EXPECT_TRUE(kelvor::KelvorDockWidget::getLargest(QStringLiteral("Console"), QString()));
    EXPECT_EQ(kelvor::KelvorDockWidget::getLargest(QStringLiteral("Console"),
                                                   QStringLiteral("State Record")),
              record_->getKelvorDock());
    EXPECT_TRUE(kelvor::KelvorDockWidget::getLargest(QString(), QString()));
    EXPECT_EQ(kelvor::KelvorDockWidget::getLargest(QStringLiteral("Nowhere"), QString()),
              nullptr);

    // Hiding a console tab takes it out of the tab area; a tile stays until there is a
    // workspace to take it from.
    Q_EMIT record_->getKelvorDock()->hideDockWidget(record_->getKelvorDock());
    EXPECT_EQ(tabs->count(), 1);
    EXPECT_EQ(tabs->indexOf(record_->getDock()), -1);
    Q_EMIT tile_->getKelvorDock()->hideDockWidget(tile_->getKelvorDock());
    EXPECT_EQ(window_->getWorkspace()->indexOf(tile_->getDock()), 0);
}

TEST_F(PageWindowTest, ActivationFrontsTheTabAndFillsTheContextToolBar)
{
    QTabWidget* tabs = window_->getConsoleTabs();
    record_->activate();
    EXPECT_EQ(tabs->currentIndex(), 1);
    console_->activate();
    EXPECT_EQ(tabs->currentIndex(), 0);
    // The page's actions, then the stretching end of the bar.
    auto contextActions = [this]() {
        QList<QAction*> list = window_->getContextToolBar()->actions();
        EXPECT_FALSE(list.isEmpty());
        if (!list.isEmpty())
            list.removeLast();
        return list;
    };
    EXPECT_EQ(contextActions(), console_->getToolbarActionList());
    // Choosing a tab activates its page.
    tabs->setCurrentIndex(1);
    EXPECT_EQ(kelvor::IPage::getActivePage(), record_);
    EXPECT_TRUE(contextActions().isEmpty());
    tile_->activate();
    EXPECT_EQ(contextActions(), tile_->getToolbarActionList());
    EXPECT_FALSE(console_->isActive());
}

TEST_F(PageWindowTest, EditMenuFollowsTheActivePage)
{
    struct Case {
        kelvor::IPage* page;
        bool copy;
    };
    const Case cases[] = {{nullptr, false}, {console_, true}, {tile_, false}, {record_, true}};
    for (const Case& c : cases) {
        if (c.page)
            c.page->activate();
        else if (kelvor::IPage* active = kelvor::IPage::getActivePage())
            active->setActive(false);
        window_->onEditMenuAboutToShow();
        EXPECT_EQ(window_->getEditCopyAction()->isEnabled(), c.copy);
        EXPECT_EQ(window_->getEditSelectAllAction()->isEnabled(), c.copy);
        // Undo needs the kernel input's undo status, which is off; pages neither cut nor paste.
        EXPECT_FALSE(window_->getEditUndoAction()->isEnabled());
        EXPECT_FALSE(window_->getEditCutAction()->isEnabled());
        EXPECT_FALSE(window_->getEditPasteAction()->isEnabled());
    }

    // A page that loses its selection turns Copy off and the window says so.
    console_->activate();
    int announced = 0;
    QObject::connect(window_, &KelvorMainWindow::copyAvailable, [&announced]() { ++announced; });
    Q_EMIT console_->copyAvailable(false);
    EXPECT_FALSE(window_->getEditCopyAction()->isEnabled());
    Q_EMIT console_->copyAvailable(true);
    EXPECT_TRUE(window_->getEditCopyAction()->isEnabled());
    // A page no longer active does not drive it.
    tile_->activate();
    Q_EMIT console_->copyAvailable(true);
    EXPECT_FALSE(window_->getEditCopyAction()->isEnabled());
    EXPECT_EQ(announced, 3); // two changes and the activation
}

TEST_F(PageWindowTest, StatusTogglesShowWhatTheActivePageHandles)
{
    tile_->setHandledStatus(kelvor::MainWindow::FloatingNav);
    tile_->activate();
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(window_->getStatusToggle(i)->isHidden(), i != 0) << i;
    QToolButton* nav = window_->getStatusToggle(0);
    EXPECT_TRUE(nav->isChecked()); // Alt is not held
    Q_EMIT tile_->toggleStatus(0, false);
    EXPECT_FALSE(nav->isChecked());
    console_->activate();
    EXPECT_TRUE(nav->isHidden());
    // The deactivated page no longer drives the button.
    Q_EMIT tile_->toggleStatus(0, true);
    EXPECT_FALSE(nav->isChecked());
}

TEST_F(PageWindowTest, OptionsEntryAnnouncesTheDialogBeforeItRuns)
{
    kelvor::OptionsDialogHook* hook = kelvor::OptionsDialogHook::global_;
    ASSERT_TRUE(hook);
    QList<kelvor::OptionsDialog*> announced;
    QObject::connect(hook, &kelvor::OptionsDialogHook::optionsDialog, window_,
                     [&announced](kelvor::OptionsDialog* d) { announced << d; });
    kelvor::OptionsDialog* ran = nullptr;
    int tabsWhenRun = -1;
    KelvorMainWindow::optionsRunner_ = [&](kelvor::OptionsDialog* dialog) {
        ran = dialog;
        tabsWhenRun = announced.size();
    };
    window_->getOptionsAction()->trigger();
    KelvorMainWindow::optionsRunner_ = nullptr;
    ASSERT_EQ(announced.size(), 1);
    EXPECT_EQ(announced.first(), ran);
    EXPECT_EQ(tabsWhenRun, 1);
}

} // namespace
