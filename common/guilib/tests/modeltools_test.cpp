// The Model pane's one-shot tools, offscreen, on a page of the test that answers for the view
// (its display, display target and surface points) over a recording render target: the object
// found under a point (the display target first, the owner by its pick block with the local
// index, an inactive owner), Center and Query with their one-shot completion, and Measure
// through its states with its hover messages, drawing and information box.
#include "guilib/src/modeltools.h"

#include "guihost/src/fakeprogram.h"
#include "guihost/src/testmainwindow.h"
#include "guiengine/src/guiprogram.h"
#include "guilib/src/kelvorapplication.h"
#include "guilib/src/modelpage.h"
#include "drawitem/src/informationbox.h"
#include "viewframe/src/displaytarget.h"
#include "viewframe/src/rendertargetrecord.h"
#include "viewframe/src/view.h"
#include "viewgrund/tests/suiteapplication.h"
#include "viewshape/src/display.h"

#include "guilib/tests/qstringprint.h"

#include <QtGui/QMouseEvent>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QAction>

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <memory>
#include <utility>

using namespace kelvorxd;
using namespace kelvorxd::test;

namespace {

// An item that answers for every local index of its block: position base + local, and a
// query it records.
class AnsweringItem : public PlotItem {
public:
    // The pick block is half-open: first belongs to the item, last does not. With (10.0, 1, 4) the
    // item owns picks 1 to 3, so pick 3 arrives as local index 2 and gives position 12, while pick
    // 4 already belongs to the next block.
    AnsweringItem(double base, uint32_t first, uint32_t last) : base_(base)
    {
        setFirstPick(first);
        setLastPick(last);
    }
    QString getPluginName() const override { return QStringLiteral("Answering"); }
    IString getName() const override { return IString("Answering"); }
    QString getKeyword() const override { return QStringLiteral("answering"); }
    PlotItem* clone(QObject*, uint32_t) const override { return nullptr; }
    // Succeeds for whatever index it is handed, so a pick that finds nothing was turned down by
    // the tool's lookup and not by the item.
    bool getObjectPosition(RenderTarget*, const QPoint&, uint32_t local, DVect* out) override
    {
        asked_.push_back(int(local));
        *out = DVect(base_ + local);
        return true;
    }
    // Logs the flag next to the index, which lets a test tell the probe of a hover (true) from the
    // real query of a press (false).
    bool query(RenderTarget*, const QPoint&, uint32_t local, bool checkOnly) override
    {
        asked_.push_back(int(local));
        checkOnly_.push_back(checkOnly);
        return true;
    }
    double base_;
    // Filled by getObjectPosition and query alike, so a test that wants the calls of one action
    // alone has to clear it just before that action.
    std::vector<int> asked_;
    std::vector<bool> checkOnly_;
};

// A display target that answers only for the picks it is given.
class RecordingDisplayTarget : public DisplayTarget {
public:
    bool exclusiveRender() const override { return exclusive_; }
    bool getObjectPosition(RenderTarget*, const QPoint&, uint32_t pick, DVect* out) override
    {
        asked_.push_back(int(pick));
        // An unlisted pick is refused with out untouched. A listed one gives 30 + pick, so 31
        // becomes 61, a value outside the ranges of both fixture items (10 to 12 and 20 to 24);
        // the resulting position alone shows who answered.
        if (!answers_.count(pick))
            return false;
        *out = DVect(30.0 + pick);
        return true;
    }
    bool query(RenderTarget*, const QPoint&, uint32_t pick, bool) override
    {
        asked_.push_back(int(pick));
        return answers_.count(pick) > 0;
    }
    // When false the target stands beside the items and its refusal is final; when true the lookup
    // passes over it to the items.
    bool exclusive_ = false;
    std::set<uint32_t> answers_;
    std::vector<int> asked_;
};

// The page of the tests: the view, the display target and the surface points are the test's.
class ToolPage : public ModelPage {
public:
    using ModelPage::ModelPage;
    Display* currentDisplay() const override { return display_; }
    DisplayTarget* getDisplayTarget() const override { return displayTarget_; }
    // Matches the exact pixel only. The search radius is logged, not applied, so a test can check
    // which radius the tool passes without it altering what is found.
    bool getSurfacePosition(const QPoint& pos, DVect* out, int pixels) override
    {
        radii_.push_back(pixels);
        auto it = surface_.find({pos.x(), pos.y()});
        if (it == surface_.end())
            return false;
        *out = it->second;
        return true;
    }
    // Borrowed pointers: the fixture owns the display and the display target. Both may stay null,
    // and the Measure tests leave them so because they need surface points only.
    Display* display_ = nullptr;
    DisplayTarget* displayTarget_ = nullptr;
    std::map<std::pair<int, int>, DVect> surface_;
    std::vector<int> radii_;
};

// Passes the button both as the one that caused the event and as the set held down. Callers keep
// the result in a named variable, since mousePressEvent takes its address.
QMouseEvent toolPress(const QPoint& pos, Qt::MouseButton button = Qt::LeftButton,
                  Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    return QMouseEvent(QEvent::MouseButtonPress, QPointF(pos), button, button, modifiers);
}

// The application and the program are shared by the whole suite, while window, page, items, view
// and recording target are built anew for each test, so no pick, centre or log entry carries over
// from one test to the next.
class ModelToolsTest : public ::testing::Test {
protected:
    // Qt needs the application object before any widget exists, so it starts here, ahead of the
    // first fixture's window and page.
    static void SetUpTestSuite()
    {
        suite_.start("modeltools_test");
        program_ = new FakeProgram;
        GuiProgram::global_->setProgram(program_);
    }
    // Undoes the setup in reverse: the program is detached before it is deleted, so the global
    // never holds a dangling pointer, and the application goes last.
    static void TearDownTestSuite()
    {
        GuiProgram::global_->setProgram(nullptr);
        delete program_;
        suite_.stop();
    }
    ModelToolsTest()
    {
        page_ = std::make_unique<ToolPage>(nullptr);
        // Joins the recording target to the view whose centre the Center tests read back.
        target_.setView(&view_);
    }
    // Items in display order: B's block [4, 9) comes before A's [1, 4), as a transparent item
    // listed first is drawn after the solid ones.
    void addItems()
    {
        // Called only by tests that look objects up by pick. The blocks leave no gap from 1 to 8,
        // so 9 is the first index past both, and pick 0 belongs to neither.
        display_ = std::make_unique<Display>();
        itemB_ = new AnsweringItem(20.0, 4, 9);
        itemA_ = new AnsweringItem(10.0, 1, 4);
        display_->add(itemB_, false);
        display_->add(itemA_, false);
        // Until this assignment the page reports no display, so the items must be in place before
        // a tool is asked about a point.
        page_->display_ = display_.get();
    }

