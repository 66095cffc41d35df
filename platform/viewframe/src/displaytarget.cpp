/*
 * Supplies the neutral behaviour of a drawable target, so a subclass overrides just what it needs.
 * The hooks that draw, generate or reset do nothing, and the queries answer false, null or empty.
 * No state is kept here and renderRequired() is not emitted, so asking for a redraw is left to
 * subclasses.
 */
#include "viewframe/src/displaytarget.h"

namespace kelvorxd {

DisplayTarget::DisplayTarget(QObject* parent) : QObject(parent) {}
DisplayTarget::~DisplayTarget() = default;

bool DisplayTarget::exclusiveRender() const { return false; }
void DisplayTarget::initialize() {}
void DisplayTarget::reset() {}
void DisplayTarget::regenerateRequired() {}
bool DisplayTarget::getRegenerate() const { return false; }
void DisplayTarget::generate(RenderTarget* target) { Q_UNUSED(target) }
DExtent DisplayTarget::getExtent() const { return DExtent::nothing(); }
DExtent DisplayTarget::getModelExtent() const { return DExtent::nothing(); }

// Drawing nothing uses up no pick numbers: called with 7 it answers 7, so the caller can give 7 to
// whatever it draws next. An override has to return the number after the last one it used.
uint32_t DisplayTarget::render(RenderTarget* target, bool transparent, uint32_t pick)
{
    Q_UNUSED(target)
    Q_UNUSED(transparent)
    return pick;
}

void DisplayTarget::renderDevice(QPainter& painter, RenderTarget* target, int pass)
{
    Q_UNUSED(painter)
    Q_UNUSED(target)
    Q_UNUSED(pass)
}

void DisplayTarget::renderLegend(QPainter& painter, LegendBase* legend)
{
    Q_UNUSED(painter)
    Q_UNUSED(legend)
}

InteractiveTarget* DisplayTarget::getInteractiveTarget() { return nullptr; }
void DisplayTarget::sendInterestedIn(const std::vector<uint32_t>& codes) { Q_UNUSED(codes) }

std::vector<PickObject> DisplayTarget::getPickObjects(const std::vector<uint32_t>& picks)
{
    Q_UNUSED(picks)
    return {};
}

// False means no position was found, and out is left unwritten, so a caller must test the answer
// before reading it.
bool DisplayTarget::getObjectPosition(RenderTarget* target, const QPoint& pos, uint32_t pick, DVect* out)
{
    Q_UNUSED(target)
    Q_UNUSED(pos)
    Q_UNUSED(pick)
    Q_UNUSED(out)
    return false;
}

bool DisplayTarget::getSurfacePosition(RenderTarget* target, const QPoint& pos, uint32_t pick, DVect* out)
{
    Q_UNUSED(target)
    Q_UNUSED(pos)
    Q_UNUSED(pick)
    Q_UNUSED(out)
    return false;
}

bool DisplayTarget::query(RenderTarget* target, const QPoint& pos, uint32_t pick, bool checkOnly)
{
    Q_UNUSED(target)
    Q_UNUSED(pos)
    Q_UNUSED(pick)
    Q_UNUSED(checkOnly)
    return false;
}

} // namespace kelvorxd
