// KernelFull: the engine object as the program holds it, an IProgram over the kernel. It owns
// the interface registry through which the program and the module plug-ins find the engine's
// services by interface name, creates the engine's singletons, lists and command objects at
// start-up, and tears everything down in order when the program destroys it. Constructing it
// points the settings store at this build's (organisation "Kelvor", the engine key) and makes
// the scripting runtime's bridges to the engine; start-up makes the runtime itself.
#pragma once

#include "kernel/src/kernel.h"

#include "kernel/interface/iprogram.h"
#include "kernel/src/interfacenames.h"

#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>
#include <memory>

namespace shared {
class Mail;
}

namespace tavi {
class Main;
}

namespace kelvorxd {

class FactorOfSafety;
class HistoryList;
class Ident;
class Module;
class ModelList;
class NoticeManager;
class ParticleTraceList;
class Random;
class RangeElementRegistry;
class RangeList;
class RangeListNamed;
class RangeListProject;
class Settings;
class TableList;
class TaviInput;
class TaviOutput;
class IUDScalar;
class LabelList;
class IUDScalarList;
class IUDTensor;
class IUDTensorList;
class IUDVector;
class IUDVectorList;
class UDScalar;
class UDTensor;
class UDVector;
template <typename T, typename I, typename IList> class UDTypeList;
using UDScalarList = UDTypeList<UDScalar, IUDScalar, IUDScalarList>;
using UDVectorList = UDTypeList<UDVector, IUDVector, IUDVectorList>;
using UDTensorList = UDTypeList<UDTensor, IUDTensor, IUDTensorList>;

class KernelFull : public kelvor::IProgram, public Kernel {
public:
    explicit KernelFull(kelvor::IKernelInput* input = nullptr);
    ~KernelFull() override;

    static KernelFull* global_;

    // IProgram.
    IString getName() const override;
    uint32_t getCodeVersion() const override;
    uint32_t getUpdateVersion() const override;
    kelvor::IKernelInput* getIKernelInput() const override;
    kelvor::IKernelOutput* getIKernelOutput() const override { return output_; }
    uint64_t getStep() const override;
    // The union of the command objects' and the modules' extents; on an axis that none of
    // them contributes to, lower bound +max and upper bound -max. In the 2D build the third
    // axis is [0, 0].
    DExtent3 getModelExtent() const override;
    kelvor::IKernel* getIKernel() override { return this; }
    const kelvor::IKernel* getIKernel() const override { return this; }
    void* findInterface(const QString& name) override;
    const void* findInterface(const QString& name) const override;
    // Files `object` (already converted to the interface) under `name`. A name that holds a
    // non-null object is kept: with `check` that throws Exception "Interface name \"name\" is
    // already registered.", without it the call does nothing. The registry owns nothing.
    void registerInterface(const QString& name, void* object, bool check) override;
    void destroy() override;
    bool isModelMapped() const override;
    QString getHomePath() const override { return KernelBase::getHomePath(); }

    // The program's project requests.
    QString saveProject(const QString& path, bool isInteractive, bool isAutoSave) override;
    QString restoreProject(const QString& path, bool isInteractive, const QString& doc) override;
    // The list layers, with the hidden "-cppinterfaces" (the registered names as a page)
    // after the kernel's words; "model list" always counts as handled.
    bool programListCommand(Parse& parse) override;
    bool listCommand(Parse& parse) override;
    bool modelListCommand(Parse& parse) override;
    bool list(Parse& parse) const;

    // The kernel record of a project: the kernel's blocks, then "Settings" and
    // "ProjectRanges".
    void saveProject(kelvor::Archive2& archive) const override;
    bool restoreProject(kelvor::Archive2& archive, uint64_t label) override;
    void remapProject(kelvor::Archive2& archive) override;

    // The kernel's block and then the full kernel's: the scripting runtime ("Tavi2") and the
    // random-number generator ("Random"); for results only the runtime, when its results
    // switch is on. The remap pass follows the same objects.
    void save(kelvor::Archive2& archive) const override;
    bool restore(kelvor::Archive2& archive, uint64_t label) override;
    void remap(kelvor::Archive2& archive) override;
    using Kernel::remap;
    using Kernel::restore;
    using Kernel::save;

    bool initialize(kelvor::IKernelInput* input, kelvor::IKernelOutput* output) override;
    // Offers the arguments to the module list (when there is one), then runs the kernel's own
    // conversion; the answer is the kernel's.
    bool commandLineArguments(const QStringList& arguments) override;
    bool preCommandLineArguments(QStringList* arguments) override;
    Parse* createParseObject(InputStack* stack) override;
    void resetModel(bool quiet) override;
    void resetProject(bool notify) override;
    kelvor::IProgram* getIProgram() override { return this; }
    virtual uint8_t getDimension() const;
    // Every registered name, in the registry's order (code unit by code unit).
    virtual QStringList getRegisteredInterfaceNames() const;
    // Every registered name, in the order of registration.
    const QStringList& registrationOrder() const { return registrationOrder_; }
    void resetModelImplementation(bool quiet) override;

    // Loads the module plug-in `name` (at least `version`) as a plug-in. A loaded module's
    // message goes out as information and the module is returned; otherwise a warning of
    // level 3 carries the load's message ("Module system unavailable." without a module
    // list) and the result is null.
    Module* autoLoadModule(const QString& name, uint32_t version);

    // The scripting runtime's bridges to the engine (they live as long as the engine object).
    TaviInput& taviInput() { return *taviInput_; }
    TaviOutput& taviOutput() { return *taviOutput_; }

    // Registers `object` under the run-time type name of I, with the duplicate check.
    template <typename I> void registerService(I* object)
    {
        registerInterface(interfacenames::of<I>(), static_cast<void*>(object), true);
    }

protected:
    // Registers the kernel's services, in the registry's documented order, with the check.
    virtual void registerInterfaces();
    // The project range list, when one is registered ("RangeListProject").
    RangeList* projectRanges() const;

    QMap<QString, void*> interfaceMap_;
    QStringList registrationOrder_;

private:
    class TaviHost;

    std::unique_ptr<Ident> ident_;
    std::unique_ptr<Settings> settings_;
    std::unique_ptr<TaviInput> taviInput_;
    std::unique_ptr<TaviOutput> taviOutput_;
    std::unique_ptr<TaviHost> taviHost_;
    std::unique_ptr<NoticeManager> noticeManager_;
    std::unique_ptr<tavi::Main> taviMain_;
    std::unique_ptr<Random> random_;
    std::unique_ptr<RangeListNamed> rangeList_;
    std::unique_ptr<RangeListProject> projectRanges_;
    std::unique_ptr<RangeElementRegistry> rangeRegistry_;
    std::unique_ptr<TableList> tableList_;
    std::unique_ptr<LabelList> labelList_;
    std::unique_ptr<HistoryList> historyList_;
    std::unique_ptr<ParticleTraceList> traceList_;
    std::unique_ptr<UDScalarList> udScalars_;
    std::unique_ptr<UDVectorList> udVectors_;
    std::unique_ptr<UDTensorList> udTensors_;
    std::unique_ptr<shared::Mail> mail_;
    std::unique_ptr<ModelList> modelList_;
    std::unique_ptr<FactorOfSafety> factorOfSafety_;
};

} // namespace kelvorxd
