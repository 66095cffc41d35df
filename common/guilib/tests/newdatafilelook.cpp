// The new-data-file dialog with a message, over the test main window, for a look under a real
// display (xvfb-run -a ./newdatafile_look<dim> shot.png): the offered name, the filters and the
// message in its own column right of the dialog's controls. The screen is grabbed after a
// second and the dialog cancelled.
#include "guihost/src/testmainwindow.h"

#include "guilib/src/editormodule.h"
#include "guilib/src/kelvorapplication.h"
#include "viewgrund/src/currentdirectory.h"
#include "viewgrund/src/kelvorfiledialog.h"

#include "shared/tests/testsettings.h"

#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QScreen>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <file.png>\n", argv[0]);
        return 2;
    }
    shared::test::SettingsRedirect settings;
    kelvorxd::KelvorApplication app(argc, argv);
    app.setPeriodicInterval(0);
    QTemporaryDir dir;
    kelvor::setCurrentDirectory(dir.path());
    kelvorxd::test::TestMainWindow window;
    kelvorxd::EditorModule module;
    window.resize(900, 600);
    window.show();
    kelvor::KelvorFileDialog::setScript([&](kelvor::KelvorFileDialog* d) {
        QTimer::singleShot(1000, d, [&, d] {
            QScreen* screen = QGuiApplication::primaryScreen();
            const bool ok = screen->grabWindow(0).save(QString::fromLocal8Bit(argv[1]));
            std::printf("%s %s\n", ok ? "wrote" : "could not write", argv[1]);
            d->reject();
        });
    });
    QTimer::singleShot(200, [&] {
        module.newDataFile(QString(), QStringLiteral("The project has no master file yet.\n"
                                                     "Name the new file \"master\" followed by\n"
                                                     "anything to make it one."));
        app.quit();
    });
    return app.exec();
}
