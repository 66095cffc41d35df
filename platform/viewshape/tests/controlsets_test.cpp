// The view's control sets, offscreen: the shift buttons step the view given last (once per
// click, whatever views were given before), are disabled without one, and "Reset to Selection"
// only asks; the view fields change the view and follow it; saved views are saved, applied and
// deleted through the module.
#include "viewshape/src/controlsets.h"
#include "viewshape/src/displaymodule.h"

#include "viewframe/src/attributewidget.h"
#include "viewframe/src/view.h"
#include "viewframe/tests/widgetsuite.h"

#include <QtTest/QSignalSpy>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace kelvorxd;

namespace {

class ControlSetsTest : public viewframetest::WidgetSuite {};

// Supplies just the plug-in name; the saved views the tests read back are kept by DisplayModule.
class PlotsSetModule : public DisplayModule {
public:
    QString getPluginName() const override { return QStringLiteral("Plots"); }
};

// Matches the button's visible text exactly, case included, and searches nested children too. The
// result is null when no button has that text, so a renamed button makes the callers' assertions
// fail.
QPushButton* buttonNamed(const QWidget& set, const QString& text)
{
    for (QPushButton* b : set.findChildren<QPushButton*>()) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}

// A view away from the origin with a magnification, so steps are told apart from defaults.
void place(View& v)
{
    // Radius 10 and magnification 2 make the expected pan 0.1 * 10 / 2 = 0.5. Forgetting the
    // division by the magnification would give 1.0 and be noticed.
    v.setViewRadius(10.0);
    v.setMagnification(2.0);
}

} // namespace

