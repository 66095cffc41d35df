/*
 * Supplies the neutral behaviour of object types, connections and operations, and the two
 * registries that look types and operations up by name. A class that overrides nothing answers
 * false, null or empty, so callers can ask without knowing what it supports. Operations collect
 * the types they work on and match them by id, which lets a page's copy stand for the registered
 * type. Each registry publishes itself through global_ while it lives, refuses a second object of
 * the same name, and raises pluginAdded only after the new entry can be found.
 */
#include "viewshape/src/modelobject.h"

#include "base/src/baseexception.h"

#include <QtWidgets/QAction>

#include <algorithm>

namespace kelvorxd {

OperationParams::~OperationParams() = default;

// ModelObjectType

ModelObjectType::ModelObjectType(int id, int parentId) : id_(id), parentId_(parentId) {}

ModelObjectType::~ModelObjectType() = default;

uint32_t ModelObjectType::getTType() const
{
    return 0;
}

QStringList ModelObjectType::plotItemIDs() const
{
    return {};
}

DExtent ModelObjectType::getSelectionExtent() const
{
    return DExtent::nothing();
}

// The base leaves both lists alone, so null is accepted for them here.
ModelObjectConnection* ModelObjectType::createModelObjectConnection(QObject* parent,
                                                                    ModelActionList*,
                                                                    ModelActionList*) const
{
    return new ModelObjectConnection(parent);
}

// ModelObjectConnection

const char* const ModelObjectConnection::mouseCursorProperty_ = "kelvorMouseCursor";

ModelObjectConnection::ModelObjectConnection(QObject* parent) : QObject(parent) {}

ModelObjectConnection::~ModelObjectConnection() = default;

// Each combination gets its own number, as Shift with Alt gives 1 + 4 = 5. Other modifiers, such
// as the keypad flag, are ignored.
int ModelObjectConnection::modIndex(Qt::KeyboardModifiers modifiers)
{
    return (modifiers.testFlag(Qt::ShiftModifier) ? 1 : 0) +
           (modifiers.testFlag(Qt::ControlModifier) ? 2 : 0) +
           (modifiers.testFlag(Qt::AltModifier) ? 4 : 0);
}

// Each character of the input is looked at once, so an added backslash is not escaped again: a"b
// becomes a\"b. A second call on the result would escape it again, so call it once per name. Null
// does nothing.
void ModelObjectConnection::applyEscapeSequence(QString* name)
{
    if (!name)
        return;
    QString out;
    out.reserve(name->size());
    for (const QChar c : *name) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        out += c;
    }
    *name = out;
}

QString ModelObjectConnection::dataTypeKeyword() const
{
    return {};
}

QString ModelObjectConnection::cmdModifierPreFilter(bool, bool, bool, bool) const
{
    return {};
}

bool ModelObjectConnection::canUseInternal() const
{
    return false;
}

bool ModelObjectConnection::existsInModel() const
{
    return false;
}

// A signal with two parameters has the same name, so connecting by member pointer needs qOverload
// or a cast to choose between them.
bool ModelObjectConnection::hasSelection() const
{
    return false;
}

bool ModelObjectConnection::isSelected(quint64, quint64) const
{
    return false;
}

QList<QPair<QString, QString>> ModelObjectConnection::getGroupNameList(quint64, quint64,
                                                                       const kelvor::ISlotID&,
                                                                       StandardColorBy, bool) const
{
    return {};
}

bool ModelObjectConnection::doesColorBy(StandardColorBy) const
{
    return false;
}

// This and the selection and hiding calls below ignore their arguments, so a type overrides just
// those it supports.
bool ModelObjectConnection::select(quint64, quint64, bool, bool)
{
    return false;
}

bool ModelObjectConnection::inverseSelect(quint64, quint64)
{
    return false;
}

bool ModelObjectConnection::selectAll(StandardColorBy, const QString&)
{
    return false;
}

bool ModelObjectConnection::selectGroup(const QString&, const QString&, bool, StandardColorBy)
{
    return false;
}

bool ModelObjectConnection::selectByColor(bool, bool, quint64, quint64, const kelvor::ISlotID&,
                                          StandardColorBy, bool, const DVect&, const DVect&)
{
    return false;
}

