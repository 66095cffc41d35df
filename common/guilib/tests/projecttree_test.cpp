// The object tree's model, offscreen, over the fake engine: the fixed rows and roles, the node
// operations and sorts, the engine branches filled and refreshed from canned reports (only the
// differing rows announced, the 500-child cap, the periodic refresh's rules), and the handlers
// of the registered file lists, the engine's model-state notices and the project signals.
#include "guilib/src/projecttreemodel.h"

#include "guihost/src/fakeprogram.h"
#include "guihost/src/testmainwindow.h"

#include "base/src/baseexception.h"
#include "guilib/src/guikernel.h"
#include "guilib/src/kelvorapplication.h"
#include "guiengine/src/guiprogram.h"
#include "guiengine/src/listen.h"
#include "kernel/interface/inoticemanager.h"
#include "viewgrund/src/filelistmodel.h"
#include "viewgrund/tests/suiteapplication.h"

#include <QtCore/QTemporaryDir>
#include <QtGui/QBrush>
#include <QtGui/QFont>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QApplication>
#include <QtWidgets/QTreeView>

#include "guilib/tests/qstringprint.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <typeinfo>

using namespace kelvorxd;
using namespace kelvorxd::test;
using kelvor::ProjectTreeItem;

namespace {

// Stands in for the engine's notice service with two fixed numbers, 1 for commands and 2 for
// symbols. The overrides do nothing else, so no notice arrives on its own; a test delivers one by
// calling the inherited notification() with a NoticeSet holding one of these numbers.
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

// A main window whose editor tiles hold the listed files.
class EditsWindow : public TestMainWindow {
public:
    // Returns the list as it stands at the moment of the call, so a test can fill or clear edits_
    // and plots_ in mid-test and see whether the model's fonts follow without any signal from the
    // window.
    QStringList openedEditsProject() const override { return edits_; }
    QStringList openedPlotsProject() const override { return plots_; }
    QStringList edits_;
    QStringList plots_;
};

using Report = QList<QPair<QString, QStringList>>;

// Turns a literal list of key and value-list pairs into the engine's report type. Assignment goes
// by key, so a key given twice would end up with the later list. In the value lists used here,
// item 0 is the value, item 1 the description and item 2 a further text.
StateInfoOutput reportOf(const Report& entries)
{
    StateInfoOutput out;
    for (const auto& e : entries)
        out[e.first] = e.second;
    return out;
}

// The subtree below node, one line per row: two blanks per level, then column 0.
QStringList outline(const ProjectTreeItem* node, int depth = 0)
{
    QStringList out;
    // The walk is depth first, so a row's children follow it directly, and the node passed in is
    // not printed itself. With depth 1 a child "b :  1" comes out as "  b :  1", which is the form
    // the expected lists below are written in. The node must not be null.
    for (int r = 0; r < node->childCount(); ++r) {
        const ProjectTreeItem* c = node->child(r);
        out << QString(depth * 2, QLatin1Char(' ')) + c->data(0).toString();
        out += outline(c, depth + 1);
    }
    return out;
}

// Takes the first half of each entry and keeps the order, so comparing two results checks both
// which entries exist and how they are sequenced. The second half is not compared.
QStringList keysOf(const TreeItems& entries)
{
    QStringList out;
    for (const auto& e : entries)
        out << e.first;
    return out;
}

// Counts what a model announces.
struct Announced {
    // The spies connect at construction, so an instance must be made after the fill whose signals
    // should not count and before the refresh under test. The counts are of signals, not rows: one
    // signal covering three rows would count as one.
    explicit Announced(QAbstractItemModel* model)
        : inserted(model, &QAbstractItemModel::rowsInserted),
          removed(model, &QAbstractItemModel::rowsRemoved),
          changed(model, &QAbstractItemModel::dataChanged)
    {
    }
    QSignalSpy inserted;
    QSignalSpy removed;
    QSignalSpy changed;
};

// Gives each test its own engine, notice source, window and model, while the application object is
// shared by the suite. The model takes no constructor arguments and reaches the engine through
// globals, which is why setup and teardown have a strict order.
class ProjectTree : public ::testing::Test {
protected:
    static void SetUpTestSuite() { suite_.start("projecttree_test"); }
    static void TearDownTestSuite() { suite_.stop(); }
    void SetUp() override
    {
        // The service is filed under the type name of the interface, not of FakeNotices, because a
        // lookup by interface has to build the same string. It is done before the program becomes
        // the global one, so the service is present from the start.
        program_.registerInterface(QString::fromLatin1(typeid(kelvor::INoticeManager).name()),
                                   &notices_, false);
        GuiProgram::global_->setProgram(&program_);
        Listen::global_->attach(&notices_);
        window_ = std::make_unique<EditsWindow>();
        // Built last, once the program, the notice source and the window are in place. The tests
        // later emit signals on the window and send notices, and expect this model to react
        // although it was handed neither.
        model_ = std::make_unique<ProjectTreeModel>();
    }
    void TearDown() override
    {
        // Undoes SetUp backwards: the model goes while the window, the listener and the program it
        // uses still exist, and the globals are cleared before the fixture's own members are
        // destroyed, so they do not keep pointers to dead objects.
        model_.reset();
        window_.reset();
        Listen::global_->attach(nullptr);
        GuiProgram::global_->setProgram(nullptr);
        // Objects released with deleteLater() normally wait for an event loop, and none runs
        // between tests. Sending the deferred deletions here makes them happen now, not in the
        // middle of the next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    FakeKernel& kernel() { return program_.kernel(); }
    // Despite the name this is the Model State branch's item, the parent under which report rows
    // are placed, and not the item model, which is model_.
    ProjectTreeItem* model() { return model_->modelItem(); }
    // Fills the Model State branch from the first report, then refreshes it from the second.
    void fillThenUpdate(const Report& first, const Report& second)
    {
        firstAdd(model_.get(), model(), reportOf(first), true);
        updateTree(model_.get(), model(), reportOf(second), nullptr, model_->items());
    }

    // Qt allows one application object per process at a time and widgets need it to exist first,
    // so it is held statically and started before the first test of the suite instead of in SetUp.
    static inline guitest::SuiteApplication<KelvorApplication> suite_;
    FakeProgram program_;
    FakeNotices notices_;
    // Declared before model_ and after the program and notices, so that even plain member
    // destruction, which runs in reverse, would drop the model first and the engine last.
    std::unique_ptr<EditsWindow> window_;
    std::unique_ptr<ProjectTreeModel> model_;
};

// The top level is fixed: headings sit in rows 0, 2, 4 and 6 with blank spacer rows between them.
// Other tests rely on these positions, such as row 6 for Watch and row 5 for the spacer before it.
TEST_F(ProjectTree, AFreshModelHasTheSevenRowsAndOneColumn)
{
    QStringList rows;
    for (int r = 0; r < model_->rowCount(); ++r)
        rows << model_->index(r, 0).data().toString();
    EXPECT_EQ(rows, QStringList({"Project :  --", "", "Model State :  --", "", "Program Settings",
                                 "", "Watch"}));
    EXPECT_EQ(model_->headerData(0, Qt::Horizontal).toString(), "Item");
    EXPECT_EQ(model_->columnCount(), 1);
    EXPECT_EQ(model_->kernel(), &kernel());

    // The blank in "a b" separates levels, so this one key yields a row "a" with a child "b :  1".
    // That gives three depths under the root, enough to check that headings cannot be dragged
    // while the rows below them can, and that parent() climbs one level at a time.
    firstAdd(model_.get(), model(), reportOf({{"a b", {"1"}}}), true);
    const QModelIndex top = model_->modelIndex();
    const QModelIndex child = model_->index(0, 0, top);
    const QModelIndex grandchild = model_->index(0, 0, child);
    EXPECT_FALSE(model_->flags(top) & Qt::ItemIsDragEnabled);
    EXPECT_TRUE(model_->flags(child) & Qt::ItemIsDragEnabled);
    EXPECT_TRUE(model_->flags(grandchild) & Qt::ItemIsDragEnabled);
    EXPECT_EQ(model_->parent(grandchild), child);
    EXPECT_EQ(model_->parent(child), top);
    EXPECT_FALSE(model_->parent(top).isValid());
    EXPECT_EQ(model_->flags(QModelIndex()), Qt::NoItemFlags);

    // The generic structural calls of the Qt model interface are refused by throwing, with the
    // bare method name as the text. Rows are changed through the model's own calls, such as
    // insertChild and removeChildren. The row count after the loop shows that a refused call left
    // the seven rows alone.
    const std::vector<std::pair<const char*, std::function<void()>>> refused = {
        {"insertRows", [&] { model_->insertRows(0, 1); }},
        {"insertColumns", [&] { model_->insertColumns(0, 1); }},
        {"removeRows", [&] { model_->removeRows(0, 1); }},
        {"removeColumns", [&] { model_->removeColumns(0, 1); }},
    };
    for (const auto& [name, call] : refused) {
        try {
            call();
            ADD_FAILURE() << name << " did not throw";
        } catch (const Exception& e) {
            EXPECT_STREQ(e.what(), name);
        }
    }
    EXPECT_EQ(model_->rowCount(), 7);
}

TEST_F(ProjectTree, NodeOperations)
{
    // Items are usable without a model, so this test drives them directly. The root is given two
    // column texts, and the second argument of insertChild is the number of columns of the new
    // child.
    ProjectTreeItem root({QStringLiteral("Item"), QStringLiteral("Data")});
    EXPECT_EQ(root.findAlphaRow("b"), 0);
    EXPECT_EQ(root.insertChild(0, 2)->orderEntered(), 0);
    root.removeChild(0);
    for (const char* name : {"a", "B", "c"})
        root.insertChild(root.childCount(), 2)->setData(0, QString::fromLatin1(name));
    // The row found is the one after any equal name, ignoring case. With "a", "B", "c" present,
    // both "b" and "B" land behind "B" at row 2, and "z" goes to the end at row 3. A comparison
    // that minded case would put "B" before "a", at row 0.
    EXPECT_EQ(root.findAlphaRow("b"), 2);
    EXPECT_EQ(root.findAlphaRow("B"), 2);
    EXPECT_EQ(root.findAlphaRow("z"), 3);

    ProjectTreeItem ordinals({QStringLiteral("x")});
    // The entry numbers 0, 5 and 2 are deliberately out of step with the rows. A new child gets
    // the highest number plus one, here 6, and not the child count of 3 or a number taken from its
    // row. Numbers therefore stay distinct after removals and sortOrder can rely on them.
    for (int o : {0, 5, 2})
        ordinals.insertChild(ordinals.childCount(), 1)->orderEntered(o);
    EXPECT_EQ(ordinals.insertChild(1, 1)->orderEntered(), 6);
    // There are four children now, so row 4 would append and row 5 lies past the end. An insertion
    // there makes nothing and returns null.
    EXPECT_EQ(ordinals.insertChild(ordinals.childCount() + 1, 1), nullptr);
    // Both new items are inserted at row 0 in turn, so the second pushes the first down: made[1]
    // is at row 0 and made[0] at row 1. The returned list is in order of creation, not in row
    // order.
    const QList<ProjectTreeItem*> made = ordinals.insertChildren(0, 2, 1);
    ASSERT_EQ(made.size(), 2);
    EXPECT_EQ(ordinals.child(0), made[1]);
    EXPECT_EQ(made[0]->childNumber(), 1);
    // Six children occupy rows 0 to 5, so a removal of two from row 5 would run past the end. It
    // is refused as a whole instead of removing the one row that exists; the valid removal after
    // it leaves four.
    EXPECT_FALSE(ordinals.removeChildren(5, 2));
    EXPECT_TRUE(ordinals.removeChildren(0, 2));
    EXPECT_EQ(ordinals.childCount(), 4);

    // The item has columns 0 and 1. Writing column 3 fails unless the third argument permits
    // growth, in which case columns 2 and 3 are both added and the count becomes 4. A negative
    // column is refused even with growth allowed, and reading past the end gives an invalid value.
    ProjectTreeItem* node = root.child(0);
    EXPECT_FALSE(node->setData(3, 1));
    EXPECT_TRUE(node->setData(3, 1, true));
    EXPECT_EQ(node->dataCount(), 4);
    EXPECT_FALSE(node->data(4).isValid());
    EXPECT_FALSE(node->setData(-1, 1, true));
}

TEST_F(ProjectTree, SortingKeepsNamesThatDifferOnlyInCase)
{
    ProjectTreeItem* section = model_->programItem();
    for (const char* name : {"b.dat", "a.dat", "A.dat", "c.dat"}) {
        ProjectTreeItem* c = model_->insertChild(section, section->childCount());
        c->setData(0, QString::fromLatin1(name));
    }
    // This row below b.dat is missing from the outlines expected after sorting: a sort carries
    // over the section's direct rows and not what hangs below them.
    model_->insertChild(section->child(0), 0)->setData(0, QStringLiteral("grandchild"));
    // Marks a.dat, which is at row 1 before the sort and again after it, so the later check shows
    // that the bold state travels with a rebuilt row.
    section->child(1)->showBold(true);
    QSignalSpy removed(model_.get(), &QAbstractItemModel::rowsRemoved);

    model_->sortAlpha(section);
    const QStringList alpha = outline(section);
    EXPECT_EQ(alpha, QStringList({"A.dat", "a.dat", "b.dat", "c.dat"}));
    EXPECT_TRUE(section->child(1)->showBold());
    // Sorting an already alphabetical section announces no removal, so the count stays at the
    // single signal of the first sort. The same holds for sortOrder below, which brings the total
    // to 2 after four calls.
    model_->sortAlpha(section);
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(outline(section), alpha);

    model_->sortOrder(section);
    EXPECT_EQ(outline(section), QStringList({"b.dat", "a.dat", "A.dat", "c.dat"}));
    model_->sortOrder(section);
    EXPECT_EQ(removed.count(), 2);
}

TEST_F(ProjectTree, RolesOfRows)
{
    QTemporaryDir dir;
    const QString there = dir.filePath("a.dat");
    // Opening for writing creates the file, and the temporary object closes it at the end of the
    // statement. Its existence matters: the row of gone.dat, which is never created, is expected
    // to be struck out.
    QFile(there).open(QIODevice::WriteOnly);
    kelvor::FileListModel_DataFiles data(QStringLiteral("Data Files"), nullptr, 1);
    kelvor::FileListModel_Plots plots(QStringLiteral("Plots"), nullptr, 1);
    model_->registerModel(&data, QStringLiteral("data files"));
    model_->registerModel(&plots, QStringLiteral("plots"));
    data.addFile(there);
    data.addFile(dir.filePath("gone.dat"));
    plots.addFile(QStringLiteral("Plot 1"));
    // The file is matched by its full path, while the plot is matched by its name. Bold is worked
    // out when the font is asked for, so clearing these lists further down takes effect at once.
    window_->edits_ = QStringList{there};
    window_->plots_ = QStringList{QStringLiteral("Plot 1")};

    const QModelIndex section = model_->index(0, 0, model_->projectIndex());
    const QModelIndex file = model_->index(0, 0, section);
    const QModelIndex gone = model_->index(1, 0, section);
    const QModelIndex plot = model_->index(0, 0, model_->index(1, 0, model_->projectIndex()));
    const auto font = [](const QModelIndex& i) { return i.data(Qt::FontRole).value<QFont>(); };
    EXPECT_TRUE(font(file).bold());
    EXPECT_FALSE(font(file).strikeOut());
    EXPECT_TRUE(font(gone).strikeOut());
    EXPECT_TRUE(font(plot).bold());
    EXPECT_TRUE(font(model_->projectIndex()).bold());
    window_->edits_.clear();
    window_->plots_.clear();
    EXPECT_FALSE(font(file).bold());
    EXPECT_FALSE(font(plot).bold());

    // Tooltips: a top row shows column 1, a section row nothing, a file its path.
    EXPECT_EQ(model_->projectIndex().data(Qt::ToolTipRole).toString(), "Project :  --");
    EXPECT_FALSE(section.data(Qt::ToolTipRole).isValid());
    EXPECT_EQ(file.data(Qt::ToolTipRole).toString(), there);

    firstAdd(model_.get(), model(), reportOf({{"ball", {"3", "Balls in the model"}}}), true);
    const QModelIndex value = model_->index(0, 0, model_->modelIndex());
    EXPECT_EQ(value.data(Qt::ToolTipRole).toString(), "Balls in the model");
    EXPECT_FALSE(value.data(Qt::ForegroundRole).isValid());
    // Pausing greys the engine's values, which may be out of date by then, but not the file rows,
    // which do not come from engine reports.
    model_->pause(true);
    EXPECT_EQ(value.data(Qt::ForegroundRole).value<QBrush>().color(), QColor(115, 115, 115));
    EXPECT_EQ(file.data(Qt::ForegroundRole).value<QBrush>(), QBrush());
    model_->pause(false);

    // The base size is pinned to 10 points so that a scale of 1.5 gives exactly 15, whatever the
    // platform's default font is. A size hint is supplied only while the scale differs from 1; at
    // scale 1 the view is left to choose the row height.
    QFont ten = QApplication::font();
    ten.setPointSize(10);
    QApplication::setFont(ten);
    EXPECT_FALSE(value.data(Qt::SizeHintRole).isValid());
    EXPECT_EQ(font(value).pointSize(), 10);
    model_->setScale(1.5);
    EXPECT_EQ(font(value).pointSize(), 15);
    EXPECT_TRUE(value.data(Qt::SizeHintRole).toSize().isValid());
    model_->setScale(1.0);
}

// What a refresh from one report to the next shows and announces.
TEST_F(ProjectTree, RefreshChangesOnlyTheRowsThatDiffer)
{
    // The starting report of every case. Several later reports leave out b's description and still
    // expect no change signal for it, because a description shows in the tooltip and not in the
    // row's text.
    const Report ab = {{"a b", {"1", "b's description"}}, {"a c", {"2"}}};
    struct Case {
        const char* what;
        Report next;
        QStringList rows;
        int inserted, removed, changed;
    } cases[] = {
        {"same report", ab, {"a", "  b :  1", "  c :  2"}, 0, 0, 0},
        {"a value changes", {{"a b", {"7"}}, {"a c", {"2"}}}, {"a", "  b :  7", "  c :  2"}, 0, 0, 1},
        {"an entry goes", {{"a b", {"1"}}}, {"a", "  b :  1"}, 0, 1, 0},
        {"an entry comes last",
         {{"a b", {"1"}}, {"a c", {"2"}}, {"a d", {"4"}}},
         {"a", "  b :  1", "  c :  2", "  d :  4"},
         1, 0, 0},
        {"an entry comes between",
         {{"a b", {"1"}}, {"a bb", {"5"}}, {"a c", {"2"}}},
         {"a", "  b :  1", "  bb :  5", "  c :  2"},
         1, 0, 0},
        {"a branch comes before", {{"0", {"x"}}, {"a b", {"1"}}, {"a c", {"2"}}},
         {"0 :  x", "a", "  b :  1", "  c :  2"}, 1, 0, 0},
        {"a node loses its children", {{"a", {"9"}}}, {"a :  9"}, 0, 2, 1},
    };
    // Each case is filled, emptied and filled again, so the refresh also starts from a branch that
    // has been used before. When "a" with children b and c becomes the plain value "a :  9", the
    // children leave in two separate removals and the surviving row counts as one change.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        firstAdd(model_.get(), model(), reportOf(ab), true);
        model_->removeChildren(model());
        firstAdd(model_.get(), model(), reportOf(ab), true);
        Announced spy(model_.get());
        updateTree(model_.get(), model(), reportOf(c.next), nullptr, model_->items());
        EXPECT_EQ(outline(model()), c.rows);
        EXPECT_EQ(spy.inserted.count(), c.inserted);
        EXPECT_EQ(spy.removed.count(), c.removed);
        EXPECT_EQ(spy.changed.count(), c.changed);
        // A second refresh from the same report changes nothing.
        Announced again(model_.get());
        updateTree(model_.get(), model(), reportOf(c.next), nullptr, model_->items());
        EXPECT_EQ(outline(model()), c.rows);
        EXPECT_EQ(again.inserted.count() + again.removed.count() + again.changed.count(), 0);
        // There is one entry per visible row, including rows that are mere path steps such as "a".
        // Entries left over from the earlier fill, or from rows since removed, would make this
        // size too large.
        EXPECT_EQ(model_->items().size(), outline(model()).size());
        model_->removeChildren(model());
    }
}

// Refreshes in a row, some changing values only (the refresh then touches just their rows),
// some changing keys or descriptions: after each the branch and its entries are those of a
// fresh fill from the same report, and only rows whose text changed are announced.
TEST_F(ProjectTree, RefreshesInARowMatchAFreshFill)
{
    // The steps build on one another, so their order matters and the counts are relative to the
    // step before. For example, "a" already exists as a bare path step when it first receives a
    // value, so its row changes to "a :  1" and nothing is inserted.
    struct Step {
        const char* what;
        Report report;
        int inserted, removed, changed;
    } steps[] = {
        {"a value", {{"a b", {"5", "d"}}, {"a c", {"2", "d"}}, {"e", {"3"}}}, 0, 0, 1},
        {"two values", {{"a b", {"5", "d"}}, {"a c", {"6", "d"}}, {"e", {"4"}}}, 0, 0, 2},
        {"a value emptied", {{"a b", {"", "d"}}, {"a c", {"6", "d"}}, {"e", {"4"}}}, 0, 0, 1},
        {"a value back", {{"a b", {"9", "d"}}, {"a c", {"6", "d"}}, {"e", {"4"}}}, 0, 0, 1},
        {"a description", {{"a b", {"9", "x"}}, {"a c", {"6", "d"}}, {"e", {"4"}}}, 0, 0, 0},
        {"a key comes",
         {{"a b", {"9", "x"}}, {"a bb", {"7"}}, {"a c", {"6", "d"}}, {"e", {"4"}}}, 1, 0, 0},
        {"its value",
         {{"a b", {"9", "x"}}, {"a bb", {"8"}}, {"a c", {"6", "d"}}, {"e", {"4"}}}, 0, 0, 1},
        {"a key goes", {{"a b", {"9", "x"}}, {"a bb", {"8"}}, {"e", {"4"}}}, 0, 1, 0},
        {"a path step gets a value",
         {{"a", {"1"}}, {"a b", {"9", "x"}}, {"a bb", {"8"}}, {"e", {"4"}}}, 0, 0, 1},
        {"and changes it",
         {{"a", {"2"}}, {"a b", {"9", "x"}}, {"a bb", {"3"}}, {"e", {"4"}}}, 0, 0, 2},
    };
    firstAdd(model_.get(), model(), reportOf({{"a b", {"1", "d"}}, {"a c", {"2", "d"}}, {"e", {"3"}}}),
             true);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        Announced spy(model_.get());
        updateTree(model_.get(), model(), reportOf(step.report), nullptr, model_->items());
        EXPECT_EQ(spy.inserted.count(), step.inserted);
        EXPECT_EQ(spy.removed.count(), step.removed);
        EXPECT_EQ(spy.changed.count(), step.changed);
        // A second model filled from scratch is the reference. Comparing both the rows and the
        // entry keys catches a refresh that shows the right text but leaves its bookkeeping out of
        // step, which would spoil the following refresh.
        ProjectTreeModel fresh;
        firstAdd(&fresh, fresh.modelItem(), reportOf(step.report), true);
        EXPECT_EQ(outline(model()), outline(fresh.modelItem()));
        EXPECT_EQ(keysOf(model_->items()), keysOf(fresh.items()));
    }
}

