// Tests of the element-test host with a small isotropic linear model: properties by name,
// sub-zone order and their own stresses, state bits, held stresses on a loading path, tables
// and the zone queries.
#include "matlawutil/host/elementhost.h"

#include "matlawutil/host/allocations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <new>
#include <stdexcept>
#include <vector>

namespace {

using namespace models::test;
using models::ConstitutiveModel;
using models::State;
using models::uint32;

// ds = lambda tr(de) I + 2 G de, from K and G; bit 0 when de11 < 0. Records the sub-zones it
// ran.
class Linear : public ConstitutiveModel {
public:
    Linear() : ConstitutiveModel(0) {}
    // Takes the properties over through copy(), so the new object starts with an empty call record
    // and an initialization count of 0.
    Linear(const Linear& other) : ConstitutiveModel(0) { copy(&other); }
    std::string getName() const override { return "linear"; }
    std::string getFullName() const override { return "Linear"; }
    uint32 getMinorVersion() const override { return models::minorVersion; }
    std::string getProperties() const override { return "k,g"; }
    // The position in the list is the bit number: shear-n is bit 0, tension-n bit 1 and tension-p
    // bit 3. The blank entry keeps bit 2 unnamed.
    std::string getStates() const override { return "shear-n,tension-n, ,tension-p"; }
    base::Property getProperty(uint32 i) const override
    {
        return i == 1 ? k_ : (i == 2 ? g_ : 0.0);
    }
    void setProperty(uint32 i, const base::Property& p, uint32 r) override
    {
        // Runs for every index, so the base class also sees a change outside the list.
        ConstitutiveModel::setProperty(i, p, r);
        if (i == 1)
            k_ = p.to<double>();
        if (i == 2)
            g_ = p.to<double>();
    }
    // Gives a default object with zero moduli; the values follow only through copy().
    ConstitutiveModel* clone() const override { return new Linear; }
    double getConfinedModulus() const override { return k_ + 4.0 * g_ / 3.0; }
    double getShearModulus() const override { return g_; }
    double getBulkModulus() const override { return k_; }
    void copy(const ConstitutiveModel* source) override
    {
        ConstitutiveModel::copy(source);
        // Only the moduli are taken over. ran and initialized stay with each object, so runs on a
        // copy do not show in the record of the original.
        const auto& s = dynamic_cast<const Linear&>(*source);
        k_ = s.k_;
        g_ = s.g_;
    }
    void addToStorage(models::ModelVector* v, int index) override { v->addToStorage(*this, index); }
    void initialize(uint32 dim, State* s) override
    {
        ConstitutiveModel::initialize(dim, s);
        ++initialized;
    }
    void run(uint32 dim, State* s) override
    {
        ConstitutiveModel::run(dim, s);
        ran.push_back({s->sub_zone_, s->total_sub_zones_, s->overlay_});
        // With K = 1 and G = 1.5 lambda is 0, which leaves each stress component as 2G = 3 times
        // its own strain.
        const double lambda = k_ - 2.0 * g_ / 3.0;
        // Adds to the stress already in stnS_, so each sub-zone continues from its own stress.
        s->stnS_ += SymTensor::isotropic(lambda * s->stnE_.trace()) + 2.0 * g_ * s->stnE_;
        // Assigned, not combined with the old bits, so a step without axial shortening clears bit
        // 0 again.
        s->state_ = s->stnE_.d11_ < 0.0 ? 1u : 0u;
        s->viscous_ = true;
    }

    struct Call {
        unsigned sub, total, overlay;
        bool operator==(const Call&) const = default;
    };
    std::vector<Call> ran;
    int initialized = 0;

private:
    double k_ = 0.0, g_ = 0.0;
};

// Reaches the test model inside the host to read its records; the reference cast throws
// std::bad_cast if the host holds another class.
Linear& linear(ElementHost& h)
{
    return dynamic_cast<Linear&>(h.model());
}

TEST(ElementHost, PropertiesByName)
{
    // Braces are needed: with parentheses around Linear() alone, this line would declare a
    // function.
    ElementHost h{Linear()};
    h.set("k", 2.0).set("g", 3.0);
    EXPECT_EQ(h.index("g"), 2u);
    EXPECT_EQ(h.value("k"), 2.0);
    EXPECT_EQ(h.get("g"), base::Property(3.0));
    try {
        h.set("young", 1.0);
        ADD_FAILURE() << "unknown property accepted";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Model \"linear\" has no property \"young\".");
    }
    EXPECT_THROW(h.get("K"), std::invalid_argument) << "names are exact";
    EXPECT_EQ(h.dim(), unsigned(KELVOR_DIM));
}

