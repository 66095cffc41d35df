// The test host's engine: a fake IProgram that is a map from interface name to object, with a
// kernel whose createStackAndParse tokenises with the engine's real parser (source "Command
// Line", line 1) and whose other operations answer neutrally. Set it as the program-control
// object's program so that ClaimProgram gives it.
#pragma once

#include "kernel/interface/ikernel.h"
#include "kernel/interface/iprogram.h"

#include <QtCore/QMap>
#include <QtCore/QStringList>

#include <functional>

namespace kelvorxd::test {

using namespace kelvor;

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
class FakeKernel final : public IKernel {
public:
    // The texts handed to createStackAndParse, in order.
    QStringList parsed_;
    // Answers expandCommandKeyword when set (a grammar of the test); empty pairs otherwise.
    std::function<QPair<QString, QString>(const QString& text)> expand_;
    // The texts handed to expandCommandKeyword, in order.
    QStringList expanded_;
    // Answers testValidCommandText when set (result, and the columns per line); 0 otherwise.
    std::function<int(const QString& text, QList<int>* columns)> validate_;
    // The texts handed to testValidCommandText, in order.
    QStringList validated_;
    // The lines processCommands was given, in order. A hook, when set, runs for each call
    // and gives its reply (empty: success); without one every command succeeds.
    QList<InputLine> processed_;
    std::function<QString(const QList<InputLine>&)> onProcess_;
    // Runs for compressFileList (true) and decompressFileList (false) when set.
    std::function<void(const QStringList&, bool)> onCompress_;
    // readSaveFileInfo answers through this (none: false, nothing read).
    std::function<bool(shared::Stream&, IInputRecord::FileDataSet*, StringList*)> onReadSaveFileInfo_;

