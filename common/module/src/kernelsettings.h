// kelvorxd::Settings: the kernel settings (not the persistent-store handle shared::Settings).
// It holds the echo and log switches that the terminal consults, owns the log file, and keeps
// the model-state flags, titles and automatic-save values of ISettings. The "Settings" block of
// a save or project file holds the values that belong to the model.
#pragma once

#include "kernel/interface/isettings.h"

#include "shared/src/file.h"

#include <QtCore/QString>

#include <cstdint>
#include <memory>

namespace kelvor {
class Archive2;
}

namespace kelvorxd {

class Settings : public kelvor::ISettings {
public:
    // Becomes instance() while it lives.
    Settings();
    virtual ~Settings();
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    static Settings* global_;
    // Null while no kernel settings exist.
    static Settings* instance() { return global_; }

    // The persistent values (customer titles) from the settings store.
    void loadPersistant();

    bool getSafeConversion() const override { return safeConversion_; }
    void setSafeConversion(bool on) override;
    bool getUnrepeatable() const override { return unrepeatable_; }
    void setUnrepeatable(bool on) override;
    bool getReadOnly() const override { return readOnly_; }
    void setReadOnly(bool on) override;
    bool getResultsState() const override { return resultsState_; }
    void setResultsState(bool on) override;
    QString getJobTitle() const override { return jobTitle_; }
    void setJobTitle(const QString& title) override;
    uint32_t getUpdateInterval() const override { return updateInterval_; }
    // 0 is taken as 1.
    void setUpdateInterval(uint32_t cycles) override;
    QString getCustomerTitle1() const override { return customerTitle1_; }
    // Also stored in the settings store.
    void setCustomerTitle1(const QString& title) override;
    QString getCustomerTitle2() const override { return customerTitle2_; }
    void setCustomerTitle2(const QString& title) override;
    bool getEcho() const override { return echo_; }
    void setEcho(bool on) override;
    bool getLog() const override { return log_ != nullptr; }
    QString getLogFileName() const override { return logFileName_; }
    bool setLogFileName(const QString& name, shared::IFile::OpenAction action) override;
    bool getAutoModelSave() const override { return autoModelSave_; }
    void setAutoModelSave(bool on) override;
    double getAutoModelSaveInterval() const override { return autoModelSaveInterval_; }
    // Negative and non-finite values are taken as 0.
    void setAutoModelSaveInterval(double hours) override;
    QString getAutoModelSaveDirectory() const override { return autoModelSaveDirectory_; }
    void setAutoModelSaveDirectory(const QString& directory) override;

    // The log file. openLog opens the named file (NotSpecified appends; Truncate empties it) and
    // answers false, with the reason in logError(), when there is no name or it cannot be
    // opened; an open log is closed first. closeLog does nothing while no log is open.
    bool openLog(shared::IFile::OpenAction action);
    void closeLog();
    QString logError() const { return logError_; }
    // The open log file; a stream that writes nothing while none is open.
    shared::Stream& getLogStream();
    // Writes prefix, message and a line end to the open log and flushes it.
    void logLine(const char* prefix, const IString& message);

    // The "Settings" block: the values that belong to the model (safe conversion,
    // unrepeatable, job title, update interval, automatic save, and outside project records
    // the read-only flag). Labels not known are skipped; values missing from the block keep
    // their current value.
    void save(kelvor::Archive2& archive) const;
    bool restore(kelvor::Archive2& archive, uint64_t label);
    void remap(kelvor::Archive2&) {}

private:
    bool safeConversion_ = true;
    bool unrepeatable_ = false;
    bool readOnly_ = false;
    bool resultsState_ = false;
    QString jobTitle_;
    uint32_t updateInterval_ = 10;
    QString customerTitle1_;
    QString customerTitle2_;
    bool echo_ = true;
    QString logFileName_;
    QString logError_;
    std::unique_ptr<shared::FileWrite> log_;
    shared::Stream nullStream_{shared::IStream::Write};
    bool autoModelSave_ = false;
    double autoModelSaveInterval_ = 0.0;
    QString autoModelSaveDirectory_;
};

} // namespace kelvorxd
