// The cut tools' base and registry, offscreen: per-plane setters and their signals, the origin,
// the base keyword through a real parser and its switch read back, the archive round trip, the
// rotation helper, the mode at the pick-radius boundary in a 640-pixel window, and the registry's
// order, look-ups and clones.
#include "guilib/src/cutplaneobjecttype.h"
#include "guilib/src/cutplanetype.h"
#include "guilib/tests/plotpagetesting.h"
#include "viewshape/src/cutplaneobject.h"

#include "viewframe/src/attributewidget.h"
#include "base/src/quat.h"
#include "viewframe/src/legendbase.h"
#include "viewframe/src/rendertargetrecord.h"
#include "viewframe/src/view.h"

#include "module/src/parse.h"
#include "shared/src/archivebuffer.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QWheelEvent>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <typeinfo>
#include <utility>
#include <vector>

using namespace kelvor3d;

namespace cutplanetools_test {

// Tools of the test: the base over a wedge and over one plane.
class WedgeTool : public CutPlaneObject {
public:
    // Hands the base a two-plane set with its default position, so the tests can use plane indices
    // 0 and 1.
    explicit WedgeTool(QObject* parent = nullptr) : CutPlaneObject(new CPWedge, parent) {}
    QString getTypeName() const override { return QStringLiteral("TestWedge"); }
    QString getKeyword() const override { return QStringLiteral("testwedge"); }
    // Copies no state on purpose: the result is a new tool of this class with default planes. The
    // registry test relies on that after it has changed the prototype.
    CutPlaneObject* clone(QObject* parent) const override { return new WedgeTool(parent); }
};

class PlaneTool : public CutPlaneObject {
public:
    explicit PlaneTool(QObject* parent = nullptr) : CutPlaneObject(new CPSimple, parent) {}
    QString getTypeName() const override { return QStringLiteral("TestPlane"); }
    QString getKeyword() const override { return QStringLiteral("testplane"); }
    CutPlaneObject* clone(QObject* parent) const override { return new PlaneTool(parent); }
};

// Feeds one command text to the tool and returns whether the tool took the word. A refused word
// must leave the tool as it was, which the callers check.
bool modifyText(CutPlaneObject& tool, const QString& text)
{
    Parse parse(kelvor::InputLine(text, QStringLiteral("Command Line"), 1, false, false));
    return tool.modify(parse);
}

// Radians per degree, pi / 180. The planes report their angles in radians while the tools' setters
// with "Deg" in the name take degrees.
constexpr double degree = 0.017453292519943295;

// One offscreen application for the suite (panels need widgets), made on first use.
void guiApplication()
{
    // Static, because QApplication keeps a reference to argc and uses argv for as long as it
    // lives. The application is not deleted, and the check for an instance makes repeated calls
    // harmless.
    static int argc = 1;
    static char name[] = "cutplanetools_test";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QApplication(argc, argv);
}

} // namespace cutplanetools_test

using namespace cutplanetools_test;

// Counts the notices step by step: each effective setter adds one "changed", so a normal, a dip
// and a dip direction give 3, an origin 4, and setting the same origin again leaves it at 4.
TEST(CutPlaneTools, SettersChangeTheirPlaneAndSignal)
{
    // QSignalSpy stores the signal's arguments as QVariants, so the type has to be registered
    // before the spy records an originChanged.
    qRegisterMetaType<DVect3>("DVect3");
    WedgeTool tool;
    QSignalSpy changed(&tool, &CutPlaneObject::changed);
    QSignalSpy origin(&tool, &CutPlaneObject::originChanged);

    tool.setNormal(1, DVect3(0, 0, 2));
    EXPECT_EQ(tool.plane()->getNormal(1), DVect3(0, 0, 1));
    // The plane keeps two forms of a normal: the unit vector for calculations and the vector as
    // the user gave it, here of length 2.
    EXPECT_EQ(tool.plane()->getNormalUser(1), DVect3(0, 0, 2));
    EXPECT_EQ(tool.plane()->getNormal(0), DVect3(1, 0, 0));
    EXPECT_EQ(changed.count(), 1);
    // The derived vectors follow the new normal.
    EXPECT_TRUE(tool.plane()->isVertexOnFrontside(CPVertex(DVect3(1, -1, 1))));
    // Both points have x = 1 and so lie in front of plane 0. Their z of 1 and -1 puts them on
    // different sides of the new normal (0,0,1), which shows that the front-side test uses it.
    EXPECT_FALSE(tool.plane()->isVertexOnFrontside(CPVertex(DVect3(1, 1, -1))));

    tool.setDipDeg(0, 30.0);
    tool.setDipDirectionDeg(0, 90.0);
    EXPECT_NEAR(tool.plane()->getDip(0), 30.0 * degree, 1e-12);
    EXPECT_NEAR(tool.plane()->getDipDirection(0), 90.0 * degree, 1e-12);
    const DVect3 n = tool.plane()->getNormal(0);
    // The normal leans from the z axis by the dip, towards the dip direction, and a direction of
    // 90 degrees is +x. With a dip of 30 this gives x = sin 30 = 0.5 and z = cos 30, about 0.866.
    EXPECT_NEAR(n.x(), std::sin(30.0 * degree), 1e-12);
    EXPECT_NEAR(n.z(), std::cos(30.0 * degree), 1e-12);
    EXPECT_EQ(changed.count(), 3);

    tool.setOrigin(DVect3(1, 2, 3));
    ASSERT_EQ(origin.count(), 1);
    EXPECT_EQ(origin.at(0).at(0).value<DVect3>(), DVect3(1, 2, 3));
    EXPECT_EQ(changed.count(), 4);
    tool.setOrigin(DVect3(1, 2, 3)); // no change, no signal
    EXPECT_EQ(origin.count(), 1);
    EXPECT_EQ(changed.count(), 4);

    // Asks for a redraw without changing the plane, so it emits "changed" even though there is
    // nothing new to store.
    tool.renderRequired();
    EXPECT_EQ(changed.count(), 5);
}

