// The Model pane's view, offscreen, on a Model page of the test main window: the depth offsets
// of the listed items, the manipulated item drawn in front (also when drawing throws), the
// clicked item by pick block, the order of the plot-item tree (an item already at its place,
// a name without an item, visual aids before and after the model items), the context menu
// with and without Control and its snapshot, the picking check of the first press, the
// Shift-drag rectangle, and the view's record restored into pages with and without an item.
#include "guilib/src/modeldisplay.h"

#include "guilib/src/modelfilterpropertiesdlg.h"
#include "guilib/src/modelframe.h"
#include "guilib/tests/archiverecord.h"
#include "guilib/tests/messageboxwatch.h"
#include "guilib/tests/modelviewfixture.h"
#include "shared/src/archivebuffer.h"
#include "viewframe/src/rendertargetrecord.h"
#include "viewshape/demo/demoball.h"
#include "viewshape/src/displayproperties.h"

#include "guilib/tests/qstringprint.h"

#include <QtCore/QRegularExpression>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QMenu>

#include <optional>

using namespace kelvorxd;
using namespace kelvorxd::test;

namespace {

// Builds a Model view on a test page, fills it with LayerItems and checks how it draws, orders,
// picks, shows menus and answers the mouse. Tests script the view through fields such as picks_,
// modifiers_ and antialiasing_, send it events, then read what it recorded in starts_, radii_ or
// mousePressContext_. makeDisplay sets page_ and display_ together, so a test that needs the
// page's actions or dialog calls it first. The two record tests at the end leave display_ unused
// and work on the page's own current view.
class ModelDisplayTest : public ModelViewTest {
protected:
    static void SetUpTestSuite() { startSuite("modeldisplay_test"); }
    void SetUp() override
    {
        ModelViewTest::SetUp();
        // An instance that already exists is left alone; properties_ then stays null and its reset
        // in TearDown does nothing. The picking tests dereference global_ without a check, so one
        // must exist by now.
        if (!GlobalDisplayProperties::global_)
            properties_ = std::make_unique<GlobalDisplayProperties>(nullptr, false);
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: the view goes while the base fixture is still up, and the
        // display properties made here go last.
        display_.reset();
        ModelViewTest::TearDown();
        properties_.reset();
    }
    // A view of page (the demo's page when none is given) holding LayerItems of the names.
    ScriptedDisplay* makeDisplay(const QStringList& items, ListingPage* page = nullptr)
    {
        // A call without a page registers the demo and makes a new page, so a test looping over
        // rows gets a fresh page each time. A test that must prepare the page first passes its
        // own.
        if (!page) {
            kelvorRegisterViewDemo();
            page = makePage();
        }
        page_ = page;
        // The new view is built before the assignment deletes the previous one. Item and view
        // pointers kept from an earlier call must not be used after this.
        display_ = std::make_unique<ScriptedDisplay>(nullptr, page);
        for (const QString& name : items)
            display_->add(new LayerItem(name), true);
        return display_.get();
    }
    // Finds the first item of that name, or null. The cast relies on the tests filling display_
    // with nothing but LayerItems, and most callers dereference the result at once, so the name
    // has to be present.
    LayerItem* item(const QString& name) const
    {
        for (int i = 0; i < display_->size(); ++i)
            if (display_->get(i)->getPluginName() == name)
                return static_cast<LayerItem*>(display_->get(i));
        return nullptr;
    }
    static QMouseEvent mouse(QEvent::Type type, QPoint pos, Qt::KeyboardModifiers modifiers,
                             Qt::MouseButton button = Qt::LeftButton)
    {
        // Follows Qt's convention: a release reports no button still held, while a press or move
        // reports the button as held. A move names no button as its cause, so with the default
        // arguments it reads as a left drag.
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        return QMouseEvent(type, QPointF(pos), QPointF(pos), QPointF(pos),
                           type == QEvent::MouseMove ? Qt::NoButton : button, held, modifiers);
    }

