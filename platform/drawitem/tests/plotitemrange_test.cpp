// What the plot-item base does for items that use a range, a cut plane or a clip box (made on
// first use, the range phrase in the item's words, carried by clones and records, changes that
// regenerate, drawing inside the clip box) and the range-preview item base (a guarded filter,
// pending scans and recolouring, colour labels through the render filter).
#include "drawitem/src/plotitem.h"
#include "drawitem/src/plotitemrange.h"
#include "drawitem/src/plotitemregistry.h"

#include "viewframe/src/clipbox.h"
#include "viewframe/src/cutplaneinformation.h"
#include "viewframe/src/guirange.h"
#include "viewframe/src/guirangeelement.h"
#include "viewframe/src/rendertargetrecord.h"

#include "base/src/baseexception.h"
#include "kernel/src/rangeelements.h"
#include "kernel/src/rangelistproject.h"
#include "module/src/parse.h"
#include "plugshape/include/rangeelementregistry.h"
#include "plugshape/include/rangelist.h"
#include "shared/src/archivebuffer.h"

#include <QtCore/QRegularExpression>
#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

using namespace kelvorxd;

namespace {

// The caller owns the result. Reading a command back needs a new Parse, which is why the round
// trip below makes a second one.
std::unique_ptr<Parse> parseOf(const QString& text)
{
    return std::make_unique<Parse>(kelvor::InputLine(text, QStringLiteral("Command Line"), 1, false, false));
}

// An item that uses all three parts and counts its drawings.
class FilteredItem : public PlotItem {
public:
    using PlotItem::PlotItem;
    // With these three answers the base makes the parts when they are first asked for; PlainItem
    // turns them off again.
    bool usesRange() const override { return true; }
    bool usesCutPlane() const override { return true; }
    bool usesClipBox() const override { return true; }
    // Leaves a label in the target's log, so a test can see which calls came before the drawing
    // and which after. It also takes one pick: a first pick of 1 gives 2.
    uint32_t render(RenderTarget* target, int alpha, uint32_t firstPick) override
    {
        // Other kinds of target give null here and are drawn to without the label.
        if (auto* r = dynamic_cast<RenderTargetRecord*>(target))
            r->setLabel(QStringLiteral("drawn"));
        return PlotItem::render(target, alpha, firstPick + 1);
    }
    QString getPluginName() const override { return QStringLiteral("Filtered"); }
    IString getName() const override { return IString("Filtered"); }
    // Returns a bare item. Range, cut plane and clip box have to be copied by safeClone when a
    // preset clone is asked for.
    PlotItem* clone(QObject* parent, uint32_t code) const override { return new FilteredItem(parent, code); }
    QString getKeyword() const override { return QStringLiteral("filtered"); }
};

// Keeps the names and keyword of FilteredItem but uses none of the parts, which makes it fit to
// read a FilteredItem's record.
class PlainItem : public FilteredItem {
public:
    using FilteredItem::FilteredItem;
    bool usesRange() const override { return false; }
    bool usesCutPlane() const override { return false; }
    bool usesClipBox() const override { return false; }
    // Needs its own override: the inherited clone would return a FilteredItem, which does use the
    // parts.
    PlotItem* clone(QObject* parent, uint32_t code) const override { return new PlainItem(parent, code); }
};

// Adds just names and a clone, so the tests see the behaviour of PlotItemRange itself, its default
// keyword included.
class PreviewItem : public PlotItemRange {
public:
    using PlotItemRange::PlotItemRange;
    QString getPluginName() const override { return QStringLiteral("Preview"); }
    IString getName() const override { return IString("Preview"); }
    PlotItem* clone(QObject* parent, uint32_t code) const override { return new PreviewItem(parent, code); }
};

// Labels by object id: odd ids "odd", even ones "even".
class ParityFilter : public IRenderFilter {
public:
    QString getColorTitle() const override { return QStringLiteral("Parity"); }
    QString getColorLabel(const PickObject& o) const override
    {
        return o.id_ % 2 ? QStringLiteral("odd") : QStringLiteral("even");
    }
};

class PlotItemPartsTest : public ::testing::Test {
protected:
    // Runs anew for each test. The range phrases below rely on the elements registered here;
    // without them "id" would be no known range word.
    PlotItemPartsTest() { registration::addRangeElements(engine_, nullptr); }
    RangeListNamed named_;
    RangeListProject project_;
    RangeElementRegistry engine_;
};

} // namespace

