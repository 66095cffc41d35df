// InteractiveTargetPlane ("Define Plane", 3D only): three surface points picked on the plot;
// the result box shows them with the plane's normal, dip and dip direction. Ctrl+click starts
// again. States: 0 nothing, 1 a first point under the mouse, 2 the first fixed, 3 a second under
// the mouse, 4 the second fixed, 5 a third under the mouse, 6 all fixed (while the box is open).
#pragma once

#include "guilib/src/interactivetargetplotpage.h"

#include "base/src/vect.h"

namespace kelvorxd {

#if KELVOR_DIM == 3
class InteractiveTargetPlane : public InteractiveTargetPlotPage {
    Q_OBJECT
public:
    explicit InteractiveTargetPlane(QObject* parent, PlotPage* page = nullptr);

    InteractiveTargetPlotPage* clone(PlotPage* page) const override;
    QString getName() const override { return QStringLiteral("Define Plane"); }
    QAction* createAction(QObject* parent) override;
    void interactiveRender(RenderTarget* target) override;
    bool mousePressEvent(RenderTarget* target, QMouseEvent* event) override;
    int getModeFromPosition(RenderTarget* target, const QPoint& pos, bool pressed) override;
    QString getInteractiveMessage(RenderTarget* target, int mode) const override;

    int getState() const { return state_; }

private:
    // (second - first) x (third - first).
    DVect3 normal() const;

    int state_ = 0;
    DVect3 first_;
    DVect3 second_;
    DVect3 third_;
};
#endif

} // namespace kelvorxd
