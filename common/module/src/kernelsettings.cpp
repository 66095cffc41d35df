// The kernel settings: values with change signals, the log file, the persistent titles and the
// "Settings" block.
#include "module/src/kernelsettings.h"

#include "module/src/changenotify.h"
#include "shared/src/archive.h"
#include "shared/src/settings.h"

#include <cmath>

namespace kelvorxd {

// Keeps the kernel's run settings, mirrors the two customer titles in the persistent store, owns
// the log file and writes and reads the "Settings" block. Setters pass a field, its new value and
// its signal to changeAndNotify. Values from the store or an archive come in through these same
// setters, so their limits and signals apply there too. Whether log_ is null is the one record of
// the log being open, and openLog needs a name from setLogFileName first.
Settings* Settings::global_ = nullptr;

namespace {

// Loading and storing the titles must use the same group, or titles stored earlier are not found.
const char* const persistentGroup = "kernel";

} // namespace

Settings::Settings()
{
    global_ = this;
}

Settings::~Settings()
{
    // Closing comes first so that listeners to logChanged(false) can still reach this object
    // through instance().
    closeLog();
    // A Settings built later has taken over global_, and its pointer must survive the end of this
    // one.
    if (global_ == this)
        global_ = nullptr;
}

void Settings::loadPersistant()
{
    const shared::Settings store(persistentGroup);
    setCustomerTitle1(QString::fromStdString(store.readString("Customer Title 1", "")));
    setCustomerTitle2(QString::fromStdString(store.readString("Customer Title 2", "")));
}

void Settings::setSafeConversion(bool on)
{
    changeAndNotify(safeConversion_, on, safeConversionChanged);
}

void Settings::setUnrepeatable(bool on)
{
    changeAndNotify(unrepeatable_, on, unrepeatableChanged);
}

void Settings::setReadOnly(bool on)
{
    changeAndNotify(readOnly_, on, readOnlyChanged);
}

void Settings::setResultsState(bool on)
{
    changeAndNotify(resultsState_, on, resultsStateChanged);
}

void Settings::setJobTitle(const QString& title)
{
    changeAndNotify(jobTitle_, title, jobTitleChanged);
}

void Settings::setUpdateInterval(uint32_t cycles)
{
    changeAndNotify(updateInterval_, cycles == 0 ? 1u : cycles, updateIntervalChanged);
}

void Settings::setCustomerTitle1(const QString& title)
{
    // An unchanged title costs no write to the store. This also covers loading a missing title,
    // which reads as "" and equals the initial value.
    if (title == customerTitle1_)
        return;
    shared::Settings(persistentGroup).storeString("Customer Title 1", title.toStdString());
    changeAndNotify(customerTitle1_, title, customerTitle1Changed);
}

void Settings::setCustomerTitle2(const QString& title)
{
    if (title == customerTitle2_)
        return;
    shared::Settings(persistentGroup).storeString("Customer Title 2", title.toStdString());
    changeAndNotify(customerTitle2_, title, customerTitle2Changed);
}

void Settings::setEcho(bool on)
{
    changeAndNotify(echo_, on, echoChanged);
}

// With a log open, this moves logging to the new name. If the reopening fails, the new name stays,
// no log is open and logError() holds the reason. With no log open the name is taken unchecked and
// the answer is true.
bool Settings::setLogFileName(const QString& name, shared::IFile::OpenAction action)
{
    const bool wasOpen = getLog();
    if (wasOpen)
        closeLog();
    changeAndNotify(logFileName_, name, logFileNameChanged);
    return wasOpen ? openLog(action) : true;
}

void Settings::setAutoModelSave(bool on)
{
    changeAndNotify(autoModelSave_, on, autoModelSaveChanged);
}

void Settings::setAutoModelSaveInterval(double hours)
{
    // The finite test is needed for +infinity, which would pass hours > 0; NaN fails that
    // comparison anyway.
    changeAndNotify(autoModelSaveInterval_, std::isfinite(hours) && hours > 0.0 ? hours : 0.0,
           autoModelSaveIntervalChanged);
}

void Settings::setAutoModelSaveDirectory(const QString& directory)
{
    changeAndNotify(autoModelSaveDirectory_, directory, autoModelSaveDirectoryChanged);
}

bool Settings::openLog(shared::IFile::OpenAction action)
{
    // Since the old log goes first, a failed opening leaves no log open.
    closeLog();
    logError_.clear();
    if (logFileName_.isEmpty()) {
        logError_ = QStringLiteral("No log file name has been given.");
        return false;
    }
    // A FIFO would hold the engine in open until something reads it.
    if (shared::isSpecialFile(logFileName_)) {
        logError_ = QStringLiteral("Unable to open log file %1: File \"%1\" is not a regular "
                                   "file.")
                        .arg(logFileName_);
        return false;
    }
    auto file = std::make_unique<shared::FileWrite>(IString(logFileName_));
    // Any action but Truncate appends, so existing text is lost on explicit request only.
    const auto how =
        action == shared::IFile::Truncate ? shared::IFile::Truncate : shared::IFile::Append;
    if (!file->open(shared::IFile::Text, how)) {
        // Both arguments are filled in by one call, so a file name holding "%2" is not itself
        // substituted.
        logError_ = QStringLiteral("Unable to open log file %1: %2")
                        .arg(logFileName_, QString::fromStdString(file->error()));
        return false;
    }
    // The file is handed over after it has opened, so a non-null log_ means an open log.
    log_ = std::move(file);
    logChanged(true);
    return true;
}

void Settings::closeLog()
{
    if (!log_)
        return;
    log_->close();
    // Reset before the signal, so that listeners find getLog() false.
    log_.reset();
    logChanged(false);
}

// The reference to an open log ends with closeLog, so fetch it anew instead of keeping it.
shared::Stream& Settings::getLogStream()
{
    if (log_)
        return *log_;
    return nullStream_;
}

void Settings::logLine(const char* prefix, const IString& message)
{
    if (!log_)
        return;
    shared::Stream& s = *log_;
    s.writeChar(prefix);
    s << message;
    s.endl();
    s.flush();
}

void Settings::save(kelvor::Archive2& archive) const
{
    // The names here must match the labels in restore.
    archive.save("SafeConversion", safeConversion_);
    archive.save("Unrepeatable", unrepeatable_);
    archive.save("JobTitle", jobTitle_);
    archive.save("UpdateInterval", updateInterval_);
    archive.save("AutoSave", autoModelSave_);
    archive.save("AutoSaveInterval", autoModelSaveInterval_);
    archive.save("AutoSaveDirectory", autoModelSaveDirectory_);
    // Read-only belongs to a model state, not to a project.
    if (archive.target() != kelvor::Archive2::Project)
        archive.save("ReadOnly", readOnly_);
}

bool Settings::restore(kelvor::Archive2& archive, uint64_t label)
{
    using kelvor::Label;
    switch (label) {
    case Label("SafeConversion").encode_: {
        // Starting from the current value means that a restore which leaves v untouched changes
        // nothing.
        bool v = safeConversion_;
        const bool ok = archive.restore(v);
        setSafeConversion(v);
        return ok;
    }
    case Label("Unrepeatable").encode_: {
        bool v = unrepeatable_;
        const bool ok = archive.restore(v);
        setUnrepeatable(v);
        return ok;
    }
    case Label("JobTitle").encode_: {
        QString v = jobTitle_;
        const bool ok = archive.restore(v);
        setJobTitle(v);
        return ok;
    }
    case Label("UpdateInterval").encode_: {
        uint32_t v = updateInterval_;
        const bool ok = archive.restore(v);
        // The setter's limit holds for archives too: a stored 0 becomes 1.
        setUpdateInterval(v);
        return ok;
    }
    case Label("AutoSave").encode_: {
        bool v = autoModelSave_;
        const bool ok = archive.restore(v);
        setAutoModelSave(v);
        return ok;
    }
    case Label("AutoSaveInterval").encode_: {
        double v = autoModelSaveInterval_;
        const bool ok = archive.restore(v);
        setAutoModelSaveInterval(v);
        return ok;
    }
    case Label("AutoSaveDirectory").encode_: {
        QString v = autoModelSaveDirectory_;
        const bool ok = archive.restore(v);
        setAutoModelSaveDirectory(v);
        return ok;
    }
    case Label("ReadOnly").encode_: {
        bool v = readOnly_;
        // The value is read even for a project, where it is then not applied.
        const bool ok = archive.restore(v);
        if (archive.target() != kelvor::Archive2::Project)
            setReadOnly(v);
        return ok;
    }
    default: return false;
    }
}

} // namespace kelvorxd
