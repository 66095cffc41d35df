/*
 * Keeps two parallel vectors in which index i of both describes one placed call; add() extends
 * them together and the destructor walks them to undo the placements.
 */
#include "kernel/src/addtavicalls.h"

#include "module/src/cyclelist.h"
#include "module/src/tavicallback.h"

#include "base/src/baseexception.h"

namespace kelvorxd {

AddTaviCalls::~AddTaviCalls()
{
    // With the global list already gone there is nothing to remove from.
    TaviCallList* calls = TaviCallList::global_;
    if (!calls)
        return;
    for (std::size_t i = 0; i < pos_.size(); ++i)
        calls->removeCycleTaviCall(pos_[i], sym_[i]);
}

void AddTaviCalls::add(double position, const TaviCallback& callback)
{
    if (callback.empty())
        return;
    if (CycleList::global_ && CycleList::global_->isReserved(position))
        throw Exception("Cannot add a tavi call at a reserved location.");
    TaviCallList* calls = TaviCallList::global_;
    if (!calls)
        throw Exception("There is no list of scripting callbacks to add {} to.",
                        callback.symbolName());
    // Room first, so that recording cannot fail once the call is placed.
    pos_.reserve(pos_.size() + 1);
    sym_.reserve(sym_.size() + 1);
    // If this throws, neither vector has gained an entry, so the destructor will not try to remove
    // this call.
    calls->addCycleTaviCall(position, callback);
    pos_.push_back(position);
    sym_.push_back(callback.sym_);
}

} // namespace kelvorxd
