// InteractiveTargetQuery ("Query"): a left click on an object shows its information and
// completes the tool; mode 15 over an object that can be queried, 0 elsewhere. A click with
// nothing under the mouse is the base's.
#pragma once

#include "guilib/src/interactivetargetplotpage.h"

namespace kelvorxd {

class InteractiveTargetQuery : public InteractiveTargetPlotPage {
    Q_OBJECT
public:
    explicit InteractiveTargetQuery(QObject* parent, PlotPage* page = nullptr);

    InteractiveTargetPlotPage* clone(PlotPage* page) const override;
    QString getName() const override { return QStringLiteral("Query"); }
    QAction* createAction(QObject* parent) override;
    bool mousePressEvent(RenderTarget* target, QMouseEvent* event) override;
    int getModeFromPosition(RenderTarget* target, const QPoint& pos, bool pressed) override;

public Q_SLOTS:
    // Also refreshes the hover state at the mouse, on or off.
    void onTrigger(bool on) override;

private:
    // checkOnly: only whether something could be queried there.
    bool query(RenderTarget* target, const QPoint& pos, bool checkOnly, bool activeOnly);
};

} // namespace kelvorxd
