/*
 * Connects one engine range element to the GUI: the base class passes the element's signals on,
 * offers its switches as controls and turns its changes into regenerate requests, which can be
 * held back. The list variant adds a checkable list of identifiers, filled by clicking objects in
 * the view. The registry owns prototypes, built without an element, and clones the one that fits
 * an element's kind, falling back to a generic counterpart. The engine element can go before its
 * counterpart, so the pointers to it are cleared on its aboutToDestruct signal and the methods
 * check them for null.
 */
#include "viewframe/src/guirangeelement.h"

#include "viewframe/src/attributewidget.h"
#include "viewframe/src/guirangeelements.h"
#include "viewframe/src/rendertarget.h"

#include "plugshape/include/rangeelement.h"
#include "plugshape/include/rangeelementregistry.h"
#include "plugshape/include/rangeelementuintptrlist.h"

#include <QtWidgets/QListWidget>

#include <algorithm>

namespace kelvorxd {

// ---------------------------------------------------------------------------------------------
// GuiRangeElement

GuiRangeElement::GuiRangeElement(IRangeElement* element, QObject* parent)
    : QObject(parent), element_(element)
{
    // Registry prototypes are built with a null element: they have nothing to follow and serve
    // only to be cloned.
    if (!element_)
        return;
    element_->notChanged.connect(&listener_, [this](bool on) { Q_EMIT notChanged(on); });
    element_->byChanged.connect(&listener_, [this](const QString& by) { Q_EMIT byChanged(by); });
    element_->extentChanged.connect(&listener_, [this](bool on) { Q_EMIT extentChanged(on); });
    // Listeners hear of the change before regeneration is asked for, and only the second step is
    // subject to suppressRegenerate.
    element_->changed.connect(&listener_, [this] {
        Q_EMIT changed();
        requestRegenerate();
    });
    element_->aboutToDestruct.connect(&listener_,
                                      [this](shared::Connector* c) { rangeElementDestroyed(c); });
}

GuiRangeElement::~GuiRangeElement() = default;

kelvor::guibase::IIcon GuiRangeElement::getIcon() const { return kelvor::guibase::IIcon(); }

QString GuiRangeElement::getName() const { return element_ ? element_->getName() : QString(); }

bool GuiRangeElement::usesDefaultButton() const { return false; }

QList<QWidget*> GuiRangeElement::addControls(QWidget* parent)
{
    // A prototype, or a counterpart whose element is gone, has no panel.
    if (!element_)
        return {};
    auto* panel = new AttributeWidget(element_->getName(), parent);
    panel->setWhatsThis(tr("\"Not\" passes what the element does not; \"Extent\" tests an "
                           "object's whole box instead of its position."));
    panel->addBoolTool(element_->isNot(), tr("Not"));
    panel->boolConnect(this, &GuiRangeElement::setNot, &GuiRangeElement::notChanged);
    panel->addBoolTool(element_->isExtent(), tr("Extent"));
    panel->boolConnect(this, &GuiRangeElement::setExtent, &GuiRangeElement::extentChanged);
    panel->addStretchTool(1);
    return {panel};
}

void GuiRangeElement::calculateDefault(IView* view, const kelvor::IProgram* program, bool modelPane)
{
    Q_UNUSED(view)
    Q_UNUSED(program)
    Q_UNUSED(modelPane)
}

void GuiRangeElement::setForModelPane() {}

QString GuiRangeElement::getColorTitle() const { return QStringLiteral("Uniform"); }

QString GuiRangeElement::getColorLabel(const PickObject& object) const
{
    Q_UNUSED(object)
    return QString();
}

std::vector<uint32_t> GuiRangeElement::getInterestedIn() const { return {}; }

// Compares addresses as Connector pointers, the type the signal delivers; another object's
// destruction leaves element_ alone. Once it is null, the getters answer false or empty and the
// setters do nothing.
void GuiRangeElement::rangeElementDestroyed(shared::Connector* connector)
{
    if (static_cast<shared::Connector*>(element_) == connector)
        element_ = nullptr;
}

bool GuiRangeElement::getNot() const { return element_ && element_->isNot(); }
bool GuiRangeElement::isExtent() const { return element_ && element_->isExtent(); }

// Three changes while suppressed give a single regenerateRequired on release, and none gives no
// signal. The switch is a plain flag, not a counter: one call with false ends the suppression
// however many calls with true came before.
void GuiRangeElement::suppressRegenerate(bool on)
{
    suppressed_ = on;
    if (!on && pending_) {
        // Cleared before emitting, so a listener that suppresses again starts without a leftover
        // request.
        pending_ = false;
        Q_EMIT regenerateRequired();
    }
}

// Acts only on a real change. The element's notChanged signal comes back through this object to
// the control, and the comparison stops that round trip from going on.
void GuiRangeElement::setNot(bool on)
{
    if (element_ && element_->isNot() != on)
        element_->setNot(on);
}

void GuiRangeElement::setExtent(bool on)
{
    if (element_ && element_->isExtent() != on)
        element_->setExtent(on);
}

// Null both when there is no element and when the element is another implementation of
// IRangeElement.
RangeElement* GuiRangeElement::rangeElement() const { return dynamic_cast<RangeElement*>(element_); }

void* GuiRangeElement::convert(uint32_t type) const
{
    RangeElement* e = rangeElement();
    return e ? e->convertToTypeNC(type) : nullptr;
}

// While suppressed, only notes that a request came; suppressRegenerate(false) sends it.
void GuiRangeElement::requestRegenerate()
{
    if (suppressed_)
        pending_ = true;
    else
        Q_EMIT regenerateRequired();
}

// ---------------------------------------------------------------------------------------------
// GuiRangeElementUIntPtrList

GuiRangeElementUIntPtrList::GuiRangeElementUIntPtrList(IRangeElement* element, QObject* parent)
    : GuiRangeElement(element, parent), list_(as<IRangeElementUIntPtrList>())
{
    // Null for a prototype, or for an element that does not offer the list interface; the entry
    // methods then do nothing or return empty results.
    if (!list_)
        return;
    // Both signals become entriesChanged without details, so a listener reads the whole list
    // again.
    list_->entryAdded.connect(listener(), [this](uint64_t) { Q_EMIT entriesChanged(); });
    list_->entryStateChanged.connect(listener(), [this](uint32_t, bool) { Q_EMIT entriesChanged(); });
}

GuiRangeElementUIntPtrList::~GuiRangeElementUIntPtrList() = default;

// Carries over nothing but the class: the new object reads its entries from the element it is
// given.
GuiRangeElement* GuiRangeElementUIntPtrList::clone(IRangeElement* element, QObject* parent) const
{
    return new GuiRangeElementUIntPtrList(element, parent);
}

bool GuiRangeElementUIntPtrList::usesDefaultButton() const { return true; }

QList<QWidget*> GuiRangeElementUIntPtrList::addControls(QWidget* parent)
{
    QList<QWidget*> panels = GuiRangeElement::addControls(parent);
    if (!list_)
        return panels;
    auto* panel = new AttributeWidget(tr("Entries"), parent);
    panel->setWhatsThis(tr("The listed identifiers; only those ticked pass. Click objects in "
                           "the view to add them."));
    auto* box = new QListWidget(panel);
    panel->addContentWidget(box);
    // Rows are made again only when the ids changed; a state changes its row in place (a row
    // is never deleted while its own change is being handled).
    auto fill = [this, box] {
        // Setting check states would emit itemChanged and write the states back to the element
        // while the list is still being filled.
        const QSignalBlocker block(box);
        const QVector<quint64> ids = getAllEntries(true);
        bool same = box->count() == ids.size();
        // Same ids in the same order are needed, since the loop below matches rows to ids by
        // position.
        for (int i = 0; same && i < ids.size(); ++i)
            same = box->item(i)->data(Qt::UserRole).value<quint64>() == ids[i];
        if (!same) {
            box->clear();
            for (quint64 id : ids) {
                auto* row = new QListWidgetItem(QString::number(id), box);
                row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
                row->setData(Qt::UserRole, QVariant::fromValue<quint64>(id));
            }
        }
        for (int i = 0; i < ids.size(); ++i)
            box->item(i)->setCheckState(getEntryState(ids[i]) ? Qt::Checked : Qt::Unchecked);
    };
    fill();
    // box is the context object, so the connection ends with the widget the lambda writes to.
    connect(this, &GuiRangeElementUIntPtrList::entriesChanged, box, fill);
    // A tick goes to the element, whose state signal leads back to fill. The ids are unchanged
    // then, so the row being handled survives.
    connect(box, &QListWidget::itemChanged, this, [this](QListWidgetItem* row) {
        setEntryState(row->data(Qt::UserRole).value<quint64>(), row->checkState() == Qt::Checked);
    });
    panels << panel;
    return panels;
}

// Unticks the entries but keeps them listed.
void GuiRangeElementUIntPtrList::calculateDefault(IView* view, const kelvor::IProgram* program,
                                                  bool modelPane)
{
    Q_UNUSED(view)
    Q_UNUSED(program)
    Q_UNUSED(modelPane)
    for (quint64 id : getAllEntries(true))
        setEntryState(id, false);
}

// list_ was obtained from the element, so it has to be dropped together with element_.
void GuiRangeElementUIntPtrList::rangeElementDestroyed(shared::Connector* connector)
{
    list_ = nullptr;
    GuiRangeElement::rangeElementDestroyed(connector);
}

// Neither the position nor the button matters; the mode depends only on whether there is a list to
// add to.
int GuiRangeElementUIntPtrList::getModeFromPosition(RenderTarget* target, const QPoint& pos, bool pressed)
{
    Q_UNUSED(target)
    Q_UNUSED(pos)
    Q_UNUSED(pressed)
    return list_ ? 16 : 0;
}

void GuiRangeElementUIntPtrList::interactiveFinish(RenderTarget* target)
{
    // Tells a click from a drag: an offset of (2, 1) sums to 3 and still counts as a click, (2, 2)
    // sums to 4 and does not. The objects are taken where the button went down, and an id already
    // listed is ticked again.
    if (list_ && getOffsetWin().manhattanLength() <= 3) {
        for (quint64 id : getIDList(target, getStartPosWin()))
            addEntry(id, true);
    }
    // Runs for drags too, and last, after the start position and offset have been read.
    GuiRangeElement::interactiveFinish(target);
}

QList<quint64> GuiRangeElementUIntPtrList::getIDList(RenderTarget* target, const QPoint& pos) const
{
    QList<quint64> ids;
    if (!target)
        return ids;
    for (const PickObject& p : target->getPickObjects(target->getPIndices(pos, 2))) {
        // Id 0 is never listed. A type of 0 on this side accepts objects of every type; otherwise
        // the picked object's type must match.
        if (p.id_ == 0 || (getType() != 0 && p.type_ != getType()))
            continue;
        // Several picks can belong to one object; its id is kept once, at its first place.
        if (!ids.contains(p.id_))
            ids << p.id_;
    }
    return ids;
}

// Returns the position in the element's list, which is the index its state calls take, or -1 when
// the id is not listed or there is no list.
int GuiRangeElementUIntPtrList::indexOf(quint64 id) const
{
    if (!list_)
        return -1;
    const std::vector<uint64_t> all = list_->getAllEntries();
    const auto it = std::find(all.begin(), all.end(), id);
    return it == all.end() ? -1 : int(it - all.begin());
}

// Keeps each id single: a known one only has its state changed. The state is set after adding as
// well, so the result does not depend on what a new entry starts with.
void GuiRangeElementUIntPtrList::addEntry(const quint64& id, bool state)
{
    if (!list_)
        return;
    if (indexOf(id) < 0)
        list_->addEntry(id);
    setEntryState(id, state);
}

void GuiRangeElementUIntPtrList::setEntryState(const quint64& id, bool state)
{
    const int i = indexOf(id);
    // A found index implies that list_ is set. Equal states are skipped, which ends the loop from
    // the list widget to the element and back.
    if (i >= 0 && list_->getEntryState(uint32_t(i)) != state)
        list_->setEntryState(uint32_t(i), state);
}

// With entries 5 (ticked) and 8 (unticked), all gives 5 and 8, and without it only 5 is returned.
QVector<quint64> GuiRangeElementUIntPtrList::getAllEntries(bool all) const
{
    QVector<quint64> out;
    if (!list_)
        return out;
    const std::vector<uint64_t> entries = list_->getAllEntries();
    for (size_t i = 0; i < entries.size(); ++i) {
        if (all || list_->getEntryState(uint32_t(i)))
            out << entries[i];
    }
    return out;
}

// An id that is not listed reads the same as an unticked one.
bool GuiRangeElementUIntPtrList::getEntryState(const quint64& id) const
{
    const int i = indexOf(id);
    return i >= 0 && list_->getEntryState(uint32_t(i));
}

GuiRangeElementIDList::GuiRangeElementIDList(IRangeElement* element, QObject* parent)
    : GuiRangeElementUIntPtrList(element, parent)
{
}

// Needed although the base has a clone: that one would make a plain GuiRangeElementUIntPtrList.
GuiRangeElement* GuiRangeElementIDList::clone(IRangeElement* element, QObject* parent) const
{
    return new GuiRangeElementIDList(element, parent);
}

// ---------------------------------------------------------------------------------------------
// GuiRangeElementRegistry

GuiRangeElementRegistry* GuiRangeElementRegistry::global_ = nullptr;

// The registry built last becomes the global one.
GuiRangeElementRegistry::GuiRangeElementRegistry() { global_ = this; }

GuiRangeElementRegistry::~GuiRangeElementRegistry()
{
    // A newer registry may have taken the place; it must not be cleared by an older one going
    // away.
    if (global_ == this)
        global_ = nullptr;
}

bool GuiRangeElementRegistry::add(const QString& name, const QString& code, TType kind,
                                  GuiRangeElement* prototype)
{
    return insertAfter(QString(), name, code, kind, prototype);
}

// Names are unique, and an unknown anchor does not stop the insertion: with A and B present,
// inserting C after A gives A, C, B and true, while after Z it gives A, B, C and false. False
// therefore does not always mean that nothing was added.
bool GuiRangeElementRegistry::insertAfter(const QString& after, const QString& name,
                                          const QString& code, TType kind,
                                          GuiRangeElement* prototype)
{
    // Ownership is taken before the checks, so a refused prototype is deleted here and the caller
    // must not use it again.
    std::unique_ptr<GuiRangeElement> owned(prototype);
    if (!owned || name.isEmpty())
        return false;
    const auto byName = [this](const QString& n) {
        return std::find_if(entries_.begin(), entries_.end(), [&n](const Entry& e) { return e.name_ == n; });
    };
    if (byName(name) != entries_.end())
        return false;
    auto at = entries_.end();
    bool placed = after.isEmpty();
    if (!placed) {
        const auto anchor = byName(after);
        placed = anchor != entries_.end();
        if (placed)
            at = anchor + 1;
    }
    entries_.insert(at, Entry{name, code, kind, std::move(owned)});
    return placed;
}

// An entry's own name wins; only then is name tried as an engine element's name and matched by
// kind. Entries of kind 0 can be found by name alone.
const GuiRangeElementRegistry::Entry* GuiRangeElementRegistry::find(const QString& name) const
{
    for (const Entry& e : entries_) {
        if (e.name_ == name)
            return &e;
    }
    // An engine element's own name ("Model Named Range", "Annulus") finds the prototype of
    // its kind.
    const RangeElementRegistry* engine = RangeElementRegistry::global_;
    const RangeElement* prototype = engine ? engine->findWithName(name) : nullptr;
    if (!prototype)
        return nullptr;
    for (const Entry& e : entries_) {
        if (e.kind_ != 0 && e.kind_ == prototype->getType())
            return &e;
    }
    return nullptr;
}

QStringList GuiRangeElementRegistry::getNames() const
{
    QStringList names;
    for (const Entry& e : entries_)
        names << e.name_;
    return names;
}

// The first entry of the element's kind decides, so the order of entries matters when two share a
// kind. Null only for a null element.
GuiRangeElement* GuiRangeElementRegistry::create(IRangeElement* element, QObject* parent) const
{
    if (!element)
        return nullptr;
    for (const Entry& e : entries_) {
        if (e.kind_ != 0 && e.kind_ == element->getType())
            return e.prototype_->clone(element, parent);
    }
    return new GuiRangeElementGeneric(element, parent);
}

// Works without a registry too; elements then get the generic counterpart.
GuiRangeElement* GuiRangeElementRegistry::make(IRangeElement* element, QObject* parent)
{
    if (global_)
        return global_->create(element, parent);
    return element ? new GuiRangeElementGeneric(element, parent) : nullptr;
}

void GuiRangeElementRegistry::addStandard()
{
    // The type codes of the engine's element kinds that each prototype serves.
    struct Standard {
        const char* name;
        TType kind;
        GuiRangeElement* prototype;
    };
    // The prototypes pass to add, which also deletes those whose name is already registered. The
    // order here is the order getNames returns, and "Cylinder" exists only in three-dimensional
    // builds.
    const Standard standard[] = {
        {"Position", 1461854988, new GuiRangeElementPosition(nullptr, nullptr)},
        {"Sphere", 1283546028, new GuiRangeElementSphere(nullptr, nullptr)},
#if KELVOR_DIM == 3
        {"Cylinder", 1283546030, new GuiRangeElementCylinder(nullptr, nullptr)},
#endif
        {"Plane", 1283546032, new GuiRangeElementPlane(nullptr, nullptr)},
        {"Group", 1283546020, new GuiRangeElementGroup(nullptr, nullptr)},
        {"ID", 1283546038, new GuiRangeElementUIntPtr(nullptr, nullptr)},
        {"ID List", 1283546039, new GuiRangeElementIDList(nullptr, nullptr)},
        {"Component ID", 1283546019, new GuiRangeElementUIntPtr(nullptr, nullptr)},
        {"Volume", 1284498863, new GuiRangeElementReal(nullptr, nullptr)},
        {"Displacement", 1614293820, new GuiRangeElementReal(nullptr, nullptr)},
        {"Velocity", 1614293934, new GuiRangeElementReal(nullptr, nullptr)},
        {"Extra", 1283546049, new GuiRangeElementExtra(nullptr, nullptr)},
        {"Name", 1430164971, new GuiRangeElementName(nullptr, nullptr)},
        {"Named Range", 1283546036, new GuiRangeElementNamed(nullptr, nullptr)},
        {"Project Range", 1283546037, new GuiRangeElementNamed(nullptr, nullptr)},
    };
    for (const Standard& s : standard)
        add(QString::fromLatin1(s.name), QString(), s.kind, s.prototype);
}

} // namespace kelvorxd
