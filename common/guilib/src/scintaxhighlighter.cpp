// The command highlighter on the editor's Scintilla widget, with live validation.
#include "guilib/src/scintaxhighlighter.h"

#include "guiengine/src/claimprogram.h"
#include "guilib/src/sckelvorwidget_2.h"
#include "kernel/interface/ikernel.h"
#include "kernel/interface/iprogram.h"

namespace {

// Turns the work of the block-based Highlighter into Scintilla messages: styles for the text, a
// state and a fold level for each line, markers and an indicator for errors. highlightTextBlock()
// stores the start of the block first, because currentLine(), the block states, setFormat() and
// validateLine() all derive their position from it. validateLine() joins a continued command by
// means of the stored line states, has the kernel test it and marks its lines, provided the error
// margin is visible.
constexpr int headerFlag = 0x2000;

} // namespace

ScintaxHighlighter::ScintaxHighlighter(HighlightInfo* info, SckelvorWidget_2* scintObj)
    : Highlighter(info), scintObj_(scintObj)
{
    scintObj_->setSyntaxHighlighter(this);
}

long ScintaxHighlighter::send(int message, unsigned long wParam, long lParam) const
{
    return scintObj_->scendMessage(message, wParam, lParam);
}

void ScintaxHighlighter::highlightTextBlock(int absStartPos, const QString& text)
{
    highlightStartPos_ = absStartPos;
    highlightBlock(text);
}

// The list is indexed by line; an entry is the column of the error counted from 1, or 0 for a line
// without one. The margin is shown after clearErrors(), which hides it.
void ScintaxHighlighter::setErrors(const QList<int>& errors)
{
    clearErrors();
    errorLines_ = errors;
    scintObj_->showErrorMargin(true);
    send(QsciScintillaBase::SCI_SETINDICATORCURRENT, SckelvorWidget_2::errorIndicator);
    for (int i = 0; i < errors.size(); ++i) {
        const int v = errors[i];
        if (v == 0)
            continue;
        send(QsciScintillaBase::SCI_MARKERADD, i, SckelvorWidget_2::errorMarker);
        // Fills from the column to the end of the line: with v = 5 and a line length of 12 the
        // range starts at offset 4 and covers 8.
        send(QsciScintillaBase::SCI_INDICATORFILLRANGE,
             send(QsciScintillaBase::SCI_POSITIONFROMLINE, i) + v - 1,
             send(QsciScintillaBase::SCI_LINELENGTH, i) - v + 1);
    }
}

void ScintaxHighlighter::clearErrors()
{
    errorLines_.clear();
    send(QsciScintillaBase::SCI_MARKERDELETEALL, SckelvorWidget_2::errorMarker);
    send(QsciScintillaBase::SCI_SETINDICATORCURRENT, SckelvorWidget_2::errorIndicator);
    send(QsciScintillaBase::SCI_INDICATORCLEARRANGE, 0, send(QsciScintillaBase::SCI_GETLENGTH));
    // While the margin is hidden, setLineError() and validateLine() mark nothing.
    scintObj_->hideErrorMargin();
}

void ScintaxHighlighter::clearLineError(int lineNumber)
{
    if (send(QsciScintillaBase::SCI_GETLENGTH) == 0)
        return;
    // Scintilla keeps each copy of a marker added to a line and deletes one copy at a time, hence
    // the loop.
    while (send(QsciScintillaBase::SCI_MARKERGET, lineNumber) &
           (1 << SckelvorWidget_2::errorMarker))
        send(QsciScintillaBase::SCI_MARKERDELETE, lineNumber, SckelvorWidget_2::errorMarker);
    send(QsciScintillaBase::SCI_SETINDICATORCURRENT, SckelvorWidget_2::errorIndicator);
    send(QsciScintillaBase::SCI_INDICATORCLEARRANGE,
         send(QsciScintillaBase::SCI_POSITIONFROMLINE, lineNumber),
         send(QsciScintillaBase::SCI_LINELENGTH, lineNumber));
}

