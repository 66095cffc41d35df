// The display items through the recording target: the pick contract of every item (picks from
// the first one given, the objects given back, the pick colour of every vertex drawn, the alpha
// in every colour), bounded calls for many markers, the words and the archive round trips,
// bad words that change nothing, the tessellation of polygons, the line and polygon queries
// under the pointer and where labels put their texts.
#include "drawitem/src/di2axes.h"
#include "drawitem/src/di2labels.h"
#include "drawitem/src/di2lines.h"
#include "drawitem/src/di2markers.h"
#include "drawitem/src/di2polygons.h"
#include "drawitem/src/di2vectors.h"

#include "viewframe/src/rendertargetrecord.h"
#include "viewframe/src/view.h"
#include "viewframe/tests/widgetsuite.h"

#include "base/src/baseexception.h"
#include "module/src/parse.h"
#include "shared/src/archivebuffer.h"

#include <QtGui/QFontMetricsF>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to sit in the namespace of
// QString. The macros open that namespace when Qt is built inside one and expand to nothing
// otherwise. With it, a failed QString comparison prints readable text.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << s.toStdString(); }
QT_END_NAMESPACE

using namespace kelvorxd;

namespace {

// Hands the words to the item as if they were typed on one command line. The result is what modify
// returns, false for a word the item does not take, and an Exception raised for a bad value passes
// straight through to the caller.
bool diModify(DisplayItem2& item, const QString& text)
{
    Parse parse(kelvor::InputLine(text, QStringLiteral("Command Line"), 1, false, false));
    return item.modify(parse);
}

// Lets one table of points serve both builds: in two dimensions z is dropped, so expectations on z
// must stand under KELVOR_DIM == 3.
DVect diPoint(double x, double y, double z = 0.0)
{
#if KELVOR_DIM == 3
    return DVect(x, y, z);
#else
    Q_UNUSED(z)
    return DVect(x, y);
#endif
}

// A recording target that also keeps what the instanced renders and the vertex arrays were
// given: per call the pick of every item or vertex drawn and the alpha of every colour.
class CaptureTarget : public RenderTargetRecord {
public:
    using RenderTargetRecord::RenderTargetRecord;
    // What one draw call was given. For the instanced calls picks has count entries. For a vertex
    // array it stays empty when no pick colours were set, which is how a draw without them shows
    // up when picks.size() is compared with count.
    struct Draw {
        QString kind;
        uint64_t count = 0;
        std::vector<uint32_t> picks; // per item or vertex; 0 when it takes none
        std::set<int> alphas;
        bool hasVectors = false;
    };
    std::vector<Draw> draws;

