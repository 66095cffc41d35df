// GuiKernelInput: commands and answers from the program to the engine (the program's
// implementation of IKernelInput and IGUIInput).
//
// Commands: a pushed line returns at once and runs on a later turn of the event loop through
// IKernel::processCommands (source "Keyboard"); then the receiver's slot is called by name with
// the id and the error text (empty on success). Lines pushed while a command runs wait until
// it has ended. sendCommandSlot runs its lines at once and returns the reply.
//
// Requests of the engine: getInput and getKey emit inputNotice / getKeySignal and wait in a
// local event loop for the typed line (pushCommandSlot(QString)) or returnKey; prompt emits
// promptSignal and waits for returnPrompt. A request nobody listens to is answered at once:
// an empty line, Escape, or the prompt's cancel option. Escape given while no key request is
// pending interrupts the running command.
#pragma once

#include "kernel/interface/iguiinput.h"
#include "kernel/interface/ikernelinput.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <deque>
#include <functional>

class QAction;
class QEventLoop;

namespace kelvor {
class IKernel;
}

namespace kelvorxd {

class GuiKernelInput : public QObject, public kelvor::IKernelInput, public kelvor::IGUIInput {
    Q_OBJECT
public:
    explicit GuiKernelInput(QObject* parent = nullptr);
    ~GuiKernelInput() override;

    static GuiKernelInput* global_;

    // The engine the commands go to; null before binding and after shut-down.
    void setKernel(kelvor::IKernel* kernel) { kernel_ = kernel; }
    kelvor::IKernel* kernel() const { return kernel_; }

    // A one-line list for the global object's pushCommandSlot; returns at once.
    static void pushCommand(const QString& text, bool startMark = true,
                            QObject* receiver = nullptr, const char* slot = nullptr,
                            quint64 id = 0);
    // Runs the line through the global object's sendCommandSlot; the reply, empty on success.
    static QString sendCommand(const QString& text, bool startMark = true,
                               bool interactive = true);

    static bool isProcessing();
    // The action is disabled while commands run.
    static void disableWhileProcessing(QAction* action);
    // Pushes "program undo".
    static void undoCommand();
    bool getUndoStatus() const { return undoStatus_; }
    void setUndoStatus(bool on) { undoStatus_ = on; }
    // Setting "UndoWarningLimit" of group "Terminal", 15 when not set.
    static int getUndoWarningLimit();
    static void setUndoWarningLimit(int limit);

    void setAutoTestMode(bool on) { autoTest_ = on; }
    // The commands waiting to run.
    int queued() const { return int(queue_.size()); }

    // IKernelInput.
    bool autoTestMode() const override { return autoTest_; }
    QString getProjectPath() const override { return projectPath_; }
    void setProjectPath(const QString& path) { projectPath_ = path; }
    // The engine's documentation folder below the program's folder, where its manual index is.
    // The two builds' programs share that folder and their indexes differ, so the 2D engine has
    // a folder of its own (the build writes each index: zuz/zazevavir/CMakeLists.txt); the
    // program's own documentation stays in "doc" (KelvorApplication::getDocDirectory).
    static constexpr const char* docFolder = KELVOR_DIM == 2 ? "doc2d" : "doc";
    std::string getDocDirectory() const override { return docFolder; }
    QString getHelpFileFrontPage() const override;
    kelvor::InputLine getInput(const kelvor::InputContext& context) override;
    int getKey() override;
    uint32_t prompt(const QString& message, const QString& options, const QString& keys,
                    uint32_t ok, uint32_t cancel) override;
    // The program's poll; once a quit was requested it throws QuitException.
    void poll(bool allowUserInput, bool force) override;
    bool hasBeenInterrupted() override;
    bool hasBeenSafeInterrupted() override;
    kelvor::IGUIInput* getIGUIInput() override { return this; }

    // IGUIInput: boxes over the application's centre widget (Application::getCenterWidget).
    void notify(const QString& message) override;
    void messageBox(const QString& title, const QString& message) override;
    bool inputBox(const QString& title, const QString& label, QString* text) override;
    QString saveProject(const QString& path, bool isInteractive, bool isAutoSave) override;
    QString restoreProject(const QString& path, bool isInteractive, const QString& doc) override;
    QStringList getProjectMasterFileNames() override;

public Q_SLOTS:
    // A typed line: the answer of a pending input request, else a queued command.
    void pushCommandSlot(const QString& line);
    void pushCommandSlot(const QStringList& lines, bool startMark, QObject* receiver,
                         const char* slot, quint64 id);
    void sendCommandSlot(const QStringList& lines, bool startMark, QString* reply,
                         bool interactive);
    void returnKey(Qt::Key key);
    void returnPrompt(unsigned answer);
    void onErrorOccurred(const QString& error);

Q_SIGNALS:
    void inputNotice(const QString& prompt, const QString& start);
    void inputBusyNotice(bool busy);
    void processingNotice(bool processing);
    void getKeySignal();
    void promptSignal(const QString& message, const QString& options, const QString& keys,
                      uint ok, uint cancel);
    void getProjectMasterFileNameSignal(QStringList* names);
    // The engine's project requests, for the main window (connected directly); the receiver
    // sets the reply: "" when done, else the reason. Unanswered they are refused.
    void saveProjectSignal(const QString& path, bool interactive, bool autoSave, QString* reply);
    void restoreProjectSignal(const QString& path, bool interactive, const QString& doc,
                              QString* reply);
    void errorOccurred(const QString& error);

private Q_SLOTS:
    void runQueue();

private:
    struct Pending {
        QStringList lines;
        bool startMark = true;
        QPointer<QObject> receiver;
        QByteArray slot;
        quint64 id = 0;
    };
    // Runs lines through the engine; the error text, empty on success.
    QString run(const QStringList& lines, bool startMark, bool interactive);
    void scheduleQueue();
    void setProcessing(bool on);

    kelvor::IKernel* kernel_ = nullptr;
    std::deque<Pending> queue_;
    bool scheduled_ = false;
    bool processing_ = false;
    int depth_ = 0;
    bool autoTest_ = false;
    bool undoStatus_ = false;
    QString projectPath_;
    uint32_t typed_ = 0;

    // The pending request and its answer.
    enum class Request { None, Line, Key, Prompt };
    // Makes `kind` the pending request, calls `ask` (which emits the request's signal) and waits
    // in a local loop until it is answered (QuitException on a quit); the request it replaced is
    // pending again afterwards, also when the wait throws.
    void await(Request kind, const std::function<void()>& ask);
    Request request_ = Request::None;
    QString line_;
    int key_ = 0;
    uint32_t answer_ = 0;
    bool answered_ = false;
    QEventLoop* loop_ = nullptr;
};

} // namespace kelvorxd