void ScintaxHighlighter::setLineError(int lineNumber, int posInLine)
{
    if (!scintObj_->isErrorMarginVisible())
        return;
    send(QsciScintillaBase::SCI_MARKERADD, lineNumber, SckelvorWidget_2::errorMarker);
    send(QsciScintillaBase::SCI_SETINDICATORCURRENT, SckelvorWidget_2::errorIndicator);
    send(QsciScintillaBase::SCI_INDICATORFILLRANGE,
         send(QsciScintillaBase::SCI_POSITIONFROMLINE, lineNumber) + posInLine,
         send(QsciScintillaBase::SCI_LINELENGTH, lineNumber) - posInLine);
}

int ScintaxHighlighter::currentLine()
{
    return int(send(QsciScintillaBase::SCI_LINEFROMPOSITION, highlightStartPos_));
}

int ScintaxHighlighter::previousBlockState()
{
    const int line = currentLine();
    if (line < 1)
        return -1;
    return int(send(QsciScintillaBase::SCI_GETLINESTATE, line - 1));
}

void ScintaxHighlighter::setCurrentBlockState(int newState)
{
    send(QsciScintillaBase::SCI_SETLINESTATE, currentLine(), newState);
}

void ScintaxHighlighter::setFormat(int start, int count, Format format)
{
    // SCI_SETSTYLING takes no position and goes on from the one set here, so the two calls belong
    // together.
    send(QsciScintillaBase::SCI_STARTSTYLING, highlightStartPos_ + start, 31);
    send(QsciScintillaBase::SCI_SETSTYLING, count, format);
}

void ScintaxHighlighter::setDefaultFormat(int startPos, int count)
{
    setFormat(startPos, count, DefaultFormat);
}

// Lines count from 1 here, unlike in setLineError(). Text whose style number is above
// SplitOperatorFormat keeps its style, so the order of the Format values matters.
void ScintaxHighlighter::setErrorFormat(int lineNumber, int startPos, int count)
{
    const int p = scintObj_->linePosition(lineNumber - 1);
    if (p < 0)
        return;
    if (send(QsciScintillaBase::SCI_GETSTYLEAT, p + startPos) > SplitOperatorFormat)
        return;
    send(QsciScintillaBase::SCI_STARTSTYLING, p + startPos, 31);
    send(QsciScintillaBase::SCI_SETSTYLING, count, ValidationErrorFormat);
}

void ScintaxHighlighter::setNestingLevel(int lineNumber, int level, bool isHeader, bool)
{
    if (!scintObj_->codeFoldingEnabled())
        return;
    // Level and header flag share one number: a header at level 2 is stored as 0x2002, which
    // getNestingLevel() splits again.
    send(QsciScintillaBase::SCI_SETFOLDLEVEL, lineNumber, level | (isHeader ? headerFlag : 0));
}

int ScintaxHighlighter::getNestingLevel(int lineNumber, bool* isHeader)
{
    const long v = send(QsciScintillaBase::SCI_GETFOLDLEVEL, lineNumber);
    *isHeader = v & headerFlag;
    return int(v & 0xFFF);
}

void ScintaxHighlighter::setFoldingMarker(int lineNumber, int level, bool isHeader, bool,
                                          bool isTail)
{
    using Q = QsciScintillaBase;
    constexpr int foldMarkers = (1 << 25) | (1 << 26) | (1 << 27) | (1 << 28) | (1 << 29) |
                                (1 << 30) | (1 << 31);
    // Old fold markers go first, and the mask is read again until none is left, as a line may hold
    // several copies.
    for (long set = send(Q::SCI_MARKERGET, lineNumber); set & foldMarkers;
         set = send(Q::SCI_MARKERGET, lineNumber)) {
        for (int m : {30, 31, 25, 27, 26, 29, 28})
            if (set & (1 << m))
                send(Q::SCI_MARKERDELETE, lineNumber, m);
    }
    if (!scintObj_->codeFoldingEnabled() || isHeader)
        return;
    if (isTail) {
        // A tail directly below a header line gets no marker. Otherwise a level other than 0
        // selects the tail that joins an enclosing fold, and level 0 the closing one.
        if (lineNumber > 0 && (send(Q::SCI_GETFOLDLEVEL, lineNumber - 1) & headerFlag))
            return;
        send(Q::SCI_MARKERADD, lineNumber,
             level != 0 ? Q::SC_MARKNUM_FOLDERMIDTAIL : Q::SC_MARKNUM_FOLDERTAIL);
        return;
    }
    if (level >= 1)
        send(Q::SCI_MARKERADD, lineNumber, Q::SC_MARKNUM_FOLDERSUB);
}