    std::unique_ptr<GlobalDisplayProperties> properties_;
    // Not owned; the page of the latest makeDisplay call.
    ListingPage* page_ = nullptr;
    std::unique_ptr<ScriptedDisplay> display_;
};

// The last listed item gets 0.5 and each one before it 0.02 more. With C, A, B listed, C is two
// places from the end and gets 0.5 + 2 * 0.02 = 0.54.
TEST_F(ModelDisplayTest, ListedItemsAreOffsetByTheirPlaceInTheList)
{
    // The list's order, not the view's, decides; an item the list leaves out keeps its offset.
    const struct {
        QStringList listed;
        std::vector<float> offsets;
    } rows[] = {
        {{QStringLiteral("C")}, {0.5f}},
        {{QStringLiteral("C"), QStringLiteral("A")}, {0.52f, 0.5f}},
        {{QStringLiteral("C"), QStringLiteral("A"), QStringLiteral("B")}, {0.54f, 0.52f, 0.5f}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.listed.join(QLatin1Char(',')).toStdString());
        kelvorRegisterViewDemo();
        auto* page = makePage();
        // Starts with an empty view because the page's list has to be filled before the items are
        // added.
        ScriptedDisplay* display = makeDisplay({}, page);
        std::vector<LayerItem*> items;
        for (const char* name : {"A", "B", "C", "Aid"})
            items.push_back(new LayerItem(QString::fromLatin1(name)));
        // The last item, Aid, is in none of the lists. Its unusual offset makes any overwriting
        // visible in the check at the end of the row.
        items.back()->setDrawingOffset(0.9f);
        for (const QString& name : row.listed)
            for (LayerItem* it : items)
                if (it->getPluginName() == name)
                    page->listed_ << it;
        // Items enter as A, B, C, Aid whatever the list says. If the view's order counted, the
        // third row would give A the largest offset instead of C. No further call is made before
        // the offsets are checked.
        for (LayerItem* it : items)
            display->add(it, true);
        for (int i = 0; i < row.listed.size(); ++i)
            EXPECT_EQ(item(row.listed[i])->getDrawingOffset(), row.offsets[size_t(i)]) << i;
        EXPECT_EQ(item(QStringLiteral("Aid"))->getDrawingOffset(), 0.9f);
    }
}

// While it is drawn, the manipulated item has offset 0; before and after, it has its own. The rows
// with a throwing item check that the stored offset also comes back when drawing is cut short.
TEST_F(ModelDisplayTest, TheManipulatedItemIsDrawnInFrontAndKeepsItsOffset)
{
    // Which item throws while drawing: none, the manipulated one, the one before it.
    for (const char* thrower : {"", "B", "A"}) {
        SCOPED_TRACE(thrower);
        ScriptedDisplay* display = makeDisplay({QStringLiteral("A"), QStringLiteral("B")});
        std::vector<LayerItem::Drawn> log;
        // Set by hand after the items were added, so the values expected below do not depend on
        // the page's list.
        item(QStringLiteral("A"))->setDrawingOffset(0.52f);
        item(QStringLiteral("B"))->setDrawingOffset(0.5f);
        for (const char* name : {"A", "B"}) {
            item(QString::fromLatin1(name))->log_ = &log;
            item(QString::fromLatin1(name))->throws_ = QLatin1String(name) == QLatin1String(thrower);
        }
        LayerItem* current = item(QStringLiteral("B"));
        // Each item is told the target, A included, so A has to recognise that it is not the one
        // meant.
        for (int i = 0; i < display->size(); ++i)
            display->get(i)->currentManipulateTargetChanged(current);
        RenderTargetRecord target;
        // The result is 3 when both items draw and 0 when either throws. The exception must not
        // leave this call, or the checks after it would not run.
        const uint32_t next = display->renderPlotItems(&target, false);
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log[0].name, QStringLiteral("A"));
        EXPECT_EQ(log[0].offset, 0.52f);
        // The thrower's first character decides; for the empty string it is the terminating zero.
        // When A throws, B is not reached, yet A's own entry is there because an item logs before
        // it throws. When B throws, both entries exist.
        if (*thrower == 'A') {
            EXPECT_EQ(log.size(), 1u);
        } else {
            ASSERT_EQ(log.size(), 2u);
            EXPECT_EQ(log[1].offset, 0.0f);
        }
        EXPECT_EQ(next, *thrower ? 0u : 3u);
        // Read from the item after rendering, unlike the logged 0: the move to the front must be
        // undone on the normal path and on the throwing one.
        EXPECT_EQ(current->getDrawingOffset(), 0.5f);
        EXPECT_EQ(item(QStringLiteral("A"))->getDrawingOffset(), 0.52f);
    }
}

