// model_look<D>d FILE.png: an 800x600 image of the demo balls coloured by their "Layer" group,
// one ball selected (drawn in the highlight colour), with the axes, written to FILE.png (run
// under Xvfb).
#include "viewshape/demo/demoball.h"
#include "viewshape/look/lookmain.h"

#include "drawitem/src/plotitemregistry.h"

int main(int argc, char** argv)
{
    using namespace kelvorxd;
    return look::run(argc, argv, [](Display& display) {
        const PlotItem* axes = PlotItemRegistry::instance()->find(QStringLiteral("axes"));
        display.add(axes->safeClone(nullptr, axes->getType()), true);
        auto* balls = new DemoBallPlotItem;
        balls->setColorSlot(demoball::layerSlot);
        // The item owns its connection here; in the Model pane the page owns both.
        auto* connection = new DemoBallConnection(balls);
        connection->connectToPlotItem(balls);
        connection->select(KELVOR_DIM == 3 ? 21 : 9, 0, true, false);
        display.add(balls, true);
        display.getView()->resetView(true, false);
#if KELVOR_DIM == 3
        display.getView()->setDip(35);
        display.getView()->setDipDirection(65);
#endif
    });
}
