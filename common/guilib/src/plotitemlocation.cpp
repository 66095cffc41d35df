/*
 * Turns the engine's history list into markers and leaves drawing, picking and the colour list to
 * the marker item. Generation empties the markers, then adds one for a history that passes the
 * tests for position, range and colour entry. The pick object with the history's ID is stored with
 * the marker, so picking and mouse-over need no separate ID array and no claim on the engine.
 * numbers_ holds text attributes that share in the words, the archive and the change signal.
 */
#include "guilib/src/plotitemlocation.h"

#include "guilib/src/typemanager.h"

#include "guiengine/src/claimprogram.h"
#include "viewframe/src/attcolormap.h"

#include "base/src/formatcore.h"
#include "kernel/interface/ihistorylist.h"
#include "kernel/interface/iparse.h"
#include "kernel/interface/iprogram.h"
#include "shared/src/archive.h"

namespace kelvorxd {

PlotItemLocation::PlotItemLocation(QObject* parent) : PlotItem(parent, 0)
{
    markers_.setUsesPixelRadius(true);
    markers_.setUsesColorIndex(true);
    markers_.setUsesValue(false);
    markers_.getColorMap().showUsedOnly_ = true;
    numbers_.setUsesBool(true);
    numbers_.setUsesText(false, QString());
    numbers_.setUsesColor(false);
    numbers_.setSize(20);
    insertEntityPrivate(&markers_, nullptr);
    // The text attributes are not inserted as an entity, so their changes are connected to this
    // item here.
    connect(&numbers_, &Entity::changed, this, &Entity::changed);
    getRange()->setType(TypeManager::getHistoryType());
}

PlotItemLocation::~PlotItemLocation() = default;

PlotItem* PlotItemLocation::clone(QObject* parent, uint32_t code) const
{
    Q_UNUSED(code)
    return new PlotItemLocation(parent);
}

QString PlotItemLocation::getKeyword() const { return QStringLiteral("history-locations"); }
QString PlotItemLocation::getPluginName() const { return QStringLiteral("location"); }
IString PlotItemLocation::getName() const { return IString("History Locations"); }

QStringList PlotItemLocation::getTreeNames2() const
{
    return {QStringLiteral("Misc"), QStringLiteral("History Locations"), getPluginName(),
            QStringLiteral("The locations of histories currently being taken, \nif the history has an associated "
                           "position.")};
}

PickObject PlotItemLocation::getPickObject(uint32_t localPick) const { return markers_.getPickObject(localPick); }

// A pick past the last marker gives the zero vector, and the answer is true in that case too; out
// may be null.
bool PlotItemLocation::getObjectPosition(RenderTarget* target, const QPoint& pos, uint32_t localPick, DVect* out)
{
    Q_UNUSED(target)
    Q_UNUSED(pos)
    if (out)
        *out = localPick < markers_.size() ? markers_.getPosition(localPick) : DVect(0.0);
    return true;
}

void PlotItemLocation::clear()
{
    PlotItem::clear();
    markers_.clear();
}

uint32_t PlotItemLocation::render(RenderTarget* target, int alpha, uint32_t firstPick)
{
    // The markers start at firstPick itself, so a local pick is the index of a marker, which is
    // how getPickObject and getObjectPosition use it.
    return markers_.render(target, alpha, firstPick);
}

void PlotItemLocation::renderLegend(QPainter& painter, LegendBase* legend)
{
    PlotItem::renderLegend(painter, legend);
    markers_.renderLegend(painter, legend);
}

bool PlotItemLocation::modify(const kelvor::IParse& par)
{
    // There is no loop here, so a caller with several words has to call again. The name
    // "color-list" must stay the one passed in getCommandSwitches, or the words written there
    // would not be read back.
    if (PlotItem::modify(par) || markers_.modify(par, QStringLiteral("color-list"), QStringLiteral("mark")))
        return true;
    if (par.keywordTestEnum("numbers") != 1)
        return false;
    // Once "numbers" is taken the method answers true; whether text words followed it is passed to
    // requireWords.
    DisplayItem2::requireWords(par, numbers_.modify(par));
    return true;
}

bool PlotItemLocation::modifyLegend(const kelvor::IParse& par)
{
    if (PlotItem::modifyLegend(par))
        return true;
    if (par.keywordTestEnum("markers") != 1)
        return false;
    DisplayItem2::requireWords(par, markers_.modifyLegend(par, QStringLiteral("color-list")));
    return true;
}

QStringList PlotItemLocation::getCommandSwitches() const
{
    return markers_.getCommandSwitches(0, QStringLiteral("color-list")) +
           DisplayItem2::prefixed(QStringLiteral("numbers"), numbers_.getCommandSwitches()) +
           PlotItem::getCommandSwitches();
}

QStringList PlotItemLocation::getLegendCommandSwitches() const
{
    // The word "markers" goes in front because modifyLegend hands words to the markers only after
    // reading it.
    return PlotItem::getLegendCommandSwitches() +
           DisplayItem2::prefixed(QStringLiteral("markers"), markers_.getLegendCommandSwitches(QStringLiteral("color-list")));
}

QList<QWidget*> PlotItemLocation::addControls(QWidget* parent)
{
    return markers_.addControls(parent, QStringLiteral("Color-List"), QStringLiteral("Mark")) +
           PlotItem::addControls(parent);
}

QList<QWidget*> PlotItemLocation::addLegendControls(QWidget* parent)
{
    return PlotItem::addLegendControls(parent) + markers_.addLegendControls(parent, QStringLiteral("Color-List"));
}

QStringList PlotItemLocation::processMouseOver(RenderTarget* target, const QPoint& pos, uint32_t localPick)
{
    // The markers under the point are searched afresh and the first one found is described, so the
    // pick passed in is not needed.
    Q_UNUSED(localPick)
    const std::vector<uint32_t> picks = getLocalPicks(target, pos, 1, false);
    if (picks.empty())
        return {};
    const uint32_t n = picks.front();
    const int colour = markers_.getColorIndex(n);
    const DVect p = n < markers_.size() ? markers_.getPosition(n) : DVect(0.0);
    QStringList coordinates;
    // The loop follows the dimension of DVect, so a two-dimensional build lists two coordinates. A
    // marker at 1.5, 0, -2 reads "Location (1.5,0,-2)".
    for (unsigned k = 0; k < DVect::size(); ++k)
        coordinates << toQString(p[k], 0, 'g');
    // The second line is the label of the marker's colour entry, which generate looked up by the
    // history's name. A negative colour index takes the label of entry 2 instead.
    return {QStringLiteral("History ID %1").arg(toQString(uint64_t(markers_.getPickObject(n).id_))),
            markers_.getColorMap().entryFromIndex(colour < 0 ? 2 : colour).label_,
            QStringLiteral("Location (%1)").arg(coordinates.join(QLatin1Char(',')))};
}

void PlotItemLocation::save(kelvor::Archive2& a) const
{
    PlotItem::save(a);
    a.saveObj("Numbers", numbers_);
    a.saveObj("Markers", markers_);
}

bool PlotItemLocation::restore(kelvor::Archive2& a, uint64_t label)
{
    using kelvor::Label;
    if (PlotItem::restore(a, label))
        return true;
    switch (label) {
    case kelvor::Archive2::start_:
    case kelvor::Archive2::finish_:
        return true;
    case Label("Numbers").encode_:
        return a.restoreObj(numbers_);
    case Label("Markers").encode_:
        return a.restoreObj(markers_);
    // Earlier forms of the record kept these parts of the markers apart.
    case Label("Mark").encode_:
        // The value is read straight into the part inside markers_, so the settings of such a
        // record are kept, not dropped.
        return a.restoreObj(markers_.getMark());
    case Label("Scale").encode_:
        return a.restoreObj(markers_.getScale());
    case Label("ColorMap").encode_:
        return a.restoreObj(markers_.getColorMap());
    default:
        return false;
    }
}

void PlotItemLocation::generate(RenderTarget* target)
{
    clear();
    // The base's part comes before the claim because the method returns early without a program or
    // list; the item then has no markers and registers no notice here.
    PlotItem::generate(target);
    ClaimProgram claim;
    const IHistoryList* list = claim ? kelvor::findInterface<IHistoryList>(claim.program()) : nullptr;
    if (!list)
        return;
    interestedIn(list->getNotice());
    const GuiRange* range = getRange();
    AttColorMap& colours = markers_.getColorMap();
    for (const IHistory* h = list->getFirst(); h; h = h->getNext()) {
        // The position test comes first, so getPosition below is called only on a history that has
        // one. Without a range, none is filtered out.
        if (!h->hasPosition() || (range && !range->isIn(h->getIThing())))
            continue;
        // Histories of the same name share one colour entry, so switching it off hides them
        // together. If histories 1, 2 and 3 pass except that 2 has no position, markers 0 and 1
        // carry the IDs 1 and 3.
        const int colour = colours.indexFromLabelFast(QString(h->getName()), true);
        if (!colours.entryFromIndex(colour).bool_)
            continue;
        markers_.addMarker(h->getPosition(), 1.0, colour, 1.0,
                           PickObject{h->getID(), TypeManager::getHistoryType(), 0, QVariant()});
    }
}

} // namespace kelvorxd
