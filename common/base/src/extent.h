// Axis-aligned extents (boxes): Extent2 and Extent3 with a lower and an upper bound per axis
// (tx1_ <= tx2_ and so on for a box that holds something). nothing() is the empty extent that
// any point or extent expands.
#pragma once

#include "base/src/vect.h"

#include <algorithm>
#include <limits>

template <typename T>
class Extent2 {
public:
    constexpr Extent2() noexcept = default;
    constexpr Extent2(const Vector2<T>& lower, const Vector2<T>& upper) noexcept
        : tx1_(lower.x()), ty1_(lower.y()), tx2_(upper.x()), ty2_(upper.y())
    {
    }
    // Every lower bound the largest value, every upper bound its negative.
    static constexpr Extent2 nothing() noexcept
    {
        constexpr T big = std::numeric_limits<T>::max();
        return Extent2(Vector2<T>(big, big), Vector2<T>(-big, -big));
    }

    constexpr Vector2<T> lowerBound() const noexcept { return Vector2<T>(tx1_, ty1_); }
    constexpr Vector2<T> upperBound() const noexcept { return Vector2<T>(tx2_, ty2_); }
    constexpr Vector2<T> centre() const noexcept { return (lowerBound() + upperBound()) / T(2); }
    constexpr Vector2<T> size() const noexcept { return upperBound() - lowerBound(); }
    // True when some lower bound lies above its upper bound.
    constexpr bool isEmpty() const noexcept { return tx1_ > tx2_ || ty1_ > ty2_; }
    constexpr bool contains(const Vector2<T>& p) const noexcept
    {
        return p.x() >= tx1_ && p.x() <= tx2_ && p.y() >= ty1_ && p.y() <= ty2_;
    }
    constexpr void expandToInclude(const Vector2<T>& p) noexcept
    {
        tx1_ = std::min(tx1_, p.x());
        ty1_ = std::min(ty1_, p.y());
        tx2_ = std::max(tx2_, p.x());
        ty2_ = std::max(ty2_, p.y());
    }
    // The join: the smaller lower and the larger upper bound per axis.
    constexpr void expandToInclude(const Extent2& e) noexcept
    {
        tx1_ = std::min(tx1_, e.tx1_);
        ty1_ = std::min(ty1_, e.ty1_);
        tx2_ = std::max(tx2_, e.tx2_);
        ty2_ = std::max(ty2_, e.ty2_);
    }
    friend constexpr bool operator==(const Extent2& a, const Extent2& b) noexcept
    {
        return a.tx1_ == b.tx1_ && a.ty1_ == b.ty1_ && a.tx2_ == b.tx2_ && a.ty2_ == b.ty2_;
    }
    friend constexpr bool operator!=(const Extent2& a, const Extent2& b) noexcept
    {
        return !(a == b);
    }

    T tx1_ = T(0);
    T ty1_ = T(0);
    T tx2_ = T(0);
    T ty2_ = T(0);
};

template <typename T>
class Extent3 {
public:
    constexpr Extent3() noexcept = default;
    constexpr Extent3(const Vector3<T>& lower, const Vector3<T>& upper) noexcept
        : tx1_(lower.x()), ty1_(lower.y()), tz1_(lower.z()), tx2_(upper.x()), ty2_(upper.y()),
          tz2_(upper.z())
    {
    }
    // Every lower bound the largest value, every upper bound its negative.
    static constexpr Extent3 nothing() noexcept
    {
        constexpr T big = std::numeric_limits<T>::max();
        return Extent3(Vector3<T>(big, big, big), Vector3<T>(-big, -big, -big));
    }

    constexpr Vector3<T> lowerBound() const noexcept { return Vector3<T>(tx1_, ty1_, tz1_); }
    constexpr Vector3<T> upperBound() const noexcept { return Vector3<T>(tx2_, ty2_, tz2_); }
    constexpr Vector3<T> centre() const noexcept { return (lowerBound() + upperBound()) / T(2); }
    constexpr Vector3<T> size() const noexcept { return upperBound() - lowerBound(); }
    // True when some lower bound lies above its upper bound.
    constexpr bool isEmpty() const noexcept { return tx1_ > tx2_ || ty1_ > ty2_ || tz1_ > tz2_; }
    constexpr bool contains(const Vector3<T>& p) const noexcept
    {
        return p.x() >= tx1_ && p.x() <= tx2_ && p.y() >= ty1_ && p.y() <= ty2_ && p.z() >= tz1_ &&
               p.z() <= tz2_;
    }
    constexpr void expandToInclude(const Vector3<T>& p) noexcept
    {
        tx1_ = std::min(tx1_, p.x());
        ty1_ = std::min(ty1_, p.y());
        tz1_ = std::min(tz1_, p.z());
        tx2_ = std::max(tx2_, p.x());
        ty2_ = std::max(ty2_, p.y());
        tz2_ = std::max(tz2_, p.z());
    }
    // The join: the smaller lower and the larger upper bound per axis.
    constexpr void expandToInclude(const Extent3& e) noexcept
    {
        tx1_ = std::min(tx1_, e.tx1_);
        ty1_ = std::min(ty1_, e.ty1_);
        tz1_ = std::min(tz1_, e.tz1_);
        tx2_ = std::max(tx2_, e.tx2_);
        ty2_ = std::max(ty2_, e.ty2_);
        tz2_ = std::max(tz2_, e.tz2_);
    }
    friend constexpr bool operator==(const Extent3& a, const Extent3& b) noexcept
    {
        return a.tx1_ == b.tx1_ && a.ty1_ == b.ty1_ && a.tz1_ == b.tz1_ && a.tx2_ == b.tx2_ &&
               a.ty2_ == b.ty2_ && a.tz2_ == b.tz2_;
    }
    friend constexpr bool operator!=(const Extent3& a, const Extent3& b) noexcept
    {
        return !(a == b);
    }

    T tx1_ = T(0);
    T ty1_ = T(0);
    T tz1_ = T(0);
    T tx2_ = T(0);
    T ty2_ = T(0);
    T tz2_ = T(0);
};

using DExtent2 = Extent2<double>;
using DExtent3 = Extent3<double>;

#ifdef KELVOR_DIM
#if KELVOR_DIM == 3
using DExtent = DExtent3;
#elif KELVOR_DIM == 2
using DExtent = DExtent2;
#endif
#endif
