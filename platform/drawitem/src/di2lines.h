// The line display items. DI2LinesBase keeps vertices (each with a value) in pieces: addVertex
// appends to the current piece and markObject ends it (a piece of no vertex is not made), so
// each piece takes one pick. The pieces are drawn as one vertex array of line strips (pieces of
// one vertex as one array of points) with the line attribute's width and style; vertices added
// after the last markObject are not drawn until it comes. DI2Lines colours each piece with the
// colour map's entry of its colour index; DI2LineContoursVertex colours along each piece by the
// vertex values through the contour ramp.
//
// Words: "line ..." the line attribute's; DI2Lines "color-list ..." the colour map's;
// DI2LineContoursVertex "ramp s".
#pragma once

#include "drawitem/src/contourramp.h"
#include "drawitem/src/displayitem2.h"

#include "viewframe/src/attcolormap.h"
#include "viewframe/src/attline.h"

#include <QtCore/QPoint>

namespace kelvorxd {

class DI2LinesBase : public DisplayItem2 {
    Q_OBJECT
public:
    explicit DI2LinesBase(QObject* parent = nullptr);
    ~DI2LinesBase() override;

    void addVertex(const DVect& pos, double value = 0.0);
    // Ends the current piece with its colour index and the owner's flags; closed joins its
    // last vertex to its first.
    void markObject(int colourIndex, int flags = 0, bool closed = false);
    size_t getPieceCount() const { return pieces_.size(); }
    // The vertices of a piece, as indices into the vertex list (empty outside the pieces).
    std::pair<size_t, size_t> getPieceVertices(size_t piece) const;
    DVect getVertex(size_t vertex) const { return positionAt(vertices_, vertex); }
    double getVertexValue(size_t vertex) const { return vertex < values_.size() ? double(values_[vertex]) : 0.0; }
    int getColorIndex(size_t piece) const { return piece < pieces_.size() ? pieces_[piece].colour_ : -1; }
    int getFlags(size_t piece) const { return piece < pieces_.size() ? pieces_[piece].flags_ : 0; }

    // The piece under a window point (the first pick within radius pixels), -1 when none.
    int getObjectNumber(RenderTarget* target, const QPoint& point, int radius, bool first) const;
    // The point of the piece nearest to the pick ray through the window point (in two
    // dimensions, nearest to the point itself); (0,0,0) outside the pieces.
    DVect getIntersection(RenderTarget* target, const QPoint& point, int piece) const;

    AttLine& getAttLine() { return line_; }
    const AttLine& getAttLine() const { return line_; }

    void clear() override;
    uint32_t render(RenderTarget* target, int alpha, uint32_t firstPick) override;
    DExtent getExtent() const override;
    uint32_t getPickCount() const override { return uint32_t(pieces_.size()); }
    PickObject getPickObject(uint32_t localPick) const override;
    bool modify(const kelvor::IParse& parse) override;
    QStringList getCommandSwitches() const override;
    QList<QWidget*> addControls(QWidget* parent) override;
    void save(kelvor::Archive2& archive) const override;
    bool restore(kelvor::Archive2& archive, uint64_t label) override;

protected:
    struct Piece {
        size_t begin_ = 0;
        size_t end_ = 0;
        int colour_ = 0;
        int flags_ = 0;
    };
    // The colour of each drawn vertex, RGBA with the alpha; vertices in the order of the
    // vertex list.
    virtual void vertexColors(std::vector<uint8_t>& rgba, int alpha) = 0;
    // The item's own words and record after those of the line.
    virtual bool modifyMore(const kelvor::IParse& parse) = 0;
    virtual QStringList switchesMore() const = 0;
    const std::vector<Piece>& pieces() const { return pieces_; }

private:
    std::vector<float> vertices_;
    std::vector<float> values_;
    std::vector<Piece> pieces_;
    size_t open_ = 0; // the first vertex of the current piece
    // Drawing arrays: the strips' part ends and each vertex's piece; the single points.
    std::vector<uint64_t> ends_;
    std::vector<uint32_t> pieceOfVertex_;
    std::vector<float> points_;
    std::vector<uint32_t> pieceOfPoint_;
    std::vector<size_t> pointVertex_;
    // The vertex colours, made again only after a change or for another alpha.
    bool coloursDirty_ = true;
    int rgbaAlpha_ = -1;
    std::vector<uint8_t> rgba_;
    std::vector<uint8_t> pointRgba_;
    PickColors stripPicks_;
    PickColors pointPicks_;
    AttLine line_;
};

class DI2Lines : public DI2LinesBase {
    Q_OBJECT
public:
    explicit DI2Lines(QObject* parent = nullptr);
    ~DI2Lines() override;
    AttColorMap& getColorMap() { return colourMap_; }
    QList<QWidget*> addControls(QWidget* parent) override;
    void renderLegend(QPainter& painter, LegendBase* legend) override;
    void save(kelvor::Archive2& archive) const override;
    bool restore(kelvor::Archive2& archive, uint64_t label) override;

protected:
    void vertexColors(std::vector<uint8_t>& rgba, int alpha) override;
    bool modifyMore(const kelvor::IParse& parse) override;
    QStringList switchesMore() const override;

private:
    AttColorMap colourMap_;
};

class DI2LineContoursVertex : public DI2LinesBase {
    Q_OBJECT
public:
    explicit DI2LineContoursVertex(QObject* parent = nullptr);
    ~DI2LineContoursVertex() override;
    ContourRamp& getContour() { return contour_; }
    // The value interpolated along the piece at its point nearest to point; a piece of one
    // vertex gives that vertex's value, and 0 outside the pieces.
    double getContourValue(int piece, const DVect& point) const;
    void renderLegend(QPainter& painter, LegendBase* legend) override;
    void save(kelvor::Archive2& archive) const override;
    bool restore(kelvor::Archive2& archive, uint64_t label) override;

protected:
    void vertexColors(std::vector<uint8_t>& rgba, int alpha) override;
    bool modifyMore(const kelvor::IParse& parse) override;
    QStringList switchesMore() const override;

private:
    ContourRamp contour_;
};

} // namespace kelvorxd
