// Thing and ThingID: the model object base. Thing gives every IThing operation its default,
// carries the private data (remap handle, delete notices) and the class-wide flags; ThingID adds
// the ID that a container hands out.
//
// Every virtual operation is defined here, so each build compiles the virtual tables with its
// own DVect and DExtent; the dimension-free work is done by the werk library (thingcore.h).
#pragma once

#include "utility/interface/ithing.h"
#include "utility/src/thingcore.h"
#include "utility/src/undoablebool.h"

#include "shared/src/archive.h"

#include <cstdint>
#include <limits>

namespace kelvor {

class Thing : public IThing {
public:
    static constexpr TType type_ = 1283545790;
    using Internal = thingcore::Internal;

    // False while a model restore has not finished its remap pass: restored objects may still
    // hold handles instead of pointers, and containers and loops act as if they were empty.
    static inline std::atomic<bool>& mapped_ = thingcore::mapped;
    // True during a model reset.
    static inline std::atomic<bool>& modelResetInProgress_ = thingcore::modelResetInProgress;
    static bool isMapped() noexcept { return mapped_.load(); }
    static void setMapped(bool mapped) noexcept { mapped_.store(mapped); }

    // The object registered by the restore of the archive thread under handle h, or null.
    static IThing* lookupHandle(const Handle& h, std::uint32_t thread = 0) noexcept
    {
        return thingcore::lookupHandle(h, thread);
    }
    // Starts a new numbering of handles and forgets every restored registration. Called before
    // each save and restore of a model (never while another save runs).
    static void clearAllHandles() noexcept { thingcore::clearAllHandles(); }

    Thing() noexcept = default;
    Thing(const Thing&) = delete;
    Thing& operator=(const Thing&) = delete;
    ~Thing() override { thingcore::destroyed(&d_, this); }

    Internal* d() noexcept { return &d_; }
    const Internal* d() const noexcept { return &d_; }

    void addDeleteNotice(DeleteNotice* n) noexcept { thingcore::addDeleteNotice(&d_, n); }
    void removeDeleteNotice(DeleteNotice* n) noexcept { thingcore::removeDeleteNotice(&d_, n); }
    // The first notice linked (the one added last), or null.
    DeleteNotice* firstDeleteNotice() const noexcept { return d_.head_; }

    const IThing* getIThing() const override { return this; }
    IThing* getIThing() override { return this; }
    TType getType() const override { return type_; }
    IString getTypeName() const override { return "Thing"; }
    TType getGeneralType() const override { return getType(); }
    const void* convertToType(const TType& type) const override
    {
        if (type == IThing::type_)
            return static_cast<const IThing*>(this);
        if (type == Thing::type_)
            return this;
        return nullptr;
    }
    void* convertToTypeNC(const TType& type) override
    {
        return const_cast<void*>(convertToType(type));
    }
    std::uint64_t getID() const override { return 0; }
    std::uint64_t getCollectionID() const override { return getID(); }
    bool getIsSet() const override { return false; }
    const IThing* getSet() const override { return nullptr; }
    void getAssociatedThings(const TType&, FArray<const IThing*, 32>& list) const override
    {
        list.clear();
        list.push_back(this);
    }
    void resetAssociatedThings(FArray<const IThing*, 32>&) const override {}
    IString getName() const override { return getTypeName(); }
    DVect getLocation() const override { return DVect(); }
    DExtent getExtent() const override { return DExtent::nothing(); }
    DVect getClosest(const DVect&) const override { return getLocation(); }
    DVect getNormal() const override { return DVect(); }
    DVect getDisplacementThing() const override { return DVect(); }
    DVect getVelocityThing() const override { return DVect(); }
    double getVolume() const override { return 0.0; }
    bool isWithinOrientation(const Orientation3&, const DVect2&) const override { return false; }
    bool isOnSurface() const override { return false; }
    const IContainer* getContainer() const override { return nullptr; }
    IContainer* getContainer() override { return nullptr; }
    std::uint64_t getContainerOrder() const override { return 0; }
    bool addGroup(const IGroupID&) override { return false; }
    bool removeGroup(const IGroupID&) override { return false; }
    std::uint32_t isInGroup(const FArray<IGroupID, 32>&, std::uint32_t, bool) const override
    {
        return 0;
    }
    const IGroup* getGroup(const ISlotID&) const override { return nullptr; }
    IString getGroupName(const ISlotID&) const override { return IString(); }
    void getGroupInfo(GroupInfo* list) const override
    {
        if (list)
            list->clear();
    }
    std::uint32_t getGroupList(FArray<IGroupID, 32>* list) const override
    {
        if (list)
            list->clear();
        return 0;
    }
    void copyGroups(const IThing*) override {}
    void clearGroup() override {}
    std::uint32_t getExtraSize() const override { return 0; }
    const tavi::IParameter* getExtra(std::uint32_t) const override { return nullptr; }
    void setExtra(std::uint32_t, const tavi::IParameter&) override {}
    void clearExtra() override {}
    bool getHidden() const override { return false; }
    bool setHidden(bool) override { return false; }
    bool getSelected() const override { return false; }
    bool setSelected(bool) override { return false; }

