// scalebox_look<D>d FILE.png: a 1600x600 image of two 800x600 displays side by side, each with
// a cloud of markers (the model, 0..10 x 0..6 x 0..4) framed by the scale box with its arrows
// and the legend's scale and range lines drawn in the upper left. In 3D the two displays look
// from two directions; in 2D the right one has the range given by two corners. Run under Xvfb.
#include "guilib/src/plotitemscalebox.h"

#include "viewshape/look/lookmain.h"
#include "viewshape/src/display.h"

#include "drawitem/src/di2markers.h"
#include "viewframe/src/legendbase.h"

#include "module/src/parse.h"

#include <QtGui/QPainter>
#include <QtWidgets/QApplication>

#include <cmath>
#include <cstdio>
#include <exception>

namespace {

using namespace kelvorxd;

// The model: markers in a box, coloured by height.
class CloudItem : public PlotItem {
public:
    CloudItem()
    {
        insertEntityPrivate(&markers_, nullptr);
        markers_.setColorByValue(true);
        markers_.setUsesPixelRadius(true);
        markers_.getMark().setType(AttMark::CircleMark);
        for (int i = 0; i < 400; ++i) {
            const double x = 10.0 * std::fmod(i * 0.618034, 1.0);
            const double y = 6.0 * std::fmod(i * 0.414214, 1.0);
            const double z = 4.0 * std::fmod(i * 0.732051, 1.0);
            markers_.addMarker(look::point(x, y, z), 4.0, 0, KELVOR_DIM == 3 ? z : y, PickObject());
        }
    }
    uint32_t render(RenderTarget* target, int alpha, uint32_t firstPick) override
    {
        return markers_.render(target, alpha, firstPick);
    }
    DExtent getExtent() const override { return markers_.getExtent(); }
    QString getPluginName() const override { return QStringLiteral("CloudLook"); }
    IString getName() const override { return IString("Cloud"); }
    PlotItem* clone(QObject* parent, uint32_t code) const override
    {
        Q_UNUSED(parent)
        Q_UNUSED(code)
        return new CloudItem;
    }
    QString getKeyword() const override { return QStringLiteral("cloudlook"); }

private:
    DI2Markers markers_;
};

QImage shot(const QString& words, double dip, double dipDirection)
{
    Display display;
    display.resize(800, 600);
    display.add(new CloudItem, true);
    auto* box = new PlotItemScaleBox;
    Parse parse(kelvor::InputLine(words, QStringLiteral("Command Line"), 1, false, false));
    box->modify(parse);
    display.add(box, true);
#if KELVOR_DIM == 3
    display.getView()->setDip(dip);
    display.getView()->setDipDirection(dipDirection);
#else
    Q_UNUSED(dip)
    Q_UNUSED(dipDirection)
#endif
    display.getView()->resetView(true, true);
    display.getView()->setMagnification(0.75);
    QImage image = display.grabImage(QSize(800, 600));
    QPainter painter(&image);
    painter.translate(10, 10);
    LegendBase legend;
    box->renderLegend(painter, &legend);
    return image;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE.png\n", argv[0]);
        return 2;
    }
    Display::prepareApplication();
    QApplication app(argc, argv);
    try {
        QImage image(1600, 600, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
#if KELVOR_DIM == 3
            painter.drawImage(0, 0, shot(QStringLiteral("arrows on"), 60, 210));
            painter.drawImage(800, 0, shot(QStringLiteral("arrows on"), 110, 30));
#else
            painter.drawImage(0, 0, shot(QString(), 0, 0));
            painter.drawImage(800, 0, shot(QStringLiteral("auto-range off range-margin 0 range-min 2 1 range-max 8 5"), 0, 0));
#endif
            painter.setPen(Qt::gray);
            painter.drawLine(800, 0, 800, 599);
        }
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
