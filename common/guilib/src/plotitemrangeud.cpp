/*
 * Draws the objects of a user-defined list as points and answers picks on them from a vector of
 * records. generate() fills the records from the engine list and leaves their colours unset;
 * recolor() fills in colours and range membership by walking the list and the records together.
 * render() calls recolor() when a scan or colour update is pending and then draws from the records
 * alone. The index of a record is also its local pick, so records must stay in list order.
 */
#include "guilib/src/plotitemrangeud.h"

#include "guiengine/src/claimprogram.h"
#include "viewframe/src/rendertarget.h"

namespace kelvorxd {

template <typename List>
PlotItemRangeUDType<List>::PlotItemRangeUDType(const TType& type, QObject* parent)
    : PlotItemRange(parent, type), type_(type)
{
}

template <typename List>
QString PlotItemRangeUDType<List>::getPluginName() const
{
    return QStringLiteral("PlotItemRangeUDType");
}

template <typename List>
IString PlotItemRangeUDType<List>::getName() const
{
    return IString("User Defined Data Range");
}

template <typename List>
PlotItem* PlotItemRangeUDType<List>::clone(QObject* parent, uint32_t) const
{
    return new PlotItemRangeUDType<List>(type_, parent);
}

template <typename List>
bool PlotItemRangeUDType<List>::inFilter(const kelvor::IThing* thing) const
{
    // Without a range every object counts as inside and is drawn large.
    const GuiRange* range = getFilter();
    return !range || range->isIn(thing);
}

template <typename List>
void PlotItemRangeUDType<List>::generate(RenderTarget* target)
{
    PlotItemRange::generate(target);
    ClaimProgram claim;
    const List* list = UDList<List>::find(claim);
    if (!list)
        return;
    // The codes are copied before any is dropped, so the removals cannot disturb the loop.
    // Afterwards the list's position notice is the one interest left.
    const std::vector<uint32_t> interests = getInterestedIn();
    for (uint32_t code : interests)
        notInterestedIn(code);
    interestedIn(list->getPositionNotice());
    dataList_.clear();
    for (const auto* o = list->getFirstIUD(); o; o = o->getNextIUD()) {
        const kelvor::IThing* thing = o->getIThing();
        dataList_.emplace_back(thing->getID(), o->getIUDPos()->getPosition(), inFilter(thing),
                               o->getValue());
    }
}

template <typename List>
bool PlotItemRangeUDType<List>::recolor()
{
    ClaimProgram claim;
    // A failed claim leaves both pending flags set, so the next drawing pass tries again.
    if (!claim)
        return false;
    setColorTitle();
    const List* list = UDList<List>::find(claim);
    if (!list)
        return false;
    size_t i = 0;
    for (const auto* o = list->getFirstIUD(); o; o = o->getNextIUD(), ++i) {
        const kelvor::IThing* thing = o->getIThing();
        // With records for IDs 1, 2, 3 and a list now holding 1, 3, the second step compares 2
        // with 3 and stops here. A list holding 1, 2 passes this test and is caught by the count
        // after the loop.
        if (i >= dataList_.size() || dataList_[i].id_ != thing->getID()) {
            regenerateRequired();
            return false;
        }
        DataInfo& record = dataList_[i];
        record.inFilter_ = inFilter(thing);
        const int index = getColorIndex(PickObject{thing->getID(), thing->getType(), 0, QVariant()});
        record.color_ = getColorMap().entryFromIndex(index).color_.darker(200);
    }
    // Objects deleted since the records were made: the leftovers are stale.
    if (i != dataList_.size()) {
        regenerateRequired();
        return false;
    }
    // The flags are cleared only after a complete walk, so a partly recoloured set is never taken
    // as current.
    scanRequired(false);
    colorUpdateRequired(false);
    return true;
}

template <typename List>
uint32_t PlotItemRangeUDType<List>::render(RenderTarget* target, int alpha, uint32_t firstPick)
{
    // The points are drawn in the opaque pass alone. Other passes return the pick number
    // unchanged.
    if (alpha != 255 || !target)
        return firstPick;
    if ((getScanRequired() || getColorUpdateRequired()) && !recolor())
        return firstPick;
    uint32_t pick = firstPick;
    const bool pushed = target->pushAll();
    target->setState(RenderTarget::LightingState, false);
    for (const DataInfo& record : dataList_) {
        // The size differs from record to record, so each point gets its own begin and end.
        target->setPointSize(record.inFilter_ ? 4.0f : 1.0f);
        target->begin(RenderTarget::PointsObject);
        // A nonzero pick means a picking pass, where the number takes the place of the colour.
        // Records in, out, in with a first pick of 10 are drawn as 10, 0 and 12, and 13 is
        // returned; the number advances for the outside point too, which keeps local pick 2 on
        // record 2.
        if (pick) {
            target->setColor(record.inFilter_ ? unsigned(pick) : 0u);
            ++pick;
        } else {
            target->setColor(record.color_, 255);
        }
        target->setVertex(record.pos_);
        target->end();
        renderValue(target, record);
    }
    if (pushed)
        target->popAll();
    return pick;
}

template <typename List>
void PlotItemRangeUDType<List>::renderValue(RenderTarget*, const DataInfo&)
{
}

template <typename List>
PickObject PlotItemRangeUDType<List>::getPickObject(uint32_t localPick) const
{
    if (localPick < dataList_.size())
        return PickObject{dataList_[localPick].id_, type_, 0, QVariant()};
    return PickObject();
}

// These match the extern template lines in the header. A further list type needs a line in both
// places, or its members will not link.
template class PlotItemRangeUDType<IUDScalarList>;
template class PlotItemRangeUDType<IUDVectorList>;
template class PlotItemRangeUDType<IUDTensorList>;

PlotItemRangeUDScalar::PlotItemRangeUDScalar(QObject* parent)
    : PlotItemRangeUDType(TypeEntryUDType<IUDScalarList>::type(), parent)
{
}

PlotItem* PlotItemRangeUDScalar::clone(QObject* parent, uint32_t) const
{
    // Overridden so that a clone keeps the concrete class instead of becoming the template base.
    return new PlotItemRangeUDScalar(parent);
}

PlotItemRangeUDVector::PlotItemRangeUDVector(QObject* parent)
    : PlotItemRangeUDType(TypeEntryUDType<IUDVectorList>::type(), parent)
{
}

PlotItem* PlotItemRangeUDVector::clone(QObject* parent, uint32_t) const
{
    return new PlotItemRangeUDVector(parent);
}

PlotItemRangeUDTensor::PlotItemRangeUDTensor(QObject* parent)
    : PlotItemRangeUDType(TypeEntryUDType<IUDTensorList>::type(), parent)
{
}

PlotItem* PlotItemRangeUDTensor::clone(QObject* parent, uint32_t) const
{
    return new PlotItemRangeUDTensor(parent);
}

} // namespace kelvorxd
