// The orthotropic elastic law: its constants, their checks and the stiffness built from them.
#include "models/orthotropic/modelorthotropic.h"

#include "models/src/modelutil.h"

#include <algorithm>
#include <stdexcept>

namespace models {

ModelOrthotropic::ModelOrthotropic(unsigned short option) : ModelAnisotropic(option) {}

// The base starts from option 0 and copy() then fills in the constants. The source here is never
// null and always of this type, so the checks at the top of copy() are met.
ModelOrthotropic::ModelOrthotropic(const ModelOrthotropic& other) noexcept : ModelAnisotropic(0)
{
    copy(&other);
}

ModelOrthotropic& ModelOrthotropic::operator=(const ModelOrthotropic& other)
{
    copy(&other);
    return *this;
}

base::Property ModelOrthotropic::getProperty(uint32 index) const
{
    switch (index) {
    case 1:
        return E1_;
    case 2:
        return E2_;
    case 3:
        return E3_;
    case 4:
        return Nu12_;
    case 5:
        return Nu13_;
    case 6:
        return Nu23_;
    case 7:
        return G12_;
    case 8:
        return G13_;
    case 9:
        return G23_;
    case 17:
        return Rot_;
    default:
        // Weak-plane properties keep their own numbering from 1: index 10 becomes 1 and index 16
        // becomes 7. Index 0 and anything above 17 read as 0.0.
        if (index >= 10 && index <= 16)
            return ModelWeakplaneType::getProperty(index - 9);
        return 0.0;
    }
}

void ModelOrthotropic::setProperty(uint32 index, const base::Property& p, uint32 restoreVersion)
{
    ConstitutiveModel::setProperty(index, p, restoreVersion);
    // Slot 0 is a filler, so that a property number indexes the table directly. The order must
    // match both getProperty() and the name list; the range test below keeps the null slot from
    // being dereferenced.
    double* own[] = {nullptr, &E1_, &E2_, &E3_, &Nu12_, &Nu13_, &Nu23_, &G12_, &G13_, &G23_};
    if (index >= 1 && index <= 9)
        *own[index] = p.to<double>();
    else if (index >= 10 && index <= 16)
        ModelWeakplaneType::setProperty(index - 9, p, restoreVersion);
    else if (index == 17)
        Rot_ = p.to<double>();
}

double ModelOrthotropic::getShearModulus() const
{
    return std::max({G12_, G13_, G23_});
}

double ModelOrthotropic::getBulkModulus() const
{
    // Taking the largest modulus and the largest ratio gives a single stiff estimate for a
    // direction-dependent material: 4e9 and 0.3 give 4e9 / 1.2, about 3.33e9. The divisor shrinks
    // to zero as the largest ratio reaches 0.5.
    return std::max({E1_, E2_, E3_}) / (3.0 * (1.0 - 2.0 * std::max({Nu12_, Nu13_, Nu23_})));
}

void ModelOrthotropic::copy(const ConstitutiveModel* source)
{
    requireSource(source);
    // The cast comes before the base copy, so a source of the wrong type is dealt with before any
    // constant is overwritten.
    const ModelOrthotropic* m = castSource<ModelOrthotropic>(source);
    ModelAnisotropic::copy(source);
    // Just the constants declared in this class; E1_, E3_, Nu12_, Nu13_ and G13_ are inherited and
    // left to the base copy. A field added here needs its own line.
    E2_ = m->E2_;
    Nu23_ = m->Nu23_;
    G12_ = m->G12_;
    G23_ = m->G23_;
    Rot_ = m->Rot_;
}

void ModelOrthotropic::initialize(uint32 dim, State* state)
{
    ConstitutiveModel::initialize(dim, state);
    // Written as a negated comparison so that NaN is refused along with zero and negative values.
    if (!(E1_ > 0.0) || !(E2_ > 0.0) || !(E3_ > 0.0))
        throw std::runtime_error("Orthotropic Model - Invalid Young's modulus.");
    if (!(G12_ > 0.0) || !(G13_ > 0.0) || !(G23_ > 0.0))
        throw std::runtime_error("Orthotropic Model - Invalid shear modulus.");
    const double nu[] = {Nu12_, Nu13_, Nu23_};
    for (double v : nu)
        if (v > 0.5 || v <= -1.0)
            throw std::runtime_error("Orthotropic Model - Invalid Poisson ratio.");
    // Ratios of 0.5 pass the checks but can make the compliance singular.
    if (!buildMatrix(E1_, E2_, E3_, Nu23_, Nu13_, Nu12_, G23_, G13_, G12_, dd_, dip_, Rot_)) {
        // Cleared before the throw, so that the model does not count as initialized while it has
        // no usable stiffness.
        setValid(0);
        throw std::runtime_error("Orthotropic Model - singular elastic matrix.");
    }
}

void ModelOrthotropic::addToStorage(ModelVector* vector, int index)
{
    // The override is needed although its body looks like the base's: *this has the static type of
    // the class it is written in, and an inherited version would pass the object on as its base.
    vector->addToStorage(*this, index);
}

} // namespace models
