// DI2Vectors: vectors at points drawn as arrows (or lines) with one instanced render, each
// taking one pick. Lengths are scaled by the scale attribute (automatic: the longest vector a
// tenth of the extent's diagonal); colours come from the colour map by colour index, or by
// magnitude through the contour ramp. The cut-plane form takes the owner's cut plane (null:
// every vector is drawn).
//
// Words: "color-list ..." the colour map's, "scale ..." the scale's, "radius d" (the arrow
// body radius in pixels, above 0 up to 50), "contour on|off" (colour by magnitude), "ramp s".
#pragma once

#include "drawitem/src/contourramp.h"
#include "drawitem/src/displayitem2.h"

#include "viewframe/src/attcolormap.h"
#include "viewframe/src/attributes.h"

namespace kelvorxd {

class DI2Vectors : public DisplayItem2 {
    Q_OBJECT
public:
    static constexpr double maxRadius_ = 50.0;

    explicit DI2Vectors(QObject* parent = nullptr);
    ~DI2Vectors() override;

    // centred: the vector is drawn centred on the position (else it starts there); reversed:
    // it points the other way.
    void addVector(const DVect& pos, const DVect& vec, int colourIndex, bool centred, bool reversed);
    void addVector(const CutPlaneInformation* cut, const DVect& pos, const DVect& vec, int colourIndex, bool centred,
                   bool reversed);
    size_t size() const { return colours_.size(); }
    // The position given and the vector as drawn before scaling.
    DVect getPosition(size_t i) const;
    DVect getVector(size_t i) const;

    AttColorMap& getColorMap() { return colourMap_; }
    AttScale& getScale() { return scale_; }
    const AttScale& getScale() const { return scale_; }
    ContourRamp& getContour() { return contour_; }
    double getArrowBodyRadius() const { return radius_; }
    bool getContourByMagnitude() const { return byMagnitude_; }
    // The scale applied to the vectors: the attribute's, or the automatic one.
    double drawScale() const;

    // What the owner sets: the legend lists the colour map's entries; the legend shows the
    // magnitude range while contouring; lines instead of arrows.
    bool legendColors_ = true;
    bool legendRange_ = true;
    bool asLines_ = false;

    void clear() override;
    uint32_t render(RenderTarget* target, int alpha, uint32_t firstPick) override;
    DExtent getExtent() const override;
    uint32_t getPickCount() const override { return uint32_t(size()); }
    PickObject getPickObject(uint32_t localPick) const override;
    bool modify(const kelvor::IParse& parse) override;
    QStringList getCommandSwitches() const override;
    QList<QWidget*> addControls(QWidget* parent) override;
    void renderLegend(QPainter& painter, LegendBase* legend) override;
    void save(kelvor::Archive2& archive) const override;
    bool restore(kelvor::Archive2& archive, uint64_t label) override;

public Q_SLOTS:
    // Clamped to above 0 up to maxRadius_; a value that is not a number is left out.
    void setArrowBodyRadius(double radius);
    void setContourByMagnitude(bool on);

Q_SIGNALS:
    void arrowBodyRadiusChanged(double radius);
    void contourByMagnitudeChanged(bool on);

private:
    std::vector<float> starts_;  // where each drawn vector starts (unscaled)
    std::vector<float> vectors_; // the vectors as drawn, unscaled
    std::vector<int> colours_;
    double radius_ = 1.0;
    bool byMagnitude_ = false;
    AttColorMap colourMap_;
    AttScale scale_;
    ContourRamp contour_;
    // Drawing arrays made at render, again only after a change (the colours also for another
    // alpha).
    bool dirty_ = true;
    int rgbaAlpha_ = -1;
    std::vector<float> drawVectors_;
    std::vector<float> magnitudes_;
    std::vector<uint8_t> rgba_;
};

} // namespace kelvorxd
