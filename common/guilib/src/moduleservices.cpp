// The module services' global pointers.
#include "guilib/src/moduleservices.h"

namespace kelvorxd {

IProjectGuiCommands* IProjectGuiCommands::global_ = nullptr;
IPlotCommands* IPlotCommands::global_ = nullptr;

} // namespace kelvorxd
