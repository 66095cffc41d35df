// The qedra law: the rock-mass constants from the intact rock and GSI, the Mohr-Coulomb line
// fitted to the softened Hoek-Brown envelope once per zone and step, the Mohr-Coulomb and joint
// returns of "ubiquitous-joint", and the softening, bulking and density updates of the zone.
#include "models/qedra/modelqedra.h"

#include "models/src/modelstream.h"
#include "models/src/modelutil.h"
#include "models/src/state.h"

#include "base/src/axes.h"
#include "base/src/orientation.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace models {

namespace {

// The class-wide "version", of internal linkage: a program that links the models both into
// itself and through the engine library holds two copies, not one symbol defined twice.
std::atomic<std::int32_t> classVersion{ModelQEDRA::formatVersion_};

constexpr double raddeg = 57.29577951308232;
// 2/3, the default maximum total volumetric strain, which the bulking formulas scale by.
constexpr double twoThirds = 0.6666666666666666;
// N_phi of an 89 degree friction angle: the steepest line the fit gives.
constexpr double maxSlope = 13130.558738457326;
// A change of an imposed strength loss or target volumetric strain beyond this acts again.
constexpr double takeOverTolerance = 1e-8;

// Points of the Hoek-Brown envelope x + sci (m x / sci + s)^a (x compression positive), the
// confinement alone where the bracket is not positive.
double hoekBrown(double x, double sci, double m, double s, double a)
{
    // The test keeps pow from a negative base, which has no real result for a fractional exponent.
    // With x = 0 and s = 1 the result is sci itself.
    const double b = m * x / sci + s;
    return b > 0.0 ? x + sci * std::pow(b, a) : x;
}

} // namespace

std::int32_t ModelQEDRA::version()
{
    return classVersion.load(std::memory_order_relaxed);
}

ModelQEDRA::ModelQEDRA() : ModelUbiquitous(8)
{
    // So high that initializeChecked replaces it by the rock-mass tensile strength, which is taken
    // whenever it is the lower one. A lower value set by the user stays.
    tension_ = 1e20;
    brittle_ = true;
}

// The prototype vector holds copies: a copy keeps the option of its source, so that the
// registered prototype carries the 8 of the default construction.
ModelQEDRA::ModelQEDRA(const ModelQEDRA& other) noexcept : ModelUbiquitous(other.option())
{
    copy(&other);
}

ModelQEDRA& ModelQEDRA::operator=(const ModelQEDRA& other)
{
    copy(&other);
    return *this;
}

std::string ModelQEDRA::getProperties() const
{
    // The place of a name in this list is its index, counted from 1, in getProperty, setProperty
    // and isPropertyReadOnly. A name put in the middle would shift the ones after it in all three.
    return "emer_mod_bulk, emer_mod_shear, emer_mod_young, calc_mod_poisson,emer_stren_mccoh, "
           "emer_stren_mcfric, emer_bulking_mcdil, emer_stren_tension, flag_weak_tencut,"
           "in_uj_jcoh, in_uj_jfric, in_uj_jdil, in_uj_jten,in_uj_jdip, in_uj_jddirection, "
           "in_uj_jnx, in_uj_jny, in_uj_jnz,in_stren_gsi, in_stren_ucsi, in_stren_mi, "
           "in_mod_youngintact,flag_weak_barton, in_weak_phib, in_weak_multecrit,"
           "in_bulking_dil, in_bulking_targetvsi, in_bulking_maxtotvsi,flag_uj_usejoints, "
           "flag_bulking_denadj, flag_bulking_modsoft, flag_sfail_failtrack,calc_stren_global, "
           "calc_stren_tension, calc_stren_ucsrm, calc_stren_mb, calc_stren_s, calc_stren_a,"
           "calc_mod_youngrm, calc_weak_ecrit,emer_weak_sloss, emer_weak_esplastic, "
           "emer_uj_esplastic, emer_weak_istenweak,emer_bulking_den, emer_bulking_totvsi, "
           "in_bulking_den,emer_sfail_pmax, emer_sfail_plungepmax, emer_sfail_trendpmax,"
           "emer_sfail_pmid, emer_sfail_plungepmid, emer_sfail_trendpmid,emer_sfail_pmin, "
           "emer_sfail_plungepmin, emer_sfail_trendpmin,calc_weak_zsize, flag_stren_mod, "
           "in_weak_chmbr, in_weak_char,version,emer_weak_etplastic, in_weak_tabletension, "
           "in_weak_sloss,in_mod_minyoungrm";
}

