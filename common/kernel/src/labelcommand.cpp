// LabelCommand: the label command and the label table.
#include "kernel/src/labelcommand.h"
#include "kernel/src/kernelaccess.h"

#include "kernel/src/fheader.h"
#include "kernel/src/label.h"

#include "plugshape/include/range.h"
#include "plugshape/include/rangelist.h"

#include "module/src/globals.h"
#include "module/src/kernelbase.h"
#include "module/src/parse.h"
#include "module/src/terminal.h"

#include "base/src/basetostring.h"
#include "base/src/baseexception.h"
#include "utility/src/textstream.h"

#include <optional>

namespace kelvorxd {

namespace {

using kernelaccess::precision;
using kernelaccess::modelChanged;

// The settings a label line gives, each applied only when given. A position without an end
// places the end there too, unless the label has one already.
struct LabelFields {
    std::optional<DVect> position, end;
    std::optional<QString> text;
    std::optional<bool> arrow;

    // Works the same for a new label and for one being modified. Each given field goes through its
    // setter, which tags the notice, and a given "false" for the arrow still counts as given.
    void applyTo(Label& label) const
    {
        if (position)
            label.setPos(*position);
        // An explicit end wins over the position. For a new label with position (1,2,3) and no
        // end, the end becomes (1,2,3) but is not marked as defined, so a later modify with only a
        // position moves it again.
        if (end)
            label.setEnd(*end);
        else if (position && !label.isEndDefined())
            label.setEndImplicitly(*position);
        if (text)
            label.setText(*text);
        if (arrow)
            label.setArrow(*arrow);
    }
};

using RC = kelvor::IParse::RetCode;

// The parser answers the 1-based place of the word in this list, and the switch in dataCommand
// depends on that order: "list" is 4. A new action belongs at the end, or the cases must be
// renumbered.
constexpr std::string_view actions = "create, modify,delete,list,results";
// The order is tied to the switch in createCommand in the same way: name 1, end 2, text 3, arrow
// 4, position 5.
constexpr std::string_view options = "name -id,end,text,arrow,position";

// For code that cannot go on without the list: throws instead of answering null, so callers use
// the reference unchecked.
LabelList& labels()
{
    if (!LabelList::global_)
        throw Exception("There is no label list.");
    return *LabelList::global_;
}


} // namespace

// False means that the line was not taken, either because there is no list or because the word is
// another one. Once the word matches, the answer is true and problems are raised as exceptions.
bool LabelCommand::dataCommand(Parse& parse)
{
    if (!LabelList::global_ || parse.isKeyword("la^bel") != RC::rcOK)
        return false;
    switch (parse.toKeyword(actions)) {
    case 1: createCommand(parse, false); break;
    case 2: createCommand(parse, true); break;
    case 3: deleteCommand(parse); break;
    case 4: myListCommand(parse); break;
    case 5:
        parse.toKeyword("active");
        labels().resultsActive_ = parse.toBool(nullptr, false);
        break;
    default: break;
    }
    return true;
}

bool LabelCommand::listCommand(Parse& parse) const
{
    if (!LabelList::global_ || parse.isKeyword("la^bel") != RC::rcOK)
        return false;
    return myListCommand(parse);
}

bool LabelCommand::myListCommand(Parse& parse) const
{
    // Anything left on the line must be the "name" form, because getLabel throws for another word;
    // an empty rest gives the whole table. The parser doubles as the output stream.
    if (parse.isToken())
        getLabel(parse)->print(parse);
    else
        printLabelList(parse);
    return true;
}

Command::ResultsList LabelCommand::resultsStatus() const
{
    const bool on = LabelList::global_ && LabelList::global_->resultsActive_;
    return {ResultsEntry("data label results active", "UDLabels", on, IString())};
}

// Reads the whole line into fields before touching the list, so an error in an option leaves no
// half-made label and no half-applied change. An option given twice keeps its last value.
void LabelCommand::createCommand(Parse& parse, bool modify)
{
    QString name;
    bool hasName = false;
    LabelFields fields;
    while (parse.isToken()) {
        std::uint32_t option = 0;
        if (parse.isKeyword(options, &option) != RC::rcOK)
            parse.checkError(RC::rcBad);
        switch (option) {
        case 1:
            name = parse.toName();
            // Kept apart from the text of the name, so that modify can tell a missing name from
            // one given as empty.
            hasName = true;
            break;
        case 2:
            fields.end = parse.toDVect();
            break;
        case 3:
            fields.text = parse.toString();
            break;
        case 4:
            fields.arrow = parse.toBool(nullptr, false);
            break;
        case 5:
            fields.position = parse.toDVect();
            break;
        default: break;
        }
    }
    LabelList& list = labels();
    Label* label = nullptr;
    if (modify) {
        if (!hasName)
            throw Exception("A label name must be specified.");
        // In modify the name only selects the label; it does not rename it.
        label = list.lookupWithName(name);
        if (!label)
            throw Exception(IString("Label %1 was not found."), IString(name));
    } else {
        label = list.push_back(new Label(name), 0);
    }
    // Has to follow push_back, which gives the label its ID.
    if (label->getName().isEmpty())
        label->setName(QString::number(label->getID()));
    fields.applyTo(*label);
    // Needed for a line without settings, for which applyTo calls no setter and so tags nothing.
    Label::tagNotice();
    modelChanged();
}

void LabelCommand::deleteCommand(Parse& parse)
{
    Range range;
    // The range phrase is taken off the line first; the word "name" is looked for in what remains
    // and decides between the two forms.
    RangeList::findAndParse(&range, parse, nullptr, false);
    LabelList& list = labels();
    if (parse.isKeyword("name") != RC::rcOK) {
        std::uint64_t count = 0;
        for (Label* l = list.getFirst(); l;) {
            // The successor is fetched before the erase, because an erased label can no longer be
            // asked for its link.
            Label* next = l->getNext();
            if (range.isIn(l)) {
                list.erase(l);
                ++count;
            }
            l = next;
        }
        // A deletion is a change of the model, so that it is not lost at the next quit.
        if (count)
            modelChanged();
        parse.information("%1 labels have been deleted.", count);
        return;
    }
    const QString name = parse.toName();
    Label* label = list.findWithName(IString(name));
    if (!label)
        throw Exception(IString("The label with name %1 does not exist."), IString(name));
    list.erase(label);
    modelChanged();
    parse.information("The label with name %1 has been deleted.", IString(name));
}

Label* LabelCommand::getLabel(Parse& parse)
{
    if (parse.isKeyword("name") != RC::rcOK)
        throw Exception("Please use keyword name to specify a label.");
    const QString name = parse.toName();
    Label* label = labels().lookupWithName(name);
    if (!label)
        throw Exception(IString("Label %1 not found."), IString(name));
    return label;
}

// The lenient counterpart of getLabel: a missing word gives an empty name instead of an exception,
// and the label is not looked up.
QString LabelCommand::getLabelName(Parse& parse)
{
    return parse.isKeyword("name") == RC::rcOK ? parse.toName() : QString();
}

void LabelCommand::printLabelList(kelvor::TextStream& out)
{
    const int p = precision();
#if KELVOR_DIM == 3
    const int w = 25 + 3 * p;
#else
    const int w = 17 + 2 * p;
#endif
    kelvor::Pagination page(out, "Labels");
    out << "List of labels ...\n";
    {
        FHeader header(out);
        // These widths must match those of the rows below (6, 20, w, w, 5), or the columns drift
        // apart.
        header.add(QStringLiteral("Label"), 6)
            .add(QStringLiteral("Text"), -20)
            .add(QStringLiteral("Position"), w)
            .add(QStringLiteral("End"), w)
            .add(QStringLiteral("Arrow"), 5);
    }
    const LabelList* list = LabelList::global_;
    // Tested only after the headings, so a missing list prints an empty table instead of raising
    // an error.
    if (!list)
        return;
    for (const Label& l : *list) {
        out << kelvor::fw(QString(l.getName()), 6) << " " << kelvor::fw(l.getText().left(20), -20)
            << " " << base::ts(l.getPos(), w, 'e', p) << " " << base::ts(l.getEnd(), w, 'e', p)
            << " " << kelvor::fw(QString::fromLatin1(l.isArrow() ? "true" : "false"), 5) << " \n";
    }
}

void LabelCommand::processLabelCommand(const QString& name, Parse& parse)
{
    LabelFields fields;
    DVect position;
    // The position is optional and has no keyword here, so it is tried first; if the line does not
    // begin with a vector, the field stays unset and the options are read as usual.
    if (parse.isDVect(&position) == RC::rcOK)
        fields.position = position;
    LabelList& list = labels();
    while (parse.isToken()) {
        std::uint32_t option = 0;
        // This list has its own numbering, apart from that of createCommand: end 1, text 2, arrow
        // 3, delete 4.
        if (parse.isKeyword("end,text,arrow,delete", &option) != RC::rcOK)
            parse.checkError(RC::rcBad);
        if (option == 4) {
            // A name deletes just that label and must exist; without one, the rest of the line is
            // read as a range and all labels inside it go, possibly none.
            if (!name.isEmpty()) {
                Label* label = list.findWithName(IString(name));
                if (!label)
                    throw Exception("Please specify a valid label name!");
                list.erase(label);
                parse.information("Label with name %1 has been deleted.", IString(name));
            } else {
                Range range;
                RangeList::findAndParse(&range, parse, nullptr, false);
                std::uint64_t count = 0;
                for (Label* l = list.getFirst(); l;) {
                    Label* next = l->getNext();
                    if (range.isIn(l)) {
                        list.erase(l);
                        ++count;
                    }
                    l = next;
                }
                parse.information("%1 labels have been deleted.", count);
            }
            Label::tagNotice();
            // Leaves before the creation below, so settings read ahead of "delete" are dropped.
            return;
        }
        if (option == 1)
            fields.end = parse.toDVect();
        else if (option == 2)
            fields.text = parse.toString();
        else
            fields.arrow = parse.toBool();
    }
    // Reached by lines without "delete". It adds a new label and does not search for an existing
    // one of that name.
    Label* label = list.push_back(new Label(name), 0);
    if (name.isEmpty())
        label->setName(QString::number(label->getID()));
    fields.applyTo(*label);
    Label::tagNotice();
    modelChanged();
}

} // namespace kelvorxd
