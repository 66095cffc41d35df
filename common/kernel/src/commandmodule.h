// CommandModule ("Module"): the command object of the module layer. It owns the model-wide
// objects every physics module works on, each also reached through its class's global_: the
// globals, the domain and the module list (in that order, destroyed in reverse), the cycle
// sequence, the scripting callbacks, the process list with the mechanical and thermal
// processes, and the solver. Building it registers IGlobals, IDomain, IProcessList and
// ITaviCallList with the program, first of all the engine's interfaces.
//
// It answers the module layer's single-value "model" keywords (deterministic, precision,
// timestep, energy, orientation-tracking, large-strain and the hidden -maximum-clock,
// -maximum-cycles and -simple-saturation), "program load module", two persistent lines, the
// model reset hooks, and the "Globals" and "Domain" blocks of a save. The words that run or
// show the model (cycle, solve, domain, gravity, display, the legacy top-level words and the
// module, domain and globals listings) are recognised and say that they are not available in
// this engine yet.
#pragma once

#include "kernel/interface/icommandmodule.h"
#include "module/src/command.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>

namespace kelvor {
class IProgram;
}

namespace kelvorxd {

class Domain;
class Globals;
class Module;
class ModuleList;

class CommandModule : public Command, public ICommandModule {
public:
    // A null program means the engine object (KernelFull::global_).
    explicit CommandModule(kelvor::IProgram* program = nullptr);
    ~CommandModule() override;

    static CommandModule* global_;

    // ICommandModule.
    QStringList getAllModules() const override;
    const IDomain* getIDomain() const override;
    IDomain* getIDomain() override;
    const IGlobals* getIGlobals() const override;
    IGlobals* getIGlobals() override;

    // The loaded module whose own name is exactly name (letter case counts), or null.
    const Module* findModule(const QString& name) const;
    Module* findModule(const QString& name);

    Globals& globals() const;
    Domain& domain() const;
    ModuleList& modules() const;

    // Command.
    IString getName() const override { return IString("Module"); }
    ProcessCode processCommand(Parse& parse) override;
    bool listCommand(Parse& parse) const override;
    bool modelCommand(Parse& parse) override;
    bool modelListCommand(Parse& parse) const override;
    bool programListCommand(Parse& parse) const override;
    bool loadCommand(Parse& parse) override;
    void printVersion(Terminal&) const override {}
    bool resultsActive() const override { return true; }
    void preResetModel() override;
    void resetModel() override;
    QList<kelvor::InputLine> persistantCommand() override;
    void cleanModel(bool) override {}
    void calmModel() override {}
    void save(kelvor::Archive2& archive) const override;
    bool restore(kelvor::Archive2& archive, uint64_t label) override;
    void remap(kelvor::Archive2& archive) override;

private:
    // Deletes the owned objects (each only while its global_ is set), then clears global_.
    void destroyOwned() noexcept;

    struct Private;
    std::unique_ptr<Private> p_;
};

} // namespace kelvorxd
