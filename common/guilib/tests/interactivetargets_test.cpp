// The plot pane's one-shot tools, offscreen, on a page whose surface points come from a table
// and whose display holds a display target and plot items with known pick blocks, into the
// recording target: actions and clones, the object lookup, Center, Query, the state tables of
// Measure Distance and Define Plane with their result boxes and markers, and the start-up
// registration that gives every new page the tools.
#include "guilib/tests/plotpagetesting.h"

#include "guilib/src/interactivetargetcenter.h"
#include "guilib/src/interactivetargetdistance.h"
#include "guilib/src/interactivetargetplane.h"
#include "guilib/src/interactivetargetplotpage.h"
#include "guilib/src/interactivetargetquery.h"
#include "guilib/src/kelvormainwindow.h"
#include "guilib/src/plotdisplay.h"

#include "base/src/orientation.h"
#include "drawitem/src/informationbox.h"
#include "viewframe/src/displaytarget.h"
#include "viewframe/src/rendertargetrecord.h"
#include "viewframe/src/view.h"

#include <QtGui/QMouseEvent>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QAction>
#include <QtWidgets/QActionGroup>

#include <map>
#include <memory>
#include <numbers>
#include <utility>

using namespace kelvorxd;

namespace interactivetargets_test {
namespace {

// A page whose surface points are the test's table.
class SurfacePage : public PlotPage {
public:
    using PlotPage::PlotPage;
    // Keyed by exact pixel. The tolerance argument is ignored, so a pixel beside an entry is a
    // miss, and a miss leaves *out untouched.
    std::map<std::pair<int, int>, DVect> surface;
    bool getSurfacePosition(const QPoint& mouse, DVect* out, int pixels) override
    {
        Q_UNUSED(pixels)
        const auto it = surface.find({mouse.x(), mouse.y()});
        if (it == surface.end())
            return false;
        *out = it->second;
        return true;
    }
};

// An object source that answers as told and records the picks it was asked about.
struct Answers {
    // position and query are the answers to give, at is the point handed out with a true position.
    // asked collects the picks of both kinds of question in order of arrival, so assigning {}
    // resets the answers and the record together.
    bool position = false;
    bool query = false;
    DVect at;
    std::vector<uint32_t> asked;
};

class Target : public DisplayTarget {
public:
    Answers a;
    bool exclusive = false;
    bool exclusiveRender() const override { return exclusive; }
    bool getObjectPosition(RenderTarget*, const QPoint&, uint32_t pick, DVect* out) override
    {
        // Recorded before the answer is formed, so that a refusal is on record too. *out is
        // written on success only.
        a.asked.push_back(pick);
        if (a.position)
            *out = a.at;
        return a.position;
    }
    bool query(RenderTarget*, const QPoint&, uint32_t pick, bool) override
    {
        a.asked.push_back(pick);
        return a.query;
    }
};

class Item : public PlotItem {
public:
    Answers a;
    QString getPluginName() const override { return QStringLiteral("Item"); }
    IString getName() const override { return IString(QStringLiteral("item")); }
    QString getKeyword() const override { return QStringLiteral("item"); }
    // The copy is a plain new Item that carries over neither the answers nor the pick block.
    PlotItem* clone(QObject*, uint32_t) const override { return new Item; }
    bool getObjectPosition(RenderTarget*, const QPoint&, uint32_t pick, DVect* out) override
    {
        a.asked.push_back(pick);
        if (a.position)
            *out = a.at;
        return a.position;
    }
    bool query(RenderTarget*, const QPoint&, uint32_t pick, bool) override
    {
        a.asked.push_back(pick);
        return a.query;
    }
};

// Hands the event straight to the tool without a widget or event loop, and returns what the tool
// returns: true when it has handled the click.
bool press(InteractiveTarget& t, RenderTarget* target, QPoint at,
           Qt::KeyboardModifiers mods = Qt::NoModifier, Qt::MouseButton button = Qt::LeftButton)
{
    QMouseEvent e(QEvent::MouseButtonPress, QPointF(at), button, button, mods);
    return t.mousePressEvent(target, &e);
}

// Drops z in the two-dimensional build, so that the same test tables serve both builds.
DVect vec(double x, double y, double z)
{
#if KELVOR_DIM == 3
    return DVect(x, y, z);
#else
    Q_UNUSED(z)
    return DVect(x, y);
#endif
}

// The recording target that keeps the markers' centres and radii.
class MarkTarget : public RenderTargetRecord {
public:
    std::vector<std::pair<DVect3, double>> spheres;
    void renderInteractiveSphere(const DVect3& centre, double radius, int slices,
                                 int stacks) override
    {
        // Keeps the marker and then passes it on, so the base class still records the call in its
        // own log.
        spheres.emplace_back(centre, radius);
        RenderTargetRecord::renderInteractiveSphere(centre, radius, slices, stacks);
    }
};

// The rows of one result box as plain text, with titles and values parallel. They are copied while
// the box is at hand, so the checks need not rely on it afterwards.
struct Box {
    QStringList titles;
    QStringList values;
};

class Tools : public plottest::PlotPageTest {
protected:
    void SetUp() override
    {
        PlotPageTest::SetUp();
        // Every test gets its own page with an empty surface table; the test fills in the pixels
        // it needs.
        page_ = new SurfacePage(0, true, nullptr);
        page_->initialize(QStringLiteral("Tools"));
        pages_ << page_;
        // Fixes the size of the markers, which are drawn with 0.025 of the view radius, here 0.2.
        view_.setViewRadius(8.0);
        target_.setView(&view_);
        // Two items: picks 1..4 and 5..9.
        first_ = new Item;
        second_ = new Item;
        // The last pick is one past the block: 1 and 5 cover the picks 1 to 4, and 5 and 10 cover
        // 5 to 9. No pick belongs to both items.
        first_->setFirstPick(1);
        first_->setLastPick(5);
        second_->setFirstPick(5);
        second_->setLastPick(10);
        page_->getDisplay()->add(first_, false);
        page_->getDisplay()->add(second_, false);
        // Takes the place of showing the box, which would otherwise need a user to close it. Each
        // box is stored in boxes_ as text, so a test can count the boxes and read their rows.
        InteractiveTargetPlotPage::runBox_ = [this](InformationBox* box) {
            Box b;
            for (int i = 0; i < box->rowCount(); ++i) {
                b.titles << box->rowTitle(i);
                b.values << box->rowValue(i);
            }
            boxes_.push_back(b);
        };
    }
    void TearDown() override
    {
        // The hook is static and captures this fixture, so it must go before the fixture does. A
        // later test would otherwise call into a destroyed object.
        InteractiveTargetPlotPage::runBox_ = nullptr;
        PlotPageTest::TearDown();
    }