// A block runs from its first pick up to, but not including, its last: with A at {1, 4} and B at
// {4, 9}, pick 3 is A's and pick 4 is B's. The first pick in the list decides, so {5, 1} gives B.
// A pick in an inactive item's block gives null, not a neighbour.
TEST_F(ModelDisplayTest, TheClickedItemIsTheActiveOneWhosePickBlockHoldsThePick)
{
    using Block = std::pair<uint32_t, uint32_t>;
    const struct {
        // A, B and C in list order; the blocks need not follow it (transparent items draw last).
        Block a, b, c;
        bool bActive;
        std::vector<uint32_t> picks;
        const char* expected;
    } rows[] = {
        {{1, 4}, {4, 9}, {9, 12}, true, {}, nullptr},
        {{1, 4}, {4, 9}, {9, 12}, true, {1}, "A"},
        {{1, 4}, {4, 9}, {9, 12}, true, {3}, "A"},
        {{1, 4}, {4, 9}, {9, 12}, true, {4}, "B"},
        {{1, 4}, {4, 9}, {9, 12}, true, {8}, "B"},
        {{1, 4}, {4, 9}, {9, 12}, false, {4}, nullptr},
        {{1, 4}, {4, 9}, {9, 12}, true, {11}, "C"},
        {{1, 4}, {4, 9}, {9, 12}, true, {12}, nullptr},
        {{1, 4}, {4, 9}, {9, 12}, true, {5, 1}, "B"},
        // A drawn after B and C: a pick in C's block is C's, not the first block ending above it.
        {{7, 9}, {1, 4}, {4, 7}, true, {5}, "C"},
        {{7, 9}, {1, 4}, {4, 7}, true, {2}, "B"},
        {{7, 9}, {1, 4}, {4, 7}, true, {8}, "A"},
    };
    // One view serves all rows, so each row must set the blocks, B's active flag and the picks
    // again and clear the recorded radii.
    ScriptedDisplay* display = makeDisplay({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.a.first << " " << row.bActive << " "
                                          << (row.picks.empty() ? 0 : row.picks[0]));
        const std::pair<const char*, Block> blocks[] = {{"A", row.a}, {"B", row.b}, {"C", row.c}};
        for (const auto& [name, block] : blocks) {
            item(QString::fromLatin1(name))->setFirstPick(block.first);
            item(QString::fromLatin1(name))->setLastPick(block.second);
        }
        item(QStringLiteral("B"))->setActive(row.bActive);
        display->picks_ = row.picks;
        display->radii_.clear();
        PlotItem* found = display->clickedPlotItem(QPoint(10, 10));
        EXPECT_EQ(found, row.expected ? item(QString::fromLatin1(row.expected)) : nullptr);
        // Exactly one pick query, with radius 2, is made per click, also when it finds nothing.
        EXPECT_EQ(display->radii_, std::vector<int>{2});
    }
}

