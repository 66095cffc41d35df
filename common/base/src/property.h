// base::Property: the value of a constitutive-model property, a variant of the scalar, text,
// vector, matrix, rotation and tensor types, with type queries and checked conversions.
#pragma once

#include "base/src/matrix.h"
#include "base/src/quat.h"
#include "base/src/symtensor.h"
#include "base/src/vect.h"

#include <limits>
#include <string>
#include <tuple>
#include <type_traits>
#include <variant>

namespace base {

using PropBase = std::variant<long long, double, bool, std::string, DVect2, DVect3, I64Vect2,
                              I64Vect3, kelvor::Mat, DAVect2, DAVect3, Quat2, Quat3, SymTensor>;

class Property : public PropBase {
public:
    // The alternative held, in the order of PropBase.
    enum Type {
        Int = 0,
        Double,
        Bool,
        String,
        DVect2,
        DVect3,
        I64Vect2,
        I64Vect3,
        Matrix,
        DAVect2,
        DAVect3,
        Quat2,
        Quat3,
        Tensor
    };
    static constexpr int numTypes = 14;

    using PropBase::PropBase;
    using PropBase::operator=;
    // Int 0.
    Property() noexcept = default;

    Type type() const noexcept { return Type(index()); }
    // The type and the dimensions (rows, columns): 1 x 1 for scalars and texts, n x 1 for an
    // n-component vector or quaternion (1 x 1 for DAVect2), rows x cols for a matrix and 3 x 3
    // for a tensor.
    std::tuple<Type, ::UVect2> desc() const noexcept;
    // The default value of the present type: 0, false, an empty text, a zero vector, an empty
    // matrix, the identity rotation, the zero tensor.
    void reset() noexcept;
    // Whether to() for the target type accepts the present type. A conversion between
    // accepted types can still fail for a value (a text that is not a number, a fraction to
    // an integer, a matrix that is not a symmetric 3 x 3 to a tensor): to() throws then.
    bool canConvert(Type target) const noexcept;
    // "Int", "Double", ..., "Tensor" (the enumerator's name); "Unknown" outside the range.
    static std::string nameFromType(Type type);

    // The value as T. Scalars convert among themselves and from text ("true", "on", "yes",
    // "false", "off", "no" for bool; integers must be whole and in T's range); every value
    // converts to a text. Throws Exception when the value does not convert.
    template <typename T>
    T to() const;

    // The conversions behind to().
    bool toBool() const;
    long long toInt() const;
    double toDouble() const;
    std::string toString() const;
    ::DVect2 toDVect2() const;
    ::DVect3 toDVect3() const;
    ::I64Vect2 toI64Vect2() const;
    ::I64Vect3 toI64Vect3() const;
    kelvor::Mat toMatrix() const;
    ::DAVect2 toDAVect2() const;
    ::DAVect3 toDAVect3() const;
    ::Quat2 toQuat2() const;
    ::Quat3 toQuat3() const;
    SymTensor toTensor() const;

private:
    [[noreturn]] void rangeError(long long value, const char* target) const;
};

template <typename T>
T Property::to() const
{
    if constexpr (std::is_same_v<T, bool>) {
        return toBool();
    } else if constexpr (std::is_integral_v<T>) {
        const long long v = toInt();
        if constexpr (sizeof(T) < sizeof(long long) || std::is_unsigned_v<T>) {
            if (v < 0 && std::is_unsigned_v<T>)
                rangeError(v, "an unsigned integer");
            if constexpr (sizeof(T) < sizeof(long long)) {
                if (v < (long long)std::numeric_limits<T>::min() ||
                    v > (long long)std::numeric_limits<T>::max())
                    rangeError(v, "a smaller integer");
            }
        }
        return T(v);
    } else if constexpr (std::is_floating_point_v<T>) {
        return T(toDouble());
    } else if constexpr (std::is_base_of_v<std::string, T>) {
        return T(toString());
    } else if constexpr (std::is_same_v<T, ::DVect2>) {
        return toDVect2();
    } else if constexpr (std::is_same_v<T, ::DVect3>) {
        return toDVect3();
    } else if constexpr (std::is_same_v<T, ::I64Vect2>) {
        return toI64Vect2();
    } else if constexpr (std::is_same_v<T, ::I64Vect3>) {
        return toI64Vect3();
    } else if constexpr (std::is_same_v<T, kelvor::Mat>) {
        return toMatrix();
    } else if constexpr (std::is_same_v<T, ::DAVect2>) {
        return toDAVect2();
    } else if constexpr (std::is_same_v<T, ::DAVect3>) {
        return toDAVect3();
    } else if constexpr (std::is_same_v<T, ::Quat2>) {
        return toQuat2();
    } else if constexpr (std::is_same_v<T, ::Quat3>) {
        return toQuat3();
    } else {
        static_assert(std::is_same_v<T, SymTensor>, "Property::to: no conversion to this type");
        return toTensor();
    }
}

} // namespace base
