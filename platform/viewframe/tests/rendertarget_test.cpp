// The render target's base behaviour through the recording target, the interactive-target
// protocol, and entities' pick blocks.
#include "viewframe/src/entity.h"
#include "viewframe/src/interactivetarget.h"
#include "viewframe/src/rendertargetrecord.h"
#include "viewframe/src/view.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

#include <memory>
#include <type_traits>

using namespace kelvorxd;

namespace {

// Widens a vector of two or three components to DVect3, with z set to 0 for two. The constexpr
// branch drops the unused return, so a two-component V need not convert to DVect3.
// RecordMapsThroughItsView passes the view centre through it and so compiles with either width.
template <class V>
DVect3 rtTo3(const V& v)
{
    if constexpr (V::size() == 3)
        return v;
    else
        return DVect3(v.x(), v.y(), 0.0);
}

} // namespace

static_assert(!std::is_destructible_v<RenderTarget>, "nobody deletes a target through the base");
static_assert(std::has_virtual_destructor_v<RenderTargetRecord>);

TEST(RenderTargetTest, CodesAreThoseOfOpenGL)
{
    struct Code {
        int value;
        int expected;
    };
    // The expected values are written as plain decimals, so the check needs no OpenGL header and
    // cannot follow a change made on the RenderTarget side. For example, 2929 is 0x0B71,
    // GL_DEPTH_TEST.
    const Code codes[] = {
        {RenderTarget::DepthTestState, 2929},        {RenderTarget::LineStippleState, 2852},
        {RenderTarget::LightingState, 2896},         {RenderTarget::BlendState, 3042},
        {RenderTarget::FrontAndBackPolygonType, 1032}, {RenderTarget::FillPolygonMode, 6914},
        {RenderTarget::SourceAlphaSourceBlend, 770}, {RenderTarget::OneMinusSourceAlphaDestBlend, 771},
        {RenderTarget::PointsObject, 0},             {RenderTarget::LineSegmentsObject, 1},
        {RenderTarget::LineLoopObject, 2},           {RenderTarget::LineStripObject, 3},
        {RenderTarget::TrianglesObject, 4},          {RenderTarget::TriangleStripObject, 5},
        {RenderTarget::TriangleFanObject, 6},        {RenderTarget::QuadsObject, 7},
        {RenderTarget::QuadStripObject, 8},          {RenderTarget::PolygonObject, 9},
    };
    for (const Code& c : codes)
        EXPECT_EQ(c.value, c.expected);
    EXPECT_EQ(RenderTarget::near_win_, 0.0);
    EXPECT_EQ(RenderTarget::far_win_, 1.0);
}

TEST(RenderTargetTest, NeutralAnswersAndNextPicks)
{
    RenderTargetRecord t;
    EXPECT_EQ(t.getWindowSize(), QSize(1024, 768));
    EXPECT_TRUE(t.pushAll());
    EXPECT_TRUE(t.pushMatrix());
    EXPECT_EQ(t.getModelViewMatrix(), RenderTarget::identity());
    EXPECT_TRUE(t.getPIndices(QPoint(3, 3), 2).empty());
    EXPECT_FALSE(t.getSupportsShadersVBOVAO());

    // Nine floats make three points of three coordinates, matching the count of 3 in each case
    // below.
    const float positions[9] = {};
    struct Case {
        uint32_t pick;
        uint32_t count;
        uint32_t next;
    };
    // Not pickable: the pick given back; pickable: one pick per item, across 8- and 16-bit
    // boundaries of the colour code.
    const Case cases[] = {{0, 3, 0}, {1, 3, 4}, {254, 3, 257}, {65534, 3, 65537}};
    // A pick of 254 with three items uses 254, 255 and 256, so the next free pick is 257. Each
    // call gets the same record and must return the same next pick, which a caller can hand to its
    // following draw.
    for (const Case& c : cases) {
        RenderTarget::RenderRecord r;
        r.positions_ = positions;
        r.count_ = c.count;
        r.pick_ = c.pick;
        EXPECT_EQ(t.renderSpheres(r), c.next);
        EXPECT_EQ(t.renderScalarsAsMarks(r), c.next);
        EXPECT_EQ(t.renderRoundedTriangles(r), c.next);
    }
    // A cube counts as one item, so pick 7 returns 8, while 0 means not pickable and stays 0.
    EXPECT_EQ(t.renderCube(DVect3(), DVect3(1, 1, 1), 7), 8u);
    EXPECT_EQ(t.renderCube(DVect3(), DVect3(1, 1, 1), 0), 0u);
    // The log has not been cleared since the target was made, so this count also shows that the
    // array draws above recorded no setColor.
    EXPECT_EQ(t.count(QStringLiteral("setColor")), 1); // the pick colour of the pickable cube
}

