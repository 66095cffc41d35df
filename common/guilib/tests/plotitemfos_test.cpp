// The factor of safety item, offscreen, over the fake engine holding the engine's globals: the
// decimals the tolerance gives, tolerances that give no value, texts the formatter cannot read,
// the link to the engine's signals (redraw without regeneration, the value a restored item
// takes), the legend words, the archive and the prototype the main window registers.
#include "guilib/src/plotitemfos.h"

#include "guilib/src/kelvorapplication.h"
#include "guilib/src/kelvormainwindow.h"

#include "guihost/src/fakeprogram.h"

#include "drawitem/src/plotitemregistry.h"
#include "guiengine/src/guiprogram.h"
#include "module/src/globals.h"
#include "module/src/noticemanager.h"
#include "module/src/parse.h"
#include "shared/src/archive.h"
#include "shared/src/archivebuffer.h"
#include "viewgrund/tests/suiteapplication.h"

#include "base/src/baseexception.h"

#include "guilib/tests/qstringprint.h"

#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <typeinfo>

using namespace kelvorxd;
using namespace kelvorxd::test;

namespace plotitemfos_test {
namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// Feeds the text to the item's legend parser and returns the first word it left unread, or an
// empty string when it read them all. A parse error passes through to the caller as an exception.
QString legendLeftover(PlotItem& item, const QString& text)
{
    Parse parse(kelvor::InputLine(text, QStringLiteral("Command Line"), 1, false, false));
    item.modifyLegend(parse);
    return parse.isToken() ? QString(parse.getToken()) : QString();
}

class FOS : public ::testing::Test {
protected:
    static void SetUpTestSuite() { suite_.start("plotitemfos_test"); }
    static void TearDownTestSuite() { suite_.stop(); }
    void SetUp() override
    {
        // The interface is filed under the type name of IGlobals, and the cast makes the
        // registered pointer one to that same type. The program is made global only after this, so
        // an item finds the globals as soon as it is made.
        program_.registerInterface(QString::fromLatin1(typeid(IGlobals).name()), static_cast<IGlobals*>(&globals_),
                                   false);
        GuiProgram::global_->setProgram(&program_);
    }
    // program_ is a member and dies with the fixture, while the global pointer lives on, so it is
    // cleared after each test.
    void TearDown() override { GuiProgram::global_->setProgram(nullptr); }

