// Operations of the tavi language on values (see value.h and docs/tavi.md, "Values and
// operations").
#include "tavi/lang/value.h"

#include "tavi/src/arith.h"
#include "tavi/src/components.h"
#include "tavi/src/globalruntime.h"
#include "tavi/src/main.h"

#include "base/src/baseexception.h"
#include "base/src/build.h"

#include <cmath>
#include <limits>

namespace tavi::value {

namespace {

using T = ParameterType;
using code::OpCode;

// Carries out the language's operations on values and reports unsuitable operands by throwing.
// References are followed with deref, so that an operand acts as its target. Reads locate the
// element in place through element and memberOf and copy it at the very end, with assignFrom
// guarding against a source that lies inside the destination. Writes go through PathWriter, which
// recurses one path level at a time; containers are changed in place, while vector and tensor
// components are copied out, changed and stored back as the recursion returns.
const char* opText(OpCode op)
{
    switch (op) {
    case OpCode::ADD:
        return "+";
    case OpCode::SUB:
        return "-";
    case OpCode::MUL:
        return "*";
    case OpCode::DIV:
        return "/";
    case OpCode::MOD:
        return "%";
    default:
        return "^";
    }
}

using arith::isInteger;
using arith::isNumber;
using arith::numberOf;
constexpr auto intOf = arith::integerOf;

// Copies src into dst, src possibly being part of what dst holds.
void assignFrom(Parameter& dst, const Parameter& src)
{
    // Overwriting dst could release the very list or structure that src lives in, as when a
    // variable is assigned one of its own elements. The copy in tmp keeps the value alive until
    // dst takes it; when neither side holds data there is nothing to release.
    if (!holdsData(dst) && !holdsData(src)) {
        dst = src;
        return;
    }
    Parameter tmp(src);
    dst = std::move(tmp);
}

// An index value as an integer: an integer, or a float with an integral value.
std::int64_t indexOf(const Parameter& i)
{
    const Parameter& v = deref(i);
    if (v.is(T::Int))
        return v.asInt();
    if (v.is(T::Double)) {
        // 3.0 is taken as 3, while 2.5 is refused. The bound 9.0e18 lies below 2^63, so the cast
        // cannot overflow; NaN fails the first test and infinity the second.
        const double d = v.asDouble();
        if (std::trunc(d) == d && std::fabs(d) < 9.0e18)
            return static_cast<std::int64_t>(d);
    }
    throw Exception("An index must be an integer, not {}.", withArticle(v, false));
}

[[noreturn]] void indexCount(const Parameter& v, int n)
{
    throw Exception("{} cannot take {} indices.", withArticle(v, true), n);
}

// Turns a script index, counted from 1, into a zero-based one. With n = 3, index 3 gives 2, while
// 0 and 4 go to indexOutOfRange; with n = 0 no index is accepted.
std::uint64_t checkedIndex(const Parameter& i, std::uint64_t n, const char* what)
{
    const std::int64_t k = indexOf(i);
    if (k < 1 || static_cast<std::uint64_t>(k) > n)
        indexOutOfRange(k, n, what);
    return static_cast<std::uint64_t>(k - 1);
}

// The position of a structure member, remembered per structure type in m.
std::uint64_t memberIndex(const Struct& s, const code::Member& m)
{
    const StructureType* type = s.type();
    // m remembers a single type, so a member expression that meets two structure types in turn
    // searches by name again at each change. The null test keeps a structure without a type from
    // matching a type_ that is null as well.
    if (type && m.type_.load(std::memory_order_acquire) == type)
        return static_cast<std::uint64_t>(m.index_.load(std::memory_order_relaxed));
    const std::int64_t i = s.find(IString(m.name_));
    if (i < 0)
        throw Exception("The structure {} has no member {}.", type ? type->name_ : IString(),
                        m.name_);
    m.index_.store(i, std::memory_order_relaxed);
    m.type_.store(type, std::memory_order_release);
    return static_cast<std::uint64_t>(i);
}

[[noreturn]] void noMember(const Parameter& v, const code::Member& m)
{
    throw Exception("{} has no member {}.", withArticle(v, true), m.name_);
}

// The component that an index (or row and column) selects in a tensor.
void tensorIndex(const Parameter& v, const Parameter* idx, int n, unsigned* r, unsigned* c)
{
    if (n == 1) {
        // One index runs from 1 to 6 in the order of tensorComponents; two are a row and a column
        // from 1 to 3.
        const Component& k = tensorComponents[checkedIndex(idx[0], 6, "tensor")];
        *r = k.row_;
        *c = k.col_;
    } else if (n == 2) {
        *r = unsigned(checkedIndex(idx[0], 3, "tensor row"));
        *c = unsigned(checkedIndex(idx[1], 3, "tensor column"));
    } else {
        indexCount(v, n);
    }
}

// The element of v at the indices, without copying it: a reference into v, or (for a
// component of a vector, tensor or matrix) into tmp.
const Parameter& element(const Parameter& whole, const Parameter* idx, int n, Parameter& tmp)
{
    const Parameter& v = deref(whole);
    switch (v.type()) {
    case T::List: {
        if (n != 1)
            indexCount(v, n);
        const List& l = v.asList();
        return l[checkedIndex(idx[0], l.size(), "list")];
    }
    case T::Map: {
        if (n != 1)
            indexCount(v, n);
        // The key itself may be a reference, hence the deref. Reading a key that is absent is an
        // error and adds nothing to the map.
        const Parameter* e = v.asMap().find(deref(idx[0]));
        if (!e)
            throw Exception("The map has no key {}.", deref(idx[0]).toString());
        return *e;
    }
    case T::Array: {
        const Array& a = v.asArray();
        if (static_cast<std::uint64_t>(n) != a.rank())
            indexCount(v, n);
        ArrayIndex index;
        for (int k = 0; k < n; ++k)
            index.push_back(checkedIndex(idx[k], a.dim(std::uint64_t(k)), "array dimension"));
        return a.get(index);
    }
    case T::Memory: {
        if (n != 1)
            indexCount(v, n);
        const Memory& m = v.asMemory();
        const std::int64_t k = indexOf(idx[0]);
        // The block may start part-way into its storage: with size() 10 and offset() 4, indices 1
        // to 6 are valid, since 6 + 4 = 10 and 7 + 4 exceeds it. k < 1 is tested first because the
        // unsigned sum would wrap: -1 + 4 gives 3 and would pass.
        if (k < 1 || std::uint64_t(k) + m.offset() > m.size())
            indexOutOfRange(k, m.size() - m.offset(), "memory block");
        return m.get(std::uint64_t(k - 1));
    }
    case T::Struct: {
        if (n != 1)
            indexCount(v, n);
        const Struct& s = v.asStruct();
        const Parameter& i = deref(idx[0]);
        if (i.is(T::String)) {
            const std::int64_t k = s.find(i.asString());
            if (k < 0)
                throw Exception("The structure has no member {}.", i.asString());
            return s.member(std::uint64_t(k));
        }
        return s.member(checkedIndex(i, s.size(), "structure"));
    }
    case T::Vect2:
        if (n != 1)
            indexCount(v, n);
        // A vector holds bare numbers, not Parameters, so there is nothing to refer to and the
        // component is put in tmp.
        tmp.setDouble(v.asVect2()[unsigned(checkedIndex(idx[0], 2, "vector"))]);
        return tmp;
    case T::Vect3:
        if (n != 1)
            indexCount(v, n);
        tmp.setDouble(v.asVect3()[unsigned(checkedIndex(idx[0], 3, "vector"))]);
        return tmp;
    case T::Tensor: {
        unsigned r = 0, c = 0;
        tensorIndex(v, idx, n, &r, &c);
        tmp.setDouble(v.asTensor()(r, c));
        return tmp;
    }
    case T::Matrix: {
        if (n != 2)
            indexCount(v, n);
        const Matrix& m = v.asMatrix();
        const std::uint64_t r = checkedIndex(idx[0], m.rows(), "matrix row");
        const std::uint64_t c = checkedIndex(idx[1], m.cols(), "matrix column");
        tmp.setDouble(m.at(r, c));
        return tmp;
    }
    default:
        throw Exception("{} cannot be indexed.", withArticle(v, true));
    }
}

const Parameter& memberOf(const Parameter& whole, const code::Member& m, Parameter& tmp)
{
    const Parameter& v = deref(whole);
    switch (v.type()) {
    case T::Struct:
        return v.asStruct().member(memberIndex(v.asStruct(), m));
    case T::Vect2:
        // vector_ is the zero-based component that the name stands for, negative if it stands for
        // none. Number 2 is a component of a Vect3 but not of a Vect2.
        if (m.vector_ < 0 || m.vector_ > 1)
            noMember(v, m);
        tmp.setDouble(v.asVect2()[unsigned(m.vector_)]);
        return tmp;
    case T::Vect3:
        if (m.vector_ < 0)
            noMember(v, m);
        tmp.setDouble(v.asVect3()[unsigned(m.vector_)]);
        return tmp;
    case T::Tensor:
        if (m.tensor_ < 0)
            noMember(v, m);
        tmp.setDouble(
            v.asTensor()(tensorComponents[m.tensor_].row_, tensorComponents[m.tensor_].col_));
        return tmp;
    default:
        noMember(v, m);
    }
}

Parameter& derefForSet(Parameter& v)
{
    // Follows a chain of references to its last target, so that an assignment changes the value
    // referred to and leaves the reference itself in place.
    if (!v.is(T::Reference))
        return v;
    Parameter* t = v.asReference().target_;
    if (!t)
        throw Exception("Reference to no value.");
    return derefForSet(*t);
}

double componentValue(const Parameter& c)
{
    const Parameter& v = deref(c);
    if (!isNumber(v))
        throw Exception("A component takes a number, not {}.", withArticle(v, false));
    return numberOf(v);
}

// AssignOperator::None would come out as DIV here, so finish() must deal with plain assignment
// before it calls this.
OpCode opOf(code::AssignOperator op)
{
    switch (op) {
    case code::AssignOperator::Plus:
        return OpCode::ADD;
    case code::AssignOperator::Minus:
        return OpCode::SUB;
    case code::AssignOperator::Mult:
        return OpCode::MUL;
    default:
        return OpCode::DIV;
    }
}

// Lives for one assignment and only refers to its inputs. regs_ holds the index values that the
// levels point into, and v_ is the value to store; p_.op_ says whether v_ replaces the old value
// or is combined with it.
struct PathWriter {
    const code::Path& p_;
    const code::Proto& proto_;
    const Parameter* regs_;
    const Parameter& v_;

