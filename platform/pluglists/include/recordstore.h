// RecordStore<V>: the samples of a list of recorded series (histories: one double per series;
// traces: a position and a velocity). Records are kept in the order they were taken, each with
// its step, and hold one value and one validity flag per storage index below the record's
// width (the number of storage indices in use when it was taken): a series added later has no
// value in older records.
//
// Positions: position 0 stands before the first record and record k (from 0) has position
// k + 1, so read(p) gives the record after p and its position. Appending is amortised O(1):
// the values of all records sit in one array, found through a per-record offset.
#pragma once

#include "shared/src/archive.h"
#include "shared/src/archivetraits.h"

#include "base/src/baseexception.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace kelvorxd {

template <typename V>
class RecordStore {
public:
    using Archive2 = kelvor::Archive2;
    using Label = kelvor::Label;

    std::int64_t size() const noexcept { return std::int64_t(steps_.size()); }
    bool empty() const noexcept { return steps_.empty(); }
    void swap(RecordStore& other) noexcept
    {
        steps_.swap(other.steps_);
        offsets_.swap(other.offsets_);
        values_.swap(other.values_);
        valid_.swap(other.valid_);
    }
    void clear() noexcept
    {
        steps_.clear();
        offsets_.assign(1, 0);
        values_.clear();
        valid_.clear();
    }

    // Starts a record of `width` entries, all invalid and holding V(); fill it with set(), then
    // commit() it, or drop it with abandon(). Only one record is open at a time.
    void begin(std::uint64_t step, std::uint64_t width)
    {
        openStep_ = step;
        values_.resize(offsets_.back() + width);
        valid_.resize(offsets_.back() + width, 0);
    }
    void set(int index, const V& value) noexcept
    {
        const std::uint64_t at = offsets_.back() + std::uint64_t(index);
        values_[at] = value;
        valid_[at] = 1;
    }
    void commit()
    {
        steps_.push_back(openStep_);
        offsets_.push_back(values_.size());
    }
    void abandon() noexcept
    {
        values_.resize(offsets_.back());
        valid_.resize(offsets_.back());
    }

    std::uint64_t width(std::int64_t record) const noexcept
    {
        return offsets_[std::size_t(record) + 1] - offsets_[std::size_t(record)];
    }
    std::uint64_t step(std::int64_t record) const noexcept { return steps_[std::size_t(record)]; }
    // The value at storage index `index` of a record, or null where it holds none.
    const V* at(std::int64_t record, int index) const noexcept
    {
        if (index < 0 || std::uint64_t(index) >= width(record))
            return nullptr;
        const std::uint64_t k = offsets_[std::size_t(record)] + std::uint64_t(index);
        return valid_[k] ? &values_[k] : nullptr;
    }

    // The record after position p: its position, or 0 when there is none (also for p < 0).
    // `fill(offset, width)` is called with the record's place in the value array.
    template <typename F>
    std::int64_t read(std::int64_t p, F&& fill) const
    {
        if (p < 0 || p >= size())
            return 0;
        fill(offsets_[std::size_t(p)], width(p), steps_[std::size_t(p)]);
        return p + 1;
    }
    // Entry k of the value array (an entry without a value holds V()).
    const V& value(std::uint64_t k) const noexcept { return values_[k]; }
    const V* values(std::uint64_t k) const noexcept { return values_.data() + k; }
    const std::uint8_t* flags(std::uint64_t k) const noexcept { return valid_.data() + k; }
    bool valid(std::uint64_t k) const noexcept { return valid_[k] != 0; }

    // The store under "Steps", "Offsets", "Values" and "Valid". Codec describes the values:
    // Codec::type (the archive type of one element), Codec::per (elements per value),
    // Codec::save(a, v) and Codec::restore(a, v) (each `per` elements, through saveElement and
    // restoreElement).
    template <typename Codec>
    void save(Archive2& a) const
    {
        a.save("Steps", steps_);
        a.save("Offsets", offsets_);
        a.saveLabel("Values");
        {
            Archive2::ArraySave array(a, values_.size() * Codec::per, Codec::type,
                                      Archive2::Auto);
            for (const V& v : values_)
                Codec::save(a, v);
        }
        a.save("Valid", valid_);
    }
    // One element of the value array.
    template <typename E>
    static void saveElement(Archive2& a, const E& e)
    {
        a.addDivider();
        kelvor::archive::saveBaseType(a, e);
        a.addCount();
    }
    template <typename E>
    static void restoreElement(Archive2& a, E& e)
    {
        if (!a.checkArray())
            throw Exception("The value array of the records ends early.");
        kelvor::archive::restoreBaseType(a, e);
    }
    // One of the store's labels; false for any other.
    template <typename Codec>
    bool restore(Archive2& a, std::uint64_t label)
    {
        if (label == Label("Steps").encode_)
            return a.restore(steps_);
        if (label == Label("Offsets").encode_)
            return a.restore(offsets_);
        if (label == Label("Valid").encode_)
            return a.restore(valid_);
        if (label != Label("Values").encode_)
            return false;
        values_.clear();
        const std::uint64_t count = a.startArrayRestore();
        if (count % Codec::per != 0)
            throw Exception("The value array of the records has a broken length.");
        // A corrupt count must not reserve what no file holds.
        values_.reserve(std::size_t(std::min<std::uint64_t>(count / Codec::per, 1u << 20)));
        for (std::uint64_t k = 0; k < count / Codec::per; ++k) {
            values_.emplace_back();
            Codec::restore(a, values_.back());
        }
        if (a.checkArray())
            throw Exception("The value array of the records is longer than it says.");
        return true;
    }
    // After a restore: the parts agree (one offset per record and one more, offsets rising from
    // 0 to the number of values, steps never falling, no record wider than maxWidth). Throws
    // Exception with `what` in its message otherwise, leaving the store empty.
    void check(const char* what, std::uint64_t maxWidth)
    {
        const char* fault = nullptr;
        if (offsets_.empty() || offsets_.size() != steps_.size() + 1 || offsets_.front() != 0)
            fault = "record offsets do not match the record count";
        else if (offsets_.back() != values_.size() || values_.size() != valid_.size())
            fault = "the value count does not match the records";
        for (std::size_t k = 0; !fault && k + 1 < offsets_.size(); ++k) {
            if (offsets_[k + 1] < offsets_[k] || offsets_[k + 1] - offsets_[k] > maxWidth)
                fault = "a record has an impossible width";
            else if (k > 0 && steps_[k] < steps_[k - 1])
                fault = "the records are out of step order";
        }
        if (fault) {
            clear();
            throw Exception("The {} block is corrupt: {}.", what, fault);
        }
    }

private:
    std::vector<std::uint64_t> steps_;
    std::vector<std::uint64_t> offsets_ = {0};
    std::vector<V> values_;
    std::vector<std::uint8_t> valid_;
    std::uint64_t openStep_ = 0;
};

} // namespace kelvorxd
