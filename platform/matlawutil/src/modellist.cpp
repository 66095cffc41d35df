// The list of constitutive-model prototypes.
#include "matlawutil/include/modellist.h"

#include <memory>
#include <stdexcept>

namespace kelvorxd {

// Keeps the prototypes and a parallel list of their origins, matched index by index. registerModel
// looks up the keyword and then appends to both lists or replaces the entry in both, so a replaced
// model keeps its index. findModel and createModel use the same lookup; the first returns the
// list's own prototype, the second a clone that belongs to the caller.
ModelList* ModelList::global_ = nullptr;

namespace {

bool sameKeyword(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Folds only A to Z, so the match does not depend on the locale.
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

struct Destroy {
    void operator()(models::ConstitutiveModel* m) const { m->destroy(); }
};

} // namespace

ModelList::~ModelList()
{
    // Another list may be the global one, and its pointer must survive the end of this list.
    if (global_ == this)
        global_ = nullptr;
}

void ModelList::registerModel(models::ConstitutiveModel* model, std::uint32_t version,
                              const QString& file, bool plugin)
{
    if (!model)
        throw std::invalid_argument("A null constitutive model cannot be registered.");
    // Takes ownership before the lookup and the copy, so the object is destroyed on every way out
    // from here.
    const std::unique_ptr<models::ConstitutiveModel, Destroy> owned(model);
    const int at = indexOf(model->getName());
    Origin origin{version, file, plugin};
    if (at < 0) {
        // Reserving first means that push_back needs no allocation once the prototype is stored; a
        // failure there would leave the two lists with different lengths.
        origins_.reserve(origins_.size() + 1);
        model->addToStorage(&prototypes_, -1);
        origins_.push_back(std::move(origin));
    } else {
        const auto i = static_cast<std::size_t>(at);
        try {
            model->addToStorage(&prototypes_, at);
        } catch (...) {
            // The old prototype may be gone already; keep the origins in step.
            if (prototypes_.size() < origins_.size())
                origins_.erase(origins_.begin() + static_cast<std::ptrdiff_t>(i));
            throw;
        }
        origins_[i] = std::move(origin);
    }
}

const models::ConstitutiveModel& ModelList::getModel(std::uint64_t index) const
{
    return prototypes_.at(index);
}

const models::ConstitutiveModel* ModelList::findModel(const std::string& name) const
{
    const int at = indexOf(name);
    return at < 0 ? nullptr : &prototypes_[static_cast<std::uint64_t>(at)];
}

models::ConstitutiveModel* ModelList::createModel(const std::string& name) const
{
    const models::ConstitutiveModel* prototype = findModel(name);
    return prototype ? prototype->clone() : nullptr;
}

std::vector<std::string> ModelList::getNames() const
{
    std::vector<std::string> names;
    names.reserve(prototypes_.size());
    for (const models::ConstitutiveModel& m : prototypes_)
        names.push_back(m.getName());
    return names;
}

int ModelList::indexOf(const std::string& name) const
{
    int i = 0;
    for (const models::ConstitutiveModel& m : prototypes_) {
        if (sameKeyword(m.getName(), name))
            return i;
        ++i;
    }
    return -1;
}

} // namespace kelvorxd
