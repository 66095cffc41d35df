// The "Plot Item List" control set of the plot panes.
#include "guilib/src/controlsetitemlist.h"

#include "guilib/src/addfilterdlg.h"
#include "guilib/src/addplotitemdlg.h"
#include "guilib/src/attributedialog.h"
#include "guilib/src/plotdisplay.h"
#include "guilib/src/plotitemattributes.h"
#include "guilib/src/plotitemwidget.h"
#include "guilib/src/plotmodule.h"
#include "guilib/src/plotoptionstabs.h"
#include "guilib/src/plotpage.h"

#include "drawitem/src/plotitem.h"
#include "drawitem/src/plotitemregistry.h"
#include "guiengine/src/claimprogram.h"
#include "plugshape/include/irangeelement.h"
#include "viewframe/src/clipbox.h"
#include "viewframe/src/cutplaneinformation.h"
#include "viewframe/src/guirange.h"
#include "viewframe/src/guirangeelement.h"
#include "viewframe/src/view.h"
#include "viewgrund/src/application.h"
#include "viewgrund/src/optionsdialog.h"

#include <QtCore/QMimeData>
#include <QtCore/QPointer>
#include <QtCore/QSettings>
#include <QtCore/QTimer>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace kelvorxd {

// While these are empty, the dialogs run through exec. A function set here takes over: it receives
// the dialog, may fill in its fields, and must return a QDialog result code, because the callers
// compare it with QDialog::Accepted.
std::function<int(AddPlotItemDlg&)> ControlSetItemList::addItemDialogRunner_;
std::function<int(AddFilterDlg&)> ControlSetItemList::filterDialogRunner_;

namespace {

// The busy cursor over the application for the life of the object.
struct ItemBusyCursor {
    // Qt keeps override cursors on a stack, so each set needs exactly one restore. Tying the pair
    // to the object's life covers every way out of the block, and the deleted copies prevent a
    // second restore.
    ItemBusyCursor() { QGuiApplication::setOverrideCursor(Qt::BusyCursor); }
    ~ItemBusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    ItemBusyCursor(const ItemBusyCursor&) = delete;
    ItemBusyCursor& operator=(const ItemBusyCursor&) = delete;
};

template <typename Dialog>
int runDialog(Dialog& dialog, const std::function<int(Dialog&)>& runner)
{
    return runner ? runner(dialog) : dialog.exec();
}

} // namespace