TEST(ElementHost, SubZonesRunInOrderFromTheirOwnStress)
{
    ElementHost h(Linear(), 3, 2);
    h.set("k", 1.0).set("g", 1.5); // lambda 0, 2G = 3
    // Only the middle sub-zone starts stressed, which shows whether the sub-zones keep separate
    // stresses.
    h.setStress(1, SymTensor(10.0, 0.0, 0.0));
    h.step(SymTensor(1.0, 0.0, 0.0, 0.5));
    h.step(SymTensor(1.0, 0.0, 0.0));
    // Two steps of three sub-zones each, the sub-zones in ascending order within a step.
    const std::vector<Linear::Call> calls = {{0, 3, 2}, {1, 3, 2}, {2, 3, 2},
                                             {0, 3, 2}, {1, 3, 2}, {2, 3, 2}};
    EXPECT_EQ(linear(h).ran, calls);
    EXPECT_EQ(linear(h).initialized, 1);
    // Two steps of 3 * 1 give 6, and the shear of the first step alone gives 3 * 0.5 = 1.5.
    // Sub-zone 1 ends 10 higher, at 16.
    EXPECT_EQ(h.stress(0), SymTensor(6.0, 0.0, 0.0, 1.5));
    EXPECT_EQ(h.stress(1), SymTensor(16.0, 0.0, 0.0, 1.5));
    // Equal volumes: (6 + 16 + 6) / 3.
    EXPECT_EQ(h.averageStress().d11_, 28.0 / 3.0);
    EXPECT_EQ(h.strain(), SymTensor(2.0, 0.0, 0.0, 0.5));
    EXPECT_TRUE(h.viscous(2));
    EXPECT_EQ(h.zone().getZoneVolume(false), 1.5) << "three sub-zones of volume 1, two overlays";

    // Volume weights of the average.
    h.zone().subZoneVolumes = {1.0, 2.0, 1.0};
    // Sub-zone 1 now counts twice, 2 * 16 = 32, and the total volume is 4, so the average is 11.
    EXPECT_EQ(h.averageStress().d11_, (6.0 + 32.0 + 6.0) / 4.0);
}

TEST(ElementHost, StateBitsByName)
{
    ElementHost h{Linear()};
    h.set("k", 1.0);
    h.step(SymTensor(-1.0, 0.0, 0.0));
    EXPECT_TRUE(h.has("shear-n"));
    EXPECT_FALSE(h.has("tension-p"));
    EXPECT_EQ(h.stateText(), "shear-n");
    EXPECT_THROW(h.has("volume-n"), std::invalid_argument);
    EXPECT_THROW(h.has(" "), std::invalid_argument) << "a blank marks an unused bit";
    // 0x9 sets bits 0 and 3, the first and the last name of the list.
    h.setState(0x9);
    EXPECT_EQ(h.stateText(), "shear-n,tension-p");
    // Bit 40 lies past the four listed entries, so the text falls back to its number.
    h.setState(1ull << 40);
    EXPECT_EQ(h.stateText(), "bit 40");
}

