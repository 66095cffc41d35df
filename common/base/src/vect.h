// Vector value types: Vector2/Vector3 (points, directions) and AVector2/AVector3 (angular
// quantities: rotations, angular velocities), with their arithmetic and their Qt meta-types.
//
// Qt knows the common vector types by the names "IVect2", "DVect2", "IVect3", "DVect3",
// "DAVect2" and "DAVect3"; a 3D build adds "UVect3" and "FVect3", a 2D build "UVect2" and
// "FVect2". A type is registered on the first request for its id (qMetaTypeId), which Qt then
// keeps. The per-build aliases (DVect, IVect, UVect, FVect, I64Vect, DAVect) exist only in code
// compiled for one dimension.
#pragma once

#include <QtCore/QMetaType>

#include <algorithm>
#include <cmath>
#include <cstdint>

template <typename T>
class Vector2 {
public:
    using value_type = T;

    constexpr Vector2() noexcept : x_(0), y_(0) {}
    constexpr Vector2(T x, T y) noexcept : x_(x), y_(y) {}
    // Every component set to v.
    constexpr explicit Vector2(T v) noexcept : x_(v), y_(v) {}
    template <typename U>
    constexpr explicit Vector2(const Vector2<U>& v) noexcept : x_(T(v.x())), y_(T(v.y()))
    {
    }

    constexpr T x() const noexcept { return x_; }
    constexpr T y() const noexcept { return y_; }
    constexpr T& rx() noexcept { return x_; }
    constexpr T& ry() noexcept { return y_; }
    // Component i (0 x, 1 y); i must be below 2.
    constexpr T operator[](unsigned i) const noexcept { return i ? y_ : x_; }
    constexpr T& operator[](unsigned i) noexcept { return i ? y_ : x_; }
    constexpr T dof(unsigned i) const noexcept { return (*this)[i]; }
    static constexpr unsigned size() noexcept { return 2; }

    constexpr T mag2() const noexcept { return x_ * x_ + y_ * y_; }
    T mag() const noexcept { return T(std::sqrt(double(mag2()))); }
    // The vector divided by its length; the zero vector stays zero.
    Vector2 unit() const noexcept
    {
        const T m = mag();
        return m == T(0) ? Vector2() : Vector2(x_ / m, y_ / m);
    }
    constexpr T maxComp() const noexcept { return std::max(x_, y_); }
    constexpr T minComp() const noexcept { return std::min(x_, y_); }
    Vector2 abs() const noexcept { return Vector2(std::abs(x_), std::abs(y_)); }

    constexpr Vector2 operator-() const noexcept { return Vector2(-x_, -y_); }
    constexpr Vector2& operator+=(const Vector2& v) noexcept
    {
        x_ += v.x_;
        y_ += v.y_;
        return *this;
    }
    constexpr Vector2& operator-=(const Vector2& v) noexcept
    {
        x_ -= v.x_;
        y_ -= v.y_;
        return *this;
    }
    constexpr Vector2& operator*=(T s) noexcept
    {
        x_ *= s;
        y_ *= s;
        return *this;
    }
    constexpr Vector2& operator/=(T s) noexcept
    {
        x_ /= s;
        y_ /= s;
        return *this;
    }
    friend constexpr Vector2 operator+(Vector2 a, const Vector2& b) noexcept { return a += b; }
    friend constexpr Vector2 operator-(Vector2 a, const Vector2& b) noexcept { return a -= b; }
    friend constexpr Vector2 operator*(Vector2 a, T s) noexcept { return a *= s; }
    friend constexpr Vector2 operator*(T s, Vector2 a) noexcept { return a *= s; }
    friend constexpr Vector2 operator/(Vector2 a, T s) noexcept { return a /= s; }
    friend constexpr bool operator==(const Vector2& a, const Vector2& b) noexcept
    {
        return a.x_ == b.x_ && a.y_ == b.y_;
    }
    friend constexpr bool operator!=(const Vector2& a, const Vector2& b) noexcept
    {
        return !(a == b);
    }

private:
    T x_;
    T y_;
};

template <typename T>
class Vector3 {
public:
    using value_type = T;

    constexpr Vector3() noexcept : x_(0), y_(0), z_(0) {}
    constexpr Vector3(T x, T y, T z) noexcept : x_(x), y_(y), z_(z) {}
    // Every component set to v.
    constexpr explicit Vector3(T v) noexcept : x_(v), y_(v), z_(v) {}
    template <typename U>
    constexpr explicit Vector3(const Vector3<U>& v) noexcept
        : x_(T(v.x())), y_(T(v.y())), z_(T(v.z()))
    {
    }

