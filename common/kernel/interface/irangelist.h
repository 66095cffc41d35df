// IRangeList: a list of named ranges as the program reads it (the model's named ranges and the
// project's ranges): the container, its first range, lookup by name (ignoring case), the
// notice code tagged when the list changes and the general type of its members.
#pragma once

#include "utility/interface/icontainer.h"
#include "utility/interface/ithing.h"

#include <QtCore/QString>

#include <cstdint>

namespace kelvorxd {

class IRange;

class IRangeList {
public:
    static constexpr TType type_ = 1283546007;

    virtual kelvor::IContainer* getIContainer() = 0;
    virtual const kelvor::IContainer* getIContainer() const = 0;
    // The first range in list order, or null.
    virtual const IRange* getFirstRange() const = 0;
    // The range of that name ignoring case, or null.
    virtual const IRange* lookupWithName(const QString& name) const = 0;
    virtual std::uint32_t getNotice() const = 0;
    virtual TType getGeneralType() const = 0;

protected:
    ~IRangeList() = default;
};

} // namespace kelvorxd
