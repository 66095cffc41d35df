// The kernel: binding, factories, the command loop and dispatch, model hooks, and the
// operations that stand for command families not in this build.
#include "kernel/src/kernel.h"

#include "base/src/baseexception.h"
#include "kernel/interface/ikerneloutput.h"
#include "kernel/src/autotestlog.h"
#include "kernel/src/docmanager.h"
#include "kernel/src/modulelist.h"
#include "kernel/src/tavicommand.h"
#include "system/include/resource.h"
#include "system/include/system.h"
#include "module/src/terminal.h"
#include "base/src/asciitext.h"
#include "module/src/commandlist.h"
#include "module/src/globals.h"
#include "module/src/ident.h"
#include "module/src/inputitem.h"
#include "module/src/inputstack.h"
#include "module/src/keyword.h"
#include "module/src/kernelsettings.h"
#include "module/src/noticemanager.h"
#include "module/src/parse.h"
#include "module/src/typeregistry.h"
#include "utility/interface/itextoutput.h"
#include "utility/src/poll.h"
#include "utility/src/thing.h"
#include "utility/src/interruptexception.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>

#include <array>
#include <new>
#include <string>
#include <typeinfo>
#include <utility>

namespace kelvorxd {

// Which command objects may take a line, by the line's first word: each command's leading
// keyword table is read once per distinct word (and synonym setting and state of the list),
// not once per line. A command whose class leaves the operation to Command refuses every line,
// so it is never offered one; one passed over because its table cannot select the word has its
// failed check recorded in its place (when its table stands for a check), so a refused line
// reads as before.
class LeadingWordIndex {
public:
    using Table = std::string_view (Command::*)() const;
    using Checked = bool (Command::*)() const;
    struct Entry {
        struct Offer {
            uint16_t command; // its place in the list
            uint16_t passed;  // the failed checks of the commands passed over before it
        };
        std::vector<Offer> offers; // the commands that may take the line, in the list's order
        int passed = 0;            // the failed checks of those passed over after the last
        // The dispatcher's own answers for the word once every command refused it (a table's
        // entry, from 1, or 0), -1 until asked: it reads its tables after the commands.
        std::array<int, 2> answers{-1, -1};
    };
    // The tables that `table` gives each command, the checks that `checked` tells, for the
    // operation `takes` names.
    LeadingWordIndex(Table table, Checked checked, uint8_t takes)
        : table_(table), checked_(checked), takes_(takes)
    {
    }
    // Null when the index cannot tell (too many commands): every command is then offered it.
    Entry* find(const CommandList& commands, const std::string& word)
    {
        if (commands.size() > maxCommands)
            return nullptr;
        if (commands.generation() != generation_) {
            words_.clear();
            generation_ = commands.generation();
        }
        auto [entry, added] = words_.find(word);
        if (added) {
            uint16_t i = 0;
            for (const CommandList::Entry& e : commands.entries()) {
                const std::string_view table = (e.command->*table_)();
                if (!table.empty() && kelvor::keyword::find(table, word) == 0) {
                    if ((e.command->*checked_)())
                        ++entry->passed;
                } else if (e.takes & takes_) {
                    entry->offers.push_back({i, uint16_t(std::exchange(entry->passed, 0))});
                }
                ++i;
            }
        }
        return entry;
    }

    // Offers the line to the commands in turn until `take` accepts it. The failed checks of the
    // commands passed over since the last one offered the line are recorded together before the
    // next one is. When all refused it and the word stands where it was read, `refused` (when
    // given) is the word's entry, else null.
    template <typename Take>
    bool offer(const CommandList& commands, Parse& parse, Take take, Entry** refused = nullptr)
    {
        if (refused)
            *refused = nullptr;
        const std::string* word = parse.plainWord();
        Entry* entry = word ? find(commands, *word) : nullptr;
        if (!entry)
            return offerEach(commands, 0, take);
        const std::vector<CommandList::Entry>& entries = commands.entries();
        const int first = parse.getTokenIndex();
        for (const Entry::Offer& o : entry->offers) {
            parse.expectKeywords(o.passed);
            if (take(entries[o.command].command))
                return true;
            // A command that refused the line after moving on offers the rest a different word.
            if (parse.getTokenIndex() != first)
                return offerEach(commands, o.command + 1, take);
        }
        parse.expectKeywords(entry->passed);
        if (refused)
            *refused = entry;
        return false;
    }

private:
    // Offers the line to every command from `from` on that can take any.
    template <typename Take> bool offerEach(const CommandList& commands, int from, Take take)
    {
        const std::vector<CommandList::Entry>& entries = commands.entries();
        for (size_t i = size_t(from); i < entries.size(); ++i) {
            if ((entries[i].takes & takes_) && take(entries[i].command))
                return true;
        }
        return false;
    }

    static constexpr int maxCommands = 0xffff;

