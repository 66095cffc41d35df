// IKernel: the engine kernel's command interface as the program calls it: initialisation,
// command lines and data files, documentation queries, project and model files, results
// state, model hooks and state reports; and its thirteen notification signals.
// A true result of initialize, preCommandLineArguments and commandLineArguments means failure.
//
// Its model hooks take the build's range type, so this header is compiled per dimension.
#pragma once

#ifndef KELVOR_DIM
#error "ikernel.h is compiled per dimension"
#endif

#include "shared/src/signal.h"

#include "base/src/istring.h"
#include "kernel/interface/iinputrecord.h"
#include "kernel/interface/stateinfooutput.h"
#include "utility/src/inputline.h"

#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>
#include <vector>

namespace shared {
class Stream;
}

namespace kelvorxd {
class IRange;
}

namespace kelvor {

class Archive2;
class IContainer;
class IInputItem;
class IKernelBase;
class IKernelInput;
class IKernelOutput;
class IParse;
class IThing;

class IKernel {
public:
    // One row of the results state.
    struct ResultsDesc {
        QString name_;
        QString command_;
        bool state_ = false;
        QString category_;
    };
    using ObjectSignal = shared::Signal<const IThing*, const IContainer*>;

    virtual IKernelBase* getIKernelBase() = 0;
    virtual bool initialize(IKernelInput* input, IKernelOutput* output) = 0;
    virtual bool disconnectFromInterface() = 0;
    virtual bool preCommandLineArguments(QStringList* arguments) = 0;
    virtual bool commandLineArguments(const QStringList& arguments) = 0;
    virtual QList<InputLine> fromCommandLineArguments(const QStringList& arguments) = 0;
    // Each answers the text of the error that ended the input; empty when all of it ran.
    // The item's ownership passes to the kernel.
    virtual QString processCommands(IInputItem* item, const QString& inputPath, bool recursive,
                                    bool suppress) = 0;
    virtual QString processCommands(const QList<InputLine>& lines, const QString& inputPath,
                                    bool recursive) = 0;
    virtual QString processCommand(const InputLine& line, const QString& inputPath,
                                   bool recursive) = 0;
    virtual bool getAutoTestMode() const = 0;
    virtual StringList getTestDirectories() const = 0;
    virtual IKernelOutput* getIKernelOutput() const = 0;
    virtual void addCommandDocumentation(const QString& name, const QStringList& lines) = 0;
    virtual void addSphinxCommands(const QStringList& lines) = 0;
    virtual void addSphinxTavi(const QStringList& lines) = 0;
    virtual QString outputCommandsForModel() = 0;
    virtual QString outputTaviForModel() = 0;
    virtual int testValidCommand(const QString& command, QString* message) = 0;
    virtual int testValidCommandText(const QString& text, QString* message, QList<int>* lines) = 0;
    virtual QPair<QString, QString> expandCommandKeyword(const QString& text, QString& expanded,
                                                         int position) = 0;
    virtual QStringList getCommandInformation(const QString& text, int position, bool full) = 0;
    virtual QString getSaveFileName() const = 0;
    virtual bool modelChanged() const = 0;
    virtual bool projectChanged() const = 0;
    virtual void saveProject(Archive2& archive) const = 0;
    virtual bool restoreProject(Archive2& archive, uint64_t label) = 0;
    virtual void remapProject(Archive2& archive) = 0;
    // A parser over a new input stack holding the text as one line ("Command Line", line 1);
    // it belongs to the caller.
    virtual IParse* createStackAndParse(const QString& text) = 0;
    virtual bool readSaveFileInfo(shared::Stream& stream, IInputRecord::FileDataSet* files,
                                  StringList* lines) = 0;
    virtual void compressFileList(const QStringList& files) = 0;
    virtual void decompressFileList(const QStringList& files) = 0;
    virtual bool fileIsCompressed(const QString& file) = 0;
    virtual std::vector<ResultsDesc> getResultsState() const = 0;
    virtual bool getResultsIntervalOn() const = 0;
    virtual uint64_t getResultsIntervalClock() const = 0;
    virtual QString getResultsIntervalProcess() const = 0;
    virtual uint64_t getResultsIntervalStep() const = 0;
    virtual double getResultsIntervalTime() const = 0;
    virtual QString getResultsIntervalPrefix() const = 0;
    virtual uint32_t getResultsIntervalIndex() const = 0;
    virtual void startProcessingFile(const QString& file, const QString& type) = 0;
    virtual void stopProcessingFile(const QString& file, const QString& type) = 0;
    virtual void resetProject(bool notify) = 0;
    virtual void cleanModel(bool force) = 0;
    virtual void calmModel() = 0;
    virtual void filterModel(const kelvorxd::IRange& range) = 0;
    virtual ObjectSignal* getResetSignal() = 0;
    virtual ObjectSignal* getSaveSignal() = 0;
    virtual ObjectSignal* getRestoredSignal() = 0;
    virtual void save(shared::Stream& stream, bool readOnly, bool text) = 0;
    virtual StringList restore(shared::Stream& stream, shared::Stream* record) = 0;
    virtual void logEvent(const QString& event) = 0;
    virtual bool getInCycle() const = 0;
    virtual QStringList getAllTypeKeywords() const = 0;
    virtual StateInfoOutput getModelStateInformation() = 0;
    virtual StateInfoOutput getProgramStateInformation() = 0;

    shared::Signal<> abort;
    shared::Signal<const char*, const QString&, bool> pushInputItem;
    shared::Signal<const char*, const QString&> popInputItem;
    shared::Signal<> restoreModelStateStart;
    shared::Signal<const QString&> restoreModelStateEnd;
    shared::Signal<const QString&> restoreModelState;
    shared::Signal<> resetModelState;
    shared::Signal<const QString&> exportResultFile;
    shared::Signal<const QString&> importResultFile;
    shared::Signal<int> compressingFileIndex;
    shared::Signal<int> compressingFileProgress;
    shared::Signal<const QString&, long long, long long, long long> tagInEditor;
    shared::Signal<const QString&> projectSysPath;

protected:
    ~IKernel() = default;
};

} // namespace kelvor
