// The control sets of the Model pane's "Model Objects" panel: the objects tree with its
// attribute panel, the range tool lists and the colour labels.
#include "guilib/src/modelcontrolsets.h"

#include "guilib/src/kelvorapplication.h"
#include "guilib/src/modelfilterdialog.h"
#include "guilib/src/modelpage.h"
#include "guilib/src/modelplotitemwidget.h"
#include "guilib/src/selectionlistwidget.h"

#include "drawitem/src/plotitem.h"
#include "viewframe/src/clipbox.h"
#include "viewframe/src/cutplaneinformation.h"
#include "viewgrund/src/application.h"
#include "viewshape/src/display.h"
#include "viewshape/src/interactivetargetmanipulate.h"

#include <QtCore/QTimer>
#include <QtGui/QPixmap>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace kelvorxd {

namespace {

// The icon of the three sets: a pane picture for the on and off states.
QIcon modelSetIcon()
{
    // The files differ only in their On and Off state, so a checkable widget that shows this icon
    // swaps the picture by itself.
    QIcon icon;
    icon.addFile(QStringLiteral(":/guimodule/Icons/viewpane_on.png"), QSize(), QIcon::Normal, QIcon::On);
    icon.addFile(QStringLiteral(":/guimodule/Icons/viewpane_off.png"), QSize(), QIcon::Normal, QIcon::Off);
    return icon;
}

// A body frame with its vertical layout and the tool strip on top (2 pixels, a stretch, then
// what the caller adds, then 2 pixels); answers the strip's layout, before its closing space.
QHBoxLayout* makeModelSetBody(QWidget* inner, QFrame** body, QVBoxLayout** bodyLayout)
{
    *body = new QFrame(inner);
    (*body)->setAutoFillBackground(true);
    (*body)->setContentsMargins(0, 0, 0, 0);
    *bodyLayout = new QVBoxLayout(*body);
    (*bodyLayout)->setSpacing(0);
    (*bodyLayout)->setContentsMargins(0, 0, 0, 0);
    // Made without a parent: bodyLayout is already installed on the body, so adding the strip to
    // it also gives the body ownership.
    auto* strip = new QFrame;
    strip->setBackgroundRole(QPalette::Window);
    strip->setAutoFillBackground(true);
    (*bodyLayout)->addWidget(strip);
    auto* stripLayout = new QHBoxLayout(strip);
    stripLayout->setSpacing(0);
    stripLayout->setContentsMargins(0, 0, 0, 1);
    stripLayout->addSpacing(2);
    // The stretch takes the free width, so whatever the caller adds afterwards sits at the right
    // edge.
    stripLayout->addStretch();
    return stripLayout;
}

} // namespace

// ---- ControlSetModelObjects ----