    Table table_;
    Checked checked_;
    uint8_t takes_;
    uint64_t generation_ = 0; // of the list the words' answers hold for
    kelvor::keyword::WordMemo<Entry> words_;
};

// The dispatch's indexes of the command objects, by the first word and by the word after
// "model".
struct Kernel::WordIndexes {
    LeadingWordIndex first{&Command::leadingKeywords, &Command::leadingKeywordCheck,
                           CommandList::takesLines};
    LeadingWordIndex model{&Command::modelKeywords, &Command::modelKeywordCheck,
                           CommandList::takesModelWords};
};

namespace {

const QString whilePattern = QStringLiteral("\n    While processing line %1 of source %2.");

QString whileFrom(const QList<kelvor::InputLine>& lines)
{
    if (lines.isEmpty())
        return QString();
    return whilePattern.arg(lines.front().line_).arg(lines.front().source_);
}

// An error raised many loops deep gathers a position line or more per loop. Beyond `head` +
// `tail` lines the first (where it was raised) and the last (where it began) are kept, with
// one line that counts those left out, so that the report stays readable.
QString clippedTrail(const QString& text)
{
    constexpr int head = 12;
    constexpr int tail = 12;
    const QStringList lines = text.split(QLatin1Char('\n'));
    if (lines.size() <= head + tail + 1)
        return text;
    static const QRegularExpression marker(QStringLiteral("^    \\.\\.\\. (\\d+) lines left out$"));
    qint64 left = 0;
    for (int i = head; i < lines.size() - tail; ++i) {
        const QRegularExpressionMatch m = marker.match(lines[i]);
        left += m.hasMatch() ? m.captured(1).toLongLong() : 1;
    }
    QStringList kept = lines.mid(0, head);
    kept << QStringLiteral("    ... %1 lines left out").arg(left);
    kept << lines.mid(lines.size() - tail);
    return kept.join(QLatin1Char('\n'));
}

// An address inside the engine library, by which the engine finds its own folder.
const char engineAnchor = 0;

// Leaves a protected current folder for the home path, else the user's home folder, else the
// temporary folder; each candidate is tested once it is the current folder.
template <typename Protected>
void leaveProtectedFolder(const QString& homePath, const Protected& isProtected)
{
    namespace sys = kelvor::system;
    if (!isProtected(sys::getCurrentDirectory()))
        return;
    sys::setCurrentDirectory(homePath);
    if (!isProtected(sys::getCurrentDirectory()))
        return;
    sys::setCurrentDirectory(QDir::homePath());
    if (!isProtected(sys::getCurrentDirectory()))
        return;
    sys::setCurrentDirectory(QDir::tempPath());
}

// The suffixes of the files that a command-line argument names, lower case.
bool isDataFile(const QString& suffix)
{
    static const QStringList data{"b3dat", "b2dat", "j2dat", "j3dat", "dat", "edat", "py", "tvs"};
    return data.contains(suffix);
}

bool isSaveFile(const QString& suffix)
{
    static const QStringList save{"b3sav", "b2sav", "sav", "j2sav", "j3sav"};
    return save.contains(suffix);
}

// A file name as the command parser reads it back: between single quotes, unless the name
// holds a single quote or a backslash, which the parser would read as the end of the text or
// an escape; then quoted so that it still reads back unchanged.
QString quotedName(const QString& name)
{
    if (!name.contains(QLatin1Char('\'')) && !name.contains(QLatin1Char('\\')))
        return QLatin1Char('\'') + name + QLatin1Char('\'');
    return toQString(Parse::convertToDelimited(IString(name)));
}

#if KELVOR_DIM == 3
constexpr const char* testDirectory1 = "../../common/kernel/test3d";
constexpr const char* testDirectory2 = "../../test3d";
#else
constexpr const char* testDirectory1 = "../../common/kernel/test2d";
constexpr const char* testDirectory2 = "../../test2d";
#endif

} // namespace

Kernel* Kernel::global_ = nullptr;

Kernel::ParseStack::ParseStack() = default;
Kernel::ParseStack::~ParseStack() = default;
Kernel::ParseStack::ParseStack(ParseStack&&) noexcept = default;
Kernel::ParseStack& Kernel::ParseStack::operator=(ParseStack&&) noexcept = default;

Kernel::Kernel(kelvor::IKernelInput* input) : KernelBase(input)
{
    global_ = this;
    usesClean(true);
    if (getHomePath().isEmpty())
        setHomePath(QDir::homePath());
    addTestDirectory(testDirectory1);
    addTestDirectory(testDirectory2);
    commandList_ = std::make_unique<CommandList>();
    typeRegistry_ = std::make_unique<TypeRegistry>();
    wordIndexes_ = std::make_unique<WordIndexes>();
    resetResultsInterval();
}

Kernel::~Kernel()
{
    parse_.clear();
    spareParse_.reset();
    typeRegistry_.reset();
    commandList_.reset();
    delete term_;
    term_ = nullptr;
    if (global_ == this)
        global_ = nullptr;
}

// Kernel base operations.

void Kernel::logEvent(const QString& event)
{
    if (output_)
        output_->logEvent(event);
}

bool Kernel::getAutoTestMode() const
{
    return autoTestMode();
}

// Model hooks: the module list first (once the module command object has made it), then the
// command objects in the command list's order.

void Kernel::resetModel(bool quiet)
{
    const bool wasResetting = kelvor::Thing::modelResetInProgress_.exchange(true);
    struct Restore {
        bool value;
        ~Restore() { kelvor::Thing::modelResetInProgress_.store(value); }
    } restore{wasResetting};
    kelvor::Thing::clearAllHandles();
    resetModelImplementation(quiet);
    if (!quiet)
        resetModelState();
    clearModelChanged();
}

void Kernel::resetModelImplementation(bool)
{
    if (Settings* settings = Settings::instance()) {
        settings->setSafeConversion(true);
        settings->setUnrepeatable(false);
        settings->setJobTitle(QString());
    }
    KernelInput::reset();
    ModuleList* modules = ModuleList::global_;
    CommandList* commands = CommandList::global_;
    if (modules)
        modules->preResetModel();
    if (commands)
        commands->preResetModel();
    if (modules)
        modules->resetModel();
    if (commands)
        commands->resetModel();
    resetResultsInterval();
    restartAutoModelSave();
}

void Kernel::resetProject(bool)
{
    ModuleList* modules = ModuleList::global_;
    CommandList* commands = CommandList::global_;
    if (modules)
        modules->preResetProject();
    if (commands) {
        for (Command* command : *commands)
            command->preResetProject();
    }
    if (modules)
        modules->resetProject();
    if (commands) {
        for (Command* command : *commands)
            command->resetProject();
    }
}

// Clean passes until no command object asks for another; each pass counts in the model-wide
// values.
void Kernel::cleanModel(bool all)
{
    CommandList* commands = CommandList::global_;
    bool again = true;
    while (again) {
        again = false;
        if (Globals* globals = Globals::global_)
            globals->incrementCleanCounter();
        if (ModuleList* modules = ModuleList::global_)
            modules->cleanModel(all);
        if (!commands)
            break;
        for (Command* command : *commands)
            command->preCleanModel(all);
        for (Command* command : *commands)
            command->cleanModel(all);
        for (Command* command : *commands) {
            if (command->postCleanModel(all)) {
                again = true;
                break;
            }
        }
    }
}

void Kernel::calmModel()
{
    if (ModuleList* modules = ModuleList::global_)
        modules->calmModel();
    if (CommandList* commands = CommandList::global_) {
        for (Command* command : *commands)
            command->calmModel();
    }
}

// Filtering is the modules' business; the command objects take no part.
void Kernel::filterModel(const IRange& range)
{
    if (ModuleList* modules = ModuleList::global_)
        modules->filterModel(range);
}

// The modules' extent; none without modules. In the 2D build the third axis is [0, 0].
DExtent3 Kernel::getExtent() const
{
    const ModuleList* modules = ModuleList::global_;
    if (!modules)
        return DExtent3::nothing();
    const DExtent e = modules->getExtent();
#if KELVOR_DIM == 3
    return e;
#else
    if (e == DExtent::nothing())
        return DExtent3::nothing();
    return DExtent3(DVect3(e.tx1_, e.ty1_, 0.0), DVect3(e.tx2_, e.ty2_, 0.0));
#endif
}

void Kernel::resetResultsInterval()
{
    resultsIntervalOn_ = false;
    resultsIntervalProcess_ = nullptr;
    resultsIntervalTime_ = 0.0;
    resultsIntervalStep_ = 0;
    resultsIntervalIndex_ = 1;
    resultsIntervalPrefix_.clear();
    resultsIntervalClock_ = 3600;
    resultsIntervalBaseClock_ = monotonicMs();
    resultsIntervalLastClock_ = resultsIntervalBaseClock_;
    resultsIntervalBaseTime_ = 0.0;
    resultsIntervalBaseStep_ = 0;
    resultsIntervalLast_ = 0;
    resultsIntervalAccumulatedTime_ = 0;
    resultsAskToOverwrite_ = true;
    resultsRecordings_.clear();
}

// Factories.

Parse* Kernel::createParseObject(InputStack* stack)
{
    return new Parse(stack);
}

Terminal* Kernel::createTerminal(kelvor::IKernelOutput* output, kelvor::ITextOutput* text,
                                 kelvor::ITextInput* input)
{
    if (!output)
        output = output_;
    if (!text && output)
        text = output->getITextOutput();
    if (!input)
        input = KernelInput::global_;
    return new Terminal(output, text, input);
}

InputStack* Kernel::createInputStack(Terminal*)
{
    auto* stack = new InputStack(term_);
    stack->setTextInput(this);
    // Lines are shown while the settings' echo is on, each built in one allocation.
    stack->setEcho(
        [this](const QString& prompt, const QString& text) {
            QString line;
            line.reserve(prompt.size() + text.size() + 1);
            line.append(prompt).append(text).append(QLatin1Char('\n'));
            writeText(line);
        },
        &Terminal::echoOn);
    return stack;
}

void Kernel::writeText(const QString& text)
{
    if (term_) {
        // The terminal hands what it is written to its text output as text again: an ASCII
        // text (an echoed line, most listings) goes there as it is, without the trip through
        // UTF-8. A terminal of another type may write otherwise, and takes the stream's way.
        if (typeid(*term_) == typeid(Terminal) && kelvor::isAsciiText(text)) {
            if (kelvor::ITextOutput* out = term_->getITextOutput(); out && !text.isEmpty())
                out->output(text);
            return;
        }
        *term_ << text;
        return;
    }
    if (kelvor::ITextOutput* out = output_ ? output_->getITextOutput() : nullptr)
        out->output(text);
}

void Kernel::reportError(const QString& message, int line, const QString& source, bool expected)
{
    if (term_)
        term_->error(message, line, source, expected);
    else if (output_)
        output_->error(message, line, source, expected);
}

QString Kernel::promptText() const
{
    const Ident* ident = Ident::instance();
    return ident ? ident->getPrompt() : QString();
}

Parse* Kernel::createParse(InputStack* stack)
{
    // The kernel's signals outlive the stacks it makes (its own loops' and its callers'
    // short-lived ones).
    stack->forwardNotices(&pushInputItem, &popInputItem);
    Parse* parse = createParseObject(stack);
    // The command's output text goes to the terminal.
    if (term_)
        parse->setTarget(term_);
    return parse;
}

kelvor::IParse* Kernel::createStackAndParse(const QString& text)
{
    InputStack* stack = createInputStack(term_);
    std::unique_ptr<Parse> parse;
    try {
        parse.reset(createParse(stack));
    } catch (...) {
        delete stack;
        throw;
    }
    kelvor::InputLine line(text, QStringLiteral("Command Line"), 1, false, false);
    line.newAllowed_ = true;
    line.safeInterruptAllowed_ = true;
    parse->addTokens(line);
    return parse.release();
}

// Binding.

bool Kernel::initialize(kelvor::IKernelInput* input, kelvor::IKernelOutput* output)
{
    try {
        kelvor::system::setEngineDirectory(&engineAnchor);
        setIKernelInput(input);
        output_ = output;
        delete term_;
        term_ = nullptr;
        term_ = createTerminal(nullptr, nullptr, nullptr);
        Terminal::global_ = term_;
        if (Settings* settings = Settings::instance())
            settings->loadPersistant();
        const Ident* ident = Ident::instance();
        const QString registry = ident ? ident->getRegistryString() : QString();
        leaveProtectedFolder(getHomePath(), [this, &registry](const QString& folder) {
            return isDirectoryProtected(folder, registry);
        });
        return false;
    } catch (const std::exception& e) {
        return reportInitializeError(&e);
    } catch (...) {
        return reportInitializeError(nullptr);
    }
}

bool Kernel::reportInitializeError(const std::exception* e)
{
    const QString message =
        e ? QString::fromUtf8(e->what()) : QStringLiteral("Unknown fatal error.");
    if (output_)
        output_->error(message, 0, QString(), false);
    return true;
}

bool Kernel::isDirectoryProtected(const QString& folder, const QString& registry) const
{
    return kelvor::system::isDirectoryProtected(folder, registry);
}

bool Kernel::disconnectFromInterface()
{
    output_ = nullptr;
    if (term_)
        term_->disconnectOutput();
    setIKernelInput(nullptr);
    return true;
}

void Kernel::notAvailable(const char* what) const
{
    throw Exception("{} is not available in this engine yet.", what);
}

// Command-line arguments.

bool Kernel::preCommandLineArguments(QStringList*)
{
    return false;
}

bool Kernel::commandLineArguments(const QStringList& arguments)
{
    const QList<kelvor::InputLine> lines = fromCommandLineArguments(arguments);
    if (!lines.isEmpty())
        processCommands(lines, QString(), false);
    return false;
}

QList<kelvor::InputLine> Kernel::fromCommandLineArguments(const QStringList& arguments)
{
    QStringList texts;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QLatin1String("quit")) {
            texts << argument;
        } else if (argument == QLatin1String("-test")) {
            if (i + 1 == arguments.size())
                break;
            texts << QStringLiteral("-test start ") + quotedName(arguments[++i]);
            texts << QStringLiteral("program quit");
        } else {
            const QString suffix = QFileInfo(argument).suffix().toLower();
            if (isDataFile(suffix))
                texts << QStringLiteral("program call ") + quotedName(argument);
            else if (isSaveFile(suffix))
                texts << QStringLiteral("model restore ") + quotedName(argument);
        }
    }
    QList<kelvor::InputLine> lines;
    for (int i = 0; i < texts.size(); ++i) {
        kelvor::InputLine line(texts[i], QStringLiteral("Command Line"), uint32_t(i + 1), false,
                               false);
        line.newAllowed_ = true;
        line.safeInterruptAllowed_ = true;
        lines << line;
    }
    return lines;
}

