// The Mohr-Coulomb law with tension cracks: open cracks, the matching of cracks to principal
// directions, the tension, corner and shear returns, the votes for new cracks and the zone
// update that forms them.
#include "models/mohrt/modelmohrt.h"

#include "models/src/modelutil.h"
#include "models/src/state.h"

#include "base/src/axes.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace models {

namespace {

// Maps 0, 1 and 2 to x, y and z. An index above 2 also gives z, so callers keep it below 3.
double& at(DVect3& v, unsigned i)
{
    return i == 0 ? v.rx() : i == 1 ? v.ry() : v.rz();
}

double at(const DVect3& v, unsigned i)
{
    return i == 0 ? v.x() : i == 1 ? v.y() : v.z();
}

} // namespace

ModelMohrT::ModelMohrT(unsigned short option) : ModelMohr(option) {}

ModelMohrT::ModelMohrT(const ModelMohrT& other) noexcept : ModelMohr(0)
{
    // During construction this call reaches the copy of this class, which also fills the crack
    // fields.
    copy(&other);
}

ModelMohrT& ModelMohrT::operator=(const ModelMohrT& other)
{
    copy(&other);
    return *this;
}

base::Property ModelMohrT::getProperty(uint32 index) const
{
    // Indices 0 to 8 belong to the parent law. Above them come strains 9 to 11, the count at 12
    // and normals 13 to 15, so index 14 reads dn_[1]. Other indices give 0.0.
    if (index <= 8)
        return ModelMohr::getProperty(index);
    switch (index) {
    case 9:
    case 10:
    case 11:
        return at(tHP_, index - 9);
    case 12:
        return static_cast<long long>(nCracks_);
    case 13:
    case 14:
    case 15:
        return dn_[index - 13];
    default:
        return 0.0;
    }
}

void ModelMohrT::setProperty(uint32 index, const base::Property& p, uint32 restoreVersion)
{
    if (index <= 8) {
        ModelMohr::setProperty(index, p, restoreVersion);
        return;
    }
    if (index == 12) {
        // A step reads only the three crack slots, so a larger count is refused.
        const long long n = p.to<long long>();
        // The test is made on the signed value and before anything is stored. After the cast to
        // uint32 a -1 would be a huge count.
        if (n < 0 || n > static_cast<long long>(maxCracks_))
            throw std::runtime_error("number-cracks must be between 0 and 3.");
        ConstitutiveModel::setProperty(index, p, restoreVersion);
        nCracks_ = static_cast<uint32>(n);
        return;
    }
    ConstitutiveModel::setProperty(index, p, restoreVersion);
    if (index >= 9 && index <= 11)
        at(tHP_, index - 9) = p.to<double>();
    else if (index >= 13 && index <= 15)
        dn_[index - 13] = p.to<DVect3>();
}

void ModelMohrT::copy(const ConstitutiveModel* source)
{
    requireSource(source);
    // The cast comes before any assignment, so a source of another class throws while this object
    // is still unchanged.
    const ModelMohrT* m = castSource<ModelMohrT>(source);
    ModelMohr::copy(source);
    for (unsigned i = 0; i < maxCracks_; ++i)
        dn_[i] = m->dn_[i];
    tHP_ = m->tHP_;
    nCracks_ = m->nCracks_;
}

