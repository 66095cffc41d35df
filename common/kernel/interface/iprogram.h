// IProgram: the engine object as the program sees it. The engine library's createInstance
// returns one; it is freed only by destroy(), inside the library (there is no virtual
// destructor). Interfaces are found by their run-time type name, typeid(I).name().
#pragma once

#include "base/src/extent.h"
#include "base/src/istring.h"

#include <QtCore/QString>

#include <cstdint>
#include <typeinfo>

namespace kelvor {

class IKernel;
class IKernelInput;
class IKernelOutput;

class IProgram {
public:
    virtual IString getName() const = 0;
    virtual uint32_t getCodeVersion() const = 0;
    virtual uint32_t getUpdateVersion() const = 0;
    virtual IKernelInput* getIKernelInput() const = 0;
    virtual IKernelOutput* getIKernelOutput() const = 0;
    virtual uint64_t getStep() const = 0;
    virtual DExtent3 getModelExtent() const = 0;
    virtual IKernel* getIKernel() = 0;
    virtual const IKernel* getIKernel() const = 0;
    // The object registered under the name, already converted to the interface; null when
    // the name is not registered.
    virtual void* findInterface(const QString& name) = 0;
    virtual const void* findInterface(const QString& name) const = 0;
    virtual void registerInterface(const QString& name, void* object, bool check) = 0;
    virtual void destroy() = 0;
    virtual bool isModelMapped() const = 0;
    virtual QString getHomePath() const = 0;

protected:
    ~IProgram() = default;
};

// The interface named by its run-time type name: findInterface<IKernel>(program).
template <typename I>
I* findInterface(IProgram* program)
{
    return program ? static_cast<I*>(program->findInterface(QString::fromLatin1(typeid(I).name())))
                   : nullptr;
}

} // namespace kelvor
