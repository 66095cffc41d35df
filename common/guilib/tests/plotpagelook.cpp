// A plot pane in the main window's tiled workspace for a look under a real display
// (xvfb-run -a tests/plotpage_look3d shot.png): the pane's tool bar, the job title and "Plot
// Title" over the view of demo markers, the legend docked left, the view square (its target
// switch on) and the control-panel entry beside the display. The screen is grabbed to the named
// PNG file after a second; with a second name the pane's exported picture is written there too
// (xvfb-run -a tests/plotpage_look3d shot.png export.png).
#include "guihost/src/testmainwindow.h"

#include "guiengine/src/guisettings.h"
#include "guilib/src/kelvorapplication.h"
#include "guilib/src/legend.h"
#include "guilib/src/plotdisplay.h"
#include "guilib/src/plotmodule.h"
#include "guilib/src/plotpage.h"
#include "guilib/src/plotpageproperties.h"
#include "guilib/tests/titlesettings.h"
#include "shared/tests/testsettings.h"
#include "viewframe/src/view.h"
#include "viewgrund/src/kelvordockwidget.h"
#include "viewgrund/src/pagesplitter.h"
#include "viewshape/demo/demopointsitem.h"
#include "viewshape/src/display.h"

#include <QtCore/QTimer>
#include <QtGui/QScreen>

#include <cstdio>

int main(int argc, char** argv)
{
    using namespace kelvorxd;
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <file.png> [<export.png>]\n", argv[0]);
        return 2;
    }
    shared::test::SettingsRedirect settings;
    Display::prepareApplication();
    KelvorApplication app(argc, argv);
    plottest::TitleSettings titles;
    titles.job_ = QStringLiteral("Slope stability of the east cut");
    titles.customer1_ = QStringLiteral("Customer line one");
    if (GuiSettings* gui = GuiSettings::global_)
        gui->attach(&titles);
    test::TestMainWindow window(nullptr, test::TestMainWindow::Workspace::tiled);
    window.resize(1400, 1000);
    PlotModule module;
    PlotPageProperties defaults(nullptr, true);
    PlotPage* page = module.createAndPushToMainWindow(0, QStringLiteral("Plot01"), false, true);
    if (!page)
        return 1;
    PlotPageProperties* prop = page->getProperties();
    prop->getJobTitle()->setBool(true);
    prop->getViewTitle()->setBool(true);
    prop->setTarget(true);
    page->add(new DemoPointsItem(nullptr, 0, 4000));
    page->getView()->resetView(true, false);
    window.show();
    if (kelvor::KelvorDockWidget* dock = page->getKelvorDock())
        dock->show();
    QCoreApplication::processEvents();
    // The control panel shows beside the display (F2 in the program).
    if (QWidget* panel = page->getMainSplitter()->getControlPanel())
        panel->show();
    const QString file = QString::fromLocal8Bit(argv[1]);
    int status = 0;
    QTimer::singleShot(1000, &window, [&] {
        QScreen* screen = QGuiApplication::primaryScreen();
        const QRect area = window.frameGeometry();
        status = screen->grabWindow(0, area.x(), area.y(), area.width(), area.height()).save(file)
                     ? 0
                     : 1;
        // With a second name, the pane's exported picture at its display's size beside it.
        if (argc > 2 && !page->saveImageToFile(page->getDisplay()->getWindowSize(),
                                               QString::fromLocal8Bit(argv[2]), 0))
            status = 1;
        app.quit();
    });
    app.exec();
    if (GuiSettings* gui = GuiSettings::global_)
        gui->attach(nullptr);
    return status;
}
