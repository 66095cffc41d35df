// AddPlotItemDlg: the "Build Plot" dialog. It lists every type of the plot-item registry in
// three columns, in categorical, alphabetical or the user's own order; hides the types of the
// codes unticked in its "Codes" list; and on OK gives the registered prototypes of the chosen
// types (addPlotItems_), after the types of the page's items (initialPIList_). The sort mode,
// the user-defined list, the preset flag and the hidden codes persist in the settings group
// "PlotItems/AddPlotItems" ("filtered" is shared with the filter dialog).
//
// PlotItemListWidget: one of the three type columns, with the "Add && OK (Close Window)" and
// user-defined list entries in its context menu over type rows.
#pragma once

#include "guilib/src/checklist.h"
#include "guilib/src/plotitembasedlg.h"
#include "guilib/src/selectionlistwidget.h"
#include "drawitem/src/plotitem.h"
#include "shared/src/qstringciless.h"

#include <QtCore/QList>
#include <QtCore/QStringList>

#include <memory>
#include <set>
#include <utility>
#include <vector>

class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QPushButton;
class QSettings;
class QStandardItemModel;

namespace kelvorxd {

// Texts compared without regard to case: texts that differ only in case are one element.
using QStringSet = std::set<QString, kelvor::QStringCILess2>;

// The settings of the plot dialogs (group "PlotItems/AddPlotItems").
std::unique_ptr<QSettings> plotDialogSettings();
// Brings a "Codes" list up to date: codes not yet listed are appended in set order (ticked
// unless hidden); rows of codes no longer met go. Rows already there keep their state.
void updateCodeList(CheckList& list, const QStringSet& codes, const QStringSet& hidden);
// The codes of the rows that are not ticked.
QStringSet uncheckedCodes(const CheckList& list);

class PlotItemListWidget : public SelectionListWidget {
    Q_OBJECT
public:
    explicit PlotItemListWidget(QWidget* parent);

Q_SIGNALS:
    void addAndClose(QListWidgetItem* item);
    void addToUserDefinedList(QListWidgetItem* item);
    void removeFromUserDefinedList(QListWidgetItem* item);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    // Whether the row's type key is in the stored user-defined list (exact comparison).
    static bool isUserDefined(QListWidgetItem* item);
};

class AddPlotItemDlg : public PlotItemBaseDlg {
    Q_OBJECT
public:
    static inline const QString settingsGroup_ = QStringLiteral("PlotItems/AddPlotItems");
    static inline const QString keyDefaultSortSelection_ = QStringLiteral("DefaultSortSelection");
    static inline const QString keyUserDefinedList_ = QStringLiteral("UserDefinedList");
    static inline const QString keyPresetAttributes_ = QStringLiteral("PresetAttributes");
    static inline const QString keyFiltered_ = QStringLiteral("filtered");
    static inline const QString categoricalSelection_ = QStringLiteral("Categorical");
    static inline const QString alphabeticalSelection_ = QStringLiteral("Alphabetical");
    static inline const QString userDefinedSelection_ = QStringLiteral("User-Defined");

    // Needs the last active plot page while a program is claimed (PlotModule::lastActive
    // raises its error otherwise).
    AddPlotItemDlg(QWidget* parent, const QString& title);
    ~AddPlotItemDlg() override;

    // Writes list as the user-defined list when the settings hold none and list is not empty.
    static void checkDefaultUserDefPIList(const QStringList& list);
    // The valid keys of the user-defined list as (display name, key); a display name held by
    // more than one of them carries its category in parentheses.
    static QList<std::pair<QString, QString>> getUserDefPlotItemList();
    // Writes list as the hidden codes when the settings hold none (an empty list too).
    static void initializeFilteredList(const QStringList& list);

    // The results after OK: the prototypes of the contents, in row order (the registry's).
    std::vector<const PlotItem*> addPlotItems_;
    QList<PlotItem::Entry2> initialPIList_;
    QCheckBox* presetAttributesButton_ = nullptr;

public Q_SLOTS:
    void updateControls();
    void sortIndexChanged(const QString& text);
    void addToPlot(QListWidgetItem* item);
    void addAndClose(QListWidgetItem* item);
    void removeFromPlot(QListWidgetItem* item);
    void addToUserDefinedList(QListWidgetItem* item);
    void removeFromUserDefinedList(QListWidgetItem* item);
    void plotItemDoubleClicked(QListWidgetItem* item);
    void addItemDoubleClicked(QListWidgetItem* item);
    void onAddButton();
    void onRemoveButton();
    void onOK();
    void onSelectionChanged();
    void onCodesChanged();

protected:
    void loadData();
    void loadPlotItems();
    void saveSettings();

    QString defaultComboSelection_;
    QStringList userDefList_;
    QPushButton* okButton_ = nullptr;
    PlotItemListWidget* leftListWidget_ = nullptr;
    PlotItemListWidget* middleListWidget_ = nullptr;
    PlotItemListWidget* rightListWidget_ = nullptr;
    AddItemListWidget* addListWidget_ = nullptr;
    QComboBox* itemsComboBox_ = nullptr;
    QPushButton* addButton_ = nullptr;
    QPushButton* removeButton_ = nullptr;
    QStandardItemModel* model_ = nullptr;
    QStandardItemModel* addModel_ = nullptr;
    QHBoxLayout* topLineHLayout_ = nullptr;
    QStringSet filtered_;
    QStringSet codes_;
    CheckList checkList_;

private:
    QList<PlotItemListWidget*> typeLists() const;
    // Deals rows in reading order over the three columns (left first).
    void dealInReadingOrder(const QList<PlotItem::Entry2>& entries);
};

} // namespace kelvorxd