// Stacks the caption over a frame that holds the tool row, the trees, the "Attributes" title and
// the attribute panels. Both stacks start empty; add puts one tree and one attribute panel into
// them per page. The tools then act on whichever tree is on top, found through currentTree, and
// updateToolButtons keeps their enabled state in step with selection, focus and clipboard.
ControlSetItemList::ControlSetItemList(QWidget* parent, const QString& owner)
    : kelvor::ControlSet(parent, owner, true)
{
    auto* outer = new QVBoxLayout;
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    contentLayout()->addLayout(outer);
    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::NoFrame);
    frame->setContentsMargins(0, 0, 0, 0);
    frameLayout_ = new QVBoxLayout(frame);
    frameLayout_->setSpacing(0);
    frameLayout_->setContentsMargins(0, 0, 0, 0);
    caption_ = new kelvor::ControlSetCaption(QStringLiteral("Plot Item List"));

    auto* tools = new QHBoxLayout;
    tools->setSpacing(0);
    tools->setContentsMargins(0, 0, 0, 0);
    frameLayout_->addLayout(tools);
    // The tool row already belongs to the frame's layout, so addWidget makes the frame the parent
    // of each button, which makeToolButton creates without one.
    const auto tool = [tools](const char* icon, const char* tip) {
        const QString picture = QString::fromLatin1(icon);
        QToolButton* button = makeToolButton(picture, picture, QString::fromLatin1(tip));
        tools->addWidget(button);
        return button;
    };
    tools->addSpacing(2);
    addItemTool_ = tool(":/Icons/add.svg", "Build Plot");
    // Until updateToolButtons finds favourites the button has no menu, and a click goes straight
    // to onAddItemTool.
    addItemTool_->setPopupMode(QToolButton::InstantPopup);
    connect(addItemTool_, &QToolButton::clicked, this, qOverload<>(&ControlSetItemList::onAddItemTool));
    // Rebuilds the entries just before the menu opens, so it shows the favourites as they are
    // stored at that moment.
    connect(&userDefPlotItemsMenu_, &QMenu::aboutToShow, this, &ControlSetItemList::updateToolButtons);
    tools->addSpacing(2);
    // The menu is the action's parent but does not list it yet; updateToolButtons adds it below
    // the favourites when there are some. The check mark comes from the settings, off by default.
    // Since setChecked does not emit triggered, restoring it writes nothing back.
    presetAttributesAction_ = new QAction(tr("Preset the Attributes"), &userDefPlotItemsMenu_);
    presetAttributesAction_->setCheckable(true);
    presetAttributesAction_->setChecked(
        plotDialogSettings()->value(keyToolMenuPresetAttributes_, false).toBool());
    connect(presetAttributesAction_, &QAction::triggered, this,
            &ControlSetItemList::onToolMenuPresetAttributes);
    addFilterTool_ = tool(":/Icons/filter.svg", "Build Range");
    connect(addFilterTool_, &QToolButton::clicked, this, &ControlSetItemList::onAddFilterTool);
    tools->addSpacing(2);
    deleteTool_ = tool(":/Icons/delete.svg", "Delete");
    connect(deleteTool_, &QToolButton::clicked, this, &ControlSetItemList::onDeleteTool);
    tools->addSpacing(2);
    copyTool_ = tool(":/Icons/copy.svg", "Copy");
    connect(copyTool_, &QToolButton::clicked, this, &ControlSetItemList::onCopyTool);
    tools->addSpacing(2);
    pasteTool_ = tool(":/Icons/paste.svg", "Paste");
    connect(pasteTool_, &QToolButton::clicked, this, &ControlSetItemList::onPasteTool);
    tools->addSpacing(2);
    optionsTool_ = tool(":/Icons/settingslocal.svg", "View Settings");
    connect(optionsTool_, &QToolButton::clicked, this, &ControlSetItemList::onOptionsTool);
    tools->addStretch();
    QToolButton* help = tool(":/Icons/help.svg", "Help");
    connect(help, &QToolButton::clicked, this, &ControlSetItemList::onHelpTool);
    tools->addSpacing(2);

    listStack_ = new QStackedWidget(frame);
    listStack_->setFrameShape(QFrame::NoFrame);
    listStack_->setFrameShadow(QFrame::Plain);

    auto* titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->setSpacing(0);
    auto* titleBack = new QWidget(frame);
    titleBack->setStyleSheet(QStringLiteral("background-color: white"));
    auto* titleLayout = new QVBoxLayout(titleBack);
    titleLayout->setContentsMargins(25, 5, 25, 0);
    titleLayout->setSpacing(0);
    auto* title = new QLabel(tr("Attributes"), titleBack);
    title->setContentsMargins(0, 0, 0, 2);
    titleLayout->addWidget(title, 0, Qt::AlignTop | Qt::AlignHCenter);
    titleRow->addWidget(titleBack, 1);

    attributeStack_ = new QStackedWidget(frame);
    attributeStack_->setFrameShape(QFrame::NoFrame);
    attributeStack_->setContentsMargins(0, 0, 1, 0);

    outer->addWidget(caption_);
    outer->addWidget(frame, 1000);
    frame->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    // The factors 3 here and 5 for the attribute stack share out the spare height: of 800 pixels,
    // about 300 go to the trees and 500 to the attributes. The 5 is repeated in expand, so change
    // both together.
    frameLayout_->addWidget(listStack_, 3);
    frameLayout_->addSpacing(3);
    frameLayout_->addLayout(titleRow);
    frameLayout_->addWidget(attributeStack_, 5);
    outer->addStretch();
    caption_->show();
    listStack_->show();
    attributeStack_->show();
    setStretch(1000);

    // Whether pasting is possible depends on the clipboard, which can change without any event in
    // the tree.
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this,
            &ControlSetItemList::updateToolButtons);
    // The first update waits for the event loop, after construction has finished. With this object
    // as context, the call is dropped if the control set is destroyed before then.
    QTimer::singleShot(1, this, &ControlSetItemList::updateToolButtons);
}