// In the row with the unknown name X, the tree A, X, C, B puts A at place 0, C at 1 and B at 2:
// the unmatched name uses up no place.
TEST_F(ModelDisplayTest, OrderingPutsTheModelItemsInTheTreesOrder)
{
    const struct {
        QStringList before;
        QStringList tree;
        QStringList after;
    } rows[] = {
        // Already in order: an item standing at its place stays there.
        {{"A", "B", "C", "Axes"}, {"A", "B", "C"}, {"A", "B", "C", "Axes"}},
        {{"A", "B", "C", "Axes"}, {"A", "C", "B"}, {"A", "C", "B", "Axes"}},
        {{"A", "B", "C", "Axes"}, {"C", "A", "B"}, {"C", "A", "B", "Axes"}},
        // A name without an item is passed over.
        {{"C", "B", "A", "Axes"}, {"A", "X", "C", "B"}, {"A", "C", "B", "Axes"}},
        // Aids before the model items end up after them, in their own order.
        {{"Axes", "Cut", "A", "B"}, {"B", "A"}, {"B", "A", "Axes", "Cut"}},
        {{"Axes", "A", "Cut", "B"}, {"A", "B"}, {"A", "B", "Axes", "Cut"}},
        {{"A", "Axes", "B"}, {"A", "B"}, {"A", "B", "Axes"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.before.join(QLatin1Char(',')).toStdString() + " by " +
                     row.tree.join(QLatin1Char(',')).toStdString());
        // Ordering changes the view in place, so each row needs a new one.
        ScriptedDisplay* display = makeDisplay(row.before);
        display->orderPlotItems(row.tree);
        // Compares the whole list, so an item lost or doubled while moving would show as well as a
        // wrong order.
        EXPECT_EQ(names(*display), row.after);
    }
}

TEST_F(ModelDisplayTest, OrderingSetsTheOffsetsAgain)
{
    ScriptedDisplay* display = makeDisplay({QStringLiteral("A"), QStringLiteral("B")});
    // The list is filled after the items were added, so nothing done while adding can account for
    // the offsets below; they have to come from orderPlotItems. B is first of two and gets 0.5 +
    // 0.02.
    page_->listed_ = {item(QStringLiteral("B")), item(QStringLiteral("A"))};
    display->orderPlotItems({QStringLiteral("B"), QStringLiteral("A")});
    EXPECT_EQ(item(QStringLiteral("B"))->getDrawingOffset(), 0.52f);
    EXPECT_EQ(item(QStringLiteral("A"))->getDrawingOffset(), 0.5f);
}

TEST_F(ModelDisplayTest, TheContextMenuWithControlOffersTheDataTypesOnly)
{
    // A second data type gives the menu something to switch to. It is attached to the demo
    // operation before the page is made, so that the page's combo box lists both.
    auto* bricks = new TestBrickType;
    registries_->types_.registerModelObjectType(bricks);
    kelvorRegisterViewDemo();
    const_cast<ModelOperation*>(registries_->operations_.findOp(QStringLiteral("DemoOperation")))
        ->addObjectType(bricks);
    // Passing a page keeps makeDisplay from registering the demo again after the operation was
    // changed.
    ScriptedDisplay* display = makeDisplay({}, makePage());
    DataTypeComboAction* combo = page_->dataTypeComboAction();
    const QStringList types = combo->itemList_;
    ASSERT_EQ(types.size(), 2);
    const QString current = combo->currentText();
    ASSERT_TRUE(types.contains(current));

    // The event built below carries no modifiers, so the Control key is scripted in the view.
    display->modifiers_ = Qt::ControlModifier;
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5));
    std::unique_ptr<QMenu> menu(display->createContextMenu(&event));
    QStringList texts;
    QAction* other = nullptr;
    for (QAction* a : menu->actions()) {
        texts << a->text();
        // The current type's entry is both checkable and checked; the other one is a plain entry,
        // not an unchecked box.
        EXPECT_EQ(a->isChecked(), a->text() == current) << a->text().toStdString();
        EXPECT_EQ(a->isCheckable(), a->text() == current) << a->text().toStdString();
        if (a->text() != current)
            other = a;
    }
    // Equality with the combo's list also rules out extra entries such as Reset View or the page's
    // actions.
    EXPECT_EQ(texts, types);
    ASSERT_TRUE(other);
    // Choosing the other entry must change the page's combo box. The event loop runs once before
    // the check so that anything queued by the trigger is handled.
    other->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(combo->currentText(), other->text());
}

// The menu is the view's own entries, then the page's actions, then one separator. In a 3D build
// with three page actions that makes 2 + 3 + 1 = 6 entries; otherwise there is one view entry
// fewer.
TEST_F(ModelDisplayTest, TheContextMenuWithoutControlAddsThePagesActions)
{
    ScriptedDisplay* display = makeDisplay({});
    QList<QAction*> pageActions;
    page_->onRequestActionList(&pageActions);
    ASSERT_FALSE(pageActions.isEmpty());
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5));
    std::unique_ptr<QMenu> menu(display->createContextMenu(&event));
    const QList<QAction*> actions = menu->actions();
    const int base = KELVOR_DIM == 3 ? 2 : 1;
    ASSERT_EQ(actions.size(), base + pageActions.size() + 1);
    EXPECT_EQ(actions[0]->text(), QStringLiteral("Reset View"));
    // Compares pointers: the menu holds the page's own QAction objects, not copies, so their state
    // and connections are shared.
    EXPECT_EQ(actions.mid(base, pageActions.size()), pageActions);
    EXPECT_TRUE(actions.back()->isSeparator());
}

