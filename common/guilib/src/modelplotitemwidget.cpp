// The Model pane's plot-item tree: construction, listing with mutual exclusion, delisting, the
// plot item of a data type, the visual-aid rows with their carriers, and the plot-item order.
#include "guilib/src/modelplotitemwidget.h"

#include "guilib/src/modelpage.h"

#include "drawitem/src/plotitem.h"
#include "viewframe/src/clipbox.h"
#include "viewframe/src/cutplaneinformation.h"
#include "viewshape/src/display.h"
#include "viewshape/src/modelplotitem.h"

#include <QtCore/QSignalBlocker>
#include <QtWidgets/QHeaderView>

#include <algorithm>
#include <set>

namespace kelvorxd {

const QString ModelPlotItemWidget::PlotItemNameDelimiter = QStringLiteral(" / ");

ModelPlotItemWidget::ModelPlotItemWidget(QWidget* parent)
    : QTreeWidget(parent),
      iconEyeballOn_(QStringLiteral(":/Icons/eye_on.svg")),
      iconEyeballOff_(QStringLiteral(":/Icons/eye_off.svg")),
      iconActiveMot_(QStringLiteral(":/Icons/data-type-active.png")),
      iconInactiveMot_(QStringLiteral(":/Icons/data-type-inactive.png")),
      iconWhiteSpace_(QStringLiteral(":/Icons/data-type-white-space.png")),
      iconReorderActive_(QStringLiteral(":/Icons/reorder-active.png")),
      iconReorderInactive_(QStringLiteral(":/Icons/reorder-inactive.png"))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    setFocusPolicy(Qt::StrongFocus);
    setFrameStyle(QFrame::NoFrame);
    setAutoFillBackground(true);
    setStyleSheet(QStringLiteral("QFrame { background-color: white; }"));
    setColumnCount(4);
    setHeaderHidden(true);
    // Columns 0 to 2 fit their contents; column 3 takes the remaining width, since a QTreeView
    // stretches its last section by default.
    for (int section = 0; section < 3; ++section)
        header()->setSectionResizeMode(section, QHeaderView::ResizeToContents);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Top-level rows only: no branch area, so the dot sits where its box is.
    setRootIsDecorated(false);

    // The heading doubles as a divider: list() inserts plot-item rows just above it, while the
    // axes, cut plane and clip box rows are appended below. It must therefore exist before the
    // first item is listed.
    visualAidsTwi_ = new QTreeWidgetItem(typeVisualAids);
    visualAidsTwi_->setText(1, QStringLiteral("Visual Aids"));
    visualAidsTwi_->setFlags(visualAidsTwi_->flags() & ~Qt::ItemIsSelectable);
    addTopLevelItem(visualAidsTwi_);
    visualAidsTwi_->setHidden(true);

    setMouseTracking(true);
    connect(this, &QTreeWidget::itemSelectionChanged, this, &ModelPlotItemWidget::onItemSelectionChanged);
}

ModelPlotItemWidget::~ModelPlotItemWidget() = default;

QString ModelPlotItemWidget::typeIdOf(const PlotItem* pi) { return pi ? pi->treeEntry().id_ : QString(); }

// Rows hold a plot item as a plain number, so each stored address has to be registered here first;
// alive() finds nothing for an unregistered one. Keeping an address again replaces its guard,
// which covers a new item created at the address of an old one. Null maps to 0, the value for "no
// item".
quint64 ModelPlotItemWidget::keep(PlotItem* pi)
{
    if (!pi)
        return 0;
    const auto address = quint64(reinterpret_cast<quintptr>(pi));
    guards_[address] = pi;
    return address;
}

// Turns a stored address back into a pointer through guards_ and not by casting the number, so
// callers must be ready for null, both for 0 and for an address that was not kept.
PlotItem* ModelPlotItemWidget::alive(quint64 address) const
{
    if (!address)
        return nullptr;
    const auto it = guards_.constFind(address);
    return it == guards_.constEnd() ? nullptr : it->data();
}

PlotItem* ModelPlotItemWidget::plotItemOf(const QTreeWidgetItem* twi) const
{
    return twi ? alive(twi->data(1, rolePlotItem).toULongLong()) : nullptr;
}

