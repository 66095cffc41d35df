// The workspace's tile contents, recent list and sets, offscreen, with the stand-in plot module,
// the editor module's data-file list, two test set modules and pages in docks shown as tiles of a tiled
// viewer: magic strings and their types and names, menu items of tiles, existence and culling,
// the recent list's rules and its record, the page search, the module lookup, the set note and
// the start of a new set.
#include "guilib/src/workspacedelegate.h"

#include "guihost/src/fakeprogram.h"
#include "guiengine/src/guikernelinput.h"
#include "guiengine/src/guiprogram.h"
#include "guilib/src/datatextedit.h"
#include "guilib/src/editorpage.h"
#include "viewgrund/src/currentdirectory.h"
#include "viewgrund/src/paneaction.h"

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

#include "guilib/tests/menuaction.h"
#include "guilib/tests/qstringprint.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QMenu>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

#include <functional>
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
    // The name goes both into name_, which getName() answers, and into the page title. With
    // properties false the page still has both, yet the tile tests expect the magic string "Plot "
    // with no name after it.
    PlotPage(const QString& name, bool properties)
        : Page(nullptr), name_(name), properties_(properties)
    {
        setPageTitle(name);
    }
    QString getTypeName() const override { return QStringLiteral("Plot"); }
    QList<QAction*> getToolbarActionList() override { return {}; }
    // Read afresh at each call, so a test can flip closeable_ while the page sits in a tile and
    // turn it from a tile that gives way into one that refuses.
    bool canClose() const override { return closeable_; }
    bool hasProperties() const override { return properties_; }
    QString getName() const override { return name_; }
    QString name_;
    bool properties_;
    bool closeable_ = true;
};

// A page with a tab name and a page type (a set page, the Model pane).
class TypedPage : public Page {
public:
    // The tab text is the page title and the type number ties the page to a module: 71 and 72 are
    // the types of the fixture's two set modules, 5 is used for the Model pane and 0 for pages
    // that belong to neither.
    TypedPage(const QString& tab, uint type) : Page(nullptr), type_(type) { setPageTitle(tab); }
    QString getTypeName() const override { return QStringLiteral("Pane"); }
    bool isTilePage() const override { return true; }
    QList<QAction*> getToolbarActionList() override { return {}; }
    bool canClose() const override { return closeable_; }
    uint getTType() const override { return type_; }
    // Records the name instead of opening anything. The order and number of entries show which
    // sets the window asked for and whether one was asked for twice.
    void openSet(const QString& setName) override { opened_ << setName; }
    uint type_;
    bool closeable_ = true;
    QStringList opened_;
};

// A set-owning module: its page type, the name its dialog answers, the pages it makes.
class SetModule : public kelvor::GuiModule {
public:
    SetModule(const QString& name, unsigned type) : name_(name), type_(type) {}
    QString getPluginName() const override { return name_; }
    bool registerAsSetType() const override { return true; }
    unsigned getPageType() const override { return type_; }
    QString setTypeDecsriptor() const override { return name_ + QStringLiteral(" Set"); }
    // This text is also the payload of the module's entry in the New sub-menu, so "New
    // ZzCarverSets" is what a menu test picks to start a set of the carver module.
    QString newSetMagic() const override { return QStringLiteral("New ") + name_; }
    QStringList getSetList() const override { return sets_; }
    // An empty answer_, the default, plays the cancelled dialog. A test that wants a set made must
    // fill it first.
    QString askToCreateNewSet() override { return answer_; }
    // Each call makes one page titled with the module's name, such as "ZzCutterSets page", and
    // gives it a dock without a parent. The dock is not returned; it is reached through the page.
    // created_ and pages_ let a test tell a newly made page from a reused one.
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
    QStringList sets_;
    int created_ = 0;
    QList<kelvor::IPage*> pages_;
};

class SetTerminal : public TerminalModule {};

// Builds everything anew for each test: a main window, the module list with two set modules, the
// terminal, plot and editor modules, and a delegate with its own viewer. tile(), mru(), save() and
// restore() work on that delegate and viewer unless a derived fixture fills tiled_ and recent_,
// which turn tile() and mru() to the window's own; save() and restore() stay with delegate_.
class WorkspaceTest : public ::testing::Test {
public:
    static void SetUpTestSuite() { suite_.start("workspace_test"); }
    static void TearDownTestSuite() { suite_.stop(); }
    void SetUp() override
    {
        // Reads workspaceKind_, so a derived fixture has to set it before it calls this SetUp; a
        // later change has no effect on the window.
        window_ = std::make_unique<TestMainWindow>(nullptr, workspaceKind_);
        modules_ = std::make_unique<kelvor::GuiModuleList>();
        // The two modules differ in name and page type. Both names start with "ZzC" so that the
        // lookup tests can use a text common to both, such as "Zz", and one that fits a single
        // module, such as "ZzCu".
        cutter_ = new SetModule(QStringLiteral("ZzCutterSets"), 71);
        carver_ = new SetModule(QStringLiteral("ZzCarverSets"), 72);
        modules_->add(cutter_->getPluginName(), cutter_);
        modules_->add(carver_->getPluginName(), carver_);
        terminal_ = std::make_unique<SetTerminal>();
        terminal_->initialize(window_.get());
        // Registers a set list under each module's plugin name. The tests fetch it by that name,
        // and its entries carry the name as a prefix: set A of the cutter is "ZzCutterSetsA".
        terminal_->registerSets({cutter_->getPluginName(), carver_->getPluginName()});
        plots_ = std::make_unique<PlotModule>();
        editor_ = std::make_unique<EditorModule>();
        // The viewer's constructor takes a reference to the delegate, so the delegate must exist
        // first. setWorkspace() then gives the delegate the viewer, after which each knows the
        // other.
        delegate_ = std::make_unique<WorkspaceDelegate>(window_.get());
        viewer_ = std::make_unique<TiledViewer>(*delegate_, 0, nullptr);
        delegate_->setWorkspace(viewer_.get());
        viewer_->resize(800, 600);
        viewer_->init();
        viewer_->show();
        // The settings outlive the process, so what is stored under this key is dropped before the
        // test body runs.
        QSettings settings(QString::fromStdString(shared::Settings::globalOrganization()),
                           QString::fromStdString(shared::Settings::globalApplication()));
        settings.remove(QStringLiteral("New Main Window 2"));
    }
    void TearDown() override
    {
        // Undoes the wiring from the inside out: the viewer refers to the delegate and has to go
        // before it.
        viewer_.reset();
        delegate_.reset();
        // A set note left open by a test is a top-level widget that no fixture member holds, so it
        // is looked up here. topLevelWidgets() returns a list of its own, which makes deleting
        // during the loop possible.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<SetWarningDialog*>(w))
                delete w;
        terminal_.reset();
        // The fixture made these two with new and keeps plain pointers, so they are deleted by
        // hand, here and nowhere else.
        delete cutter_;
        delete carver_;
        modules_.reset();
        plots_.reset();
        editor_.reset();
        window_.reset();
        // Objects passed to deleteLater() wait for an event loop, and none runs between tests.
        // Sending the deferred deletes now keeps them from reaching into the next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // A page in a dock, shown in a new tile right of the focus tile (of the window's viewer
    // when it has one).
    kelvor::KelvorDockWidget* tile(Page* page)
    {
        // The order matters to every helper that makes a dock: the page finishes its construction,
        // the dock takes the page, and then the page is told to use the dock.
        page->finishConstruction();
        auto* dock = new kelvor::KelvorDockWidget(page, nullptr);
        page->useDockWidget();
        (tiled_ ? tiled_ : viewer_.get())->addWidgetToFocusTile(*dock, TiledViewer::right);
        return dock;
    }
    // Newest entry first. Window fixtures set recent_, so the same call reads the window's
    // delegate there and the fixture's own delegate here.
    QStringList mru() const
    {
        QStringList list;
        for (const QString& m : (recent_ ? recent_ : delegate_.get())->mru())
            list << m;
        return list;
    }
    // Writes the delegate as one object labelled "Recent" into a text archive in memory. The text
    // form lets a test search the bytes for a label name. The archive is finished with cleanup()
    // before the buffer is read.
    std::string save() const
    {
        shared::StreamBuffer buffer;
        Archive2 a(buffer, Archive2::State::Save, Archive2::Text, Archive2::Project);
        a.init();
        a.saveObj("Recent", *delegate_);
        a.cleanup();
        return buffer.data();
    }
    // Takes bytes made by save(). The object's label is read and compared first, because
    // restoreObj() expects to stand right behind it.
    void restore(const std::string& bytes)
    {
        shared::StreamBuffer buffer(bytes);
        Archive2 a(buffer, Archive2::State::Restore, Archive2::Text, Archive2::Project);
        a.init();
        // A failed ASSERT leaves this helper only; the calling test goes on and shows the failure
        // in its own list checks as well.
        ASSERT_EQ(a.restoreLabel(), Label("Recent").encode_);
        a.restoreObj(*delegate_);
        a.cleanup();
    }

    // One application for the whole suite. The derived fixtures inherit the suite functions, so
    // start() and stop() run on this same object once for each of the test suites that use it.
    static inline guitest::SuiteApplication<KelvorApplication> suite_;
    TestMainWindow::Workspace workspaceKind_ = TestMainWindow::Workspace::splitter;
    std::unique_ptr<TestMainWindow> window_;
    std::unique_ptr<kelvor::GuiModuleList> modules_;
    // Plain pointers that the fixture owns; they are valid from SetUp until TearDown deletes them.
    SetModule* cutter_ = nullptr;
    SetModule* carver_ = nullptr;
    std::unique_ptr<SetTerminal> terminal_;
    std::unique_ptr<PlotModule> plots_;
    std::unique_ptr<EditorModule> editor_;
    std::unique_ptr<WorkspaceDelegate> delegate_;
    std::unique_ptr<TiledViewer> viewer_;
    // The window's tiled workspace and delegate, when it has them; mru() reads that delegate.
    TiledViewer* tiled_ = nullptr;
    // Null in the plain fixture, which makes mru() fall back to delegate_.
    WorkspaceDelegate* recent_ = nullptr;
};

// Checks the parsing of a magic string twice for each row, through the static functions and
// through the menu item built from the same string, so that both ways have to agree.
TEST_F(WorkspaceTest, MagicStringTypesAndNames)
{
    // The prefix decides the type and the rest is the name: "Plot Model" is a plot called Model,
    // and "Plot " is a plot with an empty name. A data file's name is the last part of its path,
    // so two different paths both give "tunnel.dat". "Model" has to match as a whole, which is why
    // "Model2" has no type, and "plot P1" fails on its small letter.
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
    // A string of no known type still yields an item. It keeps the magic it was given but has
    // empty text and a null icon.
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
        // Icons are compared by the picture they draw at 16 pixels, so two separate icon objects
        // with the same picture count as equal.
        return WorkspaceDelegate::widgetIcon(t, open, modified).pixmap(16).toImage();
    };
    // The data file icon changes with the modified flag whether the file is open or not. The plot
    // icon ignores that flag but does change between open and not open.
    EXPECT_NE(key(Type::data, true, true), key(Type::data, true, false));
    EXPECT_NE(key(Type::data, false, true), key(Type::data, false, false));
    EXPECT_EQ(key(Type::plot, true, true), key(Type::plot, true, false));
    EXPECT_NE(key(Type::plot, true, false), key(Type::plot, false, false));
    EXPECT_TRUE(WorkspaceDelegate::widgetIcon(Type::none, true, false).isNull());
}

