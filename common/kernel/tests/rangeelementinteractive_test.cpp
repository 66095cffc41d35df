// The view-drawn range elements (polygon, rectangle, ellipse) and "remove": the shape tests of
// points and object boxes, the plane and the projection (parallel and from the eye), the vertex
// operations and their signal, the refusals of the phrase, the switches, copy and the record.
#include "kernel/src/rangeelementinteractive.h"
#include "kernel/src/rangeelements.h"

#include "plugshape/include/rangeelementregistry.h"
#include "plugshape/include/rangelist.h"

#include "module/src/parse.h"
#include "shared/src/archive.h"
#include "shared/src/stream.h"
#include "utility/src/thing.h"

#include "base/src/baseexception.h"
#include "base/tests/errorof.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <initializer_list>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kelvorxd {
// The helpers have names of their own, apart from the other tests of this folder that a
// unit compiles with this source.
namespace rangeelementinteractive_test {
namespace {

using kelvor::test::errorOf;

// An object with an ID, a location and a box.
class Item : public kelvor::ThingID {
public:
    Item(const DVect& at, const DExtent& box) : at_(at), box_(box) {}
    DVect getLocation() const override { return at_; }
    DExtent getExtent() const override { return box_; }

private:
    DVect at_;
    DExtent box_;
};

using XY = std::pair<double, double>;

#if KELVOR_DIM == 3
DVect v(double x, double y, double z = 0.0)
{
    return DVect(x, y, z);
}
DExtent box(double x1, double y1, double x2, double y2)
{
    return DExtent(DVect(x1, y1, -1), DVect(x2, y2, 1));
}
#else
DVect v(double x, double y, double = 0.0)
{
    return DVect(x, y);
}
DExtent box(double x1, double y1, double x2, double y2)
{
    return DExtent(DVect(x1, y1), DVect(x2, y2));
}
#endif

// "<keyword> vertices (x,y[,0]) ..." with the vertices in the z = 0 plane in 3D.
std::string phrase(const std::string& keyword, std::initializer_list<XY> vertices)
{
    std::string text = keyword + " vertices";
    for (const XY& p : vertices) {
        text += " (" + std::to_string(p.first) + "," + std::to_string(p.second);
        text += KELVOR_DIM == 3 ? ",0)" : ")";
    }
    return text;
}

QVector<DVect> list(std::initializer_list<DVect> vertices)
{
    return QVector<DVect>(vertices);
}

class DrawnElements : public ::testing::Test {
protected:
    DrawnElements() { registration::addRangeElements(registry_, nullptr); }

    std::unique_ptr<Range> range(const std::string& text)
    {
        Parse p(kelvor::InputLine(QString::fromStdString(text), QStringLiteral("test.dat"), 1,
                                  false, false));
        auto r = std::make_unique<Range>();
        RangeList::parse(r.get(), p, nullptr, true);
        return r;
    }
    static RangeElementInteractivePolygonBased* drawn(const Range& r)
    {
        return dynamic_cast<RangeElementInteractivePolygonBased*>(
            const_cast<IRangeElement*>(r.getElement(0u)));
    }
    // A new element of the prototype of that name.
    std::unique_ptr<RangeElementInteractivePolygonBased> made(const char* name)
    {
        RangeElement* e = registry_.findWithName(name)->clone();
        return std::unique_ptr<RangeElementInteractivePolygonBased>(
            static_cast<RangeElementInteractivePolygonBased*>(e));
    }
    std::string switches(const Range& r) { return r.getCommandSwitches().join(' ').toStdString(); }

