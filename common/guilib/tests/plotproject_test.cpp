// The plot module's project record, offscreen, in the test main window with the tiled
// workspace: a project saved and opened again through the main window (the open plots, the
// hidden ones, the plot list and its flags), the colour ramps of the project and of the user,
// the picking render, the modified flags, and records that lack or bend labels.
#include "guilib/src/plotmodule.h"

#include "guihost/src/plotwindow.h"
#include "guilib/src/globalplotpageproperties.h"
#include "guilib/src/kelvorapplication.h"
#include "guilib/src/plotpage.h"
#include "guilib/src/terminalmodule.h"
#include "guilib/src/tiledviewer.h"
#include "guilib/src/workspacedelegate.h"
#include "viewframe/src/colorramp.h"
#include "viewgrund/src/filelistmodel.h"
#include "viewgrund/tests/suiteapplication.h"

#include "guilib/tests/plotrecord.h"
#include "guilib/tests/qstringprint.h"

#include <QtCore/QPointer>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace plotproject_test {

using namespace kelvorxd;
using kelvor::Archive2;
using kelvorxd::PlotModule;
using kelvorxd::PlotPage;
using kelvorxd::plotrecord::readRecord;
using kelvorxd::test::TestMainWindow;
using kelvorxd::plotrecord::writeRecord;

using Row = std::pair<QString, kelvor::FileData::State>;

// Builds a two-stop ramp that runs from black at 0.0 to the given colour at 1.0. The keyword fills
// both string fields, so a test can look the ramp up by it and tell ramps apart by their end
// colour alone.
ColorRampArchive::Ramp ramp(const char* keyword, const QColor& end)
{
    return {QString::fromUtf8(keyword), QString::fromUtf8(keyword), ColorRamp::RGB,
            {{0.0, Qt::black}, {1.0, end}}};
}

// The settings value of the user's ramps, as the module writes it.
QByteArray userRamps(const ColorRampArchive& ramps)
{
    shared::StreamBuffer buffer;
    {
        // The inner block ends the archive's life before the buffer's bytes are taken, and cleanup
        // comes after the last object.
        Archive2 a(buffer, Archive2::State::Save, Archive2::Text, Archive2::Buffer);
        a.init();
        a.saveObj("Object", ramps);
        a.cleanup();
    }
    return buffer.toByteArray();
}

// Reads the stop at 1.0, where ramp() puts its end colour. A keyword that is not registered gives
// an invalid QColor, so a caller can test for absence with isValid().
QColor rampEnd(const char* keyword)
{
    const ColorRamp* found = ColorRampRegistry::instance().find(QString::fromUtf8(keyword));
    return found ? found->getPoints().value(1.0) : QColor();
}

// One application serves the whole suite, while each test gets its own main window. The ramp
// registry and the settings outlive a window, so both are emptied before and after each test;
// otherwise ramps of one test would show up in the next.
class PlotProjectTest : public ::testing::Test {
public:
    static void SetUpTestSuite() { suite_.start("plotproject_test"); }
    static void TearDownTestSuite() { suite_.stop(); }
    void SetUp() override
    {
        QSettings().remove(QStringLiteral("ColorRamps"));
        ColorRampRegistry::instance().removeCustom();
        start();
    }
    void TearDown() override
    {
        // The window goes first, so that the cleaning below comes after whatever its teardown may
        // still store.
        world_.reset();
        QSettings().remove(QStringLiteral("ColorRamps"));
        ColorRampRegistry::instance().removeCustom();
    }
    void start()
    {
        // world_ owns the window; window_ is a plain borrowed pointer and must not be used once
        // world_ is reset. module_ is a QPointer and turns null if the module is deleted.
        world_ = std::make_unique<kelvorxd::test::PlotWindow>();
        window_ = world_->window.get();
        module_ = world_->module;
    }

    PlotPage* show(const QString& name)
    {
        PlotPage* page = module_->createAndPushToMainWindow(0, name, false, true);
        // Lets queued events run, so that the workspace and the plot list have settled before the
        // test looks at them.
        QCoreApplication::processEvents();
        return page;
    }
    bool inWorkspace(const QString& name) const
    {
        return window_->getWorkspaceDelegate()->findPlotInWorkspace(name) != nullptr;
    }
    // The list belongs to the terminal module, not to the plot module, which is why a test can
    // clear it separately.
    kelvor::FileListModel_Plots& list() const { return world_->terminal->getMutablePlotsList(); }
    // Keeps the list's own order, so comparing two results checks the order of the plots as well
    // as their states.
    std::vector<Row> rows() const
    {
        std::vector<Row> result;
        for (int row = 0; row < list().rowCount(); ++row)
            result.emplace_back(list().getPath(row), list().getState(row));
        return result;
    }
    QString path(const char* name) const { return dir_.filePath(QString::fromUtf8(name)); }

