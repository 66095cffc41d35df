// The geometric range elements through the range-phrase parser: containment of points and of
// object boxes, the command switches and their reparse, the setters' signals, the archive
// record (with the older box label), and the registry's order.
#include "kernel/src/rangeelementcylinder.h"
#include "kernel/src/rangeelementplane.h"
#include "kernel/src/rangeelementposition.h"
#include "kernel/src/rangeelements.h"
#include "kernel/src/rangeelementsphere.h"
#include "kernel/src/rangeelementx.h"

#include "plugshape/include/rangeelementregistry.h"
#include "plugshape/include/rangelist.h"

#include "module/src/parse.h"
#include "shared/src/archive.h"
#include "shared/src/stream.h"
#include "utility/src/thing.h"

#include "base/src/baseexception.h"
#include "base/tests/errorof.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace kelvorxd {
namespace {

using kelvor::test::errorOf;

// An object with a location and a box.
class Box : public kelvor::ThingID {
public:
    // The location and the box are given separately and nothing ties them together, so a caller
    // that wants them to agree passes the box's own centre as the location, as the extent test
    // does.
    Box(const DVect& at, const DExtent& box) : at_(at), box_(box) {}
    DVect getLocation() const override { return at_; }
    DExtent getExtent() const override { return box_; }

private:
    DVect at_;
    DExtent box_;
};

class RangeElements : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so the registry is filled afresh each time
    // and nothing a test does to it carries over.
    RangeElements() { registration::addRangeElements(registry_, nullptr); }

    // The range of a phrase; the parser's error when it does not read.
    std::unique_ptr<Range> range(const std::string& text)
    {
        Parse p(kelvor::InputLine(QString::fromStdString(text), QStringLiteral("test.dat"), 1,
                                  false, false));
        // The range has an owner before parsing begins, so a parse that throws frees it on the way
        // out and the error reaches the caller.
        auto r = std::make_unique<Range>();
        RangeList::parse(r.get(), p, nullptr, true);
        return r;
    }
    // The bar keeps the borders between switches visible: "position-x 1 3|not" is two entries, and
    // a blank that ends an entry still shows before the bar.
    std::string switches(const Range& r) { return r.getCommandSwitches().join('|').toStdString(); }

    RangeElementRegistry registry_;
};

#if KELVOR_DIM == 3
DVect v(double x, double y, double z) { return DVect(x, y, z); }
#else
// In two dimensions the third coordinate is dropped, so one call serves both builds: v(1, 2, 3) is
// (1,2) here.
DVect v(double x, double y, double) { return DVect(x, y); }
#endif

