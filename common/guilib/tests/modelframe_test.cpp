// The Model pane's mode frame, data-type combo and operations tool, offscreen: combos in two
// tool bars kept in step, the default selection, the operations tool's default action, its
// rebuilt command list and hint, the selection it needs, the frame's modes.
#include "guilib/src/modelframe.h"

#include "guilib/src/kelvorapplication.h"
#include "guilib/src/modelpage.h"
#include "guilib/tests/boxanswers.h"
#include "guilib/tests/modelpanefixture.h"
#include "viewgrund/tests/suiteapplication.h"

#include "guilib/tests/qstringprint.h"

#include <QtTest/QSignalSpy>
#include <QtWidgets/QMenu>
#include <QtWidgets/QToolBar>

#include <gtest/gtest.h>

#include <memory>

using namespace kelvorxd;
using namespace kelvorxd::test;

namespace {

// Expected tool tips are built as the command's tip plus this text and compared whole, so the
// leading line break and the exact wording both count.
const QString hint = QStringLiteral("\n(Shift+O to execute the default action; Alt+O to show the menu)");

// The application is shared by the whole suite, while googletest builds a fresh fixture for each
// test, so the actions parented to owner_ die with the test that made them. Combos, menus and
// tools are locals of the test body and are therefore destroyed before owner_.
class ModelFrameTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { suite_.start("modelframe_test"); }
    static void TearDownTestSuite() { suite_.stop(); }

    // The action belongs to parent, so callers keep a plain pointer and delete nothing. The icon
    // is the same for every action made here; a test that compares icons has to set another one
    // first.
    static QAction* action(QObject* parent, const QString& text, const QString& tip, bool checkable)
    {
        auto* a = new QAction(QIcon(QStringLiteral(":/Icons/mouseobject.svg")), text, parent);
        a->setToolTip(tip);
        a->setCheckable(checkable);
        return a;
    }

    // Qt allows one application object per process and needs it before the first widget, hence a
    // static member started in SetUpTestSuite rather than one per test.
    static inline guitest::SuiteApplication<KelvorApplication> suite_;
    QObject owner_;
};

TEST_F(ModelFrameTest, CombosInTwoToolBarsStayInStep)
{
    // Declared before the tool bars, so the bars and what they hold go first and the action
    // outlives them.
    DataTypeComboAction combo(&owner_);
    // No combo exists while this loop runs, so the three entries found in the combos later must
    // come from what the action keeps, not from a signal they received.
    for (const char* name : {"Ball", "Brick", "Zone"}) {
        combo.itemList_ << QString::fromLatin1(name);
        Q_EMIT combo.addItem(QString::fromLatin1(name));
    }
    combo.defaultSelection_ = QStringLiteral("Brick");
    QToolBar first;
    QToolBar second;
    // A tool bar asks the action for a widget when it is added, so the two bars end up with two
    // separate combo boxes for one action.
    first.addAction(&combo);
    second.addAction(&combo);
    // widgetForAction returns the widget that belongs to this bar; the cast gives null if the bar
    // made an ordinary button instead, which the assertion below catches.
    auto* a = qobject_cast<DataTypeComboBox*>(first.widgetForAction(&combo));
    auto* b = qobject_cast<DataTypeComboBox*>(second.widgetForAction(&combo));
    ASSERT_TRUE(a && b);
    // A new combo shows what the others show (here the default, as the first knew no other).
    EXPECT_EQ(a->currentText(), QStringLiteral("Brick"));
    EXPECT_EQ(b->currentText(), QStringLiteral("Brick"));
    EXPECT_EQ(b->count(), 3);
    EXPECT_EQ(b->toolTip(),
              QStringLiteral("Tools act on this data type unless otherwise indicated (Ctrl + right click)"));

    // The user changes one: the other follows.
    QSignalSpy changes(&combo, &DataTypeComboAction::changeCombo);
    // The entries are Ball 0, Brick 1, Zone 2, so index 2 selects Zone, a real change from the
    // default Brick.
    a->setCurrentIndex(2);
    EXPECT_EQ(b->currentText(), QStringLiteral("Zone"));
    // One change by the user must give one signal. If the following combo reported its own update
    // as well, the count would be 2 and the two could keep setting each other off.
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes[0][0].toString(), QStringLiteral("Zone"));

    // Set by the program: both show it, neither reports a change of its own.
    QSignalSpy aChanged(a, qOverload<int>(&QComboBox::currentIndexChanged));
    QSignalSpy bChanged(b, qOverload<int>(&QComboBox::currentIndexChanged));
    // The combos stand at Zone, so this moves both from index 2 to 0. The spies would record that
    // move if the combos let their signals through while being set.
    combo.setCurrentText(QStringLiteral("Ball"));
    EXPECT_EQ(a->currentText(), QStringLiteral("Ball"));
    EXPECT_EQ(b->currentText(), QStringLiteral("Ball"));
    EXPECT_EQ(aChanged.count(), 0);
    EXPECT_EQ(bChanged.count(), 0);
    EXPECT_EQ(combo.currentText(), QStringLiteral("Ball"));
    // A name of no entry leaves no entry current; the text matches with case.
    combo.setCurrentText(QStringLiteral("ball"));
    // Qt uses index -1 for no current entry. A match that ignored case would have left index 0,
    // Ball, in place.
    EXPECT_EQ(a->currentIndex(), -1);
}