// Goes from a widget to its content: the magic string, the menu item and the object name its tile
// received, and then whether that item may enter the recent list.
TEST_F(WorkspaceTest, TilesGiveTheirMagicStringsAndMenuItems)
{
    // Each call adds a tile to the right of the focus tile. The second page has a name but reports
    // no properties, so "ignored" must not turn up in any expected value.
    auto* plotDock = tile(new PlotPage(QStringLiteral("P1"), true));
    auto* bare = tile(new PlotPage(QStringLiteral("ignored"), false));
    auto* modelDock = tile(new TypedPage(QStringLiteral("Model"), 5));
    auto* setDock = tile(new TypedPage(QStringLiteral("joints"), 72));
    // Never put into a dock or a tile; it stands for a widget that holds no page, and its object
    // name stays empty.
    QLabel plain;
    // The Model pane row shows that the two conversions differ: its magic string is the "not
    // found" text, while its menu item carries "Model". In the set row the magic is the module's
    // name followed by the tab: "ZzCarverSets" and "joints" give "ZzCarverSetsjoints".
    const struct {
        const char* name;
        QWidget* widget;
        const char* magic;
        const char* itemText; // null: no item
        const char* itemMagic;
        const char* tileName; // the name its tile carries for the layout record
    } cases[] = {
        {"plot", plotDock, "Plot P1", "P1", "Plot P1", "Plot_P1"},
        {"plot without properties", bare, "Plot ", "", "Plot ", "Dock_Plot"},
        {"Model pane", modelDock, "^%$ Not Found", "Model", "Model", "Model_Model"},
        // The set module's page prefix is empty.
        {"set page", setDock, "ZzCarverSetsjoints", "joints", "ZzCarverSetsjoints", "joints"},
        {"no dock", &plain, "^%$ Not Found", nullptr, nullptr, ""},
        {"null", nullptr, "^%$ Not Found", nullptr, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(delegate_->widgetToMagicString(c.widget), QString::fromLatin1(c.magic));
        if (c.widget) {
            EXPECT_EQ(c.widget->objectName(), QString::fromLatin1(c.tileName));
        }
        std::unique_ptr<WidgetMetaData> item(delegate_->widgetToMetaData(c.widget));
        // Both sides have to agree on null before the loop moves on, so a missing item is accepted
        // only in the rows that expect none.
        ASSERT_EQ(item != nullptr, c.itemText != nullptr);
        if (!item)
            continue;
        EXPECT_EQ(item->menuName(), c.itemText);
        EXPECT_EQ(item->magic().toString(), QString::fromLatin1(c.itemMagic));
        // An item without text stays out of the recent list.
        delegate_->reset();
        delegate_->addToMRU(item.get());
        // The first character tells empty text from other text: "P1" gives an expected size of 1,
        // and "" starts with the terminating zero and gives 0.
        EXPECT_EQ(mru().size(), *c.itemText ? 1 : 0);
    }
}

// Runs short scripts of operations against the recent list and compares the whole list at the end,
// newest entry first.
TEST_F(WorkspaceTest, RecentListRules)
{
    // The text matters for 'a' and 'r' only; the other operations ignore it.
    struct Step {
        char op; // a add, r remove, s suspend, u resume, x reset
        QString magic;
    };
    // In the "suspended" row A is listed, then adding B and removing A are both ignored, and
    // resuming does not make up for them, so A alone remains. In the "moves to the front" row the
    // second A replaces the first instead of standing twice. Removal compares exactly: "Plot A"
    // does not take out "Plot a".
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
        // The rows share one delegate and the last one ends suspended, so each starts by resuming.
        // Otherwise the additions that follow would be dropped.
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
    // The list holds ten entries. After P1 to P11 the first one added, P1, has been pushed out, so
    // the list runs from P11 down to P2.
    ASSERT_EQ(mru().size(), 10);
    EXPECT_EQ(mru().first(), QStringLiteral("Plot P11"));
    EXPECT_EQ(mru().last(), QStringLiteral("Plot P2"));
    // Items: add takes the payload, a null item or one without text nothing.
    delegate_->reset();
    // Text and payload differ on purpose: the list must show "Plot P1", the payload, and not the
    // shown text "P1".
    WidgetMetaData item(std::string("P1"), kelvor::guibase::IIcon(), QVariant(QStringLiteral("Plot P1")));
    delegate_->addToMRU(&item);
    delegate_->addToMRU(nullptr);
    EXPECT_EQ(mru(), QStringList{"Plot P1"});
    // The suspension covers the calls that take items as well: neither adding nor removing changes
    // the list until it is resumed.
    delegate_->suspendMRU();
    delegate_->addToMRU(&item);
    delegate_->removeFromMRU(&item);
    EXPECT_EQ(mru(), QStringList{"Plot P1"});
    delegate_->resumeMRU();
    // A null item is ignored here too, so the entry is still there for the next call to remove.
    delegate_->removeFromMRU(nullptr);
    delegate_->removeFromMRU(&item);
    EXPECT_TRUE(mru().isEmpty());
}

// Asks the delegate whether the content behind a magic string still exists, then lets culling
// apply the same question to the recent list.
TEST_F(WorkspaceTest, ExistenceFollowsTheModulesAndCullingKeepsTheOrder)
{
    plots_->plotNames_ = QStringList{QStringLiteral("P1"), QStringLiteral("P2")};
    kelvor::FileListModel_DataFiles* files = editor_->getDataFileNames();
    files->addFile(QStringLiteral("/data/run.dat"));
    files->addFile(QStringLiteral("/data/gone.dat"));
    // The file stays in the list but is marked missing. Being listed is therefore not enough for
    // its magic string to count as existing.
    files->setState(files->findRow(QStringLiteral("/data/gone.dat")), FileData::Missing);
    terminal_->getMutableSetsList(QStringLiteral("ZzCutterSets"))
        ->addFile(QStringLiteral("ZzCutterSetsA"));
    // Names are compared with their case, so "Plot p1" and "Edit /data/RUN.dat" do not exist.
    // "Model" needs no entry in any list, but with a trailing space it is no longer that string.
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
    // Added in this order, the list reads P1, P9, Model, gone.dat, P2 from the newest on. P9 is no
    // known plot and gone.dat is missing, so culling leaves P1, Model, P2.
    for (const char* m : {"Plot P2", "Edit /data/gone.dat", "Model", "Plot P9", "Plot P1"})
        delegate_->addMagicToMRU(QString::fromLatin1(m));
    delegate_->cullMRU();
    EXPECT_EQ(mru(), (QStringList{"Plot P1", "Model", "Plot P2"}));
    // A deleted plot goes at the next culling.
    plots_->plotNames_ = QStringList{QStringLiteral("P1")};
    // Nothing tells the delegate that P2 has left the module's list; the entry stays until this
    // call asks again.
    delegate_->cullMRU();
    EXPECT_EQ(mru(), (QStringList{"Plot P1", "Model"}));
}

// Saves and restores the recent list through the archive, including the record of an empty list,
// which has to differ from a list that was never saved over.
TEST_F(WorkspaceTest, RecentRecord)
{
    // Empty: no label at all.
    const std::string empty = save();
    // With no entries the label is left out altogether, which is how a restore can tell "nothing
    // recorded" from a list.
    EXPECT_EQ(empty.find("MRUMagic"), std::string::npos);
    delegate_->addMagicToMRU(QStringLiteral("Plot A"));
    delegate_->addMagicToMRU(QStringLiteral("Plot B"));
    const std::string bytes = save();
    EXPECT_NE(bytes.find("MRUMagic"), std::string::npos);
    delegate_->reset();
    // An entry that is not in the record, added so that the restore has something to replace. It
    // must be gone afterwards, since the record is not merged into the list.
    delegate_->addMagicToMRU(QStringLiteral("Model"));
    restore(bytes);
    // The record keeps the order, newest first. Entering the recorded strings one by one as new
    // ones would have turned the list round to A, B.
    EXPECT_EQ(mru(), (QStringList{"Plot B", "Plot A"}));
    // An empty record leaves the list alone; other labels are not the delegate's.
    restore(empty);
    EXPECT_EQ(mru(), (QStringList{"Plot B", "Plot A"}));
    shared::StreamBuffer buffer;
    Archive2 a(buffer, Archive2::State::Save, Archive2::Text, Archive2::Project);
    // A label the delegate does not know is answered with false. The archive is merely an argument
    // here; nothing is read from it.
    EXPECT_FALSE(delegate_->restore(a, Label("Focus").encode_));
}

// Covers the search for a page of a module's type among the tiles and the lookup of a module by a
// part of its name.
TEST_F(WorkspaceTest, PageSearchAndModuleLookup)
{
    // The first two pages share type 71, so the search has two candidates. The page of type 0 is
    // there to show that type 0 is not matched even when such a page is in a tile.
    auto* first = tile(new TypedPage(QStringLiteral("one"), 71));
    auto* second = tile(new TypedPage(QStringLiteral("two"), 71));
    tile(new TypedPage(QStringLiteral("zero"), 0));
    // The tile met last wins.
    EXPECT_EQ(WorkspaceUtils::findPageOfType(cutter_, viewer_.get()), second->getPage());
    // With the later match gone, the same search falls back to the earlier one, so the result
    // depends on the tiles at the time of the call.
    viewer_->removeTileWithWidget(*second);
    EXPECT_EQ(WorkspaceUtils::findPageOfType(cutter_, viewer_.get()), first->getPage());
    EXPECT_EQ(WorkspaceUtils::findPageOfType(carver_, viewer_.get()), nullptr);
    // Page type 0 is never found: a page is always created.
    SetModule zero(QStringLiteral("ZzNothing"), 0);
    EXPECT_EQ(WorkspaceUtils::findPageOfType(&zero, viewer_.get()), nullptr);
    // The answer is a pair: the page, and whether it was made for this call. With the cutter
    // module the page already in a tile comes back and the second part is false.
    auto made = WorkspaceUtils::findOrCreatePageOfType(&zero, viewer_.get());
    EXPECT_TRUE(made.second);
    EXPECT_EQ(zero.created_, 1);
    auto found = WorkspaceUtils::findOrCreatePageOfType(cutter_, viewer_.get());
    EXPECT_FALSE(found.second);
    EXPECT_EQ(found.first, first->getPage());
    // A name matches when it is contained in the plugin name, at the start or further on, with its
    // case respected: "CarverSets" is found and "ZZCU" is not. "Zz" fits both modules and gives
    // the carver.
    const struct {
        const char* name;
        SetModule* module;
    } lookups[] = {{"ZzCu", cutter_}, {"CarverSets", carver_}, {"ZZCU", nullptr},
                   {"zzcarver", nullptr}, {"Missing", nullptr}, {"Zz", carver_}};
    for (const auto& l : lookups)
        EXPECT_EQ(WorkspaceUtils::getGuiModule(QString::fromLatin1(l.name)), l.module) << l.name;
}

// Follows one module through several new sets: a cancelled name, the first set with its note, a
// second set in the same page, and the state changes made through a page.
TEST_F(WorkspaceTest, StartingANewSet)
{
    auto* sets = terminal_->getMutableSetsList(QStringLiteral("ZzCutterSets"));
    // The set list has to exist, since the rest of the test reads states through this pointer.
    ASSERT_TRUE(sets);
    sets->addFile(QStringLiteral("ZzCutterSetsA"));
    // The state is set by the full string alone; the module's list is found from its prefix, as
    // the next check reads the change through that list.
    WorkspaceUtils::setSetState(QStringLiteral("ZzCutterSetsA"), FileData::Opened);
    EXPECT_EQ(sets->getState(sets->findRow(QStringLiteral("ZzCutterSetsA"))), FileData::Opened);
    // A cancelled name: null, nothing changes.
    cutter_->answer_.clear();
    EXPECT_EQ(WorkspaceUtils::openNewOne(viewer_.get(), QStringLiteral("ZzCutter")), nullptr);
    EXPECT_EQ(sets->rowCount(), 1);
    // The name is asked for before any page is made, so a cancelled dialog leaves no page behind.
    EXPECT_EQ(cutter_->created_, 0);
    // A name that fits no module gives null as well, without asking for anything.
    EXPECT_EQ(WorkspaceUtils::openNewOne(viewer_.get(), QStringLiteral("Nobody")), nullptr);
    // Set B: A closes, B opens; the module's new page comes back as a dock.
    EXPECT_TRUE(SetWarningDialog::showSetWarning());
    cutter_->answer_ = QStringLiteral("B");
    kelvor::KelvorDockWidget* dock =
        WorkspaceUtils::openNewOne(viewer_.get(), QStringLiteral("ZzCutterSets"));
    ASSERT_TRUE(dock);
    // value(0) gives null when no page was made, so that case fails the comparison instead of
    // reading past the end of the list.
    EXPECT_EQ(dock->getPage(), cutter_->pages_.value(0));
    // A module has one open set at a time: making B marks A closed in the same call.
    EXPECT_EQ(sets->getState(sets->findRow(QStringLiteral("ZzCutterSetsA"))), FileData::Closed);
    EXPECT_EQ(sets->getState(sets->findRow(QStringLiteral("ZzCutterSetsB"))), FileData::Opened);
    // The note is open; ticking its box and pressing OK stops it for later sets.
    SetWarningDialog* note = nullptr;
    // openNewOne() returns the dock and not the note, so the note is looked for among the
    // top-level widgets.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<SetWarningDialog*>(w))
            note = d;
    ASSERT_TRUE(note);
    EXPECT_TRUE(note->windowTitle().isEmpty());
    EXPECT_EQ(note->findChild<QLabel*>()->text(), SetWarningDialog::noteText());
    note->findChild<QCheckBox*>()->setChecked(true);
    QPushButton* ok = note->findChild<QPushButton*>();
    EXPECT_EQ(ok->text(), QStringLiteral("&OK"));
    // A guarded pointer turns null when its object is deleted, so it can be asked after the click
    // although the note itself is gone by then.
    QPointer<SetWarningDialog> guard(note);
    ok->click();
    // The note is deleted later and not inside the click, so the pending deletes have to be sent
    // before the guard is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
    EXPECT_FALSE(SetWarningDialog::showSetWarning());
    // The module's page shows in a tile now: the next set reuses it and no note shows.
    viewer_->replaceWidgetInFocusTile(*dock);
    cutter_->answer_ = QStringLiteral("C");
    // The page is found in the viewer by its type, so the same dock comes back and created_ stays
    // at 1. Had the dock not been put into a tile above, the search would have missed it.
    EXPECT_EQ(WorkspaceUtils::openNewOne(viewer_.get(), QStringLiteral("ZzCutterSets")), dock);
    EXPECT_EQ(cutter_->created_, 1);
    // A hidden note that still exists is no failure; a visible one is.
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<SetWarningDialog*>(w) && w->isVisible());
    EXPECT_EQ(sets->getState(sets->findRow(QStringLiteral("ZzCutterSetsB"))), FileData::Closed);
    // The page form: its type's magic and its tab name.
    WorkspaceUtils::setSetState(dock->getPage(), FileData::Closed);
    // The entry's name is the module's name followed by the page's tab: "ZzCutterSets" and
    // "ZzCutterSets page". It has to be in the list for its state to be read below.
    sets->addFile(QStringLiteral("ZzCutterSetsZzCutterSets page"));
    WorkspaceUtils::setSetState(dock->getPage(), FileData::Opened);
    EXPECT_EQ(sets->getState(sets->findRow(QStringLiteral("ZzCutterSetsZzCutterSets page"))),
              FileData::Opened);
}

