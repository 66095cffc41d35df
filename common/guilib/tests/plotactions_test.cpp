// The plot module's context actions and the slots behind them, offscreen, over the real module
// and plot pages in the test main window: the tool and menu lists, the error of every slot
// without an active plot, the slots reaching the active page, deleting, renaming and copying
// plots, adding plot items, the one-shot tool prototypes, the "View Modes" menu, and the
// mouse-over box driven through the module.
#include "guilib/src/floatinfo.h"
#include "guilib/src/plotmodule.h"
#include "guilib/src/plotmoduleactions.h"

#include "base/src/baseexception.h"
#include "base/tests/errorof.h"
#include "drawitem/src/plotitem.h"
#include "guihost/src/plotwindow.h"
#include "guilib/src/attributedialog.h"
#include "guilib/src/interactivetargetplotpage.h"
#include "guilib/src/kelvorapplication.h"
#include "guilib/src/plotdisplay.h"
#include "guilib/src/plotpage.h"
#include "guilib/src/plotpageproperties.h"
#include "guilib/src/renameplotdialog.h"
#include "guilib/src/saveimagedlg.h"
#include "guilib/src/terminalmodule.h"
#include "viewframe/src/view.h"
#include "viewgrund/src/currentdirectory.h"
#include "viewgrund/src/filelistmodel.h"
#include "viewgrund/src/guibase.h"
#include "viewshape/src/display.h"
#include "viewgrund/tests/suiteapplication.h"

#include "guilib/tests/qstringprint.h"

#include <QtCore/QDir>
#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolBar>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// A namespace of its own: the test sources of this folder are compiled together.
namespace plotactions_test {

using namespace kelvorxd;
using Box = PlotModule::FloatInfo;

// A plot item that remembers a setting of its own through copies and archives.
class MarkItem : public PlotItem {
public:
    QString getPluginName() const override { return QStringLiteral("MarkItem"); }
    IString getName() const override { return IString(QStringLiteral("mark")); }
    QString getKeyword() const override { return QStringLiteral("mark-item"); }
    // The second argument is not used. With a null parent the new item belongs to the caller.
    PlotItem* clone(QObject* parent, uint32_t) const override
    {
        auto* item = new MarkItem;
        item->setParent(parent);
        return item;
    }
};

// A one-shot tool; its clones count themselves.
class Tool : public InteractiveTargetPlotPage {
public:
    // The counter belongs to the test and is handed on to each clone, so one number covers the
    // prototype and its copies. It must stay in scope for as long as clone() can still be called.
    explicit Tool(int* clones) : clones_(clones) {}
    InteractiveTargetPlotPage* clone(PlotPage*) const override
    {
        ++*clones_;
        return new Tool(clones_);
    }
    // Also the text that the "View Modes" test expects for this tool in the menu.
    QString getName() const override { return QStringLiteral("Tool"); }

private:
    int* clones_;
};

// Runs answer on the next dialog of type D that shows, once the event loop turns (looking for
// a second at most).
template <typename D>
void answerNextDialog(std::function<void(D&)> answer, bool* seen = nullptr)
{
    // Must be called before the code that opens the dialog, because that call blocks in the
    // dialog's own event loop, and the timer fires from there. The timer outlives this function,
    // so it is on the heap and deletes itself when done.
    auto* poll = new QTimer;
    // Shared, because the lambda's captures are const and the count has to survive from one
    // timeout to the next.
    auto tries = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, [poll, tries, answer, seen]() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<D*>(w); dialog && dialog->isVisible()) {
                // Stopped before the answer runs: should the answer turn the event loop, another
                // tick must not answer the same dialog twice.
                poll->stop();
                poll->deleteLater();
                // Stays untouched if no dialog turns up, so a caller that starts with false can
                // tell the two apart. The pointer must remain valid until a dialog is answered or
                // the polling ends.
                if (seen)
                    *seen = true;
                answer(*dialog);
                return;
            }
        // With a tick every 10 ms, the 101st look without a match gives up, about a second after
        // the start.
        if (++*tries > 100) {
            poll->stop();
            poll->deleteLater();
        }
    });
    poll->start(10);
}

// Runs f and returns the message of the Exception it throws, as a QString so that it compares
// directly with the expected literals.
QString errorOf(const std::function<void()>& f)
{
    return QString::fromStdString(kelvor::test::errorOf<Exception>(f));
}

