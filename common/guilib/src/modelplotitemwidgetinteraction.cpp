// The Model pane's plot-item tree: following the view's selection and manipulation target, the
// tree's own selection, the icon columns, the mouse on the eye, dot, arrows and group names, row
// moves and the painting of group rows; and the attribute panel.
#include "guilib/src/modelplotitemwidget.h"

#include "guilib/src/modelpage.h"

#include "drawitem/src/plotitem.h"
#include "viewframe/src/clipbox.h"
#include "viewframe/src/cutplaneinformation.h"
#include "viewshape/src/interactivetargetmanipulate.h"
#include "viewshape/src/modelplotitem.h"

#include <QtCore/QSignalBlocker>
#include <QtGui/QCursor>
#include <QtGui/QFontMetrics>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QStackedWidget>

namespace kelvorxd {

// Blocking covers the clearing alone, so a slot on the selection change runs with twi as the one
// selected row. Unblocked, clearing would first report an empty selection, which
// onItemSelectionChanged answers by dropping the manipulation target and emitting nothingSelected.
void ModelPlotItemWidget::selectOnly(QTreeWidgetItem* twi)
{
    {
        const QSignalBlocker blocker(this);
        clearSelection();
    }
    twi->setSelected(true);
    scrollToItem(twi);
}

// Rows are matched by type id, not by address, and the first match from the top wins. An id that
// no row carries leaves the selection as it is.
void ModelPlotItemWidget::selectPlotItem(PlotItem* pi)
{
    if (!pi)
        return;
    const QString id = typeIdOf(pi);
    // Returning early when a selected row already stands for pi avoids another selection change,
    // which would set the target and rebuild the attributes again.
    for (const QTreeWidgetItem* row : selectedItems()) {
        if (row->data(1, rolePlotItemId).toString() == id || plotItemOf(row) == pi)
            return;
        // A group row has no item of its own: it already shows pi when pi is its current entry.
        if (row->type() == typeMutExPlotItems) {
            const QList<Entry> entries = entriesOf(row);
            const int k = currentEntryOf(row);
            if (k >= 0 && k < entries.size() && alive(entries[k].address) == pi)
                return;
        }
    }
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = topLevelItem(i);
        bool match = row->type() != typeMutExPlotItems && row->data(1, rolePlotItemId).toString() == id;
        if (row->type() == typeMutExPlotItems) {
            const QList<Entry> entries = entriesOf(row);
            for (int k = 0; k < entries.size() && !match; ++k)
                if (entries[k].piId == id) {
                    // The entry becomes current before selectOnly runs, because
                    // onItemSelectionChanged reads the current entry to decide whose attributes to
                    // show.
                    row->setData(1, roleCurrentEntry, k);
                    showMutExPlotItem(row, false);
                    match = true;
                }
        }
        if (match) {
            selectOnly(row);
            return;
        }
    }
}

// Follows the view's target in three steps: a plot item is looked up by type id, in a 3D build
// another target is compared with the cut plane and clip box rows, and what remains, null
// included, clears the selection.
void ModelPlotItemWidget::onCurrentManipulateTargetChanged(InteractiveTarget* target)
{
    if (auto* pt = dynamic_cast<PlotItem*>(target)) {
        const QString id = typeIdOf(pt);
        for (int i = 0; i < topLevelItemCount(); ++i) {
            QTreeWidgetItem* row = topLevelItem(i);
            const int kind = row->type();
            if ((kind == typePlotItem || kind == typeAxes) && row->data(1, rolePlotItemId).toString() == id)
                return; // selectPlotItem selects the row of an item the view selects
            if (kind != typeMutExPlotItems)
                continue;
            const QList<Entry> entries = entriesOf(row);
            for (int k = 0; k < entries.size(); ++k) {
                if (entries[k].piId != id)
                    continue;
                const bool wasSelected = row->isSelected();
                if (!wasSelected) {
                    clearSelection();
                    row->setSelected(true);
                }
                scrollToItem(row);
                row->setData(1, roleCurrentEntry, k);
                showMutExPlotItem(row, false);
                // With the row selected beforehand no selection change was raised above, so the
                // attributes of the newly current entry are asked for directly.
                if (wasSelected)
                    Q_EMIT showPlotItemAttributes(pt);
                return;
            }
        }
        // A plot item that no row lists leaves the selection untouched; it does not fall through
        // to the clearing at the end.
        return;
    }
#if KELVOR_DIM == 3
    // Aid rows are recognised by what their plot item carries: a plane row by the target of its
    // cut plane information, a clip box row by the clip box itself, which is an InteractiveTarget.
    // A row whose plot item is gone cannot match.
    if (target)
        for (int i = 0; i < topLevelItemCount(); ++i) {
            QTreeWidgetItem* row = topLevelItem(i);
            PlotItem* p = plotItemOf(row);
            bool match = false;
            if (row->type() == typePlane && p && p->usesCutPlane())
                if (CutPlaneInformation* cpi = p->getCutPlaneInformation())
                    match = cpi->target() == target;
            if (row->type() == typeClipBox && p && p->usesClipBox())
                if (ClipBox* cb = p->getClipBox())
                    match = static_cast<InteractiveTarget*>(cb) == target;
            if (match) {
                selectOnly(row);
                return;
            }
        }
#endif
    {
        // Signals are blocked because onItemSelectionChanged would answer the empty selection by
        // setting the manipulation target to null, although the view has just chosen one.
        // Listeners get nothingSelected instead.
        const QSignalBlocker blocker(this);
        clearSelection();
    }
    Q_EMIT nothingSelected();
}