    // Copies picks and alphas out of the record during the call, so nothing in the capture points
    // into the item's arrays afterwards. It returns the record's own nextPick, which lets the item
    // go on counting from there.
    uint32_t instanced(const char* kind, const RenderRecord& r)
    {
        Draw d{QString::fromLatin1(kind), r.count_, {}, {}, r.vectors_ != nullptr};
        for (uint32_t i = 0; i < r.count_; ++i) {
            // A first pick of 0 means the draw takes none, so i must not be added to it: that
            // would make up the picks 1, 2 and so on. With pick_ 40 and five items the list is 40
            // to 44.
            d.picks.push_back(r.pick_ ? r.pick_ + i : 0);
            // Colours are optional and hold four bytes an item, the alpha last: for item 2 it is
            // byte 11.
            if (r.colors_)
                d.alphas.insert(r.colors_[4 * i + 3]);
        }
        draws.push_back(d);
        return r.nextPick();
    }
    uint32_t renderScalarsAsMarks(const RenderRecord& r) override
    {
        // The base class is called for its log, which count() and log() read later. Its return
        // value is dropped because instanced works out the same kind of answer from the record.
        RenderTargetRecord::renderScalarsAsMarks(r);
        return instanced("marks", r);
    }
    uint32_t renderVectorsAsArrows(const RenderRecord& r) override
    {
        RenderTargetRecord::renderVectorsAsArrows(r);
        return instanced("arrows", r);
    }
    uint32_t renderVectorsAsLines(const RenderRecord& r) override
    {
        RenderTargetRecord::renderVectorsAsLines(r);
        return instanced("lines", r);
    }
    // Keeps only the pointer. The bytes are read in drawArray, so the caller's array has to stay
    // alive and unchanged until then.
    void setColorPointer(int components, const uint8_t* data, uint32_t stride) override
    {
        RenderTargetRecord::setColorPointer(components, data, stride);
        colours_ = data;
    }
    void setPickColorPointer(const uint8_t* data, uint32_t stride) override
    {
        RenderTargetRecord::setPickColorPointer(data, stride);
        pickColours_ = data;
    }
    // Reads the colours and pick colours set since the last draw, taking four packed bytes a
    // vertex whatever stride was given. The piece ends go to the base class only.
    void drawArray(Object object, uint64_t count, const std::vector<uint64_t>* ends) override
    {
        RenderTargetRecord::drawArray(object, count, ends);
        Draw d{QStringLiteral("array %1").arg(int(object)), count, {}, {}, false};
        for (uint64_t v = 0; v < count; ++v) {
            if (pickColours_) {
                const uint8_t* p = pickColours_ + 4 * v;
                // The pick is spread over red, green and blue with the low byte in red: bytes 44,
                // 1, 0 give 44 + 256 = 300. The fourth byte is not part of it.
                d.picks.push_back(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16);
            }
            if (colours_)
                d.alphas.insert(colours_[4 * v + 3]);
        }
        draws.push_back(d);
        // Forgetting both pointers makes each draw set its own. A draw that leaves them out is
        // then captured with empty picks or alphas, not with those of the draw before, whose
        // arrays may be gone.
        colours_ = nullptr;
        pickColours_ = nullptr;
    }
    // The distinct picks of every draw, in the order met.
    std::vector<uint32_t> distinctPicks() const
    {
        // A vector with a linear search, not a set, because the order of first appearance matters:
        // a test takes front() as the first pick drawn. Zeros are skipped, since they stand for no
        // pick.
        std::vector<uint32_t> out;
        for (const Draw& d : draws) {
            for (uint32_t p : d.picks) {
                if (p && std::find(out.begin(), out.end(), p) == out.end())
                    out.push_back(p);
            }
        }
        return out;
    }
    // The union over the draws. A test that expects one alpha compares with a set of one value, so
    // a single vertex with another alpha makes it fail.
    std::set<int> allAlphas() const
    {
        std::set<int> out;
        for (const Draw& d : draws)
            out.insert(d.alphas.begin(), d.alphas.end());
        return out;
    }

private:
    // Borrowed from the item and meaningful only between the setter and the next drawArray; null
    // means not set for this draw.
    const uint8_t* colours_ = nullptr;
    const uint8_t* pickColours_ = nullptr;
};

// Type and info follow fixed rules, so a test can check the whole object from its id alone: id 101
// comes with type 7 and info 202.
PickObject diPick(uint64_t id)
{
    PickObject p;
    p.id_ = id;
    p.type_ = 7;
    p.info_ = QVariant(int(id) * 2);
    return p;
}

// Each item filled with n pickable objects (adding what it takes for each).
struct ItemCase {
    const char* name;
    std::function<std::unique_ptr<DisplayItem2>()> make;
    // Casts the item to its concrete class without a check, so it may only be given an item that
    // make of the same entry returned.
    std::function<void(DisplayItem2&, int n)> fill;
};

// The table behind the pick test. Each fill adds exactly n objects that take a pick; the test
// relies on that when it expects first + n back, so a new entry has to keep to it.
std::vector<ItemCase> diItemCases()
{
    return {
        {"markers", [] { return std::make_unique<DI2Markers>(); },
         [](DisplayItem2& item, int n) {
             auto& m = static_cast<DI2Markers&>(item);
             for (int i = 0; i < n; ++i)
                 m.addMarker(diPoint(i, 0, 1), 1.0 + i, i, 0.5 * i, diPick(100 + uint64_t(i)));
         }},
        {"labels", [] { return std::make_unique<DI2Labels>(); },
         [](DisplayItem2& item, int n) {
             for (int i = 0; i < n; ++i)
                 static_cast<DI2Labels&>(item).addLabel(diPoint(i, 1), diPoint(i, 0), QStringLiteral("L%1").arg(i), 0);
         }},
        {"vectors", [] { return std::make_unique<DI2Vectors>(); },
         [](DisplayItem2& item, int n) {
             for (int i = 0; i < n; ++i)
                 static_cast<DI2Vectors&>(item).addVector(diPoint(i, 0), diPoint(0, 1.0 + i), 0, false, false);
         }},
        {"lines", [] { return std::make_unique<DI2Lines>(); },
         [](DisplayItem2& item, int n) {
             auto& l = static_cast<DI2Lines&>(item);
             // With n = 5 the pieces hold 1, 2, 3, 1 and 2 vertices, so the test also covers a
             // strip of a single vertex, which still has to carry its pick.
             for (int i = 0; i < n; ++i) {
                 // Pieces of one, two and three vertices in turn.
                 for (int v = 0; v <= i % 3; ++v)
                     l.addVertex(diPoint(i, v), v);
                 l.markObject(i % 2);
             }
         }},
        {"contour lines", [] { return std::make_unique<DI2LineContoursVertex>(); },
         [](DisplayItem2& item, int n) {
             auto& l = static_cast<DI2LineContoursVertex&>(item);
             for (int i = 0; i < n; ++i) {
                 l.addVertex(diPoint(i, 0), i);
                 l.addVertex(diPoint(i, 1), i + 1);
                 l.markObject(0, 0, false);
             }
         }},
        {"polygons", [] { return std::make_unique<DI2Polygons>(); },
         [](DisplayItem2& item, int n) {
             auto& p = static_cast<DI2Polygons&>(item);
             // The outline is needed here: a polygon of two corners gives no triangles, so without
             // outlines its pick would not turn up in any draw. The wireframe transparency is 0 so
             // that the outlines keep the alpha of the fill, as the test expects a single alpha
             // over all draws.
             p.getAttPolygons().setOutline(true);
             p.getAttPolygons().setWireframeTransparency(0);
             for (int i = 0; i < n; ++i) {
                 // Squares, with a polygon of two vertices among them: it takes its pick too.
                 const int corners = i == 1 ? 2 : 4;
                 const DVect c[4] = {diPoint(i, 0), diPoint(i + 1, 0), diPoint(i + 1, 1), diPoint(i, 1)};
                 for (int k = 0; k < corners; ++k)
                     p.addVertex(c[k]);
                 p.markObject(i);
             }
         }},
    };
}

} // namespace

