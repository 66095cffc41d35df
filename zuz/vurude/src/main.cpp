// The program's entry (axkh7b379_gui in the 3D build, zorv2d900_gui in the 2D build): the
// settings store of the build, the application object with the program-side engine objects,
// the main window and its start-up steps. The return code is the one set by the program
// (start-up failure, automatic-test errors) when there is one, else the event loop's.
//
// KELVOR_SCREENSHOT=<file.png> (a test switch): about a second after start-up, the screen is
// written to the file and the open box is closed, or the program ends (asking nothing).
#include "vurude/src/mainwindowzuz.h"

#include "guiengine/src/guiprogram.h"
#include "guilib/src/kelvorapplication.h"
#include "viewshape/src/display.h"
#include "shared/src/returncode.h"
#include "shared/src/settings.h"

#include <QtCore/QTimer>
#include <QtGui/QScreen>
#include <QtWidgets/QWidget>

namespace {

void screenshotLater()
{
    const QString file = QString::fromLocal8Bit(qgetenv("KELVOR_SCREENSHOT"));
    if (file.isEmpty())
        return;
    QTimer::singleShot(1500, [file]() {
        if (QScreen* screen = QGuiApplication::primaryScreen())
            screen->grabWindow(0).save(file, "PNG");
        // The program ends without the unsaved-changes question a close would ask.
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
        else if (kelvorxd::GuiProgram* program = kelvorxd::GuiProgram::global_)
            program->requestQuit();
    });
}

} // namespace

int main(int argc, char** argv)
{
    shared::Settings::useApplication(KELVOR_ENGINE_KEY);
    // Displays share one GL context family with the compatibility profile.
    kelvorxd::Display::prepareApplication();
    int status = 0;
    {
        kelvorxd::KelvorApplication app(argc, argv);
        auto* window = new kelvorxd::MainWindowZUZ;
        QStringList arguments = QCoreApplication::arguments();
        arguments.removeFirst();
        window->start(arguments);
        screenshotLater();
        status = app.exec();
        delete window;
    }
    return kelvor::system::exitCode(status);
}
