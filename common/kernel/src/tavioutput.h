// TaviOutput: what the scripting runtime sends to the engine: the lines of a function's command
// section, run by the kernel's command loop as a nested loop, and the engine's directories.
#pragma once

#include "tavi/interface/ioutput.h"

namespace kelvorxd {

class Kernel;

class TaviOutput : public tavi::IOutput {
public:
    // Command sections run on `kernel`.
    explicit TaviOutput(Kernel* kernel) : kernel_(kernel) {}
    TaviOutput(const TaviOutput&) = delete;
    TaviOutput& operator=(const TaviOutput&) = delete;
    ~TaviOutput() override = default;

    // Runs the lines (with their own sources and line numbers) as a nested command loop that
    // allows no new model and no safe interrupt; names they give resolve in the folder of
    // their source when that is an absolute path, else in the process's folder. The text of
    // the error that ended them, empty when they all ran (or when there are none). An
    // interrupt or a quit passes through.
    IString sendCommand(const std::vector<kelvor::InputLine>& lines, bool suppress) override;
    kelvor::ITextOutput* getITextOutput() override;
    // The folder of the innermost running command's input (absolute); empty while none runs.
    IString currentInputDirectory() override;
    // The project path that the program reports.
    IString projectPath() override;

    // The folder sendCommand runs lines of `source` in.
    static QString commandDirectory(const QString& source);

private:
    Kernel* kernel_;
};

} // namespace kelvorxd