ControlSetModelObjects::ControlSetModelObjects(DisplayModule* displayModule, QWidget* parent,
                                               const QString& owner)
    // The set makes its own caption row ("Objects"), so the base makes none.
    : kelvor::ControlSet(parent, owner, false), displayModule_(displayModule)
{
    QVBoxLayout* outer = contentLayout();
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->setAlignment(Qt::AlignTop);
    setStretch(1000);

    QFrame* body = nullptr;
    QVBoxLayout* bodyLayout = nullptr;
    QHBoxLayout* strip = makeModelSetBody(this, &body, &bodyLayout);
    // The button has no parent yet; adding it to the strip's layout hands it to the strip frame,
    // which then deletes it.
    QToolButton* help = makeToolButton(QStringLiteral(":/Icons/help_get_on.png"),
                                       QStringLiteral(":/Icons/help_get_off.png"), QStringLiteral("Help"));
    connect(help, &QToolButton::clicked, this, &ControlSetModelObjects::onHelpTool);
    strip->addWidget(help);
    strip->addSpacing(2);

    modelPlotItemWidget_ = new ModelPlotItemWidget(this);
    // Factors 5 here and 8 for the attribute stack below share the spare height, so of 130 spare
    // pixels the tree gets about 50 and the attributes about 80.
    bodyLayout->addWidget(modelPlotItemWidget_, 5);
    bodyLayout->addSpacing(3);

    auto* titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->setSpacing(0);
    auto* titleBox = new QWidget;
    titleBox->setStyleSheet(QStringLiteral("background-color: white"));
    auto* titleLayout = new QVBoxLayout(titleBox);
    titleLayout->setContentsMargins(25, 2, 25, 0);
    titleLayout->setSpacing(0);
    attLabel_ = new QLabel(QStringLiteral("Attributes"));
    attLabel_->setContentsMargins(0, 0, 0, 3);
    titleLayout->addWidget(attLabel_, 0, Qt::AlignTop | Qt::AlignHCenter);
    titleRow->addWidget(titleBox, 1);
    bodyLayout->addLayout(titleRow);

    auto* stack = new QStackedWidget;
    stack->setFrameStyle(QFrame::NoFrame);
    stack->setContentsMargins(0, 0, 1, 0);
    stack->setStyleSheet(QStringLiteral("QStackedWidget { background-color: white; }"));
    bodyLayout->addWidget(stack, 8);
    // The attribute panel is the stack's one page. Selections change what the panel displays, not
    // which page is current.
    modelPlotItemAttributes_ = new ModelPlotItemAttributes(stack);
    stack->addWidget(modelPlotItemAttributes_);
    modelPlotItemAttributes_->show();

    ModelPlotItemWidget* tree = modelPlotItemWidget_;
    ModelPlotItemAttributes* panel = modelPlotItemAttributes_;
    // Each selection signal of the tree goes to two receivers: the panel, which shows the
    // attributes, and this set, which writes the title. A new kind of selection needs both
    // connections, or title and content drift apart.
    connect(tree, &ModelPlotItemWidget::axesSelected, panel, &ModelPlotItemAttributes::displayAxesAttributes);
    connect(tree, &ModelPlotItemWidget::showPlotItemAttributes, panel,
            &ModelPlotItemAttributes::displayPlotItemAttributes);
#if KELVOR_DIM == 3
    connect(tree, &ModelPlotItemWidget::cutPlaneSelected, panel, &ModelPlotItemAttributes::displayCutPlaneAttributes);
    connect(tree, &ModelPlotItemWidget::clipBoxSelected, panel, &ModelPlotItemAttributes::displayClipBoxAttributes);
#endif
    connect(tree, &ModelPlotItemWidget::nothingSelected, panel, &ModelPlotItemAttributes::displayNoAttributes);
    connect(tree, &ModelPlotItemWidget::axesSelected, this, &ControlSetModelObjects::setAttributesTitleForAxes);
    connect(tree, &ModelPlotItemWidget::showPlotItemAttributes, this,
            &ControlSetModelObjects::setAttributesTitleForPlotItem);
#if KELVOR_DIM == 3
    connect(tree, &ModelPlotItemWidget::cutPlaneSelected, this, &ControlSetModelObjects::setAttributesTitleForCutPlane);
    connect(tree, &ModelPlotItemWidget::clipBoxSelected, this, &ControlSetModelObjects::setAttributesTitleForClipBox);
#endif
    connect(tree, &ModelPlotItemWidget::nothingSelected, this, &ControlSetModelObjects::setAttributesTitleForNothing);

    body->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    caption_ = new kelvor::ControlSetCaption(QStringLiteral("Objects"), this);
    outer->addWidget(caption_);
    // The caption is created after the body but added first, so it stands above it. With factor
    // 1000 against the closing stretch's 0, the body takes the spare height.
    outer->addWidget(body, 1000);
    outer->addStretch();
}

// Nothing is deleted by hand: the widgets belong to their Qt parents, and displayModule_ and view_
// are QPointers that own nothing.
ControlSetModelObjects::~ControlSetModelObjects() = default;

QString ControlSetModelObjects::getCaption() const { return caption_ ? caption_->text() : QString(); }

