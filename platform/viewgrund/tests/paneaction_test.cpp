// Pane actions, offscreen: the list of existing actions in creation order, and a created
// pane's page made once, docked in the main window, told of its dock, announced, activated and
// shown again on every trigger.
#include "viewgrund/src/paneaction.h"

#include "viewgrund/src/application.h"
#include "viewgrund/src/ipage.h"
#include "viewgrund/src/kelvordockwidget.h"
#include "viewgrund/src/mainwindow.h"
#include "viewgrund/tests/suiteapplication.h"

#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

namespace {

using namespace kelvor;

class Panes : public ::testing::Test {
protected:
    // Widgets and actions need a running application, so one is started before the first test of
    // the suite and shared by all its tests.
    static void SetUpTestSuite() { suite_.start("paneaction_test"); }
    static void TearDownTestSuite() { suite_.stop(); }
    static inline guitest::SuiteApplication<Application> suite_;
};

// A page that is its own widget and logs the calls whose order the tests check.
class ModelPage : public QWidget, public IPage {
public:
    QString getTypeName() const override { return QStringLiteral("Model"); }
    QList<QAction*> getToolbarActionList() override { return {}; }
    QWidget* getWidget() override { return this; }
    // The dock is read from the parent, so it is null until the page has been put directly into a
    // dock.
    QDockWidget* getDock() override { return qobject_cast<QDockWidget*>(parentWidget()); }
    KelvorDockWidget* getKelvorDock() const override
    {
        return qobject_cast<KelvorDockWidget*>(parentWidget());
    }
    void finishConstruction() override
    {
        IPage::finishConstruction();
        log_ << "finished";
    }
    // Logs what the page can see at this moment: "docked" appears only if the page already sits in
    // its dock when it is told of it.
    void useDockWidget() override { log_ << (getKelvorDock() ? "docked" : "no dock"); }
    void activateMe() override {}
    void modifiedChanged(bool) override {}
    void titleChanged(const QString&) override {}
    void hasBeenActivated(IPage*) override { log_ << "activated"; }
    void hasBeenDeactivated() override {}
    void copyAvailable(bool) override {}
    void undoAvailable(bool) override {}
    void toggleStatus(int, bool) override {}
    QStringList log_;
};

TEST_F(Panes, ListHoldsTheExistingActionsInCreationOrder)
{
    // The list is shared by the whole program, so this holds only if no earlier test left an
    // action behind.
    EXPECT_TRUE(PaneAction::getList().isEmpty());
    auto* a = new CreatePaneAction("Model", nullptr, nullptr, nullptr);
    auto* b = new CreatePaneAction("Project", nullptr, nullptr, nullptr);
    EXPECT_EQ(PaneAction::getList(), (QList<PaneAction*>{a, b}));
    EXPECT_EQ(b->name(), QStringLiteral("Project"));
    delete a;
    EXPECT_EQ(PaneAction::getList(), QList<PaneAction*>{b});
    // A factory without a page leaves no dock.
    b->trigger();
    EXPECT_EQ(b->getDock(), nullptr);
    delete b;
    EXPECT_TRUE(PaneAction::getList().isEmpty());
}

TEST_F(Panes, CreatedPaneIsDockedActivatedAndRaisedOnce)
{
    MainWindow window;
    window.show();
    int made = 0;
    ModelPage* page = nullptr;
    // The factory captures the counter and the page pointer by reference, so both are declared
    // before the action and outlive it.
    CreatePaneAction action(
        "Model",
        [&]() -> IPage* {
            ++made;
            page = new ModelPage;
            return page;
        },
        &window, nullptr);
    QList<IPage*> announced;
    QObject::connect(&action, &CreatePaneAction::pageCreated,
                     [&](IPage* p) { announced << p; });
    EXPECT_EQ(action.getDock(), nullptr);

    action.trigger();
    ASSERT_EQ(made, 1);
    auto* dock = qobject_cast<KelvorDockWidget*>(action.getDock());
    // Stops the test here, since the lines below dereference the dock.
    ASSERT_NE(dock, nullptr);
    EXPECT_EQ(dock->getPage(), page);
    EXPECT_EQ(dock->parentWidget(), &window);
    EXPECT_EQ(window.dockWidgetArea(dock), Qt::RightDockWidgetArea);
    // The order matters: the page finishes its construction first, is told of its dock second, and
    // is activated last.
    EXPECT_EQ(page->log_, (QStringList{"finished", "docked", "activated"}));
    EXPECT_EQ(announced, QList<IPage*>{page});
    EXPECT_EQ(IPage::getActivePage(), page);
    EXPECT_TRUE(dock->isVisible());

    // A hidden dock must come back on the next trigger without the factory running again.
    dock->hide();
    action.trigger();
    EXPECT_EQ(made, 1);
    EXPECT_TRUE(dock->isVisible());
    // Asking for the page directly returns the existing one and announces nothing, so the list
    // still holds one entry.
    EXPECT_EQ(action.createPage(), page);
    EXPECT_EQ(announced.size(), 1);
}

} // namespace
