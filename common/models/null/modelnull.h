// "null": the empty material. No properties, no state bits, no stress response: a step leaves
// the whole record untouched.
#pragma once

#include "models/src/constitutivemodel.h"

namespace models {

class ModelNull : public ConstitutiveModel {
public:
    explicit ModelNull(unsigned short option = 0) : ConstitutiveModel(option) {}
    // There is nothing to copy: a default object.
    ModelNull(const ModelNull&) noexcept : ConstitutiveModel(0) {}
    ModelNull& operator=(const ModelNull& other) = default;

    std::string getName() const override { return "null"; }
    std::string getFullName() const override { return "Null"; }
    bool isNull() const override { return true; }
    uint32 getMinorVersion() const override { return minorVersion; }
    std::string getProperties() const override { return ""; }
    std::string getStates() const override { return ""; }
    // Int 0 for every index.
    base::Property getProperty(uint32) const override { return 0LL; }
    // Ignored; the marker is not reset either.
    void setProperty(uint32, const base::Property&, uint32) override {}
    ConstitutiveModel* clone() const override { return new ModelNull(0); }
    double getConfinedModulus() const override { return 0.0; }
    double getShearModulus() const override { return 0.0; }
    double getBulkModulus() const override { return 0.0; }
    // Copies the base part only; any source is accepted.
    void copy(const ConstitutiveModel* source) override { ConstitutiveModel::copy(source); }
    void initialize(uint32, State*) override {}
    void run(uint32, State*) override {}
    void addToStorage(ModelVector* vector, int index) override;
};

} // namespace models
