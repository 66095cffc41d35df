/*
 * Connects each kind of engine range element to panels that show and change its values. A
 * constructor asks the base for the element's typed interface and connects to the element's
 * signals, and addControls builds panels from the current values and ties them to a setter and a
 * signal. An edit runs from the control through the setter into the engine element and comes back
 * as the element's signal, which is emitted again inside echo so that the setters ignore what the
 * controls return. The typed pointer is null for a prototype or an element of another kind, and
 * null again after rangeElementDestroyed, so it is tested before use. The generic class has no
 * such pointer and works on the element's command text instead.
 */
#include "viewframe/src/guirangeelements.h"

#include "viewframe/src/attributewidget.h"
#include "viewframe/src/iview.h"
#include "viewframe/src/rendertarget.h"

#include "plugshape/include/range.h"
#include "plugshape/include/rangeelementgroup.h"
#include "plugshape/include/rangeelementreal.h"
#include "plugshape/include/rangeelementuintptr.h"
#include "plugshape/include/rangelist.h"

#include "kernel/interface/irangeelementcylinder.h"
#include "kernel/interface/irangeelementextra.h"
#include "kernel/interface/irangeelementname.h"
#include "kernel/interface/irangeelementnamed.h"
#include "kernel/interface/irangeelementplane.h"
#include "kernel/interface/irangeelementposition.h"
#include "kernel/interface/irangeelementsphere.h"
#include "module/src/parse.h"

#include "base/src/baseexception.h"

#include <QtWidgets/QLineEdit>
#include <QtWidgets/QToolTip>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <memory>

