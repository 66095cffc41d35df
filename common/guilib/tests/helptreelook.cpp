// The examples database's loading window over its parent, for a look under a real display
// (xvfb-run -a ./helptree_look<dim> shot.png): a window stands for the inline-help popup, and
// the first examples request reads a large fixture index (2,000 data files) slowly enough to be
// seen; the screen is grabbed to the named PNG during the load, then the program ends.
#include "guilib/src/infowidget.h"

#include "guiengine/src/guikernelinput.h"
#include "guiengine/src/guiprogram.h"
#include "guihost/src/fakeprogram.h"
#include "shared/src/settings.h"
#include "shared/tests/testsettings.h"
#include "utility/src/pollservice.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <cstdio>

namespace {

class DocInput : public kelvorxd::GuiKernelInput {
public:
    std::string getDocDirectory() const override { return folder; }
    std::string folder;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <file.png>\n", argv[0]);
        return 2;
    }
    shared::test::SettingsRedirect settings;
    shared::Settings::useApplication(KELVOR_ENGINE_KEY);
    QApplication app(argc, argv);
    kelvorxd::GuiProgram access;
    DocInput input;
    kelvorxd::test::FakeProgram program;
    program.setKernelInput(&input);
    access.setProgram(&program);

    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("doc"));
    QFile index(dir.filePath(QStringLiteral("doc/out_examples.txt")));
    index.open(QIODevice::WriteOnly);
    QFile data(dir.filePath(QStringLiteral("a.dat")));
    data.open(QIODevice::WriteOnly);
    for (int s = 0; s < 20; ++s)
        data.write("model solve ratio 1e-5 cycles 100\nmodel cycle 10\n");
    data.close();
    for (int e = 0; e < 2000; ++e)
        index.write(QStringLiteral("ex%1.html|Example %1|/a.dat\n").arg(e).toUtf8());
    index.close();
    input.folder = QDir(QCoreApplication::applicationDirPath())
                       .relativeFilePath(dir.filePath(QStringLiteral("doc")))
                       .toStdString();

    QWidget popup;
    popup.setWindowTitle(QStringLiteral("Commands"));
    auto* layout = new QVBoxLayout(&popup);
    layout->addWidget(new QLabel(QStringLiteral("The inline-help popup"), &popup));
    popup.resize(500, 400);
    popup.move(150, 100);
    popup.show();
    app.processEvents();

    kelvorxd::HelpTreeContainer trees(QStringLiteral("mod^el\tnoop\n"
                                                     "    sol^ve\tm/solve.html\n"
                                                     "        rat^io <f>\tm/solve.html#r\n"
                                                     "    cyc^le <i>\tm/cycle.html\n"),
                                      QString());
    // A fifth of a second into the load (the poll flag is raised every 25 ms), let the window
    // paint and grab the screen.
    int checks = 0;
    bool grabbed = false;
    kelvor::pollservice::setInterruptHook([&](bool) {
        if (grabbed || ++checks < 8)
            return;
        app.processEvents();
        grabbed =
            QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromLocal8Bit(argv[1]));
    });
    trees.addCommandExamplesToTree(&popup);
    kelvor::pollservice::setInterruptHook({});
    delete trees.commandModel();
    delete trees.taviModel();
    return grabbed ? 0 : 1;
}