// Handles one sub-zone of a zone's step. Sub-zone 0 must come first, since it clears the scratch,
// and the last must come last, since it updates the cracks. In between, the cracks stay fixed, so
// each sub-zone of the step sees the same normals and strains.
void ModelMohrT::run(uint32 dim, State* state)
{
    ConstitutiveModel::run(dim, state);
    if (state->modulus_reduction_factor_ > 0.0)
        moduliReduction(state->modulus_reduction_factor_, nullptr);
    // Must precede the returns below, which set the flags of this step.
    state->state_ = nowToPast(state->state_);

    double* ws = state->working_;
    int* iws = state->iworking_;
    if (state->sub_zone_ == 0) {
        std::fill(ws, ws + 18, 0.0);
        std::fill(iws, iws + 4, 0);
    }
    Scratch w;
    for (unsigned k = 0; k < 3; ++k) {
        w.cand[k] = DVect3(ws[3 * k], ws[3 * k + 1], ws[3 * k + 2]);
        w.crackSum[k] = ws[9 + k];
        w.candSum[k] = ws[12 + k];
        w.candVol[k] = ws[15 + k];
        w.votes[k] = iws[1 + k];
    }
    // The count indexes the three candidate slots, so it is held to 0 to 3 whatever the state
    // contains.
    w.count = std::clamp(iws[0], 0, 3);

    const double dv = state->getSubZoneVolume();
    ModelElastic::elasticTrial(state);
    state->viscous_ = true;
    // A model that cannot fail leaves here with its elastic stress, casting no vote and skipping
    // the zone update.
    if (!canFail())
        return;

    // Open cracks carry no shear.
    const uint32 cracks = std::min(nCracks_, maxCracks_);
    bool open[3] = {false, false, false};
    double sn[3] = {0.0, 0.0, 0.0};
    unsigned openCount = 0;
    bool plastic = false;
    SymTensor& s = state->stnS_;
    for (uint32 j = 0; j < cracks; ++j) {
        const Axes3D ax = Axes3D::make(dn_[j], true, 0.0);
        const DVect3& b = ax.e3();
        const DVect3 t = s * b;
        const double n = dot(t, b);
        // A crack under compression still counts as open while it has strain left. With no strain
        // and no tension it is closed and keeps its shear.
        if (!(n > 0.0 || at(tHP_, j) > 0.0))
            continue;
        open[j] = true;
        ++openCount;
        sn[j] = n;
        // Removes the shear traction on the crack plane and leaves the normal stress. Cracks are
        // treated in turn, each on the stress left by the one before.
        s -= dot(t, ax.e1()) * dyad(ax.e1(), b) + dot(t, ax.e2()) * dyad(ax.e2(), b);
        plastic = true;
    }

    // Without an open crack, invariant bounds that put the stress inside the shear and
    // tension surfaces spare the decomposition: no direction fails and nothing votes.
    if (openCount > 0 || !surelyElastic(s)) {
        SymTensorInfo info;
        DVect3 p = s.getEigenInfo(&info);
        const Axes3D& axes = info.getAxes();
        const DVect3 u[3] = {axes.e1(), axes.e2(), axes.e3()};

        // Strengths, and the crack of each principal direction.
        double T[3] = {tension_, tension_, tension_};
        int crackOf[3] = {-1, -1, -1};
        if (openCount > 0) {
            for (uint32 j = 0; j < cracks; ++j) {
                if (!open[j])
                    continue;
                unsigned i = 2;
                // The absolute value ignores the sign of the normal. The tolerance of 1e-5 on the
                // cosine accepts about 0.26 degrees.
                if (1.0 - std::abs(dot(u[0], dn_[j])) < 1e-5)
                    i = 0;
                else if (1.0 - std::abs(dot(u[1], dn_[j])) < 1e-5)
                    i = 1;
                T[i] = 0.0;
                crackOf[i] = static_cast<int>(j);
            }
            // Counts directions, not cracks: two cracks that landed on the same direction count
            // once, which reveals the clash.
            unsigned matched = 0;
            for (int c : crackOf)
                matched += c >= 0 ? 1u : 0u;
            if (matched < openCount) {
                // Cracks that share a direction: matched by their normal stress instead.
                bool taken[3] = {false, false, false};
                for (uint32 j = 0; j < cracks; ++j) {
                    if (!open[j])
                        continue;
                    for (unsigned i = 0; i < 3; ++i) {
                        // Each direction is taken once, so two cracks with equal normal stress
                        // still get different directions.
                        if (!taken[i] && std::abs(sn[j] - at(p, i)) < 1e-6) {
                            taken[i] = true;
                            T[i] = 0.0;
                            crackOf[i] = static_cast<int>(j);
                            break;
                        }
                    }
                }
            }
        }

        const double E1 = e1_, E2 = e2_;
        // M times the shear flow g. With nps_ = 1 it is (E1 - E2, 0, E2 - E1): shear then leaves
        // p2 and the sum of the three values unchanged.
        const DVect3 Mg(E1 - nps_ * E2, E2 - nps_ * E2, E2 - nps_ * E1);
        bool fail[3];
        // A cracked direction is returned to 0 even from compression, with a negative multiplier.
        // For a strain step of -d across the crack, p = -E1 d gives l = -d, and the crack's strain
        // drops by d.
        for (unsigned i = 0; i < 3; ++i)
            fail[i] = crackOf[i] >= 0 || T[i] - at(p, i) < 0.0;
        double l[3] = {0.0, 0.0, 0.0};

        // Tension return on the set S: p_i -> T_i for i in S, the others by -E2 sum(l). M on S
        // is (E1 - E2) I + E2 J, whose inverse is (I - E2 / (E1 - E2 + |S| E2) J) / (E1 - E2).
        const auto tensionReturn = [&](const bool inS[3]) {
            double r[3] = {0.0, 0.0, 0.0};
            double sum = 0.0;
            unsigned size = 0;
            for (unsigned i = 0; i < 3; ++i) {
                if (inS[i]) {
                    r[i] = at(p, i) - T[i];
                    sum += r[i];
                    ++size;
                }
            }
            const double a = E1 - E2;
            // For one failing direction a + E2 is E1 and l reduces to r / E1. With E2 = 0.4 E1, k
            // = 0.4 and a = 0.6 E1, so (r - 0.4 r) / (0.6 E1) = r / E1.
            const double k = E2 / (a + size * E2);
            double total = 0.0;
            for (unsigned i = 0; i < 3; ++i) {
                if (inS[i]) {
                    l[i] = (r[i] - k * sum) / a;
                    total += l[i];
                }
            }
            for (unsigned i = 0; i < 3; ++i)
                at(p, i) = inS[i] ? T[i] : at(p, i) - E2 * total;
        };

        uint64& bitsNow = state->state_;
        if (fail[0]) {
            bitsNow |= bits::tensionNow;
            // Returns whichever directions fail. Without cracks, p1 above the strength means all
            // three do, but a crack across the first direction can put it here alone.
            tensionReturn(fail);
            plastic = true;
        } else if (fail[1]) {
            bitsNow |= bits::tensionNow;
            // Kept because the corner solution below starts from the trial values, not from those
            // the tension return leaves in p.
            const DVect3 trial = p;
            const bool inS[3] = {false, true, fail[2]};
            tensionReturn(inS);
            const double fs = p.x() - nph_ * p.z() + csn_;
            if (fs < 0.0) {
                bitsNow |= bits::shearNow;
                if (!fail[2]) {
                    // l2 and ls from the trial: p2 at T2 and the shear condition met.
                    const double a11 = -E1, a12 = Mg.y(), r1 = T[1] - trial.y();
                    const double a21 = -E2 + nph_ * E2, a22 = Mg.x() - nph_ * Mg.z();
                    const double r2 = -(trial.x() - nph_ * trial.z() + csn_);
                    // Cramer's rule for two unknowns, the tension and the shear multiplier, with
                    // both conditions met at once.
                    const double det = a11 * a22 - a12 * a21;
                    const double l2 = (r1 * a22 - a12 * r2) / det;
                    const double ls = (a11 * r2 - a21 * r1) / det;
                    // Replaces the multiplier of the tension return, so the crack or vote below
                    // receives the one of the corner.
                    l[1] = l2;
                    p = DVect3(trial.x() - l2 * E2 + ls * Mg.x(), trial.y() - l2 * E1 + ls * Mg.y(),
                               trial.z() - l2 * E2 + ls * Mg.z());
                } else {
                    // p2, p3 stay at T2, T3; l2 and l3 grow by b and only p1 moves.
                    const double q = (2.0 * E2 - nps_ * (E1 + E2)) / (2.0 * (E1 + E2));
                    const double ls = -fs / ((E1 - nps_ * E2) - 2.0 * E2 * q);
                    const double b = ls * q;
                    l[1] += b;
                    l[2] += b;
                    p.rx() += -2.0 * E2 * b + ls * (E1 - nps_ * E2);
                }
            }
            plastic = true;
        } else if (fail[2]) {
            bitsNow |= bits::tensionNow;
            const DVect3 trial = p;
            const bool inS[3] = {false, false, true};
            tensionReturn(inS);
            // Shear is tested after the tension return, which lowers p1 too. For a trial of (-5,
            // 0, 2) MPa with T = 1 MPa, nph_ = 3, csn_ = 3.46 MPa and E2 = 0.4 E1, p1 becomes -5.4
            // and fs = -5.4 - 3 + 3.46 = -4.94, so the corner is solved and p1 ends at -0.46.
            const double fs = p.x() - nph_ * T[2] + csn_;
            if (fs < 0.0) {
                bitsNow |= bits::shearNow;
                // l3 and ls from the trial: p3 at T3 and the shear condition met.
                const double a11 = -E1, a12 = Mg.z(), r1 = T[2] - trial.z();
                const double a21 = -E2, a22 = Mg.x();
                const double r2 = -(trial.x() - nph_ * T[2] + csn_);
                const double det = a11 * a22 - a12 * a21;
                const double l3 = (r1 * a22 - a12 * r2) / det;
                const double ls = (a11 * r2 - a21 * r1) / det;
                l[2] = l3;
                p = DVect3(trial.x() - l3 * E2 + ls * Mg.x(), trial.y() - l3 * E2 + ls * Mg.y(),
                           trial.z() - l3 * E1 + ls * Mg.z());
            }
            plastic = true;
        } else {
            // No direction fails in tension here, so the loop over multipliers below adds nothing.
            const double fs = p.x() - nph_ * p.z() + csn_;
            if (fs < 0.0) {
                bitsNow |= bits::shearNow;
                p.rx() -= fs * sc1_;
                p.ry() -= fs * sc2_;
                p.rz() -= fs * sc3_;
                plastic = true;
            }
        }

        // Multipliers of the failing directions: to their crack, or a vote for a new one.
        for (unsigned i = 0; i < 3; ++i) {
            if (!fail[i])
                continue;
            // Multipliers are weighted by volume so that the zone update can average them over the
            // zone.
            if (crackOf[i] >= 0)
                w.crackSum[crackOf[i]] += l[i] * dv;
            else
                vote(w, u[i], l[i], dv);
        }

        if (plastic) {
            // The principal axes do not turn during a return, so the new values are put back on
            // the trial axes. An elastic sub-zone keeps its stress untouched.
            s = info.resolve(p);
            state->viscous_ = false;
        }
    }
    // Outside the failure branch on purpose: an elastic last sub-zone must still close the vote of
    // the others. It runs before the write-back, so the state receives the candidates as made
    // orthogonal.
    if (state->sub_zone_ + 1 == state->total_sub_zones_)
        zoneUpdate(w, state);

    for (unsigned k = 0; k < 3; ++k) {
        ws[3 * k] = w.cand[k].x();
        ws[3 * k + 1] = w.cand[k].y();
        ws[3 * k + 2] = w.cand[k].z();
        ws[9 + k] = w.crackSum[k];
        ws[12 + k] = w.candSum[k];
        ws[15 + k] = w.candVol[k];
        iws[1 + k] = w.votes[k];
    }
    iws[0] = w.count;
}

