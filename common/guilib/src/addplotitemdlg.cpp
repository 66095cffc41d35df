/*
 * Lets the user pick plot item types from the registry and hands their prototypes back through
 * addPlotItems_. loadPlotItems reads the registry, leaves out types with hidden codes and fills
 * three list columns by the chosen sort mode. Selected rows go through addToPlot into a hidden
 * contents list, which onOK turns into prototypes before it accepts. Sort mode, user-defined keys,
 * hidden codes and the preset flag live in members and are written back by saveSettings. The free
 * functions give other code the same settings group and code list handling.
 */
#include "guilib/src/addplotitemdlg.h"

#include "guilib/src/plotmodule.h"
#include "guilib/src/plotpage.h"
#include "guilib/src/plotdisplay.h"
#include "guilib/src/qheaderviewselected.h"
#include "drawitem/src/plotitemregistry.h"
#include "guiengine/src/claimprogram.h"
#include "shared/src/settings.h"

#include <QtCore/QSettings>
#include <QtGui/QContextMenuEvent>
#include <QtGui/QFontMetrics>
#include <QtGui/QIcon>
#include <QtGui/QStandardItemModel>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

#include <algorithm>
#include <map>
#include <memory>

namespace kelvorxd {

namespace {

// Whether the user has seen the hint on the empty user-defined list during this run.
bool firstUserDef = false;

// Reads the settings afresh on each call, so it sees what was last saved and not a dialog's own
// copy. Without a stored value the string default converts to a list with one empty entry, which
// is why users of these keys skip empty ones.
QStringList storedUserDefList()
{
    return plotDialogSettings()->value(AddPlotItemDlg::keyUserDefinedList_, QString()).toStringList();
}

// Names that differ only in case count as equal here; the callers use stable_sort, so such entries
// keep their incoming order.
bool lessCI(const PlotItem::Entry2& a, const PlotItem::Entry2& b)
{
    return QString::compare(a.name_, b.name_, Qt::CaseInsensitive) < 0;
}

// Display names held more than once get " (category)" appended.
void nameRepeats(QList<PlotItem::Entry2>& entries, Qt::CaseSensitivity cs)
{
    // The names are copied before any suffix is added, so every holder of a repeated name is still
    // counted. With "Slice" in categories "Mesh" and "Zone", both counts are 2 and the result is
    // "Slice (Mesh)" and "Slice (Zone)".
    QStringList names;
    for (const auto& e : entries)
        names << (cs == Qt::CaseInsensitive ? e.name_.toLower() : e.name_);
    for (int i = 0; i < entries.size(); ++i) {
        if (names.count(names[i]) > 1)
            entries[i].name_ += QStringLiteral(" (%1)").arg(entries[i].parentName_);
    }
}

// Builds a row that can be chosen. The registry key travels in Qt::UserRole, where addToPlot, onOK
// and the user-defined list commands read it, so the shown text may carry a suffix without harm.
QListWidgetItem* typeRow(const PlotItem::Entry2& entry)
{
    auto* row = new QListWidgetItem(entry.name_);
    row->setData(Qt::WhatsThisRole, entry.whatsThis_);
    row->setData(Qt::UserRole, entry.id_);
    row->setFlags(row->flags() | Qt::ItemIsSelectable);
    return row;
}

QListWidgetItem* bareRow(const QString& text)
{
    auto* row = new QListWidgetItem(text);
    // Without flags the row can't be selected, so headings and spacers never count in
    // updateControls and contextMenuEvent shows no menu for them.
    row->setFlags(Qt::NoItemFlags);
    return row;
}

// The prototype's entry when its category and display name are both set.
bool validEntry(const PlotItem* prototype, PlotItem::Entry2* entry)
{
    // A null prototype leaves the entry untouched; otherwise the entry is filled even when the
    // result is false, so callers use it only after true.
    if (!prototype)
        return false;
    *entry = prototype->treeEntry();
    return !entry->parentName_.isEmpty() && !entry->name_.isEmpty();
}

} // namespace

// The caller owns the result. The group stays open for the life of the object, so keys are given
// relative to it, and changes are flushed at the latest when the object is destroyed.
std::unique_ptr<QSettings> plotDialogSettings()
{
    auto settings = std::make_unique<QSettings>(
        QSettings::UserScope, QString::fromStdString(shared::Settings::globalOrganization()),
        QString::fromStdString(shared::Settings::globalApplication()));
    settings->beginGroup(AddPlotItemDlg::settingsGroup_);
    return settings;
}

// Brings the check list in line with the given codes: missing ones are added, ticked unless
// hidden, and those no longer present are removed. Codes already listed keep their tick.
void updateCodeList(CheckList& list, const QStringSet& codes, const QStringSet& hidden)
{
    // Adding or removing rows must not signal a check change, as onCodesChanged would then reload
    // the items and come back here in the middle of the update.
    const QSignalBlocker quiet(&list);
    const QStringList present = list.all();
    for (const QString& code : codes) {
        if (!present.contains(code))
            list.addCheckItem(code, code, hidden.count(code) ? Qt::Unchecked : Qt::Checked);
    }
    // Counts down because removing a row shifts the ones after it, and stops at 1 so that row 0
    // always stays.
    for (int row = list.count() - 1; row >= 1; --row) {
        if (!codes.count(list.itemData(row, Qt::UserRole + 1).toString()))
            list.removeItem(row);
    }
}

// The result holds only codes that are in the list, found as the difference between all entries
// and the ticked ones.
QStringSet uncheckedCodes(const CheckList& list)
{
    QStringSet out;
    const QStringList ticked = list.checked();
    for (const QString& code : list.all()) {
        if (!ticked.contains(code))
            out.insert(code);
    }
    return out;
}

PlotItemListWidget::PlotItemListWidget(QWidget* parent) : SelectionListWidget(parent) {}

// Asks the stored settings, since the widget doesn't hold the dialog's key list. This works
// because the dialog saves right after each add or remove.
bool PlotItemListWidget::isUserDefined(QListWidgetItem* item)
{
    return storedUserDefList().contains(item->data(Qt::UserRole).toString(), Qt::CaseSensitive);
}

void PlotItemListWidget::contextMenuEvent(QContextMenuEvent* event)
{
    QListWidgetItem* item = itemAt(event->pos());
    if (!item || !(item->flags() & Qt::ItemIsSelectable))
        return;
    QMenu menu;
    QAction* add = menu.addAction(QStringLiteral("Add && OK (Close Window)"));
    // Read once before the menu opens, so the label shown and the signal sent afterwards always
    // agree.
    const bool stored = isUserDefined(item);
    QAction* list = menu.addAction(stored ? QStringLiteral("Remove From User-Defined List")
                                          : QStringLiteral("Add to User-Defined List"));
    // A dismissed menu gives null, which equals neither action, so nothing is emitted.
    QAction* chosen = menu.exec(event->globalPos() + QPoint(5, 5));
    if (chosen == add)
        Q_EMIT addAndClose(item);
    else if (chosen == list && stored)
        Q_EMIT removeFromUserDefinedList(item);
    else if (chosen == list)
        Q_EMIT addToUserDefinedList(item);
}

// Reads the settings first, then builds the widgets, and loads data last, because loadData and
// updateControls use the lists and buttons without checking most of them.
AddPlotItemDlg::AddPlotItemDlg(QWidget* parent, const QString& title)
    : PlotItemBaseDlg(title, parent), checkList_(QStringLiteral("Codes"), this)
{
    setHelp(QStringLiteral("ui/doc/plotitems_.html"));
    // The width of this sentence in the dialog font is the least width of each type column; the
    // header above spans three of them, hence 3 * w further down.
    const int w = QFontMetrics(font()).horizontalAdvance(QStringLiteral("Minimum width for each of the columns."));

    bool preset = false;
    {
        auto settings = plotDialogSettings();
        defaultComboSelection_ = settings->value(keyDefaultSortSelection_, categoricalSelection_).toString();
        userDefList_ = settings->value(keyUserDefinedList_, QString()).toStringList();
        // Kept in a local until the checkbox exists near the end of the constructor.
        preset = settings->value(keyPresetAttributes_, false).toBool();
        for (const QString& code : settings->value(keyFiltered_, QStringList()).toStringList())
            filtered_.insert(code);
    }

    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    vlay_->addLayout(grid);
    grid->setRowStretch(3, 1);
    grid->setRowStretch(7, 1);
    for (int c : {1, 2, 3, 9})
        grid->setColumnStretch(c, 1);
    grid->addWidget(vertFrame(0, 2), 2, 0, 7, 1);
    grid->addWidget(horzFrame(0, 0), 1, 0, 1, 5);
    grid->addWidget(horzFrame(0, 0), 8, 0, 1, 5);
    grid->addWidget(vertFrame(2, 0), 2, 4, 7, 1);

    auto* top = new QFrame;
    top->setFrameShape(QFrame::NoFrame);
    topLineHLayout_ = new QHBoxLayout(top);
    topLineHLayout_->setContentsMargins(0, 0, 0, 3);
    auto* sort = new QPushButton(QIcon(QStringLiteral(":/Icons/sort.svg")), QString());
    sort->setFixedSize(15, 15);
    sort->setStyleSheet(QStringLiteral("QPushButton{border: none;border-width: 0px;} "));
    sort->setToolTip(QStringLiteral("Sort Items"));
    topLineHLayout_->addWidget(sort);
    itemsComboBox_ = new QComboBox;
    itemsComboBox_->addItems({categoricalSelection_, alphabeticalSelection_, userDefinedSelection_});
    topLineHLayout_->addWidget(itemsComboBox_);
    topLineHLayout_->addWidget(&checkList_);
    topLineHLayout_->addStretch();
    grid->addWidget(top, 0, 1, 1, 3);
    connect(itemsComboBox_, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int) { sortIndexChanged(itemsComboBox_->currentText()); });
    const int stored = itemsComboBox_->findText(defaultComboSelection_, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // The combo box is already connected, so a saved choice other than the first entry runs
    // sortIndexChanged right here. The lists and the preset checkbox aren't built yet, which is
    // why loadPlotItems, saveSettings and the hint test for null.
    if (stored >= 0)
        itemsComboBox_->setCurrentIndex(stored);
    connect(&checkList_, &CheckList::globalCheckStateChanged, this, &AddPlotItemDlg::onCodesChanged);

    model_ = new QStandardItemModel(0, 1);
    model_->setHorizontalHeaderLabels({QStringLiteral("Plot Items")});
    model_->horizontalHeaderItem(0)->setTextAlignment(Qt::AlignCenter);
    auto* header = new QHeaderView(Qt::Horizontal);
    header->setModel(model_);
    setHeaderViewProperties(header);
    header->setSectionResizeMode(QHeaderView::Fixed);
    header->setMinimumSectionSize(3 * w);
    grid->addWidget(header, 2, 1, 1, 3);
    for (int c : {1, 2, 3})
        grid->setColumnMinimumWidth(c, w);
    grid->setRowMinimumHeight(3, 170);
    grid->setRowMinimumHeight(7, 170);

    leftListWidget_ = new PlotItemListWidget(nullptr);
    middleListWidget_ = new PlotItemListWidget(nullptr);
    rightListWidget_ = new PlotItemListWidget(nullptr);
    int column = 1;
    for (PlotItemListWidget* list : typeLists()) {
        list->setFrameShape(QFrame::NoFrame);
        grid->addWidget(list, 3, column++, 5, 1);
        connect(list, &QListWidget::itemSelectionChanged, this, &AddPlotItemDlg::updateControls);
        connect(list, &QListWidget::itemSelectionChanged, this, &AddPlotItemDlg::onSelectionChanged);
        connect(list, &QListWidget::itemDoubleClicked, this, &AddPlotItemDlg::plotItemDoubleClicked);
        connect(list, &PlotItemListWidget::addAndClose, this, &AddPlotItemDlg::addAndClose);
        connect(list, &PlotItemListWidget::addToUserDefinedList, this, &AddPlotItemDlg::addToUserDefinedList);
        connect(list, &PlotItemListWidget::removeFromUserDefinedList, this,
                &AddPlotItemDlg::removeFromUserDefinedList);
        for (PlotItemListWidget* other : typeLists()) {
            // The three columns act as one list: when one of them reports a single selection, the
            // other two drop theirs.
            if (other != list)
                connect(list, &SelectionListWidget::singleSelection, other, &QListWidget::clearSelection);
        }
    }

    addModel_ = new QStandardItemModel(0, 1);
    addModel_->setHorizontalHeaderLabels({QStringLiteral("Contents")});
    auto* addHeader = new QHeaderViewSelected(Qt::Horizontal, nullptr);
    addHeader->setModel(addModel_);
    setHeaderViewProperties(addHeader);
    addHeader->setSectionResizeMode(QHeaderView::Fixed);
    grid->addWidget(addHeader, 2, 9);
    addListWidget_ = new AddItemListWidget(nullptr);
    addListWidget_->setStyleSheet(QStringLiteral("QFrame { background-color: white; }"));
    addListWidget_->setFrameShape(QFrame::NoFrame);
    grid->addWidget(addListWidget_, 3, 9, 5, 1);
    connect(addListWidget_, &QListWidget::itemSelectionChanged, this, &AddPlotItemDlg::updateControls);
    connect(addListWidget_, &QListWidget::itemDoubleClicked, this, &AddPlotItemDlg::addItemDoubleClicked);
    connect(addListWidget_, &AddItemListWidget::removeFromAddList, this, &AddPlotItemDlg::removeFromPlot);
    for (PlotItemListWidget* list : typeLists()) {
        // Pressing a row on one side clears the selection on the other, so adding and removing are
        // not both on offer after a click.
        connect(list, &QListWidget::itemPressed, addListWidget_, &QListWidget::clearSelection);
        connect(addListWidget_, &QListWidget::itemPressed, list, &QListWidget::clearSelection);
    }
    // The second picture is used for the disabled state, so setEnabled in updateControls is enough
    // to switch the arrow.
    const auto arrow = [](const char* active, const char* normal) {
        QIcon icon;
        icon.addFile(QString::fromLatin1(active), QSize(), QIcon::Normal);
        icon.addFile(QString::fromLatin1(normal), QSize(), QIcon::Disabled);
        return icon;
    };
    addButton_ = new QPushButton(arrow(":/Icons/pi_right_active.png", ":/Icons/pi_right_normal.png"), QString());
    addButton_->setLayoutDirection(Qt::RightToLeft);
    connect(addButton_, &QPushButton::clicked, this, &AddPlotItemDlg::onAddButton);
    grid->addWidget(addButton_, 4, 6);
    grid->setRowMinimumHeight(5, 5);
    removeButton_ = new QPushButton(arrow(":/Icons/pi_left_active.png", ":/Icons/pi_left_normal.png"), QString());
    connect(removeButton_, &QPushButton::clicked, this, &AddPlotItemDlg::onRemoveButton);
    grid->addWidget(removeButton_, 6, 6);
    // Hidden, yet still in use: addListWidget_ collects the rows that onOK reads, and
    // updateControls sets the state of both buttons.
    for (QWidget* hidden : std::initializer_list<QWidget*>{addHeader, addListWidget_, addButton_, removeButton_})
        hidden->hide();

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    presetAttributesButton_ = new QCheckBox(QStringLiteral("&Preset the attributes before rendering the plot item"));
    presetAttributesButton_->setChecked(preset);
    buttons->addWidget(presetAttributesButton_);
    buttons->addStretch();
    okButton_ = new QPushButton(QStringLiteral("OK"));
    okButton_->setDefault(true);
    connect(okButton_, &QPushButton::clicked, this, &AddPlotItemDlg::onOK);
    buttons->addWidget(okButton_);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel);
    vlay_->addLayout(buttons);

