// The built-in functions of the tavi language.
#include "tavi/lang/builtins.h"

#include "tavi/lang/value.h"
#include "tavi/lang/vm.h"

#include "tavi/src/globalruntime.h"
#include "tavi/src/main.h"

#include "base/src/baseexception.h"

#include <cmath>
#include <limits>

namespace tavi::builtin {

namespace {

using T = ParameterType;

// The position counts from 1, so callers with an index pass i + 1. The given value is dereferenced
// first, so the message names the type of the value and not of a reference to it.
[[noreturn]] void badArgument(const char* name, int position, const char* wanted,
                              const Parameter& given)
{
    throw Exception("Argument {} of {} must be {}, not {}.", position, name, wanted,
                    value::withArticle(value::deref(given), false));
}

// Integers are widened to double, which rounds those beyond 2^53 that have no exact double.
// Booleans and strings are refused.
double number(const char* name, const Parameter* args, int i)
{
    const Parameter& v = value::deref(args[i]);
    if (v.is(T::Int))
        return double(v.asInt());
    if (v.is(T::Double))
        return v.asDouble();
    badArgument(name, i + 1, "a number", v);
}

// Reads a size or dimension; both 0 and max are accepted, so callers that cannot use 0 test for it
// themselves.
std::int64_t count(const char* name, const Parameter* args, int i, std::int64_t max)
{
    const Parameter& v = value::deref(args[i]);
    if (!v.is(T::Int))
        badArgument(name, i + 1, "an integer", v);
    if (v.asInt() < 0 || v.asInt() > max)
        throw Exception("Argument {} of {} is out of range: {} (from 0 to {}).", i + 1, name,
                        v.asInt(), max);
    return v.asInt();
}

void sizeOf(const Parameter* args, int, Parameter& r)
{
    r.setInt(value::size(args[0]));
}

void typeOf(const Parameter* args, int, Parameter& r)
{
    r.setString(value::deref(args[0]).typeName());
}

void toText(const Parameter* args, int, Parameter& r)
{
    const Parameter& v = value::deref(args[0]);
    if (v.is(T::Int)) { // the common case, made without a temporary text
        // The longest 64-bit integer, -9223372036854775808, has 20 characters and fits.
        char digits[24];
        r.setString(IString(digits, value::integerText(v.asInt(), digits)));
        return;
    }
    r.setString(v.toString());
}

void toFloat(const Parameter* args, int, Parameter& r)
{
    const Parameter& v = value::deref(args[0]);
    if (v.is(T::String)) {
        bool ok = false;
        // Spaces around the number are dropped, but the rest must be a number as a whole: " 2.5 "
        // gives 2.5 and "2.5x" raises.
        const double d = QString::fromStdString(v.asString()).trimmed().toDouble(&ok);
        if (!ok)
            throw Exception("float cannot read \"{}\" as a number.", v.asString());
        r.setDouble(d);
        return;
    }
    if (v.is(T::Bool)) {
        r.setDouble(v.asBool() ? 1.0 : 0.0);
        return;
    }
    r.setDouble(number("float", args, 0));
}

void toInt(const Parameter* args, int, Parameter& r)
{
    const Parameter& v = value::deref(args[0]);
    switch (v.type()) {
    case T::Int:
        r.setInt(v.asInt());
        return;
    case T::Bool:
        r.setInt(v.asBool() ? 1 : 0);
        return;
    case T::Double: {
        // Rounds towards zero: 2.9 gives 2 and -2.9 gives -2.
        const double d = std::trunc(v.asDouble());
        // The bounds are -2^63, which fits, and 2^63, which does not. Written as a negated range
        // so that NaN, for which both comparisons are false, is refused before the cast.
        if (!(d >= -9.2233720368547758e18 && d < 9.2233720368547758e18))
            throw Exception("int: {} does not fit an integer.", v.asDouble());
        r.setInt(static_cast<std::int64_t>(d));
        return;
    }
    case T::String: {
        bool ok = false;
        // Unlike a double, a string with a fraction is not truncated: "2.5" raises.
        const qlonglong n = QString::fromStdString(v.asString()).trimmed().toLongLong(&ok);
        if (!ok)
            throw Exception("int cannot read \"{}\" as an integer.", v.asString());
        r.setInt(n);
        return;
    }
    default:
        badArgument("int", 1, "a number or a string", v);
    }
}

void makeList(const Parameter* args, int n, Parameter& r)
{
    const std::int64_t size = count("list", args, 0, std::int64_t(1) << 32);
    List l{std::uint64_t(size)};
    // A second argument is copied into every element; without it the elements stay as the List
    // constructor made them.
    if (n > 1)
        for (std::int64_t i = 0; i < size; ++i)
            l.getForSet(i) = value::deref(args[1]);
    r = Parameter(l);
}

void makeTensor(const Parameter* args, int n, Parameter& r)
{
    double c[6] = {0, 0, 0, 0, 0, 0};
    for (int i = 0; i < n; ++i)
        c[i] = number("tensor", args, i);
    r.setTensor(SymTensor(c[0], c[1], c[2], c[3], c[4], c[5]));
}

void makeMatrix(const Parameter* args, int, Parameter& r)
{
    const std::int64_t rows = count("matrix", args, 0, 1 << 20);
    const std::int64_t cols = count("matrix", args, 1, 1 << 20);
    // Each factor is at most 2^20, so the product is at most 2^40 and cannot overflow before it is
    // compared. 2^20 rows with 256 columns are just allowed, with 257 they are not.
    if (rows == 0 || cols == 0 || rows * cols > (std::int64_t(1) << 28))
        throw Exception("matrix cannot have {} rows and {} columns.", rows, cols);
    r = Parameter(Matrix(std::uint64_t(rows), std::uint64_t(cols)));
}

void makeArray(const Parameter* args, int n, Parameter& r)
{
    ArrayIndex dims;
    std::int64_t total = 1;
    for (int i = 0; i < n; ++i) {
        const std::int64_t d = count("array", args, i, std::int64_t(1) << 28);
        if (d == 0)
            throw Exception("Argument {} of array must be at least 1.", i + 1);
        total *= d;
        // Checked after every dimension: total and d are each at most 2^28 when multiplied, so the
        // product stays within 2^56.
        if (total > (std::int64_t(1) << 28))
            throw Exception("array is too large.");
        dims.push_back(std::uint64_t(d));
    }
    r = Parameter(Array(dims));
}

void makeStruct(const Parameter* args, int, Parameter& r)
{
    const Parameter& v = value::deref(args[0]);
    if (!v.is(T::String))
        badArgument("struct", 1, "a structure name", v);
    // Without a running Main or runtime there are no structures, and the name is reported as
    // unknown.
    GlobalRuntime* g = Main::global_ ? Main::global_->globalRuntime() : nullptr;
    std::shared_ptr<const StructureType> type = g ? g->findStructure(v.asString()) : nullptr;
    if (!type)
        throw Exception("There is no structure {}.", v.asString());
    r = Parameter(Struct(type));
}

void readInput(const Parameter* args, int n, Parameter& r)
{
    const IString prompt = n > 0 ? value::deref(args[0]).toString() : IString();
    r.setString(vm::host().getInput(prompt));
}

// A row's position is the number that find returns and that the code generator puts into the
// BUILTIN instruction. The code generator also checks the argument counts given here, so the
// functions read their required arguments without testing the count.
constexpr Entry table[] = {
    {"size", 1, 1, sizeOf},       {"type", 1, 1, typeOf},       {"string", 1, 1, toText},
    {"float", 1, 1, toFloat},     {"int", 1, 1, toInt},         {"list", 1, 2, makeList},
    {"tensor", 6, 6, makeTensor}, {"matrix", 2, 2, makeMatrix}, {"array", 1, 8, makeArray},
    {"struct", 1, 1, makeStruct}, {"input", 0, 1, readInput},
};

} // namespace

// The comparison is exact, so a name with capitals is not found.
int find(std::string_view lowerName)
{
    for (int i = 0; i < int(sizeof(table) / sizeof(table[0])); ++i)
        if (lowerName == table[i].name_)
            return i;
    return -1;
}

// The id is not checked; it must be a result of find other than -1.
const Entry& get(int id)
{
    return table[id];
}

} // namespace tavi::builtin
