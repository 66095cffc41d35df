// The main window's tiled workspace for a look under a real display
// (xvfb-run -a ./workspace_look<dim> shot.png [selector]): two placeholder tiles with their hint
// beside a document tile, the document focused; "selector" puts a plot tile in its place among
// the plots P1 and P2 and opens that tile's document selector. The screen is grabbed to the
// named PNG file after a second.
#include "guihost/src/stubmodules.h"
#include "guihost/src/testmainwindow.h"

#include "guilib/src/kelvorapplication.h"
#include "guilib/src/moduleservices.h"
#include "guilib/src/page.h"
#include "guilib/src/tiledviewer.h"
#include "shared/tests/testsettings.h"
#include "viewgrund/src/kelvordockwidget.h"
#include "viewgrund/src/paneaction.h"

#include <QtCore/QTimer>
#include <QtGui/QScreen>
#include <QtWidgets/QMenu>

#include <cstdio>

namespace {

class LookPlotPage : public kelvorxd::Page, public kelvorxd::IPlotPage {
public:
    explicit LookPlotPage(const QString& name) : Page(nullptr), name_(name) { setPageTitle(name); }
    QString getTypeName() const override { return QStringLiteral("Plot"); }
    QList<QAction*> getToolbarActionList() override { return {}; }
    bool isTilePage() const override { return true; }
    bool canClose() const override { return true; }
    bool hasProperties() const override { return true; }
    QString getName() const override { return name_; }
    QString name_;
};

// The Model pane's entry of the menu; never picked here.
class LookModelAction : public kelvor::PaneAction {
public:
    LookModelAction() : PaneAction(QStringLiteral("Model"), nullptr) {}
    void prepare() override {}
    QDockWidget* getDock() const override { return nullptr; }
};

} // namespace

int main(int argc, char** argv)
{
    using namespace kelvorxd;
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <file.png> [selector]\n", argv[0]);
        return 2;
    }
    shared::test::SettingsRedirect settings;
    KelvorApplication app(argc, argv);
    test::PlotModule plots;
    plots.plotNames_ = QStringList{QStringLiteral("P1"), QStringLiteral("P2")};
    LookModelAction model;
    const bool selector = argc > 2 && QLatin1String(argv[2]) == QLatin1String("selector");
    test::TestMainWindow window(nullptr, test::TestMainWindow::Workspace::tiled);
    window.resize(1000, 640);
    TiledViewer* viewer = window.getTiledViewer();
    // Placeholder | (placeholder above the document).
    viewer->addPlaceholderToFocusTile(TiledViewer::right);
    viewer->addPlaceholderToFocusTile(TiledViewer::bottom);
    Page* page = nullptr;
    if (selector)
        page = new LookPlotPage(QStringLiteral("P1"));
    else
        page = new test::TestTilePage(QStringLiteral("Document1.dat"));
    window.addPage(page);
    window.show();
    QCoreApplication::processEvents();
    QMenu* menu = nullptr;
    if (selector) {
        menu = window.getSelectorMenuForWidget(*page->getKelvorDock());
        if (menu)
            menu->popup(page->getKelvorDock()->mapToGlobal(QPoint(20, 30)));
    }
    const QString file = QString::fromLocal8Bit(argv[1]);
    int status = 0;
    QTimer::singleShot(1000, &window, [&] {
        QScreen* screen = QGuiApplication::primaryScreen();
        const QRect area = window.frameGeometry().united(menu ? menu->geometry() : QRect());
        status = screen->grabWindow(0, area.x(), area.y(), area.width(), area.height()).save(file)
                     ? 0
                     : 1;
        app.quit();
    });
    app.exec();
    return status;
}
