/*
 * Lets the user choose range elements and the type, render and extent settings for a plot item's
 * range, and provides a tree that edits the elements of a filter in place. In the dialog, loadData
 * fills two lists with the element types known to both the engine and the GUI, and notes the
 * range's present elements in a hidden list. OK appends the selected types to that hidden list,
 * strikes out what newFilter_ already holds, adds the rest and accepts, unless a named range would
 * contain itself. The tree changes its filter directly and follows the filter's signals to refresh
 * its rows.
 */
#include "guilib/src/addfilterdlg.h"

#include "guilib/src/plotmodule.h"
#include "guiengine/src/claimprogram.h"
#include "kernel/interface/iprogram.h"
#include "plugshape/include/irangeelement.h"
#include "plugshape/include/range.h"
#include "viewframe/src/guirangeelement.h"
#include "viewgrund/src/application.h"
#include "kernel/interface/irangeelementregistry.h"

#include <QtCore/QSettings>
#include <QtGui/QContextMenuEvent>
#include <QtGui/QFontMetrics>
#include <QtGui/QStandardItemModel>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>

#include <typeinfo>

namespace kelvorxd {

namespace {

// Turns a pointer into an integer that fits in an item's data. It stores the address only: a row
// neither owns its element nor keeps it alive.
quint64 addressOf(const void* p) { return quint64(reinterpret_cast<quintptr>(p)); }

} // namespace

FilterElementListWidget::FilterElementListWidget(QWidget* parent) : SelectionListWidget(parent) {}

void FilterElementListWidget::contextMenuEvent(QContextMenuEvent* event)
{
    QListWidgetItem* item = itemAt(event->pos());
    // Empty space and rows that can't be selected get no menu.
    if (!item || !(item->flags() & Qt::ItemIsSelectable))
        return;
    QMenu menu;
    // Qt shows a doubled ampersand as a single one; alone it would mark a keyboard shortcut.
    QAction* add = menu.addAction(QStringLiteral("Add && OK (Close Window)"));
    // exec() waits until the menu closes and returns null if it is dismissed, which then matches
    // no action. The row under the pointer is passed on whether or not it is selected.
    if (menu.exec(event->globalPos() + QPoint(5, 5)) == add)
        Q_EMIT addAndClose(item);
}

// plotItem must not be null: its name is read for the title and its range further down. The
// widgets are all made before loadData, which fills them.
AddFilterDlg::AddFilterDlg(QWidget* parent, PlotItem* plotItem, bool extentIsScreen,
                           bool renderModeIsFilterSpecific)
    : PlotItemBaseDlg(QStringLiteral("Build Range - ") + QString::fromStdString(plotItem->getName()), parent),
      checkList_(QStringLiteral("Codes"), this)
{
    setHelp(QStringLiteral("ui/doc/build_filter_dlg.html"));
    // The hidden codes are kept under a key of AddPlotItemDlg. They have to be read before
    // loadData, which leaves out the elements carrying them.
    for (const QString& code :
         plotDialogSettings()->value(AddPlotItemDlg::keyFiltered_, QStringList()).toStringList())
        filtered_.insert(code);

    auto* codesRow = new QHBoxLayout;
    codesRow->addWidget(&checkList_);
    codesRow->addStretch(1);
    vlay_->addLayout(codesRow);
    connect(&checkList_, &CheckList::globalCheckStateChanged, this, &AddFilterDlg::onCodesChanged);
    vlay_->setSizeConstraint(QLayout::SetMinimumSize);
    setMinimumHeight(465);

    // Measuring a sample text ties the column width to the dialog's font instead of to a fixed
    // number of pixels.
    const int w = QFontMetrics(font()).horizontalAdvance(QStringLiteral("The minimum width for each column."));
    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    vlay_->addLayout(grid);
    grid->setRowStretch(3, 2);
    grid->setRowStretch(6, 1);
    for (int c : {1, 2, 10})
        grid->setColumnStretch(c, 1);
    grid->setColumnMinimumWidth(6, 10);
    grid->setColumnMinimumWidth(8, 10);
    grid->addWidget(vertFrame(0, 2), 2, 0, 10, 1);
    grid->addWidget(horzFrame(0, 0), 1, 0, 1, 6);
    grid->addWidget(horzFrame(0, 0), 11, 0, 1, 6);
    grid->addWidget(vertFrame(2, 0), 2, 5, 10, 1);

    auto* title = new QLabel(QStringLiteral("<b>Range Elements</b>"));
    QMargins margins = title->contentsMargins();
    margins.setBottom(margins.bottom() + 3);
    title->setContentsMargins(margins);
    grid->addWidget(title, 0, 1);

    const auto header = [this](const QString& text, QHeaderView* view) {
        // The header needs a model with a column before it can show a title, so it gets one with
        // no rows. A view doesn't own its model, hence the dialog as parent.
        auto* model = new QStandardItemModel(0, 1, this);
        model->setHorizontalHeaderLabels({text});
        view->setModel(model);
        setHeaderViewProperties(view);
        view->setSectionResizeMode(QHeaderView::Fixed);
        return view;
    };
    visualHeaderView_ = header(QStringLiteral("Visual"), new QHeaderView(Qt::Horizontal));
    visualHeaderView_->setMinimumSectionSize(w);
    grid->addWidget(visualHeaderView_, 2, 1);
    propertyBasedHeaderView_ = header(QStringLiteral("Property-Based"), new QHeaderView(Qt::Horizontal));
    propertyBasedHeaderView_->setMinimumSectionSize(w);
    grid->addWidget(propertyBasedHeaderView_, 2, 2);

    visualListWidget_ = new FilterElementListWidget(nullptr);
    propertyBasedListWidget_ = new FilterElementListWidget(nullptr);
    // The visual list goes to grid column 1 and the property-based one to column 2, under their
    // headers; the increment is in the minimum width call.
    int column = 1;
    for (FilterElementListWidget* list : {visualListWidget_, propertyBasedListWidget_}) {
        list->setFrameShape(QFrame::NoFrame);
        list->setSortingEnabled(true);
        grid->addWidget(list, 3, column, 8, 1);
        grid->setColumnMinimumWidth(column++, w);
        connect(list, &QListWidget::itemSelectionChanged, this, &AddFilterDlg::updateControls);
        connect(list, &FilterElementListWidget::addAndClose, this, &AddFilterDlg::addAndClose);
    }
    connect(visualListWidget_, &QListWidget::itemDoubleClicked, this, &AddFilterDlg::visualElementDoubleClicked);
    connect(propertyBasedListWidget_, &QListWidget::itemDoubleClicked, this,
            &AddFilterDlg::propertyBasedElementDoubleClicked);
    // A single selection made in one list clears the other, so the two behave like one list split
    // in halves.
    connect(visualListWidget_, &SelectionListWidget::singleSelection, propertyBasedListWidget_,
            &QListWidget::clearSelection);
    connect(propertyBasedListWidget_, &SelectionListWidget::singleSelection, visualListWidget_,
            &QListWidget::clearSelection);

    // Not placed in the layout and kept hidden: it serves as the working list behind OK. Row types
    // tell elements the range already has (elementRow) from types picked now (visualRow,
    // propertyRow).
    addListWidget_ = new AddItemListWidget(this);
    addListWidget_->hide();
    grid->setRowMinimumHeight(5, 5);

    auto* box = new QFrame;
    box->setFrameShape(QFrame::Box);
    box->setFrameShadow(QFrame::Plain);
    box->setStyleSheet(QStringLiteral("QFrame { background-color: white; }"));
    box->setContentsMargins(2, 1, 2, 1);
    auto* settings = new QGridLayout(box);
    settings->setContentsMargins(0, 0, 0, 0);
    settings->setSpacing(0);
    settings->addWidget(header(QStringLiteral("Settings"), new QHeaderView(Qt::Horizontal)), 0, 0, 1, 4);
    const auto choice = [&](int row, const QString& label, const QString& first, int firstId,
                            const QString& second, int secondId) {
        // Radio buttons with the same parent exclude one another by default. A group for each pair
        // keeps the three settings independent; without it only one of the six buttons could be
        // on.
        auto* group = new QButtonGroup(box);
        auto* a = new QRadioButton(first);
        auto* b = new QRadioButton(second);
        group->addButton(a, firstId);
        group->addButton(b, secondId);
        settings->addWidget(new QLabel(label), row, 0);
        settings->addWidget(a, row, 2);
        settings->addWidget(b, row, 3);
        connect(a, &QRadioButton::toggled, this, &AddFilterDlg::updateControls);
        connect(b, &QRadioButton::toggled, this, &AddFilterDlg::updateControls);
        return std::make_pair(a, b);
    };
    // Unlike the other two settings, the type is not ticked here: loadData does it from the
    // range's union flag.
    std::tie(intersectionRadio_, unionRadio_) =
        choice(1, QStringLiteral("Type:"), QStringLiteral("Intersection"), 3, QStringLiteral("Union"), 4);
    std::tie(normalRadio_, filterSpecificRadio_) =
        choice(2, QStringLiteral("Render:"), QStringLiteral("Normal"), 2, QStringLiteral("Specific"), 1);
    std::tie(modelRadio_, screenRadio_) =
        choice(3, QStringLiteral("Extent:"), QStringLiteral("Model"), 6, QStringLiteral("Screen"), 5);
    (renderModeIsFilterSpecific ? filterSpecificRadio_ : normalRadio_)->setChecked(true);
    (extentIsScreen ? screenRadio_ : modelRadio_)->setChecked(true);
    grid->addWidget(box, 7, 10);
    grid->setRowMinimumHeight(9, 12);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    okButton_ = new QPushButton(QStringLiteral("OK"));
    okButton_->setDefault(true);
    connect(okButton_, &QPushButton::clicked, this, &AddFilterDlg::onOKButton);
    buttons->addWidget(okButton_);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel);
    vlay_->addLayout(buttons);
    grid->setRowMinimumHeight(4, 150);

