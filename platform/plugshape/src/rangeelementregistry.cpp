/*
 * Keeps one prototype of each registered element kind, from which parsing and restoring obtain new
 * elements. It owns the prototypes and destroys them at its end. The latest registry constructed
 * becomes the global one.
 */
#include "plugshape/include/rangeelementregistry.h"

namespace kelvorxd {

RangeElementRegistry* RangeElementRegistry::global_ = nullptr;

RangeElementRegistry::RangeElementRegistry()
{
    global_ = this;
}

RangeElementRegistry::~RangeElementRegistry()
{
    for (RangeElement* p : prototypes_)
        p->destroy();
    // An older registry must not clear the pointer after a newer one has taken it over.
    if (global_ == this)
        global_ = nullptr;
}

void RangeElementRegistry::add(RangeElement* prototype)
{
    if (prototype)
        prototypes_.push_back(prototype);
}

const RangeElement* RangeElementRegistry::getByIndex(int index) const
{
    if (index < 0 || index >= int(prototypes_.size()))
        return nullptr;
    return prototypes_[size_t(index)];
}

const RangeElement* RangeElementRegistry::findWithName(const QString& name) const
{
    for (const RangeElement* p : prototypes_) {
        if (p->getName().compare(name, Qt::CaseInsensitive) == 0)
            return p;
    }
    return nullptr;
}

const RangeElement* RangeElementRegistry::findWithType(TType type) const
{
    // The first match wins, so registration order matters.
    for (const RangeElement* p : prototypes_) {
        if (p->getType() == type)
            return p;
    }
    return nullptr;
}

} // namespace kelvorxd
