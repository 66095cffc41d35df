// The geometry export target.
#include "guilib/src/rendertargetgeometry.h"

#include "guiengine/src/claimprogram.h"
#include "kernel/interface/igeometry.h"
#include "kernel/interface/igeomimportexport.h"
#include "kernel/interface/iprogram.h"

#include "base/src/baseexception.h"
#include "utility/src/farray.h"

#include <algorithm>
#include <cstring>

namespace kelvorxd {

namespace {

// Components a vertex is recorded with in this build.
constexpr int recordedDim = KELVOR_DIM;

} // namespace

// Vertices are packed with dim_ floats each, and missing components read as 0: with dim_ 2, vertex
// 3 takes floats 6 and 7 and z is 0. The index must be below length_.
DVect3 RenderTargetGeometry::Entity::vertex(uint64_t i) const
{
    const float* v = data_.data() + i * dim_;
    return DVect3(v[0], dim_ > 1 ? v[1] : 0.0f, dim_ > 2 ? v[2] : 0.0f);
}

// The engine claim is held for this constructor only and is needed before the geometry interface
// can be looked up. Each missing piece throws, and then the destructor does not run.
RenderTargetGeometry::RenderTargetGeometry(const QString& keyword, const QString& fileName,
                                           IView* view, const DExtent& extent)
    : view_(view), extent_(extent)
{
    ClaimProgram claim(4294967295u);
    if (!claim)
        throw Exception("Unable to export geometry files at this time.   The engine is not available.");
    auto* geometry = kelvor::findInterface<IGeometry>(claim.program());
    if (!geometry)
        throw Exception("Unable to export geometry files at this time.   The geometry interface is not available.");
    exportFilter_ = geometry->matchImportExport(keyword);
    if (!exportFilter_)
        throw Exception("Unable to export %1 files, a matching export filter was not found.", keyword);
    // The layer for whatever is drawn before the first setLabel.
    layerName_ = QStringLiteral("Default");
    fileName_ = fileName;
}

RenderTargetGeometry::~RenderTargetGeometry()
{
    // No null check is needed: a constructor that finds no filter throws, so a finished object has
    // one.
    exportFilter_->destroy();
}

uint32_t RenderTargetGeometry::storeBuffer(const void*, uint64_t) { return 1; }
// These record nothing for the export; geometry enters the layers through drawArray.
uint32_t RenderTargetGeometry::renderVectorsAsArrows(const RenderRecord& r) { return r.pick_; }
uint32_t RenderTargetGeometry::renderVectorsAsDisks(const RenderRecord& r) { return r.pick_; }
uint32_t RenderTargetGeometry::renderVectorsAsLines(const RenderRecord& r) { return r.pick_; }
uint32_t RenderTargetGeometry::renderScalarsAsMarks(const RenderRecord& r) { return r.pick_; }
uint32_t RenderTargetGeometry::renderCylinders(const RenderRecord& r) { return r.pick_; }
uint32_t RenderTargetGeometry::renderSpheres(const RenderRecord& r) { return r.pick_; }
uint32_t RenderTargetGeometry::renderDisks(const RenderRecord& r) { return r.pick_; }
uint32_t RenderTargetGeometry::renderRoundedTriangles(const RenderRecord& r) { return r.pick_; }
QPoint RenderTargetGeometry::windowToViewport(const QPoint&) const { return QPoint(); }
uint32_t RenderTargetGeometry::getUniformBlockIndex(Shader*, const char*) { return 1; }
int RenderTargetGeometry::getUniformLocation(Shader*, const char*) { return 1; }
uint32_t RenderTargetGeometry::renderCube(const DVect3&, const DVect3&, uint32_t pick) { return pick; }

void RenderTargetGeometry::setLabel(const QString& label)
{
    layerName_ = label;
}

// Ids start at 1, so 0 can mean that no buffer is bound; 0 and ids beyond the last one give null.
std::vector<char>* RenderTargetGeometry::buffer(uint32_t id)
{
    return id && id <= buffers_.size() ? &buffers_[id - 1] : nullptr;
}

uint32_t RenderTargetGeometry::generateBuffer()
{
    buffers_.emplace_back();
    return uint32_t(buffers_.size());
}

void RenderTargetGeometry::deleteBuffer(uint32_t id)
{
    // Swapping with an empty vector frees the memory but keeps the slot, so the ids of other
    // buffers stay valid and this one is not handed out again.
    if (std::vector<char>* b = buffer(id))
        std::vector<char>().swap(*b);
}

// Works on the bound buffer and does nothing without one. Null data empties the buffer, whatever
// the size.
void RenderTargetGeometry::setBufferData(uint64_t size, const void* data)
{
    std::vector<char>* b = buffer(boundBuffer_);
    if (!b)
        return;
    const auto* bytes = static_cast<const char*>(data);
    if (bytes)
        b->assign(bytes, bytes + size);
    else
        b->clear();
}

// Count is in vertices and stride in bytes, 0 meaning tightly packed. With null data the bound
// buffer is the source, but only if it already holds bytes, so setBufferData has to come first.
void RenderTargetGeometry::setVertexPointer(int dimension, const float* data, uint64_t count,
                                            uint32_t stride)
{
    vertexDim_ = uint8_t(std::clamp(dimension, 0, 255));
    vertexPtr_ = data;
    vertexSize_ = count;
    vertexStride_ = stride;
    vertexBuffer_ = 0;
    if (!data) {
        std::vector<char>* b = buffer(boundBuffer_);
        if (b && !b->empty()) {
            vertexBuffer_ = boundBuffer_;
            vertexPtr_ = reinterpret_cast<const float*>(b->data());
        }
    }
}

// Copies the vertices at once into an entity of the current layer, so the caller's memory may
// change or go after the call.
void RenderTargetGeometry::drawArray(Object object, uint64_t count, const std::vector<uint64_t>* ends)
{
    const char* base = reinterpret_cast<const char*>(vertexPtr_);
    uint64_t available = vertexSize_;
    const uint64_t width = uint64_t(vertexDim_) * sizeof(float);
    const uint64_t step = vertexStride_ ? vertexStride_ : width;
    if (vertexBuffer_) {
        // The buffer's data now (it may have been set again or deleted since).
        const std::vector<char>* b = buffer(vertexBuffer_);
        base = b && !b->empty() ? b->data() : nullptr;
        const uint64_t bytes = b ? b->size() : 0;
        // The last vertex needs only its width, not a whole step: 28 bytes with width 12 and step
        // 16 hold (28 - 12) / 16 + 1 = 2 vertices.
        available = std::min(available, bytes >= width ? (bytes - width) / step + 1 : 0);
    }
    if (!base || vertexDim_ == 0)
        return;
    Entity entity;
    // Components beyond recordedDim are dropped; the copy below takes the first ones and leaves
    // out the stride's padding.
    entity.dim_ = uint8_t(std::min<int>(vertexDim_, recordedDim));
    entity.object_ = object;
    entity.length_ = std::min(count, available);
    entity.data_.resize(entity.length_ * entity.dim_);
    for (uint64_t i = 0; i < entity.length_; ++i)
        std::memcpy(entity.data_.data() + i * entity.dim_, base + i * step,
                    entity.dim_ * sizeof(float));
    if (ends)
        entity.endVertices_ = *ends;
    layers_[layerName_].push_back(std::move(entity));
}

uint64_t RenderTargetGeometry::itemCount() const
{
    uint64_t count = 0;
    for (const auto& [label, entities] : layers_) {
        for (const Entity& e : entities) {
            const uint64_t n = e.length_;
            // Leftover vertices make no item: 7 vertices give 3 segments or 2 triangles. The tests
            // on n keep the unsigned subtractions from wrapping on short arrays.
            switch (e.object_) {
            case PointsObject:
            case LineLoopObject: count += n; break;
            case LineSegmentsObject: count += n / 2; break;
            case LineStripObject: count += n ? n - 1 : 0; break;
            case TrianglesObject: count += n / 3; break;
            case TriangleStripObject:
            case TriangleFanObject: count += n >= 2 ? n - 2 : 0; break;
            case QuadsObject: count += n / 4; break;
            case QuadStripObject: count += n >= 2 ? (n - 2) / 2 : 0; break;
            case PolygonObject: count += e.endVertices_.size(); break;
            }
        }
    }
    return count;
}

// To be called once the drawing is done; the destructor does not write the file. exportStart comes
// first and gets the item count, and each layer name is set before the entities that belong to it.
void RenderTargetGeometry::finish()
{
    if (!exportFilter_->exportStart(fileName_, itemCount(), QStringLiteral("Export from plot")))
        throw Exception("Failing to start export to file %1.  Probably an error on file creation.",
                        fileName_);
    exportFilter_->exportNodesNeeded();
    exportFilter_->exportEdgesNeeded();
    for (const auto& [label, entities] : layers_) {
        exportFilter_->setDefaultLayerName(label);
        for (const Entity& e : entities)
            exportEntity(e);
    }
}

// Vertex ids are the entity's base plus the index, so lines that meet at a recorded vertex name
// the same id.
void RenderTargetGeometry::exportEntity(const Entity& e)
{
    const uint64_t n = e.length_;
    const uint64_t vb = e.vertexIDBase_;
    const uint64_t eb = e.edgeIDBase_;
    // The parts of the end list, each [s, e), clipped to the vertices recorded.
    auto parts = [&](auto&& each) {
        // With ends 3 and 7 on 6 vertices the parts are [0, 3) and [3, 6). An end below the
        // previous one gives an empty part.
        uint64_t s = 0;
        for (uint64_t end : e.endVertices_) {
            end = std::min(end, n);
            each(s, std::max(s, end));
            s = std::max(s, end);
        }
    };
    auto polygon = [&](uint64_t s, uint64_t end) {
        kelvor::FArray<DVect3, 32> vertices;
        kelvor::FArray<quint64, 32> vertexIds;
        kelvor::FArray<quint64, 32> edgeIds;
        for (uint64_t v = s; v < end; ++v) {
            vertices.push_back(e.vertex(v));
            vertexIds.push_back(vb + v);
            edgeIds.push_back(eb + v);
        }
        exportFilter_->exportPolygon(vertices, vertexIds, edgeIds, 0);
    };
    switch (e.object_) {
    case PointsObject:
        for (uint64_t i = 0; i < n; ++i)
            exportFilter_->exportPoint(e.vertex(i), vb + i);
        break;
    case LineSegmentsObject:
        // Segments are numbered by i / 2, so vertices 4 and 5 form edge eb + 2.
        for (uint64_t i = 0; i + 1 < n; i += 2)
            exportFilter_->exportLine(e.vertex(i), e.vertex(i + 1), vb + i, vb + i + 1, eb + i / 2);
        break;
    case LineLoopObject:
        parts([&](uint64_t s, uint64_t end) {
            for (uint64_t v = s; v < end; ++v) {
                const uint64_t previous = v == s ? end - 1 : v - 1;
                exportFilter_->exportLine(e.vertex(previous), e.vertex(v), vb + previous, vb + v,
                                          eb + v);
            }
        });
        break;
    case LineStripObject:
        parts([&](uint64_t s, uint64_t end) {
            // Starts at s + 1, so no line joins two parts; the edge id follows the index of the
            // line's second vertex.
            for (uint64_t v = s + 1; v < end; ++v)
                exportFilter_->exportLine(e.vertex(v - 1), e.vertex(v), vb + v - 1, vb + v, eb + v);
        });
        break;
    case TrianglesObject:
        for (uint64_t i = 0; i + 3 <= n; i += 3)
            polygon(i, i + 3);
        break;
    case QuadsObject:
        for (uint64_t i = 0; i + 4 <= n; i += 4)
            polygon(i, i + 4);
        break;
    case PolygonObject:
        parts(polygon);
        break;
    case TriangleStripObject:
    case TriangleFanObject:
    case QuadStripObject:
        break;
    }
}

} // namespace kelvorxd
