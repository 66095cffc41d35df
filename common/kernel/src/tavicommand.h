// TaviCommand: the engine's side of the scripting language, over the runtime (tavi::Main) that
// start-up makes. It defines functions from "define ... end" blocks (also "tavi define" and
// "tavi operator"), runs inline lines ("@..." statements and "[expr]" lines, which print their
// non-empty value) and replaces script values ("@NAME", "[EXPR]") in the data slots of every
// other command before it runs.
#pragma once

#include "module/src/command.h"

#include <QtCore/QString>

#include <cstdint>

namespace kelvor {
class InputContext;
class TextStream;
} // namespace kelvor

namespace tavi {
class IDebug;
class Parameter;
} // namespace tavi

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

    // Listings. The kernel's "list": "list tavi ..." goes to listTAVICommand, any other words
    // to printTaviSymbol.
    bool listCommand(Parse& parse) const override;
    // Writes the list form of each script value on the line while the words are script values;
    // true when it stopped at the end of the line (false lets other commands read the line).
    static bool printTaviSymbol(Parse& parse);
    // The keywords of "list tavi" (symbols, code, basic, callbacks, intrinsics, contents,
    // structures and the hidden ones); alone, the symbol table.
    static bool listTAVICommand(Parse& parse);
    // The global symbols: those whose name starts with '$' only with dollar, the others only
    // without it.
    static void printAllSymbols(kelvor::TextStream& out, bool dollar);
    static void printAllBasicSymbols(kelvor::TextStream& out);
    // The intrinsics whose lower-cased name holds the optional filter word.
    static void printIntrinsics(Parse& parse);
    static void printAllStructures(kelvor::TextStream& out);
    // The value of a script value or a global symbol named on the line; false when the line
    // names neither.
    static bool printTaviContents(Parse& parse);
    // The typed, structured dump of one value.
    static void printTaviContents(kelvor::TextStream& out, const tavi::Parameter& value);

    // The debugger. "tavi debug FUNCTION ARGUMENTS": runs the function with both debugging
    // switches of the runtime set (cleared again however it ends).
    static void debugCommand(Parse& parse);
    // The "Debug>" command loop of one stop, on a parser of its own (TaviInput::debug); it
    // returns when a command resumes the script, and passes on the error "abort".
    static void respondToDebug(Parse& parse, tavi::IDebug* debugger, const QString& text);
    // "print" (also "list"): global, locals, source, instruction, call.
    static void debugPrint(Parse& parse, tavi::IDebug* debugger);
    // "break": a function, instruction, line or clear.
    static void debugBreak(Parse& parse, tavi::IDebug* debugger);
    // Lines first to last of the stopped function's source file.
    static void debugPrintSource(kelvor::TextStream& out, uint32_t first, uint32_t last,
                                 tavi::IDebug* debugger);
};

} // namespace kelvorxd
