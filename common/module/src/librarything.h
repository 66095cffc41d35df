// LibraryThing<L, O>: the ten standard intrinsics that every list of model objects offers to
// scripts under a prefix such as "data.label": the list itself, find by ID, an object's ID,
// the largest ID, the count, the type code, an object's group and extra values, leaving a
// group and asking for one. L is the list class (an object list: getIThing, getType, getSize,
// getNextID, findWithID), O the object class.
//
// A derived family numbers its own intrinsics from iUser; its get and set call these first,
// which act on the codes 0 to 9 only.
#pragma once

#include "module/src/librarymodule.h"

#include "tavi/src/main.h"

#include "base/src/build.h"

#include <cstdint>
#include <limits>

namespace kelvorxd {

template <typename L, typename O>
class LibraryThing : public LibraryModule {
public:
    enum Intrinsic : std::uint32_t {
        iList = 0,
        iFind = 1,
        iID = 2,
        iMaxID = 3,
        iNum = 4,
        iTypeID = 5,
        iGroup = 6,
        iExtra = 7,
        iRemoveGroup = 8,
        iIsGroup = 9,
        iUser = 100
    };

    LibraryThing(L* list, std::uint32_t code, const IString& signature)
        : LibraryModule(code, signature), list_(list)
    {
    }

    // Registers the standard intrinsics of list as family F, {0} in each signature standing
    // for prefix and {1} for typeName (the prefix when empty). Codes 6 to 9 (group, extra,
    // group.remove, isgroup) only with groupExtra.
    template <typename F>
    static void registerAll(L* list, const IString& prefix, bool groupExtra, IString typeName)
    {
        static const char* const signatures[10] = {
            "{1}_list_pnt/list := {0}.list(<list>)",
            "{1}_pnt := {0}.find(int)",
            "int := {0}.id({1}_pnt)",
            "int := {0}.maxid()",
            "int := {0}.num()",
            "int := {0}.typeid()",
            "str := {0}.group({1}_pnt,<str/index>) := str/index",
            "any := {0}.extra({1}_pnt,<int>) := any",
            "bool := {0}.group.remove({1}_pnt,str/index,<str/index>)",
            "bool := {0}.isgroup({1}_pnt,str/index,<str/index>)",
        };
        if (typeName.isEmpty())
            typeName = prefix;
        tavi::Main* runtime = tavi::Main::global_;
        if (!runtime)
            throw Exception("The scripting runtime does not exist.");
        for (std::uint32_t code = iList; code <= iIsGroup; ++code) {
            if (code >= iGroup && !groupExtra)
                continue;
            const IString signature = build(signatures[code], prefix, typeName);
            runtime->registerLibrary(new F(list, code, signature), false);
        }
    }

    void get(const tavi::GetArgument& arg, tavi::Parameter* result) override
    {
        using tavi::Parameter;
        switch (code()) {
        case iList:
            if (arg.size() == 0) {
                *result = thingOf(list_ ? list_->getIThing() : nullptr);
            } else {
                tavi::List members;
                const Parameter target(thingOf(list_ ? list_->getIThing() : nullptr));
                tavi::Iterator it(target);
                it.filter(arg[0].toList(), &members);
                *result = members;
            }
            return;
        case iFind: {
            const std::int64_t id = arg[0].toInt(1, std::numeric_limits<std::int64_t>::max());
            const kelvor::IThing* found = nullptr;
            if (list_)
                found = list_->findWithID(static_cast<std::uint64_t>(id));
            *result = thingOf(found);
            return;
        }
        case iID: {
            const O* o = arg[0].toPointer<O>();
            result->setInt(o ? static_cast<std::int64_t>(o->getCollectionID()) : 0);
            return;
        }
        case iMaxID: result->setInt(static_cast<std::int64_t>(list_->getNextID()) - 1); return;
        case iNum: result->setInt(static_cast<std::int64_t>(list_->getSize())); return;
        case iTypeID: result->setInt(static_cast<std::int64_t>(list_->getType())); return;
        case iGroup: {
            const O* o = arg[0].toPointer<O>();
            if (!o) {
                result->setString("None");
                return;
            }
            const kelvor::ISlotID slot = getSlot(arg, 1, false);
            IString name;
            {
                // Read under the object lock, as the group writes are.
                tavi::ThreadingLock guard(o->thingLock_);
                name = o->getGroupName(slot);
            }
            result->setString(std::move(name));
            return;
        }
        case iExtra: {
            Parameter scratch;
            if (const O* o = arg[0].toPointer<O>()) {
                const std::uint32_t index = arg.size() >= 2 ? extraIndex(arg[1]) : 0;
                tavi::ThreadingLock guard(o->thingLock_);
                if (const tavi::IParameter* extra = o->getExtra(index))
                    scratch.copy(*extra);
            }
            *result = std::move(scratch);
            return;
        }
        case iRemoveGroup:
            result->setBool(removeGroup(arg[0].toPointer<O>(), arg, 1, true));
            return;
        case iIsGroup: result->setBool(isInGroup(arg[0].toPointer<O>(), arg, 1, true)); return;
        default: return;
        }
    }

    void set(const tavi::SetArgumentList& arg) override
    {
        switch (code()) {
        case iGroup: setGroup(arg[0].toPointer<O>(), arg, 1, true); return;
        case iExtra: {
            O* o = arg[0].toPointer<O>();
            if (!o)
                return;
            const auto& levels = arg.store_.list_;
            std::uint32_t index = 0;
            if (!levels.empty() && levels.front().args_ >= 2)
                index = extraIndex(arg[1]);
            tavi::ThreadingLock guard(o->thingLock_);
            const tavi::Parameter* value = &arg.source();
            if (levels.size() > 1) {
                tavi::Parameter current;
                if (const tavi::IParameter* extra = o->getExtra(index))
                    current.copy(*extra);
                arg.temp_ = std::move(current);
                arg.setParam(arg.temp_, 1, arg.source());
                value = &arg.temp_;
            }
            o->setExtra(index, *value);
            return;
        }
        default: return;
        }
    }

    L* container() noexcept { return list_; }
    const L* container() const noexcept { return list_; }

protected:
    // Script extra slots 1 to 128 are indices 0 to 127.
    static std::uint32_t extraIndex(const tavi::Parameter& slot)
    {
        return static_cast<std::uint32_t>(slot.toInt(1, kelvor::IThing::maxExtraIndex_) - 1);
    }
    // The Thing of an object (null for none).
    static const kelvor::Thing* thingOf(const kelvor::IThing* t)
    {
        return t ? static_cast<const kelvor::Thing*>(t->convertToType(kelvor::Thing::type_))
                 : nullptr;
    }

    L* list_;
};

} // namespace kelvorxd