class DisplayItemsTest : public viewframetest::WidgetSuite {};

// Runs each item type through the same life: empty, filled, rendered with another first pick,
// rendered unpickable, cleared. Render takes the first free pick and returns the next free one,
// which lets a caller chain items without their picks overlapping.
TEST_F(DisplayItemsTest, PicksRunFromTheFirstInTheOrderAdded)
{
    for (const ItemCase& c : diItemCases()) {
        SCOPED_TRACE(c.name);
        constexpr int n = 5;
        constexpr uint32_t first = 40;
        auto item = c.make();
        CaptureTarget empty;
        // An empty item hands the first pick back unchanged and makes no draw call. Asking it for
        // an object yields a default one with id 0.
        EXPECT_EQ(item->render(&empty, 255, first), first);
        EXPECT_TRUE(empty.draws.empty());
        EXPECT_EQ(item->getPickObject(0).id_, 0u);

        c.fill(*item, n);
        CaptureTarget target;
        EXPECT_EQ(item->render(&target, 128, first), first + n);
        EXPECT_EQ(item->getPickCount(), uint32_t(n));
        EXPECT_EQ(item->getFirstPick(), first);
        // The last pick is one past the end: five objects from 40 use 40 to 44 and getLastPick
        // gives 45, the same number render returned.
        EXPECT_EQ(item->getLastPick(), first + n);
        // Every vertex or item drawn carries the pick of its object, and every object's pick is
        // drawn (the polygon of two vertices only in its outline).
        std::vector<uint32_t> expected;
        for (uint32_t i = 0; i < n; ++i)
            expected.push_back(first + i);
        std::vector<uint32_t> seen = target.distinctPicks();
        // Sorted because the drawing order may differ from the order added. If polygons are filled
        // before they are outlined, the one of two corners is met last and the picks come as 40,
        // 42, 43, 44, 41.
        std::sort(seen.begin(), seen.end());
        EXPECT_EQ(seen, expected);
        // Picks and count differ when a vertex array was drawn without pick colours.
        for (const auto& d : target.draws)
            EXPECT_EQ(d.picks.size(), d.count) << d.kind.toStdString();
        EXPECT_EQ(target.allAlphas(), std::set<int>{128});
        // Rendered again elsewhere the picks follow.
        CaptureTarget again;
        EXPECT_EQ(item->render(&again, 255, 3), 3u + n);
        EXPECT_EQ(again.distinctPicks().front(), 3u);
        // Not pickable: nothing is taken.
        EXPECT_EQ(item->render(&again, 255, 0), 0u);

        item->clear();
        EXPECT_EQ(item->getPickCount(), 0u);
        // The cleared item must behave like the empty one at the start. Only the return value is
        // checked, as this target still holds the draws made before.
        EXPECT_EQ(item->render(&target, 255, first), first);
    }
}

