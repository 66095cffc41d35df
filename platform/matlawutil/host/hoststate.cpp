// The zone record of the element-test host and its tables.
#include "matlawutil/host/hoststate.h"

#include <algorithm>
#include <stdexcept>

namespace models::test {

// Answers a model's zone queries from plain settings and evaluates piecewise-linear tables. A
// model turns an identifier into a handle with getTableIndexFromID, then passes the handle to
// getYFromX or getSlopeFromX, which cast it back to a Table. Both table constructors end in the
// same check of ascending x, on which the binary searches in y() and slope() rely.
Table::Table(std::initializer_list<std::pair<double, double>> points)
    : Table(std::vector<std::pair<double, double>>(points))
{
}

Table::Table(std::vector<std::pair<double, double>> points) : points_(std::move(points))
{
    for (std::size_t i = 1; i < points_.size(); ++i) {
        // The negated comparison also rejects a NaN next to another point. Strict ascent keeps the
        // divisors in y() and slope() above zero.
        if (!(points_[i].first > points_[i - 1].first))
            throw std::invalid_argument("Table x values must strictly ascend.");
    }
}

double Table::y(double x) const
{
    if (points_.empty())
        return 0.0;
    if (x <= points_.front().first)
        return points_.front().second;
    if (x >= points_.back().first)
        return points_.back().second;
    // The end checks leave a numeric x strictly inside the range, so hi has a predecessor. With
    // (0, 1), (1, 3) and x = 0.5, t is 0.5 and the result 2.
    const auto hi = std::upper_bound(points_.begin(), points_.end(), x,
                                     [](double v, const auto& p) { return v < p.first; });
    const auto lo = hi - 1;
    const double t = (x - lo->first) / (hi->first - lo->first);
    return lo->second + t * (hi->second - lo->second);
}

double Table::slope(double x) const
{
    if (points_.size() < 2 || x < points_.front().first || x > points_.back().first)
        return 0.0;
    // An x on an inner point belongs to the segment on its right, because upper_bound skips equal
    // values.
    auto hi = std::upper_bound(points_.begin(), points_.end(), x,
                               [](double v, const auto& p) { return v < p.first; });
    if (hi == points_.end())
        --hi; // x on the last point: the last segment
    const auto lo = hi - 1;
    return (hi->second - lo->second) / (hi->first - lo->first);
}

double HostState::getSubZoneVolume() const
{
    return sub_zone_ < subZoneVolumes.size() ? subZoneVolumes[sub_zone_] : 1.0;
}

double HostState::getZoneVolume(bool) const
{
    if (zoneVolume >= 0.0)
        return zoneVolume;
    double sum = 0.0;
    for (std::uint32_t i = 0; i < total_sub_zones_; ++i)
        sum += i < subZoneVolumes.size() ? subZoneVolumes[i] : 1.0;
    return overlay_ > 1 ? sum / overlay_ : sum;
}

double HostState::getTMUtility(unsigned index) const
{
    const auto it = tmUtility.find(index);
    return it == tmUtility.end() ? 0.0 : it->second;
}

double HostState::getFMUtility(unsigned index) const
{
    const auto it = fmUtility.find(index);
    return it == fmUtility.end() ? 0.0 : it->second;
}

void* HostState::getTableIndexFromID(const std::string& id) const
{
    const auto it = tables.find(id);
    // The handle points into the map node, so adding other tables keeps it valid, but erasing this
    // one does not.
    return it == tables.end() ? nullptr : const_cast<Table*>(&it->second);
}

double HostState::getYFromX(void* table, const double& x) const
{
    if (!table)
        throw std::logic_error("Table value asked with a null table handle.");
    return static_cast<const Table*>(table)->y(x);
}

double HostState::getSlopeFromX(void* table, const double& x) const
{
    if (!table)
        throw std::logic_error("Table slope asked with a null table handle.");
    return static_cast<const Table*>(table)->slope(x);
}

} // namespace models::test
