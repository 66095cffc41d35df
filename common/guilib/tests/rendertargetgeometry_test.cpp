// The geometry export targets, offscreen, over a fake geometry interface registered with the
// fake engine: the construction failures, the items counted and sent per label and kind, the
// emulated buffers, vertices read with their dimension and stride and copied when drawn; the
// dummy target's answers; the DXF warning dialog.
#include "guilib/src/rendertargetdummy.h"
#include "guilib/src/rendertargetdxf.h"
#include "guilib/src/rendertargetgeometry.h"

#include "guihost/src/fakeprogram.h"

#include "base/src/baseexception.h"
#include "guiengine/src/claimprogram.h"
#include "guiengine/src/guiprogram.h"
#include "guilib/src/globalplotpageproperties.h"
#include "guilib/src/kelvorapplication.h"
#include "kernel/interface/igeometry.h"
#include "kernel/interface/igeomimportexport.h"
#include "viewgrund/tests/suiteapplication.h"

#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include "guilib/tests/qstringprint.h"

#include <gtest/gtest.h>

#include <memory>
#include <typeinfo>
#include <vector>

using namespace kelvorxd;

namespace {

// Feeds small vertex arrays to RenderTargetGeometry and compares the calls that reach the export
// filter with literal logs. SetUp makes program_ the global program with geometry_ registered in
// it, so a target built for "fake" gets a RecordingFilter that appends to geometry_.log_. Most
// tests draw through pass(), which calls finish() and releases the target, and then read the log,
// often through items(). The log outlives the targets, so tests with several passes clear it in
// between. The flag below sets what z is expected, since a 2D build yields zero there.
constexpr bool threeD = KELVOR_DIM == 3;

QString text(const DVect3& p)
{
    return QStringLiteral("(%1,%2,%3)").arg(p.x()).arg(p.y()).arg(p.z());
}

// A filter that writes every call it gets into a shared log.
class RecordingFilter final : public IGeomImportExport {
public:
    // The log is borrowed and has to outlive the filter, which still writes to it in destroy().
    // The start flag is copied here, so changing FakeGeometry::start_ later does not affect an
    // existing filter.
    RecordingFilter(QStringList* log, bool start) : log_(log), start_(start) {}
    bool exportStart(const QString& file, quint64 count, const QString& title) override
    {
        *log_ << QStringLiteral("start %1 %2 %3").arg(file).arg(count).arg(title);
        // False stands for a file that could not be opened; ARefusedStartSendsNothingElse checks
        // that no further export call follows.
        return start_;
    }
    bool exportNodesNeeded() const override
    {
        *log_ << QStringLiteral("nodes");
        return true;
    }
    bool exportEdgesNeeded() const override
    {
        *log_ << QStringLiteral("edges");
        return true;
    }
    void setDefaultLayerName(const QString& name) override { *log_ << QStringLiteral("layer ") + name; }
    void exportPoint(const DVect3& p, quint64 id) override
    {
        *log_ << QStringLiteral("point %1 %2").arg(text(p)).arg(id);
    }
    void exportLine(const DVect3& a, const DVect3& b, quint64 idA, quint64 idB, quint64 edge) override
    {
        *log_ << QStringLiteral("line %1 %2 %3 %4 %5").arg(text(a), text(b)).arg(idA).arg(idB).arg(edge);
    }
    void exportPolygon(const kelvor::FArray<DVect3, 32>& v, const kelvor::FArray<quint64, 32>& ids,
                       const kelvor::FArray<quint64, 32>& edges, quint32 flags) override
    {
        // Each array is joined on its own, so a polygon without vertices still leaves a line,
        // "polygon  [] [] 0", with two spaces where the points would be.
        QStringList points, vertexIds, edgeIds;
        for (const DVect3& p : v)
            points << text(p);
        for (quint64 id : ids)
            vertexIds << QString::number(id);
        for (quint64 id : edges)
            edgeIds << QString::number(id);
        *log_ << QStringLiteral("polygon %1 [%2] [%3] %4")
                     .arg(points.join(QChar(' ')), vertexIds.join(QChar(',')), edgeIds.join(QChar(',')))
                     .arg(flags);
    }
    void exportEnd() override { *log_ << QStringLiteral("end"); }
    void destroy() override
    {
        *log_ << QStringLiteral("destroy");
        // The filter frees itself, so the caller must not touch it after this call.
        delete this;
    }

private:
    // Private, so that outside code can't delete a filter directly or put one on the stack;
    // destroy() is the way to release it.
    ~RecordingFilter() = default;
    QStringList* log_;
    bool start_;
};

class FakeGeometry final : public IGeometry {
public:
    IGeomImportExport* matchImportExport(const QString& keyword) override
    {
        // Noted before the match, so refused keywords are listed too.
        keywords_ << keyword;
        // Each match makes a new filter owned by the caller, and they all write into the one log_.
        // An unknown keyword gives null, which the target has to turn into an exception.
        return keyword == QLatin1String("dxf") || keyword == QLatin1String("fake")
                   ? new RecordingFilter(&log_, start_)
                   : nullptr;
    }
    QStringList keywords_;
    QStringList log_;
    bool start_ = true;
};

using Ends = std::vector<uint64_t>;

class RenderTargetGeometryTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { suite_.start("rendertargetgeometry_test"); }
    static void TearDownTestSuite() { suite_.stop(); }
    void SetUp() override
    {
        // The typeid name of IGeometry is the key under which the interface is registered. A
        // program without this entry makes the construction of a target fail, as the case with
        // `bare` shows.
        program_.registerInterface(QString::fromLatin1(typeid(IGeometry).name()), &geometry_, true);
        GuiProgram::global_->setProgram(&program_);
    }
    // The global pointer is cleared here because program_ is a member and is destroyed with the
    // fixture soon after.
    void TearDown() override { GuiProgram::global_->setProgram(nullptr); }