// In a key, a blank starts a new level while "|#|" stands for a blank inside a name. So
// "data|#|scalar x" becomes the row "data scalar" with the child "x", and the value "p|#|q" is
// shown as "p q". The entries keep the raw separator, so that they can still be told apart by
// level.
TEST_F(ProjectTree, FirstFillAndItsEntries)
{
    firstAdd(model_.get(), model(),
             reportOf({{"a b", {"1", "desc", "console list b"}},
                       {"a c", {"2"}},
                       {"data|#|scalar x", {"p|#|q", "two words"}}}),
             true);
    EXPECT_EQ(outline(model()),
              QStringList({"a", "  b :  1", "  c :  2", "data scalar", "  x :  p q"}));
    EXPECT_EQ(keysOf(model_->items()),
              QStringList({"a", "a b :  1", "a c :  2", "data|#|scalar", "data|#|scalar x :  p|#|q"}));
    const ProjectTreeItem* b = model()->child(0)->child(0);
    EXPECT_EQ(b->data(1).toString(), "desc");
    EXPECT_EQ(b->data(2).toString(), "console list b");

    // A one-component key keeps " :  " in its entry even without a value.
    firstAdd(model_.get(), model_->programItem(), reportOf({{"echo", {"", "Echo"}}}), true);
    EXPECT_EQ(keysOf(model_->progItems()), QStringList({"echo :  "}));
    EXPECT_EQ(outline(model_->programItem()), QStringList({"echo"}));
    updateTree(model_.get(), model_->programItem(), reportOf({{"echo", {"on", "Echo"}}}), nullptr,
               model_->progItems());
    EXPECT_EQ(outline(model_->programItem()), QStringList({"echo :  on"}));

    // An empty report is a valid one: it removes the remaining rows and their entries, and does
    // not mean that nothing is known.
    updateTree(model_.get(), model(), StateInfoOutput(), nullptr, model_->items());
    EXPECT_EQ(model()->childCount(), 0);
    EXPECT_TRUE(model_->items().isEmpty());
}

