// Character classes of a command line and the line pass. The line pass reads the class string
// and colours runs of equal markers; the classification knows the line's state only through
// isInCommand().
#include "guilib/src/highlighter.h"

#include "guilib/src/commandwords.h"
#include "guilib/src/highlightinfo.h"
#include "tavi/interface/imain.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>

namespace {

// Only these four characters count as white space. Any other Unicode space falls through to the
// operator and token tests, so it can become part of a word.
bool highlighterIsWhite(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') ||
           c == QLatin1Char('\n');
}

// The classifiers ask this before the operator test, and the fallback operator set holds these
// four characters too. With the two tests swapped they would be marked as operators instead of
// separators.
bool highlighterIsSeparator(QChar c)
{
    return c == QLatin1Char('(') || c == QLatin1Char(')') || c == QLatin1Char(',') ||
           c == QLatin1Char('=');
}

bool highlighterIsDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// A quote at index i is escaped by an odd run of backslashes before it.
bool highlighterIsEscaped(const QString& text, int i)
{
    int backslashes = 0;
    // The run is counted backwards from the quote because backslashes pair up: in \" there is one,
    // so the quote is escaped; in \\" there are two, which escape each other, and the quote closes
    // the string.
    for (int k = i - 1; k >= 0 && text[k] == QLatin1Char('\\'); --k)
        ++backslashes;
    return backslashes % 2 == 1;
}

// Marks the string opened by the quote at `open` up to its closing quote or `end`; returns the
// index after the string.
int highlighterMarkString(const QString& text, int open, int end, QByteArray& fmt)
{
    const QChar quote = text[open];
    fmt[open] = Highlighter::fmtQuotedString;
    // The scan starts after the opening quote, so that quote cannot close its own string. An
    // unterminated string takes everything up to end, which inside brackets is the end of the
    // bracketed part and not of the line.
    for (int j = open + 1; j < end; ++j) {
        fmt[j] = Highlighter::fmtQuotedString;
        if (text[j] == quote && !highlighterIsEscaped(text, j))
            return j + 1;
    }
    return end;
}

// The operator follow-ups at a tavi level (also inside brackets), for the operator at i already
// marked 'O'; returns the index after what was consumed.
int highlighterOperatorFollowUp(const QString& text, int i, int end, QByteArray& fmt)
{
    const QChar c = text[i];
    // At the last character next is a null QChar, which equals none of the characters tested
    // below, so no branch can write past end.
    const QChar next = i + 1 < end ? text[i + 1] : QChar();
    if ((c == QLatin1Char('<') || c == QLatin1Char('>')) && next == QLatin1Char('=')) {
        fmt[i + 1] = Highlighter::fmtTaviOperator;
        return i + 2;
    }
    if ((c == QLatin1Char('!') && next == QLatin1Char('!')) ||
        (c == QLatin1Char(':') && next == QLatin1Char(':'))) {
        // Both characters get the split marker, which replaces the operator marker the caller has
        // already put on i.
        fmt[i] = Highlighter::fmtSplitOperator;
        fmt[i + 1] = Highlighter::fmtSplitOperator;
        return i + 2;
    }
    if (c == QLatin1Char('-') && (next == QLatin1Char('>') || next == QLatin1Char(';'))) {
        fmt[i + 1] = Highlighter::fmtTaviOperator;
        return i + 2;
    }
    // The sign of an exponent: 1.5e-3, .5E+2.
    if ((c == QLatin1Char('+') || c == QLatin1Char('-')) && i >= 2 &&
        (text[i - 1] == QLatin1Char('e') || text[i - 1] == QLatin1Char('E')) &&
        (highlighterIsDigit(text[i - 2]) || text[i - 2] == QLatin1Char('.')))
        fmt[i] = Highlighter::fmtToken;
    return i + 1;
}

} // namespace

bool Highlighter::isPythonOperator(QChar c)
{
    static const QString set = QStringLiteral("%&()*+,-/<=>[]^{|}~#");
    return set.contains(c);
}

