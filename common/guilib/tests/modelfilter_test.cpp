// The Model pane's range dialogs, offscreen. The chooser over a fake engine registry (visual,
// property-based, script-defined and Model-pane-excluded elements): its two lists, OK's state,
// the choice by OK and by double click, the note without the engine. The range dialog in a
// real Model page over the engine's range elements, with a connection of the test that records
// its modifier arguments: the element, its controls and the view's target; the commands of
// Select, Hide and Trim Selection; a drag-started rectangle completed in and out of the
// default mode; the end of a use when the dialog hides; reset; the remembered place.
#include "guilib/src/modelfilterdialog.h"
#include "guilib/src/modelfilterpropertiesdlg.h"

#include "guihost/src/fakeprogram.h"
#include "guihost/src/testmainwindow.h"
#include "guiengine/src/guikernelinput.h"
#include "guiengine/src/guiprogram.h"
#include "guilib/src/kelvorapplication.h"
#include "guilib/src/modelpage.h"
#include "guilib/src/selectionlistwidget.h"
#include "guilib/tests/modelfilterfixture.h"
#include "guilib/tests/modelpanefixture.h"
#include "kernel/interface/irangeelementregistry.h"
#include "kernel/src/rangeelements.h"
#include "plugshape/include/range.h"
#include "plugshape/include/rangeelementgroup.h"
#include "plugshape/include/rangeelementregistry.h"
#include "viewframe/src/attributewidget.h"
#include "viewframe/src/guirangeelement.h"
#include "viewframe/src/guirangeelements.h"
#include "viewgrund/tests/suiteapplication.h"
#include "viewshape/src/display.h"

#include "guilib/tests/qstringprint.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QScreen>
#include <QtTest/QTest>
#include <QtWidgets/QAction>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>

#include <gtest/gtest.h>

#include <memory>
#include <typeinfo>

using namespace kelvorxd;
using namespace kelvorxd::test;