    RangeElementRegistry registry_;
};

const std::initializer_list<XY> square{{0, 0}, {2, 0}, {2, 2}, {0, 2}};
const std::initializer_list<XY> squareBackwards{{0, 2}, {2, 2}, {2, 0}, {0, 0}};
// A pentagon pointing to +x at (3,1): a ray from (1,1) passes through that vertex.
const std::initializer_list<XY> arrow{{0, 0}, {2, 0}, {3, 1}, {2, 2}, {0, 2}};
// Vertices in crossing order: two triangles meeting at (1,1).
const std::initializer_list<XY> bowTie{{0, 0}, {2, 2}, {2, 0}, {0, 2}};

TEST_F(DrawnElements, PointsAgainstPolygonsRectanglesAndEllipses)
{
    struct Case {
        std::string phrase;
        DVect point;
        bool inside;
    };
    const Case cases[] = {
        {phrase("polygon", square), v(1, 1), true},
        {phrase("polygon", square), v(3, 1), false},
        {phrase("polygon", square), v(1, -1e-9), false},
        {phrase("polygon", square), v(-1e-9, 1), false},
        {phrase("polygon", square), v(2, 1), true},   // on an edge
        {phrase("polygon", square), v(1, 0), true},   // on a horizontal edge
        {phrase("polygon", square), v(1.5, 2), true}, // on the upper horizontal edge
        {phrase("polygon", square), v(2, 2), true},   // on a vertex
        {phrase("polygon", square), v(0, 0), true},
        {phrase("polygon", squareBackwards), v(1, 1), true},
        {phrase("polygon", squareBackwards), v(2, 1), true},
        {phrase("polygon", squareBackwards), v(3, 1), false},
        {phrase("polygon", squareBackwards), v(1, 2.5), false},
        // Level with a vertex the boundary passes through: inside counts one crossing there.
        {phrase("polygon", arrow), v(1, 1), true},
        {phrase("polygon", arrow), v(-1, 1), false},
        {phrase("polygon", arrow), v(3.5, 1), false},
        {phrase("polygon", arrow), v(2.5, 1), true},
        {phrase("rectangle", square), v(1.999, 0.001), true},
        {phrase("rectangle", square), v(2.001, 1), false},
        {phrase("rectangle", square), v(1, -0.001), false},
        {phrase("rectangle", bowTie), v(0.5, 1), true},
        {phrase("rectangle", bowTie), v(1.5, 1), true},
        {phrase("rectangle", bowTie), v(1, 0.5), false},
        {phrase("rectangle", bowTie), v(1, 1.5), false},
        // The ellipse inscribed in a 4 by 2 rectangle about the origin.
        {phrase("ellipse", {{-2, -1}, {2, -1}, {2, 1}, {-2, 1}}), v(1.9, 0), true},
        {phrase("ellipse", {{-2, -1}, {2, -1}, {2, 1}, {-2, 1}}), v(2, 0), true},
        {phrase("ellipse", {{-2, -1}, {2, -1}, {2, 1}, {-2, 1}}), v(0, -1), true},
        {phrase("ellipse", {{-2, -1}, {2, -1}, {2, 1}, {-2, 1}}), v(1.5, 0.8), false},
        {phrase("ellipse", {{-2, -1}, {2, -1}, {2, 1}, {-2, 1}}), v(2.01, 0), false},
        // Not about the origin: its centre is that of the rectangle.
        {phrase("ellipse", {{10, 10}, {14, 10}, {14, 12}, {10, 12}}), v(12, 11), true},
        {phrase("ellipse", {{10, 10}, {14, 10}, {14, 12}, {10, 12}}), v(13.9, 11), true},
        {phrase("ellipse", {{10, 10}, {14, 10}, {14, 12}, {10, 12}}), v(10.2, 10.2), false},
    };
    for (const Case& c : cases) {
        const auto r = range(c.phrase);
        EXPECT_EQ(r->isIn(c.point, nullptr), c.inside) << c.phrase;
        // The position of an object is the point tested.
        const Item item(c.point, DExtent());
        EXPECT_EQ(r->isIn(&item), c.inside) << c.phrase;
    }
}

TEST_F(DrawnElements, ShapesThatCannotTestPassAllOrNothing)
{
    // Fewer than three vertices pass everything; so does an ellipse of other than four.
    auto polygon = made("Polygon");
    EXPECT_TRUE(polygon->isIn(v(100, 100), nullptr));
    polygon->setVertices(list({v(0, 0), v(1, 0)}));
    EXPECT_TRUE(polygon->isIn(v(100, 100), nullptr));
    auto ellipse = made("Ellipse");
    ellipse->setVertices(list({v(0, 0), v(1, 0), v(1, 1), v(0.5, 1.5), v(0, 1)}));
    EXPECT_TRUE(ellipse->isIn(v(100, 100), nullptr));
    // A first edge of zero length gives the ellipse no axis: nothing passes.
    ellipse->setVertices(list({v(0, 0), v(0, 0), v(1, 1), v(0, 1)}));
    EXPECT_FALSE(ellipse->isIn(v(0, 0), nullptr));
    EXPECT_FALSE(ellipse->isIn(v(0.5, 0.5), nullptr));
}

TEST_F(DrawnElements, BoxesMustLieWhollyInside)
{
    // A U: the notch between x = 1 and 2 reaches down to y = 1.
    const std::string u =
        phrase("polygon", {{0, 0}, {3, 0}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}}) +
        " extent";
    const std::string ellipse = phrase("ellipse", {{-2, -1}, {2, -1}, {2, 1}, {-2, 1}}) + " extent";
    struct Case {
        std::string phrase;
        DExtent box;
        bool inside;
    };
    const Case cases[] = {
        {phrase("polygon", square) + " extent", box(0.5, 0.5, 1.5, 1.5), true},
        // The square itself: its outline touches the shape's, which counts as crossing.
        {phrase("polygon", square) + " extent", box(0, 0, 2, 2), false},
        {phrase("polygon", square) + " extent", box(1.5, 0.5, 2.5, 1.5), false}, // straddles
        {u, box(0.2, 0.2, 0.8, 2.5), true},
        {u, box(0.2, 0.2, 2.8, 0.8), true},
        // Every corner is in an arm of the U, but the box covers the notch.
        {u, box(0.5, 2, 2.5, 2.5), false},
        {ellipse, box(-1, -0.5, 1, 0.5), true},
        {ellipse, box(-1.9, -0.1, 1.9, 0.1), true},
        {ellipse, box(-1.5, -0.8, 1.5, 0.8), false}, // the corners are outside
    };
    for (const Case& c : cases) {
        const Item item(v(1000, 1000), c.box); // the position is not looked at
        EXPECT_EQ(range(c.phrase)->isIn(&item), c.inside) << c.phrase;
    }
}

TEST_F(DrawnElements, TheHullOfPointsAndEdgeCrossings)
{
    using Based = RangeElementInteractivePolygonBased;
    DVect2 points[] = {DVect2(1, 1), DVect2(0, 1), DVect2(1, 0), DVect2(0, 0),
                       DVect2(1, 1), DVect2(0, 0), DVect2(0, 1), DVect2(1, 0)};
    DVect2 hull[9];
    ASSERT_EQ(Based::chainHull(points, 8, hull), 5);
    const DVect2 expected[] = {DVect2(0, 0), DVect2(1, 0), DVect2(1, 1), DVect2(0, 1),
                               DVect2(0, 0)};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(hull[i], expected[i]) << i;
    DVect2 column[] = {DVect2(2, 3), DVect2(2, 1), DVect2(2, 2)};
    ASSERT_EQ(Based::chainHull(column, 3, hull), 3);
    EXPECT_EQ(hull[0], DVect2(2, 1));
    EXPECT_EQ(hull[1], DVect2(2, 3));
    DVect2 same[] = {DVect2(2, 1), DVect2(2, 1)};
    EXPECT_EQ(Based::chainHull(same, 2, hull), 2);
    EXPECT_GT(Based::isLeft(DVect2(0, 0), DVect2(1, 0), DVect2(0, 1)), 0.0);
    EXPECT_EQ(Based::isLeft(DVect2(0, 0), DVect2(1, 0), DVect2(5, 0)), 0.0);

    // Against the square (0,0)-(2,2): edges that lie along the square's own do not cross it,
    // even where they overlap; one that passes through its outline does.
    const auto r = range(phrase("polygon", square));
    const auto* e = drawn(*r);
#if KELVOR_DIM == 3
    const DVect2 shift(-1, -1); // plane coordinates are measured from the centroid
#else
    const DVect2 shift(0, 0);
#endif
    const DVect2 along[] = {DVect2(0.5, 0) + shift, DVect2(1.5, 0) + shift};
    EXPECT_FALSE(e->intersect(along, 2));
    const DVect2 through[] = {DVect2(0.5, -1) + shift, DVect2(0.5, 1) + shift};
    EXPECT_TRUE(e->intersect(through, 2));
    const DVect2 within[] = {DVect2(0.5, 0.5) + shift, DVect2(1.5, 1.5) + shift};
    EXPECT_FALSE(e->intersect(within, 2));
}

TEST_F(DrawnElements, APhraseThatDoesNotSuitTheShapeIsRefused)
{
    struct Case {
        std::string phrase;
        const char* error;
    };
    const Case cases[] = {
        {"polygon", "At least 3 vertices must be defined"},
        {phrase("polygon", {{0, 0}, {1, 0}}), "At least 3 vertices must be defined"},
        {phrase("rectangle", {{0, 0}, {1, 0}, {0, 1}}),
         "Exactly 4 vertices must be specified to define a rectangle"},
        {phrase("ellipse", {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0.5}}),
         "Exactly 4 vertices must be specified to define a rectangle"},
        {phrase("rectangle", {{0, 0}, {0, 0}, {1, 1}, {0, 1}}),
         "The specified vertices do not define a rectangle"},
        {phrase("ellipse", {{0, 0}, {1, 0}, {1, 0}, {0, 1}}),
         "The specified vertices do not define a rectangle"},
#if KELVOR_DIM == 3
        {"polygon vertices (0,0,0) (1,0,0) (0,1,0) (1,1,0.1)",
         "The specified vertices do not share a same plane"},
        {"rectangle vertices (0,0,0) (1,0,0) (1,1,0) (0,1,1)",
         "The specified vertices do not share a same plane"},
#endif
    };
    for (const Case& c : cases) {
        Range target;
        Parse p(kelvor::InputLine(QString::fromStdString("position-x 0 1 " + c.phrase),
                                  QStringLiteral("test.dat"), 1, false, false));
        EXPECT_EQ(errorOf([&] { RangeList::parse(&target, p, nullptr, true); }), c.error)
            << c.phrase;
        EXPECT_EQ(target.getNumberOfElements(), 0u) << c.phrase;
    }
}

