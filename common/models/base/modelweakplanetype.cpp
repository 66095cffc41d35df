// The weak-plane mix-in: the three forms of one plane orientation kept consistent.
#include "models/base/modelweakplanetype.h"

#include "models/src/modelutil.h"
#include "models/src/state.h"

#include "base/src/orientation.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace models {

// Keeps the normal vector, the dip angles and the joint angle of one plane in step, so that a host
// model can be given whichever form is at hand. A property write goes to the setter of its form,
// which rebuilds the normal with its local axes and derives the remaining forms. Angles are held
// in degrees, while the orientation functions work in radians. A zero normal marks a plane not yet
// oriented, which unitNormal fills in from the dip angles. turnNormal moves the plane under large
// strain, and deriveJointConstants prepares joint strength independently of the orientation.
ModelWeakplaneType::ModelWeakplaneType()
{
    norma_.set_norm(DVect3(0.0, 0.0, 0.0));
}

base::Property ModelWeakplaneType::getProperty(std::uint32_t index) const
{
    const DVect3& n = norma_.norm();
#if KELVOR_DIM == 3
    switch (index) {
    case 1:
        return dip_;
    case 2:
        return dd_;
    case 3:
        return n.x();
    case 4:
        return n.y();
    case 5:
        return n.z();
    case 6:
        return n;
    case 7:
        return angle_;
    default:
        return 0.0;
    }
#else
    switch (index) {
    case 1:
        return n.x();
    case 2:
        return n.y();
    case 3:
        return DVect2(n.x(), n.y());
    case 4:
        return angle_;
    default:
        return 0.0;
    }
#endif
}

// A restore only stores the angles, because deriving from them would overwrite the normal. The
// joint angle comes last in the list and setAngle forces dip 90, so a restored plane of dip 30
// would otherwise end up vertical.
void ModelWeakplaneType::setProperty(std::uint32_t index, const base::Property& p,
                                     std::uint32_t restoreVersion)
{
#if KELVOR_DIM == 3
    switch (index) {
    case 1:
        dip_ = p.to<double>();
        if (!restoreVersion)
            setDip(dip_);
        break;
    case 2:
        dd_ = p.to<double>();
        if (!restoreVersion)
            setDd(dd_);
        break;
    case 3:
        setNx(p.to<double>());
        break;
    case 4:
        setNy(p.to<double>());
        break;
    case 5:
        setNz(p.to<double>());
        break;
    case 6:
        setNorm(p.to<DVect3>().unit()); // a zero vector stays zero
        break;
    case 7:
        angle_ = p.to<double>();
        if (!restoreVersion)
            setAngle(angle_);
        break;
    default:
        break;
    }
#else
    switch (index) {
    case 1:
        setNx(p.to<double>());
        break;
    case 2:
        setNy(p.to<double>());
        break;
    case 3:
        setNorm(p.to<DVect2>().unit()); // a zero vector stays zero
        break;
    case 4:
        angle_ = p.to<double>();
        if (!restoreVersion)
            setAngle(angle_);
        break;
    default:
        break;
    }
#endif
}

// Expects dip_ to hold the new value already, as setProperty leaves it. The dip direction is not
// read back from the normal, since a flat plane would lose it: with dd_ 90 and dip 0 the normal is
// (0, 0, 1), yet a later dip of 30 still gives (0.5, 0, 0.866).
void ModelWeakplaneType::setDip(const double& dip)
{
    norma_.set_norm(Orientation3::getNormFromDipDD(dip * degrad, dd_ * degrad));
    angle_ = Orientation3::getJointAngleFromNorm(norma_.norm()) / degrad;
}

void ModelWeakplaneType::setDd(const double& dd)
{
    norma_.set_norm(Orientation3::getNormFromDipDD(dip_ * degrad, dd * degrad));
    angle_ = Orientation3::getJointAngleFromNorm(norma_.norm()) / degrad;
}

// Writes the angles only, so the normal keeps its length and sense: (0, -1, -1) stays downward
// while dip_ and dd_ become 45 and 0.
void ModelWeakplaneType::fromNormal()
{
    const DVect2 dipdd = Orientation3::getDipDDFromNorm(norma_.norm());
    dip_ = dipdd.x() / degrad;
    dd_ = dipdd.y() / degrad;
    angle_ = Orientation3::getJointAngleFromNorm(norma_.norm()) / degrad;
}

// The result is not normalised, because components arrive one at a time: entering 1, 1, 1 must end
// at (1, 1, 1), whereas scaling after each entry would give (0.707, 0.707, 1), a different plane.
void ModelWeakplaneType::setNx(const double& nx)
{
    DVect3 n = norma_.norm();
    n.rx() = nx;
    norma_.set_norm(n);
    fromNormal();
}

void ModelWeakplaneType::setNy(const double& ny)
{
    DVect3 n = norma_.norm();
    n.ry() = ny;
    norma_.set_norm(n);
    fromNormal();
}