// Borders count as inside. A radius of 2 holds a point at distance 2 but not at 2.000001, and a
// point lying in the plane passes both "above" and "below".
TEST_F(RangeElements, PointsInsideAndOutside)
{
    struct Case {
        const char* phrase;
        DVect point;
        bool inside;
    };
    // Rows worth tracing: "above" is the side the normal points to, so with origin z 5 and normal
    // (0,0,-2) the point at z 4 is in and z 6 is out. "distance 1" reaches to both sides of the
    // plane. Limits may come in either order: radius "5 2" is the shell from 2 to 5, and
    // "position-z 3 1" runs from 1 to 3. A negative tolerance counts by its size, so 2 with -0.5
    // still takes 1.5.
    const Case cases[] = {
#if KELVOR_DIM == 3
        {"sphere radius 2", v(0, 2, 0), true},
        {"sphere radius 2", v(0, 2.000001, 0), false},
        {"sphere center (1,1,1) radius 1", v(1, 1, 2), true},
        {"annulus center (0,0,0) radius 1 2", v(1, 0, 0), true},
        {"annulus center (0,0,0) radius 1 2", v(0, 0, 2), true},
        {"annulus center (0,0,0) radius 1 2", v(0.5, 0, 0), false},
        {"sphere radius 2", v(0, 0, 0), true}, // a sphere has no inner radius
        {"cylinder end-1 (0,0,0) end-2 (0,0,10) radius 1", v(0, 0, 10.5), false},
        {"cylinder end-1 (0,0,0) end-2 (0,0,10) radius 1", v(0.5, 0, 5), true},
        {"cylinder end-1 (0,0,0) end-2 (0,0,10) radius 1", v(0, 0, -0.01), false},
        {"cylinder end-1 (0,0,0) end-2 (0,0,10) radius 5 2", v(1, 0, 5), false},
        {"cylinder end-1 (0,0,0) end-2 (0,0,10) radius 5 2", v(3, 0, 5), true},
        {"cylinder end-1 (0,0,0) end-2 (0,0,10) radius 2 5", v(3, 0, 5), true},
        // End points that coincide: no axis, so nothing is inside.
        {"cylinder end-1 (1,1,1) end-2 (1,1,1) radius 5", v(1, 1, 1), false},
        {"cylinder end-1 (1,1,1) end-2 (1,1,1) radius 5", v(2, 1, 1), false},
        {"position (0,0,0) (1,1,1)", v(1, 1, 1), true},
        {"position (0,0,0) (1,1,1)", v(0.5, 1.0000001, 0.5), false},
        {"position (-2,0,3)", v(-2, 0, 3), true},
        {"position (-2,0,3)", v(-2, 0, 3.001), false},
        {"position (1,1,1) tolerance 0.5", v(0.5, 0.5, 0.5), true},
        {"position (1,1,1) tolerance 0.5", v(0.49, 1, 1), false},
        {"position (1,1,1) tolerance (0,0,1)", v(1, 1, 1.9), true},
        {"position (1,1,1) tolerance (0,0,1)", v(1.1, 1, 1), false},
        {"plane origin (0,0,0) normal (0,0,1) above", v(5, 5, 0), true},
        {"plane origin (0,0,0) normal (0,0,1) above", v(0, 0, -0.001), false},
        {"plane origin (0,0,0) normal (0,0,1) below", v(5, 5, 0), true},
        {"plane origin (0,0,0) normal (0,0,1) below", v(0, 0, 0.001), false},
        {"plane normal (0,0,1) distance 1", v(0, 0, -1), true},
        {"plane normal (0,0,1) distance 1", v(0, 0, 1.001), false},
        {"plane origin (0,0,5) normal (0,0,-2) above", v(0, 0, 4), true},
        {"plane origin (0,0,5) normal (0,0,-2) above", v(0, 0, 6), false},
        {"plane dip 90 dip-direction 90 origin (3,0,0) above", v(3.5, 0, 0), true},
        {"plane dip 90 dip-direction 90 origin (3,0,0) above", v(2.5, 0, 0), false},
        {"position-z 1 3", v(9, 9, 3), true},
        {"position-z 3 1", v(9, 9, 1), true},
        {"position-z 1 3", v(9, 9, 3.1), false},
        {"position-y 5", v(0, 5, 0), true},
        {"position-y 5", v(0, 5.001, 0), false},
        {"position-x 0", v(0, 1, 1), true},
        {"position-x 0", v(1e-6, 1, 1), false},
        {"position-x 2 tolerance -0.5", v(1.5, 0, 0), true},
        {"sphere radius 1 not", v(0, 0, 0), false},
        {"sphere radius 1 not", v(3, 0, 0), true},
#else
        {"circle radius 2", v(0, 2, 0), true},
        {"circle radius 2", v(0, 2.000001, 0), false},
        {"annulus center (0,0) radius 1 2", v(1, 0, 0), true},
        {"annulus center (0,0) radius 1 2", v(0.5, 0, 0), false},
        {"position (0,0) (1,1)", v(1, 1, 0), true},
        {"position (-2,3)", v(-2, 3.001, 0), false},
        {"plane origin (0,0) normal (0,1) above", v(5, 0, 0), true},
        {"plane origin (0,0) normal (0,1) above", v(5, -0.001, 0), false},
        {"plane normal (0,1) distance 1", v(0, -1, 0), true},
        {"position-y 1 3", v(9, 3, 0), true},
        {"position-y 1 3", v(9, 3.1, 0), false},
#endif
    };
    for (const Case& c : cases) {
        const auto r = range(c.phrase);
        // This goes through the range and not the element, so a "not" in the phrase is applied to
        // the answer. No object is passed, so the point alone decides.
        EXPECT_EQ(r->isIn(c.point, nullptr), c.inside) << c.phrase;
    }
}

