// The workspace's tile contents, recent list and sets, offscreen, with the stand-in plot module,
// the editor module's data-file list, two test set modules and pages in docks shown as tiles of a tiled
// viewer: magic strings and their types and names, menu items of tiles, existence and culling,
// the recent list's rules and its record, the page search, the module lookup, the set note and
// the start of a new set.
#include "guilib/src/workspacedelegate.h"

#include "guilib/src/editormodule.h"
#include "guilib/src/kelvorapplication.h"
#include "guilib/src/page.h"
#include "guilib/src/placeholderpage.h"
#include "guilib/src/terminalmodule.h"
#include "guilib/src/tiledviewer.h"
#include "guilib/src/workspaceutils.h"
#include "guihost/src/stubmodules.h"
#include "guihost/src/testmainwindow.h"
#include "shared/src/archive.h"
#include "shared/src/archivetraits.h"
#include "shared/src/settings.h"
#include "shared/src/stream.h"
#include "viewgrund/src/guimodule.h"
#include "viewgrund/src/kelvordockwidget.h"
#include "viewgrund/tests/suiteapplication.h"

#include "guilib/tests/qstringprint.h"

#include <QtCore/QSettings>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

#include <memory>

using namespace kelvorxd;
using namespace kelvorxd::test;
using kelvor::Archive2;
using kelvor::FileData;
using kelvor::Label;
using Type = WorkspaceDelegate::WorkspaceType;

namespace {

// A plot's page: its name, or no properties at all.
class PlotPage : public Page, public IPlotPage {
public:
    PlotPage(const QString& name, bool properties)
        : Page(nullptr), name_(name), properties_(properties)
    {
        setPageTitle(QStringLiteral("Plot ") + name);
    }
    QString getTypeName() const override { return QStringLiteral("Plot"); }
    QList<QAction*> getToolbarActionList() override { return {}; }
    bool canClose() const override { return true; }
    bool hasProperties() const override { return properties_; }
    QString getName() const override { return name_; }
    QString name_;
    bool properties_;
};

// A page with a tab name and a page type (a set page, the Model pane).
class TypedPage : public Page {
public:
    TypedPage(const QString& tab, uint type) : Page(nullptr), type_(type) { setPageTitle(tab); }
    QString getTypeName() const override { return QStringLiteral("Pane"); }
    QList<QAction*> getToolbarActionList() override { return {}; }
    bool canClose() const override { return true; }
    uint getTType() const override { return type_; }
    uint type_;
};

// A set-owning module: its page type, the name its dialog answers, the pages it makes.
class SetModule : public kelvor::GuiModule {
public:
    SetModule(const QString& name, unsigned type) : name_(name), type_(type) {}
    QString getPluginName() const override { return name_; }
    bool registerAsSetType() const override { return true; }
    unsigned getPageType() const override { return type_; }
    QString setTypeDecsriptor() const override { return name_ + QStringLiteral(" Set"); }
    QString askToCreateNewSet() override { return answer_; }
    kelvor::IPage* createPage() override
    {
        ++created_;
        auto* page = new TypedPage(QStringLiteral("%1 page").arg(name_), type_);
        page->finishConstruction();
        new kelvor::KelvorDockWidget(page, nullptr);
        page->useDockWidget();
        pages_ << page;
        return page;
    }
    QString name_;
    unsigned type_;
    QString answer_;
    int created_ = 0;
    QList<kelvor::IPage*> pages_;
};

class SetTerminal : public TerminalModule {};

class WorkspaceTest : public ::testing::Test {
public:
    static void SetUpTestSuite() { suite_.start("workspace_test"); }
    static void TearDownTestSuite() { suite_.stop(); }
    void SetUp() override
    {
        window_ = std::make_unique<TestMainWindow>();
        modules_ = std::make_unique<kelvor::GuiModuleList>();
        cutter_ = new SetModule(QStringLiteral("ZzCutterSets"), 71);
        carver_ = new SetModule(QStringLiteral("ZzCarverSets"), 72);
        modules_->add(cutter_->getPluginName(), cutter_);
        modules_->add(carver_->getPluginName(), carver_);
        terminal_ = std::make_unique<SetTerminal>();
        terminal_->initialize(window_.get());
        terminal_->registerSets({cutter_->getPluginName(), carver_->getPluginName()});
        plots_ = std::make_unique<PlotModule>();
        editor_ = std::make_unique<EditorModule>();
        delegate_ = std::make_unique<WorkspaceDelegate>(window_.get());
        viewer_ = std::make_unique<TiledViewer>(*delegate_, 0, nullptr);
        delegate_->setWorkspace(viewer_.get());
        viewer_->resize(800, 600);
        viewer_->init();
        viewer_->show();
        QSettings settings(QString::fromStdString(shared::Settings::globalOrganization()),
                           QString::fromStdString(shared::Settings::globalApplication()));
        settings.remove(QStringLiteral("New Main Window 2"));
    }
    void TearDown() override
    {
        viewer_.reset();
        delegate_.reset();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<SetWarningDialog*>(w))
                delete w;
        terminal_.reset();
        delete cutter_;
        delete carver_;
        modules_.reset();
        plots_.reset();
        editor_.reset();
        window_.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // A page in a dock, shown in a new tile right of the focus tile.
    kelvor::KelvorDockWidget* tile(Page* page)
    {
        page->finishConstruction();
        auto* dock = new kelvor::KelvorDockWidget(page, nullptr);
        page->useDockWidget();
        viewer_->addWidgetToFocusTile(*dock, TiledViewer::right);
        return dock;
    }
    QStringList mru() const
    {
        QStringList list;
        for (const QString& m : delegate_->mru())
            list << m;
        return list;
    }
    std::string save() const
    {
        shared::StreamBuffer buffer;
        Archive2 a(buffer, Archive2::State::Save, Archive2::Text, Archive2::Project);
        a.init();
        a.saveObj("Recent", *delegate_);
        a.cleanup();
        return buffer.data();
    }
    void restore(const std::string& bytes)
    {
        shared::StreamBuffer buffer(bytes);
        Archive2 a(buffer, Archive2::State::Restore, Archive2::Text, Archive2::Project);
        a.init();
        ASSERT_EQ(a.restoreLabel(), Label("Recent").encode_);
        a.restoreObj(*delegate_);
        a.cleanup();
    }