TEST(ElementHost, HeldStressesOnAPath)
{
    // K = 5/3, G = 1: E = 9KG/(3K + G) = 2.5, v = 0.25.
    ElementHost h(Linear(), 2);
    h.set("k", 5.0 / 3.0).set("g", 1.0);
    h.setStress(SymTensor::isotropic(-1.0));
    // The strain of a path entry is the increment of one step, not the total: three steps of -0.01
    // reach -0.03.
    const PathStep path[] = {
        // Triaxial compression at a confinement of 1.
        {SymTensor(-0.01, 0.0, 0.0), 3, C22 | C33, SymTensor::isotropic(-1.0)},
        // Then pure shear strain with nothing held.
        {SymTensor(0.0, 0.0, 0.0, 0.01), 1, 0, SymTensor()},
    };
    const std::vector<PathRecord> r = h.run(path);
    // Three steps of the first entry and one of the second, each with its own record.
    ASSERT_EQ(r.size(), 4u);
    // After the third step the axial strain is -0.03, so the axial stress is -1 - 0.075 = -1.075
    // and the lateral strain 0.0075.
    for (unsigned i = 0; i < 3; ++i) {
        const double axial = -0.01 * (i + 1);
        EXPECT_NEAR(r[i].stress.d11_, -1.0 + 2.5 * axial, 1e-12) << "step " << i;
        EXPECT_NEAR(r[i].stress.d22_, -1.0, 1e-12);
        EXPECT_NEAR(r[i].stress.d33_, -1.0, 1e-12);
        EXPECT_NEAR(r[i].strain.d22_, -0.25 * axial, 1e-12) << "lateral strain -v axial";
        EXPECT_EQ(r[i].state, 1u);
    }
    // The shear entry holds nothing, so d12 is simply 2G * 0.01 = 0.02. Its axial strain is 0, not
    // negative, and bit 0 clears.
    EXPECT_NEAR(r[3].stress.d12_, 0.02, 1e-12);
    EXPECT_EQ(r[3].state, 0u);
    // Four steps of two sub-zones give 8. Trial runs that solve for the held stresses must happen
    // on copies, or they would add to this record.
    EXPECT_EQ(linear(h).ran.size(), 8u) << "the model runs once per sub-zone and step";

    // A model that does not respond to the held components cannot be controlled.
    ElementHost dead{Linear()};
    // Without set() both moduli are 0, so no lateral strain can bring stress 22 to -1 and the run
    // must throw.
    const PathStep held[] = {{SymTensor(-0.01, 0.0, 0.0), 1, C22, SymTensor(0.0, -1.0, 0.0)}};
    EXPECT_THROW(dead.run(held), std::runtime_error);
}

// Linear, plus a mean stress from axial strain that grows with the axial strain it has seen: a
// history variable. With copiesHistory false its copy() leaves the history out, as a model with
// a forgotten state variable would.
class Remembering : public Linear {
public:
    explicit Remembering(bool copiesHistory) : copiesHistory_(copiesHistory) {}
    // Passes the flag on, so that a clone made by the host copies, or forgets, the history in the
    // same way.
    ConstitutiveModel* clone() const override { return new Remembering(copiesHistory_); }
    void copy(const ConstitutiveModel* source) override
    {
        Linear::copy(source);
        history_ = copiesHistory_ ? dynamic_cast<const Remembering&>(*source).history_ : 0.0;
    }
    void run(uint32 dim, State* s) override
    {
        const double axial = s->stnE_.d11_;
        Linear::run(dim, s);
        // Uses the history from before this step. At -0.01 per step the first step adds nothing
        // and leaves 0.1 behind; the second adds 0.1 * -0.01 = -0.001 to each normal stress.
        s->stnS_ += SymTensor::isotropic(history_ * axial);
        history_ += 10.0 * std::abs(axial);
    }

private:
    bool copiesHistory_;
    double history_ = 0.0;
};

