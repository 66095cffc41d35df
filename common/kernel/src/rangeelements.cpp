/*
 * Creates one prototype for each kind of range element and hands it to the registry, keeping no
 * pointer itself. A prototype's parse makes a fresh element when its keyword matches, so these
 * objects serve as factories. The order of the calls is part of the behaviour and must survive
 * edits.
 */
#include "kernel/src/rangeelements.h"

#include "kernel/src/rangeelementcylinder.h"
#include "kernel/src/rangeelementextra.h"
#include "kernel/src/rangeelementfid.h"
#include "kernel/src/rangeelementinteractive.h"
#include "kernel/src/rangeelementname.h"
#include "kernel/src/rangeelementnamed.h"
#include "kernel/src/rangeelementorientation.h"
#include "kernel/src/rangeelementplane.h"
#include "kernel/src/rangeelementposition.h"
#include "kernel/src/rangeelementsphere.h"
#include "kernel/src/rangeelementtavi.h"
#include "kernel/src/rangeelementvalue.h"
#include "kernel/src/rangeelementx.h"

#include "plugshape/include/rangeelementgroup.h"
#include "plugshape/include/rangeelementregistry.h"
#include "plugshape/include/rangeelementuintptr.h"

namespace kelvorxd::registration {

void addRangeElements(RangeElementRegistry& registry, kelvor::IProgram* program)
{
    registry.add(new RangeElementInteractiveHide(program));
    registry.add(new RangeElementInteractiveRectangle(program));
    registry.add(new RangeElementInteractivePolygon(program));
    registry.add(new RangeElementInteractiveEllipse(program));
    // One prototype per axis, numbered from 0, so a three-dimensional build adds 0, 1 and 2.
    for (uint8_t dof = 0; dof < KELVOR_DIM; ++dof)
        registry.add(new RangeElementX(program, dof));
#if KELVOR_DIM == 3
    registry.add(new RangeElementCylinder(program));
#endif
    // One class covers both shapes, and the flag selects the annulus. Either prototype's parse
    // accepts both keywords and sets the flag of the new element from the word it read.
    registry.add(new RangeElementSphere(program, false));
    registry.add(new RangeElementSphere(program, true));
    registry.add(new RangeElementPosition(program));
    registry.add(new RangeElementPlane(program));
    registry.add(new RangeElementNamed(program));
    registry.add(new RangeElementNamedProject(program));
    registry.add(new RangeElementID(program));
    registry.add(new RangeElementCID(program));
    registry.add(new RangeElementIDList(program));
    registry.add(new RangeElementCIDList(program));
    // Its constructor connects to the script runtime's symbol signals only if the runtime exists
    // by now. Elements made later by parse or clone run that constructor again and connect for
    // themselves.
    registry.add(new RangeElementTavi(program));
    registry.add(new RangeElementGroup(program));
    // Here, as it comes: contact.
    registry.add(new RangeElementFID(program));
    registry.add(new RangeElementFIDList(program));
    registry.add(new RangeElementExtra(program));
    registry.add(new RangeElementExtraList(program));
    registry.add(new RangeElementName(program));
    registry.add(new RangeElementOrientation(program));
    registry.add(new RangeElementVolume(program));
    registry.add(new RangeElementDisplacement(program));
    registry.add(new RangeElementVelocity(program));
}

} // namespace kelvorxd::registration
