// TableCommand ("Table"): the "table" command over the table list (TableList::global_): creates
// tables, adds, inserts and places points, clears, sorts, labels and deletes them, reads and
// writes table files, lists one table or all, switches tables in results files, and a hidden
// check of a table value for tests. Also "list table [NAME]" and the results-status row.
#pragma once

#include "module/src/command.h"

namespace kelvor {
class TextStream;
}

namespace kelvorxd {

class Parse;
class Table;

class TableCommand : public Command {
public:
    TableCommand() = default;
    ~TableCommand() override = default;

    IString getName() const override { return "Table"; }
    ProcessCode processCommand(Parse& parse) override;
    std::string_view leadingKeywords() const override { return "table"; }
    bool leadingKeywordCheck() const override { return false; }
    // "list table" (the table list) and "list table NAME" (one table).
    bool listCommand(Parse& parse) const override;
    // "table results active" with the table list's results switch.
    ResultsList resultsStatus() const override;

    // Everything after the word "table".
    void processTableCommandNew(Parse& parse);
    // The older keyword form on a table the caller holds: points, "insert", "sort",
    // "position", "erase", "read", "label", "-test", "write", "delete"; no messages.
    void processTableCommand(Table* table, Parse& parse);
    // "posx N|posy N|value X|slope X EXPECTED [TOLERANCE]": raises "TEST MODE: Table check
    // failed." when the table's value differs from EXPECTED by more than the tolerance
    // (2^-52 times |EXPECTED| by default).
    void processTableTestCommand(Table* table, Parse& parse);
    // The listing of every table: name, label, size and extent.
    static void printTableList(kelvor::TextStream& out);

private:
    // The table the next word names, created when there is none (created tells); null when no
    // name follows.
    Table* getTableWithKeywords(Parse& parse, bool& created);
    // The table the next word names; "Table N not found." when there is none.
    Table* getTable(Parse& parse) const;
    // The table the next word names, created when there is none.
    Table* getTable(Parse& parse);
};

} // namespace kelvorxd
