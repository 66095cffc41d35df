// The main window's GUI modules, offscreen, in the test main window: registration and
// initialisation order, the module list's name order, the layout preset, the project file list,
// the layout-area docks and the Pane menu.
#include "guilib/src/kelvormainwindow.h"

#include "guihost/src/stubmodules.h"
#include "guihost/src/testmainwindow.h"

#include "guilib/src/kelvorapplication.h"
#include "viewgrund/tests/suiteapplication.h"
#include "viewgrund/src/guimodule.h"
#include "viewgrund/src/kelvordockwidget.h"
#include "viewgrund/src/paneaction.h"

#include <QtWidgets/QAction>
#include <QtWidgets/QMenu>

#include <gtest/gtest.h>

#include <string>

using namespace kelvorxd;
using namespace kelvorxd::test;
using kelvor::FileData;
using kelvor::FileDataList;

namespace {

// Puts a test main window through module registration, project file listing, page docking and Pane
// menu filling, and checks what the window and the module list report after each. The application
// is started once for the suite, while every test gets a fresh window. The module list is reached
// through a global instance that the window makes and takes away with it, so a test can rely on
// starting without one only if the window before it is gone.
class ModuleWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { suite_.start("modulewindow_test"); }
    static void TearDownTestSuite() { suite_.stop(); }
    void SetUp() override { window_ = new TestMainWindow; }
    // The pointer may be null here, as the registration test deletes its window itself. No event
    // loop runs between tests, so deletions put off with deleteLater have to be flushed by hand or
    // they would reach into the next test.
    void TearDown() override
    {
        delete window_;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    static FileData entry(const QString& path, const QString& type, FileData::State state)
    {
        FileData d;
        d.name_ = path;
        d.type_ = type;
        d.state_ = state;
        return d;
    }
    // "key|type|state" of each entry, in iteration order, joined by "; ".
    static std::string rows(const FileDataList& list)
    {
        QStringList out;
        // The key is printed, not name_, and the state appears as its number: the cases below pair
        // Opened with 1, Closed with 2, Modified with 3 and Missing with 4.
        for (auto it = list.cbegin(); it != list.cend(); ++it)
            out << QStringLiteral("%1|%2|%3")
                       .arg(it.key(), it.value().type_)
                       .arg(it.value().state_);
        return out.join(QStringLiteral("; ")).toStdString();
    }

    static inline guitest::SuiteApplication<KelvorApplication> suite_;
    TestMainWindow* window_ = nullptr;
};

TEST_F(ModuleWindowTest, ModulesKeepRegistrationOrderAndListByName)
{
    // Holds only while no earlier window is alive, since the list is shared by the whole process.
    ASSERT_EQ(kelvor::GuiModuleList::instance(), nullptr);
    QStringList calls;
    auto* terminal = new TestGuiModule(QStringLiteral("Terminal"), &calls);
    auto* editor = new TestGuiModule(QStringLiteral("Editor"), &calls);
    auto* gone = new TestGuiModule(QStringLiteral("Gone"), &calls);
    window_->registerModule(terminal);
    window_->registerModule(editor);
    window_->registerModule(gone);
    // A null module must leave no trace: neither the names nor the modules compared below have an
    // entry for it.
    window_->registerModule(nullptr);
    kelvor::GuiModuleList* list = kelvor::GuiModuleList::instance();
    ASSERT_NE(list, nullptr);
    list->add(QStringLiteral("Reserved"), nullptr);
    // Deleting a registered module directly empties its entry but keeps its name, which is why
    // "Gone-" is expected in the iteration while both module lists leave it out.
    delete gone;

    // The list iterates by name and holds the empty entries; only live modules are handed out.
    QStringList names;
    for (const auto& [name, module] : *list)
        names << name +
                     (module ? QStringLiteral("=") + module->getPluginName() : QStringLiteral("-"));
    EXPECT_EQ(names, (QStringList{"Editor=Editor", "Gone-", "Reserved-", "Terminal=Terminal"}));
    // Terminal was registered first, yet Editor comes first here, because this list is ordered by
    // name.
    EXPECT_EQ(list->modules(), (QList<kelvor::GuiModule*>{editor, terminal}));

    // The window works in registration order and skips the module that went.
    EXPECT_EQ(window_->getModules(), (QList<kelvor::GuiModule*>{terminal, editor}));
    window_->initializeModules();
    window_->setLayout(kelvor::WidePresetLayout);
    // Both modules are initialized before either is given the layout, and the preset reaches them
    // as the number 3.
    EXPECT_EQ(calls, (QStringList{"Terminal initialize", "Editor initialize", "Terminal layout 3",
                                  "Editor layout 3"}));
    EXPECT_EQ(terminal->mainWindow_, window_);
    // The window is the module's Qt parent and so deletes it, which is why the test never deletes
    // terminal or editor.
    EXPECT_EQ(editor->parent(), window_);

    // The list the window made goes with it.
    delete window_;
    // Cleared so that TearDown does not delete the window a second time.
    window_ = nullptr;
    EXPECT_EQ(kelvor::GuiModuleList::instance(), nullptr);
}

TEST_F(ModuleWindowTest, ProjectFileListStartsWithTheProjectFile)
{
    const QString prj = QStringLiteral("/p/a.prj");
    FileDataList editorFiles;
    editorFiles.insert(QStringLiteral("/d/b.dat"), entry("/d/b.dat", "Edit", FileData::Modified));
    FileDataList terminalFiles;
    terminalFiles.insert(QStringLiteral("/d/s.sav"), entry("/d/s.sav", "Save", FileData::Closed));
    // The same paths as the project file, from both modules.
    FileDataList editorShared;
    editorShared.insert(prj, entry(prj, "Edit", FileData::Opened));
    FileDataList terminalShared;
    terminalShared.insert(prj, entry(prj, "Save", FileData::Missing));

    struct Case {
        const char* what;
        QString path;
        FileDataList editor, terminal;
        QStringList expected;
    };
    // The project file's own row has state 2 while the path is empty and 1 once a path is set. In
    // the last case three rows share one key, so the list has to keep duplicates and not let a
    // later owner replace an earlier one.
    const Case cases[] = {
        {"no project path, no modules", QString(), {}, {}, {"|ProjectFile|2"}},
        {"a project path", prj, {}, {}, {"/p/a.prj|ProjectFile|1"}},
        {"modules' files follow",
         QString(),
         editorFiles,
         terminalFiles,
         {"|ProjectFile|2", "/d/b.dat|Edit|3", "/d/s.sav|Save|2"}},
        {"one path from several owners keeps the order",
         prj,
         editorShared,
         terminalShared,
         {"/p/a.prj|ProjectFile|1", "/p/a.prj|Edit|1", "/p/a.prj|Save|4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Registered modules stay with their window, so each case needs a new one. The old window
        // goes first, because its module list has to be gone before the next window makes its own.
        delete window_;
        window_ = new TestMainWindow;
        QStringList calls;
        // Registered in module order, which is not name order.
        window_->registerModule(new TestGuiModule(QStringLiteral("Editor"), &calls, c.editor));
        // "Alpha" sorts before "Editor", so gathering the files by name would put
        // "/p/a.prj|Save|4" ahead of "/p/a.prj|Edit|1" and the last case would fail.
        window_->registerModule(new TestGuiModule(QStringLiteral("Alpha"), &calls, c.terminal));
        window_->setProjectPath(c.path);
        EXPECT_EQ(rows(window_->getProjectFileList()),
                  c.expected.join(QStringLiteral("; ")).toStdString());
        // The rows show only keys, so the first entry's name_ is checked apart; it has to be the
        // project path even when that is empty.
        const FileDataList list = window_->getProjectFileList();
        EXPECT_EQ(list.cbegin().value().name_, c.path);
    }
}

TEST_F(ModuleWindowTest, LayoutAreaDocksAreTheConsoleTabsAndTheWorkspace)
{
    EXPECT_EQ(window_->getLayoutAreaDockWidget(kelvor::ConsoleLayoutArea), nullptr);
    EXPECT_EQ(window_->getLayoutAreaDockWidget(kelvor::MainLayoutArea), nullptr);
    auto* console = new TestConsolePage(QStringLiteral("Console"), QStringLiteral("Console"));
    auto* tile = new TestTilePage(QStringLiteral("Doc"));
    window_->addPage(console);
    // The console page goes in first to show that its dock is not handed out for the main area as
    // well.
    EXPECT_EQ(window_->getLayoutAreaDockWidget(kelvor::MainLayoutArea), nullptr);
    window_->addPage(tile);
    EXPECT_EQ(window_->getLayoutAreaDockWidget(kelvor::ConsoleLayoutArea), console->getDock());
    EXPECT_EQ(window_->getLayoutAreaDockWidget(kelvor::MainLayoutArea), tile->getDock());
}

TEST_F(ModuleWindowTest, PaneMenuListsThePaneActions)
{
    QMenu* menu = window_->getPaneMenu();
    ASSERT_NE(menu, nullptr);
    // A menu without entries is not in the menu bar (nothing fills Documents).
    EXPECT_FALSE(menu->menuAction()->isVisible());
    EXPECT_FALSE(window_->getDocumentsMenu()->menuAction()->isVisible());
    TestTilePage* made = nullptr;
    // The function runs when the action is triggered, not when it is made, so the local it
    // captures stays null until the menu entry is chosen.
    auto* model = new kelvor::CreatePaneAction(
        QStringLiteral("Model"),
        [&made]() { return made = new TestTilePage(QStringLiteral("Model")); }, window_, window_);
    // This action has no function to make a page; it is there for its place in the menu and is not
    // triggered.
    auto* project =
        new kelvor::CreatePaneAction(QStringLiteral("Project"), nullptr, window_, window_);
    EXPECT_TRUE(menu->menuAction()->isVisible());
    // The menu bar entry is already visible once the actions exist, but the menu's own entries are
    // compared after this signal, which is sent by hand because the menu is not really opened.
    Q_EMIT menu->aboutToShow();
    EXPECT_EQ(menu->actions(), (QList<QAction*>{model, project}));

    // Chosen from the menu, the action docks its page and raises it.
    menu->actions().first()->trigger();
    ASSERT_NE(made, nullptr);
    ASSERT_NE(model->getDock(), nullptr);
    EXPECT_EQ(model->getDock()->parent(), window_);
    EXPECT_FALSE(model->getDock()->isHidden());

    // An action that goes leaves the menu; refilling it keeps the others alive.
    delete project;
    window_->updateAllMenus();
    EXPECT_EQ(menu->actions(), QList<QAction*>{model});
    EXPECT_EQ(kelvor::PaneAction::getList(), QList<kelvor::PaneAction*>{model});
    delete model;
    EXPECT_FALSE(menu->menuAction()->isVisible());
}

} // namespace
