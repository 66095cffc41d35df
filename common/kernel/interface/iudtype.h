// The user-defined scalars, vectors and tensors as the program sees them: each object has a
// position and a value (a double, a vector of the build's dimension, a symmetric tensor); its
// list gives the first object, the nearest one to a point, and the notice codes tagged when
// objects change (extra values, groups, positions, values, hidden and selected states).
#pragma once

#ifndef KELVOR_DIM
#error "iudtype.h is compiled per dimension"
#endif

#include "utility/interface/icontainer.h"
#include "utility/interface/ithing.h"

#include "base/src/symtensor.h"
#include "base/src/vect.h"

#include <cstdint>

namespace kelvorxd {

class IUDPos {
public:
    static constexpr TType type_ = 0x4C815BD2;

    virtual const kelvor::IThing* getIThing() const = 0;
    virtual kelvor::IThing* getIThing() = 0;
    virtual DVect getPosition() const = 0;
    // Tags the position notice.
    virtual void setPosition(const DVect& position) = 0;

protected:
    ~IUDPos() = default;
};

// An object with a position and a value; the position part is its own base, so that an
// object carries one table pointer for both.
template <typename T>
class IUDType : public IUDPos {
public:
    using value_type = T;

    virtual const IUDPos* getIUDPos() const = 0;
    virtual IUDPos* getIUDPos() = 0;
    virtual T getValue() const = 0;
    // Tags the value notice.
    virtual void setValue(const T& value) = 0;

protected:
    ~IUDType() = default;
};

class IUDScalar : public IUDType<double> {
public:
    static constexpr TType type_ = 0x4C815BD7;
    // The next object of the list, or null.
    virtual const IUDScalar* getNextIUD() const = 0;

protected:
    ~IUDScalar() = default;
};

class IUDVector : public IUDType<DVect> {
public:
    static constexpr TType type_ = 0x4C815BD3;
    virtual const IUDVector* getNextIUD() const = 0;

protected:
    ~IUDVector() = default;
};

class IUDTensor : public IUDType<SymTensor> {
public:
    static constexpr TType type_ = 0x4C815BD5;
    virtual const IUDTensor* getNextIUD() const = 0;

protected:
    ~IUDTensor() = default;
};

template <typename I>
class IUDTypeList {
public:
    virtual kelvor::IContainer* getIContainer() = 0;
    virtual const kelvor::IContainer* getIContainer() const = 0;
    // The first object in list order, or null.
    virtual const I* getFirstIUD() const = 0;
    // The object nearest to position no farther than radius, or null.
    virtual const I* findNearIUD(const DVect& position, double radius) const = 0;
    virtual std::uint32_t getExtraNotice() const = 0;
    virtual std::uint32_t getGroupNotice() const = 0;
    virtual std::uint32_t getPositionNotice() const = 0;
    virtual std::uint32_t getValueNotice() const = 0;
    virtual std::uint32_t getHideNotice() const = 0;
    virtual std::uint32_t getSelectNotice() const = 0;

protected:
    ~IUDTypeList() = default;
};

class IUDScalarList : public IUDTypeList<IUDScalar> {
public:
    static constexpr TType type_ = 1283546210;

protected:
    ~IUDScalarList() = default;
};

class IUDVectorList : public IUDTypeList<IUDVector> {
public:
    static constexpr TType type_ = 1283546211;

protected:
    ~IUDVectorList() = default;
};

class IUDTensorList : public IUDTypeList<IUDTensor> {
public:
    static constexpr TType type_ = 1283546212;

protected:
    ~IUDTensorList() = default;
};

} // namespace kelvorxd
