// IRangeElementNamed: the named-range elements ("named-range", "project-range") as the program
// edits them: the name of the range they pass through.
#pragma once

#include "shared/src/signal.h"
#include "utility/interface/ithing.h"

#include <QtCore/QString>

namespace kelvorxd {

class IRangeElement;

class IRangeElementNamed {
public:
    static constexpr TType type_ = 1283546035;

    shared::Signal<const QString&> nameChanged;

    virtual QString getFilterName() const = 0;
    virtual void setFilterName(const QString& name) = 0;

protected:
    ~IRangeElementNamed() = default;
};

} // namespace kelvorxd
