/*
 * Holds the state and default behaviour that plot item types override piece by piece. Settings
 * travel two ways, as archive labels through save and restore and as command words through
 * getCommandSwitches and modify, and both readers end in the same setters. Changes leave the item
 * as signals: a new transparency only asks for a redraw, while a change to the range or cut plane
 * goes through regenerateRequired, whose flag stands until generate runs. The range, cut plane and
 * clip box are made by their getters on first use, so even a const call such as save can create
 * them.
 */
#include "drawitem/src/plotitem.h"

#include "viewframe/src/clipbox.h"
#include "viewframe/src/cutplaneinformation.h"
#include "viewframe/src/rendertarget.h"

#include "base/src/baseexception.h"
#include "kernel/interface/iparse.h"
#include "shared/src/archive.h"
#include "shared/src/archivebuffer.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace kelvorxd {

namespace {
// The order matters: modify switches on the position in this list, with active as 1, legend as 2
// and transparency as 3. A new word belongs at the end, together with a new case.
const char* const plotItemWords = "active,legend,transparency";

// Restores the nested record into part; an item without that part reads it over.
template <class T>
bool restorePart(kelvor::Archive2& a, T* part)
{
    // An item that does not use the part still has to get past its nested record, so the callback
    // there declines each label it is given.
    if (part)
        a.restoreObj(*part);
    else
        a.restoreObjFunc([](kelvor::Archive2&, uint64_t) { return false; });
    // True in both cases, because the label was recognised even when its contents had nowhere to
    // go.
    return true;
}
} // namespace

PlotItem::PlotItem(QObject* parent, uint32_t type) : Entity(parent), type_(type) {}

PlotItem::~PlotItem() = default;

void PlotItem::initialize() {}
void PlotItem::reset() {}
void PlotItem::clear() {}

uint32_t PlotItem::render(RenderTarget* target, int alpha, uint32_t firstPick)
{
    Q_UNUSED(alpha)
    Q_UNUSED(target)
    // Display items render themselves in their own types; entities that are not plot items
    // (attributes) draw nothing.
    uint32_t pick = firstPick;
    // Picks run on from child to child: if the first child starts at 10 and answers 15, the next
    // one starts at 15. Inactive children are skipped and use up no picks.
    for (Entity* child : getEntities()) {
        if (auto* item = qobject_cast<PlotItem*>(child); item && item->getActive())
            pick = item->render(target, alpha, pick);
    }
    return pick;
}

void PlotItem::renderDevice(QPainter& painter, RenderTarget* target, int pass)
{
    Q_UNUSED(painter)
    Q_UNUSED(target)
    Q_UNUSED(pass)
}

void PlotItem::postGenerate() {}

DExtent PlotItem::getExtent() const { return DExtent::nothing(); }

void PlotItem::save(kelvor::Archive2& a) const
{
    // The label texts are the archive format, and restore matches on the same ones; changing one
    // here alone would make restore answer false for it.
    a.save("Active", getActive());
    a.save("Legend", showLegend_);
    a.save("Transparency", int32_t(transparency_));
    // The nested parts are written only for items that use them, so their labels may be absent
    // from an archive.
    if (const GuiRange* range = getRange())
        a.saveObj("Range", *range);
    if (const CutPlaneInformation* cut = getCutPlaneInformation())
        a.saveObj("CutPlane", *cut);
#if KELVOR_DIM == 3
    if (const ClipBox* box = getClipBox())
        a.saveObj("ClipBox", *box);
#endif
}