    // Kept because onCodesChanged calls loadData again with the same plot item.
    pi_ = plotItem;
    loadData(pi_);
    // onOKButton adds its choices to what is taken over here; a plot item without a range leaves
    // newFilter_ as constructed.
    if (const GuiRange* range = pi_->getRange())
        newFilter_ = *range;
    // Taken after loadData, which may have ticked the type. If neither type button is on,
    // intersection is recorded.
    initialRenderMode_ = filterSpecificRadio_->isChecked() ? filterSpecificRadio_ : normalRadio_;
    initialType_ = unionRadio_->isChecked() ? unionRadio_ : intersectionRadio_;
    initialExtent_ = screenRadio_->isChecked() ? screenRadio_ : modelRadio_;
    okButton_->setEnabled(true);
    // Smaller than the minimum height set above, so Qt enlarges it to the minimum and the dialog
    // opens as small as its contents permit.
    resize(20, 20);
}

AddFilterDlg::~AddFilterDlg() = default;

// Holds a reference to the filter, which must therefore outlive the tree. Clicks only change the
// filter; the rows are updated from its signals, so changes made elsewhere show up as well.
FilterElementList::FilterElementList(GuiRange& filter, QWidget* parent) : QTreeWidget(parent), filter_(filter)
{
    setFrameShape(QFrame::NoFrame);
    setHeaderHidden(true);
    // Column 0 shows the negation icon, column 1 the delete icon and column 2 the name.
    setColumnCount(3);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setRootIsDecorated(false);
    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    header()->setSectionResizeMode(2, QHeaderView::Stretch);
    connect(this, &QTreeWidget::itemSelectionChanged, this, &FilterElementList::setItemSelection);
    connect(this, &QTreeWidget::itemClicked, this, &FilterElementList::setItemClicked);
    connect(&filter_, &GuiRange::notChanged, this, &FilterElementList::setNot);
    // Rows of elements the filter adds or drops are made again, after the click (or other
    // handler) that changed the filter is done with its row.
    connect(&filter_, &GuiRange::elementListChanged, this, &FilterElementList::regenerateList,
            Qt::QueuedConnection);
    // The first fill is made by hand, as no change signal has been sent yet.
    regenerateList();
}

