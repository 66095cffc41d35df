// The tensor glyphs: the colouring keywords select their modes and read back from the
// switches, the measures of known tensors, three picks per glyph with the glyph as the object,
// and a restored mode brought into the table.
#include "drawitem/src/di2tensors.h"

#include "viewframe/src/rendertargetrecord.h"
#include "viewframe/tests/widgetsuite.h"

#include "base/src/baseexception.h"
#include "module/src/parse.h"
#include "shared/src/archivebuffer.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kelvorxd;

namespace {

// Returns whether the item took the words. A word it knows with a bad value throws instead, so the
// tests treat false and an exception as different outcomes.
bool tensorsModify(DI2Tensors& item, const QString& text)
{
    Parse parse(kelvor::InputLine(text, QStringLiteral("Command Line"), 1, false, false));
    return item.modify(parse);
}

DVect tensorsPoint(double x, double y)
{
#if KELVOR_DIM == 3
    return DVect(x, y, 0.0);
#else
    return DVect(x, y);
#endif
}

// A record holding only the colouring mode, as a saved item with a foreign value would.
struct TensorsModeRecord {
    int32_t mode;
    // The name must be the one under which DI2Tensors looks for its mode; under another name the
    // value would not reach the item.
    void save(kelvor::Archive2& a) const { a.save("ColorBy", mode); }
};

} // namespace

class TensorsTest : public viewframetest::WidgetSuite {};

TEST_F(TensorsTest, KeywordsSelectTheModesInOrderAndReadBack)
{
    const QStringList& words = DI2Tensors::getColorKeywords();
    const QStringList& names = DI2Tensors::getColorNames();
    // Keywords and names are both indexed by mode, so a new mode needs an entry at the same place
    // in each list.
    ASSERT_EQ(words.size(), DI2Tensors::modeCount_);
    ASSERT_EQ(names.size(), DI2Tensors::modeCount_);
    EXPECT_EQ(names[5], QStringLiteral("1st Invariant"));
    EXPECT_EQ(names[8], QStringLiteral("2nd Dev Invariant"));
    EXPECT_EQ(names[15], QStringLiteral("Total Measure"));
    for (int mode = 0; mode < DI2Tensors::modeCount_; ++mode) {
        SCOPED_TRACE(words[mode].toStdString());
        // A keyword has to be one word, since it is read as one and the switches are split at
        // spaces below.
        EXPECT_FALSE(words[mode].contains(QLatin1Char(' ')));
        DI2Tensors t;
        // Start from another mode, so that each keyword has to change it.
        t.setColorBy(mode == 0 ? 1 : 0);
        ASSERT_TRUE(tensorsModify(t, QStringLiteral("color-by ") + words[mode]));
        EXPECT_EQ(t.getColorBy(), mode);
        // The first word after "color-by" in the switches selects the same mode again.
        const QStringList s = t.getCommandSwitches();
        ASSERT_FALSE(s.isEmpty());
        const QStringList first = s.front().split(QLatin1Char(' '));
        ASSERT_GE(first.size(), 2);
        EXPECT_EQ(first[0], QStringLiteral("color-by"));
        DI2Tensors back;
        ASSERT_TRUE(tensorsModify(back, QStringLiteral("color-by ") + first[1]));
        EXPECT_EQ(back.getColorBy(), mode);
        EXPECT_EQ(back.getCommandSwitches(), s);
    }
    DI2Tensors bad;
    // A refused word must leave the mode as it was, which for a new item is 1.
    EXPECT_THROW(tensorsModify(bad, QStringLiteral("color-by sideways")), Exception);
    EXPECT_EQ(bad.getColorBy(), 1);
}

TEST_F(TensorsTest, WithoutOwnControlsTheModeIsTheOwners)
{
    DI2Tensors t;
    t.setOwnColorControls(false);
    // The word is declined with false, not with an exception, so an owner can still read it as its
    // own; the switches leave it out as well.
    EXPECT_FALSE(tensorsModify(t, QStringLiteral("color-by maximum")));
    EXPECT_FALSE(t.getCommandSwitches().join(QLatin1Char(' ')).contains(QStringLiteral("color-by")));
}

