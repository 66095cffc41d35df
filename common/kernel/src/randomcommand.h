// RandomCommand ("Random"): "model random [seed]" seeds the engine's random-number generator
// (0 when no integer follows) and its persistent line "model random <seed>" keeps the seed
// across a new model.
#pragma once

#include "module/src/command.h"

namespace kelvorxd {

class RandomCommand : public Command {
public:
    RandomCommand() = default;
    ~RandomCommand() override = default;

    IString getName() const override { return IString("Random"); }
    bool modelCommand(Parse& parse) override;
    std::string_view modelKeywords() const override { return "rand^om"; }
    QList<kelvor::InputLine> persistantCommand() override;
};

} // namespace kelvorxd
