/*
 * Holds a camera as one value, s_, and derives directions, clip depths, matrices and window
 * mapping from it on demand, together with the window size and the model extent. Edits that touch
 * several fields are made on a copy and handed to commit, which stores it and emits one signal if
 * anything differs. Text commands and archive restore follow the same path, the archive through
 * pending_. Projection and its inverse share halfSize and clipRange, so a change to either
 * function moves both directions together; a change to a matrix formula has to be matched by hand
 * in unproject.
 */
#include "viewframe/src/view.h"

#include "viewframe/src/viewtext.h"

#include "base/src/orientation.h"
#include "kernel/interface/iparse.h"
#include "shared/src/archive.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <numbers>

namespace kelvorxd {

namespace {

// Camera angles are held in degrees: multiply by this before trigonometry, divide by it to come
// back.
constexpr double viewDegree = std::numbers::pi / 180.0;

// The radius of the sphere that holds an extent (1 for a point).
double viewBoundingRadius(const DExtent& e)
{
    // Half the diagonal: sides of 3, 4 and 0 give 2.5. A zero radius would collapse the view size
    // and the fitted distance to 0, which is why a point gets 1.
    const double r = e.size().mag() * 0.5;
    return r > 0.0 ? r : 1.0;
}

#if KELVOR_DIM == 3
// The enum below numbers these words from 1 in the same order, and 0 is left to mean no match. Add
// or move a word in both places.
const char* const viewWords =
    "center,eye,dip,dip-direction,roll,distance,radius,magnification,perspective,angle,locked,reset";
enum ViewWord { vwCenter = 1, vwEye, vwDip, vwDipDirection, vwRoll, vwDistance, vwRadius,
                vwMagnification, vwPerspective, vwAngle, vwLocked, vwReset };
#else
const char* const viewWords = "center,radius,magnification,locked,reset";
// The 3D words are absent from the list here, so their enumerators sit from 100 up, clear of the
// numbers the list can give.
enum ViewWord { vwCenter = 1, vwRadius, vwMagnification, vwLocked, vwReset,
                vwEye = 100, vwDip, vwDipDirection, vwRoll, vwDistance, vwPerspective, vwAngle };
#endif

} // namespace

View::View(QObject* parent) : QObject(parent)
{
    // Assigned directly rather than through commit, so construction emits no signal.
    s_ = fresh(nullptr);
    pending_ = s_;
}

View::~View() = default;

View& View::operator=(const View& other)
{
    if (this != &other) {
        // Window and extent are in place before commit emits, so a listener that reads the view
        // sees a consistent state.
        window_ = other.window_;
        modelExtent_ = other.modelExtent_;
        commit(other.s_);
    }
    return *this;
}

double View::fitDistance(double radius, double angle)
{
    // The distance at which the cone of the view angle just touches the sphere, hence the sine and
    // not the tangent: radius 1 with angle 60 gives 1 / sin(30) = 2.
    return radius / std::sin(angle * 0.5 * viewDegree);
}

// Builds a default camera with the distance that fits its own radius and angle. From keep it takes
// the direction alone (dip, dip direction, roll); centre, size, projection and lock return to
// their defaults.
View::Camera View::fresh(const Camera* keep)
{
    Camera c;
    c.distance_ = fitDistance(c.radius_, c.angle_);
    if (keep) {
        c.dip_ = keep->dip_;
        c.dipDirection_ = keep->dipDirection_;
        c.roll_ = keep->roll_;
    }
    return c;
}

// Changes only the camera passed in, so the caller must commit it. An empty extent leaves it
// untouched. Setting the radius also drops the magnification to 1 and recomputes the distance from
// the current angle, so the angle has to be final before this is called.
void View::fit(Camera& s, const DExtent& extent, bool moveCenter, bool setRadius)
{
    if (extent.isEmpty())
        return;
    if (moveCenter)
        s.centre_ = extent.centre();
    if (setRadius) {
        s.radius_ = viewBoundingRadius(extent);
        s.magnification_ = 1.0;
        s.distance_ = fitDistance(s.radius_, s.angle_);
    }
}

void View::commit(const Camera& camera)
{
    // Comparing first keeps listeners quiet when an edit sets the values already held.
    if (camera == s_)
        return;
    s_ = camera;
    Q_EMIT anythingChanged();
}

void View::setViewCenter(const DVect& centre) { change(&Camera::centre_, centre); }

void View::setViewRadius(double radius) { change(&Camera::radius_, radius); }

void View::setMagnification(double magnification) { change(&Camera::magnification_, magnification); }

void View::setLocked(bool locked) { change(&Camera::locked_, locked); }

void View::setWindowSize(const QSize& size)
{
    // At least one pixel each way, since the aspect ratio and unproject divide by these sizes: 0 x
    // 0 becomes 1 x 1.
    const QSize s(std::max(size.width(), 1), std::max(size.height(), 1));
    if (s == window_)
        return;
    window_ = s;
    Q_EMIT anythingChanged();
}

#if KELVOR_DIM == 3
void View::setDip(double degrees) { change(&Camera::dip_, degrees); }

void View::setDipDirection(double degrees) { change(&Camera::dipDirection_, degrees); }

void View::setRoll(double degrees) { change(&Camera::roll_, degrees); }

void View::setDistance(double distance) { change(&Camera::distance_, distance); }

void View::setPerspective(bool on) { change(&Camera::perspective_, on); }

void View::setAngle(double degrees) { change(&Camera::angle_, degrees); }

// Turns the eye into distance, dip and dip direction about the present centre; centre and roll
// stay. Returns false and changes nothing when the eye lies on the centre, as no direction exists
// there.
bool View::setEyePosition(const DVect3& eye)
{
    const DVect3 d = eye - s_.centre_;
    const double m = d.mag();
    // Written as a negation so that a NaN length is refused as well as 0.
    if (!(m > 0.0))
        return false;
    Camera c = s_;
    c.distance_ = m;
    // Rounding can push the ratio just past 1, where acos gives NaN, so it is clamped.
    c.dip_ = std::acos(std::clamp(d.z() / m, -1.0, 1.0)) / viewDegree;
    // With x as the first argument the angle runs from +y towards +x. An offset of (1, 0, 0) gives
    // 90, and (-1, 0, 0) gives -90, stored as 270.
    double dd = std::atan2(d.x(), d.y()) / viewDegree;
    c.dipDirection_ = dd < 0.0 ? dd + 360.0 : dd;
    commit(c);
    return true;
}

DVect3 View::getForward() const
{
    // The dip normal points from the centre to the eye, so looking at the centre is its negative.
    return -Orientation3::getNormFromDipDD(s_.dip_ * viewDegree, s_.dipDirection_ * viewDegree);
}

DVect3 View::getRight() const
{
    const double dd = s_.dipDirection_ * viewDegree;
    // Built from the dip direction alone, so it stays defined when looking straight down or up,
    // where a cross product with the vertical would vanish. The roll then turns it within the view
    // plane.
    const DVect3 right0(-std::cos(dd), std::sin(dd), 0.0);
    const DVect3 up0 = cross(right0, getForward());
    const double r = s_.roll_ * viewDegree;
    return right0 * std::cos(r) + up0 * std::sin(r);
}

DVect3 View::getUp() const
{
    // Taken from the already rolled right vector, so the roll must not be applied again here.
    return cross(getRight(), getForward());
}

DVect3 View::getEyePosition() const
{
    return s_.centre_ - getForward() * s_.distance_;
}

void View::clipRange(double* nearZ, double* farZ) const
{
    // The depths along the forward axis of the view's sphere and of the model's.
    const DVect3 f = getForward();
    // With distance 10, radius 2 and no model the depths are 8 and 12; the margin of 0.04 widens
    // them to 7.96 and 12.04. A model extent can only widen the range further.
    double n = s_.distance_ - s_.radius_;
    double r = s_.distance_ + s_.radius_;
    if (!modelExtent_.isEmpty()) {
        const double dm = dot(modelExtent_.centre() - getEyePosition(), f);
        const double half = modelExtent_.size().mag() * 0.5;
        n = std::min(n, dm - half);
        r = std::max(r, dm + half);
    }
    const double margin = (r - n) * 0.01 + 1e-9;
    *nearZ = n - margin;
    *farZ = r + margin;
    // A perspective matrix needs a near plane in front of the eye, yet a large model can reach
    // behind it. The near depth is therefore held to at least 1/10000 of the far one. Parallel
    // projection accepts negative depths and skips this.
    if (s_.perspective_)
        *nearZ = std::max(*nearZ, *farZ * 1e-4);
}

double View::getNearClip() const
{
    double n = 0.0;
    double f = 0.0;
    clipRange(&n, &f);
    return n;
}

double View::getFarClip() const
{
    double n = 0.0;
    double f = 0.0;
    clipRange(&n, &f);
    return f;
}

bool View::isPlaneTowardViewer(const DVect3& point, const DVect3& normal) const
{
    // In perspective the side of the plane the eye is on decides. In parallel projection all sight
    // lines share one direction, so the point plays no part.
    if (s_.perspective_)
        return dot(normal, getEyePosition() - point) > 0.0;
    return dot(normal, getForward()) < 0.0;
}

double View::getPlaneViewDistance(const DVect3& point, const DVect3& normal) const
{
    // Signed, positive on the side the normal points to. It is scaled by the normal's length, so
    // it is a true distance only for a unit normal.
    return dot(normal, getEyePosition() - point);
}
#else
DExtent2 View::getViewExtent() const
{
    double hw = 0.0;
    double hh = 0.0;
    halfSize(&hw, &hh);
    return DExtent2(s_.centre_ - DVect2(hw, hh), s_.centre_ + DVect2(hw, hh));
}
#endif

void View::halfSize(double* width, double* height) const
{
    // This is the half-size along the shorter side of the window; the longer side is stretched by
    // the aspect. Radius 10, magnification 2 and a window of 200 x 100 give s = 5, so width 10 and
    // height 5.
    double s = s_.radius_ / s_.magnification_;
#if KELVOR_DIM == 3
    // In perspective the half-size is measured at the depth of the centre and comes from distance
    // and angle; the radius has no influence on it.
    if (s_.perspective_)
        s = s_.distance_ * std::tan(s_.angle_ * 0.5 * viewDegree) / s_.magnification_;
#endif
    const double aspect = double(window_.width()) / double(window_.height());
    if (aspect >= 1.0) {
        *width = s * aspect;
        *height = s;
    } else {
        *width = s;
        *height = s / aspect;
    }
}

void View::resetView(bool fitToModel, bool keepDirection)
{
    if (fitToModel && !modelExtent_.isEmpty()) {
        // Starting from the current camera keeps perspective, angle and lock through a fit to the
        // model.
        Camera c = s_;
        if (!keepDirection) {
            const Camera d = fresh(nullptr);
            c.dip_ = d.dip_;
            c.dipDirection_ = d.dipDirection_;
            c.roll_ = d.roll_;
        }
        fit(c, modelExtent_, true, true);
        commit(c);
        return;
    }
    // Without a usable fit the camera returns to its defaults, lock and projection included. The
    // direction survives only when no fit was asked for and keepDirection is set.
    commit(fresh(fitToModel || !keepDirection ? nullptr : &s_));
}

void View::fitToExtent(const DExtent& extent, bool moveCenter, bool setRadius)
{
    Camera c = s_;
    fit(c, extent, moveCenter, setRadius);
    commit(c);
}

// Applies the words in the order given to a copy and commits once at the end, so a long command
// emits at most one signal. The loop stops at the first word it does not know; the result tells
// whether a word was taken.
bool View::modify(const kelvor::IParse& par)
{
    using kelvor::IParse;
    Camera c = s_;
    bool any = false;
    auto number = [&par](double min, double max) {
        double v = 0.0;
        const IParse::RetCode rc = par.isDouble(&v, nullptr, min, max);
        if (rc != IParse::rcOK)
            par.checkError(rc);
        return v;
    };
    auto flag = [&par]() {
        bool v = false;
        const IParse::RetCode rc = par.isBool(&v);
        if (rc != IParse::rcOK)
            par.checkError(rc);
        return v;
    };
    while (par.isToken()) {
        const uint32_t word = par.keywordTestEnum(viewWords);
        if (!word)
            break;
        any = true;
        switch (word) {
        case vwCenter: {
            DVect v;
            const IParse::RetCode rc = par.isDVect(&v);
            if (rc != IParse::rcOK)
                par.checkError(rc);
            c.centre_ = v;
            break;
        }
        case vwRadius:
            // The lower limit DBL_MIN is the smallest positive normal double, so zero and negative
            // sizes fall outside the range.
            c.radius_ = number(DBL_MIN, DBL_MAX);
            break;
        case vwMagnification:
            c.magnification_ = number(DBL_MIN, DBL_MAX);
            break;
        case vwLocked:
            c.locked_ = flag();
            break;
        case vwReset: {
            const Camera keep = c;
            if (modelExtent_.isEmpty()) {
                c = fresh(nullptr);
            } else {
                c = fresh(nullptr);
                // Projection and angle are put back before the fit, because the fitted distance
                // depends on the angle. Words after reset build on its result, so "reset dip 30"
                // ends with a dip of 30.
                c.perspective_ = keep.perspective_;
                c.angle_ = keep.angle_;
                fit(c, modelExtent_, true, true);
            }
            break;
        }
#if KELVOR_DIM == 3
        case vwEye: {
            // Remembered before the vector is read, so a range error can be marked here and not at
            // a later token.
            const int at = par.getTokenIndex();
            DVect3 v;
            const IParse::RetCode rc = par.isDVect3(&v);
            if (rc != IParse::rcOK)
                par.checkError(rc);
            // Measured from the centre as set so far in this command: a center word before eye
            // counts, while one after it shifts the eye along with the centre.
            const DVect3 d = v - c.centre_;
            const double m = d.mag();
            if (!(m > 0.0)) {
                std::unique_ptr<IParse::IMark> mark(par.createMark(at));
                par.checkError(IParse::rcRange, mark.get());
            }
            c.distance_ = m;
            c.dip_ = std::acos(std::clamp(d.z() / m, -1.0, 1.0)) / viewDegree;
            const double dd = std::atan2(d.x(), d.y()) / viewDegree;
            c.dipDirection_ = dd < 0.0 ? dd + 360.0 : dd;
            break;
        }
        case vwDip:
            c.dip_ = number(0.0, 180.0);
            break;
        case vwDipDirection:
            c.dipDirection_ = number(-360.0, 360.0);
            break;
        case vwRoll:
            c.roll_ = number(-360.0, 360.0);
            break;
        case vwDistance:
            c.distance_ = number(DBL_MIN, DBL_MAX);
            break;
        case vwPerspective:
            c.perspective_ = flag();
            break;
        case vwAngle:
            c.angle_ = number(1.0, 179.0);
            break;
#endif
        default:
            break;
        }
    }
    commit(c);
    return any;
}

// Writes the state in the words modify reads. The eye is left out because centre, dip, dip
// direction and distance already fix it; a new camera field needs a line here, in modify, and in
// save and restore.
QStringList View::getCommandSwitches() const
{
    auto on = [](bool b) { return b ? QStringLiteral("on") : QStringLiteral("off"); };
    QStringList out;
    out << QStringLiteral("center ") + viewtext::vector(s_.centre_);
#if KELVOR_DIM == 3
    out << QStringLiteral("dip ") + viewtext::number(s_.dip_)
        << QStringLiteral("dip-direction ") + viewtext::number(s_.dipDirection_)
        << QStringLiteral("roll ") + viewtext::number(s_.roll_)
        << QStringLiteral("distance ") + viewtext::number(s_.distance_);
#endif
    out << QStringLiteral("radius ") + viewtext::number(s_.radius_)
        << QStringLiteral("magnification ") + viewtext::number(s_.magnification_);
#if KELVOR_DIM == 3
    out << QStringLiteral("perspective ") + on(s_.perspective_)
        << QStringLiteral("angle ") + viewtext::number(s_.angle_);
#endif
    out << QStringLiteral("locked ") + on(s_.locked_);
    return out;
}

DVect3 View::project(const DVect3& point) const
{
    const RenderTarget::Matrix p = projectionMatrix();
    const RenderTarget::Matrix m = modelViewMatrix();
    double e[4];
    // Matrices are stored by column, as OpenGL expects, so a row is read at steps of 4 and the
    // translation sits at 12 to 14.
    for (int i = 0; i < 4; ++i)
        e[i] = m[i] * point.x() + m[4 + i] * point.y() + m[8 + i] * point.z() + m[12 + i];
    double c[4];
    for (int i = 0; i < 4; ++i)
        c[i] = p[i] * e[0] + p[4 + i] * e[1] + p[8 + i] * e[2] + p[12 + i] * e[3];
    const double w = c[3] != 0.0 ? c[3] : 1e-300;
    const double x = c[0] / w, y = c[1] / w, z = c[2] / w;
    // Window y runs down from the top, so y is flipped: in a window 100 high, y = 1 lands at 0 and
    // y = -1 at 100. Depth is mapped to 0 at the near plane and 1 at the far one.
    return DVect3((x + 1.0) * 0.5 * window_.width(), (1.0 - y) * 0.5 * window_.height(), (z + 1.0) * 0.5);
}

// Inverts project without a matrix inverse, by walking from the eye along the camera's axes. It
// relies on the same depth convention and y flip as project.
DVect3 View::unproject(const DVect3& window) const
{
    const double x = 2.0 * window.x() / window_.width() - 1.0;
    const double y = 1.0 - 2.0 * window.y() / window_.height();
    const double z = 2.0 * window.z() - 1.0;
    double hw = 0.0;
    double hh = 0.0;
    halfSize(&hw, &hh);
#if KELVOR_DIM == 3
    const double n = getNearClip();
    const double f = getFarClip();
    const DVect3 eye = getEyePosition();
    const DVect3 fw = getForward();
    const DVect3 right = getRight();
    const DVect3 up = getUp();
    if (s_.perspective_) {
        // Eye depth from the window depth, then the frustum's half-size at that depth.
        const double ze = 2.0 * f * n / (z * (f - n) - (f + n));
        // Depth is not linear in perspective: with near 1 and far 3, window depth 0.5 gives z = 0
        // and ze = 6 / -4, so the depth is 1.5 and not 2.
        const double depth = -ze;
        // halfSize holds at the depth of the centre, and the frustum grows in proportion to depth,
        // so this is 1 there and 0.5 halfway to the eye.
        const double scale = depth / s_.distance_;
        return eye + right * (x * hw * scale) + up * (y * hh * scale) + fw * depth;
    }
    const double depth = n + window.z() * (f - n);
    return eye + right * (x * hw) + up * (y * hh) + fw * depth;
#else
    // The flat projection negates z, so the sign is turned back here.
    return DVect3(s_.centre_.x() + x * hw, s_.centre_.y() + y * hh, -z);
#endif
}

RenderTarget::Matrix View::projectionMatrix() const
{
    double hw = 0.0;
    double hh = 0.0;
    halfSize(&hw, &hh);
    RenderTarget::Matrix m{};
#if KELVOR_DIM == 3
    const double n = getNearClip();
    const double f = getFarClip();
    if (s_.perspective_) {
        // The half-size is brought from the depth of the centre to the near plane. The near depth
        // cancels in the two ratios below, so moving the clip planes does not change the picture's
        // scale.
        const double wn = hw * n / s_.distance_;
        const double hn = hh * n / s_.distance_;
        m[0] = n / wn;
        m[5] = n / hn;
        m[10] = -(f + n) / (f - n);
        // Puts the negated eye z, the depth in front of the eye, into w for the later division.
        m[11] = -1.0;
        m[14] = -2.0 * f * n / (f - n);
        return m;
    }
#else
    // Fixed planes for flat drawing: z from -1 to 1 is kept, and a larger z gets a smaller window
    // depth.
    const double n = -1.0;
    const double f = 1.0;
#endif
    m[0] = 1.0 / hw;
    m[5] = 1.0 / hh;
    m[10] = -2.0 / (f - n);
    m[14] = -(f + n) / (f - n);
    m[15] = 1.0;
    return m;
}

RenderTarget::Matrix View::modelViewMatrix() const
{
    RenderTarget::Matrix m = RenderTarget::identity();
#if KELVOR_DIM == 3
    const DVect3 eye = getEyePosition();
    const DVect3 f = getForward();
    const DVect3 r = getRight();
    const DVect3 u = getUp();
    // The rows are right, up and the negated forward, so the camera looks down its own -z. With
    // the translation below, the centre lands at (0, 0, -distance).
    m[0] = r.x();
    m[4] = r.y();
    m[8] = r.z();
    m[1] = u.x();
    m[5] = u.y();
    m[9] = u.z();
    m[2] = -f.x();
    m[6] = -f.y();
    m[10] = -f.z();
    m[12] = -dot(r, eye);
    m[13] = -dot(u, eye);
    m[14] = dot(f, eye);
#else
    m[12] = -s_.centre_.x();
    m[13] = -s_.centre_.y();
#endif
    return m;
}

// These names are the ones restore matches, so renaming one on a single side loses that value on
// reading. Window size and model extent are not part of the saved state.
void View::save(kelvor::Archive2& a) const
{
    a.save("Center", s_.centre_);
    a.save("Radius", s_.radius_);
    a.save("Magnification", s_.magnification_);
    a.save("Locked", s_.locked_);
#if KELVOR_DIM == 3
    a.save("Dip", s_.dip_);
    a.save("DipDirection", s_.dipDirection_);
    a.save("Roll", s_.roll_);
    a.save("Distance", s_.distance_);
    a.save("Perspective", s_.perspective_);
    a.save("Angle", s_.angle_);
#endif
}

bool View::restore(kelvor::Archive2& a, uint64_t label)
{
    using kelvor::Label;
    switch (label) {
    case kelvor::Archive2::start_:
        // Starting from the current camera means a value absent from the archive keeps its present
        // setting.
        pending_ = s_;
        return true;
    case kelvor::Archive2::finish_:
        // The values read so far reach the view only now, in one step, so listeners do not see a
        // half-read camera.
        commit(pending_);
        return true;
    case Label("Center").encode_:
        return a.restore(pending_.centre_);
    case Label("Radius").encode_:
        return a.restore(pending_.radius_);
    case Label("Magnification").encode_:
        return a.restore(pending_.magnification_);
    case Label("Locked").encode_:
        return a.restore(pending_.locked_);
#if KELVOR_DIM == 3
    case Label("Dip").encode_:
        return a.restore(pending_.dip_);
    case Label("DipDirection").encode_:
        return a.restore(pending_.dipDirection_);
    case Label("Roll").encode_:
        return a.restore(pending_.roll_);
    case Label("Distance").encode_:
        return a.restore(pending_.distance_);
    case Label("Perspective").encode_:
        return a.restore(pending_.perspective_);
    case Label("Angle").encode_:
        return a.restore(pending_.angle_);
#endif
    default:
        return false;
    }
}

} // namespace kelvorxd