// The cases share one tool. The second shows that the keyword may be shortened and written in
// capitals; the last two are refused, so their expected origin is still that of the second.
TEST(CutPlaneTools, OriginKeywordSwitchAndArchive)
{
    PlaneTool tool;
    struct Case {
        const char* text;
        bool taken;
        DVect3 origin;
    };
    const Case cases[] = {
        {"origin (1,2,3)", true, DVect3(1, 2, 3)},
        {"ORIG (0.5,-2,1e3)", true, DVect3(0.5, -2, 1e3)},
        {"normal (1,0,0)", false, DVect3(0.5, -2, 1e3)},
        {"center (4,4,4)", false, DVect3(0.5, -2, 1e3)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(modifyText(tool, QString::fromLatin1(c.text)), c.taken) << c.text;
        EXPECT_EQ(tool.plane()->getOrigin(), c.origin) << c.text;
    }

    // Values with a fraction, a sign and an exponent, so that the text written by the switch has
    // to use forms that the parser can read back. They have few digits, which is why the
    // comparison below may be exact.
    tool.setOrigin(DVect3(0.1, -2.5, 1e-7));
    const QStringList switches = tool.getCommandSwitches();
    ASSERT_EQ(switches.size(), 1);
    EXPECT_EQ(switches[0], QStringLiteral("origin (0.1,-2.5,1e-07)"));
    PlaneTool fresh;
    EXPECT_TRUE(modifyText(fresh, switches[0]));
    EXPECT_EQ(fresh.plane()->getOrigin(), tool.plane()->getOrigin());

    qRegisterMetaType<DVect3>("DVect3");
    PlaneTool restored;
    QSignalSpy origin(&restored, &CutPlaneObject::originChanged);
    ASSERT_TRUE(kelvor::restoreFromBuffer(kelvor::saveToBuffer(tool), restored, false));
    EXPECT_EQ(restored.plane()->getOrigin(), tool.plane()->getOrigin());
    // Restoring goes through the tool's notice, once, so that widgets and views connected to it
    // learn of the loaded origin.
    EXPECT_EQ(origin.count(), 1);
}

TEST(CutPlaneTools, RotationHelperTurnsAboutTheRotationVector)
{
    PlaneTool tool;
    // atan(1) is pi / 4, so this is pi / 2, a quarter turn.
    const double quarter = 2.0 * std::atan(1.0);
    struct Case {
        DVect3 angle;
        DVect3 v;
        DVect3 expected;
    };
    const Case cases[] = {
        {DVect3(0, 0, quarter), DVect3(1, 0, 0), DVect3(0, 1, 0)}, // right-handed about z
        {DVect3(0, 0, -quarter), DVect3(1, 0, 0), DVect3(0, -1, 0)},
        {DVect3(quarter, 0, 0), DVect3(0, 2, 0), DVect3(0, 0, 2)},    // the length is kept
        {DVect3(), DVect3(3, 4, 5), DVect3(3, 4, 5)},                 // no rotation
        {DVect3(0, 0, 2 * quarter), DVect3(0, 0, 7), DVect3(0, 0, 7)} // along the axis
    };
    for (const Case& c : cases) {
        // The rotation vector holds the axis as its direction and the angle as its length. A zero
        // vector has no axis and must return the input unchanged. The target may be null here.
        const DVect3 got = tool.rotateAbout(nullptr, c.angle, c.v);
        EXPECT_LT((got - c.expected).mag(), 1e-12) << got.x() << " " << got.y() << " " << got.z();
    }
}

// Mode 1 is inside the pick circle round the origin's image and 18 outside. At width 640, (7,7) is
// 9.9 pixels away and inside, while (8,7) at 10.6 is outside. At 650 the quotient is 10.16, but
// (-10,1) at 10.05 still counts as outside, so the radius is cut to whole pixels. At 704 it is 11,
// and (10,1) is inside.
TEST(CutPlaneTools, ModeAtThePickRadius)
{
    guiApplication();
    // The pick radius is the window width / 64 in whole pixels (10 for 640 and 650, 11 for
    // 704); offsets stay clear of the circle by more than rounding.
    struct Case {
        int width;
        QPoint offset;
        int mode;
    };
    const Case cases[] = {
        {640, QPoint(0, 0), 1},  {640, QPoint(7, 7), 1},     {640, QPoint(-9, -4), 1},
        {640, QPoint(0, 9), 1},  {640, QPoint(10, 1), 18},   {640, QPoint(0, -11), 18},
        {640, QPoint(8, 7), 18}, {640, QPoint(-200, 0), 18}, {650, QPoint(-10, 1), 18},
        {650, QPoint(7, 7), 1},  {704, QPoint(10, 1), 1},    {704, QPoint(11, 1), 18},
    };
    for (const Case& c : cases) {
        View view;
        view.setWindowSize(QSize(c.width, 480));
        RenderTargetRecord target(&view, QSize(c.width, 480));
        PlaneTool tool;
        // With the tool's origin in the view centre, its image is far from the window's edges, and
        // the offsets of the cases can be given relative to one pixel.
        tool.setOrigin(view.getViewCenter());
        const DVect3 w = target.realToWindow(tool.plane()->getOrigin());
        const QPoint image(int(std::lround(w.x())), int(std::lround(w.y())));
        // The view centre falls on a pixel, to far less than the offsets leave clear.
        ASSERT_LT(std::hypot(w.x() - image.x(), w.y() - image.y()), 1e-6);
        const QPoint pos = image + c.offset;
        // Used in the failure message alone; the expected mode comes from the table.
        const double d = std::hypot(pos.x() - w.x(), pos.y() - w.y());
        EXPECT_EQ(tool.getModeFromPosition(&target, pos, false), c.mode)
            << c.width << ": " << c.offset.x() << "," << c.offset.y() << " at " << d;
    }
    PlaneTool tool;
    const QPoint image;
    // Without a target there is no projection to measure in, and the answer is mode 0, meaning no
    // interaction.
    EXPECT_EQ(tool.getModeFromPosition(nullptr, image, false), 0);
}

TEST(CutPlaneTools, RegistryKeepsOrderAndFindsByNameOrKeyword)
{
    // The registry's constructor sets the global pointer and its destructor clears it. This line
    // also fails if an earlier test left a registry behind.
    EXPECT_EQ(CutPlaneRegistry::global_, nullptr);
    {
        CutPlaneRegistry registry;
        EXPECT_EQ(CutPlaneRegistry::global_, &registry);
        // The tools are made with the registry as parent, so QObject ownership deletes them with
        // it at the end of the block.
        auto* plane = new PlaneTool(&registry);
        auto* wedge = new WedgeTool(&registry);
        registry.registerCutPlane(plane, true);
        registry.registerCutPlane(wedge, false);
        EXPECT_EQ(registry.size(), 2);
        EXPECT_EQ(registry.get(0), plane);
        EXPECT_EQ(registry.get(1), wedge);
        // An index past the end or below zero gives null rather than reading outside the list.
        EXPECT_EQ(registry.get(2), nullptr);
        EXPECT_EQ(registry.get(-1), nullptr);
        EXPECT_EQ(registry.getDefault(), plane);
        struct Find {
            const char* text;
            CutPlaneObject* byName;
            CutPlaneObject* byKeyword;
        };
        // Both look-ups ignore case but need the whole word: "Plane" and "wedge" are parts of
        // registered names and still find nothing, as does an empty text.
        const Find finds[] = {{"TestWedge", wedge, wedge}, {"testwedge", wedge, wedge},
                              {"TESTPLANE", plane, plane}, {"Plane", nullptr, nullptr},
                              {"wedge", nullptr, nullptr}, {"", nullptr, nullptr}};
        for (const Find& f : finds) {
            EXPECT_EQ(registry.find(QString::fromLatin1(f.text)), f.byName) << f.text;
            EXPECT_EQ(registry.findKeyword(QString::fromLatin1(f.text)), f.byKeyword) << f.text;
        }

        // A clone is a default tool of the prototype's class, whatever the prototype's state.
        wedge->setNormal(0, DVect3(0, 0, 1));
        wedge->setOrigin(DVect3(5, 5, 5));
        QObject owner;
        // The clone has both a parent and a unique_ptr. That is no double deletion: a QObject
        // removes itself from its parent when it is destroyed, and the pointer is released before
        // the parent goes.
        std::unique_ptr<CutPlaneObject> made(registry.create(QStringLiteral("testWEDGE"), &owner));
        ASSERT_NE(made, nullptr);
        EXPECT_NE(dynamic_cast<WedgeTool*>(made.get()), nullptr);
        EXPECT_EQ(made->parent(), &owner);
        EXPECT_EQ(made->plane()->getNormal(0), DVect3(1, 0, 0));
        EXPECT_EQ(made->plane()->getOrigin(), DVect3());
        EXPECT_EQ(registry.create(QStringLiteral("Octant"), &owner), nullptr);
        made.reset();
    }
    EXPECT_EQ(CutPlaneRegistry::global_, nullptr);
}

// ---------------------------------------------------------------- the plane tool

namespace cutplanetools_test {

// The plane tool's signals as "name value" lines, in order.
class Recorder {
public:
    // Turns each signal into a line at the moment it is emitted, so the list shows the order
    // across different signals and not just how often each one came.
    explicit Recorder(CutPlaneObjectSimple& tool)
    {
        // The numbers are formatted with up to six significant digits, hence texts such as
        // 0.866025 in the expected lines.
        auto vec = [](const DVect& v) {
            return QStringLiteral("(%1,%2,%3)").arg(v.x()).arg(v.y()).arg(v.z());
        };
        QObject::connect(&tool, &CutPlaneObjectSimple::normalChanged, &context_,
                         [this, vec](const DVect& v) { lines_ << "normal " + vec(v); });
        QObject::connect(&tool, &CutPlaneObjectSimple::dipChangedDeg, &context_,
                         [this](const double& d) { lines_ << QStringLiteral("dip %1").arg(d); });
        QObject::connect(&tool, &CutPlaneObjectSimple::dipDirectionChangedDeg, &context_,
                         [this](const double& d) { lines_ << QStringLiteral("dd %1").arg(d); });
        QObject::connect(&tool, &CutPlaneObjectSimple::normalIncrementChanged, &context_,
                         [this](const double& d) { lines_ << QStringLiteral("inc %1").arg(d); });
        QObject::connect(&tool, &CutPlaneObjectSimple::normalIncrementAutoChanged, &context_,
                         [this](bool b) { lines_ << QStringLiteral("auto %1").arg(b); });
        QObject::connect(&tool, &CutPlaneObjectSimple::normalIncrementTargetChanged, &context_,
                         [this](const double& d) { lines_ << QStringLiteral("target %1").arg(d); });
        QObject::connect(&tool, &CutPlaneObject::changed, &context_,
                         [this] { lines_ << QStringLiteral("changed"); });
    }
    // Returns the lines and leaves the list empty, so that each case sees just its own signals.
    QStringList take() { return std::exchange(lines_, {}); }

private:
    // The receiver of the connections. They end when the recorder is destroyed, so the lambdas
    // cannot write into a list that is gone, even if the tool lives longer.
    QObject context_;
    QStringList lines_;
};

// The delta is the vertical angle in Qt's units, where 120 is one notch of a common wheel.
QWheelEvent wheel(int delta, bool ctrl)
{
    return QWheelEvent(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, delta), Qt::NoButton,
                       ctrl ? Qt::ControlModifier : Qt::NoModifier, Qt::NoScrollPhase, false);
}

} // namespace cutplanetools_test

// The cases form one sequence, each starting from the state the last one left, so new ones cannot
// be put in between freely. From the normal (0,2,0), which is dip 90 and direction 0, a dip of 30
// gives (0, sin 30, cos 30), and a direction of 90 then turns the horizontal part to x.
TEST(CutPlaneTools, PlaneToolSettersSignalInOrderAndOnlyOnChange)
{
    CutPlaneObjectSimple tool;
    Recorder rec(tool);
    struct Case {
        const char* name;
        std::function<void()> action;
        QStringList lines;
    };
    const std::vector<Case> cases = {
        {"a new normal",
         [&] { tool.setNormal(DVect3(0, 2, 0)); },
         {"changed", "normal (0,2,0)", "dip 90", "dd 0"}},
        {"the same user normal", [&] { tool.setNormal(DVect3(0, 2, 0)); }, {}},
        {"a dip", [&] { tool.setDipDeg(30.0); }, {"changed", "normal (0,0.5,0.866025)", "dip 30"}},
        {"the same dip", [&] { tool.setDipDeg(30.0); }, {}},
        {"a dip direction",
         [&] { tool.setDipDirectionDeg(90.0); },
         {"changed", "normal (0.5,0,0.866025)", "dd 90"}},
        {"the same dip direction", [&] { tool.setDipDirectionDeg(90.0); }, {}},
        // With automatic on, even the current increment switches it off.
        {"the current increment while automatic",
         [&] { tool.setNormalIncrement(0.0); },
         {"auto 0", "inc 0"}},
        {"the same increment", [&] { tool.setNormalIncrement(0.0); }, {}},
        {"an increment", [&] { tool.setNormalIncrement(2.5); }, {"inc 2.5"}},
        {"automatic on", [&] { tool.setNormalIncrementAuto(true); }, {"auto 1"}},
        {"automatic on again", [&] { tool.setNormalIncrementAuto(true); }, {}},
        {"a target", [&] { tool.setNormalIncrementTarget(0.1); }, {"target 0.1", "changed"}},
        {"the same target", [&] { tool.setNormalIncrementTarget(0.1); }, {}},
    };
    for (const Case& c : cases) {
        c.action();
        EXPECT_EQ(rec.take(), c.lines) << c.name;
    }
    EXPECT_NEAR(tool.plane()->getDip(0), 30.0 * degree, 1e-12);
    EXPECT_NEAR(tool.plane()->getDipDirection(0), 90.0 * degree, 1e-12);
}