    static inline guitest::SuiteApplication<KelvorApplication> suite_;
    static inline FakeProgram* program_ = nullptr;
    TestMainWindow window_;
    std::unique_ptr<ToolPage> page_;
    std::unique_ptr<Display> display_;
    AnsweringItem* itemA_ = nullptr;
    AnsweringItem* itemB_ = nullptr;
    RecordingDisplayTarget displayTarget_;
    View view_;
    RenderTargetRecord target_;
};

} // namespace

TEST_F(ModelToolsTest, ActionsCarryTheToolsLooks)
{
    InteractiveTargetModelCenter center(nullptr, page_.get());
    InteractiveTargetModelQuery query(nullptr, page_.get());
    InteractiveTargetModelMeasure measure(nullptr, page_.get());
    const struct {
        InteractiveTargetModel* tool;
        const char* iconText;
        const char* toolTip;
    } cases[] = {
        {&center, "Center", "Center the view on an object"},
        {&query, "Query", "Show detailed information about an object"},
        {&measure, "Measure Distance", "Measure the distance between two points"},
    };
    QObject parent;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.iconText);
        QAction* action = c.tool->createAction(&parent);
        // The parent owns the action, which is why the loop never deletes one.
        EXPECT_EQ(action->parent(), &parent);
        EXPECT_TRUE(action->isCheckable());
        EXPECT_FALSE(action->icon().isNull());
        EXPECT_EQ(action->iconText(), QString::fromLatin1(c.iconText));
        EXPECT_EQ(action->toolTip(), QString::fromLatin1(c.toolTip));
        // The lambda holds this vector by reference and stays connected after the pass ends. That
        // works because each tool is triggered only in its own pass; triggering an earlier tool
        // again would write to a dead vector.
        std::vector<InteractiveTarget*> activated;
        QObject::connect(c.tool, &InteractiveTargetModel::hasBeenActivated, &parent,
                         [&](InteractiveTarget* t) { activated.push_back(t); });
        // Switching off must stay silent: the list below has room for the single signal of
        // onTrigger(true), carrying the tool itself.
        c.tool->onTrigger(false);
        c.tool->onTrigger(true);
        EXPECT_EQ(activated, std::vector<InteractiveTarget*>{static_cast<InteractiveTarget*>(c.tool)});
    }
}