    std::unique_ptr<RenderTargetGeometry> target()
    {
        return std::make_unique<RenderTargetGeometry>(QStringLiteral("fake"), QStringLiteral("f.out"),
                                                      nullptr, DExtent::nothing());
    }
    // The calls after exportStart and the two questions, up to the release.
    QStringList items() const
    {
        // Works on a copy, so a test can still look at the full log. What is left starts at the
        // first "layer" line; for a pass that drew nothing it is empty.
        QStringList log = geometry_.log_;
        if (!log.isEmpty() && log.back() == QLatin1String("destroy"))
            log.removeLast();
        while (!log.isEmpty() && (log.front().startsWith(QLatin1String("start")) ||
                                  log.front() == QLatin1String("nodes") ||
                                  log.front() == QLatin1String("edges")))
            log.removeFirst();
        return log;
    }
    // Runs one drawing pass through draw, finishes it and releases the target.
    template <typename Draw> void pass(Draw draw)
    {
        // The target is local so that its destructor runs before pass() returns, which makes
        // "destroy" the last entry. The item total in the start line covers the whole pass, so the
        // draws have to come before finish().
        auto t = target();
        draw(*t);
        t->finish();
    }

    static inline guitest::SuiteApplication<KelvorApplication> suite_;
    kelvorxd::test::FakeProgram program_;
    // A new fixture is made for each test, so the log and the keywords start empty and start_ is
    // true again.
    FakeGeometry geometry_;
};

// Twelve vertices: (i, 10 + i, 20 + i).
std::vector<float> twelve()
{
    std::vector<float> v;
    // Tightly packed, three floats per vertex, so vertex i begins at float 3 * i: vertex 3 is
    // floats 9 to 11, (3, 13, 23).
    for (int i = 0; i < 12; ++i)
        v.insert(v.end(), {float(i), float(10 + i), float(20 + i)});
    return v;
}

QString vertex(int i)
{
    // The source data carries a z in both builds, but a 2D target is expected to drop it: vertex 4
    // is (4,14,24) in 3D and (4,14,0) in 2D.
    return text(DVect3(i, 10 + i, threeD ? 20 + i : 0));
}

