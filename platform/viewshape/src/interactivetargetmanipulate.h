// InteractiveTargetManipulate: a display's own interactive target, which moves the view. 3D:
// a left drag rotates about the view centre, Shift or the middle button pans, Ctrl zooms; 2D:
// a drag pans, Ctrl zooms. The wheel zooms by 1.1 per notch about the point under the cursor.
// Arrow keys rotate (2D: pan), PageUp and PageDown zoom, Home resets the view. A locked view
// does not move. The current target (the legend, a selected item) gets a press first and
// keeps the drag when its mode there is not 0; items are told when it changes.
#pragma once

#include "viewframe/src/interactivetarget.h"

#include "base/src/vect.h"

#include <QtCore/QObject>

namespace kelvorxd {

class Display;
class View;

// One step of the view, as the keys and the shift buttons take it: rotations of 5 degrees
// (3D), pans of a tenth of the framed radius, zooms by the wheel factor, the reset that fits
// the model. A locked view does not move; rotations do nothing in 2D.
enum class ViewStep { PanLeft, PanRight, PanUp, PanDown, RotateLeft, RotateRight, RotateUp, RotateDown, RollLeft, RollRight, ZoomIn, ZoomOut, Reset };
void stepView(View& view, ViewStep step);

class InteractiveTargetManipulate : public QObject, public InteractiveTarget {
    Q_OBJECT
public:
    // The modes of the view's own drags.
    enum Mode { PanMode = 1, ZoomMode = 2, RotateMode = 18 };
    static constexpr double wheelFactor = 1.1;

    explicit InteractiveTargetManipulate(Display* display);
    ~InteractiveTargetManipulate() override;

    InteractiveTarget* getCurrent() const { return current_; }
    // True when it changed.
    bool setCurrent(InteractiveTarget* target);

    bool wheelEvent(RenderTarget* target, QWheelEvent* event) override;
    bool mousePressEvent(RenderTarget* target, QMouseEvent* event) override;
    bool mouseReleaseEvent(RenderTarget* target, QMouseEvent* event) override;
    bool mouseMoveEvent(RenderTarget* target, QMouseEvent* event) override;
    bool keyPressEvent(RenderTarget* target, QKeyEvent* event) override;
    void interactiveStart(RenderTarget* target, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) override;
    void interactiveMove(RenderTarget* target) override;
    void interactiveAbort(RenderTarget* target) override;
    int getModeFromPosition(RenderTarget* target, const QPoint& pos, bool pressed) override;
    QString getInteractiveMessage(RenderTarget* target, int mode) const override;
    QCursor getCursorFromMode(RenderTarget* target, int mode) const override;

Q_SIGNALS:
    void currentChanged(InteractiveTarget* current);

private:
    // Model units per pixel at the view centre.
    double pixelSize() const;
    void zoomAbout(const QPoint& pos, double factor);

    Display* display_;
    InteractiveTarget* current_ = nullptr;
    InteractiveTarget* delegate_ = nullptr; // the current target while it holds the drag
    Qt::MouseButton button_ = Qt::NoButton;
    Qt::KeyboardModifiers modifiers_;
    // The view when the drag began.
    DVect centre0_;
    double dip0_ = 0.0;
    double dipDirection0_ = 0.0;
    double magnification0_ = 1.0;
    double pixel0_ = 1.0;
};

} // namespace kelvorxd
