// SckelvorWidget_2: the text widget of every editor page, a Scintilla edit base configured for
// data files: styles from the shared highlight settings, four margins (continuation mark, line
// numbers, error marks, folding), markers and indicators, the modification state, styling on
// demand through the attached highlighter, and the text, line, search and brace operations the
// page and the highlighter use. Positions are byte positions of the UTF-8 document, lines count
// from 0; the document keeps CRLF line ends.
#pragma once

#include "scintilla/src/scintillaeditbase.h"

#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtGui/QTextDocument>

class QPrinter;
class QPushButton;
class HighlightInfo;
class PythonSyntaxHighlighter;
class ScintaxHighlighter;

// Scintilla's packed colour: red | green << 8 | blue << 16.
long makeRGB(int r, int g, int b);

class SckelvorWidget_2 : public ScintillaEditBase {
    Q_OBJECT
public:
    // The markers and the indicator that the widget defines and its highlighters set.
    static constexpr int continuationMarker = 1;
    static constexpr int errorMarker = 2;
    static constexpr int errorIndicator = 0;

    explicit SckelvorWidget_2(QWidget* parent = nullptr);
    ~SckelvorWidget_2() override;

    // Configuration.
    void setUpStyles();
    void setStyle(int format);
    void redrawStyles();
    void setTabWidth(int numChars);
    void setLineNumbersVisible(bool b);
    void setCodeFoldingEnabled(bool b);
    void setIndentationGuidesEnabled(bool b);
    void updateIndentationGuideStatus();
    void setSyntaxHighlightingEnabled(bool b);
    void setWordWrapEnabled(bool b);
    void updateWordWrapStatus();
    bool lineNumbersVisible() const { return lineNumbersVisible_; }
    bool codeFoldingEnabled() const { return codeFoldingEnabled_; }
    bool indentationGuidesVisible() const { return showIndentationGuides_; }
    bool syntaxHighlightingEnabled() const { return showSyntaxHighlighting_; }
    bool wordWrapEnabled() const { return wordWrapEnabled_; }
    bool isModified() const { return isModified_; }
    bool inlineHelpButtonEnabled() const { return inlineHelpButtonEnabled_; }
    QPushButton* inlineHelpButton() const { return inlineHelpButton_; }

    // The one owned highlighter; attaching one deletes the one held before.
    void setSyntaxHighlighter(ScintaxHighlighter* sh);
    ScintaxHighlighter* syntaxHighlighter() const { return syntaxHighlighter_; }
    void setPythonSyntaxHighlighter(PythonSyntaxHighlighter* sh);
    PythonSyntaxHighlighter* pythonSyntaxHighlighter() const { return pythonHighlighter_; }
    // Restyles the lines firstLine to lastLine; lines over 2999 bytes are skipped.
    void styleLines(int firstLine, int lastLine);

    // Margins and errors.
    void updateMarginWidths();
    void updateCodeFoldingStatus();
    void showErrorMargin(bool b);
    void hideErrorMargin() { showErrorMargin(false); }
    bool isErrorMarginVisible() const;

    // Modification state.
    void setModified();
    void setSavePoint(bool emptyUndoBuffer);

    long scendMessage(int message, unsigned long wParam = 0, long lParam = 0) const
    {
        return send(unsigned(message), wParam, lParam);
    }
    // The kind of file of the nearest editor page holding the widget; false without one.
    bool isDataFile() const;
    bool isPythonFile() const;
    int pixelLineHeight() const;
    QPoint currentPixelLocation() const;
    // Prints through QScintilla with the widget's styles and line numbers: the printer must be
    // a QsciPrinter; its selection range prints the selected lines. Throws Exception
    // "Printing failed: ..." with the reason when it is not or cannot print.
    void print(QPrinter* printer);
    // A gray that stands out against the packed colour: lighter on a dark sample, darker on a
    // light one.
    static long getContrastingGray(long sampleColor, int contrast);