namespace kelvorxd {

namespace {

// The interactive drawing calls take three coordinates. In a two-dimensional build the point is
// put at z = 0, so (3, 4) becomes (3, 4, 0).
DVect3 rangeTo3(const DVect& v)
{
#if KELVOR_DIM == 3
    return v;
#else
    return DVect3(v.x(), v.y(), 0.0);
#endif
}

// Turns a scalar into the same length on each axis, for as many axes as the build has: 2.5 gives
// (2.5, 2.5, 2.5) in three dimensions. Box and sphere use it to step from a centre to opposite
// corners.
DVect uniformVect(double d)
{
    DVect v;
    for (unsigned i = 0; i < DVect::size(); ++i)
        v[i] = d;
    return v;
}

// A panel of one tool, its explanation and a stretch.
AttributeWidget* rangePanel(const QString& title, const QString& whatsThis, QWidget* parent)
{
    auto* panel = new AttributeWidget(title, parent);
    panel->setWhatsThis(whatsThis);
    return panel;
}

// Identifiers travel to and from the controls as decimal text, which holds the full 64 bits. The
// cast settles which overload of QString::number is taken, whatever type uint64_t is on the
// platform.
QString idText64(uint64_t v) { return QString::number(qulonglong(v)); }

} // namespace

// ---------------------------------------------------------------------------------------------
// Position

GuiRangeElementPosition::GuiRangeElementPosition(IRangeElement* element, QObject* parent)
    : GuiRangeElement(element, parent), box_(as<IRangeElementPosition>())
{
    // A prototype, or an element that does not provide this interface, leaves the pointer null; no
    // signal is connected then and the object stays passive.
    if (!box_)
        return;
    // One handler serves both corners because centre and half-width depend on the two together.
    // With corners at 0 and 10 on an axis they are 5 and 5; moving the lower corner to 4 makes
    // them 7 and 3. The signal's argument is therefore ignored and the four values are read from
    // the box.
    auto all = [this](const DVect&) {
        echo([this] {
            Q_EMIT lowerChanged(box_->getLowerBound());
            Q_EMIT upperChanged(box_->getUpperBound());
            Q_EMIT centerChanged(box_->getCenter());
            Q_EMIT halfWidthChanged(box_->getTolerance());
        });
    };
    // The receiver is the base's listener, so these connections belong to this object's connector
    // and not to a Qt connection.
    box_->lowerBoundChanged.connect(listener(), all);
    box_->upperBoundChanged.connect(listener(), all);
}

// Copies nothing from this object: the prototype only settles which class is made, and the new
// object reads its values from the element it is given. The caller's parent becomes the Qt owner.
GuiRangeElement* GuiRangeElementPosition::clone(IRangeElement* element, QObject* parent) const
{
    return new GuiRangeElementPosition(element, parent);
}

// Goes together with calculateDefault below; a kind that overrides one here overrides the other as
// well.
bool GuiRangeElementPosition::usesDefaultButton() const { return true; }

QList<QWidget*> GuiRangeElementPosition::addControls(QWidget* parent)
{
    // The base's qualifier panels come first and are returned even when there is no box to edit.
    QList<QWidget*> panels = GuiRangeElement::addControls(parent);
    if (!box_)
        return panels;
    auto* lower = rangePanel(tr("Lower Corner"), tr("the smallest coordinates of the box"), parent);
    // The tool gets its starting value before it is connected, so filling the control cannot reach
    // the setter and write to the element.
    lower->addDVectTool(box_->getLowerBound());
    lower->dvectConnect(this, &GuiRangeElementPosition::setLower, &GuiRangeElementPosition::lowerChanged);
    auto* upper = rangePanel(tr("Upper Corner"), tr("the largest coordinates of the box"), parent);
    upper->addDVectTool(box_->getUpperBound());
    upper->dvectConnect(this, &GuiRangeElementPosition::setUpper, &GuiRangeElementPosition::upperChanged);
    auto* center = rangePanel(tr("Center"), tr("the centre of the box; its size is kept"), parent);
    center->addDVectTool(box_->getCenter());
    center->dvectConnect(this, &GuiRangeElementPosition::setCenter, &GuiRangeElementPosition::centerChanged);
    auto* half = rangePanel(tr("Half-Width"), tr("half the box's size on each axis; its centre is kept"),
                         parent);
    half->addDVectTool(box_->getTolerance(), 0.0);
    half->dvectConnect(this, &GuiRangeElementPosition::setHalfWidth,
                       &GuiRangeElementPosition::halfWidthChanged);
    panels << lower << upper << center << half;
    return panels;
}

// Centres the box in the view with a half-width of half the view radius. A view centred at (10, 0,
// 0) with radius 8 gives h = 4, so the box runs from 6 to 14 in x and from -4 to 4 on the other
// axes. Without a view the box stays as it is.
void GuiRangeElementPosition::calculateDefault(IView* view, const kelvor::IProgram* program, bool modelPane)
{
    Q_UNUSED(program)
    Q_UNUSED(modelPane)
    if (!box_ || !view)
        return;
    // Both values are taken from the view before the first change to the box, so whatever that
    // change sets off cannot shift the second corner.
    const DVect c = view->getViewCenter();
    const DVect h = uniformVect(0.5 * view->getViewRadius());
    box_->setLowerBound(c - h);
    box_->setUpperBound(c + h);
}

// Reads the corners anew at each drawing, so the outline follows edits without any state of its
// own.
void GuiRangeElementPosition::interactiveRender(RenderTarget* target)
{
    if (!box_ || !target)
        return;
    target->renderInteractiveBox(DExtent3(rangeTo3(box_->getLowerBound()), rangeTo3(box_->getUpperBound())));
}

// With no box the answer is the extent that holds nothing, not a box of size zero at the origin,
// which would count as a place.
DExtent GuiRangeElementPosition::getExtent() const
{
    return box_ ? DExtent(box_->getLowerBound(), box_->getUpperBound()) : DExtent::nothing();
}

void GuiRangeElementPosition::rangeElementDestroyed(shared::Connector* connector)
{
    // Cleared before the base runs, so that a setter, a drawing or an extent query set off from
    // there already finds no box. The engine element must not be reached through this pointer from
    // here on.
    box_ = nullptr;
    GuiRangeElement::rangeElementDestroyed(connector);
}

void GuiRangeElementPosition::setLower(const DVect& v)
{
    // Two separate guards: echoing() drops what a control hands back while it is being refreshed,
    // and the comparison drops an edit that changes nothing, which would otherwise cause a
    // needless change of the element. Only operator== is asked of DVect.
    if (box_ && !echoing() && !(v == box_->getLowerBound()))
        box_->setLowerBound(v);
}

void GuiRangeElementPosition::setUpper(const DVect& v)
{
    if (box_ && !echoing() && !(v == box_->getUpperBound()))
        box_->setUpperBound(v);
}

void GuiRangeElementPosition::setCenter(const DVect& v)
{
    // The class listens to no signal for the centre itself; the controls learn of the move through
    // the signals of the two corners, which refresh the four fields together.
    if (box_ && !echoing() && !(v == box_->getCenter()))
        box_->setCenter(v);
}

void GuiRangeElementPosition::setHalfWidth(const DVect& v)
{
    // What this class calls the half-width is the engine's tolerance, here as in addControls and
    // in the constructor's handler.
    if (box_ && !echoing() && !(v == box_->getTolerance()))
        box_->setTolerance(v);
}

// ---------------------------------------------------------------------------------------------
// Sphere

GuiRangeElementSphere::GuiRangeElementSphere(IRangeElement* element, QObject* parent)
    : GuiRangeElement(element, parent), sphere_(as<IRangeElementSphere>())
{
    if (!sphere_)
        return;
    // The inner lambdas may capture by reference, because echo calls them before it returns and
    // keeps nothing.
    sphere_->centerChanged.connect(listener(), [this](const DVect& c) { echo([&] { Q_EMIT centerChanged(c); }); });
    // The engine's radius2 is the outer radius and radius1 the inner one. The plain name "radius"
    // in this class stands for the outer one.
    sphere_->radius2Changed.connect(listener(), [this](double r) { echo([&] { Q_EMIT radiusChanged(r); }); });
    sphere_->radius1Changed.connect(listener(), [this](double r) { echo([&] { Q_EMIT innerRadiusChanged(r); }); });
}

GuiRangeElement* GuiRangeElementSphere::clone(IRangeElement* element, QObject* parent) const
{
    return new GuiRangeElementSphere(element, parent);
}

bool GuiRangeElementSphere::usesDefaultButton() const { return true; }

QList<QWidget*> GuiRangeElementSphere::addControls(QWidget* parent)
{
    QList<QWidget*> panels = GuiRangeElement::addControls(parent);
    if (!sphere_)
        return panels;
    auto* center = rangePanel(tr("Center"), tr("the centre of the sphere"), parent);
    center->addDVectTool(sphere_->getCenter());
    center->dvectConnect(this, &GuiRangeElementSphere::setCenter, &GuiRangeElementSphere::centerChanged);
    auto* radius = rangePanel(tr("Radius"), tr("the (outer) radius"), parent);
    radius->addDoubleTool(sphere_->getRadius2(), 0.0);
    radius->doubleConnect(this, &GuiRangeElementSphere::setRadius, &GuiRangeElementSphere::radiusChanged);
    panels << center << radius;
    // Whether the inner radius gets a panel is settled when the panels are built. The constructor
    // connects radius1Changed in either case; without the panel its signal simply has no control
    // to refresh.
    if (sphere_->isAnnulus()) {
        auto* inner = rangePanel(tr("Inner Radius"), tr("what lies nearer the centre does not pass"), parent);
        inner->addDoubleTool(sphere_->getRadius1(), 0.0);
        inner->doubleConnect(this, &GuiRangeElementSphere::setInnerRadius,
                             &GuiRangeElementSphere::innerRadiusChanged);
        panels << inner;
    }
    return panels;
}

void GuiRangeElementSphere::calculateDefault(IView* view, const kelvor::IProgram* program, bool modelPane)
{
    Q_UNUSED(program)
    Q_UNUSED(modelPane)
    if (!sphere_ || !view)
        return;
    // With a view radius of 8 the outer radius becomes 4 and, for an annulus, the inner one 2, so
    // the shell is as thick as its hollow is wide from the centre. A full sphere keeps its radius1
    // untouched.
    const double r = view->getViewRadius();
    sphere_->setCenter(view->getViewCenter());
    sphere_->setRadius2(0.5 * r);
    if (sphere_->isAnnulus())
        sphere_->setRadius1(0.25 * r);
}

void GuiRangeElementSphere::interactiveRender(RenderTarget* target)
{
    if (!sphere_ || !target)
        return;
    target->renderInteractiveSphere(rangeTo3(sphere_->getCenter()), sphere_->getRadius2(), 10, 10);
    // The hollow is drawn as a second sphere about the same centre, but only when it has a size;
    // an annulus with inner radius 0 looks like a full sphere.
    if (sphere_->isAnnulus() && sphere_->getRadius1() > 0.0)
        target->renderInteractiveSphere(rangeTo3(sphere_->getCenter()), sphere_->getRadius1(), 10, 10);
}

DExtent GuiRangeElementSphere::getExtent() const
{
    if (!sphere_)
        return DExtent::nothing();
    // The box around the outer sphere; the inner radius has no influence on it. Centre (1, 2, 3)
    // and radius 2 give the corners (-1, 0, 1) and (3, 4, 5).
    const DVect r = uniformVect(sphere_->getRadius2());
    return DExtent(sphere_->getCenter() - r, sphere_->getCenter() + r);
}

void GuiRangeElementSphere::rangeElementDestroyed(shared::Connector* connector)
{
    sphere_ = nullptr;
    GuiRangeElement::rangeElementDestroyed(connector);
}

void GuiRangeElementSphere::setCenter(const DVect& v)
{
    // Unlike the box's setters, this and the two radius setters do not compare with the current
    // value. The echoing() test alone keeps a value the sphere has just announced from being
    // written again.
    if (sphere_ && !echoing())
        sphere_->setCenter(v);
}

void GuiRangeElementSphere::setRadius(const double& r)
{
    if (sphere_ && !echoing())
        sphere_->setRadius2(r);
}

void GuiRangeElementSphere::setInnerRadius(const double& r)
{
    if (sphere_ && !echoing())
        sphere_->setRadius1(r);
}

// ---------------------------------------------------------------------------------------------
// Cylinder

#if KELVOR_DIM == 3
GuiRangeElementCylinder::GuiRangeElementCylinder(IRangeElement* element, QObject* parent)
    : GuiRangeElement(element, parent), cylinder_(as<IRangeElementCylinder>())
{
    // The whole class exists only in a three-dimensional build, so code that names it needs the
    // same condition around it.
    if (!cylinder_)
        return;
    cylinder_->beginChanged.connect(listener(), [this](const DVect& v) { echo([&] { Q_EMIT beginChanged(v); }); });
    cylinder_->endChanged.connect(listener(), [this](const DVect& v) { echo([&] { Q_EMIT endChanged(v); }); });
    cylinder_->radius2Changed.connect(listener(), [this](double r) { echo([&] { Q_EMIT radiusChanged(r); }); });
    cylinder_->radius1Changed.connect(listener(), [this](double r) { echo([&] { Q_EMIT innerRadiusChanged(r); }); });
}

GuiRangeElement* GuiRangeElementCylinder::clone(IRangeElement* element, QObject* parent) const
{
    return new GuiRangeElementCylinder(element, parent);
}

bool GuiRangeElementCylinder::usesDefaultButton() const { return true; }

QList<QWidget*> GuiRangeElementCylinder::addControls(QWidget* parent)
{
    QList<QWidget*> panels = GuiRangeElement::addControls(parent);
    if (!cylinder_)
        return panels;
    auto* begin = rangePanel(tr("End 1"), tr("the centre of the first end"), parent);
    begin->addDVectTool(cylinder_->getBegin());
    begin->dvectConnect(this, &GuiRangeElementCylinder::setBegin, &GuiRangeElementCylinder::beginChanged);
    auto* end = rangePanel(tr("End 2"), tr("the centre of the second end"), parent);
    end->addDVectTool(cylinder_->getEnd());
    end->dvectConnect(this, &GuiRangeElementCylinder::setEnd, &GuiRangeElementCylinder::endChanged);
    auto* radius = rangePanel(tr("Radius"), tr("the outer radius"), parent);
    radius->addDoubleTool(cylinder_->getRadius2(), 0.0);
    radius->doubleConnect(this, &GuiRangeElementCylinder::setRadius, &GuiRangeElementCylinder::radiusChanged);
    // The inner radius has its panel at any time, unlike the sphere's: a cylinder with inner
    // radius 0 is simply solid, and the field is how it becomes hollow.
    auto* inner = rangePanel(tr("Inner Radius"), tr("what lies nearer the axis does not pass"), parent);
    inner->addDoubleTool(cylinder_->getRadius1(), 0.0);
    inner->doubleConnect(this, &GuiRangeElementCylinder::setInnerRadius,
                         &GuiRangeElementCylinder::innerRadiusChanged);
    panels << begin << end << radius << inner;
    return panels;
}

void GuiRangeElementCylinder::calculateDefault(IView* view, const kelvor::IProgram* program, bool modelPane)
{
    Q_UNUSED(program)
    Q_UNUSED(modelPane)
    if (!cylinder_ || !view)
        return;
    // The axis follows the view's up direction and is as long as the view radius. With centre (0,
    // 0, 0), up (0, 0, 1) and radius 8 the ends lie at z = -4 and z = 4, and the outer radius is
    // 2.
    const double r = view->getViewRadius();
    const DVect c = view->getViewCenter();
    cylinder_->setBegin(c - view->getUp() * (0.5 * r));
    cylinder_->setEnd(c + view->getUp() * (0.5 * r));
    // The first argument is the inner radius, the second the outer. Passing 0 for the inner one
    // makes the default cylinder solid even if it was hollow before.
    cylinder_->setRadius(0.0, 0.25 * r);
}

void GuiRangeElementCylinder::interactiveRender(RenderTarget* target)
{
    if (!cylinder_ || !target)
        return;
    // The ends need no rangeTo3 here, as DVect already has three coordinates wherever this class
    // is built.
    target->renderInteractiveCylinder(cylinder_->getBegin(), cylinder_->getEnd(), cylinder_->getRadius2(), 20);
    if (cylinder_->getRadius1() > 0.0)
        target->renderInteractiveCylinder(cylinder_->getBegin(), cylinder_->getEnd(), cylinder_->getRadius1(), 20);
}

void GuiRangeElementCylinder::rangeElementDestroyed(shared::Connector* connector)
{
    cylinder_ = nullptr;
    GuiRangeElement::rangeElementDestroyed(connector);
}

void GuiRangeElementCylinder::setBegin(const DVect& v)
{
    if (cylinder_ && !echoing())
        cylinder_->setBegin(v);
}

void GuiRangeElementCylinder::setEnd(const DVect& v)
{
    if (cylinder_ && !echoing())
        cylinder_->setEnd(v);
}

void GuiRangeElementCylinder::setRadius(const double& r)
{
    // The engine takes the two radii as a pair, so the one not edited is read back and passed
    // along. With inner 1 and outer 3, entering 5 here calls setRadius(1, 5).
    if (cylinder_ && !echoing() && r != cylinder_->getRadius2())
        cylinder_->setRadius(cylinder_->getRadius1(), r);
}

void GuiRangeElementCylinder::setInnerRadius(const double& r)
{
    // The mirror case: the new value goes first and the present outer radius is kept. Swapping the
    // arguments would turn the hollow into the outer wall.
    if (cylinder_ && !echoing() && r != cylinder_->getRadius1())
        cylinder_->setRadius(r, cylinder_->getRadius2());
}
#endif

// ---------------------------------------------------------------------------------------------
// Plane

GuiRangeElementPlane::GuiRangeElementPlane(IRangeElement* element, QObject* parent)
    : GuiRangeElement(element, parent), plane_(as<IRangeElementPlane>())
{
    if (!plane_)
        return;
    plane_->originChanged.connect(listener(), [this](const DVect& v) { echo([&] { Q_EMIT originChanged(v); }); });
    plane_->normalChanged.connect(listener(), [this](const DVect& v) { echo([&] { Q_EMIT normalChanged(v); }); });
    // The list control works with positions, so the kind goes out as its integer value.
    plane_->kindChanged.connect(listener(), [this](IRangeElementPlane::Kind k) {
        echo([&] { Q_EMIT kindChanged(int(k)); });
    });
    plane_->distanceChanged.connect(listener(), [this](double d) { echo([&] { Q_EMIT distanceChanged(d); }); });
}

GuiRangeElement* GuiRangeElementPlane::clone(IRangeElement* element, QObject* parent) const
{
    return new GuiRangeElementPlane(element, parent);
}

bool GuiRangeElementPlane::usesDefaultButton() const { return true; }

QList<QWidget*> GuiRangeElementPlane::addControls(QWidget* parent)
{
    QList<QWidget*> panels = GuiRangeElement::addControls(parent);
    if (!plane_)
        return panels;
    auto* origin = rangePanel(tr("Origin"), tr("a point of the plane"), parent);
    origin->addDVectTool(plane_->getOrigin());
    origin->dvectConnect(this, &GuiRangeElementPlane::setOrigin, &GuiRangeElementPlane::originChanged);
    auto* normal = rangePanel(tr("Normal"), tr("the direction the plane faces (above is that side)"), parent);
    // The field shows getNormalUser, and setNormal compares with the same form. Were one of them
    // to use getNormal, as the drawing does, an untouched field could look like an edit.
    normal->addDVectTool(plane_->getOrientation().getNormalUser());
    normal->dvectConnect(this, &GuiRangeElementPlane::setNormal, &GuiRangeElementPlane::normalChanged);
    auto* kind = rangePanel(tr("Passes"), tr("what passes: the side above, the side below, or what "
                                          "lies within the distance"),
                         parent);
    // The position in this list is used directly as the value of IRangeElementPlane::Kind, both
    // ways. A new or moved entry must match the enumeration, and the upper limit in setKind must
    // grow with the list.
    kind->addListTool({tr("Above"), tr("Below"), tr("Within Distance")}, int(plane_->getKind()));
    kind->listConnect(this, &GuiRangeElementPlane::setKind, &GuiRangeElementPlane::kindChanged);
    auto* distance = rangePanel(tr("Distance"), tr("how far from the plane an object may lie"), parent);
    distance->addDoubleTool(plane_->getDistance(), 0.0);
    distance->doubleConnect(this, &GuiRangeElementPlane::setDistance, &GuiRangeElementPlane::distanceChanged);
    panels << origin << normal << kind << distance;
    return panels;
}

void GuiRangeElementPlane::calculateDefault(IView* view, const kelvor::IProgram* program, bool modelPane)
{
    Q_UNUSED(program)
    Q_UNUSED(modelPane)
    if (!plane_ || !view)
        return;
    // Only the origin moves into view; normal, kind and distance keep their values, so a plane
    // that was already turned stays turned.
    plane_->setOrigin(view->getViewCenter());
}

void GuiRangeElementPlane::interactiveRender(RenderTarget* target)
{
    if (!plane_ || !target)
        return;
    // As large as the view shows the model.
    const IView* view = target->getIView();
    // Without a view to measure by, the plane is drawn with size 1.
    const double size = view ? view->getViewRadius() : 1.0;
    // Drawing needs a three-dimensional orientation, so a two-dimensional normal such as (0, 1) is
    // first widened to (0, 1, 0).
    const DVect3 n = rangeTo3(plane_->getOrientation().getNormal());
    target->renderInteractivePlane(rangeTo3(plane_->getOrigin()), Orientation3(n), size);
}

void GuiRangeElementPlane::rangeElementDestroyed(shared::Connector* connector)
{
    plane_ = nullptr;
    GuiRangeElement::rangeElementDestroyed(connector);
}

void GuiRangeElementPlane::setOrigin(const DVect& v)
{
    if (plane_ && !echoing() && !(v == plane_->getOrigin()))
        plane_->setOrigin(v);
}

void GuiRangeElementPlane::setNormal(const DVect& v)
{
    // The vector is turned into an Orientation, since the engine plane is set by its orientation
    // and not by a bare normal.
    if (plane_ && !echoing() && !(v == plane_->getOrientation().getNormalUser()))
        plane_->setOrientation(Orientation(v));
}

void GuiRangeElementPlane::setKind(int kind)
{
    // The bounds are tested before the cast, so a position such as -1 or 3 never becomes a Kind
    // that the list does not offer.
    if (plane_ && !echoing() && kind >= 0 && kind <= 2 && kind != int(plane_->getKind()))
        plane_->setKind(IRangeElementPlane::Kind(kind));
}

void GuiRangeElementPlane::setDistance(const double& d)
{
    if (plane_ && !echoing() && d != plane_->getDistance())
        plane_->setDistance(d);
}

// ---------------------------------------------------------------------------------------------
// Group

GuiRangeElementGroup::GuiRangeElementGroup(IRangeElement* element, QObject* parent)
    : GuiRangeElement(element, parent), group_(as<RangeElementGroup>())
{
    if (!group_)
        return;
    // Group and slot have a signal each, so a change of one refreshes only its own field.
    group_->groupChanged.connect(listener(), [this](const QString& s) { echo([&] { Q_EMIT groupChanged(s); }); });
    group_->slotChanged.connect(listener(), [this](const QString& s) { echo([&] { Q_EMIT slotChanged(s); }); });
}

GuiRangeElement* GuiRangeElementGroup::clone(IRangeElement* element, QObject* parent) const
{
    return new GuiRangeElementGroup(element, parent);
}

QList<QWidget*> GuiRangeElementGroup::addControls(QWidget* parent)
{
    QList<QWidget*> panels = GuiRangeElement::addControls(parent);
    if (!group_)
        return panels;
    auto* group = rangePanel(tr("Group"), tr("the name of the group whose objects pass"), parent);
    group->addStringTool(group_->getGroupName());
    group->stringConnect(this, &GuiRangeElementGroup::setGroup, &GuiRangeElementGroup::groupChanged);
    auto* slot = rangePanel(tr("Slot"), tr("the slot the group is looked for in; any slot when empty"), parent);
    slot->addStringTool(group_->getSlotName());
    slot->stringConnect(this, &GuiRangeElementGroup::setSlot, &GuiRangeElementGroup::slotChanged);
    panels << group << slot;
    return panels;
}

void GuiRangeElementGroup::rangeElementDestroyed(shared::Connector* connector)
{
    group_ = nullptr;
    GuiRangeElement::rangeElementDestroyed(connector);
}

// Goes through setSlot and so shares its rules: nothing happens without an element, during an
// echo, or when the slot already has that name.
void GuiRangeElementGroup::setBasicSlot(const QString& slot) { setSlot(slot); }

void GuiRangeElementGroup::setGroup(const QString& name)
{
    if (group_ && !echoing() && name != group_->getGroupName())
        group_->setGroupName(name);
}

void GuiRangeElementGroup::setSlot(const QString& name)
{
    // An empty name is passed on like any other, since an empty slot is a valid setting.
    if (group_ && !echoing() && name != group_->getSlotName())
        group_->setSlotName(name);
}

// ---------------------------------------------------------------------------------------------
// ID, Component ID

GuiRangeElementUIntPtr::GuiRangeElementUIntPtr(IRangeElement* element, QObject* parent)
    : GuiRangeElement(element, parent), ids_(as<IRangeElementUIntPtr>())
{
    if (!ids_)
        return;
    // The engine announces both ends in one signal, so both fields are refreshed even when only
    // one end moved.
    ids_->rangeChanged.connect(listener(), [this](uint64_t a, uint64_t b) {
        echo([&] {
            Q_EMIT firstChanged(idText64(a));
            Q_EMIT secondChanged(idText64(b));
        });
    });
}

GuiRangeElement* GuiRangeElementUIntPtr::clone(IRangeElement* element, QObject* parent) const
{
    return new GuiRangeElementUIntPtr(element, parent);
}

QList<QWidget*> GuiRangeElementUIntPtr::addControls(QWidget* parent)
{
    QList<QWidget*> panels = GuiRangeElement::addControls(parent);
    if (!ids_)
        return panels;
    auto* first = rangePanel(tr("From"), tr("the first identifier that passes"), parent);
    first->addStringTool(idText64(ids_->getFirst()));
    first->stringConnect(this, &GuiRangeElementUIntPtr::setFirst, &GuiRangeElementUIntPtr::firstChanged);
    auto* second = rangePanel(tr("To"), tr("the last identifier that passes"), parent);
    second->addStringTool(idText64(ids_->getSecond()));
    second->stringConnect(this, &GuiRangeElementUIntPtr::setSecond, &GuiRangeElementUIntPtr::secondChanged);
    panels << first << second;
    return panels;
}

void GuiRangeElementUIntPtr::rangeElementDestroyed(shared::Connector* connector)
{
    ids_ = nullptr;
    GuiRangeElement::rangeElementDestroyed(connector);
}

// Both setters share one routine; the flag tells which end of the range the text is meant for.
void GuiRangeElementUIntPtr::setFirst(const QString& text) { setFromText(text, true); }
void GuiRangeElementUIntPtr::setSecond(const QString& text) { setFromText(text, false); }

// Reads the text as a decimal number and replaces one end of the range. With the range 5 to 9, "
// 12 " entered under "To" is trimmed and calls setRange(5, 12). Texts such as "abc" or "0" change
// nothing in the element, and the field is given its old value back.
void GuiRangeElementUIntPtr::setFromText(const QString& text, bool first)
{
    if (!ids_ || echoing())
        return;
    bool ok = false;
    const uint64_t v = text.trimmed().toULongLong(&ok);
    const uint64_t a = ids_->getFirst();
    const uint64_t b = ids_->getSecond();
    // Both tests are needed: a failed conversion yields 0 with ok false, while the text "0"
    // converts properly and must still be turned down.
    if (!ok || v == 0) {
        // Not an identifier: the field shows the value again.
        echo([&] { Q_EMIT first ? firstChanged(idText64(a)) : secondChanged(idText64(b)); });
        return;
    }
    // The ends are set as a pair, so the untouched one is passed with the value read above.
    if (v != (first ? a : b))
        ids_->setRange(first ? v : a, first ? b : v);
}

// ---------------------------------------------------------------------------------------------
// Volume, Displacement, Velocity

GuiRangeElementReal::GuiRangeElementReal(IRangeElement* element, QObject* parent)
    : GuiRangeElement(element, parent), real_(as<IRangeElementReal>())
{
    if (!real_)
        return;
    // The signal's pair is left unused; both bounds are read from the element inside the echo, so
    // each field shows what the element now holds.
    real_->valueChanged.connect(listener(), [this](const DVect2&) {
        echo([this] {
            Q_EMIT lowChanged(real_->getLow());
            Q_EMIT highChanged(real_->getHigh());
        });
    });
}

GuiRangeElement* GuiRangeElementReal::clone(IRangeElement* element, QObject* parent) const
{
    return new GuiRangeElementReal(element, parent);
}

QList<QWidget*> GuiRangeElementReal::addControls(QWidget* parent)
{
    QList<QWidget*> panels = GuiRangeElement::addControls(parent);
    if (!real_)
        return panels;
    auto* low = rangePanel(tr("Lower Bound"), tr("the smallest value that passes"), parent);
    low->addDoubleTool(real_->getLow());
    low->doubleConnect(this, &GuiRangeElementReal::setLow, &GuiRangeElementReal::lowChanged);
    auto* high = rangePanel(tr("Upper Bound"), tr("the largest value that passes"), parent);
    high->addDoubleTool(real_->getHigh());
    high->doubleConnect(this, &GuiRangeElementReal::setHigh, &GuiRangeElementReal::highChanged);
    panels << low << high;
    return panels;
}

void GuiRangeElementReal::rangeElementDestroyed(shared::Connector* connector)
{
    real_ = nullptr;
    GuiRangeElement::rangeElementDestroyed(connector);
}

void GuiRangeElementReal::setLow(const double& v)
{
    // The range is set as a whole, so the other bound is read back: with 1 to 5, entering 2 here
    // calls setRange(2, 5).
    if (real_ && !echoing() && v != real_->getLow())
        real_->setRange(v, real_->getHigh());
}

void GuiRangeElementReal::setHigh(const double& v)
{
    if (real_ && !echoing() && v != real_->getHigh())
        real_->setRange(real_->getLow(), v);
}

// ---------------------------------------------------------------------------------------------
// Extra

GuiRangeElementExtra::GuiRangeElementExtra(IRangeElement* element, QObject* parent)
    : GuiRangeElementReal(element, parent), extra_(as<IRangeElementExtra>())
{
    // extra_ and the base's real_ are two interfaces of the same engine element. The base
    // constructor has already connected the bounds, so only the index is added here.
    if (extra_)
        extra_->indexChanged.connect(listener(), [this](int i) { echo([&] { Q_EMIT indexChanged(i); }); });
}

GuiRangeElement* GuiRangeElementExtra::clone(IRangeElement* element, QObject* parent) const
{
    return new GuiRangeElementExtra(element, parent);
}

QList<QWidget*> GuiRangeElementExtra::addControls(QWidget* parent)
{
    // Builds on the panels of the real-valued base, so the order is qualifiers, bounds, then the
    // slot.
    QList<QWidget*> panels = GuiRangeElementReal::addControls(parent);
    if (!extra_)
        return panels;
    auto* index = rangePanel(tr("Extra Slot"), tr("the extra variable (from 1) whose value is tested"), parent);
    index->addIntTool(extra_->getIndex(), 1, INT_MAX);
    index->intConnect(this, &GuiRangeElementExtra::setIndex, &GuiRangeElementExtra::indexChanged);
    panels << index;
    return panels;
}

void GuiRangeElementExtra::rangeElementDestroyed(shared::Connector* connector)
{
    extra_ = nullptr;
    // Must go through GuiRangeElementReal and not straight to GuiRangeElement, or real_ would
    // still point to the element after it is gone.
    GuiRangeElementReal::rangeElementDestroyed(connector);
}

void GuiRangeElementExtra::setIndex(int index)
{
    // The lower limit is repeated here although the control has it too, because the setter can
    // also be called without the control.
    if (extra_ && !echoing() && index >= 1 && index != extra_->getIndex())
        extra_->setIndex(index);
}

// ---------------------------------------------------------------------------------------------
// Name

GuiRangeElementName::GuiRangeElementName(IRangeElement* element, QObject* parent)
    : GuiRangeElement(element, parent), names_(as<IRangeElementName>())
{
    // Every change of the names, a whole new set included, ends in the element's changed.
    if (names_)
        element->changed.connect(listener(), [this] { echo([this] { Q_EMIT namesChanged(getNamesText()); }); });
}

GuiRangeElement* GuiRangeElementName::clone(IRangeElement* element, QObject* parent) const
{
    return new GuiRangeElementName(element, parent);
}

QList<QWidget*> GuiRangeElementName::addControls(QWidget* parent)
{
    QList<QWidget*> panels = GuiRangeElement::addControls(parent);
    if (!names_)
        return panels;
    auto* names = rangePanel(tr("Names"), tr("the names of the objects that pass, separated by blanks"), parent);
    names->addStringTool(getNamesText());
    names->stringConnect(this, &GuiRangeElementName::setNames, &GuiRangeElementName::namesChanged);
    panels << names;
    return panels;
}

void GuiRangeElementName::rangeElementDestroyed(shared::Connector* connector)
{
    names_ = nullptr;
    GuiRangeElement::rangeElementDestroyed(connector);
}

// The names come out of a set, whose order is not defined. Sorting makes the same names give the
// same text each time: wall and base show as "base wall".
QString GuiRangeElementName::getNamesText() const
{
    if (!names_)
        return QString();
    QStringList list = names_->getNames(true).values();
    list.sort();
    return list.join(QLatin1Char(' '));
}

void GuiRangeElementName::setNames(const QString& text)
{
    if (!names_ || echoing())
        return;
    // Lower case and skipped empty parts bring the text into one form, and the set drops repeats:
    // "Wall  base wall" becomes the two names wall and base. An empty text gives an empty set.
    const QStringList words = text.toLower().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QSet<QString> wanted(words.begin(), words.end());
    // Compared as sets, so a different order, other capitals or extra blanks do not count as a
    // change of the element.
    if (wanted == names_->getNames(true))
        return;
    names_->setNames(wanted);
}

// ---------------------------------------------------------------------------------------------
// Named Range, Project Range

GuiRangeElementNamed::GuiRangeElementNamed(IRangeElement* element, QObject* parent)
    : GuiRangeElement(element, parent), named_(as<IRangeElementNamed>())
{
    if (named_)
        named_->nameChanged.connect(listener(), [this](const QString& s) { echo([&] { Q_EMIT rangeNameChanged(s); }); });
}

GuiRangeElement* GuiRangeElementNamed::clone(IRangeElement* element, QObject* parent) const
{
    return new GuiRangeElementNamed(element, parent);
}

QList<QWidget*> GuiRangeElementNamed::addControls(QWidget* parent)
{
    QList<QWidget*> panels = GuiRangeElement::addControls(parent);
    if (!named_)
        return panels;
    auto* name = rangePanel(tr("Range Name"), tr("the named range whose objects pass"), parent);
    name->addStringTool(named_->getFilterName());
    name->stringConnect(this, &GuiRangeElementNamed::setRangeName, &GuiRangeElementNamed::rangeNameChanged);
    panels << name;
    return panels;
}

void GuiRangeElementNamed::rangeElementDestroyed(shared::Connector* connector)
{
    named_ = nullptr;
    GuiRangeElement::rangeElementDestroyed(connector);
}

void GuiRangeElementNamed::setRangeName(const QString& name)
{
    // The name goes to the engine as typed, neither trimmed nor put in lower case, unlike the
    // words of the name element.
    if (named_ && !echoing() && name != named_->getFilterName())
        named_->setFilterName(name);
}

// ---------------------------------------------------------------------------------------------
// Generic

GuiRangeElementGeneric::GuiRangeElementGeneric(IRangeElement* element, QObject* parent)
    : GuiRangeElement(element, parent)
{
    // There is no typed interface whose signals could be used, so the base's general changed
    // signal stands in, and the whole text is sent out again each time.
    connect(this, &GuiRangeElement::changed, this, [this] { echo([this] { Q_EMIT wordsChanged(getWords()); }); });
}

GuiRangeElement* GuiRangeElementGeneric::clone(IRangeElement* element, QObject* parent) const
{
    return new GuiRangeElementGeneric(element, parent);
}

QList<QWidget*> GuiRangeElementGeneric::addControls(QWidget* parent)
{
    QList<QWidget*> panels = GuiRangeElement::addControls(parent);
    // The element is asked of the base at each use here and below, so this class holds no pointer
    // of its own that would have to be cleared.
    if (!rangeElement())
        return panels;
    auto* words = rangePanel(tr("Words"), tr("the element as the range command writes it"), parent);
    words->addStringTool(getWords());
    // The field is wired by hand and not through stringConnect, because a text that is turned down
    // needs the old words restored and the reason shown beside the field.
    QLineEdit* edit = words->lastString();
    connect(edit, &QLineEdit::editingFinished, this, [this, edit] {
        // editingFinished also comes when the field merely loses the focus. Without this test,
        // leaving an unchanged field would parse the text and announce a change.
        if (edit->text() == getWords())
            return;
        QString error;
        if (!setWords(edit->text(), &error)) {
            // The element is unchanged after a failure, so getWords still gives the valid text.
            // The reason appears at the field's lower left corner.
            edit->setText(getWords());
            QToolTip::showText(edit->mapToGlobal(QPoint(0, edit->height())), error, edit);
        }
    });
    // The field itself is the context object, so the connection ends when the panel is deleted.
    connect(this, &GuiRangeElementGeneric::wordsChanged, edit, [edit](const QString& text) {
        // Setting an equal text would still move the cursor to the end, so it is skipped. setText
        // does not raise editingFinished, so this cannot start another round of parsing.
        if (edit->text() != text)
            edit->setText(text);
    });
    panels << words;
    return panels;
}

QString GuiRangeElementGeneric::getWords() const
{
    const RangeElement* e = rangeElement();
    if (!e)
        return QString();
    QStringList words;
    // The pieces may carry blanks of their own or be empty; trimming and skipping leaves exactly
    // one blank between words, so " group ", "" and "wall" give "group wall". The comparison in
    // the field's handler relies on this steady form.
    for (const QString& w : e->getCommandSwitches()) {
        const QString t = w.trimmed();
        if (!t.isEmpty())
            words << t;
    }
    return words.join(QLatin1Char(' '));
}

// Parses the text into a scratch range first and copies into the live element only after each
// check has passed, so a refused text leaves the element as it was. The element object itself
// stays the same, which keeps existing pointers and connections valid. On failure the result is
// false and error, when given, holds the message.
bool GuiRangeElementGeneric::setWords(const QString& text, QString* error)
{
    RangeElement* e = rangeElement();
    // Lets each refusal be a single return statement; error may be null when the caller does not
    // want the message.
    auto fail = [error](const QString& message) {
        if (error)
            *error = message;
        return false;
    };
    if (!e)
        return fail(tr("The range element no longer exists."));
    // Declared outside the try block because the element read from it is still needed for the copy
    // at the end.
    Range parsed;
    try {
        Parse parse(kelvor::InputLine(text, QStringLiteral("Range Element"), 1, false, false));
        RangeList::parse(&parsed, parse, nullptr, true);
        // Words left over after the element are reported too. The call sits inside the try block,
        // so an Exception from it ends as a message like any other parsing error.
        if (parse.isToken())
            parse.checkError(kelvor::IParse::rcExtra);
    } catch (const Exception& x) {
        return fail(QString::fromUtf8(x.what()));
    }
    // Exactly one element is accepted: an empty range has none to copy, and with two it would be
    // unclear which one is meant.
    const RangeElement* read = parsed.getNumberOfElements() == 1 ? parsed.getElement(0u) : nullptr;
    // The type must match because copy only fills the existing element and cannot turn it into
    // another kind.
    if (!read || read->getType() != e->getType())
        return fail(tr("Give one %1 element.").arg(e->getName()));
    // copy announces the qualifiers it changes, not always the values: announce once.
    bool announced = false;
    {
        // The probe lives only for this block and merely notes whether copy raised the signal. The
        // flag is declared outside, as it is read after the probe is gone.
        shared::Connector probe;
        e->changed.connect(&probe, [&announced] { announced = true; });
        e->copy(read);
    }
    // Raises the signal by hand only when copy stayed silent, so listeners hear of new values
    // without this line adding a second announcement to one that copy has made.
    if (!announced)
        e->changed();
    return true;
}

} // namespace kelvorxd
