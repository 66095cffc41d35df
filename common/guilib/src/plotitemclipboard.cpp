// The plot item tree's clipboard: copying a page's parts (a plot item, its cut plane, clip box,
// range or one range element, the legend) as Text archives under types of their own, and
// pasting them. A payload may come from another program: every read is the archive's
// bounds-checked one, a new item is added only once it read completely, and a part that fails
// to read is given back its own state before the error goes on.
#include "guilib/src/plotitemwidget.h"

#include "guilib/src/legend.h"
#include "guilib/src/plotpage.h"
#include "guilib/src/plotpageproperties.h"

#include "base/src/baseexception.h"
#include "drawitem/src/plotitemregistry.h"
#include "shared/src/archivebuffer.h"
#include "viewframe/src/clipbox.h"
#include "viewframe/src/cutplaneinformation.h"
#include "viewframe/src/guirange.h"

#include <QtCore/QMimeData>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>

#include <array>

namespace kelvorxd {

namespace {

using ClipTree = PlotItemWidget;

// The table holds the addresses of the widget's static type strings, not copies of them. Its order
// is also the search order of getDataTypeOnClipboard(): a clipboard that offers both a plot item
// and a legend is reported as holding a plot item.
const std::array<const QString*, 6>& clipboardTypes()
{
    static const std::array<const QString*, 6> types = {
        &ClipTree::plotItemDataType_, &ClipTree::planeDataType_,        &ClipTree::clipBoxDataType_,
        &ClipTree::rangeDataType_,    &ClipTree::rangeElementDataType_, &ClipTree::legendDataType_};
    return types;
}

// The clipboard's content becomes one payload of the type, written by write.
template <typename F>
void putOnClipboard(const QString& type, F write)
{
    // The inner block ends the archive's life before the buffer is turned into bytes, so anything
    // the archive still writes in cleanup() or in its destructor is part of the payload.
    shared::StreamBuffer buffer;
    {
        kelvor::Archive2 a(buffer, kelvor::Archive2::State::Save, kelvor::Archive2::Text,
                           kelvor::Archive2::Buffer);
        a.init();
        write(a);
        a.cleanup();
    }
    // The clipboard takes ownership of the QMimeData in setMimeData(), so it must be on the heap
    // and is not deleted here.
    auto* data = new QMimeData;
    data->setData(type, buffer.toByteArray());
    QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
}

// Reads the payload of the type through read.
template <typename F>
void readPayload(const QMimeData* data, const QString& type, F read)
{
    // The Text and Buffer modes must match those of putOnClipboard(). If read throws, cleanup() is
    // not reached and the exception goes on to the caller.
    shared::StreamBuffer buffer(data->data(type));
    kelvor::Archive2 a(buffer, kelvor::Archive2::State::Restore, kelvor::Archive2::Text,
                       kelvor::Archive2::Buffer);
    a.init();
    read(a);
    a.cleanup();
}

// The payload's object read into part, after a label that is not compared. A payload that
// fails to read leaves part as it was.
template <typename T>
void restorePart(const QMimeData* data, const QString& type, T& part, bool reportSkipped)
{
    // The state is saved before the first byte of the payload is read, because restoreObj() writes
    // straight into the live object and may fail halfway through it.
    const QByteArray before = kelvor::saveToBuffer(part);
    try {
        // The label still has to be read, since the object's data starts behind it. Because its
        // text is ignored, "CutPlane" and "Object" are read alike, and the clipboard type alone
        // decides which part receives the data.
        readPayload(data, type, [&part, reportSkipped](kelvor::Archive2& a) {
            a.setReportSkippedLabels(reportSkipped);
            a.restoreLabel();
            a.restoreObj(part);
        });
    } catch (...) {
        kelvor::restoreFromBuffer(before, part, false);
        throw;
    }
}

// A null data gives false, so the paste methods can call this before anything else and need no
// null test of their own.
bool hasPayloadType(const QMimeData* data, const QString& type) { return data && data->hasFormat(type); }

} // namespace

QString PlotItemWidget::getDataTypeOnClipboard()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (!data)
        return {};
    for (const QString* type : clipboardTypes())
        if (data->hasFormat(*type))
            return *type;
    return {};
}

// Copying needs the keyboard focus and exactly one selected entry, because a payload describes a
// single part.
bool PlotItemWidget::canCopy() const
{
    const QList<QTreeWidgetItem*> selected = selectedItems();
    if (!hasFocus() || selected.size() != 1)
        return false;
    const int kind = selected.first()->type();
#if KELVOR_DIM == 3
    // This tests a span of enumerators and so depends on their order: a kind inserted between
    // PlotItem and Legend becomes copyable here without further change.
    return kind >= PlotItem && kind <= Legend;
#else
    // Plane and ClipBox are left out because copyPlane() and copyClipBox() do nothing in this
    // build.
    return kind == PlotItem || kind == Range || kind == RangeElement || kind == Legend;
#endif
}