// The item's block {1, 3} holds pick 2 but not 7. A click that hits nothing must clear the item
// that an earlier row left in the snapshot, while the position is recorded either way.
TEST_F(ModelDisplayTest, TheContextMenusSnapshotHoldsTheItemUnderTheCursor)
{
    ScriptedDisplay* display = makeDisplay({QStringLiteral("A")});
    item(QStringLiteral("A"))->setFirstPick(1);
    item(QStringLiteral("A"))->setLastPick(3);
    const struct {
        std::vector<uint32_t> picks;
        bool onItem;
    } rows[] = {{{2}, true}, {{}, false}, {{7}, false}};
    for (const auto& row : rows) {
        display->picks_ = row.picks;
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(7, 9), QPoint(7, 9));
        display->context(&event);
        // The menu stays behind as a child of the view. Deleting it keeps menus from piling up
        // across rows; findChildren returns a separate list, so deleting during the loop is fine.
        for (QMenu* menu : display->findChildren<QMenu*>())
            delete menu;
        const ModelDisplay::MousePressContext& context = display->mousePressContext_;
        EXPECT_EQ(context.modelPlotItem_.data(), row.onItem ? item(QStringLiteral("A")) : nullptr);
        EXPECT_EQ(context.localPos_, QPoint(7, 9));
        // The item under the cursor is to be read from the snapshot; the context menu target is
        // null even in the row that hits A.
        EXPECT_EQ(display->getContextMenuTarget(), nullptr);
    }
}

TEST_F(ModelDisplayTest, NoContextMenuWhileTheRangeDialogIsShown)
{
    ScriptedDisplay* display = makeDisplay({});
    ModelFilterPropertiesDlg* dialog = page_->rangeDialog(); // the page makes it with its tools
    ASSERT_NE(dialog, nullptr);
    dialog->show();
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), QPoint(5, 5));
    // Qt events start out accepted, so without this the check for acceptance below would pass even
    // if the view did nothing.
    event.ignore();
    display->context(&event);
    EXPECT_TRUE(event.isAccepted());
    EXPECT_TRUE(display->findChildren<QMenu*>().isEmpty());
    // The same event with the dialog hidden does bring a menu, which shows that the dialog was
    // what held it back.
    dialog->hide();
    display->context(&event);
    EXPECT_FALSE(display->findChildren<QMenu*>().isEmpty());
}

TEST_F(ModelDisplayTest, TheFirstPressOffersToSwitchPickingOn)
{
    const QString forced = QStringLiteral(
        "Your video card appears to be forcing anti-aliasing.\nThis may interfere with the ability "
        "to select objects in the\nModel pane. You should disable anti-aliasing if possible.\n\n"
        "Also, picking has been disabled in the Options dialog.\nPicking is required as a means of "
        "selecting objects.");
    const QString plain = QStringLiteral(
        "Picking has been disabled in the Options dialog.\nPicking is required in order to select "
        "objects in the Model pane.");
    // Forced anti-aliasing alone raises no box, as the last row shows; it just lengthens the text
    // when picking is off too.
    const struct {
        bool pickingOn;
        bool antialiasing;
        const char* answer;
        std::optional<QString> text;
        bool pickingAfter;
    } rows[] = {
        {false, true, "Enable Picking", forced, true},
        {false, false, "Close", plain, false},
        {false, false, "Enable Picking", plain, true},
        {true, true, "Close", std::nullopt, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.answer);
        // The flag is global and outlives the view, so each row sets it before its first press.
        GlobalDisplayProperties::global_->setPickingRender(row.pickingOn);
        ScriptedDisplay* display = makeDisplay({});
        display->antialiasing_ = row.antialiasing;
        QStringList texts;
        QStringList buttons;
        // Texts pile up over the row while the button names are replaced, so the number of texts
        // is the number of boxes shown. The chosen button is clicked from here because the box
        // waits for an answer.
        MessageBoxWatch watch([&](QMessageBox* box) {
            texts << box->text();
            buttons.clear();
            for (QAbstractButton* b : box->buttons())
                buttons << b->text();
            EXPECT_EQ(box->defaultButton() ? box->defaultButton()->text() : QString(),
                      QStringLiteral("Enable Picking"));
            for (QAbstractButton* b : box->buttons())
                if (b->text() == QLatin1String(row.answer)) {
                    b->click();
                    return;
                }
        });
        // Twice: the check is made once per view.
        for (int i = 0; i < 2; ++i) {
            QMouseEvent press = mouse(QEvent::MouseButtonPress, QPoint(3, 3), Qt::NoModifier);
            display->press(&press);
            QMouseEvent release = mouse(QEvent::MouseButtonRelease, QPoint(3, 3), Qt::NoModifier);
            display->release(&release);
        }
        if (row.text) {
            // A single text after two presses: the question is not repeated, even where Close left
            // picking off.
            EXPECT_EQ(texts, QStringList{*row.text});
            EXPECT_EQ(buttons, (QStringList{QStringLiteral("Close"), QStringLiteral("Enable Picking")}));
        } else {
            EXPECT_TRUE(texts.isEmpty());
        }
        EXPECT_EQ(GlobalDisplayProperties::global_->getPickingRender(), row.pickingAfter);
    }
    GlobalDisplayProperties::global_->setPickingRender(true);
}