const QIcon& FilterElementList::not_on_icon()
{
    // Loaded at the first call and then shared by the rows.
    static const QIcon icon(QStringLiteral(":/Icons/not_active.png"));
    return icon;
}

const QIcon& FilterElementList::not_off_icon()
{
    static const QIcon icon(QStringLiteral(":/Icons/not_inactive.png"));
    return icon;
}

// Reverses addressOf. The address may belong to an element that is already gone, so setItemClicked
// compares it with the filter's own entry before using it.
IRangeElement* FilterElementList::elementOf(const QTreeWidgetItem* row)
{
    return row ? reinterpret_cast<IRangeElement*>(row->data(3, Qt::UserRole).value<quint64>()) : nullptr;
}

void FilterElementList::init(QTreeWidgetItem* row, IRangeElement* element)
{
    row->setIcon(0, element->isNot() ? not_on_icon() : not_off_icon());
    row->setIcon(1, QIcon(QStringLiteral(":/PlotItem/Icons/deleteplotitem_normal_16x16.png")));
    row->setText(2, element->getName());
    // Column 3 lies beyond the three visible ones, so the address is carried without being shown.
    row->setData(3, Qt::UserRole, addressOf(element));
    row->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
}

// Deletes the rows and makes new ones, so pointers to old rows are void afterwards. The rows keep
// the filter's order, because setItemClicked takes a row's position as the element's index.
void FilterElementList::regenerateList()
{
    clear();
    for (int i = 0; i < filter_.getNumberOfElements(); ++i)
        if (IRangeElement* element = filter_.getIRangeElement(i))
            init(new QTreeWidgetItem(this), element);
}

