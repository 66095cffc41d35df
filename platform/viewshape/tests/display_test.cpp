// The display under Xvfb: off-screen images and picking on a display that was never shown,
// pick colours across the bytes of the colour code, the item list and its ownership, and the
// archive with an item type this program does not know.
#include "viewshape/tests/glapplication.h"

#include "viewshape/demo/demopointsitem.h"
#include "viewshape/src/display.h"
#include "viewshape/src/displaymodule.h"
#include "viewshape/src/displayproperties.h"

#include "drawitem/src/plotitemaxes.h"
#include "drawitem/src/plotitemregistry.h"
#include "viewframe/src/rendertarget.h"

#include "base/src/baseexception.h"
#include "shared/src/archivebuffer.h"
#include "shared/src/debugconsole.h"

#include <QtGui/QMouseEvent>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>

#include <gtest/gtest.h>

#include <memory>

using namespace kelvorxd;

namespace {

// A plot item that first skips `skip` picks, then fills a square of the window (given in
// overlay pixels) with the next pick.
class SquareItem : public PlotItem {
public:
    // A smaller depth lies in front: a square at 0.25 covers one at the default 0.5.
    SquareItem(uint32_t skip, QRect square, bool pickable = true, double depth = 0.5)
        : skip_(skip), square_(square), pickable_(pickable), depth_(depth)
    {
    }
    // Returns the first pick free for the next item. With skip 2 and first pick 2 the square is
    // drawn with pick 4 and 5 is returned, so picks 2 and 3 belong to the item without being
    // drawn. An item that cannot be picked returns firstPick unchanged and takes an empty block.
    uint32_t render(RenderTarget* t, int alpha, uint32_t firstPick) override
    {
        const uint32_t pick = firstPick + skip_;
        // The push and the pop bracket the change of transformation and colour, so neither reaches
        // the item drawn next.
        t->pushAll();
        t->setupTwoDimensionalTransformation(depth_);
        t->setColor(QColor(Qt::darkGray), alpha);
        // The cast selects the overload that takes a pick code rather than a colour.
        if (pickable_)
            t->setColor(unsigned(pick));
        t->renderRectangle(square_.topLeft(), square_.bottomRight());
        t->popAll();
        return pickable_ ? pick + 1 : firstPick;
    }
    QString getPluginName() const override { return QStringLiteral("Square"); }
    IString getName() const override { return IString("Square"); }
    PlotItem* clone(QObject* parent, uint32_t code) const override
    {
        // The constructor takes no parent or type, so the clone receives both afterwards.
        auto* s = new SquareItem(skip_, square_, pickable_, depth_);
        s->setParent(parent);
        s->setType(code);
        return s;
    }
    QString getKeyword() const override { return QStringLiteral("square"); }

private:
    uint32_t skip_;
    QRect square_;
    bool pickable_;
    double depth_;
};

// Copies the registered prototype and leaves the copy to the caller. The result is null when no
// axes item is registered.
PlotItem* axesClone()
{
    const PlotItem* axes = PlotItemRegistry::instance()->find(QStringLiteral("axes"));
    return axes ? axes->safeClone(nullptr, axes->getType()) : nullptr;
}

// Pixels that differ from the background.
int paintedPixels(const QImage& image, QColor background)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Compares the colour channels and ignores alpha.
            if (QColor(image.pixel(x, y)).rgb() != background.rgb())
                ++n;
        }
    }
    return n;
}

QPoint pixelOf(const Display& d, const DVect3& p)
{
    const DVect3 w = d.getView()->project(p);
    // Cuts the fraction off, which gives the pixel that contains the projected point.
    return QPoint(int(w.x()), int(w.y()));
}

class DisplayTest : public viewshapetest::GlApplicationTest {
protected:
    // The registry is deleted before the base class tears down its part. This function hides the
    // base's version, which therefore has to be called explicitly.
    static void TearDownTestSuite()
    {
        delete PlotItemRegistry::global_;
        GlApplicationTest::TearDownTestSuite();
    }
};

} // namespace

