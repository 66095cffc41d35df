// MainWindowZUZ: the product's main window.
#pragma once

#include "guilib/src/kelvormainwindow.h"

namespace kelvorxd {

class MainWindowZUZ : public FullMainWindow {
    Q_OBJECT
public:
    explicit MainWindowZUZ(QWidget* parent = nullptr) : FullMainWindow(parent) {}

protected:
    void initialize() override;
};

} // namespace kelvorxd
