// Tests of the model list: registration order and ownership, replacement by keyword, lookup
// and new objects, with fake models.
#include "matlawutil/include/modellist.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace {

using kelvorxd::ModelList;
using models::ConstitutiveModel;

// Counts the live objects of all four Fake classes together: both constructors raise it and the
// destructor lowers it, so a leaked or doubly destroyed model shows as a wrong number.
int live = 0;

// A model with a keyword and one value, to tell a prototype's copy from a new object.
template <int N>
class Fake : public ConstitutiveModel {
public:
    explicit Fake(unsigned short option = 0) : ConstitutiveModel(option) { ++live; }
    // The base is built with option 0, and the state then comes through copy(). Inside a
    // constructor that virtual call resolves to this class's own copy(), and value already holds
    // its 0.0 initializer by then.
    Fake(const Fake& other) : ConstitutiveModel(0)
    {
        ++live;
        copy(&other);
    }
    ~Fake() override { --live; }
    std::string getName() const override { return names[N]; }
    std::string getFullName() const override { return "Fake"; }
    models::uint32 getMinorVersion() const override { return models::minorVersion; }
    std::string getProperties() const override { return "value"; }
    std::string getStates() const override { return {}; }
    base::Property getProperty(models::uint32 i) const override { return i == 1 ? value : 0.0; }
    // The base sees every index first; only index 1 is stored here, matching getProperty, which
    // answers 0.0 for the others.
    void setProperty(models::uint32 i, const base::Property& p, models::uint32 r) override
    {
        ConstitutiveModel::setProperty(i, p, r);
        if (i == 1)
            value = p.to<double>();
    }
    // Gives a default object, not a copy, so its value is 0.0 whatever this one holds. The
    // createModel check below relies on that difference.
    ConstitutiveModel* clone() const override { return new Fake; }
    double getConfinedModulus() const override { return 0.0; }
    double getShearModulus() const override { return 0.0; }
    double getBulkModulus() const override { return 0.0; }
    void copy(const ConstitutiveModel* source) override
    {
        ConstitutiveModel::copy(source);
        // The reference form of dynamic_cast throws std::bad_cast when the source is a model of
        // another class.
        value = dynamic_cast<const Fake&>(*source).value;
    }
    void addToStorage(models::ModelVector* v, int index) override { v->addToStorage(*this, index); }

    // The last two keywords differ only in case, which lets Fake<3> stand in for Fake<2> in the
    // replacement check.
    static constexpr const char* names[] = {"anisotropic", "burgers", "elastic", "Elastic"};
    double value = 0.0;
    // Gives 8, 32, 56 and 80 bytes for N from 0 to 3.
    char pad_[8 + N * 24] = {}; // classes of different sizes share the block
};

// Returns a raw owning pointer, which the tests hand straight to registerModel. The value set here
// marks the prototype, since a default object has 0.0.
template <class T>
T* made(double value)
{
    auto* m = new T;
    m->setProperty(1, value, 0);
    return m;
}

TEST(ModelList, KeepsRegistrationOrderAndOwnsThePrototypes)
{
    {
        ModelList list;
        ModelList::global_ = &list;
        {
            ModelList::StopUsingBlockMemory scope;
            list.registerModel(made<Fake<0>>(1.0), 0, QString(), false);
            list.registerModel(made<Fake<1>>(2.0), 0, QString(), false);
            list.registerModel(made<Fake<2>>(3.0), 5, QStringLiteral("plug.so"), true);
        }
        // Three objects were made and three copies kept, so 6 here would mean that the originals
        // had survived.
        EXPECT_EQ(live, 3) << "the registered objects are destroyed, their copies kept";
        EXPECT_EQ(list.getNames(), (std::vector<std::string>{"anisotropic", "burgers", "elastic"}));
        EXPECT_EQ(list.getModel(1).getProperty(1), base::Property(2.0));
        EXPECT_EQ(list.getVersion(2), 5u);
        EXPECT_EQ(list.getFile(2), QStringLiteral("plug.so"));
        EXPECT_TRUE(list.isPlugin(2));
        EXPECT_FALSE(list.isPlugin(0));

        // The same keyword (case aside) again replaces the prototype in its place.
        list.registerModel(made<Fake<3>>(4.0), 0, QString(), false);
        EXPECT_EQ(list.getNumModels(), 3u);
        EXPECT_EQ(list.getModel(2).getName(), "Elastic");
        EXPECT_EQ(list.getModel(2).getProperty(1), base::Property(4.0));
        EXPECT_EQ(list.getVersion(2), 0u);
        EXPECT_FALSE(list.isPlugin(2));
        // The count stays at 3 only if both the replaced "elastic" prototype and the object just
        // passed in are gone.
        EXPECT_EQ(live, 3);

        // Lookup ignores ASCII case; a new object is a default one of the class.
        EXPECT_EQ(list.findModel("BURGERS"), &list.getModel(1));
        // A keyword must match whole: "burger" is only the start of "burgers".
        EXPECT_EQ(list.findModel("burger"), nullptr);
        EXPECT_EQ(list.findModel(""), nullptr);
        ConstitutiveModel* zone = list.createModel("anisotropic");
        ASSERT_NE(zone, nullptr);
        EXPECT_NE(zone, &list.getModel(0));
        // The prototype at index 0 holds 1.0, so 0.0 shows that the new object did not take over
        // its value.
        EXPECT_EQ(zone->getProperty(1), base::Property(0.0));
        // The new object belongs to the caller. It has to go before the block ends, or the final
        // count could not reach 0.
        zone->destroy();
        EXPECT_EQ(list.createModel("none"), nullptr);
        // With three models the valid indices are 0 to 2, so 3 is the first one past the end.
        EXPECT_THROW(list.getModel(3), std::out_of_range);

        EXPECT_THROW(list.registerModel(nullptr, 0, QString(), false), std::invalid_argument);
        EXPECT_EQ(list.getNumModels(), 3u);
    }
    // Checked outside the inner block, once the list's destructor has run and released its
    // prototypes.
    EXPECT_EQ(live, 0);
    EXPECT_EQ(ModelList::global_, nullptr) << "the destroyed list is no longer the global one";
}

} // namespace
