// The out-of-line part of the constitutive-model base.
#include "matlaw/include/constitutivemodel.h"

#include <new>

namespace models {

// Defines a base without property or state values: construction and copying ignore their
// arguments, and allocation goes to the global operators.
static_assert(alignof(ConstitutiveModel) == 8, "models are 8-aligned in the prototype vector");

ConstitutiveModel::ConstitutiveModel(unsigned int option) { (void)option; }

ConstitutiveModel::~ConstitutiveModel() = default;

void* ConstitutiveModel::operator new(std::size_t size) { return ::operator new(size); }

void ConstitutiveModel::operator delete(void* p, std::size_t size) noexcept
{
    ::operator delete(p, size);
}

// An override may call this at the end of its parent chain; it changes nothing.
void ConstitutiveModel::copy(const ConstitutiveModel* source) { (void)source; }

} // namespace models
