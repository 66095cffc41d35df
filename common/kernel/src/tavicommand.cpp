// TaviCommand: script definitions, inline script lines and script values in command lines.
#include "kernel/src/tavicommand.h"
#include "kernel/src/kernelaccess.h"

#include "base/src/baseexception.h"
#include "kernel/src/historytavi.h"
#include "kernel/src/kernelfull.h"
#include "kernel/src/particletracetavi.h"
#include "kernel/interface/ikernelinput.h"
#include "module/src/cyclelist.h"
#include "module/src/kernelinput.h"
#include "module/src/tavicallback.h"
#include "module/src/parse.h"
#include "module/src/terminal.h"
#include "shared/src/archive.h"
#include "tavi/src/globalruntime.h"
#include "tavi/src/main.h"
#include "tavi/lang/helpers.h"
#include "tavi/lang/language.h"
#include "tavi/src/functioninfo.h"
#include "tavi/src/symbol.h"
#include "utility/src/textstream.h"

#include <QtCore/QRegularExpression>

#include <cfloat>
#include <climits>
#include <typeinfo>
#include <utility>
#include <vector>

namespace kelvorxd {

namespace {

using kernelaccess::autoTest;

using Mark = std::unique_ptr<kelvor::IParse::IMark>;

bool isInlineToken(const IString& token)
{
    return token.size() > 1 && token.front() == '@';
}

bool isBracketToken(const IString& token)
{
    return token.size() >= 2 && token.front() == '[' && token.back() == ']';
}

bool opensDefinition(const Parse& parse)
{
    return parse.getType() == ParseTavi::type_ &&
           static_cast<const ParseTavi&>(parse).opensDefinition();
}

// The text of a value as a command reads it: texts are quoted when they need it.
QString valueText(const tavi::Parameter& value)
{
    if (value.type() == tavi::ParameterType::String)
        return toQString(Parse::convertToDelimited(value.toString()));
    return toQString(value.toString());
}

void print(Parse& parse, const IString& text)
{
    if (text.empty())
        return;
    parse << toQString(text) << "\n";
    parse.flush();
}

void skipRest(const Parse& parse)
{
    while (parse.isToken())
        parse.increment();
}

// The argument names of an operator header "tavi operator NAME(A, B, C)", as the header line
// has them: in parentheses, separated by commas.
QStringList operatorArguments(const QString& header)
{
    static const QRegularExpression form(QStringLiteral("^\\s*\\S+\\s+\\S+\\s+([^\\s(;]+)([^;]*)"));
    const QRegularExpressionMatch m = form.match(header);
    const QString rest = m.hasMatch() ? m.captured(2).trimmed() : QString();
    if (!rest.startsWith(QLatin1Char('(')))
        throw Exception("A TAVI operator requires at least one argument delimited by '()'");
    const int close = int(rest.indexOf(QLatin1Char(')')));
    if (close < 0 || !rest.mid(close + 1).trimmed().isEmpty())
        throw Exception("Argument names must be delimited by commas and parenthesis (a,b,c)");
    static const QRegularExpression blank(QStringLiteral("\\s"));
    QStringList names;
    for (const QString& part : rest.mid(1, close - 1).split(QLatin1Char(','))) {
        const QString name = part.trimmed();
        if (name.isEmpty())
            throw Exception("Syntax error defining operator arguments.");
        if (name.contains(blank))
            throw Exception("Argument names must be delimited by commas and parenthesis (a,b,c)");
        names.push_back(name);
    }
    return names;
}

// The definition of the command's block: its name and arguments from the header tokens
// ("define NAME A B", "tavi define NAME A B", "tavi operator NAME(A, B)"), its source from the
// gathered lines.
void define(Parse& parse)
{
    tavi::FunctionInfo info;
    Mark mark(parse.createMark(0));
    const QString first = QString(parse.getToken(mark.get())).toLower();
    parse.increment(mark.get());
    if (first == QLatin1String("tavi")) {
        uint32_t index = 0;
        if (parse.isKeyword(ParseTavi::taviKeywords, &index, mark.get()) == kelvor::IParse::rcOK)
            info.operator_ = index == 12;
    }
    QString header;
    while (parse.isToken(mark.get())) {
        header += QString(parse.getToken(mark.get())) + QLatin1Char(' ');
        parse.increment(mark.get());
    }
    static const QRegularExpression separators(QStringLiteral("[\\s,()]+"));
    const QStringList words = header.split(separators, Qt::SkipEmptyParts);
    if (words.isEmpty())
        parse.checkError(kelvor::IParse::rcMiss, mark.get());
    info.name_ = words.front().toStdString();
    const QList<kelvor::InputLine>& lines = parse.getOriginalInput();
    if (info.operator_ && !lines.isEmpty()) {
        for (const QString& a : operatorArguments(lines.front().text_))
            info.arguments_.push_back(a.toStdString());
    } else {
        for (int i = 1; i < words.size(); ++i)
            info.arguments_.push_back(words[i].toStdString());
    }
    info.source_.assign(lines.begin(), lines.end());
    skipRest(parse);
    tavi::lang::define(info);
    if (KernelFull::global_)
        KernelFull::global_->setModelChanged();
}

// "tavi -create NAME [VALUE]": a new global symbol, with the value when one is given.
void createSymbol(Parse& parse)
{
    if (!parse.isToken())
        parse.checkError(kelvor::IParse::rcMiss);
    QString name;
    if (parse.isString(&name) != kelvor::IParse::rcOK) {
        name = QString(parse.getToken());
        parse.increment();
    }
    // A created name keeps its '@' in automatic-test mode, where '@' lines are no script.
    if (!autoTest() && name.startsWith(QLatin1Char('@')))
        name.remove(0, 1);
    tavi::Symbol* symbol =
        tavi::Main::global_->globalRuntime()->createSymbol(IString(name), IStringList());
    if (!symbol)
        throw Exception("TAVI symbol %1 already exists.", IString(name));
    tavi::Parameter value(int64_t(0));
    if (tavi::isParameter(parse, &value) == kelvor::IParse::rcOK) {
        symbol->value() = value;
        tavi::Symbol::modified_ = true;
    }
    parse.information("TAVI symbol %1 create with value %2 %3.", symbol->name(),
                      tavi::Parameter::nameFromType(symbol->value().type()),
                      symbol->value().toString());
}

// "tavi -set NAME VALUE ...": values into existing symbols or locals of the running function.
void setSymbols(Parse& parse)
{
    if (!parse.isToken())
        parse.checkError(kelvor::IParse::rcMiss);
    while (parse.isToken()) {
        tavi::Parameter* target = nullptr;
        if (tavi::isSymbolOrLocal(parse, &target) != kelvor::IParse::rcOK || !target)
            throw Exception("A valid TAVI symbol or local must be specified.");
        *target = tavi::toParameter(parse);
    }
}

// "tavi structure NAME MEMBER ...".
void defineStructure(Parse& parse)
{
    if (!parse.isToken())
        parse.checkError(kelvor::IParse::rcMiss);
    const IString name(parse.getToken());
    parse.increment();
    IStringList members;
    while (parse.isToken()) {
        members.push_back(IString(parse.getToken()));
        parse.increment();
    }
    tavi::Main::global_->globalRuntime()->defineStructure(name, members);
}

// "tavi history FUNCTION ...": a script history, made by the history list.
void createHistory(Parse& parse)
{
    HistoryList* list = HistoryList::global_;
    if (!list)
        throw Exception("There is no history list.");
    const HistoryTavi prototype;
    list->parseWithClass(parse, prototype);
}

// "tavi trace [name NAME] FUNCTION": a script trace, added to the trace list.
void createTrace(Parse& parse)
{
    ParticleTraceList* list = ParticleTraceList::global_;
    if (!list)
        throw Exception("There is no particle trace list.");
    QString name;
    if (parse.isKeyword("name") == kelvor::IParse::rcOK)
        name = parse.toName();
    auto trace = std::make_unique<ParticleTraceTavi>(name);
    trace->parseInternal(parse);
    ParticleTraceTavi* added = trace.get();
    list->addParticleTrace(trace.release());
    if (KernelFull::global_)
        KernelFull::global_->setModelChanged();
    parse.information("Created particle trace %1 %2", IString(added->getName()),
                      IString(added->getLabel()));
}

// The event named by the next word, as its index among the registered events (0-based).
int readEvent(Parse& parse, const TaviCallList& list, QString* name)
{
    const QString events = list.getRegEvents();
    if (events.isEmpty())
        throw Exception("There are no events to call functions on.");
    const uint32_t index = parse.toKeyword(events);
    *name = events.split(QLatin1Char(',')).value(int(index) - 1);
    return int(index) - 1;
}

// "tavi callback ...". With the cycle sequence: "add|remove FUNCTION [argument V]..." then
// "event E" or a position (adding: then "interval N"); removing with neither takes the
// function off every event and position. Without it, the indexed form "N [remove] FUNCTION
// [argument V]...".
void callbackCommand(Parse& parse)
{
    if (parse.getType() != ParseTavi::type_)
        throw std::bad_cast();
    TaviCallList* list = TaviCallList::global_;
    if (!list)
        throw Exception("There is no list of scripting callbacks.");
    if (CycleList::global_) {
        const bool removing = parse.toKeyword("add,remove") == 2;
        TaviCallback callback(nullptr);
        callback.parse(parse, false, !removing);
        QString event;
        if (!removing) {
            if (parse.isKeyword("event") == kelvor::IParse::rcOK) {
                const int index = readEvent(parse, *list, &event);
                list->addTaviCallEvent(index, callback.sym_, QString());
                parse.information("Function %1 registered as a callback with event %2",
                                  callback.symbolName(), IString(event));
                return;
            }
            const uint32_t declared = callback.declaredArguments();
            if (callback.args_.size() != declared)
                throw Exception("Must provide {} argumenst to {}.", declared,
                                callback.symbolName());
            const double position = parse.toDouble(nullptr, -DBL_MAX, DBL_MAX);
            if (CycleList::global_->isReserved(position))
                throw Exception("Cannot add a tavi call at a reserved location.");
            callback.parseModifiers(parse, true);
            list->addCycleTaviCall(position, callback);
            parse.information("{2} {0} registered as a callback at position {1} in the cycle "
                              "sequence",
                              callback.toString(), position,
                              IString(callback.sym_->isOperator() ? "Operator" : "Function"));
            return;
        }
        double position = 0.0;
        if (parse.isKeyword("event") == kelvor::IParse::rcOK) {
            const int index = readEvent(parse, *list, &event);
            list->removeTaviCallEvent(index, callback.sym_, QString());
        } else if (parse.isDouble(&position) == kelvor::IParse::rcOK) {
            list->removeCycleTaviCall(position, callback.sym_);
        } else {
            list->removeTaviCallEvent(-1, callback.sym_, QString());
            list->removeCycleTaviCall(DBL_MAX, callback.sym_);
        }
        return;
    }
    const int n = parse.toInt(nullptr, INT_MIN, INT_MAX);
    const bool removing = parse.isKeyword("remove") == kelvor::IParse::rcOK;
    TaviCallback callback(nullptr);
    callback.parse(parse, false, !removing);
    if (KernelFull::global_)
        KernelFull::global_->setModelChanged();
    if (removing)
        list->removeIndexedTaviCall(n, callback.sym_);
    else
        list->addIndexedTaviCall(n, callback);
}

// The keywords after "tavi".
Command::ProcessCode taviKeyword(Parse& parse)
{
    tavi::Main& main = *tavi::Main::global_;
    switch (parse.toKeyword(ParseTavi::taviKeywords)) {
    case 1:
        main.autoCreate(parse.toBool());
        break;
    case 2:
        tavi::boolConvert(parse.toBool());
        break;
    case 3:
        callbackCommand(parse);
        break;
    case 4:
        createSymbol(parse);
        break;
    case 5:
        TaviCommand::debugCommand(parse);
        break;
    case 6:
    case 12:
        // A header with its name was taken as a definition before this.
        parse.checkError(kelvor::IParse::rcMiss);
        break;
    case 7:
        createHistory(parse);
        break;
    case 8:
        throw Exception("This option is no longer available.");
    case 9:
        return TaviCommand::listTAVICommand(parse) ? Command::pcOK : Command::pcBad;
    case 10:
        createTrace(parse);
        break;
    case 11:
        parse.toKeyword("active");
        main.resultsActive(parse.toBool());
        break;
    case 13:
        defineStructure(parse);
        break;
    case 14:
        main.allowSingleSplitAssignment(parse.toBool());
        break;
    case 15:
        setSymbols(parse);
        break;
    case 16:
        main.globalRuntime()->polling(parse.toBool());
        break;
    default:
        return Command::pcBad;
    }
    return Command::pcOK;
}

} // namespace

TaviCommand::TaviCommand()
{
    if (HistoryList* histories = HistoryList::global_)
        histories->registerHistory(new HistoryTavi());
    if (ParticleTraceList* traces = ParticleTraceList::global_)
        traces->registerParticleTrace(new ParticleTraceTavi());
}

IString TaviCommand::listModelInformation(kelvor::TextStream& out) const
{
    const bool on = tavi::Main::global_ && tavi::Main::global_->autoCreate();
    out << "    TAVI Auto Create : " << (on ? "on" : "off") << "\n";
    return "General";
}

Command::ResultsList TaviCommand::resultsStatus() const
{
    const bool on = tavi::Main::global_ && tavi::Main::global_->resultsActive();
    return {ResultsEntry("tavi results active", "TAVI", on, IString())};
}

void TaviCommand::resetModel()
{
    if (TaviCallList* list = TaviCallList::global_)
        list->reset();
}

void TaviCommand::save(kelvor::Archive2& a) const
{
    if (const TaviCallList* list = TaviCallList::global_)
        a.saveObj("TaviCallList", *list);
}

bool TaviCommand::restore(kelvor::Archive2& a, uint64_t label)
{
    Command::restore(a, label);
    TaviCallList* list = TaviCallList::global_;
    if (!list || label != kelvor::Label("TaviCallList").encode_)
        return false;
    // What the list held goes: the block is the whole list.
    list->reset();
    return a.restoreObj(*list);
}

void TaviCommand::remap(kelvor::Archive2& a)
{
    Command::remap(a);
    if (TaviCallList* list = TaviCallList::global_)
        list->remap(a);
}

Command::ProcessCode TaviCommand::processCommand(Parse& parse)
{
    // Most lines start with a plain word that starts no script line: no script value, and by
    // its first byte neither "tavi" nor a definition's header.
    if (const std::string* word = parse.plainWord();
        word && !word->empty() && word->front() != '@' && word->front() != '[' &&
        !ParseTavi::mayOpenDefinition(*word) && parse.getTokenIndex() == 0)
        return pcBad;
    if (!tavi::Main::global_ || !parse.isToken())
        return pcBad;
    // Only the whole word: its abbreviations belong to other commands. No character beyond
    // ASCII folds to a letter of it, so its four bytes decide.
    auto isTavi = [](std::string_view word) {
        constexpr std::string_view tavi = "tavi";
        if (word.size() != tavi.size())
            return false;
        for (size_t i = 0; i < word.size(); ++i) {
            char c = word[i];
            if (c >= 'A' && c <= 'Z')
                c = char(c + ('a' - 'A'));
            if (c != tavi[i])
                return false;
        }
        return true;
    };
    // Otherwise a plain word that is neither "tavi" nor a script value is refused unless it
    // opens a definition.
    const std::string* word = parse.plainWord();
    const bool plain =
        word && !word->empty() && word->front() != '@' && word->front() != '[' && !isTavi(*word);
    if (opensDefinition(parse)) {
        define(parse);
        return pcOK;
    }
    if (plain)
        return pcBad;
    const IString first = parse.getToken();
    if (isTavi(first)) {
        parse.increment();
        return taviKeyword(parse);
    }
    if (!isInlineToken(first) && !isBracketToken(first))
        return pcBad;
    if (isInlineToken(first)) {
        // In automatic-test mode a line starting with '@' is no script line.
        if (autoTest())
            return pcBad;
        // The code starts after the '@' (columns from 1).
        const QList<kelvor::InputLine>& lines = parse.getOriginalInput();
        const int line = parse.getLineNumber();
        const int from = parse.getTokenExtent().x();
        int column = from + 2;
        if (line >= 0 && line < lines.size())
            column = int(lines[line].text_.indexOf(QLatin1Char('@'), from)) + 2;
        const IString code = tavi::getCodeFromTAVIPrefix(parse);
        // The value of an '@' line is not shown.
        (void)tavi::taviInlineCommand(code, lines, column);
        return pcOK;
    }
    if (isBracketToken(first)) {
        const int column = parse.getTokenExtent().x() + 2;
        const IString code(first.substr(1, first.size() - 2));
        parse.increment();
        print(parse, tavi::taviInlineCommand(code, parse.getOriginalInput(), column));
        return pcOK;
    }
    return pcBad;
}

bool TaviCommand::continueTypedDefinition(Parse& parse, const kelvor::InputContext& context)
{
    if (parse.getType() != ParseTavi::type_)
        return false;
    auto& tavi = static_cast<ParseTavi&>(parse);
    const QList<kelvor::InputLine>& lines = parse.getOriginalInput();
    if (!tavi.inDefinition() || lines.isEmpty() || !lines.front().interactive_)
        return false;
    kelvor::KernelInput* kernel = kelvor::KernelInput::global_;
    kelvor::IKernelInput* input = kernel ? kernel->getIKernelInput() : nullptr;
    if (!input)
        return false;
    kelvor::InputContext next = context;
    next.wait_ = true;
    next.continuation_ = true;
    next.undoAllowed_ = false;
    while (tavi.inDefinition()) {
        const kelvor::InputLine line = input->getInput(next);
        if (line.text_.isEmpty() && line.source_.isEmpty())
            break; // the console has nothing more: the definition runs as it stands
        tavi.addTokens(line);
    }
    return true;
}

void TaviCommand::substitute(Parse& parse)
{
    const int count = parse.getNumberOfTokens();
    if (!tavi::Main::global_ || count < 2)
        return;
    // Only a token after the first that starts with '@' or '[' can be replaced: most lines
    // hold none, and a look at each token's first byte is all they cost.
    bool candidate = false;
    for (int i = 1; i < count && !candidate; ++i) {
        const std::string_view text = parse.tokenText(i);
        candidate = !text.empty() && (text.front() == '@' || text.front() == '[');
    }
    if (!candidate || opensDefinition(parse))
        return;
    {
        Mark mark(parse.createMark(0));
        const IString first = parse.getToken(mark.get());
        if (isInlineToken(first) || isBracketToken(first) ||
            QString(first).compare(QLatin1String("tavi"), Qt::CaseInsensitive) == 0)
            return;
        // "list tavi ..." and "list @X [EXPR] ..." read their script values themselves.
        if (parse.isKeyword("list print", nullptr, mark.get()) == kelvor::IParse::rcOK &&
            parse.isToken(mark.get())) {
            const IString second = parse.getToken(mark.get());
            if (isInlineToken(second) || isBracketToken(second) ||
                QString(second).compare(QLatin1String("tavi"), Qt::CaseInsensitive) == 0)
                return;
        }
    }
    struct Replacement {
        int index;
        std::string text;
    };
    std::vector<Replacement> replacements;
    for (int i = 1; i < count; ++i) {
        Mark mark(parse.createMark(i));
        const IString token = parse.getToken(mark.get());
        if (!isInlineToken(token) && !isBracketToken(token))
            continue;
        tavi::Parameter value;
        if (tavi::isTaviSubstitution(parse, &value, mark.get()) != kelvor::IParse::rcOK)
            continue;
        replacements.push_back({i, valueText(value).toStdString()});
    }
    // Last first, so that the indices of the earlier tokens stay right. The value's text is
    // split into tokens in the place of the script token; the line is not read again.
    for (auto it = replacements.rbegin(); it != replacements.rend(); ++it)
        parse.replaceToken(it->index, it->text);
}

} // namespace kelvorxd