// The target comes from the page's data type, not from the selected row: it is the active plot
// item of that type, or null when none is active. The signals carry out-parameters, so their
// receivers must run directly within the emit; a query nobody answers leaves its pointer null.
void ModelPlotItemWidget::manipulationTargetStep()
{
    InteractiveTarget* manip = nullptr;
    Q_EMIT getManipulationTarget(&manip);
    ModelObjectType* mot = nullptr;
    Q_EMIT getTargetDataType(&mot);
    // Passing false means that selecting a row never switches on an inactive plot item.
    PlotItem* t = plotItemForDataType(mot, false);
    InteractiveTarget* it = nullptr;
    Q_EMIT getInteractiveTarget(&it);
    InteractiveTargetManipulate* itManip = nullptr;
    Q_EMIT getITManip(&itManip);
    InteractiveTarget* wanted = t ? static_cast<InteractiveTarget*>(t) : nullptr;
    // Nothing is emitted when the manipulator is already the interactive target and already acts
    // on the wanted item. Without a manipulator the test fails and the target is set again.
    const bool already = itManip && it == static_cast<InteractiveTarget*>(itManip) && manip == wanted;
    if (!already)
        Q_EMIT setCurrentManipulateTarget(wanted);
}

// Exactly one selected row counts as a selection; none or several clear the target and the
// attributes. Rows with a live plot item under role 257 are handled by kind in the switch, while a
// group row gets there through its current entry further down.
void ModelPlotItemWidget::onItemSelectionChanged()
{
    const QList<QTreeWidgetItem*> selected = selectedItems();
    const auto nothing = [this]() {
        Q_EMIT setCurrentManipulateTarget(nullptr);
        Q_EMIT nothingSelected();
    };
    if (selected.size() != 1) {
        nothing();
        return;
    }
    QTreeWidgetItem* row = selected.first();
    if (PlotItem* p = plotItemOf(row)) {
        switch (row->type()) {
        case typePlotItem:
            manipulationTargetStep();
            // While the page is being deleted, or when there is none, the target step still runs
            // but no attributes are requested.
            if (ModelPage::current_ && !ModelPage::current_->isBeingDeleted_)
                Q_EMIT showPlotItemAttributes(p);
            return;
        case typeAxes:
            Q_EMIT setCurrentManipulateTarget(p);
            Q_EMIT axesSelected(p);
            return;
#if KELVOR_DIM == 3
        case typePlane:
            if (p->usesCutPlane())
                if (CutPlaneInformation* cpi = p->getCutPlaneInformation()) {
                    Q_EMIT setCurrentManipulateTarget(cpi->target());
                    Q_EMIT cutPlaneSelected(cpi);
                }
            return;
        case typeClipBox:
            if (p->usesClipBox())
                if (ClipBox* cb = p->getClipBox()) {
                    Q_EMIT setCurrentManipulateTarget(cb);
                    // The clip box is initialized from the page's view before clipBoxSelected goes
                    // out, so the receivers of that signal meet it after this step. Without a page
                    // or a view the step is skipped and the signal still goes out.
                    if (ModelPage::current_)
                        if (const View* view = ModelPage::current_->getView())
                            cb->initialize(view);
                    Q_EMIT clipBoxSelected(cb);
                }
            return;
#endif
        default:
            nothing();
            return;
        }
    }
    if (row->type() == typeMutExPlotItems) {
        const QList<Entry> entries = entriesOf(row);
        const int k = currentEntryOf(row);
        // A current entry that is out of range or whose item was deleted falls through to
        // nothing(), just like a row without an item.
        if (k >= 0 && k < entries.size())
            if (PlotItem* q = alive(entries[k].address)) {
                manipulationTargetStep();
                Q_EMIT showPlotItemAttributes(q);
                // The signals just emitted can come back to this tree and change its selection, as
                // onCurrentManipulateTargetChanged does. The row is therefore selected again, with
                // signals blocked so that this slot is not entered a second time.
                const QSignalBlocker blocker(this);
                row->setSelected(true);
                return;
            }
    }
    nothing();
}

