/*
 * Registers two lookup intrinsics with the tavi runtime and answers them from the global group
 * list. Each signature gets an object of its own whose code is the signature's position, and get()
 * switches on that code to choose between group and slot lookup. A missing list is treated like a
 * name that isn't found.
 */
#include "kernel/src/grouplibrary.h"

#include "module/src/grouplist.h"
#include "tavi/src/main.h"

#include <iterator>

namespace kelvorxd {

namespace {

// The order must match the Intrinsic enum, since registerAll() passes the array position as the
// code: position 1 is FindSlot.
constexpr const char* groupSignatures[] = {
    "index := group.find(str)",
    "index := group.find.slot(str)",
};

} // namespace

void GroupLibrary::registerAll()
{
    tavi::Main* main = tavi::Main::global_;
    // Without a runtime nothing is registered, so the call has to come after the runtime has been
    // created.
    if (!main)
        return;
    for (std::uint32_t i = 0; i < std::size(groupSignatures); ++i)
        main->registerLibrary(new GroupLibrary(i, IString(groupSignatures[i])), false);
}

void GroupLibrary::get(const tavi::GetArgument& arg, tavi::Parameter* result)
{
    const kelvor::IGroupList* groups = GroupList::global_;
    const IString name = arg[0].toString();
    switch (code()) {
    case FindGroup: {
        const kelvor::IGroupID id(kelvor::ISlotID(nullptr, kelvor::ISlotID::noSlot_), name);
        const kelvor::IGroup* g = groups ? groups->getGroup(id, 0) : nullptr;
        // The unsigned literal is widened to 64 bits, so a miss reads as 4294967295 and not as -1.
        result->setInt(g ? std::int64_t(g->getIndex()) : std::int64_t(4294967295u));
        break;
    }
    case FindSlot: {
        // An empty name is looked up as noSlot_ rather than as a slot with an empty name.
        const kelvor::ISlotID id(nullptr, name.empty() ? kelvor::ISlotID::noSlot_ : namedSlot_,
                                 name);
        const kelvor::ISlot* s = groups ? groups->getSlot(id, 0) : nullptr;
        result->setDouble(s ? double(s->getIndex()) : 4294967294.0);
        break;
    }
    default:
        break;
    }
}

void GroupLibrary::set(const tavi::SetArgumentList&) {}

} // namespace kelvorxd
