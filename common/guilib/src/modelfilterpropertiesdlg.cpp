/*
 * Keeps one range, its GUI element and the page's manipulation target in step through each use.
 * showProperties drops the element of the previous use, builds a new one, makes it the page's
 * target, and then either shows the dialog or passes a mouse press on. The buttons turn the range
 * or the current selection into text commands for the engine. A use is closed by end, reached from
 * hideEvent or rangeComplete. The flags starting_ and ending_ keep a hide caused by these steps
 * from closing a use too early or twice.
 */
#include "guilib/src/modelfilterpropertiesdlg.h"

#include "guilib/src/modelfilterdialog.h"
#include "guilib/src/modelpage.h"

#include "guiengine/src/claimprogram.h"
#include "guiengine/src/guikernelinput.h"
#include "plugshape/include/rangeelementgroup.h"
#include "viewframe/src/attributewidget.h"
#include "viewframe/src/guirangeelement.h"
#include "viewframe/src/guirangeelements.h"
#include "viewframe/src/rendertargetgl.h"
#include "viewframe/src/view.h"
#include "viewshape/src/display.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QFocusEvent>
#include <QtGui/QScreen>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace kelvorxd {

namespace {

// Shared by every range dialog of the process; zero until one is first hidden.
QPoint rangeDialogMruPosn;
QSize rangeDialogMruSize;

// A group element with no group to look for: commands on its range would act on nothing.
bool isEmptyGroupElement(const IRangeElement* element)
{
    // A null element, or one that is no RangeElement, leaves base null and gives false, as does a
    // null result of convertToType. True needs a group element whose name is empty.
    const auto* base = dynamic_cast<const RangeElement*>(element);
    const auto* group =
        base ? static_cast<const RangeElementGroup*>(base->convertToType(RangeElementGroup::type_))
             : nullptr;
    return group && group->getGroupName().isEmpty();
}

// The active icon shows while the mouse is over the button. Without a focus policy, a click leaves
// the keyboard focus in the control being edited.
QToolButton* rangeToolButton(QWidget* parent, const QString& normal, const QString& active,
                             const QString& toolTip)
{
    auto* button = new QToolButton(parent);
    QIcon icon;
    icon.addFile(normal, QSize(), QIcon::Normal);
    icon.addFile(active, QSize(), QIcon::Active);
    button->setIcon(icon);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setToolTip(toolTip);
    return button;
}

// QDialog makes its push buttons auto-default, so Enter in a value field could press one and push
// an engine command.
QPushButton* rangeCommandButton(QWidget* parent, const QString& text)
{
    auto* button = new QPushButton(text, parent);
    button->setAutoDefault(false);
    return button;
}

} // namespace

// Builds the parts that last as long as the dialog: the attribute container, which gets the spare
// height, and the button row. guiRangeElement_ stays null until showProperties makes an element.
ModelFilterPropertiesDlg::ModelFilterPropertiesDlg(ModelPage* page)
    : QDialog(page, Qt::Tool), modelPage_(page)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    attributesStack_ = new QStackedWidget(this);
    attributesStack_->setFrameShape(QFrame::NoFrame);
    awContainer_ = new AttributeWidgetContainer(attributesStack_);
    awContainer_->setFrameShape(QFrame::NoFrame);
    attributesStack_->addWidget(awContainer_);
    layout->addWidget(attributesStack_, 1);
    layout->addSpacing(5);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->setContentsMargins(6, 0, 8, 6);
    selectButton_ = rangeCommandButton(this, QStringLiteral("&Select"));
    hideButton_ = rangeCommandButton(this, QStringLiteral("&Hide"));
    trimButton_ = rangeCommandButton(this, QStringLiteral("  &Trim Selection  "));
    buttons->addWidget(selectButton_);
    buttons->addWidget(hideButton_);
    buttons->addWidget(trimButton_);
    buttons->addSpacing(20);
    buttons->addStretch();
    resetButton_ = rangeToolButton(this, QStringLiteral(":/Icons/reset.png"),
                                   QStringLiteral(":/Icons/reset.png"),
                                   QStringLiteral("Reset the range"));
    changeFilterButton_ = rangeToolButton(this, QStringLiteral(":/Icons/arrow_filter_off.png"),
                                          QStringLiteral(":/Icons/arrow_filter_on.png"),
                                          QStringLiteral("Choose a new range type"));
    QToolButton* help = ModelFilterDialog::makeHelpButton(this);
    buttons->addWidget(resetButton_);
    buttons->addWidget(changeFilterButton_);
    buttons->addWidget(help);
    layout->addLayout(buttons);

    connect(selectButton_, &QPushButton::clicked, this, &ModelFilterPropertiesDlg::onSelectButton);
    connect(hideButton_, &QPushButton::clicked, this, &ModelFilterPropertiesDlg::onHideButton);
    connect(trimButton_, &QPushButton::clicked, this, &ModelFilterPropertiesDlg::onTrimButton);
    connect(resetButton_, &QToolButton::clicked, this, &ModelFilterPropertiesDlg::onResetFilterButton);
    connect(changeFilterButton_, &QToolButton::clicked, this,
            &ModelFilterPropertiesDlg::onChangeFilterButton);
    connect(help, &QToolButton::clicked, this, &ModelFilterPropertiesDlg::onHelp);

    // pageWasInHideMode_ is read only after showProperties has set it; the page makes this
    // dialog before its tools exist, so it is not asked here.
}

