// The cut geometries (one plane, wedge, octant): derived vectors, front and back of vertices,
// point lists crossing the surface, edges and faces cut into their pieces in chain order,
// bare polygons cut like faces, solids' caps, the plane clipping functions on their own,
// areas and lengths conserved over random primitives, and no heap allocation for triangles
// and edges (a counting global operator new).
#include "guilib/src/cutplanetype.h"

#include "viewframe/src/view.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <vector>

namespace {
// Counts calls of the replaced operator new in this program, gtest's and the standard library's
// included, so a single reading means nothing; the no-heap test compares two readings. Atomic
// because any thread may allocate.
std::atomic<long> cutplaneAllocations{0};
} // namespace

// Replaces the global allocator for the whole test binary. A request for zero bytes asks malloc
// for one, since malloc(0) may return null and operator new must not; a null result here means
// memory has run out and becomes bad_alloc.
void* operator new(std::size_t size)
{
    ++cutplaneAllocations;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
// Forwards to the scalar form, so an array allocation is counted exactly once.
void* operator new[](std::size_t size)
{
    return operator new(size);
}
// The memory comes from malloc above, so each replaced form of delete has to end in free.
// Replacing new alone would hand malloc's blocks to a deallocator that need not match.
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
// The sized forms are what a compiler may call when it knows the object's size; free needs no
// size, so it is dropped.
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}

using namespace kelvor3d;

// Vectors in failure messages.
void PrintTo(const DVect3& v, std::ostream* os)
{
    *os << "(" << v.x() << ", " << v.y() << ", " << v.z() << ")";
}

namespace {

// Shared unit axes. Right-handed: X x Y = Z, which the signs of the wanted cross products below
// rely on.
const DVect3 X(1, 0, 0), Y(0, 1, 0), Z(0, 0, 1);

// A geometry of 1, 2 or 3 planes with the given normals and origin.
std::unique_ptr<CPPlane> makeGeometry(const std::vector<DVect3>& normals,
                                      const DVect3& origin = DVect3())
{
    // The number of normals picks the class: one gives a plane, two a wedge, and every other count
    // an octant, so callers pass one to three. The normals go in by index, so plane 0 is the first
    // in the list.
    std::unique_ptr<CPPlane> g;
    if (normals.size() == 1)
        g = std::make_unique<CPSimple>();
    else if (normals.size() == 2)
        g = std::make_unique<CPWedge>();
    else
        g = std::make_unique<CPOctant>();
    for (std::size_t i = 0; i < normals.size(); ++i)
        g->setNormal(int(i), normals[i]);
    // The origin is common to the planes, so a wedge's planes meet in a line through it and an
    // octant's three planes meet in it as the corner.
    g->setOrigin(origin);
    return g;
}

std::string text(const DVect3& v)
{
    return "(" + std::to_string(v.x()) + ", " + std::to_string(v.y()) + ", " +
           std::to_string(v.z()) + ")";
}

bool near(const DVect3& a, const DVect3& b, double tol = 1e-12)
{
    // Compares the length of the difference, not each component, and includes the tolerance
    // itself. A NaN in either vector makes the comparison false, so it fails the check.
    return (a - b).mag() <= tol;
}

// EXPECT_PRED2 calls its predicate with exactly two arguments and default arguments are lost
// through a function pointer, so this wrapper fixes the tolerance at 1e-12.
bool nearVectors(const DVect3& a, const DVect3& b)
{
    return near(a, b);
}
#define EXPECT_VEC(a, b) EXPECT_PRED2(nearVectors, a, b)

// Twice the signed area vector of a polygon (Newell).
template <typename List, typename Pos> DVect3 areaVector(const List& corners, Pos pos)
{
    // Sums the cross products of neighbouring corners, with the modulo closing the loop from last
    // to first. After the halving, the length is the area itself and the direction follows the
    // corner order: the square [-1,3] x [-2,4] gives (0, 0, 24), and reversed (0, 0, -24). An
    // empty list skips the loop, so there is no modulo by zero, and gives the zero vector.
    DVect3 n;
    const auto count = corners.size();
    for (std::uint64_t k = 0; k < count; ++k) {
        const DVect3 a = pos(corners[k]);
        const DVect3 b = pos(corners[(k + 1) % count]);
        n += cross(a, b);
    }
    return n * 0.5;
}
DVect3 areaVector(const CPFace& f)
{
    return areaVector(f.vlist_, [](const CPVertex& v) { return v.pos_; });
}
DVect3 areaVector(const CPPolygon& p)
{
    return areaVector(p, [](const DVect3& v) { return v; });
}
double area(const CPFace& f)
{
    return areaVector(f).mag();
}
double area(const CPPolygon& p)
{
    return areaVector(p).mag();
}

CPFace faceOf(const std::vector<DVect3>& corners, const QVariant& tag = QVariant())
{
    // Each corner's value is the same formula as valueAt below, so values interpolated at cut
    // points can be compared with valueAt of their position. The tag lets the tests follow the
    // face's variant into its pieces.
    CPFace f(tag);
    for (const DVect3& c : corners)
        f.addVertex(CPVertex(c, c.x() + 10.0 * c.y() + 100.0 * c.z()));
    return f;
}
CPPolygon polygonOf(const std::vector<DVect3>& corners)
{
    CPPolygon p;
    for (const DVect3& c : corners)
        p.push_back(c);
    return p;
}

// A value that is linear in position, so that every cut vertex can be checked.
double valueAt(const DVect3& p)
{
    // The weights 1, 10 and 100 make an error along each axis show up differently. Linear
    // interpolation keeps the formula exact: from (-1,-2,0) with -21 to (3,-2,0) with -17, the cut
    // at x = 0 lies a quarter of the way and gets -20, which is also the value of (0,-2,0).
    return p.x() + 10.0 * p.y() + 100.0 * p.z();
}

// The square [x0,x1] x [y0,y1] at height z, counter-clockwise seen from +z.
std::vector<DVect3> square(double x0, double x1, double y0, double y1, double z = 0.0)
{
    return {DVect3(x0, y0, z), DVect3(x1, y0, z), DVect3(x1, y1, z), DVect3(x0, y1, z)};
}

// A box as six outward-facing squares.
std::vector<std::vector<DVect3>> box(const DVect3& lo, const DVect3& hi)
{
    // The corner order matters: each face turns counter-clockwise seen from outside, so two
    // neighbouring faces run along their shared edge in opposite directions. That makes the area
    // vectors of the whole box sum to zero, which the solids test builds on.
    const double x0 = lo.x(), y0 = lo.y(), z0 = lo.z(), x1 = hi.x(), y1 = hi.y(), z1 = hi.z();
    return {
        {DVect3(x0, y0, z0), DVect3(x0, y1, z0), DVect3(x1, y1, z0), DVect3(x1, y0, z0)}, // -z
        {DVect3(x0, y0, z1), DVect3(x1, y0, z1), DVect3(x1, y1, z1), DVect3(x0, y1, z1)}, // +z
        {DVect3(x0, y0, z0), DVect3(x1, y0, z0), DVect3(x1, y0, z1), DVect3(x0, y0, z1)}, // -y
        {DVect3(x0, y1, z0), DVect3(x0, y1, z1), DVect3(x1, y1, z1), DVect3(x1, y1, z0)}, // +y
        {DVect3(x0, y0, z0), DVect3(x0, y0, z1), DVect3(x0, y1, z1), DVect3(x0, y1, z0)}, // -x
        {DVect3(x1, y0, z0), DVect3(x1, y1, z0), DVect3(x1, y1, z1), DVect3(x1, y0, z1)}, // +x
    };
}

// Which side of each plane a point lies on, as F/B letters in plane order.
std::string sides(const CPPlane& g, int planes, const DVect3& p)
{
    // A point on a plane counts as F. The letters are asked of a piece's centre and not of its
    // corners, because a cut piece has corners lying on the planes themselves. With normals X and
    // Y at the origin, (1.5, -1, 0) gives "FB".
    std::string s;
    for (int i = 0; i < planes; ++i)
        s += dot(p - g.getOrigin(), g.getNormal(i)) >= 0.0 ? 'F' : 'B';
    return s;
}

} // namespace

