// Model save files: the stream-level writer and reader with the kernel's block and the full
// kernel's blocks, the file-level save and restore, the "model save" and "model restore"
// commands, the restore point they leave, the save-file information, and the disk-space check
// that runs before a save. The layout is documented in docs/kernel-blocks.md.
#include "kernel/src/kernelsave.h"

#include "kernel/src/label.h"

#include "kernel/src/filecompressor.h"
#include "kernel/src/kernel.h"
#include "kernel/src/kernelfull.h"
#include "kernel/src/factorofsafety.h"
#include "kernel/src/modulelist.h"
#include "module/src/archiveheader.h"
#include "module/src/commandlist.h"
#include "module/src/globals.h"
#include "module/src/inputstack.h"
#include "module/src/kernelsettings.h"
#include "module/src/noticemanager.h"
#include "module/src/parse.h"
#include "module/src/process.h"
#include "module/src/progress.h"
#include "module/src/random.h"
#include "module/src/streamprogressterminal.h"
#include "module/src/tavicallback.h"
#include "module/src/terminal.h"
#include "pluglists/include/history.h"
#include "pluglists/include/particletrace.h"
#include "pluglists/include/table.h"
#include "plugshape/include/rangelist.h"
#include "system/include/system.h"
#include "tavi/src/main.h"
#include "tavi/src/parameter.h"

#include "shared/src/archive.h"
#include "shared/src/archivecodec.h"
#include "shared/src/archivetexts.h"
#include "shared/src/archivetraits.h"
#include "shared/src/file.h"
#include "utility/src/interruptexception.h"
#include "utility/src/streamcount.h"
#include "utility/src/thing.h"

#include "base/src/baseexception.h"
#include "base/src/build.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include <limits>
#include <stdexcept>
#include <string_view>

