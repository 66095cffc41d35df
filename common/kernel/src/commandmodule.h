// CommandModule ("Module"): the command object of the module layer. It owns the model-wide
// objects every physics module works on, each also reached through its class's global_: the
// globals, the domain and the module list (in that order, destroyed in reverse), the cycle
// sequence, the scripting callbacks, the process list with the mechanical and thermal
// processes, and the solver. Building it registers IGlobals, IDomain, IProcessList and
// ITaviCallList with the program, first of all the engine's interfaces, then the module
// layer's scripting intrinsics (ModuleLibrary).
//
// It answers the module layer's "model" keywords: cycle and solve (run the solver), domain,
// gravity and display, and the single-value settings (deterministic, precision, timestep,
// energy, orientation-tracking, large-strain and the hidden -maximum-clock, -maximum-cycles
// and -simple-saturation); the legacy top-level words cycle, step, solve and domain, and the
// legacy "set gravity" and "set display"; "program load module"; the module, domain and
// globals listings and its lines of the model and program information; two persistent lines,
// the model reset hooks, and the "Globals" and "Domain" blocks of a save.
#pragma once

#include "kernel/interface/icommandmodule.h"
#include "module/src/command.h"
#include "module/src/process.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>

namespace kelvor {
class IProgram;
class TextStream;
} // namespace kelvor

namespace kelvorxd {

class Domain;
class Globals;
class IDomain;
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
    std::string_view leadingKeywords() const override { return "-cycle -step,-solve,-domain"; }
    bool setCommand(Parse& parse) override;
    bool listCommand(Parse& parse) const override;
    bool modelCommand(Parse& parse) override;
    std::string_view modelKeywords() const override;
    bool modelListCommand(Parse& parse) const override;
    bool programListCommand(Parse& parse) const override;
    IString listModelInformation(kelvor::TextStream& ts) const override;
    void listProgramInformation(Terminal& term) const override;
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

    // model cycle [count] [calm interval]: one solver run without targets.
    void cycleCommand(Parse& parse);
    // model solve followed by its clauses: the run (or the elastic and the normal run) until
    // the limits or the targets are met; the default target is "ratio" 1e-05.
    void solveCommand(Parse& parse);
    // One limit clause of a solve: a solver limit, or a target of a process or of the
    // process list; true when one was read.
    bool parseSolveLimit(Parse& parse, SolveTargetList* targets,
                         const QStringList& limitKeywords);
    // The domain keywords, as long as the next word is one of them.
    void domainCommand(Parse& parse);
    // Gravity from a vector, or from one number as the downward magnitude; report: the
    // "Gravity has been set to:" information line.
    void gravityCommand(Parse& parse, bool report);
    void displayCommand(Parse& parse);

    // The listings (p is the globals' precision).
    static void listDomain(kelvor::TextStream& ts, const IDomain& domain);
    static void listGlobals(kelvor::TextStream& ts, const Globals& globals);
    void listModules(kelvor::TextStream& ts) const;

private:
    // Deletes the owned objects (each only while its global_ is set), then clears global_.
    void destroyOwned() noexcept;

    struct Private;
    std::unique_ptr<Private> p_;
};

} // namespace kelvorxd