TEST_F(WorkspaceTest, TheNoteOfThisBuild)
{
#if KELVOR_DIM == 2
    // The text names the kinds of sets the build has: sketch sets alone in two dimensions, three
    // kinds otherwise. Tabs and line breaks are part of the comparison.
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
    // reject() is what closing a dialog without its button amounts to. The box was not ticked, so
    // the note has to remain due.
    note->reject();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(SetWarningDialog::showSetWarning());
}

// Moves docks in and out of the viewer and checks what the viewer's callbacks and the modules'
// signals do to the recent list, with no direct call for most of the changes.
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
    // The list holds contents that are not shown at the moment, so a plot enters when its tile
    // goes and leaves when it is back in a tile.
    EXPECT_EQ(mru(), QStringList{"Plot P1"});
    ASSERT_EQ(viewer_->addWidgetToFocusTile(*plotDock, TiledViewer::left), TiledViewer::success);
    EXPECT_TRUE(mru().isEmpty());
    // Suspended: neither removing nor adding changes the list.
    delegate_->addMagicToMRU(QStringLiteral("Plot P1"));
    delegate_->suspendMRU();
    ASSERT_EQ(viewer_->removeTileWithWidget(*modelDock), TiledViewer::success);
    // Without the suspension the Model pane's tile would have put "Model" in front of the plot
    // here.
    EXPECT_EQ(mru(), QStringList{"Plot P1"});
    ASSERT_EQ(viewer_->removeTileWithWidget(*plotDock), TiledViewer::success);
    // Showing the plot again would normally take its entry out; the check that follows shows the
    // entry kept, because the list is still suspended.
    ASSERT_EQ(viewer_->addWidgetToFocusTile(*plotDock, TiledViewer::left), TiledViewer::success);
    EXPECT_EQ(mru(), QStringList{"Plot P1"});
    delegate_->resumeMRU();
    // The Model pane's tile enters as "Model".
    modelDock = tile(new TypedPage(QStringLiteral("Model"), 5));
    ASSERT_EQ(viewer_->removeTileWithWidget(*modelDock), TiledViewer::success);
    // Resuming did not bring back the removal missed before; this entry comes from the tile just
    // removed, and the older plot moves to second place.
    EXPECT_EQ(mru(), (QStringList{"Model", "Plot P1"}));
    // Module signals take deleted contents out.
    delegate_->addMagicToMRU(QStringLiteral("Edit /data/run.dat"));
    // The signals are raised by hand, as if the modules had deleted the contents. Each carries the
    // bare name or path, and the delegate has to match it to the entry with its "Plot " or "Edit "
    // prefix.
    Q_EMIT plots_->plotDestroyed(QStringLiteral("P1"));
    Q_EMIT editor_->dataFileRemoved(QStringLiteral("/data/run.dat"));
    EXPECT_EQ(mru(), QStringList{"Model"});
    // A hidden dock leaves its tile.
    const int tiles = viewer_->countTiles();
    // Called directly rather than through the dock's signal. The tile goes together with the dock,
    // so the viewer has one tile fewer.
    delegate_->onHide(plotDock);
    EXPECT_EQ(viewer_->countTiles(), tiles - 1);
    EXPECT_FALSE(viewer_->isaTrackedWidget(*plotDock));
    // The dock was made without a parent and has just left its tile, so the test deletes it.
    delete plotDock;
}

