// The cut geometries on 10^5 random triangles and 10^5 random edges (fixed seed, random unit
// normals and origin): faces (edges) per second through the front, back and surface predicates
// of the one-plane, wedge and octant geometries, against a plain clipper of this file's own
// (Sutherland-Hodgman over std::vector, one plane per pass, no records, no tags) cutting the
// same triangles by one, two and three planes. The counter allocs_per_item counts calls of the
// global operator new per primitive (expected 0 for the geometries). Also one interactiveRender
// of each cut tool into the recording target.
#include "guilib/src/cutplaneobjecttype.h"
#include "guilib/src/cutplanetype.h"
#include "viewframe/src/rendertargetrecord.h"
#include "viewframe/src/view.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <random>
#include <vector>

namespace {
// Counts heap allocations through replaced global operators and reads the count before and after
// each pass over the primitives. The face and edge benchmarks and the plain clipper share one set
// of primitives, normals and origin, so their figures compare on equal input. Geometry, plane
// count and predicate are template arguments, which keeps the choice of predicate out of the timed
// loop. The tool render benchmarks at the end use neither the shared data nor the count.
std::atomic<long> benchAllocations{0};
} // namespace

// Replaces the operator for the whole program, so the count means something only as a difference
// taken around a pass. A size of 0 is raised to 1 because malloc(0) may return null, which would
// be taken here for exhausted memory.
void* operator new(std::size_t size)
{
    ++benchAllocations;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size)
{
    // Goes through the scalar form, so an array allocation is counted once.
    return operator new(size);
}
// The memory comes from malloc, so this and the other forms of delete below hand it to free; the
// sized forms ignore the size.
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}

using namespace kelvor3d;

