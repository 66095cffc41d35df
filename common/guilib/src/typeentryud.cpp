/*
 * Answers position, engine-object and query-box requests for picked user-defined scalars, vectors
 * and tensors. Such a request checks the pick's type code, claims the program, finds the list by
 * interface name and the object by ID, and reads from the object while the claim is still in
 * scope. Lookup and query are templates over the list type; the three concrete entries add the
 * lines for their kind of value through addValue(). Angles come from the orientation classes in
 * radians and are shown in degrees.
 */
#include "guilib/src/typeentryud.h"

#include "drawitem/src/informationbox.h"
#include "guiengine/src/claimprogram.h"
#include "kernel/interface/iprogram.h"
#include "module/src/udtype.h"
#include "tavi/interface/iparameter.h"

#include "base/src/orientation.h"

#include <numbers>
#include <typeinfo>

namespace kelvorxd {

namespace {

// The engine's object class of each list.
template <typename List> struct UDObjectOf;
// The primary template has no body, so a list without a specialization here fails to compile
// instead of getting a wrong type code.
template <> struct UDObjectOf<IUDScalarList> {
    using type = UDScalar;
};
template <> struct UDObjectOf<IUDVectorList> {
    using type = UDVector;
};
template <> struct UDObjectOf<IUDTensorList> {
    using type = UDTensor;
};

// A dip of pi/2 radians, for example, is shown as 90.
constexpr double degreesPerRadian = 180.0 / std::numbers::pi;

} // namespace

template <typename List>
QString UDList<List>::interfaceName()
{
    return QString::fromLatin1(typeid(List).name());
}

template <typename List>
TType UDList<List>::objectType()
{
    return UDObjectOf<List>::type::type_;
}

template <typename List>
QString UDList<List>::objectLabel()
{
    return QString::fromLatin1(UDObjectOf<List>::type::label_);
}

template <typename List>
const List* UDList<List>::find(ClaimProgram& claim)
{
    if (!claim)
        return nullptr;
    // The cast relies on interfaceName() naming this same List, so the two must change together.
    return static_cast<const List*>(claim->findInterface(interfaceName()));
}

template <typename List>
auto UDList<List>::lookup(const List* list, uint64_t id) -> const Item*
{
    // A null list, container or thing is passed down the chain, so callers test just the final
    // result.
    const kelvor::IContainer* container = list ? list->getIContainer() : nullptr;
    const kelvor::IThing* thing = container ? container->findWithID(id) : nullptr;
    // The conversion is asked for Item's own type code, which is what the cast relies on.
    return thing ? static_cast<const Item*>(thing->convertToType(Item::type_)) : nullptr;
}

template <typename List>
QString TypeEntryUDType<List>::getLabel(const PickObject& pick) const
{
    // Built from the pick alone, so it needs no program and does not check that the object exists.
    return QStringLiteral("%1 %2").arg(label()).arg(pick.id_);
}

template <typename List>
DVect TypeEntryUDType<List>::getPosition(const PickObject& pick) const
{
    // IDs are looked up in this entry's list, so a pick of another type could otherwise hit an
    // unrelated object with the same ID.
    if (pick.type_ != type())
        return DVect(0.0);
    ClaimProgram claim;
    const Item* item = UDList<List>::lookup(UDList<List>::find(claim), pick.id_);
    return item ? item->getIUDPos()->getPosition() : DVect(0.0);
}

template <typename List>
const kelvor::IThing* TypeEntryUDType<List>::getIThing(const PickObject& pick) const
{
    if (pick.type_ != type())
        return nullptr;
    ClaimProgram claim;
    const Item* item = UDList<List>::lookup(UDList<List>::find(claim), pick.id_);
    return item ? item->getIThing() : nullptr;
}

template <typename List>
void TypeEntryUDType<List>::query(InformationBox* box, const PickObject& pick) const
{
    if (!box || pick.type_ != type())
        return;
    ClaimProgram claim;
    const Item* item = UDList<List>::lookup(UDList<List>::find(claim), pick.id_);
    if (!item)
        return;
    box->addVector(QStringLiteral("Position:"), item->getIUDPos()->getPosition());
    addValue(box, item->getValue());
    const kelvor::IThing* thing = item->getIThing();
    // Filled by the thing as slot and group pairs, and listed in the order it gives them.
    kelvor::IThing::GroupInfo groups;
    thing->getGroupInfo(&groups);
    for (const auto& [slot, group] : groups)
        box->addEntry(QStringLiteral("Group Slot %1").arg(QString(slot)), QString(group));
    // The engine keeps extras from index 0; users count them from 1.
    for (uint32_t i = 0; i < thing->getExtraSize(); ++i) {
        // A null extra still gets its line, with empty text, so the numbering of the later ones
        // does not shift.
        const tavi::IParameter* extra = thing->getExtra(i);
        const QString title = QStringLiteral("Extra %1").arg(i + 1);
        if (!extra)
            box->addEntry(title, QString());
        else if (extra->getIsNumber())
            box->addEntry(title, extra->safeToDouble(-1e300, 1e300));
        else if (extra->getIsString())
            box->addEntry(title, QString(extra->getString()));
        else
            box->addEntry(title, QString(extra->list()));
    }
}

void TypeEntryUDScalar::addValue(InformationBox* box, const double& v) const
{
    box->addEntry(QStringLiteral("Value:"), v);
}

void TypeEntryUDVector::addValue(InformationBox* box, const DVect& v) const
{
    box->addVector(QStringLiteral("Value:"), v);
#if KELVOR_DIM == 3
    const Orientation3 o(v);
    box->addEntry(QStringLiteral("Dip:"), o.getDip() * degreesPerRadian);
    box->addEntry(QStringLiteral("Dip Direction:"), o.getDipDirection() * degreesPerRadian);
#else
    // The zero vector has no direction to normalize, so it gets no dip line.
    if (v.mag2() > 0.0)
        box->addEntry(QStringLiteral("Dip:"), Orientation2(v.unit()).getDip() * degreesPerRadian);
#endif
    box->addEntry(QStringLiteral("Magnitude:"), v.mag());
}

void TypeEntryUDTensor::addValue(InformationBox* box, const SymTensor& v) const
{
    static const char* const components[] = {"XX:", "YY:", "ZZ:", "XY:", "XZ:", "YZ:"};
    // Runs parallel to components: entry 3 is "XY:" and reads v(0, 1). Both tables must keep the
    // same order and length.
    static const unsigned index[][2] = {{0, 0}, {1, 1}, {2, 2}, {0, 1}, {0, 2}, {1, 2}};
    for (int i = 0; i < 6; ++i)
        box->addEntry(QString::fromLatin1(components[i]), v(index[i][0], index[i][1]));
    SymTensorInfo info;
    // One call gives the principal values and fills info with their axes, so principal[i] and
    // axis(i) belong together. The names below count on the order minimum to maximum.
    const DVect3 principal = v.getEigenInfo(&info);
    const Axes3D& axes = info.getAxes();
    static const char* const names[] = {"Minimum", "Intermediate", "Maximum"};
    for (unsigned i = 0; i < 3; ++i)
        box->addEntry(QStringLiteral("%1 Principal:").arg(QLatin1String(names[i])), principal[i]);
    for (unsigned i = 0; i < 3; ++i) {
        const DVect3& d = axes.axis(i);
#if KELVOR_DIM == 3
        box->addVector(QStringLiteral("%1 Direction:").arg(QLatin1String(names[i])), d);
#else
        // The 2D box takes two-component vectors, so the out-of-plane part of the axis is left
        // out.
        box->addVector(QStringLiteral("%1 Direction:").arg(QLatin1String(names[i])),
                       DVect2(d.x(), d.y()));
#endif
    }
}

// The template bodies live in this source file and the header declares them extern, so these
// instantiations supply the code other sources link to. A new list type needs a line here, one in
// the header and a UDObjectOf specialization.
template class UDList<IUDScalarList>;
template class UDList<IUDVectorList>;
template class UDList<IUDTensorList>;
template class TypeEntryUDType<IUDScalarList>;
template class TypeEntryUDType<IUDVectorList>;
template class TypeEntryUDType<IUDTensorList>;

} // namespace kelvorxd
