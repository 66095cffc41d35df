// The plot-name dialog, offscreen: its title, label and preselected field, the refusal of an
// empty name (the warning answered by the test) and the name left alone by Cancel.
#include "guilib/src/renameplotdialog.h"

#include "guilib/src/kelvorapplication.h"
#include "viewgrund/tests/suiteapplication.h"

#include "guilib/tests/boxanswers.h"
#include "guilib/tests/qstringprint.h"

#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

#include <functional>

using namespace kelvorxd;

namespace {

// Drives a RenamePlotDialog through its own child widgets and checks the title, the label, the
// exec result and name(). Tests that need the modal loop hand their steps to run(), which queues
// them and then enters exec; the steps have to end by closing the dialog, or exec would not
// return. The application in suite_ is shared by the tests, started before the first and stopped
// after the last, because widgets need a live one.
class RenamePlotDialogTest : public ::testing::Test {
public:
    static void SetUpTestSuite() { suite_.start("renameplotdialog_test"); }
    static void TearDownTestSuite() { suite_.stop(); }

    static QPushButton* button(const RenamePlotDialog& dialog, const QString& text)
    {
        // The match is on the exact text, so a caption with a mnemonic such as "&OK" would give
        // null. The steps that click a button use the result unchecked.
        for (QPushButton* b : dialog.findChildren<QPushButton*>())
            if (b->text() == text)
                return b;
        return nullptr;
    }
    // Runs the dialog with `drive` called once it shows; the exec result.
    static int run(RenamePlotDialog& dialog, const std::function<void()>& drive)
    {
        // Queued before exec because exec blocks: a zero timer fires once the dialog's own event
        // loop turns. With the dialog as context, the call is dropped if the dialog dies first.
        QTimer::singleShot(0, &dialog, drive);
        return dialog.exec();
    }

    static inline guitest::SuiteApplication<KelvorApplication> suite_;
};

TEST_F(RenamePlotDialogTest, TitleLabelAndField)
{
    const struct {
        const char* title;
        const char* expected;
    } cases[] = {{"", "Renaming plot 'Stress 1'"}, {"Create new plot", "Create new plot"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        RenamePlotDialog dialog(QStringLiteral("Stress 1"), QString::fromUtf8(c.title), nullptr);
        EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8(c.expected));
        auto* field = dialog.findChild<QLineEdit*>();
        ASSERT_TRUE(field);
        EXPECT_EQ(field->text(), QStringLiteral("Stress 1"));
        // The whole text is selected, so the first key typed replaces it: below, the field holds
        // "x" and not "Stress 1x".
        EXPECT_EQ(field->selectedText(), QStringLiteral("Stress 1"));
        // The label names the name given, not what is being typed.
        QTest::keyClicks(field, QStringLiteral("x"));
        auto* label = dialog.findChild<QLabel*>();
        ASSERT_TRUE(label);
        EXPECT_EQ(label->text(), QStringLiteral("New plot name: Stress 1"));
        EXPECT_EQ(field->text(), QStringLiteral("x"));
        EXPECT_TRUE(button(dialog, QStringLiteral("OK")));
        EXPECT_TRUE(button(dialog, QStringLiteral("Cancel")));
        EXPECT_TRUE(dialog.name().isEmpty());
    }
}

TEST_F(RenamePlotDialogTest, AcceptGivesTheFieldsText)
{
    const struct {
        const char* typed; // null: left as proposed
        const char* name;
    } cases[] = {{nullptr, "Plot03"}, {"Plot 4", "Plot 4"}, {"  ", "  "}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed ? c.typed : "(proposal)");
        RenamePlotDialog dialog(QStringLiteral("Plot03"), QString(), nullptr);
        const int result = run(dialog, [&]() {
            if (c.typed)
                dialog.findChild<QLineEdit*>()->setText(QString::fromUtf8(c.typed));
            button(dialog, QStringLiteral("OK"))->click();
        });
        EXPECT_EQ(result, QDialog::Accepted);
        EXPECT_EQ(dialog.name(), QString::fromUtf8(c.name));
    }
}

TEST_F(RenamePlotDialogTest, AnEmptyNameIsRefusedAndTheDialogStays)
{
    // Must be alive before OK is clicked, since the warning opens during that click and has to be
    // answered for the steps to go on.
    kelvorxd::test::BoxCloser boxes;
    RenamePlotDialog dialog(QStringLiteral("Plot03"), QString(), nullptr);
    bool stayed = false;
    const int result = run(dialog, [&]() {
        dialog.findChild<QLineEdit*>()->clear();
        button(dialog, QStringLiteral("OK"))->click();
        // Read before Cancel, because once exec returns the dialog is hidden either way.
        stayed = dialog.isVisible();
        button(dialog, QStringLiteral("Cancel"))->click();
    });
    EXPECT_TRUE(stayed);
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_EQ(boxes.titles_, QStringList{QStringLiteral("Rename Plot")});
    EXPECT_EQ(boxes.texts_, QStringList{QStringLiteral("Please enter a new plot name.")});
    EXPECT_TRUE(dialog.name().isEmpty());
}

TEST_F(RenamePlotDialogTest, CancelKeepsTheName)
{
    RenamePlotDialog dialog(QStringLiteral("Plot03"), QString(), nullptr);
    // Asserted, as the second run proves nothing unless a name was accepted first.
    ASSERT_EQ(run(dialog, [&]() { button(dialog, QStringLiteral("OK"))->click(); }),
              QDialog::Accepted);
    // A second question on the same dialog, typed over and cancelled: the accepted name stays.
    const int result = run(dialog, [&]() {
        dialog.findChild<QLineEdit*>()->setText(QStringLiteral("Other"));
        button(dialog, QStringLiteral("Cancel"))->click();
    });
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_EQ(dialog.name(), QStringLiteral("Plot03"));
}

} // namespace