TEST(RenderTargetTest, ShapesAreDrawnThroughThePrimitives)
{
    RenderTargetRecord t;
    t.renderInteractiveSphere(DVect3(1, 2, 3), 2.0, 10, 10);
    EXPECT_EQ(t.count(QStringLiteral("begin")), t.count(QStringLiteral("end")));
    // Without this check the loop below would pass on an empty list. Every recorded vertex must
    // lie at the radius, 2, from the centre, within rounding.
    ASSERT_FALSE(t.primitives().empty());
    for (const RenderTargetRecord::Primitive& p : t.primitives()) {
        for (const DVect3& v : p.vertices_)
            EXPECT_NEAR((v - DVect3(1, 2, 3)).mag(), 2.0, 1e-12);
    }
    // Clearing the log also empties the recorded primitives, which is why the sizes checked after
    // it count from zero.
    t.clearLog();
    t.renderInteractiveBox(DExtent3(DVect3(0, 0, 0), DVect3(1, 2, 3)));
    ASSERT_EQ(t.primitives().size(), 1u);
    // The edges go out as separate segments in a single primitive, so 12 edges with 2 ends each
    // give 24 vertices; shared corners are repeated.
    EXPECT_EQ(t.primitives()[0].vertices_.size(), 24u); // twelve edges
    t.clearLog();
    RenderTarget::Quadric* q = t.newQuadric();
    t.drawDisk(q, 0.5, 1.0, 8, 2);
    t.deleteQuadric(q);
    // The count follows the last argument of drawDisk, 2, and not the 8 before it. The recorded
    // primitives stay readable after the quadric is deleted.
    EXPECT_EQ(t.count(QStringLiteral("begin")), 2);
    t.clearLog();
    // Two points of three floats, packed without gaps: (0,0,0) and (1,2,3). The last recorded
    // vertex must therefore be the second point.
    const float line[6] = {0, 0, 0, 1, 2, 3};
    t.setVertexPointer(3, line, 2, 0);
    t.drawArray(RenderTarget::LineSegmentsObject, 2, nullptr);
    ASSERT_EQ(t.primitives().size(), 1u);
    EXPECT_EQ(t.primitives()[0].vertices_.back(), DVect3(1, 2, 3));
}

TEST(RenderTargetTest, RecordMapsThroughItsView)
{
    // The view is declared before the target that points to it, so it is destroyed after it.
    // Constructing the target passes its size on to the view.
    View view;
    RenderTargetRecord t(&view, QSize(300, 200));
    EXPECT_EQ(view.getWindowSize(), QSize(300, 200));
    // The view centre must land in the middle of the 300 by 200 window, at (150, 100).
    const DVect3 w = t.realToWindow(rtTo3(view.getViewCenter()));
    EXPECT_NEAR(w.x(), 150.0, 1e-9);
    EXPECT_NEAR(w.y(), 100.0, 1e-9);
    // The same pixel is unprojected at both ends of the depth range, and projecting the results
    // back must return depths 0 and 1.
    const DVect3 nearPoint = t.windowToReal(QPoint(149, 99), RenderTarget::near_win_);
    const DVect3 farPoint = t.windowToReal(QPoint(149, 99), RenderTarget::far_win_);
    EXPECT_NEAR(t.realToWindow(nearPoint).z(), 0.0, 1e-9);
    EXPECT_NEAR(t.realToWindow(farPoint).z(), 1.0, 1e-9);
    // Window rows count down from the top and viewport rows count up from the bottom, so in a
    // height of 200 row 199 becomes 200 - 1 - 199 = 0.
    EXPECT_EQ(t.windowToViewport(QPoint(0, 199)), QPoint(0, 0));

    // Picks of the square around the pixel, nearest first, each once.
    t.setPicks(QPoint(10, 10), {5});
    t.setPicks(QPoint(12, 10), {9, 5});
    t.setPicks(QPoint(13, 10), {11});
    // From (11,10), the pixels at x = 10 and x = 12 are one away and x = 13 is two away. The first
    // gives 5, the second adds 9 and skips the repeated 5, and the last adds 11.
    EXPECT_EQ(t.getPIndices(QPoint(11, 10), 2), (std::vector<uint32_t>{5, 9, 11}));
    // A reach of 0 reads the pixel alone and keeps the order in which its picks were stored.
    EXPECT_EQ(t.getPIndices(QPoint(12, 10), 0), (std::vector<uint32_t>{9, 5}));
}

namespace {

// A tool that drags in mode 1 wherever it is pressed and hovers in the mode it is told.
class DragTool : public InteractiveTarget {
public:
    int hoverMode_ = 0;
    QStringList calls_;

