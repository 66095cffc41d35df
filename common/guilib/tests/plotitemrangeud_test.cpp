// The range previews of the user-defined data, offscreen, over the fake engine holding the
// engine's own lists, drawn into the recording target: points in and out of a range, the
// recolouring walk when objects were added, deleted or renumbered, picks, the settings they
// ignore, clones and the prototypes the main window registers at start-up.
#include "guilib/src/kelvorapplication.h"
#include "guilib/src/kelvormainwindow.h"
#include "guilib/src/plotitemrangeud.h"

#include "guihost/src/fakeprogram.h"

#include "drawitem/src/plotitemregistry.h"
#include "guiengine/src/claimprogram.h"
#include "guiengine/src/guiprogram.h"
#include "kernel/src/rangeelements.h"
#include "module/src/noticemanager.h"
#include "module/src/parse.h"
#include "plugshape/include/rangeelementregistry.h"
#include "plugshape/include/udtypelist.h"
#include "viewframe/src/guirange.h"
#include "viewframe/src/guirangeelement.h"
#include "viewframe/src/rendertargetrecord.h"
#include "viewgrund/tests/suiteapplication.h"

#include "guilib/tests/qstringprint.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <typeinfo>

using namespace kelvorxd;
using namespace kelvorxd::test;

namespace plotitemrangeud_test {
namespace {

// Draws four scalar objects at x 0 to 3 through the range preview and reads the target's log to
// see how points inside and outside the range were drawn. generate() makes one record per object,
// and render() draws from these records. When a new walk over the list finds that objects and
// records no longer agree, render() draws nothing and asks for regeneration. The item finds the
// objects through the fake program's list, so the program must be set before generate.
DVect at(double x)
{
    DVect p(0.0);
    p[0] = x;
    return p;
}

class RangeUD : public ::testing::Test {
protected:
    static void SetUpTestSuite() { suite_.start("plotitemrangeud_test"); }
    static void TearDownTestSuite() { suite_.stop(); }
    // Done in the constructor body, when the members exist but SetUp has not run: the range
    // command parsed there needs the range elements to be registered.
    RangeUD() { registration::addRangeElements(engine_, nullptr); }
    void SetUp() override
    {
        program_.registerInterface(QString::fromLatin1(typeid(IUDScalarList).name()),
                                   static_cast<IUDScalarList*>(&scalars_), false);
        GuiProgram::global_->setProgram(&program_);
        // Ids start at 1, so the object at x = i has id i + 1 and value 10 * i. The pick test
        // relies on this.
        for (int i = 0; i < 4; ++i)
            add(i + 1, double(i));
        // Objects at x = 0 and 1 are inside, 2 and 3 outside.
        Parse parse(kelvor::InputLine(KELVOR_DIM == 3 ? "range position (-0.5,-1,-1) (1.5,1,1)"
                                                      : "range position (-0.5,-1) (1.5,1)",
                                      "Command Line", 1, false, false));
        // The corner points need as many components as the build has dimensions, hence the two
        // texts. Only x decides here, as all objects lie at 0 in the other directions.
        ASSERT_TRUE(range_.modify(parse));
        // The item is handed the address of the range. The range is declared before the item and
        // so is destroyed after it.
        item_.setFilter(&range_);
    }
    void TearDown() override { GuiProgram::global_->setProgram(nullptr); }
    // The id is chosen by the caller, which lets a test put an object at a known place under
    // another number.
    UDScalar* add(uint64_t id, double x)
    {
        auto* s = new UDScalar;
        s->position(at(x));
        s->value() = x * 10.0;
        return scalars_.push_back(s, id);
    }
    // Generates and draws once; the points drawn.
    size_t draw(uint32_t firstPick = 0, uint32_t* next = nullptr)
    {
        // Without this the count would include the points of earlier draws.
        target_.clearLog();
        const uint32_t after = item_.render(&target_, 255, firstPick);
        if (next)
            *next = after;
        // Each point is drawn in a begin of its own, so the number of begins is the number of
        // points.
        return target_.count("begin");
    }

