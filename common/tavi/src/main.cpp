// The scripting runtime object and its options.
#include "tavi/src/main.h"

#include "tavi/src/globalruntime.h"
#include "tavi/lang/lexer.h"
#include "tavi/lang/vm.h"
#include "tavi/src/moduleslots.h"
#include "tavi/src/library.h"
#include "tavi/src/symbol.h"

#include <atomic>

namespace tavi {

Main* Main::global_ = nullptr;

namespace {
// One switch for the whole process rather than one per Main; the conversions of Parameter consult
// it when a boolean is wanted as a number.
std::atomic<bool> boolConvertOn{false};
} // namespace

void boolConvert(bool on) noexcept
{
    boolConvertOn.store(on);
}

bool boolConvert() noexcept
{
    return boolConvertOn.load(std::memory_order_relaxed);
}

std::atomic<const void*>& groupLookupSlot() noexcept
{
    static std::atomic<const void*> slot{nullptr};
    return slot;
}

// Needs the complete GlobalRuntime, which the header only declares, and so does the destructor.
// Construction leaves global_ as it is.
Main::Main() : globalRuntime_(std::make_unique<GlobalRuntime>()) {}

Main::~Main()
{
    // Destroying a Main that is not the current runtime must leave global_ pointing at the other
    // one.
    if (global_ == this)
        global_ = nullptr;
}

void Main::initialize(IInput* input, IOutput* output, const IString& name)
{
    input_ = input;
    output_ = output;
    name_ = name;
}

void Main::reset()
{
    if (vm::running())
        throw Exception("The model cannot be reset while a script is running.");
    globalRuntime_->clearSymbols();
    // Call sites remember their callees per generation of definitions: none stays valid.
    vm::definitionsChanged();
}

Library* Main::registerLibrary(Library* lib, bool plugin)
{
    return globalRuntime_->registerLibrary(lib, plugin);
}

bool Main::isOperator(char c) const
{
    // The zero character is refused before a one-character name is made of it.
    if (c == 0)
        return false;
    if (lex::operatorCharacters.find(c) != std::string_view::npos)
        return true;
    // Beyond the lexer's own characters, a symbol whose name is this one character counts if it is
    // an operator.
    const Symbol* s = globalRuntime_->findSymbol(IString(c));
    return s && s->isOperator();
}

LibraryData Main::getLibraryData(const IString& name, bool exact) const
{
    return globalRuntime_->getLibraryData(name, exact);
}

std::vector<IMain::GlobalSymbol> Main::getPublicGlobals() const
{
    std::vector<GlobalSymbol> out;
    if (!globalRuntime_)
        return out;
    for (const auto& [name, symbol] : globalRuntime_->allPublicSymbols()) {
        if (!symbol)
            continue;
        if (symbol->isFunction()) {
            // A function is listed with an empty value text, so a value is read only from the
            // other symbols.
            out.push_back({symbol->name(), IString("Function"), IString()});
            continue;
        }
        const Parameter& value = symbol->value();
        out.push_back({symbol->name(), value.typeName(), value.toString()});
    }
    return out;
}

} // namespace tavi
