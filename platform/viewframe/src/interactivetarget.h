// InteractiveTarget: what takes a view's mouse, wheel and keys (the display's own manipulator,
// cutting tools, range elements, one-shot tools). The display hands each event to its current
// target with its render target; the handlers answer true when they handled the event.
//
// The base protocol: a press asks getModeFromPosition(target, pos, true); a mode other than 0
// becomes the current mode, records the start and calls interactiveStart; moves update the
// offset, call interactiveMove and ask the target to update; the release calls
// interactiveFinish; Escape, a lost focus or the display's cancelAllModes call
// interactiveAbort (abortInteraction); afterwards the mode is 0. While idle, a move asks
// getModeFromPosition(target, pos, false), whose mode selects the message and the cursor.
//
// Messages and cursors by mode: 0 none, the plain cursor; 1 "Drag to move", the move cursor;
// 18 "Drag to rotate", the closed hand; 16 "Click to pick a point or object", the cross;
// 11 "Drag to draw", the cross; 12 "Click to reset", the pointing hand; 100 as mode 1; any
// other mode no message and the plain cursor.
#pragma once

#include "base/src/extent.h"

#include <QtCore/QPoint>
#include <QtCore/QString>
#include <QtGui/QCursor>

class QContextMenuEvent;
class QEvent;
class QKeyEvent;
class QMouseEvent;
class QWheelEvent;

namespace kelvorxd {

class RenderTarget;

class InteractiveTarget {
public:
    InteractiveTarget() = default;
    InteractiveTarget(const InteractiveTarget&) = delete;
    InteractiveTarget& operator=(const InteractiveTarget&) = delete;

    virtual ~InteractiveTarget();
    // An interaction is under way.
    virtual bool interactiveInUse(RenderTarget* target) const;
    virtual bool wheelEvent(RenderTarget* target, QWheelEvent* event);
    virtual bool mousePressEvent(RenderTarget* target, QMouseEvent* event);
    virtual bool mouseReleaseEvent(RenderTarget* target, QMouseEvent* event);
    virtual bool mouseDoubleClickEvent(RenderTarget* target, QMouseEvent* event);
    virtual bool mouseMoveEvent(RenderTarget* target, QMouseEvent* event);
    virtual bool enterEvent(RenderTarget* target, QEvent* event);
    virtual bool leaveEvent(RenderTarget* target, QEvent* event);
    virtual bool keyPressEvent(RenderTarget* target, QKeyEvent* event);
    virtual bool keyReleaseEvent(RenderTarget* target, QKeyEvent* event);
    virtual bool contextMenuEvent(RenderTarget* target, QContextMenuEvent* event);
    // Draws the tool with the view.
    virtual void interactiveRender(RenderTarget* target);
    // The empty extent in the base.
    virtual DExtent getExtent() const;
    virtual void interactiveStart(RenderTarget* target, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    virtual void interactiveMove(RenderTarget* target);
    virtual void interactiveAbort(RenderTarget* target);
    virtual void interactiveFinish(RenderTarget* target);
    // The mode a press (pressed true) or a hover at pos would give; 0 in the base.
    virtual int getModeFromPosition(RenderTarget* target, const QPoint& pos, bool pressed);
    virtual QString getInteractiveMessage(RenderTarget* target, int mode) const;
    virtual QCursor getCursorFromMode(RenderTarget* target, int mode) const;
    // The base stores no override: set and unset do nothing, get answers null.
    virtual void setOverrideCursorForMode(int mode, const QCursor& cursor);
    virtual QCursor* getOverrideCursorForMode(int mode);
    virtual void unsetOverrideCursorForMode(int mode);
    // Sets the cursor again for the mode at pos.
    virtual void updateCursor(RenderTarget* target, const QPoint& pos);

    void setMode(int mode) { mode_ = mode; }
    int getMode() const { return mode_; }
    QPoint getStartPosWin() const { return start_; }
    QPoint getOffsetWin() const { return offset_; }
    // The mode under the mouse at the last idle move (0 before any).
    int getHoverMode() const { return hover_; }
    // The message for the interaction under way, else for the mode under the mouse.
    QString currentMessage(RenderTarget* target) const;
    // Ends the interaction under way through interactiveAbort; false when there was none.
    bool abortInteraction(RenderTarget* target);

private:
    int mode_ = 0;
    int hover_ = 0;
    QPoint start_;
    QPoint offset_;
};

} // namespace kelvorxd
