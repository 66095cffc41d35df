// AddTaviCalls: scripting callbacks placed in the cycle sequence for the life of one object
// (one solve command). add() places a callback at a position through the callback list and
// records it; the destructor removes what was recorded, in the order added, however the
// owner's scope ends.
#pragma once

#include <vector>

namespace tavi {
class Symbol;
}

namespace kelvorxd {

class TaviCallback;

class AddTaviCalls {
public:
    AddTaviCalls() = default;
    ~AddTaviCalls();
    AddTaviCalls(const AddTaviCalls&) = delete;
    AddTaviCalls& operator=(const AddTaviCalls&) = delete;

    // A callback without symbol is ignored. A position the cycle list reserves raises "Cannot
    // add a tavi call at a reserved location." and nothing is placed or recorded.
    void add(double position, const TaviCallback& callback);

    std::size_t size() const { return pos_.size(); }

private:
    std::vector<double> pos_;
    std::vector<const tavi::Symbol*> sym_;
};

} // namespace kelvorxd
