// The plot pane's tool bar, one-shot tools, keys and drops, offscreen, in the test main window
// over the real plot module, the stand-in project module and the fake engine: the tool bar's
// order, the keys that arm tools, the return to manipulate mode, the selector's text, and
// project-tree entries dropped on the pane.
#include "guilib/tests/plotpagetesting.h"

#include "guihost/src/fakeprogram.h"
#include "guihost/src/stubmodules.h"

#include "base/src/baseexception.h"
#include "guiengine/src/guiprogram.h"
#include "guilib/src/interactivetargetplotpage.h"
#include "guilib/src/plotdisplay.h"
#include "guilib/src/renameplotdialog.h"
#include "viewframe/src/view.h"
#include "viewgrund/src/kelvordockwidget.h"
#include "viewshape/src/interactivetargetmanipulate.h"

#include <QtCore/QDataStream>
#include <QtCore/QMimeData>
#include <QtGui/QDragEnterEvent>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QWidgetAction>

#include <memory>

using namespace kelvorxd;
using namespace kelvorxd::plottest;

namespace {

// A one-shot tool of the test: armed, it asks to become the display's target; use() is its one
// use.
class Tool : public InteractiveTargetPlotPage {
public:
    // The name is also what the tool bar shows as the action's text, so the tests can compare the
    // bar with the names given here.
    explicit Tool(const QString& name) : name_(name) {}
    InteractiveTargetPlotPage* clone(PlotPage*) const override { return new Tool(name_); }
    QString getName() const override { return name_; }
    // The signal merely reports that one use is over. Whether the tool stays armed is up to the
    // page, which is what the context menu test checks.
    void use() { Q_EMIT oneShotCompleted(); }

private:
    QString name_;
};

// A page whose drag handlers the test calls directly (Qt delivers a drop only to the target of
// a real drag, and an error is to reach the test, not the application's event delivery).
class DropPage : public PlotPage {
public:
    using PlotPage::PlotPage;
    using PlotPage::dragEnterEvent;
    using PlotPage::dropEvent;
};

// The test window with the tiled viewer's answer to a drop given by the test.
class DropWindow : public test::TestMainWindow {
public:
    // True stands for a drop on a border zone, false for one in the middle of the pane. A test
    // sets it before it calls dropEvent().
    bool split_ = false;
    bool dragDrop(const QDropEvent*, QWidget*) override { return split_; }
};

// The program is shared by the suite, while windows, modules and hooks are rebuilt for each test.
// Several tests also call TearDown() and SetUp() themselves between table rows, so the pair must
// be repeatable within one fixture object.
class PlotTools : public PlotPageTest {
protected:
    static void SetUpTestSuite()
    {
        // The base goes first here, as it starts the application that the rest runs in, and goes
        // last in TearDownTestSuite().
        PlotPageTest::SetUpTestSuite();
        program_ = new test::FakeProgram;
        GuiProgram::global_->setProgram(program_);
    }
    static void TearDownTestSuite()
    {
        // The global pointer is cleared before the program is deleted, so it does not point to a
        // dead object while the application shuts down.
        GuiProgram::global_->setProgram(nullptr);
        delete program_;
        PlotPageTest::TearDownTestSuite();
    }
    void SetUp() override
    {
        PlotPageTest::SetUp();
        // The base has already made a plain test window, which is replaced here. window_ and
        // dropWindow_ then name the same object; the base's TearDown() deletes it through window_,
        // so dropWindow_ must not be deleted as well.
        delete window_;
        window_ = dropWindow_ = new DropWindow;
        // After the real module: plot commands go to the stand-in, which records them.
        project_ = new test::ProjectModule;
        plots_ = new test::PlotModule;
        // The hook is static and its lambda holds this, so it must not outlive the test. It reads
        // source_ at the time of the call, so a test can change the drag's origin later. The
        // window as source means a drag from this program.
        Page::dragSourceOf_ = [this](const QDropEvent*) { return source_; };
        source_ = window_;
    }
    void TearDown() override
    {
        // Both static hooks are cleared first, because they refer to the fixture and to a row of
        // the running test's table. Then the objects go in the reverse order of SetUp(), ending
        // with the base's pages, modules and window.
        Page::dragSourceOf_ = nullptr;
        PlotModule::nameDialogRunner_ = nullptr;
        delete plots_;
        delete project_;
        PlotPageTest::TearDown();
    }
    // A page docked in the window with the tools Center, Query and Measure.
    DropPage* toolPage(const QString& name)
    {
        auto* page = new DropPage(0, true, nullptr);
        page->initialize(name);
        // pages_ holds guarded pointers: the base deletes the pages in TearDown(), and a page that
        // is already gone reads as null there.
        pages_ << page;
        // The order sets the indices the tests use with tool(): 0 is Center, 1 is Query and 2 is
        // Measure.
        for (const char* tool : {"Center", "Query", "Measure"})
            page->registerInteractiveTarget(new Tool(QString::fromLatin1(tool)));
        window_->addPage(page);
        return page;
    }
    // The cast is valid because toolPage() registers nothing but Tool objects. The index must be
    // in range, as at() does not accept any other.
    static Tool* tool(PlotPage* page, int i) { return static_cast<Tool*>(page->interactiveTargets().at(i)); }
    static bool manipulating(PlotPage* page)
    {
        // Both halves are needed: the checked action is what the user sees, and the display's
        // target is what receives the input. Either could change without the other.
        return page->manipulateModeAction()->isChecked() &&
               page->getDisplay()->getITarget() == page->getManipulateTarget();
    }

