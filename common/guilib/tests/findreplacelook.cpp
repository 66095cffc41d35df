// The find and replace window on its Replace tab over a docked editor page, for a look under a
// real display (xvfb-run -a ./findreplace_look<dim> shot.png): both fields with a history, the
// options, and the status line after a count. The screen is grabbed after a second.
#include "guihost/src/testmainwindow.h"

#include "guilib/src/datatextedit.h"
#include "guilib/src/editormodule.h"
#include "guilib/src/editorpage.h"
#include "guilib/src/findreplacedialog.h"
#include "guilib/src/kelvorapplication.h"

#include "shared/tests/testsettings.h"

#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QScreen>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabBar>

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
    kelvorxd::test::TestMainWindow window;
    kelvorxd::EditorModule module;
    QTemporaryDir dir;
    auto* page = new kelvorxd::EditorPage(module.info_, dir.filePath(QStringLiteral("look.dat")));
    page->setText(QStringLiteral("; a small model run\n"
                                 "model new\n"
                                 "zone create brick size 10 10 10\n"
                                 "zone property bulk 1.5e8 shear 1e8\n"
                                 "zone property density 2000\n"
                                 "model solve ratio-local 1e-5\n"));
    page->styleAll();
    window.addPage(page);
    window.resize(900, 600);
    window.show();
    page->setActive(true);
    kelvorxd::FindReplaceDialog* dialog = module.getFindReplaceDialog();
    dialog->findComboBox()->addEntry("bulk");
    dialog->findComboBox()->addEntry("zone property");
    dialog->replaceComboBox()->addEntry("zone initialize");
    dialog->tabBar()->setCurrentIndex(kelvorxd::FindReplaceDialog::Replace);
    dialog->show();
    QTimer::singleShot(300, [&] {
        dialog->move(window.mapToGlobal(QPoint(window.width() / 3, window.height() / 3)));
        dialog->countButton_->click();
    });
    QTimer::singleShot(1000, [&] {
        QScreen* screen = QGuiApplication::primaryScreen();
        const bool ok = screen->grabWindow(0).save(QString::fromLocal8Bit(argv[1]));
        std::printf("%s %s (%s)\n", ok ? "wrote" : "could not write", argv[1],
                    dialog->status().toUtf8().constData());
        app.quit();
    });
    return app.exec();
}
