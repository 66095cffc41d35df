// PlotWindow: the test main window with the tiled workspace, the console module (whose plot
// list is the project's) and the real plot module, initialised and shown, for the plot module's
// tests and bench.
#pragma once

#include "guihost/src/testmainwindow.h"

#include <QtCore/QPointer>

#include <memory>

namespace kelvorxd {
class PlotModule;
class TerminalModule;
} // namespace kelvorxd

namespace kelvorxd::test {

// The module goes before the window.
struct PlotWindow {
    PlotWindow();
    ~PlotWindow();
    PlotWindow(const PlotWindow&) = delete;
    PlotWindow& operator=(const PlotWindow&) = delete;

    std::unique_ptr<TestMainWindow> window;
    QPointer<kelvorxd::TerminalModule> terminal;
    QPointer<kelvorxd::PlotModule> module;
};

} // namespace kelvorxd::test