    loadData();
    updateControls();
    // Asks for less than the layout needs, so the layout's minimum decides the opening size.
    resize(20, 20);
}

// A header view doesn't take ownership of its model and both models were made without a parent, so
// they are deleted here.
AddPlotItemDlg::~AddPlotItemDlg()
{
    delete model_;
    delete addModel_;
}

// The order is left to right, and callers depend on it for grid columns, for ties between columns
// and for the order in which rows are added.
QList<PlotItemListWidget*> AddPlotItemDlg::typeLists() const
{
    return {leftListWidget_, middleListWidget_, rightListWidget_};
}

// Puts the named items of the last active page's display into the contents list, then loads the
// types. While a program is claimed there must be a last active page; a page without a display
// just adds nothing.
void AddPlotItemDlg::loadData()
{
    initialPIList_.clear();
    {
        ClaimProgram claim;
        if (claim) {
            PlotPage* page = PlotModule::lastActive();
            if (PlotDisplay* display = page->getDisplay()) {
                for (int i = 0; i < display->size(); ++i) {
                    const PlotItem::Entry2 entry = display->get(i)->treeEntry();
                    if (entry.name_.isEmpty())
                        continue;
                    initialPIList_ << entry;
                    addListWidget_->addItem(typeRow(entry));
                }
            }
        }
    }
    loadPlotItems();
}

