// The non-inline half of the model object base: delete notices, the remap-handle registry and
// the class-wide flags (see common/utility/src/thingcore.h). Dimension-free.
#include "utility/src/thingcore.h"

#include <cxxabi.h>

#include <cctype>
#include <cstdlib>
#include <mutex>
#include <unordered_map>

namespace kelvor::thingcore {

std::atomic<bool> mapped{true};
std::atomic<bool> modelResetInProgress{false};

struct NoticeAccess {
    // Links n at the head of d's list; the caller holds d's lock and n is free.
    static void linkHead(Internal* d, DeleteNotice* n) noexcept
    {
        n->next_ = d->head_;
        n->prev_ = nullptr;
        if (d->head_)
            d->head_->prev_ = n;
        d->head_ = n;
        n->owner_ = d;
    }
    // Unlinks n from d's list; the caller holds d's lock and n is linked to d.
    static void unlink(Internal* d, DeleteNotice* n) noexcept
    {
        if (n->prev_)
            n->prev_->next_ = n->next_;
        else
            d->head_ = n->next_;
        if (n->next_)
            n->next_->prev_ = n->prev_;
        n->next_ = nullptr;
        n->prev_ = nullptr;
        n->owner_ = nullptr;
    }
    static Internal* owner(const DeleteNotice* n) noexcept { return n->owner_; }
};

namespace {

class SpinGuard {
public:
    explicit SpinGuard(SpinLock& lock) noexcept : lock_(lock) { lock_.lock(); }
    ~SpinGuard() { lock_.unlock(); }
    SpinGuard(const SpinGuard&) = delete;
    SpinGuard& operator=(const SpinGuard&) = delete;

private:
    SpinLock& lock_;
};

// The numbering of handles given out on save: epoch tells the numberings apart, counter is the
// last number given out in the current one.
std::atomic<std::uint64_t> handleEpoch{1};
std::atomic<std::uint64_t> handleCounter{0};

// The locks that guard the notices' links and the handles: the one for an object is picked by
// its private data's address. No lock is held while another is taken or a notice is told.
struct alignas(64) StripeLock {
    SpinLock lock;
};
constexpr std::size_t stripeCount = 64;
StripeLock stripes[stripeCount];

SpinLock& lockOf(const Internal* d) noexcept
{
    const auto a = reinterpret_cast<std::uintptr_t>(d);
    return stripes[((a >> 4) ^ (a >> 10)) % stripeCount].lock;
}

// Objects registered by restores, per archive thread, by saved handle. An entry whose owner is
// null marks a handle registered twice.
struct Entry {
    IThing* thing = nullptr;
    Internal* owner = nullptr;
};

struct Registry {
    std::mutex mutex;
    std::unordered_map<std::uint32_t, std::unordered_map<std::uint64_t, Entry>> tables;
};

Registry& registry()
{
    // Never destroyed: objects may still die while static objects are being destroyed.
    static Registry* r = new Registry;
    return *r;
}

// Withdraws d's registration; the caller holds the registry's mutex.
void withdraw(Registry& r, Internal* d) noexcept
{
    Data* p = d->data_.load(std::memory_order_acquire);
    if (!p)
        return;
    const std::uint64_t saved = p->restored_.load();
    if (saved == 0)
        return;
    auto table = r.tables.find(p->restoredThread_);
    if (table != r.tables.end()) {
        auto it = table->second.find(saved);
        if (it != table->second.end() && it->second.owner == d)
            table->second.erase(it);
    }
    p->restored_.store(0);
    p->restoredThread_ = 0;
}

} // namespace

Data& dataOf(Internal* d)
{
    Data* p = d->data_.load(std::memory_order_acquire);
    if (p)
        return *p;
    auto* made = new Data;
    if (d->data_.compare_exchange_strong(p, made, std::memory_order_acq_rel,
                                         std::memory_order_acquire))
        return *made;
    delete made;
    return *p;
}

Extension* installExtension(Internal* d, Extension* made)
{
    Extension* e = nullptr;
    if (dataOf(d).extension_.compare_exchange_strong(e, made, std::memory_order_acq_rel,
                                                     std::memory_order_acquire))
        return made;
    delete made;
    return e;
}

void addDeleteNotice(Internal* d, DeleteNotice* n) noexcept
{
    if (!d || !n)
        return;
    Internal* old = NoticeAccess::owner(n);
    if (old == d)
        return;
    if (old)
        removeDeleteNotice(old, n);
    SpinGuard guard(lockOf(d));
    NoticeAccess::linkHead(d, n);
}

void removeDeleteNotice(Internal* d, DeleteNotice* n) noexcept
{
    if (!d || !n)
        return;
    SpinGuard guard(lockOf(d));
    if (NoticeAccess::owner(n) == d)
        NoticeAccess::unlink(d, n);
}

void destroyed(Internal* d, Thing* thing) noexcept
{
    if (!d)
        return;
    for (;;) {
        DeleteNotice* n = nullptr;
        {
            SpinGuard guard(lockOf(d));
            n = d->head_;
            if (n)
                NoticeAccess::unlink(d, n);
        }
        if (!n)
            break;
        n->onDelete(thing);
    }
    const Data* p = d->data_.load(std::memory_order_acquire);
    if (p && p->restored_.load(std::memory_order_relaxed) != 0) {
        Registry& r = registry();
        std::lock_guard<std::mutex> lock(r.mutex);
        withdraw(r, d);
    }
}

Handle remapHandle(Internal* d) noexcept
{
    if (!d)
        return Handle();
    Data& p = dataOf(d);
    const std::uint64_t epoch = handleEpoch.load();
    SpinGuard guard(lockOf(d));
    if (p.handleEpoch_ != epoch || !p.handle_.valid()) {
        p.handle_ = Handle(++handleCounter);
        p.handleEpoch_ = epoch;
    }
    return p.handle_;
}

void registerHandle(Internal* d, Handle saved, IThing* thing, std::uint32_t thread)
{
    if (!d || !thing)
        return;
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    withdraw(r, d);
    if (!saved.valid())
        return;
    auto [it, inserted] = r.tables[thread].try_emplace(saved.val_, Entry{thing, d});
    if (!inserted) {
        // Two objects saved under one handle: neither can be told from the other.
        if (it->second.owner && it->second.owner != d) {
            dataOf(it->second.owner).restored_.store(0);
            it->second = Entry{};
        }
        return;
    }
    Data& p = dataOf(d);
    p.restored_.store(saved.val_);
    p.restoredThread_ = thread;
}

IThing* lookupHandle(Handle handle, std::uint32_t thread) noexcept
{
    if (!handle.valid())
        return nullptr;
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto table = r.tables.find(thread);
    if (table == r.tables.end())
        return nullptr;
    auto it = table->second.find(handle.val_);
    return it == table->second.end() ? nullptr : it->second.thing;
}

void clearAllHandles() noexcept
{
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    for (auto& [thread, table] : r.tables) {
        for (auto& [handle, entry] : table) {
            if (entry.owner)
                dataOf(entry.owner).restored_.store(0);
        }
    }
    r.tables.clear();
    handleCounter.store(0);
    ++handleEpoch;
}

std::string cleanupTypename(const char* name)
{
    if (!name)
        return {};
    if (*name == '*')
        ++name;
    int status = 0;
    char* demangled = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    const std::string full =
        (status == 0 && demangled) ? std::string(demangled) : std::string(name);
    std::free(demangled);
    // Drop every qualifier: an identifier followed by "::".
    std::string out;
    out.reserve(full.size());
    for (std::size_t i = 0; i < full.size(); ++i) {
        if (full[i] == ':' && i + 1 < full.size() && full[i + 1] == ':') {
            while (!out.empty() &&
                   (std::isalnum(static_cast<unsigned char>(out.back())) || out.back() == '_'))
                out.pop_back();
            ++i;
            continue;
        }
        out += full[i];
    }
    return out;
}

} // namespace kelvor::thingcore
