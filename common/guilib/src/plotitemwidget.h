// PlotItemWidget: the tree of one plot page's contents. One top-level entry per plot item in
// the page's drawing order, beneath it the item's cutting tool, clip box (3D) and range with its
// elements, and one "Legend" entry last. Column 0 shows the text and the eye that tells and
// toggles whether the part is active, column 1 the context-menu indicator of the selected entry,
// column 2 the reorder icon of plot item entries when the page holds more than one item.
//
// The entry's kind is its item type; user role holds the plot item (as a 64-bit value), user
// role + 1 the engine range element of an element entry. The tree rebuilds on every change of
// the display's items; a rebuild asked for while the tree handles its own selection change or a
// mouse press is queued to the event loop (once), so the entries being handled stay alive.
#pragma once

#include "drawitem/src/plotitem.h"

#include "shared/src/signal.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtGui/QIcon>
#include <QtWidgets/QTreeWidget>

class QContextMenuEvent;
class QDropEvent;
class QFocusEvent;
class QKeyEvent;
class QMimeData;
class QMouseEvent;
class QResizeEvent;

namespace kelvorxd {

class ClipBox;
class CutPlaneInformation;
class DisplayTarget;
class DisplayTargetRange;
class GuiRangeElement;
class PlotPage;

class PlotItemWidget : public QTreeWidget, public shared::Connector {
    Q_OBJECT
public:
    enum Item { None = 0, PlotItem = 1, Plane = 2, ClipBox = 3, Range = 4, RangeElement = 5, Legend = 6 };

    PlotItemWidget(QWidget* parent, PlotPage* page);
    ~PlotItemWidget() override;

    // The four icons, loaded again by every construction.
    static const QIcon& visibleIcon();
    static const QIcon& invisibleIcon();
    static const QIcon& reorderIcon();
    static const QIcon& contextMenuIcon();

    void addPlotItem(kelvorxd::PlotItem* item, bool visible, bool draggable);
    bool usesRange() const;
    bool canDelete() const;
    void deletePlotItem(QTreeWidgetItem* entry);
    void deletePlotItems(const QList<QTreeWidgetItem*>& entries);
    void deletePlotItem(const kelvorxd::PlotItem::Entry2& entry);
    void deleteRangeElement(QTreeWidgetItem* entry);
    // Throws Exception, removing nothing, for elements of more than one plot item.
    void deleteRangeElements(const QList<QTreeWidgetItem*>& entries);
    void selectItem(kelvorxd::PlotItem* item, Item kind, int elementIndex);

    // The plot item an entry holds (null for none or the legend).
    static kelvorxd::PlotItem* plotItemOf(const QTreeWidgetItem* entry);

