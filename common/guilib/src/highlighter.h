// The command-language highlighter: the character classes of a line (a class string with one
// marker per character), the token spans of a line, and the line pass that chooses a format
// for every character and tracks the block structure in the line state. It decides; a subclass
// bound to a text widget stores states and applies styles, fold levels and markers.
#pragma once

#include "guilib/src/commonhighlightinfo.h"
#include "guilib/src/highlightinfo.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPair>
#include <QtCore/QPointer>
#include <QtCore/QRegExp>
#include <QtCore/QString>
#include <QtCore/QStringList>


namespace tavi {
class IMain;
}

class Highlighter : public QObject, public CommonHighlightInfo {
    Q_OBJECT
public:
    // Follows info's anythingChanged() with rehighlight(); info is not owned and may go away,
    // after which the highlighter does nothing.
    explicit Highlighter(HighlightInfo* info = nullptr);

    // The first line with an error and the error's column; both -1 when there is none.
    void firstError(int* lineNumber, int* charPosnInLine) const;
    HighlightInfo* info() const { return info_; }

    virtual void setErrors(const QList<int>& errors) { errorLines_ = errors; }
    virtual void clearErrors() { errorLines_.clear(); }
    virtual void clearLineError(int /*lineNumber*/) {}
    virtual void setLineError(int /*lineNumber*/, int /*posInLine*/) {}
public Q_SLOTS:
    virtual void rehighlight() {}

public:
    // An older line pass kept in the interface; it does nothing.
    virtual void highlightBlock2(const QString& /*text*/) {}
    // The line pass over one line, end-of-line characters included.
    virtual void highlightBlock(const QString& text);
    // The packed state stored with the previous line, -1 when there is none.
    virtual int previousBlockState() = 0;
    virtual void setCurrentBlockState(int newState) = 0;
    // Styles count characters from start (an index in the line).
    virtual void setFormat(int start, int count, Format format) = 0;
    virtual void setDefaultFormat(int startPos, int count) = 0;
    virtual void setErrorFormat(int lineNumber, int startPos, int count) = 0;
    virtual void setNestingLevel(int /*lineNumber*/, int /*level*/, bool /*isHeader*/,
                                 bool /*isTail*/) {}
    virtual int getNestingLevel(int /*lineNumber*/, bool* /*isHeader*/) { return 0; }
    virtual void setFoldingMarker(int /*lineNumber*/, int /*level*/, bool /*isHeader*/,
                                  bool /*isTaviFunctionLevel*/, bool /*isTail*/) {}
    virtual void showContinuationLineMarker(int /*lineNumber*/, bool /*isContinuationLine*/) {}
    virtual QString getFullLine(int /*lineNumber*/, int* /*numPreviousLines*/,
                                int* /*lineStartPos*/, QString* /*fullLineNoEOLs*/)
    {
        return QString();
    }
    virtual void validateLine(LineState /*prevLineState*/, LineState /*lineState*/) {}
    virtual bool localSyntaxHighlightingEnabled() { return false; }
    // The index of the line being coloured, for fold levels, markers and validation, and to
    // know the first line. Here the index carried in the previous line's state; a subclass
    // bound to a widget answers the widget's line, which stays right past 65535 lines.
    virtual int currentLine() { return carriedLine_; }

    // The tavi keywords, the same for every highlighter.
    static const QStringList& taviKeywords() { return taviKey_; }

    // Class markers written into a class string.
    static constexpr char fmtDefault = 'd';          // blank, tab, CR, LF
    static constexpr char fmtQuotedString = '"';     // a quoted string, quotes included
    static constexpr char fmtSeparator = ',';        // ( ) , =, and * / < > | at a command level
    static constexpr char fmtComment = ';';          // from ';' to the end of the line
    static constexpr char fmtContinuationChar = '&'; // continuation mark
    static constexpr char fmtTAVISymbol = '@';       // the brackets of an inline tavi expression
    static constexpr char fmtTaviOperator = 'O';     // operator of the scripting language
    static constexpr char fmtSplitOperator = 'S';    // "!!" or "::"
    static constexpr char fmtConvertoTool = '%';     // "%%" pairs and what they enclose
    static constexpr char fmtToken = 't';            // part of a word, name or number

    // Classifies the first textLength characters of text into fmtString, which the caller sizes
    // to at least textLength (one blank per character, then a 0). Only lineState.isInCommand()
    // is read. With tavi null the built-in operator set decides. Nothing for textLength <= 0.
    static void categorizeText(const QString& text, int textLength, const LineState& lineState,
                               QByteArray& fmtString, const tavi::IMain* tavi);
    // Classifies the inlineLength characters from inlineStart, the inside of one inline tavi
    // expression; the range is clipped to text and fmtString. lineState is not read.
    static void categorizeInlineTavi(const QString& text, const LineState& lineState,
                                     int inlineStart, int inlineLength, QByteArray& fmtString,
                                     const tavi::IMain* tavi);
    // The built-in operator set: % & ( ) * + , - / < = > [ ] ^ { | } ~ #
    static bool isPythonOperator(QChar c);
    // The inclusive (first, last) character indices of each token of line, in order: runs between
    // blanks, tabs, line ends, ( ) = and ,; strings in double quotes, single quotes or [ ].
    static QList<QPair<int, int>> getTokenMarkers(const QString& line);

protected:
    // Per line: 0 for no error, else 1 + the column of the line's first error.
    QList<int> errorLines_;
    QPointer<HighlightInfo> info_;

private:
    struct LinePass;
    static bool highlighterIsOperator(QChar c, const tavi::IMain* tavi);
    void commandRules(LinePass& pass, const QString& token, int start, int length);
    void taviRules(LinePass& pass, const QString& token, int start, int length);
    void keywordLookup(LinePass& pass, const QString& token, int start, int length);

    int carriedLine_ = 0;
    static QStringList taviKey_;
    static QRegExp reInt_;
    static QRegExp reFloat_;
    static QRegExp reFloat2_;
};
