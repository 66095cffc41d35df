// The table numerics.
#include "kernel/src/tablenumerics.h"

#include "base/src/baseexception.h"
#include "base/src/vect.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace kelvorxd::tablenumerics {

namespace {

DVect2 point(const tavi::List& points, std::uint64_t k)
{
    const tavi::Parameter& p = points[k];
    return p.is(tavi::ParameterType::Vect2) ? p.asVect2() : p.toVect2();
}

// Converts the whole list once, in order, so the numerics can reread points without repeating the
// type check and conversion. A conversion error therefore comes before any result is built.
std::vector<DVect2> pointsOf(const tavi::List& points)
{
    std::vector<DVect2> v;
    v.reserve(points.size());
    for (std::uint64_t k = 0; k < points.size(); ++k)
        v.push_back(point(points, k));
    return v;
}

tavi::List listOf(const std::vector<DVect2>& v)
{
    tavi::List out(v.size());
    for (std::size_t k = 0; k < v.size(); ++k)
        out.getForSet(std::int64_t(k)) = tavi::Parameter(v[k]);
    return out;
}

// The lookup over n points that get(k) gives, with the search hint of `list`'s data.
template <typename Get>
double lookupWith(std::size_t n, const Get& get, const tavi::List& list, double x)
{
    if (n == 0)
        return 0.0;
    // The two end tests return early for x outside the range, so the search below can assume that
    // x lies between the first and last points. The points must be in ascending x.
    const DVect2 last = get(n - 1);
    if (x > last.x())
        return last.y();
    const DVect2 first = get(0);
    if (first.x() > x)
        return first.y();
    // The hint may lie beyond the present last point, so it is clamped before use. The search then
    // walks left or right from there.
    std::size_t s = std::min<std::uint64_t>(list.hint(), n - 1);
    DVect2 ps = get(s);
    while (s > 0 && ps.x() > x)
        ps = get(--s);
    // At the last point next is ps itself, which makes d zero below and returns that point's y
    // without dividing.
    DVect2 next = s + 1 < n ? get(s + 1) : ps;
    while (s < n - 1 && x > next.x()) {
        ++s;
        ps = next;
        next = s + 1 < n ? get(s + 1) : ps;
    }
    const double d = next.x() - ps.x();
    if (d == 0.0)
        return ps.y();
    // For (0,0), (1,10), (3,20) and x = 2, a search from hint 0 moves to s = 1, stores 1 and
    // returns 10 * (1 / 2) + 10 = 15.
    list.setHint(s);
    return (next.y() - ps.y()) * ((x - ps.x()) / d) + ps.y();
}

} // namespace

double lookup(const tavi::List& points, double x)
{
    // Only the points near the hint are read: lookups along a long list stay cheap.
    return lookupWith(
        points.size(), [&points](std::size_t k) { return point(points, k); }, points, x);
}

tavi::List integrate(const tavi::List& points)
{
    const std::vector<DVect2> p = pointsOf(points);
    std::vector<DVect2> out;
    if (p.empty())
        return tavi::List();
    out.reserve(p.size());
    // The first point has no segment before it, so it carries integral 0 and the result has as
    // many points as the input.
    out.emplace_back(p[0].x(), 0.0);
    double sum = 0.0;
    for (std::size_t k = 1; k < p.size(); ++k) {
        // For (0,0), (2,4), (3,4) the areas are 4 and 4, giving (0,0), (2,4), (3,8). A segment
        // that runs back in x subtracts its area.
        const double area = ((p[k].y() + p[k - 1].y()) * (p[k].x() - p[k - 1].x())) * 0.5;
        sum = sum + area;
        out.emplace_back(p[k].x(), sum);
    }
    return listOf(out);
}

tavi::List derivative(const tavi::List& points)
{
    const std::vector<DVect2> p = pointsOf(points);
    std::vector<DVect2> out;
    // Slopes belong to segment midpoints, so n points give n - 1 results: (0,0) and (2,4) give the
    // one point (1,2).
    for (std::size_t k = 1; k < p.size(); ++k)
        out.emplace_back((p[k].x() + p[k - 1].x()) * 0.5,
                         (p[k].y() - p[k - 1].y()) / (p[k].x() - p[k - 1].x()));
    return listOf(out);
}

