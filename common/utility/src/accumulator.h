// Extended-precision accumulators: running sums with 64 more significand bits than a double,
// positive and negative terms summed apart, so that a long sum does not depend on the order in
// which its terms arrive.
//
// A part (base, ext) stands for sign(base) * (1 + fraction/2^52 + ext/2^116) * 2^(exponent-1023),
// fraction and exponent being the fields of the double in base: bit 63 of ext weighs half the
// base's lowest fraction bit, so a part carries a 117-bit significand. The value read back
// (toDouble) is the two bases added as doubles; the extensions only steer future rounding.
#pragma once

#include "base/src/baseexception.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <vector>

template <typename T>
class Vector3;

namespace kelvor {

class ExtendedPrecision {
public:
    using uint64 = std::uint64_t;

    static constexpr uint64 firstBit = 0x8000000000000000ull;     // sign bit
    static constexpr uint64 expMask = 0x7FF0000000000000ull;      // exponent field
    static constexpr uint64 expAddMask = 0x0010000000000000ull;   // one unit of exponent
    static constexpr uint64 mantMask = 0x000FFFFFFFFFFFFFull;     // fraction field
    static constexpr uint64 expCheckMask = 0x0020000000000000ull; // carry out of 53 bits
    static constexpr uint64 lastBit = 1;

    void reset() noexcept { basePos_ = baseNeg_ = extPos_ = extNeg_ = 0; }

    // Starts over with d alone.
    void fromDouble(double d) noexcept
    {
        uint64 bits = std::bit_cast<uint64>(d);
        reset();
        if (bits & firstBit)
            baseNeg_ = bits;
        else
            basePos_ = bits;
    }

    // Adds d: a zero of either sign is ignored; a term with its sign bit set goes to the
    // negative part, any other (NaN included) to the positive part. Throws Exception when the
    // part's sum is not finite (its exponent field would be all ones); the part keeps its
    // base.
    void accumulate(double d)
    {
        if (d == 0.0)
            return;
        uint64 bits = std::bit_cast<uint64>(d);
        uint64* base = (bits & firstBit) ? &baseNeg_ : &basePos_;
        uint64* ext = (bits & firstBit) ? &extNeg_ : &extPos_;
        if (*base == 0)
            *base = bits;
        else
            accumulate(bits, 0, base, ext);
    }

    // The two bases added in double precision.
    double toDouble() const noexcept
    {
        return std::bit_cast<double>(basePos_) + std::bit_cast<double>(baseNeg_);
    }

    // Adds the magnitude (bits, ext) -- a double's pattern, its sign bit ignored, and 64 further
    // significand bits -- to the part (*base, *baseExt), keeping that part's sign. Both must be
    // non-zero: the implicit leading bit is always supplied.
    static void accumulate(uint64 bits, uint64 ext, uint64* base, uint64* baseExt)
    {
        uint64 ea = bits & expMask;
        uint64 es = *base & expMask;
        uint64 ma = (bits & mantMask) + expAddMask;
        uint64 ms = (*base & mantMask) + expAddMask;
        uint64 xa = ext;
        uint64 exponent;
        if (ea > es) {
            align(ms, *baseExt, (ea - es) >> 52); // the stored extension is realigned in place
            exponent = ea;
        } else {
            align(ma, xa, (es - ea) >> 52);
            exponent = es;
        }
        uint64 extSum = *baseExt + xa;
        uint64 sum = ms + ma + (extSum < xa ? 1 : 0);
        if (sum & expCheckMask) {
            extSum = (extSum >> 1) | ((sum & lastBit) << 63);
            sum >>= 1;
            exponent += expAddMask;
        }
        // An exponent field of all ones is an infinity or a NaN, not a sum: the first sum that
        // reaches it is refused, so a model going unstable is reported at once instead of
        // carrying a NaN for three more additions.
        if (exponent >= expMask)
            throw Exception("An accumulated value has become greater than the maximum "
                            "allowed. This is normally caused by bad property values in a "
                            "constitutive model or by the model going unstable.");
        *base = (*base & firstBit) | exponent | (sum & mantMask);
        *baseExt = extSum;
    }

    // The raw words in the order basePos, baseNeg, extPos, extNeg.
    std::vector<uint64> getData() const { return {basePos_, baseNeg_, extPos_, extNeg_}; }
    // Sets the raw words from such a list; any other length is refused.
    void setData(const std::vector<uint64>& words)
    {
        if (words.size() != 4)
            throw std::invalid_argument("ExtendedPrecision::setData needs four words");
        basePos_ = words[0];
        baseNeg_ = words[1];
        extPos_ = words[2];
        extNeg_ = words[3];
    }

