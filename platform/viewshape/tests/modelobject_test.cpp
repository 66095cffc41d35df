// The model-object framework, offscreen: the registries (the plug-in-added signal once per
// entry, exact names, a name registered twice, operations their parents delete first), the
// base connection's refusals and empty texts, the modifier index, escaped names read back by
// the parser, the operations' types by id, and model plot items found from plot items.
#include "viewshape/src/modelobject.h"
#include "viewshape/src/modelplotitem.h"

#include "viewframe/tests/widgetsuite.h"

#include "base/src/baseexception.h"
#include "module/src/parse.h"

#include <QtCore/QPointer>
#include <QtWidgets/QAction>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace kelvorxd;

namespace {

// A type with a freely chosen id and name, so that tests can make two types that share one and
// differ in the other.
class NamedType : public ModelObjectType {
public:
    NamedType(int id, QString name) : ModelObjectType(id), name_(std::move(name)) {}
    // The copy has the same id and name but is a separate object, and the caller owns it.
    ModelObjectType* instantiate() const override { return new NamedType(id_, name_); }
    QString publicName() const override { return name_; }
    QString publicNamePlural() const override { return name_ + QLatin1Char('s'); }

private:
    QString name_;
};

// An operation with a chosen id and name and a real do-action, whose enabled state the tests can
// read.
class NamedOperation : public ModelOperation {
public:
    NamedOperation(int id, QString name, QObject* parent = nullptr)
        : ModelOperation(id, parent), name_(std::move(name)), doAction_(new QAction(name_, this))
    {
    }
    ModelOperation* instantiate(ModelOperation* parent) const override
    {
        // The copy takes the id and name through the constructor, and its object types are then
        // merged from this operation. Without addMots it would match no type.
        auto* op = new NamedOperation(operationId(), name_, parent);
        op->addMots(this);
        return op;
    }
    QString getPluginName() const override { return name_; }
    QString publicName() const override { return name_; }
    QAction* getDoAction() const override { return doAction_; }

private:
    QString name_;
    // Must stay declared after name_: members are initialised in declaration order, and the action
    // takes its text from name_ because the constructor's argument has been moved from by then.
    // The action is a child of the operation and is deleted with it.
    QAction* doAction_;
};

// The names a plug-in-added signal carried, and whether the registry already held each then.
struct Heard : shared::Connector {
    void onAdded(const QString& name)
    {
        names << name;
        // Either registry may be absent, as each test makes only one of them, so the global
        // pointer is checked before the lookup.
        const bool in =
            ModelObjectTypeRegistry::global_ && ModelObjectTypeRegistry::global_->find(name);
        const bool op =
            ModelOperationRegistry::global_ && ModelOperationRegistry::global_->findOp(name);
        // Once false it stays false, so a single announcement made before its entry could be found
        // fails the test at the end.
        allIn = allIn && (in || op);
    }
    QStringList names;
    bool allIn = true;
};

std::unique_ptr<Parse> parseOf(const QString& text)
{
    return std::make_unique<Parse>(
        kelvor::InputLine(text, QStringLiteral("Command Line"), 1, false, false));
}

class ModelObjects : public viewframetest::WidgetSuite {};

TEST_F(ModelObjects, TypesAreAnnouncedOnceAndFoundByTheirExactName)
{
    // Declared outside the block, so that it outlives the registry whose signal it is connected
    // to.
    Heard heard;
    {
        // Constructing the registry sets the global pointer and destroying it clears the pointer
        // again. The inner block makes both visible to the test.
        ModelObjectTypeRegistry registry;
        EXPECT_EQ(ModelObjectTypeRegistry::global_, &registry);
        registry.pluginAdded.connect(&heard, &Heard::onAdded);
        auto* ball = new NamedType(1, QStringLiteral("Ball"));
        registry.registerModelObjectType(ball);
        registry.registerModelObjectType(new NamedType(2, QStringLiteral("Zone")));
        // The same type again: nothing.
        registry.registerModelObjectType(ball);
        // Another type of a taken name is refused and stays the caller's.
        NamedType other(3, QStringLiteral("Ball"));
        // The ids differ (3 against 1), so the name alone causes the refusal. The refused type is
        // on the stack and dies before the registry, which must neither keep nor delete it.
        EXPECT_THROW(registry.registerModelObjectType(&other), Exception);
        // Four calls, two announcements: the repeated type and the refused one add no name.
        EXPECT_EQ(heard.names, (QStringList{"Ball", "Zone"}));
        EXPECT_TRUE(heard.allIn);
        EXPECT_EQ(registry.getNames(), (QStringList{"Ball", "Zone"}));
        // The misses differ from a registered name by case, by a missing last letter or by a
        // trailing space, and the empty name finds nothing either.
        const struct {
            const char* name;
            const ModelObjectType* found;
        } cases[] = {
            {"Ball", ball}, {"ball", nullptr}, {"Bal", nullptr}, {"Ball ", nullptr}, {"", nullptr}};
        for (const auto& c : cases)
            EXPECT_EQ(registry.find(QString::fromLatin1(c.name)), c.found) << c.name;
    }
    EXPECT_EQ(ModelObjectTypeRegistry::global_, nullptr);
}

TEST_F(ModelObjects, OperationsAreAnnouncedOnceFoundExactlyAndMayDieWithTheirParent)
{
    Heard heard;
    // A QPointer turns null when its object is deleted, which lets the test see whether the
    // operation is still alive without touching freed memory.
    QPointer<ModelOperation> owned;
    {
        ModelOperationRegistry registry;
        EXPECT_EQ(ModelOperationRegistry::global_, &registry);
        registry.pluginAdded.connect(&heard, &Heard::onAdded);
        auto parent = std::make_unique<QObject>();
        // This operation belongs to an outside QObject, while the next one has no parent and is
        // left to the registry. The two cases end differently below.
        auto* grouped = new NamedOperation(1, QStringLiteral("GroupOp"), parent.get());
        owned = new NamedOperation(2, QStringLiteral("DemoOperation"));
        registry.registerModelOperation(grouped);
        registry.registerModelOperation(owned);
        registry.registerModelOperation(grouped);
        // Same name under another id, and on the stack: the registry has to throw and must not
        // take it over.
        NamedOperation twin(3, QStringLiteral("GroupOp"));
        EXPECT_THROW(registry.registerModelOperation(&twin), Exception);
        EXPECT_EQ(heard.names, (QStringList{"GroupOp", "DemoOperation"}));
        EXPECT_TRUE(heard.allIn);
        EXPECT_EQ(registry.findOp(QStringLiteral("GroupOp")), grouped);
        EXPECT_EQ(registry.findOp(QStringLiteral("groupop")), nullptr);
        EXPECT_EQ(registry.findOp(QStringLiteral("Group")), nullptr);
        // The parent deletes its operation first: the registry forgets it, and the name is free.
        parent.reset();
        // The pointer grouped is dangling from here on, so the checks look up by name only.
        EXPECT_EQ(registry.findOp(QStringLiteral("GroupOp")), nullptr);
        EXPECT_EQ(registry.getNames(), QStringList{"DemoOperation"});
        // Registering the freed name must not throw. This operation has no parent, so the registry
        // is left to delete it.
        registry.registerModelOperation(new NamedOperation(4, QStringLiteral("GroupOp")));
        EXPECT_EQ(registry.getNames(), (QStringList{"DemoOperation", "GroupOp"}));
        // Deleting the parent took only its own child. The parentless operation lives until the
        // registry goes.
        EXPECT_FALSE(owned.isNull());
    }
    // The registry deleted what it owned.
    EXPECT_TRUE(owned.isNull());
    EXPECT_EQ(ModelOperationRegistry::global_, nullptr);
}

TEST_F(ModelObjects, TheBaseConnectionRefusesEverythingAndHasNoTexts)
{
    ModelObjectConnection c;
    const kelvor::ISlotID slot;
    const DVect o(0.0);
    const DVect d(1.0);
    // Each call is wrapped in a std::function, so calls with different arguments fit one table,
    // and its name is printed when it fails. The lambdas capture by reference, so c, slot, o and d
    // must be declared before the table and live as long as it is used.
    const std::pair<const char*, std::function<bool()>> refusals[] = {
        {"existsInModel", [&] { return c.existsInModel(); }},
        {"hasSelection", [&] { return c.hasSelection(); }},
        {"isSelected", [&] { return c.isSelected(1, 0); }},
        {"doesColorBy", [&] { return c.doesColorBy(scbColorByGroup); }},
        {"canUseInternal", [&] { return c.canUseInternal(); }},
        {"select", [&] { return c.select(1, 0, true, true); }},
        {"inverseSelect", [&] { return c.inverseSelect(1, 0); }},
        {"selectAll", [&] { return c.selectAll(scbColorByGroup, QStringLiteral("Kind")); }},
        {"selectGroup", [&] { return c.selectGroup("Kind", "edge", false, scbColorByGroup); }},
        {"selectByColor",
         [&] { return c.selectByColor(true, false, 1, 0, slot, scbColorByGroup, true, o, d); }},
        {"clearSelection", [&] { return c.clearSelection(); }},
        {"deleteSelection", [&] { return c.deleteSelection(); }},
        {"hide", [&] { return c.hide(1, 0); }},
        {"hideGroup", [&] { return c.hideGroup("Kind", "edge", false, scbColorByGroup); }},
        {"hideByColor", [&] { return c.hideByColor(true, 1, 0, slot, scbColorByGroup, o, d); }},
        {"deselectAndHide", [&] { return c.deselectAndHide(); }},
        {"showSelectionOnly", [&] { return c.showSelectionOnly(scbColorByGroup); }},
        {"showAll", [&] { return c.showAll(); }},
        {"plotItemClicked",
         [&] {
             // All four pointers are null, so the base has to refuse without looking at them.
             return c.plotItemClicked(nullptr, nullptr, nullptr, nullptr, 1, 0, "", scbColorByNone);
         }},
        {"unhandledLeftMousePress", [&] { return c.unhandledLeftMousePress(nullptr, nullptr); }},
    };
    for (const auto& [name, call] : refusals)
        EXPECT_FALSE(call()) << name;
    EXPECT_TRUE(c.dataTypeKeyword().isEmpty());
    EXPECT_TRUE(c.cmdModifierPreFilter(true, true, true, true).isEmpty());
    EXPECT_TRUE(c.getGroupNameList(1, 0, slot, scbColorByGroup, false).isEmpty());
    // The type's base connection is a child of the parent given and offers no actions.
    NamedType type(1, QStringLiteral("Ball"));
    // The page deletes the connection when it goes out of scope, so the test must not delete it.
    // The type is declared earlier and outlives both.
    QObject page;
    ModelActionList modes, commands;
    ModelObjectConnection* made = type.createModelObjectConnection(&page, &modes, &commands);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->parent(), &page);
    EXPECT_TRUE(modes.empty() && commands.empty());
    // With no selection to measure, the base type gives the empty extent.
    EXPECT_EQ(type.getSelectionExtent(), DExtent::nothing());
}

