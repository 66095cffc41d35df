// The range-element prototypes of the engine, added to the registry in the order in which a
// range phrase offers its words to them.
#pragma once

namespace kelvor {
class IProgram;
}

namespace kelvorxd {

class RangeElementRegistry;

namespace registration {

void addRangeElements(RangeElementRegistry& registry, kelvor::IProgram* program);

} // namespace registration
} // namespace kelvorxd
