// tavi::Parameter: one scripting value (the arguments and results of intrinsics, the values of
// symbols, the extra values of model objects), and the containers it may hold: lists, maps,
// matrices and structures share their data and copy it on write; arrays and memory blocks
// are shared by reference. The common cases (a value already of the wanted type) are handled
// here inline; conversions and errors go to the runtime library.
//
// In code built for one dimension this header also brings the object bindings
// (pointerthing.h): assignment from a model object and toPointer<T>().
#pragma once

#include "tavi/interface/iparameter.h"
#include "tavi/src/elementstore.h"
#include "tavi/src/pointer.h"
#include "tavi/src/shareddata.h"

#include "utility/src/accumulator.h"
#include "utility/src/farray.h"

#include "base/src/istring.h"
#include "base/src/matrix.h"
#include "base/src/symtensor.h"
#include "base/src/vect.h"

#include <QtCore/QString>

#include <cassert>
#include <concepts>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kelvor {
class Thing;
}

namespace tavi {

// The type code of a value.
enum class ParameterType : std::uint32_t {
    Bool = 0,
    Int = 1,
    Double = 2,
    String = 3,
    PointerOld = 4,
    Vect2 = 5,
    Vect3 = 6,
    Tensor = 7,
    List = 8,
    Map = 9,
    Struct = 10,
    Index = 11,
    Array = 12,
    Memory = 13,
    Matrix = 14,
    Iterator = 15,
    Reference = 16,
    Compatibility = 17,
    Accum = 18,
    Pointer = 19,
    LastMark = 20 // end marker: no value has this type
};

class Parameter;
class ListBase;
class MapBase;
class MatrixBase;
class StructBase;
class ArrayBase;
class MemoryBase;
struct IteratorData;

// The multi-index of an array element (0-based, one entry per dimension).
using ArrayIndex = kelvor::FArray<std::uint64_t, 32>;

// An ordered list of values. A list without data is empty; the first write gives it data of
// its own. Writes into data that other values share copy it first.
class List {
public:
    List() noexcept = default;
    // count elements, each the integer 0; a count beyond the largest vector throws
    // std::length_error.
    explicit List(std::uint64_t count);
    List(const List&) noexcept = default;
    List(List&&) noexcept = default;
    List& operator=(const List&) noexcept = default;
    List& operator=(List&&) noexcept = default;
    ~List();

    std::uint64_t size() const noexcept;
    bool empty() const noexcept { return size() == 0; }
    // Element i (0-based, i < size()).
    const Parameter& operator[](std::uint64_t i) const noexcept;
    // Element i; out of range raises Exception.
    const Parameter& at(std::uint64_t i) const;
    const Parameter* begin() const noexcept;
    const Parameter* end() const noexcept;

    // The element that an assignment at offset (0-based) writes: below 0 a new first element,
    // at or past the end one new last element, else the element itself (copied on write).
    Parameter& getForSet(std::int64_t offset);
    // A new last (first) element, the integer 0.
    Parameter& push();
    Parameter& pushFront();
    // A new last element, the integer 0, that the caller sets to a plain value (a number, a
    // boolean, a vector or a tensor: nothing to release).
    Parameter& pushPlain();
    void append(const Parameter& value);
    // Gives the list data of its own (a copy when it is shared; new data when it has none).
    void detach();

    // The further word of the data, kept with it for the runtime (a lookup hint); 0 for a list
    // without data. Reads and writes are relaxed atomics, so threads may race on it.
    std::uint64_t hint() const noexcept;
    void setHint(std::uint64_t hint) const noexcept;
    bool sharesData(const List& other) const noexcept { return d_.data() == other.d_.data(); }