QIcon ControlSetModelObjects::getIcon() const { return modelSetIcon(); }

QToolButton* ControlSetModelObjects::makeToolButton(const QString& activeIcon, const QString& normalIcon,
                                                    const QString& toolTip)
{
    auto* button = new QToolButton;
    QIcon icon;
    icon.addFile(normalIcon, QSize(), QIcon::Normal);
    icon.addFile(activeIcon, QSize(), QIcon::Active);
    button->setIcon(icon);
    button->setToolTip(toolTip);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setAutoRaise(true);
    button->setCheckable(false);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// Searches all descendants of the last active display, not just its direct children, and returns
// the first match or null. The test for the tree, which the search itself doesn't use, lets
// listPlotItem and delistPlotItem use modelPlotItemWidget_ unchecked once an item is found.
// displayModule_ reads as null after the module is destroyed.
PlotItem* ControlSetModelObjects::findPlotItem(const QString& id) const
{
    if (!modelPlotItemWidget_ || !displayModule_)
        return nullptr;
    Display* display = displayModule_->lastActiveDisplay();
    if (!display)
        return nullptr;
    for (PlotItem* item : display->findChildren<PlotItem*>())
        if (item->treeEntry().id_ == id)
            return item;
    return nullptr;
}

// The tree's icon columns are refreshed by its owner after each listing and data-type change.
void ControlSetModelObjects::listPlotItem(const QString& id, int motID)
{
    // An id that matches no plot item of the last active display is ignored, and the icons aren't
    // refreshed then.
    if (PlotItem* item = findPlotItem(id)) {
        modelPlotItemWidget_->listMutExPlotItem(item, motID);
        modelPlotItemWidget_->updateIcons();
    }
}

void ControlSetModelObjects::delistPlotItem(const QString& id)
{
    if (PlotItem* item = findPlotItem(id)) {
        modelPlotItemWidget_->delist(item);
        modelPlotItemWidget_->updateIcons();
    }
}

void ControlSetModelObjects::delistAllPlotItems()
{
    if (modelPlotItemWidget_) {
        modelPlotItemWidget_->delistAll();
        modelPlotItemWidget_->updateIcons();
    }
}

void ControlSetModelObjects::onCurrentManipulateTargetChanged(InteractiveTarget* target)
{
    if (modelPlotItemWidget_)
        modelPlotItemWidget_->onCurrentManipulateTargetChanged(target);
}

void ControlSetModelObjects::onClipBoxActivated(bool active)
{
    if (modelPlotItemWidget_)
        modelPlotItemWidget_->onClipBoxActivated(active);
}

void ControlSetModelObjects::onCutPlaneActivated(bool active)
{
    if (modelPlotItemWidget_)
        modelPlotItemWidget_->onCutPlaneActivated(active);
}

#if KELVOR_DIM == 3
// Goes straight to the attribute panel, bypassing the tree's selection signals, so this call
// doesn't set the title itself.
void ControlSetModelObjects::onCutTypeChanged(CutPlaneInformation* info)
{
    if (modelPlotItemAttributes_)
        modelPlotItemAttributes_->displayCutPlaneAttributes(info);
}
#endif

void ControlSetModelObjects::onTargetDataTypeChanged(const ModelObjectType* mot, bool activate)
{
    if (modelPlotItemWidget_) {
        modelPlotItemWidget_->onTargetDataTypeChanged(mot, activate);
        modelPlotItemWidget_->updateIcons();
    }
}

// The caller owns the list. Without a tree it is left as passed in, so it should be a valid list
// beforehand.
void ControlSetModelObjects::getListedPlotItems(QList<ModelPlotItem*>* list)
{
    if (modelPlotItemWidget_)
        modelPlotItemWidget_->getListedPlotItems(list);
}

void ControlSetModelObjects::getPlotItemsByType(uint32_t type, QList<ModelPlotItem*>* list)
{
    if (modelPlotItemWidget_)
        modelPlotItemWidget_->getPlotItemsByType(type, list);
}

// Null can mean that there is no tree as well as whatever the tree answers, so callers must test
// the result.
PlotItem* ControlSetModelObjects::plotItemForDataType(const ModelObjectType* mot, bool activate)
{
    return modelPlotItemWidget_ ? modelPlotItemWidget_->plotItemForDataType(mot, activate) : nullptr;
}

void ControlSetModelObjects::clearVisualAids()
{
    if (modelPlotItemWidget_)
        modelPlotItemWidget_->clearVisualAids();
}

void ControlSetModelObjects::addVisualAidAxes(PlotItem* pi)
{
    if (modelPlotItemWidget_)
        modelPlotItemWidget_->addVisualAidAxes(pi);
}

void ControlSetModelObjects::addVisualAidCutPlane()
{
    if (modelPlotItemWidget_)
        modelPlotItemWidget_->addVisualAidCutPlane();
}

void ControlSetModelObjects::addVisualAidClipBox()
{
    if (modelPlotItemWidget_)
        modelPlotItemWidget_->addVisualAidClipBox();
}

void ControlSetModelObjects::clearVisualAidSelection()
{
    if (modelPlotItemWidget_)
        modelPlotItemWidget_->clearVisualAidSelection();
}

void ControlSetModelObjects::updateIcons()
{
    if (modelPlotItemWidget_)
        modelPlotItemWidget_->updateIcons();
}

// Wires the tree to one page: first the page's current display, then the tree's questions.
// Connections add up with each call, as none is dropped here, so call it once for a page. They end
// by themselves when the tree or the page is destroyed.
void ControlSetModelObjects::connectToPage(ModelPage* page)
{
    if (!page || !modelPlotItemWidget_)
        return;
    ModelPlotItemWidget* tree = modelPlotItemWidget_;
    tree->connectDisplay(page->currentDisplay());
    // The queries are answered at once: direct connections, the page as their context.
    connect(tree, &ModelPlotItemWidget::getInteractiveTarget, page, [page](InteractiveTarget** target) {
        if (target)
            *target = page->getInteractiveTarget();
    }, Qt::DirectConnection);
    // Direct delivery matters for the queries that pass an address to fill in: the tree can read
    // the answer as soon as its emit returns, while a queued call would write through that address
    // later.
    connect(tree, &ModelPlotItemWidget::setCurrentManipulateTarget, page, &ModelPage::setCurrentManipulateTarget,
            Qt::DirectConnection);
    connect(tree, &ModelPlotItemWidget::getManipulationTarget, page, &ModelPage::getManipulationTarget,
            Qt::DirectConnection);
    connect(tree, &ModelPlotItemWidget::getITManip, page, [page](InteractiveTargetManipulate** itManip) {
        if (itManip)
            *itManip = page->manipulateTool();
    }, Qt::DirectConnection);
    connect(tree, &ModelPlotItemWidget::getTargetDataType, page, &ModelPage::getTargetDataType,
            Qt::DirectConnection);
}

// view_ is a QPointer, so view() gives null once the view is destroyed.
void ControlSetModelObjects::setView(View* view) { view_ = view; }

void ControlSetModelObjects::onHelpTool()
{
    // The cast gives null both when there is no application object and when it is of another
    // class; the click then does nothing.
    if (auto* app = qobject_cast<KelvorApplication*>(kelvor::Application::global_))
        app->showMainHelp(QStringLiteral("ui/doc/model_pane/csobjects/csobjects.html"), QString());
}

void ControlSetModelObjects::setAttributesTitleForAxes(PlotItem*)
{
    // attLabel_ is used unchecked in these title slots because the constructor creates it before
    // it connects the tree's signals.
    attLabel_->setText(QStringLiteral("Attributes for Axes"));
}

void ControlSetModelObjects::setAttributesTitleForPlotItem(PlotItem* pi)
{
    // A null item falls back to the plain title, the same text that setAttributesTitleForNothing
    // sets.
    attLabel_->setText(pi ? QStringLiteral("Attributes for %1").arg(pi->getSpecificName())
                          : QStringLiteral("Attributes"));
}

#if KELVOR_DIM == 3
void ControlSetModelObjects::setAttributesTitleForCutPlane(CutPlaneInformation*)
{
    attLabel_->setText(QStringLiteral("Attributes for Cut Plane"));
}

void ControlSetModelObjects::setAttributesTitleForClipBox(ClipBox*)
{
    attLabel_->setText(QStringLiteral("Attributes for Clip Box"));
}
#endif

void ControlSetModelObjects::setAttributesTitleForNothing() { attLabel_->setText(QStringLiteral("Attributes")); }

// ---- ControlSetModelRange ----

ControlSetModelRange::ControlSetModelRange(DisplayModule* displayModule, QWidget* parent, const QString& owner)
    : kelvor::ControlSet(parent, owner, false), displayModule_(displayModule)
{
    QVBoxLayout* outer = contentLayout();
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    QFrame* body = nullptr;
    QVBoxLayout* bodyLayout = nullptr;
    QHBoxLayout* strip = makeModelSetBody(this, &body, &bodyLayout);
    strip->addSpacing(2);

    // Both list members are null until this call sets them through their addresses, so it must
    // come before the connections and before loadData.
    ModelFilterDialog::addRangeTools(this, bodyLayout, &visualList_, &propertyList_);
    for (QListWidget* list : {visualList_, propertyList_})
        connect(list, &QListWidget::itemDoubleClicked, this, &ControlSetModelRange::onRangeToolSelected);
    ModelFilterDialog::loadData(visualList_, propertyList_);

    body->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    caption_ = new kelvor::ControlSetCaption(QStringLiteral("Range"), this);
    outer->addWidget(caption_);
    outer->addWidget(body, 1000);
}

ControlSetModelRange::~ControlSetModelRange() = default;

QString ControlSetModelRange::getCaption() const { return caption_ ? caption_->text() : QString(); }

QIcon ControlSetModelRange::getIcon() const { return modelSetIcon(); }

void ControlSetModelRange::setView(View* view) { view_ = view; }

// Looks up the current page at the moment of the double click, so one set serves whichever page is
// current then. Without a page nothing happens.
void ControlSetModelRange::onRangeToolSelected(QListWidgetItem* item)
{
    ModelPage* page = ModelPage::current_;
    if (!page || !item)
        return;
    // Running modes are cancelled before the new tool is chosen; the other way round, the cancel
    // would come after the tool's start.
    page->cancelAllModes();
    // The row's text is what identifies the tool, so rewording a row also changes what the page
    // receives.
    page->onFilterToolSelected(item->text(), true, nullptr);
}

// ---- ControlSetColorLabels ----

ControlSetColorLabels::ControlSetColorLabels(QWidget* parent, const QString& owner)
    : kelvor::ControlSet(parent, owner, false), idleMapIt_(mapSortedByColor_.end())
{
    // The initializer sets idleMapIt_ to the map's end(), which relies on mapSortedByColor_ being
    // declared, and so constructed, before idleMapIt_.
    QVBoxLayout* outer = contentLayout();
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->setAlignment(Qt::AlignTop);

    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::NoFrame);
    frame->setBackgroundRole(QPalette::Base);
    frame->setAutoFillBackground(true);
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    listWidget_ = new QListWidget(frame);
    listWidget_->setFrameShape(QFrame::NoFrame);
    listWidget_->setSelectionMode(QAbstractItemView::NoSelection);
    // Lets the view measure one row and reuse its size for the others, which keeps long lists
    // cheap; rows must therefore stay equally high.
    listWidget_->setUniformItemSizes(true);
    frameLayout->addWidget(listWidget_);
    frame->show();

    caption_ = new kelvor::ControlSetCaption(QStringLiteral("Color Labels"), this);
    outer->addWidget(caption_);
    outer->addWidget(frame);

    // This signal drives the deferred filling. If no application object exists at construction,
    // the connection is not made later.
    if (kelvor::Application* app = kelvor::Application::global_)
        connect(app, &kelvor::Application::periodicUpdate, this, &ControlSetColorLabels::onPeriodicUpdate);
}