// The command loop.

QString Kernel::processCommands(kelvor::IInputItem* item, const QString& inputPath, bool recursive,
                                bool suppress)
{
    std::unique_ptr<kelvor::IInputItem> owned(item);
    if (parse_.empty())
        quitting_ = false;
    if (!parse_.empty() && !recursive) {
        parse_.back().storedInput_.push_back(std::move(owned));
        parse_.back().storedInputPath_.push_back(inputPath.toStdString());
        return QString();
    }
    if (parse_.size() >= maxLoopDepth)
        throw Exception("Command loops nest too deeply: at most {} may run inside each other "
                        "(command sections of scripts, callbacks and what they call).",
                        maxLoopDepth);
    kelvor::StartKernelTimingObject timing;
    // Lines of the outermost loop are recorded; a nested loop runs on behalf of a recorded line
    // (a script's command section), unless it asked to be recorded (the persistent commands).
    const bool recordLines = parse_.empty() || std::exchange(recordNested_, false);
    InputStack* stack = nullptr;
    {
        std::unique_ptr<Parse> parse = takeSpareParse();
        if (parse) {
            stack = parse->getStack();
        } else {
            stack = createInputStack(term_);
            try {
                parse.reset(createParse(stack));
            } catch (...) {
                delete stack;
                throw;
            }
        }
        stack->setRecord(this, recordLines);
        // Made in place: a moved entry would be destroyed too.
        parse_.emplace_back().parse_ = std::move(parse);
    }
    const size_t depth = parse_.size();
    struct PopEntry {
        Kernel& kernel;
        size_t depth;
        ~PopEntry()
        {
            std::vector<ParseStack>& stack = kernel.parse_;
            if (stack.size() >= depth) {
                kernel.keepSpareParse(stack[depth - 1].parse_);
                stack.erase(stack.begin() + std::ptrdiff_t(depth - 1), stack.end());
            }
        }
    } pop{*this, depth};
    stack->push(owned.release());
    if (suppress)
        stack->suppressEcho();
    QString result;
    try {
        for (;;) {
            Parse& parse = *parse_[depth - 1].parse_;
            if (recursive) {
                while (!commandLoopNoCatch(parse)) {
                }
            } else {
                result = commandLoop(parse);
            }
            if (!result.isEmpty() || quitting_)
                break;
            auto& stored = parse_[depth - 1].storedInput_;
            if (stored.empty())
                break;
            std::unique_ptr<kelvor::IInputItem> next = std::move(stored.front());
            stored.erase(stored.begin());
            auto& paths = parse_[depth - 1].storedInputPath_;
            if (!paths.empty())
                paths.erase(paths.begin());
            stack->push(next.release());
        }
    } catch (const QuitException&) {
        throw;
    } catch (const std::exception& e) {
        if (!recursive)
            throw;
        throw Exception(
            IString(clippedTrail(QString::fromUtf8(e.what()) +
                                 whileFrom(parse_[depth - 1].parse_->getOriginalInput()))));
    }
    return result;
}

