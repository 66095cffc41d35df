// ScintaxHighlighter: the command highlighter applied to an editor's Scintilla widget. Styles are
// Scintilla styles numbered like the formats; each line's packed state sits in Scintilla's line
// state; fold levels hold the nesting depth (header flag 0x2000, no base offset); marker 1 marks
// continuation lines, marker 2 and indicator 0 error lines. While the error margin is shown each
// finished command is checked against the engine's grammar and its lines marked on failure.
#pragma once

#include "guilib/src/highlighter.h"

class SckelvorWidget_2;

class ScintaxHighlighter : public Highlighter {
    Q_OBJECT
public:
    // Attaches itself to the widget, which owns it from then on.
    ScintaxHighlighter(HighlightInfo* info, SckelvorWidget_2* scintObj);

    // Colours one document line (with its line end) that starts at absStartPos.
    void highlightTextBlock(int absStartPos, const QString& text);

    void setErrors(const QList<int>& errors) override;
    void clearErrors() override;
    void clearLineError(int lineNumber) override;
    void setLineError(int lineNumber, int posInLine) override;
    int previousBlockState() override;
    void setCurrentBlockState(int newState) override;
    void setFormat(int start, int count, Format format) override;
    void setDefaultFormat(int startPos, int count) override;
    // lineNumber counts from 1; a character in style 18 or above keeps its style.
    void setErrorFormat(int lineNumber, int startPos, int count) override;
    void setNestingLevel(int lineNumber, int level, bool isHeader, bool isTail) override;
    int getNestingLevel(int lineNumber, bool* isHeader) override;
    void setFoldingMarker(int lineNumber, int level, bool isHeader, bool isTaviFunctionLevel,
                          bool isTail) override;
    void showContinuationLineMarker(int lineNumber, bool isContinuationLine) override;
    // The command line lineNumber ends, joined over its continuation lines; *numPreviousLines
    // the lines above that belong to it, *lineStartPos where it starts, *fullLineNoEOLs the
    // lines trimmed, without line ends and continuation marks.
    QString getFullLine(int lineNumber, int* numPreviousLines, int* lineStartPos,
                        QString* fullLineNoEOLs) override;
    void validateLine(LineState prevLineState, LineState lineState) override;
    bool localSyntaxHighlightingEnabled() override;
    // The widget's line of the text being coloured.
    int currentLine() override;

private:
    long send(int message, unsigned long wParam = 0, long lParam = 0) const;

    SckelvorWidget_2* scintObj_;
    int highlightStartPos_ = 0;
};
