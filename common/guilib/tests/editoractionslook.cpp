// The editor's actions under a real display: the Edit menu open over an active editor page
// (xvfb-run -a ./editoractions_look<dim> shot.png), or the Editor tab of the options dialog
// (xvfb-run -a ./editoractions_look<dim> shot.png options). The screen is grabbed after a
// second.
#include "guihost/src/testmainwindow.h"

#include "guilib/src/editormodule.h"
#include "guilib/src/editorpage.h"
#include "guilib/src/kelvorapplication.h"

#include "shared/tests/testsettings.h"
#include "viewgrund/src/optionsdialog.h"

#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QScreen>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <file.png> [options]\n", argv[0]);
        return 2;
    }
    const bool options = argc > 2 && std::strcmp(argv[2], "options") == 0;
    shared::test::SettingsRedirect settings;
    kelvorxd::KelvorApplication app(argc, argv);
    app.setPeriodicInterval(0);
    kelvorxd::test::TestMainWindow window;
    kelvorxd::EditorModule module;
    module.initialize(&window);
    QTemporaryDir dir;
    auto* page = new kelvorxd::EditorPage(module.info_, dir.filePath(QStringLiteral("look.dat")));
    page->setText(QStringLiteral("; a small model run\n"
                                 "model new\n"
                                 "zone create brick size 10 10 10\n"
                                 "zone property bulk 1.5e8 shear 1e8\n"
                                 "model solve ratio-local 1e-5\n"));
    page->styleAll();
    window.addPage(page);
    window.resize(900, 650);
    window.show();
    page->activate();
    module.editPageActivated(); // the module's own pages are connected to it by create()
    const auto grab = [&] {
        QScreen* screen = QGuiApplication::primaryScreen();
        const bool ok = screen->grabWindow(0).save(QString::fromLocal8Bit(argv[1]));
        std::printf("%s %s\n", ok ? "wrote" : "could not write", argv[1]);
    };
    if (options) {
        kelvor::OptionsDialog dialog(&window);
        module.optionsDialog(&dialog);
        QTimer::singleShot(1000, [&] {
            grab();
            dialog.reject();
        });
        dialog.exec();
        return 0;
    }
    QTimer::singleShot(400, [&] {
        QMenu* menu = window.getEditMenu();
        menu->popup(window.menuBar()->mapToGlobal(
            window.menuBar()->actionGeometry(menu->menuAction()).bottomLeft()));
    });
    QTimer::singleShot(1200, [&] {
        grab();
        app.quit();
    });
    return app.exec();
}