std::unique_ptr<Parse> Kernel::takeSpareParse()
{
    std::unique_ptr<Parse> parse = std::move(spareParse_);
    // A terminal made since the parser was kept is not its stack's.
    if (parse && parse->getStack()->getTerm() != term_)
        parse.reset();
    if (parse)
        parse->clear();
    return parse;
}

void Kernel::keepSpareParse(std::unique_ptr<Parse>& parse) noexcept
{
    // Only a parser as a new one stands is kept: its stack empty, its output to the terminal,
    // no pagination or header recording left open.
    if (spareParse_ || !parse)
        return;
    const InputStack* stack = parse->getStack();
    if (!stack || stack->size() != 0 || stack->getTerm() != term_ ||
        parse->target() != static_cast<shared::IStream*>(term_) || parse->paginated() ||
        parse->recordHeader())
        return;
    spareParse_ = std::move(parse);
}

QString Kernel::processCommands(const QList<kelvor::InputLine>& lines, const QString& inputPath,
                                bool recursive)
{
    if (remoteConnection_) {
        if (!remoteProcess_ || remoteProcess_->state() != QProcess::Running) {
            // The interpreter has ended: remote mode ends with it, so later input runs again.
            remoteConnection_ = false;
            remoteProcess_.reset();
            return QStringLiteral("process is closed");
        }
        for (const kelvor::InputLine& line : lines)
            remoteProcess_->write(line.text_.toUtf8() + '\n');
        return QString();
    }
    return processCommands(new InputItemStringList(lines), inputPath, recursive, false);
}

