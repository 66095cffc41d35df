// The label item, offscreen, over the fake engine holding the engine's label list, into the
// recording target: which labels are drawn and how the ID arrays and picks follow them, the
// arrows' switch and pick numbers, the mouse-over line, the panels built with the arrows off,
// the switches and the archive with its older records.
#include "guilib/src/plotitemlabel.h"

#include "guilib/src/kelvorapplication.h"
#include "guilib/src/kelvormainwindow.h"
#include "guilib/src/typemanager.h"

#include "guihost/src/fakeprogram.h"

#include "drawitem/src/di2lines.h"
#include "drawitem/src/plotitemregistry.h"
#include "guiengine/src/guiprogram.h"
#include "kernel/src/label.h"
#include "module/src/noticemanager.h"
#include "module/src/parse.h"
#include "shared/src/archive.h"
#include "shared/src/archivebuffer.h"
#include "viewframe/src/attributewidget.h"
#include "viewframe/src/rendertargetrecord.h"
#include "viewframe/src/view.h"
#include "viewgrund/tests/suiteapplication.h"

#include "guilib/tests/qstringprint.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <typeinfo>

using namespace kelvorxd;
using namespace kelvorxd::test;

namespace plotitemlabel_test {
namespace {

// In a build where KELVOR_DIM is not 3 the z argument is dropped, and the cast to void keeps the
// unused parameter from raising a warning. The same test values therefore serve both builds.
DVect at(double x, double y, double z = 0.0)
{
    DVect p;
    p[0] = x;
    p[1] = y;
#if KELVOR_DIM == 3
    p[2] = z;
#else
    (void)z;
#endif
    return p;
}

// Feeds the text to a single modify or modifyLegend call and returns the word the parser stopped
// at. An empty result means that one call consumed the whole line.
QString leftover(PlotItem& item, const QString& text, bool legend = false)
{
    Parse parse(kelvor::InputLine(text, QStringLiteral("Command Line"), 1, false, false));
    if (legend)
        item.modifyLegend(parse);
    else
        item.modify(parse);
    return parse.isToken() ? QString(parse.getToken()) : QString();
}

// Switches the colour entries of names off.
void switchOff(PlotItemLabel& item, const QStringList& names)
{
    // The entries are looked up without being created, so the item must have been generated
    // before. Changes are made on a copy of the map and take effect at setMap; a missing name
    // fails the test and returns before that, leaving the item's map as it was.
    AttColorMap& colours = item.getLabels().getColorMap();
    AttColorMap::ColorMap map = colours.getMap();
    for (const QString& n : names) {
        const int i = colours.indexFromLabelFast(n, false);
        ASSERT_GE(i, 0) << n.toStdString();
        map.array_[i].bool_ = false;
    }
    colours.setMap(map);
}

// The application lives for the whole suite, while the program, label list, view and target are
// built anew for each test. A test may therefore drop the program or switch entries off without
// affecting the next one.
class LabelItem : public ::testing::Test {
protected:
    static void SetUpTestSuite() { suite_.start("plotitemlabel_test"); }
    static void TearDownTestSuite() { suite_.stop(); }
    void SetUp() override
    {
        // The list is registered under the type name of the interface, not of LabelList, and the
        // cast hands over the matching interface pointer. Labels reach the item through this
        // registration, as the test without a program shows.
        program_.registerInterface(QString::fromLatin1(typeid(ILabelList).name()), static_cast<ILabelList*>(&labels_),
                                   false);
        GuiProgram::global_->setProgram(&program_);
        view_.setViewCenter(at(0, 0, 0));
        view_.setViewRadius(10.0);
        // a, c and d are drawn; b has no text; d's end is its position.
        add("a", at(1, 0, 0), at(2, 1, 0), "A");
        add("b", at(2, 0, 0), at(3, 1, 0), "");
        add("c", at(-3, 2, 0), at(-3, 4, 0), "C");
        add("d", at(4, -2, 0), at(4, -2, 0), "D");
    }
    // Runs before the fixture's members are destroyed, so the global pointer does not outlive
    // program_ and labels_.
    void TearDown() override { GuiProgram::global_->setProgram(nullptr); }
    // The list hands out the IDs, so they are kept by name for the tests to compare with. The end
    // is given as a point, not as an offset: c runs from (-3,2) to (-3,4), which makes its arrow
    // (0,2).
    void add(const QString& name, const DVect& position, const DVect& end, const QString& text)
    {
        kelvorxd::Label* l = labels_.create(position, name);
        l->setEnd(end);
        l->setText(text);
        ids_[name] = l->getID();
    }
    // The pixel of a model point in the target.
    QPoint pixelOf(const DVect& p) const
    {
        // The window coordinates are cut to whole pixels. A test should compute the pixel once and
        // use it both for setting the pick and for the query, so that the two match.
        const DVect3 w = target_.realToWindow(DisplayItem2::toVect3(p));
        return QPoint(int(w.x()), int(w.y()));
    }

