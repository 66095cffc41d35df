// Where a tavi error happened, and the one shape of every error text of the language:
//
//     <message>
//         In <where> at line <N> of source <S>.
#pragma once

#include "base/src/istring.h"

#include <cstdint>
#include <string>

namespace tavi::diag {

// What a piece of code is: a function (or operator) of a name, or inline code starting at a
// column of its line.
struct SourceInfo {
    IString source_;
    IString function_; // empty for inline code
    std::int32_t column_ = 0;
};

// "function NAME" or "inline code at column C".
std::string where(const SourceInfo& info);
// "\n    In <where> at line <N> of source <S>."
std::string place(const SourceInfo& info, std::int32_t line);
// "\n    Called from <where> at line <N> of source <S>."
std::string calledFrom(const SourceInfo& info, std::int32_t line);

// The one way a compile error leaves the compiler (lexer, parser, code generator, linking,
// the checks of a definition): Exception "<message>" + place(info, line).
[[noreturn]] void compileError(const SourceInfo& info, std::int32_t line,
                               const std::string& message);

} // namespace tavi::diag

namespace tavi::lex {
using diag::SourceInfo;
}
