// The tavi language as the runtime offers it (see language.h).
#include "tavi/lang/language.h"

#include "tavi/lang/builtins.h"
#include "tavi/lang/compiler.h"
#include "tavi/lang/lexer.h"
#include "tavi/lang/vm.h"

#include "tavi/src/globalruntime.h"
#include "tavi/src/main.h"
#include "tavi/src/symbol.h"

#include "utility/interface/itextoutput.h"

#include "base/src/baseexception.h"
#include "base/src/build.h"

namespace tavi::lang {

namespace {

// Gives the runtime or raises Exception. Both Main::global_ and its globalRuntime() are tested, so
// the callers below use the reference without a null check.
GlobalRuntime& runtime()
{
    if (!Main::global_ || !Main::global_->globalRuntime())
        throw Exception("The scripting runtime does not exist.");
    return *Main::global_->globalRuntime();
}

// Accepts ASCII letters, digits and '_', with one optional '$' in front. The index skips that '$',
// so the first-character test falls on what follows it: "$f1" passes, while "", "$", "$1" and
// "a.b" fail.
bool isIdentifier(const std::string& s)
{
    if (s.empty())
        return false;
    std::size_t i = 0;
    if (s[0] == '$') {
        if (s.size() == 1)
            return false;
        i = 1;
    }
    const char c0 = s[i];
    if (!((c0 >= 'a' && c0 <= 'z') || (c0 >= 'A' && c0 <= 'Z') || c0 == '_'))
        return false;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '_'))
            return false;
    }
    return true;
}

} // namespace

// The first test that fails writes its reason to *why, so why must not be null; on success it is
// left untouched. Keywords and built-ins are looked up in lower case, so "Loop" is refused like
// "loop". The last test needs the runtime and raises Exception when there is none.
bool validFunctionName(const IString& name, IString* why)
{
    if (!isIdentifier(name)) {
        *why = build("'{}' cannot name a function: a name is a letter or '_' followed by "
                     "letters, digits and '_'.",
                     name);
        return false;
    }
    const IString lower = name.toLower();
    if (lex::keywordOf(lower) != lex::Keyword::None) {
        *why = build("'{}' is a keyword and cannot name a function.", name);
        return false;
    }
    if (builtin::find(lower) >= 0) {
        *why = build("'{}' is a built-in and cannot name a function.", name);
        return false;
    }
    if (runtime().findLibrary(name)) {
        *why = build("'{}' is an intrinsic and cannot name a function.", name);
        return false;
    }
    return true;
}

// A bad name or a source error raises before createSymbol and setFunction are reached. After that
// the order matters: link the new code, announce the removal, swap the code, announce the
// addition.
Symbol* define(const FunctionInfo& info)
{
    GlobalRuntime& g = runtime();
    const IString name(info.name_);
    IString why;
    if (!validFunctionName(name, &why)) {
        diag::SourceInfo where;
        where.function_ = name;
        if (!info.source_.empty())
            where.source_ = IString(info.source_.front().source_);
        diag::compileError(
            where, info.source_.empty() ? 0 : std::int32_t(info.source_.front().line_), why);
    }
    std::unique_ptr<code::Proto> proto =
        compiler::compileFunction(info, g, Main::global_->autoCreate());
    IStringList arguments;
    for (const std::string& a : info.arguments_)
        arguments.push_back(IString(a));

    Symbol* symbol = g.findSymbol(name);
    // True for any existing symbol of this name, even one that holds no code yet, which is why old
    // is tested separately before it is retired.
    const bool redefined = symbol != nullptr;
    if (!symbol)
        symbol = g.createSymbol(name, arguments);
    if (!symbol)
        throw Exception("The function {} could not be made.", name);
    // Linking takes the symbol, so it has to follow createSymbol. The proto is moved into the
    // CompiledFunction just below, so changes to it belong before that point.
    compiler::link(*proto, g, symbol);
    proto->isOperator_ = info.operator_;

    std::shared_ptr<FunctionCode> code = std::make_shared<vm::CompiledFunction>(std::move(proto));
    // Holding a share of the old code across setFunction keeps it alive until it is known whether
    // a script is running.
    std::shared_ptr<FunctionCode> old = symbol->code();
    SymbolObserver* observer = g.symbolObserver();
    // The observer hears of the removal while the symbol still has its old function, and of the
    // addition once the new one is set. A symbol made by this call is not announced here.
    if (redefined && observer)
        observer->symbolRemoved(symbol);
    symbol->setFunction(std::move(code), arguments, info.operator_);
    symbol->setDefinition(std::make_shared<const FunctionInfo>(info));
    vm::definitionsChanged();
    if (redefined && observer)
        observer->symbolAdded(symbol);
    // Replaced code may be running (the function redefines itself from a command section):
    // it stays until the outermost script returns.
    if (old && vm::running())
        vm::retire(std::move(old));
    return symbol;
}

