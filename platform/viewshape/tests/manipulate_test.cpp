// The display's view manipulator through the display's events: drags by button and modifier,
// the wheel about the cursor, keys, a locked view, Escape, and a current target that takes the
// drag; the status text the display reports.
#include "viewshape/tests/glapplication.h"

#include "viewshape/src/display.h"
#include "viewshape/src/interactivetargetmanipulate.h"

#include "viewframe/src/rendertarget.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QWheelEvent>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

#include <memory>

using namespace kelvorxd;

namespace {

// Each test gets its own display, with the view at its defaults. Events go through sendEvent,
// which returns only after the display has handled them, so a check can follow the event directly
// without an event loop.
class ManipulateTest : public viewshapetest::GlApplicationTest {
protected:
    void SetUp() override
    {
        display_ = std::make_unique<Display>();
        display_->resize(400, 300);
        // The display is never shown, and Qt holds back the resize event of a hidden widget, so
        // the view is given its window size directly.
        display_->getView()->setWindowSize(QSize(400, 300));
    }

    void send(QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        // Qt reports the state after the event: on a release the button is no longer held, and a
        // move names no button of its own but lists the held ones. A move sent with Qt::NoButton
        // is therefore a plain hover.
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent e(type, pos, type == QEvent::MouseMove ? Qt::NoButton : button, held, mods);
        QCoreApplication::sendEvent(display_.get(), &e);
    }
    void drag(QPoint from, QPoint to, Qt::MouseButton button, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        send(QEvent::MouseButtonPress, from, button, mods);
        // Two moves per drag, the first to the midpoint: (100,100) to (140,100) passes through
        // (120,100). The grabber test counts on exactly two.
        send(QEvent::MouseMove, (from + to) / 2, button, mods);
        send(QEvent::MouseMove, to, button, mods);
        send(QEvent::MouseButtonRelease, to, button, mods);
    }
    void key(int k)
    {
        QKeyEvent e(QEvent::KeyPress, k, Qt::NoModifier);
        QCoreApplication::sendEvent(display_.get(), &e);
    }
    void wheel(QPoint pos, int delta)
    {
        const QPointF at(pos);
        // The vertical angle delta is in eighths of a degree, so 120 is one notch of an ordinary
        // wheel and a negative value turns it back.
        QWheelEvent e{at, at, QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false};
        QCoreApplication::sendEvent(display_.get(), &e);
    }
    View* view() const { return display_->getView(); }

    std::unique_ptr<Display> display_;
};

// A target that owns every press in mode 1 and counts what it is told.
class Grabber : public InteractiveTarget {
public:
    int starts_ = 0, moves_ = 0, finishes_ = 0;
    // The mode answered while no button is down. Any press gives mode 1 instead.
    int hover_ = 16;
    int getModeFromPosition(RenderTarget*, const QPoint&, bool pressed) override { return pressed ? 1 : hover_; }
    void interactiveStart(RenderTarget*, Qt::MouseButton, Qt::KeyboardModifiers) override { ++starts_; }
    void interactiveMove(RenderTarget*) override { ++moves_; }
    void interactiveFinish(RenderTarget*) override { ++finishes_; }
};

} // namespace

TEST_F(ManipulateTest, DragsMoveTheViewByButtonAndModifier)
{
#if KELVOR_DIM == 3
    const double dip = view()->getDip();
    const double dd = view()->getDipDirection();
    // The drag has both a horizontal and a vertical part, since both angles are expected to
    // change. The centre must stay put: a plain left drag only turns the view.
    drag(QPoint(200, 150), QPoint(240, 130), Qt::LeftButton);
    EXPECT_NE(view()->getDipDirection(), dd);
    EXPECT_NE(view()->getDip(), dip);
    EXPECT_EQ(view()->getViewCenter(), DVect());

    // Shift-drag and the middle button pan: the centre moves against the drag, along the
    // screen axes.
    for (auto [button, mods] : {std::pair{Qt::LeftButton, Qt::KeyboardModifiers(Qt::ShiftModifier)},
                                std::pair{Qt::MiddleButton, Qt::KeyboardModifiers(Qt::NoModifier)}}) {
        // Back to the origin for each pass, or the pan of the first pass would satisfy the check
        // of the second.
        view()->setViewCenter(DVect());
        drag(QPoint(200, 150), QPoint(220, 150), button, mods);
        // Twenty pixels to the right move the centre to the left along the view's right axis. The
        // drag has no vertical part, so the component along the up axis stays zero.
        EXPECT_LT(dot(view()->getViewCenter(), view()->getRight()), 0.0);
        EXPECT_NEAR(dot(view()->getViewCenter(), view()->getUp()), 0.0, 1e-12);
    }
#else
    // Window y grows downwards, so going from 150 to 140 drags upwards, and the centre moves down
    // as well as left.
    drag(QPoint(200, 150), QPoint(220, 140), Qt::LeftButton);
    EXPECT_LT(view()->getViewCenter().x(), 0.0);
    EXPECT_LT(view()->getViewCenter().y(), 0.0);
#endif
    const double m = view()->getMagnification();
    // Control turns the left drag into a zoom, and fifty pixels upwards enlarge. The release must
    // leave the target in mode 0, with no drag in progress.
    drag(QPoint(200, 150), QPoint(200, 100), Qt::LeftButton, Qt::ControlModifier);
    EXPECT_GT(view()->getMagnification(), m);
    EXPECT_EQ(display_->getITarget()->getMode(), 0);
}

