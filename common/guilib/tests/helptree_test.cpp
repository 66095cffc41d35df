// The inline help's trees, offscreen: building from documentation texts, the model's roles and
// Qt's model checks, the text search, matching typed lines in both trees, and the examples
// database over a fixture folder (the loading window and the poll flag gone on every way out).
#include "guilib/src/infowidget.h"

#include "guiengine/src/guikernelinput.h"
#include "guiengine/src/guikerneloutput.h"
#include "guiengine/src/guiprogram.h"
#include "guihost/src/fakeprogram.h"
#include "guilib/src/guikernel.h"
#include "guilib/src/kelvorapplication.h"
#include "utility/src/pollservice.h"
#include "viewgrund/tests/suiteapplication.h"

#include <QtCore/QDir>
#include <QtCore/QPointer>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QFont>
#include <QtTest/QAbstractItemModelTester>
#include <QtWidgets/QApplication>
#include <QtWidgets/QTreeView>
#include <QtWidgets/QWidget>

#include "guilib/tests/qstringprint.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

using namespace kelvorxd;

namespace {

inline void PrintTo(const QStringList& list, std::ostream* os)
{
    *os << "{\"" << list.join("\", \"").toStdString() << "\"}";
}

// The tree below `item` as "text(children) text ...".
QString shape(const HelpTreeItem* item)
{
    QStringList parts;
    for (int i = 0; i < item->childCount(); ++i) {
        const HelpTreeItem* c = item->child(i);
        QString text = c->data(0);
        if (c->childCount())
            text += "(" + shape(c) + ")";
        parts << text;
    }
    return parts.join(' ');
}

QStringList texts(const HelpTreeItems& items)
{
    QStringList out;
    for (const auto& [row, item] : items) {
        EXPECT_EQ(row, item->row()) << item->data(0).toStdString();
        out << item->data(0);
    }
    return out;
}

QStringList texts(const HelpTreeContainer::Result& result)
{
    QStringList out;
    for (const QModelIndex& i : result.first)
        out << i.data().toString();
    return out;
}

class HelpTree : public ::testing::Test {
protected:
    static void SetUpTestSuite() { suite_.start("helptree_test"); }
    static void TearDownTestSuite() { suite_.stop(); }
    static guitest::SuiteApplication<KelvorApplication> suite_;
};
guitest::SuiteApplication<KelvorApplication> HelpTree::suite_;

TEST_F(HelpTree, TextsBuildTrees)
{
    const struct {
        QString text;
        QString shape;
    } cases[] = {
        {"", ""},
        {"\n\n   \n", ""},
        {"a\tnoop\n  b\tb.html\n  c\tc.html\nd\td.html", "a(b c) d"},
        // Only the comparison of depths counts: d closes c's level and follows b.
        {"a\n    b\n        c\n      d", "a(b(c) d)"},
        // A tab is no depth.
        {"a\n\tb\tb.html", "a b"},
        // An indented first line stays at the top, and a shallower line after it still goes
        // below it (only "deeper than the level on top" counts); empty columns are dropped.
        {"   a\t\tx.html\n b", "a(b)"},
    };
    for (const auto& c : cases) {
        HelpTreeModel model(c.text, true, nullptr);
        EXPECT_EQ(shape(model.rootItem()), c.shape) << c.text.toStdString();
    }

    HelpTreeModel model("a\tnoop\n  b\tb.html\n  c\tc.html\nd\td.html\n   e\n", true, nullptr);
    const HelpTreeItem* a = model.rootItem()->child(0);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->child(1)->data(0), "c");
    EXPECT_EQ(a->child(1)->row(), 1);
    EXPECT_EQ(a->child(1)->data(1), "c.html");
    EXPECT_EQ(a->child(2), nullptr);
    EXPECT_EQ(a->child(-1), nullptr);
    EXPECT_EQ(model.rootItem()->child(1)->child(0)->data(0), "e");
    EXPECT_EQ(model.rootItem()->child(1)->child(0)->data(1), "");
}

