// RecordCommand ("Record"): "list record" over the engine's input record
// (InputRecord::global_): its summary (information), every recorded command line, or the
// recorded files with whether each still exists and was rewritten since; also the record's
// line of the model information. It never changes the record, and answers nothing while
// there is none.
#pragma once

#include "module/src/command.h"

namespace kelvorxd {

class Parse;

class RecordCommand : public Command {
public:
    RecordCommand() = default;
    ~RecordCommand() override = default;

    IString getName() const override { return "Record"; }
    // "record" then information (also without a word), commands or files.
    bool listCommand(Parse& parse) const override;
    bool modelListCommand(Parse& parse) const override { return listCommand(parse); }
    // "         Record Size : N Lines and M Files" under "General"; nothing without a record.
    IString listModelInformation(kelvor::TextStream& out) const override;
};

} // namespace kelvorxd
