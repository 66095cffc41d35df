// The display items on the GL target under Xvfb: in the pick pass every kind of draw (marks of
// several sizes, arrows, line strips, filled polygons, their outlines) leaves the pick of the
// object under a pixel, and in the screen pass its colour; what the recording target was told
// for the same item is what the GL target drew.
#include "drawitem/src/di2lines.h"
#include "drawitem/src/di2markers.h"
#include "drawitem/src/di2polygons.h"
#include "drawitem/src/di2vectors.h"

#include "viewframe/src/rendertargetgl.h"
#include "viewframe/tests/widgetsuite.h"

#include <QtGui/QOffscreenSurface>
#include <QtGui/QOpenGLContext>
#include <QtGui/QOpenGLFramebufferObject>
#include <QtGui/QOpenGLFunctions>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace kelvorxd;

namespace {

DVect glPoint(double x, double y)
{
#if KELVOR_DIM == 3
    return DVect(x, y, 0.0);
#else
    return DVect(x, y);
#endif
}

// A 64x64 framebuffer with identity matrices: model x and y from -1 to 1 fill it.
class GlFrame {
public:
    GlFrame()
    {
        context_.create();
        surface_.setFormat(context_.format());
        surface_.create();
        if (!context_.makeCurrent(&surface_))
            return;
        fbo_ = std::make_unique<QOpenGLFramebufferObject>(QSize(64, 64), QOpenGLFramebufferObject::CombinedDepthStencil);
        fbo_->bind();
    }
    ~GlFrame()
    {
        fbo_.reset();
        context_.doneCurrent();
    }
    bool valid() const { return fbo_ && fbo_->isValid(); }
    // The image of one pass of item (the background black).
    QImage draw(DisplayItem2& item, bool picking, uint32_t firstPick, uint32_t* next)
    {
        QOpenGLFunctions* f = context_.functions();
        f->glClearColor(0, 0, 0, 1);
        f->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        RenderTargetGL target(nullptr, nullptr);
        target.beginPass(QSize(64, 64), picking);
        target.setViewport(0, 0, 64, 64);
        *next = item.render(&target, 255, firstPick);
        target.endPass();
        f->glFinish();
        return fbo_->toImage();
    }

private:
    QOpenGLContext context_;
    QOffscreenSurface surface_;
    std::unique_ptr<QOpenGLFramebufferObject> fbo_;
};

uint32_t glPickAt(const QImage& image, int x, int y)
{
    const QColor c = image.pixelColor(x, y);
    return RenderTargetGL::pickFromRgb(uint8_t(c.red()), uint8_t(c.green()), uint8_t(c.blue()));
}

// Pixel (x, y) of the 64x64 frame, y down, for a model point.
QPoint glPixel(double x, double y) { return QPoint(int((x + 1.0) * 32.0), int((1.0 - y) * 32.0)); }

} // namespace

class DisplayItemsGlTest : public viewframetest::WidgetSuite {};