// Callers read 0 as "no data type": such a row shows no dot or arrows, takes no dot click and
// cannot be moved. For a group the answer changes with its current entry.
int ModelPlotItemWidget::getMotIdForTwi(QTreeWidgetItem* twi) const
{
    if (!twi)
        return 0;
    if (twi->type() == typePlotItem)
        return twi->data(1, roleMotId).toInt();
    if (twi->type() == typeMutExPlotItems) {
        const QList<Entry> entries = entriesOf(twi);
        const int k = currentEntryOf(twi);
        return k >= 0 && k < entries.size() ? entries[k].motId : 0;
    }
    return 0;
}

// Dots and arrows make sense only with something to choose between, so columns 0 and 2 stay blank
// until two rows count, a group counting as one. With one item of type 5 and an axes row, n is 1
// and both are blank. With types 5 and 7 and target 7, row 7 gets the active dot and row 5 the
// inactive one.
void ModelPlotItemWidget::updateIcons()
{
    int n = 0;
    // Counting stops at two, as the code below asks no more than whether n reaches 2.
    for (int i = 0; i < topLevelItemCount() && n < 2; ++i) {
        const QTreeWidgetItem* row = topLevelItem(i);
        if ((row->type() == typePlotItem && row->data(1, roleMotId).toInt() != 0) ||
            row->type() == typeMutExPlotItems)
            ++n;
    }
    const int cur = curMot();
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = topLevelItem(i);
        refreshEye(row, false);
        const int m = getMotIdForTwi(row);
        if (n < 2) {
            row->setIcon(0, iconWhiteSpace_);
            row->setIcon(2, iconWhiteSpace_);
            continue;
        }
        // A row without a data type never shows a dot, even while the page has no target type.
        row->setIcon(0, m == 0 ? iconWhiteSpace_ : m == cur ? iconActiveMot_ : iconInactiveMot_);
        row->setIcon(2, m == 0 ? iconWhiteSpace_ : row->isSelected() ? iconReorderActive_ : iconReorderInactive_);
    }
}

// Plane and clip box rows are left alone here. For a group with entry 0 on and current entry 1
// off, anyEntry false turns the eye off and anyEntry true turns it on.
void ModelPlotItemWidget::refreshEye(QTreeWidgetItem* row, bool anyEntry)
{
    if (row->type() == typePlotItem || row->type() == typeAxes) {
        // A row whose item is gone keeps the eye it had, whereas a group with no live entry gets
        // its eye switched off.
        if (const PlotItem* p = plotItemOf(row))
            setEye(row, p->getActive());
        return;
    }
    if (row->type() != typeMutExPlotItems)
        return;
    const QList<Entry> entries = entriesOf(row);
    const int k = currentEntryOf(row);
    bool on = false;
    for (int j = 0; j < entries.size(); ++j)
        if (anyEntry || j == k)
            if (const PlotItem* q = alive(entries[j].address); q && q->getActive())
                on = true;
    setEye(row, on);
}

// The argument is ignored, since it does not tell which item changed; the eyes are read afresh
// from the items.
void ModelPlotItemWidget::plotItemActiveChanged(bool)
{
    for (int i = 0; i < topLevelItemCount(); ++i)
        refreshEye(topLevelItem(i), true);
}

