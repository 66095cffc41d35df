// Single-point tests of "von-mises" against closed forms of von Mises plasticity with linear
// kinematic hardening, driven by the element-test host: uniaxial yield and hardening in the
// three conditions, the back stress gathered over sub-zones and overlays, its save record, the
// strength ratio, scaling and the property checks.
#include "models/vonmises/modelvonmises.h"

#include "matlawutil/host/allocations.h"
#include "matlawutil/host/elementhost.h"
#include "matlawutil/host/modelcard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace vonmises_test {
namespace {

using namespace models::test;
using models::ModelVonMises;
using models::State;

constexpr double K = 2e8, G = 1e8;
constexpr double E = 9 * K * G / (3 * K + G);

// A zone of `subZones` sub-zones with the model and its properties.
struct VonMises : ElementHost {
    VonMises(double y, double h, unsigned subZones = 1, unsigned overlay = 1)
        : ElementHost(ModelVonMises(0), subZones, overlay)
    {
        set("bulk", K).set("shear", G).set("strength-yield", y).set("modulus-plastic", h);
    }
};

// The back stress from the model's save record: an int32 version, then 11, 22, 33, 12, 13, 23.
SymTensor backStress(const ElementHost& h)
{
    const std::string bytes = h.save();
    EXPECT_EQ(bytes.size(), 52u);
    double c[6] = {};
    if (bytes.size() == 52)
        std::memcpy(c, bytes.data() + 4, sizeof c);
    return SymTensor(c[0], c[1], c[2], c[3], c[4], c[5]);
}

// sqrt(3/2 x:x) for the deviator x of s - a.
double equivalent(const SymTensor& s, const SymTensor& a)
{
    return std::sqrt(3 * (s - a).getJ2());
}

void expectNear(const SymTensor& got, const SymTensor& want, double tol, const char* what)
{
    EXPECT_NEAR(got.d11_, want.d11_, tol) << what;
    EXPECT_NEAR(got.d22_, want.d22_, tol) << what;
    EXPECT_NEAR(got.d33_, want.d33_, tol) << what;
    EXPECT_NEAR(got.d12_, want.d12_, tol) << what;
    EXPECT_NEAR(got.d13_, want.d13_, tol) << what;
    EXPECT_NEAR(got.d23_, want.d23_, tol) << what;
}

TEST(VonMises, Card)
{
    expectModelCard(ModelVonMises(0),
                    {"von-mises", "Von Mises", "bulk,shear,young,poisson,strength-yield,modulus-plastic",
                     "shear-n, ,shear-p",
                     IsKGEv | HystereticDamping | StrengthStressRatio | PropertyScaling |
                         PlaneStress | Uniaxial,
                     0.0});
}

TEST(VonMises, Errors)
{
    struct Case {
        double bulk, shear, y, h;
        unsigned dim;
        const char* error; // null: accepted
    };
    const char* modulus = "VonMises Model - Invalid modulus.";
    const char* strength = "VonMises Model - strength-yield must be positive.";
    const char* dimension = "Illegal dimension in ModelVonMises";
    const Case cases[] = {
        {0, G, 1e5, 0, 3, modulus},     {K, 0, 1e5, 0, 3, modulus},   {K, -G, 1e5, 0, 2, modulus},
        {K, G, 0, 0, 3, strength},      {K, G, -1, 0, 3, strength},   {0, G, 0, 0, 1, modulus},
        {K, G, 1e5, 0, 1, dimension},   {K, G, 1e5, 0, 0, dimension}, {K, G, 1e5, -5e7, 3, nullptr},
        {K, G, 1e5, 0, 2, nullptr},
    };
    for (const Case& c : cases) {
        ElementHost h(ModelVonMises(0), 1, 1, c.dim);
        h.set("bulk", c.bulk).set("shear", c.shear).set("strength-yield", c.y);
        h.set("modulus-plastic", c.h);
        std::string error = "no error";
        try {
            h.step(SymTensor(1e-5, 0, 0, 1e-5));
        } catch (const std::runtime_error& e) {
            error = e.what();
        }
        EXPECT_EQ(error, c.error ? c.error : "no error")
            << c.bulk << " " << c.shear << " " << c.y << " " << c.h << " dim " << c.dim;
    }
}

// Uniaxial stress in the uniaxial condition and in the general one (lateral stresses held at
// 0): elastic with E up to Y, then the tangent E H / (E + H), with s - a staying at Y.
TEST(VonMises, UniaxialYieldAndHardening)
{
    const double y = 1e5, de = 7e-5; // E de = 18000: no step lands exactly on Y
    struct Case {
        const char* name;
        State::CondType condition;
        double h;
    };
    const Case cases[] = {
        {"uniaxial, hardening", State::D1, E / 4},  {"uniaxial, perfect", State::D1, 0},
        {"uniaxial, softening", State::D1, -E / 10}, {"general, hardening", State::D3, E / 4},
        {"general, perfect", State::D3, 0},          {"general, softening", State::D3, -E / 10},
    };
    const int first = int(std::floor(y / (E * de))) + 1;
    for (const Case& k : cases) {
        VonMises h(y, k.h);
        h.zone().condition_ = k.condition;
        const unsigned held = k.condition == State::D3 ? unsigned(C22 | C33) : 0u;
        const PathStep path[] = {{SymTensor(de, 0, 0), unsigned(first + 5), held, SymTensor()}};
        const std::vector<PathRecord> r = h.run(path);
        const double tol = 1e-9 * y;
        for (int i = 0; i < first - 1; ++i) {
            ASSERT_EQ(r[i].state & 1u, 0u) << k.name << ": yield before step " << first;
            EXPECT_NEAR(r[i].stress.d11_, E * de * (i + 1), tol) << k.name;
        }
        const double tangent = E * k.h / (E + k.h);
        for (int i = first; i < int(r.size()); ++i) {
            EXPECT_NE(r[i].state & 1u, 0u) << k.name << ": step " << i + 1;
            EXPECT_NEAR(r[i].stress.d11_ - r[i - 1].stress.d11_, tangent * de, 1e-9 * E * de)
                << k.name << ": step " << i + 1;
        }
        // On the surface: the equivalent stress of s - a is Y.
        EXPECT_NEAR(equivalent(r.back().stress, backStress(h)), y, tol) << k.name;
    }
}

// One step from a trial stress in one sub-zone with the zone's volume: the back stress moves
// by 2/3 H d r, r = 3/2 x / q, d = (q - Y) / (3G + H), x the deviator of the trial (the back
// stress starts at 0); in uniaxial stress a11 by H d, d = (|s| - Y) / (E + H).
TEST(VonMises, BackStressOfOneStep)
{
    const double y = 1e5, hm = 5e7;
    const SymTensor trial(3e5, -1e5, 5e4, 8e4, -6e4, 4e4);
    struct Case {
        const char* name;
        State::CondType condition;
        SymTensor trial;
    };
    const Case cases[] = {
        {"general", State::D3, trial},
        {"plane stress", State::D2, SymTensor(3e5, -1e5, 0, 8e4)},
        {"uniaxial, tension", State::D1, SymTensor(3e5, 0, 0)},
        {"uniaxial, compression", State::D1, SymTensor(-3e5, 0, 0)},
    };
    for (const Case& k : cases) {
        VonMises h(y, hm);
        h.zone().condition_ = k.condition;
        h.setStress(k.trial);
        h.step(SymTensor());
        ASSERT_TRUE(h.has("shear-n")) << k.name;
        SymTensor want;
        if (k.condition == State::D1) {
            const double d = (std::abs(k.trial.d11_) - y) / (E + hm);
            want.d11_ = hm * d * (k.trial.d11_ > 0 ? 1 : -1);
        } else {
            SymTensor x;
            k.trial.getJ2(&x);
            const double q = std::sqrt(3 * k.trial.getJ2());
            const double d = (q - y) / (3 * G + hm);
            want = (2.0 / 3.0) * hm * d * (1.5 / q) * x;
        }
        const SymTensor a = backStress(h);
        expectNear(a, want, 1e-9 * y, k.name);
        if (k.condition == State::D3) {
            EXPECT_NEAR(equivalent(h.stress(), a), y, 1e-9 * y) << "back on the surface";
            EXPECT_NEAR(h.stress().trace(), k.trial.trace(), 1e-9 * y) << "deviatoric flow";
        }
    }
}

// Five sub-zones each add their volume-weighted increment; the last adds the sum over the
// zone volume, halved for two overlaid sets. Sub-zone i has volume v_i and a trial stress
// scaled by s_i, so the increments differ.
TEST(VonMises, BackStressOverSubZones)
{
    const double y = 1e5, hm = 5e7;
    const SymTensor base(3e5, -1e5, 5e4, 8e4, -6e4, 4e4);
    const double vols[5] = {1, 2, 0.5, 1.5, 1};
    const double scales[5] = {1, 1.2, 0.9, 1.1, 1.3};
    // The increment of one sub-zone alone, volume-weighted.
    SymTensor sum;
    for (int i = 0; i < 5; ++i) {
        VonMises one(y, hm);
        one.setStress(base * scales[i]);
        one.step(SymTensor());
        sum += backStress(one) * vols[i];
    }
    struct Case {
        unsigned overlay;
        double zoneVolume; // below 0: the host's, the sum of the volumes over the overlay count
        double factor;     // of sum
    };
    const Case cases[] = {
        {1, 6.0, 1 / 6.0},       {2, 6.0, 0.5 / 6.0}, {1, 3.0, 1 / 3.0},
        {1, -1.0, 1 / 6.0},      // the host's zone volume: the volume average
        {2, -1.0, 0.5 / 3.0},    // with two sets the sets' volumes halve, the average holds
    };
    for (const Case& k : cases) {
        VonMises h(y, hm, 5, k.overlay);
        h.zone().subZoneVolumes.assign(vols, vols + 5);
        h.zone().zoneVolume = k.zoneVolume;
        for (unsigned i = 0; i < 5; ++i)
            h.setStress(i, base * scales[i]);
        h.step(SymTensor());
        expectNear(backStress(h), sum * k.factor, 1e-9 * y, "overlay/zone volume");
    }

    // Only the last sub-zone changes the back stress, and the sums start again at sub-zone 0.
    VonMises h(y, hm, 5);
    ModelVonMises& m = dynamic_cast<ModelVonMises&>(h.model());
    HostState& z = h.zone();
    std::fill_n(z.working_, 6, 7.0); // stale sums from an earlier step
    for (unsigned i = 0; i < 5; ++i) {
        z.sub_zone_ = i;
        z.stnS_ = base;
        z.stnE_ = SymTensor();
        m.run(KELVOR_DIM, &z);
        if (i < 4) {
            EXPECT_EQ(backStress(h), SymTensor()) << "after sub-zone " << i;
        }
    }
    VonMises single(y, hm);
    single.setStress(base);
    single.step(SymTensor());
    expectNear(backStress(h), backStress(single), 1e-9 * y, "five equal sub-zones");
}

TEST(VonMises, SaveAndRestore)
{
    VonMises h(1e5, 5e7);
    h.setStress(SymTensor(3e5, -1e5, 5e4, 8e4, -6e4, 4e4));
    h.step(SymTensor());
    const std::string bytes = h.save();
    ASSERT_EQ(bytes.size(), 52u);
    std::int32_t version = -1;
    std::memcpy(&version, bytes.data(), 4);
    EXPECT_EQ(version, 0);
    const SymTensor a = backStress(h);
    // Six distinct components, so that the order of the record shows.
    EXPECT_TRUE(a.d12_ != a.d13_ && a.d13_ != a.d23_ && a.d11_ != a.d22_);

    VonMises other(1e5, 5e7);
    other.restore(bytes, 1);
    EXPECT_EQ(other.save(), bytes);
    EXPECT_EQ(backStress(other), a);

    // A short record is refused and changes nothing, not even the components it holds.
    VonMises fresh(1e5, 5e7);
    for (std::size_t size : {0u, 4u, 51u}) {
        EXPECT_THROW(fresh.restore(bytes.substr(0, size), 1), std::runtime_error) << size;
        EXPECT_EQ(backStress(fresh), SymTensor()) << size;
    }

    // Copies carry the back stress; property changes keep it.
    ModelVonMises copy(dynamic_cast<const ModelVonMises&>(h.model()));
    std::ostringstream out(std::ios::binary);
    copy.save(out);
    EXPECT_EQ(out.str(), bytes);
    h.set("strength-yield", 2e5);
    EXPECT_EQ(h.save(), bytes);
}

TEST(VonMises, StrengthStressRatio)
{
    ModelVonMises m(0);
    m.setProperty(5, 1e5, 0);
    struct Case {
        const char* name;
        SymTensor s;
        double ratio;
    };
    // Uniaxial stress s has q = |s|.
    const Case cases[] = {
        {"hydrostatic", SymTensor::isotropic(-1e6), 10.0},
        {"at yield", SymTensor(1e5, 0, 0), 1.0},
        {"twice yield", SymTensor(0, -2e5, 0), 0.5},
        {"pure shear", SymTensor(0, 0, 0, 1e5 / std::sqrt(3.0)), 1.0},
        {"small", SymTensor(5e3, 0, 0), 10.0},
    };
    for (const Case& k : cases)
        EXPECT_NEAR(m.getStrengthStressRatio(k.s), k.ratio, 1e-12) << k.name;
}

TEST(VonMises, PropertyScaling)
{
    struct Case {
        std::vector<models::uint32> indices;
        double y, h;
    };
    const Case cases[] = {{{5}, 2e5, 3e7}, {{6}, 1e5, 3e7}, {{}, 1e5, 3e7}, {{5, 5, 1}, 4e5, 3e7}};
    for (const Case& k : cases) {
        ModelVonMises m(0);
        m.setProperty(5, 1e5, 0);
        m.setProperty(6, 3e7, 0);
        m.setValid(3);
        m.scaleProperties(2.0, k.indices);
        EXPECT_EQ(m.getProperty(5).to<double>(), k.y);
        EXPECT_EQ(m.getProperty(6).to<double>(), k.h);
        EXPECT_TRUE(m.isValid(0)) << "scaling initialises again, also for an empty list";
    }
}

TEST(VonMises, StatesMoveToThePast)
{
    VonMises h(1e5, 0);
    h.setState(0xFFFF'FFFF'0000'0000u | 0x2u | 0x1u);
    h.setStress(SymTensor());
    h.step(SymTensor());
    EXPECT_EQ(h.state(), 0x2u | 0x4u) << "bit 1 stays, shear-n becomes shear-p";
    h.setStress(SymTensor(3e5, 0, 0));
    h.step(SymTensor());
    EXPECT_EQ(h.state(), 0x2u | 0x4u | 0x1u);
    EXPECT_FALSE(h.viscous());

    h.model().setCanFail(false);
    const SymTensor beyond(3e5, 0, 0);
    h.setStress(beyond);
    const SymTensor before = backStress(h);
    h.step(SymTensor());
    EXPECT_EQ(h.stress(), beyond);
    EXPECT_EQ(backStress(h), before);
}

TEST(VonMises, RunAllocatesNothing)
{
    ModelVonMises m(0);
    m.setProperty(1, K, 0);
    m.setProperty(2, G, 0);
    m.setProperty(5, 1e5, 0);
    m.setProperty(6, 5e7, 0);
    HostState z;
    z.total_sub_zones_ = 5;
    z.overlay_ = 2;
    AllocationCount count;
    for (int i = 0; i < 10000; ++i) {
        z.sub_zone_ = static_cast<std::uint32_t>(i % 5);
        z.condition_ = State::CondType(i / 5 % 3);
        if (i % 1000 == 0)
            m.setValid(0);
        z.modulus_reduction_factor_ = i % 7 == 0 ? 0.5 : 0.0;
        z.stnS_ = i % 2 ? SymTensor(3e5, -1e5, 5e4, 8e4, -6e4, 4e4) : SymTensor(1e3, 0, 0);
        z.stnE_ = SymTensor(1e-6, -1e-6, 0, 1e-6);
        m.run(KELVOR_DIM, &z);
    }
    EXPECT_EQ(count.allocations(), 0u);
}

} // namespace
} // namespace vonmises_test
