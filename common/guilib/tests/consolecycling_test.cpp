// The console's cycling display, offscreen, in the test main window: the page's timers run on a
// clock of the test, the engine is a fake program holding the engine's globals object, and
// cycling notices come through the real kernel output object. Throttled values, the summary,
// the panel and the dialog, the dialog preference, the determinism flags and the geometry.
#include "guilib/src/terminalpage.h"

#include "guihost/src/fakeprogram.h"
#include "guihost/src/testmainwindow.h"

#include "guilib/src/cycleoutput.h"
#include "guilib/src/kelvorapplication.h"
#include "guilib/src/textoutput.h"
#include "guiengine/src/guikerneloutput.h"
#include "guiengine/src/guiprogram.h"
#include "module/src/globals.h"
#include "shared/src/settings.h"
#include "viewgrund/tests/suiteapplication.h"

#include <QtCore/QSettings>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>

#include "guilib/tests/qstringprint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <typeinfo>
#include <vector>

using namespace kelvorxd;
using namespace kelvorxd::test;

namespace {

// A clock that moves only when the test says so; the page's timers fire on it, in time order.
class ManualClock {
public:
    // Each timer adds itself to the clock's list when built and leaves it when destroyed, so the
    // clock must outlive its timers. Timers hold a reference to the clock and the clock holds
    // plain pointers back; neither owns the other.
    class ClockTimer final : public TerminalPage::Timer {
    public:
        explicit ClockTimer(ManualClock& clock) : clock_(clock) { clock_.timers_.push_back(this); }
        ~ClockTimer() override
        {
            auto& t = clock_.timers_;
            t.erase(std::remove(t.begin(), t.end(), this), t.end());
        }
        // Starting a running timer simply replaces its due time, counted from the clock's present
        // time.
        void start(int ms) override { due_ = clock_.now_ + ms; }
        void stop() override { due_ = -1; }
        bool isActive() const override { return due_ >= 0; }
        // The due time is cleared before the handler runs, so a handler may call start() again and
        // keep its new due time. Clearing it afterwards would undo that restart. Without a restart
        // the timer stays stopped after one firing.
        void fireNow()
        {
            due_ = -1;
            fire();
        }
        // Absolute clock time in milliseconds, or -1 while stopped; 0 is a valid due time, hence
        // the >= 0 tests.
        int due_ = -1;

    private:
        ManualClock& clock_;
    };

    // The returned function captures this clock by pointer, so it must be taken out of the page
    // class before the clock is destroyed.
    TerminalPage::TimerFactory factory()
    {
        return [this] { return std::make_unique<ClockTimer>(*this); };
    }
    // Fires what falls due up to and including now + ms, earliest first; of two timers due
    // together, the one registered first wins. The list is searched anew after each firing because
    // a handler may start, stop, create or destroy timers. A handler that restarts its 100 ms
    // timer fires at 100 and 200 during advance(250) from 0, and is left due at 300. One that kept
    // restarting with 0 ms would never let this loop end.
    void advance(int ms)
    {
        const int target = now_ + ms;
        for (;;) {
            ClockTimer* next = nullptr;
            for (ClockTimer* t : timers_)
                if (t->due_ >= 0 && t->due_ <= target && (!next || t->due_ < next->due_))
                    next = t;
            if (!next)
                break;
            // The time moves to the due time before the handler runs, so that a restart counts
            // from there and not from the target.
            now_ = next->due_;
            next->fireNow();
        }
        now_ = target;
    }
    int now() const { return now_; }

private:
    int now_ = 0;
    std::vector<ClockTimer*> timers_;
};

// Modes as the tests use them: 0 begins a run with its info lines, 1 brings the headers, 2 and 3
// the values of the first and second row, 4 ends the run.
void notice(uint mode, const QStringList& list)
{
    GuiKernelOutput::global_->cyclingOutput(mode, list);
}

// Each call opens a new QSettings object on the same user store with the group already entered, so
// keys are given without the group's name.
std::unique_ptr<QSettings> terminalGroup()
{
    auto s = std::make_unique<QSettings>(
        QSettings::UserScope, QString::fromStdString(shared::Settings::globalOrganization()),
        QString::fromStdString(shared::Settings::globalApplication()));
    s->beginGroup(QStringLiteral("Terminal"));
    return s;
}

class ConsoleCyclingTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { suite_.start("consolecycling_test"); }
    static void TearDownTestSuite() { suite_.stop(); }
    // The stored group is emptied first, so that no preference or geometry of an earlier test
    // reaches the page. The timer factory has to be in place before makePage() builds a page, or
    // its timers would not run on the test's clock.
    void SetUp() override
    {
        terminalGroup()->remove(QString());
        TerminalPage::setTimerFactory(clock_.factory());
        // The key is the type name of the interface, and the pointer is cast to that same
        // interface, so name and pointer type agree.
        program_.registerInterface(QString::fromLatin1(typeid(IGlobals).name()),
                                   static_cast<IGlobals*>(&globals_), false);
        bind(true);
    }
    // The window goes first, while the clock and the program still exist, and objects waiting in
    // deleteLater() are destroyed explicitly because no event loop runs here. Only then are the
    // factory and the program, which point into this fixture, withdrawn.
    void TearDown() override
    {
        window_.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        TerminalPage::setTimerFactory({});
        bind(false);
    }
    void bind(bool on) { ProgramAccess::instance()->setProgram(on ? &program_ : nullptr); }
    // Takes the previous window down completely before building the next, so that two pages never
    // answer the same notices. page_ is a plain pointer and must not be used between
    // window_.reset() and the next makePage().
    TerminalPage* makePage()
    {
        window_.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        window_ = std::make_unique<TestMainWindow>();
        page_ = new TerminalPage(true);
        window_->addPage(page_);
        window_->show();
        return page_;
    }
    // Flushes first, so that text still held back by the output is part of the result.
    QString console() const
    {
        page_->getTextOutput()->flush();
        return page_->getTextOutput()->toPlainText();
    }
    EmbeddedCycleOutput* panel() const { return page_->getCycleOutput(); }