TEST_F(RangeElements, WithExtentTheWholeBoxMustBeInside)
{
    struct Case {
        const char* phrase;
        DExtent box;
        bool inside;
    };
#if KELVOR_DIM == 3
    // The unit cube separates the two cylinder rows: its corner (1,1) lies 1.414 from the z axis,
    // within radius 2 but beyond radius 1. For the sphere of radius 2, a corner at (1,1,1) is
    // 1.732 away and one at (1.2,1.2,1.2) is 2.078 away. Rows that repeat a box without "extent"
    // turn true because then only the centre is tested: for "position-z 0 0.9" that is z 0.5,
    // while the top of the cube is at 1.
    const DExtent unit(v(0, 0, 0), v(1, 1, 1));
    const Case cases[] = {
        {"sphere radius 2 extent", DExtent(v(-1, -1, -1), v(1, 1, 1)), true},
        {"sphere radius 2 extent", DExtent(v(-1, -1, -1), v(1.2, 1.2, 1.2)), false},
        {"annulus radius 0.5 2 extent", DExtent(v(-1, -1, -1), v(1, 1, 1)), true},
        {"position (0,0,0) (1,1,1) extent", unit, true},
        {"position (0,0,0) (1,1,1) extent", DExtent(v(0, 0, 0), v(1, 1, 1.01)), false},
        {"plane origin (0,0,0) normal (0,0,1) above extent", unit, true},
        // Only the corner of smallest coordinates dips below the plane.
        {"plane origin (0,0,0) normal (1,1,1) above extent", DExtent(v(-0.1, -0.1, -0.1), v(1, 1, 1)), false},
        {"plane origin (0,0,0) normal (1,1,1) above", DExtent(v(-0.1, -0.1, -0.1), v(1, 1, 1)), true},
        {"cylinder end-1 (0,0,-1) end-2 (0,0,2) radius 2 extent", unit, true},
        {"cylinder end-1 (0,0,-1) end-2 (0,0,2) radius 1 extent", unit, false},
        {"position-z 0 1 extent", unit, true},
        {"position-z 0 0.9 extent", unit, false},
        {"position-z 0 0.9", unit, true},
    };
#else
    // The same limits in the plane: for the circle of radius 2 the corner (1,1) is 1.414 away and
    // fits, while (1.5,1.5) is 2.121 away and does not.
    const DExtent unit(v(0, 0, 0), v(1, 1, 0));
    const Case cases[] = {
        {"circle radius 2 extent", DExtent(v(-1, -1, 0), v(1, 1, 0)), true},
        {"circle radius 2 extent", DExtent(v(-1, -1, 0), v(1.5, 1.5, 0)), false},
        {"position (0,0) (1,1) extent", unit, true},
        {"position (0,0) (1,0.9) extent", unit, false},
        {"plane origin (0,0) normal (1,1) above extent", DExtent(v(-0.1, -0.1, 0), v(1, 1, 0)), false},
        {"position-y 0 0.9 extent", unit, false},
    };
#endif
    for (const Case& c : cases) {
        const auto r = range(c.phrase);
        // The location lies inside every element; only the box decides.
        const Box object(c.box.centre(), c.box);
        // Unlike the point test, this passes the object itself, so the range can ask it for both
        // its location and its box.
        EXPECT_EQ(r->isIn(&object), c.inside) << c.phrase;
    }
}

