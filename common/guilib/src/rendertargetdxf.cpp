// The DXF export target and its warning.
#include "guilib/src/rendertargetdxf.h"

#include "guilib/src/globalplotpageproperties.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace kelvorxd {

// The base constructor looks up the filter for the keyword and throws when the engine, the
// geometry interface or the filter is not available, so no object exists without a filter.
RenderTargetDXF::RenderTargetDXF(const QString& fileName, IView* view, const DExtent& extent)
    : RenderTargetGeometry(QStringLiteral("dxf"), fileName, view, extent)
{
}

// Ticking the box only sets turnOff_; the global setting is written in the destructor, so a box
// ticked and cleared again changes nothing.
DXFWarningDialog::DXFWarningDialog(QWidget* parent) : QDialog(parent)
{
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    const QStringList lines = {
        QStringLiteral("WARNING:"),
        QStringLiteral("\tThe DXF file generated will not match exactly what you see in the view."),
        QStringLiteral("\tMany rendering features are not supported in the DXF format."),
        QStringLiteral("\tUnsupported features include:"),
        QStringLiteral("\t\t- specified colors and contours."),
        QStringLiteral("\t\t- transparency."),
        QStringLiteral("\t\t- text."),
        QStringLiteral("\t\t- the legend."),
        QStringLiteral("\t\t- and many others."),
    };
    layout->addWidget(new QLabel(lines.join(QChar('\n')), this));
    auto* row = new QHBoxLayout;
    auto* check = new QCheckBox(QStringLiteral("Do not show this again"), this);
    row->addWidget(check);
    row->addStretch();
    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    row->addWidget(ok);
    layout->addLayout(row);
    connect(check, &QCheckBox::toggled, this, &DXFWarningDialog::turnOff);
    // OK is connected to accept, which closes the dialog whatever the state of the box.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

// Can only switch the warning off, never on, and skips the write when the global properties object
// is absent.
DXFWarningDialog::~DXFWarningDialog()
{
    if (turnOff_ && GlobalPlotPageProperties::global_)
        GlobalPlotPageProperties::global_->setDXFWarning(false);
}

void DXFWarningDialog::turnOff(bool on)
{
    turnOff_ = on;
}

} // namespace kelvorxd