namespace {

constexpr int primitives = 100000;

struct Data {
    std::vector<CPFace> faces;
    std::vector<CPEdge> edges;
    std::vector<DVect3> normals; // three random unit normals
    DVect3 origin;
};

// Built on the first call and kept for the process. One seeded generator feeds all the draws in
// sequence, so adding or moving a draw changes every primitive made after it.
const Data& data()
{
    static const Data d = [] {
        Data out;
        std::mt19937 rng(17);
        std::normal_distribution<double> normal;
        auto v = [&] { return DVect3(normal(rng), normal(rng), normal(rng)); };
        // Normalising a vector of three normal deviates gives a direction spread evenly over the
        // sphere.
        for (int i = 0; i < 3; ++i)
            out.normals.push_back(v().unit());
        // The factor keeps the origin close to zero, the middle of the cloud of triangle centres,
        // so the planes pass through its dense part.
        out.origin = v() * 0.2;
        out.faces.reserve(primitives);
        out.edges.reserve(primitives);
        for (int k = 0; k < primitives; ++k) {
            const DVect3 c = v();
            CPFace f{QVariant(k)};
            for (int j = 0; j < 3; ++j) {
                // Corners scatter around their centre with a deviation of 0.3 per axis against 1
                // for the centres, so triangles are small beside the cloud.
                const DVect3 p = c + v() * 0.3;
                f.addVertex(CPVertex(p, p.x()));
            }
            out.faces.push_back(f);
            const DVect3 a = v(), b = a + v() * 0.5;
            out.edges.push_back(CPEdge(CPVertex(a, 1.0), CPVertex(b, 2.0)));
        }
        return out;
    }();
    return d;
}

// planes must not exceed 3, the number of normals in data(). Geometries with more planes reuse the
// normals of those with fewer and add to them, as the plain clipper does.
template <class G> std::unique_ptr<CPPlane> geometry(int planes)
{
    auto g = std::make_unique<G>();
    for (int i = 0; i < planes; ++i)
        g->setNormal(i, data().normals[std::size_t(i)]);
    g->setOrigin(data().origin);
    return g;
}

// Call it after the timed loop, when the iteration count is final. For example, 20 iterations are
// 2,000,000 items, and 200,000 allocations over them give 0.1 per item.
void report(benchmark::State& state, long allocations)
{
    const double items = double(state.iterations()) * primitives;
    state.SetItemsProcessed(int64_t(items));
    state.counters["allocs_per_item"] = double(allocations) / items;
}

enum class Op { Front, Back, Surface };

// The output lists live outside the loop and are cleared before each face, so results do not pile
// up over the pass. Front and back write faces, the surface predicate writes segments.
template <class G, int planes, Op op> void BM_Faces(benchmark::State& state)
{
    const std::unique_ptr<CPPlane> g = geometry<G>(planes);
    const Data& d = data();
    CPFaceList faces;
    CPEdgeList segments;
    long allocations = 0;
    for (auto _ : state) {
        // Both readings lie inside the iteration, so allocations made between passes are left out.
        const long before = benchAllocations.load();
        int hits = 0;
        for (const CPFace& f : d.faces) {
            faces.clear();
            segments.clear();
            if constexpr (op == Op::Front)
                hits += g->isFaceOnFrontside(f, &faces);
            else if constexpr (op == Op::Back)
                hits += g->isFaceOnBackside(f, &faces);
            else
                hits += g->isFaceOnSurface(f, &segments);
        }
        allocations += benchAllocations.load() - before;
        // Keeps the compiler from dropping the predicate calls because their result is otherwise
        // unused.
        benchmark::DoNotOptimize(hits);
    }
    report(state, allocations);
}

// Works as BM_Faces does, one dimension lower: front and back write edges, and the surface
// predicate writes points.
template <class G, int planes, Op op> void BM_Edges(benchmark::State& state)
{
    const std::unique_ptr<CPPlane> g = geometry<G>(planes);
    const Data& d = data();
    CPEdgeList edges;
    CPVertexList points;
    long allocations = 0;
    for (auto _ : state) {
        const long before = benchAllocations.load();
        int hits = 0;
        for (const CPEdge& e : d.edges) {
            edges.clear();
            points.clear();
            if constexpr (op == Op::Front)
                hits += g->isEdgeOnFrontside(e, &edges);
            else if constexpr (op == Op::Back)
                hits += g->isEdgeOnBackside(e, &edges);
            else
                hits += g->isEdgeOnSurface(e, &points);
        }
        allocations += benchAllocations.load() - before;
        benchmark::DoNotOptimize(hits);
    }
    report(state, allocations);
}

// The plain clipper: one pass per plane over std::vector, positions only.
void clipPass(const std::vector<DVect3>& in, const DVect3& origin, const DVect3& n,
              std::vector<DVect3>& out)
{
    // in and out must be different vectors, since out is emptied before in is read.
    out.clear();
    for (std::size_t k = 0; k < in.size(); ++k) {
        // Adding the size before taking 1 keeps the unsigned index from wrapping at k = 0: with 3
        // vertices the first edge starts at (0 + 3 - 1) % 3 = 2, the last vertex.
        const DVect3& a = in[(k + in.size() - 1) % in.size()];
        const DVect3& b = in[k];
        const double da = dot(a - origin, n), db = dot(b - origin, n);
        // The strict signs mean that a vertex lying on the plane is added once, by the test below,
        // and not again as a crossing. They also keep da - db away from zero. With da = 3 and db =
        // -1 the factor is 3 / 4, three quarters of the way from a to b.
        if ((da > 0.0 && db < 0.0) || (da < 0.0 && db > 0.0))
            out.push_back(a + (b - a) * (da / (da - db)));
        if (db >= 0.0)
            out.push_back(b);
    }
}

template <int planes> void BM_ReferenceFront(benchmark::State& state)
{
    const Data& d = data();
    long allocations = 0;
    for (auto _ : state) {
        const long before = benchAllocations.load();
        int hits = 0;
        for (const CPFace& f : d.faces) {
            // Created anew for each face, so their growth counts in both the time and the
            // allocations.
            std::vector<DVect3> poly, next;
            for (const CPVertex& v : f.vlist_)
                poly.push_back(v.pos_);
            // Fewer than 3 vertices enclose no area, so the remaining planes are skipped and the
            // face is no hit.
            for (int i = 0; i < planes && poly.size() >= 3; ++i) {
                clipPass(poly, d.origin, d.normals[std::size_t(i)], next);
                // The result becomes the input of the next plane, and the old storage takes that
                // plane's output.
                poly.swap(next);
            }
            hits += poly.size() >= 3;
        }
        allocations += benchAllocations.load() - before;
        benchmark::DoNotOptimize(hits);
    }
    report(state, allocations);
}

BENCHMARK_TEMPLATE(BM_Faces, CPSimple, 1, Op::Front)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Faces, CPSimple, 1, Op::Back)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Faces, CPSimple, 1, Op::Surface)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Faces, CPWedge, 2, Op::Front)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Faces, CPWedge, 2, Op::Back)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Faces, CPWedge, 2, Op::Surface)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Faces, CPOctant, 3, Op::Front)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Faces, CPOctant, 3, Op::Back)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Faces, CPOctant, 3, Op::Surface)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_ReferenceFront, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_ReferenceFront, 2)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_ReferenceFront, 3)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Edges, CPSimple, 1, Op::Front)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Edges, CPSimple, 1, Op::Back)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Edges, CPSimple, 1, Op::Surface)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Edges, CPWedge, 2, Op::Front)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Edges, CPWedge, 2, Op::Back)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Edges, CPWedge, 2, Op::Surface)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Edges, CPOctant, 3, Op::Front)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Edges, CPOctant, 3, Op::Back)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Edges, CPOctant, 3, Op::Surface)->Unit(benchmark::kMillisecond);

} // namespace

// One interactiveRender of each tool into the recording target (it runs every frame while a
// cut is shown).
namespace {

template <class Tool> void BM_ToolRender(benchmark::State& state)
{
    View view;
    view.setWindowSize(QSize(1024, 768));
    RenderTargetRecord target(&view, QSize(1024, 768));
    Tool tool;
    tool.setOrigin(view.getViewCenter());
    for (auto _ : state) {
        tool.interactiveRender(&target);
        // Without this the recorded log would grow with each iteration.
        target.clearLog();
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}

BENCHMARK_TEMPLATE(BM_ToolRender, CutPlaneObjectSimple)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_ToolRender, CutPlaneObjectWedge)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_ToolRender, CutPlaneObjectOctant)->Unit(benchmark::kMicrosecond);

} // namespace
