// The user-defined vector item, offscreen, over the fake engine holding the engine's own
// vector list, drawn into the recording target: colour modes and their names, hidden label
// entries with the IDs in step, picks, the mouse-over, the command switches and the archive.
#include "guilib/src/kelvorapplication.h"
#include "guilib/src/kelvormainwindow.h"
#include "guilib/src/plotitemudvector.h"
#include "guilib/src/typeentryud.h"

#include "guihost/src/fakeprogram.h"

#include "base/src/baseexception.h"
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

#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

#include <typeinfo>

using namespace kelvorxd;
using namespace kelvorxd::test;

namespace plotitemudvector_test {
namespace {

DVect at(double x)
{
    DVect p(0.0);
    p[0] = x;
    return p;
}

// Repeats modify until the words run out or a call returns false, so one line may carry several
// settings, as in "color-mode extra 2 radius 3 active off". Stopping on false keeps an unknown
// word from looping forever; the words left over then fail the check.
void run(PlotItem& item, const QString& text)
{
    Parse parse(kelvor::InputLine(text, QStringLiteral("Command Line"), 1, false, false));
    while (parse.isToken() && item.modify(parse)) {
    }
    ASSERT_FALSE(parse.isToken()) << text.toStdString();
}

// Vectors 1 and 3 share the group granite and vector 2 is basalt. Hiding granite therefore removes
// the first and the last arrow and keeps the middle one, which shows up any ID list that is not
// thinned together with the arrows.
class UDVectorItem : public ::testing::Test {
protected:
    static void SetUpTestSuite() { suite_.start("plotitemudvector_test"); }
    static void TearDownTestSuite() { suite_.stop(); }
    void SetUp() override
    {
        program_.registerInterface(QString::fromLatin1(typeid(IUDVectorList).name()),
                                   static_cast<IUDVectorList*>(&vectors_), false);
        GuiProgram::global_->setProgram(&program_);
        add(1, 1.0, "granite", "wet");
        add(2, 2.0, "basalt", nullptr);
        add(3, 3.0, "granite", "dry");
    }
    // The global holds a plain pointer to a fixture member, so it is cleared before that member is
    // destroyed.
    void TearDown() override { GuiProgram::global_->setProgram(nullptr); }
    void add(uint64_t id, double x, const char* rock, const char* text)
    {
        auto* v = new UDVector;
        v->position(at(x));
        // The value lies 10 above the position, so vector 2 has value 12 at position 2 and the two
        // cannot be swapped in the mouse-over text unnoticed.
        v->value() = at(x + 10.0);
        v->addGroup(kelvor::IGroupID(kelvor::ISlotID(nullptr, GroupList::namedSlot_, IString("rock")),
                                     IString(rock)));
        // Vector 2 passes null and gets no extra value, which gives the "None" between "wet" and
        // "dry" in the label table.
        if (text)
            v->setExtra(0, tavi::Parameter(text));
        vectors_.push_back(v, id);
    }
    QString ids() const
    {
        QStringList out;
        for (quint64 id : item_.idList())
            out << QString::number(id);
        return out.join(' ');
    }

    static inline guitest::SuiteApplication<KelvorApplication> suite_;
    NoticeManager notices_;
    FakeProgram program_;
    UDVectorList vectors_{"vector"};
    PlotItemUDVector item_;
    RenderTargetRecord target_;
};

TEST_F(UDVectorItem, IdsStayInStepWithTheArrowsWhenAGroupIsHidden)
{
    item_.generate(&target_);
    EXPECT_EQ(ids(), "1 2 3");
    run(item_, "color-mode group slot rock");
    // Generating in group mode puts the labels into the colour map, which the lookup of "granite"
    // below relies on. Hiding the entry changes the arrows at the next generate.
    item_.generate(&target_);
    AttColorMap& map = item_.vectors().getColorMap();
    map.setShown(map.indexFromLabelFast(QStringLiteral("granite"), false), false);
    item_.generate(&target_);
    ASSERT_EQ(item_.vectors().size(), 1u);
    EXPECT_EQ(ids(), "2");
    // An arrow takes one pick index, so with a single arrow left 0 gives vector 2, while 1 and 50
    // are past the end and give ID 0 with the type still set.
    const struct Case {
        uint32_t local;
        quint64 id;
    } cases[] = {{0, 2}, {1, 0}, {50, 0}};
    for (const Case& c : cases) {
        const PickObject p = item_.getPickObject(c.local);
        EXPECT_EQ(p.id_, c.id) << c.local;
        EXPECT_EQ(p.type_, TypeEntryUDType<IUDVectorList>::type());
        EXPECT_EQ(p.type2_, 0u);
    }
    item_.render(&target_, 255, 1);
    // Rendering began its pick numbers at 1, so pick 1 is local index 0.
    target_.setPicks(QPoint(3, 3), {1});
    const QStringList lines = item_.processMouseOver(&target_, QPoint(3, 3), 0);
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], KELVOR_DIM == 3 ? "Vector ID 2 Value (12,0,0)" : "Vector ID 2 Value (12,0)");
    EXPECT_EQ(lines[1], KELVOR_DIM == 3 ? "   Position (2,0,0)" : "   Position (2,0)");
    EXPECT_EQ(lines[2], "  Label basalt");
    // Without the engine the position line stays, empty.
    GuiProgram::global_->setProgram(nullptr);
    EXPECT_EQ(item_.processMouseOver(&target_, QPoint(3, 3), 0).value(1), "");
}

