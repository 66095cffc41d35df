// The plot module's hidden plots, offscreen, over real plot pages in the test main window with
// the tiled workspace: ageing and the buffers, showing again, the names and IDs a hidden plot
// holds, Ctrl while closing, hiding while a project is read, the revival from a buffer and the
// renumbering after a project was read.
#include "guilib/src/plotmodule.h"

#include "guihost/src/plotwindow.h"
#include "guilib/src/kelvorapplication.h"
#include "guilib/src/plotpage.h"
#include "guilib/src/plotpageproperties.h"
#include "guilib/src/terminalmodule.h"
#include "guilib/src/workspacedelegate.h"
#include "base/src/baseexception.h"
#include "base/tests/errorof.h"
#include "shared/src/archive.h"
#include "shared/src/stream.h"
#include "viewgrund/src/filelistmodel.h"
#include "viewgrund/src/kelvordockwidget.h"
#include "viewgrund/tests/suiteapplication.h"

#include "guilib/tests/plotrecord.h"
#include "guilib/tests/qstringprint.h"

#include <QtCore/QPointer>
#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace hiddenplots_test {

using namespace kelvorxd;
using kelvorxd::PlotModule;
using kelvorxd::PlotPage;
using kelvorxd::test::TestMainWindow;

QString errorOf(const std::function<void()>& f)
{
    return QString::fromStdString(kelvor::test::errorOf<Exception>(f));
}

QString nameOf(int i) { return QStringLiteral("P%1").arg(i); }

class HiddenPlotsTest : public ::testing::Test {
public:
    static void SetUpTestSuite() { suite_.start("hiddenplots_test"); }
    static void TearDownTestSuite() { suite_.stop(); }
    void SetUp() override { start(); }
    void TearDown() override { stop(); }

    void start()
    {
        world_ = std::make_unique<kelvorxd::test::PlotWindow>();
        window_ = world_->window.get();
        module_ = world_->module;
    }
    void stop()
    {
        PlotModule::modifiersReader_ = nullptr;
        world_.reset();
    }
    void restart()
    {
        stop();
        start();
    }

    // A page shown in the workspace's focus tile.
    PlotPage* show(const QString& name)
    {
        PlotPage* page = module_->createAndPushToMainWindow(0, name, false, true);
        QCoreApplication::processEvents();
        return page;
    }
    // Its tile closed, as the user closes it.
    void close(const QString& name)
    {
        window_->onHidePlot(name);
        QCoreApplication::processEvents();
    }
    bool inWorkspace(const QString& name) const
    {
        return window_->getWorkspaceDelegate()->findPlotInWorkspace(name) != nullptr;
    }
    kelvor::FileListModel_Plots& list() const { return world_->terminal->getMutablePlotsList(); }
    // The ages of P1..Pn (0: not live hidden).
    std::vector<int> ages(int n) const
    {
        std::vector<int> result;
        for (int i = 1; i <= n; ++i)
            result.push_back(module_->hiddenAge(nameOf(i)));
        return result;
    }

    static inline guitest::SuiteApplication<KelvorApplication> suite_;
    std::unique_ptr<kelvorxd::test::PlotWindow> world_;
    TestMainWindow* window_ = nullptr;
    QPointer<PlotModule> module_;
};

// --- Ageing

