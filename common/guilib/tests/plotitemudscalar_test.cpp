// The user-defined scalar item, offscreen, over the fake engine holding the engine's own
// scalar list, drawn into the recording target: modes by command in both schemes, sizes and
// labels, hidden label entries, picks and the mouse-over, notices, setters, the command
// switches and the archive, and the prototype made at start-up.
#include "guilib/src/kelvorapplication.h"
#include "guilib/src/kelvormainwindow.h"
#include "guilib/src/plotitemudscalar.h"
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

#include <QtCore/QRegularExpression>
#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

#include <memory>
#include <typeinfo>

using namespace kelvorxd;
using namespace kelvorxd::test;

namespace plotitemudscalar_test {
namespace {

// The fill value of 0 stands for whatever components follow the first two, so the same helper
// serves both dimensions: at(1) is (1,2) in 2D and (1,2,0) in 3D, the texts that MouseOverLines
// expects.
DVect at(double x)
{
    DVect p(0.0);
    p[0] = x;
    p[1] = 2.0;
    return p;
}

// One modify() call has to take the whole line; a word left over fails the check. ASSERT in a
// helper ends only the helper, so the calling test runs on after such a failure. An empty text is
// allowed, since it leaves no token either.
void run(PlotItem& item, const QString& text)
{
    Parse parse(kelvor::InputLine(text, QStringLiteral("Command Line"), 1, false, false));
    item.modify(parse);
    ASSERT_FALSE(parse.isToken()) << text.toStdString();
}

// The engine side (program_, scalars_) is declared before item_, so the item is destroyed first.
// gtest builds a new fixture for each test, so modes set on item_ never reach the next test, but
// they do carry over between the cases of one test's loop.
class UDScalarItem : public ::testing::Test {
protected:
    // One application serves the whole suite, since Qt allows a single application object at a
    // time.
    static void SetUpTestSuite() { suite_.start("plotitemudscalar_test"); }
    static void TearDownTestSuite() { suite_.stop(); }
    void SetUp() override
    {
        // The list is registered under the type name of its interface. The cast passes the address
        // of that interface within the list object, which may differ from the address of the
        // object itself.
        program_.registerInterface(QString::fromLatin1(typeid(IUDScalarList).name()),
                                   static_cast<IUDScalarList*>(&scalars_), false);
        // The program becomes global before any test generates; without it the item finds no list
        // and draws no markers.
        GuiProgram::global_->setProgram(&program_);
        // 1, 2: rock granite; 3: rock basalt; 4: no group, no extras.
        add(1, 1.0, "granite", 7.5, "wet");
        add(2, 2.0, "granite", 3.0, nullptr);
        // The number here is 0 but present, unlike scalar 4, which has none. As sizes both give 0;
        // as labels they differ, "0" against "None".
        add(3, 3.0, "basalt", 0.0, "dry");
        add(4, 4.0, nullptr, 0.0, nullptr);
    }
    // The members are destroyed after TearDown, so the global pointer is cleared here before
    // program_ goes away. Tests that have already cleared it lose nothing by the second call.
    void TearDown() override { GuiProgram::global_->setProgram(nullptr); }
    // A scalar of value x at x; in slot "rock" when a group is given; extra 1 a number (when
    // a group is given) and extra 2 a text when one is given.
    void add(uint64_t id, double x, const char* rock, double number, const char* text)
    {
        auto* s = new UDScalar;
        s->position(at(x));
        s->value() = x;
        if (rock) {
            // A grouped scalar sits in two slots, so a test can tell that the slot name is
            // honoured: scalar 3 reads "basalt" by slot rock and "north" by slot zone.
            s->addGroup(kelvor::IGroupID(kelvor::ISlotID(nullptr, GroupList::namedSlot_, IString("rock")),
                                         IString(rock)));
            s->addGroup(kelvor::IGroupID(kelvor::ISlotID(nullptr, GroupList::namedSlot_, IString("zone")),
                                         IString("north")));
            // Extras count from 0 here and from 1 in the command words: setExtra(0, ...) is what
            // "extra index 1" reads.
            s->setExtra(0, tavi::Parameter(number));
        }
        // A null text leaves the second extra unset instead of storing an empty one, which is why
        // scalar 2 is labelled "None" by "extra index 2".
        if (text)
            s->setExtra(1, tavi::Parameter(text));
        // The ID is given explicitly, so the tests know which number a pick must report.
        scalars_.push_back(s, id);
    }
    // One size per marker, as text so that a single comparison covers them all. QString::number
    // drops trailing zeros: 3.0 reads "3" and 7.5 reads "7.5". The markers are those of the last
    // generate().
    QStringList sizes()
    {
        QStringList out;
        for (size_t i = 0; i < item_.markers().size(); ++i)
            out << QString::number(item_.markers().getSize(i));
        return out;
    }
    // A marker holds only a colour index; its label is found by looking that index up in the
    // marker set's colour map.
    QStringList labels()
    {
        QStringList out;
        const AttColorMap& map = item_.markers().getColorMap();
        for (size_t i = 0; i < item_.markers().size(); ++i)
            out << map.entryFromIndex(item_.markers().getColorIndex(i)).label_;
        return out;
    }
    // Goes from marker index to scalar ID through the item. The two drift apart once scalars are
    // hidden: with 1 and 2 gone, marker 0 is scalar 3.
    QStringList ids()
    {
        QStringList out;
        for (uint32_t i = 0; i < item_.markers().size(); ++i)
            out << QString::number(item_.getPickObject(i).id_);
        return out;
    }
    // Draws from pick 1 and puts marker n (from 0) under the pixel (5,5).
    QStringList mouseOver(uint32_t marker)
    {
        // Drawing has to come first: the pick numbers start at the 1 passed here, and
        // processMouseOver() is not told that start. Marker 2 therefore answers to pick 3, while
        // the last argument of processMouseOver() still counts from 0.
        item_.render(&target_, 255, 1);
        target_.setPicks(QPoint(5, 5), {marker + 1});
        return item_.processMouseOver(&target_, QPoint(5, 5), marker);
    }