// Children of n nodes "p<i>", each with one grandchild.
Report family(const QString& parent, int n)
{
    Report out;
    for (int i = 0; i < n; ++i) {
        // The number is padded to four digits so that text order equals numeric order: c0002 comes
        // before c0010, where unpadded names would put c10 before c2. The checks on the first and
        // last overflow items depend on it.
        const QString child = QStringLiteral("%1 c%2").arg(parent).arg(i, 4, 10, QLatin1Char('0'));
        out.append({child, {QString::number(i)}});
        out.append({child + QStringLiteral(" g"), {QStringLiteral("x")}});
    }
    return out;
}

// The cap counts direct children, so 501 exceeds it, but the overflow list takes the grandchildren
// too: 501 times 2 gives 1002 items. Each item is the full key followed by its values. The node
// loses its rows, says so in its text and is underlined, while its neighbour "z" is unaffected.
TEST_F(ProjectTree, MoreThanFiveHundredChildrenGoToTheOverflowList)
{
    firstAdd(model_.get(), model(), reportOf({{"n", {"v"}}, {"z", {"1"}}}), true);
    updateTree(model_.get(), model(), reportOf(Report{{"n", {"v"}}, {"z", {"1"}}} + family("n", 501)),
               nullptr, model_->items());
    const ProjectTreeItem* n = model()->child(0);
    EXPECT_EQ(n->childCount(), 0);
    EXPECT_EQ(n->data(0).toString(), "n :  v (Too many to list...)");
    ASSERT_EQ(n->overflow().size(), 1002);
    EXPECT_EQ(n->overflow().first(), QStringList({"n c0000", "0"}));
    EXPECT_EQ(n->overflow()[1], QStringList({"n c0000 g", "x"}));
    EXPECT_EQ(n->overflow().last(), QStringList({"n c0500 g", "x"}));
    EXPECT_EQ(outline(model()).last(), "z :  1");
    EXPECT_TRUE(model_->index(0, 0, model_->modelIndex()).data(Qt::FontRole).value<QFont>().underline());

    // The branch keeps refreshing: back to 500 children, all shown.
    updateTree(model_.get(), model(), reportOf(Report{{"n", {"v"}}} + family("n", 500)), nullptr,
               model_->items());
    EXPECT_EQ(model()->child(0)->childCount(), 500);
    EXPECT_TRUE(model()->child(0)->overflow().isEmpty());
    EXPECT_EQ(model()->child(0)->data(0).toString(), "n :  v");
    EXPECT_EQ(model()->childCount(), 1);

    // A first fill has no cap.
    model_->removeChildren(model());
    firstAdd(model_.get(), model(), reportOf(family("n", 501)), true);
    EXPECT_EQ(model()->child(0)->childCount(), 501);
}