TEST_F(ModelFrameTest, WithoutCombosTheDefaultSelectionAnswers)
{
    // The action is put in no tool bar, so no combo box exists to give an answer and currentText()
    // has to fall back on defaultSelection_.
    DataTypeComboAction combo(&owner_);
    combo.defaultSelection_ = QStringLiteral("Brick");
    EXPECT_EQ(combo.currentText(), QStringLiteral("Brick"));
}

TEST_F(ModelFrameTest, ACommandDoesNotReplaceTheDefaultWhileModesExist)
{
    QAction* mode = action(&owner_, QStringLiteral("Mode"), QStringLiteral("Mode tip"), true);
    QAction* command = action(&owner_, QStringLiteral("Command"), QStringLiteral("Command tip"), false);
    QMenu menu;
    // The arguments are the modes, the commands, the menu to fill and the action shown when there
    // is no default, here none.
    ToolMenuAction tool(&owner_, {mode}, {command}, &menu, nullptr);
    // Nothing has been triggered yet: with a mode in the list, the mode is the default from the
    // start, and the button takes over its checkable state.
    EXPECT_EQ(tool.mostRecentAction(), mode);
    EXPECT_TRUE(tool.defaultAction()->isCheckable());
    EXPECT_EQ(tool.defaultAction()->shortcut(), QKeySequence(QStringLiteral("Shift+O")));
    // Triggering the command must leave both the default and its tip alone; with an empty mode
    // list the same trigger would make it the default, as the next test shows.
    command->trigger();
    EXPECT_EQ(tool.mostRecentAction(), mode);
    EXPECT_EQ(tool.defaultAction()->toolTip(), QStringLiteral("Mode tip"));
    // The menu: modes, a separator, commands.
    const QList<QAction*> items = menu.actions();
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0], mode);
    EXPECT_TRUE(items[1]->isSeparator());
    EXPECT_EQ(items[2], command);
}

TEST_F(ModelFrameTest, TheHintFollowsADefaultFromACommandOnly)
{
    QAction* mode = action(&owner_, QStringLiteral("Mode"), QStringLiteral("Mode tip"), true);
    QMenu modeMenu;
    ToolMenuAction withMode(&owner_, {mode}, {}, &modeMenu, nullptr);
    // Toggling the mode checks it, and the default action mirrors that state. Its tip stays the
    // plain one, without the hint.
    mode->toggle();
    EXPECT_EQ(withMode.defaultAction()->toolTip(), QStringLiteral("Mode tip"));
    EXPECT_TRUE(withMode.defaultAction()->isChecked());

    QAction* first = action(&owner_, QStringLiteral("First"), QStringLiteral("First tip"), false);
    QAction* second = action(&owner_, QStringLiteral("Second"), QStringLiteral("Second tip"), false);
    QMenu commandMenu;
    // With no modes, the first command of the list is the default before any trigger, and its tip
    // carries no hint yet.
    ToolMenuAction commands(&owner_, {}, {first, second}, &commandMenu, nullptr);
    EXPECT_EQ(commands.defaultAction()->toolTip(), QStringLiteral("First tip"));
    // The trigger replaces First as the default, and now the tip is "Second tip" followed by the
    // hint. The button stays unchecked because a command has no checked state to mirror.
    second->trigger();
    EXPECT_EQ(commands.mostRecentAction(), second);
    EXPECT_EQ(commands.defaultAction()->toolTip(), QStringLiteral("Second tip") + hint);
    EXPECT_FALSE(commands.defaultAction()->isChecked());
}