    void finish(Parameter& target) const
    {
        if (p_.op_ == code::AssignOperator::None)
            assignFrom(target, v_);
        else
            arith(opOf(p_.op_), target, target, v_);
    }

    // Applies levels from `level` on to the whole value `whole`.
    void apply(Parameter& whole, std::size_t level) const
    {
        // Done at every level, so a path can run through references stored inside lists, maps or
        // structures. An empty path ends here at once and writes the whole value.
        Parameter& target = derefForSet(whole);
        if (level == p_.levels_.size()) {
            finish(target);
            return;
        }
        const code::PathLevel& L = p_.levels_[level];
        const bool last = level + 1 == p_.levels_.size();
        if (L.isMember_) {
            const code::Member& m = proto_.members_[std::size_t(L.member_)];
            member(target, m, level);
            return;
        }
        // The indices of a level lie side by side: first_ = 4 and count_ = 2 mean regs_[4] and
        // regs_[5].
        const Parameter* idx = regs_ + L.first_;
        const int n = L.count_;
        switch (target.type()) {
        case T::List: {
            if (n != 1)
                indexCount(target, n);
            // Only the type of the index is checked here; its range is left to
            // listElementForWrite, which is also told whether this is the final level.
            apply(listElementForWrite(target.asList(), indexOf(idx[0]), last), level + 1);
            return;
        }
        case T::Map: {
            if (n != 1)
                indexCount(target, n);
            apply(target.asMap().getForSet(deref(idx[0])), level + 1);
            return;
        }
        case T::Array: {
            // a is a copy of the Array, so the write relies on copies sharing their elements to
            // reach the target; equal() rests on the same sharing when it compares data pointers.
            Array a = target.asArray();
            if (static_cast<std::uint64_t>(n) != a.rank())
                indexCount(target, n);
            ArrayIndex index;
            for (int k = 0; k < n; ++k)
                index.push_back(checkedIndex(idx[k], a.dim(std::uint64_t(k)), "array dimension"));
            apply(a.getForSet(index), level + 1);
            return;
        }
        case T::Memory: {
            if (n != 1)
                indexCount(target, n);
            Memory& m = target.asMemory();
            const std::int64_t k = indexOf(idx[0]);
            if (k < 1 || std::uint64_t(k) + m.offset() > m.size())
                indexOutOfRange(k, m.size() - m.offset(), "memory block");
            apply(m.getForSet(std::uint64_t(k - 1)), level + 1);
            return;
        }
        case T::Struct: {
            if (n != 1)
                indexCount(target, n);
            Struct& s = target.asStruct();
            const Parameter& i = deref(idx[0]);
            std::uint64_t k = 0;
            if (i.is(T::String)) {
                const std::int64_t f = s.find(i.asString());
                if (f < 0)
                    throw Exception("The structure has no member {}.", i.asString());
                k = std::uint64_t(f);
            } else {
                k = checkedIndex(i, s.size(), "structure");
            }
            apply(s.memberForSet(k), level + 1);
            return;
        }
        case T::Vect2: {
            if (n != 1)
                indexCount(target, n);
            const unsigned k = unsigned(checkedIndex(idx[0], 2, "vector"));
            // Adding 1 to component 2 of (1, 2): k is 1, c starts as 2, the remaining path makes
            // it 3, and the vector is stored back as (1, 3). A further index level fails in
            // apply(), since c is a plain number.
            Parameter c(target.asVect2()[k]);
            apply(c, level + 1);
            DVect2 vec = target.asVect2();
            // componentValue throws for anything but a number before setVect2 runs, so a refused
            // value leaves the vector as it was.
            vec[k] = componentValue(c);
            target.setVect2(vec);
            return;
        }
        case T::Vect3: {
            if (n != 1)
                indexCount(target, n);
            const unsigned k = unsigned(checkedIndex(idx[0], 3, "vector"));
            Parameter c(target.asVect3()[k]);
            apply(c, level + 1);
            DVect3 vec = target.asVect3();
            vec[k] = componentValue(c);
            target.setVect3(vec);
            return;
        }
        case T::Tensor: {
            unsigned r = 0, c = 0;
            tensorIndex(target, idx, n, &r, &c);
            Parameter comp(target.asTensor()(r, c));
            apply(comp, level + 1);
            SymTensor t = target.asTensor();
            t(r, c) = componentValue(comp);
            target.setTensor(t);
            return;
        }
        case T::Matrix: {
            if (n != 2)
                indexCount(target, n);
            Matrix& m = target.asMatrix();
            const std::uint64_t r = checkedIndex(idx[0], m.rows(), "matrix row");
            const std::uint64_t c = checkedIndex(idx[1], m.cols(), "matrix column");
            Parameter comp(m.at(r, c));
            apply(comp, level + 1);
            m.set(r, c, componentValue(comp));
            return;
        }
        default:
            throw Exception("{} cannot be indexed.", withArticle(target, true));
        }
    }

