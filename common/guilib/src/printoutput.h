// The view of a Listing page: PrintOutput stacks a fixed header (PrintOutputHeader, the
// listing's column heading, exactly as tall as its non-empty lines plus one) above a scrolling
// body (PrintOutputBody), both unwrapped and in one character format; the header follows the
// body's horizontal scrolling. Output is buffered and reaches the body in chunks of a little
// over 2048 characters and at synchronize(). The text can be written to a file as Latin-1
// ("?" for other characters); a file that cannot be written is reported and an existing one
// is left as it was.
#pragma once

#include <QtCore/QString>
#include <QtGui/QTextCharFormat>
#include <QtGui/QTextCursor>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QWidget>

class QContextMenuEvent;
class QKeyEvent;

namespace kelvorxd {

class PrintOutputHeader : public QTextEdit {
    Q_OBJECT
public:
    explicit PrintOutputHeader(QWidget* parent);

    // Shows the text without its trailing line feeds, in the format.
    void setHeaderText(const QString& text, const QTextCharFormat& format);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

public Q_SLOTS:
    void updateHorizontal(int x);
};

class PrintOutputBody : public QTextEdit {
    Q_OBJECT
public:
    explicit PrintOutputBody(QWidget* parent);

    // The standard entries, a separator, then the font, colour, background and file entries.
    QMenu* buildContextMenu();

Q_SIGNALS:
    void selectFont();
    void selectColor();
    void selectBackground();
    void saveToFile();

protected:
    void contextMenuEvent(QContextMenuEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
};

class PrintOutput : public QWidget {
    Q_OBJECT
public:
    // The buffer is put into the body once it holds more than this many characters.
    static constexpr int bufferLimit = 2048;

    PrintOutput(QWidget* parent, const QFont& font, const QColor& color,
                const QColor& background);

    void setHeader(const QString& s);
    void output(const QString& s);
    // Puts whatever is buffered into the body.
    void synchronize();
    // Header lines, then body lines, each followed by "\r\n".
    void exportToFile(const QString& name);

    void setFont(const QFont& font);
    void setForeground(const QColor& color);
    void setBackground(const QColor& color);
    const QTextCharFormat& format() const { return format_; }
    PrintOutputHeader* header() const { return head_edit_; }
    PrintOutputBody* body() const { return text_edit_; }
    const QString& buffered() const { return buffer_; }

    // The text as written to a file: every block of the header, then of the body, each
    // followed by lineEnd, in Latin-1. False (and a box saying so) when the file could not be
    // written; the file is then as it was.
    bool writeFile(const QString& name, const char* lineEnd) const;

public Q_SLOTS:
    void selectFont();
    void selectColor();
    void selectBackground();
    // Asks for a data file name and writes the text there, each line followed by "\n".
    void saveToFile();

private:
    void updateFormat();
    void flushBuffer();

    QString buffer_;
    PrintOutputHeader* head_edit_ = nullptr;
    PrintOutputBody* text_edit_ = nullptr;
    QTextCursor cursor_;
    QTextCharFormat format_;
};

} // namespace kelvorxd