// modelPage_ is a QPointer: when the page deletes this dialog as its child it already reads null,
// and the view is not touched. Otherwise a view that still has the element as its target must drop
// it before the element is deleted.
ModelFilterPropertiesDlg::~ModelFilterPropertiesDlg()
{
    if (ModelPage* page = modelPage_; page && guiRangeElement_)
        if (Display* display = page->currentDisplay();
            display && display->getITarget() == static_cast<InteractiveTarget*>(guiRangeElement_))
            display->setInteractiveTarget(nullptr);
    // The controls refer to the element: they go first.
    awContainer_->getBox()->clearAttributeWidgets();
    delete guiRangeElement_;
}

// Records the arguments, detaches and deletes the old element, adds the new one to the range,
// wraps it in a GUI element and makes that the target. If the name gives no element, or the
// registry creates no GUI element, guiRangeElement_ stays null and the box stays empty, yet
// showForReal still opens the dialog.
void ModelFilterPropertiesDlg::showProperties(const QString& filterElementName, TType ttype,
                                              bool plotItemUseHidden, bool useInternal,
                                              bool useNamed, const QString& plottedGroupSlot,
                                              bool showForReal, QMouseEvent* mouseDownStartRectEvent)
{
    ModelPage* page = modelPage_;
    if (!page || page->isBeingDeleted_)
        return;
    // The page hides this dialog when the new element becomes its target; that hide belongs to
    // the use starting here and must not end it.
    const bool outerStarting = starting_;
    // The old value is put back later instead of false, so a call nested in another showProperties
    // leaves the outer one marked as starting.
    starting_ = true;

    filterElementName_ = filterElementName;
    ttype_ = ttype;
    guiFilter_.setType(ttype);
    guiFilter_.setRenderModeSpecific(false);
    useHidden_ = plotItemUseHidden;
    useInternal_ = useInternal;
    useNamed_ = useNamed;
    showForReal_ = showForReal;
    // Taken before the target changes below; rangeComplete needs the mode in which the use began.
    pageWasInHideMode_ = page->isHideModeSelected();

    Display* display = page->currentDisplay();
    if (guiRangeElement_ && display) {
        guiRangeElement_->interactiveAbort(display->getRenderTarget());
        // The view must not keep the element about to be deleted as its target.
        if (display->getITarget() == static_cast<InteractiveTarget*>(guiRangeElement_))
            page->setCurrentManipulateTarget(nullptr);
    }
    removeRangeElements();
    AttributeWidgetBox* box = awContainer_->getBox();
    box->clearAttributeWidgets();
    delete guiRangeElement_;
    guiRangeElement_ = nullptr;

    guiFilter_.addElement(filterElementName, QString());
    if (guiFilter_.getNumberOfElements() == 1) {
        guiFilter_.activate();
        IRangeElement* element = guiFilter_.getIRangeElement(0);
        if (const GuiRangeElementRegistry* registry = GuiRangeElementRegistry::global_)
            guiRangeElement_ = registry->create(element, this);
        if (guiRangeElement_) {
            {
                // The inner block limits the claim to calculateDefault. If the claim fails, that
                // calculation is skipped but the element is still set up.
                ClaimProgram claim;
                if (claim)
                    guiRangeElement_->calculateDefault(page->getView(), claim.program(), true);
            }
            guiRangeElement_->setType(guiFilter_.getType());
            element->setDefaultsForModelPane();
            guiRangeElement_->setForModelPane();
            if (auto* group = qobject_cast<GuiRangeElementGroup*>(guiRangeElement_))
                group->setBasicSlot(plottedGroupSlot);
            guiRangeElement_->addControls(box->getContentWidget());
            box->addAttributeWidgets(box->getAttributeWidgets());
            box->show();
            attributesStack_->setCurrentWidget(awContainer_);
            page->setCurrentManipulateTarget(guiRangeElement_);
            // Read again after the target change; the drag branch at the end uses this value too.
            display = page->currentDisplay();
            if (display)
                connect(guiRangeElement_, &GuiRangeElement::changed, display,
                        qOverload<>(&QWidget::update));
        }
    }
    setWindowTitle(QStringLiteral("Range By: %1").arg(filterElementName));
    setMinimumHeight(220);
    // Restored before the dialog is shown, so from here on a hide ends the use, unless an outer
    // showProperties is still running.
    starting_ = outerStarting;

    if (showForReal) {
        raise();
        if (isHidden())
            show();
        activateWindow();
        if (rangeDialogMruSize.width() != 0) {
            move(rangeDialogMruPosn);
            resize(rangeDialogMruSize);
        }
        placeOnScreen();
        QCoreApplication::postEvent(this, new QFocusEvent(QEvent::FocusIn, Qt::OtherFocusReason));
    } else if (guiRangeElement_ && mouseDownStartRectEvent && display) {
        // The dialog is not shown here. The element gets the original press, so the drag already
        // begun continues in it.
        guiRangeElement_->mousePressEvent(display->getRenderTarget(), mouseDownStartRectEvent);
    }
}

