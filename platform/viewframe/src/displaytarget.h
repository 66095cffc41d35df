// DisplayTarget: something a display draws besides its plot items (a range being edited). The
// display owns it; its neutral answers: not exclusive, empty extents, no picks, render answers
// the pick it was given.
#pragma once

#include "viewframe/src/pickobject.h"

#include "base/src/extent.h"
#include "base/src/vect.h"

#include <QtCore/QObject>
#include <QtCore/QPoint>

#include <cstdint>
#include <vector>

class QPainter;

namespace kelvorxd {

class InteractiveTarget;
class LegendBase;
class RenderTarget;

class DisplayTarget : public QObject {
    Q_OBJECT
public:
    explicit DisplayTarget(QObject* parent = nullptr);
    ~DisplayTarget() override;

    // Drawn instead of the plot items.
    virtual bool exclusiveRender() const;
    virtual void initialize();
    virtual void reset();
    virtual void regenerateRequired();
    virtual bool getRegenerate() const;
    virtual void generate(RenderTarget* target);
    virtual DExtent getExtent() const;
    virtual DExtent getModelExtent() const;
    // Answers the next free pick.
    virtual uint32_t render(RenderTarget* target, bool transparent, uint32_t pick);
    virtual void renderDevice(QPainter& painter, RenderTarget* target, int pass);
    virtual void renderLegend(QPainter& painter, LegendBase* legend);
    virtual InteractiveTarget* getInteractiveTarget();
    // Asks for the engine notices it regenerates on.
    virtual void sendInterestedIn(const std::vector<uint32_t>& codes);
    virtual std::vector<PickObject> getPickObjects(const std::vector<uint32_t>& picks);
    virtual bool getObjectPosition(RenderTarget* target, const QPoint& pos, uint32_t pick, DVect* out);
    virtual bool getSurfacePosition(RenderTarget* target, const QPoint& pos, uint32_t pick, DVect* out);
    virtual bool query(RenderTarget* target, const QPoint& pos, uint32_t pick, bool checkOnly);

Q_SIGNALS:
    void renderRequired();
};

} // namespace kelvorxd
