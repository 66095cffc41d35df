// The engine's prompt dialog, offscreen: button labels with their mnemonics, and the number
// answered for each way of ending the box.
#include "guilib/src/promptdialog.h"

#include "guilib/tests/consoletestapp.h"

#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>

#include <algorithm>
#include <functional>

namespace {

using kelvorxd::IDPushButton;
using kelvorxd::PromptDialog;

class Dialog : public consoletest::Widgets {};

QList<IDPushButton*> buttonsOf(const QWidget* dialog)
{
    QList<IDPushButton*> buttons = dialog->findChildren<IDPushButton*>();
    std::sort(buttons.begin(), buttons.end(),
              [](const IDPushButton* a, const IDPushButton* b) { return a->id() < b->id(); });
    return buttons;
}

QStringList labelsOf(const QWidget* dialog)
{
    QStringList labels;
    for (const IDPushButton* b : buttonsOf(dialog))
        labels << b->text();
    return labels;
}

TEST_F(Dialog, ButtonLabels)
{
    struct Case {
        QString options;
        QString keys;
        QStringList labels;
    };
    const Case cases[] = {
        {"Yes,No", "yn", {"&Yes", "&No"}},
        // Every occurrence of the key, in either case, is marked.
        {"Ok,Cancel", "oc", {"&Ok", "&Can&cel"}},
        {"Retry,Abort,Skip", "ras", {"&Ret&ry", "&Abort", "&Skip"}},
        // An ampersand of the option is shown as one.
        {"a&b", "x", {"a&&b"}},
        {"a&b", "", {"a&&b"}},
        // Keys by position: options beyond them have no mnemonic.
        {"One,Two,Three", "o", {"&One", "Two", "Three"}},
        // Empty parts are buttons with empty labels.
        {"A,,B", "abc", {"&A", "", "B"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options.toStdString() + " / " + c.keys.toStdString());
        PromptDialog dialog("Overwrite?", c.options, c.keys, 1, 2, nullptr);
        EXPECT_EQ(labelsOf(&dialog), c.labels);
        const QList<IDPushButton*> buttons = buttonsOf(&dialog);
        for (int i = 0; i < buttons.size(); ++i)
            EXPECT_EQ(buttons[i]->id(), uint32_t(i + 1));
        EXPECT_EQ(dialog.windowTitle(), kelvor::Application::getDialogTitle());
    }
}

TEST_F(Dialog, MessageAndDefaultButton)
{
    PromptDialog dialog("Files exist. Overwrite?", "Yes,No,Cancel", "ync", 2, 3, nullptr);
    QStringList texts;
    bool icon = false;
    for (const QLabel* l : dialog.findChildren<QLabel*>()) {
        texts << l->text();
        icon = icon || !l->pixmap(Qt::ReturnByValue).isNull();
    }
    EXPECT_TRUE(texts.contains("Files exist. Overwrite?"));
    EXPECT_TRUE(icon);
    const QList<IDPushButton*> buttons = buttonsOf(&dialog);
    ASSERT_EQ(buttons.size(), 3);
    EXPECT_TRUE(buttons[1]->autoDefault());
}

TEST_F(Dialog, Answers)
{
    // What is done to the box once it runs.
    using Action = std::function<void(QDialog*)>;
    const auto click = [](int index) {
        return [index](QDialog* d) { QTest::mouseClick(buttonsOf(d).at(index), Qt::LeftButton); };
    };
    const Action escape = [](QDialog* d) { QTest::keyClick(d, Qt::Key_Escape); };
    const Action close = [](QDialog* d) { d->close(); };
    struct Case {
        const char* name;
        QString options;
        QString keys;
        uint32_t ok;
        uint32_t cancel;
        Action act;
        uint32_t answer;
    };
    const Case cases[] = {
        {"the second button", "Yes,No", "yn", 1, 2, click(1), 2},
        {"the first button with ok 1", "Yes,No", "yn", 1, 2, click(0), 1},
        {"Escape answers cancel", "Yes,No", "yn", 1, 2, escape, 2},
        {"closing answers cancel", "Retry,Abort,Skip", "ras", 1, 2, close, 2},
        {"a cancel beyond the buttons", "Yes,No", "yn", 1, 7, escape, 7},
        // The first button answers its own number whatever ok is.
        {"the first button with ok 2", "Keep,Replace", "kr", 2, 3, click(0), 1},
        {"the third button", "Retry,Abort,Skip", "ras", 1, 2, click(2), 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool acted = false;
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            acted = true;
            c.act(d);
            // Whatever the action did, the run must end.
            if (d->isVisible())
                QTimer::singleShot(0, d, [d] { d->done(999); });
        });
        EXPECT_EQ(PromptDialog::prompt("Question?", c.options, c.keys, c.ok, c.cancel, nullptr),
                  c.answer);
        EXPECT_TRUE(acted);
    }
}

} // namespace
