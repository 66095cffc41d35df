// base::Property: type names, descriptions and the conversions behind to().
#include "base/src/property.h"

#include "base/src/baseexception.h"

#include <fmt/format.h>

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <stdlib.h>

namespace base {

namespace {

// Turns a stored property value into a requested type or throws Exception. The conversion methods
// switch on type() and read the matching alternative with std::get. Two kinds of failure stay
// apart: typeError names both types when the pair has no conversion, and valueError quotes the
// value when only that value does not fit. Text is read as a number by parseDouble, and doubles
// become integers through wholeNumber, so scalars and vectors obey the same limits. canConvert
// answers for the types alone and has to list the same pairs as the switches.
const char* const typeNames[Property::numTypes] = {
    "Int",      "Double", "Bool",    "String",  "DVect2", "DVect3", "I64Vect2",
    "I64Vect3", "Matrix", "DAVect2", "DAVect3", "Quat2",  "Quat3",  "Tensor"};

// Negative zero compares equal to 0.0 and is replaced by it, so no text shows "-0".
std::string number(double v) { return fmt::format("{}", v == 0.0 ? 0.0 : v); }

std::string trimmed(const std::string& s)
{
    // The cast to unsigned char is needed because std::isspace is undefined for negative char
    // values other than EOF.
    size_t b = 0, e = s.size();
    while (b < e && std::isspace((unsigned char)s[b]))
        ++b;
    while (e > b && std::isspace((unsigned char)s[e - 1]))
        --e;
    return s.substr(b, e - b);
}

std::string lower(std::string s)
{
    for (char& c : s)
        c = char(std::tolower((unsigned char)c));
    return s;
}

// A whole text as a double; false when it is not one number. Read in the C locale whatever the
// process's locale is, so "1.5" is a number and "1,5" is not under a German locale too; the
// accepted forms are strtod's (a sign, hexadecimal, inf, nan; overflow gives an infinity).
bool parseDouble(const std::string& text, double& out)
{
    // Created once, on the first call, and kept for the life of the process.
    static const locale_t cLocale = ::newlocale(LC_ALL_MASK, "C", locale_t(0));
    const std::string t = trimmed(text);
    // Without this test an empty text would pass: strtod_l would consume nothing and end would
    // already equal the end of the text.
    if (t.empty())
        return false;
    char* end = nullptr;
    out = ::strtod_l(t.c_str(), &end, cLocale);
    // Parsing must reach the last character; "1.5x" stops at the x and is refused.
    return end == t.c_str() + t.size();
}

// A double as a 64-bit integer when it is whole and in range.
bool wholeNumber(double v, long long& out)
{
    // The upper bound is excluded because 2^63 is one more than the largest long long, while -2^63
    // is itself valid. NaN and infinities fail the first test. These checks come before the cast,
    // which is undefined for values out of range.
    if (!std::isfinite(v) || v != std::trunc(v) || v < -9223372036854775808.0 ||
        v >= 9223372036854775808.0)
        return false;
    out = (long long)v;
    return true;
}

} // namespace

std::string Property::nameFromType(Type type)
{
    const int i = int(type);
    // The enumerator is the index into typeNames, so the table, Type and the alternatives of
    // PropBase must keep one common order.
    return i >= 0 && i < numTypes ? typeNames[i] : "Unknown";
}

std::tuple<Property::Type, ::UVect2> Property::desc() const noexcept
{
    const Type t = type();
    switch (t) {
    case DVect2:
    case I64Vect2:
    case Quat2:
        return {t, ::UVect2(2, 1)};
    case DVect3:
    case I64Vect3:
    case DAVect3:
        return {t, ::UVect2(3, 1)};
    case Quat3:
        return {t, ::UVect2(4, 1)};
    case Matrix: {
        const kelvor::Mat& m = std::get<kelvor::Mat>(*this);
        return {t, ::UVect2(unsigned(m.rows()), unsigned(m.cols()))};
    }
    case Tensor:
        return {t, ::UVect2(3, 3)};
    // Takes Int, Double, Bool, String and DAVect2.
    default:
        return {t, ::UVect2(1, 1)};
    }
}

void Property::reset() noexcept
{
    // Assigns a default value of the type already held, so type() is the same afterwards.
    std::visit([](auto& v) { v = std::decay_t<decltype(v)>(); }, static_cast<PropBase&>(*this));
}

bool Property::canConvert(Type target) const noexcept
{
    // A new conversion needs its entry here as well as in the matching method. The relation is not
    // symmetric: a Double converts to DAVect2, but a DAVect2 does not convert to Double.
    const Type t = type();
    if (t == target || target == String)
        return true;
    switch (target) {
    case Int:
    case Double:
    case Bool:
        return t == Int || t == Double || t == Bool || t == String;
    case DVect2:
        return t == I64Vect2;
    case I64Vect2:
        return t == DVect2;
    case DVect3:
    case I64Vect3:
    case DAVect3:
        return t == DVect3 || t == I64Vect3 || t == DAVect3;
    case Matrix:
        return t == Tensor;
    case DAVect2:
        return t == Int || t == Double;
    case Tensor:
        return t == Matrix;
    default:
        return false;
    }
}

namespace {

// Being noreturn lets the callers end a switch on this call without a return value.
[[noreturn]] void typeError(Property::Type from, Property::Type to)
{
    throw Exception("Unable to convert property of type {} to {}.", Property::nameFromType(from),
                    Property::nameFromType(to));
}

[[noreturn]] void valueError(const std::string& text, const char* to)
{
    throw Exception("Unable to convert property value {} to {}.", text, to);
}

} // namespace

// Gives the to() template in the header access to valueError, which is local to this file. For
// example, to<unsigned char>() on 300 exceeds 255 and reports that 300 does not convert to a
// smaller integer.
void Property::rangeError(long long value, const char* target) const
{
    valueError(std::to_string(value), target);
}

bool Property::toBool() const
{
    switch (type()) {
    case Bool:
        return std::get<bool>(*this);
    case Int:
        return std::get<long long>(*this) != 0;
    case Double:
        return std::get<double>(*this) != 0.0;
    case String: {
        const std::string& s = std::get<std::string>(*this);
        // Case and surrounding blanks do not matter, so " Yes " is true. The error further down
        // quotes the text as stored.
        const std::string t = lower(trimmed(s));
        if (t == "true" || t == "on" || t == "yes")
            return true;
        if (t == "false" || t == "off" || t == "no")
            return false;
        // Other texts count as numbers: "0.0" is false, "2" is true, and "nan" is refused.
        double d = 0.0;
        if (parseDouble(t, d) && !std::isnan(d))
            return d != 0.0;
        valueError(s, "a boolean");
    }
    default:
        typeError(type(), Bool);
    }
}

long long Property::toInt() const
{
    long long n = 0;
    switch (type()) {
    case Int:
        return std::get<long long>(*this);
    case Bool:
        return std::get<bool>(*this) ? 1 : 0;
    case Double: {
        const double d = std::get<double>(*this);
        if (!wholeNumber(d, n))
            valueError(number(d), "an integer");
        return n;
    }
    case String: {
        const std::string& s = std::get<std::string>(*this);
        const std::string t = trimmed(s);
        // Integers are read directly first because a double has only 53 bits: "9007199254740993"
        // would come back from a double as 9007199254740992.
        const auto r = std::from_chars(t.data(), t.data() + t.size(), n);
        if (r.ec == std::errc() && r.ptr == t.data() + t.size() && !t.empty())
            return n;
        // Second try for forms that from_chars does not take whole, such as "1e3", "2.0" or "+5".
        // "2.5" parses but is not whole, so it throws.
        double d = 0.0;
        if (!parseDouble(t, d) || !wholeNumber(d, n))
            valueError(s, "an integer");
        return n;
    }
    default:
        typeError(type(), Int);
    }
}

double Property::toDouble() const
{
    switch (type()) {
    case Double:
        return std::get<double>(*this);
    case Int:
        // Beyond 2^53 in magnitude not every integer has a double, so the result may be rounded.
        return double(std::get<long long>(*this));
    case Bool:
        return std::get<bool>(*this) ? 1.0 : 0.0;
    case String: {
        const std::string& s = std::get<std::string>(*this);
        double d = 0.0;
        if (!parseDouble(s, d))
            valueError(s, "a number");
        return d;
    }
    default:
        typeError(type(), Double);
    }
}

std::string Property::toString() const
{
    switch (type()) {
    case Int:
        return std::to_string(std::get<long long>(*this));
    case Double:
        return number(std::get<double>(*this));
    case Bool:
        return std::get<bool>(*this) ? "true" : "false";
    case String:
        return std::get<std::string>(*this);
    case DVect2: {
        // The leading :: is needed because the enumerator DVect2 hides the vector type of that
        // name inside the class.
        const auto& v = std::get<::DVect2>(*this);
        return "(" + number(v.x()) + "," + number(v.y()) + ")";
    }
    case DVect3:
    case DAVect3: {
        const ::DVect3 v = toDVect3();
        return "(" + number(v.x()) + "," + number(v.y()) + "," + number(v.z()) + ")";
    }
    case I64Vect2: {
        const auto& v = std::get<::I64Vect2>(*this);
        return fmt::format("({},{})", v.x(), v.y());
    }
    case I64Vect3: {
        const auto& v = std::get<::I64Vect3>(*this);
        return fmt::format("({},{},{})", v.x(), v.y(), v.z());
    }
    case Matrix: {
        const kelvor::Mat& m = std::get<kelvor::Mat>(*this);
        // Rows are bracketed one by one: a 2x2 matrix reads "((a,b),(c,d))" and one without rows
        // "()".
        std::string text = "(";
        for (size_t r = 0; r < m.rows(); ++r) {
            text += r ? ",(" : "(";
            for (size_t c = 0; c < m.cols(); ++c)
                text += (c ? "," : "") + number(m(r, c));
            text += ")";
        }
        return text + ")";
    }
    case DAVect2:
        return number(std::get<::DAVect2>(*this).z());
    case Quat2: {
        const auto& q = std::get<::Quat2>(*this);
        return "(" + number(q.w()) + "," + number(q.k()) + ")";
    }
    case Quat3: {
        const auto& q = std::get<::Quat3>(*this);
        return "(" + number(q.w()) + "," + number(q.i()) + "," + number(q.j()) + "," +
               number(q.k()) + ")";
    }
    case Tensor: {
        // Diagonal first, then 12, 13 and 23, the same order in which toTensor passes the
        // components.
        const auto& t = std::get<SymTensor>(*this);
        return "(" + number(t.d11_) + "," + number(t.d22_) + "," + number(t.d33_) + "," +
               number(t.d12_) + "," + number(t.d13_) + "," + number(t.d23_) + ")";
    }
    }
    // Each enumerator has returned above; this only closes the function.
    return std::string();
}

::DVect2 Property::toDVect2() const
{
    switch (type()) {
    case DVect2:
        return std::get<::DVect2>(*this);
    case I64Vect2:
        return ::DVect2(std::get<::I64Vect2>(*this));
    default:
        typeError(type(), DVect2);
    }
}

::DVect3 Property::toDVect3() const
{
    switch (type()) {
    case DVect3:
        return std::get<::DVect3>(*this);
    case DAVect3:
        return std::get<::DAVect3>(*this);
    case I64Vect3:
        return ::DVect3(std::get<::I64Vect3>(*this));
    default:
        typeError(type(), DVect3);
    }
}

::I64Vect2 Property::toI64Vect2() const
{
    switch (type()) {
    case I64Vect2:
        return std::get<::I64Vect2>(*this);
    case DVect2: {
        const auto& v = std::get<::DVect2>(*this);
        long long x = 0, y = 0;
        // One fractional or oversized component refuses the whole vector, and the message shows
        // all components.
        if (!wholeNumber(v.x(), x) || !wholeNumber(v.y(), y))
            valueError(toString(), "an integer vector");
        return ::I64Vect2(x, y);
    }
    default:
        typeError(type(), I64Vect2);
    }
}

::I64Vect3 Property::toI64Vect3() const
{
    switch (type()) {
    case I64Vect3:
        return std::get<::I64Vect3>(*this);
    case DVect3:
    case DAVect3: {
        // toDVect3 brings both types to one form, so the check is written once.
        const ::DVect3 v = toDVect3();
        long long x = 0, y = 0, z = 0;
        if (!wholeNumber(v.x(), x) || !wholeNumber(v.y(), y) || !wholeNumber(v.z(), z))
            valueError(toString(), "an integer vector");
        return ::I64Vect3(x, y, z);
    }
    default:
        typeError(type(), I64Vect3);
    }
}

kelvor::Mat Property::toMatrix() const
{
    switch (type()) {
    case Matrix:
        return std::get<kelvor::Mat>(*this);
    case Tensor: {
        const auto& t = std::get<SymTensor>(*this);
        kelvor::Mat m(3, 3);
        // All nine elements are written, so each off-diagonal component appears on both sides of
        // the diagonal.
        for (unsigned r = 0; r < 3; ++r)
            for (unsigned c = 0; c < 3; ++c)
                m(r, c) = t(r, c);
        return m;
    }
    default:
        typeError(type(), Matrix);
    }
}

::DAVect2 Property::toDAVect2() const
{
    switch (type()) {
    case DAVect2:
        return std::get<::DAVect2>(*this);
    case Int:
    case Double:
        return ::DAVect2(toDouble());
    default:
        typeError(type(), DAVect2);
    }
}

::DAVect3 Property::toDAVect3() const
{
    if (type() == DAVect3)
        return std::get<::DAVect3>(*this);
    if (type() == DVect3 || type() == I64Vect3)
        return ::DAVect3(toDVect3());
    typeError(type(), DAVect3);
}

::Quat2 Property::toQuat2() const
{
    // A quaternion is accepted only from its own type; no vector or text is turned into one.
    if (type() != Quat2)
        typeError(type(), Quat2);
    return std::get<::Quat2>(*this);
}

::Quat3 Property::toQuat3() const
{
    if (type() != Quat3)
        typeError(type(), Quat3);
    return std::get<::Quat3>(*this);
}

SymTensor Property::toTensor() const
{
    switch (type()) {
    case Tensor:
        return std::get<SymTensor>(*this);
    case Matrix: {
        const kelvor::Mat& m = std::get<kelvor::Mat>(*this);
        // The size tests come first because element access is unchecked; || stops before reading
        // outside a smaller matrix. Symmetry is exact, with no tolerance, so off-diagonal pairs
        // that differ by rounding are refused.
        if (m.rows() != 3 || m.cols() != 3 || m(0, 1) != m(1, 0) || m(0, 2) != m(2, 0) ||
            m(1, 2) != m(2, 1))
            valueError(toString(), "a symmetric tensor");
        return SymTensor(m(0, 0), m(1, 1), m(2, 2), m(0, 1), m(0, 2), m(1, 2));
    }
    default:
        typeError(type(), Tensor);
    }
}

} // namespace base
