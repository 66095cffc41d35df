// PlotItemTwoDim: the base of plot items drawn in window coordinates (charts). dimension() is
// 2 in both builds. render sets the overlay transformation (pixels from the window's lower
// left, y up) for renderTwoDim and puts the matrices and drawing state back after it; the
// painter pass (renderDevice) calls paintTwoDim with the painter's state saved around it.
#pragma once

#include "drawitem/src/plotitem.h"

namespace kelvorxd {

class PlotItemTwoDim : public PlotItem {
    Q_OBJECT
public:
    explicit PlotItemTwoDim(QObject* parent = nullptr, uint32_t type = 0);
    ~PlotItemTwoDim() override;

    int dimension() const override;
    uint32_t render(RenderTarget* target, int alpha, uint32_t firstPick) override;
    void renderDevice(QPainter& painter, RenderTarget* target, int pass) override;

protected:
    // Draws in overlay pixels; the base renders the plot-item children as PlotItem does.
    virtual uint32_t renderTwoDim(RenderTarget* target, int alpha, uint32_t firstPick);
    // Paints in window pixels (y down); nothing in the base.
    virtual void paintTwoDim(QPainter& painter, RenderTarget* target);
};

} // namespace kelvorxd
