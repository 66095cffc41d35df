// The kernel output object.
#include "guiengine/src/guikerneloutput.h"

#include "guiengine/src/guiprogram.h"
#include "kernel/interface/iparse.h"

#include <QtCore/QEventLoop>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QStatusBar>

namespace kelvorxd {

// Turns the engine's output calls into Qt signals. Calls that bring text or notices first pass
// through waitWhileHeld, which keeps the engine in a local event loop while output is held, and
// then emit; switches, parsed commands and progress go through without waiting. The information
// and warning switches filter only their own messages. GuiProgram must exist before this object is
// built, since its quitting signal is connected in the constructor and ends a wait.
GuiKernelOutput* GuiKernelOutput::global_ = nullptr;

GuiKernelOutput::GuiKernelOutput(QObject* parent) : QObject(parent)
{
    global_ = this;
    if (GuiProgram* program = GuiProgram::global_)
        connect(program, &GuiProgram::quitting, this, [this]() {
            if (holdLoop_)
                holdLoop_->quit();
        });
}

GuiKernelOutput::~GuiKernelOutput()
{
    if (holdLoop_)
        holdLoop_->quit();
    if (global_ == this)
        global_ = nullptr;
}

void GuiKernelOutput::hold()
{
    held_ = true;
}

void GuiKernelOutput::release()
{
    // The flag falls before the loop is told to quit, because waitWhileHeld tests it again when
    // exec returns.
    held_ = false;
    if (holdLoop_)
        holdLoop_->quit();
}

void GuiKernelOutput::waitWhileHeld()
{
    // One wait at a time: output made by an event handler during the wait is not held again.
    if (!held_ || holdLoop_)
        return;
    // exec can return while output is held again, for example after release() and a new hold() in
    // one event handler; the loop is then entered again. After a quit request the test fails at
    // once, so later held calls do not wait.
    QEventLoop loop;
    holdLoop_ = &loop;
    // Ended by release(), or by a quit: a closing program lets the engine go on to unwind.
    while (held_ && !(GuiProgram::global_ && GuiProgram::global_->quitRequested()))
        loop.exec();
    holdLoop_ = nullptr;
}

void GuiKernelOutput::setStatusBar(QStatusBar* bar)
{
    // The pointer is a QPointer, so it is already null if the old status bar destroyed its child,
    // and nothing is deleted twice.
    if (progressBar_)
        delete progressBar_;
    statusBar_ = bar;
    if (!bar)
        return;
    progressBar_ = new QProgressBar(bar);
    progressBar_->setObjectName(QStringLiteral("EngineProgress"));
    progressBar_->setRange(0, 100);
    progressBar_->setMaximumWidth(200);
    progressBar_->hide();
    bar->addPermanentWidget(progressBar_);
}

void GuiKernelOutput::information(const QString& message)
{
    // The switch is read after the wait, so a change made while output was held counts for this
    // message.
    waitWhileHeld();
    if (informationOn_)
        Q_EMIT informationSignal(message);
}

void GuiKernelOutput::warning(const QString& message, uint32_t level, int line,
                              const QString& source)
{
    waitWhileHeld();
    if (warningOn_)
        Q_EMIT warningSignal(message, level, line, source);
}

void GuiKernelOutput::error(const QString& message, int line, const QString& source,
                            bool expected)
{
    // No switch applies here: errors are emitted even with information and warnings off.
    waitWhileHeld();
    Q_EMIT errorSignal(message, line, source, expected);
}

void GuiKernelOutput::progress(int percent, const QString& title)
{
    if (!progressBar_)
        return;
    // A negative percent starts a run, 0 to 100 moves the bar, more than 100 ends it. For example
    // -1 with title "Solve" shows "Solve 0%", 40 then shows "Solve 40%", and 101 hides the bar.
    if (percent < 0) {
        progressBar_->setFormat(title.isEmpty() ? QStringLiteral("%p%") : title + QStringLiteral(" %p%"));
        progressBar_->setValue(0);
        progressBar_->show();
    } else if (percent > 100) {
        progressBar_->hide();
    } else {
        progressBar_->setValue(percent);
    }
}

void GuiKernelOutput::waitNotice(bool show, const QString& message)
{
    waitWhileHeld();
    Q_EMIT waitNoticeSignal(show, message);
}

void GuiKernelOutput::promptNotice(const QString& message)
{
    // A notice that goes with a request for input: shown as information.
    waitWhileHeld();
    // Emitted whatever informationOn_ says, so a notice tied to a request is seen even with
    // information off.
    Q_EMIT informationSignal(message);
    Q_EMIT promptNoticeSignal(message);
}

void GuiKernelOutput::cyclingOutput(uint32_t mode, const QStringList& lines)
{
    waitWhileHeld();
    Q_EMIT cyclingOutputSignal(mode, lines);
}

void GuiKernelOutput::interfacePlotCommand(kelvor::IParse& parse)
{
    Q_EMIT plotCommandSignal(parse);
}

void GuiKernelOutput::interfaceGuiCommand(kelvor::IParse& parse)
{
    Q_EMIT guiCommandSignal(parse);
}

void GuiKernelOutput::informationOn(bool on)
{
    informationOn_ = on;
    Q_EMIT informationOnSignal(on);
}

void GuiKernelOutput::warningOn(bool on)
{
    warningOn_ = on;
    Q_EMIT warningOnSignal(on);
}

void GuiKernelOutput::globalPaginationOn(bool on)
{
    Q_EMIT paginationOnSignal(on);
}

void GuiKernelOutput::logEvent(const QString&) {}

void GuiKernelOutput::displayHelpFile(const QString& path, const QString&, int, const QString&)
{
    // Only the path is passed on; without a handler the request is dropped.
    if (help_)
        help_(path);
}

void GuiKernelOutput::output(const QString& text)
{
    waitWhileHeld();
    Q_EMIT outputSignal(text);
}

void GuiKernelOutput::setLocalPaginationOn(const QString& title)
{
    waitWhileHeld();
    Q_EMIT localPaginationOnSignal(title);
}

void GuiKernelOutput::setLocalPaginationOff()
{
    Q_EMIT localPaginationOffSignal();
}

void GuiKernelOutput::setRecordHeader(bool on)
{
    Q_EMIT recordHeaderSignal(on);
}

void GuiKernelOutput::header(const QString& line)
{
    waitWhileHeld();
    Q_EMIT headerSignal(line);
}

} // namespace kelvorxd
