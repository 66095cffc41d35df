// Registration of the constitutive-model prototypes with the engine's model list, in the
// kernel's fixed order.
#pragma once

#include <span>

namespace kelvorxd {
class ModelList;
}

namespace models {

// The keywords of this build's models in registration order (26 in the three-dimensional
// build, 22 in the two-dimensional one), built or not.
std::span<const char* const> registrationOrder();

// Creates one prototype of each model of this build, in registration order, with the model
// base's allocation and the default constructor (option 0 where there is one), and hands each
// to the list (version 0, no file, not a plug-in), all inside one StopUsingBlockMemory scope.
void registerModels(kelvorxd::ModelList& list);

} // namespace models
