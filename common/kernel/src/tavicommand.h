// TaviCommand: the engine's side of the scripting language, over the runtime (tavi::Main) that
// start-up makes. It defines functions from "define ... end" blocks (also "tavi define" and
// "tavi operator"), runs inline lines ("@..." statements and "[expr]" lines, which print their
// non-empty value) and replaces script values ("@NAME", "[EXPR]") in the data slots of every
// other command before it runs.
#pragma once

#include "module/src/command.h"

namespace kelvor {
class InputContext;
}

namespace kelvorxd {

class Parse;

class TaviCommand : public Command {
public:
    // Registers the script and global-model history kinds and the script trace kind with the
    // lists that exist.
    TaviCommand();

    IString getName() const override { return "030Tavi"; }
    ProcessCode processCommand(Parse& parse) override;
    // "    TAVI Auto Create : on" (or off); the section "General".
    IString listModelInformation(kelvor::TextStream& out) const override;
    // "tavi results active" with the runtime's results switch.
    ResultsList resultsStatus() const override;
    // Empties the callback list.
    void resetModel() override;
    // The callback list, under "TaviCallList"; restoring replaces what the list held.
    void save(kelvor::Archive2& a) const override;
    bool restore(kelvor::Archive2& a, uint64_t label) override;
    void remap(kelvor::Archive2& a) override;

    // Replaces every token after the first that is a script value ("@NAME" or "[EXPR]") by the
    // text of its value, so that any command reads it as typed. Does nothing for definitions
    // and inline lines, or when there is no runtime. Errors of the values raise Exception.
    static void substitute(Parse& parse);

    // A definition typed at the console: when `parse` is gathering a definition whose header
    // was typed (an interactive line) and its input has ended, asks the console for the lines
    // that follow (each through IKernelInput::getInput with `context`, waiting) and adds them
    // to the parse until the definition's end, or until the console gives no more. True when
    // it asked; the command loop then runs the gathered command. Called by the kernel's
    // command loop (Kernel::commandLoopNoCatch) where the input of a command ends early.
    static bool continueTypedDefinition(Parse& parse, const kelvor::InputContext& context);
};

} // namespace kelvorxd