// Unpacks the flat list written by setEntries, three values per entry: data type id, plot item id,
// address. Six values give two entries, and an incomplete triple at the end is dropped. The result
// is a copy, so changes to it reach the row only through setEntries.
QList<ModelPlotItemWidget::Entry> ModelPlotItemWidget::entriesOf(const QTreeWidgetItem* twi)
{
    QList<Entry> out;
    if (!twi)
        return out;
    const QVariantList flat = twi->data(1, roleEntries).toList();
    for (int i = 0; i + 2 < flat.size(); i += 3)
        out.append({flat[i].toInt(), flat[i + 1].toString(), flat[i + 2].toULongLong()});
    return out;
}

void ModelPlotItemWidget::setEntries(QTreeWidgetItem* twi, const QList<Entry>& entries)
{
    QVariantList flat;
    for (const Entry& e : entries)
        flat << e.motId << e.piId << e.address;
    twi->setData(1, roleEntries, flat);
}

// A group row that has no index stored yet counts as showing entry 0, which is right for a new
// group with a single entry.
int ModelPlotItemWidget::currentEntryOf(const QTreeWidgetItem* twi)
{
    const QVariant v = twi->data(1, roleCurrentEntry);
    return v.isValid() ? v.toInt() : 0;
}

// Names follow the entry order, which listMutExPlotItem keeps sorted as it inserts: entries
// "Contour" and "Path" give "Contour / Path".
QString ModelPlotItemWidget::groupText(const QList<Entry>& entries) const
{
    QString text;
    for (int k = 0; k < entries.size(); ++k) {
        const PlotItem* q = alive(entries[k].address);
        if (!q)
            continue;
        if (k > 0)
            text += PlotItemNameDelimiter;
        text += q->getSpecificName();
    }
    return text;
}

QTreeWidgetItem* ModelPlotItemWidget::firstRowOfType(int itemType) const
{
    for (int i = 0; i < topLevelItemCount(); ++i)
        if (QTreeWidgetItem* row = topLevelItem(i); row->type() == itemType)
            return row;
    return nullptr;
}

// Returns 0 when there is no target type, the same value plotItemForDataType treats as no type.
int ModelPlotItemWidget::curMot() const
{
    // A page being taken down no longer answers (its types may be gone already).
    if (!ModelPage::current_ || ModelPage::current_->isBeingDeleted_)
        return 0;
    const ModelObjectType* type = ModelPage::current_->determineTargetDataType();
    return type ? type->id_ : 0;
}

void ModelPlotItemWidget::setEye(QTreeWidgetItem* twi, bool on)
{
    twi->setIcon(1, on ? iconEyeballOn_ : iconEyeballOff_);
}

// Rows must be deleted through here: the mouse press records hold raw row pointers, and one left
// set would dangle. Deleting a QTreeWidgetItem also takes it out of the tree, so the rows after it
// move up and loops that call this run from the last index down.
void ModelPlotItemWidget::deleteRow(QTreeWidgetItem* twi)
{
    for (QTreeWidgetItem** record : {&mousePressEyeIcon_, &mousePressDotIcon_, &mousePressReorderUpIcon_,
                                     &mousePressReorderDownIcon_, &mousePressItem_})
        if (*record == twi)
            *record = nullptr;
    delete twi;
}

void ModelPlotItemWidget::connectDisplay(Display* display)
{
    if (!display)
        return;
    connect(display, &Display::plotitemsChanged, this, &ModelPlotItemWidget::regenerate);
    connect(display, &Display::plotitemsActiveChanged, this, &ModelPlotItemWidget::regenerate);
    connect(display, &Display::plotitemsFilterChanged, this, &ModelPlotItemWidget::regenerate);
    connect(display, &Display::plotItemAdded, this, &ModelPlotItemWidget::regenerate);
    connect(display, &Display::plotItemSelected, this, &ModelPlotItemWidget::selectPlotItem);
    // Only the model view follows the tree's order (a plain display has no such slot).
    const char* slot = "reorderPlotItems(const ModelPlotItemWidget*)";
    // The slot is looked up by name at run time because Display itself need not declare it, hence
    // the string form of connect. indexOfSlot matches normalized signatures only, and connecting
    // without the check would make Qt print a warning for displays that lack the slot.
    if (display->metaObject()->indexOfSlot(QMetaObject::normalizedSignature(slot)) >= 0)
        connect(this, SIGNAL(reorderPlotItems(const ModelPlotItemWidget*)), display,
                SLOT(reorderPlotItems(const ModelPlotItemWidget*)));
}

