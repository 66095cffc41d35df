// displayitems_look<D>d FILE.png: a 1600x600 image of two 800x600 displays side by side: on
// the left one plot item that draws every model display item (markers coloured by value,
// labels with their anchors, arrows, contoured lines, polygons with a concave one among them,
// tensor glyphs and the axes) with the fitted default view; on the right a chart of two
// series, one with a gap. Written to FILE.png (run under Xvfb).
#include "viewshape/look/lookmain.h"
#include "viewshape/src/display.h"

#include "drawitem/src/di2axes.h"
#include "drawitem/src/di2chart.h"
#include "drawitem/src/di2labels.h"
#include "drawitem/src/di2lines.h"
#include "drawitem/src/di2markers.h"
#include "drawitem/src/di2polygons.h"
#include "drawitem/src/di2tensors.h"
#include "drawitem/src/di2vectors.h"
#include "drawitem/src/plotitem.h"

#include "viewframe/src/attributes.h"

#include <QtGui/QPainter>
#include <QtWidgets/QApplication>

#include <cmath>
#include <cstdio>
#include <exception>
#include <numbers>

namespace {

using namespace kelvorxd;

// Draws one fixed scene through display items held as members. The constructor registers them,
// sets their attributes and calls build, which fills them with geometry; drawing and the extent
// then walk the same list from items().
class LookItem : public PlotItem {
public:
    LookItem()
    {
        for (DisplayItem2* d : items())
            insertEntityPrivate(d, nullptr);
        markers_.setColorByValue(true);
        markers_.setUsesPixelRadius(true);
        markers_.getMark().setType(AttMark::CircleMark);
        polygons_.getAttPolygons().setOutline(true);
        polygons_.getAttPolygons().setWireframeTransparency(0);
        lines_.getAttLine().setWidth(3.0f);
        labels_.getAttText().setSize(18);
        vectors_.getScale().setScaleAuto(false);
        tensors_.getScale().setScaleAuto(false);
        tensors_.getScale().setScale(0.4);
        axes_.setLengths(look::point(1.5, 1.5, 1.5));
        build();
    }
    // The one list that registration, both render methods and the extent go through. A new display
    // item must be added here or it is neither registered nor drawn. The order is also the order
    // of drawing and of pick numbers.
    std::vector<DisplayItem2*> items()
    {
        return {&markers_, &labels_, &vectors_, &lines_, &polygons_, &tensors_, &axes_};
    }
    void build()
    {
        constexpr double pi = std::numbers::pi;
        // A ring of markers coloured by angle.
        for (int i = 0; i < 60; ++i) {
            // Steps of 6 degrees; the last marker sits at 354, so none falls twice on the start.
            // The angle is also the value that colours the marker.
            const double a = 2.0 * pi * i / 60.0;
            markers_.addMarker(look::point(2.0 * std::cos(a), 2.0 * std::sin(a), 0.0), 4.0, 0, a, PickObject());
        }
        // Arrows around the ring, pointing outwards.
        for (int i = 0; i < 12; ++i) {
            const double a = 2.0 * pi * i / 12.0;
            const DVect r = look::point(std::cos(a), std::sin(a), 0.0);
            // Placed at radius 2.3, just outside the marker ring of radius 2, with a vector of
            // length 0.5.
            vectors_.addVector(r * 2.3, r * 0.5, 0, false, false);
        }
        // A contoured spiral in two pieces.
        for (int piece = 0; piece < 2; ++piece) {
            for (int i = 0; i <= 40; ++i) {
                // The first piece covers t from 0 to 3 and the second 3 to 6, so both hold the
                // point at t = 3 and the spiral shows no break. The radius is 0.25 * t, at most
                // 1.5, which keeps it inside the ring; t is the contour value too.
                const double t = piece * 3.0 + 3.0 * i / 40.0;
                lines_.addVertex(look::point(0.25 * t * std::cos(2.0 * t), 0.25 * t * std::sin(2.0 * t), 0.1 * t), t);
            }
            // Ends the piece, so that the next one starts as a line object of its own.
            lines_.markObject(0);
        }
        // A square and a concave L beside the ring.
        polygons_.getColorMap().indexFromLabelFast(QStringLiteral("Square"), true);
        // The labels are entered in the order of the objects marked below: Square for 0, then L
        // for 1.
        polygons_.getColorMap().indexFromLabelFast(QStringLiteral("L"), true);
        for (const DVect& c : {look::point(2.6, -0.5, 0), look::point(3.6, -0.5, 0), look::point(3.6, 0.5, 0), look::point(2.6, 0.5, 0)})
            polygons_.addVertex(c);
        polygons_.markObject(0);
        // Runs counterclockwise like the square; the inner corner at (-3.1, -0.5) is what makes
        // the outline concave.
        for (const DVect& c : {look::point(-3.6, -1, 0), look::point(-2.6, -1, 0), look::point(-2.6, -0.5, 0),
                               look::point(-3.1, -0.5, 0), look::point(-3.1, 1, 0), look::point(-3.6, 1, 0)})
            polygons_.addVertex(c);
        polygons_.markObject(1);
        // Tensor glyphs coloured by their maximum.
        tensors_.setColorBy(4);
        tensors_.addTensor(look::point(0, -3, 0), SymTensor(1.0, 0.5, 0.2, 0.3), 0);
        tensors_.addTensor(look::point(1, -3, 0), SymTensor(0.2, 1.5, 0.5), 0);
        // Labels with their anchors on the ring.
        const char* const names[4] = {"East", "North", "West", "South"};
        for (int i = 0; i < 4; ++i) {
            // Quarter turns from the x axis, matching the order of names: i = 1 gives (0, 2),
            // North.
            const double a = pi * i / 2.0;
            const DVect on = look::point(2.0 * std::cos(a), 2.0 * std::sin(a), 0.0);
            // The text goes to radius 2.9, beyond the arrows, while the anchor stays on the ring
            // at radius 2.
            labels_.addLabel(on * 1.45, on, QString::fromLatin1(names[i]), i);
        }
    }
    uint32_t render(RenderTarget* target, int alpha, uint32_t firstPick) override
    {
        // Each item starts at the pick number the one before it returned, so their ranges follow
        // on without overlap. If the markers start at 0 and return 60, the labels begin at 60.
        uint32_t pick = firstPick;
        for (DisplayItem2* d : items())
            pick = d->render(target, alpha, pick);
        return pick;
    }
    void renderDevice(QPainter& painter, RenderTarget* target, int pass) override
    {
        Q_UNUSED(pass)
        for (DisplayItem2* d : items())
            d->renderDevice(painter, target);
    }
    DExtent getExtent() const override
    {
        // Starts from the empty extent, so the result covers just what the items report.
        DExtent e = DExtent::nothing();
        // The cast is needed because items() hands out non-const pointers; the loop reads through
        // const ones and changes nothing.
        for (const DisplayItem2* d : const_cast<LookItem*>(this)->items())
            e.expandToInclude(d->getExtent());
        return e;
    }
    QString getPluginName() const override { return QStringLiteral("DisplayItemsLook"); }
    IString getName() const override { return IString("Display items"); }
    // A new instance already holds the same scene, since the constructor builds it from constants;
    // nothing is copied from this one.
    PlotItem* clone(QObject* parent, uint32_t code) const override
    {
        Q_UNUSED(parent)
        Q_UNUSED(code)
        return new LookItem;
    }
    QString getKeyword() const override { return QStringLiteral("displayitemslook"); }

private:
    // Held by value, so the addresses registered in the constructor stay fixed for the life of the
    // item.
    DI2Markers markers_;
    DI2Labels labels_;
    DI2Vectors vectors_;
    DI2LineContoursVertex lines_;
    DI2Polygons polygons_;
    DI2Tensors tensors_;
    DI2Axes axes_;
};

// A chart of a sine and a damped cosine with a gap.
class LookChartItem : public PlotItem {
public:
    LookChartItem()
    {
        insertEntityPrivate(&chart_, nullptr);
        chart_.setGrid(true);
        chart_.getXAxis()->setLabel(QStringLiteral("Time"));
        chart_.getYAxis()->setLabel(QStringLiteral("Value"));
        const int sine = chart_.addSeries(QStringLiteral("Sine"), QStringLiteral("1"));
        const int damped = chart_.addSeries(QStringLiteral("Damped"), QStringLiteral("2"));
        chart_.getSeries(damped)->setMarkType(AttMark::CircleMark);
        // The sine gets 101 points for t from 0 to 10.
        for (int i = 0; i <= 100; ++i) {
            const double t = 0.1 * i;
            chart_.addPoint(sine, DVect2(t, std::sin(t)), false);
            // The damped series takes each fourth step, 26 points 0.4 apart. Its gap is flagged at
            // i = 60, t = 6; that index must be a multiple of 4, or the flag would never be
            // passed.
            if (i % 4 == 0)
                chart_.addPoint(damped, DVect2(t, std::exp(-0.3 * t) * std::cos(2.0 * t)), i == 60);
        }
    }
    uint32_t render(RenderTarget* target, int alpha, uint32_t firstPick) override
    {
        return chart_.render(target, alpha, firstPick);
    }
    void renderDevice(QPainter& painter, RenderTarget* target, int pass) override
    {
        Q_UNUSED(pass)
        chart_.renderDevice(painter, target);
    }
    // The chart is flat in the 3D build as well.
    int dimension() const override { return 2; }
    QString getPluginName() const override { return QStringLiteral("ChartLook"); }
    IString getName() const override { return IString("Chart"); }
    PlotItem* clone(QObject* parent, uint32_t code) const override
    {
        Q_UNUSED(parent)
        Q_UNUSED(code)
        return new LookChartItem;
    }
    QString getKeyword() const override { return QStringLiteral("chartlook"); }

private:
    DI2Chart chart_;
};

} // namespace