TEST_F(ControlSetsTest, ShiftButtonsStepTheLastViewOnce)
{
    // pan: a tenth of radius / magnification along the screen axes.
    const double pan = 0.1 * 10.0 / 2.0;
    // Each case compares a copy of the view taken before the click with the view after it, so a
    // step is checked as a change and not as an absolute state.
    struct Case {
        const char* button;
        std::function<bool(const View& before, const View& after)> moved;
    };
    // Builds the check for one direction from two signs. "Left" passes (-1, 0), so the centre is
    // expected 0.5 against the right axis. The outer values are captured by copy because the
    // returned lambda outlives this call.
    const auto centreMoved = [pan](double right, double up) {
        return [=](const View& b, const View& a) {
#if KELVOR_DIM == 3
            // In 3D a pan follows the view's own right and up vectors, taken from the view before
            // the step; in 2D the screen axes are simply x and y.
            const DVect expected = b.getViewCenter() + b.getRight() * (right * pan) + b.getUp() * (up * pan);
#else
            const DVect expected = b.getViewCenter() + DVect(right * pan, up * pan);
#endif
            // The centre gets a small tolerance because it is a sum of scaled vectors; the
            // magnification must be bit for bit the same, since a pan may not touch it.
            return (a.getViewCenter() - expected).mag() < 1e-12 && a.getMagnification() == b.getMagnification();
        };
    };
    // Zooming multiplies or divides by the same factor: from 2.0, in gives 2.2 and out gives about
    // 1.818. The roll starts at zero, so one step down has to wrap to 355 and not report -5.
    const Case cases[] = {
        {"Left", centreMoved(-1.0, 0.0)},
        {"Right", centreMoved(1.0, 0.0)},
        {"Up", centreMoved(0.0, 1.0)},
        {"Down", centreMoved(0.0, -1.0)},
        {"Zoom In", [](const View& b, const View& a) { return a.getMagnification() == b.getMagnification() * 1.1; }},
        {"Zoom Out", [](const View& b, const View& a) { return a.getMagnification() == b.getMagnification() / 1.1; }},
        {"Reset", [](const View&, const View& a) { return a.getMagnification() == 1.0; }},
#if KELVOR_DIM == 3
        {"Dip +", [](const View& b, const View& a) { return a.getDip() == b.getDip() + 5.0; }},
        {"Dip -", [](const View& b, const View& a) { return a.getDip() == b.getDip() - 5.0; }},
        {"Dip Dir +", [](const View& b, const View& a) { return a.getDipDirection() == b.getDipDirection() + 5.0; }},
        {"Dip Dir -", [](const View& b, const View& a) { return a.getDipDirection() == b.getDipDirection() - 5.0; }},
        {"Roll +", [](const View&, const View& a) { return a.getRoll() == 5.0; }},
        {"Roll -", [](const View&, const View& a) { return a.getRoll() == 355.0; }},
#endif
    };
    // One control set serves all the cases, so a connection left over from an earlier view would
    // show up in a later round.
    ControlSetShift set(nullptr, QStringLiteral("Plots"));
    EXPECT_EQ(set.ownerName(), QStringLiteral("Plots"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        View first, last, before;
        place(first);
        place(last);
        // The copy has to be taken before the click, as the expected values are computed from it.
        before = last;
        // Another view comes first and the last one is given twice. A set that kept its old
        // connection would move the first view, and one that connected again would step the last
        // view twice; the count of one change and the untouched first view rule out both.
        set.setView(&first);
        set.setView(&last);
        set.setView(&last);
        QPushButton* b = buttonNamed(set, QString::fromLatin1(c.button));
        ASSERT_NE(b, nullptr);
        QSignalSpy steps(&last, &View::anythingChanged);
        b->click();
        EXPECT_EQ(steps.count(), 1);
        EXPECT_TRUE(c.moved(before, last));
        EXPECT_EQ(first.getMagnification(), 2.0);
        EXPECT_EQ(first.getViewCenter(), DVect());
        // Lets go of the view before this round's views are destroyed.
        set.setView(nullptr);
    }
}

TEST_F(ControlSetsTest, ShiftWithoutViewIsDisabledAndResetToSelectionOnlyAsks)
{
    ControlSetShift set(nullptr, QStringLiteral("Plots"));
    QPushButton* zoom = buttonNamed(set, QStringLiteral("Zoom In"));
    QPushButton* toSelection = buttonNamed(set, QStringLiteral("Reset to Selection"));
    ASSERT_NE(zoom, nullptr);
    ASSERT_NE(toSelection, nullptr);
    EXPECT_FALSE(zoom->isEnabled());
    // The set itself is not shown, so isVisible() would be false for every child; isHidden() tells
    // whether the button was hidden explicitly.
    EXPECT_TRUE(toSelection->isHidden());
    {
        View v;
        set.setView(&v);
        EXPECT_TRUE(zoom->isEnabled());
        set.showResetToSelection(true);
        EXPECT_FALSE(toSelection->isHidden());
        // Giving the same view again must not double the connection: two clicks have to produce
        // two requests, not four.
        set.setView(&v);
        QSignalSpy asked(&set, &ControlSetShift::resetViewToSelection);
        QSignalSpy moved(&v, &View::anythingChanged);
        toSelection->click();
        toSelection->click();
        EXPECT_EQ(asked.count(), 2);
        EXPECT_EQ(moved.count(), 0);
    }
    // The view went: the buttons are disabled and a click touches nothing.
    EXPECT_FALSE(zoom->isEnabled());
    EXPECT_EQ(set.getView(), nullptr);
}

TEST_F(ControlSetsTest, ViewFieldsChangeTheViewAndFollowIt)
{
    // The typed and followed values differ within a case, for example 2.5 and 4.0 for the
    // magnification, so a field that kept the typed text would fail the second check.
    struct Case {
        const char* field;
        double typed;
        std::function<double(const View&)> value;
        std::function<void(View&)> changeView;
        double followed;
    };
    const Case cases[] = {
        {"Magnification", 2.5, [](const View& v) { return v.getMagnification(); },
         [](View& v) { v.setMagnification(4.0); }, 4.0},
#if KELVOR_DIM == 3
        {"Dip", 30.0, [](const View& v) { return v.getDip(); }, [](View& v) { v.setDip(45.0); }, 45.0},
        {"Dip Direction", 90.0, [](const View& v) { return v.getDipDirection(); },
         [](View& v) { v.setDipDirection(120.0); }, 120.0},
        {"Roll", 10.0, [](const View& v) { return v.getRoll(); }, [](View& v) { v.setRoll(20.0); }, 20.0},
        {"Distance", 50.0, [](const View& v) { return v.getDistance(); }, [](View& v) { v.setDistance(80.0); }, 80.0},
#endif
    };
    PlotsSetModule module;
    ControlSetViewStats set(&module, nullptr, QStringLiteral("Plots"));
    // Lives through all the rounds and is given to the set before each new view, so the set has to
    // drop it every time.
    View other;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        View v;
        set.setView(&other);
        set.setView(&v);
        // Fields are looked up by object name, which makes those names part of what the control
        // set must keep stable.
        auto* edit = set.findChild<DoubleEdit*>(QString::fromLatin1(c.field));
        ASSERT_NE(edit, nullptr);
        // Setting the text from code does not emit editingFinished, so the signal is sent by hand
        // to stand for the user leaving the field.
        edit->setText(QString::number(c.typed));
        Q_EMIT edit->editingFinished();
        EXPECT_EQ(c.value(v), c.typed);
        c.changeView(v);
        EXPECT_EQ(edit->getDouble(), c.followed);
        // The former view neither moves the fields nor is moved by them.
        other.setMagnification(7.0);
        EXPECT_EQ(c.value(v), c.followed);
        EXPECT_EQ(edit->getDouble(), c.followed);
    }
    auto* centre = set.findChild<DVectEdit*>(QStringLiteral("Center"));
    ASSERT_NE(centre, nullptr);
    View v;
    set.setView(&v);
    const DVect c(3.0);
    v.setViewCenter(c);
    EXPECT_EQ(centre->getDVect(), c);
    // Without a view the fields are disabled, and a change to a view held earlier must cause no
    // trouble.
    set.setView(nullptr);
    other.setMagnification(9.0);
    EXPECT_FALSE(set.findChild<DoubleEdit*>(QStringLiteral("Magnification"))->isEnabled());
}