// Places an item whose data type may exclude others. It replaces the entry or row already held by
// the same data type, else joins the first group containing an excluded type, else gets a new row:
// a group if the type excludes any, a plain row if not. The scan stops at the first row that takes
// the item.
void ModelPlotItemWidget::listMutExPlotItem(PlotItem* pi, int motID)
{
    if (!pi)
        return;
    QString id = typeIdOf(pi);
    std::set<int> excl;
    ModelPage::motExcludes_Enabled(motID, &excl);
    const int cur = curMot();
    const QString piName = pi->getSpecificName();

    bool taken = false;
    for (int i = 0; i < topLevelItemCount() && !taken; ++i) {
        QTreeWidgetItem* row = topLevelItem(i);
        if (row->type() == typeMutExPlotItems) {
            QList<Entry> entries = entriesOf(row);
            int found = -1;
            bool partner = false;
            int insertAt = 0;
            // Looks for three things in one pass: an entry of this data type, which ends the
            // search and wins over a partner; any entry this type excludes; and the sorted insert
            // position. With "Contour" and "Velocity" present, "Path" follows index 0 but not
            // index 1, so insertAt is 1.
            for (int k = 0; k < entries.size(); ++k) {
                if (entries[k].motId == motID) {
                    found = k;
                    break;
                }
                if (excl.count(entries[k].motId))
                    partner = true;
                if (const PlotItem* q = alive(entries[k].address);
                    q && QString::localeAwareCompare(q->getSpecificName(), piName) < 0)
                    insertAt = k + 1;
            }
            if (found >= 0) {
                entries[found].piId = id;
                entries[found].address = keep(pi);
                setEntries(row, entries);
                taken = true;
            } else if (partner) {
                entries.insert(insertAt, {motID, id, keep(pi)});
                setEntries(row, entries);
                // Inserting shifts later entries, so the shown index has to shift along. With
                // index 1 shown and an insert at 1, the shown entry moves to 2. If the new item
                // belongs to the target data type, it becomes the shown entry instead, here index
                // 1.
                int current = currentEntryOf(row);
                if (current >= insertAt)
                    ++current;
                if (motID == cur)
                    current = insertAt;
                row->setData(1, roleCurrentEntry, current);
                // Runs after the entries are stored, because activeChanged leads to findCarrier,
                // which finds group items only through the row's entries.
                pi->setActive(motID == cur);
                row->setText(1, groupText(entries));
                taken = true;
            }
        } else if (const QVariant mot = row->data(1, roleMotId); mot.isValid() && mot.toInt() == motID) {
            // Only rows that carry a data type (plot-item rows) can take the item.
            row->setData(1, rolePlotItemId, id);
            row->setData(1, rolePlotItem, keep(pi));
            taken = true;
        }
    }
    // This path never reaches list(), which would otherwise make the connections.
    if (taken) {
        connectPlotItem(pi);
        return;
    }
    const int kind = excl.empty() ? typePlotItem : typeMutExPlotItems;
    QTreeWidgetItem* row = list(pi, motID, kind);
    if (kind == typeMutExPlotItems) {
        // list() leaves a group row without entries, so the first one is added here, again before
        // setActive so that a carrier search can see it.
        setEntries(row, {{motID, id, keep(pi)}});
        setEye(row, false);
        pi->setActive(motID == cur);
    }
}