TEST_F(DrawnElements, TypeCodesAndInterfaceParts)
{
    struct Case {
        const char* name;
        std::vector<TType> itself;
        std::vector<TType> not_;
    };
    const Case cases[] = {
        {"Polygon", {1283546042, 1283546045, 1283546011, 1283546012}, {1283546043, 1283546044}},
        {"Rectangle", {1283546042, 1283546043, 1283546045}, {1283546044}},
        {"Ellipse", {1283546042, 1283546043, 1283546044, 1283546045}, {1283546041}},
        {"Remove", {1283546041, 1283546039, 1283546017, 1283546011}, {1283546045}},
    };
    for (const Case& c : cases) {
        const RangeElement* e = registry_.findWithName(c.name);
        ASSERT_NE(e, nullptr) << c.name;
        for (TType t : c.itself)
            EXPECT_EQ(e->convertToType(t), e) << c.name << " " << t;
        for (TType t : c.not_)
            EXPECT_EQ(e->convertToType(t), nullptr) << c.name << " " << t;
    }
    const RangeElement* polygon = registry_.findWithName("Polygon");
    const auto* part =
        static_cast<const IRangeElementPolygonBased*>(polygon->convertToType(1283546046));
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(const_cast<IRangeElementPolygonBased*>(part)->getIRangeElement(), polygon);
    EXPECT_NE(registry_.findWithName("Remove")->convertToType(1283546018), nullptr);
    EXPECT_EQ(polygon->getCategory(), IRangeElement::GeometricCategory);
    EXPECT_TRUE(polygon->isModelPaneCompatible());
    EXPECT_FALSE(registry_.findWithName("Remove")->isModelPaneCompatible());
}

