/*
 * Plots user-defined scalars as markers whose size and colour come from the scalar's value, an
 * extra variable, its group or a fixed choice. Setters store a mode, signal the panels and ask for
 * a regeneration; generate then rebuilds the markers from the engine's list under a claimed
 * program. Rendering, picking and the mouse-over text work from those stored markers, going back
 * to the list only for the current value and position. Commands, archive and panels all act on the
 * same mode members, so their words and numbers must stay in step.
 */
#include "guilib/src/plotitemudscalar.h"

#include "guilib/src/plotitemud.h"
#include "guilib/src/typeentryud.h"

#include "guiengine/src/claimprogram.h"
#include "viewframe/src/attributewidget.h"
#include "viewframe/src/attvalues.h"

#include "base/src/formatcore.h"
#include "kernel/interface/iparse.h"
#include "shared/src/archive.h"

#include <algorithm>

namespace kelvorxd {

namespace {

// The order of the words in these lists is the numbering of the modes: wordOf indexes them by
// mode, and modify turns the parser's one-based answer into a mode by subtracting 1. For example
// "extra" is the second size word, so it is read as 2 and stored as 1. Inserting a word in the
// middle would shift the modes after it, also in saved archives.
const char* const sizeWords = "value,extra,uniform,pixels";
const char* const schemeWords = "label,contour";
const char* const contourWords = "value,extra";
const char* const labelWords = "uniform,value,group,extra";
const char* const labelNames[] = {"Uniform", "Value", "Group", "Extra"};

// The zero-based word of mode in a comma-separated list; empty outside it.
QString wordOf(const char* words, int mode)
{
    const QStringList list = QString::fromLatin1(words).split(QLatin1Char(','));
    return mode >= 0 && mode < list.size() ? list[mode] : QString();
}

QString number(double v) { return QString::number(v, 'g', -1); }

} // namespace

PlotItemUDScalar::PlotItemUDScalar(QObject* parent) : PlotItem(parent)
{
    markers_.setUsesColorIndex(true);
    markers_.setUsesValue(true);
    markers_.setColorByValue(false);
    markers_.getMark().setType(1);
    markers_.getScale().setScaleAuto(true);
    markers_.getScale().setScale(1.0);
    // The parts are members of this item and are registered in one place; a further attribute
    // member needs adding here as well as to the commands, archive and panels.
    for (Entity* e : std::initializer_list<Entity*>{&markers_, &sizeExtra_, &labelExtra_, &contourExtra_,
                                                    &labelGroup_, &map_})
        insertEntityPrivate(e, nullptr);
    // Positions are passed through the map while the markers are built, not while they are drawn,
    // so a change of the map needs a new generation.
    connect(&map_, &Entity::changed, this, &PlotItem::regenerateRequired);
    // Called once here because setColorBy returns early when the mode is unchanged and so would
    // not set the category for the initial mode.
    setCategory();
}

PlotItemUDScalar::~PlotItemUDScalar() = default;

// ---- identity

QString PlotItemUDScalar::getPluginName() const { return QStringLiteral("udscalar"); }
IString PlotItemUDScalar::getName() const { return IString("Scalars"); }
QString PlotItemUDScalar::getKeyword() const { return QStringLiteral("data-scalar"); }

QStringList PlotItemUDScalar::getTreeNames2() const
{
    return {QStringLiteral("User Defined Data"), QStringLiteral("Scalars"), getPluginName(),
            QStringLiteral("User defined scalar data")};
}

PlotItem* PlotItemUDScalar::clone(QObject* parent, uint32_t) const { return new PlotItemUDScalar(parent); }

// ---- setters

void PlotItemUDScalar::setCategory()
{
    // Each colouring mode gets a colour-map category of its own, such as "UDScalar Group", so
    // labels made by one mode do not mix with those of another. A mode outside 0 to 3 gives
    // "UDScalar None", which also keeps the array access in range.
    const QString name = colorBy_ >= 0 && colorBy_ <= 3 ? QLatin1String(labelNames[colorBy_]) : QStringLiteral("None");
    markers_.getColorMap().setCategory(QStringLiteral("UDScalar ") + name, false);
}

void PlotItemUDScalar::setSizeBy(int mode)
{
    // Returning on an equal mode ends the round trip between panel and item, where the signal sent
    // below could otherwise call the setter again without end.
    if (mode == sizeBy_)
        return;
    // The mode is stored before the signals go out, because the enabled states sent with them are
    // worked out from the item's current state.
    sizeBy_ = mode;
    Q_EMIT sizeByChanged(mode);
    Q_EMIT sizeExtraEnabledChanged(sizeExtraEnabled());
    Q_EMIT sizePixelEnabledChanged(sizePixelEnabled());
    // Only the pixel mode gives sizes in pixels, so the markers must be told in the same step;
    // otherwise a pixel size would be taken as a model length or the reverse.
    markers_.setUsesPixelRadius(sizePixelEnabled());
    regenerateRequired();
}

void PlotItemUDScalar::setColorScheme(int scheme)
{
    if (scheme == colorScheme_)
        return;
    colorScheme_ = scheme;
    Q_EMIT colorSchemeChanged(scheme);
    // The scheme decides which of the label and contour panels apply, so their states are all sent
    // again, although neither colorBy_ nor contourBy_ has changed. Both keep their values while
    // the other scheme is in use.
    Q_EMIT labelActiveChanged(labelActive());
    Q_EMIT labelExtraEnabledChanged(labelExtraEnabled());
    Q_EMIT labelGroupEnabledChanged(labelGroupEnabled());
    Q_EMIT contourExtraEnabledChanged(contourExtraEnabled());
    markers_.setColorByValue(scheme != Label);
    regenerateRequired();
}

void PlotItemUDScalar::setColorBy(int mode)
{
    if (mode == colorBy_)
        return;
    colorBy_ = mode;
    Q_EMIT colorByChanged(mode);
    Q_EMIT labelExtraEnabledChanged(labelExtraEnabled());
    Q_EMIT labelGroupEnabledChanged(labelGroupEnabled());
    // The category follows the mode before the regeneration is asked for, so new labels are looked
    // up in the right one.
    setCategory();
    regenerateRequired();
}

void PlotItemUDScalar::setContourBy(int mode)
{
    if (mode == contourBy_)
        return;
    contourBy_ = mode;
    Q_EMIT contourByChanged(mode);
    Q_EMIT contourExtraEnabledChanged(contourExtraEnabled());
    regenerateRequired();
}

void PlotItemUDScalar::setPixelSize(int n)
{
    // Clamping comes before the comparison, so a request beyond a limit that is already in force
    // counts as no change and sends no signal.
    n = std::clamp(n, minPixelSize_, maxPixelSize_);
    if (n == pixelSize_)
        return;
    pixelSize_ = n;
    Q_EMIT pixelSizeChanged(n);
    regenerateRequired();
}

// ---- values

double PlotItemUDScalar::getSize(const IUDScalar* scalar) const
{
    // Gives the marker size in the unit of the current mode. The pixel setting is a full width
    // while the markers take a radius, hence the half: a setting of 5 gives 2.5. An extra variable
    // that is missing or not a number gives 0.
    switch (sizeBy_) {
    case SizeByValue:
        return scalar->getValue();
    case SizeByExtra:
        return udExtraNumber(scalar->getIThing(), sizeExtra_);
    case SizeByUniform:
        return 1.0;
    case SizeByPixel:
        return pixelSize_ * 0.5;
    default:
        return 0.0;
    }
}

double PlotItemUDScalar::getContourValue(const IUDScalar* scalar) const
{
    // Generation uses this number only in the contour scheme; in the label scheme the marker's
    // value stays 0 and the colour index carries the colour.
    switch (contourBy_) {
    case ContourByValue:
        return scalar->getValue();
    case ContourByExtra:
        return udExtraNumber(scalar->getIThing(), contourExtra_);
    default:
        return 0.0;
    }
}

int PlotItemUDScalar::getColorIndex(const IUDScalar* scalar)
{
    QString label;
    switch (colorBy_) {
    case ColorByUniform:
        label = QStringLiteral("Scalars");
        break;
    case ColorByValue:
        label = number(scalar->getValue());
        break;
    case ColorByGroup:
        label = udGroupLabel(scalar->getIThing(), labelGroup_);
        break;
    case ColorByExtra:
        label = udExtraLabel(scalar->getIThing(), labelExtra_);
        break;
    default:
        break;
    }
    return markers_.getColorMap().indexFromLabelFast(label, true);
}

// Lets every scalar through. Generation asks it before looking up a colour, so a scalar refused
// here would not reach the colour map.
bool PlotItemUDScalar::tempFilter(const IUDScalar*) { return true; }

// ---- generation and picking

void PlotItemUDScalar::generate(RenderTarget* target)
{
    // The old markers go before the list is looked for, so without a program or list nothing
    // outdated stays on screen.
    markers_.clear();
    // Interest is rebuilt from nothing each time, since the notices needed depend on the modes;
    // without this, those of an earlier mode would stay registered.
    notInterestedIn(allNotices);
    const GuiRange* range = getRange();
    ClaimProgram claim;
    const IUDScalarList* list = UDList<IUDScalarList>::find(claim);
    if (!list)
        return;
    interestedIn(list->getPositionNotice());
    interestedIn(list->getHideNotice());
    // Only what the current modes read is watched. Colouring by group with size by value, for
    // instance, watches the position, hide, group and value notices, but not the extra one.
    if (colorScheme_ == Label) {
        if (colorBy_ == ColorByValue)
            interestedIn(list->getValueNotice());
        else if (colorBy_ == ColorByGroup)
            interestedIn(list->getGroupNotice());
        else if (colorBy_ == ColorByExtra)
            interestedIn(list->getExtraNotice());
    } else if (contourBy_ == ContourByValue) {
        interestedIn(list->getValueNotice());
    } else if (contourBy_ == ContourByExtra) {
        interestedIn(list->getExtraNotice());
    }
    if (sizeBy_ == SizeByValue)
        interestedIn(list->getValueNotice());
    else if (sizeBy_ == SizeByExtra)
        interestedIn(list->getExtraNotice());
    // Set again before the first label lookup below, so the entries belong to the mode in force
    // even if the colour map was altered since the last change of mode.
    setCategory();
    const TType type = TypeEntryUDType<IUDScalarList>::type();
    forEachUD(list, range, [&](const IUDScalar* s) {
        if (!tempFilter(s))
            return;
        int index = 0;
        double value = 0.0;
        if (colorScheme_ == Label) {
            index = getColorIndex(s);
            // A label whose entry is switched off in the colour map gets no marker at all, so it
            // can be neither seen nor picked.
            if (!markers_.getColorMap().entryFromIndex(index).bool_)
                return;
        } else {
            value = getContourValue(s);
        }
        // The marker keeps the ID rather than a pointer, so the mouse-over can look the scalar up
        // later under a fresh claim.
        const uint64_t id = s->getIThing()->getID();
        markers_.addMarker(map_.transform(s->getIUDPos()->getPosition()), getSize(s), index, value,
                           PickObject{id, type, type, QVariant()});
    });
    PlotItem::generate(target);
}

uint32_t PlotItemUDScalar::render(RenderTarget* target, int alpha, uint32_t firstPick)
{
    // The base draws first, and the pick number it returns is where the markers start counting.
    // With the markers inactive that number is returned unchanged.
    const uint32_t pick = PlotItem::render(target, alpha, firstPick);
    return markers_.getActive() ? markers_.render(target, alpha, pick) : pick;
}

PickObject PlotItemUDScalar::getPickObject(uint32_t localPick) const
{
    PickObject pick = markers_.getPickObject(localPick);
    // A local pick at or beyond the marker count belongs to no marker and is given ID 0.
    if (localPick >= markers_.getPickCount())
        pick.id_ = 0;
    return pick;
}

bool PlotItemUDScalar::getID(RenderTarget* target, const QPoint& point, quint64* id)
{
    *id = 0;
    PlotItem::processMouseOver(target, point, 0);
    const std::vector<uint32_t> picks = markers_.getLocalPicks(target, point, 0, false);
    // With no marker under the point the caller gets false and an ID of 0; with several, the first
    // pick decides.
    if (picks.empty())
        return false;
    *id = markers_.getPickObject(picks.front()).id_;
    return true;
}

QStringList PlotItemUDScalar::processMouseOver(RenderTarget* target, const QPoint& pos, uint32_t localPick)
{
    QStringList lines = PlotItem::processMouseOver(target, pos, localPick);
    const std::vector<uint32_t> picks = markers_.getLocalPicks(target, pos, 0, false);
    if (picks.empty())
        return lines;
    // The marker is found from the mouse position; the localPick argument serves only the base's
    // lines.
    const uint32_t marker = picks.front();
    const uint64_t id = markers_.getPickObject(marker).id_;
    QString first = QStringLiteral("Data Scalar %1").arg(id);
    QString position;
    {
        // The block limits the claim to the lookup. If the scalar is gone since the last
        // generation, the lookup gives null and the text keeps just the ID, without value or
        // position.
        ClaimProgram claim;
        if (const IUDScalar* s = UDList<IUDScalarList>::lookup(UDList<IUDScalarList>::find(claim), id)) {
            first += QStringLiteral(" Value %1").arg(number(s->getValue()));
            position = QStringLiteral("   Position %1").arg(udPositionText(s->getIUDPos()->getPosition()));
        }
    }
    QString third;
    // Label and extra value are taken from the stored marker, so they match what is drawn.
    // Contouring by value adds no line of its own, the value being part of the first one.
    if (colorScheme_ == Label)
        third = QStringLiteral("   Label %1")
                    .arg(markers_.getColorMap().entryFromIndex(markers_.getColorIndex(marker)).label_);
    else if (contourBy_ == ContourByExtra)
        third = QStringLiteral("   Extra %1").arg(number(markers_.getValue(marker)));
    // Lines are put in front from last to first, so the reader sees the ID, then the position,
    // then the label or extra value, then the base's lines.
    if (!third.isEmpty())
        lines.prepend(third);
    if (!position.isEmpty())
        lines.prepend(position);
    lines.prepend(first);
    return lines;
}

// ---- commands

bool PlotItemUDScalar::modify(const kelvor::IParse& par)
{
    // Takes words until one is unknown to the item, its parts and the base, and returns true if at
    // least one was taken. Each branch must consume what it accepts, or the loop would not
    // advance.
    bool any = false;
    while (par.isToken()) {
        bool taken = true;
        uint32_t word = 0;
        if (par.keywordTestEnum("size-by") == 1) {
            setSizeBy(int(attvalues::readChoice(par, sizeWords)) - 1);
            if (sizeBy_ == SizeByExtra)
                sizeExtra_.modify(par);
        } else if (par.keywordTestEnum("pixel-size") == 1) {
            setPixelSize(attvalues::readInt(par, "pixel-size", minPixelSize_, maxPixelSize_));
        } else if (par.keywordTestEnum("color-by") == 1) {
            // The scheme must come before its mode word, because "value" and "extra" stand in both
            // lists. In "color-by contour value" the first pass sets the contour scheme and the
            // next reads "value" as a contour mode; under the label scheme the same word would set
            // the label mode.
            setColorScheme(int(attvalues::readChoice(par, schemeWords)) - 1);
        } else if (colorScheme_ == Label && (word = par.keywordTestEnum(labelWords)) != 0) {
            setColorBy(int(word) - 1);
            // The attribute reads its own words straight after the mode word, so an index or slot
            // has to follow "extra" or "group" directly.
            if (colorBy_ == ColorByGroup)
                labelGroup_.modify(par);
            else if (colorBy_ == ColorByExtra)
                labelExtra_.modify(par);
        } else if (colorScheme_ == Contour && (word = par.keywordTestEnum(contourWords)) != 0) {
            setContourBy(int(word) - 1);
            if (contourBy_ == ContourByExtra)
                contourExtra_.modify(par);
        } else if (markers_.modify(par, QStringLiteral("color-list"), QStringLiteral("mark"))) {
        } else if (par.keywordTestEnum("map") == 1) {
            map_.modify(par);
        } else {
            taken = PlotItem::modify(par);
        }
        if (!taken)
            break;
        any = true;
    }
    return any;
}

bool PlotItemUDScalar::modifyLegend(const kelvor::IParse& par)
{
    bool any = false;
    while (par.isToken()) {
        // The base is asked only when the markers decline the word; a word neither takes ends the
        // loop and is left for the caller.
        if (!markers_.modifyLegend(par, QStringLiteral("color-list")) && !PlotItem::modifyLegend(par))
            break;
        any = true;
    }
    return any;
}

QStringList PlotItemUDScalar::getCommandSwitches() const
{
    QStringList s;
    // One line: getFullCommand joins the switches, so no continuation marks between them.
    s << QStringLiteral("size-by ") + wordOf(sizeWords, sizeBy_);
    // Only the settings the current mode uses are written, so an extra index or pixel size
    // belonging to another size mode is not part of the command.
    if (sizeBy_ == SizeByExtra)
        s += sizeExtra_.getCommandSwitches();
    else if (sizeBy_ == SizeByPixel)
        s << QStringLiteral("pixel-size ") + QString::number(pixelSize_);
    // Written ahead of the mode word because modify needs the scheme to interpret it: colouring by
    // an extra variable gives "color-by label", "extra", then the words of labelExtra_.
    s << QStringLiteral("color-by ") + wordOf(schemeWords, colorScheme_);
    if (colorScheme_ == Label) {
        s << wordOf(labelWords, colorBy_);
        if (colorBy_ == ColorByExtra)
            s += labelExtra_.getCommandSwitches();
        else if (colorBy_ == ColorByGroup)
            s += labelGroup_.getCommandSwitches();
    } else {
        s << wordOf(contourWords, contourBy_);
        if (contourBy_ == ContourByExtra)
            s += contourExtra_.getCommandSwitches();
    }
    s += markers_.getCommandSwitches(1, QStringLiteral("color-list"));
    s += DisplayItem2::prefixed(QStringLiteral("map"), map_.getCommandSwitches());
    s += PlotItem::getCommandSwitches();
    return s;
}

QStringList PlotItemUDScalar::getLegendCommandSwitches() const
{
    QStringList s = PlotItem::getLegendCommandSwitches();
    s += markers_.getLegendCommandSwitches(QStringLiteral("color-list"));
    return s;
}

void PlotItemUDScalar::renderLegend(QPainter& painter, LegendBase* legend)
{
    PlotItem::renderLegend(painter, legend);
    markers_.renderLegend(painter, legend);
}

// ---- archive

void PlotItemUDScalar::save(kelvor::Archive2& a) const
{
    PlotItem::save(a);
    // The labels are the archive's fixed names and differ from the members in places: "ColorMode"
    // holds the scheme, "ValueExtra" the contour's extra index and "ColorGroup" the label's slot.
    // Each must match its case in restore. Unlike the command, the archive holds the settings of
    // modes not in use too.
    a.save("SizeBy", int32_t(sizeBy_));
    a.save("ColorBy", int32_t(colorBy_));
    a.save("ContourBy", int32_t(contourBy_));
    a.save("ColorMode", int32_t(colorScheme_));
    a.saveObj("Markers", markers_);
    a.saveObj("SizeExtra", sizeExtra_);
    a.saveObj("LabelExtra", labelExtra_);
    a.saveObj("ValueExtra", contourExtra_);
    a.saveObj("ColorGroup", labelGroup_);
    a.save("PixelSize", int32_t(pixelSize_));
    a.saveObj("Map", map_);
}

bool PlotItemUDScalar::restore(kelvor::Archive2& a, uint64_t label)
{
    using kelvor::Label;
    // The base sees each label first; true means the label was dealt with, and one unknown to both
    // ends in false.
    if (PlotItem::restore(a, label))
        return true;
    // A mode outside its enum gives the initial mode.
    auto readMode = [&a, this](void (PlotItemUDScalar::*setter)(int), int last) {
        // Restored modes go through the setters so that the markers' pixel and colour flags, the
        // category and any open panels follow. An archived size mode of 9, for example, becomes 0.
        int32_t v = 0;
        a.restore(v);
        (this->*setter)(v >= 0 && v <= last ? int(v) : 0);
        return true;
    };
    switch (label) {
    case kelvor::Archive2::start_:
    case kelvor::Archive2::finish_:
        return true;
    case Label("SizeBy").encode_:
        return readMode(&PlotItemUDScalar::setSizeBy, SizeByPixel);
    case Label("ColorBy").encode_:
        return readMode(&PlotItemUDScalar::setColorBy, ColorByExtra);
    case Label("ContourBy").encode_:
        return readMode(&PlotItemUDScalar::setContourBy, ContourByExtra);
    case Label("ColorMode").encode_:
        return readMode(&PlotItemUDScalar::setColorScheme, Contour);
    case Label("Markers").encode_:
        return a.restoreObj(markers_);
    case Label("SizeExtra").encode_:
        return a.restoreObj(sizeExtra_);
    case Label("LabelExtra").encode_:
        return a.restoreObj(labelExtra_);
    case Label("ValueExtra").encode_:
        return a.restoreObj(contourExtra_);
    case Label("ColorGroup").encode_:
        return a.restoreObj(labelGroup_);
    case Label("PixelSize").encode_: {
        int32_t v = 0;
        a.restore(v);
        // The limits are applied to archived numbers too, so the member stays in the range the
        // panel offers.
        pixelSize_ = std::clamp(int(v), minPixelSize_, maxPixelSize_);
        return true;
    }
    case Label("Map").encode_:
        return a.restoreObj(map_);
    default:
        return false;
    }
}

// ---- controls

QList<QWidget*> PlotItemUDScalar::addControls(QWidget* parent)
{
    QList<QWidget*> list;
    auto listPanel = [&](const QString& title, const QString& help, const QString& items, int current,
                         void (PlotItemUDScalar::*setter)(int), void (PlotItemUDScalar::*signal)(int)) {
        auto* w = new AttributeWidget(title, parent);
        if (!help.isEmpty())
            w->setWhatsThis(help);
        // The items must stand in mode order, since the list's position is passed to the setter as
        // the mode.
        w->addListTool(items.split(QLatin1Char(',')), current);
        w->listConnect(this, setter, signal);
        w->addStretchTool(1);
        list << w;
        return w;
    };
    // The attribute's panels; its last one shown while a switch is on.
    auto attribute = [&](QList<AttributeWidget*> panels, bool now, void (PlotItemUDScalar::*signal)(bool)) {
        // All of the attribute's panels are added, but just the last is shown and hidden with the
        // mode; an attribute without panels has nothing to connect.
        DisplayItem2::appendPanels(list, panels);
        if (panels.isEmpty())
            return;
        AttributeWidget* last = panels.back();
        last->setVisible(now);
        connect(this, signal, last, &QWidget::setVisible);
    };
    listPanel(QStringLiteral("Size By"), QStringLiteral("Sets the property or method to use to size the marker."),
              QStringLiteral("Value,Extra,Uniform,Pixels"), sizeBy_, &PlotItemUDScalar::setSizeBy,
              &PlotItemUDScalar::sizeByChanged);
    attribute(sizeExtra_.addControls(parent, QStringLiteral("Index")), sizeExtraEnabled(),
              &PlotItemUDScalar::sizeExtraEnabledChanged);
    auto* pixels = new AttributeWidget(QStringLiteral("Pixels"), parent);
    pixels->setWhatsThis(QStringLiteral("Set the marker size in pixels"));
    pixels->addIntTool(pixelSize_, minPixelSize_, maxPixelSize_);
    pixels->intConnect(this, &PlotItemUDScalar::setPixelSize, &PlotItemUDScalar::pixelSizeChanged);
    pixels->addStretchTool(1);
    // The starting visibility is set by hand because the signal is sent only when the mode
    // changes. The same holds for the other panels that depend on a mode.
    pixels->setVisible(sizePixelEnabled());
    connect(this, &PlotItemUDScalar::sizePixelEnabledChanged, pixels, &QWidget::setVisible);
    list << pixels;
    listPanel(QStringLiteral("Color By"), QStringLiteral("sets the property or method to use to color the item."),
              QStringLiteral("Label,Contour"), colorScheme_, &PlotItemUDScalar::setColorScheme,
              &PlotItemUDScalar::colorSchemeChanged);
    AttributeWidget* labelPanel = listPanel(QStringLiteral("Label"), QString(), QStringLiteral("Uniform,Value,Group,Extra"),
                                            colorBy_, &PlotItemUDScalar::setColorBy, &PlotItemUDScalar::colorByChanged);
    labelPanel->setVisible(labelActive());
    connect(this, &PlotItemUDScalar::labelActiveChanged, labelPanel, &QWidget::setVisible);
    attribute(labelExtra_.addControls(parent, QStringLiteral("Index")), labelExtraEnabled(),
              &PlotItemUDScalar::labelExtraEnabledChanged);
    attribute(labelGroup_.addControls(parent, QStringLiteral("Slot")), labelGroupEnabled(),
              &PlotItemUDScalar::labelGroupEnabledChanged);
    AttributeWidget* valuePanel =
        listPanel(QStringLiteral("Value"), QStringLiteral("Sets the value used to contour the item."),
                  QStringLiteral("Value,Extra"), contourBy_, &PlotItemUDScalar::setContourBy,
                  &PlotItemUDScalar::contourByChanged);
    // Label and value panels share one signal, here connected to setHidden, so that a change of
    // scheme swaps the one for the other.
    valuePanel->setHidden(labelActive());
    connect(this, &PlotItemUDScalar::labelActiveChanged, valuePanel, &QWidget::setHidden);
    attribute(contourExtra_.addControls(parent, QStringLiteral("Index")), contourExtraEnabled(),
              &PlotItemUDScalar::contourExtraEnabledChanged);
    list += markers_.addControls(parent, QStringLiteral("Color-List"), QStringLiteral("Mark"));
    DisplayItem2::appendPanels(list, map_.addControls(parent, QStringLiteral("Map")));
    list += PlotItem::addControls(parent);
    return list;
}

QList<QWidget*> PlotItemUDScalar::addLegendControls(QWidget* parent)
{
    // The markers' panels come before the base's, the same order in which modifyLegend offers them
    // a word.
    QList<QWidget*> list = markers_.addLegendControls(parent, QStringLiteral("Color-List"));
    list += PlotItem::addLegendControls(parent);
    return list;
}

} // namespace kelvorxd