// Adds a row above the Visual Aids heading. Plain rows are unique per type id: a repeated call
// connects the item and returns the existing row. Group rows are not checked for duplicates, and
// the caller must fill in their entries.
QTreeWidgetItem* ModelPlotItemWidget::list(PlotItem* pi, int motID, int itemType)
{
    const QString id = typeIdOf(pi);
    if (itemType == typePlotItem)
        for (int i = 0; i < topLevelItemCount(); ++i)
            if (QTreeWidgetItem* row = topLevelItem(i);
                row->type() == typePlotItem && row->data(1, rolePlotItemId).toString() == id) {
                connectPlotItem(pi);
                return row;
            }
    auto* row = new QTreeWidgetItem(itemType);
    const bool group = itemType == typeMutExPlotItems;
    // A group stores 0 and an empty id here because its data types and items live in the entries.
    // The 0 also keeps the data type match in listMutExPlotItem from confusing it with a plain
    // row.
    row->setData(1, roleMotId, group ? 0 : motID);
    row->setText(1, pi->getSpecificName());
    row->setData(1, rolePlotItemId, group ? QString() : id);
    if (!group)
        row->setData(1, rolePlotItem, keep(pi));
    if (auto* mpi = dynamic_cast<ModelPlotItem*>(pi))
        mpi->setEnabled(false);
    insertTopLevelItem(indexOfTopLevelItem(visualAidsTwi_), row);
    connectPlotItem(pi);
    return row;
}

// May be called repeatedly for one item: Qt::UniqueConnection refuses a second identical
// connection, so each handler still runs once per signal.
void ModelPlotItemWidget::connectPlotItem(PlotItem* pi)
{
    if (!pi)
        return;
    connect(pi, &Entity::activeChanged, this, &ModelPlotItemWidget::plotItemActiveChanged, Qt::UniqueConnection);
    if (auto* mpi = dynamic_cast<ModelPlotItem*>(pi)) {
        connect(mpi, &ModelPlotItem::plotItemEnabled, this, &ModelPlotItemWidget::plotItemEnabled,
                Qt::UniqueConnection);
        connect(mpi, &ModelPlotItem::plotItemDisabled, this, &ModelPlotItemWidget::plotItemDisabled,
                Qt::UniqueConnection);
    }
    // An aid row without a carrier takes this item at once, even an inactive one. Later
    // activeChanged signals repeat the search, which accepts active items only. Without an aid
    // row, attachAid returns without doing anything.
    if (pi->usesCutPlane() && !plotItemOf(firstRowOfType(typePlane)))
        applyCutPlaneToPlotItem(pi);
    if (pi->usesClipBox() && !plotItemOf(firstRowOfType(typeClipBox)))
        applyClipBoxToPlotItem(pi);
    connect(pi, &Entity::activeChanged, this, &ModelPlotItemWidget::findPlotItemForCutPlane, Qt::UniqueConnection);
    connect(pi, &Entity::activeChanged, this, &ModelPlotItemWidget::findPlotItemForClipBox, Qt::UniqueConnection);
}

void ModelPlotItemWidget::delist(PlotItem* pi)
{
    if (!pi)
        return;
    // Deactivated first, so that the carrier searches below and those started by activeChanged
    // pass this item over.
    pi->setActive(false);
    const QString id = typeIdOf(pi);
    for (int i = topLevelItemCount() - 1; i >= 0; --i) {
        QTreeWidgetItem* row = topLevelItem(i);
        // Group rows (and the heading) carry no id of their own and stay.
        const int kind = row->type();
        if (kind == typePlane || kind == typeClipBox || kind == typeMutExPlotItems || kind == typeVisualAids)
            continue;
        if (row->data(1, rolePlotItemId).toString() == id)
            deleteRow(row);
    }
    // The aid still points at the removed item, so it moves to the next active item that can carry
    // it, or is detached if there is none.
    if (plotItemOf(firstRowOfType(typePlane)) == pi)
        findPlotItemForCutPlane();
    if (plotItemOf(firstRowOfType(typeClipBox)) == pi)
        findPlotItemForClipBox();
}

void ModelPlotItemWidget::delistAll()
{
    for (int i = topLevelItemCount() - 1; i >= 0; --i)
        if (QTreeWidgetItem* row = topLevelItem(i);
            row->type() == typePlotItem || row->type() == typeMutExPlotItems)
            deleteRow(row);
    // The aid rows survive, but their carriers are no longer listed. Address 0 makes plotItemOf
    // return null, so the next suitable item that is connected can take over the aid.
    for (int kind : {int(typePlane), int(typeClipBox)})
        if (QTreeWidgetItem* row = firstRowOfType(kind))
            row->setData(1, rolePlotItem, quint64(0));
}

