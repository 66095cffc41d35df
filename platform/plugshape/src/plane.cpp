/*
 * Lists a plane as text and carries its origin, orientation and offset through an archive, one
 * label per field.
 */
#include "plugshape/include/plane.h"

#include "module/src/globals.h"
#include "shared/src/archive.h"

namespace kelvorxd {

void Plane::print(kelvor::TextStream& out) const
{
    const Globals* g = Globals::global_;
    // Falls back to 6 digits when no Globals object exists; a vector then takes 3 * 6 + 25 = 43
    // characters, or 29 in two dimensions.
    const int p = g ? int(g->getPrecision()) : 6;
#if KELVOR_DIM == 3
    const int w = 3 * p + 25;
#else
    const int w = 2 * p + 17;
#endif
    out << "origin " << kelvor::fw(getOrigin(), w, 'e', p) << " normal "
        << kelvor::fw(getNormal(), w, 'e', p);
}

void Plane::save(kelvor::Archive2& a) const
{
    a.save("Origin", origin_);
    a.save("Orientation", orientation_);
    a.save("Offset", offset_);
}

bool Plane::restore(kelvor::Archive2& a, uint64_t label)
{
    using kelvor::Label;
    switch (label) {
    case Label("Origin").encode_:
        return a.restore(origin_);
    case Label("Orientation").encode_:
        return a.restore(orientation_);
    case Label("Offset").encode_:
        return a.restore(offset_);
    // validate waits for the finish label because each earlier call restores a single field, so
    // the three may not yet belong together.
    case kelvor::Archive2::finish_:
        validate();
        return false;
    default:
        return false;
    }
}

} // namespace kelvorxd
