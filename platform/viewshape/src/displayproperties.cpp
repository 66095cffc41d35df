/*
 * Holds the settings of one display and those shared by the displays, and carries each value
 * between its setter, the edit panels, the archive and the program settings. Panels, restore and
 * load all go through the setters, which store a new value, emit its own signal and then the
 * general changed signal. A setter given the value it already holds stops there, which ends the
 * round trip between a panel and the object it edits. The label limit is the exception in storage:
 * it lives in AttColorMap, not in the properties object.
 */
#include "viewshape/src/displayproperties.h"

#include "viewframe/src/attcolormap.h"
#include "viewframe/src/attributewidget.h"

#include "shared/src/archive.h"

#include <QtCore/QSettings>
#include <QtGui/QSurfaceFormat>

#include <algorithm>

namespace kelvorxd {

// The outline is a child of this object and is destroyed with it. Its change signal is passed on
// as changed, so a listener to the properties also hears edits made directly on the line.
DisplayProperties::DisplayProperties(QObject* parent, bool def)
    : QObject(parent), background_(defaultBackground()), outline_(new AttLine(this))
{
    Q_UNUSED(def)
    connect(outline_, &Entity::changed, this, &DisplayProperties::changed);
}

DisplayProperties::~DisplayProperties() = default;

void DisplayProperties::setActive(bool on)
{
    if (on == active_)
        return;
    // The value is stored before either signal goes out, so a slot that calls the getter sees the
    // new state. The other setters keep the same order.
    active_ = on;
    Q_EMIT activeChanged(on);
    Q_EMIT changed();
}

void DisplayProperties::setBackground(const QColor& colour)
{
    // An invalid colour is refused and the current one kept. This matters to load, where a
    // settings text that is no colour name gives an invalid QColor.
    if (colour == background_ || !colour.isValid())
        return;
    background_ = colour;
    Q_EMIT backgroundChanged(colour);
    Q_EMIT changed();
}

void DisplayProperties::setAutoUpdate(bool on)
{
    if (on == autoUpdate_)
        return;
    autoUpdate_ = on;
    Q_EMIT autoUpdateChanged(on);
    Q_EMIT changed();
}

// Resets through the setters, so joined panels follow and only the values that differ from their
// defaults emit. The outline takes its defaults from a freshly made line.
void DisplayProperties::clear()
{
    setActive(true);
    setBackground(defaultBackground());
    setAutoUpdate(true);
    AttLine plain;
    outline_->assign(plain);
}

void DisplayProperties::save(kelvor::Archive2& a) const
{
    a.save("Active", active_);
    // The colour is packed as 32-bit ARGB, alpha included; opaque white is 0xffffffff.
    a.save("Background", uint32_t(background_.rgba()));
    a.saveObj("Outline", *outline_);
    a.save("AutoUpdate", autoUpdate_);
}

// Handles one labelled value per call and returns false for a label it doesn't know, so a derived
// class can call this first and then try its own labels. Labels are matched by their encoded
// constants, so they must stay spelled as in save.
bool DisplayProperties::restore(kelvor::Archive2& a, uint64_t label)
{
    using kelvor::Label;
    switch (label) {
    case Label("Active").encode_: {
        bool on = true;
        a.restore(on);
        setActive(on);
        return true;
    }
    case Label("Background").encode_: {
        uint32_t rgba = 0;
        a.restore(rgba);
        // fromRgba keeps the alpha stored in the top byte, whereas constructing a QColor straight
        // from the number would make it opaque.
        setBackground(QColor::fromRgba(rgba));
        return true;
    }
    case Label("Outline").encode_:
        // The outline's own result is returned here, while the plain values report true once their
        // label has matched.
        return a.restoreObj(*outline_);
    case Label("AutoUpdate").encode_: {
        bool on = true;
        a.restore(on);
        setAutoUpdate(on);
        return true;
    }
    default:
        return false;
    }
}

namespace {

// A panel with one check box joined to a flag and a closing stretch.
template <class O>
AttributeWidget* flagPanel(QWidget* parent, const QString& title, const QString& explanation, O* object, bool value,
                           void (O::*setter)(bool), void (O::*signal)(bool))
{
    // The tool starts from the value passed in, and boolConnect then joins it to the object's
    // setter and signal. Taking both as member pointers of O lets the two properties classes share
    // this helper.
    auto* w = new AttributeWidget(title, parent);
    w->setWhatsThis(explanation);
    w->addBoolTool(value);
    w->addStretchTool(1);
    w->boolConnect(object, setter, signal);
    return w;
}

AttributeWidget* maxLabelsPanel(QWidget* parent, GlobalDisplayProperties* global)
{
    using G = GlobalDisplayProperties;
    auto* w = new AttributeWidget(QStringLiteral("Max Labels"), parent);
    w->setWhatsThis(QStringLiteral("Sets the maximum number of distinct labels that can be present in a color label plot."));
    // The same two limits that the setter clamps to bound the tool, so change them in the header
    // and both follow.
    w->addIntTool(global->maxLabels(), G::minMaxLabels, G::maxMaxLabels);
    w->addStretchTool(1);
    w->intConnect(global, &G::setMaxLabels, &G::maxLabelsChanged);
    return w;
}

} // namespace

// The order in which panels are appended is their order in the returned list. The outline builds
// its own panel, whose edits come back through the line's change signal rather than through a
// setter here.
QList<AttributeWidget*> DisplayProperties::addControls(QWidget* parent, bool includeDefault)
{
    Q_UNUSED(includeDefault)
    QList<AttributeWidget*> panels;
    panels << flagPanel(parent, QStringLiteral("Active"), QStringLiteral("sets whether the view is drawn and updated"), this,
                        active_, &DisplayProperties::setActive, &DisplayProperties::activeChanged);
    auto* background = new AttributeWidget(QStringLiteral("Background"), parent);
    background->setWhatsThis(QStringLiteral("sets the background colour of the view"));
    background->addColorTool(background_);
    background->addStretchTool(1);
    background->colorConnect(this, &DisplayProperties::setBackground, &DisplayProperties::backgroundChanged);
    panels << background;
    panels << outline_->addControls(parent, QStringLiteral("Outline"), QStringLiteral("sets the line drawn around the view"));
    panels << flagPanel(parent, QStringLiteral("Auto Update"),
                        QStringLiteral("sets whether the view is redrawn automatically when its contents change"), this,
                        autoUpdate_, &DisplayProperties::setAutoUpdate, &DisplayProperties::autoUpdateChanged);
    return panels;
}

// A missing key falls back to the default, not to the current value. Only the background and auto
// update are kept in the settings; the active flag and outline are left as they are. The group
// must be closed again, or later keys would be read beneath it.
void DisplayProperties::load(QSettings& s, const QString& group)
{
    s.beginGroup(group);
    setBackground(QColor(s.value(QStringLiteral("Background"), defaultBackground().name()).toString()));
    setAutoUpdate(s.value(QStringLiteral("AutoUpdate"), true).toBool());
    s.endGroup();
}

void DisplayProperties::store(QSettings& s, const QString& group) const
{
    s.beginGroup(group);
    // name() writes the form #rrggbb without alpha, so a half-transparent red is stored as
    // #ff0000.
    s.setValue(QStringLiteral("Background"), background_.name());
    s.setValue(QStringLiteral("AutoUpdate"), autoUpdate_);
    s.endGroup();
}

void DisplayProperties::init() {}

GlobalDisplayProperties* GlobalDisplayProperties::global_ = nullptr;

// Each non-copy object takes over global_, even when another is already registered. A copy leaves
// the pointer alone, so its flags can be edited without the static queries seeing them.
GlobalDisplayProperties::GlobalDisplayProperties(QObject* parent, bool copy) : QObject(parent)
{
    if (!copy)
        global_ = this;
}

GlobalDisplayProperties::~GlobalDisplayProperties()
{
    // The check keeps the destruction of a copy, or of an object since replaced, from clearing the
    // registered one.
    if (global_ == this)
        global_ = nullptr;
}

void GlobalDisplayProperties::setPickingRender(bool on)
{
    if (on == pickingRender_)
        return;
    pickingRender_ = on;
    Q_EMIT pickingRenderChanged(on);
    Q_EMIT changed();
}

void GlobalDisplayProperties::setSketchMode(bool on)
{
    if (on == sketchMode_)
        return;
    sketchMode_ = on;
    Q_EMIT sketchModeChanged(on);
    Q_EMIT changed();
}

void GlobalDisplayProperties::setAntialiasing(bool on)
{
    if (on == antialiasing_)
        return;
    antialiasing_ = on;
    Q_EMIT antialiasingChanged(on);
    Q_EMIT changed();
}

void GlobalDisplayProperties::setTimedSketch(bool on)
{
    if (on == timedSketch_)
        return;
    timedSketch_ = on;
    Q_EMIT timedSketchChanged(on);
    Q_EMIT changed();
}

// The value is static in AttColorMap, so a copy reads and changes the same limit as the registered
// object.
int GlobalDisplayProperties::maxLabels() const
{
    return AttColorMap::maxLabels_;
}

void GlobalDisplayProperties::setMaxLabels(int count)
{
    // The clamped value is compared, so a value out of range that clamps to the current one
    // changes nothing and emits nothing.
    count = std::clamp(count, minMaxLabels, maxMaxLabels);
    if (count == AttColorMap::maxLabels_)
        return;
    // The signal carries the clamped count, so a joined panel shows the limit in force: 5 is
    // stored and announced as 16, and 2000000 as 1024000.
    AttColorMap::maxLabels_ = count;
    Q_EMIT maxLabelsChanged(count);
    Q_EMIT changed();
}

void GlobalDisplayProperties::save(kelvor::Archive2& a) const
{
    a.save("PickingRender", pickingRender_);
    a.save("SketchMode", sketchMode_);
    a.save("Antialiasing", antialiasing_);
    a.save("TimedSketch", timedSketch_);
}

// Follows the same contract as the per-display restore: true for a label handled here, false to
// let a derived class try.
bool GlobalDisplayProperties::restore(kelvor::Archive2& a, uint64_t label)
{
    using kelvor::Label;
    bool on = false;
    switch (label) {
    case Label("PickingRender").encode_:
        a.restore(on);
        setPickingRender(on);
        return true;
    case Label("SketchMode").encode_:
        a.restore(on);
        setSketchMode(on);
        return true;
    case Label("Antialiasing").encode_:
        a.restore(on);
        setAntialiasing(on);
        return true;
    case Label("TimedSketch").encode_:
        a.restore(on);
        setTimedSketch(on);
        return true;
    default:
        return false;
    }
}

// Each panel is joined to this object, so when it is called on a copy the four flags change only
// there, while the label limit changes for every map.
QList<AttributeWidget*> GlobalDisplayProperties::addControls(QWidget* parent, bool includeDefaults)
{
    Q_UNUSED(includeDefaults)
    using G = GlobalDisplayProperties;
    return {flagPanel(parent, QStringLiteral("Picking"), QStringLiteral("sets whether items can be picked with the mouse in every view"),
                      this, pickingRender_, &G::setPickingRender, &G::pickingRenderChanged),
            flagPanel(parent, QStringLiteral("Sketch Mode"),
                      QStringLiteral("sets whether views draw a quick sketch while they are moved"), this, sketchMode_,
                      &G::setSketchMode, &G::sketchModeChanged),
            flagPanel(parent, QStringLiteral("Antialiasing"),
                      QStringLiteral("sets whether views smooth their edges (takes effect when the program starts)"), this,
                      antialiasing_, &G::setAntialiasing, &G::antialiasingChanged),
            flagPanel(parent, QStringLiteral("Timed Sketch"),
                      QStringLiteral("sets whether views change to the sketch while a drawing takes long"), this,
                      timedSketch_, &G::setTimedSketch, &G::timedSketchChanged),
            maxLabelsPanel(parent, this)};
}

// Sketch mode is not read from the settings and keeps its current state; the archive does carry
// it.
void GlobalDisplayProperties::load(QSettings& s, const QString& group)
{
    s.beginGroup(group);
    setPickingRender(s.value(QStringLiteral("PickingRender"), true).toBool());
    setAntialiasing(s.value(QStringLiteral("Antialiasing"), false).toBool());
    setTimedSketch(s.value(QStringLiteral("TimedSketch"), false).toBool());
    s.endGroup();
}

void GlobalDisplayProperties::store(QSettings& s, const QString& group) const
{
    s.beginGroup(group);
    s.setValue(QStringLiteral("PickingRender"), pickingRender_);
    s.setValue(QStringLiteral("Antialiasing"), antialiasing_);
    s.setValue(QStringLiteral("TimedSketch"), timedSketch_);
    s.endGroup();
}

void GlobalDisplayProperties::initOpenGL()
{
    // Starting from the current default format keeps its other attributes, such as profile and
    // depth size, and replaces only the sample count: 4 when antialiasing is on, 0 when off. The
    // default applies to contexts and surfaces created afterwards, so the flag must be loaded
    // before this call and the call made before the views exist.
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setSamples(antialiasing_ ? 4 : 0);
    QSurfaceFormat::setDefaultFormat(format);
}

void GlobalDisplayProperties::init() {}

} // namespace kelvorxd
