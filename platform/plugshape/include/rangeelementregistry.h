// RangeElementRegistry: the prototypes of the range elements, one per kind, owned by the
// registry and kept in the order they were added. A range phrase offers its words to them in
// that order (RangeList::parse); restoring a range recreates each element from the first
// prototype of its type code.
#pragma once

#include "plugshape/include/rangeelement.h"

#include "kernel/interface/irangeelementregistry.h"

#include <vector>

namespace kelvorxd {

class RangeElementRegistry : public IRangeElementRegistry {
public:
    // Becomes global_ while it lives (the latest one made).
    RangeElementRegistry();
    virtual ~RangeElementRegistry();
    RangeElementRegistry(const RangeElementRegistry&) = delete;
    RangeElementRegistry& operator=(const RangeElementRegistry&) = delete;

    static RangeElementRegistry* global_;

    // Takes ownership of the prototype (a null one is ignored).
    void add(RangeElement* prototype);

    int getSize() const override { return int(prototypes_.size()); }
    const RangeElement* getByIndex(int index) const override;
    const RangeElement* findWithName(const QString& name) const override;
    const RangeElement* findWithType(TType type) const;

private:
    std::vector<RangeElement*> prototypes_;
};

} // namespace kelvorxd
