// Engine history and table lists held in memory, for the chart items' tests and look: the
// histories' records (step, values, validity) are given outright, tables are added and changed
// at will, and each list answers its own notice code.
#pragma once

#include "kernel/interface/ihistorylist.h"
#include "kernel/interface/itablelist.h"

#include <QtCore/QString>
#include <QtCore/QVector>

#include <cstdint>
#include <deque>
#include <vector>

namespace kelvorxd::test {

// The names the engine registers its lists under.
inline const char* historyListName = KELVOR_DIM == 3 ? "N8kelvor3d12IHistoryListE" : "N8kelvor2d12IHistoryListE";
// One name serves both dimensions, whereas the history list's name above depends on KELVOR_DIM.
inline const char* tableListName = "N6kelvor10ITableListE";

// One link in the chain that FakeHistoryList builds. It holds no samples: those lie in the list's
// records, and the value range reported here is a fixed 0 to 0 whatever the records contain.
class FakeHistory final : public IHistory {
public:
    FakeHistory(QString name, QString label, int storage) : name_(std::move(name)), label_(std::move(label)), storage_(storage) {}
    const kelvor::IThing* getIThing() const override { return nullptr; }
    kelvor::IThing* getIThing() override { return nullptr; }
    // IDs count from 1 while storage indices count from 0, so the first history has storage index
    // 0 and ID 1.
    std::uint64_t getID() const override { return std::uint64_t(storage_) + 1; }
    IString getName() const override { return IString(name_); }
    QString getLabel() const override { return label_; }
    bool hasPosition() const override { return false; }
    DVect getPosition() const override { return DVect(); }
    std::pair<double, double> getValueRange() const override { return {0.0, 0.0}; }
    bool isValid() const override { return true; }
    bool isActive() const override { return true; }
    std::int64_t getStartPosition() const override { return 0; }
    int getStorageIndex() const override { return storage_; }
    const IHistory* getNext() const override { return next_; }
    bool getRezoneEnabled() const override { return false; }

    QString name_;
    QString label_;
    int storage_;
    // Set by FakeHistoryList::add when the next history is appended; null marks the end of the
    // chain.
    const IHistory* next_ = nullptr;
};

// Callers walk the histories from getFirst() through getNext(), and read the samples of all of
// them together through getData(). Records are appended directly to records_, apart from add().
class FakeHistoryList final : public IHistoryList {
public:
    // One sampling of all histories. values_ and valid_ run in parallel, and the chart look fills
    // them in the order in which it added the histories, so a history's storage index is its place
    // in both.
    struct Record {
        std::uint64_t step_;
        std::vector<double> values_;
        std::vector<bool> valid_;
    };
    static constexpr std::uint32_t notice_ = 41;

    // A history whose storage index is its place in the list.
    FakeHistory& add(const QString& name, const QString& label)
    {
        // The size is read before the append, so the first history gets storage index 0.
        histories_.emplace_back(name, label, int(histories_.size()));
        if (histories_.size() > 1)
            histories_[histories_.size() - 2].next_ = &histories_.back();
        return histories_.back();
    }
    const kelvor::IContainer* getIContainer() const override { return nullptr; }
    const IHistory* getFirst() const override { return histories_.empty() ? nullptr : &histories_.front(); }
    // By name without regard to case, else by ID.
    const IHistory* lookupWithName(const QString& nameOrID) const override
    {
        // Name and ID are both tried on each history in turn, so the first match in list order
        // wins. With histories a, b and 2 added in that order, looking up "2" finds b, whose ID is
        // 2.
        for (const FakeHistory& h : histories_) {
            if (h.name_.compare(nameOrID, Qt::CaseInsensitive) == 0 || QString::number(h.getID()) == nameOrID)
                return &h;
        }
        return nullptr;
    }
    std::uint32_t getNotice() const override { return notice_; }
    TType getGeneralType() const override { return IHistory::type_; }
    // Record i sits at position i + 1.
    std::int64_t getData(std::int64_t position, std::vector<double>* values, std::vector<bool>* valid,
                         std::uint64_t* step) const override
    {
        // The position passed in is the one the previous read returned, starting from 0. With
        // three records, 0 reads the first and returns 1, 2 reads the last and returns 3, and 3
        // returns 0 for the end, leaving the outputs untouched.
        if (position < 0 || std::uint64_t(position) >= records_.size())
            return 0;
        const Record& r = records_[size_t(position)];
        // Each output is optional: a null pointer skips it.
        if (values)
            *values = r.values_;
        if (valid)
            *valid = r.valid_;
        if (step)
            *step = r.step_;
        return position + 1;
    }
    std::uint32_t getNStep() const override { return 1; }
    bool resultsActive() const override { return true; }

    // A deque keeps its elements in place when one is appended at the back. The next_ pointers and
    // the references returned by add() rely on this; a vector could move the histories when it
    // grows.
    std::deque<FakeHistory> histories_;
    std::vector<Record> records_;
};

// A table whose fields are open to the tests, so points can be changed after it was added. Its ID
// and its link to the next table are filled in by FakeTableList::add.
class FakeTable final : public kelvor::ITable {
public:
    FakeTable(QString name, QString label, QVector<DVect2> points, std::uint32_t notice)
        : name_(std::move(name)), label_(std::move(label)), points_(std::move(points)), notice_(notice) {}
    const kelvor::IThing* getIThing() const override { return nullptr; }
    kelvor::IThing* getIThing() override { return nullptr; }
    std::uint64_t getID() const override { return id_; }
    IString getName() const override { return IString(name_); }
    QString getLabel() const override { return label_; }
    std::uint64_t getSize() const override { return std::uint64_t(points_.size()); }
    // The returned vector shares its data until one side changes, so a later edit of points_ does
    // not alter what a caller already holds.
    QVector<DVect2> getAll() const override { return points_; }
    std::uint32_t getNotice() const override { return notice_; }
    const ITable* getNext() const override { return next_; }

    QString name_;
    QString label_;
    QVector<DVect2> points_;
    std::uint32_t notice_;
    std::uint64_t id_ = 0;
    const ITable* next_ = nullptr;
};

class FakeTableList final : public kelvor::ITableList {
public:
    static constexpr std::uint32_t notice_ = 57;

    // Each table has a notice code of its own (the list's plus its number).
    FakeTable& add(const QString& name, const QString& label, const QVector<DVect2>& points)
    {
        // The size is read before the append here and after it on the next line. The first table
        // thus gets notice 57 + 1 + 0 = 58 and ID 1, the second notice 59 and ID 2, and none
        // shares the list's own 57.
        tables_.emplace_back(name, label, points, notice_ + 1 + std::uint32_t(tables_.size()));
        tables_.back().id_ = tables_.size();
        if (tables_.size() > 1)
            tables_[tables_.size() - 2].next_ = &tables_.back();
        return tables_.back();
    }
    const kelvor::IContainer* getIContainer() const override { return nullptr; }
    const kelvor::ITable* getFirst() const override { return tables_.empty() ? nullptr : &tables_.front(); }
    const kelvor::ITable* lookupWithName(const QString& nameOrID) const override
    {
        for (const FakeTable& t : tables_) {
            if (t.name_.compare(nameOrID, Qt::CaseInsensitive) == 0 || QString::number(t.id_) == nameOrID)
                return &t;
        }
        return nullptr;
    }
    std::uint32_t getNotice() const override { return notice_; }
    std::uint32_t getGeneralType() const override { return 0; }

    // A deque for the same reason as the histories: appending must not move tables that next_ or a
    // caller points to.
    std::deque<FakeTable> tables_;
};

} // namespace kelvorxd::test
