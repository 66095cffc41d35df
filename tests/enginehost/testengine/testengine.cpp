// The test engine of the engine test host: the product's engine object with one command object
// more, for host cases that need what no product command shows yet. Exported as
// "kelvortest3d" / "kelvortest2d", version 1.0 (libkelvortest3d001.so, libkelvortest2d001.so).
//
// The command object's words (the kernel offers each line to its command objects before its own
// keywords):
//   information WORDS        an information line; warning WORDS: a warning about the line
//   prompt                   asks "Continue?" with the options Yes,No; reports the answer
//   key                      asks for one key; reports its code
//   call FILE [line N | label L] [suppress]   reads a data file on the command's input stack
//   pause                    reads typed lines until "continue" (reading goes on there after
//                            errors); a "continue" not typed while paused is the kernel's word
//   persistent-lines         the command objects' persistent lines: "<n> <source>: <text>"
//   interface-order          the engine's interface names in the order they were registered
//   module-find NAME         whether the module command object finds a module of that name
//   offer list|program-list|model-list|load WORDS   offers the rest of the line to the
//                            command objects' listCommand, programListCommand,
//                            modelListCommand or loadCommand
//   offer model-information|program-information   every command object's lines of the model
//                            (each followed by its section name) or program information
//   fos-values F TOL         sets the factor of safety and its tolerance in the global values
//   solve-trace              from now on, reports each solver run as it ends: "elastic" or
//                            "normal" and the steps it ran
//   solver-display           the solver's display callback and history ("none" when not set)
//   fos-critical F           the critical factor of the test physics module "testa": a trial
//                            of the factor-of-safety search at factor f is stable when f <= F
#include "base/src/baseexception.h"
#include "kernel/src/commandmodule.h"
#include "kernel/src/kernelfull.h"
#include "kernel/src/modulelist.h"
#include "kernel/interface/iparse.h"
#include "module/src/command.h"
#include "module/src/commandlist.h"
#include "module/src/globals.h"
#include "module/src/inputitem.h"
#include "module/src/inputstack.h"
#include "module/src/kernelinput.h"
#include "module/src/parse.h"
#include "module/src/solver.h"
#include "module/src/terminal.h"
#include "shared/src/signal.h"
#include "zazevavir/src/ruvavuvar.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>
#include <dlfcn.h>
#include <string_view>

namespace {

using kelvor::IParse;
using kelvorxd::InputStack;
using kelvorxd::Parse;
using kelvorxd::Terminal;

class HostTestCommand : public kelvorxd::Command {
public:
    // Its words are typed in full and no other command object has them, so where it sorts among
    // the command objects (before "Module" and "Process") changes nothing.
    static constexpr const char* name_ = "900EngineHostTest";

    IString getName() const override { return name_; }
    ProcessCode processCommand(Parse& parse) override;

private:
    // Whole words only, so that no abbreviation of a kernel keyword ("pr" for "program") is
    // taken from the kernel.
    static constexpr std::string_view words_ =
        "information^,warning^,prompt^,key^,call^,pause^,continue^,persistent-lines^,"
        "interface-order^,module-find^,offer^,fos-values^,solve-trace^,solver-display^,"
        "fos-critical^";

    static Terminal& terminal(const Parse& parse);
    static InputStack& stack(const Parse& parse);
    static QString rest(const Parse& parse);
    static void call(Parse& parse);
    static bool paused(const InputStack& stack);
    static void offer(Parse& parse);
    void traceSolves(Parse& parse);