namespace {

// Compiles, links and runs the code once. The proto is freed on return, so the result is handed
// back by value. Inline code belongs to no function, hence the null symbol for both link and call.
// *hasValue is written after the call, so it keeps its earlier value when the code raises.
Parameter runInline(const IString& code, const std::vector<kelvor::InputLine>& lines, int column,
                    bool* hasValue)
{
    GlobalRuntime& g = runtime();
    std::unique_ptr<code::Proto> proto =
        compiler::compileInline(code, lines, column, g, Main::global_->autoCreate());
    compiler::link(*proto, g, nullptr);
    Parameter result;
    vm::call(*proto, nullptr, {}, &result, vm::commandFrame());
    *hasValue = proto->hasValue_;
    return result;
}

} // namespace

IString inlineCommand(const IString& code, const std::vector<kelvor::InputLine>& lines, int column)
{
    bool hasValue = false;
    const Parameter result = runInline(code, lines, column, &hasValue);
    // The flag tells a statement from an expression whose value happens to be 0: the first gives
    // empty text, the second "0".
    return hasValue ? result.toString() : IString();
}

Parameter evaluateInline(const IString& code, const std::vector<kelvor::InputLine>& lines,
                         int column)
{
    bool hasValue = false;
    return runInline(code, lines, column, &hasValue);
}

void printCode(const Symbol* symbol, kelvor::ITextOutput* out)
{
    if (!out)
        return;
    if (symbol) {
        // A symbol asked for by name gets a message when it has no code; the listing of all
        // symbols below passes over such symbols silently.
        const code::Proto* p = vm::protoOf(*symbol);
        if (!p) {
            out->output(
                QString::fromStdString(build("{} has no compiled code.\n", symbol->name())));
            return;
        }
        out->output(QString::fromStdString(code::listing(*p)));
        return;
    }
    for (const auto& [name, s] : runtime().allSymbols())
        if (const code::Proto* p = vm::protoOf(*s))
            out->output(QString::fromStdString(code::listing(*p)));
}

// Judges a line by its first word, except for "if", and keeps the block depth between calls. After
// the header, "if a then" makes the depth 1, the next "end" brings it back to 0, and a further
// "end" returns true.
bool DefinitionGatherer::addLine(const QString& text)
{
    std::string line = text.toStdString();
    // The flag is renewed for this line before the early return, so a chain of continued lines is
    // followed to its last line, which is itself still a continuation.
    const bool afterContinued = continued_;
    const std::size_t mark = compiler::continuationAt(line);
    continued_ = mark != std::string::npos;
    if (afterContinued)
        return false;
    // The words of this line alone: without its mark and what follows it.
    if (continued_)
        line.erase(mark);
    // With the mark erased the lexer sees a complete line. Left in, it would make the scan of a
    // continued "if" line raise, and the block would go uncounted.
    std::vector<lex::SourceLine> one{lex::SourceLine{line, 1}};
    // The constructor already scans the first token, so it has to be inside the try as well.
    try {
        lex::Lexer lx(one, lex::SourceInfo());
        const lex::Token first = lx.current();
        if (first.kind_ != lex::Tok::Keyword)
            return false;
        using lex::Keyword;
        // Inside a command section a line may begin with a word such as "if" or "end" that belongs
        // to a command, so nothing but the end of the section is looked for.
        if (section_) {
            if (first.keyword_ == Keyword::Endcommand)
                section_ = false;
            return false;
        }
        switch (first.keyword_) {
        case Keyword::Command:
            section_ = true;
            return false;
        case Keyword::If:
            // The one-line form: a statement after "then".
            for (lx.advance();
                 lx.current().kind_ != lex::Tok::Eol && lx.current().kind_ != lex::Tok::Eof;
                 lx.advance()) {
                if (lx.current().kind_ == lex::Tok::Keyword &&
                    lx.current().keyword_ == Keyword::Then) {
                    lx.advance();
                    if (lx.current().kind_ != lex::Tok::Eol && lx.current().kind_ != lex::Tok::Eof)
                        return false;
                    break;
                }
            }
            ++depth_;
            return false;
        case Keyword::Loop:
        case Keyword::Caseof:
        case Keyword::Section:
            ++depth_;
            return false;
        case Keyword::Endif:
        case Keyword::Endloop:
        case Keyword::Endcase:
        case Keyword::Endsection:
            // A surplus "endif" or the like at depth 0 is ignored; it neither ends the definition
            // nor makes the depth negative.
            if (depth_ > 0)
                --depth_;
            return false;
        case Keyword::End:
            if (depth_ == 0)
                return true;
            --depth_;
            return false;
        default:
            return false;
        }
    } catch (const Exception&) {
        // A line the lexer refuses opens and closes nothing; compiling it reports it.
        return false;
    }
}

bool isWhileStepping(const Symbol& symbol) noexcept
{
    // A symbol without compiled code has no proto and counts as not stepping.
    const code::Proto* p = vm::protoOf(symbol);
    return p && p->whileStepping_;
}

IStringList listInstructions(const Symbol& symbol, std::int64_t first, std::int64_t last)
{
    const code::Proto* p = vm::protoOf(symbol);
    if (!p)
        return IStringList();
    return code::listInstructions(*p, first, last);
}

} // namespace tavi::lang
