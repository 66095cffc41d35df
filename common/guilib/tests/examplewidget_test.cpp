// The examples browser, offscreen, over a fixture application folder: an index with records of
// every kind, example folders with pages, project files and data files, and stand-in sibling
// programs. Every program start is intercepted.
#include "guilib/src/examplewidget.h"

#include "base/src/baseexception.h"
#include "guilib/src/kelvorapplication.h"
#include "shared/tests/testsettings.h"

#include "guilib/tests/qstringprint.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QFontMetrics>
#include <QtGui/QStandardItemModel>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using kelvorxd::ExampleWidget;

namespace {

// The running program's code: "ZORV3D" or "ZORV2D".
const QString own = kelvorxd::KelvorApplication::getEngineName().toUpper();
const QString dim = KELVOR_DIM == 3 ? QStringLiteral("3d") : QStringLiteral("2d");

// The same literal goes into the index and into the expected dialog width, so the two stay in
// step. It has to remain the widest name of the fixture, or the width check measures the wrong
// row.
const char* const longName = "A very long example name that is wider than every row of the "
                             "dialog would be on its own, so that it sets the width (TOLM)";

// One intercepted program start. The tests read the copied project file as the first argument and
// the example's page as the second.
struct Start {
    QString program;
    QStringList arguments;
};

// Each test gets a new application folder, copy folder and parent window. The application folder
// and the starter are static in ExampleWidget, so SetUp points them at this fixture and TearDown
// must take them back before it is gone.
class ExampleWidgetTest : public ::testing::Test {
protected:
    // One QApplication serves the whole process and is left undeleted, as widgets cannot exist
    // without one.
    static void SetUpTestSuite()
    {
        // QApplication keeps a reference to argc and the pointer to argv for its lifetime, so
        // these are static rather than locals. The name is a writable array because argv takes
        // char*.
        static int argc = 1;
        static char name[] = "examplewidget_test";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            new QApplication(argc, argv);
    }