    SharedDataPointer<ListBase> d_;
};

// Raises Exception "Index <index> is out of range: the <what> has <size> elements.".
[[noreturn]] void indexOutOfRange(std::int64_t index, std::uint64_t size, const char* what);

// The element that writing list element `index` (1-based) assigns; the language's own list
// assignments write through it (the index levels of an intrinsic's assignment target use
// getForSet instead). 1 to size: that
// element (its data copied first when shared). size + 1 with `append`: a new last element, the
// integer 0; callers pass `append` only when the element is the end of the target (at most an
// operator such as += follows), so a deeper level never meets a made-up element. Any other
// index (0, negative, further past the end) raises indexOutOfRange(index, size, "list") and
// leaves the list unchanged.
Parameter& listElementForWrite(List& list, std::int64_t index, bool append);
// The same, appending allowed, for an element that the caller sets to a plain value.
Parameter& listElementForPlainWrite(List& list, std::int64_t index);

// A map from keys (booleans, integers, doubles, texts; a double with an integer value is the
// integer key) to values, kept in insertion order.
class Map {
public:
    Map() noexcept = default;
    Map(const Map& other) noexcept : d_(other.d_) {}
    Map(Map&& other) noexcept : d_(std::move(other.d_)) {}
    Map& operator=(const Map& other) noexcept
    {
        d_ = other.d_;
        return *this;
    }
    Map& operator=(Map&& other) noexcept
    {
        d_ = std::move(other.d_);
        return *this;
    }
    ~Map();

    std::uint64_t size() const noexcept;
    // The keys in insertion order.
    std::vector<Parameter> keys() const;
    const Parameter& keyAt(std::uint64_t i) const noexcept;
    const Parameter& valueAt(std::uint64_t i) const noexcept;
    // The value under key, or null. A key of another type raises Exception.
    const Parameter* find(const Parameter& key) const;
    // Stores value under key. A missing key is added when create is set and raises Exception
    // otherwise. Returns the stored element.
    Parameter& set(const Parameter& key, const Parameter& value, bool create);
    // The element under key for writing, added as the integer 0 when missing.
    Parameter& getForSet(const Parameter& key);
    // Removes key; false when it was not there.
    bool remove(const Parameter& key);
    void detach();

    SpinLock& lock() const noexcept { return lock_; }

    SharedDataPointer<MapBase> d_;
    mutable SpinLock lock_;
};

// A matrix of doubles (row-major); a matrix without storage has no rows.
class Matrix {
public:
    Matrix() noexcept = default;
    Matrix(std::uint64_t rows, std::uint64_t cols);
    explicit Matrix(const kelvor::Mat& m);
    Matrix(const Matrix&) noexcept = default;
    Matrix(Matrix&&) noexcept = default;
    Matrix& operator=(const Matrix&) noexcept = default;
    Matrix& operator=(Matrix&&) noexcept = default;
    ~Matrix();

    bool hasStorage() const noexcept { return d_.data() != nullptr; }
    std::uint64_t rows() const noexcept;
    std::uint64_t cols() const noexcept;
    // Element (r, c), 0-based; out of range raises Exception.
    double at(std::uint64_t r, std::uint64_t c) const;
    void set(std::uint64_t r, std::uint64_t c, double v);
    kelvor::Mat toMat() const;
    void detach();

    SharedDataPointer<MatrixBase> d_;
};

// A structure type: its name and its members' names, in order.
struct StructureType {
    IString name_;
    IStringList members_;
};

// A value of a structure type: one value per member.
class Struct {
public:
    Struct() noexcept = default;
    // Every member the integer 0.
    explicit Struct(std::shared_ptr<const StructureType> type);
    Struct(const Struct&) noexcept = default;
    Struct(Struct&&) noexcept = default;
    Struct& operator=(const Struct&) noexcept = default;
    Struct& operator=(Struct&&) noexcept = default;
    ~Struct();

    const StructureType* type() const noexcept;
    std::uint64_t size() const noexcept;
    // The member at i; out of range raises Exception.
    const Parameter& member(std::uint64_t i) const;
    Parameter& memberForSet(std::uint64_t i);
    // The position of the member called name (case ignored), or -1.
    std::int64_t find(const IString& name) const;
    void detach();

    SharedDataPointer<StructBase> d_;
};

// A multi-dimensional array of values, shared by reference.
class Array {
public:
    Array() noexcept = default;
    // An array of the given sizes (each at least 1), every element the integer 0.
    explicit Array(const ArrayIndex& dims);
    Array(const Array&) noexcept = default;
    Array& operator=(const Array&) noexcept = default;
    ~Array();