    static inline test::FakeProgram* program_ = nullptr;
    DropWindow* dropWindow_ = nullptr;
    test::ProjectModule* project_ = nullptr;
    test::PlotModule* plots_ = nullptr;
    QObject* source_ = nullptr;
};

TEST_F(PlotTools, TheToolBarListsManipulateTheToolsASeparatorAndTheSettings)
{
    PlotPage* page = toolPage(QStringLiteral("A"));
    const QList<QAction*> actions = page->getToolbarActionList();
    // Six actions are the manipulate action, the three tools, the separator and the settings
    // action. The fixed positions read below depend on this count.
    ASSERT_EQ(actions.size(), 6);
    QStringList texts;
    for (QAction* a : actions.mid(0, 4))
        texts << (a->isSeparator() ? QStringLiteral("|") : a->text());
    EXPECT_EQ(texts, (QStringList{QStringLiteral("Manipulate"), QStringLiteral("Center"), QStringLiteral("Query"),
                                  QStringLiteral("Measure")}));
    EXPECT_TRUE(actions.at(4)->isSeparator());
    auto* settings = qobject_cast<PlotSettingsAction*>(actions.at(5));
    ASSERT_TRUE(settings);
    // The widget is requested without a parent, so the test holds it and deletes it at the end.
    std::unique_ptr<QWidget> button(settings->requestWidget(nullptr));
    auto* push = qobject_cast<QPushButton*>(button.get());
    ASSERT_TRUE(push && push->menu());
    QStringList menu;
    for (QAction* a : push->menu()->actions())
        menu << a->text() + QLatin1Char('|') + a->toolTip();
    EXPECT_EQ(menu, (QStringList{QStringLiteral("Global Plot Settings ...|Show global plot settings"),
                                 QStringLiteral("Current Plot Settings ...|Show current plot settings")}));
    EXPECT_EQ(push->toolTip(), QStringLiteral("Settings"));
    // Built once: a tool registered later goes before the separator.
    page->registerInteractiveTarget(new Tool(QStringLiteral("Late")));
    const QList<QAction*> again = page->getToolbarActionList();
    ASSERT_EQ(again.size(), 7);
    EXPECT_EQ(again.at(4)->text(), QStringLiteral("Late"));
    EXPECT_TRUE(again.at(5)->isSeparator());
}

TEST_F(PlotTools, ActivatingPagesBackAndForthLeavesTheContextToolBarAsAfterTheFirst)
{
    PlotPage* a = toolPage(QStringLiteral("A"));
    PlotPage* b = toolPage(QStringLiteral("B"));
    // Counts the separator actions that belong to the page, at any depth. A separator made anew at
    // each activation would not show in the bar, which is cleared, but would raise this count.
    const auto separators = [](PlotPage* p) {
        int n = 0;
        for (QAction* act : p->findChildren<QAction*>())
            n += act->isSeparator() ? 1 : 0;
        return n;
    };
    QToolBar bar;
    // Filled as the main window does it on each activation: cleared, then the page's share.
    const auto activate = [&bar](PlotPage* p) {
        bar.clear();
        p->addToContextToolBar(&bar);
        return bar.actions();
    };
    // The lists hold pointers, so the later comparisons demand the same action objects in the same
    // order and not merely equal texts.
    const QList<QAction*> firstA = activate(a);
    // The count is taken after the first activation, because a separator made once at that point
    // is allowed; growth after it is not.
    const int separatorsA = separators(a);
    const QList<QAction*> firstB = activate(b);
    const int separatorsB = separators(b);
    ASSERT_FALSE(firstA.isEmpty());
    EXPECT_TRUE(firstA.last()->isSeparator());
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(activate(a), firstA);
        EXPECT_EQ(activate(b), firstB);
    }
    EXPECT_EQ(separators(a), separatorsA);
    EXPECT_EQ(separators(b), separatorsB);
    // Added again without clearing, the page's share is not doubled either.
    b->addToContextToolBar(&bar);
    // The last round left b's share in the bar, so this second call meets actions that are already
    // there.
    EXPECT_EQ(bar.actions(), firstB);
}

