// The orientation range element's editor over the engine's own element, offscreen, with a real
// view into the recording target: signals and units, defaults, the widget's layout and hit test,
// the shared wheel size, the three drags, the spherical cap, the inert element once the engine
// element is gone, and the registry making it for an engine "Orientation" element.
#include "guilib/src/guirangeelementinteractive.h"
#include "guilib/src/guirangeelementorientation.h"
#include "guilib/src/kelvorapplication.h"
#include "kernel/interface/irangeelementorientation.h"
#include "kernel/src/rangeelements.h"
#include "plugshape/include/rangeelement.h"
#include "plugshape/include/rangeelementregistry.h"
#include "drawitem/src/typemanager.h"
#include "utility/src/thing.h"
#include "viewframe/src/guirangeelement.h"
#include "viewframe/src/rendertargetrecord.h"
#include "viewframe/src/view.h"
#include "viewgrund/tests/suiteapplication.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QWheelEvent>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

using namespace kelvorxd;

namespace guirangeelementorientation_test {
namespace {

// Radians per degree. Multiplying by it gives the radians the engine side works in; values passed
// to or read from the editor stay in plain degrees.
constexpr double degree = std::numbers::pi / 180.0;

// A face with a normal.
class Face : public kelvor::ThingID {
public:
    explicit Face(const DVect3& n) : n_(n) { id(7); }
    DVect getNormal() const override { return n_; }

private:
    DVect3 n_;
};

// Pick 3 is the face; picks of type 9 convert to the element's type 4 and then find it.
class Types : public TypeManagerBase {
public:
    Face face{DVect3(1, 0, 0)};
    // Only the type decides, not the id, so a pick yields the face once it has type 4, whether it
    // started that way or was converted. The pointer refers to a member and is valid as long as
    // this object lives.
    const kelvor::IThing* getIThing(const PickObject& pick) const override
    {
        return pick.type_ == 4 ? &face : nullptr;
    }
    bool canConvert(uint32_t from, uint32_t to) const override { return from == 9 && to == 4; }
    PickObject convert(const PickObject& pick, uint32_t type) const override
    {
        // Works on a copy, so the id survives and only the type changes.
        PickObject out = pick;
        out.type_ = type;
        return out;
    }
};

class Target : public RenderTargetRecord {
public:
    using RenderTargetRecord::RenderTargetRecord;
    // Makes typed pick objects from the bare ids given to setPicks. Id 3 gets type 4 (the face
    // itself), id 5 type 9 (a face after conversion), and other ids type 1, for which canConvert
    // answers false.
    std::vector<PickObject> getPickObjects(const std::vector<uint32_t>& picks) override
    {
        std::vector<PickObject> out;
        for (uint32_t p : picks) {
            PickObject o;
            o.id_ = p;
            o.type_ = p == 3 ? 4 : (p == 5 ? 9 : 1);
            out.push_back(o);
        }
        return out;
    }
};

// Plays a whole left-button drag by calling the handlers directly, without an event loop. With
// release false the drag stays open, so that a test can look at the state in mid-drag, send its
// own release or abort.
void dragTo(InteractiveTarget& t, RenderTarget* target, QPoint from,
            std::initializer_list<QPoint> path, Qt::KeyboardModifiers mods = Qt::NoModifier,
            bool release = true)
{
    QMouseEvent p(QEvent::MouseButtonPress, QPointF(from), Qt::LeftButton, Qt::LeftButton, mods);
    t.mousePressEvent(target, &p);
    // The release is sent where the last move ended, or at the press point when the path is empty.
    QPoint last = from;
    for (QPoint at : path) {
        // As in Qt's own move events, no button is named as the cause, while the left one is
        // reported as held.
        QMouseEvent m(QEvent::MouseMove, QPointF(at), Qt::NoButton, Qt::LeftButton, mods);
        t.mouseMoveEvent(target, &m);
        last = at;
    }
    if (release) {
        QMouseEvent r(QEvent::MouseButtonRelease, QPointF(last), Qt::LeftButton, Qt::NoButton,
                      mods);
        t.mouseReleaseEvent(target, &r);
    }
}

// Projects a model point and cuts the fraction off, so the result can be almost a pixel away from
// the exact place. Checks on drags that start or end here need tolerances that allow for it.
QPoint windowOf(const RenderTarget& target, const DVect3& p)
{
    const DVect3 w = target.realToWindow(p);
    return QPoint(int(w.x()), int(w.y()));
}

void expectNear(const DVect3& a, const DVect3& b, double tol = 1e-9)
{
    EXPECT_NEAR(a.x(), b.x(), tol);
    EXPECT_NEAR(a.y(), b.y(), tol);
    EXPECT_NEAR(a.z(), b.z(), tol);
}

class Orientation : public ::testing::Test {
protected:
    static void SetUpTestSuite() { suite_.start("guirangeelementorientation_test"); }
    static void TearDownTestSuite() { suite_.stop(); }
    Orientation()
    {
        registration::addRangeElements(engine_, nullptr);
        view_.setViewCenter(DVect3(1, 2, 3));
        view_.setViewRadius(10.0);
        view_.setModelExtent(DExtent(DVect(-10.0), DVect(10.0)));
        view_.setDistance(40.0);
        target_.setView(&view_);
        // The size is static and outlives a test, and the wheel test leaves it at 1. Setting it
        // here makes each test independent of the order they run in.
        GuiRangeElementOrientation::setSize(20);
        // The registry's element serves as the prototype; the fixture owns a clone, which a test
        // can change or destroy freely.
        element_.reset(engine_.findWithName(QStringLiteral("Orientation"))->clone());
        ireo_ = static_cast<IRangeElementOrientation*>(
            element_->convertToTypeNC(IRangeElementOrientation::type_));
        gui_ = std::make_unique<GuiRangeElementOrientation>(element_.get(), nullptr);
        // Starts from dip 0, dip direction 0 and tolerance 10 degrees, which gives the normal (0,
        // 0, 1).
        gui_->calculateDefault(nullptr, nullptr, false);
    }