// Rebuilds the three columns and the code list from the registry. Without a claimed program or a
// registry the columns end up empty. Clearing the lists deletes their rows, so no row pointer may
// be kept across this call.
void AddPlotItemDlg::loadPlotItems()
{
    codes_.clear();
    if (itemsComboBox_ && leftListWidget_ && middleListWidget_ && rightListWidget_) {
        for (PlotItemListWidget* list : typeLists())
            list->clear();
        ClaimProgram claim;
        const PlotItemRegistry* registry = PlotItemRegistry::global_;
        if (claim && registry) {
            std::map<QString, QList<PlotItem::Entry2>, kelvor::QStringCILess2> groups;
            for (const PlotItem::Entry2& entry : registry->getTreeNames2()) {
                if (const PlotItem* prototype = registry->find(entry.id_)) {
                    const QString code = prototype->getCode();
                    // The code is recorded before the filter is applied, so a hidden code keeps
                    // its check box and can be ticked again. "Common" gets no check box.
                    if (code != QLatin1String("Common"))
                        codes_.insert(code);
                    if (filtered_.count(code))
                        continue;
                }
                if (!entry.parentName_.isEmpty() && !entry.name_.isEmpty())
                    groups[entry.parentName_] << entry;
            }
            const QString mode = itemsComboBox_->currentText();
            if (mode == categoricalSelection_) {
                std::vector<std::pair<QString, QList<PlotItem::Entry2>>> ordered;
                for (auto& [category, entries] : groups) {
                    // The sort is stable, so among equal names the registry's order remains and
                    // the one that stays is the last it listed. Names A, B, B leave A and the
                    // second B.
                    std::stable_sort(entries.begin(), entries.end(),
                                     [](const auto& a, const auto& b) { return a.name_ < b.name_; });
                    // Of entries with one display name, the last stays.
                    QList<PlotItem::Entry2> kept;
                    for (int i = 0; i < entries.size(); ++i) {
                        if (i + 1 < entries.size() && entries[i + 1].name_ == entries[i].name_)
                            continue;
                        kept << entries[i];
                    }
                    ordered.emplace_back(category, kept);
                }
                // Largest categories come first, which helps the columns even out; equal sizes go
                // in descending name order, so "Mesh" precedes "Axis".
                std::stable_sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) {
                    if (a.second.size() != b.second.size())
                        return a.second.size() > b.second.size();
                    return QString::compare(a.first, b.first, Qt::CaseInsensitive) > 0;
                });
                for (const auto& [category, entries] : ordered) {
                    // Takes the column with the fewest rows, the leftmost on a tie. Categories
                    // with 6, 4, 3 and 2 entries fill the columns to 7, 5 and 4 rows including
                    // headings; the fourth then goes right, where spacer, heading and 2 entries
                    // make 8.
                    PlotItemListWidget* target = leftListWidget_;
                    for (PlotItemListWidget* list : typeLists()) {
                        if (list->count() < target->count())
                            target = list;
                    }
                    if (target->count() > 0)
                        target->addItem(bareRow(QString()));
                    target->addItem(bareRow(QStringLiteral("--- %1 ---").arg(category)));
                    for (const auto& entry : entries)
                        target->addItem(typeRow(entry));
                }
            } else if (mode == alphabeticalSelection_) {
                QList<PlotItem::Entry2> all;
                for (const auto& group : groups)
                    all << group.second;
                std::stable_sort(all.begin(), all.end(), lessCI);
                // Runs after the sort so that the added category doesn't affect the order.
                nameRepeats(all, Qt::CaseInsensitive);
                dealInReadingOrder(all);
            } else if (mode == userDefinedSelection_) {
                QList<PlotItem::Entry2> chosen;
                // Looks the keys up directly, so hidden codes don't matter in this mode. Keys the
                // registry can't resolve are passed over but stay in userDefList_ and are saved
                // again.
                for (const QString& key : userDefList_) {
                    PlotItem::Entry2 entry;
                    if (!key.isEmpty() && validEntry(registry->find(key), &entry))
                        chosen << entry;
                }
                std::stable_sort(chosen.begin(), chosen.end(), lessCI);
                nameRepeats(chosen, Qt::CaseInsensitive);
                dealInReadingOrder(chosen);
            }
        }
    }
    // Runs in every case; with no codes found it strips the list down to row 0, and codes that
    // return later get their tick from filtered_.
    updateCodeList(checkList_, codes_, filtered_);
}