void ModelWeakplaneType::setNz(const double& nz)
{
    DVect3 n = norma_.norm();
    n.rz() = nz;
    norma_.set_norm(n);
    fromNormal();
}

void ModelWeakplaneType::setNorm(const NormVect& norm)
{
#if KELVOR_DIM == 3
    norma_.set_norm(norm);
#else
    norma_.set_norm(DVect3(norm.x(), norm.y(), 0.0));
#endif
    fromNormal();
}

void ModelWeakplaneType::setAngle(const double& ang)
{
    // An angle of 30 gives dip direction 150 and the normal (0.5, -0.866, 0), perpendicular to a
    // line rising at 30 degrees from x; -30 gives 30.
    dd_ = ang > 0.0 ? 180.0 - ang : -ang;
    dip_ = 90.0;
    norma_.set_norm(Orientation3::getNormFromDipDD(1.5707963267948966, dd_ * degrad));
}

DVect3 ModelWeakplaneType::unitNormal()
{
    constexpr double eps = 2.220446049250313e-16;
    DVect3& n = norma_.norm_;
    if (n.mag() <= eps) {
        // If both angles are still 0 this yields the horizontal plane, normal (0, 0, 1). Since n
        // refers to norm_ itself, the axes must be rebuilt separately.
        n = Orientation3::getNormFromDipDD(dip_ * degrad, dd_ * degrad);
        norma_.axes_ = Axes3D::make(n, true, 0.0);
        angle_ = Orientation3::getJointAngleFromNorm(n) / degrad;
    }
    const double len = n.mag();
    return len == 0.0 ? n : n / len;
}

// Sub-zones must come in order from 0 to the last: the first clears the sums, and only the last
// applies them.
void ModelWeakplaneType::turnNormal(State* s, const Axes3D& axes, double* nx, double* ny,
                                    double* nz)
{
    double* w = s->working_ + 10;
    if (s->sub_zone_ == 0)
        w[0] = w[1] = w[2] = 0.0;
    const DVect3 r = s->getRotation();
    const DVect3 &n = axes.e3(), &a1 = axes.e1(), &a2 = axes.e2();
    // W n with W antisymmetric: W12 = r0, W13 = r1, W23 = r2.
    const DVect3 wn(r.x() * n.y() + r.y() * n.z(), -r.x() * n.x() + r.z() * n.z(),
                    -r.y() * n.x() - r.z() * n.y());
    const DVect3 en = s->stnE_ * n;
    // Only the in-plane part of E n counts, as stretch along the normal does not turn it. For n =
    // (0, 0, 1), r.y() = 0.01 and a 13 strain of 0.01 cancel to d = 0: shearing parallel to the
    // plane leaves it in place.
    const DVect3 d = wn - a1 * dot(en, a1) - a2 * dot(en, a2);
    w[0] += d.x();
    w[1] += d.y();
    w[2] += d.z();
    if (s->sub_zone_ + 1 != s->total_sub_zones_)
        return;
    // The sub-zones count equally; the moved normal is not normalised again.
    const double k = 1.0 / s->total_sub_zones_;
    *nx += k * w[0];
    *ny += k * w[1];
    *nz += k * w[2];
    const DVect3 m(*nx, *ny, *nz);
    norma_.set_norm(m);
    const DVect2 dipdd = Orientation3::getDipDDFromNorm(m);
    dip_ = dipdd.x() / degrad;
    dd_ = dipdd.y() / degrad;
    angle_ = Orientation3::getJointAngleFromNorm(m) / degrad;
}

JointConstants deriveJointConstants(double cohesion, double friction, double dilation,
                                    double* tension, double e1, double g2)
{
    if (cohesion < 0.0)
        throw std::runtime_error(
            "Ubiquitous-Joint type model: joint cohesion is not allowed less than 0.");
    // Excluding 90 keeps tan phi finite in the constants below.
    if (friction >= 90.0 || friction < 0.0)
        throw std::runtime_error("Ubiquitous-Joint type model: joint friction angle is not in "
                                 "the valid range of 0 to 90.");
    if (dilation > friction)
        throw std::runtime_error("Ubiquitous-Joint type model: joint dilationn angle is not "
                                 "allowed greater than joint friction angle.");
    JointConstants c;
    c.qphi = std::tan(friction * degrad);
    c.qpsi = std::tan(dilation * degrad);
    c.jc1 = 1.0 / (e1 * c.qphi * c.qpsi + g2);
    c.jc2 = c.jc1 * c.qpsi;
    c.jrc = std::sqrt(1.0 + c.qphi * c.qphi);
    // With friction 45 and cohesion 2e6, a tension of 5e6 is cut to 2e6. Zero friction has no apex
    // and would divide by zero, so a cohesive joint then keeps its tension.
    if (friction != 0.0)
        *tension = std::min(*tension, cohesion / c.qphi);
    else if (ConstitutiveModel::isD0(cohesion))
        *tension = 0.0;
    return c;
}

} // namespace models
