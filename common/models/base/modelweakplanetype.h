// ModelWeakplaneType: the weak-plane orientation that the anisotropic and ubiquitous-joint
// families inherit beside their model base. One plane is kept in three consistent forms (dip
// and dip direction in degrees, the normal vector, and the single angle of two-dimensional
// sections), with the plane's local axes.
//
// Properties, numbered from 1 within the mix-in (a host lists them after its own and passes
// its index less the number of names before them):
//   3D "dip,dip-direction,normal-x,normal-y,normal-z,normal,angle"
//   2D "normal-x,normal-y,normal,angle"
// Setting one form recomputes the others: dip or dip direction give the normal
// n = (sin dip sin dd, sin dip cos dd, cos dip) and its joint angle; a normal (or one component
// of it) gives dip, dip direction and angle; an angle a gives dip 90 and dip direction 180 - a
// for a > 0, else -a. When restoring saved values, dip, dip direction and angle are stored
// alone, while the normal forms still recompute the others.
#pragma once

#include "base/src/axes.h"
#include "base/src/property.h"
#include "base/src/vect.h"

#include <cstdint>

namespace models {

class State;

// A plane normal, kept as given (not normalised), and the local axes built from it: d3 the unit
// normal, d1 down the dip, d2 along the strike.
class NormAxes3 {
public:
    virtual ~NormAxes3() {}
    void set_norm(const DVect3& data)
    {
        norm_ = data;
        axes_ = Axes3D::make(data, true, 0.0);
    }
    const DVect3& norm() const { return norm_; }

    DVect3 norm_;
    Axes3D axes_;
};

class ModelWeakplaneType {
public:
#if KELVOR_DIM == 3
    static constexpr const char* properties_ =
        "dip,dip-direction,normal-x,normal-y,normal-z,normal,angle";
    static constexpr std::uint32_t propertyCount_ = 7;
    using NormVect = DVect3;
#else
    static constexpr const char* properties_ = "normal-x,normal-y,normal,angle";
    static constexpr std::uint32_t propertyCount_ = 4;
    using NormVect = DVect2;
#endif

    ModelWeakplaneType();

    // Indices outside the list read as Double 0.0 and are ignored when set.
    virtual base::Property getProperty(std::uint32_t index) const;
    virtual void setProperty(std::uint32_t index, const base::Property& p,
                             std::uint32_t restoreVersion);
    virtual void setDip(const double& dip);
    virtual void setDd(const double& dd);
    virtual void setNx(const double& nx);
    virtual void setNy(const double& ny);
    virtual void setNz(const double& nz);
    virtual void setNorm(const NormVect& norm);
    virtual void setAngle(const double& ang);

    double dip_ = 0.0;   // degrees
    double dd_ = 0.0;    // degrees
    double angle_ = 0.0; // degrees
    NormAxes3 norma_;

protected:
    // The unit normal of the plane; a plane without a normal yet takes the one of its dip and
    // dip direction first (with its axes and joint angle).
    DVect3 unitNormal();
    // The large-strain turn of the plane: each sub-zone adds the move W n - (E n)_plane of the
    // unit normal n = axes.e3() (W the spin, E the strain increment) to working_[10..12]; at
    // the last sub-zone their average moves the normal (nx, ny, nz), which becomes the plane's
    // normal with its dip, dip direction and angle.
    void turnNormal(State* s, const Axes3D& axes, double* nx, double* ny, double* nz);

    ModelWeakplaneType(const ModelWeakplaneType&) = default;
    ModelWeakplaneType& operator=(const ModelWeakplaneType&) = default;
    // Hosts are ended through the model base, never through the mix-in.
    ~ModelWeakplaneType() = default;

private:
    // Dip, dip direction and angle from the stored normal, after a normal form was set.
    void fromNormal();
};

// The constants of a joint's Mohr-Coulomb return: tan phi, tan psi, the shear-return
// coefficients jc1 = 1 / (e1 tan phi tan psi + g2) and jc2 = jc1 tan psi, and
// sqrt(1 + tan^2 phi).
struct JointConstants {
    double qphi = 0.0;
    double qpsi = 0.0;
    double jc1 = 0.0;
    double jc2 = 0.0;
    double jrc = 0.0;
};

// Checks a joint's strength (std::runtime_error with the joint texts) and derives its
// constants from it and the elastic constants e1 and g2 (twice the shear modulus). The
// tension is capped at the apex c / tan phi, and is 0 with neither friction nor cohesion.
JointConstants deriveJointConstants(double cohesion, double friction, double dilation,
                                    double* tension, double e1, double g2);

} // namespace models