// A group is enabled or disabled as a whole when one of its entries is pi. A disabled row records
// no press in mousePressEvent, so its eye, dot, arrows and names stop reacting.
void ModelPlotItemWidget::setRowEnabled(PlotItem* pi, bool enabled)
{
    // The check also protects the address comparison: alive gives null for a deleted entry, so a
    // null pi would match groups holding one.
    if (!pi)
        return;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = topLevelItem(i);
        const auto apply = [row, enabled]() {
            row->setFlags(enabled ? row->flags() | Qt::ItemIsEnabled : row->flags() & ~Qt::ItemIsEnabled);
        };
        if (row->type() == typePlotItem && plotItemOf(row) == pi) {
            apply();
            return;
        }
        if (row->type() != typeMutExPlotItems)
            continue;
        bool holds = false;
        for (const Entry& e : entriesOf(row))
            holds = holds || alive(e.address) == pi;
        if (holds) {
            apply();
            if (!enabled)
                return;
        }
    }
}

void ModelPlotItemWidget::plotItemEnabled(PlotItem* pi) { setRowEnabled(pi, true); }

void ModelPlotItemWidget::plotItemDisabled(PlotItem* pi) { setRowEnabled(pi, false); }

// The column 1 icon supplies the size for the hit boxes of all three columns. The values are in
// viewport coordinates and are computed afresh on press and on release, so scrolling or resizing
// in between is accounted for.
ModelPlotItemWidget::Boxes ModelPlotItemWidget::boxesOf(QTreeWidgetItem* twi) const
{
    Boxes b;
    b.row = visualItemRect(twi);
    b.c1 = columnViewportPosition(1);
    b.c2 = columnViewportPosition(2);
    // Without an icon w and h stay 0. The inclusive boxes then end before they start, so no point
    // hits them.
    if (const QIcon icon = twi->icon(1); !icon.isNull()) {
        const QSize size = icon.actualSize(b.row.size(), QIcon::Normal, QIcon::Off);
        b.w = size.width();
        b.h = size.height();
    }
    // The icon is centred in the row: with a row top of 100, a height of 20 and a 16 pixel icon,
    // top is 102 and the box covers y 102 to 117.
    b.top = b.row.top() + (b.row.height() - b.h) / 2;
    return b;
}

// Works on the extents drawRow stored at the last painting, so a group that has not been painted
// yet gives -1. With stored values 40, 90, 95, 150, x 89 hits entry 0, x 90 hits nothing because
// right is exclusive, and x 95 hits entry 1.
int ModelPlotItemWidget::nameAt(QTreeWidgetItem* twi, const QRect& row, const QPoint& pos) const
{
    const QVariantList names = twi->data(1, roleNameExtents).toList();
    for (int i = 0; 2 * i + 1 < names.size(); ++i) {
        const int left = names[2 * i].toInt();
        const int right = names[2 * i + 1].toInt();
        if (pos.x() >= left && pos.x() <= right - 1 && pos.y() >= row.top() && pos.y() <= row.bottom())
            return i;
    }
    return -1;
}

bool ModelPlotItemWidget::inBox(const QPoint& p, int left, int right, int top, int bottom)
{
    return p.x() >= left && p.x() <= right && p.y() >= top && p.y() <= bottom;
}

// Records what was pressed and leaves the action to mouseReleaseEvent. The old records are cleared
// first, so a press on empty space or on a disabled row cannot be completed by a later release.
void ModelPlotItemWidget::mousePressEvent(QMouseEvent* e)
{
    mousePressEyeIcon_ = mousePressDotIcon_ = nullptr;
    mousePressReorderUpIcon_ = mousePressReorderDownIcon_ = nullptr;
    mousePressItem_ = nullptr;
    clickedPlotItemNameIx_ = -1;
    const QPoint pos = e->pos();
    QTreeWidgetItem* row = itemAt(pos);
    if (row && (row->flags() & Qt::ItemIsEnabled)) {
        mousePressItem_ = row;
        const Boxes b = boxesOf(row);
        const int bottom = b.top + b.h - 1;
        if (inBox(pos, b.c1 + 3, b.c1 + b.w + 2, b.top, bottom)) {
            mousePressEyeIcon_ = row;
        } else if (inBox(pos, b.row.left(), b.row.left() + b.w - 1, b.top, bottom)) {
            // A row without a data type has no dot to press, so the press is not recorded as one.
            if (getMotIdForTwi(row) != 0)
                mousePressDotIcon_ = row;
        } else if (row->isSelected() && inBox(pos, b.c2, b.c2 + b.w - 1, b.top, bottom)) {
            // The upper half of the arrow icon means up. With top 102 and h 16, y 102 to 109 moves
            // up and 110 to 117 moves down; for an odd height the middle line belongs to up.
            if (pos.y() <= b.top + (b.h + 1) / 2 - 1)
                mousePressReorderUpIcon_ = row;
            else
                mousePressReorderDownIcon_ = row;
        }
        if (!mousePressEyeIcon_ && !mousePressDotIcon_ && !mousePressReorderUpIcon_ && !mousePressReorderDownIcon_)
            clickedPlotItemNameIx_ = nameAt(row, b.row, pos);
    }
    // The base class comes last because it may select the row. The arrow test above must see the
    // selection from before this press, so that the click which selects a row does not also hit
    // its arrows.
    QTreeWidget::mousePressEvent(e);
}