class PlotActionsTest : public ::testing::Test {
public:
    static void SetUpTestSuite()
    {
        // Has to happen before the application object exists, so it is skipped when there already
        // is one, for example from another suite in the same program.
        if (!QCoreApplication::instance())
            Display::prepareApplication();
        suite_.start("plotactions_test");
    }
    static void TearDownTestSuite() { suite_.stop(); }
    void SetUp() override
    {
        world_ = std::make_unique<kelvorxd::test::PlotWindow>();
        module_ = world_->module;
        box_ = module_->floatingInfo();
        ASSERT_TRUE(box_);
        // A static that would otherwise carry a page from one test to the next. Tests that need an
        // active plot set it themselves.
        PlotPage::lastActive_ = nullptr;
    }
    void TearDown() override
    {
        // The runners are static, and the tests set them to lambdas that capture locals by
        // reference. Left in place, they would refer to variables that are gone.
        PlotModule::attributeDialogRunner_ = nullptr;
        PlotModule::openFileRunner_ = nullptr;
        // Cleared before the window goes, so the static is not left pointing at a page destroyed
        // with it.
        PlotPage::lastActive_ = nullptr;
        world_.reset();
    }

    // Callers do not rely on this making the new page the active one; they assign
    // PlotPage::lastActive_ where it matters.
    PlotPage* make(const QString& name) { return module_->create(0, name, false, true); }
    kelvor::FileListModel_Plots& plotList() { return world_->terminal->getMutablePlotsList(); }
    // Writes a separator as "|", so that one comparison checks the texts, the order and the places
    // of the separators.
    static QStringList texts(const QList<QAction*>& actions)
    {
        QStringList out;
        for (const QAction* a : actions)
            out << (a->isSeparator() ? QStringLiteral("|") : a->text());
        return out;
    }

    static inline guitest::SuiteApplication<KelvorApplication> suite_;
    std::unique_ptr<kelvorxd::test::PlotWindow> world_;
    // QPointers, because the window's world owns these objects: they turn null instead of dangling
    // once it is reset.
    QPointer<PlotModule> module_;
    QPointer<Box> box_;
};

// --- The lists

TEST_F(PlotActionsTest, ToolAndMenuListsInOrder)
{
    const QList<QAction*> tool = module_->getToolbarActionList();
    // The order is the file button, the export button, reset, regenerate and a closing separator.
    // The indexes used below depend on it.
    ASSERT_EQ(tool.size(), 5);
    EXPECT_TRUE(qobject_cast<FileToolAction*>(tool[0]));
    EXPECT_TRUE(qobject_cast<ExportToolAction*>(tool[1]));
    EXPECT_TRUE(tool[4]->isSeparator());

    const QList<QAction*> menu = module_->getMenuActionList();
    // The separator takes index 5, which makes "View Modes" menu[6].
    EXPECT_EQ(texts(menu), QStringList({"Plot", "Export", "Reset Plot View", "Regenerate Plot",
                                        "Plot Control Help", "|", "View Modes"}));
    // Reset and Regenerate are the same actions in both lists.
    EXPECT_EQ(tool[2], menu[2]);
    EXPECT_EQ(tool[3], menu[3]);

    const struct {
        QAction* action;
        const char* toolTip;
        const char* keys;
        bool enabled;
    } expected[] = {
        {menu[0], "Plot operations", "", true},
        {menu[1], "Export current plot to a file", "", true},
        {menu[2], "Reset plot view (Ctrl+R)", "Ctrl+R", true},
        {menu[3], "Regenerate the current plot (F5)", "F5", true},
        // Disabled until a plot page exists.
        {menu[4], "Plot Control Help - describe interactive plot controls.", "F1", false},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.action->text().toStdString());
        EXPECT_EQ(e.action->toolTip(), QString::fromLatin1(e.toolTip));
        EXPECT_EQ(e.action->shortcut(), QKeySequence(QString::fromLatin1(e.keys)));
        EXPECT_EQ(e.action->isEnabled(), e.enabled);
        EXPECT_FALSE(e.action->icon().isNull());
    }
    // With this context F1 works from any window of the application, not only from the one that
    // holds the action.
    EXPECT_EQ(menu[4]->shortcutContext(), Qt::ApplicationShortcut);
    ASSERT_TRUE(menu[6]->menu());
    EXPECT_EQ(menu[6]->menu()->parent(), world_->window.get());

    // The menu buttons of the tool bar open the module's own menus.
    QAction plot;
    QAction exported;
    // The module attaches its own menu to whatever action it is given. The two scratch actions
    // serve only to get hold of those menus, so that the entries and buttons can be compared with
    // them by pointer.
    module_->getPlotActions(&plot);
    module_->getExportOptions(&exported);
    EXPECT_EQ(menu[0]->menu(), plot.menu());
    EXPECT_EQ(menu[1]->menu(), exported.menu());
    QToolBar bar;
    // The push buttons are reached through a tool bar: adding the actions to this scratch bar
    // gives them their widgets, which widgetForAction() then finds.
    bar.addAction(tool[0]);
    bar.addAction(tool[1]);
    const struct {
        QAction* action;
        const char* toolTip;
        QMenu* menu;
    } buttons[] = {{tool[0], "Act on active plot", plot.menu()},
                   {tool[1], "Export current plot to a file", exported.menu()}};
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.toolTip);
        auto* button = qobject_cast<QPushButton*>(bar.widgetForAction(b.action));
        ASSERT_TRUE(button);
        EXPECT_TRUE(button->text().isEmpty());
        EXPECT_FALSE(button->icon().isNull());
        EXPECT_EQ(button->toolTip(), QString::fromLatin1(b.toolTip));
        EXPECT_EQ(button->menu(), b.menu);
    }
}