// Here the branch's own item exceeds the cap and so carries the overflow list. The 600 keys give
// 1200 items because the path step of each, such as "k000", is listed along with its leaf. The
// next small report must find the branch empty and fill it normally.
TEST_F(ProjectTree, MoreThanFiveHundredTopLevelEntriesLeaveTheBranchUsable)
{
    Report many;
    for (int i = 0; i < 600; ++i)
        many.append({QStringLiteral("k%1 leaf").arg(i, 3, 10, QLatin1Char('0')), {"1"}});
    firstAdd(model_.get(), model(), reportOf({{"k000 leaf", {"1"}}}), true);
    updateTree(model_.get(), model(), reportOf(many), nullptr, model_->items());
    EXPECT_EQ(model()->childCount(), 0);
    EXPECT_EQ(model()->overflow().size(), 1200);
    updateTree(model_.get(), model(), reportOf({{"a", {"1"}}, {"b", {"2"}}}), nullptr,
               model_->items());
    EXPECT_EQ(outline(model()), QStringList({"a :  1", "b :  2"}));
    EXPECT_TRUE(model()->overflow().isEmpty());
}

// The first flag asks for the Model State branch and the third for Watch, as the calls with single
// flags show. The first half of the result tells whether Model State was refreshed; filling an
// empty branch does not count as that.
TEST_F(ProjectTree, PeriodicRefresh)
{
    kernel().modelState_ = reportOf({{"ball count", {"1"}}});
    kernel().programState_ = reportOf({{"echo", {"on", "Echo"}}});
    model_->watch()[QStringLiteral("ball count")] = QStringList{QStringLiteral("Restoring")};
    model_->watch()[QStringLiteral("zone count")] = QStringList{QStringLiteral("Restoring")};

    // Idle, no notice: the empty branches fill, nothing refreshes.
    EXPECT_EQ(model_->onPeriodicUpdate(true, true, true, nullptr), std::make_pair(false, false));
    EXPECT_EQ(outline(model()), QStringList({"ball", "  count :  1"}));
    EXPECT_EQ(outline(model_->programItem()), QStringList({"echo :  on"}));
    EXPECT_EQ(outline(model_->watchItem()),
              QStringList({"ball", "  count :  1", "zone", "  count :  Not Present"}));
    // One report served both the Model State and the Watch branch. Fetching is counted because it
    // costs the engine work: the count is still 2 after the cycling calls below, so calls that do
    // not refresh do not fetch either.
    EXPECT_EQ(kernel().modelStateCalls_, 1);

    kernel().modelState_ = reportOf({{"ball count", {"2"}}});
    EXPECT_EQ(model_->onPeriodicUpdate(true, true, true, nullptr), std::make_pair(false, false));
    EXPECT_EQ(outline(model()), QStringList({"ball", "  count :  1"}));

    // While cycling, every tenth call refreshes.
    kernel().inCycle_ = true;
    // Calls made while idle do not count towards the ten. Two have gone before, yet nine more pass
    // without a refresh once the engine is cycling, and the tenth brings the new value.
    for (int call = 1; call < 10; ++call)
        EXPECT_EQ(model_->onPeriodicUpdate(true, true, true, nullptr), std::make_pair(false, false))
            << call;
    EXPECT_EQ(model_->onPeriodicUpdate(true, true, true, nullptr), std::make_pair(true, false));
    EXPECT_EQ(outline(model()), QStringList({"ball", "  count :  2"}));
    EXPECT_EQ(outline(model_->watchItem()).at(1), "  count :  2");
    EXPECT_EQ(kernel().modelStateCalls_, 2);
    kernel().inCycle_ = false;

    // A command notice makes the next call refresh; the one after does not.
    kernel().modelState_ = reportOf({{"ball count", {"3"}}});
    // The notice merely sets a flag that the next periodic call uses up, so a burst of commands
    // leads to one refresh. With the Watch flag off in that call, the watched value stays at 2
    // while Model State moves on to 3.
    notices_.notification(kelvor::NoticeSet{1});
    EXPECT_TRUE(model_->changed());
    EXPECT_EQ(model_->onPeriodicUpdate(true, false, false, nullptr), std::make_pair(true, false));
    EXPECT_EQ(outline(model()), QStringList({"ball", "  count :  3"}));
    EXPECT_EQ(outline(model_->watchItem()).at(1), "  count :  2");
    EXPECT_EQ(model_->onPeriodicUpdate(true, false, false, nullptr), std::make_pair(false, false));
    notices_.notification(kelvor::NoticeSet{2});
    EXPECT_TRUE(model_->changed());
}

