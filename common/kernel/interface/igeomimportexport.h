// IGeomImportExport: one geometry file filter of the geometry module, as the program's export
// targets drive it: exportStart, then the items (points, lines and polygons, each on the layer
// named last), then destroy(), which completes and closes the file and frees the filter inside
// the module (there is no virtual destructor). exportEnd completes the file early; destroy()
// after it only frees. Points are three doubles in both builds; ids are the caller's.
#pragma once

#include "base/src/vect.h"
#include "utility/src/farray.h"

#include <QtCore/QString>
#include <QtCore/QtGlobal>

namespace kelvorxd {

class IGeomImportExport {
public:
    // False when the file cannot be created; nothing else is then written.
    virtual bool exportStart(const QString& fileName, quint64 itemCount, const QString& title) = 0;
    virtual bool exportNodesNeeded() const = 0;
    virtual bool exportEdgesNeeded() const = 0;
    // The layer of the items that follow.
    virtual void setDefaultLayerName(const QString& name) = 0;
    virtual void exportPoint(const DVect3& p, quint64 id) = 0;
    virtual void exportLine(const DVect3& a, const DVect3& b, quint64 idA, quint64 idB,
                            quint64 edgeId) = 0;
    virtual void exportPolygon(const kelvor::FArray<DVect3, 32>& vertices,
                               const kelvor::FArray<quint64, 32>& vertexIds,
                               const kelvor::FArray<quint64, 32>& edgeIds, quint32 flags) = 0;
    virtual void exportEnd() = 0;
    virtual void destroy() = 0;

protected:
    ~IGeomImportExport() = default;
};

} // namespace kelvorxd
