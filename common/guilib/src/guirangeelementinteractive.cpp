/*
 * Lets the user define range elements with the mouse: outlines dragged as a rectangle or ellipse
 * or clicked as a polygon, and objects picked for an ID list. Window positions are unprojected to
 * the near plane and stored as vertices of the engine's polygon element; rendering reads them back
 * to draw the swept volume and, over the scene, its section. Regeneration is held while an outline
 * is being drawn and requested when it is finished. The engine element can go away first, so its
 * pointer is cleared on that notice and tested by the handlers. The last function registers the
 * prototypes.
 */
#include "guilib/src/guirangeelementinteractive.h"
#include "guilib/src/guirangeelementorientation.h"

#include "viewframe/src/attributewidget.h"
#include "viewframe/src/iview.h"

#include "kernel/interface/irangeelementpolygonbased.h"

#include "base/src/baseexception.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>

#include <cmath>
#include <initializer_list>
#include <numbers>
#include <utility>

namespace kelvorxd {

namespace {

// Also the number of slices and stacks of the ellipse's volume. Vertices of the circle are 360 /
// 50 = 7.2 degrees apart.
constexpr int sectionPoints = 50;
// Each group of four bits is 0111, three set bits to one clear one, which makes the dashes.
constexpr uint16_t stipplePattern = 0x7777;
// The sine of the smallest corner the convexity test takes for a turn.
constexpr double turnTolerance = 1e-9;

// Read-only help panels after the base's controls: one per (label, what's-this help).
QList<QWidget*> helpPanels(QList<QWidget*> panels, QWidget* parent,
                           std::initializer_list<std::pair<QString, QString>> helps)
{
    for (const auto& [label, help] : helps) {
        auto* panel = new AttributeWidget(QObject::tr("Controls"), parent);
        panel->addLabelTool(label);
        panel->setWhatsThis(help);
        // The panel only shows text and has nothing to set, so it is disabled.
        panel->setEnabled(false);
        panel->addStretchTool(1);
        panels << panel;
    }
    return panels;
}

// Translated at the first call and kept, so the panels that use it share one text.
const QString& anyDepth()
{
    static const QString help =
        QObject::tr("All objects inside are selected regardless of depth or visibility.");
    return help;
}

// The model point under a window position on the near plane of the view.
DVect nearPoint(RenderTarget* target, const QPoint& pos)
{
    // A pixel fixes only a line of sight; the near plane picks the point on it. In perspective any
    // point on that line would sweep the same volume, since the volume starts at the eye.
    const DVect3 p = target->windowToReal(pos, RenderTarget::near_win_);
#if KELVOR_DIM == 3
    return p;
#else
    return toVect2(p);
#endif
}

// A new outline: cleared, with the view's projection and (perspective) its eye as origin.
void startOutline(IRangeElementPolygonBased* polygon, RenderTarget* target)
{
    polygon->clearVertices();
#if KELVOR_DIM == 3
    const IView* view = target->getIView();
    // Without a view the outline counts as parallel. The origin is left as it was then, because
    // only a perspective outline uses it.
    const bool perspective = view && view->getPerspective();
    polygon->setProjectionType(perspective);
    if (perspective)
        polygon->setOrigin(view->getEyePosition());
#else
    Q_UNUSED(target)
#endif
}

// pushAll, and popAll at the end of the scope when the push was taken.
class PushAll {
public:
    explicit PushAll(RenderTarget* target) : target_(target), pushed_(target->pushAll()) {}
    ~PushAll()
    {
        // A push that was not taken must not be popped, or the state of an outer scope would come
        // off instead.
        if (pushed_)
            target_->popAll();
    }
    // A copy would pop the same state a second time.
    PushAll(const PushAll&) = delete;
    PushAll& operator=(const PushAll&) = delete;

private:
    RenderTarget* target_;
    bool pushed_;
};

// The translucent style of the swept volume.
void setVolumeStyle(RenderTarget* target)
{
    target->setColor(QColor(Qt::blue).lighter(150), 128);
    target->setBlendFunction(RenderTarget::SourceAlphaSourceBlend,
                             RenderTarget::OneMinusSourceAlphaDestBlend);
    target->setState(RenderTarget::BlendState, true);
    // Without depth writes a translucent face does not hide the faces and lines drawn after it.
    target->setDepthMask(false);
    target->setState(RenderTarget::LightingState, false);
    target->setPolygonMode(RenderTarget::FrontAndBackPolygonType, RenderTarget::FillPolygonMode);
}

// The section is drawn over the scene, in the overlay style.
void setSectionStyle(RenderTarget* target, bool stippled)
{
    target->setupInteractive1();
    // With the depth test off the line also shows where objects stand in front of it.
    target->setState(RenderTarget::DepthTestState, false);
    if (stippled) {
        target->setState(RenderTarget::LineStippleState, true);
        target->setLineStipple(3, stipplePattern);
    }
}

// The loop of sectionPoints vertices of radius k about the origin of the current frame.
void renderCircle(RenderTarget* target, double k)
{
    target->begin(RenderTarget::LineLoopObject);
    for (int i = 0; i < sectionPoints; ++i) {
        // The last vertex, i = 49, is at 352.8 degrees; the line loop itself draws the edge back
        // to the first.
        const double a = i * 2.0 * std::numbers::pi / sectionPoints;
        target->setVertex(DVect2(k * std::cos(a), k * std::sin(a)));
    }
    target->end();
}

#if KELVOR_DIM == 3
// What the drawing reads of the view and the outline.
struct Sweep {
    bool perspective = false;
    DVect3 origin;
    DVect3 centre; // the view centre
    double reach = 0.0;
    DVect3 normal; // of the outline's first three points, zero for fewer
    DVect3 first;
};

Sweep sweepOf(const IRangeElementPolygonBased* polygon, const IView& view, const QVector<DVect3>& q)
{
    Sweep s;
    s.perspective = polygon->isPerspective();
    s.origin = polygon->getOrigin();
    s.centre = view.getViewCenter();
    const double depth = view.getFarClip() - view.getNearClip();
    const double width = 2.0 * view.getViewRadius();
    // The length by which the swept faces are extended: the diagonal of clip depth and view width.
    // Near 1, far 4 and radius 2 give depth 3, width 4 and reach 5.
    s.reach = std::sqrt(depth * depth + width * width);
    // Three points are enough because the outline lies in one plane. With one or two the normal
    // stays zero, and the drawing below relies on that.
    if (q.size() >= 3)
        s.normal = cross(q[1] - q[0], q[2] - q[1]).unit();
    if (!q.isEmpty())
        s.first = q.front();
    return s;
}

// A face of three or four corners, skipped when its corners give no normal.
void renderLateralFace(RenderTarget* target, std::initializer_list<DVect3> corners)
{
    const DVect3* c = corners.begin();
    // The normal follows the order of the first three corners, so callers must pass at least
    // three.
    const DVect3 m = cross(c[1] - c[0], c[2] - c[0]);
    const double length = m.mag();
    // The negated comparison also skips a length that is not a number; the division below needs a
    // positive one.
    if (!(length > 0.0))
        return;
    target->begin(RenderTarget::PolygonObject);
    target->setVertexNormal(m / length);
    for (const DVect3& corner : corners)
        target->setVertex(corner);
    target->end();
}

// The faces swept by the edges of q (closed: also the edge from the last point to the first):
// toward the eye's far side in perspective, through the whole view along the normal otherwise.
void renderVerticesBasedPolygon(RenderTarget* target, const Sweep& s, const QVector<DVect3>& q,
                                bool closed)
{
    const int n = int(q.size());
    // Four points give four edges when closed, the last from q[3] to q[0] through the modulo
    // below, and three when open.
    const int edges = closed ? n : n - 1;
    for (int i = 0; i < edges; ++i) {
        const DVect3& a = q[i];
        const DVect3& b = q[(i + 1) % n];
        if (s.perspective) {
            // A triangle with its tip at the eye. The two far corners lie reach beyond a and b,
            // each on its own eye ray, so the volume widens with the view.
            renderLateralFace(target, {a + (a - s.origin).unit() * s.reach,
                                       b + (b - s.origin).unit() * s.reach, s.origin});
        } else {
            // The quad runs reach to either side of the outline. With fewer than three points the
            // normal is zero, the corners become a, b, b, a, and renderLateralFace() skips the
            // face.
            const DVect3 d = s.normal * s.reach;
            renderLateralFace(target, {a + d, b + d, b - d, a - d});
        }
    }
}

// A point of the outline moved to the depth of the view centre: along the eye ray through it
// in perspective, along the outline's normal otherwise.
DVect3 atCentreDepth(const Sweep& s, const DVect3& q)
{
    if (s.perspective) {
        const DVect3 d = (q - s.origin).unit();
        // Gives the point of the ray nearest to the view centre. With the eye at the origin, q at
        // (0, 0, 1) and the centre at (0, 0, 10), the step is 9 and the result (0, 0, 10).
        return q + d * dot(s.centre - q, d);
    }
    // The step is measured from the first point and is the same for each q, so the outline moves
    // without changing its shape. A zero normal leaves q where it is.
    return q + s.normal * dot(s.centre - s.first, s.normal);
}
#endif

} // namespace

namespace interactiveoutline {

// Newell's method: each edge adds a term, the closing one included, so an error in one corner
// weighs less than in a cross product of two sides. The square (0,0,0), (1,0,0), (1,1,0), (0,1,0)
// sums to (0, 0, 2), twice its area, and gives the normal (0, 0, 1). The reverse order flips the
// sign.
DVect3 bestFitPlaneNormal(const QVector<DVect3>& points)
{
    DVect3 n;
    for (int i = 0; i < points.size(); ++i) {
        const DVect3& p = points[i];
        const DVect3& q = points[(i + 1) % points.size()];
        n += DVect3((p.y() - q.y()) * (p.z() + q.z()), (p.z() - q.z()) * (p.x() + q.x()),
                    (p.x() - q.x()) * (p.y() + q.y()));
    }
    return n.unit();
}

} // namespace interactiveoutline

// ---------------------------------------------------------------------------------------------
// GuiRangeElementInteractiveDrag

GuiRangeElementInteractiveDrag::GuiRangeElementInteractiveDrag(IRangeElement* element,
                                                               QObject* parent)
    : GuiRangeElement(element, parent), ireip_(as<IRangeElementPolygonBased>())
{
}

// The default is an empty outline, ready for a new drag; it does not depend on the view or the
// program.
void GuiRangeElementInteractiveDrag::calculateDefault(IView* view, const kelvor::IProgram* program,
                                                      bool modelPane)
{
    Q_UNUSED(view)
    Q_UNUSED(program)
    Q_UNUSED(modelPane)
    if (ireip_)
        ireip_->clearVertices();
    done_ = false;
}

void GuiRangeElementInteractiveDrag::rangeElementDestroyed(shared::Connector* connector)
{
    // Cleared before the base class handles the notice, so that nothing reached from there uses an
    // element that is gone.
    ireip_ = nullptr;
    GuiRangeElement::rangeElementDestroyed(connector);
}

bool GuiRangeElementInteractiveDrag::mousePressEvent(RenderTarget* target, QMouseEvent* event)
{
    // A left press on a finished outline clears it instead of starting a drag.
    if (ireip_ && done_ && event->button() == Qt::LeftButton) {
        ireip_->clearVertices();
        done_ = false;
        if (updatesCursorOnReset())
            updateCursor(target, event->pos());
        return true;
    }
    return GuiRangeElement::mousePressEvent(target, event);
}

int GuiRangeElementInteractiveDrag::getModeFromPosition(RenderTarget* target, const QPoint& pos,
                                                        bool pressed)
{
    Q_UNUSED(target)
    Q_UNUSED(pos)
    Q_UNUSED(pressed)
    if (!ireip_)
        return 0;
    // Mode 11 draws an outline, 12 stands for a finished one. The interactive handlers below
    // compare with 12 to leave a finished outline untouched.
    return done_ ? 12 : 11;
}

void GuiRangeElementInteractiveDrag::interactiveStart(RenderTarget* target, Qt::MouseButton button,
                                                      Qt::KeyboardModifiers modifiers)
{
    if (getMode() != 12) {
        if (ireip_) {
            // The moves overwrite the engine's own vertices, so the old outline is kept here for
            // setVerticesAndOrigin() to put back.
            verticesSave_ = ireip_->getVertices();
#if KELVOR_DIM == 3
            if (ireip_->isPerspective())
                originSave_ = ireip_->getOrigin();
#endif
        }
        // Each move replaces all vertices; while held, these changes cause no regeneration.
        suppressRegenerate(true);
    } else if (holdsRegenerateOnReset()) {
        suppressRegenerate(true);
    }
    GuiRangeElement::interactiveStart(target, button, modifiers);
}

void GuiRangeElementInteractiveDrag::interactiveMove(RenderTarget* target)
{
    // The outline is rebuilt from the start position and the total offset each time, so no error
    // builds up from one move to the next.
    if (getMode() != 12)
        toRealVertices(target);
    GuiRangeElement::interactiveMove(target);
}

void GuiRangeElementInteractiveDrag::interactiveAbort(RenderTarget* target)
{
    if (getMode() != 12)
        setVerticesAndOrigin();
    // Released only after the old outline is back, so a regeneration that follows sees that one
    // and not the abandoned drag.
    suppressRegenerate(false);
    GuiRangeElement::interactiveAbort(target);
}

void GuiRangeElementInteractiveDrag::interactiveFinish(RenderTarget* target)
{
    if (getMode() != 12) {
        if (!getOffsetWin().isNull()) {
            // Computed once more, so the stored outline matches the offset at the release.
            toRealVertices(target);
            done_ = true;
        } else {
            // A drag that ends where it began leaves the previous outline.
            setVerticesAndOrigin();
            GuiRangeElement::interactiveAbort(target);
        }
    }
    // One regeneration for the whole drag: asked while still held, released once.
    requestRegenerate();
    suppressRegenerate(false);
    GuiRangeElement::interactiveFinish(target);
}

void GuiRangeElementInteractiveDrag::setVerticesAndOrigin()
{
    if (!ireip_)
        return;
    ireip_->setVertices(verticesSave_);
#if KELVOR_DIM == 3
    if (ireip_->isPerspective())
        ireip_->setOrigin(originSave_);
#endif
}

void GuiRangeElementInteractiveDrag::toRealVertices(RenderTarget* target)
{
    if (!ireip_ || !target)
        return;
    const QPoint start = getStartPosWin();
    const QPoint offset = getOffsetWin();
    // The corners go round the rectangle: start (10, 20) with offset (30, 40) gives (10, 20), (40,
    // 20), (40, 60), (10, 60). The ellipse depends on this order, with 1 and 3 next to corner 0
    // and 2 opposite it.
    const QPoint corners[4] = {start, QPoint(start.x() + offset.x(), start.y()), start + offset,
                               QPoint(start.x(), start.y() + offset.y())};
    // Must come before the first addVertex(): it removes the corners of the previous move and
    // takes the view's projection anew.
    startOutline(ireip_, target);
    QVector<DVect> points;
    for (const QPoint& c : corners)
        points << nearPoint(target, c);
    try {
        // cornersOf() lets the shape adjust the unprojected corners before the engine checks them.
        for (const DVect& p : cornersOf(points))
            ireip_->addVertex(p);
    } catch (const Exception&) {
        // Corners the engine finds off one plane leave the outline as far as it took them.
    }
}

// ---------------------------------------------------------------------------------------------
// GuiRangeElementInteractiveRectangle

GuiRangeElementInteractiveRectangle::GuiRangeElementInteractiveRectangle(IRangeElement* element,
                                                                         QObject* parent)
    : GuiRangeElementInteractiveDrag(element, parent)
{
}

GuiRangeElement* GuiRangeElementInteractiveRectangle::clone(IRangeElement* element,
                                                            QObject* parent) const
{
    // Only the class carries over; the copy does not take this one's saved outline or its finished
    // mark.
    return new GuiRangeElementInteractiveRectangle(element, parent);
}

kelvor::guibase::IIcon GuiRangeElementInteractiveRectangle::getIcon() const
{
    return kelvor::guibase::IIcon(QStringLiteral(":/Icons/rectangle_normal.png"));
}

QList<QWidget*> GuiRangeElementInteractiveRectangle::addControls(QWidget* parent)
{
    return helpPanels(
        GuiRangeElement::addControls(parent), parent,
        {{tr("Left-Click and drag to define a rectangle."), anyDepth()},
         {tr("Shift+Left-Click to reset."), tr("A new rectangle may be immediately selected.")}});
}

QString GuiRangeElementInteractiveRectangle::getInteractiveMessage(RenderTarget* target,
                                                                   int mode) const
{
    if (mode == 11)
        return QStringLiteral("Left Drag:  Select rectangular based filter volume");
    if (mode == 12)
        return QStringLiteral("Shift + Left Click:  Reset Range");
    return GuiRangeElement::getInteractiveMessage(target, mode);
}

// Corners unprojected one by one share a plane only to within rounding, and addVertex() can refuse
// one that is off it. Each is moved along the fitted normal into the plane through the first
// corner, which itself stays put. A corner 0.001 above that plane moves down by 0.001.
QVector<DVect> GuiRangeElementInteractiveRectangle::cornersOf(const QVector<DVect>& corners) const
{
#if KELVOR_DIM == 3
    const DVect3 n = interactiveoutline::bestFitPlaneNormal(corners);
    QVector<DVect> flat;
    for (const DVect3& p : corners)
        flat << p - n * dot(p - corners.front(), n);
    return flat;
#else
    return corners;
#endif
}

void GuiRangeElementInteractiveRectangle::interactiveRender(RenderTarget* target)
{
    if (!polygon() || !target)
        return;
    const QVector<DVect> q = polygon()->getVertices();
    if (q.isEmpty())
        return;
    // Taken before the first change of drawing state; its destructor restores that state on each
    // return below.
    const PushAll push(target);
#if KELVOR_DIM == 3
    const IView* view = target->getIView();
    if (!view)
        return;
    // The volume comes first, so that the section is drawn over it.
    setVolumeStyle(target);
    const Sweep s = sweepOf(polygon(), *view, q);
    // A dragged rectangle has its closing side from the first move on, so the volume is closed
    // even before the drag ends.
    renderVerticesBasedPolygon(target, s, q, true);
    // Dashed while the outline is being dragged, solid once it is finished.
    setSectionStyle(target, !isDone());
    target->begin(RenderTarget::LineLoopObject);
    for (const DVect3& p : q)
        target->setVertex(atCentreDepth(s, p));
    target->end();
#else
    setVolumeStyle(target);
    setSectionStyle(target, !isDone());
    target->begin(RenderTarget::LineLoopObject);
    for (const DVect2& p : q)
        target->setVertex(p);
    target->end();
#endif
}

// ---------------------------------------------------------------------------------------------
// GuiRangeElementInteractiveEllipse

GuiRangeElementInteractiveEllipse::GuiRangeElementInteractiveEllipse(IRangeElement* element,
                                                                     QObject* parent)
    : GuiRangeElementInteractiveDrag(element, parent)
{
}

GuiRangeElement* GuiRangeElementInteractiveEllipse::clone(IRangeElement* element,
                                                          QObject* parent) const
{
    return new GuiRangeElementInteractiveEllipse(element, parent);
}

kelvor::guibase::IIcon GuiRangeElementInteractiveEllipse::getIcon() const
{
    return kelvor::guibase::IIcon(QStringLiteral(":/Icons/ellipse_normal.png"));
}

QList<QWidget*> GuiRangeElementInteractiveEllipse::addControls(QWidget* parent)
{
    return helpPanels(GuiRangeElement::addControls(parent), parent,
                      {{tr("Left-Click and drag to define an ellipse."), anyDepth()},
                       {tr("Shift+Left-Click to reset."), anyDepth()}});
}

QString GuiRangeElementInteractiveEllipse::getInteractiveMessage(RenderTarget* target,
                                                                 int mode) const
{
    if (mode == 11)
        return QStringLiteral("Left Drag:  Select elliptical based filter volume");
    if (mode == 12)
        return QStringLiteral("Shift + Left Click:  Reset filter");
    return GuiRangeElement::getInteractiveMessage(target, mode);
}

// Builds the frame of the box, without a translation, so the caller must translate first. It
// returns false unless there are exactly four corners, as after a reset or when the engine refused
// one, and m is then left unchanged.
bool GuiRangeElementInteractiveEllipse::getMultMatrix(RenderTarget::Matrix& m) const
{
    if (!polygon())
        return false;
    const QVector<DVect> v = polygon()->getVertices();
    if (v.size() != 4)
        return false;
    const DVect u1 = (v[1] - v[0]).unit();
    const DVect u2 = (v[3] - v[0]).unit();
#if KELVOR_DIM == 3
    const DVect3 c = v[0] + (v[2] - v[0]) / 2.0;
    // In perspective the third axis runs from the eye to the box's centre and need not be square
    // to the sides. Slices of the cone therefore stay parallel to the box while its axis passes
    // through the centre.
    const DVect3 w = polygon()->isPerspective() ? (c - polygon()->getOrigin()).unit()
                                                : cross(v[1] - v[0], v[2] - v[0]).unit();
    m = {u1.x(), u1.y(), u1.z(), 0.0, u2.x(), u2.y(), u2.z(), 0.0,
         w.x(),  w.y(),  w.z(),  0.0, 0.0,    0.0,    0.0,    1.0};
#else
    const double turn = cross(v[1] - v[0], v[2] - v[0]);
    // The third axis takes the sign of the turn, so the frame is not mirrored: sides along +x and
    // -y give s = -1 and a determinant of +1.
    const double s = turn > 0.0 ? 1.0 : (turn < 0.0 ? -1.0 : 0.0);
    m = {u1.x(), u1.y(), 0.0, 0.0, u2.x(), u2.y(), 0.0, 0.0, 0.0, 0.0, s, 0.0, 0.0, 0.0, 0.0, 1.0};
#endif
    return true;
}

void GuiRangeElementInteractiveEllipse::interactiveRender(RenderTarget* target)
{
    RenderTarget::Matrix m = RenderTarget::identity();
    if (!target || !getMultMatrix(m))
        return;
    const QVector<DVect> v = polygon()->getVertices();
    // These are full side lengths, so a circle of radius 0.5 scaled by them touches the middle of
    // each side. Sides of 4 and 2 give half axes of 2 and 1.
    const double a = (v[1] - v[0]).mag();
    const double b = (v[3] - v[0]).mag();
    const DVect c = v[0] + (v[2] - v[0]) / 2.0;
    const PushAll push(target);
#if KELVOR_DIM == 3
    const IView* view = target->getIView();
    if (!view)
        return;
    setVolumeStyle(target);
    const Sweep s = sweepOf(polygon(), *view, v);
    // The tube: a cone from the eye through the ellipse inscribed in the box, or a cylinder
    // through the view along the box's normal.
    target->pushMatrix();
    // The cone starts at the eye. The cylinder starts reach before the depth of the view centre
    // and, being 2 * reach long, ends as far behind it; the third axis of m has the direction of
    // the normal here.
    if (s.perspective)
        target->translate(s.origin);
    else
        target->translate(c + s.normal * dot(s.centre - c, s.normal) - s.normal * s.reach);
    // The order matters: the scaling applies along the box's own sides, and m then turns them into
    // place. The factor 1.0 keeps lengths along the third axis.
    target->multiply(m);
    target->scale(DVect3(a, b, 1.0));
    RenderTarget::Quadric* quadric = target->newQuadric();
    // The radius grows from 0 at the eye to reach / L at 2 * reach, where L is the distance to the
    // box's centre, so it is 0.5 at L. With L = 2 and reach = 10 it is 5 at 20 and 0.5 at 2, which
    // inscribes the ellipse in the box.
    if (s.perspective)
        target->drawCylinder(quadric, 0.0, s.reach / (c - s.origin).mag(), 2.0 * s.reach,
                             sectionPoints, sectionPoints);
    else
        target->drawCylinder(quadric, 0.5, 0.5, 2.0 * s.reach, sectionPoints, sectionPoints);
    target->deleteQuadric(quadric);
    target->popMatrix();

    setSectionStyle(target, !isDone());
    target->pushMatrix();
    double k = 0.5;
    if (s.perspective) {
        const DVect3 d = (c - s.origin).unit();
        const double t = dot(s.centre - c, d);
        target->translate(c + d * t);
        // The radius grows with the distance from the eye. With the box's centre at 2 and t = 6,
        // the section lies at 8, four times as far, and k is (3 + 1) / 2 = 2, four times 0.5.
        k = (std::abs(t) / (c - s.origin).mag() + 1.0) / 2.0;
    } else {
        // Any point of the box's plane gives the same step along the normal, so v[0] serves as
        // well as c.
        target->translate(c + s.normal * dot(s.centre - v[0], s.normal));
    }
#else
    setVolumeStyle(target);
    setSectionStyle(target, !isDone());
    target->pushMatrix();
    const double k = 0.5;
    target->translate(toVect3(c));
#endif
    target->multiply(m);
    target->scale(DVect3(a, b, 1.0));
    renderCircle(target, k);
    target->popMatrix();
}

// ---------------------------------------------------------------------------------------------
// GuiRangeElementInteractiveHide

GuiRangeElementInteractiveHide::GuiRangeElementInteractiveHide(IRangeElement* element,
                                                               QObject* parent)
    : GuiRangeElementIDList(element, parent)
{
}

GuiRangeElement* GuiRangeElementInteractiveHide::clone(IRangeElement* element,
                                                       QObject* parent) const
{
    return new GuiRangeElementInteractiveHide(element, parent);
}

kelvor::guibase::IIcon GuiRangeElementInteractiveHide::getIcon() const
{
    return kelvor::guibase::IIcon(QStringLiteral(":/Icons/hide_normal.png"));
}

bool GuiRangeElementInteractiveHide::mousePressEvent(RenderTarget* target, QMouseEvent* event)
{
    if (!list())
        return GuiRangeElementIDList::mousePressEvent(target, event);
    const QList<quint64> ids = getIDList(target, event->pos());
    // The flag passed with each id is the reverse of the element's own getNot().
    for (const quint64& id : ids)
        addEntry(id, !getNot());
    // A press that hit no object is reported as not handled.
    return !ids.isEmpty();
}

// ---------------------------------------------------------------------------------------------
// GuiRangeElementInteractivePolygon

GuiRangeElementInteractivePolygon::GuiRangeElementInteractivePolygon(IRangeElement* element,
                                                                     QObject* parent)
    : GuiRangeElement(element, parent), ireip_(as<IRangeElementPolygonBased>())
{
}

GuiRangeElement* GuiRangeElementInteractivePolygon::clone(IRangeElement* element,
                                                          QObject* parent) const
{
    return new GuiRangeElementInteractivePolygon(element, parent);
}

kelvor::guibase::IIcon GuiRangeElementInteractivePolygon::getIcon() const
{
    return kelvor::guibase::IIcon(QStringLiteral(":/Icons/polygon_normal.png"));
}

QList<QWidget*> GuiRangeElementInteractivePolygon::addControls(QWidget* parent)
{
    return helpPanels(GuiRangeElement::addControls(parent), parent,
                      {{tr("Left-Click to define points on a polygon."), anyDepth()},
                       {tr("Ctrl+Left-Click to add the last point."), anyDepth()},
                       {tr("Shift+Left-Click to reset."), anyDepth()}});
}

void GuiRangeElementInteractivePolygon::calculateDefault(IView* view,
                                                         const kelvor::IProgram* program,
                                                         bool modelPane)
{
    Q_UNUSED(view)
    Q_UNUSED(program)
    Q_UNUSED(modelPane)
    if (!ireip_)
        return;
    ireip_->clearVertices();
    state_ = BeginState;
    // A view the element locked stays locked.
    lockedTheView_ = false;
}

void GuiRangeElementInteractivePolygon::rangeElementDestroyed(shared::Connector* connector)
{
    ireip_ = nullptr;
    GuiRangeElement::rangeElementDestroyed(connector);
}

// Releases only a lock this element took: a view that was already locked when drawing began stays
// locked. The flag is cleared in either case, so a second call changes nothing.
void GuiRangeElementInteractivePolygon::unlock(RenderTarget* target)
{
    IView* view = target ? target->getIView() : nullptr;
    if (lockedTheView_ && view)
        view->setLocked(false);
    lockedTheView_ = false;
}

void GuiRangeElementInteractivePolygon::finish(RenderTarget* target)
{
    unlock(target);
    state_ = FinishState;
    // The request comes while regeneration is still held and the release follows, so the whole
    // polygon is regenerated together.
    requestRegenerate();
    suppressRegenerate(false);
    if (target)
        target->update();
}

// Requires a live ireip_, which the press handler has tested. The result lets a closing click keep
// the polygon open when its point was refused.
bool GuiRangeElementInteractivePolygon::add(const DVect& p)
{
    try {
        ireip_->addVertex(p);
        return true;
    } catch (const Exception&) {
        // Off the plane of the points placed so far (the view moved meanwhile): refused.
        return false;
    }
}

// The tests below stand in order of precedence: reset, close, add a point, start. The state goes
// from BeginState at the first point to ContinueState and, on closing, to FinishState; a reset
// leads back to the beginning.
bool GuiRangeElementInteractivePolygon::mousePressEvent(RenderTarget* target, QMouseEvent* event)
{
    if (!ireip_ || !target || event->button() != Qt::LeftButton)
        return GuiRangeElement::mousePressEvent(target, event);
    const QPoint pos = event->pos();
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    const QVector<DVect> vertices = ireip_->getVertices();
    bool near = false;
    // One or two points enclose nothing, so a click near them does not close the polygon.
    if (vertices.size() >= 3) {
        for (const DVect& v : vertices) {
#if KELVOR_DIM == 3
            const DVect3 w = target->realToWindow(v);
#else
            const DVect3 w = target->realToWindow(toVect3(v));
#endif
            // The distance is the sum of the x and y offsets in whole pixels: 2 and 2 make 4, a
            // hit; 3 and 2 make 5, a miss.
            if (std::abs(int(w.x()) - pos.x()) + std::abs(int(w.y()) - pos.y()) < 5) {
                near = true;
                break;
            }
        }
    }

    // Tested first, so Shift resets even on a vertex. While drawing, Shift must be the only
    // modifier; on a finished polygon a left press resets whatever the modifiers.
    if (modifiers == Qt::ShiftModifier || state_ == FinishState) {
        ireip_->clearVertices();
        if (state_ != BeginState) {
            unlock(target);
            state_ = BeginState;
        }
        requestRegenerate();
        suppressRegenerate(false);
        return true;
    }
    // A click on a vertex adds no point, so that vertex is not stored twice. If the engine refuses
    // the last point of a Ctrl-click, drawing goes on.
    if (state_ == ContinueState && (near || modifiers == Qt::ControlModifier) &&
        !vertices.isEmpty()) {
        // A Ctrl-click adds the last point where it is; a click on a vertex closes the polygon.
        if (!near && !add(nearPoint(target, pos)))
            return true;
        finish(target);
        updateCursor(target, pos);
        return true;
    }
    if (state_ == ContinueState) {
        const DVect p = nearPoint(target, pos);
        // A point that fails the convexity test is ignored, yet the press still counts as handled.
        if (isOk(p))
            add(p);
        return true;
    }
    // The projection and eye position are taken here, at the first point, and hold for the whole
    // polygon.
    startOutline(ireip_, target);
    add(nearPoint(target, pos));
    state_ = ContinueState;
    if (IView* view = target->getIView()) {
        // Records whether the lock is this element's own, which unlock() needs. With the view
        // locked, later clicks unproject onto the same near plane as the first.
        lockedTheView_ = !view->getLocked();
        view->setLocked(true);
    }
    suppressRegenerate(true);
    return true;
}

bool GuiRangeElementInteractivePolygon::keyPressEvent(RenderTarget* target, QKeyEvent* event)
{
    if (!ireip_)
        return GuiRangeElement::keyPressEvent(target, event);
    // While no polygon is being drawn, keys do nothing here but are reported as handled.
    if (state_ != ContinueState)
        return true;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter closes the polygon with the points placed so far and adds none at the cursor.
        if (!ireip_->getVertices().isEmpty())
            finish(target);
        return true;
    case Qt::Key_Escape:
        unlock(target);
        state_ = BeginState;
        return false;
    default:
        return true;
    }
}

