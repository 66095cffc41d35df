// The target of the CSV export's drawing pass.
#include "guilib/src/rendertargetdummy.h"

#include <QtWidgets/QWidget>

namespace kelvorxd {

// Keeps the view pointer without owning it and creates a parentless widget, sized to
// getWindowSize, so that getWidget has something to return. The size is asked for in the body,
// when the members are already set.
RenderTargetDummy::RenderTargetDummy(IView* view, const DExtent& extent)
    : view_(view), extent_(extent), widget_(std::make_unique<QWidget>())
{
    widget_->resize(getWindowSize());
}

// Defaulted here, where QWidget is a complete type, as the unique_ptr needs for deletion.
RenderTargetDummy::~RenderTargetDummy() = default;

// The render calls hand back the pick value as if they had drawn.
uint32_t RenderTargetDummy::renderVectorsAsArrows(const RenderRecord& r) { return r.pick_; }
uint32_t RenderTargetDummy::renderVectorsAsDisks(const RenderRecord& r) { return r.pick_; }
uint32_t RenderTargetDummy::renderVectorsAsLines(const RenderRecord& r) { return r.pick_; }
uint32_t RenderTargetDummy::renderScalarsAsMarks(const RenderRecord& r) { return r.pick_; }
uint32_t RenderTargetDummy::renderCylinders(const RenderRecord& r) { return r.pick_; }
uint32_t RenderTargetDummy::renderSpheres(const RenderRecord& r) { return r.pick_; }
uint32_t RenderTargetDummy::renderDisks(const RenderRecord& r) { return r.pick_; }
uint32_t RenderTargetDummy::renderRoundedTriangles(const RenderRecord& r) { return r.pick_; }
QPoint RenderTargetDummy::windowToViewport(const QPoint&) const { return QPoint(); }
QColor RenderTargetDummy::getBackgroundColor() const { return QColor(Qt::black); }
uint32_t RenderTargetDummy::renderCube(const DVect3&, const DVect3&, uint32_t pick) { return pick; }

} // namespace kelvorxd
