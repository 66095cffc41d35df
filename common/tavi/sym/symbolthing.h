// The model-object view of global scripting symbols, compiled per build (tavisym3d,
// tavisym2d): SymbolThing, one per symbol, answers convertToType(tavi::Symbol::type_) with its
// symbol; SymbolContainer holds them, in the order and with the IDs of the symbols, and
// announces every symbol added and removed through its container signals.
#pragma once

#include "tavi/src/globalruntime.h"
#include "tavi/src/symbol.h"

#include "utility/src/flexcontainer.h"
#include "utility/src/link.h"
#include "utility/src/thing.h"

#include <unordered_map>

namespace kelvorxd {

class SymbolThing : public kelvor::ThingID, public kelvor::Link<SymbolThing> {
public:
    static constexpr TType type_ = 1283546124;

    explicit SymbolThing(tavi::Symbol* symbol) noexcept : symbol_(symbol) {}

    tavi::Symbol* symbol() const noexcept { return symbol_; }

    TType getType() const override { return type_; }
    IString getTypeName() const override { return "Symbol"; }
    IString getName() const override { return symbol_->name(); }
    const void* convertToType(const TType& type) const override;

private:
    tavi::Symbol* symbol_;
};

class SymbolContainer final : public tavi::SymbolObserver {
public:
    SymbolContainer();
    ~SymbolContainer() override;

    void symbolAdded(tavi::Symbol* symbol) override;
    void symbolRemoved(tavi::Symbol* symbol) override;
    kelvor::IContainer* container() noexcept override;

    // Installs a symbol container into the runtime unless one is there; returns the
    // runtime's container.
    static kelvor::IContainer* install(tavi::GlobalRuntime& runtime);

private:
    class List;
    std::unique_ptr<List> list_;
    std::unordered_map<tavi::Symbol*, SymbolThing*> views_;
};

} // namespace kelvorxd