QPoint ModelFilterPropertiesDlg::mruPosn()
{
    return rangeDialogMruPosn;
}

QSize ModelFilterPropertiesDlg::mruSize()
{
    return rangeDialogMruSize;
}

void ModelFilterPropertiesDlg::setMru(const QPoint& posn, const QSize& size)
{
    rangeDialogMruPosn = posn;
    rangeDialogMruSize = size;
}

// click runs onHideButton at once, so its commands are pushed before end changes the target. The
// hide tool stays selected just for a drag begun in hide mode: showForReal_ false and
// pageWasInHideMode_ true pass true to end, while a shown dialog passes false in either mode.
void ModelFilterPropertiesDlg::rangeComplete()
{
    ModelPage* page = modelPage_;
    if (!page)
        return;
    if (!page->isInDefaultMode())
        hideButton_->click();
    end(!showForReal_ && pageWasInHideMode_);
}

void ModelFilterPropertiesDlg::end(bool leaveHideToolSelected)
{
    ModelPage* page = modelPage_;
    if (!page || page->isBeingDeleted_ || ending_)
        return;
    // If a page call below hides this dialog, hideEvent calls end again; the flag makes that inner
    // call return at once.
    ending_ = true;
    if (!(leaveHideToolSelected && page->isHideModeSelected()))
        page->cancelAllModes();
    if (ModelObjectType* type = page->determineTargetDataType()) {
        page->setCurrentManipulateTarget(nullptr);
        page->selectInteractiveTargetForDataType(type, false);
        removeRangeElements();
        guiFilter_.setRenderModeSpecific(false);
    }
    page->onPrimaryToolSelected();
    // Comes after onPrimaryToolSelected, so that the hide tool is the one selected last.
    if (leaveHideToolSelected)
        page->selectHideTool();
    ending_ = false;
}

void ModelFilterPropertiesDlg::onSelectButton()
{
    pushRangeSelect(true);
}

// Works on the current selection, not on the range in the dialog. The order counts: for a keyword
// "zone" the engine gets "zone hide range selected" and then "zone select false"; the other way
// round, the hide would come after the selection was cleared.
void ModelFilterPropertiesDlg::onHideButton()
{
    ModelPage* page = modelPage_;
    ModelObjectConnection* moc = page ? page->mocForMot(page->determineTargetDataType()) : nullptr;
    if (!moc)
        return;
    const QString keyword = moc->dataTypeKeyword();
    GuiKernelInput::pushCommand(keyword + QStringLiteral(" hide range selected"), true, nullptr,
                                nullptr, 0);
    GuiKernelInput::pushCommand(keyword + QStringLiteral(" select false"), true, nullptr, nullptr, 0);
}

void ModelFilterPropertiesDlg::onTrimButton()
{
    pushRangeSelect(false);
}

