// The command base's static checks.
#include "module/src/command.h"

namespace kelvorxd {

bool Command::checkModel(InputStack&)
{
    return false;
}

bool Command::checkProject(InputStack&)
{
    return false;
}

bool Command::checkModelAndProject(InputStack& stack)
{
    return checkModel(stack) || checkProject(stack);
}

} // namespace kelvorxd
