/*
 * Lets the user edit an engine element's orientation and angle tolerance through number fields or
 * by mouse on a gizmo drawn at the view centre. Edits go to the engine element, whose change
 * signals come back through the two handlers and are re-emitted in degrees for the panels, so no
 * setter emits anything itself. The engine works in radians, the panels in degrees. Hit test, drag
 * and drawing each call layout first, because it refreshes the centre, radius and handle position
 * they share. A drag saves the starting values, holds regeneration back, and either restores them
 * on abort or asks for one regeneration at the end.
 */
#include "guilib/src/guirangeelementorientation.h"

#if KELVOR_DIM == 3
#include "kernel/interface/irangeelementorientation.h"

#include "base/src/linegeometry.h"
#include "drawitem/src/typemanager.h"
#include "utility/interface/ithing.h"
#include "viewframe/src/attributewidget.h"
#include "viewframe/src/iview.h"
#include "viewframe/src/rendertarget.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QWheelEvent>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kelvorxd {

// Gizmo radius as a percentage of the view radius. Being static it is shared, so the wheel over
// one element resizes the gizmo of them all.
int GuiRangeElementOrientation::size_ = 20;

namespace {

constexpr double pi = std::numbers::pi;
// Segments per full circle, for the rings, the disks, the cone and the cap alike.
constexpr int ring = 30;

// v turned by angle (radians) about axis, right-handed.
DVect3 rotateAbout(const DVect3& axis, const DVect3& v, double angle)
{
    // Rodrigues' rotation formula; it needs a unit axis, hence the normalising. Turning x about z
    // by 90 degrees gives cross(z, x), which is y.
    const DVect3 k = axis.unit();
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    return v * c + cross(k, v) * s + k * (dot(k, v) * (1.0 - c));
}

// Rounding can push the dot product of two unit vectors slightly past 1, where acos returns NaN;
// the clamp turns that into an angle of 0 or pi.
double clampedAcos(double x)
{
    return std::acos(std::clamp(x, -1.0, 1.0));
}

QPoint truncated(const DVect3& window)
{
    return QPoint(int(window.x()), int(window.y()));
}

// The angle of point i of the ring.
double ringAngle(int i)
{
    // Steps of 12 degrees. Loops that run to i = 30 inclusive come back to the first point and
    // close the circle.
    return i * 2.0 * pi / ring;
}

} // namespace

// The engine pointer stays null when the element is missing or of another kind; the methods test
// it and then do nothing, or fall back to defaults or to the base class.
GuiRangeElementOrientation::GuiRangeElementOrientation(IRangeElement* element, QObject* parent)
    : GuiRangeElement(element, parent), ireo_(as<IRangeElementOrientation>())
{
    if (!ireo_)
        return;
    ireo_->orientationChanged.connect(listener(),
                                      [this](const Orientation3& o) { onOrientationChanged(o); });
    ireo_->tolerance1Changed.connect(listener(), [this](double t) { onToleranceChanged(t); });
}

GuiRangeElement* GuiRangeElementOrientation::clone(IRangeElement* element, QObject* parent) const
{
    return new GuiRangeElementOrientation(element, parent);
}

void GuiRangeElementOrientation::setSize(int size)
{
    // Keeps the percentage within 1 to 100; interactiveMove divides by it, so it must not reach 0.
    size_ = std::clamp(size, 1, 100);
}

// ---- values ----

Orientation3 GuiRangeElementOrientation::getOrientation() const
{
    return ireo_ ? ireo_->getOrientation() : Orientation3();
}

double GuiRangeElementOrientation::getDip() const
{
    return getOrientation().getDip() / degree;
}

double GuiRangeElementOrientation::getDipDirection() const
{
    return getOrientation().getDipDirection() / degree;
}

DVect3 GuiRangeElementOrientation::getNormal() const
{
    return getOrientation().getNormal();
}

