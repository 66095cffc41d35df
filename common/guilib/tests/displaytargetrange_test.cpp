// The range display target over a preview item of the test (a filter plot item that records
// what it is asked), offscreen: the inert target without a registry or a prototype, the
// preview item's settings and its following of the item it stands for, rendering (pick block,
// alpha, the render state restored also when drawing throws), the forwarding by pick block,
// the pick objects kept, the colouring by the edited element (also once it is destroyed) and
// the engine notices the preview follows.
#include "guilib/src/displaytargetrange.h"

#include "drawitem/src/plotitemrange.h"
#include "drawitem/src/plotitemregistry.h"
#include "viewframe/src/guirange.h"
#include "viewframe/src/guirangeelement.h"
#include "viewframe/src/rendertargetrecord.h"

#include "base/src/baseexception.h"

#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

using namespace kelvorxd;

namespace {

// The same code goes to range_.setType() and to registerFilterPlotItem(). A target built over
// range_ looks its preview up by this type, so with two different codes it would stay without one.
constexpr uint32_t rangeType = 0x52414E47u;

// A preview that takes three picks, gives each local index an object (index 1 has id 0, index
// 2 type 0) and records the local index it is asked about.
class RecordingPreview : public PlotItemRange {
public:
    using PlotItemRange::PlotItemRange;
    QString getPluginName() const override { return QStringLiteral("RecordingPreview"); }
    IString getName() const override { return IString("Recording preview"); }
    QString getKeyword() const override { return QStringLiteral("recordingpreview"); }
    // The target shows a copy of the registered prototype, so a flag set on the prototype has to
    // be carried over here. alpha_ and asked_ are left at -1 in the copy, which has not been drawn
    // or asked yet.
    PlotItem* clone(QObject* parent, uint32_t code) const override
    {
        auto* copy = new RecordingPreview(parent, code);
        copy->throwOnRender_ = throwOnRender_;
        return copy;
    }
    // Takes three picks from firstPick on and returns the first free one: 10 gives 13, so the
    // block is 10, 11 and 12.
    uint32_t render(RenderTarget* target, int alpha, uint32_t firstPick) override
    {
        alpha_ = alpha;
        // The state is changed before the possible throw, so that the failing case also leaves
        // something for the target to restore.
        target->setLineWidth(2.0f);
        if (throwOnRender_)
            throw std::runtime_error("drawing failed");
        return firstPick + 3;
    }
    // Only local index 0 has both an id and a type (100 and 7). Index 1 gives id 0 with type 7,
    // index 2 gives id 102 with type 0.
    PickObject getPickObject(uint32_t local) const override
    {
        PickObject o;
        o.id_ = local == 1 ? 0 : 100 + local;
        o.type_ = local == 2 ? 0 : 7;
        return o;
    }
    // Answers true whatever it is asked, so a false from the target means that the question was
    // not passed on.
    bool query(RenderTarget*, const QPoint&, uint32_t local, bool) override
    {
        asked_ = int(local);
        return true;
    }
    bool getObjectPosition(RenderTarget*, const QPoint&, uint32_t local, DVect* out) override
    {
        asked_ = int(local);
        *out = DVect(double(local));
        return true;
    }
    // -1 stands for "not called yet"; an alpha or a local index passed in is not negative.
    int alpha_ = -1;
    int asked_ = -1;
    bool throwOnRender_ = false;
};

// An element of the test: a colour title, labels by object id and the notices it follows.
class ColourElement : public GuiRangeElement {
public:
    // The range element and the parent are null, so the tests own these elements and decide when
    // they die.
    explicit ColourElement(std::vector<uint32_t> codes, QString title = QStringLiteral("Parity"))
        : GuiRangeElement(nullptr, nullptr), codes_(std::move(codes)), title_(std::move(title))
    {
    }
    GuiRangeElement* clone(IRangeElement*, QObject*) const override
    {
        return new ColourElement(codes_, title_);
    }
    QString getColorTitle() const override { return title_; }
    QString getColorLabel(const PickObject& o) const override
    {
        return o.id_ % 2 ? QStringLiteral("odd") : QStringLiteral("even");
    }
    std::vector<uint32_t> getInterestedIn() const override { return codes_; }

private:
    std::vector<uint32_t> codes_;
    QString title_;
};

class DisplayTargetRangeTest : public ::testing::Test {
protected:
    // The type is set before a test can make a target, and the global registry points to the
    // member of this fixture.
    DisplayTargetRangeTest()
    {
        range_.setType(rangeType);
        PlotItemRegistry::global_ = &registry_;
    }
    // The registry is a member and dies with the fixture, so the global pointer is cleared first.
    ~DisplayTargetRangeTest() override { PlotItemRegistry::global_ = nullptr; }
    // Not done by the constructor, because the first test needs the registry without an item for
    // the type.
    void registerPrototype() { registry_.registerFilterPlotItem(&prototype_, rangeType); }
    std::unique_ptr<DisplayTargetRange> makeTarget(PlotItem* standsFor = nullptr)
    {
        return std::make_unique<DisplayTargetRange>(&range_, QVariant(QStringLiteral("data")),
                                                    standsFor);
    }
    // Null when the target has no preview, and also when the preview is of another class; tests
    // that go on to use it set a prototype up first.
    static RecordingPreview* preview(const DisplayTargetRange& t)
    {
        return dynamic_cast<RecordingPreview*>(t.previewItem());
    }

