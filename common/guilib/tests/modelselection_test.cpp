// The Model page's selection, hiding and mouse modes, offscreen, with the demo type's
// recording connection and plot item in a real page: the click table per tool, modifiers and
// selection, the refusal box, the keys with their accepted flags, Escape, the cursors per tool
// and modifier, disambiguation, the range tool's start, the manipulated target, zooming to the
// selection and the click ray.
#include "guilib/src/modelpage.h"

#include "guihost/src/fakeprogram.h"
#include "guihost/src/testmainwindow.h"
#include "guiengine/src/guiprogram.h"
#include "guilib/src/disambiguator.h"
#include "guilib/src/kelvorapplication.h"
#include "guilib/src/modelfilterdialog.h"
#include "guilib/src/modelfilterpropertiesdlg.h"
#include "guilib/src/modelframe.h"
#include "guilib/src/modelpanetab.h"
#include "guilib/src/modeltools.h"
#include "guilib/tests/modelpanefixture.h"
#include "viewframe/src/rendertargetrecord.h"
#include "viewframe/src/view.h"
#include "viewgrund/src/application.h"
#include "viewgrund/tests/suiteapplication.h"
#include "viewshape/demo/demoball.h"
#include "viewshape/src/display.h"
#include "viewshape/src/displaymodule.h"
#include "viewshape/src/interactivetargetmanipulate.h"

#include "guilib/tests/qstringprint.h"

#include <QtCore/QSettings>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QApplication>
#include <QtWidgets/QListWidgetItem>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>

using namespace kelvorxd;
using namespace kelvorxd::test;

namespace {

// A page whose held modifiers are the test's.
class SelectionPage : public KelvorModelPage {
public:
    using KelvorModelPage::KelvorModelPage;
    using KelvorModelPage::keyPressEvent;
    using KelvorModelPage::keyReleaseEvent;
    // Tests set modifiers_ and then call updateCursor, so the cursor tests need no keys held on a
    // real keyboard. The default value is no modifier.
    Qt::KeyboardModifiers queryModifiers() const override { return modifiers_; }
    Qt::KeyboardModifiers modifiers_;
};

// Answers every modal window that opens while it lives: message boxes are recorded (title and
// text) and closed; other dialogs go to the handler given (rejected without one). Open menus
// are recorded by their place and closed.
class ModalWatcher {
public:
    // Build it before the call that opens the window. A modal dialog runs its own event loop
    // inside that call, so only a timer that is already running can get in and close it; without
    // one the test would hang there.
    explicit ModalWatcher(std::function<void(QDialog*)> dialog = {}) : dialog_(std::move(dialog))
    {
        timer_.setInterval(5);
        // The connection has no context object and the lambda uses this object's members. It ends
        // with timer_, the sender.
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            // A popup is looked for before the modal window because it lies on top of it. One
            // window is handled per tick; whatever lies beneath waits for the next tick.
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                menus_ << menu->pos();
                menu->close();
                return;
            }
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                // The form is "title: text", and the expected lists in the tests are put together
                // in the same way.
                boxes_ << box->windowTitle() + QStringLiteral(": ") + box->text();
                box->close();
            } else if (auto* other = qobject_cast<QDialog*>(modal)) {
                // The handler must close the dialog itself, by accepting or rejecting it. If it
                // leaves the dialog open, it is called again at the next tick.
                if (dialog_)
                    dialog_(other);
                else
                    other->reject();
            }
        });
        timer_.start();
    }
    QStringList boxes_;
    QList<QPoint> menus_;

private:
    std::function<void(QDialog*)> dialog_;
    // Declared last and so destroyed first: the timer is gone before the handler and the lists its
    // lambda uses.
    QTimer timer_;
};

// The text must match, character for character, how the connection's log writes a vector, since
// log() finds the ray by replacing this text. The number of coordinates follows KELVOR_DIM.
QString rayText(const DVect& v)
{
#if KELVOR_DIM == 3
    return QStringLiteral("(%1,%2,%3)").arg(v.x()).arg(v.y()).arg(v.z());
#else
    return QStringLiteral("(%1,%2)").arg(v.x()).arg(v.y());
#endif
}

const Qt::KeyboardModifiers noKeys = Qt::NoModifier;
const Qt::KeyboardModifiers shiftKey = Qt::ShiftModifier;
const Qt::KeyboardModifiers ctrlKey = Qt::ControlModifier;
const Qt::KeyboardModifiers altKey = Qt::AltModifier;

