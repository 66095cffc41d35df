// IGeometry: the geometry module's interface, registered with the program under its run-time
// type name. It makes the module's file filters.
#pragma once

#include <QtCore/QString>

namespace kelvorxd {

class IGeomImportExport;

class IGeometry {
public:
    // A new filter whose keyword equals the keyword, ignoring case (the caller releases it
    // with destroy()); null when no filter has that keyword.
    virtual IGeomImportExport* matchImportExport(const QString& keyword) = 0;

protected:
    ~IGeometry() = default;
};

} // namespace kelvorxd