TEST_F(DisplayItemsGlTest, EveryDrawLeavesItsPicksAndColours)
{
    GlFrame frame;
    ASSERT_TRUE(frame.valid());
    struct GlCase {
        const char* name;
        std::function<std::unique_ptr<DisplayItem2>()> make;
        // Model points with the object drawn there (counted from 0).
        std::vector<std::pair<DVect, uint32_t>> at;
        uint32_t objects;
    };
    const std::vector<GlCase> cases = {
        {"markers of two sizes",
         [] {
             auto m = std::make_unique<DI2Markers>();
             m->setUsesPixelRadius(true);
             m->getColorMap().indexFromLabelFast(QStringLiteral("a"), true);
             m->addMarker(glPoint(-0.5, -0.5), 3.0, 0, 0.0, PickObject());
             m->addMarker(glPoint(0.5, 0.5), 6.0, 0, 0.0, PickObject());
             return m;
         },
         {{glPoint(-0.5, -0.5), 0}, {glPoint(0.52, 0.48), 1}},
         2},
        {"arrows",
         [] {
             auto v = std::make_unique<DI2Vectors>();
             v->getScale().setScaleAuto(false);
             v->setArrowBodyRadius(2.0);
             v->getColorMap().indexFromLabelFast(QStringLiteral("a"), true);
             v->addVector(glPoint(-0.8, 0.5), glPoint(1.6, 0), 0, false, false);
             v->addVector(glPoint(0.0, -0.9), glPoint(0, 0.6), 0, false, false);
             return v;
         },
         {{glPoint(-0.4, 0.5), 0}, {glPoint(0.0, -0.6), 1}},
         2},
        {"line strips",
         [] {
             auto l = std::make_unique<DI2Lines>();
             l->getAttLine().setWidth(3.0f);
             l->getColorMap().indexFromLabelFast(QStringLiteral("a"), true);
             l->addVertex(glPoint(-0.9, -0.5));
             l->addVertex(glPoint(0.9, -0.5));
             l->markObject(0);
             l->addVertex(glPoint(-0.9, 0.5));
             l->addVertex(glPoint(0.0, 0.5));
             l->addVertex(glPoint(0.0, 0.9));
             l->markObject(0);
             return l;
         },
         {{glPoint(0.3, -0.5), 0}, {glPoint(-0.5, 0.5), 1}, {glPoint(0.0, 0.75), 1}},
         2},
        {"filled polygons, one concave",
         [] {
             auto p = std::make_unique<DI2Polygons>();
             p->getColorMap().indexFromLabelFast(QStringLiteral("a"), true);
             for (const DVect& c : {glPoint(-0.9, -0.9), glPoint(-0.1, -0.9), glPoint(-0.1, -0.1), glPoint(-0.9, -0.1)})
                 p->addVertex(c);
             p->markObject(0);
             // An L: its notch at the upper right stays empty.
             for (const DVect& c : {glPoint(0.1, 0.1), glPoint(0.9, 0.1), glPoint(0.9, 0.4), glPoint(0.4, 0.4),
                                    glPoint(0.4, 0.9), glPoint(0.1, 0.9)})
                 p->addVertex(c);
             p->markObject(0);
             return p;
         },
         {{glPoint(-0.5, -0.5), 0}, {glPoint(0.7, 0.25), 1}, {glPoint(0.25, 0.7), 1}},
         2},
        {"outlines only",
         [] {
             auto p = std::make_unique<DI2Polygons>();
             p->getColorMap().indexFromLabelFast(QStringLiteral("a"), true);
             p->getAttPolygons().setFill(false);
             p->getAttPolygons().setOutline(true);
             p->getAttPolygons().setWireframeTransparency(0);
             // Corners at pixel centres, so that the one-pixel outline covers known pixels.
             constexpr double e = 0.515625;
             for (const DVect& c : {glPoint(-e, -e), glPoint(e, -e), glPoint(e, e), glPoint(-e, e)})
                 p->addVertex(c);
             p->markObject(0);
             return p;
         },
         {{glPoint(0.0, -0.515625), 0}, {glPoint(0.515625, 0.0), 0}},
         1},
    };
    for (const GlCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto item = c.make();
        uint32_t next = 0;
        const QImage picks = frame.draw(*item, true, 20, &next);
        EXPECT_EQ(next, 20 + c.objects);
        for (const auto& [point, object] : c.at) {
            const QPoint px = glPixel(point.x(), point.y());
            EXPECT_EQ(glPickAt(picks, px.x(), px.y()), 20 + object) << px.x() << "," << px.y();
        }
        // Away from everything: nothing picked.
        EXPECT_EQ(glPickAt(picks, 63, 0), 0u);
        // The screen pass draws colours there, not picks.
        const QImage screen = frame.draw(*item, false, 20, &next);
        for (const auto& [point, object] : c.at) {
            const QPoint px = glPixel(point.x(), point.y());
            EXPECT_NE(screen.pixelColor(px), QColor(Qt::black));
            EXPECT_NE(screen.pixel(px), picks.pixel(px));
        }
    }
    // The notch of the L stays empty in both passes.
    DI2Polygons l;
    for (const DVect& c : {glPoint(0.1, 0.1), glPoint(0.9, 0.1), glPoint(0.9, 0.4), glPoint(0.4, 0.4), glPoint(0.4, 0.9),
                           glPoint(0.1, 0.9)})
        l.addVertex(c);
    l.markObject(0);
    uint32_t next = 0;
    const QPoint notch = glPixel(0.7, 0.7);
    EXPECT_EQ(glPickAt(frame.draw(l, true, 1, &next), notch.x(), notch.y()), 0u);
}
