// IParticleTrace and IParticleTraceList: the recorded particle traces as the program sees them.
// A trace records the position, velocity and validity of one traced object at every sample;
// the list keeps the samples of all traces in one record store in step order, indexed by each
// trace's storage index.
#pragma once

#ifndef KELVOR_DIM
#error "iparticletracelist.h is compiled per dimension"
#endif

#include "utility/interface/ithing.h"

#include "base/src/extent.h"
#include "base/src/istring.h"
#include "base/src/vect.h"

#include <QtCore/QString>
#include <QtCore/QVector>

#include <cstdint>

namespace kelvor {
class IContainer;
}

namespace kelvorxd {

class IParticleTrace {
public:
    static constexpr TType type_ = 1283545997;

    virtual const kelvor::IThing* getIThing() const = 0;
    virtual kelvor::IThing* getIThing() = 0;
    virtual std::uint64_t getID() const = 0;
    // The name given, or the ID in decimal for a trace without one.
    virtual IString getName() const = 0;
    // The label given, or the kind's generated label.
    virtual QString getLabel() const = 0;
    virtual DVect getPosition() const = 0;
    virtual DVect getVelocity() const = 0;
    virtual const kelvor::IThing* getTracedObject() const = 0;
    virtual bool isValid() const = 0;
    virtual std::int64_t getStartPosition() const = 0;
    virtual int getStorageIndex() const = 0;
    // The extent of the recorded positions (nothing() before the first sample).
    virtual DExtent getTraceExtent() const = 0;
    // The largest recorded speed.
    virtual double getMaxVelocity() const = 0;
    virtual const IParticleTrace* getNext() const = 0;

protected:
    ~IParticleTrace() = default;
};

class IParticleTraceList {
public:
    virtual const kelvor::IContainer* getIContainer() const = 0;
    virtual const IParticleTrace* getFirst() const = 0;
    // The trace of that name (case ignored), else the one whose ID the text gives, or null.
    virtual const IParticleTrace* lookupWithName(const QString& nameOrID) const = 0;
    virtual std::uint32_t getNotice() const = 0;
    virtual TType getGeneralType() const = 0;
    // As IHistoryList::getData, with positions, velocities and validity per storage index.
    virtual std::int64_t getData(std::int64_t position, QVector<DVect>* positions,
                                 QVector<DVect>* velocities, QVector<bool>* valid,
                                 int* step) const = 0;
    virtual std::uint32_t getNStep() const = 0;
    virtual bool resultsActive() const = 0;

protected:
    ~IParticleTraceList() = default;
};

} // namespace kelvorxd
