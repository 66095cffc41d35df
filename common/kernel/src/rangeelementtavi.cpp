/*
 * Filters objects by calling a script function that is known by name and resolved lazily. look()
 * fills func_ and sets looked_ at the first test, and later tests reuse the pointer. Renaming,
 * copying and the symbol container's signals clear looked_, so the next test searches again. The
 * name is the lasting state: it is what gets copied and saved, while the pointer is only a cache.
 */
#include "kernel/src/rangeelementtavi.h"

#include "shared/src/archive.h"
#include "shared/src/imutexlocker.h"
#include "tavi/lang/helpers.h"
#include "tavi/src/globalruntime.h"
#include "tavi/src/main.h"
#include "tavi/src/parameter.h"
#include "tavi/src/pointerthing.h"
#include "tavi/src/symbol.h"
#include "utility/interface/icontainer.h"
#include "utility/src/thing.h"

#include <cfloat>
#include <cstdint>
#include <memory>
#include <vector>

namespace kelvorxd {

namespace {

constexpr int lockTimeout = 30000;
constexpr const char* sourceName = "common/kernel/src/rangeelementtavi";

// Asked for afresh at each use, and null while there is no script main object.
tavi::GlobalRuntime* scriptRuntime()
{
    tavi::Main* main = tavi::Main::global_;
    return main ? main->globalRuntime() : nullptr;
}

} // namespace

RangeElementTavi::RangeElementTavi(kelvor::IProgram* program) : RangeElement(program)
{
    functionNameChanged.connect0(changed);
    // Without a runtime or a symbol container at construction the element stays unconnected and
    // hears of no later changes to symbols.
    if (tavi::GlobalRuntime* rt = scriptRuntime()) {
        if (const kelvor::IContainer* symbols = rt->getSymbolContainer()) {
            symbols->getAddedSignal().connect(this, &RangeElementTavi::onSymbolAdded);
            symbols->getRemovedSignal().connect(this, &RangeElementTavi::onSymbolRemoved);
        }
    }
}

const void* RangeElementTavi::convertToType(TType type) const
{
    if (type == RangeElementTavi::type_)
        return this;
    if (type == IRangeElementTavi::type_)
        return static_cast<const IRangeElementTavi*>(this);
    return RangeElement::convertToType(type);
}

bool RangeElementTavi::isTwoArgumentFunction(const tavi::Symbol* symbol)
{
    return symbol && symbol->isFunction() && symbol->getNumArguments() == 2;
}

// Const because tests call it; the cache fields and the mutex are mutable for this reason.
void RangeElementTavi::look() const
{
    kelvor::IMutexLocker lock(&mutex_, lockTimeout, __LINE__, sourceName);
    if (looked_)
        return;
    // Set before the search, so a failed search is remembered too and is not repeated for every
    // object tested.
    looked_ = true;
    tavi::GlobalRuntime* rt = scriptRuntime();
    func_ = rt ? rt->findSymbol(IString(name_)) : nullptr;
}

bool RangeElementTavi::isIn(const DVect& pos, const kelvor::IThing* thing) const
{
    look();
    tavi::Symbol* f = func_;
    if (!isTwoArgumentFunction(f))
        return true;
    tavi::Symbol::modified_ = true;
    std::vector<tavi::Parameter> arguments;
    arguments.reserve(2);
    arguments.emplace_back(pos);
    // The void pointer must be cast to the very type whose code was asked for. Without an object a
    // null pointer is still passed, which keeps the argument count at two.
    const auto* object =
        thing ? static_cast<const kelvor::Thing*>(thing->convertToType(kelvor::Thing::type_))
              : nullptr;
    arguments.emplace_back(object);
    // Starts at 0, so a function that sets no result fails the object.
    tavi::Parameter result(0);
    f->execute(arguments, &result);
    switch (result.type()) {
    case tavi::Parameter::Type::Bool:
        return result.getBool();
    case tavi::Parameter::Type::Int:
        // The limits span the whole integer range, so they exclude no value: 3 or -1 passes and 0
        // fails.
        return result.getInt(INT64_MIN, INT64_MAX) != 0;
    case tavi::Parameter::Type::Double:
        return result.getDouble(-DBL_MAX, DBL_MAX) != 0.0;
    default:
        return false;
    }
}

bool RangeElementTavi::isValid() const
{
    if (func_)
        return true;
    // The symbol found here is not stored, so asking for validity leaves the cache for look() to
    // fill.
    tavi::GlobalRuntime* rt = scriptRuntime();
    return rt && rt->findSymbol(IString(name_)) != nullptr;
}

RangeElement* RangeElementTavi::parse(const kelvor::IParse& parse,
                                      kelvor::IParse::IMark* mark) const
{
    if (parse.isKeyword("tavi", nullptr, mark) != kelvor::IParse::rcOK)
        return nullptr;
    tavi::Symbol* symbol = tavi::toSymbol(parse, mark, false, true);
    if (!isTwoArgumentFunction(symbol))
        parse.throwError(QStringLiteral(
            "TAVI symbol used as a filter element must be a function accepting 2 arguments."));
    auto e = std::make_unique<RangeElementTavi>(getIProgram());
    // The name comes from the symbol itself, and the lookup is marked as done because the symbol
    // is already at hand.
    e->name_ = QString(symbol->name());
    e->func_ = symbol;
    e->looked_ = true;
    return e.release();
}

void RangeElementTavi::onSymbolAdded(const kelvor::IThing* symbol, const kelvor::IContainer*)
{
    if (!symbol || name_.isEmpty())
        return;
    auto* s = static_cast<const tavi::Symbol*>(symbol->convertToType(tavi::Symbol::type_));
    // Names are matched without regard to case, and a symbol that is not a two-argument function
    // leaves the cache untouched.
    if (!s || QString(s->name()).compare(name_, Qt::CaseInsensitive) != 0 ||
        !isTwoArgumentFunction(s))
        return;
    func_ = const_cast<tavi::Symbol*>(s);
    // The next test searches by name again and replaces the pointer just set with what the runtime
    // returns.
    looked_ = false;
}

void RangeElementTavi::onSymbolRemoved(const kelvor::IThing* symbol, const kelvor::IContainer*)
{
    const auto* s =
        symbol ? static_cast<const tavi::Symbol*>(symbol->convertToType(tavi::Symbol::type_))
               : nullptr;
    // Removal of some other symbol is ignored; a null symbol drops the cached function whichever
    // it is.
    if (symbol && s != func_)
        return;
    // The pointer is given up here so that no later test calls a symbol that has left the
    // container.
    func_ = nullptr;
    looked_ = false;
}

void RangeElementTavi::setFunctionName(const QString& name)
{
    {
        // The block frees the mutex before the signal goes out. A listener that runs a test would
        // reach look(), which takes the same mutex, and a QMutex is not recursive by default.
        kelvor::IMutexLocker lock(&mutex_, lockTimeout, __LINE__, sourceName);
        if (name == name_)
            return;
        name_ = name;
        func_ = nullptr;
        looked_ = false;
    }
    functionNameChanged(name_);
}

void RangeElementTavi::copy(const IRangeElement* other)
{
    RangeElement::copy(other);
    if (const auto* o = dynamic_cast<const RangeElementTavi*>(other)) {
        name_ = o->name_;
        // The other element's pointer is not taken over; this one finds the function by name at
        // its next test.
        func_ = nullptr;
        looked_ = false;
    }
}

void RangeElementTavi::print(kelvor::TextStream& out) const
{
    RangeElement::print(out);
    out << " " << name_;
}

QStringList RangeElementTavi::getCommandSwitches() const
{
    QStringList list{QStringLiteral("tavi @%1 ").arg(name_)};
    list << RangeElement::getCommandSwitches();
    return list;
}

void RangeElementTavi::save(kelvor::Archive2& a) const
{
    RangeElement::save(a);
    a.save("Name", name_);
}

bool RangeElementTavi::restore(kelvor::Archive2& a, uint64_t label)
{
    if (RangeElement::restore(a, label))
        return true;
    if (label == kelvor::Label("Name").encode_)
        return a.restore(name_);
    func_ = nullptr;
    looked_ = false;
    return false;
}

} // namespace kelvorxd