void ModelPlotItemWidget::onCutPlaneActivated(bool active)
{
    if (QTreeWidgetItem* row = firstRowOfType(typePlane))
        setEye(row, active);
}

void ModelPlotItemWidget::onClipBoxActivated(bool active)
{
    if (QTreeWidgetItem* row = firstRowOfType(typeClipBox))
        setEye(row, active);
}

// With activate set, the lookup may switch an item on. The active state is tested again
// afterwards, so an item that did not become active is not passed on and the target is cleared
// with null.
void ModelPlotItemWidget::onTargetDataTypeChanged(const ModelObjectType* mot, bool activate)
{
    PlotItem* pi = plotItemForDataType(mot, activate);
    Q_EMIT setCurrentManipulateTarget(pi && pi->getActive() ? static_cast<InteractiveTarget*>(pi) : nullptr);
}

// Prefers an item that is already active: a plain row returns at once, while a match in a group is
// only remembered, so an active plain row further down wins over it. If none is active and
// activate is set, the first live match in row order is switched on. Without activate nothing
// changes, and null means no active item.
PlotItem* ModelPlotItemWidget::plotItemForDataType(const ModelObjectType* mot, bool activate)
{
    if (!mot || mot->id_ == 0)
        return nullptr;
    PlotItem* first = nullptr;
    PlotItem* found = nullptr;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = topLevelItem(i);
        if (row->type() == typeMutExPlotItems) {
            for (const Entry& e : entriesOf(row)) {
                PlotItem* p = e.motId == mot->id_ ? alive(e.address) : nullptr;
                if (!p)
                    continue;
                if (!first && activate)
                    first = p;
                if (p->getActive()) {
                    found = p;
                    break;
                }
            }
        } else if (row->type() == typePlotItem) {
            PlotItem* p = plotItemOf(row);
            if (!p || row->data(1, roleMotId).toInt() != mot->id_)
                continue;
            if (!first && activate)
                first = p;
            if (p->getActive())
                return p;
        }
    }
    if (found)
        return found;
    // Activation waits until the scan is over because setActive can run connected handlers that
    // update rows.
    if (activate && first) {
        first->setActive(true);
        return first;
    }
    return nullptr;
}

// Replaces the list's contents with the live items in row order, giving the members of a group one
// after another. Entries whose item is gone, or is not a ModelPlotItem, are left out.
void ModelPlotItemWidget::getListedPlotItems(QList<ModelPlotItem*>* list)
{
    if (!list)
        return;
    list->clear();
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = topLevelItem(i);
        if (row->type() == typeMutExPlotItems) {
            for (const Entry& e : entriesOf(row))
                if (auto* mpi = dynamic_cast<ModelPlotItem*>(alive(e.address)))
                    list->append(mpi);
        } else if (row->type() == typePlotItem) {
            if (auto* mpi = dynamic_cast<ModelPlotItem*>(plotItemOf(row)))
                list->append(mpi);
        }
    }
}

void ModelPlotItemWidget::getPlotItemsByType(uint32_t type, QList<ModelPlotItem*>* list)
{
    if (!list)
        return;
    getListedPlotItems(list);
    // remove_if moves the items to keep to the front without changing their order, and erase then
    // cuts off the rest.
    list->erase(std::remove_if(list->begin(), list->end(),
                               [type](const ModelPlotItem* mpi) { return uint32_t(mpi->getMpiType()) != type; }),
                list->end());
}

void ModelPlotItemWidget::clearVisualAids()
{
    // Deleting a selected row changes the selection; with signals blocked, onItemSelectionChanged
    // does not run while rows are being removed.
    const QSignalBlocker blocker(this);
    for (int i = topLevelItemCount() - 1; i >= 0; --i)
        if (QTreeWidgetItem* row = topLevelItem(i);
            row->type() == typeAxes || row->type() == typePlane || row->type() == typeClipBox)
            deleteRow(row);
}

