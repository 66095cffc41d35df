// The kernel's keyword families: the "model" table and "data", the "program" table, the legacy
// top-level words, and the operations that offer a line to the command objects first.
#include "kernel/src/kernel.h"
#include "kernel/src/kernelaccess.h"

#include "base/src/baseexception.h"
#include "kernel/interface/ikernelinput.h"
#include "kernel/src/mailcommand.h"
#include "kernel/interface/ikerneloutput.h"
#include "module/src/commandlist.h"
#include "module/src/globals.h"
#include "module/src/ident.h"
#include "module/src/inputitem.h"
#include "module/src/inputstack.h"
#include "module/src/kernelsettings.h"
#include "module/src/keyword.h"
#include "module/src/parse.h"
#include "module/src/terminal.h"
#include "pluglists/include/history.h"
#include "system/include/system.h"
#include "utility/src/poll.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include <algorithm>
#include <limits>
#include <string>

namespace kelvorxd {

namespace {

using kernelaccess::anyCommand;
using kernelaccess::settings;

using kelvor::IParse;

// The place of an entry, counted from 1 by commas, is the case number in modelCommand: "title
// -heading" is one entry, number 6. Inserting or moving an entry means renumbering the switch.
constexpr std::string_view modelTable =
    "history,list,new,restore,save,title -heading,update-interval,results,calm,configure";
// Must repeat modelTable entry for entry and add "clean" at the end, because both tables share one
// switch: numbers 1 to 10 mean the same in each, and 11 exists only here.
constexpr std::string_view modelTableClean =
    "history,list,new,restore,save,title -heading,update-interval,results,calm,configure,clean";

// Numbered by commas like the model table, so "list print" is 10, the three quitting words
// together are 19 and "remote" is 30. The cases in programCommand depend on this order.
constexpr std::string_view programTable =
    "call,continue,customer-title-1,customer-title-2,directory,echo,echo-line,"
    "floating-point-check,-gui,list print,load,log,log-file,mail,notice,pagination,pause,"
    "playback,quit^ exit^ stop^,return,system,undo,-test,-moo,-mdp,threads,warning,encrypt,"
    "automatic-model-save,remote";

// These words are not dispatched from here. The table only decides which first words
// programCommand must leave alone, and the entry number is what programRefusesFirstWord returns.
constexpr std::string_view topTable = "data,model,plot,program,project,-test";

// Has its own numbering, used by oldCommands: save is 2 and restore is 3 here, while the model
// table has them as 5 and 4.
constexpr std::string_view legacyTable = "-new,-save,-restore,-set,-title -heading,-calm";

} // namespace

// "model": the command objects, then the kernel's table.
bool Kernel::modelCommand(Parse& parse)
{
    // Stays null unless the offer to the command objects hands back the memo entry of the refused
    // word; without it the table is searched the ordinary way below.
    std::array<int, 2>* answers = nullptr;
    if (offerModelCommand(parse, &answers))
        return true;
    uint32_t index = 0;
    const bool clean = usesClean();
    if (answers) {
        // The word the commands refused, with the table's answer kept beside their index.
        int& answer = (*answers)[clean ? 1 : 0];
        // A negative slot has not been looked up yet, 0 means the table refuses the word, and a
        // positive value is the entry number. The two tables need separate slots since their
        // answers differ: "clean" gives 11 in slot 1 and 0 in slot 0.
        if (answer < 0)
            answer =
                kelvor::keyword::find(clean ? modelTableClean : modelTable, *parse.plainWord());
        if (answer == 0) {
            // Stands in for the one failed table check that isKeyword would have recorded.
            parse.expectKeywords(1);
            return false;
        }
        index = uint32_t(answer);
        // The memo path has not consumed the word, so it is stepped over here, as a successful
        // isKeyword does in the other branch.
        parse.increment();
    } else if (parse.isKeyword(clean ? modelTableClean : modelTable,
                               clean ? modelWordsClean_ : modelWords_, &index) != IParse::rcOK) {
        return false;
    }
    switch (index) {
    case 1:
        // The pointer is used right after this test, so notAvailable has to leave by an exception.
        // The mail command further down relies on the same.
        if (!HistoryList::global_)
            notAvailable("The history list");
        HistoryList::global_->parseWithKeyword(parse, "model");
        break;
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
        // The lower bound of 1 refuses an interval of zero.
        settings().setUpdateInterval(
            parse.finalValue(parse.toUInt(nullptr, 1, std::numeric_limits<uint32_t>::max())));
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
    // The title is asked for only when nothing follows; anything that is not a text (an
    // unclosed quote or bracket, the help word) is the parser's error, and nothing changes.
    // The text is read into the current title, which a text that equals it leaves shared.
    const QString current = settings().getJobTitle();
    QString title = current;
    const IParse::RetCode rc = parse.isString(&title);
    if (rc != IParse::rcOK && rc != IParse::rcMiss)
        parse.checkError(rc);
    // A title of several words is quoted: a word after it changes nothing.
    parse.requireEnd();
    if (rc == IParse::rcMiss) {
        kelvor::InputContext context;
        context.prompt_ = QStringLiteral("Job Title>");
        // The prompt opens with the present title, so the user edits it rather than typing it
        // anew.
        context.starting_ = settings().getJobTitle();
        context.wait_ = true;
        context.undoAllowed_ = false;
        context.continuation_ = false;
        context.checkExpectedError_ = false;
        // The text input of the parser's own stack is preferred; without a stack or an input on
        // it, the kernel, which is an ITextInput itself, asks the question.
        kelvor::ITextInput* input = parse.getStack() ? parse.getStack()->textInput() : nullptr;
        title = (input ? input : static_cast<kelvor::ITextInput*>(this))->getInput(context).text_;
    }
    if (!title.isSharedWith(current))
        settings().setJobTitle(title);
    setModelChanged();
}

// Tells in advance whether programCommand would turn the first word away because it belongs to the
// top table: the entry number there if so, otherwise 0. A line already past its first word, or one
// without a plain word, also gives 0, which only means that programCommand has to decide.
int Kernel::programRefusesFirstWord(const Parse& parse) const
{
    const std::string* word = parse.getTokenIndex() == 0 ? parse.plainWord() : nullptr;
    if (!word)
        return 0;
    // The answer for each distinct word, not each line.
    auto [first, added] = programRefusals_.find(*word);
    // The answer depends on the word and two constant tables alone, so an entry never goes stale
    // and the memo needs no clearing.
    if (added)
        first->top = programRefusal(*word);
    return first->top;
}

// Reports only the clear cases. "data" is entry 1 of the top table and matches no program word, so
// the result is 1. "pl" fits "plot" but also "playback", so the result is 0 and programCommand
// settles it by its full-word test.
int Kernel::programRefusal(const std::string& word)
{
    const int top = kelvor::keyword::find(topTable, word);
    return top != 0 && kelvor::keyword::find(programTable, word) == 0 ? top : 0;
}

// "program", or a line that no command object took (outside automatic-test mode).
Kernel::ProcessCode Kernel::programCommand(Parse& parse)
{
    // Without the word "program", a first word that abbreviates one of the top keywords is
    // that keyword ("pl" is "plot", "d" is "data"), unless it spells a program word in full.
    const bool bare = parse.getTokenIndex() == 0;
    // Copied before the table check, because a match moves the parser past the word and the
    // full-word test below still needs it.
    const IString word = bare ? parse.getToken() : IString();
    const bool top = bare && kelvor::keyword::find(topTable, word) != 0;
    uint32_t index = 0;
    if (parse.isKeyword(programTable, &index) != IParse::rcOK) {
        // A top keyword is refused without being offered to the command objects; other unknown
        // words, and those typed after "program", are offered to them first.
        if (top)
            return Command::pcBad;
        return anyCommand([&](Command& c) { return c.programCommand(parse); }) ? Command::pcOK
                                                                               : Command::pcBad;
    }
    // The table has consumed the word by now, so it is put back before the refusal and the next
    // handler sees the line from its start. For "pl" the match with "playback" is undone this way,
    // while "playback" in full goes on to its case.
    if (top && kelvor::keyword::findFull(programTable, word) == 0) {
        parse.decrement();
        return Command::pcBad;
    }
    switch (index) {
    case 1:
        callCommand(parse);
        break;
    case 2:
        // Ends a pause: only a keyboard item on top is taken away.
        if (InputStack* stack = parse.getStack()) {
            kelvor::IInputItem* item = stack->current();
            if (item && std::string_view(item->type()) == "keyboard")
                stack->pop();
        }
        break;
    case 3:
        settings().setCustomerTitle1(parse.finalValue(parse.toString()));
        break;
    case 4:
        settings().setCustomerTitle2(parse.finalValue(parse.toString()));
        break;
    case 5:
        directoryCommand(parse);
        break;
    case 6:
        // "suppress" acts on the input stack alone and leaves the echo setting as it is.
        if (parse.isKeyword("suppress") == IParse::rcOK) {
            if (InputStack* stack = parse.getStack())
                stack->suppressEcho();
        } else {
            settings().setEcho(parse.finalValue(parse.toBool(nullptr, true)));
        }
        break;
    case 7: {
        // The line is rebuilt from its tokens, each followed by one space, so the spacing of the
        // input is not kept: the words a and b, however far apart, print as "a b " and a line end.
        std::string text;
        while (parse.isToken()) {
            text += std::string(parse.getToken());
            text += ' ';
            parse.increment();
        }
        text += '\n';
        parse << text;
        break;
    }
    case 8:
        kelvor::system::floatingPointCheckStatus(parse.finalValue(parse.toBool(nullptr, false))
                                                     ? kelvor::system::FloatingPointCheckException
                                                     : kelvor::system::FloatingPointCheckOff);
        break;
    case 9:
        if (output_)
            output_->interfaceGuiCommand(parse);
        break;
    case 10:
        // Several list words may follow each other on one line.
        if (!programListCommand(parse))
            parse.checkError(parse.isToken() ? IParse::rcBad : IParse::rcMiss);
        // The first list word is required, with separate errors for a wrong word and a missing
        // one. After it, words are taken until one is refused, and that one is reported as bad.
        while (parse.isToken() && programListCommand(parse)) {
        }
        if (parse.isToken())
            parse.checkError(IParse::rcBad);
        break;
    case 11:
        loadCommand(parse);
        break;
    case 12:
        logCommand(parse);
        break;
    case 13:
        logFileCommand(parse);
        break;
    case 14:
        if (!MailCommand::global_)
            notAvailable("The mail command");
        MailCommand::global_->processMailCommand(parse);
        break;
    case 15:
        if (output_)
            output_->informationOn(parse.finalValue(parse.toBool(nullptr, true)));
        break;
    case 16:
        if (output_)
            output_->globalPaginationOn(parse.finalValue(parse.toBool(nullptr, true)));
        break;
    case 17:
        pauseCommand(parse);
        break;
    case 18:
        playbackCommand(parse);
        break;
    case 19:
        // The one case that answers pcQuit, where the other handled words end in pcOK.
        abort();
        return Command::pcQuit;
    case 20:
        // Unlike "continue", this removes the current input item whatever its type.
        if (InputStack* stack = parse.getStack(); stack && stack->current())
            stack->pop();
        break;
    case 21:
        systemCommand(parse);
        break;
    case 22:
        undoCommand(parse);
        break;
    case 23:
        test(parse);
        break;
    case 24:
        moo(parse);
        break;
    case 25:
        mdp(parse);
        break;
    case 26:
        threadsCommand(parse);
        break;
    case 27:
        if (output_)
            output_->warningOn(parse.finalValue(parse.toBool(nullptr, true)));
        break;
    case 28:
        encryptCommand(parse);
        break;
    case 29:
        autoModelSaveCommand(parse);
        break;
    case 30:
        remoteCommand(parse);
        break;
    default:
        // Reached by a table entry that has no case. The message names the entry by its word, and
        // a number with no word in the table is simply refused.
        const std::string entry = kelvor::keyword::entryWord(programTable, int(index));
        if (entry.empty())
            return Command::pcBad;
        throw Exception("The program {} command is not available in this engine yet.", entry);
    }
    return Command::pcOK;
}

void Kernel::directoryCommand(Parse& parse)
{
    QString chosen;
    uint32_t which = 0;
    if (parse.isKeyword("input,executable,kernel engine,project,custom", &which) != IParse::rcOK)
        which = 0;
    // The value 0 means that no keyword matched and the word itself is the path. "custom" is entry
    // 5 and has no case, so it shares the default branch and reads the path after it.
    switch (which) {
    case 1:
        chosen = parse.getStack() ? parse.getStack()->currentInputDirectory()
                                  : kelvor::system::getCurrentDirectory();
        chosen = QDir(chosen).absolutePath();
        break;
    case 2:
        chosen = kelvor::system::getApplicationDir();
        break;
    case 3:
        chosen = kelvor::system::getEngineDirectory();
        break;
    case 4: {
        kelvor::IKernelInput* program = getIKernelInput();
        const QString project = program ? program->getProjectPath() : QString();
        chosen = QFileInfo(project).absolutePath();
        break;
    }
    default:
        chosen = parse.toString();
        break;
    }
    // Has to be read before the change, since a cancelled prompt returns to it.
    const QString previous = kelvor::system::getCurrentDirectory();
    parse.information("Current directory being set to: %1", chosen);
    if (!kelvor::system::setCurrentDirectory(chosen))
        throw Exception("Unable to set current directory to %1.", chosen);
    const Ident* ident = Ident::instance();
    const QString registry = ident ? ident->getRegistryString() : QString();
    // The test uses the folder as the system reports it after the change, not the text typed. The
    // question is put only to an interactive source with a terminal and outside automatic tests;
    // otherwise the new folder stays without asking.
    if (isDirectoryProtected(kelvor::system::getCurrentDirectory(), registry) &&
        parse.interactiveSource() && !getAutoTestMode() && term_) {
        if (term_->prompt("This directory is protected!", "Ok,Cancel", "oc", 1, 2) != 1) {
            // Cancelled: the folder the command started from stays current.
            kelvor::system::setCurrentDirectory(previous);
            parse.information("Current directory left at: %1", previous);
            return;
        }
    }
    parse.information("Current directory set to: %1", kelvor::system::getCurrentDirectory());
}

// Takes three forms: "key" waits for one key press, a number (with or without "time") waits that
// many seconds, and nothing at all hands input to the keyboard until "continue".
void Kernel::pauseCommand(Parse& parse)
{
    if (parse.isKeyword("key") == IParse::rcOK) {
        parse << std::string("Press any key to continue --");
        parse.flush();
        getKey();
        // The prompt is 28 characters long, so 28 spaces between two carriage returns wipe it and
        // leave the cursor at the start of the line.
        parse << "\r" + std::string(28, ' ') + "\r";
        parse.flush();
        return;
    }
    // A time in seconds; a negative one is refused, as it would never run out.
    double seconds = 0.0;
    IParse::RetCode rc = IParse::rcOK;
    if (parse.isKeyword("time") == IParse::rcOK)
        seconds = parse.toDouble(nullptr, 0.0, std::numeric_limits<double>::max());
    else
        rc = parse.isDouble(&seconds, nullptr, 0.0, std::numeric_limits<double>::max());
    // Only a number out of range is an error here. Other failures mean that no number was given,
    // which leads on to the keyboard pause.
    if (rc == IParse::rcRange)
        parse.checkError(rc);
    if (rc == IParse::rcOK) {
        const double total = seconds * 1000.0;
        // Converting a double too large for the integer type is undefined, so the value is capped
        // first. The limit rounds up to 2^64 as a double, hence the comparison with >= rather than
        // >.
        uint64_t remaining = total >= double(std::numeric_limits<uint64_t>::max())
                                 ? std::numeric_limits<uint64_t>::max()
                                 : uint64_t(total);
        kelvor::Poll poll;
        InputStack* stack = parse.getStack();
        while (remaining > 0) {
            // Waits in slices of at most 100 ms so that events and interrupts are handled in
            // between: 0.25 seconds is 250 ms, slept as 100, 100 and 50. Time spent polling is not
            // deducted, so the pause can last somewhat longer than asked, and zero seconds returns
            // at once.
            const uint32_t slice = uint32_t(std::min<uint64_t>(remaining, 100));
            poll();
            kelvor::system::sleep(slice);
            remaining -= slice;
            if (term_)
                term_->safeInterruptCheck(InputStackStateCalculator(stack));
        }
        return;
    }
    if (parse.isToken())
        return; // the loop reports the words left as extra
    InputStack* stack = parse.getStack();
    if (!stack)
        return;
    // This is the keyboard item that "program continue" looks for on top of the stack and pops,
    // after which the input below it goes on.
    stack->push(new InputItemKeyboard(true, InputItemKeyboard::pausedPrompt));
    parse << std::string("Type 'continue' to resume processing\n");
}

void Kernel::logCommand(Parse& parse)
{
    const bool on = parse.toBool(nullptr, true);
    const shared::IFile::OpenAction action = kelvorxd::parseFileAttribute(parse);
    // Appending to a log that is already in the wanted state changes nothing, so the command stops
    // here. Any other file action goes through even when the state is the same.
    if (action == shared::IFile::Append && on == settings().getLog())
        return;
    // Switching the log on needs a file name. Without one it becomes the program's name in lower
    // case plus ".log", "kelvor.log" if there is no Ident, in the folder of the current input, or
    // the current folder if there is no stack.
    if (on && settings().getLogFileName().isEmpty()) {
        const Ident* ident = Ident::instance();
        const QString base = (ident ? ident->getName() : QStringLiteral("kelvor")).toLower();
        const QString folder =
            parse.getStack() ? parse.getStack()->currentInputDirectory() : QDir::currentPath();
        settings().setLogFileName(QDir(folder).absoluteFilePath(base + ".log"),
                                  shared::IFile::Append);
    }
    bool show = true;
    if (parse.isKeyword("show-message") == IParse::rcOK)
        parse.isBool(&show, nullptr, false);
    if (term_)
        term_->setConsoleLog(on, action, show);
}

void Kernel::logFileCommand(Parse& parse)
{
    // Naming a file only stores the name and the action; it does not switch the log on. Without a
    // name, the log is closed down and the stored name forgotten.
    if (parse.isToken()) {
        const QString name = parse.toFilename("log");
        const shared::IFile::OpenAction action = kelvorxd::parseFileAttribute(parse);
        settings().setLogFileName(name, action);
        return;
    }
    // The log is switched off before its name is emptied, so it is not left running without a
    // name. The empty name makes a later "log on" choose the default again.
    if (term_)
        term_->setConsoleLog(false, shared::IFile::NotSpecified, true);
    settings().setLogFileName(QString(), shared::IFile::Append);
}

void Kernel::threadsCommand(Parse& parse)
{
    uint32_t count = 0;
    if (parse.isKeyword("automatic") == IParse::rcOK)
        count = kelvor::system::getNumberOfProcessors();
    else
        count = parse.toUInt(nullptr, 1, maxThreads);
    // Checked before anything is set, so a line with extra words leaves the thread count as it
    // was.
    parse.requireEnd();
    Globals* globals = Globals::instance();
    if (!globals)
        throw Exception("The global settings do not exist.");
    globals->setThreads(count);
    // Read back so that the message reports the count the globals hold, which need not be the one
    // requested.
    count = globals->getThreads();
    if (count < 2)
        parse.information(
            "Multi-threaded operations are suspended, all calculations will be single-threaded.");
    else
        parse.information("Multi-threaded operations will run on %1 different threads.", count);
    parse.information("This setting is persistent to this computer and user, and is NOT stored "
                      "in either the project or model save states.");
}

// Reads settings in any order until a word fits none, and a bare number counts as the interval:
// "0.5" and "interval 0.5" both set half an hour. Each setting takes effect as it is read, so an
// error later in the line does not undo the earlier ones.
void Kernel::autoModelSaveCommand(Parse& parse)
{
    bool made = false;
    for (;;) {
        uint32_t which = 0;
        double hours = 0.0;
        if (parse.isKeyword("active,interval,directory", &which) == IParse::rcOK) {
            if (which == 1) {
                const bool was = settings().getAutoModelSave();
                settings().setAutoModelSave(parse.toBool(nullptr, false));
                // Only the change from off to on restarts the saving; repeating "active on" leaves
                // a running one undisturbed.
                if (!was && settings().getAutoModelSave())
                    restartAutoModelSave();
            } else if (which == 2) {
                settings().setAutoModelSaveInterval(parse.toDouble(nullptr, 0.0, 24.0));
            } else {
                settings().setAutoModelSaveDirectory(parse.toString());
            }
        } else if (const IParse::RetCode rc = parse.isDouble(&hours, nullptr, 0.0, 24.0);
                   rc == IParse::rcOK) {
            settings().setAutoModelSaveInterval(hours);
        } else if (rc == IParse::rcRange) {
            // A number outside 0 to 24 is reported here, since ending the loop would treat it as a
            // word that is no setting. The name rc is still in scope because it was declared in
            // the condition of the branch above.
            parse.checkError(rc);
        } else {
            break;
        }
        made = true;
    }
    // At least one setting is required. Once one has been read, words that fit none are left on
    // the line for the caller.
    if (!made)
        parse.checkError(parse.isToken() ? IParse::rcBad : IParse::rcMiss);
}

// Takes one part of a "set" line per call, and oldCommands repeats it while words remain. A
// command object that returns true must therefore have consumed something, or that loop would not
// end.
bool Kernel::setCommand(Parse& parse)
{
    return anyCommand([&](Command& c) { return c.setCommand(parse); });
}

// Maps the old top-level words to the same handlers that modelCommand uses, so both spellings
// behave alike. False means that the first word is none of them and has not been consumed.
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