// The expansion is a request that waits for a periodic call with a view. That call fills the
// branch first, since there is nothing to expand before, then opens the heading and the path row
// "ball", and clears the request so that a user's later collapsing is respected.
TEST_F(ProjectTree, WatchBranchExpandsOnceWhenAsked)
{
    kernel().modelState_ = reportOf({{"ball count", {"1"}}});
    model_->watch()[QStringLiteral("ball count")] = QStringList{QStringLiteral("Restoring")};
    QTreeView view;
    view.setModel(model_.get());
    model_->expandWatch(true);
    model_->onPeriodicUpdate(false, false, true, &view);
    const QModelIndex watch = model_->index(6, 0);
    EXPECT_TRUE(view.isExpanded(watch));
    EXPECT_TRUE(view.isExpanded(model_->index(0, 0, watch)));
    EXPECT_FALSE(model_->expandWatch());
}

TEST_F(ProjectTree, FileListHandlers)
{
    kelvor::FileListModel_DataFiles data(QStringLiteral("Data Files"), nullptr, 1);
    kelvor::FileListModel_SavedStates states(QStringLiteral("Saved States"), nullptr, 1);
    model_->registerModel(&data, QStringLiteral("data files"));
    model_->registerModel(&states, QStringLiteral("save files"));
    ProjectTreeItem* project = model_->projectItem();
    ASSERT_EQ(project->childCount(), 2);
    // Column 1 of a section holds its registration number, counted from 0, whereas for a file row
    // the same column holds the path.
    EXPECT_EQ(project->child(0)->data(1), QVariant(0));
    EXPECT_EQ(project->child(1)->data(1), QVariant(1));
    EXPECT_EQ(model_->getFileListModel("data files"), &data);
    EXPECT_EQ(model_->getFileListModel("Data files"), nullptr);
    ProjectTreeItem* dataSection = project->child(0);
    ProjectTreeItem* stateSection = project->child(1);

    // A doubled separator: the cleaned name shows, the path stays as reported.
    window_->setWindowModified(false);
    // The modified flag was cleared just before, so this shows that adding a file by itself marks
    // the project as changed.
    data.addFile(QStringLiteral("/p//b.dat"));
    EXPECT_TRUE(window_->isWindowModified());
    data.addFile(QStringLiteral("/p/a.dat"));
    EXPECT_EQ(outline(dataSection), QStringList({"b.dat", "a.dat"}));
    EXPECT_EQ(dataSection->child(0)->data(1).toString(), "/p//b.dat");
    EXPECT_EQ(model_->parentModel(dataSection->child(0)), &data);
    EXPECT_TRUE(model_->supportsRemoval(dataSection->child(0)));
    // A section belongs to the project branch and has no list model above it; the lookup gives a
    // model for the file rows below it.
    EXPECT_EQ(model_->parentModel(dataSection), nullptr);
    data.removeFile(QStringLiteral("/p//b.dat"));
    EXPECT_EQ(outline(dataSection), QStringList({"a.dat"}));

    // Alphabetical sections file new rows by name.
    model_->sortAlpha(dataSection);
    data.addFile(QStringLiteral("/q/0.dat"));
    data.addFile(QStringLiteral("/q/b.dat"));
    EXPECT_EQ(outline(dataSection), QStringList({"0.dat", "a.dat", "b.dat"}));

    // Modified twice: one mark; its end takes it away.
    data.openFile(QStringLiteral("/p/a.dat"));
    data.fileHasBeenModified(QStringLiteral("/p/a.dat"));
    data.fileHasBeenModified(QStringLiteral("/p/a.dat"));
    EXPECT_EQ(dataSection->child(1)->data(0).toString(), "a.dat *");
    data.fileHasBeenSaved(QStringLiteral("/p/a.dat"));
    EXPECT_EQ(dataSection->child(1)->data(0).toString(), "a.dat");

    // A renamed row stays where it is, at row 2, and shows the full new path in column 0 as well,
    // unlike an added file, which shows its name there.
    data.fileHasBeenRenamed(QStringLiteral("/q/b.dat"), QStringLiteral("/q/c.dat"));
    EXPECT_EQ(dataSection->child(2)->data(0).toString(), "/q/c.dat");
    EXPECT_EQ(dataSection->child(2)->data(1).toString(), "/q/c.dat");
    data.clear();
    EXPECT_EQ(dataSection->childCount(), 0);

    // Saved states: the Model State row follows the saves, restores and resets.
    states.addFile(QStringLiteral("/s/one.sav"));
    states.addFile(QStringLiteral("/s/two.sav"));
    // The doubled separator must not prevent the match with "/s/two.sav". The row of the state
    // last saved is bold, and the next save moves the mark, so one state at most is bold here.
    Q_EMIT GuiKernel::instance()->saveModelStateNotice(QStringLiteral("/s//two.sav"));
    EXPECT_EQ(model_->modelItem()->data(0).toString(), "Model State :  two.sav");
    EXPECT_FALSE(stateSection->child(0)->showBold());
    EXPECT_TRUE(stateSection->child(1)->showBold());
    Q_EMIT GuiKernel::instance()->saveModelStateNotice(QStringLiteral("/s/one.sav"));
    EXPECT_TRUE(stateSection->child(0)->showBold());
    EXPECT_FALSE(stateSection->child(1)->showBold());

    // Two modifications leave a single " *" on the Model State row. The final save notice for the
    // file does not take the mark away, unlike on the file rows above; here the restore that
    // follows replaces the text.
    states.openFile(QStringLiteral("/s/one.sav"));
    states.fileHasBeenModified(QStringLiteral("/s/one.sav"));
    states.fileHasBeenSaved(QStringLiteral("/s/one.sav"));
    states.fileHasBeenModified(QStringLiteral("/s/one.sav"));
    EXPECT_EQ(model_->modelItem()->data(0).toString(), "Model State :  one.sav *");
    states.fileHasBeenSaved(QStringLiteral("/s/one.sav"));
    EXPECT_EQ(model_->modelItem()->data(0).toString(), "Model State :  one.sav *");

    // Between these two signals the engine's state is in flux, so the model is paused and flagged
    // as restoring. The end signal lifts both and names the state that is now current.
    Q_EMIT GuiKernel::instance()->restoreModelStateStartNotice();
    EXPECT_TRUE(model_->pause());
    EXPECT_TRUE(model_->restore());
    Q_EMIT GuiKernel::instance()->restoreModelStateEndNotice(QStringLiteral("/s/two.sav"));
    EXPECT_FALSE(model_->pause());
    EXPECT_FALSE(model_->restore());
    EXPECT_EQ(model_->modelItem()->data(1).toString(), "Model State :  two.sav");
    EXPECT_TRUE(stateSection->child(1)->showBold());
    Q_EMIT GuiKernel::instance()->resetModelStateNotice();
    EXPECT_EQ(model_->modelItem()->data(0).toString(), "Model State :  --");
    EXPECT_FALSE(stateSection->child(0)->showBold());
    EXPECT_FALSE(stateSection->child(1)->showBold());
}