TEST_F(PlotTools, KeysArmToolsAndEscapeReturnsToManipulate)
{
    struct Case {
        const char* what;
        int key;
        Qt::KeyboardModifiers modifiers;
        int armed; // index of the tool armed afterwards, -1: manipulate mode
    };
    // The key needs Ctrl to arm a tool: Ctrl with + arms tool 0, Center, and Ctrl with ? arms tool
    // 1, Query. Shift accompanies ? in both of its rows, so Ctrl alone makes the difference
    // between them.
    const Case cases[] = {
        {"Ctrl++", Qt::Key_Plus, Qt::ControlModifier, 0},
        {"Ctrl+?", Qt::Key_Question, Qt::ControlModifier | Qt::ShiftModifier, 1},
        {"+ alone", Qt::Key_Plus, Qt::NoModifier, -1},
        {"? alone", Qt::Key_Question, Qt::ShiftModifier, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlotPage* page = toolPage(QStringLiteral("A"));
        QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers);
        // sendEvent() delivers at once and straight to the page, so no focus is needed and the
        // result can be read on the next line.
        QCoreApplication::sendEvent(page, &press);
        if (c.armed < 0) {
            EXPECT_TRUE(manipulating(page));
        } else {
            EXPECT_TRUE(tool(page, c.armed)->action_->isChecked());
            EXPECT_EQ(page->getDisplay()->getITarget(), tool(page, c.armed));
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QCoreApplication::sendEvent(page, &escape);
            EXPECT_TRUE(manipulating(page));
        }
        // Each row gets a new window, new modules and a new page named A. gtest has called SetUp()
        // before the body and will call TearDown() after it, so the pair must come in this order
        // to stay balanced. Pointers to pages and tools are dead from here on.
        TearDown();
        SetUp();
    }
}