bool PlotItem::restore(kelvor::Archive2& a, uint64_t label)
{
    using kelvor::Label;
    // Labels are compared in encoded form, which lets them serve as case constants. An unknown
    // label answers false and changes nothing.
    switch (label) {
    case Label("Active").encode_: {
        bool on = true;
        a.restore(on);
        setActive(on);
        return true;
    }
    case Label("Legend").encode_: {
        bool on = true;
        a.restore(on);
        setShowLegend(on);
        return true;
    }
    case Label("Transparency").encode_: {
        int32_t t = 0;
        a.restore(t);
        // An archived value outside the range is pulled to its nearest end, so 140 is restored as
        // 100.
        setTransparency(std::clamp(int(t), 0, 100));
        return true;
    }
    case Label("Range").encode_:
        // getRange makes the range if it does not exist yet, so a freshly built item can take the
        // record directly.
        return restorePart(a, getRange());
    case Label("CutPlane").encode_:
        return restorePart(a, getCutPlaneInformation());
#if KELVOR_DIM == 3
    case Label("ClipBox").encode_:
        return restorePart(a, getClipBox());
#endif
    default:
        return false;
    }
}

void PlotItem::remap(kelvor::Archive2& a) { Q_UNUSED(a) }

int PlotItem::getObjectNumber(RenderTarget* target, const QPoint& pos, uint32_t localPick, bool first)
{
    Q_UNUSED(target)
    Q_UNUSED(pos)
    Q_UNUSED(localPick)
    Q_UNUSED(first)
    return -1;
}

// Needs an item created with new, and no caller may touch the item afterwards.
void PlotItem::destroy() { delete this; }

void PlotItem::renderLegend(QPainter& painter, LegendBase* legend)
{
    Q_UNUSED(painter)
    Q_UNUSED(legend)
}

DExtent PlotItem::getModelExtent() const { return getExtent(); }

bool PlotItem::modify(const kelvor::IParse& par)
{
    using kelvor::IParse;
    if (!par.isToken())
        return false;
    // The range sees the token first, so a word it accepts never reaches the item's own words
    // below.
    if (GuiRange* range = getRange(); range && range->modify(par))
        return true;
    const uint32_t word = par.keywordTestEnum(plotItemWords);
    switch (word) {
    // Both words take one bool and share its parsing; word then tells which setter receives it.
    case 1:
    case 2: {
        bool on = false;
        const IParse::RetCode rc = par.isBool(&on);
        if (rc != IParse::rcOK)
            par.checkError(rc);
        if (word == 1)
            setActive(on);
        else
            setShowLegend(on);
        return true;
    }
    case 3: {
        int t = 0;
        // The limits 0 and 100 are handed to the parser, so an out-of-range number is judged
        // there, before setTransparency could clamp it.
        const IParse::RetCode rc = par.isInt(&t, nullptr, 0, 100);
        if (rc != IParse::rcOK)
            par.checkError(rc);
        setTransparency(t);
        return true;
    }
    default:
        return false;
    }
}

bool PlotItem::modifyLegend(const kelvor::IParse& par)
{
    Q_UNUSED(par)
    return false;
}

QStringList PlotItem::getCommandSwitches() const
{
    auto on = [](bool b) { return b ? QStringLiteral("on") : QStringLiteral("off"); };
    // Each entry is a whole phrase with its value, in the words that modify reads, for example
    // "active on", "legend off", "transparency 30".
    QStringList words{QStringLiteral("active ") + on(getActive()), QStringLiteral("legend ") + on(showLegend_),
                      QStringLiteral("transparency %1").arg(transparency_)};
    if (const GuiRange* range = getRange()) {
        const QStringList phrase = range->getCommandSwitches();
        // An empty phrase is left out, as a bare "range" would have no value after it.
        if (!phrase.isEmpty())
            words << QStringLiteral("range ") + phrase.join(QLatin1Char(' '));
    }
    return words;
}

QStringList PlotItem::getLegendCommandSwitches() const { return {}; }

QList<QWidget*> PlotItem::addControls(QWidget* parent)
{
    Q_UNUSED(parent)
    return {};
}

QList<QWidget*> PlotItem::addLegendControls(QWidget* parent)
{
    Q_UNUSED(parent)
    return {};
}

QString PlotItem::getSpecificName() const { return QString(getName()); }
int PlotItem::dimension() const { return 3; }