bool Highlighter::highlighterIsOperator(QChar c, const tavi::IMain* tavi)
{
    if (!tavi)
        return isPythonOperator(c);
    // Characters from 256 up are replaced by zero rather than cut to their low byte. U+012B, for
    // instance, has the low byte 0x2B and would otherwise be taken for a plus sign.
    const char ch = c.unicode() >= 256 ? char(0) : static_cast<char>(c.unicode());
    return tavi->isOperator(ch);
}

// Gives each character up to the limit one marker, in a single pass from left to right. The order
// of the tests matters: quotes, ampersand, separators, semicolon and opening bracket come before
// the operator test, because the operator set can contain several of them. Each branch either
// advances i or returns.
void Highlighter::categorizeText(const QString& text, int textLength, const LineState& lineState,
                                 QByteArray& fmtString, const tavi::IMain* tavi)
{
    // The smallest of the three lengths bounds every read of text and every write to fmtString, so
    // a caller may pass a marker array of a different size from the text.
    const int len = std::min({textLength, int(text.size()), int(fmtString.size())});
    if (len <= 0)
        return;
    const bool atCommand = lineState.isInCommand();
    int i = 0;
    while (i < len) {
        const QChar c = text[i];
        if (highlighterIsWhite(c)) {
            fmtString[i++] = fmtDefault;
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            i = highlighterMarkString(text, i, len, fmtString);
            continue;
        }
        if (c == QLatin1Char('&')) {
            fmtString[i++] = fmtContinuationChar;
            continue;
        }
        if (highlighterIsSeparator(c)) {
            fmtString[i++] = fmtSeparator;
            continue;
        }
        if (c == QLatin1Char(';')) {
            // ";%%" marks the rest of the line as conversion-tool text.
            const bool tool = i + 2 < len && text[i + 1] == QLatin1Char('%') &&
                              text[i + 2] == QLatin1Char('%');
            // The semicolon itself stays a comment marker even before "%%"; only what follows it
            // changes. Nothing after it is classified, hence the return.
            fmtString[i] = fmtComment;
            for (int j = i + 1; j < len; ++j)
                fmtString[j] = tool ? fmtConvertoTool : fmtComment;
            return;
        }
        if (c == QLatin1Char('[')) {
            fmtString[i] = fmtTAVISymbol;
            // Depth finds the bracket that matches the first one. In [a[1]] it goes 1, 2, 1, 0, so
            // the last bracket ends the part and the inner pair belongs to the inside.
            int depth = 1;
            int j = i + 1;
            bool closed = false;
            for (; j < len; ++j) {
                const QChar d = text[j];
                if (d == QLatin1Char(';')) {
                    // A semicolon before the matching bracket turns the rest of the line into a
                    // comment. j stays on it, so the inside handed on below ends just before it.
                    for (int k = j; k < len; ++k)
                        fmtString[k] = fmtComment;
                    break;
                }
                if (d == QLatin1Char('['))
                    ++depth;
                else if (d == QLatin1Char(']') && --depth == 0) {
                    closed = true;
                    break;
                }
                fmtString[j] = fmtTAVISymbol;
            }
            if (closed)
                fmtString[j] = fmtTAVISymbol;
            // This overwrites the symbol markers the scan put on the inside, so the outer brackets
            // keep theirs. For [a+b] at index 0, j is 4 and the call gets start 1 and length 3. An
            // empty pair gives length 0 and the call returns at once.
            categorizeInlineTavi(text, lineState, i + 1, j - i - 1, fmtString, tavi);
            if (!closed)
                return; // a comment or the line's end came first
            i = j + 1;
            continue;
        }
        if (!highlighterIsOperator(c, tavi)) {
            // Words are marked character by character; the line pass puts them together again by
            // taking runs of equal markers.
            fmtString[i++] = fmtToken;
            continue;
        }
        // Only the two percent signs are marked here. The line pass looks for the next such marker
        // and colours the text between them, whereas categorizeInlineTavi marks the whole region
        // itself.
        if (c == QLatin1Char('%') && i + 1 < len && text[i + 1] == QLatin1Char('%')) {
            fmtString[i] = fmtConvertoTool;
            fmtString[i + 1] = fmtConvertoTool;
            i += 2;
            continue;
        }
        if (atCommand) {
            // Signs and other operator characters stay part of the word they touch.
            static const QString separators = QStringLiteral("*/<>|");
            // In a command, -3 or a+b therefore reaches the word rules as one token, while a/b is
            // split in two around a separator.
            fmtString[i++] = separators.contains(c) ? fmtSeparator : fmtToken;
            continue;
        }
        fmtString[i] = fmtTaviOperator;
        i = highlighterOperatorFollowUp(text, i, len, fmtString);
    }
}

