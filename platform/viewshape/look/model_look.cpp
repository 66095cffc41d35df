// model_look<D>d FILE.png: an 800x600 image of the demo balls coloured by their "Layer" group,
// one ball selected (drawn in the highlight colour), with the axes, written to FILE.png (run
// under Xvfb).
#include "viewshape/demo/demoball.h"
#include "viewshape/src/display.h"

#include "drawitem/src/plotitemregistry.h"

#include <QtWidgets/QApplication>

#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    using namespace kelvorxd;
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE.png\n", argv[0]);
        return 2;
    }
    Display::prepareApplication();
    QApplication app(argc, argv);
    try {
        Display display;
        display.resize(800, 600);
        const PlotItem* axes = PlotItemRegistry::instance()->find(QStringLiteral("axes"));
        display.add(axes->safeClone(nullptr, axes->getType()), true);
        auto* balls = new DemoBallPlotItem;
        balls->setColorSlot(demoball::layerSlot);
        DemoBallConnection connection;
        connection.connectToPlotItem(balls);
        connection.select(KELVOR_DIM == 3 ? 21 : 9, 0, true, false);
        display.add(balls, true);
        display.getView()->resetView(true, false);
#if KELVOR_DIM == 3
        display.getView()->setDip(35);
        display.getView()->setDipDirection(65);
#endif
        const QImage image = display.grabImage(QSize(800, 600));
        if (!image.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
            std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
            return 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
        return 1;
    }
    return 0;
}
