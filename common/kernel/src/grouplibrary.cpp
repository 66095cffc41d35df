#include "kernel/src/grouplibrary.h"

#include "module/src/grouplist.h"
#include "tavi/src/main.h"

#include <iterator>

namespace kelvorxd {

namespace {

constexpr const char* groupSignatures[] = {
    "index := group.find(str)",
    "index := group.find.slot(str)",
};

} // namespace

void GroupLibrary::registerAll()
{
    tavi::Main* main = tavi::Main::global_;
    if (!main)
        return;
    for (std::uint32_t i = 0; i < std::size(groupSignatures); ++i)
        main->registerLibrary(new GroupLibrary(i, IString(groupSignatures[i])), false);
}

void GroupLibrary::get(const tavi::GetArgument& arg, tavi::Parameter* result)
{
    const GroupList& groups = GroupList::instance();
    const IString name = arg[0].toString();
    switch (code()) {
    case FindGroup: {
        kelvor::IGroupID id(kelvor::ISlotID(nullptr, kelvor::ISlotID::noSlot_), name);
        const Group* g = groups.lookupGroup(id);
        result->setInt(g ? std::int64_t(g->index()) : std::int64_t(4294967295u));
        break;
    }
    case FindSlot: {
        const kelvor::ISlotID id(nullptr, name.empty() ? kelvor::ISlotID::noSlot_ : namedSlot_,
                                 name);
        const Slot* s = name.empty() ? nullptr : groups.lookupSlot(id);
        result->setDouble(s ? double(s->index()) : 4294967294.0);
        break;
    }
    default:
        break;
    }
}

void GroupLibrary::set(const tavi::SetArgumentList&) {}

} // namespace kelvorxd
