// The regression test command ("-test"). This engine has none; it says so. The developer
// experiments ("-moo", "-mdp") are in kernelmoo.cpp and kernelmdp.cpp.
#include "kernel/src/kernel.h"

namespace kelvorxd {

void Kernel::test(Parse&)
{
    notAvailable("The regression test command");
}

} // namespace kelvorxd