base::Property ModelQEDRA::getProperty(uint32 index) const
{
    switch (index) {
    case 1:
        return bulk_;
    case 2:
        return shear_;
    case 3:
        return young_;
    case 4:
        return poisson_;
    case 5:
        return cohesion_;
    case 6:
        return friction_;
    case 7:
        return dilation_;
    case 8:
        return tension_;
    case 9:
        return brittle_;
    case 10:
        return jCohesion_;
    case 11:
        return jFriction_;
    case 12:
        return jDilation_;
    case 13:
        return jTension_;
    case 14:
        return dip_;
    case 15:
        return dd_;
    case 16:
        return norma_.norm_.x();
    case 17:
        return norma_.norm_.y();
    case 18:
        return norma_.norm_.z();
    case 19:
        return gsi_;
    case 20:
        return ucsi_;
    case 21:
        return mi_;
    case 22:
        return youngi_;
    case 23:
        return flag_barton_;
    case 24:
        return fricb_;
    case 25:
        return multecrit_;
    case 26:
        return in_dilation_;
    case 27:
        return vsitgt_;
    case 28:
        return vsimax_;
    case 29:
        return f_joint_;
    case 30:
        return f_den_adj_;
    case 31:
        return f_mod_soft_;
    case 32:
        return f_fail_track_;
    case 33:
        return rm_global_;
    case 34:
        return rm_tension_;
    case 35:
        return rm_ucs_;
    case 36:
        return mb_;
    case 37:
        return s_;
    case 38:
        return a_;
    case 39:
        return rm_young_;
    case 40:
        return ep_crit_;
    case 41:
        return sloss_;
    case 42:
        return sHP_;
    case 43:
        return jHP_;
    case 44:
        return istenweak_;
    case 45:
        return zdensity_;
    case 46:
        return vsi_;
    case 47:
        return denini_;
    case 48:
        return pmax_;
    case 49:
        return plungepmax_;
    case 50:
        return trendpmax_;
    case 51:
        return pmid_;
    case 52:
        return plungepmid_;
    case 53:
        return trendpmid_;
    case 54:
        return pmin_;
    case 55:
        return plungepmin_;
    case 56:
        return trendpmin_;
    case 57:
        return zsize_;
    case 58:
        return flag_ams_;
    case 59:
        return mbr_;
    case 60:
        return ar_;
    case 61:
        return static_cast<long long>(version());
    case 62:
        return et_plastic_;
    case 63:
        return tTable_;
    case 64:
        return sloss0_;
    case 65:
        return minYoung_;
    default:
        return 0.0;
    }
}

void ModelQEDRA::setProperty(uint32 index, const base::Property& p, uint32 restoreVersion)
{
    ConstitutiveModel::setProperty(index, p, restoreVersion);
    // The Double properties by index (null: not a Double).
    double* const doubles[propertyCount_ + 1] = {
        nullptr,     &bulk_,       &shear_,       &young_,     &poisson_,    &cohesion_,
        &friction_,  &dilation_,   &tension_,     nullptr,     &jCohesion_,  &jFriction_,
        &jDilation_, &jTension_,   nullptr,       nullptr,     nullptr,      nullptr,
        nullptr,     &gsi_,        &ucsi_,        &mi_,        &youngi_,     nullptr,
        &fricb_,     &multecrit_,  &in_dilation_, &vsitgt_,    &vsimax_,     nullptr,
        nullptr,     nullptr,      nullptr,       &rm_global_, &rm_tension_, &rm_ucs_,
        &mb_,        &s_,          &a_,           &rm_young_,  &ep_crit_,    &sloss_,
        &sHP_,       &jHP_,        &istenweak_,   &zdensity_,  &vsi_,        &denini_,
        &pmax_,      &plungepmax_, &trendpmax_,   &pmid_,      &plungepmid_, &trendpmid_,
        &pmin_,      &plungepmin_, &trendpmin_,   &zsize_,     nullptr,      &mbr_,
        &ar_,        nullptr,      &et_plastic_,  nullptr,     &sloss0_,     &minYoung_};
    // The bound must be tested before the table is read. Indices with a null entry go on to the
    // switch, since they hold flags, a name, the joint orientation or the version.
    if (index == 0 || index > propertyCount_)
        return;
    if (doubles[index]) {
        *doubles[index] = p.to<double>();
        return;
    }
    switch (index) {
    case 9:
        brittle_ = p.to<bool>();
        break;
    case 14:
        dip_ = p.to<double>();
        // While restoring, the angle is stored alone and setDip is not called; the components of
        // the normal have properties of their own, 16 to 18. The dip direction below is handled
        // alike.
        if (!restoreVersion)
            setDip(dip_);
        break;
    case 15:
        dd_ = p.to<double>();
        if (!restoreVersion)
            setDd(dd_);
        break;
    case 16:
        setNx(p.to<double>());
        break;
    case 17:
        setNy(p.to<double>());
        break;
    case 18:
        setNz(p.to<double>());
        break;
    case 23:
        flag_barton_ = p.to<bool>();
        break;
    case 29:
        f_joint_ = p.to<bool>();
        break;
    case 30:
        f_den_adj_ = p.to<bool>();
        break;
    case 31:
        f_mod_soft_ = p.to<bool>();
        break;
    case 32:
        f_fail_track_ = p.to<bool>();
        break;
    case 58:
        flag_ams_ = p.to<bool>();
        break;
    case 61:
        // The version is shared by all objects of the class, so setting it on one changes it for
        // each of them. initializeChecked reads it when it treats a negative target strain.
        classVersion.store(static_cast<std::int32_t>(p.to<long long>()), std::memory_order_relaxed);
        break;
    case 63:
        tTable_ = p.to<std::string>();
        break;
    default:
        break;
    }
}