// Fills column by column, the first columns taking the remainder. For 11 entries q is 3 and r is
// 2, so the columns get 4, 4 and 3: indexes 0 to 3, 4 to 7 and 8 to 10.
void AddPlotItemDlg::dealInReadingOrder(const QList<PlotItem::Entry2>& entries)
{
    const int n = int(entries.size());
    const int q = n / 3;
    const int r = n % 3;
    const int left = q + (r > 0 ? 1 : 0);
    const int middle = q + (r > 1 ? 1 : 0);
    for (int i = 0; i < n; ++i) {
        PlotItemListWidget* target = i < left ? leftListWidget_ : i < left + middle ? middleListWidget_ : rightListWidget_;
        target->addItem(typeRow(entries[i]));
    }
}

void AddPlotItemDlg::sortIndexChanged(const QString& text)
{
    defaultComboSelection_ = text;
    saveSettings();
    loadPlotItems();
    if (text == userDefinedSelection_ && leftListWidget_) {
        // Looking at the left column is enough, as dealInReadingOrder puts the first entry there.
        // A list with content also sets the flag, so the hint won't appear later in the run.
        if (leftListWidget_->count() == 0 && !firstUserDef) {
            firstUserDef = true;
            QMessageBox::information(this, QStringLiteral("Build Plot"),
                                     QStringLiteral("To add plot items to the user-defined list, switch to \n"
                                                    "a display of plot items, access the context menu for \n"
                                                    "a plot item and choose the appropriate command."),
                                     QMessageBox::Ok);
        } else if (leftListWidget_->count() > 0) {
            firstUserDef = true;
        }
    }
}