tavi::List fft(const tavi::List& points)
{
    const std::vector<DVect2> p = pointsOf(points);
    const std::size_t n = p.size();
    if (n < 2)
        throw Exception("table.fft requires at least two points.");
    double xmin = p[0].x();
    double xmax = p[0].x();
    for (const DVect2& q : p) {
        xmin = std::min(xmin, q.x());
        xmax = std::max(xmax, q.x());
    }
    // The radix-2 passes need a power of two: 5 points give N = 8, while 4 points stay at 4.
    std::size_t N = 1;
    while (N < n)
        N <<= 1;
    // N samples span N - 1 steps, so the last one falls on xmax up to rounding. N is at least 2
    // here, which keeps the divisor above zero.
    const double dx = (xmax - xmin) / double(N - 1);
    // e(1..N) of the transform are data[0..N-1].
    std::vector<double> data(N);
    // Values come from the converted copy p, but the hint is that of the caller's list, which this
    // loop moves. As the sample positions rise, the search mostly continues from where it stopped.
    for (std::size_t j = 0; j < N; ++j)
        data[j] = lookupWith(
            n, [&p](std::size_t k) { return p[k]; }, points, double(j) * dx + xmin);
    // The N real samples are treated as N/2 complex values: odd positions of e hold real parts and
    // even positions imaginary parts.
    auto e = [&data](std::size_t i) -> double& { return data[i - 1]; };

    // Bit reversal of the N/2 complex values.
    std::size_t j = 1;
    for (std::size_t i = 1; i < N; i += 2) {
        // The test swaps a pair once only; without it the second visit would undo the swap. For N
        // = 8, only e(3), e(4) and e(5), e(6) change places.
        if (j > i) {
            std::swap(e(j), e(i));
            std::swap(e(j + 1), e(i + 1));
        }
        std::size_t m = N / 2;
        while (m >= 2 && j > m) {
            j -= m;
            m /= 2;
        }
        j += m;
    }
    // Radix-2 passes.
    std::size_t mmax = 2;
    // mmax is the distance in doubles between the two halves of a butterfly. N = 8 takes two
    // passes, with mmax 2 and 4; N = 2 takes none.
    while (N > mmax) {
        const std::size_t istep = 2 * mmax;
        const double theta = 2.0 * std::numbers::pi / double(mmax);
        // wpr is cos(theta) - 1 written as -2 sin^2(theta / 2), which avoids losing digits when
        // theta is small.
        const double s = std::sin(0.5 * theta);
        const double wpr = -2.0 * s * s;
        const double wpi = std::sin(theta);
        double wr = 1.0;
        double wi = 0.0;
        for (std::size_t m = 1; m < mmax; m += 2) {
            for (std::size_t i = m; i <= N; i += istep) {
                const std::size_t k = i + mmax;
                const double tempr = wr * e(k) - wi * e(k + 1);
                const double tempi = wr * e(k + 1) + wi * e(k);
                e(k) = e(i) - tempr;
                e(k + 1) = e(i + 1) - tempi;
                e(i) += tempr;
                e(i + 1) += tempi;
            }
            // The old wr is kept because the update of wi needs it after wr has been overwritten.
            const double wt = wr;
            wr = wr + (wr * wpr - wi * wpi);
            wi = wi + (wi * wpr + wt * wpi);
        }
        mmax = istep;
    }
    // Unpacking of the real input.
    {
        const double theta = std::numbers::pi / double(N / 2);
        const double s = std::sin(0.5 * theta);
        const double wpr = -2.0 * s * s;
        const double wpi = std::sin(theta);
        double wr = 1.0 + wpr;
        double wi = wpi;
        // Bin k - 1 is separated together with its mirror, bin N/2 - (k - 1), since both need the
        // old values of both. For N = 8 this pairs bins 1 and 3; the middle bin 2 needs no change.
        for (std::size_t k = 2; k <= N / 4; ++k) {
            const std::size_t i1 = 2 * k - 1;
            const std::size_t i2 = 2 * k;
            const std::size_t i3 = N + 3 - 2 * k;
            const std::size_t i4 = i3 + 1;
            const double h1r = 0.5 * (e(i1) + e(i3));
            const double h1i = 0.5 * (e(i2) - e(i4));
            const double h2r = 0.5 * (e(i2) + e(i4));
            const double h2i = -0.5 * (e(i1) - e(i3));
            e(i1) = h1r + wr * h2r - wi * h2i;
            e(i2) = h1i + wr * h2i + wi * h2r;
            e(i3) = h1r - wr * h2r + wi * h2i;
            e(i4) = -h1i + wr * h2i + wi * h2r;
            const double wt = wr;
            wr = wr + (wr * wpr - wi * wpi);
            wi = wi + (wi * wpr + wt * wpi);
        }
        // Bins 0 and N/2 are both real, so they share the first pair: e(1) becomes the sum of all
        // samples and e(2) the even samples minus the odd ones.
        const double h = e(1);
        e(1) = h + e(2);
        e(2) = h - e(2);
    }
    // Powers P_0 .. P_N/2 and the one-sided spectrum of M + 1 points.
    const std::size_t half = N / 2;
    auto power = [&](std::size_t k) {
        if (k == 0)
            return e(1) * e(1);
        if (k == half)
            return e(2) * e(2);
        return e(2 * k + 1) * e(2 * k + 1) + e(2 * k + 2) * e(2 * k + 2);
    };
    // With this scale a sinusoid of amplitude A that exactly fits a bin between 0 and N/2 gives
    // A^2, while a constant c gives 4 c^2 in bin 0.
    const double b = 1.0 / (double(half) * double(half));
    // Bin l at its own frequency l / (N dx), l = 0 .. M (the last at 0.25 / dx).
    const std::size_t M = N / 4;
    std::vector<DVect2> out;
    out.reserve(M + 1);
    for (std::size_t l = 0; l <= M; ++l)
        out.emplace_back(double(l) / (double(N) * dx), power(l) * b);
    return listOf(out);
}