double GuiRangeElementOrientation::getTolerance() const
{
    // Without an engine element this reports 10 degrees, the same value calculateDefault sets.
    return ireo_ ? ireo_->getNormalTolerance() / degree : 10.0;
}

void GuiRangeElementOrientation::setOrientation(const Orientation3& orientation)
{
    if (ireo_)
        ireo_->setOrientation(orientation);
}

void GuiRangeElementOrientation::setDip(const double& dip)
{
    if (!ireo_)
        return;
    // Reads the whole orientation, replaces one angle and writes it back, so that the dip
    // direction is carried over.
    Orientation3 o = ireo_->getOrientation();
    o.setDip(dip * degree);
    ireo_->setOrientation(o);
}

void GuiRangeElementOrientation::setDipDirection(const double& dd)
{
    if (!ireo_)
        return;
    Orientation3 o = ireo_->getOrientation();
    o.setDipDirection(dd * degree);
    ireo_->setOrientation(o);
}

void GuiRangeElementOrientation::setNormal(const DVect& normal)
{
    setOrientation(Orientation3(normal));
}

void GuiRangeElementOrientation::setTolerance(const double& tolerance)
{
    if (ireo_)
        ireo_->setNormalTolerance(tolerance * degree);
}

void GuiRangeElementOrientation::onOrientationChanged(const Orientation3& orientation)
{
    // One engine change feeds four signals, so editing any one field, or dragging the gizmo,
    // refreshes the others too.
    Q_EMIT orientationChanged(orientation);
    Q_EMIT dipChanged(orientation.getDip() / degree);
    Q_EMIT dipDirectionChanged(orientation.getDipDirection() / degree);
    Q_EMIT normalChanged(orientation.getNormalUser());
}

void GuiRangeElementOrientation::onToleranceChanged(double tolerance)
{
    Q_EMIT toleranceChanged(tolerance / degree);
}

// ---- range element ----

QList<QWidget*> GuiRangeElementOrientation::addControls(QWidget* parent)
{
    QList<QWidget*> panels = GuiRangeElement::addControls(parent);
    if (!ireo_)
        return panels;
    // Each field starts from the current value and is then connected both ways: edits call the
    // setter, and engine changes arrive through the matching signal.
    auto* normal = new AttributeWidget(tr("Normal"), parent);
    normal->addDVectTool(getNormal());
    normal->dvectConnect(this, &GuiRangeElementOrientation::setNormal,
                         &GuiRangeElementOrientation::normalChanged);
    auto* dip = new AttributeWidget(tr("Dip"), parent);
    dip->setToolTip(tr("Dip and DipDirection in Degrees"));
    dip->addDoubleTool(getDip());
    dip->doubleConnect(this, &GuiRangeElementOrientation::setDip,
                       &GuiRangeElementOrientation::dipChanged);
    dip->addDoubleTool(getDipDirection());
    dip->doubleConnect(this, &GuiRangeElementOrientation::setDipDirection,
                       &GuiRangeElementOrientation::dipDirectionChanged);
    dip->addStretchTool(1);
    auto* tolerance = new AttributeWidget(tr("Tolerance"), parent);
    tolerance->setToolTip(tr("Angle Tolerance in Degrees"));
    tolerance->addDoubleTool(getTolerance());
    tolerance->doubleConnect(this, &GuiRangeElementOrientation::setTolerance,
                             &GuiRangeElementOrientation::toleranceChanged);
    panels << normal << dip << tolerance;
    return panels;
}

void GuiRangeElementOrientation::calculateDefault(IView* view, const kelvor::IProgram* program,
                                                  bool modelPane)
{
    Q_UNUSED(view)
    Q_UNUSED(program)
    Q_UNUSED(modelPane)
    if (!ireo_)
        return;
    // Both angles zero, with a tolerance of 10 degrees converted to radians for the engine.
    Orientation3 o;
    o.setDipDD(0.0, 0.0);
    ireo_->setOrientation(o);
    ireo_->setNormalTolerance(10.0 * degree);
}

