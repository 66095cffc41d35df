// display_look<D>d FILE.png: an 800x600 image of a display holding the axes and 2000 demo
// markers, with the fitted default view, written to FILE.png (run under Xvfb).
#include "viewshape/demo/demopointsitem.h"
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
        display.add(new DemoPointsItem(nullptr, 0, 2000), true);
        display.getView()->resetView(true, false);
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