ControlSetColorLabels::~ControlSetColorLabels() = default;

QString ControlSetColorLabels::getCaption() const { return caption_ ? caption_->text() : QString(); }

QIcon ControlSetColorLabels::getIcon() const { return modelSetIcon(); }

// Spreads the low 8 bits by copying groups upwards and masking off the surplus: four bits, then
// pairs, then single bits. The final times 5 is x + (x << 2), which moves the upper bit of each
// pair two places up without carries. Example: 0x12 has bits 1 and 4 set; the steps give 0x12,
// 0x1002, 0x1002, and the result 0x1008 has bits 3 and 12 set. 255 gives 0x249249.
uint64_t ControlSetColorLabels::split(int value)
{
    uint64_t x = uint64_t(value) & 0xFFu;
    x = (x | x << 12) & 0x3000FFu;
    x = (x | x << 8) & 0x30F00Fu;
    x = (x | x << 4) & 0x30C30C3u;
    return (x * 5) & 0x9249249u;
}

// Builds the key by which the labels are sorted: hue decides first, and the low word orders
// colours of equal hue. Pure red (hue 0, saturation 255, value 255) gives 0x1249248; the darker
// red with value 128 adds split(127) = 0x49249 and gives 0x1292491, so it follows.
uint64_t ControlSetColorLabels::colorSortValue(const QColor& color)
{
    int h = 0;
    int s = 0;
    int v = 0;
    color.getHsv(&h, &s, &v);
    // Achromatic colours have hue -1, which as an unsigned word sorts after every hue.
    const uint64_t high = uint64_t(uint32_t(h)) << 32;
    // Darkness rather than value, so that among colours equal in hue and saturation the brighter
    // comes first: white has 0 here, black 0x249249.
    const uint64_t darkness = split(255 - v);
    // Saturation one place higher: the same steps on 2s with the masks shifted by one bit.
    uint64_t x = uint64_t(2 * (s & 0xFF));
    // After doubling, the top bit of s sits at bit 8, outside the 0xFE part; it survives as its
    // copy at bit 20 and ends at bit 24. For s = 128 the steps give 0x100000, 0x100000 and
    // 0x1000000.
    x = (x | x << 12) & 0x3000FEu;
    x = (x | x << 8) & 0x30F00Eu;
    x = (x | x << 4) & 0x30C30C2u;
    // The result equals split(s) * 8, so bit i of s lands on bit 3i + 3. The largest sum with
    // darkness is 0x1249248 + 0x249249 = 0x1492491, well within 32 bits, so nothing carries into
    // the hue.
    const uint64_t saturation = (x * 5) & 0x9249248u;
    // The two codes overlap and are added, not merged.
    return high + ((saturation + darkness) & 0xFFFFFFFFu);
}