    // Lays out the folder, index and programs before a test makes its widget, since the
    // constructor already reads the index and throws if it is missing.
    void SetUp() override
    {
        // A fatal failure here leaves SetUp, and gtest then skips the test body, so nothing is
        // written to a folder that was not created.
        ASSERT_TRUE(app_.isValid() && copies_.isValid());
        // A record is kind, page, example folder and project file, divided by "|". The last part
        // of the folder is the example's name: "/ex3d/brom/Slope stability (BROM3D)" gives "Slope
        // stability (BROM3D)", with the code in brackets. The page is relative to "doc", the
        // folder to the application folder.
        file("doc/out_examples.txt",
             "doc|some|other|record\n"
             "project|pages/slope.html|/ex3d/brom/Slope stability (BROM3D)|slope.prj\n"
             "project|pages/failure.html|/ex3d/brom/slope failure (BROM3D)|failure.prj\n"
             "project|pages/chart.html|/ex3d/brom/Stability chart (BROM3D)|chart.prj\n"
             "project|pages/joint.html|/ex3d/jox/Joint shear (JOX3D)|joint.prj\n"
             "project|pages/bench.html|/ex3d/common/Bench mark (COMMON3D)|bench.prj\n"
             "project|pages/flow.html|/ex3d/coupling/Flow coupled (COUPLING)|flow.prj\n"
             "project|pages/punch.html|/ex3d/coupling/Rigid PUNCH Indentation (COUPLING)|p.prj\n"
             "project|pages/plain.html|/ex3d/misc/plainname|plain.prj\n"
             "project|pages/dash.html|/ex3d/misc/Dashed (X-Y)|dash.prj\n"
             "project|pages/planar.html|/ex2d/jox/Planar (JOX2D)|planar.prj\n"
             "project|pages/own.html|/ex3d/own/Own example (" +
                 own.toUtf8() +
                 ")|own.prj\n"
                 "project|pages/twin3.html|/examples3d/twin/Twin model (JOX2D)|twin3.prj\n"
                 "project|pages/twin2.html|/examples2d/twin/Twin model (JOX2D)|twin2.prj\n"
                 "project|pages/long.html|/ex3d/long/" +
                 QByteArray(longName) +
                 "|long.prj\n"
                 "project|pages/missing.html|/ex3d/missing/Missing project (TOLM)|none.prj\n"
                 "Project|pages/x.html|/ex3d/x/Capital kind (BROM3D)|x.prj\n"
                 "project|pages/short.html|/ex3d/short/Short record (BROM3D)\n");
        // Pages: alpha only in the slope page; "delta" in a paragraph, "echo" outside one,
        // "foxtrot" only in a link.
        file("doc/pages/slope.html", "<h1>alpha</h1>\n<p>alpha and delta</p>\n"
                                     "echo outside a paragraph\n"
                                     "<p>see <a href=\"x\">foxtrot</a> here</p>\n");
        // This page holds none of the searched words. Several other indexed pages are not written
        // at all, so a search also meets examples whose page is missing.
        file("doc/pages/chart.html", "<p>nothing to see</p>\n");
        // Project files: the first DataFiles list (the line after its own is skipped).
        file("ex3d/brom/Slope stability (BROM3D)/slope.prj",
             "[Project]\nDataFiles\n[\n  \"main.dat\",\n  \"mesh.b3grid\",\n  \"sub/second.dat\"\n"
             "]\nDataFiles\n[\n\"late.dat\"\n]\n");
        // Each of beta, gamma, hotel and india stands in one file of this example, so a search
        // result tells which file was read: beta and hotel come from listed data files, gamma from
        // the grid file, india from the second list.
        file("ex3d/brom/Slope stability (BROM3D)/main.dat", "model cycle 10 ; beta\n");
        file("ex3d/brom/Slope stability (BROM3D)/mesh.b3grid", "gamma\n");
        file("ex3d/brom/Slope stability (BROM3D)/sub/second.dat", "hotel\n");
        file("ex3d/brom/Slope stability (BROM3D)/late.dat", "india\n");
        // The two dot entries, a file and a folder, must not arrive in the copy when the example
        // is opened.
        file("ex3d/brom/Slope stability (BROM3D)/.hidden", "secret\n");
        file("ex3d/brom/Slope stability (BROM3D)/.git/config", "secret\n");
        // No page exists for this example, so it can match "alpha" only through f.dat.
        file("ex3d/brom/slope failure (BROM3D)/failure.prj", "DataFiles\n[\n\"f.dat\"\n]\n");
        file("ex3d/brom/slope failure (BROM3D)/f.dat", "alpha\n");
        // A project file without a DataFiles list, as in the next ones: it gives the search
        // nothing to read, but it has to exist for the example to open.
        file("ex3d/brom/Stability chart (BROM3D)/chart.prj", "none\n");
        file("ex3d/own/Own example (" + own + ")/own.prj", "none\n");
        // The twins share one name in the list, so only the "3d" or "2d" in the folder path and
        // the differing project files show which of them was opened.
        file("examples3d/twin/Twin model (JOX2D)/twin3.prj", "none\n");
        file("examples2d/twin/Twin model (JOX2D)/twin2.prj", "none\n");
        file("ex3d/coupling/Flow coupled (COUPLING)/flow.prj", "none\n");
        file("ex3d/coupling/Rigid PUNCH Indentation (COUPLING)/p.prj", "none\n");
        file("ex3d/jox/Joint shear (JOX3D)/joint.prj", "none\n");
        file("ex3d/misc/plainname/plain.prj", "none\n");
        // The index names none.prj for this example. The folder exists without it, so copying
        // works and the check for the project file fails.
        file("ex3d/missing/Missing project (TOLM)/other.prj", "none\n");
        // Stand-in programs: siblings end in the major version and "_gui".
        for (const char* p : {"brom3d900_gui", "jox3d900_gui", "jox2d900_gui", "tolm900_gui",
                              "lorivane_x900_gui", "axkh7b379_gui", "brom3d_gui"})
            file(p, "#!/bin/false\n");
        // A folder whose name fits the pattern of a program; it must not turn up in programs().
        QDir(app_.path()).mkpath("folder900_gui");
        ExampleWidget::setApplicationFolder(app_.path());
        // Records the call and reports success without running anything. It captures the fixture,
        // so it must not outlive it.
        ExampleWidget::setStarter([this](const QString& program, const QStringList& arguments) {
            starts_.push_back({program, arguments});
            return true;
        });
        // The whole group goes first, so codes or choices left by another test cannot check rows
        // here. In the other order the copy path set next would be lost.
        QSettings().remove("examples");
        QSettings().setValue("examples/example copy path", copies_.path());
        // The odd height pins the rounding of the dialog's height: 801 / 2 gives 400 in whole
        // numbers.
        parent_.resize(1000, 801);
    }
    // Both settings are static and would reach past this test; the starter would then push into a
    // destroyed starts_.
    void TearDown() override
    {
        ExampleWidget::setStarter({});
        ExampleWidget::setApplicationFolder(QString());
    }

