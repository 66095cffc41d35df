#include "guilib/src/cutplaneobjecttype.h"

#if KELVOR_DIM == 3

#include "guilib/src/cutplanetype.h"

#include "viewframe/src/attributewidget.h"
#include "viewframe/src/iview.h"
#include "viewframe/src/legendbase.h"
#include "viewframe/src/rendertarget.h"

#include "base/src/basetostring.h"
#include "kernel/interface/iparse.h"
#include "shared/src/archive.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QKeySequence>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QAbstractButton>

#include <cfloat>

namespace kelvorxd {

namespace cutplaneobjecttype_detail {
// Degrees to radians.
constexpr double degree = 0.017453292519943295;
// Wheel angle delta per step.
constexpr int wheelStep = 120;
} // namespace cutplaneobjecttype_detail

CutPlaneObjectSimple::CutPlaneObjectSimple(QObject* parent) : CutPlaneObject(new CPSimple, parent)
{
}

CutPlaneObjectSimple::~CutPlaneObjectSimple() = default;

QString CutPlaneObjectSimple::getTypeName() const
{
    return QStringLiteral("Plane");
}

CutPlaneObject* CutPlaneObjectSimple::clone(QObject* parent) const
{
    return new CutPlaneObjectSimple(parent);
}

QString CutPlaneObjectSimple::getKeyword() const
{
    return QStringLiteral("plane");
}

// ---- setters

void CutPlaneObjectSimple::setNormal(const DVect& normal)
{
    if (normal == plane()->getNormalUser(0))
        return;
    CutPlaneObject::setNormal(0, normal);
    Q_EMIT normalChanged(plane()->getNormalUser(0));
    Q_EMIT dipChangedDeg(plane()->getDip(0) / cutplaneobjecttype_detail::degree);
    Q_EMIT dipDirectionChangedDeg(plane()->getDipDirection(0) / cutplaneobjecttype_detail::degree);
}

void CutPlaneObjectSimple::setDipDeg(const double& degrees)
{
    if (plane()->getDip(0) == degrees * cutplaneobjecttype_detail::degree)
        return;
    CutPlaneObject::setDipDeg(0, degrees);
    Q_EMIT normalChanged(plane()->getNormalUser(0));
    Q_EMIT dipChangedDeg(plane()->getDip(0) / cutplaneobjecttype_detail::degree);
}

void CutPlaneObjectSimple::setDipDirectionDeg(const double& degrees)
{
    if (plane()->getDipDirection(0) == degrees * cutplaneobjecttype_detail::degree)
        return;
    CutPlaneObject::setDipDirectionDeg(0, degrees);
    Q_EMIT normalChanged(plane()->getNormalUser(0));
    Q_EMIT dipDirectionChangedDeg(plane()->getDipDirection(0) / cutplaneobjecttype_detail::degree);
}

void CutPlaneObjectSimple::setNormalIncrement(const double& increment)
{
    if (normalIncrementAuto_) {
        normalIncrement_ = increment;
        normalIncrementAuto_ = false;
        Q_EMIT normalIncrementAutoChanged(false);
        Q_EMIT normalIncrementChanged(increment);
        return;
    }
    if (increment == normalIncrement_)
        return;
    normalIncrement_ = increment;
    Q_EMIT normalIncrementChanged(increment);
}

void CutPlaneObjectSimple::setNormalIncrementAuto(bool on)
{
    if (on == normalIncrementAuto_)
        return;
    normalIncrementAuto_ = on;
    Q_EMIT normalIncrementAutoChanged(on);
}

void CutPlaneObjectSimple::setNormalIncrementTarget(const double& fraction)
{
    if (fraction == normalIncrementTarget_)
        return;
    normalIncrementTarget_ = fraction;
    Q_EMIT normalIncrementTargetChanged(fraction);
    renderRequired();
}

void CutPlaneObjectSimple::incrementNormalPos()
{
    step(1);
}

void CutPlaneObjectSimple::incrementNormalNeg()
{
    step(-1);
}

void CutPlaneObjectSimple::step(int steps)
{
    const DVect3 n = plane()->getNormal(0).unit();
    const int sign = steps < 0 ? -1 : 1;
    for (int k = 0; k < steps * sign; ++k)
        setOrigin(plane()->getOrigin() + n * (normalIncrement_ * sign));
}

void CutPlaneObjectSimple::calculateNormalIncrement(RenderTarget* target)
{
    if (!normalIncrementAuto_ || !target || !target->getIView())
        return;
    const double v = target->getIView()->getViewRadius() * normalIncrementTarget_;
    if (v == normalIncrement_)
        return;
    normalIncrement_ = v;
    Q_EMIT normalIncrementChanged(v);
}

// ---- panels

QList<QWidget*> CutPlaneObjectSimple::addControls(QWidget* parent)
{
    QList<QWidget*> list = CutPlaneObject::addControls(parent);

    auto* snapTool = new AttributeWidget(tr("Snap Tool"), parent);
    snapTool->setWhatsThis(tr("snaps the cutting tool to the origin of the view"));
    snapTool->addButtonTool(QIcon(QStringLiteral(":/Icons/snapcuttingtool.png")));
    connect(snapTool, &AttributeWidget::buttonPressed, this, &CutPlaneObject::emitInitTool);
    snapTool->addStretchTool(1);
    list << snapTool;

    auto* normal = new AttributeWidget(tr("Normal"), parent);
    normal->setWhatsThis(tr("sets the x,y,z coordinates of the cutting plane's normal"));
    normal->addDVectTool(plane()->getNormal(0), -DBL_MAX, DBL_MAX);
    normal->dvectConnect(this, &CutPlaneObjectSimple::setNormal,
                         &CutPlaneObjectSimple::normalChanged);
    list << normal;

    using cutplaneobjecttype_detail::degree;
    auto* dipdd = new AttributeWidget(tr("Dip/DD"), parent);
    dipdd->setWhatsThis(tr("sets the dip and dip direction (angles) of the cutting plane"));
    dipdd->addDoubleTool(plane()->getDip(0) / degree, -360.0, 360.0);
    dipdd->doubleConnect(this, &CutPlaneObjectSimple::setDipDeg,
                         &CutPlaneObjectSimple::dipChangedDeg);
    dipdd->addDoubleTool(plane()->getDipDirection(0) / degree, -360.0, 360.0);
    dipdd->doubleConnect(this, &CutPlaneObjectSimple::setDipDirectionDeg,
                         &CutPlaneObjectSimple::dipDirectionChangedDeg);
    list << dipdd;

    auto* snapView = new AttributeWidget(tr("Snap View"), parent);
    snapView->setWhatsThis(
        tr("snaps the view to an orientation with no z-rotation (successive uses of this button "
           "will toggle the view between the two orientations that satisfy that condition)"));
    snapView->setIndex(0);
    snapView->addButtonTool(QIcon(QStringLiteral(":/Icons/snaptoplane_normal.png")));
    connect(snapView, &AttributeWidget::buttonPressed, this, &CutPlaneObject::emitSnapToNormal);
    snapView->addStretchTool(1);
    list << snapView;

    auto* move = new AttributeWidget(tr("Move Normal"), parent);
    move->setWhatsThis(
        tr("Nudges the cutting plane along the normal using the buttons provided.  A default "
           "nudge increment is provided using the \"auto\" checkbox, but the user may override "
           "this and supply a different value by unchecking the \"auto\" box."));
    const int neg =
        move->addButtonTool(QIcon(QStringLiteral(":/Icons/left_active.png")), -1,
                            tr("Move origin in negative normal direction (PgDn or Ctrl+Wheel)."));
    const int pos =
        move->addButtonTool(QIcon(QStringLiteral(":/Icons/right_active.png")), -1,
                            tr("Move origin in normal direction (PgUp or Ctrl+Wheel)."));
    if (auto* b = qobject_cast<QAbstractButton*>(move->getTool(neg)))
        connect(b, &QAbstractButton::clicked, this, &CutPlaneObjectSimple::incrementNormalNeg);
    if (auto* b = qobject_cast<QAbstractButton*>(move->getTool(pos)))
        connect(b, &QAbstractButton::clicked, this, &CutPlaneObjectSimple::incrementNormalPos);
    move->addLabelTool(tr("Auto"));
    move->addBoolTool(normalIncrementAuto_);
    move->boolConnect(this, &CutPlaneObjectSimple::setNormalIncrementAuto,
                      &CutPlaneObjectSimple::normalIncrementAutoChanged);
    QAbstractButton* automatic = move->lastBool();
    move->addDoubleTool(normalIncrement_, 0.0, DBL_MAX);
    move->doubleConnect(this, &CutPlaneObjectSimple::setNormalIncrement,
                        &CutPlaneObjectSimple::normalIncrementChanged);
    QWidget* increment = move->lastDouble();
    increment->setDisabled(normalIncrementAuto_);
    connect(automatic, &QAbstractButton::toggled, increment, &QWidget::setDisabled);
    move->addStretchTool(1);

    auto* target = new AttributeWidget(tr("Target"), move);
    target->setWhatsThis(tr("sets the increment of adjustment that will be used when the \"move "
                            "normal\" buttons are pressed"));
    target->addDoubleTool(normalIncrementTarget_, 0.0, DBL_MAX);
    target->doubleConnect(this, &CutPlaneObjectSimple::setNormalIncrementTarget,
                          &CutPlaneObjectSimple::normalIncrementTargetChanged);
    move->addAttributeWidget(target);
    list << move;
    return list;
}

// ---- legend, words, switches, archive

void CutPlaneObjectSimple::renderLegend(QPainter& painter, LegendBase* legend) const
{
    CutPlaneObject::renderLegend(painter, legend);
    if (!legend)
        return;
    if (getNormalCaption().getBool()) {
        legend->setAttText(getNormalCaption());
        legend->add(painter,
                    QStringLiteral("Normal: %1")
                        .arg(toQString(plane()->getNormal(0), 0, 'f', 3, ' '), 0, QChar(' ')),
                    3, true);
    }
    if (getOrientationCaption().getBool()) {
        using cutplaneobjecttype_detail::degree;
        legend->setAttText(getOrientationCaption());
        legend->add(painter,
                    QStringLiteral("Orientation: (%1,%2)")
                        .arg(toQString(plane()->getDip(0) / degree, 0, 'f', 1, ' '), 0, QChar(' '))
                        .arg(toQString(plane()->getDipDirection(0) / degree, 0, 'f', 1, ' '), 0,
                             QChar(' ')),
                    3, true);
    }
}

bool CutPlaneObjectSimple::modify(const kelvor::IParse& par)
{
    if (CutPlaneObject::modify(par))
        return true;
    uint32_t index = 0;
    if (par.isKeyword("normal,orientation", &index) != kelvor::IParse::rcOK)
        return false;
    if (index == 1) {
        setNormal(par.toDVect3());
    } else {
        const DVect2 dipdd = par.toDVect2();
        setDipDeg(dipdd.x());
        setDipDirectionDeg(dipdd.y());
    }
    return true;
}

QStringList CutPlaneObjectSimple::getCommandSwitches() const
{
    QStringList switches = CutPlaneObject::getCommandSwitches();
    switches << QStringLiteral("normal %1")
                    .arg(toQString(plane()->getNormal(0), 0, 'g', -1, ' '), 0, QChar(' '));
    return switches;
}

void CutPlaneObjectSimple::save(kelvor::Archive2& archive) const
{
    CutPlaneObject::save(archive);
    archive.save("Normal", plane()->getNormalUser(0));
    archive.save("NormalIncrement", normalIncrement_);
    archive.save("AutoNormalIncrement", normalIncrementAuto_);
    archive.save("TargetNormalIncrement", normalIncrementTarget_);
}

bool CutPlaneObjectSimple::restore(kelvor::Archive2& archive, uint64_t label)
{
    if (CutPlaneObject::restore(archive, label))
        return true;
    using kelvor::Label;
    switch (label) {
    case Label("Normal").encode_: {
        DVect3 v;
        archive.restore(v);
        setNormal(v);
        return true;
    }
    case Label("NormalIncrement").encode_: {
        double v = 0.0;
        archive.restore(v);
        setNormalIncrement(v);
        return true;
    }
    case Label("AutoNormalIncrement").encode_: {
        bool on = false;
        archive.restore(on);
        setNormalIncrementAuto(on);
        return true;
    }
    case Label("TargetNormalIncrement").encode_: {
        double v = 0.0;
        archive.restore(v);
        setNormalIncrementTarget(v);
        return true;
    }
    default:
        return false;
    }
}

// ---- interaction

QString CutPlaneObjectSimple::getInteractiveMessage(RenderTarget* target, int mode) const
{
    switch (mode) {
    case 1:
        return QStringLiteral("Left Drag: Move Cut; Ctrl+Left Drag: Move Cut Normal; Ctrl+Wheel: "
                              "Move Cut Normal; PgUp/PgDn:  Move Cut Normal");
    case 18:
        return QStringLiteral("Left Drag: 3D Rotate Cut; Ctrl+Left Drag: 2D Rotate Cut; "
                              "Ctrl+Wheel: Move Cut Normal; PgUp/PgDn:  Move Cut Normal");
    default:
        return CutPlaneObject::getInteractiveMessage(target, mode);
    }
}

void CutPlaneObjectSimple::interactiveStart(RenderTarget* target, Qt::MouseButton button,
                                            Qt::KeyboardModifiers modifiers)
{
    CutPlaneObject::interactiveStart(target, button, modifiers);
    normalSaveUser_ = plane()->getNormalUser(0);
    normalSave_ = plane()->getNormal(0);
}

void CutPlaneObjectSimple::rotateAbout(RenderTarget* target, const DVect3& angle)
{
    setNormal(CutPlaneObject::rotateAbout(target, angle, normalSave_));
}

void CutPlaneObjectSimple::interactiveAbort(RenderTarget* target)
{
    setNormal(normalSaveUser_);
    CutPlaneObject::interactiveAbort(target);
}

void CutPlaneObjectSimple::interactiveRender(RenderTarget* target)
{
    calculateNormalIncrement(target);
    interactiveRenderPlane(target, 0);
}

bool CutPlaneObjectSimple::wheelEvent(RenderTarget* target, QWheelEvent* event)
{
    if (!(event->modifiers() & Qt::ControlModifier))
        return CutPlaneObject::wheelEvent(target, event);
    event->accept();
    wheelCount_ += event->angleDelta().y();
    const int sum = wheelCount_;
    if (sum > -cutplaneobjecttype_detail::wheelStep && sum < cutplaneobjecttype_detail::wheelStep)
        return true;
    const int steps = sum / cutplaneobjecttype_detail::wheelStep;
    calculateNormalIncrement(target);
    wheelCount_ = sum - steps * cutplaneobjecttype_detail::wheelStep;
    step(steps);
    return true;
}

bool CutPlaneObjectSimple::keyPressEvent(RenderTarget* target, QKeyEvent* event)
{
    int direction = 0;
    if (event->matches(QKeySequence::MoveToPreviousPage))
        direction = 1;
    else if (event->matches(QKeySequence::MoveToNextPage))
        direction = -1;
    if (direction == 0)
        return CutPlaneObject::keyPressEvent(target, event);
    event->accept();
    calculateNormalIncrement(target);
    step(direction);
    return true;
}

CutPlaneRegistry* createCutPlaneTools(QObject* parent)
{
    auto* registry = new CutPlaneRegistry(parent);
    registry->registerCutPlane(new CutPlaneObjectSimple(registry), true);
    CutPlaneInformation::setToolFactory([](const QString& cutType) -> ICutPlaneTool* {
        const CutPlaneRegistry* r = CutPlaneRegistry::global_;
        return r ? r->create(cutType, nullptr) : nullptr;
    });
    return registry;
}

} // namespace kelvorxd

#endif