QString PlotItem::getFullCommand() const
{
    QStringList words{getKeyword()};
    words += getCommandSwitches();
    return words.join(QLatin1Char(' '));
}

bool PlotItem::isDataAvailable() const { return false; }
void PlotItem::getData(IPlotData& data) const { Q_UNUSED(data) }
bool PlotItem::usesRange() const { return false; }
// Leaves the creation to the const overload, then hands out the same object without const.
GuiRange* PlotItem::getRange() { return std::as_const(*this).getRange() ? range_ : nullptr; }

const GuiRange* PlotItem::getRange() const
{
    if (!usesRange())
        return nullptr;
    // The range is made here rather than in the constructor because usesRange is virtual, and
    // during construction the derived type's answer is not yet available. The item becomes its
    // parent, so the destructor has nothing to delete.
    if (!range_) {
        auto* self = const_cast<PlotItem*>(this);
        range_ = new GuiRange(self);
        // Each kind of range change can alter which objects are drawn, so all four signals lead to
        // regeneration and not just a redraw.
        connect(range_, &GuiRange::elementListChanged, self, &PlotItem::regenerateRequired);
        connect(range_, &GuiRange::elementChanged, self, &PlotItem::regenerateRequired);
        connect(range_, &GuiRange::activeChanged, self, &PlotItem::regenerateRequired);
        connect(range_, &GuiRange::unionChanged, self, &PlotItem::regenerateRequired);
    }
    return range_;
}

CutPlaneInformation* PlotItem::getCutPlaneInformation() const
{
    if (!usesCutPlane())
        return nullptr;
    if (!cutPlane_) {
        auto* self = const_cast<PlotItem*>(this);
        cutPlane_ = new CutPlaneInformation(self);
        // setInPlotPane reaches only parts that already exist, so one made later has to pick up
        // the current flag here.
        cutPlane_->setInPlotPane(inPlotPane_);
        connect(cutPlane_, &CutPlaneInformation::changed, self, &PlotItem::regenerateRequired);
    }
    return cutPlane_;
}

ClipBox* PlotItem::getClipBox() const
{
#if KELVOR_DIM == 3
    if (!usesClipBox())
        return nullptr;
    if (!clipBox_) {
        auto* self = const_cast<PlotItem*>(this);
        clipBox_ = new ClipBox(self);
        clipBox_->setInPlotPane(inPlotPane_);
        // Connected to renderRequired, unlike the range and cut plane: clipping is applied while
        // drawing, so the generated data stays valid and the regenerate flag is left alone.
        connect(clipBox_, &ClipBox::changed, self, &Entity::renderRequired);
    }
    return clipBox_;
#else
    return nullptr;
#endif
}

bool PlotItem::isFilterActive() const
{
    const GuiRange* range = getRange();
    return range && range->getActive();
}

void PlotItem::toggleFilterActive()
{
    // Without a range there is nothing to switch, and the call does nothing.
    if (GuiRange* range = getRange())
        range->setActive(!range->getActive());
}

uint32_t PlotItem::renderThrough(RenderTarget* target, int alpha, uint32_t firstPick)
{
#if KELVOR_DIM == 3
    const ClipBox* box = getClipBox();
    // Items without a box, or with an inactive one, take the plain path and leave the target's
    // clip planes untouched.
    if (!box || !box->getActive())
        return render(target, alpha, firstPick);
    box->applyClipPlanes(target);
    // The planes are state of the target, so they must be released on both ways out; otherwise
    // whatever is drawn next would be clipped too. The exception then carries on to the caller.
    try {
        const uint32_t next = render(target, alpha, firstPick);
        box->releaseClipPlanes(target);
        return next;
    } catch (...) {
        box->releaseClipPlanes(target);
        throw;
    }
#else
    return render(target, alpha, firstPick);
#endif
}
void PlotItem::setFilter(GuiRange* range) { Q_UNUSED(range) }
QVariant PlotItem::getRangePlotItemData() const { return QVariant(); }
bool PlotItem::usesCutPlane() const { return false; }
bool PlotItem::usesClipBox() const { return false; }
// At transparency 0 the answer is false even when transparency is allowed, so such an item counts
// as solid.
bool PlotItem::usesTransparency() const { return usesTransparency_ && transparency_ > 0; }
void PlotItem::setUsesTransparency(bool on) { usesTransparency_ = on; }
bool PlotItem::mixedSolidTransparent() const { return false; }

