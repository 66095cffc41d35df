// ISymbol: a global scripting symbol (a variable, a function or an operator) as the program
// and the model information read it.
#pragma once

#include "base/src/istring.h"

#include <cstdint>

namespace tavi {

class IParameter;

class ISymbol {
public:
    virtual IString getName() const = 0;
    // The stored value (a function's last result).
    virtual const IParameter* getValue() const = 0;
    // The declared number of arguments of a function; 0 for a variable.
    virtual std::uint32_t getNumArguments() const = 0;
    virtual bool getIsOperator() const = 0;
    // The symbol has code (a function or an operator).
    virtual bool getIsFunction() const = 0;

protected:
    ~ISymbol() = default;
};

} // namespace tavi
