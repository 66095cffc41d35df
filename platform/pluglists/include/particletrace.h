// Particle traces: ParticleTrace, the base of every kind of trace, and the trace list
// (ParticleTraceList::global_), which owns the traces, one registered prototype per kind and
// the record store of their samples (a position, a velocity and a validity flag per trace).
//
// Names and lookups as for histories: a trace made without a name answers its ID in decimal;
// a text lookup tries the names (case ignored), then a decimal ID.
#pragma once

#include "kernel/interface/iparticletracelist.h"
#include "pluglists/include/recordstore.h"
#include "utility/src/flexcontainer.h"
#include "utility/src/link.h"
#include "utility/src/thing.h"

#include "shared/src/signalbase.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace kelvor {
class TextStream;
}

namespace kelvorxd {

class Parse;

// One sample of a trace.
struct TraceSample {
    DVect position;
    DVect velocity;
};

class ParticleTrace : public kelvor::ThingID,
                      public kelvor::Link<ParticleTrace>,
                      public IParticleTrace {
public:
    static constexpr TType type_ = 1283545996;

    explicit ParticleTrace(const QString& name = QString()) : name_(name) {}
    ~ParticleTrace() override = default;

    const kelvor::IThing* getIThing() const override { return this; }
    kelvor::IThing* getIThing() override { return this; }
    TType getType() const override { return type_; }
    IString getTypeName() const override { return "ParticleTrace"; }
    TType getGeneralType() const override { return type_; }
    const void* convertToType(const TType& type) const override;
    std::uint64_t getID() const override { return ThingID::getID(); }
    IString getName() const override;

    QString getLabel() const override;
    const kelvor::IThing* getTracedObject() const override { return nullptr; }
    bool isValid() const override { return true; }
    std::int64_t getStartPosition() const override { return startPosition_; }
    int getStorageIndex() const override { return storageIndex_; }
    DExtent getTraceExtent() const override { return extent_; }
    double getMaxVelocity() const override { return maxVelocity_; }
    const IParticleTrace* getNext() const override { return getLinkNext(); }

    // The kind's operations.
    virtual ParticleTrace* clone(const QString& name) const = 0;
    // The trace of this kind that the line defines (named `name`), or null when the line is
    // not of this kind.
    virtual ParticleTrace* parse(Parse& parse, const QString& name) const = 0;
    virtual QString generateLabel() const = 0;

    const QString& givenName() const { return name_; }
    void setName(const QString& name) { name_ = name; }
    void setLabel(const QString& label) { label_ = label; }

    // The base labels "Name", "Label", "Index", "Start", "Extent" and "MaxVelocity" after the
    // object base's; restore answers these first.
    void save(kelvor::Archive2& a) const override;
    bool restore(kelvor::Archive2& a, std::uint64_t label) override;
    void remap(kelvor::Archive2& a) override { ThingID::remap(a); }

private:
    friend class ParticleTraceList;

    QString name_;
    QString label_;
    int storageIndex_ = -1;
    std::int64_t startPosition_ = 0;
    DExtent extent_ = DExtent::nothing();
    double maxVelocity_ = 0.0;
};

class ParticleTraceContainer : public kelvor::FlexContainer<ParticleTrace> {
public:
    explicit ParticleTraceContainer(const std::vector<std::unique_ptr<ParticleTrace>>& prototypes)
        : prototypes_(prototypes)
    {
    }
    ParticleTrace* createFromType(const TType& type) override;

private:
    const std::vector<std::unique_ptr<ParticleTrace>>& prototypes_;
};

class ParticleTraceList : public IParticleTraceList, public shared::ConnectorBase {
public:
    static constexpr std::uint32_t defaultNStep = 10;

    // Sets global_ (cleared again by the destructor).
    ParticleTraceList();
    virtual ~ParticleTraceList();
    ParticleTraceList(const ParticleTraceList&) = delete;
    ParticleTraceList& operator=(const ParticleTraceList&) = delete;
    static ParticleTraceList* global_;

    // Takes ownership of a kind's prototype.
    void registerParticleTrace(ParticleTrace* prototype);
    // The trace that the first prototype accepting the line makes (named `name`), or null;
    // the caller owns it (addParticleTrace).
    ParticleTrace* parse(Parse& parse, const QString& name) const;
    // Puts a trace last with a fresh ID and storage index; the list owns it.
    ParticleTrace* addParticleTrace(ParticleTrace* trace);
    void removeAll();
    void purge();
    // One sample of every trace.
    void storeAll(int step);
    // Samples at the steps the interval selects.
    void stepped(std::uint64_t step);

    ParticleTrace* lookup(const QString& nameOrID);
    const ParticleTrace* lookup(const QString& nameOrID) const;
    // The trace with that ID (the older commands' number), or null.
    ParticleTrace* lookupWithNumber(std::uint64_t id) { return container_.findWithID(id); }
    ParticleTraceContainer& container() { return container_; }
    const ParticleTraceContainer& container() const { return container_; }
    std::uint64_t size() const { return container_.size(); }

    // Listings: every trace, the labels, the extents, and the recorded positions of the named
    // traces.
    void print(kelvor::TextStream& out) const;
    void printLabel(kelvor::TextStream& out) const;
    void printRange(kelvor::TextStream& out) const;
    void printSeries(kelvor::TextStream& out, const QList<QString>& names) const;

    void setNStep(std::uint32_t n) { nStep_ = n; }
    std::uint32_t getNStep() const override { return nStep_; }
    void resultsActive(bool on) { results_ = on; }
    bool resultsActive() const override { return results_; }

    const kelvor::IContainer* getIContainer() const override { return &container_; }
    const IParticleTrace* getFirst() const override { return container_.first(); }
    const IParticleTrace* lookupWithName(const QString& nameOrID) const override
    {
        return lookup(nameOrID);
    }
    std::uint32_t getNotice() const override { return notice_; }
    TType getGeneralType() const override { return ParticleTrace::type_; }
    std::int64_t getData(std::int64_t position, QVector<DVect>* positions,
                         QVector<DVect>* velocities, QVector<bool>* valid,
                         int* step) const override;

    // As HistoryListBase: "NStep", "Results", "NextIndex", "Traces" and the store, checked when
    // the block ends.
    void save(kelvor::Archive2& a) const;
    bool restore(kelvor::Archive2& a, std::uint64_t label);
    void remap(kelvor::Archive2& a);

private:
    void tagNotice();
    void checkRestored();
    bool restoreLabel(kelvor::Archive2& a, std::uint64_t label);

    std::vector<std::unique_ptr<ParticleTrace>> prototypes_;
    ParticleTraceContainer container_;
    RecordStore<TraceSample> store_;
    RecordStore<TraceSample> restored_; // the records of a block being restored
    int restoredNext_ = 0;
    int nextIndex_ = 0;
    std::uint32_t nStep_ = defaultNStep;
    bool results_ = true;
    std::uint32_t notice_ = 0;
};

} // namespace kelvorxd
