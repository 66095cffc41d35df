// The plot module's plot and export menus and its "Information" box, offscreen, over the real
// module and plot pages in the test main window: each menu built once with its entries, the
// data-file entry fixed by the kernel wrapper at the first request, the CSV entry following
// the last active plot's data, the movie notice, and the box's query mode, freezing, keys,
// close button, timer and line wrapping.
#include "guilib/src/floatinfo.h"
#include "guilib/src/plotmodule.h"

#include "drawitem/src/plotitem.h"
#include "guihost/src/plotwindow.h"
#include "guilib/src/guikernel.h"
#include "guilib/src/kelvorapplication.h"
#include "guilib/src/plotpage.h"
#include "guilib/src/plotpageproperties.h"
#include "guilib/src/renameplotdialog.h"
#include "viewgrund/tests/suiteapplication.h"

#include "guilib/tests/boxanswers.h"
#include "guilib/tests/qstringprint.h"

#include <QtCore/QPointer>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QAction>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QShortcut>
#include <QtWidgets/QMainWindow>

#include <gtest/gtest.h>

#include <memory>

// A namespace of its own: the test sources of this folder are compiled together.
namespace plotmenus_test {

using namespace kelvorxd;
using Box = PlotModule::FloatInfo;

// A plot item whose data for export is there or not.
class DataItem : public PlotItem {
public:
    explicit DataItem(bool data) : data_(data) {}
    QString getPluginName() const override { return QStringLiteral("DataItem"); }
    IString getName() const override { return IString(QStringLiteral("data")); }
    QString getKeyword() const override { return QStringLiteral("data-item"); }
    PlotItem* clone(QObject* parent, uint32_t) const override
    {
        auto* item = new DataItem(data_);
        item->setParent(parent);
        return item;
    }
    bool isDataAvailable() const override { return data_; }

private:
    bool data_;
};

// The kernel wrapper seen by the module replaced for a scope (the application has one).
struct KernelAs {
    explicit KernelAs(GuiKernel* kernel) : saved(GuiKernel::global_) { GuiKernel::global_ = kernel; }
    ~KernelAs() { GuiKernel::global_ = saved; }
    KernelAs(const KernelAs&) = delete;
    KernelAs& operator=(const KernelAs&) = delete;
    GuiKernel* saved;
};

class PlotMenusTest : public ::testing::Test {
public:
    static void SetUpTestSuite() { suite_.start("plotmenus_test"); }
    static void TearDownTestSuite() { suite_.stop(); }
    void SetUp() override
    {
        world_ = std::make_unique<kelvorxd::test::PlotWindow>();
        module_ = world_->module;
        box_ = module_->floatingInfo();
        ASSERT_TRUE(box_);
    }
    void TearDown() override
    {
        PlotModule::nameDialogRunner_ = nullptr;
        world_.reset();
    }

    // A page in a dock that is not shown (a shown one would take the focus tile from the last).
    PlotPage* make(const QString& name) { return module_->create(0, name, false, true); }
    // The box shown in the given state.
    void boxIn(bool query, bool follow)
    {
        box_->showMe(query);
        box_->updateMe(follow);
        box_->show();
    }
    // The export menu's entry of that text; null when it has none.
    static QAction* entry(const QMenu* menu, const QString& text)
    {
        for (QAction* action : menu->actions())
            if (action->text() == text)
                return action;
        return nullptr;
    }
    // The module's export menu, through an action of the test's own.
    QMenu* exportMenu()
    {
        QAction action;
        module_->getExportOptions(&action);
        return action.menu();
    }

