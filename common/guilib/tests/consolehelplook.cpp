// The inline-help popup beside the console prompt, for a look under a real display
// (xvfb-run -a ./consolehelp_look<dim> shot.png): the console in the test main window, a line
// typed at the prompt, Ctrl+Space's popup with the line's chain expanded and the last entry
// selected. The screen is grabbed to the named PNG, and the program ends.
#include "guilib/src/infopopup.h"
#include "guilib/src/infowidget.h"
#include "guilib/src/kelvorapplication.h"
#include "guilib/src/prompt.h"
#include "guilib/src/terminalpage.h"
#include "guihost/src/testmainwindow.h"

#include "shared/src/settings.h"
#include "shared/tests/testsettings.h"

#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QLineEdit>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <file.png>\n", argv[0]);
        return 2;
    }
    shared::test::SettingsRedirect settings;
    shared::Settings::useApplication(KELVOR_ENGINE_KEY);
    kelvorxd::KelvorApplication app(argc, argv);
    kelvorxd::HelpTreeContainer trees(
        QStringLiteral("mod^el\tnoop\n"
                       "    cyc^le <i>\tm/cycle.html\n"
                       "    gra^vity <v>\tm/gravity.html\n"
                       "    sol^ve\tm/solve.html\n"
                       "        cyc^les <i>\tm/solve.html#cycles\n"
                       "        rat^io <f>\tm/solve.html#ratio\n"
                       "        ela^stic onl^y\tm/solve.html#elastic\n"
                       "    tit^le <s>\tm/title.html\n"
                       "zon^e\tnoop\n"
                       "    cre^ate\tz/create.html\n"),
        QString());
    kelvorxd::test::TestMainWindow window;
    auto* page = new kelvorxd::TerminalPage(true);
    window.addPage(page);
    window.resize(1100, 800);
    window.move(0, 0);
    window.show();
    QTimer::singleShot(300, [&] {
        page->getPrompt()->lineEdit()->setText(QStringLiteral("model solve ratio"));
        page->information(false, false);
    });
    bool grabbed = false;
    QTimer::singleShot(900, [&] {
        grabbed =
            QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromLocal8Bit(argv[1]));
        app.quit();
    });
    app.exec();
    delete trees.commandModel();
    delete trees.taviModel();
    return grabbed ? 0 : 1;
}
