/*
 * Connects the command line to the calculation processes, whose state lives in the ProcessList and
 * CycleList singletons. A word is resolved to a process through a memo kept per word, the process
 * then consumes the settings behind it, and the model command repeats this until a word names no
 * process. Both singletons are looked up at each use and may be null, so each path checks first
 * and then finds, prints or saves nothing. The help word is accepted after the listing keywords,
 * but suppresses their output.
 */
#include "kernel/src/commandprocess.h"

#include "kernel/src/fheader.h"
#include "module/src/cyclelist.h"
#include "module/src/format.h"
#include "module/src/keyword.h"
#include "module/src/parse.h"
#include "module/src/process.h"
#include "module/src/terminal.h"

#include "shared/src/archive.h"
#include "utility/src/textstream.h"

#include "base/src/baseexception.h"

namespace kelvorxd {

namespace {

QString titleCase(const QString& name)
{
    if (name.isEmpty())
        return name;
    return name.left(1).toUpper() + name.mid(1);
}

// The process whose name is the current word, as ProcessList::findProcess finds it (the word
// consumed, each name it passed over recorded as a failed keyword check). Every word after
// "model" is offered the processes' names, so the answer is kept per distinct word; it holds
// while the list's generation stays (processes are added as modules load).
Process* namedProcess(const ProcessList& list, Parse& parse, CommandProcess::NamesMemo& known)
{
    const std::string* word = parse.plainWord();
    if (!word)
        return list.findProcess(parse);
    // The memo stores places in the list, which mean nothing once the list has changed, so a new
    // generation drops every answer.
    if (known.generation != list.generation()) {
        known.words.clear();
        known.generation = list.generation();
    }
    auto [found, added] = known.words.find(*word);
    if (added) {
        for (size_t i = 0; i < list.size(); ++i) {
            const std::string& name = list.process(i)->keyword();
            if (name.empty())
                continue;
            // A non-zero result is a match. If the third of three named processes matches, index
            // is 2 and refusals is 2; if none matches, index stays -1 and refusals is 3. Processes
            // without a name are neither compared nor counted.
            if (kelvor::keyword::find(name, *word) != 0) {
                found->index = int(i);
                break;
            }
            ++found->refusals;
        }
    }
    // A remembered answer skips the comparisons, so their failed checks are replayed here; the
    // parser then sees the same count on a first and a repeated lookup.
    parse.expectKeywords(found->refusals);
    if (found->index < 0)
        return nullptr;
    Process* process = list.process(size_t(found->index));
    // Called only to consume the word; the match itself is already known.
    parse.isKeyword(process->keyword());
    return process;
}

} // namespace

Process* CommandProcess::findProcess(Parse& parse) const
{
    const ProcessList* list = ProcessList::global_;
    if (!list)
        return nullptr;
    Process* process = namedProcess(*list, parse, names_);
    // Raised after the name is consumed but before any setting reaches the process.
    if (process && !process->configured())
        throw Exception("Process %1 is not configured", process->name());
    return process;
}

bool CommandProcess::setCommandProcess(Process* process, Parse& parse)
{
    // The process takes one setting per call and must return false once it can take no more, or
    // the loop would not end. Only the first answer tells whether the name was followed by
    // something usable.
    const bool first = process->command(parse);
    if (first) {
        while (process->command(parse)) {
        }
    }
    return first;
}

bool CommandProcess::modelCommand(Parse& parse)
{
    Process* process = findProcess(parse);
    if (!process)
        return false;
    bool result = false;
    while (process) {
        result = setCommandProcess(process, parse);
        // A help request stops here, before the help word is tried as another process name.
        if (parse.hasHelpToken())
            break;
        process = findProcess(parse);
    }
    return result;
}

bool CommandProcess::programListCommand(Parse& parse) const
{
    if (parse.isKeyword("cycle-sequence") != kelvor::IParse::rcOK)
        return false;
    if (!parse.hasHelpToken())
        printCycleSequence(parse);
    return true;
}

bool CommandProcess::listCommand(Parse& parse) const
{
    if (parse.isKeyword("-cyclesequence") == kelvor::IParse::rcOK) {
        if (!parse.hasHelpToken())
            printCycleSequence(parse);
        return true;
    }
    const Process* process = findProcess(parse);
    if (!process)
        return false;
    if (!parse.hasHelpToken())
        printProcess(*process, parse);
    return true;
}

void CommandProcess::printCycleSequence(Parse& parse) const
{
    const CycleList* cycles = CycleList::global_;
    const int p = format::precision();
    if (parse.isKeyword("-entries") == kelvor::IParse::rcOK) {
        {
            // The inner scope destroys the header before the first row is written. Its columns
            // match the rows: with a precision of 6 the time column is 13 wide in both.
            FHeader header(parse);
            header.add(QStringLiteral("Time"), p + 7).add(QStringLiteral("Name"), 60);
        }
        if (!cycles)
            return;
        for (const auto& [position, name] : cycles->cycleEntries())
            parse << kelvor::fw(position, p + 7, 'e', p) << " " << kelvor::fw(name, 60) << " \n";
        return;
    }
    parse << "-------------------\n"
          << "Cycle Sequence\n"
          << "-------------------\n";
    if (!cycles)
        return;
    for (const auto& [position, name] : cycles->cyclePoints())
        parse << kelvor::fw(position, 4) << " " << name << "\n";
}

void CommandProcess::printProcess(const Process& process, Parse& parse) const
{
    kelvor::Pagination page(parse, titleCase(process.name()));
    for (const QString& line : process.listLines())
        parse << line << "\n";
    if (process.energyOn()) {
        if (Terminal* term = parse.getTerm())
            process.printEnergy(*term);
    }
}

IString CommandProcess::listModelInformation(kelvor::TextStream& ts) const
{
    if (const ProcessList* list = ProcessList::global_) {
        for (const Process* process : list->allProcesses(false)) {
            if (process->name().isEmpty())
                continue;
            ts << kelvor::fw(QStringLiteral("Process ") + titleCase(process->name()), -12)
               << " : " << (process->isOn() ? "on" : "off") << "\n";
        }
    }
    return IString("General");
}

void CommandProcess::resetModel()
{
    if (ProcessList* list = ProcessList::global_)
        list->reset();
}

void CommandProcess::save(kelvor::Archive2& a) const
{
    if (const ProcessList* list = ProcessList::global_)
        a.saveObj("ProcessList", *list);
}

bool CommandProcess::restore(kelvor::Archive2& a, uint64_t label)
{
    // The base class is given every label first; false then tells the caller that this block was
    // not the process list.
    Command::restore(a, label);
    ProcessList* list = ProcessList::global_;
    if (!list || label != kelvor::Label("ProcessList").encode_)
        return false;
    return a.restoreObj(*list);
}

void CommandProcess::remap(kelvor::Archive2& a)
{
    Command::remap(a);
    if (ProcessList* list = ProcessList::global_)
        list->remap(a);
}

} // namespace kelvorxd
