// PlotItemUDTensor ("data-tensor"): the engine's user-defined tensors as glyphs at their
// positions (through the map attribute), inside the item's filter range and cut plane,
// coloured by one of the glyphs' 17 measures, by group name in a slot or by extra text. In
// group or extra colouring a label entry switched off hides its glyphs; idList_ holds the ID
// of every glyph drawn, in glyph order (three pickable bars per glyph).
//
// Words: "colorby <mode>" with the glyphs' colouring keywords, "group" (then "slot s") or
// "extra" (then "index n"); the glyphs' words; "map ..."; the base's words. Picks carry the
// user-defined tensor type. The "Value" line shows the glyph's principal values, minimum first.
#pragma once

#include "drawitem/src/di2tensors.h"
#include "drawitem/src/plotitem.h"

#include "kernel/interface/iudtype.h"

#include "viewframe/src/attributes.h"

#include <vector>

namespace kelvorxd {

class PlotItemUDTensor : public PlotItem {
    Q_OBJECT
public:
    enum ColorBy {
        ColorByUniform = 0,
        ColorByOrder,
        ColorByMinimum,
        ColorByIntermediate,
        ColorByMaximum,
        ColorByI1,
        ColorByMaxShear,
        ColorByDeterminate,
        ColorByJ2,
        ColorByXX,
        ColorByYY,
        ColorByZZ,
        ColorByXY,
        ColorByXZ,
        ColorByYZ,
        ColorByTotal,
        ColorByI2,
        ColorByGroup,
        ColorByExtra
    };

    explicit PlotItemUDTensor(QObject* parent = nullptr);
    ~PlotItemUDTensor() override;

    // The glyphs' 17 colouring keywords and names, then "group" and "extra".
    static const QStringList& getColorByKeywords();
    static const QStringList& getColorByNames();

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
    QString getSpecificName() const override;
    bool usesRange() const override { return true; }
    bool usesCutPlane() const override { return true; }
    bool usesClipBox() const override { return true; }
    void generate(RenderTarget* target) override;
    // The glyphs (display items are not plot items: the base's render does not reach them).
    uint32_t render(RenderTarget* target, int alpha, uint32_t firstPick) override;
    PickObject getPickObject(uint32_t localPick) const override;
    QStringList processMouseOver(RenderTarget* target, const QPoint& pos, uint32_t localPick) override;
    PlotItem* clone(QObject* parent, uint32_t code) const override;
    QString getKeyword() const override;
    QStringList getTreeNames2() const override;

    int getColorIndex(const IUDTensor* tensor);
    int colorBy() const { return colorBy_; }
    bool colorGroupActive() const { return colorBy_ == ColorByGroup; }
    bool colorExtraActive() const { return colorBy_ == ColorByExtra; }
    const DI2Tensors& tensors() const { return tensors_; }
    DI2Tensors& tensors() { return tensors_; }
    const std::vector<quint64>& idList() const { return idList_; }

public Q_SLOTS:
    void setColorBy(int mode);
    void setSpecificName();

Q_SIGNALS:
    void colorByChanged(int mode);
    void colorGroupActiveChanged(bool on);
    void colorExtraActiveChanged(bool on);

private:
    DI2Tensors tensors_;
    std::vector<quint64> idList_;
    int colorBy_ = ColorByOrder;
    AttGroupSlot attGroupSlot_;
    AttExtraIndex attExtraIndex_;
    AttMap map_;
};

} // namespace kelvorxd
