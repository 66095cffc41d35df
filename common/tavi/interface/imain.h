// IMain: the scripting runtime as the program sees it (the editor's highlighting asks it which
// names are intrinsics and which characters are operators; the global-symbols tab lists the
// public globals).
#pragma once

#include "tavi/interface/librarydata.h"

#include <vector>

namespace tavi {

class IMain {
public:
    // True when c is the symbol of a defined operator.
    virtual bool isOperator(char c) const = 0;
    // The description of the intrinsic called name (case ignored unless exact); an unknown
    // name gives a description with an empty name.
    virtual LibraryData getLibraryData(const IString& name, bool exact) const = 0;
    // A public global symbol as the program lists it: its name, the type of its value
    // ("Function" for a function) and the value as text (empty for a function).
    struct GlobalSymbol {
        IString name;
        IString type;
        IString value;
    };
    // The global symbols whose names do not start with '$', ordered by name ignoring case.
    virtual std::vector<GlobalSymbol> getPublicGlobals() const = 0;

protected:
    ~IMain() = default;
};

} // namespace tavi
