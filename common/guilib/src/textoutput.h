// TextOutput: the console's output pane. A read-only plain-text view that prints engine output
// as lines of four types (normal, information, warning, error), each in its own colour, treats
// backspace and carriage return the way a terminal does, keeps at most a set number of lines,
// and keeps its font, colours, background and wrap mode in the settings group "Terminal".
// TextOutputHighlighter paints every line in the colour of the type it was written with.
#pragma once

#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtGui/QSyntaxHighlighter>
#include <QtWidgets/QPlainTextEdit>

#include <array>
#include <vector>

class QContextMenuEvent;
class QTextCursor;
class QResizeEvent;

namespace kelvorxd {

class TextOutput;

// Colours each line by the type stored as its block user state (0..3); a line without one
// (-1) takes the type being written.
class TextOutputHighlighter : public QSyntaxHighlighter {
    Q_OBJECT
public:
    // Installs itself on the view's document; the view deletes it.
    explicit TextOutputHighlighter(TextOutput* out);

protected:
    void highlightBlock(const QString& text) override;

private:
    TextOutput* output_;
};

class TextOutput : public QPlainTextEdit {
    Q_OBJECT
public:
    // The most characters of one line the view shows: the rest is dropped and the line ends
    // with " ... (N more characters)" (the log and the engine have the whole line).
    static constexpr int lineLimit = 10000;
    enum LineType {
        NormalLineType = 0,
        NoticeLineType = 1,
        WarningLineType = 2,
        ErrorLineType = 3
    };

    // rows: the initial row limit (the document's maximum block count). Reads the group
    // "Terminal" of the settings; a stored font of line spacing 0 is replaced by the default.
    TextOutput(QWidget* parent, int rows);
    // Writes the settings back and deletes the highlighter.
    ~TextOutput() override;

    QColor getColor(LineType type) const { return colors_[index(type)]; }
    QColor getBackground() const { return background_; }
    QFont getFont() const { return font_; }
    // The type of the text written last: the colour of a line that has no stored type.
    LineType currentType() const { return currentType_; }
    // Whole lines that fit into the viewport. Throws Exception when the font's line spacing is
    // 0 (corrupt stored defaults).
    int getLinesVisible() const;

    static QString corruptDefaultsMessage()
    {
        return QStringLiteral("It appears the stored defaults are corrupted. Clear the registry "
                              "in Windows or ~/.config/Kelvor in Linux.");
    }

public Q_SLOTS:
    void textOutput(const QString& txt);
    // "--- ", "+++ " and "*** " before the text, a line end after it.
    void informationOutput(const QString& txt);
    void warningOutput(const QString& txt);
    void errorOutput(const QString& txt);
    // Writes txt as lines of the type. A backspace steps back one character and a carriage
    // return to the start of the line, so that the text that follows overwrites; a final line
    // end is held back until more text arrives, so the view never ends in an empty line. The
    // pending line end and the back-step count carry over to the next call.
    // The text is gathered and reaches the document at the next turn of the event loop, all
    // calls since the last turn in one edit (the relayout of an edit costs far more than its
    // text); the result is the same as writing each call at once.
    void parseAndOutput(const QString& txt, LineType type);
    // Writes the gathered text now: for a caller that reads the document before the event
    // loop turns.
    void flush();

    // Re-colours the document; a new information colour is announced (noticeColorChanged).
    void setForeground(const QColor& color, LineType type);
    void setNormalColor(const QColor& color) { setForeground(color, NormalLineType); }
    void setNoticeColor(const QColor& color) { setForeground(color, NoticeLineType); }
    void setWarningColor(const QColor& color) { setForeground(color, WarningLineType); }
    void setErrorColor(const QColor& color) { setForeground(color, ErrorLineType); }
    void setBackground(const QColor& col);
    // The font of the whole document and of what follows; announced (fontChanged).
    void setFont(const QFont& font);
    void setRows(int rows);
    // 0: no wrapping, 1: wrapping at the widget's width.
    void setWrapMode(int mode);
    // Empties the view; a pending line end and back-step count survive.
    void clear();

Q_SIGNALS:
    void visibleRows(int rows);
    void fontChanged(const QFont& font);
    void noticeColorChanged(const QColor& color);

protected:
    void resizeEvent(QResizeEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    static int index(LineType type) { return type < 0 ? 0 : type > 3 ? 3 : int(type); }
    static QFont defaultFont() { return QFont(QStringLiteral("Courier New"), 10); }
    void readSettings();
    void writeSettings() const;
    // txt with every line cut at lineLimit characters; the count of what was dropped carries
    // over to the next call until the line ends, where the note goes before its line feed.
    QString capLines(const QString& txt);
    // Writes one call's text at the document's end, inside the edit of a flush.
    void writeCall(QTextCursor& cursor, const QString& txt, LineType type);

    QFont font_;
    std::array<QColor, 4> colors_;
    QColor background_;
    TextOutputHighlighter* highlighter_ = nullptr;
    bool lastCR_ = false;
    LineType currentType_ = NormalLineType;
    int backed_ = 0;
    // The characters of the current line written so far, and those dropped from it.
    int lineChars_ = 0;
    qint64 lineDropped_ = 0;
    // Calls not yet written, in order. `plain`: the text holds no backspace or carriage
    // return. `joinable`: plain, and written with no back-step pending, so that it ends at the
    // document's end and a plain call of its type that follows can join its text.
    struct Pending {
        QString text;
        LineType type;
        bool plain;
        bool joinable;
    };
    std::vector<Pending> pending_;
    int pendingLines_ = 0;
    bool flushPosted_ = false;
};

} // namespace kelvorxd