TEST_F(RenderTargetGeometryTest, ConstructionFailsWithTheReason)
{
    const QString noEngine = QStringLiteral(
        "Unable to export geometry files at this time.   The engine is not available.");
    const QString noInterface = QStringLiteral(
        "Unable to export geometry files at this time.   The geometry interface is not available.");
    // A program with nothing registered: the engine is there but the geometry interface is not.
    // The three cases fail one step further each: no program, no interface, no filter for the
    // keyword.
    kelvorxd::test::FakeProgram bare;
    const struct {
        kelvor::IProgram* program;
        QString keyword;
        QString message;
    } cases[] = {
        {nullptr, QStringLiteral("fake"), noEngine},
        {&bare, QStringLiteral("fake"), noInterface},
        {&program_, QStringLiteral("stl"),
         QStringLiteral("Unable to export stl files, a matching export filter was not found.")},
    };
    for (const auto& c : cases) {
        // Set before the target is built, since the checks take place in its constructor.
        GuiProgram::global_->setProgram(c.program);
        try {
            RenderTargetGeometry t(c.keyword, QStringLiteral("f"), nullptr, DExtent::nothing());
            ADD_FAILURE() << "no exception for " << c.message.toStdString();
        } catch (const Exception& e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), c.message);
        }
    }
    // An object whose constructor throws does not run its own destructor, so whatever the failed
    // targets had opened must already be closed again by now.
    EXPECT_EQ(ClaimProgram::open(), 0);
    GuiProgram::global_->setProgram(&program_);
    { RenderTargetDXF dxf(QStringLiteral("a.dxf"), nullptr, DExtent::nothing()); }
    EXPECT_EQ(geometry_.keywords_.back(), QStringLiteral("dxf"));
    // The inner block has released the DXF target without a finish(), so its filter was destroyed
    // without being started. The three failed constructions left nothing in the log.
    EXPECT_EQ(geometry_.log_, QStringList{QStringLiteral("destroy")});
}

TEST_F(RenderTargetGeometryTest, ItemCountsByKind)
{
    using O = RenderTarget::Object;
    // The totals follow from 12 vertices: 12 / 2 = 6 segments, 12 - 1 = 11 strip lines, 12 for the
    // closed loop, 12 / 3 = 4 triangles, 12 - 2 = 10 for triangle strips and fans, 12 / 4 = 3
    // quads and 12 / 2 - 1 = 5 for a quad strip. Polygons are counted by the end list, so without
    // one the total is 0. This is the number announced at the start; a triangle strip counts 10
    // here although its triangles are not sent.
    const struct {
        O object;
        Ends ends;
        uint64_t count;
    } cases[] = {
        {O::PointsObject, {}, 12},        {O::LineSegmentsObject, {}, 6},
        {O::LineLoopObject, {}, 12},      {O::LineStripObject, {}, 11},
        {O::TrianglesObject, {}, 4},      {O::TriangleStripObject, {}, 10},
        {O::TriangleFanObject, {}, 10},   {O::QuadsObject, {}, 3},
        {O::QuadStripObject, {}, 5},      {O::PolygonObject, {3, 7, 12}, 3},
        {O::PolygonObject, {}, 0},
    };
    const std::vector<float> v = twelve();
    for (const auto& c : cases) {
        geometry_.log_.clear();
        pass([&](RenderTarget& t) {
            t.setVertexPointer(3, v.data(), 12, 0);
            // An empty list in the table stands for no list at all, so a null pointer is passed.
            t.drawArray(c.object, 12, c.ends.empty() ? nullptr : &c.ends);
        });
        // value(0) gives an empty string when the log is empty, so a pass that sent nothing fails
        // the comparison and doesn't index out of range.
        EXPECT_EQ(geometry_.log_.value(0), QStringLiteral("start f.out %1 Export from plot").arg(c.count))
            << int(c.object);
    }
    // Vertices drawn one at a time are not recorded: nothing but the start.
    geometry_.log_.clear();
    pass([&](RenderTarget& t) {
        t.begin(O::TrianglesObject);
        t.setVertex(DVect3(1, 2, 3));
        t.end();
    });
    // There is no "layer" line either: begin, setVertex and end did not even open the default
    // label.
    EXPECT_EQ(geometry_.log_,
              (QStringList{"start f.out 0 Export from plot", "nodes", "edges", "destroy"}));
}