TEST_F(ModelToolsTest, CenterFindsTheObjectThroughTargetAndPickBlocks)
{
    addItems();
    enum Target { none, exclusive, beside };
    // A centre of 0 can stand for "nothing found" because no answer here is 0. Picks {1, 5} stop
    // at the first: 1 - 1 is A's local 0, centre 10, and B is never asked. Pick 2 is refused by a
    // target beside the items and the search ends there, whereas with an exclusive target it
    // reaches A as local 1, centre 11.
    const struct {
        const char* name;
        Target target;
        std::vector<uint32_t> picks;
        double centre; // 0: nothing found
        std::vector<int> askedA;
        std::vector<int> askedB;
    } cases[] = {
        {"no pick", none, {}, 0, {}, {}},
        {"the first pick of A", none, {1, 5}, 10, {0}, {}},
        {"A's last index, listed after B", none, {3}, 12, {2}, {}},
        {"B's first index", none, {4}, 20, {}, {0}},
        {"past every block", none, {9}, 0, {}, {}},
        {"the display target answers", beside, {31}, 61, {}, {}},
        {"a target beside the items owns the index", beside, {2}, 0, {}, {}},
        {"an exclusive target passes to the items", exclusive, {2}, 11, {1}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        itemA_->asked_.clear();
        itemB_->asked_.clear();
        displayTarget_.exclusive_ = c.target == exclusive;
        // Pick 31 is the only one the target knows in every case, so pick 2 tests what follows its
        // refusal.
        displayTarget_.answers_ = {31};
        page_->displayTarget_ = c.target == none ? nullptr : &displayTarget_;
        const QPoint at(40, 50);
        target_.setPicks(at, c.picks);
        // The view is shared by the cases, so the centre left by the previous one must be cleared
        // or a miss would seem to have moved it.
        view_.setViewCenter(DVect(0.0));
        InteractiveTargetModelCenter tool(nullptr, page_.get());
        QSignalSpy completed(&tool, &InteractiveTargetModel::oneShotCompleted);
        EXPECT_EQ(tool.getModeFromPosition(&target_, at, false), c.centre != 0 ? 16 : 0);
        // The hover check above has already asked the items. Clearing again makes the expected
        // lists describe the press alone, which must ask the owner exactly once.
        itemA_->asked_.clear();
        itemB_->asked_.clear();
        QMouseEvent event = toolPress(at);
        EXPECT_EQ(tool.mousePressEvent(&target_, &event), c.centre != 0);
        EXPECT_EQ(completed.count(), c.centre != 0 ? 1 : 0);
        EXPECT_EQ(view_.getViewCenter(), DVect(c.centre));
        EXPECT_EQ(itemA_->asked_, c.askedA);
        EXPECT_EQ(itemB_->asked_, c.askedB);
    }
}

// Pick 2 would centre on 11 with the left button, so an unchanged centre of 0 shows that the
// button decided. The return value is left unchecked because the base class determines it.
TEST_F(ModelToolsTest, CenterLeavesOtherButtonsToTheBase)
{
    addItems();
    const QPoint at(5, 5);
    target_.setPicks(at, {2});
    view_.setViewCenter(DVect(0.0));
    InteractiveTargetModelCenter tool(nullptr, page_.get());
    QSignalSpy completed(&tool, &InteractiveTargetModel::oneShotCompleted);
    QMouseEvent event = toolPress(at, Qt::RightButton);
    tool.mousePressEvent(&target_, &event);
    EXPECT_EQ(completed.count(), 0);
    EXPECT_EQ(view_.getViewCenter(), DVect(0.0));
}

TEST_F(ModelToolsTest, QueryAnswersThroughTargetOrActiveOwner)
{
    addItems();
    // Mode and handled differ on purpose for an inactive owner: hovering still gives 15, but the
    // press is not taken and the tool does not complete. Pick 2 is A's local 1; pick 12 lies past
    // B's last index, 8.
    const struct {
        const char* name;
        bool withTarget;
        uint32_t pick;
        bool ownerActive;
        int mode;
        bool handled;
        int askedAOnPress; // -1: not asked
    } cases[] = {
        {"an active owner", false, 2, true, 15, true, 1},
        {"an inactive owner: the cursor only", false, 2, false, 15, false, -1},
        {"the display target", true, 31, true, 15, true, -1},
        {"nothing owns the index", false, 12, true, 0, false, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        itemA_->setActive(c.ownerActive);
        displayTarget_.answers_ = {31};
        page_->displayTarget_ = c.withTarget ? &displayTarget_ : nullptr;
        const QPoint at(7, 8);
        target_.setPicks(at, {c.pick});
        InteractiveTargetModelQuery tool(nullptr, page_.get());
        QSignalSpy completed(&tool, &InteractiveTargetModel::oneShotCompleted);
        itemA_->checkOnly_.clear();
        EXPECT_EQ(tool.getModeFromPosition(&target_, at, false), c.mode);
        // Hovering may only probe. The loop also passes when A was not queried at all, as when the
        // display target answers.
        for (bool checkOnly : itemA_->checkOnly_)
            EXPECT_TRUE(checkOnly);
        itemA_->asked_.clear();
        itemA_->checkOnly_.clear();
        QMouseEvent event = toolPress(at);
        EXPECT_EQ(tool.mousePressEvent(&target_, &event), c.handled);
        EXPECT_EQ(completed.count(), c.handled ? 1 : 0);
        // With -1 the press must not reach A at all; otherwise it makes one real query, with no
        // probe before it.
        if (c.askedAOnPress < 0) {
            EXPECT_TRUE(itemA_->asked_.empty());
        } else {
            EXPECT_EQ(itemA_->asked_, std::vector<int>{c.askedAOnPress});
            EXPECT_EQ(itemA_->checkOnly_, std::vector<bool>{false});
        }
    }
}

TEST_F(ModelToolsTest, MeasureMovesThroughItsStates)
{
    const QPoint first(10, 10);
    const QPoint second(20, 20);
    const QPoint empty(30, 30);
#if KELVOR_DIM == 3
    const DVect p1(0.0, 0.0, 0.0);
    const DVect p2(3.0, 4.0, 0.0);
#else
    const DVect p1(0.0, 0.0);
    const DVect p2(3.0, 4.0);
#endif
    // The third point is deliberately absent from the map, so it acts as a spot off the model. The
    // other two are a 3-4-5 triangle apart, which gives a round distance.
    page_->surface_ = {{{first.x(), first.y()}, p1}, {{second.x(), second.y()}, p2}};
    InteractiveTargetModelMeasure tool(nullptr, page_.get());
    tool.setMouseRadius(3);
    QSignalSpy completed(&tool, &InteractiveTargetModel::oneShotCompleted);
    QStringList boxRows;
    // Starts at a value no state or mode takes here, so the checks after the walk also prove that
    // the hook ran.
    int stateInBox = -1;
    int modeInBox = -1;
    // Takes the place of showing the box and runs inside the second press, so it can read the rows
    // and see the tool in state 4, before the press returns it to 0.
    InteractiveTargetModelMeasure::runBox_ = [&](InformationBox* box) {
        for (int i = 0; i < box->rowCount(); ++i)
            boxRows << box->rowTitle(i) + QLatin1Char(' ') + box->rowValue(i);
        stateInBox = tool.getState();
        modeInBox = tool.getModeFromPosition(&target_, empty, false);
    };
    enum Step { move, pressAt, ctrlPress };
    // One continuous walk: each step starts from the state the previous one left, so rows can't be
    // reordered or dropped singly. 0 has no point, 1 a candidate for the first, 2 the first point
    // set, 3 a candidate for the second. Ctrl resets from 2 but acts as a plain press in 0, and a
    // plain press on the model in 2 replaces the first point.
    const struct {
        const char* name;
        Step step;
        QPoint at;
        int result; // the mode of a move, 1/0 handled for a press
        int state;
        const char* message16;
    } steps[] = {
        {"off the model", move, empty, 0, 0, "Left Click: Set First Point"},
        {"a first-point candidate", move, first, 16, 1, "Left Click: Set First Point"},
        {"off it again", move, empty, 0, 0, "Left Click: Set First Point"},
        {"the first point", pressAt, first, 1, 2, "Left Click: Set Second Point, CTRL Left Click: Reset"},
        {"a second-point candidate", move, second, 16, 3,
         "Left Click: Set Second Point, CTRL Left Click: Reset"},
        {"the same candidate again", move, second, 16, 3,
         "Left Click: Set Second Point, CTRL Left Click: Reset"},
        {"off it", move, empty, 0, 2, "Left Click: Set Second Point, CTRL Left Click: Reset"},
        {"a press off the model", pressAt, empty, 0, 2, "Left Click: Set Second Point, CTRL Left Click: Reset"},
        {"Ctrl resets", ctrlPress, empty, 1, 0, "Left Click: Set First Point"},
        {"Ctrl in state 0 is a press", ctrlPress, first, 1, 2,
         "Left Click: Set Second Point, CTRL Left Click: Reset"},
        {"a press in state 2 replaces the first point", pressAt, second, 1, 2,
         "Left Click: Set Second Point, CTRL Left Click: Reset"},
        {"back to the first", ctrlPress, empty, 1, 0, "Left Click: Set First Point"},
        {"again", pressAt, first, 1, 2, "Left Click: Set Second Point, CTRL Left Click: Reset"},
        {"over the second", move, second, 16, 3, "Left Click: Set Second Point, CTRL Left Click: Reset"},
        {"the second point: the box, then state 0", pressAt, second, 1, 0, "Left Click: Set First Point"},
        {"a third press starts anew", pressAt, first, 1, 2,
         "Left Click: Set Second Point, CTRL Left Click: Reset"},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        const int updates = target_.updates();
        // Read before the action, because whether a redraw is due depends on the state left as
        // well as the one reached.
        const int before = tool.getState();
        if (s.step == move) {
            EXPECT_EQ(tool.getModeFromPosition(&target_, s.at, false), s.result);
        } else {
            QMouseEvent event = toolPress(s.at, Qt::LeftButton,
                                      s.step == ctrlPress ? Qt::ControlModifier : Qt::NoModifier);
            EXPECT_EQ(tool.mousePressEvent(&target_, &event), s.result == 1);
        }
        EXPECT_EQ(tool.getState(), s.state);
        // What changes nothing drawn leaves the view alone: nothing found, or the candidate
        // already shown.
        const bool idle = before == s.state && s.step == move && (s.at == empty || before == 3);
        const bool idlePress = before == s.state && s.step == pressAt && s.at == empty;
        // Holds in both directions: a redraw when something drawn changed, none otherwise.
        // Replacing the first point goes from 2 to 2 yet must redraw, since that press was on the
        // model.
        EXPECT_EQ(target_.updates() > updates, !idle && !idlePress);
        EXPECT_EQ(tool.getInteractiveMessage(&target_, 16), QString::fromLatin1(s.message16));
        // For mode 0 the message does not follow the state; it offers the reset even in state 0.
        EXPECT_EQ(tool.getInteractiveMessage(&target_, 0), QStringLiteral("CTRL Left Click: Reset"));
    }
    // Resets, replaced points and presses off the model do not count as completion; only the
    // second point does.
    EXPECT_EQ(completed.count(), 1);
    EXPECT_EQ(stateInBox, 4);
    EXPECT_EQ(modeInBox, 0);
    EXPECT_EQ(tool.getBegin(), p1);
    for (int r : page_->radii_)
        EXPECT_EQ(r, 3);
#if KELVOR_DIM == 3
    // Distance is the root of 9 + 16. The azimuth turns from +Y towards +X, so its tangent is 3/4,
    // giving 36.8699 degrees, and equal z values give plunge 0.
    EXPECT_EQ(boxRows, (QStringList{"Begin: (0,0,0)", "End: (3,4,0)", "Distance: 5",
                                    "Azimuth (from +Y in degrees): 36.8699",
                                    "Plunge (from XY plane in degrees): 0"}));
#else
    EXPECT_EQ(boxRows, (QStringList{"Begin: (0,0)", "End: (3,4)", "Distance: 5"}));
#endif
    // The hook is static and captures locals of this test by reference, so it must not outlive
    // them. The checks above are EXPECT and not ASSERT, so a failed one still reaches this line.
    InteractiveTargetModelMeasure::runBox_ = nullptr;
}

TEST_F(ModelToolsTest, MeasureDrawsTheSpheresAndTheSegmentOfItsState)
{
    const QPoint first(10, 10);
    const QPoint second(20, 20);
    page_->surface_ = {{{first.x(), first.y()}, DVect(1.0)}, {{second.x(), second.y()}, DVect(2.0)}};
    InteractiveTargetModelMeasure tool(nullptr, page_.get());
    // Clears the log before rendering, so each pair counts the spheres and segment setups of one
    // drawing and not a running total.
    const auto drawn = [&] {
        target_.clearLog();
        tool.interactiveRender(&target_);
        return std::make_pair(target_.count(QStringLiteral("renderInteractiveSphere")),
                              target_.count(QStringLiteral("setupInteractive1")));
    };
    EXPECT_EQ(drawn(), std::make_pair(0, 0));
    tool.getModeFromPosition(&target_, first, false);
    EXPECT_EQ(drawn(), std::make_pair(1, 0));
    QMouseEvent event = toolPress(first);
    tool.mousePressEvent(&target_, &event);
    // Setting the first point keeps the single sphere; the segment appears only once hovering
    // finds a second end, in state 3.
    EXPECT_EQ(drawn(), std::make_pair(1, 0));
    tool.getModeFromPosition(&target_, second, false);
    EXPECT_EQ(drawn(), std::make_pair(2, 1));
    // Must stop the test on failure, as back() on an empty container is undefined.
    ASSERT_FALSE(target_.primitives().empty());
    const auto& segment = target_.primitives().back();
    EXPECT_EQ(segment.object_, RenderTarget::LineSegmentsObject);
    ASSERT_EQ(segment.vertices_.size(), 2u);
}

TEST_F(ModelToolsTest, MeasureInformationForVerticalAndCoincidentPoints)
{
    struct Case {
        const char* name;
        DVect begin;
        DVect end;
        QStringList rows;
    };
#if KELVOR_DIM == 3
    // Plunge counts downwards as positive: z from 5 to 2 gives 90, from 0 to 0.5 gives -90. A
    // vertical line has no horizontal direction and reports azimuth 0. Coincident points have no
    // direction at all, so both angle rows are left out and only three remain.
    const Case cases[] = {
        {"downwards", DVect(1, 1, 5), DVect(1, 1, 2),
         {"Begin: (1,1,5)", "End: (1,1,2)", "Distance: 3", "Azimuth (from +Y in degrees): 0",
          "Plunge (from XY plane in degrees): 90"}},
        {"upwards", DVect(0, 0, 0), DVect(0, 0, 0.5),
         {"Begin: (0,0,0)", "End: (0,0,0.5)", "Distance: 0.5", "Azimuth (from +Y in degrees): 0",
          "Plunge (from XY plane in degrees): -90"}},
        {"east", DVect(0, 0, 0), DVect(2, 0, 0),
         {"Begin: (0,0,0)", "End: (2,0,0)", "Distance: 2", "Azimuth (from +Y in degrees): 90",
          "Plunge (from XY plane in degrees): 0"}},
        {"coincident", DVect(2, 2, 2), DVect(2, 2, 2),
         {"Begin: (2,2,2)", "End: (2,2,2)", "Distance: 0"}},
    };
#else
    // In two dimensions the angle rows never appear, so a vertical pair needs no special result.
    const Case cases[] = {
        {"vertical", DVect(1, 5), DVect(1, 2), {"Begin: (1,5)", "End: (1,2)", "Distance: 3"}},
        {"coincident", DVect(2, 2), DVect(2, 2), {"Begin: (2,2)", "End: (2,2)", "Distance: 0"}},
    };
#endif
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new box per case, so the row count starts at zero and a missing or extra row shows up
        // in the list comparison.
        InformationBox box;
        InteractiveTargetModelMeasure::fillInformation(&box, c.begin, c.end);
        QStringList rows;
        for (int i = 0; i < box.rowCount(); ++i)
            rows << box.rowTitle(i) + QLatin1Char(' ') + box.rowValue(i);
        EXPECT_EQ(rows, c.rows);
    }
}
