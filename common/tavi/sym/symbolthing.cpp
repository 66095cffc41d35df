// The model-object view of global scripting symbols (compiled per build).
#include "tavi/sym/symbolthing.h"

namespace kelvorxd {

// The result is an untyped pointer, so a caller must read it as exactly the type it asked for;
// asking for tavi::Symbol yields the wrapped symbol, not this view.
const void* SymbolThing::convertToType(const TType& type) const
{
    if (type == type_)
        return this;
    if (type == tavi::Symbol::type_)
        return symbol_;
    return ThingID::convertToType(type);
}

// Symbols are made by the runtime, never restored through the container.
class SymbolContainer::List final : public kelvor::FlexContainer<SymbolThing> {
public:
    SymbolThing* createFromType(const TType&) override { return nullptr; }
};

SymbolContainer::SymbolContainer() : list_(std::make_unique<List>()) {}

SymbolContainer::~SymbolContainer()
{
    // Runs before the members are destroyed, so no symbol is left attached to a view that goes
    // away with the list.
    for (auto& [symbol, view] : views_)
        symbol->attachThing(nullptr, nullptr);
}

void SymbolContainer::symbolAdded(tavi::Symbol* symbol)
{
    // Null and repeated symbols are ignored, which keeps one view per symbol.
    if (!symbol || views_.count(symbol))
        return;
    auto view = std::make_unique<SymbolThing>(symbol);
    list_->push_back(view.get(), symbol->getID());
    // The unique_ptr gives up the view only after push_back returns; from here views_ holds a
    // plain pointer for lookup.
    SymbolThing* t = view.release();
    views_.emplace(symbol, t);
    symbol->attachThing(t, t->d());
}

void SymbolContainer::symbolRemoved(tavi::Symbol* symbol)
{
    auto it = views_.find(symbol);
    if (it == views_.end())
        return;
    SymbolThing* t = it->second;
    views_.erase(it);
    // Detach first: the symbol must not point at the view once erase drops it.
    symbol->attachThing(nullptr, nullptr);
    list_->erase(t);
}

kelvor::IContainer* SymbolContainer::container() noexcept
{
    return list_.get();
}

kelvor::IContainer* SymbolContainer::install(tavi::GlobalRuntime& runtime)
{
    // An observer already set is kept, so a second call replaces nothing.
    if (!runtime.symbolObserver())
        runtime.setSymbolObserver(std::make_unique<SymbolContainer>());
    return runtime.getSymbolContainer();
}

} // namespace kelvorxd