namespace {

// The one type number the tests share: RangeType reports it from getTType, the tests hand it to
// showProperties, and the range and its element must give it back from getType.
constexpr TType rangeType = 77;

// The connection of the test: a keyword, and a modifier that shows the arguments it was asked
// with ("m" and four digits) unless it is switched off.
class RangeConnection final : public ModelObjectConnection {
public:
    using ModelObjectConnection::ModelObjectConnection;
    QString dataTypeKeyword() const override { return keyword_; }
    // Each digit is one flag in argument order: hidden, internal, range, named. The expected
    // "m1011" therefore reads hidden on, internal off, range on, named on, so a command line alone
    // proves which arguments the dialog passed.
    QString cmdModifierPreFilter(bool useHidden, bool useInternal, bool useRange, bool useNamed) const override
    {
        // Switched off, the answer is empty while the spaces around it in the command stay, which
        // is why the expected lines then have two spaces, as in "zone select true  range group
        // corner".
        if (!modifier_)
            return {};
        return QStringLiteral("m%1%2%3%4").arg(int(useHidden)).arg(int(useInternal)).arg(int(useRange)).arg(int(useNamed));
    }
    bool canUseInternal() const override { return canUseInternal_; }
    // The fields are public and not constant because the button test rewrites them between clicks
    // on one page; the overrides read them at call time, so a change counts from the next command
    // on.
    QString keyword_ = QStringLiteral("zone");
    bool modifier_ = true;
    bool canUseInternal_ = false;
};

class RangeType final : public ModelObjectType {
public:
    RangeType() : ModelObjectType(905) {}
    // A copy must again be a RangeType, since only this class creates the connection that makePage
    // casts to.
    ModelObjectType* instantiate() const override { return new RangeType; }
    QString publicName() const override { return QStringLiteral("Range Brick"); }
    QString publicNamePlural() const override { return QStringLiteral("Range Bricks"); }
    uint32_t getTType() const override { return rangeType; }
    ModelObjectConnection* createModelObjectConnection(QObject* parent, ModelActionList*,
                                                       ModelActionList*) const override
    {
        // The page reaches this object through mocForMot, and the tests then steer it through the
        // pointer kept in connection_.
        return new RangeConnection(parent);
    }
};

// Returns the texts in row order, so comparing them with a literal list checks the sorting as well
// as the content.
QStringList chooserTexts(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// Gives null both for a missing name and for a duplicate one, so a caller that asserts on the
// result also proves that the element is listed once.
QListWidgetItem* chooserItem(QListWidget* list, const char* name)
{
    const QList<QListWidgetItem*> found = list->findItems(QString::fromLatin1(name), Qt::MatchExactly);
    return found.size() == 1 ? found.first() : nullptr;
}

void clickItem(QListWidget* list, QListWidgetItem* item, Qt::KeyboardModifiers modifiers = {})
{
    // An item view takes its mouse events on the viewport, and visualItemRect answers in viewport
    // coordinates, so the event has to be sent there and not to the list itself.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, list->visualItemRect(item).center());
}

// Holds two separate engine registries. chooser_ is registered with the fake program and feeds the
// chooser's lists, while engine_ supplies the real elements, such as Position, Group and
// Rectangle, that the range dialog edits. A test of the chooser needs only SetUp; a test of the
// range dialog calls makePage first, then showProperties or showGroup, acts on the dialog, and
// reads the resulting commands with pushed.
class ModelFilterTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { suite_.start("modelfilter_test"); }
    static void TearDownTestSuite() { suite_.stop(); }
    ModelFilterTest()
    {
        using C = IRangeElement::Category;
        // The order of these calls matters twice. The names are unsorted, so the lists must sort
        // them, and the first test finds elements by position: Zeta is 0, Beta 1, Alpha 3, Gamma
        // 5. Script, ScriptToo and Excluded must appear in neither list, which leaves two rows in
        // each.
        chooser_.add(new ChooserElement(QStringLiteral("Zeta"), C::GeometricCategory, false, true));
        chooser_.add(new ChooserElement(QStringLiteral("Beta"), C::PropertyBasedCategory, false, true));
        chooser_.add(new ChooserElement(QStringLiteral("Script"), C::GeometricCategory, true, true));
        chooser_.add(new ChooserElement(QStringLiteral("Alpha"), C::GeometricCategory, false, true));
        chooser_.add(new ChooserElement(QStringLiteral("Excluded"), C::PropertyBasedCategory, false, false));
        chooser_.add(new ChooserElement(QStringLiteral("Gamma"), C::PropertyBasedCategory, false, true));
        chooser_.add(new ChooserElement(QStringLiteral("ScriptToo"), C::PropertyBasedCategory, true, true));
        // Made last, so that ranges take their elements from it.
        engine_ = std::make_unique<RangeElementRegistry>();
        registration::addRangeElements(*engine_, nullptr);
        gui_.addStandard();
    }
    void SetUp() override
    {
        // The interface is found under its typeid name, so the key has to be built from the
        // interface type and not from the concrete registry. The cast likewise passes the pointer
        // as that interface.
        program_.registerInterface(QString::fromLatin1(typeid(IRangeElementRegistry).name()),
                                   static_cast<IRangeElementRegistry*>(&chooser_), true);
        GuiProgram::global_->setProgram(&program_);
        GuiKernelInput::global_->setKernel(&program_.kernel());
        // The remembered place is static and outlives a fixture. Clearing it keeps a dialog moved
        // by one test from opening at that place in the next.
        ModelFilterPropertiesDlg::setMru(QPoint(), QSize());
    }
    void TearDown() override
    {
        // The page goes before the window, and both go while the globals still point to the
        // program and its kernel, so whatever their destruction looks up is still there.
        page_.reset();
        window_.reset();
        GuiKernelInput::global_->setKernel(nullptr);
        GuiProgram::global_->setProgram(nullptr);
        // Objects given to deleteLater wait for an event loop, and none runs between tests.
        // Flushing them here destroys them before the registries and the program in this fixture.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // A Model page whose target type is the test's (none with typed false).
    void makePage(bool typed = true)
    {
        // Type and operation are registered before the page is built, and the page is built before
        // its dialog and connection are fetched. The fatal assertions need a void function,
        // because they return from the function they stand in.
        window_ = std::make_unique<TestMainWindow>();
        auto* type = new RangeType;
        registries_.types_.registerModelObjectType(type);
        auto* op = new TestModeOperation(31, QStringLiteral("Select"), 0.5f);
        // The operation's object type is what gives the page a target. Without it
        // determineTargetDataType yields null and connection_ stays null too, so tests with typed
        // false must not touch connection_.
        if (typed)
            op->addObjectType(type);
        registries_.operations_.registerModelOperation(op);
        page_ = std::make_unique<KelvorModelPage>(nullptr);
        page_->finishConstruction();
        dialog_ = page_->rangeDialog();
        ASSERT_NE(dialog_, nullptr);
        if (typed) {
            // The cast succeeds only if the page made its connection through RangeType, so this
            // also checks that the page picked the test's type.
            connection_ = dynamic_cast<RangeConnection*>(page_->mocForMot(page_->determineTargetDataType()));
            ASSERT_NE(connection_, nullptr);
        }
    }
    // A range of one group element in slot "Kind" looking for group.
    void showGroup(const QString& group, bool useHidden = true, bool internal = false, bool named = true)
    {
        // Needs makePage first. Starts a new use of the dialog on each call, so an element pointer
        // taken before the call must be fetched again after it.
        dialog_->showProperties(QStringLiteral("Group"), rangeType, useHidden, internal, named,
                                QStringLiteral("Kind"), true, nullptr);
        auto* element = qobject_cast<GuiRangeElementGroup*>(dialog_->guiRangeElement());
        ASSERT_NE(element, nullptr);
        element->setGroup(group);
    }
    // Returns the command lines processed since the last call and forgets them. Calling it just
    // before an action throws away earlier lines, so that the next call shows that action's lines
    // alone.
    QStringList pushed()
    {
        // Queued input is worked off by the event loop. The limit of 50 rounds turns a queue that
        // never empties into a failed comparison instead of a hang.
        for (int i = 0; i < 50 && GuiKernelInput::global_->queued() > 0; ++i)
            QCoreApplication::processEvents();
        QStringList out;
        for (const kelvor::InputLine& l : program_.kernel().processed_)
            out << l.text_;
        program_.kernel().processed_.clear();
        return out;
    }

    static inline guitest::SuiteApplication<KelvorApplication> suite_;
    RangeElementRegistry chooser_;
    std::unique_ptr<RangeElementRegistry> engine_;
    GuiRangeElementRegistry gui_;
    FakeProgram program_;
    ModelRegistries registries_;
    // Members are destroyed in reverse order, so the page would go before the window, and both
    // before the registries and the program, even without TearDown's explicit resets.
    std::unique_ptr<TestMainWindow> window_;
    std::unique_ptr<KelvorModelPage> page_;
    // Borrowed from page_, like connection_ below; neither may be used once page_ is reset, and
    // neither is deleted here.
    ModelFilterPropertiesDlg* dialog_ = nullptr;
    RangeConnection* connection_ = nullptr;
};

TEST_F(ModelFilterTest, TheChooserListsTheModelPaneElementsByCategory)
{
    // The constructor fills both lists, so they can be read without showing the dialog or calling
    // loadData.
    ModelFilterDialog chooser(nullptr, 250);
    EXPECT_EQ(chooser.windowTitle(), QStringLiteral("Use a Range"));
    EXPECT_EQ(chooserTexts(chooser.visualListWidget()), (QStringList{QStringLiteral("Alpha"), QStringLiteral("Zeta")}));
    EXPECT_EQ(chooserTexts(chooser.propertyBasedListWidget()), (QStringList{QStringLiteral("Beta"), QStringLiteral("Gamma")}));
    const struct {
        QListWidget* list;
        const char* name;
        int itemType;
        int registryIndex;
    } rows[] = {
        {chooser.visualListWidget(), "Zeta", ModelFilterDialog::visualItemType_, 0},
        {chooser.visualListWidget(), "Alpha", ModelFilterDialog::visualItemType_, 3},
        {chooser.propertyBasedListWidget(), "Beta", ModelFilterDialog::propertyBasedItemType_, 1},
        {chooser.propertyBasedListWidget(), "Gamma", ModelFilterDialog::propertyBasedItemType_, 5},
    };
    for (const auto& r : rows) {
        QListWidgetItem* item = chooserItem(r.list, r.name);
        ASSERT_NE(item, nullptr) << r.name;
        EXPECT_EQ(item->type(), r.itemType) << r.name;
        // Each row carries the address of its element as a 64-bit number in the user role.
        // Comparing it with the registry's pointer proves that sorting moved name and element
        // together: Alpha is row 0 but must still point to registry entry 3.
        EXPECT_EQ(item->data(Qt::UserRole).toULongLong(),
                  quint64(reinterpret_cast<quintptr>(chooser_.getByIndex(r.registryIndex))))
            << r.name;
    }
    // Nothing is selected yet, so there is nothing for OK to accept.
    EXPECT_FALSE(chooser.okButton()->isEnabled());
    EXPECT_EQ(ModelFilterDialog::listNote(chooser.visualListWidget()), QString());
}

TEST_F(ModelFilterTest, TheChooserChoosesFromTheListLastPressed)
{
    // The two lists act as one choice. Ctrl or Shift would extend a selection within a single
    // list, but across the lists the later press still wins: Alpha, then Ctrl with Beta, must give
    // Beta and leave the visual list with no selection.
    const struct {
        const char* first;  // pressed first, in the visual list
        const char* second; // then pressed in the property list (none: "")
        Qt::KeyboardModifiers modifiers;
        const char* chosen;
    } cases[] = {
        {"Zeta", "", {}, "Zeta"},
        {"Zeta", "Gamma", {}, "Gamma"},
        {"Alpha", "Beta", Qt::ControlModifier, "Beta"},
        {"Alpha", "Beta", Qt::ShiftModifier, "Beta"},
    };
    for (const auto& c : cases) {
        ModelFilterDialog chooser(nullptr, 250);
        // The list has to be laid out before clickItem can aim at an item's rectangle.
        chooser.show();
        clickItem(chooser.visualListWidget(), chooserItem(chooser.visualListWidget(), c.first));
        EXPECT_TRUE(chooser.okButton()->isEnabled()) << c.first;
        if (*c.second) {
            clickItem(chooser.propertyBasedListWidget(), chooserItem(chooser.propertyBasedListWidget(), c.second),
                  c.modifiers);
            EXPECT_TRUE(chooser.visualListWidget()->selectedItems().isEmpty()) << c.second;
        }
        chooser.okButton()->click();
        EXPECT_EQ(chooser.result(), QDialog::Accepted);
        // The name is read after the dialog has closed, so the choice must outlast acceptance.
        EXPECT_EQ(chooser.getFilterElementName(), QString::fromLatin1(c.chosen));
    }
}

TEST_F(ModelFilterTest, ADoubleClickChoosesAndCancelChoosesNothing)
{
    for (const bool visual : {true, false}) {
        ModelFilterDialog chooser(nullptr, 250);
        chooser.show();
        QListWidget* list = visual ? chooser.visualListWidget() : chooser.propertyBasedListWidget();
        // Row 1 is Zeta in the visual list and Gamma in the property list. Using the second row
        // shows that the choice follows the click and does not default to the first.
        QListWidgetItem* item = list->item(1);
        // A Qt item view reports a double click only for the item that was pressed before it, so
        // the plain click has to come first and on the same item.
        clickItem(list, item);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
        EXPECT_EQ(chooser.result(), QDialog::Accepted);
        EXPECT_EQ(chooser.getFilterElementName(), item->text());
    }
    ModelFilterDialog chooser(nullptr, 250);
    chooser.show();
    // An item is selected before the rejection, so the empty name below shows that cancelling
    // drops a choice that OK would have accepted.
    clickItem(chooser.visualListWidget(), chooser.visualListWidget()->item(0));
    chooser.reject();
    EXPECT_EQ(chooser.getFilterElementName(), QString());
}

TEST_F(ModelFilterTest, WithoutTheEngineTheListsSayWhyTheyAreEmpty)
{
    // The program must be gone before the chooser is built, since construction is when the lists
    // are loaded.
    GuiProgram::global_->setProgram(nullptr);
    ModelFilterDialog chooser(nullptr, 250);
    for (const SelectionListWidget* list : {chooser.visualListWidget(), chooser.propertyBasedListWidget()}) {
        EXPECT_EQ(list->count(), 0);
        EXPECT_FALSE(ModelFilterDialog::listNote(list).isEmpty());
    }
    EXPECT_FALSE(chooser.okButton()->isEnabled());
    // With the engine back the lists fill and the note goes.
    GuiProgram::global_->setProgram(&program_);
    // The chooser does not reload by itself here; loadData refills the same two lists in place,
    // and the visual one gets its two rows, Alpha and Zeta.
    ModelFilterDialog::loadData(chooser.visualListWidget(), chooser.propertyBasedListWidget());
    EXPECT_EQ(chooser.visualListWidget()->count(), 2);
    EXPECT_EQ(ModelFilterDialog::listNote(chooser.visualListWidget()), QString());
}

TEST_F(ModelFilterTest, TheRangeDialogEditsOneElementAsTheViewsTarget)
{
    makePage();
    for (const char* name : {"Position", "Group"}) {
        // The same dialog serves both passes without being hidden between them, so the count of
        // one below also shows that the second element replaces the first and does not join it.
        dialog_->showProperties(QString::fromLatin1(name), rangeType, false, true, true, QStringLiteral("Kind"),
                                true, nullptr);
        EXPECT_EQ(dialog_->windowTitle(), QStringLiteral("Range By: %1").arg(QString::fromLatin1(name)));
        EXPECT_TRUE(dialog_->isVisible());
        // Fatal, because the lines below read element 0.
        ASSERT_EQ(dialog_->guiFilter()->getNumberOfElements(), 1) << name;
        EXPECT_EQ(dialog_->guiFilter()->getIRangeElement(0)->getName(), QString::fromLatin1(name));
        EXPECT_EQ(dialog_->guiFilter()->getType(), rangeType);
        GuiRangeElement* element = dialog_->guiRangeElement();
        ASSERT_NE(element, nullptr);
        EXPECT_EQ(element->getElement(), dialog_->guiFilter()->getIRangeElement(0));
        EXPECT_EQ(element->getType(), rangeType);
        EXPECT_FALSE(dialog_->attributeContainer()->getBox()->getAttributeWidgets().isEmpty()) << name;
        // Mouse input in the view must reach the element being edited, so the view's target has to
        // be this very object and not merely one of its kind.
        EXPECT_EQ(page_->currentDisplay()->getITarget(), static_cast<InteractiveTarget*>(element));
    }
    // The group element looks in the plotted slot.
    const auto* group = dynamic_cast<const RangeElementGroup*>(dialog_->guiFilter()->getIRangeElement(0));
    // Relies on Group being the last name in the loop above; with Position last the cast would
    // give null.
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->getSlotName(), QStringLiteral("Kind"));
    // A name no element has: the title and an empty attribute area.
    dialog_->showProperties(QStringLiteral("Nothing"), rangeType, false, true, true, QString(), true, nullptr);
    EXPECT_EQ(dialog_->windowTitle(), QStringLiteral("Range By: Nothing"));
    EXPECT_EQ(dialog_->guiFilter()->getNumberOfElements(), 0);
    EXPECT_TRUE(dialog_->attributeContainer()->getBox()->getAttributeWidgets().isEmpty());
}

TEST_F(ModelFilterTest, TheButtonsPushTheirCommands)
{
    enum Button { select, hide, trim };
    // The first modifier digit comes from showGroup's useHidden, which stays true, while the
    // "usehidden" at the end comes from the range's own flag, so the two can differ. The third
    // digit is 1 only in the Trim row whose connection can use internal objects. In the last row,
    // a keyword "z%2" put in by one arg call and followed by another would lose its "%2" to the
    // next value.
    const struct {
        Button button;
        const char* group;
        bool modifier;
        bool rangeUsesHidden;
        bool canUseInternal;
        const char* keyword;
        QStringList lines;
    } cases[] = {
        {select, "corner", true, false, false, "zone", {"zone select true m1001 range group corner slot Kind"}},
        {select, "corner", false, false, false, "zone", {"zone select true  range group corner slot Kind"}},
        {select, "corner", true, true, false, "zone", {"zone select true m1001 range group corner slot Kind usehidden"}},
        {trim, "corner", true, false, true, "zone", {"zone select false m1011 range group corner slot Kind"}},
        {trim, "corner", true, false, false, "zone", {"zone select false m1001 range group corner slot Kind"}},
        {trim, "corner", false, true, false, "zone", {"zone select false  range group corner slot Kind usehidden"}},
        {hide, "corner", true, false, false, "zone", {"zone hide range selected", "zone select false"}},
        // A group element without a group: Select and Trim push nothing, Hide still hides.
        {select, "", true, false, false, "zone", {}},
        {trim, "", true, false, false, "zone", {}},
        {hide, "", true, false, false, "zone", {"zone hide range selected", "zone select false"}},
        // Inserted text is never read as a placeholder.
        {select, "corner", true, false, false, "z%2", {"z%2 select true m1001 range group corner slot Kind"}},
    };
    makePage();
    for (const auto& c : cases) {
        connection_->keyword_ = QString::fromLatin1(c.keyword);
        connection_->modifier_ = c.modifier;
        connection_->canUseInternal_ = c.canUseInternal;
        // Every row gets a fresh use of the dialog, and the range's hidden flag is set after it,
        // on the range that this use edits. It is set for false as well, because a row with true
        // may have come before.
        showGroup(QString::fromLatin1(c.group));
        static_cast<Range*>(dialog_->guiFilter()->getIRange())->setUseHidden(c.rangeUsesHidden);
        QPushButton* button = c.button == select ? dialog_->selectButton()
                              : c.button == hide ? dialog_->hideButton()
                                                 : dialog_->trimButton();
        // Discards whatever setting up the row has queued, so only the click's own lines are
        // compared.
        pushed();
        button->click();
        EXPECT_EQ(pushed(), c.lines) << button->text().toStdString() << " " << c.group << " " << c.keyword;
    }
}

TEST_F(ModelFilterTest, WithoutATargetTypeTheButtonsPushNothing)
{
    makePage(false);
    // Guards the meaning of the test: if the page found a target after all, the silence of the
    // buttons would have to be explained by something else.
    ASSERT_EQ(page_->determineTargetDataType(), nullptr);
    dialog_->showProperties(QStringLiteral("Position"), rangeType, false, true, true, QString(), true, nullptr);
    // Position is a valid element and all three buttons are pressed, Hide included, so the missing
    // target type alone accounts for the empty result.
    for (QPushButton* b : {dialog_->selectButton(), dialog_->hideButton(), dialog_->trimButton()})
        b->click();
    EXPECT_EQ(pushed(), QStringList());
}

TEST_F(ModelFilterTest, ADragStartedRectangleEndsTheUse)
{
    // Two rules are crossed. Completion hides the selection unless the view has already gone back
    // to the page's own target, as in the second row. Afterwards the primary tool is active,
    // except in the third row: the hide tool was on and the dialog was never shown, so the hide
    // tool stays on for another drag.
    const struct {
        bool hideToolAtStart;
        bool shown;
        bool defaultModeAtEnd; // the view's target back to the page's before completion
        bool hides;
        bool hideToolAfter;
    } cases[] = {
        {false, false, false, true, false},
        {false, false, true, false, false},
        {true, false, false, true, true},
        {true, true, false, true, false},
    };
    makePage();
    for (const auto& c : cases) {
        // The previous row may have left either tool active, so each row picks its own start.
        if (c.hideToolAtStart)
            page_->selectHideTool();
        else
            page_->onPrimaryToolSelected();
        // Handing over the press is what makes this a use started by a drag. The event lives on
        // the stack until the end of the pass, past the call to rangeComplete.
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10), Qt::LeftButton, Qt::LeftButton,
                          Qt::ShiftModifier);
        dialog_->showProperties(QStringLiteral("Rectangle"), rangeType, false, true, true, QString(), c.shown,
                                &press);
        EXPECT_EQ(dialog_->isVisible(), c.shown);
        ASSERT_EQ(dialog_->guiFilter()->getNumberOfElements(), 1);
        if (c.defaultModeAtEnd)
            page_->setCurrentManipulateTarget(nullptr);
        pushed();
        // Called directly in place of drawing the rectangle to its end with the mouse, so the test
        // covers what follows completion and not the drawing.
        dialog_->rangeComplete();
        const QStringList hideLines{QStringLiteral("zone hide range selected"), QStringLiteral("zone select false")};
        EXPECT_EQ(pushed(), c.hides ? hideLines : QStringList()) << c.hideToolAtStart << c.shown << c.defaultModeAtEnd;
        // The range is emptied in every row, whether or not anything was hidden.
        EXPECT_EQ(dialog_->guiFilter()->getNumberOfElements(), 0);
        // The two tools exclude each other, so both actions are checked against the one expected
        // value.
        EXPECT_EQ(page_->hideByColorAction()->isChecked(), c.hideToolAfter);
        EXPECT_EQ(page_->primarySelectionAction()->isChecked(), !c.hideToolAfter);
        dialog_->hide();
    }
}

