// LibraryModule: the base of the scripting intrinsic libraries of kernel modules. It gives
// their build's vector dimension, reads group slots, vectors and component indices from the
// script arguments, and does the group work of the list intrinsics (put an object into a
// group, take it out, ask whether it is in one), locking the object while scripts run on
// several threads.
//
// The group list belongs to the module framework; until it exists here, group access asks the
// least it needs of it through GroupLookup, which the framework installs.
#pragma once

#include "tavi/src/moduleslots.h"
#include "tavi/src/arguments.h"
#include "tavi/src/library.h"
#include "tavi/src/parameter.h"

#include "utility/interface/igroupid.h"
#include "utility/interface/ithing.h"
#include "utility/src/farray.h"
#include "utility/src/thing.h"

#include "base/src/baseexception.h"
#include "base/src/vect.h"

#include <atomic>
#include <cstdint>

namespace kelvorxd {

// What group access needs of the module framework's group list.
class GroupLookup {
public:
    virtual ~GroupLookup() = default;
    // The slot that a slot argument names (null: the argument is absent), for the script
    // thread given; flag as getSlot passes it.
    virtual kelvor::ISlotID getSlot(const tavi::Parameter* slot, std::uint32_t thread,
                                    bool flag) const = 0;
    // The group of the given index (null when the list knows none), for the script thread.
    virtual const kelvor::IGroup* getGroup(std::int64_t index, std::uint32_t thread) const = 0;
    // The object's group view (its convertToType with the group type code), or null.
    virtual const kelvor::IGroup* asGroup(const kelvor::IThing* thing) const = 0;

    // The installed lookup (null: none): global_.load(), global_.store(lookup). One for the
    // process, whichever library compiles this header.
    class Installed {
    public:
        const GroupLookup* load() const noexcept
        {
            return static_cast<const GroupLookup*>(
                tavi::groupLookupSlot().load(std::memory_order_acquire));
        }
        void store(const GroupLookup* lookup) noexcept
        {
            tavi::groupLookupSlot().store(lookup, std::memory_order_release);
        }
        Installed& operator=(const GroupLookup* lookup) noexcept
        {
            store(lookup);
            return *this;
        }
    };
    static inline Installed global_;
};

class LibraryModule : public tavi::Library {
public:
    // The slot index of a slot named by text, and of no slot.
    static constexpr std::uint32_t namedSlot_ = 4294967293u;

    LibraryModule(std::uint32_t code, const IString& signature) : tavi::Library(code, signature) {}

    std::uint32_t getCodeDim() const override { return KELVOR_DIM; }
    void get(const tavi::GetArgument& arg, tavi::Parameter* result) override = 0;
    void set(const tavi::SetArgumentList& arg) override = 0;

    // The group slot that the optional slot argument at index names. Without a group list the
    // slot is given by the argument's text (or is no slot when the argument is absent).
    kelvor::ISlotID getSlot(const tavi::SetArgumentList& arg, int index) const
    {
        const tavi::Parameter* p = index < arg.size() ? &arg[index] : nullptr;
        return slotOf(p, arg.local().threadNum_, false);
    }
    kelvor::ISlotID getSlot(const tavi::GetArgument& arg, int index, bool flag) const
    {
        const tavi::Parameter* p = index < arg.size() ? &arg[index] : nullptr;
        return slotOf(p, arg.local().threadNum_, flag);
    }

    // Completes id with the group that a group argument designates: a pointer to a group
    // object gives that object; an integer the group of that index in the group list (for
    // the script thread); any other value its text, as a group name.
    static void decodeGroup(const tavi::Parameter& v, std::uint32_t thread, kelvor::IGroupID* id)
    {
        if (v.is(tavi::ParameterType::Pointer)) {
            const kelvor::Thing* t = v.asPointer().get();
            const GroupLookup* groups = GroupLookup::global_.load();
            if (const kelvor::IGroup* g = (t && groups) ? groups->asGroup(t) : nullptr) {
                id->group_ = g;
                id->groupName_.clear();
                return;
            }
        } else if (v.is(tavi::ParameterType::Int)) {
            const GroupLookup* groups = GroupLookup::global_.load();
            if (!groups)
                throw Exception("There is no group list to look group {} up in.", v.asInt());
            id->group_ = groups->getGroup(v.asInt(), thread);
            id->groupName_.clear();
            return;
        }
        id->group_ = nullptr;
        id->groupName_ = v.toString();
    }