void AddPlotItemDlg::saveSettings()
{
    auto settings = plotDialogSettings();
    settings->setValue(keyDefaultSortSelection_, defaultComboSelection_);
    settings->setValue(keyUserDefinedList_, userDefList_);
    // While the constructor restores the sort mode there is no checkbox yet, and the stored value
    // must stay as it is.
    if (presetAttributesButton_)
        settings->setValue(keyPresetAttributes_, presetAttributesButton_->isChecked());
    QStringList filtered;
    for (const QString& code : filtered_)
        filtered << code;
    settings->setValue(keyFiltered_, filtered);
}

void AddPlotItemDlg::onCodesChanged()
{
    // Must come before the reload, which filters by this set.
    filtered_ = uncheckedCodes(checkList_);
    loadPlotItems();
    saveSettings();
}

void AddPlotItemDlg::onSelectionChanged() { updateControls(); }

// OK needs at least one selected type, and presetting needs exactly one. The checkbox keeps its
// tick while disabled, and saveSettings still stores it.
void AddPlotItemDlg::updateControls()
{
    int selected = 0;
    for (PlotItemListWidget* list : typeLists())
        selected += int(list->selectedItems().size());
    addButton_->setEnabled(selected > 0);
    okButton_->setEnabled(selected > 0);
    removeButton_->setEnabled(!addListWidget_->selectedItems().isEmpty());
    presetAttributesButton_->setEnabled(selected == 1);
}

