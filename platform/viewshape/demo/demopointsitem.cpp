/*
 * Computes marker positions and colours once per count and then reuses them: setCount fills the
 * flat arrays and the extent, render passes the arrays to the target as they are. Marker i owns
 * three floats from 3 * i and four colour bytes from 4 * i, so the arrays and count_ must change
 * together, as they do in setCount. The marker index also serves as local pick and as pick id.
 */
#include "viewshape/demo/demopointsitem.h"

#include "viewframe/src/rendertarget.h"

#include <QtGui/QColor>

#include <cmath>
#include <numbers>

namespace kelvorxd {

DemoPointsItem::DemoPointsItem(QObject* parent, uint32_t type, uint32_t count) : PlotItem(parent, type)
{
    setCount(count);
}

DemoPointsItem::~DemoPointsItem() = default;

DVect3 DemoPointsItem::position(uint32_t i) const
{
    if (i >= count_)
        return DVect3();
    return DVect3(positions_[3 * size_t(i)], positions_[3 * size_t(i) + 1], positions_[3 * size_t(i) + 2]);
}

void DemoPointsItem::setCount(uint32_t count)
{
    count_ = count;
    positions_.resize(size_t(count) * 3);
    colours_.resize(size_t(count) * 4);
    extent_ = DExtent::nothing();
    // The golden angle, about 2.4 radians or 137.5 degrees; turning by it keeps successive markers
    // from lining up in spokes.
    const double golden = std::numbers::pi * (3.0 - std::sqrt(5.0));
    for (uint32_t i = 0; i < count; ++i) {
        // Runs from 0 to 1 inclusive; a single marker takes 0.5, which avoids 0 / 0.
        const double t = count > 1 ? double(i) / double(count - 1) : 0.5;
        const double a = golden * i;
#if KELVOR_DIM == 3
        // A Fibonacci spiral over the sphere.
        const double z = 1.0 - 2.0 * t;
        const double r = std::sqrt(std::max(0.0, 1.0 - z * z));
        const DVect3 p(r * std::cos(a), r * std::sin(a), z);
#else
        // The square root spreads markers evenly by area: t = 0.25 gives r = 0.5, a quarter of the
        // disc.
        const double r = std::sqrt(t);
        const DVect3 p(r * std::cos(a), r * std::sin(a), 0.0);
#endif
        for (unsigned k = 0; k < 3; ++k)
            positions_[3 * size_t(i) + k] = float(p[k]);
#if KELVOR_DIM == 3
        extent_.expandToInclude(p);
#else
        extent_.expandToInclude(DVect2(p.x(), p.y()));
#endif
        // Hue stops at 0.83, since 1.0 would repeat the first marker's red.
        const QColor c = QColor::fromHsvF(t * 0.83, 0.85, 0.9);
        colours_[4 * size_t(i)] = uint8_t(c.red());
        colours_[4 * size_t(i) + 1] = uint8_t(c.green());
        colours_[4 * size_t(i) + 2] = uint8_t(c.blue());
        colours_[4 * size_t(i) + 3] = 255;
    }
    regenerateRequired();
}

uint32_t DemoPointsItem::render(RenderTarget* target, int alpha, uint32_t firstPick)
{
    Q_UNUSED(alpha)
    if (!target || count_ == 0)
        return firstPick;
    RenderTarget::RenderRecord r;
    r.positions_ = positions_.data();
    r.colors_ = colours_.data();
    r.count_ = count_;
    r.size_ = size_;
    r.pick_ = firstPick;
    return target->renderScalarsAsMarks(r);
}

PlotItem* DemoPointsItem::clone(QObject* parent, uint32_t code) const
{
    // The constructor rebuilds the points from the count; the marker size has to be carried over
    // separately.
    auto* item = new DemoPointsItem(parent, code, count_);
    item->setMarkerSize(size_);
    return item;
}

PickObject DemoPointsItem::getPickObject(uint32_t localPick) const
{
    PickObject p;
    p.id_ = localPick;
    p.info_ = QVariant::fromValue(QString::number(localPick));
    return p;
}

} // namespace kelvorxd