TEST_F(RenderTargetGeometryTest, LabelsAreLayersInStringOrder)
{
    const std::vector<float> v = twelve();
    pass([&](RenderTarget& t) {
        t.setVertexPointer(3, v.data(), 12, 0);
        t.drawArray(RenderTarget::PointsObject, 1, nullptr);
        t.setLabel(QStringLiteral("beta"));
        t.drawArray(RenderTarget::LineSegmentsObject, 2, nullptr);
        t.setLabel(QStringLiteral("Alpha"));
        t.drawArray(RenderTarget::PointsObject, 1, nullptr);
        t.setLabel(QStringLiteral("beta"));
        t.drawArray(RenderTarget::PointsObject, 1, nullptr);
    });
    // Labels compare by character code, so upper case comes first: "Alpha", "Default", "beta";
    // ignoring case would put "Default" last. Draws made before any setLabel go under "Default".
    // Returning to "beta" adds to the same layer, where the line stays ahead of the later point.
    // Vertex ids restart at 0 with each draw, so both draws of "beta" begin at 0.
    const QStringList expected = {
        "layer Alpha",   "point " + vertex(0) + " 0",
        "layer Default", "point " + vertex(0) + " 0",
        "layer beta",    "line " + vertex(0) + " " + vertex(1) + " 0 1 0",
        "point " + vertex(0) + " 0",
    };
    EXPECT_EQ(items(), expected);
}

TEST_F(RenderTargetGeometryTest, PartsOfLoopsStripsAndPolygons)
{
    const std::vector<float> v = twelve();
    // The ids sent for a line are the positions of its two vertices in the drawn array, so a and b
    // serve as both coordinates and ids.
    auto line = [](int a, int b, int edge) {
        return QStringLiteral("line %1 %2 %3 %4 %5").arg(vertex(a), vertex(b)).arg(a).arg(b).arg(edge);
    };
    const struct {
        RenderTarget::Object object;
        // Vertices that don't fill an item are dropped: 5 vertices give two segments and leave the
        // last one over, 8 give two triangles and leave two.
        uint64_t count;
        // Running ends, each one past the last vertex of its part: {3, 3, 7} is vertices 0 to 2,
        // an empty part, then 3 to 6.
        Ends ends;
        // A loop sends its closing line first, 2 to 0, and a line's edge id is the position of its
        // second vertex, for strips too. For separate segments it is the number of the segment. In
        // {1, 4, 6} the first part is a single vertex and gives no line. An empty loop part sends
        // nothing, while an empty polygon is still sent, without vertices.
        QStringList lines;
    } cases[] = {
        {RenderTarget::LineLoopObject, 7, {3, 3, 7},
         {line(2, 0, 0), line(0, 1, 1), line(1, 2, 2), line(6, 3, 3), line(3, 4, 4), line(4, 5, 5),
          line(5, 6, 6)}},
        {RenderTarget::LineStripObject, 6, {1, 4, 6}, {line(1, 2, 2), line(2, 3, 3), line(4, 5, 5)}},
        {RenderTarget::LineSegmentsObject, 5, {}, {line(0, 1, 0), line(2, 3, 1)}},
        {RenderTarget::PolygonObject, 3, {2, 2, 3},
         {"polygon " + vertex(0) + " " + vertex(1) + " [0,1] [0,1] 0", "polygon  [] [] 0",
          "polygon " + vertex(2) + " [2] [2] 0"}},
        {RenderTarget::TrianglesObject, 8, {},
         {"polygon " + vertex(0) + " " + vertex(1) + " " + vertex(2) + " [0,1,2] [0,1,2] 0",
          "polygon " + vertex(3) + " " + vertex(4) + " " + vertex(5) + " [3,4,5] [3,4,5] 0"}},
        // Kinds read through the end list give nothing without one; strips are not exported.
        {RenderTarget::LineLoopObject, 7, {}, {}},
        {RenderTarget::TriangleStripObject, 7, {}, {}},
    };
    for (const auto& c : cases) {
        geometry_.log_.clear();
        pass([&](RenderTarget& t) {
            t.setVertexPointer(3, v.data(), 12, 0);
            t.drawArray(c.object, c.count, c.ends.empty() ? nullptr : &c.ends);
        });
        QStringList expected = c.lines;
        // The layer is announced even where the draw yields no items, so the last two cases expect
        // this line alone.
        expected.prepend(QStringLiteral("layer Default"));
        EXPECT_EQ(items(), expected) << int(c.object);
    }
}

