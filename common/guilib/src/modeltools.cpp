#include "guilib/src/modeltools.h"

#include "guilib/src/modelpage.h"

#include <QtWidgets/QAction>

namespace kelvorxd {

std::function<void(InformationBox*)> InteractiveTargetModelMeasure::runBox_;

InteractiveTargetModel::InteractiveTargetModel(QObject* parent, ModelPage* page)
    : QObject(parent), modelPage_(page)
{
}

InteractiveTargetModel::~InteractiveTargetModel() = default;

void InteractiveTargetModel::onTrigger(bool checked)
{
    if (checked)
        Q_EMIT hasBeenActivated(this);
}

bool InteractiveTargetModel::findObject(RenderTarget* target, const QPoint& point, bool activeOnly,
                                        const std::function<bool(DisplayTarget*, uint32_t)>& askTarget,
                                        const std::function<bool(PlotItem*, uint32_t)>& askItem) const
{
    Q_UNUSED(target)
    Q_UNUSED(point)
    Q_UNUSED(activeOnly)
    Q_UNUSED(askTarget)
    Q_UNUSED(askItem)
    return false;
}

QAction* InteractiveTargetModel::makeAction(QObject* parent, const QString& icon,
                                            const QString& iconText, const QString& toolTip)
{
    auto* action = new QAction(QIcon(icon), iconText, parent);
    action->setIconText(iconText);
    action->setToolTip(toolTip);
    action->setCheckable(true);
    return action;
}

InteractiveTargetModelCenter::InteractiveTargetModelCenter(QObject* parent, ModelPage* page)
    : InteractiveTargetModel(parent, page)
{
}

QAction* InteractiveTargetModelCenter::createAction(QObject* parent)
{
    return makeAction(parent, QStringLiteral(":/Icons/mousecenter.svg"), QStringLiteral("Center"),
                      QStringLiteral("Center the view on an object"));
}

bool InteractiveTargetModelCenter::mousePressEvent(RenderTarget* target, QMouseEvent* event)
{
    return InteractiveTarget::mousePressEvent(target, event);
}

int InteractiveTargetModelCenter::getModeFromPosition(RenderTarget* target, const QPoint& pos, bool pressed)
{
    Q_UNUSED(target)
    Q_UNUSED(pos)
    Q_UNUSED(pressed)
    return 0;
}

InteractiveTargetModelQuery::InteractiveTargetModelQuery(QObject* parent, ModelPage* page)
    : InteractiveTargetModel(parent, page)
{
}

QAction* InteractiveTargetModelQuery::createAction(QObject* parent)
{
    return makeAction(parent, QStringLiteral(":/Icons/mousequery.svg"), QStringLiteral("Query"),
                      QStringLiteral("Show detailed information about an object"));
}

bool InteractiveTargetModelQuery::mousePressEvent(RenderTarget* target, QMouseEvent* event)
{
    return InteractiveTarget::mousePressEvent(target, event);
}

int InteractiveTargetModelQuery::getModeFromPosition(RenderTarget* target, const QPoint& pos, bool pressed)
{
    Q_UNUSED(target)
    Q_UNUSED(pos)
    Q_UNUSED(pressed)
    return 0;
}

InteractiveTargetModelMeasure::InteractiveTargetModelMeasure(QObject* parent, ModelPage* page)
    : InteractiveTargetModel(parent, page)
{
}

QAction* InteractiveTargetModelMeasure::createAction(QObject* parent)
{
    return makeAction(parent, QStringLiteral(":/Icons/mousesegment.svg"),
                      QStringLiteral("Measure Distance"),
                      QStringLiteral("Measure the distance between two points"));
}

bool InteractiveTargetModelMeasure::mousePressEvent(RenderTarget* target, QMouseEvent* event)
{
    Q_UNUSED(target)
    Q_UNUSED(event)
    return false;
}

int InteractiveTargetModelMeasure::getModeFromPosition(RenderTarget* target, const QPoint& pos, bool pressed)
{
    Q_UNUSED(target)
    Q_UNUSED(pos)
    Q_UNUSED(pressed)
    return 0;
}

void InteractiveTargetModelMeasure::interactiveRender(RenderTarget* target) { Q_UNUSED(target) }

QString InteractiveTargetModelMeasure::getInteractiveMessage(RenderTarget* target, int mode) const
{
    Q_UNUSED(target)
    Q_UNUSED(mode)
    return {};
}

void InteractiveTargetModelMeasure::fillInformation(InformationBox* box, const DVect& begin, const DVect& end)
{
    Q_UNUSED(box)
    Q_UNUSED(begin)
    Q_UNUSED(end)
}

} // namespace kelvorxd