// Checks the placeholder a viewer puts where no content is, the style sheets that follow the
// focus, and the late deletion of a hidden placeholder.
TEST_F(WorkspaceTest, PlaceholdersAndFocusStyles)
{
    // A viewer that has just been set up is not empty: its one tile holds a placeholder dock and
    // has the focus.
    auto* first = qobject_cast<kelvor::KelvorDockWidget*>(viewer_->getFocusTile());
    ASSERT_TRUE(first);
    auto* firstPage = dynamic_cast<PlaceholderPage*>(first->getPage());
    ASSERT_TRUE(firstPage);
    const QString prefix = QStringLiteral("Placeholder #");
    ASSERT_TRUE(firstPage->getPageTitle().startsWith(prefix));
    // The number is read from the title instead of being assumed, since the test relies only on
    // the next placeholder being one higher: after "Placeholder #4" comes "Placeholder #5".
    const int n = firstPage->getPageTitle().mid(prefix.size()).toInt();
    EXPECT_EQ(first->objectName(), firstPage->getPageTitle() + QStringLiteral(" dock"));
    EXPECT_TRUE(first->inTiledViewer());
    // The new tile takes the focus, which is why the focus tile is asked for again on the next
    // line.
    ASSERT_EQ(viewer_->addPlaceholderToFocusTile(TiledViewer::right), TiledViewer::success);
    auto* second = qobject_cast<kelvor::KelvorDockWidget*>(viewer_->getFocusTile());
    ASSERT_TRUE(second);
    EXPECT_EQ(second->getPage()->getPageTitle(), prefix + QString::number(n + 1));
    EXPECT_EQ(second->objectName(), prefix + QString::number(n + 1) + QStringLiteral(" dock"));
    // The focused tile's page takes the focus style, the one before the other.
    EXPECT_EQ(second->getPage()->getWidget()->styleSheet(),
              QString::fromLatin1(WorkspaceDelegate::onFocus));
    EXPECT_EQ(firstPage->styleSheet(), QString::fromLatin1(WorkspaceDelegate::offFocus));
    // Moving the focus back has to restyle both pages, the one that gains it and the one that
    // loses it.
    viewer_->setFocusTile(first);
    EXPECT_EQ(firstPage->styleSheet(), QString::fromLatin1(WorkspaceDelegate::onFocus));
    EXPECT_EQ(second->getPage()->getWidget()->styleSheet(),
              QString::fromLatin1(WorkspaceDelegate::offFocus));
    // The search goes by the page's tab name and not by the dock's object name; an unknown name
    // gives null.
    EXPECT_EQ(delegate_->findNamedWidgetInWorkspace(firstPage->getTabName()), first);
    EXPECT_EQ(delegate_->findNamedWidgetInWorkspace(QStringLiteral("nothing")), nullptr);
    // A hidden placeholder leaves its tile and is deleted later.
    QPointer<kelvor::KelvorDockWidget> gone(second);
    // The dock's own signal is raised by hand. The tile disappears at once, while the dock lives
    // on until the deferred deletes are sent.
    Q_EMIT second->hideDockWidget(second);
    EXPECT_EQ(viewer_->countTiles(), 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(gone.isNull());
    // Set magics pair each set module with its page start name.
    EXPECT_EQ(delegate_->getSetMagics().size(), 2u);
}

// The program's tiled workspace in the main window: docks placed by side, hidden and
// destroyed, plots hidden, focus and reset, sets opened.
class WorkspaceWindowTest : public WorkspaceTest {
public:
    // Order matters: the kind of workspace first, then the base fixture, which builds the window
    // from it, and last the pointers that turn tile() and mru() to the window. The base fixture's
    // own viewer and delegate still exist beside them.
    void SetUp() override
    {
        workspaceKind_ = TestMainWindow::Workspace::tiled;
        WorkspaceTest::SetUp();
        window_->resize(900, 600);
        window_->show();
        tiled_ = window_->getTiledViewer();
        recent_ = window_->getWorkspaceDelegate();
        // Without both pointers the helpers would quietly work on the base fixture's viewer and
        // delegate, so the setup stops here.
        ASSERT_TRUE(tiled_ && recent_);
    }
    // Unlike tile(), this gives the dock the window as its parent and places it nowhere. The test
    // then hands it to addDockWidget(), which is the step under test.
    kelvor::KelvorDockWidget* dock(Page* page)
    {
        page->finishConstruction();
        auto* d = new kelvor::KelvorDockWidget(page, window_.get());
        page->useDockWidget();
        return d;
    }
    // Whether the tile's document selector is drawn bold and italic.
    static std::pair<bool, bool> selectorFont(kelvor::KelvorDockWidget* d)
    {
        auto* button = d->findChild<QPushButton*>(QStringLiteral("SelectorButtonWithStyle"));
        if (!button)
            return {false, false};
        // Fonts from a style sheet take effect when a widget is polished, which normally happens
        // on its first show. Asking earlier could return the unstyled font.
        button->ensurePolished();
        return {button->font().bold(), button->font().italic()};
    }
    // The tiles' object names, left to right and top to bottom.
    QStringList tiles() const
    {
        QStringList names;
        // The widget that doom() returns is left out, so the list names the remaining tiles alone.
        tiled_->operateOnTiledWidgets([&](QWidget* w) {
            if (w != tiled_->doom())
                names << w->objectName();
        });
        return names;
    }
};

// Places three docks by side, each on top of the result of the one before, and then takes them out
// again by their signals.
TEST_F(WorkspaceWindowTest, DocksGoToTheTileTheirSideNamesAndLeaveItWhenHidden)
{
    // Three placeholders A | B | C, the focus in B.
    QWidget* a = tiled_->getFocusTile();
    // The names are set by hand because tiles() reports object names, and the placeholders' own
    // numbers are not fixed.
    a->setObjectName(QStringLiteral("A"));
    ASSERT_EQ(tiled_->addPlaceholderToFocusTile(TiledViewer::right), TiledViewer::success);
    QWidget* b = tiled_->getFocusTile();
    b->setObjectName(QStringLiteral("B"));
    ASSERT_EQ(tiled_->addPlaceholderToFocusTile(TiledViewer::right), TiledViewer::success);
    tiled_->getFocusTile()->setObjectName(QStringLiteral("C"));
    tiled_->setFocusTile(b);
    QCoreApplication::processEvents();
    // Side 0 replaces the focus tile, -1 the leftmost and 1 the rightmost. The rows build on each
    // other: A, B, C becomes A, focus, C, then leftmost, focus, C, and at last all three
    // placeholders are replaced. No row adds a tile.
    const struct {
        const char* name;
        int side;
        QStringList tiles;
    } cases[] = {
        {"focus", 0, {"A", "focus", "C"}},
        {"leftmost", -1, {"leftmost", "focus", "C"}},
        {"rightmost", 1, {"leftmost", "focus", "rightmost"}},
    };
    QList<kelvor::KelvorDockWidget*> docks;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kelvor::KelvorDockWidget* d = dock(new TypedPage(QString::fromLatin1(c.name), 0));
        d->setObjectName(QString::fromLatin1(c.name));
        window_->addDockWidget(d, nullptr, c.side);
        QCoreApplication::processEvents();
        EXPECT_EQ(tiles(), c.tiles);
        // The placed dock takes the focus each time, also when its side led it away from the tile
        // that had it.
        EXPECT_EQ(window_->focusTile(), d);
        EXPECT_TRUE(d->inTiledViewer());
        // The new tile's selector takes the focus style, the one before the other: the
        // button is drawn bold and italic only while its tile has the focus.
        EXPECT_EQ(d->getPage()->getWidget()->styleSheet(),
                  QString::fromLatin1(WorkspaceDelegate::onFocus));
        EXPECT_EQ(selectorFont(d), (std::pair<bool, bool>(true, true)));
        // The last dock in the list is the one that had the focus before this row; the first row
        // has none to check.
        if (!docks.isEmpty()) {
            EXPECT_EQ(docks.last()->getPage()->getWidget()->styleSheet(),
                      QString::fromLatin1(WorkspaceDelegate::offFocus));
            EXPECT_EQ(selectorFont(docks.last()), (std::pair<bool, bool>(false, false)));
        }
        docks << d;
    }
    // Hidden or destroyed, a dock leaves its tile; the last tile keeps a placeholder.
    Q_EMIT docks[0]->hideDockWidget(docks[0]);
    EXPECT_EQ(tiles(), (QStringList{"leftmost", "rightmost"}));
    // docks[2] is the rightmost one. The signal for a destroyed dock empties its tile just as the
    // one for a hidden dock does.
    Q_EMIT docks[2]->destroyDockWidget(docks[2]);
    EXPECT_EQ(tiles(), QStringList{"leftmost"});
    Q_EMIT docks[1]->hideDockWidget(docks[1]);
    // Removing the last content cannot leave the viewer without a tile: the count stays at 1 and a
    // placeholder is tracked there.
    EXPECT_EQ(tiled_->countTiles(), 1);
    EXPECT_TRUE(tiled_->isaTrackedPlaceholder(*tiled_->getFocusTile()));
    // Pages that name no content enter no recent list.
    EXPECT_TRUE(mru().isEmpty());
}

