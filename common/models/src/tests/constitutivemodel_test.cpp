// Tests of the constitutive-model base: the modulus conversions and their degenerate inputs,
// the marker and can-fail flag through construction, copy and the base operations, and the
// raw records of the save stream.
#include "models/src/constitutivemodel.h"

#include "models/src/modelstream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <sstream>

namespace {

using models::ConstitutiveModel;

// The least a concrete model needs; the base operations under test are not overridden.
class Bare : public ConstitutiveModel {
public:
    explicit Bare(unsigned short option = 0) : ConstitutiveModel(option) {}
    Bare(const Bare& other) : ConstitutiveModel(0) { copy(&other); }
    std::string getName() const override { return "bare"; }
    std::string getFullName() const override { return "Bare"; }
    models::uint32 getMinorVersion() const override { return models::minorVersion; }
    std::string getProperties() const override { return "a"; }
    std::string getStates() const override { return {}; }
    base::Property getProperty(models::uint32) const override { return 0.0; }
    ConstitutiveModel* clone() const override { return new Bare(); }
    double getConfinedModulus() const override { return 0.0; }
    double getShearModulus() const override { return 0.0; }
    double getBulkModulus() const override { return 0.0; }
    void copy(const ConstitutiveModel* source) override { ConstitutiveModel::copy(source); }
    void addToStorage(models::ModelVector* v, int index) override { v->addToStorage(*this, index); }

