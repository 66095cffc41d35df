// Histories: History, the base of every kind of recorded series, and the history list
// (HistoryListBase, HistoryList::global_), which owns the histories, one registered prototype
// per kind, and the record store of their samples.
//
// A kind is a class derived from History that names its keyword, reads its arguments from a
// command line (parseRest on the prototype answers a new history, or null when the line is not
// of this kind), makes empty copies of itself (clone) for restore, and gives the current value
// when the list samples (getCurrentValue).
//
// Names: a history made without a name answers its ID in decimal; lookups by text try the
// names (case ignored), then a decimal ID.
#pragma once

#include "kernel/interface/ihistorylist.h"
#include "pluglists/include/recordstore.h"
#include "utility/src/container.h"
#include "utility/src/flexcontainer.h"
#include "utility/src/link.h"
#include "utility/src/thing.h"

#include "shared/src/signalbase.h"

#include <QtCore/QString>

#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace kelvor {
class TextStream;
}

namespace kelvorxd {

class Parse;

class History : public kelvor::ThingID, public kelvor::Link<History>, public IHistory {
public:
    static constexpr TType type_ = 1283545994;

    explicit History(const QString& name = QString()) : name_(name) {}
    ~History() override = default;

    // IThing and IHistory.
    const kelvor::IThing* getIThing() const override { return this; }
    kelvor::IThing* getIThing() override { return this; }
    TType getType() const override { return type_; }
    IString getTypeName() const override { return "History"; }
    TType getGeneralType() const override { return type_; }
    const void* convertToType(const TType& type) const override;
    std::uint64_t getID() const override { return ThingID::getID(); }
    IString getName() const override;
    std::uint32_t getOwningProcess() const override { return 0xFFFFFFFFu; }

    QString getLabel() const override;
    bool hasPosition() const override { return false; }
    DVect getPosition() const override { return DVect(); }
    std::pair<double, double> getValueRange() const override { return valueRange_; }
    bool isValid() const override { return true; }
    bool isActive() const override { return active_; }
    std::int64_t getStartPosition() const override { return startPosition_; }
    int getStorageIndex() const override { return storageIndex_; }
    const IHistory* getNext() const override { return getLinkNext(); }
    bool getRezoneEnabled() const override { return false; }

    // The kind's operations.
    virtual History* clone(const QString& name) const = 0;
    virtual double getCurrentValue() const = 0;
    virtual QString getKeyword() const = 0;
    virtual History* parseRest(Parse& parse) const = 0;
    virtual QString generateLabel() const = 0;

    // The name as given (empty: none).
    const QString& givenName() const { return name_; }
    void setName(const QString& name) { name_ = name; }
    // An empty label gives the generated one back.
    void setLabel(const QString& label) { label_ = label; }
    void setActive(bool active) { active_ = active; }
    // The first and last recorded steps; (0, 0) before the first sample.
    std::pair<std::uint64_t, std::uint64_t> getStepRange() const { return stepRange_; }

    // The base labels "Name", "Label", "Index", "Start", "Active", "Samples", "Values" and
    // "Steps" after the object base's; restore answers these first.
    void save(kelvor::Archive2& a) const override;
    bool restore(kelvor::Archive2& a, std::uint64_t label) override;
    void remap(kelvor::Archive2& a) override { ThingID::remap(a); }

private:
    friend class HistoryListBase;

    // Widens the ranges with one recorded sample.
    void recorded(double value, std::uint64_t step)
    {
        if (!hasSamples_) {
            valueRange_ = {value, value};
            stepRange_ = {step, step};
            hasSamples_ = true;
            return;
        }
        valueRange_.first = std::min(valueRange_.first, value);
        valueRange_.second = std::max(valueRange_.second, value);
        stepRange_.second = step;
    }
    void forgetSamples(std::int64_t start);

    QString name_;
    QString label_;
    int storageIndex_ = -1;
    std::int64_t startPosition_ = 0;
    bool active_ = true;
    bool hasSamples_ = false;
    std::pair<double, double> valueRange_{DBL_MAX, -DBL_MAX};
    std::pair<std::uint64_t, std::uint64_t> stepRange_{0, 0};
};

// The container of the histories: a restored element is an empty clone of the prototype of
// its type code; a type code that no prototype has raises Exception (the kind is not part of
// this build), so no history is dropped unnoticed.
class HistoryContainer : public kelvor::FlexContainer<History> {
public:
    explicit HistoryContainer(const std::vector<std::unique_ptr<History>>& prototypes)
        : prototypes_(prototypes)
    {
    }
    History* createFromType(const TType& type) override;

private:
    const std::vector<std::unique_ptr<History>>& prototypes_;
};

class HistoryListBase : public IHistoryList, public shared::ConnectorBase {
public:
    static constexpr std::uint32_t defaultNStep = 10;