// Unlike the cut plane and clip box, the axes row stays tied to the one item given here. It is not
// connected to the carrier searches, and findCarrier skips rows of this type.
void ModelPlotItemWidget::addVisualAidAxes(PlotItem* pi)
{
    if (!visualAidsTwi_ || !pi)
        return;
    auto* row = new QTreeWidgetItem(typeAxes);
    row->setText(1, QString(pi->getName()));
    row->setData(1, rolePlotItemId, typeIdOf(pi));
    row->setData(1, rolePlotItem, keep(pi));
    setEye(row, pi->getActive());
    connect(pi, &Entity::activeChanged, this, &ModelPlotItemWidget::plotItemActiveChanged, Qt::UniqueConnection);
    addTopLevelItem(row);
}

// Adds at most one row, and only in 3D builds; elsewhere the body is empty. The row starts without
// a carrier and with its eye off, then the search attaches the first active item that uses a cut
// plane and sets the eye to match.
void ModelPlotItemWidget::addVisualAidCutPlane()
{
#if KELVOR_DIM == 3
    if (!visualAidsTwi_ || firstRowOfType(typePlane))
        return;
    auto* row = new QTreeWidgetItem(typePlane);
    row->setText(1, QStringLiteral("Cut Plane"));
    row->setData(1, rolePlotItem, quint64(0));
    setEye(row, false);
    addTopLevelItem(row);
    findPlotItemForCutPlane();
#endif
}

void ModelPlotItemWidget::addVisualAidClipBox()
{
#if KELVOR_DIM == 3
    if (!visualAidsTwi_ || firstRowOfType(typeClipBox))
        return;
    auto* row = new QTreeWidgetItem(typeClipBox);
    row->setText(1, QStringLiteral("Clip Box"));
    row->setData(1, rolePlotItem, quint64(0));
    setEye(row, false);
    addTopLevelItem(row);
    findPlotItemForClipBox();
    // The row starts hidden even if a carrier was just found; attachAid sets its item and eye but
    // does not unhide it.
    row->setHidden(true);
#endif
}

void ModelPlotItemWidget::clearVisualAidSelection()
{
    // selectedItems() returns a separate list, so deselecting rows inside the loop does not
    // disturb the iteration.
    for (QTreeWidgetItem* row : selectedItems())
        if (row->type() == typeAxes || row->type() == typePlane || row->type() == typeClipBox)
            row->setSelected(false);
}

// Points an aid row at the item whose plane or box it stands for. A null item detaches the aid and
// turns its eye off whatever active says. Without such a row the call has no effect, so callers
// need not check for one.
void ModelPlotItemWidget::attachAid(int itemType, PlotItem* pi, bool active)
{
    QTreeWidgetItem* row = firstRowOfType(itemType);
    if (!row)
        return;
    if (pi) {
        row->setData(1, rolePlotItemId, typeIdOf(pi));
        row->setData(1, rolePlotItem, keep(pi));
    } else {
        row->setData(1, rolePlotItemId, 0);
        row->setData(1, rolePlotItem, quint64(0));
    }
    setEye(row, pi && active);
}

void ModelPlotItemWidget::applyCutPlaneToPlotItem(PlotItem* pi)
{
#if KELVOR_DIM == 3
    // The eye shows the state of the plane and not that of the item: an active item with an
    // inactive cut plane gets a closed eye.
    const CutPlaneInformation* cpi = pi ? pi->getCutPlaneInformation() : nullptr;
    attachAid(typePlane, pi, cpi && cpi->getActive());
#else
    Q_UNUSED(pi)
#endif
}

void ModelPlotItemWidget::applyClipBoxToPlotItem(PlotItem* pi)
{
#if KELVOR_DIM == 3
    const ClipBox* cb = pi && pi->usesClipBox() ? pi->getClipBox() : nullptr;
    attachAid(typeClipBox, pi, cb && cb->getActive());
#else
    Q_UNUSED(pi)
#endif
}

// Row order decides: of two active items that use a cut plane, the upper one carries it, and
// inside a group the earlier entry does. Only plain and group rows are searched, so an aid row
// cannot return its own current item.
PlotItem* ModelPlotItemWidget::findCarrier(bool cutPlane) const
{
    const auto uses = [cutPlane](const PlotItem* p) {
        return p && p->getActive() && (cutPlane ? p->usesCutPlane() : p->usesClipBox());
    };
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = topLevelItem(i);
        if (row->type() == typeMutExPlotItems) {
            for (const Entry& e : entriesOf(row))
                if (PlotItem* q = alive(e.address); uses(q))
                    return q;
        } else if (row->type() == typePlotItem) {
            if (PlotItem* p = plotItemOf(row); uses(p))
                return p;
        }
    }
    return nullptr;
}

