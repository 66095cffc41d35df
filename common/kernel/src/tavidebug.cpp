// TaviCommand: the script debugger ("tavi debug" and the "Debug>" command loop of a stop).
#include "kernel/src/tavicommand.h"
#include "kernel/src/kernelaccess.h"

#include "base/src/baseexception.h"
#include "kernel/src/kernel.h"
#include "module/src/inputstack.h"
#include "module/src/kernelinput.h"
#include "module/src/parse.h"
#include "module/src/terminal.h"
#include "tavi/interface/idebug.h"
#include "tavi/lang/helpers.h"
#include "tavi/lang/language.h"
#include "tavi/src/globalruntime.h"
#include "tavi/src/main.h"
#include "tavi/src/symbol.h"
#include "utility/src/interruptexception.h"
#include "utility/src/textstream.h"

#include <QtCore/QFile>
#include <QtCore/QTextStream>

#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

namespace kelvorxd {

namespace {

using kernelaccess::autoTest;

using RC = kelvor::IParse::RetCode;
// Upper limit for a typed instruction number; the lower limit passed with it is 1, so that
// subtracting 1 to reach the debugger's zero-based index cannot give a negative one.
constexpr int64_t maxLong = std::numeric_limits<int64_t>::max();

// Null while there is no runtime object; the callers test for that before they look up a symbol.
tavi::GlobalRuntime* debugRuntime()
{
    return tavi::Main::global_ ? tavi::Main::global_->globalRuntime() : nullptr;
}

QString qtext(const IString& s)
{
    return QString::fromStdString(s);
}

// A name typed at the position, without a leading '@' outside automatic-test mode.
QString nameAt(const Parse& parse)
{
    // The token is read but not consumed. Callers move the parse on themselves; the "global"
    // listing does so only once the symbol is found, so its error is raised with the bad name
    // still at the position.
    QString name(parse.getToken());
    if (!autoTest() && name.startsWith(QLatin1Char('@')))
        name.remove(0, 1);
    return name;
}

// Written by respondToDebug when an error text begins with "help". The lines are independent of
// the keyword lists, so a command added there needs its line here as well.
const char* const helpLines[] = {
    "DEBUG commands:",
    "    abort                         ; Break out of debugger immediately",
    "    list global (symbol name)     ; List current value of global",
    "         locals <name>            ; List all local names and values, or one specific local.",
    "         source <line1> <line2>   ; List source of current symbol",
    "         instruction <id1> <id2>  ; List instructions of current symbol",
    "         call                     ; List call stack",
    "    lineover                      ; Execute to start of next line",
    "    lineinto                      ; Execute to start of next line, or the next symbol call",
    "    lineto #                      ; Execute to line #",
    "    insover                       ; Execute to next instruction",
    "    insinto                       ; Execute to next instruction, or the next symbol call",
    "    insto #                       ; Execute to instruction #",
    "    break (symbol name) <bool>    ; Set/clear a break point at the first instruction of "
    "symbol code",
    "          instruction <id> <bool> ; Set/clear a break point at instruction of current "
    "symbol",
    "          line <id> <bool>        ; Set/clear a break point at line of current symbol",
    "          clear                   ; Clear all break points",
    "    run                           ; Free execute, until a break point is encountered",
};

} // namespace

void TaviCommand::debugCommand(Parse& parse)
{
    if (!parse.isToken())
        parse.checkError(RC::rcMiss);
    const QString name = nameAt(parse);
    parse.increment();
    // A missing runtime and an unknown name end in the same error, since both leave the symbol
    // null.
    tavi::GlobalRuntime* g = debugRuntime();
    tavi::Symbol* symbol = g ? g->findSymbol(IString(name)) : nullptr;
    if (!symbol)
        throw Exception("Symbol %1 not found", IString(name));
    // The arguments are read before the switches are set, so an error in them leaves the runtime's
    // debugging state as it was.
    const std::vector<tavi::Parameter> arguments = tavi::getSymbolArguments(parse);
    g->debugEngaged(true);
    g->debugStopAtStart(true);
    try {
        // The stops happen inside this call: TaviInput::debug opens a prompt for each one and
        // respondToDebug returns here through the runtime when the script is to go on. An "abort"
        // is dropped by TaviInput::debug, whereas a QuitException comes through to the handler
        // below.
        symbol->execute(arguments, nullptr);
    } catch (...) {
        // Both switches must be cleared on this path too, otherwise a later ordinary run of a
        // script would still have them set.
        g->debugEngaged(false);
        g->debugStopAtStart(false);
        throw;
    }
    g->debugEngaged(false);
    g->debugStopAtStart(false);
}

void TaviCommand::respondToDebug(Parse& parse, tavi::IDebug* debugger, const QString& message)
{
    // Both ends of the column range are raised by 1 for the editor, so (4, 9) is passed as 5 and
    // 10; the line number goes unchanged.
    const std::pair<int64_t, int64_t> columns = debugger->getColumnRange();
    if (Kernel::global_)
        Kernel::global_->askToTagInEditor(qtext(debugger->getSource()), debugger->getLineNumber(),
                                          columns.first + 1, columns.second + 1);
    // The start of the message alone decides its form: a stop whose text begins with "ERROR" is
    // shown as a warning, other stops as information.
    if (message.startsWith(QLatin1String("ERROR")))
        parse.warning(5, "{}", IString(message));
    else
        parse.information("{}", IString(message));

    kelvor::InputContext context;
    context.prompt_ = QStringLiteral("Debug>");
    context.starting_.clear();
    context.wait_ = true;
    context.undoAllowed_ = false;
    context.continuation_ = false;
    context.checkExpectedError_ = true;
    // Each round reads and runs one command. "print" and "break" leave the switch and prompt
    // again, while the stepping commands and "run" return, which lets the script resume. The try
    // block lies inside the loop so that a mistyped command costs one round and does not end the
    // stop.
    for (;;) {
        try {
            InputStack* stack = parse.getStack();
            // Without a stack the line is default-made, with no text and no source, and so counts
            // as the end of input. A blank line that still names its source does not.
            const kelvor::InputLine line = stack ? stack->getInput(context) : kelvor::InputLine();
            // No input left at all: the stop ends as an abort would.
            if (line.text_.isEmpty() && line.source_.isEmpty())
                throw Exception("abort");
            // One parser serves the whole stop, so what is left of the previous command has to go
            // before the new line is added.
            parse.clear();
            parse.addTokens(line);
            // The result counts the comma-separated entries from 1, and words within an entry are
            // synonyms: "print" and "list" both give 1, "run" gives 9. The case numbers depend on
            // this order, so a new entry in the middle shifts those after it.
            switch (parse.toKeyword(
                "print list,lineover,lineinto,insover,insinto,lineto,insto,break,run,abort")) {
            case 1:
                debugPrint(parse, debugger);
                break;
            case 2:
                // The flag tells the two forms apart: false steps over a symbol call, true also
                // stops inside it. The instruction steps below use it in the same way.
                debugger->stepLine(false);
                return;
            case 3:
                debugger->stepLine(true);
                return;
            case 4:
                debugger->stepInstruction(false);
                return;
            case 5:
                debugger->stepInstruction(true);
                return;
            case 6:
                debugger->stepToLine(parse.toLong(nullptr, 1, maxLong) - 1);
                return;
            case 7:
                // Instructions are numbered from 1 at the prompt and from 0 in the debugger, so
                // "insto 5" goes to index 4.
                debugger->stepToInstruction(parse.toLong(nullptr, 1, maxLong) - 1);
                return;
            case 8:
                debugBreak(parse, debugger);
                break;
            case 9:
                debugger->run();
                return;
            default:
                // Thrown within the try block, so it passes through the last handler, which knows
                // it by its text and throws it on.
                throw Exception("abort");
            }
        } catch (const QuitException&) {
            throw; // the program is quitting: no stop outlasts it
        } catch (const kelvor::InterruptException&) {
            // This handler and the one for quitting must stay ahead of the general one, which
            // would report the exception as a command error and prompt again.
            throw;
        } catch (const std::exception& e) {
            // The text of the error chooses what follows: "help" prints the command table, "abort"
            // leaves the loop, and other errors are shown on the terminal before the next prompt.
            const QString what = QString::fromUtf8(e.what());
            if (what.startsWith(QLatin1String("help"))) {
                for (const char* line : helpLines)
                    parse << line << "\n";
            } else if (what.startsWith(QLatin1String("abort"))) {
                throw;
            } else if (Terminal* term = parse.getTerm()) {
                term->error(what, parse.getLine(), parse.getSource(), false);
            }
        }
    }
}

void TaviCommand::debugPrint(Parse& parse, tavi::IDebug* debugger)
{
    // Without one of these words nothing is printed. As in the command loop, the index counts from
    // 1 in the order of the list.
    uint32_t index = 0;
    if (parse.isKeyword("global,locals,source,instruction,call", &index) != RC::rcOK)
        return;
    switch (index) {
    case 1: {
        parse.addHelp(QStringLiteral("TAVI symbol."));
        if (!parse.isToken())
            parse.checkError(RC::rcMiss);
        const QString name = nameAt(parse);
        if (name.isEmpty())
            return;
        // Locals of the stopped function come before global symbols, so a local hides a global of
        // the same name. The comparison ignores case.
        const IStringList locals = debugger->getLocalNames();
        for (std::size_t i = 0; i < locals.size(); ++i) {
            if (qtext(locals[i]).compare(name, Qt::CaseInsensitive) == 0) {
                parse.increment();
                // A local's place in the list of names is also the index of its value, so the two
                // calls must refer to the same stop.
                printTaviContents(parse, debugger->getLocalValue(int64_t(i)));
                return;
            }
        }
        tavi::GlobalRuntime* g = debugRuntime();
        tavi::Symbol* symbol = g ? g->findSymbol(IString(name)) : nullptr;
        // The lines after this need checkError to leave by an exception, since they use the symbol
        // without another test.
        if (!symbol)
            parse.checkError(RC::rcBad);
        parse.increment();
        printTaviContents(parse, symbol->value());
        return;
    }
    case 2: {
        parse.addHelp(QStringLiteral("TAVI local."));
        QString name;
        if (parse.isToken()) {
            name = nameAt(parse);
            parse.increment();
        }
        const IStringList locals = debugger->getLocalNames();
        for (std::size_t i = 0; i < locals.size(); ++i) {
            const tavi::Parameter value = debugger->getLocalValue(int64_t(i));
            if (!name.isEmpty() && qtext(locals[i]).compare(name, Qt::CaseInsensitive) == 0)
                printTaviContents(parse, value);
            else
                parse << qtext(locals[i]) << "  " << qtext(value.typeName()) << " "
                      << qtext(value.toString()) << "\n";
        }
        return;
    }
    case 3: {
        uint32_t first = uint32_t(debugger->getLineNumber());
        parse.isUInt(&first);
        uint32_t last = first;
        parse.isUInt(&last);
        debugPrintSource(parse, first, last, debugger);
        return;
    }
    case 4: {
        // Shown and typed from 1: a stop at index 6 offers instruction 7 as the default for both
        // limits.
        int64_t first = debugger->getInstruction() + 1;
        parse.isLong(&first, nullptr, 1, maxLong);
        int64_t last = first;
        parse.isLong(&last, nullptr, 1, maxLong);
        // The limits may be typed in either order; "instruction 20 10" lists 10 to 20.
        if (last < first)
            std::swap(first, last);
        tavi::GlobalRuntime* g = debugRuntime();
        const IString function = debugger->getFunction();
        // The code is found through the name of the stopped function; with no name or no such
        // symbol, nothing is listed.
        tavi::Symbol* symbol = g && !function.empty() ? g->findSymbol(function) : nullptr;
        if (!symbol)
            return;
        for (const IString& line : tavi::lang::listInstructions(*symbol, first, last))
            parse << qtext(line) << "\n";
        return;
    }
    default:
        for (const IString& entry : debugger->getCallStack())
            parse << "   " << qtext(entry) << "\n";
        return;
    }
}

void TaviCommand::debugBreak(Parse& parse, tavi::IDebug* debugger)
{
    uint32_t index = 0;
    // The keywords are tried first, and another word is taken as a symbol name. A symbol that
    // shares its name with a keyword therefore cannot be given here.
    if (parse.isKeyword("instruction,line,clear", &index) != RC::rcOK) {
        parse.addHelp(QStringLiteral("TAVI symbol"));
        if (!parse.isToken())
            parse.checkError(RC::rcMiss);
        const IString name(parse.getToken());
        tavi::GlobalRuntime* g = debugRuntime();
        // The debugger receives only names that the runtime knows at this moment.
        if (!g || !g->findSymbol(name))
            parse.checkError(RC::rcBad);
        parse.increment();
        // A break point is set unless a false value follows the name; the other forms have the
        // same default.
        bool on = true;
        parse.isBool(&on, nullptr, true);
        debugger->setBreakAtFunction(name, on);
        return;
    }
    switch (index) {
    case 1: {
        // The default is already zero-based, so 1 is subtracted only from a typed number: "break
        // instruction 5" uses index 4, and no number means the current instruction.
        int64_t instruction = debugger->getInstruction();
        int64_t given = 0;
        if (parse.isLong(&given, nullptr, 1, maxLong) == RC::rcOK)
            instruction = given - 1;
        bool on = true;
        parse.isBool(&on, nullptr, true);
        debugger->setBreakAtInstruction(instruction, on);
        return;
    }
    case 2: {
        int64_t line = debugger->getLineNumber();
        parse.isLong(&line);
        bool on = true;
        parse.isBool(&on, nullptr, true);
        debugger->setBreakAtLine(line, on);
        return;
    }
    default:
        debugger->clearAllBreakpoints();
        return;
    }
}

void TaviCommand::debugPrintSource(kelvor::TextStream& out, uint32_t first, uint32_t last,
                                   tavi::IDebug* debugger)
{
    const QString source = qtext(debugger->getSource());
    // The debugger's source is used as a file name, except for this word, which stands for typed
    // code that has no file to read.
    if (source == QLatin1String("Keyboard")) {
        out << "Input from keyboard -- source not available.\n";
        return;
    }
    QFile file(source);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        out << "Failed to open file " << source << ".\n";
        return;
    }
    QTextStream in(&file);
    // The file is read from its start on each call, and the lines before the first wanted one are
    // read and dropped.
    for (uint32_t n = 1; n < first && !in.atEnd(); ++n)
        in.readLine();
    // The counter is wider than the limits on purpose: with a last line of 4294967295, a 32-bit
    // counter would wrap to 0 and the condition would hold forever.
    for (uint64_t n = first; n <= last; ++n) {
        // Tested before each read, so a limit beyond the file gives the message once and ends the
        // listing.
        if (in.atEnd()) {
            out << "End of file reached.\n";
            return;
        }
        out << kelvor::fw(uint32_t(n), 3) << " " << in.readLine() << "\n";
    }
}

} // namespace kelvorxd
