// kelvor::IModelList: the engine's list of constitutive-model prototypes as other components
// see it: the models in registration order, found by keyword, and new model objects.
#pragma once

#include <cstdint>
#include <string>

namespace models {
class ConstitutiveModel;
}

namespace kelvor {

class IModelList {
public:
    // The number of registered models.
    virtual std::uint64_t getNumModels() const = 0;
    // The prototype at index (registration order); index must be below getNumModels().
    virtual const models::ConstitutiveModel& getModel(std::uint64_t index) const = 0;
    // The prototype whose keyword matches name (ASCII case ignored), or null.
    virtual const models::ConstitutiveModel* findModel(const std::string& name) const = 0;
    // A new default object of the model named name, for the caller to end with destroy(); null
    // when no model has that keyword.
    virtual models::ConstitutiveModel* createModel(const std::string& name) const = 0;

protected:
    ~IModelList() = default;
};

} // namespace kelvor
