// ModelPlotItemWidget: the Model pane's tree of what the model view draws. One row per listed
// model plot item, one row per group of mutually exclusive model plot items (one shown at a
// time), and the visual aids (axes, cut plane, clip box) below the hidden "Visual Aids" row.
// Column 0 shows the data-type dot, column 1 the eye and the name, column 2 the reorder arrows;
// the row data lives in column 1 under the roles of Role. From the tree the user switches items
// on and off, picks the page's target data type, moves rows (the display redraws in the tree's
// order) and selects a row to show its attributes and make its object the manipulation target.
//
// Rows keep plot items as 64-bit addresses (roles 257 and 259) and never own them; an address
// reads back as a plot item only while the guard the tree keeps for it is alive, so a row whose
// item was deleted elsewhere counts as having none.
//
// ModelPlotItemAttributes shows the controls of the selected plot item, cut plane or clip box.
#pragma once

#include "viewframe/src/attributewidget.h"
#include "viewgrund/src/guibase.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtWidgets/QTreeWidget>

#include <cstdint>
#include <utility>

class QMouseEvent;
class QPainter;

namespace kelvorxd {

class ClipBox;
class CutPlaneInformation;
class Display;
class InteractiveTarget;
class InteractiveTargetManipulate;
class ModelObjectType;
class ModelPlotItem;
class PlotItem;

class ModelPlotItemWidget : public QTreeWidget {
    Q_OBJECT
public:
    enum ItemType {
        typeNone = 0,
        typePlotItem = 1,
        typeMutExPlotItems = 2,
        typeVisualAids = 3,
        typeAxes = 4,
        typePlane = 5,
        typeClipBox = 6,
    };
    // Item-data roles of column 1.
    enum Role {
        rolePlotItemId = Qt::UserRole,     // plot-item type id (string)
        rolePlotItem = Qt::UserRole + 1,   // the plot item's address
        roleMotId = Qt::UserRole + 2,      // model object type id of a plot-item row
        roleEntries = Qt::UserRole + 3,    // group: (mot id, plot-item id, address) per entry
        roleCurrentEntry = Qt::UserRole + 4, // group: index of the entry shown
        roleNameExtents = Qt::UserRole + 5,  // group: left, right (exclusive) per entry name
    };
    static const QString PlotItemNameDelimiter;

    explicit ModelPlotItemWidget(QWidget* parent);
    ~ModelPlotItemWidget() override;

    void connectDisplay(Display* display);
    void listMutExPlotItem(PlotItem* pi, int motID);
    void delist(PlotItem* pi);
    void delistAll();
    void onCurrentManipulateTargetChanged(InteractiveTarget* target);
    void onCutPlaneActivated(bool active);
    void onClipBoxActivated(bool active);
    void onTargetDataTypeChanged(const ModelObjectType* mot, bool activate);
    // The active plot item of the type; with activate an inactive one is switched on.
    PlotItem* plotItemForDataType(const ModelObjectType* mot, bool activate);
    void getListedPlotItems(QList<ModelPlotItem*>* list);
    virtual void getPlotItemsByType(uint32_t type, QList<ModelPlotItem*>* list);
    void clearVisualAids();
    void addVisualAidAxes(PlotItem* pi);
    void addVisualAidCutPlane();
    void addVisualAidClipBox();
    void clearVisualAidSelection();
    void updateIcons();
    // The plot-item type ids of the rows from the top (a group's in entry order).
    void getPlotItemOrder(QStringList* piidList) const;
    // Puts the rows in the order of the ids; nothing when sourcePIW is this tree.
    void reorderPlotItems(const ModelPlotItemWidget* sourcePIW, const QStringList& piidList);

    // The data-type id of a row: a plot-item row's, a group's current entry's; else 0.
    int getMotIdForTwi(QTreeWidgetItem* twi) const;
    // The plot item stored under role 257 of the row, null when none or no longer alive.
    PlotItem* plotItemOf(const QTreeWidgetItem* twi) const;
    QTreeWidgetItem* visualAidsItem() const { return visualAidsTwi_; }
    // The (left, right) viewport x of entry nameIndex's name in a group row.
    std::pair<int, int> getPlotItemNamePosition(QTreeWidgetItem* twi, const QStyleOptionViewItem& option,
                                                const QModelIndex& index, int nameIndex) const;
    void reorderUp(QTreeWidgetItem* twi);
    void reorderDown(QTreeWidgetItem* twi);

public Q_SLOTS:
    void regenerate() {}
    void bringToTop() {}
    void selectPlotItem(kelvorxd::PlotItem* pi);
    void onItemSelectionChanged();
    void plotItemActiveChanged(bool active);
    kelvorxd::PlotItem* findPlotItemForCutPlane();
    kelvorxd::PlotItem* findPlotItemForClipBox();
    void plotItemEnabled(kelvorxd::PlotItem* pi);
    void plotItemDisabled(kelvorxd::PlotItem* pi);

Q_SIGNALS:
    void getInteractiveTarget(InteractiveTarget** target);
    void setCurrentManipulateTarget(InteractiveTarget* target);
    void getManipulationTarget(InteractiveTarget** target);
    void getITManip(InteractiveTargetManipulate** itManip);
    void getTargetDataType(ModelObjectType** mot);
    void axesSelected(kelvorxd::PlotItem* pi);
    void showPlotItemAttributes(kelvorxd::PlotItem* pi);
    void cutPlaneSelected(kelvorxd::CutPlaneInformation* cpi);
    void clipBoxSelected(kelvorxd::ClipBox* cb);
    void nothingSelected();
    void reorderPlotItems(const ModelPlotItemWidget* source);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    // One entry of a group row.
    struct Entry {
        int motId = 0;
        QString piId;
        quint64 address = 0;
    };
    // The icon boxes of a row, as the mouse handlers compute them.
    struct Boxes {
        QRect row;
        int c1 = 0;
        int c2 = 0;
        int w = 0;
        int h = 0;
        int top = 0;
    };

