// HistoryGet: a selection of recorded histories for export: the series (with a reversal flag
// each), the x axis (the model step or another history, possibly reversed), the steps from begin
// to end and a skip count. It walks the records of the history list (HistoryList::global_) one
// at a time; for each delivered record it gives the x value and each series' value and
// validity. On that walk it builds the selection's extent and its text table; it saves,
// restores and remaps itself in an archive. It never owns a history: a selection must not
// outlive the histories it names.
//
// Steps are unsigned (begin and end take the full range of the command's 0..4294967295 and
// more). Every change of the series or the x axis rewinds the walk.
#pragma once

#include "base/src/extent.h"
#include "utility/src/ctptr.h"

#include <QtCore/QString>

#include <cstdint>
#include <vector>

namespace kelvor {
class Archive2;
class TextStream;
} // namespace kelvor

namespace kelvorxd {

class History;

class HistoryGet {
public:
    HistoryGet() = default;
    HistoryGet(const HistoryGet&) = default;
    HistoryGet& operator=(const HistoryGet&) = default;
    ~HistoryGet() = default;

    // The series by name or ID (-1 and no change when the list has none) or by pointer; the
    // index of the new series.
    int addSeries(const QString& name);
    void addSeries(const History* history);
    // Out-of-range indices change nothing.
    void setSeries(int i, const History* history);
    void removeSeries(int i);
    void reverseSeries(int i, bool on);
    void setBeginStep(std::uint64_t step) { begin_ = step; }
    void setEndStep(std::uint64_t step) { end_ = step; }
    void setSkip(std::uint32_t skip) { skip_ = int(skip); }
    void reverseXAxis(bool on) { reverseXAxis_ = on; }
    // An empty name is the model step; false and no change for a name that finds no history.
    bool setXAxis(const QString& name);

    int size() const { return int(list_.size()); }
    const History* getSeries(int i) const;
    const History* getXAxis() const { return xaxis_; }
    std::uint64_t getBegin() const { return begin_; }
    std::uint64_t getEnd() const { return end_; }
    int getSkip() const { return skip_; }
    bool isXAxisReversed() const { return reverseXAxis_; }
    double getXAxisValue() const { return xvalue_; }
    bool isSeriesReversed(int i) const;
    // The series' label ("Rev_" first when reversed); empty out of range.
    QString getSeriesName(int i) const;
    // The x-axis history's name, or "Step".
    QString getXAxisName() const;
    // Of the current record (after getData answered true): 0 and false out of range or before
    // a record.
    double getSeriesValue(int i) const;
    bool isSeriesValid(int i) const;

    // Moves to the next delivered record; false when there is none (a walk that reached the
    // end of the store starts again on the next call; one that passed the end step reads on).
    bool getData();
    void restart() { lastpos_ = 0; }
    // (x minimum, x maximum, y minimum, y maximum) of the selection, with the reversals
    // applied. The position of the walk is kept.
    DExtent2 getExtent() const;
    // The selection as a text table ("History" pagination), from where the walk stands.
    void output(kelvor::TextStream& out);

    // Under "List", "Reverse", "Begin", "End", "Skip", "XAxis", "ReverseXAxis"; handles are 0
    // in buffer and project archives.
    void save(kelvor::Archive2& a) const;
    bool restore(kelvor::Archive2& a, std::uint64_t label);
    void remap(kelvor::Archive2& a);

private:
    void rewind();
    void raiseIndex(const History* history);

    std::vector<kelvor::CTPtr<History>> list_;
    std::vector<bool> reverse_;
    std::vector<double> values_;
    std::vector<bool> valid_;
    std::uint64_t begin_ = 0;
    std::uint64_t end_ = ~std::uint64_t(0);
    int skip_ = 0;
    double xvalue_ = 0.0;
    kelvor::CTPtr<History> xaxis_;
    bool reverseXAxis_ = false;
    std::int64_t lastpos_ = 0;
    int maxStorageIndex_ = -1;
};

} // namespace kelvorxd