TEST_F(RenderTargetGeometryTest, BuffersAreEmulatedWithIdsNeverReused)
{
    const std::vector<float> v = twelve();
    pass([&](RenderTarget& t) {
        // Ids start at 1, and id 0 names no buffer.
        EXPECT_EQ(t.generateBuffer(), 1u);
        EXPECT_EQ(t.generateBuffer(), 2u);
        t.bindBuffer(1);
        t.setBufferData(v.size() * sizeof(float), v.data());
        t.deleteBuffer(1);
        // Deleting 0 or an id that was not handed out has to be harmless.
        t.deleteBuffer(0);
        t.deleteBuffer(7);
        // Buffer 1 is free again by now, yet the next id is 3, so an old id can't come to mean a
        // new buffer.
        EXPECT_EQ(t.generateBuffer(), 3u);
        // With a null pointer the vertices come from the bound buffer. Buffer 1 is still bound
        // here though deleted, so the draw adds no points.
        t.setVertexPointer(3, nullptr, 12, 0); // the deleted buffer: empty
        t.drawArray(RenderTarget::PointsObject, 1, nullptr);
        t.bindBuffer(9);
        t.setBufferData(v.size() * sizeof(float), v.data()); // no such buffer: ignored
        t.setVertexPointer(3, nullptr, 12, 0);
        t.drawArray(RenderTarget::PointsObject, 1, nullptr);
        t.bindBuffer(3);
        // Skips the three floats of vertex 0 and stores six, the size being given in bytes.
        t.setBufferData(6 * sizeof(float), v.data() + 3); // vertices 1 and 2
        t.setVertexPointer(3, nullptr, 12, 0);
        // Twelve points are asked for, but six floats at three per vertex hold two. They get ids 0
        // and 1, their positions in the buffer and not in the source array.
        t.drawArray(RenderTarget::PointsObject, 12, nullptr); // only what the buffer holds
    });
    EXPECT_EQ(items(), (QStringList{"layer Default", "point " + vertex(1) + " 0",
                                    "point " + vertex(2) + " 1"}));
}

TEST_F(RenderTargetGeometryTest, ARefusedStartSendsNothingElse)
{
    // Set before target() is called, because the filter takes its copy of the flag when the target
    // is built.
    geometry_.start_ = false;
    const std::vector<float> v = twelve();
    {
        // Held in a block of its own, so that the filter is released before the log is compared.
        auto t = target();
        t->setVertexPointer(3, v.data(), 12, 0);
        t->drawArray(RenderTarget::QuadsObject, 12, nullptr);
        try {
            t->finish();
            ADD_FAILURE() << "finish did not fail";
        } catch (const Exception& e) {
            EXPECT_STREQ(e.what(),
                         "Failing to start export to file f.out.  Probably an error on file creation.");
        }
    }
    // Twelve vertices make 3 quads, which are still announced. The nodes and edges questions come
    // after a successful start, so neither is logged, but the filter is released all the same.
    EXPECT_EQ(geometry_.log_, (QStringList{"start f.out 3 Export from plot", "destroy"}));
}

TEST_F(RenderTargetGeometryTest, VerticesAreReadWithTheirDimensionAndStride)
{
    // Two components; three with a stride of five floats (two of padding).
    const std::vector<float> flat = {1, 2, 3, 4};
    // The padding would show up in the log if the stride were ignored: the second vertex would
    // then read (-9,-9,4) and not (4,5,6).
    const std::vector<float> strided = {1, 2, 3, -9, -9, 4, 5, 6, -9, -9};
    pass([&](RenderTarget& t) {
        // The third argument counts vertices and the last is the stride in bytes, where 0 means
        // tightly packed: here 2 floats per vertex, giving (1,2) and (3,4) with z set to 0.
        t.setVertexPointer(2, flat.data(), 2, 0);
        t.drawArray(RenderTarget::PointsObject, 2, nullptr);
        t.setVertexPointer(3, strided.data(), 2, 5 * sizeof(float));
        t.drawArray(RenderTarget::PointsObject, 2, nullptr);
        // The same layout in a buffer.
        t.bindBuffer(t.generateBuffer());
        t.setBufferData(strided.size() * sizeof(float), strided.data());
        // The null pointer means the start of the bound buffer. The stride of 20 bytes applies
        // there as it does to plain memory, so the second vertex begins at float 5.
        t.setVertexPointer(3, nullptr, 2, 5 * sizeof(float));
        t.drawArray(RenderTarget::LineSegmentsObject, 2, nullptr);
    });
    const QString a = text(DVect3(1, 2, threeD ? 3 : 0)), b = text(DVect3(4, 5, threeD ? 6 : 0));
    EXPECT_EQ(items(), (QStringList{"layer Default", "point (1,2,0) 0", "point (3,4,0) 1",
                                    "point " + a + " 0", "point " + b + " 1",
                                    "line " + a + " " + b + " 0 1 0"}));
}