    bool exists() const noexcept { return d.data() != nullptr; }
    std::uint64_t rank() const noexcept;
    std::uint64_t dim(std::uint64_t k) const noexcept;
    // The element at the multi-index: without data std::out_of_range "Attempt to access null
    // array."; an index outside the sizes raises Exception.
    const Parameter& get(const ArrayIndex& index) const;
    Parameter& getForSet(const ArrayIndex& index);

    SafeCountPointer<ArrayBase> d;
};

// A reference into a block of values: the block is shared, each reference has its own offset.
class Memory {
public:
    Memory() noexcept = default;
    // A new block of size entries, each the integer 0.
    explicit Memory(std::uint64_t size);
    Memory(const Memory&) noexcept = default;
    Memory& operator=(const Memory&) noexcept = default;
    ~Memory();

    bool exists() const noexcept { return d.data() != nullptr; }
    // The number of entries of the whole block.
    std::uint64_t size() const noexcept;
    std::uint64_t offset() const noexcept { return offset_; }
    // Moves the reference by delta within the block; beyond either end (or forward without a
    // block) raises Exception "Attempt to move memory reference out of range." and keeps the
    // offset.
    void add(std::int64_t delta);
    // Entry i counted from the reference; outside the block raises Exception.
    const Parameter& get(std::uint64_t i) const;
    Parameter& getForSet(std::uint64_t i);
    // Entry i counted from the start of the block.
    const Parameter& entry(std::uint64_t i) const;

    SafeCountPointer<MemoryBase> d;
    std::uint64_t offset_ = 0;
};

// An object of the index list (its position there and the type code of its kind).
struct Index {
    std::uint64_t index_ = 0;
    std::uint32_t type_ = 0;
};

// A reference to another value (an argument passed by reference). The target must outlive it.
struct Reference {
    Parameter* target_ = nullptr;
};

// Iteration over a value: the objects of an object list, or the elements of a list.
class Iterator {
public:
    Iterator() noexcept = default;
    explicit Iterator(const Parameter& target);

    // The value iterated over (null for a default iterator).
    const Parameter* target() const noexcept;
    // Appends to out every element of in that belongs to the target: for a pointer to an
    // object list, the pointers to objects held by that list; for a list, the elements equal
    // in type and value to one of its elements.
    void filter(const List& in, List* out) const;

private:
    std::shared_ptr<IteratorData> d_;
};

class Parameter : public IParameter {
public:
    using Type = ParameterType;

    Parameter() noexcept : type_(Type::Int), i_(0) {}
    Parameter(const Parameter& other) : type_(Type::Int), i_(0) { create(other); }
    Parameter(Parameter&& other) noexcept : type_(Type::Int), i_(0)
    {
        createMove(std::move(other));
    }
    template <std::integral I>
        requires(!std::same_as<I, bool>)
    Parameter(I v) noexcept : type_(Type::Int), i_(static_cast<std::int64_t>(v))
    {
    }
    // Templates, so that a bool never becomes a number by an implicit conversion: a boolean
    // value is made explicitly.
    template <std::floating_point F>
    Parameter(F v) noexcept : type_(Type::Double), d_(static_cast<double>(v))
    {
    }
    explicit Parameter(bool v) noexcept : type_(Type::Bool), b_(v) {}
    Parameter(const IString& s) : type_(Type::String), s_(s) {}
    Parameter(IString&& s) noexcept : type_(Type::String), s_(std::move(s)) {}
    Parameter(const char* s) : type_(Type::String), s_(s) {}
    Parameter(const DVect2& v) noexcept : type_(Type::Vect2), v2_(v) {}
    Parameter(const DVect3& v) noexcept : type_(Type::Vect3), v3_(v) {}
    Parameter(const SymTensor& t) noexcept : type_(Type::Tensor), t_(t) {}
    Parameter(const List& l) noexcept : type_(Type::List), l_(l) {}
    Parameter(const Map& m) noexcept : type_(Type::Map), m_(m) {}
    Parameter(const Matrix& m) noexcept : type_(Type::Matrix), mat_(m) {}
    Parameter(const Struct& s) noexcept : type_(Type::Struct), st_(s) {}
    Parameter(const Array& a) noexcept : type_(Type::Array), a_(a) {}
    Parameter(const Memory& m) noexcept : type_(Type::Memory), mem_(m) {}
    Parameter(const Index& x) noexcept : type_(Type::Index), x_(x) {}
    Parameter(const Reference& r) noexcept : type_(Type::Reference), r_(r) {}
    Parameter(const Iterator& it) noexcept : type_(Type::Iterator), it_(it) {}
    Parameter(const kelvor::ExtendedPrecision& acc) noexcept : type_(Type::Accum), acc_(acc) {}
    // A pointer to t (null allowed). Build-specific code only (pointerthing.h).
    explicit Parameter(const kelvor::Thing* t);
    ~Parameter() override { dest(); }

