// Page interface, docks and small widgets, offscreen: the page state and its signals, the
// tool bar's window-tools holder, the dock's title bar and signals, the largest dock, the
// periodic update, the colour button, colours by name and the following tool button.
#include "viewgrund/src/kelvordockwidget.h"

#include "viewgrund/src/application.h"
#include "viewgrund/src/colorbutton.h"
#include "viewgrund/src/colorutil.h"
#include "viewgrund/src/ipage.h"
#include "viewgrund/src/kelvortoolbutton.h"
#include "viewgrund/src/mainwindow.h"
#include "viewgrund/src/pagesplitter.h"
#include "viewgrund/tests/suiteapplication.h"

#include <QtCore/QPointer>
#include <QtCore/QSettings>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QWidgetAction>

#include <gtest/gtest.h>

namespace {

using namespace kelvor;

// A page that records what it signals.
class RecordingPage : public QWidget, public IPage {
public:
    // The members, log_ among them, are built before the body runs, so a title notification raised
    // by setPageTitle() can already be recorded. A test that compares the whole log therefore
    // clears it first.
    RecordingPage(const QString& type, const QString& title) : type_(type) { setPageTitle(title); }
    QString getTypeName() const override { return type_; }
    QList<QAction*> getToolbarActionList() override { return actions_; }
    QWidget* getWidget() override { return this; }
    // The page finds its dock through its direct Qt parent. qobject_cast gives null for a null
    // parent or one of another class, so a page outside a dock answers null here and in
    // getKelvorDock().
    QDockWidget* getDock() override { return qobject_cast<QDockWidget*>(parentWidget()); }
    KelvorDockWidget* getKelvorDock() const override
    {
        return qobject_cast<KelvorDockWidget*>(parentWidget());
    }
    void onPeriodicUpdate() override { ++updates_; }

    void activateMe() override { log_ << QStringLiteral("activateMe"); }
    // The flag is logged as a number: setModified(true) leaves "modified 1" and setModified(false)
    // leaves "modified 0".
    void modifiedChanged(bool state) override { log_ << QStringLiteral("modified %1").arg(state); }
    void titleChanged(const QString& title) override { log_ << QStringLiteral("title ") + title; }
    void hasBeenActivated(IPage*) override { log_ << QStringLiteral("activated"); }
    void hasBeenDeactivated() override { log_ << QStringLiteral("deactivated"); }
    void copyAvailable(bool) override {}
    void undoAvailable(bool) override {}
    void toggleStatus(int, bool) override {}