TEST_F(ModelFilterTest, HidingTheDialogEndsTheUseAndRemembersItsPlace)
{
    makePage();
    showGroup(QStringLiteral("corner"));
    dialog_->move(40, 50);
    dialog_->resize(520, 260);
    // Read back after the move and not assumed to be (40, 50), because a window system may adjust
    // the place; what counts is that the same point is remembered.
    const QPoint posn = dialog_->pos();
    GuiRangeElement* element = dialog_->guiRangeElement();
    dialog_->hide();
    EXPECT_EQ(dialog_->guiFilter()->getNumberOfElements(), 0);
    EXPECT_TRUE(page_->primarySelectionAction()->isChecked());
    // The view must let go of the element even though the dialog keeps the object, otherwise mouse
    // input would go on reaching an element whose range is already empty.
    EXPECT_NE(page_->currentDisplay()->getITarget(), static_cast<InteractiveTarget*>(element));
    EXPECT_EQ(dialog_->guiRangeElement(), element) << "kept, inert, until the next use";
    EXPECT_EQ(ModelFilterPropertiesDlg::mruPosn(), posn);
    EXPECT_EQ(ModelFilterPropertiesDlg::mruSize(), QSize(520, 260));
    // The next use opens there.
    dialog_->showProperties(QStringLiteral("Position"), rangeType, false, true, true, QString(), true, nullptr);
    EXPECT_EQ(dialog_->pos(), posn);
    EXPECT_EQ(dialog_->size(), QSize(520, 260));
}

