// The tiled viewer's menus, drop zones and layout record, offscreen: the drop position table,
// the split menu's enabling, highlights and actions, the handle menu, the document selector
// and the placeholder's context menu; the layout saved, rebuilt and repopulated, and a golden
// Text archive of a layout.
#include "guilib/src/tiledviewer.h"

#include "guilib/src/contentwrapper.h"
#include "guilib/src/kelvorapplication.h"
#include "guilib/src/kelvormainwindow.h"
#include "guilib/src/tiledviewerdelegate.h"
#include "shared/src/archive.h"
#include "shared/src/stream.h"
#include "viewgrund/tests/suiteapplication.h"

#include "guilib/tests/qstringprint.h"

#include <QtCore/QFile>
#include <QtCore/QMimeData>
#include <QtCore/QPointer>
#include <QtGui/QDropEvent>
#include <QtWidgets/QAction>
#include <QtWidgets/QMenu>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>

using namespace kelvorxd;
using kelvor::Archive2;
using kelvor::Label;

namespace {

// Placeholders are plain widgets (minimum size and hint 0, so the fit test uses 100 by 100);
// menu items and the widgets they stand for are the test's.
class MenuDelegate : public TiledViewerDelegate {
public:
    // Each call returns a new widget without a parent, named ph1, ph2 and so on. The running
    // number keeps the names distinct, so that a tree string such as H(ph1,ph2) tells which
    // placeholder stands where.
    QWidget* getPlaceholder() override
    {
        auto* p = new QWidget;
        p->setObjectName(QStringLiteral("ph%1").arg(++placeholders_));
        return p;
    }
    // Counts the call before filling the list, so that a test can tell how often the viewer asked
    // for the items. With no makeItems_ set the list stays as it came in, and the selector has
    // nothing to show.
    void widgetsMenuItems(std::vector<const WidgetMetaData*>& items, const QWidget*) override
    {
        ++menuBuilds_;
        if (makeItems_)
            makeItems_(items);
    }
    std::vector<QPair<QString, QString>> getSetMagics() const override { return setMagics_; }
    // Goes through the string overload, so a lookup by menu item leaves the same entry in asked_
    // as a lookup by magic string.
    QWidget* getWidgetFromMenuItem(const WidgetMetaData& item) override
    {
        return getWidgetFromMenuItem(item.magic().toString());
    }
    // Records the magic before looking it up, so asked_ keeps the order of the requests and
    // includes those that find no widget and return nullptr.
    QWidget* getWidgetFromMenuItem(const QString& magic) override
    {
        asked_ << magic;
        return widgets_.value(magic, nullptr);
    }
    // Searches the map backwards by value. A widget that is not in the map gives a null QString.
    // The const_cast is there only because the map's values are pointers to non-const widgets;
    // nothing is changed through it.
    QString widgetToMagicString(const QWidget* w) const override
    {
        return widgets_.key(const_cast<QWidget*>(w));
    }
    bool canWidgetBeRemoved(QWidget&) override { return allowRemoval_; }

