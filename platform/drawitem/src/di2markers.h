// DI2Markers: markers at points, each with a size, a colour index, a value and a pick object,
// drawn with one instanced render of marks. Sizes are radii in model units scaled by the scale
// attribute (automatic: the largest marker a fiftieth of the markers' extent), or radii in
// pixels (setUsesPixelRadius). Colours: by value through the contour ramp (setColorByValue),
// else by colour index through the colour map (setUsesColorIndex), else the colour map's first
// entry for all.
//
// Words (the owner names the colour-list and mark words): "<color-list> ..." the colour map's,
// "<mark> ..." the mark's, "scale ..." the scale's, "ramp s"; legend "<color-list> on|off"
// shows the colour list in the legend.
#pragma once

#include "drawitem/src/contourramp.h"
#include "drawitem/src/displayitem2.h"

#include "viewframe/src/attcolormap.h"
#include "viewframe/src/attributes.h"

namespace kelvorxd {

class DI2Markers : public DisplayItem2 {
    Q_OBJECT
public:
    explicit DI2Markers(QObject* parent = nullptr);
    ~DI2Markers() override;

    void addMarker(const DVect& pos, double size, int colourIndex, double value, const PickObject& pick);
    size_t size() const { return sizes_.size(); }
    DVect getPosition(size_t i) const;
    double getSize(size_t i) const { return i < sizes_.size() ? double(sizes_[i]) : 0.0; }
    int getColorIndex(size_t i) const { return i < colours_.size() ? colours_[i] : -1; }
    // 0 without values in use.
    double getValue(size_t i) const { return i < values_.size() ? double(values_[i]) : 0.0; }

    void setUsesPixelRadius(bool on);
    void setUsesColorIndex(bool on);
    void setUsesValue(bool on);
    void setColorByValue(bool on);
    bool getUsesPixelRadius() const { return pixelRadius_; }
    bool getUsesColorIndex() const { return colorIndex_; }
    bool getUsesValue() const { return usesValue_; }
    bool getColorByValue() const { return colorByValue_; }
    bool getShowColorList() const { return showColorList_; }
    void setShowColorList(bool on);

    AttColorMap& getColorMap() { return colourMap_; }
    const AttColorMap& getColorMap() const { return colourMap_; }
    AttMark& getMark() { return mark_; }
    AttScale& getScale() { return scale_; }
    const AttScale& getScale() const { return scale_; }
    ContourRamp& getContour() { return contour_; }

    void clear() override;
    void generate(RenderTarget* target) override;
    uint32_t render(RenderTarget* target, int alpha, uint32_t firstPick) override;
    DExtent getExtent() const override;
    uint32_t getPickCount() const override { return uint32_t(sizes_.size()); }
    PickObject getPickObject(uint32_t localPick) const override;

    bool modify(const kelvor::IParse& parse) override;
    bool modify(const kelvor::IParse& parse, const QString& colourListWord, const QString& markWord);
    bool modifyLegend(const kelvor::IParse& parse) override;
    bool modifyLegend(const kelvor::IParse& parse, const QString& colourListWord);
    QStringList getCommandSwitches() const override;
    // kind 0: every setting; 1: without the mark.
    QStringList getCommandSwitches(int kind, const QString& colourListWord) const;
    QStringList getLegendCommandSwitches() const override;
    QStringList getLegendCommandSwitches(const QString& colourListWord) const;
    QList<QWidget*> addControls(QWidget* parent) override;
    QList<QWidget*> addControls(QWidget* parent, const QString& colourListTitle, const QString& markTitle);
    QList<QWidget*> addLegendControls(QWidget* parent) override;
    QList<QWidget*> addLegendControls(QWidget* parent, const QString& colourListTitle);
    void renderLegend(QPainter& painter, LegendBase* legend) override;
    void save(kelvor::Archive2& archive) const override;
    bool restore(kelvor::Archive2& archive, uint64_t label) override;

Q_SIGNALS:
    void showColorListChanged(bool on);

private:
    // The scale that makes model radii: automatic or the attribute's.
    double modelScale() const;
    void invalidateColours() { coloursValid_ = false; }

    std::vector<float> positions_;
    std::vector<float> sizes_;
    std::vector<int> colours_;
    std::vector<float> values_;
    std::vector<PickObject> picks_;
    bool pixelRadius_ = false;
    bool colorIndex_ = false;
    bool usesValue_ = true;
    bool colorByValue_ = false;
    bool showColorList_ = true;
    AttColorMap colourMap_;
    AttMark mark_;
    AttScale scale_;
    ContourRamp contour_;
    // Drawing arrays, made at render from the above.
    std::vector<uint8_t> rgba_;
    int rgbaAlpha_ = -1;
    bool coloursValid_ = false;
    double drawScale_ = 1.0; // modelScale when the colours were made
    std::vector<float> drawSizes_;
};

} // namespace kelvorxd
