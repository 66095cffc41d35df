// The cut tools (three dimensions only). CutPlaneObjectSimple: "Plane" (keyword "plane"), one
// plane through the origin over a CPSimple.
//
// Setters test for no change first (exact comparison) and then emit one signal per quantity in
// a fixed order: setNormal normalChanged, dipChangedDeg, dipDirectionChangedDeg; setDipDeg
// normalChanged, dipChangedDeg; setDipDirectionDeg normalChanged, dipDirectionChangedDeg. The
// normal increment (the origin's step along the normal) follows the view (radius x target) while
// automatic is on; typing an increment switches automatic off. Ctrl+wheel steps the origin one
// increment per 120 units of angle delta (the remainder carried over), PgUp/PgDn one step;
// both recompute the automatic increment first, as each render does.
//
// Words "normal v" and "orientation (dip,dd)" (degrees) after the base's; switch "normal v";
// archive values "Normal", "NormalIncrement", "AutoNormalIncrement", "TargetNormalIncrement"
// after the base's.
#pragma once

#include "viewshape/src/cutplaneobject.h"

namespace kelvorxd {

#if KELVOR_DIM == 3

class CutPlaneObjectSimple : public CutPlaneObject {
    Q_OBJECT
public:
    explicit CutPlaneObjectSimple(QObject* parent = nullptr);
    ~CutPlaneObjectSimple() override;

    QString getTypeName() const override;
    CutPlaneObject* clone(QObject* parent) const override;
    QString getKeyword() const override;
    // After the base's: "Normal: (x,y,z)" (the unit normal) while the normal caption is shown,
    // "Orientation: (dip,dd)" in degrees while the orientation caption is.
    void renderLegend(QPainter& painter, LegendBase* legend) const override;
    // The panels "Snap Tool", "Normal", "Dip/DD", "Snap View" and "Move Normal" (which holds
    // "Target"), after the base's.
    QList<QWidget*> addControls(QWidget* parent) override;
    bool modify(const kelvor::IParse& par) override;
    QStringList getCommandSwitches() const override;
    void save(kelvor::Archive2& archive) const override;
    bool restore(kelvor::Archive2& archive, uint64_t label) override;

    QString getInteractiveMessage(RenderTarget* target, int mode) const override;
    void interactiveStart(RenderTarget* target, Qt::MouseButton button,
                          Qt::KeyboardModifiers modifiers) override;
    using CutPlaneObject::rotateAbout;
    // Turns the normal held at the start of the drag.
    void rotateAbout(RenderTarget* target, const DVect3& angle) override;
    // Puts back the normal of the drag's start, then the base's abort.
    void interactiveAbort(RenderTarget* target) override;
    void interactiveRender(RenderTarget* target) override;
    bool wheelEvent(RenderTarget* target, QWheelEvent* event) override;
    bool keyPressEvent(RenderTarget* target, QKeyEvent* event) override;

    double getNormalIncrement() const { return normalIncrement_; }
    bool getNormalIncrementAuto() const { return normalIncrementAuto_; }
    double getNormalIncrementTarget() const { return normalIncrementTarget_; }

public Q_SLOTS:
    void setNormal(const DVect& normal);
    void setDipDeg(const double& degrees);
    void setDipDirectionDeg(const double& degrees);
    void setNormalIncrement(const double& increment);
    void setNormalIncrementAuto(bool on);
    void setNormalIncrementTarget(const double& fraction);
    // The origin one increment along (against) the unit normal; the automatic rule is not run.
    void incrementNormalPos();
    void incrementNormalNeg();

Q_SIGNALS:
    void normalChanged(const DVect& normal);
    void dipChangedDeg(const double& degrees);
    void dipDirectionChangedDeg(const double& degrees);
    void normalIncrementChanged(const double& increment);
    void normalIncrementAutoChanged(bool on);
    void normalIncrementTargetChanged(const double& fraction);

private:
    // While automatic is on, the increment becomes the view radius x the target.
    void calculateNormalIncrement(RenderTarget* target);
    void step(int steps);

    DVect3 normalSave_;
    DVect3 normalSaveUser_;
    double normalIncrement_ = 0.0;
    bool normalIncrementAuto_ = true;
    double normalIncrementTarget_ = 0.05;
    int wheelCount_ = 0;
};

// The wedge ("Wedge", keyword "wedge") over a CPWedge and the octant ("Octant", keyword
// "octant") over a CPOctant: planes 1, 2 (and 3) with the plane tool's setter protocol; every
// change of a wedge plane emits, last, wedgeAngleChangedDeg. The wedge angle is 180 minus the
// angle between the normals; setWedgeAngleDeg turns plane 2 about the planes' line and emits
// none of the tool's signals (the base's changed() still asks for a redraw). Words
// "normal-k v" and "orientation-k (dip,dd)"; switches "normal-k v"; archive values "Normalk"
// after the base's; legend lines "Normal k: (x,y,z)" and "Orient k: (dip,dd)" in degrees.
class CutPlaneObjectWedge : public CutPlaneObject {
    Q_OBJECT
public:
    // The mode of the drag that changes the wedge angle.
    static constexpr int mmodeWiden_ = 100;

    explicit CutPlaneObjectWedge(QObject* parent = nullptr);
    ~CutPlaneObjectWedge() override;

