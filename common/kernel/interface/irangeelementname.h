// IRangeElementName: the "name" element as the program edits it: the names in use and the
// names taken out (shown as available but switched off).
#pragma once

#include "shared/src/signal.h"
#include "utility/interface/ithing.h"

#include <QtCore/QSet>
#include <QtCore/QString>

namespace kelvorxd {

class IRangeElement;

class IRangeElementName {
public:
    static constexpr TType type_ = 1430164961;

    shared::Signal<const QString&> nameAdded;
    shared::Signal<const QString&> nameRemoved;

    virtual IRangeElement* getIRangeElement() = 0;
    // The names in use (inUse) or those taken out.
    virtual QSet<QString> getNames(bool inUse) const = 0;
    virtual void setNames(const QSet<QString>& names) = 0;
    virtual void addName(const QString& name) = 0;
    virtual void removeName(const QString& name) = 0;

protected:
    ~IRangeElementName() = default;
};

} // namespace kelvorxd
