// The product's main window.
#include "vurude/src/mainwindowzuz.h"

#include "guilib/src/addplotitemdlg.h"

namespace kelvorxd {

void MainWindowZUZ::initialize()
{
    FullMainWindow::initialize();
    // The "Build Plot" dialog's favourites on the first start.
    AddPlotItemDlg::checkDefaultUserDefPIList({QStringLiteral("Ball Plot"), QStringLiteral("Clump Plot"),
                                               QStringLiteral("Wall Plot"), QStringLiteral("RBlocks"),
                                               QStringLiteral("Contact Plot"), QStringLiteral("Domain Plot")});
}

} // namespace kelvorxd