// Reads back by index what addMarker was given, then checks that an index past the end yields
// defaults and does not fail.
TEST_F(DisplayItemsTest, MarkersGiveBackTheirObjects)
{
    DI2Markers m;
    m.setUsesColorIndex(true);
    for (int i = 0; i < 3; ++i)
        m.addMarker(diPoint(i, 2 * i), 1.0, i, i * 10.0, diPick(100 + uint64_t(i)));
    for (uint32_t i = 0; i < 3; ++i) {
        const PickObject p = m.getPickObject(i);
        EXPECT_EQ(p.id_, 100 + i);
        EXPECT_EQ(p.type_, 7u);
        // diPick stores twice the id, so marker 1 with id 101 gives 202.
        EXPECT_EQ(p.info_.toInt(), int(200 + 2 * i));
        EXPECT_EQ(m.getPosition(i), diPoint(i, 2 * i));
        EXPECT_EQ(m.getValue(i), i * 10.0);
    }
    const PickObject outside = m.getPickObject(3);
    EXPECT_EQ(outside.id_, 0u);
    EXPECT_FALSE(outside.info_.isValid());
    EXPECT_EQ(m.getPosition(3), DVect());
    // Without values in use the markers keep none.
    DI2Markers plain;
    // Set before the marker is added, so its 5.0 is not kept and getValue answers 0.
    plain.setUsesValue(false);
    plain.addMarker(diPoint(1, 1), 1.0, 0, 5.0, PickObject());
    EXPECT_EQ(plain.getValue(0), 0.0);
}

// Guards the cost of drawing: the number of calls must not grow with the number of markers, even
// though their radii differ.
TEST_F(DisplayItemsTest, ManyMarkersTakeOneCall)
{
    View view;
    view.setViewRadius(100.0);
    CaptureTarget target(&view);
    DI2Markers m;
    m.setUsesPixelRadius(true);
    constexpr int n = 100000;
    // A grid 300 wide, with the integer division giving rows 0 to 333, and radii of 1 to 5 in
    // turn, so grouping by size into separate calls would fail the test.
    for (int i = 0; i < n; ++i)
        m.addMarker(diPoint(i % 300, i / 300), 1.0 + i % 5, 0, 0.0, PickObject());
    EXPECT_EQ(m.render(&target, 255, 1), uint32_t(1 + n));
    EXPECT_EQ(target.count(QStringLiteral("renderScalarsAsMarks")), 1);
    // The whole log is bounded, not just the draw, so setting state once per marker would be
    // caught as well.
    EXPECT_LE(target.log().size(), 4);
    ASSERT_EQ(target.draws.size(), 1u);
    EXPECT_EQ(target.draws[0].count, uint64_t(n));
}

TEST_F(DisplayItemsTest, LinesAndPolygonsDrawOneArrayPerKind)
{
    DI2Lines lines;
    DI2Polygons polygons;
    polygons.getAttPolygons().setOutline(true);
    for (int i = 0; i < 1000; ++i) {
        for (int v = 0; v < 3; ++v) {
            lines.addVertex(diPoint(i, v));
            // The three corners are (i, 0), (i + 1, 0) and (i, 1): a proper triangle, so each
            // polygon gives both a fill and an outline.
            polygons.addVertex(diPoint(i + (v == 1), v == 2));
        }
        lines.markObject(0);
        polygons.markObject(0);
    }
    RenderTargetRecord target;
    lines.render(&target, 255, 1);
    polygons.render(&target, 255, 1);
    // The strips, the triangles and the outlines: one draw each.
    EXPECT_EQ(target.count(QStringLiteral("drawArray")), 3);
    // No vertex-by-vertex drawing: a begin for each piece would bring back a cost that grows with
    // the pieces.
    EXPECT_EQ(target.count(QStringLiteral("begin")), 0);
}