bool PlotItemWidget::canPaste() const
{
    if (!hasFocus())
        return false;
    const QString type = getDataTypeOnClipboard();
    if (type.isEmpty())
        return false;
    // A plot item is added to the page and does not replace anything, so it needs no selected
    // target.
    if (type == plotItemDataType_)
        return true;
    // The legend belongs to the page, so the target is found through the page's properties and the
    // selection does not matter.
    if (type == legendDataType_)
        return plotPage_ && plotPage_->getProperties() && plotPage_->getProperties()->getLegend();
    // The remaining types change a part of an existing item, so one selected entry must lead to a
    // plot item.
    const QList<QTreeWidgetItem*> selected = selectedItems();
    const kelvorxd::PlotItem* item = selected.size() == 1 ? plotItemOf(selected.first()) : nullptr;
    if (!item)
        return false;
    if (type == planeDataType_)
        return item->usesCutPlane();
    if (type == clipBoxDataType_)
        return item->usesClipBox();
    // Just the range and the range element types are left at this point, and both need an item
    // that uses a range.
    return item->usesRange();
}

void PlotItemWidget::copyPlotItem(QTreeWidgetItem* entry)
{
    const kelvorxd::PlotItem* item = entry && entry->type() == PlotItem ? plotItemOf(entry) : nullptr;
    if (!item)
        return;
    // The plugin name goes first because pastePlotItem() must know which prototype to clone before
    // it has an object to read the rest into. Both methods must keep this order.
    putOnClipboard(plotItemDataType_, [item](kelvor::Archive2& a) {
        a.save("Identifier", item->getPluginName());
        a.saveObj("PlotItem", *item);
    });
}

void PlotItemWidget::copyPlane(QTreeWidgetItem* entry)
{
#if KELVOR_DIM == 3
    // The entry's kind is checked as well as its item, so that calling this with an entry of
    // another kind leaves the clipboard untouched.
    const kelvorxd::PlotItem* item = entry && entry->type() == Plane ? plotItemOf(entry) : nullptr;
    if (!item || !item->usesCutPlane() || !item->getCutPlaneInformation())
        return;
    const CutPlaneInformation* plane = item->getCutPlaneInformation();
    putOnClipboard(planeDataType_, [plane](kelvor::Archive2& a) { a.saveObj("CutPlane", *plane); });
#else
    Q_UNUSED(entry)
#endif
}

void PlotItemWidget::copyClipBox(QTreeWidgetItem* entry)
{
#if KELVOR_DIM == 3
    const kelvorxd::PlotItem* item = entry && entry->type() == ClipBox ? plotItemOf(entry) : nullptr;
    if (!item || !item->usesClipBox() || !item->getClipBox())
        return;
    const kelvorxd::ClipBox* box = item->getClipBox();
    putOnClipboard(clipBoxDataType_, [box](kelvor::Archive2& a) { a.saveObj("Object", *box); });
#else
    Q_UNUSED(entry)
#endif
}

void PlotItemWidget::copyRange(QTreeWidgetItem* entry)
{
    const kelvorxd::PlotItem* item = entry && entry->type() == Range ? plotItemOf(entry) : nullptr;
    const GuiRange* range = item ? item->getRange() : nullptr;
    if (!range)
        return;
    putOnClipboard(rangeDataType_, [range](kelvor::Archive2& a) { a.saveObj("Object", *range); });
}

void PlotItemWidget::copyRangeElement(QTreeWidgetItem* entry)
{
    const kelvorxd::PlotItem* item =
        entry && entry->type() == RangeElement ? plotItemOf(entry) : nullptr;
    const GuiRange* range = item ? item->getRange() : nullptr;
    QTreeWidgetItem* parent = entry ? entry->parent() : nullptr;
    if (!range || !parent)
        return;
    // The entry's row under its parent is used as the element's index, so the tree must list the
    // elements in the range's own order. The bounds test covers a tree that is out of step with
    // the range.
    const int index = parent->indexOfChild(entry);
    if (index < 0 || index >= range->getNumberOfElements())
        return;
    // The range writes the element itself, without the label the other parts get from saveObj();
    // the matching reader is restoreElement() in pasteRangeElement().
    putOnClipboard(rangeElementDataType_,
                   [range, index](kelvor::Archive2& a) { range->saveElement(index, a); });
}

void PlotItemWidget::copyLegend(QTreeWidgetItem* entry)
{
    if (!entry || entry->type() != Legend || !plotPage_ || !plotPage_->getProperties())
        return;
    const kelvorxd::Legend* legend = plotPage_->getProperties()->getLegend();
    if (!legend)
        return;
    putOnClipboard(legendDataType_, [legend](kelvor::Archive2& a) { a.saveObj("Object", *legend); });
}