    static inline guitest::SuiteApplication<KelvorApplication> suite_;
    RangeElementRegistry engine_;
    View view_;
    Target target_{nullptr, QSize(1024, 768)};
    // Declared before gui_, so that the editor, which is given only a raw pointer, is destroyed
    // first.
    std::unique_ptr<RangeElement> element_;
    // Points into element_ without owning it, and must not be used after element_ is reset.
    IRangeElementOrientation* ireo_ = nullptr;
    std::unique_ptr<GuiRangeElementOrientation> gui_;
};

TEST_F(Orientation, SignalsSlotsAndAccessorsConvertDegrees)
{
    std::vector<QString> order;
    QObject::connect(gui_.get(), &GuiRangeElementOrientation::orientationChanged,
                     [&] { order.push_back("o"); });
    // QString::number keeps six significant digits, which hides the rounding left by the trip
    // through radians: 29.999999999999996 still prints as 30.
    QObject::connect(gui_.get(), &GuiRangeElementOrientation::dipChanged,
                     [&](double d) { order.push_back("dip " + QString::number(d)); });
    QObject::connect(gui_.get(), &GuiRangeElementOrientation::dipDirectionChanged,
                     [&](double d) { order.push_back("dd " + QString::number(d)); });
    QObject::connect(gui_.get(), &GuiRangeElementOrientation::normalChanged,
                     [&] { order.push_back("n"); });
    QObject::connect(gui_.get(), &GuiRangeElementOrientation::toleranceChanged,
                     [&](double t) { order.push_back("tol " + QString::number(t)); });
    // A change made on the engine element.
    Orientation3 o;
    o.setDipDD(30 * degree, 120 * degree);
    ireo_->setOrientation(o);
    // One write to the engine element gives all four signals, in this order: the general one, the
    // two angles, then the normal.
    EXPECT_EQ(order, (std::vector<QString>{"o", "dip 30", "dd 120", "n"}));
    order.clear();
    ireo_->setNormalTolerance(15 * degree);
    EXPECT_EQ(order, (std::vector<QString>{"tol 15"}));

    // The slots write radians through; the accessors read degrees.
    gui_->setDip(45.0);
    EXPECT_NEAR(ireo_->getOrientation().getDip(), 45 * degree, 1e-12);
    // Setting the dip alone must keep the dip direction of 120 degrees written before.
    EXPECT_NEAR(ireo_->getOrientation().getDipDirection(), 120 * degree, 1e-12);
    gui_->setDipDirection(200.0);
    EXPECT_NEAR(gui_->getDipDirection(), 200.0, 1e-9);
    EXPECT_NEAR(gui_->getDip(), 45.0, 1e-9);
    gui_->setTolerance(25.0);
    EXPECT_NEAR(ireo_->getNormalTolerance(), 25 * degree, 1e-12);
    EXPECT_NEAR(gui_->getTolerance(), 25.0, 1e-9);
    // A normal of length 2 goes in and a unit vector comes back.
    gui_->setNormal(DVect3(0, 0, 2));
    expectNear(gui_->getNormal(), DVect3(0, 0, 1));

    gui_->calculateDefault(nullptr, nullptr, false);
    EXPECT_NEAR(gui_->getDip(), 0.0, 1e-12);
    EXPECT_NEAR(gui_->getDipDirection(), 0.0, 1e-12);
    EXPECT_NEAR(gui_->getTolerance(), 10.0, 1e-12);
}

TEST_F(Orientation, LayoutAndHitTest)
{
    // A miss in the corner. The hit test is run before the layout is read, as it is again for the
    // second editor in the wheel test.
    EXPECT_EQ(gui_->getModeFromPosition(&target_, QPoint(0, 0), false), 0);
    expectNear(gui_->getCenter(), DVect3(1, 2, 3));
    // A size of 20 is 20 percent of the view radius: 10 * 20 / 100 = 2.
    EXPECT_DOUBLE_EQ(gui_->getRadius(), 2.0);
    // The handle on the rim of the cone, 10 degrees from the normal, across it on screen.
    const DVect3 n(0, 0, 1);
    // A unit vector at right angles to both the normal and the line of sight. It needs a view that
    // doesn't look along the normal, where the cross product would be zero.
    const DVect3 p = cross(n, view_.getForward()).unit();
    // At 10 degrees and radius 2 the handle sits about 1.970 along the normal and 0.347 across it.
    expectNear(gui_->getTolPosition(),
               DVect3(1, 2, 3) + (n * std::cos(10 * degree) + p * std::sin(10 * degree)) * 2.0);

    const QPoint handle = windowOf(target_, gui_->getTolPosition());
    const QPoint centre = windowOf(target_, gui_->getCenter());
    struct Case {
        QSize window;
        int reach; // h + h / 2
    };
    // The reach grows with the window: 4 + 2 = 6 pixels at a width of 1024, and 6 + 3 = 9 at 3072.
    for (const Case& c : {Case{QSize(1024, 768), 6}, Case{QSize(3072, 768), 9}}) {
        SCOPED_TRACE(c.window.width());
        target_.setWindowSize(c.window);
        // Projected again for each case, since a new window size moves the handle to another
        // pixel.
        const QPoint h = windowOf(target_, gui_->getTolPosition());
        const QPoint away = h - windowOf(target_, gui_->getCenter());
        // Along the rim outward from the centre, so that the first miss leaves the widget.
        const QPoint step(away.x() >= 0 ? 1 : -1, 0);
        // The limit is inclusive: 6 pixels away still grabs the handle and 7 doesn't, or 9 and 10
        // in the wide window.
        EXPECT_EQ(gui_->getModeFromPosition(&target_, h + step * c.reach, false), 1);
        EXPECT_NE(gui_->getModeFromPosition(&target_, h + step * (c.reach + 1), false), 1);
    }
    // The centre pixel was computed for this size, so the size has to be back before it is used
    // below.
    target_.setWindowSize(QSize(1024, 768));
    Q_UNUSED(handle)
    EXPECT_EQ(gui_->getModeFromPosition(&target_, centre, false), 18);
    EXPECT_EQ(gui_->getModeFromPosition(&target_, QPoint(1, 1), false), 0);

    // Faces: found directly, through the conversion to the element's type, or not at all.
    Types types;
    gui_->setType(4);
    // Pick 3 already has type 4. Pick 5 has type 9 and reaches the face through convert. Pick 1
    // has type 1, can't be converted, and gives mode 0, which also shows that the point (2, 2) is
    // off the widget itself.
    for (auto [pick, mode] : {std::pair{3u, 16}, std::pair{5u, 16}, std::pair{1u, 0}}) {
        SCOPED_TRACE(pick);
        target_.setPicks(QPoint(2, 2), {pick});
        EXPECT_EQ(gui_->getModeFromPosition(&target_, QPoint(2, 2), false), mode);
    }
    // A click on the face takes its orientation.
    target_.setPicks(QPoint(2, 2), {3});
    QMouseEvent click(QEvent::MouseButtonPress, QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    EXPECT_TRUE(gui_->mousePressEvent(&target_, &click));
    expectNear(gui_->getNormal(), DVect3(1, 0, 0));
    // The press alone does the work and leaves no drag open, so no release has to follow.
    EXPECT_EQ(gui_->getMode(), 0);
}

TEST_F(Orientation, WheelSizeIsSharedAndKeptInItsLimits)
{
    GuiRangeElementOrientation other(element_.get(), nullptr);
    const QPoint centre = windowOf(target_, view_.getViewCenter());
    const auto wheel = [&](QPoint at, int delta) {
        QWheelEvent e(QPointF{at}, QPointF{at}, QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        return gui_->wheelEvent(&target_, &e);
    };
    // Away from the widget the wheel is not taken, and the size stays as it was.
    EXPECT_FALSE(wheel(QPoint(1, 1), 120));
    EXPECT_EQ(GuiRangeElementOrientation::getSize(), 20);
    EXPECT_TRUE(wheel(centre, 120));
    // One notch of 120 forward makes the widget one step smaller.
    EXPECT_EQ(GuiRangeElementOrientation::getSize(), 19);
    // 200 notches back would lead from 19 to 219; the size stops at 100. The 200 forward below
    // would lead to -100 and stop at 1.
    EXPECT_TRUE(wheel(centre, -120 * 200));
    EXPECT_EQ(GuiRangeElementOrientation::getSize(), 100);
    EXPECT_TRUE(wheel(centre, 120 * 200));
    EXPECT_EQ(GuiRangeElementOrientation::getSize(), 1);
    // The other element draws at the same size.
    other.getModeFromPosition(&target_, centre, false);
    // The wheel turned over gui_ only, yet this editor follows: 10 * 1 / 100 = 0.1.
    EXPECT_DOUBLE_EQ(other.getRadius(), 0.1);
}

TEST_F(Orientation, DragsTurnTheNormalAndSetTheTolerance)
{
    const QPoint centre = windowOf(target_, view_.getViewCenter());
    const DVect3 n0 = gui_->getNormal();
    QSignalSpy regen(gui_.get(), &GuiRangeElement::regenerateRequired);
    // 5 * size_ pixels down: a quarter turn about the view's right axis.
    dragTo(*gui_, &target_, centre, {centre + QPoint(0, 50), centre + QPoint(0, 100)},
           Qt::NoModifier, false);
    // The normal changes during the drag, but the request to regenerate waits for the release and
    // then comes once.
    EXPECT_EQ(regen.count(), 0);
    const DVect3 turned = gui_->getNormal();
    EXPECT_NEAR(dot(turned, n0), 0.0, 1e-9);
    // A turn about the right axis leaves the component along that axis unchanged, which tells it
    // from a quarter turn about some other axis.
    EXPECT_NEAR(dot(turned, view_.getRight()), dot(n0, view_.getRight()), 1e-9);
    QMouseEvent up(QEvent::MouseButtonRelease, QPointF(centre + QPoint(0, 100)), Qt::LeftButton,
                   Qt::NoButton, Qt::NoModifier);
    gui_->mouseReleaseEvent(&target_, &up);
    EXPECT_EQ(regen.count(), 1);

    // Ctrl: about the axis into the screen, accumulating over the moves (two eighths of a turn
    // about the centre make a quarter, as one move there does).
    gui_->setNormal(DVect3(1, 1, 1));
    // Three points about 40 pixels from the centre, at 0, 45 and 90 degrees around it.
    const QPoint a = centre + QPoint(40, 0), b = centre + QPoint(28, 28),
                 c = centre + QPoint(0, 40);
    dragTo(*gui_, &target_, a, {b, c}, Qt::ControlModifier);
    const DVect3 stepped = gui_->getNormal();
    gui_->setNormal(DVect3(1, 1, 1));
    dragTo(*gui_, &target_, a, {c}, Qt::ControlModifier);
    // The points are whole pixels, hence the wide tolerance.
    expectNear(stepped, gui_->getNormal(), 0.02);
    // Two drags that did nothing would agree as well, so this makes sure the normal really moved.
    EXPECT_GT((stepped - Orientation3(DVect3(1, 1, 1)).getNormal()).mag(), 0.1);

    // The handle follows the pick ray to the plane of the normal.
    gui_->calculateDefault(nullptr, nullptr, false);
    gui_->getModeFromPosition(&target_, centre, false);
    const QPoint handle = windowOf(target_, gui_->getTolPosition());
    const DVect3 n = gui_->getNormal();
    const DVect3 p = cross(n, view_.getForward()).unit();
    // A point in the plane of the normal, one widget radius from the centre.
    const DVect3 far = gui_->getCenter() + p * 2.0;
    dragTo(*gui_, &target_, handle, {windowOf(target_, far)});
    // In the plane of the normal every point is a right angle away from it.
    EXPECT_NEAR(gui_->getTolerance(), 90.0, 1.0);

    // An abort puts orientation and tolerance back.
    gui_->setTolerance(20.0);
    const DVect3 before = gui_->getNormal();
    dragTo(*gui_, &target_, centre, {centre + QPoint(30, 0)}, Qt::NoModifier, false);
    // Without a visible change before the abort, the comparison after it would prove nothing.
    EXPECT_GT((gui_->getNormal() - before).mag(), 0.1);
    EXPECT_TRUE(gui_->abortInteraction(&target_));
    expectNear(gui_->getNormal(), before);
    EXPECT_NEAR(gui_->getTolerance(), 20.0, 1e-9);
}

TEST_F(Orientation, CapBandsFollowTheTolerance)
{
    // One band for every 6 degrees, 90 / 6 = 15 and 180 / 6 = 30, but at least one, so that a zero
    // tolerance still draws something.
    for (auto [tolerance, bands] : {std::pair{0.0, 1}, std::pair{90.0, 15}, std::pair{180.0, 30}}) {
        SCOPED_TRACE(tolerance);
        gui_->setTolerance(tolerance);
        // The log collects over calls; clearing it keeps the counts below to a single render.
        target_.clearLog();
        gui_->interactiveRender(&target_);
        // The cap is the largest quad primitive (the handle is drawn with quads too).
        size_t quads = 0;
        for (const auto& prim : target_.primitives())
            if (prim.object_ == RenderTarget::QuadsObject)
                quads = std::max(quads, prim.vertices_.size() / 4);
        // Each band is a ring of 30 quads, so the three cases expect 30, 450 and 900.
        EXPECT_EQ(quads, size_t(30 * bands));
        EXPECT_EQ(target_.count("renderControlPoint"), 1);
    }
}

TEST_F(Orientation, InertOnceTheEngineElementIsGone)
{
    // Destroys the engine element while the editor still exists. From here on ireo_ dangles, so
    // the test goes through gui_ alone.
    element_.reset();
    const QPoint centre = windowOf(target_, view_.getViewCenter());
    // The same spot gives mode 18 while the element lives.
    EXPECT_EQ(gui_->getModeFromPosition(&target_, centre, false), 0);
    target_.clearLog();
    gui_->interactiveRender(&target_);
    EXPECT_TRUE(target_.primitives().empty());
    QWheelEvent e(QPointF{centre}, QPointF{centre}, QPoint(), QPoint(0, 120), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    EXPECT_FALSE(gui_->wheelEvent(&target_, &e));
    EXPECT_EQ(GuiRangeElementOrientation::getSize(), 20);
    gui_->setTolerance(40.0);
    gui_->setDip(30.0);
    gui_->calculateDefault(nullptr, nullptr, false);
    dragTo(*gui_, &target_, centre, {centre + QPoint(0, 30)});
    // The setters and the drag above had no effect: the accessors answer with fixed values, not
    // with the 30 and 40 passed in.
    EXPECT_EQ(gui_->getDip(), 0.0);
    EXPECT_EQ(gui_->getDipDirection(), 0.0);
    EXPECT_EQ(gui_->getNormal(), DVect3(0, 0, 1));
    EXPECT_EQ(gui_->getTolerance(), 10.0);
    QWidget parent;
    EXPECT_EQ(gui_->addControls(&parent).size(), 0);
}

TEST_F(Orientation, TheRegistryMakesItForEngineOrientationElements)
{
    GuiRangeElementRegistry registry;
    registry.addStandard();
    addInteractiveRangeElements(registry);
    const QStringList names = registry.getNames();
    // The position in the list is checked too: the entry comes directly after "Ellipse".
    EXPECT_EQ(names.indexOf(QStringLiteral("Orientation")),
              names.indexOf(QStringLiteral("Ellipse")) + 1);
    std::unique_ptr<GuiRangeElement> made(registry.create(element_.get(), nullptr));
    auto* editor = dynamic_cast<GuiRangeElementOrientation*>(made.get());
    // Ends the test here if the registry made some other type, as the lines below use the pointer.
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->getName(), QStringLiteral("Orientation"));
    // No defaults are calculated on this editor; the fixture already did that on the element they
    // share.
    EXPECT_NEAR(editor->getTolerance(), 10.0, 1e-12);
}

} // namespace
} // namespace guirangeelementorientation_test
