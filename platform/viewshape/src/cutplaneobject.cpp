/*
 * The plane geometry is the one store of the cut's origin and orientation, and commands, archives
 * and mouse drags all change the origin through setOrigin, so listeners hear of each route alike.
 * A drag runs from interactiveStart, which saves the origin, through interactiveMove, which works
 * from that saved origin and the total offset, to an optional interactiveAbort. Rotation is only
 * computed here and handed to the virtual rotateAbout. Drawing the handle records the view in
 * lastView_, which the two emit slots need, so they do nothing before a first drawing. The
 * registry at the end hands out clones of prototypes.
 */
#include "viewshape/src/cutplaneobject.h"

#if KELVOR_DIM == 3

#include "drawitem/src/displayitem2.h"
#include "viewframe/src/iview.h"
#include "viewframe/src/legendbase.h"
#include "viewframe/src/rendertarget.h"
#include "viewframe/src/view.h"

#include "base/src/basetostring.h"
#include "base/src/quat.h"
#include "kernel/interface/iparse.h"
#include "shared/src/archive.h"

#include <algorithm>
#include <cmath>

namespace kelvorxd {

namespace cutplaneobject_detail {
// Degrees to radians.
constexpr double degree = 0.017453292519943295;
} // namespace cutplaneobject_detail

CutPlaneObject::CutPlaneObject(CPPlane* geometry, QObject* parent)
    : QObject(parent), plane_(geometry)
{
    // Both captions get an on flag, which renderLegend tests for the origin line, and any edit to
    // a caption is passed on as a change of the tool so that the legend is redrawn.
    for (AttText* caption : {&normalCaption_, &orientationCaption_}) {
        LegendBase::setDefaultFont(*caption);
        caption->setUsesBool(true);
        connect(caption, &AttText::changed, this, &CutPlaneObject::changed);
    }
}

CutPlaneObject::~CutPlaneObject() = default;

bool CutPlaneObject::isVisible(const DVect3& pos) const
{
    return plane_->isVertexOnFrontside(CPVertex(pos));
}

QList<QWidget*> CutPlaneObject::addControls(QWidget*)
{
    return {};
}

void CutPlaneObject::setNormal(int i, const DVect& normal)
{
    plane_->setNormal(i, normal);
    Q_EMIT changed();
}

void CutPlaneObject::setDipDeg(int i, const double& degrees)
{
    plane_->getOrientation(i).setDip(degrees * cutplaneobject_detail::degree);
    // The angle was written straight into the plane's orientation, so the plane has to bring its
    // state up to date before changed() reaches a listener that draws. An input of 90 degrees is
    // stored as about 1.5708.
    plane_->updatePlaneState();
    Q_EMIT changed();
}

void CutPlaneObject::setDipDirectionDeg(int i, const double& degrees)
{
    plane_->getOrientation(i).setDipDirection(degrees * cutplaneobject_detail::degree);
    plane_->updatePlaneState();
    Q_EMIT changed();
}

void CutPlaneObject::setOrigin(const DVect3& origin)
{
    // The equality test also ends the loop that would arise if a listener of originChanged set the
    // same origin again.
    if (origin == plane_->getOrigin())
        return;
    plane_->setOrigin(origin);
    Q_EMIT originChanged(origin);
    Q_EMIT changed();
}

DVect3 CutPlaneObject::rotateAbout(RenderTarget*, const DVect3& angle, const DVect3& v) const
{
    // The one vector carries both axis and angle: (0, 0, 1.5708) is a quarter turn about z.
    return Quat3::fromAxisAngle(angle, angle.mag()).rotate(v);
}

void CutPlaneObject::initialize(const IView* view)
{
    // The geometry places itself without going through setOrigin, so the origin is compared before
    // and after to decide whether originChanged is due.
    const DVect3 before = plane_->getOrigin();
    plane_->initialize(view);
    if (plane_->getOrigin() != before)
        Q_EMIT originChanged(plane_->getOrigin());
    Q_EMIT changed();
}

bool CutPlaneObject::modify(const kelvor::IParse& par)
{
    uint32_t index = 0;
    if (par.isKeyword("origin", &index) != kelvor::IParse::rcOK)
        return false;
    // Giving the origin the cut already has still counts as handled and returns true, but emits no
    // signal.
    setOrigin(par.toDVect3());
    return true;
}

void CutPlaneObject::renderLegend(QPainter& painter, LegendBase* legend) const
{
    if (!legend || !normalCaption_.getBool())
        return;
    legend->setAttText(normalCaption_);
    legend->add(painter,
                QStringLiteral("Origin: %1")
                    .arg(toQString(plane_->getOrigin(), 0, 'f', 3, ' '), 0, QChar(' ')),
                3, true);
}

QList<QWidget*> CutPlaneObject::addLegendControls(QWidget* parent)
{
    QList<QWidget*> list;
    DisplayItem2::appendPanels(
        list, normalCaption_.addControls(parent, tr("Normal"),
                                         tr("Font used for the cut's origin and normal")));
    DisplayItem2::appendPanels(
        list, orientationCaption_.addControls(parent, tr("Orientation"),
                                              tr("Font used for the cut's orientation")));
    return list;
}

// Takes caption words in any order and number. The enum result counts from 1 in the order of the
// list, so "normal" is 1 and "orientation" is 2; any other result ends the loop, and the return
// value tells whether something matched before it.
bool CutPlaneObject::modifyLegend(const kelvor::IParse& par)
{
    bool any = false;
    while (par.isToken()) {
        const uint32_t word = par.keywordTestEnum("normal,orientation");
        if (word == 1)
            DisplayItem2::requireWords(par, normalCaption_.modify(par));
        else if (word == 2)
            DisplayItem2::requireWords(par, orientationCaption_.modify(par));
        else
            break;
        any = true;
    }
    return any;
}

QStringList CutPlaneObject::getLegendCommandSwitches() const
{
    // The prefixes must stay the words that modifyLegend reads, or the written switches could not
    // be read back.
    return DisplayItem2::prefixed(QStringLiteral("normal"), normalCaption_.getCommandSwitches()) +
           DisplayItem2::prefixed(QStringLiteral("orientation"),
                                  orientationCaption_.getCommandSwitches());
}

QStringList CutPlaneObject::getCommandSwitches() const
{
    return {QStringLiteral("origin %1")
                .arg(toQString(plane_->getOrigin(), 0, 'g', -1, ' '), 0, QChar(' '))};
}

void CutPlaneObject::save(kelvor::Archive2& archive) const
{
    // The three names must match the labels in restore; a name changed on one side only would no
    // longer be recognised.
    archive.save("Origin", plane_->getOrigin());
    archive.saveObj("NormalCaption", normalCaption_);
    archive.saveObj("OrientationCaption", orientationCaption_);
}

bool CutPlaneObject::restore(kelvor::Archive2& archive, uint64_t label)
{
    using kelvor::Label;
    switch (label) {
    case Label("Origin").encode_: {
        DVect3 origin;
        archive.restore(origin);
        // Going through setOrigin announces the restored origin like any other change.
        setOrigin(origin);
        return true;
    }
    case Label("NormalCaption").encode_:
        return archive.restoreObj(normalCaption_);
    case Label("OrientationCaption").encode_:
        return archive.restoreObj(orientationCaption_);
    // False tells the caller that the label is not one of the base's, so a derived tool can try
    // its own.
    default:
        return false;
    }
}

int CutPlaneObject::getModeFromPosition(RenderTarget* target, const QPoint& pos, bool)
{
    if (!target)
        return 0;
    // Measured in window pixels: the target's two viewport mappings (of a pixel and of a
    // window point) differ by one row, which would make the pick circle lopsided.
    const DVect3 o = target->realToWindow(plane_->getOrigin());
    // The division drops the fraction: a window 800 wide gives a radius of 12. A point 12 pixels
    // to the side is then mode 1, while one 12 across and 5 down is 13 away and gives 18. Below a
    // width of 64 the radius is 0.
    const int r = target->getWindowSize().width() / 64;
    return std::hypot(double(pos.x()) - o.x(), double(pos.y()) - o.y()) <= double(r) ? 1 : 18;
}

void CutPlaneObject::interactiveRenderPlane(RenderTarget* target, int plane)
{
    if (!target)
        return;
    const IView* view = target->getIView();
    // The view is remembered for emitInitTool and emitSnapToNormal. It becomes null when the
    // target's view is not a View, and the QPointer clears it when the view is destroyed.
    lastView_ = dynamic_cast<View*>(const_cast<IView*>(view));
    const double r = view ? view->getViewRadius() : 1.0;
    const DVect3 o = plane_->getOrigin();
    const DVect3 n = plane_->getNormal(plane);
    // The helper axis must not be nearly parallel to the normal, or the cross product below would
    // shrink towards zero and have no usable direction. A normal of (0, 0, 1) takes the x axis,
    // giving u = (0, -r, 0) and v = (r, 0, 0), a square of side 2r about the origin.
    const DVect3 axis = std::abs(n.x()) > 0.9 ? DVect3(0.0, 1.0, 0.0) : DVect3(1.0, 0.0, 0.0);
    const DVect3 u = cross(axis, n).unit() * r;
    const DVect3 v = cross(n, u.unit()) * r;
    const DVect3 corners[4] = {o - u - v, o + u - v, o + u + v, o - u + v};
    const bool saved = target->pushAll();
    target->setState(RenderTarget::LightingState, false);
    target->setState(RenderTarget::BlendState, true);
    target->setBlendFunction(RenderTarget::SourceAlphaSourceBlend,
                             RenderTarget::OneMinusSourceAlphaDestBlend);
    // The translucent square must not write depth, or it would hide things drawn behind it later.
    // Depth writing comes back on for the outline and the normal.
    target->setDepthMask(false);
    target->setColor(QColor(128, 160, 255), 64);
    target->begin(RenderTarget::QuadsObject);
    for (const DVect3& c : corners)
        target->setVertex(c);
    target->end();
    target->setDepthMask(true);
    target->setColor(QColor(64, 96, 224), 255);
    target->begin(RenderTarget::LineLoopObject);
    for (const DVect3& c : corners)
        target->setVertex(c);
    target->end();
    target->begin(RenderTarget::LineSegmentsObject);
    target->setVertex(o);
    target->setVertex(o + n * (0.5 * r));
    target->end();
    // The control point is placed in viewport pixels, unlike the pick test in getModeFromPosition,
    // which stays in window pixels.
    const DVect2 image = target->windowToViewport(target->realToWindow(o));
    target->renderControlPoint(QPoint(int(std::lround(image.x())), int(std::lround(image.y()))), 4,
                               getMode() != 0);
    if (saved)
        target->popAll();
}

void CutPlaneObject::interactiveStart(RenderTarget*, Qt::MouseButton,
                                      Qt::KeyboardModifiers modifiers)
{
    originSave_ = plane_->getOrigin();
    // Ctrl is read once at the press, so pressing or releasing it during the drag does not switch
    // the kind of movement.
    ctrl_ = modifiers & Qt::ControlModifier;
}

void CutPlaneObject::interactiveMove(RenderTarget* target)
{
    if (!target)
        return;
    const QPoint offset = getOffsetWin();
    // Each move starts again from the saved origin, so steps do not add up: offsets of 10 and then
    // 25 pixels leave the origin 25 pixels from its start, not 35.
    const DVect3 w0 = target->realToWindow(originSave_);
    if (getMode() == 1) {
        if (!ctrl_) {
            // The window depth of w0 is kept, which holds the origin at its depth while it follows
            // the mouse.
            setOrigin(target->windowToReal(w0 + DVect3(offset.x(), offset.y(), 0.0)));
            return;
        }
        // One pixel up at the origin's depth, in model units.
        const double pixel = (target->windowToReal(w0 - DVect3(0.0, 1.0, 0.0)) - originSave_).mag();
        // Window y grows downwards, so an upward drag has a negative offset: with -30 and 0.5
        // units per pixel the origin moves 15 units along the normal.
        setOrigin(originSave_ + plane_->getNormal(0).unit() * (-offset.y() * pixel));
        return;
    }
    if (getMode() != 18)
        return;
    const IView* view = target->getIView();
    if (!view)
        return;
    if (!ctrl_) {
        // A drag across the window's smaller side turns by half a turn, about the screen axis
        // perpendicular to the drag.
        const QSize size = target->getWindowSize();
        // The lower limit of 1 avoids a division by zero for an empty window.
        const double side = std::max(1, std::min(size.width(), size.height()));
        const DVect3 axis =
            view->getUp() * double(offset.x()) + view->getRight() * double(offset.y());
        const double length = std::hypot(double(offset.x()), double(offset.y()));
        if (length == 0.0) {
            // When the mouse is back at its start the zero rotation must still be sent, since
            // angles count from the drag's start; otherwise the last rotation would remain.
            // Returning here also avoids taking the unit of a zero axis.
            rotateAbout(target, DVect3());
            return;
        }
        // In a window of 1000 by 800, a drag of 100 pixels to the right turns about the up axis by
        // pi * 100 / 800, or 22.5 degrees.
        rotateAbout(target, axis.unit() * (3.141592653589793 * length / side));
        return;
    }
    // The angle swept around the origin's image, counter-clockwise on screen, turns about the
    // axis towards the viewer.
    const QPoint start = getStartPosWin();
    const QPoint now = start + offset;
    // The y differences are negated because window y grows downwards. With the origin's image at
    // (400, 300), going from (500, 300) to (400, 200) sweeps from 0 to pi/2. A jump where atan2
    // wraps changes the difference by a full turn, which is the same rotation.
    const double a0 = std::atan2(-(start.y() - w0.y()), start.x() - w0.x());
    const double a1 = std::atan2(-(now.y() - w0.y()), now.x() - w0.x());
    rotateAbout(target, -view->getForward().unit() * (a1 - a0));
}

void CutPlaneObject::rotateAbout(RenderTarget*, const DVect3&) {}

void CutPlaneObject::interactiveAbort(RenderTarget*)
{
    // Only the origin is put back here, and setOrigin stays silent if the drag never moved it.
    setOrigin(originSave_);
}

void CutPlaneObject::emitInitTool(int)
{
    if (auto* view = qobject_cast<View*>(lastView_.data()))
        initialize(view);
}

void CutPlaneObject::emitSnapToNormal(int plane)
{
    auto* view = qobject_cast<View*>(lastView_.data());
    if (!view)
        return;
    // This must come before snapPlane_ is updated. Repeated presses for plane 0 give false, true,
    // false, and a press for another plane starts at false again.
    snapAgainst_ = plane == snapPlane_ && !snapAgainst_;
    snapPlane_ = plane;
    const DVect3 n = plane_->getNormal(plane).unit();
    if (n == DVect3())
        return;
    // Looking along n puts the eye on the side n points away from.
    const DVect3 centre = view->getViewCenter();
    // The eye keeps its distance from the view centre and only its direction changes. If it sits
    // on the centre, 1.0 stands in, since a distance of zero would leave no direction to look in.
    const double distance = (view->getEyePosition() - centre).mag();
    view->setEyePosition(centre + (snapAgainst_ ? n : -n) * (distance > 0.0 ? distance : 1.0));
    view->setRoll(0.0);
    renderRequired();
}

void CutPlaneObject::renderRequired()
{
    Q_EMIT changed();
}

// ---------------------------------------------------------------- the registry

CutPlaneRegistry* CutPlaneRegistry::global_ = nullptr;

CutPlaneRegistry::CutPlaneRegistry(QObject* parent) : QObject(parent)
{
    // The newest registry takes over from an earlier one.
    global_ = this;
}

CutPlaneRegistry::~CutPlaneRegistry()
{
    // An older registry that ends after a newer one was made must not clear the newer one's entry.
    if (global_ == this)
        global_ = nullptr;
}

void CutPlaneRegistry::registerCutPlane(CutPlaneObject* prototype, bool isDefault)
{
    if (!prototype)
        return;
    // Only the pointer is kept, so a prototype has to outlive its use through the registry.
    // Repeats are not filtered out.
    prototypes_.append(prototype);
    if (isDefault)
        default_ = prototype;
}

CutPlaneObject* CutPlaneRegistry::get(int i) const
{
    return i >= 0 && i < prototypes_.size() ? prototypes_[i] : nullptr;
}

// The search runs in the order registered, so of two prototypes with the same type name the first
// wins.
CutPlaneObject* CutPlaneRegistry::find(const QString& typeName) const
{
    for (CutPlaneObject* p : prototypes_)
        if (p->getTypeName().compare(typeName, Qt::CaseInsensitive) == 0)
            return p;
    return nullptr;
}

CutPlaneObject* CutPlaneRegistry::findKeyword(const QString& keyword) const
{
    for (CutPlaneObject* p : prototypes_)
        if (p->getKeyword().compare(keyword, Qt::CaseInsensitive) == 0)
            return p;
    return nullptr;
}

CutPlaneObject* CutPlaneRegistry::create(const QString& typeName, QObject* parent) const
{
    const CutPlaneObject* p = find(typeName);
    return p ? p->clone(parent) : nullptr;
}

} // namespace kelvorxd

#endif
