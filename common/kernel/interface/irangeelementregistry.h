// IRangeElementRegistry: the prototypes of the range elements, one per kind, in the order in
// which a range phrase offers its words to them.
#pragma once

#include <QtCore/QString>

namespace kelvorxd {

class IRangeElement;

class IRangeElementRegistry {
public:
    virtual int getSize() const = 0;
    // Null outside 0 .. getSize() - 1.
    virtual const IRangeElement* getByIndex(int index) const = 0;
    // The prototype of that display name ignoring case, or null.
    virtual const IRangeElement* findWithName(const QString& name) const = 0;

protected:
    ~IRangeElementRegistry() = default;
};

} // namespace kelvorxd
