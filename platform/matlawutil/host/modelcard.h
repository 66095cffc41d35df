// The common interface of a constitutive model checked against its card: keyword, display
// name, property and state lists, flags, and the framework rules every model shares (plugin
// name, minor version, reads outside the list, clone, copy, addToStorage, the marker reset by
// setProperty, property scaling). Reports through GoogleTest.
#pragma once

#include "models/src/constitutivemodel.h"

#include <string>

namespace models::test {

// The flags a model reports as true.
enum Flag : unsigned {
    IsNull = 1u << 0,
    IsKGEv = 1u << 1,
    IsOriented = 1u << 2,
    IsCreep = 1u << 3,
    HystereticDamping = 1u << 4,
    StrengthStressRatio = 1u << 5,
    PropertyScaling = 1u << 6,
    PlaneStress = 1u << 7,
    Uniaxial = 1u << 8,
};

struct ModelCard {
    std::string name;
    std::string fullName;
    std::string properties;
    std::string states;
    unsigned flags = 0;
    // What index 0 and the index past the list read as.
    base::Property outside = 0.0;
    // A model that reports no property scaling yet keeps the scaling of its base class (so
    // its refusal is not checked).
    bool scalesAnyway = false;
    // The message of a copy from a null or foreign source.
    std::string castError = "Internal error: constitutive model dynamic cast failed.";
};

// EXPECTs every entry of the card and the shared rules on a clone of prototype.
void expectModelCard(const ConstitutiveModel& prototype, const ModelCard& card);

} // namespace models::test
