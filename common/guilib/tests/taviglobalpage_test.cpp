// The scripting-globals tab, offscreen, in the test main window over the fake engine holding a
// scripting runtime of the test: its names, the starting tab, the menus on the periodic
// update, the table read through the runtime and refreshed on the engine's notices, scrolling.
#include "guilib/src/taviglobalpage.h"

#include "guihost/src/fakeprogram.h"
#include "guihost/src/testmainwindow.h"

#include "guilib/src/kelvorapplication.h"
#include "guiengine/src/guiprogram.h"
#include "guiengine/src/listen.h"
#include "kernel/interface/inoticemanager.h"
#include "tavi/interface/imain.h"
#include "viewgrund/src/kelvordockwidget.h"
#include "viewgrund/src/pagesplitter.h"
#include "viewgrund/tests/suiteapplication.h"

#include <QtTest/QSignalSpy>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTabWidget>

#include "guilib/tests/qstringprint.h"

#include <gtest/gtest.h>

#include <memory>
#include <typeinfo>

using namespace kelvorxd;
using namespace kelvorxd::test;

// The helpers have names of their own, apart from the other tests of this folder that a
// unit compiles with this source.
namespace taviglobalpage_test {
namespace {

// Stands in for the scripting runtime. A test fills globals_ directly, and getPublicGlobals()
// hands out a copy, so a later change to globals_ reaches the table only when the table reads the
// runtime again.
class FakeTavi final : public tavi::IMain {
public:
    bool isOperator(char) const override { return false; }
    tavi::LibraryData getLibraryData(const IString&, bool) const override { return {}; }
    std::vector<GlobalSymbol> getPublicGlobals() const override { return globals_; }
    std::vector<GlobalSymbol> globals_;
};

// The two notice numbers differ, so a test can announce a finished command (1) or changed symbols
// (2) separately. Tagging and notify() do nothing here: a test raises notification() itself at the
// moment it wants the page to react.
class FakeNotices final : public kelvor::INoticeManager {
public:
    uint32_t reserve(const QString&) override { return 0; }
    QString noticeName(uint32_t) const override { return {}; }
    void tag(uint32_t, bool) override {}
    void tagAll() override {}
    void notify() override {}
    uint32_t getCommandNotice() const override { return 1; }
    uint32_t getTAVISymbolNotice() const override { return 2; }
};

class TaviGlobals : public ::testing::Test {
protected:
    static void SetUpTestSuite() { suite_.start("taviglobalpage_test"); }
    static void TearDownTestSuite() { suite_.stop(); }
    void SetUp() override
    {
        // The key is the name of the interface type, not of the fake class. The fakes are plain
        // members of the fixture, so the program gets addresses of objects it must not delete.
        program_.registerInterface(QString::fromLatin1(typeid(tavi::IMain).name()), &tavi_,
                                   false);
        program_.registerInterface(QString::fromLatin1(typeid(kelvor::INoticeManager).name()),
                                   &notices_, false);
        // Program and notices are in place before the window and its pages exist, because a page
        // reads its globals through them.
        GuiProgram::global_->setProgram(&program_);
        Listen::global_->attach(&notices_);
        window_ = std::make_unique<TestMainWindow>();
    }
    void TearDown() override
    {
        // The window goes first, while the program and the notices are still attached. Objects
        // left to deleteLater() are then destroyed here, before the fake members they may refer to
        // are gone.
        window_.reset();
        Listen::global_->attach(nullptr);
        GuiProgram::global_->setProgram(nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Flattens the rows the table holds now into texts such as "x Integer 5". It does not refresh,
    // so a test can also see that a row is still the old one.
    static QStringList texts(const TaviGlobalPage& page)
    {
        QStringList out;
        for (const auto& r : page.table()->rows())
            out << r.name + " " + r.type + " " + r.value;
        return out;
    }

    static inline guitest::SuiteApplication<KelvorApplication> suite_;
    FakeProgram program_;
    FakeTavi tavi_;
    FakeNotices notices_;
    std::unique_ptr<TestMainWindow> window_;
};

TEST_F(TaviGlobals, TheTabIsAConsoleTabThatCannotBeClosed)
{
    auto* page = new TaviGlobalPage(nullptr);
    EXPECT_EQ(TaviGlobalPage::instance(), page);
    // No dock yet: the starting tab is the largest dock of any kind (none).
    EXPECT_EQ(page->getStartingTab(), nullptr);
    auto* tile = new TestTilePage(QStringLiteral("Tile"));
    kelvor::KelvorDockWidget* tileDock = window_->addPage(tile);
    EXPECT_EQ(page->getStartingTab(), tileDock);
    kelvor::KelvorDockWidget* dock = window_->addPage(page);
    EXPECT_GE(window_->getConsoleTabs()->indexOf(dock), 0);
    EXPECT_EQ(window_->getConsoleTabs()->tabText(window_->getConsoleTabs()->indexOf(dock)),
              "TAVI Global Symbols");
    // With the page docked, the answer moves from the tile's dock to the page's own.
    EXPECT_EQ(page->getStartingTab(), dock);
    EXPECT_EQ(page->getTypeName(), "TAVI Global Symbols");
    EXPECT_EQ(page->getUndoName(), "---");
    EXPECT_FALSE(page->canClose());
    EXPECT_FALSE(page->canDestroy());
    EXPECT_TRUE(page->getToolbarActionList().isEmpty());
    EXPECT_EQ(page->splitter()->styleSheet(), "background-color: rgb(222,232,246);");
    // The page dies with its dock, and instance() must then be null and not point at the deleted
    // page.
    delete dock;
    EXPECT_EQ(TaviGlobalPage::instance(), nullptr);
}

TEST_F(TaviGlobals, ThePeriodicUpdateRefreshesTheMenusOnlyWhileActive)
{
    auto* page = new TaviGlobalPage(nullptr);
    window_->addPage(page);
    QSignalSpy menus(window_.get(), &kelvor::MainWindow::editMenuAboutToShow);
    page->setActive(false);
    // Drops whatever the change of the active state emitted, so the count below belongs to the
    // periodic update alone.
    menus.clear();
    page->onPeriodicUpdate();
    EXPECT_EQ(menus.size(), 0);
    page->setActive(true);
    menus.clear();
    page->onPeriodicUpdate();
    EXPECT_EQ(menus.size(), 1);
}

TEST_F(TaviGlobals, TheTableFollowsTheRuntimeOnTheEnginesNotices)
{
    tavi_.globals_ = {{IString("name"), IString("String"), IString("A")},
                      {IString("x"), IString("Integer"), IString("5")}};
    auto* page = new TaviGlobalPage(nullptr);
    window_->addPage(page);
    EXPECT_EQ(texts(*page), (QStringList{"name String A", "x Integer 5"}));
    tavi_.globals_[1].value = IString("6");
    EXPECT_EQ(texts(*page).value(1), "x Integer 5"); // nothing announced yet
    notices_.notification(kelvor::NoticeSet{2});
    EXPECT_EQ(texts(*page).value(1), "x Integer 6");
    tavi_.globals_.push_back({IString("y"), IString("Float"), IString("1.5")});
    notices_.notification(kelvor::NoticeSet{1}); // after any command
    EXPECT_EQ(texts(*page).size(), 3);
    // Without an engine the table is empty.
    GuiProgram::global_->setProgram(nullptr);
    page->table()->refresh();
    EXPECT_TRUE(page->table()->rows().empty());
}

TEST_F(TaviGlobals, TheScrollBarCoversTheRowsBeyondTheView)
{
    // The number is padded to three digits, giving s000 to s199, so sorting by name and by number
    // gives the same order.
    for (int i = 0; i < 200; ++i)
        tavi_.globals_.push_back({IString(QStringLiteral("s%1").arg(i, 3, 10, QLatin1Char('0'))),
                                  IString("Integer"), IString(QString::number(i))});
    auto* page = new TaviGlobalPage(nullptr);
    window_->addPage(page);
    // The fixed height is too small for 200 rows. How many fit depends on the font, so the
    // expected range is worked out from visibleRows(): with 10 rows in view the maximum would be
    // 190, which leaves rows 190 to 199 on screen.
    page->table()->resize(300, 200);
    page->table()->refresh();
    const int visible = page->table()->visibleRows();
    ASSERT_GT(visible, 0);
    EXPECT_EQ(page->scrollBar()->maximum(), 200 - visible);
    page->scrollBar()->setValue(page->scrollBar()->maximum());
    EXPECT_EQ(page->scrollBar()->value(), 200 - visible);
    // This control is built apart from the page and filled without a refresh() call here: it reads
    // the same 200 symbols on its own.
    guimodule::ControlSetTaviGlobals set(nullptr, QStringLiteral("TAVI Globals"), false);
    EXPECT_EQ(set.getName(), "TAVI Globals");
    EXPECT_EQ(set.table()->rows().size(), 200u);
}

} // namespace
} // namespace taviglobalpage_test
