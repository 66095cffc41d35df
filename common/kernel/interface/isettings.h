// ISettings: the kernel settings as the program reads and changes them: model-state flags,
// titles, the echo and log switches, the log file and the automatic model save. Each value has
// a getter, a setter and a change signal, emitted by the setter when the value changes.
#pragma once

#include "shared/src/signal.h"

#include "shared/src/file.h"

#include <QtCore/QString>

#include <cstdint>

namespace kelvor {

class ISettings {
public:
    // Numbers read from text convert with range checks.
    virtual bool getSafeConversion() const = 0;
    virtual void setSafeConversion(bool on) = 0;
    // The model state cannot be recreated from the input record.
    virtual bool getUnrepeatable() const = 0;
    virtual void setUnrepeatable(bool on) = 0;
    // Save files are written read-only.
    virtual bool getReadOnly() const = 0;
    virtual void setReadOnly(bool on) = 0;
    // The model state came from an imported results file.
    virtual bool getResultsState() const = 0;
    virtual void setResultsState(bool on) = 0;
    virtual QString getJobTitle() const = 0;
    virtual void setJobTitle(const QString& title) = 0;
    // Cycles between display updates, at least 1.
    virtual uint32_t getUpdateInterval() const = 0;
    virtual void setUpdateInterval(uint32_t cycles) = 0;
    virtual QString getCustomerTitle1() const = 0;
    virtual void setCustomerTitle1(const QString& title) = 0;
    virtual QString getCustomerTitle2() const = 0;
    virtual void setCustomerTitle2(const QString& title) = 0;
    // Information messages and input lines are shown.
    virtual bool getEcho() const = 0;
    virtual void setEcho(bool on) = 0;
    // True while the log file is open.
    virtual bool getLog() const = 0;
    virtual QString getLogFileName() const = 0;
    // Names the log file; while a log is open it is closed and the new file opened with the
    // action (Truncate or Append; NotSpecified appends). False when that open failed.
    virtual bool setLogFileName(const QString& name, shared::IFile::OpenAction action) = 0;
    virtual bool getAutoModelSave() const = 0;
    virtual void setAutoModelSave(bool on) = 0;
    // Hours between automatic saves while cycling.
    virtual double getAutoModelSaveInterval() const = 0;
    virtual void setAutoModelSaveInterval(double hours) = 0;
    virtual QString getAutoModelSaveDirectory() const = 0;
    virtual void setAutoModelSaveDirectory(const QString& directory) = 0;

    shared::Signal<bool> safeConversionChanged;
    shared::Signal<bool> unrepeatableChanged;
    shared::Signal<bool> readOnlyChanged;
    shared::Signal<bool> resultsStateChanged;
    shared::Signal<const QString&> jobTitleChanged;
    shared::Signal<uint32_t> updateIntervalChanged;
    shared::Signal<const QString&> customerTitle1Changed;
    shared::Signal<const QString&> customerTitle2Changed;
    shared::Signal<bool> echoChanged;
    shared::Signal<bool> logChanged;
    shared::Signal<const QString&> logFileNameChanged;
    shared::Signal<bool> autoModelSaveChanged;
    shared::Signal<double> autoModelSaveIntervalChanged;
    shared::Signal<const QString&> autoModelSaveDirectoryChanged;

protected:
    ~ISettings() = default;
};

} // namespace kelvor
