// The Model pane's page and module, offscreen, in the test main window with the demo type and
// operation registered (and a type of the test that offers mouse modes and commands): the
// tool-bar list, the target data type and its connection, the context-menu list, current_,
// the deferred refresh around a running command, the refusal under a remote desktop, F1 while
// active, the control-panel entry in the splitter, and the destructor.
#include "guilib/src/modelpage.h"

#include "guihost/src/fakeprogram.h"
#include "guihost/src/testmainwindow.h"
#include "guiengine/src/guikernelinput.h"
#include "guiengine/src/guiprogram.h"
#include "guilib/src/guikernel.h"
#include "guilib/src/kelvorapplication.h"
#include "guilib/src/modelframe.h"
#include "guilib/src/modelmodule.h"
#include "guilib/tests/modelpanefixture.h"
#include "viewgrund/src/controlpanel.h"
#include "viewgrund/src/pagesplitter.h"
#include "viewgrund/tests/suiteapplication.h"
#include "viewshape/demo/demoball.h"
#include "viewshape/src/display.h"

#include "guilib/tests/qstringprint.h"

#include <QtTest/QTest>
#include <QtWidgets/QToolBar>

#include <gtest/gtest.h>

#include <memory>

using namespace kelvorxd;
using namespace kelvorxd::test;

