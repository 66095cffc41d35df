// PythonSyntaxHighlighter: colours Python files in the editor's Scintilla widget, line by line,
// with an ordered list of regular-expression rules and a pass that carries triple-quoted strings
// across lines. Styles 0 to 11 go straight into the widget; the line state is 0 outside a string,
// 1 inside one opened by three single quotes, 2 by three double quotes. It is never attached to
// a text document: the widget hands it each line and owns it.
#pragma once

#include <QtCore/QList>
#include <QtCore/QRegExp>
#include <QtCore/QStringList>
#include <QtCore/QVector>
#include <QtGui/QSyntaxHighlighter>
#include <QtGui/QTextCharFormat>

class SckelvorWidget_2;

class PythonSyntaxHighlighter : public QSyntaxHighlighter {
    Q_OBJECT
public:
    struct HighlightingRule {
        QRegExp pattern;
        int format = 0; // a basic-style index
        int nth = 0;    // the capture styled; 0 the whole match
    };

    // Attaches itself to the widget, which owns it from then on.
    explicit PythonSyntaxHighlighter(SckelvorWidget_2* scintObj);

    // Styles one line (line end included, one character per byte) that starts at the position
    // set by setHighlightStartPos.
    void highlightBlock(const QString& text) override;
    // The state stored with the line above; -1 for the first line.
    virtual int previousBlockState();
    virtual void setCurrentBlockState(int newState);

    void setHighlightStartPos(int position) { highlightStartPos_ = position; }
    // The 12 formats; the index is the Scintilla style.
    const QVector<QTextCharFormat>& getBasicStyles() const { return basicStyles_; }
    const QList<HighlightingRule>& rules() const { return rules_; }
    static QTextCharFormat getTextCharFormat(const QString& colorName,
                                             const QString& style = QString());

private:
    void initializeRules();
    bool matchMultiline(const QString& text, const QRegExp& delimiter, int inState, int style,
                        QVector<int>& multiInString);
    void style(int position, int length, int style);
    int lineOfStart() const;

    QList<HighlightingRule> rules_;
    QVector<QTextCharFormat> basicStyles_;
    int highlightStartPos_ = 0;
    SckelvorWidget_2* scintObj_;
    QStringList keywords_;
    QStringList builtIns_;
    QStringList operators_;
    QStringList braces_;
    QRegExp triSingleQuote_;
    QRegExp triDoubleQuote_;
    QVector<int> multiInStringSingle_;
    QVector<int> multiInStringDouble_;
    QString prevLine_;
};