    QString getTypeName() const override;
    CutPlaneObject* clone(QObject* parent) const override;
    QString getKeyword() const override;
    void renderLegend(QPainter& painter, LegendBase* legend) const override;
    // "Snap Tool", "Normal-1", "Orient-1", "Snap View", "Normal-2", "Orient-2", "Snap View",
    // "Wedge Angle".
    QList<QWidget*> addControls(QWidget* parent) override;
    bool modify(const kelvor::IParse& par) override;
    QStringList getCommandSwitches() const override;
    void save(kelvor::Archive2& archive) const override;
    bool restore(kelvor::Archive2& archive, uint64_t label) override;
    void interactiveStart(RenderTarget* target, Qt::MouseButton button,
                          Qt::KeyboardModifiers modifiers) override;
    using CutPlaneObject::rotateAbout;
    void rotateAbout(RenderTarget* target, const DVect3& angle) override;
    void interactiveAbort(RenderTarget* target) override;
    void interactiveRender(RenderTarget* target) override;

    // The base's mode; where that is not 1, mode 100 on the widen bar: within window width /
    // 64 pixels of the segment from the origin's image to that of o + 2R (N2 x c), c the
    // planes' line, R the view radius, and from that distance on along it.
    int getModeFromPosition(RenderTarget* target, const QPoint& pos, bool pressed) override;
    QString getInteractiveMessage(RenderTarget* target, int mode) const override;
    QCursor getCursorFromMode(RenderTarget* target, int mode) const override;
    // In mode 100 plane 2 turns about N1 x N2 by the angle the mouse swept around the origin's
    // image (its sense from the view's forward axis); other modes are the base's drags.
    void interactiveMove(RenderTarget* target) override;
    // The window x and y of o, o + 2R (c x N1) and o + 2R (N2 x c); a null output is skipped.
    void getWidenBar(RenderTarget* target, DVect2* porigin, DVect2* pone, DVect2* ptwo) const;

    // 180 - arccos(N1 . N2) in degrees: 0 for opposite normals, 180 for equal ones.
    double getWedgeAngleDeg() const;

public Q_SLOTS:
    void setNormal1(const DVect& normal);
    void setDip1Deg(const double& degrees);
    void setDipDirection1Deg(const double& degrees);
    void setNormal2(const DVect& normal);
    void setDip2Deg(const double& degrees);
    void setDipDirection2Deg(const double& degrees);
    void setWedgeAngleDeg(const double& degrees);

Q_SIGNALS:
    void normal1Changed(const DVect& normal);
    void dip1ChangedDeg(const double& degrees);
    void dipDirection1ChangedDeg(const double& degrees);
    void normal2Changed(const DVect& normal);
    void dip2ChangedDeg(const double& degrees);
    void dipDirection2ChangedDeg(const double& degrees);
    void wedgeAngleChangedDeg(const double& degrees);

private:
    DVect3 normal0Save_;
    DVect3 normal0SaveUser_;
    DVect3 normal1Save_;
    DVect3 normal1SaveUser_;
};

class CutPlaneObjectOctant : public CutPlaneObject {
    Q_OBJECT
public:
    explicit CutPlaneObjectOctant(QObject* parent = nullptr);
    ~CutPlaneObjectOctant() override;

    QString getTypeName() const override;
    CutPlaneObject* clone(QObject* parent) const override;
    QString getKeyword() const override;
    void renderLegend(QPainter& painter, LegendBase* legend) const override;
    // "Snap Tool", then for each plane k "Normalk", "Dipk/DDk" and "Snap View".
    QList<QWidget*> addControls(QWidget* parent) override;
    bool modify(const kelvor::IParse& par) override;
    QStringList getCommandSwitches() const override;
    void save(kelvor::Archive2& archive) const override;
    bool restore(kelvor::Archive2& archive, uint64_t label) override;
    void interactiveStart(RenderTarget* target, Qt::MouseButton button,
                          Qt::KeyboardModifiers modifiers) override;
    using CutPlaneObject::rotateAbout;
    void rotateAbout(RenderTarget* target, const DVect3& angle) override;
    void interactiveAbort(RenderTarget* target) override;
    void interactiveRender(RenderTarget* target) override;

public Q_SLOTS:
    void setNormal1(const DVect& normal);
    void setDip1Deg(const double& degrees);
    void setDipDirection1Deg(const double& degrees);
    void setNormal2(const DVect& normal);
    void setDip2Deg(const double& degrees);
    void setDipDirection2Deg(const double& degrees);
    void setNormal3(const DVect& normal);
    void setDip3Deg(const double& degrees);
    void setDipDirection3Deg(const double& degrees);

Q_SIGNALS:
    void normal1Changed(const DVect& normal);
    void dip1ChangedDeg(const double& degrees);
    void dipDirection1ChangedDeg(const double& degrees);
    void normal2Changed(const DVect& normal);
    void dip2ChangedDeg(const double& degrees);
    void dipDirection2ChangedDeg(const double& degrees);
    void normal3Changed(const DVect& normal);
    void dip3ChangedDeg(const double& degrees);
    void dipDirection3ChangedDeg(const double& degrees);

private:
    DVect3 normal0Save_;
    DVect3 normal0SaveUser_;
    DVect3 normal1Save_;
    DVect3 normal1SaveUser_;
    DVect3 normal2Save_;
    DVect3 normal2SaveUser_;
};

// Start-up: the program's cut-plane registry (a Qt child of parent, CutPlaneRegistry::global_)
// with the plane (the default), wedge and octant tools, and the carriers' tool factory, which
// clones the registry's prototype of the carrier's cut type (no tool for a type it does not hold).
CutPlaneRegistry* createCutPlaneTools(QObject* parent);

#endif

} // namespace kelvorxd
