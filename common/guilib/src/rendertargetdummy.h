// RenderTargetDummy: a render target that records nothing and draws nothing. The plot page's
// CSV export runs a drawing pass of the plot into it before asking each plot item for its
// data. Deleted through its own type.
#pragma once

#include "viewframe/src/rendertarget.h"

#include <memory>

// A declaration is enough here because the destructor, which deletes the widget, is defined in the
// source file.
class QWidget;

namespace kelvorxd {

// Answers the render target interface with fixed values: pick values come back unchanged, other
// drawing calls have empty bodies, and view, extent and widget are those set at construction. No
// method here changes a member, so repeated passes behave alike.
class RenderTargetDummy : public RenderTarget {
public:
    // The view is held as a bare pointer and must stay alive while anyone uses what getIView
    // returns.
    RenderTargetDummy(IView* view, const DExtent& extent);
    virtual ~RenderTargetDummy();

    uint32_t renderVectorsAsArrows(const RenderRecord& record) override;
    uint32_t renderVectorsAsDisks(const RenderRecord& record) override;
    uint32_t renderVectorsAsLines(const RenderRecord& record) override;
    uint32_t renderScalarsAsMarks(const RenderRecord& record) override;
    uint32_t renderCylinders(const RenderRecord& record) override;
    uint32_t renderSpheres(const RenderRecord& record) override;
    uint32_t renderDisks(const RenderRecord& record) override;
    uint32_t renderRoundedTriangles(const RenderRecord& record) override;
    // Overriding one overload hides the base class's others; the using line below brings them
    // back.
    QPoint windowToViewport(const QPoint& pixel) const override;
    using RenderTarget::windowToViewport;
    IView* getIView() const override { return view_; }
    QColor getBackgroundColor() const override;
    bool getSupports2D() const override { return true; }
    bool getInteractive() const override { return true; }
    DExtent getModelExtent() const override { return extent_; }
    // There is no quadric: callers get null, and the draw methods that take one ignore it.
    Quadric* newQuadric() override { return nullptr; }
    void drawCylinder(Quadric*, double, double, double, int, int) override {}
    void drawDisk(Quadric*, double, double, int, int) override {}
    void drawPartialDisk(Quadric*, double, double, int, int, double, double) override {}
    void drawSphere(Quadric*, double, int, int) override {}
    void drawArc(Quadric*, double, double, double, int) override {}
    // Still owned by this target, so the pointer is valid only while the target lives.
    QWidget* getWidget() const override { return widget_.get(); }
    void renderControlPoint(const QPoint&, int, bool) override {}
    void renderOutline(const QColor&, float) override {}
    uint32_t renderCube(const DVect3& lower, const DVect3& upper, uint32_t pick) override;
    void renderRectangle(const QPoint&, const QPoint&) override {}
    void renderRectangleOutline(const QPoint&, const QPoint&) override {}

private:
    IView* view_ = nullptr;
    DExtent extent_ = DExtent::nothing();
    std::unique_ptr<QWidget> widget_;
};

} // namespace kelvorxd
