// The engine test host: the program-side input and output interfaces on standard input and
// output, with scripted answers, so that an engine library runs command scripts headless.
//
// Output: information "--- ", warnings "+++ ", errors "*** ", plain text as it comes; what the
// host itself reports starts with "[host] ". Requests for input take the scripted answers
// queued by the script's "#>" lines (see main.cpp); a request for a line when none is queued
// ends the session as "quit" would. Commands queued as typed while the engine works are handed
// to it at its next poll.
#pragma once

#include "kernel/interface/ikernel.h"

#include "kernel/interface/iguiinput.h"
#include "kernel/interface/ikernelinput.h"
#include "kernel/interface/ikerneloutput.h"
#include "utility/interface/itextoutput.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <chrono>
#include <cstdio>
#include <deque>

namespace enginehost {

// Where everything the host prints goes: standard output, with one text (the host's working
// folder and a separator) removed so that transcripts do not depend on where they ran. All of
// it passes one buffer, so the order of the engine's kinds of text is kept; it reaches the file
// at flush(): at the end of every command, before the host answers a request of the engine, at
// an engine's poll once flushInterval has passed since text came, and when the printer goes.
class Printer {
public:
    Printer() = default;
    ~Printer() { flush(); }
    Printer(const Printer&) = delete;
    Printer& operator=(const Printer&) = delete;

    void setStrip(const QString& text) { strip_ = text; }
    // The rest of every printed line that begins with the prefix is shown as "*" (values that
    // change from run to run, such as a file's creation time).
    void addMask(const QString& prefix) { masks_ << prefix; }
    void print(const QString& text);
    void line(const QString& text) { print(text + QLatin1Char('\n')); }
    void flush();
    // Flushes text that has waited flushInterval or longer.
    void flushIfDue()
    {
        if (pending_)
            flushWhenDue();
    }
    static constexpr std::chrono::milliseconds flushInterval{20};

private:
    void flushWhenDue();
    QString strip_;
    QStringList masks_;
    bool pending_ = false;
    std::chrono::steady_clock::time_point since_; // when the oldest text not flushed came
};

// The scripted answers, and the commands typed while the engine works.
struct Answers {
    std::deque<QString> lines;    // typed lines and input boxes
    std::deque<uint32_t> prompts; // chosen options, from 1
    std::deque<int> keys;
    std::deque<kelvor::InputLine> queued; // handed to the engine at its next poll
    int interruptAtPoll = 0; // when > 0, the user interrupts at the engine's poll of this number
    QStringList masters;     // the project's master data files
};

class Output : public kelvor::IKernelOutput, public kelvor::ITextOutput {
public:
    explicit Output(Printer& printer) : printer_(printer) {}

    int errors() const { return errors_; }
    // While set, information, warnings and prompt notices are not printed (errors and text
    // still are): the host sets it while the engine starts, unless asked to show start-up.
    void setQuiet(bool on) { quiet_ = on; }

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
    void informationOn(bool on) override { informationOn_ = on; }
    bool isInformationOn() const override { return informationOn_; }
    void warningOn(bool on) override { warningOn_ = on; }
    bool isWarningOn() const override { return warningOn_; }
    void globalPaginationOn(bool) override {}
    void logEvent(const QString&) override {}
    void displayHelpFile(const QString& path, const QString& text, int anchor,
                         const QString& window) override;

    // ITextOutput.
    void output(const QString& text) override { printer_.print(text); }
    void setLocalPaginationOn(const QString&) override {}
    void setLocalPaginationOff() override {}
    void setRecordHeader(bool) override {}
    void header(const QString& line) override { printer_.line(line); }

private:
    void parsedCommand(const char* what, kelvor::IParse& parse);

    Printer& printer_;
    bool informationOn_ = true;
    bool warningOn_ = true;
    bool quiet_ = false;
    int errors_ = 0;
};

class Input : public kelvor::IKernelInput, public kelvor::IGUIInput {
public:
    Input(Printer& printer, Answers& answers, bool autoTest)
        : printer_(printer), answers_(answers), autoTest_(autoTest)
    {
    }

    // IKernelInput.
    bool autoTestMode() const override { return autoTest_; }
    QString getProjectPath() const override { return QString(); }
    // Not the programs' folder beside the host, which holds the build's manual index: the
    // cases run the engine in grammar mode unless they load an index themselves.
    std::string getDocDirectory() const override { return "enginehost-doc"; }
    QString getHelpFileFrontPage() const override { return QString(); }
    kelvor::InputLine getInput(const kelvor::InputContext& context) override;
    int getKey() override;
    uint32_t prompt(const QString& message, const QString& options, const QString& keys,
                    uint32_t ok, uint32_t cancel) override;
    // Hands the queued commands to the engine, as the program does with lines typed while a
    // command runs.
    void poll(bool, bool) override;
    // True from the poll that delivered a scripted interrupt until the command ends, as the
    // program answers while its interrupt flag is up.
    bool hasBeenInterrupted() override { return interrupted_; }
    void endCommand() { interrupted_ = false; }
    bool hasBeenSafeInterrupted() override { return false; }
    kelvor::IGUIInput* getIGUIInput() override { return this; }

    // IGUIInput.
    void notify(const QString& message) override;
    void messageBox(const QString& title, const QString& message) override;
    bool inputBox(const QString& title, const QString& label, QString* text) override;
    QString saveProject(const QString& path, bool isInteractive, bool isAutoSave) override;
    QString restoreProject(const QString& path, bool isInteractive, const QString& doc) override;
    // A project file of the host is a text archive holding one object, "Kernel", the
    // engine's record; after a save the host prints that record's labels (and the lines of
    // "LoadCommands"). An empty path is the last project file, else "host3d.prj" ("host2d.prj").
    QStringList getProjectMasterFileNames() override { return answers_.masters; }

    void setKernel(kelvor::IKernel* kernel) { kernel_ = kernel; }

private:
    Printer& printer_;
    Answers& answers_;
    bool autoTest_;
    bool interrupted_ = false;
    uint32_t typed_ = 0;
    kelvor::IKernel* kernel_ = nullptr;
    QString projectFile_;

    void printProjectRecord(const QString& file);
    // A scripted interrupt or typed line due at this poll.
    void pollScripted();
};

} // namespace enginehost
