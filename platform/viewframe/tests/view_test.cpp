// The view: setters emit once per change, fitting and resetting, the window mapping and its
// inverse, the "plot view" words and the archive round trip.
#include "viewframe/src/view.h"

#include "base/src/baseexception.h"
#include "module/src/parse.h"
#include "shared/src/archivebuffer.h"

#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>

using namespace kelvorxd;

namespace {

// Reads the words of text into view (through the engine's parser).
bool modifyView(View& view, const QString& text)
{
    // A word the view does not know comes back as false, while a bad value after a known word
    // throws out of here, so callers test the two outcomes differently.
    Parse parse(kelvor::InputLine(text, QStringLiteral("Command Line"), 1, false, false));
    return view.modify(parse);
}

// The branch is chosen at compile time from the vector's size; a plane vector gets z = 0, so the
// mapping test below runs unchanged in two and three dimensions.
template <class V>
DVect3 vtTo3(const V& v)
{
    if constexpr (V::size() == 3)
        return v;
    else
        return DVect3(v.x(), v.y(), 0.0);
}

// Compares with exact equality, not a tolerance, so a round trip that drops the last bits of a
// number fails. The window size and the model extent are not compared.
void expectSameView(const View& a, const View& b)
{
    EXPECT_EQ(a.getViewCenter(), b.getViewCenter());
    EXPECT_EQ(a.getViewRadius(), b.getViewRadius());
    EXPECT_EQ(a.getMagnification(), b.getMagnification());
    EXPECT_EQ(a.getLocked(), b.getLocked());
#if KELVOR_DIM == 3
    EXPECT_EQ(a.getDip(), b.getDip());
    EXPECT_EQ(a.getDipDirection(), b.getDipDirection());
    EXPECT_EQ(a.getRoll(), b.getRoll());
    EXPECT_EQ(a.getDistance(), b.getDistance());
    EXPECT_EQ(a.getPerspective(), b.getPerspective());
    EXPECT_EQ(a.getAngle(), b.getAngle());
#endif
}

// A view with every setting away from its default, in values without short decimal forms.
void oddView(View& v)
{
#if KELVOR_DIM == 3
    v.setViewCenter(DVect(0.1, -2.0 / 3.0, 1e-7));
    v.setDip(123.456789);
    v.setDipDirection(-17.0 / 3.0);
    v.setRoll(33.3);
    v.setDistance(7.25e3);
    v.setPerspective(true);
    v.setAngle(45.5);
#else
    v.setViewCenter(DVect(0.1, -2.0 / 3.0));
#endif
    v.setViewRadius(1.0 / 7.0);
    v.setMagnification(2.5);
    v.setLocked(true);
}

} // namespace

TEST(ViewTest, SettersEmitOncePerChange)
{
    View v;
    QSignalSpy spy(&v, &View::anythingChanged);
    v.setMagnification(2.0);
    v.setMagnification(2.0);
    v.setViewRadius(1.0); // the default
    v.setLocked(true);
    v.setWindowSize(QSize(1024, 768)); // the default
    // Three changes are counted below: magnification from 1 to 2, the lock, and this size. The
    // repeated magnification and the two default values must stay silent.
    v.setWindowSize(QSize(0, 0));      // counts as one pixel: a change
    EXPECT_EQ(spy.count(), 3);
    EXPECT_EQ(v.getWindowSize(), QSize(1, 1));
}

TEST(ViewTest, AssignmentCopiesSettingsNotConnections)
{
    View a;
    View b;
    oddView(a);
    QSignalSpy spyA(&a, &View::anythingChanged);
    QSignalSpy spyB(&b, &View::anythingChanged);
    // Many settings differ here, yet the target reports them as one change; the second assignment
    // finds nothing different and reports none. The source's spy stays at zero throughout.
    b = a;
    expectSameView(a, b);
    EXPECT_EQ(spyB.count(), 1);
    b = a;
    EXPECT_EQ(spyB.count(), 1);
    EXPECT_EQ(spyA.count(), 0);
}

