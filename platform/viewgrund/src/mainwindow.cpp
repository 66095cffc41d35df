// The main-window base.
#include "viewgrund/src/mainwindow.h"

namespace kelvor {

MainWindow* MainWindow::global_ = nullptr;

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent)
{
    global_ = this;
}

MainWindow::~MainWindow()
{
    if (global_ == this)
        global_ = nullptr;
}

} // namespace kelvor
