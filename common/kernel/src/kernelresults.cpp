// Results files: the stream-level writer and reader, the file-level export and import, the
// "model results" command and its listing, the results state the program reads, the
// automatic results files and the automatic model saves written while the model cycles, and
// the kernel's file-list compression for the program. The layout is documented in
// docs/kernel-blocks.md.
#include "kernel/src/filecompressor.h"
#include "kernel/src/kernel.h"
#include "kernel/src/kernelsave.h"
#include "kernel/src/fheader.h"
#include "module/src/archiveheader.h"
#include "module/src/commandlist.h"
#include "module/src/globals.h"
#include "module/src/ident.h"
#include "module/src/kernelsettings.h"
#include "module/src/noticemanager.h"
#include "module/src/parse.h"
#include "module/src/process.h"
#include "module/src/progress.h"
#include "module/src/streamprogressterminal.h"
#include "module/src/terminal.h"
#include "tavi/src/globalruntime.h"
#include "tavi/src/main.h"
#include "tavi/src/parameter.h"
#include "tavi/src/symbol.h"

#include "shared/src/archive.h"
#include "shared/src/file.h"
#include "utility/src/streamcount.h"
#include "utility/src/textstream.h"
#include "utility/src/thing.h"

#include "utility/src/interruptexception.h"

#include "base/src/baseexception.h"
#include "base/src/build.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <chrono>
#include <ctime>
#include <cmath>
#include <limits>
#include <memory>

