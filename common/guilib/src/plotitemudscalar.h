// PlotItemUDScalar ("data-scalar"): the engine's user-defined scalars as markers at their
// positions (through the map attribute), inside the item's filter range. Sizes follow the
// value, an extra variable, one uniform size or a number of pixels; colours label the scalars
// (uniform, by value text, by group name in a slot, by extra text) or contour the value or an
// extra variable. A label entry switched off in the colour map hides its scalars from the
// drawing, the picks and the mouse-over.
//
// Words: "size-by value|extra|uniform|pixels" (after "extra" the extra-index words, "index
// n"; after "pixels" optionally "pixel-size n", 1 to 999); "color-by label|contour"; in
// scheme label "uniform", "value", "group" (then "slot s") or "extra" (then "index n"); in
// scheme contour "value" or "extra" (then "index n"), so "color-by" comes before them; the
// markers' words ("color-list ...", "mark ..."); "map ..."; the base's words.
// getCommandSwitches writes "pixel-size n" only in the pixel mode, right after its mode word.
//
// Picks carry the scalar's ID and the user-defined scalar type, so a picked scalar reaches
// the type manager's entry. The label colour map keeps its own defaults (it has no further
// flags to set); the markers keep theirs besides the colour index, value and pixel radius.
// Restored modes outside their enums give the initial mode; a restored pixel size is clamped.
#pragma once

#include "drawitem/src/di2markers.h"
#include "drawitem/src/plotitem.h"

#include "kernel/interface/iudtype.h"

#include "viewframe/src/attributes.h"

namespace kelvorxd {

class PlotItemUDScalar : public PlotItem {
    Q_OBJECT
public:
    enum SizeBy { SizeByValue = 0, SizeByExtra = 1, SizeByUniform = 2, SizeByPixel = 3 };
    enum ColorBy { ColorByUniform = 0, ColorByValue = 1, ColorByGroup = 2, ColorByExtra = 3 };
    enum ContourBy { ContourByValue = 0, ContourByExtra = 1 };
    enum ColorScheme { Label = 0, Contour = 1 };
    static constexpr int minPixelSize_ = 1;
    static constexpr int maxPixelSize_ = 999;

    explicit PlotItemUDScalar(QObject* parent = nullptr);
    ~PlotItemUDScalar() override;

    void save(kelvor::Archive2& archive) const override;
    bool restore(kelvor::Archive2& archive, uint64_t label) override;
    void renderLegend(QPainter& painter, LegendBase* legend) override;
    bool modify(const kelvor::IParse& parse) override;
    bool modifyLegend(const kelvor::IParse& parse) override;
    QStringList getCommandSwitches() const override;
    QStringList getLegendCommandSwitches() const override;
    QList<QWidget*> addControls(QWidget* parent) override;
    QList<QWidget*> addLegendControls(QWidget* parent) override;
    QString getPluginName() const override;
    IString getName() const override;
    bool usesRange() const override { return true; }
    bool usesClipBox() const override { return true; }
    void generate(RenderTarget* target) override;
    // The markers (display items are not plot items: the base's render does not reach them).
    uint32_t render(RenderTarget* target, int alpha, uint32_t firstPick) override;
    PickObject getPickObject(uint32_t localPick) const override;
    QStringList processMouseOver(RenderTarget* target, const QPoint& pos, uint32_t localPick) override;
    PlotItem* clone(QObject* parent, uint32_t code) const override;
    QString getKeyword() const override;
    QStringList getTreeNames2() const override;

    virtual double getSize(const IUDScalar* scalar) const;
    virtual double getContourValue(const IUDScalar* scalar) const;
    virtual int getColorIndex(const IUDScalar* scalar);
    // False leaves the scalar out of the drawing.
    using PlotItem::tempFilter;
    virtual bool tempFilter(const IUDScalar* scalar);
    // The ID of the first scalar under the point; false (id 0) when none.
    bool getID(RenderTarget* target, const QPoint& point, quint64* id);

    int sizeBy() const { return sizeBy_; }
    int colorBy() const { return colorBy_; }
    int contourBy() const { return contourBy_; }
    int colorScheme() const { return colorScheme_; }
    int pixelSize() const { return pixelSize_; }
    const AttGroupSlot& getLabelGroup() const { return labelGroup_; }
    QString getColorByKeywords() const { return QStringLiteral("uniform,value,group,extra"); }
    const DI2Markers& markers() const { return markers_; }
    DI2Markers& markers() { return markers_; }

    bool labelActive() const { return colorScheme_ == Label; }
    bool sizeExtraEnabled() const { return sizeBy_ == SizeByExtra; }
    bool sizePixelEnabled() const { return sizeBy_ == SizeByPixel; }
    bool labelExtraEnabled() const { return colorScheme_ == Label && colorBy_ == ColorByExtra; }
    bool labelGroupEnabled() const { return colorScheme_ == Label && colorBy_ == ColorByGroup; }
    bool contourExtraEnabled() const { return colorScheme_ == Contour && contourBy_ == ContourByExtra; }

public Q_SLOTS:
    void setSizeBy(int mode);
    void setColorBy(int mode);
    void setContourBy(int mode);
    void setColorScheme(int scheme);
    void setPixelSize(int n);

Q_SIGNALS:
    void sizeByChanged(int mode);
    void colorByChanged(int mode);
    void contourByChanged(int mode);
    void colorSchemeChanged(int scheme);
    void labelActiveChanged(bool on);
    void sizeExtraEnabledChanged(bool on);
    void sizePixelEnabledChanged(bool on);
    void labelExtraEnabledChanged(bool on);
    void labelGroupEnabledChanged(bool on);
    void contourExtraEnabledChanged(bool on);
    void pixelSizeChanged(int n);

private:
    void setCategory();

    DI2Markers markers_;
    int sizeBy_ = SizeByValue;
    int colorBy_ = ColorByUniform;
    int contourBy_ = ContourByValue;
    int colorScheme_ = Label;
    AttExtraIndex sizeExtra_;
    AttExtraIndex labelExtra_;
    AttGroupSlot labelGroup_;
    AttExtraIndex contourExtra_;
    AttMap map_;
    int pixelSize_ = 5;
};

} // namespace kelvorxd
