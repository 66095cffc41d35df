// ITable and ITableList: the model's x-y tables as the program sees them.
#pragma once

#include "base/src/istring.h"
#include "base/src/vect.h"

#include <QtCore/QString>
#include <QtCore/QVector>

#include <cstdint>

namespace kelvor {

class IContainer;
class IThing;

class ITable {
public:
    virtual const IThing* getIThing() const = 0;
    virtual IThing* getIThing() = 0;
    virtual std::uint64_t getID() const = 0;
    virtual IString getName() const = 0;
    virtual QString getLabel() const = 0;
    virtual std::uint64_t getSize() const = 0;
    // Every point, in table order.
    virtual QVector<DVect2> getAll() const = 0;
    // The notice code tagged when this table changes (the list's code).
    virtual std::uint32_t getNotice() const = 0;
    virtual const ITable* getNext() const = 0;

protected:
    ~ITable() = default;
};

class ITableList {
public:
    virtual const IContainer* getIContainer() const = 0;
    virtual const ITable* getFirst() const = 0;
    // The table of that name (case ignored), else the one whose ID the text gives, or null.
    virtual const ITable* lookupWithName(const QString& nameOrID) const = 0;
    virtual std::uint32_t getNotice() const = 0;
    virtual std::uint32_t getGeneralType() const = 0;

protected:
    ~ITableList() = default;
};

} // namespace kelvor
