/*
 * Turns raw mouse and key events into one drag at a time, with a non-zero mode_ as the only sign
 * that a drag is running. A press fixes start_, and later events measure offset_ from it, so the
 * hooks see the total travel and not the step since the last move. Release and abort both call
 * their hook first, then zero mode_ and ask for a repaint. The base hooks do nothing and the base
 * hit test answers 0, so a press starts nothing until getModeFromPosition is overridden.
 */
#include "viewframe/src/interactivetarget.h"

#include "viewframe/src/rendertarget.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>

namespace kelvorxd {

InteractiveTarget::~InteractiveTarget() = default;

bool InteractiveTarget::interactiveInUse(RenderTarget* target) const
{
    Q_UNUSED(target)
    return mode_ != 0;
}

bool InteractiveTarget::wheelEvent(RenderTarget* target, QWheelEvent* event)
{
    Q_UNUSED(target)
    Q_UNUSED(event)
    return false;
}

bool InteractiveTarget::mousePressEvent(RenderTarget* target, QMouseEvent* event)
{
    // The running drag keeps its mode and start point, and the press is still reported as handled.
    if (mode_ != 0)
        return true; // a second button during a drag belongs to the drag
    const int mode = getModeFromPosition(target, event->pos(), true);
    if (mode == 0)
        return false;
    // The mode, start and zero offset are stored before the hook runs, so interactiveStart can
    // already read them through the getters.
    mode_ = mode;
    start_ = event->pos();
    offset_ = QPoint();
    interactiveStart(target, event->button(), event->modifiers());
    return true;
}

bool InteractiveTarget::mouseReleaseEvent(RenderTarget* target, QMouseEvent* event)
{
    if (mode_ == 0)
        return false;
    // The offset is taken once more, since the release may lie away from the last move: a press at
    // (100, 50) and a release at (130, 45) give (30, -5).
    offset_ = event->pos() - start_;
    interactiveFinish(target);
    // Cleared only after the hook, which can therefore still ask getMode which kind of drag it is
    // finishing.
    mode_ = 0;
    if (target)
        target->update();
    return true;
}

bool InteractiveTarget::mouseDoubleClickEvent(RenderTarget* target, QMouseEvent* event)
{
    Q_UNUSED(target)
    Q_UNUSED(event)
    return false;
}

bool InteractiveTarget::mouseMoveEvent(RenderTarget* target, QMouseEvent* event)
{
    if (mode_ != 0) {
        offset_ = event->pos() - start_;
        interactiveMove(target);
        if (target)
            target->update();
        return true;
    }
    // The hover mode is kept for currentMessage. The answer below stays false, so an idle move
    // counts as unhandled even when it changes the cursor.
    hover_ = getModeFromPosition(target, event->pos(), false);
    if (target)
        target->setCursor(getCursorFromMode(target, hover_));
    return false;
}

bool InteractiveTarget::enterEvent(RenderTarget* target, QEvent* event)
{
    Q_UNUSED(target)
    Q_UNUSED(event)
    return false;
}

bool InteractiveTarget::leaveEvent(RenderTarget* target, QEvent* event)
{
    Q_UNUSED(target)
    Q_UNUSED(event)
    hover_ = 0;
    return false;
}

bool InteractiveTarget::keyPressEvent(RenderTarget* target, QKeyEvent* event)
{
    // Escape is handled only during a drag; when idle it is reported as unhandled, like the other
    // keys.
    if (event->key() == Qt::Key_Escape && mode_ != 0)
        return abortInteraction(target);
    return false;
}

bool InteractiveTarget::keyReleaseEvent(RenderTarget* target, QKeyEvent* event)
{
    Q_UNUSED(target)
    Q_UNUSED(event)
    return false;
}

bool InteractiveTarget::contextMenuEvent(RenderTarget* target, QContextMenuEvent* event)
{
    Q_UNUSED(target)
    Q_UNUSED(event)
    return false;
}

void InteractiveTarget::interactiveRender(RenderTarget* target) { Q_UNUSED(target) }

// DExtent::nothing() stands for a tool that takes up no space; one with geometry overrides this.
DExtent InteractiveTarget::getExtent() const { return DExtent::nothing(); }

void InteractiveTarget::interactiveStart(RenderTarget* target, Qt::MouseButton button,
                                         Qt::KeyboardModifiers modifiers)
{
    Q_UNUSED(target)
    Q_UNUSED(button)
    Q_UNUSED(modifiers)
}

void InteractiveTarget::interactiveMove(RenderTarget* target) { Q_UNUSED(target) }
void InteractiveTarget::interactiveAbort(RenderTarget* target) { Q_UNUSED(target) }
void InteractiveTarget::interactiveFinish(RenderTarget* target) { Q_UNUSED(target) }

int InteractiveTarget::getModeFromPosition(RenderTarget* target, const QPoint& pos, bool pressed)
{
    Q_UNUSED(target)
    Q_UNUSED(pos)
    Q_UNUSED(pressed)
    return 0;
}

QString InteractiveTarget::getInteractiveMessage(RenderTarget* target, int mode) const
{
    Q_UNUSED(target)
    switch (mode) {
    case 1:
    case 100:
        return QStringLiteral("Drag to move");
    case 18:
        return QStringLiteral("Drag to rotate");
    case 16:
        return QStringLiteral("Click to pick a point or object");
    case 11:
        return QStringLiteral("Drag to draw");
    case 12:
        return QStringLiteral("Click to reset");
    default:
        return QString();
    }
}

QCursor InteractiveTarget::getCursorFromMode(RenderTarget* target, int mode) const
{
    Q_UNUSED(target)
    switch (mode) {
    case 1:
    case 100:
        return QCursor(Qt::SizeAllCursor);
    case 18:
        return QCursor(Qt::ClosedHandCursor);
    case 16:
    case 11:
        return QCursor(Qt::CrossCursor);
    case 12:
        return QCursor(Qt::PointingHandCursor);
    default:
        return QCursor(Qt::ArrowCursor);
    }
}

void InteractiveTarget::setOverrideCursorForMode(int mode, const QCursor& cursor)
{
    Q_UNUSED(mode)
    Q_UNUSED(cursor)
}

QCursor* InteractiveTarget::getOverrideCursorForMode(int mode)
{
    Q_UNUSED(mode)
    return nullptr;
}

void InteractiveTarget::unsetOverrideCursorForMode(int mode) { Q_UNUSED(mode) }

void InteractiveTarget::updateCursor(RenderTarget* target, const QPoint& pos)
{
    // A running drag keeps its own cursor wherever pos lies. When idle the hit test runs afresh
    // and hover_ is left as it was, so currentMessage does not change here.
    const int mode = mode_ != 0 ? mode_ : getModeFromPosition(target, pos, false);
    if (target)
        target->setCursor(getCursorFromMode(target, mode));
}

QString InteractiveTarget::currentMessage(RenderTarget* target) const
{
    return getInteractiveMessage(target, mode_ != 0 ? mode_ : hover_);
}

bool InteractiveTarget::abortInteraction(RenderTarget* target)
{
    if (mode_ == 0)
        return false;
    // The hook runs while mode_ is still set, so it can tell which drag to undo.
    interactiveAbort(target);
    mode_ = 0;
    if (target)
        target->update();
    return true;
}

} // namespace kelvorxd
