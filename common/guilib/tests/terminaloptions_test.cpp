// The console's options tabs, offscreen, on a console page in the test main window: the
// enabling of the warning controls, the working copy that reaches the page and its output view
// only at accept, the sample, a page gone before accept, the listing tab's defaults and line
// minimum, and the dialogs the console's action and the main window build.
#include "guilib/src/terminaloptionstab.h"

#include "guihost/src/testmainwindow.h"

#include "guilib/src/kelvorapplication.h"
#include "guilib/src/printoutput.h"
#include "guilib/src/printpage.h"
#include "guilib/src/terminalpage.h"
#include "guilib/src/textoutput.h"
#include "viewgrund/src/colorbutton.h"
#include "viewgrund/src/optionsdialog.h"
#include "viewgrund/tests/suiteapplication.h"

#include <QtGui/QImage>
#include <QtWidgets/QAction>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSpinBox>

#include "guilib/tests/qstringprint.h"

#include <gtest/gtest.h>

#include <memory>

using namespace kelvorxd;
using namespace kelvorxd::test;

namespace {

// Looks a control up by object name at any depth below the parent, so these names tie the tests to
// the tabs. A missing name is reported with the name itself.
template <class T>
T* child(QWidget* parent, const char* name)
{
    T* w = parent->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// True when every pixel of the widget's picture has the colour.
bool allPixels(QWidget* w, const QColor& color)
{
    // grab() renders the widget into a pixmap, so nothing has to be visible on a real screen.
    const QImage image = w->grab().toImage();
    // Stops at the first differing pixel. An empty picture counts as uniform, so the widget needs
    // a real size before the result means anything. Comparing rgb() values matches at 8 bits per
    // channel, whatever form the QColor was built in.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).rgb() != color.rgb())
                return false;
    return true;
}

class TerminalOptions : public ::testing::Test {
protected:
    // Qt needs the application object before any widget exists, so it is started once for the
    // suite and outlives each test's window.
    static void SetUpTestSuite() { suite_.start("terminaloptions_test"); }
    static void TearDownTestSuite() { suite_.stop(); }
    void SetUp() override
    {
        window_ = std::make_unique<TestMainWindow>();
        page_ = new TerminalPage(true);
        // From here the page's lifetime is tied to the window; page_ is only an observer and
        // dangles once window_ is reset.
        window_->addPage(page_);
    }
    void TearDown() override
    {
        // The hooks are static and the tests install lambdas that capture locals by reference, so
        // a hook left in place would refer to a finished test's stack.
        TerminalOptionsTab::fontChooser_ = {};
        TerminalPage::optionsRunner_ = {};
        KelvorMainWindow::optionsRunner_ = {};
        window_.reset();
        // No event loop runs between tests, so objects released with deleteLater() are deleted
        // here, after the window is gone, instead of lingering into the next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    static inline guitest::SuiteApplication<KelvorApplication> suite_;
    std::unique_ptr<TestMainWindow> window_;
    TerminalPage* page_ = nullptr;
};

TEST_F(TerminalOptions, TheWarningControlsFollowTheirSwitches)
{
    struct Case {
        bool warning;
        bool dialog;
    };
    // All four combinations are needed because the level depends on both switches, while the
    // colour and the dialog switch depend on the warning switch alone.
    for (const Case c : {Case{true, true}, Case{true, false}, Case{false, true}, Case{false, false}}) {
        SCOPED_TRACE(::testing::Message() << c.warning << c.dialog);
        page_->setWarningOn(c.warning);
        page_->setWarningDialog(c.dialog);
        // The tab takes its starting state from the page, so the page's flags must be set before
        // it is built.
        TerminalOptionsTab tab(nullptr, page_);
        auto* warning = child<QCheckBox>(&tab, "WarningOn");
        auto* dialog = child<QCheckBox>(&tab, "WarningDialog");
        auto* level = child<QSpinBox>(&tab, "WarningLevel");
        auto* levelLabel = child<QLabel>(&tab, "WarningLevelLabel");
        auto* color = child<kelvor::ColorButton>(&tab, "WarningColor");
        EXPECT_EQ(dialog->isEnabled(), c.warning);
        EXPECT_EQ(level->isEnabled(), c.warning && c.dialog);
        EXPECT_EQ(levelLabel->isEnabled(), c.warning && c.dialog);
        EXPECT_EQ(color->isEnabled(), c.warning);
        // With c.warning false the box is already unchecked and no toggle signal is sent; the
        // controls must then be disabled from construction. The later setChecked(true) is a real
        // change in every case.
        warning->setChecked(false);
        EXPECT_FALSE(level->isEnabled());
        EXPECT_FALSE(levelLabel->isEnabled());
        EXPECT_FALSE(color->isEnabled());
        warning->setChecked(true);
        EXPECT_TRUE(color->isEnabled());
        // For {false, true} the level becomes enabled here, because the dialog box is checked even
        // though it is itself disabled.
        EXPECT_EQ(level->isEnabled(), c.dialog);
        EXPECT_EQ(levelLabel->isEnabled(), c.dialog);
        // Set once, at construction.
        EXPECT_EQ(dialog->isEnabled(), c.warning);
        // The dialog switch drives the level too, while warnings are shown.
        dialog->setChecked(!c.dialog);
        // Code can toggle a disabled check box, so this also holds for the cases that began with
        // warnings off: {false, false} ends with the level enabled.
        EXPECT_EQ(level->isEnabled(), !c.dialog);
    }
}

TEST_F(TerminalOptions, TheCopyReachesThePageAndTheViewOnlyAtAccept)
{
    TextOutput* view = page_->getTextOutput();
    const QFont before = view->getFont();
    const int rowsBefore = view->document()->maximumBlockCount();
    QFont chosen(QStringLiteral("DejaVu Sans"), 17);
    TerminalOptionsTab::fontChooser_ = [&](const QFont&, QWidget*) { return chosen; };
    // Known starting values that differ from the later edits, so an edit that leaked through early
    // would show.
    page_->setInformationOn(true);
    page_->setWarningLevel(0);
    TerminalOptionsTab tab(nullptr, page_);
    auto* rows = child<QSpinBox>(&tab, "Rows");
    EXPECT_EQ(rows->value(), rowsBefore);
    // The box clamps to 5..100000: 4 becomes 5 and 100001 becomes 100000. The 250 set last is the
    // value that accept must carry over.
    rows->setValue(4);
    EXPECT_EQ(rows->value(), 5);
    rows->setValue(100001);
    EXPECT_EQ(rows->value(), 100000);
    rows->setValue(250);
    // Goes through the fontChooser_ hook, so no modal dialog blocks the test.
    tab.selectFont();
    child<kelvor::ColorButton>(&tab, "ErrorColor")->setColor(QColor(1, 2, 3));
    child<kelvor::ColorButton>(&tab, "BackgroundColor")->setColor(QColor(250, 240, 230));
    child<QComboBox>(&tab, "LineWrap")->setCurrentIndex(1);
    child<QCheckBox>(&tab, "InformationOn")->setChecked(false);
    child<QSpinBox>(&tab, "WarningLevel")->setValue(7);
    child<QCheckBox>(&tab, "ErrorDialog")->setChecked(false);
    // Nothing has changed yet.
    EXPECT_EQ(view->getFont(), before);
    EXPECT_EQ(view->document()->maximumBlockCount(), rowsBefore);
    EXPECT_NE(view->getColor(TextOutput::ErrorLineType), QColor(1, 2, 3));
    EXPECT_TRUE(page_->informationOn());
    EXPECT_EQ(page_->getWarningLevel(), 0u);
    tab.accept(nullptr);
    EXPECT_EQ(view->getFont(), chosen);
    EXPECT_EQ(view->document()->maximumBlockCount(), 250);
    EXPECT_EQ(view->getColor(TextOutput::ErrorLineType), QColor(1, 2, 3));
    EXPECT_EQ(view->getBackground(), QColor(250, 240, 230));
    EXPECT_EQ(view->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    EXPECT_FALSE(page_->informationOn());
    EXPECT_EQ(page_->getWarningLevel(), 7u);
    EXPECT_FALSE(page_->getErrorDialog());
    // A cancelled font dialog keeps the font.
    TerminalOptionsTab::fontChooser_ = [](const QFont& f, QWidget*) { return f; };
    // Built after the accept, so it starts from the accepted font; getting that font back also
    // shows that the tab reads it from the page.
    TerminalOptionsTab again(nullptr, page_);
    again.selectFont();
    EXPECT_EQ(again.font(), chosen);
}

TEST_F(TerminalOptions, TheSampleIsBlankForATinyFont)
{
    const QColor back(10, 20, 30);
    for (int pixels : {2, 14}) {
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(pixels);
        TerminalOptionsTab::fontChooser_ = [&](const QFont&, QWidget*) { return font; };
        TerminalOptionsTab tab(nullptr, page_);
        tab.setBackground(back);
        tab.selectFont();
        tab.resize(300, 600);
        tab.show();
        // Sized after show(), so that a layout pass on showing cannot replace the size the picture
        // is taken at.
        tab.sample()->resize(200, 120);
        // The limit is on line spacing, not on the pixel size asked for. Measuring it here keeps
        // the expectation right if another font is substituted.
        const bool tiny = QFontMetrics(font).lineSpacing() < 6;
        EXPECT_EQ(allPixels(tab.sample(), back), tiny) << pixels;
    }
}

TEST_F(TerminalOptions, AcceptAfterThePageHasGoneAppliesNothing)
{
    TerminalOptionsTab console(nullptr, page_);
    ListOptionsTab lists(nullptr, page_);
    // Leaves a pending edit, so accept() has something it would write to the page.
    child<QCheckBox>(&console, "InformationOn")->setChecked(false);
    window_.reset(); // the page goes with its window
    console.accept(nullptr);
    lists.accept(nullptr);
    // Getting here without a crash is the result; there is no page left to inspect.
    SUCCEED();
}

TEST_F(TerminalOptions, TheListingTabSetsTheDefaultsAndTheLineMinimum)
{
    // Opened before the default colour changes, to show that existing pages keep their own colour.
    auto* open = new PrintPage(QStringLiteral("zones"));
    window_->addPage(open);
    const QColor openColor = open->target()->format().foreground().color();
    // Pairs of typed and stored values: 0 is raised to 1, 500 is cut to 100, and 42 lies in range
    // and passes unchanged.
    for (const auto& [typed, stored] : {std::pair{0, 1}, std::pair{500, 100}, std::pair{42, 42}}) {
        ListOptionsTab tab(nullptr, page_);
        child<QCheckBox>(&tab, "MoveLists")->setChecked(false);
        child<QCheckBox>(&tab, "Pagination")->setChecked(false);
        tab.lineLimitBox()->setValue(typed);
        tab.colorButton()->setColor(QColor(0, 0, 200));
        tab.accept(nullptr);
        EXPECT_EQ(page_->getLineLimit(), stored) << typed;
        EXPECT_FALSE(page_->getMoveLists());
        EXPECT_FALSE(page_->paginationOn());
    }
    EXPECT_EQ(PrintPage::defaultColor(), QColor(0, 0, 200));
    PrintPage made(QStringLiteral("gridpoints"));
    EXPECT_EQ(made.target()->format().foreground().color(), QColor(0, 0, 200));
    EXPECT_EQ(open->target()->format().foreground().color(), openColor);
}

TEST_F(TerminalOptions, TheConsoleActionAndTheMainDialogCarryTheConsoleTabs)
{
    // An assertion that ends the test, since the following lines dereference the action.
    ASSERT_NE(page_->getOptionsAction(), nullptr);
    EXPECT_EQ(page_->getOptionsAction()->text(), "&Console Options");
    QStringList names;
    QString help;
    // Runs in place of showing the dialog: it records the tabs, makes an edit and rejects, so the
    // edit must not reach the page.
    TerminalPage::optionsRunner_ = [&](kelvor::OptionsDialog* d) {
        for (kelvor::OptionsTab* t : d->tabs())
            names << t->getName();
        help = d->getHelp();
        auto* information = d->findChild<QCheckBox*>(QStringLiteral("InformationOn"));
        information->setChecked(!information->isChecked());
        d->reject();
    };
    const bool before = page_->informationOn();
    page_->getOptionsAction()->trigger();
    EXPECT_EQ(names, (QStringList{"Console", "Listings"}));
    EXPECT_EQ(help, "ui/doc/options.html");
    EXPECT_EQ(page_->informationOn(), before); // cancelled
    // Both runners append to the same list, so the first dialog's names would otherwise satisfy
    // the checks on the second.
    names.clear();
    KelvorMainWindow::optionsRunner_ = [&](kelvor::OptionsDialog* d) {
        for (kelvor::OptionsTab* t : d->tabs())
            names << t->getName();
        auto* information = d->findChild<QCheckBox*>(QStringLiteral("InformationOn"));
        information->setChecked(!information->isChecked());
        d->accept();
    };
    window_->showOptionsDialog();
    // Only membership is checked here, so the main dialog may carry other tabs; the console's own
    // dialog must match exactly, order included.
    EXPECT_TRUE(names.contains("Console"));
    EXPECT_TRUE(names.contains("Listings"));
    // The rejected edit left the value at before, so the single accepted toggle gives its
    // opposite.
    EXPECT_EQ(page_->informationOn(), !before);
}

} // namespace