bool ControlSetColorLabels::filling() const
{
    // True from the start of a fill until the iterator reaches the end. A map that is empty,
    // whether finished, refused or reset, counts as not filling.
    return !mapSortedByColor_.empty() && idleMapIt_ != mapSortedByColor_.end();
}

// Drops the shown rows at once but leaves the refill to the next update, so several changes in a
// row cost one redisplay. A null map leaves no copy behind.
void ControlSetColorLabels::colorNamesChanged(const AttColorMap::ColorMap* map)
{
    listWidget_->clear();
    listWidget_->repaint();
    // A copy, so the caller's map need not outlive the call. The entries in mapSortedByColor_
    // point into the map replaced here, which is why that index is emptied before anything can
    // read it.
    colorMap_ = map ? std::make_unique<AttColorMap::ColorMap>(*map) : nullptr;
    mapSortedByColor_.clear();
    idleMapIt_ = mapSortedByColor_.end();
    // Set before the request, so that an update delivered during the emit already finds the flag
    // and the emptied index.
    redisplayInIdleTime_ = true;
    if (kelvor::Application* app = kelvor::Application::global_)
        Q_EMIT app->requestImmediateUpdate();
}

void ControlSetColorLabels::onPeriodicUpdate()
{
    if (redisplayInIdleTime_) {
        // Cleared before the call: a colour change that arrives while redisplay emits its signal
        // sets the flag again and is handled at the next update.
        redisplayInIdleTime_ = false;
        redisplay();
    }
    // Also runs right after redisplay has scheduled its own shot. Extra shots do no harm to the
    // order or the rows, as they all advance the same iterator.
    if (filling())
        scheduleSingleShot();
}