ControlSetItemList::~ControlSetItemList()
{
    // actions() returns the list by value, so removing entries does not disturb the loop. The menu
    // is a member and is destroyed after this body; it is the parent of these actions, so none
    // outlives it.
    for (QAction* action : userDefPlotItemsMenu_.actions()) {
        userDefPlotItemsMenu_.removeAction(action);
        action->deleteLater();
    }
    presetAttributesAction_ = nullptr;
}

QString ControlSetItemList::getCaption() const { return caption_ ? caption_->text() : QString(); }

QIcon ControlSetItemList::getIcon() const
{
    QIcon icon;
    icon.addFile(QStringLiteral(":/Icons/plotitems.svg"), QSize(), QIcon::Normal, QIcon::On);
    icon.addFile(QStringLiteral(":/Icons/plotitems.svg"), QSize(), QIcon::Normal, QIcon::Off);
    return icon;
}

QToolButton* ControlSetItemList::makeToolButton(const QString& activePNG, const QString& normalPNG,
                                                const QString& toolTip)
{
    auto* button = new QToolButton;
    QIcon icon;
    icon.addFile(activePNG, QSize(), QIcon::Active, QIcon::Off);
    icon.addFile(normalPNG, QSize(), QIcon::Normal, QIcon::Off);
    button->setIcon(icon);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setAutoRaise(true);
    button->setToolTip(toolTip);
    button->setCheckable(false);
    button->setChecked(false);
    // The copy, paste and delete tools act only while the tree has the keyboard focus. A button
    // that took the focus on a click would make its own handler return without doing anything.
    button->setFocusPolicy(Qt::NoFocus);
    // The icon grows with the application font at 125 percent of its height, in whole pixels and
    // with 16 as the minimum: a height of 20 gives 25, while a height of 12 gives 15 and is raised
    // to 16.
    const int side = std::max(16, QFontMetrics(QApplication::font()).height() * 125 / 100);
    button->setIconSize(QSize(side, side));
    return button;
}

// Creates the page's attribute panel and tree and wires them to each other. Commands from the tree
// go to this control set, which also serves the tool buttons; selection signals go directly to the
// page's own panel, so trees of different pages do not overwrite each other's attributes. A null
// page is ignored.
void ControlSetItemList::add(PlotPage* page)
{
    if (!page)
        return;
    auto* panel = new PlotItemAttributes(attributeStack_);
    attributeStack_->addWidget(panel);
    // The qualified name calls QWidget's show, whatever show the panel class itself may declare.
    panel->QWidget::show();
    // Activating a page brings its panel to the front, and the panel is deleted once the page has
    // gone, so the stack keeps no panel for a dead page.
    connect(page, &PlotPage::hasBeenActivated, panel, &PlotItemAttributes::bringToTop);
    connect(page, &QObject::destroyed, panel, &QObject::deleteLater);

    // The tree is created without a parent; adding it to the stack gives it one and passes
    // ownership.
    auto* tree = new PlotItemWidget(nullptr, page);
    listStack_->addWidget(tree);
    listStack_->show();

    connect(tree, &QTreeWidget::itemSelectionChanged, this, &ControlSetItemList::updateToolButtons);
    connect(tree, &PlotItemWidget::focusChanged, this, &ControlSetItemList::updateToolButtons);
    connect(tree, qOverload<>(&PlotItemWidget::cmdAddPlotItem), this,
            qOverload<>(&ControlSetItemList::onAddItemTool));
    // In the overloads with a bool pointer the receiver reports back through the flag, so the
    // sender can tell that the command was carried out.
    connect(tree, qOverload<bool*>(&PlotItemWidget::cmdAddPlotItem), this,
            qOverload<bool*>(&ControlSetItemList::onAddItemTool));
    connect(tree, &PlotItemWidget::cmdAddRangeElement, this, &ControlSetItemList::onAddFilterTool);
    connect(tree, qOverload<>(&PlotItemWidget::cmdSetAttributes), this,
            qOverload<>(&ControlSetItemList::onSetAttributes));
    connect(tree, qOverload<bool*>(&PlotItemWidget::cmdSetAttributes), this,
            qOverload<bool*>(&ControlSetItemList::onSetAttributes));
    connect(tree, &PlotItemWidget::cmdCut, this, &ControlSetItemList::onCutTool);
    connect(tree, &PlotItemWidget::cmdCopy, this, &ControlSetItemList::onCopyTool);
    connect(tree, &PlotItemWidget::cmdPaste, this, &ControlSetItemList::onPasteTool);
    connect(tree, &PlotItemWidget::cmdDelete, this, &ControlSetItemList::onDeleteTool);

    connect(tree, &PlotItemWidget::showPlotItemAttributes, panel,
            &PlotItemAttributes::displayPlotItemAttributes);
#if KELVOR_DIM == 3
    // Cut planes and clip boxes are selectable in the three-dimensional build only, so these
    // signals are connected under the same condition as the copy cases in onCopyTool.
    connect(tree, &PlotItemWidget::cutPlaneSelected, panel, &PlotItemAttributes::displayCutPlaneAttributes);
    connect(tree, &PlotItemWidget::clipBoxSelected, panel, &PlotItemAttributes::displayClipBoxAttributes);
#endif
    connect(tree, &PlotItemWidget::rangeSelected, panel, &PlotItemAttributes::displayFilterAttributes);
    connect(tree, &PlotItemWidget::rangeElementSelected, panel,
            &PlotItemAttributes::displayFilterElementAttributes);
    connect(tree, &PlotItemWidget::legendSelected, panel, &PlotItemAttributes::displayLegendAttributes);
    connect(tree, &PlotItemWidget::nothingSelected, panel, &PlotItemAttributes::displayNoAttributes);
}