    // Writes one file under the application folder, replacing an earlier one. A failed open leaves
    // only this helper, but as a fatal failure it still keeps the test body from running when it
    // happens in SetUp.
    void file(const QString& name, const QByteArray& text)
    {
        const QString path = app_.filePath(name);
        // Creates the parent folders too, so names such as "sub/second.dat" need no preparation.
        // The file is flushed and closed when f goes out of scope.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << name.toStdString();
        f.write(text);
    }
    QString program(const char* name) const { return app_.filePath(name); }

    // The widget has parent_ as its Qt parent but is owned by the returned pointer.
    // Delete-on-close is turned off so that closing the dialog does not destroy what the pointer
    // will delete again.
    std::unique_ptr<ExampleWidget> make()
    {
        auto w = std::make_unique<ExampleWidget>(&parent_);
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        return w;
    }
    // Gives the texts in list order, so comparisons check the sorting too. An empty result is not
    // an empty list: the line saying that nothing matched is an item like the others.
    static QStringList shown(const ExampleWidget& w)
    {
        QStringList names;
        for (int i = 0; i < w.results()->count(); ++i)
            names << w.results()->item(i)->text();
        return names;
    }
    // Checks exactly the listed codes (each change filters again).
    static void check(ExampleWidget& w, const QStringList& codes)
    {
        // Row 0 is passed over here and in states(), as the codes begin at row 1. A code in the
        // list that has no row is ignored without an error, so a misspelt one shows up only as
        // missing names.
        QStandardItemModel* model = w.checkList()->checkModel();
        for (int row = 1; row < model->rowCount(); ++row) {
            QStandardItem* item = model->item(row);
            item->setCheckState(codes.contains(item->text()) ? Qt::Checked : Qt::Unchecked);
        }
    }
    // The map sorts by code, so comparisons against it do not depend on the order of the rows.
    static QMap<QString, Qt::CheckState> states(const ExampleWidget& w)
    {
        QMap<QString, Qt::CheckState> out;
        QStandardItemModel* model = w.checkList()->checkModel();
        for (int row = 1; row < model->rowCount(); ++row)
            out.insert(model->item(row)->text(), model->item(row)->checkState());
        return out;
    }
    // Returns the message of an Exception thrown by f, or an empty string if f ends normally.
    // Other exception types pass through and fail the test.
    static std::string error(const std::function<void()>& f)
    {
        try {
            f();
        } catch (const Exception& e) {
            return e.what();
        }
        return std::string();
    }

