// PlotItemLocation: the positions of the engine's histories that have one ("history-locations"),
// one marker each, coloured through a colour list keyed by history name. The histories come
// from the engine's history list through a claimed program, filtered by the item's range
// (restricted to the history type); a history whose colour entry is off gets no marker, so the
// markers, their picks (history ID and type) and the mouse-over stay in step.
//
// Words (one per modify): the base's; the markers' with "color-list" and "mark"; "numbers"
// followed by the text words of the history numbers. Legend words: the base's; "markers"
// followed by the markers' legend words with "color-list".
#pragma once

#include "drawitem/src/di2markers.h"
#include "drawitem/src/plotitem.h"

#include "viewframe/src/attributes.h"

#include <cstdint>

namespace kelvorxd {

class PlotItemLocation : public PlotItem {
    Q_OBJECT
public:
    explicit PlotItemLocation(QObject* parent = nullptr);
    ~PlotItemLocation() override;

    PlotItem* clone(QObject* parent, uint32_t code) const override;
    QString getKeyword() const override;
    QString getPluginName() const override;
    IString getName() const override;
    QStringList getTreeNames2() const override;
    bool usesRange() const override { return true; }
    bool usesCutPlane() const override { return true; }

    PickObject getPickObject(uint32_t localPick) const override;
    bool getObjectPosition(RenderTarget* target, const QPoint& pos, uint32_t localPick, DVect* out) override;
    void clear() override;
    uint32_t render(RenderTarget* target, int alpha, uint32_t firstPick) override;
    void renderLegend(QPainter& painter, LegendBase* legend) override;
    bool modify(const kelvor::IParse& parse) override;
    bool modifyLegend(const kelvor::IParse& parse) override;
    QStringList getCommandSwitches() const override;
    QStringList getLegendCommandSwitches() const override;
    QList<QWidget*> addControls(QWidget* parent) override;
    QList<QWidget*> addLegendControls(QWidget* parent) override;
    // "History ID <id>", the history's name and "Location (x,y,z)" of the marker under the
    // point; nothing when there is none.
    QStringList processMouseOver(RenderTarget* target, const QPoint& pos, uint32_t localPick) override;
    void save(kelvor::Archive2& archive) const override;
    bool restore(kelvor::Archive2& archive, uint64_t label) override;
    void generate(RenderTarget* target) override;

    DI2Markers& getMarkers() { return markers_; }
    AttText& getNumbers() { return numbers_; }

private:
    DI2Markers markers_;
    AttText numbers_;
};

} // namespace kelvorxd
