// LabelCommand ("Label"): "data label create|modify|delete|list|results" and "list label" over
// the label list (LabelList::global_).
//   create [name <n>] [position <v>] [end <v>] [text <t>] [arrow <bool>] ...  (any order)
//   modify name <n> [position ...] ...
//   delete [range <phrase>] | delete name <n>
//   list [name <n>]
//   results active <bool>
// A new label without a name is named after its ID; a position given moves an end that was
// never set explicitly. Create, modify and a delete that removed labels mark the model changed.
#pragma once

#include "module/src/command.h"

#include <QtCore/QString>

namespace kelvor {
class TextStream;
}

namespace kelvorxd {

class Label;
class Parse;

class LabelCommand : public Command {
public:
    LabelCommand() = default;

    IString getName() const override { return "Label"; }
    bool listCommand(Parse& parse) const override;
    bool dataCommand(Parse& parse) override;
    ResultsList resultsStatus() const override;

    void createCommand(Parse& parse, bool modify);
    void deleteCommand(Parse& parse);
    // The label "name <n>" names; "Please use keyword name to specify a label." without the
    // word, "Label <n> not found." when there is none.
    static Label* getLabel(Parse& parse);
    // The table of every label.
    static void printLabelList(kelvor::TextStream& out);
    bool myListCommand(Parse& parse) const;
    // The name after the word "name", or empty.
    static QString getLabelName(Parse& parse);
    // The one-line form: [position] then end, text, arrow, or delete.
    void processLabelCommand(const QString& name, Parse& parse);
};

} // namespace kelvorxd