    // The value operations below are forced inline: the VM's plain paths (integers, floats,
    // booleans) must make no call, and a large dispatch loop would otherwise get them out of
    // line.
    [[gnu::always_inline]] Parameter& operator=(const Parameter& other)
    {
        if (this == &other)
            return *this;
        if (isPlain(type_) && isPlain(other.type_)) {
            copyPlain(other);
            return *this;
        }
        return assignSlow(other);
    }
    [[gnu::always_inline]] Parameter& operator=(Parameter&& other) noexcept
    {
        if (this == &other)
            return *this;
        if (isPlain(type_) && isPlain(other.type_)) {
            copyPlain(other);
            return *this;
        }
        return moveSlow(std::move(other));
    }
    Parameter& operator=(const QString& text);
    // The value becomes a String that takes over s, which is left empty.
    Parameter& operator=(IString&& s) noexcept
    {
        if (type_ == Type::String) {
            s_ = std::move(s);
        } else {
            dest();
            ::new (static_cast<void*>(&s_)) IString(std::move(s));
            type_ = Type::String;
        }
        s.clear();
        return *this;
    }
    Parameter& operator=(const List& l);
    // The value becomes a Pointer to t. Build-specific code only (pointerthing.h).
    Parameter& operator=(const kelvor::Thing* t);

    [[gnu::always_inline]] Type type() const noexcept { return type_; }
    [[gnu::always_inline]] bool is(Type t) const noexcept { return type_ == t; }

    // Plain setters: the value takes the type and value given.
    [[gnu::always_inline]] void setBool(bool v) noexcept { setPlain(Type::Bool).b_ = v; }
    [[gnu::always_inline]] void setInt(std::int64_t v) noexcept { setPlain(Type::Int).i_ = v; }
    [[gnu::always_inline]] void setDouble(double v) noexcept { setPlain(Type::Double).d_ = v; }
    void setVect2(const DVect2& v) noexcept { setPlain(Type::Vect2).v2_ = v; }
    void setVect3(const DVect3& v) noexcept { setPlain(Type::Vect3).v3_ = v; }
    void setTensor(const SymTensor& t) noexcept { setPlain(Type::Tensor).t_ = t; }
    void setString(IString s) noexcept { *this = std::move(s); }
    // A Pointer to t, whose private data is d (the runtime's form of the object assignment).
    void setPointer(const kelvor::Thing* t, kelvor::thingcore::Internal* d) noexcept;

