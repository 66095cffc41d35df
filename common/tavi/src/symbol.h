// tavi::Symbol: a global scripting symbol (a variable, a function or an operator) with its ID,
// its name, its value and, for a function, its code and declared arguments. Compiled code
// holds symbols by pointer: a symbol lives as long as the global runtime keeps it (until it
// is cleared), so no name is looked up while code runs.
//
// The symbol's model-object view (getIThing, for the symbol container and saved handles) is
// built per dimension (symbolthing.h) and attached when the container is installed.
#pragma once

#include "tavi/interface/isymbol.h"
#include "tavi/src/functioninfo.h"
#include "tavi/src/parameter.h"

#include "utility/src/thingcore.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace kelvor {
class IThing;
}

namespace tavi {

class Symbol;

// The code of a function symbol (the language's).
class FunctionCode {
public:
    virtual ~FunctionCode() = default;
    // Runs the function for symbol with the arguments; the result goes to result when given.
    // Script errors raise Exception.
    virtual void execute(Symbol& symbol, const std::vector<Parameter>& arguments,
                         Parameter* result) = 0;
    // Whether the code keeps itself alive while it runs (the VM's: code replaced while scripts
    // run is retired until the outermost script returns), so that a caller need not hold a
    // reference to it for the call.
    bool keepsItselfAlive() const noexcept { return keepsItselfAlive_; }

protected:
    bool keepsItselfAlive_ = false;
};

class Symbol final : public ISymbol {
public:
    // The class-wide type code of the symbol's object view (convertToType answers it with the
    // symbol).
    static constexpr std::uint32_t type_ = 1283546123;
    // Set when a command changed a symbol's value; cleared by whoever reacts to it.
    static std::atomic<bool> modified_;

    Symbol(std::uint64_t id, const IString& name) : id_(id), name_(name) {}
    Symbol(const Symbol&) = delete;
    Symbol& operator=(const Symbol&) = delete;
    ~Symbol() = default;

    std::uint64_t getID() const noexcept { return id_; }
    const IString& name() const noexcept { return name_; }
    Parameter& value() noexcept { return value_; }
    const Parameter& value() const noexcept { return value_; }

    // A function: its code, its argument names and whether it is an operator.
    void setFunction(std::shared_ptr<FunctionCode> code, const IStringList& arguments,
                     bool isOperator);
    const std::shared_ptr<FunctionCode>& code() const noexcept { return code_; }
    const IStringList& argumentNames() const noexcept { return arguments_; }
    bool isFunction() const noexcept { return code_ != nullptr; }
    bool isOperator() const noexcept { return operator_; }
    // What the function was defined from (null for a variable), kept so that the function can
    // be compiled again after a restore.
    void setDefinition(std::shared_ptr<const FunctionInfo> info) noexcept
    {
        definition_ = std::move(info);
    }
    const FunctionInfo* definition() const noexcept { return definition_.get(); }
    // Runs the function; a symbol without code raises "Symbol <name> is not a function.".
    void execute(const std::vector<Parameter>& arguments, Parameter* result);

    // ISymbol.
    IString getName() const override { return name_; }
    const IParameter* getValue() const override { return &value_; }
    std::uint32_t getNumArguments() const override
    {
        return static_cast<std::uint32_t>(arguments_.size());
    }
    bool getIsOperator() const override { return operator_; }
    bool getIsFunction() const override { return isFunction(); }

    // The object view, null until the symbol container is installed.
    const kelvor::IThing* getIThing() const noexcept { return thing_; }
    kelvor::IThing* getIThing() noexcept { return thing_; }
    // The handle under which the symbol is saved in an archive of the given thread (the empty
    // handle without an object view).
    kelvor::thingcore::Handle getRemapHandle(std::uint32_t thread = 0) const noexcept;
    // A restore: the object view is found under the handle it was saved with (nothing without
    // an object view or with the empty handle).
    void registerSavedHandle(kelvor::thingcore::Handle saved, std::uint32_t thread);
    // Attaches (or, with nulls, detaches) the object view and its private data.
    void attachThing(kelvor::IThing* thing, kelvor::thingcore::Internal* internal) noexcept
    {
        thing_ = thing;
        internal_ = internal;
    }

private:
    std::uint64_t id_;
    IString name_;
    Parameter value_;
    std::shared_ptr<FunctionCode> code_;
    IStringList arguments_;
    std::shared_ptr<const FunctionInfo> definition_;
    bool operator_ = false;
    kelvor::IThing* thing_ = nullptr;
    kelvor::thingcore::Internal* internal_ = nullptr;
};

} // namespace tavi
