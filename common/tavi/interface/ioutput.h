// IOutput: what the scripting runtime sends to the program that runs it: command lines (the
// command sections of functions), and where it learns the program's directories and its text
// output. The engine implements it (TaviOutput) and hands it to Main::initialize.
#pragma once

#include "base/src/istring.h"
#include "utility/src/inputline.h"

#include <vector>

namespace kelvor {
class ITextOutput;
}

namespace tavi {

class IOutput {
public:
    virtual ~IOutput() = default;

    // Runs the lines; the text of the error that ended them, empty when they all ran.
    // suppress asks for no echo of the lines.
    virtual IString sendCommand(const std::vector<kelvor::InputLine>& lines, bool suppress) = 0;
    virtual kelvor::ITextOutput* getITextOutput() = 0;
    // The folder of the input being read (empty while no command runs).
    virtual IString currentInputDirectory() = 0;
    virtual IString projectPath() = 0;
};

} // namespace tavi