    // Direct access; the value must have that type.
    [[gnu::always_inline]] bool asBool() const noexcept { return check(Type::Bool).b_; }
    [[gnu::always_inline]] std::int64_t asInt() const noexcept { return check(Type::Int).i_; }
    [[gnu::always_inline]] double asDouble() const noexcept { return check(Type::Double).d_; }
    const IString& asString() const noexcept { return check(Type::String).s_; }
    const DVect2& asVect2() const noexcept { return check(Type::Vect2).v2_; }
    const DVect3& asVect3() const noexcept { return check(Type::Vect3).v3_; }
    const SymTensor& asTensor() const noexcept { return check(Type::Tensor).t_; }
    const List& asList() const noexcept { return check(Type::List).l_; }
    List& asList() noexcept { return checkNC(Type::List).l_; }
    const Map& asMap() const noexcept { return check(Type::Map).m_; }
    Map& asMap() noexcept { return checkNC(Type::Map).m_; }
    const Matrix& asMatrix() const noexcept { return check(Type::Matrix).mat_; }
    Matrix& asMatrix() noexcept { return checkNC(Type::Matrix).mat_; }
    const Struct& asStruct() const noexcept { return check(Type::Struct).st_; }
    Struct& asStruct() noexcept { return checkNC(Type::Struct).st_; }
    const Array& asArray() const noexcept { return check(Type::Array).a_; }
    const Memory& asMemory() const noexcept { return check(Type::Memory).mem_; }
    Memory& asMemory() noexcept { return checkNC(Type::Memory).mem_; }
    const Index& asIndex() const noexcept { return check(Type::Index).x_; }
    const Reference& asReference() const noexcept { return check(Type::Reference).r_; }
    const Iterator& asIterator() const noexcept { return check(Type::Iterator).it_; }
    const kelvor::ExtendedPrecision& asAccum() const noexcept { return check(Type::Accum).acc_; }
    kelvor::ExtendedPrecision& asAccum() noexcept { return checkNC(Type::Accum).acc_; }
    const Pointer& asPointer() const noexcept { return check(Type::Pointer).p_; }

    // Conversions. A value that does not convert raises the conversion error
    // (conversionException); a number outside the bounds raises the range error.
    bool toBool() const { return type_ == Type::Bool ? b_ : convertToBool(); }
    std::int64_t toInt(std::int64_t min, std::int64_t max) const
    {
        if (type_ == Type::Int && i_ >= min && i_ <= max)
            return i_;
        return convertToInt(min, max);
    }
    double toDouble() const
    {
        if (type_ == Type::Double)
            return d_;
        if (type_ == Type::Int)
            return static_cast<double>(i_);
        return convertToDouble();
    }
    DVect2 toVect2() const { return type_ == Type::Vect2 ? v2_ : convertToVect2(); }
    DVect3 toVect3() const { return type_ == Type::Vect3 ? v3_ : convertToVect3(); }
    SymTensor toTensor() const { return type_ == Type::Tensor ? t_ : convertToTensor(); }
    IString toString() const { return type_ == Type::String ? s_ : convertToString(); }
    std::string tostring() const { return type_ == Type::String ? s_ : convertToString(); }
    // A Matrix value gives a new handle to the same data.
    Matrix toMatrix() const { return type_ == Type::Matrix ? mat_ : convertToMatrix(); }
    List toList() const;
    Map toMap() const;
    Array toArray() const;
    Struct toStruct() const;
    // The model object of class T that the value refers to. Build-specific code only.
    template <typename T>
    T* toPointer() const;

    // The runtime's conversions of the other types.
    bool convertToBool() const;
    std::int64_t convertToInt(std::int64_t min, std::int64_t max) const;
    double convertToDouble() const;
    DVect2 convertToVect2() const;
    DVect3 convertToVect3() const;
    SymTensor convertToTensor() const;
    IString convertToString() const;
    Matrix convertToMatrix() const;
    // The object a value of a type other than Pointer stands for (the target of a reference),
    // or null.
    const kelvor::Thing* convertToPoint() const;

    // The name of a type ("integer", "float", ...); of this value's type.
    static IString nameFromType(Type type);
    IString typeName() const { return nameFromType(type_); }
    // A readable type name from a run-time type name ("PN8kelvor3d5LabelE" gives "Label").
    IString cleanup(const char* name) const;
    // Raises the conversion error: "Cannot convert <desc> to <wanted>.".
    [[noreturn]] void conversionException(const IString& desc, const IString& wanted) const;

