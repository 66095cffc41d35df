// The range elements drawn with the mouse in a view: "Rectangle" and "Ellipse" (a drag from one
// corner of the box to the other), "Polygon" (clicked vertices of a convex polygon) and
// "Remove" (clicked objects). The outline elements drive the engine's view-drawn element
// through IRangeElementPolygonBased: window positions become points on the near plane of the
// view, handed over with the projection (perspective from the eye, or parallel), and the volume
// the outline sweeps through the scene is drawn while the element is edited. Without an engine
// element (none, another kind, or destroyed) they report mode 0, draw nothing, touch no outline
// and leave presses to the interactive-target base.
//
// While an outline is dragged the plot's regeneration is held back; one is asked for at the
// end of the drag. The two-dimensional build takes the points as they are in the view plane,
// with neither projection nor origin, and draws the outline only.
#pragma once

#include "viewframe/src/guirangeelement.h"
#include "viewframe/src/rendertarget.h"

#include "base/src/vect.h"

#include <QtCore/QVector>

namespace kelvorxd {

class IRangeElementPolygonBased;

namespace interactiveoutline {
// The unit normal of the best-fit plane of a closed list of points (Newell's method); the zero
// vector when there is none (fewer than three points, or all on one line).
DVect3 bestFitPlaneNormal(const QVector<DVect3>& points);
} // namespace interactiveoutline

// What the Rectangle and the Ellipse share: the drag that replaces the outline, the press that
// clears a finished one, the restoring of the previous outline on an abort or a drag without
// movement.
class GuiRangeElementInteractiveDrag : public GuiRangeElement {
    Q_OBJECT
public:
    GuiRangeElementInteractiveDrag(IRangeElement* element, QObject* parent);

    bool usesDefaultButton() const override { return true; }
    // Clears the outline.
    void calculateDefault(IView* view, const kelvor::IProgram* program, bool modelPane) override;
    void rangeElementDestroyed(shared::Connector* connector) override;

    bool mousePressEvent(RenderTarget* target, QMouseEvent* event) override;
    // 0 without an engine element, 12 (reset) while a finished outline is shown, else 11.
    int getModeFromPosition(RenderTarget* target, const QPoint& pos, bool pressed) override;
    void interactiveStart(RenderTarget* target, Qt::MouseButton button,
                          Qt::KeyboardModifiers modifiers) override;
    void interactiveMove(RenderTarget* target) override;
    void interactiveAbort(RenderTarget* target) override;
    void interactiveFinish(RenderTarget* target) override;

    bool isDone() const { return done_; }

protected:
    IRangeElementPolygonBased* polygon() const { return ireip_; }
    // Puts the outline saved at the start of the drag back.
    void setVerticesAndOrigin();
    // The outline from the drag's four corners.
    void toRealVertices(RenderTarget* target);
    // The four near-plane corners as the engine element takes them.
    virtual QVector<DVect> cornersOf(const QVector<DVect>& corners) const { return corners; }
    virtual bool updatesCursorOnReset() const = 0;
    virtual bool holdsRegenerateOnReset() const = 0;

private:
    IRangeElementPolygonBased* ireip_ = nullptr;
    QVector<DVect> verticesSave_;
#if KELVOR_DIM == 3
    DVect3 originSave_;
#endif
    bool done_ = false;
};

class GuiRangeElementInteractiveRectangle : public GuiRangeElementInteractiveDrag {
    Q_OBJECT
public:
    // The engine element kind it serves.
    static constexpr TType kind_ = 1283546043;

    GuiRangeElementInteractiveRectangle(IRangeElement* element, QObject* parent);
    GuiRangeElement* clone(IRangeElement* element, QObject* parent) const override;
    kelvor::guibase::IIcon getIcon() const override;
    QList<QWidget*> addControls(QWidget* parent) override;
    QString getInteractiveMessage(RenderTarget* target, int mode) const override;
    void interactiveRender(RenderTarget* target) override;

protected:
    // Flattened onto their best-fit plane, so that the engine finds them on one plane.
    QVector<DVect> cornersOf(const QVector<DVect>& corners) const override;
    bool updatesCursorOnReset() const override { return true; }
    bool holdsRegenerateOnReset() const override { return false; }
};

class GuiRangeElementInteractiveEllipse : public GuiRangeElementInteractiveDrag {
    Q_OBJECT
public:
    static constexpr TType kind_ = 1283546044;