namespace kelvorxd {

namespace {

constexpr const char* unrepeatableText =
    "The model state is currently marked as unrepeatable, meaning that you cannot recreate the "
    "state using the input record or data files.";

// The file name as the command parser reads it back: between double quotes when it can stand
// there unchanged, else in the delimited form that the parser reads back as the same name.
QString saveFileQuoted(const QString& name)
{
    if (!name.contains(QLatin1Char('"')) && !name.contains(QLatin1Char('\\')))
        return QLatin1Char('"') + name + QLatin1Char('"');
    return QString(Parse::convertToDelimited(IString(name)));
}

// The save file's path relative to the engine's current folder.
QString saveFileRelative(const QString& absolute)
{
    return kelvor::system::getCurrentDirectoryObject().relativeFilePath(absolute);
}

bool saveStateUnrepeatable()
{
    const Settings* settings = Settings::instance();
    return settings && settings->getUnrepeatable();
}

// A save is read-only when asked so, or when the model state itself is (restored from a
// read-only save): such a state is never written as text.
bool saveReadOnly(bool asked)
{
    const Settings* settings = Settings::instance();
    return asked || (settings && settings->getReadOnly());
}

QFileInfoList saveFileInfos(const QString& first, const QStringList& more)
{
    QFileInfoList files{QFileInfo(first)};
    for (const QString& f : more)
        files << QFileInfo(f);
    return files;
}

// The name of the file a stream reads, through any wrappers (progress reports); empty for a
// stream that is no file.
QString streamFileName(const shared::IStream* stream)
{
    for (int depth = 0; stream && depth < 8; ++depth) {
        if (const auto* file = dynamic_cast<const shared::File*>(stream))
            return QString::fromStdString(file->filename());
        const auto* wrapper = dynamic_cast<const shared::StreamWrapper*>(stream);
        stream = wrapper ? wrapper->target() : nullptr;
    }
    return QString();
}

// "The file "<name>" is damaged: <reason>." from a reader's error, whatever its form (the
// integrity check's own message, a truncation, a corrupt byte).
Exception damagedFileError(const QString& name, const std::exception& e)
{
    QString why = QString::fromUtf8(e.what());
    const QString own = QStringLiteral("The file \"%1\" is damaged: ").arg(name);
    if (why.startsWith(own))
        return Exception(IString(why));
    const QString anonymous = QStringLiteral("The archive is damaged: ");
    if (why.startsWith(anonymous))
        why = why.mid(anonymous.size());
    else if (!why.isEmpty())
        why[0] = why[0].toLower();
    if (!why.endsWith(QLatin1Char('.')))
        why += QLatin1Char('.');
    if (name.isEmpty())
        return Exception(IString(anonymous + why));
    return Exception(IString(own + why));
}

// Raises the read-only flag of the settings for the writing of the kernel block, and puts the
// previous value back afterwards, also when the writer throws.
class SaveReadOnlyScope {
public:
    SaveReadOnlyScope(Settings* settings, bool readOnly) : settings_(settings)
    {
        if (!settings_)
            return;
        previous_ = settings_->getReadOnly();
        settings_->setReadOnly(readOnly || previous_);
    }
    ~SaveReadOnlyScope()
    {
        if (settings_)
            settings_->setReadOnly(previous_);
    }
    SaveReadOnlyScope(const SaveReadOnlyScope&) = delete;
    SaveReadOnlyScope& operator=(const SaveReadOnlyScope&) = delete;

private:
    Settings* settings_;
    bool previous_ = false;
};

} // namespace

// The header reader's reason ends in a full stop of its own; the message adds one.
Exception notASaveFileError(const std::exception& e)
{
    QString why = QString::fromUtf8(e.what());
    if (why.endsWith(QLatin1Char('.')))
        why.chop(1);
    return Exception("Restore error:  This file is probably not a valid save file.\n    {}.", why);
}

// ---- The restore point ----

SaveFileRestoreObject::SaveFileRestoreObject(const QString& command, const QFileInfoList& files)
    : command_(command)
{
    for (QFileInfo file : files) {
        file.refresh();
        names_ << file.absoluteFilePath();
        changed_ << file.lastModified();
        size_ << int64_t(file.size());
    }
}

QString SaveFileRestoreObject::isValid() const
{
    for (int i = 0; i < names_.size(); ++i) {
        const QFileInfo file(names_[i]);
        if (!file.exists())
            return QStringLiteral("File %1 no longer exists.").arg(names_[i]);
        if (file.lastModified() != changed_[i] || int64_t(file.size()) != size_[i])
            return QStringLiteral("File %1 has changed since save state created.").arg(names_[i]);
    }
    return QString();
}

// ---- The stream-level writer and reader ----

void Kernel::save(shared::Stream& stream, bool readOnly, bool text)
{
    readOnly = saveReadOnly(readOnly);
    if (readOnly && text)
        throw Exception("Cannot save a read-only file in text mode!");
    Settings* settings = Settings::instance();
    if (settings && settings->getResultsState())
        throw Exception("Cannot save a model state from an imported results file!.");
    kelvor::Archive2 archive(stream, kelvor::Archive2::State::Save, kelvor::Archive2::Text,
                             kelvor::Archive2::Save);
    ArchiveHeader header = saveFileHeader(text, readOnly);
    header.setStateInfo(stateInfoLines());
    saveModelHeader(archive, header);
    KernelInput::save(archive);
    archive.setMode(text ? kelvor::Archive2::Text : kelvor::Archive2::Binary);
    {
        SaveReadOnlyScope scope(settings, readOnly);
        archive.saveObj("Kernel", *this);
    }
    archive.cleanup();
}

StringList Kernel::restore(shared::Stream& stream, shared::Stream* out)
{
    // A file that fails its check is refused while the open model is still there.
    verifyModelFile(stream, "SAVE");
    kelvor::Archive2 archive(stream, kelvor::Archive2::State::Restore, kelvor::Archive2::Text,
                             kelvor::Archive2::Save);
    ArchiveHeader header("SAVE", true, false);
    restoreModelHeader(archive, "SAVE", header);
    checkModelEngine("SAVE", header, stream);
    if (out)
        header.output(*out);

    // From the reset on, a failure leaves no model that can be trusted. The file passed its
    // checks, so only a fault they cannot see (a value the model refuses) comes here.
    auto fail = [this](const QString& what) {
        const QString message =
            what.isNull() ? QStringLiteral("An error occurred during a restore.  Code data may be "
                                           "corrupted. Shutting down.")
                          : QStringLiteral("'%1' occurred during a restore.  Code data may be "
                                           "corrupted. Shutting down.")
                                .arg(what);
        if (autoTestMode()) {
            // The half-read model goes, so that the tests that follow start from a clean one.
            try {
                resetModel(true);
            } catch (...) {
            }
            kelvor::Thing::setMapped(true);
            throw Exception(IString(message));
        }
        if (term_)
            term_->promptNotice(message);
        try {
            resetModel(false);
        } catch (...) {
        }
        kelvor::Thing::setMapped(true);
        throw std::runtime_error("quit");
    };
    try {
        // The texts of the model replaced lend their blocks to the texts read.
        kelvor::SpareTexts spare(archive);
        resetModel(out == nullptr);
        kelvor::Thing::setMapped(false);
        if (Settings* settings = Settings::instance())
            settings->setJobTitle(header.jobTitle());
        KernelInput::restore(archive);
        restoreModelBody(archive, header);
    } catch (const std::exception& e) {
        fail(QString::fromUtf8(e.what()));
    } catch (...) {
        fail(QString());
    }
    restored_(nullptr, nullptr);
    if (NoticeManager* notices = NoticeManager::global_) {
        notices->tagAll();
        notices->notify();
    }
    clearModelChanged();
    return archive.warnings();
}

QStringList Kernel::stateInfoLines()
{
    QStringList lines{QStringLiteral("Model State")};
    const auto add = [&lines](const QString& key, const QStringList& values) {
        const QString value = values.value(0);
        lines << (value.isEmpty() ? key : key + QStringLiteral(": ") + value);
    };
    getModelStateInformation().forEach(add);
    lines << QStringLiteral("Program Settings");
    getProgramStateInformation().forEach(add);
    return lines;
}

ArchiveHeader Kernel::saveFileHeader(bool text, bool readOnly) const
{
    return ArchiveHeader("SAVE", text, readOnly);
}

void Kernel::saveModelHeader(kelvor::Archive2& archive, const ArchiveHeader& header)
{
    kelvor::Thing::clearAllHandles();
    archive.setSaveFormat(kelvor::Archive2::BytePack);
    archive.init();
    kelvor::GenericSaveFileHeader::saveHeader(archive, header);
}

void Kernel::restoreModelHeader(kelvor::Archive2& archive, const char* kind,
                                ArchiveHeader& header) const
{
    kelvor::Thing::clearAllHandles();
    try {
        archive.init();
        kelvor::GenericSaveFileHeader::restoreHeader(archive, kind, &header);
        if (!checkRestoreVersion(header.layout(), header.build()))
            throw Exception("The file has the body layout {}; this engine reads layouts {} to {}.",
                            header.layout(), 2, ArchiveHeader::currentLayout);
    } catch (const std::exception& e) {
        // An archive whose header bytes cannot be read is damaged, not of another kind.
        if (archive.readFailed())
            throw damagedFileError(streamFileName(archive.stream()), e);
        throw notASaveFileError(e);
    }
}

void Kernel::checkModelEngine(const char* kind, const ArchiveHeader& header,
                              const shared::Stream& stream) const
{
    const std::string engine = ArchiveHeader(kind, true, false).engineName();
    if (engine.empty() || header.engineName().empty() || header.engineName() == engine)
        return;
    const QString name = streamFileName(&stream);
    const QString file =
        name.isEmpty() ? QStringLiteral("This file") : QLatin1Char('"') + name + QLatin1Char('"');
    throw Exception("{} is a {} file of {}; this program is {}.", file,
                    std::string_view(kind) == "SAVE" ? "save" : "results",
                    kelvor::archive_detail::escaped(header.engineName()), engine);
}

void Kernel::verifyModelFile(shared::Stream& stream, const char* kind) const
{
    const uint64_t start = stream.getPos();
    if (!stream.setPos(start))
        return;
    const bool results = std::string_view(kind) == "RESULTS";
    // Reads the header, then the rest as plain bytes at the speed of their CRC: a file that
    // matches its integrity check is as its writer left it. Any other file (format 1.0 has no
    // check) is read again item by item, which finds the fault and gives its reason.
    bool whole = false;
    for (bool itemByItem : {false, true}) {
        if (itemByItem && !stream.setPos(start))
            throw Exception("Unable to read the file {} a second time.", streamFileName(&stream));
        kelvor::Archive2 archive(stream, kelvor::Archive2::State::Restore,
                                 kelvor::Archive2::Text,
                                 results ? kelvor::Archive2::Results : kelvor::Archive2::Save);
        ArchiveHeader header(kind, true, results);
        restoreModelHeader(archive, kind, header);
        try {
            if (itemByItem)
                archive.cleanup(); // reads over every item to the end and checks the integrity
            else
                whole = archive.restMatchesIntegrity();
        } catch (const kelvor::InterruptException&) {
            throw;
        } catch (const std::exception& e) {
            throw damagedFileError(streamFileName(&stream), e);
        }
        if (whole || itemByItem) {
            // After the check, so that a damaged name is reported as damage.
            checkModelEngine(kind, header, stream);
            break;
        }
    }
    if (!stream.setPos(start))
        throw Exception("Unable to read the file {} a second time.", streamFileName(&stream));
}

void Kernel::restoreModelBody(kelvor::Archive2& archive, const ArchiveHeader& header,
                              const std::function<void()>& afterRead)
{
    archive.setMode(header.binary() ? kelvor::Archive2::Binary : kelvor::Archive2::Text);
    if (archive.restoreLabel() != kelvor::Label("Kernel").encode_)
        throw Exception("Error reading main Kernel block.");
    archive.restoreObj(*this);
    if (afterRead)
        afterRead();
    archive.cleanup();
    archive.setState(kelvor::Archive2::State::Remap);
    archive.setTarget(nullptr);
    archive.init();
    remap(archive);
    archive.cleanup();
    kelvor::Thing::setMapped(true);
}

bool Kernel::checkRestoreVersion(uint32_t format, uint32_t) const
{
    return format >= 2 && format <= ArchiveHeader::currentLayout;
}

// ---- The kernel's block ----

void Kernel::save(kelvor::Archive2& a) const
{
    a.save("SixtyFour", true);
    if (const Settings* settings = Settings::instance())
        a.saveObj("Settings", *settings);
    if (const CommandList* commands = CommandList::global_)
        a.saveObj("CommandList", *commands);
    if (const ModuleList* modules = ModuleList::global_)
        a.saveObj("ModuleList", *modules);
    a.save("ProcTime", timeProcessing());
    a.save("ResIntOn", resultsIntervalOn_);
    a.save("ResIntProc", resultsIntervalProcess_ ? resultsIntervalProcess_->getName() : QString());
    a.save("ResIntTime", resultsIntervalTime_);
    a.save("ResIntStep", resultsIntervalStep_);
    a.save("ResIntIndex", resultsIntervalIndex_);
    a.save("ResIntPrefix", resultsIntervalPrefix_);
    a.save("ResIntClock", resultsIntervalClock_);
    a.save("RIBLast", resultsIntervalLast_);
    a.save("RIBTime", resultsIntervalBaseTime_);
    a.save("RIBStep", resultsIntervalBaseStep_);
    a.save("RIBAccumTime", resultsIntervalAccumulatedTime_);
    a.save("RIBOverwrite", resultsAskToOverwrite_);
    a.save("RIBRecord", resultsRecordings_);
}

bool Kernel::restore(kelvor::Archive2& a, uint64_t label)
{
    using kelvor::Label;
    switch (label) {
    case Label("SixtyFour").encode_: {
        bool sixtyFour = true;
        a.restore(sixtyFour);
        a.setSixtyFour(sixtyFour);
        return true;
    }
    case Label("Settings").encode_:
        if (Settings* settings = Settings::instance())
            return a.restoreObj(*settings);
        return false;
    case Label("CommandList").encode_:
        if (CommandList* commands = CommandList::global_)
            return a.restoreObj(*commands);
        return false;
    case Label("ModuleList").encode_:
        if (ModuleList* modules = ModuleList::global_)
            return a.restoreObj(*modules);
        return false;
    case Label("ProcTime").encode_: {
        uint64_t ms = 0;
        a.restore(ms);
        setTimeProcessing(ms);
        return true;
    }
    case Label("ResIntOn").encode_:
        return a.restore(resultsIntervalOn_);
    case Label("ResIntProc").encode_: {
        QString name;
        a.restore(name);
        const ProcessList* processes = ProcessList::instance();
        resultsIntervalProcess_ =
            (processes && !name.isEmpty()) ? processes->findProcess(name) : nullptr;
        return true;
    }
    case Label("ResIntTime").encode_:
        return a.restore(resultsIntervalTime_);
    case Label("ResIntStep").encode_:
        return a.restore(resultsIntervalStep_);
    case Label("ResIntIndex").encode_:
        return a.restore(resultsIntervalIndex_);
    case Label("ResIntPrefix").encode_:
        return a.restore(resultsIntervalPrefix_);
    case Label("ResIntClock").encode_:
        return a.restore(resultsIntervalClock_);
    case Label("RIBLast").encode_:
        return a.restore(resultsIntervalLast_);
    case Label("RIBTime").encode_:
        return a.restore(resultsIntervalBaseTime_);
    case Label("RIBStep").encode_:
        return a.restore(resultsIntervalBaseStep_);
    case Label("RIBAccumTime").encode_:
        return a.restore(resultsIntervalAccumulatedTime_);
    case Label("RIBOverwrite").encode_:
        return a.restore(resultsAskToOverwrite_);
    case Label("RIBRecord").encode_:
        return a.restore(resultsRecordings_);
    default:
        return false;
    }
}

void Kernel::remap(kelvor::Archive2& a)
{
    if (CommandList* commands = CommandList::global_)
        commands->remap(a);
    if (ModuleList* modules = ModuleList::global_)
        modules->remap(a);
}

// ---- The full kernel's blocks ----

void KernelFull::save(kelvor::Archive2& a) const
{
    Kernel::save(a);
    const bool results = a.target() == kelvor::Archive2::Results;
    if (taviMain_ && (!results || taviMain_->resultsActive()))
        a.saveObj("Tavi2", *taviMain_);
    // The recorded-data lists and the labels go into results files only while their results
    // switch is on; a results file holds the labels before the particle traces.
    if (tableList_ && (!results || tableList_->resultsActive()))
        a.saveObj("Tables", *tableList_);
    if (historyList_ && (!results || historyList_->resultsActive()))
        a.saveObj("Histories", *historyList_);
    const bool traces = traceList_ && (!results || traceList_->resultsActive());
    if (traces && !results)
        a.saveObj("ParticleTraces", *traceList_);
    if (labelList_ && (!results || labelList_->resultsActive()))
        a.saveObj("Labels", *labelList_);
    if (traces && results)
        a.saveObj("ParticleTraces", *traceList_);
    if (!results && rangeList_)
        a.saveObj("NamedRanges", *rangeList_);
    if (!results && factorOfSafety_)
        a.saveObj("FactorOfSafety", *factorOfSafety_);
    if (!results && random_)
        a.saveObj("Random", *random_);
}

bool KernelFull::restore(kelvor::Archive2& a, uint64_t label)
{
    if (Kernel::restore(a, label))
        return true;
    switch (label) {
    case kelvor::Label("Tavi2").encode_:
        // A results import that keeps the runtime's state skips its block.
        if (!taviMain_ || taviMain_->stayOnResultsImport())
            return false;
        // Pointers in scripting values are resolved through the model objects' operations.
        taviops::bind();
        return a.restoreObj(*taviMain_);
    case kelvor::Label("Tables").encode_:
        return tableList_ ? a.restoreObj(*tableList_) : false;
    case kelvor::Label("Histories").encode_:
        return historyList_ ? a.restoreObj(*historyList_) : false;
    case kelvor::Label("ParticleTraces").encode_:
        return traceList_ ? a.restoreObj(*traceList_) : false;
    case kelvor::Label("Labels").encode_:
        return labelList_ ? a.restoreObj(*labelList_) : false;
    case kelvor::Label("NamedRanges").encode_:
        return rangeList_ ? a.restoreObj(*rangeList_) : false;
    case kelvor::Label("FactorOfSafety").encode_:
        return factorOfSafety_ ? a.restoreObj(*factorOfSafety_) : false;
    case kelvor::Label("Random").encode_:
        return random_ ? a.restoreObj(*random_) : false;
    default:
        return false;
    }
}

void KernelFull::remap(kelvor::Archive2& a)
{
    // The group list remaps its objects first, once it is part of the engine.
    Kernel::remap(a);
    if (taviMain_ && !taviMain_->stayOnResultsImport())
        taviMain_->remap(a);
    if (tableList_)
        a.remapObj(*tableList_);
    if (historyList_)
        a.remapObj(*historyList_);
    if (traceList_)
        a.remapObj(*traceList_);
    if (rangeList_)
        a.remapObj(*rangeList_);
    if (labelList_)
        a.remapObj(*labelList_);
    if (factorOfSafety_)
        factorOfSafety_->remap(a);
}

// ---- Files ----

void Kernel::save(Terminal& term, const std::string& name, SaveNotice notice, bool readOnly,
                  bool text, bool compress)
{
    if (saveReadOnly(readOnly) && text)
        throw Exception("Cannot save a read-only file in text mode!");
    const QFileInfo info(QString::fromStdString(name));
    const QString path = info.absoluteFilePath();
    // A FIFO or a device under the name is refused, never replaced by a file.
    shared::requireRegularFile(path);
    if (notice == Normal && !term.checkFileWrite(info))
        return;
    // The new file is written beside the old one, which stays until the rename: the whole new
    // size must fit beside it (nothing is freed before the save is complete).
    const uint64_t count = checkDiskSpace(info.absoluteDir(), text, 0, false, term);
    if (count == std::numeric_limits<uint64_t>::max()) {
        term.information("Model not saved to file {}.", path);
        return;
    }
    save_(nullptr, nullptr);
    {
        // The new contents go to a temporary file beside the target, which replaces the
        // target only once it is complete: a failed or interrupted save leaves the previous
        // file as it was.
        shared::FileWriteErr file{IString(path)};
        file.setTemporary(true);
        file.open(shared::File::Binary, shared::File::Truncate);
        {
            module::StreamProgressTerminal stream(&file, count, term,
                                                  build("Saving file {}... please wait ", name));
            save(stream, readOnly, text);
        }
        file.close();
    }
    clearModelChanged();
    if (notice == Normal)
        term.information("Model saved to file {}.", path);
    if (compress) {
        // A failed compression leaves the uncompressed save in place.
        if (notice == Normal)
            term.information("Compressing File {}", path);
        Progress report(term, QStringLiteral("Compressing File %1").arg(path));
        FileCompressor compressor;
        compressor.progress.connect(&report, &Progress::setProgress);
        compressor.compressFile(path);
    }
    if (notice != Hidden) {
        saveFileName_ = path;
        saveModelState(saveFileName_);
        saveModelStateSignal(saveFileName_);
    }
}

void Kernel::restore(Terminal& term, const std::string& name, SaveNotice notice)
{
    restoreModelStateStart();
    const QString path = QFileInfo(QString::fromStdString(name)).absoluteFilePath();
    QString read = path;
    // An expanded copy is read from a temporary folder beside the file, removed afterwards
    // also when the restore fails.
    struct TemporaryFolder {
        QString path;
        ~TemporaryFolder()
        {
            if (!path.isEmpty())
                QDir(path).removeRecursively();
        }
    } temporary;
    if (FileCompressor::isCompressed(path)) {
        term.information("Decompressing File {}", path);
        Progress report(term, QStringLiteral("Decompressing File %1... please wait ").arg(path));
        FileCompressor compressor;
        compressor.progress.connect(&report, &Progress::setProgress);
        read = compressor.expandForReading(path);
        temporary.path = QFileInfo(read).absolutePath();
    }
    {
        shared::FileReadErr file{IString(read)};
        file.open(shared::File::Binary);
        // The file is read twice: checked whole, then restored.
        module::StreamProgressTerminal stream(&file, 2 * file.size(), term,
                                              build("Restoring file {}... please wait ", path));
        const StringList warnings = restore(stream, notice == Normal ? &term : nullptr);
        for (const std::string& w : warnings)
            term.warning(1, "{}", w);
    }
    if (TaviCallList* calls = TaviCallList::instance())
        calls->reinstateTaviCalls();
    if (notice != Hidden) {
        saveFileName_ = path;
        restoreModelState(saveFileName_);
    }
    restoreModelStateEnd(saveFileName_);
}

bool Kernel::readSaveFileInfo(shared::Stream& stream, kelvor::IInputRecord::FileDataSet* files,
                              StringList* lines)
{
    kelvor::Archive2 archive(stream, kelvor::Archive2::State::Restore, kelvor::Archive2::Text,
                             kelvor::Archive2::Save);
    ArchiveHeader header("SAVE", true, false);
    try {
        archive.init();
        kelvor::GenericSaveFileHeader::restoreHeader(archive, "SAVE", &header);
    } catch (const std::exception& e) {
        throw notASaveFileError(e);
    }
    kelvor::IInputRecord::FileDataSet stored;
    kelvor::InputRecord::readStored(archive, &stored, lines);
    if (files)
        *files = stored;
    return true;
}

// ---- The commands ----

void Kernel::saveCommand(Parse& parse)
{
    const QString file = parse.toFilename("sav", false);
    const bool readOnly = parse.isKeyword("readonly") == kelvor::IParse::rcOK;
    const bool compressWord = parse.isKeyword("compress") == kelvor::IParse::rcOK;
    const bool noCompress = parse.isKeyword("nocompress") == kelvor::IParse::rcOK;
    // Without either word an existing file keeps its own state and a new file follows the
    // global default.
    bool compress = compressWord;
    if (!compressWord && !noCompress) {
        const QFileInfo existing(file);
        compress = existing.exists()
                       ? FileCompressor::isCompressed(existing.absoluteFilePath())
                       : Globals::instance() && Globals::instance()->getCompressFiles();
    }
    if (saveStateUnrepeatable()) {
        if (term_) {
            term_->warning(5, "{}", unrepeatableText);
            if (interactiveSource())
                term_->promptNotice(QString::fromUtf8(unrepeatableText));
        }
    }
    const bool text = parse.isKeyword("text") == kelvor::IParse::rcOK;
    if (saveReadOnly(readOnly) && text)
        throw Exception("Cannot save a read-only file in text mode!");
    if (text && compress)
        throw Exception("Cannot compress save file in text mode!");
    // A word left over is an error before anything is written, not after.
    if (parse.isToken())
        parse.checkError(kelvor::IParse::rcExtra);
    save(*term_, file.toStdString(), Normal, readOnly, text, compress);
    if (!newAllowed())
        return;
    const QString absolute = QFileInfo(file).absoluteFilePath();
    QString command = QStringLiteral("model restore ") + saveFileQuoted(saveFileRelative(absolute));
    if (readOnly)
        command += QStringLiteral(" readonly");
    QStringList more;
    const QString state =
        parse.getStack() ? parse.getStack()->getCurrentStateCommand(&more) : QString();
    if (!state.isEmpty())
        command += QLatin1Char(' ') + state;
    setRestorePoint(new SaveFileRestoreObject(command, saveFileInfos(absolute, more)));
}

void Kernel::restoreCommand(Parse& parse)
{
    if (!newAllowed())
        throw Exception("You cannot RESTORE a model from this input source (Probably a TAVI "
                        "command/end_command).");
    const QString file = parse.toFilename("sav b3sav b2sav j3sav j2sav", true);
    quon_ = parse.isKeyword("-quon^") == kelvor::IParse::rcOK;
    const bool quiet = parse.isKeyword("quiet") == kelvor::IParse::rcOK;
    const bool call = parse.isKeyword("call") == kelvor::IParse::rcOK;
    if (!call && parse.isToken())
        parse.checkError(kelvor::IParse::rcExtra);
    if (parse.getStack() && Command::checkModel(*parse.getStack()))
        return;
    restore(*term_, file.toStdString(), quiet ? Quiet : Normal);
    if (call) {
        // The rest of the line is the program's call command, read by its own row.
        parse.decrement();
        programCommand(parse);
    }
    if (saveStateUnrepeatable() && term_) {
        term_->warning(5, "{}", unrepeatableText);
        if (interactiveSource())
            term_->promptNotice(QString::fromUtf8(unrepeatableText));
    }
    const QString absolute = QFileInfo(file).absoluteFilePath();
    QString command = QStringLiteral("model restore ") + saveFileQuoted(saveFileRelative(absolute));
    if (quon_)
        command += QStringLiteral(" -quon");
    if (quiet)
        command += QStringLiteral(" quiet");
    QStringList more;
    InputStack* stack = parse.getStack();
    const QString state = stack ? stack->getCurrentStateCommand(&more) : QString();
    if (!state.isEmpty())
        command += QLatin1Char(' ') + state;
    kelvor::InputLine line(command, QStringLiteral("Automatically generated on RESTORE"), 1, true,
                           false);
    line.newAllowed_ = true;
    line.safeInterruptAllowed_ = true;
    line.undone_ = false;
    addInput(line, false);
    if (stack)
        for (const QString& f : stack->allFiles())
            record().addFile(f, QStringLiteral("data"));
    setRestorePoint(new SaveFileRestoreObject(command, saveFileInfos(absolute, more)));
}

// ---- Disk space ----

uint64_t Kernel::freeDiskSpace(const QString& folder) const
{
    return kelvor::system::getFreeDiskSpace(folder.toStdString());
}

uint64_t Kernel::processMemory() const
{
    return kelvor::system::getProcessMemory();
}

uint64_t Kernel::checkDiskSpace(const QDir& dir, bool text, const uint64_t& add, bool results,
                                Terminal& term)
{
    const QString folder = dir.absolutePath();
    uint64_t available = freeDiskSpace(folder) + add;
    const uint64_t memory = processMemory();
    if (available > memory)
        return memory * 6 / 10;
    const uint64_t required = results ? getResultsFileSize(text) : getSaveFileSize(text);
    while (available < required) {
        const QString message =
            QStringLiteral("Insufficient disk space (%1 required, %2 available) on system "
                           "hosting dir %3.")
                .arg(kelvor::toBytes(required), kelvor::toBytes(available), folder);
        const uint32_t answer =
            term.prompt(message, QStringLiteral("Retry,Abort,Skip"), QStringLiteral("ras"), 1, 2);
        if (answer == 3)
            return std::numeric_limits<uint64_t>::max();
        if (answer == 2)
            throw Exception(IString(message));
        available = add + freeDiskSpace(folder);
    }
    return required;
}

uint64_t Kernel::getSaveFileSize(bool text) const
{
    utility::StreamCount count;
    const_cast<Kernel*>(this)->save(count, false, text);
    return count.count();
}

} // namespace kelvorxd