    // Puts t into the group that the assigned value designates, in the slot that the optional
    // argument at index names. A compound assignment ("+=") combines the object's current
    // group name in that slot with the assigned value. A null t does nothing.
    template <typename T>
    void setGroup(T* t, const tavi::SetArgumentList& arg, int index, bool lock)
    {
        if (!t)
            return;
        const kelvor::ISlotID slot = getSlot(arg, index);
        kelvor::IGroupID id(slot);
        const tavi::Parameter& v = arg.newValueFunc([&]() {
            tavi::ThreadingLock guard(t->thingLock_, lock);
            return IString(t->getGroupName(slot));
        });
        decodeGroup(v, arg.local().threadNum_, &id);
        tavi::ThreadingLock guard(t->thingLock_, lock);
        t->addGroup(id);
    }

    // Takes t out of the group that the argument at index designates, in the slot that the
    // optional argument after it names; the object's answer. A null t gives false.
    template <typename T>
    bool removeGroup(T* t, const tavi::GetArgument& arg, int index, bool lock)
    {
        if (!t)
            return false;
        kelvor::IGroupID id(getSlot(arg, index + 1, true));
        decodeGroup(arg[index], arg.local().threadNum_, &id);
        tavi::ThreadingLock guard(t->thingLock_, lock);
        return t->removeGroup(id);
    }

    // True when t is in the group that the argument at index designates (slot as for
    // removeGroup). A null t gives false.
    template <typename T>
    bool isInGroup(T* t, const tavi::GetArgument& arg, int index, bool lock)
    {
        if (!t)
            return false;
        kelvor::IGroupID id(getSlot(arg, index + 1, true));
        decodeGroup(arg[index], arg.local().threadNum_, &id);
        tavi::ThreadingLock guard(t->thingLock_, lock);
        kelvor::FArray<kelvor::IGroupID, 32> list;
        list.push_back(id);
        return t->isInGroup(list, 0, false) != 0;
    }

    // A vector read from the arguments starting at index: one vector value, or one number per
    // component. *next (when given) becomes the index of the argument after those used.
    DVect toVect(const tavi::GetArgument& arg, int index, int* next) const
    {
        const tavi::Parameter& first = arg[index];
#if KELVOR_DIM == 2
        constexpr tavi::ParameterType vectorType = tavi::ParameterType::Vect2;
#else
        constexpr tavi::ParameterType vectorType = tavi::ParameterType::Vect3;
#endif
        if (first.is(vectorType) || !first.getIsNumber()) {
            if (next)
                *next = index + 1;
#if KELVOR_DIM == 2
            return first.toVect2();
#else
            return first.toVect3();
#endif
        }
        DVect v;
        for (int c = 0; c < KELVOR_DIM; ++c)
            v[unsigned(c)] = arg[index + c].toDouble();
        if (next)
            *next = index + KELVOR_DIM;
        return v;
    }

    // The result of a vector intrinsic: component subID() - 1 of a component intrinsic; else
    // the component that an index argument at pos selects; else the whole vector.
    void setVectorIntrinsic(tavi::Parameter* result, const DVect& v, const tavi::GetArgument& arg,
                            int pos) const
    {
        if (!result)
            return;
        std::uint32_t c = 0;
        if (subID() > 0) {
            c = subID() - 1;
            if (c >= KELVOR_DIM)
                throw Exception("There is no component {}.", c + 1);
            result->setDouble(v[c]);
            return;
        }
        if (getDOF(arg, &c, KELVOR_DIM, static_cast<std::uint32_t>(pos))) {
            result->setDouble(v[c]);
            return;
        }
        *result = tavi::Parameter(v);
    }

private:
    static kelvor::ISlotID slotOf(const tavi::Parameter* p, std::uint32_t thread, bool flag)
    {
        if (const GroupLookup* groups = GroupLookup::global_.load())
            return groups->getSlot(p, thread, flag);
        if (!p)
            return kelvor::ISlotID(nullptr, kelvor::ISlotID::noSlot_, IString(), thread);
        return kelvor::ISlotID(nullptr, namedSlot_, p->toString(), thread);
    }
};

} // namespace kelvorxd