// Classifies only the inside of a bracket pair and writes no marker outside the given range.
// Unlike at the outer level, an ampersand is no continuation here: it goes to the operator test
// like other characters. Operators get their follow-ups even when the line is a command.
void Highlighter::categorizeInlineTavi(const QString& text, const LineState& /*lineState*/,
                                       int inlineStart, int inlineLength, QByteArray& fmtString,
                                       const tavi::IMain* tavi)
{
    if (inlineLength <= 0 || inlineStart < 0)
        return;
    const int end = std::min({inlineStart + inlineLength, int(text.size()),
                              int(fmtString.size())});
    int i = inlineStart;
    while (i < end) {
        const QChar c = text[i];
        if (highlighterIsWhite(c)) {
            fmtString[i++] = fmtDefault;
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            i = highlighterMarkString(text, i, end, fmtString);
            continue;
        }
        if (highlighterIsSeparator(c)) {
            fmtString[i++] = fmtSeparator;
            continue;
        }
        if (c == QLatin1Char(';'))
            return; // the line classifier marked the comment
        if (!highlighterIsOperator(c, tavi)) {
            fmtString[i++] = fmtToken;
            continue;
        }
        if (c == QLatin1Char('%') && i + 1 < end && text[i + 1] == QLatin1Char('%')) {
            // A "%%" region: up to and including the next "%%", or to the end of the inside.
            fmtString[i] = fmtConvertoTool;
            fmtString[i + 1] = fmtConvertoTool;
            // The search starts behind the opening pair so that the pair cannot close itself. For
            // %%ab%%c it stops at index 4, marks index 5 as well and resumes at 6 with the c; with
            // no second pair j ends at end.
            int j = i + 2;
            for (; j < end; ++j) {
                fmtString[j] = fmtConvertoTool;
                if (text[j] == QLatin1Char('%') && j + 1 < end && text[j + 1] == QLatin1Char('%')) {
                    fmtString[j + 1] = fmtConvertoTool;
                    j += 2;
                    break;
                }
            }
            i = j;
            continue;
        }
        fmtString[i] = fmtTaviOperator;
        i = highlighterOperatorFollowUp(text, i, end, fmtString);
    }
}

// Splits a line into words without using the marker string. Each pair holds the first and the last
// index of a token, both inclusive and with delimiters included: set a "b c" gives (0,2), (4,4)
// and (6,10). Separators divide tokens as blanks do and are not returned.
QList<QPair<int, int>> Highlighter::getTokenMarkers(const QString& line)
{
    enum class State { Outside, Plain, Delimited };
    const auto closingOf = [](QChar c) -> QChar {
        if (c == QLatin1Char('"') || c == QLatin1Char('\''))
            return c;
        if (c == QLatin1Char('['))
            return QLatin1Char(']');
        return QChar();
    };
    const auto isWhite = [](QChar c) { return highlighterIsWhite(c) || highlighterIsSeparator(c); };

    QList<QPair<int, int>> tokens;
    State state = State::Outside;
    int start = 0;
    QChar closing;
    const int n = line.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = line[i];
        // Between delimiters, blanks, separators and other opening characters have no effect.
        // Brackets do not nest here: [a[1]] gives (0,4), and the last bracket then starts a plain
        // token (5,5).
        if (state == State::Delimited) {
            if (c == QLatin1Char('\\'))
                ++i; // the escaped character never closes
            else if (c == closing) {
                tokens.append({start, i});
                state = State::Outside;
            }
            continue;
        }
        const QChar close = closingOf(c);
        if (state == State::Plain) {
            if (!isWhite(c) && close.isNull())
                continue;
            // The character that ends a plain token is not consumed: control falls through, so
            // that an opening quote or bracket can start the next token at once. ab"c" gives (0,1)
            // and (2,4).
            tokens.append({start, i - 1});
            state = State::Outside;
        }
        if (isWhite(c))
            continue;
        start = i;
        if (close.isNull())
            state = State::Plain;
        else {
            state = State::Delimited;
            closing = close;
        }
    }
    // A token still open when the line ends, including an unclosed string or bracket, runs to the
    // last character.
    if (state != State::Outside)
        tokens.append({start, n - 1});
    return tokens;
}

