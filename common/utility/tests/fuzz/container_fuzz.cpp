// libFuzzer target: restores arbitrary bytes as two object containers under the model-restore
// protocol (handles cleared, unmapped while restoring and remapping), a Container of Items
// under "List" and a FlexContainer of Items and Others under "Mixed", then remaps them, so
// that duplicate IDs, duplicate and dangling handles and partners across the two containers
// are met. Any outcome but success or an Exception is a fault, and so is a container that
// answers for an object it does not hold or a partner that is not in either container after
// the remap. Built with AddressSanitizer and UndefinedBehaviorSanitizer.
#ifndef KELVOR_DIM
#define KELVOR_DIM 3 // the container headers compile per dimension; this target is dimension-free
#define kelvorxd kelvor3d
#endif

#include "utility/tests/thing_testutil.h"

#include <cstdio>
#include <cstdlib>
#include <set>

namespace {

using namespace kelvor;
using namespace kelvor::test;

void require(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "broken invariant: %s\n", what);
        std::abort();
    }
}

template <typename L>
void collect(L& list, std::set<const Item*>& all)
{
    std::set<std::uint64_t> ids;
    for (Item& item : list) {
        require(all.insert(&item).second, "an object is held twice");
        require(ids.insert(item.getID()).second, "two objects share an ID");
        require(list.findWithID(item.getID()) == &item, "an ID finds another object");
    }
    require(ids.size() == list.size(), "the size differs from the objects held");
}

void restoreBoth(const std::string& bytes, ItemList& list, MixedList& mixed)
{
    Thing::clearAllHandles();
    Thing::setMapped(false);
    struct Remapped {
        ~Remapped() { Thing::setMapped(true); }
    } remapped;
    shared::StreamBuffer buffer(bytes);
    Archive2 a(buffer, Archive2::State::Restore, Archive2::Text, Archive2::Save);
    a.init();
    for (int item = 0; item < 4; ++item) {
        const std::uint64_t label = a.restoreLabel();
        if (label == Label("List").encode_)
            a.restoreObj(list);
        else if (label == Label("Mixed").encode_)
            a.restoreObj(mixed);
        else
            a.skipValue();
    }
    a.cleanup();
    a.setState(Archive2::State::Remap);
    a.setTarget(static_cast<shared::Stream*>(nullptr));
    a.setRemapWarning(true);
    a.init();
    a.remapObj(list);
    a.remapObj(mixed);
    a.cleanup();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    {
        ItemList list;
        MixedList mixed;
        bool remapped = false;
        try {
            restoreBoth(bytes, list, mixed);
            remapped = true;
        } catch (const Exception&) {
        }
        std::set<const Item*> all;
        collect(list, all);
        collect(mixed, all);
        if (remapped) {
            for (const Item* item : all) {
                const Item* partner = item->partner_.get();
                require(!partner || all.count(partner), "a partner is not in either container");
            }
        }
    }
    require(Item::alive == 0, "objects outlive their containers");
    return 0;
}