    // The pressed flag separates the two uses: a press asks which drag to begin, and a plain move
    // asks which hover mode applies. Returning 0 for a press would refuse it.
    int getModeFromPosition(RenderTarget* target, const QPoint& pos, bool pressed) override
    {
        Q_UNUSED(target)
        Q_UNUSED(pos)
        return pressed ? 1 : hoverMode_;
    }
    void interactiveStart(RenderTarget* target, Qt::MouseButton b, Qt::KeyboardModifiers m) override
    {
        calls_ << QStringLiteral("start");
        InteractiveTarget::interactiveStart(target, b, m);
    }
    void interactiveMove(RenderTarget* target) override
    {
        // The offset is logged before the base method runs, so the expected strings also prove
        // that it is already updated when this method is called.
        calls_ << QStringLiteral("move %1,%2").arg(getOffsetWin().x()).arg(getOffsetWin().y());
        InteractiveTarget::interactiveMove(target);
    }
    void interactiveFinish(RenderTarget* target) override
    {
        calls_ << QStringLiteral("finish");
        InteractiveTarget::interactiveFinish(target);
    }
    void interactiveAbort(RenderTarget* target) override
    {
        calls_ << QStringLiteral("abort");
        InteractiveTarget::interactiveAbort(target);
    }
};

// Cursors need a GUI application.
class InteractiveTargetTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Qt allows one application object per process, so an existing one is reused. In that case
        // app_ stays empty and the teardown leaves the other object alone.
        if (!QCoreApplication::instance())
            app_ = std::make_unique<QGuiApplication>(argc_, argv_);
    }
    static void TearDownTestSuite() { app_.reset(); }

private:
    // QGuiApplication keeps a reference to argc and uses argv for its whole life, so both are
    // static and not locals of the set-up method.
    static inline int argc_ = 1;
    static inline char name_[] = "rendertarget_test";
    static inline char* argv_[] = {name_, nullptr};
    static inline std::unique_ptr<QGuiApplication> app_;
};

// Follows Qt's convention: a move names no causing button, and a release no longer lists the
// released button as held. Moves here report the left button as held, even in the hover test,
// where no press came before.
QMouseEvent mouse(QEvent::Type type, QPoint pos)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    return QMouseEvent(type, pos, button, buttons, Qt::NoModifier);
}

} // namespace

TEST_F(InteractiveTargetTest, DragProtocol)
{
    RenderTargetRecord t;
    DragTool tool;
    auto press = mouse(QEvent::MouseButtonPress, QPoint(10, 10));
    EXPECT_TRUE(tool.mousePressEvent(&t, &press));
    EXPECT_EQ(tool.getMode(), 1);
    EXPECT_EQ(tool.getStartPosWin(), QPoint(10, 10));
    // From the press at (10,10), the point (12,10) gives the offset 2,0 and (15,7) gives 5,-3.
    for (QPoint p : {QPoint(12, 10), QPoint(15, 7)}) {
        auto move = mouse(QEvent::MouseMove, p);
        EXPECT_TRUE(tool.mouseMoveEvent(&t, &move));
    }
    auto release = mouse(QEvent::MouseButtonRelease, QPoint(16, 7));
    EXPECT_TRUE(tool.mouseReleaseEvent(&t, &release));
    EXPECT_EQ(tool.getMode(), 0);
    EXPECT_EQ(tool.calls_, (QStringList{"start", "move 2,0", "move 5,-3", "finish"}));
    // The release at (16,7) still updates the offset, to 6,-3, although it causes no further move
    // call.
    EXPECT_EQ(tool.getOffsetWin(), QPoint(6, -3));
    EXPECT_EQ(t.updates(), 3);

    // Escape aborts; a second Escape and a release afterwards are not the tool's.
    tool.calls_.clear();
    EXPECT_TRUE(tool.mousePressEvent(&t, &press));
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    EXPECT_TRUE(tool.keyPressEvent(&t, &escape));
    EXPECT_FALSE(tool.keyPressEvent(&t, &escape));
    EXPECT_FALSE(tool.mouseReleaseEvent(&t, &release));
    EXPECT_EQ(tool.calls_, (QStringList{"start", "abort"}));
    EXPECT_EQ(tool.getMode(), 0);

    // The display's cancel (focus loss, cancelAllModes).
    tool.calls_.clear();
    EXPECT_TRUE(tool.mousePressEvent(&t, &press));
    EXPECT_TRUE(tool.abortInteraction(&t));
    // The return value tells whether a drag was in progress, so a repeated cancel returns false
    // and logs no second abort.
    EXPECT_FALSE(tool.abortInteraction(&t));
    EXPECT_EQ(tool.calls_, (QStringList{"start", "abort"}));

    // A press whose mode is 0 is not taken.
    InteractiveTarget idle;
    EXPECT_FALSE(idle.mousePressEvent(&t, &press));
    EXPECT_EQ(idle.getMode(), 0);
}

