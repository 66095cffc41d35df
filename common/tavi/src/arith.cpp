// The runtime's arithmetic on scripting values (see arith.h for the rules).
#include "tavi/src/arith.h"

#include "tavi/src/main.h"

#include "base/src/baseexception.h"

#include <cstdint>
#include <limits>

namespace tavi::arith {

namespace {

// Applies one of four operators to two scripting values and returns a new value. The public
// operators all go through compute, which first follows references, then tries the type pairs in a
// fixed order: text joining, numbers, vectors, tensors, matrices. The first pair that fits returns
// its result, and a pair that fits none ends in fail. isInteger decides what counts as an integer
// for the whole chain, and integerOf and numberOf read a value only after such a test.
enum class Op { Plus, Minus, Mult, Div };

const char* opName(Op op)
{
    switch (op) {
    case Op::Plus: return "+";
    case Op::Minus: return "-";
    case Op::Mult: return "*";
    // Div is the default here, in combine and in the floating-point half of numbers, so a new Op
    // left out of these switches would act as a division.
    default: return "/";
    }
}

[[noreturn]] void fail(Op op, const Parameter& a, const Parameter& b)
{
    // compute passes the operands with references already followed, so the message names the types
    // of the targets, not of the references.
    throw Exception("Cannot apply {} to {} and {}.", opName(op), a.typeName(), b.typeName());
}

// Follows a chain of references to the first value that is not one. Nothing is copied: the result
// refers to p itself or to its final target, so it is valid only as long as that is.
const Parameter& value(const Parameter& p)
{
    if (p.is(ParameterType::Reference)) {
        const Parameter* t = p.asReference().target_;
        if (!t)
            throw Exception("Reference to no value.");
        return value(*t);
    }
    return p;
}

// Both operands must satisfy isNumber. Two integers stay exact, so 7 / 2 gives 3 and -7 / 2 gives
// -3; one double on either side makes it 3.5.
Parameter numbers(Op op, const Parameter& a, const Parameter& b)
{
    if (isInteger(a) && isInteger(b)) {
        const std::int64_t x = integerOf(a);
        const std::int64_t y = integerOf(b);
        std::int64_t r = 0;
        bool overflow = false;
        switch (op) {
        case Op::Plus: overflow = __builtin_add_overflow(x, y, &r); break;
        case Op::Minus: overflow = __builtin_sub_overflow(x, y, &r); break;
        case Op::Mult: overflow = __builtin_mul_overflow(x, y, &r); break;
        case Op::Div:
            if (y == 0)
                throw Exception("Division by zero.");
            // The lowest 64-bit integer divided by -1 has no 64-bit result, and C++ leaves that
            // division undefined, so it is detected before dividing. The zero test comes first for
            // the same reason.
            overflow = x == std::numeric_limits<std::int64_t>::min() && y == -1;
            if (!overflow)
                r = x / y;
            break;
        }
        if (overflow)
            throw Exception("Integer overflow.");
        return Parameter(r);
    }
    // At least one operand is a double here. Integers beyond 2^53 may be rounded by the
    // conversion, and a zero divisor no longer raises Exception.
    const double x = isInteger(a) ? static_cast<double>(integerOf(a)) : a.asDouble();
    const double y = isInteger(b) ? static_cast<double>(integerOf(b)) : b.asDouble();
    switch (op) {
    case Op::Plus: return Parameter(x + y);
    case Op::Minus: return Parameter(x - y);
    case Op::Mult: return Parameter(x * y);
    default: return Parameter(x / y);
    }
}


// The step for a single component of vectors, tensors and matrices. Always in floating point, so a
// zero divisor is not reported here.
double combine(Op op, double x, double y)
{
    switch (op) {
    case Op::Plus: return x + y;
    case Op::Minus: return x - y;
    case Op::Mult: return x * y;
    default: return x / y;
    }
}

template <typename V, unsigned N>
V combineVectors(Op op, const V& x, const V& y)
{
    V r = x;
    for (unsigned i = 0; i < N; ++i)
        r[i] = combine(op, x[i], y[i]);
    return r;
}

template <typename V, unsigned N>
V scaleVector(Op op, const V& x, double s)
{
    V r = x;
    for (unsigned i = 0; i < N; ++i)
        r[i] = combine(op, x[i], s);
    return r;
}

SymTensor combineTensors(Op op, const SymTensor& x, const SymTensor& y)
{
    SymTensor r;
    // Starting j at i visits each symmetric pair once: (0,1) is computed, (1,0) is not.
    for (unsigned i = 0; i < 3; ++i)
        for (unsigned j = i; j < 3; ++j)
            r(i, j) = combine(op, x(i, j), y(i, j));
    return r;
}

SymTensor scaleTensor(Op op, const SymTensor& x, double s)
{
    SymTensor r;
    for (unsigned i = 0; i < 3; ++i)
        for (unsigned j = i; j < 3; ++j)
            r(i, j) = combine(op, x(i, j), s);
    return r;
}

// m is taken by value, so it is overwritten in place and the caller's matrix stays as it was.
kelvor::Mat scaleMatrix(Op op, kelvor::Mat m, double s)
{
    for (std::size_t r = 0; r < m.rows(); ++r)
        for (std::size_t c = 0; c < m.cols(); ++c)
            m(r, c) = combine(op, m(r, c), s);
    return m;
}

Parameter compute(Op op, const Parameter& a0, const Parameter& b0)
{
    const Parameter& a = value(a0);
    const Parameter& b = value(b0);
    using T = ParameterType;
    // Tested before the number rules, so text with a number joins: "a" + 1 gives "a1". Text under
    // any other operator reaches fail.
    if (op == Op::Plus && (a.is(T::String) || b.is(T::String)))
        return Parameter(a.toString() + b.toString());
    // A boolean passes only while boolConvert() is true; otherwise it matches no later case either
    // and ends in fail.
    if (isNumber(a) && isNumber(b))
        return numbers(op, a, b);
    const bool scaling = op == Op::Mult || op == Op::Div;
    // Vectors.
    if (a.is(T::Vect2) && b.is(T::Vect2))
        return Parameter(combineVectors<DVect2, 2>(op, a.asVect2(), b.asVect2()));
    if (a.is(T::Vect3) && b.is(T::Vect3))
        return Parameter(combineVectors<DVect3, 3>(op, a.asVect3(), b.asVect3()));
    if (a.is(T::Vect2) && isNumber(b) && scaling)
        return Parameter(scaleVector<DVect2, 2>(op, a.asVect2(), numberOf(b)));
    if (a.is(T::Vect3) && isNumber(b) && scaling)
        return Parameter(scaleVector<DVect3, 3>(op, a.asVect3(), numberOf(b)));
    // The operands are swapped, which a product allows. Division is left out because scaleVector
    // would then compute vector / number instead of number / vector.
    if (isNumber(a) && b.is(T::Vect2) && op == Op::Mult)
        return Parameter(scaleVector<DVect2, 2>(op, b.asVect2(), numberOf(a)));
    if (isNumber(a) && b.is(T::Vect3) && op == Op::Mult)
        return Parameter(scaleVector<DVect3, 3>(op, b.asVect3(), numberOf(a)));
    // Tensors.
    if (a.is(T::Tensor) && b.is(T::Tensor) && !scaling)
        return Parameter(combineTensors(op, a.asTensor(), b.asTensor()));
    if (a.is(T::Tensor) && isNumber(b) && scaling)
        return Parameter(scaleTensor(op, a.asTensor(), numberOf(b)));
    if (isNumber(a) && b.is(T::Tensor) && op == Op::Mult)
        return Parameter(scaleTensor(op, b.asTensor(), numberOf(a)));
    // Matrices.
    if (a.is(T::Matrix) && b.is(T::Matrix)) {
        const kelvor::Mat x = a.asMatrix().toMat();
        const kelvor::Mat y = b.asMatrix().toMat();
        switch (op) {
        case Op::Plus: return Parameter(Matrix(x + y));
        case Op::Minus: return Parameter(Matrix(x - y));
        case Op::Mult: return Parameter(Matrix(x * y));
        // A matrix divided by a matrix leaves the switch, matches none of the cases below and
        // reaches fail.
        default: break;
        }
    }
    if (a.is(T::Matrix) && isNumber(b) && scaling)
        return Parameter(Matrix(scaleMatrix(op, a.asMatrix().toMat(), numberOf(b))));
    if (isNumber(a) && b.is(T::Matrix) && op == Op::Mult)
        return Parameter(Matrix(scaleMatrix(op, b.asMatrix().toMat(), numberOf(a))));
    fail(op, a, b);
}

} // namespace

bool isInteger(const Parameter& p) noexcept
{
    return p.is(ParameterType::Int) || (p.is(ParameterType::Bool) && boolConvert());
}

bool isNumber(const Parameter& p) noexcept
{
    return isInteger(p) || p.is(ParameterType::Double);
}

// Does not ask boolConvert() again, so the caller must have tested the type first. A double loses
// its fraction: 2.9 gives 2 and -2.9 gives -2.
std::int64_t integerOf(const Parameter& p) noexcept
{
    if (p.is(ParameterType::Int))
        return p.asInt();
    if (p.is(ParameterType::Bool))
        return p.asBool() ? 1 : 0;
    return static_cast<std::int64_t>(p.asDouble());
}

double numberOf(const Parameter& p) noexcept
{
    return p.is(ParameterType::Double) ? p.asDouble() : static_cast<double>(integerOf(p));
}

Parameter plus(const Parameter& a, const Parameter& b)
{
    return compute(Op::Plus, a, b);
}
Parameter minus(const Parameter& a, const Parameter& b)
{
    return compute(Op::Minus, a, b);
}
Parameter mult(const Parameter& a, const Parameter& b)
{
    return compute(Op::Mult, a, b);
}
Parameter div(const Parameter& a, const Parameter& b)
{
    return compute(Op::Div, a, b);
}

Parameter apply(SetArgumentStore::Operator op, const Parameter& a, const Parameter& b)
{
    switch (op) {
    case SetArgumentStore::Operator::Plus: return plus(a, b);
    case SetArgumentStore::Operator::Minus: return minus(a, b);
    case SetArgumentStore::Operator::Mult: return mult(a, b);
    case SetArgumentStore::Operator::Div: return div(a, b);
    // b is returned as given and a is not looked at. Unlike the operators, this does not follow a
    // reference in b.
    default: return b;
    }
}

} // namespace tavi::arith
