// GroupCommand: reading groups and slots, and the group operation.
#include "kernel/src/groupcommand.h"

#include "module/src/grouplist.h"
#include "module/src/keyword.h"
#include "module/src/parse.h"
#include "module/src/terminal.h"

#include "utility/interface/ithing.h"

namespace kelvorxd {

namespace {

using RC = kelvor::IParse::RetCode;

// An empty name gives the default-constructed identity, so callers can pass on a slot that was
// never typed without testing it first.
kelvor::ISlotID namedSlot(const QString& name)
{
    if (name.isEmpty())
        return kelvor::ISlotID();
    return kelvor::ISlotID(nullptr, GroupList::namedSlot_, IString(name));
}

QString readName(Parse& parser)
{
    // The text is read before the emptiness test, so a quoted empty name such as "" is refused
    // here as well and never reaches an identity.
    const QString name = parser.toString();
    if (name.isEmpty())
        parser.throwError(QStringLiteral("A group name may not be empty."));
    return name;
}

} // namespace

kelvor::IGroupID GroupCommand::parseForWrite(Parse& parser, void*)
{
    // The group comes first and the slot second. readName refuses an empty slot name, so slot is
    // still empty below only when the word "slot" was absent.
    const QString group = readName(parser);
    QString slot;
    if (parser.isKeyword("slot") == RC::rcOK)
        slot = readName(parser);
    return kelvor::IGroupID(namedSlot(slot), IString(group));
}

kelvor::ISlotID GroupCommand::parseSlotForRead(Parse& parser, bool optional)
{
    // With nothing left to read, or help asked for, an optional slot becomes the default identity.
    // A required one still goes through toString(), which leaves the missing word or the help to
    // the parser.
    if (!parser.isToken() || parser.isHelp())
        return optional ? kelvor::ISlotID() : namedSlot(parser.toString());
    const IString word = parser.getToken();
    // The word is only looked at here. When it begins a range phrase it stays unread for the
    // caller, otherwise readName reads it as the slot name.
    if (kelvor::keyword::findFull("-filter range", word) != 0)
        return kelvor::ISlotID();
    return namedSlot(readName(parser));
}

QString GroupCommand::slotName(const kelvor::ISlotID& slot)
{
    const GroupList& list = GroupList::instance();
    if (const Slot* s = list.lookupSlot(slot))
        return QString(s->name());
    if (!slot.slotName_.isEmpty())
        return QString(slot.slotName_);
    return QString::fromLatin1(GroupList::defaultSlotName_);
}

void GroupCommand::Operation::parse(Parse& parser, bool flag)
{
    if (flag || parser.isToken()) {
        // The cast picks the base part of gid_, because GroupID declares no assignment from a
        // plain IGroupID.
        static_cast<kelvor::IGroupID&>(gid_) = parseForWrite(parser);
    }
    if (parser.isKeyword("remove") == RC::rcOK)
        remove_ = true;
}

void GroupCommand::Operation::apply(kelvor::IThing* object)
{
    if (!object)
        return;
    // An object whose call returns false is left out of count_, so info() reports changes and not
    // objects visited.
    const bool changed = remove_ ? object->removeGroup(gid_) : object->addGroup(gid_);
    if (changed)
        ++count_;
}

void GroupCommand::Operation::info(Parse& parser, const QString& listName,
                                   const QString& extra) const
{
    // "any slot" is used for removals only. When a group is added, the same identity is written
    // through slotName(), which falls back to the default slot's name.
    const QString slot = GroupList::isAnySlot(gid_) && remove_ ? QStringLiteral("any slot")
                                                                : QStringLiteral("slot ") +
                                                                      slotName(gid_);
    if (remove_)
        parser.information("%1 objects of %2 were removed from group %3 in %4.%5", count_,
                           IString(listName), gid_.groupName_, IString(slot), IString(extra));
    else
        parser.information("%1 objects of %2 were added to group %3 in %4.%5", count_,
                           IString(listName), gid_.groupName_, IString(slot), IString(extra));
}

} // namespace kelvorxd
