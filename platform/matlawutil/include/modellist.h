// ModelList: the owner of the constitutive-model prototypes, one per model class, kept in
// registration order in one prototype vector. The kernel creates the list at start-up, sets
// ModelList::global_ and registers every model inside one StopUsingBlockMemory scope.
#pragma once

#include "matlawutil/include/imodellist.h"

#include "models/src/constitutivemodel.h"

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

namespace kelvorxd {

class ModelListBase {
public:
    // Marks the registration of prototypes, which live as long as the list. Model objects
    // here always come from the general allocator, so the scope has nothing to switch; it is
    // kept so that start-up reads as the registration contract gives it.
    class StopUsingBlockMemory {
    public:
        StopUsingBlockMemory() noexcept {}
        ~StopUsingBlockMemory() {}
        StopUsingBlockMemory(const StopUsingBlockMemory&) = delete;
        StopUsingBlockMemory& operator=(const StopUsingBlockMemory&) = delete;
    };

protected:
    ~ModelListBase() = default;
};

class ModelList : public ModelListBase, public kelvor::IModelList {
public:
    // Where the kernel keeps its list; cleared when that list is destroyed.
    static ModelList* global_;

    ModelList() = default;
    ModelList(const ModelList&) = delete;
    ModelList& operator=(const ModelList&) = delete;
    ~ModelList();

    // Takes ownership of model (made with new) and keeps a copy of it in the prototype vector:
    // appended, or replacing the prototype with the same keyword in its place. version, file
    // and plugin describe where the model comes from (0, empty and false for the built-in
    // ones). The object itself is destroyed, also when the copy fails. Throws
    // std::invalid_argument for a null model.
    void registerModel(models::ConstitutiveModel* model, std::uint32_t version,
                       const QString& file, bool plugin);

    std::uint64_t getNumModels() const override { return prototypes_.size(); }
    const models::ConstitutiveModel& getModel(std::uint64_t index) const override;
    const models::ConstitutiveModel* findModel(const std::string& name) const override;
    models::ConstitutiveModel* createModel(const std::string& name) const override;

    // Where the model at index came from.
    std::uint32_t getVersion(std::uint64_t index) const { return origins_.at(index).version; }
    const QString& getFile(std::uint64_t index) const { return origins_.at(index).file; }
    bool isPlugin(std::uint64_t index) const { return origins_.at(index).plugin; }
    // The keywords in registration order.
    std::vector<std::string> getNames() const;

private:
    struct Origin {
        std::uint32_t version = 0;
        QString file;
        bool plugin = false;
    };
    // The index of the model with this keyword, or -1.
    int indexOf(const std::string& name) const;

    models::ModelVector prototypes_;
    std::vector<Origin> origins_;
};

} // namespace kelvorxd