TEST_F(HiddenPlotsTest, ClosingAgesTheLivePagesAndPutsTheOldestIntoABuffer)
{
    const struct {
        int closes;
        std::vector<int> ages;  // of P1..P8 after the closes
        std::vector<int> buffered;
    } cases[] = {
        {1, {1, 0, 0, 0, 0, 0, 0, 0}, {}},
        {6, {6, 5, 4, 3, 2, 1, 0, 0}, {}},
        {7, {0, 6, 5, 4, 3, 2, 1, 0}, {1}},
        {8, {0, 0, 6, 5, 4, 3, 2, 1}, {1, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.closes);
        restart();
        std::vector<QPointer<PlotPage>> pages;
        for (int i = 1; i <= c.closes; ++i)
            pages.emplace_back(show(nameOf(i)));
        // Each new plot took the focus tile; the last one is closed by hand.
        close(nameOf(c.closes));
        EXPECT_EQ(ages(8), c.ages);
        EXPECT_EQ(module_->liveHiddenCount(), std::min(c.closes, 6));
        EXPECT_EQ(module_->hiddenBufferCount(), int(c.buffered.size()));
        for (int b : c.buffered) {
            EXPECT_TRUE(module_->hasHiddenBuffer(nameOf(b).toLower())) << b;
            EXPECT_FALSE(pages[size_t(b - 1)]) << "a buffered page is destroyed: " << b;
        }
        // Hidden, live or buffered: never open, every ID reserved.
        EXPECT_EQ(module_->count(), 0);
        EXPECT_EQ(int(module_->hiddenPlotIDs().size()), c.closes);
        for (int i = 1; i <= c.closes; ++i)
            EXPECT_FALSE(inWorkspace(nameOf(i))) << i;
    }
}

TEST_F(HiddenPlotsTest, ShowingAHiddenPageClosesUpTheOlderAges)
{
    for (int i = 1; i <= 6; ++i)
        show(nameOf(i));
    close(nameOf(6));
    ASSERT_EQ(ages(6), (std::vector<int>{6, 5, 4, 3, 2, 1}));
    // The third-oldest.
    window_->onShowPlot(nameOf(3), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(ages(6), (std::vector<int>{5, 4, 0, 3, 2, 1}));
    EXPECT_TRUE(inWorkspace(nameOf(3)));
    EXPECT_EQ(list().getState(list().findRow(nameOf(3))), kelvor::FileData::Opened);
    // The next close still puts the oldest, and only it, into a buffer.
    close(nameOf(3));
    show(QStringLiteral("Extra"));
    close(QStringLiteral("Extra"));
    EXPECT_TRUE(module_->hasHiddenBuffer(nameOf(1)));
    EXPECT_EQ(module_->hiddenBufferCount(), 1);
    EXPECT_EQ(module_->liveHiddenCount(), 6);
}

// --- Names and IDs

TEST_F(HiddenPlotsTest, AHiddenPlotHoldsItsNameUntilDeletedAndItsIDAfterwards)
{
    // Live and buffered hidden plots alike.
    for (bool buffered : {false, true}) {
        SCOPED_TRACE(buffered);
        restart();
        PlotPage* page = show(QStringLiteral("Stress"));
        const quint32 id = page->getID();
        module_->setOnRestoreProject(buffered);
        close(QStringLiteral("Stress"));
        module_->setOnRestoreProject(false);
        ASSERT_EQ(module_->hasHiddenBuffer(QStringLiteral("Stress")), buffered);
        for (const char* name : {"Stress", "stress", "STRESS", "sTrEsS"}) {
            EXPECT_EQ(errorOf([&]() { module_->create(0, QString::fromUtf8(name), false, true); }),
                      QStringLiteral("A plot with name %1 already exists!").arg(QString::fromUtf8(name)));
            EXPECT_TRUE(module_->exists(QString::fromUtf8(name))) << name;
        }
        window_->onDestroyPlot(QStringLiteral("Stress"));
        QCoreApplication::processEvents();
        EXPECT_FALSE(module_->exists(QStringLiteral("Stress")));
        EXPECT_EQ(module_->liveHiddenCount() + module_->hiddenBufferCount(), 0);
        EXPECT_TRUE(module_->doesHiddenPlotExist(QString(), id));
        PlotPage* again = module_->create(0, QStringLiteral("Stress"), false, true);
        EXPECT_EQ(again->getTabName(), QStringLiteral("Stress"));
        EXPECT_NE(again->getID(), id);
    }
}

TEST_F(HiddenPlotsTest, PlotsHideWhateverTheirName)
{
    // The dock title must not decide: a plot left open while the module believes it hidden
    // (or the reverse) is the fault.
    for (const char* text : {"Stress", "plot7", "Plotter"}) {
        const QString name = QString::fromUtf8(text);
        PlotPage* page = show(name);
        close(name);
        EXPECT_FALSE(inWorkspace(name)) << text;
        EXPECT_FALSE(page->getKelvorDock()->isVisible()) << text;
        EXPECT_EQ(module_->hiddenAge(name), 1) << text;
        EXPECT_EQ(module_->getNameMap().value(name.toLower()), nullptr) << text;
    }
}

TEST_F(HiddenPlotsTest, CtrlAloneWhileClosingAsksToDeleteThePlot)
{
    const struct {
        Qt::KeyboardModifiers modifiers;
        bool deletes;
    } cases[] = {
        {Qt::NoModifier, false},
        {Qt::ControlModifier, true},
        {Qt::ControlModifier | Qt::ShiftModifier, false},
        {Qt::AltModifier, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.modifiers));
        restart();
        PlotModule::modifiersReader_ = [&c]() { return c.modifiers; };
        QSignalSpy requests(&list(), &kelvor::FileListModel_Plots::deleteRequested);
        show(QStringLiteral("Alpha"));
        close(QStringLiteral("Alpha"));
        ASSERT_EQ(requests.size(), c.deletes ? 1 : 0);
        // The module takes the request: the plot is deleted, not kept hidden.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(module_->exists(QStringLiteral("Alpha")), !c.deletes);
        if (c.deletes) {
            EXPECT_EQ(requests[0][0].toString(), QStringLiteral("Alpha"));
            EXPECT_EQ(list().findRow(QStringLiteral("Alpha")), -1);
        } else {
            EXPECT_EQ(module_->hiddenAge(QStringLiteral("Alpha")), 1);
        }
    }
}

// --- Buffers

TEST_F(HiddenPlotsTest, WhileAProjectIsReadEveryHideGoesIntoABuffer)
{
    QPointer<PlotPage> live = show(nameOf(1));
    for (int i = 2; i <= 3; ++i)
        show(nameOf(i));
    ASSERT_EQ(module_->liveHiddenCount(), 2);
    module_->setOnRestoreProject(true);
    close(nameOf(3));
    module_->setOnRestoreProject(false);
    EXPECT_TRUE(module_->hasHiddenBuffer(nameOf(3)));
    // Nothing aged, and the live pages stay as they were.
    EXPECT_EQ(ages(3), (std::vector<int>{2, 1, 0}));
    EXPECT_TRUE(live);
    EXPECT_EQ(module_->hiddenPlotIDs().size(), 3u);
}

TEST_F(HiddenPlotsTest, APlotRevivedFromItsBufferHasItsNameIDAndSettingsBack)
{
    show(QStringLiteral("Other"));
    PlotPage* page = show(QStringLiteral("Kept"));
    const quint32 id = page->getID();
    page->getProperties()->setBackground(QColor(10, 20, 30));
    module_->setOnRestoreProject(true);
    close(QStringLiteral("Kept"));
    module_->setOnRestoreProject(false);
    ASSERT_TRUE(module_->hasHiddenBuffer(QStringLiteral("Kept")));
    // Shown again by name, in another letter case: rebuilt while its own name and ID stay
    // free for it.
    PlotPage* back = module_->getByName(QStringLiteral("KEPT"));
    QCoreApplication::processEvents();
    ASSERT_TRUE(back);
    EXPECT_FALSE(back->isRestoring());
    EXPECT_EQ(back->getTabName(), QStringLiteral("Kept"));
    EXPECT_EQ(back->getID(), id);
    EXPECT_EQ(back->getProperties()->getBackground(), QColor(10, 20, 30));
    EXPECT_TRUE(inWorkspace(QStringLiteral("Kept")));
    EXPECT_FALSE(module_->doesHiddenPlotExist(QStringLiteral("Kept"), id));
    EXPECT_EQ(module_->hiddenBufferCount(), 0);
    EXPECT_EQ(module_->getByID(id), back);
}

// --- Records read back through the module

using kelvor::Archive2;
using kelvorxd::plotrecord::readRecord;
using kelvorxd::plotrecord::writeRecord;

TEST_F(HiddenPlotsTest, ABufferThatDoesNotReadLeavesNoPageAndIsKept)
{
    const std::string record = writeRecord([](Archive2& r) {
        r.saveLabel("HiddenPlots");
        Archive2::ArraySave array(r, 1, Archive2::Type::Object, Archive2::Auto);
        r.saveObjFunc(
            kelvor::Label(),
            [](Archive2& e) {
                // "Buf" before "Name": the order inside an element does not matter.
                e.saveLabel("Buf");
                {
                    Archive2::ArraySave bytes(e, 3, Archive2::Type::Int8, Archive2::Auto);
                    for (int b : {1, 2, 3})
                        e.saveInt(Archive2::Type::Int8, b);
                }
                e.save("Name", QStringLiteral("Broken"));
            },
            typeid(int));
    });
    readRecord(*module_, record);
    ASSERT_TRUE(module_->hasHiddenBuffer(QStringLiteral("broken")));
    EXPECT_TRUE(module_->exists(QStringLiteral("Broken")));
    const auto docks = kelvor::KelvorDockWidget::all().size();
    EXPECT_NE(errorOf([&]() { window_->onShowPlot(QStringLiteral("Broken"), 0); }), QString());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(module_->count(), 0);
    EXPECT_TRUE(module_->getNameMap().isEmpty());
    EXPECT_EQ(kelvor::KelvorDockWidget::all().size(), docks);
    EXPECT_TRUE(module_->hasHiddenBuffer(QStringLiteral("Broken")));
}

TEST_F(HiddenPlotsTest, CleanUpIDsRebuildsTheIDsFromTheBuffersWhenTheyDisagree)
{
    // E (ID 1) open in the workspace; A, B, C (IDs 2 to 4) in buffers, D (5) live hidden.
    show(QStringLiteral("E"));
    for (const char* name : {"A", "B", "C", "D"})
        module_->create(0, QString::fromUtf8(name), false, true);
    const auto hide = [this](const char* name) {
        module_->onHidePlot(module_->getByName(QString::fromUtf8(name))->getKelvorDock());
    };
    module_->setOnRestoreProject(true);
    for (const char* name : {"A", "B", "C"})
        hide(name);
    module_->setOnRestoreProject(false);
    hide("D");
    ASSERT_EQ(module_->hiddenBufferCount(), 3);
    ASSERT_EQ(module_->liveHiddenCount(), 1);
    ASSERT_EQ(module_->hiddenPlotIDs(), (std::set<quint32>{2, 3, 4, 5}));
    const std::string record = writeRecord([this](Archive2& r) { module_->save(r, false); });

    // Read back, E is put into a buffer as it is read; the reserved IDs read after it are
    // one fewer than the buffers, or none at all.
    for (const QStringList& skip : {QStringList(), QStringList{QStringLiteral("HiddenIds")}}) {
        SCOPED_TRACE(skip.join(QString()).toStdString());
        restart();
        readRecord(*module_, record, skip);
        ASSERT_EQ(module_->hiddenBufferCount(), 5);
        EXPECT_EQ(module_->maxID(), 1u);
        module_->cleanUpIDs();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(module_->hiddenPlotIDs(), (std::set<quint32>{1, 2, 3, 4, 5}));
        EXPECT_EQ(module_->maxID(), 5u);
        EXPECT_EQ(module_->count(), 0);
        EXPECT_EQ(module_->hiddenBufferCount(), 5);
        EXPECT_EQ(module_->create(0, QString(), false, true)->getID(), 6u);
    }
}

} // namespace hiddenplots_test