void FilterElementList::setItemSelection()
{
    const QList<QTreeWidgetItem*> rows = selectedItems();
    // At most one row can be selected, so the first is the whole selection. An empty one is
    // announced as null, which lets listeners drop the element they show.
    Q_EMIT selectedFilterElementChanged(rows.isEmpty() ? nullptr : elementOf(rows.first()));
}

void FilterElementList::setItemClicked(QTreeWidgetItem* item, int column)
{
    IRangeElement* element = elementOf(item);
    // A row left from an element already removed (before its queued refresh) does nothing.
    const int index = indexOfTopLevelItem(item);
    // Say the filter holds A, B, C and A is removed. Until the refresh the row of B is still at
    // position 1, where the filter now has C; the addresses differ and the click is ignored
    // instead of removing C.
    if (!element || index < 0 || filter_.getIRangeElement(index) != element)
        return;
    // Only the two icon columns act; a click on the name does no more than select the row.
    if (column == 1)
        filter_.removeElement(index);
    else if (column == 0)
        element->setNot(!element->isNot());
}

// Compares addresses without looking into the elements, so rows not yet refreshed do no harm here.
void FilterElementList::setNot(IRangeElement* element, bool negated)
{
    if (!element)
        return;
    for (int i = 0; i < topLevelItemCount(); ++i)
        if (QTreeWidgetItem* row = topLevelItem(i); elementOf(row) == element)
            row->setIcon(0, negated ? not_on_icon() : not_off_icon());
}

