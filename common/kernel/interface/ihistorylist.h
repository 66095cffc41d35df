// IHistory and IHistoryList: the recorded histories as the program and the modules see them.
// A history samples one value every so many steps; the list keeps every sample in one record
// store, one record per sample in step order, each holding a value and a validity flag per
// storage index (the slot of a history in the value and validity arrays).
#pragma once

#ifndef KELVOR_DIM
#error "ihistorylist.h is compiled per dimension"
#endif

#include "utility/interface/ithing.h"

#include "base/src/istring.h"
#include "base/src/vect.h"

#include <QtCore/QString>

#include <cstdint>
#include <utility>
#include <vector>

namespace kelvor {
class IContainer;
}

namespace kelvorxd {

class IHistory {
public:
    static constexpr TType type_ = 1283545995;

    virtual const kelvor::IThing* getIThing() const = 0;
    virtual kelvor::IThing* getIThing() = 0;
    virtual std::uint64_t getID() const = 0;
    // The name given, or the ID in decimal for a history without one.
    virtual IString getName() const = 0;
    // The label given, or the kind's generated label.
    virtual QString getLabel() const = 0;
    virtual bool hasPosition() const = 0;
    virtual DVect getPosition() const = 0;
    // The smallest and largest value recorded; (+max, -max) before the first sample.
    virtual std::pair<double, double> getValueRange() const = 0;
    virtual bool isValid() const = 0;
    virtual bool isActive() const = 0;
    // The store position just before the history's first record.
    virtual std::int64_t getStartPosition() const = 0;
    virtual int getStorageIndex() const = 0;
    // The next history of the list, or null after the last.
    virtual const IHistory* getNext() const = 0;
    virtual bool getRezoneEnabled() const = 0;

protected:
    ~IHistory() = default;
};

class IHistoryList {
public:
    // The histories as a container of model objects.
    virtual const kelvor::IContainer* getIContainer() const = 0;
    // The first history, or null.
    virtual const IHistory* getFirst() const = 0;
    // The history of that name (case ignored), else the one whose ID the text gives; null when
    // neither exists.
    virtual const IHistory* lookupWithName(const QString& nameOrID) const = 0;
    // The notice code tagged whenever histories or their samples change (0: none).
    virtual std::uint32_t getNotice() const = 0;
    // The general type of the objects listed (the history type code).
    virtual TType getGeneralType() const = 0;
    // Reads the record after `position` (0: before the first) into values and valid, indexed
    // by storage index and grown when too short, entries beyond the record's width marked
    // invalid, and its step; answers that record's position, 0 when there is none. Null arrays
    // only step on.
    virtual std::int64_t getData(std::int64_t position, std::vector<double>* values,
                                 std::vector<bool>* valid, std::uint64_t* step) const = 0;
    // Every how many steps the solver samples.
    virtual std::uint32_t getNStep() const = 0;
    virtual bool resultsActive() const = 0;

protected:
    ~IHistoryList() = default;
};

} // namespace kelvorxd