    static inline guitest::SuiteApplication<KelvorApplication> suite_;
    std::unique_ptr<TestMainWindow> window_;
    std::unique_ptr<kelvor::GuiModuleList> modules_;
    SetModule* cutter_ = nullptr;
    SetModule* carver_ = nullptr;
    std::unique_ptr<SetTerminal> terminal_;
    std::unique_ptr<PlotModule> plots_;
    std::unique_ptr<EditorModule> editor_;
    std::unique_ptr<WorkspaceDelegate> delegate_;
    std::unique_ptr<TiledViewer> viewer_;
};

TEST_F(WorkspaceTest, MagicStringTypesAndNames)
{
    const struct {
        const char* magic;
        Type type;
        const char* name;
    } cases[] = {
        {"Plot P1", Type::plot, "P1"},
        {"Plot ", Type::plot, ""},
        {"Plot Model", Type::plot, "Model"},
        {"Edit /data/run/tunnel.dat", Type::data, "tunnel.dat"},
        {"Edit /other/tunnel.dat", Type::data, "tunnel.dat"},
        {"guigeompaneA", Type::geometry, "A"},
        {"BuildingBlocksB1", Type::blocks, "B1"},
        {"ExtruderSketch 2", Type::sketch, "Sketch 2"},
        {"Model", Type::model, "Model"},
        {"Model2", Type::none, ""},
        {"plot P1", Type::none, ""},
        {"^%$ Not Found", Type::none, ""},
        {"", Type::none, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.magic);
        const QString magic = QString::fromUtf8(c.magic);
        EXPECT_EQ(WorkspaceDelegate::typeFromMagicString(magic), c.type);
        EXPECT_EQ(WorkspaceDelegate::nameFromMagicString(magic), c.name);
        std::unique_ptr<WidgetMetaData> item(delegate_->magicStringToMetaData(magic));
        EXPECT_EQ(item->menuName(), c.name);
        EXPECT_EQ(item->magic().toString(), magic);
        EXPECT_EQ(item->icon().isNull(), c.type == Type::none);
    }
    // Icons: data files alone follow the modified flag.
    const auto key = [](Type t, bool open, bool modified) {
        return WorkspaceDelegate::widgetIcon(t, open, modified).pixmap(16).toImage();
    };
    EXPECT_NE(key(Type::data, true, true), key(Type::data, true, false));
    EXPECT_NE(key(Type::data, false, true), key(Type::data, false, false));
    EXPECT_EQ(key(Type::plot, true, true), key(Type::plot, true, false));
    EXPECT_NE(key(Type::plot, true, false), key(Type::plot, false, false));
    EXPECT_TRUE(WorkspaceDelegate::widgetIcon(Type::none, true, false).isNull());
}

TEST_F(WorkspaceTest, TilesGiveTheirMagicStringsAndMenuItems)
{
    auto* plotDock = tile(new PlotPage(QStringLiteral("P1"), true));
    auto* bare = tile(new PlotPage(QStringLiteral("ignored"), false));
    auto* modelDock = tile(new TypedPage(QStringLiteral("Model"), 5));
    auto* setDock = tile(new TypedPage(QStringLiteral("joints"), 72));
    QLabel plain;
    const struct {
        const char* name;
        QWidget* widget;
        const char* magic;
        const char* itemText; // null: no item
        const char* itemMagic;
    } cases[] = {
        {"plot", plotDock, "Plot P1", "P1", "Plot P1"},
        {"plot without properties", bare, "Plot ", "", "Plot "},
        {"Model pane", modelDock, "^%$ Not Found", "Model", "Model"},
        {"set page", setDock, "ZzCarverSetsjoints", "joints", "ZzCarverSetsjoints"},
        {"no dock", &plain, "^%$ Not Found", nullptr, nullptr},
        {"null", nullptr, "^%$ Not Found", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(delegate_->widgetToMagicString(c.widget), QString::fromLatin1(c.magic));
        std::unique_ptr<WidgetMetaData> item(delegate_->widgetToMetaData(c.widget));
        ASSERT_EQ(item != nullptr, c.itemText != nullptr);
        if (!item)
            continue;
        EXPECT_EQ(item->menuName(), c.itemText);
        EXPECT_EQ(item->magic().toString(), QString::fromLatin1(c.itemMagic));
        // An item without text stays out of the recent list.
        delegate_->reset();
        delegate_->addToMRU(item.get());
        EXPECT_EQ(mru().size(), *c.itemText ? 1 : 0);
    }
}

TEST_F(WorkspaceTest, RecentListRules)
{
    struct Step {
        char op; // a add, r remove, s suspend, u resume, x reset
        QString magic;
    };
    const struct {
        const char* name;
        std::vector<Step> steps;
        QStringList expected;
    } cases[] = {
        {"newest first", {{'a', "A"}, {'a', "B"}, {'a', "C"}}, {"C", "B", "A"}},
        {"a listed one moves to the front", {{'a', "A"}, {'a', "B"}, {'a', "A"}}, {"A", "B"}},
        {"remove keeps the order", {{'a', "A"}, {'a', "B"}, {'a', "C"}, {'r', "B"}}, {"C", "A"}},
        {"remove is exact", {{'a', "Plot a"}, {'r', "Plot A"}}, {"Plot a"}},
        {"suspended", {{'a', "A"}, {'s', ""}, {'a', "B"}, {'r', "A"}, {'u', ""}}, {"A"}},
        {"resumed", {{'s', ""}, {'a', "B"}, {'u', ""}, {'a', "C"}}, {"C"}},
        {"reset empties while suspended", {{'a', "A"}, {'s', ""}, {'x', ""}}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        delegate_->resumeMRU();
        delegate_->reset();
        for (const Step& s : c.steps) {
            switch (s.op) {
            case 'a':
                delegate_->addMagicToMRU(s.magic);
                break;
            case 'r':
                delegate_->removeMagicFromMRU(s.magic);
                break;
            case 's':
                delegate_->suspendMRU();
                break;
            case 'u':
                delegate_->resumeMRU();
                break;
            case 'x':
                delegate_->reset();
                break;
            }
        }
        EXPECT_EQ(mru(), c.expected);
    }
    // Eleven distinct entries: the oldest goes.
    delegate_->resumeMRU();
    delegate_->reset();
    for (int i = 1; i <= 11; ++i)
        delegate_->addMagicToMRU(QStringLiteral("Plot P%1").arg(i));
    ASSERT_EQ(mru().size(), 10);
    EXPECT_EQ(mru().first(), QStringLiteral("Plot P11"));
    EXPECT_EQ(mru().last(), QStringLiteral("Plot P2"));
    // Items: add takes the payload, a null item or one without text nothing.
    delegate_->reset();
    WidgetMetaData item(std::string("P1"), kelvor::guibase::IIcon(), QVariant(QStringLiteral("Plot P1")));
    delegate_->addToMRU(&item);
    delegate_->addToMRU(nullptr);
    EXPECT_EQ(mru(), QStringList{"Plot P1"});
    delegate_->suspendMRU();
    delegate_->addToMRU(&item);
    delegate_->removeFromMRU(&item);
    EXPECT_EQ(mru(), QStringList{"Plot P1"});
    delegate_->resumeMRU();
    delegate_->removeFromMRU(nullptr);
    delegate_->removeFromMRU(&item);
    EXPECT_TRUE(mru().isEmpty());
}

TEST_F(WorkspaceTest, ExistenceFollowsTheModulesAndCullingKeepsTheOrder)
{
    plots_->plotNames_ = QStringList{QStringLiteral("P1"), QStringLiteral("P2")};
    kelvor::FileListModel_DataFiles* files = editor_->getDataFileNames();
    files->addFile(QStringLiteral("/data/run.dat"));
    files->addFile(QStringLiteral("/data/gone.dat"));
    files->setState(files->findRow(QStringLiteral("/data/gone.dat")), FileData::Missing);
    terminal_->getMutableSetsList(QStringLiteral("ZzCutterSets"))
        ->addFile(QStringLiteral("ZzCutterSetsA"));
    const struct {
        const char* magic;
        bool exists;
    } cases[] = {
        {"Plot P1", true},       {"Plot p1", false},           {"Plot P3", false},
        {"Edit /data/run.dat", true}, {"Edit /data/RUN.dat", false},
        {"Edit /data/other.dat", false}, {"Edit /data/gone.dat", false}, // broken
        {"Model", true},         {"Model ", false},
        {"guigeompaneA", false}, // no set list for that magic
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(delegate_->widgetExists(QString::fromLatin1(c.magic)), c.exists) << c.magic;
    for (const char* m : {"Plot P2", "Edit /data/gone.dat", "Model", "Plot P9", "Plot P1"})
        delegate_->addMagicToMRU(QString::fromLatin1(m));
    delegate_->cullMRU();
    EXPECT_EQ(mru(), (QStringList{"Plot P1", "Model", "Plot P2"}));
    // A deleted plot goes at the next culling.
    plots_->plotNames_ = QStringList{QStringLiteral("P1")};
    delegate_->cullMRU();
    EXPECT_EQ(mru(), (QStringList{"Plot P1", "Model"}));
}

TEST_F(WorkspaceTest, RecentRecord)
{
    // Empty: no label at all.
    const std::string empty = save();
    EXPECT_EQ(empty.find("MRUMagic"), std::string::npos);
    delegate_->addMagicToMRU(QStringLiteral("Plot A"));
    delegate_->addMagicToMRU(QStringLiteral("Plot B"));
    const std::string bytes = save();
    EXPECT_NE(bytes.find("MRUMagic"), std::string::npos);
    delegate_->reset();
    delegate_->addMagicToMRU(QStringLiteral("Model"));
    restore(bytes);
    EXPECT_EQ(mru(), (QStringList{"Plot B", "Plot A"}));
    // An empty record leaves the list alone; other labels are not the delegate's.
    restore(empty);
    EXPECT_EQ(mru(), (QStringList{"Plot B", "Plot A"}));
    shared::StreamBuffer buffer;
    Archive2 a(buffer, Archive2::State::Save, Archive2::Text, Archive2::Project);
    EXPECT_FALSE(delegate_->restore(a, Label("Focus").encode_));
}

TEST_F(WorkspaceTest, PageSearchAndModuleLookup)
{
    auto* first = tile(new TypedPage(QStringLiteral("one"), 71));
    auto* second = tile(new TypedPage(QStringLiteral("two"), 71));
    tile(new TypedPage(QStringLiteral("zero"), 0));
    // The tile met last wins.
    EXPECT_EQ(WorkspaceUtils::findPageOfType(cutter_, viewer_.get()), second->getPage());
    viewer_->removeTileWithWidget(*second);
    EXPECT_EQ(WorkspaceUtils::findPageOfType(cutter_, viewer_.get()), first->getPage());
    EXPECT_EQ(WorkspaceUtils::findPageOfType(carver_, viewer_.get()), nullptr);
    // Page type 0 is never found: a page is always created.
    SetModule zero(QStringLiteral("ZzNothing"), 0);
    EXPECT_EQ(WorkspaceUtils::findPageOfType(&zero, viewer_.get()), nullptr);
    auto made = WorkspaceUtils::findOrCreatePageOfType(&zero, viewer_.get());
    EXPECT_TRUE(made.second);
    EXPECT_EQ(zero.created_, 1);
    auto found = WorkspaceUtils::findOrCreatePageOfType(cutter_, viewer_.get());
    EXPECT_FALSE(found.second);
    EXPECT_EQ(found.first, first->getPage());
    const struct {
        const char* name;
        SetModule* module;
    } lookups[] = {{"ZzCu", cutter_}, {"CarverSets", carver_}, {"ZZCU", nullptr},
                   {"zzcarver", nullptr}, {"Missing", nullptr}, {"Zz", carver_}};
    for (const auto& l : lookups)
        EXPECT_EQ(WorkspaceUtils::getGuiModule(QString::fromLatin1(l.name)), l.module) << l.name;
}

TEST_F(WorkspaceTest, StartingANewSet)
{
    auto* sets = terminal_->getMutableSetsList(QStringLiteral("ZzCutterSets"));
    ASSERT_TRUE(sets);
    sets->addFile(QStringLiteral("ZzCutterSetsA"));
    WorkspaceUtils::setSetState(QStringLiteral("ZzCutterSetsA"), FileData::Opened);
    EXPECT_EQ(sets->getState(sets->findRow(QStringLiteral("ZzCutterSetsA"))), FileData::Opened);
    // A cancelled name: null, nothing changes.
    cutter_->answer_.clear();
    EXPECT_EQ(WorkspaceUtils::openNewOne(viewer_.get(), QStringLiteral("ZzCutter")), nullptr);
    EXPECT_EQ(sets->rowCount(), 1);
    EXPECT_EQ(cutter_->created_, 0);
    EXPECT_EQ(WorkspaceUtils::openNewOne(viewer_.get(), QStringLiteral("Nobody")), nullptr);
    // Set B: A closes, B opens; the module's new page comes back as a dock.
    EXPECT_TRUE(SetWarningDialog::showSetWarning());
    cutter_->answer_ = QStringLiteral("B");
    kelvor::KelvorDockWidget* dock =
        WorkspaceUtils::openNewOne(viewer_.get(), QStringLiteral("ZzCutterSets"));
    ASSERT_TRUE(dock);
    EXPECT_EQ(dock->getPage(), cutter_->pages_.value(0));
    EXPECT_EQ(sets->getState(sets->findRow(QStringLiteral("ZzCutterSetsA"))), FileData::Closed);
    EXPECT_EQ(sets->getState(sets->findRow(QStringLiteral("ZzCutterSetsB"))), FileData::Opened);
    // The note is open; ticking its box and pressing OK stops it for later sets.
    SetWarningDialog* note = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<SetWarningDialog*>(w))
            note = d;
    ASSERT_TRUE(note);
    EXPECT_TRUE(note->windowTitle().isEmpty());
    EXPECT_EQ(note->findChild<QLabel*>()->text(), SetWarningDialog::noteText());
    note->findChild<QCheckBox*>()->setChecked(true);
    QPushButton* ok = note->findChild<QPushButton*>();
    EXPECT_EQ(ok->text(), QStringLiteral("&OK"));
    QPointer<SetWarningDialog> guard(note);
    ok->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
    EXPECT_FALSE(SetWarningDialog::showSetWarning());
    // The module's page shows in a tile now: the next set reuses it and no note shows.
    viewer_->replaceWidgetInFocusTile(*dock);
    cutter_->answer_ = QStringLiteral("C");
    EXPECT_EQ(WorkspaceUtils::openNewOne(viewer_.get(), QStringLiteral("ZzCutterSets")), dock);
    EXPECT_EQ(cutter_->created_, 1);
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<SetWarningDialog*>(w) && w->isVisible());
    EXPECT_EQ(sets->getState(sets->findRow(QStringLiteral("ZzCutterSetsB"))), FileData::Closed);
    // The page form: its type's magic and its tab name.
    WorkspaceUtils::setSetState(dock->getPage(), FileData::Closed);
    sets->addFile(QStringLiteral("ZzCutterSetsZzCutterSets page"));
    WorkspaceUtils::setSetState(dock->getPage(), FileData::Opened);
    EXPECT_EQ(sets->getState(sets->findRow(QStringLiteral("ZzCutterSetsZzCutterSets page"))),
              FileData::Opened);
}

TEST_F(WorkspaceTest, TheNoteOfThisBuild)
{
#if KELVOR_DIM == 2
    EXPECT_EQ(SetWarningDialog::noteText(),
              QStringLiteral("IMPORTANT NOTE:\n\n\tSketch sets are saved/restored with the model "
                             "state (save file).\n\n"));
#else
    EXPECT_EQ(SetWarningDialog::noteText(),
              QStringLiteral("IMPORTANT NOTE:\n\n\tGeometry sets, sketch sets, and building "
                             "blocks sets\n\tare saved/restored with the model state (save "
                             "file).\n\n"));
#endif
    // Closing without the tick keeps the note due.
    auto* note = new SetWarningDialog(nullptr);
    note->reject();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(SetWarningDialog::showSetWarning());
}

TEST_F(WorkspaceTest, TileCallbacksKeepTheRecentList)
{
    delegate_->loadingComplete();
    plots_->plotNames_ = QStringList{QStringLiteral("P1")};
    auto* plot = new PlotPage(QStringLiteral("P1"), true);
    kelvor::KelvorDockWidget* plotDock = tile(plot);
    kelvor::KelvorDockWidget* modelDock = tile(new TypedPage(QStringLiteral("Model"), 5));
    EXPECT_TRUE(mru().isEmpty());
    // Removing the plot's tile puts it first; showing it again takes it out.
    ASSERT_EQ(viewer_->removeTileWithWidget(*plotDock), TiledViewer::success);
    EXPECT_EQ(mru(), QStringList{"Plot P1"});
    ASSERT_EQ(viewer_->addWidgetToFocusTile(*plotDock, TiledViewer::left), TiledViewer::success);
    EXPECT_TRUE(mru().isEmpty());
    // Suspended: neither removing nor adding changes the list.
    delegate_->addMagicToMRU(QStringLiteral("Plot P1"));
    delegate_->suspendMRU();
    ASSERT_EQ(viewer_->removeTileWithWidget(*modelDock), TiledViewer::success);
    EXPECT_EQ(mru(), QStringList{"Plot P1"});
    delegate_->resumeMRU();
    // The Model pane's tile enters as "Model".
    modelDock = tile(new TypedPage(QStringLiteral("Model"), 5));
    ASSERT_EQ(viewer_->removeTileWithWidget(*modelDock), TiledViewer::success);
    EXPECT_EQ(mru(), (QStringList{"Model", "Plot P1"}));
    // Module signals take deleted contents out.
    delegate_->addMagicToMRU(QStringLiteral("Edit /data/run.dat"));
    Q_EMIT plots_->plotDestroyed(QStringLiteral("P1"));
    Q_EMIT editor_->dataFileRemoved(QStringLiteral("/data/run.dat"));
    EXPECT_EQ(mru(), QStringList{"Model"});
    // A hidden dock leaves its tile.
    const int tiles = viewer_->countTiles();
    delegate_->onHide(plotDock);
    EXPECT_EQ(viewer_->countTiles(), tiles - 1);
    EXPECT_FALSE(viewer_->isaTrackedWidget(*plotDock));
    delete plotDock;
}

TEST_F(WorkspaceTest, PlaceholdersAndFocusStyles)
{
    auto* first = qobject_cast<kelvor::KelvorDockWidget*>(viewer_->getFocusTile());
    ASSERT_TRUE(first);
    auto* firstPage = dynamic_cast<PlaceholderPage*>(first->getPage());
    ASSERT_TRUE(firstPage);
    const QString prefix = QStringLiteral("Placeholder #");
    ASSERT_TRUE(firstPage->getPageTitle().startsWith(prefix));
    const int n = firstPage->getPageTitle().mid(prefix.size()).toInt();
    EXPECT_EQ(first->objectName(), firstPage->getPageTitle() + QStringLiteral(" dock"));
    EXPECT_TRUE(first->inTiledViewer());
    ASSERT_EQ(viewer_->addPlaceholderToFocusTile(TiledViewer::right), TiledViewer::success);
    auto* second = qobject_cast<kelvor::KelvorDockWidget*>(viewer_->getFocusTile());
    ASSERT_TRUE(second);
    EXPECT_EQ(second->getPage()->getPageTitle(), prefix + QString::number(n + 1));
    EXPECT_EQ(second->objectName(), prefix + QString::number(n + 1) + QStringLiteral(" dock"));
    // The focused tile's page takes the focus style, the one before the other.
    EXPECT_EQ(second->getPage()->getWidget()->styleSheet(),
              QString::fromLatin1(WorkspaceDelegate::onFocus));
    EXPECT_EQ(firstPage->styleSheet(), QString::fromLatin1(WorkspaceDelegate::offFocus));
    viewer_->setFocusTile(first);
    EXPECT_EQ(firstPage->styleSheet(), QString::fromLatin1(WorkspaceDelegate::onFocus));
    EXPECT_EQ(second->getPage()->getWidget()->styleSheet(),
              QString::fromLatin1(WorkspaceDelegate::offFocus));
    EXPECT_EQ(delegate_->findNamedWidgetInWorkspace(firstPage->getTabName()), first);
    EXPECT_EQ(delegate_->findNamedWidgetInWorkspace(QStringLiteral("nothing")), nullptr);
    // A hidden placeholder leaves its tile and is deleted later.
    QPointer<kelvor::KelvorDockWidget> gone(second);
    Q_EMIT second->hideDockWidget(second);
    EXPECT_EQ(viewer_->countTiles(), 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(gone.isNull());
    // Set magics pair each set module with its page start name.
    EXPECT_EQ(delegate_->getSetMagics().size(), 2u);
}

} // namespace