TEST_F(PlotItemPartsTest, PartsExistOnlyForItemsThatUseThem)
{
    PlainItem plain;
    EXPECT_EQ(plain.getRange(), nullptr);
    EXPECT_EQ(plain.getCutPlaneInformation(), nullptr);
    EXPECT_EQ(plain.getClipBox(), nullptr);
    EXPECT_FALSE(plain.isFilterActive());
    // Must do nothing on an item without a range, where there is no filter to switch and the
    // pointer is null.
    plain.toggleFilterActive();

    FilteredItem item;
    ASSERT_NE(item.getRange(), nullptr);
    // The range is made once: a second call returns the same object, so changes made through one
    // pointer are seen through the other.
    EXPECT_EQ(item.getRange(), item.getRange());
    EXPECT_NE(item.getCutPlaneInformation(), nullptr);
#if KELVOR_DIM == 3
    EXPECT_NE(item.getClipBox(), nullptr);
#else
    EXPECT_EQ(item.getClipBox(), nullptr);
#endif
    // The filter counts as active from the start, before the range holds any element.
    EXPECT_TRUE(item.isFilterActive());
    item.toggleFilterActive();
    EXPECT_FALSE(item.isFilterActive());
}

TEST_F(PlotItemPartsTest, RangeWordsRecreateTheItem)
{
    PlotItemRegistry registry;
    registry.add(new FilteredItem);
    // The phrase mixes two owners: "id 3 5 union" belongs to the range, "legend off" to the item.
    // The range has to stop at "legend" and leave that word for the item to read.
    auto par = parseOf(QStringLiteral("filtered range id 3 5 union legend off"));
    std::unique_ptr<PlotItem> item(registry.createFromParse(nullptr, *par));
    ASSERT_TRUE(item);
    // Both numbers, 3 and 5, go into a single id element.
    EXPECT_EQ(item->getRange()->getNumberOfElements(), 1);
    EXPECT_TRUE(item->getRange()->getUnion());
    EXPECT_FALSE(item->showLegend());
    const QString command = item->getFullCommand();
    EXPECT_TRUE(command.contains(QStringLiteral(" range id ")));
    auto again = parseOf(command);
    std::unique_ptr<PlotItem> copy(registry.createFromParse(nullptr, *again));
    ASSERT_TRUE(copy);
    // The second item is compared with the text the first one wrote, not with the words typed,
    // since the two may differ in form.
    EXPECT_EQ(copy->getFullCommand(), command);
    // An item without elements writes no range words.
    FilteredItem bare;
    EXPECT_FALSE(bare.getFullCommand().contains(QStringLiteral("range")));
    // A bad phrase is the parser's error.
    auto bad = parseOf(QStringLiteral("filtered range id x"));
    // The word x is no id, and the exception has to pass through createFromParse to the caller.
    EXPECT_THROW(registry.createFromParse(nullptr, *bad), Exception);
}

TEST_F(PlotItemPartsTest, ClonesAndRecordsCarryTheParts)
{
    FilteredItem item;
    // No item word here: modify is called on an item that exists already and reads just what
    // follows.
    auto par = parseOf(QStringLiteral("range id 4"));
    ASSERT_TRUE(item.modify(*par));
    // Moved away from its starting value, so that the copy below cannot match by accident.
    item.getCutPlaneInformation()->setActive(true);
#if KELVOR_DIM == 3
    item.getClipBox()->setActive(true);
    item.getClipBox()->setBox(DExtent3(DVect3(0.0, 0.0, 0.0), DVect3(2.0, 3.0, 4.0)));
#endif
    std::unique_ptr<PlotItem> copy(item.safeClone(nullptr, 3, true));
    ASSERT_TRUE(copy);
    // The ranges are compared by the words they write, as the copy has a range object of its own.
    EXPECT_EQ(copy->getRange()->getCommandSwitches(), item.getRange()->getCommandSwitches());
    EXPECT_TRUE(copy->getCutPlaneInformation()->getActive());
#if KELVOR_DIM == 3
    EXPECT_TRUE(copy->getClipBox()->getActive());
    EXPECT_EQ(copy->getClipBox()->getBox().upperBound(), DVect3(2.0, 3.0, 4.0));
#endif
    // An item without the parts reads their records over.
    PlainItem plain;
    EXPECT_NO_THROW(kelvor::restoreFromBuffer(kelvor::saveToBuffer(item), plain, false));
    EXPECT_TRUE(plain.getActive());
}

TEST_F(PlotItemPartsTest, ChangesOfThePartsRegenerate)
{
    FilteredItem item;
    RenderTargetRecord target;
    // Clears the mark. This is repeated before the next changes; otherwise a mark left by the
    // first change would let the later checks pass.
    item.generate(&target);
    ASSERT_FALSE(item.getRegenerate());
    item.getRange()->addElement(QStringLiteral("ID"), QString());
    EXPECT_TRUE(item.getRegenerate());
    item.generate(&target);
    // The change is made inside an element, so the news has to climb from the element to the range
    // and on to the item.
    item.getRange()->getGuiRangeElement(0)->setNot(true);
    EXPECT_TRUE(item.getRegenerate());
    item.generate(&target);
    item.getCutPlaneInformation()->setActive(true);
    EXPECT_TRUE(item.getRegenerate());
#if KELVOR_DIM == 3
    // Created after the changes above, so that their signals are not counted.
    QSignalSpy render(&item, &Entity::renderRequired);
    item.getClipBox()->setActive(true);
    // For the clip box the test looks at the redraw signal, not at the regenerate mark, and wants
    // it exactly once.
    EXPECT_EQ(render.count(), 1);
#endif
}