TEST_F(PlotActionsTest, EverySlotOnTheActivePlotFailsWithoutOne)
{
    // One plot is open but none is active, which shows that the slots go by lastActive_ and do not
    // fall back on an open page.
    make(QStringLiteral("Open"));
    PlotPage::lastActive_ = nullptr;
    using Slot = void (PlotModule::*)();
    // The slots are held as member pointers without arguments. renamePlot and deletePlot also have
    // overloads that take a name, so qOverload<>() picks the ones without.
    const struct {
        const char* name;
        Slot slot;
    } entries[] = {
        {"reset", &PlotModule::reset},
        {"regenerate", &PlotModule::regenerate},
        {"save", &PlotModule::save},
        {"saveAs", &PlotModule::saveAs},
        {"renamePlot", qOverload<>(&PlotModule::renamePlot)},
        {"cancelAllModes", &PlotModule::cancelAllModes},
        {"exportPlotBitmap", &PlotModule::exportPlotBitmap},
        {"exportPlotBitmapAuto", &PlotModule::exportPlotBitmapAuto},
        {"exportPlotBitmapClipboard", &PlotModule::exportPlotBitmapClipboard},
        {"exportPlotData", &PlotModule::exportPlotData},
        {"exportPlotDXF", &PlotModule::exportPlotDXF},
        {"exportPlotPostscript", &PlotModule::exportPlotPostscript},
        {"exportPlotPDF", &PlotModule::exportPlotPDF},
        {"exportPlotSVG", &PlotModule::exportPlotSVG},
        {"exportPlotCSV", &PlotModule::exportPlotCSV},
        {"deletePlot", qOverload<>(&PlotModule::deletePlot)},
        {"copyPlot", &PlotModule::copyPlot},
    };
    for (const auto& s : entries) {
        SCOPED_TRACE(s.name);
        EXPECT_EQ(errorOf([&]() { (module_->*s.slot)(); }), QStringLiteral("No lastActive in PlotModule"));
    }
    // These two take arguments and do not fit the table, but must fail with the same message.
    EXPECT_EQ(errorOf([&]() { module_->printPlot(false); }), QStringLiteral("No lastActive in PlotModule"));
    MarkItem prototype;
    EXPECT_EQ(errorOf([&]() { module_->addPlotItem(&prototype, 0); }),
              QStringLiteral("No lastActive in PlotModule"));
    // The failed calls, deletePlot and copyPlot among them, have neither removed the open plot nor
    // added another.
    EXPECT_EQ(module_->count(), 1);
}