// The application and the program live for the whole suite, the window and registries for one
// test, and the page from makePage to TearDown. The raw pointers display_, type_, connection_ and
// item_ belong to the page or the registries and are set by makePage; select, log and click rely
// on them.
class ModelSelectionTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The application comes first, since the program and every widget made later need it.
        // TearDownTestSuite goes the other way round.
        suite_.start("modelselection_test");
        program_ = new FakeProgram;
        GuiProgram::global_->setProgram(program_);
    }
    static void TearDownTestSuite()
    {
        // The global pointer is cleared before the program is deleted, so nothing that runs during
        // shutdown finds a deleted program through it.
        GuiProgram::global_->setProgram(nullptr);
        delete program_;
        suite_.stop();
    }
    void SetUp() override
    {
        window_ = std::make_unique<TestMainWindow>();
        // The option is kept in the settings, not in the page, so a value switched off by one test
        // would reach the next one. Each test therefore starts with it on.
        setCursorOption(true);
    }
    void TearDown() override
    {
        // The page goes before the window. A test may have added it to the window, and a Qt parent
        // deletes its children; a page destroyed first has already left its parent, so it is not
        // deleted twice.
        page_.reset();
        window_.reset();
        // Objects given to deleteLater wait for an event loop that does not run here. Sending
        // their delete events now keeps them from living on into the next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    static void setCursorOption(bool on)
    {
        QSettings settings;
        // The key is built from ModelPaneTab::group_. A new value counts from the next time the
        // setting is read, which is why the cursor test calls updateCursor after each change.
        settings.setValue(QStringLiteral("%1/ModifyMouseCursor").arg(QLatin1String(ModelPaneTab::group_)), on);
    }
    // A page with the demo type (when demo) as its target type, its connection's log empty.
    void makePage(bool demo = true)
    {
        // Registration precedes the construction of the page, so the demo type is there when the
        // page looks for its target type. With false, the caller either wants no type at all or
        // has done the registering, as makeBrickPage does.
        if (demo)
            kelvorRegisterViewDemo();
        page_ = std::make_unique<SelectionPage>(nullptr);
        // The order matters: construction is finished, the page made active and the pending events
        // handled before the current display is asked for.
        page_->finishConstruction();
        page_->setActive(true);
        QCoreApplication::processEvents();
        display_ = page_->currentDisplay();
        if (!demo)
            return;
        type_ = page_->determineTargetDataType();
        connection_ = qobject_cast<DemoBallConnection*>(page_->mocForMot(type_));
        // The display also holds items of other kinds, such as the axes, so the ball item is found
        // by its class. If there were several, the last would be kept.
        for (int i = 0; display_ && i < display_->size(); ++i)
            if (auto* item = qobject_cast<DemoBallPlotItem*>(display_->get(i)))
                item_ = item;
        // The assertion macro returns from the function it stands in, so this helper has to return
        // void.
        ASSERT_TRUE(type_ && connection_ && item_);
        // Building the page may itself call the connection. Emptying the log here means that tests
        // see only the calls they cause.
        connection_->clearLog();
    }
    // A page whose target type is the test's bricks (besides the demo type).
    void makeBrickPage(TestBrickType* bricks)
    {
        // The bricks are registered before the page exists, like the demo type in makePage, and
        // then chosen by name in the type box.
        registries_->types_.registerModelObjectType(bricks);
        kelvorRegisterViewDemo();
        // DemoOperation is looked up only after kelvorRegisterViewDemo, because the result is used
        // without a null check. The cast is needed because findOp hands out a const pointer while
        // adding an object type changes the operation.
        const_cast<ModelOperation*>(registries_->operations_.findOp(QStringLiteral("DemoOperation")))
            ->addObjectType(bricks);
        // With false, makePage returns before it sets type_, connection_ and item_. They stay
        // null, so select, log and click cannot be used on a brick page.
        makePage(false);
        page_->dataTypeComboAction()->setCurrentText(bricks->publicName());
    }
    // Every ball shown, those given selected.
    void select(const std::set<quint64>& ids)
    {
        // The old selection and any hidden balls of the case before are undone first, so the cases
        // of a table do not depend on each other. The log is emptied last, which keeps these
        // preparing calls out of the expected lists.
        connection_->clearSelection();
        connection_->showAll();
        for (quint64 id : ids)
            connection_->select(id, 0, true, true);
        connection_->clearLog();
    }
    // The log, each click ray written as "R".
    QStringList log() const
    {
        QStringList out = connection_->log();
        DVect origin;
        DVect direction;
        // The expected ray is worked out afresh at clickAt_, the same point click() uses. Only a
        // call that was given exactly this ray shows "R"; a ray from another point stays in the
        // log as numbers and fails the comparison.
        ModelPage::clickRay(display_->getRenderTarget(), clickAt_, &origin, &direction);
        for (QString& line : out)
            line.replace(rayText(origin) + QLatin1Char(',') + rayText(direction), QStringLiteral("R"));
        return out;
    }
    void click(PlotItem* item, Qt::KeyboardModifiers modifiers, Qt::MouseButton button = Qt::LeftButton)
    {
        // The global position differs from the local one: with clickAt_ at (120,90) it is
        // (420,290). A ray built from the global position would therefore not turn into "R" in
        // log().
        QMouseEvent event(QEvent::MouseButtonPress, QPointF(clickAt_), QPointF(clickAt_ + QPoint(300, 200)),
                          button, button, modifiers);
        // Every click hits object 5, sub-object 0, in the Kind slot. In the tables a selection of
        // {5} thus means the clicked ball is selected, and {9} that only another one is.
        page_->plotItemClicked(item, &event, 5, 0, demoball::kindSlot, scbColorByGroup);
    }
    bool key(int key, Qt::KeyboardModifiers modifiers, bool release = false)
    {
        // A Qt event starts out accepted, so a false result means that the handler ignored the
        // key. The handler is called directly, which makes focus and shortcuts irrelevant.
        QKeyEvent event(release ? QEvent::KeyRelease : QEvent::KeyPress, key, modifiers);
        if (release)
            page_->keyReleaseEvent(&event);
        else
            page_->keyPressEvent(&event);
        return event.isAccepted();
    }

    static inline guitest::SuiteApplication<KelvorApplication> suite_;
    static inline FakeProgram* program_ = nullptr;
    std::unique_ptr<TestMainWindow> window_;
    // Made anew for each test, so types registered by one test are not there in the next. It is
    // declared before page_ and therefore outlives it even without TearDown.
    std::unique_ptr<ModelRegistries> registries_ = std::make_unique<ModelRegistries>();
    std::unique_ptr<SelectionPage> page_;
    Display* display_ = nullptr;
    ModelObjectType* type_ = nullptr;
    DemoBallConnection* connection_ = nullptr;
    DemoBallPlotItem* item_ = nullptr;
    // Also the point log() uses for its ray. The hover test moves it to the real mouse position
    // for that reason.
    QPoint clickAt_{120, 90};
};

} // namespace

TEST_F(ModelSelectionTest, TheClickRayIsOfUnitLengthOrZero)
{
    // View and target have the same size, so the point (200,150) is the middle of the 400 by 300
    // picture.
    View view;
    view.setWindowSize(QSize(400, 300));
    RenderTargetRecord target(&view, QSize(400, 300));
    DVect origin;
    DVect direction;
    ModelPage::clickRay(&target, QPoint(200, 150), &origin, &direction);
#if KELVOR_DIM == 3
    EXPECT_NEAR(direction.mag(), 1.0, 1e-12);
#endif
    // No projection: near and far land on one point; the direction stays zero, never NaN.
    RenderTargetRecord flat(nullptr, QSize(400, 300));
    ModelPage::clickRay(&flat, QPoint(200, 150), &origin, &direction);
    EXPECT_EQ(direction, DVect(0.0));
    ModelPage::clickRay(nullptr, QPoint(1, 1), &origin, &direction);
    EXPECT_EQ(direction, DVect(0.0));
    // Meta and Keypad are dropped and only Shift is left, so a Shift click with the keypad bit set
    // is still treated as a plain Shift click.
    EXPECT_EQ(ModelPage::selectionModifiers(Qt::ShiftModifier | Qt::MetaModifier | Qt::KeypadModifier),
              Qt::KeyboardModifiers(Qt::ShiftModifier));
}