TEST_F(PlotTools, AContextMenuToolReturnsAfterOneUseAToolBarToolStays)
{
    for (bool fromMenu : {true, false}) {
        SCOPED_TRACE(fromMenu ? "context menu" : "tool bar");
        PlotPage* page = toolPage(QStringLiteral("A"));
        Tool* measure = tool(page, 2);
        if (fromMenu) {
            QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5));
            // The menu is deleted at the end of this block, before the tool is used. The page must
            // therefore remember the one-use rule itself and not rely on the menu.
            std::unique_ptr<QMenu> menu(page->getDisplay()->createContextMenu(&event));
            // The tools are in the display's menu; choosing one is the menu's trigger.
            ASSERT_TRUE(menu->actions().contains(measure->action_));
            measure->action_->trigger();
            // A menu that is really open emits its own triggered() along with the action's. It is
            // never shown here, so both are set off by hand. This second signal is what sets the
            // menu path apart from the tool bar path below.
            Q_EMIT menu->triggered(measure->action_);
        } else {
            measure->action_->trigger();
        }
        EXPECT_EQ(page->getDisplay()->getITarget(), measure);
        measure->use();
        // After one use the menu's tool gives way to manipulate mode, while the tool bar's tool
        // stays armed.
        EXPECT_EQ(manipulating(page), fromMenu);
        EXPECT_EQ(measure->action_->isChecked(), !fromMenu);
        // A second use must change nothing: the menu's tool is already disarmed and the tool bar's
        // tool remains armed however often it is used.
        measure->use();
        EXPECT_EQ(manipulating(page), fromMenu);
        TearDown();
        SetUp();
    }
}

