#include "kernel/src/rangelistproject.h"

#include "module/src/kernelbase.h"

namespace kelvorxd {

RangeListProject* RangeListProject::global_ = nullptr;

namespace {
// The connections capture nothing: the container's own destructor announces the ranges it
// removes after this object's part is gone.
void markProjectChanged()
{
    if (KernelBase* kernel = KernelBase::instance())
        kernel->setProjectChanged();
}
} // namespace

RangeListProject::RangeListProject()
{
    global_ = this;
    getAddedSignal().connect(nullptr, [](const kelvor::IThing*, const kelvor::IContainer*) {
        markProjectChanged();
    });
    getRemovedSignal().connect(nullptr, [](const kelvor::IThing*, const kelvor::IContainer*) {
        markProjectChanged();
    });
}

RangeListProject::~RangeListProject()
{
    if (global_ == this)
        global_ = nullptr;
}

const void* RangeListProject::convertToType(const TType& type) const
{
    if (type == RangeListProject::type_)
        return nullptr;
    return RangeList::convertToType(type);
}

void RangeListProject::onRangeListChanged()
{
    markProjectChanged();
}

} // namespace kelvorxd
