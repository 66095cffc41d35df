// The common-interface check of a constitutive model.
#include "matlawutil/host/modelcard.h"

#include "matlawutil/host/elementhost.h"

#include <gtest/gtest.h>

#include <memory>

namespace models::test {

namespace {

// A model of a class no real model derives from, as a foreign copy source.
class Foreign final : public ConstitutiveModel {
public:
    Foreign() : ConstitutiveModel(0) {}
    // Builds a fresh base instead of copying the one of the source.
    Foreign(const Foreign&) : ConstitutiveModel(0) {}
    std::string getName() const override { return "foreign"; }
    std::string getFullName() const override { return "Foreign"; }
    uint32 getMinorVersion() const override { return minorVersion; }
    std::string getProperties() const override { return {}; }
    std::string getStates() const override { return {}; }
    base::Property getProperty(uint32) const override { return 0.0; }
    ConstitutiveModel* clone() const override { return new Foreign; }
    double getConfinedModulus() const override { return 0.0; }
    double getShearModulus() const override { return 0.0; }
    double getBulkModulus() const override { return 0.0; }
    void copy(const ConstitutiveModel* source) override { ConstitutiveModel::copy(source); }
    void addToStorage(ModelVector* v, int index) override { v->addToStorage(*this, index); }
};

// Ends a clone through its own destroy() where unique_ptr would use delete, also when an ASSERT
// leaves the check early.
struct Destroy {
    void operator()(ConstitutiveModel* m) const { m->destroy(); }
};
using Owned = std::unique_ptr<ConstitutiveModel, Destroy>;

// Passes only when copy() throws a std::runtime_error with exactly this message; an exception of
// another kind is not caught here.
void expectCastError(ConstitutiveModel& target, const ConstitutiveModel* source, const char* what,
                     const std::string& message)
{
    try {
        target.copy(source);
        ADD_FAILURE() << "copy from " << what << " accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(e.what(), message) << "copy from " << what;
    }
}

} // namespace

// Works on a clone because the prototype is const, while the checks set markers and properties and
// may scale them. A null clone ends the check at once, since everything after it dereferences m.
void expectModelCard(const ConstitutiveModel& prototype, const ModelCard& card)
{
    SCOPED_TRACE("model \"" + card.name + "\"");
    const Owned m(prototype.clone());
    ASSERT_TRUE(m);
    EXPECT_EQ(m->getName(), card.name);
    EXPECT_EQ(m->getPluginName(), card.name);
    EXPECT_EQ(m->getFullName(), card.fullName);
    EXPECT_EQ(m->getProperties(), card.properties);
    EXPECT_EQ(m->getStates(), card.states);
    EXPECT_EQ(m->getMinorVersion(), minorVersion);

    // Each flag is compared in both directions: a capability that the model reports but the card
    // does not list fails just like a missing one.
    const auto flag = [&](Flag f) { return (card.flags & f) != 0; };
    EXPECT_EQ(m->isNull(), flag(IsNull));
    EXPECT_EQ(m->isKGEv(), flag(IsKGEv));
    EXPECT_EQ(m->isOriented(), flag(IsOriented));
    EXPECT_EQ(m->isCreep(), flag(IsCreep));
    EXPECT_EQ(m->supportsHystereticDamping(), flag(HystereticDamping));
    EXPECT_EQ(m->supportsStrengthStressRatio(), flag(StrengthStressRatio));
    EXPECT_EQ(m->supportsPropertyScaling(), flag(PropertyScaling));
    EXPECT_EQ(m->supportsPlaneStress(), flag(PlaneStress));
    EXPECT_EQ(m->supportsUniaxial(), flag(Uniaxial));
    // False for every model.
    EXPECT_FALSE(m->isModelAdvanced());
    EXPECT_FALSE(m->isLiquefaction());
    EXPECT_FALSE(m->supportsSmallStrainEffect());
    EXPECT_FALSE(m->performMixing());
    if (flag(IsKGEv)) {
        // rfind with start position 0 can match only at the beginning, so this is a prefix test;
        // further properties may follow the four names.
        EXPECT_EQ(m->getProperties().rfind("bulk,shear,young,poisson", 0), 0u);
    }

    // Property indices start at 1, so 0 and count + 1 are the nearest indices outside the list.
    // For a list of two names these are 0 and 3.
    const auto count = static_cast<uint32>(splitNames(card.properties).size());
    for (uint32 index : {0u, count + 1}) {
        const base::Property p = m->getProperty(index);
        EXPECT_EQ(p.type(), card.outside.type()) << "index " << index;
        EXPECT_EQ(p, card.outside) << "index " << index;
    }

    // Any property change, also outside the list, forces a new initialisation.
    if (!flag(IsNull)) {
        // The marker is set first, so that the expectation below can hold only if setProperty
        // cleared it.
        m->setValid(3);
        m->setProperty(count + 1, 0.0, 0);
        EXPECT_FALSE(m->isValid(3)) << "setProperty outside the list keeps the marker";
    }

    const Owned c(m->clone());
    EXPECT_EQ(c->getName(), card.name);
    // typeid of the dereferenced pointers compares the dynamic classes. This catches a derived
    // model that inherits clone() from its parent and so yields a parent object.
    EXPECT_EQ(typeid(*c), typeid(*m)) << "clone gives another class";
    EXPECT_EQ(c->option(), m->option());

    // copy: leaves the marker at 0; null and foreign sources throw (the null model tests
    // nothing).
    c->setValid(3);
    c->copy(m.get());
    EXPECT_TRUE(c->isValid(0)) << "a copy must initialise";
    if (!flag(IsNull)) {
        Foreign foreign;
        expectCastError(*c, nullptr, "null", card.castError);
        expectCastError(*c, &foreign, "another class", card.castError);
    }

    // addToStorage appends with -1 and replaces with an index.
    ModelVector v;
    m->addToStorage(&v, -1);
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0].getName(), card.name);
    // The element must keep its full class in the vector, not just its ConstitutiveModel part.
    EXPECT_EQ(typeid(v[0]), typeid(*m));
    c->addToStorage(&v, 0);
    EXPECT_EQ(v.size(), 1u);
    EXPECT_EQ(typeid(v[0]), typeid(*m));
    // Appending must still add an element after a replacement, so the size goes from 1 to 2.
    m->addToStorage(&v, -1);
    EXPECT_EQ(v.size(), 2u);

    // A refusal is expected only when the card neither lists scaling nor says that the base class
    // scales. ADD_FAILURE records the missing exception without throwing, so the handler below
    // does not see it.
    if (!flag(PropertyScaling) && !card.scalesAnyway) {
        try {
            m->scaleProperties(0.5, {});
            ADD_FAILURE() << "scaling accepted";
        } catch (const std::logic_error& e) {
            EXPECT_STREQ(e.what(), "Does not support property scaling");
        }
    }
}

} // namespace models::test