TEST_F(PlotActionsTest, SlotsReachTheActivePage)
{
    // Never changed in this test, so its view supplies the fresh magnification that reset must
    // restore on the active page.
    PlotPage* untouched = make(QStringLiteral("Untouched"));
    PlotPage* page = make(QStringLiteral("Active"));
    PlotPage::lastActive_ = page;

    // Reset: the view goes back to the fresh direction.
    View* view = page->getView();
    ASSERT_TRUE(view);
    // Moves the view away from its fresh state first; otherwise a reset that did nothing would
    // pass as well.
    view->setMagnification(3.0);
    module_->reset();
    EXPECT_EQ(view->getMagnification(), untouched->getView()->getMagnification());

    // Rename: the page's own dialog.
    answerNextDialog<RenamePlotDialog>([](RenamePlotDialog& d) {
        d.findChild<QLineEdit*>()->setText(QStringLiteral("Renamed"));
        d.accept();
    });
    module_->renamePlot();
    EXPECT_EQ(page->getTabName(), QStringLiteral("Renamed"));

    // The three bitmap destinations: the clipboard, a file named after the plot in the
    // current directory, a file chosen in the dialog (Cancel here).
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The current directory and the test mode source outlast the test, so both are put back at its
    // end.
    const QString oldCurrent = kelvor::getCurrentDirectory();
    kelvor::setCurrentDirectory(dir.path());
    kelvor::guibase::setTestModeSource([]() { return true; });
    page->getDisplay()->resize(160, 120);
    // Emptied first, so that an image found afterwards can only come from the export.
    QGuiApplication::clipboard()->clear();
    module_->exportPlotBitmapClipboard();
    EXPECT_FALSE(QGuiApplication::clipboard()->image().isNull());
    // The clipboard export must leave no file behind. The single file counted next therefore comes
    // from the automatic export.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    module_->exportPlotBitmapAuto();
    const QStringList files = QDir(dir.path()).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    // The name starts with the tab name given in the rename above, followed by the number 0001.
    EXPECT_TRUE(files.first().startsWith(QStringLiteral("Renamed0001"))) << files.first().toStdString();
    bool asked = false;
    answerNextDialog<SaveImageDlg>([](SaveImageDlg& d) { d.reject(); }, &asked);
    module_->exportPlotBitmap();
    EXPECT_TRUE(asked);
    kelvor::guibase::setTestModeSource({});
    kelvor::setCurrentDirectory(oldCurrent);
}

TEST_F(PlotActionsTest, DeletePlotByName)
{
    enum Kind { Open, Hidden, Unknown };
    const struct {
        const char* what;
        Kind kind;
    } cases[] = {{"an open plot", Open}, {"a hidden plot", Hidden}, {"an unknown name", Unknown}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The same name serves all three rounds, which works only because each round ends with the
        // plot completely gone.
        const QString name = QStringLiteral("Doomed");
        QPointer<PlotPage> page;
        if (c.kind != Unknown) {
            page = make(name);
            if (c.kind == Hidden) {
                // A hidden plot leaves the count of open plots but keeps its row in the plot list,
                // so deleting it must still remove that row.
                module_->onHidePlot(page->getKelvorDock());
                QCoreApplication::processEvents();
            }
        }
        // Cleared after the page is made, so that the flag checked below reflects the deletion
        // alone.
        module_->setInternalModified(false);
        QSignalSpy destroyed(module_.data(), &PlotModule::plotDestroyed);
        const int rowsBefore = plotList().rowCount();
        module_->deletePlot(name);
        // The signal comes exactly once in all three cases, even for a name that no plot has.
        ASSERT_EQ(destroyed.size(), 1);
        EXPECT_EQ(destroyed.first().first().toString(), name);
        EXPECT_EQ(plotList().findRow(name), -1);
        // An open or hidden plot takes one row with it; an unknown name leaves the number of rows
        // as it was.
        EXPECT_EQ(plotList().rowCount(), rowsBefore - (c.kind == Unknown ? 0 : 1));
        EXPECT_EQ(module_->internalModified(), c.kind != Unknown);
        if (c.kind == Open) {
            // Deleted later, not at once.
            EXPECT_TRUE(page);
        }
        // Delivers the pending deletion at once, which turns the QPointer null. For the unknown
        // name it was null from the start.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(page);
        EXPECT_FALSE(module_->exists(name));
        EXPECT_EQ(module_->count(), 0);
    }
}