// Adds one failing direction to the candidates, after limiting it to what the existing cracks
// leave free: anything with none, the part normal to the first crack with one, their common normal
// with two. With three there is no vote.
void ModelMohrT::vote(Scratch& w, const DVect3& u, double l, double dv) const
{
    DVect3 v;
    if (nCracks_ == 0)
        v = u;
    else if (nCracks_ == 1)
        v = u - dn_[0] * dot(u, dn_[0]);
    else if (nCracks_ == 2)
        v = cross(dn_[0], dn_[1]);
    else
        return;
    int k = -1;
    for (int c = 0; c < w.count; ++c) {
        // For unit vectors this merges directions less than 60 degrees apart, and the first match
        // wins. At 50 degrees the cosine is 0.64 and the votes merge; at 70 it is 0.34 and they
        // stay apart.
        if (std::abs(dot(w.cand[c], v)) > 0.5) {
            k = c;
            break;
        }
    }
    if (k < 0) {
        // Cracks and candidates together never exceed three. Once the slots are used up, the vote
        // goes to the candidate nearest in direction.
        if (nCracks_ + static_cast<uint32>(w.count) < maxCracks_) {
            k = w.count++;
            w.cand[k] = DVect3(0.0, 0.0, 0.0);
            w.votes[k] = 0;
            w.candVol[k] = 0.0;
            w.candSum[k] = 0.0;
        } else {
            double best = -1.0;
            for (int c = 0; c < w.count; ++c) {
                const double d = std::abs(dot(w.cand[c], v));
                if (d > best) {
                    best = d;
                    k = c;
                }
            }
            // Reached with NaN products, which never beat best; k would otherwise index slot -1.
            if (k < 0)
                return;
        }
    }
    // v and -v name the same crack plane, and averaging opposite signs would cancel them.
    if (dot(w.cand[k], v) < 0.0)
        v = -v;
    const double c = w.votes[k];
    // A running mean by number of votes, not by volume, scaled back to unit length. (1, 0) and a
    // vote at 50 degrees average to (0.82, 0.38), which becomes the bisector at 25 degrees.
    DVect3 a = (w.cand[k] * c + v) / (c + 1.0);
    const double len = a.mag();
    if (len > 0.0)
        a = a / len;
    w.cand[k] = a;
    w.votes[k] += 1;
    w.candVol[k] += dv;
    w.candSum[k] += l * dv;
}

