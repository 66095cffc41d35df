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
inline const void* containerOf(const kelvor::Thing* t)
{
    return static_cast<const void*>(t->getContainer());
}
inline const void* asContainer(const kelvor::Thing* t)
{
    return t->convertToType(kelvor::IContainer::type_);
}

inline constexpr tavi::ThingOps ops{&internalOf, &typeNameOf, &idOf, &containerOf, &asContainer};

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
