// The "plot" command, offscreen: the engine's parser reads each command line and drives the
// real plot module over real plot pages in the test main window. What each module keyword and
// sub-command does to the plots, their properties and items, the errors (the module's own and
// the parser's) and that an error changes nothing, and the data file of commands that
// "export datafile" writes.
#include "guilib/src/plotmodule.h"

#include "guihost/src/plotwindow.h"
#include "guilib/src/globalplotpageproperties.h"
#include "guilib/src/kelvorapplication.h"
#include "guilib/src/legend.h"
#include "guilib/src/plotdisplay.h"
#include "guilib/src/plotpage.h"
#include "guilib/src/plotpageproperties.h"
#include "guilib/src/terminalmodule.h"
#include "base/src/baseexception.h"
#include "base/tests/errorof.h"
#include "drawitem/src/plotitem.h"
#include "drawitem/src/plotitemregistry.h"
#include "module/src/parse.h"
#include "viewframe/src/attributes.h"
#include "viewgrund/src/currentdirectory.h"
#include "viewgrund/src/filelistmodel.h"
#include "viewgrund/src/kelvorfiledialog.h"
#include "viewgrund/tests/suiteapplication.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace plotcommand_test {

using namespace kelvorxd;

// An item type whose modify, while the word "forever" stands next, takes every call without
// reading anything.
class EndlessItem : public PlotItem {
public:
    QString getPluginName() const override { return QStringLiteral("EndlessItem"); }
    IString getName() const override { return IString("Endless"); }
    QString getKeyword() const override { return QStringLiteral("endless"); }
    // The copy is created with new and handed to the given parent, which then owns it as in any
    // QObject tree; the second argument is ignored because this type has no state to convert.
    PlotItem* clone(QObject* parent, uint32_t) const override
    {
        auto* item = new EndlessItem;
        item->setParent(parent);
        return item;
    }
    // Returning true tells the caller that a word was taken, yet the parser stays where it is. A
    // caller that repeats modify until the line is used up would therefore loop without end on
    // "forever", which is the situation "item modify 2 forever" sets up.
    bool modify(const kelvor::IParse& par) override
    {
        // isToken is asked first so that getToken is not called at the end of the line.
        return par.isToken() && QString(par.getToken()) == QStringLiteral("forever");
    }
};

