// The built-in functions of the tavi language: one table, one row per name (see docs/tavi.md,
// "Expressions"). A built-in is called with its arguments in consecutive registers; it
// raises Exception naming the argument position on a bad argument.
#pragma once

#include "tavi/src/parameter.h"

#include <string_view>

namespace tavi::builtin {

using Function = void (*)(const Parameter* args, int count, Parameter& result);

struct Entry {
    const char* name_;
    int minArgs_;
    int maxArgs_;
    Function function_;
};

// The number of a built-in by its lower-case name, or -1.
int find(std::string_view lowerName);
const Entry& get(int id);

} // namespace tavi::builtin