namespace kelvorxd {

namespace {

using kelvor::IParse;

QString engineName()
{
    const Ident* ident = Ident::instance();
    return ident ? ident->getName() : QString();
}

// The automatic-results name for an index: zeros are only ever added on the left.
QString resultsName(const QString& prefix, long long index)
{
    return (prefix.isEmpty() ? engineName() : prefix) +
           QStringLiteral("%1").arg(index, 4, 10, QLatin1Char('0')) + QStringLiteral(".result");
}

// The shortest decimal text that reads back as the same double.
QString shortest(double value)
{
    char buffer[64];
    const auto r = std::to_chars(buffer, buffer + sizeof(buffer), value);
    return QString::fromLatin1(buffer, int(r.ptr - buffer));
}

bool compressedDefault()
{
    const Globals* globals = Globals::instance();
    return globals && globals->getCompressFiles();
}

// Equal within a tolerance scaled by the magnitude of the values.
bool withinTolerance(double a, double b, double scale, double factor)
{
    const double tol =
        factor * std::numeric_limits<double>::epsilon() * std::max(std::abs(scale), 1.0);
    return std::abs(a - b) <= tol;
}

// Gives the scripting runtime's keep-state flag for the time of an import, and clears it
// again afterwards, also when the import fails.
class StayOnImport {
public:
    explicit StayOnImport(bool stay)
    {
        if (tavi::Main* main = tavi::Main::global_)
            main->stayOnResultsImport(stay);
    }
    ~StayOnImport()
    {
        if (tavi::Main* main = tavi::Main::global_)
            main->stayOnResultsImport(false);
    }
    StayOnImport(const StayOnImport&) = delete;
    StayOnImport& operator=(const StayOnImport&) = delete;
};

// Removes a temporary folder with its contents when the scope ends.
class TemporaryFolder {
public:
    explicit TemporaryFolder(QString path = QString()) : path_(std::move(path)) {}
    ~TemporaryFolder()
    {
        if (!path_.isEmpty())
            QDir(path_).removeRecursively();
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    void set(const QString& path) { path_ = path; }

private:
    QString path_;
};

// The folder of a file as the compressor made it beside the compressed one.
QString folderOf(const QString& file)
{
    return QFileInfo(file).absolutePath();
}

constexpr std::string_view resultsTable =
    "export,import,list,interval,prefix,index,warn,map,clear-map";

// The end of a results keyword's words: the command goes on with its next keyword; any other
// word is the extra-word error, raised before the keyword changes anything.
void requireResultsKeywordOrEnd(const Parse& parse)
{
    if (!parse.isToken())
        return;
    const std::unique_ptr<IParse::IMark> next(parse.createMark());
    if (parse.isKeyword(resultsTable, nullptr, next.get()) != IParse::rcOK)
        parse.checkError(IParse::rcExtra);
}

} // namespace

int64_t Kernel::monotonicMs()
{
    // The coarse clock (a few ms resolution, far below the interval's 1 s minimum) is read
    // without a system call: the check runs after every step.
    timespec ts{};
    if (clock_gettime(CLOCK_MONOTONIC_COARSE, &ts) != 0)
        clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// ---- The stream-level writer and reader ----

void Kernel::resultExport(shared::Stream& stream, bool text)
{
    kelvor::Archive2 archive(stream, kelvor::Archive2::State::Save, kelvor::Archive2::Text,
                             kelvor::Archive2::Results);
    saveModelHeader(archive, resultsFileHeader(text));
    archive.setMode(text ? kelvor::Archive2::Text : kelvor::Archive2::Binary);
    archive.saveObj("Kernel", *this);
    archive.cleanup();
}

StringList Kernel::resultImport(shared::Stream& stream, shared::Stream* out)
{
    verifyModelFile(stream, "RESULTS");
    kelvor::Archive2 archive(stream, kelvor::Archive2::State::Restore, kelvor::Archive2::Text,
                             kelvor::Archive2::Results);
    ArchiveHeader header("RESULTS", true, true);
    // A refused header touches nothing: the model keeps its state and its changed flag.
    restoreModelHeader(archive, "RESULTS", header);
    checkModelEngine("RESULTS", header, stream);
    if (out)
        header.output(*out);
    bool reset = false;
    try {
        resetModel(out == nullptr);
        reset = true;
        kelvor::Thing::setMapped(false);
        Settings* settings = Settings::instance();
        if (settings)
            settings->setJobTitle(header.jobTitle());
        // The kernel's block restores the settings: the results flag goes on after it.
        restoreModelBody(archive, header, [settings] {
            if (settings)
                settings->setResultsState(true);
        });
    } catch (...) {
        try {
            archive.cleanup();
        } catch (...) {
        }
        kelvor::Thing::setMapped(true);
        // Only a model that the import reset counts as unchanged.
        if (reset)
            clearModelChanged();
        throw;
    }
    clearModelChanged();
    if (NoticeManager* notices = NoticeManager::global_) {
        notices->tagAll();
        notices->notify();
    }
    return archive.warnings();
}

ArchiveHeader Kernel::resultsFileHeader(bool text) const
{
    return ArchiveHeader("RESULTS", text, true);
}

uint64_t Kernel::getResultsFileSize(bool text) const
{
    utility::StreamCount count;
    const_cast<Kernel*>(this)->resultExport(count, text);
    return count.count();
}

// ---- Files ----

bool Kernel::resultExport(Terminal& term, const std::string& name, bool text, bool compress)
{
    const QFileInfo info(QString::fromStdString(name));
    // A FIFO or a device under the name is refused, never replaced by a file.
    shared::requireRegularFile(info.absoluteFilePath());
    // The terminal's checks (a folder, a protected file or folder) without its own overwrite
    // question: the export asks its own, once for all further collisions.
    if (term.checkFileWrite(info, shared::IFile::Append) == shared::IFile::NotSpecified)
        return false;
    if (info.exists()) {
        if (resultsAskToOverwrite_ && interactiveSource()) {
            const uint32_t answer = term.prompt(
                QStringLiteral(
                    "File exists! Overwrite this file and all further result files colliding "
                    "names?"),
                QStringLiteral("Yes,No"), QStringLiteral("yn"), 1, 2);
            if (answer == 2)
                return false;
            resultsAskToOverwrite_ = false;
        }
    }
    const QString path = info.absoluteFilePath();
    // Written beside the old file, which stays until the rename: nothing is freed before.
    const uint64_t count = checkDiskSpace(info.absoluteDir(), text, 0, true, term);
    if (count == std::numeric_limits<uint64_t>::max()) {
        term.information("Results file not exported to file {}.", path);
        return false;
    }
    {
        // Written beside the target and moved over it only when complete, so that a failed
        // export leaves the previous file as it was.
        shared::FileWriteErr file{IString(path)};
        file.setTemporary(true);
        file.open(shared::File::Binary, shared::File::Truncate);
        {
            module::StreamProgressTerminal stream(
                &file, count, term, build("Export results file {}... please wait ", name));
            resultExport(stream, text);
        }
        file.close();
    }
    term.information("Results file exported to file {}.", path);
    if (compress) {
        term.information("Compressing File {}", path);
        Progress report(term, QStringLiteral("Compressing File %1").arg(path));
        FileCompressor compressor;
        compressor.progress.connect(&report, &Progress::setProgress);
        compressor.compressFile(path);
    }
    exportResultFile(path);
    return true;
}

void Kernel::resultImport(Terminal& term, const std::string& name)
{
    const QString given = QFileInfo(QString::fromStdString(name)).absoluteFilePath();
    QString path = given;
    TemporaryFolder temporary;
    if (FileCompressor::isCompressed(given)) {
        term.information("Decompressing File {}", QString::fromStdString(name));
        Progress report(term, QStringLiteral("Decompressing File %1... please wait ")
                                  .arg(QString::fromStdString(name)));
        FileCompressor compressor;
        compressor.progress.connect(&report, &Progress::setProgress);
        path = compressor.expandForReading(given);
        temporary.set(folderOf(path));
    }
    {
        shared::FileReadErr file{IString(path)};
        file.open(shared::File::Binary);
        module::StreamProgressTerminal stream(
            &file, 2 * file.size(), term, build("Importing results file {}... please wait ", path),
            true);
        const StringList warnings = resultImport(stream, &term);
        for (const std::string& w : warnings)
            term.information("{}", w);
        stream.finish();
    }
    importResultFile(given);
}

// ---- The command ----

void Kernel::resultsCommand(Parse& parse)
{
    uint32_t index = 0;
    while (parse.isKeyword(resultsTable, &index) == IParse::rcOK) {
        switch (index) {
        case 1:
            resultsExportKeyword(parse);
            break;
        case 2:
            resultsImportKeyword(parse);
            return;
        case 3:
            resultList(*parse.getTerm());
            break;
        case 4:
            resultsIntervalCommand(parse);
            break;
        case 5:
            resultsIntervalPrefix_ = parse.toString();
            break;
        case 6:
            resultsIntervalIndex_ = parse.toUInt(nullptr, 1);
            break;
        case 7:
            resultsAskToOverwrite_ = parse.toBool();
            break;
        case 8:
            resultsMapKeyword(parse);
            break;
        case 9:
            resultsRecordings_.clear();
            break;
        default:
            return;
        }
    }
}

void Kernel::resultsExportKeyword(Parse& parse)
{
    const QString file = parse.toFilename("result", false);
    bool text = false;
    bool compress = false;
    bool chosen = false;
    uint32_t option = 0;
    while (parse.isKeyword("text,compress,nocompress", &option) == IParse::rcOK) {
        if (option == 1)
            text = true;
        else if (option == 2)
            compress = chosen = true;
        else
            chosen = true;
    }
    if (!chosen) {
        const QFileInfo info(file);
        compress = info.exists() ? FileCompressor::isCompressed(info.absoluteFilePath())
                                 : compressedDefault();
    }
    const Settings* settings = Settings::instance();
    if (text && settings && settings->getReadOnly())
        throw Exception("Cannot export a read only state in text mode.");
    resultExport(*parse.getTerm(), file.toStdString(), text, compress);
}

void Kernel::resultsImportKeyword(Parse& parse)
{
    int number = 0;
    if (parse.isInt(&number) == IParse::rcOK) {
        const QString file = resultsName(resultsIntervalPrefix_, number);
        const bool skip = parse.isKeyword("skip-tavi") == IParse::rcOK;
        StayOnImport stay(skip);
        resultImport(*parse.getTerm(), file.toStdString());
        parse.getTerm()->information("The results file {} has been imported.", file);
        return;
    }
    const QString file = parse.toFilename("result b3result b2result j3result j2result", false);
    bool skip = parse.isKeyword("skip-tavi") == IParse::rcOK;
    if (!newAllowed() && !skip) {
        parse.warning(5, "Importing a results file while TAVI is exectuting.  SKIP-TAVI has "
                         "automatically been set to true.");
        skip = true;
    }
    StayOnImport stay(skip);
    resultImport(*parse.getTerm(), file.toStdString());
}

void Kernel::resultsMapKeyword(Parse& parse)
{
    tavi::Main* main = tavi::Main::global_;
    tavi::GlobalRuntime* runtime = main ? main->globalRuntime() : nullptr;
    if (!runtime)
        throw Exception("Could not create the map symbol.");
    QString name = parse.toString();
    if (name.startsWith(QLatin1Char('@')) && !autoTestMode())
        name.remove(0, 1);
    tavi::Symbol* symbol = runtime->findSymbol(IString(name));
    if (!symbol)
        symbol = runtime->createSymbol(IString(name), IStringList());
    if (!symbol)
        throw Exception("Could not create the map symbol.");
    tavi::Map map;
    for (auto it = resultsRecordings_.cbegin(); it != resultsRecordings_.cend(); ++it)
        map.set(tavi::Parameter(it.key()), tavi::Parameter(IString(it.value())), true);
    tavi::Symbol::modified_ = true;
    symbol->value() = tavi::Parameter(map);
}

// ---- The listing and the state for the program ----

namespace {

Command::ResultsList allResultsRows()
{
    Command::ResultsList rows;
    if (const CommandList* commands = CommandList::global_) {
        for (const Command* command : *commands) {
            Command::ResultsList more = command->resultsStatus();
            rows.insert(rows.end(), more.begin(), more.end());
        }
    }
    return rows;
}

} // namespace

void Kernel::resultList(Terminal& term) const
{
    const Command::ResultsList rows = allResultsRows();
    int d = 19;
    int c = 0;
    for (const Command::ResultsEntry& row : rows) {
        d = std::max(d, int(QString(row.name_).toUtf8().size()));
        c = std::max(c, int(QString(row.command_).toUtf8().size()));
    }
    kelvor::Pagination page(term, "Results");
    term.setRecordHeader(true);
    {
        FHeader header(term);
        header.add(QStringLiteral("Name"), d + 1)
            .add(QStringLiteral("Status"), 6)
            .add(QStringLiteral("Command"), c);
    }
    term.setRecordHeader(false);
    for (const Command::ResultsEntry& row : rows) {
        const QString command = QString(row.command_);
        term << " " << kelvor::fw(QString(row.name_), -d) << " "
             << kelvor::fw(QString(row.state_ ? "on" : "off"), -6) << " "
             << (c ? kelvor::fw(command, -c) : command.toStdString()) << " \n";
    }
    term << " " << std::string(size_t(d), '-') << " " << std::string(6, '-') << " "
         << std::string(size_t(c), '-') << " \n";
    term << " " << kelvor::fw(QStringLiteral("Auto Results Active"), -d) << " "
         << kelvor::fw(QString(resultsIntervalOn_ ? "on" : "off"), -6) << "\n";
    const QString prefix = resultsIntervalPrefix_.isEmpty() ? engineName() : resultsIntervalPrefix_;
    term << " " << kelvor::fw(QStringLiteral("Results File Prefix"), -d) << "        "
         << (c ? kelvor::fw(prefix, -c) : prefix.toStdString()) << "\n";
    term << " " << kelvor::fw(QStringLiteral("Results File Index"), -d)
         << kelvor::fw(QString::number(resultsIntervalIndex_), -6) << "\n";
    QString every;
    if (resultsIntervalClock_)
        every = QStringLiteral("%1 seconds -- %2 minutes -- %3 hours.")
                    .arg(resultsIntervalClock_)
                    .arg(shortest(double(resultsIntervalClock_) / 60.0),
                         shortest(double(resultsIntervalClock_) / 3600.0));
    else if (resultsIntervalProcess_)
        every = QStringLiteral("%1 units of %2 time.")
                    .arg(shortest(resultsIntervalTime_), resultsIntervalProcess_->getName());
    else
        every = QStringLiteral("%1 steps.").arg(resultsIntervalStep_);
    term << " " << kelvor::fw(QStringLiteral("Auto Results Every"), -d) << "        " << every
         << "\n";
}

std::vector<kelvor::IKernel::ResultsDesc> Kernel::getResultsState() const
{
    std::vector<ResultsDesc> out;
    for (const Command::ResultsEntry& row : allResultsRows()) {
        ResultsDesc desc;
        desc.name_ = QString(row.name_);
        desc.command_ = QString(row.command_);
        desc.state_ = row.state_;
        desc.category_ = QString(row.category_);
        out.push_back(desc);
    }
    return out;
}

// ---- The results interval ----

QString Kernel::resultsFileName() const
{
    return resultsName(resultsIntervalPrefix_, resultsIntervalIndex_);
}

QString Kernel::getResultsIntervalProcess() const
{
    return resultsIntervalProcess_ ? resultsIntervalProcess_->getName() : QString();
}

void Kernel::resultsIntervalCommand(Parse& parse)
{
    const bool wasOn = resultsIntervalOn_;
    const Globals* globals = Globals::instance();
    const uint64_t step = globals ? globals->superCycles() : 0;
    uint32_t form = 0;
    if (parse.isKeyword("active,clock,step", &form) == IParse::rcOK) {
        if (form == 1) {
            const bool on = parse.toBool();
            requireResultsKeywordOrEnd(parse);
            if (on && !resultsIntervalOn_) {
                resultsIntervalLast_ = 0;
                resultsIntervalBaseClock_ = resultsIntervalLastClock_ = monotonicMs();
                if (resultsIntervalProcess_)
                    resultsIntervalBaseTime_ = resultsIntervalProcess_->totalTime();
                resultsIntervalBaseStep_ = step;
                resultsIntervalAccumulatedTime_ = 0;
            }
            resultsIntervalOn_ = on;
        } else if (form == 2) {
            // The interval is at least one second and at most what 32 bits hold; a negative
            // one or one beyond that (in the unit that follows it) is the parser's range error.
            const std::unique_ptr<IParse::IMark> number(parse.createMark());
            parse.toDouble(nullptr, 0.0, DBL_MAX);
            const uint32_t unit = parse.toKeyword("hours,minutes,seconds");
            constexpr uint32_t most = std::numeric_limits<uint32_t>::max();
            const uint32_t perUnit = unit == 1 ? 3600 : unit == 2 ? 60 : 1;
            const double value = parse.toDouble(number.get(), 0.0, double(most / perUnit));
            requireResultsKeywordOrEnd(parse);
            const double seconds = value * perUnit;
            resultsIntervalClock_ =
                uint64_t(std::min(std::round(std::max(seconds, 1.0)), double(most)));
            resultsIntervalTime_ = 0.0;
            resultsIntervalStep_ = 0;
            resultsIntervalOn_ = true;
            resultsIntervalLast_ = 0;
            resultsIntervalBaseClock_ = resultsIntervalLastClock_ = monotonicMs();
            resultsIntervalAccumulatedTime_ = 0;
        } else {
            const uint64_t n = parse.toULong(nullptr, 1);
            requireResultsKeywordOrEnd(parse);
            resultsIntervalStep_ = n;
            resultsIntervalTime_ = 0.0;
            resultsIntervalOn_ = true;
            resultsIntervalProcess_ = nullptr;
            resultsIntervalClock_ = 0;
            resultsIntervalLast_ = 0;
            resultsIntervalBaseStep_ = step;
        }
    } else {
        const ProcessList* processes = ProcessList::instance();
        Process* process = processes ? processes->findProcess(parse) : nullptr;
        if (!process)
            parse.checkError(IParse::rcBad);
        // The interval is read before anything changes.
        const double time = parse.toDouble();
        requireResultsKeywordOrEnd(parse);
        resultsIntervalProcess_ = process;
        resultsIntervalTime_ = time;
        resultsIntervalStep_ = 0;
        resultsIntervalOn_ = true;
        resultsIntervalClock_ = 0;
        resultsIntervalLast_ = 0;
        resultsIntervalBaseTime_ = process->totalTime();
    }
    if (!wasOn)
        setModelChanged();
    resultsIntervalInfo(*parse.getTerm());
}

void Kernel::resultsIntervalInfo(Terminal& term) const
{
    if (!resultsIntervalOn_)
        term.information("Automatic creation results files is OFF.");
    else if (resultsIntervalClock_)
        term.information("A results file will be generated every {} seconds starting with file {}.",
                         resultsIntervalClock_, resultsFileName());
    else if (resultsIntervalProcess_)
        term.information(
            "A results file will be generated every {} units of {} time starting with file {}.",
            resultsIntervalTime_, resultsIntervalProcess_->getName(), resultsFileName());
    else
        term.information("A results file will be generated every {} steps starting with file {}.",
                         resultsIntervalStep_, resultsFileName());
}

void Kernel::resultsIntervalInit()
{
    if (!resultsIntervalOn_ || !resultsIntervalClock_)
        return;
    const int64_t now = monotonicMs();
    resultsIntervalAccumulatedTime_ +=
        uint64_t(std::max<int64_t>(0, resultsIntervalLastClock_ - resultsIntervalBaseClock_));
    resultsIntervalBaseClock_ = now;
    resultsIntervalLastClock_ = now;
}

void Kernel::checkResultsInterval()
{
    if (!resultsIntervalOn_ || !term_)
        return;
    const Globals* globals = Globals::instance();
    const uint64_t step = globals ? globals->superCycles() : 0;
    uint64_t k = resultsIntervalLast_;
    double key = double(step);
    if (resultsIntervalClock_) {
        resultsIntervalLastClock_ = monotonicMs();
        const uint64_t elapsed =
            uint64_t(std::max<int64_t>(0, resultsIntervalLastClock_ - resultsIntervalBaseClock_)) +
            resultsIntervalAccumulatedTime_;
        k = (elapsed / 1000) / resultsIntervalClock_;
    } else if (resultsIntervalProcess_) {
        const double t = resultsIntervalProcess_->totalTime();
        if (withinTolerance(t, resultsIntervalBaseTime_, t, 1000.0) ||
            t >= resultsIntervalBaseTime_) {
            key = t;
            resultsIntervalBaseTime_ += resultsIntervalTime_;
            k = resultsIntervalLast_ + 1;
        }
    } else if (resultsIntervalStep_) {
        k = (step - std::min(step, resultsIntervalBaseStep_)) / resultsIntervalStep_;
    }
    if (k == resultsIntervalLast_)
        return;
    resultsIntervalLast_ = k;
    const QString file = resultsFileName();
    // Recorded only once the file is written, so that the map names no file that does not
    // exist and the next file does not take the same name under another key.
    if (!resultExport(*term_, file.toStdString(), false, compressedDefault()))
        return;
    resultsRecordings_[key] = file;
    ++resultsIntervalIndex_;
}

// ---- The automatic model save ----

namespace {

// Nanoseconds of a monotonic clock: fine enough that every step takes time on it.
int64_t monotonicNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

void Kernel::restartAutoModelSave()
{
    autoSaveAccumulated_ = 0;
    autoSaveBase_ = getInCycle() && autoSaveBase_ >= 0 ? monotonicNs() : -1;
    autoSaveLast_ = autoSaveBase_;
}

void Kernel::autoModelSaveInit()
{
    autoSaveWarned_ = false;
    // The time the previous run counted, up to its last step.
    if (autoSaveBase_ >= 0)
        autoSaveAccumulated_ += std::max<int64_t>(0, autoSaveLast_ - autoSaveBase_);
    autoSaveBase_ = -1;
    autoSaveIntervalNs_ = 0;
    const Settings* settings = Settings::instance();
    if (!settings || !settings->getAutoModelSave()) {
        autoSaveAccumulated_ = 0;
        return;
    }
    const double hours = settings->getAutoModelSaveInterval();
    if (!(hours > 0.0)) {
        autoSaveAccumulated_ = 0;
        if (term_)
            term_->warning(5, "Automatic model save is active with an interval of 0 hours: no "
                              "model state is saved.");
        return;
    }
    // At least a nanosecond; the interval is at most 24 hours.
    autoSaveIntervalNs_ = std::max<int64_t>(1, int64_t(std::min(hours, 24.0) * 3.6e12));
    autoSaveFolder_ = settings->getAutoModelSaveDirectory();
    autoSaveBase_ = autoSaveLast_ = monotonicNs();
}

void Kernel::checkAutoModelSave()
{
    if (autoSaveIntervalNs_ == 0)
        return;
    autoSaveLast_ = monotonicNs();
    if (autoSaveAccumulated_ + (autoSaveLast_ - autoSaveBase_) < autoSaveIntervalNs_)
        return;
    autoModelSave();
    // The next interval starts when this save has ended, whether it was written or not.
    autoSaveAccumulated_ = 0;
    autoSaveBase_ = autoSaveLast_ = monotonicNs();
}

void Kernel::autoModelSave()
{
    if (!term_)
        return;
    const Globals* globals = Globals::instance();
    const uint64_t step = globals ? globals->totalCycles() : 0;
    const QDir folder(autoSaveFolder_.isEmpty() ? QDir::currentPath() : autoSaveFolder_);
    // A name no file has, so that no save (the user's, or one of an earlier run that reached
    // the same step) is overwritten.
    const QString stem = QStringLiteral("%1_auto_%2").arg(engineName()).arg(step);
    QString path = folder.absoluteFilePath(stem + QStringLiteral(".sav"));
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = folder.absoluteFilePath(QStringLiteral("%1_%2.sav").arg(stem).arg(n));
    // Not the user's save: the model keeps its changed flag and its save-file name.
    const bool changed = modelChanged();
    bool failed = false;
    QString why;
    try {
        save(*term_, path.toStdString(), Hidden, false, false, compressedDefault());
    } catch (const kelvor::InterruptException&) {
        if (changed)
            setModelChanged();
        throw;
    } catch (const QuitException&) {
        throw;
    } catch (const std::exception& e) {
        failed = true;
        why = QString::fromUtf8(e.what());
    }
    if (changed)
        setModelChanged();
    if (failed) {
        if (!autoSaveWarned_)
            term_->warning(5, "Automatic model save to file {} failed: {}", path, why);
        autoSaveWarned_ = true;
        return;
    }
    // A save skipped at the disk-space question wrote nothing.
    if (QFileInfo::exists(path))
        term_->information("Model state automatically saved to file {}.", path);
}

// ---- Compression of file lists for the program ----

bool Kernel::fileIsCompressed(const QString& file)
{
    return FileCompressor::isCompressed(file);
}

void Kernel::compressFileList(const QStringList& files)
{
    FileCompressor compressor;
    compressor.progress.connect(compressingFileProgress);
    for (int i = 0; i < files.size(); ++i) {
        const QFileInfo info(files[i]);
        if (!info.exists() || !info.isFile())
            throw Exception("File {} does not exist", files[i]);
        compressingFileIndex(i);
        if (!FileCompressor::isCompressed(info.absoluteFilePath()))
            compressor.compressFile(info.absoluteFilePath());
    }
}

void Kernel::decompressFileList(const QStringList& files)
{
    FileCompressor compressor;
    compressor.progress.connect(compressingFileProgress);
    for (int i = 0; i < files.size(); ++i) {
        const QFileInfo info(files[i]);
        if (!info.exists() || !info.isFile())
            throw Exception("File {} does not exist", files[i]);
        compressingFileIndex(i);
        if (FileCompressor::isCompressed(info.absoluteFilePath()))
            compressor.decompressFileInPlace(info.absoluteFilePath());
    }
}

} // namespace kelvorxd
