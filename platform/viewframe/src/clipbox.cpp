/*
 * Keeps an axis-aligned box and turns it into clip planes, a point test and draggable face
 * handles. Changes to the box from the controls, the archive, a drag or another box go through
 * setBox, which orders the corners and emits signals only for what changed. A drag starts with
 * getModeFromPosition with pressed set, which picks the face, and interactiveStart, which saves
 * the box; interactiveMove then derives each new box from the saved one, and interactiveAbort puts
 * the saved one back. Drawing code calls applyClipPlanes before and releaseClipPlanes after the
 * item it clips.
 */
#include "viewframe/src/clipbox.h"

#if KELVOR_DIM == 3

#include "viewframe/src/attributewidget.h"
#include "viewframe/src/iview.h"
#include "viewframe/src/rendertarget.h"

#include "shared/src/archive.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace kelvorxd {

namespace {
// The pick radius of a handle, in pixels.
constexpr double clipHandleRadius = 6.0;
constexpr int clipHandleSize = 4;

// Takes the smaller and the larger coordinate on each axis separately, so (5, 0, 0) and (1, 2, 3)
// give the corners (1, 0, 0) and (5, 2, 3).
DExtent3 orderedBox(const DVect3& a, const DVect3& b)
{
    return DExtent3(DVect3(std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::min(a.z(), b.z())),
                    DVect3(std::max(a.x(), b.x()), std::max(a.y(), b.y()), std::max(a.z(), b.z())));
}
} // namespace

ClipBox::ClipBox(QObject* parent)
    : QObject(parent), box_(DVect3(-1.0, -1.0, -1.0), DVect3(1.0, 1.0, 1.0)), boxSave_(box_)
{
}

ClipBox::~ClipBox() = default;

ClipBox& ClipBox::operator=(const ClipBox& other)
{
    // slotCopy takes a non-const pointer but only reads the other box, hence the cast. An
    // assignment therefore emits the same signals as a copy through the slot.
    if (&other != this)
        slotCopy(const_cast<ClipBox*>(&other));
    return *this;
}

void ClipBox::setBox(const DExtent3& box)
{
    // A corner moved past the other one trades places with it on that axis: with x from -1 to 1,
    // setLower with x = 5 gives a box from 1 to 5, and both corner signals go out.
    const DExtent3 b = orderedBox(box.lowerBound(), box.upperBound());
    const bool lower = !(b.lowerBound() == box_.lowerBound());
    const bool upper = !(b.upperBound() == box_.upperBound());
    // An unchanged box ends here, which also stops a slot that answers a corner signal by setting
    // the same corner again.
    if (!lower && !upper)
        return;
    // Stored before the signals go out, so a slot that calls getBox sees the new box.
    box_ = b;
    if (lower)
        Q_EMIT lowerChanged(box_.lowerBound());
    if (upper)
        Q_EMIT upperChanged(box_.upperBound());
    Q_EMIT changed(this);
}

void ClipBox::initialize(const IView* view)
{
    if (!view)
        return;
    const DVect3 c = view->getViewCenter();
    const double r = view->getViewRadius();
    // A centre of (1, 2, 3) and a radius of 10 give the corners (-9, -8, -7) and (11, 12, 13).
    const DVect3 h(r, r, r);
    setBox(DExtent3(c - h, c + h));
}

bool ClipBox::isIn(const DVect3& pos) const
{
    if (!active_)
        return true;
    const DVect3 lo = box_.lowerBound();
    const DVect3 hi = box_.upperBound();
    for (unsigned i = 0; i < 3; ++i) {
        if (pos[i] < lo[i] || pos[i] > hi[i])
            return false;
    }
    return true;
}

void ClipBox::applyClipPlanes(RenderTarget* target) const
{
    if (!active_ || !target)
        return;
    const DVect3 lo = box_.lowerBound();
    const DVect3 hi = box_.upperBound();
    for (int axis = 0; axis < 3; ++axis) {
        // a x + b y + c z + d >= 0 is kept.
        std::array<double, 4> low{0.0, 0.0, 0.0, -lo[unsigned(axis)]};
        std::array<double, 4> high{0.0, 0.0, 0.0, hi[unsigned(axis)]};
        // The low plane tests x - lo >= 0 and the high one hi - x >= 0. With lo = 2 and hi = 5, x
        // = 3 gives 1 and 2 and is kept, while x = 6 gives -1 on the high plane and is cut.
        low[size_t(axis)] = 1.0;
        high[size_t(axis)] = -1.0;
        target->setClipPlane(2 * axis, low);
        target->enableClipPlane(2 * axis, true);
        target->setClipPlane(2 * axis + 1, high);
        target->enableClipPlane(2 * axis + 1, true);
    }
}