// An empty stack has no current widget, and the cast then yields null. Callers must expect null
// whenever no page has been added.
PlotItemWidget* ControlSetItemList::currentTree() const
{
    return listStack_ ? qobject_cast<PlotItemWidget*>(listStack_->currentWidget()) : nullptr;
}

// Returns a row only when exactly one is selected. None or several give null, which the tools
// treat as having no target.
QTreeWidgetItem* ControlSetItemList::singleSelection(const PlotItemWidget* tree) const
{
    if (!tree)
        return nullptr;
    const QList<QTreeWidgetItem*> selected = tree->selectedItems();
    return selected.size() == 1 ? selected.first() : nullptr;
}

// Adds one item through the global module and selects it in the current tree. Nothing happens
// without a module or prototype, and nothing is selected if the module returns no item. The index
// -1 stands for the item itself rather than one of its range elements.
void ControlSetItemList::addThroughModule(const PlotItem* prototype, bool preset)
{
    PlotModule* module = PlotModule::global_;
    if (!module || !prototype)
        return;
    PlotItem* item = module->addPlotItem(prototype, prototype->getType(), preset);
    if (item)
        if (PlotItemWidget* tree = currentTree())
            tree->selectPlotItem(item, -1, false);
}

// --- Tools

void ControlSetItemList::onAddItemTool()
{
    {
        // The inner block ends the dialog's life before updateToolButtons reads the favourites
        // again, which happens after a cancelled dialog too.
        AddPlotItemDlg dialog(this, tr("Build Plot"));
        if (runDialog(dialog, addItemDialogRunner_) == QDialog::Accepted) {
            // A working copy: prototypes that match items already on the page are struck out
            // below, and whatever remains is new and gets added.
            std::vector<const PlotItem*> prototypes = dialog.addPlotItems_;
            PlotItemWidget* tree = currentTree();
            // The page's items the dialog listed, in its order: an entry without a prototype
            // left checked loses its own item only, not every item of its type.
            QList<QPointer<PlotItem>> listed;
            // Items with an empty tree name are left out so that this list can line up with the
            // dialog's. The QPointers turn null if an item is destroyed in the meantime.
            if (PlotPage* page = PlotPage::lastActive_; page && page->getDisplay())
                for (int i = 0; i < page->getDisplay()->size(); ++i)
                    if (PlotItem* item = page->getDisplay()->get(i); item && !item->treeEntry().name_.isEmpty())
                        listed << item;
            // Entries are paired with items by index, which makes sense only if both lists have
            // the same length. Otherwise the removal falls back on the tree, which looks the item
            // up from the entry.
            const bool byItem = listed.size() == dialog.initialPIList_.size();
            QList<QPointer<PlotItem>> unwanted;
            // Each prototype left checked stands for one item of its type already on the page.
            for (int i = 0; i < dialog.initialPIList_.size(); ++i) {
                const PlotItem::Entry2& entry = dialog.initialPIList_[i];
                // Example: the page holds types X, X, Y and the dialog returns X, Y, Z. The first
                // entry uses up X, the second finds none left and marks the second item as
                // unwanted, and the third uses up Y. Z remains and is added.
                const auto kept = std::find_if(prototypes.begin(), prototypes.end(),
                                               [&entry](const PlotItem* p) {
                                                   return p && p->getPluginName() == entry.id_;
                                               });
                if (kept != prototypes.end())
                    prototypes.erase(kept);
                else if (byItem)
                    unwanted << listed[i];
                else if (tree)
                    tree->deletePlotItem(entry);
            }
            // Removal waits until the matching is done, because listed is still being read by
            // index in the loop. The null test skips items that vanished along with an earlier
            // one.
            if (PlotPage* page = PlotPage::lastActive_)
                for (const QPointer<PlotItem>& item : std::as_const(unwanted))
                    if (item)
                        page->remove(item);
            // Counted after the matches were struck out: presetting applies when exactly one new
            // item is to be added, however many entries stayed checked.
            const bool preset = prototypes.size() == 1 && dialog.presetAttributesButton_ &&
                                dialog.presetAttributesButton_->isChecked();
            // Takes the result of each add in turn, so at most one item is selected at the end,
            // the one added last.
            PlotItem* last = nullptr;
            if (PlotModule* module = PlotModule::global_)
                for (const PlotItem* prototype : prototypes)
                    if (prototype)
                        last = module->addPlotItem(prototype, prototype->getType(), preset);
            if (last)
                if (PlotItemWidget* current = currentTree())
                    current->selectPlotItem(last, -1, false);
        }
    }
    updateToolButtons();
}

