// The polygon display items. DI2PolygonsBase keeps polygons: addVertex appends to the current
// one and markObject ends it (a polygon of no vertex is not made), so each polygon takes one
// pick. A polygon is tessellated into triangles when it is ended, once (planar polygons,
// convex or concave; one of fewer than three distinct corners, or without area, gets none),
// and the triangles keep the polygon's winding. The fill is one vertex array of triangles, the
// outlines one array of line loops, drawn as the polygon attribute says (fill, outline,
// back faces culled, the outline's transparency). DI2Polygons colours each polygon with the
// colour map's entry of its colour index.
//
// Words: "polygons ..." the polygon attribute's, "cut-line ..." the line attribute of the lines
// where a cut plane crosses the polygons; DI2Polygons "color-list ..." the colour map's.
#pragma once

#include "drawitem/src/displayitem2.h"

#include "viewframe/src/attcolormap.h"
#include "viewframe/src/attributes.h"

#include <QtCore/QPoint>

#include <array>

namespace kelvorxd {

class DI2PolygonsBase : public DisplayItem2 {
    Q_OBJECT
public:
    explicit DI2PolygonsBase(QObject* parent = nullptr);
    ~DI2PolygonsBase() override;

    void addVertex(const DVect& pos);
    // Ends the current polygon with its colour index and the owner's flags; outlineOnly leaves
    // it unfilled.
    void markObject(int colourIndex, int flags = 0, bool outlineOnly = false);
    size_t getPolygonCount() const { return polygons_.size(); }
    // The corners of a polygon, as indices into the vertex list (empty outside).
    std::pair<size_t, size_t> getPolygonVertices(size_t polygon) const;
    DVect getVertex(size_t vertex) const { return positionAt(vertices_, vertex); }
    // The triangles of a polygon, as triples of vertex indices.
    std::vector<std::array<size_t, 3>> getTriangles(size_t polygon) const;
    int getColorIndex(size_t polygon) const { return polygon < polygons_.size() ? polygons_[polygon].colour_ : -1; }
    int getFlags(size_t polygon) const { return polygon < polygons_.size() ? polygons_[polygon].flags_ : 0; }

    // Where the pick ray through the window point crosses the polygon's plane (in two
    // dimensions, the point itself); the polygon's centre when the ray runs along the plane or
    // the polygon has no plane; (0,0,0) outside the polygons.
    DVect getIntersection(RenderTarget* target, const QPoint& point, int polygon) const;

    AttPolygons& getAttPolygons() { return attPolygons_; }
    AttLine& getCutLine() { return cutLine_; }

    void clear() override;
    uint32_t render(RenderTarget* target, int alpha, uint32_t firstPick) override;
    DExtent getExtent() const override;
    uint32_t getPickCount() const override { return uint32_t(polygons_.size()); }
    PickObject getPickObject(uint32_t localPick) const override;
    bool modify(const kelvor::IParse& parse) override;
    QStringList getCommandSwitches() const override;
    QList<QWidget*> addControls(QWidget* parent) override;
    void save(kelvor::Archive2& archive) const override;
    bool restore(kelvor::Archive2& archive, uint64_t label) override;

    // The triangles of a planar polygon of the points (ear clipping on its plane), as triples
    // of indices into points, in the points' winding.
    static std::vector<std::array<size_t, 3>> tessellate(const std::vector<DVect3>& points);

protected:
    struct Polygon {
        size_t begin_ = 0;
        size_t end_ = 0;
        size_t firstTriangle_ = 0; // in the triangle vertex list, a multiple of 3
        size_t endTriangle_ = 0;
        int colour_ = 0;
        int flags_ = 0;
    };
    virtual QColor polygonColor(size_t polygon) const = 0;
    virtual bool modifyMore(const kelvor::IParse& parse) = 0;
    virtual QStringList switchesMore() const = 0;

private:
    std::vector<float> vertices_;
    std::vector<Polygon> polygons_;
    size_t open_ = 0;
    // The fill: three vertices per triangle and each one's polygon; the outlines: each
    // vertex's polygon and the loops' ends.
    std::vector<float> triangles_;
    std::vector<uint32_t> polygonOfTriangleVertex_;
    std::vector<uint32_t> polygonOfVertex_;
    std::vector<uint64_t> ends_;
    std::vector<DVect3> corners_; // scratch of markObject
    bool coloursDirty_ = true;
    int rgbaAlpha_ = -1;
    std::vector<uint8_t> fillRgba_;
    std::vector<uint8_t> lineRgba_;
    PickColors fillPicks_;
    PickColors linePicks_;
    AttPolygons attPolygons_;
    AttLine cutLine_;
};

class DI2Polygons : public DI2PolygonsBase {
    Q_OBJECT
public:
    explicit DI2Polygons(QObject* parent = nullptr);
    ~DI2Polygons() override;
    AttColorMap& getColorMap() { return colourMap_; }
    QList<QWidget*> addControls(QWidget* parent) override;
    void renderLegend(QPainter& painter, LegendBase* legend) override;
    void save(kelvor::Archive2& archive) const override;
    bool restore(kelvor::Archive2& archive, uint64_t label) override;

protected:
    QColor polygonColor(size_t polygon) const override;
    bool modifyMore(const kelvor::IParse& parse) override;
    QStringList switchesMore() const override;

private:
    AttColorMap colourMap_;
};

} // namespace kelvorxd