bool ModelObjectConnection::clearSelection()
{
    return false;
}

bool ModelObjectConnection::deleteSelection()
{
    return false;
}

bool ModelObjectConnection::hide(quint64, quint64)
{
    return false;
}

bool ModelObjectConnection::hideGroup(const QString&, const QString&, bool, StandardColorBy)
{
    return false;
}

bool ModelObjectConnection::hideByColor(bool, quint64, quint64, const kelvor::ISlotID&,
                                        StandardColorBy, const DVect&, const DVect&)
{
    return false;
}

bool ModelObjectConnection::deselectAndHide()
{
    return false;
}

bool ModelObjectConnection::showSelectionOnly(StandardColorBy)
{
    return false;
}

bool ModelObjectConnection::showAll()
{
    return false;
}

bool ModelObjectConnection::plotItemClicked(QObject*, QAction*, PlotItem*, QMouseEvent*, quint64,
                                            quint64, const QString&, StandardColorBy)
{
    return false;
}

bool ModelObjectConnection::unhandledLeftMousePress(QMouseEvent*, QAction*)
{
    return false;
}

// Both lists follow enable alone; the selection flag is not used, so a type whose commands need a
// selection has to override this. Null actions are skipped.
void ModelObjectConnection::updateToolButtons(const ModelActionList& mouseModes,
                                              const ModelActionList& commands, bool enable, bool)
{
    for (const auto& [text, action] : mouseModes)
        if (action)
            action->setEnabled(enable);
    for (const auto& [text, action] : commands)
        if (action)
            action->setEnabled(enable);
}

void ModelObjectConnection::connectToPlotItem(QObject*) {}

// ModelOperation

ModelOperation::ModelOperation(int operationId, QObject* parent)
    : QObject(parent), operationId_(operationId)
{
}

ModelOperation::~ModelOperation() = default;

QString ModelOperation::comboChoiceLabel() const
{
    return publicName();
}

QAction* ModelOperation::getModeAction() const
{
    return nullptr;
}

QAction* ModelOperation::getDoAction() const
{
    return nullptr;
}

// Built from the two virtual getters, so overriding those is enough. The mode action comes first,
// nulls are left out, and the base list is empty.
QList<QAction*> ModelOperation::getActionList() const
{
    QList<QAction*> out;
    if (QAction* a = getModeAction())
        out << a;
    if (QAction* a = getDoAction())
        out << a;
    return out;
}

void ModelOperation::enableCommands(bool okToEnable, bool hasSelection)
{
    // Only the do-action depends on the selection; the mode action stays as it is.
    if (QAction* a = getDoAction())
        a->setEnabled(okToEnable && hasSelection);
}

// The base reads none of its arguments, so null is accepted here.
bool ModelOperation::operate(ModelObjectType*, ModelObjectConnection*, OperationParams*)
{
    return false;
}

void ModelOperation::selectionChanged(ModelObjectType*, bool) {}

bool ModelOperation::doesMOT(const ModelObjectType* type) const
{
    // Compares the objects, not the pointers, so a copy made by instantiate() matches its original
    // if it keeps the id. A null type matches nothing.
    return type && std::any_of(types_.begin(), types_.end(),
                               [type](const ModelObjectType* t) { return *t == *type; });
}

void ModelOperation::addObjectType(const ModelObjectType* type)
{
    // Keeps one entry per id, the first one added. The pointer is stored as given, so the type
    // must outlive this operation.
    if (type && !doesMOT(type))
        types_ << type;
}

void ModelOperation::addMots(const ModelOperation* other)
{
    // An operation already holds all its own types, so passing itself ends here like null.
    if (!other || other == this)
        return;
    for (const ModelObjectType* t : other->types_)
        addObjectType(t);
}

const ModelObjectType* ModelOperation::motFromMotPublicName(const QString& name) const
{
    // Entries are unique by id, not by name; if two share a name, the one added first is returned.
    for (const ModelObjectType* t : types_)
        if (t->publicName() == name)
            return t;
    return nullptr;
}

