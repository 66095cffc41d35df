// PlotItemUDVector ("data-vector"): the engine's user-defined vectors as arrows at their
// positions (through the map attribute), inside the item's filter range and cut plane. The
// arrows take one colour, one per group name in a slot or one per extra text through the
// label colour map, unless the arrows contour by magnitude. A label entry switched off hides
// its arrows; idList_ holds the ID of every arrow drawn, in arrow order, so picks and the
// mouse-over name the right vector.
//
// Words: "color-mode uniform|group|extra" (after "group" the group-slot words, "slot s";
// after "extra" the extra-index words, "index n", or the index number alone); the arrows'
// words; "map ..."; the base's words. Picks carry the user-defined vector type.
#pragma once

#include "drawitem/src/di2vectors.h"
#include "drawitem/src/plotitem.h"

#include "kernel/interface/iudtype.h"

#include "viewframe/src/attributes.h"

#include <vector>

namespace kelvorxd {

class PlotItemUDVector : public PlotItem {
    Q_OBJECT
public:
    enum ColorBy { ColorByUniform = 0, ColorByGroup = 1, ColorByExtra = 2 };

    explicit PlotItemUDVector(QObject* parent = nullptr);
    ~PlotItemUDVector() override;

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
    // The arrows (display items are not plot items: the base's render does not reach them).
    uint32_t render(RenderTarget* target, int alpha, uint32_t firstPick) override;
    PickObject getPickObject(uint32_t localPick) const override;
    QStringList processMouseOver(RenderTarget* target, const QPoint& pos, uint32_t localPick) override;
    PlotItem* clone(QObject* parent, uint32_t code) const override;
    QString getKeyword() const override;
    QStringList getTreeNames2() const override;

    int getColorIndex(const IUDVector* vector);
    int colorBy() const { return colorBy_; }
    const AttGroupSlot& getAttGroupSlot() const { return attGroupSlot_; }
    const AttExtraIndex& getAttExtraIndex() const { return attExtraIndex_; }
    bool colorGroupActive() const { return colorBy_ == ColorByGroup; }
    bool colorExtraActive() const { return colorBy_ == ColorByExtra; }
    const DI2Vectors& vectors() const { return vectors_; }
    DI2Vectors& vectors() { return vectors_; }
    const std::vector<quint64>& idList() const { return idList_; }

public Q_SLOTS:
    void setColorBy(int mode);
    void setSpecificName();

Q_SIGNALS:
    void colorByChanged(int mode);
    void colorGroupActiveChanged(bool on);
    void colorExtraActiveChanged(bool on);

private:
    DI2Vectors vectors_;
    std::vector<quint64> idList_;
    // The colour index of every arrow, beside idList_ (the arrows keep theirs to themselves).
    std::vector<int> colorList_;
    int colorBy_ = ColorByUniform;
    AttExtraIndex attExtraIndex_;
    AttGroupSlot attGroupSlot_;
    AttMap map_;
};

} // namespace kelvorxd
