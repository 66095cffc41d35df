#include "kernel/src/rangelistproject.h"

#include "module/src/kernelbase.h"

namespace kelvorxd {

RangeListProject* RangeListProject::global_ = nullptr;

RangeListProject::RangeListProject()
{
    global_ = this;
    getAddedSignal().connect(nullptr, [this](const kelvor::IThing*, const kelvor::IContainer*) {
        onRangeListChanged();
    });
    getRemovedSignal().connect(nullptr, [this](const kelvor::IThing*, const kelvor::IContainer*) {
        onRangeListChanged();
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
    if (KernelBase* kernel = KernelBase::instance())
        kernel->setProjectChanged();
}

} // namespace kelvorxd
