/*
 * Turns what a thing or position holds into plain numbers and texts for the user-defined data
 * items, with a fallback wherever the thing, variable or group is absent, so that callers need no
 * null tests of their own.
 */
#include "guilib/src/plotitemud.h"

#include "viewframe/src/attributes.h"

#include "tavi/interface/iparameter.h"

#include <cfloat>

namespace kelvorxd {

namespace {

const tavi::IParameter* extraOf(const kelvor::IThing* thing, const AttExtraIndex& index)
{
    const int i = index.getIndex();
    // The sign is tested before the cast, as -1 would otherwise become index 4294967295.
    return thing && i >= 0 ? thing->getExtra(uint32_t(i)) : nullptr;
}

} // namespace

double udExtraNumber(const kelvor::IThing* thing, const AttExtraIndex& index)
{
    const tavi::IParameter* p = extraOf(thing, index);
    return p && p->getIsNumber() ? p->getDouble(-DBL_MAX, DBL_MAX) : 0.0;
}

QString udExtraLabel(const kelvor::IThing* thing, const AttExtraIndex& index)
{
    const tavi::IParameter* p = extraOf(thing, index);
    return p ? toQString(p->getString()) : QStringLiteral("None");
}

QString udGroupLabel(const kelvor::IThing* thing, const AttGroupSlot& slot)
{
    if (!thing)
        return QStringLiteral("None");
    kelvor::ISlotID id = slot.getSlotID();
    // With neither a slot pointer nor an index resolved, and no "any" choice, the slot's name is
    // passed along so the thing can still be asked by name.
    if (!id.slot_ && id.slotIndex_ == kelvor::ISlotID::noSlot_ && !slot.getAny())
        id.slotName_ = IString(slot.getSlotName().toStdString());
    const QString name = toQString(thing->getGroupName(id));
    return name.isEmpty() ? QStringLiteral("None") : name;
}

QString udPositionText(const DVect& pos)
{
    QString text = QStringLiteral("(");
    for (int k = 0; k < KELVOR_DIM; ++k) {
        if (k)
            text += QLatin1Char(',');
        text += QString::number(pos[k], 'g', -1);
    }
    return text + QLatin1Char(')');
}

} // namespace kelvorxd
