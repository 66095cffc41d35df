// GroupCommand: how commands read groups and slots, and the group operation of a list's
// "group" sub-command.
//   parseForWrite:     <group name> [slot <slot name>]         (no slot: the default slot)
//   parseSlotForRead:  [<slot name>]                            (no slot: the default slot)
//   Operation::parse:  <group name> [slot <slot name>] [remove]
// Names may be quoted. Slots and groups named for writing are created when they are first
// used; a removal without a slot takes the group away from every slot.
#pragma once

#include "utility/interface/igroupid.h"

#include "base/src/istring.h"

#include <QtCore/QString>

#include <cstdint>

namespace kelvor {
class IThing;
}

namespace kelvorxd {

class Parse;

class GroupCommand {
public:
    // A group named with its slot (the slot fields, then the group).
    struct GroupID : kelvor::IGroupID {
        GroupID() = default;
    };

    class Operation {
    public:
        Operation() = default;
        ~Operation() = default;

        // Reads the group, its slot and "remove"; flag: a group name is required.
        void parse(Parse& parser, bool flag);
        // Assigns the group to the object (or takes it away); counts the objects changed.
        void apply(kelvor::IThing* object);
        // Reports the count: "N objects of LIST were added to group G in slot S." (or
        // "removed from").
        void info(Parse& parser, const QString& listName, const QString& extra) const;

        GroupID gid_;
        bool remove_ = false;
        std::uint64_t count_ = 0;
    };

    // The group after the position, with its optional slot; the mark is not used.
    static kelvor::IGroupID parseForWrite(Parse& parser, void* mark = nullptr);
    // An optional slot name (not one of the words "range" or "filter", which begin a range
    // phrase); without one, no slot (the default slot when read).
    static kelvor::ISlotID parseSlotForRead(Parse& parser, bool optional);
    // The name of the slot an identity names as it lists: the slot object's name when the
    // slot exists, else the name as typed ("Default" when it names none).
    static QString slotName(const kelvor::ISlotID& slot);
};

} // namespace kelvorxd
