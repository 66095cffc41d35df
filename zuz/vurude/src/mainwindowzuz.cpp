// The product's main window.
#include "vurude/src/mainwindowzuz.h"

namespace kelvorxd {

void MainWindowZUZ::initialize()
{
    FullMainWindow::initialize();
}

} // namespace kelvorxd
