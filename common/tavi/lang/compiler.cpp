// The tavi compiler's entry points (see compiler.h).
#include "tavi/lang/compiler.h"

#include "tavi/lang/codegen.h"
#include "tavi/lang/parser.h"
#include "tavi/lang/vm.h"

#include "tavi/src/globalruntime.h"
#include "tavi/src/symbol.h"

#include "base/src/baseexception.h"
#include "base/src/build.h"

namespace tavi::compiler {

namespace {

// Turns script source into a Proto and then binds that Proto to the runtime. The two compile
// functions convert their input into numbered source lines, parse them into a tree and hand the
// tree to the code generator, which asks about names through this class. The class only reads the
// runtime, so compiling creates no symbols here. Link is the step that may create them, and it
// takes a finished Proto, so it has to come after a compile.
class RuntimeEnvironment : public code::Environment {
public:
    RuntimeEnvironment(const GlobalRuntime& g, bool autoCreate, const code::Proto* outer = nullptr)
        : g_(g), autoCreate_(autoCreate), outer_(outer)
    {
    }
    const Symbol* findSymbol(const IString& name) const override { return g_.findSymbol(name); }
    Library* findIntrinsic(const IString& name) const override { return g_.findLibrary(name); }
    bool autoCreate() const override { return autoCreate_; }
    int outerLocal(const IString& name) const override
    {
        // Inline code compiled during a command section can reach that function's locals by
        // register. The first entry of the name wins, ignoring case; without an outer Proto every
        // name gives -1.
        if (outer_)
            for (const code::LocalInfo& l : outer_->locals_)
                if (l.name_.compare(name, IString::Insensitive) == 0)
                    return l.reg_;
        return -1;
    }

private:
    const GlobalRuntime& g_;
    bool autoCreate_;
    const code::Proto* outer_;
};

std::vector<lex::SourceLine> sourceLines(const std::vector<kelvor::InputLine>& lines)
{
    std::vector<lex::SourceLine> out;
    out.reserve(lines.size());
    // One output line per input line, so an index into the record's source is also an index here;
    // compileFunction depends on this when it skips the header.
    for (const kelvor::InputLine& l : lines)
        out.push_back(lex::SourceLine{l.text_.toStdString(), std::int32_t(l.line_)});
    return out;
}

} // namespace

bool continues(const std::string& text)
{
    return continuationAt(text) != std::string::npos;
}

std::size_t continuationAt(const std::string& text)
{
    char quote = 0;
    std::size_t last = std::string::npos;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quote) {
            // A backslash inside a string also consumes the character after it, so an escaped
            // quote does not end the string.
            if (c == '\\')
                ++i;
            else if (c == quote)
                quote = 0;
            continue;
        }
        if (c == '"' || c == '\'') {
            quote = c;
            continue;
        }
        // An unquoted semicolon starts a comment, so a mark may stand before one: "a = b & ; note"
        // gives 6, the position of the ampersand.
        if (c == ';')
            break;
        if (c != ' ' && c != '\t' && c != '\r')
            last = i;
    }
    if (last == std::string::npos)
        return std::string::npos;
    if (text[last] == '&')
        return last;
    // The test for at least 2 keeps the unsigned subtraction from wrapping. For "foo ..." the last
    // character is at 6 and the result is 4, where the dots begin.
    if (last >= 2 && text.compare(last - 2, 3, "...") == 0)
        return last - 2;
    return std::string::npos;
}

namespace {

// True when word (lower case) is `keyword` or a leading part of it at least `least` long.
bool abbreviates(const QString& word, QLatin1String keyword, int least)
{
    // The length is checked first, so the shortened view never runs past the keyword. With
    // "define" and a least of 3, "def" and "defi" pass, while "de" and "defined" fail.
    return word.size() >= least && word.size() <= keyword.size() &&
           QLatin1String(keyword.data(), word.size()) == word;
}

} // namespace

bool isHeaderLine(const QString& text)
{
    // The first word ends at a space or a tab, whichever comes first, after leading blanks are
    // dropped.
    const QString first = text.trimmed().section(QLatin1Char(' '), 0, 0).section('\t', 0, 0);
    // The engine's words: "ta^vi", "def^ine" (also "-define"), "op^erator".
    const QString w = first.toLower();
    return abbreviates(w, QLatin1String("tavi"), 2) || abbreviates(w, QLatin1String("define"), 3) ||
           w == QLatin1String("-define") || abbreviates(w, QLatin1String("operator"), 2);
}