bool ModelQEDRA::isPropertyReadOnly(uint32 index) const
{
    // These are mostly results of the model, such as the rock-mass strengths, the critical strain
    // and the recorded stresses. setProperty still has a place for them, so this answer alone does
    // not stop a write.
    return (index >= 33 && index <= 35) || index == 39 || index == 40 ||
           (index >= 44 && index <= 57) || index == 61;
}

void ModelQEDRA::save(std::ostream& out) const
{
    // Always the current layout: "version" is a property of its own, and a record headed by
    // an older version would be read back without its last fields.
    stream::put(out, formatVersion_);
    // The record holds the members that have no property. restore reads them by position, so order
    // and types must be the same in both.
    for (double d :
         {denom1_, denom2_, bulkmax_, shearmax_, vsiincr_, vsiextra_, sf1_, sf3_, mb12_, ar12_})
        stream::put(out, d);
    stream::put(out, static_cast<unsigned char>(isyield_ ? 1 : 0));
    for (double d : {slossp_, vsitgtp_, youngp_})
        stream::put(out, d);
}

void ModelQEDRA::restore(std::istream& in, uint32)
{
    const auto recordVersion = static_cast<std::uint32_t>(stream::get<std::int32_t>(in));
    // Everything is read before anything is stored, so that a short record changes nothing.
    double head[10];
    for (double& d : head)
        d = stream::get<double>(in);
    const auto yield = stream::get<unsigned char>(in);
    // A record older than fullRecordVersion_ lacks these three; the object then keeps the values
    // it has.
    double tail[3] = {slossp_, vsitgtp_, youngp_};
    if (recordVersion >= fullRecordVersion_) {
        for (double& d : tail)
            d = stream::get<double>(in);
    }
    double* const heads[] = {&denom1_,   &denom2_, &bulkmax_, &shearmax_, &vsiincr_,
                             &vsiextra_, &sf1_,    &sf3_,     &mb12_,     &ar12_};
    for (int i = 0; i < 10; ++i)
        *heads[i] = head[i];
    isyield_ = yield != 0;
    slossp_ = tail[0];
    vsitgtp_ = tail[1];
    youngp_ = tail[2];
}

double ModelQEDRA::getConfinedModulus() const
{
    // parameterUpdate sets the maxima to twice the moduli that exceed them. With K = 10 and G = 3
    // they become 20 and 6, and the first term is 56, four times the present K + 4/3 G of 14.
    return std::max(2.0 * (bulkmax_ + 4.0 / 3.0 * shearmax_), bulk_ + 4.0 / 3.0 * shear_);
}

void ModelQEDRA::copy(const ConstitutiveModel* source)
{
    requireSource(source);
    // Checked before anything is copied, so that a foreign source changes nothing.
    const ModelQEDRA* m = castSource<ModelQEDRA>(source);
    ModelUbiquitous::copy(source);
    // Makes the next run derive the Mohr-Coulomb constants again instead of relying on those
    // derived for the values held before the copy.
    derived_ = false;
    // The Poisson's ratio too: a given one is the user's, a derived one stays the same.
    poisson_ = m->poisson_;
    gsi_ = m->gsi_;
    ucsi_ = m->ucsi_;
    mi_ = m->mi_;
    youngi_ = m->youngi_;
    fricb_ = m->fricb_;
    multecrit_ = m->multecrit_;
    in_dilation_ = m->in_dilation_;
    vsitgt_ = m->vsitgt_;
    vsimax_ = m->vsimax_;
    f_joint_ = m->f_joint_;
    f_den_adj_ = m->f_den_adj_;
    f_mod_soft_ = m->f_mod_soft_;
    f_fail_track_ = m->f_fail_track_;
    rm_global_ = m->rm_global_;
    rm_tension_ = m->rm_tension_;
    rm_ucs_ = m->rm_ucs_;
    mb_ = m->mb_;
    s_ = m->s_;
    a_ = m->a_;
    rm_young_ = m->rm_young_;
    ep_crit_ = m->ep_crit_;
    sloss_ = m->sloss_;
    istenweak_ = m->istenweak_;
    sHP_ = m->sHP_;
    jHP_ = m->jHP_;
    zdensity_ = m->zdensity_;
    vsi_ = m->vsi_;
    pmax_ = m->pmax_;
    plungepmax_ = m->plungepmax_;
    trendpmax_ = m->trendpmax_;
    pmid_ = m->pmid_;
    plungepmid_ = m->plungepmid_;
    trendpmid_ = m->trendpmid_;
    pmin_ = m->pmin_;
    plungepmin_ = m->plungepmin_;
    trendpmin_ = m->trendpmin_;
    zsize_ = m->zsize_;
    denom1_ = m->denom1_;
    denom2_ = m->denom2_;
    bulkmax_ = m->bulkmax_;
    shearmax_ = m->shearmax_;
    sf1_ = m->sf1_;
    sf3_ = m->sf3_;
    mb12_ = m->mb12_;
    denini_ = m->denini_;
    isyield_ = m->isyield_;
    vsiextra_ = m->vsiextra_;
    vsiincr_ = m->vsiincr_;
    flag_ams_ = m->flag_ams_;
    flag_barton_ = m->flag_barton_;
    mbr_ = m->mbr_;
    ar_ = m->ar_;
    ar12_ = m->ar12_;
    sloss0_ = m->sloss0_;
    slossp_ = m->slossp_;
    vsitgtp_ = m->vsitgtp_;
    youngp_ = m->youngp_;
    et_plastic_ = m->et_plastic_;
    tTable_ = m->tTable_;
    minYoung_ = m->minYoung_;
}