TEST_F(RenderTargetGeometryTest, DrawnArraysAreCopied)
{
    pass([&](RenderTarget& t) {
        std::vector<float> scratch = {1, 2, 3};
        std::vector<uint64_t> ends = {1};
        t.setVertexPointer(3, scratch.data(), 1, 0);
        t.drawArray(RenderTarget::PolygonObject, 1, &ends);
        // Overwritten between the draw and finish(). A target that had kept the pointers would
        // send (7,8,9), or an empty polygon because the end is now 0.
        scratch = {7, 8, 9};
        ends = {0};
        t.bindBuffer(t.generateBuffer());
        std::vector<float> data = {4, 5, 6};
        t.setBufferData(data.size() * sizeof(float), data.data());
        // Changed before the draw and not after it, so the copy has to be taken by setBufferData
        // itself. Otherwise the point would come out as (-1,-1,-1).
        data = {-1, -1, -1};
        t.setVertexPointer(3, nullptr, 1, 0);
        t.drawArray(RenderTarget::PointsObject, 1, nullptr);
    });
    EXPECT_EQ(items(), (QStringList{"layer Default",
                                    "polygon " + text(DVect3(1, 2, threeD ? 3 : 0)) + " [0] [0] 0",
                                    "point " + text(DVect3(4, 5, threeD ? 6 : 0)) + " 0"}));
}

TEST_F(RenderTargetGeometryTest, AnswersOfTheExportAndDummyTargets)
{
    auto geometry = target();
    const DExtent extent(DVect(0.0), DVect(2.0));
    int where = 0;
    auto* view = reinterpret_cast<IView*>(&where); // only compared, never used
    RenderTargetDummy dummy(view, extent);
    RenderTarget::RenderRecord record;
    record.count_ = 5;
    // Differs from count_ so that the two can be told apart: both targets answer 40 for spheres
    // and arrows, the pick value handed in, and not one advanced by the 5 items.
    record.pick_ = 40;
    const struct {
        const char* what;
        // QVariant lets one table hold numbers, colours, points and sizes. The calls run in row
        // order while the table is being built, on targets that have handed out no buffer yet, so
        // the first id of the export target is 1.
        QVariant geometry, dummy;
    } answers[] = {
        {"storeBuffer", geometry->storeBuffer(nullptr, 0), dummy.storeBuffer(nullptr, 0)},
        {"renderSpheres", geometry->renderSpheres(record), dummy.renderSpheres(record)},
        {"renderVectorsAsArrows", geometry->renderVectorsAsArrows(record), dummy.renderVectorsAsArrows(record)},
        {"getSupports2D", geometry->getSupports2D(), dummy.getSupports2D()},
        {"getInteractive", geometry->getInteractive(), dummy.getInteractive()},
        {"getBackgroundColor", geometry->getBackgroundColor(), dummy.getBackgroundColor()},
        {"getCurrentColor", geometry->getCurrentColor(), dummy.getCurrentColor()},
        {"windowToViewport", geometry->windowToViewport(QPoint(3, 4)), dummy.windowToViewport(QPoint(3, 4))},
        {"getWindowSize", geometry->getWindowSize(), dummy.getWindowSize()},
        {"generateList", geometry->generateList(), dummy.generateList()},
        {"generateTexture", geometry->generateTexture(), dummy.generateTexture()},
        {"generateBuffer", geometry->generateBuffer(), dummy.generateBuffer()},
        {"getUniformLocation", geometry->getUniformLocation(nullptr, "u"), dummy.getUniformLocation(nullptr, "u")},
        {"newQuadric", geometry->newQuadric() == nullptr, dummy.newQuadric() == nullptr},
        {"renderCube", geometry->renderCube(DVect3(), DVect3(1, 1, 1), 9), dummy.renderCube(DVect3(), DVect3(1, 1, 1), 9)},
        {"pushMatrix", geometry->pushMatrix(), dummy.pushMatrix()},
    };
    // Row for row the same order as the answers, with the export target first and the dummy
    // second. The loop below is bounded by the answers alone, so a row added there needs one here
    // too. The cube row gives back 9, the last argument of the call.
    const QVariant expected[][2] = {
        {1u, 0u}, {40u, 40u}, {40u, 40u}, {false, true}, {false, true},
        {QColor(Qt::white), QColor(Qt::black)}, {QColor(Qt::black), QColor(Qt::black)},
        {QPoint(), QPoint()}, {QSize(1024, 768), QSize(1024, 768)}, {1u, 0u}, {1u, 0u}, {1u, 0u},
        {1, 0}, {true, true}, {9u, 9u}, {true, true},
    };
    for (size_t i = 0; i < std::size(answers); ++i) {
        EXPECT_EQ(answers[i].geometry, expected[i][0]) << answers[i].what;
        EXPECT_EQ(answers[i].dummy, expected[i][1]) << answers[i].what;
    }
    EXPECT_EQ(geometry->getWidget(), nullptr);
    // Asserted because the next line uses the widget.
    ASSERT_NE(dummy.getWidget(), nullptr);
    EXPECT_EQ(dummy.getWidget()->size(), QSize(1024, 768));
    EXPECT_EQ(dummy.getIView(), view);
    EXPECT_EQ(dummy.getModelExtent(), extent);
    // The dummy records nothing from a drawing pass.
    const std::vector<float> v = twelve();
    dummy.setVertexPointer(3, v.data(), 12, 0);
    dummy.drawArray(RenderTarget::TrianglesObject, 12, nullptr);
    dummy.finish();
    // The export target is still alive and was not finished, so it has logged neither a start nor
    // a destroy, and any entry would have come from the dummy.
    EXPECT_TRUE(geometry_.log_.isEmpty());
}