// Vertices collect in an open piece until markObject ends it. Only ended pieces count for the
// piece number, the picks and the extent.
TEST_F(DisplayItemsTest, LinePiecesAreEndedOnlyWhenTheyHoldVertices)
{
    DI2LineContoursVertex l;
    l.markObject(0); // nothing to end
    l.addVertex(diPoint(0, 0), 1.0);
    l.addVertex(diPoint(1, 0), 3.0);
    l.markObject(0);
    l.markObject(0); // an invalid record after another: no empty piece
    l.addVertex(diPoint(5, 5), 7.0);
    l.markObject(0);
    l.addVertex(diPoint(9, 9), 9.0); // not ended: not drawn yet
    EXPECT_EQ(l.getPieceCount(), 2u);
    // Piece ranges are half-open: the first piece holds vertices 0 and 1, the second only vertex
    // 2.
    EXPECT_EQ(l.getPieceVertices(1), std::make_pair(size_t(2), size_t(3)));
    RenderTargetRecord target;
    // Two ended pieces from pick 1 give 3; the open vertex at (9, 9) takes no pick.
    EXPECT_EQ(l.render(&target, 255, 1), 3u);
    EXPECT_TRUE(l.getExtent().isEmpty() == false);
    EXPECT_FALSE(l.getExtent().contains(diPoint(9, 9)));

    struct ValueCase {
        int piece;
        DVect at;
        double value;
    };
    const ValueCase values[] = {
        {0, diPoint(0.5, 0), 2.0},   // halfway along the segment
        {0, diPoint(0.25, 3), 1.5},  // off the line: its nearest point
        {0, diPoint(-4, 0), 1.0},    // beyond the end: the end's value
        {1, diPoint(0, 0), 7.0},     // a piece of one vertex
        {2, diPoint(0, 0), 0.0},     // no such piece
        {-1, diPoint(0, 0), 0.0},
    };
    // The point is put on the nearest place of the piece and the value interpolated there. For
    // (0.25, 3) that is a quarter along a segment from 1 to 3: 1 + 0.25 * 2 = 1.5. Places past an
    // end are held to that end, and a piece number out of range, negative included, gives 0.
    for (const ValueCase& c : values)
        EXPECT_DOUBLE_EQ(l.getContourValue(c.piece, c.at), c.value) << c.piece;
}

TEST_F(DisplayItemsTest, ClosedPiecesJoinTheirEnds)
{
    DI2Lines l;
    for (const DVect& p : {diPoint(0, 0), diPoint(1, 0), diPoint(1, 1)})
        l.addVertex(p);
    // Closing appends a copy of the first vertex, so three vertices become the range 0 to 4 and
    // vertex 3 equals vertex 0. Code that counts vertices has to allow for the extra one.
    l.markObject(0, 5, true);
    EXPECT_EQ(l.getPieceVertices(0), std::make_pair(size_t(0), size_t(4)));
    EXPECT_EQ(l.getVertex(3), diPoint(0, 0));
    EXPECT_EQ(l.getFlags(0), 5);
}

TEST_F(DisplayItemsTest, ThePieceAndPointUnderThePointer)
{
    View view;
    view.setViewCenter(diPoint(0, 0));
    view.setViewRadius(10.0);
    RenderTargetRecord target(&view, QSize(400, 400));
    DI2Lines l;
    l.addVertex(diPoint(-5, 3));
    l.addVertex(diPoint(5, 3));
    l.markObject(0);
    l.addVertex(diPoint(-5, -3));
    l.addVertex(diPoint(0, -3));
    l.addVertex(diPoint(5, -2));
    l.markObject(0);
    // The first pick is 10, so the pieces own 10 and 11. The lookups below turn a pick back into a
    // piece number by this range, so render has to come first.
    ASSERT_EQ(l.render(&target, 255, 10), 12u);
    // The pointer over (2, -2.7): the second piece is there.
    const DVect3 w = target.realToWindow(DisplayItem2::toVect3(diPoint(2, -2.7)));
    const QPoint pixel(int(w.x()), int(w.y()));
    // The recording target paints no pixels, so the pick is planted by hand: 11 is 10 + 1, the
    // second piece.
    target.setPicks(pixel, {11});
    EXPECT_EQ(l.getObjectNumber(&target, pixel, 0, false), 1);
    // Fifty pixels away, with 2 as the search distance, the planted pick is out of reach and the
    // answer is -1.
    EXPECT_EQ(l.getObjectNumber(&target, pixel + QPoint(50, 0), 2, false), -1);
    const DVect at = l.getIntersection(&target, pixel, 1);
    // On the segment from (0,-3) to (5,-2), near the pointer.
    EXPECT_NEAR(at.y(), -3.0 + at.x() / 5.0, 1e-9);
    EXPECT_NEAR(at.x(), 2.0, 0.2);
    EXPECT_EQ(l.getIntersection(&target, pixel, 2), DVect());
}

