/*
 * Draws a preview of a range filter by means of a plot item cloned from the registry's prototype
 * for the range's type. The constructor sets up the clone, and most other methods forward to it,
 * giving a neutral result when there is none or when its use is switched off. render() regenerates
 * the item if needed and records the span of pick numbers it used, which the later position and
 * query calls turn back into local numbers. A separately set element supplies colour texts,
 * interaction and the codes the item listens for.
 */
#include "guilib/src/displaytargetrange.h"

#include "drawitem/src/plotitemrange.h"
#include "drawitem/src/plotitemregistry.h"
#include "viewframe/src/guirange.h"
#include "viewframe/src/guirangeelement.h"
#include "viewframe/src/rendertarget.h"

namespace kelvorxd {

namespace {
// Pops the render target's state when the drawing ends, also by an exception.
class RangeRenderState {
public:
    // pushAll() tells whether the state was saved, and popAll() is called just in that case, so
    // the two stay balanced. The target must not be null.
    explicit RangeRenderState(RenderTarget* target) : target_(target), pushed_(target->pushAll()) {}
    ~RangeRenderState()
    {
        if (pushed_)
            target_->popAll();
    }
    // A copy would pop the same saved state a second time.
    RangeRenderState(const RangeRenderState&) = delete;
    RangeRenderState& operator=(const RangeRenderState&) = delete;

private:
    RenderTarget* target_;
    bool pushed_;
};
} // namespace

// Each early return leaves the target without a plot item; usable() is then false and the target
// draws nothing. A null range is looked up as type 0.
DisplayTargetRange::DisplayTargetRange(GuiRange* range, const QVariant& data, PlotItem* standsFor,
                                       QObject* parent)
    : DisplayTarget(parent), filter_(range)
{
    const PlotItemRegistry* registry = PlotItemRegistry::global_;
    if (!registry)
        return;
    const PlotItemRange* prototype = registry->getFilterPlotItem(range ? range->getType() : 0);
    if (!prototype)
        return;
    PlotItem* copy = prototype->clone(this, prototype->getType());
    // clone() returns the general PlotItem type. A copy that is not a PlotItemRange is deleted at
    // once, since nothing else here would use it.
    filterPlotItem_ = qobject_cast<PlotItemRange*>(copy);
    if (!filterPlotItem_) {
        delete copy;
        return;
    }
    // The preview takes its active state from the item it stands for, and the connection below
    // keeps it in step. With no such item it starts active.
    filterPlotItem_->setActive(standsFor ? standsFor->getActive() : true);
    filterPlotItem_->setData(data);
    filterPlotItem_->setRenderFilter(this);
    if (filter_)
        filterPlotItem_->setFilter(filter_);
    // Connected after the setup calls above, so changes they cause are not passed on as render
    // requests.
    connect(filterPlotItem_, &Entity::renderRequired, this, &DisplayTarget::renderRequired);
    if (standsFor)
        connect(standsFor, &Entity::activeChanged, filterPlotItem_, &Entity::setActive);
}

DisplayTargetRange::~DisplayTargetRange()
{
    // The preview's render filter is this target: it goes before the target's parts do.
    delete filterPlotItem_;
    filterPlotItem_ = nullptr;
}

// Needs both the plot item and the switch set by setUsePlotItem(). Methods that test the pointer
// alone, such as reset() and scanRequired(), still reach the item while it is switched off, so it
// does not miss those changes.
bool DisplayTargetRange::usable() const
{
    return filterPlotItem_ && usePlotItem_;
}

bool DisplayTargetRange::active() const
{
    return usable() && filterPlotItem_->getActive();
}

bool DisplayTargetRange::exclusiveRender() const
{
    return usable();
}

void DisplayTargetRange::initialize()
{
    if (usable())
        filterPlotItem_->initialize();
}

void DisplayTargetRange::reset()
{
    if (filterPlotItem_)
        filterPlotItem_->reset();
}

void DisplayTargetRange::regenerateRequired()
{
    if (exclusiveRender())
        filterPlotItem_->regenerateRequired();
}

bool DisplayTargetRange::getRegenerate() const
{
    return exclusiveRender() && filterPlotItem_->getRegenerate();
}

void DisplayTargetRange::generate(RenderTarget* target)
{
    if (exclusiveRender() && active())
        filterPlotItem_->generate(target);
}

DExtent DisplayTargetRange::getExtent() const
{
    // Tests usable() and not active(), so an inactive preview still contributes its extent.
    return usable() ? filterPlotItem_->getExtent() : DExtent::nothing();
}

DExtent DisplayTargetRange::getModelExtent() const
{
    return usable() ? filterPlotItem_->getModelExtent() : DExtent::nothing();
}

// Returns the next free pick number. If the item starts at 100 and returns 130, it owns 100 to 129
// and the caller goes on at 130. When nothing is drawn, pick comes back unchanged.
uint32_t DisplayTargetRange::render(RenderTarget* target, bool transparent, uint32_t pick)
{
    if (!target || !active())
        return pick;
    // Generation comes before the state is pushed, so the push and pop enclose the drawing alone.
    if (getRegenerate())
        generate(target);
    RangeRenderState state(target);
    // The item's own alpha counts in the transparent pass; otherwise it is drawn fully opaque at
    // 255.
    const int alpha = transparent ? filterPlotItem_->getAlpha() : 255;
    filterPlotItem_->setFirstPick(pick);
    const uint32_t next = filterPlotItem_->render(target, alpha, pick);
    filterPlotItem_->setLastPick(next);
    return next;
}

void DisplayTargetRange::renderDevice(QPainter& painter, RenderTarget* target, int pass)
{
    Q_UNUSED(painter)
    Q_UNUSED(target)
    Q_UNUSED(pass)
}

void DisplayTargetRange::renderLegend(QPainter& painter, LegendBase* legend)
{
    if (active())
        filterPlotItem_->renderLegend(painter, legend);
}

InteractiveTarget* DisplayTargetRange::getInteractiveTarget()
{
    return element_ ? static_cast<InteractiveTarget*>(element_.data()) : nullptr;
}

// One matching code is enough to request regeneration, so the search stops there. lastInterested_
// is reset first and so describes the latest call alone.
void DisplayTargetRange::sendInterestedIn(const std::vector<uint32_t>& codes)
{
    lastInterested_ = false;
    if (!filterPlotItem_)
        return;
    for (uint32_t code : codes)
        if (filterPlotItem_->isInterestedIn(code)) {
            filterPlotItem_->regenerateRequired();
            lastInterested_ = true;
            return;
        }
}

std::vector<PickObject> DisplayTargetRange::getPickObjects(const std::vector<uint32_t>& picks)
{
    std::vector<PickObject> out;
    if (!usable())
        return out;
    for (uint32_t local : filterPlotItem_->toLocalPick(picks, false)) {
        PickObject object = filterPlotItem_->getPickObject(local);
        // An object with a zero id or type is left out, so the result may be shorter than the list
        // of picks.
        if (object.id_ != 0 && object.type_ != 0)
            out.push_back(std::move(object));
    }
    return out;
}

// The range is half open: with first 100 and last 130, pick 112 gives local 12, while 130 is
// refused. *local is written on success alone.
bool DisplayTargetRange::localPick(uint32_t pick, uint32_t* local) const
{
    if (!filterPlotItem_ || pick < filterPlotItem_->getFirstPick() ||
        pick >= filterPlotItem_->getLastPick())
        return false;
    *local = pick - filterPlotItem_->getFirstPick();
    return true;
}

bool DisplayTargetRange::getObjectPosition(RenderTarget* target, const QPoint& pos, uint32_t pick,
                                           DVect* out)
{
    uint32_t local = 0;
    // localPick() must come first: it guards against a missing plot item and fills local. The
    // surface and query methods rely on the same order.
    return localPick(pick, &local) && filterPlotItem_->getObjectPosition(target, pos, local, out);
}

bool DisplayTargetRange::getSurfacePosition(RenderTarget* target, const QPoint& pos, uint32_t pick,
                                            DVect* out)
{
    uint32_t local = 0;
    return localPick(pick, &local) && filterPlotItem_->getSurfacePosition(target, pos, local, out);
}

bool DisplayTargetRange::query(RenderTarget* target, const QPoint& pos, uint32_t pick, bool checkOnly)
{
    uint32_t local = 0;
    return localPick(pick, &local) && filterPlotItem_->query(target, pos, local, checkOnly);
}

QString DisplayTargetRange::getColorTitle() const
{
    return element_ ? element_->getColorTitle() : QStringLiteral("Uniform");
}

QString DisplayTargetRange::getColorLabel(const PickObject& object) const
{
    return element_ ? element_->getColorLabel(object) : QString();
}

void DisplayTargetRange::scanRequired()
{
    if (filterPlotItem_)
        filterPlotItem_->scanRequired(true);
}

void DisplayTargetRange::colorUpdateRequired()
{
    if (filterPlotItem_)
        filterPlotItem_->colorUpdateRequired(true);
}

void DisplayTargetRange::setGuiFilterElement(GuiRangeElement* element)
{
    // The old element's codes are withdrawn while element_ still points to it. Setting the same
    // element again removes its codes and then adds them back.
    if (element_ && filterPlotItem_)
        for (uint32_t code : element_->getInterestedIn())
            filterPlotItem_->notInterestedIn(code);
    // Stored even without a plot item, because the colour texts and the interactive target come
    // from the element directly.
    element_ = element;
    if (!filterPlotItem_)
        return;
    filterPlotItem_->colorUpdateRequired(true);
    if (element_)
        for (uint32_t code : element_->getInterestedIn())
            filterPlotItem_->interestedIn(code);
}

void DisplayTargetRange::setUsePlotItem(bool on)
{
    if (on == usePlotItem_)
        return;
    // The flag changes before the signal, so slots already see the new state. Setting the same
    // value again sends nothing.
    usePlotItem_ = on;
    Q_EMIT usePlotItemChanged(on);
}

} // namespace kelvorxd
