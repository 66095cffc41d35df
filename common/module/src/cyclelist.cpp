/*
 * Keeps named actions keyed by position and runs them in sequence on each step. Entries with an
 * owner reserve their position against later calls and are removed by owner; calls have no owner
 * and are removed by the key that addCall returned. Every insertion or removal raises version_,
 * which tells step when its flat copy of the actions is out of date.
 */
#include "module/src/cyclelist.h"

#include "base/src/baseexception.h"

#include <vector>

namespace kelvorxd {

CycleList* CycleList::global_ = nullptr;

CycleList::CycleList()
{
    global_ = this;
}

CycleList::~CycleList()
{
    if (global_ == this)
        global_ = nullptr;
}

// Makes no reservation check of its own. The key comes from the same counter as those of calls, so
// removeCall cannot confuse the two.
void CycleList::addPoint(double position, const QString& name, const void* owner, Action action)
{
    entries_.emplace(position, Entry{name, owner, nextKey_++, std::move(action)});
    ++version_;
}

uint64_t CycleList::addCall(double position, const QString& name, Action action)
{
    // The test precedes any change, so a refused call uses up no key and leaves version_ alone.
    if (isReserved(position))
        throw Exception("Cannot add a tavi call at a reserved location.");
    const uint64_t key = nextKey_++;
    entries_.emplace(position, Entry{name, nullptr, key, std::move(action)});
    ++version_;
    return key;
}

// Keys are not reused, so the search stops at the first match. An unknown key changes nothing.
void CycleList::removeCall(uint64_t key)
{
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->second.key == key) {
            entries_.erase(it);
            ++version_;
            return;
        }
    }
}

void CycleList::removeOwner(const void* owner)
{
    // Calls carry a null owner, so without this test a null argument would erase them all.
    if (!owner)
        return;
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second.owner == owner) {
            it = entries_.erase(it);
            ++version_;
        } else {
            ++it;
        }
    }
}

// Positions are compared exactly: an owned entry at 10.0 does not reserve 10.001.
bool CycleList::isReserved(double position) const
{
    const auto range = entries_.equal_range(position);
    for (auto it = range.first; it != range.second; ++it) {
        if (it->second.owner)
            return true;
    }
    return false;
}

QList<QPair<QString, QString>> CycleList::cyclePoints() const
{
    QList<QPair<QString, QString>> points;
    for (const auto& [position, entry] : entries_) {
        if (entry.owner)
            points.append({QString::number(position, 'g', 15), entry.name});
    }
    return points;
}

QList<QPair<double, QString>> CycleList::cycleEntries() const
{
    QList<QPair<double, QString>> result;
    for (const auto& [position, entry] : entries_)
        result.append({position, entry.name});
    return result;
}

void CycleList::step() const
{
    // The sequence as it was when the step began: an action may change the sequence (the
    // change applies from the next step), and a step run from inside an action takes a copy.
    if (cachedVersion_ != version_ || stepping_) {
        std::vector<Action> actions;
        actions.reserve(entries_.size());
        for (const auto& entry : entries_)
            actions.push_back(entry.second.action);
        // A nested step runs its own copy, which already includes changes made by the running
        // action. It leaves cache_ alone because the outer loop is still iterating over it.
        if (stepping_) {
            for (const Action& action : actions) {
                if (action)
                    action();
            }
            return;
        }
        cache_ = std::move(actions);
        // Recorded before any action runs. If an action raises version_ from 5 to 6,
        // cachedVersion_ stays 5 and the next outer step rebuilds.
        cachedVersion_ = version_;
    }
    stepping_ = true;
    // The destructor clears the flag even when an action throws; otherwise every later step would
    // be treated as nested.
    struct Done {
        bool& stepping;
        ~Done() { stepping = false; }
    } done{stepping_};
    // cache_ is not replaced while it runs: only a step outside an action rebuilds it.
    for (const Action& action : cache_) {
        // An entry with an empty action still appears in the listings but runs nothing.
        if (action)
            action();
    }
}

} // namespace kelvorxd