void ClipBox::releaseClipPlanes(RenderTarget* target) const
{
    // The active flag must be the same here as in applyClipPlanes; if it were switched off in
    // between, the planes would stay enabled.
    if (!active_ || !target)
        return;
    for (int plane = 0; plane < 6; ++plane)
        target->enableClipPlane(plane, false);
}

QList<QWidget*> ClipBox::addControls(QWidget* parent)
{
    auto* active = new AttributeWidget(tr("Clip Box"), parent);
    active->setWhatsThis(tr("while on, the plot item draws only what lies inside the box"));
    active->addBoolTool(active_, tr("Active"));
    active->boolConnect(this, &ClipBox::setActive, &ClipBox::activeChanged);
    active->addStretchTool(1);
    auto* lower = new AttributeWidget(tr("Lower Corner"), parent);
    lower->setWhatsThis(tr("the smallest coordinates of the box"));
    lower->addDVectTool(box_.lowerBound());
    lower->dvectConnect(this, &ClipBox::setLower, &ClipBox::lowerChanged);
    auto* upper = new AttributeWidget(tr("Upper Corner"), parent);
    upper->setWhatsThis(tr("the largest coordinates of the box"));
    upper->addDVectTool(box_.upperBound());
    upper->dvectConnect(this, &ClipBox::setUpper, &ClipBox::upperChanged);
    return {active, lower, upper};
}

void ClipBox::save(kelvor::Archive2& a) const
{
    a.save("Active", active_);
    a.save("Lower", box_.lowerBound());
    a.save("Upper", box_.upperBound());
}

bool ClipBox::restore(kelvor::Archive2& a, uint64_t label)
{
    using kelvor::Label;
    switch (label) {
    case Label("Active").encode_: {
        bool on = false;
        a.restore(on);
        // Goes through the setter so that whatever listens to activeChanged follows the restored
        // value; a value equal to the current one emits nothing.
        setActive(on);
        return true;
    }
    case Label("Lower").encode_: {
        DVect3 v;
        a.restore(v);
        setBox(DExtent3(v, box_.upperBound()));
        return true;
    }
    case Label("Upper").encode_: {
        DVect3 v;
        a.restore(v);
        setBox(DExtent3(box_.lowerBound(), v));
        return true;
    }
    default:
        return false;
    }
}

DVect3 ClipBox::faceCenter(int face) const
{
    DVect3 c = box_.centre();
    // Even faces are lower ones and odd faces upper ones. Face 3 gives axis 1 and the upper side,
    // so a box from 0 to 2 on each axis has that centre at (1, 2, 1).
    const unsigned axis = unsigned(face / 2);
    c[axis] = (face % 2) ? box_.upperBound()[axis] : box_.lowerBound()[axis];
    return c;
}

void ClipBox::interactiveRender(RenderTarget* target)
{
    if (!target)
        return;
    target->renderInteractiveBox(box_);
    for (int face = 0; face < 6; ++face) {
        const DVect3 w = target->realToWindow(faceCenter(face));
        target->renderControlPoint(QPoint(int(std::lround(w.x())), int(std::lround(w.y()))), clipHandleSize,
                                   getMode() == 1 && face == dragFace_);
    }
}

int ClipBox::faceAt(RenderTarget* target, const QPoint& pos) const
{
    if (!target)
        return -1;
    int best = -1;
    // Starting at the pick radius rejects handles farther away than that, while one at exactly 6
    // pixels still counts. At equal distances the face with the higher index wins.
    double bestDistance = clipHandleRadius;
    for (int face = 0; face < 6; ++face) {
        const DVect3 w = target->realToWindow(faceCenter(face));
        const double d = std::hypot(w.x() - pos.x(), w.y() - pos.y());
        if (d <= bestDistance) {
            bestDistance = d;
            best = face;
        }
    }
    return best;
}