TEST_F(RangeElements, SwitchesGiveTheExactWordsAndReparseToTheSameElement)
{
    struct Case {
        const char* phrase;
        const char* switches;
    };
    // The expected text is the normal form, not the phrase as typed. Defaults are written out, so
    // a cylinder given only "radius 3" and "end-2" gains "end-1 (0,0,0)" and "radius 0 3". Radii
    // are put in ascending order. A tolerance on "position" is turned into bounds, 1 with 0.5
    // giving 0.5 to 1.5, whereas on a single axis it stays a tolerance, and a lone value gets a
    // small default one. The blank after the radii is part of the expected text.
    const Case cases[] = {
#if KELVOR_DIM == 3
        {"annulus center (0,0,0) radius 1 2", "annulus center (0,0,0) radius 1 2 "},
        {"sphere radius 2", "sphere center (0,0,0) radius 2 "},
        {"sphere center (1,-2,0.5) radius 0.1234567 extent",
         "sphere center (1,-2,0.5) radius 0.1234567 |extent"},
        {"cylinder end-1 (0,0,0) end-2 (0,0,10) radius 5 2",
         "cylinder end-1 (0,0,0) end-2 (0,0,10) radius 2 5 "},
        {"cylinder radius 3 end-2 (1,2,3)", "cylinder end-1 (0,0,0) end-2 (1,2,3) radius 0 3 "},
        {"position (0,0,0) (1,1,1)", "position (0,0,0) (1,1,1)"},
        {"position (1,1,1) tolerance 0.5", "position (0.5,0.5,0.5) (1.5,1.5,1.5)"},
        {"plane dip 30 dip-direction 45 below",
         "plane|origin (0,0,0)|dip 30 dip-direction 45|below"},
        {"plane origin (1,2,3) normal (1,0,0) distance 0.5",
         "plane|origin (1,2,3)|normal (1,0,0)|distance 0.5"},
        {"position-x 1 3 not", "position-x 1 3|not"},
        {"position-z 2 tolerance 0.25 by zone", "position-z 2 tolerance 0.25|by zone"},
        {"position-x 1 position-y 2 3 union", "position-x 1 tolerance 1.1920928955078125e-07|"
                                               "position-y 2 3|union"},
#else
        {"annulus center (0,0) radius 1 2", "annulus center (0,0) radius 1 2 "},
        {"circle radius 2", "circle center (0,0) radius 2 "},
        {"position (0,0) (1,1)", "position (0,0) (1,1)"},
        {"plane dip 30 below", "plane|origin (0,0)|dip 30|below"},
        {"plane origin (1,2) normal (1,0) distance 0.5",
         "plane|origin (1,2)|normal (1,0)|distance 0.5"},
        {"position-y 1 3 not", "position-y 1 3|not"},
#endif
    };
    for (const Case& c : cases) {
        const auto r = range(c.phrase);
        const std::string first = switches(*r);
        EXPECT_EQ(first, c.switches) << c.phrase;
        // Joined with blanks, the switches form one phrase again. Its switches are compared with
        // the first set and not with the typed phrase, because the normal form must reproduce
        // itself even where the typed words differed from it.
        QString again = r->getCommandSwitches().join(' ');
        const auto back = range(again.toStdString());
        EXPECT_EQ(switches(*back), first) << c.phrase;
    }
}

// "position" is a whole keyword and also the beginning of "position-x", which stands earlier in
// the registry. A search that took the first element matching an abbreviation would pick the wrong
// one here.
TEST_F(RangeElements, AFullKeywordBeatsAnotherElementsAbbreviation)
{
#if KELVOR_DIM == 3
    const auto box = range("position (0,0,0) (1,1,1)");
#else
    const auto box = range("position (0,0) (1,1)");
#endif
    // This must be fatal, because the next line reads element 0.
    ASSERT_EQ(box->getNumberOfElements(), 1u);
    EXPECT_EQ(box->getElement(0u)->getName(), "Position");
    // The elements keep the order of the phrase, y before x, although the registry holds them the
    // other way round.
    const auto axes = range("position-y 1 2 position-x 3 4");
    ASSERT_EQ(axes->getNumberOfElements(), 2u);
    EXPECT_EQ(axes->getElement(0u)->getName(), "Position-Y");
    EXPECT_EQ(axes->getElement(1u)->getName(), "Position-X");
}

