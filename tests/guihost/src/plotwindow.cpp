/*
 * Builds a shown, tiled window around a real plot module and tears it down in a fixed order,
 * module first, then window.
 */
#include "guihost/src/plotwindow.h"

#include "guilib/src/plotmodule.h"
#include "guilib/src/terminalmodule.h"

#include <QtCore/QCoreApplication>

namespace kelvorxd::test {

PlotWindow::PlotWindow()
    : window(std::make_unique<TestMainWindow>(nullptr, TestMainWindow::Workspace::tiled)),
      terminal(new kelvorxd::TerminalModule()), module(new kelvorxd::PlotModule())
{
    window->registerModule(terminal);
    window->registerModule(module);
    module->initialize(window.get());
    window->resize(1000, 700);
    window->show();
    QCoreApplication::processEvents();
}

PlotWindow::~PlotWindow()
{
    // The QPointer reads null if the module is already gone, making this a no-op.
    delete module.data();
    window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace kelvorxd::test
