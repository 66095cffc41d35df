// InteractiveTargetCenter ("Center"): a left click on an object makes its position the view
// centre and completes the tool; mode 16 over an object, 0 elsewhere.
#pragma once

#include "guilib/src/interactivetargetplotpage.h"

#include "base/src/vect.h"

namespace kelvorxd {

class InteractiveTargetCenter : public InteractiveTargetPlotPage {
    Q_OBJECT
public:
    explicit InteractiveTargetCenter(QObject* parent, PlotPage* page = nullptr);

    InteractiveTargetPlotPage* clone(PlotPage* page) const override;
    QString getName() const override { return QStringLiteral("Center"); }
    QAction* createAction(QObject* parent) override;
    bool mousePressEvent(RenderTarget* target, QMouseEvent* event) override;
    int getModeFromPosition(RenderTarget* target, const QPoint& pos, bool pressed) override;

    // Whether an object under pos has a position (written to position when given).
    bool isValid(RenderTarget* target, const QPoint& pos, DVect* position);

public Q_SLOTS:
    // Also refreshes the hover state at the mouse, on or off.
    void onTrigger(bool on) override;
};

} // namespace kelvorxd