TEST_F(RangeElements, AWordNoElementClaimsFailsThereAndLeavesTheRangeAsItWas)
{
    struct Case {
        const char* phrase;
        const char* error;
    };
    // The bad word comes at different depths: after one element, after two elements that read
    // well, and, for "not", before there is any element to negate. In two dimensions "cylinder"
    // itself is the unknown word.
    const Case cases[] = {
#if KELVOR_DIM == 3
        {"sphere radius 2 bogus", "Unrecognized keyword \"bogus\"."},
        {"cylinder radius 1 position-x 0 1 nowhere", "Unrecognized keyword \"nowhere\"."},
        {"not sphere radius 2", "\"not\" must follow a range element."},
#else
        {"circle radius 2 bogus", "Unrecognized keyword \"bogus\"."},
        {"cylinder radius 1", "Unrecognized keyword \"cylinder\"."},
        {"not circle radius 2", "\"not\" must follow a range element."},
#endif
    };
    for (const Case& c : cases) {
        Range r;
        // The range starts with one element, so a failed parse that cleared it and one that left
        // new elements behind would both change the count checked below.
        r.addElement(new RangeElementX(nullptr, 0));
        Parse p(kelvor::InputLine(QString::fromUtf8(c.phrase), QStringLiteral("test.dat"), 1,
                                  false, false));
        const std::string error = errorOf([&] { RangeList::parse(&r, p, nullptr, true); });
        EXPECT_EQ(error, c.error) << c.phrase;
        // The count must still be 1 even for the phrase whose first two elements were read before
        // the error: they may not stay in the range.
        EXPECT_EQ(r.getNumberOfElements(), 1u) << c.phrase;
    }
}

// The order of signals is part of what is tested: values that have to follow a change are
// announced before the one that was set, except when a box bound is set directly, where the bound
// comes first and the centre and tolerance derived from it follow.
TEST_F(RangeElements, SettersSignalInTheirOrderAndOnlyOnAChange)
{
    // The log and the counter are declared before the elements whose signals write to them, so
    // they outlive those elements.
    std::vector<std::string> log;
    int changed = 0;
    // Makes a listener that takes the signal's one argument, ignores it and logs a name. The name
    // is captured by value because the listener outlives this call, while the log is shared by
    // reference.
    auto note = [&](const char* what) { return [&log, what](auto) { log.push_back(what); }; };

    RangeElementSphere sphere(nullptr, true);
    sphere.changed.connect(nullptr, [&] { ++changed; });
    sphere.radius1Changed.connect(nullptr, note("radius1"));
    sphere.radius2Changed.connect(nullptr, note("radius2"));
    sphere.setRadius2(3);
    log.clear();
    // The inner radius may not exceed the outer one. Setting it to 5 over an outer radius of 3
    // first raises the outer to 5, hence "radius2" ahead of "radius1". Setting the outer to 2
    // below then pulls the inner down from 5 to 2.
    sphere.setRadius1(5);
    EXPECT_EQ(log, (std::vector<std::string>{"radius2", "radius1"}));
    EXPECT_EQ(sphere.getRadius2(), 5.0);
    sphere.setRadius2(2); // the inner radius follows down
    EXPECT_EQ(sphere.getRadius1(), 2.0);
    log.clear();
    changed = 0;
    // Both setters are given the values already held. The centre has no listener of its own here,
    // so for it only the general counter would reveal a signal.
    sphere.setRadius1(2);
    sphere.setCenter(DVect());
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(changed, 0);

    RangeElementPosition box(nullptr);
    // The bounds are set before the listeners are connected, which keeps the setup out of the log.
    box.setLowerBound(v(0, 0, 0));
    box.setUpperBound(v(2, 4, 6));
    box.lowerBoundChanged.connect(nullptr, note("lower"));
    box.upperBoundChanged.connect(nullptr, note("upper"));
    box.toleranceChanged.connect(nullptr, note("tolerance"));
    box.centerChanged.connect(nullptr, note("center"));
    log.clear();
    // The centre of (0,0,0) to (2,4,6) is (1,2,3), and the tolerance is the half-width around it,
    // so the box shrinks to (0.5,1.5,2.5) to (1.5,2.5,3.5). The centre stays, and no "center" is
    // logged.
    box.setTolerance(v(0.5, 0.5, 0.5));
    EXPECT_EQ(log, (std::vector<std::string>{"upper", "lower", "tolerance"}));
    EXPECT_EQ(box.getCenter(), v(1, 2, 3));
    log.clear();
    // Moving the centre keeps the half-width: the box becomes 9.5 to 10.5 on each axis, and
    // "tolerance" stays silent.
    box.setCenter(v(10, 10, 10));
    EXPECT_EQ(log, (std::vector<std::string>{"upper", "lower", "center"}));
    EXPECT_EQ(box.getTolerance(), v(0.5, 0.5, 0.5));
    log.clear();
    // With the upper bound left at 10.5, a lower bound of 9 moves the centre to 9.75 and the
    // half-width to 0.75, so both of those signal and "upper" does not.
    box.setLowerBound(v(9, 9, 9));
    EXPECT_EQ(log, (std::vector<std::string>{"lower", "center", "tolerance"}));

    RangeElementPlane plane(nullptr);
    plane.normalChanged.connect(nullptr, note("normal"));
    plane.originChanged.connect(nullptr, note("origin"));
    log.clear();
#if KELVOR_DIM == 3
    // The same unit normal given otherwise changes nothing.
    plane.setOrientation(Orientation(DVect(0, 0, 7)));
    plane.setOrigin(DVect());
    EXPECT_TRUE(log.empty());
    plane.setOrigin(DVect(1, 2, 3));
    // (0,3,4) has length 5, so the unit normal is (0,0.6,0.8). The offset is that normal times the
    // origin (1,2,3): 1.2 + 2.4 = 3.6.
    plane.setOrientation(Orientation(DVect(0, 3, 4)));
    EXPECT_EQ(log, (std::vector<std::string>{"origin", "normal"}));
    EXPECT_DOUBLE_EQ(plane.getPlane().getOffset(), 0.6 * 2 + 0.8 * 3);
    // The orientation also keeps the normal as it was entered, apart from the unit normal used for
    // the geometry.
    EXPECT_EQ(plane.getOrientation().getNormalUser(), DVect(0, 3, 4));
#else
    // (0,7) has the unit normal (0,1), which a new plane already has, so no signal may follow.
    plane.setOrientation(Orientation(DVect(0, 7)));
    plane.setOrigin(DVect());
    EXPECT_TRUE(log.empty());
    plane.setOrigin(DVect(1, 2));
    plane.setOrientation(Orientation(DVect(3, 4)));
    EXPECT_EQ(log, (std::vector<std::string>{"origin", "normal"}));
    // (3,4) gives the unit normal (0.6,0.8), and with the origin (1,2) the offset is 0.6 + 1.6 =
    // 2.2.
    EXPECT_DOUBLE_EQ(plane.getPlane().getOffset(), 0.6 * 1 + 0.8 * 2);
#endif
}