    // Releases what the value holds, leaving raw storage (the type is then meaningless until
    // create or createMove).
    [[gnu::always_inline]] void dest() noexcept
    {
        if (!isPlain(type_))
            destSlow();
    }
    // Copies other into raw storage.
    void create(const Parameter& other);
    // Moves other into raw storage; other keeps its type with an emptied value.
    void createMove(Parameter&& other) noexcept;

    // IParameter.
    IString getName() const override;
    bool getIsBool() const override;
    bool getIsInt() const override;
    bool getIsDouble() const override;
    bool getIsNumber() const override;
    bool getIsString() const override;
    bool getIsVect2() const override;
    bool getIsVect3() const override;
    bool getIsTensor() const override;
    bool getIsPoint() const override;
    bool getIsList() const override;
    bool getIsMap() const override;
    bool getBool() const override;
    std::int64_t getInt(std::int64_t min, std::int64_t max) const override;
    double getDouble(double min, double max) const override;
    IString getString() const override;
    DVect2 getVect2() const override;
    DVect3 getVect3() const override;
    SymTensor getTensor() const override;
    QVariant getQVariant() const override;
    QVariantList getList() const override;
    QVariantMap getMap() const override;
    double safeToDouble(double min, double max) const override;
    DVect2 safeToVect2() const override;
    DVect3 safeToVect3() const override;
    SymTensor safeToTensor() const override;
    // "%1 (%2)": the value's text and its type name.
    IString list() const override;
    void copy(const IParameter& other) override;
    void fromString(const IString& text) override;
    void pullDouble(const ParameterValue& value) override;
    void pullString(const ParameterValue& value) override;

private:
    // Types whose values are plain bytes (copied without any call).
    [[gnu::always_inline]] static constexpr bool isPlain(Type t) noexcept
    {
        return t == Type::Bool || t == Type::Int || t == Type::Double || t == Type::Vect2 ||
               t == Type::Vect3 || t == Type::Tensor || t == Type::Index || t == Type::Reference ||
               t == Type::Accum;
    }
    [[gnu::always_inline]] void copyPlain(const Parameter& other) noexcept
    {
        switch (other.type_) {
        case Type::Bool: b_ = other.b_; break;
        case Type::Int: i_ = other.i_; break;
        case Type::Double: d_ = other.d_; break;
        case Type::Vect2: v2_ = other.v2_; break;
        case Type::Vect3: v3_ = other.v3_; break;
        case Type::Tensor: t_ = other.t_; break;
        case Type::Index: x_ = other.x_; break;
        case Type::Reference: r_ = other.r_; break;
        case Type::Accum: acc_ = other.acc_; break;
        default: break;
        }
        type_ = other.type_;
    }
    [[gnu::always_inline]] Parameter& setPlain(Type t) noexcept
    {
        dest();
        type_ = t;
        return *this;
    }
    [[gnu::always_inline]] const Parameter& check(Type t) const noexcept
    {
        assert(type_ == t && "scripting value of another type");
        (void)t;
        return *this;
    }
    [[gnu::always_inline]] Parameter& checkNC(Type t) noexcept
    {
        assert(type_ == t && "scripting value of another type");
        (void)t;
        return *this;
    }
    Parameter& assignSlow(const Parameter& other);
    Parameter& moveSlow(Parameter&& other) noexcept;
    void destSlow() noexcept;
    // The description of the value in a conversion error: its list() form.
    IString describe() const;

