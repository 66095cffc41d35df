// The plot display on an X server with software GL (a right click picks the item under it):
// the port, legend and title extents for one window with the legend left, right, floating and
// off, with and without titles; no paint while restoring or while painting is suppressed; the
// context menu's item entries and Sketch Mode; the page's ID and name through save and restore.
#include "guilib/tests/plotpagetesting.h"

#include "guilib/src/legend.h"
#include "guilib/src/plotdisplay.h"
#include "shared/src/archive.h"
#include "shared/src/archivebuffer.h"
#include "viewframe/src/rendertargetrecord.h"
#include "viewframe/src/view.h"
#include "viewshape/demo/demopointsitem.h"
#include "viewshape/src/displayproperties.h"

#include <QtGui/QContextMenuEvent>
#include <QtGui/QFontMetrics>
#include <QtWidgets/QMenu>

#include <memory>

using namespace kelvorxd;
using namespace kelvorxd::plottest;

namespace {

class PlotDisplayTest : public PlotPageTest {
protected:
    // The fixed size of 800 x 600 is what the expected rectangles in the tests are worked out
    // from.
    PlotPage* sizedPage()
    {
        PlotPage* page = makePage(QStringLiteral("A"));
        page->getDisplay()->resize(800, 600);
        return page;
    }
    // Turns the half-open extent into Qt's inclusive corners by taking one from the upper ends: 0
    // to 800 becomes 0 to 799.
    static QRect port(const DExtent2& e)
    {
        return QRect(QPoint(int(e.tx1_), int(e.ty1_)), QPoint(int(e.tx2_) - 1, int(e.ty2_) - 1));
    }
};

// The port is half-open as the base's (shown here as the inclusive rectangle); the legend and
// title extents are inclusive.
TEST_F(PlotDisplayTest, PortLegendAndTitleExtents)
{
    struct Case {
        const char* what;
        bool legendOn;
        int placement;
        QRect legend;
        QRect port;
    };
    // The legend's settings below are percentages of the 800 x 600 window. Width 25 gives 200
    // pixels, columns 0 to 199 on the left or 600 to 799 on the right, at full height. Only the
    // floating legend uses the rest: x 66 is 528, y 40 is 240 and height 50 is 300 rows, so 240 to
    // 539. A legend on the left shares column 199 with the port, one on the right shares none, and
    // a floating one takes nothing from the port.
    const Case cases[] = {
        {"left", true, Legend::LegendLeft, QRect(QPoint(0, 0), QPoint(199, 599)), QRect(QPoint(199, 0), QPoint(799, 599))},
        {"right", true, Legend::LegendRight, QRect(QPoint(600, 0), QPoint(799, 599)), QRect(QPoint(0, 0), QPoint(599, 599))},
        {"floating", true, Legend::LegendFloat, QRect(QPoint(528, 240), QPoint(727, 539)),
         QRect(QPoint(0, 0), QPoint(799, 599))},
        {"off", false, Legend::LegendLeft, QRect(QPoint(0, 0), QPoint(799, 599)), QRect(QPoint(0, 0), QPoint(799, 599))},
    };
    for (bool titles : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << (titles ? " with titles" : ""));
            PlotPage* page = sizedPage();
            PlotPageProperties* prop = page->getProperties();
            Legend* legend = prop->getLegend();
            ASSERT_TRUE(legend);
            legend->setShow(c.legendOn);
            legend->setPlacement(c.placement);
            legend->setWidth(25);
            legend->setHeight(50);
            legend->setX(66);
            legend->setY(40);
            prop->getJobTitle()->setBool(titles);
            prop->getViewTitle()->setBool(titles);
            // The port is calculated before the title and legend extents are read, since they are
            // compared as they stand after this layout.
            const QRect got = port(page->getDisplay()->calcPortExtent());
            int t = 0;
            if (titles) {
                // The title fonts depend on the width of the port, not of the window: 601 pixels
                // beside a left legend, 600 beside a right one and 800 otherwise.
                const int pw = c.port.width();
                const QFontMetrics job(prop->getJobTitle()->getFont(pw));
                const QFontMetrics view(prop->getViewTitle()->getFont(pw));
                // Each title takes one line spacing and a quarter of its font's height. The title
                // strip and the port share one row: with t = 40 the strip runs from 559 to 599 and
                // the port ends at 559.
                t = job.lineSpacing() + job.height() / 4 + view.lineSpacing() + view.height() / 4;
                EXPECT_EQ(page->titleExtent(), QRect(QPoint(c.port.left(), c.port.bottom() - t),
                                                     QPoint(c.port.right(), c.port.bottom())));
            }
            EXPECT_EQ(got, c.port.adjusted(0, 0, 0, -t));
            // Legend off: its extent is the final port.
            EXPECT_EQ(legend->getQExtent(), c.legendOn ? c.legend : c.port.adjusted(0, 0, 0, -t));
            // The framework calls these only around the whole test. Calling them by hand gives
            // each case a fresh page and leaves the last SetUp to be matched by the framework's
            // own TearDown; the page's pointers must not be used after this.
            TearDown();
            SetUp();
        }
    }
}