void ModelQEDRA::zoneError(const State* state, const char* message)
{
    char text[200];
    std::snprintf(text, sizeof(text), "Zone ID %llu: %s",
                  static_cast<unsigned long long>(state->getZoneID()), message);
    throw std::runtime_error(text);
}

void ModelQEDRA::initialize(uint32 dim, State* state)
{
    ConstitutiveModel::initialize(dim, state);
    derived_ = false;
    try {
        initializeChecked(state);
    } catch (...) {
        // Not valid: the next step initialises, and reports the error, again.
        setValid(0);
        throw;
    }
}

void ModelQEDRA::initializeChecked(State* state)
{
    if (gsi_ < 0.0 || gsi_ > 100.0)
        zoneError(state, "GSI not in the range of 0 to 100.");
    // From this version on the sign of the target strain is dropped: -0.1 counts as 0.1. It has to
    // come before the comparison with the maximum.
    if (version() >= static_cast<std::int32_t>(fullRecordVersion_) && vsitgt_ < 0.0)
        vsitgt_ = -vsitgt_;
    if (vsitgt_ > vsimax_)
        zoneError(state, "in_bulking_targetvsi cannot be greater than "
                         "in_bulking_maxtotvsi.");
    if (ucsi_ <= 0.0 || mi_ <= 0.0 || youngi_ <= 0.0)
        zoneError(state, "in_stren_ucsi or in_stren_mi or in_mod_youngintact not "
                         "positive.");
    // A ratio of 0 is let through because it asks for the value derived from GSI below. At 0.5
    // denom1_ would be 0 and the bulk modulus infinite.
    if (poisson_ < 0.0 || poisson_ >= 0.5)
        zoneError(state, "invalid poisson.");
    // A cleared name leaves no table behind.
    iTension_ = tTable_.empty() ? nullptr : state->getTableIndexFromID(tTable_);
    // The rest concerns the zone as a whole and is done with its first sub-zone; the others stop
    // after the checks and the table lookup.
    if (state->sub_zone_ != 0)
        return;

    if (zsize_ <= 0.0) {
        const double v = state->getZoneVolume(false);
        if (v <= 0.0)
            zoneError(state, "zone volume not positive.");
        // The edge of a cube of the zone's volume: a volume of 8 gives 2. A positive size is kept
        // and not computed again.
        zsize_ = std::cbrt(v);
    }
    if (multecrit_ <= 0.0)
        zoneError(state, "in_weak_multecrit must be assigned a positive value.");
    // The plastic shear strain at which the softening is complete; larger zones get a smaller one.
    // GSI = 50, a multiplier of 1 and a size of 2 give 6.25 / 200 = 0.03125. At GSI = 100 the
    // formula gives 0, and the floor keeps the later division by it possible.
    ep_crit_ = std::max(1e-6, multecrit_ * (12.5 - 0.125 * gsi_) / (100.0 * zsize_));
    // The initial density is read once. parameterUpdate may later change the density of the zone,
    // and reading it again would apply the bulking twice.
    if (denini_ <= 0.0) {
        const double rho = state->getDensity();
        denini_ = rho;
        if (zdensity_ <= 0.0)
            zdensity_ = rho;
        if (rho <= 0.0)
            zoneError(state, "density is not positive.");
    }
    // A GSI of 60 gives 0.52 of the intact modulus, and a lower GSI gives less.
    rm_young_ = youngi_ * (0.02 + 1.0 / (1.0 + std::exp((60.0 - gsi_) / 11.0)));
    if (poisson_ == 0.0)
        poisson_ = 0.32 - 0.0015 * gsi_;
    // Young's modulus over denom1_ is the bulk modulus and over denom2_ the shear modulus. A GSI
    // of 50 gives a Poisson's ratio of 0.245 and so 1.53 and 2.49.
    denom1_ = 3.0 * (1.0 - 2.0 * poisson_);
    denom2_ = 2.0 * (1.0 + poisson_);
    if (!flag_ams_) {
        // The constant is exp(-20/3).
        a_ = 0.5 + (std::exp(-gsi_ / 15.0) - 0.0012726338013398079) / 6.0;
        // Together with a_ above, a GSI of 100 gives the intact rock: a = 0.5, mb = mi and s = 1.
        // At 50 they fall to about 0.168 mi and 0.0039, with a = 0.5057. With flag_ams_ set, the
        // three are taken as given.
        mb_ = mi_ * std::exp((gsi_ - 100.0) / 28.0);
        s_ = std::exp((gsi_ - 100.0) / 9.0);
    }
    // s may be 0, which means no strength without confinement, but mb divides in the tensile
    // strength below and must be positive.
    if (a_ <= 0.0 || mb_ <= 0.0 || s_ < 0.0)
        zoneError(state, "calc_stren_mb or calc_stren_s or calc_stren_a not "
                         "positive.");
    // With mb = 8, s = 1 and a = 0.5 this is 12 / sqrt(3) / 7.5, about 0.92 of ucsi_.
    rm_global_ = ucsi_ * ((mb_ + 4.0 * s_) - a_ * (mb_ - 8.0 * s_)) *
                 std::pow(mb_ / 4.0 + s_, a_ - 1.0) / (2.0 * (1.0 + a_) * (2.0 + a_));
    // The tension at which the bracket of the Hoek-Brown envelope reaches 0. The next line is the
    // envelope at zero confinement.
    rm_tension_ = s_ * ucsi_ / mb_;
    rm_ucs_ = ucsi_ * std::pow(s_, a_);
    young_ = rm_young_;
    if (rm_tension_ < tension_)
        tension_ = rm_tension_;
    if (minYoung_ > young_)
        zoneError(state, "the calculated initial Young's modulus is less than the "
                         "minimum Young's modulus.");

    // An imposed strength loss, taken over once.
    if (flag_barton_) {
        mb12_ = 0.1614 * std::exp(0.0836 * fricb_);
        ar12_ = 0.25 * vsitgt_ / twoThirds + 0.6;
        if (std::abs(sloss0_) > 1.0)
            zoneError(state, "in_weak_sloss should be in the range of -1 and 1 "
                             "when flag_weak_barton is on.");
        // slossp_ remembers the loss last taken over, so that initialising again does not undo
        // softening that has happened since.
        if (std::abs(sloss0_ - slossp_) > takeOverTolerance) {
            // Both inputs set the same softening state, so a new value of both at once is refused.
            if (std::abs(vsitgtp_ - vsitgt_) > takeOverTolerance)
                zoneError(state, "in_weak_sloss and in_bulking_targetvsi should "
                                 "not be initialized at the same time when flag_weak_barton "
                                 "is on.");
            slossp_ = sloss0_;
            // A positive factor is turned into plastic strain: 0.4 sets 0.6 of the critical
            // strain, from which parameterUpdate gets 0.4 back. A factor of 0 or below becomes a
            // target strain instead, -0.5 giving half of vsimax_, which the bulking step further
            // down then takes over.
            if (sloss0_ > 0.0)
                sHP_ = (1.0 - sloss0_) * ep_crit_;
            else
                vsitgt_ = -sloss0_ * vsimax_;
        }
    } else {
        if (sloss0_ > 1.0 || sloss0_ < 0.0)
            zoneError(state, "in_weak_sloss should be in the range of 0 and 1 "
                             "when flag_weak_barton is off.");
        if (std::abs(sloss0_ - slossp_) > takeOverTolerance) {
            slossp_ = sloss0_;
            sHP_ = (1.0 - sloss0_) * ep_crit_;
        }
    }
    // An imposed bulking, taken over once.
    if (std::abs(vsitgtp_ - vsitgt_) > takeOverTolerance) {
        // The offset is chosen so that the strain gathered so far plus the offset equals the
        // target. With 0.01 gathered and a target of 0.1 it is 0.09, and the sums in run go on
        // from 0.1.
        vsiextra_ = vsitgt_ - vsiincr_;
        vsi_ = vsitgt_;
        if (flag_barton_) {
            // A bulked rock has used up its softening: the plastic strain is raised to the
            // critical one at least, and the factor goes to the negative range that stands for
            // bulking.
            if (ep_crit_ > sHP_)
                sHP_ = ep_crit_;
            sloss_ = -vsitgt_ / vsimax_;
        }
        vsitgtp_ = vsitgt_;
    }
    parameterUpdate(state);
}