TEST_F(TensorsTest, MeasuresOfKnownTensors)
{
    const SymTensor diagonal(1.0, 2.0, 3.0);
    // Principal values 1, 2 and 3 in any order of the components.
    const SymTensor shuffled(3.0, 1.0, 2.0);
    const SymTensor sheared(0.0, 0.0, 0.0, 2.0, 0.0, 0.0); // principal -2, 0, 2
    // The same mode is tried on three tensors. Modes 9 to 14 read single components and so change
    // when the components are shuffled; the others depend on principal values and must not.
    struct MeasureCase {
        int mode;
        double diagonal, shuffled, sheared;
    };
    // For principal values 1, 2 and 3, mode 5 is the sum 6, mode 6 half the spread (3 - 1) / 2 =
    // 1, and mode 7 the product 6. Mode 8 takes the deviations -1, 0, 1 and gives (1 + 0 + 1) / 2
    // = 1. Mode 15 is the root of 1 + 4 + 9, and mode 16 is 1*2 + 2*3 + 1*3 = 11. The sheared
    // tensor follows the same way: mode 16 gives -2*2 = -4.
    const MeasureCase cases[] = {
        {0, 0, 0, 0},           {1, 0, 0, 0},
        {2, 1, 1, -2},          {3, 2, 2, 0},
        {4, 3, 3, 2},           {5, 6, 6, 0},
        {6, 1, 1, 2},           {7, 6, 6, 0},
        {8, 1, 1, 4},           {9, 1, 3, 0},
        {10, 2, 1, 0},          {11, 3, 2, 0},
        {12, 0, 0, 2},          {13, 0, 0, 0},
        {14, 0, 0, 0},          {15, std::sqrt(14.0), std::sqrt(14.0), std::sqrt(8.0)},
        {16, 11, 11, -4},
    };
    for (const MeasureCase& c : cases) {
        SCOPED_TRACE(c.mode);
        EXPECT_NEAR(DI2Tensors::getMeasure(diagonal, c.mode), c.diagonal, 1e-12);
        EXPECT_NEAR(DI2Tensors::getMeasure(shuffled, c.mode), c.shuffled, 1e-12);
        EXPECT_NEAR(DI2Tensors::getMeasure(sheared, c.mode), c.sheared, 1e-12);
        EXPECT_EQ(DI2Tensors::getMeasure(SymTensor(), c.mode), 0.0);
    }
    // Modes just outside 0 to 16 measure 0 instead of failing.
    EXPECT_EQ(DI2Tensors::getMeasure(diagonal, 17), 0.0);
    EXPECT_EQ(DI2Tensors::getMeasure(diagonal, -1), 0.0);
}

TEST_F(TensorsTest, ThreePicksPerGlyph)
{
    DI2Tensors t;
    t.addTensor(tensorsPoint(0, 0), SymTensor(1.0, 2.0, 3.0), 0);
    t.addTensor(nullptr, tensorsPoint(5, 0), SymTensor(), 2); // a zero tensor takes its picks too
    t.addTensor(tensorsPoint(0, 5), SymTensor(-1.0, 0.5, 4.0, 0.1), 1);
    RenderTargetRecord target;
    // Three glyphs with three picks each take 9 numbers, so a start at 20 ends at 29.
    EXPECT_EQ(t.render(&target, 255, 20), 29u);
    EXPECT_EQ(target.count(QStringLiteral("renderVectorsAsLines")), 1);
    EXPECT_TRUE(target.log().contains(QStringLiteral("renderVectorsAsLines(9, 20)")));
    // The index counts from the item's own first pick, not from 20. Dividing by three gives the
    // glyph: 0 to 2 belong to glyph 0, 3 to 5 to glyph 1.
    for (uint32_t i = 0; i < 9; ++i)
        EXPECT_EQ(t.getPickObject(i).id_, i / 3);
    // One past the last pick gives an id of 0, not a read beyond the glyphs.
    EXPECT_EQ(t.getPickObject(9).id_, 0u);
    EXPECT_NEAR((t.getValues(0) - DVect3(1.0, 2.0, 3.0)).mag(), 0.0, 1e-12);
    EXPECT_EQ(t.getValues(1), DVect3());
    EXPECT_EQ(t.getPosition(1), tensorsPoint(5, 0));
    // The last argument of addTensor is the colour index, here the 1 given to the third glyph.
    EXPECT_EQ(t.getColorIndex(2), 1);
    t.clear();
    // With no glyphs left the first pick comes back unchanged.
    EXPECT_EQ(t.render(&target, 255, 20), 20u);
}

TEST_F(TensorsTest, ARestoredModeIsBroughtIntoTheTable)
{
    struct RestoreCase {
        int32_t saved;
        int mode;
    };
    // Values inside the table are kept, 18 is brought down to the last mode, 16, and -3 up to 0.
    const RestoreCase cases[] = {{7, 7}, {16, 16}, {18, 16}, {-3, 0}};
    for (const RestoreCase& c : cases) {
        DI2Tensors t;
        // The record holds the mode and nothing else, so restoring also has to manage without the
        // item's other settings.
        ASSERT_TRUE(kelvor::restoreFromBuffer(kelvor::saveToBuffer(TensorsModeRecord{c.saved}), t, false));
        EXPECT_EQ(t.getColorBy(), c.mode) << c.saved;
        // The switches write the keyword of the mode, so a mode outside the table would show up
        // here.
        EXPECT_NO_THROW(t.getCommandSwitches());
    }
}

TEST_F(TensorsTest, SwitchesAndArchiveRecreateTheSettings)
{
    DI2Tensors t;
    // Sets scale, value and list colour along with the mode, so that the comparison covers more
    // than defaults.
    ASSERT_TRUE(tensorsModify(t, QStringLiteral("color-by j2 scale automatic off value 0.5 color-list label q color red")));
    const QStringList s = t.getCommandSwitches();
    DI2Tensors viaArchive;
    ASSERT_TRUE(kelvor::restoreFromBuffer(kelvor::saveToBuffer(t), viaArchive, false));
    EXPECT_EQ(viaArchive.getCommandSwitches(), s);
    // Mode 8 is what "j2" selects. This rules out that the two texts agree merely because both
    // items hold default settings.
    EXPECT_EQ(viaArchive.getColorBy(), 8);
}