TEST_F(DrawnElements, RemovePassesWhatItDoesNotList)
{
    const auto r = range("remove 3 5");
    Item three(v(0, 0), DExtent());
    Item four(v(0, 0), DExtent());
    Item five(v(0, 0), DExtent());
    three.id(3);
    four.id(4);
    five.id(5);
    EXPECT_FALSE(r->isIn(&three));
    EXPECT_TRUE(r->isIn(&four));
    EXPECT_FALSE(r->isIn(&five));
    EXPECT_TRUE(r->isIn(v(0, 0), nullptr)); // a position is no listed object
    EXPECT_EQ(switches(*r), "remove 3 5");
    std::unique_ptr<RangeElement> empty(registry_.findWithName("Remove")->clone());
    EXPECT_TRUE(empty->isIn(v(0, 0), &three));
    EXPECT_TRUE(empty->isIn(v(0, 0), &five));
}

TEST_F(DrawnElements, SwitchesCopyAndTheRecordRebuildTheSameElement)
{
#if KELVOR_DIM == 3
    const std::string text = "polygon origin (0,0,5) vertices (-1,-1,0) (1,-1,0) (1,1,0) (-1,1,0)";
    const std::string parallel = "polygon vertices (-1,-1,0) (1,-1,0) (1,1,0) (-1,1,0)";
#else
    const std::string text = "polygon vertices (-1,-1) (1,-1) (1,1) (-1,1)";
    const std::string parallel = text;
#endif
    const auto r = range(text + " not");
    const std::string written = switches(*r);
#if KELVOR_DIM == 3
    EXPECT_EQ(written,
              "polygon origin (0,0,5) vertices (-1,-1,0) (1,-1,0) (1,1,0) (-1,1,0) not");
#else
    EXPECT_EQ(written, "polygon vertices (-1,-1) (1,-1) (1,1) (-1,1) not");
#endif
    EXPECT_EQ(switches(*range(written)), written);

    // Points that tell parallel from perspective: through the eye (0,0,5), (0.6,0,2.5) meets
    // the plane at (1.2,0,0), outside.
    const std::vector<DVect> probes{v(0, 0), v(0.5, 0.5, 2.5), v(0.6, 0, 2.5), v(0.9, 0.9),
                                    v(1.1, 0), v(0.5, 0, -5)};
    auto sameTests = [&](const RangeElement& a, const RangeElement& b) {
        for (const DVect& p : probes)
            EXPECT_EQ(a.isIn(p, nullptr), b.isIn(p, nullptr));
    };

    // Copying a perspective element into a parallel one makes it perspective.
    const auto target = range(parallel);
    RangeElementInteractivePolygonBased* into = drawn(*target);
    into->copy(drawn(*r));
    EXPECT_EQ(switches(*target), written);
    sameTests(*into, *drawn(*r));
#if KELVOR_DIM == 3
    EXPECT_TRUE(into->isPerspective());
    EXPECT_EQ(into->getOrigin(), DVect3(0, 0, 5));
    EXPECT_NE(range(parallel)->isIn(v(0.6, 0, 2.5), nullptr),
              range(text)->isIn(v(0.6, 0, 2.5), nullptr));
#endif

    shared::StreamBuffer buffer;
    {
        kelvor::Archive2 a(buffer, kelvor::Archive2::State::Save, kelvor::Archive2::Text,
                           kelvor::Archive2::Save);
        a.init();
        a.saveObj("Element", *drawn(*r));
        a.cleanup();
    }
    for (const char* label : {"Vertices", "Projection"})
        EXPECT_NE(buffer.data().find(label), std::string::npos) << label;
    EXPECT_EQ(buffer.data().find("Origin") != std::string::npos, KELVOR_DIM == 3);
    buffer.setPos(0);
    auto back = made("Polygon");
    kelvor::Archive2 a(buffer, kelvor::Archive2::State::Restore, kelvor::Archive2::Text,
                       kelvor::Archive2::Save);
    a.init();
    ASSERT_EQ(a.restoreLabel(), kelvor::Label("Element").encode_);
    a.restoreObj(*back);
    a.cleanup();
    EXPECT_EQ(back->getCommandSwitches().join(' ').toStdString(), written);
    sameTests(*back, *drawn(*r));
}

