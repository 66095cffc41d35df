// A test engine library whose kernel fails to initialise: it exports the four entry points of
// the build's engine (its name and versions), and its kernel's initialize reports failure. The
// program must then show its start-up error and end with a non-zero code.
#include "kernel/interface/ikernel.h"
#include "kernel/interface/iprogram.h"

#include "base/src/extent.h"

#pragma GCC diagnostic ignored "-Wunused-parameter"

namespace {

using namespace kelvor;

// Stands in for an engine library that loads correctly but cannot start. The caller reads the name
// and versions through the C functions, gets a FailingProgram from createInstance(), and reaches
// this kernel through getIKernel(). Creation itself succeeds; the failure appears only when
// initialize() is called. The other overrides exist because the interface is abstract, and they do
// nothing beyond returning empty values. Both classes sit in an unnamed namespace, so other code
// reaches them only through the interfaces.
class FailingKernel final : public IKernel {
public:
    // Here and below, an empty brace return value-initialises the result: a null pointer, false,
    // zero or an empty string or list, depending on the return type.
    IKernelBase* getIKernelBase() override { return {}; }
    // True is the failure result here, unlike the usual reading of a bool. An empty brace return
    // as in the neighbouring methods would give false, and the start-up error test would no longer
    // see "Kernel failed to initialize."
    bool initialize(IKernelInput* input, IKernelOutput* output) override { return true; }
    bool disconnectFromInterface() override { return {}; }
    bool preCommandLineArguments(QStringList* arguments) override { return {}; }
    bool commandLineArguments(const QStringList& arguments) override { return {}; }
    QList<InputLine> fromCommandLineArguments(const QStringList& arguments) override { return {}; }
    QString processCommands(IInputItem* item, const QString& inputPath, bool recursive, bool suppress) override { return {}; }
    QString processCommands(const QList<InputLine>& lines, const QString& inputPath, bool recursive) override { return {}; }
    QString processCommand(const InputLine& line, const QString& inputPath, bool recursive) override { return {}; }
    bool getAutoTestMode() const override { return {}; }
    StringList getTestDirectories() const override { return {}; }
    IKernelOutput* getIKernelOutput() const override { return {}; }
    void addCommandDocumentation(const QString& name, const QStringList& lines) override {}
    void addSphinxCommands(const QStringList& lines) override {}
    void addSphinxTavi(const QStringList& lines) override {}
    QString outputCommandsForModel() override { return {}; }
    QString outputTaviForModel() override { return {}; }
    int testValidCommand(const QString& command, QString* message) override { return {}; }
    int testValidCommandText(const QString& text, QString* message, QList<int>* lines) override { return {}; }
    // The out parameter expanded is left as the caller set it; only the returned pair is empty.
    QPair<QString, QString> expandCommandKeyword(const QString& text, QString& expanded, int position) override { return {}; }
    QStringList getCommandInformation(const QString& text, int position, bool full) override { return {}; }
    QString getSaveFileName() const override { return {}; }
    bool modelChanged() const override { return {}; }
    bool projectChanged() const override { return {}; }
    void saveProject(Archive2& archive) const override {}
    bool restoreProject(Archive2& archive, uint64_t label) override { return {}; }
    void remapProject(Archive2& archive) override {}
    IParse* createStackAndParse(const QString& text) override { return {}; }
    bool readSaveFileInfo(shared::Stream& stream, IInputRecord::FileDataSet* files, StringList* lines) override { return {}; }
    void compressFileList(const QStringList& files) override {}
    void decompressFileList(const QStringList& files) override {}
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
    // The three signal getters return null, so there is no signal object to connect to.
    ObjectSignal* getResetSignal() override { return {}; }
    ObjectSignal* getSaveSignal() override { return {}; }
    ObjectSignal* getRestoredSignal() override { return {}; }
    void save(shared::Stream& stream, bool readOnly, bool text) override {}
    StringList restore(shared::Stream& stream, shared::Stream* record) override { return {}; }
    void logEvent(const QString& event) override {}
    bool getInCycle() const override { return {}; }
    QStringList getAllTypeKeywords() const override { return {}; }
    StateInfoOutput getModelStateInformation() override { return {}; }
    StateInfoOutput getProgramStateInformation() override { return {}; }
};

class FailingProgram final : public IProgram {
public:
    IString getName() const override { return IString(); }
    // Must match getMajorVersion() below, and getUpdateVersion() must match getMinorVersion(): the
    // same numbers are written out in both places.
    uint32_t getCodeVersion() const override { return 900; }
    uint32_t getUpdateVersion() const override { return 184; }
    IKernelInput* getIKernelInput() const override { return nullptr; }
    IKernelOutput* getIKernelOutput() const override { return nullptr; }
    uint64_t getStep() const override { return 0; }
    DExtent3 getModelExtent() const override { return DExtent3(); }
    // Points into this object, so the kernel must not be deleted separately and the pointer is
    // dead after destroy().
    IKernel* getIKernel() override { return &kernel_; }
    const IKernel* getIKernel() const override { return &kernel_; }
    void* findInterface(const QString&) override { return nullptr; }
    const void* findInterface(const QString&) const override { return nullptr; }
    // Drops the registration, so findInterface() still returns null for a name passed here.
    void registerInterface(const QString&, void*, bool) override {}
    // Requires an object made with new, as createInstance() does; nothing may use the program
    // afterwards.
    void destroy() override { delete this; }
    bool isModelMapped() const override { return false; }
    QString getHomePath() const override { return QString(); }

private:
    FailingKernel kernel_;
};

} // namespace

extern "C" {
// C linkage keeps the plain symbol name for lookup, and default visibility keeps it exported even
// when the library is built with hidden symbols.
__attribute__((visibility("default"))) const char* getName()
{
    // The dimension is fixed at compile time: 3 gives "zorv3d", any other value "zorv2d". The
    // string is a literal, so the caller must not free it.
    return KELVOR_DIM == 3 ? "zorv3d" : "zorv2d";
}
__attribute__((visibility("default"))) int getMajorVersion()
{
    return 900;
}
__attribute__((visibility("default"))) int getMinorVersion()
{
    return 184;
}
__attribute__((visibility("default"))) void* createInstance()
{
    // The cast comes before the conversion to void* because the receiver can only cast back to the
    // exact pointer type that was stored, here IProgram*. The caller owns the object and releases
    // it through destroy().
    return static_cast<IProgram*>(new FailingProgram);
}
}