// Shared fixture: the application lives for the whole suite, while the window with its module and
// plots is rebuilt for each test, and again for each row in the tests that walk a table with
// TearDown and SetUp.
class PlotCommandTest : public ::testing::Test {
public:
    static void SetUpTestSuite()
    {
        suite_.start("plotcommand_test");
        // Registered once for the suite, after the application has started, so that "item create
        // endless" finds the type by its keyword.
        PlotItemRegistry::instance()->add(new EndlessItem);
    }
    static void TearDownTestSuite() { suite_.stop(); }
    void SetUp() override { world_ = std::make_unique<kelvorxd::test::PlotWindow>(); }
    // Also called by hand at the end of a table row, always followed by SetUp, so it must leave
    // nothing behind that the next window could trip over.
    void TearDown() override
    {
        // The runner is static and outlives the test, while the lambdas put into it capture locals
        // of the test body by reference. Left set, it would point at variables that are gone.
        PlotModule::loadWarningRunner_ = nullptr;
        world_.reset();
        // Objects released with deleteLater go away when their deferred-delete event is delivered.
        // No event loop runs here, so the events are sent by hand, after the window is gone, to
        // keep them from reaching into the next row.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The reference is good until the next TearDown, since the window that holds the module is
    // replaced there; fetch it again afterwards.
    PlotModule& module() const { return *world_->module; }
    // Runs one command line (the words after "plot"); the error text, empty for none.
    QString run(const QString& line)
    {
        // The parser gets the line without the leading "plot", because plotCommand is called
        // directly and starts at the word after it.
        Parse parse(kelvor::InputLine(line, QStringLiteral("Command Line"), 1, false, false));
        return QString::fromStdString(
            kelvor::test::errorOf<Exception>([&]() { module().plotCommand(parse); }));
    }
    // For setup lines, which must all succeed. The ASSERT leaves this helper and not the calling
    // test, so a failed setup is reported and the caller still goes on.
    void runAll(const QStringList& lines)
    {
        for (const QString& line : lines)
            ASSERT_EQ(run(line), QString()) << line.toStdString();
    }
    // A plot by name; a hidden one (a new plot takes the workspace tile of the one before) is
    // shown again.
    PlotPage* page(const QString& name) const
    {
        // The lookup changes state as well as reading it, because a hidden plot is shown again.
        // Use names() or doesHiddenPlotExist where visibility matters.
        PlotPage* found = module().getByName(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    // The name must belong to an existing plot, because the result of page is dereferenced at
    // once. Tests that are unsure assert on names() first.
    PlotPageProperties& props(const QString& name) const { return *page(name)->getProperties(); }
    int items(const QString& name) const
    {
        // A plot without a display counts as having no items.
        const PlotDisplay* display = page(name)->getDisplay();
        return display ? display->size() : 0;
    }
    // Every plot, open or hidden, as the project's plot list holds them, sorted.
    QStringList names() const
    {
        // Sorting frees the expected lists from the order in which plots were created. Hidden
        // plots are included, so after "reset" this list can still hold names while
        // module().count() is 0.
        QStringList out = world_->terminal->getMutablePlotsList().getNames();
        out.sort();
        return out;
    }

    // Static because Qt allows one application object per process, while gtest builds a new
    // fixture object for each test.
    static inline guitest::SuiteApplication<KelvorApplication> suite_;
    std::unique_ptr<kelvorxd::test::PlotWindow> world_;
};

using Check = std::function<void(PlotCommandTest&)>;

// One table row: the setup lines run first and must succeed, then the command runs and its error
// text is compared. All of them leave out the leading "plot".
struct Case {
    const char* what;
    QStringList setup;
    QString command;
    // The error text ("" for none) and what must hold afterwards.
    QString error;
    // The fixture is passed in because the table's lambdas capture nothing. It may be empty in
    // tables whose loop does not call it, as in ExportErrors.
    Check check;
};

TEST_F(PlotCommandTest, EachCommandActsOnItsPlot)
{
    // Beta is created last and is therefore the current target. Rows that name Alpha can look at
    // Beta to see that a command did not fall through to the current plot.
    const QStringList ab{QStringLiteral("create \"Alpha\""), QStringLiteral("create \"Beta\"")};
    const Case cases[] = {
        {"create without a name", {}, "create", "",
         [](PlotCommandTest& t) {
             EXPECT_EQ(t.names(), QStringList{"Plot01"});
             EXPECT_EQ(PlotPage::currentCommandTarget_, t.page("Plot01"));
         }},
        {"create of an existing name in other case clears it", {"create \"Alpha\"", "item create axes", "create \"Beta\""},
         "create \"ALPHA\"", "",
         [](PlotCommandTest& t) {
             // "ALPHA" finds the plot despite the case, so there is no third plot and the first
             // spelling stays. The axes item went to Alpha before Beta existed, and 0 items
             // afterwards shows the clearing; the target also moves back from Beta to Alpha.
             EXPECT_EQ(t.names(), (QStringList{"Alpha", "Beta"}));
             EXPECT_EQ(t.items("Alpha"), 0);
             EXPECT_EQ(PlotPage::currentCommandTarget_, t.page("Alpha"));
         }},
        {"a sub-command without any plot makes the first", {}, "legend placement right", "",
         [](PlotCommandTest& t) {
             // Asserted, because props needs the plot to exist.
             ASSERT_EQ(t.names(), QStringList{"Plot01"});
             EXPECT_EQ(t.props("Plot01").getLegend()->getPlacement(), Legend::LegendRight);
         }},
        {"a named target", ab, "\"alpha\" legend placement right", "",
         [](PlotCommandTest& t) {
             EXPECT_EQ(t.props("Alpha").getLegend()->getPlacement(), Legend::LegendRight);
             // Beta was the current target and keeps its initial left placement, so the name at
             // the front decided which plot was changed.
             EXPECT_EQ(t.props("Beta").getLegend()->getPlacement(), Legend::LegendLeft);
         }},
        {"an unknown target", ab, "\"Nope\" legend placement right", "Failed to find plot Nope.",
         [](PlotCommandTest& t) {
             // An unknown name is an error and does not create a plot, unlike "create" or a
             // command given when there are no plots at all.
             EXPECT_EQ(t.names(), (QStringList{"Alpha", "Beta"}));
             EXPECT_EQ(t.props("Beta").getLegend()->getPlacement(), Legend::LegendLeft);
         }},
        {"current", ab, "\"Alpha\" current", "",
         [](PlotCommandTest& t) { EXPECT_EQ(PlotPage::currentCommandTarget_, t.page("Alpha")); }},
        {"reset hides every plot", ab, "reset", "",
         [](PlotCommandTest& t) {
             // The count covers open plots, so it drops to 0, while both plots still exist as
             // hidden ones.
             EXPECT_EQ(t.module().count(), 0);
             EXPECT_TRUE(t.module().doesHiddenPlotExist("Alpha", 0));
             EXPECT_TRUE(t.module().doesHiddenPlotExist("Beta", 0));
         }},
        {"print-size", {}, "print-size 300 200", "",
         [](PlotCommandTest&) {
             // The print size belongs to the global properties and not to a plot, which is why
             // this row needs no setup.
             EXPECT_EQ(GlobalPlotPageProperties::global_->getPrintImageSize(), QSize(300, 200));
         }},
        {"print-size under 16", {}, "print-size 15 200",
         "Value \"15\" is out of range: expected an integer of at least 16.",
         [](PlotCommandTest& t) { EXPECT_EQ(t.module().count(), 0); }},
        {"copy to a new name takes settings and items whatever the keyword",
         {"create \"Alpha\"", "item create axes", "legend placement right"}, "copy \"Copy\" settings", "",
         [](PlotCommandTest& t) {
             ASSERT_EQ(t.names(), (QStringList{"Alpha", "Copy"}));
             // The word "settings" alone would leave items out, as the next row shows. With a new
             // target name the axes item comes along too.
             EXPECT_EQ(t.items("Copy"), 1);
             EXPECT_EQ(t.props("Copy").getLegend()->getPlacement(), Legend::LegendRight);
         }},
        {"copy of settings to an existing plot",
         {"create \"Beta\"", "create \"Alpha\"", "item create axes", "legend placement right"},
         "copy \"Beta\" settings", "",
         [](PlotCommandTest& t) {
             // Alpha, the source, has one item and Beta still has none, while the legend placement
             // did come over.
             EXPECT_EQ(t.items("Beta"), 0);
             EXPECT_EQ(t.props("Beta").getLegend()->getPlacement(), Legend::LegendRight);
         }},
        {"rename", ab, "\"Beta\" rename \"Gamma\"", "",
         [](PlotCommandTest& t) { EXPECT_EQ(t.names(), (QStringList{"Alpha", "Gamma"})); }},
        {"rename to a taken name", ab, "\"Beta\" rename \"ALPHA\"",
         "A view with name ALPHA or id 2 already exists!",
         [](PlotCommandTest& t) { EXPECT_EQ(t.names(), (QStringList{"Alpha", "Beta"})); }},
        {"delete", ab, "\"Alpha\" delete", "",
         [](PlotCommandTest& t) {
             // A deletion that was merely posted is carried out here, so that the checks see the
             // state after it.
             QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
             EXPECT_EQ(t.names(), QStringList{"Beta"});
             EXPECT_FALSE(t.module().exists("Alpha"));
         }},
        {"update, active, background", {"create \"A\""}, "active off", "",
         [](PlotCommandTest& t) {
             EXPECT_FALSE(t.props("A").getActive());
             // The check issues further commands itself; with no name given they go to the same
             // current plot.
             ASSERT_EQ(t.run("update off"), QString());
             EXPECT_FALSE(t.props("A").getAutoUpdate());
             ASSERT_EQ(t.run("background red"), QString());
             EXPECT_EQ(t.props("A").getBackground(), QColor(Qt::red));
         }},
        {"title and job title", {"create \"A\""}, "title text \"Hi\" on", "",
         [](PlotCommandTest& t) {
             // Only a fragment of the joined switches is compared, so the title's other settings
             // are free to change.
             EXPECT_TRUE(t.props("A").getViewTitle()->getCommandSwitches().join(' ').contains("\"Hi\""));
             ASSERT_EQ(t.run("title-job on"), QString());
             EXPECT_TRUE(t.props("A").getJobTitle()->getCommandSwitches().join(' ').startsWith("on"));
         }},
        {"target needs active", {"create \"A\""}, "target on", "Unrecognized keyword \"on\".",
         [](PlotCommandTest& t) { EXPECT_FALSE(t.props("A").getTarget()); }},
        {"target active", {"create \"A\""}, "target active on", "",
         [](PlotCommandTest& t) { EXPECT_TRUE(t.props("A").getTarget()); }},
        {"movie index modulo 10000 and the interval", {"create \"A\""},
         "movie index 12345 active on interval 7 size 640 480 prefix \"m_\"", "",
         [](PlotCommandTest& t) {
             // 12345 modulo 10000 is 2345. The index and the movie flag are kept by the plot,
             // whereas the interval and the image size below are global.
             EXPECT_EQ(t.props("A").getNextMovieIndex(), 2345);
             EXPECT_TRUE(t.props("A").getMovie());
             EXPECT_EQ(GlobalPlotPageProperties::global_->getMovieInterval(), 7);
             EXPECT_EQ(GlobalPlotPageProperties::global_->getMovieImageSize(), QSize(640, 480));
         }},
        {"movie without a keyword", {"create \"A\""}, "movie", "Missing keyword after \"movie\".",
         [](PlotCommandTest& t) { EXPECT_FALSE(t.props("A").getMovie()); }},
        {"movie: a keyword handled before the error stays", {"create \"A\""}, "movie active on index -1",
         "Value \"-1\" is out of range: expected an integer of at least 0.",
         [](PlotCommandTest& t) { EXPECT_TRUE(t.props("A").getMovie()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        runAll(c.setup);
        // EXPECT and not ASSERT, so that the row's check still runs and shows what the command
        // did. In the row "movie active on index -1" that matters: the command fails, yet "active
        // on" has already taken effect.
        EXPECT_EQ(run(c.command), c.error);
        c.check(*this);
        // gtest calls SetUp before the test body and TearDown after it. Doing the reverse pair
        // here gives the next row a new window and leaves one in place for gtest's closing
        // TearDown.
        TearDown();
        SetUp();
    }
}

TEST_F(PlotCommandTest, AttributesThatReadNothingAreTheParsersError)
{
    for (const char* word : {"outline", "legend", "title-job", "title"}) {
        SCOPED_TRACE(word);
        // The window is not rebuilt in this loop. From the second word on, "create" meets the
        // existing A and clears it.
        runAll({"create \"A\""});
        // The legend's switches stand as the sample of the plot's state for all four words.
        const QStringList before = props("A").getLegend()->getCommandSwitches();
        EXPECT_EQ(run(QString::fromUtf8(word)),
                  QStringLiteral("Missing keyword after \"%1\".").arg(QString::fromUtf8(word)));
        EXPECT_EQ(run(QString::fromUtf8(word) + " bogus"), QStringLiteral("Unrecognized keyword \"bogus\"."));
        EXPECT_EQ(props("A").getLegend()->getCommandSwitches(), before);
    }
}

TEST_F(PlotCommandTest, ItemCommands)
{
    // Items are numbered from 1 in commands but from 0 in the display, so position 1 reads get(0).
    const auto command = [this](int position) {
        return page("A")->getDisplay()->get(position - 1)->getFullCommand();
    };
    // The last field is the number of items expected on the plot after the command, whether it
    // failed or not.
    struct ItemCase {
        const char* what;
        QStringList setup;
        QString command;
        QString error;
        int items;
    };
    // The failing rows put good keywords before the bad one. With "transparency 30 legend off
    // bogus" two changes are already made when the error comes, so the item must be put back to
    // transparency 10 as a whole, and a half-built new item must be discarded.
    const ItemCase cases[] = {
        {"create", {}, "item create axes transparency 40", "", 1},
        {"create of an unknown type", {}, "item create nothing", "Unrecognized keyword \"nothing\".", 0},
        {"create with a bad keyword adds nothing", {}, "item create axes transparency 40 bogus",
         "Unexpected word \"bogus\".", 0},
        {"delete on an empty plot is the range error", {}, "item delete 1",
         "Value \"1\" is out of range: expected an integer from 1 to 0.", 0},
        {"delete", {"item create axes", "item create axes"}, "item delete 2", "", 1},
        {"delete past the end", {"item create axes"}, "item delete 2",
         "Value \"2\" is out of range: expected an integer from 1 to 1.", 1},
        {"modify", {"item create axes"}, "item modify 1 transparency 30", "", 1},
        {"modify whose last keyword is bad", {"item create axes transparency 10"},
         "item modify 1 transparency 30 legend off bogus", "Unexpected word \"bogus\".", 1},
        {"modify whose modify never stops", {"item create axes", "item create endless"},
         "item modify 2 forever", "There is an error in the modify method.", 2},
    };
    for (const ItemCase& c : cases) {
        SCOPED_TRACE(c.what);
        runAll({"create \"A\""});
        runAll(c.setup);
        // On an empty plot there is no item 1 to ask. In the "forever" row item 1 is the axes item
        // standing beside the one being modified.
        const QString before = items("A") ? command(1) : QString();
        // Taken after the setup and before the command, so that any object the command leaves
        // parented to the module shows up as a difference.
        const int children = int(module().children().size());
        EXPECT_EQ(run(c.command), c.error);
        // Discarded items may still be waiting for deletion; without this they would be counted
        // among the children below.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Asserted because the comparisons below read item 1, which must exist for the modify rows
        // and the successful create.
        ASSERT_EQ(items("A"), c.items);
        if (c.command.startsWith("item modify")) {
            // A failed modify leaves the item exactly as it was; a good one changes it.
            if (c.error.isEmpty())
                EXPECT_NE(command(1), before);
            else
                EXPECT_EQ(command(1), before);
        }
        if (c.command.startsWith("item create") && c.error.isEmpty()) {
            // The command gave only the transparency. The full command also spells out "active"
            // and "legend" with their initial values, so it describes the item completely.
            EXPECT_EQ(command(1), "axes active on legend on transparency 40");
        }
        // Neither a backup nor a discarded item stays behind.
        if (!c.error.isEmpty()) {
            EXPECT_EQ(int(module().children().size()), children);
        }
        TearDown();
        SetUp();
    }
}

TEST_F(PlotCommandTest, ExportDatafileRebuildsThePlot)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath("a.dat");
    // The parser sees escaped double quotes, a real tab, single quotes and three dots inside one
    // title. These are the characters that quoting, tab widening and line continuation have to
    // cope with when the title is written and read back.
    runAll({"create \"A\"", "legend placement right", "title text \"Say \\\"hi\\\"\t'now'...\" on",
            "item create axes"});
    ASSERT_EQ(run(QStringLiteral("\"A\" export datafile filename \"%1\"").arg(file)), QString());
    QFile in(file);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly | QIODevice::Text));
    const QString text = QString::fromUtf8(in.readAll());
    // Empty parts are skipped so that the newline at the end of the file does not produce an empty
    // last line; lines.last() below relies on that.
    const QStringList lines = text.split('\n', Qt::SkipEmptyParts);
    // Collects the first two words of each command. Continuation lines begin with blanks instead
    // of "plot " and are passed over, so a long command is counted once.
    QStringList starts;
    for (const QString& line : lines)
        if (line.startsWith("plot "))
            starts << line.section(' ', 0, 1);
    // The order is part of the check: the plot is created and cleared before its settings, and the
    // items come last.
    EXPECT_EQ(starts, (QStringList{"plot create", "plot clear", "plot active", "plot target", "plot background",
                                   "plot outline", "plot legend", "plot title-job", "plot title", "plot view",
                                   "plot item"}));
    EXPECT_EQ(lines.last(), "plot item create axes active on legend on transparency 0");
    // Continuations: every "..." ends its line and the next begins with three blanks.
    for (int i = 0; i + 1 < lines.size(); ++i)
        if (lines[i].endsWith("...")) {
            EXPECT_TRUE(lines[i + 1].startsWith("   ")) << lines[i + 1].toStdString();
        }

    // Running the file (its continued lines joined) makes a further plot with the same settings.
    QString joined = text;
    // Undoes the continuation by replacing the dots, the newline and the three blanks with one
    // blank, so that each command is a single line again for run.
    joined.replace("...\n   ", " ");
    // mid(5) cuts off "plot ", since run expects the words after it.
    for (const QString& line : joined.split('\n', Qt::SkipEmptyParts))
        ASSERT_EQ(run(line.mid(5)), QString()) << line.toStdString();
    // The written "plot create" carries no name, so the replay gets the next free automatic name
    // and leaves A alone.
    ASSERT_EQ(names(), (QStringList{"A", "Plot02"}));
    // The settings are compared as command switches, the same form in which they are written as
    // commands.
    EXPECT_EQ(props("Plot02").getLegend()->getCommandSwitches(), props("A").getLegend()->getCommandSwitches());
    EXPECT_EQ(props("Plot02").getViewTitle()->getCommandSwitches(), props("A").getViewTitle()->getCommandSwitches());
    EXPECT_EQ(items("Plot02"), 1);
}

// A plain TEST, because multiline is a free function working on strings and needs no plot window.
TEST(PlotCommandMultiline, BreaksAfterContinuationsAndWidensTabs)
{
    // A newline and three blanks are put after each "..." and the rest follows unchanged. In "a
    // ... b" the blank before b is kept, giving four; in "a...b..." a break follows the closing
    // dots as well. A tab becomes four blanks whatever its column, and two dots are left alone.
    const std::pair<QString, QString> cases[] = {
        {"plain", "plain"},
        {"a ... b", "a ...\n    b"},
        {"a...b...", "a...\n   b...\n   "},
        {"a\tb", "a    b"},
        {"a..b", "a..b"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(multiline(in), out) << in.toStdString();
}

TEST_F(PlotCommandTest, ExportErrors)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The parent folders do not exist, so opening the file for writing fails.
    const QString missing = dir.filePath("no/such/folder/x.dat");
    // The two postscript rows fix the order of work: the options are read first, so size 10 gives
    // the range error, and only a well-formed line reaches the message that the format is no
    // longer supported. The check column stays empty.
    const Case cases[] = {
        {"a folder that cannot be written", {}, QStringLiteral("export datafile filename \"%1\"").arg(missing),
         QStringLiteral("Unable to open file %1.").arg(missing), {}},
        {"postscript after its options", {}, "export postscript size 100 100 landscape paper 10 20 millimeters",
         "Rendering to postscript is no longer supported.", {}},
        {"postscript with a bad option value", {}, "export postscript size 10 100",
         "Value \"10\" is out of range: expected an integer of at least 16.", {}},
        {"an unknown format", {}, "export jpeg", "Unrecognized keyword \"jpeg\".", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        runAll({"create \"A\""});
        EXPECT_EQ(run(c.command), c.error);
        // A failed export leaves neither a file nor a newly made folder behind.
        EXPECT_TRUE(QDir(dir.path()).isEmpty());
        TearDown();
        SetUp();
    }
}

TEST_F(PlotCommandTest, ExportToAChosenDataFile)
{
    using kelvor::KelvorFileDialog;
    // The first folder is current when the first dialog opens; the later one becomes current
    // before the second, which tells a remembered directory from the current one.
    QTemporaryDir first, later;
    ASSERT_TRUE(first.isValid() && later.isValid());
    // The current directory belongs to the whole process, so it is put back at the end, before the
    // temporary folders are removed.
    const QString home = kelvor::getCurrentDirectory();
    ASSERT_TRUE(kelvor::setCurrentDirectory(first.path()));
    runAll({"create \"A\""});
    PlotPage* plot = page("A");
    QSignalSpy created(&module(), &PlotModule::dataFileCreated);
    // One answer to the file dialog; an empty written path means that no file and no signal are
    // expected.
    struct Answer {
        const char* what;
        QString chosen; // empty: cancelled
        QString written;
    };
    const Answer answers[] = {
        {"cancelled", {}, {}},
        {"a name without extension gets the filter's", first.filePath("cmds"), first.filePath("cmds.dat")},
    };
    for (const Answer& a : answers) {
        SCOPED_TRACE(a.what);
        QString offered;
        // The script answers the dialog in place of a user. It captures loop variables by
        // reference, so it is replaced on each pass and removed after the loop.
        KelvorFileDialog::setScript([&](KelvorFileDialog* d) {
            // Read before the answer is given, because selecting a file in another folder could
            // change the dialog's directory.
            offered = d->directory().absolutePath();
            if (a.chosen.isEmpty()) {
                d->reject();
                return;
            }
            d->selectFile(a.chosen);
            // accept is called through QDialog, where it is public; as it is virtual, the dialog's
            // own version still runs.
            static_cast<QDialog*>(d)->accept();
        });
        // Empties the spy so that the counts below belong to this answer alone.
        created.clear();
        plot->exportCommandsToFile();
        // The directory stays the one of the first export.
        ASSERT_TRUE(kelvor::setCurrentDirectory(later.path()));
        // In the second pass the current directory is already the later folder, yet the dialog
        // must still offer the first. In the first pass the value was recorded before the switch.
        EXPECT_EQ(offered, QDir(first.path()).absolutePath());
        if (a.written.isEmpty()) {
            EXPECT_EQ(created.count(), 0);
        } else {
            ASSERT_EQ(created.count(), 1);
            // The signal carries the path actually written: "cmds" was chosen and "cmds.dat" is
            // reported.
            EXPECT_EQ(created.at(0).at(0).toString(), a.written);
            QFile in(a.written);
            ASSERT_TRUE(in.open(QIODevice::ReadOnly));
            EXPECT_TRUE(in.readAll().startsWith("plot create\nplot clear\n"));
        }
        EXPECT_TRUE(QDir(later.path()).isEmpty());
    }
    KelvorFileDialog::setScript({});
    kelvor::setCurrentDirectory(home);
}

TEST_F(PlotCommandTest, LoadAutomaticShowsItsWarningsInOneBox)
{
    // The program's plug-in folder holds no plot-item library: no warning, no box.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The plug-in folder is a setting of the registry that outlasts this test, so it is reset in
    // the last line, before the temporary folder goes away.
    PlotItemRegistry::setPluginFolder(dir.path());
    int boxes = 0;
    // Stands in for the message box and counts the calls; TearDown takes it out again.
    PlotModule::loadWarningRunner_ = [&](const QString&) { ++boxes; };
    runAll({"load automatic"});
    EXPECT_EQ(boxes, 0);
    // A named plug-in that is not there is the registry's message as the error.
    EXPECT_NE(run("load \"missing\""), QString());
    // Two libraries that do not load: both warnings in one box, a line each.
    QStringList shown;
    // Each call is one box, so the size of the list is the number of boxes and its entries are
    // their texts.
    PlotModule::loadWarningRunner_ = [&](const QString& text) { shown << text; };
    for (const char* name : {"first", "second"}) {
        QFile library(dir.filePath(QStringLiteral("lib%1plotitem%2d009.so").arg(QString::fromUtf8(name)).arg(KELVOR_DIM)));
        // Opening for writing is enough to create an empty file, which has a library's name but
        // cannot be loaded as one.
        ASSERT_TRUE(library.open(QIODevice::WriteOnly));
    }
    // A library that does not load is a warning under "automatic" and not an error of the command,
    // in contrast to a plug-in that is asked for by name.
    EXPECT_EQ(run("load automatic"), QString());
    ASSERT_EQ(shown.size(), 1);
    const QStringList lines = shown.at(0).split('\n');
    // Two warnings, each ended by a newline, split into three parts, the last of them empty.
    ASSERT_EQ(lines.size(), 3) << shown.at(0).toStdString();
    EXPECT_TRUE(lines[0].startsWith("The plot item plug-in first could not be loaded")) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].startsWith("The plot item plug-in second could not be loaded")) << lines[1].toStdString();
    EXPECT_EQ(lines[2], QString());
    PlotItemRegistry::setPluginFolder({});
}

} // namespace plotcommand_test
