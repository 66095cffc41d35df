// What the user-defined data plot items share: the walk over a list's objects inside a filter
// range, and the sizes, labels and texts they read from an object's thing.
#pragma once

#include "viewframe/src/guirange.h"

#include "base/src/vect.h"
#include "utility/interface/ithing.h"

#include <QtCore/QString>

namespace kelvor {
class IParse;
}

namespace kelvorxd {

class AttExtraIndex;
class AttGroupSlot;

// Visits the list's objects in order, those the range contains (every one without a range).
template <typename List, typename Visit>
void forEachUD(const List* list, const GuiRange* range, Visit&& visit)
{
    if (!list)
        return;
    for (const auto* o = list->getFirstIUD(); o; o = o->getNextIUD())
        if (!range || range->isIn(o->getIThing()))
            visit(o);
}

// The number of the thing's extra variable at the attribute's index; 0 when it has none or it
// is not a number.
double udExtraNumber(const kelvor::IThing* thing, const AttExtraIndex& index);
// The text of the thing's extra variable at the index; "None" when it has none.
QString udExtraLabel(const kelvor::IThing* thing, const AttExtraIndex& index);
// The thing's group name in the attribute's slot; "None" when it has no group there.
QString udGroupLabel(const kelvor::IThing* thing, const AttGroupSlot& slot);
// "(x,y,z)" ("(x,y)" in 2D), each coordinate in the shortest exact form.
QString udPositionText(const DVect& pos);

} // namespace kelvorxd