TEST_F(PlotDisplayTest, AViewTitleAloneTakesAQuarterLineAboveIt)
{
    PlotPage* page = sizedPage();
    PlotPageProperties* prop = page->getProperties();
    ASSERT_TRUE(prop->getLegend());
    prop->getLegend()->setShow(false);
    prop->getJobTitle()->setBool(false);
    prop->getViewTitle()->setBool(true);
    const QRect got = port(page->getDisplay()->calcPortExtent());
    const QFontMetrics view(prop->getViewTitle()->getFont(800));
    // With no job title above it, the view title gets a quarter of its height on both sides, where
    // the job title's own quarter would otherwise separate the two. The font is taken at 800
    // because no legend narrows the port.
    const int t = view.height() / 4 + view.lineSpacing() + view.height() / 4;
    EXPECT_EQ(got, QRect(QPoint(0, 0), QPoint(799, 599 - t)));
}

TEST_F(PlotDisplayTest, NothingIsPaintedWhileRestoringOrSuppressed)
{
    struct Case {
        bool suppress;
        bool restoring;
        bool painted;
    };
    // The first case shows that the record does receive drawing; without it, the two empty logs
    // would prove nothing.
    for (const Case& c : {Case{false, false, true}, Case{true, false, false}, Case{false, true, false}}) {
        SCOPED_TRACE(testing::Message() << c.suppress << c.restoring);
        PlotPage* page = sizedPage();
        PlotPage::suppressPaint(c.suppress);
        // Takes the place of the real render target and logs what is drawn, so an empty log means
        // that nothing was painted.
        RenderTargetRecord record(page->getView(), QSize(800, 600));
        if (c.restoring) {
            // The page is restored from its own saved state. The paint has to happen in the middle
            // of that restore, so the archive is driven by hand here instead of through the
            // helper.
            shared::StreamBuffer buffer(kelvor::saveToBuffer(*page));
            kelvor::Archive2 a(buffer, kelvor::Archive2::State::Restore, kelvor::Archive2::Text,
                               kelvor::Archive2::Buffer);
            // The archive is opened and the object's label read before the object's contents can
            // be walked.
            a.init();
            a.restoreLabel();
            // Painted right after the display's block began.
            a.restoreObjFunc([&](kelvor::Archive2& b, uint64_t label) {
                // The page handles the label first, so that its display has already begun its
                // block when the paint below is tried.
                const bool taken = page->restore(b, label);
                if (label == kelvor::Label("DisplayBegin").encode_)
                    page->getDisplay()->paintGL(&record);
                return taken;
            });
        } else {
            page->getDisplay()->paintGL(&record);
        }
        EXPECT_EQ(record.log().isEmpty(), !c.painted) << record.log().join(' ').toStdString();
        // Suppression is a static switch shared by all pages; left on, it would silence the cases
        // and tests that follow.
        PlotPage::suppressPaint(false);
        TearDown();
        SetUp();
    }
}

