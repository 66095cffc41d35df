// The script-aware readers of command lines (see helpers.h).
#include "tavi/lang/helpers.h"

#include "tavi/lang/language.h"
#include "tavi/lang/vm.h"

#include "tavi/src/globalruntime.h"
#include "tavi/src/main.h"
#include "tavi/src/symbol.h"

#include "base/src/baseexception.h"

#include <memory>

namespace tavi {

namespace {

// Reads the tokens of a command line as script values, symbols or inline code. The readers that
// return a code give rcMiss when no token is left and rcBad when the token does not fit, and on
// success they move the caller's mark on; the others return the result itself or throw. Reading a
// parameter tries a substitution first and literals after it, and the argument list repeats that
// until the tokens run out. Names and inline expressions are resolved against the runtime held by
// Main, which must exist by then.
GlobalRuntime& runtime()
{
    if (!Main::global_ || !Main::global_->globalRuntime())
        throw Exception("The scripting runtime does not exist.");
    return *Main::global_->globalRuntime();
}

std::vector<kelvor::InputLine> linesOf(const kelvor::IParse& parse)
{
    const QList<kelvor::InputLine>& lines = parse.getOriginalInput();
    return std::vector<kelvor::InputLine>(lines.begin(), lines.end());
}

// The token at the position as a name: quotes removed, and a leading '@' when stripAt.
IString nameAt(const kelvor::IParse& parse, IMark* mark, bool stripAt)
{
    IString w = parse.getToken(mark);
    // Both ends must carry the same quote, and a lone quote character is left as it is. Quotes go
    // before the '@', so a quoted "@x" also becomes x when stripAt is set.
    if (w.size() >= 2 && (w.front() == '"' || w.front() == '\'') && w.back() == w.front())
        w = IString(w.substr(1, w.size() - 2));
    if (stripAt && !w.empty() && w.front() == '@')
        w.erase(0, 1);
    return w;
}

// The value that "@name" stands for: the local of the running command section's function,
// else the global symbol; null when it names neither.
Parameter* substitute(const IString& name)
{
    // A local hides a global of the same name. The pointer leads to the live value, so a caller
    // that writes through it changes the variable itself.
    if (Parameter* local = vm::commandLocal(name))
        return local;
    if (Symbol* s = runtime().findSymbol(name))
        return &s->value();
    return nullptr;
}

} // namespace

IString getCodeFromTAVIPrefix(const kelvor::IParse& parse, IMark* mark)
{
    const QList<kelvor::InputLine>& lines = parse.getOriginalInput();
    const int line = parse.getLineNumber(mark);
    const int column = parse.getTokenExtent(mark).x();
    QString code;
    if (line >= 0 && line < lines.size()) {
        const QString& text = lines[line].text_;
        // The code is cut from the original text and not rebuilt from tokens, which keeps its
        // spacing and quotes. For "@x = 1" at column 0 the result is "x = 1"; without an '@' the
        // text is taken from the column itself.
        const int at = text.indexOf(QLatin1Char('@'), column);
        code = text.mid(at < 0 ? column : at + 1);
        // Later lines are joined with newlines, the separator at which compileInline splits the
        // code again.
        for (int j = line + 1; j < lines.size(); ++j)
            code += QLatin1Char('\n') + lines[j].text_;
    }
    // The code takes the whole rest of the command, so the remaining tokens are consumed with it.
    while (parse.isToken(mark))
        parse.increment(mark);
    return IString(code);
}

IString taviInlineCommand(const IString& code, const QList<kelvor::InputLine>& lines, int column)
{
    return lang::inlineCommand(code, std::vector<kelvor::InputLine>(lines.begin(), lines.end()),
                               column);
}

RetCode isTaviSubstitution(const kelvor::IParse& parse, Parameter* value, IMark* mark)
{
    if (!parse.isToken(mark))
        return kelvor::IParse::rcMiss;
    const IString token = parse.getToken(mark);
    // A lone "@" is too short to name anything and ends as rcBad, whereas "@name" with an unknown
    // name throws.
    if (token.size() > 1 && token.front() == '@') {
        const IString name(token.substr(1));
        const Parameter* v = substitute(name);
        if (!v)
            throw Exception("There is no TAVI symbol or local {}.", name);
        *value = *v;
        parse.increment(mark);
        return kelvor::IParse::rcOK;
    }
    if (token.size() >= 2 && token.front() == '[') {
        if (token.back() != ']')
            throw Exception("The inline expression {} is not closed.", token);
        // The token's x counts from 0 and message columns from 1, and the bracket takes one more
        // place. With "[a+b]" at x = 5, the a stands at index 6, which is column 7.
        const int column = parse.getTokenExtent(mark).x() + 2;
        *value = lang::evaluateInline(IString(token.substr(1, token.size() - 2)), linesOf(parse),
                                      column);
        parse.increment(mark);
        return kelvor::IParse::rcOK;
    }
    return kelvor::IParse::rcBad;
}

RetCode isSymbol(const kelvor::IParse& parse, Symbol** symbol, IMark* mark, bool functionOnly,
                 bool stripAt)
{
    if (!parse.isToken(mark))
        return kelvor::IParse::rcMiss;
    const IString name = nameAt(parse, mark, stripAt);
    // Only global symbols are looked up here; locals of a command section are not considered. On
    // failure neither the symbol pointer nor the mark changes.
    Symbol* s = name.empty() ? nullptr : runtime().findSymbol(name);
    if (!s || (functionOnly && !s->isFunction()))
        return kelvor::IParse::rcBad;
    *symbol = s;
    parse.increment(mark);
    return kelvor::IParse::rcOK;
}

Symbol* toSymbol(const kelvor::IParse& parse, IMark* mark, bool functionOnly, bool stripAt)
{
    Symbol* s = nullptr;
    const RetCode rc = isSymbol(parse, &s, mark, functionOnly, stripAt);
    if (rc == kelvor::IParse::rcMiss)
        parse.checkError(rc, mark);
    if (rc != kelvor::IParse::rcOK) {
        const IString name = nameAt(parse, mark, stripAt);
        // The failed read does not tell why it failed, so the name is looked up again to separate
        // an existing symbol that is no function from an unknown name.
        if (functionOnly && runtime().findSymbol(name))
            throw Exception("TAVI symbol {} is not a function.", name);
        throw Exception("There is no TAVI symbol {}.", name);
    }
    return s;
}

RetCode isSymbolOrLocal(const kelvor::IParse& parse, Parameter** target, IMark* mark, bool create)
{
    if (!parse.isToken(mark))
        return kelvor::IParse::rcMiss;
    const IString name = nameAt(parse, mark, true);
    if (name.empty())
        return kelvor::IParse::rcBad;
    Parameter* v = substitute(name);
    // Creation applies only when neither a local nor a global has the name, and it makes a global
    // symbol.
    if (!v && create) {
        if (Symbol* s = runtime().createSymbol(name, IStringList()))
            v = &s->value();
    }
    if (!v)
        return kelvor::IParse::rcBad;
    *target = v;
    parse.increment(mark);
    return kelvor::IParse::rcOK;
}

void getTaviIndices(const kelvor::IParse& parse, const Array& array, ArrayIndex* indices,
                    IMark* mark)
{
    if (!array.exists())
        throw Exception("Attempt to access null array.");
    // Indices are collected apart and assigned at the end, so an exception part way leaves the
    // caller's indices as they were.
    ArrayIndex out;
    // Read at a mark of our own, so that a bad index leaves the position where it was.
    std::unique_ptr<IMark> own(parse.createMark(parse.getTokenIndex(mark)));
    for (std::uint64_t k = 0; k < array.rank(); ++k) {
        std::int64_t v = 0;
        // Indices are written from 1 and stored from 0: a dimension of 10 accepts 1 to 10, and 3
        // is stored as 2.
        const RetCode rc = parse.isLong(&v, own.get(), 1, static_cast<std::int64_t>(array.dim(k)));
        if (rc != kelvor::IParse::rcOK)
            parse.checkError(rc, own.get());
        out.push_back(static_cast<std::uint64_t>(v - 1));
    }
    // Once all indices are read, the caller's mark is stepped forward to where the private one
    // stopped.
    while (parse.getTokenIndex(mark) < own->getIndex())
        parse.increment(mark);
    *indices = out;
}

RetCode isParameter(const kelvor::IParse& parse, Parameter* value, IMark* mark)
{
    if (!parse.isToken(mark))
        return kelvor::IParse::rcMiss;
    // An unknown "@name" throws inside this call, so it never falls through to be read as a
    // string.
    if (isTaviSubstitution(parse, value, mark) == kelvor::IParse::rcOK)
        return kelvor::IParse::rcOK;
    DVect3 v3;
    if (parse.isDVect3(&v3, mark) == kelvor::IParse::rcOK) {
        value->setVect3(v3);
        return kelvor::IParse::rcOK;
    }
    DVect2 v2;
    if (parse.isDVect2(&v2, mark) == kelvor::IParse::rcOK) {
        value->setVect2(v2);
        return kelvor::IParse::rcOK;
    }
    // Whole numbers are tried before reals, so 3 becomes an integer value and 3.5 a real one.
    std::int64_t i = 0;
    if (parse.isLong(&i, mark) == kelvor::IParse::rcOK) {
        value->setInt(i);
        return kelvor::IParse::rcOK;
    }
    double d = 0.0;
    if (parse.isDouble(&d, mark) == kelvor::IParse::rcOK) {
        value->setDouble(d);
        return kelvor::IParse::rcOK;
    }
    bool b = false;
    if (parse.isBool(&b, mark) == kelvor::IParse::rcOK) {
        value->setBool(b);
        return kelvor::IParse::rcOK;
    }
    // Strings come last because a word such as a number or a truth value could also be read as
    // text.
    QString s;
    if (parse.isString(&s, mark, true) == kelvor::IParse::rcOK) {
        value->setString(IString(s));
        return kelvor::IParse::rcOK;
    }
    return kelvor::IParse::rcBad;
}

Parameter toParameter(const kelvor::IParse& parse, IMark* mark)
{
    Parameter v;
    const RetCode rc = isParameter(parse, &v, mark);
    if (rc != kelvor::IParse::rcOK)
        parse.checkError(rc, mark);
    return v;
}

std::vector<Parameter> getSymbolArguments(const kelvor::IParse& parse, IMark* mark)
{
    std::vector<Parameter> out;
    // The loop ends only because each successful read moves the mark, so a new kind of parameter
    // must do so too. With no tokens left the result is empty.
    while (parse.isToken(mark))
        out.push_back(toParameter(parse, mark));
    return out;
}

} // namespace tavi