// The held components are solved on a copy; the model's own step is checked against them, so a
// copy that misses a history variable fails the path (it used to end 36.6 kPa off a 1 MPa
// confinement without a word).
TEST(ElementHost, ModelStepIsCheckedAgainstTheHeldStresses)
{
    // More than one step is needed: the history is 0 during the first, so a copy without it can
    // differ only from the second step on.
    const PathStep path[] = {{SymTensor(-0.01, 0.0, 0.0), 3, C22 | C33, SymTensor::isotropic(-1.0)}};
    for (bool faithful : {true, false}) {
        SCOPED_TRACE(faithful ? "faithful copy" : "copy without history");
        ElementHost h{Remembering(faithful)};
        h.set("k", 5.0 / 3.0).set("g", 1.0);
        h.setStress(SymTensor::isotropic(-1.0));
        if (faithful) {
            const std::vector<PathRecord> r = h.run(path);
            ASSERT_EQ(r.size(), 3u);
            for (const PathRecord& rec : r) {
                EXPECT_NEAR(rec.stress.d22_, -1.0, 1e-12);
                EXPECT_NEAR(rec.stress.d33_, -1.0, 1e-12);
            }
            continue;
        }
        try {
            h.run(path);
            ADD_FAILURE() << "the missed held stress was not reported";
        } catch (const std::runtime_error& e) {
            const std::string text = e.what();
            // Only the fixed parts of the message are compared, because the stress reached and its
            // distance from the target are computed values.
            EXPECT_EQ(text.rfind("Held stress 22 is ", 0), 0u) << text;
            EXPECT_NE(text.find("not -1 (off by "), std::string::npos) << text;
            EXPECT_NE(text.find("the copy of model \"linear\""), std::string::npos) << text;
        }
    }
}

TEST(HostState, TablesAndQueries)
{
    // The first segment has slope 2 and the second is flat, so the slope at x = 1 tells which side
    // an inner point belongs to.
    const Table t{{0.0, 1.0}, {1.0, 3.0}, {3.0, 3.0}};
    struct Case {
        double x, y, slope;
    };
    // Beyond the ends y keeps the end value while the slope is 0; on the end points themselves the
    // slope is that of the adjoining segment.
    const Case cases[] = {{-1.0, 1.0, 0.0}, {0.0, 1.0, 2.0}, {0.5, 2.0, 2.0}, {1.0, 3.0, 0.0},
                          {2.0, 3.0, 0.0},  {3.0, 3.0, 0.0}, {4.0, 3.0, 0.0}};
    for (const Case& c : cases) {
        EXPECT_EQ(t.y(c.x), c.y) << c.x;
        EXPECT_EQ(t.slope(c.x), c.slope) << c.x;
    }
    EXPECT_EQ(Table().y(1.0), 0.0);
    // A single point acts as a constant, also to the left of it.
    EXPECT_EQ((Table{{2.0, 5.0}}.y(0.0)), 5.0);
    EXPECT_THROW((Table{{1.0, 0.0}, {1.0, 1.0}}), std::invalid_argument);

    HostState z;
    z.tables["7"] = t;
    void* handle = z.getTableIndexFromID("7");
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(z.getYFromX(handle, 0.5), 2.0);
    EXPECT_EQ(z.getSlopeFromX(handle, 0.5), 2.0);
    EXPECT_EQ(z.getTableIndexFromID("8"), nullptr);
    EXPECT_THROW(z.getYFromX(nullptr, 0.0), std::logic_error);
    EXPECT_THROW(z.getSlopeFromX(nullptr, 0.0), std::logic_error);

    z.setDensity(2500.0);
    EXPECT_EQ(z.getDensity(), 2500.0);
    z.total_sub_zones_ = 2;
    // No volumes are listed, so each of the two sub-zones counts as 1; zoneVolume, once set to
    // 0.5, overrides that sum.
    EXPECT_EQ(z.getZoneVolume(true), 2.0);
    z.zoneVolume = 0.5;
    EXPECT_EQ(z.getZoneVolume(true), 0.5);
    z.fmUtility[3] = 1.5;
    EXPECT_EQ(z.getFMUtility(3), 1.5);
    EXPECT_EQ(z.getFMUtility(4), 0.0);
}

TEST(AllocationCount, CountsThisThreadInsideTheScope)
{
    // Allocated before the counter exists, so that deleting it inside the scope tests freeing
    // alone.
    std::vector<int>* before = new std::vector<int>(3);
    AllocationCount count;
    EXPECT_EQ(count.allocations(), 0u);
    std::vector<int> v(10);
    auto* aligned = new (std::align_val_t(64)) double[4];
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(aligned) % 64, 0u);
    ::operator delete[](aligned, std::align_val_t(64));
    // One allocation for the buffer of v and one for the aligned array; the aligned forms of new
    // must be counted too.
    EXPECT_EQ(count.allocations(), 2u);
    delete before;
    EXPECT_EQ(count.allocations(), 2u) << "freeing is not counted";
}

} // namespace
