// An editor page docked in the test main window, for a look under a real display (xvfb-run -a
// ./editorpage_look<dim> shot.png): the page's tool bar with its tile tools, a coloured data
// file, and the text's right-click menu (Execute and the document sub-menu) open over it.
// The screen is grabbed after a second.
#include "guihost/src/testmainwindow.h"

#include "guilib/src/datatextedit.h"
#include "guilib/src/editormodule.h"
#include "guilib/src/editorpage.h"
#include "guilib/src/kelvorapplication.h"

#include "shared/tests/testsettings.h"

#include <QtCore/QEventLoop>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QScreen>
#include <QtWidgets/QMenu>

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
    kelvorxd::EditorModule module;
    QTemporaryDir dir;
    kelvorxd::test::TestMainWindow window;
    auto* page = new kelvorxd::EditorPage(module.info_, dir.filePath(QStringLiteral("look.dat")));
    page->setText(QStringLiteral("; a small model run\n"
                                 "model new\n"
                                 "model title 'Run'\n"
                                 "zone create brick size 10 10 10\n"
                                 "zone property bulk 1.5e8 shear [shearMod * 0.6]\n"
                                 "define setup(a, b)\n"
                                 "    local x = math.sqrt(a^2 + b^2)\n"
                                 "    loop n (1, 10)\n"
                                 "        if x <= 5 then\n"
                                 "            s = \"text\" + string(n)\n"
                                 "        endif\n"
                                 "    endloop\n"
                                 "end\n"
                                 "[setup(1, 2)]\n"
                                 "model solve ratio-local 1e-5\n"));
    page->styleAll();
    window.addPage(page);
    window.resize(900, 600);
    window.show();
    QPoint at;
    // The menu lives while the runner runs: show it, open the document sub-menu, grab.
    kelvorxd::DataTextEdit::menuRunner_ = [&](QMenu* menu) {
        menu->popup(at);
        if (QAction* document = menu->actions().value(menu->actions().size() - 1))
            menu->setActiveAction(document);
        QEventLoop loop;
        QTimer::singleShot(1000, [&] {
            QScreen* screen = QGuiApplication::primaryScreen();
            const bool ok = screen->grabWindow(0).save(QString::fromLocal8Bit(argv[1]));
            std::printf("%s %s\n", ok ? "wrote" : "could not write", argv[1]);
            loop.quit();
        });
        loop.exec();
    };
    QTimer::singleShot(500, [&] {
        kelvorxd::DataTextEdit* edit = page->textEdit();
        at = edit->mapToGlobal(QPoint(edit->width() / 3, edit->height() / 3));
        edit->showContextMenu(at.x(), at.y());
        app.quit();
    });
    const int rc = app.exec();
    return rc;
}