TEST_F(InteractiveTargetTest, HoverMessagesAndCursors)
{
    struct Case {
        int mode;
        const char* message;
        Qt::CursorShape cursor;
    };
    // Mode 100 shares its message and cursor with mode 1, while 7 falls back to no message and the
    // arrow. Placing 7 last also shows that the cursor set by the row before is replaced.
    const Case cases[] = {
        {0, "", Qt::ArrowCursor},
        {1, "Drag to move", Qt::SizeAllCursor},
        {18, "Drag to rotate", Qt::ClosedHandCursor},
        {16, "Click to pick a point or object", Qt::CrossCursor},
        {11, "Drag to draw", Qt::CrossCursor},
        {12, "Click to reset", Qt::PointingHandCursor},
        {100, "Drag to move", Qt::SizeAllCursor},
        {7, "", Qt::ArrowCursor},
    };
    RenderTargetRecord t;
    DragTool tool;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        tool.hoverMode_ = c.mode;
        auto move = mouse(QEvent::MouseMove, QPoint(4, 4));
        // Hovering does not consume the event, and getMode stays 0 because it reports the drag in
        // progress and not the mode under the pointer.
        EXPECT_FALSE(tool.mouseMoveEvent(&t, &move));
        EXPECT_EQ(tool.getMode(), 0);
        EXPECT_EQ(tool.currentMessage(&t), QString::fromLatin1(c.message));
        EXPECT_EQ(t.cursorShape(), int(c.cursor));
    }
    EXPECT_TRUE(tool.getExtent().isEmpty());
    EXPECT_EQ(tool.getOverrideCursorForMode(1), nullptr);
}

namespace {

// Makes the inherited insertEntityPrivate callable from the tests and changes no behaviour.
class Item : public Entity {
public:
    using Entity::insertEntityPrivate;
};

} // namespace

TEST(EntityTest, PickBlockIsHalfOpen)
{
    Item e;
    e.setFirstPick(256);
    e.setLastPick(259);
    EXPECT_TRUE(e.getPickingValid());
    // The block covers 256 up to but not including 259. So 255 and 259 are dropped, and 258, 256
    // and 257 become 2, 0 and 1 in the order given.
    EXPECT_EQ(e.toLocalPick({255, 258, 259, 256, 257}, false), (std::vector<uint32_t>{2, 0, 1}));
    // With the flag set, the result stops at the first pick inside the block: 259 is outside, 257
    // gives 1, and 256 is not reached.
    EXPECT_EQ(e.toLocalPick({259, 257, 256}, true), (std::vector<uint32_t>{1}));
    // Equal first and last picks make an empty block, which counts as invalid and accepts not even
    // its own first pick.
    e.setLastPick(256);
    EXPECT_FALSE(e.getPickingValid());
    EXPECT_TRUE(e.toLocalPick({256}, false).empty());

    RenderTargetRecord t;
    t.setPicks(QPoint(5, 5), {300, 256});
    e.setLastPick(301);
    // The picks lie one row above the queried point, within the reach of 2. With the block now 256
    // to 301, pick 300 becomes 44 and 256 becomes 0.
    EXPECT_EQ(e.getLocalPicks(&t, QPoint(5, 6), 2, false), (std::vector<uint32_t>{44, 0}));
}

TEST(EntityTest, ChildrenActiveAndIndent)
{
    Item parent;
    auto* a = new Item;
    auto* b = new Item;
    auto* c = new Item;
    parent.insertEntityPrivate(a, nullptr);
    parent.insertEntityPrivate(c, nullptr);
    // The second argument names the child to insert before, and null appends. Adding a, then c,
    // then b before c gives a, b, c.
    parent.insertEntityPrivate(b, c);
    EXPECT_EQ(parent.getEntities(), (std::vector<Entity*>{a, b, c}));
    // Deleting a child takes it out of its parent's list, so no dangling pointer is left there.
    delete b;
    EXPECT_EQ(parent.getEntities(), (std::vector<Entity*>{a, c}));

    QSignalSpy spy(a, &Entity::activeChanged);
    // An entity starts out active, so this call changes nothing and emits nothing. Of the two
    // false calls after it, the first alone is a change, which gives the single signal.
    a->setActive(true);
    a->setActive(false);
    a->setActive(false);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_FALSE(spy.at(0).at(0).toBool());
    // Each line gains one leading tab, including a line that is already indented.
    EXPECT_EQ(Entity::indent({"a", "\tb"}), (QStringList{"\ta", "\t\tb"}));
}