    // Scales the sum by m. Each base is multiplied exactly (product and its rounding error),
    // the extension to double precision, and the pieces are summed again.
    void multiply(double m)
    {
        ExtendedPrecision r;
        scaledPart(r, basePos_, extPos_, m);
        scaledPart(r, baseNeg_, extNeg_, m);
        *this = r;
    }

protected:
    uint64 basePos_ = 0;
    uint64 baseNeg_ = 0;
    uint64 extPos_ = 0;
    uint64 extNeg_ = 0;

private:
    // Shifts the significand m (53 bits) and its extension x right by d places, as one
    // 117-bit number whose low bits past the extension are lost.
    static void align(uint64& m, uint64& x, uint64 d) noexcept
    {
        if (d == 0)
            return;
        if (d <= 52) {
            x = (x >> d) | ((m & ((lastBit << d) - 1)) << (64 - d));
            m >>= d;
        } else if (d <= 63) {
            x = (m & ~((lastBit << (d - 53)) - 1)) << (64 - d);
            m = 0;
        } else if (d <= 116) {
            x = m >> (d - 64);
            m = 0;
        } else {
            x = 0;
            m = 0;
        }
    }

    static void scaledPart(ExtendedPrecision& r, uint64 base, uint64 ext, double m)
    {
        if (base == 0)
            return;
        double b = std::bit_cast<double>(base);
        double p = b * m;
        r.accumulate(p);
        if (!std::isfinite(p))
            return;
        r.accumulate(std::fma(b, m, -p));
        if (ext != 0) {
            int e = static_cast<int>((base & expMask) >> 52);
            double x = std::ldexp(static_cast<double>(ext), e - 1023 - 116);
            r.accumulate((base & firstBit) ? -x * m : x * m);
        }
    }
};

class AccOnly : public ExtendedPrecision {
public:
    AccOnly() noexcept = default;
    explicit AccOnly(double d) noexcept { fromDouble(d); }
};

// The accumulator of one value; the nondet forms are the plain double-precision alternative
// (a double sum kept in the positive base).
class Accumulator : public AccOnly {
public:
    Accumulator() noexcept = default;
    explicit Accumulator(double d) noexcept : AccOnly(d) {}

    void nondetFromDouble(double d) noexcept
    {
        reset();
        basePos_ = std::bit_cast<uint64>(d);
    }
    void nondetAccumulate(double d) noexcept { nondetFromDouble(toDouble() + d); }
};

// Three accumulators for the components of a 3D vector (any type with x(), y(), z() and a
// constructor from three doubles; Vector3<double> by default).
class Accumulator3 {
public:
    void reset() noexcept
    {
        x_.reset();
        y_.reset();
        z_.reset();
    }
    template <typename V>
    void fromDVect(const V& v) noexcept
    {
        x_.fromDouble(v.x());
        y_.fromDouble(v.y());
        z_.fromDouble(v.z());
    }
    // Adds the components in the order x, y, z.
    template <typename V>
    void accumulate(const V& v)
    {
        x_.accumulate(v.x());
        y_.accumulate(v.y());
        z_.accumulate(v.z());
    }
    template <typename V = Vector3<double>>
    V toDVect() const
    {
        return V(x_.toDouble(), y_.toDouble(), z_.toDouble());
    }
    template <typename V>
    void nondetFromDVect(const V& v) noexcept
    {
        x_.nondetFromDouble(v.x());
        y_.nondetFromDouble(v.y());
        z_.nondetFromDouble(v.z());
    }
    template <typename V>
    void nondetAccumulate(const V& v) noexcept
    {
        x_.nondetAccumulate(v.x());
        y_.nondetAccumulate(v.y());
        z_.nondetAccumulate(v.z());
    }

    const Accumulator& x() const noexcept { return x_; }
    const Accumulator& y() const noexcept { return y_; }
    const Accumulator& z() const noexcept { return z_; }
    Accumulator& x() noexcept { return x_; }
    Accumulator& y() noexcept { return y_; }
    Accumulator& z() noexcept { return z_; }

private:
    Accumulator x_;
    Accumulator y_;
    Accumulator z_;
};

static_assert(sizeof(AccOnly) == 32 && sizeof(Accumulator) == 32);

} // namespace kelvor
