// tavi::GlobalRuntime: what all scripts share: the global symbols (by name, case ignored), the
// structure types and the registered intrinsics. Symbols and intrinsics are kept for the
// runtime's life (symbols until clearSymbols), so compiled code may hold them by pointer.
#pragma once

#include "tavi/src/symbol.h"
#include "tavi/interface/librarydata.h"
#include "tavi/src/parameter.h"

#include "base/src/istring.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace kelvor {
class IContainer;
}

namespace tavi {

class Library;

// Told of every symbol that comes and goes; the build-specific symbol container
// (symbolthing.h) is one.
class SymbolObserver {
public:
    virtual ~SymbolObserver() = default;
    virtual void symbolAdded(Symbol* symbol) = 0;
    virtual void symbolRemoved(Symbol* symbol) = 0;
    virtual kelvor::IContainer* container() noexcept = 0;
};

// Orders names ignoring case (then by bytes, so that names differing only in case stay apart).
struct CaseInsensitiveLess {
    bool operator()(const IString& a, const IString& b) const;
};

class GlobalRuntime {
public:
    GlobalRuntime();
    GlobalRuntime(const GlobalRuntime&) = delete;
    GlobalRuntime& operator=(const GlobalRuntime&) = delete;
    ~GlobalRuntime();

    // Symbols. Names match ignoring case.
    Symbol* findSymbol(const IString& name) const;
    // A new global symbol with the integer 0 as its value; null when the name exists. An empty
    // name raises Exception. arguments: the argument names of a function (empty for a
    // variable).
    Symbol* createSymbol(const IString& name, const IStringList& arguments);
    // (name, symbol) pairs in the order the symbols were made.
    std::vector<std::pair<IString, Symbol*>> allSymbols() const;
    // The symbols whose names do not start with '$', ordered by name ignoring case.
    std::map<IString, Symbol*, CaseInsensitiveLess> allPublicSymbols() const;
    std::uint64_t numberOfSymbols() const;
    // Removes every symbol (each announced to the observer first).
    void clearSymbols();

    // Structure types. Defining a name again replaces that type in its place; values made
    // before keep the old type. An empty name, an empty or repeated member name raises
    // Exception.
    const StructureType* defineStructure(const IString& name, const IStringList& members);
    std::uint64_t numberOfStructures() const;
    // The type at index i, or null (an empty slot, or i out of range).
    const StructureType* getStructureByIndex(std::uint64_t i) const;
    std::shared_ptr<const StructureType> findStructure(const IString& name) const;

    // Intrinsics (see Main::registerLibrary).
    Library* registerLibrary(Library* lib, bool plugin);
    // The intrinsic called name (case ignored), or null.
    Library* findLibrary(const IString& name) const;
    // The names of every intrinsic, ordered ignoring case.
    IStringList allIntrinsicNames() const;
    // The description of the intrinsic called name (exact: case counts); an unknown name gives
    // a description with an empty name.
    LibraryData getLibraryData(const IString& name, bool exact) const;
    std::uint64_t numberOfLibraries() const;

    // The container that announces symbols added and removed (null until the build-specific
    // symbol container is installed).
    kelvor::IContainer* getSymbolContainer() const noexcept;
    // Installs observer (replacing any), and tells it of every existing symbol.
    void setSymbolObserver(std::unique_ptr<SymbolObserver> observer);
    SymbolObserver* symbolObserver() const noexcept { return observer_.get(); }

    // Whether running scripts poll for interruption.
    void polling(bool on) noexcept { polling_ = on; }
    bool polling() const noexcept { return polling_; }

    // The two debugging switches (the engine's "tavi debug" sets both for one call). While
    // engaged, scripts run under the debugger: they stop at breakpoints, after steps and at
    // errors, and call IInput::debug there. stopAtStart stops the next function that starts;
    // the runtime clears it when it stops there.
    void debugEngaged(bool on) noexcept { debugEngaged_.store(on, std::memory_order_relaxed); }
    bool debugEngaged() const noexcept { return debugEngaged_.load(std::memory_order_relaxed); }
    void debugStopAtStart(bool on) noexcept
    {
        debugStopAtStart_.store(on, std::memory_order_relaxed);
    }
    bool debugStopAtStart() const noexcept
    {
        return debugStopAtStart_.load(std::memory_order_relaxed);
    }

private:
    static IString key(const IString& name);

    mutable std::mutex lock_;
    std::vector<std::unique_ptr<Symbol>> symbols_;
    std::unordered_map<std::string, Symbol*> symbolIndex_;
    std::uint64_t nextSymbolID_ = 1;

    std::vector<std::shared_ptr<const StructureType>> structures_;

    std::vector<std::unique_ptr<Library>> libraries_;
    std::unordered_map<std::string, Library*> libraryIndex_;

    std::unique_ptr<SymbolObserver> observer_;
    bool polling_ = true;
    std::atomic<bool> debugEngaged_{false};
    std::atomic<bool> debugStopAtStart_{false};
};

} // namespace tavi
