/*
 * Lets the user choose one (slot, group) row from a list in a reusable tool window. showList()
 * refills the tree and places the window, and each selection change runs through selChanged(),
 * which switches the Select button and announces the highlighted group. Closing goes through
 * hideEvent(), which stores the layout for the next showing and announces an empty group, and
 * after that the chosen action is reported. The rows stay in the tree after closing, so the
 * selected slot and group can still be read until the next showList().
 */
#include "guilib/src/disambiguator.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QFocusEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace kelvorxd {

std::function<QRect(const QPoint&)> Disambiguator::screenGeometry_;

Disambiguator::Disambiguator() : QDialog(nullptr)
{
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    treeWidget_ = new QTreeWidget(this);
    treeWidget_->setFrameShape(QFrame::NoFrame);
    layout->addWidget(treeWidget_);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(5, 5, 5, 5);
    buttons->setSpacing(8);
    buttons->addStretch();
    selectButton_ = new QPushButton(QStringLiteral("Select"), this);
    selectButton_->setDefault(true);
    hideButton_ = new QPushButton(QStringLiteral("Hide"), this);
    hideButton_->setDefault(false);
    cancelButton_ = new QPushButton(QStringLiteral("Cancel"), this);
    buttons->addWidget(selectButton_);
    buttons->addWidget(hideButton_);
    buttons->addWidget(cancelButton_);
    layout->addLayout(buttons);

    // The tree's own signal drives the filter, so rows selected by showList() are announced in the
    // same way as rows the user picks.
    connect(treeWidget_, &QTreeWidget::itemSelectionChanged, this, &Disambiguator::selChanged);
    connect(treeWidget_, &QTreeWidget::itemDoubleClicked, this, &Disambiguator::onDoubleClicked);
    connect(selectButton_, &QPushButton::clicked, this, &Disambiguator::onSelect);
    connect(hideButton_, &QPushButton::clicked, this, &Disambiguator::onHide);
    connect(cancelButton_, &QPushButton::clicked, this, &Disambiguator::reject);
}

void Disambiguator::showList(QPoint hintPoint, QString dataTypeName, bool allowSelection,
                             bool allowHide, bool useHidden, quint64 objectID,
                             const QStringList& slotNameList, const QStringList& groupNameList,
                             QString defaultSlot, QString defaultGroup)
{
    allowSelection_ = allowSelection;
    allowHide_ = allowHide;
    useHidden_ = useHidden;
    selectButton_->setVisible(allowSelection);
    // Exactly one button is made default when something is allowed: Select if selection is
    // allowed, otherwise Hide. onDoubleClicked() relies on this to choose its action.
    selectButton_->setDefault(allowSelection);
    hideButton_->setVisible(allowHide);
    hideButton_->setDefault(allowHide && !allowSelection);

    setWindowTitle(QStringLiteral("%1 %2 : Group Assignments").arg(dataTypeName).arg(objectID));

    treeWidget_->clear();
    treeWidget_->setColumnCount(2);
    treeWidget_->setRootIsDecorated(false);
    // The page builds both lists from one list of pairs; a shorter one ends the rows.
    const int rows = int(std::min(slotNameList.size(), groupNameList.size()));
    bool selected = false;
    for (int i = 0; i < rows; ++i) {
        auto* item = new QTreeWidgetItem(treeWidget_, QStringList{slotNameList[i], groupNameList[i]});
        // The item is already in the tree here, which setSelected() needs to have an effect. With
        // duplicate pairs the first match is taken and later ones are left alone.
        if (!selected && slotNameList[i] == defaultSlot && groupNameList[i] == defaultGroup) {
            item->setSelected(true);
            selected = true;
        }
    }
    if (!selected && treeWidget_->topLevelItemCount() > 0)
        treeWidget_->topLevelItem(0)->setSelected(true);
    // No row, so no selection signal: Select goes off here.
    if (treeWidget_->topLevelItemCount() == 0)
        selChanged();

    treeWidget_->setHeaderLabels({QStringLiteral("Slot"), QStringLiteral("Group")});
    // The columns share the hinted width 40 to 60, less a pixel each: a hint of 256 gives 101 and
    // 152. When the window is newly shown, restoreSize() replaces these with the remembered
    // widths, if there are any.
    const int w = treeWidget_->sizeHint().width();
    QHeaderView* header = treeWidget_->header();
    header->resizeSection(0, int(0.4 * w) - 1);
    header->resizeSection(1, int(0.6 * w) - 1);
    header->setHighlightSections(true);
    header->setSectionsClickable(true);

    raise();
    if (!isVisible()) {
        // The position depends on the window's size. It is set before show() so that the window
        // opens near the point, and again afterwards because restoreSize() may have changed the
        // size.
        setPosition(hintPoint);
        show();
        restoreSize();
        setPosition(hintPoint);
    }
    activateWindow();
    // The event is posted, so the tree handles it after control returns to the event loop. The
    // event queue takes ownership of it.
    QCoreApplication::postEvent(treeWidget_, new QFocusEvent(QEvent::FocusIn, Qt::OtherFocusReason));
}

