// The application base.
#include "viewgrund/src/application.h"

#include "viewgrund/src/mainwindow.h"

namespace kelvor {

Application* Application::global_ = nullptr;
QString Application::autoTestLogFileName_ = QStringLiteral("testCommandError.txt");

Application::Application(int& argc, char** argv) : QApplication(argc, argv)
{
    global_ = this;
    connect(this, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) {
                if (state == Qt::ApplicationActive)
                    Q_EMIT applicationActivated();
            });
}

Application::~Application()
{
    if (global_ == this)
        global_ = nullptr;
}

QWidget* Application::getCenterWidget()
{
    return MainWindow::global_;
}

QString Application::getDialogTitle()
{
    return QCoreApplication::applicationName();
}

QString Application::getApplicationDir()
{
    return QCoreApplication::applicationDirPath();
}

} // namespace kelvor