// For keyword "zone", modifier "m" and switches "a" and "b", Select pushes "zone select true m
// range a b" and Trim Selection "zone select false m range a b". When guiFilter_ uses hidden
// objects, Select adds " usehidden" unless one of the switches is exactly that word.
void ModelFilterPropertiesDlg::pushRangeSelect(bool select)
{
    ModelPage* page = modelPage_;
    ModelObjectConnection* moc = page ? page->mocForMot(page->determineTargetDataType()) : nullptr;
    if (!moc || isEmptyGroupElement(guiFilter_.getIRangeElement(0)))
        return;
    // Select adds what the range holds, with the hidden objects when the range uses them;
    // Trim Selection takes it out of the selection, restricted as the type allows.
    const QString modifier = select
                                 ? moc->cmdModifierPreFilter(useHidden_, useInternal_, false, useNamed_)
                                 : moc->cmdModifierPreFilter(useHidden_, useInternal_,
                                                             moc->canUseInternal(), useNamed_);
    // Concatenated, so no inserted text is ever read as a placeholder.
    const QStringList switches = guiFilter_.getCommandSwitches();
    QString command = moc->dataTypeKeyword() +
                      (select ? QStringLiteral(" select true ") : QStringLiteral(" select false ")) +
                      modifier + QStringLiteral(" range ") + switches.join(QLatin1Char(' '));
    // The range's own switches may already say so; the engine is told once.
    const QString useHidden = QStringLiteral("usehidden");
    if (select && guiFilter_.getUseHidden() && !switches.contains(useHidden))
        command += QLatin1Char(' ') + useHidden;
    GuiKernelInput::pushCommand(command, true, nullptr, nullptr, 0);
}

// Position and size are read first and put back last, because showProperties can move and resize
// the dialog to the shared place. The user sees it stay where it was.
void ModelFilterPropertiesDlg::onResetFilterButton()
{
    const QPoint posn = pos();
    const QSize extent = size();
    if (ModelPage* page = modelPage_)
        page->cancelAllModes();
    // filterElementName_ is passed by reference to a method that assigns it to itself, which
    // leaves the string intact. A group element gets an empty basic slot.
    showProperties(filterElementName_, ttype_, useHidden_, useInternal_, useNamed_, QString(), true,
                   nullptr);
    resize(extent);
    move(posn);
}

void ModelFilterPropertiesDlg::onChangeFilterButton()
{
    ModelPage* page = modelPage_;
    if (!page)
        return;
    page->cancelAllModes();
    page->onFilterToolSelected(QString(), true, nullptr);
}

void ModelFilterPropertiesDlg::onHelp()
{
    ModelFilterDialog::showHelp();
}

// Escape arrives here. QDialog::reject hides the dialog and hideEvent then ends the use, so end is
// not called directly.
void ModelFilterPropertiesDlg::reject()
{
    QDialog::reject();
}

void ModelFilterPropertiesDlg::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
}

// The place is stored even when showProperties causes the hide, so the dialog can reopen where it
// just was. pos includes the window frame and size does not, which is what move and resize expect.
void ModelFilterPropertiesDlg::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    rangeDialogMruPosn = pos();
    rangeDialogMruSize = size();
    if (starting_)
        return;
    ModelPage* page = modelPage_;
    if (!page || page->isBeingDeleted_)
        return;
    // The abort comes before end, which takes the element away as target.
    if (guiRangeElement_)
        if (Display* display = page->currentDisplay())
            guiRangeElement_->interactiveAbort(display->getRenderTarget());
    end(false);
}

// Goes from the last index down, so a removal does not shift those still to come: three elements
// go as 2, 1, 0.
void ModelFilterPropertiesDlg::removeRangeElements()
{
    for (int i = guiFilter_.getNumberOfElements() - 1; i >= 0; --i)
        guiFilter_.removeElement(i);
}

// An overlap of any size with the usable area of one screen is enough to leave the dialog alone.
void ModelFilterPropertiesDlg::placeOnScreen()
{
    const QRect frame = frameGeometry();
    const QList<QScreen*> screens = QGuiApplication::screens();
    const bool onSomeScreen = std::any_of(screens.begin(), screens.end(), [&frame](const QScreen* s) {
        return s->availableGeometry().intersects(frame);
    });
    if (onSomeScreen)
        return;
    ModelPage* page = modelPage_;
    QScreen* screen = page ? page->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // A 400 by 300 frame on a 1920 by 1040 area at the origin gets its top left corner at (760,
    // 370). boundedTo limits this calculation and not the dialog: a frame 2000 wide counts as 1920
    // and starts at the left edge, not beyond it.
    const QRect available = screen->availableGeometry();
    QRect placed(QPoint(0, 0), frame.size().boundedTo(available.size()));
    placed.moveCenter(available.center());
    move(placed.topLeft());
}

} // namespace kelvorxd