// The length is the sum of the horizontal and vertical distances, signs ignored: {4, 3} gives 7
// and starts nothing, {5, 3} gives 8 and does. Control or Alt held along with Shift prevents the
// rectangle.
TEST_F(ModelDisplayTest, AShiftDragOfEightPixelsInTheSelectionOrHidingToolStartsARectangle)
{
    enum class Tool { primary, hide, query };
    const struct {
        Qt::KeyboardModifiers modifiers;
        Tool tool;
        QPoint drag;
        bool starts;
    } rows[] = {
        {Qt::ShiftModifier, Tool::primary, {4, 3}, false},
        {Qt::ShiftModifier, Tool::primary, {5, 3}, true},
        {Qt::ShiftModifier, Tool::primary, {-8, 0}, true},
        {Qt::ShiftModifier, Tool::primary, {0, -7}, false},
        {Qt::ShiftModifier, Tool::hide, {4, 4}, true},
        {Qt::ShiftModifier | Qt::ControlModifier, Tool::primary, {8, 0}, false},
        {Qt::ShiftModifier | Qt::AltModifier, Tool::primary, {8, 0}, false},
        {Qt::NoModifier, Tool::primary, {8, 0}, false},
        {Qt::ShiftModifier, Tool::query, {8, 0}, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::Message() << int(row.modifiers) << " tool " << int(row.tool) << " drag "
                                          << row.drag.x() << "," << row.drag.y());
        // With picking on, the first press raises no message box that would interrupt the drag.
        GlobalDisplayProperties::global_->setPickingRender(true);
        ScriptedDisplay* display = makeDisplay({});
        QAction* tool = row.tool == Tool::primary ? page_->primarySelectionAction()
                        : row.tool == Tool::hide  ? page_->hideByColorAction()
                                                  : page_->queryAction();
        tool->setChecked(true);
        const QPoint at(20, 30);
        QMouseEvent press = mouse(QEvent::MouseButtonPress, at, row.modifiers);
        display->press(&press);
        // Steps are measured from the press point. Half of {8, 0} is 4 long and too short; the
        // full drag is then sent twice, and the repeat counts although the mouse has not moved in
        // between.
        for (const QPoint& step : {row.drag / 2, row.drag, row.drag}) {
            QMouseEvent move = mouse(QEvent::MouseMove, at + step, row.modifiers);
            display->move(&move);
        }
        // Each move that reaches the length starts it again (the second and third).
        ASSERT_EQ(display->starts_.size(), row.starts ? 2u : 0u);
        for (const ScriptedDisplay::Start& start : display->starts_) {
            EXPECT_EQ(start.name, QStringLiteral("Rectangle"));
            // The rectangle begins where the button went down, not where the drag became long
            // enough, and Shift is dropped from the modifiers passed on.
            EXPECT_EQ(start.pos, at);
            EXPECT_EQ(start.button, Qt::LeftButton);
            EXPECT_EQ(start.buttons, Qt::MouseButtons(Qt::LeftButton));
            EXPECT_EQ(start.modifiers, Qt::NoModifier);
        }
        // The release ends the drag: later moves start nothing.
        QMouseEvent release = mouse(QEvent::MouseButtonRelease, at + row.drag, row.modifiers);
        display->release(&release);
        const size_t before = display->starts_.size();
        // This move still reports Shift and a held left button and lies twice as far away, so the
        // release is the one thing that can stop it.
        QMouseEvent move = mouse(QEvent::MouseMove, at + row.drag * 2, row.modifiers);
        display->move(&move);
        EXPECT_EQ(display->starts_.size(), before);
    }
}

