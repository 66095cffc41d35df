// The Model pane for a look under a real display (xvfb-run -a ./modelpane_look<dim> shot.png):
// the test main window with the demo type and operation registered and the pane in its
// workspace: the tool bar (Select by Color checked, the combo on the demo type), the view with
// the axes and the demo balls, and the pane's control-panel entry beside it (the objects tree
// with the demo item, its attributes, its colour labels and the range tools). The screen is
// grabbed to the named PNG file after a second.
#include "guihost/src/testmainwindow.h"

#include "guilib/src/controlpanelentrymodel.h"
#include "guilib/src/kelvorapplication.h"
#include "guilib/src/modelcontrolsets.h"
#include "guilib/src/modelmodule.h"
#include "guilib/src/modelpage.h"
#include "guilib/src/modelplotitemwidget.h"
#include "shared/tests/testsettings.h"
#include "viewshape/demo/demoball.h"
#include "viewshape/src/display.h"

#include <QtCore/QTimer>
#include <QtGui/QScreen>

#include <cstdio>

int main(int argc, char** argv)
{
    using namespace kelvorxd;
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <file.png>\n", argv[0]);
        return 2;
    }
    shared::test::SettingsRedirect settings;
    KelvorApplication app(argc, argv);
    kelvorRegisterViewDemo();
    test::TestMainWindow window;
    // The module the program makes: the entry finds the listed items below its display.
    KelvorModelModule module;
    window.resize(1100, 700);
    auto* page = new KelvorModelPage(nullptr);
    window.addPage(page); // finishes the page
    window.show();
    QCoreApplication::processEvents();
    if (Display* display = page->currentModelDisplay()) {
        display->hostResetView();
        // The item announces its colour names when its slot changes, marked used once drawn:
        // drawn by "Layer", then back to "Kind", whose names (used in the first drawing) the
        // entry lists.
        for (auto* balls : display->findChildren<DemoBallPlotItem*>()) {
            const QString kind = balls->colorSlot();
            balls->setColorSlot(demoball::layerSlot);
            display->repaint();
            balls->setColorSlot(kind);
        }
    }
    // The demo item's row selected: its attributes below the tree.
    if (auto* entry = qobject_cast<ControlPanelEntryKelvorModel*>(page->controlPanelEntry()))
        if (ModelPlotItemWidget* tree = entry->modelObjects()->getModelPlotItemWidget())
            if (QTreeWidgetItem* first = tree->topLevelItem(0); first && first != tree->visualAidsItem())
                tree->setCurrentItem(first);
    const QString file = QString::fromLocal8Bit(argv[1]);
    int status = 0;
    QTimer::singleShot(1000, &window, [&] {
        QScreen* screen = QGuiApplication::primaryScreen();
        const QRect area = window.frameGeometry();
        status = screen->grabWindow(0, area.x(), area.y(), area.width(), area.height()).save(file)
                     ? 0
                     : 1;
        app.quit();
    });
    app.exec();
    return status;
}