    // The object's base data: its remap handle under "Handle" (0 in buffers and projects, which
    // are never remapped).
    void save(Archive2& a) const override
    {
        Handle h;
        if (a.target() != Archive2::Buffer && a.target() != Archive2::Project)
            h = getRemapHandle(a.thread());
        a.save("Handle", h.val_);
    }
    // Reads "Handle" and registers the object under it for the remap pass.
    bool restore(Archive2& a, std::uint64_t label) override
    {
        if (label != Label("Handle").encode_)
            return false;
        std::uint64_t saved = 0;
        a.restore(saved);
        thingcore::registerHandle(&d_, Handle(saved), this, a.thread());
        return true;
    }
    void remap(Archive2&) override {}
    Handle getRemapHandle(std::uint32_t = 0) const override { return thingcore::remapHandle(&d_); }
    void destroy() override { delete this; }

    // The process that owns the object; 0xFFFFFFFF for none.
    virtual std::uint32_t getOwningProcess() const { return 0xFFFFFFFFu; }
    // Told by a container when the object enters it.
    virtual void setContainer(IContainer*) {}

    // The object that handle h names on the archive's thread, as a T: null for an empty handle;
    // null with the warning "Failed pointer index lookup!" when nothing was restored under it,
    // and with "Pointer handle lookup resulted in incompatible class!" when the object is no T
    // (each warning only while the archive's remap warnings are on).
    template <typename T>
    static T* remapHandle(Archive2& a, const Handle& h)
    {
        if (!h.valid())
            return nullptr;
        IThing* t = lookupHandle(h, a.thread());
        if (!t) {
            if (a.remapWarning())
                a.warning(std::string("Failed pointer index lookup!"));
            return nullptr;
        }
        T* result = static_cast<T*>(t->convertToTypeNC(T::type_));
        if (!result && a.remapWarning())
            a.warning(std::string("Pointer handle lookup resulted in incompatible class!"));
        return result;
    }

protected:
    // The hidden and selected histories and the range mark, for the derived bases that keep
    // them (ThingData). They fill bytes that the interface part leaves unused, so they cost an
    // object nothing.
    struct State {
        UndoableBool hide_;
        UndoableBool select_;
        bool mark_ = false;
    };
    State state_;

private:
    mutable Internal d_;
};

static_assert(sizeof(Thing) == 4 * sizeof(void*),
              "Thing's state fills the bytes the interface part leaves unused");

class ThingID : public Thing {
public:
    static constexpr TType type_ = 1283545960;

    ThingID() noexcept = default;

    // Sets the ID (containers do this when the object enters them).
    void id(std::uint64_t id) noexcept { id_ = id; }

    TType getType() const override { return type_; }
    IString getTypeName() const override { return "ThingID"; }
    const void* convertToType(const TType& type) const override
    {
        if (type == ThingID::type_)
            return this;
        return Thing::convertToType(type);
    }
    std::uint64_t getID() const override { return id_; }

    // The base data, then the ID under "ID".
    void save(Archive2& a) const override
    {
        Thing::save(a);
        a.save("ID", id_);
    }
    bool restore(Archive2& a, std::uint64_t label) override
    {
        if (Thing::restore(a, label))
            return true;
        if (label != Label("ID").encode_)
            return false;
        std::uint64_t id = 0;
        a.restore(id);
        id_ = id;
        return true;
    }
    void remap(Archive2& a) override { Thing::remap(a); }

private:
    std::uint64_t id_ = 0; // the ID a container gave the object (0: none yet)
};

inline void DeleteNotice::insert(Thing* thing)
{
    if (thing)
        thing->addDeleteNotice(this);
}

} // namespace kelvor