    static inline guitest::SuiteApplication<KelvorApplication> suite_;
    NoticeManager notices_;
    FakeProgram program_;
    UDScalarList scalars_{"scalar"};
    PlotItemUDScalar item_;
    RenderTargetRecord target_;
};

TEST_F(UDScalarItem, NewItemSizesByValueInOneLabelledColourWithTheScalarPickType)
{
    item_.generate(&target_);
    EXPECT_EQ(sizes().join(' '), "1 2 3 4");
    EXPECT_EQ(labels().join(' '), "Scalars Scalars Scalars Scalars");
    EXPECT_EQ(item_.markers().getColorMap().getCategory(), "UDScalar Uniform");
    EXPECT_EQ(ids().join(' '), "1 2 3 4");
    // The pick reaches the scalar entry of the type manager.
    EXPECT_EQ(item_.getPickObject(0).type_, TypeEntryUDType<IUDScalarList>::type());
    // Index 4 is one past the last of the four markers; the answer is an object with ID 0, not a
    // failure.
    EXPECT_EQ(item_.getPickObject(4).id_, 0u);
    EXPECT_EQ(item_.getKeyword(), "data-scalar");
    EXPECT_EQ(item_.getPluginName(), "udscalar");
    EXPECT_EQ(QString(item_.getName()), "Scalars");
    EXPECT_TRUE(item_.usesRange());
    EXPECT_TRUE(item_.usesClipBox());
}

// A bare mode word goes to the scheme active at that moment. "extra index 2" alone sets colorBy to
// 3, but after "color-by contour" it sets contourBy to 1 and leaves colorBy at 0. In the first
// case the first "value" goes to the contour mode, the second to the label mode, and the scheme
// ends at 0. After "size-by" one mode and its index belong to the size, so the "uniform" in
// "size-by extra index 1 uniform" is a colour mode again.
TEST_F(UDScalarItem, ModeWordsDependOnTheScheme)
{
    const struct Case {
        const char* words;
        int scheme, colorBy, contourBy, sizeBy;
    } cases[] = {
        {"color-by contour value color-by label value", 0, 1, 0, 0},
        {"color-by contour extra index 2", 1, 0, 1, 0},
        {"extra index 2", 0, 3, 0, 0},
        {"group slot rock", 0, 2, 0, 0},
        {"group", 0, 2, 0, 0},
        {"size-by extra index 1 uniform", 0, 0, 0, 1},
        {"size-by pixels pixel-size 12", 0, 0, 0, 3},
        {"size-by uniform", 0, 0, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words);
        // A new item per case keeps a mode set by one line from hiding a word that did nothing in
        // the next.
        PlotItemUDScalar item;
        run(item, c.words);
        EXPECT_EQ(item.colorScheme(), c.scheme);
        EXPECT_EQ(item.colorBy(), c.colorBy);
        EXPECT_EQ(item.contourBy(), c.contourBy);
        EXPECT_EQ(item.sizeBy(), c.sizeBy);
    }
}

TEST_F(UDScalarItem, BadWordsAreTheParsersError)
{
    // A bad mode or number changes nothing; after "group" or "extra" the mode is taken first
    // (the item commands restore the whole item on an error), the slot and index are kept.
    const struct Case {
        const char* words;
        bool unchanged;
    } cases[] = {{"size-by bogus", true}, {"color-by bogus", true}, {"pixel-size 0", true},
                 {"pixel-size 1000", true}, {"group slot", false}, {"extra index 0", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words);
        PlotItemUDScalar item;
        const QStringList before = item.getCommandSwitches();
        Parse parse(kelvor::InputLine(c.words, QStringLiteral("Command Line"), 1, false, false));
        // The command refuses a pixel size outside 1 to 999, whereas the setter clamps it:
        // "pixel-size 1000" throws, setPixelSize(5000) stores 999.
        EXPECT_THROW(item.modify(parse), Exception);
        EXPECT_EQ(item.pixelSize(), 5);
        EXPECT_EQ(item.getLabelGroup().getSlotName(), "any");
        if (c.unchanged)
            EXPECT_EQ(item.getCommandSwitches(), before);
        else
            EXPECT_FALSE(item.getCommandSwitches().join(' ').contains("index 0"));
    }
}

// Every case names its own size mode, so sharing item_ between them is harmless. By pixels the
// marker holds a radius, half the given size: 5 gives 2.5.
TEST_F(UDScalarItem, SizesByMode)
{
    const struct Case {
        const char* words;
        const char* sizes;
    } cases[] = {
        {"size-by value", "1 2 3 4"},
        // Extra 1 is a number on the grouped scalars, missing on the last one.
        {"size-by extra index 1", "7.5 3 0 0"},
        // Extra 2 is a text, or missing: 0.
        {"size-by extra index 2", "0 0 0 0"},
        {"size-by uniform", "1 1 1 1"},
        {"size-by pixels pixel-size 5", "2.5 2.5 2.5 2.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words);
        run(item_, c.words);
        item_.generate(&target_);
        EXPECT_EQ(sizes().join(' '), c.sizes);
        // The flag has to follow the mode in both directions, or sizes in model units would be
        // taken for pixels.
        EXPECT_EQ(item_.markers().getUsesPixelRadius(), item_.sizeBy() == PlotItemUDScalar::SizeByPixel);
    }
}

// Scalars lacking the chosen group or extra share the label "None", and the map's category changes
// with the mode.
TEST_F(UDScalarItem, LabelsAndContourValues)
{
    const struct Case {
        const char* words;
        const char* labels;
        const char* category;
    } cases[] = {
        {"value", "1 2 3 4", "UDScalar Value"},
        {"group slot rock", "granite granite basalt None", "UDScalar Group"},
        {"group slot zone", "north north north None", "UDScalar Group"},
        {"extra index 2", "wet None dry None", "UDScalar Extra"},
        {"extra index 1", "7.5 3 0 None", "UDScalar Extra"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words);
        run(item_, c.words);
        item_.generate(&target_);
        EXPECT_EQ(labels().join(' '), c.labels);
        EXPECT_EQ(item_.markers().getColorMap().getCategory(), c.category);
        EXPECT_FALSE(item_.markers().getColorByValue());
    }
    // The contour scheme colours by a number, so a missing extra becomes 0 here where the label
    // scheme shows "None": scalars 3 and 4 both give 0.
    run(item_, "color-by contour extra index 1");
    item_.generate(&target_);
    EXPECT_TRUE(item_.markers().getColorByValue());
    QStringList values;
    for (size_t i = 0; i < item_.markers().size(); ++i)
        values << QString::number(item_.markers().getValue(i));
    EXPECT_EQ(values.join(' '), "7.5 3 0 0");
}

TEST_F(UDScalarItem, AHiddenLabelEntryRemovesExactlyItsScalars)
{
    run(item_, "group slot rock");
    item_.generate(&target_);
    // The first generate has put the labels into the map, so "granite" can be looked up. The
    // second has to keep the hidden flag and leave out that entry's scalars.
    AttColorMap& map = item_.markers().getColorMap();
    map.setShown(map.indexFromLabelFast(QStringLiteral("granite"), false), false);
    item_.generate(&target_);
    EXPECT_EQ(ids().join(' '), "3 4");
    EXPECT_EQ(labels().join(' '), "basalt None");
    // The start value is no scalar's ID, so a getID() that failed to write it would show. Scalar 3
    // is now the first marker and answers to pick 1; with nothing picked the ID is set to 0.
    quint64 id = 99;
    item_.render(&target_, 255, 1);
    target_.setPicks(QPoint(5, 5), {1});
    EXPECT_TRUE(item_.getID(&target_, QPoint(5, 5), &id));
    EXPECT_EQ(id, 3u);
    EXPECT_EQ(mouseOver(0).value(0), "Data Scalar 3 Value 3");
    target_.setPicks(QPoint(5, 5), {});
    EXPECT_FALSE(item_.getID(&target_, QPoint(5, 5), &id));
    EXPECT_EQ(id, 0u);
}

// The lines are the scalar with its value, its position, the label or contour extra, and the
// item's name. Contouring by value adds no line, as the value already stands in the first one.
TEST_F(UDScalarItem, MouseOverLines)
{
    const QString base = item_.getSpecificName();
    const QString position = KELVOR_DIM == 3 ? "   Position (1,2,0)" : "   Position (1,2)";
    const struct Case {
        const char* words;
        bool program;
        QStringList lines;
    } cases[] = {
        {"uniform", true, {"Data Scalar 1 Value 1", position, "   Label Scalars", base}},
        {"group slot rock", true, {"Data Scalar 1 Value 1", position, "   Label granite", base}},
        {"color-by contour extra index 1", true, {"Data Scalar 1 Value 1", position, "   Extra 7.5", base}},
        {"color-by contour value", true, {"Data Scalar 1 Value 1", position, base}},
        // Without the engine: the ID alone, no position.
        {"color-by label uniform", false, {"Data Scalar 1", "   Label Scalars", base}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words);
        run(item_, c.words);
        item_.generate(&target_);
        // The program is removed after generate(), so markers and labels are still there but the
        // list is not. It is not set again, so this case must stay last: a later one would
        // generate without scalars.
        if (!c.program)
            GuiProgram::global_->setProgram(nullptr);
        EXPECT_EQ(mouseOver(0), c.lines);
    }
    target_.setPicks(QPoint(5, 5), {});
    EXPECT_EQ(item_.processMouseOver(&target_, QPoint(5, 5), 0), QStringList{base});
}

// Position and hide notices matter in every mode; the value, group and extra notices only while
// the size or the active colour mode reads them. In the last case size needs extra and contour
// needs value, so both are listened to.
TEST_F(UDScalarItem, NoticesFollowTheModes)
{
    const uint32_t pos = scalars_.getPositionNotice(), hide = scalars_.getHideNotice();
    const uint32_t value = scalars_.getValueNotice(), group = scalars_.getGroupNotice();
    const uint32_t extra = scalars_.getExtraNotice();
    const struct Case {
        const char* words;
        std::vector<uint32_t> in, out;
    } cases[] = {
        {"size-by uniform uniform", {pos, hide}, {value, group, extra}},
        {"size-by value uniform", {pos, hide, value}, {group, extra}},
        {"size-by uniform group", {pos, hide, group}, {value, extra}},
        {"size-by uniform extra", {pos, hide, extra}, {value, group}},
        {"size-by extra color-by contour value", {pos, hide, value, extra}, {group}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words);
        PlotItemUDScalar item;
        run(item, c.words);
        item.generate(&target_);
        for (uint32_t code : c.in)
            EXPECT_TRUE(item.isInterestedIn(code)) << code;
        for (uint32_t code : c.out)
            EXPECT_FALSE(item.isInterestedIn(code)) << code;
    }
    // Without the list nothing is drawn and no interest is left.
    GuiProgram::global_->setProgram(nullptr);
    item_.generate(&target_);
    EXPECT_EQ(item_.markers().size(), 0u);
    EXPECT_TRUE(item_.getInterestedIn().empty());
}

TEST_F(UDScalarItem, SettersEmitOnlyForChangesAndClampThePixelSize)
{
    QSignalSpy sizeBy(&item_, &PlotItemUDScalar::sizeByChanged);
    QSignalSpy pixel(&item_, &PlotItemUDScalar::pixelSizeChanged);
    QSignalSpy scheme(&item_, &PlotItemUDScalar::labelActiveChanged);
    // These are the values a new item already has, so no signal may come.
    item_.setSizeBy(0);
    item_.setPixelSize(5);
    item_.setColorScheme(0);
    EXPECT_EQ(sizeBy.count() + pixel.count() + scheme.count(), 0);
    const struct Case {
        int in, stored;
    } cases[] = {{0, 1}, {-7, 1}, {5000, 999}, {999, 999}, {42, 42}};
    // Clamping comes before the comparison with the stored size: -7 becomes 1, which is already
    // stored after the 0, and so emits nothing.
    for (const Case& c : cases) {
        item_.setPixelSize(c.in);
        EXPECT_EQ(item_.pixelSize(), c.stored) << c.in;
    }
    // 1, 999 and 42; -7 and the second 999 store what was there.
    EXPECT_EQ(pixel.count(), 3);
    item_.setColorScheme(1);
    ASSERT_EQ(scheme.count(), 1);
    // The signal carries whether the label scheme is active, so changing to scheme 1 (contour)
    // sends false.
    EXPECT_FALSE(scheme.at(0).at(0).toBool());
}

// Each configuration is rebuilt in two ways, from its command words and from its archive, and must
// then give the same words again. run() also proves that the item can read all the words it
// writes.
TEST_F(UDScalarItem, SwitchesRecreateTheItem)
{
    const char* configurations[] = {
        "",
        "size-by extra index 3 group slot rock",
        "size-by pixels pixel-size 17 extra index 2",
        KELVOR_DIM == 3 ? "color-by contour extra index 4 size-by uniform map on scale (2,2,2)"
                        : "color-by contour extra index 4 size-by uniform map on scale (2,2)",
        "color-by contour value value active off",
    };
    for (const char* words : configurations) {
        SCOPED_TRACE(words);
        PlotItemUDScalar item;
        run(item, words);
        PlotItemUDScalar copy;
        run(copy, item.getCommandSwitches().join(' '));
        EXPECT_EQ(copy.getCommandSwitches(), item.getCommandSwitches());
        EXPECT_EQ(copy.getLegendCommandSwitches(), item.getLegendCommandSwitches());
        PlotItemUDScalar restored;
        ASSERT_TRUE(kelvor::restoreFromBuffer(kelvor::saveToBuffer(item), restored, true));
        EXPECT_EQ(restored.getCommandSwitches(), item.getCommandSwitches());
    }
    PlotItemUDScalar item;
    EXPECT_EQ(item.getCommandSwitches().mid(0, 3), (QStringList{"size-by value", "color-by label", "uniform"}));
    run(item, "size-by pixels pixel-size 8");
    // The pixel size is written right after the size mode when sizing by pixels; in the default
    // mode above, "color-by" comes next instead.
    EXPECT_EQ(item.getCommandSwitches().mid(0, 2), (QStringList{"size-by pixels", "pixel-size 8"}));
    // The order of the item's own archive labels is fixed here. The anchored pattern matches whole
    // names only and drops the other labels saved alongside them.
    EXPECT_EQ(guitest::topLabels(kelvor::saveToBuffer(item))
                  .filter(QRegularExpression("^(SizeBy|ColorBy|ContourBy|ColorMode|Markers|SizeExtra|"
                                             "LabelExtra|ValueExtra|ColorGroup|PixelSize|Map)$")),
              (QStringList{"SizeBy", "ColorBy", "ContourBy", "ColorMode", "Markers", "SizeExtra", "LabelExtra",
                           "ValueExtra", "ColorGroup", "PixelSize", "Map"}));
}

// A pixel size is clamped to the nearest limit (0 to 1, 100000 to 999), but an unknown mode falls
// back to 0: SizeBy 9 gives 0, while 3 is kept.
TEST_F(UDScalarItem, RestoredValuesOutsideTheirRangesAreMended)
{
    const struct Case {
        const char* label;
        int32_t value;
        int sizeBy, colorBy, contourBy, scheme, pixels;
    } cases[] = {
        {"PixelSize", 0, 0, 0, 0, 0, 1},
        {"PixelSize", 100000, 0, 0, 0, 0, 999},
        {"SizeBy", 9, 0, 0, 0, 0, 5},
        {"SizeBy", 3, 3, 0, 0, 0, 5},
        {"ColorBy", -1, 0, 0, 0, 0, 5},
        {"ContourBy", 2, 0, 0, 0, 0, 5},
        {"ColorMode", 7, 0, 0, 0, 0, 5},
        {"ColorMode", 1, 0, 0, 0, 1, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.label) + " " + std::to_string(c.value));
        // The record saves just one label, so the restore also has to cope with the absence of the
        // others and leave those fields at their defaults.
        guitest::Record record{[&c](kelvor::Archive2& a) {
            const QString label = QString::fromLatin1(c.label);
            if (label == "PixelSize")
                a.save("PixelSize", c.value);
            else if (label == "SizeBy")
                a.save("SizeBy", c.value);
            else if (label == "ColorBy")
                a.save("ColorBy", c.value);
            else if (label == "ContourBy")
                a.save("ContourBy", c.value);
            else
                a.save("ColorMode", c.value);
        }};
        PlotItemUDScalar item;
        ASSERT_TRUE(kelvor::restoreFromBuffer(kelvor::saveToBuffer(record), item, true));
        EXPECT_EQ(item.sizeBy(), c.sizeBy);
        EXPECT_EQ(item.colorBy(), c.colorBy);
        EXPECT_EQ(item.contourBy(), c.contourBy);
        EXPECT_EQ(item.colorScheme(), c.scheme);
        EXPECT_EQ(item.pixelSize(), c.pixels);
    }
}

// Makes initialize() callable from the test, which needs the registration done there but not a
// shown window.
class StartWindow : public FullMainWindow {
public:
    void build() { initialize(); }
};

TEST_F(UDScalarItem, StartUpRegistersThePrototype)
{
    StartWindow window;
    window.build();
    // The cast gives null both when the keyword is not registered and when it belongs to another
    // type, so one check covers both.
    EXPECT_NE(dynamic_cast<const PlotItemUDScalar*>(PlotItemRegistry::instance()->find("data-scalar")), nullptr);
    Parse parse(kelvor::InputLine("data-scalar size-by uniform", "Command Line", 1, false, false));
    // The registry uses the first word to choose the prototype and the new item reads the rest, so
    // "size-by uniform" must show in its size mode. The caller owns the item.
    std::unique_ptr<PlotItem> made(PlotItemRegistry::instance()->createFromParse(nullptr, parse));
    ASSERT_NE(dynamic_cast<PlotItemUDScalar*>(made.get()), nullptr);
    EXPECT_EQ(static_cast<PlotItemUDScalar*>(made.get())->sizeBy(), PlotItemUDScalar::SizeByUniform);
}

} // namespace
} // namespace plotitemudscalar_test