TEST_F(RangeElements, CopyTakesTheDataIncludingTheTestedAxis)
{
    const auto r = range("position-y 1 3 not");
    // Built for axis 0 on purpose, so that the copy has to replace the axis as well as the limits.
    RangeElementX x(nullptr, 0);
    x.copy(r->getElement(0u));
    EXPECT_EQ(x.getDof(), 1);
    EXPECT_TRUE(x.isNot());
    // The element's own test leaves "not" out: y 2 lies within 1 to 3 and the answer is true
    // although isNot() holds. The range is what turns the answer round.
    EXPECT_TRUE(x.isIn(v(0, 2, 0), nullptr));
    // This point tells the axes apart: x 2 would pass if the copy still tested x, but y 0 lies
    // outside 1 to 3.
    EXPECT_FALSE(x.isIn(v(2, 0, 0), nullptr));

#if KELVOR_DIM == 3
    const char* phrase = "annulus radius 1 2 position (0,0,0) (1,1,1) extent union";
#else
    const char* phrase = "annulus radius 1 2 position (0,0) (1,1) extent union";
#endif
    Range copy;
    // The parsed range is a temporary that is gone after this statement, so the copy has to stand
    // on its own when its switches are read next. The comparison therefore parses the phrase
    // again.
    copy.copy(*range(phrase));
    EXPECT_EQ(copy.getCommandSwitches(), range(phrase)->getCommandSwitches());
}

