// The dialogs, offscreen: the frameless base's caption row, Escape and Reference; the file
// dialog answered by a script and cancelled; the options dialog's accept and reject.
#include "viewgrund/src/application.h"
#include "viewgrund/src/kelvordialog.h"
#include "viewgrund/src/kelvorfiledialog.h"
#include "viewgrund/src/optionsdialog.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <gtest/gtest.h>

namespace {

using kelvor::KelvorDialog;
using kelvor::KelvorFileDialog;
using kelvor::OptionsDialog;
using kelvor::OptionsTab;

class HelpApp : public kelvor::Application {
public:
    using Application::Application;
    // Records the page asked for instead of opening help, so a test can check the request.
    void showContextHelp(const QString& page, const QString&, const QString&) override
    {
        pages_ << page;
    }
    QStringList pages_;
};

class Dialogs : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        static int argc = 1;
        static char name[] = "dialogs_test";
        static char* argv[] = {name, nullptr};
        app_ = new HelpApp(argc, argv);
    }
    static void TearDownTestSuite() { delete app_; }
    // Runs even after a failed ASSERT, so no later test meets a script whose captured locals are
    // gone.
    void TearDown() override { KelvorFileDialog::setScript({}); }
    static inline HelpApp* app_ = nullptr;
};

class Probe : public KelvorDialog {
public:
    Probe() : KelvorDialog(QStringLiteral("Probe"), nullptr) {}
    QVBoxLayout* content() const { return vlay_; }
    QToolButton* help() const { return helpButton_; }
    QToolButton* settings() const { return options_; }
    QToolButton* close() const { return closeButton_; }
};

