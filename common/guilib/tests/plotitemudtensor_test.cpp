// The user-defined tensor item, offscreen, over the fake engine holding the engine's own
// tensor list, drawn into the recording target: every colour mode's name, keyword and the
// glyphs' mode, hidden label entries with the IDs in step, three bars per glyph in picking,
// the mouse-over, the command switches and the archive with its out-of-range modes.
#include "guilib/src/kelvorapplication.h"
#include "guilib/src/kelvormainwindow.h"
#include "guilib/src/plotitemudtensor.h"
#include "guilib/src/typeentryud.h"

#include "guihost/src/fakeprogram.h"

#include "drawitem/src/plotitemregistry.h"
#include "guiengine/src/guiprogram.h"
#include "module/src/grouplist.h"
#include "module/src/noticemanager.h"
#include "module/src/parse.h"
#include "plugshape/include/udtypelist.h"
#include "shared/src/archive.h"
#include "shared/src/archivebuffer.h"
#include "tavi/src/parameter.h"
#include "viewframe/src/rendertargetrecord.h"
#include "viewgrund/tests/suiteapplication.h"

#include "guilib/tests/archiverecord.h"
#include "guilib/tests/qstringprint.h"

#include <gtest/gtest.h>

#include <typeinfo>

using namespace kelvorxd;
using namespace kelvorxd::test;

namespace plotitemudtensor_test {
namespace {

// Puts x in the first component and leaves the others zero, so at(3.0) is shown as "(3,0,0)" in
// three dimensions and "(3,0)" in two.
DVect at(double x)
{
    DVect p(0.0);
    p[0] = x;
    return p;
}

// Hands the whole line to a single modify call, which must take every word; leftover tokens fail
// the check. The assertion returns from this helper alone, so the calling test still runs on after
// such a failure.
void run(PlotItem& item, const QString& text)
{
    Parse parse(kelvor::InputLine(text, QStringLiteral("Command Line"), 1, false, false));
    item.modify(parse);
    ASSERT_FALSE(parse.isToken()) << text.toStdString();
}

// Holds three tensors, the third with neither a group nor an extra value, and offers them through
// the fake program. GuiProgram is given a plain pointer to a fixture member, so TearDown clears it
// before the members are destroyed.
class UDTensorItem : public ::testing::Test {
protected:
    static void SetUpTestSuite() { suite_.start("plotitemudtensor_test"); }
    static void TearDownTestSuite() { suite_.stop(); }
    void SetUp() override
    {
        // The key is the typeid name of the interface and the pointer is cast to that same
        // interface, so the two have to be changed together.
        program_.registerInterface(QString::fromLatin1(typeid(IUDTensorList).name()),
                                   static_cast<IUDTensorList*>(&tensors_), false);
        GuiProgram::global_->setProgram(&program_);
        add(1, 1.0, "granite");
        add(2, 2.0, "basalt");
        add(3, 3.0, nullptr);
    }
    void TearDown() override { GuiProgram::global_->setProgram(nullptr); }
    // The diagonal is x, 2x and 3x, so tensor 3 holds 3, 6 and 9. A null rock skips both the group
    // and the extra value, and the group label then reads "None".
    void add(uint64_t id, double x, const char* rock)
    {
        auto* t = new UDTensor;
        t->position(at(x));
        t->value() = SymTensor(x, 2.0 * x, 3.0 * x, 0.0, 0.0, 0.0);
        if (rock) {
            t->addGroup(kelvor::IGroupID(kelvor::ISlotID(nullptr, GroupList::namedSlot_, IString("rock")),
                                         IString(rock)));
            t->setExtra(0, tavi::Parameter(rock));
        }
        tensors_.push_back(t, id);
    }