void ModelQEDRA::parameterUpdate(State* state)
{
    // The strength-loss factor.
    const auto bulkingLoss = [this](bool zeroAtZero) {
        // Bulking gives a factor from 0 down to -1: a strain of 0.2 with a maximum of 0.5 gives
        // -0.4. Compaction gives 0.
        const double y = -vsi_ / vsimax_;
        return (zeroAtZero ? y >= 0.0 : y > 0.0) ? 0.0 : std::max(y, -1.0);
    };
    if (!flag_barton_) {
        // The factor is 1 for unsoftened rock and 0 from the critical plastic strain on.
        sloss_ = std::clamp(1.0 - sHP_ / ep_crit_, 0.0, 1.0);
    } else if (vsitgt_ == 0.0 && sloss_ > 0.0) {
        // With flag_barton_ the loss has two stages, softening from 1 to 0 and then bulking from 0
        // to -1. The branch depends on the factor of the previous call, so a rock that has left
        // the first stage stays in the second.
        const double x = 1.0 - sHP_ / ep_crit_;
        sloss_ = x > 0.0 ? std::min(x, 1.0) : bulkingLoss(true);
    } else {
        sloss_ = bulkingLoss(false);
    }

    // The Young's modulus, softened with bulking between the rock mass's at no bulking and
    // E025 at a volumetric strain of 0.25.
    if (!f_mod_soft_) {
        // Without modulus softening the modulus of the previous update is kept, also after
        // initializeChecked has put the rock-mass value into young_.
        if (youngp_ > 0.0)
            young_ = youngp_;
    } else if (vsi_ > 0.0) {
        const double v = std::min(vsimax_, vsi_);
        // Below a strain of 0.25 the curve is taken at 0.25 as the end point of the interpolation;
        // above it, at the strain itself.
        const double w = std::max(0.25, v);
        const double e025 =
            std::max(minYoung_, 6894.0 * (0.6 * 1110.5 * std::pow(w, -2.574) +
                                          0.1316 * std::pow(w, -2.145) * ucsi_ / 6894.0 -
                                          981.14 * std::pow(w, -2.318)));
        if (e025 <= 0.0)
            zoneError(state, "calculated tanmod025 <= 0 with current combination "
                             "of current parameters.");
        // The interpolation is linear in the logarithm: with 1e10 for the rock mass and 1e8 for
        // e025, a strain of 0.125 gives 1e9. The logarithm needs e025 positive, hence the check
        // before it.
        const double e =
            v < 0.25 ? e025 * std::pow(10.0, (1.0 - 4.0 * v) * std::log10(rm_young_ / e025)) : e025;
        young_ = std::min(rm_young_, e);
    }

    bulk_ = young_ / denom1_;
    shear_ = young_ / denom2_;
    // Doubling the maxima leaves room, so that a small rise is not reported each time: after K =
    // 10 the next report for K comes above 20.
    if (bulk_ > bulkmax_ || shear_ > shearmax_) {
        bulkmax_ = std::max(2.0 * bulk_, bulkmax_);
        shearmax_ = std::max(2.0 * shear_, shearmax_);
        state->modulus_changed_ = true;
    }
    youngp_ = young_;

    if (f_den_adj_) {
        if (state->isLarge())
            throw std::runtime_error("QEDRA model must not be in large-strain mode.");
        // The mass is spread over the bulked volume: 2700 at a strain of 0.35 becomes 2000. The
        // strain counts up to vsimax_, compaction does not raise the density, and the result is at
        // least 1.
        double rho = denini_;
        if (vsi_ >= vsimax_)
            rho = denini_ / (1.0 + vsimax_);
        else if (vsi_ > 0.0)
            rho = denini_ / (1.0 + vsi_);
        rho = std::max(1.0, rho);
        // The state is told only of a real change, not at every step.
        if (std::abs(rho - zdensity_) > takeOverTolerance) {
            zdensity_ = rho;
            state->setDensity(rho);
        }
    }

    if (iTension_) {
        const double t = state->getYFromX(iTension_, et_plastic_);
        // The table can only lower the tensile strength, so a strength once lost does not return
        // where the table rises again. Negative table values count as 0.
        tension_ = std::min(std::max(0.0, t), tension_);
    }
}

