// ClipBox (three dimensions only): an axis-aligned box outside which a plot item draws nothing.
// While active it sets six clip planes on the render target around the item's drawing (planes
// 0 to 5: x above the lower corner, x below the upper one, then y and z). While it is the
// view's interactive target it draws its outline with a handle at each face centre; mode 1
// drags the face under the mouse along its axis (never past the opposite face), Escape puts
// the box back.
//
// Record (a nested object): "Active", "Lower", "Upper". slotCopy takes another box's active
// flag and box and emits changed only when something differed.
#pragma once

#include "viewframe/src/interactivetarget.h"

#include "base/src/extent.h"
#include "base/src/vect.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>

class QWidget;

namespace kelvor {
class Archive2;
}

namespace kelvorxd {

#if KELVOR_DIM == 3

class IView;

class ClipBox : public QObject, public InteractiveTarget {
    Q_OBJECT
public:
    explicit ClipBox(QObject* parent = nullptr);
    ~ClipBox() override;
    ClipBox& operator=(const ClipBox& other);
    ClipBox(const ClipBox&) = delete;

    bool getActive() const { return active_; }
    const DExtent3& getBox() const { return box_; }
    // The corners in order on each axis, whichever way they were given.
    void setBox(const DExtent3& box);
    // A box around the view centre reaching the view radius on each side.
    void initialize(const IView* view);
    // True while inactive; else whether pos lies in the box (faces included).
    bool isIn(const DVect3& pos) const;
    // Sets and enables the six planes while active; nothing while inactive.
    void applyClipPlanes(RenderTarget* target) const;
    // Disables the six planes that applyClipPlanes set.
    void releaseClipPlanes(RenderTarget* target) const;
    bool inModelPane() const { return modelPane_; }
    void setModelPane(bool on) { modelPane_ = on; }
    void setInPlotPane(bool inPlotPane) { inPlotPane_ = inPlotPane; }
    bool inPlotPane() const { return inPlotPane_; }
    QList<QWidget*> addControls(QWidget* parent);
    void save(kelvor::Archive2& archive) const;
    bool restore(kelvor::Archive2& archive, uint64_t label);

    // InteractiveTarget.
    void interactiveRender(RenderTarget* target) override;
    DExtent getExtent() const override { return box_; }
    int getModeFromPosition(RenderTarget* target, const QPoint& pos, bool pressed) override;
    void interactiveStart(RenderTarget* target, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) override;
    void interactiveMove(RenderTarget* target) override;
    void interactiveAbort(RenderTarget* target) override;

    // The centre of face f (0 the lower x face, 1 the upper x face, 2 and 3 y, 4 and 5 z).
    DVect3 faceCenter(int face) const;

public Q_SLOTS:
    void setActive(bool on);
    void setLower(const DVect& lower);
    void setUpper(const DVect& upper);
    void slotCopy(ClipBox* other);

Q_SIGNALS:
    void activeChanged(bool on);
    void lowerChanged(const DVect& lower);
    void upperChanged(const DVect& upper);
    void changed(ClipBox* self);
    void nameChanged(const QString& name, ClipBox* self);

private:
    // The handle under pos, -1 for none.
    int faceAt(RenderTarget* target, const QPoint& pos) const;

    bool active_ = false;
    DExtent3 box_;
    bool modelPane_ = false;
    bool inPlotPane_ = false;
    int dragFace_ = -1;
    DExtent3 boxSave_;
};

#endif

} // namespace kelvorxd