TEST_F(PlotActionsTest, RenamingAHiddenPlotShowsItFirst)
{
    PlotPage* page = make(QStringLiteral("Asleep"));
    module_->onHidePlot(page->getKelvorDock());
    QCoreApplication::processEvents();
    // count() leaves hidden plots out, so the 1 seen later while the dialog is up means that the
    // plot has been shown again.
    ASSERT_EQ(module_->count(), 0);
    bool asked = false;
    int openWhileAsked = -1;
    answerNextDialog<RenamePlotDialog>(
        [this, &openWhileAsked](RenamePlotDialog& d) {
            // Taken while the dialog is still open, because afterwards the count could not tell
            // whether the plot was shown before or after the question.
            openWhileAsked = module_->count();
            d.findChild<QLineEdit*>()->setText(QStringLiteral("Awake"));
            d.accept();
        },
        &asked);
    // The plot was created as "Asleep", so this also checks that the lookup ignores case.
    module_->renamePlot(QStringLiteral("asleep"));
    EXPECT_TRUE(asked);
    EXPECT_EQ(openWhileAsked, 1);
    EXPECT_TRUE(module_->getByName(QStringLiteral("Awake")));
    EXPECT_FALSE(module_->exists(QStringLiteral("Asleep")));

    // An unknown name asks nothing (a dialog would wait for an answer).
    module_->renamePlot(QStringLiteral("Nobody"));
    EXPECT_EQ(module_->count(), 1);
}

TEST_F(PlotActionsTest, CopyPlotTakesTheNextFreeNameWithSettingsAndItems)
{
    PlotPage* source = make(QStringLiteral("A"));
    // Takes the first name the copy would get. The suffix is then added once more: "A" leads to
    // "A_Copy", which is in use, and so to "A_Copy_Copy".
    make(QStringLiteral("A_Copy"));
    source->add(new MarkItem);
    source->add(new MarkItem);
    // An unusual value, so that a copy with a default view would be noticed.
    source->getView()->setMagnification(2.5);
    PlotPage::lastActive_ = source;

    module_->copyPlot();
    PlotPage* copy = module_->getByName(QStringLiteral("A_Copy_Copy"));
    ASSERT_TRUE(copy);
    EXPECT_NE(copy, source);
    EXPECT_EQ(copy->getDisplay()->size(), 2);
    EXPECT_DOUBLE_EQ(copy->getView()->getMagnification(), 2.5);
    const int row = plotList().findRow(QStringLiteral("A_Copy_Copy"));
    ASSERT_GE(row, 0);
    EXPECT_EQ(plotList().getState(row), kelvor::FileData::Opened);
    // The source is untouched.
    EXPECT_EQ(source->getDisplay()->size(), 2);
}

