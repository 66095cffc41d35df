// The plot legend, offscreen: the setters' bounds and signals, the drag modes and the move and
// resize arithmetic through the interactive protocol, the keywords and their switches, the
// archive and settings (a damaged value brought into bounds), and what render and renderLast
// draw, caught by a recording paint device.
#include "guilib/src/legend.h"

#include "guilib/src/buildconstants.h"
#include "guilib/src/kelvorapplication.h"
#include "viewgrund/tests/suiteapplication.h"

#include "viewshape/src/display.h"
#include "viewshape/src/displayproperties.h"
#include "viewframe/src/attributewidget.h"
#include "viewframe/src/rendertargetrecord.h"
#include "viewframe/src/view.h"

#include "base/src/baseexception.h"
#include "module/src/parse.h"
#include "shared/src/archive.h"
#include "shared/src/archivebuffer.h"

#include <QtCore/QSettings>
#include <QtGui/QFontMetricsF>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPaintEngine>
#include <QtGui/QPainter>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QSpinBox>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

// Builds legends on an outline of the test's own, drives them through setters, mouse events,
// command words, an archive or settings, and compares the outcome as a box in percent, as command
// switches or as recorded drawing. The application is shared: SetUp starts it ahead of each test
// body and a global environment stops it after the last test. Geometry tests fix a known box with
// place and read it back with boxOf; the drag tests add a pixel extent and send events through
// runDrag. Drawing tests call render and then renderLast on one painter, through Rendered or by
// hand, and read what RecordingEngine kept in device coordinates. The process source, the default
// legend and the build date are global, so what a test sets there must be undone before the next
// one.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << s.toStdString();
}
// PrintTo has to sit in the namespace of QString, which these macros open when Qt is built inside
// one: gtest finds it by argument-dependent lookup. Without it a failed comparison would not show
// the string as plain text.
QT_END_NAMESPACE

using namespace kelvorxd;

namespace {

// Holds the one application object as a function static, so it is constructed on the first call
// rather than during static initialization, and the fixture and the environment reach the same
// instance.
guitest::SuiteApplication<KelvorApplication>& suite()
{
    static guitest::SuiteApplication<KelvorApplication> app;
    return app;
}

// Stops the application from gtest's global tear-down, which runs after the last test while main
// is still active. Left to the destruction of statics, the shutdown would come after main had
// returned.
class ApplicationEnvironment : public ::testing::Environment {
public:
    void TearDown() override { suite().stop(); }
};
// Registration must happen before RUN_ALL_TESTS, hence the initializer at namespace scope. gtest
// takes ownership of the environment and deletes it, so the pointer must not be deleted here.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment);

class LegendTest : public ::testing::Test {
protected:
    // Runs ahead of each test body, because the widgets, fonts and settings used there need a
    // running application.
    void SetUp() override { suite().start("legend_test"); }
};

// x, y, width, height in percent.
struct Box {
    int x, y, w, h;
    // Lets EXPECT_EQ compare all four numbers at once; the stream operator below gives the failure
    // message its readable form.
    bool operator==(const Box&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Box& b)
{
    return os << "(x " << b.x << ", y " << b.y << ", w " << b.w << ", h " << b.h << ")";
}
// Reads the position and the target size, both in percent of the window. The pixel rectangle given
// to setExtent is separate and is not looked at here.
Box boxOf(const Legend& l)
{
    return {l.getPosition().x(), l.getPosition().y(), l.getTargetSize().width(),
            l.getTargetSize().height()};
}

// Puts the legend at a box without going through the clamping order of the caller.
void place(Legend& l, Legend::Placement p, Box b)
{
    l.setPlacement(p);
    // The full height comes first because a floating legend's width is capped by its height: at
    // height 8 a width of 50 would be cut to 32. Width 25 and the origin then leave room for the
    // values that follow.
    l.setHeight(100);
    l.setWidth(25);
    l.setX(0);
    l.setY(0);
    // Size before position: growing the legend afterwards would move x or y back, and a position
    // set at the old size could shrink it. For 10, 10, 32, 8 the width is accepted at height 100
    // and stays when the height drops to 8.
    l.setWidth(b.w);
    l.setHeight(b.h);
    l.setX(b.x);
    l.setY(b.y);
    // A fatal assertion leaves only this helper, not the calling test, so the caller goes on with
    // a misplaced legend and its own expectations fail as well.
    ASSERT_EQ(boxOf(l), b);
}

// Feeds the text through the same parser as a typed command. The result is false when the first
// word is unknown or there is none; an error in a later word arrives as an Exception.
bool modifyText(Legend& l, const QString& text)
{
    Parse parse(kelvor::InputLine(text, QStringLiteral("Command Line"), 1, false, false));
    return l.modify(parse);
}

// Turns the exception of a bad command into its message. An empty result means that nothing was
// thrown, which cannot contain any of the expected, non-empty messages and so fails the check.
QString modifyError(Legend& l, const QString& text)
{
    try {
        modifyText(l, text);
    } catch (const Exception& e) {
        return QString::fromStdString(e.what());
    }
    return QString();
}

// ---- a paint device that records what is drawn on it ----

struct TextRecord {
    QString text;
    QPointF at; // baseline start, device coordinates
    QFont font;
};

// Declares all features so that QPainter passes text and lines on with their transform instead of
// emulating them or transforming the coordinates itself. The engine therefore has to apply the
// transform on its own to get device coordinates.
class RecordingEngine : public QPaintEngine {
public:
    RecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    // A false result here would make QPainter refuse to start on the device, and nothing would be
    // recorded.
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState& state) override
    {
        // The state object carries valid data only for the parts flagged as dirty, so the
        // transform is taken over just when its flag is set and otherwise kept from the last
        // change.
        if (state.state() & QPaintEngine::DirtyTransform)
            transform_ = state.transform();
    }
    // The base class leaves this pure virtual, so it must exist, but pixmaps play no part in the
    // checks. Polygons are swallowed in the same way below.
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawTextItem(const QPointF& p, const QTextItem& item) override
    {
        // The point is mapped at once, with the transform valid for this item. Mapping later would
        // use whatever transform the painter had by then.
        texts.push_back({item.text(), transform_.map(p), item.font()});
    }
    void drawLines(const QLineF* lines, int count) override
    {
        // The parameter hides the member of the same name, so the record has to be reached through
        // this.
        for (int i = 0; i < count; ++i)
            this->lines.push_back(transform_.map(lines[i]));
    }
    // QPainter calls the integer or the floating overload depending on how the line was drawn.
    // Both end in one list of QLineF, so the tests need not know which was used.
    void drawLines(const QLine* lines, int count) override
    {
        for (int i = 0; i < count; ++i)
            this->lines.push_back(transform_.map(QLineF(lines[i])));
    }
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    Type type() const override { return QPaintEngine::User; }

    std::vector<TextRecord> texts;
    std::vector<QLineF> lines;

private:
    QTransform transform_;
};

// A paint device without pixels: it reports a size and a fixed resolution and hands QPainter the
// recording engine. It can also serve on its own for measuring fonts.
class RecordingDevice : public QPaintDevice {
public:
    explicit RecordingDevice(QSize size) : size_(size) {}
    ~RecordingDevice() override = default;
    QPaintEngine* paintEngine() const override { return &engine_; }
    RecordingEngine& engine() const { return engine_; }
    // Returns the first item with exactly this text, or null. The pointer leads into the engine's
    // vector, so it holds only until something more is drawn.
    const TextRecord* find(const QString& text) const
    {
        for (const TextRecord& t : engine_.texts) {
            if (t.text == text)
                return &t;
        }
        return nullptr;
    }
    QStringList texts() const
    {
        QStringList out;
        for (const TextRecord& t : engine_.texts)
            out << t.text;
        return out;
    }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth:
            return size_.width();
        case PdmHeight:
            return size_.height();
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            // One fixed resolution for both axes makes font sizes in pixels independent of the
            // screen on which the tests run.
            return 96;
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            // Qt asks for the ratio a second time as a scaled integer. For a ratio of 1 that is
            // exactly the scale factor; a plain 1 here would mean a ratio near zero.
            return int(QPaintDevice::devicePixelRatioFScale());
        default:
            return QPaintDevice::metric(m);
        }
    }