#if KELVOR_DIM == 3

TEST_F(DrawnElements, PlanarityOfVertexLists)
{
    struct Case {
        const char* what;
        QVector<DVect> vertices;
        bool plane;
    };
    const Case cases[] = {
        {"three points", list({v(0, 0, 0), v(1, 0, 7), v(3, 2, -1)}), true},
        {"a tenth off", list({v(0, 0, 0), v(1, 0, 0), v(0, 1, 0), v(1, 1, 0.1)}), false},
        {"a hundredth off", list({v(0, 0, 0), v(1, 0, 0), v(0, 1, 0), v(1, 1, 0.01)}), true},
        {"first three collinear",
         list({v(0, 0, 0), v(1, 0, 0), v(2, 0, 0), v(0, 5, 3), v(1, -2, 9)}), true},
        {"repeats before the third point",
         list({v(0, 0, 0), v(0, 0, 0), v(1, 0, 0), v(0, 1, 0), v(0, 0, 1)}), false},
    };
    auto e = made("Polygon");
    for (const Case& c : cases) {
        EXPECT_EQ(e->isPlane(c.vertices), c.plane) << c.what;
        EXPECT_EQ(e->setVertices(c.vertices), c.plane) << c.what;
    }
}

TEST_F(DrawnElements, TheNormalAndAxesComeFromTheFirstPointsThatGiveThem)
{
    auto e = made("Polygon");
    ASSERT_TRUE(e->setVertices(
        list({v(10, 10, 10), v(11, 10, 10), v(12, 10, 10), v(10, 11, 10)})));
    EXPECT_TRUE(e->isNormalDefined());
    EXPECT_TRUE(e->isPlaneBasisDefined());
    EXPECT_EQ(e->getNormal(), DVect3(0, 0, 1));
    EXPECT_EQ(e->getPlaneBasisVector1(), DVect3(1, 0, 0));
    EXPECT_EQ(e->getPlaneBasisVector2(), DVect3(0, 1, 0));
    EXPECT_EQ(e->getCentroid(), DVect3(10.75, 10.25, 10));
    // Collinear vertices give no plane, and then every object passes.
    ASSERT_TRUE(e->setVertices(list({v(0, 0, 0), v(1, 1, 1), v(2, 2, 2)})));
    EXPECT_FALSE(e->isNormalDefined());
    EXPECT_TRUE(e->isIn(v(50, -3, 8), nullptr));
    e->clearVertices();
    EXPECT_FALSE(e->isPlaneBasisDefined());
    EXPECT_TRUE(e->getVertices().isEmpty());
}