void GuiRangeElementOrientation::rangeElementDestroyed(shared::Connector* connector)
{
    // Cleared before the base class runs, so that nothing called from there can reach the
    // destroyed engine element through this pointer.
    ireo_ = nullptr;
    GuiRangeElement::rangeElementDestroyed(connector);
}

// ---- layout and hit test ----

DVect3 GuiRangeElementOrientation::across(const IView& view) const
{
    // Unit vector perpendicular to both the normal and the viewing direction. It lies in the plane
    // of the screen, so the tolerance handle swings out sideways where the user can see it.
    return cross(getNormal(), view.getForward()).unit();
}

// Recomputes centre, radius and handle position from the current view and orientation. False means
// there is no view or engine element and the three members must not be relied on.
bool GuiRangeElementOrientation::layout(RenderTarget* target)
{
    const IView* view = target ? target->getIView() : nullptr;
    if (!ireo_ || !view)
        return false;
    center_ = view->getViewCenter();
    // With size_ at 20 and a view radius of 50 the gizmo radius is 10.
    radius_ = size_ * view->getViewRadius() / 100.0;
    const DVect3 n = getNormal();
    const DVect3 p = across(*view);
    const double t = ireo_->getNormalTolerance();
    // The handle sits on the sphere at the tolerance angle from the normal. For 10 degrees and
    // radius 1 that is 0.985 along the normal and 0.174 across it.
    tolPosition_ = center_ + (n * std::cos(t) + p * std::sin(t)) * radius_;
    return true;
}

const kelvor::IThing* GuiRangeElementOrientation::faceAt(RenderTarget* target,
                                                         const QPoint& pos) const
{
    const TypeManagerBase* types = TypeManagerBase::global_;
    if (!types)
        return nullptr;
    // Only the front pick counts. When it yields no object directly, it is converted to this
    // element's own type, if that conversion exists, and looked up again.
    const std::vector<PickObject> picks = target->getPickObjects(target->getPIndices(pos, 0));
    if (picks.empty())
        return nullptr;
    const kelvor::IThing* thing = types->getIThing(picks.front());
    if (!thing && types->canConvert(picks.front().type_, getType()))
        thing = types->getIThing(types->convert(picks.front(), getType()));
    return thing;
}

// Returns 1 for the tolerance handle, 18 for the square around the gizmo, 16 for a face outside it
// and 0 for none of these. The order matters: the handle can lie inside the square and would be
// unreachable if the square were tested first.
int GuiRangeElementOrientation::getModeFromPosition(RenderTarget* target, const QPoint& pos,
                                                    bool pressed)
{
    Q_UNUSED(pressed)
    if (!layout(target))
        return 0;
    const IView& view = *target->getIView();
    const QPoint c = truncated(target->realToWindow(center_));
    const QPoint handle = truncated(target->realToWindow(tolPosition_));
    const QPoint up = truncated(target->realToWindow(center_ + view.getUp() * radius_));
    // The gizmo radius in pixels, measured along the view's up direction; it is half the side of
    // the square tested below.
    const int a = (up - c).manhattanLength();
    // The grab distance grows with the window but has a floor. At 1920 pixels wide 1920 / 512 is
    // 3, raised to 4, so the handle is hit within 6 pixels; at 4096 it is 8, giving 12.
    const int h = std::max(target->getWindowSize().width() / 512, 4);
    if ((pos - handle).manhattanLength() <= h + h / 2)
        return 1;
    if (pos.x() >= c.x() - a && pos.x() <= c.x() + a - 1 && pos.y() >= c.y() - a &&
        pos.y() <= c.y() + a - 1)
        return 18;
    return faceAt(target, pos) ? 16 : 0;
}

QString GuiRangeElementOrientation::getInteractiveMessage(RenderTarget* target, int mode) const
{
    switch (mode) {
    case 1:
        return QStringLiteral("Left-Click and drag: Adjust Tolerance");
    case 16:
        return QStringLiteral("Left-Click: Set to Orientation of this Face");
    case 18:
        return QStringLiteral("Left-Click and drag: Rotate Orientation Vector about screen axes.  "
                              "Ctrl for axes into the screen.");
    default:
        return GuiRangeElement::getInteractiveMessage(target, mode);
    }
}

