// RenderTargetGeometry: a render target that draws nothing and records the vertex arrays that
// plot items hand over, grouped by the label set before them; finish() writes them through one
// of the geometry module's export filters, each label as a layer, labels in QString order.
// Only setVertexPointer with drawArray (and the emulated buffers behind them) is recorded:
// vertices drawn one at a time, text, quadrics and the instanced renders are not exported.
//
// drawArray copies the vertices it records (read with the recorded dimension and stride, as
// OpenGL reads them) and the end list, and setBufferData copies the buffer's data, so a caller
// may reuse or free its arrays at once. The two-dimensional build records two floats a vertex
// and hands points with z = 0 to the filter.
//
// A target serves one export: made, drawn into once, finish(), destroyed (through its own
// type; the destructor releases the filter).
#pragma once

#include "viewframe/src/rendertarget.h"

#include <QtCore/QString>

#include <cstdint>
#include <map>
#include <vector>

namespace kelvorxd {

class IGeomImportExport;

class RenderTargetGeometry : public RenderTarget {
public:
    // One recorded drawArray call. data_ holds the vertices, dim_ floats each.
    class Entity {
    public:
        uint8_t dim_ = 3;
        std::vector<float> data_;
        Object object_ = PointsObject;
        uint64_t length_ = 0;
        std::vector<uint64_t> endVertices_;
        uint64_t vertexIDBase_ = 0;
        uint64_t edgeIDBase_ = 0;

        // Vertex i as three doubles (z = 0 for two components).
        DVect3 vertex(uint64_t i) const;
    };

    // Binds the export filter of the keyword; throws Exception when the engine, its geometry
    // interface or a matching filter is missing.
    RenderTargetGeometry(const QString& keyword, const QString& fileName, IView* view,
                         const DExtent& extent);
    virtual ~RenderTargetGeometry();

    uint32_t storeBuffer(const void* data, uint64_t size) override;
    uint32_t renderVectorsAsArrows(const RenderRecord& record) override;
    uint32_t renderVectorsAsDisks(const RenderRecord& record) override;
    uint32_t renderVectorsAsLines(const RenderRecord& record) override;
    uint32_t renderScalarsAsMarks(const RenderRecord& record) override;
    uint32_t renderCylinders(const RenderRecord& record) override;
    uint32_t renderSpheres(const RenderRecord& record) override;
    uint32_t renderDisks(const RenderRecord& record) override;
    uint32_t renderRoundedTriangles(const RenderRecord& record) override;
    QPoint windowToViewport(const QPoint& pixel) const override;
    using RenderTarget::windowToViewport;
    IView* getIView() const override { return view_; }
    DExtent getModelExtent() const override { return extent_; }
    void setLabel(const QString& label) override;
    void finish() override;
    uint32_t generateList() override { return 1; }
    uint32_t generateTexture() override { return 1; }
    void setVertexPointer(int dimension, const float* data, uint64_t count, uint32_t stride) override;
    void drawArray(Object object, uint64_t count, const std::vector<uint64_t>* ends) override;
    uint32_t generateBuffer() override;
    void deleteBuffer(uint32_t id) override;
    void bindBuffer(uint32_t id) override { boundBuffer_ = id; }
    void setBufferData(uint64_t size, const void* data) override;
    uint32_t getUniformBlockIndex(Shader* shader, const char* name) override;
    int getUniformLocation(Shader* shader, const char* name) override;
    Quadric* newQuadric() override { return nullptr; }
    void drawCylinder(Quadric*, double, double, double, int, int) override {}
    void drawDisk(Quadric*, double, double, int, int) override {}
    void drawPartialDisk(Quadric*, double, double, int, int, double, double) override {}
    void drawSphere(Quadric*, double, int, int) override {}
    void drawArc(Quadric*, double, double, double, int) override {}
    void renderControlPoint(const QPoint&, int, bool) override {}
    void renderOutline(const QColor&, float) override {}
    uint32_t renderCube(const DVect3& lower, const DVect3& upper, uint32_t pick) override;
    void renderRectangle(const QPoint&, const QPoint&) override {}
    void renderRectangleOutline(const QPoint&, const QPoint&) override {}

private:
    // The number of items finish() announces to the filter.
    uint64_t itemCount() const;
    // The buffer of an id, null for 0 and ids beyond the list.
    std::vector<char>* buffer(uint32_t id);
    void exportEntity(const Entity& entity);

    IView* view_ = nullptr;
    DExtent extent_ = DExtent::nothing();
    IGeomImportExport* exportFilter_ = nullptr;
    std::vector<std::vector<char>> buffers_; // id n is entry n - 1; each holds its own copy
    uint32_t boundBuffer_ = 0;
    uint8_t vertexDim_ = 3;
    const float* vertexPtr_ = nullptr;
    uint64_t vertexSize_ = 0;
    uint32_t vertexStride_ = 0;
    std::map<QString, std::vector<Entity>> layers_;
    QString layerName_;
    QString fileName_;
    // The buffer whose data the vertex pointer stands for (0: vertexPtr_ is the caller's).
    uint32_t vertexBuffer_ = 0;
};

} // namespace kelvorxd
