// The console-tab page.
#include "guilib/src/consoletabspage.h"

#include <QtWidgets/QToolBar>

namespace kelvorxd {

ConsoleTabsPage::ConsoleTabsPage(QWidget* parent) : Page(parent) {}

void ConsoleTabsPage::fillToolbarWithWindowTools()
{
    QToolBar* bar = getToolBar();
    if (!bar)
        return;
    auto* spacer = new QWidget(bar);
    // The expanding spacer takes the free width, so actions added after it sit at the far end;
    // call this before adding them.
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    bar->addWidget(spacer);
}

} // namespace kelvorxd