    QString type_;
    // Filled directly by the tests. The list holds bare pointers and owns nothing, so an action
    // needs a parent of its own.
    QList<QAction*> actions_;
    QStringList log_;
    int updates_ = 0;
};

// One application serves the whole suite, because the widgets built in the tests need a running
// one. googletest starts it before the first Docks test and stops it after the last, so state held
// by the application carries over from test to test.
class Docks : public ::testing::Test {
protected:
    static void SetUpTestSuite() { suite_.start("docks_test"); }
    static void TearDownTestSuite() { suite_.stop(); }
    static inline guitest::SuiteApplication<Application> suite_;
};

// Each setter is called again with the value it already has. Of the five calls three change
// something, so three lines are expected, in the order of the calls.
TEST_F(Docks, PageStateIsSignalledOnChangeOnly)
{
    RecordingPage a(QStringLiteral("A"), QStringLiteral("first"));
    RecordingPage b(QStringLiteral("B"), QString());
    // Drops what the constructor's title may have logged.
    a.log_.clear();
    a.setModified(true);
    a.setModified(true);
    a.setPageTitle(QStringLiteral("second"));
    a.setPageTitle(QStringLiteral("second"));
    a.setModified(false);
    EXPECT_EQ(a.log_, (QStringList{QStringLiteral("modified 1"), QStringLiteral("title second"),
                                   QStringLiteral("modified 0")}));

    // One active page at a time; the one before is told.
    a.log_.clear();
    a.setActive(true);
    EXPECT_EQ(IPage::getActivePage(), &a);
    // Activating b has to deactivate a without a call on a, which is why a's log ends with
    // "deactivated".
    b.setActive(true);
    EXPECT_EQ(IPage::getActivePage(), &b);
    EXPECT_FALSE(a.isActive());
    EXPECT_EQ(a.log_, (QStringList{QStringLiteral("activated"), QStringLiteral("deactivated")}));
    b.setActive(false);
    EXPECT_EQ(IPage::getActivePage(), nullptr);
    {
        // This page is destroyed while it is both the active and the default page. Both static
        // pointers must be reset by then, or the two checks after the block would see a dangling
        // address.
        RecordingPage gone(QStringLiteral("C"), QString());
        gone.setActive(true);
        IPage::setDefaultPage(&gone);
    }
    EXPECT_EQ(IPage::getActivePage(), nullptr);
    EXPECT_EQ(IPage::getDefaultPage(), nullptr);
}

TEST_F(Docks, ClearingTheToolBarKeepsTheWindowToolsHolder)
{
    RecordingPage page(QStringLiteral("A"), QStringLiteral("first"));
    page.finishConstruction();
    QToolBar* bar = page.getToolBar();
    ASSERT_TRUE(bar);
    // Parented to the page, not to the tool bar, so clearing the bar may take the action out but
    // must not delete it.
    auto* own = new QAction(QStringLiteral("Own"), &page);
    page.actions_ << own;
    auto* inside = new QLabel(QStringLiteral("in holder"));
    page.getWindowToolsLayout()->addWidget(inside);
    // Several rounds show that filling and clearing can be repeated: a holder lost or added twice
    // in one round would show in the action count of that round or the next.
    for (int round = 0; round < 3; ++round) {
        page.fillToolbar(true);
        // QPointer turns null when the widget is destroyed, which makes the deletion visible
        // without touching freed memory.
        QPointer<QWidget> spacer = new QWidget;
        bar->addWidget(spacer);
        page.clearToolbar(false, nullptr);
        // Objects released with deleteLater() die when their deferred-delete event is handled. No
        // event loop runs here, so the events are delivered by hand before the spacer is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(spacer) << round; // items the tool bar made go with their widget
        // The holder stays first (hidden) and keeps its layout; the page's action survives.
        ASSERT_EQ(bar->actions().size(), 1);
        EXPECT_EQ(qobject_cast<QWidgetAction*>(bar->actions().first())->defaultWidget(),
                  page.getWindowToolsWidget());
        EXPECT_EQ(page.getWindowToolsLayout()->indexOf(inside), 0);
        EXPECT_EQ(own->parent(), &page);
    }
    // After the last clearing the bar holds just the holder. Filling it adds the page's single
    // action behind it, which gives two.
    page.fillToolbar(true);
    EXPECT_EQ(bar->actions().size(), 2);
    EXPECT_EQ(bar->actions().last(), own);
}

// The dock's title is put together from the page's type and its tab title. "Plot" with "Stresses"
// gives "Plot: Stresses", but "Plot1" already starts with the type and stands alone, as does a tab
// title equal to the type. An empty tab title leaves the type.
TEST_F(Docks, TitleBarHoldsTheFixedButtonsAndTheTitle)
{
    struct Case {
        const char* type;
        const char* tab;
        const char* title;
    };
    const Case cases[] = {
        {"Plot", "Plot1", "Plot1"},
        {"Plot", "Stresses", "Plot: Stresses"},
        {"Editor", "", "Editor"},
        {"Console", "Console", "Console"},
    };
    for (const Case& c : cases) {
        auto* page = new RecordingPage(QString::fromLatin1(c.type), QString::fromLatin1(c.tab));
        page->finishConstruction();
        KelvorDockWidget dock(page);
        EXPECT_EQ(dock.getTitle(), QString::fromLatin1(c.title));
        EXPECT_EQ(dock.getTitleBar()->titleLabel()->text(), QString::fromLatin1(c.title));
    }

    auto* page = new RecordingPage(QStringLiteral("Doc"), QStringLiteral("d"));
    page->finishConstruction();
    KelvorDockWidget dock(page);
    KelvorDockWidgetTitleBar* bar = dock.getTitleBar();
    EXPECT_EQ(dock.getPage(), page);
    RecordingPage other(QStringLiteral("Other"), QString());
    // The dock already has its page, so a second initialize() is refused.
    EXPECT_FALSE(dock.initialize(&other));
    EXPECT_EQ(bar->fixedWidgets().size(), 4);
    // The title bar's buttons sit in the page's own window-tools layout, the one that survives
    // clearing the tool bar.
    for (QWidget* w : bar->fixedWidgets())
        EXPECT_EQ(page->getWindowToolsLayout()->indexOf(w) >= 0, true);
    EXPECT_EQ(bar->destroyRightAction()->defaultWidget(), bar->destroyRightButton());

    // isHidden() asks for the widget's own hidden flag. isVisible() would not do, since the dock
    // is never shown and it would be false before and after.
    EXPECT_TRUE(bar->menuButton()->isHidden());
    dock.setCanShowMenu(true);
    EXPECT_FALSE(bar->menuButton()->isHidden());

    QSignalSpy destroyed(&dock, &KelvorDockWidget::destroyDockWidget);
    QSignalSpy hidden(&dock, &KelvorDockWidget::hideDockWidget);
    QSignalSpy menu(&dock, &KelvorDockWidget::showTitleBarMenu);
    // The button and its action are two ways to the same request. One use of each gives the two
    // destroy signals expected below.
    bar->destroyRightButton()->click();
    bar->destroyRightAction()->trigger();
    bar->hideButton()->click();
    bar->menuButton()->click();
    EXPECT_EQ(destroyed.count(), 2);
    EXPECT_EQ(hidden.count(), 1);
    // Stops the test if nothing was recorded, because first() on an empty spy is undefined.
    ASSERT_EQ(menu.count(), 1);
    EXPECT_EQ(menu.first().first().value<KelvorDockWidget*>(), &dock);
}

TEST_F(Docks, LargestDockMatchesAreaAndType)
{
    QWidget host;
    host.resize(800, 600);
    // Gives each dock a page whose type doubles as its title, then sets the layout area and size,
    // the inputs getLargest() is tested on. The host is the parent and deletes the docks still
    // alive at the end.
    auto makeDock = [&host](const QString& type, const QString& area, QSize size) {
        auto* page = new RecordingPage(type, type);
        page->finishConstruction();
        auto* dock = new KelvorDockWidget(page, &host);
        dock->setLayoutArea(area);
        dock->setGeometry(QRect(QPoint(0, 0), size));
        return dock;
    };
    KelvorDockWidget* small = makeDock(QStringLiteral("Console"), QStringLiteral("Console"),
                                       QSize(100, 100));
    KelvorDockWidget* large = makeDock(QStringLiteral("State Record"),
                                       QStringLiteral("Console"), QSize(300, 200));
    KelvorDockWidget* tile = makeDock(QStringLiteral("Editor"), QStringLiteral("Main"),
                                      QSize(500, 400));
    // None visible: the first match.
    EXPECT_EQ(KelvorDockWidget::getLargest(QStringLiteral("Console"), QString()), small);
    // Showing the host shows its child docks too, and from here size decides. The areas are 10000
    // for small, 60000 for large and 200000 for tile.
    host.show();
    struct Case {
        const char* area;
        const char* name;
        KelvorDockWidget* expected;
    };
    // An empty area or name matches anything, so two empty strings find tile. "Console" as the
    // name leaves out large, which is in that area but has the type "State Record". No match gives
    // null.
    const Case cases[] = {
        {"Console", "", large},
        {"Console", "Console", small},
        {"", "", tile},
        {"Main", "Console", nullptr},
        {"Nowhere", "", nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KelvorDockWidget::getLargest(QString::fromLatin1(c.area),
                                               QString::fromLatin1(c.name)),
                  c.expected)
            << c.area << "/" << c.name;
    // A hidden dock loses to a visible one however big it is: small wins with 10000 against 60000.
    large->hide();
    EXPECT_EQ(KelvorDockWidget::getLargest(QStringLiteral("Console"), QString()), small);
    // A deleted dock must leave the set that getLargest() searches. With tile gone and large
    // hidden, small is the answer for any area.
    delete tile;
    EXPECT_EQ(KelvorDockWidget::getLargest(QString(), QString()), small);
}

TEST_F(Docks, PeriodicUpdateReachesEveryDockedPage)
{
    MainWindow window;
    auto* a = new RecordingPage(QStringLiteral("A"), QString());
    auto* b = new RecordingPage(QStringLiteral("B"), QString());
    auto* dockA = new KelvorDockWidget(a, &window);
    auto* dockB = new KelvorDockWidget(b, &window);
    // The signal is emitted by hand, so the test does not wait for a timer and the number of
    // updates is exact.
    Q_EMIT suite_.app()->periodicUpdate();
    // The second emission must do no harm after a dock has gone, and still reach the other page,
    // which then counts two.
    delete dockB;
    Q_EMIT suite_.app()->periodicUpdate();
    EXPECT_EQ(a->updates_, 2);
    delete dockA;

    // The interval is ours; a non-positive one stops the signal.
    suite_.app()->setPeriodicInterval(250);
    EXPECT_EQ(suite_.app()->periodicInterval(), 250);
    suite_.app()->setPeriodicInterval(0);
    EXPECT_EQ(suite_.app()->periodicInterval(), 0);
}

TEST_F(Docks, PageSplitterRestoresOnlySizesThatFit)
{
    struct Case {
        QVariant stored;
        bool restored;
    };
    const Case cases[] = {
        {QVariantList{120, 80}, true},
        {QVariantList{120}, false},           // another number of children
        {QVariantList{120, -5}, false},       // a negative size
        {QVariantList{120, QStringLiteral("x")}, false},
        {QVariant(), false},                  // nothing stored
    };
    for (const Case& c : cases) {
        {
            // The block ends the settings object before the splitter reads. The old value is
            // removed first, or the case with nothing stored would find the one left by the case
            // before.
            QSettings settings;
            settings.beginGroup(QStringLiteral("PageSplitter"));
            settings.remove(QStringLiteral("test"));
            if (c.stored.isValid())
                settings.setValue(QStringLiteral("test"), c.stored);
        }
        PageSplitter splitter(QStringLiteral("test"));
        // The stored sizes add up to 200, and the other 3 pixels are for the handle between the
        // panes. With another width QSplitter would scale the sizes and the exact comparison with
        // 120 and 80 would fail.
        splitter.resize(203, 50);
        // QSplitter takes a widget created with it as parent as a pane, so these two lines give it
        // the two children that the stored list must match.
        new QWidget(&splitter);
        new QWidget(&splitter);
        splitter.setSizes({100, 100});
        // Taken as the splitter reports them, so a refused restore is compared with the real sizes
        // before it.
        const QList<int> before = splitter.sizes();
        EXPECT_EQ(splitter.restoreSizes(), c.restored) << c.stored.toString().toStdString();
        if (c.restored)
            EXPECT_EQ(splitter.sizes(), (QList<int>{120, 80}));
        else
            EXPECT_EQ(splitter.sizes(), before);
    }
    // A splitter without a settings name stores nothing.
    PageSplitter unnamed{QString()};
    EXPECT_FALSE(unnamed.restoreSizes());
}

TEST_F(Docks, ColorButtonSignalsNewColoursAndNamesThemInItsBuddy)
{
    ColorButton button(QColor(Qt::red));
    QLabel buddy;
    // Setting the buddy writes the current colour at once, with no colour change needed.
    button.setBuddy(&buddy);
    EXPECT_EQ(buddy.text(), QStringLiteral("#ff0000"));
    QSignalSpy spy(&button, &ColorButton::colorChanged);
    button.setColor(QColor(Qt::red));   // the same: nothing
    button.setColor(QColor());          // invalid: ignored
    // A translucent colour is named with its alpha first: 128, 0, 128, 255 become 80, 00, 80, ff.
    // The opaque red above has no alpha part.
    button.setColor(QColor(0, 128, 255, 128));
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.first().first().value<QColor>(), QColor(0, 128, 255, 128));
    EXPECT_EQ(button.getColor(), QColor(0, 128, 255, 128));
    EXPECT_EQ(buddy.text(), QStringLiteral("#800080ff"));
}

TEST_F(Docks, FollowingToolButtonTakesItsSourcesEnabledState)
{
    KelvorToolButton source;
    source.setEnabled(false);
    LocalGlobalToolButton copy;
    // follow() takes over the state the source has at that moment, disabled here, and later
    // changes as they come.
    copy.follow(&source);
    EXPECT_FALSE(copy.isEnabled());
    source.setEnabled(true);
    EXPECT_TRUE(copy.isEnabled());
    source.setEnabled(false);
    EXPECT_FALSE(copy.isEnabled());
}

// Needs no widget and so does not use the Docks fixture. "Orange" and "orange" give the same
// colour, and an unknown or empty name gives an invalid QColor, not a substitute.
TEST(ColorUtil, SvgKeywordsAndUnknownNames)
{
    const struct {
        const char* name;
        QColor expected;
    } cases[] = {
        {"lightseagreen", QColor(32, 178, 170)},
        {"darkviolet", QColor(148, 0, 211)},
        {"violet", QColor(238, 130, 238)},
        {"orange", QColor(255, 165, 0)},
        {"Orange", QColor(255, 165, 0)},
        {"#102030", QColor(16, 32, 48)},
        {"notacolour", QColor()},
        {"", QColor()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QColor got = colorutil::getColor(QString::fromLatin1(c.name));
        // Validity is compared first because rgb() returns a value for an invalid colour too.
        // rgb() also leaves alpha and the colour's internal form out of the comparison.
        EXPECT_EQ(got.isValid(), c.expected.isValid());
        if (c.expected.isValid()) {
            EXPECT_EQ(got.rgb(), c.expected.rgb());
        }
    }
}

} // namespace
