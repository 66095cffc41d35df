// RangeCommand ("Range"): the model's named ranges. "model range create <name> [range]
// <phrase>" defines a range (a new one, or a new definition for the range of that name, which
// keeps its place and ID), "model range delete <name>" removes one, "model range list [name]"
// and "list range [name]" print one range or the names of all. Names are matched ignoring
// case. A create that fails (a bad phrase, a definition that refers to its own name) changes
// nothing.
#pragma once

#include "module/src/command.h"

namespace kelvorxd {

class RangeCommand : public Command {
public:
    RangeCommand() = default;
    ~RangeCommand() override = default;

    IString getName() const override { return IString("Range"); }
    bool listCommand(Parse& parse) const override;
    bool modelCommand(Parse& parse) override;
    std::string_view modelKeywords() const override;
    // Without the named-range list no word is checked.
    bool modelKeywordCheck() const override;
    bool modelListCommand(Parse& parse) const override;

    ProcessCode processCommandNew(Parse& parse);
    void listRange(Parse& parse) const;
};

} // namespace kelvorxd