// The line pass.

QStringList Highlighter::taviKey_;
// The patterns are shared by all highlighters and stay empty until the first constructor fills
// them together with taviKey_.
QRegExp Highlighter::reInt_;
QRegExp Highlighter::reFloat_;
QRegExp Highlighter::reFloat2_;

// Holds what one highlightBlock call works out, so that the rule functions can share it. The rules
// change lineState while prevLineState stays as it came from the line before; the difference
// between their nesting levels later decides the folding.
struct Highlighter::LinePass {
    explicit LinePass(const QString& line) : text(line) {}

    // A reference, so the pass must not outlive the string given to its constructor.
    const QString& text;
    int textLength = 0;
    QByteArray fmtString;
    LineState lineState;
    LineState prevLineState;
    const CommandWords* words = nullptr;
    // False while the next word still counts as the first word of a command or statement. The
    // rules compute their choices from it and then update it.
    bool foundCommandToken = false;
    bool foundModelToken = false;
    bool foundProgramToken = false;
    int inlineTaviCount = 0;
    bool continueThisLine = false;

    // The first letters are compared with case, and the words passed in are lower case, so the
    // token must have been lowered beforehand, as highlightBlock does.
    bool isWord(const QString& word, const QString& token) const
    {
        // Every form is a leading part of its word: most tokens end here.
        if (token.isEmpty() || token[0] != word[0])
            return false;
        return words ? words->isForm(word, token)
                     : CommandWords::matchCaret(CommandWords::caretForm(word), token);
    }
    // Only blanks, tabs and line ends (or nothing) from index from on.
    bool onlyWhiteFrom(int from) const
    {
        for (int k = from; k < textLength; ++k)
            if (!highlighterIsWhite(text[k]))
                return false;
        return true;
    }
    // Only white space or comment markers from index from on.
    bool onlyWhiteOrCommentFrom(int from) const
    {
        // Reads the markers as well as the text, so it may be called only after categorizeText has
        // filled fmtString.
        for (int k = from; k < textLength; ++k)
            if (!highlighterIsWhite(text[k]) && fmtString[k] != fmtComment)
                return false;
        return true;
    }
};

Highlighter::Highlighter(HighlightInfo* info) : info_(info)
{
    // Without an info object nothing is connected, and highlightBlock returns before doing any
    // work.
    if (info)
        connect(info, &HighlightInfo::anythingChanged, this, &Highlighter::rehighlight);
    // An empty keyword list stands for all four statics being unset, so the patterns have to be
    // filled in the same block as the list.
    if (taviKey_.isEmpty()) {
        taviKey_ = QStringLiteral(
                       "end,command,loop,if,then,else,exit,constitutive_model,int,float,string,"
                       "case,case_of,while,section,caseof,end_case,endcase,end_if,endif,end_loop,"
                       "endloop,end_section,endsection,end_command,endcommand,whilestepping,"
                       "while_stepping,array,local,global,for,foreach,continue,lock,struct,"
                       "structure,return")
                       .split(QLatin1Char(','));
        reInt_ = QRegExp(QStringLiteral("^([+-]?)([0-9]*)$"));
        // This pattern needs a decimal point and takes 1., .5 and 1.e5; the next one covers an
        // exponent without a point, as in 1e5.
        reFloat_ = QRegExp(QStringLiteral("^[+-]?[0-9]*\\.([0-9]*)?([eE][+-]?[0-9]+)?$"));
        reFloat2_ = QRegExp(QStringLiteral("^[+-]?[0-9]+[eE][+-]?[0-9]+$"));
    }
}

