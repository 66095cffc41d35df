/*
 * Turns the engine's user-defined vectors into coloured arrows in a plot, and carries the same
 * settings through commands, archives and control panels. generate() refills the arrows and,
 * beside them, the ID and colour index lists; picking and the mouse-over later read those lists by
 * arrow number, so the three must stay in step. The colour mode decides which text labels a
 * vector, and that text is looked up in the colour map under a category named by
 * getSpecificName(). A change to anything in that name therefore has to set the category again
 * before the next lookup.
 */
#include "guilib/src/plotitemudvector.h"

#include "guilib/src/plotitemud.h"
#include "guilib/src/typeentryud.h"

#include "guiengine/src/claimprogram.h"
#include "viewframe/src/attributewidget.h"
#include "viewframe/src/attvalues.h"
#include "viewframe/src/cutplaneinformation.h"

#include "kernel/interface/iparse.h"
#include "shared/src/archive.h"

#include <climits>

namespace kelvorxd {

namespace {

// The order must match the ColorBy enum. modify() takes the choice number minus one, so the third
// word, "extra", gives 3 - 1 = 2 = ColorByExtra, and getCommandSwitches() uses the mode as an
// index into the same words.
const char* const colorWords = "uniform,group,extra";

QString vectorText(const DVect& v) { return udPositionText(v); }

} // namespace

PlotItemUDVector::PlotItemUDVector(QObject* parent) : PlotItem(parent)
{
    for (Entity* e : std::initializer_list<Entity*>{&vectors_, &attGroupSlot_, &attExtraIndex_}) {
        insertEntityPrivate(e, nullptr);
        connect(e, &Entity::changed, this, &Entity::changed);
    }
    // The map is kept out of the loop above because generate() works the mapped positions out: a
    // changed map needs new arrows, not just the forwarded changed signal.
    insertEntityPrivate(&map_, nullptr);
    connect(&map_, &Entity::changed, this, &PlotItem::regenerateRequired);
    connect(&vectors_, &DI2Vectors::contourByMagnitudeChanged, this, [this] { setSpecificName(); });
    vectors_.getColorMap().setCategory(getSpecificName(), false);
}

PlotItemUDVector::~PlotItemUDVector() = default;

QString PlotItemUDVector::getPluginName() const { return QStringLiteral("UDVector"); }
IString PlotItemUDVector::getName() const { return IString("Vectors"); }
QString PlotItemUDVector::getKeyword() const { return QStringLiteral("data-vector"); }

QStringList PlotItemUDVector::getTreeNames2() const
{
    return {QStringLiteral("User Defined Data"), QStringLiteral("Vectors"), getPluginName(),
            QStringLiteral("User Defined Vector data - rendered as vectors")};
}

// Contouring by magnitude wins over the colour mode. Otherwise the name holds the mode and its
// slot or index, for example "Vectors by Extra 2", and so each slot or index gets a colour map
// category of its own.
QString PlotItemUDVector::getSpecificName() const
{
    const QString name = toQString(getName());
    if (vectors_.getContourByMagnitude())
        return name + QStringLiteral(" Contour by Magnitude");
    switch (colorBy_) {
    case ColorByUniform:
        return name + QStringLiteral(" by Uniform");
    case ColorByGroup:
        return name + QStringLiteral(" by Group Slot %1").arg(attGroupSlot_.getSlotName());
    case ColorByExtra:
        return name + QStringLiteral(" by Extra %1").arg(attExtraIndex_.getUserIndex());
    default:
        return name;
    }
}

PlotItem* PlotItemUDVector::clone(QObject* parent, uint32_t) const { return new PlotItemUDVector(parent); }

void PlotItemUDVector::setSpecificName() { Q_EMIT nameChanged(getSpecificName(), this); }

// Setting the current mode again does nothing, which also stops a signal loop with the list
// control connected in addControls(). The member changes before the signals go out, because the
// active flags and the name are computed from it.
void PlotItemUDVector::setColorBy(int mode)
{
    if (mode == colorBy_)
        return;
    colorBy_ = mode;
    Q_EMIT colorByChanged(mode);
    Q_EMIT colorExtraActiveChanged(colorExtraActive());
    Q_EMIT colorGroupActiveChanged(colorGroupActive());
    setSpecificName();
    vectors_.getColorMap().setCategory(getSpecificName(), false);
    regenerateRequired();
}

// Looks in the colour map's current category, so the category must be set before the first call,
// as generate() does. The vector is read in the group and extra modes alone.
int PlotItemUDVector::getColorIndex(const IUDVector* vector)
{
    QString label;
    if (colorBy_ == ColorByUniform)
        label = QStringLiteral("Uniform");
    else if (colorBy_ == ColorByGroup)
        label = udGroupLabel(vector->getIThing(), attGroupSlot_);
    else if (colorBy_ == ColorByExtra)
        label = udExtraLabel(vector->getIThing(), attExtraIndex_);
    return vectors_.getColorMap().indexFromLabelFast(label, true);
}

void PlotItemUDVector::generate(RenderTarget* target)
{
    // The arrows and both lists are emptied together; an ID left over from the last run would make
    // a pick name the wrong vector.
    vectors_.clear();
    idList_.clear();
    colorList_.clear();
    // Drops the notices of the previous run, so a group or extra notice does not linger after the
    // colour mode has changed.
    notInterestedIn(allNotices);
    const GuiRange* range = getRange();
    ClaimProgram claim;
    const IUDVectorList* list = UDList<IUDVectorList>::find(claim);
    if (!list)
        return;
    interestedIn(list->getPositionNotice());
    interestedIn(list->getValueNotice());
    interestedIn(list->getHideNotice());
    // The group and extra notices matter just while they decide the colour; in uniform mode a
    // changed group causes no new arrows through this item.
    if (colorBy_ == ColorByGroup)
        interestedIn(list->getGroupNotice());
    else if (colorBy_ == ColorByExtra)
        interestedIn(list->getExtraNotice());
    const CutPlaneInformation* cut = getCutPlaneInformation();
    // The slot or index may have changed since the last run without a call of setColorBy(), so the
    // category is set from the present name before labels are looked up.
    vectors_.getColorMap().setCategory(getSpecificName(), false);
    forEachUD(list, range, [&](const IUDVector* v) {
        const int index = getColorIndex(v);
        // Leaves the lambda for this vector alone. It comes before the arrow and both list entries
        // are added, so a hidden vector takes no arrow number: with the second of three hidden,
        // the third becomes number 1 in each list.
        if (!vectors_.getColorMap().entryFromIndex(index).bool_)
            return;
        // The map moves the position; the value, and so the arrow's direction and length data, is
        // passed on as the engine gives it.
        const DVect pos = map_.transform(v->getIUDPos()->getPosition());
#if KELVOR_DIM == 3
        vectors_.addVector(cut, pos, v->getValue(), index, false, false);
#else
        (void)cut;
        vectors_.addVector(pos, v->getValue(), index, false, false);
#endif
        idList_.push_back(v->getIThing()->getID());
        colorList_.push_back(index);
    });
    PlotItem::generate(target);
}

// The base draws first and returns the next pick number, from which the arrows go on. With the
// arrows inactive that number is returned unchanged.
uint32_t PlotItemUDVector::render(RenderTarget* target, int alpha, uint32_t firstPick)
{
    const uint32_t pick = PlotItem::render(target, alpha, firstPick);
    return vectors_.getActive() ? vectors_.render(target, alpha, pick) : pick;
}

PickObject PlotItemUDVector::getPickObject(uint32_t localPick) const
{
    // A number past the end of the list gives ID 0 instead of reading outside it.
    const quint64 id = localPick < idList_.size() ? idList_[localPick] : 0;
    return PickObject{id, TypeEntryUDType<IUDVectorList>::type(), 0, QVariant()};
}

QStringList PlotItemUDVector::processMouseOver(RenderTarget* target, const QPoint& pos, uint32_t localPick)
{
    QStringList lines = PlotItem::processMouseOver(target, pos, localPick);
    const std::vector<uint32_t> picks = vectors_.getLocalPicks(target, pos, 0, false);
    if (picks.empty())
        return lines;
    const uint32_t n = picks.front();
    const quint64 id = n < idList_.size() ? idList_[n] : 0;
    QString position;
    {
        ClaimProgram claim;
        if (const IUDVector* v = UDList<IUDVectorList>::lookup(UDList<IUDVectorList>::find(claim), id))
            position = QStringLiteral("   Position %1").arg(udPositionText(v->getIUDPos()->getPosition()));
    }
    const int index = n < colorList_.size() ? colorList_[n] : -1;
    // Each prepend goes to the front, so the lines are added in reverse: the reader sees the ID
    // and value, then the position, then the label, then the base's lines.
    lines.prepend(QStringLiteral("  Label %1").arg(vectors_.getColorMap().entryFromIndex(index).label_));
    lines.prepend(position);
    lines.prepend(QStringLiteral("Vector ID %1 Value %2").arg(id).arg(vectorText(vectors_.getVector(n))));
    return lines;
}

// ---- commands

bool PlotItemUDVector::modify(const kelvor::IParse& par)
{
    if (par.keywordTestEnum("color-mode") == 1) {
        // The mode is set before the rest is parsed, because colorBy_ then chooses which attribute
        // reads the following words.
        setColorBy(int(attvalues::readChoice(par, colorWords)) - 1);
        if (colorBy_ == ColorByGroup) {
            attGroupSlot_.modify(par);
        } else if (colorBy_ == ColorByExtra) {
            // The index number may stand alone, without its word.
            if (!attExtraIndex_.modify(par) && par.isToken() && par.isNumber())
                attExtraIndex_.setUserIndex(attvalues::readInt(par, "index", 1, INT_MAX));
        }
        // setColorBy() named the category with the old slot or index, or returned early when the
        // mode was unchanged, so it is set again after the attribute has read its words.
        vectors_.getColorMap().setCategory(getSpecificName(), false);
        return true;
    }
    if (vectors_.modify(par))
        return true;
    if (par.keywordTestEnum("map") == 1) {
        map_.modify(par);
        return true;
    }
    // The base comes last and gets the words that neither the colour mode, the arrows nor the map
    // took.
    return PlotItem::modify(par);
}

bool PlotItemUDVector::modifyLegend(const kelvor::IParse& par)
{
    return PlotItem::modifyLegend(par) || vectors_.modifyLegend(par);
}

QStringList PlotItemUDVector::getCommandSwitches() const
{
    QStringList s;
    // Written so that modify() can read it back: mode 1 gives "color-mode group", directly
    // followed by the slot words that its group branch expects.
    s << QStringLiteral("color-mode ") + QString::fromLatin1(colorWords).split(QLatin1Char(',')).value(colorBy_);
    if (colorBy_ == ColorByGroup)
        s += attGroupSlot_.getCommandSwitches();
    else if (colorBy_ == ColorByExtra)
        s += attExtraIndex_.getCommandSwitches();
    s += vectors_.getCommandSwitches();
    s += DisplayItem2::prefixed(QStringLiteral("map"), map_.getCommandSwitches());
    s += PlotItem::getCommandSwitches();
    return s;
}

QStringList PlotItemUDVector::getLegendCommandSwitches() const
{
    return PlotItem::getLegendCommandSwitches() + vectors_.getLegendCommandSwitches();
}

void PlotItemUDVector::renderLegend(QPainter& painter, LegendBase* legend)
{
    PlotItem::renderLegend(painter, legend);
    vectors_.renderLegend(painter, legend);
}

// ---- archive

void PlotItemUDVector::save(kelvor::Archive2& a) const
{
    PlotItem::save(a);
    a.save("ColorBy", int32_t(colorBy_));
    a.saveObj("GroupSlot", attGroupSlot_);
    a.saveObj("ExtraIndex", attExtraIndex_);
    a.saveObj("Vectors", vectors_);
    a.saveObj("Map", map_);
}

bool PlotItemUDVector::restore(kelvor::Archive2& a, uint64_t label)
{
    using kelvor::Label;
    // The base is offered each label first; true means the label was taken, and false at the end
    // of the switch reports one that nobody here knows.
    if (PlotItem::restore(a, label))
        return true;
    switch (label) {
    case kelvor::Archive2::start_:
    case kelvor::Archive2::finish_:
        return true;
    case Label("ColorBy").encode_: {
        int32_t v = 0;
        a.restore(v);
        // A mode outside the enum gives the initial mode.
        setColorBy(v >= ColorByUniform && v <= ColorByExtra ? int(v) : ColorByUniform);
        return true;
    }
    case Label("GroupSlot").encode_:
        return a.restoreObj(attGroupSlot_);
    case Label("ExtraIndex").encode_:
        return a.restoreObj(attExtraIndex_);
    case Label("Vectors").encode_:
        return a.restoreObj(vectors_);
    case Label("Map").encode_:
        return a.restoreObj(map_);
    default:
        return false;
    }
}

// ---- controls

QList<QWidget*> PlotItemUDVector::addControls(QWidget* parent)
{
    QList<QWidget*> list;
    auto* w = new AttributeWidget(QStringLiteral("Color-By:"), parent);
    w->setWhatsThis(QStringLiteral("sets the property or method to use to color the item."));
    // The entries stand in ColorBy order, since the chosen position is passed to setColorBy() as
    // the mode.
    w->addListTool(QStringList{QStringLiteral("Uniform"), QStringLiteral("Group"), QStringLiteral("Extra")}, colorBy_);
    w->listConnect(this, &PlotItemUDVector::setColorBy, &PlotItemUDVector::colorByChanged);
    w->addStretchTool(1);
    list << w;
    // Appends the attribute's panels and ties the last one to the mode: shown or hidden now, then
    // through the given signal from setColorBy(). An attribute without panels is skipped, as
    // back() needs a non-empty list.
    auto attribute = [&](QList<AttributeWidget*> panels, bool now, void (PlotItemUDVector::*signal)(bool)) {
        DisplayItem2::appendPanels(list, panels);
        if (panels.isEmpty())
            return;
        panels.back()->setVisible(now);
        connect(this, signal, panels.back(), &QWidget::setVisible);
    };
    attribute(attGroupSlot_.addControls(parent, QStringLiteral("Slot")), colorGroupActive(),
              &PlotItemUDVector::colorGroupActiveChanged);
    attribute(attExtraIndex_.addControls(parent, QStringLiteral("Index")), colorExtraActive(),
              &PlotItemUDVector::colorExtraActiveChanged);
    list += vectors_.addControls(parent);
    DisplayItem2::appendPanels(list, map_.addControls(parent, QStringLiteral("Map")));
    list += PlotItem::addControls(parent);
    return list;
}

QList<QWidget*> PlotItemUDVector::addLegendControls(QWidget* parent)
{
    QList<QWidget*> list = PlotItem::addLegendControls(parent);
    list += vectors_.addLegendControls(parent);
    return list;
}

} // namespace kelvorxd