    // The registry is handed the address of prototype_. Both live as long as the fixture, and so
    // longer than the targets, which are locals of the tests.
    PlotItemRegistry registry_;
    RecordingPreview prototype_;
    GuiRange range_;
    RenderTargetRecord target_;
};

} // namespace

TEST_F(DisplayTargetRangeTest, WithoutRegistryOrPrototypeTheTargetIsInert)
{
    for (const bool withRegistry : {false, true}) {
        SCOPED_TRACE(withRegistry ? "a registry without the type's item" : "no registry");
        PlotItemRegistry::global_ = withRegistry ? &registry_ : nullptr;
        auto t = makeTarget();
        EXPECT_EQ(t->previewItem(), nullptr);
        EXPECT_FALSE(t->exclusiveRender());
        EXPECT_TRUE(t->getExtent().isEmpty());
        EXPECT_TRUE(t->getModelExtent().isEmpty());
        // No pick is used up: the first pick comes back unchanged, so whatever is drawn next
        // starts at 11 again.
        EXPECT_EQ(t->render(&target_, false, 11), 11u);
        EXPECT_TRUE(t->getPickObjects({1, 2, 3}).empty());
        EXPECT_FALSE(t->query(&target_, QPoint(), 11, true));
        EXPECT_EQ(t->getColorTitle(), QStringLiteral("Uniform"));
        EXPECT_EQ(t->getInteractiveTarget(), nullptr);
        t->scanRequired();
        // Even the code for all notices finds nobody interested while there is no preview.
        t->sendInterestedIn({PlotItem::allNotices});
        EXPECT_FALSE(t->lastInterested());
    }
    // Checked after both passes: an inert target leaves no trace in the render target, not even a
    // push and pop of the state.
    EXPECT_TRUE(target_.log().isEmpty()) << target_.log().join(QLatin1Char('\n')).toStdString();
}