QString Kernel::processCommand(const kelvor::InputLine& line, const QString& inputPath,
                               bool recursive)
{
    return processCommands(QList<kelvor::InputLine>{line}, inputPath, recursive);
}

QString Kernel::buildWhileFrom() const
{
    if (parse_.empty() || !parse_.back().parse_)
        return QString();
    return whileFrom(parse_.back().parse_->getOriginalInput());
}

QString Kernel::commandLoop(Parse& parse)
{
    InputStack* stack = parse.getStack();
    try {
        while (!commandLoopNoCatch(parse)) {
        }
        return QString();
    } catch (const std::bad_alloc&) {
        const int line = parse.getLine();
        const QString source = parse.getSource();
        if (stack)
            stack->popAll(true);
        parse.clear();
        const QString text = QStringLiteral("Memory allocation error, probably caused by "
                                            "insufficient memory.\n    It may be necessary to "
                                            "restart.");
        reportError(text, line, source, false);
        return text;
    } catch (const std::exception& e) {
        const QString text = QString::fromUtf8(e.what()) + buildWhileFrom();
        reportError(text, parse.getLine(), parse.getSource(), false);
        if (stack)
            stack->popAll(true);
        stopPlayback();
        parse.clear();
        return text;
    } catch (...) {
        const int line = parse.getLine();
        const QString source = parse.getSource();
        QString text = QStringLiteral("Unknown fatal error.");
        if (line != 0 && !source.isEmpty())
            text += whilePattern.arg(line).arg(source);
        reportError(text, line, source, false);
        if (stack)
            stack->popAll(false);
        parse.clear();
        abort();
        return text;
    }
}