    int placeholders_ = 0;
    int menuBuilds_ = 0;
    // Supplied by a test to append its items, which it allocates with new on each call. It runs
    // once per menu build, so whatever it captures by reference is read afresh at each opening.
    std::function<void(std::vector<const WidgetMetaData*>&)> makeItems_;
    // Magic string to the widget it stands for. The map holds plain pointers and deletes nothing:
    // a widget lives on through its parent, through the viewer that shows it, or until the test
    // deletes it.
    QMap<QString, QWidget*> widgets_;
    // Pairs of a magic prefix and the object name prefix that goes with it: with "ZoneSet:" and
    // "ZoneSetPage_", the item "ZoneSet:joints" belongs to the placeholder named
    // ZoneSetPage_joints.
    std::vector<QPair<QString, QString>> setMagics_;
    QStringList asked_;
    bool allowRemoval_ = true;
};

// Writes the splitter tree as text by recursion: H or V for the orientation, then the children in
// order, each taken out of its wrapper first. A horizontal splitter with P beside a vertical one
// of Q and R gives H(P,V(Q,R)). A wrapper without content shows as "?", so the child count stays
// visible.
QString shape(const CloseableSplitter* s)
{
    QStringList parts;
    for (int i = 0; i < s->count(); ++i) {
        QWidget* w = s->widgetInWrapper(s->widget(i));
        if (const CloseableSplitter* nested = asSplitter(w))
            parts << shape(nested);
        else
            parts << (w ? w->objectName() : QStringLiteral("?"));
    }
    return (s->orientation() == Qt::Horizontal ? QStringLiteral("H(") : QStringLiteral("V(")) +
           parts.join(QLatin1Char(',')) + QLatin1Char(')');
}

// Lists the menu's own entries in order. Separators become "---" so that their position can be
// compared too; entries of submenus are not included and need a call of their own.
QStringList texts(const QMenu* menu)
{
    QStringList list;
    for (const QAction* a : menu->actions())
        list << (a->isSeparator() ? QStringLiteral("---") : a->text());
    return list;
}

// Finds the first entry with exactly this text among the menu's own actions, without going into
// submenus. The tests use the result at once, so the text has to match the entry letter for
// letter.
QAction* actionNamed(const QMenu* menu, const QString& text)
{
    for (QAction* a : menu->actions())
        if (a->text() == text)
            return a;
    return nullptr;
}

// Writes the viewer to a text archive in memory and returns the bytes once cleanup() has run. As a
// side effect the save fills TiledViewer::records(), which several tests read right afterwards.
// The label "Viewer" has to match the one restoreViewer() expects.
std::string saveViewer(const TiledViewer& viewer)
{
    shared::StreamBuffer buffer;
    Archive2 a(buffer, Archive2::State::Save, Archive2::Text, Archive2::Project);
    a.init();
    a.saveObj("Viewer", viewer);
    a.cleanup();
    return buffer.data();
}

// Reads back what saveViewer() wrote. This brings in the records and the saved focus name only;
// the tiles appear when the caller then runs rebuildLayout(). The function returns void because
// ASSERT_EQ needs that, and a wrong label ends this helper but not the test that called it.
void restoreViewer(const std::string& bytes, TiledViewer& viewer)
{
    shared::StreamBuffer buffer(bytes);
    Archive2 a(buffer, Archive2::State::Restore, Archive2::Text, Archive2::Project);
    a.init();
    // The label comes before the object in the stream, so it has to be read off first; it is
    // compared in its encoded form.
    ASSERT_EQ(a.restoreLabel(), Label("Viewer").encode_);
    a.restoreObj(viewer);
    a.cleanup();
}

// Gives each test a fresh 600 by 400 viewer with a single placeholder as focus tile and a delegate
// of its own, while the application object is shared by the whole suite.
class TileMenuTest : public ::testing::Test {
public:
    static void SetUpTestSuite() { suite_.start("tilemenu_test"); }
    static void TearDownTestSuite() { suite_.stop(); }
    void SetUp() override { viewer_ = makeViewer(0, QSize(600, 400)); }
    // The order matters. The menu runner is static and may hold a lambda that refers to locals of
    // the finished test, so it is cleared first. The viewer goes next, while its delegate still
    // exists, and the deferred deletions are then carried out here rather than in the middle of
    // the next test.
    void TearDown() override
    {
        CloseableSplitter::menuRunner_ = nullptr;
        viewer_.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // A limit of 0 lets the tests split freely; with 2, a viewer that has two tiles offers no
    // further split. The events are processed after show() so that the tiles have their real
    // geometry, on which the fit test and the drop bands depend.
    std::unique_ptr<TiledViewer> makeViewer(unsigned limit, QSize size)
    {
        auto v = std::make_unique<TiledViewer>(delegate_, limit, nullptr);
        v->resize(size);
        v->init();
        v->show();
        QCoreApplication::processEvents();
        return v;
    }
    QString tree() const { return shape(viewer_->root()); }
    ContentWrapper* wrapperOf(QWidget* w) const { return viewer_->getWrapper(w); }
    // A drop event at a position of the target.
    static QDropEvent dropAt(QPoint pos, const QMimeData& data)
    {
        // The event keeps only a pointer to the mime data, so the caller's object has to outlive
        // the event.
        return QDropEvent(QPointF(pos), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    }
    // P | (Q above R) of placeholders named so.
    void buildPQR()
    {
        // Each added placeholder takes the focus, which is how the next tile is reached here. The
        // result is H(P,V(Q,R)) with the focus on R, and callers rely on that: the handle menu
        // test picks R up as the focus tile, and the golden layout expects R as the saved focus.
        QWidget* p = viewer_->getFocusTile();
        p->setObjectName(QStringLiteral("P"));
        viewer_->addPlaceholderToWidget(*p, TiledViewer::right);
        QWidget* q = viewer_->getFocusTile();
        q->setObjectName(QStringLiteral("Q"));
        viewer_->addPlaceholderToWidget(*q, TiledViewer::bottom);
        viewer_->getFocusTile()->setObjectName(QStringLiteral("R"));
        QCoreApplication::processEvents();
    }

    static inline guitest::SuiteApplication<KelvorApplication> suite_;
    // Declared before viewer_, which is built with a reference to it, so that the viewer is
    // destroyed first.
    MenuDelegate delegate_;
    std::unique_ptr<TiledViewer> viewer_;
};

// The expected values follow from the position in percent of the target, cut to whole numbers. The
// larger of a percentage and its complement to 100 decides between side and top or bottom: (190,
// 9) is 95 across and 9 down, so 95 beats 91 and the right side wins. At exactly 90 the point
// still counts as the middle.
TEST_F(TileMenuTest, DropPositionOnATarget)
{
    QWidget target;
    // With 200 by 100 pixels, one percent is two pixels across and one pixel down, which makes the
    // rounding cases possible: x = 201 is 100.5, cut to 100 and still on the target, while 203 is
    // 101 and outside.
    target.resize(200, 100);
    const struct {
        QPoint pos;
        TiledViewer::Position position;
    } cases[] = {
        {{5, 50}, TiledViewer::left},     {{100, 50}, TiledViewer::middle},
        {{195, 98}, TiledViewer::bottom}, // dy 98 > dx 97
        {{190, 9}, TiledViewer::right},   // dx 95 > dy 91
        {{190, 95}, TiledViewer::right},  // a tie goes to the side
        {{5, 3}, TiledViewer::left},      {{201, 50}, TiledViewer::right}, // x% is 100
        {{203, 50}, TiledViewer::outside}, {{-1, 50}, TiledViewer::left}, // x% truncates to 0
        {{-2, 50}, TiledViewer::outside},  {{100, 4}, TiledViewer::top},
        {{100, 91}, TiledViewer::bottom},  {{100, 90}, TiledViewer::middle},
    };
    for (const auto& c : cases)
        EXPECT_EQ(viewer_->positionWithin(target, c.pos), c.position)
            << c.pos.x() << "," << c.pos.y();
}

TEST_F(TileMenuTest, SplitMenuEnablesWhatFitsAndHighlightsTheSide)
{
    // The sizes are chosen around the 100 by 100 minimum of a placeholder. Two tiles above each
    // other need at least 200 pixels, so a height of 150 rules out the vertical splits, while a
    // width of 300 still has room for two side by side. In the last case there is room, but the
    // second tile already uses up the limit.
    const struct {
        const char* name;
        unsigned limit;
        QSize size;
        bool split; // split once before opening
        bool vertical;
        bool horizontal;
    } cases[] = {
        {"roomy", 0, {600, 400}, false, true, true},
        {"150 high, 300 wide", 0, {300, 150}, false, false, true},
        {"at the tile limit", 2, {600, 400}, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        viewer_ = makeViewer(c.limit, c.size);
        QWidget* tile = viewer_->getFocusTile();
        if (c.split) {
            viewer_->addPlaceholderToWidget(*tile, TiledViewer::right);
            QCoreApplication::processEvents();
        }
        QWidget* other = viewer_->getFocusTile();
        // The menu is a child of the tile but is deleted here at the end of each round. That has
        // to happen before the next round replaces the viewer, because the tile would take its
        // menu along and leave this pointer dangling.
        std::unique_ptr<QMenu> menu(viewer_->tileMenuForWidget(*tile));
        ASSERT_TRUE(menu);
        EXPECT_EQ(menu->parent(), tile);
        EXPECT_EQ(texts(menu.get()), (QStringList{"Split left", "Split right", "Split above",
                                                  "Split below"}));
        // Emitting the signal runs the preparation without opening a popup: the menu's tile takes
        // the focus and the entries are enabled or disabled. In the case that was split before,
        // the focus was on the new tile and moves back here.
        Q_EMIT menu->aboutToShow();
        EXPECT_EQ(viewer_->getFocusTile(), tile) << (other == tile);
        EXPECT_EQ(actionNamed(menu.get(), "Split above")->isEnabled(), c.vertical);
        EXPECT_EQ(actionNamed(menu.get(), "Split below")->isEnabled(), c.vertical);
        EXPECT_EQ(actionNamed(menu.get(), "Split left")->isEnabled(), c.horizontal);
        EXPECT_EQ(actionNamed(menu.get(), "Split right")->isEnabled(), c.horizontal);
        EXPECT_EQ(actionNamed(menu.get(), "Split right")->data().toUInt(), 104u);
        ContentWrapper* wrapper = wrapperOf(tile);
        EXPECT_FALSE(wrapper->overlay());
        // Hovering: an enabled entry shows its side, a disabled one tints transparent and
        // keeps the region.
        wrapper->setOverlayRegion(ContentWrapper::bottom);
        Q_EMIT menu->hovered(actionNamed(menu.get(), "Split right"));
        EXPECT_TRUE(wrapper->overlay());
        if (c.horizontal) {
            EXPECT_EQ(wrapper->overlayTint(), ContentWrapper::accept);
            EXPECT_EQ(wrapper->overlayRegion(), ContentWrapper::right);
        }
        // What remains visible depends on the hover before. In the 150 high case "Split right" was
        // enabled and set the right region, which the disabled "Split above" leaves alone. At the
        // tile limit both entries are disabled, so the region is still the bottom set by hand
        // above.
        Q_EMIT menu->hovered(actionNamed(menu.get(), "Split above"));
        if (!c.vertical) {
            EXPECT_EQ(wrapper->overlayTint(), ContentWrapper::transparent);
            EXPECT_EQ(wrapper->overlayRegion(),
                      c.horizontal ? ContentWrapper::right : ContentWrapper::bottom);
        }
        Q_EMIT menu->aboutToHide();
        EXPECT_FALSE(wrapper->overlay());
        // The drop highlight and the drop follow the same rules.
        QMimeData data;
        // Three pixels inside the right edge lies beyond 90 percent at each tile width used here:
        // at 300 pixels it is 297, or 99 percent.
        const QPoint rightBand(tile->width() - 3, tile->height() / 2);
        QDropEvent move = dropAt(rightBand, data);
        viewer_->dragMove(reinterpret_cast<QDragMoveEvent*>(&move), tile);
        // Where a split to the right is not possible, the highlight covers the whole tile, the
        // same as for a position in the middle.
        EXPECT_EQ(wrapper->overlayRegion(),
                  c.horizontal ? ContentWrapper::right : ContentWrapper::all);
        const int tiles = viewer_->countTiles();
        QDropEvent drop = dropAt(rightBand, data);
        // The return value tells whether the drop split the tile. A refused drop has to leave the
        // tile count as it was, hence the count taken beforehand.
        EXPECT_EQ(viewer_->dragDrop(&drop, tile), c.horizontal);
        EXPECT_EQ(viewer_->countTiles(), tiles + (c.horizontal ? 1 : 0));
        if (c.horizontal) {
            // Split to the right, the new placeholder with the focus.
            QWidget* made = viewer_->getFocusTile();
            EXPECT_TRUE(viewer_->isaTrackedPlaceholder(*made));
            EXPECT_EQ(tree(), QStringLiteral("H(%1,%2)").arg(tile->objectName(), made->objectName()));
        }
    }
}

TEST_F(TileMenuTest, SplitMenuActionsSplitTheFocusTile)
{
    QWidget* tile = viewer_->getFocusTile();
    tile->setObjectName(QStringLiteral("T"));
    std::unique_ptr<QMenu> menu(viewer_->tileMenuForWidget(*tile));
    Q_EMIT menu->aboutToShow();
    actionNamed(menu.get(), "Split below")->trigger();
    ASSERT_EQ(viewer_->countTiles(), 2);
    QWidget* made = viewer_->getFocusTile();
    EXPECT_EQ(tree(), QStringLiteral("V(T,%1)").arg(made->objectName()));
    EXPECT_TRUE(viewer_->isaTrackedPlaceholder(*made));
    // The actions work on the focus tile, and the split below has just moved the focus to the new
    // placeholder. Announcing the menu again brings it back to T, so "Split left" divides T and
    // gives V(H(new,T),made); without this step the lower tile would be split.
    Q_EMIT menu->aboutToShow();
    actionNamed(menu.get(), "Split left")->trigger();
    EXPECT_EQ(viewer_->countTiles(), 3);
    EXPECT_TRUE(tree().startsWith(QStringLiteral("V(H(")));
    // Remove (105) and clear (106) work in menus built with them; 105 needs two tiles.
    QMenu full;
    viewer_->tileMenuActionFactory(full, true);
    full.addAction(viewer_->createTileMenuAction("Clear", TileMenuOption::clear, full));
    viewer_->setupTileMenuHandlers(&full);
    // The first four entries are the splits, so mid(4) leaves what the factory's flag and the line
    // above added.
    EXPECT_EQ(texts(&full).mid(4), (QStringList{"Remove", "Clear"}));
    viewer_->disableInvalidTileActions(full, *tile);
    EXPECT_TRUE(actionNamed(&full, "Remove")->isEnabled());
    EXPECT_FALSE(actionNamed(&full, "Clear")->isEnabled()); // a placeholder
    // This menu is not announced with aboutToShow, so the focus has to be put on T by hand before
    // Remove acts on it.
    viewer_->setFocusTile(tile);
    actionNamed(&full, "Remove")->trigger();
    EXPECT_EQ(viewer_->countTiles(), 2);
    // No other tile name and neither of the letters H and V contains a capital T, so its absence
    // shows that T itself was removed.
    EXPECT_FALSE(tree().contains(QStringLiteral("T")));
    // Without a focus tile nothing happens.
    viewer_->setFocusTile(nullptr);
    actionNamed(&full, "Split right")->trigger();
    EXPECT_EQ(viewer_->countTiles(), 2);
    // Icons: every option but the unknown gets its picture; remove and clear an active one.
    for (unsigned o = 101; o <= 110; ++o) {
        kelvor::guibase::IIcon icon;
        iconForMenuAction(icon, static_cast<TileMenuOption>(o));
        EXPECT_FALSE(icon.pixmap(16, QIcon::Normal).isNull()) << o;
        const bool active = o == 105 || o == 106;
        EXPECT_EQ(icon.availableSizes(QIcon::Active).isEmpty(), !active) << o;
    }
    // Being a child of the viewer is not enough: a widget that is not in a tile gets no menu. The
    // viewer owns this one and deletes it.
    EXPECT_EQ(viewer_->tileMenuForWidget(*new QWidget(viewer_.get())), nullptr);
}

TEST_F(TileMenuTest, HandleMenuRemovesSwitchesAndTurns)
{
    buildPQR();
    CloseableSplitter* root = viewer_->root();
    // R is split again: the root's child 1 holds 3 tiles.
    QWidget* r = viewer_->getFocusTile();
    viewer_->addPlaceholderToWidget(*r, TiledViewer::right);
    // The wording depends on the splitter: a horizontal one speaks of left and right, a vertical
    // one of above and below. A side that holds more than one tile names the number, here 3 for Q,
    // R and the new placeholder, while the single P on the left goes without.
    const struct {
        CloseableSplitter* splitter;
        QStringList texts;
    } cases[] = {
        {root,
         {"Remove Left Content Container", "Remove Right 3 Content Containers", "Switch",
          "Set Divider Horizontal"}},
    };
    for (const auto& c : cases) {
        std::unique_ptr<QMenu> menu(c.splitter->buildHandleContextMenu());
        ASSERT_TRUE(menu);
        EXPECT_EQ(texts(menu.get()), c.texts);
    }
    // Back to Q above R in the inner vertical splitter.
    viewer_->removeTileWithWidget(*viewer_->getFocusTile());
    CloseableSplitter* inner = viewer_->parentSplitterInViewer(*r);
    ASSERT_EQ(inner->orientation(), Qt::Vertical);
    // Building this menu already gives the wrappers their tint and overlay ID, before any signal
    // is emitted. The overlays themselves are not switched on until an entry is hovered.
    std::unique_ptr<QMenu> menu(inner->buildHandleContextMenu());
    EXPECT_EQ(texts(menu.get()),
              (QStringList{"Remove Content Container Above", "Remove Content Container Below",
                           "Switch", "Set Divider Vertical"}));
    // Before it opens: the children's wrappers show "X" to remove, the holder accepts.
    ContentWrapper* qWrapper = asWrapper(inner->widget(0));
    ContentWrapper* rWrapper = asWrapper(inner->widget(1));
    // The wrapper around the inner splitter itself, as opposed to those of its children. Switching
    // and turning concern the whole splitter, so their highlight appears here.
    ContentWrapper* own = inner->getWrapper(inner);
    EXPECT_EQ(qWrapper->overlayTint(), ContentWrapper::remove);
    EXPECT_EQ(qWrapper->overlayID(), QStringLiteral("X"));
    EXPECT_EQ(own->overlayTint(), ContentWrapper::accept);
    // Hovering moves the overlay to the wrapper of the hovered entry.
    Q_EMIT menu->hovered(menu->actions()[0]);
    EXPECT_TRUE(qWrapper->overlay());
    Q_EMIT menu->hovered(menu->actions()[1]);
    EXPECT_FALSE(qWrapper->overlay());
    EXPECT_TRUE(rWrapper->overlay());
    Q_EMIT menu->hovered(menu->actions()[2]);
    EXPECT_FALSE(rWrapper->overlay());
    EXPECT_TRUE(own->overlay());
    Q_EMIT menu->aboutToHide();
    EXPECT_FALSE(own->overlay());
    // Switch, turn, remove.
    menu->actions()[2]->trigger();
    EXPECT_EQ(tree(), QStringLiteral("H(P,V(R,Q))"));
    // The same menu goes on working after the switch, because its entries act on the splitter as
    // it is now. Turning changes only the orientation and keeps the order of R and Q.
    menu->actions()[3]->trigger();
    EXPECT_EQ(tree(), QStringLiteral("H(P,H(R,Q))"));
    // Entry 0 removes the first child, which is R since the switch. Q is then alone in the inner
    // splitter, which disappears, so that Q moves up beside P and the tree is H(P,Q).
    menu->actions()[0]->trigger();
    EXPECT_EQ(tree(), QStringLiteral("H(P,Q)"));
    // A single child has no handle menu.
    viewer_->reset();
    EXPECT_EQ(viewer_->root()->buildHandleContextMenu(), nullptr);
}

TEST_F(TileMenuTest, DocumentSelectorIsBuiltAtEveryOpening)
{
    QWidget* tile = viewer_->getFocusTile();
    // Neither this widget nor the model below has a parent. The viewer takes over the one it
    // shows; a widget that has been replaced stays alive, which is why the plot is deleted by hand
    // at the end.
    auto* plot = new QWidget;
    plot->setObjectName(QStringLiteral("Plot_P1"));
    auto* model = new QWidget;
    model->setObjectName(QStringLiteral("Model"));
    delegate_.widgets_.insert(QStringLiteral("Plot P1"), plot);
    delegate_.widgets_.insert(QStringLiteral("Model"), model);
    QString title = QStringLiteral("Model");
    // The title is captured by reference, so changing it between two openings shows whether the
    // menu is really built again.
    delegate_.makeItems_ = [&](std::vector<const WidgetMetaData*>& items) {
        items.push_back(new WidgetMetaData(title.toStdString(), kelvor::guibase::IIcon(),
                                           QVariant(QStringLiteral("Model"))));
        items.push_back(WidgetMetaData::separator());
        auto* plots = new WidgetMetaData(std::string("Plots"), WidgetMetaData::DataType::submenu,
                                         kelvor::guibase::IIcon(), QVariant(QString()));
        plots->add(new WidgetMetaData(std::string("P1"), kelvor::guibase::IIcon(),
                                      QVariant(QStringLiteral("Plot P1"))));
        items.push_back(plots);
        // A null entry has to be passed over: it leaves neither an action nor a gap in the texts
        // compared below.
        items.push_back(nullptr);
    };
    // The menus are children of their tiles and go with them.
    QPointer<QMenu> menu = viewer_->selectorMenuForWidget(*tile);
    ASSERT_TRUE(menu);
    EXPECT_TRUE(menu->actions().isEmpty());
    Q_EMIT menu->aboutToShow();
    EXPECT_EQ(texts(menu), (QStringList{"Model", "---", "Plots"}));
    QMenu* sub = menu->actions()[2]->menu();
    ASSERT_TRUE(sub);
    EXPECT_EQ(texts(sub), QStringList{"P1"});
    title = QStringLiteral("Model pane");
    // The second announcement has to replace the old entries rather than add to them, so the list
    // again has three. The count of two builds shows that creating the menu asks for no items,
    // only opening it does.
    Q_EMIT menu->aboutToShow();
    EXPECT_EQ(texts(menu), (QStringList{"Model pane", "---", "Plots"}));
    EXPECT_EQ(delegate_.menuBuilds_, 2);
    // Choosing P1 shows the plot in the tile.
    menu->actions()[2]->menu()->actions()[0]->trigger();
    // With a single tile the orientation of the root has no meaning here, so the leading H or V is
    // cut off before comparing.
    EXPECT_EQ(tree().mid(1), QStringLiteral("(Plot_P1)"));
    EXPECT_TRUE(viewer_->isaTrackedWidget(*plot));
    // The content already shown, or a refusing delegate: nothing.
    QPointer<QMenu> plotMenu = viewer_->selectorMenuForWidget(*plot);
    Q_EMIT plotMenu->aboutToShow();
    // Emptied so that the check below sees only requests caused by the next trigger. Choosing what
    // the tile already shows must not even ask the delegate for a widget.
    delegate_.asked_.clear();
    plotMenu->actions()[2]->menu()->actions()[0]->trigger();
    EXPECT_TRUE(delegate_.asked_.isEmpty());
    delegate_.allowRemoval_ = false;
    plotMenu->actions()[0]->trigger();
    EXPECT_TRUE(viewer_->isaTrackedWidget(*plot));
    delegate_.allowRemoval_ = true;
    plotMenu->actions()[0]->trigger();
    EXPECT_TRUE(viewer_->isaTrackedWidget(*model));
    EXPECT_FALSE(viewer_->isaTrackedWidget(*plot));
    // The replaced placeholder is deleted through the event loop, not at once. Carrying out the
    // deferred deletions here makes it go now, and its selector menu with it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(menu.isNull()); // with the placeholder it belonged to
    delete plot;
    EXPECT_TRUE(plotMenu.isNull());
}

TEST_F(TileMenuTest, PlaceholderContextMenuIsTheSelector)
{
    delegate_.makeItems_ = [](std::vector<const WidgetMetaData*>& items) {
        items.push_back(new WidgetMetaData(std::string("Model"), kelvor::guibase::IIcon(),
                                           QVariant(QStringLiteral("Model"))));
    };
    QStringList shown;
    // Stands in for the real popup, which would wait for the user. Since nothing is opened, the
    // runner has to emit aboutToShow itself, as that signal is what fills the menu.
    CloseableSplitter::menuRunner_ = [&](QMenu* menu, const QPoint&) {
        Q_EMIT menu->aboutToShow();
        shown = texts(menu);
    };
    QWidget* tile = viewer_->getFocusTile();
    QWidget* focus = tile;
    Q_EMIT tile->customContextMenuRequested(QPoint(5, 5));
    EXPECT_EQ(shown, QStringList{"Model"});
    EXPECT_EQ(viewer_->getFocusTile(), focus);
    // A sender outside the viewer has no selector.
    shown.clear();
    QWidget stranger;
    QObject::connect(&stranger, &QWidget::customContextMenuRequested, viewer_.get(),
                     &TiledViewer::showWidgetContextMenu);
    Q_EMIT stranger.customContextMenuRequested(QPoint(5, 5));
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_EQ(viewer_->selectorMenuForWidget(stranger), nullptr);
}

TEST_F(TileMenuTest, DragOverlaysFollowTheTarget)
{
    QWidget* tile = viewer_->getFocusTile();
    ContentWrapper* wrapper = wrapperOf(tile);
    QMimeData data;
    QDragEnterEvent enter(QPoint(tile->width() - 2, tile->height() / 2), Qt::CopyAction, &data,
                          Qt::LeftButton, Qt::NoModifier);
    // Set to a different value first, so that the accept tint checked below can only come from
    // dragEnter().
    wrapper->setOverlayTint(ContentWrapper::remove);
    viewer_->dragEnter(&enter, tile);
    EXPECT_TRUE(wrapper->overlay());
    EXPECT_EQ(wrapper->overlayTint(), ContentWrapper::accept);
    EXPECT_EQ(wrapper->overlayRegion(), ContentWrapper::right);
    QDragMoveEvent middle(QPoint(tile->width() / 2, tile->height() / 2), Qt::CopyAction, &data,
                          Qt::LeftButton, Qt::NoModifier);
    viewer_->dragMove(&middle, tile);
    EXPECT_EQ(wrapper->overlayRegion(), ContentWrapper::all);
    QDragLeaveEvent leave;
    viewer_->dragLeave(&leave, tile);
    EXPECT_FALSE(wrapper->overlay());
    // A drop in the middle splits nothing; at the top band it splits above and the new
    // placeholder has the focus.
    QDropEvent inMiddle = dropAt(QPoint(tile->width() / 2, tile->height() / 2), data);
    EXPECT_FALSE(viewer_->dragDrop(&inMiddle, tile));
    QDropEvent atTop = dropAt(QPoint(tile->width() / 2, 2), data);
    EXPECT_TRUE(viewer_->dragDrop(&atTop, tile));
    QWidget* made = viewer_->getFocusTile();
    EXPECT_EQ(tree(), QStringLiteral("V(%1,%2)").arg(made->objectName(), tile->objectName()));
    EXPECT_TRUE(viewer_->isaTrackedPlaceholder(*made));
    QWidget stranger;
    EXPECT_FALSE(viewer_->dragDrop(&atTop, &stranger));
    EXPECT_FALSE(viewer_->dragDrop(&atTop, nullptr));
}

// The tree with each leaf named by the key it is registered under after a rebuild.
QString rebuiltTree(const TiledViewer& viewer, const QStringList& keys)
{
    // Rebuilt tiles start out as fresh placeholders named ph and a number, so they are renamed to
    // their keys before the tree is written. Keys that this layout does not have are skipped,
    // which lets callers pass one list for several layouts.
    for (const QString& key : keys)
        if (QWidget* w = viewer.dummyWidgets().peekWidget(key))
            w->setObjectName(key);
    return shape(viewer.root());
}

// Each case is built, saved, wiped and restored, and then compared by shape and sizes. The records
// have to be examined between saving and rebuilding, since rebuildLayout() leaves them empty.
TEST_F(TileMenuTest, LayoutIsSavedAndRebuiltInItsShape)
{
    // The functions take the fixture as a parameter, so the table needs no captures. The number of
    // entries in added is also the number of records expected, one for each splitter. Its values
    // are 1 where the new tile was put to the right or below, 0 where it was put above, and -1 for
    // a tile that was not split. Empty childNames select the check of the nested layout.
    struct Case {
        const char* name;
        std::function<void(TileMenuTest&)> build;
        const char* shape;
        QStringList childNames; // Child1/Child2 of each record
        QList<int> added;
    };
    const Case cases[] = {
        {"one tile", [](TileMenuTest&) {}, "H(P)", {"P", ""}, {-1}},
        {"split right",
         [](TileMenuTest& t) {
             t.viewer_->addPlaceholderToFocusTile(TiledViewer::right);
             t.viewer_->getFocusTile()->setObjectName(QStringLiteral("S"));
             // Uneven sizes, so that a rebuild which merely shares the width equally would fail
             // the comparison.
             t.viewer_->root()->setSizes({200, 398});
         },
         "H(P,S)", {"P", "S"}, {1}},
        {"split above",
         [](TileMenuTest& t) {
             t.viewer_->addPlaceholderToFocusTile(TiledViewer::top);
             t.viewer_->getFocusTile()->setObjectName(QStringLiteral("S"));
         },
         "V(S,P)", {"S", "P"}, {0}},
        {"P | (Q above R)", [](TileMenuTest& t) { t.buildPQR(); }, "H(P,V(Q,R))", {}, {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        viewer_->reset();
        viewer_->getFocusTile()->setObjectName(QStringLiteral("P"));
        c.build(*this);
        QCoreApplication::processEvents();
        ASSERT_EQ(tree(), QString::fromLatin1(c.shape));
        QList<QList<int>> sizes;
        // One list of sizes per splitter, in the order in which operateOnTiles() visits them. The
        // same walk after the rebuild must meet the splitters in the same order for the lists to
        // agree.
        viewer_->operateOnTiles([&](CloseableSplitter* s) { sizes << s->sizes(); });
        const QString focusName = viewer_->getFocusTile()->objectName();
        const std::string bytes = saveViewer(*viewer_);

        const auto& saved = TiledViewer::records();
        ASSERT_EQ(saved.size(), size_t(c.added.size()));
        EXPECT_EQ(saved[0].name_, viewer_->root()->objectName());
        EXPECT_EQ(saved[0].sizes_.size(), viewer_->root()->count());
        for (size_t i = 0; i < saved.size(); ++i)
            EXPECT_EQ(saved[i].parentIndex_, c.added[int(i)]) << i;
        if (!c.childNames.isEmpty()) {
            EXPECT_EQ(saved[0].child1_, c.childNames[0]);
            EXPECT_EQ(saved[0].child2_, c.childNames[1]);
        } else {
            // The inner splitter's record is linked by the root's Child2.
            EXPECT_EQ(saved[1].name_, saved[0].child2_);
            EXPECT_EQ(saved[1].child1_, QStringLiteral("Q"));
            EXPECT_FALSE(saved[1].horizontal_);
        }
        EXPECT_NE(bytes.find("Info"), std::string::npos);

        viewer_->reset();
        restoreViewer(bytes, *viewer_);
        EXPECT_EQ(viewer_->savedFocusTileName(), focusName);
        viewer_->rebuildLayout();
        QCoreApplication::processEvents();
        EXPECT_TRUE(TiledViewer::records().empty());
        // Every saved child name is registered: the tiles and the inner splitters' names.
        EXPECT_EQ(viewer_->dummyWidgets().size(), viewer_->countTiles() + c.added.size() - 1);
        EXPECT_FALSE(viewer_->hasExtensions());
        EXPECT_EQ(rebuiltTree(*viewer_, {"P", "Q", "R", "S"}), QString::fromLatin1(c.shape));
        QList<QList<int>> restoredSizes;
        viewer_->operateOnTiles([&](CloseableSplitter* s) { restoredSizes << s->sizes(); });
        EXPECT_EQ(restoredSizes, sizes);
    }
}

TEST_F(TileMenuTest, UnnamedTilesGetInventedNames)
{
    viewer_->getFocusTile()->setObjectName(QString());
    viewer_->addPlaceholderToFocusTile(TiledViewer::right);
    viewer_->getFocusTile()->setObjectName(QString());
    saveViewer(*viewer_);
    const auto& saved = TiledViewer::records();
    ASSERT_EQ(saved.size(), 1u);
    const QString p1 = QString::fromLatin1(TiledViewer::inventedPrefix1);
    const QString p2 = QString::fromLatin1(TiledViewer::inventedPrefix2);
    EXPECT_EQ(p1.size(), 26);
    EXPECT_EQ(p2.size(), 26);
    ASSERT_TRUE(saved[0].child1_.startsWith(p1));
    ASSERT_TRUE(saved[0].child2_.startsWith(p2));
    // Only the number after the 26 characters of the prefix varies. The counter is not tied to
    // this viewer, so earlier tests may have advanced it; the test therefore takes the first
    // number as it finds it and checks the others relative to it.
    const int n = saved[0].child1_.mid(26).toInt();
    EXPECT_GE(n, 1);
    EXPECT_EQ(saved[0].child2_.mid(26).toInt(), n + 1);
    saveViewer(*viewer_);
    // Invented names are not written back to the tiles, so a second save makes new ones. If the
    // first save used 1 and 2, this one starts at 3.
    EXPECT_EQ(TiledViewer::records()[0].child1_, p1 + QString::number(n + 2));
    // An extension property joins the key of a named tile.
    viewer_->getFocusTile()->setObjectName(QStringLiteral("Editor_run"));
    // The focus is on the second tile, so its extension lands in extension2_ and the first stays
    // empty. After the rebuild the tile is registered under name and extension joined by a dot,
    // Editor_run.dat.
    viewer_->getFocusTile()->setProperty("extension", QStringLiteral("dat"));
    const std::string bytes = saveViewer(*viewer_);
    EXPECT_EQ(TiledViewer::records()[0].extension2_, QStringLiteral("dat"));
    EXPECT_TRUE(TiledViewer::records()[0].extension1_.isEmpty());
    viewer_->reset();
    restoreViewer(bytes, *viewer_);
    viewer_->rebuildLayout();
    EXPECT_TRUE(viewer_->hasExtensions());
    EXPECT_TRUE(viewer_->dummyWidgets().peekWidget(QStringLiteral("Editor_run.dat")));
}

TEST_F(TileMenuTest, RepopulateFillsNamedPlaceholders)
{
    auto* plot = new QWidget;
    auto* editor = new QWidget;
    auto* set = new QWidget;
    auto* other = new QWidget;
    // The magic strings on the left differ from the object names of the placeholders they have to
    // find: "Plot X" goes to Plot_X, "Edit /data/run.dat" to Editor_run, "ZoneSet:joints" to
    // ZoneSetPage_joints by way of the pair below, and "Model" to Model_Model.
    delegate_.widgets_.insert(QStringLiteral("Plot X"), plot);
    delegate_.widgets_.insert(QStringLiteral("Edit /data/run.dat"), editor);
    delegate_.widgets_.insert(QStringLiteral("ZoneSet:joints"), set);
    delegate_.widgets_.insert(QStringLiteral("Model"), other);
    // Has no place in the layout, so it is given to the viewer as a child to be deleted with it.
    delegate_.widgets_.insert(QStringLiteral("Plot Y"), new QWidget(viewer_.get()));
    delegate_.setMagics_ = {{QStringLiteral("ZoneSet:"), QStringLiteral("ZoneSetPage_")}};
    delegate_.makeItems_ = [](std::vector<const WidgetMetaData*>& items) {
        const kelvor::guibase::IIcon icon;
        auto item = [&](const char* text, const char* magic) {
            return new WidgetMetaData(std::string(text), icon, QVariant(QString::fromLatin1(magic)));
        };
        auto sub = [&](const char* text) {
            return new WidgetMetaData(std::string(text), WidgetMetaData::DataType::submenu, icon,
                                      QVariant(QString()));
        };
        items.push_back(item("Model", "Model"));
        items.push_back(WidgetMetaData::separator());
        // These three submenus each offer the plot as well. If they were searched, "Plot X" would
        // be asked for before the data file; the expected order below has it once, at the end.
        for (const char* skipped : {"New", "Recent", "Restore"}) {
            WidgetMetaData* s = sub(skipped);
            s->add(item("X", "Plot X")); // never opened from these
            items.push_back(s);
        }
        items.push_back(item("Open/Import...", "Open_dotdotdot"));
        WidgetMetaData* files = sub("Data Files");
        files->add(item("run.dat", "Edit /data/run.dat"));
        items.push_back(files);
        WidgetMetaData* sets = sub("Sets");
        sets->add(item("joints", "ZoneSet:joints"));
        items.push_back(sets);
        items.push_back(item("X", "Plot X"));
        items.push_back(item("Y", "Plot Y")); // no placeholder carries its name
    };
    // Four named tiles: Plot_X | (Editor_run above (ZoneSetPage_joints | Model_Model)).
    QWidget* p = viewer_->getFocusTile();
    p->setObjectName(QStringLiteral("Plot_X"));
    viewer_->addPlaceholderToWidget(*p, TiledViewer::right);
    QWidget* q = viewer_->getFocusTile();
    q->setObjectName(QStringLiteral("Editor_run"));
    viewer_->addPlaceholderToWidget(*q, TiledViewer::bottom);
    QWidget* r = viewer_->getFocusTile();
    r->setObjectName(QStringLiteral("ZoneSetPage_joints"));
    viewer_->addPlaceholderToWidget(*r, TiledViewer::right);
    viewer_->getFocusTile()->setObjectName(QStringLiteral("Model_Model"));
    viewer_->setFocusTile(q);
    const std::string bytes = saveViewer(*viewer_);

    viewer_->reset();
    restoreViewer(bytes, *viewer_);
    viewer_->rebuildLayout();
    delegate_.asked_.clear();
    viewer_->repopulate();
    // The requests follow the order of the items, with submenus entered where they stand.
    // "Open_dotdotdot" and "Plot Y" are missing because the delegate is asked only for items that
    // match a waiting placeholder.
    EXPECT_EQ(delegate_.asked_, (QStringList{"Model", "Edit /data/run.dat", "ZoneSet:joints",
                                             "Plot X"}));
    // Named only now, after the placeholders have been matched, so that the tree shows the real
    // widgets in the tiles and not placeholders that happen to carry the right names.
    plot->setObjectName(QStringLiteral("plot"));
    editor->setObjectName(QStringLiteral("editor"));
    set->setObjectName(QStringLiteral("set"));
    other->setObjectName(QStringLiteral("other"));
    EXPECT_EQ(tree(), QStringLiteral("H(plot,V(editor,H(set,other)))"));
    // The saved focus name (the editor's tile) takes the focus.
    EXPECT_EQ(viewer_->getFocusTile(), editor);
    EXPECT_TRUE(viewer_->savedFocusTileName().isEmpty());
    // Only the names of the inner splitters stay unclaimed.
    EXPECT_EQ(viewer_->dummyWidgets().size(), 2);
    for (const char* name : {"Plot_X", "Editor_run", "ZoneSetPage_joints", "Model_Model"})
        EXPECT_EQ(viewer_->dummyWidgets().peekWidget(QString::fromLatin1(name)), nullptr) << name;
}

// Plots "X.1" and "X" side by side: the saved focus goes back to the one it was on, whichever
// comes first among the items.
TEST_F(TileMenuTest, TheFocusGoesBackToThePaneNamedExactly)
{
    // Both names are needed because one begins with the other, and a key made of name and
    // extension looks just the same: Plot_X.1 could also be Plot_X with the extension 1. Only a
    // comparison of the full name tells the two tiles apart.
    auto* dotted = new QWidget(viewer_.get());
    auto* plain = new QWidget(viewer_.get());
    delegate_.widgets_.insert(QStringLiteral("Plot X.1"), dotted);
    delegate_.widgets_.insert(QStringLiteral("Plot X"), plain);
    delegate_.makeItems_ = [](std::vector<const WidgetMetaData*>& items) {
        // The text of the item is the magic without its first five characters, "Plot ", so the
        // entries read X.1 and X.
        for (const char* magic : {"Plot X.1", "Plot X"})
            items.push_back(new WidgetMetaData(std::string(magic + 5), kelvor::guibase::IIcon(),
                                               QVariant(QString::fromLatin1(magic))));
    };
    const struct {
        const char* focusName;
        QWidget* focus;
    } cases[] = {{"Plot_X.1", dotted}, {"Plot_X", plain}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.focusName);
        viewer_->reset();
        QWidget* left = viewer_->getFocusTile();
        left->setObjectName(QStringLiteral("Plot_X.1"));
        viewer_->addPlaceholderToWidget(*left, TiledViewer::right);
        QWidget* right = viewer_->getFocusTile();
        right->setObjectName(QStringLiteral("Plot_X"));
        // One round saves the focus on the widget whose item comes first, the other on the one
        // that comes second, so neither taking the first match nor taking the last would pass
        // both.
        viewer_->setFocusTile(c.focus == dotted ? left : right);
        const std::string bytes = saveViewer(*viewer_);
        viewer_->reset();
        restoreViewer(bytes, *viewer_);
        viewer_->rebuildLayout();
        viewer_->repopulate();
        EXPECT_TRUE(viewer_->isaTrackedWidget(*dotted) && viewer_->isaTrackedWidget(*plain));
        EXPECT_EQ(viewer_->getFocusTile(), c.focus);
    }
}

TEST_F(TileMenuTest, GoldenLayoutKeepsRestoring)
{
    const char* path = KELVOR_LAYOUT_GOLDEN;
    // With the variable set, the golden file is first written anew from the current code and then
    // read back below. Such a run therefore shows only that saving and restoring agree, not that
    // older files can still be read.
    if (qEnvironmentVariableIsSet("KELVOR_REGENERATE")) {
        buildPQR();
        viewer_->root()->setSizes({250, 348});
        std::ofstream(path, std::ios::binary) << saveViewer(*viewer_);
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << path;
    std::stringstream bytes;
    bytes << in.rdbuf();
    // Clears away the tiles that a regenerating run has built, so that the layout checked below
    // comes from the file alone.
    viewer_->reset();
    restoreViewer(bytes.str(), *viewer_);
    EXPECT_EQ(viewer_->savedFocusTileName(), QStringLiteral("R"));
    viewer_->rebuildLayout();
    QCoreApplication::processEvents();
    EXPECT_EQ(rebuiltTree(*viewer_, {"P", "Q", "R"}), QStringLiteral("H(P,V(Q,R))"));
    // The exact sizes hold only because the fixture's viewer has the same 600 pixel width as when
    // the file was written; 250 and 348 leave two pixels over. Another fixture size would need a
    // new golden file.
    EXPECT_EQ(viewer_->root()->sizes(), (QList<int>{250, 348}));
}

// A main window whose workspace is the fixture's viewer (not owned).
class ViewerWindow : public KelvorMainWindow {
public:
    // Runs before the destructor of the base class, which thus finds no viewer to deal with. The
    // viewer belongs to the fixture's unique_ptr and is used again after the window has gone.
    ~ViewerWindow() override { tiledViewer_ = nullptr; }
    void useViewer(TiledViewer* viewer) { tiledViewer_ = viewer; }
};

TEST_F(TileMenuTest, MainWindowAnswersFromItsViewer)
{
    ViewerWindow window;
    QWidget stranger;
    QWidget* first = viewer_->getFocusTile();
    ASSERT_NE(first, nullptr);
    // No viewer yet: nothing to answer.
    EXPECT_EQ(window.focusTile(), nullptr);
    EXPECT_EQ(window.getTileMenuForWidget(*first), nullptr);
    EXPECT_EQ(window.getSelectorMenuForWidget(*first), nullptr);

    window.useViewer(viewer_.get());
    EXPECT_EQ(window.focusTile(), first);
    viewer_->addPlaceholderToWidget(*first, TiledViewer::right);
    QCoreApplication::processEvents();
    QWidget* second = viewer_->getFocusTile();
    ASSERT_NE(second, first);
    EXPECT_EQ(window.focusTile(), second);
    // The window keeps no focus of its own: moving the focus in the viewer shows up in its answer
    // at once, without any notice to the window.
    viewer_->setFocusTile(first);
    EXPECT_EQ(window.focusTile(), first);

    const struct {
        const char* what;
        QWidget* widget;
        bool menus;
    } cases[] = {
        {"first tile", first, true},
        {"second tile", second, true},
        {"no tile", &stranger, false},
    };
    for (const auto& c : cases) {
        // The menus that come back are children of their tiles, so they are only tested for
        // existence here and not deleted. The stranger is a valid widget outside the viewer and
        // has to get nullptr from both calls.
        EXPECT_EQ(window.getTileMenuForWidget(*c.widget) != nullptr, c.menus) << c.what;
        EXPECT_EQ(window.getSelectorMenuForWidget(*c.widget) != nullptr, c.menus) << c.what;
    }
    window.useViewer(nullptr);
    EXPECT_EQ(window.focusTile(), nullptr);
}

} // namespace