void GuiRangeElementInteractivePolygon::interactiveAbort(RenderTarget* target)
{
    GuiRangeElement::interactiveAbort(target);
    unlock(target);
}

// Besides choosing the mode, this feeds the rubber band: an acceptable position goes into
// nextVertex_ and a repaint is asked for. A position that fails the test gives 12 and leaves the
// band at the last acceptable one.
int GuiRangeElementInteractivePolygon::getModeFromPosition(RenderTarget* target, const QPoint& pos,
                                                           bool pressed)
{
    Q_UNUSED(pressed)
    if (!ireip_ || !target)
        return 0;
    const DVect p = nearPoint(target, pos);
    if (state_ == FinishState || !isOk(p))
        return 12;
    nextVertex_ = p;
    target->update();
    return 11;
}

QString GuiRangeElementInteractivePolygon::getInteractiveMessage(RenderTarget* target,
                                                                 int mode) const
{
    if (mode == 11) {
        return state_ == BeginState
                   ? QStringLiteral("Left Click: Select next vertex")
                   : QStringLiteral("Left Click:  Select next vertex;  Ctrl + Left Click: "
                                    "Complete;  Shift + Left Click: Reset");
    }
    if (mode == 12) {
        return state_ == FinishState ? QStringLiteral("Shift + Left Click: Reset")
                                     : QStringLiteral("Ctrl + Left Click: Complete");
    }
    return GuiRangeElement::getInteractiveMessage(target, mode);
}

