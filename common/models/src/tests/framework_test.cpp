// Tests of the model framework: the registration order and its use of the model list, the
// state-bit step, and the checked copy source.
#include "models/src/modelutil.h"
#include "models/registration.h"

#include "matlawutil/include/modellist.h"
#include "models/elastic/modelelastic.h"
#include "models/null/modelnull.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The first two tests pin the registration order to a literal list, then use that order as the
// reference for what registerModels puts into a ModelList, so a wrong order shows up first here.
// The other two need no list: one runs nowToPast over single bit patterns, the other feeds the
// copy checks a null pointer and a model of another class.
TEST(Registration, OrderOfTheKernel)
{
    std::vector<std::string> expected = {
        "anisotropic", "burgers", "modified-cam-clay", "ubiquitous-anisotropic", "concrete",
        "power-mohr", "burgers-mohr", "wipp-salt", "double-yield", "drucker-prager", "elastic",
        "hoek-brown", "mohr-coulomb", "mohr-coulomb-tension", "orthotropic", "columnar-basalt",
        "qedra", "null", "power", "wipp-drucker", "softening-ubiquitous", "strain-softening",
        "ubiquitous-joint", "maxwell", "von-mises", "wipp"};
#if KELVOR_DIM == 2
    for (const char* only3d : {"mohr-coulomb-tension", "orthotropic", "columnar-basalt", "qedra"})
        std::erase(expected, only3d);
    // std::erase ignores a name it does not find, so the count also catches a misspelt entry in
    // the four names to drop: 26 - 4 = 22.
    ASSERT_EQ(expected.size(), 22u);
#else
    ASSERT_EQ(expected.size(), 26u);
#endif
    const auto order = models::registrationOrder();
    EXPECT_EQ(std::vector<std::string>(order.begin(), order.end()), expected);
}

TEST(Registration, PrototypesGoToTheListInOrder)
{
    kelvorxd::ModelList list;
    models::registerModels(list);
    const std::vector<std::string> names = list.getNames();
    // The models built so far, each once, in the kernel's order.
    const auto order = models::registrationOrder();
    // The search resumes behind the last match, so a repeated or misplaced name runs to the end
    // and fails, while names missing from the list are tolerated. With "null" before "elastic",
    // the search for "elastic" starts after "null" and finds nothing.
    auto next = order.begin();
    for (const std::string& name : names) {
        next = std::find(next, order.end(), name);
        ASSERT_NE(next, order.end()) << name << " is out of order or unknown";
        ++next;
    }
    EXPECT_NE(list.findModel("elastic"), nullptr);
    EXPECT_NE(list.findModel("null"), nullptr);
    for (std::uint64_t i = 0; i < list.getNumModels(); ++i) {
        EXPECT_EQ(list.getVersion(i), 0u);
        EXPECT_TRUE(list.getFile(i).isEmpty());
        EXPECT_FALSE(list.isPlugin(i));
        EXPECT_EQ(list.getModel(i).option(), names[i] == "qedra" ? 8 : 0) << names[i];
        EXPECT_TRUE(list.getModel(i).isValid(0)) << names[i];
    }
    // Registering again replaces every prototype in its place.
    models::registerModels(list);
    // Equal name lists also mean equal length, so the second registration may not append.
    EXPECT_EQ(list.getNames(), names);
}

TEST(StateBits, NowBecomesPast)
{
    using models::nowToPast;
    struct Case {
        models::uint64 before, after;
    };
    // For 0x5 the mask keeps 0x4 and the shift gives 0x14 AND 0xC = 0x4, so a bit both now and
    // past merges into one past bit.
    const Case cases[] = {
        {0x0, 0x0},
        {0x1, 0x4},          // shear-n -> shear-p
        {0x2, 0x8},          // tension-n -> tension-p
        {0x3, 0xC},
        {0xC, 0xC},          // past bits stay
        {0x5, 0x4},
        {0x3F0, 0x3F0},      // joint and cap bits are the models' own business
        {0xFFFFFFFF, 0xFFFFFFFC},
        {0x1'0000'0001, 0x4}, // computed in 32 bits: the high half is cleared
    };
    for (const Case& c : cases)
        EXPECT_EQ(nowToPast(c.before), c.after) << std::hex << c.before;
    // Checked at compile time, which also requires nowToPast to stay constexpr.
    static_assert(nowToPast(models::bits::shearNow) == models::bits::shearPast);
}

TEST(CopySource, NullAndForeignSourcesThrow)
{
    const models::ModelElastic elastic(0);
    const models::ModelNull null(0);
    EXPECT_EQ(models::castSource<models::ModelElastic>(&elastic), &elastic);
    for (const models::ConstitutiveModel* source :
         {static_cast<const models::ConstitutiveModel*>(nullptr),
          static_cast<const models::ConstitutiveModel*>(&null)}) {
        // The null source is stopped by requireSource; the ModelNull object passes it and fails in
        // castSource. Both throw the same text, so one expectation serves both.
        try {
            models::requireSource(source);
            models::castSource<models::ModelElastic>(source);
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "Internal error: constitutive model dynamic cast failed.");
        }
    }
}

} // namespace