private:
    QSize size_;
    // Mutable because QPaintDevice declares paintEngine const while returning a pointer through
    // which the engine is changed.
    mutable RecordingEngine engine_;
};

// Steps and model times of the test.
class FakeProcesses : public LegendProcessSource {
public:
    // Both getters return copies, so a test may fill the lists at any time before the render that
    // reads them.
    QList<QPair<QString, quint64>> getStepNumbers() const override { return steps; }
    QList<QPair<QString, double>> getModelTimes() const override { return times; }
    QList<QPair<QString, quint64>> steps;
    QList<QPair<QString, double>> times;
};

// The processes are the test's while one lives.
struct UseProcesses {
    // Installs the source for the lifetime of this object and takes it away in the destructor,
    // also when an assertion leaves the test early. The source must be declared first, so that it
    // is destroyed after the global pointer has been cleared.
    explicit UseProcesses(const LegendProcessSource* p) { Legend::setProcessSource(p); }
    ~UseProcesses() { Legend::setProcessSource(nullptr); }
};

// One render and renderLast of a legend docked left in a window of the device's size, the
// legend `width` pixels wide and the window's full height; the outline off unless asked for.
struct Rendered {
    // Performs the whole drawing inside the constructor and keeps the results in members. The
    // initializers name only some members; the display is constructed between outline and legend,
    // following the order of declaration.
    explicit Rendered(QSize window, int width, const std::function<void(Legend&)>& prep = {},
                      QColor background = Qt::white,
                      const std::function<void(View&)>& prepView = {})
        : device(window), outline(nullptr), legend(&outline, nullptr, false)
    {
        // With the outline off, the recorded lines are only separators and can be counted
        // directly.
        outline.setBool(false);
        display.resize(window);
        if (prepView)
            prepView(*display.getView());
        legend.setExtent(QRect(0, 0, width, window.height()));
        // Gives the step lines a valid step number to start from. The caller's prep comes
        // afterwards, so a case can replace this or any other default.
        legend.setStepNumber(10);
        if (prep)
            prep(legend);
        QPainter painter(&device);
        painter.setBackground(background);
        legend.render(painter, &display);
        // The mark and the line count are taken between the two calls, so that what renderLast
        // adds at the foot can be told apart from what render drew from the top.
        markAfterRender = legend.getMark();
        linesAfterRender = device.engine().lines.size();
        legend.renderLast(painter);
        // The painter is local and ends with this constructor, so its transform and clipping have
        // to be copied now to show whether the legend left them as they were.
        transformAfter = painter.transform();
        clippingAfter = painter.hasClipping();
    }
    RecordingDevice device;
    // Declared ahead of the legend, which holds a pointer to it; members are destroyed in reverse
    // order, so the outline outlives the legend.
    AttLine outline;
    Display display;
    Legend legend;
    int markAfterRender = 0;
    size_t linesAfterRender = 0;
    QTransform transformAfter;
    // Starts at true so that a value never written would fail a check for no clipping.
    bool clippingAfter = true;
};

} // namespace

// ---- setters ----

