// The parts that every list of recorded series (histories, particle traces) shares around its
// RecordStore: taking one record of all items, the list's archive block ("NStep", "Results",
// "NextIndex", the items, the records) and the check of a restored block before it takes
// effect. Items are the list's things, each with getStorageIndex() and getStartPosition().
#pragma once

#include "pluglists/include/recordstore.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kelvorxd {

// Takes one record under `step` with `width` storage indices: sample(item) gives an item's
// value (or nothing), and once the record stands, took(item, value) hears of each value kept.
// A value that cannot be taken leaves no record and passes its error on.
template <typename V, typename Items, typename Sample, typename Took>
void recordedListStore(RecordStore<V>& store, std::uint64_t step, int width, Items& items,
                       Sample&& sample, Took&& took)
{
    store.begin(step, std::uint64_t(width));
    try {
        for (auto& item : items) {
            // An item from a broken restore may hold an index this list never gave.
            const int index = item.getStorageIndex();
            if (index < 0 || index >= width)
                continue;
            if (std::optional<V> v = sample(item))
                store.set(index, *v);
        }
    } catch (...) {
        store.abandon();
        throw;
    }
    store.commit();
    const std::int64_t record = store.size() - 1;
    for (auto& item : items) {
        if (const V* v = store.at(record, item.getStorageIndex()))
            took(item, *v);
    }
}

// The list's block: its interval, results flag, next storage index, items under itemsLabel
// and records.
template <typename Codec, typename V, typename Items>
void recordedListSave(kelvor::Archive2& a, std::uint32_t nStep, bool results, int nextIndex,
                      const kelvor::Label& itemsLabel, const Items& items,
                      const RecordStore<V>& store)
{
    a.save("NStep", nStep);
    a.save("Results", results);
    a.save("NextIndex", nextIndex);
    a.saveObj(itemsLabel, items);
    store.template save<Codec>(a);
}

// One label of the block other than its start and finish; false for a label not its own.
template <typename Codec, typename V, typename Items>
bool recordedListRestore(kelvor::Archive2& a, std::uint64_t label, std::uint32_t& nStep,
                         bool& results, int& restoredNext, const kelvor::Label& itemsLabel,
                         Items& items, RecordStore<V>& restored)
{
    using kelvor::Label;
    if (label == Label("NStep").encode_)
        return a.restore(nStep);
    if (label == Label("Results").encode_)
        return a.restore(results);
    if (label == Label("NextIndex").encode_)
        return a.restore(restoredNext);
    if (label == itemsLabel.encode_)
        return a.restoreObj(items);
    return restored.template restore<Codec>(a, label);
}

// After a restore: the items and records agree (storage indices below restoredNext and given
// once, starts within the records, a sound store). Then the restored records become the
// list's and nextIndex takes restoredNext. Throws Exception naming the block (`what`) and the
// item (`single`, `plural`) otherwise, and the caller empties the list.
template <typename V, typename Items>
void recordedListAdopt(const Items& items, int restoredNext, RecordStore<V>& restored,
                       RecordStore<V>& store, int& nextIndex, const char* what,
                       const char* single, const char* plural)
{
    std::string fault;
    // The indices in use, sorted, to find one given twice (a bitmap of restoredNext entries
    // could be as large as a corrupt count says).
    std::vector<int> used;
    if (restoredNext < 0)
        fault = "a negative storage index count";
    for (const auto& item : items) {
        if (!fault.empty())
            break;
        const int index = item.getStorageIndex();
        if (index < 0 || index >= restoredNext)
            fault = fmt::format("a {} has an impossible storage index", single);
        else if (item.getStartPosition() < 0 || item.getStartPosition() > restored.size())
            fault = fmt::format("a {} starts outside the records", single);
        else
            used.push_back(index);
    }
    std::sort(used.begin(), used.end());
    if (fault.empty() && std::adjacent_find(used.begin(), used.end()) != used.end())
        fault = fmt::format("two {} share a storage index", plural);
    if (!fault.empty())
        throw Exception("The {} block is corrupt: {}.", what, fault);
    restored.check(what, std::uint64_t(std::max(restoredNext, 0)));
    // The records take effect only now that the whole block agrees.
    store.swap(restored);
    restored.clear();
    nextIndex = restoredNext;
}

} // namespace kelvorxd