// Checks count, winding and area together. Count alone would accept wrong triangles; with all of
// them turning the same way, an overlap or a gap changes the summed area.
TEST_F(DisplayItemsTest, TessellationCoversThePolygonInItsWinding)
{
    struct TessCase {
        const char* name;
        std::vector<DVect3> points;
        // A simple polygon of k useful corners gives k - 2 triangles: 4 for the L with six.
        // Repeated corners do not count, so the five points with three distinct ones give 1, and a
        // shape without area gives 0.
        size_t triangles;
        double area;
    };
    const std::vector<TessCase> cases = {
        {"triangle", {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}}, 1, 2.0},
        {"square clockwise", {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}, 2, 1.0},
        {"concave L", {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}}, 4, 3.0},
        {"concave arrow", {{0, 0, 0}, {4, 2, 0}, {0, 4, 0}, {1, 2, 0}}, 2, 6.0},
        {"tilted plane", {{0, 0, 0}, {1, 0, 1}, {1, 1, 1}, {0, 1, 0}}, 2, std::sqrt(2.0)},
        {"repeated corners", {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}}, 1, 0.5},
        {"point on an edge", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}}, 3, 4.0},
        {"two corners", {{0, 0, 0}, {1, 0, 0}}, 0, 0.0},
        {"collinear", {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}}, 0, 0.0},
        {"one corner", {{3, 3, 3}}, 0, 0.0},
    };
    for (const TessCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto tris = DI2PolygonsBase::tessellate(c.points);
        EXPECT_EQ(tris.size(), c.triangles);
        // The polygon's normal (Newell), against which every triangle must turn the same way.
        DVect3 n;
        for (size_t i = 0; i < c.points.size(); ++i) {
            const DVect3& a = c.points[i];
            const DVect3& b = c.points[(i + 1) % c.points.size()];
            // The sum of the cross products round the loop is twice the area vector. It stays
            // right for concave shapes, where the cross product at one corner may point the other
            // way. The L gives (0, 0, 6), the clockwise square (0, 0, -2), so its triangles must
            // run clockwise too.
            n += cross(a, b);
        }
        double area = 0.0;
        for (const auto& t : tris) {
            const DVect3 tn = cross(c.points[t[1]] - c.points[t[0]], c.points[t[2]] - c.points[t[0]]);
            // Strictly greater, so a flat triangle fails too. That matters for the point on an
            // edge, where a careless cut would join three corners in a line.
            EXPECT_GT(dot(tn, n), 0.0);
            area += 0.5 * tn.mag();
        }
        EXPECT_NEAR(area, c.area, 1e-12);
    }
}

TEST_F(DisplayItemsTest, TheRayMeetsThePolygonsPlane)
{
    View view;
    view.setViewCenter(diPoint(0, 0));
    view.setViewRadius(5.0);
    RenderTargetRecord target(&view, QSize(300, 300));
    DI2Polygons p;
    // A plane tilted about the x axis (in two dimensions, a square).
    for (const DVect& c : {diPoint(-2, -2, -1), diPoint(2, -2, -1), diPoint(2, 2, 1), diPoint(-2, 2, 1)})
        p.addVertex(c);
    // The corners lie on z = y / 2, so the point (0.5, 1, 0.5) chosen next is on the plane.
    p.markObject(0);
    const DVect on = diPoint(0.5, 1.0, 0.5);
    const DVect3 w = target.realToWindow(DisplayItem2::toVect3(on));
    // Rounding to a whole pixel moves the ray slightly, hence the tolerance of 0.05 below. The hit
    // itself is computed on the plane, so its z can be held to 1e-9.
    const DVect hit = p.getIntersection(&target, QPoint(int(std::lround(w.x())), int(std::lround(w.y()))), 0);
    EXPECT_NEAR((hit - on).mag(), 0.0, 0.05);
#if KELVOR_DIM == 3
    EXPECT_NEAR(hit.z(), 0.5 * hit.y(), 1e-9); // on the plane exactly
#endif
    EXPECT_EQ(p.getIntersection(&target, QPoint(1, 1), 1), DVect());
}

