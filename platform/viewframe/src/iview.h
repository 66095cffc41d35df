// IView: what drawing code reads of a display's camera. Three dimensions: the view centre and
// radius (the model size the view frames), the unit forward, right and up axes, the eye; two
// dimensions: the centre, the magnification and the model rectangle the window shows.
#pragma once

#include "base/src/extent.h"
#include "base/src/vect.h"

#include <QtCore/QSize>

namespace kelvorxd {

class IView {
public:
    virtual DVect getViewCenter() const = 0;
    virtual double getViewRadius() const = 0;
    virtual double getMagnification() const = 0;
    virtual bool getLocked() const = 0;
    // A locked view keeps its camera while a tool draws in it.
    virtual void setLocked(bool locked) = 0;
    virtual void setViewCenter(const DVect& centre) = 0;
    virtual QSize getWindowSize() const = 0;
    // The window position of a model point: x and y in widget pixels (y down) and the window
    // depth (0 at the near plane, 1 at the far one); unproject inverts it.
    virtual DVect3 project(const DVect3& point) const = 0;
    virtual DVect3 unproject(const DVect3& window) const = 0;
#if KELVOR_DIM == 3
    virtual DVect3 getForward() const = 0;
    virtual DVect3 getRight() const = 0;
    virtual DVect3 getUp() const = 0;
    virtual DVect3 getEyePosition() const = 0;
    virtual double getDistance() const = 0;
    virtual double getDip() const = 0;
    virtual double getDipDirection() const = 0;
    virtual double getRoll() const = 0;
    virtual bool getPerspective() const = 0;
    virtual double getAngle() const = 0;
    // The clipping distances from the eye along the forward axis, from the model extent.
    virtual double getNearClip() const = 0;
    virtual double getFarClip() const = 0;
    // Whether the side of the plane that its unit normal points to faces the eye.
    virtual bool isPlaneTowardViewer(const DVect3& point, const DVect3& normal) const = 0;
    // The eye's signed distance from the plane along its normal (scaled by the normal's
    // length): negative for a plane turned away.
    virtual double getPlaneViewDistance(const DVect3& point, const DVect3& normal) const = 0;
#else
    // The model rectangle the window shows at its current aspect.
    virtual DExtent2 getViewExtent() const = 0;
    // The same rectangle: what the legend reports as the view's extent.
    virtual DExtent2 getActualExtent() const = 0;
#endif

protected:
    ~IView() = default;
};

} // namespace kelvorxd