TEST_F(ProjectTree, ProjectSignals)
{
    kelvor::FileListModel_DataFiles data(QStringLiteral("Data Files"), nullptr, 1);
    kelvor::FileListModel_SavedStates states(QStringLiteral("Saved States"), nullptr, 1);
    model_->registerModel(&data, QStringLiteral("data files"));
    model_->registerModel(&states, QStringLiteral("save files"));
    QSignalSpy resolve(model_.get(), &ProjectTreeModel::doResolveExpanded);

    // Column 0 shows the bare file name and column 1 the cleaned path, so "/w//x/p.prj" is
    // expected as "/w/x/p.prj".
    window_->setProjectPath(QStringLiteral("/w//x/p.prj"));
    model_->watch()[QStringLiteral("ball count")] = QStringList{QStringLiteral("Restoring")};
    Q_EMIT window_->restoreProjectComplete(true);
    EXPECT_EQ(model_->projectItem()->data(0).toString(), "Project :  p.prj");
    EXPECT_EQ(model_->projectItem()->data(1).toString(), "Project :  /w/x/p.prj");
    // Once per registered list, and the watch branch is filled once.
    EXPECT_EQ(resolve.count(), 2);
    EXPECT_EQ(outline(model_->watchItem()), QStringList({"ball", "  count :  Restoring"}));

    Q_EMIT window_->resetProjectComplete();
    EXPECT_EQ(model_->projectItem()->data(1).toString(), "Project :  --");
    // A reset empties the map of watched keys but leaves the row "ball" in the branch. The list
    // signal is checked again after the new project below: two more, one per registered list, make
    // 4.
    EXPECT_TRUE(model_->watch().isEmpty());
    EXPECT_EQ(model_->watchItem()->childCount(), 1);

    window_->setProjectPath(QStringLiteral("/w/new.prj"));
    Q_EMIT window_->createNewProject();
    EXPECT_EQ(model_->projectItem()->data(0).toString(), "Project :  new.prj");
    EXPECT_EQ(resolve.count(), 4);

    // A save under another name (Save Project As) shows the new name at once.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // An empty string is the result of a save that succeeded. The test emits no signal itself
    // here, so the new name can only have come through what saveProject does.
    ASSERT_EQ(window_->saveProject(dir.filePath(QStringLiteral("as.prj")), false), QString());
    EXPECT_EQ(model_->projectItem()->data(0).toString(), "Project :  as.prj");
    EXPECT_EQ(model_->projectItem()->data(1).toString(), "Project :  " + dir.filePath("as.prj"));
}