// Appends a new row with the same text and key; the original stays in its column. A null item only
// refreshes the controls.
void AddPlotItemDlg::addToPlot(QListWidgetItem* item)
{
    if (item) {
        auto* row = new QListWidgetItem(item->text());
        row->setFlags(Qt::ItemIsSelectable);
        row->setData(Qt::UserRole, item->data(Qt::UserRole));
        addListWidget_->addItem(row);
        addListWidget_->scrollToItem(row);
    }
    updateControls();
}

void AddPlotItemDlg::onAddButton()
{
    for (PlotItemListWidget* list : typeLists()) {
        // Walks the rows instead of selectedItems(), whose order isn't defined, so rows are added
        // from top to bottom, column by column. The selection is cleared only after all lists are
        // done.
        for (int row = 0; row < list->count(); ++row) {
            if (list->item(row)->isSelected())
                addToPlot(list->item(row));
        }
    }
    for (PlotItemListWidget* list : typeLists())
        list->clearSelection();
}

void AddPlotItemDlg::removeFromPlot(QListWidgetItem* item)
{
    // takeItem hands the row over to the caller, so it has to be deleted here.
    delete addListWidget_->takeItem(addListWidget_->row(item));
    updateControls();
}

void AddPlotItemDlg::addItemDoubleClicked(QListWidgetItem* item) { removeFromPlot(item); }

