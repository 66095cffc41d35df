// The Burgers substance: the Crank-Nicolson step of the Kelvin and Maxwell elements and the
// zone average of the Kelvin strain.
#include "models/burgers/modelburger.h"

#include "models/src/modelutil.h"
#include "models/src/state.h"

#include <algorithm>
#include <stdexcept>

namespace models {

namespace {

// The components the Kelvin strain and the viscoelastic step cover, in the order of
// "strain-kelvin-xx" ... "strain-kelvin-yz".
constexpr double SymTensor::*burgerComponents[] = {&SymTensor::d11_, &SymTensor::d22_,
                                                   &SymTensor::d33_, &SymTensor::d12_,
                                                   &SymTensor::d13_, &SymTensor::d23_};

} // namespace

SymTensor burgerDeviator(const SymTensor& s)
{
    // The mean leaves the normal components only: (3, 0, 0) gives (2, -1, -1). viscoelasticTrial
    // applies this to the strain increment as well as to the stress.
    const double m = s.trace() / 3.0;
    return SymTensor(s.d11_ - m, s.d22_ - m, s.d33_ - m, s.d12_, s.d13_, s.d23_);
}

ModelBurger::ModelBurger(unsigned short option) : ConstitutiveModel(option) {}

ModelBurger::ModelBurger(const ModelBurger& other) noexcept : ConstitutiveModel(0)
{
    copy(&other);
}

ModelBurger& ModelBurger::operator=(const ModelBurger& other)
{
    copy(&other);
    return *this;
}

std::string ModelBurger::getProperties() const
{
    return "bulk,shear-kelvin,shear-maxwell,viscosity-kelvin,viscosity-maxwell,"
           "strain-kelvin-xx,strain-kelvin-yy,strain-kelvin-zz,strain-kelvin-xy"
#if KELVOR_DIM == 3
           ",strain-kelvin-xz,strain-kelvin-yz"
#endif
        ;
}

base::Property ModelBurger::getProperty(uint32 index) const
{
    // The order is that of the names in getProperties, counted from 1, and setProperty repeats it;
    // a new constant must enter all three and shift the Kelvin offset of 6. An index outside 1 to
    // propertyCount_ yields 0.
    const double constants[] = {bulk_, Kshear_, Mshear_, Kviscosity_, Mviscosity_};
    if (index >= 1 && index <= 5)
        return constants[index - 1];
    if (index > 5 && index <= propertyCount_)
        return Mekd_[index - 6];
    return 0.0;
}

void ModelBurger::setProperty(uint32 index, const base::Property& p, uint32 restoreVersion)
{
    ConstitutiveModel::setProperty(index, p, restoreVersion);
    double* constants[] = {&bulk_, &Kshear_, &Mshear_, &Kviscosity_, &Mviscosity_};
    if (index >= 1 && index <= 5)
        *constants[index - 1] = p.to<double>();
    else if (index > 5 && index <= propertyCount_)
        Mekd_[index - 6] = p.to<double>();
}

double ModelBurger::getConfinedModulus() const
{
    // The stiffer of the two shear moduli counts: K 3e9, GK 4e9 and GM 2e9 give 8.33e9.
    return bulk_ + 4.0 / 3.0 * std::max(Kshear_, Mshear_);
}

void ModelBurger::copy(const ConstitutiveModel* source)
{
    requireSource(source);
    // Checked before anything is copied, so that a foreign source changes nothing.
    const ModelBurger* m = castSource<ModelBurger>(source);
    ConstitutiveModel::copy(source);
    bulk_ = m->bulk_;
    Kshear_ = m->Kshear_;
    Mshear_ = m->Mshear_;
    Kviscosity_ = m->Kviscosity_;
    Mviscosity_ = m->Mviscosity_;
    std::copy(m->Mekd_, m->Mekd_ + kelvinComponents_, Mekd_);
}

void ModelBurger::initialize(uint32 dim, State* state)
{
    ConstitutiveModel::initialize(dim, state);
    // stepOf divides by 2 GM, so zero cannot stay. With 1e-20 the term Y is 5e19, and a strain
    // increment adds practically no deviatoric stress.
    if (Mshear_ <= 0.0)
        Mshear_ = 1e-20;
    if (Kshear_ <= 0.0)
        Kshear_ = 0.0;
    // Clearing GK as well keeps the absent element out of getConfinedModulus. In stepOf, iK = 0
    // then gives a = 1 and beta = 0, which freezes the Kelvin strain.
    if (Kviscosity_ <= 0.0) {
        Kviscosity_ = 0.0;
        Kshear_ = 0.0;
    }
    if (Mviscosity_ <= 0.0)
        Mviscosity_ = 0.0;
}

ModelBurger::Step ModelBurger::stepOf(const State* state, const char* tooLong) const
{
    Step c;
    // With dt = 0 the coefficients fall to a = 1, beta = 0 and cn = co = Y, so S' = S + 2 GM de.
    c.dt = state->isCreepInUse() ? state->getTimeStep() : 0.0;
    c.iK = Kviscosity_ > 0.0 ? 1.0 / Kviscosity_ : 0.0;
    c.iM = Mviscosity_ > 0.0 ? 1.0 / Mviscosity_ : 0.0;
    const double t = Kshear_ * c.dt * c.iK / 2.0;
    if (t > 0.5)
        throw std::runtime_error(tooLong);
    c.A = 1.0 + t;
    c.a = (1.0 - t) / c.A;
    // For GK 1e9, GM 2e9, etaK 1e12, etaM 5e12 and dt 200: t = 0.1, A = 1.1, a = 0.818, x =
    // 5.55e-11 and y = 2.5e-10, hence cn = 3.06e-10, co = 1.94e-10 and beta = 4.55e-11.
    const double x = (c.dt / 4.0) * (c.iK / c.A + c.iM);
    const double y = 1.0 / (2.0 * Mshear_);
    c.cn = y + x;
    c.co = y - x;
    c.beta = c.dt * c.iK / (4.0 * c.A);
    return c;
}

void ModelBurger::viscoelasticTrial(State* state, const Step& c, SymTensor* S,
                                    SymTensor* Snew) const
{
    SymTensor& s = state->stnS_;
    const SymTensor& e = state->stnE_;
    *S = burgerDeviator(s);
    const SymTensor de = burgerDeviator(e);
    // Taken before the loop, which overwrites the normal stresses that the trace reads.
    const double mean = s.trace() / 3.0 + bulk_ * e.trace();
    for (uint32 k = 0; k < kelvinComponents_; ++k) {
        const auto member = burgerComponents[k];
        // Mekd_ still holds the strain from the start of the step, the same for each sub-zone;
        // with a below 1 it contributes (1 - a) Ke to the numerator.
        const double sNew = (de.*member + c.co * (*S).*member - (c.a - 1.0) * Mekd_[k]) / c.cn;
        (*Snew).*member = sNew;
        s.*member = k < 3 ? sNew + mean : sNew;
    }
}

void ModelBurger::addKelvin(State* state, const Step& c, const SymTensor& S, const SymTensor& Snew,
                            double v) const
{
    for (uint32 k = 0; k < kelvinComponents_; ++k) {
        const auto member = burgerComponents[k];
        state->working_[k] += (c.a * Mekd_[k] + c.beta * (S.*member + Snew.*member)) * v;
    }
}

void ModelBurger::storeKelvin(const State* state)
{
    // Mekd_ may change only after the last sub-zone, because the earlier ones read the old strain.
    const double f = zoneAverageFactor(*state);
    for (uint32 k = 0; k < kelvinComponents_; ++k)
        Mekd_[k] = state->working_[k] * f;
}

void ModelBurger::run(uint32 dim, State* state)
{
    if (!isValid(dim))
        initialize(dim, state);
    // The sums live in working_ between calls, so sub-zone 0 has to run first and the highest
    // number last.
    if (state->sub_zone_ == 0)
        std::fill(state->working_, state->working_ + kelvinComponents_, 0.0);
    const double v = state->getSubZoneVolume();
    // A step that is too long throws here, before the stress or the Kelvin strain is touched.
    const Step c = stepOf(state, "Timestep too large for Burger model.");
    SymTensor S, Snew;
    viscoelasticTrial(state, c, &S, &Snew);
    addKelvin(state, c, S, Snew, v);
    if (state->sub_zone_ + 1 == state->total_sub_zones_)
        storeKelvin(state);
}

void ModelBurger::addToStorage(ModelVector* vector, int index)
{
    vector->addToStorage(*this, index);
}

} // namespace models
