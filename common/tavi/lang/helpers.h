// The script-aware readers of command lines: what the engine's commands use to take tavi
// values, symbols and inline code from a parsed line (any IParse). Each reads at the parser's
// position, or at `mark` when one is given; a read that succeeds moves past what it read, one
// that fails moves nothing.
//
// In a command line a script value is written "@NAME" (a global symbol, or a local of the
// function whose command section is running) or "[EXPR]" (an expression).
#pragma once

#include "tavi/src/parameter.h"

#include "kernel/interface/iparse.h"

#include "utility/src/inputline.h"

#include "base/src/istring.h"

#include <QtCore/QList>

#include <vector>

namespace tavi {

class Symbol;

using RetCode = kelvor::IParse::RetCode;
using IMark = kelvor::IParse::IMark;

// The inline code of a line whose token at the position starts with '@': the text after the
// '@' to the end of the command (its continuation lines joined by line feeds). The parser
// moves past every token.
IString getCodeFromTAVIPrefix(const kelvor::IParse& parse, IMark* mark = nullptr);

// Runs inline code; the text of an expression's value, empty for a statement. lines are the
// command's input lines, column where the code starts in its line (from 1). Errors raise
// Exception with the code's place.
IString taviInlineCommand(const IString& code, const QList<kelvor::InputLine>& lines, int column);

// A token "@NAME" or "[EXPR]" as a script value: rcOK with the value, rcMiss when no token is
// left, rcBad for any other token. "@NAME" that names nothing, or an expression that fails,
// raises Exception.
RetCode isTaviSubstitution(const kelvor::IParse& parse, Parameter* value, IMark* mark = nullptr);

// A word naming a global symbol (a function only, when functionOnly): rcOK with the symbol;
// rcBad when the word names none; rcMiss when no word is left. With stripAt a leading '@' is
// dropped first.
RetCode isSymbol(const kelvor::IParse& parse, Symbol** symbol, IMark* mark = nullptr,
                 bool functionOnly = false, bool stripAt = true);
// The same, raising "There is no TAVI symbol NAME." (or the parser's missing-word error)
// instead of failing.
Symbol* toSymbol(const kelvor::IParse& parse, IMark* mark = nullptr, bool functionOnly = false,
                 bool stripAt = true);

// A word (a leading '@' dropped) naming a local of the running function (the one whose
// command section is running) or a global symbol: rcOK and the value to assign. With create,
// an unknown name makes a new global symbol.
RetCode isSymbolOrLocal(const kelvor::IParse& parse, Parameter** target, IMark* mark = nullptr,
                        bool create = false);

// One index per dimension of the array (integers from 1 to the dimension's size), as the
// array's 0-based multi-index. A missing or bad index raises the parser's error.
void getTaviIndices(const kelvor::IParse& parse, const Array& array, ArrayIndex* indices,
                    IMark* mark = nullptr);

// One script value: a substitution; else a vector "(x,y,z)" or "(x,y)"; an integer; a float;
// a boolean word (on, off, true, false, yes, no); a text (quoted, or a bare word). rcOK with
// the value (value unchanged otherwise), rcMiss when no token is left.
RetCode isParameter(const kelvor::IParse& parse, Parameter* value, IMark* mark = nullptr);
// The same, raising the parser's missing-parameter error when no token is left.
Parameter toParameter(const kelvor::IParse& parse, IMark* mark = nullptr);

// The values of every token left (each as toParameter reads it).
std::vector<Parameter> getSymbolArguments(const kelvor::IParse& parse, IMark* mark = nullptr);

} // namespace tavi
