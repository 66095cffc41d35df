// The object tree's view, offscreen, in the test main window over the fake engine: the context
// menu per kind of entry, entry by entry; watches added, removed and cleared; clicks, zoom,
// the plot and console commands it builds (names quoted for the parser), the folder it shows;
// an entry chosen after a refresh removed its row; the save-file information window.
#include "guilib/src/projecttreewidget.h"

#include "guihost/src/fakeprogram.h"
#include "guihost/src/stubmodules.h"
#include "guihost/src/testmainwindow.h"

#include "base/src/baseexception.h"
#include "guilib/src/datatextedit.h"
#include "guilib/src/editormodule.h"
#include "guilib/src/editorpage.h"
#include "guilib/src/kelvorapplication.h"
#include "guilib/src/tiledviewer.h"
#include "guilib/src/tiledviewerdelegate.h"
#include "guilib/src/projectsaveheader.h"
#include "guilib/src/projecttreemodel.h"
#include "guilib/src/saveinfowidget.h"
#include "guilib/src/searchoverflowwidget.h"
#include "guiengine/src/guikernelinput.h"
#include "guiengine/src/guiprogram.h"
#include "viewgrund/src/currentdirectory.h"
#include "viewgrund/src/filelistmodel.h"
#include "viewgrund/src/guibase.h"
#include "viewgrund/src/kelvordockwidget.h"
#include "viewgrund/src/kelvorfiledialog.h"
#include "viewgrund/tests/suiteapplication.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QSaveFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QWheelEvent>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>

#include "guilib/tests/boxanswers.h"
#include "guilib/tests/qstringprint.h"

#include <gtest/gtest.h>

#include <memory>

using namespace kelvorxd;
using namespace kelvorxd::test;
using kelvor::ProjectTreeItem;

