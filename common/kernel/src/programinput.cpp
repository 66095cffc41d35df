// Where the command loop reads from next: data files called ("call", plain or encrypted, and
// "encrypt", which writes an encrypted one), recorded input played
// back ("playback", "undo"), and new models ("model new", "project new"), which record the
// input being read so that a playback of the record reads it again.
#include "kernel/src/kernel.h"

#include "base/src/baseexception.h"
#include "module/src/globals.h"
#include "module/src/inputitem.h"
#include "module/src/inputstack.h"
#include "module/src/parse.h"
#include "module/src/terminal.h"
#include "shared/src/file.h"
#include "shared/src/textencrypt.h"
#include "system/include/system.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>

#include <limits>

namespace kelvorxd {

namespace {

constexpr std::string_view programInputDataExtensions = "dat edat b3edat b3dat b2dat j2dat j3dat";

InputStack& programInputStack(Parse& parse)
{
    InputStack* stack = parse.getStack();
    if (!stack)
        throw Exception("The command has no input to read from.");
    return *stack;
}

} // namespace

void Kernel::callCommand(Parse& parse)
{
    callKeyword(parse);
    uint32_t which = 0;
    while (parse.isKeyword("call,pause", &which) == kelvor::IParse::rcOK) {
        if (which == 1)
            callKeyword(parse);
        else
            programInputStack(parse).push(new InputItemKeyboard());
    }
}

void Kernel::callKeyword(Parse& parse)
{
    const QString name = parse.toFilename(programInputDataExtensions, true);
    if (getAutoTestMode()) {
        QFile log(QDir(kelvor::system::getApplicationDir()).filePath("callOut.txt"));
        if (log.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
            log.write((name + QLatin1Char('\n')).toUtf8());
    }
    uint32_t startLine = 0;
    QString label;
    uint32_t option = 0;
    if (parse.isKeyword("line,label", &option) == kelvor::IParse::rcOK) {
        if (option == 1) {
            startLine = parse.toUInt(nullptr, 1, uint32_t(std::numeric_limits<int32_t>::max())) - 1;
        } else {
            label = parse.toString();
            if (name.endsWith(QLatin1String(".py"), Qt::CaseInsensitive))
                throw Exception("Labels are not supported in Python files.");
        }
    }
    uint32_t platform = 0;
    if (parse.isKeyword("windows,linux", &platform) == kelvor::IParse::rcOK && platform == 1)
        return;
    InputStack& stack = programInputStack(parse);
    const shared::TextEncrypt mode = shared::checkIfEncryptedFile(name);
    if (mode != shared::TextEncrypt::None) {
        const Globals* globals = Globals::global_;
        if (mode == shared::TextEncrypt::Secured &&
            !(globals && globals->getConfiguredForSecureInput()))
            throw Exception(
                "Must be configured for secure input -- use MODEL CONFIGURE SECURE-INPUT.");
        if (option == 1)
            throw Exception("LINE keyword is not compatible with encrypted input files.");
        if (option == 2)
            throw Exception("LABEL keyword is not compatible with encrypted input files.");
        stack.push(new InputItemFileEncrypted(name, mode));
        stack.suppressEcho();
    } else {
        stack.push(new InputItemFile(name, startLine, label));
    }
    if (parse.isKeyword("suppress") == kelvor::IParse::rcOK)
        stack.suppressEcho();
}

// "encrypt": the whole input, encrypted with its header, into the output named after it.
void Kernel::encryptCommand(Parse& parse)
{
    constexpr qint64 sizeLimit = 10240000;
    const QString input = parse.toFilename("dat b3dat b2dat j2dat j3dat py", true);
    const QFileInfo in(input);
    const QString suffix = in.suffix().isEmpty() ? QStringLiteral("dat") : in.suffix();
    QString output = QDir(kelvor::system::getCurrentDirectory())
                         .filePath(in.completeBaseName() + QStringLiteral(".e") + suffix);
    // "-secure" is the switch, never an output name.
    bool secure = parse.isKeyword("-secure") == kelvor::IParse::rcOK;
    QString given;
    if (!secure && parse.isFilename(&given, "edat") == kelvor::IParse::rcOK)
        output = given;
    if (!secure)
        secure = parse.isKeyword("-secure") == kelvor::IParse::rcOK;
    const shared::TextEncrypt mode =
        secure ? shared::TextEncrypt::Secured : shared::TextEncrypt::NotSecured;
    if (!in.exists())
        throw Exception("File {} not found.", in.absoluteFilePath());
    shared::requireRegularFile(in.absoluteFilePath());
    QFile source(input);
    if (!source.open(QIODevice::ReadOnly))
        throw Exception("Unable to open file {}.", in.absoluteFilePath());
    if (source.size() > sizeLimit)
        throw Exception("File {} is too large to encrypt.", input);
    const QFileInfo out(output);
    Terminal* term = parseTerminal(parse);
    shared::requireRegularFile(out.absoluteFilePath());
    if (term && !term->checkFileWrite(out))
        return;
    const QByteArray bytes = source.readAll();
    if (source.error() != QFileDevice::NoError || bytes.size() != source.size())
        throw Exception("Unable to read file {}.", in.absoluteFilePath());
    // The text would end at a NUL byte: refused as "call" refuses such a file.
    InputItemFile::refuseNul(bytes, "Data file", in.absoluteFilePath());
    // A new file replaces the old only once it is complete.
    QSaveFile target(out.absoluteFilePath());
    if (!target.open(QIODevice::WriteOnly))
        throw Exception("Unable to open file {} for writing.", out.absoluteFilePath());
    const QByteArray sealed = shared::encryptWithHeader(QString::fromUtf8(bytes), mode);
    if (target.write(sealed) != sealed.size() || !target.commit())
        throw Exception("Unable to write file {}.", out.absoluteFilePath());
    if (term)
        term->information("Created encrypted data file {}.", out.absoluteFilePath());
}

void Kernel::executeNew(bool project, bool force, InputStack& stack)
{
    if (!force && (project ? Command::checkModelAndProject(stack) : Command::checkModel(stack)))
        return;
    if (!newAllowed())
        throw Exception("MODEL NEW not allowed from input source.");
    resetModel(false);
    clearModelChanged();
    if (project)
        resetProject(false);
    // The record starts again: with the files being read, and the command that reads on
    // from where they stand.
    const QString state = stack.getCurrentStateCommand();
    stack.addAllFiles();
    if (!state.isEmpty()) {
        kelvor::InputLine line(state, QStringLiteral("Automatically generated on MODEL NEW"), 1,
                               false, false);
        line.newAllowed_ = true;
        line.safeInterruptAllowed_ = true;
        addInput(line, false);
    }
    processPersistantCommands();
    clearModelChanged();
}

void Kernel::modelNewCommand(Parse& parse)
{
    const bool force = parse.isKeyword("force") == kelvor::IParse::rcOK;
    executeNew(false, force, programInputStack(parse));
}

void Kernel::projectNewCommand(Parse& parse)
{
    const bool force = parse.isKeyword("force") == kelvor::IParse::rcOK;
    executeNew(true, force, programInputStack(parse));
}

void Kernel::playbackCommand(Parse& parse)
{
    const QString name = parse.toFilename("record", true);
    const QFileInfo info(name);
    if (!info.exists())
        throw Exception("Cannot find file %1.", info.absoluteFilePath());
    InputStack& stack = programInputStack(parse);
    // The file is read whole before the model goes, so a file that cannot be read changes
    // nothing.
    if (!startPlayback(info.absoluteFilePath()))
        throw Exception("Unable to open playback file %1.", info.absoluteFilePath());
    replayRecorded(stack);
}

void Kernel::undoCommand(Parse& parse)
{
    if (!newAllowed())
        throw Exception("Undo not allowed from input source.");
    if (!interactiveSource() || getAutoTestMode())
        throw Exception("Undo not allowed from a data file.");
    if (parse.hasHelpToken())
        return;
    uint32_t count = 1;
    if (parse.isToken())
        count = parse.toUInt(nullptr, 1, std::numeric_limits<uint32_t>::max());
    InputStack& stack = programInputStack(parse);
    // The record's last command is this undo itself: it goes with the n before it.
    kelvor::InputRecord& history = record();
    const int64_t first = history.commandStart(uint64_t(count) + 1);
    if (first < 0)
        throw Exception("Error processing UNDO command.");
    // The record holds no lines that take a command back, so the model is made again from
    // the record without those commands.
    history.setUndoneFrom(uint64_t(first));
    startPlayback(0u);
    replayRecorded(stack);
}

void Kernel::replayRecorded(InputStack& stack)
{
    try {
        resetModel(false);
        clearModelChanged();
        // Recorded commands are run as they were typed: one that fails is reported and the
        // next one runs, as it did then.
        auto* item = new InputItemPlayback(
            [this](kelvor::InputLine* line) { return nextPlaybackLine(line); },
            [this] { stopPlayback(); });
        item->keepOnError_ = true;
        stack.push(item);
    } catch (...) {
        stopPlayback();
        throw;
    }
}

} // namespace kelvorxd
