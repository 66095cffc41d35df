// The base of the plot panes' one-shot tools.
#include "guilib/src/interactivetargetplotpage.h"

#include <QtWidgets/QAction>
#include <QtWidgets/QActionGroup>

namespace kelvorxd {

InteractiveTargetPlotPage::InteractiveTargetPlotPage(QObject* parent) : QObject(parent) {}

InteractiveTargetPlotPage::~InteractiveTargetPlotPage() = default;

QAction* InteractiveTargetPlotPage::createAction(QObject* group)
{
    auto* action = new QAction(getIcon(), getName(), group);
    action->setIconText(getName());
    action->setToolTip(getToolTip());
    action->setCheckable(true);
    if (auto* actionGroup = qobject_cast<QActionGroup*>(group))
        actionGroup->addAction(action);
    return action;
}

void InteractiveTargetPlotPage::onTrigger(bool on)
{
    if (on)
        Q_EMIT hasBeenActivated(this);
}

} // namespace kelvorxd