TEST_F(ProjectTree, OutlinesAndLeaves)
{
    // Leading blanks give the level and a tab separates the columns, so "a\tA" is a top row with
    // "A" in column 1. A line that is indented less than the one before, such as "  d" after "
    // c", returns to the matching parent.
    model_->setupModelData({"a\tA", "  b\tB", "    c", "  d", "e"}, model_->programItem());
    EXPECT_EQ(outline(model_->programItem()), QStringList({"a", "  b", "    c", "  d", "e"}));
    EXPECT_EQ(model_->programItem()->child(0)->data(1).toString(), "A");

    // Starting from a node with children, the search goes down to the first row without any, so
    // "c" comes first and "a" and "b" are skipped. It then carries on beyond the branch, which is
    // why the loop stops at the spacer in row 5, itself a leaf.
    ProjectTreeItem* leaf = nextLeaf(model_->programItem());
    QStringList leaves;
    while (leaf && leaf != model_->rootItem()->child(5)) {
        leaves << leaf->data(0).toString();
        leaf = nextLeaf(leaf);
    }
    EXPECT_EQ(leaves.mid(0, 3), QStringList({"c", "d", "e"}));

    // Sorting applies within each level and children move with their parent: "b" comes before "m",
    // and "k" before "z" below "m".
    model_->setupModelDataAlpha({"m", "  z", "  k", "b"}, model_->watchItem());
    EXPECT_EQ(outline(model_->watchItem()), QStringList({"b", "m", "  k", "  z"}));
}

} // namespace
