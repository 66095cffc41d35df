// The scale box, offscreen, through a recording target whose model extent the test sets and a
// view whose faces toward the eye the test chooses: the range and the automatic spacing, a box
// of one point, values that are not finite, the grids per face and per pass, the label edges
// and texts, the box faces' colours, the arrows, the alpha, the words with their gates, the
// switches, legend switches and archive round trips, the legend lines, the extents, the panels
// and the prototype the main window registers.
#include "guilib/src/plotitemscalebox.h"

#include "guilib/src/kelvorapplication.h"
#include "guilib/src/kelvormainwindow.h"
#include "viewgrund/tests/suiteapplication.h"

#include "drawitem/src/plotitemregistry.h"
#include "viewframe/src/attributewidget.h"
#include "viewframe/src/iview.h"
#include "viewframe/src/legendbase.h"
#include "viewframe/src/rendertargetrecord.h"

#include "base/src/baseexception.h"
#include "module/src/parse.h"
#include "shared/src/archive.h"
#include "shared/src/archivebuffer.h"

#include "guilib/tests/qstringprint.h"

#include <QtGui/QPaintEngine>
#include <QtGui/QPainter>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QCheckBox>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <set>

using namespace kelvorxd;

namespace {

// Both are fed to the setters, the words and the archive as rejected input. inf also seeds the
// search for the outermost grid lines, where a value left at inf makes the bounds fail.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// Takes z in both builds and drops it in 2D, so that one table of cases serves both dimensions.
DVect pt(double x, double y, double z = 0.0)
{
#if KELVOR_DIM == 3
    return DVect(x, y, z);
#else
    Q_UNUSED(z)
    return DVect(x, y);
#endif
}

// A vector as command words of the build's dimension.
QString words(double x, double y, double z)
{
#if KELVOR_DIM == 3
    // The default number format keeps six significant digits and may use an exponent: 1e-7 becomes
    // "1e-07". A value that needs more digits would reach the item rounded.
    return QStringLiteral("%1 %2 %3").arg(x).arg(y).arg(z);
#else
    Q_UNUSED(z)
    return QStringLiteral("%1 %2").arg(x).arg(y);
#endif
}

// The words the item left: empty when it took them all.
QString leftover(PlotItem& item, const QString& text)
{
    // The text becomes one input line and modify takes words from its front. Only the first word
    // left is returned, which is enough to tell whether the item took them all. An exception from
    // a bad value passes through, and the tests of bad words rely on that.
    Parse parse(kelvor::InputLine(text, QStringLiteral("Command Line"), 1, false, false));
    item.modify(parse);
    return parse.isToken() ? QString(parse.getToken()) : QString();
}

// The counterpart of leftover for the legend's own words, which go through modifyLegend and not
// through modify.
QString legendLeftover(PlotItem& item, const QString& text)
{
    Parse parse(kelvor::InputLine(text, QStringLiteral("Command Line"), 1, false, false));
    item.modifyLegend(parse);
    return parse.isToken() ? QString(parse.getToken()) : QString();
}

#if KELVOR_DIM == 3
// Faces in the item's order: y minimum, y maximum, x maximum, x minimum, z minimum, z maximum,
// found from a face's outward normal.
int faceOf(const DVect3& n)
{
    // Picks the axis with the largest absolute component, so the normal needn't be of unit length.
    // The comparison is strict, so the lower axis wins a tie.
    unsigned k = 0;
    for (unsigned i = 1; i < 3; ++i) {
        if (std::abs(n[i]) > std::abs(n[k]))
            k = i;
    }
    const bool up = n[k] > 0.0;
    // The axis and the sign give the face: (0, -1, 0) has k = 1 and is not up, which is face 0;
    // (1, 0, 0) is face 2; (0, 0, 1) is face 5. The planes tables in the tests below follow the
    // same order and must change with it.
    return k == 1 ? (up ? 1 : 0) : (k == 0 ? (up ? 2 : 3) : (up ? 5 : 4));
}
#endif

// A view whose faces toward the eye are the ones the test lists.
class FaceView : public IView {
public:
    // Face numbers as faceOf gives them. The set is read at each query, so a test can change it
    // between two renders. An empty set means that no face looks toward the eye.
    std::set<int> toward;
    DVect getViewCenter() const override { return DVect(); }
    double getViewRadius() const override { return 1.0; }
    double getMagnification() const override { return 1.0; }
    bool getLocked() const override { return false; }
    void setLocked(bool) override {}
    void setViewCenter(const DVect&) override {}
    QSize getWindowSize() const override { return QSize(1024, 768); }
    // A flat mapping of 100 pixels per unit about the window's centre, with y downward: (1, 1, 0)
    // goes to (612, 284). The depth is fixed at 0.5.
    DVect3 project(const DVect3& p) const override { return DVect3(512 + 100 * p.x(), 384 - 100 * p.y(), 0.5); }
    // Inverts project in x and y. The depth can't be recovered and comes back as 0.
    DVect3 unproject(const DVect3& w) const override { return DVect3((w.x() - 512) / 100, (384 - w.y()) / 100, 0.0); }
#if KELVOR_DIM == 3
    DVect3 getForward() const override { return DVect3(0, 0, -1); }
    DVect3 getRight() const override { return DVect3(1, 0, 0); }
    DVect3 getUp() const override { return DVect3(0, 1, 0); }
    DVect3 getEyePosition() const override { return DVect3(0, 0, 10); }
    double getDistance() const override { return 10.0; }
    double getDip() const override { return 0.0; }
    double getDipDirection() const override { return 0.0; }
    double getRoll() const override { return 0.0; }
    bool getPerspective() const override { return false; }
    double getAngle() const override { return 30.0; }
    double getNearClip() const override { return 0.1; }
    double getFarClip() const override { return 100.0; }
    // Decides by the normal alone. The eye position and the forward direction above play no part,
    // so combinations of faces that no real eye could see are possible too, such as five of the
    // six.
    bool isPlaneTowardViewer(const DVect3& point, const DVect3& normal) const override
    {
        Q_UNUSED(point)
        return toward.count(faceOf(normal)) != 0;
    }
    // Only the sign carries meaning here. It agrees with isPlaneTowardViewer, so an item that asks
    // either method learns the same about a face.
    double getPlaneViewDistance(const DVect3& point, const DVect3& normal) const override
    {
        Q_UNUSED(point)
        return toward.count(faceOf(normal)) ? 1.0 : -1.0;
    }
#else
    // A fixed window of 10 by 8 units about the origin, whatever the item's box is.
    DExtent2 getViewExtent() const override { return DExtent2(DVect2(-5, -4), DVect2(5, 4)); }
    DExtent2 getActualExtent() const override { return getViewExtent(); }
#endif
};

// The recording target with a model extent of the test's choosing; it keeps the alphas of
// every colour given.
class BoxTarget : public RenderTargetRecord {
public:
    using RenderTargetRecord::RenderTargetRecord;
    using RenderTargetRecord::setColor;
    // Starts empty, which the tests use as the case that leads to the unit box. A test sets it
    // before rendering, since the item reads it through getModelExtent.
    DExtent extent = DExtent::nothing();
    // Collects over several renders. clearLog is not overridden here and leaves this set alone, so
    // a test that wants the alphas of one render clears it itself.
    std::set<int> alphas;
    DExtent getModelExtent() const override { return extent; }
    void setColor(const QColor& colour, int alpha) override
    {
        // The base class records the call first, so its log stays complete and the alpha is an
        // addition to it.
        RenderTargetRecord::setColor(colour, alpha);
        alphas.insert(alpha);
    }
    void setColorPointer(int components, const uint8_t* data, uint32_t stride) override
    {
        // The number of vertices isn't known yet, so only the pointer is kept. The colours are
        // read in drawArray, and the caller's array has to live until then.
        RenderTargetRecord::setColorPointer(components, data, stride);
        colours_ = data;
    }
    void drawArray(Object object, uint64_t count, const std::vector<uint64_t>* ends) override
    {
        RenderTargetRecord::drawArray(object, count, ends);
        // Expects four packed bytes per vertex with the alpha last: for vertex 2 that is byte 4 *
        // 2 + 3 = 11. Without a colour pointer the loop doesn't run.
        for (uint64_t v = 0; colours_ && v < count; ++v)
            alphas.insert(colours_[4 * v + 3]);
        // The pointer is good for one draw. Kept longer, it would let a later draw without colours
        // of its own read an array that may be gone.
        colours_ = nullptr;
    }
    // The line segments drawn with begin and end.
    std::vector<std::pair<DVect3, DVect3>> segments() const
    {
        // Copies the ends out of the recorded primitives, so the result stays usable after the log
        // is cleared.
        std::vector<std::pair<DVect3, DVect3>> out;
        for (const Primitive& p : primitives()) {
            // Primitives of another kind, or with more or fewer than two vertices, are left out,
            // so the pair below always has both its ends.
            if (p.object_ == LineSegmentsObject && p.vertices_.size() == 2)
                out.emplace_back(p.vertices_[0], p.vertices_[1]);
        }
        return out;
    }

private:
    const uint8_t* colours_ = nullptr;
};

// What a legend draws: the texts.
class TextEngine : public QPaintEngine {
public:
    // Claiming all features keeps QPainter from emulating any of them, so that text arrives at
    // drawTextItem as text and not as shapes.
    TextEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    // QPainter becomes active only if this returns true. With false the legend would draw nothing
    // and the list of texts would stay empty.
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    // Takes one entry per text item. The legend test compares whole lines, so it depends on a line
    // arriving in one piece.
    void drawTextItem(const QPointF&, const QTextItem& item) override { texts << item.text(); }
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    Type type() const override { return QPaintEngine::User; }
    QStringList texts;
};

// A paint device without pixels: it gives QPainter the engine that collects the text, and fixed
// measures for the layout.
class TextDevice : public QPaintDevice {
public:
    QPaintEngine* paintEngine() const override { return &engine_; }
    QStringList texts() const { return engine_.texts; }

protected:
    // Fixed numbers keep the fonts and the layout independent of the screen on which the tests
    // run.
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth:
            return 400;
        case PdmHeight:
            return 600;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            // Qt wants this ratio as a scaled integer. The scale itself stands for a ratio of 1,
            // in agreement with the case above.
            return int(QPaintDevice::devicePixelRatioFScale());
        default:
            return QPaintDevice::metric(m);
        }
    }

