// MultiContainer<T, C>: a MultiWrapper over the container C (a Container<T>) that also answers
// IMultiContainer, so that callers holding only interfaces can run parallel loops over it. The
// lists of user-defined scalars, vectors and tensors are of this kind.
#pragma once

#include "shared/src/imulticontainer.h"
#include "shared/src/multiwrapper.h"

#include <cstdint>

namespace kelvor {

template <typename T, typename C>
class MultiContainer : public MultiWrapper<T, C>, public IMultiContainer {
public:
    using Base = MultiWrapper<T, C>;
    using typename Base::iterator;
    using typename Base::uint32;
    using typename Base::uint64;

    // What imultiLoopBase passes to each block.
    struct FunctionData {
        void* data_;
        base_func& func_;
        MultiContainer* wrapper_;
    };

    using Base::Base;
    MultiContainer() = default;

    IThing* getIThing() override { return C::getIThing(); }
    const IThing* getIThing() const override { return C::getIThing(); }
    IContainer* getIContainer() override { return C::getIContainer(); }
    const IContainer* getIContainer() const override { return C::getIContainer(); }
    // Also hands out the IMultiContainer part, for callers that know only interfaces.
    const void* convertToType(const TType& type) const override
    {
        if (type == IMultiContainer::type_)
            return static_cast<const IMultiContainer*>(this);
        return C::convertToType(type);
    }

    uint64 getBlockSize() const override { return this->blockSize(); }
    void imultiLoopBase(base_func& func, void* data) override
    {
        FunctionData fd{data, func, this};
        this->multiLoopData(&MultiContainer::imultiLoopFunction, &fd, true, 0);
    }

    // One block of imultiLoopBase: the interface-level function for each object in turn.
    static void imultiLoopFunction(iterator& begin, iterator& end, uint32 thread, uint32 block,
                                   FunctionData* fd)
    {
        IMultiCallInfo info;
        info.thread_ = thread;
        info.block_ = block;
        info.index_ = fd->wrapper_->startingIndexOfBlock(block);
        for (iterator it = begin; it != end; ++it, ++info.index_) {
            info.thing_ = it->getIThing();
            fd->func_(fd->data_, info);
        }
    }
};

} // namespace kelvor