    // Shared by the whole suite, since a process can hold only one Qt application object at a
    // time.
    static inline guitest::SuiteApplication<KelvorApplication> suite_;
    // Declared first, so it is built before the program and the globals and destroyed after them.
    NoticeManager notices_;
    FakeProgram program_;
    Globals globals_;
};

TEST_F(FOS, TheToleranceGivesTheDecimals)
{
    struct Case {
        double tol, val;
        const char* line;
    };
    // The decimals are the negative base-10 logarithm of the tolerance's size, rounded up and not
    // below zero: 0.005 gives 2.3, so three decimals and "1.000", while 2 gives none and 1.6 shows
    // as "2". The sign is ignored. Zero, NaN and the infinities give no value.
    const Case cases[] = {
        {0.001, 1.23456, "Value = 1.235"},
        {2, 1.6, "Value = 2"},
        {1, 1.6, "Value = 2"},
        {0.01, 1.5, "Value = 1.50"},
        {0.005, 1, "Value = 1.000"},
        {-0.01, 1.5, "Value = 1.50"},
        {1e-300, 1, "Value = 1.000000000000000"}, // capped at 15 decimals
        {0, 1.5, "FOS Not Available"},
        {nan, 1.5, "FOS Not Available"},
        {inf, 1.5, "FOS Not Available"},
        {-inf, 1.5, "FOS Not Available"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tol);
        PlotItemFOS item;
        item.setTol(c.tol);
        item.setVal(c.val);
        EXPECT_EQ(item.legendLine(), c.line);
    }
}

TEST_F(FOS, SwitchedOffTextsAndTextsTheFormatterCannotRead)
{
    struct Case {
        const char* name;
        double tol;
        QString legend;
        QString line;
    };
    // The tolerance picks the text: 0 selects the "available" one, 0.1 the "value" one with a
    // single decimal, so 2.0 shows as "2.0". Switching off the text that is not picked has no
    // effect.
    const Case cases[] = {
        {"a value with its text off adds nothing", 0.1, "value off", ""},
        {"no value with the text off adds nothing", 0, "available off", ""},
        {"the other text off changes nothing", 0.1, "available off", "Value = 2.0"},
        {"a text without the value", 0.1, "value text 'FOS'", "FOS"},
        {"a field with no argument is shown as it stands", 0.1, "value text 'v %2'", "v %2"},
        {"a lone brace is shown as it stands", 0.1, "value text '{'", "{"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlotItemFOS item;
        // A word left unread would mean the row tests other settings than it names.
        ASSERT_EQ(legendLeftover(item, c.legend), QString());
        item.setTol(c.tol);
        item.setVal(2.0);
        EXPECT_EQ(item.legendLine(), c.line);
    }
}

TEST_F(FOS, FollowsTheEngineWithRedrawsOnly)
{
    // Set before the item is made, because it takes both numbers from the engine in its
    // constructor.
    globals_.setFactorOfSafetyTol(0.01);
    globals_.setFactorOfSafety(1.25);
    auto item = std::make_unique<PlotItemFOS>();
    EXPECT_EQ(item->getTol(), 0.01);
    EXPECT_EQ(item->getVal(), 1.25);
    // Clears the regeneration flag, so finding it set later could only come from the engine's
    // signals.
    item->generate(nullptr);
    ASSERT_FALSE(item->getRegenerate());
    QSignalSpy redraws(item.get(), &Entity::renderRequired);
    QSignalSpy changes(item.get(), &Entity::changed);
    globals_.setFactorOfSafety(2.5);
    globals_.setFactorOfSafetyTol(0.001);
    // Two setter calls, one redraw each. No change is announced, so the item is not generated
    // again.
    EXPECT_EQ(redraws.count(), 2);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_FALSE(item->getRegenerate());
    // Both new numbers are in use: 0.001 gives three decimals, so 2.5 is shown as 2.500.
    EXPECT_EQ(item->legendLine(), "Value = 2.500");
    // Generation withdraws every notice interest.
    item->interestedIn(7);
    item->generate(nullptr);
    EXPECT_TRUE(item->getInterestedIn().empty());
    // A removed item is no longer called.
    item.reset();
    EXPECT_NO_THROW(globals_.setFactorOfSafety(3.0));
}

TEST_F(FOS, WithoutTheEngineNoValue)
{
    globals_.setFactorOfSafetyTol(0.01);
    // The globals still hold 0.01, but the item can no longer reach them, so its tolerance stays
    // at zero and the line has no value.
    GuiProgram::global_->setProgram(nullptr);
    PlotItemFOS item;
    EXPECT_EQ(item.getTol(), 0.0);
    EXPECT_EQ(item.legendLine(), "FOS Not Available");
}

TEST_F(FOS, LegendWordsAndArchiveRoundTrip)
{
    globals_.setFactorOfSafetyTol(0.1);
    globals_.setFactorOfSafety(1.0);
    PlotItemFOS item;
    ASSERT_EQ(legendLeftover(item, "value size 30 text 'F = %1' available off"), QString());
    // The word needs at least one setting after it; alone it is an error.
    EXPECT_THROW(legendLeftover(item, "value"), Exception);
    // An unknown word after a valid setting is no error: reading stops there and the word is left
    // for the caller.
    EXPECT_EQ(legendLeftover(item, "value size 31 bogus"), "bogus");

    PlotItemFOS fresh;
    // The words an item writes must be readable by a default item to the last one.
    ASSERT_EQ(legendLeftover(fresh, item.getLegendCommandSwitches().join(' ')), QString());
    EXPECT_EQ(fresh.getLegendCommandSwitches(), item.getLegendCommandSwitches());
    // Shows that the settings differ from the defaults; otherwise the comparison above would pass
    // even if nothing had been read.
    EXPECT_NE(fresh.getLegendCommandSwitches(), PlotItemFOS().getLegendCommandSwitches());

    // The value is the engine's when the restored item is made, not the saved one.
    const auto saved = kelvor::saveToBuffer(item);
    globals_.setFactorOfSafety(4.0);
    PlotItemFOS copy;
    ASSERT_TRUE(kelvor::restoreFromBuffer(saved, copy, true));
    EXPECT_EQ(copy.getLegendCommandSwitches(), item.getLegendCommandSwitches());
    // The text comes from the archive and the number from the engine: the tolerance of 0.1 gives
    // one decimal, so 4 becomes "4.0".
    EXPECT_EQ(copy.legendLine(), "F = 4.0");
}

// Makes the window's initialize() step callable from the test.
class StartWindow : public FullMainWindow {
public:
    void build() { initialize(); }
};

TEST_F(FOS, ThePrototypeRegisteredAtStartUp)
{
    StartWindow window;
    window.build();
    const PlotItem* proto = PlotItemRegistry::instance()->find(QStringLiteral("fos"));
    ASSERT_NE(proto, nullptr);
    // Checks the class itself, since the lookup by keyword would also succeed for another item
    // type filed under "fos".
    EXPECT_NE(dynamic_cast<const PlotItemFOS*>(proto), nullptr);
    EXPECT_EQ(proto->treeEntry().name_, "Factor Of Safety");
    EXPECT_EQ(proto->dimension(), KELVOR_DIM);
}

} // namespace
} // namespace plotitemfos_test