void Highlighter::firstError(int* lineNumber, int* charPosnInLine) const
{
    *lineNumber = -1;
    *charPosnInLine = -1;
    // An entry above zero is the error's column plus one, so 5 means character 4, and other values
    // mean that the line has no error. Without any error both results stay -1.
    for (int i = 0; i < errorLines_.size(); ++i) {
        if (errorLines_[i] > 0) {
            *lineNumber = i;
            *charPosnInLine = errorLines_[i] - 1;
            return;
        }
    }
}

// Restores the state left by the previous line, classifies the whole line, then walks the markers
// to set formats and update the state, and last derives the folding and stores the state for the
// next line. The classification must come first, because some rules look ahead in the markers.
void Highlighter::highlightBlock(const QString& text)
{
    if (!info_)
        return;
    LinePass pass(text);
    pass.textLength = int(text.size());
    pass.words = &info_->commandWords();

    // The line's index comes from currentLine(); only the first line has no previous state.
    // A stored state is unpacked by its bits, so lines past 32767 keep theirs.
    const int prev = previousBlockState();
    LineState carried;
    if (prev != -1)
        intToLineState(prev, &carried);
    carriedLine_ = prev == -1 ? 0 : int(carried.lineNumber_);
    const int line = currentLine();
    if (line > 0 && prev != -1) {
        pass.lineState = carried;
        pass.prevLineState = carried;
    }
    pass.lineState.lineNumber_ = unsigned(line) & 0xFFFF;

    // The line after a lone title word is title text: it gets one format and no rule reads it.
    // Clearing the flag limits this to a single line. fmtString stays empty here, so the walk
    // below must be skipped under the same condition.
    if (pass.prevLineState.isTitleLine_) {
        pass.lineState.isTitleLine_ = 0;
        setFormat(0, pass.textLength, ContinueLineFormat);
    } else {
        pass.fmtString = QByteArray(pass.textLength + 1, ' ');
        pass.fmtString[pass.textLength] = 0;
        categorizeText(text, pass.textLength, pass.lineState, pass.fmtString, info_->tavi());
    }

    if (!pass.prevLineState.isTitleLine_ && pass.textLength > 0) {
        // On a continued line the command word was already on an earlier line, so the first word
        // here is treated as a later one.
        pass.foundCommandToken = pass.prevLineState.isContinued_;
        QByteArray& fmt = pass.fmtString;
        const int n = pass.textLength;
        int i = 0;
        while (i < n) {
            const char marker = fmt[i];
            // Read again for each marker, because a word such as define can open a block and
            // change the level in the middle of the line.
            const bool atTavi = pass.lineState.isInTAVI();
            const auto runOf = [&](char m) {
                int j = i;
                while (j < n && fmt[j] == m)
                    ++j;
                return j - i;
            };
            int run = 1;
            switch (marker) {
            case fmtQuotedString:
                run = runOf(marker);
                setFormat(i, run, StringFormat);
                break;
            case fmtConvertoTool: {
                if (i + 2 >= n)
                    run = 2;
                else {
                    // The run reaches from this marker to the next one behind the pair, and
                    // includes its second character. For %%a%% the search stops at 3 and the run
                    // is 3 + 1 + 1 = 5. The text in between is passed over, so no word rule sees
                    // it.
                    int j = i + 2;
                    while (j < n && fmt[j] != fmtConvertoTool)
                        ++j;
                    if (j == n)
                        run = n - i;
                    else
                        run = j - i + 1 + (j + 1 < n && fmt[j + 1] == fmtConvertoTool ? 1 : 0);
                }
                // Near the end of the line the run was set to 2 without a check, so it is cut to
                // what is left.
                setFormat(i, std::min(run, n - i), ConvertoToolWarningFormat);
                break;
            }
            case fmtContinuationChar:
                run = runOf(marker);
                // The text is tested as well as the marker because the dots of a trailing "..."
                // carry the same marker. They always mean continuation, while an ampersand at a
                // tavi level is an operator.
                if (text[i] == QLatin1Char('&') && atTavi)
                    setFormat(i, run, OperatorFormat);
                else {
                    setFormat(i, run, ContinueLineFormat);
                    pass.continueThisLine = true;
                }
                break;
            case fmtSeparator:
                run = runOf(marker);
                setFormat(i, run, atTavi ? OperatorFormat : SeparatorFormat);
                break;
            case fmtComment:
                run = runOf(marker);
                setFormat(i, run,
                          i + 1 < n && text[i] == QLatin1Char(';') &&
                                  text[i + 1] == QLatin1Char(';')
                              ? SingleLineDoubleCommentFormat
                              : SingleLineCommentFormat);
                break;
            case fmtTAVISymbol:
                run = runOf(marker);
                setFormat(i, run, TaviSymbolFormat);
                if (text[i] == QLatin1Char('['))
                    ++pass.inlineTaviCount;
                else if (text[i] == QLatin1Char(']') && pass.inlineTaviCount != 0)
                    --pass.inlineTaviCount;
                break;
            case fmtTaviOperator:
                // One character at a time is enough: the second character of a pair such as <= has
                // its own marker and is handled in the next round.
                setFormat(i, 1, atTavi ? OperatorFormat : CommandKeywordFormat);
                break;
            case fmtSplitOperator:
                setFormat(i, 1, SplitOperatorFormat);
                break;
            case fmtDefault:
                setDefaultFormat(i, 1);
                break;
            case fmtToken: {
                run = runOf(marker);
                const int end = i + run;
                const QString token = text.mid(i, run).toLower();
                // A word ending in "..." before nothing but white space or a comment continues
                // the command: the dots become a continuation mark and the word is taken again.
                if (pass.inlineTaviCount == 0 && token.endsWith(QLatin1String("...")) &&
                    pass.onlyWhiteOrCommentFrom(end)) {
                    // For "zone..." at index 0, the markers at 4 to 6 change and the loop repeats
                    // without moving i. The next round finds the word "zone" and the one after it
                    // the continuation run. The changed markers shorten the token, so this cannot
                    // repeat forever.
                    for (int k = end - 3; k < end; ++k)
                        fmt[k] = fmtContinuationChar;
                    continue;
                }
                // Numbers are settled before the word rules and leave foundCommandToken alone, so
                // a word after a leading number still counts as the first. Inside brackets
                // inlineTaviCount sends words to taviRules even on a command line.
                if (reInt_.exactMatch(token))
                    setFormat(i, run, IntFormat);
                else if (reFloat_.exactMatch(token) || reFloat2_.exactMatch(token))
                    setFormat(i, run, FloatFormat);
                else if (pass.inlineTaviCount == 0 && pass.lineState.isInCommand())
                    commandRules(pass, token, i, run);
                else
                    taviRules(pass, token, i, run);
                break;
            }
            default:
                break;
            }
            i += run;
        }
    }

    // The formats are wiped only after the walk, because nesting, continuation and title state
    // must still be worked out when colouring is switched off.
    if (!localSyntaxHighlightingEnabled())
        setDefaultFormat(0, pass.textLength);
    pass.lineState.isContinued_ = pass.continueThisLine;

    const int p = int(pass.prevLineState.nestLevel_);
    const int c = int(pass.lineState.nestLevel_);
    // A line opens or closes at most one block, since each rule that does so also sets
    // foundCommandToken. A larger jump is therefore read as the stored level wrapping round, and
    // the direction is reversed: with p 7 and c 0 the line counts as a header.
    const bool levelWrapped = std::abs(p - c) > 2;
    bool isHeader = false;
    bool isTail = false;
    if (info_->getCodeFoldingEnabled()) {
        isHeader = c == p + 1 || (levelWrapped && p > c);
        isTail = c == p - 1 || (levelWrapped && c > p);
    }
    // The fold level builds on the one stored for the line above, so lines must be handled from
    // top to bottom. After a header at level 0 the next line gets 1; a tail line takes one off and
    // is back at 0, and the lines after it stay there.
    int nestingLevel = 0;
    if (line > 0) {
        bool hasHeaderFlag = false;
        nestingLevel = getNestingLevel(line - 1, &hasHeaderFlag);
        if (hasHeaderFlag)
            ++nestingLevel;
    }
    if (isTail)
        --nestingLevel;
    setNestingLevel(line, nestingLevel, isHeader, isTail);
    setFoldingMarker(line, nestingLevel, isHeader, pass.lineState.isTaviFunctionLevel(), isTail);
    showContinuationLineMarker(line, pass.prevLineState.isContinued_);
    validateLine(pass.prevLineState, pass.lineState);

    // The stored state carries the number of the next line, cut to 16 bits. Qt goes on to the
    // following block when a stored state changes, so inserting a line also refreshes the lines
    // below it.
    pass.lineState.lineNumber_ = unsigned(line + 1) & 0xFFFF;
    setCurrentBlockState(int(pass.lineState));
}