void ControlSetItemList::onAddItemTool(bool* handled)
{
    // A null flag or one already set means there is nothing to do here, which keeps a command from
    // running twice. The flag is set even if the user cancels the dialog, since the command has
    // been dealt with.
    if (handled && !*handled) {
        onAddItemTool();
        *handled = true;
    }
}

void ControlSetItemList::onSetAttributes()
{
    // Attributes are edited for one item at a time, so several selected rows open no dialog.
    PlotItem* item = PlotItemWidget::plotItemOf(singleSelection(currentTree()));
    if (!item)
        return;
    AttributeDialog dialog(this, item, false);
    if (PlotModule::attributeDialogRunner_)
        PlotModule::attributeDialogRunner_(dialog);
    else
        dialog.exec();
}

void ControlSetItemList::onSetAttributes(bool* handled)
{
    if (handled && !*handled) {
        onSetAttributes();
        *handled = true;
    }
}

// Lets the user extend the range of the selected item. The dialog works on its own copy,
// newFilter_; after acceptance the settings and the additional elements are carried over to the
// item's range, and then the page and the tree are refreshed.
void ControlSetItemList::onAddFilterTool()
{
    PlotItemWidget* tree = currentTree();
    PlotItem* item = PlotItemWidget::plotItemOf(singleSelection(tree));
    GuiRange* range = item ? item->getRange() : nullptr;
    if (!range)
        return;
    // The dialog speaks of a screen extent where the range speaks of an extent model, so the value
    // is inverted here and again when it is stored: a range with the extent model on is passed as
    // false, and an unchanged false turns it on again.
    AddFilterDlg dialog(this, item, !range->isExtentModel(), range->isRenderModeSpecific());
    if (runDialog(dialog, filterDialogRunner_) != QDialog::Accepted)
        return;
    range->setRenderModeSpecific(dialog.filterSpecificOut_);
    range->setExtentModel(!dialog.screenExtentOut_);
    if (dialog.newFilter_.getUnion() != range->getUnion())
        range->setUnion(dialog.newFilter_.getUnion());

    PlotPage* page = PlotPage::lastActive_;
    if (!page)
        return;
    // Elements up to the old count are those the range already has; the new ones follow. With 2
    // before and 4 in the dialog, the loop handles indices 2 and 3. An equal count adds nothing,
    // but the settings above still apply.
    const int oldCount = range->getNumberOfElements();
    const int newCount = dialog.newFilter_.getNumberOfElements();
    int lastIndex = -1;
    for (int e = oldCount; e < newCount; ++e) {
        const IRangeElement* source = dialog.newFilter_.getIRangeElement(e);
        if (!source)
            continue;
        const QString name = source->getName();
        // An element the range refuses is skipped and the remaining ones are still tried.
        if (!range->addElement(name, name))
            continue;
        lastIndex = e;
        // addElement appends, so the new element is the last one in the range.
        IRangeElement* element = range->getIRangeElement(range->getNumberOfElements() - 1);
        const GuiRangeElementRegistry* registry = GuiRangeElementRegistry::global_;
        // This object is needed just to work out the default values of the new element. It stays
        // null without a registry, and the element then keeps the values it was created with.
        GuiRangeElement* twin = registry && element ? registry->create(element, tree) : nullptr;
        if (twin) {
            if (twin->usesDefaultButton()) {
                // The claim lives until the end of this block and so covers the whole calculation,
                // which uses its program.
                const ClaimProgram claim;
                twin->calculateDefault(page->getView(), claim.program(), dialog.screenExtentOut_);
            }
            twin->deleteLater();
        }
        if (element)
            element->setNot(true);
    }
    item->regenerateRequired();
    page->update();
    // The tree is rebuilt before the selection, since a new element needs its row before it can be
    // selected. The last argument below is true when the dialog held more than one new element.
    tree->regenerate();
    if (lastIndex >= 0)
        tree->selectPlotItem(item, lastIndex, newCount - oldCount > 1);
}

