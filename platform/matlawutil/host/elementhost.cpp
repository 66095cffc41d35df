// The element-test host: one zone of sub-zones driven through strain increments.
#include "matlawutil/host/elementhost.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <stdexcept>

namespace models::test {

namespace {

// Component k (0..5: 11, 22, 33, 12, 13, 23) of a tensor.
double& comp(SymTensor& t, unsigned k)
{
    // The order is that of the Component bits, so bit k of PathStep::held selects component k. The
    // index is not checked and must stay below 6.
    double* c[] = {&t.d11_, &t.d22_, &t.d33_, &t.d12_, &t.d13_, &t.d23_};
    return *c[k];
}

double comp(const SymTensor& t, unsigned k)
{
    const double c[] = {t.d11_, t.d22_, t.d33_, t.d12_, t.d13_, t.d23_};
    return c[k];
}

// Solves a x = b in place (b becomes x) for n unknowns, n at most 6, by elimination with
// partial pivoting. False when the matrix is singular.
bool solve(double a[6][6], double b[6], unsigned n)
{
    for (unsigned col = 0; col < n; ++col) {
        unsigned pivot = col;
        for (unsigned r = col + 1; r < n; ++r) {
            if (std::abs(a[r][col]) > std::abs(a[pivot][col]))
                pivot = r;
        }
        // The largest entry left in the column is zero or not finite, so the division below would
        // be meaningless.
        if (a[pivot][col] == 0.0 || !std::isfinite(a[pivot][col]))
            return false;
        if (pivot != col) {
            std::swap(a[pivot], a[col]);
            std::swap(b[pivot], b[col]);
        }
        for (unsigned r = col + 1; r < n; ++r) {
            const double f = a[r][col] / a[col][col];
            for (unsigned c = col; c < n; ++c)
                a[r][c] -= f * a[col][c];
            b[r] -= f * b[col];
        }
    }
    // Back substitution from the last row up: b[c] for c > r already holds solved unknowns. The
    // test-then-decrement form lets the unsigned r reach 0 without wrapping in the loop body.
    for (unsigned r = n; r-- > 0;) {
        for (unsigned c = r + 1; c < n; ++c)
            b[r] -= a[r][c] * b[c];
        b[r] /= a[r][r];
    }
    return true;
}

} // namespace

std::vector<std::string> splitNames(const std::string& list)
{
    std::vector<std::string> names;
    if (list.empty())
        return names;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = list.find(',', start);
        // Without a further comma the length is huge and substr cuts it at the end of the list.
        // Empty entries are kept, so "a,,b" gives three names and positions still match property
        // indices and state bits.
        names.push_back(list.substr(start, comma - start));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return names;
}

// The host owns the clone and releases it in the destructor. A request for 0 sub-zones becomes 1,
// and the zone record takes its count from subs_, so the two agree.
ElementHost::ElementHost(const ConstitutiveModel& prototype, unsigned subZones, unsigned overlay,
                         unsigned dim)
    : model_(prototype.clone()), subs_(std::max(subZones, 1u)), dim_(dim)
{
    zone_.total_sub_zones_ = static_cast<std::uint32_t>(subs_.size());
    zone_.overlay_ = overlay;
    zone_.subZoneVolumes.assign(subs_.size(), 1.0);
}

ElementHost::~ElementHost()
{
    // The twin exists only once a path row with held components has been solved.
    if (twin_)
        twin_->destroy();
    model_->destroy();
}

uint32 ElementHost::index(const std::string& name) const
{
    const std::vector<std::string> names = splitNames(model_->getProperties());
    const auto it = std::find(names.begin(), names.end(), name);
    if (it == names.end())
        throw std::invalid_argument("Model \"" + model_->getName() + "\" has no property \"" +
                                    name + "\".");
    // Properties count from 1: in the list "a,b,c" the name "b" is at position 1 and gets index 2.
    return static_cast<uint32>(it - names.begin()) + 1;
}

ElementHost& ElementHost::set(const std::string& name, const base::Property& value,
                              uint32 restoreVersion)
{
    model_->setProperty(index(name), value, restoreVersion);
    return *this;
}

base::Property ElementHost::get(const std::string& name) const
{
    return model_->getProperty(index(name));
}

void ElementHost::initialize()
{
    model_->initialize(dim_, &zone_);
}

void ElementHost::setStress(const SymTensor& s)
{
    for (SubZone& z : subs_)
        z.stress = s;
}

void ElementHost::setStress(unsigned sub, const SymTensor& s)
{
    subs_.at(sub).stress = s;
}

// Takes the sub-zones as an argument so that solveHeld can average a trial set with the real
// zone's volumes. Stresses 2 and 6 with volumes 1 and 3 give (2 + 18) / 4 = 5. A sub-zone without
// a volume entry counts as 1, and a total volume of 0 returns the plain sum instead of dividing.
SymTensor ElementHost::average(const std::vector<SubZone>& subs) const
{
    SymTensor sum;
    double volume = 0.0;
    for (std::size_t i = 0; i < subs.size(); ++i) {
        const double v = i < zone_.subZoneVolumes.size() ? zone_.subZoneVolumes[i] : 1.0;
        sum += subs[i].stress * v;
        volume += v;
    }
    return volume > 0.0 ? sum / volume : sum;
}

SymTensor ElementHost::averageStress() const
{
    return average(subs_);
}

void ElementHost::setState(std::uint64_t bits)
{
    for (SubZone& z : subs_)
        z.state = bits;
}

std::uint64_t ElementHost::zoneState() const
{
    std::uint64_t bits = 0;
    for (const SubZone& z : subs_)
        bits |= z.state;
    return bits;
}

bool ElementHost::has(const std::string& bit, unsigned sub) const
{
    const std::vector<std::string> names = splitNames(model_->getStates());
    const auto it = std::find(names.begin(), names.end(), bit);
    // An empty or single-blank entry in the state list names no bit, so it is refused even when it
    // is found there.
    if (bit.empty() || bit == " " || it == names.end())
        throw std::invalid_argument("Model \"" + model_->getName() + "\" has no state \"" + bit +
                                    "\".");
    const auto n = static_cast<unsigned>(it - names.begin());
    // The position in the list is the bit number. The test against 64 comes first because shifting
    // a 64-bit value by 64 or more is undefined.
    return n < 64 && (state(sub) >> n & 1u) != 0;
}

std::string ElementHost::stateText(unsigned sub) const
{
    const std::vector<std::string> names = splitNames(model_->getStates());
    std::string text;
    for (unsigned n = 0; n < 64; ++n) {
        if ((state(sub) >> n & 1u) == 0)
            continue;
        if (!text.empty())
            text += ",";
        // A set bit beyond the end of the list still shows up, as "bit 7" for example.
        text += n < names.size() ? names[n] : "bit " + std::to_string(n);
    }
    return text;
}

// Loads each sub-zone into the shared record, runs the model and stores the results back. Model,
// record and sub-zones are all arguments, so the real step and the trial steps of solveHeld go
// through the same code.
void ElementHost::stepWith(ConstitutiveModel& m, HostState& z, std::vector<SubZone>& subs,
                           const SymTensor& dE) const
{
    for (std::size_t i = 0; i < subs.size(); ++i) {
        SubZone& s = subs[i];
        z.sub_zone_ = static_cast<std::uint32_t>(i);
        // Increment, stress and state are set anew for each sub-zone, so what one run leaves in
        // these fields does not reach the next.
        z.stnE_ = dE;
        z.stnS_ = s.stress;
        z.state_ = s.state;
        z.viscous_ = false;
        z.modulus_changed_ = false;
        m.run(dim_, &z);
        s.stress = z.stnS_;
        s.state = z.state_;
        s.viscous = z.viscous_;
        s.modulusChanged = z.modulus_changed_;
    }
}

void ElementHost::step(const SymTensor& dE)
{
    stepWith(*model_, zone_, subs_, dE);
    // Only real steps add to the strain; trial steps call stepWith directly and leave it alone.
    strain_ += dE;
}

void ElementHost::steps(const SymTensor& dE, unsigned count)
{
    for (unsigned i = 0; i < count; ++i)
        step(dE);
}

// Newton iteration on the held strain components only; the others keep the values passed in dE.
// With held = C22 | C33 = 6 the list of held components is {1, 2} and n is 2, so a 2 by 2 system
// is solved.
SymTensor ElementHost::solveHeld(const PathStep& row, SymTensor dE)
{
    unsigned held[6];
    unsigned n = 0;
    for (unsigned k = 0; k < 6; ++k) {
        if (row.held >> k & 1u)
            held[n++] = k;
    }
    // The twin is made once and reused, since every trial overwrites its values through copy.
    if (!twin_)
        twin_ = model_->clone();

    // The held stresses after a trial step with increment e, less their targets.
    const auto residual = [&](const SymTensor& e, double r[6]) {
        // Every trial has to start from the model's present state. Without fresh copies of model,
        // record and sub-zones, the changes of one trial would add up with the next, and the
        // differences below would no longer compare like with like.
        twin_->copy(model_);
        HostState z = zone_;
        std::vector<SubZone> subs = subs_;
        stepWith(*twin_, z, subs, e);
        const SymTensor s = average(subs);
        for (unsigned i = 0; i < n; ++i)
            r[i] = comp(s, held[i]) - comp(row.target, held[i]);
        return s.maxAbs();
    };

    constexpr int maxIterations = 30;
    for (int iteration = 0; iteration < maxIterations; ++iteration) {
        double r[6];
        // The call to residual also fills r, which the loop below reads. The floor of 1.0 keeps
        // the tolerance above zero at zero stress; at a stress level of 1e6 the tolerance is 1e-6.
        const double scale = std::max({1.0, residual(dE, r), row.target.maxAbs()});
        double worst = 0.0;
        for (unsigned i = 0; i < n; ++i)
            worst = std::max(worst, std::abs(r[i]));
        // Relative to the stress level: a few hundred ulps of the stresses involved.
        if (worst <= 1e-12 * scale)
            return dE;

        // Forward differences, each with a step well above rounding but small against the
        // increment, so that a plastic step stays on its branch.
        double jac[6][6];
        for (unsigned j = 0; j < n; ++j) {
            SymTensor probe = dE;
            // An increment of 1e-3 gives a probe of 1e-9; below 1e-4 the floor of 1e-10 takes
            // over, so h is never zero.
            const double h = std::max(1e-10, 1e-6 * std::abs(comp(dE, held[j])));
            comp(probe, held[j]) += h;
            double rp[6];
            residual(probe, rp);
            for (unsigned i = 0; i < n; ++i)
                jac[i][j] = (rp[i] - r[i]) / h;
        }
        // solve overwrites r with the correction that is subtracted from the held increments
        // below, and it destroys jac, which is rebuilt in each iteration.
        if (!solve(jac, r, n))
            throw std::runtime_error("Held stresses cannot be controlled: the model does not "
                                     "respond to the held strain components.");
        for (unsigned i = 0; i < n; ++i)
            comp(dE, held[i]) -= r[i];
    }
    throw std::runtime_error("Held stresses not met within 30 iterations.");
}

// The held components are solved on a copy of the model; the model's own step must give the
// same stresses, or the copy misses part of the model's state and the path is not the one the
// test asked for.
void ElementHost::checkHeld(const PathStep& row) const
{
    static const char* const names[] = {"11", "22", "33", "12", "13", "23"};
    const SymTensor s = averageStress();
    // The same scale as in solveHeld, taken from the stresses after the model's own step.
    const double scale = std::max({1.0, s.maxAbs(), row.target.maxAbs()});
    for (unsigned k = 0; k < 6; ++k) {
        if (!(row.held >> k & 1u))
            continue;
        const double got = comp(s, k);
        const double want = comp(row.target, k);
        // The solver met the targets on the copy to 1e-12 of the stress level; the same step on
        // the model repeats that arithmetic.
        if (std::abs(got - want) <= 1e-10 * scale)
            continue;
        std::ostringstream text;
        text.precision(17);
        text << "Held stress " << names[k] << " is " << got << " after the model's step, not "
             << want << " (off by " << got - want << "): the copy of model \""
             << model_->getName() << "\" on which the step was solved behaves differently.";
        throw std::runtime_error(text.str());
    }
}

// Model state, stresses and strain carry on from step to step and from row to row, and also from
// one call to the next.
std::vector<PathRecord> ElementHost::run(std::span<const PathStep> path)
{
    std::vector<PathRecord> records;
    for (const PathStep& row : path) {
        SymTensor guess = row.dE;
        for (unsigned c = 0; c < row.cycles; ++c) {
            if (row.held) {
                // Start from the held increments of the previous step of the row.
                SymTensor start = row.dE;
                for (unsigned k = 0; k < 6; ++k) {
                    // The first step of a row has no earlier solution and starts from 0, so values
                    // given in row.dE for held components have no effect.
                    if (row.held >> k & 1u)
                        comp(start, k) = c == 0 ? 0.0 : comp(guess, k);
                }
                // Solving leaves the model untouched; the step then advances it once with the
                // solved increment, and the check needs the stresses of that step.
                guess = solveHeld(row, start);
                step(guess);
                checkHeld(row);
            } else {
                step(row.dE);
            }
            records.push_back({strain_, averageStress(), zoneState()});
        }
    }
    return records;
}

// The record holds what the model itself writes. Sub-zone stresses, state bits and accumulated
// strain belong to the host and are neither saved here nor changed by restore.
std::string ElementHost::save() const
{
    std::ostringstream out(std::ios::binary);
    model_->save(out);
    return out.str();
}

void ElementHost::restore(const std::string& bytes, uint32 version)
{
    std::istringstream in(bytes, std::ios::binary);
    model_->restore(in, version);
}

} // namespace models::test