TEST_F(HelpTree, TheModelShowsTheTree)
{
    HelpTreeModel model("a\tnoop\n  b\tb.html\n  c\tc.html\nd\td.html\n   e\n", true, nullptr);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    HelpTreeModel tavi("g\tnoop\n  g.f\tg.html\n", false, nullptr);

    EXPECT_EQ(model.objectName(), "Commands");
    EXPECT_EQ(tavi.objectName(), "TAVI");
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), "Commands");
    EXPECT_EQ(tavi.headerData(0, Qt::Horizontal).toString(), "TAVI");
    EXPECT_FALSE(model.headerData(1, Qt::Horizontal).toString().size());
    EXPECT_FALSE(model.headerData(0, Qt::Vertical).isValid());

    const QModelIndex a = model.index(0, 0);
    const QModelIndex c = model.index(1, 0, a);
    const QModelIndex d = model.index(1, 0);
    const QModelIndex e = model.index(0, 0, d);
    EXPECT_EQ(c.data().toString(), "c");
    EXPECT_EQ(model.parent(c), a);
    EXPECT_FALSE(model.parent(a).isValid());
    EXPECT_EQ(model.rowCount(a), 2);
    EXPECT_EQ(model.rowCount(model.index(0, 1, a)), 0);
    EXPECT_EQ(model.index(0, 1, a).data().toString(), "b.html");
    EXPECT_FALSE(model.index(2, 0, a).isValid());

    const struct {
        QModelIndex index;
        QString tooltip;
        bool bold;
    } roles[] = {
        {a, "No reference document available on F1", true},
        {c, "Press F1 for reference document", false},
        {e, "No reference document available on F1", true},
        {QModelIndex(), "No reference document available on F1", true},
    };
    for (const auto& r : roles) {
        EXPECT_EQ(model.data(r.index, Qt::ToolTipRole).toString(), r.tooltip);
        EXPECT_EQ(model.data(r.index, Qt::FontRole).value<QFont>().bold(), r.bold);
    }
    EXPECT_EQ(model.data(QModelIndex(), Qt::DisplayRole).toString(), "noop");
    EXPECT_FALSE(model.data(c, Qt::DecorationRole).isValid());
    EXPECT_EQ(model.flags(QModelIndex()), Qt::NoItemFlags);
    EXPECT_TRUE(model.flags(c) & Qt::ItemIsSelectable);
}

