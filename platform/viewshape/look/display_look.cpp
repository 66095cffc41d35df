// display_look<D>d FILE.png: an 800x600 image of a display holding the axes and 2000 demo
// markers, with the fitted default view, written to FILE.png (run under Xvfb).
#include "viewshape/demo/demopointsitem.h"
#include "viewshape/look/lookmain.h"

#include "drawitem/src/plotitemregistry.h"

int main(int argc, char** argv)
{
    using namespace kelvorxd;
    return look::run(argc, argv, [](Display& display) {
        const PlotItem* axes = PlotItemRegistry::instance()->find(QStringLiteral("axes"));
        display.add(axes->safeClone(nullptr, axes->getType()), true);
        display.add(new DemoPointsItem(nullptr, 0, 2000), true);
        display.getView()->resetView(true, false);
    });
}
