#include "kernel/src/rangeelements.h"

#include "kernel/src/rangeelementcylinder.h"
#include "kernel/src/rangeelementplane.h"
#include "kernel/src/rangeelementposition.h"
#include "kernel/src/rangeelementsphere.h"
#include "kernel/src/rangeelementx.h"

#include "plugshape/include/rangeelementregistry.h"
#include "plugshape/include/rangeelementuintptr.h"

namespace kelvorxd::registration {

void addRangeElements(RangeElementRegistry& registry, kelvor::IProgram* program)
{
    // Here, as they come: the view-drawn remove, rectangle, polygon and ellipse elements.
    for (uint8_t dof = 0; dof < KELVOR_DIM; ++dof)
        registry.add(new RangeElementX(program, dof));
#if KELVOR_DIM == 3
    registry.add(new RangeElementCylinder(program));
#endif
    registry.add(new RangeElementSphere(program, false));
    registry.add(new RangeElementSphere(program, true));
    registry.add(new RangeElementPosition(program));
    registry.add(new RangeElementPlane(program));
    // Here, as they come: named range, project range.
    registry.add(new RangeElementID(program));
    // Here, as they come: component identifier, identifier list, component identifier list,
    // script, group, fid, fid list, extra, extra list, name, orientation, volume,
    // displacement, velocity.
}

} // namespace kelvorxd::registration