namespace {

// The entries of a menu: "-" for a separator, a trailing "*" for a bold entry.
QStringList entries(const QMenu* menu)
{
    // A null menu becomes the text "no menu", so that it differs from a menu without entries.
    QStringList out;
    if (!menu)
        return {"no menu"};
    // In the tables below the bold entry is the one a double click carries out: Watch for a value,
    // Open in Workspace for a data file.
    for (const QAction* a : menu->actions())
        out << (a->isSeparator() ? QStringLiteral("-")
                                 : a->text() + (a->font().bold() ? QStringLiteral("*") : QString()));
    return out;
}

// Finds the first entry with exactly this text, dots and "(F1)" included, or gives null. Most
// callers use the result at once, so the text has to be one the menu really holds.
QAction* entry(QMenu* menu, const QString& text)
{
    for (QAction* a : menu->actions())
        if (a->text() == text)
            return a;
    return nullptr;
}

// Sets up the view over a small tree: two data files, and a model state with the groups ball and
// zone. The globals for the engine point into program_, so the order of building and tearing down
// matters throughout.
class TreeWidget : public ::testing::Test {
protected:
    static void SetUpTestSuite() { suite_.start("projecttreewidget_test"); }
    static void TearDownTestSuite() { suite_.stop(); }
    void SetUp() override
    {
        // The engine is put in place before the window, the plot module and the tree are made, so
        // that they find it from the start.
        GuiProgram::global_->setProgram(&program_);
        GuiKernelInput::global_->setKernel(&program_.kernel());
        window_ = std::make_unique<TestMainWindow>();
        plots_ = std::make_unique<PlotModule>();
        model_ = std::make_unique<ProjectTreeModel>();
        // The order of registration fixes the row numbers used with at(): below the project, 0 is
        // data files, 1 plots and 2 save files.
        model_->registerModel(&data_, QStringLiteral("data files"));
        model_->registerModel(&plotList_, QStringLiteral("plots"));
        model_->registerModel(&states_, QStringLiteral("save files"));
        data_.addFile(QStringLiteral("/p/a.dat"));
        data_.addFile(QStringLiteral("/p/b.dat"));
        // The keys become nested rows: ball holds count and radius, and zone has the value 3 of
        // its own as well as the child size. Only radius carries commands, one for the console and
        // one for a plot.
        StateInfoOutput report;
        report[QStringLiteral("ball count")] = QStringList{"5", "Balls"};
        report[QStringLiteral("ball radius")] =
            QStringList{"1", "Radius", "console list ball|#|radius",
                        "workspace plot item create ball"};
        report[QStringLiteral("zone")] = QStringList{"3"};
        report[QStringLiteral("zone size")] = QStringList{"2"};
        firstAdd(model_.get(), model_->modelItem(), report, true);
        tree_ = std::make_unique<ProjectTreeWidget>(model_.get(), nullptr);
        tree_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    }
    void TearDown() override
    {
        // These sources are static, and the functions the tests put there refer to locals of the
        // test body. They must be cleared before another test runs.
        ProjectTreeWidget::focusTileSource_ = nullptr;
        ProjectTreeWidget::startDetached_ = nullptr;
        ProjectTreeWidget::overflowRunner_ = nullptr;
        // The view goes before the model it shows, and the model before the file lists, which are
        // members and are destroyed after this method.
        tree_.reset();
        model_.reset();
        plots_.reset();
        window_.reset();
        // Both globals point into program_, which is destroyed with the fixture, so they are
        // cleared once the objects that might use them are gone.
        GuiKernelInput::global_->setKernel(nullptr);
        GuiProgram::global_->setProgram(nullptr);
        // Objects given to deleteLater() wait for an event loop, and none runs between two tests.
        // Delivering the events here deletes them while the fixture still exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Walks down from the invisible root, one row number per level: {2, 0, 1} is Model State, then
    // ball, then radius. An empty list gives the invalid index.
    QModelIndex at(std::initializer_list<int> rows) const
    {
        QModelIndex i;
        for (int r : rows)
            i = model_->index(r, 0, i);
        return i;
    }
    // Makes these rows the selection, the first the current one, and builds the menu.
    std::unique_ptr<QMenu> menuFor(const QList<QModelIndex>& rows)
    {
        tree_->selectionModel()->clearSelection();
        for (const QModelIndex& r : rows)
            tree_->selectionModel()->select(r, QItemSelectionModel::Select);
        // NoUpdate makes the row current without touching the selection just made. For an empty
        // list value(0) gives an invalid index instead of failing.
        tree_->selectionModel()->setCurrentIndex(rows.value(0), QItemSelectionModel::NoUpdate);
        // The caller owns the menu. The pointer is null where the selection has no menu, as with
        // rows of different parents.
        return std::unique_ptr<QMenu>(tree_->buildContextMenu(QPoint(100, 100)));
    }
    // The lines the engine was handed since the last call.
    QStringList pushed()
    {
        // Queued lines reach the kernel through the event loop. The limit of 50 rounds makes a
        // queue that does not drain show up as a failed comparison instead of a hanging test.
        for (int i = 0; i < 50 && GuiKernelInput::global_->queued() > 0; ++i)
            QCoreApplication::processEvents();
        QStringList out;
        for (const kelvor::InputLine& l : program_.kernel().processed_)
            out << l.text_;
        // Emptied so that the next call reports just the lines that came after this one.
        program_.kernel().processed_.clear();
        return out;
    }
    QStringList watched() const { return model_->watch().keys(); }
    // The Watch branch from the watch map, every watch showing a value.
    void fillWatch()
    {
        // keys() gives a separate list, so the map may be written to inside the loop. Each value
        // becomes "1", whatever the test stored before.
        for (const QString& k : model_->watch().keys())
            model_->watch()[k] = QStringList{"1"};
        // The branch is rebuilt from nothing, so items and indexes taken from it before this call
        // must not be used afterwards.
        model_->removeChildren(model_->watchItem());
        firstAdd(model_.get(), model_->watchItem(), model_->watch(), true);
    }

    static inline guitest::SuiteApplication<KelvorApplication> suite_;
    FakeProgram program_;
    std::unique_ptr<TestMainWindow> window_;
    std::unique_ptr<PlotModule> plots_;
    kelvor::FileListModel_DataFiles data_{QStringLiteral("Data Files"), nullptr, 1};
    kelvor::FileListModel_Plots plotList_{QStringLiteral("Plots"), nullptr, 1};
    kelvor::FileListModel_SavedStates states_{QStringLiteral("Saved States"), nullptr, 1};
    std::unique_ptr<ProjectTreeModel> model_;
    std::unique_ptr<ProjectTreeWidget> tree_;
};

TEST_F(TreeWidget, MenuEntriesByKindOfEntry)
{
    // This row bears the name of a section but stands below the program settings. Its menu must
    // lack the entries for new and opened files, so the name alone does not decide.
    ProjectTreeItem* stray = model_->insertChild(model_->programItem(), 0);
    stray->setData(0, QStringLiteral("Data Files"));
    stray->setData(1, 0);
    // This is the value size below zone. Giving it an overflow list turns its Watch entry into
    // "Filter for Watch".
    ProjectTreeItem* overflowing = model_->modelItem()->child(1)->child(0);
    overflowing->overflow({{QStringLiteral("zone a"), QStringLiteral("1")}});
    // Rows: Model State > ball (count, radius), zone :  3 (size :  2).
    const QModelIndex count = at({2, 0, 0});
    const QModelIndex radius = at({2, 0, 1});
    // Selecting several rows leaves just the entries that can act on all of them: Help drops out,
    // and for data files the opening, calling and renaming too. Rows of different parents have no
    // menu at all.
    const struct {
        const char* what;
        QList<QModelIndex> rows;
        QStringList menu;
    } cases[] = {
        {"the project item",
         {model_->projectIndex()},
         {"Collapse All", "Expand All", "-", "Show Containing Folder", "New ...", "Open ...",
          "Recent", "Save", "Save As ...", "Close", "Help (F1)"}},
        {"a model-state value", {count}, {"Watch*", "Help (F1)"}},
        {"a value with commands",
         {radius},
         {"Watch*", "List in Console", "Plot in Workspace", "Help (F1)"}},
        {"two values of one parent", {count, radius}, {"Watch*"}},
        {"two rows under different parents", {count, at({2, 1, 0})}, {"no menu"}},
        {"two data files", {at({0, 0, 0}), at({0, 0, 1})}, {"Remove From Project", "Delete"}},
        {"one data file",
         {at({0, 0, 0})},
         {"Open in Workspace*", "Call", "Show Containing Folder", "Rename", "Remove From Project",
          "Delete", "Help (F1)"}},
        {"an entry with an overflow", {at({2, 1, 0})}, {"Filter for Watch", "Help (F1)"}},
        {"the Watch item without watches", {model_->index(6, 0)}, {"Help (F1)"}},
        {"the Data Files section",
         {at({0, 0})},
         {"Collapse All", "Expand All", "Sort Alphabetically", "Sort In Order Added", "-",
          "New ...", "Open ...", "Add ...", "Help (F1)"}},
        {"a Data Files section elsewhere",
         {at({4, 0})},
         {"Sort Alphabetically", "Sort In Order Added", "Help (F1)"}},
        {"the Plots section",
         {at({0, 1})},
         {"Sort Alphabetically", "Sort In Order Added", "-", "New ...", "Help (F1)"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(entries(menuFor(c.rows).get()), c.menu) << c.what;

    // With a watch present the Watch row gains entries to collapse, expand and clear it, and the
    // value below offers its removal instead of a new watch.
    model_->watch()[QStringLiteral("ball count")] = QStringList{"5"};
    fillWatch();
    EXPECT_EQ(entries(menuFor({model_->index(6, 0)}).get()),
              QStringList({"Collapse All", "Expand All", "Clear", "Help (F1)"}));
    EXPECT_EQ(entries(menuFor({at({6, 0, 0})}).get()), QStringList({"Remove Watch", "Help (F1)"}));
}

TEST_F(TreeWidget, Watches)
{
    // zone :  3 has the value size :  2 below it: watching size watches both.
    const QModelIndex size = at({2, 1, 0});
    // Makes size the selected and current row; the menu itself is dropped at once.
    menuFor({size});
    tree_->watch(model_->getItem(size), true);
    EXPECT_EQ(watched(), QStringList({"zone", "zone size"}));
    // Adding a watch also asks for the Watch branch to be opened.
    EXPECT_TRUE(model_->expandWatch());

    // Removing it from the watch section erases the parent's key, unless another watch
    // begins with it.
    model_->watch()[QStringLiteral("zone other")] = QStringList();
    fillWatch();
    // The children are other and size in this order, and fillWatch() gave both the value 1. The
    // check makes sure that the next line removes size and not its neighbour.
    ASSERT_EQ(model_->watchItem()->child(0)->child(1)->data(0).toString(), "size :  1");
    tree_->watch(model_->watchItem()->child(0)->child(1), false);
    // "zone other" still begins with "zone", so the parent's key stays when "zone size" goes.
    EXPECT_EQ(watched(), QStringList({"zone", "zone other"}));
    // Now size is the one watch left below zone, so removing it must take the key "zone" along and
    // leave the map empty.
    model_->watch().remove(QStringLiteral("zone other"));
    model_->watch()[QStringLiteral("zone size")] = QStringList();
    fillWatch();
    tree_->watch(model_->watchItem()->child(0)->child(0), false);
    EXPECT_TRUE(watched().isEmpty());

    // "Clear" on a group removes what is below it, and nothing else.
    model_->watch()[QStringLiteral("ball count")] = QStringList{"5"};
    model_->watch()[QStringLiteral("ball radius")] = QStringList{"1"};
    model_->watch()[QStringLiteral("zone")] = QStringList{"3"};
    fillWatch();
    // This is the group ball, the first row below Watch. Its two values go, while zone, which is a
    // row beside it, stays.
    auto menu = menuFor({at({6, 0})});
    entry(menu.get(), "Clear")->trigger();
    EXPECT_EQ(watched(), QStringList({"zone"}));
    EXPECT_TRUE(model_->changed());
    // The same entry on the Watch row itself clears every watch.
    menu = menuFor({model_->index(6, 0)});
    entry(menu.get(), "Clear")->trigger();
    EXPECT_TRUE(watched().isEmpty());

    // "Watch" watches every selected value.
    menu = menuFor({at({2, 0, 0}), at({2, 0, 1})});
    entry(menu.get(), "Watch")->trigger();
    EXPECT_EQ(watched(), QStringList({"ball count", "ball radius"}));
}

TEST_F(TreeWidget, Clicks)
{
    // The spy stands on the file list, since the tree asks for a file to be opened through the
    // list's signal and does not open it itself.
    QSignalSpy open(&data_, &kelvor::FileListModel::openRequested);
    // Emitting the view's signal directly spares the test the mouse positions of rows in a window
    // that is not shown.
    Q_EMIT tree_->doubleClicked(at({0, 0, 1}));
    ASSERT_EQ(open.count(), 1);
    EXPECT_EQ(open.at(0).at(0).toString(), "/p/b.dat");
    Q_EMIT tree_->doubleClicked(at({2, 0, 0}));
    EXPECT_EQ(watched(), QStringList({"ball count"}));
    EXPECT_TRUE(model_->changed());
    // With double clicks switched off neither a file nor a value reacts, so the count stays 1 and
    // "ball radius" is not watched.
    tree_->doubleClick(false);
    Q_EMIT tree_->doubleClicked(at({0, 0, 0}));
    Q_EMIT tree_->doubleClicked(at({2, 0, 1}));
    EXPECT_EQ(open.count(), 1);
    EXPECT_EQ(watched(), QStringList({"ball count"}));

    // A single click on an entry with an overflow list opens its dialog; Cancel changes nothing.
    model_->modelItem()->child(1)->overflow({{QStringLiteral("zone a"), QStringLiteral("1")}});
    QStringList offered;
    // The runner stands in for showing the dialog and waiting for the user. It makes a pick first
    // and then cancels, so the check covers names already collected and not just an empty choice.
    ProjectTreeWidget::overflowRunner_ = [&](SearchOverflowWidget* dialog) {
        offered << dialog->getTitle();
        dialog->results()->selectAll();
        QTest::mouseClick(dialog->addButton(), Qt::LeftButton);
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    };
    // The double click above left the mark set; clearing it lets the check below see whether
    // Cancel sets it again.
    model_->changed(false);
    Q_EMIT tree_->clicked(at({2, 1}));
    EXPECT_EQ(offered, QStringList({"List of zone"}));
    EXPECT_EQ(watched(), QStringList({"ball count"}));
    EXPECT_FALSE(model_->changed());
    // OK keeps the picks: the base key, its picks.
    ProjectTreeWidget::overflowRunner_ = [&](SearchOverflowWidget* dialog) {
        // Same picks as before, but confirmed. The overflow list holds "zone a" alone, yet "zone
        // size", the child shown in the tree, is watched afterwards too.
        dialog->results()->selectAll();
        QTest::mouseClick(dialog->addButton(), Qt::LeftButton);
        QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    };
    Q_EMIT tree_->clicked(at({2, 1}));
    EXPECT_EQ(watched(), QStringList({"ball count", "zone", "zone a", "zone size"}));
}

TEST_F(TreeWidget, ControlWheelZooms)
{
    // The event goes to the viewport, where a view receives its wheel events. A delta of 120 is
    // one notch of a common mouse wheel.
    const auto wheel = [this](Qt::KeyboardModifiers modifiers, int delta) {
        QWheelEvent e(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, delta), Qt::NoButton,
                      modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(tree_->viewport(), &e);
    };
    wheel(Qt::ControlModifier, 120);
    wheel(Qt::ControlModifier, 120);
    // Each notch up multiplies the scale by 1.1, so two give 1 x 1.1 x 1.1 = 1.21.
    EXPECT_NEAR(model_->getScale(), 1.21, 1e-12);
    wheel(Qt::ControlModifier, -120);
    // A notch down multiplies by 0.9 and does not undo a notch up: 1.21 x 0.9 = 1.089, not 1.1.
    EXPECT_NEAR(model_->getScale(), 1.089, 1e-12);
    EXPECT_FALSE(tree_->isRowHidden(0, QModelIndex()));
    // With Shift too the tree scrolls and keeps its scale.
    tree_->resize(200, 60);
    // The small window and the expanded rows give the scroll bar a range, and the events have to
    // run for the layout to be done. Without a range the scroll check below would mean nothing,
    // hence the ASSERT.
    tree_->expandAll();
    tree_->show();
    QCoreApplication::processEvents();
    QScrollBar* bar = tree_->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    const int before = bar->value();
    // A negative delta scrolls down, so the bar's value has to grow while the scale stays at
    // 1.089.
    wheel(Qt::ControlModifier | Qt::ShiftModifier, -120);
    EXPECT_NEAR(model_->getScale(), 1.089, 1e-12);
    EXPECT_GT(bar->value(), before);
}

TEST_F(TreeWidget, CommandsTheEntriesBuild)
{
    // Plot in Workspace names the focused plot tile, or a new plot.
    auto* dock = new kelvor::KelvorDockWidget(nullptr, window_.get());
    // The tile's object name tells the plot: "Plot_" marks it as a plot and the rest, Stress, is
    // the name put in quotes into the command. The dock belongs to window_.
    dock->setObjectName(QStringLiteral("Plot_Stress"));
    ProjectTreeWidget::focusTileSource_ = [dock] { return dock; };
    auto menu = menuFor({at({2, 0, 1})});
    entry(menu.get(), "Plot in Workspace")->trigger();
    // The stored command is "workspace plot item create ball". Its first two words are dropped and
    // the quoted plot name takes their place.
    EXPECT_EQ(plots_->commands_, QStringList({"\"Stress\" item create ball"}));
    ProjectTreeWidget::focusTileSource_ = nullptr;
    // With no tile in focus the plot module is asked for a name. Cancelling that counts as one
    // naming but sends no command, so the list still has its single entry.
    plots_->cancel_ = true;
    entry(menu.get(), "Plot in Workspace")->trigger();
    EXPECT_EQ(plots_->namings_, 1);
    EXPECT_EQ(plots_->commands_.size(), 1);
    plots_->cancel_ = false;
    plots_->nextName_ = QStringLiteral("Plot 9");
    entry(menu.get(), "Plot in Workspace")->trigger();
    EXPECT_EQ(plots_->commands_.last(), "\"Plot 9\" item create ball");

    entry(menu.get(), "List in Console")->trigger();
    // The stored command is "console list ball|#|radius": the word console goes and the mark
    // becomes a blank before the line reaches the engine.
    EXPECT_EQ(pushed(), QStringList({"list ball radius"}));

    // Call quotes the path for the parser; a path with both quotes is refused.
    data_.addFile(QStringLiteral("/p/a\"b.dat"));
    data_.addFile(QStringLiteral("/p/a\"b'c.dat"));
    menu = menuFor({at({0, 0, 2})});
    entry(menu.get(), "Call")->trigger();
    EXPECT_EQ(pushed(), QStringList({"program call '/p/a\"b.dat'"}));
    menu = menuFor({at({0, 0, 3})});
    // A name with both kinds of quote cannot be written for the parser, so the entry throws. The
    // line after it proves that no partial command was sent.
    EXPECT_THROW(entry(menu.get(), "Call")->trigger(), Exception);
    EXPECT_TRUE(pushed().isEmpty());

    // Show Containing Folder: the folder relative to the current directory.
    QStringList started;
    // Records the program and its arguments instead of starting it; true reports a successful
    // start.
    ProjectTreeWidget::startDetached_ = [&](const QString& program, const QStringList& args) {
        started << program + " " + args.join(' ');
        return true;
    };
    const QString cwd = kelvor::getCurrentDirectory();
    // This is row 4. Its folder lies below the current directory, so the argument shrinks from the
    // full path to "sub".
    data_.addFile(cwd + QStringLiteral("/sub/x.dat"));
    menu = menuFor({at({0, 0, 4})});
    entry(menu.get(), "Show Containing Folder")->trigger();
    EXPECT_EQ(started, QStringList({"xdg-open sub"}));

    // Remove From Project: every selected file by its own path.
    QSignalSpy removed(&data_, &kelvor::FileListModel::removeRequested);
    // The rows 0, 1 and 4 are not adjacent, so a path taken by counting on from the first row
    // would come out wrong.
    menu = menuFor({at({0, 0, 0}), at({0, 0, 1}), at({0, 0, 4})});
    window_->setWindowModified(false);
    entry(menu.get(), "Remove From Project")->trigger();
    ASSERT_EQ(removed.count(), 3);
    EXPECT_EQ(removed.at(2).at(0).toString(), cwd + "/sub/x.dat");
    // Taking files out changes the project, so the window must be marked as modified; the mark was
    // cleared just before the entry ran.
    EXPECT_TRUE(window_->isWindowModified());
}

// A delegate of a viewer that offers no documents.
class NoDocuments : public TiledViewerDelegate {
public:
    QWidget* getWidgetFromMenuItem(const WidgetMetaData&) override { return nullptr; }
    QWidget* getWidgetFromMenuItem(const QString&) override { return nullptr; }
    QString widgetToMagicString(const QWidget*) const override { return {}; }
};

// A test main window whose workspace is a tiled viewer (not owned).
class ViewerWindow : public TestMainWindow {
public:
    // The window keeps a plain pointer. A test has to pass null before its viewer is destroyed if
    // the window lives longer.
    void useViewer(TiledViewer* viewer) { tiledViewer_ = viewer; }
};

// Call runs what the editor shows: a page with unsaved edits is saved first, and a save that
// fails runs nothing.
TEST_F(TreeWidget, CallSavesTheFilesUnsavedEditsFirst)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("run.dat"));
    // ASSERT_TRUE needs a function that returns nothing, and a failure leaves this function, not
    // the test.
    const auto write = [&file](const QByteArray& text) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    };
    // A file that cannot be opened reads as empty, which differs from both texts expected below.
    const auto bytes = [&file] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    EditorModule editor;
    write("[1]\n");
    data_.addFile(file);
    // The page has to be open before the entry runs, since the unsaved text lives in the page and
    // not in the file.
    editor.openDataFile(file);
    EditorPage* page = editor.getIfExists(file);
    ASSERT_NE(page, nullptr);
    // The temporary path differs from run to run, so the expected line is built with the encoder
    // for quoted names.
    const QString call = "program call " + kelvor::guibase::encodeInQuotes(file);
    // The entry of the file follows the fixture's two.
    page->textEdit()->setText(QStringLiteral("[2]\n"));
    // Cancelling the write makes QSaveFile's commit fail and leaves the old file in place, which
    // stands for a save that goes wrong.
    EditorPage::writeHook_ = [](QSaveFile& f) { f.cancelWriting(); };
    {
        test::BoxAnswers boxes;
        // The temporary menu lives to the end of this statement, so its action still exists while
        // it runs. The one box counted after it comes from the failed save.
        entry(menuFor({at({0, 0, 2})}).get(), "Call")->trigger();
        EXPECT_EQ(boxes.texts_.size(), 1);
    }
    EditorPage::writeHook_ = nullptr;
    // Nothing was sent and the file still holds the old text, so the failed save stopped the call
    // before the engine saw it.
    EXPECT_TRUE(pushed().isEmpty());
    EXPECT_EQ(bytes(), "[1]\n");
    // With the hook gone the same entry saves first and then calls: the file has the new text and
    // the page no longer counts as edited.
    entry(menuFor({at({0, 0, 2})}).get(), "Call")->trigger();
    EXPECT_EQ(pushed(), QStringList({call}));
    EXPECT_EQ(bytes(), "[2]\n");
    EXPECT_FALSE(page->isEditorModified());
}

TEST_F(TreeWidget, PlotInWorkspaceNamesTheMainWindowsFocusTile)
{
    // The fixture's window goes first, so that the one with the viewer is the single main window
    // of this test.
    window_.reset();
    auto window = std::make_unique<ViewerWindow>();
    NoDocuments delegate;
    // The viewer keeps to its delegate, so the delegate is declared first and destroyed after it.
    TiledViewer viewer(delegate, 0, nullptr);
    viewer.resize(400, 300);
    viewer.init();
    window->useViewer(&viewer);
    auto* dock = new kelvor::KelvorDockWidget(nullptr, nullptr);
    dock->setObjectName(QStringLiteral("Plot_Stress"));
    ASSERT_EQ(viewer.replaceWidgetInFocusTile(*dock), TiledViewer::success);
    // Makes sure that the window reports the dock as its focus tile. The test sets no
    // focusTileSource_, so the name in the command has to come from the window.
    ASSERT_EQ(window->focusTile(), dock);
    auto menu = menuFor({at({2, 0, 1})});
    entry(menu.get(), "Plot in Workspace")->trigger();
    EXPECT_EQ(plots_->commands_, QStringList({"\"Stress\" item create ball"}));
    // No name was asked for, since the focus tile already gave one.
    EXPECT_EQ(plots_->namings_, 0);
    // A focus tile that is no plot: a new plot is named.
    dock->setObjectName(QStringLiteral("Editor_a"));
    entry(menu.get(), "Plot in Workspace")->trigger();
    EXPECT_EQ(plots_->namings_, 1);
    EXPECT_EQ(plots_->commands_.last(), "\"Plot1\" item create ball");
    // The viewer is declared after the window and so destroyed before it; the window must let go
    // of it here.
    window->useViewer(nullptr);
}

TEST_F(TreeWidget, ProjectEntriesRunTheMainWindowsCommands)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EditorModule editor;
    QStringList titles;
    // The script answers each file dialog: it notes the title and rejects it, so a command shows
    // which dialog it opens without changing the project.
    kelvor::KelvorFileDialog::setScript([&titles](kelvor::KelvorFileDialog* d) {
        titles << d->windowTitle();
        d->reject();
    });
    const QString engine = KelvorApplication::getEngineName();
    // The title identifies the command, since several menus have an entry "New ..." and the row
    // decides which one is meant.
    const struct {
        const char* what;
        QModelIndex row;
        const char* entry;
        QString title; // of the file dialog the command shows
    } cases[] = {
        {"new project", model_->projectIndex(), "New ...",
         QStringLiteral("Create a %1 project file.").arg(engine)},
        {"open project", model_->projectIndex(), "Open ...",
         QStringLiteral("Load a %1 project file.").arg(engine)},
        {"save as", model_->projectIndex(), "Save As ...",
         QStringLiteral("Save a %1 project file.").arg(engine)},
        {"new data file", at({0, 0}), "New ...", QStringLiteral("Add New Data File")},
    };
    for (const auto& c : cases) {
        titles.clear();
        // Each case starts from a window marked as unmodified, so that no unsaved change from the
        // case before plays a part.
        window_->setWindowModified(false);
        auto menu = menuFor({c.row});
        entry(menu.get(), c.entry)->trigger();
        EXPECT_EQ(titles, QStringList({c.title})) << c.what;
    }
    // The entries below must work without a file dialog: the project path is set, so Save knows
    // where to write.
    kelvor::KelvorFileDialog::setScript({});