    static inline guitest::SuiteApplication<KelvorApplication> suite_;
    NoticeManager notices_;
    FakeProgram program_;
    LabelList labels_;
    QMap<QString, uint64_t> ids_;
    View view_;
    // Takes the address of view_, so it has to stay declared after it.
    RenderTargetRecord target_{&view_, QSize(400, 400)};
};

// The texts, both ID arrays, the vectors and the picks have to stay in step. With c off, a and d
// are drawn, so index 0 gives the ID of a, index 1 that of d, and index 2 already lies past the
// end.
TEST_F(LabelItem, LeftOutLabelsTakeNoPlaceSoPicksNameTheDrawnOnes)
{
    struct Case {
        const char* name;
        QStringList off;
        QStringList drawn;
    };
    const Case cases[] = {
        {"the empty text left out", {}, {"a", "c", "d"}},
        {"an entry in the middle off", {"c"}, {"a", "d"}},
        {"the first and last off", {"a", "d"}, {"c"}},
        {"every entry off", {"a", "c", "d"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlotItemLabel item;
        // The first generation brings the label names into the colour map; the second applies the
        // entries switched off in between.
        item.generate(&target_);
        switchOff(item, c.off);
        item.generate(&target_);
        QStringList texts;
        for (size_t i = 0; i < item.getLabels().size(); ++i)
            texts << item.getLabels().getText(i);
        QStringList expected;
        std::vector<uint64_t> ids;
        for (const QString& n : c.drawn) {
            // SetUp gives the drawn labels their upper-case name as text, so the expected text
            // follows from the name.
            expected << n.toUpper();
            ids.push_back(ids_[n]);
        }
        EXPECT_EQ(texts, expected);
        // The sizes are asserted, not just expected, because the loop below indexes these arrays
        // up to ids.size().
        ASSERT_EQ(item.getLabelIDs().size(), ids.size());
        ASSERT_EQ(item.getVectorIDs().size(), ids.size());
        ASSERT_EQ(item.getVectors().size(), ids.size());
        for (uint32_t i = 0; i < ids.size(); ++i) {
            EXPECT_EQ(item.getLabelIDs()[i], ids[i]);
            EXPECT_EQ(item.getVectorIDs()[i], ids[i]);
            const PickObject p = item.getPickObject(i);
            EXPECT_EQ(p.id_, ids[i]);
            EXPECT_EQ(p.type_, TypeManager::getLabelType());
        }
        // One past the last drawn label must give ID 0. In the case with every entry off this is
        // index 0 itself.
        EXPECT_EQ(item.getPickObject(uint32_t(ids.size())).id_, 0u);
    }
}

// An arrow is the end minus the position: a gives (2,1) - (1,0) = (1,1), c gives (0,2), and d,
// whose end is its position, gives zero. The zero arrow keeps its place so that the vector index
// still equals the label index.
TEST_F(LabelItem, EveryDrawnLabelGetsItsArrowAZeroOneWhenTheEndIsThePosition)
{
    PlotItemLabel item;
    item.generate(&target_);
    ASSERT_EQ(item.getVectors().size(), 3u);
    const DVect expected[] = {at(1, 1, 0), at(0, 2, 0), at(0, 0, 0)};
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(item.getVectors().getVector(i), expected[i]) << i;
    DVect p;
    // Index 1 is c, since b takes no place. The position returned is the label's own, not its end,
    // and a null result pointer is accepted with the same return value.
    EXPECT_TRUE(item.getObjectPosition(&target_, QPoint(), 1, &p));
    EXPECT_EQ(p, at(-3, 2, 0));
    EXPECT_TRUE(item.getObjectPosition(&target_, QPoint(), 1, nullptr));
}

// Rendering starts at pick 1 and returns the next free number. Three labels take 1 to 3 and their
// arrows 4 to 6, giving 7; with the arrows off it stops at 4.
TEST_F(LabelItem, ArrowsRenderOnlyWhileShownContinuingThePicks)
{
    struct Case {
        bool show;
        uint32_t next;
        int arrowRenders;
    };
    for (const Case& c : {Case{true, 1 + 3 + 3, 1}, Case{false, 1 + 3, 0}}) {
        SCOPED_TRACE(c.show);
        PlotItemLabel item;
        item.setShowArrow(c.show);
        item.generate(&target_);
        // The target is shared by both passes of the loop. Without clearing, the arrow call logged
        // in the first pass would be counted in the second, which expects none.
        target_.clearLog();
        EXPECT_EQ(item.render(&target_, 255, 1), c.next);
        EXPECT_EQ(target_.count("renderVectorsAsArrows"), c.arrowRenders);
        // The legend switches must equal those of a fresh item in both passes, so the arrow
        // setting does not show up in them.
        EXPECT_EQ(item.getLegendCommandSwitches(), PlotItemLabel().getLegendCommandSwitches());
    }
}

TEST_F(LabelItem, MouseOverNamesTheLabelUnderThePointer)
{
    PlotItemLabel item;
    item.generate(&target_);
    switchOff(item, {"a"});
    item.generate(&target_);
    // With a off, c and d are left: the labels take picks 1 and 2, the arrows 3 and 4, and 5 is
    // the next free number.
    ASSERT_EQ(item.render(&target_, 255, 1), 1u + 2 + 2);
    // d is the second label drawn, pick 2.
    const QPoint pixel = pixelOf(at(4, -2, 0));
    target_.setPicks(pixel, {2});
    EXPECT_EQ(item.processMouseOver(&target_, pixel, 1), (QStringList{"Labels", "Label d"}));
    // No pick is set at the shifted pixel, so just the heading remains.
    EXPECT_EQ(item.processMouseOver(&target_, pixel + QPoint(60, 60), 1), QStringList{"Labels"});
    // The pick still hits d here, but the name has to come from the program's list, so without it
    // the label line is dropped.
    GuiProgram::global_->setProgram(nullptr);
    EXPECT_EQ(item.processMouseOver(&target_, pixel, 1), QStringList{"Labels"});
}

TEST_F(LabelItem, GenerationWithoutTheProgramLeavesTheItemEmpty)
{
    PlotItemLabel item;
    item.generate(&target_);
    // Makes sure there is something to clear, so that the zeros below show the second generation
    // emptying the item and not one that was never filled.
    ASSERT_EQ(item.getLabels().size(), 3u);
    GuiProgram::global_->setProgram(nullptr);
    item.generate(&target_);
    EXPECT_EQ(item.getLabels().size(), 0u);
    EXPECT_EQ(item.getVectors().size(), 0u);
    EXPECT_EQ(item.getLabelIDs().size(), 0u);
    EXPECT_EQ(item.getPickObject(0).id_, 0u);
}

TEST_F(LabelItem, ControlsBuiltWithTheArrowsOff)
{
    PlotItemLabel item;
    item.setShowArrow(false);
    // Declared after item and so destroyed before it, taking its child widgets along while the
    // item still exists.
    QWidget parent;
    const QList<QWidget*> controls = item.addControls(&parent);
    ASSERT_FALSE(controls.isEmpty());
    QWidget* last = controls.last();
    // The panel "Arrow", not handed back, holds the vector controls among its contents.
    AttributeWidget* arrow = nullptr;
    int inside = 0;
    // Climbs from each control to the nearest attribute panel that is not itself in the returned
    // list. The break ends just the climb; inside goes up by one when the control sits directly
    // among that panel's contents.
    for (QWidget* w : controls)
        for (QWidget* p = w->parentWidget(); p && p != &parent; p = p->parentWidget())
            if (auto* a = qobject_cast<AttributeWidget*>(p); a && !controls.contains(a)) {
                arrow = a;
                inside += a->getContentWidgets().contains(w);
                break;
            }
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(arrow->getTitle(), QStringLiteral("Arrow"));
    EXPECT_EQ(inside, arrow->getContentWidgets().size());
    EXPECT_GT(inside, 0);
    // Its check box switches the arrows on; the controls inside follow the switch.
    QCheckBox* box = arrow->lastBool();
    ASSERT_NE(box, nullptr);
    // The switch has to stay usable while the contents are disabled, otherwise the arrows could
    // not be turned back on from the panel.
    EXPECT_TRUE(box->isEnabled());
    auto enabled = [arrow] {
        int n = 0;
        for (QWidget* w : arrow->getContentWidgets())
            n += w->isEnabled();
        return n;
    };
    EXPECT_EQ(enabled(), 0);
    // The parent is never shown, so isVisible would be false in either state. isHidden tells
    // whether the control itself was hidden.
    EXPECT_TRUE(last->isHidden());
    // From here the link is checked both ways: the box changes the item, then setShowArrow on the
    // item changes the box, the contents and the last control.
    box->setChecked(true);
    EXPECT_TRUE(item.showArrow());
    EXPECT_EQ(enabled(), inside);
    EXPECT_FALSE(last->isHidden());
    item.setShowArrow(false);
    EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(enabled(), 0);
    EXPECT_TRUE(last->isHidden());
}

TEST_F(LabelItem, SwitchesRoundTripIntoAFreshItem)
{
    PlotItemLabel item;
    ASSERT_EQ(leftover(item, "text size 17 radius 3 transparency 40 legend off"), QString());
    PlotItemLabel fresh;
    ASSERT_EQ(leftover(fresh, item.getCommandSwitches().join(' ')), QString());
    EXPECT_EQ(fresh.getCommandSwitches(), item.getCommandSwitches());
    // Guards the comparison above: if the words had changed nothing, two default items would be
    // equal too.
    EXPECT_NE(fresh.getCommandSwitches(), PlotItemLabel().getCommandSwitches());
    ASSERT_EQ(leftover(fresh, item.getLegendCommandSwitches().join(' '), true), QString());
    EXPECT_EQ(fresh.getLegendCommandSwitches(), item.getLegendCommandSwitches());
    // A bad last word is left for the caller's error, the words before it taken.
    PlotItemLabel bad;
    // The words ahead of the bad one stay in effect, so radius 3 is set although the line as a
    // whole is not accepted.
    EXPECT_EQ(leftover(bad, "radius 3 bogus"), "bogus");
    EXPECT_EQ(bad.getVectors().getArrowBodyRadius(), 3.0);
}

TEST_F(LabelItem, ArchiveRoundTripAndOlderRecords)
{
    PlotItemLabel item;
    ASSERT_EQ(leftover(item, "text size 17 radius 3 transparency 40 legend off"), QString());
    item.setShowArrow(false);
    PlotItemLabel copy;
    ASSERT_TRUE(kelvor::restoreFromBuffer(kelvor::saveToBuffer(item), copy, true));
    EXPECT_EQ(copy.getCommandSwitches(), item.getCommandSwitches());
    EXPECT_TRUE(copy.showArrow()); // not stored

    // An older record: a line display item and a colour map beside the labels, read and dropped.
    struct Older {
        // Writes the labels last, after the two objects that are no longer kept. The text size 23
        // comes back just when reading gets past both of them.
        void save(kelvor::Archive2& a) const
        {
            DI2Lines lines;
            a.saveObj("Lines", lines);
            AttColorMap colours;
            a.saveObj("ColorMap", colours);
            DI2Labels labels;
            labels.getAttText().setSize(23);
            a.saveObj("Labels", labels);
        }
    };
    PlotItemLabel older;
    ASSERT_TRUE(kelvor::restoreFromBuffer(kelvor::saveToBuffer(Older()), older, true));
    EXPECT_EQ(older.getLabels().getAttText().getSize(), 23);
}

// Makes the start-up step callable from the test, which needs what it registers and not a window
// on screen.
class StartWindow : public FullMainWindow {
public:
    void build() { initialize(); }
};

TEST_F(LabelItem, ThePrototypeRegisteredAtStartUp)
{
    StartWindow window;
    window.build();
    // The lookup has to follow build(), which does the registering; the assertion below protects
    // the calls made through proto.
    const PlotItem* proto = PlotItemRegistry::instance()->find(QStringLiteral("data-label"));
    ASSERT_NE(proto, nullptr);
    EXPECT_EQ(proto->getPluginName(), "Label test");
    EXPECT_EQ(proto->getTreeNames2(), (QStringList{"User Defined Data", "Labels", "Label test",
                                                   "User defined label data"}));
}

} // namespace
} // namespace plotitemlabel_test