    constexpr T x() const noexcept { return x_; }
    constexpr T y() const noexcept { return y_; }
    constexpr T z() const noexcept { return z_; }
    constexpr T& rx() noexcept { return x_; }
    constexpr T& ry() noexcept { return y_; }
    constexpr T& rz() noexcept { return z_; }
    // Component i (0 x, 1 y, 2 z); i must be below 3.
    constexpr T operator[](unsigned i) const noexcept { return i == 0 ? x_ : (i == 1 ? y_ : z_); }
    constexpr T& operator[](unsigned i) noexcept { return i == 0 ? x_ : (i == 1 ? y_ : z_); }
    constexpr T dof(unsigned i) const noexcept { return (*this)[i]; }
    static constexpr unsigned size() noexcept { return 3; }

    constexpr T mag2() const noexcept { return x_ * x_ + y_ * y_ + z_ * z_; }
    T mag() const noexcept { return T(std::sqrt(double(mag2()))); }
    // The vector divided by its length; the zero vector stays zero.
    Vector3 unit() const noexcept
    {
        const T m = mag();
        return m == T(0) ? Vector3() : Vector3(x_ / m, y_ / m, z_ / m);
    }
    constexpr T maxComp() const noexcept { return std::max(std::max(x_, y_), z_); }
    constexpr T minComp() const noexcept { return std::min(std::min(x_, y_), z_); }
    Vector3 abs() const noexcept { return Vector3(std::abs(x_), std::abs(y_), std::abs(z_)); }

    constexpr Vector3 operator-() const noexcept { return Vector3(-x_, -y_, -z_); }
    constexpr Vector3& operator+=(const Vector3& v) noexcept
    {
        x_ += v.x_;
        y_ += v.y_;
        z_ += v.z_;
        return *this;
    }
    constexpr Vector3& operator-=(const Vector3& v) noexcept
    {
        x_ -= v.x_;
        y_ -= v.y_;
        z_ -= v.z_;
        return *this;
    }
    constexpr Vector3& operator*=(T s) noexcept
    {
        x_ *= s;
        y_ *= s;
        z_ *= s;
        return *this;
    }
    constexpr Vector3& operator/=(T s) noexcept
    {
        x_ /= s;
        y_ /= s;
        z_ /= s;
        return *this;
    }
    friend constexpr Vector3 operator+(Vector3 a, const Vector3& b) noexcept { return a += b; }
    friend constexpr Vector3 operator-(Vector3 a, const Vector3& b) noexcept { return a -= b; }
    friend constexpr Vector3 operator*(Vector3 a, T s) noexcept { return a *= s; }
    friend constexpr Vector3 operator*(T s, Vector3 a) noexcept { return a *= s; }
    friend constexpr Vector3 operator/(Vector3 a, T s) noexcept { return a /= s; }
    friend constexpr bool operator==(const Vector3& a, const Vector3& b) noexcept
    {
        return a.x_ == b.x_ && a.y_ == b.y_ && a.z_ == b.z_;
    }
    friend constexpr bool operator!=(const Vector3& a, const Vector3& b) noexcept
    {
        return !(a == b);
    }

private:
    T x_;
    T y_;
    T z_;
};

// An angle or rotation about the axis normal to the plane (the z axis of the 2D model).
template <typename T>
class AVector2 {
public:
    using value_type = T;

    constexpr AVector2() noexcept : z_(0) {}
    constexpr explicit AVector2(T z) noexcept : z_(z) {}

    constexpr T z() const noexcept { return z_; }
    constexpr T& rz() noexcept { return z_; }
    static constexpr unsigned size() noexcept { return 1; }
    T mag() const noexcept { return std::abs(z_); }

    constexpr AVector2 operator-() const noexcept { return AVector2(-z_); }
    constexpr AVector2& operator+=(const AVector2& v) noexcept
    {
        z_ += v.z_;
        return *this;
    }
    constexpr AVector2& operator-=(const AVector2& v) noexcept
    {
        z_ -= v.z_;
        return *this;
    }
    constexpr AVector2& operator*=(T s) noexcept
    {
        z_ *= s;
        return *this;
    }
    constexpr AVector2& operator/=(T s) noexcept
    {
        z_ /= s;
        return *this;
    }
    friend constexpr AVector2 operator+(AVector2 a, const AVector2& b) noexcept { return a += b; }
    friend constexpr AVector2 operator-(AVector2 a, const AVector2& b) noexcept { return a -= b; }
    friend constexpr AVector2 operator*(AVector2 a, T s) noexcept { return a *= s; }
    friend constexpr AVector2 operator*(T s, AVector2 a) noexcept { return a *= s; }
    friend constexpr AVector2 operator/(AVector2 a, T s) noexcept { return a /= s; }
    friend constexpr bool operator==(const AVector2& a, const AVector2& b) noexcept
    {
        return a.z_ == b.z_;
    }
    friend constexpr bool operator!=(const AVector2& a, const AVector2& b) noexcept
    {
        return !(a == b);
    }

private:
    T z_;
};

