// The application base.
#include "viewgrund/src/application.h"

#include "viewgrund/src/mainwindow.h"

#include <QtCore/QTimer>

namespace kelvor {

// Null before the constructor has run and after the destructor, so code that may run at either end
// must check it.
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
    // Parented to the application, which deletes it.
    periodic_ = new QTimer(this);
    connect(periodic_, &QTimer::timeout, this, &Application::periodicUpdate);
    setPeriodicInterval(defaultPeriodicInterval);
}

void Application::setPeriodicInterval(int milliseconds)
{
    if (milliseconds <= 0) {
        periodic_->stop();
        // Stopping alone keeps the old interval in the timer; periodicInterval therefore also
        // checks isActive and answers 0 while stopped.
        periodic_->setInterval(0);
        return;
    }
    periodic_->start(milliseconds);
}

int Application::periodicInterval() const
{
    return periodic_->isActive() ? periodic_->interval() : 0;
}

Application::~Application()
{
    // A later instance may have taken the pointer over; clearing it unconditionally would lose
    // that one.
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
