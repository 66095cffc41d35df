// The tiled viewer and its splitter tree, offscreen, with a recording delegate and coloured
// fixed-size widgets in a shown viewer: the first tile, splits, close, remove and replace with
// the collapse of the tree, a refusing delegate, the order of the delegate's notices, the focus
// history and side focus, the fit test, the reset and the traversals.
#include "guilib/src/tiledviewer.h"

#include "guilib/src/contentwrapper.h"
#include "guilib/src/kelvorapplication.h"
#include "guilib/src/tiledviewerdelegate.h"
#include "viewgrund/tests/suiteapplication.h"

#include "guilib/tests/qstringprint.h"

#include <QtCore/QPointer>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>

#include <gtest/gtest.h>

#include <memory>

using namespace kelvorxd;

namespace {

// Records every call the viewer makes, by the widgets' object names.
class RecordingDelegate : public TiledViewerDelegate {
public:
    // The number comes from a counter of this delegate and is raised before use, so the first
    // placeholder is ph1. Tests read the counter to predict the name of the next one.
    QWidget* getPlaceholder() override
    {
        auto* p = new QLabel;
        p->setObjectName(QStringLiteral("ph%1").arg(++placeholders_));
        return p;
    }
    // The tests hand widgets to the viewer directly, so both lookups can answer null.
    QWidget* getWidgetFromMenuItem(const WidgetMetaData&) override { return nullptr; }
    QWidget* getWidgetFromMenuItem(const QString&) override { return nullptr; }
    QString widgetToMagicString(const QWidget* w) const override
    {
        return w ? w->objectName() : QString();
    }
    void reset() override { log("reset", nullptr); }
    void widgetAdded(QWidget& w) override { log("added", &w); }
    bool canWidgetBeRemoved(QWidget& w) override
    {
        // The question is logged before it is answered, so a refused removal leaves an entry too.
        log("may remove", &w);
        return allowRemoval_;
    }
    void widgetRemoved(QWidget& w) override { log("removed", &w); }
    void placeholderAdded(QWidget& w) override { log("placeholder added", &w); }
    void placeholderRemoved(QWidget& w) override
    {
        // The entry is written first, while the widget is still in use by nobody else but
        // certainly alive. The base call then schedules the placeholder's deletion; without it
        // this override would swallow that cleanup.
        log("placeholder removed", &w);
        TiledViewerDelegate::placeholderRemoved(w);
    }
    void widgetGotViewFocus(QWidget& w) override { log("got", &w); }
    void widgetLostViewFocus(QWidget& w) override { log("lost", &w); }
    void placeholderGotViewFocus(QWidget& w) override { log("placeholder got", &w); }
    void placeholderLostViewFocus(QWidget& w) override { log("placeholder lost", &w); }

