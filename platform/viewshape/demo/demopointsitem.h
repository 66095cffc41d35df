// DemoPointsItem: a plot item of n markers for tests, benchmarks and looks: the points lie on a
// spiral shell of radius 1 about the origin (on a disc in 2D), coloured by index along the hue
// circle, drawn as one vertex array with one pick per marker; its extent is that of its points.
#pragma once

#include "drawitem/src/plotitem.h"

#include <cstdint>
#include <vector>

namespace kelvorxd {

class DemoPointsItem : public PlotItem {
    Q_OBJECT
public:
    explicit DemoPointsItem(QObject* parent = nullptr, uint32_t type = 0, uint32_t count = 0);
    ~DemoPointsItem() override;

    void setCount(uint32_t count);
    uint32_t count() const { return count_; }
    // Marker size in pixels.
    void setMarkerSize(float pixels) { size_ = pixels; }
    // The model position of marker i.
    DVect3 position(uint32_t i) const;

    uint32_t render(RenderTarget* target, int alpha, uint32_t firstPick) override;
    DExtent getExtent() const override { return extent_; }
    QString getPluginName() const override { return QStringLiteral("DemoPoints"); }
    IString getName() const override { return IString("Demo points"); }
    PlotItem* clone(QObject* parent, uint32_t code) const override;
    QString getKeyword() const override { return QStringLiteral("demopoints"); }
    PickObject getPickObject(uint32_t localPick) const override;

private:
    uint32_t count_ = 0;
    float size_ = 4.0f;
    std::vector<float> positions_;
    std::vector<uint8_t> colours_;
    DExtent extent_ = DExtent::nothing();
};

} // namespace kelvorxd
