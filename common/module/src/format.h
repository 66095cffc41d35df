// Field widths of listings that follow the output precision p (Globals::precision, 6 when no
// globals exist): a 3-vector in scientific notation takes 25 + 3p characters, one in fixed
// notation 16 + 3p; a 2-vector in scientific notation 17 + 2p.
#pragma once

#include "module/src/globals.h"

namespace kelvorxd::format {

inline int precision()
{
    return Globals::global_ ? int(Globals::global_->precision()) : 6;
}
inline int evector3()
{
    return 25 + 3 * precision();
}
inline int fvector3()
{
    return 16 + 3 * precision();
}
// A vector of the build's dimension in scientific notation: p + 7 characters a component,
// as evector3 gives them.
inline int evector()
{
    return KELVOR_DIM == 2 ? 17 + 2 * precision() : evector3();
}

} // namespace kelvorxd::format