void PlotItem::generate(RenderTarget* target)
{
    // regenerate_ is private and is cleared only here, so an override has to call this base
    // version or the item keeps reporting that it needs regeneration.
    Q_UNUSED(target)
    regenerate_ = false;
}

void PlotItem::tempFilter(const QString& filter)
{
    // The text is stored before the request goes out, so a receiver that regenerates at once
    // already finds the new filter.
    tempFilter_ = filter;
    regenerateRequired();
}

PickObject PlotItem::getPickObject(uint32_t localPick) const
{
    PickObject p;
    // The base knows no objects, so the local pick itself serves as the id.
    p.id_ = localPick;
    return p;
}

QStringList PlotItem::processMouseOver(RenderTarget* target, const QPoint& pos, uint32_t localPick)
{
    Q_UNUSED(target)
    Q_UNUSED(pos)
    Q_UNUSED(localPick)
    return {getSpecificName()};
}

bool PlotItem::query(RenderTarget* target, const QPoint& pos, uint32_t localPick, bool checkOnly)
{
    Q_UNUSED(target)
    Q_UNUSED(pos)
    Q_UNUSED(localPick)
    Q_UNUSED(checkOnly)
    return false;
}

bool PlotItem::getObjectPosition(RenderTarget* target, const QPoint& pos, uint32_t localPick, DVect* out)
{
    // The false answer comes with out left unwritten, so a caller must test the answer before
    // reading the position.
    Q_UNUSED(target)
    Q_UNUSED(pos)
    Q_UNUSED(localPick)
    Q_UNUSED(out)
    return false;
}

bool PlotItem::getSurfacePosition(RenderTarget* target, const QPoint& pos, uint32_t localPick, DVect* out)
{
    Q_UNUSED(target)
    Q_UNUSED(pos)
    Q_UNUSED(localPick)
    Q_UNUSED(out)
    return false;
}

PlotItem* PlotItem::safeClone(QObject* parent, uint32_t type, bool preset) const
{
    std::unique_ptr<PlotItem> item;
    try {
        // The clone starts without a parent, so the unique_ptr is its only owner and deletes it if
        // a later step throws.
        item.reset(clone(nullptr, type));
        if (!item)
            return nullptr;
        // The order counts: initialize can rely on the type, and the preset comes last so that the
        // copied settings are not overwritten by initial ones.
        item->setType(type);
        item->initialize();
        if (preset)
            kelvor::restoreFromBuffer(kelvor::saveToBuffer(*this), *item, false);
    } catch (...) {
        return nullptr;
    }
    // The parent is set only once the clone is complete; from then on the QObject tree can own it,
    // and release gives up the local ownership.
    item->setParent(parent);
    return item.release();
}

QString PlotItem::safeKeyword() const
{
    // A throwing type yields an empty string, which a caller cannot tell apart from a keyword that
    // really is empty.
    try {
        return getKeyword();
    } catch (...) {
        return QString();
    }
}

QString PlotItem::safeSubtypeKeywordList() const
{
    try {
        return getSubtypeKeywordList();
    } catch (...) {
        return QString();
    }
}

QString PlotItem::safeSubSubtypeKeywordList() const
{
    try {
        return getSubSubtypeKeywordList();
    } catch (...) {
        return QString();
    }
}