TEST_F(ModelObjects, TheModifierIndexNumbersTheEightCombinations)
{
    // Shift counts 1, Control 2 and Alt 4, and the index is their sum: Shift with Alt gives 1 + 4
    // = 5. The last row holds two other modifiers, which must add nothing, so the index stays
    // within 0 to 7.
    const struct {
        Qt::KeyboardModifiers mods;
        int index;
    } cases[] = {
        {Qt::NoModifier, 0},
        {Qt::ShiftModifier, 1},
        {Qt::ControlModifier, 2},
        {Qt::ShiftModifier | Qt::ControlModifier, 3},
        {Qt::AltModifier, 4},
        {Qt::ShiftModifier | Qt::AltModifier, 5},
        {Qt::ControlModifier | Qt::AltModifier, 6},
        {Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier, 7},
        {Qt::MetaModifier | Qt::KeypadModifier, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ModelObjectConnection::modIndex(c.mods), c.index) << int(c.mods);
}

TEST_F(ModelObjects, AnEscapedNameReadsBackBetweenDoubleQuotes)
{
    // The names hold the characters that could break a quoted string. A trailing backslash is the
    // hardest: left as it is, it would join the closing quote and the string would run on.
    const QString names[] = {QStringLiteral("plain"),       QStringLiteral("say \"hi\""),
                             QStringLiteral("back\\slash"), QStringLiteral("ends\\"),
                             QStringLiteral("\""),          QStringLiteral("a ; b 'c'")};
    for (const QString& name : names) {
        // The escape works in place, so it is applied to a copy and the plain name is kept for the
        // comparison.
        QString escaped = name;
        ModelObjectConnection::applyEscapeSequence(&escaped);
        auto parse = parseOf(QStringLiteral("\"%1\" next").arg(escaped));
        EXPECT_EQ(parse->toString(), name) << escaped.toStdString();
        // Reading the next word shows that the parser stopped at the right closing quote and
        // neither swallowed nor left anything behind.
        EXPECT_EQ(parse->toString(), QStringLiteral("next"));
    }
    // A null pointer must be accepted and do nothing.
    ModelObjectConnection::applyEscapeSequence(nullptr);
}

TEST_F(ModelObjects, OperationsMatchTypesByIdAndMergeAnotherInstancesTypes)
{
    // An operation holds plain pointers to its types. These are on the stack and declared before
    // the operations, so they outlive them.
    NamedType ball(1, QStringLiteral("Ball"));
    NamedType zone(2, QStringLiteral("Zone"));
    NamedOperation op(7, QStringLiteral("Op"));
    op.addObjectType(&ball);
    // A different object with the same id 1, so a match shows that doesMOT compares ids and not
    // addresses.
    std::unique_ptr<ModelObjectType> copy(ball.instantiate());
    EXPECT_TRUE(op.doesMOT(copy.get()));
    EXPECT_FALSE(op.doesMOT(&zone));
    EXPECT_FALSE(op.doesMOT(nullptr));
    NamedOperation other(7, QStringLiteral("Op"));
    other.addObjectType(&zone);
    other.addObjectType(copy.get());
    // The other operation holds ids 2 and 1, and this one already has id 1. Only zone is added,
    // and the entry for id 1 remains the original ball, not the copy.
    op.addMots(&other);
    // An ASSERT, because the next two lines index into the list.
    ASSERT_EQ(op.objectTypes().size(), 2);
    EXPECT_EQ(op.objectTypes()[0], &ball);
    EXPECT_EQ(op.objectTypes()[1], &zone);
    EXPECT_EQ(op.motFromMotPublicName(QStringLiteral("Zone")), &zone);
    EXPECT_EQ(op.motFromMotPublicName(QStringLiteral("zone")), nullptr);
    // The base enables the do-action only with a selection it may work on.
    const struct {
        bool ok, selected, enabled;
    } cases[] = {
        {true, true, true}, {true, false, false}, {false, true, false}, {false, false, false}};
    for (const auto& c : cases) {
        op.enableCommands(c.ok, c.selected);
        EXPECT_EQ(op.getDoAction()->isEnabled(), c.enabled) << c.ok << c.selected;
    }
    // The base operation does no work of its own and reports that by returning false.
    EXPECT_FALSE(op.operate(&ball, nullptr, nullptr));
    EXPECT_EQ(op.comboChoiceLabel(), QStringLiteral("Op"));
    // With no parent given, the caller owns the instance. It must carry the same id and the same
    // type pointers in the same order.
    std::unique_ptr<ModelOperation> instance(op.instantiate(nullptr));
    EXPECT_EQ(instance->operationId(), 7);
    EXPECT_EQ(instance->objectTypes(), op.objectTypes());
}

class Balls : public ModelPlotItem {
public:
    QString getPluginName() const override { return QStringLiteral("Balls"); }
    IString getName() const override { return IString("Balls"); }
    // Gives a new item with the given parent and type code. Nothing else is carried over from this
    // item.
    PlotItem* clone(QObject* parent, uint32_t code) const override
    {
        auto* b = new Balls;
        b->setParent(parent);
        b->setType(code);
        return b;
    }
    QString getKeyword() const override { return QStringLiteral("balls"); }
};

TEST_F(ModelObjects, AModelPlotItemIsFoundFromItsPlotItem)
{
    Balls balls;
    // Code that draws or picks has only the PlotItem pointer. The cast down and piPtr back up must
    // end at the same object.
    PlotItem* item = &balls;
    auto* model = dynamic_cast<ModelPlotItem*>(item);
    ASSERT_EQ(model, &balls);
    EXPECT_EQ(model->piPtr(), item);
    // The outputs start with values that the calls would not produce here: id must still be 9
    // after the failed lookup, while slot must be empty after the colour query.
    quint64 id = 9, sub = 9;
    QString slot = QStringLiteral("x");
    StandardColorBy by = scbColorByGroup;
    // Nothing drawn, no target: no object.
    EXPECT_FALSE(model->getObjectAtMousePos(nullptr, QPoint(1, 1), &id, &sub, &slot, &by));
    EXPECT_EQ(id, 9u);
    EXPECT_EQ(model->getColorByGroupSlot(&slot), scbColorByNone);
    EXPECT_TRUE(slot.isEmpty());
    EXPECT_FALSE(model->supportsColorMap() || model->canSelectAll() ||
                 model->isShowingParentDataType());
    EXPECT_EQ(model->parentPlotItem(), nullptr);
}

} // namespace
