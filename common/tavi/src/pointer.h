// tavi::Pointer: the value of a scripting pointer to a model object. It is a delete notice
// linked into the object's list, so that when the object dies the pointer reads as null.
//
// The runtime is compiled once for both builds while model objects are compiled per build, so
// it reaches an object's build-specific parts only through ThingOps, which the build-specific
// inline code (pointerthing.h) installs before the first object enters any value.
#pragma once

#include "utility/src/thingcore.h"

#include "base/src/istring.h"

#include <cstdint>

namespace kelvor {
class IThing;
class Thing;
} // namespace kelvor

namespace tavi {

// What the runtime asks of an object it points to.
struct ThingOps {
    // The object's private data (null: it has none and cannot be pointed to with notice).
    kelvor::thingcore::Internal* (*internal)(const kelvor::Thing* t) noexcept;
    IString (*typeName)(const kelvor::Thing* t);
    std::uint64_t (*id)(const kelvor::Thing* t);
    // True when list is an object container that holds t.
    bool (*holds)(const kelvor::Thing* list, const kelvor::Thing* t);
    // The object behind an object view (null when it is no Thing).
    const kelvor::Thing* (*fromIThing)(kelvor::IThing* t);
};

// Installs ops (kept for the life of the process); the first installation wins.
void installThingOps(const ThingOps* ops) noexcept;
// The installed operations, or null before any object entered a value.
const ThingOps* thingOps() noexcept;

class Pointer : public kelvor::DeleteNotice {
public:
    Pointer() noexcept = default;
    // Refers to the same object, with a notice of its own.
    Pointer(const Pointer& other) noexcept : kelvor::DeleteNotice() { set(other.thing_); }
    Pointer& operator=(const Pointer& other) noexcept
    {
        set(other.thing_);
        return *this;
    }
    ~Pointer() override = default; // the notice unlinks itself

    const kelvor::Thing* get() const noexcept { return thing_; }
    bool isNull() const noexcept { return thing_ == nullptr; }
    bool tracking() const noexcept { return tracking_; }

    // Refers to t, whose private data is d (null: t has none, and no notice is linked).
    // Assigning the object already referred to changes nothing; otherwise the notice leaves
    // the previous object's list and goes to the head of t's, and the cache words reset.
    void set(const kelvor::Thing* t, kelvor::thingcore::Internal* d) noexcept
    {
        if (t == thing_)
            return;
        if (tracking_)
            remove();
        cache64_ = 0;
        cache32_ = -1;
        thing_ = t;
        if (t && d)
            kelvor::thingcore::addDeleteNotice(d, this);
    }
    // The same, finding t's private data through the installed ThingOps.
    void set(const kelvor::Thing* t) noexcept
    {
        const ThingOps* ops = t ? thingOps() : nullptr;
        set(t, ops ? ops->internal(t) : nullptr);
    }

    // Cache words, for the runtime's use; every assignment resets them.
    std::uint64_t cache64() const noexcept { return cache64_; }
    void cache64(std::uint64_t v) noexcept { cache64_ = v; }
    std::int32_t cache32() const noexcept { return cache32_; }
    void cache32(std::int32_t v) noexcept { cache32_ = v; }

    // The object dies: the pointer reads as null from now on.
    void onDelete(kelvor::Thing*) override
    {
        thing_ = nullptr;
        cache64_ = 0;
        cache32_ = -1;
    }

private:
    const kelvor::Thing* thing_ = nullptr;
    std::uint64_t cache64_ = 0;
    bool tracking_ = true;
    std::int32_t cache32_ = -1;
};

} // namespace tavi
