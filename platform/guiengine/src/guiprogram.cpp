// The program-control object: poll, interrupts, the poll thread and the done handler.
#include "guiengine/src/guiprogram.h"

#include "kernel/interface/ikernel.h"
#include "kernel/interface/iprogram.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEventLoop>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QToolButton>

#include <chrono>
#include <exception>

namespace kelvorxd {

// Lets the Qt event loop run while the engine works, and carries interrupts and quitting. The poll
// thread raises an atomic permission on a fixed beat; poll() takes it and delivers events, so
// frequent polls cost little between ticks. setProcessing() marks the span of a command, and
// interrupts, the Execute and Stop actions and the quit path all depend on that flag. A quit asked
// for during a command is only recorded, and done() has to be called again once processing is off.
GuiProgram* GuiProgram::global_ = nullptr;

namespace {
std::atomic<int> runningThreads{0};
}

void PollThread::stop()
{
    {
        // The flag changes under the mutex, so run() cannot miss the notification between testing
        // its condition and going to sleep.
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
}

void PollThread::resume()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        active_ = true;
    }
    changed_.notify_all();
}

int PollThread::running()
{
    return runningThreads;
}

void PollThread::run()
{
    ++runningThreads;
    using clock = std::chrono::steady_clock;
    constexpr auto period = std::chrono::milliseconds(25);
    std::unique_lock<std::mutex> lock(mutex_);
    auto next = clock::now() + period;
    while (!stop_) {
        // After an idle spell the beat starts afresh, so the first new tick comes a full period
        // after the wake-up.
        if (!active_) {
            changed_.wait(lock, [this] { return stop_ || active_; });
            next = clock::now() + period;
            continue;
        }
        // stop() and wake() notify, so the wait ends early only for them.
        if (changed_.wait_until(lock, next, [this] { return stop_; }))
            break;
        // Adding to the planned time keeps the beat from drifting: a tick due at 25 ms but handled
        // at 27 is followed by one at 50. If it is handled at 60, 50 has passed and the next is
        // set to 85.
        next += period;
        if (clock::now() > next)
            next = clock::now() + period; // the machine stalled: no burst of ticks
        if (permission_.exchange(true))
            active_ = false; // not taken since the last tick
    }
    --runningThreads;
}

GuiProgram::GuiProgram(QObject* parent) : QObject(parent)
{
    global_ = this;
    f1HelpAction_ = new QAction(QStringLiteral("Help"), this);
    f1HelpAction_->setObjectName(QStringLiteral("F1HelpAction"));
    f1HelpAction_->setShortcut(QKeySequence(Qt::Key_F1));
    executeAction_ = new QAction(QStringLiteral("Execute"), this);
    executeAction_->setObjectName(QStringLiteral("ExecuteAction"));
    executeAction_->setToolTip(QStringLiteral("Execute"));
    abortAction_ = new QAction(QStringLiteral("Stop"), this);
    abortAction_->setObjectName(QStringLiteral("StopAction"));
    abortAction_->setToolTip(QStringLiteral("Stop [Shift+Esc]"));
    abortAction_->setEnabled(false);
    connect(abortAction_, &QAction::triggered, this, [this]() { interrupt(); });
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
    startPollThread();
}

void GuiProgram::startPollThread()
{
    if (thread_)
        return;
    // A new thread object is needed for each start, because stop_ is never lowered again.
    thread_ = new PollThread(permission_);
    thread_->start(QThread::HighestPriority);
}

GuiProgram::~GuiProgram()
{
    // The thread holds a reference to permission_, so it must have ended before the members are
    // destroyed.
    stopPollThread();
    if (global_ == this)
        global_ = nullptr;
}

void GuiProgram::stopPollThread()
{
    if (!thread_)
        return;
    // The order matters: a QThread must not be deleted while it still runs.
    thread_->stop();
    thread_->wait();
    delete thread_;
    thread_ = nullptr;
}

int GuiProgram::pollThreadPriority() const
{
    return thread_ ? int(thread_->priority()) : -1;
}

QToolButton* GuiProgram::createExecuteButton(QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QStringLiteral("ExecuteButton"));
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setDefaultAction(processing_ ? abortAction_ : executeAction_);
    // The button is the context of the connection, so the connection goes when the button is
    // destroyed.
    connect(abortAction_, &QAction::changed, button, [this, button]() {
        button->setDefaultAction(processing_ ? abortAction_ : executeAction_);
    });
    return button;
}

void GuiProgram::poll(bool userEvents, int maxTime, bool force)
{
    (void)userEvents; // user input is always delivered: see the header
    (void)force;
    // Waking comes before the early return, so even a locked or nested poll restarts the ticks.
    if (thread_)
        thread_->wake();
    // The permission is tested last: a locked or nested poll returns before the exchange and
    // leaves it raised for the next one.
    if (locked_ || inPoll_ || !permission_.exchange(false))
        return;
    // Handlers run below may poll again; this flag turns such calls back. The catch ensures it is
    // lowered after a throw, or every later poll would return early.
    inPoll_ = true;
    try {
        // Deferred deletions are requested by type because processEvents does not deliver them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents, maxTime < 0 ? 0 : maxTime);
    } catch (...) {
        // An event handler's error must not end the engine's command.
    }
    inPoll_ = false;
}

void GuiProgram::interrupt()
{
    // A press while idle is ignored, so it cannot stop the next command. During a command the
    // first press sets the safe flag, the second the immediate one, and a third changes nothing.
    if (!processing_)
        return;
    if (!safeInterrupted_)
        safeInterrupted_ = true;
    else
        interrupted_ = true;
}

void GuiProgram::commandEnded()
{
    safeInterrupted_ = false;
    interrupted_ = false;
}

void GuiProgram::setProcessing(bool on)
{
    if (processing_ == on)
        return;
    // Set before the actions change, because the execute button's handler reads it when Stop emits
    // changed.
    processing_ = on;
    executeAction_->setEnabled(!on);
    // Changing Stop's state also switches the execute button (its changed signal).
    abortAction_->setEnabled(on);
}

void GuiProgram::requestQuit()
{
    if (!quitRequested_) {
        quitRequested_ = true;
        Q_EMIT quitting();
    }
    if (!processing_)
        done();
}

void GuiProgram::done()
{
    // done_ is set before doneSignal is emitted, so a receiver that calls done() again returns
    // here. The engine pointer is cleared only after the signal, so receivers can still reach the
    // engine.
    if (done_)
        return;
    if (!quitRequested_) {
        quitRequested_ = true;
        Q_EMIT quitting();
    }
    if (processing_)
        return; // finished when the command has unwound
    done_ = true;
    Q_EMIT doneSignal();
    if (program_) {
        if (kelvor::IKernel* kernel = program_->getIKernel())
            kernel->disconnectFromInterface();
    }
    program_ = nullptr;
    QCoreApplication::quit();
}

bool GuiProgram::eventFilter(QObject* watched, QEvent* event)
{
    // The filter sits on the application, so it sees a key press before the widget does. While
    // idle, Shift+Esc passes through; during a command its auto-repeats are swallowed uncounted,
    // or holding the keys would turn a safe interrupt into an immediate one.
    if (event->type() == QEvent::KeyPress && processing_) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape && (key->modifiers() & Qt::ShiftModifier)) {
            // Taken here, so the press is counted once and reaches no widget.
            if (!key->isAutoRepeat())
                interrupt();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace kelvorxd
