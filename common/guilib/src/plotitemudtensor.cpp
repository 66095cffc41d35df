/*
 * Turns the engine's user-defined tensors into coloured glyphs and maps picks on those glyphs back
 * to tensor IDs. generate() walks the engine's list, works out a colour index and a mapped
 * position for each tensor, and fills tensors_ and idList_ side by side; picking and mouse-over
 * then rely on both having the same order. Commands, the archive and the control panel all change
 * the colouring through setColorBy(), which keeps the glyphs, the colour map category and the
 * visible controls in step and asks for a regeneration. The glyphs, group slot, extra index and
 * map read and write their own words and archive data, and this item fixes the order in which they
 * are asked.
 */
#include "guilib/src/plotitemudtensor.h"

#include "guilib/src/plotitemud.h"
#include "guilib/src/typeentryud.h"

#include "guiengine/src/claimprogram.h"
#include "viewframe/src/attributewidget.h"
#include "viewframe/src/attvalues.h"
#include "viewframe/src/cutplaneinformation.h"

#include "kernel/interface/iparse.h"
#include "shared/src/archive.h"

#include <string>

namespace kelvorxd {

namespace {

// The colour keywords as the parser's table: the first word of each, comma-separated.
const std::string& keywordTable()
{
    // Built once and kept for the life of the program, so the c_str() pointer given to the parser
    // in modify() stays valid.
    static const std::string table = [] {
        QStringList words;
        for (const QString& k : PlotItemUDTensor::getColorByKeywords())
            words << k.section(QLatin1Char(' '), 0, 0);
        return words.join(QLatin1Char(',')).toStdString();
    }();
    return table;
}

} // namespace

const QStringList& PlotItemUDTensor::getColorByKeywords()
{
    // The position in this list is the ColorBy value: the glyphs' 17 keywords take 0 to 16,
    // "group" is 17 and "extra" is 18. Parsing and getCommandSwitches() both depend on that order.
    static const QStringList keywords = DI2Tensors::getColorKeywords() + QStringList{"group", "extra"};
    return keywords;
}

const QStringList& PlotItemUDTensor::getColorByNames()
{
    // Must keep the same order as the keywords, because the list control is given colorBy_ as its
    // index into these names.
    static const QStringList names = DI2Tensors::getColorNames() + QStringList{"Group", "Extra"};
    return names;
}

PlotItemUDTensor::PlotItemUDTensor(QObject* parent) : PlotItem(parent)
{
    tensors_.setOwnColorControls(false);
    tensors_.setUsesColorIndex(true);
    // Set on the glyphs directly: colorBy_ already starts as ColorByOrder, so this class's own
    // setColorBy() would return without passing the mode on.
    tensors_.setColorBy(ColorByOrder);
    for (Entity* e : std::initializer_list<Entity*>{&tensors_, &attGroupSlot_, &attExtraIndex_})
        insertEntityPrivate(e, nullptr);
    insertEntityPrivate(&map_, nullptr);
    connect(this, &PlotItemUDTensor::colorExtraActiveChanged, this, &PlotItem::regenerateRequired);
    connect(this, &PlotItemUDTensor::colorGroupActiveChanged, this, &PlotItem::regenerateRequired);
    connect(&map_, &Entity::changed, this, &PlotItem::regenerateRequired);
    tensors_.getColorMap().setCategory(getSpecificName(), false);
}

PlotItemUDTensor::~PlotItemUDTensor() = default;

QString PlotItemUDTensor::getPluginName() const { return QStringLiteral("UDTensor"); }
IString PlotItemUDTensor::getName() const { return IString("Tensors"); }
QString PlotItemUDTensor::getKeyword() const { return QStringLiteral("data-tensor"); }

QStringList PlotItemUDTensor::getTreeNames2() const
{
    return {QStringLiteral("User Defined Data"), QStringLiteral("Tensors"), getPluginName(),
            QStringLiteral("User defined tensor data")};
}

QString PlotItemUDTensor::getSpecificName() const
{
    // Indexed by ColorBy from ColorByUniform (0) to ColorByGroup (17), so a new mode needs its
    // entry at the matching place. For example, ColorByMaxShear is 6 and gives "Tensors by Max
    // Shear". Extra has no entry because its name carries the index.
    static const char* const names[] = {
        " by Uniform",  " by Order",           " by Minimum",      " by Intermediate", " by Maximum",
        " by 1st Invariant", " by Max Shear",  " by Determinate",  " by 2nd Dev Invariant", " by XX",
        " by YY",       " by ZZ",              " by XY",           " by XZ",           " by YZ",
        " by Total Measure", " by 2nd Invariant", " by Group"};
    const QString name = toQString(getName());
    if (colorBy_ == ColorByExtra)
        return name + QStringLiteral(" by Extra %1").arg(attExtraIndex_.getUserIndex());
    if (colorBy_ >= ColorByUniform && colorBy_ <= ColorByGroup)
        return name + QLatin1String(names[colorBy_]);
    return name;
}

// Gives a new item with the initial settings; nothing is copied from this one.
PlotItem* PlotItemUDTensor::clone(QObject* parent, uint32_t) const { return new PlotItemUDTensor(parent); }

void PlotItemUDTensor::setSpecificName() { Q_EMIT nameChanged(getSpecificName(), this); }

void PlotItemUDTensor::setColorBy(int mode)
{
    // Returning before any signal also ends the round trip between the list control and this slot,
    // which are connected in both directions.
    if (mode == colorBy_)
        return;
    // Stored before the signals go out, since colorGroupActive(), colorExtraActive() and
    // getSpecificName() all read it.
    colorBy_ = mode;
    Q_EMIT colorByChanged(mode);
    Q_EMIT colorGroupActiveChanged(colorGroupActive());
    Q_EMIT colorExtraActiveChanged(colorExtraActive());
    // Uniform, group and extra: the glyphs take their colour from the colour index.
    tensors_.setColorBy(mode == ColorByUniform || mode == ColorByGroup || mode == ColorByExtra ? 0 : mode);
    setSpecificName();
    Q_EMIT changed();
    tensors_.getColorMap().setCategory(getSpecificName(), false);
    regenerateRequired();
}

int PlotItemUDTensor::getColorIndex(const IUDTensor* tensor)
{
    // Modes that colour by a measure, and uniform, share this one label; only group and extra give
    // a label per tensor.
    QString label = QStringLiteral("Uniform");
    if (colorBy_ == ColorByGroup)
        label = udGroupLabel(tensor->getIThing(), attGroupSlot_);
    else if (colorBy_ == ColorByExtra)
        label = udExtraLabel(tensor->getIThing(), attExtraIndex_);
    return tensors_.getColorMap().indexFromLabelFast(label, true);
}

void PlotItemUDTensor::generate(RenderTarget* target)
{
    // Both are emptied together, so when there is no list below, no old ID is left without its
    // glyph.
    tensors_.clear();
    idList_.clear();
    // Old subscriptions go first, then only those the current mode needs are added; a group change
    // matters only while colouring by group, an extra change only while colouring by extra.
    notInterestedIn(allNotices);
    const GuiRange* range = getRange();
    ClaimProgram claim;
    const IUDTensorList* list = UDList<IUDTensorList>::find(claim);
    if (!list)
        return;
    interestedIn(list->getPositionNotice());
    interestedIn(list->getValueNotice());
    interestedIn(list->getHideNotice());
    if (colorBy_ == ColorByGroup)
        interestedIn(list->getGroupNotice());
    else if (colorBy_ == ColorByExtra)
        interestedIn(list->getExtraNotice());
    const CutPlaneInformation* cut = getCutPlaneInformation();
    // Repeated here because the name contains the extra index, which can change without
    // setColorBy() running. It has to precede the loop, where labels are looked up in the colour
    // map.
    tensors_.getColorMap().setCategory(getSpecificName(), false);
    const bool labelled = colorBy_ == ColorByGroup || colorBy_ == ColorByExtra;
    forEachUD(list, range, [&](const IUDTensor* t) {
        const int index = getColorIndex(t);
        // Leaves before both the glyph and its ID are added, so the two lists stay aligned. If the
        // second of three tensors is hidden, glyph 1 is the third tensor and idList_[1] holds its
        // ID.
        if (labelled && !tensors_.getColorMap().entryFromIndex(index).bool_)
            return;
        const DVect pos = map_.transform(t->getIUDPos()->getPosition());
#if KELVOR_DIM == 3
        tensors_.addTensor(cut, pos, t->getValue(), index);
#else
        (void)cut;
        tensors_.addTensor(pos, t->getValue(), index);
#endif
        idList_.push_back(t->getIThing()->getID());
    });
    PlotItem::generate(target);
}

uint32_t PlotItemUDTensor::render(RenderTarget* target, int alpha, uint32_t firstPick)
{
    // The base draws first and returns the next free pick number, from which the glyphs continue.
    // With the glyphs inactive that number is passed on unchanged.
    const uint32_t pick = PlotItem::render(target, alpha, firstPick);
    return tensors_.getActive() ? tensors_.render(target, alpha, pick) : pick;
}

PickObject PlotItemUDTensor::getPickObject(uint32_t localPick) const
{
    // Three bars per glyph.
    const uint32_t glyph = localPick / 3;
    // Local pick 7 gives glyph 2, the third ID in the list. A pick past the end gives ID 0.
    const quint64 id = glyph < idList_.size() ? idList_[glyph] : 0;
    return PickObject{id, TypeEntryUDType<IUDTensorList>::type(), 0, QVariant()};
}

QStringList PlotItemUDTensor::processMouseOver(RenderTarget* target, const QPoint& pos, uint32_t localPick)
{
    QStringList lines = PlotItem::processMouseOver(target, pos, localPick);
    const std::vector<uint32_t> picks = tensors_.getLocalPicks(target, pos, 0, false);
    if (picks.empty())
        return lines;
    // Three bars per glyph.
    const uint32_t glyph = picks.front() / 3;
    const quint64 id = glyph < idList_.size() ? idList_[glyph] : 0;
    QString first = QStringLiteral("Tensor ID %1").arg(id);
    if (colorBy_ == ColorByGroup || colorBy_ == ColorByExtra)
        first += QStringLiteral(" Label %1").arg(tensors_.getColorMap().entryFromIndex(tensors_.getColorIndex(glyph)).label_);
    QString position;
    {
        // The claim lasts only for this lookup. If the tensor is no longer found, the position
        // line stays empty but is still added.
        ClaimProgram claim;
        if (const IUDTensor* t = UDList<IUDTensorList>::lookup(UDList<IUDTensorList>::find(claim), id))
            position = QStringLiteral("   Position %1").arg(udPositionText(t->getIUDPos()->getPosition()));
    }
    const DVect3 v = tensors_.getValues(glyph);
    // Lines are prepended in reverse, so the reader sees ID and label, then position, then value,
    // then the base's lines.
    lines.prepend(QStringLiteral("   Value (%1,%2,%3)")
                      .arg(QString::number(v.x(), 'g', -1), QString::number(v.y(), 'g', -1),
                           QString::number(v.z(), 'g', -1)));
    lines.prepend(position);
    lines.prepend(first);
    return lines;
}

// ---- commands

bool PlotItemUDTensor::modify(const kelvor::IParse& par)
{
    // Each pass offers the current word to this item, then the glyphs, the map and finally the
    // base. The first word that nobody takes ends the loop and is left for the caller; the result
    // tells whether anything was taken.
    bool any = false;
    while (par.isToken()) {
        bool taken = true;
        if (par.keywordTestEnum("colorby") == 1) {
            // The choice counts from 1 and the enum from 0: "group" is the 18th word and becomes
            // 17, ColorByGroup.
            setColorBy(int(attvalues::readChoice(par, keywordTable().c_str())) - 1);
            if (colorBy_ == ColorByGroup)
                attGroupSlot_.modify(par);
            else if (colorBy_ == ColorByExtra)
                attExtraIndex_.modify(par);
            // setColorBy() ran before the slot or index was read, and does nothing if the mode is
            // unchanged, so the category is set again with the new extra index in its name.
            tensors_.getColorMap().setCategory(getSpecificName(), false);
        } else if (tensors_.modify(par)) {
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

bool PlotItemUDTensor::modifyLegend(const kelvor::IParse& par)
{
    bool any = false;
    while (par.isToken() && (PlotItem::modifyLegend(par) || tensors_.modifyLegend(par)))
        any = true;
    return any;
}

QStringList PlotItemUDTensor::getCommandSwitches() const
{
    QStringList s;
    // The slot or index words must come directly after the mode word, because modify() reads them
    // as part of "colorby".
    s << QStringLiteral("colorby ") + getColorByKeywords().value(colorBy_).section(QLatin1Char(' '), 0, 0);
    if (colorBy_ == ColorByGroup)
        s += attGroupSlot_.getCommandSwitches();
    else if (colorBy_ == ColorByExtra)
        s += attExtraIndex_.getCommandSwitches();
    s += tensors_.getCommandSwitches();
    s += DisplayItem2::prefixed(QStringLiteral("map"), map_.getCommandSwitches());
    s += PlotItem::getCommandSwitches();
    return s;
}

QStringList PlotItemUDTensor::getLegendCommandSwitches() const
{
    return PlotItem::getLegendCommandSwitches() + tensors_.getLegendCommandSwitches();
}

void PlotItemUDTensor::renderLegend(QPainter& painter, LegendBase* legend)
{
    PlotItem::renderLegend(painter, legend);
    tensors_.renderLegend(painter, legend);
}

// ---- archive

void PlotItemUDTensor::save(kelvor::Archive2& a) const
{
    PlotItem::save(a);
    a.save("ColorBy", int32_t(colorBy_));
    a.saveObj("GroupSlot", attGroupSlot_);
    a.saveObj("ExtraIndex", attExtraIndex_);
    a.saveObj("Tensors", tensors_);
    a.saveObj("Map", map_);
}

bool PlotItemUDTensor::restore(kelvor::Archive2& a, uint64_t label)
{
    using kelvor::Label;
    // True means the label was handled. The base is asked first, so the labels below only matter
    // when it declines them.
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
        setColorBy(v >= ColorByUniform && v <= ColorByExtra ? int(v) : int(ColorByOrder));
        return true;
    }
    case Label("GroupSlot").encode_:
        return a.restoreObj(attGroupSlot_);
    case Label("ExtraIndex").encode_:
        return a.restoreObj(attExtraIndex_);
    case Label("Tensors").encode_:
        return a.restoreObj(tensors_);
    case Label("Map").encode_:
        return a.restoreObj(map_);
    default:
        return false;
    }
}

// ---- controls

QList<QWidget*> PlotItemUDTensor::addControls(QWidget* parent)
{
    auto* w = new AttributeWidget(QStringLiteral("ColorBy:"), parent);
    w->setWhatsThis(QStringLiteral("sets the property or method to use to color the item."));
    w->addListTool(getColorByNames(), colorBy_);
    // Choosing a name calls the slot, and a mode set by command or archive moves the list through
    // the signal.
    w->listConnect(this, &PlotItemUDTensor::setColorBy, &PlotItemUDTensor::colorByChanged);
    w->addStretchTool(1);
    // The slot and index controls live inside the panel.
    auto inside = [&](QList<AttributeWidget*> panels, bool now, void (PlotItemUDTensor::*signal)(bool)) {
        for (AttributeWidget* p : panels)
            w->addAttributeWidget(p);
        // back() needs at least one panel, so an attribute without controls stops here.
        if (panels.isEmpty())
            return;
        // The panel starts in the state of the current mode and then follows the signal that
        // setColorBy() sends on each change of mode.
        panels.back()->setVisible(now);
        connect(this, signal, panels.back(), &QWidget::setVisible);
    };
    inside(attGroupSlot_.addControls(w, QStringLiteral("Slot")), colorGroupActive(),
           &PlotItemUDTensor::colorGroupActiveChanged);
    inside(attExtraIndex_.addControls(w, QStringLiteral("Index")), colorExtraActive(),
           &PlotItemUDTensor::colorExtraActiveChanged);
    QList<QWidget*> list{w};
    list += tensors_.addControls(parent);
    DisplayItem2::appendPanels(list, map_.addControls(parent, QStringLiteral("Map")));
    list += PlotItem::addControls(parent);
    return list;
}

QList<QWidget*> PlotItemUDTensor::addLegendControls(QWidget* parent)
{
    QList<QWidget*> list = PlotItem::addLegendControls(parent);
    list += tensors_.addLegendControls(parent);
    return list;
}

} // namespace kelvorxd