// Plot-item and axes rows flip their item, and plane and clip box rows flip the aid their plot
// item carries rather than the plot item itself. A row whose item is gone does nothing.
void ModelPlotItemWidget::toggleFromEye(QTreeWidgetItem* row)
{
    PlotItem* p = plotItemOf(row);
    switch (row->type()) {
    case typePlotItem:
        if (p) {
            if (auto* mpi = dynamic_cast<ModelPlotItem*>(p))
                mpi->setActivatedByUser();
            p->setActive(!p->getActive());
        }
        break;
    case typeAxes:
        if (p)
            p->setActive(!p->getActive());
        break;
#if KELVOR_DIM == 3
    case typePlane:
        if (p && p->usesCutPlane())
            if (CutPlaneInformation* cpi = p->getCutPlaneInformation())
                cpi->setActive(!cpi->getActive());
        break;
    case typeClipBox:
        if (p && p->usesClipBox())
            if (ClipBox* cb = p->getClipBox())
                cb->setActive(!cb->getActive());
        break;
#endif
    // The click flips the current entry and switches the others off, so at most one entry is on
    // afterwards. With entries A, B, C, current B off and A on, the click turns A off and B on;
    // the next click turns all three off.
    case typeMutExPlotItems: {
        const QList<Entry> entries = entriesOf(row);
        const int k = currentEntryOf(row);
        const PlotItem* current = k >= 0 && k < entries.size() ? alive(entries[k].address) : nullptr;
        // Taken before the loop, because the loop itself changes the active state that the
        // decision rests on.
        const bool wasOn = current && current->getActive();
        for (int j = 0; j < entries.size(); ++j) {
            PlotItem* q = alive(entries[j].address);
            if (!q)
                continue;
            if (j == k && !wasOn) {
                if (auto* mpi = dynamic_cast<ModelPlotItem*>(q))
                    mpi->setActivatedByUser();
                q->setActive(true);
            } else {
                q->setActive(false);
            }
        }
        break;
    }
    default:
        break;
    }
}

void ModelPlotItemWidget::mouseReleaseEvent(QMouseEvent* e)
{
    QTreeWidget::mouseReleaseEvent(e);
    const QPoint pos = e->pos();
    QTreeWidgetItem* row = itemAt(pos);
    // A click counts when press and release fall on the same row. mousePressItem_ is null after a
    // press that found no enabled row, so those releases end here.
    if (!row || row != mousePressItem_)
        return;
    const Boxes b = boxesOf(row);
    if (row == mousePressEyeIcon_ && (row->flags() & Qt::ItemIsEnabled)) {
        if (inBox(pos, b.c1 + 3, b.c1 + b.w + 2, b.top, b.top + b.h - 1))
            toggleFromEye(row);
    } else if (row == mousePressDotIcon_) {
        const int m = getMotIdForTwi(row);
        if (inBox(pos, b.row.left(), b.row.left() + b.w - 1, b.row.top(), b.row.top() + b.h - 1) &&
            ModelPage::current_ && m != 0)
            ModelPage::current_->onSetDataType(m);
    } else if (row == mousePressReorderUpIcon_ || row == mousePressReorderDownIcon_) {
        if (row->isSelected()) {
            if (inBox(pos, b.c2, b.c2 + b.w - 1, b.row.top(), b.row.top() + (b.h + 1) / 2 - 1))
                reorderUp(row);
            else
                reorderDown(row);
        }
    } else if (row->type() == typeMutExPlotItems) {
        // A name click needs press and release on the same name; a press on an icon left the index
        // at -1. The click passes the entry's data type to the page and does not change the
        // current entry here.
        const int i = nameAt(row, b.row, pos);
        if (i >= 0 && i == clickedPlotItemNameIx_) {
            const QList<Entry> entries = entriesOf(row);
            // The index comes from extents stored at the last painting, while the entries are read
            // now, so it is checked against their present count.
            const int t = i < entries.size() ? entries[i].motId : 0;
            if (t != 0 && ModelPage::current_)
                ModelPage::current_->onSetDataType(t);
        }
    }
}