bool Kernel::commandLoopNoCatch(Parse& parse)
{
    InputStack* stack = parse.getStack();
    kelvor::Poll& poll = loopPoll_;
    bool fullCheck = true;
    kelvor::InputContext context;
    context.prompt_ = promptText();
    context.undoAllowed_ = true;
    context.continuation_ = false;
    context.checkExpectedError_ = true;
    // The echo and the command log mask a definition's body lines by the record's rule, with
    // the same state: a masker fed the lines the parser left unsplit, afresh after each split one
    // (made at the first such line: most loops meet none; on the heap, as an optional's storage
    // would be zeroed at every call).
    std::unique_ptr<SecretMasker> bodyMasker;
    try {
        do {
            if (std::exchange(fullCheck, false))
                poll.checkNow();
            else
                poll();
            interruptCheck();
            if (!stack || !stack->current())
                return true;
            poll();
            context.wait_ = context.continuation_;
            context.undoAllowed_ = !context.continuation_;
            bool recordDue = false;
            kelvor::InputLine line = stack->getInput(context, &recordDue);
            try {
                poll();
                if (line.text_.isEmpty() && !stack->current()) {
                    // The input ended. A command still waiting for its continuation (or for the
                    // end of its block) runs as it stands, so that it is reported rather than
                    // lost.
                    if (!context.continuation_ || parse.getOriginalInput().isEmpty())
                        return true;
                    // A definition typed at the console takes the lines typed after it.
                    TaviCommand::continueTypedDefinition(parse, context);
                    context.continuation_ = false;
                    line = parse.getOriginalInput().back();
                } else {
                    poll();
                    const int index = int(parse.getOriginalInput().size());
                    context.continuation_ = parse.addTokens(line);
                    // The line is split once; the record, the echo and the command log show it
                    // as the parser holds it, with the command's secret masked. A line that
                    // joined a definition's body holds no tokens of its own: the record's masker
                    // splits it.
                    const bool split = parse.lastLineSplit();
                    if (recordDue && !split) {
                        recordDue = false;
                        stack->record(line);
                    }
                    QString body;
                    if (split) {
                        if (bodyMasker)
                            bodyMasker->reset();
                    } else {
                        if (!bodyMasker)
                            bodyMasker = std::make_unique<SecretMasker>();
                        body = bodyMasker->mask(line.text_);
                    }
                    const bool shown = stack->echoDue();
                    const bool logged = autoTestMode();
                    if (recordDue || shown || logged) {
                        const QString text = split ? parse.maskedLine(index) : body;
                        if (std::exchange(recordDue, false))
                            stack->record(line, &text);
                        if (shown)
                            stack->echo(context.prompt_, text);
                        if (logged)
                            autotestlog::append(autotestlog::Log::Command, text);
                    }
                    if (context.continuation_)
                        continue;
                }
            } catch (...) {
                // A line that was read is recorded even when it never reached the parser.
                if (recordDue)
                    stack->record(line);
                throw;
            }
            if (!parse.isToken()) {
                parse.clear();
                continue;
            }
            poll();
            {
                static const QString noSource;
                const kelvor::InputLine* current = parse.currentInputLine();
                setCurrentInput(current ? int(current->line_) : 0,
                                current ? current->source_ : noSource, parse.interactiveSource(),
                                line.newAllowed_, line.safeInterruptAllowed_);
            }
            executeDeferredCallbacks();
            const ProcessCode code = processCommand(parse);
            executeDeferredCallbacks();
            poll();
            if (NoticeManager* notices = NoticeManager::global_)
                notices->tag(notices->getCommandNotice(), !getInCycle());
            poll();
            postProcessCommand();
            poll();
            if (code == Command::pcBad && parse.isToken())
                parse.checkError(kelvor::IParse::rcBad);
            if (code == Command::pcQuit && stack && !Command::checkModelAndProject(*stack)) {
                // "abort" was emitted: no further command runs, in this loop or around it.
                quitting_ = true;
                throw QuitException();
            }
            if (parse.isToken())
                parse.checkError(kelvor::IParse::rcExtra);
            parse.clear();
            poll();
            if (term_)
                term_->safeInterruptCheck(InputStackStateCalculator(stack));
        } while (true);
    } catch (const kelvor::InterruptException& e) {
        executeDeferredCallbacks();
        if (!e.safe_) {
            if (Settings* settings = Settings::instance())
                settings->setUnrepeatable(true);
        }
        const QString message = QString::fromUtf8(e.what()) + buildWhileFrom();
        if (processException(parse, e, message))
            throw;
        return false;
    } catch (const QuitException&) {
        endByQuit(parse);
        return true;
    } catch (const std::exception& e) {
        executeDeferredCallbacks();
        QString message = QString::fromUtf8(e.what());
        if (message == QLatin1String("quit")) {
            endByQuit(parse);
            return true;
        }
        if (message.startsWith(QLatin1String("help"))) {
            parse << message.mid(4) << "\n";
            parse.flush();
            parse.clear();
            return false;
        }
        if (!getInCycle()) {
            if (NoticeManager* notices = NoticeManager::global_)
                notices->notify();
        }
        poll();
        message += buildWhileFrom();
        if (autoTestMode())
            autotestlog::append(autotestlog::Log::Error, message);
        if (processException(parse, e, message))
            throw;
        return false;
    }
}