void ScintaxHighlighter::showContinuationLineMarker(int lineNumber, bool isContinuationLine)
{
    while (send(QsciScintillaBase::SCI_MARKERGET, lineNumber) &
           (1 << SckelvorWidget_2::continuationMarker))
        send(QsciScintillaBase::SCI_MARKERDELETE, lineNumber, SckelvorWidget_2::continuationMarker);
    if (isContinuationLine && localSyntaxHighlightingEnabled())
        send(QsciScintillaBase::SCI_MARKERADD, lineNumber, SckelvorWidget_2::continuationMarker);
}

QString ScintaxHighlighter::getFullLine(int lineNumber, int* numPreviousLines, int* lineStartPos,
                                        QString* fullLineNoEOLs)
{
    int count = 0;
    for (int k = lineNumber - 1; k >= 0; --k) {
        LineState ls;
        intToLineState(int(send(QsciScintillaBase::SCI_GETLINESTATE, k)), &ls);
        ++count;
        if (!ls.isContinued_) {
            if (!ls.isTitleLine_)
                --count;
            break;
        }
    }
    *numPreviousLines = count;
    const int first = lineNumber - count;
    *lineStartPos = scintObj_->linePosition(first);
    fullLineNoEOLs->clear();
    QString result;
    for (int k = first; k <= lineNumber; ++k) {
        QString text = scintObj_->getLine(k);
        text.remove(QLatin1Char('\r'));
        result += text;
        text.remove(QLatin1Char('\n'));
        // Trimmed before the continuation mark is cut, so a blank in front of the mark survives:
        // "model &" followed by "new" joins to "model new". The returned text keeps marks and line
        // feeds.
        text = text.trimmed();
        if (text.endsWith(QLatin1Char('&')))
            text.chop(1);
        if (text.size() > 2 && text.endsWith(QLatin1String("...")))
            text.chop(3);
        *fullLineNoEOLs += text;
    }
    return result;
}

void ScintaxHighlighter::validateLine(LineState prevLineState, LineState lineState)
{
    const int line = currentLine(); // lineNumber_ wraps past 65535 lines
    clearLineError(line);
    if (!scintObj_->isErrorMarginVisible())
        return;
    if (prevLineState.isInTAVI() && lineState.isInCommand())
        return;
    // A continued line is not tested by itself; the whole command is tested at the line that ends
    // it, which is why the marks of the previous lines are cleared below.
    if (lineState.isTitleLine_ || lineState.isContinued_ || lineState.isInTAVI())
        return;
    int previous = 0;
    int start = 0;
    QString noEols;
    const QString text = getFullLine(line, &previous, &start, &noEols);
    for (int m = 1; m <= previous; ++m)
        clearLineError(line - m);
    if (text.isEmpty())
        return;
    int result = 0;
    QList<int> columns;
    {
        // The block ends the claim before any line is marked. Without a program or kernel the line
        // stays unmarked.
        kelvorxd::ClaimProgram claim(0xFFFFFFFF);
        if (!claim || !claim->getIKernel())
            return;
        QString message;
        result = claim->getIKernel()->testValidCommandText(text, &message, &columns);
    }
    if (result <= 0)
        return;
    // The columns run from the first line of the command to the last: with two previous lines
    // columns[2] belongs to line and columns[0] to line - 2. They count from 1, setLineError()
    // from 0.
    for (int m = 0; m <= previous; ++m) {
        // A line the engine gave no column for counts as 0: marked whole, from its own start.
        const int column = previous - m < columns.size() ? columns[previous - m] : 0;
        setLineError(line - m, column > 0 ? column - 1 : 0);
    }
}

bool ScintaxHighlighter::localSyntaxHighlightingEnabled()
{
    return scintObj_->syntaxHighlightingEnabled();
}
