// The terminal: messages to the program's output interface and the log, prompts, the
// file-write check, the console log, and the text stream over the program's text output.
#include "module/src/terminal.h"

#include "base/src/baseexception.h"
#include "base/src/istring.h"
#include "kernel/interface/ikerneloutput.h"
#include "module/src/inputstack.h"
#include "module/src/kernelbase.h"
#include "module/src/kernelsettings.h"
#include "module/src/parse.h"
#include "utility/interface/itextoutput.h"
#include "utility/src/interruptexception.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

namespace kelvorxd {

Terminal* Terminal::global_ = nullptr;

// The constructor leaves global_ alone, so whoever builds the terminal decides whether it becomes
// the global one. The output and text interfaces may be null; the methods below test them before
// use.
Terminal::Terminal(kelvor::IKernelOutput* output, kelvor::ITextOutput* text,
                   kelvor::ITextInput* input)
    : output_(output), text_(text), input_(input)
{
}

Terminal::~Terminal()
{
    if (global_ == this)
        global_ = nullptr;
}

kelvor::ITextOutput* Terminal::getITextOutput() const
{
    return text_;
}

// Throws only when the program's input interface exists, the state allows a stop here and an
// interrupt was requested. The request is asked for last, so it is not queried while the state
// forbids stopping.
void Terminal::safeInterruptCheck(const InputStackStateCalculator& state)
{
    const kelvor::KernelInput* input = kelvor::KernelInput::global_;
    kelvor::IKernelInput* program = input ? input->getIKernelInput() : nullptr;
    if (program && state.safeInterruptAllowed() && program->hasBeenSafeInterrupted())
        throw kelvor::InterruptException(true);
}

// Without settings echo counts as on, while logOn below counts the log as off: messages are still
// shown, but there is nothing to log to.
bool Terminal::echoOn()
{
    const Settings* s = Settings::instance();
    return !s || s->getEcho();
}

bool Terminal::logOn()
{
    const Settings* s = Settings::instance();
    return s && s->getLog();
}

int Terminal::currentLine()
{
    const KernelBase* k = KernelBase::instance();
    return k ? k->inputLine() : 0;
}

QString Terminal::currentSource()
{
    const KernelBase* k = KernelBase::instance();
    return k ? k->inputSource() : QString();
}

void Terminal::logLine(const char* prefix, const IString& message)
{
    if (Settings* s = Settings::instance(); s && s->getLog())
        s->logLine(prefix, message);
}

// Display and log are independent, so a warning reaches the log even without an output interface.
// The log line carries the text alone, without level, line or source.
void Terminal::sendWarning(const IString& message, uint32_t level, int line, const IString& source)
{
    if (output_)
        output_->warning(message, level, line, source);
    logLine("+++ ", message);
}

// The log flag is only a request; logLine still drops the message while the log is switched off.
void Terminal::sendInformation(const IString& message, bool echo, bool log)
{
    if (echo && output_)
        output_->information(message);
    if (log)
        logLine("--- ", message);
}

void Terminal::error(const QString& message, int line, const QString& source, bool expected)
{
    if (output_)
        output_->error(message, line, source, expected);
    logLine("*** ", IString(message));
}

void Terminal::progress(int percent, const QString& title)
{
    if (output_)
        output_->progress(percent, title);
}

void Terminal::waitNotice(bool on, const QString& text)
{
    if (output_)
        output_->waitNotice(on, text);
}

void Terminal::promptNotice(const QString& text)
{
    if (output_)
        output_->promptNotice(text);
}

// Without kernel input nobody can be asked, and the answer is ok, as if the user had agreed.
uint32_t Terminal::prompt(const QString& text, const QString& choices, const QString& keys,
                          uint32_t ok, uint32_t cancel)
{
    kelvor::KernelInput* k = kelvor::KernelInput::global_;
    return k ? k->prompt(text, choices, keys, ok, cancel) : ok;
}

// NotSpecified has two meanings: as an argument it says that no open word was given, as a result
// that the file must not be written. A permitted write therefore never returns it: NotSpecified
// becomes Truncate, and any other action comes back unchanged.
Terminal::OpenAction Terminal::checkFileWrite(const QFileInfo& file, OpenAction action)
{
    const QString path = file.absoluteFilePath();
    if (file.exists()) {
        if (file.isDir()) {
            warning(1, "Cannot write \"{}\": it is a folder.", path);
            return shared::IFile::NotSpecified;
        }
        if (action == shared::IFile::NewOnly) {
            warning(1, "File \"{}\" already exists; nothing was written.", path);
            return shared::IFile::NotSpecified;
        }
        if (!file.isWritable()) {
            warning(1, "File \"{}\" cannot be written.", path);
            return shared::IFile::NotSpecified;
        }
        // A user at the prompt who named no open word is asked before the file is replaced;
        // "truncate" (or "overwrite") already says to replace it, and data files and scripts
        // replace it as they say.
        const KernelBase* kernel = KernelBase::instance();
        // The prompt comes last in the condition, so scripts and calls with an explicit action
        // never reach it. Choice 1 is Yes and 2 is No; anything but 1 refuses.
        if (action == shared::IFile::NotSpecified && kernel && kernel->interactiveSource() &&
            prompt(QStringLiteral("File \"%1\" exists. Overwrite it?").arg(path),
                   QStringLiteral("Yes,No"), QStringLiteral("yn"), 1, 2) != 1)
            return shared::IFile::NotSpecified;
    } else {
        // A file that does not exist yet has no permissions to test, so its folder is tested
        // instead.
        const QFileInfo folder(file.absolutePath());
        if (!folder.isDir() || !folder.isWritable()) {
            warning(1, "File \"{}\" cannot be written: its folder is missing or protected.", path);
            return shared::IFile::NotSpecified;
        }
    }
    return action == shared::IFile::NotSpecified ? shared::IFile::Truncate : action;
}

bool Terminal::checkFileWrite(const QFileInfo& file)
{
    return checkFileWrite(file, shared::IFile::NotSpecified) != shared::IFile::NotSpecified;
}

void Terminal::setConsoleLog(bool on, OpenAction action, bool showMessage)
{
    Settings* s = Settings::instance();
    if (!s)
        throw Exception("The log cannot be switched: there are no kernel settings.");
    if (!on) {
        // Switching off a log that is not open is silent, even when a message was asked for.
        if (!s->getLog())
            return;
        // The notice goes out before closeLog, while the log is still open.
        if (showMessage)
            information("Log file {} closed.", s->getLogFileName());
        s->closeLog();
        return;
    }
    // A failed open raises with the text kept by the settings, so the notice below appears only
    // after success.
    if (!s->openLog(action))
        throw Exception(IString(s->logError()));
    if (showMessage)
        information("Log file {} opened.", s->getLogFileName());
}

// Reports the full size even when there is no text interface, so writers see no failure and the
// bytes are dropped.
uint64_t Terminal::write(const char* data, uint64_t size)
{
    if (text_ && size > 0) {
        const std::string_view bytes(data, size_t(size));
        // ASCII bytes mean the same in Latin-1 and UTF-8, so the shorter path gives the same text.
        text_->output(isAscii(bytes) ? QString::fromLatin1(data, int(size))
                                     : QString::fromUtf8(data, int(size)));
    }
    return size;
}

void Terminal::startPagination(const std::string& header)
{
    TextStream::startPagination(header);
    if (text_)
        text_->setLocalPaginationOn(QString::fromStdString(header));
}

void Terminal::endPagination()
{
    // An end without a matching start does nothing, so the program's pagination is not switched
    // off needlessly.
    if (!paginated())
        return;
    TextStream::endPagination();
    if (text_)
        text_->setLocalPaginationOff();
}

void Terminal::setRecordHeader(bool on)
{
    TextStream::setRecordHeader(on);
    if (text_)
        text_->setRecordHeader(on);
}

// The terminal given to the parse takes precedence over the global one.
Terminal* parseTerminal(const Parse& parse)
{
    if (Terminal* t = parse.getTerm())
        return t;
    return Terminal::instance();
}

int parseLine(const Parse& parse)
{
    return parse.getLine();
}

QString parseSource(const Parse& parse)
{
    return parse.getSource();
}

} // namespace kelvorxd