    // Declared first and so destroyed last: a widget that parent_ still holds writes its settings
    // when it goes away, and this object must still be there then.
    shared::test::SettingsRedirect settings_;
    QTemporaryDir app_;
    QTemporaryDir copies_;
    QWidget parent_;
    std::vector<Start> starts_;
};

TEST_F(ExampleWidgetTest, IndexProgramsAndCodes)
{
    auto w = make();
    // Records of another kind ("Project" too) and short ones are not examples.
    EXPECT_FALSE(w->results()->findItems("Capital kind", Qt::MatchContains).size());
    EXPECT_FALSE(w->results()->findItems("Short record", Qt::MatchContains).size());
    // The key is the file name up to the version, in capitals: brom3d900_gui gives BROM3D, and
    // lorivane_x900_gui gives LORIVANE. Left out are brom3d_gui without a version, axkh7b379_gui
    // with another number, and the folder. The running program is added under its own code
    // although it lies outside the application folder.
    EXPECT_EQ(w->programs(),
              (QMap<QString, QString>{{"BROM3D", program("brom3d900_gui")},
                                      {"JOX2D", program("jox2d900_gui")},
                                      {"JOX3D", program("jox3d900_gui")},
                                      {"LORIVANE", program("lorivane_x900_gui")},
                                      {"TOLM", program("tolm900_gui")},
                                      {own, QCoreApplication::applicationFilePath()}}));
    // Keeps only the example names under each code, as the values stored with them are not
    // compared here.
    QMap<QString, QStringList> filed;
    for (auto it = w->codes().cbegin(); it != w->codes().cend(); ++it)
        filed.insert(it.key(), it.value().keys());
    // COUPLING is no key: its examples are filed under programs instead, Flow coupled under BROM3D
    // and TOLM, Rigid PUNCH under BROM3D and JOX3D. COMMON3D is no key either, and Bench mark is
    // filed nowhere. A name without brackets serves as its own code, the first letter is raised
    // ("slope failure" becomes "Slope failure"), and the twins share one entry.
    EXPECT_EQ(
        filed,
        (QMap<QString, QStringList>{
            {"BROM3D",
             {"Flow coupled (COUPLING)", "Rigid PUNCH Indentation (COUPLING)",
              "Slope failure (BROM3D)", "Slope stability (BROM3D)", "Stability chart (BROM3D)"}},
            {"JOX2D", {"Planar (JOX2D)", "Twin model (JOX2D)"}},
            {"JOX3D", {"Joint shear (JOX3D)", "Rigid PUNCH Indentation (COUPLING)"}},
            {"Plainname", {"Plainname"}},
            {"TOLM", {QString(longName), "Flow coupled (COUPLING)", "Missing project (TOLM)"}},
            {"X-Y", {"Dashed (X-Y)"}},
            {own, {"Own example (" + own + ")"}}}));
    // No row for a code with "-"; "2D" codes unchecked; without stored codes only the running
    // program's own code is checked, in the 2D build too.
    EXPECT_EQ(states(*w), (QMap<QString, Qt::CheckState>{{"BROM3D", Qt::Unchecked},
                                                         {"JOX2D", Qt::Unchecked},
                                                         {"JOX3D", Qt::Unchecked},
                                                         {"Plainname", Qt::Unchecked},
                                                         {"TOLM", Qt::Unchecked},
                                                         {own, Qt::Checked}}));
    EXPECT_EQ(shown(*w), QStringList{"Own example (" + own + ")"});
    // The dialog: the widest name + 75 wide, half the main window high.
    EXPECT_EQ(w->width(), QFontMetrics(w->results()->font()).horizontalAdvance(longName) + 75);
    EXPECT_EQ(w->height(), 400);
    EXPECT_EQ(w->getTitle(), "Examples");
}

// Checks which names a checked code brings up. BROM3D also shows Bench mark (COMMON3D), which
// codes() does not file under it, while JOX2D does not.
TEST_F(ExampleWidgetTest, CodesSelectTheList)
{
    auto w = make();
    const struct {
        QStringList codes;
        QStringList names;
    } cases[] = {
        {{}, {"No matching results found."}},
        {{"BROM3D"},
         {"Bench mark (COMMON3D)", "Flow coupled (COUPLING)", "Rigid PUNCH Indentation (COUPLING)",
          "Slope failure (BROM3D)", "Slope stability (BROM3D)", "Stability chart (BROM3D)"}},
        {{"JOX2D"}, {"Planar (JOX2D)", "Twin model (JOX2D)"}},
        {{"Plainname"}, {"Plainname"}},
    };
    // One widget runs through the cases, so each step also shows that the codes of the step before
    // are dropped. The first case unchecks the running program's own code, which starts out
    // checked.
    for (const auto& c : cases) {
        check(*w, c.codes);
        EXPECT_EQ(shown(*w), c.names) << c.codes.join(',').toStdString();
    }
    // The line that says nothing matched opens nothing, activated or with Open.
    check(*w, {});
    // The line has to be current for this check: with no current item the Open button would throw
    // the request to select an example instead.
    w->results()->setCurrentRow(0);
    Q_EMIT w->results()->itemActivated(w->results()->item(0));
    w->openButton()->click();
    EXPECT_TRUE(starts_.empty());
}

// The filter works on the names, the search on the contents of page and data files; an example
// must pass both. Only BROM3D is checked, so other codes cannot add matches.
TEST_F(ExampleWidgetTest, FilterWordsAndFullTextSearch)
{
    auto w = make();
    check(*w, {"BROM3D"});
    const struct {
        const char* filter;
        // For "alpha beta", Slope stability finds alpha in its page and beta in main.dat, while
        // Slope failure has alpha in f.dat but no beta and drops out. The phrase "see  here" needs
        // two spaces, because cutting the link out of "see <a>foxtrot</a> here" leaves the blanks
        // on both sides of it.
        const char* search;
        QStringList names;
    } cases[] = {
        // A loose word and a quoted phrase of two words, in any case.
        {"SLOPE \"stability (brom\"", "", {"Slope stability (BROM3D)"}},
        {"stability", "", {"Slope stability (BROM3D)", "Stability chart (BROM3D)"}},
        {"'slope f'", "", {"Slope failure (BROM3D)"}},
        {"\"\" slope", "", {"Slope failure (BROM3D)", "Slope stability (BROM3D)"}},
        // A word of the page and one of a data file make a match together; words carry from
        // one data file to the next; a grid file and the second DataFiles list are not read.
        {"slope", "alpha beta", {"Slope stability (BROM3D)"}},
        {"slope", "alpha", {"Slope failure (BROM3D)", "Slope stability (BROM3D)"}},
        {"slope", "beta hotel", {"Slope stability (BROM3D)"}},
        {"slope", "gamma", {"No matching results found."}},
        {"slope", "india", {"No matching results found."}},
        // Only "<p>" lines of an HTML page count, and not their links.
        {"", "delta", {"Slope stability (BROM3D)"}},
        {"", "echo", {"No matching results found."}},
        {"", "foxtrot", {"No matching results found."}},
        {"", "\"see  here\"", {"Slope stability (BROM3D)"}},
    };
    for (const auto& c : cases) {
        // Setting the texts does not replace the filter run, so both fields are filled before the
        // one call that reads them.
        w->filterEdit()->setText(c.filter);
        w->searchEdit()->setText(c.search);
        w->doFilterAndSearch();
        EXPECT_EQ(shown(*w), c.names) << c.filter << " / " << c.search;
    }
}

// One file against a list of words, as the text-mode reader sees it: every carriage return
// dropped, a word found only within one line, letter case ignored (beyond ASCII too); the words
// not found are what is left.
TEST(SearchInFile, WordsFoundLineByLine)
{
    QTemporaryDir dir;
    const struct {
        const char* what;
        const char* name;
        QByteArray text;
        // The list is both input and output: searchInFile takes out each word it finds and keeps
        // the rest in order, so {"beta", "alpha", "gamma"} against a file with alpha leaves
        // {"beta", "gamma"}. That lets a caller carry the rest on to the next file.
        QStringList words;
        bool found;
        QStringList left;
    } cases[] = {
        {"both words, any case", "a.dat", "Model ALPHA\nzone beta\n", {"alpha", "BETA"}, true, {}},
        {"one missing", "a.dat", "alpha\n", {"beta", "alpha", "gamma"}, false, {"beta", "gamma"}},
        {"a phrase across a line end", "a.dat", "alpha\nbeta\n", {"alpha beta"}, false, {"alpha beta"}},
        {"a phrase on one line", "a.dat", "x alpha  beta y", {"alpha  beta"}, true, {}},
        {"carriage returns vanish", "a.dat", "al\rpha\r\nbe\r\rta\r", {"alpha", "beta"}, true, {}},
        {"an empty phrase in an empty file", "a.dat", "", {""}, false, {""}},
        {"an empty phrase", "a.dat", "x\n", {""}, true, {}},
        {"letters beyond ASCII", "a.dat", "\xc3\x9c" "ber \xc3\xa9t\xc3\xa9\n", {"\u00fcber", "\u00c9T\u00c9"}, true, {}},
        {"an ASCII word in such a file", "a.dat", "\xc3\xa9 alpha\n", {"ALPHA"}, true, {}},
        {"a page: <p> lines only, no links", "a.html",
         "<h1>alpha</h1>\n<p>be<a href=x>gamma</a>ta</p>\r\n<P>delta</P>\n",
         {"alpha", "beta", "gamma", "delta"}, false, {"alpha", "gamma", "delta"}},
        {"a page's case", "a.html", "<p>ALPHA <A>beta</A></p>\n", {"alpha", "beta"}, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.text);
        // The search opens the file by its path, so buffered bytes must be on disk before the
        // call.
        f.close();
        QStringList words = c.words;
        // True means that no word is left. An empty phrase is found in any line, but an empty file
        // has no line to find it in. In the first page case "be<a href=x>gamma</a>ta" becomes
        // "beta", so beta is found and gamma is not; the tag test minds letter case, so the "<P>"
        // line is not read.
        EXPECT_EQ(kelvorxd::searchInFile(path.toStdString(), words), c.found);
        EXPECT_EQ(words, c.left);
    }
    // A file that cannot be opened counts as holding nothing: the result is false and the list
    // stays as it was, with no exception.
    QStringList words{"alpha"};
    EXPECT_FALSE(kelvorxd::searchInFile(dir.filePath("none.dat").toStdString(), words));
    EXPECT_EQ(words, QStringList{"alpha"});
}

// Follows one widget through sorting, the skipAccept() flag and an Open without a selection. The
// steps build on each other, so their order matters.
TEST_F(ExampleWidgetTest, SortSwallowAndOpenWithoutSelection)
{
    auto w = make();
    check(*w, {"BROM3D"});
    w->filterEdit()->setText("slope");
    w->doFilterAndSearch();
    const QStringList up{"Slope failure (BROM3D)", "Slope stability (BROM3D)"};
    const QStringList down{"Slope stability (BROM3D)", "Slope failure (BROM3D)"};
    // The list starts in ascending order, so the first click turns it round and the second turns
    // it back.
    w->sortButton()->click();
    EXPECT_EQ(shown(*w), down);
    w->sortButton()->click();
    EXPECT_EQ(shown(*w), up);
    w->sortBox()->setCurrentIndex(1);
    EXPECT_EQ(shown(*w), down);
    // The filter now works on the sorted list only: widening it again brings back no other name.
    w->filterEdit()->clear();
    // Clearing the field alone does not filter; changing the check marks does. The first call
    // empties the list down to the no-match line, and the second still brings back just the two
    // sorted names, so these are kept apart from what is shown.
    check(*w, {});
    check(*w, {"BROM3D"});
    EXPECT_EQ(shown(*w), down);

    // Return in a field filters; the dialog's default button then takes the swallowed press.
    w->show();
    w->filterEdit()->setText("failure");
    QTest::keyClick(w->filterEdit(), Qt::Key_Return);
    EXPECT_EQ(shown(*w), QStringList{"Slope failure (BROM3D)"});
    EXPECT_FALSE(w->skipAccept());
    // A filter or search trigger swallows the next Open, which only clears the flag.
    const struct {
        const char* trigger;
        // The signal is emitted by hand, with no key press that could go on to the default button.
        // The flag therefore stays set until the click below uses it up.
        std::function<void()> press;
    } triggers[] = {
        {"search return", [&] { Q_EMIT w->searchEdit()->returnPressed(); }},
        {"filter return", [&] { Q_EMIT w->filterEdit()->returnPressed(); }},
    };
    for (const auto& t : triggers) {
        t.press();
        // With a row selected, an Open that was not swallowed would start a program, so the empty
        // starts_ below proves the swallowing.
        w->results()->setCurrentRow(0);
        EXPECT_TRUE(w->skipAccept()) << t.trigger;
        w->openButton()->click();
        EXPECT_FALSE(w->skipAccept()) << t.trigger;
        EXPECT_TRUE(starts_.empty()) << t.trigger;
        EXPECT_TRUE(w->isVisible()) << t.trigger;
    }
    // Cancel is swallowed the same way.
    Q_EMIT w->filterEdit()->returnPressed();
    w->cancelButton()->click();
    EXPECT_TRUE(w->isVisible());

    // Cancel has just used up the flag, so this Open is carried out and reaches the check for a
    // selection.
    w->results()->setCurrentItem(nullptr);
    EXPECT_EQ(error([&] { w->openButton()->click(); }), "Please select an example to open.");
    EXPECT_TRUE(w->isVisible());
}

// Opening copies the example's folder into the copy folder, picks a program and starts it with the
// copied project file. The table then goes through the choice of program and of twin.
TEST_F(ExampleWidgetTest, OpenCopiesAndStartsTheProgram)
{
    // An earlier copy: its file is replaced, its own extra file stays.
    const QString target = copies_.filePath("Slope stability (BROM3D)");
    QDir().mkpath(target);
    {
        // The inner block closes the file, so its old text is on disk before openProject has to
        // replace it.
        QFile old(target + "/main.dat");
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    auto w = make();
    check(*w, {"BROM3D", "JOX3D"});
    w->openProject("Slope stability (BROM3D)");
    ASSERT_EQ(starts_.size(), 1u);
    EXPECT_EQ(starts_[0].program, program("brom3d900_gui"));
    // The project is passed as the path in the copy, not in the application folder; the page is
    // passed just as the index has it.
    EXPECT_EQ(starts_[0].arguments, (QStringList{target + "/slope.prj", "pages/slope.html"}));
    QFile copied(target + "/main.dat");
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
    EXPECT_EQ(copied.readAll(), "model cycle 10 ; beta\n");
    EXPECT_TRUE(QFileInfo::exists(target + "/sub/second.dat"));
    EXPECT_FALSE(QFileInfo::exists(target + "/.hidden"));
    EXPECT_FALSE(QFileInfo::exists(target + "/.git/config"));

    const struct {
        // 0 is the automatic choice, 1 the running program.
        int openWith;
        QStringList codes;
        const char* name;
        // The automatic choice may find no program by code or name: Plainname has no program of
        // its own, and neither TOLM nor JOX3D stands in "Rigid PUNCH Indentation (COUPLING)".
        // BROM3D's program takes both.
        QString program;
        QString project; // relative to the copy folder
    } cases[] = {
        // Auto: one code names its program; several: the first program key in the name.
        {0, {"JOX3D"}, "Joint shear (JOX3D)", program("jox3d900_gui"), ""},
        {0, {"BROM3D", "JOX3D"}, "Joint shear (JOX3D)", program("jox3d900_gui"), ""},
        {0, {"TOLM", "JOX3D"}, "Rigid PUNCH Indentation (COUPLING)", program("brom3d900_gui"), ""},
        {0, {"Plainname"}, "Plainname", program("brom3d900_gui"), ""},
        // Of a 2D/3D twin, a program whose file holds "2d" gets the folder holding "2d".
        {0,
         {"JOX2D"},
         "Twin model (JOX2D)",
         program("jox2d900_gui"),
         "Twin model (JOX2D)/twin2.prj"},
        // The running program, in both builds, with the twin of its own dimension.
        {1,
         {},
         "Twin model (JOX2D)",
         QCoreApplication::applicationFilePath(),
         QStringLiteral("Twin model (JOX2D)/twin%1.prj").arg(KELVOR_DIM)},
        {1, {}, "Flow coupled (COUPLING)", QCoreApplication::applicationFilePath(), ""},
    };
    for (const auto& c : cases) {
        starts_.clear();
        w->openWith()->setCurrentIndex(c.openWith);
        check(*w, c.codes);
        // openProject goes by the name alone, so the cases with no code checked still open
        // although the list shows no match.
        w->openProject(c.name);
        ASSERT_EQ(starts_.size(), 1u) << c.name;
        EXPECT_EQ(starts_[0].program, c.program) << c.name;
        // Cases with an empty project test only the choice of program.
        if (!c.project.isEmpty()) {
            EXPECT_EQ(starts_[0].arguments.first(), copies_.filePath(c.project)) << c.name;
        }
    }

    starts_.clear();
    // The folder is copied before the project file is looked for. The copy with other.prj
    // therefore stays behind although the call throws and nothing starts.
    EXPECT_EQ(error([&] { w->openProject("Missing project (TOLM)"); }),
              "The project does not exist!");
    EXPECT_TRUE(QFileInfo::exists(copies_.filePath("Missing project (TOLM)/other.prj")));
    EXPECT_TRUE(starts_.empty());
}

// Activating an item and pressing Open both start the program, but only the button closes the
// dialog and lets it delete itself.
TEST_F(ExampleWidgetTest, ActivationKeepsTheDialogOpenTheButtonClosesIt)
{
    auto w = make();
    check(*w, {"JOX3D"});
    w->show();
    const QList<QListWidgetItem*> items =
        w->results()->findItems("Joint shear (JOX3D)", Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1);
    w->results()->setCurrentItem(items[0]);
    Q_EMIT w->results()->itemActivated(items[0]);
    ASSERT_EQ(starts_.size(), 1u);
    EXPECT_EQ(starts_[0].program, program("jox3d900_gui"));
    EXPECT_TRUE(w->isVisible());

    // Ownership is given up because the dialog goes away by a deferred delete after Open; a
    // unique_ptr would then delete it a second time. The QPointer turns null when that happens.
    QPointer<ExampleWidget> open(w.release());
    // The changed path counts from the next Open on, without making the dialog anew.
    open->copyPath()->setText(copies_.filePath("again"));
    QDir().mkpath(copies_.filePath("again"));
    open->openButton()->click();
    ASSERT_EQ(starts_.size(), 2u);
    EXPECT_EQ(starts_[1].arguments.first(),
              copies_.filePath("again/Joint shear (JOX3D)/joint.prj"));
    EXPECT_FALSE(open->isVisible());
    // No event loop runs here, so the pending delete would wait; this call carries it out at once.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(open.isNull());
    // Going away wrote the settings.
    EXPECT_EQ(QSettings().value("examples/example copy path").toString(),
              copies_.filePath("again"));
}

// Without BROM3D's program nothing is left for an example whose code has none, and openProject
// reports that in a message box instead of throwing.
TEST_F(ExampleWidgetTest, NoProgramSaysSo)
{
    QFile::remove(program("brom3d900_gui"));
    auto w = make();
    check(*w, {"Plainname"});
    QStringList boxes;
    QTimer timer;
    timer.setInterval(5);
    // The message box blocks openProject in an event loop of its own. The timer, started before
    // the call, fires inside that loop, notes the text and closes the box; without it the test
    // would hang.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            boxes << box->text();
            box->accept();
        }
    });
    timer.start();
    w->openProject("Plainname");
    EXPECT_EQ(boxes, QStringList{"No program was found to open this example."});
    EXPECT_TRUE(starts_.empty());
    // The copy is made even though no program was found. Its folder keeps the spelling of the
    // index, "plainname", while the list shows "Plainname".
    EXPECT_TRUE(QFileInfo::exists(copies_.filePath("plainname/plain.prj")));
}

