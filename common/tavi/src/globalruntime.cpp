// What all scripts share: global symbols, structure types and registered intrinsics.
#include "tavi/src/globalruntime.h"

#include "tavi/src/library.h"

#include "base/src/baseexception.h"

#include <algorithm>

namespace tavi {

// Sorting "b" against "A" is settled by the insensitive comparison. "abc" and "ABC" tie there, so
// the byte order decides and puts "ABC" first. Without that second step a map ordered this way
// would treat the two as one key and drop one of them.
bool CaseInsensitiveLess::operator()(const IString& a, const IString& b) const
{
    const int c = a.compare(b, IString::Insensitive);
    if (c != 0)
        return c < 0;
    // The casts pick the byte comparison of std::string, whatever ordering IString itself has.
    return static_cast<const std::string&>(a) < static_cast<const std::string&>(b);
}

GlobalRuntime::GlobalRuntime() = default;

GlobalRuntime::~GlobalRuntime()
{
    // The observer's object views refer to the symbols: they go first.
    if (observer_) {
        // The symbols are still alive here, so the observer may use each pointer it is handed.
        for (const auto& s : symbols_)
            observer_->symbolRemoved(s.get());
        observer_.reset();
    }
    symbols_.clear();
    libraries_.clear();
}

// Both indexes are filled and searched through this one form, which is what makes lookups ignore
// case: "Foo" and "FOO" give the same key.
IString GlobalRuntime::key(const IString& name)
{
    return name.toLower();
}

// ---- symbols ----

Symbol* GlobalRuntime::findSymbol(const IString& name) const
{
    std::lock_guard<std::mutex> guard(lock_);
    auto it = symbolIndex_.find(key(name));
    return it == symbolIndex_.end() ? nullptr : it->second;
}

// The vector owns the symbol and the index only points to it, so both must change together under
// the lock.
Symbol* GlobalRuntime::createSymbol(const IString& name, const IStringList& arguments)
{
    if (name.isEmpty())
        throw Exception("A symbol needs a name.");
    Symbol* symbol = nullptr;
    {
        std::lock_guard<std::mutex> guard(lock_);
        const std::string k = key(name);
        if (symbolIndex_.count(k))
            return nullptr;
        auto owned = std::make_unique<Symbol>(nextSymbolID_, name);
        owned->setFunction(nullptr, arguments, false);
        symbol = owned.get();
        symbols_.push_back(std::move(owned));
        // If the index cannot take the entry, the symbol is taken out again (and destroyed), so
        // that no symbol is owned yet impossible to find.
        try {
            symbolIndex_.emplace(k, symbol);
        } catch (...) {
            symbols_.pop_back();
            throw;
        }
        // Counted up only after both insertions worked, so a failed creation uses up no ID.
        ++nextSymbolID_;
    }
    // Outside the lock: listeners of the container may look symbols up.
    if (observer_)
        observer_->symbolAdded(symbol);
    return symbol;
}

std::vector<std::pair<IString, Symbol*>> GlobalRuntime::allSymbols() const
{
    std::lock_guard<std::mutex> guard(lock_);
    std::vector<std::pair<IString, Symbol*>> out;
    out.reserve(symbols_.size());
    for (const auto& s : symbols_)
        out.emplace_back(s->name(), s.get());
    return out;
}

// The pointers stay owned by the runtime and are valid until clearSymbols or its destruction.
std::map<IString, Symbol*, CaseInsensitiveLess> GlobalRuntime::allPublicSymbols() const
{
    std::lock_guard<std::mutex> guard(lock_);
    std::map<IString, Symbol*, CaseInsensitiveLess> out;
    for (const auto& s : symbols_)
        if (!s->name().startsWith("$"))
            out.emplace(s->name(), s.get());
    return out;
}

std::uint64_t GlobalRuntime::numberOfSymbols() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return symbols_.size();
}

void GlobalRuntime::clearSymbols()
{
    // Takes over the symbols so that they outlive the lock: lookups already find nothing while the
    // observer is told, and the objects are destroyed only when this goes out of scope. The ID
    // counter is not reset, so later symbols get new IDs.
    std::vector<std::unique_ptr<Symbol>> gone;
    {
        std::lock_guard<std::mutex> guard(lock_);
        gone.swap(symbols_);
        symbolIndex_.clear();
    }
    if (observer_)
        for (const auto& s : gone)
            observer_->symbolRemoved(s.get());
}

// ---- structures ----

