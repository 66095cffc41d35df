// Single-point tests of "qedra" against closed forms of its laws: the rock-mass constants from
// GSI, the first yield of triaxial compression on the Hoek-Brown envelope (and on the residual
// line after full softening), the 89 degree cap of the fitted friction, the dilation, the
// imposed strength loss and bulking, the density, the first-failure record, the joints, the
// zone averages over sub-zones, the messages, the save record and the copy. Tension positive.
#include "models/qedra/modelqedra.h"

#include "matlawutil/host/allocations.h"
#include "matlawutil/host/elementhost.h"
#include "matlawutil/host/modelcard.h"

#include "models/src/tests/hoststeps.h"

#include "models/ubiquitous/modelubiquitous.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace qedra_test {
namespace {

using namespace models::test;
using models::ModelQEDRA;
using models::uint32;

// Radians in one degree: angles are multiplied by it before a sine or tangent, and a result of
// asin is divided by it to compare with properties kept in degrees.
constexpr double deg = 0.017453292519943295;

// The 1-based index of a property by its name without the list's leading blank.
uint32 indexOf(const std::string& name)
{
    const std::vector<std::string> names = splitNames(ModelQEDRA().getProperties());
    for (std::size_t i = 0; i < names.size(); ++i) {
        std::string n = names[i];
        // The list mixes "name, name" and "name,name", so a blank may or may not be there. One
        // leading blank is removed at most.
        if (!n.empty() && n[0] == ' ')
            n.erase(0, 1);
        if (n == name)
            return static_cast<uint32>(i + 1);
    }
    throw std::invalid_argument("no qedra property " + name);
}

// Goes through setProperty by index, as a host would. A nonzero restore marks the value as coming
// from a saved state; PlaneProperties uses it to set the dip without moving the normal.
void put(ElementHost& h, const std::string& name, const base::Property& v, uint32 restore = 0)
{
    h.model().setProperty(indexOf(name), v, restore);
}

base::Property prop(const ElementHost& h, const std::string& name)
{
    return h.model().getProperty(indexOf(name));
}

double val(const ElementHost& h, const std::string& name)
{
    return prop(h, name).to<double>();
}

// The intact rock of most tests: sci 100 MPa, mi 12, Ei 20 GPa, GSI 60, multiplier 1, density
// 2500, zone volume 8 (size 2).
struct Rock {
    // Stresses and moduli are in Pa, so 100e6 is 100 MPa. Aggregate initialisation such as {50,
    // 100e6, 12, 20e9, 1} relies on this order of the fields.
    double gsi = 60, ucsi = 100e6, mi = 12, youngi = 20e9, multecrit = 1;
};

// Gives the host all that the model's initialisation insists on. It has to run before the first
// step or initialize(), and tests that need other values overwrite them after it.
void setRock(ElementHost& h, const Rock& r = {})
{
    put(h, "in_stren_gsi", r.gsi);
    put(h, "in_stren_ucsi", r.ucsi);
    put(h, "in_stren_mi", r.mi);
    put(h, "in_mod_youngintact", r.youngi);
    put(h, "in_weak_multecrit", r.multecrit);
    // Density and volume belong to the zone and not to the model, yet initialisation throws when
    // either is not positive.
    h.zone().density = 2500;
    // The volume is split evenly, so the sub-zones sum to 8 however many the host has: one of 8,
    // or five of 1.6.
    h.zone().subZoneVolumes.assign(h.subZones(), 8.0 / h.subZones());
}

// The Hoek-Brown constants of GSI.
struct HoekBrown {
    double mb, s, a;
};

// For GSI 60 and mi 12: mb = 12 exp(-40/28) = 2.876, s = exp(-40/9) = 0.01174 and a = 0.5 +
// (exp(-4) - exp(-6.67)) / 6 = 0.5028. At GSI 100 both exponents of mb and s are zero and the two
// terms of a cancel, which leaves mi, 1 and 0.5.
HoekBrown hoekBrownOf(const Rock& r)
{
    return {r.mi * std::exp((r.gsi - 100) / 28), std::exp((r.gsi - 100) / 9),
            0.5 + (std::exp(-r.gsi / 15) - std::exp(-20.0 / 3)) / 6};
}

// sigma1 at yield under the confinement s3 (compression positive).
double peak(const Rock& r, double s3)
{
    // The constants come from the test's own closed form and not from the model's properties, so
    // an error in the model's constants shows up here too. For the default rock without
    // confinement the result is ucsi s^a, about 10.7 MPa.
    const HoekBrown c = hoekBrownOf(r);
    return s3 + r.ucsi * std::pow(c.mb * s3 / r.ucsi + c.s, c.a);
}

// Runs one step without strain, which is enough to trigger the initialisation and its checks.
// Success gives a text as well, so that valid and invalid cases can share one table. Only
// runtime_error is turned into text; another exception type leaves the function and fails the
// test.
std::string failure(ElementHost& h)
{
    try {
        h.step(SymTensor());
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "no error";
}

// Axial compression at the confinement s3: the lateral stresses held at -s3, the zone's
// confinement for the fit the same; one record per step.
std::vector<PathRecord> triaxial(ElementHost& h, double s3, unsigned steps, double de = -2e-5)
{
    // The envelope is fitted at the zone's confinement, which the host holds apart from the
    // stress. Both have to be set, or the fitted line would belong to another confinement than the
    // one loaded.
    h.zone().effectiveZoneStress = SymTensor(-s3, -s3, -s3);
    h.setStress(SymTensor(-s3, -s3, -s3));
    // The axial direction is driven by strain and the two lateral ones by stress: C22 and C33
    // select the components whose targets are the given -s3. With tension positive, a negative de
    // compresses.
    const PathStep path[] = {{SymTensor(de, 0, 0), steps, C22 | C33, SymTensor(0, -s3, -s3)}};
    return h.run(path);
}

TEST(Qedra, Card)
{
    ModelCard card{
        "qedra",
        "Kelvor Model for Advanced Strain Softening",
        "emer_mod_bulk, emer_mod_shear, emer_mod_young, calc_mod_poisson,emer_stren_mccoh, "
        "emer_stren_mcfric, emer_bulking_mcdil, emer_stren_tension, flag_weak_tencut,in_uj_jcoh, "
        "in_uj_jfric, in_uj_jdil, in_uj_jten,in_uj_jdip, in_uj_jddirection, in_uj_jnx, "
        "in_uj_jny, in_uj_jnz,in_stren_gsi, in_stren_ucsi, in_stren_mi, "
        "in_mod_youngintact,flag_weak_barton, in_weak_phib, in_weak_multecrit,in_bulking_dil, "
        "in_bulking_targetvsi, in_bulking_maxtotvsi,flag_uj_usejoints, flag_bulking_denadj, "
        "flag_bulking_modsoft, flag_sfail_failtrack,calc_stren_global, calc_stren_tension, "
        "calc_stren_ucsrm, calc_stren_mb, calc_stren_s, calc_stren_a,calc_mod_youngrm, "
        "calc_weak_ecrit,emer_weak_sloss, emer_weak_esplastic, emer_uj_esplastic, "
        "emer_weak_istenweak,emer_bulking_den, emer_bulking_totvsi, in_bulking_den,"
        "emer_sfail_pmax, emer_sfail_plungepmax, emer_sfail_trendpmax,emer_sfail_pmid, "
        "emer_sfail_plungepmid, emer_sfail_trendpmid,emer_sfail_pmin, emer_sfail_plungepmin, "
        "emer_sfail_trendpmin,calc_weak_zsize, flag_stren_mod, in_weak_chmbr, "
        "in_weak_char,version,emer_weak_etplastic, in_weak_tabletension, "
        "in_weak_sloss,in_mod_minyoungrm",
        "shear-n,tension-n,shear-p,tension-p,j-shear-n,j-tension-n,j-shear-p,j-tension-p",
        IsOriented | StrengthStressRatio,
        0.0};
    // The scaling of "ubiquitous-joint" stays, although the model reports none.
    card.scalesAnyway = true;
    expectModelCard(ModelQEDRA(), card);
    // Pins the count that the loops up to 65 below rely on. A property added to the list without
    // extending those loops fails here.
    EXPECT_EQ(splitNames(card.properties).size(), 65u);
    EXPECT_EQ(ModelQEDRA().option(), 8);
    const ModelQEDRA original;
    // A copy (as the prototype vector makes) keeps the option of the original.
    EXPECT_EQ(ModelQEDRA(original).option(), 8);

    // Kinds, defaults, read-only and advanced sets of all 65.
    const std::set<uint32> bools = {9, 23, 29, 30, 31, 32, 58};
    // The gap at 36 to 38 is calc_stren_mb, calc_stren_s and calc_stren_a, which can be given by
    // the user when flag_stren_mod is on. Read-only is what the model reports about a property;
    // setProperty still stores such a value, as the loop further down shows.
    const std::set<uint32> readOnly = {33, 34, 35, 39, 40, 44, 45, 46, 47, 48,
                                       49, 50, 51, 52, 53, 54, 55, 56, 57, 61};
    const ModelQEDRA m;
    for (uint32 i = 1; i <= 65; ++i) {
        const base::Property p = m.getProperty(i);
        const base::Property::Type want = bools.count(i) ? base::Property::Bool
                                          : i == 61      ? base::Property::Int
                                          : i == 63      ? base::Property::String
                                                         : base::Property::Double;
        EXPECT_EQ(p.type(), want) << "index " << i;
        EXPECT_EQ(m.isPropertyReadOnly(i), readOnly.count(i) == 1) << "index " << i;
        EXPECT_EQ(m.isPropertyAdvanced(i), i >= 23 && i <= 32) << "index " << i;
    }
    struct Default {
        const char* name;
        base::Property value;
    };
    // Read from a model that has not been initialised. The values that initialisation derives or
    // lowers, such as calc_mod_poisson and emer_stren_tension, therefore still show their starting
    // values.
    const Default defaults[] = {
        {"emer_stren_tension", 1e20},
        {"flag_weak_tencut", true},
        {"in_weak_phib", 30.0},
        {"in_bulking_dil", 10.0},
        {"in_bulking_maxtotvsi", 2.0 / 3},
        {"flag_bulking_modsoft", true},
        {"flag_sfail_failtrack", true},
        {"flag_weak_barton", true},
        {"emer_weak_sloss", 1.0},
        {"in_weak_chmbr", 4.33},
        {"in_weak_char", 1.0},
        {"in_weak_sloss", 1.0},
        {"in_mod_minyoungrm", 1e8},
        {"version", 2410291ll},
        {"flag_uj_usejoints", false},
        {"in_weak_tabletension", std::string()},
        {"calc_mod_poisson", 0.0},
        {"flag_stren_mod", false},
    };
    ElementHost h{ModelQEDRA()};
    for (const Default& d : defaults)
        EXPECT_EQ(prop(h, d.name), d.value) << d.name;

    // Every Double but the plane's reads back as set, and survives a copy.
    ModelQEDRA& q = dynamic_cast<ModelQEDRA&>(h.model());
    // Each property gets a value of its own, 1000 + index, so two fields swapped in the setter,
    // the getter or the copy would be noticed. Indices 14 to 18 describe one plane and change each
    // other, so they cannot hold independent values.
    for (uint32 i = 1; i <= 65; ++i) {
        if (m.getProperty(i).type() == base::Property::Double && (i < 14 || i > 18))
            q.setProperty(i, 1000.0 + i, 0);
    }
    // The loop above touches Double properties only, so one string and one flag stand for the
    // other kinds in the copy. Flag 30 is set to true because a fresh model does not have it on by
    // default only if the copy carried it over.
    q.setProperty(63, std::string("t"), 0);
    q.setProperty(30, true, 0);
    ModelQEDRA c;
    c.copy(&q);
    for (uint32 i = 1; i <= 65; ++i) {
        if (m.getProperty(i).type() != base::Property::Double || (i >= 14 && i <= 18))
            continue;
        EXPECT_EQ(q.getProperty(i).to<double>(), 1000.0 + i) << "index " << i;
        // The current Young's modulus is derived again.
        if (i != 3) {
            EXPECT_EQ(c.getProperty(i).to<double>(), 1000.0 + i) << "copy, index " << i;
        }
    }
    EXPECT_EQ(c.getProperty(63), base::Property(std::string("t")));
    EXPECT_EQ(c.getProperty(30), base::Property(true));
}

TEST(Qedra, PlaneProperties)
{
    // Dip and dip direction move the normal unless restoring; a normal component moves dip and
    // dip direction.
    ElementHost h{ModelQEDRA()};
    // The dip direction is measured from y towards x: at 90 degrees the normal is (sin dip, 0, cos
    // dip), so a dip of 30 gives (0.5, 0, 0.866).
    put(h, "in_uj_jddirection", 90.0);
    put(h, "in_uj_jdip", 30.0);
    EXPECT_NEAR(val(h, "in_uj_jnx"), std::sin(30 * deg), 1e-15);
    EXPECT_NEAR(val(h, "in_uj_jny"), 0.0, 1e-15);
    EXPECT_NEAR(val(h, "in_uj_jnz"), std::cos(30 * deg), 1e-15);
    // With restore set the dip is stored alone. The normal still belongs to 30 degrees, since a
    // restored state brings its normal components itself.
    put(h, "in_uj_jdip", 60.0, 1);
    EXPECT_EQ(val(h, "in_uj_jdip"), 60.0);
    EXPECT_NEAR(val(h, "in_uj_jnz"), std::cos(30 * deg), 1e-15);
    // Normal components update the angles even while restoring. With x cleared the normal is (0,
    // 0, 0.866), which is a horizontal plane, so the stored dip of 60 becomes 0.
    put(h, "in_uj_jnx", 0.0, 1);
    EXPECT_NEAR(val(h, "in_uj_jdip"), 0.0, 1e-12);
}

TEST(Qedra, Messages)
{
    // The setter receives the whole host because some cases change the zone's volume, density or
    // large-strain flag and not a property.
    struct Case {
        const char* what;
        std::function<void(ElementHost&)> set;
        const char* text;
    };
    const auto rock = [](ElementHost& h) { setRock(h); };
    const Case cases[] = {
        {"fresh object", [](ElementHost&) {},
         "Zone ID 7: in_stren_ucsi or in_stren_mi or in_mod_youngintact not positive."},
        {"valid rock", rock, "no error"},
        {"GSI above 100", [&](ElementHost& h) { rock(h), put(h, "in_stren_gsi", 100.5); },
         "Zone ID 7: GSI not in the range of 0 to 100."},
        {"GSI below 0", [&](ElementHost& h) { rock(h), put(h, "in_stren_gsi", -1.0); },
         "Zone ID 7: GSI not in the range of 0 to 100."},
        {"target above maximum",
         [&](ElementHost& h) { rock(h), put(h, "in_bulking_targetvsi", 0.7); },
         "Zone ID 7: in_bulking_targetvsi cannot be greater than in_bulking_maxtotvsi."},
        {"negative target taken as magnitude",
         [&](ElementHost& h) { rock(h), put(h, "in_bulking_targetvsi", -0.7); },
         "Zone ID 7: in_bulking_targetvsi cannot be greater than in_bulking_maxtotvsi."},
        {"no modulus", [&](ElementHost& h) { rock(h), put(h, "in_mod_youngintact", 0.0); },
         "Zone ID 7: in_stren_ucsi or in_stren_mi or in_mod_youngintact not positive."},
        {"poisson 0.5", [&](ElementHost& h) { rock(h), put(h, "calc_mod_poisson", 0.5); },
         "Zone ID 7: invalid poisson."},
        {"negative poisson", [&](ElementHost& h) { rock(h), put(h, "calc_mod_poisson", -0.1); },
         "Zone ID 7: invalid poisson."},
        {"no zone volume", [&](ElementHost& h) { rock(h), h.zone().subZoneVolumes = {0.0}; },
         "Zone ID 7: zone volume not positive."},
        {"no multiplier", [&](ElementHost& h) { rock(h), put(h, "in_weak_multecrit", 0.0); },
         "Zone ID 7: in_weak_multecrit must be assigned a positive value."},
        {"no density", [&](ElementHost& h) { rock(h), h.zone().density = 0; },
         "Zone ID 7: density is not positive."},
        {"given mb 0",
         [&](ElementHost& h) {
             // With flag_stren_mod on the three constants are taken as given and not derived from
             // GSI. The mb left out here stays at zero and stops the initialisation.
             rock(h), put(h, "flag_stren_mod", true), put(h, "calc_stren_s", 1.0),
                 put(h, "calc_stren_a", 0.5);
         },
         "Zone ID 7: calc_stren_mb or calc_stren_s or calc_stren_a not positive."},
        {"given s 0 is accepted",
         [&](ElementHost& h) {
             // Here s is the one left at zero. The friction test below depends on this being
             // accepted, as it runs with s = 0.
             rock(h), put(h, "flag_stren_mod", true), put(h, "calc_stren_mb", 2.0),
                 put(h, "calc_stren_a", 0.5);
         },
         "no error"},
        {"minimum modulus", [&](ElementHost& h) { rock(h), put(h, "in_mod_minyoungrm", 1e11); },
         "Zone ID 7: the calculated initial Young's modulus is less than the minimum Young's "
         "modulus."},
        {"loss beyond -1 with Barton",
         [&](ElementHost& h) { rock(h), put(h, "in_weak_sloss", -1.5); },
         "Zone ID 7: in_weak_sloss should be in the range of -1 and 1 when flag_weak_barton is "
         "on."},
        {"negative loss without Barton",
         [&](ElementHost& h) {
             // The lower limit depends on the Barton option: -0.5 is refused here, while
             // ImposedStrengthLossAndBulking uses the same value with the option on.
             rock(h), put(h, "flag_weak_barton", false), put(h, "in_weak_sloss", -0.5);
         },
         "Zone ID 7: in_weak_sloss should be in the range of 0 and 1 when flag_weak_barton is "
         "off."},
        {"loss and target at once",
         [&](ElementHost& h) {
             // Each of the two is valid alone. With the Barton option each one determines the
             // other, so giving both would impose the state twice.
             rock(h), put(h, "in_weak_sloss", 0.5), put(h, "in_bulking_targetvsi", 0.1);
         },
         "Zone ID 7: in_weak_sloss and in_bulking_targetvsi should not be initialized at the "
         "same time when flag_weak_barton is on."},
        {"density adjustment in large strain",
         [&](ElementHost& h) {
             // The only message in the table without the zone's identifier in front.
             rock(h), put(h, "flag_bulking_denadj", true), h.zone().large = true;
         },
         "QEDRA model must not be in large-strain mode."},
    };
    for (const Case& c : cases) {
        ElementHost h{ModelQEDRA()};
        // A fixed identifier, so that the expected texts can be compared in full.
        h.zone().zoneID = 7;
        c.set(h);
        EXPECT_EQ(failure(h), c.text) << c.what;
        // A failed initialisation is not taken as done: the next step fails again.
        EXPECT_EQ(failure(h), c.text) << c.what << ", second step";
    }
    // The zone's identifier in full.
    ElementHost h{ModelQEDRA()};
    // The largest 64-bit unsigned value. A signed type on the way to the text would print -1, and
    // a double would round it to 18446744073709551616.
    h.zone().zoneID = 18446744073709551615ull;
    EXPECT_EQ(failure(h), "Zone ID 18446744073709551615: in_stren_ucsi or in_stren_mi or "
                          "in_mod_youngintact not positive.");
}

TEST(Qedra, RockMassConstants)
{
    struct Case {
        Rock rock;
        double poisson; // 0: derived
        double expectPoisson;
        double expectCrit;
    };
    // The derived Poisson's ratio falls linearly as 0.32 - 0.0015 GSI, from 0.32 at GSI 0 to 0.17
    // at GSI 100. The critical strain is the multiplier times (12.5 - 0.125 GSI) / (100 x zone
    // size), so a multiplier of 4 turns 0.03125 into 0.125.
    const Case cases[] = {
        // GSI 50: v = 0.32 - 0.075; ep_crit = 1 (12.5 - 6.25) / (100 x 2).
        {{50, 100e6, 12, 20e9, 1}, 0.0, 0.245, 0.03125},
        {{50, 100e6, 12, 20e9, 4}, 0.3, 0.3, 0.125},
        // GSI 100: s = 1, a = 1/2, mb = mi; no critical strain, but at least 1e-6.
        {{100, 80e6, 7, 30e9, 1}, 0.0, 0.17, 1e-6},
        {{0, 100e6, 12, 20e9, 1}, 0.0, 0.32, 0.0625},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rock.gsi);
        ElementHost h{ModelQEDRA()};
        setRock(h, c.rock);
        put(h, "calc_mod_poisson", c.poisson);
        h.initialize();
        const HoekBrown hb = hoekBrownOf(c.rock);
        // The rock mass keeps a share of the intact modulus that grows with GSI: at GSI 60 it is
        // 0.02 + 1/2 = 0.52, which makes 10.4 GPa out of 20 GPa; at GSI 100 it is about 0.994.
        const double e = c.rock.youngi * (0.02 + 1 / (1 + std::exp((60 - c.rock.gsi) / 11)));
        EXPECT_NEAR(val(h, "calc_mod_poisson"), c.expectPoisson, 1e-15);
        EXPECT_NEAR(val(h, "calc_stren_mb"), hb.mb, 1e-14 * hb.mb);
        EXPECT_NEAR(val(h, "calc_stren_s"), hb.s, 1e-14 * hb.s);
        EXPECT_NEAR(val(h, "calc_stren_a"), hb.a, 1e-15);
        EXPECT_NEAR(val(h, "calc_stren_ucsrm"), c.rock.ucsi * std::pow(hb.s, hb.a),
                    1e-12 * c.rock.ucsi);
        // The tension at which the Hoek-Brown term mb s3 / ucsi + s reaches zero. For the rock of
        // setRock this is about 0.41 MPa.
        EXPECT_NEAR(val(h, "calc_stren_tension"), hb.s * c.rock.ucsi / hb.mb, 1e-12 * c.rock.ucsi);
        EXPECT_NEAR(val(h, "calc_mod_youngrm"), e, 1e-12 * e);
        EXPECT_NEAR(val(h, "emer_mod_young"), e, 1e-12 * e);
        // Isotropic elasticity from E and Poisson's ratio. The divisor vanishes at a ratio of 0.5,
        // the value that the Messages test expects to be refused.
        EXPECT_NEAR(val(h, "emer_mod_bulk"), e / (3 * (1 - 2 * c.expectPoisson)), 1e-9 * e);
        EXPECT_NEAR(val(h, "emer_mod_shear"), e / (2 * (1 + c.expectPoisson)), 1e-9 * e);
        EXPECT_NEAR(val(h, "calc_weak_ecrit"), c.expectCrit, 1e-15);
        // The cube root of the zone volume of 8 that setRock gives.
        EXPECT_EQ(val(h, "calc_weak_zsize"), 2.0);
        EXPECT_EQ(val(h, "in_bulking_den"), 2500.0);
        EXPECT_EQ(val(h, "emer_bulking_den"), 2500.0);
        // The tension is lowered to the rock mass's.
        EXPECT_LE(val(h, "emer_stren_tension"), val(h, "calc_stren_tension"));
        // Exact comparison is possible here: the exponents are exactly zero, so no rounding enters
        // s, a or mb.
        if (c.rock.gsi == 100) {
            EXPECT_EQ(val(h, "calc_stren_s"), 1.0);
            EXPECT_EQ(val(h, "calc_stren_a"), 0.5);
            EXPECT_EQ(val(h, "calc_stren_mb"), c.rock.mi);
            EXPECT_EQ(val(h, "calc_stren_ucsrm"), c.rock.ucsi);
        }
    }
}

TEST(Qedra, ModuliForTheTimeStep)
{
    // The largest moduli reached are kept doubled; the confined modulus is taken from them, and
    // a rise above them is reported once.
    ElementHost h{ModelQEDRA()};
    setRock(h);
    h.step(SymTensor());
    EXPECT_TRUE(h.modulusChanged());
    // Kept from before the softening, because the last check compares against these moduli and not
    // against the current ones.
    const double k = val(h, "emer_mod_bulk"), g = val(h, "emer_mod_shear");
    EXPECT_EQ(h.model().getBulkModulus(), k);
    EXPECT_EQ(h.model().getShearModulus(), g);
    // The bulk and shear getters give the current moduli as they are, while the confined modulus
    // is four times K + 4G/3 of the largest moduli reached.
    EXPECT_NEAR(h.model().getConfinedModulus(), 4 * (k + 4 * g / 3), 1e-6 * k);
    h.step(SymTensor());
    EXPECT_FALSE(h.modulusChanged());
    // Softened by bulking: the confined modulus stays that of the largest moduli.
    put(h, "in_bulking_targetvsi", 0.3);
    h.step(SymTensor());
    EXPECT_LT(val(h, "emer_mod_bulk"), k);
    EXPECT_NEAR(h.model().getConfinedModulus(), 4 * (k + 4 * g / 3), 1e-6 * k);
}

TEST(Qedra, CopyKeepsTheGivenPoissonsRatio)
{
    // At GSI 50 the derived ratio would be 0.245.
    for (double given : {0.3, 0.0}) {
        ElementHost h{ModelQEDRA()};
        setRock(h, {50, 100e6, 12, 20e9, 1});
        put(h, "calc_mod_poisson", given);
        h.initialize();
        ModelQEDRA c;
        c.copy(&h.model());
        const double want = given == 0.0 ? 0.245 : given;
        EXPECT_NEAR(c.getProperty(4).to<double>(), want, 1e-15) << given;
        c.initialize(3, &h.zone());
        EXPECT_NEAR(c.getProperty(4).to<double>(), want, 1e-15) << given;
        // Compared exactly: the same ratio and the same inputs have to lead to the same modulus in
        // the copy.
        EXPECT_EQ(c.getShearModulus(), h.model().getShearModulus()) << given;
    }
}

TEST(Qedra, TriaxialFirstYieldOnTheEnvelope)
{
    struct Case {
        const char* what;
        double s3;
        bool barton;
        double sloss; // the imposed strength loss
        std::function<double(const Rock&, double)> sigma1;
    };
    const Rock rock;
    // Fully softened without the Barton option, the residual envelope of mb 4.33, s 0, a 1
    // is the line sigma1 = 5.33 sigma3.
    const auto residual = [](const Rock&, double s3) { return (1 + 4.33) * s3; };
    // A loss value of 1 is the default and imposes nothing, so those cases yield on the peak
    // envelope. A value of 0 without the Barton option starts the zone fully softened.
    const Case cases[] = {
        {"unconfined", 0.0, true, 1.0, peak},
        {"1 MPa", 1e6, true, 1.0, peak},
        {"5 MPa", 5e6, true, 1.0, peak},
        {"20 MPa", 20e6, false, 1.0, peak},
        {"residual at 5 MPa", 5e6, false, 0.0, residual},
        {"residual at 10 MPa", 10e6, false, 0.0, residual},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ElementHost h{ModelQEDRA()};
        setRock(h, rock);
        put(h, "flag_weak_barton", c.barton);
        put(h, "in_weak_sloss", c.sloss);
        // 600 steps of 2e-5 reach an axial strain of 0.012. The case at 20 MPa needs the most: its
        // peak is about 96.5 MPa, and 76.5 MPa of axial load at 10.4 GPa take about 0.0074, some
        // 370 steps.
        const std::vector<PathRecord> rec = triaxial(h, c.s3, 600);
        std::size_t first = 0;
        // Bit 0x1 is shear-n, the first name in the model's list of states: yielding in shear in
        // this step.
        while (first < rec.size() && !(rec[first].state & 0x1))
            ++first;
        ASSERT_LT(first, rec.size()) << "no yield";
        // The record before the yield is read below. A yield in the first record would make first
        // - 1 wrap around.
        ASSERT_GT(first, 0u);
        const double want = c.sigma1(rock, c.s3);
        // In the first yielding step the return brings the stress back onto the surface, so it
        // equals the closed form. The record before is still elastic and has to lie below it.
        EXPECT_NEAR(-rec[first].stress.d11_, want, 1e-9 * want);
        EXPECT_LT(-rec[first - 1].stress.d11_, want);
        // The scale is at least 1 MPa because a tolerance relative to s3 would be zero in the
        // unconfined case.
        EXPECT_NEAR(rec[first].stress.d22_, -c.s3, 1e-10 * std::max(c.s3, 1e6));
        // The first failure is recorded once: the most compressive value along x.
        EXPECT_NEAR(val(h, "emer_sfail_pmin"), rec[first].stress.d11_, 1e-9 * want);
        // An axis has two ends, so along x a trend of 90 and one of 270 degrees mean the same
        // direction. The remainder by 180 accepts both.
        EXPECT_NEAR(std::fmod(val(h, "emer_sfail_trendpmin"), 180.0), 90.0, 1e-9);
        EXPECT_NEAR(val(h, "emer_sfail_plungepmin"), 0.0, 1e-9);
        // With tension positive the largest principal stress is the least compressive one, here
        // the lateral stress.
        EXPECT_NEAR(val(h, "emer_sfail_pmax"), -c.s3, 1e-10 * std::max(c.s3, 1e6));
        // Plastic shear strain accumulates.
        EXPECT_GT(val(h, "emer_weak_esplastic"), 0.0);
    }
}

TEST(Qedra, FrictionAtMost89Degrees)
{
    // With s = 0 the envelope rises as the square root of the confinement: at 1 stress unit
    // the fitted slope (U2 - U1) / 10 is far beyond that of 89 degrees.
    constexpr double capped = 13130.558738457326;
    struct Case {
        double s3, mb, ucsi;
        bool cap;
    };
    // With s = 0 and mb ucsi = 1e10 the envelope is x + 1e5 sqrt(x). From x = 1 to 11 it rises
    // from 100001 to 331673, a slope of about 23167 against 13130.6 = (1 + sin 89) / (1 - sin 89).
    // In the second case the slope is about 6, a friction angle near 45.6 degrees.
    const Case cases[] = {{1.0, 10, 1e9, true}, {10e6, 10, 1e8, false}, {0.0, 10, 1e9, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.s3);
        ElementHost h{ModelQEDRA()};
        setRock(h, {60, c.ucsi, 12, 20e9, 1});
        put(h, "flag_stren_mod", true);
        put(h, "calc_stren_mb", c.mb);
        put(h, "calc_stren_s", 0.0);
        put(h, "calc_stren_a", 0.5);
        // A recognisable value put in beforehand. It shows whether the fit writes the friction:
        // the capped cases expect 40 back, the other one expects the fitted angle.
        put(h, "emer_stren_mcfric", 40.0);
        h.zone().effectiveZoneStress = SymTensor(-c.s3, -c.s3, -c.s3);
        h.step(SymTensor());
        const auto hb = [&](double x) { return x + c.ucsi * std::sqrt(c.mb * x / c.ucsi); };
        // The slope over the same 10 stress units that the fit uses. The tangent at s3 would
        // differ, and at s3 = 0 it would be infinite.
        const double n = (hb(c.s3 + 10) - hb(c.s3)) / 10;
        if (c.cap) {
            EXPECT_EQ(val(h, "emer_stren_mcfric"), 40.0);
            // The line of the capped slope through the envelope point at s3, with its intercept
            // converted by 2 sqrt(N). At s3 = 1 this is (100001 - 13131) / 229.2, about 379; at s3
            // = 0 the intercept, and so the cohesion, is zero.
            EXPECT_NEAR(val(h, "emer_stren_mccoh"),
                        std::max(0.0, hb(c.s3) - c.s3 * capped) / (2 * std::sqrt(capped)), 1e-9);
        } else {
            // Inverts N = (1 + sin phi) / (1 - sin phi).
            EXPECT_NEAR(val(h, "emer_stren_mcfric"), std::asin((n - 1) / (n + 1)) / deg, 1e-9);
            EXPECT_LT(val(h, "emer_stren_mcfric"), 89.0);
        }
    }
}

TEST(Qedra, Dilation)
{
    struct Case {
        double input, s3, target, expected; // expected < 0: the friction angle
    };
    // An input of -1 asks for the dilation derived from confinement and bulking; other inputs are
    // taken as the angle. The ratio of 100 MPa to 10 MPa gives 20 degrees and that to 1 MPa gives
    // 40. The last case comes to about 5.1 degrees.
    const Case cases[] = {
        {10, 10e6, 0, 10},
        // 20 log10(sci / s3).
        {-1, 10e6, 0, 20},
        {-1, 1e6, 0, 40},
        // Never above the friction angle.
        {80, 10e6, 0, -1},
        // At the bulking limit: none.
        {-1, 10e6, 2.0 / 3, 0},
        {10, 10e6, 2.0 / 3, 0},
        // vsi 0.5: g = 1/3 >= 0.15, psi0 = 14 - 26.67 g.
        {-1, 10e6, 0.5, 14 - 26.666666666666668 / 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.input << " " << c.s3 << " " << c.target);
        ElementHost h{ModelQEDRA()};
        setRock(h);
        put(h, "in_bulking_dil", c.input);
        put(h, "in_bulking_targetvsi", c.target);
        h.zone().effectiveZoneStress = SymTensor(-c.s3, -c.s3, -c.s3);
        h.step(SymTensor());
        // The friction angle is itself fitted at the confinement, so the limit has to be read back
        // after the step and differs between the cases.
        const double friction = val(h, "emer_stren_mcfric");
        const double want = c.expected < 0 ? friction : std::min(c.expected, friction);
        EXPECT_NEAR(val(h, "emer_bulking_mcdil"), want, 1e-12);
        EXPECT_GT(friction, 0.0);
    }
}

TEST(Qedra, ImposedStrengthLossAndBulking)
{
    struct Case {
        const char* what;
        bool barton;
        double sloss, target;
        double expectTarget, expectVsi, expectLoss, expectPlasticOverCrit;
    };
    const double max = 2.0 / 3;
    // Without bulking, the remaining strength fraction sets the plastic strain: a value of 0.4
    // means 0.6 of the critical strain, 0.015 of 0.025 here. A negative value means fully softened
    // and bulked by that share of the maximum, so -0.5 gives 1/3. In reverse, a target of 0.2
    // gives -0.2 / (2/3) = -0.3.
    const Case cases[] = {
        {"Barton, loss -0.5: half the maximum bulking", true, -0.5, 0, max / 2, max / 2, -0.5, 1},
        {"Barton, loss 0.4", true, 0.4, 0, 0, 0, 0.4, 0.6},
        {"Barton, target 0.2", true, 1, 0.2, 0.2, 0.2, -0.2 / max, 1},
        {"Barton, negative target", true, 1, -0.2, 0.2, 0.2, -0.2 / max, 1},
        {"no Barton, loss 0.25", false, 0.25, 0, 0, 0, 0.25, 0.75},
        {"no Barton, loss 0", false, 0, 0, 0, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ElementHost h{ModelQEDRA()};
        setRock(h);
        put(h, "flag_weak_barton", c.barton);
        put(h, "in_weak_sloss", c.sloss);
        put(h, "in_bulking_targetvsi", c.target);
        // Initialised without a step, so that the imposed state is read before loading can add to
        // it.
        h.initialize();
        const double crit = val(h, "calc_weak_ecrit");
        EXPECT_NEAR(val(h, "in_bulking_targetvsi"), c.expectTarget, 1e-15);
        EXPECT_NEAR(val(h, "emer_bulking_totvsi"), c.expectVsi, 1e-15);
        EXPECT_NEAR(val(h, "emer_weak_sloss"), c.expectLoss, 1e-12);
        EXPECT_NEAR(val(h, "emer_weak_esplastic"), c.expectPlasticOverCrit * crit, 1e-15);
        // Taken over once: a new initialisation keeps a strain changed since.
        put(h, "emer_weak_esplastic", 0.5 * crit);
        // The same GSI again leaves the rock unchanged. If the strain moved, it could only be
        // through the repeated initialisation imposing the loss a second time.
        put(h, "in_stren_gsi", 60.0);
        h.initialize();
        EXPECT_EQ(val(h, "emer_weak_esplastic"), 0.5 * crit);
    }
}

TEST(Qedra, DensityFollowsBulking)
{
    struct Case {
        double initial, target, expected;
    };
    const double max = 2.0 / 3;
    // The mass stays while the volume grows by the factor 1 + vsi: 2500 / 1.2 = 2083.3. The last
    // case would come to 1.5 / 1.6 = 0.94 and is held at 1.
    const Case cases[] = {
        {2500, 0, 2500},
        {2500, 0.2, 2500 / 1.2},
        {2500, max, 2500 / (1 + max)},
        // Never below 1.
        {1.5, 0.6, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        ElementHost h{ModelQEDRA()};
        setRock(h);
        h.zone().density = c.initial;
        put(h, "flag_bulking_denadj", true);
        put(h, "in_bulking_targetvsi", c.target);
        h.step(SymTensor());
        EXPECT_NEAR(val(h, "emer_bulking_den"), c.expected, 1e-12);
        // The new density is written to the zone as well. The initial one has to stay in
        // in_bulking_den, or each step would divide an already reduced density again.
        EXPECT_NEAR(h.zone().density, c.expected, 1e-12);
        EXPECT_EQ(val(h, "in_bulking_den"), c.initial);
    }
}

TEST(Qedra, ModulusSoftensWithBulking)
{
    // From the rock mass's modulus at no bulking to E025 at a volumetric strain of 0.25,
    // logarithmically; below the minimum never.
    const auto e025 = [](double w, double ucsi) {
        // For a strength of 100 MPa this gives about 252 MPa at w = 0.25 and about 52 MPa at w =
        // 0.5. The second value lies below the default minimum of 100 MPa, so the case with target
        // 0.5 tests that limit.
        return 6894 * (0.6 * 1110.5 * std::pow(w, -2.574) +
                       0.1316 * std::pow(w, -2.145) * ucsi / 6894 - 981.14 * std::pow(w, -2.318));
    };
    struct Case {
        double target;
        bool soft;
    };
    for (const Case c : {Case{0.25, true}, Case{0.125, true}, Case{0.5, true}, Case{0.5, false}}) {
        SCOPED_TRACE(c.target);
        ElementHost h{ModelQEDRA()};
        setRock(h);
        put(h, "flag_bulking_modsoft", c.soft);
        put(h, "in_bulking_targetvsi", c.target);
        h.step(SymTensor());
        const double erm = val(h, "calc_mod_youngrm");
        const double e = std::max(1e8, e025(std::max(0.25, c.target), 100e6));
        // The geometric mean is the logarithmic interpolation exactly halfway, so it holds for the
        // target 0.125 only: sqrt(10.4 GPa x 252 MPa) is about 1.62 GPa. Another target below 0.25
        // would need its own weight.
        double want = c.target < 0.25 ? std::sqrt(erm * e) : e;
        if (!c.soft)
            want = erm;
        EXPECT_NEAR(val(h, "emer_mod_young"), std::min(erm, want), 1e-9 * erm);
        EXPECT_LT(val(h, "emer_mod_young"), erm * (c.soft ? 1 : 2));
    }
}

TEST(Qedra, SubZonesAverageOncePerZone)
{
    // Five overlaid sub-zones in two sets, all alike: the zone's plastic strain is that of one
    // sub-zone alone.
    ElementHost one{ModelQEDRA()};
    // Each set fills the whole zone, so summing over both without allowing for the overlay would
    // count the plastic strain twice.
    ElementHost five{ModelQEDRA(), 5, 2};
    for (ElementHost* h : {&one, &five}) {
        setRock(*h);
        h->zone().effectiveZoneStress = SymTensor(-5e6, -5e6, -5e6);
        // Starts outside the envelope, whose peak at 5 MPa is about 44 MPa, so that every sub-zone
        // yields in the single step.
        h->setStress(SymTensor(-50e6, -5e6, -5e6));
        h->step(SymTensor(-1e-4, 0, 0));
    }
    EXPECT_GT(val(one, "emer_weak_esplastic"), 0.0);
    EXPECT_NEAR(val(five, "emer_weak_esplastic"), val(one, "emer_weak_esplastic"),
                1e-12 * val(one, "emer_weak_esplastic"));
    EXPECT_NEAR(val(five, "emer_bulking_totvsi"), val(one, "emer_bulking_totvsi"), 1e-18);
    for (unsigned s = 0; s < 5; ++s)
        EXPECT_EQ(five.stress(s), one.stress());
}

TEST(Qedra, JointsSlipOnTheirLine)
{
    // A strong rock with a joint at 45 degrees; loading across it ends on its shear line.
    for (bool joints : {false, true}) {
        ElementHost h{ModelQEDRA()};
        setRock(h, {80, 1e9, 20, 50e9, 1});
        put(h, "flag_uj_usejoints", joints);
        put(h, "in_uj_jcoh", 1e5);
        put(h, "in_uj_jfric", 30.0);
        put(h, "in_uj_jten", 1e4);
        // The components are given unnormalised, one after the other; the direction (1, 0, 1) is
        // what counts. The check below normalises its own copy.
        put(h, "in_uj_jnx", 1.0);
        put(h, "in_uj_jnz", 1.0);
        h.zone().effectiveZoneStress = SymTensor(-1e6, -1e6, -1e6);
        h.setStress(SymTensor(-1e6, -1e6, -1e6));
        // Shears the joint without changing its normal stress of -1 MPa. The elastic shear stress
        // is 2G x 3e-5, about 1.10 MPa, while the joint carries 0.1 + tan(30) x 1 = 0.68 MPa, so
        // it slips, and the strong rock stays elastic.
        h.step(SymTensor(-3e-5, 0, 3e-5));
        const DVect3 n = DVect3(1, 0, 1).unit();
        // The traction on the joint is split into its normal part and the length of the rest,
        // which is the shear stress on the plane. The slip line with tension positive is then tau
        // + tan(phi) sigma = cohesion.
        const DVect3 t = h.stress() * n;
        const double sigma = dot(n, t);
        const double tau = (t - n * sigma).mag();
        EXPECT_EQ(h.has("j-shear-n"), joints);
        EXPECT_FALSE(h.has("shear-n"));
        if (joints) {
            EXPECT_NEAR(tau + std::tan(30 * deg) * sigma, 1e5, 1e-6);
            EXPECT_GT(val(h, "emer_uj_esplastic"), 0.0);
        } else {
            EXPECT_GT(tau + std::tan(30 * deg) * sigma, 1e5);
            EXPECT_EQ(val(h, "emer_uj_esplastic"), 0.0);
        }
    }
}

TEST(Qedra, TensionFailure)
{
    // Pulled apart: the tension return counts the failing volume and the tensile plastic
    // strain |ft| / e1 of the zone.
    ElementHost h{ModelQEDRA(), 2};
    setRock(h);
    put(h, "flag_weak_tencut", false);
    // The rock mass's tension has to exist before the stresses can be placed relative to it.
    h.initialize();
    const double t = val(h, "calc_stren_tension");
    // Only the first of the two equal sub-zones exceeds the tension, by 1000 Pa. The step has no
    // strain increment, so this stress is the trial stress itself.
    h.setStress(0, SymTensor(t + 1e3, 0, 0));
    h.setStress(1, SymTensor(0, 0, 0));
    h.step(SymTensor());
    EXPECT_TRUE(h.has("tension-n", 0));
    EXPECT_FALSE(h.has("tension-n", 1));
    EXPECT_NEAR(h.stress(0).d11_, t, 1e-9 * t);
    const double e1 = val(h, "emer_mod_bulk") + 4.0 / 3 * val(h, "emer_mod_shear");
    // The excess is divided by e1 = K + 4G/3, the stiffness along the failing direction. It is
    // then halved, because the sub-zone that fails holds half of the zone's volume.
    EXPECT_NEAR(val(h, "emer_weak_etplastic"), 1e3 / e1 / 2, 1e-12 * 1e3 / e1);
    EXPECT_NEAR(val(h, "emer_weak_istenweak"), 0.5, 1e-15);
}

TEST(Qedra, TensionTableAgainstTensilePlasticStrain)
{
    // The table lowers the tension from the initialisation on, and again as the tensile
    // plastic strain grows; a name without a table changes nothing.
    for (const char* name : {"tt", "none"}) {
        SCOPED_TRACE(name);
        ElementHost h{ModelQEDRA()};
        setRock(h);
        // Falls in a straight line from 1e5 at no tensile plastic strain to zero at 1e-4. Its
        // first value lies below the rock mass's tension of about 0.41 MPa, so it governs from the
        // start.
        h.zone().tables["tt"] = Table{{0.0, 1e5}, {1e-4, 0.0}};
        put(h, "flag_weak_tencut", false);
        put(h, "in_weak_tabletension", std::string(name));
        h.initialize();
        const double rm = val(h, "calc_stren_tension");
        const bool table = std::string(name) == "tt";
        EXPECT_EQ(val(h, "emer_stren_tension"), table ? 1e5 : rm);
        const double t = val(h, "emer_stren_tension");
        // An excess of 2e5 over a stiffness of about 12.06 GPa gives a tensile plastic strain near
        // 1.7e-5. That is still on the sloping part of the table, which then yields about 83 kPa.
        h.setStress(SymTensor(t + 2e5, 0, 0));
        h.step(SymTensor());
        EXPECT_TRUE(h.has("tension-n"));
        const double et = val(h, "emer_weak_etplastic");
        EXPECT_GT(et, 0.0);
        if (table)
            EXPECT_NEAR(val(h, "emer_stren_tension"), 1e5 * (1 - et / 1e-4), 1e-6);
        else
            EXPECT_EQ(val(h, "emer_stren_tension"), t);
        // A cleared name leaves no table behind.
        put(h, "in_weak_tabletension", std::string());
        // After the name is cleared the strain grows further while the tension has to stay. A
        // table still in use would lower it again.
        const double kept = val(h, "emer_stren_tension");
        h.setStress(SymTensor(kept + 2e5, 0, 0));
        h.step(SymTensor());
        EXPECT_GT(val(h, "emer_weak_etplastic"), et);
        EXPECT_EQ(val(h, "emer_stren_tension"), kept);
    }
}

std::string record(std::int32_t version, unsigned doubles)
{
    // Builds a save record by hand: a 4-byte version, then doubles, with one flag byte after the
    // tenth. Ten doubles make 4 + 80 + 1 = 85 bytes and thirteen make 109. The values 0.5, 1.5 and
    // so on differ from each other, so a field read from the wrong place is noticed.
    std::string r(reinterpret_cast<const char*>(&version), 4);
    for (unsigned i = 0; i < doubles; ++i) {
        const double d = 0.5 + i;
        r.append(reinterpret_cast<const char*>(&d), 8);
        if (i == 9)
            r.push_back(1);
    }
    return r;
}

std::int32_t headOf(const std::string& r)
{
    // Copied out bytewise, because the characters of a string need not be aligned for an integer.
    // The record must hold at least 4 bytes.
    std::int32_t v = 0;
    std::memcpy(&v, r.data(), 4);
    return v;
}

TEST(Qedra, SaveRecord)
{
    ElementHost h{ModelQEDRA()};
    setRock(h);
    // Loads the zone first, so that the record holds more than the values of a fresh model.
    triaxial(h, 5e6, 100);
    const std::string saved = h.save();
    EXPECT_EQ(saved.size(), 109u);
    EXPECT_EQ(headOf(saved), 2410291);

    // "version" set lower still saves the whole current record, which restores as saved.
    put(h, "version", 2002000ll);
    // The version is shared by all objects of the class and not kept in each. It has to be set
    // back below, or models created later would report and save the lower number.
    EXPECT_EQ(ModelQEDRA::version(), 2002000);
    const std::string low = h.save();
    put(h, "version", 2410291ll);
    EXPECT_EQ(low, saved);
    ElementHost back{ModelQEDRA()};
    back.restore(low, 2002000);
    EXPECT_EQ(back.save(), saved);

    // A record of an older version is 85 bytes and leaves the last three fields.
    const std::string old = record(2002120, 10);
    ASSERT_EQ(old.size(), 85u);
    // Restored over the object that already holds the full record, so the three fields missing in
    // the old one can be recognised by keeping their previous values.
    back.restore(old, 0);
    const std::string now = back.save();
    // The first 4 bytes are left out, because saving writes the current version whatever version
    // was restored. The next 81 are the ten doubles and the flag; the 24 from byte 85 on are the
    // three later doubles.
    EXPECT_EQ(now.substr(4, 81), old.substr(4));
    EXPECT_EQ(now.substr(85), saved.substr(85));
    EXPECT_EQ(record(2002121, 13).size(), 109u);
    back.restore(record(2002121, 13), 0);
    EXPECT_EQ(back.save().substr(4), record(2002121, 13).substr(4));

    // Cut records throw and change nothing.
    const std::string before = back.save();
    // The cuts fall inside the version, right after it, among the doubles, just before the flag
    // byte, and inside the three last fields. Restoring must therefore read the whole record
    // before it assigns anything.
    for (std::size_t length : {0u, 3u, 4u, 50u, 84u, 100u, 108u}) {
        EXPECT_THROW(back.restore(saved.substr(0, length), 0), std::runtime_error) << length;
        EXPECT_EQ(back.save(), before) << length;
    }
}

TEST(Qedra, CopyStepsAlike)
{
    // A copy of a softened zone continues exactly as the zone does.
    ElementHost h{ModelQEDRA()};
    setRock(h);
    put(h, "flag_bulking_denadj", true);
    put(h, "in_bulking_dil", -1.0);
    triaxial(h, 2e6, 150);
    // Makes sure that the path really softened the zone. Without that the comparison would cover
    // elastic steps only.
    ASSERT_LT(val(h, "emer_weak_sloss"), 1.0);
    ElementHost c{ModelQEDRA()};
    c.model().copy(&h.model());
    // Copying the model takes its own fields only. Zone data, stress and state belong to the host
    // and have to be carried over separately for both to start alike.
    c.zone() = h.zone();
    c.setStress(h.stress());
    c.setState(h.state());
    for (ElementHost* z : {&h, &c})
        z->steps(SymTensor(-2e-5, 1e-6, 1e-6), 20);
    // Exact equality is intended: both run the same arithmetic from the same state, so any
    // difference points to a field that the copy leaves out.
    EXPECT_EQ(c.stress(), h.stress());
    for (uint32 i = 1; i <= 65; ++i)
        EXPECT_EQ(c.model().getProperty(i), h.model().getProperty(i)) << "index " << i;
}

TEST(Qedra, RunAllocatesNothing)
{
    ElementHost h{ModelQEDRA(), 5, 2};
    setRock(h);
    put(h, "flag_uj_usejoints", true);
    put(h, "in_uj_jcoh", 1e5);
    put(h, "in_uj_jfric", 30.0);
    put(h, "in_uj_jnx", 1.0);
    put(h, "in_uj_jnz", 1.0);
    h.zone().effectiveZoneStress = SymTensor(-5e6, -5e6, -5e6);
    h.setStress(SymTensor(-50e6, -5e6, -5e6, 0, 1e6, 0));
    // A first step completes the initialisation, so that the count below covers the repeated run
    // alone.
    h.step(SymTensor(-1e-4, 0, 0));
    models::State& z = h.zone();
    z.stnE_ = SymTensor(-1e-4, 0, 0, 0, 1e-5, 0);
    // Counting starts here, after the host and the model are set up.
    AllocationCount count;
    for (int i = 0; i < 2000; ++i) {
        for (models::uint32 s = 0; s < 5; ++s) {
            z.sub_zone_ = s;
            // run() writes the new stress into the same member. It is set again for every call so
            // that each one starts outside the envelope and takes the plastic path.
            z.stnS_ = SymTensor(-50e6, -5e6, -5e6, 0, 1e6, 0);
            // Called directly and not through the host's step, so that the host's own work does
            // not enter the count.
            h.model().run(3, &z);
        }
    }
    EXPECT_EQ(count.allocations(), 0u);
    // Bits 0x1 and 0x10 are shear-n and j-shear-n. At least one must be set, which shows that the
    // loop was yielding and not just elastic.
    EXPECT_TRUE(z.state_ & 0x11);
}

} // namespace
} // namespace qedra_test
