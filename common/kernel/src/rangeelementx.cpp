/*
 * Tests one coordinate of a position, or both ends of an object's box along that axis, against the
 * interval held by RangeElementReal. The axis index dof_ picks the coordinate and also selects the
 * display name and the keyword. parse turns the matched keyword into that index and leaves the
 * words after it to the base class, while save and restore let the base handle its own data before
 * the index.
 */
#include "kernel/src/rangeelementx.h"

#include "shared/src/archive.h"

#include <memory>

namespace kelvorxd {

RangeElementX::RangeElementX(kelvor::IProgram* program, uint8_t dof)
    : RangeElementReal(program), dof_(dof)
{
}

QString RangeElementX::getName() const
{
    switch (dof_) {
    case 0:
        return QStringLiteral("Position-X");
    case 1:
        return QStringLiteral("Position-Y");
#if KELVOR_DIM == 3
    case 2:
        return QStringLiteral("Position-Z");
#endif
    default:
        return QStringLiteral("ERROR");
    }
}

const void* RangeElementX::convertToType(TType type) const
{
    if (type == RangeElementX::type_)
        return this;
    return RangeElementReal::convertToType(type);
}

RangeElement* RangeElementX::clone() const
{
    return new RangeElementX(getIProgram(), dof_);
}

void RangeElementX::copy(const IRangeElement* other)
{
    RangeElementReal::copy(other);
    if (const auto* o = dynamic_cast<const RangeElementX*>(other))
        dof_ = o->dof_;
}

bool RangeElementX::isIn(const DVect& pos, const kelvor::IThing* thing) const
{
    // An index outside the build's dimensions matches nothing. The check must stay ahead of the
    // lines that index pos and the box with dof_.
    if (dof_ >= KELVOR_DIM)
        return false;
    // With a null thing the point is tested even when extent is set. For an interval from 0 to 10,
    // a box from 8 to 12 on this axis fails because of its upper end.
    if (isExtent() && thing) {
        const DExtent e = thing->getExtent();
        return RangeElementReal::isIn(e.lowerBound()[dof_]) &&
               RangeElementReal::isIn(e.upperBound()[dof_]);
    }
    return RangeElementReal::isIn(pos[dof_]);
}

QString RangeElementX::getKeywordTable() const
{
#if KELVOR_DIM == 3
    return QStringLiteral("position-x,position-y,position-z");
#else
    return QStringLiteral("position-x,position-y");
#endif
}

QString RangeElementX::getKeyword() const
{
    switch (dof_) {
    case 1:
        return QStringLiteral("position-y");
    case 2:
        return QStringLiteral("position-z");
    default:
        return QStringLiteral("position-x");
    }
}

RangeElement* RangeElementX::parse(const kelvor::IParse& parse, kelvor::IParse::IMark* mark) const
{
    uint32_t index = 0;
    if (parse.isKeyword(getKeywordTable(), &index, mark) != kelvor::IParse::rcOK)
        return nullptr;
    // Keywords are counted from 1, so "position-y" gives index 2 and axis 1. The unique_ptr frees
    // the element if parseRest throws.
    auto e = std::make_unique<RangeElementX>(getIProgram(), uint8_t(index - 1));
    e->parseRest(parse, mark);
    return e.release();
}

void RangeElementX::save(kelvor::Archive2& a) const
{
    RangeElementReal::save(a);
    a.save("DOF", dof_);
}

bool RangeElementX::restore(kelvor::Archive2& a, uint64_t label)
{
    if (RangeElementReal::restore(a, label))
        return true;
    if (label == kelvor::Label("DOF").encode_)
        return a.restore(dof_);
    return false;
}

} // namespace kelvorxd
