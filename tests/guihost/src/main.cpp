// guihost_window: the test main window with two console-tab pages, a Listing tab (a wide
// listing, scrolled sideways as by a drag of its scroll bar) and one tile page, for looking at
// under Xvfb. KELVOR_SCREENSHOT=<file.png>: about a second and a half after start
// the screen is written to the file and the window closes.
#include "guihost/src/fakeprogram.h"
#include "guihost/src/stubmodules.h"
#include "guihost/src/testmainwindow.h"

#include "guiengine/src/guiprogram.h"
#include "guilib/src/kelvorapplication.h"
#include "guilib/src/printoutput.h"
#include "guilib/src/printpage.h"
#include "shared/src/settings.h"

#include <QtCore/QTimer>
#include <QtGui/QScreen>
#include <QtWidgets/QAction>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTabWidget>

int main(int argc, char** argv)
{
    using namespace kelvorxd::test;
    shared::Settings::useApplication(KELVOR_ENGINE_KEY);
    kelvorxd::KelvorApplication app(argc, argv);
    FakeProgram program;
    if (kelvorxd::GuiProgram* control = kelvorxd::GuiProgram::global_)
        control->setProgram(&program);
    ProjectModule project;
    PlotModule plots;
    int status = 0;
    {
        TestMainWindow window;
        auto* console = new TestConsolePage(QStringLiteral("Console"), QStringLiteral("Console"));
        console->text()->setPlainText(QStringLiteral("zorv3d>model new\nzorv3d>"));
        console->addToolbarAction(QStringLiteral("Clear"));
        auto* record = new TestConsolePage(QStringLiteral("State Record"),
                                           QStringLiteral("State Record"));
        record->text()->setPlainText(QStringLiteral("model new"));
        record->addToolbarAction(QStringLiteral("Save"));
        auto* tile = new TestTilePage(QStringLiteral("Document1.dat"));
        tile->setModified(true);
        tile->addToolbarAction(QStringLiteral("Run"));
        auto* listing = new kelvorxd::PrintPage(QStringLiteral("zone"));
        QString columns = QStringLiteral("      ID");
        for (int c = 1; c <= 18; ++c)
            columns += QStringLiteral("   column %1").arg(c, 2);
        listing->setHeader(columns + QStringLiteral("\n-------\n\n"));
        for (int i = 1; i <= 60; ++i) {
            QString row = QStringLiteral("%1").arg(i, 8);
            for (int c = 1; c <= 18; ++c)
                row += QStringLiteral("  %1").arg(i * c * 1.25, 10, 'e', 3);
            listing->output(row + QStringLiteral("\n"));
        }
        listing->synchronize();
        window.addPage(console);
        window.addPage(record);
        window.addPage(listing);
        window.addPage(tile);
        window.resize(1000, 700);
        window.show();
        tile->activate();
        console->activate();
        listing->activate();
        // Once laid out, the body is dragged sideways; the header follows.
        QTimer::singleShot(500, listing, [listing]() {
            QScrollBar* bar = listing->target()->body()->horizontalScrollBar();
            bar->setSliderDown(true);
            bar->setSliderPosition(bar->maximum() / 2);
            bar->setSliderDown(false);
        });

        const QString file = QString::fromLocal8Bit(qgetenv("KELVOR_SCREENSHOT"));
        if (!file.isEmpty()) {
            QTimer::singleShot(1500, &window, [&window, file]() {
                if (QScreen* screen = QGuiApplication::primaryScreen())
                    screen->grabWindow(0).save(file, "PNG");
                window.close();
            });
        }
        status = app.exec();
    }
    if (kelvorxd::GuiProgram* control = kelvorxd::GuiProgram::global_)
        control->setProgram(nullptr);
    return status;
}