TEST(CutPlaneTools, PlaneToolIncrementWheelAndKeys)
{
    guiApplication();
    View view;
    view.setWindowSize(QSize(640, 480));
    view.setViewRadius(40.0);
    RenderTargetRecord target(&view, QSize(640, 480));
    CutPlaneObjectSimple tool;
    // The length 3 must not matter. Were the step taken along the user normal, an increment of 2
    // would move the origin by 6.
    tool.setNormal(DVect3(0, 0, 3)); // a step moves the origin along the unit normal
    Recorder rec(tool);
    // A lambda, so that each check reads the present origin. As the normal is the z axis, z alone
    // shows the movement.
    auto z = [&] { return tool.plane()->getOrigin().z(); };

    // A new tool's increment is 0: the buttons move nothing until a render computes it.
    tool.incrementNormalPos();
    EXPECT_EQ(z(), 0.0);
    // Drawing applies the automatic rule: the increment becomes the view radius times the target
    // fraction, and is signalled when it differs from the old value.
    tool.interactiveRender(&target);
    EXPECT_DOUBLE_EQ(tool.getNormalIncrement(), 2.0); // 40 x 0.05
    EXPECT_EQ(rec.take(), QStringList{"inc 2"});
    tool.interactiveRender(&target); // unchanged: no signal
    EXPECT_EQ(rec.take(), QStringList{});

    struct Step {
        int delta;
        bool ctrl;
        double z; // after the event
    };
    // Wheel deltas add up to whole notches of 120 and the rest is kept with its sign. After one
    // step -250 gives two steps back and leaves -10, to which 130 adds up to exactly one step. The
    // z values are absolute positions, not differences.
    const Step steps[] = {
        {60, true, 0.0},    // the first half notch waits
        {60, false, 0.0},   // without Ctrl the base has it, the count is untouched
        {60, true, 2.0},    // 120: one step
        {-250, true, -2.0}, // -250: two steps back, -10 left
        {130, true, 0.0},   // -10 + 130 = 120: one step
        {119, true, 0.0},   // 119 waits
        {-238, true, 0.0},  // -119 waits
        {-1, true, -2.0},   // -120: one step back
    };
    for (const Step& s : steps) {
        QWheelEvent e = wheel(s.delta, s.ctrl);
        // The return value tells whether the tool used the event. Without Ctrl it is false, so the
        // wheel stays free for the view.
        EXPECT_EQ(tool.wheelEvent(&target, &e), s.ctrl) << s.delta;
        EXPECT_DOUBLE_EQ(z(), s.z) << s.delta;
    }

    // Keys run the automatic rule first; other keys go to the base.
    view.setViewRadius(100.0);
    QKeyEvent up(QEvent::KeyPress, Qt::Key_PageUp, Qt::NoModifier);
    // No drawing happens between the change of the radius and the key, so the key handler itself
    // has to refresh the increment: 100 x 0.05 = 5. The origin goes from -2 to 3.
    EXPECT_TRUE(tool.keyPressEvent(&target, &up));
    EXPECT_DOUBLE_EQ(tool.getNormalIncrement(), 5.0);
    EXPECT_DOUBLE_EQ(z(), 3.0);
    QKeyEvent down(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
    EXPECT_TRUE(tool.keyPressEvent(&target, &down));
    EXPECT_DOUBLE_EQ(z(), -2.0);
    QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    EXPECT_FALSE(tool.keyPressEvent(&target, &other));
    EXPECT_DOUBLE_EQ(z(), -2.0);

    // A typed increment switches automatic off and then holds against the view.
    tool.setNormalIncrement(0.5);
    view.setViewRadius(10.0);
    tool.interactiveRender(&target);
    EXPECT_DOUBLE_EQ(tool.getNormalIncrement(), 0.5);
    // One step of 0.5 back from -2 gives -2.5, and the two steps forward below end at -1.5.
    tool.incrementNormalNeg();
    EXPECT_DOUBLE_EQ(z(), -2.5);
    tool.incrementNormalPos();
    tool.incrementNormalPos();
    EXPECT_DOUBLE_EQ(z(), -1.5);
}

TEST(CutPlaneTools, PlaneToolWordsSwitchesAndArchive)
{
    CutPlaneObjectSimple tool;
    Recorder rec(tool);
    struct Case {
        const char* text;
        bool taken;
        QStringList lines;
    };
    // Setting the origin gives one line because the recorder listens to "changed" and not to
    // originChanged. The refused words must leave no line at all, which shows that they did not
    // touch the plane before they were turned down.
    const Case cases[] = {
        {"normal (0,0,2)", true, {"changed", "normal (0,0,2)", "dip 0", "dd 0"}},
        // The dip before the dip direction, each with its own signals.
        {"orientation (30,90)",
         true,
         {"changed", "normal (0,0.5,0.866025)", "dip 30", "changed", "normal (0.5,0,0.866025)",
          "dd 90"}},
        {"origin (1,2,3)", true, {"changed"}},
        {"wedge", false, {}},
        {"increment 3", false, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(modifyText(tool, QString::fromLatin1(c.text)), c.taken) << c.text;
        QStringList lines = rec.take();
        EXPECT_EQ(lines, c.lines) << c.text << ": " << lines.join("; ").toStdString();
    }

    // A normal that is not of unit length and has a negative part. The directions are compared
    // after normalising, with a tolerance for the last rounding.
    tool.setNormal(DVect3(1, -2, 0.5));
    const QStringList switches = tool.getCommandSwitches();
    ASSERT_EQ(switches.size(), 2);
    EXPECT_EQ(switches[0], QStringLiteral("origin (1,2,3)"));
    CutPlaneObjectSimple fresh;
    for (const QString& s : switches)
        EXPECT_TRUE(modifyText(fresh, s)) << s.toStdString();
    EXPECT_LT((fresh.plane()->getNormal(0) - tool.plane()->getNormal(0)).mag(), 1e-15);
    EXPECT_EQ(fresh.plane()->getOrigin(), tool.plane()->getOrigin());

    // Automatic on is restored as on, with the stored increment until the next recompute.
    struct Saved {
        bool automatic;
        double increment;
    };
    // The automatic tool has not been drawn, so its stored increment is still 0. The other holds a
    // typed value, which has to come back together with the switched-off automatic.
    for (const Saved& s : {Saved{true, 0.0}, Saved{false, 4.0}}) {
        CutPlaneObjectSimple source;
        source.setNormal(DVect3(0, 1, 1));
        source.setOrigin(DVect3(-1, 0, 5));
        source.setNormalIncrementTarget(0.2);
        // Called for the manual case alone, since setNormalIncrement() switches automatic off even
        // when the value is the current one.
        if (!s.automatic)
            source.setNormalIncrement(s.increment);
        CutPlaneObjectSimple restored;
        ASSERT_TRUE(kelvor::restoreFromBuffer(kelvor::saveToBuffer(source), restored, false));
        EXPECT_EQ(restored.plane()->getNormalUser(0), DVect3(0, 1, 1));
        EXPECT_EQ(restored.plane()->getOrigin(), DVect3(-1, 0, 5));
        EXPECT_EQ(restored.getNormalIncrementAuto(), s.automatic);
        EXPECT_EQ(restored.getNormalIncrement(), s.increment);
        EXPECT_EQ(restored.getNormalIncrementTarget(), 0.2);
    }
}

TEST(CutPlaneTools, PlaneToolIdentityDragAndMessages)
{
    guiApplication();
    CutPlaneObjectSimple tool;
    EXPECT_EQ(tool.getTypeName(), QStringLiteral("Plane"));
    EXPECT_EQ(tool.getKeyword(), QStringLiteral("plane"));
    tool.setNormal(DVect3(1, 0, 0));
    tool.setOrigin(DVect3(4, 4, 4));
    tool.setNormalIncrement(7.0);
    std::unique_ptr<CutPlaneObject> copy(tool.clone(nullptr));
    auto* plane = dynamic_cast<CutPlaneObjectSimple*>(copy.get());
    ASSERT_NE(plane, nullptr);
    // Compared with a new CPSimple instead of a fixed vector, so the test asks for the class's
    // default and does not repeat what that default is.
    EXPECT_EQ(plane->plane()->getNormal(0), CPSimple().getNormal(0));
    EXPECT_EQ(plane->plane()->getOrigin(), DVect3());
    EXPECT_TRUE(plane->getNormalIncrementAuto());

    // Each rotation step turns the normal held at the start; abort puts normal and origin back.
    const double quarter = 2.0 * std::atan(1.0);
    // Stores the normal and the origin as the start of the interaction. The rotation steps and the
    // abort both work from this copy, so it must come before them.
    tool.interactiveStart(nullptr, Qt::LeftButton, Qt::NoModifier);
    tool.rotateAbout(nullptr, DVect3(0, 0, quarter));
    EXPECT_LT((tool.plane()->getNormal(0) - DVect3(0, 1, 0)).mag(), 1e-12);
    tool.rotateAbout(nullptr, DVect3(0, 0, quarter));
    // The same quarter turn again gives the same normal (0,1,0). Were the steps to add up, the
    // second would give (-1,0,0). A drag therefore passes the whole rotation since the press each
    // time.
    EXPECT_LT((tool.plane()->getNormal(0) - DVect3(0, 1, 0)).mag(), 1e-12);
    // Moves the origin during the interaction as well, so that the abort has more than the normal
    // to put back.
    tool.setOrigin(DVect3(9, 9, 9));
    tool.interactiveAbort(nullptr);
    EXPECT_EQ(tool.plane()->getNormal(0), DVect3(1, 0, 0));
    EXPECT_EQ(tool.plane()->getOrigin(), DVect3(4, 4, 4));

    EXPECT_EQ(tool.getInteractiveMessage(nullptr, 1),
              QStringLiteral("Left Drag: Move Cut; Ctrl+Left Drag: Move Cut Normal; Ctrl+Wheel: "
                             "Move Cut Normal; PgUp/PgDn:  Move Cut Normal"));
    EXPECT_EQ(tool.getInteractiveMessage(nullptr, 18),
              QStringLiteral("Left Drag: 3D Rotate Cut; Ctrl+Left Drag: 2D Rotate Cut; "
                             "Ctrl+Wheel: Move Cut Normal; PgUp/PgDn:  Move Cut Normal"));
    // A mode the tool has no text for is passed on to the base class, so the expected text is
    // taken from a plain InteractiveTarget.
    EXPECT_EQ(tool.getInteractiveMessage(nullptr, 16),
              InteractiveTarget().getInteractiveMessage(nullptr, 16));
}

TEST(CutPlaneTools, StartUpRegistryAndCarrierFactory)
{
    {
        QObject window;
        // Creates the registry as a child of the window, fills it with the three tools and makes
        // the first one the default. CutPlaneInformation::tool() below gets its tools from it.
        CutPlaneRegistry* registry = createCutPlaneTools(&window);
        ASSERT_EQ(CutPlaneRegistry::global_, registry);
        EXPECT_EQ(registry->parent(), &window);
        ASSERT_EQ(registry->size(), 3);
        EXPECT_NE(dynamic_cast<CutPlaneObjectSimple*>(registry->get(0)), nullptr);
        EXPECT_NE(dynamic_cast<CutPlaneObjectWedge*>(registry->get(1)), nullptr);
        EXPECT_NE(dynamic_cast<CutPlaneObjectOctant*>(registry->get(2)), nullptr);
        EXPECT_EQ(registry->getDefault(), registry->get(0));
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(registry->get(i)->parent(), registry);
        EXPECT_EQ(registry->findKeyword(QStringLiteral("PLANE")), registry->get(0));
        EXPECT_EQ(registry->findKeyword(QStringLiteral("Wedge")), registry->get(1));
        EXPECT_EQ(registry->find(QStringLiteral("octant")), registry->get(2));

        struct Case {
            const char* cutType;
            int prototype; // -1: no tool
        };
        for (const Case& c : {Case{"Plane", 0}, Case{"plane", 0}, Case{"Wedge", 1},
                              Case{"Octant", 2}, Case{"Cylinder", -1}}) {
            CutPlaneInformation info;
            info.setCutType(QString::fromLatin1(c.cutType));
            ICutPlaneTool* tool = info.tool();
            EXPECT_EQ(tool != nullptr, c.prototype >= 0) << c.cutType;
            if (!tool)
                continue;
            // A cross cast from the interface that CutPlaneInformation knows to the tool's class.
            // It needs the run-time type, as the interface pointer alone does not lead there.
            auto* object = dynamic_cast<CutPlaneObject*>(tool);
            ASSERT_NE(object, nullptr);
            const CutPlaneObject* prototype = registry->get(c.prototype);
            EXPECT_NE(object, prototype); // a clone, not the prototype
            EXPECT_EQ(typeid(*object), typeid(*prototype)) << c.cutType;
            EXPECT_EQ(info.plane(), object->plane());
            EXPECT_EQ(info.target(), static_cast<InteractiveTarget*>(object));
            // What lies in front of the default planes is visible.
            DVect3 inside;
            // The tool at index 0 has one plane, the wedge two and the octant three, so the
            // prototype's index is also the last plane's. The default normals are at right angles,
            // so their sum lies in front of each of them, and its negative behind.
            for (int i = 0; i <= c.prototype; ++i)
                inside += object->plane()->getNormal(i);
            // The visibility answers below are about an active cut, so it is switched on before
            // the points are asked for.
            info.setActive(true);
            EXPECT_TRUE(info.isVisible(inside)) << c.cutType;
            EXPECT_FALSE(info.isVisible(-inside)) << c.cutType;
        }
    }
    // The registry goes with its parent; the factory then makes nothing.
    EXPECT_EQ(CutPlaneRegistry::global_, nullptr);
    CutPlaneInformation info;
    EXPECT_EQ(info.tool(), nullptr);
    // The factory is static and outlives this test. It is cleared so that later tests start
    // without one.
    CutPlaneInformation::setToolFactory(nullptr);
}

TEST(CutPlaneTools, PlaneToolLegendLinesFollowTheirCaptions)
{
    guiApplication();
    CutPlaneObjectSimple tool;
    // The numbers show the rounding of the legend: three decimals for origin and normal, so 0.0004
    // prints as 0.000, and one for the angles, so 247.56 becomes 247.6.
    tool.setOrigin(DVect3(1.25, -2, 0.0004));
    tool.setDipDeg(30.0);
    tool.setDipDirectionDeg(247.56);
    struct Case {
        bool normal;
        bool orientation;
        QStringList lines;
    };
    const QString origin = QStringLiteral("Origin: (1.250,-2.000,0.000)");
    const QString normal = QStringLiteral("Normal: (-0.462,-0.191,0.866)");
    const QString orientation = QStringLiteral("Orientation: (30.0,247.6)");
    // The origin line goes with the normal caption: with that caption off it is missing too, even
    // when the orientation is shown.
    const Case cases[] = {
        {true, true, {origin, normal, orientation}},
        {true, false, {origin, normal}},
        {false, true, {orientation}},
        {false, false, {}},
    };
    for (const Case& c : cases) {
        // The tool gives its captions out as const. The test changes them in place, as it has no
        // other object to set them on.
        const_cast<AttText&>(tool.getNormalCaption()).setBool(c.normal);
        const_cast<AttText&>(tool.getOrientationCaption()).setBool(c.orientation);
        // A new device for each case, as the recorded texts would otherwise add up.
        plottest::RecordingDevice device(QSize(400, 300));
        LegendBase legend;
        {
            // In a block of its own, so that the painter has finished on the device before the
            // recorded texts are read.
            QPainter painter(&device);
            tool.renderLegend(painter, &legend);
        }
        QStringList lines;
        for (const plottest::DrawnText& t : device.engine().texts_)
            lines << t.text;
        EXPECT_EQ(lines, c.lines) << lines.join(" | ").toStdString();
    }

    // The captions' words and switches, and their round trip through the archive.
    Parse parse(kelvor::InputLine(QStringLiteral("normal off orientation size 20"),
                                  QStringLiteral("Command Line"), 1, false, false));
    // One call reads the words of both captions: "off" belongs to the normal, and the word
    // "orientation" starts the next caption, whose size becomes 20.
    EXPECT_TRUE(tool.modifyLegend(parse));
    EXPECT_FALSE(tool.getNormalCaption().getBool());
    EXPECT_EQ(tool.getOrientationCaption().getSize(), 20);
    CutPlaneObjectSimple fresh;
    const QString words = tool.getLegendCommandSwitches().join(' ');
    Parse again(kelvor::InputLine(words, QStringLiteral("Command Line"), 1, false, false));
    EXPECT_TRUE(fresh.modifyLegend(again)) << words.toStdString();
    // Comparing the complete switch lists also covers caption settings that this test does not
    // name, so a setting that is written but not read back shows up.
    EXPECT_EQ(fresh.getLegendCommandSwitches(), tool.getLegendCommandSwitches());
    CutPlaneObjectSimple restored;
    ASSERT_TRUE(kelvor::restoreFromBuffer(kelvor::saveToBuffer(tool), restored, false));
    EXPECT_EQ(restored.getLegendCommandSwitches(), tool.getLegendCommandSwitches());
}

TEST(CutPlaneTools, PlaneToolPanels)
{
    guiApplication();
    CutPlaneObjectSimple tool;
    QWidget parent;
    // The order of the list is part of the test, because the panels are addressed by their index
    // below.
    const QList<QWidget*> panels = tool.addControls(&parent);
    QStringList titles;
    for (QWidget* w : panels)
        titles << qobject_cast<AttributeWidget*>(w)->getTitle();
    EXPECT_EQ(titles, (QStringList{"Snap Tool", "Normal", "Dip/DD", "Snap View", "Move Normal"}));
    auto* normal = qobject_cast<AttributeWidget*>(panels[1]);
    auto* dipdd = qobject_cast<AttributeWidget*>(panels[2]);
    auto* move = qobject_cast<AttributeWidget*>(panels[4]);
    ASSERT_TRUE(normal && dipdd && move);
    const QList<AttributeWidget*> inside = move->findChildren<AttributeWidget*>();
    // The Target panel is nested in Move Normal and does not appear in the list of panels, so it
    // has to be found as a child.
    ASSERT_EQ(inside.size(), 1);
    EXPECT_EQ(inside[0]->getTitle(), QStringLiteral("Target"));
    EXPECT_EQ(qobject_cast<AttributeWidget*>(panels[3])->getIndex(), 0);

    // Typing into an editor: within its bounds the value goes to the tool, outside it is put
    // back.
    auto type = [](DoubleEdit* edit, const char* text) {
        // setText() does not emit editingFinished, so the signal is sent by hand, as Enter or
        // leaving the field would do.
        edit->setText(QString::fromLatin1(text));
        Q_EMIT edit->editingFinished();
    };
    const QList<DoubleEdit*> angles = dipdd->findChildren<DoubleEdit*>();
    ASSERT_EQ(angles.size(), 2);
    struct Entry {
        int editor; // 0 dip, 1 dip direction
        const char* text;
        double dip, dd; // the tool's angles after it, degrees
    };
    // The bounds are -360 and 360, both included: "-360" is taken, "361" and "-360.5" are put
    // back. Each row starts from the last one's angles, and accepted values are kept as typed,
    // without being brought into the range 0 to 360.
    const Entry entries[] = {{0, "-360", -360, 0}, {0, "361", -360, 0},    {0, "45", 45, 0},
                             {1, "360", 45, 360},  {1, "-360.5", 45, 360}, {1, "120", 45, 120}};
    for (const Entry& e : entries) {
        type(angles[e.editor], e.text);
        EXPECT_NEAR(tool.plane()->getDip(0) / degree, e.dip, 1e-9) << e.text;
        EXPECT_NEAR(tool.plane()->getDipDirection(0) / degree, e.dd, 1e-9) << e.text;
    }
    // The tool's setters update the editors.
    tool.setDipDeg(12.5);
    // The other direction: a value set on the tool must reach the open editor, otherwise the panel
    // would show a stale angle.
    EXPECT_DOUBLE_EQ(angles[0]->getDouble(), 12.5);
    tool.setNormal(DVect3(0, 0, 4));
    EXPECT_EQ(normal->lastDVect()->getDVect(), DVect3(0, 0, 4));
    // A normal along z has a dip of 0, so setting the normal has to update the dip editor in the
    // other panel as well.
    EXPECT_DOUBLE_EQ(angles[0]->getDouble(), 0.0);
    Q_EMIT normal->lastDVect()->dvectChanged(DVect3(1, 1, 0));
    EXPECT_EQ(tool.plane()->getNormalUser(0), DVect3(1, 1, 0));

    // The increment editor is off while automatic is on, and typing into it is refused below 0.
    QCheckBox* automatic = move->lastBool();
    DoubleEdit* increment = move->lastDouble();
    ASSERT_TRUE(automatic && increment);
    EXPECT_TRUE(automatic->isChecked());
    EXPECT_FALSE(increment->isEnabled());
    automatic->setChecked(false);
    EXPECT_FALSE(tool.getNormalIncrementAuto());
    EXPECT_TRUE(increment->isEnabled());
    type(increment, "-1");
    // The value is still the 0 of a new tool, which shows that switching automatic off did not
    // change the increment and that -1 was put back.
    EXPECT_EQ(tool.getNormalIncrement(), 0.0);
    type(increment, "2.5");
    EXPECT_EQ(tool.getNormalIncrement(), 2.5);
    tool.setNormalIncrementAuto(true);
    // Changing the tool from outside has to move the check box and lock the editor, just as a
    // click on the box does.
    EXPECT_TRUE(automatic->isChecked());
    EXPECT_FALSE(increment->isEnabled());
    DoubleEdit* target = inside[0]->lastDouble();
    type(target, "0.25");
    EXPECT_EQ(tool.getNormalIncrementTarget(), 0.25);

    // The nudge buttons move the origin by the increment along the normal.
    tool.setNormal(DVect3(0, 0, 1));
    tool.setNormalIncrement(2.0);
    const QList<QAbstractButton*> buttons = move->findChildren<QAbstractButton*>();
    QAbstractButton* left = nullptr;
    QAbstractButton* right = nullptr;
    // The two buttons are told apart by the start of their tool tips, so a change of those texts
    // makes the assertion below fail.
    for (QAbstractButton* b : buttons) {
        if (b->toolTip().startsWith(QStringLiteral("Move origin in negative")))
            left = b;
        else if (b->toolTip().startsWith(QStringLiteral("Move origin in normal")))
            right = b;
    }
    ASSERT_TRUE(left && right);
    right->click();
    right->click();
    left->click();
    // Two steps forward and one back with an increment of 2: 2 + 2 - 2 = 2 along z.
    EXPECT_EQ(tool.plane()->getOrigin(), DVect3(0, 0, 2));
}

TEST(CutPlaneTools, SnapToolAndViewUseTheLastView)
{
    guiApplication();
    CutPlaneObjectSimple tool;
    tool.setNormal(DVect3(1, 2, 2));
    // Before any drawing there is no view: nothing happens.
    tool.emitInitTool(0);
    tool.emitSnapToNormal(0);
    EXPECT_EQ(tool.plane()->getNormalUser(0), DVect3(1, 2, 2));

    View view;
    view.setWindowSize(QSize(320, 240));
    view.setViewCenter(DVect3(3, -1, 2));
    // The eye is placed 10 units from the centre, looking along +y. That distance is checked after
    // each snap, as turning the view must not bring it nearer.
    ASSERT_TRUE(view.setEyePosition(DVect3(3, -1, 2) + DVect3(0, -10, 0)));
    RenderTargetRecord target(&view, QSize(320, 240));
    // Drawing is how the tool learns which view it is shown in. The two snap commands use that
    // view, so they have no effect before this call.
    tool.interactiveRender(&target);

    // Snap View: along the normal, then against it, then along again.
    const DVect3 n = DVect3(1, 2, 2).unit();
    // The expected sense alternates: a snap while already looking along the normal turns to the
    // opposite side, so repeated clicks switch between the two faces of the plane.
    for (double sense : {1.0, -1.0, 1.0}) {
        tool.emitSnapToNormal(0);
        EXPECT_LT((view.getForward() - n * sense).mag(), 1e-9) << sense;
        EXPECT_NEAR(view.getRoll(), 0.0, 1e-12);
        EXPECT_NEAR((view.getEyePosition() - view.getViewCenter()).mag(), 10.0, 1e-9);
    }
    // Snap Tool: the origin to the view centre, the normal along the view's forward axis.
    tool.emitInitTool(0);
    EXPECT_EQ(tool.plane()->getOrigin(), DVect3(3, -1, 2));
    // The snap sets the unit normal to the direction the user looks in, so the cut then faces the
    // view.
    EXPECT_LT((tool.plane()->getNormal(0) - view.getForward()).mag(), 1e-12);
}

TEST(CutPlaneTools, DragsMoveAndRotateThePlane)
{
    guiApplication();
    View view;
    view.setWindowSize(QSize(640, 480));
    RenderTargetRecord target(&view, QSize(640, 480));
    // The view's own axes serve as reference, so the expected results hold for whatever default
    // direction the view has. The back vector points towards the viewer.
    const DVect3 right = view.getRight(), up = view.getUp(), back = -view.getForward();
    const DVect3 o0 = view.getViewCenter();
    const DVect3 w0 = target.realToWindow(o0);
    const QPoint image(int(std::lround(w0.x())), int(std::lround(w0.y())));

    struct Drag {
        const char* name;
        DVect3 normal; // at the start
        QPoint press;  // from the origin's image
        QPoint to;     // from the origin's image
        bool ctrl;
        std::function<void(const CutPlaneObjectSimple&)> check;
    };
    const std::vector<Drag> drags = {
        {"move in the screen plane", back, QPoint(0, 0), QPoint(20, -5), false,
         [&](const CutPlaneObjectSimple& t) {
             // The press is at the origin's image, inside the pick radius, so the drag moves the
             // cut. The image must follow the mouse by the same 20 and -5 pixels, at an unchanged
             // depth and with the normal untouched.
             const DVect3 w = target.realToWindow(t.plane()->getOrigin());
             EXPECT_NEAR(w.x(), w0.x() + 20, 1e-6);
             EXPECT_NEAR(w.y(), w0.y() - 5, 1e-6);
             EXPECT_NEAR(w.z(), w0.z(), 1e-9);
             EXPECT_EQ(t.plane()->getNormal(0), back);
         }},
        {"Ctrl: move along the normal", right, QPoint(0, 0), QPoint(3, -15), true,
         [&](const CutPlaneObjectSimple& t) {
             // The offset is split into its part along the normal and the rest, which must vanish:
             // with Ctrl the origin stays on the line through the normal.
             const DVect3 d = t.plane()->getOrigin() - o0;
             EXPECT_GT(dot(d, right), 0.0);
             EXPECT_LT((d - right * dot(d, right)).mag(), 1e-9);
             // 15 pixels at the origin's depth.
             const DVect3 w = target.realToWindow(o0 + up * dot(d, right));
             // The distance moved is laid along the screen's up axis and projected again, which
             // must give 15 pixels. The vertical part of the drag sets the length; the 3 pixels
             // sideways do not count.
             EXPECT_NEAR(w0.y() - w.y(), 15.0, 1e-6);
         }},
        {"trackball to the right", back, QPoint(100, 0), QPoint(130, 0), false,
         [&](const CutPlaneObjectSimple& t) {
             const DVect3 n = t.plane()->getNormal(0);
             // Pressed 100 pixels from the origin, far outside the pick radius of 10, so the drag
             // rotates and the origin stays where it is.
             EXPECT_GT(dot(n, right), 0.1); // tips towards the drag
             EXPECT_NEAR(dot(n, up), 0.0, 1e-12);
             EXPECT_EQ(t.plane()->getOrigin(), o0);
         }},
        {"trackball downwards", back, QPoint(100, 0), QPoint(100, 30), false,
         [&](const CutPlaneObjectSimple& t) {
             const DVect3 n = t.plane()->getNormal(0);
             // Window coordinates grow downwards, so a drag of +30 in y tips the normal away from
             // the up vector.
             EXPECT_LT(dot(n, up), -0.1);
             EXPECT_NEAR(dot(n, right), 0.0, 1e-12);
         }},
        {"Ctrl: a quarter turn counter-clockwise on screen", right, QPoint(100, 0), QPoint(0, -100),
         true,
         [&](const CutPlaneObjectSimple& t) {
             // The mouse goes from the right of the origin to above it, a quarter turn around the
             // viewing direction, which takes a normal pointing right to one pointing up.
             EXPECT_LT((t.plane()->getNormal(0) - up).mag(), 1e-9);
         }},
    };
    for (const Drag& d : drags) {
        SCOPED_TRACE(d.name);
        CutPlaneObjectSimple tool;
        tool.setOrigin(o0);
        tool.setNormal(d.normal);
        const Qt::KeyboardModifiers mods = d.ctrl ? Qt::ControlModifier : Qt::NoModifier;
        QMouseEvent press(QEvent::MouseButtonPress, image + d.press, Qt::LeftButton, Qt::LeftButton,
                          mods);
        ASSERT_TRUE(tool.mousePressEvent(&target, &press));
        // An intermediate step first: each step turns from the start, not from the last step.
        QMouseEvent half(QEvent::MouseMove, image + (d.press + d.to) / 2, Qt::NoButton,
                         Qt::LeftButton, mods);
        QMouseEvent move(QEvent::MouseMove, image + d.to, Qt::NoButton, Qt::LeftButton, mods);
        tool.mouseMoveEvent(&target, &half);
        // The target is reached through a halfway point. The same check is used below after a
        // single move, so both ways have to end in the same place.
        tool.mouseMoveEvent(&target, &move);
        d.check(tool);
        // Abort puts the start back.
        EXPECT_TRUE(tool.abortInteraction(&target));
        EXPECT_EQ(tool.plane()->getOrigin(), o0);
        // Compared exactly, since an abort puts back the stored vectors and does not calculate an
        // inverse rotation.
        EXPECT_EQ(tool.plane()->getNormal(0), d.normal);
        // Finishing keeps what the drag did.
        ASSERT_TRUE(tool.mousePressEvent(&target, &press));
        tool.mouseMoveEvent(&target, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, image + d.to, Qt::LeftButton, Qt::NoButton,
                            mods);
        tool.mouseReleaseEvent(&target, &release);
        EXPECT_EQ(tool.getMode(), 0);
        d.check(tool);
    }
}

// ---------------------------------------------------------------- wedge and octant

namespace cutplanetools_test {

// The wedge's and octant's plane signals as "name value" lines.
template <class T> void recordPlanes(T& tool, QObject* context, QStringList* lines, int planes)
{
    auto vec = [](const DVect& v) {
        return QStringLiteral("(%1,%2,%3)").arg(v.x()).arg(v.y()).arg(v.z());
    };
    using N = void (T::*)(const DVect&);
    using D = void (T::*)(const double&);
    // The pointers are listed by plane so that one loop can connect them. The trailing null
    // entries are not reached, as the loop stops at two planes.
    const N normals[] = {&T::normal1Changed, &T::normal2Changed, nullptr};
    const D dips[] = {&T::dip1ChangedDeg, &T::dip2ChangedDeg, nullptr};
    const D dds[] = {&T::dipDirection1ChangedDeg, &T::dipDirection2ChangedDeg, nullptr};
    for (int k = 0; k < std::min(planes, 2); ++k) {
        const QString n = QString::number(k + 1);
        // The lambdas capture by value, so the plane's number survives the loop. The list is
        // captured as a pointer and must live as long as the context object.
        QObject::connect(&tool, normals[k], context,
                         [=](const DVect& v) { *lines << "normal" + n + " " + vec(v); });
        QObject::connect(&tool, dips[k], context, [=](const double& d) {
            *lines << QStringLiteral("dip%1 %2").arg(n).arg(d);
        });
        QObject::connect(&tool, dds[k], context, [=](const double& d) {
            *lines << QStringLiteral("dd%1 %2").arg(n).arg(d);
        });
    }
}

} // namespace cutplanetools_test

TEST(CutPlaneTools, WedgeSettersAndAngle)
{
    CutPlaneObjectWedge tool;
    QObject context;
    QStringList lines;
    recordPlanes(tool, &context, &lines, 2);
    QObject::connect(&tool, &CutPlaneObjectWedge::wedgeAngleChangedDeg, &context,
                     [&](const double& a) { lines << QStringLiteral("angle %1").arg(a); });
    QObject::connect(&tool, &CutPlaneObject::changed, &context, [&] { lines << "changed"; });

    struct Case {
        const char* name;
        std::function<void()> action;
        QStringList lines;
        double angle; // afterwards
    };
    // The wedge angle is 180 degrees minus the angle between the two normals. Perpendicular
    // normals give 90, opposite ones 0 and equal ones 180. The cases build on each other, and the
    // angle signal comes after those of the plane that was changed.
    const std::vector<Case> cases = {
        {"the defaults", [] {}, {}, 90},
        {"dip 1: no dip-direction signal, the angle last",
         [&] { tool.setDip1Deg(45.0); },
         {"changed", "normal1 (0.707107,0,0.707107)", "dip1 45", "angle 90"},
         90},
        {"the same dip", [&] { tool.setDip1Deg(45.0); }, {}, 90},
        {"normal 1 along x",
         [&] { tool.setNormal1(DVect3(1, 0, 0)); },
         {"changed", "normal1 (1,0,0)", "dip1 90", "dd1 90", "angle 90"},
         90},
        // The angle setter turns plane 2 and emits only the base's notice.
        {"the wedge angle", [&] { tool.setWedgeAngleDeg(60.0); }, {"changed"}, 60},
        {"the current wedge angle",
         [&] { tool.setWedgeAngleDeg(tool.getWedgeAngleDeg()); },
         {},
         60},
        {"normal 2 opposite",
         [&] { tool.setNormal2(DVect3(-2, 0, 0)); },
         {"changed", "normal2 (-2,0,0)", "dip2 90", "dd2 270", "angle 0"},
         0},
        {"dip direction 2 to equal normals",
         [&] { tool.setDipDirection2Deg(90.0); },
         {"changed", "normal2 (1,0,0)", "dd2 90", "angle 180"},
         180},
    };
    for (const Case& c : cases) {
        lines.clear();
        c.action();
        EXPECT_EQ(lines, c.lines) << c.name << ": " << lines.join("; ").toStdString();
        EXPECT_NEAR(tool.getWedgeAngleDeg(), c.angle, 1e-9) << c.name;
    }

    // After the angle setter the normals are 180 - w apart, plane 1 untouched.
    CutPlaneObjectWedge wedge;
    // The setter turns plane 2 alone. Plane 1 keeps its normal (1,0,0), and for a wedge of 60
    // degrees the second normal ends 120 degrees from it.
    wedge.setWedgeAngleDeg(60.0);
    EXPECT_EQ(wedge.plane()->getNormal(0), DVect3(1, 0, 0));
    EXPECT_NEAR(std::acos(dot(wedge.plane()->getNormal(0), wedge.plane()->getNormal(1))) / degree,
                120.0, 1e-9);
    // Parallel normals: no line to turn about, nothing breaks.
    CutPlaneObjectWedge parallel;
    parallel.setNormal2(DVect3(1, 0, 0));
    EXPECT_NEAR(parallel.getWedgeAngleDeg(), 180.0, 1e-12);
    // Equal normals mean that the planes do not cross in a line, so there is no axis to turn plane
    // 2 about. A division by the length of their cross product would give values that are not
    // finite, which the next line checks for.
    parallel.setWedgeAngleDeg(45.0);
    EXPECT_TRUE(std::isfinite(parallel.plane()->getNormal(1).x()));
    guiApplication();
    View view;
    RenderTargetRecord target(&view, QSize(320, 240));
    parallel.interactiveRender(&target);
}

TEST(CutPlaneTools, WedgeAndOctantWordsSwitchesArchiveAndLegend)
{
    guiApplication();
    struct Word {
        int planes;
        const char* text;
        bool taken;
    };
    // The number in a word is tied to the count of planes: "normal-3" is refused by the wedge and
    // taken by the octant. "angle" is not a word of the wedge, although the angle has a setter and
    // an editor.
    const Word words[] = {{2, "normal-2 (0,0,1)", true},  {2, "orientation-1 (30,45)", true},
                          {2, "normal-3 (0,0,1)", false}, {2, "angle 30", false},
                          {3, "normal-3 (0,1,1)", true},  {3, "orientation-2 (10,20)", true},
                          {3, "origin (1,1,1)", true},    {3, "wedge", false}};
    for (const Word& w : words) {
        // Each word gets a new tool, so no case depends on what an earlier word has set.
        std::unique_ptr<CutPlaneObject> tool;
        if (w.planes == 2)
            tool = std::make_unique<CutPlaneObjectWedge>();
        else
            tool = std::make_unique<CutPlaneObjectOctant>();
        EXPECT_EQ(modifyText(*tool, QString::fromLatin1(w.text)), w.taken) << w.text;
    }
    CutPlaneObjectOctant octant;
    EXPECT_TRUE(modifyText(octant, QStringLiteral("orientation-2 (10,20)")));
    // Words count planes from 1 and the plane object from 0, so "orientation-2" is read back at
    // index 1.
    EXPECT_NEAR(octant.plane()->getDip(1), 10 * degree, 1e-12);
    EXPECT_NEAR(octant.plane()->getDipDirection(1), 20 * degree, 1e-12);

    // Switches read back into fresh tools; the archive round trip.
    octant.setOrigin(DVect3(1, -1, 2));
    octant.setNormal3(DVect3(0.3, 0.4, 0.5));
    CutPlaneObjectOctant fresh;
    const QStringList switches = octant.getCommandSwitches();
    // One switch for the origin and one for each of the three planes.
    EXPECT_EQ(switches.size(), 4) << switches.join(" | ").toStdString();
    for (const QString& s : switches)
        EXPECT_TRUE(modifyText(fresh, s)) << s.toStdString();
    CutPlaneObjectOctant restored;
    ASSERT_TRUE(kelvor::restoreFromBuffer(kelvor::saveToBuffer(octant), restored, false));
    for (int i = 0; i < 3; ++i) {
        // The switches write six significant digits.
        EXPECT_LT((fresh.plane()->getNormal(i) - octant.plane()->getNormal(i)).mag(), 1e-6) << i;
        // The archive stores the user normals in full precision, so these are compared exactly,
        // unlike those that went through the text of the switches.
        EXPECT_EQ(restored.plane()->getNormalUser(i), octant.plane()->getNormalUser(i)) << i;
    }
    EXPECT_EQ(fresh.plane()->getOrigin(), octant.plane()->getOrigin());
    EXPECT_EQ(restored.plane()->getOrigin(), octant.plane()->getOrigin());

    // Legend: only the orientation caption shows the three orient lines, in degrees.
    CutPlaneObjectOctant shown;
    shown.setDipDeg(0, 30.0);
    const_cast<AttText&>(shown.getNormalCaption()).setBool(false);
    plottest::RecordingDevice device(QSize(400, 300));
    LegendBase legend;
    {
        QPainter painter(&device);
        shown.renderLegend(painter, &legend);
    }
    QStringList lines;
    for (const plottest::DrawnText& t : device.engine().texts_)
        lines << t.text;
    // With the normal caption off, neither the normals nor the origin are printed. The first line
    // shows that just the dip of plane 1 was changed, to 30, while its direction stayed at 90.
    EXPECT_EQ(lines,
              (QStringList{"Orient 1: (30.0,90.0)", "Orient 2: (90.0,0.0)", "Orient 3: (0.0,0.0)"}))
        << lines.join(" | ").toStdString();
}

TEST(CutPlaneTools, WedgeAndOctantRotateAndAbortEveryPlane)
{
    const double quarter = 2.0 * std::atan(1.0);
    CutPlaneObjectOctant octant;
    CutPlaneObjectWedge wedge;
    for (CutPlaneObject* tool :
         {static_cast<CutPlaneObject*>(&octant), static_cast<CutPlaneObject*>(&wedge)}) {
        // The base class is used for both tools here, so the number of planes is worked out from
        // which object the pointer holds.
        const int planes = tool == &octant ? 3 : 2;
        std::vector<DVect3> before;
        for (int i = 0; i < planes; ++i)
            before.push_back(tool->plane()->getNormal(i));
        tool->interactiveStart(nullptr, Qt::LeftButton, Qt::NoModifier);
        tool->rotateAbout(nullptr, DVect3(0, 0, quarter));
        // A second call with the same angle must not add to the first, as each rotation starts
        // from the normals stored by interactiveStart().
        tool->rotateAbout(nullptr, DVect3(0, 0, quarter)); // from the start again
        for (int i = 0; i < planes; ++i) {
            // The expected normal is calculated from the saved one with a quaternion,
            // independently of the tool, so one formula serves the planes of both tools.
            const DVect3 want = Quat3::fromAxisAngle(DVect3(0, 0, 1), quarter).rotate(before[i]);
            EXPECT_LT((tool->plane()->getNormal(i) - want).mag(), 1e-12) << planes << " " << i;
        }
        tool->interactiveAbort(nullptr);
        for (int i = 0; i < planes; ++i)
            EXPECT_EQ(tool->plane()->getNormal(i), before[i]) << planes << " " << i;
    }
}

TEST(CutPlaneTools, WedgeAndOctantPanels)
{
    guiApplication();
    auto titlesOf = [](const QList<QWidget*>& panels) {
        QStringList titles;
        for (QWidget* w : panels)
            titles << qobject_cast<AttributeWidget*>(w)->getTitle();
        return titles;
    };
    CutPlaneObjectWedge wedge;
    QWidget parent;
    const QList<QWidget*> wp = wedge.addControls(&parent);
    EXPECT_EQ(titlesOf(wp), (QStringList{"Snap Tool", "Normal-1", "Orient-1", "Snap View",
                                         "Normal-2", "Orient-2", "Snap View", "Wedge Angle"}));
    ASSERT_EQ(wp.size(), 8);
    EXPECT_EQ(qobject_cast<AttributeWidget*>(wp[3])->getIndex(), 0);
    // The index tells the Snap View button which plane to face. Both panels have the same title,
    // so a swapped index would not show in the titles.
    EXPECT_EQ(qobject_cast<AttributeWidget*>(wp[6])->getIndex(), 1);
    // Both ways: plane 2's normal editor to the tool, the tool's angle to the angle editor.
    DVectEdit* normal2 = qobject_cast<AttributeWidget*>(wp[4])->lastDVect();
    DoubleEdit* angle = qobject_cast<AttributeWidget*>(wp[7])->lastDouble();
    ASSERT_TRUE(normal2 && angle);
    EXPECT_DOUBLE_EQ(angle->getDouble(), 90.0);
    // Plane 1 has the normal (1,0,0) by default, so the opposite normal closes the wedge to 0
    // degrees, and the angle editor has to follow.
    Q_EMIT normal2->dvectChanged(DVect3(-1, 0, 0));
    EXPECT_EQ(wedge.plane()->getNormalUser(1), DVect3(-1, 0, 0));
    EXPECT_NEAR(angle->getDouble(), 0.0, 1e-12);
    wedge.setNormal2(DVect3(0, 0, 1));
    EXPECT_EQ(normal2->getDVect(), DVect3(0, 0, 1));
    angle->setText(QStringLiteral("45"));
    Q_EMIT angle->editingFinished();
    EXPECT_NEAR(wedge.getWedgeAngleDeg(), 45.0, 1e-9);
    DoubleEdit* dip1 = qobject_cast<AttributeWidget*>(wp[2])->findChildren<DoubleEdit*>().value(0);
    ASSERT_NE(dip1, nullptr);
    dip1->setText(QStringLiteral("400")); // out of bounds: put back
    Q_EMIT dip1->editingFinished();
    // The typed 400 lies outside the allowed range, so the plane still has its default dip of 90
    // degrees.
    EXPECT_NEAR(wedge.plane()->getDip(0), 90.0 * degree, 1e-12);

    CutPlaneObjectOctant octant;
    const QList<QWidget*> op = octant.addControls(&parent);
    EXPECT_EQ(titlesOf(op),
              (QStringList{"Snap Tool", "Normal1", "Dip1/DD1", "Snap View", "Normal2", "Dip2/DD2",
                           "Snap View", "Normal3", "Dip3/DD3", "Snap View"}));
    ASSERT_EQ(op.size(), 10);
    // After the Snap Tool panel each plane has three panels, the last of them Snap View, so these
    // are at 3, 6 and 9.
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(qobject_cast<AttributeWidget*>(op[3 + 3 * k])->getIndex(), k);
    EXPECT_EQ(op[7]->whatsThis(),
              QStringLiteral("sets the x,y,z coordinates of the normal for the third plane of "
                             "the octant"));
    // The panel holds the dip editor first and the dip direction editor second, so lastDouble()
    // returns the latter.
    DoubleEdit* dd3 = qobject_cast<AttributeWidget*>(op[8])->lastDouble();
    ASSERT_NE(dd3, nullptr);
    octant.setDipDirection3Deg(135.0);
    EXPECT_DOUBLE_EQ(dd3->getDouble(), 135.0);
}

TEST(CutPlaneTools, WedgeWidenBarModesAndDrag)
{
    guiApplication();
    View view;
    view.setWindowSize(QSize(640, 480));
    RenderTargetRecord target(&view, QSize(640, 480));
    const DVect3 right = view.getRight(), up = view.getUp(), back = -view.getForward();
    CutPlaneObjectWedge tool;
    tool.setOrigin(view.getViewCenter());
    // Planes' line towards the viewer: the bar (in plane 2, across the line) runs to the right.
    tool.setNormal1(right);
    tool.setNormal2(up);
    DVect2 a, b;
    // The middle output is not wanted and may be null. The first point is the bar's start at the
    // origin's image, the last its end.
    tool.getWidenBar(&target, &a, nullptr, &b);
    ASSERT_NEAR(b.y(), a.y(), 1e-6);
    const double length = b.x() - a.x();
    // The cases at 50 pixels along the bar need it to reach that far: a length above 40 plus the
    // pick radius of 10 covers them.
    ASSERT_GT(length, 40.0);
    const QPoint image(int(std::lround(a.x())), int(std::lround(a.y())));
    ASSERT_LT(std::hypot(a.x() - image.x(), a.y() - image.y()), 1e-6);
    // T = 640 / 64 = 10; mode 100 along the bar from T to its length + T.
    const int last = int(std::floor(length + 10.0 + 1e-9));
    struct Case {
        int along;
        int off;
        int mode;
    };
    // Short of T the base's mode (1 near the origin's image).
    const Case cases[] = {{9, 3, 1},      {10, 3, 100}, {last, 3, 100}, {last + 1, 3, 18},
                          {50, -10, 100}, {50, 11, 18}, {50, -11, 18},  {-30, 0, 18}};
    for (const Case& c : cases) {
        const QPoint pos = image + QPoint(c.along, c.off);
        EXPECT_EQ(tool.getModeFromPosition(&target, pos, false), c.mode)
            << c.along << "," << c.off << " (bar " << length << ")";
    }
    EXPECT_EQ(tool.getInteractiveMessage(&target, 100),
              QStringLiteral("Left Drag: Change Wedge Angle"));
    EXPECT_EQ(tool.getCursorFromMode(&target, 100).shape(),
              InteractiveTarget().getCursorFromMode(&target, 1).shape());

    // The drag: from the middle of the bar a quarter of the way around counter-clockwise on
    // screen turns plane 2 with it; abort puts it back.
    const double r = length / 2;
    const QPoint from = image + QPoint(int(std::lround(r)), 0);
    const double turn = 30.0 * degree;
    const QPoint to =
        image + QPoint(int(std::lround(r * std::cos(turn))), -int(std::lround(r * std::sin(turn))));
    QMouseEvent press(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    ASSERT_TRUE(tool.mousePressEvent(&target, &press));
    ASSERT_EQ(tool.getMode(), 100);
    QMouseEvent move(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    tool.mouseMoveEvent(&target, &move);
    const DVect3 n2 = tool.plane()->getNormal(1);
    // Plane 2 turns by 30 degrees counter-clockwise, so its normal goes from up towards the left.
    // The tolerances allow for the mouse position being rounded to pixels.
    EXPECT_LT((n2 - (up * std::cos(turn) - right * std::sin(turn))).mag(), 0.03);
    // The wedge opened at 90 degrees and plane 2 turned 30 towards plane 1, which leaves 60.
    EXPECT_NEAR(tool.getWedgeAngleDeg(), 60.0, 1.5);
    EXPECT_EQ(tool.plane()->getNormal(0), right);
    // A slightly smaller angle than the start is a small turn back, not a full turn.
    QMouseEvent back1(QEvent::MouseMove, from + QPoint(0, 2), Qt::NoButton, Qt::LeftButton,
                      Qt::NoModifier);
    // Two pixels below the bar the angle round the origin is slightly less than at the press. If
    // that were read as nearly 360 degrees instead of a small negative turn, the wedge angle would
    // not stay near 90.
    tool.mouseMoveEvent(&target, &back1);
    EXPECT_NEAR(tool.getWedgeAngleDeg(), 90.0, 3.0);
    EXPECT_TRUE(tool.abortInteraction(&target));
    EXPECT_EQ(tool.plane()->getNormal(1), up);
    Q_UNUSED(back)
}

TEST(CutPlaneTools, WedgeAndOctantHandles)
{
    guiApplication();
    View view;
    // Without perspective the handle's size depends on the view radius alone. With a radius of 5
    // the arms are 5 units long, which is what X, Y and Z stand for.
    view.setPerspective(false);
    view.setViewRadius(5.0);
    RenderTargetRecord target(&view, QSize(640, 480));
    const DVect3 X(5, 0, 0), Y(0, 5, 0), Z(0, 0, 5);
    const DVect3 o;
    using P = RenderTargetRecord::Primitive;
    // Compares the kind of primitive, the number of vertices and each vertex in order. A handle
    // drawn with the same corners in another order counts as different.
    auto same = [](const P& p, RenderTarget::Object object, const std::vector<DVect3>& v) {
        if (p.object_ != object || p.vertices_.size() != v.size())
            return false;
        for (std::size_t k = 0; k < v.size(); ++k)
            if ((p.vertices_[k] - v[k]).mag() > 1e-12)
                return false;
        return true;
    };

    // Wedge: the line along z; plane 1's part towards +y, plane 2's (the widen bar) towards +x.
    CutPlaneObjectWedge wedge;
    wedge.interactiveRender(&target);
    // The handle's three primitives, then the control point's square.
    ASSERT_EQ(target.primitives().size(), 4u);
    EXPECT_TRUE(same(target.primitives()[0], RenderTarget::QuadsObject,
                     {-Z, Z, Z + Y, -Z + Y, -Z, Z, Z + X, -Z + X}));
    EXPECT_TRUE(same(target.primitives()[1], RenderTarget::LineSegmentsObject, {-Z, Z, o, Y}));
    EXPECT_TRUE(same(target.primitives()[2], RenderTarget::LineSegmentsObject, {o, X}));
    EXPECT_EQ(target.count(QStringLiteral("renderControlPoint")), 1);
    DVect2 a, b;
    wedge.getWidenBar(&target, &a, nullptr, &b);
    // The arm drawn along x ends at 5, while the bar that reacts to the mouse runs on to 10, so
    // the user can also grab it beyond its visible end.
    const DVect3 barEnd = target.realToWindow(X * 2.0);
    EXPECT_LT((b - DVect2(barEnd.x(), barEnd.y())).mag(), 1e-9); // twice the drawn bar

    // Octant: a quad in each plane at the corner, and its three edges.
    RenderTargetRecord second(&view, QSize(640, 480));
    CutPlaneObjectOctant octant;
    octant.interactiveRender(&second);
    ASSERT_EQ(second.primitives().size(), 3u);
    EXPECT_EQ(second.count(QStringLiteral("renderControlPoint")), 1);
    EXPECT_TRUE(same(second.primitives()[0], RenderTarget::QuadsObject,
                     {o, Z, Z + X, X, o, Z, Z + Y, Y, o, Y, Y + X, X}));
    EXPECT_TRUE(same(second.primitives()[1], RenderTarget::LineSegmentsObject, {o, Z, o, X, o, Y}));

    // Parallel wedge planes: no line, flat quads, nothing breaks.
    RenderTargetRecord third(&view, QSize(640, 480));
    wedge.setNormal2(DVect3(1, 0, 0));
    // Equal normals leave no line to draw the handle along. The same four primitives are still
    // recorded, so code that counts on them keeps working.
    wedge.interactiveRender(&third);
    EXPECT_EQ(third.primitives().size(), 4u);
    EXPECT_EQ(wedge.getModeFromPosition(&third, QPoint(400, 300), false), 18);
}

namespace cutplanetools_test {
// A record of plane normals in the order given, as a wedge's archive holds them.
struct PlaneRecord {
    std::vector<std::pair<int, DVect3>> planes; // 1-based plane, user normal
    // The plane number selects the label, and the entries are written in the order of the vector.
    // This allows an archive in which plane 2 comes before plane 1.
    void save(kelvor::Archive2& a) const
    {
        for (const auto& [k, v] : planes)
            a.save(k == 1 ? kelvor::Label("Normal1") : kelvor::Label("Normal2"), v);
    }
};
} // namespace cutplanetools_test

TEST(CutPlaneTools, WedgeRestoresPlanesInTheirStoredOrder)
{
    // Plane 2 first: each setter runs its own test, and the angle follows each step.
    const PlaneRecord record{{{2, DVect3(0, 0, 1)}, {1, DVect3(0, 0, 1)}}};
    CutPlaneObjectWedge wedge;
    QObject context;
    QStringList lines;
    recordPlanes(wedge, &context, &lines, 2);
    QObject::connect(&wedge, &CutPlaneObjectWedge::wedgeAngleChangedDeg, &context,
                     [&](const double& a) { lines << QStringLiteral("angle %1").arg(a); });
    // The planes are read in stored order. Plane 2 becomes (0,0,1) while plane 1 still has its
    // default normal, which gives 90 degrees. Then plane 1 gets the same normal and the angle
    // becomes 180. Waiting until both were read would give a single angle signal.
    ASSERT_TRUE(kelvor::restoreFromBuffer(kelvor::saveToBuffer(record), wedge, false));
    EXPECT_EQ(lines, (QStringList{"normal2 (0,0,1)", "dip2 0", "dd2 0", "angle 90",
                                  "normal1 (0,0,1)", "dip1 0", "dd1 0", "angle 180"}))
        << lines.join("; ").toStdString();
    EXPECT_EQ(wedge.plane()->getNormal(0), DVect3(0, 0, 1));
    EXPECT_EQ(wedge.plane()->getNormal(1), DVect3(0, 0, 1));
}