void ModelQEDRA::get_coh_fric_for_Calculation(const double& s3)
{
    // The line is drawn through two points of the envelope 10 stress units apart, so it follows
    // the local slope at the confinement s3.
    const double s3b = s3 + 10.0;
    double u1 = hoekBrown(s3, ucsi_, mb_, s_, a_);
    double u2 = hoekBrown(s3b, ucsi_, mb_, s_, a_);
    if (sloss_ < 1.0) {
        double t;
        if (flag_barton_) {
            const double amax = 0.25 * vsimax_ / twoThirds + 0.6;
            // The residual envelope, and the bulked one without tensile strength.
            const double la1 = std::min(u1, hoekBrown(s3, ucsi_, mb12_, 0.0001, 0.6));
            const double la2 = std::min(u2, hoekBrown(s3b, ucsi_, mb12_, 0.0001, 0.6));
            const double lb1 = std::min(u1, hoekBrown(s3, ucsi_, mb12_, 0.0, amax));
            const double lb2 = std::min(u2, hoekBrown(s3b, ucsi_, mb12_, 0.0, amax));
            double r1 = la1, r2 = la2;
            // Beyond this confinement the bracket m x / sci exceeds 1, and the larger exponent of
            // the bulked envelope would put it above the residual one. Taking the larger of the
            // two keeps bulking from adding strength.
            if (s3 > ucsi_ / mb12_) {
                r1 = std::max(la1, lb1);
                r2 = std::max(la2, lb2);
            }
            const double t0 = ucsi_ * 0.0001 / mb12_;
            if (sloss_ > 0.0) {
                // The factor moves the strength between three envelopes: the peak at 1, the
                // residual at 0 and the bulked one at -1. At 0.25 a quarter of the difference
                // between peak and residual is left; at -0.4 the other branch keeps 0.6 of that
                // between residual and bulked. The tensile strength follows, reaching 0 at -1.
                u1 = r1 + (u1 - r1) * sloss_;
                u2 = r2 + (u2 - r2) * sloss_;
                t = t0 + (rm_tension_ - t0) * sloss_;
            } else {
                u1 = lb1 + (r1 - lb1) * (1.0 + sloss_);
                u2 = lb2 + (r2 - lb2) * (1.0 + sloss_);
                t = t0 * (1.0 + sloss_);
            }
        } else {
            // With s = 0 the residual envelope has no strength at zero confinement, and the
            // tensile strength therefore goes to 0 with the factor.
            const double m1 = std::min(u1, hoekBrown(s3, ucsi_, mbr_, 0.0, ar_));
            const double m2 = std::min(u2, hoekBrown(s3b, ucsi_, mbr_, 0.0, ar_));
            const double f = std::max(0.0, sloss_);
            u1 = m1 + (u1 - m1) * f;
            u2 = m2 + (u2 - m2) * f;
            t = f * rm_tension_;
        }
        // The tensile strength only falls here, so a later rise of the factor does not give it
        // back.
        if (tension_ > t)
            tension_ = t;
    }

    double n = (u2 - u1) / 10.0;
    if (n < 0.0) {
        n = 0.0;
        friction_ = 0.0;
    } else if (n < maxSlope) {
        // The slope is N_phi = (1 + sin phi) / (1 - sin phi), solved for the angle: 3 gives 30
        // degrees. A slope below 1 would give a negative angle and is taken as 0.
        friction_ = std::max(0.0, std::asin((n - 1.0) / (n + 1.0)) * raddeg);
    } else {
        // Steeper than 89 degrees: the angle stays, the cohesion takes the capped slope.
        n = maxSlope;
    }
    // The line meets zero confinement at 2 c sqrt(N_phi). With u1 = 40, s3 = 5 and a slope of 4
    // that is 20, so the cohesion is 5. A falling envelope leaves neither friction nor cohesion.
    cohesion_ = n > 0.0 ? std::max(0.0, u1 - s3 * n) / (2.0 * std::sqrt(n)) : 0.0;
    if (friction_ > 0.0)
        tension_ = std::min(cohesion_ / std::tan(friction_ * degrad), tension_);
}

