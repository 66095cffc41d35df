// The dimension-free core of the model object base: the private data every Thing carries
// (remap handle, delete notices), the delete notices themselves, the remap-handle registry and
// the class-wide flags. Thing and ThingID (thing.h) are built on it; its non-inline half lives in
// the werk library, which compiles identically for both builds, so the flags and the registry
// exist once per process.
#pragma once

#include "utility/interface/thinghandle.h"

#include "base/src/spinlock.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace kelvor {

class IThing;
class Thing;
class DeleteNotice;

namespace thingcore {

struct NoticeAccess; // the werk library's access to a notice's links

// The part of a derived base's private data that it makes on first use (ThingData's groups and
// extra values); deleted with the object, through its virtual destructor.
struct Extension {
    Extension() noexcept = default;
    Extension(const Extension&) = delete;
    Extension& operator=(const Extension&) = delete;
    virtual ~Extension() = default;
};

// The private data of a Thing that most objects never need, made on first use: the handle
// scheme's bookkeeping (the numbering handle_ belongs to, and the handle under which a restore
// registered the object, so that its destruction can withdraw it) and a derived base's
// extension. restored_ and restoredThread_ are written under the registry's lock only.
struct Data {
    Data() noexcept = default;
    Data(const Data&) = delete;
    Data& operator=(const Data&) = delete;
    ~Data() { delete extension_.load(std::memory_order_acquire); }

    Handle handle_; // handle given out for the current numbering (see remapHandle)
    std::uint64_t handleEpoch_ = 0;
    std::atomic<std::uint64_t> restored_{0};
    std::uint32_t restoredThread_ = 0;
    std::atomic<Extension*> extension_{nullptr};
};

// Private data of a Thing, kept in the object itself: the first of the references to tell when
// the object dies, and the rest of the data, made on first use. The notices' links and handle_
// are guarded by a spin lock that the werk library picks by the address (a lock of its own
// would cost every object a word).
struct Internal {
    Internal() noexcept = default;
    Internal(const Internal&) = delete;
    Internal& operator=(const Internal&) = delete;
    ~Internal() { delete data_.load(std::memory_order_acquire); }

    DeleteNotice* head_ = nullptr;
    std::atomic<Data*> data_{nullptr};
};

// d's data, made now when it has none (safe while other threads make it too).
Data& dataOf(Internal* d);
// d's extension, or null while it has none.
inline Extension* extension(const Internal* d) noexcept
{
    const Data* p = d->data_.load(std::memory_order_acquire);
    return p ? p->extension_.load(std::memory_order_acquire) : nullptr;
}
// Gives d the extension made (when it has none yet) and answers the one it has: made, or, when
// another thread was first, the other thread's (made is then deleted).
Extension* installExtension(Internal* d, Extension* made);

// Delete notices. addDeleteNotice links n at the head of the object's list (a notice linked to
// another object is moved); removeDeleteNotice unlinks it. Both do nothing for a null d.
void addDeleteNotice(Internal* d, DeleteNotice* n) noexcept;
void removeDeleteNotice(Internal* d, DeleteNotice* n) noexcept;
// Called by the dying object: every notice still linked is unlinked and told through onDelete,
// one at a time and outside the lock (so a notice may detach others or destroy itself); a
// restored handle registration is withdrawn. The data itself goes with Internal.
void destroyed(Internal* d, Thing* thing) noexcept;

// Remap handles. Every object saved gets a handle, numbered from 1 afresh after each
// clearAllHandles(); an object keeps its number until the next clearAllHandles(). A restore
// registers each object under the handle it was saved with, per archive thread, until the next
// clearAllHandles(); lookupHandle then finds it. A handle registered twice on one thread (a
// corrupt archive) finds nothing.
Handle remapHandle(Internal* d) noexcept;
void registerHandle(Internal* d, Handle saved, IThing* thing, std::uint32_t thread);
IThing* lookupHandle(Handle handle, std::uint32_t thread) noexcept;
void clearAllHandles() noexcept;

// Class-wide flags: mapped is false while a model restore has not finished its remap pass;
// modelResetInProgress is true during a model reset.
extern std::atomic<bool> mapped;
extern std::atomic<bool> modelResetInProgress;

// A readable type name from a run-time (mangled) type name: demangled, without namespaces and
// template arguments' namespaces, a leading '*' skipped. "N8kelvor3d5LabelE" gives "Label".
std::string cleanupTypename(const char* name);

} // namespace thingcore

// A reference to a Thing that is told when the thing dies. It is linked into the thing's list
// by Thing::addDeleteNotice and unlinked by Thing::removeDeleteNotice, or by the thing's death,
// just before onDelete is called. A notice destroyed while linked unlinks itself first.
class DeleteNotice {
public:
    DeleteNotice() noexcept = default;
    // A copy is a new, unlinked notice.
    DeleteNotice(const DeleteNotice&) noexcept {}
    DeleteNotice& operator=(const DeleteNotice&) noexcept { return *this; }
    virtual ~DeleteNotice()
    {
        if (owner_)
            thingcore::removeDeleteNotice(owner_, this);
    }

    // The thing is being destroyed (its derived parts are already gone: use the pointer only
    // to identify it). The notice is no longer linked when this is called.
    virtual void onDelete(Thing* thing) = 0;

    // Links the notice into thing's list (thing.h defines it); remove() unlinks it again.
    void insert(Thing* thing);
    void remove() noexcept
    {
        if (owner_)
            thingcore::removeDeleteNotice(owner_, this);
    }
    bool isInserted() const noexcept { return owner_ != nullptr; }
    DeleteNotice* nextDeleteNotice() const noexcept { return next_; }
    DeleteNotice* prevDeleteNotice() const noexcept { return prev_; }

private:
    friend struct thingcore::NoticeAccess;

    DeleteNotice* next_ = nullptr;
    DeleteNotice* prev_ = nullptr;
    thingcore::Internal* owner_ = nullptr;
};

} // namespace kelvor
