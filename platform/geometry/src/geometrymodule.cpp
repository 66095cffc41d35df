// The geometry module: the module "geometry" that the kernel loads at start-up. It registers
// the engine's geometry interface (IGeometry) with the program, through which the program's
// export targets find the module's file filters; the export side needs no running kernel.
#include "geometry/src/dxffilter.h"

#include "kernel/interface/igeometry.h"
#include "kernel/interface/iprogram.h"
#include "module/src/module.h"

#include <QtCore/QString>

#include <typeinfo>

#ifndef GEOMETRY_KIND
#error GEOMETRY_KIND must be defined
#endif

#define GEOMETRY_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

class GeometryModule final : public kelvorxd::Module, public kelvorxd::IGeometry {
public:
    IString getName() const override { return IString("geometry"); }
    QString getPluginName() const override { return QStringLiteral("geometry"); }
    void setProgram(kelvor::IProgram* program) override
    {
        if (program)
            program->registerInterface(QString::fromLatin1(typeid(kelvorxd::IGeometry).name()),
                                       static_cast<kelvorxd::IGeometry*>(this), false);
    }
    void destroy() override { delete this; }

    kelvorxd::IGeomImportExport* matchImportExport(const QString& keyword) override
    {
        if (keyword.compare(QLatin1String("dxf"), Qt::CaseInsensitive) == 0)
            return new geometry::DxfFilter;
        return nullptr;
    }

private:
    ~GeometryModule() override = default;
};

} // namespace

GEOMETRY_EXPORT const char* getName()
{
    return GEOMETRY_KIND;
}

GEOMETRY_EXPORT int getMajorVersion()
{
    return 9;
}

GEOMETRY_EXPORT int getMinorVersion()
{
    return 1;
}

GEOMETRY_EXPORT void* createInstance()
{
    return static_cast<kelvorxd::Module*>(new GeometryModule);
}