std::unique_ptr<code::Proto> compileFunction(const FunctionInfo& info, const GlobalRuntime& g,
                                             bool autoCreate)
{
    const std::vector<lex::SourceLine> lines = sourceLines(info.source_);
    diag::SourceInfo where;
    where.function_ = IString(info.name_);
    where.source_ = info.source_.empty() ? IString() : IString(info.source_.front().source_);
    std::size_t first = 0;
    if (!info.source_.empty() && isHeaderLine(info.source_.front().text_)) {
        first = 1;
        while (first < lines.size() && continues(lines[first - 1].text_))
            ++first;
    }
    ast::Tree tree;
    parse::parseFunction(lines, first, where, tree);
    code::FunctionHeader header;
    header.name_ = IString(info.name_);
    for (const std::string& a : info.arguments_)
        header.arguments_.push_back(IString(a));
    header.isOperator_ = info.operator_;
    const RuntimeEnvironment env(g, autoCreate);
    return code::generateFunction(tree, header, where, env);
}

std::unique_ptr<code::Proto> compileInline(const IString& code,
                                           const std::vector<kelvor::InputLine>& lines, int column,
                                           const GlobalRuntime& g, bool autoCreate)
{
    diag::SourceInfo where;
    where.column_ = column;
    // Without any input lines the source name stays empty and numbering starts at 0.
    std::int32_t line = 0;
    if (!lines.empty()) {
        where.source_ = IString(lines.front().source_);
        line = std::int32_t(lines.front().line_);
    }
    // The code may hold several physical lines joined by continuation marks.
    std::vector<lex::SourceLine> src;
    std::size_t start = 0;
    for (;;) {
        const std::size_t nl = code.find('\n', start);
        // The size is read before the push, so the pieces get line, line + 1 and so on. Code
        // without a newline, even empty code, still yields one piece.
        src.push_back(lex::SourceLine{code.substr(start, nl == std::string::npos ? nl : nl - start),
                                      line + std::int32_t(src.size())});
        if (nl == std::string::npos)
            break;
        start = nl + 1;
    }
    ast::Tree tree;
    parse::parseInline(src, where, tree);
    // The frame of the running command section, if there is one, supplies the locals that the code
    // may name.
    const vm::CommandFrame* frame = vm::commandFrame();
    const RuntimeEnvironment env(g, autoCreate, frame ? frame->proto_ : nullptr);
    return code::generateInline(tree, where, env);
}

void link(code::Proto& p, GlobalRuntime& g, Symbol* self)
{
    p.symbol_ = self;
    // Cleared so that linking again rebuilds the list. Its entries must stay in the order of
    // globalNames_, one symbol for each name.
    p.globals_.clear();
    for (const code::GlobalName& n : p.globalNames_) {
        Symbol* s = g.findSymbol(n.name_);
        // A function's own symbol may not be findable in the runtime yet, so a reference to its
        // own name falls back to self. A symbol already registered under that name takes
        // precedence.
        if (!s && self && n.name_.compare(self->name(), IString::Insensitive) == 0)
            s = self;
        if (!s && n.create_)
            s = g.createSymbol(n.name_, IStringList());
        if (!s)
            s = g.findSymbol(n.name_);
        if (!s)
            diag::compileError(p.info_, n.line_, build("Unknown name {}.", n.name_));
        p.globals_.push_back(s);
    }
    for (std::size_t i = 0; i < p.calls_.size(); ++i) {
        code::CallSite& site = p.calls_[i];
        // Unlike a global, a call to an unknown function is no error here: the site simply holds
        // null.
        Symbol* s = g.findSymbol(site.name_);
        if (!s && self && site.name_.compare(self->name(), IString::Insensitive) == 0)
            s = self;
        // The release store makes what was written before it visible to a thread that reads the
        // pointer with acquire.
        site.symbol_.store(s, std::memory_order_release);
    }
}

} // namespace tavi::compiler
