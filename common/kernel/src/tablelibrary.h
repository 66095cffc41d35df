// TableLibrary: the table functions of scripts ("table", "table.x", ..., "table.spectrum"):
// table values by x or by index, sizes, names, IDs and labels, creating, finding, clearing
// and deleting tables, a table as a list of points and back, and the numerics
// (tablenumerics.h). A table argument is a table pointer, else the value's text naming a table
// (or giving its ID), which creates an empty table of that name when there is none. Most
// functions also take a list of (x, y) points instead of a table. While scripts run on several
// threads the table list's lock is held for each call on a table.
#pragma once

#include "module/src/librarymodule.h"

#include <cstdint>

namespace kelvorxd {

class Table;

class TableLibrary : public LibraryModule {
public:
    enum FID : std::uint32_t {
        fidLookup = 0,
        fidX = 1,
        fidY = 2,
        fidSize = 3,
        fidGet = 4,
        fidValue = 5,
        fidDelete = 6,
        fidName = 7,
        fidID = 8,
        fidClear = 9,
        fidCreate = 10,
        fidFind = 11,
        fidLabel = 12,
        fidList = 13,
        fidIntegrate = 14,
        fidDerivative = 15,
        fidFFT = 16,
        fidSpectrum = 17
    };

    TableLibrary(std::uint32_t code, const IString& signature) : LibraryModule(code, signature) {}

    // Registers the 18 functions with the scripting runtime.
    static void registerAll();

    void get(const tavi::GetArgument& arg, tavi::Parameter* result) override;
    void set(const tavi::SetArgumentList& arg) override;

private:
    // get for a list of points as the first argument (no table, no lock).
    void getList(const tavi::GetArgument& arg, tavi::Parameter* result) const;
    void getTable(const tavi::GetArgument& arg, tavi::Parameter* result);
};

} // namespace kelvorxd