    static inline guitest::SuiteApplication<KelvorApplication> suite_;
    QTemporaryDir dir_;
    std::unique_ptr<kelvorxd::test::PlotWindow> world_;
    TestMainWindow* window_ = nullptr;
    QPointer<PlotModule> module_;
};

TEST_F(PlotProjectTest, AProjectComesBackWithItsOpenAndHiddenPlotsAndItsList)
{
    // Two tiles with Left and Right, Gone hidden; the list in the order of creation.
    TiledViewer* viewer = window_->getTiledViewer();
    show(QStringLiteral("Gone"));
    show(QStringLiteral("Left"));
    // Left has just taken the place of Gone in the single tile, which hides Gone. The new
    // placeholder to the right gives the next plot a tile of its own, so Left stays open.
    ASSERT_EQ(viewer->addPlaceholderToFocusTile(TiledViewer::right), TiledViewer::success);
    show(QStringLiteral("Right"));
    ASSERT_TRUE(inWorkspace(QStringLiteral("Left")) && inWorkspace(QStringLiteral("Right")));
    ASSERT_EQ(module_->hiddenAge(QStringLiteral("Gone")), 1);
    const std::vector<Row> saved = rows();
    ASSERT_EQ(saved, (std::vector<Row>{{QStringLiteral("Gone"), kelvor::FileData::Closed},
                                       {QStringLiteral("Left"), kelvor::FileData::Opened},
                                       {QStringLiteral("Right"), kelvor::FileData::Opened}}));
    // The IDs are noted now because the reset below removes the pages; afterwards the restored
    // pages are found by these same IDs.
    const quint32 left = module_->getByName(QStringLiteral("Left"))->getID();
    const quint32 right = module_->getByName(QStringLiteral("Right"))->getID();
    const std::set<quint32> reserved = module_->hiddenPlotIDs();
    const QString file = path("plots.prj");
    // An empty string means that the save succeeded; other text fails the test here.
    ASSERT_EQ(window_->saveProject(file, false), QString());

    window_->resetProject(false);
    QCoreApplication::processEvents();
    // With no page left, whatever is found after the restore must come from the file.
    ASSERT_EQ(module_->count(), 0);
    ASSERT_TRUE(window_->restoreProject(file, false, QString()));
    QCoreApplication::processEvents();
    EXPECT_FALSE(module_->onRestoreProject());
    EXPECT_TRUE(inWorkspace(QStringLiteral("Left")));
    EXPECT_TRUE(inWorkspace(QStringLiteral("Right")));
    // Gone is held as a buffer and not as a page, so only Left and Right count.
    EXPECT_EQ(module_->count(), 2);
    ASSERT_TRUE(module_->getByID(left) && module_->getByID(right));
    EXPECT_EQ(module_->getByID(left)->getTabName(), QStringLiteral("Left"));
    EXPECT_EQ(module_->getByID(right)->getTabName(), QStringLiteral("Right"));
    // No live hidden page remains after a project was read.
    EXPECT_EQ(module_->liveHiddenCount(), 0);
    EXPECT_TRUE(module_->hasHiddenBuffer(QStringLiteral("Gone")));
    EXPECT_EQ(module_->hiddenBufferCount(), 1);
    EXPECT_EQ(module_->hiddenPlotIDs(), reserved);
    EXPECT_EQ(rows(), saved);
    // The hidden one comes back from its buffer.
    window_->onShowPlot(QStringLiteral("Gone"), 0);
    QCoreApplication::processEvents();
    EXPECT_TRUE(inWorkspace(QStringLiteral("Gone")));
}