TEST(ViewTest, ResetAndFit)
{
    View v;
    oddView(v);
    // With an empty extent there is nothing to fit, so the reset falls back to the origin and a
    // radius of 1 instead of keeping the odd values.
    v.setModelExtent(DExtent::nothing());
    v.resetView(true, false);
    EXPECT_EQ(v.getViewCenter(), DVect());
    EXPECT_EQ(v.getViewRadius(), 1.0);
    EXPECT_EQ(v.getMagnification(), 1.0);
#if KELVOR_DIM == 3
    EXPECT_FALSE(v.getPerspective());
    EXPECT_EQ(v.getDip(), View::defaultDip);
    const DExtent box(DVect(0, 0, 0), DVect(2, 4, 4));
#else
    const DExtent box(DVect(0, 0), DVect(6, 8));
#endif
    v.setModelExtent(box);
    v.resetView(true, false);
    EXPECT_EQ(v.getViewCenter(), box.centre());
    // The radius is half the box's diagonal: in three dimensions sqrt(4 + 16 + 16) = 6 gives 3, in
    // two sqrt(36 + 64) = 10 gives 5.
    EXPECT_DOUBLE_EQ(v.getViewRadius(), box.size().mag() / 2);

    // An empty extent changes nothing; moving the centre alone keeps the radius.
    QSignalSpy spy(&v, &View::anythingChanged);
    v.fitToExtent(DExtent::nothing(), true, true);
    EXPECT_EQ(spy.count(), 0);
#if KELVOR_DIM == 3
    v.fitToExtent(DExtent(DVect(10, 10, 10), DVect(12, 12, 12)), true, false);
    EXPECT_EQ(v.getViewCenter(), DVect(11, 11, 11));
#else
    v.fitToExtent(DExtent(DVect(10, 10), DVect(12, 12)), true, false);
    EXPECT_EQ(v.getViewCenter(), DVect(11, 11));
#endif
    // The box just fitted has a half diagonal below 2, so a radius still at 3 (or 5 in two
    // dimensions) shows that the last argument kept it from being fitted.
    EXPECT_DOUBLE_EQ(v.getViewRadius(), box.size().mag() / 2);
}

TEST(ViewTest, WindowMappingInvertsAndFramesTheRadius)
{
    struct Case {
        const char* name;
        QSize window;
        bool perspective;
    };
    // Landscape and portrait swap which side is the smaller one. The zero size is stored as one
    // pixel by one, so the middle checked below is then (0.5, 0.5).
    const Case cases[] = {
        {"landscape", QSize(320, 200), false},
        {"portrait", QSize(200, 320), false},
        {"one pixel", QSize(0, 0), false},
#if KELVOR_DIM == 3
        {"perspective", QSize(320, 200), true},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        View v;
        v.setWindowSize(c.window);
#if KELVOR_DIM == 3
        v.setPerspective(c.perspective);
        const DVect3 p(0.3, -0.2, 0.4);
#else
        const DVect3 p(0.3, -0.2, 0.0);
#endif
        const DVect3 w = v.project(p);
        EXPECT_GE(w.z(), 0.0);
        EXPECT_LE(w.z(), 1.0);
        // The depth in w.z goes back in with the pixel position; without it a window position
        // would stand for a whole line of points in space.
        const DVect3 back = v.unproject(w);
        EXPECT_NEAR((back - p).mag(), 0.0, 1e-9);
        // The centre lies at the middle of the window.
        const QSize s = v.getWindowSize();
        const DVect3 mid = v.project(vtTo3(v.getViewCenter()));
        EXPECT_NEAR(mid.x(), s.width() / 2.0, 1e-9);
        EXPECT_NEAR(mid.y(), s.height() / 2.0, 1e-9);
    }
#if KELVOR_DIM == 3
    // Orthographic: the view radius reaches the window's smaller side, up is up on screen.
    View v;
    v.setWindowSize(QSize(320, 200));
    // One radius up from the centre must land on row 0, since window y grows downward and the
    // height of 200 is the smaller side.
    const DVect3 top = v.project(v.getViewCenter() + v.getUp() * v.getViewRadius());
    EXPECT_NEAR(top.y(), 0.0, 1e-9);
    const DVect3 right = v.project(v.getViewCenter() + v.getRight());
    EXPECT_GT(right.x(), 160.0);
    // A normal against the view direction faces the viewer. With the normal along it the viewer is
    // behind the plane, and the distance below is negative.
    EXPECT_TRUE(v.isPlaneTowardViewer(DVect3(), -v.getForward()));
    EXPECT_FALSE(v.isPlaneTowardViewer(DVect3(), v.getForward()));
    EXPECT_LT(v.getPlaneViewDistance(DVect3(), v.getForward()), 0.0);
#else
    View v;
    v.setWindowSize(QSize(320, 200));
    const DExtent2 e = v.getViewExtent();
    // The default radius of 1 spans 2 units over the 200 pixel height, so the 320 pixel width
    // covers 2 * 320 / 200 = 3.2.
    EXPECT_DOUBLE_EQ(e.size().y(), 2.0);
    EXPECT_DOUBLE_EQ(e.size().x(), 3.2);
#endif
}

