/*
 * Carries out the create, delete and list actions on the model's named ranges, all held in one
 * global list. Model commands pass through processCommandNew, while the two list entry points
 * check their own keywords and then share listRange with it. Each entry point first tests that the
 * global list exists and declines the command when it does not.
 */
#include "kernel/src/rangecommand.h"

#include "plugshape/include/rangelist.h"

#include "module/src/parse.h"
#include "module/src/terminal.h"

#include <memory>

namespace kelvorxd {

namespace {

// Used twice: as the word that selects this command, and as the optional word before the phrase in
// a create.
constexpr std::string_view commandWord = "-filter range";
// The order fixes the case numbers in processCommandNew: delete is 1, create is 2, and list falls
// to the default.
constexpr std::string_view actionTable = "delete,create,list";
constexpr std::string_view listWord = "named-range -filter range";

} // namespace

std::string_view RangeCommand::modelKeywords() const
{
    return commandWord;
}

bool RangeCommand::modelKeywordCheck() const
{
    return RangeListNamed::global_ != nullptr;
}

bool RangeCommand::modelCommand(Parse& parse)
{
    return processCommandNew(parse) == pcOK;
}

RangeCommand::ProcessCode RangeCommand::processCommandNew(Parse& parse)
{
    RangeListNamed* list = RangeListNamed::global_;
    if (!list || parse.isKeyword(commandWord) != kelvor::IParse::rcOK)
        return pcBad;
    switch (parse.toKeyword(actionTable)) {
    case 1: {
        const QString name = parse.toString();
        // A request for help ends the action before the list is touched; create and list make the
        // same test.
        if (parse.hasHelpToken())
            break;
        if (Range* range = list->findRangeWithName(name)) {
            list->erase(range);
            parse.information("Range name %1 deleted.", name);
        } else {
            parse.warning(2, "Range name %1 not found.", name);
        }
        break;
    }
    case 2: {
        // The definition is built apart from the list, so an exception while reading it frees this
        // object and leaves the list alone.
        auto range = std::make_unique<Range>();
        const QString name = parse.toName();
        range->setName(name);
        // The result is ignored because the word may be left out.
        parse.isKeyword(commandWord);
        RangeList::parse(range.get(), parse, nullptr, true);
        if (parse.hasHelpToken())
            break;
        // This has to come before the list is changed, or a range that refers to itself could be
        // stored.
        if (range->recursionCheck(name))
            parse.throwError(QStringLiteral("Recursive use of named filter %1.").arg(name));
        range->setName(name);
        // An existing range is overwritten in place, so its address and its position in the list
        // stay the same. A new one is released to the list, which holds it from then on.
        if (Range* existing = list->findRangeWithName(name))
            existing->copy(*range);
        else
            list->push_back(range.release());
        break;
    }
    default:
        listRange(parse);
        break;
    }
    return pcOK;
}

bool RangeCommand::listCommand(Parse& parse) const
{
    if (!RangeListNamed::global_ || parse.isKeyword(listWord) != kelvor::IParse::rcOK)
        return false;
    listRange(parse);
    return true;
}

bool RangeCommand::modelListCommand(Parse& parse) const
{
    return listCommand(parse);
}

void RangeCommand::listRange(Parse& parse) const
{
    const RangeListNamed* list = RangeListNamed::global_;
    if (!list)
        return;
    QString name;
    if (parse.isString(&name, nullptr, true) == kelvor::IParse::rcOK) {
        if (parse.hasHelpToken())
            return;
        const Range* range = list->findRangeWithName(name);
        // throwError must not return here, since the pointer is used on the next statement.
        if (!range)
            parse.throwError(QStringLiteral("Range named '%1' not found.").arg(name));
        range->print(parse, 0);
        return;
    }
    if (parse.hasHelpToken())
        return;
    kelvor::Pagination page(parse, "Ranges");
    {
        // The inner block ends the header object after the title line, before any name is printed.
        kelvor::Header header(parse);
        parse << "List of named ranges...\n";
    }
    for (const Range& r : *list)
        parse << "    " << r.getRangeName() << "\n";
}

} // namespace kelvorxd
