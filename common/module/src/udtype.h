// The user-defined scalars, vectors and tensors: model objects that carry a position and a
// value (a double, a vector of the build's dimension, a symmetric tensor) besides what every
// ThingData has (ID, groups, extra values, hidden and selected states).
//
// Notices: every change tags a notice code of the value type, shared by all its objects: the
// names are the value type's run-time name joined with "extra", "group", "position" and
// "value" ("dvalue" for the scalars). The setters tag first and store second, also when the
// value does not change; position(v) stores silently, and a restore tags nothing. The hide and
// select notices of each class are tagged by the data commands' hide and select.
//
// Record: ThingData's items and "Position" (UDPos), then "Value".
#pragma once

#include "module/src/noticecode.h"
#include "module/src/thingdata.h"

#include "kernel/interface/iudtype.h"
#include "shared/src/archive.h"
#include "utility/src/link.h"
#include "utility/src/slotpool.h"

#include "base/src/symtensor.h"
#include "base/src/vect.h"

#include <cstddef>
#include <cstdint>

namespace kelvorxd {

// ThingData with a position. The IUDPos part comes with the value's interface (UDType).
class UDPos : public ThingData {
public:
    static constexpr TType type_ = 0x4C815BD1;

    UDPos() = default;

    DVect getLocation() const override { return position_; }
    DVect getPosition() const noexcept { return position_; }
    // Stores without a notice.
    void position(const DVect& p) noexcept { position_ = p; }
    const DVect& position() const noexcept { return position_; }

    void save(kelvor::Archive2& a) const override
    {
        ThingData::save(a);
        a.save("Position", position_);
    }
    bool restore(kelvor::Archive2& a, std::uint64_t label) override
    {
        if (ThingData::restore(a, label))
            return true;
        if (label == kelvor::Label("Position").encode_)
            return a.restore(position_);
        return false;
    }
    void remap(kelvor::Archive2& a) override { ThingData::remap(a); }

protected:
    DVect position_;
};

// The run-time names of the value types, the first halves of their notice names.
template <typename T> struct UDNoticeName;
template <> struct UDNoticeName<double> {
    static constexpr const char* name = "d";
};
template <> struct UDNoticeName<DVect3> {
    static constexpr const char* name = "7Vector3IdE";
};
template <> struct UDNoticeName<DVect2> {
    static constexpr const char* name = "7Vector2IdE";
};
template <> struct UDNoticeName<SymTensor> {
    static constexpr const char* name = "9SymTensor";
};

template <typename T, typename I>
class UDType : public UDPos, public I {
public:
    using value_type = T;

    struct StaticData {
        NoticeCode extra_;
        NoticeCode group_;
        NoticeCode position_;
        NoticeCode value_;
    };
    static inline StaticData data_{{UDNoticeName<T>::name, "extra"},
                                   {UDNoticeName<T>::name, "group"},
                                   {UDNoticeName<T>::name, "position"},
                                   {UDNoticeName<T>::name, "value"}};

    // Value zero.
    UDType() : value_() {}

    const kelvor::IThing* getIThing() const override { return this; }
    kelvor::IThing* getIThing() override { return this; }
    const IUDPos* getIUDPos() const override { return this; }
    IUDPos* getIUDPos() override { return this; }
    DVect getPosition() const override { return position_; }
    void setPosition(const DVect& p) override
    {
        data_.position_.tag();
        position_ = p;
    }
    T getValue() const override { return value_; }
    void setValue(const T& v) override
    {
        data_.value_.tag();
        value_ = v;
    }
    // The value, written directly by the data commands (no notice).
    T& value() noexcept { return value_; }
    const T& value() const noexcept { return value_; }

    void groupHasChanged(const kelvor::ISlotID&) override { data_.group_.tag(); }
    void extraWillChange(std::uint32_t) override { data_.extra_.tag(); }

    void save(kelvor::Archive2& a) const override
    {
        UDPos::save(a);
        a.save("Value", value_);
    }
    bool restore(kelvor::Archive2& a, std::uint64_t label) override
    {
        if (UDPos::restore(a, label))
            return true;
        if (label == kelvor::Label("Value").encode_)
            return a.restore(value_);
        return false;
    }
    void remap(kelvor::Archive2& a) override { UDPos::remap(a); }

protected:
    // The type codes every user-defined object answers with itself or its position part.
    const void* convertUDPos(const TType& type) const
    {
        if (type == UDPos::type_)
            return static_cast<const UDPos*>(this);
        if (type == IUDPos::type_)
            return static_cast<const IUDPos*>(this);
        return ThingData::convertToType(type);
    }

    T value_;
};

// The part the three classes share: the type code, the type name (Self::label_), the
// interface part and the list links.
template <typename Self, typename T, typename I, TType Code>
class UDObject : public UDType<T, I>, public kelvor::Link<Self> {
public:
    static constexpr TType type_ = Code;

    TType getType() const override { return type_; }
    IString getTypeName() const override { return Self::label_; }
    const void* convertToType(const TType& type) const override
    {
        if (type == type_)
            return static_cast<const Self*>(this);
        if (type == I::type_)
            return static_cast<const I*>(this);
        return this->convertUDPos(type);
    }
    // The next object of the list, or null (also when the next one is being unlinked).
    Self* getNext() noexcept { return this->getLinkNext(); }
    const Self* getNext() const noexcept { return this->getLinkNext(); }
    const I* getNextIUD() const override { return this->getLinkNext(); }

    // The objects come in their thousands: they take their blocks from a pool of their own
    // size (Self::pool(), one for each class in udtype.cpp), without a heap header each. Under
    // the address sanitizer they come from the heap, so that its leak check sees each of them.
    static void* operator new(std::size_t size)
    {
        return size == sizeof(Self) && usePool_ ? Self::pool().allocate() : ::operator new(size);
    }
    static void operator delete(void* block, std::size_t size) noexcept
    {
        if (size == sizeof(Self) && usePool_)
            Self::pool().release(block);
        else
            ::operator delete(block);
    }

private:
#if defined(__SANITIZE_ADDRESS__)
    static constexpr bool usePool_ = false;
#else
    static constexpr bool usePool_ = true;
#endif
};

class UDScalar final : public UDObject<UDScalar, double, IUDScalar, 0x4C815BD8> {
public:
    static constexpr const char* label_ = "UDScalar";
    static inline NoticeCode hideNotice_{"UDScalar", "hide"};
    static inline NoticeCode selectNotice_{"UDScalar", "select"};
    static kelvor::SlotPool& pool();
};

class UDVector final : public UDObject<UDVector, DVect, IUDVector, 0x4C815BD4> {
public:
    static constexpr const char* label_ = "UDVector";
    static inline NoticeCode hideNotice_{"UDVector", "hide"};
    static inline NoticeCode selectNotice_{"UDVector", "select"};
    static kelvor::SlotPool& pool();
};

class UDTensor final : public UDObject<UDTensor, SymTensor, IUDTensor, 0x4C815BD6> {
public:
    static constexpr const char* label_ = "UDTensor";
    static inline NoticeCode hideNotice_{"UDTensor", "hide"};
    static inline NoticeCode selectNotice_{"UDTensor", "select"};
    static kelvor::SlotPool& pool();
};

} // namespace kelvorxd