void ControlSetItemList::onCutTool()
{
    // Copying comes first because it reads the row that deletion removes. Both steps check focus
    // and selection themselves. Ranges, legends, planes and clip boxes are copied but stay in
    // place, as onDeleteTool has no case for them.
    onCopyTool();
    onDeleteTool();
}

void ControlSetItemList::onCopyTool()
{
    PlotItemWidget* tree = currentTree();
    QTreeWidgetItem* row = singleSelection(tree);
    // A missing tree also gives a null row, so this test protects the call to hasFocus.
    if (!row || !tree->hasFocus())
        return;
    // The row type selects the matching copy method, and thereby the kind of clipboard data that
    // onPasteTool later recognises by its format.
    switch (row->type()) {
    case PlotItemWidget::PlotItem:
        tree->copyPlotItem(row);
        break;
#if KELVOR_DIM == 3
    case PlotItemWidget::Plane:
        tree->copyPlane(row);
        break;
    case PlotItemWidget::ClipBox:
        tree->copyClipBox(row);
        break;
#endif
    case PlotItemWidget::Range:
        tree->copyRange(row);
        break;
    case PlotItemWidget::RangeElement:
        tree->copyRangeElement(row);
        break;
    case PlotItemWidget::Legend:
        tree->copyLegend(row);
        break;
    default:
        break;
    }
}