tavi::List spectrum(double damping, double periodMin, double periodMax, const tavi::List& record,
                    std::int64_t steps)
{
    const std::vector<DVect2> p = pointsOf(record);
    const auto bad = [] { throw Exception("Error in input parameters in math.spectra."); };
    // The comparisons are written so that a NaN fails them.
    if (p.size() < 4 || steps < 2 || !(periodMin < periodMax) || !(periodMin >= 0.0) ||
        !(damping >= 0.0) || !(damping < 1.0) || !std::isfinite(periodMax))
        bad();
    const double dt = p[1].x() - p[0].x();
    if (!(dt > 0.0))
        bad();
    std::vector<DVect2> displacement;
    std::vector<DVect2> velocity;
    std::vector<DVect2> acceleration;
    // Steps a damped oscillator of period T through the record from rest, using the exact solution
    // for an acceleration held constant over dt. The factors depend only on T, damping and dt, so
    // they are computed once before the loop. Damping below 1 keeps wd above zero.
    const auto period = [&](double T) {
        const double w = (1.0 / T) * (2.0 * std::numbers::pi);
        const double wd = w * std::sqrt(1.0 - damping * damping);
        const double zw = damping * w;
        const double E = std::exp(-zw * dt);
        const double cw = std::cos(dt * wd);
        const double sw = std::sin(dt * wd);
        const double K1 = -wd * sw - zw * cw;
        const double K2 = wd * cw - zw * sw;
        double u = 0.0;
        double v = 0.0;
        double peak = 0.0;
        for (const DVect2& q : p) {
            const double g = q.y() * (1.0 / (w * w));
            // A is the displacement measured from the static position -g, and B follows from the
            // old u and v. Both must be taken before u is overwritten, because the new v uses them
            // too.
            const double A = u + g;
            const double B = (zw * A + v) / wd;
            u = (A * cw + sw * B) * E - g;
            v = (A * K1 + B * K2) * E;
            peak = std::max(std::fabs(u), peak);
        }
        // The oscillator still moves after the last sample, so its free-vibration amplitude R,
        // reduced by damping until ts, also competes with the recorded peak. Q is not negative, so
        // ts is not negative either and the factor cannot exceed 1.
        const double Q = std::fabs(zw * u + v) / wd;
        const double R = std::sqrt(u * u + Q * Q);
        const double ts = std::atan2(Q, u) / wd;
        const double Sd = std::max(R * std::exp(-zw * ts), peak);
        displacement.emplace_back(T, Sd);
        velocity.emplace_back(T, w * Sd);
        acceleration.emplace_back(T, w * (w * Sd));
    };
    // steps + 1 periods; the loop ends on j == steps, so that the largest count cannot overflow.
    for (std::int64_t j = 0;; ++j) {
        // For periods 0 to 2 in 4 steps and dt = 0.2, T runs 0, 0.5, 1, 1.5, 2 and only the last
        // three are computed. The skip also keeps T = 0 away from the division in period.
        const double T = periodMin + double(j) * (periodMax - periodMin) / double(steps);
        // Periods not above four time steps are skipped.
        if (T * 0.25 > dt)
            period(T);
        if (j == steps)
            break;
    }
    // The three lists share the same periods in the same order, and all are empty when every
    // period was skipped.
    tavi::List out(3);
    out.getForSet(0) = tavi::Parameter(listOf(displacement));
    out.getForSet(1) = tavi::Parameter(listOf(velocity));
    out.getForSet(2) = tavi::Parameter(listOf(acceleration));
    return out;
}

} // namespace kelvorxd::tablenumerics
