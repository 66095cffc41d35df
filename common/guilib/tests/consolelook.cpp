// A window with the console's output view above its prompt, for a look under a real display
// (xvfb-run -a ./console_look<dim> shot.png): one line of each type in its colour, a
// progress line rewritten by carriage returns, and the prompt reading the engine's name. The
// window is grabbed to the named PNG file after a second, and the program ends.
#include "guilib/src/prompt.h"
#include "guilib/src/textoutput.h"

#include "shared/src/settings.h"
#include "shared/tests/testsettings.h"

#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <file.png>\n", argv[0]);
        return 2;
    }
    // The look of a fresh installation: the default settings, nothing of the user's read or
    // changed.
    shared::test::SettingsRedirect settings;
    shared::Settings::useApplication(KELVOR_ENGINE_KEY);
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Console"));
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* output = new kelvorxd::TextOutput(&window, 20000);
    auto* prompt = new kelvorxd::Prompt(&window);
    layout->addWidget(output, 1);
    layout->addWidget(prompt, 0);

    output->textOutput(QStringLiteral("model new\n"));
    output->informationOutput(QStringLiteral("New model created."));
    output->textOutput(QStringLiteral("model solve\n"));
    for (int step = 0; step <= 1000; step += 250)
        output->textOutput(QStringLiteral("\r  Cycle %1 of 1000").arg(step));
    output->textOutput(QStringLiteral("\n"));
    output->warningOutput(QStringLiteral("The model did not reach equilibrium."));
    output->errorOutput(QStringLiteral("Keyword solvee not recognized.\n    While processing line "
                                       "3 of source Keyboard."));
    output->textOutput(QStringLiteral("zone list\n"));
    prompt->setPrompt(KELVOR_DIM == 3 ? QStringLiteral("zorv3d>") : QStringLiteral("zorv2d>"),
                      QString());
    prompt->lineEdit()->setText(QStringLiteral("model save 'first'"));

    window.resize(640, 300);
    window.show();
    prompt->setFocus();
    const QString file = QString::fromLocal8Bit(argv[1]);
    int status = 0;
    QTimer::singleShot(1000, &window, [&] {
        status = window.grab().save(file) ? 0 : 1;
        app.quit();
    });
    app.exec();
    return status;
}
