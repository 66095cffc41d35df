// The placeholder page of empty tiles, offscreen, in a tiled viewer whose delegate makes
// placeholder pages in docks: the hint, the close button that follows the viewer, Alt+D,
// retitling, the page's answers and its control-panel entry.
#include "guilib/src/placeholderpage.h"

#include "guilib/src/kelvorapplication.h"
#include "guilib/src/taviglobalpage.h"
#include "guilib/src/tiledviewer.h"
#include "guilib/src/tiledviewerdelegate.h"
#include "guihost/src/testmainwindow.h"
#include "viewgrund/src/kelvordockwidget.h"
#include "viewgrund/tests/suiteapplication.h"

#include "guilib/tests/qstringprint.h"

#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QWidgetAction>

#include <gtest/gtest.h>

#include <memory>

using namespace kelvorxd;
using namespace kelvorxd::test;

namespace {

// Placeholders as the workspace makes them: a page in a dock, with its entry.
class PlaceholderDelegate : public TiledViewerDelegate {
public:
    // Builds a page, its dock and its entry, and returns the dock, not the page. The dock is
    // therefore what the viewer tiles, and what a test must pass to remove the tile.
    QWidget* getPlaceholder() override
    {
        // Reads viewer_, so that must be set before the viewer first asks for a placeholder.
        auto* page = new PlaceholderPage(viewer_, nullptr);
        page->finishConstruction();
        auto* dock = new kelvor::KelvorDockWidget(page, nullptr);
        page->useDockWidget();
        auto* entry = new ControlPanelEntryPlaceholder(page, nullptr);
        // The delegate owns the entry from here on; the page gets only the raw pointer.
        entries_.emplace_back(entry);
        page->setPanel(entry);
        // The counter goes up before it is used, so the first page is "Placeholder #1" at index 0
        // of pages_.
        page->setPageTitle(QStringLiteral("Placeholder #%1").arg(++count_));
        page->fillToolbar();
        pages_ << page;
        return dock;
    }
    QWidget* getWidgetFromMenuItem(const WidgetMetaData&) override { return nullptr; }
    QWidget* getWidgetFromMenuItem(const QString&) override { return nullptr; }
    QString widgetToMagicString(const QWidget*) const override { return {}; }
    TiledViewer* viewer_ = nullptr;
    int count_ = 0;
    // Holds the pages in creation order without owning them. Nothing is taken out when a tile
    // goes, so index 1 is the second placeholder ever made, and its pointer is good only while
    // that page lives.
    QList<PlaceholderPage*> pages_;
    std::vector<std::unique_ptr<ControlPanelEntryPlaceholder>> entries_;
};

// Gives each test a fresh window, delegate and viewer. By the end of SetUp the delegate has made
// one placeholder, which the tests fetch as pages_.value(0).
class PlaceholderPageTest : public ::testing::Test {
public:
    static void SetUpTestSuite() { suite_.start("placeholderpage_test"); }
    static void TearDownTestSuite() { suite_.stop(); }
    void SetUp() override
    {
        window_ = std::make_unique<TestMainWindow>();
        viewer_ = std::make_unique<TiledViewer>(delegate_, 0, nullptr);
        // Must come before init(): the delegate hands this pointer to the pages it makes.
        delegate_.viewer_ = viewer_.get();
        viewer_->resize(800, 500);
        viewer_->init();
        viewer_->show();
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        viewer_.reset();
        window_.reset();
        // No event loop runs between tests, so pending deleteLater() calls are delivered by hand;
        // otherwise those objects would live on into the next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    static QWidget* closeButton(PlaceholderPage* page)
    {
        QWidgetAction* action = page->getCloseActionOnToolbar();
        return action ? action->defaultWidget() : nullptr;
    }
    // isHidden() tells whether the button itself was hidden, so the answer does not depend on its
    // parents being on screen. A page without a close button counts as not shown.
    static bool closeShown(PlaceholderPage* page)
    {
        QWidget* b = closeButton(page);
        return b && !b->isHidden();
    }

    static inline guitest::SuiteApplication<KelvorApplication> suite_;
    std::unique_ptr<TestMainWindow> window_;
    // Declared before viewer_, which is constructed with it, so that it is also destroyed after
    // it.
    PlaceholderDelegate delegate_;
    std::unique_ptr<TiledViewer> viewer_;
};

TEST_F(PlaceholderPageTest, ThePageAndItsEntry)
{
    // value(0) gives null on an empty list, so a missing placeholder fails the assertion below
    // instead of indexing out of range.
    PlaceholderPage* page = delegate_.pages_.value(0);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->getTypeName(), QStringLiteral("[select content]"));
    EXPECT_TRUE(page->isTilePage());
    EXPECT_TRUE(page->getToolbarActionList().isEmpty());
    QLabel* hint = page->findChild<QLabel*>(QStringLiteral("PlaceholderHint"));
    ASSERT_TRUE(hint);
    EXPECT_EQ(hint->text(), QStringLiteral("Drag from the object tree (left) or\nuse the "
                                           "pull-down menus (above)\nto manage this space."));
    EXPECT_EQ(PlaceholderPage::hintText(false),
              QStringLiteral("Use the pull-down menus above\nto manage this space."));
    EXPECT_EQ(hint->alignment(), Qt::AlignCenter);
    // Retitling names the widget too.
    EXPECT_EQ(page->objectName(), QStringLiteral("Placeholder #1"));
    page->setPageTitle(QStringLiteral("Renamed"));
    EXPECT_EQ(page->objectName(), QStringLiteral("Renamed"));
    EXPECT_EQ(page->getPageTitle(), QStringLiteral("Renamed"));
    // The entry.
    auto* entry = qobject_cast<ControlPanelEntryPlaceholder*>(page->getEntry());
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->entryName(), QStringLiteral("Placeholder"));
    EXPECT_EQ(entry->getPage(), page);
    ASSERT_TRUE(entry->displayedSet());
    // The entry has several sets to look up by name; the one displayed from the start must be
    // "Context Help".
    EXPECT_EQ(entry->displayedSet(), entry->setFromName(QStringLiteral("Context Help")));
    EXPECT_TRUE(entry->findChild<guimodule::ControlSetTaviGlobals*>());
}

