// GuiProgram: the program-control object. It holds the engine's program pointer, the F1 help,
// Execute and Stop actions, the interrupt flags and the poll permission that its poll thread
// raises every 25 ms while the engine polls; poll() pumps the Qt event loop while the engine
// works.
//
// What an engine poll delivers: every posted and pending event, user input included (keys and
// clicks), whatever the engine's `allowUserInput` says: Shift+Esc and a click on Stop must reach
// the program while a command runs. Nothing delivered then can start engine work at once: lines
// typed or pushed while a command runs are queued by GuiKernelInput and run after it, and
// actions registered with GuiKernelInput::disableWhileProcessing are disabled meanwhile.
//
// Interrupts: the first Shift+Esc (or Stop) during a command asks for a safe interrupt (the
// command loop stops after the current command); a further press asks for an immediate one
// (the engine's next interrupt check stops the command). Both stay set until the top-level
// command ends (commandEnded()).
//
// Quitting: requestQuit() while a command runs makes the engine's next poll throw QuitException,
// which unwinds the command; the program is marked done only once processCommands has
// returned, so nothing is freed under a running engine call.
#pragma once

#include <QtCore/QObject>
#include <QtCore/QThread>

#include <atomic>
#include <condition_variable>
#include <mutex>

class QAction;
class QToolButton;
class QWidget;

namespace kelvor {
class IProgram;
}

namespace kelvorxd {

// Raises the poll permission every 25 ms until stopped. A permission still raised at the next
// tick means nobody polled for a whole period (the engine is idle): the thread then leaves it
// raised and sleeps until wake() (the next poll) or stop(), so an idle program has no wake-ups.
class PollThread : public QThread {
public:
    explicit PollThread(std::atomic<bool>& permission) : permission_(permission) {}
    void stop();
    // Resumes the ticks after an idle spell; cheap when they run.
    void wake()
    {
        if (!active_.load(std::memory_order_relaxed))
            resume();
    }
    // Whether the thread sleeps for want of polls.
    bool idle() const { return !active_; }
    // Poll threads whose loop is running, in the whole process.
    static int running();

protected:
    void run() override;

private:
    void resume();

    std::atomic<bool>& permission_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool stop_ = false;
    std::atomic<bool> active_{true};
};

class GuiProgram : public QObject {
    Q_OBJECT
public:
    explicit GuiProgram(QObject* parent = nullptr);
    ~GuiProgram() override;

    static GuiProgram* global_;

    // The engine, null before binding and from shut-down on.
    kelvor::IProgram* getProgram() const { return program_; }
    void setProgram(kelvor::IProgram* program) { program_ = program; }

    QAction* f1HelpAction() const { return f1HelpAction_; }
    QAction* getExecuteAction() const { return executeAction_; }
    QAction* getAbortAction() const { return abortAction_; }
    // The one button that shows Execute while the engine is idle and Stop while it works.
    QToolButton* createExecuteButton(QWidget* parent);

    // Does nothing while polling is locked, while a poll runs, or while the permission is
    // unset; otherwise clears it and delivers deferred deletions, posted events and pending
    // events for up to maxTime ms. Exceptions of event handlers are swallowed.
    void poll(bool userEvents, int maxTime, bool force);
    void lockPolling(bool locked) { locked_ = locked; }
    bool pollingLocked() const { return locked_; }
    // The poll permission, for tests and benchmarks (the poll thread raises it).
    void setPermission(bool on) { permission_ = on; }
    bool permission() const { return permission_; }
    bool pollThreadRunning() const { return thread_ && thread_->isRunning(); }
    // The poll thread sleeps because nobody polled for a whole period.
    bool pollThreadIdle() const { return thread_ && thread_->idle(); }
    int pollThreadPriority() const;
    // Starts the poll thread (the constructor does) at the highest priority.
    void startPollThread();
    // Stops the poll thread and waits for it.
    void stopPollThread();

    // Shift+Esc or Stop: the first asks for a safe interrupt, a further one for an immediate.
    void interrupt();
    bool hasBeenInterrupted() const { return interrupted_; }
    bool hasBeenSafeInterrupted() const { return safeInterrupted_; }
    // The top-level command ended: the interrupt flags go down.
    void commandEnded();
    void setProcessing(bool on);
    bool processing() const { return processing_; }

    // Closing or quitting: at once when idle, else once the running command has unwound.
    void requestQuit();
    bool quitRequested() const { return quitRequested_; }
    bool isDone() const { return done_; }

public Q_SLOTS:
    // The done handler (also the engine's abort): marks the program done, emits doneSignal,
    // disconnects the engine from the program, forgets it and quits the event loop. While a
    // command runs it only requests the quit; GuiKernelInput calls it again when the command
    // has returned.
    void done();

Q_SIGNALS:
    void doneSignal();
    // A quit was requested: local waits (input requests, held output) end.
    void quitting();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    kelvor::IProgram* program_ = nullptr;
    QAction* f1HelpAction_ = nullptr;
    QAction* executeAction_ = nullptr;
    QAction* abortAction_ = nullptr;
    std::atomic<bool> permission_{false};
    PollThread* thread_ = nullptr;
    bool locked_ = false;
    bool inPoll_ = false;
    bool processing_ = false;
    bool safeInterrupted_ = false;
    bool interrupted_ = false;
    bool quitRequested_ = false;
    bool done_ = false;
};

// Reaches the program-control object.
class ProgramAccess {
public:
    static GuiProgram* instance() { return GuiProgram::global_; }
};

} // namespace kelvorxd
