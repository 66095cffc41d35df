// "mohr-coulomb-tension": the Mohr-Coulomb law with up to three tension cracks per zone. A
// crack forms at the end of a step in which more than 95% of the zone's volume failed in
// tension along one direction (the sub-zones vote for candidate directions); it keeps its
// normal and an accumulated plastic tensile strain for good. An open crack (tensile normal
// stress, or strain above 0) carries no shear, and its principal direction has strength 0;
// compression drives its strain back to 0, after which it is closed.
//
// Tension positive; principal values p1 <= p2 <= p3, strengths T_i (t, or 0 across an open
// crack), ft_i = T_i - p_i. M is the principal elastic matrix (e1 diagonal, e2 elsewhere) and
// g = (1, 0, -N_psi) the shear flow: a tension multiplier l_i moves p by -l_i M e_i, a shear
// multiplier ls by +ls M g. With fs = p1 - N_phi p3 + 2 c sqrt(N_phi), shear fails for fs < 0.
//
// Zone scratch in the state: working_ 0-8 candidate directions, 9-11 crack sums (multiplier
// times volume), 12-14 candidate sums, 15-17 candidate volumes; iworking_ 0 candidates in
// use, 1-3 their vote counts.
#pragma once

#include "models/mohr/modelmohr.h"

#include "base/src/vect.h"

namespace models {

class ModelMohrT : public ModelMohr {
public:
    static constexpr uint32 maxCracks_ = 3;

    explicit ModelMohrT(unsigned short option = 0);
    ModelMohrT(const ModelMohrT& other) noexcept;
    ModelMohrT& operator=(const ModelMohrT& other);

    std::string getName() const override { return "mohr-coulomb-tension"; }
    std::string getFullName() const override { return "Mohr-Coulomb with Tension Crack"; }
    std::string getProperties() const override
    {
        return "bulk,shear,young,poisson,cohesion,friction,dilation,tension,"
               "strain-tension-plastic-1,strain-tension-plastic-2,strain-tension-plastic-3,"
               "number-cracks,normal-1,normal-2,normal-3";
    }
    base::Property getProperty(uint32 index) const override;
    // "number-cracks" outside 0 to 3 throws std::runtime_error and changes nothing.
    void setProperty(uint32 index, const base::Property& p, uint32 restoreVersion) override;
    bool isPropertyReadOnly(uint32 index) const override { return index >= 9 && index <= 15; }
    ConstitutiveModel* clone() const override { return new ModelMohrT(0); }
    void copy(const ConstitutiveModel* source) override;
    void run(uint32 dim, State* state) override;
    bool supportsPropertyScaling() const override { return false; }
    bool supportsPlaneStress() const override { return false; }
    bool supportsUniaxial() const override { return false; }
    void addToStorage(ModelVector* vector, int index) override;

private:
    // The scratch of one zone's step, read from and written back to the state.
    struct Scratch {
        DVect3 cand[3];
        double crackSum[3];
        double candSum[3];
        double candVol[3];
        int count;
        int votes[3];
    };
    void vote(Scratch& w, const DVect3& u, double l, double dv) const;
    void zoneUpdate(Scratch& w, State* state);

    DVect3 tHP_;
    DVect3 dn_[3];
    uint32 nCracks_ = 0;
};

} // namespace models