void ModelPlotItemWidget::mouseMoveEvent(QMouseEvent* e)
{
    QTreeWidget::mouseMoveEvent(e);
    // The rows paint in the viewport: the hover box follows the mouse there.
    viewport()->update();
}

// The index is where twi ends up, since it applies to the list after twi was taken out. With rows
// A, B, C, D, moving B to 2 leaves A, C, D and then gives A, C, B, D. Taking the row does not
// delete it, so pointers to it stay valid.
void ModelPlotItemWidget::moveRow(QTreeWidgetItem* twi, int index)
{
    {
        const QSignalBlocker blocker(this);
        takeTopLevelItem(indexOfTopLevelItem(twi));
        insertTopLevelItem(index, twi);
        clearSelection();
    }
    twi->setSelected(true);
    // Emitted after the tree has its final order and selection, so a receiver can read the new
    // order from it.
    Q_EMIT reorderPlotItems(this);
}

void ModelPlotItemWidget::tradePlaces(QTreeWidgetItem* twi, QTreeWidgetItem* other, bool up)
{
    // Only data-type rows trade places: a visual aid never climbs above the listed items.
    if (!twi || !other || getMotIdForTwi(twi) == 0 || getMotIdForTwi(other) == 0)
        return;
    const int index = indexOfTopLevelItem(twi);
    const int otherIndex = indexOfTopLevelItem(other);
    // indexOfTopLevelItem gives -1 for a row that is not top level, which fails in either
    // direction. The stricter bound also fits the move: a row going up cannot be at 0, nor can the
    // neighbour of a row going down.
    if (up ? index > 0 && otherIndex >= 0 : index >= 0 && otherIndex > 0)
        moveRow(twi, otherIndex);
}

// itemAbove and itemBelow go by the displayed order and give null at the ends of the tree, which
// tradePlaces takes as no move.
void ModelPlotItemWidget::reorderUp(QTreeWidgetItem* twi) { tradePlaces(twi, twi ? itemAbove(twi) : nullptr, true); }

void ModelPlotItemWidget::reorderDown(QTreeWidgetItem* twi)
{
    tradePlaces(twi, twi ? itemBelow(twi) : nullptr, false);
}

// Left is measured from the text before the name and right from that text plus the name. With c1
// 40, d 16, name widths 30 and 25 and a delimiter of 8, entry 0 gives 62 and 97, entry 1 gives 100
// and 130. This fits only while the row's text joins the names in the same way.
std::pair<int, int> ModelPlotItemWidget::getPlotItemNamePosition(QTreeWidgetItem* twi,
                                                                 const QStyleOptionViewItem& option,
                                                                 const QModelIndex&, int nameIndex) const
{
    const QList<Entry> entries = entriesOf(twi);
    const auto nameOf = [this, &entries](int k) {
        const PlotItem* q = alive(entries[k].address);
        return q ? q->getSpecificName() : QString();
    };
    QString prefix;
    if (nameIndex > 0 && !entries.isEmpty()) {
        prefix = nameOf(0);
        // Deleted entries between the first and the wanted one add neither a name nor a delimiter.
        for (int j = 1; j < nameIndex && j < entries.size(); ++j)
            if (alive(entries[j].address))
                prefix += PlotItemNameDelimiter + nameOf(j);
        prefix += PlotItemNameDelimiter;
    }
    const QString full = prefix + (nameIndex >= 0 && nameIndex < entries.size() ? nameOf(nameIndex) : QString());
    const QFontMetrics metrics(option.font);
    const int wp = metrics.horizontalAdvance(prefix);
    const int wf = metrics.horizontalAdvance(full);
    const int d = option.decorationSize.width();
    const int c1 = columnViewportPosition(1);
    return {c1 + d + wp + 6, c1 + d + wf + 11};
}

