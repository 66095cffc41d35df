// PlotItemAxes ("axes"): the model axes from the origin, as long as the view radius, drawn two
// pixels wide in red, green and blue, one pick per axis, labelled X, Y (and Z) in the painter
// pass. Its extent is empty, so it never changes the fitted view.
#pragma once

#include "drawitem/src/plotitem.h"

namespace kelvorxd {

class PlotItemAxes : public PlotItem {
    Q_OBJECT
public:
    explicit PlotItemAxes(QObject* parent = nullptr, uint32_t type = 0);
    ~PlotItemAxes() override;

    static constexpr int axisCount = KELVOR_DIM;

    uint32_t render(RenderTarget* target, int alpha, uint32_t firstPick) override;
    void renderDevice(QPainter& painter, RenderTarget* target, int pass) override;
    QString getPluginName() const override { return QStringLiteral("Axes"); }
    IString getName() const override { return IString("Axes"); }
    PlotItem* clone(QObject* parent, uint32_t code) const override;
    QString getKeyword() const override { return QStringLiteral("axes"); }
    QStringList getTreeNames2() const override;
    QStringList processMouseOver(RenderTarget* target, const QPoint& pos, uint32_t localPick) override;

    // The axis length for a target: its view's radius, 1 without a view.
    static double axisLength(const RenderTarget* target);
};

} // namespace kelvorxd
