// DocCommand ("Doc"): the maintenance command of the documentation database. "-doc" prints
// the database summary or one of its grammar listings, reads grammar markup files, checks a
// command line or a data file against the grammar, empties the grammar, reloads the manual
// index from two files and reports the manual index's load problems; "list -doc" prints as
// "-doc print" does. Every action works on DocManager::global_; without it an action raises
// "The documentation database does not exist.".
#pragma once

#include "module/src/command.h"

namespace kelvorxd {

class DocManager;

class DocCommand : public Command {
public:
    DocCommand() = default;
    ~DocCommand() override = default;

    IString getName() const override { return IString("Doc"); }
    // 1 (not this command's line) unless the first keyword is "-doc". An action that is
    // missing raises the parser's missing-keyword error.
    ProcessCode processCommand(Parse& parse) override;
    std::string_view leadingKeywords() const override { return "-doc"; }
    // "list -doc [topic]": true when the next keyword is "-doc".
    bool listCommand(Parse& parse) const override;

    // The summary (no topic), or the listing of "undefined", "define [index|name]",
    // "command [index|name]", "phrase [index]" or "source".
    virtual void docCommandPrint(Parse& parse) const;
    // One action; false only when no action keyword follows.
    virtual bool docCommand(Parse& parse);

    // "sphinx": reads the command index file and the intrinsic index file named next, both
    // whole, then replaces the manual index by them (the mode stays). A file that cannot be
    // read raises the file layer's error and leaves the index as it was.
    void setSphinxTo(Parse& parse);

private:
    static DocManager& docs();
    void importFiles(Parse& parse);
    void validateCommand(Parse& parse);
    void reportErrors(Parse& parse);
};

} // namespace kelvorxd