TEST_F(ExampleWidgetTest, SettingsRoundTrip)
{
    {
        // The inner block ends the widget's life, and that is when it writes its settings; reading
        // them any earlier would miss the changes.
        auto w = make();
        check(*w, {"JOX3D", "Plainname"});
        w->openWith()->setCurrentIndex(1);
        w->copyPath()->setText(copies_.filePath("here"));
    }
    QSettings s;
    s.beginGroup("examples");
    // The checked codes come first, then COMMON3D and COUPLING, which are stored although they
    // have no rows of their own.
    EXPECT_EQ(s.value("example checklist codes").toStringList(),
              (QStringList{"JOX3D", "Plainname", "COMMON3D", "COUPLING"}));
    EXPECT_EQ(s.value("example copy path").toString(), copies_.filePath("here"));
    EXPECT_EQ(s.value("example which one").toInt(), 1);
    // The group must be closed before the next write, which gives the full key; inside the group
    // it would land under "examples/examples".
    s.endGroup();
    // Read back: a row is checked when its code holds a stored entry ("2D" rows never, but for
    // the running program's own).
    s.setValue("examples/example checklist codes", QStringList{"JOX", "Plain", own});
    auto w = make();
    EXPECT_EQ(states(*w), (QMap<QString, Qt::CheckState>{{"BROM3D", Qt::Unchecked},
                                                         {"JOX2D", Qt::Unchecked},
                                                         {"JOX3D", Qt::Checked},
                                                         {"Plainname", Qt::Checked},
                                                         {"TOLM", Qt::Unchecked},
                                                         {own, Qt::Checked}}));
    EXPECT_EQ(w->openWith()->currentIndex(), 1);
    EXPECT_EQ(w->copyPath()->text(), copies_.filePath("here"));
}

// Both errors come from the constructor, so make() returns no widget. A missing application folder
// is reported before a missing index: "nowhere" lacks both and gives the first message.
TEST_F(ExampleWidgetTest, MissingFoldersAndIndex)
{
    ExampleWidget::setApplicationFolder(app_.filePath("nowhere"));
    EXPECT_EQ(error([&] { make(); }), "Error opening project.");
    // The folder is valid again here, so that the removed index is the one thing wrong.
    ExampleWidget::setApplicationFolder(app_.path());
    QFile::remove(app_.filePath("doc/out_examples.txt"));
    EXPECT_EQ(error([&] { make(); }), "The examples files do not exist at " +
                                          app_.filePath("doc/out_examples.txt").toStdString());
}

} // namespace
