// CommandProcess ("Process"): the calculation processes by name. "model <process> ..." hands
// the process's settings to its keyword handler (several settings, and several processes, on
// one line), "list <process>" prints the process's listing, "program list cycle-sequence"
// (also "list -cyclesequence") the cycle sequence, "-entries" with its timed entries. It
// writes one line per process into the model information, resets the processes with the
// model, and carries the process list in the "ProcessList" block of a save.
#pragma once

#include "module/src/command.h"
#include "module/src/keyword.h"

#include <cstdint>

namespace kelvorxd {

class Process;

class CommandProcess : public Command {
public:
    CommandProcess() = default;
    ~CommandProcess() override = default;

    IString getName() const override { return IString("Process"); }
    bool resultsActive() const override { return true; }

    // The process named by the current word (consumed), or null; a process that is not
    // configured raises "Process <name> is not configured".
    Process* findProcess(Parse& parse) const;
    // Hands the line to the process until it takes no more; whether it took the first.
    bool setCommandProcess(Process* process, Parse& parse);

    bool modelCommand(Parse& parse) override;
    bool programListCommand(Parse& parse) const override;
    bool listCommand(Parse& parse) const override;
    IString listModelInformation(kelvor::TextStream& ts) const override;
    void resetModel() override;
    void save(kelvor::Archive2& archive) const override;
    bool restore(kelvor::Archive2& archive, uint64_t label) override;
    void remap(kelvor::Archive2& archive) override;

    // The process a word names: its place in the list (or -1) and the names compared before it
    // (or all, for none).
    struct NamedBy {
        int index = -1;
        int refusals = 0;
    };
    // The answers per distinct word, and the process list's generation they hold for.
    struct NamesMemo {
        uint64_t generation = 0;
        kelvor::keyword::WordMemo<NamedBy> words;
    };

private:
    void printCycleSequence(Parse& parse) const;
    void printProcess(const Process& process, Parse& parse) const;

    mutable NamesMemo names_;
};

} // namespace kelvorxd