// Settings must survive two ways: written out as words and read again, and saved to an archive and
// restored. Both are compared through getCommandSwitches, so a setting it does not write is not
// covered here.
TEST_F(DisplayItemsTest, WordsAndArchiveRecreateTheSettings)
{
    struct WordCase {
        const char* name;
        std::function<std::unique_ptr<DisplayItem2>()> make;
        QString words;
    };
    const std::vector<WordCase> cases = {
        {"markers", [] { return std::make_unique<DI2Markers>(); },
         QStringLiteral("color-list label a color red mark type square size 7 fill off scale automatic off value 2.5")},
        {"labels", [] { return std::make_unique<DI2Labels>(); },
         QStringLiteral("text size 20 color blue color-list label b color green")},
        {"vectors", [] { return std::make_unique<DI2Vectors>(); },
         QStringLiteral("scale automatic off value 3 radius 2.5 contour on color-list index 2 color red")},
        {"lines", [] { return std::make_unique<DI2Lines>(); },
         QStringLiteral("line width 4 style dash color-list label c color yellow")},
        {"contour lines", [] { return std::make_unique<DI2LineContoursVertex>(); }, QStringLiteral("line width 3 off")},
        {"polygons", [] { return std::make_unique<DI2Polygons>(); },
         QStringLiteral("polygons fill off outline on cull on wireframe-transparency 20 cut-line width 3 "
                        "color-list label d color black")},
        {"axes", [] { return std::make_unique<DI2Axes>(); }, QStringLiteral("x-color black y-color #102030")},
    };
    for (const WordCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto item = c.make();
        const QStringList fresh = item->getCommandSwitches();
        ASSERT_TRUE(diModify(*item, c.words));
        const QStringList set = item->getCommandSwitches();
        // Makes sure the words changed something; if they had no effect, the comparisons below
        // would pass on default settings alone.
        EXPECT_NE(set, fresh);

        auto viaWords = c.make();
        // The switches are joined by spaces and parsed as one command, so what getCommandSwitches
        // writes has to be input that modify accepts.
        ASSERT_TRUE(diModify(*viaWords, set.join(QLatin1Char(' '))));
        EXPECT_EQ(viaWords->getCommandSwitches(), set);

        auto viaArchive = c.make();
        ASSERT_TRUE(kelvor::restoreFromBuffer(kelvor::saveToBuffer(*item), *viaArchive, false));
        EXPECT_EQ(viaArchive->getCommandSwitches(), set);

        // A word of another item is not taken.
        EXPECT_FALSE(diModify(*item, QStringLiteral("transparency 5")));
    }
}

// A bad value raises an Exception, unlike an unknown first word, for which modify returns false.
// The item must be left as it was, even when good words came first: in "outline on cull banana"
// the outline must not stay switched on.
TEST_F(DisplayItemsTest, BadWordsRaiseTheErrorAndChangeNothing)
{
    struct BadCase {
        const char* name;
        std::function<std::unique_ptr<DisplayItem2>()> make;
        QString words;
    };
    const std::vector<BadCase> cases = {
        {"marker mark", [] { return std::make_unique<DI2Markers>(); }, QStringLiteral("mark size 500")},
        {"marker list without words", [] { return std::make_unique<DI2Markers>(); }, QStringLiteral("color-list")},
        {"marker ramp", [] { return std::make_unique<DI2Markers>(); }, QStringLiteral("ramp nosuchramp")},
        {"vector radius", [] { return std::make_unique<DI2Vectors>(); }, QStringLiteral("radius -1")},
        {"vector contour", [] { return std::make_unique<DI2Vectors>(); }, QStringLiteral("contour maybe")},
        {"polygon transparency", [] { return std::make_unique<DI2Polygons>(); },
         QStringLiteral("polygons wireframe-transparency 200")},
        {"polygon after a good word", [] { return std::make_unique<DI2Polygons>(); },
         QStringLiteral("polygons outline on cull banana")},
        {"line width", [] { return std::make_unique<DI2Lines>(); }, QStringLiteral("line width 0")},
        {"axis colour", [] { return std::make_unique<DI2Axes>(); }, QStringLiteral("x-color notacolour")},
        {"label size", [] { return std::make_unique<DI2Labels>(); }, QStringLiteral("text size 0")},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto item = c.make();
        const QStringList before = item->getCommandSwitches();
        EXPECT_THROW(diModify(*item, c.words), Exception);
        EXPECT_EQ(item->getCommandSwitches(), before);
    }
}

TEST_F(DisplayItemsTest, MarkerWordsFollowTheOwnersNames)
{
    DI2Markers m;
    Parse parse(kelvor::InputLine(QStringLiteral("colours label h color red shape type circle"),
                                  QStringLiteral("Command Line"), 1, false, false));
    // The owner passes its own words for the colour list and the mark, here "colours" and "shape"
    // in place of "color-list" and "mark".
    ASSERT_TRUE(m.modify(parse, QStringLiteral("colours"), QStringLiteral("shape")));
    EXPECT_EQ(m.getMark().getType(), int(AttMark::CircleMark));
    const QStringList all = m.getCommandSwitches(0, QStringLiteral("colours"));
    // With 1 as the first argument the mark is left out of the switches, with 0 it is written.
    // Only the list's name is passed here, so the mark appears under its usual word.
    const QStringList noMark = m.getCommandSwitches(1, QStringLiteral("colours"));
    ASSERT_FALSE(all.isEmpty());
    EXPECT_TRUE(all.front().startsWith(QStringLiteral("colours ")));
    // Either form of the label is accepted, with or without quotes.
    EXPECT_TRUE(all.front().contains(QStringLiteral("label \"h\" color red")) ||
                all.front().contains(QStringLiteral("label h color red")));
    EXPECT_TRUE(all.join(QLatin1Char(' ')).contains(QStringLiteral("mark type circle")));
    EXPECT_FALSE(noMark.join(QLatin1Char(' ')).contains(QStringLiteral("mark")));

    Parse legend(kelvor::InputLine(QStringLiteral("colours off"), QStringLiteral("Command Line"), 1, false, false));
    // The legend form handles only whether the list is shown, and its switches give back that one
    // phrase.
    ASSERT_TRUE(m.modifyLegend(legend, QStringLiteral("colours")));
    EXPECT_FALSE(m.getShowColorList());
    EXPECT_EQ(m.getLegendCommandSwitches(QStringLiteral("colours")), QStringList{QStringLiteral("colours off")});
}