TEST_F(UDVectorItem, ModesNamesAndLabels)
{
    // The cases run in order on the same item and build on each other: "color-mode group" keeps
    // the slot from the case before it, and "contour off" returns to the name of the uniform mode
    // set one case earlier.
    const struct Case {
        const char* words;
        const char* name;
        const char* labels;
    } cases[] = {
        {"color-mode uniform", "Vectors by Uniform", "Uniform Uniform Uniform"},
        {"color-mode group slot rock", "Vectors by Group Slot rock", "granite basalt granite"},
        {"color-mode group", "Vectors by Group Slot rock", "granite basalt granite"},
        {"color-mode extra index 1", "Vectors by Extra 1", "wet None dry"},
        {"color-mode extra 2", "Vectors by Extra 2", "None None None"},
        {"color-mode uniform contour on", "Vectors Contour by Magnitude", "Uniform Uniform Uniform"},
        {"contour off", "Vectors by Uniform", "Uniform Uniform Uniform"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words);
        QSignalSpy names(&item_, &PlotItem::nameChanged);
        run(item_, c.words);
        item_.generate(&target_);
        EXPECT_EQ(item_.getSpecificName(), c.name);
        EXPECT_EQ(item_.vectors().getColorMap().getCategory(), c.name);
        QStringList drawn;
        target_.setPicks(QPoint(1, 1), {});
        // Reads the labels back through the mouse-over, one arrow at a time: with pick numbers
        // starting at 1, arrow i is pick i + 1.
        for (size_t i = 0; i < item_.vectors().size(); ++i) {
            item_.render(&target_, 255, 1);
            target_.setPicks(QPoint(1, 1), {uint32_t(i + 1)});
            // The third line starts with "  Label ", which is 8 characters long, so mid(8) turns "
            // Label granite" into "granite".
            drawn << item_.processMouseOver(&target_, QPoint(1, 1), uint32_t(i)).value(2).mid(8);
        }
        EXPECT_EQ(drawn.join(' '), c.labels);
    }
    // The same mode again emits nothing and asks for nothing.
    item_.generate(&target_);
    QSignalSpy spy(&item_, &PlotItemUDVector::colorByChanged);
    // The generate above has used up the earlier request to regenerate, so a request found
    // afterwards could only come from this call.
    item_.setColorBy(item_.colorBy());
    EXPECT_EQ(spy.count(), 0);
    EXPECT_FALSE(item_.getRegenerate());
}

TEST_F(UDVectorItem, SwitchesAndArchiveRecreateTheItem)
{
    const char* configurations[] = {"", "color-mode group slot rock", "color-mode extra index 3 contour on",
                                    "color-mode extra 2 radius 3 active off"};
    for (const char* words : configurations) {
        SCOPED_TRACE(words);
        PlotItemUDVector item;
        run(item, words);
        PlotItemUDVector copy;
        run(copy, item.getCommandSwitches().join(' '));
        EXPECT_EQ(copy.getCommandSwitches(), item.getCommandSwitches());
        PlotItemUDVector restored;
        ASSERT_TRUE(kelvor::restoreFromBuffer(kelvor::saveToBuffer(item), restored, true));
        EXPECT_EQ(restored.getCommandSwitches(), item.getCommandSwitches());
        EXPECT_EQ(restored.getLegendCommandSwitches(), item.getLegendCommandSwitches());
    }
    // -1 and 3 are the nearest values outside the modes. The item is set to extra first, so
    // finding uniform shows that restoring replaced the mode and did not just leave it alone.
    for (const int32_t bad : {-1, 3, 1000}) {
        guitest::Record record{[bad](kelvor::Archive2& a) { a.save("ColorBy", bad); }};
        PlotItemUDVector item;
        item.setColorBy(PlotItemUDVector::ColorByExtra);
        ASSERT_TRUE(kelvor::restoreFromBuffer(kelvor::saveToBuffer(record), item, true));
        EXPECT_EQ(item.colorBy(), PlotItemUDVector::ColorByUniform) << bad;
    }
    PlotItemUDVector item;
    Parse parse(kelvor::InputLine("color-mode bogus", QStringLiteral("Command Line"), 1, false, false));
    // An unknown mode word throws, and the mode must still be the uniform one that a new item
    // starts with.
    EXPECT_THROW(item.modify(parse), Exception);
    EXPECT_EQ(item.colorBy(), PlotItemUDVector::ColorByUniform);
}

class StartWindow : public FullMainWindow {
public:
    void build() { initialize(); }
};

TEST_F(UDVectorItem, StartUpRegistersThePrototype)
{
    StartWindow window;
    window.build();
    // A missing name and a prototype of another class both end as null after the cast, so either
    // one fails here.
    EXPECT_NE(dynamic_cast<const PlotItemUDVector*>(PlotItemRegistry::instance()->find("data-vector")), nullptr);
}

} // namespace
} // namespace plotitemudvector_test
