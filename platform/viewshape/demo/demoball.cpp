/*
 * Models a small grid of numbered balls that can be selected, hidden, grouped and coloured, with
 * positions and group names computed from the id alone. The connection holds two id sets, selected
 * and hidden, and its methods keep them disjoint. Requests end in setSelection, hideBalls or
 * showBalls, which push a command line and emit setsChanged when something changed. The plot item
 * redraws on that signal and reads the sets back. Picks travel the other way, from a pick index
 * through the list of drawn ids to a ball id.
 */
#include "viewshape/demo/demoball.h"

#include "drawitem/src/plotitemregistry.h"
#include "guiengine/src/claimprogram.h"
#include "guiengine/src/guikernelinput.h"
#include "guiengine/src/listen.h"
#include "viewframe/src/rendertarget.h"

#include "kernel/interface/inoticemanager.h"
#include "kernel/interface/iprogram.h"

#include <QtWidgets/QAction>

#include <algorithm>
#include <iterator>

namespace kelvorxd {

namespace demoball {

const QString kindSlot = QStringLiteral("Kind");
const QString layerSlot = QStringLiteral("Layer");
const QColor selectedColor(220, 0, 220);

// Ids start at 1, so 0 is never a ball.
bool valid(quint64 id)
{
    return id >= 1 && id <= count;
}

DVect3 centre(quint64 id)
{
    if (!valid(id))
        return DVect3(0.0);
    // The id counts along x first, then y, then z. In 3D, id 1 gives i = 0 and (-1,-1,-1), id 14
    // gives i = 13 and (0,0,0), and id 27 gives i = 26 and (1,1,1). The origin is also the answer
    // for an invalid id, so the result alone does not tell the two apart.
    const int i = int(id - 1);
#if KELVOR_DIM == 3
    return DVect3(i % 3 - 1, (i / 3) % 3 - 1, i / 9 - 1);
#else
    return DVect3(i % 3 - 1, i / 3 - 1, 0);
#endif
}

QString group(quint64 id, const QString& slot)
{
    if (!valid(id))
        return {};
    const DVect3 c = centre(id);
    if (slot == kindSlot) {
        // Counts the axes on which the ball lies off the middle, and the count picks the name: in
        // 3D (-1,0,1) gives 2, an edge. In 2D z is 0, so the count ends at 2 and three names are
        // enough.
        const int off = (c.x() != 0) + (c.y() != 0) + (c.z() != 0);
#if KELVOR_DIM == 3
        static const char* const kinds[] = {"centre", "face", "edge", "corner"};
#else
        static const char* const kinds[] = {"centre", "edge", "corner"};
#endif
        return QString::fromLatin1(kinds[off]);
    }
    if (slot == layerSlot) {
        static const char* const layers[] = {"bottom", "middle", "top"};
        // The layer follows z in 3D and y in 2D. Adding 1 turns -1, 0 or 1 into the index 0, 1 or
        // 2, which stays inside the table only while the grid holds at most 27 balls in 3D or 9 in
        // 2D.
        return QString::fromLatin1(layers[int(KELVOR_DIM == 3 ? c.z() : c.y()) + 1]);
    }
    return {};
}

} // namespace demoball

namespace {

using namespace demoball;

// Each new connection takes this place. The QPointer turns null when that connection is destroyed;
// an older one that still lives does not come back.
QPointer<DemoBallConnection>& latestConnection()
{
    static QPointer<DemoBallConnection> latest;
    return latest;
}

QString idsText(const std::set<quint64>& ids)
{
    if (ids.empty())
        return QStringLiteral("none");
    QStringList out;
    for (quint64 id : ids)
        out << QString::number(id);
    return out.join(QLatin1Char(' '));
}

QString boolText(bool b)
{
    return b ? QStringLiteral("true") : QStringLiteral("false");
}

QString slotText(const kelvor::ISlotID& slot)
{
    return QString::fromStdString(slot.slotName_);
}

QString vecText(const DVect& v)
{
#if KELVOR_DIM == 3
    return QStringLiteral("(%1,%2,%3)").arg(v.x()).arg(v.y()).arg(v.z());
#else
    return QStringLiteral("(%1,%2)").arg(v.x()).arg(v.y());
#endif
}

std::set<quint64> allBalls()
{
    std::set<quint64> out;
    for (quint64 id = 1; id <= count; ++id)
        out.insert(id);
    return out;
}

} // namespace

// DemoBallType

DemoBallType::DemoBallType() : ModelObjectType(typeId) {}

ModelObjectType* DemoBallType::instantiate() const
{
    return new DemoBallType;
}

QStringList DemoBallType::plotItemIDs() const
{
    return {QStringLiteral("DemoBalls")};
}

DExtent DemoBallType::getSelectionExtent() const
{
    // Stays at nothing when there is no connection or no selection. Otherwise it grows by a box of
    // half-width radius around each selected centre, so the whole ball fits and not just its
    // middle.
    DExtent extent = DExtent::nothing();
    if (const DemoBallConnection* c = DemoBallConnection::latest()) {
        for (quint64 id : c->selected()) {
            const DVect3 p = centre(id);
#if KELVOR_DIM == 3
            extent.expandToInclude(DExtent(p - DVect3(radius), p + DVect3(radius)));
#else
            extent.expandToInclude(DExtent(DVect2(p.x() - radius, p.y() - radius),
                                           DVect2(p.x() + radius, p.y() + radius)));
#endif
        }
    }
    return extent;
}

ModelObjectConnection* DemoBallType::createModelObjectConnection(QObject* parent, ModelActionList*,
                                                                 ModelActionList*) const
{
    return new DemoBallConnection(parent);
}

// DemoBallConnection

DemoBallConnection::DemoBallConnection(QObject* parent) : ModelObjectConnection(parent)
{
    latestConnection() = this;
    // A model reset sends every reserved notice, so one of the connection's own marks it.
    if (Listen* listen = Listen::global_) {
        // Without a listener or a notice manager the connection still works but registers for no
        // notice. The method is passed as text, so renaming onModelReset breaks the link without a
        // compile error.
        ClaimProgram claim;
        if (auto* notices = kelvor::findInterface<kelvor::INoticeManager>(claim.program()))
            listen->registerNotice(notices->reserve(QStringLiteral("DemoBalls")), this,
                                   "onModelReset");
    }
}

DemoBallConnection::~DemoBallConnection()
{
    // The listener was given this object as receiver, so the registration is withdrawn before the
    // object is gone.
    if (Listen* listen = Listen::global_)
        listen->unregister(this);
}

DemoBallConnection* DemoBallConnection::latest()
{
    return latestConnection();
}

void DemoBallConnection::note(const QString& call) const
{
    log_ << call;
}

bool DemoBallConnection::existsInModel() const
{
    return true;
}

bool DemoBallConnection::hasSelection() const
{
    return !selected_.empty();
}

bool DemoBallConnection::isSelected(quint64 id, quint64 sub) const
{
    note(QStringLiteral("isSelected(%1,%2)").arg(id).arg(sub));
    return selected_.count(id) > 0;
}

QList<QPair<QString, QString>> DemoBallConnection::getGroupNameList(quint64 id, quint64 sub,
                                                                    const kelvor::ISlotID& slot,
                                                                    StandardColorBy colorBy,
                                                                    bool useHidden) const
{
    const QString name = slotText(slot);
    note(QStringLiteral("getGroupNameList(%1,%2,%3,%4,%5)")
             .arg(id)
             .arg(sub)
             .arg(name)
             .arg(int(colorBy))
             .arg(boolText(useHidden)));
    QList<QPair<QString, QString>> out;
    if (!valid(id) || (!useHidden && hidden_.count(id)))
        return out;
    // An empty slot name asks for both slots, a known name for that one, and any other name leaves
    // the list empty. Ball 1 with an empty name gives Kind "corner" and Layer "bottom".
    for (const QString& s : {kindSlot, layerSlot})
        if (name.isEmpty() || name == s)
            out << qMakePair(s, group(id, s));
    return out;
}

bool DemoBallConnection::doesColorBy(StandardColorBy colorBy) const
{
    return colorBy == scbColorByGroup || colorBy == scbColorByUniform;
}

// Finds the balls by comparing computed names, so nothing has to be kept up to date. An unknown
// slot gives each ball an empty group name; asking for an empty group there matches every ball,
// which selectByColor uses for a uniform colour.
std::set<quint64> DemoBallConnection::members(const QString& slot, const QString& group,
                                              bool useHidden) const
{
    std::set<quint64> out;
    for (quint64 id = 1; id <= count; ++id)
        if (demoball::group(id, slot) == group && (useHidden || !hidden_.count(id)))
            out.insert(id);
    return out;
}

// The single way by which requests change the selection. It does not look at the hidden set:
// callers must pass valid, visible ids to keep the sets disjoint. An equal set returns false and
// sends neither command nor signal, so repeating a request has no effect.
bool DemoBallConnection::setSelection(const std::set<quint64>& selection)
{
    if (selection == selected_)
        return false;
    // Taken before the assignment, because hasSelection is emitted only when the selection turns
    // from empty to filled or back. Going from {1} to {1,2} emits setsChanged alone.
    const bool had = !selected_.empty();
    selected_ = selection;
    GuiKernelInput::pushCommand(QStringLiteral(";demo select ") + idsText(selected_));
    Q_EMIT setsChanged();
    if (had != !selected_.empty())
        Q_EMIT hasSelection(this, !selected_.empty());
    return true;
}

bool DemoBallConnection::select(quint64 id, quint64 sub, bool select, bool keepOthers)
{
    note(QStringLiteral("select(%1,%2,%3,%4)")
             .arg(id)
             .arg(sub)
             .arg(boolText(select), boolText(keepOthers)));
    if (!valid(id) || hidden_.count(id))
        return false;
    // Without keepOthers the new set starts empty, so deselecting a ball in that mode clears the
    // whole selection.
    std::set<quint64> next = keepOthers ? selected_ : std::set<quint64>();
    if (select)
        next.insert(id);
    else
        next.erase(id);
    return setSelection(next);
}

bool DemoBallConnection::inverseSelect(quint64 id, quint64 sub)
{
    note(QStringLiteral("inverseSelect(%1,%2)").arg(id).arg(sub));
    if (!valid(id) || hidden_.count(id))
        return false;
    std::set<quint64> next = selected_;
    // erase returns how many ids it removed: 1 means the ball was selected and is now out, 0 means
    // it has to be added.
    if (!next.erase(id))
        next.insert(id);
    return setSelection(next);
}

bool DemoBallConnection::selectAll(StandardColorBy colorBy, const QString& slot)
{
    note(QStringLiteral("selectAll(%1,%2)").arg(int(colorBy)).arg(slot));
    const std::set<quint64> all = allBalls();
    std::set<quint64> next;
    // set_difference needs both ranges sorted, which std::set guarantees. With ball 2 hidden,
    // every id but 2 is selected; the colour mode and slot are only logged.
    std::set_difference(all.begin(), all.end(), hidden_.begin(), hidden_.end(),
                        std::inserter(next, next.end()));
    return setSelection(next);
}

bool DemoBallConnection::selectGroup(const QString& slot, const QString& group, bool useHidden,
                                     StandardColorBy colorBy)
{
    note(QStringLiteral("selectGroup(%1,%2,%3,%4)")
             .arg(slot, group, boolText(useHidden))
             .arg(int(colorBy)));
    // Hidden balls are left out whatever useHidden says, since a hidden ball must not become
    // selected. The group is added to the present selection rather than replacing it.
    const std::set<quint64> add = members(slot, group, false);
    if (add.empty())
        return false;
    std::set<quint64> next = selected_;
    next.insert(add.begin(), add.end());
    return setSelection(next);
}

bool DemoBallConnection::selectByColor(bool select, bool keepOthers, quint64 id, quint64 sub,
                                       const kelvor::ISlotID& slot, StandardColorBy colorBy,
                                       bool useHidden, const DVect& origin, const DVect& direction)
{
    const QString name = slotText(slot);
    note(QStringLiteral("selectByColor(%1,%2,%3,%4,%5,%6,%7,%8,%9)")
             .arg(boolText(select), boolText(keepOthers))
             .arg(id)
             .arg(sub)
             .arg(name)
             .arg(int(colorBy))
             .arg(boolText(useHidden), vecText(origin), vecText(direction)));
    if (!valid(id) || hidden_.count(id))
        return false;
    // The balls of the clicked ball's colour: all for a uniform colour, else its group.
    std::set<quint64> balls;
    // Empty slot and empty group match each visible ball. If the slot is unknown or the colouring
    // is of another kind, only the clicked ball is taken.
    if (colorBy == scbColorByUniform)
        balls = members(QString(), QString(), false);
    else if (colorBy == scbColorByGroup && !group(id, name).isEmpty())
        balls = members(name, group(id, name), false);
    else
        balls = {id};
    std::set<quint64> next = keepOthers ? selected_ : std::set<quint64>();
    for (quint64 b : balls) {
        if (select)
            next.insert(b);
        else
            next.erase(b);
    }
    return setSelection(next);
}

bool DemoBallConnection::clearSelection()
{
    note(QStringLiteral("clearSelection()"));
    return setSelection({});
}

bool DemoBallConnection::deleteSelection()
{
    // Demo balls cannot be deleted.
    note(QStringLiteral("deleteSelection()"));
    return false;
}

bool DemoBallConnection::hideBalls(const std::set<quint64>& balls, const QString& line)
{
    std::set<quint64> add;
    // Selected balls are passed over, which keeps the two sets disjoint. Balls already hidden are
    // passed over too, so the command and the signal go out only when at least one ball really
    // disappears.
    for (quint64 b : balls)
        if (!hidden_.count(b) && !selected_.count(b))
            add.insert(b);
    if (add.empty())
        return false;
    hidden_.insert(add.begin(), add.end());
    GuiKernelInput::pushCommand(line);
    Q_EMIT setsChanged();
    return true;
}

bool DemoBallConnection::showBalls(const std::set<quint64>& balls, const QString& line)
{
    bool any = false;
    // The erase stands on the left of the || so that it runs for every ball; the other way round,
    // the first success would end the removals.
    for (quint64 b : balls)
        any = hidden_.erase(b) > 0 || any;
    if (!any)
        return false;
    GuiKernelInput::pushCommand(line);
    Q_EMIT setsChanged();
    return true;
}

bool DemoBallConnection::hide(quint64 id, quint64 sub)
{
    note(QStringLiteral("hide(%1,%2)").arg(id).arg(sub));
    if (!valid(id))
        return false;
    return hideBalls({id}, QStringLiteral(";demo hide %1").arg(id));
}

bool DemoBallConnection::hideGroup(const QString& slot, const QString& group, bool useHidden,
                                   StandardColorBy colorBy)
{
    note(QStringLiteral("hideGroup(%1,%2,%3,%4)")
             .arg(slot, group, boolText(useHidden))
             .arg(int(colorBy)));
    return hideBalls(members(slot, group, false),
                     QStringLiteral(";demo hide group %1 %2").arg(slot, group));
}

bool DemoBallConnection::hideByColor(bool hide, quint64 id, quint64 sub,
                                     const kelvor::ISlotID& slot, StandardColorBy colorBy,
                                     const DVect& origin, const DVect& direction)
{
    const QString name = slotText(slot);
    note(QStringLiteral("hideByColor(%1,%2,%3,%4,%5,%6,%7)")
             .arg(boolText(hide))
             .arg(id)
             .arg(sub)
             .arg(name)
             .arg(int(colorBy))
             .arg(vecText(origin), vecText(direction)));
    // A selected ball is never hidden: the request is refused.
    if (!valid(id) || (hide && selected_.count(id)))
        return false;
    // An empty name stands for the clicked ball alone, both when colouring is not by group and
    // when the slot is unknown.
    const QString g = colorBy == scbColorByGroup ? group(id, name) : QString();
    // Hidden members are included because showing has to find them; when hiding, hideBalls drops
    // those already hidden, as well as any selected ones in the group. The clicked ball's own
    // selection was tested above.
    const std::set<quint64> balls = g.isEmpty() ? std::set<quint64>{id} : members(name, g, true);
    const QString what =
        g.isEmpty() ? QString::number(id) : QStringLiteral("group %1 %2").arg(name, g);
    return hide ? hideBalls(balls, QStringLiteral(";demo hide ") + what)
                : showBalls(balls, QStringLiteral(";demo show ") + what);
}

bool DemoBallConnection::deselectAndHide()
{
    note(QStringLiteral("deselectAndHide()"));
    if (selected_.empty())
        return false;
    // Copied first, because the next call empties selected_. The selection must be cleared before
    // hiding, since hideBalls skips selected balls and would otherwise hide none. Two commands go
    // out, first the empty selection and then the hide.
    const std::set<quint64> balls = selected_;
    setSelection({});
    return hideBalls(balls, QStringLiteral(";demo hide ") + idsText(balls));
}

bool DemoBallConnection::showSelectionOnly(StandardColorBy colorBy)
{
    note(QStringLiteral("showSelectionOnly(%1)").arg(int(colorBy)));
    if (selected_.empty())
        return false;
    // Only hides: nothing has to be shown, since a selected ball is never hidden. With no
    // selection the method has already returned, so it cannot empty the view.
    std::set<quint64> others;
    for (quint64 id = 1; id <= count; ++id)
        if (!selected_.count(id))
            others.insert(id);
    return hideBalls(others, QStringLiteral(";demo hide ") + idsText(others));
}

bool DemoBallConnection::showAll()
{
    note(QStringLiteral("showAll()"));
    return showBalls(allBalls(), QStringLiteral(";demo show all"));
}

bool DemoBallConnection::plotItemClicked(QObject*, QAction* mode, PlotItem*, QMouseEvent*,
                                         quint64 id, quint64 sub, const QString& slot,
                                         StandardColorBy colorBy)
{
    note(QStringLiteral("plotItemClicked(%1,%2,%3,%4,%5)")
             .arg(mode ? mode->text() : QString())
             .arg(id)
             .arg(sub)
             .arg(slot)
             .arg(int(colorBy)));
    return false;
}

bool DemoBallConnection::unhandledLeftMousePress(QMouseEvent*, QAction* mode)
{
    note(QStringLiteral("unhandledLeftMousePress(%1)").arg(mode ? mode->text() : QString()));
    return false;
}

void DemoBallConnection::updateToolButtons(const ModelActionList& mouseModes,
                                           const ModelActionList& commands, bool enable,
                                           bool hasSelection)
{
    note(QStringLiteral("updateToolButtons(%1,%2,%3,%4)")
             .arg(mouseModes.size())
             .arg(commands.size())
             .arg(boolText(enable), boolText(hasSelection)));
    ModelObjectConnection::updateToolButtons(mouseModes, commands, enable, hasSelection);
}

void DemoBallConnection::connectToPlotItem(QObject* item)
{
    note(QStringLiteral("connectToPlotItem(%1)")
             .arg(item ? item->metaObject()->className() : "null"));
    // An item of another class gives null here and is only logged.
    if (auto* balls = qobject_cast<DemoBallPlotItem*>(item))
        balls->setConnection(this);
}

void DemoBallConnection::onModelReset()
{
    note(QStringLiteral("onModelReset()"));
    // Remembered before the sets are cleared, so that hasSelection is emitted only if there was a
    // selection to lose. No command is pushed here, unlike in the request methods, and two empty
    // sets emit nothing.
    const bool had = !selected_.empty();
    if (selected_.empty() && hidden_.empty())
        return;
    selected_.clear();
    hidden_.clear();
    Q_EMIT setsChanged();
    if (had)
        Q_EMIT hasSelection(this, false);
}

// DemoBallPlotItem

DemoBallPlotItem::DemoBallPlotItem(QObject* parent, uint32_t type)
    : ModelPlotItem(parent, type), colorSlot_(kindSlot), colorMap_(new AttColorMap(this))
{
    colorMap_->setCategory(colorSlot_, false);
}

DemoBallPlotItem::~DemoBallPlotItem() = default;

void DemoBallPlotItem::setColorSlot(const QString& slot)
{
    if (slot == colorSlot_)
        return;
    colorSlot_ = slot;
    colorMap_->setCategory(slot, false);
    // Enters the group names of all balls, hidden ones too, before the map is announced below, so
    // its entries do not wait for the next render.
    for (quint64 id = 1; id <= count; ++id)
        colorMap_->indexFromLabelFast(group(id, slot), true);
    regenerateRequired();
    Q_EMIT colorMapUpdate(&colorMap_->getMap());
}

void DemoBallPlotItem::setConnection(DemoBallConnection* connection)
{
    // Drops the old connection's signals first; otherwise the item would still redraw for sets it
    // no longer shows, or redraw twice if given the same connection again.
    if (connection_)
        disconnect(connection_, nullptr, this, nullptr);
    connection_ = connection;
    if (connection)
        connect(connection, &DemoBallConnection::setsChanged, this, &PlotItem::regenerateRequired);
    regenerateRequired();
}

uint32_t DemoBallPlotItem::render(RenderTarget* target, int alpha, uint32_t firstPick)
{
    // Cleared before any return, so that picks after a render without target or without visible
    // balls find no ball.
    drawn_.clear();
    if (!target)
        return firstPick;
    std::vector<float> positions;
    std::vector<uint8_t> colours;
    colorMap_->clearUsed();
    for (quint64 id = 1; id <= count; ++id) {
        if (connection_ && connection_->hidden().count(id))
            continue;
        // The position in this list is the ball's local pick number. With ball 2 hidden the list
        // begins 1, 3, 4, so local pick 1 means ball 3.
        drawn_.push_back(id);
        const DVect3 p = centre(id);
        positions.insert(positions.end(), {float(p.x()), float(p.y()), float(p.z())});
        const int entry = colorMap_->indexFromLabelFast(group(id, colorSlot_), true);
        // Marked used even when the ball is selected and drawn in selectedColor, so its group
        // stays marked in the colour map.
        colorMap_->setUsed(entry);
        const QColor c = connection_ && connection_->selected().count(id)
                             ? selectedColor
                             : colorMap_->getColor(entry);
        colours.insert(colours.end(),
                       {uint8_t(c.red()), uint8_t(c.green()), uint8_t(c.blue()), uint8_t(alpha)});
    }
    if (drawn_.empty())
        return firstPick;
    RenderTarget::RenderRecord r;
    // The record only points into the local vectors, which must stay unchanged until renderSpheres
    // returns. Each ball has three floats of position and four bytes of colour, in the order of
    // drawn_.
    r.positions_ = positions.data();
    r.colors_ = colours.data();
    r.count_ = uint32_t(drawn_.size());
    r.size_ = float(radius);
    r.pick_ = firstPick;
    return target->renderSpheres(r);
}

DExtent DemoBallPlotItem::getExtent() const
{
    // The outermost centres lie at 1 on each axis, so the balls reach 1 + radius; a radius of 0.25
    // would give 1.25. The extent covers the full grid and does not shrink when balls are hidden.
    const double e = 1.0 + radius;
#if KELVOR_DIM == 3
    return DExtent(DVect3(-e), DVect3(e));
#else
    return DExtent(DVect2(-e), DVect2(e));
#endif
}

PlotItem* DemoBallPlotItem::clone(QObject* parent, uint32_t code) const
{
    // The copy takes over the colour slot but no connection, so it shows all balls unselected
    // until setConnection is called on it.
    auto* item = new DemoBallPlotItem(parent, code);
    item->setColorSlot(colorSlot_);
    return item;
}

PickObject DemoBallPlotItem::getPickObject(uint32_t localPick) const
{
    PickObject p;
    // drawn_ comes from the last render, so a pick number is meaningful only for that picture. A
    // number beyond the list returns a default PickObject.
    if (localPick < drawn_.size()) {
        p.id_ = drawn_[localPick];
        p.type_ = ttype;
    }
    return p;
}

QStringList DemoBallPlotItem::processMouseOver(RenderTarget*, const QPoint&, uint32_t localPick)
{
    const quint64 id = getPickObject(localPick).id_;
    if (!valid(id))
        return {};
    return {QStringLiteral("Ball %1").arg(id),
            QStringLiteral("%1: %2").arg(kindSlot, group(id, kindSlot)),
            QStringLiteral("%1: %2").arg(layerSlot, group(id, layerSlot))};
}

StandardColorBy DemoBallPlotItem::getColorByGroupSlot(QString* slot) const
{
    if (slot)
        *slot = colorSlot_;
    return scbColorByGroup;
}

// DemoOperation

DemoOperation::DemoOperation(QObject* parent)
    : ModelOperation(typeId, parent), doAction_(new QAction(QStringLiteral("Demo Operation"), this))
{
}

ModelOperation* DemoOperation::instantiate(ModelOperation* parent) const
{
    // The copy gets its own action from the constructor; only the sort weight and what addMots
    // carries over come from this one.
    auto* op = new DemoOperation(parent);
    op->setSortWeight(sortWeight());
    op->addMots(this);
    return op;
}

bool DemoOperation::operate(ModelObjectType*, ModelObjectConnection* connection, OperationParams*)
{
    // A missing connection or one of another class becomes null here and is refused, just like an
    // empty selection.
    auto* balls = qobject_cast<DemoBallConnection*>(connection);
    if (!balls || balls->selected().empty())
        return false;
    GuiKernelInput::pushCommand(QStringLiteral(";demo operate ") + idsText(balls->selected()));
    return true;
}

} // namespace kelvorxd

void kelvorRegisterViewDemo()
{
    using namespace kelvorxd;
    auto* types = ModelObjectTypeRegistry::global_ ? ModelObjectTypeRegistry::global_
                                                   : new ModelObjectTypeRegistry;
    auto* operations = ModelOperationRegistry::global_ ? ModelOperationRegistry::global_
                                                       : new ModelOperationRegistry;
    // The type's name serves as the mark that registration has been done, so a second call adds
    // nothing.
    if (types->find(QStringLiteral("Demo Ball")))
        return;
    types->registerModelObjectType(new DemoBallType);
    PlotItemRegistry::instance()->addModelPlotItem(new DemoBallPlotItem);
    auto* op = new DemoOperation;
    // Looks the type up by name, so it must already have been registered above.
    op->addObjectType(types->find(QStringLiteral("Demo Ball")));
    // The name is known only once the operation exists, so it is made first and deleted again if
    // the registry already has one of that name.
    if (!operations->findOp(op->getPluginName()))
        operations->registerModelOperation(op);
    else
        delete op;
}