TEST_F(PlotActionsTest, OpenNewPlotAsksForAPlotFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("saved.plt"));
    PlotPage* saved = make(QStringLiteral("Saved"));
    // The file comes from a real save. The plot is then deleted and its page destroyed, so the
    // counts below start from zero.
    ASSERT_TRUE(saved->saveDisplay(file));
    module_->deletePlot(QStringLiteral("Saved"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(module_->count(), 0);

    const QPair<QString, QString> captionMask = PlotPage::getFileCaptionMask(QStringLiteral("open"));
    const struct {
        const char* what;
        // A null string is what a cancelled file dialog returns. This case comes first because the
        // plot opened by the second one stays open and would add to the count.
        QString answer;
        int plots;
    } cases[] = {{"cancelled", QString(), 0}, {"a plot file", file, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QStringList asked;
        // Stands in for the file dialog, so nothing blocks: it records the caption and filter it
        // was asked with and returns the answer of the case. It refers to variables of this round
        // and is replaced in each one.
        PlotModule::openFileRunner_ = [&](QWidget*, const QString& caption, const QString&, const QString& filter) {
            asked << caption << filter;
            return c.answer;
        };
        module_->openNewPlot();
        EXPECT_EQ(asked, QStringList({captionMask.first, captionMask.second}));
        EXPECT_EQ(module_->count(), c.plots);
    }
}

TEST_F(PlotActionsTest, PresetAttributesRunBeforeTheItemIsOnThePage)
{
    PlotPage* page = make(QStringLiteral("Items"));
    PlotPage::lastActive_ = page;
    MarkItem prototype;
    const struct {
        bool preset;
        int dialogs;
    } cases[] = {{false, 0}, {true, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.preset);
        int dialogs = 0;
        int itemsWhileAsked = -1;
        // Stands in for the attribute dialog and notes how many items the page holds at that
        // moment.
        PlotModule::attributeDialogRunner_ = [&](AttributeDialog&) {
            ++dialogs;
            itemsWhileAsked = page->getDisplay()->size();
        };
        // The page keeps the item of the first round, so sizes are compared with this value. In
        // the second round it is 1: the dialog must see 1 item, and the new one ends up at index 1
        // of 2.
        const int before = page->getDisplay()->size();
        PlotItem* item = module_->addPlotItem(&prototype, 0, c.preset);
        ASSERT_TRUE(item);
        EXPECT_EQ(dialogs, c.dialogs);
        if (c.preset) {
            EXPECT_EQ(itemsWhileAsked, before);
        }
        EXPECT_EQ(page->getDisplay()->size(), before + 1);
        EXPECT_EQ(page->getDisplay()->get(before), item);
    }
}

TEST_F(PlotActionsTest, EachPageGetsItsOwnCloneOfATool)
{
    PlotPage* first = make(QStringLiteral("First"));
    PlotPage* second = make(QStringLiteral("Second"));
    int clones = 0;
    auto* prototype = new Tool(&clones);
    module_->registerInteractiveTarget(prototype);
    // Registering clones the tool once for each page already open, here two. The page made
    // afterwards gets its own clone when it is created, which brings the total to 3.
    EXPECT_EQ(clones, 2);
    PlotPage* later = make(QStringLiteral("Later"));
    EXPECT_EQ(clones, 3);
    QList<InteractiveTargetPlotPage*> seen;
    for (PlotPage* page : {first, second, later}) {
        SCOPED_TRACE(page->getTabName().toStdString());
        ASSERT_EQ(page->interactiveTargets().size(), 1);
        InteractiveTargetPlotPage* tool = page->interactiveTargets().first();
        EXPECT_NE(tool, prototype);
        // Together with the parent check this shows that no two pages share a tool, and that each
        // clone belongs to the page it serves.
        EXPECT_FALSE(seen.contains(tool));
        EXPECT_EQ(tool->parent(), page);
        seen << tool;
    }
}

TEST_F(PlotActionsTest, MenuRequestsLeaveOneSetOfViewModes)
{
    int clones = 0;
    PlotPage* page = make(QStringLiteral("Modes"));
    module_->registerInteractiveTarget(new Tool(&clones));
    PlotPage::lastActive_ = page;
    // Fetched once, before the requests: the same menu object must show the right modes after each
    // of them.
    QMenu* modes = module_->getMenuActionList().last()->menu();
    ASSERT_TRUE(modes);
    // Asking twice matters: if a request added modes without clearing the old ones, the second
    // round would find them doubled.
    for (int request = 1; request <= 2; ++request) {
        SCOPED_TRACE(request);
        QList<QAction*> list;
        module_->onRequestActionList(&list, false);
        // The manipulate mode and the tool.
        EXPECT_EQ(texts(modes->actions()), QStringList({"Manipulate", "Tool"}));
        EXPECT_EQ(list, module_->getMenuActionList());
    }
    QList<QAction*> tools;
    // The flag chooses the list: true gives the tool bar actions, false the menu actions.
    module_->onRequestActionList(&tools, true);
    EXPECT_EQ(tools, module_->getToolbarActionList());
}

// --- The mouse-over box through the module

TEST_F(PlotActionsTest, MouseOverLinesAreCutAtTheLimit)
{
    const QString a99(99, QLatin1Char('a'));
    const QString a100(100, QLatin1Char('a'));
    const QString b100(100, QLatin1Char('b'));
    const QString c97(97, QLatin1Char('c'));
    // The limit is 100 characters, and each continuation line spends 3 of them on its indent,
    // leaving 97 for text. The long case has 100 + 97 + 100 + 2 characters: the a's fill the first
    // line, the c's the second, 97 b's the third, and "bbbxy" remains. In the blanks case "p q r "
    // takes 6 characters, so 94 a's fit and 6 move on.
    const struct {
        const char* what;
        QStringList lines, shown;
    } cases[] = {
        {"just under", {a99}, {a99}},
        {"at the limit", {a100}, {a100}},
        {"just over", {a100 + "z"}, {a100, "   z"}},
        {"several times the limit", {a100 + c97 + b100 + "xy"}, {a100, "   " + c97, "   " + b100.left(97), "   bbbxy"}},
        {"runs of blanks collapsed before cutting", {"  p   q\t\tr  " + a100}, {"p q r " + a100.left(94), "   " + a100.left(6)}},
        {"several lines", {"one", a100 + "z", "two"}, {"one", a100, "   z", "two"}},
    };
    // Without query mode the box keeps the lines but is not shown.
    box_->showMe(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        module_->mouseOverMessage(c.lines, QPoint(5, 5));
        EXPECT_EQ(box_->contents(), c.shown);
        for (const QString& line : box_->contents())
            EXPECT_LE(line.size(), Box::lenCheck);
        EXPECT_EQ(box_->label()->text(), c.shown.join('\n'));
    }
}

TEST_F(PlotActionsTest, BoxFollowsTheMouseOnlyInQueryModeAndUnfrozen)
{
    const QStringList lines{QStringLiteral("first"), QStringLiteral("second")};
    // Outside query mode the lines are kept, nothing is shown.
    module_->mouseOverMessage(lines, QPoint(40, 50));
    EXPECT_FALSE(box_->isVisible());
    EXPECT_EQ(box_->lastPos(), QPoint(40, 50));

    // Switched on: the last lines at the last position at once, 20, 20 from the mouse.
    module_->onQueryToggled();
    EXPECT_TRUE(box_->getShowMe());
    EXPECT_TRUE(box_->isVisible());
    EXPECT_EQ(box_->contents(), lines);
    EXPECT_EQ(box_->pos(), QPoint(60, 70));
    // Sized to fit the lines (the title row may ask for more).
    EXPECT_GE(box_->width(), box_->sizeHint().width());
    EXPECT_GE(box_->height(), box_->sizeHint().height());
    EXPECT_TRUE(module_->infoTimer().isActive());
    EXPECT_EQ(module_->infoTimer().interval(), 5000);

    // Frozen: new positions and lines change nothing and the timer leaves it.
    box_->updateMe(false);
    module_->mouseOverMessage({QStringLiteral("other")}, QPoint(300, 300));
    EXPECT_EQ(box_->contents(), lines);
    EXPECT_EQ(box_->pos(), QPoint(60, 70));
    // Called directly instead of waiting five seconds for the timer.
    module_->onTimeout();
    EXPECT_TRUE(box_->isVisible());
    // An empty list hides the box only when it is not frozen, as the same call after the thaw
    // shows.
    module_->mouseOverMessage({}, QPoint(1, 1));
    EXPECT_TRUE(box_->isVisible());
    box_->updateMe(true);

    // An empty list hides a shown box.
    module_->mouseOverMessage({}, QPoint(10, 10));
    EXPECT_FALSE(box_->isVisible());

    // Off hides it; on again shows the last lines where the mouse last was.
    module_->mouseOverMessage(lines, QPoint(100, 120));
    EXPECT_TRUE(box_->isVisible());
    // Off, then on again with no message in between, so the box has to remember both the lines and
    // the position: (100, 120) becomes (120, 140).
    module_->onQueryToggled();
    EXPECT_FALSE(box_->getShowMe());
    EXPECT_FALSE(box_->isVisible());
    module_->onQueryToggled();
    EXPECT_TRUE(box_->isVisible());
    EXPECT_EQ(box_->pos(), QPoint(120, 140));
    EXPECT_EQ(box_->contents(), lines);
}

TEST_F(PlotActionsTest, ShowingTheBoxAgainKeepsTheCutLines)
{
    // Cut lines shown again after query mode went off and on are cut the same way: the
    // continuation's indent is not simplified away.
    const QString a100(100, QLatin1Char('a'));
    box_->showMe(true);
    module_->mouseOverMessage({a100 + "z"}, QPoint(0, 0));
    const QStringList shown = box_->contents();
    // showMe(true) switched query mode on, so the first toggle turns it off and the second turns
    // it on again.
    module_->onQueryToggled();
    module_->onQueryToggled();
    EXPECT_EQ(box_->contents(), shown);
    EXPECT_EQ(shown, QStringList({a100, "   z"}));
}

TEST_F(PlotActionsTest, TheTimerHidesTheBox)
{
    box_->showMe(true);
    module_->mouseOverMessage({QStringLiteral("line")}, QPoint(10, 10));
    ASSERT_TRUE(box_->isVisible());
    ASSERT_EQ(module_->infoTimer().interval(), 5000);
    // The same timer, shortened: its timeout reaches the box.
    module_->infoTimer().start(1);
    // Turns the event loop until the box is hidden, for two seconds at most; without that the
    // timer could not fire.
    EXPECT_TRUE(QTest::qWaitFor([this]() { return !box_->isVisible(); }, 2000));
    // The timeout only hides the box; query mode remains on.
    EXPECT_TRUE(box_->getShowMe());
}

} // namespace plotactions_test