    static inline guitest::SuiteApplication<KelvorApplication> suite_;
    NoticeManager notices_;
    FakeProgram program_;
    UDTensorList tensors_{"tensor"};
    PlotItemUDTensor item_;
    RenderTargetRecord target_;
};

TEST_F(UDTensorItem, EveryModeHasItsNameKeywordAndGlyphMode)
{
    // The position in this table is the mode number, so the order matters: 17 is the group and 18
    // the extra value, which has its index added to the name.
    const char* suffixes[] = {" by Uniform", " by Order", " by Minimum", " by Intermediate", " by Maximum",
                              " by 1st Invariant", " by Max Shear", " by Determinate", " by 2nd Dev Invariant",
                              " by XX", " by YY", " by ZZ", " by XY", " by XZ", " by YZ", " by Total Measure",
                              " by 2nd Invariant", " by Group", " by Extra 1"};
    const QStringList& keywords = PlotItemUDTensor::getColorByKeywords();
    ASSERT_EQ(keywords.size(), 19);
    EXPECT_EQ(keywords.mid(17), (QStringList{"group", "extra"}));
    EXPECT_EQ(PlotItemUDTensor::getColorByNames().mid(17), (QStringList{"Group", "Extra"}));
    EXPECT_EQ(item_.colorBy(), PlotItemUDTensor::ColorByOrder);
    for (int mode = 0; mode < 19; ++mode) {
        SCOPED_TRACE(mode);
        PlotItemUDTensor item;
        run(item, "colorby " + keywords[mode]);
        EXPECT_EQ(item.colorBy(), mode);
        EXPECT_EQ(item.getSpecificName(), QStringLiteral("Tensors") + suffixes[mode]);
        EXPECT_EQ(item.tensors().getColorMap().getCategory(), item.getSpecificName());
        // Uniform, group and extra colour by something other than a measure of the tensor, so the
        // glyphs stay on mode 0. The other modes reach the glyphs under their own number, such as
        // 9 for XX.
        const bool byIndex = mode == 0 || mode == 17 || mode == 18;
        EXPECT_EQ(item.tensors().getColorBy(), byIndex ? 0 : mode);
        EXPECT_EQ(item.getCommandSwitches().value(0), "colorby " + keywords[mode]);
    }
}

TEST_F(UDTensorItem, HiddenLabelsPicksAndMouseOver)
{
    run(item_, "colorby group slot rock");
    // The first pass puts the labels into the colour map, so that "granite" can be found and
    // hidden. The second pass applies the hiding: tensor 1 drops out and IDs 2 and 3 remain.
    item_.generate(&target_);
    AttColorMap& map = item_.tensors().getColorMap();
    map.setShown(map.indexFromLabelFast(QStringLiteral("granite"), false), false);
    item_.generate(&target_);
    ASSERT_EQ(item_.idList(), (std::vector<quint64>{2, 3}));
    // The glyph is the local index divided by three: 2 lies in glyph 0 and gives ID 2, 3 and 5 lie
    // in glyph 1 and give ID 3, and 6 is past both glyphs and gives 0. The type is expected even
    // then.
    const struct Case {
        uint32_t local;
        quint64 id;
    } cases[] = {{0, 2}, {2, 2}, {3, 3}, {5, 3}, {6, 0}, {100, 0}};
    for (const Case& c : cases) {
        const PickObject p = item_.getPickObject(c.local);
        EXPECT_EQ(p.id_, c.id) << c.local;
        EXPECT_EQ(p.type_, TypeEntryUDType<IUDTensorList>::type());
    }
    // The pick numbers start at 1 here, so pick 6 stands for local index 5.
    item_.render(&target_, 255, 1);
    // The third bar of the second glyph.
    target_.setPicks(QPoint(4, 4), {6});
    const QStringList lines = item_.processMouseOver(&target_, QPoint(4, 4), 5);
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[0], "Tensor ID 3 Label None");
    EXPECT_EQ(lines[1], KELVOR_DIM == 3 ? "   Position (3,0,0)" : "   Position (3,0)");
    EXPECT_TRUE(lines[2].startsWith("   Value (")) << lines[2].toStdString();
    // The position is looked up through the engine, so its line is empty once the program is gone.
    GuiProgram::global_->setProgram(nullptr);
    EXPECT_EQ(item_.processMouseOver(&target_, QPoint(4, 4), 5).value(1), "");
}

TEST_F(UDTensorItem, SwitchesAndArchiveRecreateTheItem)
{
    const char* configurations[] = {"", "colorby group slot rock", "colorby extra index 2", "colorby max-shear",
                                    "colorby uniform active off"};
    for (const char* words : configurations) {
        SCOPED_TRACE(words);
        PlotItemUDTensor item;
        run(item, words);
        PlotItemUDTensor copy;
        run(copy, item.getCommandSwitches().join(' '));
        EXPECT_EQ(copy.getCommandSwitches(), item.getCommandSwitches());
        PlotItemUDTensor restored;
        ASSERT_TRUE(kelvor::restoreFromBuffer(kelvor::saveToBuffer(item), restored, true));
        EXPECT_EQ(restored.getCommandSwitches(), item.getCommandSwitches());
        EXPECT_EQ(restored.getLegendCommandSwitches(), item.getLegendCommandSwitches());
    }
    // The modes run from 0 to 18, so -1 and 19 are the nearest values outside. They fall back to
    // 1, colouring by order, which is also the default.
    const struct Case {
        int32_t stored;
        int mode;
    } cases[] = {{-1, 1}, {19, 1}, {1000, 1}, {18, 18}, {0, 0}};
    for (const Case& c : cases) {
        guitest::Record record{[&c](kelvor::Archive2& a) { a.save("ColorBy", c.stored); }};
        PlotItemUDTensor item;
        // Starts from a mode that no case expects, so the result has to come from restoring and
        // not from the item's earlier state.
        item.setColorBy(PlotItemUDTensor::ColorByXX);
        ASSERT_TRUE(kelvor::restoreFromBuffer(kelvor::saveToBuffer(record), item, true));
        EXPECT_EQ(item.colorBy(), c.mode) << c.stored;
        EXPECT_GE(item.tensors().getColorBy(), 0);
        EXPECT_LT(item.tensors().getColorBy(), DI2Tensors::modeCount_);
    }
}

class StartWindow : public FullMainWindow {
public:
    void build() { initialize(); }
};

TEST_F(UDTensorItem, StartUpRegistersThePrototype)
{
    StartWindow window;
    window.build();
    // The cast gives null both for an unknown name and for a prototype of another class, so one
    // check covers both.
    EXPECT_NE(dynamic_cast<const PlotItemUDTensor*>(PlotItemRegistry::instance()->find("data-tensor")), nullptr);
}

} // namespace
} // namespace plotitemudtensor_test
