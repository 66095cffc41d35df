// RenderTargetDXF: the geometry export target bound to the "dxf" filter; the plot page's DXF
// export builds it with the file name, the page's view and the model extent of its display.
// DXFWarningDialog: the notice the page shows after a DXF export, that the file does not hold
// everything the view shows; "Do not show this again" turns the global DXF warning off when
// the dialog goes, however it was closed.
#pragma once

#include "guilib/src/rendertargetgeometry.h"

#include <QtWidgets/QDialog>

namespace kelvorxd {

class RenderTargetDXF : public RenderTargetGeometry {
public:
    RenderTargetDXF(const QString& fileName, IView* view, const DExtent& extent);
};

class DXFWarningDialog : public QDialog {
    Q_OBJECT
public:
    explicit DXFWarningDialog(QWidget* parent);
    ~DXFWarningDialog() override;

public Q_SLOTS:
    void turnOff(bool on);

private:
    bool turnOff_ = false;
};

} // namespace kelvorxd