    void member(Parameter& target, const code::Member& m, std::size_t level) const
    {
        switch (target.type()) {
        case T::Struct: {
            Struct& s = target.asStruct();
            apply(s.memberForSet(memberIndex(s, m)), level + 1);
            return;
        }
        case T::Vect2: {
            if (m.vector_ < 0 || m.vector_ > 1)
                noMember(target, m);
            Parameter c(target.asVect2()[unsigned(m.vector_)]);
            apply(c, level + 1);
            DVect2 vec = target.asVect2();
            vec[unsigned(m.vector_)] = componentValue(c);
            target.setVect2(vec);
            return;
        }
        case T::Vect3: {
            if (m.vector_ < 0)
                noMember(target, m);
            Parameter c(target.asVect3()[unsigned(m.vector_)]);
            apply(c, level + 1);
            DVect3 vec = target.asVect3();
            vec[unsigned(m.vector_)] = componentValue(c);
            target.setVect3(vec);
            return;
        }
        case T::Tensor: {
            if (m.tensor_ < 0)
                noMember(target, m);
            const unsigned r = tensorComponents[m.tensor_].row_;
            const unsigned c = tensorComponents[m.tensor_].col_;
            Parameter comp(target.asTensor()(r, c));
            apply(comp, level + 1);
            SymTensor t = target.asTensor();
            t(r, c) = componentValue(comp);
            target.setTensor(t);
            return;
        }
        default:
            noMember(target, m);
        }
    }
};

bool equalLists(const List& a, const List& b)
{
    if (a.size() != b.size())
        return false;
    // Shared data means the same elements, so the walk is skipped. A list that holds NaN thereby
    // equals its own copy, though NaN compares unequal to itself element by element.
    if (a.sharesData(b))
        return true;
    for (std::uint64_t i = 0; i < a.size(); ++i)
        if (!equal(a[i], b[i]))
            return false;
    return true;
}

bool equalMaps(const Map& a, const Map& b)
{
    if (a.size() != b.size())
        return false;
    // Entries are compared by position, which relies on two maps with the same keys listing them
    // in the same order.
    for (std::uint64_t i = 0; i < a.size(); ++i)
        if (!equal(a.keyAt(i), b.keyAt(i)) || !equal(a.valueAt(i), b.valueAt(i)))
            return false;
    return true;
}

[[noreturn]] void cannotCompare(const Parameter& a, const Parameter& b)
{
    throw Exception("Cannot compare {} with {}.", withArticle(a, false), withArticle(b, false));
}

// Integer power, or false when the exponent is negative or the result overflows.
bool intPower(std::int64_t x, std::int64_t y, std::int64_t* r)
{
    if (y < 0)
        return false;
    // Squares base once per binary digit of y. For 3 to the 5, the first round gives result 3 and
    // base 9, the second base 81, the third result 243.
    std::int64_t result = 1;
    std::int64_t base = x;
    while (y > 0) {
        if (y & 1)
            if (__builtin_mul_overflow(result, base, &result))
                return false;
        y >>= 1;
        // The last squaring is left out because its result would go unused and its overflow would
        // reject a valid power: 10^10 to the 1 fits, 10^20 does not.
        if (y > 0 && __builtin_mul_overflow(base, base, &base))
            return false;
    }
    *r = result;
    return true;
}

} // namespace

IString withArticle(const Parameter& v, bool capital)
{
    const IString name = v.typeName();
    const char c = name.empty() ? 'x' : name[0];
    const bool vowel = c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u';
    return IString(vowel ? (capital ? "An " : "an ") : (capital ? "A " : "a ")) + name;
}

const Parameter& deref(const Parameter& v)
{
    if (!v.is(T::Reference))
        return v;
    const Parameter* t = v.asReference().target_;
    if (!t)
        throw Exception("Reference to no value.");
    return deref(*t);
}

bool truth(const Parameter& value)
{
    const Parameter& v = deref(value);
    switch (v.type()) {
    case T::Bool:
        return v.asBool();
    case T::Int:
        return v.asInt() != 0;
    case T::Double:
        // NaN is not equal to 0.0 and so counts as true.
        return v.asDouble() != 0.0;
    default:
        throw Exception("{} cannot be used as a condition.", withArticle(v, true));
    }
}

void arith(OpCode op, Parameter& dst, const Parameter& aa, const Parameter& bb)
{
    const Parameter& a = deref(aa);
    const Parameter& b = deref(bb);
    if (op == OpCode::MOD || op == OpCode::POW) {
        if (!isNumber(a) || !isNumber(b))
            throw Exception("Cannot apply {} to {} and {}.", opText(op), a.typeName(),
                            b.typeName());
        if (isInteger(a) && isInteger(b)) {
            const std::int64_t x = intOf(a), y = intOf(b);
            if (op == OpCode::MOD) {
                if (y == 0)
                    throw Exception("Division by zero.");
                // The smallest integer % -1 is undefined in C++, because its quotient overflows,
                // although the remainder is 0 for any x. The sign follows the dividend: -7 % 3 is
                // -1.
                dst.setInt(y == -1 ? 0 : x % y);
                return;
            }
            std::int64_t r = 0;
            // A negative exponent or an overflow falls through to std::pow, so 2 to the -1 gives
            // 0.5 and 2 to the 64 a float.
            if (intPower(x, y, &r)) {
                dst.setInt(r);
                return;
            }
        }
        const double x = numberOf(a), y = numberOf(b);
        dst.setDouble(op == OpCode::MOD ? std::fmod(x, y) : std::pow(x, y));
        return;
    }
    // dst may be the same object as aa or bb, as it is when finish() calls this, so the result is
    // built apart and moved in last.
    Parameter r;
    switch (op) {
    case OpCode::ADD:
        r = tavi::arith::plus(a, b);
        break;
    case OpCode::SUB:
        r = tavi::arith::minus(a, b);
        break;
    case OpCode::MUL:
        r = tavi::arith::mult(a, b);
        break;
    default:
        r = tavi::arith::div(a, b);
        break;
    }
    dst = std::move(r);
}

void negate(Parameter& dst, const Parameter& aa)
{
    const Parameter& a = deref(aa);
    switch (a.type()) {
    case T::Int:
        // The smallest 64-bit integer has no positive counterpart; unlike an overflowing power it
        // does not turn into a float.
        if (a.asInt() == std::numeric_limits<std::int64_t>::min())
            throw Exception("Integer overflow.");
        dst.setInt(-a.asInt());
        return;
    case T::Double:
        dst.setDouble(-a.asDouble());
        return;
    case T::Vect2:
        dst.setVect2(a.asVect2() * -1.0);
        return;
    case T::Vect3:
        dst.setVect3(a.asVect3() * -1.0);
        return;
    case T::Tensor: {
        SymTensor t = a.asTensor();
        for (const Component& k : tensorComponents)
            t(k.row_, k.col_) = -t(k.row_, k.col_);
        dst.setTensor(t);
        return;
    }
    case T::Matrix: {
        Parameter r = tavi::arith::mult(a, Parameter(-1.0));
        dst = std::move(r);
        return;
    }
    default:
        throw Exception("Cannot negate {}.", withArticle(a, false));
    }
}

void appendText(Parameter& s, const Parameter& b)
{
    // The string is this value's own: it is changed in place (std::string's growth is
    // amortised). append, not IString's operator+= (which returns a copy of the whole text).
    IString& text = const_cast<IString&>(s.asString());
    const Parameter& v = deref(b);
    if (v.is(T::String)) {
        text.append(v.asString());
    } else if (v.is(T::Int)) {
        char digits[24];
        text.append(digits, integerText(v.asInt(), digits));
    } else {
        text.append(v.toString());
    }
}

void concatText(Parameter& dst, const Parameter& a, const Parameter& b)
{
    const IString& x = a.asString();
    const IString& y = b.asString();
    // If dst were b, assign(x) would wipe out y before it is appended: "ab" and "cd" would give
    // "abab". Such a call builds the text apart instead.
    if (dst.is(T::String) && &dst != &a && &dst != &b) {
        // The destination's own buffer is reused.
        IString& text = const_cast<IString&>(dst.asString());
        text.reserve(x.size() + y.size());
        text.assign(x).append(y);
        return;
    }
    IString text;
    text.reserve(x.size() + y.size());
    text.append(x).append(y);
    dst = std::move(text);
}

namespace {

// Values nested deeper than this (lists in lists ...) are not compared, so that no value can
// exhaust the C++ stack.
constexpr int maxCompareDepth = 10000;
// Counts the calls of equal() in progress on this thread; each thread has its own stack to
// protect.
thread_local int compareDepth = 0;

struct CompareDepth {
    CompareDepth()
    {
        if (++compareDepth > maxCompareDepth) {
            // A throwing constructor gets no destructor call, so this level would otherwise stay
            // counted. Zero also suits the outer guards, which find nothing to take off while the
            // exception unwinds them.
            compareDepth = 0;
            throw Exception("The values are nested too deeply to compare.");
        }
    }
    ~CompareDepth()
    {
        if (compareDepth > 0)
            --compareDepth;
    }
};

} // namespace

bool equal(const Parameter& aa, const Parameter& bb)
{
    // The guard needs a name to live until the return; equal() calls itself for elements, so
    // nesting adds up.
    const CompareDepth depth;
    const Parameter& a = deref(aa);
    const Parameter& b = deref(bb);
    // Two integers are compared as such, since beyond 2^53 different ones can become the same
    // double. Mixed numbers are compared as floats, so 1 equals 1.0.
    if (a.is(T::Int) && b.is(T::Int))
        return a.asInt() == b.asInt();
    if ((a.is(T::Int) || a.is(T::Double)) && (b.is(T::Int) || b.is(T::Double)))
        return numberOf(a) == numberOf(b);
    // Unlike in less(), different types are an answer, not an error.
    if (a.type() != b.type())
        return false;
    switch (a.type()) {
    case T::Bool:
        return a.asBool() == b.asBool();
    case T::String:
        return a.asString() == b.asString();
    case T::Vect2:
        return a.asVect2() == b.asVect2();
    case T::Vect3:
        return a.asVect3() == b.asVect3();
    case T::Tensor: {
        for (const Component& k : tensorComponents)
            if (a.asTensor()(k.row_, k.col_) != b.asTensor()(k.row_, k.col_))
                return false;
        return true;
    }
    case T::List:
        return equalLists(a.asList(), b.asList());
    case T::Map:
        return equalMaps(a.asMap(), b.asMap());
    case T::Struct: {
        const Struct& x = a.asStruct();
        const Struct& y = b.asStruct();
        if (x.type() != y.type() || x.size() != y.size())
            return false;
        for (std::uint64_t i = 0; i < x.size(); ++i)
            if (!equal(x.member(i), y.member(i)))
                return false;
        return true;
    }
    case T::Pointer:
        return a.asPointer().get() == b.asPointer().get();
    case T::Index:
        return a.asIndex().index_ == b.asIndex().index_ && a.asIndex().type_ == b.asIndex().type_;
    case T::Array:
        // Arrays and memory blocks are compared by identity: two separate arrays with the same
        // content are not equal, while two such lists are.
        return a.asArray().d.data() == b.asArray().d.data();
    case T::Memory:
        return a.asMemory().d.data() == b.asMemory().d.data() &&
               a.asMemory().offset() == b.asMemory().offset();
    case T::Matrix: {
        const Matrix& x = a.asMatrix();
        const Matrix& y = b.asMatrix();
        if (x.rows() != y.rows() || x.cols() != y.cols())
            return false;
        for (std::uint64_t r = 0; r < x.rows(); ++r)
            for (std::uint64_t c = 0; c < x.cols(); ++c)
                if (x.at(r, c) != y.at(r, c))
                    return false;
        return true;
    }
    // Other types give false, even for a value compared with itself.
    default:
        return false;
    }
}

bool less(const Parameter& aa, const Parameter& bb)
{
    const Parameter& a = deref(aa);
    const Parameter& b = deref(bb);
    if (a.is(T::Int) && b.is(T::Int))
        return a.asInt() < b.asInt();
    if ((a.is(T::Int) || a.is(T::Double)) && (b.is(T::Int) || b.is(T::Double)))
        return numberOf(a) < numberOf(b);
    if (a.is(T::String) && b.is(T::String))
        return a.asString() < b.asString();
    // Throws, so no return is needed. Booleans end here too, even two of them.
    cannotCompare(a, b);
}

// Written out instead of using !less(b, a), which would give true for NaN where <= gives false.
bool lessEqual(const Parameter& aa, const Parameter& bb)
{
    const Parameter& a = deref(aa);
    const Parameter& b = deref(bb);
    if (a.is(T::Int) && b.is(T::Int))
        return a.asInt() <= b.asInt();
    if ((a.is(T::Int) || a.is(T::Double)) && (b.is(T::Int) || b.is(T::Double)))
        return numberOf(a) <= numberOf(b);
    if (a.is(T::String) && b.is(T::String))
        return a.asString() <= b.asString();
    cannotCompare(a, b);
}

void getIndex(Parameter& dst, const Parameter& v, const Parameter* idx, int n)
{
    // e may refer to tmp or into v, so it is copied to dst before tmp goes away; dst may be v
    // itself.
    Parameter tmp;
    const Parameter& e = element(v, idx, n, tmp);
    assignFrom(dst, e);
}

void getMember(Parameter& dst, const Parameter& v, const code::Member& m)
{
    Parameter tmp;
    const Parameter& e = memberOf(v, m, tmp);
    assignFrom(dst, e);
}

void readPath(Parameter& dst, const Parameter& base, const code::Path& p, const code::Proto& proto,
              const Parameter* regs)
{
    // Components come out as new values; every other level is a reference into its whole.
    Parameter tmp[2];
    // The two buffers alternate, because a level may still be reading from the one that the level
    // before it filled.
    int which = 0;
    const Parameter* cur = &base;
    for (const code::PathLevel& L : p.levels_) {
        Parameter& t = tmp[which];
        which ^= 1;
        if (L.isMember_)
            cur = &memberOf(*cur, proto.members_[std::size_t(L.member_)], t);
        else
            cur = &element(*cur, regs + L.first_, L.count_, t);
    }
    // An element that is a reference is followed here, so dst gets the value and not the
    // reference.
    assignFrom(dst, deref(*cur));
}

void assignPath(Parameter& base, const code::Path& p, const code::Proto& proto,
                const Parameter* regs, const Parameter& v)
{
    PathWriter{p, proto, regs, v}.apply(base, 0);
}

void setIndex(Parameter& target, const Parameter& idx, const Parameter& v)
{
    static const code::Path p = [] {
        code::Path one;
        // One index level, whose index is the first and only register; passing &idx as regs makes
        // idx that register. The path is built once and only read afterwards.
        one.levels_.push_back(code::PathLevel{false, 0, 1, 0});
        return one;
    }();
    static const code::Proto none;
    PathWriter{p, none, &idx, v}.apply(target, 0);
}

std::int64_t size(const Parameter& value)
{
    const Parameter& v = deref(value);
    switch (v.type()) {
    case T::List:
        return std::int64_t(v.asList().size());
    case T::Map:
        return std::int64_t(v.asMap().size());
    case T::Struct:
        return std::int64_t(v.asStruct().size());
    case T::String:
        return std::int64_t(v.asString().size());
    case T::Memory:
        // Only what lies beyond the offset counts, the same range that element() accepts.
        return std::int64_t(v.asMemory().size() - v.asMemory().offset());
    case T::Array: {
        const Array& a = v.asArray();
        // Must come before the product, which starts at 1. An array of 2 by 3 by 4 has size 24.
        if (!a.exists())
            return 0;
        std::int64_t n = 1;
        for (std::uint64_t k = 0; k < a.rank(); ++k)
            n *= std::int64_t(a.dim(k));
        return n;
    }
    case T::Matrix:
        return std::int64_t(v.asMatrix().rows() * v.asMatrix().cols());
    default:
        throw Exception("{} has no size.", withArticle(v, true));
    }
}

} // namespace tavi::value
