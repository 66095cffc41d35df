/*
 * Puts a cutting plane, a two-plane wedge and a three-plane octant into a 3D view, each as an
 * interactive tool with its own panels, command words, legend lines, archive entries and drag
 * handles. A panel, a command or a restored archive goes through the same setters, which drop an
 * unchanged value, call the base class and then signal what the plane now holds. Planes hold their
 * angles in radians and count from 0, while setters and signals use degrees and the wedge's and
 * octant's names count from 1. A drag keeps the normals at its start, turns those kept normals
 * while it lasts and puts them back on abort. At start-up a registry gets one prototype of each
 * tool, and a factory makes further tools by cut type.
 */
#include "guilib/src/cutplaneobjecttype.h"

#if KELVOR_DIM == 3

#include "guilib/src/cutplanetype.h"

#include "viewframe/src/attributewidget.h"
#include "viewframe/src/iview.h"
#include "viewframe/src/legendbase.h"
#include "viewframe/src/rendertarget.h"

#include "base/src/basetostring.h"
#include "base/src/quat.h"
#include "kernel/interface/iparse.h"
#include "shared/src/archive.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QKeySequence>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QAbstractButton>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <initializer_list>

namespace kelvorxd {

namespace cutplaneobjecttype_detail {
// Degrees to radians.
constexpr double degree = 0.017453292519943295;
// Wheel angle delta per step.
constexpr int wheelStep = 120;
} // namespace cutplaneobjecttype_detail

// The single plane of this tool has index 0 in the calls below.
CutPlaneObjectSimple::CutPlaneObjectSimple(QObject* parent) : CutPlaneObject(new CPSimple, parent)
{
}

CutPlaneObjectSimple::~CutPlaneObjectSimple() = default;

QString CutPlaneObjectSimple::getTypeName() const
{
    return QStringLiteral("Plane");
}

// Gives a fresh tool of the same kind with its own plane; the normal, the increments and the other
// settings of this one are not handed over. With a null parent no QObject parent deletes the new
// tool, so the caller has to see to that.
CutPlaneObject* CutPlaneObjectSimple::clone(QObject* parent) const
{
    return new CutPlaneObjectSimple(parent);
}

QString CutPlaneObjectSimple::getKeyword() const
{
    return QStringLiteral("plane");
}

// ---- setters

void CutPlaneObjectSimple::setNormal(const DVect& normal)
{
    // The test is against the user normal, not the unit one, so (0,0,2) after (0,0,1) counts as a
    // change although the direction is the same. A repeated value ends here without a signal.
    if (normal == plane()->getNormalUser(0))
        return;
    CutPlaneObject::setNormal(0, normal);
    // The signals carry what the plane holds after the base setter, not the argument. A normal
    // fixes both angles, so all three go out.
    Q_EMIT normalChanged(plane()->getNormalUser(0));
    Q_EMIT dipChangedDeg(plane()->getDip(0) / cutplaneobjecttype_detail::degree);
    Q_EMIT dipDirectionChangedDeg(plane()->getDipDirection(0) / cutplaneobjecttype_detail::degree);
}

void CutPlaneObjectSimple::setDipDeg(const double& degrees)
{
    // The plane keeps radians, so the argument is converted before the exact comparison: 90
    // degrees is compared as about 1.5708.
    if (plane()->getDip(0) == degrees * cutplaneobjecttype_detail::degree)
        return;
    CutPlaneObject::setDipDeg(0, degrees);
    // A new dip also tilts the normal, so both are signalled; the dip direction was not set and
    // gets no signal.
    Q_EMIT normalChanged(plane()->getNormalUser(0));
    Q_EMIT dipChangedDeg(plane()->getDip(0) / cutplaneobjecttype_detail::degree);
}

void CutPlaneObjectSimple::setDipDirectionDeg(const double& degrees)
{
    // Same pattern as setDipDeg, with the roles swapped: the normal and the dip direction are
    // signalled, the dip is not.
    if (plane()->getDipDirection(0) == degrees * cutplaneobjecttype_detail::degree)
        return;
    CutPlaneObject::setDipDirectionDeg(0, degrees);
    Q_EMIT normalChanged(plane()->getNormalUser(0));
    Q_EMIT dipDirectionChangedDeg(plane()->getDipDirection(0) / cutplaneobjecttype_detail::degree);
}

// Setting an increment by hand ends the automatic mode. In that case both signals go out even if
// the number is the one already in use, because the mode has changed. The new value is stored
// before the first signal, so a slot that reads the tool sees both fields in their final state.
void CutPlaneObjectSimple::setNormalIncrement(const double& increment)
{
    if (normalIncrementAuto_) {
        normalIncrement_ = increment;
        normalIncrementAuto_ = false;
        Q_EMIT normalIncrementAutoChanged(false);
        Q_EMIT normalIncrementChanged(increment);
        return;
    }
    if (increment == normalIncrement_)
        return;
    normalIncrement_ = increment;
    Q_EMIT normalIncrementChanged(increment);
}

// Switching the mode on does not compute an increment yet; the current one stays until
// calculateNormalIncrement next runs with a target that has a view.
void CutPlaneObjectSimple::setNormalIncrementAuto(bool on)
{
    if (on == normalIncrementAuto_)
        return;
    normalIncrementAuto_ = on;
    Q_EMIT normalIncrementAutoChanged(on);
}

// The target is the fraction of the view radius that one automatic step covers. The increment
// itself is not touched here: calculateNormalIncrement derives it when the tool is next drawn,
// hence the call for a render.
void CutPlaneObjectSimple::setNormalIncrementTarget(const double& fraction)
{
    if (fraction == normalIncrementTarget_)
        return;
    normalIncrementTarget_ = fraction;
    Q_EMIT normalIncrementTargetChanged(fraction);
    renderRequired();
}

void CutPlaneObjectSimple::incrementNormalPos()
{
    step(1);
}

void CutPlaneObjectSimple::incrementNormalNeg()
{
    step(-1);
}

// Moves the origin along the normal by whole increments, against it for a negative count. With
// steps = -3 the sign is -1, the loop runs 3 times and each pass moves by -normalIncrement_. Zero
// steps leave the origin alone.
void CutPlaneObjectSimple::step(int steps)
{
    // Scaled to length 1 so that the distance moved is the increment itself, whatever length the
    // normal has.
    const DVect3 n = plane()->getNormal(0).unit();
    const int sign = steps < 0 ? -1 : 1;
    for (int k = 0; k < steps * sign; ++k)
        setOrigin(plane()->getOrigin() + n * (normalIncrement_ * sign));
}

// In automatic mode, sets the increment to a fraction of the view radius, so a step stays in
// proportion to what is in view: a radius of 20 and a target of 0.05 give 1.0. Without automatic
// mode, a target or a view, the old increment stays.
void CutPlaneObjectSimple::calculateNormalIncrement(RenderTarget* target)
{
    if (!normalIncrementAuto_ || !target || !target->getIView())
        return;
    const double v = target->getIView()->getViewRadius() * normalIncrementTarget_;
    if (v == normalIncrement_)
        return;
    // The field is written directly, since setNormalIncrement would take the value as one set by
    // hand and switch the automatic mode off.
    normalIncrement_ = v;
    Q_EMIT normalIncrementChanged(v);
}

// ---- panels

namespace cutplaneobjecttype_detail {

// The button carries no data of its own; it only triggers emitInitTool on the tool. The stretch
// added last takes up the rest of the row.
AttributeWidget* snapToolPanel(CutPlaneObject* tool, QWidget* parent)
{
    auto* panel = new AttributeWidget(CutPlaneObject::tr("Snap Tool"), parent);
    panel->setWhatsThis(CutPlaneObject::tr("snaps the cutting tool to the origin of the view"));
    panel->addButtonTool(QIcon(QStringLiteral(":/Icons/snapcuttingtool.png")));
    QObject::connect(panel, &AttributeWidget::buttonPressed, tool, &CutPlaneObject::emitInitTool);
    panel->addStretchTool(1);
    return panel;
}

// The panel's id is the plane index, which its button hands to emitSnapToNormal.
AttributeWidget* snapViewPanel(CutPlaneObject* tool, QWidget* parent, int plane)
{
    auto* panel = new AttributeWidget(CutPlaneObject::tr("Snap View"), parent);
    panel->setWhatsThis(CutPlaneObject::tr(
        "snaps the view to an orientation with no z-rotation (successive uses of this button "
        "will toggle the view between the two orientations that satisfy that condition)"));
    panel->setIndex(plane);
    panel->addButtonTool(QIcon(QStringLiteral(":/Icons/snaptoplane_normal.png")));
    QObject::connect(panel, &AttributeWidget::buttonPressed, tool,
                     &CutPlaneObject::emitSnapToNormal);
    panel->addStretchTool(1);
    return panel;
}

// Builds a row for one plane's normal, without limits on the components. The setter and signal are
// passed in because each plane of the wedge and octant has its own pair; they have to belong to
// the same plane as the index.
template <class T>
AttributeWidget* normalPanel(T* tool, QWidget* parent, const QString& title, const QString& help,
                             int plane, void (T::*setter)(const DVect&),
                             void (T::*signal)(const DVect&))
{
    auto* panel = new AttributeWidget(title, parent);
    panel->setWhatsThis(help);
    panel->addDVectTool(tool->plane()->getNormal(plane), -DBL_MAX, DBL_MAX);
    panel->dvectConnect(tool, setter, signal);
    return panel;
}

// Builds one row with two angle fields, dip first and then dip direction, both shown in degrees.
// Like normalPanel it relies on the caller to pass setters and signals that belong to the given
// plane.
template <class T>
AttributeWidget*
orientationPanel(T* tool, QWidget* parent, const QString& title, const QString& help, int plane,
                 void (T::*dipSetter)(const double&), void (T::*dipSignal)(const double&),
                 void (T::*ddSetter)(const double&), void (T::*ddSignal)(const double&))
{
    auto* panel = new AttributeWidget(title, parent);
    panel->setWhatsThis(help);
    panel->addDoubleTool(tool->plane()->getDip(plane) / degree, -360.0, 360.0);
    // The connect call names no field, so it has to come right after the field it is meant for;
    // adding both fields first would leave it unclear which one is wired.
    panel->doubleConnect(tool, dipSetter, dipSignal);
    panel->addDoubleTool(tool->plane()->getDipDirection(plane) / degree, -360.0, 360.0);
    panel->doubleConnect(tool, ddSetter, ddSignal);
    return panel;
}

} // namespace cutplaneobjecttype_detail

QList<QWidget*> CutPlaneObjectSimple::addControls(QWidget* parent)
{
    namespace cpobjects = cutplaneobjecttype_detail;
    using S = CutPlaneObjectSimple;
    // The base class's rows come first, and the tool's own follow in the order they are added to
    // the list.
    QList<QWidget*> list = CutPlaneObject::addControls(parent);
    list << cpobjects::snapToolPanel(this, parent);
    list << cpobjects::normalPanel(this, parent, tr("Normal"),
                                   tr("sets the x,y,z coordinates of the cutting plane's normal"),
                                   0, &S::setNormal, &S::normalChanged);
    list << cpobjects::orientationPanel(
        this, parent, tr("Dip/DD"),
        tr("sets the dip and dip direction (angles) of the cutting plane"), 0, &S::setDipDeg,
        &S::dipChangedDeg, &S::setDipDirectionDeg, &S::dipDirectionChangedDeg);
    list << cpobjects::snapViewPanel(this, parent, 0);

    auto* move = new AttributeWidget(tr("Move Normal"), parent);
    move->setWhatsThis(
        tr("Nudges the cutting plane along the normal using the buttons provided.  A default "
           "nudge increment is provided using the \"auto\" checkbox, but the user may override "
           "this and supply a different value by unchecking the \"auto\" box."));
    // Two buttons share this panel, so their indexes are kept and each button is wired through its
    // own clicked signal, where the one-button panels above use buttonPressed.
    const int neg =
        move->addButtonTool(QIcon(QStringLiteral(":/Icons/left_active.png")), -1,
                            tr("Move origin in negative normal direction (PgDn or Ctrl+Wheel)."));
    const int pos =
        move->addButtonTool(QIcon(QStringLiteral(":/Icons/right_active.png")), -1,
                            tr("Move origin in normal direction (PgUp or Ctrl+Wheel)."));
    // getTool is asked for a widget by index; the cast gives null if it is not a button, and then
    // nothing is connected.
    if (auto* b = qobject_cast<QAbstractButton*>(move->getTool(neg)))
        connect(b, &QAbstractButton::clicked, this, &CutPlaneObjectSimple::incrementNormalNeg);
    if (auto* b = qobject_cast<QAbstractButton*>(move->getTool(pos)))
        connect(b, &QAbstractButton::clicked, this, &CutPlaneObjectSimple::incrementNormalPos);
    move->addLabelTool(tr("Auto"));
    move->addBoolTool(normalIncrementAuto_);
    move->boolConnect(this, &CutPlaneObjectSimple::setNormalIncrementAuto,
                      &CutPlaneObjectSimple::normalIncrementAutoChanged);
    QAbstractButton* automatic = move->lastBool();
    move->addDoubleTool(normalIncrement_, 0.0, DBL_MAX);
    move->doubleConnect(this, &CutPlaneObjectSimple::setNormalIncrement,
                        &CutPlaneObjectSimple::normalIncrementChanged);
    QWidget* increment = move->lastDouble();
    // The increment can be typed only while the automatic mode is off. This line sets the state at
    // the start, and the toggled connection keeps it in step with the box afterwards: checked
    // means disabled.
    increment->setDisabled(normalIncrementAuto_);
    connect(automatic, &QAbstractButton::toggled, increment, &QWidget::setDisabled);
    move->addStretchTool(1);

    // A nested panel inside the move row, for the fraction that the automatic mode multiplies by
    // the view radius.
    auto* target = new AttributeWidget(tr("Target"), move);
    target->setWhatsThis(tr("sets the increment of adjustment that will be used when the \"move "
                            "normal\" buttons are pressed"));
    target->addDoubleTool(normalIncrementTarget_, 0.0, DBL_MAX);
    target->doubleConnect(this, &CutPlaneObjectSimple::setNormalIncrementTarget,
                          &CutPlaneObjectSimple::normalIncrementTargetChanged);
    move->addAttributeWidget(target);
    list << move;
    return list;
}

// ---- legend, words, switches, archive

void CutPlaneObjectSimple::renderLegend(QPainter& painter, LegendBase* legend) const
{
    // The base part is called even without a legend; the null test after it guards only the lines
    // added here.
    CutPlaneObject::renderLegend(painter, legend);
    if (!legend)
        return;
    if (getNormalCaption().getBool()) {
        // The caption's text attributes are set before its line is added, and again for the next
        // caption, so each line has its own look.
        legend->setAttText(getNormalCaption());
        legend->add(painter,
                    QStringLiteral("Normal: %1")
                        .arg(toQString(plane()->getNormal(0), 0, 'f', 3, ' '), 0, QChar(' ')),
                    3, true);
    }
    if (getOrientationCaption().getBool()) {
        using cutplaneobjecttype_detail::degree;
        legend->setAttText(getOrientationCaption());
        // The angles are turned into degrees with one decimal: a dip of 0.785398 and a direction
        // of 1.570796 read as (45.0,90.0).
        legend->add(painter,
                    QStringLiteral("Orientation: (%1,%2)")
                        .arg(toQString(plane()->getDip(0) / degree, 0, 'f', 1, ' '), 0, QChar(' '))
                        .arg(toQString(plane()->getDipDirection(0) / degree, 0, 'f', 1, ' '), 0,
                             QChar(' ')),
                    3, true);
    }
}

// The base class has the first look at the keyword. True means that a word was taken together with
// its value, false that it belongs to neither class.
bool CutPlaneObjectSimple::modify(const kelvor::IParse& par)
{
    if (CutPlaneObject::modify(par))
        return true;
    uint32_t index = 0;
    // The index counts from 1 in the order of the list, so 1 is "normal" and 2 is "orientation".
    if (par.isKeyword("normal,orientation", &index) != kelvor::IParse::rcOK)
        return false;
    if (index == 1) {
        setNormal(par.toDVect3());
    } else {
        // One command value holds both angles in degrees, dip first. They go through two setters,
        // so the plane takes the dip before the direction.
        const DVect2 dipdd = par.toDVect2();
        setDipDeg(dipdd.x());
        setDipDirectionDeg(dipdd.y());
    }
    return true;
}

// Only the normal is written out, since it fixes the dip and the dip direction as well. The word
// is the one that modify reads.
QStringList CutPlaneObjectSimple::getCommandSwitches() const
{
    QStringList switches = CutPlaneObject::getCommandSwitches();
    switches << QStringLiteral("normal %1")
                    .arg(toQString(plane()->getNormal(0), 0, 'g', -1, ' '), 0, QChar(' '));
    return switches;
}

void CutPlaneObjectSimple::save(kelvor::Archive2& archive) const
{
    CutPlaneObject::save(archive);
    // The user normal is saved rather than the unit one, so the length the user entered survives a
    // round trip.
    archive.save("Normal", plane()->getNormalUser(0));
    // The increment is written ahead of the automatic flag. When it is read back,
    // setNormalIncrement turns the automatic mode off, so the flag has to come after it to bring
    // the saved mode back.
    archive.save("NormalIncrement", normalIncrement_);
    archive.save("AutoNormalIncrement", normalIncrementAuto_);
    archive.save("TargetNormalIncrement", normalIncrementTarget_);
}

// Takes one labelled value per call, the base class first. Values go through the setters, so
// whatever listens to the signals follows a restored tool. False tells the caller that the label
// is not known here and that nothing was read for it in this method.
bool CutPlaneObjectSimple::restore(kelvor::Archive2& archive, uint64_t label)
{
    if (CutPlaneObject::restore(archive, label))
        return true;
    using kelvor::Label;
    switch (label) {
    case Label("Normal").encode_: {
        DVect3 v;
        archive.restore(v);
        setNormal(v);
        return true;
    }
    case Label("NormalIncrement").encode_: {
        double v = 0.0;
        archive.restore(v);
        setNormalIncrement(v);
        return true;
    }
    case Label("AutoNormalIncrement").encode_: {
        bool on = false;
        archive.restore(on);
        setNormalIncrementAuto(on);
        return true;
    }
    case Label("TargetNormalIncrement").encode_: {
        double v = 0.0;
        archive.restore(v);
        setNormalIncrementTarget(v);
        return true;
    }
    default:
        return false;
    }
}

// ---- interaction

QString CutPlaneObjectSimple::getInteractiveMessage(RenderTarget* target, int mode) const
{
    switch (mode) {
    case 1:
        return QStringLiteral("Left Drag: Move Cut; Ctrl+Left Drag: Move Cut Normal; Ctrl+Wheel: "
                              "Move Cut Normal; PgUp/PgDn:  Move Cut Normal");
    case 18:
        return QStringLiteral("Left Drag: 3D Rotate Cut; Ctrl+Left Drag: 2D Rotate Cut; "
                              "Ctrl+Wheel: Move Cut Normal; PgUp/PgDn:  Move Cut Normal");
    default:
        return CutPlaneObject::getInteractiveMessage(target, mode);
    }
}

// Two forms of the normal are kept for the drag: the unit one is what rotateAbout turns, the user
// one is what interactiveAbort puts back, with its original length.
void CutPlaneObjectSimple::interactiveStart(RenderTarget* target, Qt::MouseButton button,
                                            Qt::KeyboardModifiers modifiers)
{
    CutPlaneObject::interactiveStart(target, button, modifiers);
    normalSaveUser_ = plane()->getNormalUser(0);
    normalSave_ = plane()->getNormal(0);
}

void CutPlaneObjectSimple::rotateAbout(RenderTarget* target, const DVect3& angle)
{
    // The normal from the start of the drag is turned, not the current one, so repeated calls
    // during one drag do not add up their angles.
    setNormal(CutPlaneObject::rotateAbout(target, angle, normalSave_));
}

void CutPlaneObjectSimple::interactiveAbort(RenderTarget* target)
{
    setNormal(normalSaveUser_);
    CutPlaneObject::interactiveAbort(target);
}

void CutPlaneObjectSimple::interactiveRender(RenderTarget* target)
{
    // The view radius may have changed since the last drawing, for instance by a zoom, so the
    // automatic increment is brought up to date here.
    calculateNormalIncrement(target);
    interactiveRenderPlane(target, 0);
}

bool CutPlaneObjectSimple::wheelEvent(RenderTarget* target, QWheelEvent* event)
{
    // Without Ctrl the wheel is not for the plane and goes to the base class.
    if (!(event->modifiers() & Qt::ControlModifier))
        return CutPlaneObject::wheelEvent(target, event);
    // The event is taken even when it does not yet amount to a step; the turn is kept in
    // wheelCount_ instead.
    event->accept();
    wheelCount_ += event->angleDelta().y();
    const int sum = wheelCount_;
    if (sum > -cutplaneobjecttype_detail::wheelStep && sum < cutplaneobjecttype_detail::wheelStep)
        return true;
    // Fine wheels send small deltas, so they are summed and only whole steps are used. Two events
    // of 80 give 160, which is one step with 40 left over. Division truncates toward zero, so -250
    // gives -2 steps and leaves -10.
    const int steps = sum / cutplaneobjecttype_detail::wheelStep;
    // The increment is refreshed before the move, so that an automatic step fits the view as it is
    // now.
    calculateNormalIncrement(target);
    wheelCount_ = sum - steps * cutplaneobjecttype_detail::wheelStep;
    step(steps);
    return true;
}

bool CutPlaneObjectSimple::keyPressEvent(RenderTarget* target, QKeyEvent* event)
{
    // Page up moves along the normal and page down against it, as the tips of the two move buttons
    // say. Any other key leaves 0 and goes to the base class.
    int direction = 0;
    if (event->matches(QKeySequence::MoveToPreviousPage))
        direction = 1;
    else if (event->matches(QKeySequence::MoveToNextPage))
        direction = -1;
    if (direction == 0)
        return CutPlaneObject::keyPressEvent(target, event);
    event->accept();
    calculateNormalIncrement(target);
    step(direction);
    return true;
}

// ---------------------------------------------------------------- wedge and octant

namespace cutplaneobjecttype_detail {

// The per-plane no-change tests; true when the base setter ran.
bool changeNormal(CutPlaneObject& tool, int i, const DVect& normal)
{
    if (normal == tool.plane()->getNormalUser(i))
        return false;
    // The qualified name runs the base class's version directly, so an override in the tool could
    // not be entered from here.
    tool.CutPlaneObject::setNormal(i, normal);
    return true;
}
bool changeDip(CutPlaneObject& tool, int i, double degrees)
{
    if (tool.plane()->getDip(i) == degrees * degree)
        return false;
    tool.CutPlaneObject::setDipDeg(i, degrees);
    return true;
}
bool changeDipDirection(CutPlaneObject& tool, int i, double degrees)
{
    if (tool.plane()->getDipDirection(i) == degrees * degree)
        return false;
    tool.CutPlaneObject::setDipDirectionDeg(i, degrees);
    return true;
}

// A plane's change signals, and one plane setter: the no-change test, the base setter, then
// the normal signal and the signals of what changed (all three for a normal).
template <class T> struct PlaneSignals {
    void (T::*normal)(const DVect&);
    void (T::*dip)(const double&);
    void (T::*dipDirection)(const double&);
};
// Tells setPlane which of its arguments counts: the normal for Normal, the degrees for the other
// two. The unused one is just a filler.
enum class PlaneChange { Normal, Dip, DipDirection };

// Declared ahead for setPlane below. Argument lookup at instantiation would search the tool
// class's namespace, not this one, so without these lines the calls in the template would not be
// found.
DVect userNormal(const CutPlaneObject& tool, int i);
double dipDeg(const CutPlaneObject& tool, int i);
double dipDirectionDeg(const CutPlaneObject& tool, int i);

template <class T>
bool setPlane(T& tool, int i, PlaneChange what, const DVect& normal, double degrees,
              const PlaneSignals<T>& signals)
{
    // Exactly one of the three tests runs. Its result is also what setPlane returns, which the
    // wedge uses to decide whether its angle has to be signalled.
    const bool changed = what == PlaneChange::Normal ? changeNormal(tool, i, normal)
                         : what == PlaneChange::Dip  ? changeDip(tool, i, degrees)
                                                     : changeDipDirection(tool, i, degrees);
    if (!changed)
        return false;
    // Q_EMIT expands to nothing, so this is a plain call through a member pointer. The values are
    // read back from the tool after the change. For a Dip change the normal and dip go out, for a
    // DipDirection change the normal and direction.
    Q_EMIT(tool.*signals.normal)(userNormal(tool, i));
    if (what != PlaneChange::DipDirection)
        Q_EMIT(tool.*signals.dip)(dipDeg(tool, i));
    if (what != PlaneChange::Dip)
        Q_EMIT(tool.*signals.dipDirection)(dipDirectionDeg(tool, i));
    return true;
}

// Plane i's user normal, dip and dip direction (degrees).
DVect userNormal(const CutPlaneObject& tool, int i)
{
    return tool.plane()->getNormalUser(i);
}
double dipDeg(const CutPlaneObject& tool, int i)
{
    return tool.plane()->getDip(i) / degree;
}
double dipDirectionDeg(const CutPlaneObject& tool, int i)
{
    return tool.plane()->getDipDirection(i) / degree;
}

// "normal-1,orientation-1,normal-2,...": entry 2k+1 is plane k's normal, 2k+2 its orientation.
QString planeWords(int planes)
{
    QStringList words;
    for (int k = 1; k <= planes; ++k)
        words << QStringLiteral("normal-%1").arg(k) << QStringLiteral("orientation-%1").arg(k);
    return words.join(',');
}

// Reads a plane keyword and its value into the setters of tool T; false when none matches.
template <class T>
bool modifyPlanes(T& tool, const kelvor::IParse& par, int planes,
                  void (T::*const* normals)(const DVect&), void (T::*const* dips)(const double&),
                  void (T::*const* dipDirections)(const double&))
{
    uint32_t index = 0;
    // An index of 0 must not go on: it is even, so it would be taken for the orientation of the
    // first plane.
    if (par.isKeyword(planeWords(planes), &index) != kelvor::IParse::rcOK || index == 0)
        return false;
    // Two words per plane make this a halving: "normal-2" is index 3, giving plane 1 and an odd
    // index, so a normal; "orientation-2" is index 4, giving plane 1 again and an even index, so
    // the angles. The setter tables therefore need one entry per plane, in plane order.
    const int plane = int(index - 1) / 2;
    if (index % 2 == 1) {
        (tool.*normals[plane])(par.toDVect3());
    } else {
        const DVect2 dipdd = par.toDVect2();
        (tool.*dips[plane])(dipdd.x());
        (tool.*dipDirections[plane])(dipdd.y());
    }
    return true;
}

// The words count from 1 like those of planeWords, so modifyPlanes can read the switches back.
// Orientations are left out because the normals fix them.
QStringList planeSwitches(const CutPlaneObject& tool, int planes)
{
    QStringList switches;
    for (int i = 0; i < planes; ++i)
        switches << QStringLiteral("normal-%1 %2")
                        .arg(i + 1)
                        .arg(toQString(tool.plane()->getNormal(i), 0, 'g', -1, ' '), 0, QChar(' '));
    return switches;
}

// The planes' legend lines: every normal line, then every orient line, plane by plane as
// "Normal k", "Orient k" pairs, each when its caption is shown.
void planeLegend(const CutPlaneObject& tool, int planes, QPainter& painter, LegendBase* legend)
{
    if (!legend)
        return;
    // With both captions shown, two planes give the lines Normal 1, Orient 1, Normal 2, Orient 2.
    for (int i = 0; i < planes; ++i) {
        if (tool.getNormalCaption().getBool()) {
            legend->setAttText(tool.getNormalCaption());
            legend->add(
                painter,
                QStringLiteral("Normal %1: %2")
                    .arg(i + 1)
                    .arg(toQString(tool.plane()->getNormal(i), 0, 'f', 3, ' '), 0, QChar(' ')),
                3, true);
        }
        if (tool.getOrientationCaption().getBool()) {
            legend->setAttText(tool.getOrientationCaption());
            const DVect2 dipdd(dipDeg(tool, i), dipDirectionDeg(tool, i));
            legend->add(painter,
                        QStringLiteral("Orient %1: %2")
                            .arg(i + 1)
                            .arg(toQString(dipdd, 0, 'f', 1, ' '), 0, QChar(' ')),
                        3, true);
        }
    }
}

// The archive labels of the planes' user normals.
constexpr kelvor::Label planeLabels[] = {kelvor::Label("Normal1"), kelvor::Label("Normal2"),
                                         kelvor::Label("Normal3")};

// The count may be 3 at most, the length of planeLabels. The labels are part of the saved format,
// so renaming one would leave values in existing archives without a reader.
void savePlanes(const CutPlaneObject& tool, kelvor::Archive2& archive, int planes)
{
    for (int i = 0; i < planes; ++i)
        archive.save(planeLabels[i], tool.plane()->getNormalUser(i));
}

// Reads a plane's user normal into its setter; false for a label that is none of the planes'.
template <class T>
bool restorePlanes(T& tool, kelvor::Archive2& archive, uint64_t label, int planes,
                   void (T::*const* setters)(const DVect&))
{
    for (int i = 0; i < planes; ++i) {
        // The value is read from the archive only after its label has matched; on a miss the
        // archive is left as it was for the caller.
        if (label != planeLabels[i].encode_)
            continue;
        DVect3 v;
        archive.restore(v);
        (tool.*setters[i])(v);
        return true;
    }
    return false;
}

// The unit and user normals at the start of a drag.
void keepNormals(const CutPlaneObject& tool, int plane, DVect3* unit, DVect3* user)
{
    *unit = tool.plane()->getNormal(plane);
    *user = tool.plane()->getNormalUser(plane);
}

// The size of a handle: the view radius, scaled in perspective by the origin's depth so that
// the handle keeps its size on screen.
double handleSize(const CutPlaneObject& tool, RenderTarget* target)
{
    // With no view there is nothing to scale by, and the handle gets size 1.
    const IView* view = target->getIView();
    if (!view)
        return 1.0;
    double s = view->getViewRadius();
    // The factor is the origin's depth along the view direction over the view distance. With a
    // radius of 10 and a distance of 50, an origin at depth 100 gives 10 * 100 / 50 = 20: twice as
    // far, twice as large. The test on the distance also keeps the division from zero.
    if (view->getPerspective() && view->getDistance() > 0.0)
        s *= dot(tool.plane()->getOrigin() - view->getEyePosition(), view->getForward()) /
             view->getDistance();
    return s;
}

// The translucent fill of the handles' quads, and the lines over them.
void handleFill(RenderTarget* target)
{
    // Changes blending, depth, lighting and polygon state without undoing it, so callers put
    // pushAll before it and popAll after their drawing.
    target->setColor(QColor(Qt::blue).lighter(150), 128);
    target->setBlendFunction(RenderTarget::SourceAlphaSourceBlend,
                             RenderTarget::OneMinusSourceAlphaDestBlend);
    target->setState(RenderTarget::BlendState, true);
    // With depth writing off, a translucent quad does not hide what is drawn behind it later, such
    // as the other quads of the handle.
    target->setDepthMask(false);
    target->setState(RenderTarget::LightingState, false);
    target->setPolygonMode(RenderTarget::FrontAndBackPolygonType, RenderTarget::FillPolygonMode);
}
void handleLines(RenderTarget* target)
{
    // Relies on handleFill having run before: blending is still on, which gives the alpha of 200
    // its effect. Switching the depth test off lets the lines show through geometry in front of
    // them; the callers turn it on again after the lines.
    target->setColor(QColor(Qt::blue), 200);
    target->setLineWidth(1.0f);
    target->setState(RenderTarget::DepthTestState, false);
}

// Has to be called between begin and end, with a number of points that fits the object begun: a
// multiple of 4 for quads, of 2 for line segments.
void vertices(RenderTarget* target, std::initializer_list<DVect3> points)
{
    for (const DVect3& p : points)
        target->setVertex(p);
}

} // namespace cutplaneobjecttype_detail

namespace cpobjects = cutplaneobjecttype_detail;

// ---- the wedge

CutPlaneObjectWedge::CutPlaneObjectWedge(QObject* parent) : CutPlaneObject(new CPWedge, parent) {}

CutPlaneObjectWedge::~CutPlaneObjectWedge() = default;

QString CutPlaneObjectWedge::getTypeName() const
{
    return QStringLiteral("Wedge");
}

CutPlaneObject* CutPlaneObjectWedge::clone(QObject* parent) const
{
    return new CutPlaneObjectWedge(parent);
}

QString CutPlaneObjectWedge::getKeyword() const
{
    return QStringLiteral("wedge");
}

// The angle between the two planes on the side of the wedge, from 0 to 180 degrees. Perpendicular
// normals have a dot product of 0 and give 180 - 90 = 90; equal normals give 180, a flat wedge;
// opposite ones give 0.
double CutPlaneObjectWedge::getWedgeAngleDeg() const
{
    // Rounding can push the dot product of two unit normals slightly past 1, where acos would
    // return NaN.
    const double c = std::clamp(dot(plane()->getNormal(0), plane()->getNormal(1)), -1.0, 1.0);
    return 180.0 - std::acos(c) / cpobjects::degree;
}

// Only the second plane turns, about the edge where both planes meet; the first stays as it is.
void CutPlaneObjectWedge::setWedgeAngleDeg(const double& degrees)
{
    const double current = getWedgeAngleDeg();
    if (degrees == current)
        return;
    const DVect3 axis = cross(plane()->getNormal(0), plane()->getNormal(1)).unit();
    // The angle between the normals is 180 minus the wedge angle, so a narrower wedge needs
    // normals further apart. Going from 90 to 60 degrees turns the second normal by +30, which
    // puts the normals 120 apart and leaves a wedge of 60.
    const double turn = (current - degrees) * cpobjects::degree;
    CutPlaneObject::setNormal(1, Quat3::fromAxisAngle(axis, turn).rotate(plane()->getNormal(1)));
}

namespace cutplaneobjecttype_detail {
using W = CutPlaneObjectWedge;
// Entry i holds the signals of plane index i, whose names carry the number i + 1. setPlane gets
// the entry for the same index it changes, so the order matters.
constexpr PlaneSignals<W> wedgePlanes[] = {
    {&W::normal1Changed, &W::dip1ChangedDeg, &W::dipDirection1ChangedDeg},
    {&W::normal2Changed, &W::dip2ChangedDeg, &W::dipDirection2ChangedDeg}};
} // namespace cutplaneobjecttype_detail

// Defines the three setters of one plane. k is the number in the method names and i the plane
// index, so i has to be k - 1. When setPlane reports a change, the wedge angle is signalled too,
// since turning either plane can alter it; an unchanged value sends nothing at all.
#define KELVOR_WEDGE_PLANE_SETTERS(k, i)                                                           \
    void CutPlaneObjectWedge::setNormal##k(const DVect& normal)                                    \
    {                                                                                              \
        if (cpobjects::setPlane(*this, i, cpobjects::PlaneChange::Normal, normal, 0.0,             \
                                cpobjects::wedgePlanes[i]))                                        \
            Q_EMIT wedgeAngleChangedDeg(getWedgeAngleDeg());                                       \
    }                                                                                              \
    void CutPlaneObjectWedge::setDip##k##Deg(const double& degrees)                                \
    {                                                                                              \
        if (cpobjects::setPlane(*this, i, cpobjects::PlaneChange::Dip, DVect(), degrees,           \
                                cpobjects::wedgePlanes[i]))                                        \
            Q_EMIT wedgeAngleChangedDeg(getWedgeAngleDeg());                                       \
    }                                                                                              \
    void CutPlaneObjectWedge::setDipDirection##k##Deg(const double& degrees)                       \
    {                                                                                              \
        if (cpobjects::setPlane(*this, i, cpobjects::PlaneChange::DipDirection, DVect(), degrees,  \
                                cpobjects::wedgePlanes[i]))                                        \
            Q_EMIT wedgeAngleChangedDeg(getWedgeAngleDeg());                                       \
    }

// Gives setNormal1, setDip1Deg and setDipDirection1Deg for plane 0, then the same with number 2
// for plane 1.
KELVOR_WEDGE_PLANE_SETTERS(1, 0)
KELVOR_WEDGE_PLANE_SETTERS(2, 1)
#undef KELVOR_WEDGE_PLANE_SETTERS

QList<QWidget*> CutPlaneObjectWedge::addControls(QWidget* parent)
{
    using W = CutPlaneObjectWedge;
    QList<QWidget*> list = CutPlaneObject::addControls(parent);
    list << cpobjects::snapToolPanel(this, parent);
    // In these rows the plane index and the numbered setters and signals have to match: index 0
    // goes with the names ending in 1, index 1 with those in 2.
    list << cpobjects::normalPanel(
        this, parent, tr("Normal-1"),
        tr("sets the x,y,z coordinates of the normal for the first plane of the wedge"), 0,
        &W::setNormal1, &W::normal1Changed);
    list << cpobjects::orientationPanel(
        this, parent, tr("Orient-1"),
        tr("sets the dip and dip direction (angles) of the first plane of the wedge"), 0,
        &W::setDip1Deg, &W::dip1ChangedDeg, &W::setDipDirection1Deg, &W::dipDirection1ChangedDeg);
    list << cpobjects::snapViewPanel(this, parent, 0);
    list << cpobjects::normalPanel(
        this, parent, tr("Normal-2"),
        tr("sets the x,y,z coordinates of the normal for the second plane of the wedge"), 1,
        &W::setNormal2, &W::normal2Changed);
    list << cpobjects::orientationPanel(
        this, parent, tr("Orient-2"),
        tr("sets the dip and dip direction (angles) of the second plane of the wedge"), 1,
        &W::setDip2Deg, &W::dip2ChangedDeg, &W::setDipDirection2Deg, &W::dipDirection2ChangedDeg);
    list << cpobjects::snapViewPanel(this, parent, 1);
    auto* angle = new AttributeWidget(tr("Wedge Angle"), parent);
    angle->setWhatsThis(tr("sets the angle formed at the intersection of the wedge planes"));
    angle->addDoubleTool(getWedgeAngleDeg(), -360.0, 360.0);
    // The field sets the angle through setWedgeAngleDeg and listens to the signal that the plane
    // setters send, so it follows when either plane is turned.
    angle->doubleConnect(this, &W::setWedgeAngleDeg, &W::wedgeAngleChangedDeg);
    list << angle;
    return list;
}

void CutPlaneObjectWedge::renderLegend(QPainter& painter, LegendBase* legend) const
{
    CutPlaneObject::renderLegend(painter, legend);
    cpobjects::planeLegend(*this, 2, painter, legend);
}

bool CutPlaneObjectWedge::modify(const kelvor::IParse& par)
{
    if (CutPlaneObject::modify(par))
        return true;
    using W = CutPlaneObjectWedge;
    // In the three tables, entry i belongs to plane index i; modifyPlanes picks from them by index
    // alone.
    static constexpr void (W::*normals[])(const DVect&) = {&W::setNormal1, &W::setNormal2};
    static constexpr void (W::*dips[])(const double&) = {&W::setDip1Deg, &W::setDip2Deg};
    static constexpr void (W::*dds[])(const double&) = {&W::setDipDirection1Deg,
                                                        &W::setDipDirection2Deg};
    return cpobjects::modifyPlanes(*this, par, 2, normals, dips, dds);
}

QStringList CutPlaneObjectWedge::getCommandSwitches() const
{
    return CutPlaneObject::getCommandSwitches() + cpobjects::planeSwitches(*this, 2);
}

void CutPlaneObjectWedge::save(kelvor::Archive2& archive) const
{
    CutPlaneObject::save(archive);
    cpobjects::savePlanes(*this, archive, 2);
}

bool CutPlaneObjectWedge::restore(kelvor::Archive2& archive, uint64_t label)
{
    using W = CutPlaneObjectWedge;
    static constexpr void (W::*setters[])(const DVect&) = {&W::setNormal1, &W::setNormal2};
    // The || stops at the first reader that takes the label, so a value is read from the archive
    // once only. restorePlanes sees just the labels the base class has refused.
    return CutPlaneObject::restore(archive, label) ||
           cpobjects::restorePlanes(*this, archive, label, 2, setters);
}

void CutPlaneObjectWedge::interactiveStart(RenderTarget* target, Qt::MouseButton button,
                                           Qt::KeyboardModifiers modifiers)
{
    CutPlaneObject::interactiveStart(target, button, modifiers);
    // The saved fields count from 0 like the plane index, while the setters count from 1:
    // normal0Save_ goes with setNormal1 and normal1Save_ with setNormal2.
    cpobjects::keepNormals(*this, 0, &normal0Save_, &normal0SaveUser_);
    cpobjects::keepNormals(*this, 1, &normal1Save_, &normal1SaveUser_);
}

// Both planes turn by the same angle from their normals at the start of the drag, so the wedge
// keeps its opening and the turns do not pile up over the moves.
void CutPlaneObjectWedge::rotateAbout(RenderTarget* target, const DVect3& angle)
{
    setNormal1(CutPlaneObject::rotateAbout(target, angle, normal0Save_));
    setNormal2(CutPlaneObject::rotateAbout(target, angle, normal1Save_));
}

// Puts both user normals back through the setters, which signal the change, before the base class
// ends the drag.
void CutPlaneObjectWedge::interactiveAbort(RenderTarget* target)
{
    setNormal1(normal0SaveUser_);
    setNormal2(normal1SaveUser_);
    CutPlaneObject::interactiveAbort(target);
}

// Window positions of the wedge's corner and of the far ends of its two sides, seen across the
// edge. Each output may be null if it is not wanted; without a target none is written.
void CutPlaneObjectWedge::getWidenBar(RenderTarget* target, DVect2* porigin, DVect2* pone,
                                      DVect2* ptwo) const
{
    if (!target)
        return;
    const IView* view = target->getIView();
    const double r = view ? view->getViewRadius() : 1.0;
    const DVect3& n1 = plane()->getNormal(0);
    const DVect3& n2 = plane()->getNormal(1);
    // c runs along the edge. cross(c, n1) then lies in the first plane and cross(n2, c) in the
    // second, both at right angles to the edge. With normals x and y, c is z and the sides point
    // along y and x, which makes the 90 degrees that getWedgeAngleDeg gives.
    const DVect3 c = cross(n1, n2).unit();
    const DVect3 o = plane()->getOrigin();
    auto window = [target](const DVect3& p) { return toVect2(target->realToWindow(p)); };
    if (porigin)
        *porigin = window(o);
    if (pone)
        *pone = window(o + cross(c, n1) * (2.0 * r));
    if (ptwo)
        *ptwo = window(o + cross(n2, c) * (2.0 * r));
}

// Adds the widen bar, the side in the second plane, to the spots the base class knows. Mode 1 from
// the base class takes precedence; in the other cases a hit on the bar replaces its answer.
int CutPlaneObjectWedge::getModeFromPosition(RenderTarget* target, const QPoint& pos, bool pressed)
{
    const int mode = CutPlaneObject::getModeFromPosition(target, pos, pressed);
    if (mode == 1 || !target)
        return mode;
    DVect2 a, b;
    getWidenBar(target, &a, nullptr, &b);
    double length = (b - a).mag();
    // Seen end on, the bar shrinks to a point on the screen, and then the division by its length
    // is left out.
    const DVect2 u = length == 0.0 ? DVect2() : (b - a) / length;
    if (length == 0.0)
        length = 1.0;
    const DVect2 p(pos.x(), pos.y());
    // The 2D cross product with the unit direction is the distance from the bar's line, and the
    // dot product further down is the position along it. With a = (100,100), b = (300,100) and a
    // cursor at (250,110), off is 10 and along is 150.
    const double off = u.x() * (p.y() - a.y()) - u.y() * (p.x() - a.x());
    // The tolerance grows with the window: 1280 pixels wide gives 20.
    const int t = target->getWindowSize().width() / 64;
    if (std::abs(off) > t)
        return mode;
    const double along = dot(u, p - a);
    // The first stretch of the bar is left to the base class's mode, so that the area around the
    // origin is not taken over by widening.
    if (along < t)
        return mode;
    return along <= length + t ? mmodeWiden_ : mode;
}

QString CutPlaneObjectWedge::getInteractiveMessage(RenderTarget* target, int mode) const
{
    if (mode == mmodeWiden_)
        return QStringLiteral("Left Drag: Change Wedge Angle");
    return CutPlaneObject::getInteractiveMessage(target, mode);
}

QCursor CutPlaneObjectWedge::getCursorFromMode(RenderTarget* target, int mode) const
{
    // Widening borrows the cursor of mode 1, and the call goes straight to InteractiveTarget.
    return InteractiveTarget::getCursorFromMode(target, mode == mmodeWiden_ ? 1 : mode);
}

void CutPlaneObjectWedge::interactiveMove(RenderTarget* target)
{
    // Anything other than widening is an ordinary drag of the tool and is left to the base class.
    if (getMode() != mmodeWiden_ || !target) {
        CutPlaneObject::interactiveMove(target);
        return;
    }
    const DVect3 w = target->realToWindow(plane()->getOrigin());
    // Cut to whole pixels, like the origin's control point in interactiveRender, so that the
    // angles are measured around the drawn point.
    const double ox = std::trunc(w.x()), oy = std::trunc(w.y());
    const QPoint start = getStartPosWin(), offset = getOffsetWin();
    // The drag is read as a turn about the origin in the window: a0 is the direction of the point
    // where the drag began, a1 that of the cursor now.
    const double a0 = std::atan2(start.y() - oy, start.x() - ox);
    double a1 = std::atan2(start.y() + offset.y() - oy, start.x() + offset.x() - ox);
    // atan2 jumps from pi to -pi, so a1 is raised by full turns until it is not below a0. From a0
    // = 3.0 to a1 = -3.0 this gives 3.283 and a turn of 0.283. A small backward move becomes
    // almost a full turn, which is the same rotation.
    while (a0 > a1)
        a1 += 6.283185307179586;
    double turn = a1 - a0;
    const DVect3 b = cross(plane()->getNormal(0), plane()->getNormal(1));
    // Seen from the other side of the edge, the same turn on the screen is the opposite rotation
    // in space, so the sign follows which way the edge points relative to the view.
    if (const IView* view = target->getIView(); view && dot(b, view->getForward()) < 0.0)
        turn = -turn;
    // The offset counts from the start of the drag, so the turn is applied to the second normal
    // kept then. The first plane does not move.
    setNormal2(Quat3::fromAxisAngle(b, turn).rotate(normal1Save_));
}

void CutPlaneObjectWedge::interactiveRender(RenderTarget* target)
{
    if (!target)
        return;
    const double s = cpobjects::handleSize(*this, target);
    const DVect3 o = plane()->getOrigin();
    const DVect3& n1 = plane()->getNormal(0);
    const DVect3& n2 = plane()->getNormal(1);
    const DVect3 c = cross(n1, n2).unit();
    // The same two side directions as in getWidenBar, one in each plane, pointing away from the
    // edge.
    const DVect3 u1 = cross(c, n1), u2 = cross(n2, c);
    const DVect3 pm = o - c * s, pp = o + c * s;
    // The saved state is popped only if the push succeeded, as a pop without it would remove a
    // state that belongs to someone else.
    const bool saved = target->pushAll();
    cpobjects::handleFill(target);
    target->begin(RenderTarget::QuadsObject);
    // Two quads that share the edge from pm to pp, the first in plane 1 and the second in plane 2,
    // each s deep and 2s long.
    cpobjects::vertices(target,
                        {pm, pp, pp + u1 * s, pm + u1 * s, pm, pp, pp + u2 * s, pm + u2 * s});
    target->end();
    cpobjects::handleLines(target);
    target->begin(RenderTarget::LineSegmentsObject);
    // Points are taken in pairs: the edge, then the side in the first plane. The second plane's
    // side is drawn separately below, with the interactive look, as it is the one that can be
    // dragged.
    cpobjects::vertices(target, {pm, pp, o, o + u1 * s});
    target->end();
    target->setupInteractive1();
    target->begin(RenderTarget::LineSegmentsObject); // the widen bar
    cpobjects::vertices(target, {o, o + u2 * s});
    target->end();
    // handleLines turned the depth test off; it has to be on again before the control point is
    // drawn.
    target->setState(RenderTarget::DepthTestState, true);
    // The origin is projected while the 3D transformation is still in place; after that the
    // drawing switches to 2D for a control point of fixed size.
    const DVect3 w = target->realToWindow(o);
    const QPoint image = target->windowToViewport(QPoint(int(w.x()), int(w.y())));
    target->setupTwoDimensionalTransformation(RenderTarget::near_win_);
    target->renderControlPoint(image, 4, false);
    if (saved)
        target->popAll();
    // Runs after the state has been restored and goes straight to InteractiveTarget's drawing, not
    // through CutPlaneObject's.
    InteractiveTarget::interactiveRender(target);
}

// ---- the octant

CutPlaneObjectOctant::CutPlaneObjectOctant(QObject* parent) : CutPlaneObject(new CPOctant, parent)
{
}

CutPlaneObjectOctant::~CutPlaneObjectOctant() = default;

QString CutPlaneObjectOctant::getTypeName() const
{
    return QStringLiteral("Octant");
}

CutPlaneObject* CutPlaneObjectOctant::clone(QObject* parent) const
{
    return new CutPlaneObjectOctant(parent);
}

QString CutPlaneObjectOctant::getKeyword() const
{
    return QStringLiteral("octant");
}

namespace cutplaneobjecttype_detail {
using O = CutPlaneObjectOctant;
// Entry i holds the signals of plane index i, numbered i + 1 in their names, as in the wedge's
// table.
constexpr PlaneSignals<O> octantPlanes[] = {
    {&O::normal1Changed, &O::dip1ChangedDeg, &O::dipDirection1ChangedDeg},
    {&O::normal2Changed, &O::dip2ChangedDeg, &O::dipDirection2ChangedDeg},
    {&O::normal3Changed, &O::dip3ChangedDeg, &O::dipDirection3ChangedDeg}};
} // namespace cutplaneobjecttype_detail

// The same scheme as the wedge's setters, with i = k - 1, but the octant has no angle between
// planes to report, so the result of setPlane is not used.
#define KELVOR_OCTANT_PLANE_SETTERS(k, i)                                                          \
    void CutPlaneObjectOctant::setNormal##k(const DVect& normal)                                   \
    {                                                                                              \
        cpobjects::setPlane(*this, i, cpobjects::PlaneChange::Normal, normal, 0.0,                 \
                            cpobjects::octantPlanes[i]);                                           \
    }                                                                                              \
    void CutPlaneObjectOctant::setDip##k##Deg(const double& degrees)                               \
    {                                                                                              \
        cpobjects::setPlane(*this, i, cpobjects::PlaneChange::Dip, DVect(), degrees,               \
                            cpobjects::octantPlanes[i]);                                           \
    }                                                                                              \
    void CutPlaneObjectOctant::setDipDirection##k##Deg(const double& degrees)                      \
    {                                                                                              \
        cpobjects::setPlane(*this, i, cpobjects::PlaneChange::DipDirection, DVect(), degrees,      \
                            cpobjects::octantPlanes[i]);                                           \
    }

// Three uses give nine setters, numbers 1 to 3 for the planes 0 to 2.
KELVOR_OCTANT_PLANE_SETTERS(1, 0)
KELVOR_OCTANT_PLANE_SETTERS(2, 1)
KELVOR_OCTANT_PLANE_SETTERS(3, 2)
#undef KELVOR_OCTANT_PLANE_SETTERS

QList<QWidget*> CutPlaneObjectOctant::addControls(QWidget* parent)
{
    using O = CutPlaneObjectOctant;
    static const char* const ordinals[] = {"first", "second", "third"};
    using NormalSetter = void (O::*)(const DVect&);
    using AngleSetter = void (O::*)(const double&);
    // Signals are member functions with the same signature as the setters, so one pointer type
    // serves both kinds of table. In each table the position is the plane index.
    const NormalSetter normalSetters[] = {&O::setNormal1, &O::setNormal2, &O::setNormal3};
    const NormalSetter normalSignals[] = {&O::normal1Changed, &O::normal2Changed,
                                          &O::normal3Changed};
    const AngleSetter dipSetters[] = {&O::setDip1Deg, &O::setDip2Deg, &O::setDip3Deg};
    const AngleSetter dipSignals[] = {&O::dip1ChangedDeg, &O::dip2ChangedDeg, &O::dip3ChangedDeg};
    const AngleSetter ddSetters[] = {&O::setDipDirection1Deg, &O::setDipDirection2Deg,
                                     &O::setDipDirection3Deg};
    const AngleSetter ddSignals[] = {&O::dipDirection1ChangedDeg, &O::dipDirection2ChangedDeg,
                                     &O::dipDirection3ChangedDeg};
    QList<QWidget*> list = CutPlaneObject::addControls(parent);
    list << cpobjects::snapToolPanel(this, parent);
    for (int i = 0; i < 3; ++i) {
        const QString ordinal = QString::fromLatin1(ordinals[i]);
        list << cpobjects::normalPanel(
            this, parent, tr("Normal%1").arg(i + 1),
            tr("sets the x,y,z coordinates of the normal for the %1 plane of the octant")
                .arg(ordinal),
            i, normalSetters[i], normalSignals[i]);
        // arg replaces both places of %1 at once, so plane 0 is titled "Dip1/DD1".
        list << cpobjects::orientationPanel(
            this, parent, tr("Dip%1/DD%1").arg(i + 1),
            tr("sets the dip and dip direction (angles) of the %1 plane of the octant")
                .arg(ordinal),
            i, dipSetters[i], dipSignals[i], ddSetters[i], ddSignals[i]);
        list << cpobjects::snapViewPanel(this, parent, i);
    }
    return list;
}

void CutPlaneObjectOctant::renderLegend(QPainter& painter, LegendBase* legend) const
{
    CutPlaneObject::renderLegend(painter, legend);
    cpobjects::planeLegend(*this, 3, painter, legend);
}

bool CutPlaneObjectOctant::modify(const kelvor::IParse& par)
{
    if (CutPlaneObject::modify(par))
        return true;
    using O = CutPlaneObjectOctant;
    // The entries stand in plane order, as modifyPlanes derives the position from the keyword:
    // "normal-3" is index 5, so plane (5 - 1) / 2 = 2.
    static constexpr void (O::*normals[])(const DVect&) = {&O::setNormal1, &O::setNormal2,
                                                           &O::setNormal3};
    static constexpr void (O::*dips[])(const double&) = {&O::setDip1Deg, &O::setDip2Deg,
                                                         &O::setDip3Deg};
    static constexpr void (O::*dds[])(const double&) = {
        &O::setDipDirection1Deg, &O::setDipDirection2Deg, &O::setDipDirection3Deg};
    return cpobjects::modifyPlanes(*this, par, 3, normals, dips, dds);
}

QStringList CutPlaneObjectOctant::getCommandSwitches() const
{
    return CutPlaneObject::getCommandSwitches() + cpobjects::planeSwitches(*this, 3);
}

void CutPlaneObjectOctant::save(kelvor::Archive2& archive) const
{
    CutPlaneObject::save(archive);
    cpobjects::savePlanes(*this, archive, 3);
}

bool CutPlaneObjectOctant::restore(kelvor::Archive2& archive, uint64_t label)
{
    using O = CutPlaneObjectOctant;
    static constexpr void (O::*setters[])(const DVect&) = {&O::setNormal1, &O::setNormal2,
                                                           &O::setNormal3};
    return CutPlaneObject::restore(archive, label) ||
           cpobjects::restorePlanes(*this, archive, label, 3, setters);
}

void CutPlaneObjectOctant::interactiveStart(RenderTarget* target, Qt::MouseButton button,
                                            Qt::KeyboardModifiers modifiers)
{
    CutPlaneObject::interactiveStart(target, button, modifiers);
    // As with the wedge, the saved fields count from 0 and the setters from 1, so normal2Save_
    // belongs to setNormal3.
    cpobjects::keepNormals(*this, 0, &normal0Save_, &normal0SaveUser_);
    cpobjects::keepNormals(*this, 1, &normal1Save_, &normal1SaveUser_);
    cpobjects::keepNormals(*this, 2, &normal2Save_, &normal2SaveUser_);
}

// Turning all three kept normals by one angle moves the corner as a rigid piece; leaving one out
// would change its shape.
void CutPlaneObjectOctant::rotateAbout(RenderTarget* target, const DVect3& angle)
{
    setNormal1(CutPlaneObject::rotateAbout(target, angle, normal0Save_));
    setNormal2(CutPlaneObject::rotateAbout(target, angle, normal1Save_));
    setNormal3(CutPlaneObject::rotateAbout(target, angle, normal2Save_));
}

void CutPlaneObjectOctant::interactiveAbort(RenderTarget* target)
{
    setNormal1(normal0SaveUser_);
    setNormal2(normal1SaveUser_);
    setNormal3(normal2SaveUser_);
    CutPlaneObject::interactiveAbort(target);
}

void CutPlaneObjectOctant::interactiveRender(RenderTarget* target)
{
    if (!target)
        return;
    const double s = cpobjects::handleSize(*this, target);
    const DVect3 o = plane()->getOrigin();
    const DVect3& n1 = plane()->getNormal(0);
    const DVect3& n2 = plane()->getNormal(1);
    const DVect3& n3 = plane()->getNormal(2);
    // The three edges of the octant's corner.
    const DVect3 d12 = cross(n1, n2).unit() * s, d31 = cross(n3, n1).unit() * s,
                 d23 = cross(n2, n3).unit() * s;
    const bool saved = target->pushAll();
    cpobjects::handleFill(target);
    target->begin(RenderTarget::QuadsObject);
    // Three quads from the corner, each spanned by two edges. An edge is at right angles to the
    // two normals it was made from, so d12 and d23 span the second plane, d12 and d31 the first,
    // d31 and d23 the third. With normals x, y and z, the edges d12, d31 and d23 point along z, y
    // and x.
    cpobjects::vertices(target, {o, o + d12, o + d12 + d23, o + d23, o, o + d12, o + d12 + d31,
                                 o + d31, o, o + d31, o + d31 + d23, o + d23});
    target->end();
    cpobjects::handleLines(target);
    target->begin(RenderTarget::LineSegmentsObject);
    // One line from the corner along each of the three edges, as pairs of points.
    cpobjects::vertices(target, {o, o + d12, o, o + d23, o, o + d31});
    target->end();
    target->setState(RenderTarget::DepthTestState, true);
    // Projected before the switch to 2D, as for the wedge; here the position stays fractional and
    // is rounded to the nearest pixel when the point is drawn.
    const DVect2 image = target->windowToViewport(target->realToWindow(o));
    target->setupTwoDimensionalTransformation(RenderTarget::near_win_);
    target->renderControlPoint(QPoint(int(std::lround(image.x())), int(std::lround(image.y()))), 4,
                               false);
    if (saved)
        target->popAll();
    InteractiveTarget::interactiveRender(target);
}

// ---------------------------------------------------------------- start-up

CutPlaneRegistry* createCutPlaneTools(QObject* parent)
{
    auto* registry = new CutPlaneRegistry(parent);
    // The tools registered here are prototypes with the registry as their parent, so they are
    // deleted with it.
    registry->registerCutPlane(new CutPlaneObjectSimple(registry), true);
    registry->registerCutPlane(new CutPlaneObjectWedge(registry), false);
    registry->registerCutPlane(new CutPlaneObjectOctant(registry), false);
    // The factory captures nothing and looks the registry up when it is called, so it gives null
    // if there is none at that time. Tools are created without a parent, which leaves their
    // lifetime to whoever asked for them.
    CutPlaneInformation::setToolFactory([](const QString& cutType) -> ICutPlaneTool* {
        const CutPlaneRegistry* r = CutPlaneRegistry::global_;
        return r ? r->create(cutType, nullptr) : nullptr;
    });
    return registry;
}

} // namespace kelvorxd

#endif