// Asks whether the focus tile may close, then checks the three ways the window moves the focus:
// giving it, resetting a tile, and saving and restoring it.
TEST_F(WorkspaceWindowTest, FocusResetAndWhetherTheFocusTileMayClose)
{
    EXPECT_TRUE(window_->canFocusTileClose()); // a lone placeholder
    auto* keep = new TypedPage(QStringLiteral("keep"), 0);
    kelvor::KelvorDockWidget* kept = dock(keep);
    window_->addDockWidget(kept, nullptr, 0);
    ASSERT_EQ(tiled_->addPlaceholderToFocusTile(TiledViewer::right), TiledViewer::success);
    QWidget* placeholder = tiled_->getFocusTile();
    // The page's flag counts only when its own tile has the focus. In the first row it is false,
    // yet the focused placeholder can close.
    const struct {
        const char* name;
        QWidget* focus;
        bool closeable;
        bool canClose;
    } cases[] = {
        {"placeholder", placeholder, false, true},
        {"page that closes", kept, true, true},
        {"page that refuses", kept, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        keep->closeable_ = c.closeable;
        tiled_->setFocusTile(c.focus);
        EXPECT_EQ(window_->canFocusTileClose(), c.canClose);
    }
    // giveFocus moves the focus; onReset also closes the page in that tile.
    window_->giveFocus(kept);
    EXPECT_EQ(window_->focusTile(), kept);
    // The last row left the page refusing to close; it must agree again before onReset() is to
    // close it.
    keep->closeable_ = true;
    tiled_->setFocusTile(placeholder);
    window_->onReset(kept);
    EXPECT_FALSE(tiled_->isaTrackedWidget(*kept));
    // The reset page's tile is not removed but filled with a new placeholder. Two tiles remain,
    // and the focus is on the new placeholder and not on the older one.
    EXPECT_EQ(tiled_->countTiles(), 2);
    EXPECT_TRUE(tiled_->isaTrackedPlaceholder(*window_->focusTile()));
    EXPECT_NE(window_->focusTile(), placeholder);
    // Saved and given back around other focus changes.
    window_->saveFocusTile();
    tiled_->setFocusTile(placeholder);
    QWidget* saved = nullptr;
    // The new placeholder's dock was never handed to the test, so it is found as the widget that
    // is not the older one.
    tiled_->operateOnTiledWidgets([&](QWidget* w) {
        if (w != placeholder)
            saved = w;
    });
    window_->restoreSavedFocusTile();
    EXPECT_EQ(window_->focusTile(), saved);
    delete kept;
}

// Follows plots out of their tiles in three ways: by the dock's signal, by name through
// onHidePlot(), and by a focus tile that will not take them.
TEST_F(WorkspaceWindowTest, APlotTileLeavesAsAHiddenPlot)
{
    window_->getWorkspaceDelegate()->loadingComplete();
    plots_->plotNames_ = QStringList{QStringLiteral("P1"), QStringLiteral("P2")};
    auto* p1 = new PlotPage(QStringLiteral("P1"), true);
    auto* p2 = new PlotPage(QStringLiteral("P2"), true);
    kelvor::KelvorDockWidget* d1 = dock(p1);
    kelvor::KelvorDockWidget* d2 = dock(p2);
    window_->addDockWidget(d1, nullptr, 0);
    ASSERT_EQ(tiled_->addPlaceholderToFocusTile(TiledViewer::right), TiledViewer::success);
    window_->addDockWidget(d2, nullptr, 0);
    QStringList opened = window_->openedPlotsProject();
    // Sorted so that the check does not rest on the order in which the tiles are visited.
    opened.sort();
    EXPECT_EQ(opened, (QStringList{"P1", "P2"}));
    EXPECT_EQ(window_->getWorkspaceDelegate()->findPlotInWorkspace(QStringLiteral("P2")), d2);
    EXPECT_EQ(window_->getWorkspaceDelegate()->findPlotInWorkspace(QStringLiteral("P3")), nullptr);
    // Set up after the docks were placed, so it counts nothing but the signals that follow.
    QSignalSpy closed(window_.get(), &KelvorMainWindow::kelvorMainClosedPlot);
    Q_EMIT d1->hideDockWidget(d1);
    ASSERT_EQ(closed.size(), 1);
    EXPECT_EQ(closed[0][0].toString(), QStringLiteral("P1"));
    // One hide has several effects, checked together: the signal with the plot's name, the dock
    // handed to the plot module, the entry in the recent list, and the name gone from the opened
    // plots.
    EXPECT_EQ(plots_->hidden_, QList<kelvor::KelvorDockWidget*>{d1});
    EXPECT_EQ(mru(), QStringList{"Plot P1"});
    EXPECT_EQ(window_->openedPlotsProject(), QStringList{"P2"});
    // By name: a plot in no tile, a tile that refuses, then the plot's tile goes.
    const struct {
        // P1 is still a known plot, but its tile went above, so asking for it by name fails. The
        // closeable flag is applied to P2's page in every row and decides between the second and
        // the third.
        const char* name;
        bool closeable;
        const char* error; // null: removed
    } cases[] = {
        {"P1", true, "The plot P1 does not exist in onHidePlot."},
        {"P2", false, "The tile cannot be removed."},
        {"P2", true, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        p2->closeable_ = c.closeable;
        // Stays empty when nothing is thrown, so one comparison covers both failures and the
        // success.
        std::string error;
        try {
            window_->onHidePlot(QString::fromLatin1(c.name));
        } catch (const std::exception& e) {
            error = e.what();
        }
        EXPECT_EQ(error, c.error ? c.error : "");
    }
    EXPECT_TRUE(window_->openedPlotsProject().isEmpty());
    // Dock d1 from its signal and d2 from the last row; the two failed calls added nothing.
    EXPECT_EQ(plots_->hidden_.size(), 2);
    // A focus tile that refuses to give up its page: the plot offered to it is reported
    // closed and kept hidden.
    auto* stubborn = new TypedPage(QStringLiteral("stubborn"), 0);
    stubborn->closeable_ = false;
    kelvor::KelvorDockWidget* kept = dock(stubborn);
    window_->addDockWidget(kept, nullptr, 0);
    ASSERT_EQ(window_->focusTile(), kept);
    plots_->plotNames_ << QStringLiteral("P3");
    kelvor::KelvorDockWidget* d3 = dock(new PlotPage(QStringLiteral("P3"), true));
    // Drops the signals of the earlier steps so that the count below is that of the refused plot
    // alone.
    closed.clear();
    // The page in the focus tile refuses to leave, so the new dock gets no tile. The call still
    // ends normally, and the plot is treated as if it had been shown and hidden.
    window_->addDockWidget(d3, nullptr, 0);
    EXPECT_EQ(window_->focusTile(), kept);
    EXPECT_FALSE(tiled_->isaTrackedWidget(*d3));
    ASSERT_EQ(closed.size(), 1);
    EXPECT_EQ(closed[0][0].toString(), QStringLiteral("P3"));
    EXPECT_EQ(plots_->hidden_.last(), d3);
    EXPECT_EQ(mru().value(0), QStringLiteral("Plot P3"));
    // Lifts the refusal again, so that the page no longer holds on to its tile when the fixture
    // takes the window down.
    stubborn->closeable_ = true;
    // These docks are in no tile any more. Deleting a child takes it off its parent's list, so the
    // window will not delete them a second time.
    delete d1;
    delete d2;
    delete d3;
}

// Opens sets by their full name through the window. A page that has no place yet gets its set
// after it is placed; a page already in a tile gets it at once.
TEST_F(WorkspaceWindowTest, SetsOpenInTheirModulesPage)
{
    auto* sets = terminal_->getMutableSetsList(QStringLiteral("ZzCutterSets"));
    ASSERT_TRUE(sets);
    sets->addFile(QStringLiteral("ZzCutterSetsB"));
    WorkspaceUtils::setSetState(QStringLiteral("ZzCutterSetsB"), FileData::Opened);
    // No registered magic starts the name: null, nothing made or changed.
    for (const char* name : {"Nobody", "zzCutterSetsA", ""}) {
        // "zzCutterSetsA" differs from the registered magic in its first letter only, which shows
        // that the case counts.
        EXPECT_EQ(window_->openSet(QString::fromLatin1(name)), nullptr) << name;
    }
    EXPECT_EQ(cutter_->created_, 0);
    EXPECT_EQ(sets->rowCount(), 1);
    // A new page: returned at once, the set opened once its placement completes.
    QDockWidget* made = window_->openSet(QStringLiteral("ZzCutterSetsA"));
    ASSERT_TRUE(made);
    auto* page = dynamic_cast<TypedPage*>(cutter_->pages_.value(0));
    ASSERT_TRUE(page);
    // Until the dock is placed the page has not been told of the set and the list has no row for
    // it; findRow() answers -1.
    EXPECT_TRUE(page->opened_.isEmpty());
    EXPECT_EQ(sets->findRow(QStringLiteral("ZzCutterSetsA")), -1);
    window_->addDockWidget(made, nullptr, 0);
    // The page gets the bare name: "ZzCutterSetsA" without the module's prefix is "A".
    EXPECT_EQ(page->opened_, QStringList{"A"});
    ASSERT_GE(sets->findRow(QStringLiteral("ZzCutterSetsA")), 0);
    EXPECT_EQ(sets->getState(sets->findRow(QStringLiteral("ZzCutterSetsA"))), FileData::Opened);
    // The page is a tile now: the next set opens in it and is the only open one of its type.
    EXPECT_EQ(window_->openSet(QStringLiteral("ZzCutterSetsB")), made);
    EXPECT_EQ(cutter_->created_, 1);
    // B follows in the same page without another placement, since the page already sits in a tile.
    EXPECT_EQ(page->opened_, (QStringList{"A", "B"}));
    EXPECT_EQ(sets->getState(sets->findRow(QStringLiteral("ZzCutterSetsA"))), FileData::Closed);
    EXPECT_EQ(sets->getState(sets->findRow(QStringLiteral("ZzCutterSetsB"))), FileData::Opened);
    // A later placement does not open the first set again.
    ASSERT_EQ(tiled_->addPlaceholderToFocusTile(TiledViewer::right), TiledViewer::success);
    kelvor::KelvorDockWidget* other = dock(new TypedPage(QStringLiteral("other"), 0));
    window_->addDockWidget(other, nullptr, 0);
    // The set waiting for its placement is used up by the first one. Had it been kept, this
    // placement would have made the list A, B, A.
    EXPECT_EQ(page->opened_, (QStringList{"A", "B"}));
    // Cleaning up marks the tiles' set entries Opened; closing by type and name empties the
    // set page's tile.
    sets->addFile(QStringLiteral("ZzCutterSetsZzCutterSets page"));
    // Marked closed first, so that the Opened state found after the cleaning up can have come from
    // that call alone.
    WorkspaceUtils::setSetState(QStringLiteral("ZzCutterSetsZzCutterSets page"), FileData::Closed);
    window_->cleanUpSetStatus();
    EXPECT_EQ(sets->getState(sets->findRow(QStringLiteral("ZzCutterSetsZzCutterSets page"))),
              FileData::Opened);
    // Type and name both have to fit. "other" is a page of type 0 and the second call has the
    // wrong type, so neither closes anything; the third fits in both.
    window_->closeDockWidgetByTypeAndName(71, QStringLiteral("other"));
    window_->closeDockWidgetByTypeAndName(72, QStringLiteral("ZzCutterSets page"));
    EXPECT_TRUE(tiled_->isaTrackedWidget(*made));
    window_->closeDockWidgetByTypeAndName(71, QStringLiteral("ZzCutterSets page"));
    EXPECT_FALSE(tiled_->isaTrackedWidget(*made));
    EXPECT_EQ(sets->getState(sets->findRow(QStringLiteral("ZzCutterSetsZzCutterSets page"))),
              FileData::Closed);
    // Closing empties the tile but does not take it away, so the set page's tile and the one with
    // "other" are both still there.
    EXPECT_EQ(tiled_->countTiles(), 2);
}

// The tile menus: the document selector's shape for a tile and the picked items' effects.
class WorkspaceMenuTest : public WorkspaceWindowTest {
public:
    // The directory, program and kernel are in place before the window is built, and the pane
    // action is made once the window exists.
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        previousDir_ = QDir::currentPath();
        // The current directory becomes the temporary one, which lets a command name a file below
        // it by its relative path.
        kelvor::setCurrentDirectory(dir_.path());
        GuiProgram::global_->setProgram(&program_);
        GuiKernelInput::global_->setKernel(&program_.kernel());
        WorkspaceWindowTest::SetUp();
        model_ = std::make_unique<ModelAction>();
    }
    // Goes back in the opposite order. The global pointers are cleared because program_ is a
    // member and ends with the fixture, and the old directory is restored before dir_ removes its
    // own.
    void TearDown() override
    {
        model_.reset();
        WorkspaceWindowTest::TearDown();
        GuiKernelInput::global_->setKernel(nullptr);
        GuiProgram::global_->setProgram(nullptr);
        kelvor::setCurrentDirectory(previousDir_);
    }
    // A pane action named "Model" whose page shows in a dock once prepared.
    class ModelAction : public kelvor::PaneAction {
    public:
        ModelAction() : PaneAction(QStringLiteral("Model"), nullptr) {}
        // Makes the dock on the first call and does nothing while it exists. dock_ turns null when
        // the dock is deleted, so the next call makes a new one.
        void prepare() override
        {
            if (dock_)
                return;
            auto* page = new TypedPage(QStringLiteral("Model"), 5);
            page->finishConstruction();
            dock_ = new kelvor::KelvorDockWidget(page, nullptr);
            page->useDockWidget();
        }
        QDockWidget* getDock() const override { return dock_; }
        QPointer<kelvor::KelvorDockWidget> dock_;
    };
    // An item as text: "text=payload #icon", a sub-menu with its items in brackets, "-" for a
    // separator; "(none)" for a missing entry.
    static QString describe(const WidgetMetaData* item)
    {
        // The parts come in a fixed order: text, payload, icon, nested items. A Restore sub-menu
        // with one file reads "Restore #restore [a.sav=Restore /s/a.sav]", without "=" because it
        // has no payload.
        if (!item)
            return QStringLiteral("(none)");
        if (item->isSeparator())
            return QStringLiteral("-");
        QString out = QString::fromStdString(item->menuName());
        const QString payload = item->magic().toString();
        if (!payload.isEmpty())
            out += QStringLiteral("=") + payload;
        out += iconName(item->icon());
        if (item->type() == WidgetMetaData::DataType::submenu) {
            QStringList nested;
            for (const WidgetMetaData* n : item->nested())
                nested << describe(n);
            out += QStringLiteral(" [") + nested.join(QStringLiteral(", ")) + QStringLiteral("]");
        }
        return out;
    }
    static QString iconName(const kelvor::guibase::IIcon& icon)
    {
        if (icon.isNull())
            return QString();
        // An icon is recognised by comparing its picture with those of known types. The first
        // equal picture gives the name, so the order of the table would decide between two types
        // that look alike.
        const struct {
            const char* name;
            Type type;
            bool open;
        } icons[] = {{"exists", Type::exists, true},    {"plot", Type::plot, true},
                     {"data", Type::data, true},        {"model", Type::model, false},
                     {"model open", Type::model, true}, {"sets", Type::geometry, true},
                     {"restore", Type::restore, true}};
        const QImage image = icon.pixmap(16).toImage();
        for (const auto& i : icons)
            if (WorkspaceDelegate::widgetIcon(i.type, i.open, false).pixmap(16).toImage() == image)
                return QStringLiteral(" #") + QString::fromLatin1(i.name);
        // A picture outside the table still shows up in the text, so an unexpected icon fails the
        // comparison instead of passing as none.
        return QStringLiteral(" #other");
    }
    QStringList menuFor(const QWidget* tile)
    {
        std::vector<const WidgetMetaData*> items;
        window_->getWorkspaceDelegate()->widgetsMenuItems(items, tile);
        QStringList out;
        for (const WidgetMetaData* item : items)
            out << describe(item);
        // The items are turned into text first, because this call destroys them.
        WidgetMetaData::clearAndDestroy(items);
        return out;
    }
    QStringList menu() { return menuFor(tiled_->getFocusTile()); }
    // The file, written, and its absolute path.
    QString touch(const QString& name)
    {
        QFile f(dir_.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write("; a data file\n");
        // The data file entries of the menu carry a file's absolute path, so tests build their
        // "Edit " payloads from this result.
        return QFileInfo(dir_.filePath(name)).absoluteFilePath();
    }
    // The document selector of the focus tile opened, and the entry with that payload picked.
    void pick(const QString& payload)
    {
        // The menu is built for the tile that has the focus at the time, so the picked content
        // goes to that tile. Triggering the action has the effect of a click.
        QMenu* m = tiled_->selectorMenuForWidget(*tiled_->getFocusTile());
        ASSERT_TRUE(m);
        QAction* found = findMenuAction(m, payload);
        ASSERT_TRUE(found) << payload.toStdString();
        found->trigger();
        delete m;
    }
    QStringList commands()
    {
        // Queued input is worked off by the event loop. The loop gives up after 50 rounds, so a
        // queue that does not drain ends in a failed comparison and not in a hang.
        for (int i = 0; i < 50 && GuiKernelInput::global_->queued() > 0; ++i)
            QCoreApplication::processEvents();
        QStringList out;
        for (const kelvor::InputLine& l : program_.kernel().processed_)
            out << l.text_;
        // Emptied so that the next call reports later lines alone.
        program_.kernel().processed_.clear();
        return out;
    }

    QTemporaryDir dir_;
    QString previousDir_;
    FakeProgram program_;
    std::unique_ptr<ModelAction> model_;
};

TEST_F(WorkspaceMenuTest, TheMenuFollowsTheProjectAndTheCurrentTile)
{
    // The part that is the same in every row: one entry per kind of new content, with the two set
    // modules in the order they were registered.
    const QString head = QStringLiteral(
        "New [Data File=New_Data #data, Plot=New_Plot #plot, ZzCutterSets Set=New ZzCutterSets, "
        "ZzCarverSets Set=New ZzCarverSets]");
    const QString open = QStringLiteral("Open/Import...=Open_dotdotdot");
    // build prepares the project and returns the tile the menu is asked for; expected is the whole
    // menu as describe() writes it.
    struct Case {
        const char* name;
        std::function<QWidget*(WorkspaceMenuTest&)> build; // the current tile
        QStringList expected;
    };
    // Contents of the current tile's own kind are listed flat at the end, the others in sub-menus.
    // A plot tile therefore ends with "P1=Plot P1 #exists", "P2=Plot P2", where "#exists" marks
    // the one shown, while a placeholder gets the same two plots inside "Plots #plot [...]". Kinds
    // without any content have no entry at all.
    const std::vector<Case> cases = {
        {"an empty project",
         [](WorkspaceMenuTest& t) { return t.tiled_->getFocusTile(); },
         {"Model=Model #model", "-", head, open}},
        {"a plot tile among plots P1 and P2",
         [](WorkspaceMenuTest& t) {
             t.plots_->plotNames_ = QStringList{"P1", "P2"};
             return t.tile(new PlotPage("P1", true));
         },
         {"Model=Model #model", "-", head, open, "-", "P1=Plot P1 #exists", "P2=Plot P2"}},
        {"a plot tile with data files and sets",
         [](WorkspaceMenuTest& t) {
             t.plots_->plotNames_ = QStringList{"P1", "P2"};
             t.editor_->getDataFileNames()->addFile("/d/run.dat");
             t.cutter_->sets_ = QStringList{"A"};
             return t.tile(new PlotPage("P1", true));
         },
         {"Model=Model #model", "-", head, open, "-", "Data Files #data [run.dat=Edit /d/run.dat]",
          "Sets #sets [A=ZzCutterSetsA]", "-", "P1=Plot P1 #exists", "P2=Plot P2"}},
        {"a placeholder with only plots",
         [](WorkspaceMenuTest& t) {
             t.plots_->plotNames_ = QStringList{"P1", "P2"};
             return t.tiled_->getFocusTile();
         },
         {"Model=Model #model", "-", head, open, "-", "Plots #plot [P1=Plot P1, P2=Plot P2]"}},
        {"a set page with a data file",
         [](WorkspaceMenuTest& t) {
             t.editor_->getDataFileNames()->addFile("/d/run.dat");
             t.carver_->sets_ = QStringList{"J1", "ZzCarverSets page"};
             return t.tile(new TypedPage("ZzCarverSets page", 72));
         },
         {"Model=Model #model", "-", head, open, "-", "Data Files #data [run.dat=Edit /d/run.dat]",
          "-", "J1=ZzCarverSetsJ1", "ZzCarverSets page=ZzCarverSetsZzCarverSets page #exists"}},
        {"the Model pane shown, recent entries and saved states",
         [](WorkspaceMenuTest& t) {
             t.tile(new TypedPage("Model", 5));
             t.plots_->plotNames_ = QStringList{"P1"};
             t.window_->getWorkspaceDelegate()->addMagicToMRU("Plot P9"); // deleted: culled
             t.window_->getWorkspaceDelegate()->addMagicToMRU("Plot P1");
             kelvor::FileListModel_SavedStates& saves = t.terminal_->getMutableSaveFileList();
             saves.addFile("/s/a.sav");
             saves.addFile("/s/b.sav");
             // Marks this file as the open one of the two, which is where the "#exists" behind
             // b.sav in the expected menu comes from.
             saves.openFile("/s/b.sav");
             return t.tiled_->getFocusTile();
         },
         // The Restore sub-menu shows the open save-file icon.
         {"Model=Model #model open", "-", head, open, "Recent [P1=Plot P1 #plot]", "-",
          "Restore #restore [a.sav=Restore /s/a.sav, b.sav=Restore /s/b.sav #exists]", "-",
          "Plots #plot [P1=Plot P1]"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share the modules, so each starts by emptying what the one before it filled in.
        plots_->plotNames_.clear();
        editor_->getDataFileNames()->clear();
        cutter_->sets_.clear();
        carver_->sets_.clear();
        terminal_->getMutableSaveFileList().clear();
        // The reset's removed tiles enter the recent list: emptied after it.
        window_->resetProject(false);
        window_->getWorkspaceDelegate()->reset();
        // Called after the reset, since it adds tiles and recent entries that the reset would take
        // away again.
        QWidget* current = c.build(*this);
        EXPECT_EQ(menuFor(current), c.expected);
    }
    // No pane action named for the Model pane: the entry is missing; Ctrl+1 is never it.
    model_->setShortcut(QKeySequence(int(Qt::CTRL) | int(Qt::Key_1)));
    EXPECT_EQ(menu().value(0), QStringLiteral("(none)"));
}

TEST_F(WorkspaceMenuTest, UnsavedDataFilesAreMarked)
{
    const QString path = touch("run.dat");
    EditorPage* page = editor_->prepare(path);
    ASSERT_TRUE(page);
    editor_->getDataFileNames()->addFile(path);
    // Real key presses go through the editor, so the modified flag is set the way it is when
    // someone types.
    QTest::keyClicks(page->textEdit(), QStringLiteral("zz"));
    // Makes sure the page counts as modified before the menu is read; otherwise a missing star
    // would not show where the fault lies.
    ASSERT_TRUE(editor_->isPageModified(path));
    window_->getWorkspaceDelegate()->addMagicToMRU("Edit " + path);
    const QStringList items = menu();
    // The star is put before the shown name only. The payload keeps the plain path, so picking the
    // entry still finds the file.
    EXPECT_TRUE(items.contains("Recent [*run.dat=Edit " + path + " #data]"))
        << items.join('\n').toStdString();
    EXPECT_TRUE(items.contains("Data Files #data [*run.dat=Edit " + path + "]"))
        << items.join('\n').toStdString();
}

// Picks entries from a real tile menu and checks what happens to the tile, the recent list and the
// modules, from plain actions to contents that are placed.
TEST_F(WorkspaceMenuTest, PickedItemsActOrBringTheirContentBack)
{
    terminal_->getMutablePlotsList().addFile(QStringLiteral("P1"));
    // The file itself is not created; its path is enough. It lies below the current directory, so
    // the command shows it as "s/a.sav".
    const QString save = QFileInfo(dir_.filePath("s/a.sav")).absoluteFilePath();
    terminal_->getMutableSaveFileList().addFile(save);
    plots_->plotNames_ = QStringList{"P1", "P2"};
    QWidget* tile = tiled_->getFocusTile();
    // Actions: they leave the tile as it was.
    pick(QStringLiteral("Restore ") + save);
    EXPECT_EQ(commands(), QStringList{"model restore \"s/a.sav\""});
    pick(QStringLiteral("Open_dotdotdot"));
    EXPECT_EQ(window_->fileOpenItems_, 1);
    // Lets the naming of the new plot end in a cancel. The naming is counted, but the tile and the
    // number of tiles stay as they were.
    plots_->cancel_ = true;
    pick(QStringLiteral("New_Plot"));
    EXPECT_EQ(plots_->namings_, 1);
    EXPECT_EQ(tiled_->getFocusTile(), tile);
    EXPECT_EQ(tiled_->countTiles(), 1);
    // A plot that cannot be brought back: the tile stays and so does the recent entry.
    WorkspaceDelegate* delegate = window_->getWorkspaceDelegate();
    // P2 is a known plot, but no hidden page is stored for it, so picking it has nothing to put
    // into the tile. Its entry must survive the failed attempt.
    delegate->addMagicToMRU(QStringLiteral("Plot P2"));
    pick(QStringLiteral("Plot P2"));
    EXPECT_EQ(tiled_->getFocusTile(), tile);
    EXPECT_EQ(mru(), QStringList{"Plot P2"});
    // A hidden plot comes back into the tile, its entry Opened, out of the recent list.
    auto* hidden = new PlotPage(QStringLiteral("P1"), true);
    kelvor::KelvorDockWidget* hiddenDock = dock(hidden);
    // The plot module looks here for the page to bring back; the dock exists already but is in no
    // tile.
    plots_->hiddenPages_.insert(QStringLiteral("P1"), hidden);
    delegate->addMagicToMRU(QStringLiteral("Plot P1"));
    pick(QStringLiteral("Plot P1"));
    EXPECT_EQ(tiled_->getFocusTile(), hiddenDock);
    EXPECT_TRUE(hiddenDock->inTiledViewer());
    kelvor::FileListModel_Plots& plotList = terminal_->getMutablePlotsList();
    // The row was added at the start of the test so that its state can be read here.
    EXPECT_EQ(plotList.getState(plotList.findRow(QStringLiteral("P1"))), FileData::Opened);
    EXPECT_EQ(mru(), QStringList{"Plot P2"});
    // Shown already: the same dock comes back and nothing is prepared.
    EXPECT_EQ(delegate->getWidgetFromMenuItem(QStringLiteral("Plot P1")), hiddenDock);
    // The Model pane's action: prepared and placed.
    ASSERT_EQ(tiled_->addPlaceholderToFocusTile(TiledViewer::right), TiledViewer::success);
    pick(QStringLiteral("Model"));
    // The dock did not exist before the pick, so finding it shows that the action was prepared
    // first.
    ASSERT_TRUE(model_->dock_);
    EXPECT_EQ(tiled_->getFocusTile(), model_->dock_.data());
    // A new set: the module's page is placed.
    carver_->answer_ = QStringLiteral("J2");
    ASSERT_EQ(tiled_->addPlaceholderToFocusTile(TiledViewer::right), TiledViewer::success);
    pick(QStringLiteral("New ZzCarverSets"));
    ASSERT_EQ(carver_->pages_.size(), 1);
    // The page comes from the carver module, whose New entry was picked; its dock has taken the
    // focus tile.
    EXPECT_EQ(tiled_->getFocusTile(), carver_->pages_[0]->getKelvorDock());
    // Unknown payloads change nothing.
    EXPECT_EQ(delegate->getWidgetFromMenuItem(QStringLiteral("Nothing at all")), nullptr);
    // The new set may have brought up its note, which is closed here; TearDown deletes what is
    // left of it.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<SetWarningDialog*>(w))
            w->close();
}

// Editor and Model tiles carry the names a restored layout looks for: saved with the project,
// the layout comes back with each file in its own tile, the Model pane in its tile and the
// focus where it was.
TEST_F(WorkspaceMenuTest, ARestoredLayoutRefillsEditorAndModelTiles)
{
    const QString run = touch("run.dat");
    // A name with two dots, to show that only the last ending is cut off: the tile is called
    // "Editor_b.v2" and not "Editor_b".
    const QString dotted = touch("b.v2.dat");
    editor_->getDataFileNames()->addFile(run);
    editor_->getDataFileNames()->addFile(dotted);
    // Model | (run.dat above b.v2.dat), the focus on run.dat.
    pick(QStringLiteral("Model"));
    ASSERT_EQ(tiled_->addPlaceholderToFocusTile(TiledViewer::right), TiledViewer::success);
    pick(QStringLiteral("Edit ") + run);
    ASSERT_EQ(tiled_->addPlaceholderToFocusTile(TiledViewer::bottom), TiledViewer::success);
    pick(QStringLiteral("Edit ") + dotted);
    WorkspaceDelegate* delegate = window_->getWorkspaceDelegate();
    kelvor::KelvorDockWidget* runDock = delegate->findEditorInWorkspace(run);
    // Both docks have to be found before the layout is worth saving, and the next line uses the
    // first of them.
    ASSERT_TRUE(runDock && model_->dock_);
    tiled_->setFocusTile(runDock);
    QCoreApplication::processEvents();
    EXPECT_EQ(tiles(), (QStringList{"Model_Model", "Editor_run", "Editor_b.v2"}));
    // The object name drops the ending, so the dock carries it as a property of its own.
    EXPECT_EQ(runDock->property("extension").toString(), QStringLiteral("dat"));

    const QString file = dir_.filePath(QStringLiteral("layout.prj"));
    // An empty text means the project was saved; anything else would be the error shown by the
    // failed comparison.
    ASSERT_EQ(window_->saveProject(file, false), QString());
    window_->resetProject(false);
    ASSERT_EQ(tiled_->countTiles(), 1);
    // Tiles removed by the reset enter the recent list. It is emptied here so that the last check
    // speaks for the restore alone.
    delegate->reset();
    ASSERT_TRUE(window_->restoreProject(file, false, QString()));
    QCoreApplication::processEvents();
    EXPECT_EQ(tiles(), (QStringList{"Model_Model", "Editor_run", "Editor_b.v2"}));
    EXPECT_TRUE(model_->dock_ && tiled_->isaTrackedWidget(*model_->dock_));
    // The editor is looked up again and runDock is not used after the reset, since the restored
    // layout may hold a different dock for the same file.
    ASSERT_TRUE(delegate->findEditorInWorkspace(run));
    EXPECT_TRUE(delegate->findEditorInWorkspace(dotted));
    EXPECT_EQ(window_->focusTile(), delegate->findEditorInWorkspace(run));
    // Contents that the restore puts into their tiles leave no trace in the recent list.
    EXPECT_TRUE(delegate->mru().empty());
}

} // namespace