    Type type_;
    union {
        bool b_;
        std::int64_t i_;
        double d_;
        IString s_;
        DVect2 v2_;
        DVect3 v3_;
        SymTensor t_;
        List l_;
        Map m_;
        Struct st_;
        Index x_;
        Array a_;
        Memory mem_;
        Matrix mat_;
        Iterator it_;
        Reference r_;
        kelvor::ExtendedPrecision acc_;
        Pointer p_;
    };
};

// The element vector of lists (its blocks from tavi::storage: large ones mapped, in huge pages
// where the system has them, and kept for reuse).
using ElementVector = std::vector<Parameter, storage::ElementAllocator<Parameter>>;

// The data of a list: its elements and the further word (see List::hint).
//
// The list also keeps the range of positions that may hold something to release (a text, a
// container, a pointer...): every element outside [heldFrom_, heldTo_) is a plain value, so
// the free and the growth pass over that range alone. Code that writes into elements_ other
// than plain values calls mayHold (or mayHoldAny); a list made empty or of integer zeros
// starts with no such range, one made otherwise with all of it.
class ListBase : public SharedData<ListBase> {
public:
    ListBase() = default;
    explicit ListBase(std::uint64_t count) : elements_(count), heldFrom_(noHeld), heldTo_(0) {}
    // Copies every element; the further word starts at 0.
    ListBase(const ListBase& other)
        : SharedData<ListBase>(other), elements_(other.elements_), heldFrom_(other.heldFrom_),
          heldTo_(other.heldTo_)
    {
    }
    ~ListBase() override;
    ListBase* getT() override { return this; }
    const ListBase* getT() const override { return this; }
    void save(Archive2& a) const override;
    void restore(Archive2& a) override;
    void remap(Archive2& a) override;

    // Element i may hold something to release.
    void mayHold(std::uint64_t i) noexcept
    {
        if (i < heldFrom_)
            heldFrom_ = i;
        if (i >= heldTo_)
            heldTo_ = i + 1;
    }
    // Any element may.
    void mayHoldAny() noexcept
    {
        heldFrom_ = 0;
        heldTo_ = noHeld;
    }
    // Sets the range from the elements' types (one pass; for a list made by other means), or
    // from their type codes, one per element in order (a restore's column of them).
    void findHeld() noexcept;
    void findHeld(const std::uint32_t* types) noexcept;
    // The positions [from, to) that may hold something to release (from >= to: none).
    std::uint64_t heldFrom() const noexcept { return heldFrom_; }
    std::uint64_t heldTo() const noexcept
    {
        return heldTo_ < elements_.size() ? heldTo_ : elements_.size();
    }

    ElementVector elements_;
    std::atomic<std::uint64_t> hint_{0};

private:
    friend class List;
    static constexpr std::uint64_t noHeld = ~std::uint64_t(0);
    std::uint64_t heldFrom_ = 0;
    std::uint64_t heldTo_ = noHeld;
};

// The data of a map: entries in insertion order and an index from key to entry.
class MapBase : public SharedData<MapBase> {
public:
    MapBase();
    MapBase(const MapBase& other);
    ~MapBase() override;
    MapBase* getT() override { return this; }
    const MapBase* getT() const override { return this; }
    void save(Archive2& a) const override;
    void restore(Archive2& a) override;
    void remap(Archive2& a) override;

    // The entry of key, or -1; a key of another type raises Exception.
    std::int64_t findEntry(const Parameter& key) const;
    // Appends an entry; the key must be new.
    Parameter& addEntry(const Parameter& key, const Parameter& value);
    void removeEntry(std::uint64_t i);

    std::vector<std::pair<Parameter, Parameter>,
                storage::ElementAllocator<std::pair<Parameter, Parameter>>>
        entries_;

private:
    struct KeyIndex;
    std::unique_ptr<KeyIndex> index_;
};

class MatrixBase : public SharedData<MatrixBase> {
public:
    MatrixBase() = default;
    explicit MatrixBase(const kelvor::Mat& m) : m_(m) {}
    MatrixBase(const MatrixBase& other) : SharedData<MatrixBase>(other), m_(other.m_) {}
    MatrixBase* getT() override { return this; }
    const MatrixBase* getT() const override { return this; }
    void save(Archive2& a) const override;
    void restore(Archive2& a) override;
    void remap(Archive2& a) override;

    kelvor::Mat m_;
};

class StructBase : public SharedData<StructBase> {
public:
    explicit StructBase(std::shared_ptr<const StructureType> type);
    StructBase(const StructBase& other)
        : SharedData<StructBase>(other), type_(other.type_), values_(other.values_)
    {
    }
    StructBase* getT() override { return this; }
    const StructBase* getT() const override { return this; }
    void save(Archive2& a) const override;
    void restore(Archive2& a) override;
    void remap(Archive2& a) override;