TEST_F(DisplayTest, HiddenDisplayRendersPicksAndFindsSurfaces)
{
    Display d;
    d.resize(320, 200);
    PlotItem* axes = axesClone();
    ASSERT_TRUE(axes);
    d.add(axes, true);
    d.getView()->resetView(true, false);
    ASSERT_FALSE(d.isVisible());

    // One capture has the window's size and one is larger, so an image limited to the window would
    // fail.
    for (QSize s : {QSize(320, 200), QSize(1000, 600)}) {
        SCOPED_TRACE(s.width());
        const QImage image = d.renderToImage(s);
        EXPECT_EQ(image.size(), s);
        // A loose lower bound, 80 pixels for the small image and 250 for the large one: enough to
        // show that lines were drawn without fixing how thick they are.
        EXPECT_GT(paintedPixels(image, d.getProperties()->getBackground()), s.width() / 4);
    }
    // The capture left the screen's view alone.
    EXPECT_EQ(d.getView()->getWindowSize(), QSize(320, 200));

    // The axes meet at the model origin, so its pixel is sure to hit them, while the window's
    // corner is background.
    const QPoint origin = pixelOf(d, DVect3());
    const std::vector<uint32_t> picks = d.getPIndices(origin, 2);
    ASSERT_FALSE(picks.empty());
    // An item's block runs from its first pick up to but not including its last; the axes take one
    // pick for each axis.
    EXPECT_GE(picks.front(), axes->getFirstPick());
    EXPECT_LT(picks.front(), axes->getLastPick());
    EXPECT_EQ(axes->getLastPick() - axes->getFirstPick(), uint32_t(PlotItemAxes::axisCount));
    EXPECT_EQ(d.plotItemAtPosition(origin), axes);
    EXPECT_TRUE(d.getPIndices(QPoint(0, 0), 2).empty());
    EXPECT_EQ(d.plotItemAtPosition(QPoint(0, 0)), nullptr);

    DVect surface;
    ASSERT_TRUE(d.getSurfacePosition(origin, &surface, 2));
    // The position is worked back from a whole pixel and a stored depth, so it lands near the
    // origin and not exactly on it.
    EXPECT_LT(surface.mag(), 0.05);
    EXPECT_FALSE(d.getSurfacePosition(QPoint(0, 0), &surface, 2));

    // With the picking render switched off globally nothing is picked; without the global
    // settings the default (on) holds.
    {
        // The settings object installs itself as the global one and removes itself at the end of
        // this block, which brings the default back.
        GlobalDisplayProperties global(nullptr, false);
        ASSERT_EQ(GlobalDisplayProperties::global_, &global);
        global.setPickingRender(false);
        d.update();
        EXPECT_TRUE(d.getPIndices(origin, 2).empty());
    }
    EXPECT_EQ(GlobalDisplayProperties::global_, nullptr);
    EXPECT_FALSE(d.getPIndices(origin, 2).empty());

    // The painter pass adds the labels.
    EXPECT_NE(d.grabImage(QSize(320, 200)), d.renderToImage(QSize(320, 200)));
    EXPECT_FALSE(d.testAntialiasing());
}

TEST_F(DisplayTest, PickColoursAcrossTheBytesOfTheCode)
{
    // The square's pick is 1 + skip: the codes on both sides of 256 and 65536 must come back.
    const uint32_t skips[] = {0, 254, 255, 256, 65534, 65535, 65536, 16777213};
    for (uint32_t skip : skips) {
        SCOPED_TRACE(skip);
        // A new display in each round makes the square its sole item, so its block starts at 1.
        Display d;
        d.resize(64, 48);
        auto* square = new SquareItem(skip, QRect(QPoint(16, 16), QPoint(40, 32)));
        d.add(square, true);
        // The area around this pixel lies wholly inside the square, so several pixels carry the
        // same code; the result lists it once.
        const std::vector<uint32_t> picks = d.getPIndices(QPoint(28, 24), 1);
        ASSERT_EQ(picks.size(), 1u);
        EXPECT_EQ(picks[0], 1 + skip);
        EXPECT_EQ(square->getFirstPick(), 1u);
        EXPECT_EQ(square->getLastPick(), skip + 2);
        EXPECT_EQ(d.plotItemAtPosition(QPoint(28, 24)), square);
    }
}