// Also serves as a slot for activeChanged, where the return value is ignored. A null carrier is
// passed on deliberately, since that is what detaches the aid when the last suitable item goes
// inactive.
PlotItem* ModelPlotItemWidget::findPlotItemForCutPlane()
{
#if KELVOR_DIM == 3
    PlotItem* carrier = findCarrier(true);
    applyCutPlaneToPlotItem(carrier);
    return carrier;
#else
    return nullptr;
#endif
}

PlotItem* ModelPlotItemWidget::findPlotItemForClipBox()
{
#if KELVOR_DIM == 3
    PlotItem* carrier = findCarrier(false);
    applyClipBoxToPlotItem(carrier);
    return carrier;
#else
    return nullptr;
#endif
}

// Enforces the exclusion within a group: with entry 1 of three current, items 0 and 2 are
// deactivated. That happens even when setActive is false, which only leaves the current item as it
// is and refreshes the eye. If the current item is gone, the eye keeps its icon.
void ModelPlotItemWidget::showMutExPlotItem(QTreeWidgetItem* twi, bool setActive)
{
    const int k = currentEntryOf(twi);
    // The loop works on a copy, so a handler run by setActive may rewrite the row's entries
    // without affecting it.
    const QList<Entry> entries = entriesOf(twi);
    for (int j = 0; j < entries.size(); ++j) {
        PlotItem* q = alive(entries[j].address);
        if (!q)
            continue;
        if (j == k) {
            if (setActive)
                q->setActive(true);
            setEye(twi, q->getActive());
        } else {
            q->setActive(false);
        }
    }
}

// Gives the ids from top to bottom with groups expanded in place: a row A, a group of B and C, and
// a row D yield A, B, C, D. The ids come from the stored data, so an entry whose item is gone
// still counts.
void ModelPlotItemWidget::getPlotItemOrder(QStringList* piidList) const
{
    if (!piidList)
        return;
    piidList->clear();
    for (int i = 0; i < topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = topLevelItem(i);
        if (row->type() == typeMutExPlotItems) {
            for (const Entry& e : entriesOf(row))
                piidList->append(e.piId);
        } else if (row->type() == typePlotItem) {
            piidList->append(row->data(1, rolePlotItemId).toString());
        }
    }
}

// Brings the rows into the given order; ids without a row are skipped, and rows not named end up
// after the placed ones in their old order. The check against sourcePIW keeps a tree from
// reordering itself in answer to its own order.
void ModelPlotItemWidget::reorderPlotItems(const ModelPlotItemWidget* sourcePIW, const QStringList& piidList)
{
    if (sourcePIW == this)
        return;
    int pos = 0;
    for (const QString& id : piidList) {
        // Rows above pos are already placed, so the search starts there. For rows A, B, C and ids
        // C, A, row C moves to 0, A is then found at 1 and stays, and B ends last. A group is
        // placed by the first of its ids; the others find no match from pos on and leave pos
        // unchanged.
        for (int i = pos; i < topLevelItemCount(); ++i) {
            QTreeWidgetItem* row = topLevelItem(i);
            bool match = false;
            if (row->type() == typePlotItem)
                match = row->data(1, rolePlotItemId).toString() == id;
            else if (row->type() == typeMutExPlotItems)
                for (const Entry& e : entriesOf(row))
                    match = match || e.piId == id;
            if (!match)
                continue;
            if (i > pos) {
                // Taking a row out and putting it back can change the selection, so signals stay
                // blocked until the move is done and the selection cleared; otherwise a mere
                // reorder would look like a user's choice.
                const QSignalBlocker blocker(this);
                takeTopLevelItem(i);
                insertTopLevelItem(pos, row);
                clearSelection();
            }
            ++pos;
            break;
        }
    }
}

} // namespace kelvorxd
