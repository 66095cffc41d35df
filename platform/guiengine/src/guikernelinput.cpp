// The kernel input object: the command queue, the engine's requests and the program's boxes.
#include "guiengine/src/guikernelinput.h"

#include "guiengine/src/guiprogram.h"
#include "viewgrund/src/application.h"

#include "base/src/baseexception.h"
#include "kernel/interface/ikernel.h"
#include "shared/src/settings.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEventLoop>
#include <QtCore/QMetaMethod>
#include <QtCore/QMetaObject>
#include <QtWidgets/QAction>
#include <QtWidgets/QInputDialog>
#include <QtWidgets/QMessageBox>

#include <exception>
#include <vector>

namespace kelvorxd {

// The object that the static functions work on: the one constructed last, or null once that one is
// destroyed.
GuiKernelInput* GuiKernelInput::global_ = nullptr;

namespace {

// The pointers are guarded, so an action deleted elsewhere reads as null here, and setProcessing
// drops it on its next pass.
std::vector<QPointer<QAction>>& disabledActions()
{
    static std::vector<QPointer<QAction>> actions;
    return actions;
}

// "onDone", or Qt's SLOT() form "1onDone(quint64,QString)": the bare name.
QByteArray slotName(const char* slot)
{
    QByteArray name(slot ? slot : "");
    // SLOT() puts a digit in front. A C++ name cannot begin with one, so a bare name passes
    // unchanged; "1onDone(quint64,QString)" loses the 1 and then everything from the parenthesis
    // on.
    if (!name.isEmpty() && name[0] >= '0' && name[0] <= '9')
        name.remove(0, 1);
    const int paren = name.indexOf('(');
    if (paren >= 0)
        name.truncate(paren);
    return name;
}

} // namespace

GuiKernelInput::GuiKernelInput(QObject* parent) : QObject(parent)
{
    global_ = this;
    // A quit must wake a request that waits in await, which otherwise would sit in its loop
    // without an answer. The connection is made only if the program object already exists.
    if (GuiProgram* program = GuiProgram::global_)
        connect(program, &GuiProgram::quitting, this, [this]() {
            if (loop_)
                loop_->quit();
        });
}

GuiKernelInput::~GuiKernelInput()
{
    if (loop_)
        loop_->quit();
    // A newer object may have taken over the pointer, and it must keep it.
    if (global_ == this)
        global_ = nullptr;
}

void GuiKernelInput::pushCommand(const QString& text, bool startMark, QObject* receiver,
                                 const char* slot, quint64 id)
{
    // Without an input object the command is dropped and the receiver's slot is not called.
    if (global_)
        global_->pushCommandSlot(QStringList{text}, startMark, receiver, slot, id);
}

// Runs the command before it returns, unlike pushCommand. An empty reply means that no error was
// reported.
QString GuiKernelInput::sendCommand(const QString& text, bool startMark, bool interactive)
{
    if (!global_)
        return QStringLiteral("The engine is not available.");
    QString reply;
    global_->sendCommandSlot(QStringList{text}, startMark, &reply, interactive);
    return reply;
}

bool GuiKernelInput::isProcessing()
{
    return global_ && global_->processing_;
}

void GuiKernelInput::disableWhileProcessing(QAction* action)
{
    if (!action)
        return;
    disabledActions().emplace_back(action);
    // An action registered in the middle of a command has missed the notice at its start, so it is
    // disabled here. The end of the command enables it.
    if (isProcessing())
        action->setEnabled(false);
}

void GuiKernelInput::undoCommand()
{
    pushCommand(QStringLiteral("program undo"), true);
}

int GuiKernelInput::getUndoWarningLimit()
{
    return shared::Settings("Terminal").readInt("UndoWarningLimit", 15);
}

void GuiKernelInput::setUndoWarningLimit(int limit)
{
    shared::Settings("Terminal").storeInt("UndoWarningLimit", limit);
}

QString GuiKernelInput::getHelpFileFrontPage() const
{
    return QString::fromStdString(getDocDirectory()) + QStringLiteral("/index.html");
}

void GuiKernelInput::pushCommandSlot(const QString& line)
{
    // A line from the user has two meanings: the answer to an open getInput, or a new command.
    // Once the request is answered, a further line goes to the queue even if await has not
    // returned yet.
    if (request_ == Request::Line && !answered_) {
        line_ = line;
        answered_ = true;
        if (loop_)
            loop_->quit();
        return;
    }
    pushCommandSlot(QStringList{line}, true, nullptr, nullptr, 0);
}

void GuiKernelInput::pushCommandSlot(const QStringList& lines, bool startMark, QObject* receiver,
                                     const char* slot, quint64 id)
{
    Pending p;
    p.lines = lines;
    p.startMark = startMark;
    p.receiver = receiver;
    p.slot = slotName(slot);
    p.id = id;
    queue_.push_back(std::move(p));
    scheduleQueue();
}

void GuiKernelInput::scheduleQueue()
{
    if (scheduled_ || processing_ || queue_.empty())
        return;
    // Keeps at most one runQueue call posted, however many commands are pushed. The queued call
    // runs from the event loop, so a push returns before its command starts.
    scheduled_ = true;
    QMetaObject::invokeMethod(this, "runQueue", Qt::QueuedConnection);
}

void GuiKernelInput::runQueue()
{
    // Cleared first, or scheduleQueue below would take the call as still posted and the rest of
    // the queue would not run.
    scheduled_ = false;
    if (processing_ || queue_.empty())
        return;
    Pending p = std::move(queue_.front());
    // Taken out before the run, since handlers may push more commands while it runs, and those
    // must line up behind the ones still waiting.
    queue_.pop_front();
    const QString error = run(p.lines, p.startMark, true);
    // The next command on a later turn, so that the window repaints in between (scheduled
    // first: a slot that throws leaves here for the application's notify, the error box).
    scheduleQueue();
    if (p.receiver && !p.slot.isEmpty())
        QMetaObject::invokeMethod(p.receiver, p.slot.constData(), Qt::DirectConnection,
                                  Q_ARG(quint64, p.id), Q_ARG(QString, error));
}

void GuiKernelInput::sendCommandSlot(const QStringList& lines, bool startMark, QString* reply,
                                     bool interactive)
{
    QString error;
    if (processing_) {
        // Called from an event handler while a command runs (inside the engine's poll): the
        // engine cannot take a second command under the first.
        error = QStringLiteral("Another command is being processed.");
    } else {
        error = run(lines, startMark, interactive);
    }
    if (reply)
        *reply = error;
}

// Both ways into the engine, queued and direct, end here. Returns the error text, empty for
// success and also for a command unwound by a quit.
QString GuiKernelInput::run(const QStringList& lines, bool startMark, bool interactive)
{
    GuiProgram* program = GuiProgram::global_;
    if (!kernel_ || (program && program->quitRequested()))
        return QStringLiteral("The engine is not available.");
    QList<kelvor::InputLine> input;
    // Only the first line carries the start mark, so three lines get true, false, false. The line
    // number counts on over all typed input, not per call.
    for (int i = 0; i < lines.size(); ++i)
        input.append(kelvor::InputLine(lines[i], QStringLiteral("Keyboard"), ++typed_,
                                       startMark && i == 0, interactive));
    setProcessing(true);
    QString error;
    // Nothing thrown by the engine may pass this point, as the processing state would then stay on
    // and the actions would stay disabled.
    try {
        error = kernel_->processCommands(input, QString(), false);
    } catch (const QuitException&) {
        // The program is closing: the command has unwound.
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    } catch (...) {
        error = QStringLiteral("Unrecognized exception");
    }
    setProcessing(false);
    if (program) {
        program->commandEnded();
        // A quit asked for while the command ran (closing, "program quit", the engine's
        // abort) finishes now that nothing runs under the engine.
        if (program->quitRequested())
            program->done();
    }
    return error;
}

void GuiKernelInput::setProcessing(bool on)
{
    if (processing_ == on)
        return;
    // Changed before anyone is told, so a handler that asks isProcessing gets the new state. A
    // call that changes nothing has already returned, so the notices mark real changes only.
    processing_ = on;
    if (GuiProgram* program = GuiProgram::global_)
        program->setProcessing(on);
    auto& actions = disabledActions();
    // erase gives the next position, so the iterator advances only for actions that are kept. At
    // the end of a command each of them is enabled, whatever its state was before.
    for (auto it = actions.begin(); it != actions.end();) {
        if (!*it) {
            it = actions.erase(it);
            continue;
        }
        (*it)->setEnabled(!on);
        ++it;
    }
    Q_EMIT inputBusyNotice(on);
    Q_EMIT processingNotice(on);
}

// Makes the engine's blocking request out of signals: ask emits the question, and a local event
// loop runs until one of the return functions sets answered_ or a quit is requested.
void GuiKernelInput::await(Request kind, const std::function<void()>& ask)
{
    // Puts the former request state back on every way out, the exception included, so that a later
    // key or line is not taken for an answer to this request.
    struct Restore {
        GuiKernelInput* self;
        Request request;
        bool answered;
        ~Restore()
        {
            self->request_ = request;
            self->answered_ = answered;
        }
    } restore{this, request_, answered_};
    // Set before ask, because a directly connected slot may answer while the signal is still being
    // emitted. In that case loop_ may be null, and the loop below is not entered.
    request_ = kind;
    answered_ = false;
    ask();
    QEventLoop loop;
    loop_ = &loop;
    while (!answered_ && !(GuiProgram::global_ && GuiProgram::global_->quitRequested()))
        loop.exec();
    loop_ = nullptr;
    // Only a quit ends the wait without an answer. The exception unwinds the engine's command up
    // to run, which catches it.
    if (!answered_)
        throw QuitException();
}

kelvor::InputLine GuiKernelInput::getInput(const kelvor::InputContext& context)
{
    // With nobody connected no answer could come and the wait would not end, so an empty line is
    // returned at once. getKey and prompt guard themselves in the same way.
    if (!isSignalConnected(QMetaMethod::fromSignal(&GuiKernelInput::inputNotice)))
        return kelvor::InputLine();
    line_.clear();
    await(Request::Line, [&] { Q_EMIT inputNotice(context.prompt_, context.starting_); });
    const QString text = line_;
    return kelvor::InputLine(text, QStringLiteral("Keyboard"), ++typed_, context.undoAllowed_,
                             true);
}

int GuiKernelInput::getKey()
{
    // 27 is also what returnKey gives for Escape, so a missing listener looks like a cancelled key
    // request.
    if (!isSignalConnected(QMetaMethod::fromSignal(&GuiKernelInput::getKeySignal)))
        return 27;
    await(Request::Key, [&] { Q_EMIT getKeySignal(); });
    return key_;
}

uint32_t GuiKernelInput::prompt(const QString& message, const QString& options,
                                const QString& keys, uint32_t ok, uint32_t cancel)
{
    if (!isSignalConnected(QMetaMethod::fromSignal(&GuiKernelInput::promptSignal)))
        return cancel;
    answer_ = cancel;
    await(Request::Prompt, [&] { Q_EMIT promptSignal(message, options, keys, ok, cancel); });
    const uint32_t answer = answer_;
    return answer;
}

void GuiKernelInput::returnKey(Qt::Key key)
{
    if (request_ == Request::Key && !answered_) {
        // Escape becomes 27 and both Enter keys 13; any other key keeps Qt's number, for example
        // 65 for A.
        key_ = key == Qt::Key_Escape ? 27 : (key == Qt::Key_Return || key == Qt::Key_Enter) ? 13 : int(key);
        answered_ = true;
        if (loop_)
            loop_->quit();
        return;
    }
    // Reached only when no key is awaited: Escape then interrupts the program, and other keys are
    // ignored. While a key is awaited, Escape is just the answer.
    if (key == Qt::Key_Escape) {
        if (GuiProgram* program = GuiProgram::global_)
            program->interrupt();
    }
}

void GuiKernelInput::returnPrompt(unsigned answer)
{
    // An answer that comes late, twice or for another kind of request is ignored.
    if (request_ != Request::Prompt || answered_)
        return;
    answer_ = answer;
    answered_ = true;
    if (loop_)
        loop_->quit();
}

void GuiKernelInput::onErrorOccurred(const QString& error)
{
    Q_EMIT errorOccurred(error);
}

void GuiKernelInput::poll(bool allowUserInput, bool force)
{
    GuiProgram* program = GuiProgram::global_;
    if (!program)
        return;
    // Checked on both sides of the program's poll, as the events handled there may themselves ask
    // to quit. Throwing is how a running command is made to unwind.
    if (program->quitRequested())
        throw QuitException();
    program->poll(allowUserInput, 25, force);
    if (program->quitRequested())
        throw QuitException();
}

bool GuiKernelInput::hasBeenInterrupted()
{
    return GuiProgram::global_ && GuiProgram::global_->hasBeenInterrupted();
}

bool GuiKernelInput::hasBeenSafeInterrupted()
{
    return GuiProgram::global_ && GuiProgram::global_->hasBeenSafeInterrupted();
}

void GuiKernelInput::notify(const QString& message)
{
    QMessageBox::information(kelvor::Application::getCenterWidget(),
                             QCoreApplication::applicationName(), message);
}

void GuiKernelInput::messageBox(const QString& title, const QString& message)
{
    QMessageBox::information(kelvor::Application::getCenterWidget(), title, message);
}

bool GuiKernelInput::inputBox(const QString& title, const QString& label, QString* text)
{
    bool ok = false;
    const QString answer = QInputDialog::getText(kelvor::Application::getCenterWidget(), title,
                                                 label, QLineEdit::Normal, text ? *text : QString(),
                                                 &ok);
    // Cancelling leaves the caller's text as it was. With a null text the box starts empty and
    // only the result says whether it was accepted.
    if (ok && text)
        *text = answer;
    return ok;
}

QString GuiKernelInput::saveProject(const QString& path, bool isInteractive, bool isAutoSave)
{
    // The reply is set before the signal, so it stands if no slot overwrites it. The slots get the
    // address of a local variable, so they must be connected directly and not queued;
    // restoreProject and getProjectMasterFileNames work the same way.
    QString reply = QStringLiteral("Projects cannot be saved without the main window.");
    Q_EMIT saveProjectSignal(path, isInteractive, isAutoSave, &reply);
    return reply;
}

QString GuiKernelInput::restoreProject(const QString& path, bool isInteractive, const QString& doc)
{
    QString reply = QStringLiteral("Projects cannot be restored without the main window.");
    Q_EMIT restoreProjectSignal(path, isInteractive, doc, &reply);
    return reply;
}

QStringList GuiKernelInput::getProjectMasterFileNames()
{
    QStringList names;
    Q_EMIT getProjectMasterFileNameSignal(&names);
    return names;
}

} // namespace kelvorxd