TEST_F(DisplayTest, AdjacentBlocksAndTransparentItemsLast)
{
    Display d;
    d.resize(80, 40);
    auto* left = new SquareItem(0, QRect(QPoint(0, 0), QPoint(39, 39)));
    auto* right = new SquareItem(2, QRect(QPoint(40, 0), QPoint(79, 39)));
    auto* glass = new SquareItem(0, QRect(QPoint(0, 0), QPoint(1, 1)));
    // Added first but transparent, so it must still be drawn, and numbered, after the two solid
    // squares.
    glass->setTransparency(50);
    d.add(glass, true);
    d.add(left, true);
    d.add(right, true);
    // Rendering is what hands out the pick blocks. The left square takes 1, the right one starts
    // at 2 and draws with 4, and the transparent one starts at 5.
    d.renderToImage(QSize(80, 40));
    // Solid items first, in list order; the transparent one after them.
    EXPECT_EQ(left->getFirstPick(), 1u);
    EXPECT_EQ(left->getLastPick(), 2u);
    EXPECT_EQ(right->getFirstPick(), 2u);
    EXPECT_EQ(right->getLastPick(), 5u);
    EXPECT_EQ(glass->getFirstPick(), 5u);
    EXPECT_EQ(d.plotItemAtPosition(QPoint(20, 20)), left);
    EXPECT_EQ(d.plotItemAtPosition(QPoint(60, 20)), right);
    // Radius 0 reads the single pixel. Its code 4 lies within the right square's block from 2 to
    // 5, which is how the item was found above.
    EXPECT_EQ(d.getPIndices(QPoint(60, 20), 0), (std::vector<uint32_t>{4}));
}

TEST_F(DisplayTest, WhatIsNotPickableHidesWithoutTakingAnEarlierPick)
{
    Display d;
    d.resize(80, 40);
    d.add(new SquareItem(0, QRect(QPoint(0, 0), QPoint(79, 39))), true);
    auto* cover = new SquareItem(0, QRect(QPoint(0, 0), QPoint(39, 39)), false, 0.25); // in front
    d.add(cover, true);
    EXPECT_EQ(d.getPIndices(QPoint(60, 20), 0), (std::vector<uint32_t>{1}));
    // The cover still hides what is behind it in the picking picture, so this pixel yields nothing
    // instead of the pick 1 underneath.
    EXPECT_TRUE(d.getPIndices(QPoint(20, 20), 0).empty());
    EXPECT_FALSE(cover->getPickingValid());
}

TEST_F(DisplayTest, ZeroSizeWindowAndSizesBeyondTheLimit)
{
    Display d;
    d.resize(0, 0);
    d.add(axesClone(), true);
    // An empty window counts as one pixel by one, which keeps the view usable.
    EXPECT_EQ(d.getWindowSize(), QSize(1, 1));
    EXPECT_NO_THROW(d.getPIndices(QPoint(0, 0), 2));
    EXPECT_EQ(d.renderToImage(QSize(8, 8)).size(), QSize(8, 8));
    // A capture is not adjusted the way the window is: an empty size and a width of 1048576 pixels
    // are both errors.
    EXPECT_THROW(d.renderToImage(QSize(0, 10)), Exception);
    EXPECT_THROW(d.renderToImage(QSize(1 << 20, 16)), Exception);
}

TEST_F(DisplayTest, ItemListOwnership)
{
    auto display = std::make_unique<Display>();
    QSignalSpy added(display.get(), &Display::plotItemAdded);
    QSignalSpy changed(display.get(), &Display::plotitemsChanged);
    // Guarded pointers turn null when their object is deleted, which lets the test see who
    // destroyed what.
    QPointer<PlotItem> a = new DemoPointsItem(nullptr, 0, 10);
    QPointer<PlotItem> b = axesClone();
    QPointer<PlotItem> c = new DemoPointsItem(nullptr, 0, 3);
    display->add(a, true);
    display->add(b, true);
    display->add(c, false);
    EXPECT_EQ(display->size(), 3);
    // The third item was added with false as the second argument, so it is in the list but was not
    // announced.
    EXPECT_EQ(added.count(), 2);
    EXPECT_EQ(changed.count(), 2);
    // The model extent is the demo points' (the axes have none), and the view fits it.
    EXPECT_FALSE(display->getModelExtent().isEmpty());
    display->getView()->resetView(true, false);
    // The fitted radius is half the diagonal of the model extent.
    EXPECT_NEAR(display->getView()->getViewRadius(), display->getModelExtent().size().mag() / 2, 1e-12);

    // The order a, b, c becomes c, a, b; an index past the end gives null.
    display->moveItem(c, 0);
    EXPECT_EQ(display->get(0), c);
    EXPECT_EQ(display->get(2), b);
    EXPECT_EQ(display->get(3), nullptr);

    // Removed: handed back alive. Deleted elsewhere: gone from the list.
    EXPECT_EQ(display->remove(b), b);
    // Without a parent the item belongs to the caller again, and a second removal finds nothing.
    EXPECT_EQ(b->parent(), nullptr);
    EXPECT_EQ(display->remove(b), nullptr);
    delete c;
    EXPECT_EQ(display->size(), 1);
    EXPECT_FALSE(display->contains(c));

    // Handed over once more, so that clear() has to delete it along with the first item.
    display->add(b, false);
    display->clear();
    EXPECT_EQ(display->size(), 0);
    EXPECT_TRUE(a.isNull());
    EXPECT_TRUE(b.isNull());

    // A display deleted before its items takes them along; one handed back survives it.
    QPointer<PlotItem> kept = new DemoPointsItem(nullptr, 0, 1);
    QPointer<PlotItem> owned = new DemoPointsItem(nullptr, 0, 1);
    display->add(kept, false);
    display->add(owned, false);
    display->remove(kept);
    display.reset();
    EXPECT_TRUE(owned.isNull());
    ASSERT_FALSE(kept.isNull());
    // The item outlives its former display, so this call must not reach back to it.
    kept->regenerateRequired();
    delete kept;
}

