// IMain: the scripting runtime as the program sees it (the editor's highlighting asks it which
// names are intrinsics and which characters are operators).
#pragma once

#include "tavi/interface/librarydata.h"

namespace tavi {

class IMain {
public:
    // True when c is the symbol of a defined operator.
    virtual bool isOperator(char c) const = 0;
    // The description of the intrinsic called name (case ignored unless exact); an unknown
    // name gives a description with an empty name.
    virtual LibraryData getLibraryData(const IString& name, bool exact) const = 0;

protected:
    ~IMain() = default;
};

} // namespace tavi