const StructureType* GlobalRuntime::defineStructure(const IString& name, const IStringList& members)
{
    if (name.isEmpty())
        throw Exception("A structure needs a name.");
    for (std::size_t i = 0; i < members.size(); ++i) {
        if (members[i].isEmpty())
            throw Exception("Structure {} has a member without a name.", name);
        // Compares each member with those before it, ignoring case: "x" followed by "X" counts as
        // a repetition. All checks are done before the lock is taken and before anything is
        // changed.
        for (std::size_t j = 0; j < i; ++j)
            if (members[j].compare(members[i], IString::Insensitive) == 0)
                throw Exception("Structure {} has the member {} twice.", name, members[i]);
    }
    auto type = std::make_shared<StructureType>();
    type->name_ = name;
    type->members_ = members;
    std::lock_guard<std::mutex> guard(lock_);
    for (auto& s : structures_) {
        if (s && s->name_.compare(name, IString::Insensitive) == 0) {
            // Replacing the pointer in its slot keeps the index of the type and the number of
            // types unchanged. The old type lives on for as long as another shared_ptr holds it.
            s = type;
            return s.get();
        }
    }
    structures_.push_back(type);
    return structures_.back().get();
}

std::uint64_t GlobalRuntime::numberOfStructures() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return structures_.size();
}

const StructureType* GlobalRuntime::getStructureByIndex(std::uint64_t i) const
{
    std::lock_guard<std::mutex> guard(lock_);
    return i < structures_.size() ? structures_[i].get() : nullptr;
}

// Returns shared ownership, so the caller's type survives a later redefinition of the name.
std::shared_ptr<const StructureType> GlobalRuntime::findStructure(const IString& name) const
{
    std::lock_guard<std::mutex> guard(lock_);
    for (const auto& s : structures_)
        if (s && s->name_.compare(name, IString::Insensitive) == 0)
            return s;
    return nullptr;
}

// ---- intrinsics ----

Library* GlobalRuntime::registerLibrary(Library* lib, bool plugin)
{
    // Takes ownership at once: when anything below throws, the intrinsic is deleted, so the caller
    // must not use or delete lib after a failure.
    std::unique_ptr<Library> owned(lib);
    if (!lib)
        throw Exception("There is no intrinsic to register.");
    // Must come before the key is made, since parsing the description is what sets name_.
    lib->parseDescription();
    lib->plugin_ = plugin;
    const std::string k = key(lib->name_);
    std::lock_guard<std::mutex> guard(lock_);
    if (libraryIndex_.count(k))
        throw Exception("Intrinsic {} is already registered.", lib->name_);
    libraryIndex_.emplace(k, lib);
    try {
        // When push_back throws, owned has not been moved from and still deletes the intrinsic.
        // The index entry is therefore erased first, or it would point to a deleted object.
        libraries_.push_back(std::move(owned));
    } catch (...) {
        libraryIndex_.erase(k);
        throw;
    }
    return lib;
}

Library* GlobalRuntime::findLibrary(const IString& name) const
{
    std::lock_guard<std::mutex> guard(lock_);
    auto it = libraryIndex_.find(key(name));
    return it == libraryIndex_.end() ? nullptr : it->second;
}

IStringList GlobalRuntime::allIntrinsicNames() const
{
    IStringList names;
    {
        std::lock_guard<std::mutex> guard(lock_);
        names.reserve(libraries_.size());
        for (const auto& l : libraries_)
            names.push_back(l->name_);
    }
    // Sorts the copied names, so the lock need not be held for it.
    std::sort(names.begin(), names.end(), CaseInsensitiveLess());
    return names;
}

LibraryData GlobalRuntime::getLibraryData(const IString& name, bool exact) const
{
    const Library* lib = findLibrary(name);
    if (!lib || (exact && lib->name_ != name))
        return LibraryData();
    // Copies only the LibraryData part of the intrinsic, so the result does not depend on the
    // Library object.
    return static_cast<const LibraryData&>(*lib);
}

std::uint64_t GlobalRuntime::numberOfLibraries() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return libraries_.size();
}

// ---- the symbol container ----

kelvor::IContainer* GlobalRuntime::getSymbolContainer() const noexcept
{
    return observer_ ? observer_->container() : nullptr;
}

// The old observer hears every symbol removed while it is still installed, then the new one hears
// every symbol added. A null observer just uninstalls the old one.
void GlobalRuntime::setSymbolObserver(std::unique_ptr<SymbolObserver> observer)
{
    if (observer_)
        for (const auto& s : symbols_)
            observer_->symbolRemoved(s.get());
    observer_ = std::move(observer);
    if (observer_)
        for (const auto& s : symbols_)
            observer_->symbolAdded(s.get());
}

} // namespace tavi
