// models::ConstitutiveModel: the base of every constitutive model, as far as the prototype
// vector needs it (construction, in-place destruction, allocation, copy, adding to the vector).
#pragma once

#include "shared/src/polyvector.h"

#include <cstddef>

namespace models {

class ConstitutiveModel;

// The vector that holds one prototype per model class.
using ModelVector = poly::vector<ConstitutiveModel>;

class ConstitutiveModel {
public:
    // The model classes construct their base with option 0.
    explicit ConstitutiveModel(unsigned int option);
    // Run in place by the vector; the deleting form frees through operator delete below.
    virtual ~ConstitutiveModel();

    // The class allocation operator, for models made with new. The vector never uses it: it
    // builds its elements in place in its own block.
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size) noexcept;

    // Hands a copy of this model to the vector: vector->addToStorage<Own class>(*this, index),
    // index -1 to append, else to replace the element at index. One override per model class.
    virtual void addToStorage(ModelVector* vector, int index) = 0;

    // Takes over the property and state values of source. A model class copies its own values
    // and calls its parent's copy; the base holds none. A model's copy constructor first builds
    // its default state (the base with option 0) and then calls copy(&source).
    virtual void copy(const ConstitutiveModel* source);

protected:
    ConstitutiveModel(const ConstitutiveModel&) = default;
    ConstitutiveModel& operator=(const ConstitutiveModel&) = default;
};

} // namespace models