    // The clipboard (plotitemclipboard.cpp): each part of a page goes through the system
    // clipboard as a Text archive under a type of its own. A payload is outside input: one
    // that does not read raises the archive's error and changes nothing.
    static inline const QString plotItemDataType_ = QStringLiteral("kelvor/plotitem");
    static inline const QString planeDataType_ = QStringLiteral("kelvor/plane");
    static inline const QString clipBoxDataType_ = QStringLiteral("kelvor/clipbox");
    static inline const QString rangeDataType_ = QStringLiteral("kelvor/range");
    static inline const QString rangeElementDataType_ = QStringLiteral("kelvor/rangeelement");
    static inline const QString legendDataType_ = QStringLiteral("kelvor/legend");
    // The first of the six types on the clipboard, in the order above; empty for none.
    static QString getDataTypeOnClipboard();
    // Focus and exactly one selected entry of a copyable kind.
    bool canCopy() const;
    bool canCut() const { return canCopy() && canDelete(); }
    // Focus, and the clipboard's first type fits the selection: a plot item always; a cut
    // plane, clip box, range or range element onto exactly one entry whose item uses that
    // part; the legend onto a page whose properties have one.
    bool canPaste() const;
    void copyPlotItem(QTreeWidgetItem* entry);
    void copyPlane(QTreeWidgetItem* entry);
    void copyClipBox(QTreeWidgetItem* entry);
    void copyRange(QTreeWidgetItem* entry);
    void copyRangeElement(QTreeWidgetItem* entry);
    void copyLegend(QTreeWidgetItem* entry);
    // A new item of the payload's type added to the page and selected; throws "PlotItem %1
    // not recognized, perhaps not loaded." for a type the registry lacks.
    void pastePlotItem(const QMimeData* data);
    void pasteLegend(const QMimeData* data);
    void pasteCutPlane(QTreeWidgetItem* entry, const QMimeData* data);
    void pasteClipBox(QTreeWidgetItem* entry, const QMimeData* data);
    void pasteRange(QTreeWidgetItem* entry, const QMimeData* data);
    void pasteRangeElement(QTreeWidgetItem* entry, const QMimeData* data);
    GuiRangeElement* selectedElement() const { return element_; }
    // The range preview the display shows for the selected range; null when none.
    DisplayTargetRange* rangePreview() const;

public Q_SLOTS:
    // The selected plot item's range (exactly one entry selected, an item that uses a range):
    // loadRange copies a named range of the project or the model into it; storeRange stores a
    // copy of it in the project's named ranges under a name the user types. A second request
    // while one is being answered (by any tree) is ignored.
    void loadRange();
    void storeRange();
    void regenerate();
    void itemSelectionChanged();
    void selectPlotItem(kelvorxd::PlotItem* item);
    void selectPlotItem(const kelvorxd::PlotItem* item, int lastElementAddedIx, bool moreThanOneElementAdded);
    void onAddPlotItemOnce(bool* handled);
    void onSetAttributesOnce(bool* handled);
    void bringToTop();
#if KELVOR_DIM == 3
    void cutPlaneNameChanged(const QString& name, CutPlaneInformation* plane);
    void clipBoxNameChanged(const QString& name, kelvorxd::ClipBox* box);
#endif
    void scanRequired();
    void plotItemNameChanged(const QString& newName, kelvorxd::PlotItem* changedPI);

Q_SIGNALS:
    void focusChanged();
    void showPlotItemAttributes(kelvorxd::PlotItem* item);
    void cmdAddPlotItem();
    void cmdAddRangeElement();
    void cmdSetAttributes();
    void cmdCut();
    void cmdCopy();
    void cmdPaste();
    void cmdDelete();
    void cmdAddPlotItem(bool* handled);
    void cmdSetAttributes(bool* handled);
    void deleteDisplayTarget(DisplayTarget* target);
    void cutPlaneSelected(CutPlaneInformation* plane);
    void clipBoxSelected(kelvorxd::ClipBox* box);
    void rangeSelected(kelvorxd::PlotItem* item);
    void rangeElementSelected(kelvorxd::PlotItem* item, GuiRangeElement* element);
    void legendSelected(PlotPage* page);
    void nothingSelected();
    void renderRequired();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Counts the tree's own handlers running; a rebuild asked for meanwhile is queued.
    struct Handling {
        explicit Handling(PlotItemWidget& tree) : tree_(tree) { ++tree_.handling_; }
        ~Handling() { --tree_.handling_; }
        PlotItemWidget& tree_;
    };
    void rebuild();
    QTreeWidgetItem* addEntry(QTreeWidgetItem* parent, Item kind, const QString& text, kelvorxd::PlotItem* item);
    QTreeWidgetItem* topEntryOf(const kelvorxd::PlotItem* item) const;
    QRect iconRect(const QTreeWidgetItem* entry) const;
    void toggle(QTreeWidgetItem* entry);

    QPointer<PlotPage> plotPage_;
    QTreeWidgetItem* mousePressItem_ = nullptr;
    GuiRangeElement* element_ = nullptr;
    bool turningOnOff_ = false;
    // Guarded: the display owns the preview and may go first.
    QPointer<DisplayTargetRange> displayTargetRange_;
    QPointer<kelvorxd::PlotItem> selectedPlotItem_;
    int handling_ = 0;
    bool rebuildQueued_ = false;
};

} // namespace kelvorxd