void ModelOperation::onShowMode()
{
    // In Qt setChecked emits toggled but not triggered, so whatever shows the mode must listen to
    // toggled. An action that is not checkable is left alone.
    if (QAction* a = getModeAction(); a && a->isCheckable())
        a->setChecked(true);
}

// ModelObjectTypeRegistry

ModelObjectTypeRegistry* ModelObjectTypeRegistry::global_ = nullptr;

ModelObjectTypeRegistry::ModelObjectTypeRegistry()
{
    // The registry constructed last becomes the global one.
    global_ = this;
}

ModelObjectTypeRegistry::~ModelObjectTypeRegistry()
{
    // A registry that has been replaced as the global one leaves the pointer to its successor
    // alone.
    if (global_ == this)
        global_ = nullptr;
}

void ModelObjectTypeRegistry::registerModelObjectType(ModelObjectType* type)
{
    if (!type)
        return;
    const QString name = type->publicName();
    // The whole list is checked before anything is stored, so a refusal leaves the registry
    // unchanged.
    for (const auto& t : types_) {
        // Must come before the name test, or registering the same type again would clash with its
        // own name and throw.
        if (t.get() == type)
            return;
        if (t->publicName() == name)
            throw Exception("A model object type named \"{}\" is already registered.", name);
    }
    types_.emplace_back(type);
    // Raised last, so a listener can already find the type by this name.
    pluginAdded(name);
}

// The registry keeps ownership and never removes a type, so the pointer stays valid as long as the
// registry does.
const ModelObjectType* ModelObjectTypeRegistry::find(const QString& name) const
{
    for (const auto& t : types_)
        if (t->publicName() == name)
            return t.get();
    return nullptr;
}

QStringList ModelObjectTypeRegistry::getNames() const
{
    QStringList out;
    for (const auto& t : types_)
        out << t->publicName();
    return out;
}

// ModelOperationRegistry

ModelOperationRegistry* ModelOperationRegistry::global_ = nullptr;

ModelOperationRegistry::ModelOperationRegistry()
{
    global_ = this;
}

ModelOperationRegistry::~ModelOperationRegistry()
{
    // Operations with a Qt parent are left to it. If an owned one was deleted elsewhere, its
    // QPointer is null and the delete does nothing.
    for (Entry& e : operations_)
        if (e.owned_)
            delete e.operation_.data();
    if (global_ == this)
        global_ = nullptr;
}

void ModelOperationRegistry::registerModelOperation(ModelOperation* operation)
{
    if (!operation)
        return;
    // The name is stored with the entry, and later lookups use that copy instead of asking the
    // operation again.
    const QString name = operation->getPluginName();
    for (const Entry& e : operations_) {
        if (e.operation_ == operation)
            return;
        // Entries whose operation is gone do not block their name.
        if (e.operation_ && e.name_ == name)
            throw Exception("A model operation named \"{}\" is already registered.", name);
    }
    // An entry whose operation its parent deleted gives its name up.
    std::erase_if(operations_, [](const Entry& e) { return !e.operation_; });
    // Ownership is decided once, here, by whether the operation has a parent at this moment.
    operations_.push_back({name, operation, operation->parent() == nullptr});
    pluginAdded(name);
}

const ModelOperation* ModelOperationRegistry::findOp(const QString& name) const
{
    // A name whose operation has been deleted gives null, just like an unknown one.
    for (const Entry& e : operations_)
        if (e.operation_ && e.name_ == name)
            return e.operation_.data();
    return nullptr;
}

QStringList ModelOperationRegistry::getNames() const
{
    QStringList out;
    // A dead entry stays in operations_ until the next successful registration, so it has to be
    // skipped here.
    for (const Entry& e : operations_)
        if (e.operation_)
            out << e.name_;
    return out;
}

// Gives the same entries in the same order as getNames(), so the two lists match by index if
// nothing is registered or deleted in between.
QList<const ModelOperation*> ModelOperationRegistry::operations() const
{
    QList<const ModelOperation*> out;
    for (const Entry& e : operations_)
        if (e.operation_)
            out << e.operation_.data();
    return out;
}

} // namespace kelvorxd
