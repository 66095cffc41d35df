// ConsoleTabsPage: a page shown as a tab of the main window's console tab area (the console,
// the State Record, listings, the scripting globals). It is no tile page: its window tools are
// only a spacer before the page's own actions, without selector, Split or close.
#pragma once

#include "guilib/src/page.h"

namespace kelvorxd {

class ConsoleTabsPage : public Page {
    Q_OBJECT
public:
    explicit ConsoleTabsPage(QWidget* parent);

    void fillToolbarWithWindowTools() override;
};

} // namespace kelvorxd
