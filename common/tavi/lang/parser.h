// The tavi parser: recursive descent from tokens to the syntax tree (grammar in docs/tavi.md;
// each parse function starts with its rule). Syntax errors raise Exception through the
// lexer's error path, with the source name and line.
#pragma once

#include "tavi/lang/ast.h"
#include "tavi/lang/lexer.h"

#include <vector>

namespace tavi::parse {

// The body of a definition: the lines from `first` up to the line "end" (which must come,
// followed by nothing but blank or comment lines).
void parseFunction(const std::vector<lex::SourceLine>& lines, std::size_t first,
                   const lex::SourceInfo& info, ast::Tree& tree);

// One inline statement or expression (it may continue over several lines with '&'). A lone
// expression becomes a Call statement whose value is the line's result.
void parseInline(const std::vector<lex::SourceLine>& lines, const lex::SourceInfo& info,
                 ast::Tree& tree);

} // namespace tavi::parse
