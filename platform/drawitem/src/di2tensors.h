// DI2Tensors: tensor glyphs, three bars along the principal axes centred on the position, each
// as long as its principal value's magnitude times the scale (automatic: the largest a tenth
// of the glyphs' extent's diagonal); all bars in one instanced render of lines, three picks
// per glyph (glyph g's bars take 3g, 3g + 1, 3g + 2, minimum first). The colouring mode (0 to
// 16, getColorKeywords) colours each glyph by its measure (getMeasure; mode 1 by the glyph's
// order) through the contour ramp; mode 0 by the colour map's entry of the glyph's colour
// index (with colour indices on; else the map's first entry). The cut-plane form takes the
// owner's cut plane (null: every glyph is drawn).
//
// Words: "scale ..." the scale's, "color-list ..." the colour map's, "ramp s"; with the
// item's own colouring controls on also "color-by <colouring keyword>".
#pragma once

#include "drawitem/src/contourramp.h"
#include "drawitem/src/displayitem2.h"

#include "viewframe/src/attcolormap.h"
#include "viewframe/src/attributes.h"

#include "base/src/symtensor.h"

namespace kelvorxd {

class DI2Tensors : public DisplayItem2 {
    Q_OBJECT
public:
    static constexpr int modeCount_ = 17;

    explicit DI2Tensors(QObject* parent = nullptr);
    ~DI2Tensors() override;

    // The 17 colouring keywords and names, modes 0 to 16.
    static const QStringList& getColorKeywords();
    static const QStringList& getColorNames();
    // The measure of a mode: principal values (2 to 4), I1 (5), maximum shear (6), the
    // determinant (7), J2 (8), the components (9 to 14), the total measure (15), I2 (16); 0
    // for uniform, order and any other mode.
    static double getMeasure(const SymTensor& tensor, int mode);

    void addTensor(const DVect& pos, const SymTensor& tensor, int colourIndex);
    void addTensor(const CutPlaneInformation* cut, const DVect& pos, const SymTensor& tensor, int colourIndex);
    size_t size() const { return tensors_.size(); }
    DVect getPosition(size_t glyph) const;
    SymTensor getTensor(size_t glyph) const { return glyph < size() ? tensors_[glyph] : SymTensor(); }
    int getColorIndex(size_t glyph) const { return glyph < size() ? colours_[glyph] : -1; }
    // What the glyph records for the mouse-over box: its principal values, minimum first.
    DVect3 getValues(size_t glyph) const { return glyph < size() ? values_[glyph] : DVect3(); }

    int getColorBy() const { return mode_; }
    void setUsesColorIndex(bool on) { colorIndex_ = on; }
    bool getUsesColorIndex() const { return colorIndex_; }
    // Whether the item offers its colouring in its words and controls.
    void setOwnColorControls(bool on) { ownControls_ = on; }
    bool getOwnColorControls() const { return ownControls_; }
    AttColorMap& getColorMap() { return colourMap_; }
    AttScale& getScale() { return scale_; }
    ContourRamp& getContour() { return contour_; }

    void clear() override;
    uint32_t render(RenderTarget* target, int alpha, uint32_t firstPick) override;
    DExtent getExtent() const override;
    uint32_t getPickCount() const override { return uint32_t(3 * size()); }
    // The glyph of the primitive as the id.
    PickObject getPickObject(uint32_t localPick) const override;
    bool modify(const kelvor::IParse& parse) override;
    QStringList getCommandSwitches() const override;
    QList<QWidget*> addControls(QWidget* parent) override;
    void renderLegend(QPainter& painter, LegendBase* legend) override;
    void save(kelvor::Archive2& archive) const override;
    bool restore(kelvor::Archive2& archive, uint64_t label) override;

public Q_SLOTS:
    // Clamped to 0 to 16.
    void setColorBy(int mode);

Q_SIGNALS:
    void colorByChanged(int mode);

private:
    double drawScale() const;

    std::vector<float> positions_;
    std::vector<SymTensor> tensors_;
    std::vector<DVect3> values_;
    std::vector<Axes3D> axes_;
    std::vector<int> colours_;
    int mode_ = 1;
    bool colorIndex_ = false;
    bool ownControls_ = true;
    AttColorMap colourMap_;
    AttScale scale_;
    ContourRamp contour_;
    // Drawing arrays made at render: three bars per glyph.
    std::vector<float> starts_;
    std::vector<float> bars_;
    std::vector<float> measures_;
    std::vector<uint8_t> rgba_;
};

} // namespace kelvorxd