// ---- events ----

bool GuiRangeElementOrientation::wheelEvent(RenderTarget* target, QWheelEvent* event)
{
    if (!ireo_)
        return GuiRangeElement::wheelEvent(target, event);
    // Away from the gizmo and from any face the event is left unhandled. A missing view also gives
    // mode 0, so target is known to be usable below.
    if (getModeFromPosition(target, event->position().toPoint(), false) == 0)
        return false;
    // Qt reports 120 units for a standard wheel notch, so one notch changes the size by one
    // percent of the view radius; a positive delta shrinks the gizmo.
    setSize(size_ - event->angleDelta().y() / 120);
    target->update();
    return true;
}

bool GuiRangeElementOrientation::mousePressEvent(RenderTarget* target, QMouseEvent* event)
{
    // Only a left press on a face is handled here, as a single click that copies the face's
    // normal. The handle and the square go to the base class.
    if (!ireo_ || getModeFromPosition(target, event->pos(), true) != 16 ||
        event->button() != Qt::LeftButton)
        return GuiRangeElement::mousePressEvent(target, event);
    if (target->getPIndices(event->pos(), 0).empty())
        return false;
    if (const kelvor::IThing* face = faceAt(target, event->pos()))
        setOrientation(Orientation3(face->getNormal()));
    return true;
}

void GuiRangeElementOrientation::interactiveStart(RenderTarget* target, Qt::MouseButton button,
                                                  Qt::KeyboardModifiers modifiers)
{
    if (button != Qt::LeftButton || !ireo_) {
        // Another button starts nothing: the interaction under way is ended again.
        setMode(0);
        return;
    }
    GuiRangeElement::interactiveStart(target, button, modifiers);
    // Ctrl is read once, at the start; pressing or releasing it during the drag does not switch
    // the kind of rotation.
    rotate_ = modifiers & Qt::ControlModifier;
    lastPos_ = DVect2(getStartPosWin().x(), getStartPosWin().y());
    savedOrientation_ = getOrientation();
    // Held in degrees, as getTolerance returns it, so interactiveAbort converts it back to
    // radians.
    savedTolerance_ = getTolerance();
    // Must be matched by a release, which interactiveAbort and interactiveFinish both make.
    suppressRegenerate(true);
}