void ControlSetItemList::onPasteTool()
{
    PlotItemWidget* tree = currentTree();
    if (!tree || !tree->hasFocus())
        return;
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (!data)
        return;
    // Plot items and legends are pasted without regard to the selected row. The other four kinds
    // need the item of a single selected row, and that item must use the feature in question;
    // otherwise the paste is ignored.
    QTreeWidgetItem* row = singleSelection(tree);
    const PlotItem* item = PlotItemWidget::plotItemOf(row);
    using Tree = PlotItemWidget;
    // The formats are tested in this order and the first match decides, so data offering several
    // formats is pasted as one kind.
    if (data->hasFormat(Tree::plotItemDataType_)) {
        tree->pastePlotItem(data);
    } else if (data->hasFormat(Tree::planeDataType_)) {
        if (item && item->usesCutPlane())
            tree->pasteCutPlane(row, data);
    } else if (data->hasFormat(Tree::clipBoxDataType_)) {
        if (item && item->usesClipBox())
            tree->pasteClipBox(row, data);
    } else if (data->hasFormat(Tree::rangeDataType_)) {
        if (item && item->usesRange())
            tree->pasteRange(row, data);
    } else if (data->hasFormat(Tree::rangeElementDataType_)) {
        if (item && item->usesRange())
            tree->pasteRangeElement(row, data);
    } else if (data->hasFormat(Tree::legendDataType_)) {
        tree->pasteLegend(data);
    }
}

void ControlSetItemList::onDeleteTool()
{
    PlotItemWidget* tree = currentTree();
    if (!tree || !tree->hasFocus())
        return;
    const QList<QTreeWidgetItem*> selected = tree->selectedItems();
    if (selected.isEmpty())
        return;
    // The first selected row decides for the whole selection, which is then passed on complete.
    // Rows of other types are not deleted. The empty test above is what allows first() here.
    switch (selected.first()->type()) {
    case PlotItemWidget::RangeElement:
        tree->deleteRangeElements(selected);
        break;
    case PlotItemWidget::PlotItem:
        tree->deletePlotItems(selected);
        break;
    default:
        break;
    }
}

void ControlSetItemList::onOptionsTool()
{
    kelvor::OptionsDialog dialog(this);
    dialog.addTab(new DisplayOptionsTab(true, false, PlotModule::lastActive()));
    dialog.setHelp(QStringLiteral("ui/doc/options.html#display"));
    // A runner, when set, takes the place of exec and must finish with the dialog before
    // returning, as the dialog is a local object.
    if (PlotPage::optionsRunner_)
        PlotPage::optionsRunner_(&dialog);
    else
        dialog.exec();
}

void ControlSetItemList::onHelpTool()
{
    if (kelvor::Application* app = kelvor::Application::global_)
        app->showContextHelp(QStringLiteral("ui/doc/viewscontrolpanel_pi.html"), QString(), QString());
}

// Rebuilds the favourites menu and sets the enabled state of four tools. It runs on many signals,
// so it must give the same result however often it is called.
void ControlSetItemList::updateToolButtons()
{
    if (addItemTool_) {
        for (QAction* action : userDefPlotItemsMenu_.actions()) {
            // The preset action is kept and merely moved, because it holds the check mark and the
            // connection made in the constructor.
            if (action == presetAttributesAction_ || action->isSeparator())
                continue;
            userDefPlotItemsMenu_.removeAction(action);
            // Deletion is deferred because a favourite may still be emitting triggered: adding its
            // item changes the tree selection, and that signal leads back here.
            action->deleteLater();
        }
        // Separators go too, so the menu reads the same after every rebuild.
        for (QAction* action : userDefPlotItemsMenu_.actions())
            if (action->isSeparator()) {
                userDefPlotItemsMenu_.removeAction(action);
                action->deleteLater();
            }
        // Taken out as well, so that it can be added again below the new favourites and the
        // separator, and does not remain in the menu when there are none.
        userDefPlotItemsMenu_.removeAction(presetAttributesAction_);

        QList<std::pair<QString, QString>> favourites = AddPlotItemDlg::getUserDefPlotItemList();
        // Sorts without regard to case; the stable sort keeps names that differ in case alone in
        // their stored order. The list beta, Alpha, alpha becomes Alpha, alpha, beta.
        std::stable_sort(favourites.begin(), favourites.end(), [](const auto& a, const auto& b) {
            return a.first.toLower() < b.first.toLower();
        });
        if (!favourites.isEmpty()) {
            for (const auto& [text, key] : std::as_const(favourites)) {
                QAction* action = userDefPlotItemsMenu_.addAction(text);
                // The key travels with the action and is what addPlotItemTriggered uses to find
                // the prototype; the visible text serves display and sorting.
                action->setData(key);
                connect(action, &QAction::triggered, this, &ControlSetItemList::addPlotItemTriggered);
            }
            userDefPlotItemsMenu_.addSeparator();
            userDefPlotItemsMenu_.addAction(presetAttributesAction_);
            addItemTool_->setMenu(&userDefPlotItemsMenu_);
            // This mode splits the button: its main part still opens the dialog through
            // onAddItemTool, and the arrow opens the favourites.
            addItemTool_->setPopupMode(QToolButton::MenuButtonPopup);
        } else {
            addItemTool_->setMenu(nullptr);
            addItemTool_->setPopupMode(QToolButton::InstantPopup);
        }
        // A style change makes the button lay out its arrow again.
        addItemTool_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        addItemTool_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    }

    const PlotItemWidget* tree = currentTree();
    // Without a tree all four tools are disabled. With one, the tree answers for its own selection
    // and, for pasting, the clipboard.
    addFilterTool_->setEnabled(tree && tree->usesRange());
    deleteTool_->setEnabled(tree && tree->canDelete());
    copyTool_->setEnabled(tree && tree->canCopy());
    pasteTool_->setEnabled(tree && tree->canPaste());
}

