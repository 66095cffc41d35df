// The object tree's help commands and drag payload, and the overflow search dialog with its
// keyword rule, offscreen: the payload's bytes per kind of row (names quoted so that the
// parser reads them back unchanged), the help rules with an inline-help tree of the test, the
// keywords of field texts, and the dialog's search, collection and Return/OK rule.
#include "guilib/src/projecttreemodel.h"
#include "guilib/src/searchoverflowwidget.h"

#include "guilib/src/infowidget.h"
#include "guilib/src/kelvorapplication.h"
#include "viewgrund/src/filelistmodel.h"
#include "viewgrund/tests/suiteapplication.h"

#include <QtCore/QDataStream>
#include <QtCore/QMimeData>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>

#include "guilib/tests/qstringprint.h"

#include <gtest/gtest.h>

#include <memory>

using namespace kelvorxd;
using kelvor::ProjectTreeItem;

namespace {

// The strings of a payload, read until the data ends.
QStringList strings(const QMimeData* data)
{
    // A null payload reads as an empty list, the same as a payload without strings. A caller that
    // has to tell the two apart must check the pointer as well.
    QStringList out;
    if (!data)
        return out;
    // No count precedes the strings, so only the end of the data stops the loop below. The stream
    // version is fixed so that the reading does not depend on the default of the Qt in use.
    QDataStream in(data->data(treeMimeType));
    in.setVersion(QDataStream::Qt_5_15);
    while (!in.atEnd()) {
        QString s;
        in >> s;
        out << s;
    }
    return out;
}

// Gives the text as QDataStream writes a QString by default, high byte first, but without the
// length in front: "c" (U+0063) becomes 00 63.
QByteArray utf16be(const QString& s)
{
    QByteArray out;
    for (QChar c : s) {
        out.append(char(c.unicode() >> 8));
        out.append(char(c.unicode() & 0xFF));
    }
    return out;
}

// Builds a tree model over four file lists and hands out its rows and drag payloads. The lists are
// members declared before model_, so the model is destroyed first, while the lists it was given
// still exist.
class TreeDrag : public ::testing::Test {
protected:
    static void SetUpTestSuite() { suite_.start("projecttreedrag_test"); }
    static void TearDownTestSuite() { suite_.stop(); }
    void SetUp() override
    {
        model_ = std::make_unique<ProjectTreeModel>();
        // The order of registration is the order of the sections below the project row: 0 data
        // files, 1 plots, 2 save files, 3 results files. section() and the child() calls of the
        // tests count on it.
        model_->registerModel(&data_, QStringLiteral("data files"));
        model_->registerModel(&plots_, QStringLiteral("plots"));
        model_->registerModel(&states_, QStringLiteral("save files"));
        model_->registerModel(&results_, QStringLiteral("results files"));
    }
    // The source is static and outlives the test, while the function a test puts there refers to
    // that test's local table. It has to be gone before the next test drags a row.
    void TearDown() override { ProjectTreeModel::copyViewSource_ = nullptr; }
    QModelIndex section(int row) const { return model_->index(row, 0, model_->projectIndex()); }
    // The model returns a raw pointer that the caller owns, and null where a row or selection
    // gives no drag.
    std::unique_ptr<QMimeData> drag(const QModelIndexList& indexes) const
    {
        return std::unique_ptr<QMimeData>(model_->mimeData(indexes));
    }
    // A report node of the Model State branch with the given columns after its name.
    QModelIndex reportNode(const QString& key, const QStringList& list)
    {
        // The key is split at its blank into nested rows, so "ball count" becomes ball with count
        // below it. The loop then follows the first child down to the leaf, which is the added
        // node only if the branch was empty before.
        StateInfoOutput report;
        report[key] = list;
        firstAdd(model_.get(), model_->modelItem(), report, true);
        QModelIndex at = model_->modelIndex();
        while (model_->rowCount(at) > 0)
            at = model_->index(0, 0, at);
        return at;
    }
    QString fallback() const
    {
        // The help command expected where no row on the way up gives a help page of its own: the
        // front page's text from its fifth character on, behind "help ".
        return QStringLiteral("help ") + kelvor::Application::global_->getHelpFileFrontPage().mid(4);
    }

