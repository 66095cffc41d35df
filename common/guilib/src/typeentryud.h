// The type entries of the user-defined scalars, vectors and tensors: the type manager's answers
// (label, position, engine object, query lines) for a pick of one of their objects.
//
// type() is the engine type code of the list's objects (the code IThing::getType() answers),
// known without the engine: the objects' classes carry it, so filter items and picks
// registered at start-up, before the engine is bound, already use the right code. The label
// is the objects' type name ("UDScalar", "UDVector", "UDTensor").
//
// Everything that reads the engine claims the program, finds the list by its interface's
// run-time name and the object by ID; any step that fails ends quietly (no lines, a null
// thing, the zero position).
#pragma once

#include "drawitem/src/typemanager.h"

#include "kernel/interface/iudtype.h"

#include <QtCore/QString>

#include <type_traits>
#include <utility>

namespace kelvorxd {

class ClaimProgram;

// The list's object interface (IUDScalar ...) and value type.
template <typename List>
using UDItemOf =
    std::remove_cv_t<std::remove_pointer_t<decltype(std::declval<const List&>().getFirstIUD())>>;

// Reading one user-defined list: found through a claimed program by its interface name, its
// objects by ID. Shared by the type entries and the data plot items.
template <typename List>
class UDList {
public:
    using Item = UDItemOf<List>;

    // The interface's run-time name ("N8kelvor3d13IUDScalarListE" ...).
    static QString interfaceName();
    // The engine type code and type name of the list's objects.
    static TType objectType();
    static QString objectLabel();
    // The list, or null without a program or the list.
    static const List* find(ClaimProgram& claim);
    // The object of that ID, or null.
    static const Item* lookup(const List* list, uint64_t id);
};

template <typename List>
class TypeEntryUDType : public TypeEntry {
public:
    using Item = UDItemOf<List>;
    using value = typename Item::value_type;

    static TType type() { return UDList<List>::objectType(); }
    static QString label() { return UDList<List>::objectLabel(); }

    uint32_t getType() const override { return type(); }
    bool supportsPosition(uint32_t) const override { return true; }
    bool supportsQuery(uint32_t) const override { return true; }
    // "UDScalar 12".
    QString getLabel(const PickObject& pick) const override;
    DVect getPosition(const PickObject& pick) const override;
    const kelvor::IThing* getIThing(const PickObject& pick) const override;
    // Position, the value lines, the groups ("Group Slot <slot>") in the object's order, then
    // the extras ("Extra <n>", n from 1).
    void query(InformationBox* box, const PickObject& pick) const override;

    virtual void addValue(InformationBox* box, const value& v) const = 0;
};

class TypeEntryUDScalar final : public TypeEntryUDType<IUDScalarList> {
public:
    void addValue(InformationBox* box, const double& v) const override;
};

// 3D: value, dip and dip direction of the vector taken as a normal (degrees), magnitude.
// 2D: value, the dip of the unit vector (degrees; none for the zero vector), magnitude.
class TypeEntryUDVector final : public TypeEntryUDType<IUDVectorList> {
public:
    void addValue(InformationBox* box, const DVect& v) const override;
};

// The six components, then the principal values and directions from minimum to maximum.
class TypeEntryUDTensor final : public TypeEntryUDType<IUDTensorList> {
public:
    void addValue(InformationBox* box, const SymTensor& v) const override;
};

extern template class UDList<IUDScalarList>;
extern template class UDList<IUDVectorList>;
extern template class UDList<IUDTensorList>;
extern template class TypeEntryUDType<IUDScalarList>;
extern template class TypeEntryUDType<IUDVectorList>;
extern template class TypeEntryUDType<IUDTensorList>;

} // namespace kelvorxd