TEST_F(PlotTools, TheSelectorShowsTheModifiedMarkAndFollowsTheTitle)
{
    PlotPage* page = toolPage(QStringLiteral("Alpha"));
    struct Case {
        bool modified;
        QString rename;
        QString text;
    };
    // The text is a space, a star if the page is modified, then the title. The rows share one page
    // and build on each other: the last one starts with the title Beta and the modified mark left
    // by the third.
    const Case cases[] = {
        {false, {}, QStringLiteral(" Alpha")},
        {true, {}, QStringLiteral(" *Alpha")},
        {true, QStringLiteral("Beta"), QStringLiteral(" *Beta")},
        {false, QStringLiteral("Gamma"), QStringLiteral(" Gamma")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        page->IPage::setModified(c.modified);
        // The tool bar is filled before the renaming, so the rows with a new name show that the
        // button follows the title without being filled again.
        page->fillToolbar(true);
        if (!c.rename.isEmpty())
            page->rename(c.rename, true);
        auto* button = page->menuButton();
        ASSERT_TRUE(button);
        EXPECT_EQ(button->text(), c.text);
    }
}

QMimeData* dragData(const QStringList& entries)
{
    // The entries are written one after the other as QStrings with no count in front, and an empty
    // list gives empty data under the same format. The caller owns the returned object.
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    for (const QString& e : entries)
        out << e;
    auto* data = new QMimeData;
    data->setData(Page::dragFormat(), bytes);
    return data;
}

TEST_F(PlotTools, DropsBecomePlotOrProjectCommands)
{
    struct Case {
        const char* what;
        QStringList entries;
        bool split;       // the drop landed on a border zone
        bool nameNewPlot; // the new plot's name is given (else the naming is cancelled)
        QStringList plot;
        QStringList project;
        bool skipsTree;
        bool newPlot;
        bool viewCopied;
    };
    // A plot entry becomes a command with "workspace plot" replaced by the quoted name of the
    // target plot: dropped in the middle of Alpha it reads "Alpha" item create label and so on.
    // The marker at the end of copy is cut off before the command is sent.
    const QString item = QStringLiteral("workspace plot item create label text \"a plot item \"");
    const QString copy = QStringLiteral(" |#copyView#|");
    // The border zone rows send the command to the new plot, and cancelling its naming sends none.
    // Behind "workspace program gui", the rest of the entry goes to the project module. An entry
    // that does not start with workspace does nothing. The tree update is skipped in just those
    // rows that send a command.
    const Case cases[] = {
        {"mid-pane", {item}, false, false, {QStringLiteral("\"Alpha\" item create label text \"a plot item \"")}, {},
         true, false, false},
        {"mid-pane with the marker", {item + copy}, false, false,
         {QStringLiteral("\"Alpha\" item create label text \"a plot item \"")}, {}, true, false, false},
        {"border zone", {item}, true, true, {QStringLiteral("\"New\" item create label text \"a plot item \"")}, {},
         true, true, false},
        {"border zone with the marker", {item + copy}, true, true,
         {QStringLiteral("\"New\" item create label text \"a plot item \"")}, {}, true, true, true},
        {"border zone, naming cancelled", {item}, true, false, {}, {}, false, false, false},
        {"a -gui entry", {QStringLiteral("workspace program gui workspace create plot")}, false, false, {},
         {QStringLiteral("workspace create plot")}, true, false, false},
        {"no workspace entry", {QStringLiteral("console program call \"a.dat\"")}, false, false, {}, {}, false, false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DropPage* page = toolPage(QStringLiteral("Alpha"));
        // The radius 42 marks this page's view. A new plot shows the same number only if the view
        // was copied, which the marker asks for.
        page->getView()->setViewRadius(42.0);
        dropWindow_->split_ = c.split;
        // The runner takes the place of showing the dialog, so it must both fill in the name and
        // return the result code itself. It holds a reference to the row, which is valid because
        // TearDown() removes the runner before the next row begins.
        PlotModule::nameDialogRunner_ = [&c](RenamePlotDialog& dialog) {
            if (!c.nameNewPlot)
                return int(QDialog::Rejected);
            dialog.findChild<QLineEdit*>()->setText(QStringLiteral("New"));
            dialog.accept();
            return int(QDialog::Accepted);
        };
        std::unique_ptr<QMimeData> data(dragData(c.entries));
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        page->dropEvent(&drop);
        EXPECT_EQ(plots_->commands_, c.plot);
        EXPECT_EQ(project_->commands_, c.project);
        EXPECT_EQ(project_->skipTreeUpdate_, c.skipsTree);
        PlotPage* made = module_->getByName(QStringLiteral("New"));
        EXPECT_EQ(made != nullptr, c.newPlot);
        if (made) {
            EXPECT_EQ(made->getView()->getViewRadius() == 42.0, c.viewCopied);
            // The module made this page, not toolPage(), so it has to be added to the list that
            // TearDown() deletes.
            pages_ << made;
        }
        TearDown();
        SetUp();
    }
}

TEST_F(PlotTools, DropsThatDoNothingOrFail)
{
    struct Case {
        const char* what;
        bool fromThisProgram;
        QStringList entries;
        QString error;
    };
    // The rows fail at different stages. A drag from another program is turned down on entering
    // and its drop is ignored without an error. The line break passes the entering check and is
    // refused at the drop. Without an entry the drag is not accepted, and a drop that comes
    // nevertheless throws.
    const Case cases[] = {
        {"from another program", false, {QStringLiteral("workspace plot item create label")}, {}},
        {"a line break", true, {QStringLiteral("workspace plot item create label\nplot delete")},
         QStringLiteral("A dropped entry that holds a line break is refused.")},
        {"no entry", true, {}, QStringLiteral("DropEvent should not happen in Page")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DropPage* page = toolPage(QStringLiteral("Alpha"));
        // A null source means that the drag began outside this application, as with
        // QDropEvent::source().
        source_ = c.fromThisProgram ? static_cast<QObject*>(window_) : nullptr;
        std::unique_ptr<QMimeData> data(dragData(c.entries));
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        // The event is set to ignored beforehand, so an accepted state afterwards can only come
        // from the page's handler.
        enter.setDropAction(Qt::IgnoreAction);
        enter.ignore();
        page->dragEnterEvent(&enter);
        EXPECT_EQ(enter.isAccepted(), c.fromThisProgram && !c.entries.isEmpty());
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QString error;
        try {
            page->dropEvent(&drop);
        } catch (const ::Exception& e) {
            error = QString::fromUtf8(e.what());
        }
        // The text stays empty if nothing was thrown, so this line also checks that the first row
        // raises no error.
        EXPECT_EQ(error, c.error);
        // Neither module may have received a command, so a refused entry must be refused as a
        // whole, with nothing sent for the part before the line break.
        EXPECT_TRUE(plots_->commands_.isEmpty());
        EXPECT_TRUE(project_->commands_.isEmpty());
        TearDown();
        SetUp();
    }
}

} // namespace