    static inline guitest::SuiteApplication<KelvorApplication> suite_;
    NoticeManager notices_;
    FakeProgram program_;
    UDScalarList scalars_{"scalar"};
    RangeElementRegistry engine_;
    GuiRangeElementRegistry guiElements_;
    GuiRange range_;
    PlotItemRangeUDScalar item_;
    RenderTargetRecord target_;
};

TEST_F(RangeUD, PointsInTheRangeAreLargeAllUnlitInDarkenedColours)
{
    item_.generate(&target_);
    ASSERT_EQ(draw(), 4u);
    const QStringList log = target_.log();
    EXPECT_EQ(log.filter("setPointSize").join(' '),
              "setPointSize(4) setPointSize(4) setPointSize(1) setPointSize(1)");
    EXPECT_TRUE(log.contains("setState(2896, false)")) << log.join('\n').toStdString();
    // Switched once for the whole draw, not once for each point.
    EXPECT_EQ(target_.count("setState"), 1);
    const QColor uniform = item_.getColorMap().getColor(
        item_.getColorMap().indexFromLabelFast(QStringLiteral("Uniform"), false));
    // In Qt a factor of 200 halves the brightness. Every record gets the same colour, in the range
    // or not, so only the size tells them apart.
    for (const auto& record : item_.records())
        EXPECT_EQ(record.color_, uniform.darker(200));
    ASSERT_EQ(target_.primitives().size(), 4u);
    EXPECT_EQ(target_.primitives()[3].vertices_.at(0).x(), 3.0);
    // Drawn again without a change: no new walk is needed, the same points.
    EXPECT_FALSE(item_.getScanRequired());
    EXPECT_EQ(draw(), 4u);
    // Only the solid pass draws.
    target_.clearLog();
    // A value below 255 is not the solid pass: the first pick 7 comes back unchanged, as no ids
    // were used.
    EXPECT_EQ(item_.render(&target_, 100, 7), 7u);
    EXPECT_EQ(target_.count("begin"), 0);
}

TEST_F(RangeUD, ObjectsChangedSinceGenerationAskForRegenerationAndDrawNothing)
{
    const struct Case {
        const char* change;
        std::function<void()> apply;
    } cases[] = {
        {"added", [this] { add(9, 0.5); }},
        {"deleted", [this] { scalars_.erase(scalars_.getFirst()->getNext()->getNext()->getNext()); }},
        {"deleted first", [this] { scalars_.erase(scalars_.getFirst()); }},
        {"renumbered", [this] {
             // The last object is replaced by one at the same place with id 8 instead of 4. Number
             // and positions are as before, so only comparing ids can reveal the change.
             scalars_.erase(scalars_.getFirst()->getNext()->getNext()->getNext());
             add(8, 3.0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        // The previous case altered the list, so each one starts again from ids 1 to 4.
        scalars_.clear();
        for (int i = 0; i < 4; ++i)
            add(i + 1, double(i));
        item_.generate(&target_);
        ASSERT_EQ(draw(), 4u);
        c.apply();
        // Makes the next render walk the list again and compare it with the records. A draw
        // without this request goes by the existing records.
        item_.scanRequired(true);
        EXPECT_EQ(draw(), 0u);
        EXPECT_TRUE(item_.getRegenerate());
        // The points come back with the regeneration.
        item_.generate(&target_);
        // Five points after adding, three after either deletion, four after renumbering.
        EXPECT_EQ(draw(), size_t(scalars_.getSize()));
    }
}

TEST_F(RangeUD, PicksAreRecordsAndPointsOutsideAreNeverHit)
{
    item_.generate(&target_);
    uint32_t next = 0;
    ASSERT_EQ(draw(10, &next), 4u);
    // All four records use up an id, 10 to 13, although the two points outside are drawn with 0.
    // Ids therefore stay equal to first pick plus record index.
    EXPECT_EQ(next, 14u);
    EXPECT_EQ(target_.log().filter("setColor").join(' '),
              "setColor(10) setColor(11) setColor(0) setColor(0)");
    const uint32_t type = TypeEntryUDType<IUDScalarList>::type();
    const struct Case {
        uint32_t local;
        uint64_t id;
        uint32_t type;
    } cases[] = {{0, 1, type}, {1, 2, type}, {3, 4, type}, {4, 0, 0}, {100, 0, 0}};
    for (const Case& c : cases) {
        const PickObject p = item_.getPickObject(c.local);
        EXPECT_EQ(p.id_, c.id) << c.local;
        EXPECT_EQ(p.type_, c.type) << c.local;
        EXPECT_EQ(p.type2_, 0u);
        EXPECT_FALSE(p.info_.isValid());
    }
}

TEST_F(RangeUD, IgnoredSettingsNamesAndClones)
{
    item_.generate(&target_);
    item_.setData(QVariant(5));
    item_.setMaxObjects(1);
    EXPECT_FALSE(item_.getData().isValid());
    EXPECT_EQ(item_.getMaxObjects(), 0);
    ClaimProgram claim;
    EXPECT_TRUE(item_.withinPlotLimit(claim));
    // Still four points, although the maximum was set to 1 above.
    EXPECT_EQ(draw(), 4u);
    EXPECT_EQ(item_.getKeyword(), "plotitemfilter");
    EXPECT_EQ(item_.getPluginName(), "PlotItemRangeUDType");
    EXPECT_EQ(QString(item_.getName()), "User Defined Data Range");
    EXPECT_TRUE(item_.usesRange());
    EXPECT_TRUE(item_.usesTransparency());
    const PlotItemRangeUDTensor tensors;
    const PlotItemRangeUDVector vectors;
    const struct Case {
        const PlotItem* item;
        uint32_t type;
    } cases[] = {
        {&item_, TypeEntryUDType<IUDScalarList>::type()},
        {&vectors, TypeEntryUDType<IUDVectorList>::type()},
        {&tensors, TypeEntryUDType<IUDTensorList>::type()},
    };
    for (const Case& c : cases) {
        std::unique_ptr<PlotItem> copy(c.item->clone(nullptr, 0));
        EXPECT_EQ(copy->getType(), c.type);
        // typeid on a dereferenced pointer gives the real class, so a clone that came back as the
        // shared template base would fail here even with the right type number.
        EXPECT_EQ(typeid(*copy), typeid(*c.item));
        EXPECT_EQ(c.item->getType(), c.type);
    }
    // The template's own clone keeps the type too.
    const PlotItemRangeUDType<IUDTensorList> plain(TypeEntryUDType<IUDTensorList>::type(), nullptr);
    // The base template gets its type number at construction, so its clone has to pass the number
    // on.
    std::unique_ptr<PlotItem> copy(plain.clone(nullptr, 0));
    EXPECT_EQ(copy->getType(), TypeEntryUDType<IUDTensorList>::type());
}

class StartWindow : public FullMainWindow {
public:
    void build() { initialize(); }
};

TEST_F(RangeUD, StartUpRegistersEachPreviewUnderItsObjectsType)
{
    // Without an engine: the types are known all the same.
    GuiProgram::global_->setProgram(nullptr);
    StartWindow window;
    window.build();
    const UDScalar s;
    const UDVector v;
    const UDTensor t;
    const PlotItemRegistry* registry = PlotItemRegistry::instance();
    // Looked up with the number an actual object reports, which ties the registration to the
    // objects themselves and not just to the type table.
    EXPECT_NE(dynamic_cast<PlotItemRangeUDScalar*>(registry->getFilterPlotItem(s.getType())), nullptr);
    EXPECT_NE(dynamic_cast<PlotItemRangeUDVector*>(registry->getFilterPlotItem(v.getType())), nullptr);
    EXPECT_NE(dynamic_cast<PlotItemRangeUDTensor*>(registry->getFilterPlotItem(t.getType())), nullptr);
    // A type that was not registered gives null.
    EXPECT_EQ(registry->getFilterPlotItem(0), nullptr);
}

} // namespace
} // namespace plotitemrangeud_test