TEST_F(HelpTree, SearchFindsEntriesInPreOrder)
{
    HelpTreeModel model("Zone\tnoop\n  zone.apply\tz.html\n  zone face\tz.html#f\n"
                        "Apply\ta.html\n  x\tx.html\n",
                        true, nullptr);
    const struct {
        QString text;
        QStringList found;
    } cases[] = {
        {"apply", {"zone.apply", "Apply"}},
        {"zone", {"Zone", "zone.apply", "zone face"}},
        {"[zone];", {"Zone", "zone.apply", "zone face"}},
        {"  (zone   face) ", {"zone face"}},
        {".", {"zone.apply"}},
        {";[]()?", {}},
        {"", {}},
        {"nosuch", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(texts(model.search(c.text)), c.found) << c.text.toStdString();
    EXPECT_EQ(texts(model.allItems()),
              (QStringList{"Zone", "zone.apply", "zone face", "Apply", "x"}));
}

TEST_F(HelpTree, SplitBy)
{
    const struct {
        QString in;
        QChar s1, s2;
        bool command;
        QString out;
    } cases[] = {
        {"a b", '(', ')', true, "a b"},
        {"f(x) y", '(', ')', true, "f x  y"},
        {"f(x) y", '(', ')', false, "f  y"},
        {"f(a.b) y", '(', ')', false, "f a.b  y"},
        {"f(g(x) y)", '(', ')', true, "f g x  y"},
        {"a \"b\" c \"d\" e \"f", '"', '"', true, "a  c  e "},
        {"'a", '\'', '\'', false, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(splitBy(c.in, c.s1, c.s2, c.command), c.out) << c.in.toStdString();
}

const QString commandText = "mod^el\tnoop\n"
                            "    sol^ve\tm/solve.html\n"
                            "        rat^io <f>\tm/solve.html#ratio\n"
                            "        cyc^les <i>\tm/solve.html#cycles\n"
                            "        ela^stic onl^y\tm/solve.html#elastic\n"
                            "        on^ly\tm/solve.html#only\n"
                            "    cyc^le <i>\tm/cycle.html\n"
                            "    gra^vity <v>\tm/gravity.html\n"
                            "\n"
                            "on\ton.html\n"
                            "ran^ge\tr.html\n"
                            "    pos^ition <v>\tr.html#pos\n"
                            "zon^e\tnoop\n"
                            "    app^ly\tz/apply.html\n"
                            "        vel^ocity <v>\tz/apply.html#vel\n";

const QString taviText = "zone\tnoop\n"
                         "    zone.get\tt/zone.html#get\n"
                         "    zone.pos\tt/zone.html#pos\n"
                         "zone\tnoop\n"
                         "    zone.vel...\tt/zone2.html#vel\n"
                         "    zone.pos\tt/zone2.html#pos\n"
                         "gp\tnoop\n"
                         "    gp.pos\tt/gp.html#pos\n";

TEST_F(HelpTree, TypedLinesMatchTheirChain)
{
    HelpTreeContainer trees(commandText, taviText);
    EXPECT_EQ(HelpTreeContainer::instance(), &trees);
    const struct {
        QString line;
        bool scripting;
        QString tree;
        QStringList chain;
    } cases[] = {
        {"model solve xyz 1e-5", false, "Commands", {"mod^el", "sol^ve"}},
        {"  mod   sol  ", false, "Commands", {"mod^el", "sol^ve"}},
        {"mo solve", false, "Commands", {}},
        {"nosuch model solve ratio", false, "Commands", {}},
        // Unknown words are dropped from the front until one fits below what was found.
        {"model solve xyz abc ratio 1e-5 cycles 10",
         false,
         "Commands",
         {"mod^el", "sol^ve", "rat^io <f>", "cyc^les <i>"}},
        // Numbers, quoted values and script references never take part.
        {"model solve 'ratio' \"cycles\" @ratio 10", false, "Commands", {"mod^el", "sol^ve"}},
        {"model cycle 10", false, "Commands", {"mod^el", "cyc^le <i>"}},
        {"model solve (ratio) [cycles]",
         false,
         "Commands",
         {"mod^el", "sol^ve", "rat^io <f>", "cyc^les <i>"}},
        // A clean-up word between blanks never reaches the matcher; first on the line it does.
        {"model solve only", false, "Commands", {"mod^el", "sol^ve", "on^ly"}},
        {"model solve on", false, "Commands", {"mod^el", "sol^ve"}},
        {"on", false, "Commands", {"on"}},
        // A keyword of several words takes several typed words.
        {"model solve elastic only", false, "Commands", {"mod^el", "sol^ve", "ela^stic onl^y"}},
        {"model solve elastic only ratio=1",
         false,
         "Commands",
         {"mod^el", "sol^ve", "ela^stic onl^y", "rat^io <f>"}},
        {"zone apply velocity (1,0,0) range position (0,0,0)",
         false,
         "Commands",
         {"zon^e", "app^ly", "vel^ocity <v>"}},
        {"", false, "Commands", {}},
        {"10 'a'", false, "Commands", {}},
        // "@" and "[" lines go to the scripting tree, whatever the flag.
        {"@x = zone.get(1) + gp.pos", false, "TAVI", {"gp", "gp.pos"}},
        {"[gp.pos", false, "TAVI", {"gp", "gp.pos"}},
        {"  [x = zone.get(gp.pos(1)) + 2]", false, "TAVI", {"gp", "gp.pos"}},
        {"x = zone.get(1)", true, "TAVI", {"zone", "zone.get", "zone"}},
        // One level per segment; two top entries that match are both listed.
        {"local a = zone.pos", true, "TAVI", {"zone", "zone.pos", "zone", "zone.pos"}},
        {"zone.vel", true, "TAVI", {"zone", "zone", "zone.vel..."}},
        {"zone.nosuch", true, "TAVI", {"zone", "zone"}},
        {"gp", true, "TAVI", {"gp"}},
        // Only the last word starts a match: the passes go on only below entries found.
        {"gp.pos nosuch", true, "TAVI", {}},
        {"gp.pos zone.nosuch", true, "TAVI", {"zone", "zone"}},
        {"...", true, "TAVI", {}},
    };
    for (const auto& c : cases) {
        const HelpTreeContainer::Result r = trees.treeMatch(c.line, c.scripting);
        ASSERT_NE(r.second, nullptr) << c.line.toStdString();
        EXPECT_EQ(r.second->objectName(), c.tree) << c.line.toStdString();
        EXPECT_EQ(texts(r), c.chain) << c.line.toStdString();
        // Each index names its item's place.
        for (const QModelIndex& i : r.first)
            EXPECT_EQ(r.second->index(i.row(), 0, r.second->parent(i)), i);
    }
    // Without a command tree the command lines go to the scripting tree.
    EXPECT_EQ(texts(trees.search("pos", false)), (QStringList{"pos^ition <v>"}));
    EXPECT_EQ(texts(trees.search("pos", true)), (QStringList{"zone.pos", "zone.pos", "gp.pos"}));
    EXPECT_EQ(trees.allItems(true).first.size(), 8);
}

// The container owns both models: they go with it, and a view still showing one is left
// without a model rather than with a dangling one.
TEST_F(HelpTree, TheModelsGoWithTheContainer)
{
    QTreeView view;
    QPointer<HelpTreeModel> commands;
    QPointer<HelpTreeModel> tavi;
    {
        HelpTreeContainer trees(commandText, taviText);
        commands = trees.commandModel();
        tavi = trees.taviModel();
        view.setModel(commands);
        view.expandAll();
    }
    EXPECT_EQ(HelpTreeContainer::instance(), nullptr);
    EXPECT_FALSE(commands);
    EXPECT_FALSE(tavi);
    EXPECT_EQ(view.model(), nullptr);
}

// --- The examples database

// The program's kernel input, reporting a documentation folder of the test.
class DocInput : public GuiKernelInput {
public:
    std::string getDocDirectory() const override { return folder; }
    std::string folder;
};

class Examples : public HelpTree {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        QDir(dir_.path()).mkpath("doc");
        QDir(dir_.path()).mkpath("ex1");
        QDir(dir_.path()).mkpath("ex2");
        folder_ = QDir(QCoreApplication::applicationDirPath())
                      .relativeFilePath(dir_.filePath("doc"))
                      .toStdString();
        saved_ = GuiKernelInput::global_;
        input_ = std::make_unique<DocInput>();
        input_->folder = folder_;
        program_.setKernelInput(input_.get());
        ProgramAccess::instance()->setProgram(&program_);
        ASSERT_NE(GuiKernelOutput::global_, nullptr);
        QObject::connect(GuiKernelOutput::global_, &GuiKernelOutput::warningSignal, &parent_,
                         [this](const QString& m, uint, int, const QString&) { warnings_ << m; });
        kelvor::pollservice::setRaiserEnabled(false);
        parent_.resize(400, 300);
        parent_.move(100, 50);
        parent_.show();
    }
    void TearDown() override
    {
        ProgramAccess::instance()->setProgram(nullptr);
        input_.reset();
        GuiKernelInput::global_ = saved_;
        kelvor::pollservice::setInterruptHook({});
        kelvor::pollservice::setRaiserEnabled(true);
    }
    void write(const QString& name, const QString& text)
    {
        QFile f(dir_.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
    }
    // The example columns of the command-tree item at `path` (rows from the top).
    QStringList examples(HelpTreeContainer& trees, std::initializer_list<int> path)
    {
        const HelpTreeItem* item = trees.commandModel()->rootItem();
        for (int row : path)
            item = item->child(row);
        QStringList out;
        for (int i = 2; i < item->columnCount(); ++i)
            out << item->data(i);
        return out;
    }
    // The loading windows still open.
    static int loadingWindows()
    {
        int n = 0;
        for (QWidget* w : QApplication::allWidgets())
            n += w->objectName() == "container";
        return n;
    }
    void writeFixture()
    {
        write("doc/out_examples.txt",
              "p/ex1.html|Example One|/ex1/a.dat|/ex1/missing.dat|/ex1/b.dat\n"
              "project|Proj|/ex1/a.dat\n"
              "single\n"
              "\n"
              "p/ex2.html|Example Two|/ex2/c.dat|/ex1/missing.dat\n");
        write("ex1/a.dat", "; model cycle 1\n"
                           "model solve ratio 1e-5 ...\n"
                           "   cycles 100\n"
                           "model cycle 10\n"
                           "model cycle 20\n"
                           "model\n"
                           "zone apply velocity (1,0,0) range position (0,0,0)\n");
        write("ex1/b.dat", "model gravity 0 0 -10 ; a comment\n");
        write("ex2/c.dat", "  model cycle 5  \n");
    }

    QTemporaryDir dir_;
    std::string folder_;
    GuiKernelInput* saved_ = nullptr;
    std::unique_ptr<DocInput> input_;
    test::FakeProgram program_;
    QWidget parent_;
    QStringList warnings_;
};

TEST_F(Examples, StatementsAttachExamplesToTheirEntries)
{
    writeFixture();
    HelpTreeContainer trees(commandText, taviText);
    EXPECT_FALSE(trees.commandExamplesAdded());
    trees.addCommandExamplesToTree(&parent_);
    EXPECT_TRUE(trees.commandExamplesAdded());

    const QString one = "Example One|p/ex1.html|";
    // The continuation joins after one blank, behind the blank before the mark.
    const QString solve = "model solve ratio 1e-5  cycles 100";
    const struct {
        std::initializer_list<int> path;
        QStringList examples;
    } cases[] = {
        {{0}, {}},
        // The second source line for a word on it, the joined statement every time.
        {{0, 0}, {one + "model solve ratio 1e-5 ...|" + solve}},
        {{0, 0, 0}, {one + "model solve ratio 1e-5 ...|" + solve}},
        {{0, 0, 1}, {one + "cycles 100|" + solve}},
        // One entry for the example's repeated command; another example adds its own.
        {{0, 1},
         {one + "model cycle 10|model cycle 10",
          "Example Two|p/ex2.html|model cycle 5|model cycle 5"}},
        // The file after a missing one is read.
        {{0, 2}, {one + "model gravity 0 0 -10 ; a comment|model gravity 0 0 -10 ; a comment"}},
        // "range" starts the command again.
        {{2},
         {one + "zone apply velocity (1,0,0) range position (0,0,0)|zone apply velocity "
                "(1,0,0) range position (0,0,0)"}},
        {{2, 0},
         {one + "zone apply velocity (1,0,0) range position (0,0,0)|zone apply velocity "
                "(1,0,0) range position (0,0,0)"}},
        {{3, 0, 0},
         {one + "zone apply velocity (1,0,0) range position (0,0,0)|zone apply "
                "velocity (1,0,0) range position (0,0,0)"}},
        // Grouping entries carry none.
        {{3}, {}},
    };
    for (const auto& c : cases) {
        QStringList where;
        for (int r : c.path)
            where << QString::number(r);
        EXPECT_EQ(examples(trees, c.path), c.examples) << where.join('.').toStdString();
    }
    // The missing file once, with its full path; nothing left behind.
    EXPECT_EQ(warnings_, QStringList{"The data file " + HelpTreeContainer::documentationFolder() +
                                     "/../ex1/missing.dat does not exist"});
    EXPECT_EQ(loadingWindows(), 0);
    EXPECT_EQ(kelvor::pollservice::registeredCount(), 0u);

    // A second call reads nothing.
    write("ex2/c.dat", "model gravity 1\n");
    trees.addCommandExamplesToTree(&parent_);
    EXPECT_EQ(examples(trees, {0, 2}).size(), 1);
}

TEST_F(Examples, AMissingIndexLoadsNothingAndAnInterruptLeavesNothingBehind)
{
    {
        HelpTreeContainer trees(commandText, taviText);
        trees.addCommandExamplesToTree(&parent_);
        EXPECT_TRUE(trees.commandExamplesAdded());
        EXPECT_TRUE(examples(trees, {0, 1}).isEmpty());
        EXPECT_TRUE(warnings_.isEmpty());
    }

    writeFixture();
    HelpTreeContainer trees(commandText, taviText);
    // The poll flag is raised at the start: the first line runs the interrupt check.
    int windowsSeen = -1;
    QPoint place;
    kelvor::pollservice::setInterruptHook([&](bool) {
        windowsSeen = loadingWindows();
        for (QWidget* w : QApplication::allWidgets()) {
            if (w->objectName() == "container")
                place = w->window()->pos();
        }
        throw std::runtime_error("interrupted");
    });
    EXPECT_THROW(trees.addCommandExamplesToTree(&parent_), std::runtime_error);
    // Over the parent, a quarter of its size in.
    EXPECT_EQ(place, parent_.pos() + QPoint(100, 75));
    EXPECT_EQ(windowsSeen, 1);
    EXPECT_EQ(loadingWindows(), 0);
    EXPECT_EQ(kelvor::pollservice::registeredCount(), 0u);
    EXPECT_TRUE(trees.commandExamplesAdded());
    EXPECT_TRUE(examples(trees, {0, 1}).isEmpty());
}

// The engine wrapper binds the real engine, which reads the manual index from the folder the
// program reports, and builds both trees from the engine's texts; they go with the wrapper.
TEST_F(Examples, TheEngineWrapperBuildsBothTreesFromTheEngine)
{
    write("doc/out_commands.txt", "model.cycle model/cycle.html MODel CYCle &lt;i&gt;\n"
                                  "model.solve model/solve.html MODel SOLve\n");
    write("doc/out_tavi.txt", "zone.get tavi/zone.html#get zone.get(z)\n");
    ProgramAccess::instance()->setProgram(nullptr);
    GuiKernel* saved = GuiKernel::global_;
    qputenv("KELVOR_ENGINE_FILE", ENGINE_FILE);
    QPointer<HelpTreeModel> commands;
    QPointer<HelpTreeModel> tavi;
    {
        GuiKernel kernel;
        kernel.bind();
        HelpTreeContainer* trees = HelpTreeContainer::instance();
        ASSERT_NE(trees, nullptr);
        EXPECT_EQ(shape(trees->commandModel()->rootItem()), "model(cycle <i> solve)");
        EXPECT_EQ(shape(trees->taviModel()->rootItem()), "zone(zone.get(z))");
        EXPECT_EQ(texts(trees->treeMatch("model cycle 5", false)),
                  (QStringList{"model", "cycle <i>"}));
        commands = trees->commandModel();
        tavi = trees->taviModel();
    }
    // The trees and their models went with the wrapper.
    EXPECT_EQ(HelpTreeContainer::instance(), nullptr);
    EXPECT_FALSE(commands);
    EXPECT_FALSE(tavi);
    qunsetenv("KELVOR_ENGINE_FILE");
    GuiKernel::global_ = saved;
}

} // namespace
