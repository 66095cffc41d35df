// Terminal: where every command reports to the user. Information lines, warnings with a level
// and the source position of the line they are about, errors, progress displays, wait and
// prompt notices go to the program's IKernelOutput; while a log file is open, information is
// also logged as "--- message", warnings as "+++ message" and errors as "*** message". Plain
// listing text written to the terminal as a TextStream goes to the program's ITextOutput.
//
// Information is shown only while the echo switch of the kernel settings is on (and its text is
// built only when it is shown or logged); warnings are always sent. A pattern that build
// rejects throws fmt::format_error before anything is sent or logged. Outside text (paths, user
// data, loader messages) never goes in as the pattern: write warning(1, "{}", text).
//
// The free functions parseWarning and parseInformation are the parser's messages: about the
// parsed line, on the parser's terminal.
#pragma once

#include "utility/src/textstream.h"

#include "base/src/build.h"
#include "base/src/istring.h"
#include "shared/src/file.h"

#include <QtCore/QString>

#include <cstdint>
#include <utility>

class QFileInfo;

namespace kelvor {
class IKernelOutput;
class ITextInput;
class ITextOutput;
} // namespace kelvor

namespace kelvorxd {

class InputStackStateCalculator;
class Parse;

class Terminal : public kelvor::TextStream {
public:
    using OpenAction = shared::IFile::OpenAction;

    // Any of the three may be null: the messages for a missing part are dropped.
    Terminal(kelvor::IKernelOutput* output, kelvor::ITextOutput* text, kelvor::ITextInput* input);
    ~Terminal() override;
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    // The engine's terminal, set by the kernel once it has made it (not by the constructor);
    // cleared when that terminal goes.
    static Terminal* global_;
    static Terminal* instance() { return global_; }

    kelvor::IKernelOutput* getIKernelOutput() const { return output_; }
    // Forgets the program's output and text output (the program is going): messages and text
    // are dropped from then on.
    void disconnectOutput()
    {
        output_ = nullptr;
        text_ = nullptr;
    }
    virtual kelvor::ITextOutput* getITextOutput() const;
    kelvor::ITextInput* getITextInput() const { return input_; }

    // A warning about line `line` of `source`; `level` is passed on unchanged.
    template <typename... Args>
    void warning(uint32_t level, int line, const IString& source, const IString& pattern,
                 Args&&... args)
    {
        sendWarning(build(pattern, args...), level, line, source);
    }
    // A warning about the line the kernel is executing.
    template <typename... Args> void warning(uint32_t level, const IString& pattern, Args&&... args)
    {
        warning(level, currentLine(), IString(currentSource()), pattern, args...);
    }
    template <typename... Args> void information(const IString& pattern, Args&&... args)
    {
        const bool echo = echoOn();
        const bool log = logOn();
        if (!echo && !log)
            return;
        sendInformation(build(pattern, args...), echo, log);
    }

    // An error that ended a command at `line` of `source`; `expected`: reading goes on.
    void error(const QString& message, int line, const QString& source, bool expected);
    // -1 opens a progress display titled `title`, 0 to 100 report, 101 closes it.
    void progress(int percent, const QString& title);
    void waitNotice(bool on, const QString& text);
    void promptNotice(const QString& text);
    // The user's choice (from 1) among the comma-separated `choices` ("Yes,No"), one key each
    // in `keys` ("yn"); `ok` and `cancel` name the choices that Return and Escape make. Without
    // a program the answer is `ok`.
    uint32_t prompt(const QString& text, const QString& choices, const QString& keys, uint32_t ok,
                    uint32_t cancel);

    // Whether a file may be written, and how: the action to open it with, or NotSpecified when
    // nothing is to be written (the reason is warned). NotSpecified asked for means Truncate;
    // NewOnly on an existing file, a folder, or a file or folder that cannot be written is
    // refused. When the line being executed was typed (an interactive source) and named no
    // open word (NotSpecified), replacing an existing file is first asked about ("Yes,No"); a
    // declined prompt answers NotSpecified. An explicit Truncate replaces without asking.
    OpenAction checkFileWrite(const QFileInfo& file, OpenAction action);
    // The same as a yes-or-no question for a file to be replaced (asked as for NotSpecified).
    bool checkFileWrite(const QFileInfo& file);

    // Between commands: throws InterruptException (safe) when the program asked for a safe
    // interrupt and the state allows one to be taken now (the running command permits it).
    void safeInterruptCheck(const InputStackStateCalculator& state);

    // Opens (with `action`; NotSpecified appends) or closes the log file named by the kernel
    // settings; with `showMessage` the change is reported as information. Opening without a
    // name or failing to open throws Exception; the log then stays closed.
    void setConsoleLog(bool on, OpenAction action, bool showMessage);

    // The text stream: bytes go to the program's text output as they come.
    uint64_t write(const char* data, uint64_t size) override;
    bool flush() override { return true; }
    void startPagination(const std::string& header) override;
    void endPagination() override;
    void setRecordHeader(bool on) override;

    // The kernel settings' switches (echo on and log off when there are no settings).
    static bool echoOn();
    static bool logOn();
    // The kernel's current input position (0 and empty without a kernel).
    static int currentLine();
    static QString currentSource();

protected:
    void sendWarning(const IString& message, uint32_t level, int line, const IString& source);
    void sendInformation(const IString& message, bool echo, bool log);
    static void logLine(const char* prefix, const IString& message);

private:
    kelvor::IKernelOutput* output_;
    kelvor::ITextOutput* text_;
    kelvor::ITextInput* input_;
};

// The parser's terminal: the terminal of its input stack, else the engine's; null when there
// is neither.
Terminal* parseTerminal(const Parse& parse);
int parseLine(const Parse& parse);
QString parseSource(const Parse& parse);

// A warning about the parsed line: its own line number and source.
template <typename... Args>
void parseWarning(const Parse& parse, uint32_t level, const IString& pattern, Args&&... args)
{
    if (Terminal* term = parseTerminal(parse))
        term->warning(level, parseLine(parse), IString(parseSource(parse)), pattern, args...);
}

// An information line on the parser's terminal.
template <typename... Args>
void parseInformation(const Parse& parse, const IString& pattern, Args&&... args)
{
    if (Terminal* term = parseTerminal(parse))
        term->information(pattern, args...);
}

} // namespace kelvorxd