TEST_F(DisplayTargetRangeTest, ThePreviewIsSetUpAsTheItemItStandsFor)
{
    registerPrototype();
    const struct {
        const char* name;
        bool hasItem;
        bool itemActive;
        bool previewActive;
    } cases[] = {
        {"no item", false, false, true},
        {"an active item", true, true, true},
        {"an inactive item", true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingPreview item;
        item.setActive(c.itemActive);
        auto t = makeTarget(c.hasItem ? &item : nullptr);
        RecordingPreview* p = preview(*t);
        ASSERT_NE(p, nullptr);
        EXPECT_NE(p, &prototype_);
        EXPECT_EQ(p->getActive(), c.previewActive);
        EXPECT_EQ(p->getData().toString(), QStringLiteral("data"));
        EXPECT_EQ(p->getRenderFilter(), static_cast<IRenderFilter*>(t.get()));
        EXPECT_EQ(p->getFilter(), &range_);
        if (c.hasItem) {
            // Flipped after the target was made, so this tests the following and not the first
            // setup. The two cases with an item cover both directions.
            item.setActive(!c.itemActive);
            EXPECT_EQ(p->getActive(), !c.itemActive) << "the preview follows the item";
        }
        // The spy starts after the flip above, so the one redraw counted comes from
        // scanRequired().
        QSignalSpy redraws(t.get(), &DisplayTarget::renderRequired);
        t->scanRequired();
        EXPECT_TRUE(p->getScanRequired());
        EXPECT_EQ(redraws.count(), 1);
    }
}

TEST_F(DisplayTargetRangeTest, RenderingRecordsThePickBlockAndRestoresTheState)
{
    registerPrototype();
    auto t = makeTarget();
    RecordingPreview* p = preview(*t);
    // The transparency matters only where the second argument of render() is true: the first call
    // below draws with 255, the second with the preview's own alpha, which is less.
    p->setTransparency(50);
    EXPECT_TRUE(t->exclusiveRender());
    EXPECT_EQ(t->render(&target_, false, 10), 13u);
    EXPECT_EQ(p->getFirstPick(), 10u);
    EXPECT_EQ(p->getLastPick(), 13u);
    EXPECT_EQ(p->alpha_, 255);
    EXPECT_EQ(t->render(&target_, true, 20), 23u);
    EXPECT_EQ(p->alpha_, p->getAlpha());
    EXPECT_LT(p->alpha_, 255);
    EXPECT_EQ(target_.count(QStringLiteral("pushAll")), 2);
    EXPECT_EQ(target_.count(QStringLiteral("popAll")), 2);

    // The preview throws after the state was pushed, so the third popAll has to come from the way
    // out of the exception.
    p->throwOnRender_ = true;
    EXPECT_THROW(t->render(&target_, false, 30), std::runtime_error);
    EXPECT_EQ(target_.count(QStringLiteral("popAll")), 3) << "popped also when drawing throws";

    // An inactive preview is skipped before the state is touched: pick 40 comes back and pushAll
    // stays at 3.
    p->setActive(false);
    EXPECT_EQ(t->render(&target_, false, 40), 40u);
    EXPECT_EQ(target_.count(QStringLiteral("pushAll")), 3);
}

TEST_F(DisplayTargetRangeTest, WithoutThePreviewInUseNothingIsDrawn)
{
    registerPrototype();
    auto t = makeTarget();
    QSignalSpy changes(t.get(), &DisplayTargetRange::usePlotItemChanged);
    // The preview is in use from the start, so setting true is no change and sends no signal; of
    // the two calls with false only the first is one.
    t->setUsePlotItem(true);
    EXPECT_EQ(changes.count(), 0);
    t->setUsePlotItem(false);
    t->setUsePlotItem(false);
    ASSERT_EQ(changes.count(), 1);
    EXPECT_FALSE(changes.at(0).at(0).toBool());
    EXPECT_FALSE(t->exclusiveRender());
    EXPECT_EQ(t->render(&target_, false, 5), 5u);
    EXPECT_TRUE(t->getExtent().isEmpty());
    EXPECT_TRUE(t->getPickObjects({5}).empty());
}

TEST_F(DisplayTargetRangeTest, QueriesGoToThePreviewByItsPickBlock)
{
    registerPrototype();
    auto t = makeTarget();
    RecordingPreview* p = preview(*t);
    t->render(&target_, false, 10); // block [10, 13)
    // Both ends of the block are tried. Pick 10 becomes local 0 and 12 becomes local 2; 13 is what
    // render() returned and already belongs to whatever comes next.
    const struct {
        uint32_t pick;
        int local; // -1: outside the block
    } cases[] = {{9, -1}, {10, 0}, {12, 2}, {13, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pick);
        // Reset before each question, or the index left by the one before could pass for an
        // answer.
        p->asked_ = -1;
        EXPECT_EQ(t->query(&target_, QPoint(), c.pick, false), c.local >= 0);
        EXPECT_EQ(p->asked_, c.local);
        p->asked_ = -1;
        DVect at;
        EXPECT_EQ(t->getObjectPosition(&target_, QPoint(), c.pick, &at), c.local >= 0);
        EXPECT_EQ(p->asked_, c.local);
    }
}

TEST_F(DisplayTargetRangeTest, PickObjectsWithoutIdOrTypeAreDropped)
{
    registerPrototype();
    auto t = makeTarget();
    t->render(&target_, false, 10);
    // Picks 9 and 13 lie outside the block, 12 is local 2 without a type and 11 is local 1 without
    // an id. Pick 10 alone remains, as object 100.
    const std::vector<PickObject> objects = t->getPickObjects({12, 9, 11, 10, 13});
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects[0].id_, 100u);
}

