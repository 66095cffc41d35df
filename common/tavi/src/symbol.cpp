// Global scripting symbols.
#include "tavi/src/symbol.h"

#include "base/src/baseexception.h"

namespace tavi {

std::atomic<bool> Symbol::modified_{false};

// Replaces the code, argument names and operator flag together but leaves value_ and definition_
// as they were; setDefinition must be called separately.
void Symbol::setFunction(std::shared_ptr<FunctionCode> code, const IStringList& arguments,
                         bool isOperator)
{
    code_ = std::move(code);
    arguments_ = arguments;
    operator_ = isOperator;
}

void Symbol::execute(const std::vector<Parameter>& arguments, Parameter* result)
{
    FunctionCode* code = code_.get();
    if (!code)
        throw Exception("Symbol {} is not a function.", name_);
    // Code that keeps itself alive is run through the raw pointer, which saves a shared_ptr copy
    // and its reference counting on the call.
    if (code->keepsItselfAlive()) {
        code->execute(*this, arguments, result);
        return;
    }
    // Keep the code alive even if the function redefines itself while it runs.
    const std::shared_ptr<FunctionCode> held = code_;
    held->execute(*this, arguments, result);
}

kelvor::thingcore::Handle Symbol::getRemapHandle(std::uint32_t) const noexcept
{
    // The thread is ignored: the handle depends on internal_ alone.
    return internal_ ? kelvor::thingcore::remapHandle(internal_) : kelvor::thingcore::Handle();
}

void Symbol::registerSavedHandle(kelvor::thingcore::Handle saved, std::uint32_t thread)
{
    // Main::restore registers this before Main::remap looks up the saved pointer handles.
    if (internal_ && thing_ && saved.valid())
        kelvor::thingcore::registerHandle(internal_, saved, thing_, thread);
}

} // namespace tavi
