// The build-specific bindings of scripting values to model objects: assignment of an object to
// a value, and toPointer<T>(), the object of class T that a value refers to. parameter.h
// includes this header in code built for one dimension. The first object assigned installs
// the runtime's ThingOps (the build-specific object operations the runtime calls).
#pragma once

#include "tavi/src/parameter.h"

#include "utility/interface/icontainer.h"
#include "utility/src/thing.h"

#include "base/src/build.h"

#include <typeinfo>

namespace kelvorxd::taviops {

inline kelvor::thingcore::Internal* internalOf(const kelvor::Thing* t) noexcept
{
    return t ? const_cast<kelvor::thingcore::Internal*>(t->d()) : nullptr;
}
inline IString typeNameOf(const kelvor::Thing* t)
{
    return t->getTypeName();
}
inline std::uint64_t idOf(const kelvor::Thing* t)
{
    return t->getID();
}
inline bool holds(const kelvor::Thing* list, const kelvor::Thing* t)
{
    const auto* c = static_cast<const kelvor::IContainer*>(
        list ? list->convertToType(kelvor::IContainer::type_) : nullptr);
    if (!c || !t)
        return false;
    const kelvor::IThing* found = c->findWithID(t->getID());
    return found && found == static_cast<const kelvor::IThing*>(t);
}

inline const kelvor::Thing* fromIThingOf(kelvor::IThing* t)
{
    return dynamic_cast<const kelvor::Thing*>(t);
}

inline constexpr tavi::ThingOps ops{&internalOf, &typeNameOf, &idOf, &holds, &fromIThingOf};

// Installs the operations once per process.
inline void bind() noexcept
{
    static const bool installed = (tavi::installThingOps(&ops), true);
    (void)installed;
}

} // namespace kelvorxd::taviops

namespace tavi {

inline Parameter::Parameter(const kelvor::Thing* t) : type_(Type::Int), i_(0)
{
    *this = t;
}

inline Parameter& Parameter::operator=(const kelvor::Thing* t)
{
    kelvorxd::taviops::bind();
    setPointer(t, kelvorxd::taviops::internalOf(t));
    return *this;
}

template <typename T>
T* Parameter::toPointer() const
{
    const kelvor::Thing* t = type_ == Type::Pointer ? p_.get() : convertToPoint();
    if (t) {
        if (const void* v = t->convertToType(T::type_))
            return static_cast<T*>(const_cast<void*>(v));
    }
    const IString desc =
        t ? build("Pointer to %1 (%2)", t->getTypeName(), t->getID()) : IString("Null Pointer");
    conversionException(desc, cleanup(typeid(T*).name()));
}

} // namespace tavi
