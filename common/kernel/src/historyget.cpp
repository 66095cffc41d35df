/*
 * Walks the stored history records for a chosen set of series and serves each record as an x value
 * plus one value per series. getData() moves to the next record that fits the begin, end and skip
 * limits, and the value getters then read from that record. Changing a series or the x axis
 * restarts the walk. After a restore, remap() must turn the saved handles into histories before
 * the selection is used.
 */
#include "kernel/src/historyget.h"
#include "kernel/src/kernelaccess.h"

#include "base/src/formatcore.h"
#include "kernel/src/fheader.h"
#include "module/src/globals.h"
#include "pluglists/include/history.h"
#include "shared/src/archive.h"
#include "utility/src/textstream.h"

#include <fmt/format.h>

#include <algorithm>
#include <cfloat>
#include <limits>
#include <string>

namespace kelvorxd {

namespace {

using kernelaccess::precision;

// May be null, so each caller tests it.
HistoryListBase* historyList()
{
    return HistoryList::global_;
}

// Buffer and project archives get an empty handle. Other targets get the history's remap handle
// for the archive's thread, which remap() resolves after restoring.
kelvor::thingcore::Handle handleOf(const History* h, const kelvor::Archive2& a)
{
    if (!h || a.target() == kelvor::Archive2::Buffer || a.target() == kelvor::Archive2::Project)
        return kelvor::thingcore::Handle();
    return h->getRemapHandle(a.thread());
}

// Puts the walk's position and the current record (values, validity, x value) back when the
// scope ends, also by an error.
struct KeepPosition {
    // References to the live members, so the destructor writes straight back into the selection.
    std::int64_t& pos;
    std::vector<double>& values;
    std::vector<bool>& valid;
    double& x;
    // Copies made on construction, before the temporary walk changes anything.
    std::int64_t savedPos;
    std::vector<double> savedValues;
    std::vector<bool> savedValid;
    double savedX;
    KeepPosition(std::int64_t& p, std::vector<double>& v, std::vector<bool>& f, double& xv)
        : pos(p), values(v), valid(f), x(xv), savedPos(p), savedValues(v), savedValid(f), savedX(xv)
    {
    }
    ~KeepPosition()
    {
        pos = savedPos;
        values = std::move(savedValues);
        valid = std::move(savedValid);
        x = savedX;
    }
};

} // namespace

void HistoryGet::rewind()
{
    // With no values held, getSeriesValue() gives 0 until the next getData(). Position 0 tells
    // that call to look up the start again.
    values_.clear();
    lastpos_ = 0;
}

void HistoryGet::raiseIndex(const History* history)
{
    if (history)
        maxStorageIndex_ = std::max(maxStorageIndex_, history->getStorageIndex());
}

int HistoryGet::addSeries(const QString& name)
{
    HistoryListBase* list = historyList();
    const History* h = list ? list->lookup(name) : nullptr;
    if (!h)
        return -1;
    addSeries(h);
    return size() - 1;
}

void HistoryGet::addSeries(const History* history)
{
    // list_ and reverse_ run in parallel, so every insertion or removal has to change both.
    list_.emplace_back(history);
    reverse_.push_back(false);
    raiseIndex(history);
    rewind();
}

void HistoryGet::setSeries(int i, const History* history)
{
    if (i < 0 || i >= size())
        return;
    list_[std::size_t(i)] = history;
    raiseIndex(history);
    rewind();
}

void HistoryGet::removeSeries(int i)
{
    if (i < 0 || i >= size())
        return;
    list_.erase(list_.begin() + i);
    reverse_.erase(reverse_.begin() + i);
    rewind();
}

void HistoryGet::reverseSeries(int i, bool on)
{
    if (i < 0 || i >= size())
        return;
    // No rewind is needed, as the sign is applied when a value is read.
    reverse_[std::size_t(i)] = on;
}

bool HistoryGet::setXAxis(const QString& name)
{
    const History* h = nullptr;
    if (!name.isEmpty()) {
        HistoryListBase* list = historyList();
        h = list ? list->lookup(name) : nullptr;
        // An unknown name leaves the present axis and position untouched.
        if (!h)
            return false;
    }
    xaxis_ = h;
    rewind();
    raiseIndex(h);
    return true;
}

const History* HistoryGet::getSeries(int i) const
{
    return i < 0 || i >= size() ? nullptr : list_[std::size_t(i)].get();
}

bool HistoryGet::isSeriesReversed(int i) const
{
    return i >= 0 && i < size() && reverse_[std::size_t(i)];
}

QString HistoryGet::getSeriesName(int i) const
{
    const History* h = getSeries(i);
    if (!h)
        return QString();
    // The column title uses the history's label, whereas the x axis title uses its name.
    return (isSeriesReversed(i) ? QStringLiteral("Rev_") : QString()) + h->getLabel();
}

QString HistoryGet::getXAxisName() const
{
    return xaxis_ ? QString(xaxis_->getName()) : QStringLiteral("Step");
}

double HistoryGet::getSeriesValue(int i) const
{
    const History* h = getSeries(i);
    if (!h)
        return 0.0;
    // A record is indexed by the history's storage index and not by its place in the selection:
    // series 0 with storage index 3 reads values_[3].
    const int k = h->getStorageIndex();
    if (k < 0 || std::size_t(k) >= values_.size())
        return 0.0;
    const double v = values_[std::size_t(k)];
    return isSeriesReversed(i) ? -v : v;
}

bool HistoryGet::isSeriesValid(int i) const
{
    const History* h = getSeries(i);
    if (!h)
        return false;
    const int k = h->getStorageIndex();
    return k >= 0 && std::size_t(k) < valid_.size() && valid_[std::size_t(k)];
}

bool HistoryGet::getData()
{
    const HistoryListBase* list = historyList();
    if (!list)
        return false;
    // A fresh walk begins at the earliest start among the series, or at the x axis history's start
    // if that is later, since rows before it would have no x value.
    if (lastpos_ == 0) {
        std::int64_t start = std::numeric_limits<std::int64_t>::max();
        for (const auto& h : list_)
            if (h)
                start = std::min(start, h->getStartPosition());
        if (xaxis_ && xaxis_->getStartPosition() > start)
            start = xaxis_->getStartPosition();
        lastpos_ = start;
    }
    for (;;) {
        std::uint64_t step = 0;
        // Returns the position after the record read, or 0 at the end. That 0 stays in lastpos_,
        // so a further call starts the walk over.
        lastpos_ = list->getData(lastpos_, &values_, &valid_, &step);
        if (lastpos_ == 0)
            return false;
        // A record may be shorter than the highest storage index. With index 5 it is padded to 6
        // entries, and the added ones are marked invalid.
        const std::size_t need = std::size_t(maxStorageIndex_ + 1);
        if (valid_.size() < need)
            valid_.resize(need, false);
        if (values_.size() < need)
            values_.resize(need, 0.0);
        if (xaxis_) {
            const int k = xaxis_->getStorageIndex();
            xvalue_ = k >= 0 && std::size_t(k) < values_.size() ? values_[std::size_t(k)] : 0.0;
        } else {
            xvalue_ = double(step);
        }
        if (reverseXAxis_)
            xvalue_ = -xvalue_;
        // The first record past the end limit stops the walk.
        if (step > end_)
            return false;
        // With a skip of 3 this passes over two records, so steps 1, 4, 7 are delivered. It runs
        // before the begin test, so a begin of 5 gives 7 first and not 5.
        for (int n = 1; n < skip_; ++n) {
            const std::int64_t next = list->getData(lastpos_, nullptr, nullptr, nullptr);
            // lastpos_ keeps its old value here, because 0 would restart the walk instead of
            // ending it on the next call.
            if (next == 0)
                break;
            lastpos_ = next;
        }
        if (step < begin_)
            continue;
        if (!xaxis_)
            return true;
        // A record without a valid x value can't be placed on the axis, so the loop goes on to the
        // next.
        const int k = xaxis_->getStorageIndex();
        if (k >= 0 && std::size_t(k) < valid_.size() && valid_[std::size_t(k)])
            return true;
    }
}

DExtent2 HistoryGet::getExtent() const
{
    const double big = DBL_MAX;
    // The box starts inside out, so the first value sets both ends. With no series it is returned
    // that way.
    double x1 = big, x2 = -big, y1 = big, y2 = -big;
    const auto widenX = [&](double a, double b) {
        x1 = std::min(x1, a);
        x2 = std::max(x2, b);
    };
    const auto widenY = [&](double a, double b) {
        y1 = std::min(y1, a);
        y2 = std::max(y2, b);
    };
    // With no limits set, the histories' own ranges give the box without reading any record.
    if (skip_ <= 1 && end_ == ~std::uint64_t(0) && begin_ == 0) {
        // From the histories' own ranges, with the reversals applied.
        for (int i = 0; i < size(); ++i) {
            const History* h = getSeries(i);
            if (!h)
                continue;
            std::pair<double, double> x;
            if (xaxis_) {
                x = xaxis_->getValueRange();
            } else {
                const std::pair<std::uint64_t, std::uint64_t> steps = h->getStepRange();
                x = {double(steps.first), double(steps.second)};
            }
            if (reverseXAxis_)
                x = {-x.second, -x.first};
            widenX(x.first, x.second);
            std::pair<double, double> y = h->getValueRange();
            if (isSeriesReversed(i))
                y = {-y.second, -y.first};
            widenY(y.first, y.second);
        }
        return DExtent2(DVect2(x1, y1), DVect2(x2, y2));
    }
    // The walk leaves the selection where it stood.
    auto& self = const_cast<HistoryGet&>(*this);
    // Must exist before lastpos_ is cleared, or the caller's place would be lost.
    const KeepPosition keep(self.lastpos_, self.values_, self.valid_, self.xvalue_);
    self.lastpos_ = 0;
    while (self.getData()) {
        for (int i = 0; i < size(); ++i) {
            widenX(xvalue_, xvalue_);
            const double y = getSeriesValue(i);
            widenY(y, y);
        }
    }
    return DExtent2(DVect2(x1, y1), DVect2(x2, y2));
}

void HistoryGet::output(kelvor::TextStream& out)
{
    const int p = precision();
    // Seven more than the precision fits a sign, a digit, the point and a two-digit exponent: at 5
    // places -1.23456e+05 takes 12 characters.
    const int w = p + 7;
    const std::string format = buildFormat(w, 'e', p, ' ');
    kelvor::Pagination page(out, "History");
    {
        // The inner scope ends the header before the first data row is written.
        FHeader header(out);
        header.add(getXAxisName().left(w), w);
        for (int i = 0; i < size(); ++i)
            header.add(getSeriesName(i).left(w), w);
    }
    // Zero (also a negative zero) is written as +0.
    const auto cell = [&](fmt::memory_buffer& line, double v) {
        if (v == 0.0)
            v = 0.0;
        fmt::vformat_to(std::back_inserter(line), format, fmt::make_format_args(v));
        line.push_back(' ');
    };
    fmt::memory_buffer line;
    // Goes on from the present position, so a walk already under way is continued, not restarted.
    while (getData()) {
        line.clear();
        cell(line, xvalue_);
        for (int i = 0; i < size(); ++i)
            cell(line, getSeriesValue(i));
        line.push_back('\n');
        out.write(line.data(), line.size());
    }
}

void HistoryGet::save(kelvor::Archive2& a) const
{
    std::vector<std::uint64_t> handles;
    handles.reserve(list_.size());
    for (const auto& h : list_)
        handles.push_back(handleOf(h.get(), a).val_);
    a.save("List", handles);
    a.save("Reverse", reverse_);
    a.save("Begin", begin_);
    a.save("End", end_);
    // Saved as a fixed 32-bit integer, and restore() reads the same type back.
    a.save("Skip", std::int32_t(skip_));
    a.save("XAxis", handleOf(xaxis_.get(), a).val_);
    a.save("ReverseXAxis", reverseXAxis_);
}

bool HistoryGet::restore(kelvor::Archive2& a, std::uint64_t label)
{
    using kelvor::Label;
    if (label == Label("List").encode_) {
        std::vector<std::uint64_t> handles;
        a.restore(handles);
        list_.clear();
        for (const std::uint64_t h : handles) {
            // Only the handle is set here. The pointer follows in remap(), once the histories
            // themselves can be found.
            kelvor::CTPtr<History> p;
            p.setHandle(kelvor::thingcore::Handle(h));
            list_.push_back(p);
        }
        return true;
    }
    if (label == Label("Reverse").encode_) {
        reverse_.clear();
        a.restore(reverse_);
        return true;
    }
    if (label == Label("Begin").encode_)
        return a.restore(begin_), true;
    if (label == Label("End").encode_)
        return a.restore(end_), true;
    if (label == Label("Skip").encode_) {
        std::int32_t skip = 0;
        a.restore(skip);
        skip_ = skip;
        return true;
    }
    if (label == Label("XAxis").encode_) {
        std::uint64_t h = 0;
        a.restore(h);
        xaxis_.setHandle(kelvor::thingcore::Handle(h));
        return true;
    }
    if (label == Label("ReverseXAxis").encode_)
        return a.restore(reverseXAxis_), true;
    // The finish label comes with no data. It only drops the old position, and false is returned
    // as for an unknown label.
    if (label == kelvor::Archive2::finish_)
        rewind();
    return false;
}

void HistoryGet::remap(kelvor::Archive2& a)
{
    for (auto& p : list_) {
        const History* h = kelvor::Thing::remapHandle<History>(a, p.getHandle());
        p.set(h);
        // The highest storage index isn't saved, so it is built up again from the histories found.
        raiseIndex(h);
    }
    const History* x = kelvor::Thing::remapHandle<History>(a, xaxis_.getHandle());
    xaxis_.set(x);
    raiseIndex(x);
    // The flags follow the series.
    reverse_.resize(list_.size(), false);
}

} // namespace kelvorxd
