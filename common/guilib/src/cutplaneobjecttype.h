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

// Start-up: the program's cut-plane registry (a Qt child of parent, CutPlaneRegistry::global_)
// with the plane tool registered as the default, and the carriers' tool factory, which clones
// the registry's prototype of the carrier's cut type (no tool for a type it does not hold).
CutPlaneRegistry* createCutPlaneTools(QObject* parent);

#endif

} // namespace kelvorxd