void GuiRangeElementOrientation::interactiveMove(RenderTarget* target)
{
    GuiRangeElement::interactiveMove(target);
    // The previous move may have changed the normal or the tolerance, so the layout is taken anew.
    if (!layout(target))
        return;
    const IView& view = *target->getIView();
    const QPoint at = getStartPosWin() + getOffsetWin();
    const DVect2 p(at.x(), at.y());
    const DVect3 n = getNormal();
    if (getMode() == 1) {
        // The mouse position becomes a ray from the near to the far plane. The point taken on it,
        // where it meets the line through the centre along the normal, gives a direction from the
        // centre, and its angle to the normal is the new tolerance: 0 along the normal, 90 degrees
        // when perpendicular, at most 180.
        const DVect3 nearPoint = target->windowToReal(at, RenderTarget::near_win_);
        const DVect3 d = target->windowToReal(at, RenderTarget::far_win_) - nearPoint;
        const double s = lineIntersection(nearPoint, d, center_, n).y();
        const DVect3 u = (nearPoint + d * s - center_).unit();
        ireo_->setNormalTolerance(clampedAcos(dot(u, n)));
    } else if (getMode() == 18 && !rotate_) {
        // 5 * size_ pixels make a quarter turn, measured from the start of the drag.
        const DVect2 turn = (p - lastPos_) * (pi * 0.5) / (5.0 * size_);
        // Starts from the saved normal, not the current one, and lastPos_ stays at the start
        // position in this mode, so returning the mouse there restores the orientation. With size_
        // at 20, 100 pixels turn it by 90 degrees. Vertical movement is applied first, about the
        // view's right axis, then horizontal movement about its up axis.
        DVect3 v = rotateAbout(view.getRight(), savedOrientation_.getNormal(), turn.y());
        v = rotateAbout(view.getUp(), v, turn.x());
        setOrientation(Orientation3(v));
    } else if (getMode() == 18) {
        // About the axis into the screen, accumulating from move to move.
        const DVect3 w3 = target->realToWindow(center_);
        const DVect2 w(w3.x(), w3.y());
        // A zero vector, when the mouse is exactly on the centre, is returned as it is instead of
        // being divided by zero.
        const auto unitOrSelf = [](const DVect2& v) {
            const double m = v.mag();
            return v / (m == 0.0 ? 1.0 : m);
        };
        const DVect2 a = unitOrSelf(p - w);
        const DVect2 b = unitOrSelf(lastPos_ - w);
        double angle = clampedAcos(dot(a, b));
        // acos gives no direction, so the sign comes from the 2D cross product of the new and the
        // previous direction. For a = (0, 1) and b = (1, 0), 0 < 1 holds and the angle stays at
        // +90 degrees.
        if (!(a.x() * b.y() < a.y() * b.x()))
            angle = -angle;
        setOrientation(Orientation3(rotateAbout(view.getForward(), n, angle)));
        // The next step is measured from here, matching the use of the current normal n above;
        // leaving it at the start would apply the earlier movement again on each move.
        lastPos_ = p;
    } else {
        return;
    }
    target->update();
}

void GuiRangeElementOrientation::interactiveAbort(RenderTarget* target)
{
    // The values are put back while regeneration is still held, so undoing the drag does not set
    // one off for each setter.
    if (ireo_) {
        ireo_->setOrientation(savedOrientation_);
        ireo_->setNormalTolerance(savedTolerance_ * degree);
    }
    suppressRegenerate(false);
    GuiRangeElement::interactiveAbort(target);
}

void GuiRangeElementOrientation::interactiveFinish(RenderTarget* target)
{
    // One regeneration for the whole drag: asked while still held, released once.
    requestRegenerate();
    suppressRegenerate(false);
    GuiRangeElement::interactiveFinish(target);
}

// ---- drawing ----