void Kernel::endByQuit(Parse& parse)
{
    parse.clear();
    if (!quitting_) {
        quitting_ = true;
        abort();
    }
    // A nested loop (a script's command section, the persistent commands) ends the loops
    // around it too.
    if (parse_.size() > 1)
        throw QuitException();
}

bool Kernel::processException(Parse& parse, const std::exception& e, const QString& message)
{
    InputStack* stack = parse.getStack();
    if (stack && stack->popToExpectedErrorItem()) {
        if (!stack->current() || stack->current()->isInteractive())
            addError(message);
        return true;
    }
    const int line = parse.getLine();
    const QString source = parse.getSource();
    parse.clear();
    reportError(message, line, source, true);
    if (stack && stack->current() && stack->current()->isInteractive())
        addError(QString::fromUtf8(e.what()));
    return false;
}

Kernel::ProcessCode Kernel::processCommand(Parse& parse)
{
    kelvor::Poll& poll = commandPoll_;
    // Script values in the data slots become the texts every command reads.
    TaviCommand::substitute(parse);
    // The first word's entry in the index when every command refused it.
    LeadingWordIndex::Entry* refused = nullptr;
    if (CommandList* commands = CommandList::global_) {
        // Only the commands whose leading keywords can select the first word are offered it.
        if (wordIndexes_->first.offer(
                *commands, parse,
                [&](Command* command) {
                    poll();
                    return command->processCommand(parse) == Command::pcOK;
                },
                &refused))
            return Command::pcOK;
    }
    // The top keyword the first word selects, when the program words' refusal told it.
    int top = 0;
    if (!autoTestMode()) {
        // A top keyword ("model") that spells no program word is refused by the program words
        // at once: only their failed check is recorded. The index's entry keeps the answer for
        // the word it stands for.
        if (refused && parse.getTokenIndex() == 0) {
            int& answer = refused->answers[0];
            if (answer < 0)
                answer = programRefusal(*parse.plainWord());
            top = answer;
        } else {
            top = programRefusesFirstWord(parse);
        }
        if (top != 0) {
            parse.expectKeywords(1);
        } else {
            const ProcessCode code = programCommand(parse);
            if (code != Command::pcBad)
                return code;
        }
    }
    uint32_t index = uint32_t(top);
    if (top != 0) {
        // The word stands where the refusal read it: the top keyword is taken.
        parse.increment();
    } else if (parse.isKeyword("data,model,plot,program,project,-test", topWords_, &index) !=
               kelvor::IParse::rcOK) {
        // The legacy words come last, so that no current keyword loses a word to them.
        if (!oldCommands(parse))
            return Command::pcBad;
        poll();
        return Command::pcOK;
    }
    switch (index) {
    case 1:
        dataCommand(parse);
        break;
    case 2:
        modelCommand(parse);
        break;
    case 3:
        if (output_)
            output_->interfacePlotCommand(parse);
        break;
    case 4:
        return programCommand(parse);
    case 5:
        projectCommand(parse);
        break;
    case 6:
        test(parse);
        break;
    default:
        return Command::pcBad;
    }
    poll();
    return Command::pcOK;
}