double ModelQEDRA::dilation(double s3) const
{
    // The bulking as a share of the bulked volume: a strain of 0.25 gives 0.2. Both branches below
    // give 10 degrees at 0.15, so the angle has no jump there.
    const double g = vsi_ / (1.0 + vsi_);
    const double psi0 = g < 0.15 ? 20.0 / std::pow(1.0 + g / 0.06260391952, 0.566943785)
                                 : 14.0 - 26.666666666666668 * g;
    // The cap stands in for an infinite ratio at zero confinement and makes the logarithm 3 at
    // most. At a tenth of ucsi_ the factor is 1; above ucsi_ it is negative, and run raises the
    // result to 0.
    const double r = s3 > 0.0 ? std::min(1000.0, ucsi_ / s3) : 1000.0;
    return psi0 * std::log10(r);
}

bool ModelQEDRA::recordYieldingPrincipleStresses(const DVect3& prin, SymTensorInfo& info)
{
    // Tension is positive here, so pmin_ is the most compressive stress. run calls this after the
    // return, so the stresses recorded are the corrected ones.
    pmin_ = prin.x();
    pmid_ = prin.y();
    pmax_ = prin.z();
    const Axes3D& axes = info.getAxes();
    double* const trends[] = {&trendpmin_, &trendpmid_, &trendpmax_};
    double* const plunges[] = {&plungepmin_, &plungepmid_, &plungepmax_};
    for (unsigned i = 0; i < 3; ++i) {
        const Orientation3 o = axes.getOrientation(i);
        *trends[i] = o.getAzimuthFromNorm() * raddeg;
        *plunges[i] = o.getPlungeFromNorm() * raddeg;
    }
    return true;
}