// The ramps of the project and of the user are merged, and the user's win where keywords clash.
// The project has shared in red and projectonly in green, the user has shared in blue and useronly
// in yellow: the result is blue, green and yellow. Without readable user ramps, shared stays red.
TEST_F(PlotProjectTest, TheUsersRampsFollowTheProjectsAndThePickingRenderIsKept)
{
    GlobalPlotPageProperties* global = GlobalPlotPageProperties::global_;
    ASSERT_TRUE(global);
    ColorRampArchive project;
    project.ramps_ = {ramp("shared", Qt::red), ramp("projectonly", Qt::green)};
    ColorRampRegistry::instance().loadCustomArchive(project);
    global->setPickingRender(true);
    const QString file = path("ramps.prj");
    ASSERT_EQ(window_->saveProject(file, false), QString());
    // The save wrote the ramps to the settings as well.
    EXPECT_FALSE(QSettings().value(QStringLiteral("ColorRamps")).toByteArray().isEmpty());

    // The user's ramps now differ; the picking render is switched off.
    const struct {
        const char* what;
        // An empty array stands for no settings value at all: the loop then removes the key
        // instead of storing an empty one.
        QByteArray settings;
        QColor shared;
    } cases[] = {
        {"user ramps", userRamps([] {
             ColorRampArchive user;
             user.ramps_ = {ramp("shared", Qt::blue), ramp("useronly", Qt::yellow)};
             return user;
         }()),
         QColor(Qt::blue)},
        {"no settings value", QByteArray(), QColor(Qt::red)},
        {"unreadable settings value", QByteArray("not an archive"), QColor(Qt::red)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Drops the ramps of the case before, so that the colours checked below come from this
        // restore.
        ColorRampRegistry::instance().removeCustom();
        if (c.settings.isEmpty())
            QSettings().remove(QStringLiteral("ColorRamps"));
        else
            QSettings().setValue(QStringLiteral("ColorRamps"), c.settings);
        // The project was saved with the picking render on, so a value still false after the
        // restore shows that opening a project leaves the current choice alone.
        global->setPickingRender(false);
        ASSERT_TRUE(window_->restoreProject(file, false, QString()));
        EXPECT_FALSE(global->getPickingRender());
        EXPECT_EQ(rampEnd("shared"), c.shared);
        EXPECT_EQ(rampEnd("projectonly"), QColor(Qt::green));
        // The std::string makes this a comparison of text; two const char pointers would be
        // compared by address.
        EXPECT_EQ(rampEnd("useronly").isValid(), c.what == std::string("user ramps"));
    }
}

TEST_F(PlotProjectTest, SavingClearsTheModifiedFlags)
{
    PlotPage* a = show(QStringLiteral("A"));
    ASSERT_TRUE(a);
    a->setModified(true);
    module_->setInternalModified(true);
    // Makes sure the flag was really set, so that its false value later is the work of the save.
    ASSERT_TRUE(module_->internalModified());
    ASSERT_EQ(window_->saveProject(path("flags.prj"), false), QString());
    EXPECT_FALSE(a->getModified());
    EXPECT_FALSE(module_->internalModified());
}

TEST_F(PlotProjectTest, RecordsThatLackOrBendLabels)
{
    // A record with one page and one hidden plot of an empty name; "AddToProj" as given.
    PlotPage* page = show(QStringLiteral("Page"));
    const auto record = [page](std::optional<bool> addToProj) {
        return writeRecord([&](Archive2& r) {
            // Tests whether a value was given, not what it is: false still writes the label, and
            // only nullopt leaves it out.
            if (addToProj)
                r.save("AddToProj", *addToProj);
            r.saveLabel("Plots");
            {
                // The block closes this array before the next label is written; without it
                // HiddenPlots would land inside the array of Plots.
                Archive2::ArraySave array(r, 1, Archive2::Type::Object, Archive2::Auto);
                r.saveObj(kelvor::Label(), *page);
            }
            r.saveLabel("HiddenPlots");
            Archive2::ArraySave array(r, 1, Archive2::Type::Object, Archive2::Auto);
            r.saveObjFunc(
                kelvor::Label(),
                [](Archive2& e) {
                    e.save("Name", QString());
                    e.saveLabel("Buf");
                    // One byte is enough, since the test only asks whether the buffer is kept and
                    // never opens this plot.
                    Archive2::ArraySave bytes(e, 1, Archive2::Type::Int8, Archive2::Auto);
                    e.saveInt(Archive2::Type::Int8, 7);
                },
                typeid(int));
        });
    };
    // Every record is written while the page is open.
    const struct {
        const char* what;
        std::string bytes;
        std::vector<Row> rows;
    } cases[] = {
        {"without AddToProj", record(std::nullopt), {{QStringLiteral("Page"), kelvor::FileData::Opened}}},
        {"AddToProj true", record(true), {{QStringLiteral("Page"), kelvor::FileData::Opened}}},
        {"AddToProj false", record(false), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        window_->resetProject(false);
        // Rows left by the case before would otherwise spoil the comparison, above all in the last
        // case, which expects none.
        list().clear();
        readRecord(*module_, c.bytes);
        EXPECT_EQ(rows(), c.rows);
        EXPECT_TRUE(module_->hasHiddenBuffer(QString()));
        EXPECT_TRUE(module_->hasHiddenBuffer(QStringLiteral("Page")));
        // The page under Plots and the entry under HiddenPlots both end up as buffers, whatever
        // AddToProj says: one named Page and one with the empty name, which makes 2.
        EXPECT_EQ(module_->hiddenBufferCount(), 2);
    }
}

} // namespace plotproject_test
