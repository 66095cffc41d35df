// The Listing view: header, body, buffered output and file output.
#include "guilib/src/printoutput.h"

#include "guilib/src/guikernel.h"
#include "viewgrund/src/application.h"
#include "viewgrund/src/currentdirectory.h"
#include "viewgrund/src/guibase.h"
#include "viewgrund/src/kelvorfiledialog.h"

#include <QtGui/QContextMenuEvent>
#include <QtGui/QTextBlock>
#include <QtGui/QTextDocument>
#include <QtWidgets/QColorDialog>
#include <QtWidgets/QFontDialog>
#include <QtWidgets/QMenu>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

namespace kelvorxd {

namespace {

void printOutputSetBase(QWidget* widget, const QColor& color)
{
    QPalette palette = widget->palette();
    // All covers the active, inactive and disabled groups, so the background keeps its colour when
    // the window loses focus. Base is the role a text edit paints its background with.
    palette.setBrush(QPalette::All, QPalette::Base, QBrush(color, Qt::SolidPattern));
    widget->setPalette(palette);
}

// Applies the format to the whole document of the edit, without moving its own cursor.
void printOutputFormatAll(QTextEdit* edit, const QTextCharFormat& format)
{
    // The selection below reaches the characters already there; the default font also covers an
    // empty document.
    edit->document()->setDefaultFont(format.font());
    QTextCursor all(edit->document());
    all.movePosition(QTextCursor::Start);
    all.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    all.setCharFormat(format);
}

void printOutputAppendBlocks(QString& text, const QTextDocument* document, const char* lineEnd)
{
    // The last block gets a line end too, so "a" and "b" give two complete lines and a following
    // document starts on a new one. An empty document still has one block and adds one blank line.
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        text += block.text() + QLatin1String(lineEnd);
}

} // namespace

// --- Header

PrintOutputHeader::PrintOutputHeader(QWidget* parent) : QTextEdit(parent)
{
    setReadOnly(true);
    setFrameStyle(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Fixed vertically, so the height from sizeHint() is the height the layout gives it.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void PrintOutputHeader::setHeaderText(const QString& text, const QTextCharFormat& format)
{
    // Set before the text, because setPlainText inserts with the current format.
    setCurrentCharFormat(format);
    QString shown = text;
    // Trailing line breaks would show as empty lines: "A\nB\n\n" is shown as two lines.
    while (shown.endsWith(QLatin1Char('\n')))
        shown.chop(1);
    setPlainText(shown);
    printOutputFormatAll(this, format);
    printOutputSetBase(viewport(), format.background().color());
    // Tells the layout to ask sizeHint() again, as the number of lines may have changed.
    updateGeometry();
}

QSize PrintOutputHeader::sizeHint() const
{
    // A block's length includes its separator, so 2 or more means it holds text. The count starts
    // at 1: two lines of text at a spacing of 15 pixels give 3 * 15 = 45, and an empty header
    // gives 15. The width of 0 leaves the width to the layout.
    int lines = 1;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        if (block.length() >= 2)
            ++lines;
    QTextCursor end(document());
    end.movePosition(QTextCursor::End);
    // Attributes the format at the end of the text does not set are filled in from the document's
    // default font.
    const QFont font = end.charFormat().font().resolve(document()->defaultFont());
    return QSize(0, lines * QFontMetrics(font).lineSpacing());
}

void PrintOutputHeader::updateHorizontal(int x)
{
    horizontalScrollBar()->setValue(x);
}

// --- Body

PrintOutputBody::PrintOutputBody(QWidget* parent) : QTextEdit(parent)
{
    // Read-only stops the user's editing; output still enters through the view's own QTextCursor.
    setReadOnly(true);
    setFrameStyle(QFrame::NoFrame);
}

QMenu* PrintOutputBody::buildContextMenu()
{
    // The standard menu is a new object that the caller must delete. The added entries emit this
    // widget's signals, which PrintOutput answers because it holds the format.
    QMenu* menu = createStandardContextMenu();
    menu->addSeparator();
    connect(menu->addAction(QStringLiteral("Change &Font...")), &QAction::triggered, this,
            &PrintOutputBody::selectFont);
    connect(menu->addAction(QStringLiteral("Change C&olor...")), &QAction::triggered, this,
            &PrintOutputBody::selectColor);
    connect(menu->addAction(QStringLiteral("Change &Background...")), &QAction::triggered, this,
            &PrintOutputBody::selectBackground);
    connect(menu->addAction(QStringLiteral("Save to File...")), &QAction::triggered, this,
            &PrintOutputBody::saveToFile);
    return menu;
}

void PrintOutputBody::contextMenuEvent(QContextMenuEvent* e)
{
    QMenu* menu = buildContextMenu();
    // Blocks until the menu closes, so it can be deleted right after.
    menu->exec(e->globalPos());
    delete menu;
}

void PrintOutputBody::keyPressEvent(QKeyEvent* e)
{
    QTextEdit::keyPressEvent(e);
}

// --- View

PrintOutput::PrintOutput(QWidget* parent, const QFont& font, const QColor& color,
                         const QColor& background)
    : QWidget(parent)
{
    // The shared format is filled first; the header, each flush and later format changes all draw
    // on it.
    format_.setFont(font);
    format_.setBackground(QBrush(background, Qt::SolidPattern));
    format_.setForeground(QBrush(color, Qt::SolidPattern));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    head_edit_ = new PrintOutputHeader(this);
    // Neither edit wraps, so the header's columns can stay above those of the body when it is
    // scrolled sideways.
    head_edit_->setLineWrapMode(QTextEdit::NoWrap);
    head_edit_->document()->setDefaultFont(font);
    layout->addWidget(head_edit_, 0);
    printOutputSetBase(head_edit_->viewport(), background);
    head_edit_->show();

    text_edit_ = new PrintOutputBody(this);
    text_edit_->setFocusPolicy(Qt::ClickFocus);
    text_edit_->setLineWrapMode(QTextEdit::NoWrap);
    text_edit_->document()->setDefaultFont(font);
    text_edit_->setFocus(Qt::OtherFocusReason);
    // With stretch 1 against the header's 0, the body takes the height left over.
    layout->addWidget(text_edit_, 1);
    QPalette palette = head_edit_->viewport()->palette();
    palette.setBrush(QPalette::All, QPalette::Base, QBrush(background, Qt::SolidPattern));
    text_edit_->setPalette(palette);
    text_edit_->viewport()->setPalette(palette);
    text_edit_->show();

    connect(text_edit_->horizontalScrollBar(), &QScrollBar::sliderMoved, head_edit_,
            &PrintOutputHeader::updateHorizontal);
    connect(text_edit_, &PrintOutputBody::selectFont, this, &PrintOutput::selectFont);
    connect(text_edit_, &PrintOutputBody::selectColor, this, &PrintOutput::selectColor);
    connect(text_edit_, &PrintOutputBody::selectBackground, this, &PrintOutput::selectBackground);
    connect(text_edit_, &PrintOutputBody::saveToFile, this, &PrintOutput::saveToFile);

    // textCursor() returns a copy, so clicks and selections by the user do not move the place
    // where output goes. It starts in the empty document and moves on behind each inserted text.
    cursor_ = text_edit_->textCursor();
}

void PrintOutput::setHeader(const QString& s)
{
    head_edit_->setHeaderText(s, format_);
}

void PrintOutput::flushBuffer()
{
    // The format is applied at the flush, so text buffered before a font or colour change appears
    // in the new one.
    cursor_.insertText(buffer_, format_);
    buffer_.clear();
}

void PrintOutput::output(const QString& s)
{
    buffer_ += s;
    // Many small pieces are gathered into one insertion. A buffer of exactly bufferLimit
    // characters still waits, and a short remainder stays until synchronize() is called.
    if (buffer_.size() > bufferLimit)
        flushBuffer();
}

void PrintOutput::synchronize()
{
    if (!buffer_.isEmpty())
        flushBuffer();
}

void PrintOutput::setFont(const QFont& font)
{
    format_.setFont(font);
    updateFormat();
}

void PrintOutput::setForeground(const QColor& color)
{
    format_.setForeground(QBrush(color, Qt::SolidPattern));
    updateFormat();
}

void PrintOutput::setBackground(const QColor& color)
{
    format_.setBackground(QBrush(color, Qt::SolidPattern));
    updateFormat();
}

void PrintOutput::updateFormat()
{
    // Reformats the text already shown in both edits, so a change applies to earlier output as
    // well as later. The header's height depends on the font, hence the geometry update.
    const QColor background = format_.background().color();
    printOutputFormatAll(head_edit_, format_);
    printOutputSetBase(head_edit_->viewport(), background);
    head_edit_->updateGeometry();
    printOutputFormatAll(text_edit_, format_);
    printOutputSetBase(text_edit_->viewport(), background);
}

void PrintOutput::selectFont()
{
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, format_.font(), this, QString());
    // On cancel ok is false and the format stays untouched.
    if (ok)
        setFont(font);
}

void PrintOutput::selectColor()
{
    const QColor color = QColorDialog::getColor(format_.foreground().color(), this, QString());
    // A cancelled colour dialog returns an invalid colour.
    if (color.isValid())
        setForeground(color);
}

void PrintOutput::selectBackground()
{
    const QColor color = QColorDialog::getColor(format_.background().color(), this, QString());
    if (color.isValid())
        setBackground(color);
}

bool PrintOutput::writeFile(const QString& name, const char* lineEnd) const
{
    // The header's lines come first, then the body's, each with the given line end. The text is
    // taken from the documents, so buffered output belongs to it once flushed.
    QString text;
    printOutputAppendBlocks(text, head_edit_->document(), lineEnd);
    printOutputAppendBlocks(text, text_edit_->document(), lineEnd);
    return kelvor::guibase::writeTextFile(name, text, "ISO 8859-1");
}

void PrintOutput::exportToFile(const QString& name)
{
    // Exports end lines with carriage return and line feed, while saveToFile() uses a line feed
    // alone.
    writeFile(name, "\r\n");
}

void PrintOutput::saveToFile()
{
    // Static, so the directory current at the first save is the starting point of later dialogs
    // too, even if the current directory changes.
    static const QString startDirectory = kelvor::getCurrentDirectory();
    QStringList masks;
    if (const GuiKernel* kernel = GuiKernel::instance())
        masks = kernel->getDataFileMasks();
    QString filter;
    // Without a kernel the mask list is empty. The dialog reports the chosen filter through its
    // last argument, and addExtension uses it to complete the name; a cancelled dialog gives an
    // empty name.
    QString name = kelvor::KelvorFileDialog::getSaveFileName(
        kelvor::Application::getCenterWidget(), kelvor::Application::getDialogTitle(),
        startDirectory, masks.join(QLatin1Char(' ')), &filter);
    if (name.isEmpty())
        return;
    name = kelvor::guibase::addExtension(name, filter);
    writeFile(name, "\n");
}

} // namespace kelvorxd