TEST_F(LegendTest, SettersKeepTheBoundsAndSignalOnlyChanges)
{
    struct Case {
        const char* name;
        Legend::Placement placement;
        Box start;
        std::function<void(Legend&)> act;
        Box expected;
        // The counts show corrections too: setY(97) from 40 gives two y signals, one for the first
        // clamped value and one for the move to 92 once the height has reached 8, plus one height
        // signal.
        int xs, ys, ws, hs; // signal counts
    } cases[] = {
        // x cannot pass 95; the width cannot shrink below 25, so the legend reaches past the edge.
        {"x past the right edge",
         Legend::LegendFloat,
         {66, 40, 25, 50},
         [](Legend& l) { l.setX(97); },
         {95, 40, 25, 50},
         1,
         0,
         0,
         0},
        // The height goes to its least, 8, and y moves back to 92.
        {"y past the top",
         Legend::LegendFloat,
         {66, 40, 25, 50},
         [](Legend& l) { l.setY(97); },
         {66, 92, 25, 8},
         0,
         2,
         0,
         1},
        {"widest width while floating low",
         Legend::LegendFloat,
         {10, 10, 25, 8},
         [](Legend& l) { l.setWidth(50); },
         {10, 10, 32, 8},
         0,
         0,
         1,
         0},
        {"a later height change leaves the width",
         Legend::LegendFloat,
         {10, 10, 32, 8},
         [](Legend& l) { l.setHeight(40); },
         {10, 10, 32, 40},
         0,
         0,
         0,
         1},
        {"docked: no cap by the height",
         Legend::LegendLeft,
         {10, 10, 25, 8},
         [](Legend& l) { l.setWidth(50); },
         {10, 10, 50, 8},
         0,
         0,
         1,
         0},
        {"a wider legend moves x back",
         Legend::LegendLeft,
         {66, 40, 25, 50},
         [](Legend& l) { l.setWidth(50); },
         {50, 40, 50, 50},
         1,
         0,
         1,
         0},
        {"a taller legend moves y back",
         Legend::LegendLeft,
         {10, 60, 25, 40},
         [](Legend& l) { l.setHeight(100); },
         {10, 0, 25, 100},
         0,
         1,
         0,
         1},
        {"below the least",
         Legend::LegendLeft,
         {10, 10, 30, 30},
         [](Legend& l) {
             // Each value lands on its lower bound, width 25, height 8, x 0 and y 0. All four
             // differ from the start, so each signal comes exactly once.
             l.setWidth(3);
             l.setHeight(-4);
             l.setX(-5);
             l.setY(-1);
         },
         {0, 0, 25, 8},
         1,
         1,
         1,
         1},
        {"the same values again",
         Legend::LegendFloat,
         {20, 30, 25, 50},
         [](Legend& l) {
             // Includes the placement and the show flag, whose counts are checked for every case:
             // setting a current value must stay silent.
             l.setX(20);
             l.setY(30);
             l.setWidth(25);
             l.setHeight(50);
             l.setPlacement(Legend::LegendFloat);
             l.setShow(true);
         },
         {20, 30, 25, 50},
         0,
         0,
         0,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AttLine outline;
        Legend l(&outline, nullptr, false);
        place(l, c.placement, c.start);
        // The spies are created after place, whose own intermediate changes would otherwise be
        // counted.
        QSignalSpy xs(&l, &Legend::xChanged), ys(&l, &Legend::yChanged),
            ws(&l, &Legend::widthChanged), hs(&l, &Legend::heightChanged),
            changed(&l, &Legend::changed), placement(&l, &Legend::placementChanged),
            show(&l, &Legend::showChanged);
        c.act(l);
        EXPECT_EQ(boxOf(l), c.expected);
        EXPECT_EQ(xs.count(), c.xs);
        EXPECT_EQ(ys.count(), c.ys);
        EXPECT_EQ(ws.count(), c.ws);
        EXPECT_EQ(hs.count(), c.hs);
        // Every single change also emits the general signal once, so its count must equal the sum
        // of the four. In the case of y past the top that is 2 + 1 = 3.
        EXPECT_EQ(changed.count(), c.xs + c.ys + c.ws + c.hs);
        EXPECT_EQ(placement.count(), 0);
        EXPECT_EQ(show.count(), 0);
    }
}

TEST_F(LegendTest, FlagsAndTextAttributesSignalChanged)
{
    AttLine outline;
    Legend l(&outline, nullptr, false);
    QSignalSpy changed(&l, &Legend::changed), dip(&l, &Legend::viewDipChanged),
        show(&l, &Legend::showChanged), placement(&l, &Legend::placementChanged);
    l.setViewDip(true);
    // The repeated call must add nothing: both counts below stay at 1.
    l.setViewDip(true);
    EXPECT_EQ(dip.count(), 1);
    EXPECT_EQ(changed.count(), 1);
    l.setShow(false);
    l.setPlacement(Legend::LegendRight);
    EXPECT_EQ(show.count(), 1);
    EXPECT_EQ(placement.count(), 1);
    EXPECT_EQ(changed.count(), 3);
    // Each text attribute is owned by the legend, and a change made directly on it has to reach
    // the legend's own signal, once per change.
    for (AttText* t : {&l.title(), &l.caption(), &l.heading(), &l.copyright(), &l.step(), &l.time(),
                       &l.modelTime(), &l.customer(), &l.viewInfo()}) {
        const int before = changed.count();
        t->setSize(t->getSize() + 1);
        EXPECT_EQ(changed.count(), before + 1);
    }
}

TEST_F(LegendTest, TheDefaultLegendIsKnownUntilItGoes)
{
    // Only a legend constructed with true as its third argument registers itself, and its
    // destructor clears the pointer again. The inner scope ends its life before the last check.
    AttLine outline;
    {
        Legend other(&outline, nullptr, false);
        EXPECT_EQ(Legend::default_, nullptr);
        Legend def(&outline, nullptr, true);
        EXPECT_EQ(Legend::default_, &def);
    }
    EXPECT_EQ(Legend::default_, nullptr);
}

// ---- drag modes ----

TEST_F(LegendTest, DragModeByPosition)
{
    // The legend from (100, 100) to (300, 400) in a 800x600 window, y up; points given y up.
    struct Case {
        const char* name;
        Legend::Placement placement;
        // The width of the outline sets the reach of an edge. At width 1 it is 4 pixels, so a
        // point at 95 misses the left edge at 100; at width 3 it is 6, so 95 hits and 93, seven
        // pixels away, does not.
        float outlineWidth;
        QPoint at;
        // As the table shows, 0 is no hit and 1 is a move; 3 to 6 are the left, right, bottom and
        // top edges, 7 and 8 the top corners, 9 and 10 the bottom ones, left before right.
        int mode;
    } cases[] = {
        {"floating bottom left", Legend::LegendFloat, 1, {100, 100}, 9},
        {"floating bottom right", Legend::LegendFloat, 1, {302, 98}, 10},
        {"floating top left", Legend::LegendFloat, 1, {97, 400}, 7},
        {"floating top right", Legend::LegendFloat, 1, {300, 404}, 8},
        {"floating bottom", Legend::LegendFloat, 1, {200, 103}, 5},
        {"floating top", Legend::LegendFloat, 1, {200, 397}, 6},
        {"floating left", Legend::LegendFloat, 1, {104, 250}, 3},
        {"floating right", Legend::LegendFloat, 1, {296, 250}, 4},
        {"floating inside", Legend::LegendFloat, 1, {200, 250}, 1},
        {"past the tolerance of 4", Legend::LegendFloat, 1, {95, 250}, 0},
        {"a wide outline widens it to 6", Legend::LegendFloat, 3, {95, 250}, 3},
        {"but not past it", Legend::LegendFloat, 3, {93, 250}, 0},
        {"docked left: the left edge is no handle", Legend::LegendLeft, 1, {102, 250}, 1},
        {"docked left: on the edge line", Legend::LegendLeft, 1, {100, 250}, 0},
        {"docked left: the right edge", Legend::LegendLeft, 1, {300, 250}, 4},
        {"docked left: no bottom handle", Legend::LegendLeft, 1, {200, 102}, 1},
        {"docked left: no corner", Legend::LegendLeft, 1, {300, 100}, 4},
        {"docked right: the left edge", Legend::LegendRight, 1, {100, 250}, 3},
        {"docked right: the right edge is no handle", Legend::LegendRight, 1, {298, 250}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AttLine outline;
        outline.setWidth(c.outlineWidth);
        Legend l(&outline, nullptr, false);
        l.setPlacement(c.placement);
        l.setExtent(QRect(100, 100, 200, 300));
        RenderTargetRecord target(nullptr, QSize(800, 600));
        // Mouse positions count y downwards while the extent counts it upwards, hence 600 minus y.
        // The bottom left corner at (100, 100) is sent as (100, 500).
        EXPECT_EQ(l.getModeFromPosition(&target, QPoint(c.at.x(), 600 - c.at.y()), true), c.mode);
        // A hidden legend must give way at every one of these positions, so that the mouse reaches
        // what lies behind it.
        l.setShow(false);
        EXPECT_EQ(l.getModeFromPosition(&target, QPoint(c.at.x(), 600 - c.at.y()), true), 0);
    }
    AttLine outline;
    Legend l(&outline, nullptr, false);
    EXPECT_EQ(l.getInteractiveMessage(nullptr, 1), QStringLiteral("Left Drag: move"));
    for (int mode = 3; mode <= 10; ++mode)
        EXPECT_EQ(l.getInteractiveMessage(nullptr, mode), QStringLiteral("Left Drag: resize"));
    EXPECT_EQ(l.getInteractiveMessage(nullptr, 0), QString());
}

namespace {

// A drag through the interactive protocol in a 1000x1000 window (ten pixels a percent): the
// press at a point of the legend (window pixels, y up), the moves by offsets (y up), then the
// release or, with abort, Escape.
struct Drag {
    QPoint press;
    std::vector<QPoint> moves;
    bool abort = false;
    // The last field can be left out of a table row; only the case for the right button gives
    // another value.
    Qt::MouseButton button = Qt::LeftButton;
};

void runDrag(Legend& l, const Drag& d)
{
    RenderTargetRecord target(nullptr, QSize(1000, 1000));
    // Flips y once for the press. The moves below are flipped as offsets, so an offset of (100,
    // 100) goes right and up in the window.
    const QPoint p(d.press.x(), 1000 - d.press.y());
    QMouseEvent press(QEvent::MouseButtonPress, p, d.button, d.button, Qt::NoModifier);
    l.mousePressEvent(&target, &press);
    QPoint last = p;
    for (const QPoint& m : d.moves) {
        // Offsets count from the press and not from the previous move. With {-300, 100} and then
        // {-450, 100} the mouse ends 450 pixels left of the press, not 750.
        last = p + QPoint(m.x(), -m.y());
        // By Qt's convention a move has no causing button, but reports the one held down among the
        // pressed buttons.
        QMouseEvent move(QEvent::MouseMove, last, Qt::NoButton, d.button, Qt::NoModifier);
        l.mouseMoveEvent(&target, &move);
    }
    if (d.abort) {
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        l.keyPressEvent(&target, &escape);
    } else {
        QMouseEvent release(QEvent::MouseButtonRelease, last, d.button, Qt::NoButton,
                            Qt::NoModifier);
        l.mouseReleaseEvent(&target, &release);
    }
    // Release and Escape must both leave the legend without a mode; a mode left behind would let
    // the next move continue the drag.
    EXPECT_EQ(l.getMode(), 0);
}

} // namespace

TEST_F(LegendTest, MovesAndResizesByPercentOfTheWindow)
{
    // Ten pixels are one percent, so the results can be followed by hand. Left edge out: the right
    // edge is at 40 + 40 = 80, the drag asks for width 60, the cap gives 50, and x becomes 80 - 50
    // = 30.
    struct Case {
        const char* name;
        Legend::Placement placement;
        Box start;
        Drag drag;
        Legend::Placement placementAfter;
        Box after;
    } cases[] = {
        {"move",
         Legend::LegendFloat,
         {40, 40, 25, 50},
         {{500, 600}, {{100, 100}}},
         Legend::LegendFloat,
         {50, 50, 25, 50}},
        {"move: y stays on the plot",
         Legend::LegendFloat,
         {40, 40, 25, 50},
         {{500, 600}, {{0, 300}}},
         Legend::LegendFloat,
         {40, 50, 25, 50}},
        // A move past the left edge docks; released there, x and y are put back.
        {"move docks left",
         Legend::LegendFloat,
         {40, 40, 25, 50},
         {{500, 600}, {{-300, 100}, {-450, 100}}},
         Legend::LegendLeft,
         {40, 40, 25, 50}},
        {"move docks right",
         Legend::LegendFloat,
         {40, 40, 25, 50},
         {{500, 600}, {{400, 0}}},
         Legend::LegendRight,
         {40, 40, 25, 50}},
        // A docked legend starts at x 0, its middle at the mouse (ym 50: y 25).
        {"a left-docked legend floats from x 0",
         Legend::LegendLeft,
         {66, 40, 25, 50},
         {{100, 500}, {{50, 20}}},
         Legend::LegendFloat,
         {5, 27, 25, 50}},
        {"a drag further left stays docked",
         Legend::LegendLeft,
         {66, 40, 25, 50},
         {{100, 500}, {{-10, 0}}},
         Legend::LegendLeft,
         {66, 40, 25, 50}},
        {"a right-docked legend starts at 100 - width",
         Legend::LegendRight,
         {10, 10, 25, 50},
         {{900, 500}, {{-100, 0}}},
         Legend::LegendFloat,
         {65, 25, 25, 50}},
        {"left edge in",
         Legend::LegendFloat,
         {40, 40, 40, 50},
         {{400, 600}, {{100, 0}}},
         Legend::LegendFloat,
         {50, 40, 30, 50}},
        {"left edge out, at most to width 50",
         Legend::LegendFloat,
         {40, 40, 40, 50},
         {{400, 600}, {{-200, 0}}},
         Legend::LegendFloat,
         {30, 40, 50, 50}},
        // The right edge stays where it was when the width is at its least.
        {"left edge of the narrowest legend",
         Legend::LegendFloat,
         {40, 40, 25, 50},
         {{400, 600}, {{100, 0}}},
         Legend::LegendFloat,
         {40, 40, 25, 50}},
        {"right edge",
         Legend::LegendFloat,
         {40, 40, 25, 50},
         {{650, 600}, {{100, 0}}},
         Legend::LegendFloat,
         {40, 40, 35, 50}},
        {"right edge to the plot's edge",
         Legend::LegendFloat,
         {60, 40, 25, 50},
         {{850, 600}, {{300, 0}}},
         Legend::LegendFloat,
         {60, 40, 40, 50}},
        {"bottom edge down",
         Legend::LegendFloat,
         {40, 40, 25, 50},
         {{500, 400}, {{0, -100}}},
         Legend::LegendFloat,
         {40, 30, 25, 60}},
        {"bottom edge up to the least height",
         Legend::LegendFloat,
         {40, 40, 25, 20},
         {{500, 400}, {{0, 300}}},
         Legend::LegendFloat,
         {40, 52, 25, 8}},
        {"top edge",
         Legend::LegendFloat,
         {40, 40, 25, 50},
         {{500, 900}, {{0, 100}}},
         Legend::LegendFloat,
         {40, 40, 25, 60}},
        {"top left corner",
         Legend::LegendFloat,
         {40, 20, 40, 50},
         {{400, 700}, {{100, 100}}},
         Legend::LegendFloat,
         {50, 20, 30, 60}},
        {"top right corner",
         Legend::LegendFloat,
         {40, 20, 25, 50},
         {{650, 700}, {{100, 100}}},
         Legend::LegendFloat,
         {40, 20, 35, 60}},
        {"bottom left corner",
         Legend::LegendFloat,
         {40, 40, 40, 50},
         {{400, 400}, {{-100, -100}}},
         Legend::LegendFloat,
         {30, 30, 50, 60}},
        {"bottom right corner",
         Legend::LegendFloat,
         {40, 40, 25, 50},
         {{650, 400}, {{100, -100}}},
         Legend::LegendFloat,
         {40, 30, 35, 60}},
        {"abort puts everything back",
         Legend::LegendLeft,
         {66, 40, 25, 50},
         {{100, 500}, {{300, 100}}, true},
         Legend::LegendLeft,
         {66, 40, 25, 50}},
        {"abort of a resize",
         Legend::LegendFloat,
         {40, 40, 40, 50},
         {{400, 400}, {{-100, -100}}, true},
         Legend::LegendFloat,
         {40, 40, 40, 50}},
        {"the right button does not drag",
         Legend::LegendFloat,
         {40, 40, 25, 50},
         {{500, 600}, {{100, 100}}, false, Qt::RightButton},
         Legend::LegendFloat,
         {40, 40, 25, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AttLine outline;
        Legend l(&outline, nullptr, false);
        place(l, c.placement, c.start);
        // The extent as the plot display sets it: docked legends take the full height.
        const Box b = c.start;
        // The hit test works on pixels, so the extent must match the box or the press would miss
        // the intended edge. For a legend at 40, 40, 25, 50 it runs from (400, 400) to (650, 900),
        // with y upwards.
        if (c.placement == Legend::LegendFloat)
            l.setExtent(QRect(b.x * 10, b.y * 10, b.w * 10, b.h * 10));
        else if (c.placement == Legend::LegendLeft)
            l.setExtent(QRect(0, 0, b.w * 10, 1000));
        else
            l.setExtent(QRect(1000 - b.w * 10, 0, b.w * 10, 1000));
        runDrag(l, c.drag);
        EXPECT_EQ(l.getPlacement(), c.placementAfter);
        // For a docked result the box is the stored floating position, not where the legend is
        // shown. That is how a release after docking and an aborted drag can both be seen to keep
        // the old values.
        EXPECT_EQ(boxOf(l), c.after);
    }
}

TEST_F(LegendTest, TheFrameHasEightControlPoints)
{
    AttLine outline;
    Legend l(&outline, nullptr, false);
    l.setExtent(QRect(100, 100, 200, 300));
    RenderTargetRecord target(nullptr, QSize(800, 600));
    l.interactiveRender(&target);
    // One for each corner and one for the middle of each side makes eight, also for the docked
    // placement that a new legend has.
    EXPECT_EQ(target.count(QStringLiteral("renderControlPoint")), 8);
    int frames = 0;
    // The control points are drawn as primitives too, so the frame is picked out by its shape: a
    // closed loop of four vertices.
    for (const RenderTargetRecord::Primitive& p : target.primitives())
        frames += p.object_ == RenderTarget::LineLoopObject && p.vertices_.size() == 4 ? 1 : 0;
    EXPECT_EQ(frames, 1);
    l.setShow(false);
    // Drops what the visible legend drew, so that an empty log speaks for the second call alone.
    target.clearLog();
    l.interactiveRender(&target);
    EXPECT_TRUE(target.log().isEmpty());
}

// ---- keywords and switches ----

TEST_F(LegendTest, KeywordsSetWhatTheyName)
{
    struct Case {
        const char* words;
        std::function<void(Legend&)> check;
    } cases[] = {
        {"active off", [](Legend& l) { EXPECT_FALSE(l.isActive()); }},
        {"placement floating", [](Legend& l) { EXPECT_EQ(l.getPlacement(), Legend::LegendFloat); }},
        {"placement right", [](Legend& l) { EXPECT_EQ(l.getPlacement(), Legend::LegendRight); }},
        {"size 40 80", [](Legend& l) { EXPECT_EQ(l.getTargetSize(), QSize(40, 80)); }},
        {"size 30,20", [](Legend& l) { EXPECT_EQ(l.getTargetSize(), QSize(30, 20)); }},
        // Each clamped to 95 as the setters do, the height giving way.
        {"position 100 100",
         [](Legend& l) {
             // The words allow 0 to 100 and the setters then clamp. From the default 66, 40, 25,
             // 50, x goes to 95 with the width at its least, and y ends at 92 with height 8.
             EXPECT_EQ(boxOf(l), (Box{95, 92, 25, 8}));
         }},
        {"heading size 60 color red",
         [](Legend& l) {
             EXPECT_EQ(l.heading().getSize(), 60);
             EXPECT_EQ(l.heading().getColor(), QColor(Qt::red));
         }},
        {"step on size 9",
         [](Legend& l) { EXPECT_TRUE(l.step().getBool() && l.step().getSize() == 9); }},
        {"time-real on", [](Legend& l) { EXPECT_TRUE(l.time().getBool()); }},
        {"time-model on", [](Legend& l) { EXPECT_TRUE(l.modelTime().getBool()); }},
        {"title-customer on family \"Courier\"",
         [](Legend& l) { EXPECT_EQ(l.customer().getFamily(), QStringLiteral("Courier")); }},
        {"copyright size 10", [](Legend& l) { EXPECT_EQ(l.copyright().getSize(), 10); }},
        {"view-info on style bold",
         [](Legend& l) { EXPECT_EQ(l.viewInfo().getStyle(), AttText::BoldStyle); }},
        {"view-dip on", [](Legend& l) { EXPECT_TRUE(l.getViewDip()); }},
        // Several in one line, in order: the size first, then the position (narrowing it).
        {"s 50 100 po 60 0 act off",
         [](Legend& l) {
             // The size moves the default position from 66, 40 to 50, 0; x 60 then leaves room for
             // a width of only 40. In the reverse order the width would stay at 50 and x would
             // move back. The words are abbreviated on purpose.
             EXPECT_EQ(boxOf(l), (Box{60, 0, 40, 100}));
             EXPECT_FALSE(l.isActive());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words);
        AttLine outline;
        // A new legend per case keeps the expected values relative to the defaults and stops one
        // case from leaking into the next.
        Legend l(&outline, nullptr, false);
        EXPECT_TRUE(modifyText(l, QString::fromUtf8(c.words)));
        c.check(l);
    }
    AttLine outline;
    Legend l(&outline, nullptr, false);
    // An unknown first word is no error here but a plain false. Once a keyword has been taken, an
    // unknown word throws, as the next test shows.
    EXPECT_FALSE(modifyText(l, QStringLiteral("bogus")));
    EXPECT_FALSE(modifyText(l, QString()));
}

TEST_F(LegendTest, BadWordsAreTheParsersErrorsAndChangeNothing)
{
    struct Case {
        const char* words;
        const char* error;
    } cases[] = {
        {"size 24 50", "Value \"24\" is out of range: expected an integer from 25 to 50."},
        {"size 25 101", "Value \"101\" is out of range: expected an integer from 8 to 100."},
        {"position -1 0", "Value \"-1\" is out of range: expected an integer from 0 to 100."},
        {"active off position 0 101",
         "Value \"101\" is out of range: expected an integer from 0 to 100."},
        {"placement middle", "Unrecognized keyword \"middle\"."},
        {"active maybe", "\"maybe\" is not a valid boolean (on or off)."},
        {"size 30", "Missing integer after \"30\"."},
        // A text keyword with no switch it takes.
        {"active off heading bogus", "Unrecognized keyword \"bogus\"."},
        {"heading style bold", "Unrecognized keyword \"style\"."},
        {"active off heading", "Missing keyword after \"heading\"."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words);
        AttLine outline;
        Legend l(&outline, nullptr, false);
        // Taken before the command, for a comparison of the whole description. Some cases begin
        // with a valid "active off", which must not take effect when a later word is wrong.
        const QStringList before = l.getCommandSwitches();
        QSignalSpy changed(&l, &Legend::changed);
        const QString error = modifyError(l, QString::fromUtf8(c.words));
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.error))) << error.toStdString();
        EXPECT_EQ(l.getCommandSwitches(), before);
        // The switches of a docked legend do not name its position, so for the position cases it
        // is this count that shows a partly applied command.
        EXPECT_EQ(changed.count(), 0);
    }
}

TEST_F(LegendTest, SwitchesDescribeTheLegend)
{
    // The part that is listed for a hidden legend as well. A shown one adds placement, size and
    // the texts that follow, and adds the position only when it floats.
    const QString shared =
        QStringLiteral("heading size 80 color black copyright size 28 color black");
    const QString tail =
        QStringLiteral(" ... step off size 12 family \"Arial\" style normal color black"
                       " ... time-real off size 12 family \"Arial\" style normal color black"
                       " ... time-model off size 12 family \"Arial\" style normal color black"
                       " ... title-customer off size 12 family \"Arial\" style normal color black");
    const QString viewOff =
        QStringLiteral(" ... view-info off size 12 family \"Arial\" style normal color black");
    struct Case {
        const char* name;
        const char* words;
        QString expected;
    } cases[] = {
        {"shown, docked", "",
         QStringLiteral("active true ") + shared +
             QStringLiteral(" ... placement left size 25,50") + tail + viewOff},
        {"shown, floating", "placement floating size 30 60 position 10 20",
         QStringLiteral("active true ") + shared +
             QStringLiteral(" ... placement floating size 30,60 position 10,20") + tail + viewOff},
        {"hidden", "active off placement right", QStringLiteral("active false ") + shared},
#if KELVOR_DIM == 3
        {"view information on", "view-info on view-dip on",
         QStringLiteral("active true ") + shared +
             QStringLiteral(" ... placement left size 25,50") + tail +
             QStringLiteral(" ... view-info on size 12 family \"Arial\" style normal color black "
                            "... view-dip on")},
#else
        {"view information on (no dip in 2D)", "view-info on view-dip on",
         QStringLiteral("active true ") + shared +
             QStringLiteral(" ... placement left size 25,50") + tail +
             QStringLiteral(" ... view-info on size 12 family \"Arial\" style normal color black")},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AttLine outline;
        Legend l(&outline, nullptr, false);
        // Empty words stand for the defaults and are not sent, because an empty command returns
        // false and would fail the assertion.
        if (*c.words) {
            ASSERT_TRUE(modifyText(l, QString::fromUtf8(c.words)));
        }
        const QStringList s = l.getCommandSwitches();
        EXPECT_EQ(s.join(QLatin1Char(' ')), c.expected);
        // The words read back give the same legend (the continuation marks aside).
        Legend back(&outline, nullptr, false);
        // replaceInStrings changes the list it is called on, so it works on a copy; s itself is
        // needed unchanged for the comparison below.
        ASSERT_TRUE(modifyText(
            back, QStringList(s).replaceInStrings(QStringLiteral("..."), QString()).join(' ')));
        // Compares switches rather than members because a hidden legend does not list its
        // placement: the case with placement right reads back docked left and still gives the same
        // words.
        EXPECT_EQ(back.getCommandSwitches(), s);
    }
}

// ---- archive and settings ----

TEST_F(LegendTest, ArchiveRoundTrip)
{
    AttLine outline;
    Legend l(&outline, nullptr, false);
    ASSERT_TRUE(modifyText(
        l, QStringLiteral("active off placement floating size 40 30 position 20 10 "
                          "heading size 50 color blue step on size 7 time-real on "
                          "time-model on title-customer on copyright size 11 view-info on "
                          "view-dip on")));
    l.title().setSize(33);
    l.caption().setFamily(QStringLiteral("Courier"));
    const QStringList switches = l.getCommandSwitches();
    Legend back(&outline, nullptr, false);
    ASSERT_TRUE(kelvor::restoreFromBuffer(kelvor::saveToBuffer(l), back, true));
    EXPECT_EQ(back.getCommandSwitches(), switches);
    EXPECT_EQ(back.title().getSize(), 33);
    EXPECT_EQ(back.caption().getFamily(), QStringLiteral("Courier"));
    EXPECT_TRUE(back.getViewDip());
}

namespace {
// A record as an older program wrote it: labels of parts the legend no longer has between
// those it has.
struct OldRecord {
    // Writes labels only, without being a legend itself. The buffer is then read into a legend as
    // if one had saved it.
    void save(kelvor::Archive2& a) const
    {
        a.save("Active", false);
        AttText text;
        // A size none of the legend's texts has by default. Should an old label be taken for a
        // current one, the 99 would show up there.
        text.setSize(99);
        for (const char* label : {"Program", "Version", "Company", "Date", "Cycle", "Units", "Job",
                                  "Subtitle", "Camera", "Footer"})
            a.saveObj(kelvor::Label(kelvor::runtime_encode(label), label), text);
        AttLine line;
        a.saveObj("Separator", line);
        a.save("ShowDate", true);
        // The number stored for the floating placement, as the check after the restore confirms.
        // It follows the dropped labels, so it is read correctly only if each of those consumed
        // its data.
        a.save("Placement", 2);
        if (unknown)
            a.save("Unheard", 1);
    }
    // Adds one label that the legend has never had, to tell the old labels it accepts and drops
    // from those it refuses.
    bool unknown = false;
};

// Counts the labels the legend refuses.
struct RefusedLabels {
    void save(kelvor::Archive2&) const {}
    bool restore(kelvor::Archive2& a, uint64_t label)
    {
        // Passes each label on and returns the legend's own answer, so that the archive behaves as
        // it would with the legend alone.
        if (legend.restore(a, label))
            return true;
        // The start and finish marks frame each object and are offered as labels too; a refusal of
        // these is normal and must not be counted.
        if (label != kelvor::Archive2::start_ && label != kelvor::Archive2::finish_)
            ++refused;
        return false;
    }
    // A reference comes first so that the braces of the tests can bind it; the counter keeps its
    // initial zero.
    Legend& legend;
    int refused = 0;
};
} // namespace

TEST_F(LegendTest, OlderLabelsAreReadAndDropped)
{
    AttLine outline;
    Legend l(&outline, nullptr, false);
    EXPECT_TRUE(kelvor::restoreFromBuffer(kelvor::saveToBuffer(OldRecord{}), l, true));
    EXPECT_FALSE(l.isActive());
    EXPECT_EQ(l.getPlacement(), Legend::LegendFloat);
    for (const AttText* t : {&l.heading(), &l.copyright(), &l.step(), &l.customer()})
        EXPECT_NE(t->getSize(), 99);
    Legend other(&outline, nullptr, false);
    RefusedLabels watch{other};
    kelvor::restoreFromBuffer(kelvor::saveToBuffer(OldRecord{true}), watch, false);
    // Exactly the added label is refused. The same record without it gives 0 below, so the old
    // labels are recognized rather than skipped as unknown.
    EXPECT_EQ(watch.refused, 1);
    RefusedLabels none{other};
    kelvor::restoreFromBuffer(kelvor::saveToBuffer(OldRecord{}), none, false);
    EXPECT_EQ(none.refused, 0);
}

TEST_F(LegendTest, SettingsRoundTripAndDamagedValues)
{
    AttLine outline;
    // Without arguments QSettings takes its location from the names set on the application, so it
    // depends on SetUp having run.
    QSettings s;
    {
        Legend l(&outline, nullptr, false);
        ASSERT_TRUE(
            modifyText(l, QStringLiteral("active off placement floating size 40 30 position 20 10 "
                                         "heading size 50 step on view-info on view-dip on")));
        l.store(s);
        Legend back(&outline, nullptr, false);
        QSignalSpy changed(&back, &Legend::changed);
        back.load(s);
        EXPECT_EQ(back.getCommandSwitches(), l.getCommandSwitches());
        EXPECT_TRUE(back.getViewDip());
        // Loading is silent: the values differ from the defaults, yet no changed signal comes out.
        EXPECT_EQ(changed.count(), 0);
        s.beginGroup(QStringLiteral("Legend"));
        // Key and group names are the format of files already stored. Renaming one on both the
        // reading and the writing side would pass the round trip above but lose users' settings,
        // so the names are checked one by one.
        const QStringList keys = s.childKeys();
        const QStringList groups = s.childGroups();
        s.endGroup();
        for (const char* key : {"show", "placement", "size", "position", "view dip"})
            EXPECT_TRUE(keys.contains(QLatin1String(key))) << key;
        for (const char* group : {"title", "caption", "heading", "copyright", "step", "time",
                                  "model time", "customer", "view info"})
            EXPECT_TRUE(groups.contains(QLatin1String(group))) << group;
    }
    // A damaged file cannot give a legend of negative size or one off the plot: what was read
    // goes through the setters from the defaults (docked left at 66, 40, 25 wide, 50 high).
    // What is missing keeps the current values, the dip view off.
    struct Case {
        const char* name;
        // A text in place of a size converts to an invalid QSize of -1 by -1, and in place of a
        // position to the point 0, 0. The clamping makes 0, 0, 25, 8 of them.
        QVariant size, position;
        // The large values end at 75 + 25 = 100 and 92 + 8 = 100, wholly on the plot, whereas setX
        // alone would leave x at 95. With size 40 and x 70 the width gives way to 30.
        Box expected;
    } cases[] = {
        {"unreadable", QStringLiteral("garbage"), QStringLiteral("x"), {0, 0, 25, 8}},
        {"too large", QSize(500, 500), QPoint(200, 300), {75, 92, 25, 8}},
        {"negative", QSize(-30, -2), QPoint(-5, -5), {0, 0, 25, 8}},
        {"past the edge", QSize(40, 30), QPoint(70, 60), {70, 60, 30, 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the group of the previous case, so that only the two keys written here are
        // present.
        s.remove(QStringLiteral("Other"));
        s.beginGroup(QStringLiteral("Other"));
        s.setValue(QStringLiteral("size"), c.size);
        s.setValue(QStringLiteral("position"), c.position);
        s.endGroup();
        Legend l(&outline, nullptr, false);
        // Set before loading to show that the missing key turns the dip view off rather than
        // leaving it as it was.
        l.setViewDip(true);
        l.load(s, QStringLiteral("Other"));
        EXPECT_EQ(boxOf(l), c.expected);
        EXPECT_TRUE(l.isActive());
        EXPECT_EQ(l.heading().getSize(), 80);
        EXPECT_FALSE(l.getViewDip());
    }
}

TEST_F(LegendTest, ControlsFollowTheLegend)
{
    AttLine outline;
    Legend l(&outline, nullptr, false);
    QWidget parent;
    // The flag adds two tools to the list, the caption at its end being one of them. Both calls
    // use the same parent and the same legend.
    const QList<AttributeWidget*> some = l.addControls(&parent, false);
    const QList<AttributeWidget*> all = l.addControls(&parent, true);
    QStringList titles;
    for (const AttributeWidget* w : all)
        titles << w->getTitle();
    EXPECT_EQ(titles.mid(0, 4),
              (QStringList{QStringLiteral("Placement"), QStringLiteral("Width"),
                           QStringLiteral("Height"), QStringLiteral("Position")}));
    EXPECT_EQ(titles.back(), QStringLiteral("Caption"));
    EXPECT_EQ(all.size() - some.size(), 2);
    // Both ways: the width tool sets the legend, the legend's clamp comes back to the tool.
    all[1]->lastInt()->setValue(40);
    EXPECT_EQ(l.getTargetSize().width(), 40);
    // At x 80 only 20 percent are left, below the least width, so the legend goes from 40 to 25.
    // The spin box has to follow although the change did not come from it.
    l.setX(80);
    EXPECT_EQ(all[1]->lastInt()->value(), 25);
#if KELVOR_DIM == 3
    QWidget* dip = nullptr;
    // Looks through the parent's children by title, as the dip tool is not at a fixed place in the
    // list. The last match is kept if there are several.
    for (AttributeWidget* w : parent.findChildren<AttributeWidget*>())
        if (w->getTitle() == QStringLiteral("Dip DD"))
            dip = w;
    ASSERT_NE(dip, nullptr);
    EXPECT_FALSE(dip->isEnabled());
    // The dip choice matters only while the view information is shown, so its tool must be enabled
    // and disabled with that flag.
    l.viewInfo().setBool(true);
    EXPECT_TRUE(dip->isEnabled());
#endif
}

// ---- drawing ----

TEST_F(LegendTest, HeadingCentredAndCopyrightOfTheBuildYear)
{
    // The form is that of the compiler's __DATE__, with a one-digit day padded by a space. A year
    // other than the current one proves that it comes from this text.
    BuildConstants::setBuildDate(QStringLiteral("Feb  3 1999"));
    Rendered r(QSize(800, 600), 300);
    // The build date is global, so it is reset right after the drawing and before the first fatal
    // assertion, which would leave the test and pass 1999 on to later ones.
    BuildConstants::setBuildDate(QString());
    const TextRecord* heading = r.device.find(Legend::headingText());
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(heading->text, KelvorApplication::getLabel(false).toUpper());
    // Measured with the recorded font on the same device, so that the resolution matches. The
    // heading may take at most 270 of the 300 pixels, and its baseline start plus half its width
    // must give the centre, 150.
    const double width = QFontMetricsF(heading->font, &r.device).horizontalAdvance(heading->text);
    EXPECT_LE(width, 300 * 0.9);
    EXPECT_NEAR(heading->at.x() + width / 2, 150.0, 1.0);
    const TextRecord* copyright = r.device.find(QString::fromUtf8("\u00A9 1999 Kelvor"));
    ASSERT_NE(copyright, nullptr) << r.device.texts().join('|').toStdString();
    EXPECT_GT(copyright->at.y(), heading->at.y());
    // Nothing else is on by default; the separator is 300 x 12 / 1000 = 3 pixels high.
    EXPECT_EQ(r.device.texts().size(), 2);
    // Fatal, because the next line reads the first element and would go out of range on an empty
    // list.
    ASSERT_EQ(r.device.engine().lines.size(), 1u);
    // The mark already stands below the separator. Going back its 3 pixels gives its top, and the
    // line lies one pixel further down.
    EXPECT_EQ(r.device.engine().lines[0].y1(), r.markAfterRender - 3 + 1);
}

TEST_F(LegendTest, AHeadingTooWideIsLeftOut)
{
    // Four pixels wide, the heading as large as it goes: no fraction of the width fits.
    AttText heading;
    // The same size as in the render below, so that this first check establishes what the rest
    // relies on: the fit fails at 4 pixels.
    heading.setSize(1000);
    const RecordingDevice probe(QSize(800, 600));
    ASSERT_FALSE(Legend::fitHeadingFont(heading, Legend::headingText(), 4, &probe));
    Rendered r(QSize(800, 600), 4, [](Legend& l) { l.heading().setSize(1000); });
    EXPECT_EQ(r.device.find(Legend::headingText()), nullptr);
    // The copyright line is the first: the mark did not move for the heading.
    ASSERT_EQ(r.device.engine().texts.size(), 1u);
    const QFontMetrics m(r.legend.copyright().getFont(4), &r.device);
    // Text is drawn at its baseline, so a first line starting at mark 0 lies at ascent plus
    // leading. A heading that had used up space without being drawn would push it lower.
    EXPECT_EQ(r.device.engine().texts[0].at.y(), m.ascent() + m.leading());
    // A long label does not fit where a short one does.
    EXPECT_TRUE(Legend::fitHeadingFont(r.legend.heading(), QStringLiteral("AB"), 300, &probe));
    EXPECT_FALSE(
        Legend::fitHeadingFont(r.legend.heading(), QString(400, QLatin1Char('W')), 300, &probe));
}

TEST_F(LegendTest, HeadingAndCopyrightKeepTheirContrast)
{
    struct Case {
        const char* name;
        QColor background, colour, expected;
    } cases[] = {
        {"black on black turns white", Qt::black, Qt::black, Qt::white},
        {"grey on a light grey turns black", QColor(200, 200, 200), QColor(180, 190, 200),
         Qt::black},
        {"white on a dark blue stays", QColor(0, 0, 80), Qt::white, Qt::white},
        {"red on white stays", Qt::white, Qt::red, Qt::red},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rendered r(
            QSize(800, 600), 300,
            [&](Legend& l) {
                // The prep runs before render, so the colours set here are the ones compared with
                // the painter's background.
                l.heading().setColor(c.colour);
                l.copyright().setColor(c.colour);
            },
            c.background);
        // Read from the legend after drawing: render changes the attribute itself when the
        // contrast is too low, so the new colour remains set.
        EXPECT_EQ(r.legend.heading().getColor(), c.expected);
        EXPECT_EQ(r.legend.copyright().getColor(), c.expected);
    }
}

TEST_F(LegendTest, StepAndModelTimeLinesFromTheProcesses)
{
    FakeProcesses fake;
    // The middle entry has no name and must give no line. The others get a capital first letter.
    fake.steps = {
        {QStringLiteral("mechanical"), 1200}, {QString(), 5}, {QStringLiteral("thermal"), 7}};
    fake.times = {{QStringLiteral("mechanical"), 0.125}, {QStringLiteral("fluid"), 1.0e-7}};
    const UseProcesses use(&fake);
    struct Case {
        const char* name;
        std::function<void(Legend&)> prep;
        QStringList lines; // after heading and copyright
    } cases[] = {
        {"off", {}, {}},
        {"steps",
         [](Legend& l) { l.step().setBool(true); },
         {QStringLiteral("Mechanical step : 1200"), QStringLiteral("Thermal step : 7")}},
        {"no step number handed over",
         [](Legend& l) {
             l.step().setBool(true);
             // All bits set stands for no step number. It replaces the 10 given by Rendered, and
             // the lines stay away although the step text is on and the source has steps.
             l.setStepNumber(~quint64(0));
         },
         {}},
        {"model times",
         [](Legend& l) { l.modelTime().setBool(true); },
         {QStringLiteral("Mechanical time : 0.125"), QStringLiteral("Fluid time : 1e-07")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rendered r(QSize(800, 600), 300, c.prep);
        EXPECT_EQ(r.device.texts().mid(2), c.lines);
    }
}

TEST_F(LegendTest, SeparatorOnlyWhenItHasAHeight)
{
    // The separator is min(width, height) times the point size of the last line kind that is
    // on, over 1000 pixels high: none below one pixel.
    struct Case {
        // Worked out in whole pixels: 83 x 12 / 1000 is 0.996 and gives none, 84 x 12 / 1000 is
        // 1.008 and gives one. With 200 pixels, size 5 gives exactly 1 and size 4 gives 0.8, so
        // none.
        const char* name;
        int width;
        std::function<void(Legend&)> prep;
        bool line;
    } cases[] = {
        {"caption size 12, 83 wide", 83, {}, false},
        {"caption size 12, 84 wide", 84, {}, true},
        {"the step's size 5 at 200", 200,
         [](Legend& l) {
             l.step().setBool(true);
             l.step().setSize(5);
         },
         true},
        {"then the date's size 4 at 200", 200,
         [](Legend& l) {
             l.step().setBool(true);
             l.step().setSize(5);
             l.time().setBool(true);
             l.time().setSize(4);
         },
         false},
        {"a model-time size 30 at 40", 40,
         [](Legend& l) {
             l.modelTime().setBool(true);
             l.modelTime().setSize(30);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rendered r(QSize(800, 600), c.width, c.prep);
        EXPECT_EQ(r.device.engine().lines.size(), c.line ? 1u : 0u);
        if (c.line) {
            const QLineF& l = r.device.engine().lines.front();
            // The inset is a twentieth of the width in integer division: 84 gives 4, so the line
            // runs from 4 to 80.
            EXPECT_EQ(l.x1(), c.width / 20);
            EXPECT_EQ(l.x2(), c.width - c.width / 20);
        }
    }
}

TEST_F(LegendTest, CustomerLinesAtTheFoot)
{
    struct Case {
        const char* name;
        QString line1, line2;
        int height;
        QStringList drawn;
    } cases[] = {
        {"two lines",
         QStringLiteral("Job A"),
         QStringLiteral("Site B"),
         600,
         {QStringLiteral("Job A"), QStringLiteral("Site B")}},
        {"the second alone", QString(), QStringLiteral("Site B"), 600, {QStringLiteral("Site B")}},
        {"both empty", QString(), QString(), 600, {}},
        {"no room below the mark", QStringLiteral("Job A"), QString(), 40, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rendered r(QSize(800, c.height), 300, [&](Legend& l) {
            l.customer().setBool(true);
            l.setCustomerTitle(c.line1, c.line2);
        });
        const QStringList texts = r.device.texts();
        EXPECT_EQ(texts.mid(2), c.drawn);
        const QFontMetrics m(r.legend.customer().getFont(300), &r.device);
        for (const QString& line : c.drawn) {
            const TextRecord* t = r.device.find(line);
            // The block is anchored at the lower edge: the baselines must lie within one line
            // spacing more than the number of lines drawn, and above the edge itself.
            EXPECT_GT(t->at.y(), c.height - (c.drawn.size() + 1) * m.lineSpacing());
            EXPECT_LT(t->at.y(), c.height);
        }
        // Counts only what renderLast added: one separator above the customer lines, and none when
        // there is no line to separate.
        EXPECT_EQ(r.device.engine().lines.size() - r.linesAfterRender, c.drawn.isEmpty() ? 0u : 1u);
        // The painter leaves the legend's frame whether or not anything was drawn.
        EXPECT_TRUE(r.transformAfter.isIdentity());
        // Clipping or a shifted origin left on the painter would affect whatever is drawn after
        // the legend, so both are checked for the empty cases too.
        EXPECT_FALSE(r.clippingAfter);
    }
    // The legend off draws nothing at all.
    Rendered off(QSize(800, 600), 300, [](Legend& l) { l.setShow(false); });
    EXPECT_TRUE(off.device.texts().isEmpty());
}

TEST_F(LegendTest, ALegendDockedRightDrawsInItsOwnRectangle)
{
    AttLine outline;
    outline.setWidth(2);
    RecordingDevice device(QSize(800, 600));
    Display display;
    display.resize(800, 600);
    // The plot's own outline gets the same width as the legend's, since the legend lies against
    // the edge of the plot.
    display.getProperties()->getOutline()->setWidth(2);
    Legend l(&outline, nullptr, false);
    l.setPlacement(Legend::LegendRight);
    l.setExtent(QRect(600, 100, 200, 400));
    QPainter painter(&device);
    l.render(painter, &display);
    l.renderLast(painter);
    painter.end();
    const TextRecord* heading = device.find(Legend::headingText());
    ASSERT_NE(heading, nullptr);
    // Both limits show that the translation to the legend's rectangle was applied; in the legend's
    // own coordinates the heading would start near the top left.
    EXPECT_GT(heading->at.x(), 600);
    EXPECT_GT(heading->at.y(), 100); // the legend's top is 600 - 500 = 100 pixels down
    // The outline on three sides: not on the plot's own right edge.
    int vertical = 0;
    for (const QLineF& line : device.engine().lines)
        vertical += line.x1() == line.x2() ? 1 : 0;
    // Of the recorded lines only the left side is vertical. The separator and the other outline
    // sides are horizontal and do not count.
    EXPECT_EQ(vertical, 1);
    // Two indents of a twentieth of the width, 10 pixels each, plus the outline's 2 pixels: 22.
    EXPECT_EQ(l.getTextPosition(2).x(), 2 * (200 / 20) + 2);
}

#if KELVOR_DIM == 3
TEST_F(LegendTest, ViewInformationLines)
{
    struct Case {
        bool dip;
        // With the dip view off the eye point is shown: for dip 30 and distance 10 it is y 2 + 10
        // x sin 30 = 7 and z 3 + 10 x cos 30 = 11.66, printed as 11.7. With it on, the angles and
        // the distance take its place.
        QStringList lines;
    } cases[] = {
        {false,
         {QStringLiteral("Center: (1,2,3)"), QStringLiteral("Eye: (1,7,11.7)"),
          QStringLiteral("Roll: 15.0"), QStringLiteral("Orthographic Projection"),
          QStringLiteral("Magnification 1.5")}},
        {true,
         {QStringLiteral("Center: (1,2,3)"), QStringLiteral("Dip/DD/Roll: (30.0,0.0,15.0)"),
          QStringLiteral("Distance: 10"), QStringLiteral("Orthographic Projection"),
          QStringLiteral("Magnification 1.5")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dip);
        Rendered r(
            QSize(800, 600), 300,
            [&](Legend& l) {
                l.viewInfo().setBool(true);
                l.setViewDip(c.dip);
            },
            Qt::white,
            [](View& v) {
                // The centre, the angles and the distance together determine the eye point, so all
                // are given rather than left at the view's defaults.
                v.setViewCenter(DVect3(1.0, 2.0, 3.0));
                v.setDip(30.0);
                v.setDipDirection(0.0);
                v.setRoll(15.0);
                v.setDistance(10.0);
                v.setPerspective(false);
                v.setMagnification(1.5);
            });
        EXPECT_EQ(r.device.texts().mid(2), c.lines);
    }
}
#else
TEST_F(LegendTest, ViewInformationShowsEachAxisRange)
{
    Display display;
    display.resize(400, 200);
    View* view = display.getView();
    view->setViewCenter(DVect2(100.0, -50.0));
    // The radius applies to the shorter side. In a 400 by 200 window the half height is 10 and the
    // half width 20, which gives x from 80 to 120 and y from -60 to -40.
    view->setViewRadius(10.0);
    const DExtent2 e = view->getActualExtent();
    // The two axes differ, so a corner in place of a range shows.
    ASSERT_NE(e.tx1_, e.ty1_);
    AttLine outline;
    outline.setBool(false);
    Legend l(&outline, nullptr, false);
    l.viewInfo().setBool(true);
    l.setExtent(QRect(0, 0, 100, 200));
    RecordingDevice device(QSize(400, 200));
    QPainter painter(&device);
    l.render(painter, &display);
    l.renderLast(painter);
    painter.end();
    // Each bound is padded to four characters, so the blanks inside the parentheses belong to the
    // expected text.
    EXPECT_EQ(device.texts().mid(2), (QStringList{QStringLiteral("Extent X: (  80, 120)"),
                                                  QStringLiteral("Extent Y: ( -60, -40)")}));
}
#endif
