// The console page in the test main window under a real display, driven through the kernel
// output object as the engine drives it, and grabbed to PNGs at four moments for a look (not a
// test): xvfb-run -a tests/console_run_look3d <folder>
//   pause.png    a paged list at its press-any-key line;
//   listing.png  a long list moved into its Listing tab;
//   panel.png    the cycling panel under the output view during a run;
//   dialog.png   the same run in the floating cycling dialog.
#include "guilib/src/terminalpage.h"

#include "guihost/src/testmainwindow.h"

#include "guilib/src/cycleoutput.h"
#include "guilib/src/kelvorapplication.h"
#include "guiengine/src/guikerneloutput.h"
#include "shared/src/settings.h"
#include "shared/tests/testsettings.h"

#include <QtCore/QDir>
#include <QtCore/QTimer>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QToolButton>

#include <functional>
#include <vector>

using namespace kelvorxd;

namespace {

void grab(const QString& file)
{
    QCoreApplication::processEvents();
    if (QScreen* screen = QGuiApplication::primaryScreen())
        screen->grabWindow(0).save(file, "PNG");
}

} // namespace

int main(int argc, char** argv)
{
    shared::test::SettingsRedirect settings;
    shared::Settings::useApplication(KELVOR_ENGINE_KEY);
    KelvorApplication app(argc, argv);
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath());
    auto* window = new test::TestMainWindow;
    auto* page = new TerminalPage(true);
    window->addPage(page);
    window->resize(900, 640);
    window->show();
    GuiKernelOutput* o = GuiKernelOutput::global_;

    std::vector<std::function<void()>> steps{
        [&] {
            page->setMoveLists(false);
            page->setLineLimit(12);
            o->information(QStringLiteral("A paged list of 40 zones"));
            Q_EMIT o->localPaginationOnSignal(QStringLiteral("zones"));
            for (int i = 1; i <= 12; ++i)
                Q_EMIT o->outputSignal(QStringLiteral("zone %1  sxx %2\n").arg(i, 4).arg(-1.5 * i));
            grab(out.filePath(QStringLiteral("pause.png")));
            page->onKeyPressed(Qt::Key_Escape);
            Q_EMIT o->localPaginationOffSignal();
        },
        [&] {
            page->setMoveLists(true);
            page->setLineLimit(30);
            Q_EMIT o->localPaginationOnSignal(QStringLiteral("gridpoints"));
            Q_EMIT o->recordHeaderSignal(true);
            Q_EMIT o->outputSignal(QStringLiteral("      ID  position                         group\n"));
            Q_EMIT o->recordHeaderSignal(false);
            for (int i = 1; i <= 200; ++i)
                Q_EMIT o->outputSignal(QStringLiteral("%1  (%2, %3, %4)  soil\n")
                                           .arg(i, 8)
                                           .arg(0.5 * i, 8)
                                           .arg(-0.25 * i, 8)
                                           .arg(1.0, 8));
            Q_EMIT o->localPaginationOffSignal();
            grab(out.filePath(QStringLiteral("listing.png")));
            page->activate();
        },
        [&] {
            o->cyclingOutput(0, {QStringLiteral("Cycling to 5000 steps"),
                                 QStringLiteral("Ratio limit 1.0e-5")});
            o->cyclingOutput(1, {QStringLiteral("Step"), QStringLiteral("Total"),
                                 QStringLiteral("Ratio")});
            o->cyclingOutput(2, {QStringLiteral("1200"), QStringLiteral("1200"),
                                 QStringLiteral("3.2e-4")});
        },
        [&] { grab(out.filePath(QStringLiteral("panel.png"))); },
        [&] {
            if (page->getCycleOutput()->dialogButton())
                page->getCycleOutput()->dialogButton()->click();
            if (DialogCycleOutput* d = page->getDialogCycleOutput())
                d->move(window->geometry().center() - QPoint(150, 60));
        },
        [&] { grab(out.filePath(QStringLiteral("dialog.png"))); },
        [&] {
            o->cyclingOutput(4, {});
            grab(out.filePath(QStringLiteral("summary.png")));
            QCoreApplication::quit();
        },
    };
    for (size_t i = 0; i < steps.size(); ++i)
        QTimer::singleShot(800 + int(i) * 500, steps[i]);
    const int status = app.exec();
    delete window;
    return status;
}
