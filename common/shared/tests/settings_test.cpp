// shared::Settings over a redirected store: values, defaults, names, and the application
// name that the build sets once.
#include "shared/src/settings.h"

#include "shared/tests/testsettings.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

using shared::Settings;

namespace {
class SettingsTest : public ::testing::Test {
protected:
    // setBase changes state shared by handles made later, so the name is put back after each test;
    // the first test expects axkh7b379 whatever ran before it.
    void TearDown() override { Settings::setBase("Kelvor", "axkh7b379"); }
    shared::test::SettingsRedirect redirect_;
};
} // namespace

TEST_F(SettingsTest, StoresAndReadsValuesUnderItsLocation)
{
    Settings s("Terminal");
    EXPECT_EQ(s.organization(), "Kelvor");
    EXPECT_EQ(s.application(), "axkh7b379");
    EXPECT_EQ(s.area(), Settings::User);
    EXPECT_EQ(s.readInt("RowLimit", 7), 7);
    EXPECT_EQ(s.readString("font", "mono"), "mono");
    s.storeInt("RowLimit", -250);
    s.storeString("font", "Dej\u00e0 Vu, 10");
    s.storeString("Listing/list font", "x");
    s.storeString("count", "not a number");

    Settings again("Terminal");
    EXPECT_EQ(again.readInt("RowLimit", 7), -250);
    EXPECT_EQ(again.readString("font", ""), "Dej\u00e0 Vu, 10");
    EXPECT_EQ(again.value<std::string>("font", ""), "Dej\u00e0 Vu, 10");
    // The stored text does not convert to a number, so the caller gets its own default of 3, as
    // for a missing key.
    EXPECT_EQ(again.readInt("count", 3), 3);
    EXPECT_TRUE(again.contains("", "font"));
    EXPECT_TRUE(again.contains("Listing", "list font"));
    EXPECT_FALSE(again.contains("", "list font"));
    // Keys come with their group in front, and capitals sort before small letters.
    EXPECT_EQ(again.allNames(), (StringList{"Listing/list font", "RowLimit", "count", "font"}));
    // Another location does not see them.
    EXPECT_EQ(Settings("timing-test").readInt("RowLimit", 1), 1);
    EXPECT_TRUE(Settings("timing-test").allNames().empty());

    // The store lives in the redirected folder.
    EXPECT_TRUE(QFileInfo(redirect_.path() + "/user/Kelvor/axkh7b379.conf").exists());
}

TEST_F(SettingsTest, TheApplicationNameIsSetOnceForLaterHandles)
{
    Settings three("Main");
    three.storeInt("v", 3);
    Settings::setBase("Kelvor", "zorv2d900");
    Settings two("Main");
    EXPECT_EQ(two.application(), "zorv2d900");
    // The new application name selects a separate store, so the 3 stored under axkh7b379 is not
    // visible and the default 0 comes back.
    EXPECT_EQ(two.readInt("v", 0), 0);
    two.storeInt("v", 2);
    EXPECT_EQ(three.readInt("v", 0), 3); // a handle keeps the store it was made for
    // Names given to the constructor take precedence over the current base, which is zorv2d900 by
    // now, so this handle reaches the first store again.
    Settings explicitOne("Main", "Kelvor", "axkh7b379", Settings::Use);
    EXPECT_EQ(explicitOne.readInt("v", 0), 3);
    EXPECT_EQ(explicitOne.console(), Settings::Use);
    Settings defaults("Main", "", "", Settings::Normal);
    EXPECT_EQ(defaults.application(), "zorv2d900");
}
