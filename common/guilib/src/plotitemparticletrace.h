// PlotItemParticleTrace: the path of one of the engine's particle traces ("particle-trace"),
// chosen by name, as a line whose vertices carry the speed, so the line display item can
// contour it. The records come from the engine's trace list through a claimed program; an
// invalid record ends the current line piece.
//
// Skipping long segments (skip on, a skip length other than 0): a valid point farther than the
// skip length from the previous valid point starts a new line piece, so the long segment is not
// drawn, and is that piece's first vertex; a nearer point is added to the current piece. Every
// valid point becomes the previous point; an invalid record ends the piece and leaves the
// previous point as it was. A length that is not a number skips nothing (plain drawing).
//
// Words (repeated while any stands, set without signals): "trace-name s", "skip [on|off]",
// "skip-length d" (taken only while skipping is on at that moment), the line display item's,
// the base's. Legend words: the base's and the line display item's.
#pragma once

#include "drawitem/src/di2lines.h"
#include "drawitem/src/plotitem.h"

#include <cstdint>

class QListWidget;
class QListWidgetItem;

namespace kelvorxd {

class PlotItemParticleTrace : public PlotItem {
    Q_OBJECT
public:
    explicit PlotItemParticleTrace(QObject* parent = nullptr, uint32_t code = 0);
    ~PlotItemParticleTrace() override;

    PlotItem* clone(QObject* parent, uint32_t code) const override;
    QString getKeyword() const override;
    QString getPluginName() const override;
    IString getName() const override;
    QStringList getTreeNames2() const override;
    bool usesRange() const override { return false; }
    bool usesCutPlane() const override { return false; }

    uint32_t render(RenderTarget* target, int alpha, uint32_t firstPick) override;
    void renderLegend(QPainter& painter, LegendBase* legend) override;
    bool modify(const kelvor::IParse& parse) override;
    bool modifyLegend(const kelvor::IParse& parse) override;
    QStringList getCommandSwitches() const override;
    QStringList getLegendCommandSwitches() const override;
    QList<QWidget*> addControls(QWidget* parent) override;
    QList<QWidget*> addLegendControls(QWidget* parent) override;
    // "Value v" of the contour at the piece under the point before the base's lines; nothing
    // while the last render took no pick.
    QStringList processMouseOver(RenderTarget* target, const QPoint& pos, uint32_t localPick) override;
    bool getSurfacePosition(RenderTarget* target, const QPoint& pos, uint32_t localPick, DVect* out) override;
    void save(kelvor::Archive2& archive) const override;
    bool restore(kelvor::Archive2& archive, uint64_t label) override;
    void generate(RenderTarget* target) override;

    QString getParticleTraceName() const { return particleTraceName_; }
    bool skipEnabled() const { return skipEnabled_; }
    double skipLength() const { return skipLength_; }
    // The named trace's label; empty without a program or such a trace.
    QString getLabelWithName() const;
    // One entry per engine trace ("name label", the name as item data of role 1); the entry of
    // the item's trace becomes current.
    void populateList(QListWidget* list) const;
    DI2LineContoursVertex& getLines() { return dilinecont_; }

public Q_SLOTS:
    void setParticleTrace(QListWidgetItem* item);
    void setParticleTraceName(const QString& name);
    // Switching off shows 0 as the length (the stored length stays); on shows the stored one.
    void setSkipEnabled(bool on);
    void setSkipLength(double length);

Q_SIGNALS:
    void particleTraceNameChanged(const QString& name);
    void skipEnabledChanged(bool on);
    void skipLengthChanged(double length);

private:
    QString particleTraceName_;
    DI2LineContoursVertex dilinecont_;
    bool skipEnabled_ = false;
    double skipLength_ = 0.0;
};

} // namespace kelvorxd
