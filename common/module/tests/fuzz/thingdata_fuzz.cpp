// libFuzzer target: restores arbitrary bytes as a container of ThingData objects under the
// model-restore protocol (handles cleared, unmapped while restoring and remapping), then
// remaps it, so that duplicate IDs, dangling and duplicate handles among the extra values and
// damaged group memberships, histories and extra values are met. Any outcome but success or an
// Exception is a fault, and so is a container that answers for an object it does not hold or,
// after the remap, an extra value that points at anything but the container or an object it
// holds (the container is restored under a handle of its own, so a value may name it).
// Built with AddressSanitizer and UndefinedBehaviorSanitizer. With THINGDATA_FUZZ_SEEDS set to
// a folder, it first writes its seeds there (saved containers, Binary and Text, turned into
// format 1.0 so that mutated inputs reach the remap instead of stopping at the integrity check).
#include "module/src/thingdata.h"

#include "module/src/grouplist.h"

#include "tavi/src/parameter.h"
#include "tavi/src/pointerthing.h"

#include "utility/src/container.h"
#include "utility/src/link.h"

#include "shared/src/archive.h"
#include "shared/src/stream.h"

#include "utility/tests/restoreprotocol.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>

namespace {

using kelvorxd::ThingData;

void require(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "broken invariant: %s\n", what);
        std::abort();
    }
}

class Datum : public ThingData, public kelvor::Link<Datum> {
public:
    static constexpr TType type_ = 1900001001;

    TType getType() const override { return type_; }
    IString getTypeName() const override { return "Datum"; }
    const void* convertToType(const TType& type) const override
    {
        if (type == type_)
            return static_cast<const Datum*>(this);
        return ThingData::convertToType(type);
    }
};

using DatumList = kelvor::Container<Datum>;

// A saved container of three objects with groups, a history, and extra values that point at
// each other, at nothing and at an object outside the container (a handle the remap cannot
// resolve); in format 1.0: the minor version 0 and no integrity check at the end.
std::string seed(kelvor::Archive2::Mode mode)
{
    using kelvor::Archive2;
    using kelvor::Thing;
    using tavi::Parameter;
    Thing::clearAllHandles();
    DatumList list;
    Datum outside;
    for (int i = 0; i < 3; ++i)
        list.push_back(new Datum, 0);
    Datum* a = list.findWithID(1);
    Datum* b = list.findWithID(2);
    Datum* c = list.findWithID(3);
    const kelvor::ISlotID slot(nullptr, kelvorxd::GroupList::namedSlot_, "fzSlot");
    a->addGroup(kelvor::IGroupID(kelvor::ISlotID(), IString("fzRock")));
    b->addGroup(kelvor::IGroupID(slot, IString("fzWet")));
    a->setExtra(0, Parameter(static_cast<const Thing*>(c)));
    a->setExtra(1, Parameter(static_cast<const Thing*>(&outside)));
    a->setExtra(2, Parameter(static_cast<const Thing*>(nullptr)));
    a->setExtra(3, Parameter(2.5));
    tavi::List l;
    l.append(Parameter(static_cast<const Thing*>(b)));
    l.append(Parameter("x"));
    b->setExtra(0, Parameter(l));
    b->setExtra(1, Parameter(static_cast<const Thing*>(a)));
    a->setHidden(true);
    a->d()->hide_.advance();
    a->setHidden(false);
    c->setSelected(true);
    shared::StreamBuffer buffer;
    Archive2 ar(buffer, Archive2::State::Save, mode, Archive2::Save);
    ar.init();
    ar.saveObjFunc("Top", [&list](Archive2& x) { list.save(x); }, typeid(Datum));
    ar.cleanup();
    std::string bytes = buffer.data();
    bytes[5] = 0;
    if (mode == Archive2::Binary) {
        require(bytes.size() > 14 && bytes[bytes.size() - 14] == 0x40, "a Binary integrity check");
        bytes.resize(bytes.size() - 14);
    } else {
        const std::size_t at = bytes.rfind("\nIntegrity UInt32 ");
        require(at != std::string::npos, "a Text integrity check");
        bytes.resize(at);
    }
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (const char* dir = std::getenv("THINGDATA_FUZZ_SEEDS")) {
        const std::string d(dir);
        std::ofstream(d + "/thingdata-binary.kva", std::ios::binary) << seed(kelvor::Archive2::Binary);
        std::ofstream(d + "/thingdata-text.kva", std::ios::binary) << seed(kelvor::Archive2::Text);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    DatumList list;
    bool remapped = false;
    try {
        kelvor::test::restoreWithRemap(bytes, "Top", list);
        remapped = true;
    } catch (const Exception&) {
    }
    std::set<const kelvor::Thing*> all{static_cast<const kelvor::Thing*>(&list)};
    std::set<std::uint64_t> ids;
    for (Datum& d : list) {
        require(all.insert(&d).second, "an object is held twice");
        require(ids.insert(d.getID()).second, "two objects share an ID");
        require(list.findWithID(d.getID()) == &d, "an ID finds another object");
    }
    require(ids.size() == list.size(), "the size differs from the objects held");
    require(all.size() == list.size() + 1, "the objects held differ from the size");
    if (remapped) {
        for (const Datum& d : list) {
            for (std::uint32_t i = 0; i < d.getExtraSize(); ++i) {
                const auto* p = static_cast<const tavi::Parameter*>(d.getExtra(i));
                if (p && p->is(tavi::ParameterType::Pointer)) {
                    const kelvor::Thing* t = p->asPointer().get();
                    require(!t || all.count(t), "an extra value points at an object not restored");
                }
            }
        }
    }
    return 0;
}
