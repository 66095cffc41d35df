// GuiRangeElementOrientation ("Orientation", 3D only): the editor of the engine's orientation
// range element. It shows the element's normal, its dip and dip direction and its normal
// tolerance as numbers (degrees; the engine keeps radians) and draws a widget at the view
// centre: a compass circle, the normal with a disk at its tip, the tolerance cone with its
// spherical cap and a handle on the cone's rim. A drag inside the widget turns the normal about
// the view's right and up axes (with Ctrl about the axis into the screen), a drag of the handle
// sets the tolerance, a click on a face takes the face's orientation, the wheel resizes the
// widget (a size shared by every such element). The element keeps no orientation of its own.
// Without an engine element (none, or destroyed) it is inert: mode 0, nothing drawn, setters
// ignored, getters giving the defaults (dip 0, dip direction 0, normal (0,0,1), 10 degrees).
#pragma once

#include "viewframe/src/guirangeelement.h"

#include "base/src/orientation.h"
#include "base/src/vect.h"

namespace kelvorxd {

#if KELVOR_DIM == 3
class IRangeElementOrientation;

class GuiRangeElementOrientation : public GuiRangeElement {
    Q_OBJECT
public:
    // The engine element kind it serves.
    static constexpr TType kind_ = 1284498867;
    static constexpr double degree = 0.017453292519943295;

    GuiRangeElementOrientation(IRangeElement* element, QObject* parent);

    GuiRangeElement* clone(IRangeElement* element, QObject* parent) const override;
    QString getName() const override { return QStringLiteral("Orientation"); }
    bool usesDefaultButton() const override { return true; }
    QList<QWidget*> addControls(QWidget* parent) override;
    // Dip 0, dip direction 0, a tolerance of 10 degrees.
    void calculateDefault(IView* view, const kelvor::IProgram* program, bool modelPane) override;
    std::vector<uint32_t> getInterestedIn() const override { return {}; }
    void rangeElementDestroyed(shared::Connector* connector) override;

    bool wheelEvent(RenderTarget* target, QWheelEvent* event) override;
    bool mousePressEvent(RenderTarget* target, QMouseEvent* event) override;
    // 1 on the tolerance handle, 18 inside the widget, 16 over a face with a normal, else 0.
    int getModeFromPosition(RenderTarget* target, const QPoint& pos, bool pressed) override;
    QString getInteractiveMessage(RenderTarget* target, int mode) const override;
    void interactiveStart(RenderTarget* target, Qt::MouseButton button,
                          Qt::KeyboardModifiers modifiers) override;
    void interactiveMove(RenderTarget* target) override;
    void interactiveAbort(RenderTarget* target) override;
    void interactiveFinish(RenderTarget* target) override;
    void interactiveRender(RenderTarget* target) override;

    Orientation3 getOrientation() const;
    double getDip() const;
    double getDipDirection() const;
    DVect3 getNormal() const;
    double getTolerance() const;

    // The widget's radius in percent of the view radius, 1 to 100, shared by every element.
    static int getSize() { return size_; }
    static void setSize(int size);

    // The layout last computed (the view centre, the widget radius, the handle).
    DVect3 getCenter() const { return center_; }
    double getRadius() const { return radius_; }
    DVect3 getTolPosition() const { return tolPosition_; }

Q_SIGNALS:
    void orientationChanged(const Orientation3& orientation);
    void dipChanged(const double& dip);
    void dipDirectionChanged(const double& dd);
    void normalChanged(const DVect& normal);
    void toleranceChanged(const double& tolerance);

public Q_SLOTS:
    void setOrientation(const Orientation3& orientation);
    void setDip(const double& dip);
    void setDipDirection(const double& dd);
    void setNormal(const DVect& normal);
    void setTolerance(const double& tolerance);

private Q_SLOTS:
    void onOrientationChanged(const Orientation3& orientation);
    void onToleranceChanged(double tolerance);

private:
    // The widget's place and size from the target's view; false without a view.
    bool layout(RenderTarget* target);
    // The object under the first pick at pos (converted to the element's type when needed).
    const kelvor::IThing* faceAt(RenderTarget* target, const QPoint& pos) const;
    // The unit vector across the normal in the screen plane (zero when there is none).
    DVect3 across(const IView& view) const;

    IRangeElementOrientation* ireo_ = nullptr;
    DVect3 center_;
    double radius_ = 0.0;
    DVect3 tolPosition_;
    Orientation3 savedOrientation_;
    double savedTolerance_ = 0.0;
    bool rotate_ = false;
    DVect2 lastPos_;

    static int size_;
};
#endif

} // namespace kelvorxd