// A rotation vector in 3D: a Vector3 with its own type, so that it travels apart in variants
// and properties.
template <typename T>
class AVector3 : public Vector3<T> {
public:
    using Vector3<T>::Vector3;
    constexpr AVector3() noexcept = default;
    constexpr AVector3(const Vector3<T>& v) noexcept : Vector3<T>(v) {}
};

// Products and conversions.
template <typename T>
constexpr T dot(const Vector2<T>& a, const Vector2<T>& b) noexcept
{
    return a.x() * b.x() + a.y() * b.y();
}
template <typename T>
constexpr T dot(const Vector3<T>& a, const Vector3<T>& b) noexcept
{
    return a.x() * b.x() + a.y() * b.y() + a.z() * b.z();
}
// The z component of the 3D cross product of two plane vectors.
template <typename T>
constexpr T cross(const Vector2<T>& a, const Vector2<T>& b) noexcept
{
    return a.x() * b.y() - a.y() * b.x();
}
template <typename T>
constexpr Vector3<T> cross(const Vector3<T>& a, const Vector3<T>& b) noexcept
{
    return Vector3<T>(a.y() * b.z() - a.z() * b.y(), a.z() * b.x() - a.x() * b.z(),
                      a.x() * b.y() - a.y() * b.x());
}
// w x r of a rotation about z and a plane vector.
template <typename T>
constexpr Vector2<T> cross(const AVector2<T>& w, const Vector2<T>& r) noexcept
{
    return Vector2<T>(-w.z() * r.y(), w.z() * r.x());
}
// Component-wise product.
template <typename T>
constexpr Vector2<T> vmul(const Vector2<T>& a, const Vector2<T>& b) noexcept
{
    return Vector2<T>(a.x() * b.x(), a.y() * b.y());
}
template <typename T>
constexpr Vector3<T> vmul(const Vector3<T>& a, const Vector3<T>& b) noexcept
{
    return Vector3<T>(a.x() * b.x(), a.y() * b.y(), a.z() * b.z());
}
// A plane vector as (x, y, 0), and the (x, y) part of a 3D vector.
template <typename T>
constexpr Vector3<T> toVect3(const Vector2<T>& v, T z = T(0)) noexcept
{
    return Vector3<T>(v.x(), v.y(), z);
}
template <typename T>
constexpr Vector2<T> toVect2(const Vector3<T>& v) noexcept
{
    return Vector2<T>(v.x(), v.y());
}

using IVect2 = Vector2<int>;
using UVect2 = Vector2<unsigned int>;
using FVect2 = Vector2<float>;
using DVect2 = Vector2<double>;
using I64Vect2 = Vector2<long long>;
using IVect3 = Vector3<int>;
using UVect3 = Vector3<unsigned int>;
using FVect3 = Vector3<float>;
using DVect3 = Vector3<double>;
using I64Vect3 = Vector3<long long>;
using DAVect2 = AVector2<double>;
using DAVect3 = AVector3<double>;

Q_DECLARE_METATYPE(IVect2)
Q_DECLARE_METATYPE(DVect2)
Q_DECLARE_METATYPE(IVect3)
Q_DECLARE_METATYPE(DVect3)
Q_DECLARE_METATYPE(DAVect2)
Q_DECLARE_METATYPE(DAVect3)

#ifdef KELVOR_DIM
#if KELVOR_DIM == 3
using DVect = DVect3;
using IVect = IVect3;
using UVect = UVect3;
using FVect = FVect3;
using I64Vect = I64Vect3;
using DAVect = DAVect3;
Q_DECLARE_METATYPE(UVect3)
Q_DECLARE_METATYPE(FVect3)
#elif KELVOR_DIM == 2
using DVect = DVect2;
using IVect = IVect2;
using UVect = UVect2;
using FVect = FVect2;
using I64Vect = I64Vect2;
using DAVect = DAVect2;
Q_DECLARE_METATYPE(UVect2)
Q_DECLARE_METATYPE(FVect2)
#endif
#endif