namespace {

// The main window of the tests with native drawing unusable on demand.
class RemoteWindow : public TestMainWindow {
public:
    // The page asks the main window whether native drawing is unusable, so setting bad_ plays a
    // remote desktop without one being there.
    bool badRemote() const override { return bad_; }
    bool bad_ = false;
};

// Counts the help pages the page opens.
class HelpPage : public KelvorModelPage {
public:
    using KelvorModelPage::KelvorModelPage;
    // Records the page name instead of opening a help viewer, so a test can count the requests and
    // read the address asked for.
    void showContextHelp(const QString& page) override { pages_ << page; }
    QStringList pages_;
};

// Objects depend on one another in the order application and program, registries and main window,
// then pages, and are taken down in reverse. Tests that need model types call registerDemo before
// makePage, because a page picks up the registered types while it is built.
class ModelPageTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        suite_.start("modelpage_test");
        program_ = new FakeProgram;
        GuiProgram::global_->setProgram(program_);
    }
    static void TearDownTestSuite()
    {
        // The global is cleared before the program is deleted, so it does not point at a dead
        // object while the application shuts down.
        GuiProgram::global_->setProgram(nullptr);
        delete program_;
        suite_.stop();
    }
    void SetUp() override { window_ = std::make_unique<RemoteWindow>(); }
    void TearDown() override
    {
        // Pages go before the window they were made in. No event loop runs between tests, so
        // deletions that were put off with deleteLater must be delivered by hand, or they would
        // linger into the next test.
        pages_.clear();
        window_.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The demo type and operation; with bricks also the test type (its modes and commands as
    // given), which the demo operation then works on too, first in the combo.
    void registerDemo(const std::vector<TestActionSpec>* modes = nullptr,
                      const std::vector<TestActionSpec>* commands = nullptr)
    {
        // The test is for a null pointer, not for an empty list: a pointer to an empty vector
        // still registers the test type, just without tools.
        if (modes || commands) {
            auto* bricks = new TestBrickType(modes ? *modes : std::vector<TestActionSpec>{},
                                             commands ? *commands : std::vector<TestActionSpec>{});
            registries_->types_.registerModelObjectType(bricks);
            // This has to come before the lookup below, since it is what puts DemoOperation into
            // the registry.
            kelvorRegisterViewDemo();
            auto* op = const_cast<ModelOperation*>(
                registries_->operations_.findOp(QStringLiteral("DemoOperation")));
            // The registry hands out a const operation, hence the cast above. The type must be
            // added before a page is made for the page to offer it.
            op->addObjectType(bricks);
            return;
        }
        kelvorRegisterViewDemo();
    }
    // The fixture owns the page, the caller gets a plain pointer. A test in which something else
    // deletes the page must first release the entry in pages_, or the page is deleted twice.
    KelvorModelPage* makePage()
    {
        auto* page = new KelvorModelPage(nullptr);
        page->finishConstruction();
        pages_.emplace_back(page);
        return page;
    }
    // Separators have no useful text and become "|", so whole tool-bar layouts can be compared as
    // lists of strings.
    static QStringList texts(const QList<QAction*>& actions)
    {
        QStringList out;
        for (const QAction* a : actions)
            out << (a->isSeparator() ? QStringLiteral("|") : a->text());
        return out;
    }

    static inline guitest::SuiteApplication<KelvorApplication> suite_;
    static inline FakeProgram* program_ = nullptr;
    std::unique_ptr<RemoteWindow> window_;
    std::unique_ptr<ModelRegistries> registries_ = std::make_unique<ModelRegistries>();
    // Declared last, so any pages still held are destroyed before the registries they were built
    // from.
    std::vector<std::unique_ptr<KelvorModelPage>> pages_;
};

TEST_F(ModelPageTest, TheFixedToolBarListWithoutOperations)
{
    // registerDemo is not called, so both registries are empty and there is no type to target.
    KelvorModelPage* page = makePage();
    EXPECT_EQ(page->determineTargetDataType(), nullptr);
    const QList<QAction*> list = page->getToolbarActionList();
    const struct {
        const char* text;
        const char* tip;
        bool checkable;
        bool icon;
    } expected[] = {
        {"Select by Color",
         "Select by color\nBackspace to deselect all\nShift = hide; Ctrl = invert selection state; "
         "Alt = single object; Shift+Ctrl+Alt = disambiguate",
         true, true},
        {"", "", false, false}, // the data-type combo
        {"Disambiguate to Select or Hide",
         "Disambiguate to select or hide\n(or Control+Alt+Shift+click; or hover the mouse and press "
         "the D key)",
         true, true},
        {"Hide by Color",
         "Hide by color\n(Shift+click; or hover and press H; or Shift-drag a rectangle to hide a "
         "deep range)",
         true, true},
        {"|", nullptr, false, false},
        {"Show Selection Only", "Show selection only\n(or press Control+Shift+L)", false, true},
        {"Hide the Selection", "Hide the selection (hide & deselect)\n(or press Shift+L)", false, true},
        {"Show All", "Show all\n(or press the A key)", false, true},
        {"|", nullptr, false, false},
        {"Query", "Show detailed information about an object", true, true},
        {"Center", "Center the view on an object", true, true},
        {"Measure Distance", "Measure the distance between two points", true, true},
        {"|", nullptr, false, false},
    };
    // The table has 13 rows; the operations tool is the one extra entry at the end, which makes
    // 14.
    ASSERT_EQ(list.size(), int(std::size(expected)) + 1);
    for (int i = 0; i < int(std::size(expected)); ++i) {
        SCOPED_TRACE(i);
        const auto& e = expected[i];
        QAction* a = list[i];
        // A separator is checked for being one and nothing else; its row has no tip to compare.
        if (QLatin1String(e.text) == QLatin1String("|")) {
            EXPECT_TRUE(a->isSeparator());
            continue;
        }
        // The combo is recognized by identity, so the empty strings in its row of the table are
        // not compared.
        if (i == 1) {
            EXPECT_EQ(a, page->dataTypeComboAction());
            continue;
        }
        EXPECT_EQ(a->text(), QString::fromLatin1(e.text));
        EXPECT_EQ(a->toolTip(), QString::fromLatin1(e.tip));
        EXPECT_EQ(a->isCheckable(), e.checkable);
        // Rendering the icon shows that its image could be loaded; a QIcon made from a wrong path
        // need not be null itself.
        EXPECT_EQ(!a->icon().pixmap(16).isNull(), e.icon);
    }
    EXPECT_EQ(list.last(), page->mopAction());
    EXPECT_TRUE(page->primarySelectionAction()->isChecked());
    // The operations tool shows the no-operation action.
    EXPECT_EQ(page->mopAction()->mostRecentAction(), page->nopAction());

    // Nothing acts without a target type: the handlers leave the list as it was and the
    // context menu offers no "Hide the Selection".
    page->onShowAll();
    // With no target type there is no connection to act on, so these calls must simply return.
    // Comparing the list afterwards shows that they changed nothing.
    page->onDeselectAndHide();
    page->onShowSelectedOnly();
    page->aboutToShowMopMenu();
    EXPECT_EQ(page->getToolbarActionList(), list);
    QList<QAction*> menu;
    page->onRequestActionList(&menu);
    EXPECT_FALSE(menu.contains(page->deselectAndHideAction()));
}

TEST_F(ModelPageTest, ATypesUnlabelledToolsJoinTheToolBar)
{
    const struct {
        const char* what;
        std::vector<TestActionSpec> modes;
        std::vector<TestActionSpec> commands;
        QStringList between; // after Hide by Color, before the end of the mouse modes
        QStringList after;   // after the fixed list, before the operations tool
    } cases[] = {
        {"modes and commands",
         {{"", "Mode A"}, {"Labelled", "Mode B"}, {"", "Mode C"}},
         {{"Labelled", "Cmd X"}, {"", "Cmd Y"}},
         {QStringLiteral("|"), QStringLiteral("Mode A"), QStringLiteral("Mode C")},
         {QStringLiteral("Cmd Y"), QStringLiteral("Cmd X")}},
        {"only a labelled mode", {{"Labelled", "Mode B"}}, {}, {}, {}},
        {"nothing", {}, {}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The page of the previous round is dropped before its registries are replaced, and the
        // new page is made after the types of this round are in place.
        pages_.clear();
        registries_ = std::make_unique<ModelRegistries>();
        registerDemo(&c.modes, &c.commands);
        KelvorModelPage* page = makePage();
        page->dataTypeComboAction()->setCurrentText(QStringLiteral("Test Brick"));
        ASSERT_TRUE(page->determineTargetDataType());
        const QStringList all = texts(page->getToolbarActionList());
        const int hide = int(all.indexOf(QStringLiteral("Hide by Color")));
        // Worked example for the first case: Hide by Color is at 3, then come the separator, Mode
        // A and Mode C, another separator at 7, and Show Selection Only at 8. So end is 7 and the
        // slice takes 3 entries from 4 on. Without unlabelled modes Show Selection Only is at 5,
        // end is 4 and the slice is empty.
        const int end = int(all.indexOf(QStringLiteral("Show Selection Only"))) - 1;
        EXPECT_EQ(all.mid(hide + 1, end - hide - 1), c.between);
        // The last separator closes the fixed part. In the first case it is at 15 of 19 entries,
        // so the slice takes 19 - 15 - 2 = 2 entries from 16 on, leaving out the operations tool
        // at the end. Unlabelled commands come before labelled ones, whereas a labelled mode is
        // left out altogether.
        const int last = int(all.lastIndexOf(QStringLiteral("|")));
        EXPECT_EQ(all.mid(last + 1, all.size() - last - 2), c.after);

        // The demo type offers no tools: the fixed list only.
        page->dataTypeComboAction()->setCurrentText(QStringLiteral("Demo Ball"));
        const QList<QAction*> demo = page->getToolbarActionList();
        // Thirteen fixed entries and the operations tool. The separator that opens a type's own
        // modes must disappear again when the target type changes to one without any.
        EXPECT_EQ(demo.size(), 14);
        EXPECT_FALSE(demo.contains(page->sepStartMotMouseModesAction()));
    }
}

TEST_F(ModelPageTest, TheTargetTypeComesFromTheComboElseTheDefault)
{
    const std::vector<TestActionSpec> none;
    // Both pointers are set though the vector is empty, so the test type is registered beside the
    // demo type, with no tools.
    registerDemo(&none, &none);
    KelvorModelPage* page = makePage();
    DataTypeComboAction* combo = page->dataTypeComboAction();
    // The first mode's types fill the combo of the page's tool bar.
    EXPECT_EQ(combo->itemList_, (QStringList{QStringLiteral("Demo Ball"), QStringLiteral("Test Brick")}));
    // Puts the combo action into the page's tool bar, so that a real combo box is there to answer
    // for the selection in the first two rows.
    page->fillToolbar();
    auto* box = qobject_cast<DataTypeComboBox*>(page->getToolBar()->widgetForAction(combo));
    ASSERT_TRUE(box);
    const struct {
        const char* what;
        const char* shown; // null: no combo answers
        const char* defaultSelection;
        int type; // 0: none
    } cases[] = {
        {"combo", "Test Brick", "Demo Ball", 902},
        {"combo wins", "Demo Ball", "Test Brick", demoball::typeId},
        {"default without a combo", nullptr, "Test Brick", 902},
        {"unknown name", nullptr, "Granite", 0},
    };
    // The order of the rows matters: a row without a shown name cuts the combos off for good, so
    // the rows that need a combo come first.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        combo->defaultSelection_ = QString::fromLatin1(c.defaultSelection);
        // Disconnecting getSelection leaves nobody to answer when the action asks for the current
        // text, so it falls back on defaultSelection_, as it does when no combo exists.
        if (c.shown)
            combo->setCurrentText(QString::fromLatin1(c.shown));
        else
            QObject::disconnect(combo, &DataTypeComboAction::getSelection, nullptr, nullptr);
        ModelObjectType* type = page->determineTargetDataType();
        // 902 is the id TestBrickType takes by default. A name that matches no type gives a null
        // target, written as 0 here.
        EXPECT_EQ(type ? type->id_ : 0, c.type);
    }
}

TEST_F(ModelPageTest, TheConnectionIsFoundByTypeId)
{
    registerDemo();
    KelvorModelPage* page = makePage();
    const ModelObjectType* registered = registries_->types_.find(QStringLiteral("Demo Ball"));
    ASSERT_TRUE(registered);
    // A second object with the same id as the registered type. Finding the same connection through
    // it shows that the lookup compares ids, not pointers.
    std::unique_ptr<ModelObjectType> copy(registered->instantiate());
    ModelObjectConnection* connection = page->mocForMot(registered);
    ASSERT_TRUE(connection);
    EXPECT_TRUE(qobject_cast<DemoBallConnection*>(connection));
    EXPECT_EQ(page->mocForMot(copy.get()), connection);
    EXPECT_EQ(page->mocForMot(nullptr), nullptr);
    // Its id, 902, was not registered for this page, so the lookup has to give null rather than
    // some other type's connection.
    TestBrickType other;
    EXPECT_EQ(page->mocForMot(&other), nullptr);
    // The demo's plot item is on the view, with the axes.
    Display* display = page->currentModelDisplay();
    ASSERT_TRUE(display);
    EXPECT_EQ(display->size(), 2);
    EXPECT_TRUE(page->axesPlotItem());
}

TEST_F(ModelPageTest, TheContextMenuOffersHideTheSelectionOnlyWithASelection)
{
    registerDemo();
    KelvorModelPage* page = makePage();
    // The target type decides whose selection the menu looks at, so it is set before the
    // connection is fetched.
    page->dataTypeComboAction()->defaultSelection_ = QStringLiteral("Demo Ball");
    auto* connection = qobject_cast<DemoBallConnection*>(page->mocForMot(page->determineTargetDataType()));
    ASSERT_TRUE(connection);
    const QList<QAction*> tail{page->separatorAction1(),     page->oneShotQueryAction(),
                               page->oneShotCenterAction(),  page->oneShotMeasureDistanceAction(),
                               page->separatorAction2(),     page->contextMenuShowAllAction()};
    int menus = 0;
    // Counts how often the main window is told that its edit menu is about to show; the two
    // requests below must give one notice each.
    QObject::connect(window_.get(), &kelvor::MainWindow::editMenuAboutToShow, [&] { ++menus; });
    // The round without a selection comes first because the selection made in the second round is
    // not taken back.
    for (bool selected : {false, true}) {
        SCOPED_TRACE(selected);
        if (selected) {
            ASSERT_TRUE(connection->select(5, 0, true, true));
        }
        QList<QAction*> list;
        page->onRequestActionList(&list);
        QList<QAction*> expected{page->disambiguatorContextAction()};
        if (selected)
            expected << page->deselectAndHideAction();
        expected << page->filterAction() << page->sepEndMouseModesAction();
        // The undo entry depends on the window having such an action; without one the page adds
        // nothing in its place.
        if (QAction* undo = window_->getEditUndoAction())
            expected << undo;
        expected << tail;
        // Compares pointers and order, so the very same actions must come back on the second
        // request rather than new copies.
        EXPECT_EQ(list, expected);
    }
    EXPECT_EQ(menus, 2);
    EXPECT_EQ(page->oneShotQueryAction()->text(), QStringLiteral("Query Once"));
    EXPECT_EQ(page->oneShotQueryAction()->shortcut(), QKeySequence(QStringLiteral("Ctrl+?")));
    EXPECT_EQ(page->oneShotCenterAction()->text(), QStringLiteral("Center Once"));
    EXPECT_EQ(page->oneShotMeasureDistanceAction()->text(), QStringLiteral("Measure Distance Once"));
    EXPECT_EQ(page->filterAction()->text(), QStringLiteral("Use a Range...\tG"));
    // A request without a list to fill must be accepted; reaching the end of the test is the
    // check.
    page->onRequestActionList(nullptr);
}

TEST_F(ModelPageTest, TheNewestPageIsCurrent)
{
    KelvorModelPage* first = makePage();
    EXPECT_EQ(ModelPage::current_, first);
    KelvorModelPage* second = makePage();
    EXPECT_EQ(ModelPage::current_, second);
    // Destroying a page that is not the current one must leave current_ alone. Clearing it
    // regardless would lose the second page, which is still alive.
    pages_.erase(pages_.begin());
    EXPECT_EQ(ModelPage::current_, second);
    // Now the current page itself goes, and its destructor must reset current_ so that it does not
    // point at a deleted page.
    pages_.clear();
    EXPECT_EQ(ModelPage::current_, nullptr);
}

TEST_F(ModelPageTest, ARefreshWaitsForTheRunningCommand)
{
    KelvorModelModule module;
    KelvorModelPage* page = makePage();
    // Without the release both the fixture and the module would delete this page.
    pages_.back().release(); // the module deletes the current page
    FakeKernel& kernel = program_->kernel();
    GuiKernelInput* input = GuiKernelInput::global_;
    ASSERT_TRUE(input);
    input->setKernel(&kernel);
    // Counts refreshes indirectly: arm() checks the hide tool, and a refresh unchecks it again.
    // Checking it is not counted, so the tool has to be armed before each refresh that should be
    // seen.
    int refreshes = 0;
    // A refresh cancels every mode: the primary tool is checked again.
    const auto arm = [&] { page->hideByColorAction()->setChecked(true); };
    QObject::connect(page->hideByColorAction(), &QAction::toggled, [&](bool on) {
        if (!on)
            ++refreshes;
    });
    bool skipped = false;
    // Runs inside sendCommand, that is, while a command counts as running. It asks for a refresh
    // and then waits three times the delay with events being handled, so a refresh that ignored
    // the running command would have happened by then.
    kernel.onProcess_ = [&](const QList<InputLine>&) {
        arm();
        Q_EMIT GuiKernel::instance()->resetModelStateNotice();
        QTest::qWait(3 * ModelModule::refreshDelay_);
        skipped = refreshes == 0 && page->hideByColorAction()->isChecked();
        return QString();
    };
    // An empty string is what the fake command returns, so the call itself went through.
    EXPECT_EQ(GuiKernelInput::sendCommand(QStringLiteral("model new")), QString());
    EXPECT_TRUE(skipped);
    // The refresh skipped while the command ran comes once it is done, and only once.
    EXPECT_EQ(refreshes, 1);
    EXPECT_TRUE(page->primarySelectionAction()->isChecked());
    // The tool is armed again so that a second refresh would show. The notice that processing has
    // ended must do nothing when no refresh is waiting.
    arm();
    Q_EMIT input->processingNotice(false);
    EXPECT_EQ(refreshes, 1);
    // Outside a command the refresh comes after the delay.
    Q_EMIT GuiKernel::instance()->restoreModelStateNotice(QStringLiteral("a.sav"));
    // Right after the notice the count is still 1: the refresh is put off by the delay, not done
    // on the spot. The tool is still armed from above, so the refresh will be counted when it
    // comes.
    EXPECT_EQ(refreshes, 1);
    QTest::qWait(3 * ModelModule::refreshDelay_);
    EXPECT_EQ(refreshes, 2);
    // The callback refers to locals of this test, and the fake program lives on for the rest of
    // the suite. Both links are cut here so that no later test runs into them.
    kernel.onProcess_ = nullptr;
    input->setKernel(nullptr);
}

TEST_F(ModelPageTest, StatusAndIconAnswers)
{
    KelvorModelPage* page = makePage();
    // Toggle 0 is handled in all builds, toggle 2 just where KELVOR_DIM is 3, and the others tried
    // here are not handled.
    for (int toggle = 0; toggle < 5; ++toggle)
        EXPECT_EQ(page->handlesStatus(toggle), toggle == 0 || (KELVOR_DIM == 3 && toggle == 2)) << toggle;
    EXPECT_TRUE(page->getActionIcon(kelvor::IPage::PageAction(6)).isNull());
    EXPECT_EQ(page->getTypeName(), QStringLiteral("Model"));
    EXPECT_EQ(page->getMainSplitter()->settingsName(), QStringLiteral("Model/PageSplitter"));
}

TEST_F(ModelPageTest, NoPageUnderARemoteDesktop)
{
    // Remembered because a constructor that throws runs no destructor of its own class: a current_
    // set too early would stay pointing at a page that does not exist.
    ModelPage* before = ModelPage::current_;
    window_->bad_ = true;
    try {
        KelvorModelPage page(nullptr);
        FAIL() << "a page was made";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Cannot create a model pane using native OpenGL under RDP.");
    }
    EXPECT_EQ(ModelPage::current_, before);

    // A page that exists goes when native drawing becomes unusable.
    window_->bad_ = false;
    // The guard becomes null when the page is deleted, which is the one way to see the deletion
    // without touching a dead object.
    QPointer<KelvorModelPage> page = makePage();
    // From here on the page must delete itself, so the fixture gives up ownership before the
    // signal is sent.
    pages_.back().release();
    pages_.clear();
    Q_EMIT window_->badRemoteOn();
    // The page goes by a deferred deletion, and with no event loop running it has to be delivered
    // by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(page.isNull());
    EXPECT_EQ(ModelPage::current_, nullptr);
}

TEST_F(ModelPageTest, F1OpensTheHelpOnlyWhileActive)
{
    // Made here rather than by makePage, which builds the plain page class that would not record
    // the help requests.
    auto page = std::make_unique<HelpPage>(nullptr);
    page->finishConstruction();
    // The action belongs to the program and not to the page, so the page has to attach to it when
    // activated and let go when deactivated.
    QAction* f1 = ProgramAccess::instance()->f1HelpAction();
    ASSERT_TRUE(f1);
    const struct {
        bool active;
        int pages;
    } steps[] = {{true, 1}, {true, 1}, {false, 0}, {true, 1}};
    // Activating twice in a row must still open one help page, not two, as would happen if the
    // page attached itself a second time. The last step shows that the page can be activated again
    // after it was inactive.
    for (const auto& s : steps) {
        page->pages_.clear();
        page->setActive(s.active);
        f1->trigger();
        EXPECT_EQ(page->pages_.size(), s.pages) << s.active;
    }
    EXPECT_EQ(page->pages_.value(0), QStringLiteral("ui/doc/model_pane/modelpane.html"));
    // Lets go of the shared action before the page is destroyed.
    page->setActive(false);
}

TEST_F(ModelPageTest, TheEntryStaysInTheSplitterBesideAPanel)
{
    for (bool panel : {false, true}) {
        SCOPED_TRACE(panel);
        // Declared before the page and kept for the whole round, so the panel exists when the page
        // creates its entry.
        std::unique_ptr<kelvor::ControlPanel2> controls(panel ? new kelvor::ControlPanel2 : nullptr);
        KelvorModelPage* page = makePage();
        auto* entry = page->controlPanelEntry();
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->entryName(), QStringLiteral("Model"));
        // The splitter stays the parent with and without a panel; being listed in the panel does
        // not move the entry there.
        EXPECT_EQ(entry->parentWidget(), page->getMainSplitter());
        EXPECT_EQ(page->getMainSplitter()->indexOf(entry), 1);
        EXPECT_EQ(page->getMainSplitter()->indexOf(page->modelFrame()), 0);
        // A second finishing (the host that docks the page finishes it too) builds nothing.
        page->finishConstruction();
        // A repeated construction would show up as a second splitter below the page.
        EXPECT_EQ(page->findChildren<kelvor::PageSplitter*>().size(), 1);
        if (controls) {
            EXPECT_TRUE(controls->entries().contains(entry));
        }
        // The page goes inside the loop, before the panel of this round is destroyed and before
        // the next page is made.
        pages_.clear();
    }
}