TEST_F(ModelDisplayTest, TheRecordGoesToTheItemsThePageHasByName)
{
    // The layer's item and type must be registered before any page is made, since the pages build
    // their views from them.
    registerItems({QStringLiteral("Strata")});
    registries_->types_.registerModelObjectType(
        new LayerType(950, QStringLiteral("Stratum"), {QStringLiteral("Strata")}));
    kelvorRegisterViewDemo();
    // Like item(), but for any view and without the cast, as these views also hold items that are
    // not LayerItems.
    auto named = [](const Display* display, const char* name) -> PlotItem* {
        for (int i = 0; i < display->size(); ++i)
            if (display->get(i)->getPluginName() == QLatin1String(name))
                return display->get(i);
        return nullptr;
    };
    ModelDisplay* from = makePage()->currentModelDisplay();
    ASSERT_EQ(names(*from), (QStringList{"Strata", "DemoBalls", "Axes"}));
    // Two different values, with Axes left at 0, so that a state given to the wrong item can be
    // told apart.
    named(from, "DemoBalls")->setTransparency(20);
    named(from, "Strata")->setTransparency(40);
    from->getView()->setMagnification(2.5);
    from->getProperties()->setBackground(QColor(10, 20, 30));
    const QByteArray record = kelvor::saveToBuffer(*from);
    EXPECT_EQ(guitest::topLabels(record).filter(QRegularExpression(QStringLiteral("^\\w"))),
              (QStringList{QStringLiteral("View"), QStringLiteral("Properties"), QStringLiteral("PlotItems")}));

    // A page with the same items takes every item's state; one without the layer's item keeps
    // its items and gives the layer's state to none.
    for (bool withLayer : {true, false}) {
        SCOPED_TRACE(withLayer);
        ModelDisplay* to = makePage()->currentModelDisplay();
        // remove hands the item back to the caller, who has to delete it.
        if (!withLayer)
            delete to->remove(named(to, "Strata"));
        const QStringList items = names(*to);
        // Succeeds even when the record names an item this view does not have.
        ASSERT_TRUE(kelvor::restoreFromBuffer(record, *to, false));
        EXPECT_EQ(names(*to), items);
        EXPECT_EQ(named(to, "DemoBalls")->getTransparency(), 20);
        if (withLayer) {
            EXPECT_EQ(named(to, "Strata")->getTransparency(), 40);
        }
        // With the layer gone, a restore by position would shift the states along; Axes staying at
        // 0 shows that its value is its own.
        EXPECT_EQ(named(to, "Axes")->getTransparency(), 0);
        EXPECT_EQ(to->getView()->getMagnification(), 2.5);
        EXPECT_EQ(to->getProperties()->getBackground(), QColor(10, 20, 30));
    }
}

TEST_F(ModelDisplayTest, AnItemRecordBeforeItsNameIsSkipped)
{
    kelvorRegisterViewDemo();
    ModelDisplay* display = makePage()->currentModelDisplay();
    ASSERT_EQ(names(*display), (QStringList{"DemoBalls", "Axes"}));
    using kelvor::Archive2;
    // Writes an item's state with nothing but a transparency in it, to be placed before or after
    // the name.
    auto itemRecord = [](Archive2& a, int transparency) {
        a.saveObjFunc("Item", [transparency](Archive2& b) { b.save("Transparency", int32_t(transparency)); },
                      typeid(PlotItem));
    };
    // The first element names the balls; the second writes its item before its name.
    const guitest::Record hand{[&](Archive2& a) {
        a.saveLabel("PlotItems");
        a.addDivider();
        {
            // The inner block ends the array before addCount is called.
            Archive2::ArraySave array(a, 2, Archive2::Type::Object, Archive2::Auto);
            a.saveObjFunc(
                kelvor::Label(),
                [&](Archive2& b) {
                    b.save("Name", QStringLiteral("DemoBalls"));
                    itemRecord(b, 20);
                },
                typeid(PlotItem));
            a.saveObjFunc(
                kelvor::Label(),
                [&](Archive2& b) {
                    // When this state is read, no name has been seen in this element, so there is
                    // no item to give it to.
                    itemRecord(b, 70);
                    b.save("Name", QStringLiteral("Axes"));
                },
                typeid(PlotItem));
        }
        a.addCount();
    }};
    ASSERT_TRUE(kelvor::restoreFromBuffer(kelvor::saveToBuffer(hand), *display, false));
    // Still 20, so the 70 was not given to the item named by the element before.
    EXPECT_EQ(display->get(0)->getTransparency(), 20);
    // The name that arrives after the state does not bring it back: Axes keeps 0, and the restore
    // as a whole still succeeds.
    EXPECT_EQ(display->get(1)->getTransparency(), 0);
    EXPECT_EQ(display->size(), 2);
}

} // namespace