TEST_F(PlotDisplayTest, TheContextMenuOffersTheItemUnderTheClick)
{
    PlotPage* page = sizedPage();
    PlotDisplay* display = page->getDisplay();
    ASSERT_TRUE(page->getProperties()->getLegend());
    // With the legend hidden, neither click can land on it.
    page->getProperties()->getLegend()->setShow(false);
    // This item takes index 0 and the points index 1. The index checked below therefore shows
    // which item was picked, and is not just the value for the first item.
    auto* empty = new DemoPointsItem(nullptr, 0, 0);
    auto* points = new DemoPointsItem(nullptr, 0, 2000);
    // Large markers let the click in the middle of the window hit a point without aiming at one.
    points->setMarkerSize(40.0f);
    page->add(empty);
    page->add(points);
    display->show();
    display->getView()->resetView(true, false);
    // Builds the menu for a click at the given place and returns its texts without separators,
    // along with the data of "Set Attributes...". Both are copied out because the menu is deleted
    // on return; the data stays an invalid variant if that entry is absent.
    auto entries = [&](const QPoint& at) {
        QContextMenuEvent event(QContextMenuEvent::Mouse, at);
        std::unique_ptr<QMenu> menu(display->createContextMenu(&event));
        QStringList texts;
        QVariant data;
        for (QAction* a : menu->actions()) {
            if (a->isSeparator())
                continue;
            texts << a->text();
            if (a->text() == QStringLiteral("Set Attributes..."))
                data = a->data();
        }
        return std::make_pair(texts, data);
    };
    // The middle of the 800 x 600 window, where the points are drawn; the click at (2, 2) further
    // down is in the corner, clear of them.
    const auto [onItem, index] = entries(QPoint(400, 300));
    EXPECT_TRUE(onItem.contains(QStringLiteral("Set Attributes..."))) << onItem.join('|').toStdString();
    EXPECT_FALSE(onItem.contains(QStringLiteral("Add Plot Item...")));
    EXPECT_EQ(index.toInt(), 1);
    const auto [onNothing, none] = entries(QPoint(2, 2));
    EXPECT_TRUE(onNothing.contains(QStringLiteral("Add Plot Item...")));
    EXPECT_FALSE(onNothing.contains(QStringLiteral("Set Attributes...")));
    for (const QString& fixed : {QStringLiteral("Sketch Mode"), QStringLiteral("System Info")})
        EXPECT_TRUE(onNothing.contains(fixed)) << fixed.toStdString();
}

TEST_F(PlotDisplayTest, SketchModeFollowsTheGlobalPropertyBothWays)
{
    // Declared first so that the property object exists when the menu is built and outlives the
    // menu, whose action is tied to it.
    GlobalDisplayProperties global(nullptr, false);
    PlotPage* page = sizedPage();
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2));
    std::unique_ptr<QMenu> menu(page->getDisplay()->createContextMenu(&event));
    QAction* sketch = nullptr;
    for (QAction* a : menu->actions())
        if (a->text() == QStringLiteral("Sketch Mode"))
            sketch = a;
    ASSERT_TRUE(sketch);
    EXPECT_FALSE(sketch->isChecked());
    // Triggering the action must change the property; the calls after it change the property and
    // must move the check mark of the menu that is already built.
    sketch->trigger();
    EXPECT_TRUE(global.getSketchMode());
    global.setSketchMode(false);
    EXPECT_FALSE(sketch->isChecked());
    global.setSketchMode(true);
    EXPECT_TRUE(sketch->isChecked());
}

TEST_F(PlotDisplayTest, SaveThenRestoreGivesThePageItsIDAndName)
{
    PlotPage* source = makePage(QStringLiteral("Source"), 12);
    const QByteArray bytes = kelvor::saveToBuffer(*source);
    // The source goes before the restore to free its ID and name. A page takes other ones when
    // those stored are in use by an open page.
    delete source;
    // A page without ID and name, so the values checked below can only come from the archive.
    PlotPage* target = makePage(QString(), 0, false);
    EXPECT_TRUE(kelvor::restoreFromBuffer(bytes, *target, false));
    EXPECT_EQ(target->getID(), 12u);
    EXPECT_EQ(target->getTabName(), QStringLiteral("Source"));
    EXPECT_FALSE(target->getDisplay()->isRestoring());
}

} // namespace
