// The command-language highlighter: the character classes of a line (a class string with one
// marker per character) and the token spans of a line.
#pragma once

#include "guilib/src/commonhighlightinfo.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPair>
#include <QtCore/QString>

namespace tavi {
class IMain;
}

class Highlighter : public QObject, public CommonHighlightInfo {
    Q_OBJECT
public:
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

private:
    static bool highlighterIsOperator(QChar c, const tavi::IMain* tavi);
};
