// The plot module, offscreen, over real plot pages in the test main window with the tiled
// workspace: the ID and name rules, creation and its refusals (nothing changed by a refusal),
// the naming dialog, lookups, hidden plots, the modified flag, plot files, reset and hiding
// every plot, the main window's plot requests, and movie frames against a cycle notice raised
// by the test.
#include "guilib/src/plotmodule.h"

#include "guihost/src/plotwindow.h"
#include "guilib/src/globalplotpageproperties.h"
#include "guilib/src/kelvorapplication.h"
#include "guilib/src/plotoptionstabs.h"
#include "guilib/src/plotdisplay.h"
#include "guilib/src/plotpage.h"
#include "guilib/src/plotpageproperties.h"
#include "guilib/src/renameplotdialog.h"
#include "guilib/src/terminalmodule.h"
#include "guilib/src/tiledviewer.h"
#include "guilib/src/workspacedelegate.h"
#include "base/src/baseexception.h"
#include "base/tests/errorof.h"
#include "guiengine/src/listen.h"
#include "viewgrund/src/filelistmodel.h"
#include "viewgrund/src/kelvordockwidget.h"
#include "viewgrund/src/optionsdialog.h"
#include "viewgrund/tests/suiteapplication.h"

#include "guilib/tests/boxanswers.h"
#include "guilib/tests/menuaction.h"
#include "guilib/tests/qstringprint.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>

// A namespace of its own: the test sources of this folder are compiled together, and others
// have stand-ins of these names.
namespace plotmodule_test {

using namespace kelvorxd;
using kelvorxd::PlotModule;
using kelvorxd::PlotPage;
using kelvorxd::test::TestMainWindow;

// The message of what f throws; empty when it throws nothing.
QString plotErrorOf(const std::function<void()>& f)
{
    return QString::fromStdString(kelvor::test::errorOf<Exception>(f));
}

class PlotModuleTest : public ::testing::Test {
public:
    static void SetUpTestSuite() { suite_.start("plotmodule_test"); }
    static void TearDownTestSuite() { suite_.stop(); }
    void SetUp() override { start(); }
    void TearDown() override { stop(); }

    void start()
    {
        world_ = std::make_unique<kelvorxd::test::PlotWindow>();
        window_ = world_->window.get();
        terminal_ = world_->terminal;
        module_ = world_->module;
    }
    void stop()
    {
        PlotModule::nameDialogRunner_ = nullptr;
        PlotModule::movieFrameWriter_ = nullptr;
        world_.reset();
    }
    // A fresh window and modules: no plots, the numbering from 1.
    void restart()
    {
        stop();
        start();
    }

    // A page in a dock that is not shown (create alone).
    PlotPage* make(const QString& name = {}, quint32 id = 0)
    {
        return module_->create(id, name, false, true);
    }
    // A page shown in the workspace's focus tile.
    PlotPage* show(const QString& name = {}, quint32 id = 0)
    {
        PlotPage* page = module_->createAndPushToMainWindow(id, name, false, true);
        QCoreApplication::processEvents();
        return page;
    }
    bool inWorkspace(const QString& name) const
    {
        return window_->getWorkspaceDelegate()->findPlotInWorkspace(name) != nullptr;
    }
    bool hidden(const QString& name) const { return module_->doesHiddenPlotExist(name, 0); }
    kelvor::FileListModel_Plots& list() const { return terminal_->getMutablePlotsList(); }
    kelvor::FileData::State listState(const QString& name) const
    {
        const int row = list().findRow(name);
        return row < 0 ? kelvor::FileData::None : list().getState(row);
    }
    // The tables and counters a refused operation must leave as they were.
    struct State {
        int count;
        quint32 maxID;
        int docks;
        QStringList listed;
        bool operator==(const State&) const = default;
    };
    State state() const
    {
        return {module_->count(), module_->maxID(), int(kelvor::KelvorDockWidget::all().size()),
                list().getNames()};
    }