void PlotItemWidget::pastePlotItem(const QMimeData* data)
{
    if (!hasPayloadType(data, plotItemDataType_))
        return;
    QString identifier;
    QByteArray object;
    // The pointer lives outside the lambda so that the handler can delete a clone whose restore
    // failed.
    kelvorxd::PlotItem* item = nullptr;
    try {
        readPayload(data, plotItemDataType_, [&](kelvor::Archive2& a) {
            a.restoreLabel();
            a.restore(identifier);
            a.restoreLabel();
            const PlotItemRegistry* registry = PlotItemRegistry::instance();
            // What the registry finds is accepted only if its plugin name equals the identifier,
            // ignoring case: a prototype named "fos" passes for "FOS", while one of another name
            // is refused.
            const kelvorxd::PlotItem* prototype = registry ? registry->find(identifier) : nullptr;
            if (!prototype || prototype->getPluginName().compare(identifier, Qt::CaseInsensitive) != 0)
                throw Exception("PlotItem %1 not recognized, perhaps not loaded.", identifier);
            // The clone gets no parent yet, so until it joins the page this method alone has to
            // delete it. Its view is set before restoreObj() so that it is in place while the
            // state is read.
            item = prototype->safeClone(nullptr, 0);
            if (!item)
                throw Exception("PlotItem %1 not recognized, perhaps not loaded.", identifier);
            if (plotPage_)
                item->setView(plotPage_->getView());
            a.restoreObj(*item);
        });
    } catch (...) {
        delete item;
        throw;
    }
    // Without a page there is nothing to own the item, so it is dropped even though it was read
    // completely.
    if (!plotPage_) {
        delete item;
        return;
    }
    item->setParent(plotPage_);
    plotPage_->add(item);
    clearSelection();
    selectItem(item, PlotItem, -1);
}

void PlotItemWidget::pasteLegend(const QMimeData* data)
{
    if (!hasPayloadType(data, legendDataType_) || !plotPage_ || !plotPage_->getProperties())
        return;
    kelvorxd::Legend* legend = plotPage_->getProperties()->getLegend();
    if (!legend)
        return;
    // The page's existing legend is overwritten in place, so pointers to it stay valid.
    restorePart(data, legendDataType_, *legend, true);
    clearSelection();
    selectItem(nullptr, Legend, -1);
    regenerate();
    plotPage_->regenerateAll();
}

void PlotItemWidget::pasteCutPlane(QTreeWidgetItem* entry, const QMimeData* data)
{
#if KELVOR_DIM == 3
    kelvorxd::PlotItem* item = plotItemOf(entry);
    if (!hasPayloadType(data, planeDataType_) || !item || !item->usesCutPlane() ||
        !item->getCutPlaneInformation())
        return;
    // Skipped labels are not reported for a cut plane, unlike for the legend, clip box and range.
    restorePart(data, planeDataType_, *item->getCutPlaneInformation(), false);
    clearSelection();
    selectItem(item, Plane, -1);
    regenerate();
    item->regenerateRequired();
#else
    Q_UNUSED(entry)
    Q_UNUSED(data)
#endif
}

void PlotItemWidget::pasteClipBox(QTreeWidgetItem* entry, const QMimeData* data)
{
#if KELVOR_DIM == 3
    kelvorxd::PlotItem* item = plotItemOf(entry);
    if (!hasPayloadType(data, clipBoxDataType_) || !item || !item->usesClipBox() || !item->getClipBox())
        return;
    restorePart(data, clipBoxDataType_, *item->getClipBox(), true);
    clearSelection();
    selectItem(item, ClipBox, -1);
    regenerate();
    // A changed clip box asks just for a redraw, whereas a changed cut plane makes the item
    // regenerate.
    Q_EMIT renderRequired();
#else
    Q_UNUSED(entry)
    Q_UNUSED(data)
#endif
}

void PlotItemWidget::pasteRange(QTreeWidgetItem* entry, const QMimeData* data)
{
    kelvorxd::PlotItem* item = plotItemOf(entry);
    GuiRange* range = item && item->usesRange() ? item->getRange() : nullptr;
    if (!hasPayloadType(data, rangeDataType_) || !range)
        return;
    restorePart(data, rangeDataType_, *range, true);
    clearSelection();
    selectItem(item, Range, -1);
    if (plotPage_)
        plotPage_->regenerateAll();
}

void PlotItemWidget::pasteRangeElement(QTreeWidgetItem* entry, const QMimeData* data)
{
    kelvorxd::PlotItem* item = plotItemOf(entry);
    GuiRange* range = item && item->usesRange() ? item->getRange() : nullptr;
    if (!hasPayloadType(data, rangeElementDataType_) || !range)
        return;
    // This bypasses restorePart(), so no copy of the range is taken first and an exception goes
    // straight to the caller.
    readPayload(data, rangeElementDataType_, [range](kelvor::Archive2& a) { range->restoreElement(a); });
    clearSelection();
    regenerate();
    // The count is taken after the read, so it includes the pasted element: with 3 elements
    // afterwards, index 2 is selected.
    selectItem(item, RangeElement, range->getNumberOfElements() - 1);
    if (plotPage_)
        plotPage_->regenerateAll();
}

} // namespace kelvorxd