TEST_F(RenderTargetGeometryTest, WarningDialogTurnsTheWarningOffHoweverItCloses)
{
    GlobalPlotPageProperties properties(nullptr, false);
    // The dialog is given nothing but a null parent, so it has to reach the setting through this
    // global pointer; without it the cases below would prove nothing.
    ASSERT_EQ(GlobalPlotPageProperties::global_, &properties);
    enum Close { Accept, Reject, CloseEvent };
    const struct {
        bool check;
        Close close;
        // The opposite of `check` in each row: the way of closing makes no difference, so a ticked
        // box counts even after Reject.
        bool warningAfter;
    } cases[] = {
        {false, Accept, true}, {true, Accept, false}, {true, Reject, false},
        {true, CloseEvent, false}, {false, CloseEvent, true},
    };
    for (const auto& c : cases) {
        // Switched on again for each row, since an earlier row may have turned it off.
        properties.setDXFWarning(true);
        {
            // Lives in an inner block because the setting is written when the dialog is destroyed,
            // and the last check has to come after that.
            DXFWarningDialog dialog(nullptr);
            EXPECT_TRUE(dialog.isModal());
            auto* label = dialog.findChild<QLabel*>();
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->text(),
                      QStringLiteral("WARNING:\n\tThe DXF file generated will not match exactly what you "
                                     "see in the view.\n\tMany rendering features are not supported in "
                                     "the DXF format.\n\tUnsupported features include:\n\t\t- specified "
                                     "colors and contours.\n\t\t- transparency.\n\t\t- text.\n\t\t- the "
                                     "legend.\n\t\t- and many others."));
            auto* box = dialog.findChild<QCheckBox*>();
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->text(), QStringLiteral("Do not show this again"));
            EXPECT_FALSE(box->isChecked());
            auto* ok = dialog.findChild<QPushButton*>();
            ASSERT_NE(ok, nullptr);
            EXPECT_EQ(ok->text(), QStringLiteral("&OK"));
            // Shown with show() and not exec(), so the clicks below run straight on without a
            // nested event loop.
            dialog.show();
            if (c.check)
                box->click();
            if (c.close == Accept)
                ok->click();
            else if (c.close == Reject)
                dialog.reject();
            else
                dialog.close();
            EXPECT_FALSE(dialog.isVisible());
            // OK alone gives Accepted; closing the window ends in Rejected, as reject() does.
            EXPECT_EQ(dialog.result(), c.close == Accept ? QDialog::Accepted : QDialog::Rejected);
            EXPECT_TRUE(properties.getDXFWarning()); // not before the dialog goes
        }
        EXPECT_EQ(properties.getDXFWarning(), c.warningAfter) << c.check << " " << int(c.close);
    }
}

} // namespace
