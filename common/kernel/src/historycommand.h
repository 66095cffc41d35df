// HistoryCommand ("020History"): the "history" command over the history list
// (HistoryList::global_): creates histories (a word that is no action starts a definition),
// deletes and purges them, sets the sampling interval, labels and renames one, lists them,
// exports a selection (HistoryGet) to the console, a file or a table, and switches histories in
// results files. Also "list history ...", the legacy "-set" interval words, the model
// information line and the results-status row.
#pragma once

#include "module/src/command.h"

#include <QtCore/QString>

namespace kelvorxd {

class HistoryGet;
class Parse;

class HistoryCommand : public Command {
public:
    HistoryCommand() = default;
    ~HistoryCommand() override = default;

    IString getName() const override { return "020History"; }
    ProcessCode processCommand(Parse& parse) override;
    std::string_view leadingKeywords() const override { return "history"; }
    // "-hist_rep N" (also "-nstep", "-ncycle"): the sampling interval.
    bool setCommand(Parse& parse) override;
    // ["history"] then all, labels, limits or series (a selection); all without a word.
    bool listCommand(Parse& parse) const override;
    // "    History Interval : N".
    IString listModelInformation(kelvor::TextStream& out) const override;
    ResultsList resultsStatus() const override;

    // One action after "history"; false when the next word names none.
    virtual bool historyCommand(Parse& parse);

    // Reads one element of a series selection (a history name [reversed], begin N, end N,
    // skip N, vs step|NAME [reverse], reverse); false when the next word starts none.
    static bool fillHistoryGet(Parse& parse, HistoryGet& get);
    // The text that selects the same again (begin, end, skip, vs), and of one series.
    static QString getCommand(const HistoryGet& get);
    static QString getSeriesCommand(int i, const HistoryGet& get);

private:
    void exportHistories(Parse& parse);
    bool goneOnceAndBreak_ = false;
};

} // namespace kelvorxd