private:
    // paintEngine is const in Qt's interface but hands out a pointer through which the engine is
    // changed, hence mutable.
    mutable TextEngine engine_;
};

QStringList legendTexts(PlotItemScaleBox& item)
{
    // The device is declared before the painter and so outlives it, as Qt requires. The painter is
    // ended before the texts are read.
    TextDevice device;
    LegendBase legend;
    QPainter painter(&device);
    item.renderLegend(painter, &legend);
    painter.end();
    return device.texts();
}

// The application is started once for the suite and shared by its tests, while view_ and target_
// are built anew for each test. An extent or a set of faces therefore doesn't carry over from one
// test to the next, but it does between the cases of one test.
class ScaleBox : public ::testing::Test {
protected:
    static void SetUpTestSuite() { suite_.start("plotitemscalebox_test"); }
    static void TearDownTestSuite() { suite_.stop(); }
    static inline guitest::SuiteApplication<KelvorApplication> suite_;

    // A rendered item on a target whose faces toward the eye are given.
    std::unique_ptr<PlotItemScaleBox> rendered(const QString& text, const std::set<int>& toward = {})
    {
        // The words go in before the render, because the range and the spacings are derived from
        // the settings during it. A word left over is reported but doesn't stop the render.
        auto item = std::make_unique<PlotItemScaleBox>();
        EXPECT_EQ(leftover(*item, text), QString()) << text.toStdString();
        view_.toward = toward;
        // Clears the record so that the counts and segments read afterwards belong to this render
        // alone.
        target_.clearLog();
        // Hands over the item's own alpha, which the alpha test then looks for in every colour
        // recorded.
        item->render(&target_, item->getAlpha(), 1);
        return item;
    }

    // Has to stand before target_, whose initializer takes its address. Members are built in the
    // order of declaration and destroyed in reverse.
    FaceView view_;
    BoxTarget target_{&view_};
};

// Compares as many components as the build has dimensions. The arguments are evaluated once per
// component, so they should have no side effects.
#define EXPECT_VECT_NEAR(a, b, tol)                                                                                    \
    for (unsigned k_ = 0; k_ < DVect::size(); ++k_)                                                                    \
        EXPECT_NEAR((a)[k_], (b)[k_], tol) << "component " << k_;

// ---- range and spacing

