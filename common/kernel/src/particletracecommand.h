// ParticleTraceCommand ("021ParticleTrace"): the "trace" command over the trace list
// (ParticleTraceList::global_): purges or deletes the traces, exports them as text to the
// console or a file, sets the sampling interval, labels a trace, lists the traces and switches
// them in results files. Also "list trace ...", the legacy "-set -trace_rep" interval, the model
// information line and the results-status row. The older action table (`particleTraceCommand`)
// is kept for callers that speak it; the command line never reaches it.
#pragma once

#include "module/src/command.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace kelvor {
class TextStream;
}

namespace kelvorxd {

class IParticleTrace;
class Parse;

class ParticleTraceCommand : public Command {
public:
    ParticleTraceCommand() = default;
    ~ParticleTraceCommand() override = default;

    IString getName() const override { return "021ParticleTrace"; }
    ProcessCode processCommand(Parse& parse) override;
    std::string_view leadingKeywords() const override { return "trace"; }
    // "-trace_rep N": the sampling interval.
    bool setCommand(Parse& parse) override;
    // "trace" then labels, limits or series NAME...; every trace without a word.
    bool listCommand(Parse& parse) const override;
    // "      Trace Interval : N".
    IString listModelInformation(kelvor::TextStream& out) const override;
    ResultsList resultsStatus() const override;

    // One action of the older table; false for a failed add and a declined file.
    virtual bool particleTraceCommand(Parse& parse);
    // One action after "trace"; false when the next word names none or a file was declined.
    virtual bool particleTraceCommandNew(Parse& parse);

    // The trace listings after "list trace"; always true.
    bool myListCommand(Parse& parse) const;
    // The recorded steps, positions and velocities of one trace, as a paginated table.
    static void output(const IParticleTrace* trace, kelvor::TextStream& out);

private:
    // The texts that differ between the current export and the older dump and write.
    struct ExportWords {
        const char* verb;      // in the table refusal
        const char* noneNamed; // no trace named
        bool defaultFile;      // write: "<code name>.trace" without the keyword file
    };
    bool exportTraces(Parse& parse, const ExportWords& words);
};

} // namespace kelvorxd
