// DxfFilter: the geometry module's "dxf" export filter. It writes an ASCII DXF R12 file: a
// HEADER section ($ACADVER AC1009, $EXTMIN and $EXTMAX of what was exported), a TABLES section
// with one LAYER entry per layer used, and an ENTITIES section. A point is a POINT, a line a
// LINE, a polygon of three or four vertices a 3DFACE (a triangle repeats its third vertex), a
// larger polygon a closed 3D POLYLINE with its VERTEX entities and SEQEND, a polygon of two
// vertices a LINE, of one a POINT, of none nothing. Every entity goes on the layer named last
// ("0" before any name); ids, the item count and the title are not written. Coordinates have
// 17 significant digits.
//
// The entities go to a temporary file while they come; exportEnd (or destroy() without it)
// writes the header and the tables, copies the entities and commits the file, so a failed
// export never leaves a half-written file under the name.
#pragma once

#include "kernel/interface/igeomimportexport.h"

#include <QtCore/QSaveFile>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryFile>

#include <array>
#include <memory>
#include <string>

namespace geometry {

class DxfFilter final : public kelvorxd::IGeomImportExport {
public:
    DxfFilter() = default;

    bool exportStart(const QString& fileName, quint64 itemCount, const QString& title) override;
    bool exportNodesNeeded() const override { return false; }
    bool exportEdgesNeeded() const override { return false; }
    void setDefaultLayerName(const QString& name) override;
    void exportPoint(const DVect3& p, quint64 id) override;
    void exportLine(const DVect3& a, const DVect3& b, quint64 idA, quint64 idB,
                    quint64 edgeId) override;
    void exportPolygon(const kelvor::FArray<DVect3, 32>& vertices,
                       const kelvor::FArray<quint64, 32>& vertexIds,
                       const kelvor::FArray<quint64, 32>& edgeIds, quint32 flags) override;
    void exportEnd() override;
    void destroy() override;

    // The layer name as written: letters, digits, "$", "-" and "_" kept, every other
    // character "_", at most 31 characters; "0" for an empty name.
    static QString layerName(const QString& name);

private:
    ~DxfFilter() = default;

    bool open() const { return body_ != nullptr; }
    void entity(const char* kind);
    void point(int code, const DVect3& p);
    void group(int code, const char* value);
    void flushBody();

    std::unique_ptr<QSaveFile> file_;
    std::unique_ptr<QTemporaryFile> body_;
    std::string buffer_; // entity text not yet written to body_
    std::string layer_ = "0";
    QStringList layers_; // in order of first use
    std::array<double, 3> lower_{};
    std::array<double, 3> upper_{};
    bool any_ = false;
};

} // namespace geometry