void ControlSetColorLabels::scheduleSingleShot()
{
    // A zero timeout waits for the next turn of the event loop, so input and painting get their
    // turn between portions. With this as context, no shot fires after the set is destroyed.
    QTimer::singleShot(0, this, &ControlSetColorLabels::onSingleShot);
}

// Asks for the active colour map, indexes its used entries by colour and starts the fill. The old
// rows are not removed here for a normal fill; colorNamesChanged has done that earlier.
void ControlSetColorLabels::redisplay()
{
    bool gotMap = false;
    // The receiver may replace colorMap_ through its address and must answer before the emit
    // returns, as gotMap is a local. With no receiver gotMap stays false and nothing is listed,
    // even if a copy is held.
    Q_EMIT getActiveColorMap(&gotMap, &colorMap_);
    if (!gotMap || !colorMap_)
        return;
    mapSortedByColor_.clear();
    // The index stores addresses of entries inside colorMap_, not copies, so colorMap_ must stay
    // unchanged until the fill ends. Being a multimap, it keeps labels of the same colour as
    // separate rows, in array order.
    for (const AttColorMap::Entry& entry : std::as_const(colorMap_->array_))
        if (entry.used_)
            mapSortedByColor_.emplace(colorSortValue(entry.color_), &entry);
    // Only used entries count: 1590 of them are still listed, 1591 are refused. Emptying the index
    // makes filling() false, so no later shot adds rows below the message.
    if (mapSortedByColor_.size() > size_t(maxColorLabels)) {
        mapSortedByColor_.clear();
        idleMapIt_ = mapSortedByColor_.end();
        listWidget_->clear();
        listWidget_->addItem(QStringLiteral("Too many labels."));
        return;
    }
    // From here the iterator is valid again; the clear above had cut it off from its old entry.
    // With no used entries begin() equals end(), and the list stays empty.
    idleMapIt_ = mapSortedByColor_.begin();
    scheduleSingleShot();
}