    // The first row of the aid's kind carries pi (null: none), its eye on when active.
    void attachAid(int itemType, PlotItem* pi, bool active);
    void applyCutPlaneToPlotItem(PlotItem* pi);
    void applyClipBoxToPlotItem(PlotItem* pi);
    QTreeWidgetItem* list(PlotItem* pi, int motID, int itemType);
    void connectPlotItem(PlotItem* pi);
    void showMutExPlotItem(QTreeWidgetItem* twi, bool setActive);
    int curMot() const;
    // The plot-item type id: the tree entry's id.
    static QString typeIdOf(const PlotItem* pi);
    // Stores the guarded address of pi; 0 for null.
    quint64 keep(PlotItem* pi);
    PlotItem* alive(quint64 address) const;
    static QList<Entry> entriesOf(const QTreeWidgetItem* twi);
    void setEntries(QTreeWidgetItem* twi, const QList<Entry>& entries);
    static int currentEntryOf(const QTreeWidgetItem* twi);
    QString groupText(const QList<Entry>& entries) const;
    QTreeWidgetItem* firstRowOfType(int itemType) const;
    // Clears the selection with signals blocked, then selects twi (signals on) and shows it.
    void selectOnly(QTreeWidgetItem* twi);
    void manipulationTargetStep();
    Boxes boxesOf(QTreeWidgetItem* twi) const;
    // The first entry whose name box (role 261) holds pos, -1 for none.
    int nameAt(QTreeWidgetItem* twi, const QRect& row, const QPoint& pos) const;
    // Moves the row to index with signals blocked, selects it and emits reorderPlotItems.
    void moveRow(QTreeWidgetItem* twi, int index);
    // Moves twi to the place of other, the row above (up) or below it, when both carry a data type.
    void tradePlaces(QTreeWidgetItem* twi, QTreeWidgetItem* other, bool up);
    void toggleFromEye(QTreeWidgetItem* row);
    void setRowEnabled(PlotItem* pi, bool enabled);
    // Whether p lies in the box of inclusive bounds.
    static bool inBox(const QPoint& p, int left, int right, int top, int bottom);
    void setEye(QTreeWidgetItem* twi, bool on);
    // A plot-item or axes row's eye by its item; a group's by its current entry, or with
    // anyEntry on when any entry is on.
    void refreshEye(QTreeWidgetItem* row, bool anyEntry);
    // Deletes a row, forgetting the press records that name it.
    void deleteRow(QTreeWidgetItem* twi);
    // The first listed active plot item that uses the cut plane (else the clip box).
    PlotItem* findCarrier(bool cutPlane) const;

    const kelvor::guibase::IIcon iconEyeballOn_;
    const kelvor::guibase::IIcon iconEyeballOff_;
    const kelvor::guibase::IIcon iconActiveMot_;
    const kelvor::guibase::IIcon iconInactiveMot_;
    const kelvor::guibase::IIcon iconWhiteSpace_;
    const kelvor::guibase::IIcon iconReorderActive_;
    const kelvor::guibase::IIcon iconReorderInactive_;
    QTreeWidgetItem* visualAidsTwi_ = nullptr;
    QTreeWidgetItem* mousePressEyeIcon_ = nullptr;
    QTreeWidgetItem* mousePressDotIcon_ = nullptr;
    QTreeWidgetItem* mousePressReorderUpIcon_ = nullptr;
    QTreeWidgetItem* mousePressReorderDownIcon_ = nullptr;
    QTreeWidgetItem* mousePressItem_ = nullptr;
    int clickedPlotItemNameIx_ = -1;
    // Address to guard of every plot item a row holds.
    QHash<quint64, QPointer<PlotItem>> guards_;
};

class ModelPlotItemAttributes : public AttributeWidgetContainer {
    Q_OBJECT
public:
    explicit ModelPlotItemAttributes(QWidget* parent);

public Q_SLOTS:
    void bringToTop();
    void displayAxesAttributes(kelvorxd::PlotItem* pi);
    void displayPlotItemAttributes(kelvorxd::PlotItem* pi);
    void displayNoAttributes();
#if KELVOR_DIM == 3
    void displayCutPlaneAttributes(kelvorxd::CutPlaneInformation* cpi);
    void displayClipBoxAttributes(kelvorxd::ClipBox* cb);
#endif

private:
    // Clears the box, lets fill make the controls under its content widget (hidden meanwhile)
    // and shows them.
    template <class F>
    void showControls(F fill);
};

} // namespace kelvorxd