// Makes the candidates orthogonal, updates the strain of the existing cracks and then turns
// candidates with enough volume into cracks.
void ModelMohrT::zoneUpdate(Scratch& w, State* state)
{
    if (w.count >= 2) {
        int order[3] = {0, 1, 2};
        // The candidate with the largest volume keeps its direction and the others adapt to it.
        // Equal volumes keep the order in which they were opened.
        std::stable_sort(order, order + w.count,
                         [&](int a, int b) { return w.candVol[a] > w.candVol[b]; });
        DVect3& first = w.cand[order[0]];
        DVect3& second = w.cand[order[1]];
        if (w.count == 2) {
            second -= first * dot(first, second);
        } else {
            DVect3& third = w.cand[order[2]];
            // The third becomes the normal of the first two, and the second is then rebuilt from
            // the other two, so all three end up mutually orthogonal. Volumes and sums stay with
            // their slots.
            third = cross(first, second);
            second = cross(third, first);
        }
    }
    const double f = zoneAverageFactor(*state);
    const uint32 cracks = std::min(nCracks_, maxCracks_);
    // Runs before new cracks are added. The floor at 0 closes a crack: a strain of 0.5 d with a
    // change of -d ends at 0, not at -0.5 d.
    for (uint32 k = 0; k < cracks; ++k)
        at(tHP_, k) = std::max(at(tHP_, k) + f * w.crackSum[k], 0.0);
    for (int k = 0; k < w.count; ++k) {
        // f times the volume is the share of the zone that voted, and exactly 0.95 is not enough.
        // Written as a negation, the test also rejects NaN. The crack count is read afresh for
        // each candidate because this loop raises it.
        if (!(f * w.candVol[k] > 0.95) || nCracks_ > 2)
            continue;
        const uint32 c = nCracks_;
        const double len = w.cand[k].mag();
        if (len > 0.0)
            dn_[c] = w.cand[k] / len;
        // Assigned, not added: the new crack starts with the averaged multiplier of the votes that
        // formed it.
        at(tHP_, c) = f * w.candSum[k];
        ++nCracks_;
    }
}

void ModelMohrT::addToStorage(ModelVector* vector, int index)
{
    vector->addToStorage(*this, index);
}

} // namespace models
