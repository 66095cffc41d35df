// GuiKernelOutput: the engine's output as Qt signals of the program's one thread: text,
// information, warnings, errors, pagination, cycling display, switches and wait notices, and
// the parsed "plot" and "-gui" commands, emitted synchronously inside the engine's command.
// Progress is shown in the status bar given with setStatusBar.
//
// hold() makes the engine's next output call wait, in a local event loop (so timers, paints
// and key presses go on), until release().
#pragma once

#include "kernel/interface/ikerneloutput.h"
#include "utility/interface/itextoutput.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>

class QEventLoop;
class QProgressBar;
class QStatusBar;

namespace kelvor {
class IParse;
}

namespace kelvorxd {

class GuiKernelOutput : public QObject, public kelvor::IKernelOutput, public kelvor::ITextOutput {
    Q_OBJECT
public:
    explicit GuiKernelOutput(QObject* parent = nullptr);
    ~GuiKernelOutput() override;

    static GuiKernelOutput* global_;

    void hold();
    void release();
    bool isHeld() const { return held_; }

    // Where progress is shown; null hides it.
    void setStatusBar(QStatusBar* bar);
    // Opens help pages the engine asks for (the application's context help).
    void setHelpHandler(std::function<void(const QString& path)> handler)
    {
        help_ = std::move(handler);
    }

    // IKernelOutput.
    void information(const QString& message) override;
    void warning(const QString& message, uint32_t level, int line, const QString& source) override;
    void error(const QString& message, int line, const QString& source, bool expected) override;
    void progress(int percent, const QString& title) override;
    void waitNotice(bool show, const QString& message) override;
    void promptNotice(const QString& message) override;
    void cyclingOutput(uint32_t mode, const QStringList& lines) override;
    kelvor::ITextOutput* getITextOutput() override { return this; }
    void interfacePlotCommand(kelvor::IParse& parse) override;
    void interfaceGuiCommand(kelvor::IParse& parse) override;
    void informationOn(bool on) override;
    bool isInformationOn() const override { return informationOn_; }
    void warningOn(bool on) override;
    bool isWarningOn() const override { return warningOn_; }
    void globalPaginationOn(bool on) override;
    void logEvent(const QString& event) override;
    void displayHelpFile(const QString& path, const QString& text, int anchor,
                         const QString& window) override;

    // ITextOutput.
    void output(const QString& text) override;
    void setLocalPaginationOn(const QString& title) override;
    void setLocalPaginationOff() override;
    void setRecordHeader(bool on) override;
    void header(const QString& line) override;

Q_SIGNALS:
    void outputSignal(const QString& text);
    void informationSignal(const QString& message);
    // A notice the engine shows before it asks or ends (also sent as information).
    void promptNoticeSignal(const QString& message);
    void warningSignal(const QString& message, uint level, int line, const QString& source);
    void errorSignal(const QString& message, int line, const QString& source, bool expected);
    void localPaginationOnSignal(const QString& name);
    void localPaginationOffSignal();
    void recordHeaderSignal(bool on);
    void headerSignal(const QString& line);
    void cyclingOutputSignal(uint mode, const QStringList& lines);
    void informationOnSignal(bool on);
    void warningOnSignal(bool on);
    void paginationOnSignal(bool on);
    void waitNoticeSignal(bool show, const QString& message);
    void plotCommandSignal(const kelvor::IParse& parse);
    void guiCommandSignal(const kelvor::IParse& parse);

private:
    // Waits while output is held.
    void waitWhileHeld();

    bool informationOn_ = true;
    bool warningOn_ = true;
    bool held_ = false;
    QEventLoop* holdLoop_ = nullptr;
    QPointer<QStatusBar> statusBar_;
    QPointer<QProgressBar> progressBar_;
    std::function<void(const QString&)> help_;
};

} // namespace kelvorxd