TEST_F(DrawnElements, VerticesOffTheDefinedPlaneAreRefusedAndChangesSignalOnce)
{
    auto e = made("Polygon");
    int signals = 0;
    int changes = 0;
    e->verticesChanged.connect(nullptr, [&] { ++signals; });
    e->changed.connect(nullptr, [&] { ++changes; });
    // The mean of |x|+|y|+|z| over these is 100: the tolerance is 0.01.
    for (const DVect& p : {v(50, 50, 0), v(-50, 50, 0), v(-50, -50, 0)})
        EXPECT_TRUE(e->addVertex(p));
    EXPECT_EQ(signals, 3);
    struct Case {
        DVect vertex;
        bool accepted;
    };
    const Case cases[] = {{v(50, -50, 1), false}, {v(50, -50, -1), false},
                          {v(50, -50, 0.005), true}};
    for (const Case& c : cases) {
        const int before = signals;
        const int count = int(e->getVertices().size());
        const std::string error = errorOf([&] { e->addVertex(c.vertex); });
        EXPECT_EQ(error.empty(), c.accepted) << c.vertex.z();
        if (!c.accepted) {
            EXPECT_EQ(error, "Vertex added is too far away from the defined plane.");
        }
        EXPECT_EQ(int(e->getVertices().size()), count + (c.accepted ? 1 : 0));
        EXPECT_EQ(signals, before + (c.accepted ? 1 : 0));
    }
    // Setting what is there already signals nothing.
    signals = 0;
    e->setOrigin(DVect3());
    e->setProjectionType(false);
    EXPECT_EQ(signals, 0);
    e->setProjectionType(true);
    e->setOrigin(DVect3(0, 0, 100));
    e->setOrigin(DVect3(0, 0, 100));
    EXPECT_EQ(signals, 2);
    EXPECT_EQ(changes, 3 + 1 + 2);
    // A list off its own plane is refused whole.
    signals = 0;
    EXPECT_FALSE(e->setVertices(list({v(0, 0, 0), v(1, 0, 0), v(0, 1, 0), v(1, 1, 0.1)})));
    EXPECT_EQ(e->getVertices().size(), 4);
    EXPECT_EQ(signals, 0);
}

