// The numerics of the table script functions, on a script list of (x, y) points (an element
// that is no 2D vector is converted, the runtime raising its error when it cannot be): linear
// lookup with a search hint kept in the list's data, running integral, slopes, the power
// spectrum of resampled data, and the response spectra of an acceleration record.
#pragma once

#include "tavi/src/parameter.h"

#include <cstdint>

namespace kelvorxd::tablenumerics {

// y at x, linear between the points that bracket it (the first or last y outside them; the
// left point's y where two points share an x); 0 for no points. The search starts where the
// last lookup on the same list data ended.
double lookup(const tavi::List& points, double x);
// (x_0, 0), then (x_k, the trapezoidal integral up to x_k).
tavi::List integrate(const tavi::List& points);
// ((x_k + x_k-1) / 2, slope of segment k) for each segment; empty below two points.
tavi::List derivative(const tavi::List& points);
// The power spectrum of the points resampled at N (the power of two not below their count)
// equal steps dx over their x range: M + 1 points (M = N / 4), point l = (l / (N dx), P_l b)
// with P_l the power of frequency bin l and b = 1 / (N / 2)^2. At least two points:
// "table.fft requires at least two points."
tavi::List fft(const tavi::List& points);
// Displacement, pseudo-velocity and pseudo-acceleration response spectra of the record (time,
// ground acceleration; the time step of its first two points) for damping ratios 0 <= d < 1
// and steps + 1 periods from periodMin to periodMax (those not above four time steps are
// skipped): a list of three lists of (period, value). Bad input (fewer than 4 points,
// steps < 2, a period range that is not increasing from 0 or more, a damping outside [0, 1),
// a period or damping that is not finite, a second time not above the first) raises "Error in input
// parameters in math.spectra.".
tavi::List spectrum(double damping, double periodMin, double periodMax, const tavi::List& record,
                    std::int64_t steps);

} // namespace kelvorxd::tablenumerics