// Exit codes: 2 for a wrong argument count, 1 when drawing throws or the image cannot be written,
// 0 on success.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE.png\n", argv[0]);
        return 2;
    }
    // Must stay ahead of the QApplication, as some Qt application attributes take effect only when
    // set before it is constructed.
    Display::prepareApplication();
    QApplication app(argc, argv);
    try {
        // Both displays live inside the try block, so they are destroyed before app, also when an
        // exception leaves the block.
        Display display;
        display.resize(800, 600);
        display.add(new LookItem, true);
        // Fitting comes after add, because the view is fitted to the extent of what the display
        // holds.
        display.getView()->resetView(true, false);
        Display charts;
        charts.resize(800, 600);
        charts.add(new LookChartItem, true);
        QImage image(1600, 600, QImage::Format_RGB32);
        // A new QImage has undefined pixels until it is filled.
        image.fill(Qt::white);
        {
            // The inner block ends the painter before the image is saved.
            QPainter painter(&image);
            painter.drawImage(0, 0, display.grabImage(QSize(800, 600)));
            painter.drawImage(800, 0, charts.grabImage(QSize(800, 600)));
            painter.setPen(Qt::gray);
            // Separates the halves at x = 800, drawn over the first column of the chart's image.
            painter.drawLine(800, 0, 800, 599);
        }
        // The format is given, so a PNG is written whatever suffix the file name has.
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
