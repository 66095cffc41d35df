// Character classes of a command line. The line pass reads the class string and colours runs of
// equal markers; the classification knows the line's state only through isInCommand().
#include "guilib/src/highlighter.h"

#include "tavi/interface/imain.h"

#include <algorithm>

namespace {

bool highlighterIsWhite(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') ||
           c == QLatin1Char('\n');
}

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
    const QChar next = i + 1 < end ? text[i + 1] : QChar();
    if ((c == QLatin1Char('<') || c == QLatin1Char('>')) && next == QLatin1Char('=')) {
        fmt[i + 1] = Highlighter::fmtTaviOperator;
        return i + 2;
    }
    if ((c == QLatin1Char('!') && next == QLatin1Char('!')) ||
        (c == QLatin1Char(':') && next == QLatin1Char(':'))) {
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
    const char ch = c.unicode() >= 256 ? char(0) : static_cast<char>(c.unicode());
    return tavi->isOperator(ch);
}

void Highlighter::categorizeText(const QString& text, int textLength, const LineState& lineState,
                                 QByteArray& fmtString, const tavi::IMain* tavi)
{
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
            fmtString[i] = fmtComment;
            for (int j = i + 1; j < len; ++j)
                fmtString[j] = tool ? fmtConvertoTool : fmtComment;
            return;
        }
        if (c == QLatin1Char('[')) {
            fmtString[i] = fmtTAVISymbol;
            int depth = 1;
            int j = i + 1;
            bool closed = false;
            for (; j < len; ++j) {
                const QChar d = text[j];
                if (d == QLatin1Char(';')) {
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
            categorizeInlineTavi(text, lineState, i + 1, j - i - 1, fmtString, tavi);
            if (!closed)
                return; // a comment or the line's end came first
            i = j + 1;
            continue;
        }
        if (!highlighterIsOperator(c, tavi)) {
            fmtString[i++] = fmtToken;
            continue;
        }
        if (c == QLatin1Char('%') && i + 1 < len && text[i + 1] == QLatin1Char('%')) {
            fmtString[i] = fmtConvertoTool;
            fmtString[i + 1] = fmtConvertoTool;
            i += 2;
            continue;
        }
        if (atCommand) {
            // Signs and other operator characters stay part of the word they touch.
            static const QString separators = QStringLiteral("*/<>|");
            fmtString[i++] = separators.contains(c) ? fmtSeparator : fmtToken;
            continue;
        }
        fmtString[i] = fmtTaviOperator;
        i = highlighterOperatorFollowUp(text, i, len, fmtString);
    }
}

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
    if (state != State::Outside)
        tokens.append({start, n - 1});
    return tokens;
}