    void log(const char* what, const QWidget* w)
    {
        // An entry is the notice, a space and the object name, as in "added X". A null widget
        // gives the notice alone, so a reset is logged as "reset" without a trailing space.
        calls_ << QString::fromLatin1(what) + (w ? QStringLiteral(" ") + w->objectName() : QString());
    }
    // Grows until a test clears it; buildPQR() clears it at its end.
    QStringList calls_;
    // The answer of canWidgetBeRemoved(). Set to false, it makes the viewer cancel closes,
    // replaces and removals of widgets.
    bool allowRemoval_ = true;
    // The number of the newest placeholder, so the next one is named one higher.
    int placeholders_ = 0;
};

// The tree as text: H(...)/V(...) for splitters, object names for tiles.
QString shape(const CloseableSplitter* s)
{
    // Recurses depth first in child order. The children of a splitter are wrappers, so each is
    // unwrapped before it is tested for being a splitter; a wrapper without a widget prints as
    // "?". A horizontal root with P and a vertical splitter of Q and R gives "H(P,V(Q,R))".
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

QStringList names(const std::vector<const QWidget*>& widgets)
{
    // Keeps the order of the input, which the focus history tests depend on. The entries are
    // dereferenced, so none may be null.
    QStringList list;
    for (const QWidget* w : widgets)
        list << w->objectName();
    return list;
}

// Filled once by SetUpTestSuite(), because the viewers built for the tests take later numbers.
QString firstRootName;

// Each test gets a fresh fixture, and so its own delegate and viewer, while the application is
// shared by the suite. SetUp() leaves a shown viewer with a single focused placeholder; buildPQR()
// turns that into the usual three-tile tree.
class TiledViewerTest : public ::testing::Test {
public:
    static void SetUpTestSuite()
    {
        // Must come before the viewer below: Qt widgets cannot be built without a running
        // application object.
        suite_.start("tiledviewer_test");
        // The first viewer of the process names its root #1.
        RecordingDelegate d;
        TiledViewer v(d, 0, nullptr);
        firstRootName = v.root()->objectName();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    static void TearDownTestSuite() { suite_.stop(); }
    void SetUp() override
    {
        // A limit of 0 does not restrict the viewer: the focus history test grows it to eleven
        // tiles.
        viewer_ = std::make_unique<TiledViewer>(delegate_, 0, nullptr);
        viewer_->resize(600, 400);
        viewer_->init();
        viewer_->show();
        // Lets the show and layout events through, so that visibility and splitter sizes are real
        // when a test reads them.
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        // The viewer goes first and takes the widgets it holds with it, which clears their guarded
        // pointers. The loop then deletes what never entered a viewer; for the others data() is
        // null and the delete does nothing.
        viewer_.reset();
        for (const QPointer<QWidget>& w : owned_)
            delete w.data();
        // Runs pending deleteLater() calls at once. Outside a running event loop processEvents()
        // does not deliver deferred deletes, so the tests ask for them by type wherever a deletion
        // has to be complete.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // A coloured widget of the test; the viewer deletes those left in its tree or parked.
    QWidget* widget(const char* name, const char* color = "lightblue")
    {
        // The widget starts without a parent, and the guarded entry in owned_ keeps it from
        // leaking when a test never puts it into a viewer or the viewer refuses it.
        auto* w = new QLabel(QString::fromLatin1(name));
        w->setObjectName(QString::fromLatin1(name));
        w->setStyleSheet(QStringLiteral("background:%1").arg(QLatin1String(color)));
        w->setMinimumSize(0, 0);
        owned_ << w;
        return w;
    }
    // Simply the focus tile, so it is a placeholder right after SetUp() or a reset, but not once a
    // widget has taken the focus.
    QWidget* placeholder() const { return viewer_->getFocusTile(); }
    // P | (Q above R), all tracked widgets; R has the focus.
    void buildPQR()
    {
        // Needs a viewer with one focused placeholder, as after SetUp() or reset(). P takes the
        // place of that placeholder, so none is left in the tree. A failing ASSERT here leaves
        // this helper only, not the calling test.
        ASSERT_EQ(viewer_->replaceWidgetWithWidget(*placeholder(), *widget("P")),
                  TiledViewer::success);
        // The widget was created inside the call above, so it is fetched back as the newest entry
        // of owned_.
        P_ = owned_.last();
        Q_ = widget("Q", "khaki");
        R_ = widget("R", "pink");
        ASSERT_EQ(viewer_->addWidgetToWidget(*Q_, *P_, TiledViewer::right), TiledViewer::success);
        // Q already has P as its sibling, so this split nests a vertical splitter in the right
        // half: H(P,V(Q,R)). Each added widget takes the focus, so the focus went P, Q, R.
        ASSERT_EQ(viewer_->addWidgetToWidget(*R_, *Q_, TiledViewer::bottom), TiledViewer::success);
        QCoreApplication::processEvents();
        // Drops the notices of the building, so a test sees just those of its own actions.
        delegate_.calls_.clear();
    }
    QString tree() const { return shape(viewer_->root()); }

    // Static because Qt allows one application object at a time; the tests of the suite share it.
    static inline guitest::SuiteApplication<KelvorApplication> suite_;
    // Declared before viewer_, which holds on to it: members are destroyed in reverse order, so
    // the delegate outlives the viewer.
    RecordingDelegate delegate_;
    std::unique_ptr<TiledViewer> viewer_;
    // Guarded pointers, because the viewer deletes widgets on its own; an entry turns null when
    // its widget dies.
    QList<QPointer<QWidget>> owned_;
    // Plain pointers set by buildPQR(). After a reset and another buildPQR() they name the new
    // widgets, while the old ones with the same names are parked in the hidden container.
    QWidget* P_ = nullptr;
    QWidget* Q_ = nullptr;
    QWidget* R_ = nullptr;
};

TEST_F(TiledViewerTest, FirstTileIsTheFocusedPlaceholder)
{
    // The root built for this test has a higher number, hence the name saved when the suite
    // started.
    EXPECT_EQ(firstRootName, QStringLiteral("Viewer-ROOT #1"));
    EXPECT_EQ(viewer_->objectName(), QStringLiteral("Tiled-VIEWER"));
    EXPECT_EQ(viewer_->countTiles(), 1);
    QWidget* p = placeholder();
    ASSERT_TRUE(p);
    EXPECT_TRUE(viewer_->isaTrackedPlaceholder(*p));
    EXPECT_TRUE(viewer_->allWidgetsInViewer().empty());
    EXPECT_EQ(names(viewer_->focusHistory()), QStringList{p->objectName()});
    // Child 0 is the hidden container, child 1 the root.
    EXPECT_EQ(viewer_->widgetInWrapper(viewer_->widget(0)), viewer_->doom());
    EXPECT_EQ(viewer_->doom()->objectName(),
              QStringLiteral("'DOOM' hidden container for deleted widgets' (widgets awaiting "
                             "delayed delete)"));
    EXPECT_FALSE(viewer_->doom()->isVisible());
    EXPECT_EQ(viewer_->widgetInWrapper(viewer_->widget(1)), viewer_->root());
    EXPECT_TRUE(viewer_->root()->isRoot());
    EXPECT_TRUE(p->isVisible());
    EXPECT_EQ(p->focusPolicy(), Qt::ClickFocus);
    EXPECT_EQ(p->contextMenuPolicy(), Qt::CustomContextMenu);
}

TEST_F(TiledViewerTest, SplittingTheOnlyTile)
{
    // The position decides both orientation and order: right and left give a horizontal splitter,
    // bottom and top a vertical one, and left and top put the new tile first. On the root the
    // expected parentIndex equals the index of the new tile N.
    const struct {
        TiledViewer::Position position;
        const char* shape;
        int parentIndex;
    } cases[] = {
        {TiledViewer::right, "H(ph1,N)", 1},
        {TiledViewer::left, "H(N,ph1)", 0},
        {TiledViewer::bottom, "V(ph1,N)", 1},
        {TiledViewer::top, "V(N,ph1)", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shape);
        // Returns to a single placeholder for every position; the N of the previous round is
        // parked, not shown.
        viewer_->reset();
        delegate_.placeholders_ = 0;
        QWidget* old = placeholder();
        // reset() drew this placeholder while the counter still had its old value, so the name
        // used in the table is set by hand.
        old->setObjectName(QStringLiteral("ph1"));
        QCoreApplication::processEvents();
        QWidget* n = widget("N");
        ASSERT_EQ(viewer_->addWidgetToWidget(*n, *old, c.position), TiledViewer::success);
        EXPECT_EQ(tree(), QString::fromLatin1(c.shape));
        EXPECT_EQ(viewer_->root()->parentIndex(), c.parentIndex);
        EXPECT_EQ(viewer_->getFocusTile(), n);
        EXPECT_TRUE(viewer_->isaTrackedWidget(*n));
        const QList<int> sizes = viewer_->root()->sizes();
        ASSERT_EQ(sizes.size(), 2);
        EXPECT_EQ(sizes[0], sizes[1]);
        const int along = c.position == TiledViewer::left || c.position == TiledViewer::right
                              ? 600
                              : 400;
        // The two tiles share what the handle leaves. With the 600 by 400 viewer and a handle of
        // 2, a horizontal split gives (600 - 2) / 2 = 299 each and a vertical one (400 - 2) / 2 =
        // 199.
        EXPECT_EQ(sizes[0], (along - viewer_->root()->handleWidth()) / 2);
    }
}

TEST_F(TiledViewerTest, SplittingATileWithASiblingNestsASplitter)
{
    QWidget* a = placeholder();
    QWidget* b = widget("B");
    QWidget* c = widget("C");
    QWidget* d = widget("D");
    EXPECT_EQ(viewer_->countTiles(), 1);
    ASSERT_EQ(viewer_->addWidgetToWidget(*b, *a, TiledViewer::right), TiledViewer::success);
    EXPECT_EQ(viewer_->countTiles(), 2);
    // The tile at index 1 splits: the inner splitter takes its index.
    ASSERT_EQ(viewer_->addWidgetToWidget(*c, *b, TiledViewer::bottom), TiledViewer::success);
    EXPECT_EQ(viewer_->countTiles(), 3);
    EXPECT_EQ(tree(), QStringLiteral("H(%1,V(B,C))").arg(a->objectName()));
    // The splitter's direct child is a wrapper, so it is unwrapped first; asSplitter() then yields
    // null for a plain tile.
    auto* inner = asSplitter(viewer_->root()->widgetInWrapper(viewer_->root()->widget(1)));
    ASSERT_TRUE(inner);
    EXPECT_EQ(inner->parentIndex(), 1);
    EXPECT_EQ(inner->countTiles(), 2);
    EXPECT_TRUE(inner->objectName().startsWith(QStringLiteral("CloseableSplitter #")));
    // ... and the one at index 0.
    ASSERT_EQ(viewer_->addWidgetToWidget(*d, *a, TiledViewer::left), TiledViewer::success);
    EXPECT_EQ(tree(), QStringLiteral("H(H(D,%1),V(B,C))").arg(a->objectName()));
    auto* first = asSplitter(viewer_->root()->widgetInWrapper(viewer_->root()->widget(0)));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->parentIndex(), 0);
    EXPECT_EQ(viewer_->countTiles(), 4);
    EXPECT_EQ(viewer_->parentSplitterInViewer(*d), first);
    EXPECT_EQ(viewer_->parentSplitterInViewer(*widget("unknown")), nullptr);
    // Refused splits change nothing.
    EXPECT_EQ(viewer_->addWidgetToWidget(*d, *d, TiledViewer::left), TiledViewer::no_action);
    EXPECT_EQ(viewer_->addWidgetToWidget(*widget("E"), *d, TiledViewer::middle),
              TiledViewer::no_action);
    EXPECT_EQ(viewer_->addWidgetToWidget(*widget("F"), *widget("G"), TiledViewer::left),
              TiledViewer::widget_not_in_view);
    EXPECT_EQ(viewer_->countTiles(), 4);
}

TEST_F(TiledViewerTest, CloseAndRemoveCollapseTheTree)
{
    // Closing keeps the tile and puts a new placeholder in it; removing drops the tile, and a
    // splitter left with one child gives way to that child. So from H(P,V(Q,R)) closing Q gives
    // H(P,V(ph,R)), while removing Q gives H(P,R).
    struct Case {
        const char* name;
        // Takes the fixture as an argument because the table is built before buildPQR() runs;
        // captured copies of P_, Q_ and R_ would still be null.
        std::function<TiledViewer::ActionResult(TiledViewerTest&)> act;
        TiledViewer::ActionResult result;
        const char* shape; // %1 is the new placeholder, when one is made
        const char* focus;
    };
    // When R replaces P, R moves out of its old tile and a new placeholder fills the gap, so the
    // count stays at three. When the focused R is removed, the focus goes to Q, which had it just
    // before R.
    const Case cases[] = {
        {"close the focused R", [](TiledViewerTest& t) { return t.viewer_->closeWidget(*t.R_); },
         TiledViewer::success, "H(P,V(Q,%1))", "%1"},
        {"close the unfocused Q", [](TiledViewerTest& t) { return t.viewer_->closeWidget(*t.Q_); },
         TiledViewer::success, "H(P,V(%1,R))", "R"},
        {"remove P, child 0 of the root",
         [](TiledViewerTest& t) { return t.viewer_->removeTileWithWidget(*t.P_); },
         TiledViewer::success, "V(Q,R)", "R"},
        {"remove Q from the inner splitter",
         [](TiledViewerTest& t) { return t.viewer_->removeTileWithWidget(*t.Q_); },
         TiledViewer::success, "H(P,R)", "R"},
        {"remove the focused R",
         [](TiledViewerTest& t) { return t.viewer_->removeTileWithWidget(*t.R_); },
         TiledViewer::success, "H(P,Q)", "Q"},
        {"replace P by R shown elsewhere",
         [](TiledViewerTest& t) { return t.viewer_->replaceWidgetWithWidget(*t.P_, *t.R_); },
         TiledViewer::success, "H(R,V(Q,%1))", "R"},
        {"close in the focus tile",
         [](TiledViewerTest& t) { return t.viewer_->closeWidgetInFocusTile(); },
         TiledViewer::success, "H(P,V(Q,%1))", "%1"},
        {"close a widget not shown",
         [](TiledViewerTest& t) { return t.viewer_->closeWidget(*t.widget("X")); },
         TiledViewer::widget_not_in_view, "H(P,V(Q,R))", "R"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        viewer_->reset();
        buildPQR();
        // The next placeholder is one higher: with 2 here, a close makes ph3.
        const int before = delegate_.placeholders_;
        EXPECT_EQ(c.act(*this), c.result);
        // Splitters and placeholders taken out of the tree are deleted later; this finishes it, so
        // the checks below would meet any pointer still left to them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const QString made = QStringLiteral("ph%1").arg(before + 1);
        // A text replace instead of arg(), since several shapes have no %1 and arg() warns when
        // its marker is missing.
        EXPECT_EQ(tree(), QString::fromLatin1(c.shape).replace(QStringLiteral("%1"), made));
        ASSERT_TRUE(viewer_->getFocusTile());
        EXPECT_EQ(viewer_->getFocusTile()->objectName(),
                  QString::fromLatin1(c.focus).replace(QStringLiteral("%1"), made));
        // Every tile is tracked, nothing more.
        int tiles = 0;
        // Started at the root, so the hidden container is not visited; the same traversal started
        // at the viewer does meet it.
        viewer_->root()->operateOnTiledWidgets([&](QWidget* w) {
            ++tiles;
            EXPECT_TRUE(w && viewer_->widgetOrPlaceholderInViewer(*w));
            EXPECT_TRUE(w && w->isVisible());
        });
        EXPECT_EQ(tiles, viewer_->countTiles());
        // Widgets are counted by the viewer and placeholders by "ph" in the printed tree. That
        // works because no widget name used here contains "ph". H(P,V(Q,ph3)) gives 2 + 1 = 3.
        EXPECT_EQ(static_cast<int>(viewer_->allWidgetsInViewer().size()) +
                      (tree().count(QStringLiteral("ph"))),
                  tiles);
        for (const QWidget* w : viewer_->focusHistory())
            EXPECT_TRUE(viewer_->widgetOrPlaceholderInViewer(*w));
    }
}

TEST_F(TiledViewerTest, ATreeBuiltBeforeTheViewerShowsIsShownWithIt)
{
    // The program builds and resets its viewer before the main window shows.
    RecordingDelegate d;
    // A second viewer with its own delegate, both local, with the viewer declared last so that it
    // is destroyed first.
    TiledViewer hidden(d, 0, nullptr);
    hidden.resize(600, 400);
    hidden.init();
    QWidget* p = widget("P");
    QWidget* q = widget("Q");
    QWidget* r = widget("R");
    hidden.reset();
    ASSERT_EQ(hidden.replaceWidgetInFocusTile(*p), TiledViewer::success);
    ASSERT_EQ(hidden.addWidgetToWidget(*q, *p, TiledViewer::right), TiledViewer::success);
    ASSERT_EQ(hidden.addWidgetToWidget(*r, *q, TiledViewer::bottom), TiledViewer::success);
    // The close leaves a placeholder in Q's tile, so three tiles remain to be shown: P, R and that
    // placeholder. The swap then reorders a splitter that has not been visible yet.
    ASSERT_EQ(hidden.closeWidget(*q), TiledViewer::success);
    hidden.parentSplitterInViewer(*r)->swap();
    hidden.show();
    QCoreApplication::processEvents();
    int tiles = 0;
    hidden.root()->operateOnTiledWidgets([&](QWidget* w) {
        ++tiles;
        ASSERT_TRUE(w);
        EXPECT_TRUE(w->isVisible()) << w->objectName().toStdString();
        // A tile can be visible and still have been laid out with no width, so both are checked.
        EXPECT_GT(w->width(), 0) << w->objectName().toStdString();
    });
    EXPECT_EQ(tiles, 3);
    EXPECT_FALSE(hidden.doom()->isVisible());
}

TEST_F(TiledViewerTest, RemovingACollapsedSplitterKeepsItsOrientationAndDeletesIt)
{
    buildPQR();
    // Guarded, so that the deletion of the collapsed splitter can be seen further down.
    QPointer<CloseableSplitter> inner =
        asSplitter(viewer_->root()->widgetInWrapper(viewer_->root()->widget(1)));
    ASSERT_TRUE(inner);
    // The root is left with the inner splitter as its one child and takes over that splitter's
    // tiles and vertical orientation, giving V(Q,R). P is not deleted but parked: hidden,
    // untracked and still usable.
    ASSERT_EQ(viewer_->removeTileWithWidget(*P_), TiledViewer::success);
    EXPECT_EQ(viewer_->root()->orientation(), Qt::Vertical);
    EXPECT_EQ(viewer_->root()->parentIndex(), -1);
    EXPECT_EQ(P_->parentWidget(), viewer_->doom());
    EXPECT_FALSE(P_->isVisible());
    EXPECT_FALSE(viewer_->isaTrackedWidget(*P_));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(inner.isNull());
    // Down to one tile: the root stays.
    ASSERT_EQ(viewer_->removeTileWithWidget(*Q_), TiledViewer::success);
    EXPECT_EQ(tree(), QStringLiteral("V(R)"));
    EXPECT_TRUE(viewer_->root()->isRoot());
    // The only tile is emptied, never removed; a lone placeholder stays.
    EXPECT_TRUE(viewer_->canCloseWidget(*R_));
    // For the last tile a remove acts like a close: R leaves and a placeholder takes over, since a
    // viewer keeps at least one tile.
    ASSERT_EQ(viewer_->removeTileWithWidget(*R_), TiledViewer::success);
    QWidget* p = viewer_->getFocusTile();
    ASSERT_TRUE(p);
    EXPECT_TRUE(viewer_->isaTrackedPlaceholder(*p));
    EXPECT_FALSE(viewer_->canCloseWidget(*p));
    EXPECT_EQ(viewer_->closeWidget(*p), TiledViewer::no_action);
    EXPECT_EQ(viewer_->removeTileWithWidget(*p), TiledViewer::no_action);
    EXPECT_EQ(viewer_->countTiles(), 1);
}

TEST_F(TiledViewerTest, ARefusingDelegateCancelsAndChangesNothing)
{
    buildPQR();
    delegate_.allowRemoval_ = false;
    const QString before = tree();
    QWidget* focus = viewer_->getFocusTile();
    const QStringList history = names(viewer_->focusHistory());
    // Also compared below: a cancelled action must not even have asked the delegate for a
    // placeholder, so the permission has to come first.
    const int placeholders = delegate_.placeholders_;
    EXPECT_FALSE(viewer_->canFocusTileClose());
    EXPECT_FALSE(viewer_->canRemoveWidgetOrPlaceholder(*Q_));
    EXPECT_EQ(viewer_->closeWidget(*Q_), TiledViewer::canceled);
    EXPECT_EQ(viewer_->replaceWidgetWithWidget(*Q_, *widget("X")), TiledViewer::canceled);
    EXPECT_EQ(viewer_->removeTileWithWidget(*Q_), TiledViewer::canceled);
    // The focus is on R after buildPQR(), so the form that works on the focus tile is refused for
    // another widget than the calls before it.
    EXPECT_EQ(viewer_->removeTileWithFocusWidget(), TiledViewer::canceled);
    EXPECT_EQ(tree(), before);
    EXPECT_EQ(viewer_->getFocusTile(), focus);
    EXPECT_EQ(names(viewer_->focusHistory()), history);
    EXPECT_EQ(delegate_.placeholders_, placeholders);
    EXPECT_EQ(viewer_->allWidgetsInViewer().size(), 3u);
}

TEST_F(TiledViewerTest, TheDelegateHearsInOrder)
{
    buildPQR();
    // Closing the focused R: a placeholder enters, the focus moves, R leaves.
    ASSERT_EQ(viewer_->closeWidget(*R_), TiledViewer::success);
    // The new placeholder is in the tree before R loses the focus, so there is a tile for the
    // focus to go to. It is ph2 because SetUp() used ph1 and buildPQR() makes none.
    EXPECT_EQ(delegate_.calls_,
              (QStringList{"may remove R", "placeholder added ph2", "lost R",
                           "placeholder got ph2", "removed R"}));
    // Replacing that placeholder by X: X enters and takes the focus, the placeholder leaves.
    delegate_.calls_.clear();
    ASSERT_EQ(viewer_->replaceWidgetInFocusTile(*widget("X")), TiledViewer::success);
    // There is no "may remove" entry here: the delegate is asked about widgets, not about
    // placeholders.
    EXPECT_EQ(delegate_.calls_, (QStringList{"added X", "placeholder lost ph2", "got X",
                                             "placeholder removed ph2"}));
    // The viewer's own signals follow the delegate's notice.
    QStringList signals_;
    QObject::connect(viewer_.get(), &TiledViewer::widgetClosed, [&](QWidget& w) {
        signals_ << QStringLiteral("closed ") + w.objectName();
        // Holds the order inside the slot: when the signal arrives, the delegate's removal notice
        // for the same widget is already the newest entry.
        EXPECT_EQ(delegate_.calls_.last(), QStringLiteral("removed ") + w.objectName());
    });
    QObject::connect(viewer_.get(), &TiledViewer::replaceWidgetWithWidgetComplete,
                     [&]() { signals_ << QStringLiteral("complete"); });
    ASSERT_EQ(viewer_->replaceWidgetWithWidget(*P_, *widget("Y")), TiledViewer::success);
    EXPECT_EQ(signals_, (QStringList{"closed P", "complete"}));
}

TEST_F(TiledViewerTest, AWidgetDeletedDuringAReplaceLeavesNothingDangling)
{
    for (bool deleteReplacement : {false, true}) {
        SCOPED_TRACE(deleteReplacement ? "replacement deleted" : "outgoing deleted");
        viewer_->reset();
        buildPQR();
        QWidget* x = widget("X");
        QWidget* doomed = deleteReplacement ? x : Q_;
        // The queued call below deletes this widget, so the fixture gives it up.
        owned_.removeAll(doomed);
        // Kept for comparing with the viewer's lists after the deletion; it is not dereferenced.
        const QWidget* address = doomed;
        // Deleted in the first event turn of the replace.
        QMetaObject::invokeMethod(
            qApp, [doomed]() { delete doomed; }, Qt::QueuedConnection);
        viewer_->setFocusTile(Q_);
        // The replace lets events run between its steps, which is when the queued delete strikes.
        // Both cases report internal_error, yet the tree stays whole: the tile gets a fresh
        // placeholder if X died, and X itself if Q died.
        EXPECT_EQ(viewer_->replaceWidgetWithWidget(*Q_, *x), TiledViewer::internal_error);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(viewer_->countTiles(), 3);
        for (const QWidget* w : viewer_->allWidgetsInViewer())
            EXPECT_NE(w, address);
        for (const QWidget* w : viewer_->focusHistory())
            EXPECT_NE(w, address);
        ASSERT_TRUE(viewer_->getFocusTile());
        EXPECT_NE(viewer_->getFocusTile(), address);
        if (deleteReplacement)
            EXPECT_EQ(tree(), QStringLiteral("H(P,V(ph%1,R))").arg(delegate_.placeholders_));
        else
            EXPECT_EQ(tree(), QStringLiteral("H(P,V(X,R))"));
        // The viewer goes on working.
        EXPECT_EQ(viewer_->closeWidget(*R_), TiledViewer::success);
    }
}

TEST_F(TiledViewerTest, FocusHistoryKeepsTheTenNewest)
{
    // Newest first, like the history. Ten additions to the first placeholder give eleven names, so
    // mid(0, 10) drops just the oldest, the placeholder from SetUp().
    QStringList focused{placeholder()->objectName()};
    for (int i = 0; i < 10; ++i) {
        ASSERT_EQ(viewer_->addPlaceholderToFocusTile(TiledViewer::right), TiledViewer::success);
        focused.prepend(viewer_->getFocusTile()->objectName());
    }
    ASSERT_EQ(focused.size(), 11);
    EXPECT_EQ(names(viewer_->focusHistory()), focused.mid(0, 10));
    // Refocusing an entry moves it to the front without a duplicate.
    const QWidget* third = viewer_->focusHistory()[2];
    // The history hands out const pointers while setFocusTile() wants a mutable one, hence the
    // cast.
    viewer_->setFocusTile(const_cast<QWidget*>(third));
    ASSERT_EQ(viewer_->focusHistory().size(), 10u);
    EXPECT_EQ(viewer_->focusHistory()[0], third);
    EXPECT_EQ(names(viewer_->focusHistory()).count(third->objectName()), 1);
    // saveFocusTile / restoreSavedFocusTile give the focus back once.
    viewer_->saveFocusTile();
    // Index 0 is the saved tile after the refocus above, so index 5 is certain to be another one.
    viewer_->setFocusTile(const_cast<QWidget*>(viewer_->focusHistory()[5]));
    viewer_->restoreSavedFocusTile();
    EXPECT_EQ(viewer_->getFocusTile(), third);
}

TEST_F(TiledViewerTest, SideFocusFindsTheLeftAndRightMostTiles)
{
    buildPQR();
    const struct {
        // In H(P,V(Q,R)) both Q and R touch the right edge; side 1 picks Q, the first tile of that
        // column. The focus is put on R before each case, so every expected result needs a real
        // move.
        int side;
        QWidget* TiledViewerTest::*expected;
    } cases[] = {{-1, &TiledViewerTest::P_}, {1, &TiledViewerTest::Q_}, {-1, &TiledViewerTest::P_}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.side);
        viewer_->setFocusTile(R_);
        viewer_->setFocusTileSide(c.side);
        EXPECT_EQ(viewer_->getFocusTile(), this->*c.expected);
    }
    viewer_->setFocusTile(R_);
    // A side of 0 names neither edge and leaves the focus alone.
    viewer_->setFocusTileSide(0);
    EXPECT_EQ(viewer_->getFocusTile(), R_);
    // Giving the keyboard focus: the focus tile, or the first tile when there is none.
    viewer_->giveFocusToTile();
    EXPECT_EQ(viewer_->getFocusTile(), R_);
    viewer_->setFocusTile(nullptr);
    viewer_->giveFocusToTile();
    EXPECT_EQ(viewer_->getFocusTile(), P_);
}

TEST_F(TiledViewerTest, FitTestAndResultTexts)
{
    // The numbers in the table count on this handle width, so a different one stops the test here.
    ASSERT_EQ(viewer_->root()->handleWidth(), 2);
    // Not part of the viewer: the fit test works from the widget's size and minimum size.
    QWidget target;
    // What is left after the new tile and the handle must be enough for the old one. 201 - 100 - 2
    // = 99 is one short of 100, so neither direction fits. With a minimum width of 250, 300 - 100
    // - 2 = 198 is too narrow, but the height has no such minimum and vertical remains.
    const struct {
        QSize size;
        QSize minimum;
        TiledViewer::PossibleSplits fit;
    } cases[] = {
        {{300, 150}, {0, 0}, TiledViewer::horizontal}, // 300-100-2 >= 100, 150-100-2 < 100
        {{150, 300}, {0, 0}, TiledViewer::vertical},
        {{302, 302}, {0, 0}, TiledViewer::both},
        {{301, 150}, {0, 0}, TiledViewer::horizontal},
        {{201, 201}, {0, 0}, TiledViewer::none},
        {{300, 300}, {250, 0}, TiledViewer::vertical}, // a size with one non-zero component
        {{300, 300}, {50, 50}, TiledViewer::both},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size.width() << "x" << c.size.height());
        // Before the resize, because Qt bounds a resize by the minimum size and the one of the
        // previous case would still apply.
        target.setMinimumSize(c.minimum);
        target.resize(c.size);
        EXPECT_EQ(viewer_->canFitTileWithin(QSize(100, 100), target), c.fit);
    }
    // Pins each number to its text. Values on both sides of the known range give the fallback text
    // rather than an error.
    const struct {
        int result;
        const char* text;
    } texts[] = {{0, "Success"},
                 {1, "No action taken"},
                 {2, "Action canceled"},
                 {3, "No widget has focus"},
                 {4, "The widget is not in the view"},
                 {5, "The view cannot hold more displays"},
                 {6, "Insufficient size to divide this display"},
                 {7, "Internal error"},
                 {99, "<unknown result>"},
                 {-1, "<unknown result>"}};
    for (const auto& t : texts)
        EXPECT_EQ(TiledViewer::actionResultString(t.result), t.text);
}

TEST_F(TiledViewerTest, TileLimitAndFocusTileForms)
{
    RecordingDelegate d;
    TiledViewer limited(d, 2, nullptr);
    limited.init();
    // The limit counts placeholders as well: the initial one plus the one added below make two.
    EXPECT_EQ(limited.limit(), 2u);
    EXPECT_FALSE(limited.atLimit());
    limited.resize(600, 400);
    ASSERT_EQ(limited.addPlaceholderToFocusTile(TiledViewer::right), TiledViewer::success);
    EXPECT_TRUE(limited.atLimit());
    EXPECT_EQ(limited.canAddTileToFocusTile(QSize(100, 100)), TiledViewer::none);
    EXPECT_EQ(limited.canAddTileToWidget(*limited.getFocusTile(), QSize(100, 100)),
              TiledViewer::none);
    // Without a focus tile the focus-tile forms do nothing.
    limited.setFocusTile(nullptr);
    EXPECT_EQ(limited.closeWidgetInFocusTile(), TiledViewer::no_focus_tile);
    EXPECT_EQ(limited.removeTileWithFocusWidget(), TiledViewer::no_focus_tile);
    EXPECT_EQ(limited.addPlaceholderToFocusTile(TiledViewer::left), TiledViewer::no_focus_tile);
    EXPECT_EQ(limited.replaceWidgetInFocusTile(*widget("X")), TiledViewer::no_focus_tile);
    EXPECT_EQ(limited.canAddTileToFocusTile(QSize(100, 100)), TiledViewer::none);
    EXPECT_FALSE(limited.canFocusTileClose());
}

TEST_F(TiledViewerTest, ResetGivesANewRootWithOnePlaceholder)
{
    buildPQR();
    // The part after '#' is the running number, so "Viewer-ROOT #7" gives 7. The count goes on
    // through the whole process, so the test checks steps from this base and not fixed numbers.
    const int base = viewer_->root()->objectName().section(QLatin1Char('#'), 1).toInt();
    viewer_->reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(viewer_->root()->objectName(), QStringLiteral("Viewer-ROOT #%1").arg(base + 1));
    EXPECT_EQ(viewer_->countTiles(), 1);
    EXPECT_TRUE(viewer_->allWidgetsInViewer().empty());
    QWidget* p = viewer_->getFocusTile();
    ASSERT_TRUE(p);
    EXPECT_TRUE(viewer_->isaTrackedPlaceholder(*p));
    EXPECT_EQ(names(viewer_->focusHistory()), QStringList{p->objectName()});
    // The delegate heard the reset first and every widget leave; the widgets are parked, not
    // deleted.
    EXPECT_EQ(delegate_.calls_.first(), QStringLiteral("reset"));
    // Just the presence of these notices is checked, not the order among the three widgets.
    for (const char* w : {"removed P", "removed Q", "removed R"})
        EXPECT_TRUE(delegate_.calls_.contains(QString::fromLatin1(w))) << w;
    for (QWidget* w : {P_, Q_, R_})
        EXPECT_EQ(w->parentWidget(), viewer_->doom());
    // Resetting a viewer that holds nothing but a placeholder still builds a new root with the
    // next number.
    viewer_->reset();
    EXPECT_EQ(viewer_->root()->objectName(), QStringLiteral("Viewer-ROOT #%1").arg(base + 2));
    EXPECT_EQ(viewer_->countTiles(), 1);
}

TEST_F(TiledViewerTest, TraversalsAndSwap)
{
    QStringList visited;
    auto collect = [&]() {
        visited.clear();
        // Reports splitters, parents before their children, and not the tiles in them. With one
        // tile that is the root alone.
        viewer_->operateOnTiles([&](CloseableSplitter* s) { visited << s->objectName(); });
    };
    collect();
    EXPECT_EQ(visited, QStringList{viewer_->root()->objectName()});
    buildPQR();
    collect();
    ASSERT_EQ(visited.size(), 2);
    EXPECT_EQ(visited[0], viewer_->root()->objectName());
    EXPECT_EQ(visited[1], viewer_->parentSplitterInViewer(*Q_)->objectName());
    // The tile traversal meets the hidden container too, then the tiles in order.
    QList<QWidget*> tiles;
    viewer_->operateOnTiledWidgets([&](QWidget* w) { tiles << w; });
    EXPECT_EQ(tiles, (QList<QWidget*>{viewer_->doom(), P_, Q_, R_}));

    CloseableSplitter* inner = viewer_->parentSplitterInViewer(*Q_);
    inner->swap();
    EXPECT_EQ(tree(), QStringLiteral("H(P,V(R,Q))"));
    // Rotating changes the orientation and keeps the order of the children.
    inner->rotate();
    EXPECT_EQ(tree(), QStringLiteral("H(P,H(R,Q))"));
    // After the swap the first child is R. Its removal leaves Q alone, so the inner splitter
    // collapses into the root; inner must not be used from here on, and the following steps go
    // through root().
    inner->removeFirst();
    EXPECT_EQ(tree(), QStringLiteral("H(P,Q)"));
    viewer_->root()->removeSecond();
    EXPECT_EQ(tree(), QStringLiteral("H(P)"));
    viewer_->root()->swap(); // one child: unchanged
    EXPECT_EQ(tree(), QStringLiteral("H(P)"));
    EXPECT_TRUE(P_->isVisible());
}

TEST_F(TiledViewerTest, SplitterBasics)
{
    CloseableSplitter a(nullptr);
    CloseableSplitter b(nullptr);
    // The counter is shared by the process, so just the step from a to b is fixed.
    const int na = a.objectName().section(QLatin1Char('#'), 1).toInt();
    EXPECT_TRUE(a.objectName().startsWith(QStringLiteral("CloseableSplitter #")));
    EXPECT_EQ(b.objectName(), QStringLiteral("CloseableSplitter #%1").arg(na + 1));
    EXPECT_EQ(a.parentIndex(), -1);
    EXPECT_FALSE(a.childrenCollapsible());
    EXPECT_EQ(a.styleSheet(), QString::fromLatin1(MySplitter::styleSheetText));
    EXPECT_FALSE(a.isRoot());
    EXPECT_FALSE(a.isViewer());
    EXPECT_TRUE(viewer_->isViewer());
    // Without a parent to climb to, a splitter is its own top.
    EXPECT_EQ(a.getTopSplitter(), &a);
    // A nested splitter climbs to the viewer.
    buildPQR();
    EXPECT_EQ(viewer_->parentSplitterInViewer(*Q_)->getTopSplitter(), viewer_.get());
    // P is not a child of this inner splitter: the request is passed up to the viewer, which can
    // focus any of its tiles.
    viewer_->parentSplitterInViewer(*Q_)->giveFocus(P_);
    EXPECT_EQ(viewer_->getFocusTile(), P_);
    EXPECT_EQ(viewer_->widgetInViewerContaining(*P_), P_);
    // Owned by Q as its Qt child. The lookup climbs from such a child to the tile that contains
    // it, and gives null for a widget outside the viewer.
    auto* child = new QWidget(Q_);
    EXPECT_EQ(viewer_->widgetInViewerContaining(*child), Q_);
    EXPECT_EQ(viewer_->widgetInViewerContaining(a), nullptr);
}

TEST_F(TiledViewerTest, MenuItemsOwnTheirNestedItems)
{
    kelvor::guibase::IIcon icon;
    auto* menu = new WidgetMetaData(std::string("Plots"), WidgetMetaData::DataType::submenu, icon,
                                    QVariant(QStringLiteral("m")));
    // The menu takes over the items added to it, so they are not deleted separately here.
    menu->add(new WidgetMetaData(std::string("P1"), icon, QVariant(QStringLiteral("Plot P1"))));
    menu->add(WidgetMetaData::separator());
    ASSERT_EQ(menu->nested().size(), 2u);
    EXPECT_TRUE(menu->nested()[1]->isSeparator());
    EXPECT_TRUE(menu->nested()[1]->menuName().empty());
    // isNull() is stricter than isEmpty(): the separator carries no string at all, not one of
    // length zero.
    EXPECT_TRUE(menu->nested()[1]->magic().toString().isNull());
    EXPECT_FALSE(menu->nested()[0]->isSeparator());
    // A copy has no nested items.
    const WidgetMetaData copy(*menu);
    EXPECT_EQ(copy.menuName(), "Plots");
    EXPECT_EQ(copy.type(), WidgetMetaData::DataType::submenu);
    EXPECT_EQ(copy.magic().toString(), QStringLiteral("m"));
    // The nested items belong to the menu they were added to; a copy holding the same pointers
    // would delete them a second time.
    EXPECT_TRUE(copy.nested().empty());
    const WidgetMetaData empty;
    EXPECT_EQ(empty.type(), WidgetMetaData::DataType::widget);
    EXPECT_TRUE(empty.magic().toString().isNull());
    std::vector<const WidgetMetaData*> items{menu, WidgetMetaData::separator()};
    // Deletes the items and empties the vector, so menu is dangling from here on. A second call
    // finds an empty vector and does nothing.
    WidgetMetaData::clearAndDestroy(items);
    EXPECT_TRUE(items.empty());
    WidgetMetaData::clearAndDestroy(items);
    EXPECT_TRUE(items.empty());
}

TEST_F(TiledViewerTest, BasePlaceholdersAreNumberedAndReadOnly)
{
    // Supplies the lookups alone, so the placeholder functions under test are those of the base
    // class.
    struct Plain : TiledViewerDelegate {
        QWidget* getWidgetFromMenuItem(const WidgetMetaData&) override { return nullptr; }
        QWidget* getWidgetFromMenuItem(const QString&) override { return nullptr; }
        QString widgetToMagicString(const QWidget*) const override { return {}; }
    } d;
    // The caller owns a placeholder that it has not handed to a viewer.
    std::unique_ptr<QWidget> a(d.getPlaceholder());
    std::unique_ptr<QWidget> b(d.getPlaceholder());
    const QString prefix = QStringLiteral("Internal Placeholder Tile ");
    ASSERT_TRUE(a->objectName().startsWith(prefix));
    const int n = a->objectName().mid(prefix.size()).toInt();
    // toInt() gives 0 for text that is no number, so this also shows that the name ends in one.
    EXPECT_GE(n, 1);
    EXPECT_EQ(b->objectName(), prefix + QString::number(n + 1));
    auto* text = qobject_cast<QPlainTextEdit*>(a.get());
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->isReadOnly());
    EXPECT_EQ(text->toPlainText(), a->objectName());
    // Ownership is released because placeholderRemoved() sees to the deletion; a unique_ptr still
    // holding the widget would delete it again. The guarded pointer shows that it lives until the
    // deferred deletes run.
    QPointer<QWidget> later(b.release());
    d.placeholderRemoved(*later);
    EXPECT_FALSE(later.isNull());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(later.isNull());
}

TEST_F(TiledViewerTest, ContentWrapperWrapsOneWidget)
{
    ContentWrapper w(nullptr);
    EXPECT_TRUE(w.objectName().startsWith(QStringLiteral("ContentWrapper #")));
    const QString base = w.objectName();
    EXPECT_EQ(w.getWidget(), nullptr);
    EXPECT_EQ(w.contentsMargins(), QMargins());
    auto* content = new QLabel(QStringLiteral("x"));
    content->setObjectName(QStringLiteral("content"));
    w.setWidget(content);
    EXPECT_EQ(w.getWidget(), content);
    EXPECT_EQ(content->parentWidget(), &w);
    // The name is built from the wrapper's original name and that of the content, so the content
    // must be named before setWidget() for this text.
    EXPECT_EQ(w.objectName(), base + QStringLiteral(": wrapping content"));
    w.resize(200, 100);
    // Rectangles are x, y, width and height. The halves meet without overlap: for the 200 by 100
    // wrapper, top covers y from 0 with height 50 and bottom starts at 50. They can be read before
    // the overlay is switched on.
    const struct {
        ContentWrapper::OverlayRegion region;
        QRect rect;
    } regions[] = {{ContentWrapper::all, {0, 0, 200, 100}},
                   {ContentWrapper::top, {0, 0, 200, 50}},
                   {ContentWrapper::bottom, {0, 50, 200, 50}},
                   {ContentWrapper::left, {0, 0, 100, 100}},
                   {ContentWrapper::right, {100, 0, 100, 100}}};
    for (const auto& r : regions) {
        w.setOverlayRegion(r.region);
        EXPECT_EQ(w.overlayRect(), r.rect) << r.region;
    }
    w.setOverlayTint(ContentWrapper::remove);
    w.setOverlayID(QStringLiteral("X"));
    w.setOverlay(true);
    EXPECT_TRUE(w.overlay());
    EXPECT_EQ(w.overlayTint(), ContentWrapper::remove);
    EXPECT_EQ(w.overlayID(), QStringLiteral("X"));
    EXPECT_EQ(ContentWrapper::tintColor(ContentWrapper::transparent).alpha(), 0);
    EXPECT_GT(ContentWrapper::tintColor(ContentWrapper::accept).alpha(), 0);
}

} // namespace