    static inline guitest::SuiteApplication<KelvorApplication> suite_;
    std::unique_ptr<kelvorxd::test::PlotWindow> world_;
    QPointer<PlotModule> module_;
    QPointer<Box> box_;
};

// --- Menus

TEST_F(PlotMenusTest, EachMenuIsBuiltOnceAndAttachedToEveryRequest)
{
    using Request = void (PlotModule::*)(QAction*);
    for (Request request : {&PlotModule::getPlotActions, &PlotModule::getExportOptions}) {
        QAction first;
        QAction second;
        (module_->*request)(nullptr);
        (module_->*request)(&first);
        (module_->*request)(&second);
        ASSERT_TRUE(first.menu());
        EXPECT_EQ(first.menu(), second.menu());
        EXPECT_FALSE(first.menu()->actions().isEmpty());
    }
    QAction plot;
    QAction exported;
    module_->getPlotActions(&plot);
    module_->getExportOptions(&exported);
    EXPECT_NE(plot.menu(), exported.menu());
}

TEST_F(PlotMenusTest, PlotMenuEntries)
{
    QAction action;
    module_->getPlotActions(&action);
    QStringList texts;
    for (const QAction* a : action.menu()->actions()) {
        texts << a->text();
        EXPECT_FALSE(a->icon().isNull()) << a->text().toStdString();
        EXPECT_TRUE(a->shortcut().isEmpty()) << a->text().toStdString();
    }
    EXPECT_EQ(texts, QStringList({"New Plot...", "Duplicate plot", "Rename...", "Print...", "Delete"}));

    // "New Plot..." asks for the name of a new plot.
    int asked = 0;
    PlotModule::nameDialogRunner_ = [&asked](RenamePlotDialog&) {
        ++asked;
        return int(QDialog::Rejected);
    };
    action.menu()->actions().first()->trigger();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(module_->count(), 0);
}

TEST_F(PlotMenusTest, ExportMenuEntries)
{
    ASSERT_TRUE(GuiKernel::instance());
    const struct {
        const char* text;
        const char* shortcut;
        const char* toolTip;
    } expected[] = {
        {"Bitmap...", "", "Export to bitmap file - open dialog to specify file name."},
        {"Bitmap->Autoname (no dialog)", "Ctrl+B",
         "Export to bitmap file - automatically determine file name.  Uses last bitmap file "
         "dialog settings."},
        {"Copy to clipboard", "Ctrl+Shift+B",
         "Copy bitmap to clipboard for later paste.  Uses last bitmap file dialog settings."},
        {"Data File...", "", "Export to data file."},
        // No tool tip of its own: Qt shows the text without the dots.
        {"PLT File...", "", "PLT File"},
        {"DXF File...", "", "Export to DXF file."},
        {"PDF File...", "", "Export to pdf file."},
        {"SVG File...", "", "Export to SVG file."},
        {"CSV File...", "", "Export data to CSV file."},
        {"", "", ""},
        {"Workspace to bitmap...", "",
         "Export to file all visible plots in the workspace - open dialog to specify file name."},
    };
    const QList<QAction*> actions = exportMenu()->actions();
    ASSERT_EQ(actions.size(), int(std::size(expected)));
    for (int i = 0; i < actions.size(); ++i) {
        const QAction* a = actions[i];
        SCOPED_TRACE(expected[i].text);
        EXPECT_EQ(a->isSeparator(), *expected[i].text == 0);
        if (a->isSeparator())
            continue;
        EXPECT_EQ(a->text(), QString::fromLatin1(expected[i].text));
        EXPECT_EQ(a->shortcut(), QKeySequence(QString::fromLatin1(expected[i].shortcut)));
        if (!a->shortcut().isEmpty()) {
            EXPECT_EQ(a->shortcutContext(), Qt::WidgetShortcut);
        }
        EXPECT_EQ(a->toolTip(), QString::fromLatin1(expected[i].toolTip));
        EXPECT_FALSE(a->icon().isNull());
    }
    // The CSV entry keeps its image when greyed.
    const QIcon csv = actions[8]->icon();
    EXPECT_EQ(csv.pixmap(16, QIcon::Disabled).toImage(), csv.pixmap(16, QIcon::Normal).toImage());
}

TEST_F(PlotMenusTest, BitmapKeysStayUnambiguousWithTheMenuOnAShownAction)
{
    // The keys the export menu shows are the module's application-wide shortcuts; a second
    // binding of the same keys would leave both ambiguous, so that neither key did anything.
    QMainWindow* main = world_->window.get();
    auto* holder = new QAction(QStringLiteral("Export"), main);
    module_->getExportOptions(holder);
    main->addAction(holder);
    main->show();
    QCoreApplication::processEvents();
    for (const char* keys : {"Ctrl+B", "Ctrl+Shift+B"}) {
        SCOPED_TRACE(keys);
        const QKeySequence sequence(QString::fromLatin1(keys));
        QShortcut* shortcut = nullptr;
        for (QShortcut* s : main->findChildren<QShortcut*>())
            if (s->key() == sequence)
                shortcut = s;
        ASSERT_TRUE(shortcut);
        QSignalSpy ambiguous(shortcut, &QShortcut::activatedAmbiguously);
        // The keys reach the bitmap exports, which without an active plot end in the error box
        // (the box shows that the key reached the module).
        QApplication::setActiveWindow(main);
        kelvorxd::test::BoxAnswers boxes;
        QTest::keySequence(main, sequence);
        EXPECT_EQ(boxes.texts_, QStringList{"No lastActive in PlotModule"});
        EXPECT_EQ(ambiguous.size(), 0);
    }
}

TEST_F(PlotMenusTest, DataFileEntryFollowsTheKernelAtTheFirstRequest)
{
    // Without the kernel wrapper at the first request (the module's context actions make it
    // as the module is built), the entry stays missing once the wrapper exists.
    ASSERT_TRUE(GuiKernel::instance());
    world_.reset();
    {
        const KernelAs none(nullptr);
        world_ = std::make_unique<kelvorxd::test::PlotWindow>();
        module_ = world_->module;
    }
    EXPECT_EQ(entry(exportMenu(), QStringLiteral("Data File...")), nullptr);
    EXPECT_TRUE(entry(exportMenu(), QStringLiteral("CSV File...")));
}

TEST_F(PlotMenusTest, CsvEntryFollowsTheLastActivePlotEachTimeTheMenuOpens)
{
    QMenu* menu = exportMenu();
    QAction* csv = entry(menu, QStringLiteral("CSV File..."));
    ASSERT_TRUE(csv);
    PlotPage* empty = make(QStringLiteral("Empty"));
    PlotPage* off = make(QStringLiteral("Off"));
    auto* inactive = new DataItem(true);
    inactive->setActive(false);
    off->add(inactive);
    off->add(new DataItem(false));
    PlotPage* data = make(QStringLiteral("Data"));
    data->add(new DataItem(false));
    data->add(new DataItem(true));
    const struct {
        const char* what;
        PlotPage* last;
        bool enabled;
    } cases[] = {
        {"no plot active", nullptr, false},   {"a plot with data", data, true},
        {"a plot without items", empty, false}, {"data only in an inactive item", off, false},
        {"data again", data, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PlotPage::lastActive_ = c.last;
        csv->setEnabled(!c.enabled);
        Q_EMIT menu->aboutToShow();
        EXPECT_EQ(csv->isEnabled(), c.enabled);
    }
}

TEST_F(PlotMenusTest, EveryMovieFlagChangeTellsWhetherAnyPlotMakesAMovie)
{
    PlotPage* a = make(QStringLiteral("A"));
    PlotPage* b = make(QStringLiteral("B"));
    QSignalSpy spy(module_.data(), &PlotModule::anyMovieActive);
    const struct {
        PlotPage* page;
        bool movie;
        bool any;
    } steps[] = {{a, true, true}, {b, true, true}, {a, false, true}, {b, false, false},
                 {b, true, true}, {b, false, false}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.page->getTabName().toStdString() + (s.movie ? " on" : " off"));
        spy.clear();
        s.page->getProperties()->setMovie(s.movie);
        ASSERT_EQ(spy.size(), 1);
        EXPECT_EQ(spy.first().first().toBool(), s.any);
    }
}

// --- The information box

TEST_F(PlotMenusTest, BoxKeysAndClosing)
{
    enum Do { Escape, KeyQ, KeyC, Close, CloseButton, PlotC };
    const struct {
        const char* what;
        bool query, follow;
        Do act;
        bool queryAfter, followAfter, visibleAfter;
    } cases[] = {
        {"Escape ends query mode", true, false, Escape, false, true, false},
        {"Escape outside query mode", false, false, Escape, false, true, true},
        {"Q ends query mode", true, false, KeyQ, false, true, false},
        {"Q starts query mode", false, false, KeyQ, true, true, true},
        {"C in the box freezes", true, true, KeyC, true, false, true},
        {"C in the box releases", true, false, KeyC, true, true, true},
        {"C in the box outside query mode", false, true, KeyC, false, false, true},
        {"closing ends query mode", true, false, Close, false, true, false},
        {"the close button ends query mode", true, false, CloseButton, false, true, false},
        {"the close button outside query mode", false, false, CloseButton, false, true, false},
        {"C from a plot freezes", true, true, PlotC, true, false, true},
        {"C from a plot releases", true, false, PlotC, true, true, true},
        {"C from a plot outside query mode", false, true, PlotC, false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        boxIn(c.query, c.follow);
        switch (c.act) {
        case Escape:
            QTest::keyClick(box_.data(), Qt::Key_Escape);
            break;
        case KeyQ:
            QTest::keyClick(box_.data(), Qt::Key_Q);
            break;
        case KeyC:
            QTest::keyClick(box_.data(), Qt::Key_C);
            break;
        case Close:
            box_->close();
            break;
        case CloseButton:
            box_->closeButton()->click();
            break;
        case PlotC:
            module_->onFreezeToggled();
            break;
        }
        EXPECT_EQ(box_->getShowMe(), c.queryAfter);
        EXPECT_EQ(box_->getUpdateMe(), c.followAfter);
        EXPECT_EQ(box_->isVisible(), c.visibleAfter);
    }
}

TEST_F(PlotMenusTest, TimerHidesOnlyABoxThatFollows)
{
    const struct {
        bool query, follow, visibleAfter;
    } cases[] = {{true, true, false}, {true, false, true}};
    for (const auto& c : cases) {
        boxIn(c.query, c.follow);
        module_->onTimeout();
        EXPECT_EQ(box_->isVisible(), c.visibleAfter) << c.follow;
        EXPECT_EQ(box_->getShowMe(), c.query);
    }
}

TEST_F(PlotMenusTest, LongLinesAreWrappedInQueryMode)
{
    const QString a100(100, QLatin1Char('a'));
    const QString b(QLatin1Char('b'));
    const struct {
        const char* what;
        bool query;
        QStringList lines, shown;
    } cases[] = {
        {"100 characters stay whole", true, {a100}, {a100}},
        {"101 characters", true, {a100 + b}, {a100, "   b"}},
        {"the indented rest cut again", true, {a100 + QString(97, 'b') + "cd"},
         {a100, "   " + QString(97, 'b'), "   cd"}},
        {"blanks collapsed first", true, {"  x \t  y  ", ""}, {"x y", ""}},
        {"outside query mode unchanged", false, {a100 + b, "  x  y "}, {a100 + b, "  x  y "}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        box_->showMe(c.query);
        box_->contents(c.lines);
        EXPECT_EQ(box_->contents(), c.shown);
        EXPECT_EQ(box_->label()->text(), c.shown.join('\n'));
    }
}

TEST_F(PlotMenusTest, BoxSizeFitsItsLines)
{
    box_->contents({QStringLiteral("short"), QStringLiteral("a longer line")});
    const QFontMetrics metrics(box_->font());
    EXPECT_EQ(box_->sizeHint(),
              QSize(metrics.horizontalAdvance(QStringLiteral("a longer line")) + 2,
                    metrics.lineSpacing() * 5));
}

} // namespace plotmenus_test