    // Save writes the project file; Close resets the project.
    const QString file = dir.filePath(QStringLiteral("p.prj"));
    window_->setProjectPath(file);
    QSignalSpy reset(window_.get(), &KelvorMainWindow::resetProjectComplete);
    auto menu = menuFor({model_->projectIndex()});
    entry(menu.get(), "Save")->trigger();
    EXPECT_TRUE(QFileInfo::exists(file));
    window_->setWindowModified(false);
    entry(menu.get(), "Close")->trigger();
    EXPECT_EQ(reset.count(), 1);
    // Close also empties the project path, so a later Save has no old file to fall back on.
    EXPECT_TRUE(window_->getProjectPath().isEmpty());

    // Recent lists the window's recent projects, most recent first; an entry opens it.
    window_->addRecentProject(dir.filePath(QStringLiteral("one.prj")));
    // Added last, so it has to stand first in the submenu.
    window_->addRecentProject(file);
    // The menu is built again after the two projects were added, because the earlier one dates
    // from before them.
    menu = menuFor({model_->projectIndex()});
    QMenu* recent = entry(menu.get(), "Recent")->menu();
    ASSERT_NE(recent, nullptr);
    EXPECT_EQ(entries(recent), QStringList({file, dir.filePath(QStringLiteral("one.prj"))}));
    QSignalSpy restored(window_.get(), &KelvorMainWindow::restoreProjectComplete);
    // The first entry is the file that Save wrote above, so there is something to restore; one.prj
    // was never written and is just listed.
    recent->actions().at(0)->trigger();
    EXPECT_EQ(restored.count(), 1);
    EXPECT_EQ(QFileInfo(window_->getProjectPath()).absoluteFilePath(), file);
}

TEST_F(TreeWidget, AnEntryChosenAfterARefreshRemovedItsRowDoesNothing)
{
    // The menu is kept open across the refresh. Its actions were built for the row of "ball
    // count", which is about to go.
    auto menu = menuFor({at({2, 0, 0})});
    QAction* watchEntry = entry(menu.get(), "Watch");
    QAction* helpEntry = entry(menu.get(), "Help (F1)");
    StateInfoOutput report;
    report[QStringLiteral("zone")] = QStringList{"3"};
    // The new report has zone alone, so the refresh takes out ball and everything below it. The
    // ASSERT after it makes sure that the row is really gone before the old entries are triggered.
    updateTree(model_.get(), model_->modelItem(), report, tree_.get(), model_->items());
    ASSERT_EQ(model_->modelItem()->childCount(), 1);
    // Both entries have to find out that their row no longer exists. Using the old item here would
    // reach into a deleted one.
    watchEntry->trigger();
    helpEntry->trigger();
    EXPECT_TRUE(watched().isEmpty());

    data_.addFile(QStringLiteral("/p/c.dat"));
    // The same for a file list: the menu is built for c.dat at row 2, and then the file is removed
    // from the list itself and not through the tree.
    menu = menuFor({at({0, 0, 2})});
    QSignalSpy open(&data_, &kelvor::FileListModel::openRequested);
    data_.removeFile(QStringLiteral("/p/c.dat"));
    entry(menu.get(), "Open in Workspace")->trigger();
    EXPECT_EQ(open.count(), 0);
}

TEST_F(TreeWidget, SaveFileInformation)
{
    // A size moves to the next unit only when it is above 1000, and each step divides by 1000. So
    // 1000 stays in bytes, 1001 becomes 1.001 kB, and 1000000 stops at 1000 kB. PB is the last
    // unit, which is why the largest case reads 7000 PB.
    const struct {
        uint64_t bytes;
        const char* text;
    } sizes[] = {{0, "0 bytes"},       {1000, "1000 bytes"},   {1001, "1.001 kB"},
                 {2500000, "2.5 MB"},  {1000000, "1000 kB"},   {3000000000000ull, "3 TB"},
                 {7000000000000000000ull, "7000 PB"}};
    for (const auto& s : sizes)
        EXPECT_EQ(SaveInfoWidget::sizeText(s.bytes), s.text) << s.bytes;

    // This header has no model information, which is the case for a window with the general data
    // alone.
    SaveInfoHeader header;
    header.totalCycles_ = 1200;
    header.superCycles_ = 3;
    header.size_ = 2500000;
    header.fullPath_ = QStringLiteral("/s/one.sav");
    SaveInfoWidget bare(QStringLiteral("one.sav"), header, nullptr);
    const ProjectTreeModel* model = bare.tree()->treeModel();
    QStringList rows;
    for (int r = 0; r < model->projectItem()->childCount(); ++r)
        rows << model->projectItem()->child(r)->data(0).toString();
    // The last three rows are compared from the end, so the check does not depend on how many rows
    // come before them.
    EXPECT_EQ(rows.mid(rows.size() - 3),
              QStringList({"Total Cycles :  1200  (3 SuperCycles)", "Size :  2.5 MB",
                           "Full Path :  /s/one.sav"}));
    // The line's first colon becomes the separator; the blank after it stays.
    EXPECT_EQ(rows.first(), "Type :   SAVE");
    EXPECT_EQ(model->projectItem()->data(0).toString(), "Description :");
    // Model State, Program Settings and Watch have nothing to show here, so their rows 2, 4 and 6
    // are hidden.
    EXPECT_TRUE(bare.tree()->isRowHidden(2, QModelIndex()));
    EXPECT_TRUE(bare.tree()->isRowHidden(4, QModelIndex()));
    EXPECT_TRUE(bare.tree()->isRowHidden(6, QModelIndex()));
    const QFontMetrics metrics(bare.font());
    // The size is counted in widths of "X" and in line spacings of the window's own font, so the
    // check holds for whatever font the machine has.
    EXPECT_EQ(bare.sizeHint(),
              QSize(metrics.horizontalAdvance(QString(35, 'X')),
                    int(std::ceil(metrics.lineSpacing() * 15 / 1.4))));

    // One value is enough to make the Model State row appear. The two numbers after it are set by
    // hand here and are not derived from the map.
    header.modelInfo_[QStringLiteral("ball count")] = QStringList{"5"};
    header.numEntries_ = 4;
    header.maxLength_ = 20;
    SaveInfoWidget full(QStringLiteral("one.sav"), header, nullptr);
    EXPECT_FALSE(full.tree()->isRowHidden(2, QModelIndex()));
    // The group ball, first below Model State, is open from the start, so its value can be seen
    // without a click.
    EXPECT_TRUE(full.tree()->isExpanded(full.tree()->treeModel()->index(0, 0, full.tree()->treeModel()->modelIndex())));
    // With the model information and the new numbers the width is 29 characters instead of 35.
    EXPECT_EQ(full.sizeHint().width(), metrics.horizontalAdvance(QString(29, 'X')));
}

} // namespace