void ModelQEDRA::run(uint32 dim, State* state)
{
    ConstitutiveModel::run(dim, state);
    const double dV = state->getSubZoneVolume();
    // The sums over the sub-zones, each weighted with volume: 0 plastic shear strain of the solid,
    // 1 that of the joints, 2 volumetric strain, 3 volume failing in tension, 4 plastic tensile
    // strain. They need the sub-zones in order, from the first to the last.
    double* const w = state->working_;
    const bool first = state->sub_zone_ == 0;
    const bool last = state->sub_zone_ + 1 == state->total_sub_zones_;

    // The strength of the step, from the zone's confinement (compression positive).
    if (first) {
        w[0] = w[2] = w[3] = w[4] = 0.0;
        // The largest principal stress is the least compressive one: -2e6 is a confinement of 2e6,
        // and a tensile one counts as 0. It is read before elasticTrial, and the strength found
        // from it serves all sub-zones of the step.
        const double top = state->getEffectiveZoneStress().getEigenInfo().z();
        const double s3 = top > 0.0 ? 0.0 : -top;
        get_coh_fric_for_Calculation(s3);
        double psi = 0.0;
        // Rock at its maximum bulking dilates no further. Below that, a negative in_dilation_ asks
        // for the angle from the confinement.
        if (vsimax_ > vsi_)
            psi = in_dilation_ >= 0.0 ? in_dilation_ : dilation(s3);
        dilation_ = std::min(std::max(0.0, psi), friction_);
    }

    state->state_ = nowToPast(state->state_);
    w[2] += state->stnE_.trace() * dV;
    // Only the first and the last sub-zone change what the constants depend on: the others
    // would derive the same constants again.
    const DerivedFrom from{cohesion_,
                           friction_,
                           dilation_,
                           tension_,
                           bulk_,
                           shear_,
                           static_cast<double>(state->condition_)};
    // Whatever the constants depend on must be part of this comparison; an input left out could
    // change without the constants following.
    if (!derived_ || from != derivedFrom_) {
        ModelMohr::updateParameters(false, &sf1_, &sf3_, state);
        derivedFrom_ = {cohesion_,
                        friction_,
                        dilation_,
                        tension_,
                        bulk_,
                        shear_,
                        static_cast<double>(state->condition_)};
        derived_ = true;
    }
    ModelElastic::elasticTrial(state);
    state->viscous_ = true;
    if (!canFail())
        return;

    // The solid.
    uint32 iPlasticity = 0;
    // Spares the principal stresses of a sub-zone that is clearly elastic. The sums and the joints
    // below are still dealt with.
    if (!surelyElastic(state->stnS_)) {
        SymTensorInfo info;
        DVect3 prin = state->stnS_.getEigenInfo(&info);
        double fs = 0.0, ft = 0.0;
        iPlasticity = returnGeneral(state, &prin, &fs, &ft);
        if (iPlasticity != 0) {
            // The stresses and directions are recorded at the first yielding only, and isyield_ is
            // saved with the model so that a restored one does not record them again.
            if (f_fail_track_ && !isyield_) {
                recordYieldingPrincipleStresses(prin, info);
                isyield_ = true;
            }
            state->viscous_ = false;
            state->stnS_ = info.resolve(prin);
            if (iPlasticity == 1) {
                // The principal plastic strains are d1, 0 and d3. The measure is the square root
                // of J2 of their deviator: 0.003 and -0.003 give 0.003.
                const double d1 = fs * sf1_, d3 = fs * sf3_;
                const double dm = (d1 + d3) / 3.0;
                w[0] +=
                    std::sqrt(0.5 * ((d1 - dm) * (d1 - dm) + dm * dm + (d3 - dm) * (d3 - dm))) * dV;
            } else {
                w[4] += std::abs(ft) / e1_ * dV;
                w[3] += dV;
            }
        }
    }

    const double k = last ? zoneAverageFactor(*state) : 0.0;
    if (last) {
        // The largest average of the tensile failure in any step so far; it does not fall when
        // later steps stay below it.
        istenweak_ = std::max(w[3] * k, istenweak_);
        sHP_ += w[0] * k;
        et_plastic_ += w[4] * k;
        vsiincr_ += w[2] * k;
        // vsiextra_ carries the imposed part of the bulking. The sum has to be ready before
        // parameterUpdate, which derives the strength loss, modulus and density from it.
        vsi_ = vsiincr_ + vsiextra_;
        parameterUpdate(state);
    }

    if (!f_joint_)
        return;
    // The joints.
    const auto old = static_cast<std::uint32_t>(state->state_);
    // The bits 0x10 and 0x20 are cleared and moved two places up, where they join those already
    // set: 0x10 becomes 0x40.
    state->state_ = (old & 0xFFFFFFCFu) | ((old & 0x30u) << 2);
    uint32 jPlasticity = 0;
    if (first)
        w[1] = 0.0;
    updateJointParameters(true);
    const Axes3D axes = Axes3D::make(DVect3(normX_, normY_, normZ_), true, 0.0);
    // The joints see the stress the solid has been returned to, not the elastic trial.
    stressToLocal(state, axes);
    dsp11_ = dsp33_ = dsp13_ = dsp23_ = 0.0;
    // Compression is negative and so adds strength: with qphi_ = 0.5, sig_ = -4, tau_ = 5 and a
    // cohesion of 2 the value is 1, and the joint slips.
    const double fsj = qphi_ * sig_ + tau_ - jCohesion_;
    const double ftj = sig_ - jTension_;
    // Where both limits are passed, the scaled shear value decides which return applies; a tie
    // goes to shear.
    if (fsj > 0.0 && fsj / jrc_ >= ftj)
        shearCorrectionJoint(state, &jPlasticity, fsj);
    else if (ftj > 0.0 && ftj >= fsj / jrc_)
        tensionCorrectionJoint(state, &jPlasticity, ftj);
    apexCorrectionJoint(state, &jPlasticity);
    // Slip is counted from the excess before the correction; the root adds the part due to the
    // joint's dilation.
    if (jPlasticity == 1)
        w[1] += fsj * jc1_ * std::sqrt(1.0 + qpsi_ * qpsi_ / 3.0) * dV;
    if (last)
        jHP_ += w[1] * k;
    // The stress is turned back only if a joint correction changed it.
    if (jPlasticity != 0) {
        state->viscous_ = false;
        stressToGlobal(state, axes);
    }
}

void ModelQEDRA::addToStorage(ModelVector* vector, int index)
{
    vector->addToStorage(*this, index);
}

} // namespace models