// Handles one lower-case word at command level. The branches are tried in order and the first
// match decides the format, the block change and whether the next word still counts as the first
// one.
void Highlighter::commandRules(LinePass& pass, const QString& token, int start, int length)
{
    const bool first = !pass.foundCommandToken;
    LineState& ls = pass.lineState;
    Format format = first ? CommandWordFormat : CommandKeywordFormat;
    bool found = true;
    if (pass.isWord(QStringLiteral("title"), token) ||
        pass.isWord(QStringLiteral("heading"), token)) {
        // The next line becomes title text only if nothing but white space follows the word. A
        // comment after it counts as text here, because this test does not look at the markers.
        ls.isTitleLine_ = pass.onlyWhiteFrom(start + length);
    } else if (pass.isWord(QStringLiteral("tavi"), token)) {
        format = first ? DefEndFormat : TaviKeywordFormat;
        // Leaves the flag as it was, so the word after this one is still judged as a first word.
        // model and program below do the same: in "model cycle" the second word still gets the
        // cycle format.
        found = pass.foundCommandToken;
    } else if (pass.isWord(QStringLiteral("define"), token) ||
               pass.isWord(QStringLiteral("operator"), token)) {
        if (first)
            ls.openBlock(true);
        format = first ? DefEndFormat : CommandKeywordFormat;
    } else if (pass.isWord(QStringLiteral("command"), token)) {
        if (first)
            ls.openBlock(false);
    } else if (token == QLatin1String("endcommand") || token == QLatin1String("end_command")) {
        if (first)
            ls.closeBlock();
        format = first ? TaviKeywordFormat : CommandKeywordFormat;
    } else if (pass.isWord(QStringLiteral("pause"), token) ||
               pass.isWord(QStringLiteral("stop"), token) ||
               pass.isWord(QStringLiteral("return"), token) ||
               pass.isWord(QStringLiteral("exit"), token) ||
               pass.isWord(QStringLiteral("quit"), token)) {
        // The program flag matters for words further on: in "program log quit", log has ended the
        // first-word state, yet quit still gets the stop format.
        format = first || pass.foundProgramToken ? PauseStopReturnQuitFormat
                                                 : CommandKeywordFormat;
    } else if (pass.isWord(QStringLiteral("model"), token)) {
        if (first)
            pass.foundModelToken = true;
        found = pass.foundCommandToken;
    } else if (pass.isWord(QStringLiteral("program"), token)) {
        if (first)
            pass.foundProgramToken = true;
        found = pass.foundCommandToken;
    } else if (pass.foundModelToken && (pass.isWord(QStringLiteral("cycle"), token) ||
                                        pass.isWord(QStringLiteral("solve"), token))) {
        format = first ? CycleSolveFormat : CommandKeywordFormat;
    } else if (token == QLatin1String("true") || token == QLatin1String("false") ||
               token == QLatin1String("on") || token == QLatin1String("off") ||
               token == QLatin1String("yes") || token == QLatin1String("no")) {
        format = first ? CommandWordFormat : BooleanFormat;
    } else if (token.startsWith(QLatin1Char('@'))) {
        format = TaviSymbolFormat;
    }
    setFormat(start, length, format);
    pass.foundCommandToken = found;
}

