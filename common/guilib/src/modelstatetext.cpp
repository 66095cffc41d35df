// The State Record pane's record view.
#include "guilib/src/modelstatetext.h"

#include "guiengine/src/claimprogram.h"
#include "guilib/src/guikernel.h"
#include "guilib/src/kelvormainwindow.h"
#include "kernel/interface/iinputrecord.h"
#include "kernel/interface/iprogram.h"
#include "viewgrund/src/application.h"
#include "viewgrund/src/currentdirectory.h"
#include "viewgrund/src/guibase.h"
#include "viewgrund/src/kelvorfiledialog.h"

#include <QtCore/QFileInfo>
#include <QtGui/QClipboard>
#include <QtGui/QContextMenuEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QTextBlock>
#include <QtGui/QTextDocument>
#include <QtWidgets/QAction>
#include <QtWidgets/QMenu>
#include <QtWidgets/QScrollBar>

#include <algorithm>
#include <memory>

namespace kelvorxd {

// Shows the record as plain text with one text block per line, so that block numbers serve as line
// indexes, and copies or saves it as it stands or filtered into a data file. lines_ counts the
// record's lines apart from the document, which has one block even when empty. A data-file copy
// tints the lines it took and moves lastHighlight_ to the last of them; Select Remainder starts at
// the line after that. menuRunner_, when set, is handed the context menu in place of exec.
std::function<void(QMenu*)> ModelStateText::menuRunner_;

namespace {

QIcon modelStateTextIcon(const char* image)
{
    QIcon icon;
    icon.addFile(QString::fromLatin1(image), QSize(), QIcon::Normal, QIcon::Off);
    icon.addFile(QString::fromLatin1(image), QSize(), QIcon::Active, QIcon::Off);
    return icon;
}

// FullWidthSelection carries the tint across the view's width instead of ending it with the text.
QTextCharFormat tintFormat()
{
    QTextCharFormat format;
    format.setBackground(QBrush(QColor(Qt::cyan).lighter(170)));
    format.setProperty(QTextFormat::FullWidthSelection, true);
    return format;
}

// The claim is the caller's, so that it stays in force while the caller uses the returned pointer.
// Gives null when the claim failed.
const kelvor::IInputRecord* inputRecord(const ClaimProgram& claim)
{
    if (!claim)
        return nullptr;
    return static_cast<const kelvor::IInputRecord*>(
        claim->findInterface(QStringLiteral("N6kelvor12IInputRecordE")));
}

} // namespace

ModelStateText::ModelStateText(QWidget* parent) : QPlainTextEdit(parent)
{
    selectRemainderAction_ = new QAction(QStringLiteral("Select &Remainder"), this);
    selectRemainderAction_->setIcon(modelStateTextIcon(":/Icons/selectremainder.svg"));
    selectRemainderAction_->setEnabled(false);
    connect(selectRemainderAction_, &QAction::triggered, this, &ModelStateText::onSelectRemainder);
    // updateSelectRemainder emits this signal when the availability changes, and that switches the
    // action on or off.
    connect(this, &ModelStateText::selectRemainderAvailable, selectRemainderAction_,
            &QAction::setEnabled);

    copyAsDataFileAction_ = new QAction(QStringLiteral("Copy as Data File"), this);
    copyAsDataFileAction_->setIcon(modelStateTextIcon(":/Icons/copyasdatafile.svg"));
    copyAsDataFileAction_->setEnabled(false);
    connect(copyAsDataFileAction_, &QAction::triggered, this, &ModelStateText::copyAsDataFile);
    connect(this, &QPlainTextEdit::copyAvailable, copyAsDataFileAction_, &QAction::setEnabled);

    saveAllAsRecordAction_ = new QAction(QStringLiteral("Save to file as Record..."), this);
    saveAllAsRecordAction_->setIcon(modelStateTextIcon(":/Icons/save.svg"));
    connect(saveAllAsRecordAction_, &QAction::triggered, this, &ModelStateText::saveAsRecord);

    saveAllAsDataFileAction_ = new QAction(QStringLiteral("Save to file as Data File..."), this);
    saveAllAsDataFileAction_->setIcon(modelStateTextIcon(":/Icons/saveasdatafile.svg"));
    connect(saveAllAsDataFileAction_, &QAction::triggered, this, &ModelStateText::saveAsDataFile);

    connect(this, &QPlainTextEdit::textChanged, this, &ModelStateText::onTextChanged);
}

// Adds a line at the end while keeping it out of a selection that reaches there. The line must
// hold no line break: it would make two blocks, and the block numbers would no longer match
// lines_.
void ModelStateText::addInputLine(const QString& line)
{
    QTextDocument* doc = document();
    const QTextCursor current = textCursor();
    const bool keepSelection = current.atEnd() && current.hasSelection();
    // Saved as a number because cursors at the end, current included, move with the inserted text.
    // With "ab" selected p is 2; appending "cd" moves the cursor to 5, and setting it back to 2
    // with KeepAnchor selects "ab" again.
    const int p = current.position();
    const bool tintAtEnd = !highlights_.isEmpty() && highlights_.last().cursor.atEnd();

    if (lines_ > 0 && doc->isEmpty()) {
        // A record of one empty line: the base's append would fill that line instead of
        // adding one.
        QTextCursor c(doc);
        c.movePosition(QTextCursor::End);
        c.insertBlock();
        c.insertText(line);
    } else {
        appendPlainText(line);
    }
    ++lines_;

    if (keepSelection) {
        QTextCursor c = textCursor();
        c.setPosition(p, QTextCursor::KeepAnchor);
        setTextCursor(c);
    }
    if (tintAtEnd) {
        // Without a kept selection the tint grows with the new line, as the append left it.
        if (keepSelection)
            highlights_.last().cursor.setPosition(p, QTextCursor::KeepAnchor);
        applyHighlights();
    }
}

// The bound is lines_ and not the block count, so index 0 is refused for an empty record although
// the document has a block. The selection stops at the end of the block, which keeps the separator
// and with it the numbers of the lines below.
void ModelStateText::replaceInputLine(qint64 index, const QString& line)
{
    if (index < 0 || index >= lines_)
        return;
    QTextBlock block = document()->findBlockByNumber(int(index));
    if (!block.isValid())
        return;
    QTextCursor c(block);
    c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    c.removeSelectedText();
    c.insertText(line);
}

void ModelStateText::removeInputLine(qint64 index)
{
    if (index < 0 || index >= lines_)
        return;
    QTextDocument* doc = document();
    QTextBlock block = doc->findBlockByNumber(int(index));
    if (!block.isValid())
        return;
    QTextCursor c(doc);
    // With lines "ab", "cd", "ef" and index 1, the selection runs from 2 to 5, the separator and
    // "cd", which leaves "ab" and "ef".
    if (index > 0) {
        // The separator before the line, then the line.
        c.setPosition(block.previous().position() + block.previous().length() - 1);
        c.setPosition(block.position() + block.length() - 1, QTextCursor::KeepAnchor);
    } else if (block.next().isValid()) {
        // The first line and the separator after it.
        c.setPosition(0);
        c.setPosition(block.next().position(), QTextCursor::KeepAnchor);
    } else {
        // The only line: the document keeps its one empty block.
        c.setPosition(0);
        c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    }
    // If the only line was empty there is no text to remove, and this count alone tells an empty
    // record from one empty line.
    --lines_;
    c.removeSelectedText();
}

// Inserts the joined text in one step, each '\n' starting a new block. A single empty line leaves
// the document empty with lines_ at 1, the case addInputLine treats apart. The view ends up
// scrolled to the last line.
void ModelStateText::setRecordLines(const QStringList& lines)
{
    clear();
    if (lines.isEmpty())
        return;
    lines_ = int(lines.size());
    QTextCursor c(document());
    c.insertText(lines.join(QLatin1Char('\n')));
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

// QPlainTextEdit::clear isn't virtual, so a call through a base pointer would skip the reset of
// the line count and the copy progress.
void ModelStateText::clear()
{
    lines_ = 0;
    QPlainTextEdit::clear();
    highlights_.clear();
    lastHighlight_ = -1;
}

void ModelStateText::onTextChanged()
{
    updateSelectRemainder();
}

void ModelStateText::updateSelectRemainder()
{
    // With 5 blocks and lastHighlight_ at 4, 5 < 5 is false; a sixth line makes it true again.
    // Before the first copy lastHighlight_ is -1 after a clear, so the test then holds.
    const bool available = lastHighlight_ + 1 < document()->blockCount();
    if (available == selectRemainderAvailable_)
        return;
    selectRemainderAvailable_ = available;
    Q_EMIT selectRemainderAvailable(available);
}

// Selects from the line after the last one copied to the end: lastHighlight_ 2 gives three steps
// down from block 0 to block 3, and -1 gives none, which selects the whole text.
void ModelStateText::onSelectRemainder()
{
    if (lastHighlight_ >= document()->blockCount() - 1)
        return;
    QTextCursor c(document());
    c.movePosition(QTextCursor::Start);
    c.movePosition(QTextCursor::NextBlock, QTextCursor::MoveAnchor, lastHighlight_ + 1);
    c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    setTextCursor(c);
}

void ModelStateText::copyAsDataFile()
{
    copyRecord(false);
}

void ModelStateText::copy()
{
    copyRecord(true);
}

void ModelStateText::saveAsDataFile()
{
    saveRecord(false);
}

void ModelStateText::saveAsRecord()
{
    saveRecord(true);
}

// filterFirst false means that the text begins inside a line: that piece skips the filter and is
// put back in front as it was. Without an engine record the text comes back unfiltered.
QString ModelStateText::filterCopy(const QString& text, bool filterFirst)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    if (lines.isEmpty())
        return text;
    ClaimProgram claim;
    const kelvor::IInputRecord* record = inputRecord(claim);
    if (!record)
        return text;
    QString partial;
    if (!filterFirst)
        partial = lines.takeFirst();
    lines = record->filterInputForDataFile(lines);
    if (!filterFirst)
        lines.prepend(partial);
    return lines.join(QLatin1Char('\n'));
}

void ModelStateText::copyRecord(bool record)
{
    if (record) {
        QPlainTextEdit::copy();
        return;
    }
    const QTextCursor selection = textCursor();
    QString text = selection.selectedText();
    // selectedText separates blocks with U+2029, which the split on '\n' in filterCopy would not
    // find.
    text.replace(QChar(0x2029), QLatin1Char('\n'));
    if (text.isEmpty())
        return;
    QTextCursor start(document());
    start.setPosition(selection.selectionStart());
    const bool filterFirst = start.atBlockStart();
    text = filterCopy(text, filterFirst);
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(text);

    // The lines copied whole: a partly selected first line does not count, nor a last line
    // the selection only reaches the start of. The end is the selection's end whichever way
    // it was dragged.
    QTextCursor end(document());
    end.setPosition(selection.selectionEnd());
    const int first = start.blockNumber() + (filterFirst ? 0 : 1);
    const int last = end.blockNumber() - (end.atBlockStart() ? 1 : 0);
    if (first <= last) {
        QTextEdit::ExtraSelection tint;
        tint.cursor = QTextCursor(document());
        tint.cursor.setPosition(document()->findBlockByNumber(first).position());
        tint.cursor.setPosition(selection.selectionEnd(), QTextCursor::KeepAnchor);
        tint.format = tintFormat();
        highlights_.append(tint);
        applyHighlights();
        // Only a copy of whole lines moves the progress: a piece from inside a line leaves
        // that line to the remainder.
        lastHighlight_ = std::max(lastHighlight_, last);
    }
    updateSelectRemainder();
}

void ModelStateText::saveRecord(bool record)
{
    QString text = toPlainText();
    if (!record)
        text = filterCopy(text, true);
    // Being static, it keeps the directory that was current at the first save, even if the current
    // directory changes later.
    static const QString startDirectory = kelvor::getCurrentDirectory();
    QString filter;
    if (record) {
        filter = QStringLiteral("Record Files (*.record)");
    } else {
        QStringList masks;
        if (const GuiKernel* kernel = GuiKernel::instance())
            masks = kernel->getDataFileMasks();
        filter = masks.join(QLatin1Char(' '));
    }
    QString selected;
    QString name = kelvor::KelvorFileDialog::getSaveFileName(kelvor::Application::getCenterWidget(),
                                                             kelvor::Application::getDialogTitle(),
                                                             startDirectory, filter, &selected);
    if (name.isEmpty())
        return;
    name = kelvor::guibase::addExtension(name, selected);

    if (!kelvor::guibase::writeTextFile(name, text, "UTF-8"))
        return;
    // Reached only after a successful write; the page passes the path on as its own openFile
    // signal. A cancelled dialog ends earlier, without it.
    Q_EMIT fileCreated(QFileInfo(name).absoluteFilePath());
}

// The menu is destroyed on return, but addAction doesn't take ownership, so the actions shared
// with the toolbar outlive it.
void ModelStateText::contextMenuEvent(QContextMenuEvent* event)
{
    auto menu = std::make_unique<QMenu>(this);
    KelvorMainWindow* window = KelvorMainWindow::global_;
    if (window && window->getEditCopyAction())
        menu->addAction(window->getEditCopyAction());
    menu->addAction(copyAsDataFileAction_);
    menu->addAction(selectRemainderAction_);
    if (window && window->getEditSelectAllAction())
        menu->addAction(window->getEditSelectAllAction());
    menu->addSeparator();
    menu->addAction(saveAllAsRecordAction_);
    menu->addAction(saveAllAsDataFileAction_);
    if (menuRunner_)
        menuRunner_(menu.get());
    else
        menu->exec(event->globalPos());
}

// The base runs first, so the slots on focusIn find the view's own focus handling done.
void ModelStateText::focusInEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusInEvent(event);
    Q_EMIT focusIn();
}

void ModelStateText::focusOutEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusOutEvent(event);
    Q_EMIT focusOut();
}

} // namespace kelvorxd