TEST_F(ModelFilterTest, ResetKeepsThePlaceAndSizeWithAFreshElement)
{
    makePage();
    dialog_->showProperties(QStringLiteral("Position"), rangeType, false, true, true, QString(), true, nullptr);
    dialog_->move(60, 70);
    dialog_->resize(540, 240);
    const QPoint posn = dialog_->pos();
    // Kept only for its address; it is compared after the reset and must not be dereferenced then.
    const GuiRangeElement* before = dialog_->guiRangeElement();
    dialog_->resetButton()->click();
    EXPECT_TRUE(dialog_->isVisible());
    EXPECT_EQ(dialog_->pos(), posn);
    EXPECT_EQ(dialog_->size(), QSize(540, 240));
    // A reset builds a new element with the same name and makes it the view's target again.
    // Pointers fetched before a reset therefore have to be fetched anew.
    EXPECT_NE(dialog_->guiRangeElement(), before);
    ASSERT_EQ(dialog_->guiFilter()->getNumberOfElements(), 1);
    EXPECT_EQ(dialog_->guiFilter()->getIRangeElement(0)->getName(), QStringLiteral("Position"));
    EXPECT_EQ(page_->currentDisplay()->getITarget(), static_cast<InteractiveTarget*>(dialog_->guiRangeElement()));
}

TEST_F(ModelFilterTest, ARememberedPlaceOffEveryScreenMovesOntoTheScreen)
{
    makePage();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The first place must be kept to the pixel. The other two must only end up overlapping the
    // available area: a dialog 500 wide at x = -5000 would reach no further than about -4500, so
    // it has to be moved.
    const struct {
        QPoint remembered;
        bool kept;
    } cases[] = {{QPoint(30, 40), true}, {QPoint(20000, 20000), false}, {QPoint(-5000, 10), false}};
    for (const auto& c : cases) {
        // Set inside the loop because hiding the dialog stores its current place, which would
        // overwrite a value set once beforehand.
        ModelFilterPropertiesDlg::setMru(c.remembered, QSize(500, 230));
        dialog_->showProperties(QStringLiteral("Position"), rangeType, false, true, true, QString(), true, nullptr);
        EXPECT_EQ(dialog_->size(), QSize(500, 230));
        if (c.kept)
            EXPECT_EQ(dialog_->pos(), c.remembered);
        else
            EXPECT_TRUE(screen.intersects(dialog_->frameGeometry())) << c.remembered.x();
        dialog_->hide();
    }
}

} // namespace