TEST_F(ModelFrameTest, ARebuiltListWithoutTheLastCommandShowsNoOperation)
{
    QAction* nop = action(&owner_, QStringLiteral("No Operation"), QStringLiteral("Nothing"), false);
    // A different icon from the one action() sets, so the comparison at the end can tell this
    // action's icon from a command's.
    nop->setIcon(QIcon(QStringLiteral(":/guimodule/Icons/modeselector_active.png")));
    QAction* kept = action(&owner_, QStringLiteral("Kept"), QStringLiteral("Kept tip"), false);
    QAction* gone = action(&owner_, QStringLiteral("Gone"), QStringLiteral("Gone tip"), false);
    QMenu menu;
    ToolMenuAction tool(&owner_, {}, {kept, gone}, &menu, nop);
    // Makes the second command the default, so that the rebuilt lists below either contain or lack
    // the current default.
    gone->trigger();
    ASSERT_EQ(tool.mostRecentAction(), gone);

    // Rebuilt with the last command: it stays the default.
    tool.updateCommandList({kept, gone});
    EXPECT_EQ(tool.mostRecentAction(), gone);
    EXPECT_EQ(tool.defaultAction()->toolTip(), QStringLiteral("Gone tip") + hint);
    // Without it: no default, the button shows no operation.
    tool.updateCommandList({kept});
    EXPECT_EQ(tool.mostRecentAction(), nullptr);
    EXPECT_EQ(tool.defaultAction()->toolTip(), QStringLiteral("Nothing"));
    // QIcon has no equality operator; copies of one icon share a cache key, which makes the key a
    // usable test of identity.
    EXPECT_EQ(tool.defaultAction()->icon().cacheKey(), nop->icon().cacheKey());
    // Only the commands after the separator were replaced, each once.
    const QList<QAction*> items = menu.actions();
    // The separator stands even though there are no modes before it. After two rebuilds, a command
    // left behind from an earlier list would raise the count above 2.
    ASSERT_EQ(items.size(), 2);
    EXPECT_TRUE(items[0]->isSeparator());
    EXPECT_EQ(items[1], kept);
    // With no default the button does nothing.
    BoxAnswers boxes;
    // The default is null at this point, so the trigger must neither run a command nor bring up
    // the message that a selection is needed.
    tool.defaultAction()->trigger();
    EXPECT_TRUE(boxes.texts_.isEmpty());
}

TEST_F(ModelFrameTest, TheDefaultActionNeedsASelection)
{
    // Declared before the page, so the registries exist when the page is built and are still there
    // while it is destroyed.
    ModelRegistries registries;
    auto* bricks = new TestBrickType;
    registries.types_.registerModelObjectType(bricks);
    auto* op = new TestModeOperation(7, QStringLiteral("Paint"), 1.0f);
    op->addObjectType(bricks);
    registries.operations_.registerModelOperation(op);
    auto page = std::make_unique<KelvorModelPage>(nullptr);
    page->finishConstruction();
    // The target type is looked up by public name, and this is the default name of TestBrickType.
    page->dataTypeComboAction()->defaultSelection_ = QStringLiteral("Test Brick");
    // The static cast holds because TestBrickType::createModelObjectConnection makes a
    // TestBrickConnection. Its selected_ is what hasSelection() returns, so the test can switch
    // the selection on and off directly.
    auto* connection = static_cast<TestBrickConnection*>(page->mocForMot(bricks));
    ASSERT_TRUE(connection);

    QAction* command = action(&owner_, QStringLiteral("Run"), QStringLiteral("Run tip"), false);
    int runs = 0;
    QObject::connect(command, &QAction::triggered, [&] { ++runs; });
    QMenu menu;
    // The tool is handed no page, yet whether its default runs follows selected_ on the connection
    // of the page made above.
    ToolMenuAction tool(&owner_, {}, {command}, &menu, nullptr);
    const struct {
        bool selected;
        int runs;
        QStringList boxes;
    } cases[] = {
        {false, 0, {QStringLiteral("A selection is required.")}},
        {true, 1, {}},
    };
    // Without a selection the command must not run and one message appears; with a selection it
    // runs once and no message appears. The counter and the box recorder start afresh in both
    // rounds.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.selected);
        runs = 0;
        connection->selected_ = c.selected;
        BoxAnswers boxes;
        tool.defaultAction()->trigger();
        EXPECT_EQ(runs, c.runs);
        EXPECT_EQ(boxes.texts_, c.boxes);
    }
}

TEST_F(ModelFrameTest, ShowingAModeChecksItByPluginName)
{
    ModelRegistries registries;
    auto page = std::make_unique<KelvorModelPage>(nullptr);
    page->finishConstruction();
    ModelFrame* frame = page->modelFrame();
    TestModeOperation paint(1, QStringLiteral("Paint"), 1.0f);
    TestModeOperation group(2, QStringLiteral("Group"), 2.0f);
    frame->addMode(&paint, 0);
    frame->addMode(&group, 1);
    EXPECT_TRUE(paint.getModeAction()->isCheckable());
    // Adding modes selects none of them, so the name is empty until a mode is shown.
    EXPECT_EQ(frame->currentModeName(), QString());
    QSignalSpy selected(frame, &ModelFrame::modeSelected);
    // Another instance of the same plug-in counts as that mode.
    TestModeOperation otherGroup(9, QStringLiteral("Group"), 5.0f);
    // This instance differs from group in id (9 against 2) and weight and shares just the name
    // that getPluginName() returns. The action that gets checked is the one of the instance added
    // to the frame.
    frame->onShowMode(&otherGroup);
    EXPECT_TRUE(group.getModeAction()->isChecked());
    EXPECT_FALSE(paint.getModeAction()->isChecked());
    EXPECT_EQ(frame->currentModeName(), QStringLiteral("Group"));
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected[0][0].toString(), QStringLiteral("Group"));
    frame->onShowMode(&paint);
    // Showing Paint also unchecks Group: the mode actions exclude each other.
    EXPECT_EQ(frame->currentModeName(), QStringLiteral("Paint"));
    EXPECT_FALSE(group.getModeAction()->isChecked());
}

} // namespace
