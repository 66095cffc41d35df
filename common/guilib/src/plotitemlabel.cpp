/*
 * Copies the engine's labels, at generation, into two display items, one for the texts and one for
 * the arrows, and leaves rendering, words, panels and archiving to them and the base. One walk
 * over the label list fills texts, arrows and both ID arrays in step, so an index means the same
 * label in each. Picking and mouse-over use labelIDs_ to turn a pick number back into an engine
 * ID. For this to hold, clear has to empty the arrays together with the display items, and
 * generation begins with it.
 */
#include "guilib/src/plotitemlabel.h"

#include "guilib/src/plotitemhist.h"
#include "guilib/src/typemanager.h"

#include "drawitem/src/di2lines.h"
#include "guiengine/src/claimprogram.h"
#include "viewframe/src/attcolormap.h"
#include "viewframe/src/attributewidget.h"

#include "kernel/interface/ilabel.h"
#include "kernel/interface/iparse.h"
#include "kernel/interface/iprogram.h"
#include "shared/src/archive.h"

#include <initializer_list>

namespace kelvorxd {

PlotItemLabel::PlotItemLabel(QObject* parent) : PlotItem(parent, 0)
{
    insertEntityPrivate(&diLabels_, nullptr);
    insertEntityPrivate(&diVectors_, nullptr);
    // With automatic scaling off and the scale at 1, an arrow is as long as the vector generate
    // gives it, end minus position, and so reaches the label's end point.
    diVectors_.getScale().setScaleAuto(false);
    diVectors_.getScale().setScale(1.0);
    // Arrows, coloured by entry, without a magnitude range in the legend.
    diVectors_.legendRange_ = false;
    diVectors_.asLines_ = false;
    diVectors_.setContourByMagnitude(false);
    // The element type is spelled out because the two members have different types, from which a
    // plain braced list could not deduce one.
    for (Entity* e : std::initializer_list<Entity*>{&diLabels_, &diVectors_})
        connect(e, &Entity::changed, this, &Entity::changed);
    getRange()->setType(TypeManager::getLabelType());
}

PlotItemLabel::~PlotItemLabel() = default;

PlotItem* PlotItemLabel::clone(QObject* parent, uint32_t code) const
{
    Q_UNUSED(code)
    return new PlotItemLabel(parent);
}

QString PlotItemLabel::getKeyword() const { return QStringLiteral("data-label"); }
QString PlotItemLabel::getPluginName() const { return QStringLiteral("Label test"); }
IString PlotItemLabel::getName() const { return IString("Labels"); }

QStringList PlotItemLabel::getTreeNames2() const
{
    return {QStringLiteral("User Defined Data"), QStringLiteral("Labels"), getPluginName(),
            QStringLiteral("User defined label data")};
}

PickObject PlotItemLabel::getPickObject(uint32_t localPick) const
{
    // A pick past the drawn labels gives ID 0 instead of a read beyond the array: with labelIDs_
    // holding 7 and 9, pick 1 gives 9 and pick 2 gives 0.
    const uint64_t id = localPick < labelIDs_.size() ? labelIDs_[localPick] : 0;
    return PickObject{id, TypeManager::getLabelType(), 0, QVariant()};
}

bool PlotItemLabel::getObjectPosition(RenderTarget* target, const QPoint& pos, uint32_t localPick, DVect* out)
{
    Q_UNUSED(target)
    Q_UNUSED(pos)
    if (out)
        *out = diLabels_.getPosition(localPick);
    return true;
}

void PlotItemLabel::clear()
{
    PlotItem::clear();
    diVectors_.clear();
    diLabels_.clear();
    labelIDs_.clear();
    vectorIDs_.clear();
}

void PlotItemLabel::initialize()
{
    PlotItem::initialize();
    diLabels_.initialize(nullptr);
    diVectors_.initialize(nullptr);
}

void PlotItemLabel::reset()
{
    PlotItem::reset();
    diLabels_.reset(nullptr);
    diVectors_.reset(nullptr);
}

uint32_t PlotItemLabel::render(RenderTarget* target, int alpha, uint32_t firstPick)
{
    // The inner call runs first: the base starts at firstPick, the texts go on from the number it
    // returns, and the arrows from the number the texts return.
    uint32_t pick = diLabels_.render(target, alpha, PlotItem::render(target, alpha, firstPick));
    if (showArrow_)
        pick = diVectors_.render(target, alpha, pick);
    return pick;
}

void PlotItemLabel::renderLegend(QPainter& painter, LegendBase* legend)
{
    PlotItem::renderLegend(painter, legend);
    diLabels_.renderLegend(painter, legend);
    diVectors_.renderLegend(painter, legend);
}

bool PlotItemLabel::modify(const kelvor::IParse& par)
{
    bool any = false;
    // Each round offers the next word to the items in this order, and the first to accept it ends
    // the round, so a word known to two of them goes to the earlier one. The loop stops at a word
    // none of them takes, which is left for the caller.
    while (par.isToken() && (diLabels_.modify(par) || diVectors_.modify(par) || PlotItem::modify(par)))
        any = true;
    return any;
}

bool PlotItemLabel::modifyLegend(const kelvor::IParse& par)
{
    bool any = false;
    while (par.isToken() &&
           (PlotItem::modifyLegend(par) || diLabels_.modifyLegend(par) || diVectors_.modifyLegend(par)))
        any = true;
    return any;
}

QStringList PlotItemLabel::getCommandSwitches() const
{
    return diLabels_.getCommandSwitches() + diVectors_.getCommandSwitches() + PlotItem::getCommandSwitches();
}

QStringList PlotItemLabel::getLegendCommandSwitches() const
{
    // Every word is one modifyLegend takes back, so the line recreates the legend.
    return PlotItem::getLegendCommandSwitches() + diLabels_.getLegendCommandSwitches() +
           diVectors_.getLegendCommandSwitches();
}

QList<QWidget*> PlotItemLabel::addControls(QWidget* parent)
{
    QList<QWidget*> list = diLabels_.addControls(parent);

    auto* arrow = new AttributeWidget(QStringLiteral("Arrow"), parent);
    arrow->setWhatsThis(QStringLiteral("Draw an arrow from each label's position to its end point."));
    arrow->addBoolTool(showArrow_);
    arrow->boolConnect(this, &PlotItemLabel::setShowArrow, &PlotItemLabel::showArrowChanged);
    arrow->addStretchTool(1);
    // The vector controls lie inside the "Arrow" panel (a panel that only holds them as
    // children would leave them unlaid, over the panel's own row) and are enabled while the
    // arrows are shown; the panel's own check box stays usable, so the arrows can be switched on.
    const QList<QWidget*> vectors = diVectors_.addControls(arrow);
    for (QWidget* w : vectors) {
        if (auto* panel = qobject_cast<AttributeWidget*>(w))
            arrow->addAttributeWidget(panel);
        else
            arrow->addContentWidget(w);
        // setShowArrow signals changes only, so the state at creation has to be set by hand; the
        // connection looks after later ones.
        w->setEnabled(showArrow_);
        connect(this, &PlotItemLabel::showArrowChanged, w, &QWidget::setEnabled);
    }
    list += vectors;

    if (!list.isEmpty()) {
        QWidget* last = list.last();
        last->setVisible(showArrow_);
        connect(this, &PlotItemLabel::showArrowChanged, last, &QWidget::setVisible);
    }
    list += PlotItem::addControls(parent);
    return list;
}

QList<QWidget*> PlotItemLabel::addLegendControls(QWidget* parent)
{
    return PlotItem::addLegendControls(parent) + diLabels_.addLegendControls(parent) +
           diVectors_.addLegendControls(parent);
}

QStringList PlotItemLabel::processMouseOver(RenderTarget* target, const QPoint& pos, uint32_t localPick)
{
    QStringList lines = PlotItem::processMouseOver(target, pos, localPick);
    const std::vector<uint32_t> picks = diLabels_.getLocalPicks(target, pos, 2, true);
    if (picks.empty())
        return lines;
    const uint64_t id = picks.front() < labelIDs_.size() ? labelIDs_[picks.front()] : 0;
    ClaimProgram claim;
    const ILabelList* list = claim ? kelvor::findInterface<ILabelList>(claim.program()) : nullptr;
    const kelvor::IContainer* container = list ? list->getIContainer() : nullptr;
    // The label is looked up by its ID in the present list, as it may have left the engine since
    // the generation. Without a program, a list or a match, the lines gathered so far are returned
    // as they are.
    if (const kelvor::IThing* thing = container ? container->findWithID(id) : nullptr)
        lines << QStringLiteral("Label %1").arg(QString(thing->getName()));
    return lines;
}

void PlotItemLabel::save(kelvor::Archive2& a) const
{
    PlotItem::save(a);
    a.saveObj("Vectors", diVectors_);
    a.saveObj("Labels", diLabels_);
}

bool PlotItemLabel::restore(kelvor::Archive2& a, uint64_t label)
{
    using kelvor::Label;
    if (PlotItem::restore(a, label))
        return true;
    switch (label) {
    case kelvor::Archive2::start_:
    case kelvor::Archive2::finish_:
        return true;
    case Label("Labels").encode_:
        return a.restoreObj(diLabels_);
    case Label("Vectors").encode_:
        return a.restoreObj(diVectors_);
    // The lines of the record are read into a local and dropped, so the label still counts as
    // handled. The braces confine the local, since a later case may not jump past its
    // construction.
    case Label("Lines").encode_: {
        DI2Lines dropped;
        return a.restoreObj(dropped);
    }
    case Label("ColorMap").encode_: { // a colour map of an earlier form of the record
        AttColorMap dropped;
        return a.restoreObj(dropped);
    }
    default:
        return false;
    }
}

void PlotItemLabel::generate(RenderTarget* target)
{
    clear();
    // The list's notice is registered again below; withdrawing first keeps repeated generations
    // from piling up registrations, and leaves none when no list is found.
    chartitem::withdrawNotices(*this);
    ClaimProgram claim;
    const ILabelList* list = claim ? kelvor::findInterface<ILabelList>(claim.program()) : nullptr;
    if (list) {
        interestedIn(list->getNotice());
        const GuiRange* range = getRange();
        AttColorMap& colours = diLabels_.getColorMap();
        for (const ILabel* l = list->getFirstI(); l; l = l->getNextLabel()) {
            const kelvor::IThing* thing = l->getIThing();
            if (range && !range->isIn(thing))
                continue;
            const DVect position = l->getPos();
            const DVect end = l->getEnd();
            const QString text = l->getText();
            // The lookup comes before the test for empty text, so a label without text is looked
            // up by name as well. Of three labels whose second has its entry off, the first gets
            // pick 0 and the third pick 1.
            const int colour = colours.indexFromLabelFast(QString(thing->getName()), true);
            if (!colours.entryFromIndex(colour).bool_ || text.isEmpty())
                continue;
            diLabels_.addLabel(position, end, text, colour);
            labelIDs_.push_back(thing->getID());
            diVectors_.addVector(position, end - position, colour, false, false);
            vectorIDs_.push_back(thing->getID());
        }
    }
    // The base's part runs without a program or list too; the item then has no labels.
    PlotItem::generate(target);
}

void PlotItemLabel::setShowArrow(bool show)
{
    // An unchanged value ends here, so the check box, connected to both this slot and its signal,
    // cannot set off an endless exchange.
    if (show == showArrow_)
        return;
    showArrow_ = show;
    Q_EMIT showArrowChanged(show);
    regenerateRequired();
}

#if KELVOR_DIM == 3
void PlotItemLabel::updateArrowBodyRadius(int value) { diVectors_.setArrowBodyRadius(10.0 * value); }
#endif

} // namespace kelvorxd
