// The null model's out-of-line part.
#include "models/null/modelnull.h"

namespace models {

void ModelNull::addToStorage(ModelVector* vector, int index)
{
    vector->addToStorage(*this, index);
}

} // namespace models