    SurfacePage* page_ = nullptr;
    Item* first_ = nullptr;
    Item* second_ = nullptr;
    // A new display target on the display (which owns it), or none.
    Target* useTarget(bool with)
    {
        // Called with false it still acts: it puts null on the display and so takes away the
        // target of an earlier row.
        Target* t = with ? new Target : nullptr;
        page_->getDisplay()->setDisplayTarget(t);
        return t;
    }

    // Declared before target_, which holds a pointer to it, so that the view is destroyed after
    // the target.
    View view_;
    MarkTarget target_;
    std::vector<Box> boxes_;
};

TEST_F(Tools, ActionsClonesAndActivation)
{
    struct Case {
        InteractiveTargetPlotPage* prototype;
        const char* iconText;
        const char* toolTip;
        const char* text;
    };
    // Parent of the prototypes, which are created with plain new and deleted along with it.
    QObject owner;
    std::vector<Case> cases
    {
        {new InteractiveTargetQuery(&owner), "Query",
         "Show detailed information of object in plot (Ctrl+?)", "Query"},
            {new InteractiveTargetCenter(&owner), "Center",
             "Center view on object in plot (Ctrl+Plus)", "Center"},
            // Without a text of its own an action shows its icon text.
            {new InteractiveTargetDistance(&owner), "Measure Distance",
             "Show distance between two selected points on the plot", "Measure Distance"},
#if KELVOR_DIM == 3
            {new InteractiveTargetPlane(&owner), "Define Plane",
             "Show plane defined as three points on the plot", "Define Plane"},
#endif
    };
    QActionGroup group(nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.iconText);
        // The group becomes the parent of the action, so the action lives as long as the group and
        // not as long as the prototype.
        QAction* action = c.prototype->createAction(&group);
        EXPECT_EQ(action->parent(), &group);
        EXPECT_TRUE(action->isCheckable());
        EXPECT_FALSE(action->icon().pixmap(16).isNull());
        EXPECT_EQ(action->iconText(), QString::fromLatin1(c.iconText));
        EXPECT_EQ(action->toolTip(), QString::fromLatin1(c.toolTip));
        EXPECT_EQ(action->text(), QString::fromLatin1(c.text));
        // A prototype belongs to no page; the page comes in with clone().
        EXPECT_EQ(c.prototype->getPlotPage(), nullptr);

        // The copy has the page as parent but is deleted here at the end of each round. A QObject
        // takes itself off its parent when it is destroyed, so the page does not delete it again.
        std::unique_ptr<InteractiveTargetPlotPage> copy(c.prototype->clone(page_));
        EXPECT_EQ(copy->parent(), page_);
        EXPECT_EQ(copy->getPlotPage(), page_);
        // clone() returns the base type, so the class name is compared to show that the copy is of
        // the same concrete tool.
        EXPECT_STREQ(copy->metaObject()->className(), c.prototype->metaObject()->className());
        std::vector<InteractiveTarget*> activated;
        QObject::connect(copy.get(), &InteractiveTargetPlotPage::hasBeenActivated,
                         [&activated](InteractiveTarget* t) { activated.push_back(t); });
        // Switching the action off must stay silent; switching it on announces the tool itself.
        // The vector comparison below also shows that this happens exactly once.
        copy->onTrigger(false);
        EXPECT_TRUE(activated.empty());
        copy->onTrigger(true);
        EXPECT_EQ(activated,
                  (std::vector<InteractiveTarget*>{static_cast<InteractiveTarget*>(copy.get())}));
    }
}

// The display target gets the pick as it stands, while an item gets it relative to its block. Pick
// 6 reaches the target as 6 and the second item, whose block starts at 5, as 1; pick 4 reaches the
// first item as 3.
TEST_F(Tools, LookupAsksTheDisplayTargetFirstThenTheOwningItem)
{
    struct Case {
        const char* what;
        bool withTarget;
        bool targetAnswers;
        bool exclusive;
        uint32_t pick; // 0: none under the mouse
        bool secondActive;
        bool found;
        std::vector<uint32_t> targetAsked, firstAsked, secondAsked;
    };
    // The deciding cases are those where the display target refuses. If it is not exclusive the
    // lookup ends there with nothing found; if it is exclusive the item that owns the pick is
    // asked next.
    const Case cases[] = {
        {"no pick", true, true, true, 0, true, false, {}, {}, {}},
        {"the display target answers", true, true, false, 6, true, true, {6}, {}, {}},
        {"a target drawn beside the items ends the lookup",
         true,
         false,
         false,
         6,
         true,
         false,
         {6},
         {},
         {}},
        {"an exclusive target passes on to the owner",
         true,
         false,
         true,
         6,
         true,
         true,
         {6},
         {},
         {1}},
        {"no display target: the owner by pick block",
         false,
         false,
         false,
         4,
         true,
         true,
         {},
         {3},
         {}},
        {"an inactive owner is asked all the same",
         false,
         false,
         false,
         9,
         false,
         true,
         {},
         {},
         {4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Takes the settings and keeps an empty record in rows without a display target, so the
        // lines below need no branch. It is never put on the display.
        Target scratch;
        Target* dt = c.withTarget ? useTarget(true) : (useTarget(false), &scratch);
        dt->a.position = c.targetAnswers;
        dt->a.at = vec(7, 7, 7);
        dt->exclusive = c.exclusive;
        first_->a = {};
        second_->a = {};
        // Both items are ready to answer, so whether a row finds something depends on the route of
        // the lookup alone.
        first_->a.position = second_->a.position = true;
        second_->setActive(c.secondActive);
        // An empty list means that nothing lies under the mouse, which is how pick 0 in the table
        // is expressed.
        target_.setPicks(QPoint(50, 50),
                         c.pick ? std::vector<uint32_t>{c.pick} : std::vector<uint32_t>{});
        InteractiveTargetCenter center(nullptr, page_);
        DVect out;
        EXPECT_EQ(center.isValid(&target_, QPoint(50, 50), &out), c.found);
        // Mode 16 stands for a hit and 0 for none. It must agree with isValid(), as both go
        // through the same lookup.
        EXPECT_EQ(center.getModeFromPosition(&target_, QPoint(50, 50), false), c.found ? 16 : 0);
        // Once for isValid, once for the mode.
        const auto twice = [](std::vector<uint32_t> v) {
            // The two calls above repeat the same question, so an expected {6} becomes {6, 6} and
            // an empty list stays empty.
            std::vector<uint32_t> both = v;
            both.insert(both.end(), v.begin(), v.end());
            return both;
        };
        EXPECT_EQ(dt->a.asked, twice(c.targetAsked));
        EXPECT_EQ(first_->a.asked, twice(c.firstAsked));
        EXPECT_EQ(second_->a.asked, twice(c.secondAsked));
    }
    second_->setActive(true);
}

TEST_F(Tools, CenterSetsTheViewCentreAndCompletes)
{
    InteractiveTargetCenter center(nullptr, page_);
    QSignalSpy done(&center, &InteractiveTargetPlotPage::oneShotCompleted);
    first_->a.position = true;
    first_->a.at = vec(1, 2, 3);
    // Pick 2 lies in the first item's block and is known at this one pixel, so a click at (200,
    // 200) finds nothing.
    target_.setPicks(QPoint(10, 10), {2});
    // A miss: false, nothing changes.
    EXPECT_FALSE(press(center, &target_, QPoint(200, 200)));
    EXPECT_EQ(done.count(), 0);
    // Another button is the base's: no centring.
    press(center, &target_, QPoint(10, 10), Qt::NoModifier, Qt::RightButton);
    EXPECT_EQ(view_.getViewCenter(), DVect(0.0));
    EXPECT_EQ(done.count(), 0);
    // Ends whatever the right button may have begun, so that the left click below starts from an
    // idle tool.
    center.abortInteraction(&target_);
    EXPECT_TRUE(press(center, &target_, QPoint(10, 10)));
    EXPECT_EQ(view_.getViewCenter(), vec(1, 2, 3));
    // Still a single completion in all: the miss and the right click added none.
    EXPECT_EQ(done.count(), 1);
}

TEST_F(Tools, QueryCompletesOnEitherAnswer)
{
    struct Case {
        const char* what;
        bool withTarget;
        bool targetAnswers;
        bool itemAnswers;
        bool itemActive;
        uint32_t pick;
        int mode;
        bool result;
        bool completed;
    };
    // The click completes the tool if either the display target or the item answers. With nothing
    // to show it returns false and the tool goes on waiting.
    const Case cases[] = {
        {"a plot item answers", false, false, true, true, 2, 15, true, true},
        {"the display target answers", true, true, false, true, 2, 15, true, true},
        {"the item does not", false, false, false, true, 2, 0, false, false},
        // The mode asks an inactive owner; the click does not.
        {"an inactive item", false, false, true, false, 2, 15, false, false},
        {"nothing under the mouse", false, false, true, true, 0, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // useTarget() runs for every row, also when it returns null, and thereby removes the
        // target of the row before.
        if (Target* dt = useTarget(c.withTarget))
            dt->a.query = c.targetAnswers;
        first_->a = {};
        first_->a.query = c.itemAnswers;
        first_->setActive(c.itemActive);
        target_.setPicks(QPoint(10, 10),
                         c.pick ? std::vector<uint32_t>{c.pick} : std::vector<uint32_t>{});
        InteractiveTargetQuery query(nullptr, page_);
        QSignalSpy done(&query, &InteractiveTargetPlotPage::oneShotCompleted);
        // The mode is read before the click and must leave no trace in the tool; getMode() is 0 at
        // the end of every row.
        EXPECT_EQ(query.getModeFromPosition(&target_, QPoint(10, 10), false), c.mode);
        EXPECT_EQ(press(query, &target_, QPoint(10, 10)), c.result);
        EXPECT_EQ(done.count(), c.completed ? 1 : 0);
        // Query works on the press alone: handled or not, the click leaves no interaction running.
        EXPECT_EQ(query.getMode(), 0);
    }
    first_->setActive(true);
}

// One step of a measuring tool: a hover or a click at a pixel, and what follows.
struct Step {
    bool click;
    QPoint at;
    Qt::KeyboardModifiers mods;
    int state;
    int answer; // the mode of a hover, the result (0 or 1) of a click
    bool repaint;
};

template <class Tool>
void runSteps(Tool& tool, RenderTargetRecord& target, const std::vector<Step>& steps)
{
    int row = 0;
    for (const Step& s : steps) {
        // Puts the row number, counted from 0, into the failure text, as the steps carry no
        // description of their own.
        SCOPED_TRACE(row++);
        // The update counter only grows in use here, so comparing it before and after shows
        // whether the step asked for a repaint, however many times it did.
        const int before = target.updates();
        // A click's true or false becomes 1 or 0, which lets it share the answer column with the
        // mode of a hover.
        const int answer = s.click ? int(press(tool, &target, s.at, s.mods))
                                   : tool.getModeFromPosition(&target, s.at, false);
        EXPECT_EQ(answer, s.answer);
        EXPECT_EQ(tool.getState(), s.state);
        EXPECT_EQ(target.updates() > before, s.repaint);
    }
}

constexpr Qt::KeyboardModifiers none = Qt::NoModifier;
constexpr Qt::KeyboardModifiers ctrl = Qt::ControlModifier;

// State 0 has no point, 1 shows a first point under the mouse, 2 has the first point set and 3
// shows a second one under the mouse. A click in state 3 ends the measurement and returns to 0. A
// repaint is due whenever the state changes or a point is set; repeated misses ask for none.
TEST_F(Tools, DistanceStateTable)
{
    const QPoint p(10, 10), q(20, 20), miss(30, 30);
    // The two points are 3 apart in x and 4 in y, so the distance is 5.
    page_->surface[{10, 10}] = vec(1, 2, 0);
    page_->surface[{20, 20}] = vec(4, 6, 0);
    InteractiveTargetDistance tool(nullptr, page_);
    QSignalSpy done(&tool, &InteractiveTargetPlotPage::oneShotCompleted);
    runSteps(tool, target_,
             {{false, miss, none, 0, 0, false},
              {false, p, none, 1, 16, true},
              {false, miss, none, 0, 0, true},
              // Ctrl in state 0 is a plain click.
              {true, p, ctrl, 2, 1, true},
              {false, q, none, 3, 16, true},
              {false, miss, none, 2, 0, true},
              {false, miss, none, 2, 0, false},
              // After a lost hover the click replaces the first point.
              {true, q, none, 2, 1, true},
              {false, p, none, 3, 16, true},
              // Ctrl resets from a non-zero state.
              {true, p, ctrl, 0, 1, true},
              {true, miss, none, 0, 0, false},
              {true, q, none, 2, 1, true},
              {false, p, none, 3, 16, true},
              {true, p, none, 0, 1, true}});
    // The sequence also contains a reset by Ctrl. One completion and one box show that a reset
    // counts as neither.
    EXPECT_EQ(done.count(), 1);
    ASSERT_EQ(boxes_.size(), 1u);
#if KELVOR_DIM == 3
    // End minus begin: the last run clicked (4,6,0) first and (1,2,0) second, which gives
    // (-3,-4,0).
    const Orientation3 segment(DVect3(-3, -4, 0));
    // One degree in radians. Dividing an angle by it turns radians into degrees, as the box shows
    // them.
    constexpr double degree = std::numbers::pi / 180.0;
    EXPECT_EQ(boxes_[0].titles,
              (QStringList{"Begin:", "End:", "Distance:", "Azimuth (from +Y in degrees):",
                           "Plunge (from XY plane in degrees):"}));
    // Skips the two point rows, so the list starts with the distance; the begin point is checked
    // separately below.
    EXPECT_EQ(boxes_[0].values.mid(2),
              (QStringList{"5", QString::number(segment.getAzimuthFromNorm() / degree, 'g', 6),
                           QString::number(segment.getPlungeFromNorm() / degree, 'g', 6)}));
    // The begin point is the one clicked first after the reset, not the first point of the whole
    // sequence.
    EXPECT_EQ(boxes_[0].values[0], QStringLiteral("(4,6,0)"));
#else
    EXPECT_EQ(boxes_[0].titles, (QStringList{"Begin:", "End:", "Distance:"}));
    EXPECT_EQ(boxes_[0].values, (QStringList{"(4,6)", "(1,2)", "5"}));
#endif
    // The same point twice: distance 0, the box still shown.
    runSteps(
        tool, target_,
        {{true, p, none, 2, 1, true}, {false, p, none, 3, 16, true}, {true, p, none, 0, 1, true}});
    ASSERT_EQ(boxes_.size(), 2u);
    // Only the distance is compared, since a segment of length 0 has no direction to check the
    // angles against.
    EXPECT_EQ(boxes_[1].values[2], QStringLiteral("0"));
    // Without a page: mode 0 and an unhandled click.
    InteractiveTargetDistance prototype(nullptr);
    // The table has a surface point at this pixel, and the tool with a page answers 16 there. The
    // 0 therefore comes from having no page.
    EXPECT_EQ(prototype.getModeFromPosition(&target_, p, false), 0);
    EXPECT_FALSE(press(prototype, &target_, p));
}

TEST_F(Tools, DistanceMessagesAndMarkers)
{
    page_->surface[{10, 10}] = vec(1, 2, 0);
    page_->surface[{20, 20}] = vec(4, 6, 0);
    InteractiveTargetDistance tool(nullptr, page_);
    const QString reset = QStringLiteral("CTRL Left Click: Reset");
    // What one call to interactiveRender() should draw, and the message that goes with it: the
    // marker centres in order, the number of line segments and the text shown for mode 16.
    struct Row {
        std::vector<DVect3> spheres;
        int segments;
        const char* message;
    };
    const auto check = [&](const Row& r) {
        // The log and the markers are emptied first, so the counts cover this one rendering and
        // not the earlier ones.
        target_.clearLog();
        target_.spheres.clear();
        tool.interactiveRender(&target_);
        // An ASSERT leaves only the lambda, not the test. It still guards the loop below, which
        // would read past the end if fewer markers had been drawn.
        ASSERT_EQ(target_.spheres.size(), r.spheres.size());
        for (size_t i = 0; i < r.spheres.size(); ++i) {
            EXPECT_EQ(target_.spheres[i].first, r.spheres[i]);
            // The radius follows the view, 0.025 times the view radius of 8 set in SetUp(), that
            // is 0.2.
            EXPECT_DOUBLE_EQ(target_.spheres[i].second, 0.025 * 8.0);
        }
        int segments = 0;
        // Adds 1 for each primitive that is a set of line segments; the comparison counts as 0 or
        // 1.
        for (const auto& prim : target_.primitives())
            segments += prim.object_ == RenderTarget::LineSegmentsObject;
        EXPECT_EQ(segments, r.segments);
        EXPECT_EQ(tool.getInteractiveMessage(&target_, 16), QString::fromLatin1(r.message));
        // Over a spot without a point the tool offers the reset alone, in whatever state it is.
        EXPECT_EQ(tool.getInteractiveMessage(&target_, 0), reset);
    };
    const DVect3 a(1, 2, 0), b(4, 6, 0);
    check({{}, 0, "Left Click: Set First Point"});
    // A hover already shows the point as a marker while the message still asks for the first
    // point. The click keeps the marker and moves the message on.
    tool.getModeFromPosition(&target_, QPoint(10, 10), false);
    check({{a}, 0, "Left Click: Set First Point"});
    press(tool, &target_, QPoint(10, 10));
    check({{a}, 0, "Left Click: Set Second Point, CTRL Left Click: Reset"});
    tool.getModeFromPosition(&target_, QPoint(20, 20), false);
    // The second marker and the line between the two appear as soon as the mouse is over a second
    // point, before any click.
    check({{a, b}, 1, "Left Click: Set Second Point, CTRL Left Click: Reset"});
    EXPECT_EQ(target_.primitives().back().object_, RenderTarget::LineSegmentsObject);
}

#if KELVOR_DIM == 3
// As for the distance, with one more point: the even states 0, 2 and 4 wait with that many halves
// of points set, so 4 means two, and the odd states show the next point under the mouse. A click
// in state 5 ends the tool and returns to 0.
TEST_F(Tools, PlaneStateTableBoxAndMarkers)
{
    const QPoint p(10, 10), q(20, 20), r(40, 40), miss(30, 30);
    // The origin and a step along x and along y. The cross product of the two steps is (0,0,1),
    // the normal expected in the box.
    page_->surface[{10, 10}] = DVect3(0, 0, 0);
    page_->surface[{20, 20}] = DVect3(1, 0, 0);
    page_->surface[{40, 40}] = DVect3(0, 1, 0);
    InteractiveTargetPlane tool(nullptr, page_);
    QSignalSpy done(&tool, &InteractiveTargetPlotPage::oneShotCompleted);
    runSteps(tool, target_,
             {{false, p, none, 1, 16, true},
              {false, miss, none, 0, 0, true},
              {true, p, none, 2, 1, true},
              {false, q, none, 3, 16, true},
              {false, miss, none, 2, 0, true},
              // After a lost hover the click sets the second point.
              {true, q, none, 4, 1, true},
              {false, r, none, 5, 16, true},
              {false, miss, none, 4, 0, true},
              {false, r, none, 5, 16, true}});
    // The tool is in state 5 here, with two points set and the third under the mouse, so all three
    // markers and the plane are drawn before the last click.
    target_.clearLog();
    target_.spheres.clear();
    tool.interactiveRender(&target_);
    ASSERT_EQ(target_.spheres.size(), 3u);
    EXPECT_EQ(target_.spheres[2].first, DVect3(0, 1, 0));
    EXPECT_EQ(target_.count("renderInteractivePlane"), 1);
    EXPECT_EQ(tool.getInteractiveMessage(&target_, 16),
              QStringLiteral("Left Click: Set Third Point, CTRL Left Click: Reset"));
    runSteps(tool, target_, {{true, r, none, 0, 1, true}});
    // No completion may come earlier; the spy has been counting since before the first hover.
    EXPECT_EQ(done.count(), 1);
    ASSERT_EQ(boxes_.size(), 1u);
    // Built from the expected normal, so the dip values in the box are compared with what
    // Orientation3 gives for a horizontal plane.
    const Orientation3 plane(DVect3(0, 0, 1));
    constexpr double degree = std::numbers::pi / 180.0;
    EXPECT_EQ(boxes_[0].titles,
              (QStringList{"First:", "Second:", "Third:", "Normal:", "Dip:", "Dip Direction:"}));
    EXPECT_EQ(boxes_[0].values,
              (QStringList{"(0,0,0)", "(1,0,0)", "(0,1,0)", "(0,0,1)",
                           QString::number(plane.getDip() / degree, 'g', 6),
                           QString::number(plane.getDipDirection() / degree, 'g', 6)}));
    // Collinear points: the zero normal, passed on unchanged.
    page_->surface[{40, 40}] = DVect3(2, 0, 0);
    // Clicks without a hover in between go straight from state 0 to 2 to 4 and back to 0. The
    // points (0,0,0), (1,0,0) and (2,0,0) lie on one line, so the cross product is zero, and the
    // box must still appear.
    runSteps(
        tool, target_,
        {{true, p, none, 2, 1, true}, {true, q, none, 4, 1, true}, {true, r, none, 0, 1, true}});
    ASSERT_EQ(boxes_.size(), 2u);
    EXPECT_EQ(boxes_[1].values[3], QStringLiteral("(0,0,0)"));
    // Ctrl resets only from a non-zero state.
    runSteps(tool, target_,
             {{true, p, none, 2, 1, true},
              {true, miss, ctrl, 0, 1, true},
              {true, miss, ctrl, 0, 0, false}});
}
#endif

class StartWindow : public FullMainWindow {
public:
    // Makes initialize() callable from the test, which builds the window in two steps: construct
    // first, then initialize.
    void build() { initialize(); }
};

// The real start-up, without the page tests' module and window.
class StartUp : public plottest::PlotPageTest {
protected:
    // Deliberately does not call the base, so the only module and window are those the test starts
    // itself.
    void SetUp() override {}
    void TearDown() override
    {
        // Objects given to deleteLater() are freed when their event is delivered, and no event
        // loop runs here. Sending these events by hand lets them go before the next test. The base
        // is not called, as its SetUp() did not run.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

TEST_F(StartUp, EveryNewPageGetsTheToolsInOrder)
{
    StartWindow window;
    window.build();
    PlotModule* plots = PlotModule::instance();
    // Stops the test here, since the module is used on the next line. It exists only as a result
    // of build().
    ASSERT_NE(plots, nullptr);
    PlotPage* page = plots->create(0, QStringLiteral("Started"), true, false);
    ASSERT_NE(page, nullptr);
    QStringList tools;
    // The test adds no tool to the page, so what is found here came from the registration done at
    // start-up.
    for (InteractiveTargetPlotPage* t : page->interactiveTargets()) {
        tools << QString::fromLatin1(t->metaObject()->className());
        // Asserted rather than expected, because the lines below go through the pointer.
        ASSERT_NE(t->getAction(), nullptr);
        EXPECT_TRUE(page->getToolbarActionList().contains(t->getAction()));
        EXPECT_NE(t->getAction()->actionGroup(), nullptr);
    }
    // Taken from the static meta objects, so the names carry the same namespace prefix as
    // className() gives at run time. The order of the list is compared as well.
    QStringList expected{
        QString::fromLatin1(InteractiveTargetQuery::staticMetaObject.className()),
        QString::fromLatin1(InteractiveTargetCenter::staticMetaObject.className()),
        QString::fromLatin1(InteractiveTargetDistance::staticMetaObject.className())};
#if KELVOR_DIM == 3
    // The plane needs three dimensions, so the two-dimensional build ends with the distance tool.
    expected << QString::fromLatin1(InteractiveTargetPlane::staticMetaObject.className());
#endif
    EXPECT_EQ(tools, expected);
}

} // namespace
} // namespace interactivetargets_test