    IKernelBase* getIKernelBase() override { return {}; }
    bool initialize(IKernelInput* input, IKernelOutput* output) override { return false; }
    bool disconnectFromInterface() override { return {}; }
    bool preCommandLineArguments(QStringList* arguments) override { return {}; }
    bool commandLineArguments(const QStringList& arguments) override { return {}; }
    QList<InputLine> fromCommandLineArguments(const QStringList& arguments) override { return {}; }
    QString processCommands(IInputItem* item, const QString& inputPath, bool recursive, bool suppress) override { return {}; }
    QString processCommands(const QList<InputLine>& lines, const QString& inputPath, bool recursive) override
    {
        processed_ += lines;
        return onProcess_ ? onProcess_(lines) : QString();
    }
    QString processCommand(const InputLine& line, const QString& inputPath, bool recursive) override { return {}; }
    // What getAutoTestMode answers.
    bool autoTest_ = false;
    bool getAutoTestMode() const override { return autoTest_; }
    StringList getTestDirectories() const override { return {}; }
    IKernelOutput* getIKernelOutput() const override { return {}; }
    void addCommandDocumentation(const QString& name, const QStringList& lines) override {}
    void addSphinxCommands(const QStringList& lines) override {}
    void addSphinxTavi(const QStringList& lines) override {}
    QString outputCommandsForModel() override { return {}; }
    QString outputTaviForModel() override { return {}; }
    int testValidCommand(const QString& command, QString* message) override { return {}; }
    int testValidCommandText(const QString& text, QString* message, QList<int>* lines) override
    {
        validated_ << text;
        return validate_ ? validate_(text, lines) : 0;
    }
    QPair<QString, QString> expandCommandKeyword(const QString& text, QString& expanded, int position) override
    {
        expanded_ << text;
        return expand_ ? expand_(text) : QPair<QString, QString>();
    }
    QStringList getCommandInformation(const QString& text, int position, bool full) override { return {}; }
    QString getSaveFileName() const override { return {}; }
    // What modelChanged and projectChanged answer.
    bool modelChanged_ = false;
    bool projectChanged_ = false;
    bool modelChanged() const override { return modelChanged_; }
    bool projectChanged() const override { return projectChanged_; }
    // The engine's project record: written and read by these when set, else empty.
    std::function<void(Archive2&)> onSaveProject_;
    std::function<bool(Archive2&, uint64_t)> onRestoreProject_;
    void saveProject(Archive2& archive) const override
    {
        if (onSaveProject_)
            onSaveProject_(archive);
    }
    bool restoreProject(Archive2& archive, uint64_t label) override
    {
        return onRestoreProject_ ? onRestoreProject_(archive, label) : false;
    }
    void remapProject(Archive2& archive) override {}
    IParse* createStackAndParse(const QString& text) override;
    bool readSaveFileInfo(shared::Stream& stream, IInputRecord::FileDataSet* files, StringList* lines) override
    {
        return onReadSaveFileInfo_ ? onReadSaveFileInfo_(stream, files, lines) : false;
    }
    void compressFileList(const QStringList& files) override
    {
        if (onCompress_)
            onCompress_(files, true);
    }
    void decompressFileList(const QStringList& files) override
    {
        if (onCompress_)
            onCompress_(files, false);
    }
    bool fileIsCompressed(const QString& file) override { return {}; }
    std::vector<ResultsDesc> getResultsState() const override { return {}; }
    bool getResultsIntervalOn() const override { return {}; }
    uint64_t getResultsIntervalClock() const override { return {}; }
    QString getResultsIntervalProcess() const override { return {}; }
    uint64_t getResultsIntervalStep() const override { return {}; }
    double getResultsIntervalTime() const override { return {}; }
    QString getResultsIntervalPrefix() const override { return {}; }
    uint32_t getResultsIntervalIndex() const override { return {}; }
    void startProcessingFile(const QString& file, const QString& type) override {}
    void stopProcessingFile(const QString& file, const QString& type) override {}
    void resetProject(bool notify) override {}
    void cleanModel(bool force) override {}
    void calmModel() override {}
    void filterModel(const kelvorxd::IRange& range) override {}
    ObjectSignal* getResetSignal() override { return {}; }
    ObjectSignal* getSaveSignal() override { return {}; }
    ObjectSignal* getRestoredSignal() override { return {}; }
    void save(shared::Stream& stream, bool readOnly, bool text) override {}
    StringList restore(shared::Stream& stream, shared::Stream* record) override { return {}; }
    void logEvent(const QString& event) override {}
    // What getInCycle answers.
    bool inCycle_ = false;
    bool getInCycle() const override { return inCycle_; }
    QStringList getAllTypeKeywords() const override { return {}; }
    // The two state reports, and how often each was asked for.
    StateInfoOutput modelState_;
    StateInfoOutput programState_;
    int modelStateCalls_ = 0;
    int programStateCalls_ = 0;
    // Runs on every model-state report (a slow engine, say).
    std::function<void()> onModelState_;
    StateInfoOutput getModelStateInformation() override
    {
        ++modelStateCalls_;
        if (onModelState_)
            onModelState_();
        return modelState_;
    }
    StateInfoOutput getProgramStateInformation() override
    {
        ++programStateCalls_;
        return programState_;
    }
};
#pragma GCC diagnostic pop

class FakeProgram final : public IProgram {
public:
    // Registers the kernel under its run-time type name.
    FakeProgram();

    IString getName() const override { return IString("zorv3d"); }
    uint32_t getCodeVersion() const override { return 900; }
    uint32_t getUpdateVersion() const override { return 184; }
    IKernelInput* getIKernelInput() const override { return input_; }
    IKernelOutput* getIKernelOutput() const override { return nullptr; }
    uint64_t getStep() const override { return 0; }
    DExtent3 getModelExtent() const override { return DExtent3(); }
    IKernel* getIKernel() override { return &kernel_; }
    const IKernel* getIKernel() const override { return &kernel_; }
    void* findInterface(const QString& name) override { return interfaces_.value(name); }
    const void* findInterface(const QString& name) const override
    {
        return interfaces_.value(name);
    }
    void registerInterface(const QString& name, void* object, bool check) override;
    // The fake lives on the stack or is deleted by its owner.
    void destroy() override {}
    bool isModelMapped() const override { return false; }
    QString getHomePath() const override { return QString(); }

    FakeKernel& kernel() { return kernel_; }
    // The kernel input the program reports (none unless set).
    void setKernelInput(IKernelInput* input) { input_ = input; }

private:
    FakeKernel kernel_;
    IKernelInput* input_ = nullptr;
    QMap<QString, void*> interfaces_;
};

} // namespace kelvorxd::test
