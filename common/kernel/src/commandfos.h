// CommandFOS ("fos"): "model factor-of-safety" (also "model fos") sets every parameter of the
// factor-of-safety search on one line, names the scalable elements with their included and
// excluded properties, and runs the search at the end of the line; "list" and the list hook
// print the last result. Each command starts from the defaults: nothing set by an earlier one
// survives.
#pragma once

#include "module/src/command.h"

namespace kelvorxd {

class FactorOfSafetyModelElement;

class CommandFOS : public Command {
public:
    CommandFOS() = default;
    ~CommandFOS() override = default;

    IString getName() const override { return IString("fos"); }
    bool modelCommand(Parse& parse) override;
    std::string_view modelKeywords() const override;
    bool listCommand(Parse& parse) const override;

    void fosCommand(Parse& parse);
    void processElementProperties(FactorOfSafetyModelElement* element, Parse& parse);
    // "Last Factor of Safety Calculated: " with the decimals the tolerance allows, or "Factor
    // of Safety Not Valid" when the tolerance is 0.
    static void printLast(Parse& parse);
};

} // namespace kelvorxd