    std::shared_ptr<const StructureType> type_;
    std::vector<Parameter> values_;
};

class ArrayBase : public SafeCountData<ArrayBase> {
public:
    explicit ArrayBase(const ArrayIndex& dims);
    void save(Archive2& a) const override;
    void restore(Archive2& a) override;
    void remap(Archive2& a) override;

    // The element offset of a multi-index; a wrong number of indices or an index outside its
    // dimension raises Exception.
    std::uint64_t getIndex(const ArrayIndex& index) const;

    std::vector<Parameter> elements_;
    std::vector<std::uint64_t> dims_;
    mutable SpinLock indexLock_; // guards index lookups
};

class MemoryBase : public SafeCountData<MemoryBase> {
public:
    explicit MemoryBase(std::uint64_t size) : elements_(size) {}
    void save(Archive2& a) const override;
    void restore(Archive2& a) override;
    void remap(Archive2& a) override;

    std::vector<Parameter> elements_;
    mutable SpinLock memoryLock_; // guards the elements
};

template <>
SafeCountData<ArrayBase>::StaticData& SafeCountData<ArrayBase>::staticData_;
template <>
SafeCountData<MemoryBase>::StaticData& SafeCountData<MemoryBase>::staticData_;

// ---- inline definitions that need the data classes ----

inline List::List(std::uint64_t count) : d_(new ListBase(count)) {}
inline List::~List() = default;
inline std::uint64_t List::size() const noexcept
{
    return d_ ? d_->elements_.size() : 0;
}
inline const Parameter& List::operator[](std::uint64_t i) const noexcept
{
    return d_->elements_[i];
}
inline const Parameter* List::begin() const noexcept
{
    return d_ ? d_->elements_.data() : nullptr;
}
inline const Parameter* List::end() const noexcept
{
    return d_ ? d_->elements_.data() + d_->elements_.size() : nullptr;
}
inline Parameter& List::getForSet(std::int64_t offset)
{
    if (offset < 0)
        return pushFront();
    if (static_cast<std::uint64_t>(offset) >= size())
        return push();
    if (!d_.isUnshared())
        detach();
    d_->mayHold(static_cast<std::uint64_t>(offset));
    return d_->elements_[static_cast<std::uint64_t>(offset)];
}
inline std::uint64_t List::hint() const noexcept
{
    return d_ ? d_->hint_.load(std::memory_order_relaxed) : 0;
}
inline void List::setHint(std::uint64_t hint) const noexcept
{
    if (d_)
        d_->hint_.store(hint, std::memory_order_relaxed);
}

inline Map::~Map() = default;
inline std::uint64_t Map::size() const noexcept
{
    return d_ ? d_->entries_.size() : 0;
}
inline const Parameter& Map::keyAt(std::uint64_t i) const noexcept
{
    return d_->entries_[i].first;
}
inline const Parameter& Map::valueAt(std::uint64_t i) const noexcept
{
    return d_->entries_[i].second;
}

inline Matrix::~Matrix() = default;
inline std::uint64_t Matrix::rows() const noexcept
{
    return d_ ? d_->m_.rows() : 0;
}
inline std::uint64_t Matrix::cols() const noexcept
{
    return d_ ? d_->m_.cols() : 0;
}

inline Struct::~Struct() = default;
inline const StructureType* Struct::type() const noexcept
{
    return d_ ? d_->type_.get() : nullptr;
}
inline std::uint64_t Struct::size() const noexcept
{
    return d_ ? d_->values_.size() : 0;
}

inline Array::~Array() = default;
inline std::uint64_t Array::rank() const noexcept
{
    return d.data() ? d.data()->dims_.size() : 0;
}
inline std::uint64_t Array::dim(std::uint64_t k) const noexcept
{
    return (d.data() && k < d.data()->dims_.size()) ? d.data()->dims_[k] : 0;
}

inline Memory::~Memory() = default;
inline std::uint64_t Memory::size() const noexcept
{
    return d.data() ? d.data()->elements_.size() : 0;
}

} // namespace tavi

#ifdef KELVOR_DIM
#include "tavi/src/pointerthing.h"
#endif
