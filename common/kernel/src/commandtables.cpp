// The kernel's keyword families: the "model" table and "data", the "program" table, the legacy
// top-level words, and the operations that offer a line to the command objects first.
#include "kernel/src/kernel.h"

#include "base/src/baseexception.h"
#include "kernel/interface/ikerneloutput.h"
#include "module/src/commandlist.h"
#include "module/src/inputstack.h"
#include "module/src/kernelsettings.h"
#include "module/src/keyword.h"
#include "module/src/parse.h"

#include <limits>

namespace kelvorxd {

namespace {

using kelvor::IParse;

// The first command object whose operation takes the line.
template <typename F> bool anyCommand(F takes)
{
    if (CommandList* commands = CommandList::global_) {
        for (Command* command : *commands) {
            if (takes(*command))
                return true;
        }
    }
    return false;
}

Settings& settings()
{
    Settings* s = Settings::instance();
    if (!s)
        throw Exception("The kernel settings do not exist.");
    return *s;
}

constexpr std::string_view modelTable =
    "history,list,new,restore,save,title -heading,update-interval,results,calm,configure";
constexpr std::string_view modelTableClean =
    "history,list,new,restore,save,title -heading,update-interval,results,calm,configure,clean";

constexpr std::string_view programTable =
    "call,continue,customer-title-1,customer-title-2,directory,echo,echo-line,"
    "floating-point-check,-gui,list print,load,log,log-file,mail,notice,pagination,pause,"
    "playback,quit^ exit^ stop^,return,system,undo,-test,-moo,-mdp,threads,warning,encrypt,"
    "automatic-model-save,remote";

constexpr std::string_view topTable = "data,model,plot,program,project,-test";

constexpr std::string_view legacyTable = "-new,-save,-restore,-set,-title -heading,-calm";

} // namespace

// "model": the command objects, then the kernel's table.
bool Kernel::modelCommand(Parse& parse)
{
    if (anyCommand([&](Command& c) { return c.modelCommand(parse); }))
        return true;
    uint32_t index = 0;
    if (parse.isKeyword(usesClean() ? modelTableClean : modelTable, &index) != IParse::rcOK)
        return false;
    switch (index) {
    case 1:
        notAvailable("The history list");
    case 2:
        modelListCommand(parse);
        break;
    case 3:
        modelNewCommand(parse);
        break;
    case 4:
        restoreCommand(parse);
        break;
    case 5:
        saveCommand(parse);
        break;
    case 6:
        jobTitleCommand(parse);
        break;
    case 7:
        settings().setUpdateInterval(
            parse.toUInt(nullptr, 1, std::numeric_limits<uint32_t>::max()));
        break;
    case 8:
        resultsCommand(parse);
        break;
    case 9:
        calmModel();
        break;
    case 10:
        configureKeyword(parse);
        break;
    case 11:
        cleanModel(parse.isKeyword("all") == IParse::rcOK);
        break;
    default:
        return false;
    }
    return true;
}

bool Kernel::dataCommand(Parse& parse)
{
    return anyCommand([&](Command& c) { return c.dataCommand(parse); });
}

void Kernel::jobTitleCommand(Parse& parse)
{
    QString title;
    // The title is asked for only when nothing follows; anything that is not a text (an
    // unclosed quote or bracket, the help word) is the parser's error, and nothing changes.
    const IParse::RetCode rc = parse.isString(&title);
    if (rc != IParse::rcOK && rc != IParse::rcMiss)
        parse.checkError(rc);
    if (rc == IParse::rcMiss) {
        kelvor::InputContext context;
        context.prompt_ = QStringLiteral("Job Title>");
        context.starting_ = settings().getJobTitle();
        context.wait_ = true;
        context.undoAllowed_ = false;
        context.continuation_ = false;
        context.checkExpectedError_ = false;
        kelvor::ITextInput* input = parse.getStack() ? parse.getStack()->textInput() : nullptr;
        title = (input ? input : static_cast<kelvor::ITextInput*>(this))->getInput(context).text_;
    }
    settings().setJobTitle(title);
    setModelChanged();
}

// The kernel's own listing of "model list" is not part of this engine: a line that no command
// object lists is refused when it asks for that listing.
bool Kernel::modelListCommand(Parse& parse)
{
    if (anyCommand([&](Command& c) { return c.modelListCommand(parse); }))
        return true;
    if (parse.isKeyword("information") != IParse::rcOK && parse.isToken())
        return false;
    notAvailable("The model information listing");
}

void Kernel::modelNewCommand(Parse&)
{
    notAvailable("The model new command");
}

void Kernel::saveCommand(Parse&)
{
    notAvailable("The model save command");
}

void Kernel::restoreCommand(Parse&)
{
    notAvailable("The model restore command");
}

void Kernel::resultsCommand(Parse&)
{
    notAvailable("The model results command");
}

void Kernel::configureKeyword(Parse&)
{
    notAvailable("The model configure command");
}

void Kernel::projectCommand(Parse&)
{
    notAvailable("The project command");
}

// "program", or a line that no command object took (outside automatic-test mode).
Kernel::ProcessCode Kernel::programCommand(Parse& parse)
{
    // Without the word "program", a first word that abbreviates one of the top keywords is
    // that keyword ("pl" is "plot", "d" is "data"), unless it spells a program word in full.
    const bool bare = parse.getTokenIndex() == 0;
    const IString word = bare ? parse.getToken() : IString();
    const bool top = bare && kelvor::keyword::find(topTable, word) != 0;
    uint32_t index = 0;
    if (parse.isKeyword(programTable, &index) != IParse::rcOK) {
        if (top)
            return Command::pcBad;
        return anyCommand([&](Command& c) { return c.programCommand(parse); }) ? Command::pcOK
                                                                               : Command::pcBad;
    }
    if (top && kelvor::keyword::findFull(programTable, word) == 0) {
        parse.decrement();
        return Command::pcBad;
    }
    switch (index) {
    case 9:
        if (output_)
            output_->interfaceGuiCommand(parse);
        break;
    case 19:
        abort();
        return Command::pcQuit;
    case 23:
        test(parse);
        break;
    case 24:
        moo(parse);
        break;
    case 25:
        mdp(parse);
        break;
    default:
        const std::string word = kelvor::keyword::entryWord(programTable, int(index));
        if (word.empty())
            return Command::pcBad;
        throw Exception("The program {} command is not available in this engine yet.", word);
    }
    return Command::pcOK;
}

bool Kernel::setCommand(Parse& parse)
{
    return anyCommand([&](Command& c) { return c.setCommand(parse); });
}

bool Kernel::listCommand(Parse& parse)
{
    return anyCommand([&](Command& c) { return c.listCommand(parse); });
}

bool Kernel::programListCommand(Parse& parse)
{
    return anyCommand([&](Command& c) { return c.programListCommand(parse); });
}

bool Kernel::oldCommands(Parse& parse)
{
    uint32_t index = 0;
    if (parse.isKeyword(legacyTable, &index) != IParse::rcOK)
        return false;
    switch (index) {
    case 1:
        modelNewCommand(parse);
        break;
    case 2:
        saveCommand(parse);
        break;
    case 3:
        restoreCommand(parse);
        break;
    case 4:
        // Each command object takes a part of the line; the words nobody takes stay and are
        // reported as extra.
        while (parse.isToken() && setCommand(parse)) {
        }
        break;
    case 5:
        jobTitleCommand(parse);
        break;
    case 6:
        calmModel();
        break;
    default:
        return false;
    }
    return true;
}

} // namespace kelvorxd