TEST_F(ManipulateTest, EscapeRestoresTheView)
{
    const DVect centre = view()->getViewCenter();
    // Press and move only: no release is sent, so Escape alone has to end the drag and put the
    // centre back.
    send(QEvent::MouseButtonPress, QPoint(100, 100), Qt::MiddleButton);
    send(QEvent::MouseMove, QPoint(150, 120), Qt::MiddleButton);
    EXPECT_NE(view()->getViewCenter(), centre);
    key(Qt::Key_Escape);
    EXPECT_EQ(view()->getViewCenter(), centre);
    EXPECT_EQ(display_->getITarget()->getMode(), 0);
}

TEST_F(ManipulateTest, WheelZoomsAboutThePointUnderTheCursor)
{
    const QPoint at(300, 80);
    // The added 0.5 takes the middle of the pixel. The model point found there must project back
    // to the same window position after the zoom.
    const DVect3 before = view()->unproject(DVect3(at.x() + 0.5, at.y() + 0.5, 0.5));
    wheel(at, 120);
    EXPECT_NEAR(view()->getMagnification(), InteractiveTargetManipulate::wheelFactor, 1e-12);
    const DVect3 w = view()->project(before);
    EXPECT_NEAR(w.x(), at.x() + 0.5, 1e-6);
    EXPECT_NEAR(w.y(), at.y() + 0.5, 1e-6);
    // Two notches back from one notch in: f * 1/f * 1/f leaves 1/f, starting from magnification 1.
    wheel(at, -240);
    EXPECT_NEAR(view()->getMagnification(), 1.0 / InteractiveTargetManipulate::wheelFactor, 1e-12);
}

TEST_F(ManipulateTest, KeysAndTheLockedView)
{
    key(Qt::Key_PageUp);
    EXPECT_NEAR(view()->getMagnification(), 1.1, 1e-12);
    key(Qt::Key_Right);
#if KELVOR_DIM == 3
    EXPECT_NE(view()->getDipDirection(), View::defaultDipDirection);
#else
    EXPECT_GT(view()->getViewCenter().x(), 0.0);
#endif
    // Home resets the magnification to exactly 1.0, undoing the factor of 1.1 from Page Up.
    key(Qt::Key_Home);
    EXPECT_EQ(view()->getMagnification(), 1.0);

    view()->setLocked(true);
    // The spy is made after the lock, so it hears only what the drags, the wheel and the keys
    // cause.
    QSignalSpy spy(view(), &View::anythingChanged);
    drag(QPoint(100, 100), QPoint(180, 160), Qt::LeftButton);
    drag(QPoint(100, 100), QPoint(180, 160), Qt::MiddleButton);
    wheel(QPoint(100, 100), 360);
    for (int k : {Qt::Key_Left, Qt::Key_Up, Qt::Key_PageUp, Qt::Key_Home})
        key(k);
    EXPECT_EQ(spy.count(), 0);
}

TEST_F(ManipulateTest, CurrentTargetKeepsItsDrag)
{
    InteractiveTargetManipulate* m = display_->getManipulate();
    ASSERT_EQ(display_->getITarget(), m);
    // The grabber is a local and is destroyed before display_, so the manipulator has to let go of
    // it before the test body ends. The setCurrent(nullptr) below does that.
    Grabber grabber;
    int changed = 0;
    QObject::connect(m, &InteractiveTargetManipulate::currentChanged, [&changed] { ++changed; });
    EXPECT_TRUE(m->setCurrent(&grabber));
    // Setting the same target again returns false and emits nothing, which keeps the count at one.
    EXPECT_FALSE(m->setCurrent(&grabber));
    EXPECT_EQ(changed, 1);

    QSignalSpy messages(display_.get(), &Display::interactiveMessageChanged);
    // A hover without a button asks the grabber for its mode and gets 16, for which the display
    // reports the pick text.
    send(QEvent::MouseMove, QPoint(50, 50), Qt::NoButton);
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.at(0).at(0).toString(), QStringLiteral("Click to pick a point or object"));

    const DVect centre = view()->getViewCenter();
    const double m0 = view()->getMagnification();
    // A middle drag would normally pan, so an unchanged centre shows that the grabber received the
    // drag in place of the view.
    drag(QPoint(100, 100), QPoint(140, 100), Qt::MiddleButton);
    EXPECT_EQ(grabber.starts_, 1);
    EXPECT_EQ(grabber.moves_, 2);
    EXPECT_EQ(grabber.finishes_, 1);
    EXPECT_EQ(view()->getViewCenter(), centre);
    EXPECT_EQ(view()->getMagnification(), m0);

    // Without a current target the view moves again.
    EXPECT_TRUE(m->setCurrent(nullptr));
    drag(QPoint(100, 100), QPoint(140, 100), Qt::MiddleButton);
    EXPECT_NE(view()->getViewCenter(), centre);
}
