// PlotItemChart: the base of the chart plot items. It owns one chart display item (DI2Chart)
// and brings the chart's words ("x-axis ...", "y-axis ...", "grid on|off", before the base's),
// its panels, its legend lines (one per shown series), its archive record ("Chart", after the
// base's) and the export of every series' points: one column group per series, headed by the
// X axis label and the series' caption, one record per point.
#pragma once

#include "drawitem/src/plotitemtwodim.h"

namespace kelvorxd {

class DI2Chart;

class PlotItemChart : public PlotItemTwoDim {
    Q_OBJECT
public:
    // Without a chart the item makes one of its own; a chart given becomes the item's child.
    explicit PlotItemChart(QObject* parent = nullptr, uint32_t type = 0, DI2Chart* chart = nullptr);
    ~PlotItemChart() override;

    DI2Chart* getChart() const { return chart_; }
    QString getXAxisLabel() const;
    void setXAxisLabel(const QString& label);

    // The base's, then the chart's points are dropped (its series stay).
    void clear() override;
    PickObject getPickObject(uint32_t localPick) const override;
    bool modify(const kelvor::IParse& parse) override;
    QStringList getCommandSwitches() const override;
    QList<QWidget*> addControls(QWidget* parent) override;
    void renderLegend(QPainter& painter, LegendBase* legend) override;
    void save(kelvor::Archive2& archive) const override;
    bool restore(kelvor::Archive2& archive, uint64_t label) override;
    bool isDataAvailable() const override;
    void getData(IPlotData& data) const override;

protected:
    uint32_t renderTwoDim(RenderTarget* target, int alpha, uint32_t firstPick) override;
    void paintTwoDim(QPainter& painter, RenderTarget* target) override;

private:
    DI2Chart* chart_;
};

} // namespace kelvorxd
