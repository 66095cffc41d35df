// The plot panes' "Plot Item List" for a look under a real display
// (xvfb-run -a tests/plotitemlist_look3d shot.png): the main window with two plot panes in the
// tiled workspace, the second active with its control-panel entry open: the set's caption, its
// tool row with the favourites arrow of "Build Plot", the pane's tree (an axes item and
// "Legend") with the legend row selected and its "Attributes" below; above, the main window's
// plot context tool bar (the Plot and Export menu buttons, Reset, Regenerate). The screen is
// grabbed to the named PNG file after a second.
#include "guihost/src/testmainwindow.h"

#include "drawitem/src/plotitemaxes.h"
#include "drawitem/src/plotitemregistry.h"
#include "guilib/src/addplotitemdlg.h"
#include "guilib/src/controlpanelentryplotpage.h"
#include "guilib/src/controlsetitemlist.h"
#include "guilib/src/kelvorapplication.h"
#include "guilib/src/plotitemwidget.h"
#include "guilib/src/plotmodule.h"
#include "guilib/src/plotpage.h"
#include "guilib/src/plotpageproperties.h"
#include "shared/tests/testsettings.h"
#include "viewframe/src/view.h"
#include "viewgrund/src/kelvordockwidget.h"
#include "viewgrund/src/pagesplitter.h"
#include "viewshape/src/display.h"

#include <QtCore/QTimer>
#include <QtGui/QScreen>
#include <QtWidgets/QStackedWidget>

#include <cstdio>

int main(int argc, char** argv)
{
    using namespace kelvorxd;
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <file.png>\n", argv[0]);
        return 2;
    }
    shared::test::SettingsRedirect settings;
    Display::prepareApplication();
    KelvorApplication app(argc, argv);
    // One favourite, so "Build Plot" carries its menu arrow.
    PlotItemRegistry registry;
    PlotItemRegistry* saved = PlotItemRegistry::global_;
    PlotItemRegistry::global_ = &registry;
    auto* axes = new PlotItemAxes;
    registry.add(axes);
    plotDialogSettings()->setValue(AddPlotItemDlg::keyUserDefinedList_, QStringList{axes->getPluginName()});

    test::TestMainWindow window(nullptr, test::TestMainWindow::Workspace::tiled);
    window.resize(1400, 900);
    PlotModule module;
    module.initialize(&window);
    PlotPageProperties defaults(nullptr, true);
    PlotPage* first = module.createAndPushToMainWindow(0, QStringLiteral("Plot01"), false, true);
    PlotPage* second = module.createAndPushToMainWindow(0, QStringLiteral("Plot02"), false, true);
    if (!first || !second)
        return 1;
    first->add(new PlotItemAxes);
    second->add(new PlotItemAxes);
    second->getView()->resetView(true, false);
    window.show();
    for (PlotPage* page : {first, second})
        if (kelvor::KelvorDockWidget* dock = page->getKelvorDock())
            dock->show();
    QCoreApplication::processEvents();
    second->setActive(true);
    window.onPageActivated(second);
    if (QWidget* panel = second->getMainSplitter()->getControlPanel())
        panel->show();
    if (ControlSetItemList* list = second->getPagePanelEntry()->itemList()) {
        list->updateToolButtons();
        if (PlotItemWidget* tree = list->currentTree())
            tree->selectItem(nullptr, PlotItemWidget::Legend, -1);
    }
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
    PlotItemRegistry::global_ = saved;
    return status;
}
