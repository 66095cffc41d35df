// The tool buttons.
#include "viewgrund/src/kelvortoolbutton.h"

#include <QtCore/QEvent>

namespace kelvor {

KelvorToolButton::KelvorToolButton(QWidget* parent) : QToolButton(parent)
{
    setAutoRaise(true);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    // A click leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
}

void KelvorToolButton::changeEvent(QEvent* event)
{
    QToolButton::changeEvent(event);
    // isEnabled already holds the new state when the event arrives, and a change that comes from
    // the parent can be reported here too.
    if (event->type() == QEvent::EnabledChange)
        Q_EMIT buttonEnabled(isEnabled());
}

LocalGlobalToolButton::LocalGlobalToolButton(QWidget* parent) : KelvorToolButton(parent)
{
    // Not checkable, so the Off pictures of setIcons are enough.
    setCheckable(false);
    setChecked(false);
}

void LocalGlobalToolButton::setIcons(const QString& activeFile, const QString& normalFile)
{
    QIcon icon;
    icon.addFile(activeFile, QSize(), QIcon::Active, QIcon::Off);
    icon.addFile(normalFile, QSize(), QIcon::Normal, QIcon::Off);
    setIcon(icon);
}

void LocalGlobalToolButton::follow(KelvorToolButton* source)
{
    if (!source)
        return;
    // The signal reports later changes, so the current state is copied once below.
    connect(source, &KelvorToolButton::buttonEnabled, this, &QWidget::setEnabled);
    setEnabled(source->isEnabled());
}

} // namespace kelvor