TEST_F(DisplayTargetRangeTest, TheEditedElementColoursUntilItIsDestroyed)
{
    registerPrototype();
    auto t = makeTarget();
    PickObject odd;
    odd.id_ = 3;
    EXPECT_EQ(t->getColorTitle(), QStringLiteral("Uniform"));
    EXPECT_EQ(t->getColorLabel(odd), QString());

    auto element = std::make_unique<ColourElement>(std::vector<uint32_t>{});
    t->setGuiFilterElement(element.get());
    EXPECT_EQ(t->getColorTitle(), QStringLiteral("Parity"));
    EXPECT_EQ(t->getColorLabel(odd), QStringLiteral("odd"));
    EXPECT_EQ(t->getInteractiveTarget(), static_cast<InteractiveTarget*>(element.get()));

    // Destroyed without setGuiFilterElement(nullptr) first: the target has to notice by itself, or
    // the calls below would use a dangling pointer.
    element.reset();
    EXPECT_EQ(t->getColorTitle(), QStringLiteral("Uniform"));
    EXPECT_EQ(t->getColorLabel(odd), QString());
    EXPECT_EQ(t->getInteractiveTarget(), nullptr);
}

TEST_F(DisplayTargetRangeTest, ThePreviewFollowsTheNoticesOfTheEditedElement)
{
    registerPrototype();
    auto t = makeTarget();
    RecordingPreview* p = preview(*t);
    // Declared after the target, so both elements are destroyed before it, the second one while it
    // is still set.
    ColourElement first({7, 9});
    ColourElement second({9, 12});
    t->setGuiFilterElement(&first);
    EXPECT_EQ(p->getInterestedIn(), (std::vector<uint32_t>{7, 9}));
    // Clears the colour mark that the first element may have left, so the check below sees the
    // change of element alone.
    p->colorUpdateRequired(false);
    t->setGuiFilterElement(&second);
    EXPECT_EQ(p->getInterestedIn(), (std::vector<uint32_t>{9, 12}));
    EXPECT_TRUE(p->getColorUpdateRequired()) << "recoloured for the new element";

    // The second element follows 9 and 12. Code 7 belonged to the first one and no longer counts,
    // while {3, 12} needs just one match.
    const struct {
        std::vector<uint32_t> codes;
        bool regenerates;
    } cases[] = {{{7}, false}, {{3, 12}, true}, {{}, false}, {{9}, true}};
    for (const auto& c : cases) {
        // back() must not be called on an empty list, so that case is traced as 0.
        SCOPED_TRACE(c.codes.empty() ? 0u : c.codes.back());
        p->generate(&target_); // clears the regeneration mark
        t->sendInterestedIn(c.codes);
        EXPECT_EQ(t->lastInterested(), c.regenerates);
        EXPECT_EQ(p->getRegenerate(), c.regenerates);
    }
}