TEST_F(RangeElements, ARangeRoundTripsThroughAnArchive)
{
#if KELVOR_DIM == 3
    // The phrase mixes several kinds of element with "not", "extent" and "usehidden", so that
    // settings of single elements and of the range as a whole both have to survive the record.
    const char* phrase = "position-z 1 2 not sphere center (1,2,3) radius 4 annulus radius 1 2 "
                         "cylinder end-2 (0,0,1) radius 2 1 extent position (1,1,1) (2,2,2) "
                         "plane dip 30 dip-direction 120 distance 2 usehidden";
#else
    const char* phrase = "position-y 1 2 not circle center (1,2) radius 4 annulus radius 1 2 "
                         "position (1,1) (2,2) extent plane dip 30 distance 2 usehidden";
#endif
    for (kelvor::Archive2::Mode mode : {kelvor::Archive2::Text, kelvor::Archive2::Binary}) {
        const auto original = range(phrase);
        // The phrase gives no name, so one is set by hand for the record to carry.
        original->setName("east");
        // Each mode gets a new buffer, so the binary pass cannot read what the text pass wrote.
        shared::StreamBuffer buffer;
        {
            kelvor::Archive2 a(buffer, kelvor::Archive2::State::Save, mode, kelvor::Archive2::Save);
            a.init();
            a.saveObj("Range", *original);
            a.cleanup();
        }
        // Saving leaves the position at the end of the record; restoring has to start from the
        // beginning.
        buffer.setPos(0);
        Range back;
        back.addElement(new RangeElementX(nullptr, 0)); // replaced by the record
        {
            kelvor::Archive2 a(buffer, kelvor::Archive2::State::Restore, mode,
                               kelvor::Archive2::Save);
            a.init();
            // The label comes before the object in the stream and must be taken off first. A wrong
            // label ends the test, since the object behind it could not be read sensibly.
            ASSERT_EQ(a.restoreLabel(), kelvor::Label("Range").encode_);
            a.restoreObj(back);
            a.cleanup();
        }
        EXPECT_EQ(back.getRangeName(), "east");
        EXPECT_EQ(back.getCommandSwitches(), original->getCommandSwitches());
        EXPECT_EQ(back.getNumberOfElements(), original->getNumberOfElements());
    }
}

TEST_F(RangeElements, AnOlderBoxRecordHoldsTheBoxUnderTheSecondExtentLabel)
{
    const DExtent box(v(1, 2, 3), v(4, 5, 6));
    shared::StreamBuffer buffer;
    {
        kelvor::Archive2 a(buffer, kelvor::Archive2::State::Save, kelvor::Archive2::Text,
                           kelvor::Archive2::Save);
        a.init();
        // The record is written by hand under the type of the position element, because it has to
        // hold the older layout with one label used twice.
        a.saveObjFunc(
            "Element",
            [&](kelvor::Archive2& out) {
                // The order matters: the two "Extent" entries differ only in place and kind, the
                // flag first and the box second.
                out.save("Not", true);
                out.save("Extent", true); // the extent setting
                out.save("Extent", box);  // the box
            },
            typeid(RangeElementPosition));
        a.cleanup();
    }
    buffer.setPos(0);
    RangeElementPosition e(nullptr);
    kelvor::Archive2 a(buffer, kelvor::Archive2::State::Restore, kelvor::Archive2::Text,
                       kelvor::Archive2::Save);
    a.init();
    ASSERT_EQ(a.restoreLabel(), kelvor::Label("Element").encode_);
    a.restoreObj(e);
    a.cleanup();
    EXPECT_TRUE(e.isNot());
    EXPECT_TRUE(e.isExtent());
    // The bounds show that the second entry was read as the box and did not get lost behind the
    // flag of the same label.
    EXPECT_EQ(e.getLowerBound(), box.lowerBound());
    EXPECT_EQ(e.getUpperBound(), box.upperBound());
}

TEST_F(RangeElements, ANewBoxContainsNothing)
{
    const RangeElement* prototype = registry_.findWithName("Position");
    ASSERT_NE(prototype, nullptr);
    // The prototype is only borrowed from the registry, whereas the clone belongs to the caller,
    // who must free it.
    std::unique_ptr<RangeElement> e(prototype->clone());
    // Since borders count as inside, a box of zero size at the origin would hold this point. The
    // far point on the next line rules out a new box without limits.
    EXPECT_FALSE(e->isIn(DVect(), nullptr));
    EXPECT_FALSE(e->isIn(v(1e300, -1e300, 0), nullptr));
}

