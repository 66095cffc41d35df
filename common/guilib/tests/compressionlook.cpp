// The console module's compression box under a real display, while the fake engine works
// through three files in the GUI thread and reports its progress, grabbed to a PNG halfway for
// a look (not a test): xvfb-run -a tests/compression_look3d <folder> writes compression.png.
#include "guilib/src/terminalmodule.h"

#include "guihost/src/fakeprogram.h"
#include "guihost/src/testmainwindow.h"

#include "guilib/src/kelvorapplication.h"
#include "guiengine/src/guiprogram.h"
#include "shared/src/settings.h"
#include "shared/tests/testsettings.h"

#include <QtCore/QDir>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>

using namespace kelvorxd;

int main(int argc, char** argv)
{
    shared::test::SettingsRedirect settings;
    shared::Settings::useApplication(KELVOR_ENGINE_KEY);
    KelvorApplication app(argc, argv);
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath());
    test::FakeProgram program;
    GuiProgram::global_->setProgram(&program);
    auto* window = new test::TestMainWindow;
    window->resize(900, 600);
    window->show();
    TerminalModule module;
    module.initialize(window);
    // The engine: three files, each in steps of 15 %, without returning to the event loop.
    program.kernel().onCompress_ = [&](const QStringList& files, bool) {
        for (int file = 0; file < files.size(); ++file) {
            program.kernel().compressingFileIndex(file);
            for (int percent = 0; percent <= 100; percent += 15) {
                program.kernel().compressingFileProgress(percent);
                QThread::msleep(40);
                if (file == 1 && percent == 45) {
                    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                    if (QScreen* screen = QGuiApplication::primaryScreen())
                        screen->grabWindow(0).save(out.filePath("compression.png"), "PNG");
                }
            }
        }
    };
    QTimer::singleShot(300, [&] {
        module.onCompressionRequested({"/p/a.sav", "/p/b.sav", "/p/c.sav"});
        QCoreApplication::quit();
    });
    const int status = app.exec();
    GuiProgram::global_->setProgram(nullptr);
    delete window;
    return status;
}