TEST_F(Dialogs, CaptionRowReferenceAndEscape)
{
    Probe d;
    // Must come before the visibility checks: a child of a hidden window is never visible, so the
    // two false results below would prove nothing.
    d.show();
    EXPECT_TRUE(d.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(d.getTitle(), QStringLiteral("Probe"));
    EXPECT_EQ(d.content()->spacing(), 2);
    EXPECT_EQ(d.help()->text(), QStringLiteral("Reference"));
    EXPECT_EQ(d.settings()->text(), QStringLiteral("Settings"));
    EXPECT_EQ(d.close()->toolTip(), QStringLiteral("Close [Escape]"));
    EXPECT_FALSE(d.help()->isVisible());
    EXPECT_FALSE(d.settings()->isVisible());

    // Naming a help page is what makes the Reference button appear; clicking it passes that page
    // to the application, where HelpApp notes it.
    d.setHelp(QStringLiteral("ui/doc/probe.html"));
    EXPECT_TRUE(d.help()->isVisible());
    QTest::mouseClick(d.help(), Qt::LeftButton);
    EXPECT_EQ(app_->pages_, QStringList{QStringLiteral("ui/doc/probe.html")});

    // Escape ends a modal run as a cancel, and so does the close button.
    QTimer::singleShot(0, &d, [&d] { QTest::keyClick(&d, Qt::Key_Escape); });
    // exec() blocks in its own event loop, so the key press is queued beforehand with a zero timer
    // and arrives once the loop runs.
    EXPECT_EQ(d.exec(), QDialog::Rejected);
    EXPECT_FALSE(d.isVisible());
    QTimer::singleShot(0, &d, [&d] { QTest::mouseClick(d.close(), Qt::LeftButton); });
    EXPECT_EQ(d.exec(), QDialog::Rejected);
}

TEST_F(Dialogs, ScriptedFileDialogAnswersAndCancelledGivesEmpty)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString a = dir.filePath(QStringLiteral("a.dat"));
    const QString b = dir.filePath(QStringLiteral("b.dat"));
    // The two files must exist, since QFileDialog's accept refuses to open names that are not
    // there.
    for (const QString& f : {a, b}) {
        QFile file(f);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const QString filter = QStringLiteral("Data Files (*.dat);;Save Files (*.sav)");

    QStringList chosen;
    bool cancel = false;
    bool nonNative = false;
    // The script is set once and runs for each dialog; it captures by reference, so changing
    // chosen or cancel decides the next answer.
    KelvorFileDialog::setScript([&](KelvorFileDialog* d) {
        nonNative = d->testOption(QFileDialog::DontUseNativeDialog) && d->gridLayout();
        if (cancel) {
            d->reject();
            return;
        }
        // Several names go in as one quoted string, the form the dialog's name field splits: a.dat
        // and b.dat become "a.dat" "b.dat". A single name is passed plain.
        if (chosen.size() == 1)
            d->selectFile(chosen.first());
        else
            d->selectFile(QLatin1Char('"') + chosen.join(QStringLiteral("\" \"")) +
                          QLatin1Char('"'));
        static_cast<QDialog*>(d)->accept(); // QFileDialog's own accept checks the answer
    });

    // Names the second filter to start with; it must come back unchanged, as the script does not
    // touch the filter. new.sav does not exist, which is allowed when saving.
    QString selected = QStringLiteral("Save Files (*.sav)");
    chosen = QStringList{dir.filePath(QStringLiteral("new.sav"))};
    EXPECT_EQ(KelvorFileDialog::getSaveFileName(nullptr, QStringLiteral("Save"), dir.path(),
                                                filter, &selected),
              chosen.first());
    EXPECT_EQ(selected, QStringLiteral("Save Files (*.sav)"));
    EXPECT_TRUE(nonNative);

    chosen = QStringList{a};
    EXPECT_EQ(KelvorFileDialog::getOpenFileName(nullptr, QString(), dir.path(), filter), a);
    // Bare names are resolved against the dialog's starting folder, so full paths come back.
    chosen = QStringList{QStringLiteral("a.dat"), QStringLiteral("b.dat")};
    EXPECT_EQ(KelvorFileDialog::getOpenFileNames(nullptr, QString(), dir.path(), filter),
              (QStringList{a, b}));
    chosen = QStringList{dir.path()};
    // Compared as QDir so that a different spelling of the same folder, such as a trailing slash,
    // still matches.
    EXPECT_EQ(QDir(KelvorFileDialog::getExistingDirectory(nullptr, QString(), dir.path())),
              QDir(dir.path()));

    cancel = true;
    // Set again so the check after the cancelled call shows that cancelling leaves the caller's
    // filter alone.
    selected = QStringLiteral("Save Files (*.sav)");
    EXPECT_EQ(KelvorFileDialog::getSaveFileName(nullptr, QString(), dir.path(), filter,
                                                &selected),
              QString());
    EXPECT_EQ(selected, QStringLiteral("Save Files (*.sav)"));
    EXPECT_EQ(KelvorFileDialog::getOpenFileName(nullptr, QString(), dir.path(), filter),
              QString());
    EXPECT_TRUE(
        KelvorFileDialog::getOpenFileNames(nullptr, QString(), dir.path(), filter).isEmpty());
    EXPECT_EQ(KelvorFileDialog::getExistingDirectory(nullptr, QString(), dir.path()), QString());
}

class CountingTab : public OptionsTab {
public:
    explicit CountingTab(QString name) : name_(std::move(name)) {}
    void accept(const kelvor::IProgram* program) override { accepted_ << program; }
    void reject() override { ++rejected_; }
    QString getName() const override { return name_; }
    QString getToolTip() const override { return name_ + QStringLiteral(" settings"); }
    QString name_;
    QList<const kelvor::IProgram*> accepted_;
    int rejected_ = 0;
};

TEST_F(Dialogs, OptionsDialogHandsEveryTabItsAnswer)
{
    // Only a distinct address to compare: it points at the app_ variable, not at a real IProgram,
    // so nothing in this test may call through it.
    const auto* program = reinterpret_cast<const kelvor::IProgram*>(&app_);
    OptionsDialog::programSource_ = [program] { return program; };
    kelvor::OptionsDialogHook hook;
    ASSERT_EQ(kelvor::OptionsDialogHook::global_, &hook);

    OptionsDialog d(nullptr);
    auto* one = new CountingTab(QStringLiteral("One"));
    auto* two = new CountingTab(QStringLiteral("Two"));
    // Modules add their tabs when the hook announces the dialog.
    QObject::connect(&hook, &kelvor::OptionsDialogHook::optionsDialog, &hook,
                     [&](OptionsDialog* od) {
                         od->addTab(one);
                         od->addTab(two);
                     },
                     Qt::DirectConnection);
    // The test emits the signal itself; with the direct connection both tabs are in place when the
    // emit returns, so they can be counted at once.
    Q_EMIT hook.optionsDialog(&d);
    ASSERT_EQ(d.tabs().size(), 2);

    QTimer::singleShot(0, &d, [&d] { QTest::keyClick(&d, Qt::Key_Escape); });
    EXPECT_EQ(d.exec(), QDialog::Rejected);
    EXPECT_EQ(one->rejected_, 1);
    EXPECT_TRUE(one->accepted_.isEmpty());

    QTimer::singleShot(0, &d, [&d] { d.accept(); });
    // The same dialog runs a second time. One-element lists prove a single accept() per tab, and
    // that the rejected run added none.
    EXPECT_EQ(d.exec(), QDialog::Accepted);
    EXPECT_EQ(one->accepted_, QList<const kelvor::IProgram*>{program});
    EXPECT_EQ(two->accepted_, QList<const kelvor::IProgram*>{program});
    // The source is static, so it is emptied lest later code in this process get the made-up
    // pointer.
    OptionsDialog::programSource_ = {};
}

} // namespace
