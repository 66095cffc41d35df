// ITextInput: where the engine asks for one line of typed input (the console, a prompt).
#pragma once

#include "utility/src/inputline.h"

namespace kelvor {

class ITextInput {
public:
    // The next line the user gives for the request described by `context`.
    virtual InputLine getInput(const InputContext& context) = 0;
    virtual ~ITextInput() = default;
};

} // namespace kelvor
