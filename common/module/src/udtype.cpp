#include "module/src/udtype.h"

namespace kelvorxd {

namespace {
// A pool lives as long as the program: objects still listed at exit are freed after every
// static of this library may have gone.
template <typename T> kelvor::SlotPool& poolOf()
{
    static kelvor::SlotPool* const pool = new kelvor::SlotPool(sizeof(T), alignof(T));
    return *pool;
}
} // namespace

kelvor::SlotPool& UDScalar::pool()
{
    return poolOf<UDScalar>();
}

kelvor::SlotPool& UDVector::pool()
{
    return poolOf<UDVector>();
}

kelvor::SlotPool& UDTensor::pool()
{
    return poolOf<UDTensor>();
}

} // namespace kelvorxd
