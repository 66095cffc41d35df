/*
 * Turns drags, wheel notches and keys into changes of a display's View, after offering them to the
 * current target. A press which that target accepts makes it the delegate, and it then receives
 * the moves and the release. The view's own drags work from a snapshot: interactiveStart stores
 * the view, interactiveMove computes each new view from the stored values and the drag offset, and
 * interactiveAbort puts them back. Wheel and key steps keep no such state and start from the view
 * as it stands.
 */
#include "viewshape/src/interactivetargetmanipulate.h"

#include "viewshape/src/display.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QWheelEvent>

#include <algorithm>
#include <cmath>

namespace kelvorxd {

// The display becomes the Qt parent and so deletes this object; it must not be null, since the
// methods use display_ without a test.
InteractiveTargetManipulate::InteractiveTargetManipulate(Display* display) : QObject(display), display_(display) {}

InteractiveTargetManipulate::~InteractiveTargetManipulate() = default;

bool InteractiveTargetManipulate::setCurrent(InteractiveTarget* target)
{
    if (target == current_)
        return false;
    current_ = target;
    // Ends a drag held by the old target, so that later moves and the release no longer reach it.
    delegate_ = nullptr;
    // current_ is already set here, so an item that calls getCurrent() sees the new target; null
    // means there is none. The signal follows once the items know.
    for (int i = 0; i < display_->size(); ++i)
        display_->get(i)->currentManipulateTargetChanged(target);
    Q_EMIT currentChanged(target);
    return true;
}

double InteractiveTargetManipulate::pixelSize() const
{
    const View* v = display_->getView();
    const QSize w = v->getWindowSize();
#if KELVOR_DIM == 3
    const DVect3 c = v->getViewCenter();
#else
    const DVect3 c(v->getViewCenter().x(), v->getViewCenter().y(), 0.0);
#endif
    // The centre's depth is kept for both points below, because in a perspective view the size of
    // a pixel depends on depth.
    const DVect3 at = v->project(c);
    // In a window 800 wide the two points lie at x 400 and 401; their distance in the model is the
    // size of one pixel.
    const DVect3 a = v->unproject(DVect3(w.width() * 0.5, at.y(), at.z()));
    const DVect3 b = v->unproject(DVect3(w.width() * 0.5 + 1.0, at.y(), at.z()));
    return (b - a).mag();
}

int InteractiveTargetManipulate::getModeFromPosition(RenderTarget* target, const QPoint& pos, bool pressed)
{
    // Without a press only the current target has modes to show; the view's own modes begin with a
    // press.
    if (!pressed)
        return current_ ? current_->getModeFromPosition(target, pos, false) : 0;
    if (display_->getView()->getLocked())
        return 0;
    // Tested before the button, so Ctrl zooms with any button and wins over Shift.
    if (modifiers_ & Qt::ControlModifier)
        return ZoomMode;
#if KELVOR_DIM == 3
    if (button_ == Qt::MiddleButton || (modifiers_ & Qt::ShiftModifier))
        return PanMode;
    return button_ == Qt::LeftButton ? RotateMode : 0;
#else
    return button_ == Qt::LeftButton || button_ == Qt::MiddleButton ? PanMode : 0;
#endif
}

QString InteractiveTargetManipulate::getInteractiveMessage(RenderTarget* target, int mode) const
{
    // While the view has no drag of its own, the mode number came from the current target and only
    // that target can interpret it.
    if (getMode() == 0 && current_)
        return current_->getInteractiveMessage(target, mode);
    if (mode == ZoomMode)
        return QStringLiteral("Drag to zoom");
    return InteractiveTarget::getInteractiveMessage(target, mode);
}

QCursor InteractiveTargetManipulate::getCursorFromMode(RenderTarget* target, int mode) const
{
    if (getMode() == 0 && current_)
        return current_->getCursorFromMode(target, mode);
    if (mode == ZoomMode)
        return QCursor(Qt::SizeVerCursor);
    return InteractiveTarget::getCursorFromMode(target, mode);
}

bool InteractiveTargetManipulate::mousePressEvent(RenderTarget* target, QMouseEvent* event)
{
    // A press during a drag of the view is not offered to the current target, so the two cannot
    // both hold a drag.
    if (current_ && getMode() == 0 && current_->mousePressEvent(target, event)) {
        delegate_ = current_;
        return true;
    }
    // getModeFromPosition gets no button or modifiers and reads these fields, so they must be set
    // before the base class handles the press.
    button_ = event->button();
    modifiers_ = event->modifiers();
    return InteractiveTarget::mousePressEvent(target, event);
}

bool InteractiveTargetManipulate::mouseReleaseEvent(RenderTarget* target, QMouseEvent* event)
{
    if (delegate_) {
        InteractiveTarget* d = delegate_;
        // Cleared before the call, so a release handler that comes back into this object finds the
        // drag already over.
        delegate_ = nullptr;
        return d->mouseReleaseEvent(target, event);
    }
    return InteractiveTarget::mouseReleaseEvent(target, event);
}

bool InteractiveTargetManipulate::mouseMoveEvent(RenderTarget* target, QMouseEvent* event)
{
    // The delegate's answer is final even when false: the view must not react to a drag it does
    // not hold.
    if (delegate_)
        return delegate_->mouseMoveEvent(target, event);
    if (current_ && getMode() == 0 && current_->mouseMoveEvent(target, event))
        return true;
    return InteractiveTarget::mouseMoveEvent(target, event);
}

void InteractiveTargetManipulate::interactiveStart(RenderTarget* target, Qt::MouseButton button,
                                                   Qt::KeyboardModifiers modifiers)
{
    InteractiveTarget::interactiveStart(target, button, modifiers);
    View* v = display_->getView();
    centre0_ = v->getViewCenter();
    magnification0_ = v->getMagnification();
#if KELVOR_DIM == 3
    dip0_ = v->getDip();
    dipDirection0_ = v->getDipDirection();
#endif
    // Measured once, so the pan scale stays the same through the whole drag.
    pixel0_ = pixelSize();
}

void InteractiveTargetManipulate::interactiveMove(RenderTarget* target)
{
    InteractiveTarget::interactiveMove(target);
    View* v = display_->getView();
    // Tested on each move, so a lock set in mid-drag stops the view at once.
    if (v->getLocked())
        return;
    const QPoint d = getOffsetWin();
    switch (getMode()) {
    case PanMode: {
#if KELVOR_DIM == 3
        // The centre moves against the drag, so the model follows the cursor; window y grows
        // downwards, hence the plus for up. With pixel0_ 0.02, a drag 50 right and 10 down moves
        // the centre 1.0 against right and 0.2 along up.
        v->setViewCenter(centre0_ - v->getRight() * (d.x() * pixel0_) + v->getUp() * (d.y() * pixel0_));
#else
        v->setViewCenter(centre0_ + DVect2(-d.x() * pixel0_, d.y() * pixel0_));
#endif
        break;
    }
    case ZoomMode:
        // Each pixel upwards multiplies by 1.01, so 100 pixels give about 2.7 times. The power
        // stays positive, and dragging back to the starting row restores the magnification.
        v->setMagnification(magnification0_ * std::pow(1.01, -d.y()));
        break;
#if KELVOR_DIM == 3
    case RotateMode: {
        // Half a degree per pixel. fmod keeps the sign, so from 10 a drag of 40 to the right gives
        // -10, which becomes 350 below.
        const double dd = std::fmod(dipDirection0_ - d.x() * 0.5, 360.0);
        v->setDipDirection(dd < 0.0 ? dd + 360.0 : dd);
        v->setDip(std::clamp(dip0_ - d.y() * 0.5, 0.0, 180.0));
        break;
    }
#endif
    default:
        break;
    }
}

void InteractiveTargetManipulate::interactiveAbort(RenderTarget* target)
{
    InteractiveTarget::interactiveAbort(target);
    View* v = display_->getView();
    // The whole snapshot is restored whatever the mode was, so interactiveStart must have run
    // before.
    v->setViewCenter(centre0_);
    v->setMagnification(magnification0_);
#if KELVOR_DIM == 3
    v->setDip(dip0_);
    v->setDipDirection(dipDirection0_);
#endif
}

void InteractiveTargetManipulate::zoomAbout(const QPoint& pos, double factor)
{
    View* v = display_->getView();
#if KELVOR_DIM == 3
    const DVect3 c = v->getViewCenter();
#else
    const DVect3 c(v->getViewCenter().x(), v->getViewCenter().y(), 0.0);
#endif
    // The point under the cursor at the centre's depth stays where it is.
    const double depth = v->project(c).z();
    const DVect3 p = v->unproject(DVect3(pos.x() + 0.5, pos.y() + 0.5, depth));
    // The centre's distance from p shrinks by the factor by which the magnification grows, which
    // holds p in place. With p at 10, c at 0 and factor 2 the centre moves to 5.
    const DVect3 moved = p + (c - p) / factor;
    // Changed only after unproject, which needs the view as the user saw it.
    v->setMagnification(v->getMagnification() * factor);
#if KELVOR_DIM == 3
    v->setViewCenter(moved);
#else
    v->setViewCenter(DVect2(moved.x(), moved.y()));
#endif
}

bool InteractiveTargetManipulate::wheelEvent(RenderTarget* target, QWheelEvent* event)
{
    if (current_ && current_->wheelEvent(target, event))
        return true;
    if (display_->getView()->getLocked())
        return true;
    // Qt reports 120 for a standard notch; a finer wheel sending 60 gives half a notch, a factor
    // of about 1.049.
    const double notches = event->angleDelta().y() / 120.0;
    // A purely horizontal scroll is left unhandled.
    if (notches == 0.0)
        return false;
    zoomAbout(event->position().toPoint(), std::pow(wheelFactor, notches));
    return true;
}

bool InteractiveTargetManipulate::keyPressEvent(RenderTarget* target, QKeyEvent* event)
{
    if (InteractiveTarget::keyPressEvent(target, event))
        return true;
    if (current_ && current_->keyPressEvent(target, event))
        return true;
    ViewStep step;
    switch (event->key()) {
    case Qt::Key_PageUp:
        step = ViewStep::ZoomIn;
        break;
    case Qt::Key_PageDown:
        step = ViewStep::ZoomOut;
        break;
    case Qt::Key_Home:
        step = ViewStep::Reset;
        break;
#if KELVOR_DIM == 3
    case Qt::Key_Left:
        step = ViewStep::RotateLeft;
        break;
    case Qt::Key_Right:
        step = ViewStep::RotateRight;
        break;
    case Qt::Key_Up:
        step = ViewStep::RotateUp;
        break;
    case Qt::Key_Down:
        step = ViewStep::RotateDown;
        break;
#else
    case Qt::Key_Left:
        step = ViewStep::PanLeft;
        break;
    case Qt::Key_Right:
        step = ViewStep::PanRight;
        break;
    case Qt::Key_Up:
        step = ViewStep::PanUp;
        break;
    case Qt::Key_Down:
        step = ViewStep::PanDown;
        break;
#endif
    default:
        return false;
    }
    // The key counts as handled even when the view is locked and stepView changes nothing.
    stepView(*display_->getView(), step);
    return true;
}

void stepView(View& v, ViewStep step)
{
    if (v.getLocked())
        return;
    const double factor = InteractiveTargetManipulate::wheelFactor;
    const double angle = 5.0;
    // Dividing by the magnification keeps the step the same share of the picture at any zoom:
    // radius 10 at magnification 2 gives 0.5.
    const double pan = 0.1 * v.getViewRadius() / v.getMagnification();
#if KELVOR_DIM == 3
    const DVect right = v.getRight();
    const DVect up = v.getUp();
    // Wraps an angle into 0 up to 360: 358 + 5 becomes 3, and 2 - 5 becomes 357.
    const auto turn = [](double degrees) {
        const double d = std::fmod(degrees, 360.0);
        return d < 0.0 ? d + 360.0 : d;
    };
#else
    const DVect right(1.0, 0.0);
    const DVect up(0.0, 1.0);
#endif
    switch (step) {
    case ViewStep::PanLeft:
        v.setViewCenter(v.getViewCenter() - right * pan);
        break;
    case ViewStep::PanRight:
        v.setViewCenter(v.getViewCenter() + right * pan);
        break;
    case ViewStep::PanUp:
        v.setViewCenter(v.getViewCenter() + up * pan);
        break;
    case ViewStep::PanDown:
        v.setViewCenter(v.getViewCenter() - up * pan);
        break;
#if KELVOR_DIM == 3
    case ViewStep::RotateLeft:
        v.setDipDirection(turn(v.getDipDirection() + angle));
        break;
    case ViewStep::RotateRight:
        v.setDipDirection(turn(v.getDipDirection() - angle));
        break;
    case ViewStep::RotateUp:
        // Dip stops at its limits instead of wrapping: 3 - 5 gives 0.
        v.setDip(std::clamp(v.getDip() - angle, 0.0, 180.0));
        break;
    case ViewStep::RotateDown:
        v.setDip(std::clamp(v.getDip() + angle, 0.0, 180.0));
        break;
    case ViewStep::RollLeft:
        v.setRoll(turn(v.getRoll() + angle));
        break;
    case ViewStep::RollRight:
        v.setRoll(turn(v.getRoll() - angle));
        break;
#else
    case ViewStep::RotateLeft:
    case ViewStep::RotateRight:
    case ViewStep::RotateUp:
    case ViewStep::RotateDown:
    case ViewStep::RollLeft:
    case ViewStep::RollRight:
        Q_UNUSED(angle)
        break;
#endif
    case ViewStep::ZoomIn:
        v.setMagnification(v.getMagnification() * factor);
        break;
    case ViewStep::ZoomOut:
        // Divides by what ZoomIn multiplies by, so one step each way returns to the same
        // magnification, up to rounding.
        v.setMagnification(v.getMagnification() / factor);
        break;
    case ViewStep::Reset:
        v.resetView(true, false);
        break;
    }
}

} // namespace kelvorxd