    int initialized = 0;
    void initialize(models::uint32 dim, models::State* state) override
    {
        ConstitutiveModel::initialize(dim, state);
        ++initialized;
    }
};

TEST(ModulusConversion, RoundTripsAndClosedForms)
{
    struct Case {
        double bulk, shear, young, poisson;
    };
    const Case cases[] = {
        {2.0e9 / 3.0, 4.0e8, 1.0e9, 0.25},
        {1.0e9 / 3.0, 5.0e8, 1.0e9, 0.0},
        {5.0e9, 3.0e9, 7.5e9, 0.25},
        {2.0 / 3.0, 2.0, 3.0, -0.25}, // a negative ratio is admissible
    };
    for (const Case& c : cases) {
        double e = -1.0, v = -1.0;
        ConstitutiveModel::getYPfromBS(c.bulk, c.shear, &e, &v);
        EXPECT_NEAR(e, c.young, 1e-12 * c.young) << c.bulk << " " << c.shear;
        EXPECT_NEAR(v, c.poisson, 1e-14);
        double k = -1.0, g = -1.0;
        ConstitutiveModel::getBSfromYP(c.young, c.poisson, &k, &g);
        EXPECT_NEAR(k, c.bulk, 1e-12 * c.bulk);
        EXPECT_NEAR(g, c.shear, 1e-12 * c.shear);
    }
}

TEST(ModulusConversion, NullOutputsAreNotWritten)
{
    double e = -1.0, k = -1.0;
    ConstitutiveModel::getYPfromBS(1.0, 1.0, &e, nullptr);
    EXPECT_DOUBLE_EQ(e, 9.0 / 4.0);
    ConstitutiveModel::getYPfromBS(1.0, 1.0, nullptr, nullptr);
    ConstitutiveModel::getBSfromYP(3.0, 0.0, &k, nullptr);
    EXPECT_DOUBLE_EQ(k, 1.0);
    ConstitutiveModel::getBSfromYP(3.0, 0.0, nullptr, nullptr);
}

TEST(ModulusConversion, DegenerateInputs)
{
    // No moduli: E exactly 0 and v 0 (finite, so a first Young's modulus can be set).
    double e = -1.0, v = -1.0;
    ConstitutiveModel::getYPfromBS(0.0, 0.0, &e, &v);
    EXPECT_EQ(e, 0.0);
    EXPECT_EQ(v, 0.0);
    // Moduli that cancel in 3K + G: the same defined result rather than infinities.
    ConstitutiveModel::getYPfromBS(-1.0, 3.0, &e, &v);
    EXPECT_EQ(e, 0.0);
    EXPECT_EQ(v, 0.0);
    // A fluid (G = 0): E = 0 and the incompressible limit v = 0.5.
    ConstitutiveModel::getYPfromBS(2.0, 0.0, &e, &v);
    EXPECT_EQ(e, 0.0);
    EXPECT_DOUBLE_EQ(v, 0.5);

    // v at or beyond the bounds, or not a number: an error, and nothing written.
    const double bad[] = {0.5, -1.0, 0.6, -1.5, std::numeric_limits<double>::quiet_NaN()};
    for (double p : bad) {
        double k = 7.0, g = 7.0;
        try {
            ConstitutiveModel::getBSfromYP(1e9, p, &k, &g);
            ADD_FAILURE() << "no error for v = " << p;
        } catch (const std::runtime_error& ex) {
            EXPECT_STREQ(ex.what(), "Poisson's Ratio must be greater than -1 and less than 0.5.");
        }
        EXPECT_EQ(k, 7.0);
        EXPECT_EQ(g, 7.0);
    }
    // E = 0 is accepted: no stiffness.
    double k = 1.0, g = 1.0;
    ConstitutiveModel::getBSfromYP(0.0, 0.3, &k, &g);
    EXPECT_EQ(k, 0.0);
    EXPECT_EQ(g, 0.0);
}

TEST(ModelBase, MarkerAndCanFail)
{
    Bare m(8);
    EXPECT_TRUE(m.isValid(0)) << "a fresh model must initialise";
    EXPECT_TRUE(m.canFail());
    EXPECT_EQ(m.option(), 8);

    m.run(3, nullptr);
    EXPECT_EQ(m.initialized, 1);
    EXPECT_TRUE(m.isValid(3));
    m.run(3, nullptr);
    EXPECT_EQ(m.initialized, 1) << "valid for the dimension: no new initialisation";
    m.run(2, nullptr);
    EXPECT_EQ(m.initialized, 2) << "another dimension initialises again";
    m.setProperty(99, 1.0, 0); // outside the list: ignored, but the marker is reset
    EXPECT_FALSE(m.isValid(2));
    m.run(2, nullptr);
    EXPECT_EQ(m.initialized, 3);

    // Only the low byte of the dimension is kept.
    m.setValid(0x103);
    EXPECT_TRUE(m.isValid(3));

    m.setCanFail(false);
    Bare c(m);
    EXPECT_FALSE(c.canFail()) << "the base part is copied";
    EXPECT_TRUE(c.isValid(0)) << "a copy initialises at its first step";
    EXPECT_EQ(c.option(), 0) << "copy construction passes option 0";
    Bare d;
    d.setValid(3);
    d.copy(&m);
    EXPECT_TRUE(d.isValid(0));
    EXPECT_FALSE(d.canFail());

    EXPECT_TRUE(ConstitutiveModel::isD0(2.220446049250313e-16));
    EXPECT_TRUE(ConstitutiveModel::isD0(-2.220446049250313e-16));
    EXPECT_FALSE(ConstitutiveModel::isD0(2.3e-16));
}

TEST(ModelBase, Defaults)
{
    Bare m;
    EXPECT_EQ(m.getPluginName(), "bare");
    EXPECT_FALSE(m.isNull() || m.isModelAdvanced() || m.isKGEv() || m.isOriented() ||
                 m.isCreep() || m.isLiquefaction() || m.performMixing());
    EXPECT_FALSE(m.supportsHystereticDamping() || m.supportsStrengthStressRatio() ||
                 m.supportsPropertyScaling() || m.supportsSmallStrainEffect() ||
                 m.supportsPlaneStress() || m.supportsUniaxial());
    EXPECT_FALSE(m.isPropertyReadOnly(1) || m.isPropertyAdvanced(1));
    EXPECT_EQ(m.getStrengthStressRatio(SymTensor(-1.0, -1.0, -1.0)), 10.0);
    for (const std::vector<models::uint32>& indices : {std::vector<models::uint32>{},
                                                       std::vector<models::uint32>{1}}) {
        try {
            m.scaleProperties(0.5, indices);
            ADD_FAILURE() << "scaling accepted";
        } catch (const std::logic_error& e) {
            EXPECT_STREQ(e.what(), "Does not support property scaling");
        }
    }
    // The base record is empty and reads back from an empty stream.
    std::ostringstream out;
    m.save(out);
    EXPECT_TRUE(out.str().empty());
    std::istringstream in(out.str());
    m.restore(in, 1);

    ConstitutiveModel* made = m.clone();
    EXPECT_EQ(made->getName(), "bare");
    made->destroy();
}

TEST(ModelStream, RawRecordsRoundTrip)
{
    using namespace models::stream;
    std::ostringstream out(std::ios::binary);
    put<std::int32_t>(out, -7);
    put(out, 1.25);
    put<std::uint8_t>(out, 200);
    EXPECT_EQ(out.str().size(), 4u + 8u + 1u);

    std::istringstream in(out.str(), std::ios::binary);
    EXPECT_EQ(get<std::int32_t>(in), -7);
    EXPECT_EQ(get<double>(in), 1.25);
    EXPECT_EQ(get<std::uint8_t>(in), 200);
    EXPECT_THROW(get<std::uint8_t>(in), std::runtime_error) << "past the end";

    // A short record leaves the target as it was.
    std::istringstream shortIn(std::string("abc"), std::ios::binary);
    double d = 3.0;
    EXPECT_THROW(readBytes(shortIn, &d, sizeof d), std::runtime_error);
    EXPECT_EQ(d, 3.0);
    char big[100] = {};
    std::istringstream shortBig(std::string(99, 'x'), std::ios::binary);
    EXPECT_THROW(readBytes(shortBig, big, sizeof big), std::runtime_error);
    EXPECT_EQ(big[0], 0);
}

} // namespace