void ControlSetColorLabels::onSingleShot()
{
    // A shot may still be pending when colorNamesChanged or a refusal empties the index; it ends
    // here without adding a row or scheduling another.
    if (mapSortedByColor_.empty()) {
        idleMapIt_ = mapSortedByColor_.end();
        return;
    }
    // Continues where the last shot stopped. Skipped entries count as visited too, so a turn's
    // work is bounded. With 25 entries, successive shots take 10, 10 and 5.
    for (int visited = 0; visited < idlePortion && idleMapIt_ != mapSortedByColor_.end(); ++visited, ++idleMapIt_) {
        const AttColorMap::Entry* entry = idleMapIt_->second;
        if (!entry->used_)
            continue;
        QPixmap swatch(16, 16);
        swatch.fill(entry->color_);
        // The list widget takes ownership of the item, so clear() deletes it.
        listWidget_->addItem(new QListWidgetItem(QIcon(swatch), entry->label_));
    }
    if (idleMapIt_ != mapSortedByColor_.end()) {
        scheduleSingleShot();
        return;
    }
    // The fill is complete: dropping the index makes filling() false, so the next periodic update
    // schedules nothing. The rows hold their own text and icon and don't need it.
    mapSortedByColor_.clear();
    idleMapIt_ = mapSortedByColor_.end();
}

} // namespace kelvorxd
