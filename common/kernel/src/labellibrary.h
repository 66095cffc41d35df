// LabelLibrary: the scripting intrinsics "data.label": the ten list functions (pointer type
// "label_pnt"), then pos and end (settable vectors with components), head, next, text and
// arrow (settable), create(vec+, <str/int>) (the name; the new label is answered), delete and
// name. While scripts run on several threads the label's thingLock_ is held, and create and
// delete are queued as deferred actions (create then answers nothing).
#pragma once

#include "kernel/src/label.h"

#include "module/src/librarything.h"

#include <cstdint>

namespace kelvorxd {

class LabelLibrary : public LibraryThing<LabelList, Label> {
public:
    enum : std::uint32_t {
        iPos = 101,
        iEnd = 102,
        iHead = 103,
        iNext = 104,
        iText = 105,
        iArrow = 106,
        iCreate = 107,
        iDelete = 108,
        iName = 109
    };

    LabelLibrary(LabelList* list, std::uint32_t code, const IString& signature)
        : LibraryThing(list, code, signature)
    {
    }

    static void registerAll();
    void get(const tavi::GetArgument& arg, tavi::Parameter* result) override;
    void set(const tavi::SetArgumentList& arg) override;
};

} // namespace kelvorxd
