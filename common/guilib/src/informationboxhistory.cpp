/*
 * Keeps a stack whose last element is the object on display. Showing an object pushes it and
 * signals whether the stack was empty before, which sets the button's disabled state. Going back
 * pops the current object and the one before it, then shows the latter again, which pushes it once
 * more: with A and B stacked, A ends up alone and the button is disabled.
 */
#include "guilib/src/informationboxhistory.h"

#include "drawitem/src/typemanager.h"

#include <QtGui/QIcon>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QToolButton>

namespace kelvorxd {

InformationBoxHistory::InformationBoxHistory(QWidget* parent) : InformationBox(parent)
{
    QIcon icon;
    icon.addFile(QStringLiteral(":/Icons/undo_normal.png"), QSize(), QIcon::Normal);
    icon.addFile(QStringLiteral(":/Icons/undo_active.png"), QSize(), QIcon::Active);
    back_ = new QToolButton(this);
    back_->setObjectName(QStringLiteral("BackButton"));
    back_->setIcon(icon);
    back_->setToolTip(QStringLiteral("Go Back To Previous Object"));
    back_->setEnabled(false);
    if (QHBoxLayout* row = getButtonLayout()) {
        row->insertWidget(0, back_);
        row->insertSpacing(1, 5);
    }
    connect(back_, &QToolButton::clicked, this, &InformationBoxHistory::goBack);
    connect(this, &InformationBoxHistory::stackEmpty, back_, &QToolButton::setDisabled);
}

InformationBoxHistory::~InformationBoxHistory() = default;

void InformationBoxHistory::setPickObject(const PickObject& pick)
{
    InformationBox::setPickObject(pick);
    const bool wasEmpty = stack_.empty();
    stack_.push_back(pick);
    Q_EMIT stackEmpty(wasEmpty);
}

void InformationBoxHistory::goBack()
{
    if (stack_.empty())
        return;
    stack_.pop_back();
    if (stack_.empty())
        return;
    // A copy, since the pop that follows destroys the element back() refers to.
    const PickObject previous = stack_.back();
    stack_.pop_back();
    // Showing it puts it back on the history.
    if (TypeManagerBase* manager = TypeManagerBase::global_)
        manager->fillInformationBox(this, previous);
    else
        setPickObject(previous);
}

} // namespace kelvorxd