TEST_F(DisplayTest, ArchiveSkipsUnknownItemsWithOneWarning)
{
    Display source;
    source.add(axesClone(), false);
    source.add(new DemoPointsItem(nullptr, 0, 5), false); // not a registered type
    PlotItem* last = axesClone();
    // The inactive flag tells the last item from the first, as both are axes.
    last->setActive(false);
    source.add(last, false);
    source.getView()->setMagnification(3.5);
    source.getView()->setViewRadius(2.25);
    // Neither the view's values nor this colour may be lost, although an item that cannot be
    // restored comes with them in the archive.
    source.getProperties()->setBackground(QColor(10, 20, 30));
    const QByteArray bytes = kelvor::saveToBuffer(source);

    QStringList console;
    const shared::DebugConsoleHandler before =
        shared::setDebugConsoleHandler([&console](const std::string& line) { console << QString::fromStdString(line); });
    Display target;
    target.add(new DemoPointsItem(nullptr, 0, 2), false); // replaced by the restore
    const bool restored = kelvor::restoreFromBuffer(bytes, target, false);
    // The old handler is put back before the assertions: a failed one leaves the test at once, and
    // the lambda refers to a local list.
    shared::setDebugConsoleHandler(before);

    ASSERT_TRUE(restored);
    // The unknown item is left out, and the axes stored after it are still read correctly. The
    // item that was on the display before is gone.
    ASSERT_EQ(target.size(), 2);
    EXPECT_EQ(target.get(0)->getPluginName(), QStringLiteral("Axes"));
    EXPECT_TRUE(target.get(0)->getActive());
    EXPECT_FALSE(target.get(1)->getActive());
    EXPECT_EQ(target.getView()->getMagnification(), 3.5);
    EXPECT_EQ(target.getView()->getViewRadius(), 2.25);
    EXPECT_EQ(target.getProperties()->getBackground(), QColor(10, 20, 30));
    ASSERT_EQ(console.size(), 1);
    EXPECT_TRUE(console[0].contains(QStringLiteral("DemoPoints")));
}

namespace {

// A display whose clicks go to the items, as a model display's do.
class ClickDisplay : public Display {
public:
    // Turns on the protected flag that makes a click look for the item under the cursor.
    ClickDisplay() { itemClicks_ = true; }
};

} // namespace

TEST_F(DisplayTest, ClickSelectsTheItemUnderTheCursorButADragDoesNot)
{
    ClickDisplay d;
    d.resize(320, 200);
    PlotItem* axes = axesClone();
    d.add(axes, true);
    const QPoint origin = pixelOf(d, DVect3());
    d.getView()->setLocked(true); // the drag below must not move the view
    QSignalSpy selected(&d, &Display::plotItemSelected);
    auto send = [&d](QEvent::Type type, QPoint pos) {
        // In a release event the button just let go no longer counts as held, so the set of
        // pressed buttons is empty.
        QMouseEvent e(type, pos, Qt::LeftButton, type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                      Qt::NoModifier);
        QCoreApplication::sendEvent(&d, &e);
    };
    send(QEvent::MouseButtonPress, origin);
    send(QEvent::MouseButtonRelease, origin);
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected.at(0).at(0).value<PlotItem*>(), axes);

    // The drag ends on the axes, so the release position alone would select them. It is the 20
    // pixels travelled since the press that must prevent it.
    send(QEvent::MouseButtonPress, origin + QPoint(0, 20));
    send(QEvent::MouseMove, origin);
    send(QEvent::MouseButtonRelease, origin);
    EXPECT_EQ(selected.count(), 1);
}

