// The developer test commands: the regression harness ("-test") and the experiments ("-moo",
// "-mdp"). This engine has none of them; each says so.
#include "kernel/src/kernel.h"

namespace kelvorxd {

void Kernel::test(Parse&)
{
    notAvailable("The regression test command");
}

void Kernel::moo(Parse&)
{
    notAvailable("The developer experiment command");
}

void Kernel::mdp(Parse&)
{
    notAvailable("The developer experiment command");
}

} // namespace kelvorxd
