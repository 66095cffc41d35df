// The runtime half of scripting values: copying and releasing the values that hold data,
// conversions between types and their errors, texts and type names, and the IParameter view.
#include "tavi/src/parameter.h"

#include "tavi/src/main.h"

#include "utility/src/thingcore.h"

#include "base/src/baseexception.h"
#include "base/src/build.h"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <new>

namespace tavi {

namespace {

std::atomic<const ThingOps*> installedOps{nullptr};

// A double in the shortest form that reads back exactly (negative zero as 0); the
// infinities as "inf" and "-inf", and every NaN as "nan" (its sign means nothing).
std::string doubleText(double d)
{
    if (d == 0.0)
        d = 0.0;
    if (std::isnan(d))
        return "nan";
    return fmt::format("{}", d);
}

// True when d is an integer that an int64 holds.
bool integralDouble(double d) noexcept
{
    // The upper bound excludes 2^63, the first value an int64 cannot hold. Comparing with the
    // largest int64 instead would convert that to a double, which rounds up to 2^63 and lets the
    // value through. The lower bound, -2^63, is exact and included.
    return std::isfinite(d) && d == std::trunc(d) && d >= -9223372036854775808.0 &&
           d < 9223372036854775808.0;
}

// Follows one link only. The target may itself be a reference, so the callers convert the result
// again, which walks a chain step by step. Raises Exception when the reference has no target.
const Parameter& deref(const Parameter& p)
{
    const Parameter* target = p.asReference().target_;
    if (!target)
        throw Exception("Reference to no value.");
    return *target;
}

} // namespace

void installThingOps(const ThingOps* ops) noexcept
{
    // The first table stays: the exchange succeeds only while the slot is null, and a later call
    // changes nothing. The slot holds just the address, so the table must outlive its users.
    const ThingOps* expected = nullptr;
    installedOps.compare_exchange_strong(expected, ops);
}

const ThingOps* thingOps() noexcept
{
    return installedOps.load(std::memory_order_acquire);
}

void Parameter::setPointer(const kelvor::Thing* t, kelvor::thingcore::Internal* d) noexcept
{
    // A value that is already a pointer keeps its Pointer object and is only aimed elsewhere. Any
    // other value is destroyed first, and a Pointer is constructed in the storage before set is
    // called on it.
    if (type_ == Type::Pointer) {
        p_.set(t, d);
        return;
    }
    dest();
    ::new (static_cast<void*>(&p_)) Pointer();
    type_ = Type::Pointer;
    p_.set(t, d);
}

Parameter& Parameter::operator=(const QString& text)
{
    return *this = IString(text);
}

Parameter& Parameter::operator=(const List& l)
{
    if (type_ == Type::List) {
        l_ = l;
        return *this;
    }
    // The copy is taken before dest() for two reasons: l may lie inside the data this value holds,
    // for example as a list stored in its own map, and a copy that throws leaves the old value
    // whole.
    List copy(l);
    dest();
    ::new (static_cast<void*>(&l_)) List(std::move(copy));
    type_ = Type::List;
    return *this;
}

// Constructs into storage without a live object: nothing held before is destroyed, so a caller
// that replaces a value must run dest() first. Members that hold data are built by placement new,
// because an assignment would work on an object that does not exist yet.
void Parameter::create(const Parameter& o)
{
    // Should a copy throw, the value stays the integer 0.
    type_ = Type::Int;
    i_ = 0;
    switch (o.type_) {
    case Type::Bool: b_ = o.b_; break;
    case Type::Int: i_ = o.i_; break;
    case Type::Double: d_ = o.d_; break;
    case Type::String: ::new (static_cast<void*>(&s_)) IString(o.s_); break;
    case Type::Vect2: v2_ = o.v2_; break;
    case Type::Vect3: v3_ = o.v3_; break;
    case Type::Tensor: t_ = o.t_; break;
    case Type::List: ::new (static_cast<void*>(&l_)) List(o.l_); break;
    case Type::Map: ::new (static_cast<void*>(&m_)) Map(o.m_); break;
    case Type::Struct: ::new (static_cast<void*>(&st_)) Struct(o.st_); break;
    case Type::Index: x_ = o.x_; break;
    case Type::Array: ::new (static_cast<void*>(&a_)) Array(o.a_); break;
    case Type::Memory: ::new (static_cast<void*>(&mem_)) Memory(o.mem_); break;
    case Type::Matrix: ::new (static_cast<void*>(&mat_)) Matrix(o.mat_); break;
    case Type::Iterator: ::new (static_cast<void*>(&it_)) Iterator(o.it_); break;
    case Type::Reference: r_ = o.r_; break;
    case Type::Accum: acc_ = o.acc_; break;
    case Type::Pointer: ::new (static_cast<void*>(&p_)) Pointer(o.p_); break;
    default: return; // no value has the other types
    }
    // Set last, once the constructor has succeeded. Until then type_ says integer, so no
    // destructor can run on a member that was never built.
    type_ = o.type_;
}

// Does not reset o: it keeps its type and a moved-from member, which its own destructor still has
// to release.
void Parameter::createMove(Parameter&& o) noexcept
{
    type_ = Type::Int;
    i_ = 0;
    switch (o.type_) {
    case Type::String: ::new (static_cast<void*>(&s_)) IString(std::move(o.s_)); break;
    case Type::List: ::new (static_cast<void*>(&l_)) List(std::move(o.l_)); break;
    case Type::Map: ::new (static_cast<void*>(&m_)) Map(std::move(o.m_)); break;
    case Type::Struct: ::new (static_cast<void*>(&st_)) Struct(std::move(o.st_)); break;
    case Type::Matrix: ::new (static_cast<void*>(&mat_)) Matrix(std::move(o.mat_)); break;
    case Type::Iterator: ::new (static_cast<void*>(&it_)) Iterator(std::move(o.it_)); break;
    // Linked handles and pointers are copied: each link is its own.
    case Type::Array: ::new (static_cast<void*>(&a_)) Array(o.a_); break;
    case Type::Memory: ::new (static_cast<void*>(&mem_)) Memory(o.mem_); break;
    case Type::Pointer: ::new (static_cast<void*>(&p_)) Pointer(o.p_); break;
    default:
        if (isPlain(o.type_))
            copyPlain(o);
        return;
    }
    type_ = o.type_;
}

// Runs the destructor of the one member that type_ names, as placement new requires. Afterwards
// the value is the integer 0, so a second call finds nothing to release.
void Parameter::destSlow() noexcept
{
    switch (type_) {
    case Type::String: s_.~IString(); break;
    case Type::List: l_.~List(); break;
    case Type::Map: m_.~Map(); break;
    case Type::Struct: st_.~Struct(); break;
    case Type::Array: a_.~Array(); break;
    case Type::Memory: mem_.~Memory(); break;
    case Type::Matrix: mat_.~Matrix(); break;
    case Type::Iterator: it_.~Iterator(); break;
    case Type::Pointer: p_.~Pointer(); break;
    default: break;
    }
    type_ = Type::Int;
    i_ = 0;
}

Parameter& Parameter::assignSlow(const Parameter& o)
{
    if (type_ == o.type_) {
        // Each handle assignment reads the source before it releases what it held, so the
        // source may live inside the data being released.
        switch (type_) {
        case Type::String: s_ = o.s_; return *this;
        case Type::List: l_ = o.l_; return *this;
        case Type::Map: m_ = o.m_; return *this;
        case Type::Struct: st_ = o.st_; return *this;
        case Type::Array: a_ = o.a_; return *this;
        case Type::Memory: mem_ = o.mem_; return *this;
        case Type::Matrix: mat_ = o.mat_; return *this;
        case Type::Iterator: it_ = o.it_; return *this;
        case Type::Pointer: p_ = o.p_; return *this;
        default: break;
        }
    }
    // Reached for different types and for plain ones. The source is copied to a local before
    // dest(), because o may be an element of the list or map released here. Should the copy throw,
    // this value is still untouched.
    Parameter copy(o);
    dest();
    createMove(std::move(copy));
    return *this;
}

Parameter& Parameter::moveSlow(Parameter&& o) noexcept
{
    // Taking the contents out first keeps them alive when o lives inside the data that dest()
    // releases, and also when o is this very object: the value goes into taken and comes back.
    Parameter taken(std::move(o));
    dest();
    createMove(std::move(taken));
    return *this;
}

// ---- conversions ----

bool Parameter::convertToBool() const
{
    // Numbers are true when they differ from zero, so NaN is true as well. Strings and containers
    // are refused, not tested for being empty.
    switch (type_) {
    case Type::Bool: return b_;
    case Type::Int: return i_ != 0;
    case Type::Double: return d_ != 0.0;
    case Type::Reference: return deref(*this).convertToBool();
    default: conversionException(describe(), nameFromType(Type::Bool));
    }
}

// Only a double without a fraction converts: 3.0 gives 3, while 3.5 and 1e19 raise Exception
// instead of being rounded or cut. A boolean passes only while boolConvert is on. The limits are
// inclusive; for a reference they go along to the target.
std::int64_t Parameter::convertToInt(std::int64_t min, std::int64_t max) const
{
    std::int64_t v = 0;
    switch (type_) {
    case Type::Int: v = i_; break;
    case Type::Double:
        if (!integralDouble(d_))
            conversionException(describe(), nameFromType(Type::Int));
        v = static_cast<std::int64_t>(d_);
        break;
    case Type::Bool:
        if (!boolConvert())
            conversionException(describe(), nameFromType(Type::Int));
        v = b_ ? 1 : 0;
        break;
    case Type::Reference: return deref(*this).toInt(min, max);
    default: conversionException(describe(), nameFromType(Type::Int));
    }
    if (v < min || v > max)
        throw Exception("%1 is out of range (%2 to %3).", v, min, max);
    return v;
}

double Parameter::convertToDouble() const
{
    switch (type_) {
    case Type::Double: return d_;
    case Type::Int: return static_cast<double>(i_);
    case Type::Accum: return acc_.toDouble();
    case Type::Bool:
        if (boolConvert())
            return b_ ? 1.0 : 0.0;
        break;
    case Type::Reference: return deref(*this).toDouble();
    default: break;
    }
    // Reached by the types without a case and by a boolean while boolConvert is off.
    conversionException(describe(), nameFromType(Type::Double));
}

DVect2 Parameter::convertToVect2() const
{
    switch (type_) {
    case Type::Vect2: return v2_;
    case Type::Int:
    case Type::Double: {
        const double v = toDouble();
        return DVect2(v, v);
    }
    case Type::Reference: return deref(*this).toVect2();
    default: conversionException(describe(), nameFromType(Type::Vect2));
    }
}

DVect3 Parameter::convertToVect3() const
{
    switch (type_) {
    case Type::Vect3: return v3_;
    case Type::Int:
    case Type::Double: {
        const double v = toDouble();
        return DVect3(v, v, v);
    }
    case Type::Reference: return deref(*this).toVect3();
    default: conversionException(describe(), nameFromType(Type::Vect3));
    }
}

SymTensor Parameter::convertToTensor() const
{
    switch (type_) {
    case Type::Tensor: return t_;
    case Type::Int:
    case Type::Double: return SymTensor::isotropic(toDouble());
    case Type::Reference: return deref(*this).toTensor();
    default: conversionException(describe(), nameFromType(Type::Tensor));
    }
}

// No type is refused, and the conversion errors rely on this, since describe() comes here for the
// text of the value. Containers give only their size, such as "list(3)", so the text cannot in
// general be read back.
IString Parameter::convertToString() const
{
    switch (type_) {
    case Type::Bool: return b_ ? "true" : "false";
    case Type::Int: return IString(std::to_string(i_));
    case Type::Double: return doubleText(d_);
    case Type::String: return s_;
    case Type::Vect2: return "(" + doubleText(v2_.x()) + "," + doubleText(v2_.y()) + ")";
    case Type::Vect3:
        return "(" + doubleText(v3_.x()) + "," + doubleText(v3_.y()) + "," + doubleText(v3_.z()) +
               ")";
    case Type::Tensor:
        return "(" + doubleText(t_(0, 0)) + "," + doubleText(t_(1, 1)) + "," +
               doubleText(t_(2, 2)) + "," + doubleText(t_(0, 1)) + "," + doubleText(t_(0, 2)) +
               "," + doubleText(t_(1, 2)) + ")";
    case Type::List: return build("list({})", l_.size());
    case Type::Map: return build("map({})", m_.size());
    case Type::Struct: {
        const StructureType* type = st_.type();
        return type ? type->name_ : IString("struct");
    }
    case Type::Index: return build("index({})", x_.index_);
    case Type::Array: {
        // A handle can outlive its array, so rank and dim are asked only of one that still exists.
        // A 2 by 3 array gives "array(2,3)".
        if (!a_.exists())
            return "array(deleted)";
        IString text = "array(";
        for (std::uint64_t k = 0; k < a_.rank(); ++k)
            text += (k ? "," : "") + std::to_string(a_.dim(k));
        return text + ")";
    }
    case Type::Memory: return build("memory({})", mem_.size());
    case Type::Matrix: return build("matrix({},{})", mat_.rows(), mat_.cols());
    case Type::Iterator: return "iterator";
    // Does not go through deref: a reference without a target reads "null" here instead of
    // raising, so it can still be printed.
    case Type::Reference: return r_.target_ ? r_.target_->toString() : IString("null");
    case Type::Accum: return doubleText(acc_.toDouble());
    case Type::Pointer: {
        const kelvor::Thing* t = p_.get();
        const ThingOps* ops = thingOps();
        if (!t || !ops)
            return "null";
        return build("{} {}", ops->typeName(t), ops->id(t));
    }
    default: return IString();
    }
}

Matrix Parameter::convertToMatrix() const
{
    switch (type_) {
    case Type::Matrix: return mat_;
    case Type::Tensor: {
        kelvor::Mat m(3, 3);
        for (unsigned i = 0; i < 3; ++i)
            for (unsigned j = 0; j < 3; ++j)
                m(i, j) = t_(i, j);
        return Matrix(m);
    }
    case Type::Int:
    case Type::Double: return Matrix(kelvor::Mat(1, 1, toDouble()));
    case Type::Reference: return deref(*this).toMatrix();
    default: conversionException(describe(), nameFromType(Type::Matrix));
    }
}

// Raises nothing, unlike the other conversions: a value of another type and a reference without a
// target both give null, which a caller cannot tell from a null pointer.
const kelvor::Thing* Parameter::convertToPoint() const
{
    if (type_ == Type::Pointer)
        return p_.get();
    if (type_ == Type::Reference && r_.target_)
        return r_.target_->convertToPoint();
    return nullptr;
}

// A single value is not wrapped into a list: only a list, or a reference that leads to one,
// passes. toMap, toArray and toStruct keep the same rule for their types.
List Parameter::toList() const
{
    if (type_ == Type::List)
        return l_;
    if (type_ == Type::Reference)
        return deref(*this).toList();
    conversionException(describe(), nameFromType(Type::List));
}

Map Parameter::toMap() const
{
    if (type_ == Type::Map)
        return m_;
    if (type_ == Type::Reference)
        return deref(*this).toMap();
    conversionException(describe(), nameFromType(Type::Map));
}

Array Parameter::toArray() const
{
    if (type_ == Type::Array)
        return a_;
    if (type_ == Type::Reference)
        return deref(*this).toArray();
    conversionException(describe(), nameFromType(Type::Array));
}

Struct Parameter::toStruct() const
{
    if (type_ == Type::Struct)
        return st_;
    if (type_ == Type::Reference)
        return deref(*this).toStruct();
    conversionException(describe(), nameFromType(Type::Struct));
}

// ---- names and errors ----

IString Parameter::nameFromType(Type type)
{
    switch (type) {
    case Type::Bool: return "boolean";
    case Type::Int: return "integer";
    case Type::Double: return "float";
    case Type::String: return "string";
    case Type::PointerOld: return "pntold";
    case Type::Vect2: return "vector2";
    case Type::Vect3: return "vector3";
    case Type::Tensor: return "tensor";
    case Type::List: return "list";
    case Type::Map: return "map";
    case Type::Struct: return "struct";
    case Type::Index: return "index";
    case Type::Array: return "array";
    case Type::Memory: return "memory";
    case Type::Matrix: return "matrix";
    case Type::Iterator: return "iterator";
    case Type::Reference: return "ref";
    case Type::Compatibility: return "compat";
    case Type::Accum: return "accum";
    case Type::Pointer: return "pointer";
    default: return "unknown";
    }
}

// Strips pointer and const marks once cleanupTypename has run. The order matters: the trailing
// stars go first, for only then does " const" stand at the end. "Label const*" becomes "Label
// const" and then "Label"; "const Label*" becomes "const Label" and then "Label".
IString Parameter::cleanup(const char* name) const
{
    std::string text = kelvor::thingcore::cleanupTypename(name);
    // A pointer type demangles as "Label*" or "Label const*".
    while (!text.empty() && (text.back() == '*' || text.back() == ' '))
        text.pop_back();
    const std::string constWord = " const";
    if (text.size() > constWord.size() &&
        text.compare(text.size() - constWord.size(), constWord.size(), constWord) == 0)
        text.erase(text.size() - constWord.size());
    if (text.rfind("const ", 0) == 0)
        text.erase(0, 6);
    return IString(text);
}

// Always throws, so the callers need no return after it. Converting the string abc to an integer
// gives "Cannot convert abc (string) to integer."
void Parameter::conversionException(const IString& desc, const IString& wanted) const
{
    throw Exception("Cannot convert {} to {}.", desc, wanted);
}

IString Parameter::describe() const
{
    return list();
}

IString Parameter::list() const
{
    return build("%1 (%2)", toString(), nameFromType(type_));
}

// ---- IParameter ----

IString Parameter::getName() const
{
    return nameFromType(type_);
}
bool Parameter::getIsBool() const
{
    // The type tests look at this value itself and do not follow a reference: a reference to a
    // boolean answers false here, although convertToBool accepts it.
    return type_ == Type::Bool;
}
bool Parameter::getIsInt() const
{
    return type_ == Type::Int;
}
bool Parameter::getIsDouble() const
{
    return type_ == Type::Double;
}
bool Parameter::getIsNumber() const
{
    return type_ == Type::Int || type_ == Type::Double;
}
bool Parameter::getIsString() const
{
    return type_ == Type::String;
}
bool Parameter::getIsVect2() const
{
    return type_ == Type::Vect2;
}
bool Parameter::getIsVect3() const
{
    return type_ == Type::Vect3;
}
bool Parameter::getIsTensor() const
{
    return type_ == Type::Tensor;
}
bool Parameter::getIsPoint() const
{
    return type_ == Type::Pointer;
}
bool Parameter::getIsList() const
{
    return type_ == Type::List;
}
bool Parameter::getIsMap() const
{
    return type_ == Type::Map;
}
bool Parameter::getBool() const
{
    return toBool();
}
std::int64_t Parameter::getInt(std::int64_t min, std::int64_t max) const
{
    return toInt(min, max);
}
double Parameter::getDouble(double min, double max) const
{
    const double v = toDouble();
    // Written as a negated test so that NaN, which fails every comparison, raises too; testing v <
    // min || v > max would let it through. The limits themselves are accepted.
    if (!(v >= min && v <= max))
        throw Exception("{} is out of range ({} to {}).", doubleText(v), doubleText(min),
                        doubleText(max));
    return v;
}
IString Parameter::getString() const
{
    return toString();
}
DVect2 Parameter::getVect2() const
{
    return toVect2();
}
DVect3 Parameter::getVect3() const
{
    return toVect3();
}
SymTensor Parameter::getTensor() const
{
    return toTensor();
}

QVariant Parameter::getQVariant() const
{
    // Lists and maps are converted in depth through getList and getMap, which come back here for
    // each element. Types without a case, tensors among them, go out as text, so fromVariant would
    // bring them back as strings.
    switch (type_) {
    case Type::Bool: return QVariant(b_);
    case Type::Int: return QVariant(static_cast<qlonglong>(i_));
    case Type::Double: return QVariant(d_);
    case Type::String: return QVariant(QString(s_));
    case Type::Vect2: return QVariant::fromValue(v2_);
    case Type::Vect3: return QVariant::fromValue(v3_);
    case Type::List: return QVariant(getList());
    case Type::Map: return QVariant(getMap());
    case Type::Reference: return deref(*this).getQVariant();
    default: return QVariant(QString(toString()));
    }
}

QVariantList Parameter::getList() const
{
    const List l = toList();
    QVariantList out;
    for (const Parameter& p : l)
        out.push_back(p.getQVariant());
    return out;
}

QVariantMap Parameter::getMap() const
{
    const Map m = toMap();
    QVariantMap out;
    // A variant map has text keys, so keys with equal texts share one entry, and the later value
    // stays.
    for (std::uint64_t i = 0; i < m.size(); ++i)
        out.insert(QString(m.keyAt(i).toString()), m.valueAt(i).getQVariant());
    return out;
}

double Parameter::safeToDouble(double min, double max) const
{
    double v = 0.0;
    if (type_ == Type::Int)
        v = static_cast<double>(i_);
    else if (type_ == Type::Double)
        v = d_;
    if (std::isnan(v))
        return v;
    return std::clamp(v, min, max);
}

// Gives the zero vector where convertToVect2 would raise. References are not followed, so they
// give zero as well; safeToVect3 and safeToTensor do not follow them either.
DVect2 Parameter::safeToVect2() const
{
    if (type_ == Type::Vect2)
        return v2_;
    if (getIsNumber()) {
        const double v = toDouble();
        return DVect2(v, v);
    }
    return DVect2(0.0, 0.0);
}

DVect3 Parameter::safeToVect3() const
{
    if (type_ == Type::Vect3)
        return v3_;
    if (getIsNumber()) {
        const double v = toDouble();
        return DVect3(v, v, v);
    }
    return DVect3(0.0, 0.0, 0.0);
}

SymTensor Parameter::safeToTensor() const
{
    if (type_ == Type::Tensor)
        return t_;
    if (getIsNumber())
        return SymTensor::isotropic(toDouble());
    return SymTensor();
}

namespace {

// A value from a variant: booleans, integers, doubles, texts, vectors, lists and maps; any
// other variant as its text.
Parameter fromVariant(const QVariant& v)
{
    switch (static_cast<int>(v.type())) {
    case QMetaType::Bool: return Parameter(v.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Long:
    case QMetaType::Short:
    case QMetaType::Char: return Parameter(static_cast<std::int64_t>(v.toLongLong()));
    case QMetaType::ULongLong: {
        const qulonglong u = v.toULongLong();
        // An unsigned value above the largest int64 does not fit the cast below, so it becomes a
        // double, rounded if need be.
        if (u > static_cast<qulonglong>(std::numeric_limits<std::int64_t>::max()))
            return Parameter(static_cast<double>(u));
        return Parameter(static_cast<std::int64_t>(u));
    }
    case QMetaType::Double:
    case QMetaType::Float: return Parameter(v.toDouble());
    case QMetaType::QVariantList: {
        List l;
        for (const QVariant& e : v.toList())
            l.append(fromVariant(e));
        return Parameter(l);
    }
    case QMetaType::QVariantMap: {
        Map m;
        const QVariantMap map = v.toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            m.set(Parameter(IString(it.key())), fromVariant(it.value()), true);
        return Parameter(m);
    }
    default: break;
    }
    // The userType test demands exactly this type, since canConvert alone may also accept a
    // variant that merely has a conversion to it. The vector types get their ids at run time and
    // so cannot be case labels above.
    if (v.canConvert<DVect3>() && v.userType() == qMetaTypeId<DVect3>())
        return Parameter(v.value<DVect3>());
    if (v.canConvert<DVect2>() && v.userType() == qMetaTypeId<DVect2>())
        return Parameter(v.value<DVect2>());
    return Parameter(IString(v.toString()));
}

} // namespace

void Parameter::copy(const IParameter& other)
{
    // Another Parameter is copied whole, whatever its type. The tests below serve other
    // implementations of IParameter and carry over only the kinds the interface can name; the rest
    // arrives as text.
    if (const Parameter* p = dynamic_cast<const Parameter*>(&other)) {
        *this = *p;
        return;
    }
    constexpr std::int64_t lo = std::numeric_limits<std::int64_t>::min();
    constexpr std::int64_t hi = std::numeric_limits<std::int64_t>::max();
    // The lowest double is written as -max(), because min() of a floating type is its smallest
    // positive normal number.
    constexpr double dlo = -std::numeric_limits<double>::max();
    constexpr double dhi = std::numeric_limits<double>::max();
    if (other.getIsBool())
        setBool(other.getBool());
    else if (other.getIsInt())
        setInt(other.getInt(lo, hi));
    else if (other.getIsDouble())
        setDouble(other.safeToDouble(dlo, dhi));
    else if (other.getIsVect2())
        setVect2(other.getVect2());
    else if (other.getIsVect3())
        setVect3(other.getVect3());
    else if (other.getIsTensor())
        setTensor(other.getTensor());
    else if (other.getIsList() || other.getIsMap())
        *this = fromVariant(other.getQVariant());
    else
        setString(other.getString());
}

// Tries the narrower types first, since "5" would also read as a double. "5" gives an integer,
// "5.5" a double, "(1,2)" a vector2, "(1,2,3)" a vector3, and "(1,x)" stays a string. Upper and
// lower case do not matter for true and false.
void Parameter::fromString(const IString& text)
{
    const IString t = text.trimmed();
    const IString lower = t.toLower();
    if (lower == "true" || lower == "false") {
        setBool(lower == "true");
        return;
    }
    bool ok = false;
    const long long i = t.toLongLong(&ok);
    if (ok) {
        setInt(i);
        return;
    }
    // A whole number that toLongLong refuses, such as one too long for 64 bits, gets its chance as
    // a double here.
    const double d = t.toDouble(&ok);
    if (ok) {
        setDouble(d);
        return;
    }
    if (t.startsWith("(") && t.endsWith(")")) {
        // Cuts off the two parentheses: "(1,2)" leaves "1,2" and so two parts. Any other count,
        // such as the six numbers of a tensor's text, ends as a string.
        const IStringList parts = t.mid(1, t.length() - 2).split(',');
        if (parts.size() == 2 || parts.size() == 3) {
            double c[3] = {0.0, 0.0, 0.0};
            bool all = true;
            // The loop must stop at the first part that is not a number; otherwise a later good
            // part would set all to true again.
            for (std::size_t k = 0; k < parts.size() && all; ++k)
                c[k] = parts[k].toDouble(&all);
            if (all) {
                if (parts.size() == 2)
                    setVect2(DVect2(c[0], c[1]));
                else
                    setVect3(DVect3(c[0], c[1], c[2]));
                return;
            }
        }
    }
    // The string keeps the text as it was given, including the outer blanks that the tests above
    // ignored.
    setString(text);
}

void Parameter::pullDouble(const ParameterValue& value)
{
    bool ok = false;
    const double d = value.toDouble(&ok);
    // Raised before setDouble, so a source that does not read as a number leaves the old value in
    // place.
    if (!ok)
        conversionException(build("{} (value)", IString(value.toString())),
                            nameFromType(Type::Double));
    setDouble(d);
}

void Parameter::pullString(const ParameterValue& value)
{
    setString(IString(value.toString()));
}

} // namespace tavi