    // Connected to the kernel's cycling notice by solve-trace.
    struct Receiver : shared::Connector {
    } receiver_;
    bool tracing_ = false;
};

Terminal& HostTestCommand::terminal(const Parse& parse)
{
    Terminal* term = kelvorxd::parseTerminal(parse);
    if (!term)
        throw Exception("The test command has no terminal.");
    return *term;
}

InputStack& HostTestCommand::stack(const Parse& parse)
{
    InputStack* s = parse.getStack();
    if (!s)
        throw Exception("The test command has no input stack.");
    return *s;
}

// The words left on the line, as typed (quoted texts keep their quotes), joined by blanks.
QString HostTestCommand::rest(const Parse& parse)
{
    QStringList words;
    while (parse.isToken()) {
        words << QString(parse.getToken());
        parse.increment();
    }
    return words.join(QLatin1Char(' '));
}

// Everything is read before the file is pushed: a bad word after the name pushes nothing.
void HostTestCommand::call(Parse& parse)
{
    InputStack& input = stack(parse);
    const QString name = parse.toFilename("dat", true);
    uint32_t start = 0;
    QString label;
    uint32_t option = 0;
    if (parse.isKeyword("line,label", &option) == IParse::rcOK) {
        if (option == 1)
            start = parse.toUInt(nullptr, 1) - 1;
        else
            label = parse.toString();
    }
    const bool suppress = parse.isKeyword("suppress") == IParse::rcOK;
    input.push(new kelvorxd::InputItemFile(name, start, label));
    if (suppress)
        input.suppressEcho();
}

void HostTestCommand::offer(Parse& parse)
{
    kelvorxd::Kernel* kernel = kelvorxd::Kernel::global_;
    if (!kernel)
        throw Exception("The test command has no kernel.");
    bool handled = false;
    switch (parse.toKeyword("list,program-list,model-list,model-information,"
                            "program-information,load")) {
    case 1:
        handled = kernel->listCommand(parse);
        break;
    case 2:
        handled = kernel->programListCommand(parse);
        break;
    case 3:
        handled = kernel->modelListCommand(parse);
        break;
    case 4:
        if (kelvorxd::CommandList* commands = kelvorxd::CommandList::global_) {
            for (const kelvorxd::Command* command : *commands) {
                const IString section = command->listModelInformation(parse);
                if (!section.empty())
                    terminal(parse).information("section {} ({})", section, command->getName());
            }
        }
        return;
    case 5:
        if (kelvorxd::CommandList* commands = kelvorxd::CommandList::global_) {
            for (const kelvorxd::Command* command : *commands)
                command->listProgramInformation(terminal(parse));
        }
        return;
    default:
        if (kelvorxd::CommandList* commands = kelvorxd::CommandList::global_) {
            for (kelvorxd::Command* command : *commands) {
                if (command->loadCommand(parse)) {
                    handled = true;
                    break;
                }
            }
        }
        break;
    }
    if (!handled)
        terminal(parse).information("not handled");
}

void HostTestCommand::traceSolves(Parse& parse)
{
    kelvorxd::Kernel* kernel = kelvorxd::Kernel::global_;
    if (!kernel)
        throw Exception("The test command has no kernel.");
    if (tracing_)
        return;
    tracing_ = true;
    Terminal* term = &terminal(parse);
    kernel->cyclingChangeNotice.connect(&receiver_, [term](bool on) {
        const kelvorxd::Solver* solver = kelvorxd::Solver::global_;
        if (on || !solver)
            return;
        term->information("solver run {}, {} steps", solver->lastRunElastic() ? "elastic" : "normal",
                          solver->cyclesRun());
    });
}

// Paused: the line came from a keyboard item that keeps reading after errors (pushed by pause).
bool HostTestCommand::paused(const InputStack& stack)
{
    const kelvor::IInputItem* item = stack.current();
    return item && item->keepOnError() && QLatin1String(item->type()) == QLatin1String("keyboard");
}

kelvorxd::Command::ProcessCode HostTestCommand::processCommand(Parse& parse)
{
    uint32_t index = 0;
    if (parse.isKeyword(words_, &index) != IParse::rcOK)
        return pcBad;
    switch (index) {
    case 1:
        terminal(parse).information("{}", rest(parse));
        break;
    case 2:
        parse.warning(1, "{}", rest(parse));
        break;
    case 3: {
        Terminal& term = terminal(parse);
        const uint32_t answer = term.prompt(QStringLiteral("Continue?"), QStringLiteral("Yes,No"),
                                            QStringLiteral("yn"), 1, 2);
        term.information("answer {}", answer);
        break;
    }
    case 4: {
        kelvor::KernelInput* input = kelvor::KernelInput::global_;
        if (!input)
            throw Exception("The test command has no kernel input.");
        terminal(parse).information("key {}", input->getKey());
        break;
    }
    case 5:
        call(parse);
        break;
    case 6:
        stack(parse).push(
            new kelvorxd::InputItemKeyboard(true, kelvorxd::InputItemKeyboard::pausedPrompt));
        terminal(parse) << QStringLiteral("Type 'continue' to resume processing\n");
        break;
    case 7:
        if (!paused(stack(parse))) {
            // Handed back unread: the next handler sees the line as it came.
            parse.decrement();
            return pcBad;
        }
        stack(parse).pop();
        break;
    case 8:
        for (const kelvor::InputLine& line : kelvorxd::Kernel::global_->persistantCommand())
            terminal(parse).information("{} {}: {}", line.line_, line.source_, line.text_);
        break;
    case 9:
        for (const QString& name : kelvorxd::KernelFull::global_->registrationOrder())
            terminal(parse).information("{}", name);
        break;
    case 10: {
        const QString name = parse.toString();
        const bool found = kelvorxd::CommandModule::global_ &&
                           kelvorxd::CommandModule::global_->findModule(name);
        terminal(parse).information("{} {}", found ? "found" : "no module", name);
        break;
    }
    case 11:
        offer(parse);
        break;
    case 12: {
        kelvorxd::Globals* globals = kelvorxd::Globals::global_;
        if (!globals)
            throw Exception("The test command has no global values.");
        const double factor = parse.toDouble();
        const double tolerance = parse.toDouble();
        globals->setFactorOfSafety(factor);
        globals->setFactorOfSafetyTol(tolerance);
        break;
    }
    case 13:
        traceSolves(parse);
        break;
    case 14: {
        const kelvorxd::Solver* solver = kelvorxd::Solver::global_;
        if (!solver)
            throw Exception("The test command has no solver.");
        const IString callback = solver->displayTavi().symbolName();
        terminal(parse).information("display callback {}, history {}",
                                    callback.empty() ? IString("none") : callback,
                                    solver->displayHist() ? "set" : "none");
        break;
    }
    case 15: {
        const double critical = parse.toDouble();
        const kelvorxd::CommandModule* module = kelvorxd::CommandModule::global_;
        const QString file = module ? module->modules().file(QStringLiteral("testa")) : QString();
        // The loader opened the module's library locally: its own handle finds the entry point.
        void* library =
            file.isEmpty() ? nullptr : dlopen(file.toLocal8Bit().constData(), RTLD_NOW | RTLD_NOLOAD);
        const auto set = library ? reinterpret_cast<void (*)(double)>(
                                       dlsym(library, "testmoduleSetCritical"))
                                 : nullptr;
        if (set)
            set(critical);
        if (library)
            dlclose(library);
        if (!set)
            throw Exception("The test physics module testa is not loaded.");
        break;
    }
    default:
        return pcBad;
    }
    return pcOK;
}

// The product's engine object, with the test command added once the kernel has made its own.
class TestEngine : public zazevavir::RuvavuVAR {
public:
    bool initialize(kelvor::IKernelInput* input, kelvor::IKernelOutput* output) override
    {
        if (RuvavuVAR::initialize(input, output))
            return true;
        kelvorxd::CommandList* commands = kelvorxd::CommandList::global_;
        if (commands && commands->find(QString::fromLatin1(HostTestCommand::name_)))
            return false; // initialised before
        if (!commands || !commands->add(new HostTestCommand())) {
            const Exception e("The test command could not be added to the command list.");
            return reportInitializeError(&e);
        }
        return false;
    }
};

} // namespace

extern "C" {

__attribute__((visibility("default"))) const char* getName()
{
    return KELVOR_DIM == 3 ? "kelvortest3d" : "kelvortest2d";
}

__attribute__((visibility("default"))) int getMajorVersion()
{
    return 1;
}

__attribute__((visibility("default"))) int getMinorVersion()
{
    return 0;
}

// Null when the engine object cannot be made.
__attribute__((visibility("default"))) void* createInstance()
{
    try {
        return static_cast<void*>(static_cast<kelvor::IProgram*>(new TestEngine()));
    } catch (...) {
        return nullptr;
    }
}

} // extern "C"