// Accepts p when each corner of the polygon closed through it turns the same way as the first.
// With (0,0), (1,0), (1,1) placed, (0,1) passes. The point (0.8,0.5) fails: the turn at it is
// -0.3, against +1 at the first corner.
bool GuiRangeElementInteractivePolygon::isOk(const DVect& p) const
{
#if KELVOR_DIM == 3
    if (!ireip_)
        return true;
    QVector<DVect3> ring = ireip_->getVertices();
    // With at most two points placed, p can only complete a triangle, which has no inward corner.
    if (ring.size() < 3)
        return true;
    // The repeated first two points supply the missing edges at p and at ring[0], so n placed
    // points give n + 1 corners to test.
    ring << p << ring[0] << ring[1];
    // A turn counts only when it is more than rounding: the points come from unprojected
    // pixels, so three collinear clicks are collinear only to within rounding.
    const auto turnAt = [&ring](int i) {
        const DVect3 a = ring[i - 1] - ring[i - 2];
        const DVect3 b = ring[i] - ring[i - 1];
        const DVect3 t = cross(a, b);
        // Scaling by both edge lengths makes the test independent of the model's size. A straight
        // corner or a repeated point gives the zero vector, whose dot product is not positive, so
        // the loop below refuses it.
        return t.mag() > turnTolerance * a.mag() * b.mag() ? t : DVect3();
    };
    const DVect3 first = turnAt(2);
    for (int i = 2; i < ring.size(); ++i) {
        if (!(dot(turnAt(i), first) > 0.0))
            return false;
    }
    return true;
#else
    Q_UNUSED(p)
    return true;
#endif
}

