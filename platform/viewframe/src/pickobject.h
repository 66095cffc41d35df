// PickObject: what a pick index stands for (an engine object by id and type codes, with extra
// data). IRenderFilter: the colours of a range being edited, by title and per picked object.
#pragma once

#include <QtCore/QString>
#include <QtCore/QVariant>

#include <cstdint>

namespace kelvorxd {

struct PickObject {
    uint64_t id_ = 0;
    uint32_t type_ = 0;
    uint32_t type2_ = 0;
    QVariant info_;
};

class IRenderFilter {
public:
    virtual QString getColorTitle() const = 0;
    virtual QString getColorLabel(const PickObject& object) const = 0;

protected:
    ~IRenderFilter() = default;
};

} // namespace kelvorxd
