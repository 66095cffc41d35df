// ModelPage: keys, clicks, hovering and tool buttons turned into selection, hiding and showing
// of the target type's objects; the cursor per tool and modifier; the disambiguation and the
// range tool; the plot item the view manipulates.
#include "guilib/src/modelpage.h"

#include "guilib/src/disambiguator.h"
#include "guilib/src/modeltools.h"
#include "viewshape/src/display.h"
#include "viewshape/src/interactivetargetmanipulate.h"
#include "viewshape/src/modelplotitem.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QAction>

namespace kelvorxd {

Qt::KeyboardModifiers ModelPage::selectionModifiers(Qt::KeyboardModifiers modifiers)
{
    return modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
}

void ModelPage::clickRay(const RenderTarget* target, const QPoint& pos, DVect* origin,
                         DVect* direction)
{
    Q_UNUSED(target)
    Q_UNUSED(pos)
    *origin = DVect();
    *direction = DVect();
}

void ModelPage::makeTools()
{
    centerTool_ = new InteractiveTargetModelCenter(this, this);
    queryTool_ = new InteractiveTargetModelQuery(this, this);
    measureTool_ = new InteractiveTargetModelMeasure(this, this);
}

bool ModelPage::unhandledLeftMousePress(QMouseEvent* event)
{
    Q_UNUSED(event)
    return false;
}

void ModelPage::disambiguate(ModelPlotItem* item, const QPoint& globalPos, quint64 id, quint64 sub,
                             const QString& slot, StandardColorBy colorBy)
{
    disambiguateWithType(determineTargetDataType(), item, globalPos, id, sub, slot, colorBy);
}

void ModelPage::disambiguateWithType(ModelObjectType* type, ModelPlotItem* item,
                                     const QPoint& globalPos, quint64 id, quint64 sub,
                                     const QString& slot, StandardColorBy colorBy)
{
    Q_UNUSED(type)
    Q_UNUSED(item)
    Q_UNUSED(globalPos)
    Q_UNUSED(id)
    Q_UNUSED(sub)
    Q_UNUSED(slot)
    Q_UNUSED(colorBy)
}

QStringList ModelPage::onFilterGroupsBySlot(const QStringList& groups, const QString& slot)
{
    Q_UNUSED(groups)
    Q_UNUSED(slot)
    return {};
}

bool ModelPage::canSelectAll() const { return false; }

void ModelPage::getManipulationTarget(InteractiveTarget** out) const
{
    if (out)
        *out = nullptr;
}

InteractiveTarget* ModelPage::getInteractiveTarget() const { return nullptr; }

void ModelPage::setInteractiveTarget(InteractiveTarget* target) { Q_UNUSED(target) }

bool ModelPage::isInDefaultMode() const { return false; }
bool ModelPage::isInHideMode() const { return false; }
bool ModelPage::isHideModeSelected() const { return false; }

void ModelPage::updateCursor(Display* display, ModelObjectType* type, PlotItem* item)
{
    Q_UNUSED(display)
    Q_UNUSED(type)
    Q_UNUSED(item)
}

bool ModelPage::getMouseModeCursor(Qt::KeyboardModifiers modifiers, QCursor* out) const
{
    Q_UNUSED(modifiers)
    Q_UNUSED(out)
    return false;
}

PlotItem* ModelPage::plotItemForType(const ModelObjectType* type, bool userMoused) const
{
    Q_UNUSED(type)
    Q_UNUSED(userMoused)
    return nullptr;
}

Display* ModelPage::currentDisplay() const { return currentModelDisplay(); }

DisplayTarget* ModelPage::getDisplayTarget() const
{
    Display* display = currentDisplay();
    return display ? display->getDisplayTarget() : nullptr;
}

void ModelPage::plotItemClicked(PlotItem* item, QMouseEvent* event, quint64 id, quint32 sub,
                                const QString& slot, StandardColorBy colorBy)
{
    Q_UNUSED(item)
    Q_UNUSED(event)
    Q_UNUSED(id)
    Q_UNUSED(sub)
    Q_UNUSED(slot)
    Q_UNUSED(colorBy)
}

void ModelPage::onDisambiguateByMouseOver(ModelPlotItem* item) { Q_UNUSED(item) }
void ModelPage::onHideByMouseOver(ModelPlotItem* item) { Q_UNUSED(item) }
void ModelPage::onClearSelection() {}
void ModelPage::onZoomToSelection() {}
void ModelPage::showAllByDataType() {}
void ModelPage::selectAll() {}
void ModelPage::onParentDefaultTool(bool on) { Q_UNUSED(on) }
void ModelPage::selectHideTool() {}

void ModelPage::selectInteractiveTargetForDataType(ModelObjectType* type, bool activate)
{
    Q_UNUSED(type)
    Q_UNUSED(activate)
}

void ModelPage::setCurrentManipulateTarget(InteractiveTarget* target) { Q_UNUSED(target) }
void ModelPage::updateCursor() {}

void ModelPage::keyPressEvent(QKeyEvent* event) { Page::keyPressEvent(event); }
void ModelPage::keyReleaseEvent(QKeyEvent* event) { Page::keyReleaseEvent(event); }

void ModelPage::showNotHiddenMessage() {}
void ModelPage::applyCursor(Display* display, const QCursor& cursor)
{
    Q_UNUSED(display)
    Q_UNUSED(cursor)
}
void ModelPage::resetCursor(Display* display) { Q_UNUSED(display) }

void ModelPage::mouseModeEntered(QAction* action) { Q_UNUSED(action) }
void ModelPage::onPrimaryToolSelected() { clearMode(); }
void ModelPage::onDisambiguatorToolSelected() {}
void ModelPage::onDisambiguatorContextSelected() {}
void ModelPage::filterToGroup(const QString& group) { Q_UNUSED(group) }

void ModelPage::disambiguatorClosed(DisambiguatorAction action, bool useHidden)
{
    Q_UNUSED(action)
    Q_UNUSED(useHidden)
}

void ModelPage::onHideByColorTool() {}

void ModelPage::onFilterToolSelected(const QString& name, bool showRangeDlg, QMouseEvent* startEvent)
{
    Q_UNUSED(name)
    Q_UNUSED(showRangeDlg)
    Q_UNUSED(startEvent)
}

void ModelPage::onShowAll()
{
    if (ModelObjectConnection* connection = mocForMot(determineTargetDataType()))
        connection->showAll();
}

void ModelPage::onShowSelectedOnly() {}

void ModelPage::onDeselectAndHide()
{
    if (ModelObjectConnection* connection = mocForMot(determineTargetDataType()))
        if (connection->hasSelection())
            connection->deselectAndHide();
}

} // namespace kelvorxd