void GuiRangeElementInteractivePolygon::interactiveRender(RenderTarget* target)
{
    if (!ireip_ || !target)
        return;
    const QVector<DVect> q = ireip_->getVertices();
    if (q.isEmpty())
        return;
    const PushAll push(target);
    const bool drawing = state_ == ContinueState;
#if KELVOR_DIM == 3
    const IView* view = target->getIView();
    if (!view)
        return;
    setVolumeStyle(target);
    const Sweep s = sweepOf(ireip_, *view, q);
    // Until the polygon is finished, the side from the last point to the first is left out of the
    // volume.
    renderVerticesBasedPolygon(target, s, q, state_ == FinishState);
    // The 2D branch defines place as well, returning the point unchanged, so the drawing below
    // serves both dimensions.
    const auto place = [&s](const DVect3& p) { return atCentreDepth(s, p); };
#else
    setVolumeStyle(target);
    const auto place = [](const DVect2& p) { return p; };
#endif
    // Edges between placed points are solid even while drawing; only the rubber band is dashed.
    setSectionStyle(target, false);
    target->begin(drawing ? RenderTarget::LineStripObject : RenderTarget::LineLoopObject);
    for (const DVect& p : q)
        target->setVertex(place(p));
    target->end();
    if (drawing) {
        // The rubber band from the last point through the cursor back to the first.
        target->setState(RenderTarget::LineStippleState, true);
        target->setLineStipple(3, stipplePattern);
        target->begin(RenderTarget::LineStripObject);
        target->setVertex(place(q.back()));
        target->setVertex(place(nextVertex_));
        target->setVertex(place(q.front()));
        target->end();
    }
}