// A text is placed on the side of its position that faces away from the anchor, and centred in a
// direction where the two are level. An anchor at the label itself counts as one to the left, so
// the text goes to the right.
TEST_F(DisplayItemsTest, LabelsStandAwayFromTheirAnchors)
{
    View view;
    view.setViewCenter(diPoint(0, 0));
    view.setViewRadius(10.0);
    RenderTargetRecord target(&view, QSize(400, 400));
    DI2Labels labels;
    const DVect3 at = target.realToWindow(DisplayItem2::toVect3(diPoint(0, 0)));
    struct AnchorCase {
        const char* name;
        QPointF anchor; // window pixels from the label's position (y down)
        // Where the text lies from the label's window position: -1 before or above, 0 across
        // it, 1 after or below.
        int x, y;
    };
    const AnchorCase cases[] = {
        {"anchor left", {-20, 0}, 1, 0},        {"anchor right", {20, 0}, -1, 0},
        {"anchor below", {0, 20}, 0, -1},       {"anchor above", {0, -20}, 0, 1},
        {"anchor below right", {20, 20}, -1, -1}, {"anchor at the label", {0, 0}, 1, 0},
    };
    for (const AnchorCase& c : cases) {
        // The anchors are chosen in window pixels and turned back into model points at the depth
        // of the label, so the offsets hold whatever the scale of the view.
        const DVect3 anchor = target.windowToReal(DVect3(at.x() + c.anchor.x(), at.y() + c.anchor.y(), at.z()));
        labels.addLabel(diPoint(0, 0), DisplayItem2::fromVect3(anchor), QStringLiteral("Text"), 0);
    }
    const QFontMetricsF metrics(labels.getAttText().getFont(400));
    // Sorts an interval against the label's position with half a pixel of slack. Around 200, an
    // interval from 180 to 200 gives -1, from 200 to 230 gives 1 and from 185 to 215 gives 0.
    auto side = [](double low, double high, double v) { return high <= v + 0.5 ? -1 : low >= v - 0.5 ? 1 : 0; };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        const QRectF r = labels.textRect(&target, i, metrics);
        ASSERT_FALSE(r.isEmpty());
        EXPECT_EQ(side(r.left(), r.right(), at.x()), cases[i].x);
        EXPECT_EQ(side(r.top(), r.bottom(), at.y()), cases[i].y);
    }
    // Switched off, no text is placed.
    labels.getAttText().setUsesBool(true);
    labels.getAttText().setBool(false);
    EXPECT_TRUE(labels.textRect(&target, 0, metrics).isEmpty());
    // Six labels were added, so index 7 is out of range and gives the default position.
    EXPECT_EQ(labels.getPosition(7), DVect());
}

TEST_F(DisplayItemsTest, AxesDrawArrowsWithoutPicks)
{
    DI2Axes axes;
    axes.setPosition(diPoint(1, 2, 3));
    axes.setLengths(diPoint(2, 4, 6));
    CaptureTarget target;
    // The axes are given pick 9 but take none: it comes back unchanged, and the capture holds a 0
    // for each arrow.
    EXPECT_EQ(axes.render(&target, 200, 9), 9u);
    ASSERT_EQ(target.draws.size(), 1u);
    EXPECT_EQ(target.draws[0].kind, QStringLiteral("arrows"));
    EXPECT_EQ(target.draws[0].count, uint64_t(DI2Axes::axisCount_));
    EXPECT_TRUE(target.draws[0].hasVectors);
    EXPECT_EQ(target.draws[0].picks, std::vector<uint32_t>(size_t(DI2Axes::axisCount_), 0u));
    EXPECT_EQ(target.allAlphas(), std::set<int>{200});
    // The tip of the y axis: position (1, 2, 3) plus a length of 4 along y.
    EXPECT_TRUE(axes.getExtent().contains(diPoint(1, 6, 3)));
    // A colour outside the axes is left out.
    axes.setColor(5, Qt::black);
    EXPECT_FALSE(axes.getColor(5).isValid());
}
