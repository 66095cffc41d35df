// IRangeElementExtra: the extra-variable elements ("extra", "extra-list") as the program edits
// them: the 1-based extra slot they test.
#pragma once

#include "shared/src/signal.h"
#include "utility/interface/ithing.h"

namespace kelvorxd {

class IRangeElement;

class IRangeElementExtra {
public:
    static constexpr TType type_ = 1283546050;

    shared::Signal<int> indexChanged;

    // The extra slot, 1-based.
    virtual int getIndex() const = 0;
    // i below 2 counts as 1.
    virtual void setIndex(int i) = 0;
    virtual IRangeElement* getIRangeElement() = 0;

protected:
    ~IRangeElementExtra() = default;
};

} // namespace kelvorxd