// Rebuilds the lists from the plot item's range and the registries, at construction and after each
// change of the codes. Types picked but not yet in the range are dropped with the old rows.
void AddFilterDlg::loadData(PlotItem* plotItem)
{
    {
        // Held for the inner block only, while the engine's registry is read. Without it, or
        // without an active module or a range, the lists stay as they were.
        ClaimProgram claim;
        // Cleared before the test, so a load that can't go ahead passes an empty set of codes to
        // updateCodeList.
        codes_.clear();
        if (claim && PlotModule::lastActive() && plotItem && plotItem->getRange()) {
            initialFilter_ = *plotItem->getRange();
            addListWidget_->clear();
            for (int i = 0; i < initialFilter_.getNumberOfElements(); ++i) {
                const IRangeElement* element = initialFilter_.getIRangeElement(i);
                // Made without a parent list; addItem hands it over. The elementRow type keeps
                // onOKButton from adding an element the range already has.
                auto* row = new QListWidgetItem(element->getName(), nullptr, elementRow);
                row->setData(Qt::UserRole, addressOf(element));
                addListWidget_->addItem(row);
            }
            (initialFilter_.getUnion() ? unionRadio_ : intersectionRadio_)->setChecked(true);
            visualListWidget_->clear();
            propertyBasedListWidget_->clear();
            const GuiRangeElementRegistry* gui = GuiRangeElementRegistry::global_;
            // The interface is looked up by its type name and comes back untyped, so the cast
            // relies on the same type having been registered under that name.
            const auto* engine = static_cast<const IRangeElementRegistry*>(
                claim->findInterface(QString::fromLatin1(typeid(IRangeElementRegistry).name())));
            if (gui && engine) {
                for (int i = 0; i < engine->getSize(); ++i) {
                    const IRangeElement* prototype = engine->getByIndex(i);
                    // Matched by name: an engine element without a GUI entry is left out of both
                    // lists.
                    const GuiRangeElementRegistry::Entry* entry = prototype ? gui->find(prototype->getName()) : nullptr;
                    if (!entry)
                        continue;
                    // The program's own counterparts carry no code: like "Common", never hidden.
                    if (!entry->code_.isEmpty() && entry->code_ != QLatin1String("Common")) {
                        // Recorded before the filter test, so a hidden code still appears in the
                        // check list and can be ticked again.
                        codes_.insert(entry->code_);
                        if (filtered_.count(entry->code_))
                            continue;
                    }
                    // The category decides both the list and the row type, and the row type later
                    // travels with the copy made in addToFilter.
                    const bool property = prototype->getCategory() == IRangeElement::PropertyBasedCategory;
                    auto* row = new QListWidgetItem(prototype->getName(), nullptr, property ? propertyRow : visualRow);
                    row->setData(Qt::UserRole, addressOf(prototype));
                    row->setFlags(row->flags() | Qt::ItemIsSelectable);
                    (property ? propertyBasedListWidget_ : visualListWidget_)->addItem(row);
                }
            }
        }
    }
    updateCodeList(checkList_, codes_, filtered_);
}

void AddFilterDlg::onCodesChanged()
{
    // Must come before loadData, which reads filtered_ to decide which elements to leave out.
    filtered_ = uncheckedCodes(checkList_);
    loadData(pi_);
    QStringList filtered;
    for (const QString& code : filtered_)
        filtered << code;
    // Saved at once and not on OK, so the choice of codes outlasts a cancelled dialog.
    plotDialogSettings()->setValue(AddPlotItemDlg::keyFiltered_, filtered);
}

void AddFilterDlg::updateControls()
{
    // The radio buttons are ticked before the OK button exists.
    if (okButton_)
        okButton_->setEnabled(true);
}

// Puts a copy in the working list and leaves the original where it was, so the same type can be
// picked again. The copy keeps the row type, by which onOKButton recognises new choices.
void AddFilterDlg::addToFilter(QListWidgetItem* item)
{
    auto* row = new QListWidgetItem(item->text(), nullptr, item->type());
    row->setFlags(Qt::ItemIsSelectable);
    row->setData(Qt::UserRole, item->data(Qt::UserRole));
    addListWidget_->addItem(row);
    // Deselecting matters for addAndClose: onAddButton runs right after it and would otherwise add
    // a selected row a second time.
    item->setSelected(false);
    addListWidget_->scrollToItem(row);
}