TEST_F(ModelSelectionTest, EachClickMakesTheCallsOfItsToolAndModifiers)
{
    makePage();
    const char* refusal = "A selected object will not be hidden.";
    // The values index the tools array in the loop below, so both must keep the same order.
    enum Tool { primary, hideTool, range, disambiguateTool, center };
    // In selectByColor the first argument turns false when Ctrl hits a selected ball, and the
    // second is true only for a plain click while something is selected: with {9} selected, a
    // plain click on 5 logs (true,true,...). Refusals come about in two ways: hideByColor is
    // called and the box follows, while with Alt isSelected is asked first and hide is not called
    // at all.
    const struct {
        const char* name;
        Tool tool;
        Qt::KeyboardModifiers modifiers;
        std::set<quint64> selected;
        QStringList calls;
        bool refused;
    } cases[] = {
        {"plain, nothing selected", primary, noKeys, {}, {"selectByColor(true,false,5,0,Kind,1,true,R)"}, false},
        {"plain, something selected", primary, noKeys, {9}, {"selectByColor(true,true,5,0,Kind,1,true,R)"}, false},
        {"Ctrl on an unselected ball", primary, ctrlKey, {}, {"isSelected(5,0)", "selectByColor(true,false,5,0,Kind,1,true,R)"}, false},
        {"Ctrl on a selected ball", primary, ctrlKey, {5}, {"isSelected(5,0)", "selectByColor(false,false,5,0,Kind,1,true,R)"}, false},
        {"Alt", primary, altKey, {}, {"select(5,0,true,true)"}, false},
        {"Ctrl+Alt", primary, ctrlKey | altKey, {}, {"inverseSelect(5,0)"}, false},
        {"Shift", primary, shiftKey, {}, {"hideByColor(true,5,0,Kind,1,R)"}, false},
        {"Shift, refused", primary, shiftKey, {5}, {"hideByColor(true,5,0,Kind,1,R)"}, true},
        {"Shift+Alt on a selected ball", primary, shiftKey | altKey, {5}, {"isSelected(5,0)"}, true},
        {"Shift+Alt", primary, shiftKey | altKey, {9}, {"isSelected(5,0)", "hide(5,0)"}, false},
        {"Shift+Ctrl", primary, shiftKey | ctrlKey, {}, {}, false},
        {"Shift+Ctrl+Alt", primary, shiftKey | ctrlKey | altKey, {},
         {"getGroupNameList(5,0,,1,false)", "getGroupNameList(5,0,Kind,1,false)"}, false},
        {"hide tool", hideTool, noKeys, {}, {"hideByColor(true,5,0,Kind,1,R)"}, false},
        {"hide tool, Shift", hideTool, shiftKey, {}, {"hideByColor(true,5,0,Kind,1,R)"}, false},
        {"hide tool, Ctrl", hideTool, ctrlKey, {}, {}, false},
        {"hide tool, Ctrl+Alt", hideTool, ctrlKey | altKey, {}, {}, false},
        {"hide tool, Alt on a selected ball", hideTool, altKey, {5}, {"isSelected(5,0)"}, true},
        {"hide tool, Alt", hideTool, altKey, {}, {"isSelected(5,0)", "hide(5,0)"}, false},
        {"range tool", range, noKeys, {}, {}, false},
        {"disambiguate tool", disambiguateTool, ctrlKey,
         {}, {"getGroupNameList(5,0,,1,false)", "getGroupNameList(5,0,Kind,1,false)"}, false},
        {"a one-shot tool's mode", center, shiftKey, {}, {"plotItemClicked(Center,5,0,Kind,1)"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QAction* tools[] = {page_->primarySelectionAction(), page_->hideByColorAction(), page_->filterAction(),
                            page_->disambiguatorAction(), page_->centerToolAction()};
        // setChecked switches the mode without emitting triggered, so handlers tied to that signal
        // do not run and the click alone is tested.
        tools[c.tool]->setChecked(true);
        // Selecting comes after the tool change because it also empties the log, including
        // anything the change may have written.
        select(c.selected);
        ModalWatcher watcher;
        click(item_, c.modifiers);
        EXPECT_EQ(log(), c.calls);
        const QStringList boxes = c.refused ? QStringList{kelvor::Application::getDialogTitle() +
                                                          QStringLiteral(": ") + QLatin1String(refusal)}
                                            : QStringList{};
        // Compared for every case, so a box that appears where none is expected fails as well.
        EXPECT_EQ(watcher.boxes_, boxes);
        // The disambiguation rows leave the chooser open, and it would still be there for the next
        // case.
        page_->disambiguator()->hide();
    }
}

TEST_F(ModelSelectionTest, OnlyLeftClicksOnThePagesOwnItemsCount)
{
    makePage();
    click(item_, noKeys, Qt::RightButton);
    click(item_, noKeys, Qt::MiddleButton);
    // The axes item lies in the same display but is not of the target type, so a click on it must
    // not reach the ball connection. The next click checks that a null item is tolerated too.
    ASSERT_NE(page_->axesPlotItem(), nullptr);
    click(page_->axesPlotItem(), noKeys);
    click(nullptr, noKeys);
    EXPECT_EQ(connection_->log(), QStringList());
}

TEST_F(ModelSelectionTest, KeysAndTheirAcceptedFlags)
{
    // The accepted flag must be the same with and without a target type. The calls are compared
    // only with the type, as there is no connection otherwise.
    for (const bool withType : {false, true}) {
        SCOPED_TRACE(withType ? "with the demo type" : "without a target type");
        // Assigning alone would build the new registries while the old ones still exist. The reset
        // keeps two sets from living at once; the page that used the old set is already gone by
        // then.
        registries_.reset();
        registries_ = std::make_unique<ModelRegistries>();
        makePage(withType);
        // Accepted does not mean that a call was made: Shift+L without a selection is taken but
        // does nothing. The opposite also holds, as Ctrl++ is left unaccepted although it starts
        // its tool, which is checked after the table.
        const struct {
            const char* name;
            int key;
            Qt::KeyboardModifiers modifiers;
            std::set<quint64> selected;
            QStringList calls; // with the type
            bool accepted;
        } cases[] = {
            {"A", Qt::Key_A, noKeys, {}, {"showAll()"}, true},
            {"Shift+A", Qt::Key_A, shiftKey, {}, {}, false},
            {"Backspace", Qt::Key_Backspace, noKeys, {3}, {"clearSelection()"}, true},
            {"Delete", Qt::Key_Delete, noKeys, {3}, {"deleteSelection()"}, true},
            {"Shift+L with a selection", Qt::Key_L, shiftKey, {3}, {"deselectAndHide()"}, true},
            {"Shift+L without one", Qt::Key_L, shiftKey, {}, {}, true},
            {"Ctrl+Shift+L", Qt::Key_L, ctrlKey | shiftKey, {3}, {"showSelectionOnly(1)"}, true},
            {"Ctrl+Alt+L", Qt::Key_L, ctrlKey | altKey, {}, {}, true},
            {"Ctrl+L", Qt::Key_L, ctrlKey, {3}, {}, false},
            {"Shift+Ctrl+Alt+L", Qt::Key_L, shiftKey | ctrlKey | altKey, {3}, {}, false},
            {"O", Qt::Key_O, noKeys, {}, {}, true},
            {"Ctrl+O", Qt::Key_O, ctrlKey, {}, {}, false},
            {"Ctrl++", Qt::Key_Plus, ctrlKey, {}, {}, false},
            {"Ctrl+?", Qt::Key_Question, ctrlKey | shiftKey, {}, {}, false},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            if (withType)
                select(c.selected);
            // Each key is pressed with the hide tool chosen, so the table also shows that these
            // keys do not depend on the default tool.
            page_->hideByColorAction()->setChecked(true);
            EXPECT_EQ(key(c.key, c.modifiers), c.accepted);
            if (withType) {
                EXPECT_EQ(connection_->log(), c.calls);
            }
        }
        // O cancels the modes; Ctrl++ and Ctrl+? start their one-shot tools.
        key(Qt::Key_O, noKeys);
        EXPECT_TRUE(page_->primarySelectionAction()->isChecked());
        key(Qt::Key_Plus, ctrlKey);
        EXPECT_TRUE(page_->centerToolAction()->isChecked());
        EXPECT_TRUE(page_->isOneShotAction());
        key(Qt::Key_Question, ctrlKey | shiftKey);
        EXPECT_TRUE(page_->queryAction()->isChecked());
        // G cancels the modes and asks for a range element; the chooser is rejected here.
        page_->hideByColorAction()->setChecked(true);
        // Without a handler the watcher rejects the chooser that G opens. The key call below
        // returns only after that.
        ModalWatcher watcher;
        EXPECT_TRUE(key(Qt::Key_G, noKeys));
        EXPECT_TRUE(page_->primarySelectionAction()->isChecked());
        // The page must go before the next round replaces the registries it was built on.
        page_.reset();
    }
}

TEST_F(ModelSelectionTest, AltOOpensTheOperationsMenuUnderItsButtonOnly)
{
    makePage();
    // isVisible is true only if all parents are shown too, so the page is put in a shown window
    // before the buttons are looked for.
    window_->addPage(page_.get());
    window_->show();
    page_->show();
    QCoreApplication::processEvents();
    // The button of the operations tool inside the page, else the first one shown (the
    // window's tool bar).
    QList<QToolButton*> buttons;
    QToolButton* button = nullptr;
    // An action can sit in menus and tool bars as well as on buttons. Only visible tool buttons
    // can have a menu hanging under them.
    for (QWidget* w : page_->mopAction()->defaultAction()->associatedWidgets())
        if (auto* b = qobject_cast<QToolButton*>(w); b && b->isVisible()) {
            buttons << b;
            if (!button && page_->isAncestorOf(b))
                button = b;
        }
    ASSERT_FALSE(buttons.isEmpty());
    if (!button)
        button = buttons.first();
    {
        ModalWatcher watcher;
        // The menu must already be recorded when this call returns, with no event processing in
        // between. That works because the menu runs an event loop of its own, in which the watcher
        // closes it.
        EXPECT_TRUE(key(Qt::Key_O, altKey));
        ASSERT_EQ(watcher.menus_.size(), 1);
        // The menu hangs from the button's lower edge (the tool button keeps it on screen).
        EXPECT_NEAR(watcher.menus_[0].y(), button->mapToGlobal(button->rect().bottomLeft()).y(), 1);
    }
    // The first case disables only the button chosen above and leaves any others usable, so the
    // page must not turn to another button. The second hides them all.
    const struct {
        const char* name;
        bool enabled;
        bool visible;
    } cases[] = {{"the button disabled", false, true}, {"every button hidden", true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        button->setEnabled(c.enabled);
        for (QToolButton* b : buttons)
            b->setVisible(c.visible);
        ModalWatcher watcher;
        EXPECT_FALSE(key(Qt::Key_O, altKey));
        // A menu opened with a delay gets its chance here. The watcher's 5 ms may not have passed
        // yet, so a menu that is still open is looked for separately below.
        QCoreApplication::processEvents();
        EXPECT_TRUE(watcher.menus_.isEmpty());
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        // Both states are put back for the next case and for the last check, where only the extra
        // Shift may be what keeps the menu shut.
        button->setEnabled(true);
        for (QToolButton* b : buttons)
            b->setVisible(true);
    }
    EXPECT_FALSE(key(Qt::Key_O, altKey | shiftKey)) << "Shift or Ctrl with Alt opens nothing";
}

TEST_F(ModelSelectionTest, EscapeCancelsTheModesAndManipulatesTheTypesItem)
{
    makePage();
    page_->hideByColorAction()->setChecked(true);
    page_->setCurrentManipulateTarget(static_cast<InteractiveTarget*>(page_->measureTool()));
    // Escape works on release, not on press. It stays unaccepted, so Qt passes it on to the parent
    // widget after the page has acted on it.
    EXPECT_FALSE(key(Qt::Key_Escape, noKeys, true));
    EXPECT_TRUE(page_->primarySelectionAction()->isChecked());
    InteractiveTarget* manipulated = nullptr;
    page_->getManipulationTarget(&manipulated);
    EXPECT_EQ(manipulated, static_cast<InteractiveTarget*>(item_));
    // Default mode needs both things Escape restored: the primary tool and the type's item as the
    // target.
    EXPECT_TRUE(page_->isInDefaultMode());
    EXPECT_FALSE(page_->isInHideMode());
}

TEST_F(ModelSelectionTest, TheCursorFollowsToolAndModifiers)
{
    makePage();
    // With the primary tool, the cursors for modifiers appear only while the type's item is being
    // manipulated; the end of the test checks the opposite.
    page_->setCurrentManipulateTarget(item_);
    const QCursor plain = ViewControls::getPlainCursor();
    const QCursor* unset = nullptr; // the display's default cursor
    enum Tool { primary, hideTool, disambiguateTool, range };
    // With the option off, modifiers no longer count and the tool's basic cursor remains: Ctrl on
    // the primary tool gives the plain one, Alt on the hide tool the hide-by-color one. Shift+Ctrl
    // has no action in the click table and shows the plain cursor too.
    const struct {
        const char* name;
        Tool tool;
        Qt::KeyboardModifiers modifiers;
        bool option;
        const QCursor* cursor;
    } cases[] = {
        {"plain", primary, noKeys, true, &plain},
        {"Shift", primary, shiftKey, true, &page_->hideCursor()},
        {"Shift+Alt", primary, shiftKey | altKey, true, &page_->hideWithinColorCursor()},
        {"Shift+Ctrl+Alt", primary, shiftKey | ctrlKey | altKey, true, &page_->disambiguateCursor()},
        {"Shift+Ctrl", primary, shiftKey | ctrlKey, true, &plain},
        {"Ctrl", primary, ctrlKey, true, &page_->invertSelectCursor()},
        {"Alt", primary, altKey, true, &page_->selectWithinColorCursor()},
        {"Ctrl+Alt", primary, ctrlKey | altKey, true, &page_->invertSelectWithinColorCursor()},
        {"Ctrl, option off", primary, ctrlKey, false, &plain},
        {"disambiguate tool", disambiguateTool, shiftKey, true, &page_->disambiguatorCursor()},
        {"hide tool", hideTool, noKeys, true, &page_->hideByColorCursor()},
        {"hide tool, Alt", hideTool, altKey, true, &page_->arrowHideWithinColorCursor()},
        {"hide tool, Alt, option off", hideTool, altKey, false, &page_->hideByColorCursor()},
        {"range tool", range, noKeys, true, unset},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The order follows this test's own enum, which differs from the one in the click test.
        QAction* tools[] = {page_->primarySelectionAction(), page_->hideByColorAction(),
                            page_->disambiguatorAction(), page_->filterAction()};
        tools[c.tool]->setChecked(true);
        setCursorOption(c.option);
        page_->modifiers_ = c.modifiers;
        page_->updateCursor(display_, type_, item_);
        if (c.cursor) {
            // All cursors made from pictures share the shape BitmapCursor, so the shape cannot
            // tell them apart. The pixmap's cache key can, because copies of a pixmap keep the key
            // of the original.
            EXPECT_EQ(display_->cursor().shape(), c.cursor->shape());
            if (c.cursor->shape() == Qt::BitmapCursor) {
                EXPECT_EQ(display_->cursor().pixmap().cacheKey(), c.cursor->pixmap().cacheKey());
            }
        } else {
            EXPECT_EQ(display_->cursor().shape(), Qt::ArrowCursor) << "the view's own cursor";
        }
    }
    // Not manipulating the type's item: the primary tool shows the default cursor.
    page_->primarySelectionAction()->setChecked(true);
    page_->setCurrentManipulateTarget(nullptr);
    page_->modifiers_ = shiftKey;
    // A picture cursor is set first, so the arrow at the end shows that updateCursor took a cursor
    // away and not that there had been none.
    page_->hideByColorAction()->setChecked(true);
    page_->updateCursor(display_, type_, item_);
    ASSERT_EQ(display_->cursor().shape(), Qt::BitmapCursor);
    page_->primarySelectionAction()->setChecked(true);
    page_->updateCursor(display_, type_, item_);
    EXPECT_EQ(display_->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(ModelSelectionTest, MouseModeCursorsComeFromTheCheckedModesProperty)
{
    const std::vector<TestActionSpec> modes = {{"", "Push"}};
    makeBrickPage(new TestBrickType(modes));
    QAction* push = nullptr;
    // The mode is found by its text among the page's tool bar actions.
    for (QAction* a : page_->getToolbarActionList())
        if (a->text() == QStringLiteral("Push"))
            push = a;
    ASSERT_NE(push, nullptr);
    const QCursor whole(Qt::PointingHandCursor);
    QVariantMap byModifier;
    // The map's keys are the modIndex numbers written as text. Here it has a single entry, for
    // Ctrl, so asking with Alt finds nothing.
    byModifier.insert(QString::number(ModelObjectConnection::modIndex(Qt::ControlModifier)),
                      QVariant::fromValue(QCursor(Qt::CrossCursor)));
    // A single cursor holds for the mode whatever the modifiers are, while a map is read only with
    // the cursor option on: the same map and Ctrl give the cross with it and nothing without it.
    const struct {
        const char* name;
        QVariant property;
        Qt::KeyboardModifiers modifiers;
        bool option;
        int shape; // -1: noKeys found
    } cases[] = {
        {"a cursor", QVariant::fromValue(whole), ctrlKey, true, Qt::PointingHandCursor},
        {"a map, its modifiers' entry", byModifier, ctrlKey, true, Qt::CrossCursor},
        {"a map without the entry", byModifier, altKey, true, -1},
        {"a map, the option off", byModifier, ctrlKey, false, -1},
        {"no property", QVariant(), noKeys, true, -1},
    };
    push->setChecked(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setCursorOption(c.option);
        // Setting an invalid QVariant removes a dynamic property, so the last case really has
        // none, although earlier cases set one.
        push->setProperty(ModelObjectConnection::mouseCursorProperty_, c.property);
        QCursor found;
        EXPECT_EQ(page_->getMouseModeCursor(c.modifiers, &found), c.shape >= 0);
        if (c.shape >= 0) {
            EXPECT_EQ(found.shape(), c.shape);
        }
    }
    push->setProperty(ModelObjectConnection::mouseCursorProperty_, QVariant::fromValue(whole));
    // The property set just above stays on Push; only its check mark goes. A cursor found now
    // would come from an unchecked mode.
    page_->primarySelectionAction()->setChecked(true);
    QCursor found;
    EXPECT_FALSE(page_->getMouseModeCursor(noKeys, &found)) << "only the checked mode counts";
}

TEST_F(ModelSelectionTest, DisambiguationListsTheGroupsAndActsOnTheChoice)
{
    makePage();
    page_->setCurrentManipulateTarget(item_);
    Disambiguator* chooser = page_->disambiguator();
    {
        // An object without groups: the box for an object, nothing for 0.
        connection_->hide(7, 0);
        // Ball 7 has just been hidden and yields no groups here. Of the two calls only the one for
        // 7 opens a box, so exactly one text is expected for both.
        ModalWatcher watcher;
        page_->disambiguate(item_, QPoint(50, 50), 7, 0, QString(), scbColorByGroup);
        page_->disambiguate(item_, QPoint(50, 50), 0, 0, QString(), scbColorByGroup);
        EXPECT_EQ(watcher.boxes_, QStringList{kelvor::Application::getDialogTitle() +
                                              QStringLiteral(": No groups are assigned to this object.")});
        EXPECT_FALSE(chooser->isVisible());
        connection_->showAll();
    }
    // The group belongs to ball 1, which lies in "bottom" of the Layer slot. An empty call text
    // means that closing must leave the log empty.
    const struct {
        const char* name;
        DisambiguatorAction action;
        QString call;
    } cases[] = {
        {"select", daSelect, QStringLiteral("selectGroup(Layer,bottom,false,1)")},
        {"hide", daHide, QStringLiteral("hideGroup(Layer,bottom,false,1)")},
        {"no action", daNoAction, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        page_->disambiguate(item_, QPoint(50, 50), 1, 0, demoball::layerSlot, scbColorByGroup);
        ASSERT_TRUE(chooser->isVisible());
        EXPECT_EQ(chooser->selectedSlot(), demoball::layerSlot) << "the clicked slot's group first";
        EXPECT_EQ(chooser->selectedGroup(), QStringLiteral("bottom"));
        // Filling the chooser asks the connection for its group names. Those calls are removed so
        // that only the action's own call is compared.
        connection_->clearLog();
        // The page's handler is called directly, as if the chooser had closed with this action.
        // The chooser itself stays open and is hidden at the end of the case.
        page_->disambiguatorClosed(c.action, false);
        const QStringList expected = c.call.isEmpty() ? QStringList() : QStringList{c.call};
        EXPECT_EQ(connection_->log(), expected);
        chooser->hide();
    }
}

TEST_F(ModelSelectionTest, AContextDisambiguationEndsTheModes)
{
    makePage();
    page_->setCurrentManipulateTarget(item_);
    auto* display = qobject_cast<ModelDisplay*>(display_);
    ASSERT_NE(display, nullptr);
    // The context is filled in by hand with ball 1 and its Kind slot.
    // onDisambiguatorContextSelected receives no arguments and takes the object from here.
    display->mousePressContext_.modelPlotItem_ = item_;
    display->mousePressContext_.objectID_ = 1;
    display->mousePressContext_.slotName_ = demoball::kindSlot;
    display->mousePressContext_.scb_ = scbColorByGroup;
    page_->onDisambiguatorContextSelected();
    QCoreApplication::processEvents(); // the tool's handler is queued
    Disambiguator* chooser = page_->disambiguator();
    ASSERT_TRUE(chooser->isVisible());
    EXPECT_EQ(chooser->selectedSlot(), demoball::kindSlot);
    EXPECT_EQ(chooser->selectedGroup(), QStringLiteral("corner"));
    EXPECT_TRUE(page_->disambiguatorAction()->isChecked());
    connection_->clearLog();
    // This goes through the chooser's own handler, unlike the test before, so the way from chooser
    // to page is covered as well.
    chooser->onSelect();
    EXPECT_EQ(connection_->log(), QStringList{QStringLiteral("selectGroup(Kind,corner,false,1)")});
    EXPECT_TRUE(page_->primarySelectionAction()->isChecked()) << "the modes were cancelled";
    // The mark for a context choice is gone afterwards, so a later choice made with the tool does
    // not count as one from the context menu.
    EXPECT_FALSE(chooser->disambiguateContext_);
}

TEST_F(ModelSelectionTest, FilterToGroupGivesEveryItemTheGroupOrAny)
{
    makePage();
    // An empty group name lifts the filter: every item then holds the word "Any" and not an empty
    // string.
    const struct {
        QString group;
        QString filter;
    } cases[] = {{QStringLiteral("top"), QStringLiteral("top")}, {QString(), QStringLiteral("Any")}};
    for (const auto& c : cases) {
        page_->filterToGroup(c.group);
        for (int i = 0; i < display_->size(); ++i)
            EXPECT_EQ(display_->get(i)->getTempFilter(), c.filter);
    }
}

TEST_F(ModelSelectionTest, TheRangeToolAsksForAnElementAndHandsOverTheItemsSettings)
{
    makePage();
    // The two heights differ, so neither case can pass with a height remembered from the other.
    // The page keeps the height even when the chooser is rejected.
    const struct {
        const char* name;
        bool accept;
        int height;
    } cases[] = {{"rejected", false, 310}, {"accepted", true, 280}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new spy for each case starts counting at zero, so a signal from the rejected case
        // cannot satisfy the accepted one.
        QSignalSpy cleared(page_.get(), &ModelPage::clearVisualAidSelection);
        page_->hideByColorAction()->setChecked(true);
        // The handler runs while onFilterToolSelected is waiting for the chooser. A dialog of any
        // other class is rejected, so an unexpected one does not block the test.
        ModalWatcher watcher([&](QDialog* dialog) {
            auto* chooser = qobject_cast<ModelFilterDialog*>(dialog);
            if (!chooser)
                return dialog->reject();
            chooser->resize(chooser->width(), c.height);
            if (!c.accept)
                return chooser->reject();
            // The item is not put into any list widget, so no list owns it and it is deleted by
            // hand after the double click has been handled.
            auto* row = new QListWidgetItem(QStringLiteral("Sphere"));
            chooser->visualElementDoubleClicked(row);
            delete row;
        });
        page_->onFilterToolSelected();
        EXPECT_EQ(page_->modelFilterDialogHeight(), c.height);
        // Rejecting brings back the primary tool, while accepting does not.
        EXPECT_EQ(page_->primarySelectionAction()->isChecked(), !c.accept);
        EXPECT_GE(cleared.count(), 1);
        ModelFilterPropertiesDlg* dialog = page_->findChild<ModelFilterPropertiesDlg*>();
        if (c.accept) {
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->filterElementName(), QStringLiteral("Sphere"));
        }
        // The page keeps its range dialog, so it is hidden here to let the next step start without
        // it on screen.
        if (dialog)
            dialog->hide();
    }
    // With a name: the plot item's settings go to the range dialog, shown or not.
    page_->onFilterToolSelected(QStringLiteral("Rectangle"), false, nullptr);
    // No watcher is alive at this point, so a chooser would block the test. With the element's
    // name given, none is opened.
    ModelFilterPropertiesDlg* dialog = page_->findChild<ModelFilterPropertiesDlg*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->filterElementName(), QStringLiteral("Rectangle"));
    EXPECT_FALSE(dialog->showForReal());
    EXPECT_EQ(dialog->guiFilter()->getType(), demoball::ttype) << "the item's filter type";
}

TEST_F(ModelSelectionTest, TheManipulatedTargetAndItsChangeNotice)
{
    makePage();
    std::vector<InteractiveTarget*> changes;
    QObject::connect(page_.get(), &ModelPage::currentManipulateTargetChanged, page_.get(),
                     [&](InteractiveTarget* t) { changes.push_back(t); });
    InteractiveTarget* measure = static_cast<InteractiveTarget*>(page_->measureTool());
    const auto manipulate = static_cast<InteractiveTarget*>(page_->manipulateTool());
    // What the display gets is not what the page reports. For null and for the type's item the
    // display is given the manipulate tool; another target goes to it directly.
    // getManipulationTarget reports only the type's item: setting measure gives measure on the
    // display but null here. The rows build on each other, since "again" refers to the row before.
    const struct {
        const char* name;
        InteractiveTarget* target;
        InteractiveTarget* displayTarget;
        InteractiveTarget* current;
        bool changed;
    } cases[] = {
        {"nothing, as at the start", nullptr, manipulate, nullptr, false},
        {"the type's item", item_, manipulate, item_, true},
        {"the item again", item_, manipulate, item_, false},
        {"another target", measure, measure, nullptr, true},
        {"that target again", measure, measure, nullptr, false},
        {"nothing", nullptr, manipulate, nullptr, true},
    };
    // This makes null the known starting point, and the notice it may cause is dropped before the
    // first row expects none.
    page_->setCurrentManipulateTarget(nullptr);
    changes.clear();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        page_->setCurrentManipulateTarget(c.target);
        EXPECT_EQ(display_->getITarget(), c.displayTarget);
        InteractiveTarget* current = nullptr;
        page_->getManipulationTarget(&current);
        EXPECT_EQ(current, c.current);
        // The notice carries the target that was asked for, even when that is null, and comes once
        // per real change. It does not carry the manipulate tool that the display may have
        // received.
        EXPECT_EQ(changes, c.changed ? std::vector<InteractiveTarget*>{c.target} : std::vector<InteractiveTarget*>{});
        changes.clear();
    }
}

namespace {
// A type whose selection extent the test sets.
class ExtentType : public TestBrickType {
public:
    using TestBrickType::TestBrickType;
    // Objects made from this type must be of the same class, or they would fall back to the base
    // class's extent.
    ModelObjectType* instantiate() const override { return new ExtentType(); }
    DExtent getSelectionExtent() const override { return *extent_; }
    // Shared by all instances, because the page may work with one made by instantiate and not with
    // the object the test created. It points to a variable of the test and must be set before an
    // extent is asked for.
    static inline DExtent* extent_ = nullptr;
};
} // namespace

TEST_F(ModelSelectionTest, ZoomingToTheSelectionNeedsANonEmptyExtent)
{
    DExtent extent = DExtent::nothing();
    // Set before the page is built, as getSelectionExtent reads through the pointer without
    // checking it.
    ExtentType::extent_ = &extent;
    auto* bricks = new ExtentType();
    makeBrickPage(bricks);
    // The types are compared by id and not by address, so another instance of the same type passes
    // as well.
    ASSERT_EQ(page_->determineTargetDataType()->id_, bricks->id_);
    View* view = page_->getView();
#if KELVOR_DIM == 3
    // Only the last axis is reversed, running from 1 down to 0.5, while the others are in order.
    // One bad axis must be enough to stop the zoom.
    const DExtent reversed(DVect(1, 1, 1), DVect(2, 2, 0.5));
    const DExtent real(DVect(4, 4, 4), DVect(6, 8, 10));
#else
    const DExtent reversed(DVect(1, 1), DVect(2, 0.5));
    const DExtent real(DVect(4, 4), DVect(6, 8));
#endif
    const struct {
        const char* name;
        DExtent extent;
        bool fits;
    } cases[] = {{"the empty extent", DExtent::nothing(), false},
                 {"a reversed extent", reversed, false},
                 {"a real one", real, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts away from the goal. The real extent from (4,4,4) to (6,8,10) has its
        // centre at (5,6,7), or (5,6) in two dimensions, so a view centre of zero shows that no
        // zoom took place.
        view->setViewCenter(DVect(0.0));
        extent = c.extent;
        page_->onZoomToSelection();
        EXPECT_EQ(view->getViewCenter() == real.centre(), c.fits);
    }
    // The variable it points to ends with this test.
    ExtentType::extent_ = nullptr;
}

TEST_F(ModelSelectionTest, APressOnEmptySpace)
{
    makePage();
    page_->setCurrentManipulateTarget(item_);
    enum Tool { primary, hideTool };
    // The acted column is the handler's return value, true only when a selection was cleared. With
    // the hide tool the connection is asked and told the tool's text, and the selection is left
    // alone.
    const struct {
        const char* name;
        Tool tool;
        Qt::KeyboardModifiers modifiers;
        std::set<quint64> selected;
        bool acted;
        QStringList calls;
    } cases[] = {
        {"clears a selection", primary, noKeys, {4}, true, {"clearSelection()"}},
        {"nothing to clear", primary, noKeys, {}, false, {}},
        {"with a modifier", primary, shiftKey, {4}, false, {}},
        {"another tool asks the connection", hideTool, noKeys, {4}, false,
         {"unhandledLeftMousePress(Hide by Color)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        (c.tool == primary ? page_->primarySelectionAction() : page_->hideByColorAction())->setChecked(true);
        select(c.selected);
        // The handler is called directly, so the press counts as one on empty space whatever lies
        // at (5,5).
        QMouseEvent event(QEvent::MouseButtonPress, QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, c.modifiers);
        EXPECT_EQ(page_->unhandledLeftMousePress(&event), c.acted);
        EXPECT_EQ(connection_->log(), c.calls);
    }
    // Not manipulating the type's item: the selection stays.
    page_->primarySelectionAction()->setChecked(true);
    // The primary tool is checked, there is a selection and no key is held, as in the first row.
    // Only the target differs, so it alone must keep the selection from being cleared.
    page_->setCurrentManipulateTarget(static_cast<InteractiveTarget*>(page_->centerTool()));
    select({4});
    QMouseEvent event(QEvent::MouseButtonPress, QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, noKeys);
    EXPECT_FALSE(page_->unhandledLeftMousePress(&event));
    EXPECT_EQ(connection_->log(), QStringList());
}

TEST_F(ModelSelectionTest, TheShowHideAndSelectAllActions)
{
    makePage();
    // The slot gets its keyword from the action that triggered it, here from the text. It has to
    // run through the signal, since a direct call would have no sender.
    QAction byKeyword(QStringLiteral("demo"));
    QObject::connect(&byKeyword, &QAction::triggered, page_.get(), &ModelPage::showAllByDataType);
    QAction otherKeyword(QStringLiteral("zone"));
    QObject::connect(&otherKeyword, &QAction::triggered, page_.get(), &ModelPage::showAllByDataType);
    // Hiding needs a selection: without one, onDeselectAndHide does not call the connection at
    // all. The keyword "zone" belongs to no type on this page, so nothing is shown for it.
    const struct {
        const char* name;
        std::function<void()> act;
        std::set<quint64> selected;
        QStringList calls;
    } cases[] = {
        {"show all", [&] { page_->onShowAll(); }, {}, {"showAll()"}},
        {"show all of the keyword's type", [&] { byKeyword.trigger(); }, {}, {"showAll()"}},
        {"another keyword", [&] { otherKeyword.trigger(); }, {}, {}},
        {"selection only", [&] { page_->onShowSelectedOnly(); }, {2}, {"showSelectionOnly(1)"}},
        {"hide the selection", [&] { page_->onDeselectAndHide(); }, {2}, {"deselectAndHide()"}},
        {"hide without a selection", [&] { page_->onDeselectAndHide(); }, {}, {}},
        {"clear", [&] { page_->onClearSelection(); }, {2}, {"clearSelection()"}},
        {"select all in the colour slot", [&] { page_->selectAll(); }, {}, {"selectAll(1,Kind)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        select(c.selected);
        c.act();
        EXPECT_EQ(connection_->log(), c.calls);
    }
    EXPECT_TRUE(page_->canSelectAll());
}

namespace {
// A model item that reports the object the test sets wherever the mouse is.
class HoverItem : public ModelPlotItem {
public:
    using ModelPlotItem::ModelPlotItem;
    QString getPluginName() const override { return QStringLiteral("HoverItem"); }
    IString getName() const override { return IString("Hover item"); }
    QString getKeyword() const override { return QStringLiteral("hoveritem"); }
    PlotItem* clone(QObject* parent, uint32_t code) const override { return new HoverItem(parent, code); }
    // The outputs are filled even when found_ is false. A caller that looked at the id and not at
    // the result would then act on object 5 in the "nothing there" case.
    bool getObjectAtMousePos(RenderTarget*, const QPoint&, quint64* id, quint64* sub, QString* slot,
                             StandardColorBy* colorBy) override
    {
        *id = id_;
        *sub = 0;
        *slot = demoball::kindSlot;
        *colorBy = scbColorByGroup;
        return found_;
    }
    quint64 id_ = 0;
    bool found_ = true;
};
} // namespace

TEST_F(ModelSelectionTest, HoverKeysHideOrDisambiguateWhatLiesUnderTheMouse)
{
    makePage();
    HoverItem hover;
    // The page takes the position from the real mouse pointer, which the test does not move. With
    // clickAt_ set to the same point in display coordinates, log() can recognise the ray.
    clickAt_ = display_->mapFromGlobal(QCursor::pos());
    // An id of 0 counts as no object even when the item reports a hit, so no call is made. For a
    // selected ball the call is made and the box follows, as with a Shift click.
    const struct {
        const char* name;
        bool found;
        quint64 id;
        std::set<quint64> selected;
        QStringList calls;
        bool refused;
    } cases[] = {
        {"an object", true, 5, {}, {"hideByColor(true,5,0,Kind,1,R)"}, false},
        {"a selected object", true, 5, {5}, {"hideByColor(true,5,0,Kind,1,R)"}, true},
        {"object 0", true, 0, {}, {}, false},
        {"nothing there", false, 5, {}, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        hover.found_ = c.found;
        hover.id_ = c.id;
        select(c.selected);
        ModalWatcher watcher;
        page_->onHideByMouseOver(&hover);
        EXPECT_EQ(log(), c.calls);
        // Only the number of boxes is checked; their text is compared in the click test.
        EXPECT_EQ(watcher.boxes_.size(), c.refused ? 1 : 0);
    }
    hover.found_ = true;
    hover.id_ = 2;
    // The item reports the Kind slot, and ball 2 is in its group "edge", so the chooser must open
    // with that group selected.
    page_->onDisambiguateByMouseOver(&hover);
    EXPECT_TRUE(page_->disambiguator()->isVisible());
    EXPECT_EQ(page_->disambiguator()->selectedGroup(), QStringLiteral("edge"));
    page_->disambiguator()->hide();
}

TEST_F(ModelSelectionTest, EnteringAModeHidesTheOtherModesWindows)
{
    makePage();
    page_->setCurrentManipulateTarget(item_);
    // Each tool keeps only its own window: the disambiguate tool the chooser, the range tool the
    // range dialog, and the other two neither.
    const struct {
        const char* name;
        QAction* action;
        bool chooserStays;
        bool rangeStays;
    } cases[] = {
        {"the disambiguate tool", page_->disambiguatorAction(), true, false},
        {"the range tool", page_->filterAction(), false, true},
        {"the hide tool", page_->hideByColorAction(), false, false},
        {"a one-shot tool", page_->measureDistanceToolAction(), false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        page_->primarySelectionAction()->setChecked(true);
        page_->disambiguate(item_, QPoint(40, 40), 1, 0, QString(), scbColorByGroup);
        ASSERT_TRUE(page_->disambiguator()->isVisible());
        // trigger, unlike setChecked, also emits triggered, as a user's choice would. The handlers
        // it queues stay pending, because no events are processed in this loop.
        c.action->trigger();
        EXPECT_EQ(page_->disambiguator()->isVisible(), c.chooserStays);
        page_->disambiguator()->hide();

        // Ending the range use cancels the modes, yet the tool chosen stays checked.
        page_->primarySelectionAction()->setChecked(true);
        page_->rangeDialog()->show();
        c.action->trigger();
        EXPECT_EQ(page_->rangeDialog()->isVisible(), c.rangeStays);
        EXPECT_TRUE(c.action->isChecked());
        page_->rangeDialog()->hide();
        page_->cancelAllModes();
    }
    // Queued slot calls wait as MetaCall events. If they ran later, the range tool's would open
    // its modal chooser with no watcher there to close it.
    QCoreApplication::removePostedEvents(page_.get(), QEvent::MetaCall); // the tools' queued handlers
    page_->setCurrentManipulateTarget(item_);
    // The hide tool with the view manipulating: hide mode; its trigger checks it.
    page_->setCurrentManipulateTarget(item_);
    page_->selectHideTool();
    EXPECT_TRUE(page_->isHideModeSelected());
    EXPECT_TRUE(page_->isInHideMode());
    EXPECT_FALSE(page_->isInDefaultMode());
    // The hide tool is still the chosen one, but hide mode also needs the type's item as the
    // target. That is the difference between isHideModeSelected and isInHideMode.
    page_->setCurrentManipulateTarget(static_cast<InteractiveTarget*>(page_->queryTool()));
    EXPECT_FALSE(page_->isInHideMode()) << "another target has the view";
}
