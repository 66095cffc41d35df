/*
 * Keeps the mode buttons, the data-type combos and the operations button in step with what the
 * user chose. ModelFrame stores operations in the actions of hidden buttons, and the checked state
 * of those actions records the current mode: onShowMode writes it, currentModeName reads it. The
 * combos exchange their text through signals of their shared DataTypeComboAction. ToolMenuAction
 * remembers one mode or command; slots on the mode and command actions update it, and
 * onDefaultAction triggers it.
 */
#include "guilib/src/modelframe.h"

#include "guilib/src/modeldisplay.h"
#include "guilib/src/modelpage.h"
#include "viewframe/src/attline.h"
#include "viewgrund/src/application.h"
#include "viewgrund/src/guibase.h"
#include "viewshape/src/display.h"
#include "viewshape/src/displayproperties.h"
#include "viewshape/src/modelobject.h"

#include <fmt/format.h>

#include <QtGui/QPainter>
#include <QtWidgets/QActionGroup>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QStyleOptionToolButton>
#include <QtWidgets/QVBoxLayout>

// Lets a QVariant hold this pointer type. It must stand at global scope and before operationOf and
// addMode, which use it.
Q_DECLARE_METATYPE(const kelvorxd::ModelOperation*)

namespace kelvorxd {

namespace {
const ModelOperation* operationOf(const QAction* action)
{
    return action ? action->data().value<const ModelOperation*>() : nullptr;
}
} // namespace

ModelFrame::ModelFrame(ModelPage* page, Qt::WindowFlags flags) : QFrame(page, flags)
{
    setFrameShape(QFrame::NoFrame);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The mode buttons keep the modes in order; their column is never shown.
    auto* column = new QWidget(this);
    column->hide();
    modeToolbarLayout_ = new QVBoxLayout(column);
    modeToolbarLayout_->setSpacing(0);
    modeToolbarLayout_->setContentsMargins(2, 0, 3, 0);
    // With these two stretches the layout counts two items when it has no buttons; addMode relies
    // on that number and on their places at both ends.
    modeToolbarLayout_->addStretch();
    modeToolbarLayout_->addStretch();
    layout->addWidget(column);
    modeDisplaysLayout_ = new QVBoxLayout;
    layout->addLayout(modeDisplaysLayout_, 1);
    auto* display = new ModelDisplay(this, page);
    modeDisplaysLayout_->addWidget(display, 1);
    display->initialize();
    if (DisplayProperties* properties = display->getProperties())
        if (AttLine* outline = properties->getOutline())
            outline->setBool(false);
}

// The action holds a plain pointer, so the operation must outlive its use there. insertAt is
// clamped to the existing buttons, then moved past the first stretch: with three buttons, 7
// becomes 3 and then layout index 4, just before the closing stretch, while -1 ends at index 1.
void ModelFrame::addMode(ModelOperation* operation, int insertAt)
{
    if (!operation)
        return;
    // An operation without a mode action of its own still has its mode: the frame's action.
    QAction* action = operation->getModeAction();
    if (!action)
        action = new QAction(operation->publicName(), this);
    action->setCheckable(true);
    action->setData(QVariant::fromValue<const ModelOperation*>(operation));
    auto* button = new OpModeToolButton(modeToolbarLayout_->parentWidget());
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setDefaultAction(action);
    const int buttons = modeToolbarLayout_->count() - 2;
    modeToolbarLayout_->insertWidget(std::clamp(insertAt, 0, buttons) + 1, button);
}

// Compares plug-in names, not pointers. A null operation matches nothing, so the modes all end up
// unchecked.
void ModelFrame::onShowMode(const ModelOperation* operation)
{
    for (int i = 0; i < modeToolbarLayout_->count(); ++i) {
        auto* button = qobject_cast<OpModeToolButton*>(modeToolbarLayout_->itemAt(i)->widget());
        if (!button)
            continue;
        button->show();
        QAction* action = button->defaultAction();
        const ModelOperation* own = operationOf(action);
        if (!action)
            continue;
        if (own && operation && own->getPluginName() == operation->getPluginName()) {
            action->setChecked(true);
            // Sent in mid-loop, when later buttons may still be checked. currentModeName takes the
            // first checked one and the earlier buttons are already settled, so a directly
            // connected slot reads the new name.
            Q_EMIT modeSelected(own->getPluginName());
        } else {
            action->setChecked(false);
        }
    }
}

ModelDisplay* ModelFrame::currentDisplay() const
{
    for (int i = 0; i < modeDisplaysLayout_->count(); ++i)
        if (auto* display = qobject_cast<ModelDisplay*>(modeDisplaysLayout_->itemAt(i)->widget()))
            return display;
    return nullptr;
}

QString ModelFrame::currentModeName() const
{
    for (int i = 0; i < modeToolbarLayout_->count(); ++i) {
        auto* button = qobject_cast<OpModeToolButton*>(modeToolbarLayout_->itemAt(i)->widget());
        QAction* action = button ? button->defaultAction() : nullptr;
        if (action && action->isChecked())
            if (const ModelOperation* operation = operationOf(action))
                return operation->getPluginName();
    }
    return {};
}

// drawRect puts its right and bottom edges one pixel outside the rectangle, so a 24 by 24 button
// uses a 23 by 23 area and the outline still fits. A 16 pixel icon starts at (24 - 16) / 2 = 4.
void OpModeToolButton::paintEvent(QPaintEvent* event)
{
    if (!isChecked() || icon().isNull()) {
        QToolButton::paintEvent(event);
        return;
    }
    QPainter painter(this);
    const QRect area = rect().adjusted(0, 0, -1, -1);
    painter.fillRect(area, Qt::white);
    painter.setPen(Qt::darkGray);
    painter.drawRect(area);
    const QSize size = iconSize();
    const QRect target(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    icon().paint(&painter, target, Qt::AlignCenter, QIcon::Active);
}

DataTypeComboAction::DataTypeComboAction(QObject* parent) : QWidgetAction(parent) {}

// Qt calls this for each tool bar that takes the action, so several combos can exist. getSelection
// is emitted before the new combo is connected to it: the existing combos answer, or the text
// stays empty and defaultSelection_ is used.
QWidget* DataTypeComboAction::createWidget(QWidget* parent)
{
    auto* combo = new DataTypeComboBox(parent);
    combo->setMinimumContentsLength(5);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    combo->setStyleSheet(QStringLiteral("QComboBox {padding-left: 5px;}"));
    QFont font = combo->font();
    font.setWeight(75);
    combo->setFont(font);
    combo->setFocusPolicy(Qt::NoFocus);
    combo->setToolTip(
        QStringLiteral("Tools act on this data type unless otherwise indicated (Ctrl + right click)"));
    connect(combo, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &DataTypeComboAction::comboChanged);
    connect(this, &DataTypeComboAction::changeCombo, combo, &DataTypeComboBox::updateData);
    connect(this, &DataTypeComboAction::addItem, combo, &DataTypeComboBox::appendItem);
    connect(this, &DataTypeComboAction::clear, combo, &DataTypeComboBox::clearComboBox);
    {
        // Filling the combo changes its index; unblocked, comboChanged would send that passing
        // text to the other combos.
        const QSignalBlocker blocker(combo);
        QString selection;
        Q_EMIT getSelection(&selection);
        if (selection.isEmpty())
            selection = defaultSelection_;
        combo->addItems(itemList_);
        combo->setCurrentIndex(combo->findText(selection, Qt::MatchExactly | Qt::MatchCaseSensitive));
    }
    connect(this, &DataTypeComboAction::getSelection, combo, &DataTypeComboBox::onGetSelection);
    // activated reports choices made by the user, not index changes made by code, so bringing the
    // combos in step does not emit comboActivated.
    connect(combo, qOverload<int>(&QComboBox::activated), this, &DataTypeComboAction::comboActivated);
    return combo;
}

// An empty answer counts as none, so a combo with no entry selected also gives defaultSelection_.
QString DataTypeComboAction::currentText()
{
    QString text;
    Q_EMIT getSelection(&text);
    return text.isEmpty() ? defaultSelection_ : text;
}

void DataTypeComboAction::setCurrentText(const QString& text)
{
    Q_EMIT changeCombo(text);
}

// Passes the text of the changed combo to the others; updateData blocks their signals, so the
// change does not come back here.
void DataTypeComboAction::comboChanged()
{
    if (auto* combo = qobject_cast<QComboBox*>(sender()))
        Q_EMIT changeCombo(combo->currentText());
}

// out points at a local variable of the emitter, so the connection has to stay direct.
void DataTypeComboBox::onGetSelection(QString* out)
{
    if (out)
        *out = currentText();
}

void DataTypeComboBox::updateData(const QString& text)
{
    const QSignalBlocker blocker(this);
    setCurrentIndex(findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

void DataTypeComboBox::appendItem(const QString& text)
{
    addItem(text);
}

// Blocked, because losing the current entry would otherwise send an empty text through
// comboChanged to the other combos.
void DataTypeComboBox::clearComboBox()
{
    const QSignalBlocker blocker(this);
    clear();
}

// modes and commands are moved from, so the body reads the members. The menu is laid out as modes,
// separator, commands, which updateCommandList relies on. The first mode, or else the first
// command, is remembered; with neither, onDefaultAction does nothing.
ToolMenuAction::ToolMenuAction(QObject* parent, QList<QAction*> modes, QList<QAction*> commands,
                               QMenu* menu, QAction* nopAction)
    : QWidgetAction(parent),
      defaultAction_(new QAction(parent)),
      defaultActionGroup_(new QActionGroup(this)),
      mouseModeList_(std::move(modes)),
      commandList_(std::move(commands)),
      nopAction_(nopAction),
      mopActionsMenu_(menu)
{
    defaultActionGroup_->addAction(defaultAction_);
    defaultAction_->setCheckable(!mouseModeList_.isEmpty());
    defaultAction_->setShortcut(QKeySequence(QStringLiteral("Shift+O")));
    if (mopActionsMenu_) {
        mopActionsMenu_->addActions(mouseModeList_);
        mopActionsMenu_->addSeparator();
        mopActionsMenu_->addActions(commandList_);
    }
    mostRecentAction_ = !mouseModeList_.isEmpty() ? mouseModeList_.first()
                        : !commandList_.isEmpty() ? commandList_.first()
                                                  : nullptr;
    if (mostRecentAction_)
        takeLook(mostRecentAction_, false);
    defaultAction_->setChecked(false);
    defaultAction_->setMenu(mopActionsMenu_);
    for (QAction* mode : mouseModeList_) {
        connect(mode, &QAction::toggled, this, &ToolMenuAction::onModeToggled);
        connect(mode, &QAction::triggered, this, &ToolMenuAction::onModeTriggered);
    }
    for (QAction* command : commandList_)
        connect(command, &QAction::triggered, this, &ToolMenuAction::onCommandTriggered,
                Qt::UniqueConnection);
    connect(defaultAction_, &QAction::triggered, this, &ToolMenuAction::onDefaultAction);
}

// The widgets share defaultAction_, so a new look reaches them all. In styleTemplate_ the doubled
// braces are fmt escapes: a scaled padding of 14 gives "QToolButton {padding-right: 14px;
// padding-top: 1px;}".
QWidget* ToolMenuAction::createWidget(QWidget* parent)
{
    auto* group = new ToolGroupWidget(parent);
    group->setFocusPolicy(Qt::NoFocus);
    auto* layout = new QHBoxLayout(group);
    layout->setContentsMargins(0, 0, 2, 0);
    auto* button = new QToolButton(group);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setDefaultAction(defaultAction_);
    button->setPopupMode(QToolButton::MenuButtonPopup);
    button->setStyleSheet(
        QString::fromStdString(fmt::format(styleTemplate_, kelvor::guibase::dpiScale(14, parent))));
    layout->addWidget(button);
    return group;
}

// Copies the icon and tip as they are now; later changes of the source are not followed. action
// must not be null, which the callers check.
void ToolMenuAction::takeLook(const QAction* action, bool hint)
{
    defaultAction_->setIcon(action->icon());
    QString tip = action->toolTip();
    if (hint)
        tip += QStringLiteral("\n(Shift+O to execute the default action; Alt+O to show the menu)");
    defaultAction_->setToolTip(tip);
}

void ToolMenuAction::setDefaultAction(QAction* action)
{
    mostRecentAction_ = action;
    if (action)
        takeLook(action, true);
}

// A mode is remembered when it is unchecked as well, but the look is taken just when it is
// checked. The blocker keeps setChecked from emitting signals of defaultAction_.
void ToolMenuAction::onModeToggled(bool checked)
{
    auto* mode = qobject_cast<QAction*>(sender());
    if (!mode)
        return;
    const QSignalBlocker blocker(defaultAction_);
    if (checked)
        takeLook(mode, false);
    defaultAction_->setChecked(checked);
    mostRecentAction_ = mode;
}

// Qt emits triggered after toggled, so a clicked mode that ends up checked is applied once more,
// after the toggled signals of the change. The direct call still finds the mode through sender.
void ToolMenuAction::onModeTriggered(bool checked)
{
    if (checked)
        onModeToggled(true);
}

// When there are modes the button keeps to them and commands are not remembered.
void ToolMenuAction::onCommandTriggered(bool checked)
{
    Q_UNUSED(checked)
    if (!mouseModeList_.isEmpty())
        return;
    setDefaultAction(qobject_cast<QAction*>(sender()));
    const QSignalBlocker blocker(defaultAction_);
    defaultAction_->setChecked(false);
}

// Reached by a click or Shift+O. trigger acts like a click on the remembered action, so the slots
// above run for it too. Without a page or connection the message appears as well.
void ToolMenuAction::onDefaultAction(bool checked)
{
    Q_UNUSED(checked)
    if (!mostRecentAction_)
        return;
    ModelPage* page = ModelPage::current_;
    ModelObjectConnection* connection =
        page ? page->mocForMot(page->determineTargetDataType()) : nullptr;
    if (connection && connection->hasSelection()) {
        mostRecentAction_->trigger();
        return;
    }
    QMessageBox::information(kelvor::Application::getCenterWidget(),
                             kelvor::Application::getDialogTitle(),
                             QStringLiteral("A selection is required."), QMessageBox::Ok);
}

void ToolMenuAction::updateCommandList(const QList<QAction*>& commands)
{
    if (mopActionsMenu_) {
        QList<QAction*> actions = mopActionsMenu_->actions();
        // Stops at the last separator: from m1, m2, separator, c1, c2 it takes out c2 and c1.
        // removeAction does not delete the actions.
        for (int i = int(actions.size()) - 1; i >= 0 && !actions[i]->isSeparator(); --i)
            mopActionsMenu_->removeAction(actions[i]);
    }
    QList<QAction*> kept;
    for (QAction* command : commands) {
        if (!command)
            continue;
        if (mopActionsMenu_)
            mopActionsMenu_->addAction(command);
        // A command may have been in the old list too; a second plain connection would run
        // onCommandTriggered twice.
        connect(command, &QAction::triggered, this, &ToolMenuAction::onCommandTriggered,
                Qt::UniqueConnection);
        kept.append(command);
    }
    commandList_ = kept;
    // mostRecentAction_ is a QPointer, so a deleted command reads as null here. A remembered
    // action that is not among the new commands, a mode included, is forgotten, and
    // onDefaultAction returns early until another one is remembered.
    if (mostRecentAction_ && commandList_.contains(mostRecentAction_.data())) {
        setDefaultAction(mostRecentAction_);
        return;
    }
    mostRecentAction_ = nullptr;
    if (nopAction_)
        takeLook(nopAction_, false);
}

} // namespace kelvorxd