// Collects the selected rows of both lists, visual ones first and each list in its displayed
// order, which becomes the order in which they are added to the filter.
void AddFilterDlg::onAddButton()
{
    for (FilterElementListWidget* list : {visualListWidget_, propertyBasedListWidget_}) {
        for (int r = 0; r < list->count(); ++r) {
            if (list->item(r)->isSelected())
                addToFilter(list->item(r));
        }
    }
    visualListWidget_->clearSelection();
    propertyBasedListWidget_->clearSelection();
    okButton_->setEnabled(true);
}

void AddFilterDlg::visualElementDoubleClicked(QListWidgetItem* item)
{
    // A double click with Ctrl held can end with the row deselected, and then nothing happens.
    // Otherwise OK takes the whole selection, not just this row.
    if (item && item->isSelected())
        onOKButton();
}

void AddFilterDlg::propertyBasedElementDoubleClicked(QListWidgetItem* item)
{
    if (item && item->isSelected())
        onOKButton();
}

void AddFilterDlg::addAndClose(QListWidgetItem* item)
{
    if (!item)
        return;
    // The menu can open on a row that isn't selected, so it is added explicitly; onOKButton then
    // adds whatever else is selected.
    addToFilter(item);
    onOKButton();
}

// Turns the dialog's state into its results: the two output flags and newFilter_. The dialog
// closes only if the recursion check passes.
void AddFilterDlg::onOKButton()
{
    onAddButton();
    screenExtentOut_ = screenRadio_->isChecked();
    filterSpecificOut_ = filterSpecificRadio_->isChecked();
    newFilter_.setUnion(unionRadio_->isChecked());
    // Rows of elements the filter already holds go: its own first, then types chosen before a
    // refused OK.
    for (int i = 0; i < newFilter_.getNumberOfElements(); ++i) {
        const QString name = newFilter_.getIRangeElement(i)->getName();
        int found = -1;
        // Each element of the filter strikes out at most one row. With an existing Z and another Z
        // just picked, the elementRow goes first and the new one is left to be added.
        for (int r = 0; r < addListWidget_->count() && found < 0; ++r) {
            if (addListWidget_->item(r)->type() == elementRow && addListWidget_->item(r)->text() == name)
                found = r;
        }
        // After a refused OK, newFilter_ already holds the types added then, while their rows are
        // still listed as new. They are found here by name alone, so a second OK doesn't add them
        // again.
        for (int r = 0; r < addListWidget_->count() && found < 0; ++r) {
            if (addListWidget_->item(r)->text() == name)
                found = r;
        }
        // takeItem gives up ownership of the row, so it has to be deleted here.
        if (found >= 0)
            delete addListWidget_->takeItem(found);
    }
    for (int r = 0; r < addListWidget_->count(); ++r) {
        const QListWidgetItem* row = addListWidget_->item(r);
        if (row->type() == visualRow || row->type() == propertyRow)
            newFilter_.addElement(row->text(), row->text());
    }
    // Only a named range can come back to itself through a named-range element.
    const QString name = newFilter_.getName();
    // Checked after the additions, since one of them may close the loop: a range named A gets the
    // named range B, whose own elements lead back to A.
    if (newFilter_.getIRange() && !name.isEmpty() && newFilter_.getIRange()->recursionCheck(name)) {
        QMessageBox::warning(this, kelvor::Application::getDialogTitle(),
                             QStringLiteral("This would create a recursively named range!\n"
                                            "Remove the named range element causing recursion,\n"
                                            "or rename the range."),
                             QMessageBox::Ok);
        // Leaves without accept(), so the dialog stays open with newFilter_ as built so far.
        return;
    }
    accept();
}

} // namespace kelvorxd