bool Kernel::offerModelCommand(Parse& parse, std::array<int, 2>** answers)
{
    if (answers)
        *answers = nullptr;
    CommandList* commands = CommandList::global_;
    if (!commands)
        return false;
    // As the first word is offered in processCommand, by the commands' model keywords.
    LeadingWordIndex::Entry* refused = nullptr;
    const bool taken = wordIndexes_->model.offer(
        *commands, parse, [&](Command* command) { return command->modelCommand(parse); },
        answers ? &refused : nullptr);
    if (refused)
        *answers = &refused->answers;
    return taken;
}

void Kernel::askToTagInEditor(const QString& source, long long line, long long columnStart,
                              long long columnEnd)
{
    tagInEditor(source, line, columnStart, columnEnd);
}

void Kernel::startProcessingFile(const QString& file, const QString& type)
{
    IKernelBase::startProcessingFile(file, type);
}

void Kernel::stopProcessingFile(const QString& file, const QString& type)
{
    IKernelBase::stopProcessingFile(file, type);
}

// Documentation: without the documentation database there is nothing to add to and nothing
// to check against.

void Kernel::addCommandDocumentation(const QString& name, const QStringList& lines)
{
    // String lists are always read with full checking.
    if (DocManager* docs = DocManager::global_)
        docs->addCommandDocStringList(name, lines, true);
}

void Kernel::addCommandDocumentation(const QString& name)
{
    static_cast<kelvor::IKernel*>(this)->addCommandDocumentation(
        name, kelvor::resource::getResourceContents(QStringLiteral("kernel"), name));
}

void Kernel::addKernelDocumentation()
{
    DocManager* docs = DocManager::global_;
    if (!docs)
        return;
    docs->setDoSphinx(true);
    bool loaded = false;
    const QString folder = DocManager::docDirectoryString();
    for (const bool commands : {true, false}) {
        const QString path =
            folder + (commands ? QStringLiteral("/out_commands.txt") : QStringLiteral("/out_tavi.txt"));
        if (!QFileInfo(path).isFile())
            continue;
        shared::FileReadErr file{IString(path)};
        file.open(shared::IFile::Text);
        QStringList lines;
        for (const std::string& line : file.readAllLines())
            lines.append(QString::fromUtf8(line.data(), int(line.size())));
        file.close();
        if (lines.isEmpty())
            continue;
        if (commands)
            addSphinxCommands(lines);
        else
            addSphinxTavi(lines);
        loaded = true;
    }
    if (!loaded)
        docs->setDoSphinx(false);
}

void Kernel::addSphinxCommands(const QStringList& lines)
{
    if (DocManager* docs = DocManager::global_)
        docs->addSphinxCommands(lines);
}

void Kernel::addSphinxTavi(const QStringList& lines)
{
    if (DocManager* docs = DocManager::global_)
        docs->addSphinxTavi(lines);
}

QString Kernel::outputCommandsForModel()
{
    if (DocManager* docs = DocManager::global_)
        return docs->outputCommands();
    return {};
}

QString Kernel::outputTaviForModel()
{
    if (DocManager* docs = DocManager::global_)
        return docs->outputTavi();
    return {};
}

int Kernel::testValidCommand(const QString& command, QString* message)
{
    if (DocManager* docs = DocManager::global_)
        return docs->validateLine(command, message);
    return -1;
}

int Kernel::testValidCommandText(const QString& text, QString* message, QList<int>* lines)
{
    if (DocManager* docs = DocManager::global_)
        return docs->validateText(text, message, lines);
    return -1;
}

QPair<QString, QString> Kernel::expandCommandKeyword(const QString& text, QString& expanded,
                                                     int cursor)
{
    if (DocManager* docs = DocManager::global_)
        return docs->validateLineExpand(text, expanded, cursor);
    return {};
}

QStringList Kernel::getCommandInformation(const QString& text, int position, bool full)
{
    if (DocManager* docs = DocManager::global_)
        return docs->getCommandInformation(text, position, full);
    return {};
}

QStringList Kernel::getAllTypeKeywords() const
{
    const TypeRegistry* types = TypeRegistry::global_;
    return types ? types->getAllTypeKeywords() : QStringList();
}

} // namespace kelvorxd
