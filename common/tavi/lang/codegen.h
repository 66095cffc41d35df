// The tavi code generator: from the syntax tree to a Proto (register bytecode). Names are
// resolved here, once (docs/tavi.md, "Scoping"); errors raise Exception with the source name
// and line. Globals are recorded by name in the Proto and bound to symbols afterwards (see
// compiler.h), so that a failed compilation creates nothing.
#pragma once

#include "tavi/lang/ast.h"
#include "tavi/lang/diag.h"
#include "tavi/lang/proto.h"

#include "base/src/istring.h"

#include <memory>
#include <vector>

namespace tavi {
class Library;
class Symbol;
} // namespace tavi

namespace tavi::code {

// What the code generator asks of the runtime.
class Environment {
public:
    virtual ~Environment() = default;
    // The global symbol called name (case ignored), or null.
    virtual const Symbol* findSymbol(const IString& name) const = 0;
    // The intrinsic called name (case ignored), or null.
    virtual Library* findIntrinsic(const IString& name) const = 0;
    // Whether unknown names become global symbols.
    virtual bool autoCreate() const = 0;
    // For inline code: the register of a local called name of the function whose command
    // section runs, or -1.
    virtual int outerLocal(const IString&) const { return -1; }
};

struct FunctionHeader {
    IString name_;                   // as written
    std::vector<IString> arguments_; // as written
    bool isOperator_ = false;
};

std::unique_ptr<Proto> generateFunction(const ast::Tree& tree, const FunctionHeader& header,
                                        const diag::SourceInfo& info, const Environment& env);
std::unique_ptr<Proto> generateInline(const ast::Tree& tree, const diag::SourceInfo& info,
                                      const Environment& env);

} // namespace tavi::code
