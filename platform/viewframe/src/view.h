// View: a display's camera. Three dimensions: the view centre and radius (the sphere the view
// frames), the viewing direction by dip, dip direction and roll in degrees (the eye lies on the
// side of the plane normal that Orientation3 gives for that dip and dip direction, rolled about
// the viewing axis), the eye distance, magnification, and an orthographic or perspective
// projection with its full view angle on the window's smaller side. Two dimensions: centre,
// radius and magnification over the model plane. The display hands it the model extent (for
// fitting and the clipping distances) and the window size.
//
// Every setter emits anythingChanged() once, and only when a value changed. The "plot view"
// words (modify, getCommandSwitches): 3D "center v", "eye v", "dip d", "dip-direction d",
// "roll d", "distance d", "radius d", "magnification m", "perspective on|off", "angle d",
// "locked on|off", "reset"; 2D "center v", "radius d", "magnification m", "locked on|off",
// "reset".
#pragma once

#include "viewframe/src/iview.h"
#include "viewframe/src/rendertarget.h"

#include <QtCore/QObject>
#include <QtCore/QPointF>
#include <QtCore/QStringList>

#include <cstdint>

namespace kelvor {
class Archive2;
class IParse;
} // namespace kelvor

namespace kelvorxd {

class View : public QObject, public IView {
    Q_OBJECT
public:
    explicit View(QObject* parent = nullptr);
    ~View() override;
    // Copies the settings (not the connections or the parent); emits when anything changed.
    View& operator=(const View& other);
    View(const View&) = delete;

    // The defaults of a fresh view.
    static constexpr double defaultDip = 60.0;
    static constexpr double defaultDipDirection = 210.0;
    static constexpr double defaultRoll = 0.0;
    static constexpr double defaultAngle = 30.0;

    DVect getViewCenter() const override { return s_.centre_; }
    double getViewRadius() const override { return s_.radius_; }
    double getMagnification() const override { return s_.magnification_; }
    bool getLocked() const override { return s_.locked_; }
    QSize getWindowSize() const override { return window_; }
#if KELVOR_DIM == 3
    DVect3 getForward() const override;
    DVect3 getRight() const override;
    DVect3 getUp() const override;
    DVect3 getEyePosition() const override;
    double getDistance() const override { return s_.distance_; }
    double getDip() const override { return s_.dip_; }
    double getDipDirection() const override { return s_.dipDirection_; }
    double getRoll() const override { return s_.roll_; }
    bool getPerspective() const override { return s_.perspective_; }
    double getAngle() const override { return s_.angle_; }
    double getNearClip() const override;
    double getFarClip() const override;
    bool isPlaneTowardViewer(const DVect3& point, const DVect3& normal) const override;
    double getPlaneViewDistance(const DVect3& point, const DVect3& normal) const override;
#else
    DExtent2 getViewExtent() const override;
    DExtent2 getActualExtent() const override { return getViewExtent(); }
#endif

    void setViewCenter(const DVect& centre) override;
    void setViewRadius(double radius);
    void setMagnification(double magnification);
    void setLocked(bool locked) override;
    // The window the view is drawn in; an empty size counts as one pixel.
    void setWindowSize(const QSize& size);
#if KELVOR_DIM == 3
    void setDip(double degrees);
    void setDipDirection(double degrees);
    void setRoll(double degrees);
    void setDistance(double distance);
    void setPerspective(bool on);
    void setAngle(double degrees);
    // Places the eye: direction and distance from the centre (the centre itself is refused).
    bool setEyePosition(const DVect3& eye);
#endif

    // The model extent the display frames; it does not change the view until a reset or fit.
    void setModelExtent(const DExtent& extent) { modelExtent_ = extent; }
    const DExtent& getModelExtent() const { return modelExtent_; }

    // Fits the model extent (the default direction unless keepDirection); with fitToModel
    // false, or an empty model extent, the fresh view.
    void resetView(bool fitToModel, bool keepDirection);
    // Frames extent: its centre becomes the view centre (moveCenter), its bounding sphere the
    // radius with magnification 1 (setRadius). An empty extent changes nothing.
    void fitToExtent(const DExtent& extent, bool moveCenter, bool setRadius);

    // Reads "plot view" words while one matches; false when none did. A bad value raises the
    // parser's error and leaves the view as it was.
    bool modify(const kelvor::IParse& parse);
    // Every setting as "word value", so that modify recreates the view.
    QStringList getCommandSwitches() const;

    // The window mapping: x and y in widget pixels (y down) and the window depth.
    DVect3 project(const DVect3& point) const override;
    DVect3 unproject(const DVect3& window) const override;
    // The projection and model-view matrices of the window (column-major).
    RenderTarget::Matrix projectionMatrix() const;
    RenderTarget::Matrix modelViewMatrix() const;

    void save(kelvor::Archive2& archive) const;
    bool restore(kelvor::Archive2& archive, uint64_t label);

Q_SIGNALS:
    void anythingChanged();

private:
    struct Camera {
        DVect centre_;
        double radius_ = 1.0;
        double magnification_ = 1.0;
        bool locked_ = false;
        double dip_ = defaultDip;
        double dipDirection_ = defaultDipDirection;
        double roll_ = defaultRoll;
        double distance_ = 0.0;
        bool perspective_ = false;
        double angle_ = defaultAngle;
        bool operator==(const Camera&) const = default;
    };
    // The fresh view; the direction of `keep` when given.
    static Camera fresh(const Camera* keep);
    static void fit(Camera& s, const DExtent& extent, bool moveCenter, bool setRadius);
    static double fitDistance(double radius, double angle);
    // Replaces the camera; emits when it changed.
    void commit(const Camera& camera);
    template <typename T, typename V>
    void change(T Camera::*member, const V& value)
    {
        Camera c = s_;
        c.*member = value;
        commit(c);
    }
#if KELVOR_DIM == 3
    void clipRange(double* nearZ, double* farZ) const;
#endif
    // Half the width and height of the framed area at the view centre.
    void halfSize(double* width, double* height) const;

    Camera s_;
    Camera pending_; // what restore has read so far
    QSize window_ = QSize(1024, 768);
    DExtent modelExtent_ = DExtent::nothing();
};

} // namespace kelvorxd
