// IRangeList: a list of named ranges as the program reads it (the model's named ranges and the
// project's ranges): the container, its first range, lookup by name (ignoring case), its
// names, storing a copy of a range by name, the notice code tagged when the list changes and
// the general type of its members.
#pragma once

#include "utility/interface/icontainer.h"
#include "utility/interface/ithing.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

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
    // The names of the ranges in list order; withEmpty false leaves out the ranges that hold no
    // element.
    virtual QStringList getAllNames(bool withEmpty = true) const = 0;
    // The range of that name ignoring case, or null.
    virtual IRange* findRangeWithName(const QString& name) = 0;
    virtual const IRange* findRangeWithName(const QString& name) const = 0;
    // Stores a copy of range (its elements and settings) under its name: in place of the
    // list's range of that name (ignoring case), else at the end. Throws Exception, the list
    // unchanged, for a name the engine's name rules refuse (empty or blank, or holding a line
    // break or another control character) and for a range that refers to itself through that
    // name.
    virtual void add(const IRange& range) = 0;
    virtual std::uint32_t getNotice() const = 0;
    virtual TType getGeneralType() const = 0;

protected:
    ~IRangeList() = default;
};

} // namespace kelvorxd