void ControlSetItemList::addPlotItemTriggered()
{
    // sender() is set only while a signal is being delivered, so a direct call of this slot finds
    // no action and returns.
    const auto* action = qobject_cast<const QAction*>(sender());
    if (!action)
        return;
    const QString key = action->data().toString();
    if (key.isEmpty())
        return;
    const PlotItemRegistry* registry = PlotItemRegistry::instance();
    const PlotItem* prototype = registry ? registry->find(key) : nullptr;
    // The prototype found must carry the requested plugin name, apart from case. A favourite whose
    // plugin is not registered therefore adds nothing instead of some other item.
    if (!prototype || prototype->getPluginName().compare(key, Qt::CaseInsensitive) != 0)
        return;
    // Declared after the early returns, so the cursor changes only when an item is really added,
    // and it is restored when the slot ends.
    const ItemBusyCursor busy;
    addThroughModule(prototype, presetAttributesAction_ && presetAttributesAction_->isChecked());
}

void ControlSetItemList::onToolMenuPresetAttributes()
{
    // Stored under the key the constructor reads, so the choice carries over to item lists created
    // later.
    plotDialogSettings()->setValue(keyToolMenuPresetAttributes_, presetAttributesAction_->isChecked());
}

void ControlSetItemList::expand(bool on)
{
    // With factor 0 the attribute stack gets no share of the spare height while the trees keep
    // their 3, so the trees grow. Turning it off restores the constructor's 5 and 1000.
    frameLayout_->setStretchFactor(attributeStack_, on ? 0 : 5);
    setStretch(on ? 0 : 1000);
}

void ControlSetItemList::focusOnLastAdded()
{
    PlotItemWidget* tree = currentTree();
    if (!tree)
        return;
    // Takes the second row from the end: with 4 top-level rows that is index 2. With fewer than 2
    // rows the index is negative, topLevelItem returns null, and the selection stays as it is.
    QTreeWidgetItem* last = tree->topLevelItem(tree->topLevelItemCount() - 2);
    if (last && !last->isSelected()) {
        // Clearing first leaves this row as the single selection, which the tools relying on
        // singleSelection require.
        tree->clearSelection();
        last->setSelected(true);
    }
}

void ControlSetItemList::keyReleaseEvent(QKeyEvent* event)
{
    // The modifiers must be exactly Ctrl, so Ctrl+Shift+C goes to the base class, as does a key
    // whose action the tree does not allow at the moment. Handled keys are accepted and return
    // early, so that they are not processed again further up.
    if (const PlotItemWidget* tree = currentTree(); tree && event->modifiers() == Qt::ControlModifier) {
        if (event->key() == Qt::Key_C && tree->canCopy()) {
            onCopyTool();
            event->accept();
            return;
        }
        if (event->key() == Qt::Key_V && tree->canPaste()) {
            onPasteTool();
            event->accept();
            return;
        }
    }
    kelvor::ControlSet::keyReleaseEvent(event);
}

} // namespace kelvorxd
