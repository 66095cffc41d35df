#include "viewframe/src/attline.h"

#include "viewframe/src/rendertarget.h"

#include "shared/src/archive.h"

namespace kelvorxd {

AttLine::AttLine(QObject* parent, const QColor& colour, float width)
    : Entity(parent), colour_(colour), width_(width)
{
}

AttLine::~AttLine() = default;

void AttLine::setColor(const QColor& colour)
{
    if (colour == colour_)
        return;
    colour_ = colour;
    Q_EMIT changed();
}

void AttLine::setWidth(float width)
{
    if (width == width_)
        return;
    width_ = width;
    Q_EMIT changed();
}

void AttLine::setStipple(uint16_t pattern)
{
    if (pattern == stipple_)
        return;
    stipple_ = pattern;
    Q_EMIT changed();
}

void AttLine::assign(const AttLine& other)
{
    if (colour_ == other.colour_ && width_ == other.width_ && stipple_ == other.stipple_)
        return;
    colour_ = other.colour_;
    width_ = other.width_;
    stipple_ = other.stipple_;
    Q_EMIT changed();
}

void AttLine::renderState(RenderTarget* target, int alpha) const
{
    if (!target)
        return;
    target->setColor(colour_, alpha);
    target->setLineWidth(width_);
    const bool stippled = stipple_ != 0xFFFF;
    target->setState(RenderTarget::LineStippleState, stippled);
    if (stippled)
        target->setLineStipple(1, stipple_);
}

void AttLine::save(kelvor::Archive2& a) const
{
    a.save("Color", uint32_t(colour_.rgba()));
    a.save("Width", double(width_));
    a.save("Stipple", uint32_t(stipple_));
}

bool AttLine::restore(kelvor::Archive2& a, uint64_t label)
{
    using kelvor::Label;
    switch (label) {
    case Label("Color").encode_: {
        uint32_t rgba = 0;
        a.restore(rgba);
        setColor(QColor::fromRgba(rgba));
        return true;
    }
    case Label("Width").encode_: {
        double w = 1.0;
        a.restore(w);
        setWidth(float(w));
        return true;
    }
    case Label("Stipple").encode_: {
        uint32_t s = 0xFFFF;
        a.restore(s);
        setStipple(uint16_t(s & 0xFFFF));
        return true;
    }
    default:
        return false;
    }
}

} // namespace kelvorxd