    static inline guitest::SuiteApplication<KelvorApplication> suite_;
    ManualClock clock_;
    Globals globals_;
    FakeProgram program_;
    std::unique_ptr<TestMainWindow> window_;
    TerminalPage* page_ = nullptr;
};

// Sends 100 value notices 10 ms apart and counts how many the panel receives, then checks the last
// values and the moment of closing.
TEST_F(ConsoleCyclingTest, ValuesReachTheDisplayAtMostOncePerIntervalAndTheLastBeforeItCloses)
{
    const struct {
        const char* name;
        bool secondRow;
        bool earlierRunHadASecondRow;
    } cases[] = {
        {"one row", false, false},
        {"two rows", true, false},
        {"one row after a run with two", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        makePage();
        const QStringList headers{"step", "ratio"};
        if (c.earlierRunHadASecondRow) {
            notice(0, {"earlier"});
            notice(1, headers);
            notice(2, {"1", "2"});
            notice(3, {"3", "4"});
            notice(4, {"x"});
            clock_.advance(2000);
        }
        // The counters run on over the life of a panel, so each run is measured as a difference;
        // in the third case the earlier run has already raised them.
        const int before2 = panel()->received(2);
        const int before3 = panel()->received(3);
        notice(0, {"Cycling"});
        notice(1, headers);
        EXPECT_TRUE(panel()->isVisible());
        QStringList last, last2;
        for (int t = 0; t < 1000; t += 10) {
            last = QStringList{QString::number(t), QStringLiteral("1e-%1").arg(t)};
            notice(2, last);
            if (c.secondRow) {
                last2 = QStringList{QString::number(-t), QStringLiteral("r%1").arg(t)};
                notice(3, last2);
            }
            // No time passes after the last notice (t = 990), so its values are still waiting when
            // the end arrives.
            if (t < 990)
                clock_.advance(10);
        }
        // The end comes while the last values wait for the update interval.
        notice(4, {"done"});
        // 100 notices over 990 ms may give only 10 to 12 updates, about one per 100 ms, with room
        // for the first and the final one.
        const int updates = panel()->received(2) - before2;
        EXPECT_GE(updates, 10);
        EXPECT_LE(updates, 12);
        // The last values are shown while the display stays a second longer.
        EXPECT_EQ(panel()->valueTexts(0), last);
        // In the third case this also shows that the second row of the earlier run is not sent
        // again.
        EXPECT_EQ(panel()->received(3) - before3 > 0, c.secondRow);
        if (c.secondRow) {
            EXPECT_EQ(panel()->valueTexts(1), last2);
        }
        EXPECT_TRUE(panel()->isVisible());
        // Pins the closing to exactly 1000 ms after the end notice: still visible at 999, gone one
        // step later.
        clock_.advance(999);
        EXPECT_TRUE(panel()->isVisible());
        clock_.advance(1);
        EXPECT_FALSE(panel()->isVisible());
        // Without values arriving nothing more reaches the panel.
        const int settled = panel()->received(2);
        clock_.advance(500);
        EXPECT_EQ(panel()->received(2), settled);
    }
}

// Values are padded on the left to the header's width and followed by a blank: under "step", "120"
// becomes " 120". A longer value is not cut, as "1.5e-3" under the five-character "ratio" shows.
// The "---" title line depends on the information switch.
TEST_F(ConsoleCyclingTest, TheSummaryAlignsValuesUnderTheirHeaders)
{
    const struct {
        const char* name;
        bool information;
        QStringList values;
        QStringList values2;
        QStringList endList;
        const char* text;
    } cases[] = {
        {"values right-aligned", true, {"120", "1.5e-3"}, {}, {},
         "--- Cycling 120 steps\nstep ratio\n---- ----- \n 120 1.5e-3 "},
        {"information off", false, {"120", "1.5e-3"}, {}, {},
         "step ratio\n---- ----- \n 120 1.5e-3 "},
        {"fewer values than headers", true, {"7"}, {}, {},
         "--- Cycling 120 steps\nstep ratio\n---- ----- \n   7 "},
        {"a second row", false, {"120", "0.5"}, {"3", "12"}, {},
         "step ratio\n---- ----- \n 120   0.5 \n   3    12 "},
        {"an end with a list writes nothing", true, {"120", "1.5e-3"}, {}, {"stop"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        makePage();
        page_->setInformationOn(c.information);
        notice(0, {"Cycling 120 steps"});
        notice(1, {"step", "ratio"});
        notice(2, c.values);
        if (!c.values2.isEmpty())
            notice(3, c.values2);
        // The clock has not moved since the values arrived, so the summary must use the latest
        // ones without waiting for an update interval.
        notice(4, c.endList);
        EXPECT_EQ(console(), QString::fromUtf8(c.text));
    }
}

TEST_F(ConsoleCyclingTest, TheDisplayMovesBetweenPanelAndDialogWithItsContent)
{
    makePage();
    notice(0, {"Cycling", "model A"});
    notice(1, {"step", "ratio"});
    notice(2, {"5", "0.1"});
    notice(3, {"6", "0.2"});
    ASSERT_TRUE(panel()->dialogButton());
    panel()->dialogButton()->click();

    DialogCycleOutput* dialog = page_->getDialogCycleOutput();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral(" Cycling Info"));
    EXPECT_FALSE(panel()->isVisible());
    EXPECT_TRUE(page_->getShowCycleDialog());
    EXPECT_EQ(dialog->panel()->infoText(), QStringLiteral("Cycling\nmodel A"));
    EXPECT_EQ(dialog->panel()->headerTexts(), (QStringList{"step", "ratio"}));
    EXPECT_EQ(dialog->panel()->valueTexts(0), (QStringList{"5", "0.1"}));
    EXPECT_EQ(dialog->panel()->valueTexts(1), (QStringList{"6", "0.2"}));

    // Later values go to the dialog.
    clock_.advance(200);
    // The 200 ms just passed are longer than the update interval, so this value shows at once.
    notice(2, {"9", "0.3"});
    EXPECT_EQ(dialog->panel()->valueTexts(0), (QStringList{"9", "0.3"}));

    // Its Interrupt button interrupts the running command, as Stop does.
    GuiProgram* program = ProgramAccess::instance();
    program->setProcessing(true);
    dialog->interruptButton()->click();
    EXPECT_TRUE(program->hasBeenSafeInterrupted());
    program->commandEnded();
    program->setProcessing(false);

    // The page forgets the dialog immediately, but the object itself lives until the deferred
    // deletion is delivered; the QPointer tells the two apart.
    QPointer<DialogCycleOutput> gone = dialog;
    dialog->embedButton()->click();
    EXPECT_EQ(page_->getDialogCycleOutput(), nullptr);
    EXPECT_FALSE(page_->getShowCycleDialog());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(gone.isNull());
    EXPECT_TRUE(panel()->isVisible());
    EXPECT_EQ(panel()->infoText(), QStringLiteral("Cycling\nmodel A"));
    EXPECT_EQ(panel()->headerTexts(), (QStringList{"step", "ratio"}));
    // The first row was sent only to the dialog and the second only before the move, so both must
    // have been carried back.
    EXPECT_EQ(panel()->valueTexts(0), (QStringList{"9", "0.3"}));
    EXPECT_EQ(panel()->valueTexts(1), (QStringList{"6", "0.2"}));
}

TEST_F(ConsoleCyclingTest, WithTheDialogPreferenceEachRunOpensADialogThatGoesASecondAfter)
{
    // Stored before the page is built, so that the new page starts with the preference.
    terminalGroup()->setValue(QStringLiteral("ShowCycleAsDialog"), true);
    makePage();
    notice(0, {"run 1"});
    QPointer<DialogCycleOutput> dialog = page_->getDialogCycleOutput();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(panel()->isVisible());
    notice(4, {"x"});
    clock_.advance(500);
    // A new run within the second keeps the dialog.
    notice(0, {"run 2"});
    // The first run's closing was due 500 ms into this step; the dialog surviving it shows that
    // the new run cancelled that closing.
    clock_.advance(1000);
    EXPECT_EQ(page_->getDialogCycleOutput(), dialog.data());
    EXPECT_EQ(dialog->panel()->infoText(), QStringLiteral("run 2"));
    notice(4, {"x"});
    clock_.advance(999);
    EXPECT_TRUE(page_->getDialogCycleOutput());
    clock_.advance(1);
    EXPECT_EQ(page_->getDialogCycleOutput(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
    EXPECT_FALSE(panel()->isVisible());

    // Closing the dialog puts the display back into the console, for later runs too.
    notice(0, {"run 3"});
    ASSERT_TRUE(page_->getDialogCycleOutput());
    page_->getDialogCycleOutput()->reject();
    EXPECT_EQ(page_->getDialogCycleOutput(), nullptr);
    EXPECT_TRUE(panel()->isVisible());
    // The stored value is read after the page is gone, so this is what a next start would find:
    // false in place of the true set above.
    window_.reset();
    EXPECT_FALSE(terminalGroup()->value(QStringLiteral("ShowCycleAsDialog")).toBool());
}

TEST_F(ConsoleCyclingTest, DeterminismFlagsAreReadOnceTheEngineIsBoundAndReachBothPanels)
{
    // Both flags are the opposite of what the unconnected page reports, so a value really read
    // from the engine can be told from a default.
    globals_.setDeterministic(false);
    globals_.setUseDeterminism(true);
    bind(false);
    makePage();
    notice(0, {"before binding"});
    EXPECT_FALSE(page_->isConnectedToGlobals());
    EXPECT_TRUE(page_->getDeterministic());
    EXPECT_FALSE(page_->getUseDeterminism());
    EXPECT_FALSE(panel()->determinismShown());

    bind(true);
    // The checks follow a further notice, by which time the page must have connected to the newly
    // bound globals.
    notice(1, {"step"});
    EXPECT_TRUE(page_->isConnectedToGlobals());
    EXPECT_FALSE(page_->getDeterministic());
    EXPECT_TRUE(page_->getUseDeterminism());
    EXPECT_TRUE(panel()->determinismShown());
    EXPECT_EQ(panel()->determinismText(), QStringLiteral("Not deterministic"));

    panel()->dialogButton()->click();
    DialogCycleOutput* dialog = page_->getDialogCycleOutput();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->panel()->determinismText(), QStringLiteral("Not deterministic"));
    EXPECT_TRUE(dialog->panel()->determinismShown());
    const struct {
        bool deterministic, use;
        const char* text;
        bool shown;
    } steps[] = {{true, true, "Deterministic", true}, {true, false, "Deterministic", false}};
    // The text follows the first flag and the visibility the second. No notice is sent in between,
    // so the change of the globals alone must reach the embedded panel and the dialog's.
    for (const auto& s : steps) {
        globals_.setDeterministic(s.deterministic);
        globals_.setUseDeterminism(s.use);
        for (EmbeddedCycleOutput* p : {panel(), dialog->panel()}) {
            EXPECT_EQ(p->determinismText(), QString::fromLatin1(s.text));
            EXPECT_EQ(p->determinismShown(), s.shown);
        }
    }
    // A page that is gone hears nothing more.
    window_.reset();
    // The flag was last true, so this is a real change, and a connection left behind by the
    // destroyed page would be called.
    globals_.setDeterministic(false);
}

TEST_F(ConsoleCyclingTest, TheDialogGeometrySurvivesARestart)
{
    makePage();
    notice(0, {"run"});
    panel()->dialogButton()->click();
    DialogCycleOutput* dialog = page_->getDialogCycleOutput();
    ASSERT_TRUE(dialog);
    dialog->resize(432, 211);
    QCoreApplication::processEvents();
    // The size is read back and not assumed to be 432 x 211, since the dialog's own limits may
    // adjust it.
    const QSize size = dialog->size();
    window_.reset();
    EXPECT_FALSE(terminalGroup()->value(QStringLiteral("CycleDialogGeometry")).toByteArray().isEmpty());
    // The static copy would carry the geometry over within this process; with it cleared, the
    // second page has only the stored settings to restore from.
    DialogCycleOutput::geometry_.clear();

    makePage();
    notice(0, {"run"});
    panel()->dialogButton()->click();
    ASSERT_TRUE(page_->getDialogCycleOutput());
    EXPECT_EQ(page_->getDialogCycleOutput()->size(), size);
}

} // namespace