TEST_F(ControlSetsTest, SavedViewsAreSavedAppliedAndDeleted)
{
    PlotsSetModule module;
    ControlSetViewStats set(&module, nullptr, QStringLiteral("Plots"));
    View v;
    // The window size is set before saving so that the test can tell later whether applying brings
    // it back.
    v.setWindowSize(QSize(300, 200));
    v.setMagnification(3.0);
    set.setView(&v);
    auto* name = set.findChild<QLineEdit*>(QStringLiteral("Name"));
    auto* names = set.findChild<QComboBox*>();
    ASSERT_NE(name, nullptr);
    ASSERT_NE(names, nullptr);
    QPushButton* save = buttonNamed(set, QStringLiteral("Save"));
    QPushButton* apply = buttonNamed(set, QStringLiteral("Apply"));
    QPushButton* remove = buttonNamed(set, QStringLiteral("Delete"));
    // Save waits for a name and Apply for a saved view; neither exists yet.
    EXPECT_FALSE(save->isEnabled());
    EXPECT_FALSE(apply->isEnabled());

    // The blanks around the name are trimmed before it becomes the key, and a successful save
    // empties the field and makes the new entry current.
    name->setText(QStringLiteral(" close "));
    save->click();
    ASSERT_EQ(module.getViewStats().keys(), QStringList{QStringLiteral("close")});
    EXPECT_EQ(names->currentText(), QStringLiteral("close"));
    EXPECT_TRUE(name->text().isEmpty());

    // Both values are moved away from the saved ones. Applying then restores magnification 3.0 but
    // leaves the window at 640 by 480, because the size belongs to the window the view is shown
    // in.
    v.setMagnification(1.0);
    v.setWindowSize(QSize(640, 480));
    QSignalSpy selected(&set, &ControlSetViewStats::namedSetSelected);
    apply->click();
    EXPECT_EQ(v.getMagnification(), 3.0);
    EXPECT_EQ(v.getWindowSize(), QSize(640, 480));
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected.at(0).at(0).toString(), QStringLiteral("close"));

    // Delete acts on the entry chosen in the box. As it was the last one, the box is empty and
    // Apply is disabled again.
    remove->click();
    EXPECT_TRUE(module.getViewStats().isEmpty());
    EXPECT_EQ(names->count(), 0);
    EXPECT_FALSE(apply->isEnabled());
}
