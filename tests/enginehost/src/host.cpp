// The host's input and output interfaces.
#include "host.h"

#include "base/src/asciitext.h"
#include "base/src/baseexception.h"
#include "kernel/interface/iparse.h"
#include "shared/src/archive.h"
#include "shared/src/archivetraits.h"
#include "shared/src/file.h"

#include <QtCore/QTextStream>

namespace enginehost {

namespace {

// Writes the text in UTF-8; a short ASCII text (most of what the engine prints) byte for byte,
// without a conversion.
void writeUtf8(const QString& text)
{
    const auto n = size_t(text.size());
    char ascii[512];
    // The length is tested first, so the conversion is not tried on a text longer than the buffer:
    // 512 units still fit, 513 go through toUtf8().
    if (n <= sizeof ascii && kelvor::narrowAscii(text, ascii)) {
        std::fwrite(ascii, 1, n, stdout);
        return;
    }
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
}

} // namespace

void Printer::print(const QString& text)
{
    QString out = text;
    // Stripping comes before masking, so a mask prefix has to match the line as it reads without
    // the stripped text.
    if (!strip_.isEmpty())
        out.replace(strip_, QString());
    if (!masks_.isEmpty()) {
        // Splitting keeps the empty piece after a final line feed, so joining restores it: "a\n"
        // becomes "a" and "", then "a\n" again.
        QStringList lines = out.split(QLatin1Char('\n'));
        for (QString& l : lines) {
            for (const QString& m : masks_) {
                // With the mask "Time: " the line "Time: 12" becomes "Time: *", while a line that
                // is just "Time: " stays as it is. The first matching mask, in the order added,
                // decides.
                if (l.startsWith(m) && l.size() > m.size()) {
                    l = m + QLatin1Char('*');
                    break;
                }
            }
        }
        out = lines.join(QLatin1Char('\n'));
    }
    writeUtf8(out);
    // Only the first text after a flush sets the time. Later prints do not move it, so steady
    // output cannot put off the flush that a poll makes.
    if (!pending_) {
        pending_ = true;
        since_ = std::chrono::steady_clock::now();
    }
}

void Printer::flush()
{
    if (!pending_)
        return;
    pending_ = false;
    std::fflush(stdout);
}

void Printer::flushWhenDue()
{
    // since_ means something only while text is pending, which flushIfDue() tests before calling
    // this.
    if (std::chrono::steady_clock::now() - since_ >= flushInterval)
        flush();
}

// Output.

void Output::information(const QString& message)
{
    if (informationOn_ && !quiet_)
        printer_.line(QStringLiteral("--- ") + message);
}

void Output::warning(const QString& message, uint32_t, int, const QString&)
{
    if (warningOn_ && !quiet_)
        printer_.line(QStringLiteral("+++ ") + message);
}

void Output::error(const QString& message, int, const QString&, bool)
{
    // Errors are counted and printed whatever the quiet flag or the engine's switches say, and
    // those the engine marks as expected count too.
    ++errors_;
    printer_.line(QStringLiteral("*** ") + message);
}

void Output::progress(int, const QString&) {}

void Output::waitNotice(bool, const QString&) {}

void Output::promptNotice(const QString& message)
{
    if (quiet_)
        return;
    printer_.line(QStringLiteral("[host] notice: ") + message);
}

void Output::cyclingOutput(uint32_t, const QStringList& lines)
{
    for (const QString& l : lines)
        printer_.line(l);
}

void Output::parsedCommand(const char* what, kelvor::IParse& parse)
{
    // The program takes the rest of the command, as the program's own modules do.
    QStringList words;
    while (parse.isToken()) {
        words << QString(parse.getToken());
        parse.increment();
    }
    // Both texts go into one arg() call, so a "%1" among the command's words is printed and not
    // taken as a place to fill.
    printer_.line(
        QStringLiteral("[host] %1 command: %2").arg(QLatin1String(what), words.join(' ')));
}

void Output::interfacePlotCommand(kelvor::IParse& parse)
{
    parsedCommand("plot", parse);
}

void Output::interfaceGuiCommand(kelvor::IParse& parse)
{
    parsedCommand("gui", parse);
}

void Output::displayHelpFile(const QString& path, const QString&, int, const QString&)
{
    printer_.line(QStringLiteral("[host] help page: ") + path);
}

// Input.

kelvor::InputLine Input::getInput(const kelvor::InputContext& context)
{
    printer_.flush();
    if (answers_.lines.empty()) {
        printer_.line(
            QStringLiteral("[host] no input left for \"%1\"; quitting").arg(context.prompt_));
        // An empty text is a valid scripted line, so running out of lines is told by an exception
        // and not by an empty answer.
        throw QuitException();
    }
    // The text the engine has already begun comes first: with "ab" there and "cd" queued, the
    // engine gets "abcd" and the transcript shows the same after the prompt.
    const QString text = context.starting_ + answers_.lines.front();
    answers_.lines.pop_front();
    printer_.line(context.prompt_ + text);
    // Numbers count from 1 and cover only lines answered here; input boxes draw on the same queue
    // without advancing the count.
    kelvor::InputLine line(text, QStringLiteral("Keyboard"), ++typed_, true, true);
    return line;
}

void Input::poll(bool, bool)
{
    // The engine polls several times a line: what is rarely due is done out of line.
    printer_.flushIfDue();
    // Queued commands need the engine, a scripted interrupt does not. pollScripted() tests both
    // again, since either one alone can bring it there.
    if (answers_.interruptAtPoll > 0 || (kernel_ && !answers_.queued.empty()))
        pollScripted();
}

void Input::pollScripted()
{
    // The poll that brings the counter to zero delivers the interrupt: 3 goes to 2, then 1, then
    // 0, so the third poll fires. At zero the counter rests, so it fires once.
    if (answers_.interruptAtPoll > 0 && --answers_.interruptAtPoll == 0) {
        interrupted_ = true;
        printer_.line(QStringLiteral("[host] interrupt"));
    }
    if (!kernel_ || answers_.queued.empty())
        return;
    // The line is copied and removed before it runs: if the engine polls again while working on
    // it, that poll finds the next line and not this one a second time. One line is handed over
    // per poll.
    const kelvor::InputLine line = answers_.queued.front();
    answers_.queued.pop_front();
    printer_.line(QStringLiteral("[host] typed while busy: ") + line.text_);
    kernel_->processCommands(QList<kelvor::InputLine>{line}, QString(), false);
}

int Input::getKey()
{
    printer_.flush();
    // With no key queued the fixed code 27 is the answer, so a request for a key does not wait.
    if (answers_.keys.empty())
        return 27;
    const int key = answers_.keys.front();
    answers_.keys.pop_front();
    return key;
}

uint32_t Input::prompt(const QString& message, const QString& options, const QString&, uint32_t,
                       uint32_t cancel)
{
    printer_.flush();
    uint32_t answer = cancel;
    const QStringList names = options.split(QLatin1Char(','));
    if (!answers_.prompts.empty()) {
        answer = answers_.prompts.front();
        answers_.prompts.pop_front();
    }
    // Options count from 1: for "Yes,No" the answer 2 names "No", while 0 or 3 shows "?". This
    // affects only the transcript; the answer is returned as queued, or as cancel when none was.
    const QString chosen = answer >= 1 && answer <= uint32_t(names.size()) ? names[int(answer) - 1]
                                                                           : QStringLiteral("?");
    printer_.line(QStringLiteral("[host] prompt: %1 (%2) -> %3 %4")
                      .arg(message, options)
                      .arg(answer)
                      .arg(chosen));
    return answer;
}

void Input::notify(const QString& message)
{
    printer_.line(QStringLiteral("[host] notify: ") + message);
}

void Input::messageBox(const QString& title, const QString& message)
{
    printer_.line(QStringLiteral("[host] message: %1: %2").arg(title, message));
}

bool Input::inputBox(const QString& title, const QString& label, QString* text)
{
    // Without a queued line the box counts as cancelled and *text is left untouched, whereas
    // getInput() ends the session. Both take from one queue, so the script must list its lines in
    // the order of the requests.
    if (answers_.lines.empty()) {
        printer_.line(QStringLiteral("[host] input box: %1: %2 -> cancelled").arg(title, label));
        return false;
    }
    *text = answers_.lines.front();
    answers_.lines.pop_front();
    printer_.line(QStringLiteral("[host] input box: %1: %2 -> %3").arg(title, label, *text));
    return true;
}

// An empty result means success; otherwise it is the message of what went wrong.
QString Input::saveProject(const QString& path, bool, bool)
{
    printer_.line(QStringLiteral("[host] save project: ") + path);
    if (!kernel_)
        return QStringLiteral("The engine test host has no engine.");
    const QString file = !path.isEmpty()          ? path
                         : projectFile_.isEmpty() ? QStringLiteral("host%1d.prj").arg(KELVOR_DIM)
                                                  : projectFile_;
    try {
        shared::FileWriteErr out{IString(file)};
        out.open(shared::File::Binary, shared::File::Truncate);
        kelvor::Archive2 a(out, kelvor::Archive2::State::Save, kelvor::Archive2::Text,
                           kelvor::Archive2::Project);
        a.init();
        kelvor::IKernel* kernel = kernel_;
        a.saveObjFunc("Kernel", [kernel](kelvor::Archive2& x) { kernel->saveProject(x); },
                      typeid(kelvor::IKernel));
        a.cleanup();
        // Closed inside the try block, so an exception raised while closing also becomes the
        // returned message, and before the file is opened again for reading.
        out.close();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    // Remembered only once the file is written, so a failed save leaves the former default for
    // empty paths.
    projectFile_ = file;
    printProjectRecord(file);
    return QString();
}

// Reads the saved file back without the engine, label by label. A failure here is only printed:
// saveProject() still reports success.
void Input::printProjectRecord(const QString& file)
{
    static const char* const known[] = {"LoadCommands", "ModuleList", "Settings", "ProjectRanges"};
    QStringList labels;
    QStringList lines;
    try {
        shared::FileReadErr in{IString(file)};
        in.open(shared::File::Binary);
        kelvor::Archive2 a(in, kelvor::Archive2::State::Restore, kelvor::Archive2::Text,
                           kelvor::Archive2::Project);
        a.init();
        a.restoreLabel();
        a.restoreObjFunc([&](kelvor::Archive2& x, uint64_t label) {
            if (label == kelvor::Archive2::start_ || label == kelvor::Archive2::finish_)
                return false;
            QString name = QString::fromStdString(kelvor::runtime_decode(label));
            for (const char* k : known) {
                // Compared in encoded form, so a known label is printed with the spelling of the
                // table whatever decoding gives.
                if (kelvor::runtime_encode(k) == label)
                    name = QLatin1String(k);
            }
            labels << name;
            if (name == QLatin1String("LoadCommands")) {
                QStringList commands;
                x.restore(commands);
                lines << commands;
                return true;
            }
            // Each entry's value is either restored or skipped, so that reading can go on at the
            // next label.
            return x.skipValue();
        });
        a.cleanup();
    } catch (const std::exception& e) {
        printer_.line(QStringLiteral("[host] project record unreadable: ") +
                      QString::fromUtf8(e.what()));
        return;
    }
    // Printed after the whole record was read, so an unreadable file gives the one message above
    // and no partial list.
    printer_.line(QStringLiteral("[host] project record: ") + labels.join(QLatin1Char(' ')));
    for (const QString& l : lines)
        printer_.line(QStringLiteral("[host]   load command:") + l);
}

// Works in two passes over one archive, restoring and then remapping, and returns an empty text on
// success. Unlike saving, an empty path is not replaced by the last project file.
QString Input::restoreProject(const QString& path, bool, const QString&)
{
    printer_.line(QStringLiteral("[host] restore project: ") + path);
    if (!kernel_)
        return QStringLiteral("The engine test host has no engine.");
    try {
        shared::FileReadErr in{IString(path)};
        in.open(shared::File::Binary);
        kelvor::Archive2 a(in, kelvor::Archive2::State::Restore, kelvor::Archive2::Text,
                           kelvor::Archive2::Project);
        a.init();
        // Tested before the engine is called, so a file that begins with another label leaves the
        // engine's state alone.
        if (a.restoreLabel() != kelvor::Label("Kernel").encode_)
            return QStringLiteral("The file holds no engine record.");
        kelvor::IKernel* kernel = kernel_;
        a.restoreObjFunc([kernel](kelvor::Archive2& x, uint64_t label) {
            return kernel->restoreProject(x, label);
        });
        a.cleanup();
        // The remap pass has to wait until the whole record is restored, and it gets its own
        // init() and cleanup() around it.
        a.setState(kelvor::Archive2::State::Remap);
        a.setTarget(nullptr);
        a.init();
        kernel->remapProject(a);
        a.cleanup();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    // Set only after both passes succeed; a later save with an empty path then writes to this
    // file.
    projectFile_ = path;
    return QString();
}

} // namespace enginehost