void GuiRangeElementOrientation::interactiveRender(RenderTarget* target)
{
    if (!layout(target))
        return;
    const IView& view = *target->getIView();
    const DVect3 n = getNormal();
    const DVect3 p = across(view);
    // With n and p this completes a perpendicular frame, used to draw circles around the normal.
    const DVect3 q = cross(n, p);
    const double t = ireo_->getNormalTolerance();
    const DVect3& c = center_;
    const double r = radius_;
    // Point on the sphere at angle b from the normal and a around it. b = 0 gives the tip of the
    // normal whatever a is; b = t with a = 0 gives the tolerance handle.
    const auto around = [&](double b, double a) {
        return c + (n * std::cos(b) + (p * std::cos(a) + q * std::sin(a)) * std::sin(b)) * r;
    };

    target->setupInteractive1();
    target->setLineWidth(1.0f);
    // Without the depth test the gizmo shows through the objects of the scene around the view
    // centre.
    target->setState(RenderTarget::DepthTestState, false);
    target->setState(RenderTarget::LineStippleState, true);
    target->setLineStipple(1, 0x0F0F);
    // The compass circle, the north and the up marks.
    target->begin(RenderTarget::LineStripObject);
    for (int i = 0; i <= ring; ++i)
        target->setVertex(c + DVect3(std::cos(ringAngle(i)), std::sin(ringAngle(i)), 0.0) * r);
    target->end();
    target->begin(RenderTarget::LineStripObject);
    target->setVertex(c);
    target->setVertex(c + DVect3(0.0, r, 0.0));
    target->end();
    target->begin(RenderTarget::LineStripObject);
    target->setVertex(c);
    target->setVertex(c + DVect3(0.0, 0.0, r));
    target->end();
    // A small disk on top of the up mark.
    target->setState(RenderTarget::LightingState, true);
    target->setPolygonMode(RenderTarget::FrontAndBackPolygonType, RenderTarget::FillPolygonMode);
    // Disks are flat and may be seen from either side, so neither face may be culled.
    target->setState(RenderTarget::CullFaceState, false);
    target->begin(RenderTarget::PolygonObject);
    target->setVertexNormal(DVect3(0.0, 0.0, 1.0));
    for (int i = 0; i <= ring; ++i)
        target->setVertex(
            c + DVect3(0.05 * r * std::cos(ringAngle(i)), 0.05 * r * std::sin(ringAngle(i)), r));
    target->end();
    // The normal with a disk at its tip.
    target->setState(RenderTarget::LineStippleState, false);
    target->setupInteractive1();
    target->begin(RenderTarget::LineSegmentsObject);
    target->setVertex(c);
    target->setVertex(c + n * r);
    target->end();
    target->setState(RenderTarget::LightingState, true);
    target->begin(RenderTarget::PolygonObject);
    target->setVertexNormal(n);
    for (int i = 0; i <= ring; ++i)
        target->setVertex(c + n * r +
                          (p * std::cos(ringAngle(i)) + q * std::sin(ringAngle(i))) * (0.1 * r));
    target->end();
    // The normal's horizontal projection and vertical part.
    target->setState(RenderTarget::LightingState, false);
    target->setLineWidth(1.0f);
    target->begin(RenderTarget::LineSegmentsObject);
    target->setVertex(c);
    // The two segments add up to the normal: its x and y part in the horizontal plane, then its z
    // part along the vertical.
    target->setVertex(c + DVect3(n.x(), n.y(), 0.0) * r);
    target->setVertex(c);
    target->setVertex(c + DVect3(0.0, 0.0, n.z()) * r);
    target->end();
    // The tolerance cone.
    target->setColor(QColor(Qt::blue).lighter(150), 128);
    target->setState(RenderTarget::LightingState, true);
    target->begin(RenderTarget::TrianglesObject);
    // Thirty triangles with the centre as their common tip; starting at 1 lets each one join the
    // previous ring point to the current one.
    for (int i = 1; i <= ring; ++i) {
        target->setVertex(c);
        target->setVertex(around(t, ringAngle(i - 1)));
        target->setVertex(around(t, ringAngle(i)));
    }
    target->end();
    // The spherical cap inside the tolerance, in k bands.
    target->setColor(QColor(Qt::green).lighter(150), 128);
    // One band for each full 6 degrees of tolerance, and at least one. 10 degrees gives 1.67, so a
    // single band; 45 degrees gives 7 bands of about 6.4 degrees each.
    int k = int(std::min(t / degree, 180.0) * ring / 180.0);
    if (k < 2)
        k = 1;
    target->begin(RenderTarget::QuadsObject);
    for (int j = 0; j < ring; ++j) {
        for (int m = 1; m <= k; ++m) {
            // The bands split the tolerance evenly. In the innermost one b0 is 0, so two corners
            // of each quad coincide at the tip of the normal.
            const double b0 = t * (m - 1) / k;
            const double b1 = t * m / k;
            target->setVertex(around(b0, ringAngle(j)));
            target->setVertex(around(b1, ringAngle(j)));
            target->setVertex(around(b1, ringAngle(j + 1)));
            target->setVertex(around(b0, ringAngle(j + 1)));
        }
    }
    target->end();
    // The tolerance handle.
    target->setupTwoDimensionalTransformation(RenderTarget::near_win_);
    const DVect2 handle = target->windowToViewport(target->realToWindow(tolPosition_));
    target->renderControlPoint(QPoint(int(handle.x()), int(handle.y())), 4, false);
}

} // namespace kelvorxd
#endif
