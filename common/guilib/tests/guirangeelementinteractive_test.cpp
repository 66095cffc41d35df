// The view-drawn range elements over the engine's own elements, offscreen, with a real view
// into the recording target: modes and messages, the drags that make a rectangle or an
// ellipse on the near plane, what they draw, the objects a click removes, the polygon's states
// row by row, and the start-up registration that makes them the counterparts of the engine's
// elements.
#include "guilib/src/guirangeelementinteractive.h"
#include "guilib/src/kelvorapplication.h"
#include "guilib/src/kelvormainwindow.h"
#include "kernel/interface/irangeelementpolygonbased.h"
#include "kernel/src/rangeelements.h"
#include "plugshape/include/rangeelement.h"
#include "plugshape/include/rangeelementregistry.h"
#include "viewframe/src/guirange.h"
#include "viewframe/src/guirangeelement.h"
#include "viewframe/src/rendertargetrecord.h"
#include "viewframe/src/view.h"
#include "viewgrund/tests/suiteapplication.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

using namespace kelvorxd;

namespace guirangeelementinteractive_test {
namespace {

// Records the matrices multiplied and the cylinders drawn, and answers picks at pixels as
// objects 10 + pick.
class Target : public RenderTargetRecord {
public:
    using RenderTargetRecord::RenderTargetRecord;
    // Holds the drawCylinder arguments, so a test can compare radii, height and subdivision
    // exactly instead of parsing the log.
    struct Cylinder {
        double base, top, height;
        int slices, stacks;
    };
    // Kept in call order. The ellipse test expects two multiplications in one render and examines
    // the first.
    std::vector<Matrix> matrices;
    std::vector<Cylinder> cylinders;
    // The copy is extra to the recording: the call still goes on to the base class, so the log and
    // the recorded state stay as they would be without this override.
    void multiply(const Matrix& m) override
    {
        matrices.push_back(m);
        RenderTargetRecord::multiply(m);
    }
    void drawCylinder(Quadric* q, double base, double top, double height, int slices,
                      int stacks) override
    {
        cylinders.push_back({base, top, height, slices, stacks});
        RenderTargetRecord::drawCylinder(q, base, top, height, slices, stacks);
    }
    // Turns each pick number into an object with a predictable id, so picks {1, 2} come back as
    // ids 11 and 12. No picks give an empty list, which is how a click on empty space is played.
    std::vector<PickObject> getPickObjects(const std::vector<uint32_t>& picks) override
    {
        std::vector<PickObject> out;
        for (uint32_t p : picks) {
            PickObject o;
            o.id_ = 10 + p;
            out.push_back(o);
        }
        return out;
    }
    // Called right before a render so that the counts and lists that follow belong to that render
    // alone. The two vectors have to be cleared together with the log, or matrices and cylinders
    // of an earlier case would be counted again.
    void reset()
    {
        clearLog();
        matrices.clear();
        cylinders.clear();
    }
    int primitivesOf(Object object) const
    {
        // The comparison yields 0 or 1, so the sum is the number of recorded primitives of that
        // kind.
        int n = 0;
        for (const Primitive& p : primitives())
            n += p.object_ == object;
        return n;
    }
};

// Sends the press straight to the handler, with no widget or event loop between. Button and
// buttons are the same, because Qt already counts the pressed button as down in a press event. The
// handler's result is passed on, since several tests check whether the press was taken.
bool press(InteractiveTarget& t, RenderTarget* target, QPoint at,
           Qt::KeyboardModifiers mods = Qt::NoModifier, Qt::MouseButton button = Qt::LeftButton)
{
    QMouseEvent e(QEvent::MouseButtonPress, QPointF(at), button, button, mods);
    return t.mousePressEvent(target, &e);
}

void move(InteractiveTarget& t, RenderTarget* target, QPoint at)
{
    // A move is caused by no button, so the first argument is NoButton, while the held left button
    // is in the buttons state. That state is what marks the move as part of a drag.
    QMouseEvent e(QEvent::MouseMove, QPointF(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    t.mouseMoveEvent(target, &e);
}

void release(InteractiveTarget& t, RenderTarget* target, QPoint at)
{
    // In a release event Qt no longer lists the released button among those held, hence NoButton
    // as the second button argument.
    QMouseEvent e(QEvent::MouseButtonRelease, QPointF(at), Qt::LeftButton, Qt::NoButton,
                  Qt::NoModifier);
    t.mouseReleaseEvent(target, &e);
}

bool key(InteractiveTarget& t, RenderTarget* target, int k)
{
    QKeyEvent e(QEvent::KeyPress, k, Qt::NoModifier);
    return t.keyPressEvent(target, &e);
}

// Compares component by component with an absolute tolerance. The failures are non-fatal and point
// at this helper, so callers in loops need a SCOPED_TRACE to tell which case failed.
void expectNear(const DVect3& a, const DVect3& b, double tol = 1e-6)
{
    EXPECT_NEAR(a.x(), b.x(), tol);
    EXPECT_NEAR(a.y(), b.y(), tol);
    EXPECT_NEAR(a.z(), b.z(), tol);
}

// Lets the same checks run in both builds: a three-dimensional DVect passes through unchanged, a
// two-dimensional one is lifted into DVect3.
DVect3 to3(const DVect& v)
{
#if KELVOR_DIM == 3
    return v;
#else
    return toVect3(v);
#endif
}

// The application is shared by a whole suite, while registry, view, target and elements are built
// anew for each test, because GoogleTest constructs a fresh fixture object every time. Locks,
// picks and projection settings therefore do not leak from one test to the next, only from case to
// case within a test.
class Interactive : public ::testing::Test {
protected:
    // Polygon inherits this pair and the static suite_, so in a full run the application is
    // started and stopped once for each of the two suites.
    static void SetUpTestSuite() { suite_.start("guirangeelementinteractive_test"); }
    static void TearDownTestSuite() { suite_.stop(); }

    Interactive()
    {
        // Fills the test's own registry with the engine's prototypes. made() clones from it, so
        // this has to come before any element is asked for.
        registration::addRangeElements(engine_, nullptr);
        view_.setViewCenter(DVect(0.0));
        view_.setViewRadius(10.0);
        view_.setModelExtent(DExtent(DVect(-10.0), DVect(10.0)));
#if KELVOR_DIM == 3
        view_.setDistance(40.0);
#endif
        // The target is constructed without a view and gets it here. The conversions between
        // pixels and model coordinates in the tests depend on this link.
        target_.setView(&view_);
    }

    // The counterpart of the Rectangle or the Ellipse by name.
    static GuiRangeElement* outline(const char* name, IRangeElement* e)
    {
        // The name is wrapped in a QByteArray to compare the text; a bare == on two const char
        // pointers would compare addresses. Any name other than Rectangle yields the ellipse. The
        // result has no parent, so the caller must own it.
        if (QByteArray(name) == "Rectangle")
            return new GuiRangeElementInteractiveRectangle(e, nullptr);
        return new GuiRangeElementInteractiveEllipse(e, nullptr);
    }
    // A new engine element of the prototype of that name, owned by the test.
    RangeElement* made(const char* name)
    {
        // Clones the prototype, so changes made by a test do not reach the registry. Growing the
        // vector moves only the unique_ptrs, so earlier returned pointers stay valid until their
        // entry is removed.
        elements_.emplace_back(engine_.findWithName(QString::fromLatin1(name))->clone());
        return elements_.back().get();
    }
    // Asks the element for its polygon interface by type. The cast is right only because the type
    // requested and the type cast to are the same.
    static IRangeElementPolygonBased* drawn(RangeElement* e)
    {
        return static_cast<IRangeElementPolygonBased*>(
            e->convertToTypeNC(IRangeElementPolygonBased::type_));
    }
    // The engine's vertices as window positions (x, y, depth).
    std::vector<DVect3> windowOf(const QVector<DVect>& vertices) const
    {
        // Projects with the view as it stands now, so call it before the view is changed if the
        // result is to match the pixels of the drag.
        std::vector<DVect3> out;
        for (const DVect& v : vertices)
            out.push_back(target_.realToWindow(to3(v)));
        return out;
    }
    // In a two-dimensional build this does nothing, so a loop over both projections simply runs
    // the same checks twice there.
    void setPerspective(bool on)
    {
#if KELVOR_DIM == 3
        view_.setPerspective(on);
#else
        Q_UNUSED(on)
#endif
    }
#if KELVOR_DIM == 3
    // The length to which the drawn volumes are expected to extend. Parallel faces run from plus
    // to minus this distance along the normal, perspective faces end this far beyond the outline's
    // points, and the ellipse's tube is twice as long. It reads the clip distances on every call.
    double reach() const
    {
        const double depth = view_.getFarClip() - view_.getNearClip();
        return std::sqrt(depth * depth + 400.0);
    }
#endif

    static inline guitest::SuiteApplication<KelvorApplication> suite_;
    RangeElementRegistry engine_;
    // Declared before the target that points to it. Members are destroyed in reverse order, so the
    // target goes before its view.
    View view_;
    Target target_{nullptr, QSize(400, 300)};
    // Sole owner of the engine elements. Some tests remove entries on purpose, to see how a
    // drawing element behaves once its engine element is gone.
    std::vector<std::unique_ptr<RangeElement>> elements_;
};

// Runs both outline elements through their whole life: no engine element, the wrong kind, a fresh
// one, a finished outline, a reset one, and one whose engine element has been destroyed. Mode 11
// means that a press would draw, 12 that it would reset, and 0 that there is nothing to act on.
TEST_F(Interactive, ModesAndMessagesOfTheOutlineElements)
{
    struct Case {
        const char* name;
        // Wraps the construction so that both classes can be made by the same call, once with a
        // null element and later with real ones.
        std::function<GuiRangeElement*(IRangeElement*)> make;
        const char* draw;
        const char* reset;
    };
    const Case cases[] = {
        {"Rectangle",
         [](IRangeElement* e) { return new GuiRangeElementInteractiveRectangle(e, nullptr); },
         "Left Drag:  Select rectangular based filter volume", "Shift + Left Click:  Reset Range"},
        {"Ellipse",
         [](IRangeElement* e) { return new GuiRangeElementInteractiveEllipse(e, nullptr); },
         "Left Drag:  Select elliptical based filter volume", "Shift + Left Click:  Reset filter"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<GuiRangeElement> prototype(c.make(nullptr));
        EXPECT_EQ(prototype->getModeFromPosition(&target_, QPoint(50, 50), false), 0);
        // Without an engine element a press is the base's: no drag.
        EXPECT_FALSE(press(*prototype, &target_, QPoint(50, 50)));
        EXPECT_EQ(prototype->getMode(), 0);
        // Another kind of engine element counts as none.
        std::unique_ptr<GuiRangeElement> other(c.make(made("Position")));
        EXPECT_EQ(other->getModeFromPosition(&target_, QPoint(50, 50), false), 0);

        // Has to be the last element made in this pass: the pop_back further down destroys
        // whatever is at the end of elements_, and that must be this one and not the Position
        // element before it.
        RangeElement* e = made(c.name);
        std::unique_ptr<GuiRangeElement> gui(c.make(e));
        EXPECT_TRUE(gui->usesDefaultButton());
        EXPECT_EQ(gui->getModeFromPosition(&target_, QPoint(50, 50), false), 11);
        EXPECT_EQ(gui->getInteractiveMessage(&target_, 11), QString::fromLatin1(c.draw));
        EXPECT_EQ(gui->getInteractiveMessage(&target_, 12), QString::fromLatin1(c.reset));
        // Mode 1 is not one of the two drawing modes, and still gets the general drag message.
        EXPECT_EQ(gui->getInteractiveMessage(&target_, 1), QStringLiteral("Drag to move"));
        // A complete drag finishes the outline. Only after the release does the hover mode change
        // from 11 to 12.
        press(*gui, &target_, QPoint(50, 50));
        move(*gui, &target_, QPoint(90, 70));
        release(*gui, &target_, QPoint(90, 70));
        EXPECT_EQ(gui->getModeFromPosition(&target_, QPoint(50, 50), false), 12);
        // The default empties the engine's vertices and also takes back the finished state, so the
        // same position reports 11 again.
        gui->calculateDefault(nullptr, nullptr, false);
        EXPECT_TRUE(drawn(e)->getVertices().isEmpty());
        EXPECT_EQ(gui->getModeFromPosition(&target_, QPoint(50, 50), false), 11);

        // The engine element goes away: mode 0, nothing drawn, defaults and presses inert.
        elements_.pop_back();
        EXPECT_EQ(gui->getModeFromPosition(&target_, QPoint(50, 50), false), 0);
        // Cleared before the render, the default and the press, so the empty log checked at the
        // end speaks for all three.
        target_.reset();
        gui->interactiveRender(&target_);
        gui->calculateDefault(nullptr, nullptr, false);
        EXPECT_FALSE(press(*gui, &target_, QPoint(50, 50)));
        EXPECT_TRUE(target_.log().isEmpty());
    }
}

// Checks the drag from both ends: the vertices stored in the engine must project back to the
// pixels of the drag, and the regeneration signal must wait for the release.
TEST_F(Interactive, DragSendsTheFourNearPlaneCornersAndHoldsRegeneration)
{
    const QPoint start(100, 80);
    const QPoint end(160, 130);
    // The corners in order: start, along x, the far corner, along y (record pixels are centred).
    const DVect3 corners[4] = {
        {100.5, 80.5, 0}, {160.5, 80.5, 0}, {160.5, 130.5, 0}, {100.5, 130.5, 0}};
    for (const char* name : {"Rectangle", "Ellipse"}) {
        for (bool perspective : {false, true}) {
            SCOPED_TRACE(std::string(name) + (perspective ? " perspective" : " parallel"));
            setPerspective(perspective);
            RangeElement* e = made(name);
            std::unique_ptr<GuiRangeElement> gui(outline(name, e));
            // Counts the signal over the whole drag. It must stay at 0 through both moves and
            // become 1 at the release, so the range is not regenerated for every mouse move.
            QSignalSpy regen(gui.get(), &GuiRangeElement::regenerateRequired);
            EXPECT_TRUE(press(*gui, &target_, start));
            move(*gui, &target_, QPoint(130, 100));
            move(*gui, &target_, end);
            EXPECT_EQ(regen.count(), 0);
            release(*gui, &target_, end);
            EXPECT_EQ(regen.count(), 1);
            // The vertices are stored in model coordinates, so they are projected back before the
            // comparison. Pixel (100, 80) should return as (100.5, 80.5) with depth 0, which is
            // the near plane in window coordinates.
            const std::vector<DVect3> w = windowOf(drawn(e)->getVertices());
            // Fatal on purpose, because the loop below indexes four entries.
            ASSERT_EQ(w.size(), 4u);
            for (int i = 0; i < 4; ++i)
#if KELVOR_DIM == 3
                expectNear(w[size_t(i)], corners[i]);
#else
                // The view plane has no depth.
                expectNear(DVect3(w[size_t(i)].x(), w[size_t(i)].y(), 0.0), corners[i]);
#endif
#if KELVOR_DIM == 3
            // The engine element must take over the projection of the view it was drawn in, and in
            // perspective the eye as its origin, since the volume is spanned from there.
            EXPECT_EQ(drawn(e)->isPerspective(), perspective);
            if (perspective)
                expectNear(drawn(e)->getOrigin(), view_.getEyePosition());
#endif
            // A press on the finished outline clears it, with or without Shift, and starts no drag.
            for (Qt::KeyboardModifiers mods : {Qt::KeyboardModifiers(Qt::NoModifier),
                                               Qt::KeyboardModifiers(Qt::ShiftModifier)}) {
                // In the first pass this confirms the drag above, in the second the drag at the
                // end of this loop. It shows that an outline drawn after a clearing press is
                // complete again.
                ASSERT_EQ(drawn(e)->getVertices().size(), 4);
                // The pixel lies well away from the outline, which spans 100 to 160 by 80 to 130,
                // so clearing does not depend on hitting it. The press is reported as taken
                // although no drag mode is entered.
                EXPECT_TRUE(press(*gui, &target_, QPoint(10, 10), mods));
                EXPECT_TRUE(drawn(e)->getVertices().isEmpty());
                EXPECT_EQ(gui->getMode(), 0);
                // The next drag draws a new one.
                press(*gui, &target_, start);
                move(*gui, &target_, end);
                release(*gui, &target_, end);
            }
        }
    }
}

// Covers the two ways a drag can end without a result, an abort and a release on the starting
// pixel. In both the vertices from before the press must come back, and in three dimensions the
// origin as well.
TEST_F(Interactive, DragWithoutMovementAndAbortedDragKeepThePreviousOutline)
{
#if KELVOR_DIM == 3
    const QVector<DVect> before{{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    setPerspective(true);
#else
    const QVector<DVect> before{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
#endif
    for (const char* name : {"Rectangle", "Ellipse"}) {
        for (bool aborted : {false, true}) {
            SCOPED_TRACE(std::string(name) + (aborted ? " aborted" : " in place"));
            RangeElement* e = made(name);
            IRangeElementPolygonBased* p = drawn(e);
#if KELVOR_DIM == 3
            p->setProjectionType(true);
            // An origin set by hand and not taken from the view, so the later comparison can tell
            // a restored origin from one that the drag left behind.
            p->setOrigin(DVect3(0.5, 0.5, 9));
#endif
            ASSERT_TRUE(p->setVertices(before));
            // The vertices were put into the engine element directly, not by a drag, so the
            // drawing element does not regard the outline as finished. The press below therefore
            // starts a drag instead of clearing.
            std::unique_ptr<GuiRangeElement> gui(outline(name, e));
            QSignalSpy regen(gui.get(), &GuiRangeElement::regenerateRequired);
            press(*gui, &target_, QPoint(100, 100));
            move(*gui, &target_, QPoint(150, 140));
            // Proves that the drag had already replaced the outline. Without this the check for
            // the old vertices would also pass if nothing had happened at all.
            EXPECT_NE(p->getVertices(), before);
            if (aborted) {
                EXPECT_TRUE(gui->abortInteraction(&target_));
            } else {
                // The mouse has been at (150, 140) in between, but only the end position matters:
                // back on the starting pixel, the drag counts as one without movement.
                move(*gui, &target_, QPoint(100, 100));
                release(*gui, &target_, QPoint(100, 100));
            }
            EXPECT_EQ(p->getVertices(), before);
#if KELVOR_DIM == 3
            EXPECT_EQ(p->getOrigin(), DVect3(0.5, 0.5, 9));
#endif
            // One signal is expected even though the outline ends up as it was, for the abort as
            // well as for the release.
            EXPECT_EQ(regen.count(), 1);
            // Still not finished: the next press draws again.
            EXPECT_EQ(gui->getModeFromPosition(&target_, QPoint(1, 1), false), 11);
        }
    }
}

#if KELVOR_DIM == 3
// Pins down the sign and the degenerate results of the normal. Its direction follows the order of
// the points by the right-hand rule, so reversing the square flips it, and shifting the square
// leaves it alone.
TEST_F(Interactive, BestFitPlaneNormal)
{
    struct Case {
        const char* what;
        QVector<DVect3> points;
        DVect3 normal;
    };
    // Component of the tilted case: the edges (1, 0, 1) and (0, 1, 0) have the cross product (-1,
    // 0, 1), whose length is the square root of 2.
    const double r = 1.0 / std::sqrt(2.0);
    const Case cases[] = {
        {"anticlockwise square", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {0, 0, 1}},
        {"clockwise square", {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}, {0, 0, -1}},
        {"square off the origin", {{5, 5, 3}, {6, 5, 3}, {6, 6, 3}, {5, 6, 3}}, {0, 0, 1}},
        {"tilted", {{0, 0, 0}, {1, 0, 1}, {1, 1, 1}, {0, 1, 0}}, {-r, 0, r}},
        {"collinear", {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}}, {0, 0, 0}},
        {"empty", {}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Collinear and empty input must give the zero vector, not a division by zero length.
        // Callers can thus recognise that there is no plane.
        expectNear(interactiveoutline::bestFitPlaneNormal(c.points), c.normal);
    }
}

// A target whose pixels map onto a twisted surface, so that four corners do not share a plane.
class TwistedTarget : public Target {
public:
    using Target::Target;
    // Ignores the depth and bends the surface. The drag from (100, 80) to (160, 130) gives the
    // corners (10, 8, 8), (16, 8, 12.8), (16, 13, 20.8) and (10, 13, 13). A flat parallelogram
    // through the other three would need 17.8 as the third corner's z, so the four share no plane.
    DVect3 windowToReal(const QPoint& pixel, double) const override
    {
        const double x = pixel.x() / 10.0;
        const double y = pixel.y() / 10.0;
        return DVect3(x, y, x * y / 10.0);
    }
};

TEST_F(Interactive, RectangleCornersAreFlattenedOntoOnePlane)
{
    TwistedTarget twisted(&view_, QSize(400, 300));
    // The ellipse hands the corners over as they are: the engine refuses the fourth, off the
    // plane of the first three, and the outline stays as far as it took them.
    RangeElement* e = made("Ellipse");
    GuiRangeElementInteractiveEllipse ellipse(e, nullptr);
    press(ellipse, &twisted, QPoint(100, 80));
    move(ellipse, &twisted, QPoint(160, 130));
    release(ellipse, &twisted, QPoint(160, 130));
    // The fourth corner is missing because the engine element refused it; the three before it are
    // kept.
    EXPECT_EQ(drawn(e)->getVertices().size(), 3);
    // The rectangle's corners are flattened first, the first corner kept where it is.
    RangeElement* r = made("Rectangle");
    GuiRangeElementInteractiveRectangle rectangle(r, nullptr);
    press(rectangle, &twisted, QPoint(100, 80));
    move(rectangle, &twisted, QPoint(160, 130));
    release(rectangle, &twisted, QPoint(160, 130));
    const QVector<DVect> v = drawn(r)->getVertices();
    ASSERT_EQ(v.size(), 4);
    // The start pixel (100, 80) maps to (10, 8, 8), so flattening must leave the corner under the
    // start of the drag untouched.
    expectNear(v[0], DVect3(10, 8, 8));
    // Takes the plane from the first three vertices and measures how far the fourth lies from it.
    // The tolerance is tight because the corners should have been moved onto one plane, not just
    // near it.
    const DVect3 n = cross(v[1] - v[0], v[2] - v[0]).unit();
    EXPECT_NEAR(dot(v[3] - v[0], n), 0.0, 1e-9);
}

// Sets outlines directly on the engine element and checks the recorded geometry: faces first, the
// section line last. Projection and eye come from the element here; the view's own projection is
// not changed.
TEST_F(Interactive, FacesOfPerspectiveAndParallelOutlines)
{
    const QVector<DVect> square{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    const DVect3 eye(0.5, 0.5, 5);
    const double lr = reach();
    struct Case {
        const char* what;
        bool perspective;
        QVector<DVect> points;
        int faces;
    };
    // One face is expected per edge of the closed ring. Two points in perspective therefore give
    // two faces, the edge out and the edge back, while two points in parallel have no normal to
    // extend along and give none.
    const Case cases[] = {
        {"parallel square", false, square, 4},
        {"perspective square", true, square, 4},
        {"parallel two points", false, {{0, 0, 0}, {1, 0, 0}}, 0},
        {"perspective two points", true, {{0, 0, 0}, {1, 0, 0}}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RangeElement* e = made("Rectangle");
        IRangeElementPolygonBased* p = drawn(e);
        p->setProjectionType(c.perspective);
        p->setOrigin(eye);
        ASSERT_TRUE(p->setVertices(c.points));
        GuiRangeElementInteractiveRectangle gui(e, nullptr);
        target_.reset();
        gui.interactiveRender(&target_);
        EXPECT_EQ(target_.count("pushAll"), 1);
        EXPECT_EQ(target_.count("popAll"), 1);
        EXPECT_EQ(target_.primitivesOf(RenderTarget::PolygonObject), c.faces);
        // The first face, from the edge (Q0, Q1).
        const auto& first = target_.primitives().front();
        // Guarded by the face count, because without faces the first primitive is already the
        // section.
        if (c.faces > 0 && c.perspective) {
            ASSERT_EQ(first.vertices_.size(), 3u);
            // A perspective face is a triangle with its tip in the eye. Its two far corners lie on
            // the rays from the eye through the outline's points, the reach beyond those points.
            expectNear(first.vertices_[0], c.points[0] + (c.points[0] - eye).unit() * lr);
            expectNear(first.vertices_[1], c.points[1] + (c.points[1] - eye).unit() * lr);
            expectNear(first.vertices_[2], eye);
        } else if (c.faces > 0) {
            ASSERT_EQ(first.vertices_.size(), 4u);
            // A parallel face is a quad: the edge is moved along the normal (0, 0, 1) by the reach
            // to one side, then back in reverse order on the other side.
            expectNear(first.vertices_[0], DVect3(0, 0, lr));
            expectNear(first.vertices_[1], DVect3(1, 0, lr));
            expectNear(first.vertices_[2], DVect3(1, 0, -lr));
            expectNear(first.vertices_[3], DVect3(0, 0, -lr));
        }
        // The section, stippled while not finished; in parallel without a normal it stays
        // where the points are.
        const auto& section = target_.primitives().back();
        EXPECT_EQ(section.object_, RenderTarget::LineLoopObject);
        ASSERT_EQ(section.vertices_.size(), size_t(c.points.size()));
        // The points were set without a drag, so the outline counts as unfinished and its section
        // is stippled.
        EXPECT_EQ(target_.count("setLineStipple"), 1);
        if (!c.perspective && c.points.size() < 3)
            expectNear(section.vertices_[1], c.points[1]);
        if (c.perspective) {
            // On the eye ray through the point, at the depth of the view centre (0, 0, 0).
            const DVect3 d = (c.points[1] - eye).unit();
            // Moves the point along its eye ray to the spot nearest to the view centre. For (1, 0,
            // 0) the ray direction is (0.5, -0.5, -5) over the root of 25.5, the shift along it is
            // negative, and the result is about (0.990, 0.010, 0.098).
            expectNear(section.vertices_[1], c.points[1] + d * dot(DVect3() - c.points[1], d));
        }
    }
}

// Checks the ellipse's placement in parts: the rotation from the box's edges, the scale from its
// side lengths, then the tube and the section in the local coordinates of the box.
TEST_F(Interactive, EllipseMatrixTubeAndSection)
{
    // A box turned a quarter about z: its axes are +y and -x.
    const QVector<DVect> box{{0, 0, 2}, {0, 2, 2}, {-1, 2, 2}, {-1, 0, 2}};
    // Straight above the centre of the box, (-0.5, 1, 2), at a distance of 4. The axis toward the
    // centre is then exactly -z and the radii below come out as simple fractions.
    const DVect3 eye(-0.5, 1, 6);
    const double lr = reach();
    for (bool perspective : {false, true}) {
        SCOPED_TRACE(perspective ? "perspective" : "parallel");
        RangeElement* e = made("Ellipse");
        IRangeElementPolygonBased* p = drawn(e);
        p->setProjectionType(perspective);
        p->setOrigin(eye);
        ASSERT_TRUE(p->setVertices(box));
        GuiRangeElementInteractiveEllipse gui(e, nullptr);
        target_.reset();
        gui.interactiveRender(&target_);
        ASSERT_EQ(target_.matrices.size(), 2u);
        const RenderTarget::Matrix& m = target_.matrices[0];
        // Each group of four entries holds one axis. The first comes from the edge between
        // vertices 0 and 1, the second from the edge between 1 and 2, both at unit length; the
        // side lengths go into the separate scale.
        expectNear(DVect3(m[0], m[1], m[2]), DVect3(0, 1, 0));
        expectNear(DVect3(m[4], m[5], m[6]), DVect3(-1, 0, 0));
        // Toward the centre of the box from the eye, or the box's normal.
        expectNear(DVect3(m[8], m[9], m[10]), perspective ? DVect3(0, 0, -1) : DVect3(0, 0, 1));
        EXPECT_EQ(m[15], 1.0);
        // Beyond the three axes the matrix carries no translation; the position of the box is not
        // part of it.
        EXPECT_EQ(m[3] + m[7] + m[11] + m[12] + m[13] + m[14], 0.0);
        ASSERT_EQ(target_.cylinders.size(), 1u);
        const Target::Cylinder& cyl = target_.cylinders[0];
        EXPECT_DOUBLE_EQ(cyl.base, perspective ? 0.0 : 0.5);
        // In perspective the tube is a cone with its tip at the eye. Radius 0.5 at distance 4 is a
        // slope of 1/8, and over the height of twice the reach this gives a quarter of the reach.
        // In parallel both ends keep half the box's width of 1.
        EXPECT_DOUBLE_EQ(cyl.top, perspective ? lr / 4.0 : 0.5);
        EXPECT_DOUBLE_EQ(cyl.height, 2.0 * lr);
        EXPECT_EQ(cyl.slices, 50);
        EXPECT_EQ(cyl.stacks, 50);
        // The box is 2 long and 1 wide. A circle of radius 0.5 stretched by 2 along the first axis
        // therefore touches all four sides.
        EXPECT_TRUE(target_.log().contains(QStringLiteral("scale((2,1,1))")));
        const auto& loop = target_.primitives().back();
        EXPECT_EQ(loop.object_, RenderTarget::LineLoopObject);
        ASSERT_EQ(loop.vertices_.size(), 50u);
        // Radius 0.5 of the box in parallel; in perspective grown to the view centre's depth
        // (the box 4 away from the eye, the view centre's depth 2 beyond it: 1.5 times as wide).
        EXPECT_NEAR(loop.vertices_[0].x(), perspective ? 0.75 : 0.5, 1e-9);
        EXPECT_EQ(target_.count("setLineStipple"), 1);
    }
    // Other than four points: nothing at all.
    RangeElement* e = made("Ellipse");
    ASSERT_TRUE(drawn(e)->setVertices({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}));
    GuiRangeElementInteractiveEllipse three(e, nullptr);
    target_.reset();
    three.interactiveRender(&target_);
    EXPECT_TRUE(target_.log().isEmpty());
    RenderTarget::Matrix m = RenderTarget::identity();
    // Without four points the method reports failure and must leave the caller's matrix alone,
    // which is why it starts as the identity and is compared with it afterwards.
    EXPECT_FALSE(three.getMultMatrix(m));
    EXPECT_EQ(m, RenderTarget::identity());
}

// Renders the same element twice, in the middle of the drag and after the release. The stipple
// belongs to the unfinished state alone.
TEST_F(Interactive, FinishedOutlinesAreDrawnWithoutStipple)
{
    for (const char* name : {"Rectangle", "Ellipse"}) {
        SCOPED_TRACE(name);
        RangeElement* e = made(name);
        std::unique_ptr<GuiRangeElement> gui(outline(name, e));
        press(*gui, &target_, QPoint(100, 100));
        move(*gui, &target_, QPoint(150, 140));
        target_.reset();
        gui->interactiveRender(&target_);
        EXPECT_EQ(target_.count("setLineStipple"), 1);
        release(*gui, &target_, QPoint(150, 140));
        target_.reset();
        gui->interactiveRender(&target_);
        EXPECT_EQ(target_.count("setLineStipple"), 0);
        // Finishing removes only the stipple: more than the section's own line is still drawn.
        EXPECT_GT(target_.primitives().size(), 1u);
    }
}
#endif

// Each case uses a new Remove element but the same picks. A click stores the ids of the objects
// under the mouse as entries, and the element's not flag decides whether these start on or off.
TEST_F(Interactive, RemoveAddsTheObjectsUnderTheMouse)
{
    struct Case {
        const char* what;
        bool isNot;
        Qt::MouseButton button;
        QPoint at;
        bool result;
        QVector<quint64> on;  // entries on afterwards
        QVector<quint64> all; // every entry afterwards
    };
    const Case cases[] = {
        {"left over two objects", false, Qt::LeftButton, QPoint(20, 20), true, {11, 12}, {11, 12}},
        {"with not", true, Qt::LeftButton, QPoint(20, 20), true, {}, {11, 12}},
        {"right button", false, Qt::RightButton, QPoint(20, 20), true, {11, 12}, {11, 12}},
        {"empty space", false, Qt::LeftButton, QPoint(200, 200), false, {}, {}},
    };
    // The target answers these picks with the ids 11 and 12. No picks are set at (200, 200), so a
    // press there finds nothing and is not taken.
    target_.setPicks(QPoint(20, 20), {1, 2});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RangeElement* e = made("Remove");
        // Has to be set before the press, because the entries take their on or off state when they
        // are added.
        e->setNot(c.isNot);
        GuiRangeElementInteractiveHide gui(e, nullptr);
        EXPECT_EQ(press(gui, &target_, c.at, Qt::NoModifier, c.button), c.result);
        EXPECT_EQ(gui.getAllEntries(false), c.on);
        EXPECT_EQ(gui.getAllEntries(true), c.all);
        // A removing click is complete with the press and leaves no drag mode behind.
        EXPECT_EQ(gui.getMode(), 0);
        // The default switches every entry off and keeps them.
        gui.calculateDefault(nullptr, nullptr, false);
        EXPECT_TRUE(gui.getAllEntries(false).isEmpty());
        EXPECT_EQ(gui.getAllEntries(true), c.all);
    }
}

// One step of a polygon scenario and what follows it.
struct Step {
    // A step says what is done in its first four fields and what must hold afterwards in the rest.
    // Press and Hover use the position, Key uses the key code. Some tables fill a step by braces
    // in declaration order, so the order of the fields matters.
    enum Kind { Press, Key, Default, Hover } kind = Press;
    QPoint at;
    Qt::KeyboardModifiers mods = Qt::NoModifier;
    int key = 0;
    GuiRangeElementInteractivePolygon::myState state;
    int vertices;
    bool locked;
    // For a press or a key this is the handler's return value, for a hover whether the mode is 11.
    // A Default step returns nothing and keeps the value true.
    bool result = true;
};

class Polygon : public Interactive {
protected:
    // Plays all steps on one new element, so each row starts from the state the previous row left.
    // After every step the state, the number of points in the engine and the view's lock are
    // checked together.
    void run(const std::vector<Step>& steps, bool userLocked = false)
    {
        RangeElement* e = made("Polygon");
        GuiRangeElementInteractivePolygon gui(e, nullptr);
        // Set anew for each run, since a test plays several runs on the same view. It stands for a
        // lock that was there before any drawing.
        view_.setLocked(userLocked);
        int row = 0;
        for (const Step& s : steps) {
            // Rows count from 0, so a failure names the step within its table.
            SCOPED_TRACE(row++);
            bool result = true;
            switch (s.kind) {
            case Step::Press:
                result = press(gui, &target_, s.at, s.mods);
                break;
            case Step::Key:
                result = key(gui, &target_, s.key);
                break;
            case Step::Default:
                gui.calculateDefault(nullptr, nullptr, false);
                break;
            case Step::Hover:
                // Asks whether a press here would draw. In the middle of an outline this is the
                // way to see whether a point would be refused without adding it.
                result = gui.getModeFromPosition(&target_, s.at, false) == 11;
                break;
            }
            EXPECT_EQ(result, s.result);
            EXPECT_EQ(gui.getState(), s.state);
            EXPECT_EQ(drawn(e)->getVertices().size(), s.vertices);
            EXPECT_EQ(view_.getLocked(), s.locked);
        }
    }
    using S = GuiRangeElementInteractivePolygon;
    static Step at(QPoint p, S::myState state, int n, bool locked,
                   Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        Step s;
        s.at = p;
        s.mods = mods;
        s.state = state;
        s.vertices = n;
        s.locked = locked;
        return s;
    }
    // The result is what the key handler returns. The tables expect false only for Escape; even a
    // key without effect, such as A, is expected to return true.
    static Step keyed(int k, S::myState state, int n, bool locked, bool result = true)
    {
        Step s;
        s.kind = Step::Key;
        s.key = k;
        s.state = state;
        s.vertices = n;
        s.locked = locked;
        s.result = result;
        return s;
    }
    // Takes the position and expectations like a press and then changes the kind. The flag says
    // whether a point would be accepted at that pixel.
    static Step hover(QPoint p, bool drawable, S::myState state, int n, bool locked)
    {
        Step s = at(p, state, n, locked);
        s.kind = Step::Hover;
        s.result = drawable;
        return s;
    }
};

TEST_F(Polygon, StateTableRowByRow)
{
    using S = GuiRangeElementInteractivePolygon;
    // The corners of a square in order. After a, b and c the pixel (170, 130) lies inside their
    // triangle, whereas d lies beyond the side from c to a and keeps the outline convex.
    const QPoint a(100, 100), b(200, 100), c(200, 200), d(100, 200);
    const bool refuses = KELVOR_DIM == 3;
    // A two-dimensional build accepts the point inside the triangle, so from there on each
    // expected count is one higher: 3 + k is 3 in three dimensions and 4 in two.
    const int k = refuses ? 0 : 1;
    // A new element shows its outline as finished: its first press clears it, the next begins
    // and locks the view.
    run({at(a, S::BeginState, 0, false), at(a, S::ContinueState, 1, true),
         at(b, S::ContinueState, 2, true), at(c, S::ContinueState, 3, true),
         // Inside the triangle: the polygon would not stay convex (any point passes in 2D).
         at(QPoint(170, 130), S::ContinueState, 3 + k, true),
         hover(QPoint(170, 130), !refuses, S::ContinueState, 3 + k, true),
         hover(d, true, S::ContinueState, 3 + k, true), at(d, S::ContinueState, 4 + k, true),
         // Three pixels from the first vertex: closed without a new point.
         at(QPoint(102, 101), S::FinishState, 4 + k, false),
         keyed(Qt::Key_Return, S::FinishState, 4 + k, false),
         // Shift resets in every state.
         at(a, S::BeginState, 0, false, Qt::ShiftModifier),
         keyed(Qt::Key_Return, S::BeginState, 0, false)});

#if KELVOR_DIM == 3
    // Near a vertex with fewer than three points: a point is added there.
    run({at(a, S::BeginState, 0, false), at(a, S::ContinueState, 1, true),
         at(QPoint(102, 101), S::ContinueState, 2, true),
         // Shift with Ctrl is a plain press.
         at(c, S::ContinueState, 3, true, Qt::ShiftModifier | Qt::ControlModifier),
         // Ctrl completes, adding the point where it was pressed.
         at(d, S::FinishState, 4, false, Qt::ControlModifier)});
#endif
    // Ctrl after the first point: a two-point polygon.
    run({{Step::Default, {}, {}, 0, S::BeginState, 0, false},
         at(a, S::ContinueState, 1, true),
         at(b, S::FinishState, 2, false, Qt::ControlModifier)});
    // Return and Enter complete; Escape unlocks and keeps the points; other keys do nothing.
    run({{Step::Default, {}, {}, 0, S::BeginState, 0, false},
         at(a, S::ContinueState, 1, true),
         keyed(Qt::Key_A, S::ContinueState, 1, true),
         keyed(Qt::Key_Enter, S::FinishState, 1, false)});
    // Escape goes back to BeginState and releases the lock but leaves both points in the engine.
    // The count of 1 after the next press shows that they are dropped only then.
    run({{Step::Default, {}, {}, 0, S::BeginState, 0, false},
         at(a, S::ContinueState, 1, true),
         at(b, S::ContinueState, 2, true),
         keyed(Qt::Key_Escape, S::BeginState, 2, false, false),
         // The next press starts a new outline.
         at(c, S::ContinueState, 1, true)});
}

TEST_F(Polygon, AViewLockedByTheUserStaysLocked)
{
    using S = GuiRangeElementInteractivePolygon;
    const QPoint a(100, 100), b(200, 100);
    // The default step already expects the lock, as the user set it before drawing began. Compare
    // the state table, where the same step expects an unlocked view.
    const Step begin{Step::Default, {}, {}, 0, S::BeginState, 0, true};
    run({begin, at(a, S::ContinueState, 1, true),
         at(b, S::FinishState, 2, true, Qt::ControlModifier)},
        true);
    // Reset by Shift in the middle of drawing removes the points but must not release a lock that
    // drawing did not set.
    run({begin, at(a, S::ContinueState, 1, true), at(b, S::BeginState, 0, true, Qt::ShiftModifier)},
        true);
    // Escape keeps the point and the user's lock.
    run({begin, at(a, S::ContinueState, 1, true),
         keyed(Qt::Key_Escape, S::BeginState, 1, true, false)},
        true);
    // Completing by Return is the last of the four ways out tried here. In each the view goes back
    // to the lock it had before the first point, not simply to unlocked.
    run({begin, at(a, S::ContinueState, 1, true), at(b, S::ContinueState, 2, true),
         keyed(Qt::Key_Return, S::FinishState, 2, true)},
        true);
}

TEST_F(Polygon, CollinearStartRefusesEveryFurtherPointButCtrlCompletes)
{
    using S = GuiRangeElementInteractivePolygon;
    const bool refuses = KELVOR_DIM == 3; // the plane of a two-dimensional build takes any point
    // The first three points share one pixel row and are all accepted, but they span no area, so
    // in three dimensions every further point fails the test. The count stays at 3 until Ctrl adds
    // the last point past that test, giving 4. In two dimensions both later points are accepted,
    // giving 5.
    run({{Step::Default, {}, {}, 0, S::BeginState, 0, false},
         at(QPoint(100, 100), S::ContinueState, 1, true),
         at(QPoint(150, 100), S::ContinueState, 2, true),
         at(QPoint(200, 100), S::ContinueState, 3, true),
         hover(QPoint(150, 250), !refuses, S::ContinueState, 3, true),
         at(QPoint(150, 250), S::ContinueState, refuses ? 3 : 4, true),
         // Ctrl completes with a point that the test refuses (on the same line, so that the
         // engine's plane of three nearly collinear points takes it too).
         hover(QPoint(250, 100), !refuses, S::ContinueState, refuses ? 3 : 4, true),
         at(QPoint(250, 100), S::FinishState, refuses ? 4 : 5, false, Qt::ControlModifier)});
}

// The text depends on the mode and on the state: the same mode 11 offers only the next vertex
// before the first point, and completing and resetting as well after it.
TEST_F(Polygon, MessagesPerState)
{
    RangeElement* e = made("Polygon");
    GuiRangeElementInteractivePolygon gui(e, nullptr);
    const QString finish = QStringLiteral("Shift + Left Click: Reset");
    const QString complete = QStringLiteral("Ctrl + Left Click: Complete");
    const QString next = QStringLiteral("Left Click:  Select next vertex;  Ctrl + Left Click: "
                                        "Complete;  Shift + Left Click: Reset");
    // An element that has just been made counts as finished, so it offers a reset first. The
    // default below is needed to get to drawing.
    EXPECT_EQ(gui.getModeFromPosition(&target_, QPoint(5, 5), false), 12);
    EXPECT_EQ(gui.getInteractiveMessage(&target_, 12), finish);
    gui.calculateDefault(nullptr, nullptr, false);
    EXPECT_EQ(gui.getModeFromPosition(&target_, QPoint(5, 5), false), 11);
    EXPECT_EQ(gui.getInteractiveMessage(&target_, 11),
              QStringLiteral("Left Click: Select next vertex"));
    press(gui, &target_, QPoint(100, 100));
    EXPECT_EQ(gui.getInteractiveMessage(&target_, 11), next);
    EXPECT_EQ(gui.getInteractiveMessage(&target_, 12), complete);
    // Mode 16 is not one of the polygon's two drawing modes and gets the general picking message.
    EXPECT_EQ(gui.getInteractiveMessage(&target_, 16),
              QStringLiteral("Click to pick a point or object"));

    // Without an engine element: mode 0, presses to the base, nothing drawn or changed.
    elements_.clear();
    EXPECT_EQ(gui.getModeFromPosition(&target_, QPoint(5, 5), false), 0);
    EXPECT_FALSE(press(gui, &target_, QPoint(100, 100)));
    gui.calculateDefault(nullptr, nullptr, false);
    target_.reset();
    gui.interactiveRender(&target_);
    EXPECT_TRUE(target_.log().isEmpty());
    // The same result as after losing the engine element, for an element that has had none from
    // the start.
    GuiRangeElementInteractivePolygon prototype(nullptr, nullptr);
    EXPECT_EQ(prototype.getModeFromPosition(&target_, QPoint(5, 5), false), 0);
}

TEST_F(Polygon, SectionAndRubberBand)
{
    RangeElement* e = made("Polygon");
    GuiRangeElementInteractivePolygon gui(e, nullptr);
    gui.calculateDefault(nullptr, nullptr, false);
    for (QPoint p : {QPoint(100, 100), QPoint(200, 100), QPoint(200, 200)})
        press(gui, &target_, p);
    // Called for its side effect: the hover position becomes the loose end of the rubber band. The
    // returned mode is not needed.
    gui.getModeFromPosition(&target_, QPoint(100, 200), false);
    target_.reset();
    gui.interactiveRender(&target_);
    const auto& prims = target_.primitives();
    // Fatal, because the next checks look at the last two primitives.
    ASSERT_GE(prims.size(), 2u);
    // While drawing: the open strip of the points, then the stippled band last, cursor, first.
    EXPECT_EQ(prims[prims.size() - 2].object_, RenderTarget::LineStripObject);
    EXPECT_EQ(prims[prims.size() - 2].vertices_.size(), 3u);
    EXPECT_EQ(prims.back().object_, RenderTarget::LineStripObject);
    // Two lines from the cursor, one to the last point and one to the first, which preview the
    // outline if a point were added here.
    EXPECT_EQ(prims.back().vertices_.size(), 3u);
    EXPECT_EQ(target_.count("setLineStipple"), 1);
#if KELVOR_DIM == 3
    // Three points joined by an open strip have two edges, and each gives one face. The closing
    // edge has no face yet.
    EXPECT_EQ(target_.primitivesOf(RenderTarget::PolygonObject), 2);
#else
    EXPECT_EQ(target_.primitivesOf(RenderTarget::PolygonObject), 0);
#endif
    key(gui, &target_, Qt::Key_Return);
    target_.reset();
    gui.interactiveRender(&target_);
    EXPECT_EQ(target_.primitives().back().object_, RenderTarget::LineLoopObject);
    EXPECT_EQ(target_.count("setLineStipple"), 0);
#if KELVOR_DIM == 3
    // Now that the outline is closed, the edge from the last point back to the first has its face
    // too.
    EXPECT_EQ(target_.primitivesOf(RenderTarget::PolygonObject), 3);
#endif
}

#if KELVOR_DIM == 3
// The first three points fix the plane of the outline. Once the view has been tilted, its near
// plane gives points off that plane, and neither a plain press nor one with Ctrl may add them.
TEST_F(Polygon, PointOffThePlaneAfterTheViewMovedIsRefused)
{
    RangeElement* e = made("Polygon");
    GuiRangeElementInteractivePolygon gui(e, nullptr);
    gui.calculateDefault(nullptr, nullptr, false);
    for (QPoint p : {QPoint(100, 100), QPoint(200, 100), QPoint(200, 200)})
        press(gui, &target_, p);
    ASSERT_EQ(drawn(e)->getVertices().size(), 3);
    // Another route turns the locked view: its near plane is no longer the outline's.
    view_.setDip(10.0);
    // The press counts as taken although its point is refused, so it does not go on to start
    // something else.
    EXPECT_TRUE(press(gui, &target_, QPoint(100, 200)));
    // Ctrl gets past the drawing element's own test, but the engine element must still accept the
    // point. As it does not, the outline is not completed either.
    EXPECT_TRUE(press(gui, &target_, QPoint(100, 200), Qt::ControlModifier));
    EXPECT_EQ(drawn(e)->getVertices().size(), 3);
    EXPECT_EQ(gui.getState(), GuiRangeElementInteractivePolygon::ContinueState);
    // The outline is still open, so the lock that came with its first point remains.
    EXPECT_TRUE(view_.getLocked());
}
#else
// In two dimensions an outline has no volume: no faces and no tube, only the section line, which
// is checked while the drag is still going on.
TEST_F(Interactive, TwoDimensionalCornersAndOutlineOnly)
{
    for (const char* name : {"Rectangle", "Ellipse"}) {
        SCOPED_TRACE(name);
        RangeElement* e = made(name);
        std::unique_ptr<GuiRangeElement> gui(outline(name, e));
        press(*gui, &target_, QPoint(100, 80));
        move(*gui, &target_, QPoint(160, 130));
        const QVector<DVect> v = drawn(e)->getVertices();
        ASSERT_EQ(v.size(), 4);
        // Same order as in three dimensions: start, along x, far corner, along y.
        const QPoint corners[4] = {{100, 80}, {160, 80}, {160, 130}, {100, 130}};
        for (int i = 0; i < 4; ++i) {
            // The expected corner is taken from the target's own conversion. Its z is dropped,
            // since a two-dimensional vertex has none and to3 gives 0 there.
            const DVect3 w = target_.windowToReal(corners[i], RenderTarget::near_win_);
            expectNear(to3(v[i]), DVect3(w.x(), w.y(), 0.0));
        }
        target_.reset();
        gui->interactiveRender(&target_);
        EXPECT_EQ(target_.primitivesOf(RenderTarget::PolygonObject), 0);
        EXPECT_TRUE(target_.cylinders.empty());
        ASSERT_EQ(target_.primitives().size(), 1u);
        EXPECT_EQ(target_.primitives()[0].object_, RenderTarget::LineLoopObject);
        // The rectangle's line has its four corners; the ellipse is approximated by 50 points.
        EXPECT_EQ(target_.primitives()[0].vertices_.size(),
                  QByteArray(name) == "Rectangle" ? 4u : 50u);
        EXPECT_EQ(target_.count("setLineStipple"), 1);
        release(*gui, &target_, QPoint(160, 130));
    }
}
#endif

// Makes the window's start-up callable from the test without showing the window or running the
// application.
class StartWindow : public FullMainWindow {
public:
    void build() { initialize(); }
};

// Runs the real start-up, then checks the registry's order and, through a filter, that an engine
// element added by name gets the matching drawing class.
TEST_F(Interactive, StartUpRegistersTheFourAfterVelocity)
{
    StartWindow window;
    window.build();
    // Read only after build(), as it is the start-up that does the registration being tested.
    const GuiRangeElementRegistry* registry = GuiRangeElementRegistry::global_;
    ASSERT_NE(registry, nullptr);
    const QStringList names = registry->getNames();
    const int velocity = int(names.indexOf(QStringLiteral("Velocity")));
    ASSERT_GE(velocity, 0);
    // Compares position and order at once. If fewer than four names followed, mid would return a
    // shorter list and the comparison would fail.
    EXPECT_EQ(names.mid(velocity + 1, 4),
              (QStringList{QStringLiteral("Remove"), QStringLiteral("Rectangle"),
                           QStringLiteral("Polygon"), QStringLiteral("Ellipse")}));
    // A filter row made for each engine element gets its drawing counterpart.
    struct Case {
        const char* name;
        // The pointer from dynamic_cast converts to bool, so null, meaning another class, reads as
        // false.
        std::function<bool(GuiRangeElement*)> is;
    };
    const Case cases[] = {
        {"Remove",
         [](GuiRangeElement* g) { return dynamic_cast<GuiRangeElementInteractiveHide*>(g); }},
        {"Rectangle",
         [](GuiRangeElement* g) { return dynamic_cast<GuiRangeElementInteractiveRectangle*>(g); }},
        {"Polygon",
         [](GuiRangeElement* g) { return dynamic_cast<GuiRangeElementInteractivePolygon*>(g); }},
        {"Ellipse",
         [](GuiRangeElement* g) { return dynamic_cast<GuiRangeElementInteractiveEllipse*>(g); }},
    };
    GuiRange range;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GuiRangeElementRegistry::Entry* entry = registry->find(QString::fromLatin1(c.name));
        ASSERT_NE(entry, nullptr);
        EXPECT_TRUE(entry->code_.isEmpty());
        // A registered prototype is bound to no engine element and has no Qt parent. Elements for
        // real rows are bound separately, as the last check in this loop shows.
        EXPECT_EQ(entry->prototype_->getElement(), nullptr);
        EXPECT_EQ(entry->prototype_->parent(), nullptr);
        EXPECT_FALSE(entry->prototype_->getIcon().pixmap(16).isNull());
        IRangeElement* e = range.addElement(QString::fromLatin1(c.name), QString());
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->getName(), QString::fromLatin1(c.name));
        // The new element is appended, so its counterpart is found in the last row.
        GuiRangeElement* g = range.getGuiRangeElement(range.getNumberOfElements() - 1);
        EXPECT_TRUE(c.is(g));
        // The counterpart must refer to the very element that was added, not to a copy or to one
        // from an earlier row.
        EXPECT_EQ(g->getElement(), e);
    }
}

} // namespace
} // namespace guirangeelementinteractive_test