TEST_F(ModelPageTest, TheModuleFollowsThePageAndTakesItDown)
{
    // The module comes before the page here, and without a page it has no display to report.
    auto module = std::make_unique<KelvorModelModule>();
    EXPECT_EQ(ModelModule::instance(), module.get());
    EXPECT_EQ(module->getPluginName(), QStringLiteral("KelvorModel"));
    EXPECT_EQ(module->lastActiveDisplay(), nullptr);
    registerDemo();
    // Not made by makePage, because the module is to delete this page and the fixture must not own
    // it too.
    auto* page = new KelvorModelPage(nullptr);
    page->finishConstruction();
    EXPECT_EQ(module->lastActiveDisplay(), page->currentModelDisplay());
    QPointer<KelvorModelPage> guard = page;
    // The page goes with the module, its demo connection (with a selection) with it.
    QPointer<DemoBallConnection> connection = DemoBallConnection::latest();
    ASSERT_TRUE(connection);
    // Leaves a selection in place, so the teardown below is tried with a connection that still has
    // something selected.
    EXPECT_TRUE(connection->select(3, 0, true, true));
    // Deleting the module must take the page, its connection and both global pointers with it; the
    // four checks that follow cover these in turn.
    module.reset();
    EXPECT_TRUE(guard.isNull());
    EXPECT_TRUE(connection.isNull());
    EXPECT_EQ(ModelPage::current_, nullptr);
    EXPECT_EQ(ModelModule::instance(), nullptr);
}

} // namespace