PlotItem::Entry2 PlotItem::treeEntry() const
{
    QStringList names = getTreeNames2();
    // An override may return fewer than four names; padding keeps the indexing below valid. Two
    // names, for example, give an empty what's-this text.
    while (names.size() < 4)
        names << QString();
    // The third name is passed over: the id comes from getPluginName.
    return {names[0], names[1], getPluginName(), names[3]};
}

void PlotItem::setInPlotPane(bool inPlotPane)
{
    inPlotPane_ = inPlotPane;
    // Tests the members and not the getters, which would create the parts just to set a flag on
    // them.
    if (cutPlane_)
        cutPlane_->setInPlotPane(inPlotPane);
#if KELVOR_DIM == 3
    if (clipBox_)
        clipBox_->setInPlotPane(inPlotPane);
#endif
}
bool PlotItem::inPlotPane() const { return inPlotPane_; }

void PlotItem::setOverrideCursorForMode(int mode, const QCursor& cursor)
{
    InteractiveTarget::setOverrideCursorForMode(mode, cursor);
}

QCursor* PlotItem::getOverrideCursorForMode(int mode) { return InteractiveTarget::getOverrideCursorForMode(mode); }

void PlotItem::unsetOverrideCursorForMode(int mode) { InteractiveTarget::unsetOverrideCursorForMode(mode); }

// The comparison converts this to its InteractiveTarget base, so it holds although PlotItem has
// two bases. A null current clears the flag.
void PlotItem::currentManipulateTargetChanged(InteractiveTarget* current) { current_ = current == this; }

void PlotItem::renderSelection(RenderTarget* target, int alpha)
{
    Q_UNUSED(target)
    Q_UNUSED(alpha)
}

float PlotItem::getDrawingOffset() const { return 0.5f; }
void PlotItem::setDrawingOffset(float offset) { Q_UNUSED(offset) }
void PlotItem::setType(uint32_t type) { type_ = type; }
void PlotItem::legendAliasChanged() {}
QString PlotItem::getSubtypeKeywordList() const { return QString(); }
QString PlotItem::getSubSubtypeKeywordList() const { return QString(); }
QStringList PlotItem::getTreeNames2() const { return {QString(), QString(), QString(), QString()}; }

void PlotItem::interestedIn(uint32_t code)
{
    // Codes are kept unique, so registering one twice has no further effect.
    if (std::find(interested_.begin(), interested_.end(), code) == interested_.end())
        interested_.push_back(code);
}

void PlotItem::notInterestedIn(uint32_t code)
{
    // Removes just this one entry. While allNotices is in the list, isInterestedIn still answers
    // true for the removed code.
    interested_.erase(std::remove(interested_.begin(), interested_.end(), code), interested_.end());
}

bool PlotItem::isInterestedIn(uint32_t code) const
{
    return std::any_of(interested_.begin(), interested_.end(),
                       [code](uint32_t c) { return c == code || c == allNotices; });
}

void PlotItem::setShowLegend(bool on)
{
    // Signals go out only on a real change, so setting the same value again stays silent.
    if (on == showLegend_)
        return;
    showLegend_ = on;
    Q_EMIT showLegendChanged(on);
    Q_EMIT changed();
}

void PlotItem::setTransparency(int percent)
{
    // Clamping precedes the comparison, so asking for 150 when the value is already 100 counts as
    // no change.
    percent = std::clamp(percent, 0, 100);
    if (percent == transparency_)
        return;
    transparency_ = percent;
    Q_EMIT renderRequired();
}

int PlotItem::getAlpha() const
{
    // Multiplying before the integer division keeps the precision: at 30 percent, 255 * 70 / 100
    // gives 178, whereas 70 / 100 alone would be 0. At 100 percent the result is 0.
    return usesTransparency() ? 255 * (100 - transparency_) / 100 : 255;
}

void PlotItem::regenerateRequired()
{
    // The flag is set before the signal, so a slot called directly already sees getRegenerate
    // answer true.
    regenerate_ = true;
    Q_EMIT renderRequired();
}

} // namespace kelvorxd