// ---------------------------------------------------------------- derived vectors

TEST(CutPlaneType, DerivedVectorsFollowTheNormals)
{
    // Completes 0.9 to a unit vector: 0.81 + ny * ny = 1, with ny about 0.436.
    const double ny = std::sqrt(1.0 - 0.81);
    struct Case {
        const char* name;
        std::vector<DVect3> normals;
        bool storeRaw; // the normals written straight into the orientation's normal_
        std::vector<std::pair<const char*, DVect3>> expected;
    };
    // The wanted values fit these products. For one plane, n12 is the unit vector along axis x
    // normal and d12 is normal x n12: plane z has X x Z = -Y, then Z x -Y = X. With more planes
    // nij is normal j x normal i, so a wedge of X and Y gives Y x X = -Z, d12 = X x -Z = Y and d21
    // = -Z x Y = X. Parallel planes have no common line and must yield zero vectors, not NaN from
    // a division by zero length.
    const Case cases[] = {
        {"plane x", {X}, false, {{"n12", -Z}, {"d12", Y}}},
        {"plane z", {Z}, false, {{"n12", -Y}, {"d12", X}}},
        {"plane y", {Y}, false, {{"n12", Z}, {"d12", X}}},
        // x exactly at the threshold takes the axis (1,0,0); just above it (0,1,0).
        {"plane x = 0.9", {DVect3(0.9, ny, 0)}, true, {{"n12", Z}, {"d12", DVect3(ny, -0.9, 0)}}},
        {"plane x > 0.9", {DVect3(0.9000001, ny, 0)}, true, {{"n12", -Z}}},
        {"wedge x y", {X, Y}, false, {{"n12", -Z}, {"d12", Y}, {"d21", X}}},
        {"wedge parallel",
         {X, X},
         false,
         {{"n12", DVect3()}, {"d12", DVect3()}, {"d21", DVect3()}}},
        {"octant x y z",
         {X, Y, Z},
         false,
         {{"n12", -Z},
          {"n13", Y},
          {"n23", -X},
          {"d12", Y},
          {"d13", Z},
          {"d21", X},
          {"d23", Z},
          {"d31", X},
          {"d32", Y}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CPPlane> g = makeGeometry(c.normals);
        if (c.storeRaw) {
            // Writing the field directly keeps 0.9 bit for bit, where any renormalising could push
            // it over the threshold the case is about. The derived vectors do not follow a bare
            // field write, so updatePlaneState has to run before they are read.
            g->getOrientation(0).normal_ = c.normals[0];
            g->updatePlaneState();
        }
        for (const auto& [name, want] : c.expected) {
            const std::string n = name;
            // A start value that no case expects, so an octant name missing from the table below
            // fails the comparison rather than passing by chance.
            DVect3 got(99, 99, 99);
            if (auto* s = dynamic_cast<CPSimple*>(g.get()))
                got = n == "n12" ? s->n12() : s->d12();
            else if (auto* w = dynamic_cast<CPWedge*>(g.get()))
                got = n == "n12" ? w->n12() : n == "d12" ? w->d12() : w->d21();
            else if (auto* o = dynamic_cast<CPOctant*>(g.get())) {
                // The two arrays are matched by position, so an accessor added to one needs its
                // name at the same place in the other, and the loop bound raised with them.
                const DVect3* all[] = {&o->n12(), &o->n13(), &o->n23(), &o->d12(), &o->d13(),
                                       &o->d21(), &o->d23(), &o->d31(), &o->d32()};
                const char* names[] = {"n12", "n13", "n23", "d12", "d13",
                                       "d21", "d23", "d31", "d32"};
                for (int k = 0; k < 9; ++k)
                    if (n == names[k])
                        got = *all[k];
            }
            EXPECT_TRUE(near(got, want)) << name << " = " << text(got) << ", wanted " << text(want);
        }
    }
}

TEST(CutPlaneType, InPlaneVectorsPointToTheOtherPlanesFrontSides)
{
    // For a point p on plane i, (p - origin) . dij has the sign of the distance to plane j.
    std::mt19937 rng(7);
    std::normal_distribution<double> normal;
    // Three normal deviates scaled to unit length give directions spread evenly over the sphere.
    // The order in which the three arguments are drawn is up to the compiler, so the fixed seed
    // repeats a run within one build but need not give the same vectors on another compiler.
    auto randomUnit = [&] { return DVect3(normal(rng), normal(rng), normal(rng)).unit(); };
    for (int trial = 0; trial < 200; ++trial) {
        const DVect3 origin(normal(rng), normal(rng), normal(rng));
        CPOctant o;
        for (int i = 0; i < 3; ++i)
            o.setNormal(i, randomUnit());
        o.setOrigin(origin);
        // The wedge takes the octant's first two normals as the octant reports them, so both
        // geometries are tested against the very same planes and points.
        CPWedge w;
        w.setNormal(0, o.getNormal(0));
        w.setNormal(1, o.getNormal(1));
        w.setOrigin(origin);
        // Indexed as [i][j] for dij; the diagonal is null because a plane has no direction towards
        // itself, and the loops below skip it before dereferencing.
        const DVect3* oct[3][3] = {{nullptr, &o.d12(), &o.d13()},
                                   {&o.d21(), nullptr, &o.d23()},
                                   {&o.d31(), &o.d32(), nullptr}};
        const DVect3* wed[2][2] = {{nullptr, &w.d12()}, {&w.d21(), nullptr}};
        for (int i = 0; i < 3; ++i) {
            // A random point of plane i.
            DVect3 p = randomUnit() * 3.0;
            // Removes the part along the normal and then moves the result to the origin of the
            // geometry, which puts it on plane i. With normal Z, p = (1,2,2) and origin (5,6,7),
            // it becomes (1,2,0) and then (6,8,7).
            p = p - o.getNormal(i) * dot(p, o.getNormal(i)) + origin;
            for (int j = 0; j < 3; ++j) {
                if (j == i)
                    continue;
                const double dj = dot(p - origin, o.getNormal(j));
                // The product is positive just when both factors have the same sign. The strict
                // comparison also fails a dij that is zero, so a degenerate derived vector cannot
                // slip through.
                EXPECT_GT(dot(p - origin, *oct[i][j]) * dj, 0.0) << i << j;
                if (i < 2 && j < 2) {
                    EXPECT_GT(dot(p - origin, *wed[i][j]) * dj, 0.0) << i << j;
                }
            }
        }
    }
}

TEST(CutPlaneType, InitializeWithoutAViewAndPlaneIndices)
{
    // The default normals for one, two and three planes. The order matters: an octant starts with
    // Y, Z, X while a wedge starts with X, Y, so plane 0 is not the same axis in all three.
    const std::vector<std::vector<DVect3>> expected = {{Y}, {X, Y}, {Y, Z, X}};
    for (const auto& want : expected) {
        SCOPED_TRACE(want.size());
        // Start away from the defaults.
        std::vector<DVect3> skew(want.size(), DVect3(1, 2, 3).unit());
        std::unique_ptr<CPPlane> g = makeGeometry(skew, DVect3(5, 6, 7));
        // A null view is a valid argument and asks for the fixed defaults about the zero point;
        // both the origin and all normals must be replaced.
        g->initialize(nullptr);
        EXPECT_VEC(g->getOrigin(), DVect3());
        for (std::size_t i = 0; i < want.size(); ++i)
            EXPECT_VEC(g->getNormal(int(i)), want[i]);
        // The derived vectors follow: a point behind plane 1 is behind the geometry.
        EXPECT_FALSE(g->isVertexOnFrontside(CPVertex(-want[0])));
    }
    // Which plane an index names: the last one for larger indices is never chosen.
    struct Index {
        int planes;
        int index;
        int plane;
    };
    // An index outside the geometry's planes reads plane 0 rather than failing: for a wedge, 2 and
    // -1 both give X. Callers therefore get no signal that the index was wrong.
    const Index indices[] = {{1, 0, 0}, {1, 1, 0}, {1, 2, 0},  {1, -1, 0}, {2, 0, 0},
                             {2, 1, 1}, {2, 2, 0}, {2, -1, 0}, {3, 0, 0},  {3, 1, 1},
                             {3, 2, 2}, {3, 3, 0}, {3, -1, 0}};
    // Three different normals, so that the returned vector tells which plane was picked.
    const std::vector<DVect3> distinct = {X, Y, Z};
    for (const Index& c : indices) {
        std::unique_ptr<CPPlane> g =
            makeGeometry(std::vector<DVect3>(distinct.begin(), distinct.begin() + c.planes));
        EXPECT_VEC(g->getNormal(c.index), distinct[c.plane]) << c.planes << " planes, " << c.index;
    }
}

TEST(CutPlaneType, InitializeInAView)
{
    // A view looking from an odd direction at an odd centre.
    View view;
    view.setViewCenter(DVect3(1, 2, 3));
    // The eye is given as the centre plus (-3,4,2), so the view direction must be the opposite,
    // (3,-4,-2) made unit length. The eye's distance to a plane with that normal through the
    // centre is then minus the square root of 29, which puts it behind every one of the three
    // geometries.
    ASSERT_TRUE(view.setEyePosition(DVect3(1, 2, 3) + DVect3(-3, 4, 2)));
    const DVect3 forward = view.getForward(), up = view.getUp();
    ASSERT_TRUE(near(forward, DVect3(3, -4, -2).unit(), 1e-9));
    // In a view, one plane faces along the line of sight, a wedge takes the sideways vector first
    // and the line of sight second, and an octant takes forward, up and sideways. Plane 0
    // therefore changes its meaning with the type.
    const std::vector<std::vector<DVect3>> expected = {
        {forward}, {cross(forward, up), forward}, {forward, up, cross(forward, up)}};
    for (const auto& want : expected) {
        SCOPED_TRACE(want.size());
        // Starts with every normal at Z, so a plane that initialize leaves untouched is noticed;
        // none of the wanted vectors is Z for this oblique view.
        std::unique_ptr<CPPlane> g = makeGeometry(std::vector<DVect3>(want.size(), Z));
        g->initialize(&view);
        EXPECT_VEC(g->getOrigin(), DVect3(1, 2, 3));
        for (std::size_t i = 0; i < want.size(); ++i)
            EXPECT_TRUE(near(g->getNormal(int(i)), want[i].unit(), 1e-12)) << i;
        // The eye side is the back side of the first plane's front region.
        EXPECT_FALSE(g->isVertexOnFrontside(CPVertex(view.getEyePosition())));
    }
}

// ---------------------------------------------------------------- vertices

TEST(CutPlaneType, VerticesAndDistances)
{
    // An origin away from zero, so that a distance computed without subtracting it gives a wrong
    // result.
    const DVect3 o(1, 1, 1);
    struct Case {
        std::vector<DVect3> normals;
        DVect3 point;
        bool front;
        double distance;
    };
    // The distance is signed and is the smallest of the distances to the planes, which is the same
    // as asking for the worst plane. The point (4,-2,0) is 3 in front of plane 1 and 3 behind
    // plane 2, so it gives -3; (4,3,0) gives the smaller of 3 and 2. It is not the Euclidean
    // distance to the surface once a point is behind several planes.
    const Case cases[] = {
        {{X}, o, true, 0.0},
        {{X}, DVect3(3, -5, 9), true, 2.0},
        {{X}, DVect3(0.5, 1, 1), false, -0.5},
        {{X, Y}, DVect3(1, 7, 0), true, 0.0},
        {{X, Y}, DVect3(1, 1, -4), true, 0.0}, // on the line of both planes
        {{X, Y}, DVect3(4, 3, 0), true, 2.0},
        {{X, Y}, DVect3(4, -2, 0), false, -3.0},
        {{X, Y}, DVect3(-1, 5, 0), false, -2.0},
        {{X, Y, Z}, o, true, 0.0},
        {{X, Y, Z}, DVect3(2, 5, 1), true, 0.0},
        {{X, Y, Z}, DVect3(2, 5, 4), true, 1.0},
        {{X, Y, Z}, DVect3(2, 5, -1), false, -2.0},
        {{X, Y, Z}, DVect3(-3, 5, 4), false, -4.0},
    };
    for (const Case& c : cases) {
        std::unique_ptr<CPPlane> g = makeGeometry(c.normals, o);
        const CPVertex v(c.point);
        SCOPED_TRACE(std::to_string(c.normals.size()) + " planes, point " + text(c.point));
        // Front goes with a distance of zero or more, so points on the surface, on the common line
        // and at the corner are in front.
        EXPECT_EQ(g->isVertexOnFrontside(v), c.front);
        // Front and back are complementary: a vertex is on exactly one side, with no third answer
        // for points on the surface.
        EXPECT_EQ(g->isVertexOnBackside(v), !c.front);
        EXPECT_DOUBLE_EQ(g->shortestDistance(v), c.distance);
    }
}

TEST(CutPlaneType, VertexListsCrossingTheSurface)
{
    struct Case {
        const char* name;
        std::vector<DVect3> normals;
        std::vector<DVect3> points;
        bool crosses;
    };
    // One plane counts a point on it as front, so (0,0,1) with (-1,0,1) crosses. The wedge rejects
    // the same two points: it wants two points on a plane's part of the surface, or points
    // strictly on both sides of a plane. Lists that stay behind plane 1 do not cross, nor does an
    // empty list or a single point.
    const Case cases[] = {
        {"plane, empty", {X}, {}, false},
        {"plane, one point", {X}, {DVect3(-1, 0, 0)}, false},
        {"plane, on and behind", {X}, {DVect3(0, 0, 1), DVect3(-1, 0, 1)}, true},
        {"plane, both in front", {X}, {DVect3(0, 0, 1), DVect3(1, 0, 1)}, false},
        {"plane, change at the third",
         {X},
         {DVect3(1, 0, 0), DVect3(2, 0, 0), DVect3(-1, 0, 0)},
         true},
        {"wedge, empty", {X, Z}, {}, false},
        {"wedge, one point on plane 1", {X, Z}, {DVect3(0, 0, 1)}, false},
        {"wedge, one on plane 1, one behind", {X, Z}, {DVect3(0, 0, 1), DVect3(-1, 0, 1)}, false},
        {"wedge, two on plane 1", {X, Z}, {DVect3(0, 0, 1), DVect3(0, 1, 1)}, true},
        {"wedge, strictly both sides of plane 2",
         {X, Z},
         {DVect3(1, 0, 1), DVect3(1, 0, -1)},
         true},
        {"wedge, all behind plane 1", {X, Z}, {DVect3(-1, 0, 1), DVect3(-2, 0, 3)}, false},
        {"wedge, all in front", {X, Z}, {DVect3(1, 0, 1), DVect3(2, 0, 3)}, false},
        {"octant, one point", {X, Y, Z}, {DVect3(-1, -1, -1)}, false},
        {"octant, change on plane 3", {X, Y, Z}, {DVect3(1, 1, 1), DVect3(1, 1, -1)}, true},
        {"octant, on plane 2 and in front", {X, Y, Z}, {DVect3(1, 0, 1), DVect3(1, 1, 1)}, false},
        {"octant, all behind plane 1", {X, Y, Z}, {DVect3(-1, 1, 1), DVect3(-2, 1, 1)}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CPPlane> g = makeGeometry(c.normals);
        // The same points are tested as vertices and as bare positions, because the two overloads
        // must give the same answer.
        CPVertexList vertices;
        CPPolygon points;
        for (const DVect3& p : c.points) {
            vertices.push_back(CPVertex(p));
            points.push_back(p);
        }
        EXPECT_EQ(g->doesVertexListCrossSurface(vertices), c.crosses);
        EXPECT_EQ(g->doesVertexListCrossSurface(points), c.crosses);
    }
}

// ---------------------------------------------------------------- edges

namespace {
using Segment = std::pair<DVect3, DVect3>;

// Keeps order and direction and drops values and flags, which are checked separately.
std::vector<Segment> segments(const CPEdgeList& list)
{
    std::vector<Segment> out;
    for (const CPEdge& e : list)
        out.emplace_back(e.v1_.pos_, e.v2_.pos_);
    return out;
}

std::string text(const std::vector<Segment>& list)
{
    std::string s;
    for (const Segment& e : list)
        s += text(e.first) + "-" + text(e.second) + " ";
    return s.empty() ? "none" : s;
}

bool same(const std::vector<Segment>& a, const std::vector<Segment>& b)
{
    // The sizes are compared first so that b[k] below stays in range. Pieces must agree in order
    // and in direction: a segment with its ends swapped does not count as the same.
    if (a.size() != b.size())
        return false;
    for (std::size_t k = 0; k < a.size(); ++k)
        if (!near(a[k].first, b[k].first, 1e-12) || !near(a[k].second, b[k].second, 1e-12))
            return false;
    return true;
}

// Every vertex cut from an edge carries the value of its position.
void expectValuesFollowPositions(const CPEdgeList& list)
{
    // Checks the interpolated value at both ends, including ends that were not cut and so must
    // carry their original value.
    for (const CPEdge& e : list)
        for (const CPVertex* v : {&e.v1_, &e.v2_})
            EXPECT_NEAR(v->val_.x(), valueAt(v->pos_), 1e-9) << text(v->pos_);
}

// The flag is true by default so that a piece which drops it can be told from an edge passed on
// whole.
CPEdge edgeOf(const DVect3& a, const DVect3& b, bool flag = true)
{
    return CPEdge(CPVertex(a, valueAt(a)), CPVertex(b, valueAt(b)), flag);
}
} // namespace

TEST(CutPlaneType, EdgesCutIntoFrontAndBackPieces)
{
    const DVect3 o;
    struct Case {
        const char* name;
        std::vector<DVect3> normals;
        DVect3 a, b;
        bool front;
        std::vector<Segment> frontPieces;
        bool back;
        std::vector<Segment> backPieces;
    };
    // In the front-region case the edge from (-1,2,0) to (2,-1,0) meets x = 0 a third of the way
    // along at (0,1,0) and y = 0 two thirds along at (1,0,0). The pieces come in plane order, so
    // reversing the edge changes nothing. With a single crossing, wedge and octant pieces run from
    // the edge's own end to the surface, whereas one plane keeps the edge's direction. Touching
    // the surface in one point yields no front piece, and an edge that crosses planes only behind
    // another one stays whole.
    const Case cases[] = {
        {"plane, crossing",
         {X},
         DVect3(-1, 0, 0),
         DVect3(3, 0, 0),
         true,
         {{DVect3(0, 0, 0), DVect3(3, 0, 0)}},
         true,
         {{DVect3(-1, 0, 0), DVect3(0, 0, 0)}}},
        {"plane, on the plane at one end",
         {X},
         DVect3(0, 1, 0),
         DVect3(-2, 1, 0),
         false,
         {},
         true,
         {{DVect3(0, 1, 0), DVect3(-2, 1, 0)}}},
        // Enters through plane 1 and leaves through plane 2: the front piece between the two
        // surface points, each end paired with its nearer point behind.
        {"wedge, through the front region",
         {X, Y},
         DVect3(-1, 2, 0),
         DVect3(2, -1, 0),
         true,
         {{DVect3(0, 1, 0), DVect3(1, 0, 0)}},
         true,
         {{DVect3(-1, 2, 0), DVect3(0, 1, 0)}, {DVect3(2, -1, 0), DVect3(1, 0, 0)}}},
        {"wedge, the same edge reversed",
         {X, Y},
         DVect3(2, -1, 0),
         DVect3(-1, 2, 0),
         true,
         {{DVect3(0, 1, 0), DVect3(1, 0, 0)}},
         true,
         {{DVect3(-1, 2, 0), DVect3(0, 1, 0)}, {DVect3(2, -1, 0), DVect3(1, 0, 0)}}},
        {"wedge, wholly in front",
         {X, Y},
         DVect3(1, 1, 0),
         DVect3(2, 3, 1),
         true,
         {{DVect3(1, 1, 0), DVect3(2, 3, 1)}},
         false,
         {}},
        {"wedge, wholly behind plane 1",
         {X, Y},
         DVect3(-1, 1, 0),
         DVect3(-2, 3, 0),
         false,
         {},
         true,
         {{DVect3(-1, 1, 0), DVect3(-2, 3, 0)}}},
        {"wedge, crossing plane 1 once",
         {X, Y},
         DVect3(-1, 1, 0),
         DVect3(1, 1, 0),
         true,
         {{DVect3(1, 1, 0), DVect3(0, 1, 0)}},
         true,
         {{DVect3(-1, 1, 0), DVect3(0, 1, 0)}}},
        {"wedge, behind both, never in front",
         {X, Y},
         DVect3(-1, 1, 0),
         DVect3(1, -3, 0),
         false,
         {},
         true,
         {{DVect3(-1, 1, 0), DVect3(1, -3, 0)}}},
        // Through the line where the planes meet: one surface point, not two.
        {"wedge, from the back region through the line",
         {X, Y},
         DVect3(-1, -1, 0),
         DVect3(1, 1, 0),
         true,
         {{DVect3(1, 1, 0), DVect3(0, 0, 0)}},
         true,
         {{DVect3(-1, -1, 0), DVect3(0, 0, 0)}}},
        {"wedge, touching the line only",
         {X, Y},
         DVect3(-1, 1, 2),
         DVect3(1, -1, 2),
         false,
         {},
         true,
         {{DVect3(-1, 1, 2), DVect3(1, -1, 2)}}},
        {"octant, through the corner",
         {X, Y, Z},
         DVect3(-1, -1, -1),
         DVect3(1, 1, 1),
         true,
         {{DVect3(1, 1, 1), DVect3(0, 0, 0)}},
         true,
         {{DVect3(-1, -1, -1), DVect3(0, 0, 0)}}},
        {"octant, through two faces",
         {X, Y, Z},
         DVect3(-1, 1, 1),
         DVect3(3, 1, -1),
         true,
         {{DVect3(0, 1, 0.5), DVect3(1, 1, 0)}},
         true,
         {{DVect3(-1, 1, 1), DVect3(0, 1, 0.5)}, {DVect3(3, 1, -1), DVect3(1, 1, 0)}}},
        {"octant, wholly behind plane 3",
         {X, Y, Z},
         DVect3(1, 1, -1),
         DVect3(-1, 2, -2),
         false,
         {},
         true,
         {{DVect3(1, 1, -1), DVect3(-1, 2, -2)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CPPlane> g = makeGeometry(c.normals, o);
        const CPEdge edge = edgeOf(c.a, c.b);
        // Fresh lists for each case, so each holds the pieces of one call; for edges the return
        // value agrees with whether any piece was added.
        CPEdgeList front, back;
        EXPECT_EQ(g->isEdgeOnFrontside(edge, &front), c.front);
        EXPECT_EQ(g->isEdgeOnBackside(edge, &back), c.back);
        EXPECT_TRUE(same(segments(front), c.frontPieces)) << "front: " << text(segments(front));
        EXPECT_TRUE(same(segments(back), c.backPieces)) << "back: " << text(segments(back));
        expectValuesFollowPositions(front);
        expectValuesFollowPositions(back);
        // An edge passed on whole keeps the renderer's flag; a piece carries false (the one
        // plane keeps it on its cut pieces, which are still part of the edge).
        for (const CPEdgeList* list : {&front, &back})
            for (const CPEdge& e : *list) {
                // Both ends have to match the input, so a piece sharing just one end with the edge
                // counts as cut.
                const bool whole = near(e.v1_.pos_, c.a) && near(e.v2_.pos_, c.b);
                EXPECT_EQ(e.flag_, whole || c.normals.size() == 1);
            }
    }
}

TEST(CutPlaneType, EdgeSurfacePointsInPlaneOrder)
{
    struct Case {
        const char* name;
        std::vector<DVect3> normals;
        DVect3 a, b;
        std::vector<DVect3> points;
    };
    // Points are listed by plane, not along the edge: going from (2,-1,0) to (-1,2,0), plane 2 is
    // met first, yet plane 1's point (0,1,0) comes first. A crossing counts when it is in front of
    // the other planes too, so (0,-1,0) on plane 1 is left out when plane 2 faces Y. An edge lying
    // in the plane has no crossing point.
    const Case cases[] = {
        {"plane", {X}, DVect3(-1, 2, 0), DVect3(3, 2, 0), {DVect3(0, 2, 0)}},
        {"plane, in the plane", {X}, DVect3(0, 2, 0), DVect3(0, 3, 0), {}},
        {"wedge, two faces",
         {X, Y},
         DVect3(2, -1, 0),
         DVect3(-1, 2, 0),
         {DVect3(0, 1, 0), DVect3(1, 0, 0)}},
        {"wedge, plane 1 outside the surface", {X, Y}, DVect3(-1, -1, 0), DVect3(1, -1, 0), {}},
        {"octant, plane 3 only", {X, Y, Z}, DVect3(1, 1, -1), DVect3(1, 1, 1), {DVect3(1, 1, 0)}},
        // The corner lies on all three planes' parts: the raw list holds it three times.
        {"octant, corner",
         {X, Y, Z},
         DVect3(-1, -1, -1),
         DVect3(1, 1, 1),
         {DVect3(), DVect3(), DVect3()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CPPlane> g = makeGeometry(c.normals);
        CPVertexList points;
        EXPECT_EQ(g->isEdgeOnSurface(edgeOf(c.a, c.b), &points), !c.points.empty());
        // Stops here on a mismatch, since the loop below indexes both lists by the wanted count.
        ASSERT_EQ(points.size(), c.points.size());
        for (std::size_t k = 0; k < c.points.size(); ++k) {
            EXPECT_VEC(points[k].pos_, c.points[k]);
            EXPECT_NEAR(points[k].val_.x(), valueAt(c.points[k]), 1e-9);
        }
    }
}

// ---------------------------------------------------------------- faces

namespace {
// Summary of a cut piece that does not depend on which corner it starts at: its area, and the side
// of every plane it lies on.
struct Piece {
    double area;
    std::string sides; // of its centre
};

template <typename List> std::vector<Piece> piecesOf(const List& list, const CPPlane& g, int planes)
{
    std::vector<Piece> out;
    for (const auto& p : list) {
        DVect3 centre;
        // Faces have their own centre function; for bare polygons the corners are averaged, which
        // needs at least one corner. The pieces here are convex, so that mean lies inside the
        // piece and off the cutting planes, where its side is unambiguous.
        if constexpr (std::is_same_v<typename List::value_type, CPFace>)
            centre = p.computeCenter();
        else {
            for (const DVect3& c : p)
                centre += c;
            centre = centre / double(p.size());
        }
        out.push_back({area(p), sides(g, planes, centre)});
    }
    return out;
}

std::string text(const std::vector<Piece>& list)
{
    std::string s;
    for (const Piece& p : list)
        s += p.sides + ":" + std::to_string(p.area) + " ";
    return s.empty() ? "none" : s;
}

bool same(const std::vector<Piece>& got, const std::vector<Piece>& want)
{
    // Order counts as well as content, because the test also fixes the sequence in which pieces
    // are delivered.
    if (got.size() != want.size())
        return false;
    for (std::size_t k = 0; k < got.size(); ++k)
        if (std::abs(got[k].area - want[k].area) > 1e-9 || got[k].sides != want[k].sides)
            return false;
    return true;
}

// A square of half-size 10 in the plane x + y + z = 1, about (1/3, 1/3, 1/3): it meets every
// octant but (-,-,-).
std::vector<DVect3> slantedSquare()
{
    // The vectors u and v are perpendicular to each other and to (1,1,1), so adding them leaves x
    // + y + z at 1 and the corners stay in the plane. In this order the square turns
    // counter-clockwise seen from (1,1,1); its area is 20 x 20 = 400.
    const DVect3 c(1.0 / 3, 1.0 / 3, 1.0 / 3);
    const DVect3 u = DVect3(1, -1, 0).unit() * 10.0;
    const DVect3 v = DVect3(1, 1, -2).unit() * 10.0;
    return {c - u - v, c + u - v, c + u + v, c - u + v};
}
} // namespace

TEST(CutPlaneType, FacesCutIntoPiecesInChainOrder)
{
    // The tilted square lies in the plane z = x, which stretches its 4 x 6 outline in x and y by
    // the square root of 2. Since x and z share their sign there, just four of the eight regions
    // occur.
    const double r2 = std::sqrt(2.0);
    struct Case {
        const char* name;
        std::vector<DVect3> normals;
        std::vector<DVect3> corners;
        bool front;
        std::vector<Piece> frontPieces;
        bool back;
        std::vector<Piece> backPieces; // areas < 0: only the sides are checked
    };
    // Back pieces come as if counting in binary, with F as 0, B as 1 and plane 1 as the leading
    // digit: FFB, FBF, FBB and so on. The wedge case splits 24 into 3x4 in front and 3x2, 1x4 and
    // 1x2 behind. For two or three planes the back call returns true even when the face is wholly
    // in front and nothing is appended, so a caller has to look at the list; one plane returns
    // false there.
    const Case cases[] = {
        {"plane", {X}, square(-1, 3, -2, 4), true, {{18, "F"}}, true, {{6, "B"}}},
        {"plane, wholly in front", {X}, square(1, 3, -2, 4), true, {{12, "F"}}, false, {}},
        {"plane, wholly behind", {X}, square(-3, -1, -2, 4), false, {}, true, {{12, "B"}}},
        {"wedge",
         {X, Y},
         square(-1, 3, -2, 4),
         true,
         {{12, "FF"}},
         true,
         {{6, "FB"}, {4, "BF"}, {2, "BB"}}},
        {"wedge, wholly in front", {X, Y}, square(1, 2, 1, 2), true, {{1, "FF"}}, true, {}},
        {"wedge, behind plane 2 only", {X, Y}, square(1, 2, -2, -1), false, {}, true, {{1, "FB"}}},
        {"octant, tilted square",
         {X, Y, Z},
         {DVect3(-1, -2, -1), DVect3(3, -2, 3), DVect3(3, 4, 3), DVect3(-1, 4, -1)},
         true,
         {{12 * r2, "FFF"}},
         true,
         {{6 * r2, "FBF"}, {4 * r2, "BFB"}, {2 * r2, "BBB"}}},
        {"octant, six of the seven",
         {X, Y, Z},
         slantedSquare(),
         true,
         {{-1, "FFF"}},
         true,
         {{-1, "FFB"}, {-1, "FBF"}, {-1, "FBB"}, {-1, "BFF"}, {-1, "BFB"}, {-1, "BBF"}}},
        {"octant, wholly in front",
         {X, Y, Z},
         {DVect3(1, 1, 1), DVect3(2, 1, 1), DVect3(1, 2, 1)},
         true,
         {{0.5, "FFF"}},
         true,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int planes = int(c.normals.size());
        std::unique_ptr<CPPlane> g = makeGeometry(c.normals);
        // The tag stands for the face's attached data, which has to reach each piece on either
        // side.
        const CPFace face = faceOf(c.corners, QVariant(42));
        const CPPolygon polygon = polygonOf(c.corners);
        const double total = area(face);

        CPFaceList front, back;
        EXPECT_EQ(g->isFaceOnFrontside(face, &front), c.front);
        EXPECT_EQ(g->isFaceOnBackside(face, &back), c.back);
        // The bare overloads must return the same answers and the same pieces in the same order as
        // those for faces.
        CPArrayList bareFront, bareBack;
        EXPECT_EQ(g->isFaceOnFrontside(polygon, &bareFront), c.front);
        EXPECT_EQ(g->isFaceOnBackside(polygon, &bareBack), c.back);

        // Takes the pieces by value because it edits them: where the wanted area is negative, it
        // is copied into the result, so that comparing reduces to the sides. The number of pieces
        // is still compared, since this loop stops at the shorter list.
        auto check = [&](std::vector<Piece> got, std::vector<Piece> want, const char* what) {
            for (std::size_t k = 0; k < want.size() && k < got.size(); ++k)
                if (want[k].area < 0)
                    got[k].area = want[k].area;
            EXPECT_TRUE(same(got, want)) << what << ": " << text(got);
        };
        check(piecesOf(front, *g, planes), c.frontPieces, "front");
        check(piecesOf(back, *g, planes), c.backPieces, "back");
        check(piecesOf(bareFront, *g, planes), c.frontPieces, "bare front");
        check(piecesOf(bareBack, *g, planes), c.backPieces, "bare back");

        // Front and back together must cover the face exactly. This also finds gaps and overlaps
        // in the case whose single areas are left unchecked.
        double sum = 0.0;
        for (const CPFaceList* list : {&front, &back})
            for (const CPFace& f : *list) {
                sum += area(f);
                EXPECT_EQ(f.variant_, QVariant(42));
                EXPECT_GT(dot(areaVector(f), areaVector(face)), 0.0); // the face's own turn
                for (const CPVertex& v : f.vlist_)
                    EXPECT_NEAR(v.val_.x(), valueAt(v.pos_), 1e-9);
            }
        // The tolerance scales with the face, as the areas here run from 0.5 to 400.
        EXPECT_NEAR(sum, total, 1e-9 * total);
    }
}

TEST(CutPlaneType, FacesOnTheSurfaceGiveSegmentsClippedToIt)
{
    struct Case {
        const char* name;
        std::vector<DVect3> normals;
        std::vector<DVect3> corners;
        std::vector<double> lengths; // planes in order
    };
    // A rectangle in the plane y = 1 with x from -1 to 3 and z from -2 to 4. Cut by the octant,
    // plane 1 gives z from 0 to 4, length 4, plane 3 gives x from 0 to 3, length 3, and plane 2 is
    // parallel to it and gives nothing.
    const std::vector<DVect3> upright = {DVect3(-1, 1, -2), DVect3(3, 1, -2), DVect3(3, 1, 4),
                                         DVect3(-1, 1, 4)};
    // Each segment is limited to the part of its plane in front of the others: the wedge case
    // would give 6 on plane 1 without plane 2, and gives 4 with it. A face lying in the plane or
    // touching it at one corner has no segment, so the result is false.
    const Case cases[] = {
        {"plane", {X}, square(-1, 3, -2, 4), {6}},
        {"plane, lying in it", {Z}, square(-1, 3, -2, 4), {}},
        {"plane, touching at a corner",
         {X},
         {DVect3(0, 0, 0), DVect3(-1, 0, 0), DVect3(-1, 1, 0)},
         {}},
        {"wedge", {X, Y}, square(-1, 3, -2, 4), {4, 3}},
        {"wedge, off the surface", {X, Y}, square(-3, -1, -2, -1), {}},
        {"octant", {X, Y, Z}, upright, {4, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CPPlane> g = makeGeometry(c.normals);
        CPEdgeList edges;
        CPBaldEdgeList bare;
        EXPECT_EQ(g->isFaceOnSurface(faceOf(c.corners), &edges), !c.lengths.empty());
        EXPECT_EQ(g->isFaceOnSurface(polygonOf(c.corners), &bare), !c.lengths.empty());
        // Planes without a segment leave no placeholder, so position k is not a plane index: for
        // the octant case the second entry belongs to plane 3.
        ASSERT_EQ(edges.size(), c.lengths.size());
        ASSERT_EQ(bare.size(), c.lengths.size());
        for (std::size_t k = 0; k < c.lengths.size(); ++k) {
            EXPECT_NEAR((edges[k].v2_.pos_ - edges[k].v1_.pos_).mag(), c.lengths[k], 1e-12);
            EXPECT_NEAR((bare[k].v2_ - bare[k].v1_).mag(), c.lengths[k], 1e-12);
            EXPECT_FALSE(edges[k].flag_);
        }
        expectValuesFollowPositions(edges);
    }
}

// ---------------------------------------------------------------- solids

TEST(CutPlaneType, SolidsGetCapsAndStayClosed)
{
    // A box of 4 x 6 x 3 with the zero point inside it, so each plane through the origin cuts it
    // and the octant's corner lies within.
    const DVect3 lo(-1, -2, -1), hi(3, 4, 2);
    struct Case {
        const char* name;
        std::vector<DVect3> normals;
        std::vector<double> caps;
        double frontArea, backArea;
    };
    // A cap is the part of a plane inside the box and in front of the other planes. For the wedge
    // that is y from 0 to 4 by z from -1 to 2, so 12, and x from 0 to 3 by the same z, so 9. One
    // plane leaves a front box of 3 x 6 x 3 with surface 2 (18 + 9 + 18) = 90. An area of -1 means
    // the total is not compared; closedness still is.
    const Case cases[] = {
        // Front part [0,3]x[-2,4]x[-1,2], back part [-1,0]x...
        {"plane", {X}, {18}, 90, 54},
        {"wedge", {X, Y}, {12, 9}, 2 * (3 * 4 + 3 * 3 + 4 * 3), -1},
        {"octant", {X, Y, Z}, {8, 6, 12}, 2 * (3 * 4 + 3 * 2 + 4 * 2), -1},
        {"plane, missing the box", {DVect3(-1, 0, 0)}, {}, -1, -1},
    };
    // The solid is nothing more than its list of faces; it is not changed by the calls, so one
    // copy serves all cases.
    CPFaceList solid;
    CPArrayList bareSolid;
    for (const auto& corners : box(lo, hi)) {
        solid.push_back(faceOf(corners, QVariant(3)));
        bareSolid.push_back(polygonOf(corners));
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case without caps moves the plane to x = -5 with its normal towards -x, which leaves
        // the whole box behind it. The other cases cut at the zero point.
        std::unique_ptr<CPPlane> g =
            makeGeometry(c.normals, c.caps.empty() ? DVect3(-5, 0, 0) : DVect3());
        CPFaceList caps;
        CPArrayList bareCaps;
        EXPECT_EQ(g->isSolidOnSurface(solid, &caps), !c.caps.empty());
        EXPECT_EQ(g->isSolidOnSurface(bareSolid, &bareCaps), !c.caps.empty());
        // Here each plane of the geometry cuts the box, so cap k can be matched with plane k
        // below; the count has to be right before indexing.
        ASSERT_EQ(caps.size(), c.caps.size());
        ASSERT_EQ(bareCaps.size(), c.caps.size());
        for (std::size_t k = 0; k < c.caps.size(); ++k) {
            EXPECT_NEAR(area(caps[k]), c.caps[k], 1e-9);
            EXPECT_NEAR(area(bareCaps[k]), c.caps[k], 1e-9);
            // Cap k lies on plane k and faces along its normal.
            EXPECT_NEAR(dot(caps[k].computeCenter(), g->getNormal(int(k))), 0.0, 1e-12);
            // For unit vectors 0.99 allows about 8 degrees, enough to tell the right direction
            // from the reverse.
            EXPECT_GT(dot(caps[k].computeNormal(), g->getNormal(int(k))), 0.99);
            EXPECT_GT(dot(areaVector(bareCaps[k]), g->getNormal(int(k))), 0.0);
            for (const CPVertex& v : caps[k].vlist_)
                EXPECT_NEAR(v.val_.x(), valueAt(v.pos_), 1e-9);
        }
        // Each side is a closed surface facing out: its area vectors sum to zero.
        CPFaceList front, back;
        // Both calls are made even when the plane misses the box: then the front list adds up to
        // nothing and the back has to be the complete box.
        g->isSolidOnFrontside(solid, &front);
        g->isSolidOnBackside(solid, &back);
        for (const auto& [list, expected] :
             {std::pair{&front, c.frontArea}, std::pair{&back, c.backArea}}) {
            // A missing cap would show as a remainder: without the one of area 18 the sum would
            // have length 18. It also fixes the turn of the caps inside the parts. The front part
            // lies towards +x, so its cap must face -x to point outwards, against the direction in
            // which isSolidOnSurface delivers it.
            DVect3 sum;
            double total = 0.0;
            for (const CPFace& f : *list) {
                sum += areaVector(f);
                total += area(f);
            }
            EXPECT_LT(sum.mag(), 1e-9) << text(sum);
            if (expected >= 0) {
                EXPECT_NEAR(total, expected, 1e-9);
            }
        }
    }
}

// ---------------------------------------------------------------- the clipping functions

TEST(CutPlaneType, SegmentsJoinIntoFacesAlongTheDirection)
{
    // The corners of a 2 x 1 rectangle, counter-clockwise seen from +z, so its area is 2 and any
    // three of them make a triangle of area 1.
    const DVect3 a(0, 0, 0), b(2, 0, 0), c(2, 1, 0), d(0, 1, 0);
    const double tiny = 1e-12; // well inside 1e-9 of the extent
    struct Case {
        const char* name;
        std::vector<Segment> segments;
        DVect3 dir;
        std::vector<double> areas;
    };
    // Segments may come in any order and with either end first; the given direction alone decides
    // the turn of the resulting face. A zero-length segment adds nothing, and an open chain is
    // closed by a straight line from its last point to its first, here d to a. A lone segment
    // encloses no area, so it gives no face and the call returns false, as for no segments at all.
    const Case cases[] = {
        {"in order", {{a, b}, {b, c}, {c, d}, {d, a}}, Z, {2}},
        {"shuffled and reversed", {{c, b}, {d, a}, {b, a}, {c, d}}, Z, {2}},
        {"against the direction", {{a, b}, {b, c}, {c, d}, {d, a}}, -Z, {2}},
        {"ends a little apart", {{a, b}, {b + DVect3(tiny, 0, 0), c}, {c, d}, {d, a}}, Z, {2}},
        {"with a zero-length segment", {{a, b}, {b, b}, {b, c}, {c, d}, {d, a}}, Z, {2}},
        {"open chain, closed", {{a, b}, {b, c}, {c, d}}, Z, {2}},
        {"two loops",
         {{a, b},
          {b, c},
          {c, a},
          {a + DVect3(5, 0, 0), b + DVect3(5, 0, 0)},
          {b + DVect3(5, 0, 0), d + DVect3(5, 0, 0)},
          {d + DVect3(5, 0, 0), a + DVect3(5, 0, 0)}},
         Z,
         {1, 1}},
        {"a lone segment", {{a, b}}, Z, {}},
        {"nothing", {}, Z, {}},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        CPEdgeList edges;
        CPBaldEdgeList bare;
        // Both overloads get the same segments, so they must find the same loops in the same
        // order.
        for (const Segment& s : t.segments) {
            edges.push_back(edgeOf(s.first, s.second));
            bare.push_back(CPBaldEdge(s.first, s.second));
        }
        CPFaceList faces;
        CPArrayList polygons;
        EXPECT_EQ(CPPlane::createFacesFromEdges(edges, t.dir, &faces), !t.areas.empty());
        EXPECT_EQ(CPPlane::createFacesFromEdges(bare, t.dir, &polygons), !t.areas.empty());
        ASSERT_EQ(faces.size(), t.areas.size());
        ASSERT_EQ(polygons.size(), t.areas.size());
        for (std::size_t k = 0; k < t.areas.size(); ++k) {
            EXPECT_NEAR(area(faces[k]), t.areas[k], 1e-9);
            EXPECT_NEAR(area(polygons[k]), t.areas[k], 1e-9);
            // Areas are unsigned, so the turn needs its own check; with -Z the same input has to
            // come out reversed.
            EXPECT_GT(dot(areaVector(faces[k]), t.dir), 0.0);
            EXPECT_GT(dot(areaVector(polygons[k]), t.dir), 0.0);
        }
    }
}

TEST(CutPlaneType, PlaneClippingReplacesItsOutput)
{
    // The output may be the input, and holds only the latest result.
    CPFace face = faceOf(square(-1, 3, -2, 4), QVariant(5));
    // Cuts the same object twice in place: the area goes from 24 to 3 x 6 = 18 for x >= 0, and
    // then to 3 x 4 = 12 for y >= 0. A function that wrote its output while still reading its
    // input would spoil the second half of the corners.
    EXPECT_TRUE(CPPlane::isFaceOnPlaneFrontside(DVect3(), X, face, &face));
    EXPECT_NEAR(area(face), 18, 1e-12);
    EXPECT_TRUE(CPPlane::isFaceOnPlaneFrontside(DVect3(), Y, face, &face));
    EXPECT_NEAR(area(face), 12, 1e-12);
    EXPECT_EQ(face.variant_, QVariant(5));
    // Begins with four corners and its own tag. The face reaches no further than x = 3, so nothing
    // lies in front of x = 5; even then the output is overwritten, losing its corners and taking
    // the input's tag 5.
    CPFace other = faceOf(square(0, 1, 0, 1), QVariant(6));
    EXPECT_FALSE(CPPlane::isFaceOnPlaneFrontside(DVect3(5, 0, 0), X, face, &other));
    EXPECT_TRUE(other.vlist_.empty());
    EXPECT_EQ(other.variant_, QVariant(5));

    CPPolygon polygon = polygonOf(square(-1, 3, -2, 4));
    // The reversed normal keeps the other part, x from -1 to 0, so 1 x 6.
    EXPECT_TRUE(CPPlane::isFaceOnPlaneFrontside(DVect3(), -X, polygon, &polygon));
    EXPECT_NEAR(area(polygon), 6, 1e-12);

    // A triangle touching the plane with one edge, from behind and from in front.
    struct Touch {
        DVect3 dir;
        bool front;
        bool segment;
    };
    // The first two corners lie in the plane x = 0 and the third behind it for the direction X.
    // Two corners on the plane do not make a front piece, though single points on it count as
    // front. The shared edge is reported for the face behind the plane and not for one in front,
    // so two faces meeting there from opposite sides give the segment once.
    const std::vector<DVect3> tri = {DVect3(0, 0, 0), DVect3(0, 2, 0), DVect3(-1, 1, 0)};
    for (const Touch& t : {Touch{X, false, true}, Touch{-X, true, false}}) {
        CPFace piece;
        CPEdge segment;
        EXPECT_EQ(CPPlane::isFaceOnPlaneFrontside(DVect3(), t.dir, faceOf(tri), &piece), t.front);
        EXPECT_EQ(CPPlane::isFaceOnPlane(DVect3(), t.dir, faceOf(tri), &segment), t.segment);
        if (t.segment) {
            EXPECT_NEAR((segment.v2_.pos_ - segment.v1_.pos_).mag(), 2.0, 1e-12);
        }
    }

    // An edge touching the plane at one end, lying in it, or crossing it.
    struct EdgeCase {
        DVect3 a, b;
        bool front;
        bool crossing;
    };
    // The same rule for edges: an end on the plane is a crossing when the other end is behind and
    // not when it is in front. An edge lying in the plane is in front as a whole and has no
    // crossing.
    const EdgeCase edgeCases[] = {
        {DVect3(0, 0, 0), DVect3(-1, 0, 0), false, true},
        {DVect3(0, 0, 0), DVect3(1, 0, 0), true, false},
        {DVect3(0, 0, 0), DVect3(0, 1, 0), true, false},
        {DVect3(-1, 0, 0), DVect3(3, 0, 0), true, true},
    };
    for (const EdgeCase& e : edgeCases) {
        // Used as input and output at once, so after the front call it may be shortened; the
        // crossing test below therefore builds the edge anew.
        CPEdge piece = edgeOf(e.a, e.b);
        CPVertex v;
        EXPECT_EQ(CPPlane::isEdgeOnPlaneFrontside(DVect3(), X, piece, &piece), e.front)
            << text(e.a) << text(e.b);
        EXPECT_EQ(CPPlane::isEdgeOnPlane(DVect3(), X, edgeOf(e.a, e.b), &v), e.crossing)
            << text(e.a) << text(e.b);
        if (e.crossing) {
            EXPECT_VEC(v.pos_, DVect3());
        }
    }
}

// ---------------------------------------------------------------- random primitives

TEST(CutPlaneType, RandomTrianglesAndEdgesKeepTheirAreaAndLength)
{
    // A fixed seed, so a failing trial number points to the same primitive on the next run of the
    // same build.
    std::mt19937 rng(20261219);
    std::normal_distribution<double> normal;
    auto randomVector = [&] { return DVect3(normal(rng), normal(rng), normal(rng)); };
    for (int planes = 1; planes <= 3; ++planes) {
        SCOPED_TRACE(planes);
        for (int trial = 0; trial < 3000; ++trial) {
            std::vector<DVect3> normals;
            for (int i = 0; i < planes; ++i)
                normals.push_back(randomVector().unit());
            // Scaling the origin by 0.5 keeps the surface close to where the corners are drawn, so
            // many primitives are really cut instead of lying on one side.
            std::unique_ptr<CPPlane> g = makeGeometry(normals, randomVector() * 0.5);
            const std::vector<DVect3> corners = {randomVector(), randomVector(), randomVector()};
            const CPFace face = faceOf(corners);
            const double total = area(face);
            CPFaceList pieces;
            // Both calls append to the same list, which these member functions must do without
            // clearing it; the static plane functions, by contrast, replace their output.
            g->isFaceOnFrontside(face, &pieces);
            g->isFaceOnBackside(face, &pieces);
            double sum = 0.0;
            for (const CPFace& f : pieces)
                sum += area(f);
            // An assertion and not an expectation, so the first bad trial ends the test instead of
            // thousands of messages. The tolerance is relative, because random triangles can be
            // very thin and small.
            ASSERT_NEAR(sum, total, 1e-9 * total) << "triangle " << trial;

            CPArrayList bare;
            g->isFaceOnFrontside(polygonOf(corners), &bare);
            g->isFaceOnBackside(polygonOf(corners), &bare);
            double bareSum = 0.0;
            for (const CPPolygon& p : bare)
                bareSum += area(p);
            ASSERT_NEAR(bareSum, total, 1e-9 * total) << "bare triangle " << trial;

            // The edge is one side of the triangle just tested. Its pieces must add up to its full
            // length, so a surface point counted twice as an extra piece of some length, or a lost
            // end, is noticed.
            const CPEdge edge = edgeOf(corners[0], corners[1]);
            const double length = (corners[1] - corners[0]).mag();
            CPEdgeList cut;
            g->isEdgeOnFrontside(edge, &cut);
            g->isEdgeOnBackside(edge, &cut);
            double cutLength = 0.0;
            for (const CPEdge& e : cut)
                cutLength += (e.v2_.pos_ - e.v1_.pos_).mag();
            ASSERT_NEAR(cutLength, length, 1e-9 * length) << "edge " << trial;
        }
    }
}

TEST(CutPlaneType, TrianglesAndEdgesNeedNoHeap)
{
    std::mt19937 rng(5);
    std::normal_distribution<double> normal;
    auto randomVector = [&] { return DVect3(normal(rng), normal(rng), normal(rng)); };
    // All inputs are built before the counter is read, since these vectors and unique_ptrs
    // allocate themselves.
    std::vector<std::unique_ptr<CPPlane>> geometries;
    for (int planes = 1; planes <= 3; ++planes) {
        std::vector<DVect3> normals;
        for (int i = 0; i < planes; ++i)
            normals.push_back(randomVector().unit());
        geometries.push_back(makeGeometry(normals, randomVector() * 0.3));
    }
    std::vector<CPFace> faces;
    std::vector<CPPolygon> polygons;
    std::vector<CPEdge> edges;
    for (int k = 0; k < 300; ++k) {
        std::vector<DVect3> corners = {randomVector(), randomVector(), randomVector()};
        // Every second primitive gets a fourth corner opposite the second one, which completes a
        // parallelogram: (0,0), (2,0), (2,1) gives (0,1). It is flat and convex by construction,
        // as a random fourth point would not be.
        if (k % 2)
            corners.push_back(corners[0] + corners[2] - corners[1]); // a quad
        // An int is held inside the QVariant itself, so copying the tag to the pieces costs no
        // heap memory.
        faces.push_back(faceOf(corners, QVariant(k)));
        polygons.push_back(polygonOf(corners));
        edges.push_back(edgeOf(corners[0], corners[1]));
    }
    // Built outside the counted stretch and reused. There is no warm-up run, so even the first
    // results have to fit without an allocation.
    CPFaceList faceOut;
    CPArrayList polygonOut;
    CPEdgeList edgeOut;
    CPBaldEdgeList baldOut;
    CPVertexList vertexOut;
    // Adds up the boolean results, so the compiler has to keep the calls, and the final check
    // shows that some of them found something.
    long sink = 0;
    const long before = cutplaneAllocations.load();
    for (const auto& g : geometries)
        for (std::size_t k = 0; k < faces.size(); ++k) {
            // Clearing for each primitive keeps the lists at the size of one primitive's results;
            // left to grow over 900 rounds, they would measure the total and not the single call.
            faceOut.clear();
            polygonOut.clear();
            edgeOut.clear();
            baldOut.clear();
            vertexOut.clear();
            sink += g->isFaceOnFrontside(faces[k], &faceOut);
            sink += g->isFaceOnBackside(faces[k], &faceOut);
            sink += g->isFaceOnFrontside(polygons[k], &polygonOut);
            sink += g->isFaceOnBackside(polygons[k], &polygonOut);
            sink += g->isFaceOnSurface(faces[k], &edgeOut);
            sink += g->isFaceOnSurface(polygons[k], &baldOut);
            // The open-face calls deliver edges and points instead of faces, and edgeOut already
            // holds the surface segments from above, so the shared lists have to take the results
            // of several calls together.
            sink += g->isOpenFaceOnFrontside(faces[k], &edgeOut);
            sink += g->isOpenFaceOnBackside(faces[k], &edgeOut);
            sink += g->isOpenFaceOnSurface(faces[k], &vertexOut);
            sink += g->doesVertexListCrossSurface(faces[k].vlist_);
            sink += g->doesVertexListCrossSurface(polygons[k]);
            sink += g->isEdgeOnFrontside(edges[k], &edgeOut);
            sink += g->isEdgeOnBackside(edges[k], &edgeOut);
            sink += g->isEdgeOnSurface(edges[k], &vertexOut);
            sink += g->isVertexOnFrontside(edges[k].v1_);
            sink += g->isVertexOnBackside(edges[k].v2_);
            sink += g->shortestDistance(edges[k].v1_) > 0.0;
        }
    // Read before the checks, because gtest's macros may allocate while they compare and report.
    const long after = cutplaneAllocations.load();
    EXPECT_EQ(after - before, 0);
    EXPECT_GT(sink, 0);
}
