// The plot item tree for a look under a real display (xvfb-run -a tests/plotitemtree_look3d
// shot.png): a plot pane whose page holds items of several kinds (axes, a label, a scale box and
// an item with a range of two elements), its control panel's tree with the items, their
// children and "Legend" last, and the attribute dialog of the label open over it, titled with
// the label's name. The screen is grabbed to the named PNG file after a second.
#include "guihost/src/testmainwindow.h"

#include "drawitem/src/plotitemaxes.h"
#include "guilib/src/attributedialog.h"
#include "guilib/src/controlpanelentryplotpage.h"
#include "guilib/src/controlsetitemlist.h"
#include "guilib/src/kelvorapplication.h"
#include "guilib/src/plotitemlabel.h"
#include "guilib/src/plotitemscalebox.h"
#include "guilib/src/plotitemwidget.h"
#include "guilib/src/plotmodule.h"
#include "guilib/src/plotpage.h"
#include "guilib/src/plotpageproperties.h"
#include "kernel/src/rangeelements.h"
#include "plugshape/include/rangeelementregistry.h"
#include "shared/tests/testsettings.h"
#include "viewframe/src/guirange.h"
#include "viewgrund/src/kelvordockwidget.h"
#include "viewgrund/src/pagesplitter.h"
#include "viewshape/src/display.h"

#include <QtCore/QTimer>
#include <QtGui/QScreen>

#include <cstdio>

namespace {

// An item of the tree that uses a range.
class RangedLookItem final : public kelvorxd::PlotItem {
public:
    QString getPluginName() const override { return QStringLiteral("rangedlook"); }
    IString getName() const override { return IString("Filtered"); }
    QString getKeyword() const override { return QStringLiteral("filtered"); }
    kelvorxd::PlotItem* clone(QObject* parent, uint32_t) const override
    {
        auto* item = new RangedLookItem;
        item->setParent(parent);
        return item;
    }
    bool usesRange() const override { return true; }
};

} // namespace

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
    RangeElementRegistry engine;
    registration::addRangeElements(engine, nullptr);

    test::TestMainWindow window(nullptr, test::TestMainWindow::Workspace::tiled);
    window.resize(1260, 900); // within the 1280 x 1024 screen of xvfb-run
    PlotModule module;
    module.initialize(&window);
    PlotPageProperties defaults(nullptr, true);
    PlotPage* page = module.createAndPushToMainWindow(0, QStringLiteral("Items"), false, true);
    if (!page)
        return 1;
    page->add(new PlotItemAxes);
    auto* label = new PlotItemLabel;
    page->add(label);
    page->add(new PlotItemScaleBox);
    auto* ranged = new RangedLookItem;
    ranged->getRange()->addElement(QStringLiteral("Position"), QString());
    ranged->getRange()->addElement(QStringLiteral("Plane"), QString());
    page->add(ranged);
    window.show();
    if (kelvor::KelvorDockWidget* dock = page->getKelvorDock())
        dock->show();
    QCoreApplication::processEvents();
    page->setActive(true);
    window.onPageActivated(page);
    if (QWidget* panel = page->getMainSplitter()->getControlPanel())
        panel->show();
    if (ControlSetItemList* list = page->getPagePanelEntry()->itemList())
        if (PlotItemWidget* tree = list->currentTree()) {
            tree->expandAll();
            tree->selectPlotItem(label, -1, false);
        }
    AttributeDialog dialog(page, label, false);
    dialog.show();
    const QString file = QString::fromLocal8Bit(argv[1]);
    int status = 0;
    QTimer::singleShot(1000, &window, [&] {
        QScreen* screen = QGuiApplication::primaryScreen();
        status = screen->grabWindow(0).save(file) ? 0 : 1;
        app.quit();
    });
    app.exec();
    return status;
}
