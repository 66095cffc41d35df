// "orthotropic": linear elasticity with nine independent constants along three orthogonal
// material directions; direction 3 is the weak-plane normal, and "rotation" turns directions
// 1 and 2 about it (degrees) before the dip and dip-direction rotations. The step is the
// anisotropic model's.
//
// Properties "young-1", "young-2", "young-3", "poisson-12", "poisson-13", "poisson-23",
// "shear-12", "shear-13", "shear-23", the weak-plane list, "rotation". The local compliance
// has S12 = -v12 / E2, S13 = -v13 / E3, S23 = -v23 / E3. Built in three dimensions only.
#pragma once

#include "models/anisotropic/modelanisotropic.h"

namespace models {

class ModelOrthotropic : public ModelAnisotropic {
public:
    explicit ModelOrthotropic(unsigned short option = 0);
    ModelOrthotropic(const ModelOrthotropic& other) noexcept;
    ModelOrthotropic& operator=(const ModelOrthotropic& other);

    std::string getName() const override { return "orthotropic"; }
    std::string getFullName() const override { return "Orthotropic Elastic"; }
    // The list ends with a comma, so that index 18 names nothing.
    std::string getProperties() const override
    {
        return "young-1,young-2,young-3,poisson-12,poisson-13,poisson-23,shear-12,shear-13,"
               "shear-23,dip,dip-direction,normal-x,normal-y,normal-z,normal,angle,rotation,";
    }
    base::Property getProperty(uint32 index) const override;
    void setProperty(uint32 index, const base::Property& p, uint32 restoreVersion) override;
    ConstitutiveModel* clone() const override { return new ModelOrthotropic(0); }
    // max(G12, G13, G23).
    double getShearModulus() const override;
    // max(E1, E2, E3) / (3 (1 - 2 max(v12, v13, v23))).
    double getBulkModulus() const override;
    void copy(const ConstitutiveModel* source) override;
    // Checks the nine constants (0.5 accepted, -1 refused) and builds the stiffness;
    // std::runtime_error for bad values and for a compliance that cannot be inverted.
    void initialize(uint32 dim, State* state) override;
    void addToStorage(ModelVector* vector, int index) override;

protected:
    double Rot_ = 0.0;
    double E2_ = 0.0;
    double Nu23_ = 0.0;
    double G12_ = 0.0;
    double G23_ = 0.0;
};

} // namespace models