TEST_F(RangeElements, TheRegistryHoldsThePrototypesInPhraseOrder)
{
    QStringList names;
    for (int i = 0; i < registry_.getSize(); ++i)
        names << registry_.getByIndex(i)->getName();
#if KELVOR_DIM == 3
    const char* geometric = "Remove,Rectangle,Polygon,Ellipse,Position-X,Position-Y,Position-Z,"
                            "Cylinder,Sphere,Annulus,Position,Plane";
#else
    const char* geometric = "Remove,Rectangle,Polygon,Ellipse,Position-X,Position-Y,Circle,Annulus,"
                            "Position,Plane";
#endif
    // Both names and order are compared, so an element that is added, renamed or moved in the
    // registration needs the same change here, in the list for each dimension it exists in.
    EXPECT_EQ(names.join(',').toStdString(),
              std::string(geometric) +
                  ",Model Named Range,Plot Named Range,ID,Component ID,ID List,Component ID List,"
                  "TAVI,Group,FID,FIDList,Extra,Extra-List,Name,Orientation,Volume,Displacement,Velocity");
    // Interface parts and base types.
    const RangeElement* sphere = registry_.findWithName("Annulus");
    // The annulus offers the sphere interface. Only non-null is asked for, as an interface part
    // may have another address than the object; the base type below must give back the same
    // pointer, and an unrelated type must give null.
    EXPECT_NE(sphere->convertToType(IRangeElementSphere::type_), nullptr);
    EXPECT_EQ(sphere->convertToType(RangeElement::type_), sphere);
    EXPECT_EQ(sphere->convertToType(RangeElementPlane::type_), nullptr);
    // Index 4 relies on the order checked above: Remove, Rectangle, Polygon and Ellipse come
    // first.
    const RangeElement* x = registry_.getByIndex(4);
    EXPECT_EQ(x->getName(), "Position-X");
    EXPECT_EQ(x->convertToType(RangeElementReal::type_), x);
}

TEST_F(RangeElements, ThreadsTestingOneRangeAgreeWithOneThread)
{
#if KELVOR_DIM == 3
    const auto r = range("sphere radius 40 cylinder end-1 (0,0,-50) end-2 (0,0,50) radius 10 30 "
                         "plane normal (1,1,0) above position (-100,-100,-100) (100,100,0)");
#else
    const auto r = range("circle radius 40 plane normal (1,1) above position (-100,-100) (100,0)");
#endif
    // The comparison means something only if the range itself claims to be usable from several
    // threads, so this is settled before any thread starts.
    ASSERT_TRUE(r->isThreadSafe());
    std::vector<DVect> points;
    // 101 values of i by 21 of j give 2121 points. The remainder keeps the sign of i + j, so z
    // runs from -6 to 6. Both answers occur: (14,0,0) passes each element, while (0,0,0) is inside
    // the cylinder's inner radius of 10.
    for (int i = -50; i <= 50; ++i)
        for (int j = -50; j <= 50; j += 5)
            points.push_back(v(i, j, (i + j) % 7));
    std::vector<char> serial(points.size());
    for (size_t k = 0; k < points.size(); ++k)
        serial[k] = r->isIn(points[k], nullptr);
    // Each thread has its own result vector, sized beforehand, so the threads share only the range
    // and the points, which they read.
    std::vector<std::vector<char>> results(4, std::vector<char>(points.size()));
    std::vector<std::thread> threads;
    // The loop variable is a reference to an element of the results, so what the lambda captures
    // stays valid after the loop moves on; an element held by value would not.
    for (auto& out : results)
        threads.emplace_back([&] {
            for (size_t k = 0; k < points.size(); ++k)
                out[k] = r->isIn(points[k], nullptr);
        });
    // Joining comes before the results are read, and a std::thread destroyed while still joinable
    // would end the program.
    for (auto& t : threads)
        t.join();
    for (const auto& out : results)
        EXPECT_EQ(out, serial);
}

} // namespace
} // namespace kelvorxd