    static inline guitest::SuiteApplication<KelvorApplication> suite_;
    std::unique_ptr<kelvorxd::test::PlotWindow> world_;
    TestMainWindow* window_ = nullptr;
    QPointer<TerminalModule> terminal_;
    QPointer<PlotModule> module_;
};

// --- IDs and names

TEST_F(PlotModuleTest, UniqueIDs)
{
    // Pages 1 and 2 are open (the highest ID 2); the table is bent so that page 1 asks with
    // its ID in each situation.
    const struct {
        const char* situation;
        std::function<PlotPage*(PlotModuleTest&, PlotPage* one, PlotPage* two)> arrange;
        quint32 id;
        quint32 maxAfter;
    } cases[] = {
        {"its own registered ID", [](auto&, PlotPage* one, auto*) { return one; }, 1, 2},
        {"a free requested ID",
         [](PlotModuleTest& t, PlotPage* one, auto*) {
             t.module_->getIDMap().remove(1);
             return one;
         },
         1, 2},
        {"an ID another page holds",
         [](PlotModuleTest& t, PlotPage* one, PlotPage* two) {
             t.module_->getIDMap()[1] = two;
             return one;
         },
         3, 3},
        {"a hidden plot's ID",
         [](PlotModuleTest& t, PlotPage* one, auto*) {
             t.module_->onHidePlot(one->getKelvorDock());
             return one;
         },
         3, 3},
        {"ID 0",
         [](PlotModuleTest& t, auto*, auto*) { return t.module_->create(0, {}, false, false); }, 3,
         3},
        {"no page", [](auto&, auto*, auto*) { return nullptr; }, 3, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.situation);
        restart();
        PlotPage* one = make();
        PlotPage* two = make();
        ASSERT_EQ(one->getID(), 1u);
        ASSERT_EQ(two->getID(), 2u);
        ASSERT_EQ(module_->maxID(), 2u);
        PlotPage* asking = c.arrange(*this, one, two);
        EXPECT_EQ(module_->makeUniqueID(asking), c.id);
        EXPECT_EQ(module_->maxID(), c.maxAfter);
        // The bent table goes; the pages then leave it with nothing to remove.
        module_->getIDMap().clear();
    }
}

TEST_F(PlotModuleTest, DefaultNamesFollowTheIDs)
{
    const struct {
        quint32 id;
        const char* name;
    } cases[] = {{1, "Plot01"}, {7, "Plot07"}, {12, "Plot12"}, {123, "Plot123"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        PlotPage* page = make({}, c.id);
        EXPECT_EQ(page->getID(), c.id);
        EXPECT_EQ(page->getTabName(), QString::fromUtf8(c.name));
        EXPECT_EQ(module_->getByName(QString::fromUtf8(c.name)), page);
    }
    // An ID that another page holds names by the next ID above the highest.
    PlotPage* seven = module_->getByID(7);
    PlotPage* other = make(QStringLiteral("Other"));
    module_->getIDMap()[other->getID()] = seven;
    EXPECT_EQ(module_->makeUniqueName(other), QStringLiteral("Plot125"));
    module_->getIDMap()[other->getID()] = other;
}

TEST_F(PlotModuleTest, ANamedPlotTakesAnIDAndItsDefaultNameIsNotGivenTwice)
{
    PlotPage* named = make(QStringLiteral("Plot02"));
    EXPECT_EQ(named->getID(), 1u);
    PlotPage* next = make();
    EXPECT_EQ(next->getID(), 2u);
    // "Plot02" is taken by the named plot: the default name moves on.
    EXPECT_EQ(next->getTabName(), QStringLiteral("Plot03"));
    EXPECT_EQ(module_->getNameMap().size(), 2);
}

// --- Creation

TEST_F(PlotModuleTest, CreateRefusesClashesAndChangesNothing)
{
    make(QStringLiteral("Stress"));
    make(QStringLiteral("Plot05"));
    make(QStringLiteral("Plot05_Copy"));
    PlotPage* gone = make(QStringLiteral("Gone"));
    module_->onHidePlot(gone->getKelvorDock());
    const struct {
        quint32 id;
        const char* name;
        const char* error;
    } cases[] = {
        {0, "STRESS", "A plot with name STRESS already exists!"},
        {0, "gONE", "A plot with name gONE already exists!"},
        {2, "New", "A plot with id 2 already exists!"},
        {0, "say \"hi\"", "The plot name say \"hi\" cannot hold a double quote."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const State before = state();
        EXPECT_EQ(plotErrorOf([&]() { module_->create(c.id, QString::fromUtf8(c.name), false, true); }),
                  QString::fromUtf8(c.error));
        EXPECT_EQ(state(), before);
    }
    // With mustSucceed a taken name gets "_Copy" until it is free.
    EXPECT_EQ(module_->create(0, QStringLiteral("plot05"), true, true)->getTabName(),
              QStringLiteral("plot05_Copy_Copy"));
    EXPECT_EQ(module_->create(0, QStringLiteral("Fresh"), true, true)->getTabName(),
              QStringLiteral("Fresh"));
}

TEST_F(PlotModuleTest, CreateEntersTheNameIntoTheProjectList)
{
    PlotPage* page = show(QStringLiteral("Stress"));
    EXPECT_EQ(listState(QStringLiteral("Stress")), kelvor::FileData::Opened);
    EXPECT_TRUE(inWorkspace(QStringLiteral("Stress")));
    EXPECT_TRUE(page->getKelvorDock()->getTitle().startsWith(QStringLiteral("Plot")));
    // A page that another one replaces in its tile is hidden, not destroyed.
    QPointer<PlotPage> first = page;
    show(QStringLiteral("Displacement"));
    ASSERT_TRUE(first);
    EXPECT_FALSE(inWorkspace(QStringLiteral("Stress")));
    EXPECT_TRUE(hidden(QStringLiteral("Stress")));
    EXPECT_EQ(listState(QStringLiteral("Stress")), kelvor::FileData::Closed);
    EXPECT_EQ(module_->count(), 1);
}

TEST_F(PlotModuleTest, CreateAndNameAsksUntilTheNameIsFree)
{
    show(QStringLiteral("Taken"));
    struct Answer {
        std::optional<QString> text; // none: Cancel
    };
    QList<Answer> answers;
    QStringList proposals, titles;
    PlotModule::nameDialogRunner_ = [&](RenamePlotDialog& dialog) {
        proposals << dialog.findChild<QLineEdit*>()->text();
        titles << dialog.windowTitle();
        const Answer a = answers.isEmpty() ? Answer{} : answers.takeFirst();
        if (!a.text)
            return int(QDialog::Rejected);
        dialog.findChild<QLineEdit*>()->setText(*a.text);
        dialog.accept();
        return dialog.result();
    };
    // A taken name (in any case) asks again with the default proposal, not the typed text.
    answers = {{QStringLiteral("TAKEN")}, {QStringLiteral("Mine")}};
    PlotPage* page = module_->createAndName();
    QCoreApplication::processEvents();
    ASSERT_TRUE(page);
    EXPECT_EQ(proposals, (QStringList{"Plot02", "Plot02"}));
    EXPECT_EQ(titles, (QStringList{"Create new plot", "Create new plot"}));
    EXPECT_EQ(page->getTabName(), QStringLiteral("Mine"));
    EXPECT_EQ(page->getID(), 2u);
    EXPECT_TRUE(inWorkspace(QStringLiteral("Mine")));
    EXPECT_EQ(listState(QStringLiteral("Mine")), kelvor::FileData::Opened);
    // Cancel creates nothing.
    proposals.clear();
    answers = {{}};
    const State before = state();
    QString name = QStringLiteral("unchanged");
    EXPECT_FALSE(module_->createAndName(&name));
    EXPECT_TRUE(name.isEmpty());
    EXPECT_EQ(proposals, QStringList{"Plot03"});
    EXPECT_EQ(state(), before);
}

// --- Lookups

TEST_F(PlotModuleTest, LookupsWithoutPages)
{
    EXPECT_EQ(plotErrorOf([]() { PlotModule::lastActive(); }),
              QStringLiteral("No lastActive in PlotModule"));
    EXPECT_EQ(module_->count(), 0);
    EXPECT_EQ(module_->getByIndex(0), nullptr);
    EXPECT_EQ(module_->getByName(QStringLiteral("Plot01")), nullptr);
    EXPECT_FALSE(module_->exists(QStringLiteral("Plot01")));
    // The command target is made on demand, shown and listed, and then stays the target.
    PlotPage* target = module_->currentCommandTarget();
    QCoreApplication::processEvents();
    ASSERT_TRUE(target);
    EXPECT_EQ(target->getTabName(), QStringLiteral("Plot01"));
    EXPECT_TRUE(inWorkspace(QStringLiteral("Plot01")));
    EXPECT_EQ(listState(QStringLiteral("Plot01")), kelvor::FileData::Opened);
    EXPECT_EQ(module_->currentCommandTarget(), target);
    EXPECT_EQ(module_->count(), 1);
}

TEST_F(PlotModuleTest, LookupsByIndexAndNameAndHiddenPlotsComeBack)
{
    PlotPage* a = show(QStringLiteral("Alpha"));
    PlotPage* b = make(QStringLiteral("Beta"));
    EXPECT_EQ(module_->count(), 2);
    QList<PlotPage*> byIndex{module_->getByIndex(0), module_->getByIndex(1)};
    EXPECT_TRUE(byIndex.contains(a) && byIndex.contains(b));
    for (int past : {-1, 2, 100})
        EXPECT_EQ(module_->getByIndex(past), nullptr) << past;
    EXPECT_EQ(module_->getByName(QStringLiteral("aLPHA")), a);
    // The last active page and its display.
    b->setActive(true);
    EXPECT_EQ(PlotModule::lastActive(), b);
    EXPECT_EQ(module_->lastActiveDisplay(), static_cast<Display*>(b->getDisplay()));
    // Hidden: out of the tables, its name and ID still held; a lookup by name shows it again.
    window_->onHide(a->getKelvorDock());
    QCoreApplication::processEvents();
    EXPECT_EQ(module_->count(), 1);
    EXPECT_TRUE(module_->exists(QStringLiteral("ALPHA")));
    EXPECT_TRUE(module_->doesHiddenPlotExist(QString(), a->getID()));
    EXPECT_EQ(module_->getByName(QStringLiteral("alpha")), a);
    QCoreApplication::processEvents();
    EXPECT_EQ(module_->count(), 2);
    EXPECT_TRUE(inWorkspace(QStringLiteral("Alpha")));
    EXPECT_FALSE(hidden(QStringLiteral("Alpha")));
    EXPECT_EQ(listState(QStringLiteral("Alpha")), kelvor::FileData::Opened);
}

// --- The main window's plot requests

TEST_F(PlotModuleTest, TheMainWindowHidesShowsAndDestroysPlotsByName)
{
    show(QStringLiteral("Alpha"));
    EXPECT_EQ(plotErrorOf([&]() { window_->onHidePlot(QStringLiteral("Nothing")); }),
              QStringLiteral("The plot Nothing does not exist in onHidePlot."));
    window_->onHidePlot(QStringLiteral("Alpha"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(hidden(QStringLiteral("Alpha")));
    EXPECT_EQ(plotErrorOf([&]() { window_->onHidePlot(QStringLiteral("Alpha")); }),
              QStringLiteral("A plot with name Alpha has already been hidden"));
    window_->onShowPlot(QStringLiteral("Alpha"), 0);
    QCoreApplication::processEvents();
    EXPECT_TRUE(inWorkspace(QStringLiteral("Alpha")));
    EXPECT_EQ(plotErrorOf([&]() { window_->onShowPlot(QStringLiteral("Nothing"), 0); }),
              QStringLiteral("Plot is neither open nor hidden"));
    // Destroying: the tile goes, the hidden plot is forgotten, its name is free again and its
    // ID stays reserved.
    const quint32 id = module_->getByName(QStringLiteral("Alpha"))->getID();
    window_->onDestroyPlot(QStringLiteral("Alpha"));
    QCoreApplication::processEvents();
    EXPECT_FALSE(module_->exists(QStringLiteral("Alpha")));
    EXPECT_TRUE(module_->doesHiddenPlotExist(QString(), id));
    EXPECT_EQ(make(QStringLiteral("Alpha"))->getTabName(), QStringLiteral("Alpha"));
}

TEST_F(PlotModuleTest, TheTileMenusReachTheModule)
{
    QStringList proposals;
    PlotModule::nameDialogRunner_ = [&](RenamePlotDialog& dialog) {
        auto* field = dialog.findChild<QLineEdit*>();
        proposals << field->text();
        field->setText(QStringLiteral("Mine"));
        dialog.accept();
        return dialog.result();
    };
    QSignalSpy created(window_, &KelvorMainWindow::kelvorMainCreatedPlotAndOpen);
    QSignalSpy opened(window_, &KelvorMainWindow::kelvorMainOpenedPlot);
    TiledViewer* viewer = window_->getTiledViewer();
    // The focus tile's document selector, as the user picks from it.
    const auto pick = [&](const QString& payload) {
        std::unique_ptr<QMenu> menu(viewer->selectorMenuForWidget(*viewer->getFocusTile()));
        QAction* action = kelvorxd::test::findMenuAction(menu.get(), payload);
        ASSERT_TRUE(action) << payload.toStdString();
        action->trigger();
        QCoreApplication::processEvents();
    };
    // "New" > "Plot": the naming dialog with the next default name, then the plot in the tile.
    make(QStringLiteral("Other"));
    pick(QStringLiteral("New_Plot"));
    EXPECT_EQ(proposals, QStringList{"Plot02"});
    EXPECT_TRUE(inWorkspace(QStringLiteral("Mine")));
    ASSERT_EQ(created.size(), 1);
    EXPECT_EQ(created[0][0].toString(), QStringLiteral("Mine"));
    // The "Plots" entry of a hidden plot brings it back into the tile.
    window_->onHide(module_->getByName(QStringLiteral("Mine"))->getKelvorDock());
    QCoreApplication::processEvents();
    ASSERT_TRUE(hidden(QStringLiteral("Mine")));
    pick(QStringLiteral("Plot Mine"));
    EXPECT_TRUE(inWorkspace(QStringLiteral("Mine")));
    EXPECT_FALSE(hidden(QStringLiteral("Mine")));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0][0].toString(), QStringLiteral("Mine"));
    EXPECT_EQ(listState(QStringLiteral("Mine")), kelvor::FileData::Opened);
}

// --- Modified flag

TEST_F(PlotModuleTest, TheModifiedFlag)
{
    EXPECT_FALSE(module_->internalModified());
    PlotPage* page = make();
    EXPECT_TRUE(module_->internalModified());
    EXPECT_TRUE(window_->isWindowModified());
    module_->setInternalModified(false);
    EXPECT_FALSE(module_->internalModified());
    // A page that goes marks the module.
    module_->destroyPage(page);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(module_->count(), 0);
    EXPECT_TRUE(module_->internalModified());
    module_->destroyPage(static_cast<PlotPage*>(nullptr));
    module_->destroyPage(QStringLiteral("Nothing"));
}

// --- Plot files

TEST_F(PlotModuleTest, OpeningPlotFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString missing = dir.filePath(QStringLiteral("missing.plt"));
    const QString garbage = dir.filePath(QStringLiteral("garbage.plt"));
    QFile file(garbage);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("this is no plot file\n");
    file.close();
    // A missing file does nothing; one the page cannot read leaves no page, dock or list
    // entry (the page reports why).
    kelvorxd::test::BoxCloser boxes;
    const struct {
        QString path;
        int boxes;
    } cases[] = {{missing, 0}, {garbage, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        boxes.texts_.clear();
        const State before = state();
        EXPECT_EQ(plotErrorOf([&]() { module_->open(c.path, false); }), QString());
        QCoreApplication::processEvents();
        EXPECT_EQ(state(), before);
        EXPECT_EQ(boxes.texts_.size(), c.boxes) << boxes.texts_.join("; ").toStdString();
    }
    // A plot written to a file comes back as a new plot of its name, shown and listed.
    const QString good = dir.filePath(QStringLiteral("saved.plt"));
    PlotPage* saved = make(QStringLiteral("Saved"));
    ASSERT_TRUE(saved->saveDisplay(good));
    delete saved->getKelvorDock();
    ASSERT_EQ(module_->count(), 0);
    module_->setInternalModified(false);
    boxes.texts_.clear();
    // Through the open type, as the Open dialog hands it over.
    EXPECT_TRUE(window_->openWith(QStringLiteral("Plot File: Copy into Project"), good, false));
    QCoreApplication::processEvents();
    ASSERT_EQ(module_->count(), 1);
    EXPECT_TRUE(module_->getByName(QStringLiteral("Saved")));
    EXPECT_TRUE(inWorkspace(QStringLiteral("Saved")));
    EXPECT_EQ(listState(QStringLiteral("Saved")), kelvor::FileData::Opened);
    EXPECT_TRUE(module_->internalModified());
    EXPECT_TRUE(boxes.texts_.isEmpty()) << boxes.texts_.join("; ").toStdString();
}

// --- Reset and hiding every plot

TEST_F(PlotModuleTest, ResetHidesEveryPlotAndStartsAfresh)
{
    // Nothing open: at once.
    module_->destroyAll();
    EXPECT_EQ(module_->count(), 0);

    QPointer<PlotPage> tile = show(QStringLiteral("Tile"));
    // A dock that is no workspace tile: the main window's hide does not reach the module.
    QPointer<PlotPage> loose = make(QStringLiteral("Loose"));
    // A page without a dock.
    QPointer<PlotPage> bare = new PlotPage(0, true, nullptr);
    bare->finishConstruction();
    // A page without an ID: in the name table only.
    QPointer<PlotPage> noID = module_->create(0, QStringLiteral("NoID"), false, false);
    ASSERT_EQ(module_->count(), 3);
    ASSERT_EQ(module_->getByName(QStringLiteral("NoID")), noID);
    module_->destroyAll();
    QCoreApplication::processEvents();
    EXPECT_EQ(module_->count(), 0);
    EXPECT_TRUE(module_->getNameMap().isEmpty());
    for (const char* name : {"Tile", "Loose", "NoID"})
        EXPECT_TRUE(hidden(QString::fromUtf8(name))) << name;
    EXPECT_TRUE(tile && loose && bare && noID);

    module_->resetProject(true);
    QCoreApplication::processEvents();
    EXPECT_EQ(module_->maxID(), 0u);
    EXPECT_EQ(module_->count(), 0);
    EXPECT_TRUE(module_->getIDMap().isEmpty());
    EXPECT_TRUE(module_->getNameMap().isEmpty());
    for (const char* name : {"Tile", "Loose", "NoID"})
        EXPECT_FALSE(hidden(QString::fromUtf8(name))) << name;
    EXPECT_FALSE(tile || loose || bare || noID);
    // Numbering starts again.
    EXPECT_EQ(make()->getTabName(), QStringLiteral("Plot01"));
}

// --- Options

TEST_F(PlotModuleTest, TheOptionsTabsApplyTheirCopiesOnlyOnAccept)
{
    PlotPage* a = make(QStringLiteral("A"));
    QPointer<PlotPage> b = make(QStringLiteral("B"));
    GlobalPlotPageProperties* global = GlobalPlotPageProperties::global_;
    PlotPageProperties* defaults = PlotPageProperties::default_;
    global->setMovieInterval(3);
    defaults->setTarget(false);
    for (bool accept : {false, true}) {
        SCOPED_TRACE(accept);
        QStringList names;
        KelvorMainWindow::optionsRunner_ = [&](kelvor::OptionsDialog* dialog) {
            DisplayOptionsTab* display = nullptr;
            MovieOptionsTab* movie = nullptr;
            for (kelvor::OptionsTab* tab : dialog->tabs()) {
                names << tab->getName();
                display = display ? display : qobject_cast<DisplayOptionsTab*>(tab);
                movie = movie ? movie : qobject_cast<MovieOptionsTab*>(tab);
            }
            ASSERT_TRUE(display && movie);
            // The tabs show what is set now, and their edits stay in the tab.
            ASSERT_TRUE(display->viewCopy() && display->globalCopy());
            EXPECT_EQ(movie->interval()->value(), 3);
            ASSERT_EQ(movie->plots()->topLevelItemCount(), 2);
            EXPECT_EQ(movie->plots()->topLevelItem(0)->text(0), QStringLiteral("A"));
            display->viewCopy()->setTarget(true);
            display->globalCopy()->setMovieFilePrefix(QStringLiteral("frame_"));
            movie->interval()->setValue(25);
            movie->plots()->topLevelItem(0)->setCheckState(1, Qt::Checked);
            movie->plots()->topLevelItem(1)->setCheckState(1, Qt::Checked);
            EXPECT_EQ(global->getMovieInterval(), 3);
            EXPECT_FALSE(defaults->getTarget());
            EXPECT_FALSE(a->getProperties()->getMovie());
            // A plot that goes while the dialog is open takes nothing, and costs nothing.
            delete b->getKelvorDock();
            if (accept)
                dialog->accept();
            else
                dialog->reject();
        };
        window_->showOptionsDialog();
        KelvorMainWindow::optionsRunner_ = nullptr;
        EXPECT_TRUE(names.contains(QStringLiteral("Plot Display")) &&
                    names.contains(QStringLiteral("Movies")))
            << names.join(", ").toStdString();
        EXPECT_EQ(global->getMovieInterval(), accept ? 25 : 3);
        EXPECT_EQ(global->getMovieFilePrefix(),
                  accept ? QStringLiteral("frame_") : QStringLiteral("movie_"));
        EXPECT_EQ(defaults->getTarget(), accept);
        EXPECT_EQ(a->getProperties()->getMovie(), accept);
        b = make(QStringLiteral("B"));
        global->setMovieInterval(3);
        global->setMovieFilePrefix(QStringLiteral("movie_"));
        defaults->setTarget(false);
        a->getProperties()->setMovie(false);
    }
}

// --- Movie frames

TEST_F(PlotModuleTest, MovieFramesAtMultiplesOfTheInterval)
{
    std::map<QString, QList<uint64_t>> frames;
    uint64_t step = 0;
    PlotModule::movieFrameWriter_ = [&](PlotPage& page) { frames[page.getTabName()] << step; };
    PlotPage* a = make(QStringLiteral("A"));
    make(QStringLiteral("B"));
    PlotPage* c = make(QStringLiteral("C"));
    PlotPage* d = make(QStringLiteral("D"));
    for (PlotPage* on : {a, c, d})
        on->getProperties()->setMovie(true);
    // A hidden plot writes nothing.
    module_->onHidePlot(d->getKelvorDock());
    const struct {
        int interval;
        std::map<QString, QList<uint64_t>> frames;
    } cases[] = {
        {0, {}},
        {5, {{"A", {5, 10, 15}}, {"C", {5, 10, 15}}}},
        {7, {{"A", {7, 14}}, {"C", {7, 14}}}},
        {1, {{"A", {1, 2}}, {"C", {1, 2}}}},
    };
    for (const auto& cs : cases) {
        SCOPED_TRACE(cs.interval);
        frames.clear();
        GlobalPlotPageProperties::global_->setMovieInterval(cs.interval);
        const uint64_t last = cs.interval == 1 ? 2 : 16;
        for (step = 1; step <= last; ++step)
            Listen::global_->cycleCompleted(step);
        EXPECT_EQ(frames, cs.frames);
    }
}

} // namespace plotmodule_test