    // Whole text. getText() reads the whole document (CRLF line ends); getTextForFileSave()
    // turns them into LF.
    void setText(const QString& text);
    QString getText() const;
    QString getTextForFileSave() const;
    long length() const;
    void clearAll();
    void selectAll();

    // Clipboard and undo.
    void copy();
    void cut();
    void undo();
    void redo();
    void paste();
    bool canPaste() const;
    bool canUndo() const;
    bool canRedo() const;
    void copyLineAtCursor();
    void cutLineAtCursor();
    bool isColumnarSelection() const;

    // Caret, lines and selection.
    int currentLineNumber() const;
    int currentColumnNumber() const;
    QString currentLine(long long* posnInLine) const;
    int lineCount() const;
    int linePosition(int line) const;
    QString getLine(int line) const;
    void moveCursor(unsigned long long position);
    void setSelection(unsigned long long startPosition, unsigned long long endPosition);
    QPair<long, long> getSelection() const;
    void getSelStartAndEnd(long long* selStart, long long* selEnd) const;
    QString selectedText(int maxLength = -1) const;
    void selectLine(int lineNumber, int colBegin, int colEnd);
    void goToLine(int line);
    void goToFirstError();
    int moveCursorToStartOfLine(int plus);
    // The nesting level stored with the line; *isContinuationLine its continuation flag.
    int getIndentationLevel(int lineNumber, bool* isContinuationLine) const;

    // The logical line under the caret (joined over "..." continuations) and the caret's offset
    // in it; a selection instead (cut at its last "...") with offset -1.
    QPair<QString, int> getLineOrSelection(bool keepLineWithSelection) const;
    bool getLineOrSelectionIsTavi() const;
    QString getWordAtInsertionPoint(long long* selStart, long long* selEnd) const;

    // Editing.
    void insertText(const QString& text, int cpos, bool lookForSpace, bool = false);
    void insertNewline();
    void deleteToLeft(unsigned long long number);
    void scrollCaret();

    // Search.
    bool find(const QString& exp, QTextDocument::FindFlags options, bool findNext, bool wrap,
              bool regEx);
    bool findAll(const QString& exp, QTextDocument::FindFlags options);
    // Replaces the bytes from start to end with text (an undoable edit); the end of the
    // inserted text.
    long replaceRange(long start, long end, const QByteArray& text);
    void setReplacementIndicator(int startPosn, int length);
    void clearReplacementIndicator();

    // Brace matching within one logical line of at most 3000 bytes, strings and comments skipped.
    void showMatchingParens();
    // Lights the pair at the two document positions in the colours of the left one.
    virtual void showMatchingParens(int posnLeft, int posnRight);

    virtual void showContextMenu(int /*x*/, int /*y*/) {}
    virtual bool isCopyAvailable() const;

    // The page sets it from its settings.
    bool inlineHelpButtonEnabled_ = true;

Q_SIGNALS:
    void scintillaCreated();
    void cursorPositionChanged();
    void modificationChanged(bool changed);
    void copyAvailable(bool);
    void undoAvailable(bool);
    void redoAvailable(bool);

public Q_SLOTS:
    void highlightInfoChanged() { setUpStyles(); }
    void onNotify(SCNotification* n);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    HighlightInfo* info() const;
    void connectInfo();
    void setYCaretPolicyStrict();
    QByteArray lineBytes(int line) const;
    int lineState(int line) const;
    void marginClick(const SCNotification& n);

    bool isModified_ = false;
    bool lineNumbersVisible_ = true;
    bool codeFoldingEnabled_ = true;
    bool showIndentationGuides_ = true;
    bool showSyntaxHighlighting_ = true;
    bool wordWrapEnabled_ = false;
    int caretPolicy_ = 9; // CARET_SLOP + CARET_EVEN
    int caretSlop_ = 0;
    int allFound_ = -1;
    ScintaxHighlighter* syntaxHighlighter_ = nullptr;
    PythonSyntaxHighlighter* pythonHighlighter_ = nullptr;
    QPushButton* inlineHelpButton_ = nullptr;
};