TEST_F(DrawnElements, PerspectiveProjectsAlongTheLineOfSight)
{
    const auto r = range("rectangle origin (0,0,5) vertices (-1,-1,0) (1,-1,0) (1,1,0) (-1,1,0)");
    const auto* e = drawn(*r);
    const DVect2 outside(DBL_MAX, DBL_MAX);
    struct Case {
        const char* what;
        DVect3 point;
        DVect2 projected;
        bool inside;
    };
    const Case cases[] = {
        {"on the plane", v(0.5, -0.5, 0), DVect2(0.5, -0.5), true},
        {"between eye and plane", v(0.5, 0, 2.5), DVect2(1, 0), true},
        {"between, seen outside", v(0.6, 0, 2.5), DVect2(1.2, 0), false},
        {"beyond the plane", v(0.5, 0, -5), DVect2(0.25, 0), true},
        {"at the eye's depth", v(0.1, 0, 5), outside, false},
        {"the eye itself", v(0, 0, 5), DVect2(0, 0), true},
        // Behind the eye: its line of sight meets the plane only behind the viewer.
        {"behind the eye", v(-0.1, 0, 10), outside, false},
        {"far behind the eye", v(0, 0, 1e6), outside, false},
    };
    for (const Case& c : cases) {
        const DVect2 p = e->projectOnPlane(c.point);
        EXPECT_NEAR(p.x(), c.projected.x(), 1e-12 * std::max(1.0, std::fabs(c.projected.x())))
            << c.what;
        EXPECT_NEAR(p.y(), c.projected.y(), 1e-12 * std::max(1.0, std::fabs(c.projected.y())))
            << c.what;
        EXPECT_EQ(r->isIn(c.point, nullptr), c.inside) << c.what;
    }
}

#else

TEST_F(DrawnElements, TheTwoDimensionalShapesUseModelCoordinates)
{
    // No plane check in two dimensions: any three points make a polygon.
    auto e = made("Polygon");
    EXPECT_TRUE(e->setVertices(list({v(0, 0), v(4, 0), v(0, 4)})));
    EXPECT_TRUE(e->isIn(v(1, 1), nullptr));
    EXPECT_FALSE(e->isIn(v(3, 3), nullptr));
    EXPECT_TRUE(e->addVertex(v(-1, 2)));
    EXPECT_TRUE(e->isIn(v(-0.5, 2), nullptr));
    EXPECT_FALSE(e->isPerspective());
}

#endif

// The point test looks only at the edges filed under the point's band, decides most edges
// without computing a crossing, and sends points outside the box to idle edges; it must agree
// with testing every edge in turn. Non-convex loops with level edges, vertices on band borders
// and a spike, against a grid of points that holds every vertex and edge midpoint.
class PolygonProbe : public RangeElementInteractivePolygon {
public:
    using RangeElementInteractivePolygon::RangeElementInteractivePolygon;
    using RangeElementInteractivePolygonBased::planePoints;
};