    GuiRangeElementInteractiveEllipse(IRangeElement* element, QObject* parent);
    GuiRangeElement* clone(IRangeElement* element, QObject* parent) const override;
    kelvor::guibase::IIcon getIcon() const override;
    QList<QWidget*> addControls(QWidget* parent) override;
    QString getInteractiveMessage(RenderTarget* target, int mode) const override;
    // Nothing unless the outline holds the four corners of a box.
    void interactiveRender(RenderTarget* target) override;
    // The rotation into the frame of the box (columns: the box's two axes and its normal, or
    // in perspective the direction from the eye to its centre); m untouched and false
    // without the four corners.
    bool getMultMatrix(RenderTarget::Matrix& m) const;

protected:
    bool updatesCursorOnReset() const override { return false; }
    bool holdsRegenerateOnReset() const override { return true; }
};

// "Remove": every object clicked is added to the list, switched off when the range's "not" is
// set; the engine element passes what is not listed.
class GuiRangeElementInteractiveHide : public GuiRangeElementIDList {
    Q_OBJECT
public:
    static constexpr TType kind_ = 1283546041;

    GuiRangeElementInteractiveHide(IRangeElement* element, QObject* parent);
    GuiRangeElement* clone(IRangeElement* element, QObject* parent) const override;
    kelvor::guibase::IIcon getIcon() const override;
    // Any button; true when an object was under the mouse.
    bool mousePressEvent(RenderTarget* target, QMouseEvent* event) override;
};

// "Polygon": a click places the first vertex (and locks the view while drawing), further
// clicks add vertices that keep the polygon convex, a click near a vertex (with three or more
// placed), Ctrl+click, Return or Enter complete it, Shift+click resets, Escape stops drawing
// and keeps the vertices placed.
class GuiRangeElementInteractivePolygon : public GuiRangeElement {
    Q_OBJECT
public:
    static constexpr TType kind_ = 1283546042;
    enum myState { BeginState = 0, ContinueState = 1, FinishState = 2 };

    GuiRangeElementInteractivePolygon(IRangeElement* element, QObject* parent);
    GuiRangeElement* clone(IRangeElement* element, QObject* parent) const override;
    kelvor::guibase::IIcon getIcon() const override;
    bool usesDefaultButton() const override { return true; }
    QList<QWidget*> addControls(QWidget* parent) override;
    void calculateDefault(IView* view, const kelvor::IProgram* program, bool modelPane) override;
    void rangeElementDestroyed(shared::Connector* connector) override;

    bool keyPressEvent(RenderTarget* target, QKeyEvent* event) override;
    bool mousePressEvent(RenderTarget* target, QMouseEvent* event) override;
    void interactiveRender(RenderTarget* target) override;
    int getModeFromPosition(RenderTarget* target, const QPoint& pos, bool pressed) override;
    QString getInteractiveMessage(RenderTarget* target, int mode) const override;
    void interactiveAbort(RenderTarget* target) override;

    myState getState() const { return state_; }
    // Whether p keeps the polygon closed through it convex (always in 2D).
    bool isOk(const DVect& p) const;

private:
    void unlock(RenderTarget* target);
    // Completion: the view unlocked, regeneration released and asked for.
    void finish(RenderTarget* target);
    // addVertex, false when the engine refused the point.
    bool add(const DVect& p);

    myState state_ = FinishState;
    DVect nextVertex_;
    bool lockedTheView_ = false;
    IRangeElementPolygonBased* ireip_ = nullptr;
};

// The prototypes of these elements (no engine element, no parent) in the registry right after
// "Velocity" (at its end without one): "Remove", "Rectangle", "Polygon", "Ellipse", and in 3D
// "Orientation".
void addInteractiveRangeElements(GuiRangeElementRegistry& registry);

} // namespace kelvorxd
