// InteractiveTargetDistance ("Measure Distance"): two surface points picked on the plot; the
// result box shows them with their distance (and, in 3D, the azimuth and plunge of the segment).
// Ctrl+click starts again. States: 0 nothing, 1 a first point under the mouse, 2 the first
// point fixed, 3 a second point under the mouse, 4 both fixed (while the box is open).
#pragma once

#include "guilib/src/interactivetargetplotpage.h"

#include "base/src/vect.h"

namespace kelvorxd {

class InteractiveTargetDistance : public InteractiveTargetPlotPage {
    Q_OBJECT
public:
    explicit InteractiveTargetDistance(QObject* parent, PlotPage* page = nullptr);

    InteractiveTargetPlotPage* clone(PlotPage* page) const override;
    QString getName() const override { return QStringLiteral("Measure Distance"); }
    QAction* createAction(QObject* parent) override;
    void interactiveRender(RenderTarget* target) override;
    bool mousePressEvent(RenderTarget* target, QMouseEvent* event) override;
    int getModeFromPosition(RenderTarget* target, const QPoint& pos, bool pressed) override;
    QString getInteractiveMessage(RenderTarget* target, int mode) const override;

    int getState() const { return state_; }
    const DVect& getBegin() const { return begin_; }
    const DVect& getEnd() const { return end_; }

private:
    int state_ = 0;
    DVect begin_;
    DVect end_;
};

} // namespace kelvorxd
