// PlotItemLabel: the engine's text labels ("data-label") drawn at their positions, each with an
// arrow from its position to its end point. The labels come from the engine's label list
// through a claimed program, filtered by the item's range (restricted to the label type) and
// by the label display item's colour map, keyed by label name: a label whose entry is off, or
// whose text is empty, is drawn neither as text nor as arrow and takes no place in the ID
// arrays, so pick i names the i-th label drawn. Every drawn label gets an arrow, whatever its
// own arrow flag (one whose end is its position gets a zero vector); the arrows render only
// while showArrow is on, continuing the labels' pick numbers.
//
// Words: the label display item's, the vector display item's, then the base's, repeated while
// any stands. Legend words: the base's, the label display item's, the vector display item's.
#pragma once

#include "drawitem/src/di2labels.h"
#include "drawitem/src/di2vectors.h"
#include "drawitem/src/plotitem.h"

#include "utility/src/farray.h"

#include <cstdint>

namespace kelvorxd {

class PlotItemLabel : public PlotItem {
    Q_OBJECT
public:
    explicit PlotItemLabel(QObject* parent = nullptr);
    ~PlotItemLabel() override;

    PlotItem* clone(QObject* parent, uint32_t code) const override;
    QString getKeyword() const override;
    QString getPluginName() const override;
    IString getName() const override;
    QStringList getTreeNames2() const override;
    bool usesRange() const override { return true; }
    bool usesCutPlane() const override { return false; }

    PickObject getPickObject(uint32_t localPick) const override;
    bool getObjectPosition(RenderTarget* target, const QPoint& pos, uint32_t localPick, DVect* out) override;
    void clear() override;
    void initialize() override;
    void reset() override;
    uint32_t render(RenderTarget* target, int alpha, uint32_t firstPick) override;
    void renderLegend(QPainter& painter, LegendBase* legend) override;
    bool modify(const kelvor::IParse& parse) override;
    bool modifyLegend(const kelvor::IParse& parse) override;
    QStringList getCommandSwitches() const override;
    QStringList getLegendCommandSwitches() const override;
    QList<QWidget*> addControls(QWidget* parent) override;
    QList<QWidget*> addLegendControls(QWidget* parent) override;
    QStringList processMouseOver(RenderTarget* target, const QPoint& pos, uint32_t localPick) override;
    void save(kelvor::Archive2& archive) const override;
    bool restore(kelvor::Archive2& archive, uint64_t label) override;
    void generate(RenderTarget* target) override;

    bool showArrow() const { return showArrow_; }
    DI2Labels& getLabels() { return diLabels_; }
    DI2Vectors& getVectors() { return diVectors_; }
    // The engine IDs of the drawn labels and arrows, in drawing order.
    const kelvor::FArray<uint64_t, 32>& getLabelIDs() const { return labelIDs_; }
    const kelvor::FArray<uint64_t, 32>& getVectorIDs() const { return vectorIDs_; }

public Q_SLOTS:
    void setShowArrow(bool show);
#if KELVOR_DIM == 3
    // The arrow body radius becomes ten times value.
    void updateArrowBodyRadius(int value);
#endif

Q_SIGNALS:
    void showArrowChanged(bool show);

private:
    DI2Labels diLabels_;
    DI2Vectors diVectors_;
    kelvor::FArray<uint64_t, 32> labelIDs_;
    kelvor::FArray<uint64_t, 32> vectorIDs_;
    bool showArrow_ = true;
};

} // namespace kelvorxd