QString Disambiguator::selectedSlot() const
{
    const QList<QTreeWidgetItem*> items = treeWidget_->selectedItems();
    return items.isEmpty() ? QString() : items.first()->text(0);
}

QString Disambiguator::selectedGroup() const
{
    const QList<QTreeWidgetItem*> items = treeWidget_->selectedItems();
    return items.isEmpty() ? QString() : items.first()->text(1);
}

// On a 1920 by 1080 screen at the origin, a 300 by 200 window for the point (500, 600) goes to
// (575, 325): 500 is below 1919 - 299 - 151 = 1469, so it lies to the right, and 600 is above 199
// + 151 = 350, so it lies above.
void Disambiguator::setPosition(QPoint hintPoint)
{
    const int w = width();
    const int h = height();
    QRect s;
    if (screenGeometry_) {
        s = screenGeometry_(hintPoint);
    } else {
        // No screen holds a point that falls in a gap between monitors, hence the primary screen
        // as a substitute. Without any screen the window stays where it is.
        QScreen* screen = QGuiApplication::screenAt(hintPoint);
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        if (!screen)
            return;
        s = screen->geometry();
    }
    int x = hintPoint.x() < s.right() - (w - 1) - 151 ? hintPoint.x() + 75 : hintPoint.x() - w - 75;
    int y = hintPoint.y() > (h - 1) + 151 ? hintPoint.y() - h - 75 : hintPoint.y() + 75;
    // The left and top margins are applied first and the right and bottom ones last, so for a
    // window too large for both, the right and bottom margins win. QRect::right() is the last
    // pixel inside, hence the + 1 and (w - 1) terms.
    x = std::max(x, s.left() + 75);
    y = std::max(y, s.top() + 75);
    if (x + w + 75 > s.right() + 1)
        x = s.right() - (w - 1) - 75;
    if (y + h + 75 > s.bottom() + 1)
        y = s.bottom() - (h - 1) - 75;
    move(x, y);
}

void Disambiguator::restoreSize()
{
    // size_ is negative until the first hideEvent(), so the first showing keeps its natural size
    // and the column widths from showList().
    if (size_.width() < 0 || size_.height() < 0)
        return;
    resize(size_);
    treeWidget_->header()->resizeSection(0, sizeOfFirstColumn_);
    treeWidget_->header()->resizeSection(1, sizeOfSecondColumn_);
}

void Disambiguator::selChanged()
{
    const QList<QTreeWidgetItem*> items = treeWidget_->selectedItems();
    selectButton_->setEnabled(!items.isEmpty());
    Q_EMIT filterToGroup(items.isEmpty() ? QString() : items.first()->text(1));
}

void Disambiguator::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ActivationChange) {
        const bool active = isActiveWindow();
        // The list is disabled while another window is active. On return the current selection is
        // announced again, as the filter may have been changed meanwhile.
        treeWidget_->setEnabled(active);
        if (active)
            selChanged();
    }
    QDialog::changeEvent(event);
}

// The flag is cleared before the signal, so a slot that starts a new context run from here does
// not have its flag overwritten.
void Disambiguator::dismiss(DisambiguatorAction action, bool useHidden)
{
    disambiguateContext_ = false;
    Q_EMIT disambiguatorDismissed(action, useHidden);
}

void Disambiguator::onSelect()
{
    // accept() hides the window, so hideEvent() has finished and the filter request is already
    // empty when the action is reported. onHide() keeps the same order.
    accept();
    dismiss(daSelect, useHidden_);
}

void Disambiguator::onHide()
{
    accept();
    dismiss(daHide, useHidden_);
}

void Disambiguator::onDoubleClicked()
{
    if (selectButton_->isDefault() && selectButton_->isEnabled())
        onSelect();
    else if (hideButton_->isDefault() && hideButton_->isEnabled())
        onHide();
}

// Closes without reporting an action; onSelect() and onHide() add the report themselves.
void Disambiguator::accept()
{
    QDialog::accept();
}

// Reached by Cancel, Escape and the window's close button. With the context flag set, hideEvent()
// reports daNoAction first and this call reports it again.
void Disambiguator::reject()
{
    QDialog::reject();
    dismiss(daNoAction, false);
}

void Disambiguator::hideEvent(QHideEvent* event)
{
    if (disambiguateContext_) {
        Q_EMIT disambiguatorDismissed(daNoAction, false);
        disambiguateContext_ = false;
    }
    // The layout is read here because each way of closing passes through this handler.
    size_ = size();
    sizeOfFirstColumn_ = treeWidget_->header()->sectionSize(0);
    sizeOfSecondColumn_ = treeWidget_->header()->sectionSize(1);
    QDialog::hideEvent(event);
    Q_EMIT filterToGroup(QString());
}

} // namespace kelvorxd