TEST(ViewTest, CommandSwitchesRoundTrip)
{
    View a;
    oddView(a);
    const QStringList switches = a.getCommandSwitches();
    View b;
    EXPECT_TRUE(modifyView(b, switches.join(QLatin1Char(' '))));
    expectSameView(a, b);
    // Writing the restored view again must give the same words, so the text form does not drift
    // over repeated saving.
    EXPECT_EQ(b.getCommandSwitches(), switches);
    View fresh;
    EXPECT_FALSE(modifyView(fresh, QStringLiteral("nothing-here")));
}

TEST(ViewTest, BadValuesRaiseAndLeaveTheView)
{
    const char* const bad[] = {
        "magnification -1",
        "radius 0",
        "center 3",
        "locked maybe",
        "magnification 2 radius -5", // a good word before the bad one is not applied
#if KELVOR_DIM == 3
        "distance -1",
        "angle 0.5",
        "angle 179.5",
        "dip 181",
        "center (1,1,1) eye (1,1,1)", // the eye at the view centre
        "perspective",
#endif
    };
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        View v;
        oddView(v);
        View before;
        before = v;
        // The spy is attached after oddView has run, so the count covers just the failed command:
        // the words must be checked in full before the first setter emits.
        QSignalSpy spy(&v, &View::anythingChanged);
        EXPECT_THROW(modifyView(v, QString::fromLatin1(text)), Exception);
        expectSameView(v, before);
        EXPECT_EQ(spy.count(), 0);
    }
}

#if KELVOR_DIM == 3
TEST(ViewTest, EyeWordSetsDirectionAndDistance)
{
    View v;
    ASSERT_TRUE(modifyView(v, QStringLiteral("center (1,1,1) eye (1,-9,1)")));
    // The eye lies at (0,-10,0) from the centre, hence distance 10. Looking along +y is level,
    // which is dip 90, and its dip direction is 180.
    EXPECT_NEAR(v.getDistance(), 10.0, 1e-12);
    EXPECT_NEAR(v.getDip(), 90.0, 1e-12);
    EXPECT_NEAR(v.getDipDirection(), 180.0, 1e-12);
    EXPECT_NEAR((v.getEyePosition() - DVect3(1, -9, 1)).mag(), 0.0, 1e-12);
    EXPECT_NEAR((v.getForward() - DVect3(0, 1, 0)).mag(), 0.0, 1e-12);
    EXPECT_NEAR((v.getUp() - DVect3(0, 0, 1)).mag(), 0.0, 1e-12);
}
#endif

TEST(ViewTest, ArchiveRoundTrip)
{
    View a;
    oddView(a);
    View b;
    QSignalSpy spy(&b, &View::anythingChanged);
    ASSERT_TRUE(kelvor::restoreFromBuffer(kelvor::saveToBuffer(a), b, false));
    expectSameView(a, b);
    // Restoring sets many values but must notify once, so listeners do not see a half restored
    // view.
    EXPECT_EQ(spy.count(), 1);
}
