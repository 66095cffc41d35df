// shared::value: an entry of a StringList, or a fallback for an index past the end.
#pragma once

#include "base/src/istring.h"

namespace shared {

inline StringList::value_type value(const StringList& list, StringList::size_type index,
                                    const StringList::value_type& fallback)
{
    return index < list.size() ? list[index] : fallback;
}

} // namespace shared