    static inline guitest::SuiteApplication<KelvorApplication> suite_;
    kelvor::FileListModel_DataFiles data_{QStringLiteral("Data Files"), nullptr, 1};
    kelvor::FileListModel_Plots plots_{QStringLiteral("Plots"), nullptr, 1};
    kelvor::FileListModel_SavedStates states_{QStringLiteral("Saved States"), nullptr, 1};
    kelvor::FileListModel_SavedStates results_{QStringLiteral("Results Files"), nullptr, 1};
    // Declared last, so that it is destroyed before the lists registered with it.
    std::unique_ptr<ProjectTreeModel> model_;
};

TEST_F(TreeDrag, PayloadOfEachKindOfRow)
{
    // The three names cover the quoting rule: a plain name goes into double quotes, a name with a
    // double quote into single quotes, and a name with both leaves no quote to use, so its row
    // gives no payload.
    data_.addFile(QStringLiteral("/p/a.dat"));
    data_.addFile(QStringLiteral("/p/a\"b.dat"));
    data_.addFile(QStringLiteral("/p/a\"b'c.dat"));
    plots_.addFile(QStringLiteral("Stress"));
    states_.addFile(QStringLiteral("/s/one.sav"));
    const QModelIndex report = reportNode(
        QStringLiteral("ball count"),
        {"5", "Number of balls", "console list ball|#|count", "help ball.html#count"});
    // A data file offers two strings, the console call and this workspace command, and both carry
    // the same quoted path.
    const QString open = QStringLiteral("workspace program gui workspace open data-file ");
    // Each case lists the strings in the order they are written, and an empty list means that the
    // row cannot be dragged. In the report node's command the mark |#| comes out as a blank, and
    // for the Plots rows |#copyView#| is present just when the copy view source says true.
    const struct {
        const char* what;
        QModelIndex row;
        bool copyView;
        QStringList payload;
    } cases[] = {
        {"the project row", model_->projectIndex(), true, {projHelp}},
        {"the Data Files section",
         section(0),
         true,
         {"workspace program gui workspace create data-file", projHelp}},
        {"the Plots section with copy view",
         section(1),
         true,
         {"workspace program gui workspace create plot |#copyView#|", projHelp}},
        {"the Plots section without copy view",
         section(1),
         false,
         {"workspace program gui workspace create plot", projHelp}},
        {"a data file",
         model_->index(0, 0, section(0)),
         true,
         {"console program call \"/p/a.dat\"", open + "\"/p/a.dat\""}},
        {"a data file holding a double quote",
         model_->index(1, 0, section(0)),
         true,
         {"console program call '/p/a\"b.dat'", open + "'/p/a\"b.dat'"}},
        {"a data file holding both quotes", model_->index(2, 0, section(0)), true, {}},
        {"a plot with copy view",
         model_->index(0, 0, section(1)),
         true,
         {"workspace program gui workspace open plot \"Stress\" |#copyView#|"}},
        {"a saved state", model_->index(0, 0, section(2)), true, {"console model restore \"/s/one.sav\""}},
        {"a report node", report, true, {"console list ball count", "help ball.html#count"}},
        {"the Model State row", model_->modelIndex(), true, {modelHelp}},
        {"the Watch row", model_->index(6, 0), true, {watchHelp}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The function refers to the table entry of this round. The table lives to the end of the
        // test, so the drags after the loop may still call the last function set here.
        ProjectTreeModel::copyViewSource_ = [&c] { return c.copyView; };
        const auto payload = drag({c.row});
        EXPECT_EQ(strings(payload.get()), c.payload);
        // strings() gives an empty list for null too, so this line is what proves that a refused
        // row has no payload at all.
        EXPECT_EQ(payload == nullptr, c.payload.isEmpty());
        if (payload) {
            EXPECT_EQ(payload->formats(), QStringList{treeMimeType});
        }
    }

    // The wire form: a length of 62 bytes, the UTF-16 text; no count before the strings.
    const auto file = drag({model_->index(0, 0, section(0))});
    const QByteArray bytes = file->data(treeMimeType);
    // The command has 21 characters up to the quoted path and 10 in it, together 31. At two bytes
    // each that is 62, or 3E in hexadecimal, in a four-byte length.
    EXPECT_EQ(bytes.left(4), QByteArray::fromHex("0000003E"));
    EXPECT_EQ(bytes.mid(4, 62), utf16be("console program call \"/p/a.dat\""));
    const auto one = drag({model_->projectIndex()});
    // The project row has a single string, so the whole payload can be compared. The length is
    // padded to eight hexadecimal digits, that is four bytes: 20 characters would give 40 bytes
    // and 00000028.
    EXPECT_EQ(one->data(treeMimeType),
              QByteArray::fromHex(QByteArray::number(projHelp.size() * 2, 16).rightJustified(8, '0')) +
                  utf16be(projHelp));

    // A drag takes exactly one valid row: neither two rows, each of which could be dragged alone,
    // nor an invalid index give a payload.
    EXPECT_EQ(drag({model_->projectIndex(), model_->modelIndex()}), nullptr);
    EXPECT_EQ(drag({QModelIndex()}), nullptr);
    EXPECT_EQ(model_->mimeTypes(), QStringList{"application/kelvor.suite.objects"});
}

TEST_F(TreeDrag, HelpOfEachKindOfRow)
{
    // Without a match the lookup reads the first row: a heading, "noop".
    HelpTreeContainer trees(QStringLiteral("bal^l\tnoop\n"
                                           "prog^ram\tp/program.html\n"
                                           "    ech^o\tp/echo.html\n"
                                           "    war^ning\tnoop\n"),
                            QString());
    // This goes into the fourth section, whose own help is saveHelp although its files fall back
    // to the front page.
    results_.addFile(QStringLiteral("/r/one.res"));
    data_.addFile(QStringLiteral("/p/a.dat"));
    StateInfoOutput settings;
    // The settings have a value and a description but no help column, so their help has to come
    // from the help tree: echo finds its page there, while warning finds "noop" and ends at the
    // front page.
    settings[QStringLiteral("echo")] = QStringList{"on", "Echo"};
    settings[QStringLiteral("warning")] = QStringList{"on", "Warnings"};
    firstAdd(model_.get(), model_->programItem(), settings, true);
    StateInfoOutput state;
    state[QStringLiteral("ball count")] = QStringList{"5", "Balls"};
    state[QStringLiteral("zone size")] = QStringList{"1", "Zones", "console list zone"};
    firstAdd(model_.get(), model_->modelItem(), state, true);
    StateInfoOutput helped;
    helped[QStringLiteral("cell box")] = QStringList{"1", "Cells"};
    firstAdd(model_.get(), model_->watchItem(), helped, true);
    // The help is set on the group "cell" and not on its value "box", so that the last case has to
    // walk up one level to find it. The mark |#| in it becomes a blank.
    model_->watchItem()->child(0)->setData(2, QStringLiteral("help cell|#|space.html"), true);

    ProjectTreeItem* program = model_->programItem();
    ProjectTreeItem* stateRow = model_->modelItem();
    // The nodes are asked for directly, without a view or a selection. The pointers stay valid
    // because nothing changes the tree after this table is built.
    const struct {
        const char* what;
        const ProjectTreeItem* node;
        QString help;
    } cases[] = {
        {"Project", model_->projectItem(), projHelp},
        {"Model State", stateRow, modelHelp},
        {"Watch", model_->watchItem(), watchHelp},
        {"Program Settings", program, progHelp},
        {"Data Files section", model_->projectItem()->child(0), dataHelp},
        {"Results Files section", model_->projectItem()->child(3), saveHelp},
        {"a data file", model_->projectItem()->child(0)->child(0), dataHelp},
        // Below "Results Files" the parent rule does not apply: the walk reaches Project.
        {"a results file", model_->projectItem()->child(3)->child(0), fallback()},
        {"a program setting", program->child(0), "help p/echo.html"},
        {"a program setting whose entry is noop", program->child(1), fallback()},
        {"a model-state value without help", stateRow->child(0)->child(0), fallback()},
        {"a value below a node with help", model_->watchItem()->child(0)->child(0),
         "help cell space.html"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(model_->getHelpFromItem(c.node), c.help) << c.what;
}

TEST_F(TreeDrag, KeywordsOfFieldTexts)
{
    // Quoted parts come first and the loose words after them, so "zone face" precedes ball. A
    // repeated keyword counts once, a quote of the other kind inside quotes is plain text, and an
    // unclosed quote stays part of its word. Empty quotes give one empty keyword, blanks alone
    // give none, and a tab does not separate words.
    const struct {
        QString text;
        QStringList keywords;
    } cases[] = {
        {"ball \"zone face\" 'x y' velocity", {"zone face", "x y", "ball", "velocity"}},
        {"\"a\" x \"a\"", {"a", "x"}},
        {"\"the 'b' word\"", {"the 'b' word"}},
        {"ball \"zone", {"ball", "\"zone"}},
        {"   ", {}},
        {"\"\"", {""}},
        {"a\tb", {"a\tb"}},
    };
    for (const auto& c : cases) {
        QLineEdit edit;
        edit.setText(c.text);
        // Both functions have to follow the same rule, so each text goes through the two of them.
        EXPECT_EQ(getKeywordsHere(&edit), c.keywords) << c.text.toStdString();
        EXPECT_EQ(getProjectKeywords(&edit), c.keywords) << c.text.toStdString();
    }
}

// Adds the overflow dialog for "ball" with four candidate names. The dialog has no parent, so the
// fixture owns it.
class Overflow : public TreeDrag {
protected:
    void SetUp() override
    {
        TreeDrag::SetUp();
        dialog_ = std::make_unique<SearchOverflowWidget>(
            nullptr, QStringLiteral("ball"),
            std::vector<QString>{"ball velocity", "ball x position", "zone x", "Ball force"},
            nullptr);
        // selectAll() can mark several rows only in a mode that permits a multiple selection.
        dialog_->results()->setSelectionMode(QAbstractItemView::ExtendedSelection);
    }
    QStringList listed() const
    {
        QStringList out;
        for (int i = 0; i < dialog_->results()->count(); ++i)
            out << dialog_->results()->item(i)->text();
        return out;
    }
    QStringList search(const QString& text)
    {
        // The search runs through a click on the real button, so the button's connection is tested
        // along with the matching.
        dialog_->searchEdit()->setText(text);
        QTest::mouseClick(dialog_->searchButton(), Qt::LeftButton);
        return listed();
    }
    void selectAll() { dialog_->results()->selectAll(); }
    // Copies the names collected so far into a list that can be compared; they are separate from
    // the rows the last search left on show.
    QStringList collected() const
    {
        QStringList out;
        for (const QString& s : dialog_->out())
            out << s;
        return out;
    }
    std::unique_ptr<SearchOverflowWidget> dialog_;
};

TEST_F(Overflow, SearchAndCollect)
{
    EXPECT_EQ(dialog_->getTitle(), "List of ball");
    EXPECT_EQ(listed().size(), 4);
    // The case of letters does not matter, and the matches keep the order in which the dialog was
    // given them.
    EXPECT_EQ(search("BALL"), QStringList({"ball velocity", "ball x position", "Ball force"}));
    // Every keyword has to occur: "ball velocity" has no x and "zone x" has no ball.
    EXPECT_EQ(search("ball x"), QStringList({"ball x position"}));
    // Empty quotes give one empty keyword, which every name contains, so this search brings back
    // the full list.
    EXPECT_EQ(search("\"\""), QStringList({"ball velocity", "ball x position", "zone x", "Ball force"}));
    // The message stands in the list as a row and can be selected, but adding it must not collect
    // it as a name.
    EXPECT_EQ(search("nothing"), QStringList({"No matching results found."}));
    selectAll();
    QTest::mouseClick(dialog_->addButton(), Qt::LeftButton);
    EXPECT_TRUE(dialog_->out().empty());

    search("velocity");
    // The second round adds the same name again; it must be collected once.
    for (int twice = 0; twice < 2; ++twice) {
        selectAll();
        QTest::mouseClick(dialog_->addButton(), Qt::LeftButton);
    }
    // A new search replaces the rows on show but keeps what was collected from earlier ones.
    search("zone");
    selectAll();
    QTest::mouseClick(dialog_->addButton(), Qt::LeftButton);
    EXPECT_EQ(collected(), QStringList({"ball velocity", "zone x"}));
    // Adding also clears the selection.
    EXPECT_TRUE(dialog_->results()->selectedItems().isEmpty());

    // exec() blocks in its own event loop, so the click has to be queued before it; the timer
    // fires once that loop runs.
    QTimer::singleShot(0, [this] { QTest::mouseClick(dialog_->cancelButton(), Qt::LeftButton); });
    EXPECT_EQ(dialog_->exec(), QDialog::Rejected);
    // Cancel drops the names collected before it, not just the last selection.
    EXPECT_TRUE(dialog_->out().empty());
}

TEST_F(Overflow, ReturnSearchesAndTheNextOkCloses)
{
    // The dialog is shown without exec(), so the test can go on working with it. Its visibility
    // and result() then tell whether it was closed.
    dialog_->show();
    dialog_->activateWindow();
    dialog_->searchEdit()->setFocus();
    dialog_->searchEdit()->setText(QStringLiteral("position"));
    // Return in the search field must run the search and leave the dialog open, instead of
    // accepting it as a default button would.
    QTest::keyClick(dialog_->searchEdit(), Qt::Key_Return);
    EXPECT_EQ(listed(), QStringList({"ball x position"}));
    EXPECT_TRUE(dialog_->isVisible());
    // After the search by Return, a single click on OK is enough to accept the dialog.
    QTest::mouseClick(dialog_->okButton(), Qt::LeftButton);
    EXPECT_FALSE(dialog_->isVisible());
    EXPECT_EQ(dialog_->result(), QDialog::Accepted);
}

} // namespace