void AddPlotItemDlg::onRemoveButton()
{
    // Goes from the bottom up, because taking a row moves the later ones up.
    for (int row = addListWidget_->count() - 1; row >= 0; --row) {
        if (addListWidget_->item(row)->isSelected()) {
            delete addListWidget_->takeItem(row);
            updateControls();
        }
    }
}

// Moves the selected types into the contents list first, then resolves every row there, so
// addPlotItems_ also receives the rows loadData put in, ahead of the new ones. Rows without a key
// or a matching prototype are skipped. The pointers come straight from the registry; no copies are
// made here.
void AddPlotItemDlg::onOK()
{
    onAddButton();
    if (const PlotItemRegistry* registry = PlotItemRegistry::global_) {
        for (int row = 0; row < addListWidget_->count(); ++row) {
            const QString key = addListWidget_->item(row)->data(Qt::UserRole).toString();
            if (key.isEmpty())
                continue;
            if (const PlotItem* prototype = registry->find(key))
                addPlotItems_.push_back(prototype);
        }
    }
    saveSettings();
    accept();
}

// Accepts the dialog with everything selected, not just the row that was double-clicked.
void AddPlotItemDlg::plotItemDoubleClicked(QListWidgetItem* item)
{
    if (item && item->isSelected())
        onOK();
}

void AddPlotItemDlg::addAndClose(QListWidgetItem* item)
{
    // A selected row is added by onOK itself, so adding it here as well would enter it twice.
    if (item && !item->isSelected())
        addToPlot(item);
    onOK();
}

void AddPlotItemDlg::addToUserDefinedList(QListWidgetItem* item)
{
    const QString key = item ? item->data(Qt::UserRole).toString() : QString();
    if (key.isEmpty())
        return;
    // Saved at once, because the context menu decides between its add and remove commands by the
    // stored list.
    userDefList_ << key;
    saveSettings();
}

void AddPlotItemDlg::removeFromUserDefinedList(QListWidgetItem* item)
{
    const QString key = item ? item->data(Qt::UserRole).toString() : QString();
    if (key.isEmpty())
        return;
    userDefList_.removeOne(key);
    saveSettings();
    // The reload deletes the row behind item, so the key was copied beforehand and item must not
    // be used after this.
    if (itemsComboBox_->currentText() == userDefinedSelection_)
        loadPlotItems();
}

// Sets a starting list only while the key has never been stored. saveSettings writes that key too,
// so this has an effect only before the first save. An empty list writes nothing.
void AddPlotItemDlg::checkDefaultUserDefPIList(const QStringList& list)
{
    auto settings = plotDialogSettings();
    if (!settings->contains(keyUserDefinedList_) && !list.isEmpty())
        settings->setValue(keyUserDefinedList_, list);
}

// Unlike the user-defined default, an empty list is stored here as well, and the key then counts
// as set.
void AddPlotItemDlg::initializeFilteredList(const QStringList& list)
{
    auto settings = plotDialogSettings();
    if (!settings->contains(keyFiltered_))
        settings->setValue(keyFiltered_, list);
}

// Returns pairs of display name and registry key in stored order, unsorted. Without a registry the
// result is empty.
QList<std::pair<QString, QString>> AddPlotItemDlg::getUserDefPlotItemList()
{
    QList<std::pair<QString, QString>> out;
    const QStringList keys = storedUserDefList();
    const PlotItemRegistry* registry = PlotItemRegistry::global_;
    if (!registry)
        return out;
    QList<PlotItem::Entry2> valid;
    for (const QString& key : keys) {
        PlotItem::Entry2 entry;
        if (!key.isEmpty() && validEntry(registry->find(key), &entry)) {
            entry.id_ = key;
            valid << entry;
        }
    }
    // Comes after invalid keys are dropped, so they can't cause a suffix. Case matters here:
    // "slice" and "Slice" both keep their plain names, while the dialog's own lists would add the
    // category to each.
    nameRepeats(valid, Qt::CaseSensitive);
    for (const auto& entry : valid)
        out << std::make_pair(entry.name_, entry.id_);
    return out;
}

} // namespace kelvorxd