TEST_F(ScaleBox, RangeAndAutomaticSpacing)
{
    // Stands for a model without content. It is also given in the cases whose corners come by
    // command, where the model's extent must not matter.
    const DExtent empty = DExtent::nothing();
    struct Case {
        const char* name;
        DExtent extent;
        QString words;
        DVect boxMin, boxMax;
        double minor, major;
    };
    const DExtent cube37(pt(0, 0, 0), pt(37, 37, 37)), small(pt(5, 5, 5), pt(5.12, 5.12, 5.12)),
        cube2(pt(0, 0, 0), pt(2, 2, 2));
    // The default margin: a quarter of the mean side on every side in 3D, a tenth in 2D.
    const double quarter = KELVOR_DIM == 3 ? 0.25 : double(0.2f) / 2.0;
    // The margin word counts both sides together: 0.5 on a side of 1 gives 0.25 at either end,
    // hence -0.25 to 1.25. In 2D the expected value goes through 0.2f, about 0.200000003; on a
    // side of 37 a plain 0.1 would be off by about 5.5e-8, more than the tolerance of 1e-9. The
    // spacings are the same in both builds although the margins differ.
    const Case cases[] = {
        {"empty extent: the unit box", empty, "", pt(-quarter, -quarter, -quarter),
         pt(1 + quarter, 1 + quarter, 1 + quarter), 0.1, 0.5},
        {"mean side 37", cube37, "", pt(-37 * quarter, -37 * quarter, -37 * quarter),
         pt(37 * (1 + quarter), 37 * (1 + quarter), 37 * (1 + quarter)), 2, 10},
        {"mean side 0.12", small, "", pt(5 - 0.12 * quarter, 5 - 0.12 * quarter, 5 - 0.12 * quarter),
         pt(5.12 + 0.12 * quarter, 5.12 + 0.12 * quarter, 5.12 + 0.12 * quarter), 0.01, 0.05},
        {"n = 20: minor p, major 10p", cube2, "", pt(-2 * quarter, -2 * quarter, -2 * quarter),
         pt(2 + 2 * quarter, 2 + 2 * quarter, 2 + 2 * quarter), 0.1, 1},
        {"corners in reverse order", empty,
         "auto-range off range-margin 0.5 range-min " + words(1, 1, 1) + " range-max " + words(0, 0, 0),
         pt(-0.25, -0.25, -0.25), pt(1.25, 1.25, 1.25), 0.1, 0.5},
        {"margin 0: the box on the corners", empty,
         "auto-range off range-margin 0 range-min " + words(0, 0, 0) + " range-max " + words(3, 3, 3), pt(0, 0, 0),
         pt(3, 3, 3), 0.2, 1},
        {"a negative margin is 0", empty,
         "auto-range off range-margin -1 range-min " + words(0, 0, 0) + " range-max " + words(3, 3, 3), pt(0, 0, 0),
         pt(3, 3, 3), 0.2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Must precede rendered, which derives the box from the extent as it is at that moment.
        target_.extent = c.extent;
        auto item = rendered(c.words);
        EXPECT_VECT_NEAR(item->getRangeMin(), c.boxMin, 1e-9);
        EXPECT_VECT_NEAR(item->getRangeMax(), c.boxMax, 1e-9);
        EXPECT_NEAR(item->getGridMinorScale(), c.minor, 1e-12);
        EXPECT_NEAR(item->getGridMajorScale(), c.major, 1e-12);
        // Matters for the case with margin -1: the getter, too, must show the bound and not the
        // number given.
        EXPECT_GE(item->getMargin(), 0.0);
        // The corners are the box's.
        EXPECT_VECT_NEAR(item->getCorners()[0], c.boxMin, 1e-9);
        // A corner's number is a bit mask in which bit k set means the maximum along axis k.
        // Corner 0 is therefore the minimum corner, and the last one, with every bit set, the
        // maximum corner.
        EXPECT_VECT_NEAR(item->getCorners()[PlotItemScaleBox::cornerCount_ - 1], c.boxMax, 1e-9);
    }
}

TEST_F(ScaleBox, SpacingBoundsAndValuesThatAreNotFinite)
{
    PlotItemScaleBox item;
    // Zero and a negative step both end at the same small positive bound, so a later division by
    // the step stays defined. Automatic spacing is off, since a derived value would otherwise hide
    // the stored one.
    EXPECT_EQ(leftover(item, "minor-auto off minor-scale 0 major-auto off major-scale -3"), QString());
    EXPECT_EQ(item.getGridMinorScale(), 1e-20);
    EXPECT_EQ(item.getGridMajorScale(), 1e-20);

    // Setters and the archive keep the current value; by command it is the parser's error.
    PlotItemScaleBox box;
    // With the three automatics off, the getters return the stored defaults: 0.1, 0.2 and the
    // corners 0 and 1. A bad value that got through would show in them.
    EXPECT_EQ(leftover(box, "auto-range off minor-auto off major-auto off"), QString());
    // Attached after the words, so that it counts the setters' signals alone. A count of 0 shows
    // that a rejected value doesn't even ask for a redraw.
    QSignalSpy redraws(&box, &Entity::renderRequired);
    box.setGridMinorScale(nan);
    box.setGridMajorScale(inf);
    box.setRangeMargin(nan);
    box.setRangeMargin(-inf);
    // One bad component is enough to reject the whole vector. The finite ones beside it are not
    // taken either.
    box.setModelMin(pt(nan, 0, 0));
    box.setModelMax(pt(0, inf, 0));
    EXPECT_EQ(redraws.count(), 0);
    EXPECT_EQ(box.getGridMinorScale(), 0.1);
    EXPECT_EQ(box.getGridMajorScale(), 0.2);
    EXPECT_EQ(box.getModelMin(), pt(0, 0, 0));
    EXPECT_EQ(box.getModelMax(), pt(1, 1, 1));

    // By command the same values throw instead of being ignored. In range-min the first component
    // is good and the second bad, and the checks after the loop show that no part of the vector
    // was stored.
    for (const QString& bad : {QStringLiteral("minor-scale 1e999"), QStringLiteral("major-scale nan"),
                               QStringLiteral("range-margin inf"), QStringLiteral("range-min 0 1e999 0")}) {
        SCOPED_TRACE(bad.toStdString());
        EXPECT_THROW(leftover(box, bad), Exception);
    }
    EXPECT_EQ(box.getGridMinorScale(), 0.1);
    // Compared with a fresh item instead of a number, because the default margin differs between
    // 2D and 3D.
    EXPECT_EQ(box.getMargin(), PlotItemScaleBox().getMargin());
    EXPECT_EQ(box.getModelMin(), pt(0, 0, 0));

    // A record holding numbers that are not finite.
    struct Record {
        // Writes under the labels that the item reads on restoring, which makes it possible to
        // offer it numbers that its own setters would refuse.
        void save(kelvor::Archive2& a) const
        {
            a.save("ScaleGridMinor", nan);
            a.save("ScaleGridMajor", -inf);
            a.save("Margin", nan);
            // A bad ModelMin next to a good ModelMax shows that the values are judged one by one:
            // the minimum stays at 0 while the maximum becomes 2.
            a.save("ModelMin", pt(nan, 0, 0));
            a.save("ModelMax", pt(2, 2, 2));
        }
    };
    PlotItemScaleBox restored;
    // The record says nothing about the automatics, so they are switched off beforehand. Otherwise
    // the getters could return derived spacings and not the ones kept in spite of the record.
    restored.setAutoGridMinorBool(false);
    restored.setAutoGridMajorBool(false);
    ASSERT_TRUE(kelvor::restoreFromBuffer(kelvor::saveToBuffer(Record()), restored, false));
    EXPECT_EQ(restored.getGridMinorScale(), 0.1);
    EXPECT_EQ(restored.getGridMajorScale(), 0.2);
    EXPECT_EQ(restored.getMargin(), PlotItemScaleBox().getMargin());
    EXPECT_EQ(restored.getModelMin(), pt(0, 0, 0));
    EXPECT_EQ(restored.getModelMax(), pt(2, 2, 2));
    for (unsigned k = 0; k < DVect::size(); ++k)
        EXPECT_TRUE(std::isfinite(restored.getRangeMin()[k]));
}

TEST_F(ScaleBox, TheBoxFollowsAMovingExtentWithoutRegeneration)
{
    PlotItemScaleBox item;
    // The one explicit generate of this test. What follows has to come from render alone.
    item.generate(&target_);
    target_.extent = DExtent(pt(0, 0, 0), pt(10, 10, 10));
    // In 3D the box now ends at 10 + 10 * 0.25 = 12.5, and after the extent doubles at 25. In 2D,
    // with a tenth, the ends are about 11 and 22.
    item.render(&target_, 255, 1);
    const DVect before = item.getRangeMax();
    target_.extent = DExtent(pt(0, 0, 0), pt(20, 20, 20));
    QSignalSpy redraws(&item, &Entity::renderRequired);
    item.render(&target_, 255, 1);
    EXPECT_GT(item.getRangeMax().x(), before.x());
    // The corners must move together with the range, since the box faces and the labels are placed
    // by them.
    EXPECT_VECT_NEAR(item.getCorners()[PlotItemScaleBox::cornerCount_ - 1], item.getRangeMax(), 1e-9);
    // The change was followed inside render. A flag set here would mean that the item asks for a
    // full generation whenever the model moves.
    EXPECT_FALSE(item.getRegenerate());
    // An unchanged extent derives nothing again.
    redraws.clear();
    // Guards against a loop: if a render with nothing changed asked for another redraw, the view
    // would never come to rest.
    item.render(&target_, 255, 1);
    EXPECT_EQ(redraws.count(), 0);
}

TEST_F(ScaleBox, ABoxOfOnePointKeepsItsSpacingsAndCorners)
{
    struct Case {
        const char* name;
        DExtent extent;
        QString words;
    };
    const Case cases[] = {
        {"corners equal, margin 0", DExtent::nothing(),
         "auto-range off range-margin 0 range-min " + words(2, 2, 2) + " range-max " + words(2, 2, 2)},
        {"an extent of one point", DExtent(pt(3, 3, 3), pt(3, 3, 3)), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlotItemScaleBox item;
        // The first render, on the empty extent, gives the item the unit box with spacings 0.1 and
        // 0.5. These are the values that must survive the degenerate box.
        target_.extent = DExtent::nothing();
        item.render(&target_, 255, 1);
        // A copy, not a reference, so that the comparison at the end is with the state before the
        // second render.
        const auto corners = item.getCorners();
        target_.extent = c.extent;
        EXPECT_EQ(leftover(item, c.words), QString());
        EXPECT_NO_THROW(item.render(&target_, 255, 1));
        // The range does collapse to the point, while the spacings and corners stay as they were.
        // A side of 0 offers nothing from which to derive a step.
        EXPECT_EQ(item.getRangeDiameter(), 0.0);
        EXPECT_EQ(item.getGridMinorScale(), 0.1);
        EXPECT_EQ(item.getGridMajorScale(), 0.5);
        EXPECT_EQ(item.getCorners(), corners);
    }
}

TEST_F(ScaleBox, CoarsenedStepsOfTheOneTwoFiveSeries)
{
    struct Case {
        double length, step;
        int limit;
        double expected;
    };
    // A step is kept while the length holds no more than the limit of them. Beyond that, length /
    // limit is rounded up to the next 1, 2 or 5 times a power of ten: 201 / 200 = 1.005 becomes 2.
    // A quotient already in the series is taken as it is: 2e6 / 200 = 10^4 stays 10^4.
    const Case cases[] = {
        {1.5, 0.1, 200, 0.1},     // within the limit: unchanged
        {1.5, 0.001, 200, 0.01},  // 1500 steps: 0.0075 wanted, 0.01 taken
        {2e6, 1e-3, 200, 1e4},    // 10^9 steps
        {1.5, 0.01, 25, 0.1},     // 150 labels: 0.06 wanted
        {10, 0.3, 25, 0.5},       // 33 labels: 0.4 wanted
        {200, 1, 200, 1},         // exactly the limit
        {201, 1, 200, 2},         // one over
        {1.0, 0.0, 200, 0.0},     // no step: no layout at all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.length << " / " << c.step << " within " << c.limit);
        const double s = PlotItemScaleBox::coarsenStep(c.length, c.step, c.limit);
        // The tolerance is relative, because the expected steps run from 0.01 to 10^4. For the
        // expected 0 it is 0 as well, so that result must be exact.
        EXPECT_NEAR(s, c.expected, c.expected * 1e-12);
        // Leaves out the case without a step, where the quotient below would divide by zero.
        if (c.step > 0) {
            EXPECT_LE(std::floor(c.length / s), c.limit);
        }
    }
}

// ---- drawing

#if KELVOR_DIM == 3
// The face a segment lies in (both ends on the face's plane), -1 for none.
int faceOfSegment(const PlotItemScaleBox& item, const std::pair<DVect3, DVect3>& s)
{
    const DVect3 lo = item.getRangeMin(), hi = item.getRangeMax();
    // Scaled by the box's diagonal, so that the test for lying on a plane means the same for small
    // and large boxes.
    const double tol = 1e-6 * (hi - lo).mag();
    const struct {
        unsigned axis;
        double at;
    } planes[6] = {{1, lo.y()}, {1, hi.y()}, {0, hi.x()}, {0, lo.x()}, {2, lo.z()}, {2, hi.z()}};
    // The first matching plane wins. A segment along an edge of the box lies in two faces and is
    // counted for the one with the lower number.
    for (int f = 0; f < 6; ++f) {
        if (std::abs(s.first[planes[f].axis] - planes[f].at) < tol && std::abs(s.second[planes[f].axis] - planes[f].at) < tol)
            return f;
    }
    return -1;
}

TEST_F(ScaleBox, GridsOnTheFacesTurnedAwayAndAllWithFront)
{
    struct Case {
        const char* name;
        QString words;
        std::set<int> toward, expected;
    };
    // Without front the expected faces are those missing from toward: {0, 2, 4} leaves {1, 3, 5}.
    // With front the same view gives all six.
    const Case cases[] = {
        {"three faces toward the eye", "labels off", {0, 2, 4}, {1, 3, 5}},
        {"one face away", "labels off", {0, 1, 2, 3, 4}, {5}},
        {"front: every face", "labels off front on", {0, 2, 4}, {0, 1, 2, 3, 4, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto item = rendered(c.words, c.toward);
        // A segment that lies in no face enters the set as -1, so stray lines fail the comparison
        // too and not just missing or extra faces.
        std::set<int> faces;
        for (const auto& s : target_.segments())
            faces.insert(faceOfSegment(*item, s));
        EXPECT_EQ(faces, c.expected);
    }
}
#endif

TEST_F(ScaleBox, LinesPerPassWithinTheLimitAndCoveringTheFace)
{
    struct Case {
        const char* name;
        QString words;
        double side, corner;
    };
    // The first two cases ask for far more lines than can be drawn: in 3D a side of 1.5 at 0.001
    // is 1500 steps. The third is about precision: near 10^9 neighbouring single-precision numbers
    // are 64 apart, so line positions rounded that way would shift or coincide.
    const Case cases[] = {
        {"unit box, minor step 0.001", "minor-auto off minor-scale 0.001", 1, 0},
        {"side 10^6, minor step 0.001", "minor-auto off minor-scale 0.001", 1e6, 0},
        {"far from the origin", "", 1e3, 1e9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double a = c.corner, b = c.corner + c.side;
        target_.extent = DExtent(pt(a, a, a), pt(b, b, b));
        // One face away from the eye (the z maximum in 3D), only the minor grid.
        auto item = rendered("labels off major-grid off " + c.words, {0, 1, 2, 3, 4});
        const auto segments = target_.segments();
        // Stops here if nothing was drawn, since an empty list would satisfy the upper bound
        // below.
        ASSERT_FALSE(segments.empty());
        // A face is covered by two passes, one for each of its directions, and the bound allows
        // each pass 2 * sideCap_ + 1 lines.
        EXPECT_LE(segments.size(), size_t(2 * (2 * PlotItemScaleBox::sideCap_ + 1)));
        // The lines of the pass along x reach both ends of the face within one step.
        double lo = inf, hi = -inf;
        // Looks at the segments whose two ends share their x and keeps the smallest and largest x
        // found. The fixed 1e-6 in the tolerance leaves room for rounding at 10^9, where
        // neighbouring doubles are about 1.2e-7 apart.
        for (const auto& s : segments) {
            if (std::abs(s.first.x() - s.second.x()) < 1e-9 * c.side + 1e-6) {
                lo = std::min(lo, s.first.x());
                hi = std::max(hi, s.first.x());
            }
        }
        const double side = item->getRangeMax().x() - item->getRangeMin().x();
        // The coverage is judged by the coarsened step, not by the one set: for 0.001 on a side of
        // 1.5 the lines drawn lie further apart than 0.001.
        const double step = PlotItemScaleBox::coarsenStep(side, item->getGridMinorScale(), PlotItemScaleBox::gridLimit_);
        // The one percent allows for rounding. A pass cut off by a cap on its lines would leave a
        // gap of several steps here or at the other end.
        EXPECT_LE(lo - item->getRangeMin().x(), step * 1.01);
        EXPECT_LE(item->getRangeMax().x() - hi, step * 1.01);
    }
}

// The labels of an axis: their texts and the corners of the edge their anchors lie on.
struct AxisLabels {
    QStringList texts;
    std::set<std::pair<int, int>> edges;
};

AxisLabels labelsOf(PlotItemScaleBox& item, int axis)
{
    AxisLabels out;
    DI2Labels& labels = item.getLabels();
    const auto& cube = item.getCorners();
    for (size_t i = 0; i < labels.size(); ++i) {
        // The colour index of a label is its axis number, which is how the labels of the axes are
        // told apart.
        if (labels.getColorIndex(i) != axis)
            continue;
        out.texts << labels.getText(i);
        const DVect a = labels.getAnchor(i);
        // The edge of the axis whose other coordinates the anchor has.
        for (int c0 = 0; c0 < PlotItemScaleBox::cornerCount_; ++c0) {
            // Sets the axis bit to get the other end of the edge: for axis 1, corner 4 leads to
            // corner 6. If the bit was set already, c1 equals c0 and the corner is skipped, so an
            // edge is met once, from its lower end.
            const int c1 = c0 | (1 << axis);
            if (c1 == c0)
                continue;
            // The coordinate along the axis is free and the others must agree with the corner's.
            // On a box with sides above the tolerance, an anchor thus fits at most one edge of its
            // axis.
            bool on = true;
            for (unsigned k = 0; k < DVect::size(); ++k)
                on = on && (int(k) == axis || std::abs(a[k] - cube[size_t(c0)][k]) < 1e-9);
            if (on)
                out.edges.insert({c0, c1});
        }
    }
    return out;
}

TEST_F(ScaleBox, LabelsOnTheOutlineEdgesAtTheMajorLines)
{
    using Edges = std::set<std::pair<int, int>>;
    struct Case {
        const char* name;
        std::set<int> toward;
        Edges x, y, z;
    };
    const QStringList unitTexts{"0", "0.5", "1"};
#if KELVOR_DIM == 3
    // An axis is labelled along an edge between a face toward the eye and one turned away. With
    // the top alone, edge 4-5 lies between the top and the y minimum, while any z edge has two
    // faces turned away and gets no labels. In the third case edge 1-5 separates the y minimum,
    // toward, from the x maximum, away.
    const Case cases[] = {
        {"the top face alone", {5}, {{4, 5}}, {{4, 6}}, {}},
        {"the bottom face alone", {4}, {{0, 1}}, {{0, 2}}, {}},
        {"y minimum, x minimum and top", {0, 3, 5}, {{0, 1}}, {{0, 2}}, {{1, 5}}},
        {"no face toward the eye: no outline", {}, {}, {}, {}},
    };
#else
    const Case cases[] = {{"the plane: edges 0-1 and 0-2", {}, {{0, 1}}, {{0, 2}}, {}}};
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto item = rendered("", c.toward);
        // Indexed by axis. In 2D the loop ends before the third entry, so z stays unused there.
        const Edges* expected[3] = {&c.x, &c.y, &c.z};
        for (int axis = 0; axis < int(DVect::size()); ++axis) {
            SCOPED_TRACE(axis);
            const AxisLabels l = labelsOf(*item, axis);
            EXPECT_EQ(l.edges, *expected[axis]);
            // Ticks at 0, 0.5 and 1 on the box from -0.25 to 1.25; the 0 computed from -0.25 in
            // single-precision steps prints as 0.
            if (!expected[axis]->empty())
                EXPECT_EQ(l.texts, unitTexts);
            else
                EXPECT_TRUE(l.texts.isEmpty());
        }
    }
}

TEST_F(ScaleBox, LabelValuesTakeTheExponent)
{
    target_.extent = DExtent(pt(0, 0, 0), pt(3000, 3000, 3000));
    auto item = rendered("", {4});
    // The exponent is chosen automatically: the ticks at 0, 1000, 2000 and 3000 are divided by
    // 10^3 and read 0 to 3.
    EXPECT_EQ(item->getExponent().getExponent(), 3);
    EXPECT_EQ(labelsOf(*item, 0).texts, (QStringList{"0", "1", "2", "3"}));
}

#if KELVOR_DIM == 3
TEST_F(ScaleBox, BoxFacesColouredByPairs)
{
    auto item = rendered("");
    DI2Polygons& poly = item->getPolygons();
    ASSERT_EQ(poly.getPolygonCount(), 6u);
    AttColorMap& map = poly.getColorMap();
    EXPECT_EQ(map.getCategory(), QStringLiteral("ScaleBox"));
    const char* const labels[3] = {"X", "Y", "Z"};
    // Face pairs: y minimum and maximum "X", x maximum and minimum "Y", z "Z"; each face's
    // corners on its plane.
    const struct {
        // The same face order as in faceOf, written as the axis and the side on which the face's
        // plane lies.
        unsigned axis;
        bool high;
    } planes[6] = {{1, false}, {1, true}, {0, true}, {0, false}, {2, false}, {2, true}};
    for (size_t f = 0; f < 6; ++f) {
        SCOPED_TRACE(f);
        // Halving the face number gives the pair: faces 0 and 1 take label 0, 2 and 3 label 1, 4
        // and 5 label 2.
        EXPECT_EQ(poly.getColorIndex(f), map.indexFromLabelFast(labels[f / 2], false));
        // A half-open range of vertex indices, so end - begin is the number of corners.
        const auto [begin, end] = poly.getPolygonVertices(f);
        ASSERT_EQ(end - begin, 4u);
        const double at = planes[f].high ? item->getRangeMax()[planes[f].axis] : item->getRangeMin()[planes[f].axis];
        for (size_t v = begin; v < end; ++v)
            EXPECT_NEAR(poly.getVertex(v)[planes[f].axis], at, 1e-12);
    }
    // Without this, the checks in the loop would also pass if every label led to one and the same
    // index.
    EXPECT_NE(map.indexFromLabelFast("X", false), map.indexFromLabelFast("Z", false));
}
#endif

TEST_F(ScaleBox, ArrowsOnlyWithArrowsAndTheAlphaPassedOn)
{
    auto plain = rendered("");
    EXPECT_EQ(target_.count("renderVectorsAsArrows"), 0);
    const int alpha = plain->getAlpha();
#if KELVOR_DIM == 3
    // Integer arithmetic: 255 * 25 / 100 is 63, with the fraction of 63.75 cut off.
    EXPECT_EQ(alpha, 255 * 25 / 100); // transparency 75 at construction
    auto arrows = rendered("arrows on");
    EXPECT_EQ(target_.count("renderVectorsAsArrows"), 1);
    EXPECT_EQ(arrows->getAxes().getPosition(), arrows->getRangeMin());
#else
    EXPECT_EQ(alpha, 255);
#endif
    // Needed because the renders above have already left their alphas in the set, and rendered
    // doesn't empty it.
    target_.alphas.clear();
    rendered("");
    // A set with exactly one member proves that no colour, given singly or by array, was drawn
    // with a different alpha.
    EXPECT_EQ(target_.alphas, std::set<int>{alpha});
}

// ---- commands

TEST_F(ScaleBox, GatedWordsAreNotTaken)
{
    struct Case {
        QString before, word;
        bool taken;
    };
    // Pairs of a state and a word, mostly the same word with its switch off and on, so that a
    // refusal can't come from a misspelt word. x-color depends on two switches at once, arrows and
    // arrow-label. In 2D the last four words are refused without any switch before them.
    const Case cases[] = {
        {"minor-grid off", "minor-scale 0.3", false},
        {"minor-grid on", "minor-scale 0.3", true},
        {"major-grid off", "major-line width 3", false},
        {"major-grid on", "major-line width 3", true},
        {"labels off", "label-lines width 2", false},
        {"labels on", "label-lines width 2", true},
        {"labels off", "text size 20", false},
        {"labels on", "text size 20", true},
        {"auto-range on", "range-min " + words(1, 2, 3), false},
        {"auto-range on", "range-margin 1", false},
        {"auto-range off", "range-max " + words(1, 2, 3), true},
        {"", "exponent automatic off value 3", true},
#if KELVOR_DIM == 3
        {"arrows off", "arrow-label off", false},
        {"arrows on", "arrow-label off", true},
        {"arrows on arrow-label off", "x-color red", false},
        {"arrows on arrow-label on", "x-color red", true},
        {"box off", "polygons fill off", false},
        {"box on", "polygons fill off", true},
#else
        {"", "box on", false},
        {"", "front on", false},
        {"", "arrows on", false},
        {"", "arrow-label on", false},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.before + " | " + c.word).toStdString());
        PlotItemScaleBox item;
        ASSERT_EQ(leftover(item, c.before), QString());
        // A refused word must leave no trace. Comparing the switches before and after would also
        // reveal a setting changed ahead of the refusal.
        const QString before = item.getCommandSwitches().join(' ');
        const QString left = leftover(item, c.word);
        EXPECT_EQ(left.isEmpty(), c.taken);
        if (!c.taken) {
            EXPECT_EQ(item.getCommandSwitches().join(' '), before);
        }
    }
}

#if KELVOR_DIM == 2
TEST_F(ScaleBox, RestoredArrowsTakeTheAxisWordsButWriteNone)
{
    // No command turns the arrows on in 2D; a restored plot can. Their words then apply, and
    // the switches leave them out, so that a fresh item reads the switches back.
    PlotItemScaleBox item;
    // Goes through the setter, the same state a restored plot can bring, since the word for it
    // isn't taken in 2D.
    item.setShowAxesBool(true);
    EXPECT_EQ(leftover(item, "x-color red"), QString());
    EXPECT_EQ(item.getAxes().getColor(0), QColor(Qt::red));
    const QStringList switches = item.getCommandSwitches();
    PlotItemScaleBox fresh;
    // The fresh item has its arrows off and would leave an x-color over, so this fails if the
    // switches contain any word of the axes.
    EXPECT_EQ(leftover(fresh, switches.join(' ')), QString());
    auto arrows = rendered("");
    EXPECT_EQ(target_.count("renderVectorsAsArrows"), 0);
    arrows->setShowAxesBool(true);
    // Renders again on the same record without clearing it, so the count has to go from the 0 just
    // checked to 1.
    arrows->render(&target_, 255, 1);
    EXPECT_EQ(target_.count("renderVectorsAsArrows"), 1);
}
#endif

TEST_F(ScaleBox, BadAttributeWordsAreTheParsersErrors)
{
    // Four ways to fail: a number out of range, an unknown name, an exponent out of range and a
    // word that is no number. In contrast to a gated word, which is left over, these throw.
    for (const char* bad : {"minor-line width 0", "label-lines style wavy", "exponent value 999", "minor-scale x"}) {
        SCOPED_TRACE(bad);
        PlotItemScaleBox item;
        const QStringList before = item.getCommandSwitches();
        EXPECT_THROW(leftover(item, bad), Exception);
        // The exception must not leave half a change behind, so the switches are the same as
        // before the word.
        EXPECT_EQ(item.getCommandSwitches(), before);
    }
}

TEST_F(ScaleBox, SwitchesReadBackIntoAFreshItem)
{
    // The configurations mix settings with switches that hide them, such as major-line words
    // before labels off and an exponent given by hand. The corner 1e-7 checks that a very small
    // number survives being written and read.
    const QString configs[] = {
        "",
        "minor-grid off major-auto off major-scale 0.25 major-line width 3 color red labels off auto-range off "
        "range-margin 0.125 range-min " +
            words(-1.5, 2, 1e-7) + " range-max " + words(3, 4, 5) + " transparency 10",
        "minor-auto off minor-scale 0.3 text size 20 label-lines style dash exponent automatic off value -3 legend off"
#if KELVOR_DIM == 3
        " box on polygons outline on color-list label X color blue front on arrows on arrow-label on z-color green",
        "box off arrows on arrow-label off"
#endif
    };
    for (const QString& config : configs) {
        SCOPED_TRACE(config.toStdString());
        PlotItemScaleBox item;
        ASSERT_EQ(leftover(item, config), QString());
        const QStringList switches = item.getCommandSwitches();
        PlotItemScaleBox fresh;
        EXPECT_EQ(leftover(fresh, switches.join(' ')), QString());
        // Reading the switches back and writing them again must give the same list, in the same
        // order.
        EXPECT_EQ(fresh.getCommandSwitches(), switches);
    }
    // The order of the groups.
    PlotItemScaleBox item;
    // With the automatic range on, the corners' words would not be taken on reading back.
    // Switching it off brings the margin and both corners into the list.
    ASSERT_EQ(leftover(item, "auto-range off"), QString());
    QStringList heads;
    for (const QString& s : item.getCommandSwitches())
        heads << s.section(' ', 0, 0);
#if KELVOR_DIM == 3
    // color-list stands twice, once after the box's words and once after text. The lists are
    // therefore compared in order, since comparing sets would hide the loss of one of them.
    const QStringList expected{"box", "polygons", "cut-line", "color-list", "minor-grid", "minor-auto", "minor-scale",
                               "minor-line", "major-grid", "major-auto", "major-scale", "major-line", "front", "arrows",
                               "labels", "text", "color-list", "label-lines", "exponent", "auto-range", "range-margin",
                               "range-min", "range-max", "active", "legend", "transparency"};
#else
    const QStringList expected{"minor-grid", "minor-auto", "minor-scale", "minor-line", "major-grid", "major-auto",
                               "major-scale", "major-line", "labels", "text", "color-list", "label-lines", "exponent",
                               "auto-range", "range-margin", "range-min", "range-max", "active", "legend",
                               "transparency"};
#endif
    EXPECT_EQ(heads, expected);
}

TEST_F(ScaleBox, LegendSwitchesReadBack)
{
    PlotItemScaleBox item;
    EXPECT_EQ(legendLeftover(item, "scale off size 20 range color red style bold"), QString());
    EXPECT_FALSE(item.getScaleCaption().getBool());
    const QStringList switches = item.getLegendCommandSwitches();
    PlotItemScaleBox fresh;
    EXPECT_EQ(legendLeftover(fresh, switches.join(' ')), QString());
    EXPECT_EQ(fresh.getLegendCommandSwitches(), switches);
    // Makes sure that the words changed something. Otherwise two default items would agree and the
    // comparison above would prove nothing.
    EXPECT_NE(switches, PlotItemScaleBox().getLegendCommandSwitches());
    EXPECT_THROW(legendLeftover(item, "scale size 0"), Exception);
}

TEST_F(ScaleBox, ArchiveRoundTripOfEveryLabel)
{
    PlotItemScaleBox item;
    // The words come first and the switches are turned off afterwards with setters. In the other
    // order, words such as minor-line or text would be gated and left over.
    ASSERT_EQ(leftover(item, "minor-auto off minor-scale 0.3 major-auto off major-scale 0.7 minor-line color red "
                             "major-line width 4 label-lines style dot text size 17 exponent automatic off value 6 "
                             "auto-range off range-margin 0.125 range-min " +
                                 words(1, 2, 3) + " range-max " + words(4, 5, 6)),
              QString());
    ASSERT_EQ(legendLeftover(item, "scale off range size 30"), QString());
    item.setShowLabelsBool(false);
    item.setShowGridMinorBool(false);
    item.setShowGridMajorBool(false);
    item.setShowFrontBool(true);
    item.setShowAxesBool(true);
    item.setShowAxesLabelsBool(false);
    // Inverts whatever the default is, so that the restored value can't be right by chance.
    item.setShowBoxBool(!item.getShowBoxBool());
    item.getAxes().setColorY(Qt::magenta);
    item.getPolygons().getAttPolygons().setOutline(true);

    PlotItemScaleBox copy;
    ASSERT_TRUE(kelvor::restoreFromBuffer(kelvor::saveToBuffer(item), copy, true));
    // Changes the item it is given: it turns the switches on so that the settings behind them are
    // written out. It has to be called after the switches themselves have been compared.
    auto state = [](PlotItemScaleBox& b) {
        // Every setting, whatever the switches leave out while a switch is off.
        b.setShowLabelsBool(true);
        b.setShowGridMinorBool(true);
        b.setShowGridMajorBool(true);
        b.setShowBoxBool(true);
        b.setShowAxesLabelsBool(true);
        return b.getCommandSwitches() + b.getLegendCommandSwitches() + b.getAxes().getCommandSwitches() +
               b.getPolygons().getCommandSwitches();
    };
    EXPECT_EQ(copy.getShowFrontBool(), true);
    EXPECT_EQ(copy.getShowAxesBool(), true);
    EXPECT_EQ(copy.getShowAxesLabelsBool(), false);
    EXPECT_EQ(copy.getShowLabelsBool(), false);
    EXPECT_EQ(copy.getShowGridMinorBool(), false);
    EXPECT_EQ(copy.getShowBoxBool(), item.getShowBoxBool());
    EXPECT_EQ(copy.getModelMin(), item.getModelMin());
    EXPECT_EQ(copy.getRangeMax(), item.getRangeMax());
    // The axes' and polygons' own switches are part of the state, which covers the magenta colour
    // and the outline set directly above.
    EXPECT_EQ(state(copy), state(item));
}

// ---- legend and extents

TEST_F(ScaleBox, LegendLines)
{
    struct Case {
        const char* name;
        QString words, legend;
        QStringList present, absent;
    };
    // The item is never rendered in this test, so the legend shows the initial spacings, 0.1 and
    // 0.2. A rendered unit box would have a major spacing of 0.5.
    const QStringList scale{"Major Scale = 0.2", "Minor Scale = 0.1"};
#if KELVOR_DIM == 3
    const QStringList range{"X= -0.25 to 1.25", "Y= -0.25 to 1.25", "Z= -0.25 to 1.25"};
    const QStringList noZ;
#else
    const QStringList range{"X= -0.1 to 1.1", "Y= -0.1 to 1.1"};
    const QStringList noZ{"Z= -0.1 to 1.1"};
#endif
    // The captions are independent: each can be turned off without losing the other's lines. The
    // exponent line depends on the labels and not on a caption.
    const Case cases[] = {
        {"captions on", "", "", scale + QStringList{"Exponent Multiplier = 0"} + range, noZ},
        {"labels off: no exponent line", "labels off", "", scale + range, {"Exponent Multiplier = 0"}},
        {"scale caption off", "", "scale off", range, scale},
        {"range caption off", "", "range off", scale, range},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlotItemScaleBox item;
        ASSERT_EQ(leftover(item, c.words), QString());
        ASSERT_EQ(legendLeftover(item, c.legend), QString());
        const QStringList texts = legendTexts(item);
        for (const QString& t : c.present)
            EXPECT_TRUE(texts.contains(t)) << t.toStdString() << " in " << texts.join('|').toStdString();
        for (const QString& t : c.absent)
            EXPECT_FALSE(texts.contains(t)) << t.toStdString();
    }
}

TEST_F(ScaleBox, ModelExtentEmptyWhileAutomaticAndExtentWidenedByTheBox)
{
    struct Case {
        const char* name;
        QString words;
        bool modelEmpty, extentEmpty;
    };
    const QString manual = "auto-range off range-min " + words(0, 0, 0) + " range-max " + words(2, 2, 2);
    // The box takes its size from the model's extent. If an automatic box counted itself in that
    // extent, it would grow by its margin with each render, so it reports an empty one. The word
    // box off is added in 3D only, since 2D would leave it over.
    const Case cases[] = {
        {"automatic", "", true, false},
        {"corners given", manual, false, false},
        {"nothing shown", manual + " minor-grid off major-grid off" + (KELVOR_DIM == 3 ? " box off" : ""), true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto item = rendered(c.words);
        EXPECT_EQ(item->getModelExtent().isEmpty(), c.modelEmpty);
        const DExtent e = item->getExtent();
        EXPECT_EQ(e.isEmpty(), c.extentEmpty);
        // An empty extent has no meaningful bounds, so they are compared only when there is
        // something shown.
        if (!c.extentEmpty) {
            EXPECT_EQ(e.lowerBound(), item->getRangeMin());
            EXPECT_EQ(e.upperBound(), item->getRangeMax());
        }
    }
}

// ---- panels and the prototype

TEST_F(ScaleBox, PanelsFollowTheirSwitches)
{
    PlotItemScaleBox item;
    // Declared after the item and so destroyed before it, along with the controls made as its
    // children, which then don't outlive the item they edit.
    QWidget parent;
    QStringList titles;
    QMap<QString, AttributeWidget*> panels;
    for (QWidget* w : item.addControls(&parent)) {
        if (auto* a = qobject_cast<AttributeWidget*>(w)) {
            titles << a->getTitle();
            panels.insert(a->getTitle(), a);
        }
    }
#if KELVOR_DIM == 3
    // Fixes the order of the leading panels only. Any that follow are not part of this check.
    EXPECT_EQ(titles.mid(0, 7), (QStringList{"Box", "Minor Grid", "Major grid", "Front", "Labels", "Arrows", "Range"}));
#else
    EXPECT_EQ(titles.mid(0, 4), (QStringList{"Minor Grid", "Major grid", "Labels", "Range"}));
#endif
    // The minor grid's "Scale": its number field editable only while automatic is clear; the
    // panel disabled with the grid.
    AttributeWidget* scale = nullptr;
    for (QWidget* w : panels["Minor Grid"]->getContentWidgets()) {
        if (auto* a = qobject_cast<AttributeWidget*>(w); a && a->getTitle() == "Scale")
            scale = a;
    }
    ASSERT_NE(scale, nullptr);
    // Checked before the pointer is used, so that a changed panel ends the test with a message and
    // not with a crash.
    ASSERT_NE(scale->lastDouble(), nullptr);
    EXPECT_FALSE(scale->lastDouble()->isEnabled());
    item.setAutoGridMinorBool(false);
    EXPECT_TRUE(scale->lastDouble()->isEnabled());
    item.setGridMinorScale(0.75);
    // The change goes from the item to the panel: a value set in code has to appear in the field
    // already on display.
    EXPECT_EQ(scale->lastDouble()->getDouble(), 0.75);
    item.setShowGridMinorBool(false);
    EXPECT_FALSE(scale->isEnabled());
    // The range's corners only while the range is not automatic.
    const QList<QWidget*> range = panels["Range"]->getContentWidgets();
    // The two loops below would pass on an empty list without checking anything.
    ASSERT_FALSE(range.isEmpty());
    for (QWidget* w : range)
        EXPECT_FALSE(w->isEnabled());
    // Here the change goes the other way, from the check box to the item, and then back to the
    // panel as the corner fields become editable.
    panels["Range"]->lastBool()->setChecked(false);
    EXPECT_FALSE(item.getAutoRangeBool());
    for (QWidget* w : range)
        EXPECT_TRUE(w->isEnabled());
}

// Makes the window's initialize callable from the test, which then builds the window without
// showing it.
class StartWindow : public FullMainWindow {
public:
    void build() { initialize(); }
};

TEST_F(ScaleBox, TheMainWindowRegistersThePrototype)
{
    StartWindow window;
    // The registry is a single shared object, so the prototype is looked up only after the window
    // has been built.
    window.build();
    const PlotItem* prototype = PlotItemRegistry::instance()->find("SCALEBOX");
    ASSERT_NE(prototype, nullptr);
    // Confirms the type of what was registered under the name, on which the static_cast further
    // down depends.
    EXPECT_NE(dynamic_cast<const PlotItemScaleBox*>(prototype), nullptr);
    const PlotItem::Entry2 entry = prototype->treeEntry();
    EXPECT_EQ(entry.parentName_, "Misc");
    EXPECT_EQ(entry.name_, "ScaleBox");
    EXPECT_EQ(entry.id_, "Scalebox");
    // A create command clones it with its words; a gated word is the leftover-word error.
    Parse ok(kelvor::InputLine("scalebox minor-grid off", "Command Line", 1, false, false));
    // The created item belongs to the caller, hence the unique_ptr.
    std::unique_ptr<PlotItem> made(PlotItemRegistry::instance()->createFromParse(nullptr, ok));
    ASSERT_NE(made, nullptr);
    EXPECT_FALSE(static_cast<PlotItemScaleBox*>(made.get())->getShowGridMinorBool());
    Parse gated(kelvor::InputLine("scalebox range-min " + words(1, 2, 3), "Command Line", 1, false, false));
    // The automatic range is on in a new item, so range-min stays over and the creation throws.
    // The delete takes effect only if it doesn't, and then keeps the failing test from leaking the
    // item.
    EXPECT_THROW(delete PlotItemRegistry::instance()->createFromParse(nullptr, gated), Exception);
}

} // namespace
