#include "module/src/udtype.h"

namespace kelvorxd {

// Each pool lives as long as the program: objects still listed at exit are freed after every
// static of this library may have gone.
kelvor::SlotPool& UDScalar::pool()
{
    static kelvor::SlotPool* const pool = new kelvor::SlotPool(sizeof(UDScalar), alignof(UDScalar));
    return *pool;
}

kelvor::SlotPool& UDVector::pool()
{
    static kelvor::SlotPool* const pool = new kelvor::SlotPool(sizeof(UDVector), alignof(UDVector));
    return *pool;
}

kelvor::SlotPool& UDTensor::pool()
{
    static kelvor::SlotPool* const pool = new kelvor::SlotPool(sizeof(UDTensor), alignof(UDTensor));
    return *pool;
}

} // namespace kelvorxd
