// CutPlaneObject (three dimensions only): the base of the cut tools. It owns the tool's clipping
// geometry and does what the tools share: the origin, the per-plane setters (the tools test for
// no change first), the base keyword "origin" (a vector) with its switch "origin (x,y,z)"
// written before the tool's switches, the archive values "Origin", "NormalCaption" and
// "OrientationCaption" before the tool's values, the legend captions with their words, the
// pane flag, and the mode under the mouse: 1 (move) within window width / 64 pixels of the
// origin's image (in window pixels), else 18 (rotate). changed() announces any change that needs a
// redraw. A tool is what a cut-plane carrier holds (ICutPlaneTool): what lies in front of its
// cut is visible.
//
// CutPlaneRegistry: the prototypes of the tools in the order registered, found by type name or
// keyword (case-insensitive); create clones one. global_ is the program's registry.
#pragma once

#include "viewframe/src/attributes.h"
#include "viewframe/src/cpplane.h"
#include "viewframe/src/cutplaneinformation.h"
#include "viewframe/src/interactivetarget.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>

namespace kelvor {
class Archive2;
class IParse;
} // namespace kelvor

namespace kelvorxd {

#if KELVOR_DIM == 3

class LegendBase;

class CutPlaneObject : public QObject, public InteractiveTarget, public ICutPlaneTool {
    Q_OBJECT
public:
    // Takes ownership of geometry.
    CutPlaneObject(CPPlane* geometry, QObject* parent);
    ~CutPlaneObject() override;

    const CPPlane* plane() const override { return plane_.get(); }
    // What a cut-plane carrier asks of its tool: this as the view's target, and whether pos
    // lies in front of the cut (the side that is drawn).
    InteractiveTarget* interactiveTarget() override { return this; }
    bool isVisible(const DVect3& pos) const override;
    // The tool's panels; none in the base.
    QList<QWidget*> addControls(QWidget* parent) override;

    // Plane i of the geometry (angles in degrees); each emits changed().
    void setNormal(int i, const DVect& normal);
    void setDipDeg(int i, const double& degrees);
    void setDipDirectionDeg(int i, const double& degrees);
    // A different origin is stored; emits originChanged and changed.
    void setOrigin(const DVect3& origin);

    // The looks of the legend lines, each with its on flag: the normal caption covers the
    // origin and normal lines, the orientation caption the orientation lines.
    const AttText& getNormalCaption() const { return normalCaption_; }
    const AttText& getOrientationCaption() const { return orientationCaption_; }

    // v turned by the rotation vector angle (about its direction, by its length in radians).
    DVect3 rotateAbout(RenderTarget* target, const DVect3& angle, const DVect3& v) const;

    // Places the geometry in the view (null: the default view); emits changed().
    virtual void initialize(const IView* view);
    virtual QString getTypeName() const = 0;
    // A new default tool of the same class.
    virtual CutPlaneObject* clone(QObject* parent) const = 0;
    // The base's line "Origin: (x,y,z)" while the normal caption is shown.
    virtual void renderLegend(QPainter& painter, LegendBase* legend) const;
    // The panels of the two captions.
    virtual QList<QWidget*> addLegendControls(QWidget* parent);
    virtual QString getKeyword() const = 0;
    // The base takes "origin v"; false for any other keyword, changing nothing.
    virtual bool modify(const kelvor::IParse& par);
    // "normal" or "orientation" followed by the caption's words, while one matches.
    virtual bool modifyLegend(const kelvor::IParse& par);
    virtual QStringList getCommandSwitches() const;
    virtual QStringList getLegendCommandSwitches() const;
    void save(kelvor::Archive2& archive) const override;
    bool restore(kelvor::Archive2& archive, uint64_t label) override;
    void setInPlotPane(bool inPlotPane) override { inPlotPane_ = inPlotPane; }
    virtual bool inPlotPane() const { return inPlotPane_; }

    // The handle of plane i: a translucent square of the view radius about the origin in the
    // plane, its outline, the normal as a line and the origin as a control point.
    virtual void interactiveRenderPlane(RenderTarget* target, int plane);
    int getModeFromPosition(RenderTarget* target, const QPoint& pos, bool pressed) override;
    // Remembers the origin for an abort, and whether Ctrl is held.
    void interactiveStart(RenderTarget* target, Qt::MouseButton button,
                          Qt::KeyboardModifiers modifiers) override;
    // Mode 1 moves the origin in the screen plane at its depth (Ctrl: along the first plane's
    // normal by the drag's upward offset); mode 18 rotates by a trackball about the origin
    // (Ctrl: about the view's forward axis by the angle swept around the origin's image),
    // through rotateAbout(target, angle) with the rotation from the drag's start.
    void interactiveMove(RenderTarget* target) override;
    // A rotating drag's step, by the rotation vector angle from the drag's start; nothing here.
    virtual void rotateAbout(RenderTarget* target, const DVect3& angle);
    // Puts back the origin of the drag's start.
    void interactiveAbort(RenderTarget* target) override;

public Q_SLOTS:
    // The view must be drawn again.
    void renderRequired();
    // Places the tool in the view it was last drawn in (origin at the view centre, normals from
    // the view); nothing before it was drawn.
    void emitInitTool(int);
    // Turns the last view to look along plane's normal with no roll; pressed again for the
    // same plane, to look against it.
    void emitSnapToNormal(int plane);

Q_SIGNALS:
    void originChanged(const DVect3& origin);
    void changed();

protected:
    CPPlane* geometry() { return plane_.get(); }

private:
    std::unique_ptr<CPPlane> plane_;
    bool inPlotPane_ = false;
    DVect3 originSave_;
    bool ctrl_ = false;
    // The view of the last drawing (a View), and the plane last snapped to, with its sense.
    QPointer<QObject> lastView_;
    int snapPlane_ = -1;
    bool snapAgainst_ = false;
    AttText normalCaption_;
    AttText orientationCaption_;
};

class CutPlaneRegistry : public QObject {
    Q_OBJECT
public:
    explicit CutPlaneRegistry(QObject* parent = nullptr);
    ~CutPlaneRegistry() override;

    // Appends prototype (which stays owned by its Qt parent); isDefault marks the one that
    // getDefault answers (the last so marked).
    void registerCutPlane(CutPlaneObject* prototype, bool isDefault);
    int size() const { return int(prototypes_.size()); }
    CutPlaneObject* get(int i) const;
    // Case-insensitive; null when none matches.
    CutPlaneObject* find(const QString& typeName) const;
    CutPlaneObject* findKeyword(const QString& keyword) const;
    // A clone of the prototype of that type name; null for an unknown name.
    CutPlaneObject* create(const QString& typeName, QObject* parent) const;
    CutPlaneObject* getDefault() const { return default_; }

    // The program's registry (null until one is made); a registry sets it while it lives.
    static CutPlaneRegistry* global_;

private:
    QList<CutPlaneObject*> prototypes_;
    CutPlaneObject* default_ = nullptr;
};

#endif

} // namespace kelvorxd