    HistoryListBase();
    virtual ~HistoryListBase();
    HistoryListBase(const HistoryListBase&) = delete;
    HistoryListBase& operator=(const HistoryListBase&) = delete;

    // Takes ownership of a kind's prototype; definitions try the prototypes in this order.
    void registerHistory(History* prototype);
    const std::vector<std::unique_ptr<History>>& prototypes() const { return prototypes_; }

    // Reads a definition at the parser: the keyword of a kind, then that kind's arguments (a
    // prototype whose parseRest answers null hands the line to the next of that keyword); the
    // new history is added. No word: the parser's missing-keyword error; a word that no kind
    // takes: its bad-keyword error at that word, with the parser where it stood.
    History* parseAll(Parse& parse);
    // The same with the kind given (its keyword already read).
    History* parseWithClass(Parse& parse, const History& prototype);
    // The same with the keyword given (already read): the prototypes of that keyword in turn.
    History* parseWithKeyword(Parse& parse, const QString& keyword);

    // Puts a new history last, with a fresh ID and storage index; it has no value in the
    // records taken so far. The list owns it.
    History* add(History* history);
    // Removes every history and every sample.
    void removeAll();
    // Erases the samples and keeps the histories (they start again with the next sample).
    void purge();
    // Takes one sample of every history (the inactive ones record none) under `step`. A value
    // that cannot be taken leaves no record and passes its error on.
    void storeAll(std::uint64_t step);
    // Samples at the steps the interval selects (step a multiple of getNStep(); none at 0).
    void stepped(std::uint64_t step);

    History* lookup(const QString& nameOrID);
    const History* lookup(const QString& nameOrID) const;
    History* findWithID(std::uint64_t id) { return container_.findWithID(id); }
    HistoryContainer& container() { return container_; }
    const HistoryContainer& container() const { return container_; }
    std::uint64_t size() const { return container_.size(); }
    const RecordStore<double>& store() const { return store_; }

    // Listings: every history (ID, name, kind, label, samples), the labels, the value and step
    // ranges.
    void list(kelvor::TextStream& out) const;
    void listLabel(kelvor::TextStream& out) const;
    void listRange(kelvor::TextStream& out) const;

    void setNStep(std::uint32_t n) { nStep_ = n; }
    std::uint32_t getNStep() const override { return nStep_; }
    void resultsActive(bool on) { results_ = on; }
    bool resultsActive() const override { return results_; }

    // IHistoryList.
    const kelvor::IContainer* getIContainer() const override { return &container_; }
    const IHistory* getFirst() const override { return container_.first(); }
    const IHistory* lookupWithName(const QString& nameOrID) const override
    {
        return lookup(nameOrID);
    }
    std::uint32_t getNotice() const override { return notice_; }
    TType getGeneralType() const override { return History::type_; }
    std::int64_t getData(std::int64_t position, std::vector<double>* values,
                         std::vector<bool>* valid, std::uint64_t* step) const override;

    // The list under "NStep", "Results", "NextIndex", "Histories" (the container) and the store;
    // a restore checks the block when it ends and throws Exception (leaving the list empty)
    // when its parts do not agree.
    void save(kelvor::Archive2& a) const;
    bool restore(kelvor::Archive2& a, std::uint64_t label);
    void remap(kelvor::Archive2& a);

private:
    History* parseFrom(Parse& parse, const History& prototype, int start);
    void tagNotice();
    void checkRestored();
    bool restoreLabel(kelvor::Archive2& a, std::uint64_t label);

    std::vector<std::unique_ptr<History>> prototypes_;
    HistoryContainer container_;
    RecordStore<double> store_;
    RecordStore<double> restored_; // the records of a block being restored
    int restoredNext_ = 0;
    int nextIndex_ = 0;
    std::uint32_t nStep_ = defaultNStep;
    bool results_ = true;
    std::uint32_t notice_ = 0;
};

class HistoryList : public HistoryListBase {
public:
    // Sets global_ (cleared again by the destructor).
    HistoryList();
    ~HistoryList() override;
    static HistoryList* global_;
};

} // namespace kelvorxd
