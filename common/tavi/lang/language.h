// The tavi language as the runtime offers it: definitions (the work of Main::define), inline
// code (the work of the inline command lines), and code listings. Every operation uses the
// runtime Main::global_ and raises Exception when it does not exist.
#pragma once

#include "tavi/src/functioninfo.h"
#include "tavi/src/parameter.h"

#include "utility/src/inputline.h"

#include "base/src/istring.h"

#include <QtCore/QString>

#include <cstdint>
#include <vector>

namespace kelvor {
class ITextOutput;
}

namespace tavi {
class Symbol;
}

namespace tavi::lang {

// Defines or redefines the function (or operator) of a definition record from its source
// lines, and returns its symbol. A new function gets a new symbol; a redefinition keeps the
// symbol and replaces its code (the symbol container announces it removed, then added), so
// calls compiled earlier run the new code. Any error raises Exception and changes nothing.
Symbol* define(const FunctionInfo& info);

// Runs one inline statement or expression; the text of an expression's value (empty for a
// statement). lines are the command's input lines (for the source name and line), column is
// where the code starts in its line (from 1).
IString inlineCommand(const IString& code, const std::vector<kelvor::InputLine>& lines, int column);

// Runs one inline expression (or statement) and gives its value (the integer 0 for a
// statement).
Parameter evaluateInline(const IString& code, const std::vector<kelvor::InputLine>& lines,
                         int column);

// Writes the listing of the function's code (of every function when symbol is null) to out.
void printCode(const Symbol* symbol, kelvor::ITextOutput* out);
// The instructions first to last (from 1) of the function's code, one line each; empty for a
// symbol without compiled code.
IStringList listInstructions(const Symbol& symbol, std::int64_t first, std::int64_t last);

// Finds where a definition ends while its lines come in one by one (the engine's command loop
// and the script runner both gather definitions with it). The line after the header is the
// first one given. Block words are counted as the compiler reads them: "if" (unless a
// statement follows its "then" on the line), "loop", "caseof"/"case_of" and "section" open a
// block; "endif"/"end_if", "endloop"/"end_loop", "endcase"/"end_case",
// "endsection"/"end_section" and a plain "end" close one, and the "end" that closes no block
// ends the definition. Lines of a command section ("command" up to "endcommand"/"end_command")
// and lines that continue a line ending in "&" or "..." hold no block words.
class DefinitionGatherer {
public:
    // Takes the next line; true when it is the line that ends the definition.
    bool addLine(const QString& text);
    // Whether the header line itself continues (its next line is still part of it).
    void headerContinues(bool on) noexcept { continued_ = on; }

private:
    int depth_ = 0;
    bool section_ = false;
    bool continued_ = false;
};

// True when the function's body holds "whilestepping": the engine calls it while the model
// steps (through the callback list of the "tavi callback" command).
bool isWhileStepping(const Symbol& symbol) noexcept;

// True when name can name a function: a name without dots that is no keyword, built-in or
// intrinsic.
bool validFunctionName(const IString& name, IString* why);

} // namespace tavi::lang
