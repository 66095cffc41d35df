// The find and replace window and its histories, offscreen: the most-recently-used rule of the
// cache, the combo box that shows it, and the window's tabs, buttons and status line.
#include "guilib/src/findreplacedialog.h"

#include "guilib/src/kelvorapplication.h"
#include "viewgrund/tests/suiteapplication.h"

#include <QtTest/QSignalSpy>
#include <QtWidgets/QApplication>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTabBar>

#include <gtest/gtest.h>

using namespace kelvorxd;

namespace {

using Entries = std::vector<std::string>;

// Each row seeds a cache, adds one entry and compares the whole order, newest first. An equal
// older entry moves up instead of appearing twice, and adding a text that is already first leaves
// the cache as it was, even an empty entry lower down.
TEST(StringCache, TheNewestComesFirstOnce)
{
    struct Case {
        const char* name;
        Entries before;
        std::string added;
        Entries after;
    } cases[] = {
        {"already first (an empty entry further down stays)",
         {"abc", "", "y"},
         "abc",
         {"abc", "", "y"}},
        {"an older copy moves up", {"x", "abc", "y"}, "abc", {"abc", "x", "y"}},
        {"an empty entry goes", {"x", "", "y"}, "abc", {"abc", "x", "y"}},
        {"an empty entry is stored", {"x"}, "", {"", "x"}},
        {"letter case counts", {"ABC"}, "abc", {"abc", "ABC"}},
        {"into an empty cache", {}, "abc", {"abc"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StringCache cache;
        // Seeding with assign sets the order directly, so a row can hold an empty entry in the
        // middle, a state that adding one entry after another would not leave.
        cache.assign(c.before.begin(), c.before.end());
        cache.addEntry(c.added);
        EXPECT_EQ(Entries(cache.begin(), cache.end()), c.after);
    }
    // At most 20: the 21st drops the oldest.
    StringCache cache;
    // After twenty calls the cache runs from 20 down to 1; adding 21 pushes out 1, so the front is
    // 21 and the back is 2.
    for (int i = 1; i <= 21; ++i)
        cache.addEntry(std::to_string(i));
    // This is an ASSERT because front and back need a cache that is not empty.
    ASSERT_EQ(cache.size(), 20u);
    EXPECT_EQ(cache.front(), "21");
    EXPECT_EQ(cache.back(), "2");
}

// The window tests and the environment below share this one holder. Being a function-local static,
// it is constructed at the first call and not while the program loads.
guitest::SuiteApplication<KelvorApplication>& suite()
{
    static guitest::SuiteApplication<KelvorApplication> app;
    return app;
}

// The application is made by the first test that needs it and goes after the last.
class ApplicationEnvironment : public ::testing::Environment {
public:
    // Runs once after the last test. If a filter picks only the cache test, this is the first call
    // of suite() and stop comes without a start.
    void TearDown() override { suite().stop(); }
};
// GoogleTest owns the environment and deletes it, so nothing here may. The variable exists so that
// registration happens during static initialisation, before the tests run.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment);

TEST(CacheComboBox, TheListMirrorsTheHistory)
{
    // Widgets need a running application. Each window test calls start itself, so it also works
    // alone under a filter, and the inner block destroys the widgets before the test returns.
    suite().start("findreplace_test");
    {
        CacheComboBox box;
        EXPECT_EQ(box.count(), 0);
        // An empty edit adds nothing.
        box.addEntry();
        EXPECT_TRUE(box.cache().empty());
        for (int i = 1; i <= 21; ++i) {
            box.lineEdit()->setText(QString::number(i));
            // queryEntry does two things: it returns the edit's text and stores it in the history.
            // That is why the list fills up without a call to addEntry.
            EXPECT_EQ(box.queryEntry(), std::to_string(i));
        }
        EXPECT_EQ(box.count(), 20);
        EXPECT_EQ(box.itemText(0), QStringLiteral("21"));
        EXPECT_EQ(box.itemText(19), QStringLiteral("2"));
        EXPECT_EQ(box.currentText(), QStringLiteral("21"));
        // Non-ASCII text goes through UTF-8 unchanged.
        box.lineEdit()->setText(QStringLiteral("größe"));
        // In UTF-8 ö is c3 b6 and ß is c3 9f. The literal is split because a hex escape swallows
        // all hex digits after it, and the e would become part of \x9f.
        EXPECT_EQ(box.queryEntry(), std::string("gr\xc3\xb6\xc3\x9f"
                                                "e"));
        EXPECT_EQ(box.itemText(0), QStringLiteral("größe"));
        // An empty entry is shown first until the next one.
        box.addEntry(std::string());
        EXPECT_EQ(box.itemText(0), QString());
        box.addEntry("next");
        EXPECT_EQ(box.itemText(0), QStringLiteral("next"));
        EXPECT_EQ(box.itemText(1), QStringLiteral("größe"));
        // The empty entry gave its place to "next", so the list stays at its limit of 20.
        EXPECT_EQ(box.count(), 20);
    }
}

TEST(FindReplaceDialog, TheTabsShowTheRowsTheDefaultAndTheFocus)
{
    suite().start("findreplace_test");
    {
        FindReplaceDialog dialog(FindReplaceDialog::Replace);
        // isVisible is true only while the window itself is shown, so the row checks below depend
        // on this call.
        dialog.show();
        EXPECT_FALSE(dialog.isModal());
        // The options as they start.
        EXPECT_TRUE(dialog.wrap());
        EXPECT_FALSE(dialog.matchCase() || dialog.wholeWords() || dialog.searchBackward());
        EXPECT_EQ(dialog.mode(), FindReplaceDialog::Standard);
        EXPECT_EQ(dialog.extendedModeRadioButton_->text(),
                  QStringLiteral("Extended (\\n, \\t, etc.)"));
        EXPECT_EQ(dialog.modeButtonGroup_->id(dialog.extendedModeRadioButton_), 1);
        // Replace comes twice: first as the tab the dialog was opened on, then as the tab reached
        // by going back from Find.
        struct Case {
            int tab;
            const char* title;
            bool replaceRow;
            QPushButton* defaultButton;
            QWidget* focus;
        } cases[] = {
            {FindReplaceDialog::Replace, "Replace", true, dialog.replaceButton_,
             dialog.replaceComboBox_},
            {FindReplaceDialog::Find, "Find", false, dialog.findButton_, dialog.findComboBox_},
            {FindReplaceDialog::Replace, "Replace", true, dialog.replaceButton_,
             dialog.replaceComboBox_},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.title);
            dialog.tabBar()->setCurrentIndex(c.tab);
            EXPECT_EQ(dialog.windowTitle(), QString::fromLatin1(c.title));
            for (QWidget* w :
                 std::initializer_list<QWidget*>{dialog.replaceLabel_, dialog.replaceComboBox_,
                                                 dialog.replaceButton_, dialog.replaceAllButton_})
                EXPECT_EQ(w->isVisible(), c.replaceRow);
            EXPECT_TRUE(c.defaultButton->isDefault());
            QPushButton* other =
                c.defaultButton == dialog.findButton_ ? dialog.replaceButton_ : dialog.findButton_;
            EXPECT_FALSE(other->isDefault());
            // An auto-default button takes over the default role when it gets the focus, and Enter
            // would then press the wrong one.
            EXPECT_FALSE(other->autoDefault());
            // focusWidget names the child that has the focus or would get it on activation, so the
            // offscreen window need not be active. If a focus proxy is set, the proxy holds the
            // focus.
            EXPECT_EQ(dialog.focusWidget(),
                      c.focus->focusProxy() ? c.focus->focusProxy() : c.focus);
        }
    }
}

TEST(FindReplaceDialog, TheButtonsNeedASearchTextAndOnlySignal)
{
    suite().start("findreplace_test");
    {
        FindReplaceDialog dialog(FindReplaceDialog::Find);
        QPushButton* buttons[] = {dialog.findButton_, dialog.countButton_, dialog.replaceButton_,
                                  dialog.replaceAllButton_};
        const auto enabled = [&](bool on) {
            for (QPushButton* b : buttons)
                EXPECT_EQ(b->isEnabled(), on) << b->text().toStdString();
        };
        enabled(false);
        dialog.findComboBox()->addEntry("abc");
        enabled(true);
        // Opening without a selection stores an empty entry: an empty field, no buttons; the
        // next entry takes the empty one out.
        dialog.findComboBox()->addEntry(std::string());
        EXPECT_EQ(dialog.findComboBox()->currentText(), QString());
        enabled(false);
        dialog.tabBar()->setCurrentIndex(FindReplaceDialog::Replace);
        enabled(false);
        dialog.findComboBox()->lineEdit()->setText(QStringLiteral("x"));
        enabled(true);
        EXPECT_EQ(dialog.findComboBox()->queryEntry(), "x");
        // The history went from "abc" to an empty entry before "abc"; querying "x" removed the
        // empty one, which leaves "x" and "abc".
        EXPECT_EQ(dialog.findComboBox()->count(), 2);
        EXPECT_EQ(dialog.findComboBox()->itemText(1), QStringLiteral("abc"));

        QSignalSpy find(&dialog, &FindReplaceDialog::find);
        QSignalSpy count(&dialog, &FindReplaceDialog::count);
        QSignalSpy replace(&dialog, &FindReplaceDialog::replace);
        QSignalSpy all(&dialog, &FindReplaceDialog::replaceAll);
        // click works on a button that is not shown but does nothing on a disabled one, so the "x"
        // in the search field is needed here.
        for (QPushButton* b : buttons)
            b->click();
        EXPECT_EQ(find.count() + count.count() + replace.count() + all.count(), 4);
        EXPECT_EQ(find.count(), 1);
        EXPECT_EQ(all.count(), 1);

        dialog.setStatus("Found 2 occurrences in the document.");
        EXPECT_EQ(dialog.status(), QStringLiteral("Found 2 occurrences in the document."));
        dialog.clearStatus();
        EXPECT_EQ(dialog.status(), QString());

        dialog.setReplaceVisible_(false);
        // The dialog was not shown in this test, so isVisible would be false anyway; isHidden
        // tells whether the button itself was hidden.
        EXPECT_TRUE(dialog.replaceAllButton_->isHidden());
        FindReplaceDialog::setButtonGroupChecked_(dialog.modeButtonGroup_, 1);
        EXPECT_EQ(dialog.mode(), FindReplaceDialog::Extended);
    }
}

} // namespace
