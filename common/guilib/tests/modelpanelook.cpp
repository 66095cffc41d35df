// The Model pane for a look under a real display (xvfb-run -a ./modelpane_look<dim> shot.png):
// the test main window with the demo type and operation registered and the pane in its
// workspace: the tool bar (Select by Color checked, the combo on the demo type), the view with
// the axes and the demo balls, and the pane's control-panel entry beside it (the objects tree
// with the demo item, its attributes, its colour labels and the range tools). The screen is
// grabbed to the named PNG file after a second. With a second argument "measure" the Measure
// Distance tool is started and picks two surface points of the balls, so the shot shows the
// spheres, the segment between them and the information box.
#include "guihost/src/testmainwindow.h"

#include "guilib/src/controlpanelentrymodel.h"
#include "guilib/src/kelvorapplication.h"
#include "guilib/src/modelcontrolsets.h"
#include "guilib/src/modelmodule.h"
#include "guilib/src/modelpage.h"
#include "guilib/src/modelplotitemwidget.h"
#include "guilib/src/modeltools.h"
#include "shared/tests/testsettings.h"
#include "viewshape/demo/demoball.h"
#include "viewshape/src/display.h"

#include <QtCore/QTimer>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QAction>
#include <QtGui/QScreen>

#include <cstdio>

int main(int argc, char** argv)
{
    using namespace kelvorxd;
    const bool measure = argc == 3 && QLatin1String(argv[2]) == QLatin1String("measure");
    if (argc < 2 || (argc == 3 && !measure) || argc > 3) {
        std::fprintf(stderr, "usage: %s <file.png> [measure]\n", argv[0]);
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
    if (measure)
        QTimer::singleShot(700, &window, [page] {
            Display* display = page->currentModelDisplay();
            if (!display)
                return;
            page->measureDistanceToolAction()->trigger();
            RenderTarget* target = display->getRenderTarget();
            InteractiveTargetModelMeasure* tool = page->measureTool();
            // Two balls of the top layer, picked where the view shows their centres.
            const auto pixelOf = [display](quint64 ball) {
                const DVect3 at = display->getView()->project(demoball::centre(ball));
                return QPoint(int(at.x()), int(at.y()));
            };
            for (const QPoint at : {pixelOf(19), pixelOf(27)}) {
                tool->getModeFromPosition(target, at, false);
                QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), Qt::LeftButton,
                                  Qt::LeftButton, Qt::NoModifier);
                tool->mousePressEvent(target, &press); // the second opens the box
            }
        });
    QTimer::singleShot(measure ? 1500 : 1000, &window, [&] {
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