TEST_F(PlotItemPartsTest, DrawnInsideItsActiveClipBox)
{
    FilteredItem item;
    RenderTargetRecord idle;
    // With the clip box inactive renderThrough sets no clip planes, and the pick count is that of
    // render: 1 + 1 = 2.
    EXPECT_EQ(item.renderThrough(&idle, 255, 1), 2u);
    EXPECT_EQ(idle.count(QStringLiteral("enableClipPlane")), 0);
#if KELVOR_DIM == 3
    item.getClipBox()->setActive(true);
    RenderTargetRecord target;
    EXPECT_EQ(item.renderThrough(&target, 255, 1), 2u);
    const QStringList& log = target.log();
    // The log keeps the calls in order, so the place of the label divides them into those before
    // and those after the drawing.
    const int drawn = int(log.indexOf(QRegularExpression(QStringLiteral("setLabel.*drawn.*"))));
    ASSERT_GE(drawn, 0);
    int before = 0;
    int after = 0;
    for (int i = 0; i < log.size(); ++i) {
        // The condition picks the counter to raise. Calls that switch a plane on or off share this
        // name, so position is what tells them apart.
        if (log[i].startsWith(QStringLiteral("enableClipPlane")))
            (i < drawn ? before : after) += 1;
    }
    // A box has six faces, hence six calls on each side of the drawing. Without the later six the
    // planes would still cut whatever is drawn next.
    EXPECT_EQ(before, 6);
    EXPECT_EQ(after, 6);
#endif
}

TEST(PlotItemRangeTest, FilterIsGuardedAndMarksWork)
{
    PreviewItem item;
    EXPECT_EQ(item.getKeyword(), QStringLiteral("plotitemfilter"));
    EXPECT_TRUE(item.usesRange());
    RenderTargetRecord target;
    // Generating leaves both marks raised, as the work itself is still pending.
    item.generate(&target);
    EXPECT_TRUE(item.getScanRequired());
    EXPECT_TRUE(item.getColorUpdateRequired());
    // Lowered by hand, so that the checks below see marks raised anew.
    item.scanRequired(false);
    item.colorUpdateRequired(false);

    QSignalSpy render(&item, &Entity::renderRequired);
    // Held on the heap so that the test can destroy it while the item still refers to it.
    auto range = std::make_unique<GuiRange>();
    // The item gets a plain pointer and does not own the range; the range may die first, as it
    // does below.
    item.setFilter(range.get());
    EXPECT_EQ(item.getFilter(), range.get());
    EXPECT_TRUE(item.getScanRequired());
    item.scanRequired(false);
    // The item must be listening to the range: nothing is called on the item here, yet its scan is
    // due again.
    range->setUnion(true);
    EXPECT_TRUE(item.getScanRequired());
    // One signal for setFilter and one for setUnion; more are allowed.
    EXPECT_GE(render.count(), 2);
    // After this getFilter must give null and not the address of the dead range.
    range.reset();
    EXPECT_EQ(item.getFilter(), nullptr);

    // A negative limit is raised to 0.
    item.setMaxObjects(-4);
    EXPECT_EQ(item.getMaxObjects(), 0);
    item.setData(QVariant(12));
    EXPECT_EQ(item.getData().toInt(), 12);
}

TEST(PlotItemRangeTest, ColoursComeFromTheRenderFilter)
{
    PreviewItem item;
    // Names the colour map after the render filter. With no filter set the category is "Uniform"
    // and objects 1 and 2 share one colour.
    item.setColorTitle();
    EXPECT_EQ(item.getColorMap().getCategory(), QStringLiteral("Uniform"));
    PickObject one;
    one.id_ = 1;
    const int uniform = item.getColorIndex(one);
    PickObject two;
    two.id_ = 2;
    EXPECT_EQ(item.getColorIndex(two), uniform);

    ParityFilter parity;
    item.setRenderFilter(&parity);
    // Setting the filter just marks the colours as out of date; the category follows with the next
    // setColorTitle.
    EXPECT_TRUE(item.getColorUpdateRequired());
    item.setColorTitle();
    EXPECT_EQ(item.getColorMap().getCategory(), QStringLiteral("Parity"));
    PickObject three;
    three.id_ = 3;
    // Colours go by label, not by id: 1 and 3 are both "odd" and must match, while 2 is "even" and
    // must differ.
    const int odd = item.getColorIndex(one);
    EXPECT_EQ(item.getColorIndex(three), odd);
    EXPECT_NE(item.getColorIndex(two), odd);
}