// Handles a word at a tavi level or inside brackets. Block words are compared in full, not by
// their short forms, and change the nesting only as the first word of a line that continues no
// other and outside brackets. Other words go straight to the lookup.
void Highlighter::taviRules(LinePass& pass, const QString& token, int start, int length)
{
    LineState& ls = pass.lineState;
    const bool structural = pass.inlineTaviCount == 0 && !pass.prevLineState.isContinued_ &&
                            !pass.foundCommandToken;
    if (structural) {
        const auto is = [&](std::initializer_list<const char*> words) {
            for (const char* w : words)
                if (token == QLatin1String(w))
                    return true;
            return false;
        };
        if (is({"command"})) {
            ls.openBlock(false);
            pass.foundCommandToken = true;
        } else if (is({"end"})) {
            ls.closeBlock();
            pass.foundCommandToken = true;
            setFormat(start, length, DefEndFormat);
            // Returns before the lookup, which would find this word in the keyword list and
            // replace its format.
            return;
        } else if (is({"endcommand", "end_command"})) {
            ls.closeBlock(); // the lookup below gives it the keyword format
            pass.foundCommandToken = true;
        } else if (is({"loop", "caseof", "case_of", "section"})) {
            ls.openBlock(true);
            pass.foundCommandToken = true;
        } else if (is({"if"})) {
            // A one-line conditional: " then " followed by something other than white space
            // or a comment. Only the first " then " is looked at.
            const QString& text = pass.text;
            const auto isBlank = [](QChar ch) {
                return ch == QLatin1Char(' ') || ch == QLatin1Char('\t');
            };
            bool oneLine = false;
            // The bound leaves at least one character behind the second blank. In "if a then b"
            // the length is 11, so k may reach 4, where the match is found; the b at index 10
            // makes it a one-line conditional, and no block is opened. A line ending in "then"
            // opens one.
            for (int k = start + length; k < pass.textLength - 6; ++k) {
                if (isBlank(text[k]) && text.mid(k + 1, 4).compare(QLatin1String("then"),
                                                                   Qt::CaseInsensitive) == 0 &&
                    isBlank(text[k + 5])) {
                    oneLine = !pass.onlyWhiteOrCommentFrom(k + 6);
                    break;
                }
            }
            if (!oneLine)
                ls.openBlock(true);
            pass.foundCommandToken = true;
        } else if (is({"else"})) {
            // Changes no nesting; it only ends the first-word state, so that a following "if" on
            // the same line opens no block.
            pass.foundCommandToken = true;
        } else if (is({"endloop", "end_loop", "endcase", "end_case", "endif", "end_if",
                       "endsection", "end_section"})) {
            ls.closeBlock();
            pass.foundCommandToken = true;
        }
    }
    keywordLookup(pass, token, start, length);
}

// The order sets the priority: a keyword wins over a library name, and a dotted name is flagged as
// an error only when the library does not know it. Names without a dot are taken as ordinary
// symbols.
void Highlighter::keywordLookup(LinePass& pass, const QString& token, int start, int length)
{
    Format format = TaviSymbolFormat;
    if (taviKey_.contains(token))
        format = TaviKeywordFormat;
    else if (!QString(info_->getLibraryData(token).name_).isEmpty())
        format = TaviIntrinsicFormat;
    else if (token.contains(QLatin1Char('.')))
        format = ValidationErrorFormat;
    setFormat(start, length, format);
    // Set for words inside brackets too, so a command word after a bracketed expression no longer
    // counts as the first word.
    pass.foundCommandToken = true;
}