bool everyEdge(const QVector<DVect2>& v, const DVect2& p)
{
    bool inside = false;
    DVect2 a = v.back();
    for (const DVect2& e : v) {
        if (std::min(a.y(), e.y()) <= p.y() && p.y() <= std::max(a.y(), e.y()) &&
            p.x() <= std::max(a.x(), e.x())) {
            if (e.y() == a.y()) {
                if (p.x() >= std::min(a.x(), e.x()))
                    return true;
            } else {
                const double x = (p.y() - a.y()) * (e.x() - a.x()) / (e.y() - a.y()) + a.x();
                if (p.x() == x)
                    return true;
                if (x > p.x() && ((a.y() > p.y()) != (e.y() > p.y())))
                    inside = !inside;
            }
        }
        a = e;
    }
    return inside;
}

TEST(DrawnPolygonTest, TheBandedTestAgreesWithTestingEveryEdge)
{
    const std::vector<std::vector<XY>> loops{
        {{0, 0}, {8, 0}, {8, 8}, {0, 8}},
        {{0, 0}, {8, 0}, {8, 2}, {2, 2}, {2, 4}, {8, 4}, {8, 6}, {0, 6}}, // a comb, level teeth
        {{0, 0}, {4, 7}, {8, 0}, {4, 3}},                                 // an arrowhead
        {{0, 0}, {8, 0}, {4, 1}, {8, 8}, {0, 8}, {4, 7}},                 // notches left and right
        {{4, 0}, {5, 3}, {8, 4}, {5, 5}, {4, 8}, {3, 5}, {0, 4}, {3, 3}},  // a star
        {{0, 0}, {8, 0}, {8, 1}, {0, 1}, {0, 0.5}},                       // thin, one vertex mid-edge
    };
    for (const auto& loop : loops) {
        QVector<DVect> vertices;
        for (const XY& p : loop)
            vertices.append(v(p.first, p.second));
        PolygonProbe probe(nullptr);
        probe.setVertices(vertices);
        const QVector<DVect2>& plane = probe.planePoints();
        DExtent2 bounds = DExtent2::nothing();
        for (const DVect2& p : plane)
            bounds.expandToInclude(p);
        // In 3D the plane coordinates are the loop's turned about its centroid, so the grid is
        // laid over them, not over the model coordinates.
        const double w = bounds.tx2_ - bounds.tx1_, h = bounds.ty2_ - bounds.ty1_;
        int mismatches = 0, inside = 0;
        for (int i = -4; i <= 68; ++i)
            for (int j = -4; j <= 68; ++j) {
                const DVect2 p(bounds.tx1_ + w * i / 64.0, bounds.ty1_ + h * j / 64.0);
                const bool want = everyEdge(plane, p);
                inside += want ? 1 : 0;
                if (probe.isIn(p) != want && ++mismatches < 5)
                    ADD_FAILURE() << "loop of " << loop.size() << " at (" << p.x() << ","
                                  << p.y() << ")";
            }
        for (int k = 0; k < plane.size(); ++k) {
            const DVect2& a = plane[k];
            const DVect2& b = plane[(k + 1) % plane.size()];
            EXPECT_TRUE(probe.isIn(a));
            EXPECT_EQ(probe.isIn((a + b) / 2.0), everyEdge(plane, (a + b) / 2.0));
        }
        EXPECT_EQ(mismatches, 0);
        EXPECT_GT(inside, 100); // the grid reaches inside
        const double nan = std::numeric_limits<double>::quiet_NaN();
        EXPECT_FALSE(probe.isIn(DVect2(nan, bounds.ty1_ + h / 2)));
        EXPECT_FALSE(probe.isIn(DVect2(bounds.tx1_ + w / 2, nan)));
    }
}

} // namespace
} // namespace rangeelementinteractive_test
} // namespace kelvorxd
