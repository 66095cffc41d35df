// tavi::FunctionInfo: what a script function or operator is defined from (its name, its
// argument names and its source lines).
#pragma once

#include "utility/src/inputline.h"

#include "base/src/istring.h"

#include <string>
#include <vector>

namespace tavi {

struct FunctionInfo {
    std::string name_;
    StringList arguments_;
    std::vector<kelvor::InputLine> source_;
    bool operator_ = false;
    int tokenOffset_ = 0; // the first token of the first source line that belongs to the body
};

} // namespace tavi