TEST_F(PlaceholderPageTest, CloseButtonFollowsTheViewer)
{
    PlaceholderPage* first = delegate_.pages_.value(0);
    ASSERT_TRUE(closeButton(first));
    // A lone placeholder cannot close.
    EXPECT_FALSE(closeShown(first));
    EXPECT_FALSE(first->destroyCheck(true));
    // A second tile: both may close.
    ASSERT_EQ(viewer_->addPlaceholderToFocusTile(TiledViewer::right), TiledViewer::success);
    // Adding the tile made the viewer ask the delegate again, so the new page is at index 1.
    PlaceholderPage* second = delegate_.pages_.value(1);
    ASSERT_TRUE(second);
    EXPECT_TRUE(closeShown(first));
    EXPECT_TRUE(closeShown(second));
    EXPECT_TRUE(first->destroyCheck(true));
    // A refilled tool bar keeps the rule.
    first->fillToolbar();
    EXPECT_TRUE(closeShown(first));
    // Back to one: the remaining one hides its button again.
    ASSERT_EQ(viewer_->removeTileWithWidget(*second->getDock()), TiledViewer::success);
    EXPECT_FALSE(closeShown(first));
    first->fillToolbar();
    EXPECT_FALSE(closeShown(first));
    // A tracked widget beside it counts as a tile too.
    QLabel other(QStringLiteral("other"));
    ASSERT_EQ(viewer_->addWidgetToFocusTile(other, TiledViewer::bottom), TiledViewer::success);
    EXPECT_TRUE(closeShown(first));
    viewer_->removeTileWithWidget(other);
    EXPECT_FALSE(closeShown(first));
}

TEST_F(PlaceholderPageTest, AltDOpensTheSelector)
{
    PlaceholderPage* page = delegate_.pages_.value(0);
    QPushButton* selector = page->menuButton();
    ASSERT_TRUE(selector);
    ASSERT_TRUE(selector->menu());
    int opened = 0;
    // aboutToShow comes before the menu is up, so closing it here would be too early. The zero
    // timer closes it on the next turn of the event loop, including one that the open menu runs
    // itself, so the test is not left waiting.
    QObject::connect(selector->menu(), &QMenu::aboutToShow, [&]() {
        ++opened;
        QTimer::singleShot(0, [m = selector->menu()]() { m->close(); });
    });
    const struct {
        Qt::KeyboardModifiers modifiers;
        bool opens;
    } cases[] = {{Qt::AltModifier, true}, {Qt::NoModifier, false}, {Qt::ControlModifier, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.modifiers));
        opened = 0;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_D, c.modifiers, QStringLiteral("d"));
        // A new key event starts out accepted. Ignoring it first means that the flag checked below
        // is set only if a handler took the key.
        press.ignore();
        QCoreApplication::sendEvent(page, &press);
        EXPECT_EQ(opened, c.opens ? 1 : 0);
        // Alt+D stays with the page; any other D goes on to its parent.
        EXPECT_EQ(press.isAccepted(), c.opens);
    }
}

} // namespace
