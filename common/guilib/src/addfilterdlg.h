// AddFilterDlg: the "Build Range" dialog. It adds range element types of the engine's range
// element registry, listed as "Visual" (geometric) and "Property-Based", to a copy of one plot
// item's filter (newFilter_) and sets how the filter combines (Type), draws (Render) and
// measures (Extent). The "Codes" list shares its hidden codes ("filtered") with "Build Plot".
// A filter that would refer to itself through a named range is refused and the dialog stays
// open; the plot item itself is never changed here.
//
// FilterElementListWidget: one of the two element type lists, with "Add && OK (Close Window)"
// in its context menu over type rows.
//
// FilterElementList: the elements of a filter, one row each (its "not" toggle, a delete button,
// its name), kept in step with the filter's "not" changes; a click on the toggle negates the
// element, a click on the button removes it from the filter.
#pragma once

#include "guilib/src/addplotitemdlg.h"
#include "viewframe/src/guirange.h"

#include <QtWidgets/QTreeWidget>

class QHeaderView;
class QRadioButton;

namespace kelvorxd {

class FilterElementListWidget : public SelectionListWidget {
    Q_OBJECT
public:
    explicit FilterElementListWidget(QWidget* parent);

Q_SIGNALS:
    void addAndClose(QListWidgetItem* item);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
};

class FilterElementList : public QTreeWidget {
    Q_OBJECT
public:
    FilterElementList(GuiRange& filter, QWidget* parent);

    static const QIcon& not_on_icon();
    static const QIcon& not_off_icon();
    // The element a row shows (null for none).
    static IRangeElement* elementOf(const QTreeWidgetItem* row);

Q_SIGNALS:
    void selectedFilterElementChanged(IRangeElement* element);

public Q_SLOTS:
    void regenerateList();
    void setNot(IRangeElement* element, bool negated);
    void setItemSelection();
    void setItemClicked(QTreeWidgetItem* item, int column);

private:
    void init(QTreeWidgetItem* row, IRangeElement* element);

    GuiRange& filter_;
};

class AddFilterDlg : public PlotItemBaseDlg {
    Q_OBJECT
public:
    // Row types: an element of the item's filter, a geometric and a property-based type.
    static constexpr int elementRow = 0;
    static constexpr int visualRow = 1001;
    static constexpr int propertyRow = 1002;

    // Needs the last active plot page while a program is claimed.
    AddFilterDlg(QWidget* parent, PlotItem* plotItem, bool extentIsScreen, bool renderModeIsFilterSpecific);
    ~AddFilterDlg() override;

    // The results after OK.
    GuiRange newFilter_;
    bool screenExtentOut_ = false;
    bool filterSpecificOut_ = false;

public Q_SLOTS:
    void updateControls();
    void onAddButton();
    void visualElementDoubleClicked(QListWidgetItem* item);
    void propertyBasedElementDoubleClicked(QListWidgetItem* item);
    void addToFilter(QListWidgetItem* item);
    void addAndClose(QListWidgetItem* item);
    void onOKButton();
    void onCodesChanged();

protected:
    void loadData(PlotItem* plotItem);

    QPushButton* okButton_ = nullptr;
    QRadioButton* intersectionRadio_ = nullptr;
    QRadioButton* unionRadio_ = nullptr;
    QRadioButton* screenRadio_ = nullptr;
    QRadioButton* modelRadio_ = nullptr;
    QRadioButton* filterSpecificRadio_ = nullptr;
    QRadioButton* normalRadio_ = nullptr;
    QRadioButton* initialRenderMode_ = nullptr;
    QRadioButton* initialType_ = nullptr;
    QRadioButton* initialExtent_ = nullptr;
    QHeaderView* visualHeaderView_ = nullptr;
    QHeaderView* propertyBasedHeaderView_ = nullptr;
    FilterElementListWidget* visualListWidget_ = nullptr;
    FilterElementListWidget* propertyBasedListWidget_ = nullptr;
    AddItemListWidget* addListWidget_ = nullptr;
    GuiRange initialFilter_;
    QStringSet filtered_;
    QStringSet codes_;
    CheckList checkList_;
    PlotItem* pi_ = nullptr;
};

} // namespace kelvorxd
