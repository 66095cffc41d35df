// The base part of every constitutive model: construction, allocation, copying, the default
// save record and the conversions between the elastic moduli.
#include "models/src/constitutivemodel.h"

#include <istream>
#include <new>
#include <ostream>

namespace models {

static_assert(alignof(ConstitutiveModel) == 8, "models are 8-aligned in the prototype vector");
static_assert(sizeof(ConstitutiveModel) == 16, "the base is the table pointer and four bytes");

ConstitutiveModel::ConstitutiveModel(unsigned short option) : option_(option) {}

ConstitutiveModel::ConstitutiveModel(const ConstitutiveModel& other) noexcept
    : canFail_(other.canFail_)
{
}

ConstitutiveModel& ConstitutiveModel::operator=(const ConstitutiveModel& other) noexcept
{
    valid_ = 0;
    canFail_ = other.canFail_;
    return *this;
}

ConstitutiveModel::~ConstitutiveModel() = default;

void* ConstitutiveModel::operator new(std::size_t size)
{
    return ::operator new(size);
}

void ConstitutiveModel::operator delete(void* p, std::size_t size) noexcept
{
    ::operator delete(p, size);
}

void ConstitutiveModel::copy(const ConstitutiveModel* source)
{
    // A copy initialises at its first step, whatever the source's state.
    valid_ = 0;
    if (source)
        canFail_ = source->canFail_;
}

void ConstitutiveModel::setProperty(uint32, const base::Property&, uint32)
{
    setValid(0);
}

void ConstitutiveModel::save(std::ostream&) const {}

void ConstitutiveModel::restore(std::istream&, uint32) {}

void ConstitutiveModel::scaleProperties(const double&, const std::vector<uint32>&)
{
    throw std::logic_error("Does not support property scaling");
}

void ConstitutiveModel::getYPfromBS(const double& bulk, const double& shear, double* young,
                                    double* poisson)
{
    const double d = 3.0 * bulk + shear;
    // No stiffness at all (or moduli that cancel): both are taken as 0, so that a model with
    // no moduli yet reports E = 0 and accepts a first Young's modulus.
    const double e = d == 0.0 ? 0.0 : 9.0 * bulk * shear / d;
    const double v = d == 0.0 ? 0.0 : (3.0 * bulk - 2.0 * shear) / (2.0 * d);
    if (young)
        *young = e;
    if (poisson)
        *poisson = v;
}

void ConstitutiveModel::getBSfromYP(const double& young, const double& poisson, double* bulk,
                                    double* shear)
{
    // v = 0.5 makes K infinite and v = -1 makes G infinite; beyond them a modulus is negative.
    // The negated test also rejects a ratio that is not a number.
    if (!(poisson > -1.0 && poisson < 0.5))
        throw std::runtime_error("Poisson's Ratio must be greater than -1 and less than 0.5.");
    const double k = young / (3.0 * (1.0 - 2.0 * poisson));
    const double g = young / (2.0 * (1.0 + poisson));
    if (bulk)
        *bulk = k;
    if (shear)
        *shear = g;
}

} // namespace models