int ClipBox::getModeFromPosition(RenderTarget* target, const QPoint& pos, bool pressed)
{
    const int face = faceAt(target, pos);
    // Only a press chooses the face. Hovering over another handle leaves dragFace_ alone, and a
    // press beside the handles sets it to -1.
    if (pressed)
        dragFace_ = face;
    return face >= 0 ? 1 : 0;
}

void ClipBox::interactiveStart(RenderTarget* target, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    // The saved box is both the base for interactiveMove and what interactiveAbort returns to.
    boxSave_ = box_;
    InteractiveTarget::interactiveStart(target, button, modifiers);
}

void ClipBox::interactiveMove(RenderTarget* target)
{
    if (getMode() == 1 && dragFace_ >= 0 && target) {
        const unsigned axis = unsigned(dragFace_ / 2);
        // Works from the saved box rather than the current one, so repeated moves do not add up;
        // the window offset has to be counted from the start of the drag.
        DVect3 c = boxSave_.centre();
        c[axis] = (dragFace_ % 2) ? boxSave_.upperBound()[axis] : boxSave_.lowerBound()[axis];
        DVect3 step(0.0, 0.0, 0.0);
        step[axis] = 1.0;
        // The window image of one model unit along the face's axis.
        const DVect3 w0 = target->realToWindow(c);
        const DVect3 w1 = target->realToWindow(c + step);
        const double dx = w1.x() - w0.x();
        const double dy = w1.y() - w0.y();
        const double length2 = dx * dx + dy * dy;
        // An axis that points along the view direction has almost no length in the window. The box
        // then stays as it is instead of being divided by nearly zero.
        if (length2 > 1e-12) {
            // Projects the mouse offset onto the axis and converts pixels to model units: if one
            // unit spans (20, 0) pixels, an offset of (50, 7) gives t = 1000 / 400 = 2.5.
            const double t = (getOffsetWin().x() * dx + getOffsetWin().y() * dy) / length2;
            DVect3 lo = boxSave_.lowerBound();
            DVect3 hi = boxSave_.upperBound();
            // The dragged face stops at the opposite one: with the upper face at 2, the lower at 0
            // and t = -5, the upper face ends at 0. Without the limit setBox would swap the
            // corners and the drag would move the wrong face.
            if (dragFace_ % 2)
                hi[axis] = std::max(lo[axis], hi[axis] + t);
            else
                lo[axis] = std::min(hi[axis], lo[axis] + t);
            setBox(DExtent3(lo, hi));
        }
    }
    InteractiveTarget::interactiveMove(target);
}

void ClipBox::interactiveAbort(RenderTarget* target)
{
    if (getMode() == 1)
        setBox(boxSave_);
    dragFace_ = -1;
    InteractiveTarget::interactiveAbort(target);
}

void ClipBox::setActive(bool on)
{
    if (on == active_)
        return;
    active_ = on;
    Q_EMIT activeChanged(on);
    Q_EMIT changed(this);
}

void ClipBox::setLower(const DVect& lower) { setBox(DExtent3(lower, box_.upperBound())); }
void ClipBox::setUpper(const DVect& upper) { setBox(DExtent3(box_.lowerBound(), upper)); }

void ClipBox::slotCopy(ClipBox* other)
{
    if (!other || other == this)
        return;
    // Compared before the copy, since afterwards both boxes are equal.
    const bool activeDiffers = other->active_ != active_;
    const bool boxDiffers = !(other->box_.lowerBound() == box_.lowerBound()) ||
                            !(other->box_.upperBound() == box_.upperBound());
    if (!activeDiffers && !boxDiffers)
        return;
    {
        // Blocks the signals of setActive and setBox, which would otherwise emit changed twice
        // when both values differ. The block ends with this scope, before the signals below are
        // sent.
        const QSignalBlocker block(this);
        setActive(other->active_);
        setBox(other->box_);
    }
    if (activeDiffers)
        Q_EMIT activeChanged(active_);
    if (boxDiffers) {
        Q_EMIT lowerChanged(box_.lowerBound());
        Q_EMIT upperChanged(box_.upperBound());
    }
    Q_EMIT changed(this);
}

} // namespace kelvorxd

#endif