TEST_F(DisplayTest, NoticesRegenerateInterestedItemsOrWaitForAnUpdate)
{
    Display d;
    auto* item = new DemoPointsItem(nullptr, 0, 4);
    auto* other = new DemoPointsItem(nullptr, 0, 4);
    item->interestedIn(5);
    d.add(item, true);
    d.add(other, true); // recalculateExtent generated both
    ASSERT_FALSE(item->getRegenerate());
    ASSERT_FALSE(other->getRegenerate());
    // One code of interest among those sent is enough to mark the item.
    d.onListenNotice({4, 5});
    EXPECT_TRUE(item->getRegenerate());
    EXPECT_FALSE(other->getRegenerate());

    // Generates the items again, which clears the mark before the second half of the test.
    d.recalculateExtent();
    d.getProperties()->setAutoUpdate(false);
    // With automatic updating off the notice is held back and not lost; updateNow() then marks the
    // item for it.
    d.onListenNotice({5});
    EXPECT_FALSE(item->getRegenerate());
    d.updateNow();
    EXPECT_TRUE(item->getRegenerate());
}

TEST_F(DisplayTest, ContextMenuEntries)
{
    Display d;
    // The menu has no parent, so the caller has to delete it.
    std::unique_ptr<QMenu> menu(d.createContextMenu(nullptr));
    QStringList texts;
    for (const QAction* a : menu->actions())
        texts << a->text();
#if KELVOR_DIM == 3
    EXPECT_EQ(texts, (QStringList{"Reset View", "Perspective"}));
    // The second entry switches the perspective, which the 2D program does not offer.
    menu->actions().at(1)->trigger();
    EXPECT_TRUE(d.getView()->getPerspective());
#else
    EXPECT_EQ(texts, (QStringList{"Reset View"}));
#endif
}

namespace {

class PlotsModule : public DisplayModule {
public:
    QString getPluginName() const override { return QStringLiteral("Plots"); }
};

} // namespace

TEST_F(DisplayTest, SavedViewsAreCopies)
{
    PlotsModule module;
    QSignalSpy spy(&module, &DisplayModule::viewStatsChanged);
    View view;
    view.setMagnification(2.0);
    module.addViewStat(QStringLiteral("near"), view);
    view.setMagnification(5.0); // the saved view does not follow
    ASSERT_EQ(module.getViewStats().size(), 1);
    EXPECT_EQ(module.getViewStats().value(QStringLiteral("near"))->getMagnification(), 2.0);
    // Saving under an existing name replaces the entry, so there is still one view under it, with
    // the new magnification.
    module.addViewStat(QStringLiteral("near"), view);
    EXPECT_EQ(module.getViewStats().size(), 1);
    EXPECT_EQ(module.getViewStats().value(QStringLiteral("near"))->getMagnification(), 5.0);
    EXPECT_FALSE(module.removeViewStat(QStringLiteral("far")));
    module.addViewStat(QStringLiteral("far"), view);
    // Three additions give three signals, the replacement included; the failed removal gives none.
    EXPECT_EQ(spy.count(), 3);
    // With false the views are dropped without a signal, so the count stays at three.
    module.clearViewStats(false);
    EXPECT_EQ(spy.count(), 3);
    EXPECT_TRUE(module.getViewStats().isEmpty());

    Display d;
    module.setLastActiveDisplay(&d);
    EXPECT_EQ(module.lastActiveDisplay(), &d);
}

TEST_F(DisplayTest, ShownDisplayPaintsPicksAndGoesCleanly)
{
    // Held by pointer so that its destruction, after it has drawn both hidden and shown, happens
    // inside the test.
    auto d = std::make_unique<Display>();
    d->resize(240, 160);
    PlotItem* axes = axesClone();
    d->add(axes, true);
    // A pick pass in the display's own context before it is shown...
    const QPoint origin = pixelOf(*d, DVect3());
    ASSERT_FALSE(d->getPIndices(origin, 2).empty());
    d->show();
    // Grabbing the framebuffer is meaningful once the window has really appeared.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(d.get()));
    // ...and on screen, where the widget's own context takes over.
    const QImage screen = d->grabFramebuffer();
    EXPECT_GT(paintedPixels(screen, d->getProperties()->getBackground()), 100);
    d->update();
    const std::vector<uint32_t> picks = d->getPIndices(origin, 2);
    ASSERT_FALSE(picks.empty());
    EXPECT_GE(picks.front(), axes->getFirstPick());
    EXPECT_LT(picks.front(), axes->getLastPick());
    // Off-screen capture at another size must keep working after the widget has been on screen.
    EXPECT_EQ(d->renderToImage(QSize(64, 64)).size(), QSize(64, 64));
    d.reset();
}
