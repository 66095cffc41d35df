// The tavi compiler's entry points: source text in, linked Proto out (lexer, parser, code
// generator, then the binding of global names to the runtime's symbols). A compile error
// raises Exception with the source name and line and changes nothing in the runtime.
#pragma once

#include "tavi/lang/proto.h"

#include "tavi/src/functioninfo.h"

#include "utility/src/inputline.h"

#include "base/src/istring.h"

#include <memory>
#include <vector>

namespace tavi {
class GlobalRuntime;
class Symbol;
} // namespace tavi

namespace tavi::compiler {

// The body of a definition (the header line, when the first line is one, is skipped; its
// name and arguments come from the record).
std::unique_ptr<code::Proto> compileFunction(const FunctionInfo& info, const GlobalRuntime& g,
                                             bool autoCreate);

// One inline statement or expression, `column` being where it starts in its line (from 1,
// for messages). lines gives the source name and line number (the first line's). While a
// command section runs, the locals of its function are names of the code too: it must then
// run with that frame (vm::call with the command frame).
std::unique_ptr<code::Proto> compileInline(const IString& code,
                                           const std::vector<kelvor::InputLine>& lines, int column,
                                           const GlobalRuntime& g, bool autoCreate);

// Binds the code's globals to symbols (creating those the code may create) and its calls to
// the functions known now; self is the function's own symbol (null for inline code).
void link(code::Proto& p, GlobalRuntime& g, Symbol* self);

// True when the first source line of a definition is its header.
bool isHeaderLine(const QString& text);
// True when a line ends with a continuation mark ("&" or "...") outside strings and comments.
bool continues(const std::string& text);
// Where that mark starts in the line, or std::string::npos when the line does not continue.
std::size_t continuationAt(const std::string& text);

} // namespace tavi::compiler