// ---------------------------------------------------------------------------------------------

void addInteractiveRangeElements(GuiRangeElementRegistry& registry)
{
    struct Drawn {
        const char* name;
        TType kind;
        GuiRangeElement* prototype;
    };
    // The prototypes are bound to no engine element. They are handed to the registry below and not
    // deleted here.
    const Drawn drawn[] = {
        {"Remove", GuiRangeElementInteractiveHide::kind_,
         new GuiRangeElementInteractiveHide(nullptr, nullptr)},
        {"Rectangle", GuiRangeElementInteractiveRectangle::kind_,
         new GuiRangeElementInteractiveRectangle(nullptr, nullptr)},
        {"Polygon", GuiRangeElementInteractivePolygon::kind_,
         new GuiRangeElementInteractivePolygon(nullptr, nullptr)},
        {"Ellipse", GuiRangeElementInteractiveEllipse::kind_,
         new GuiRangeElementInteractiveEllipse(nullptr, nullptr)},
#if KELVOR_DIM == 3
        // The engine's orientation elements get their editor instead of the generic one.
        {"Orientation", GuiRangeElementOrientation::kind_,
         new GuiRangeElementOrientation(nullptr, nullptr)},
#endif
    };
    // Each entry becomes the anchor of the next, so the array's order is the registry's: Velocity,
    // Remove, Rectangle, Polygon, Ellipse and, in 3D, Orientation.
    QString after = QStringLiteral("Velocity");
    for (const Drawn& d : drawn) {
        const QString name = QString::fromLatin1(d.name);
        registry.insertAfter(after, name, QString(), d.kind, d.prototype);
        after = name;
    }
}

} // namespace kelvorxd