// The base class paints the row first and the frames go on top: a solid one around the current
// entry and a translucent one around another name under the mouse. Painting also stores the name
// extents that the mouse handlers use through nameAt.
void ModelPlotItemWidget::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QTreeWidgetItem* row = itemFromIndex(index);
    if (!row)
        return;
    const QRect r = visualItemRect(row);
    QTreeWidget::drawRow(painter, option, index);
    if (row->type() != typeMutExPlotItems)
        return;
    const int count = int(entriesOf(row).size());
    const int k = currentEntryOf(row);
    painter->save();
    painter->setBrush(Qt::NoBrush);
    if (k >= 0 && k < count) {
        const auto [left, right] = getPlotItemNamePosition(row, option, index, k);
        painter->setPen(QColor(128, 128, 128));
        // drawRect's outline reaches one pixel past the given width, hence right - 1 - left: for
        // 62 and 97 the width is 34 and the last column drawn is 96, the last one inside the name
        // box.
        painter->drawRect(left, r.top() + 1, right - 1 - left, r.bottom() - 2 - (r.top() + 1));
    }
    QVariantList extents;
    for (int i = 0; i < count; ++i) {
        const auto [left, right] = getPlotItemNamePosition(row, option, index, i);
        extents << left << right;
    }
    // Stored only when changed: a change repaints the row.
    if (row->data(1, roleNameExtents).toList() != extents)
        row->setData(1, roleNameExtents, extents);
    // A paint call carries no mouse position, so the cursor is read directly and mapped to the
    // viewport, where the extents are measured too.
    const QPoint cursor = viewport()->mapFromGlobal(QCursor::pos());
    painter->setPen(QColor(128, 128, 128, 128));
    for (int i = 0; i < count; ++i) {
        if (i == k)
            continue;
        const int left = extents[2 * i].toInt();
        const int right = extents[2 * i + 1].toInt();
        if (inBox(cursor, left, right - 1, r.top() + 2, r.bottom() - 3))
            painter->drawRect(left, r.top() + 2, right - 1 - left, r.bottom() - 3 - (r.top() + 2));
    }
    painter->restore();
}

ModelPlotItemAttributes::ModelPlotItemAttributes(QWidget* parent) : AttributeWidgetContainer(parent)
{
    setFrameStyle(int(QFrame::Plain) | int(QFrame::NoFrame));
    setLineWidth(0);
    setFocusPolicy(Qt::NoFocus);
}

// Does nothing unless the panel is a direct child of a stacked widget.
void ModelPlotItemAttributes::bringToTop()
{
    if (auto* stack = qobject_cast<QStackedWidget*>(parentWidget()))
        stack->setCurrentWidget(this);
}

// The body lives here rather than in the header, so the template can be used from this source file
// alone. fill runs before the function returns, so the lambdas' captured pointers are not kept.
template <class F>
void ModelPlotItemAttributes::showControls(F fill)
{
    AttributeWidgetBox* box = getBox();
    QWidget* content = box->getContentWidget();
    content->hide();
    // The old controls must go before fill runs, because the step after it collects every panel
    // under the content widget and would otherwise take them in again.
    box->clearAttributeWidgets();
    fill(content);
    // The controls come back as children of the content widget: every panel there goes into
    // the column.
    box->addAttributeWidgets(box->getAttributeWidgets());
    content->show();
}

// A null item still clears the box, which leaves the panel empty. The plot pane flag is set before
// addControls, so it is in place when the controls are built.
void ModelPlotItemAttributes::displayPlotItemAttributes(PlotItem* pi)
{
    showControls([pi](QWidget* content) {
        if (pi) {
            pi->setInPlotPane(false);
            pi->addControls(content);
        }
    });
}

void ModelPlotItemAttributes::displayAxesAttributes(PlotItem* pi) { displayPlotItemAttributes(pi); }

void ModelPlotItemAttributes::displayNoAttributes() { getBox()->clearAttributeWidgets(); }

#if KELVOR_DIM == 3
// Follows the same steps as for a plot item, with the cut plane information providing the
// controls; null empties the panel.
void ModelPlotItemAttributes::displayCutPlaneAttributes(CutPlaneInformation* cpi)
{
    showControls([cpi](QWidget* content) {
        if (cpi) {
            cpi->setInPlotPane(false);
            cpi->addControls(content);
        }
    });
}

void ModelPlotItemAttributes::displayClipBoxAttributes(ClipBox* cb)
{
    showControls([cb](QWidget* content) {
        if (cb) {
            cb->setInPlotPane(false);
            cb->addControls(content);
        }
    });
}
#endif

} // namespace kelvorxd
