// The editor page's text widget: templates, F1, context menu and the print header.
#include "guilib/src/datatextedit.h"

#include "guilib/src/editormodule.h"
#include "guilib/src/editorpage.h"

#include "guiengine/src/guiprogram.h"

#include <QtCore/QDateTime>
#include <QtGui/QClipboard>
#include <QtGui/QContextMenuEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QAction>
#include <QtWidgets/QMenu>

#include <memory>

namespace kelvorxd {

std::function<void(QMenu*)> DataTextEdit::menuRunner_;

// Drops are refused on the widget and on its viewport, because the scroll area's viewport is a
// widget of its own with its own drop setting.
DataTextEdit::DataTextEdit(EditorPage* parent) : SckelvorWidget_2(parent), parentPage_(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(false);
    viewport()->setAcceptDrops(false);
}

// The keyword must match exactly, case included. The marker %1 stands at the start of each
// template line, so a single arg() call indents the whole block.
QString DataTextEdit::blockTemplate(const QString& keyword)
{
    if (keyword == QLatin1String("def"))
        return tr("%1def\n%1end");
    if (keyword == QLatin1String("if"))
        return tr("%1if  then\n%1else\n%1end_if");
    if (keyword == QLatin1String("loop"))
        return tr("%1loop ()\n%1end_loop");
    if (keyword == QLatin1String("while"))
        return tr("%1loop while \n%1end_loop");
    if (keyword == QLatin1String("com"))
        return tr("%1command\n%1end_command");
    return QString();
}

void DataTextEdit::showF1Help()
{
    const QPair<QString, int> line = getLineOrSelection(false);
    Q_EMIT showHelp(line.first, line.second);
}

// The text goes through the clipboard so that the editor's own paste code handles it. An empty
// range (start equal to end) inserts without replacing anything.
void DataTextEdit::pasteOver(long long start, long long end, const QString& text)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QString saved = clipboard->text();
    clipboard->setText(text);
    // One undo step, also for the line-end conversion of the paste.
    scendMessage(SCI_BEGINUNDOACTION);
    setSelection(start, end);
    paste();
    scendMessage(SCI_ENDUNDOACTION);
    clipboard->setText(saved);
}

// The result tells keyPressEvent whether the key was used. With the caret at the end of "  if",
// indent is 2, the keyword is "if", and the line becomes "  if  then", "  else" and "  end_if",
// each with the two blanks in front.
bool DataTextEdit::insertTemplate()
{
    const int line = currentLineNumber();
    QString text = getLine(line);
    // The line end has to go first, as blockTemplate compares the whole rest of the line with the
    // keyword. A trailing blank is kept and so prevents a match.
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    int indent = 0;
    while (indent < text.size() &&
           (text[indent] == QLatin1Char(' ') || text[indent] == QLatin1Char('\t')))
        ++indent;
    const QString pattern = blockTemplate(text.mid(indent));
    if (pattern.isEmpty())
        return false;
    // Without a selection the anchor is the caret position, so the typed keyword lies inside the
    // replaced range.
    const long anchor = scendMessage(SCI_GETANCHOR);
    pasteOver(linePosition(line), anchor, pattern.arg(text.left(indent)));
    return true;
}

void DataTextEdit::keyPressEvent(QKeyEvent* event)
{
    // insertTemplate() stands last in the condition, so it runs for Ctrl+period alone. When it
    // finds no template, the key goes on to the base class like other keys.
    if (event->key() == Qt::Key_Period && event->modifiers() == Qt::ControlModifier &&
        insertTemplate())
        return;
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        showF1Help();
        event->accept();
        return;
    }
    SckelvorWidget_2::keyPressEvent(event);
}

void DataTextEdit::contextMenuEvent(QContextMenuEvent* event)
{
    showContextMenu(event->globalPos().x(), event->globalPos().y());
}

void DataTextEdit::showContextMenu(int x, int y)
{
    // The menu has no parent and is deleted on return. QMenu does not own actions added with
    // addActions(), so the module's and the program's actions outlive it.
    std::unique_ptr<QMenu> menu(new QMenu);
    QList<QAction*> actions;
    if (EditorModule* module = EditorModule::instance())
        module->getContextMenuActionList(&actions);
    menu->addActions(actions);
    if (GuiProgram* program = ProgramAccess::instance()) {
        if (QAction* execute = program->getExecuteAction()) {
            execute->setEnabled(true);
            menu->addAction(execute);
        }
    }
    kelvor::IPage::addOpenMenu(menu.get(), parentPage_ ? parentPage_->getKelvorDock() : nullptr);
    if (menuRunner_)
        menuRunner_(menu.get());
    else
        menu->exec(QPoint(x, y));
}

void DataTextEdit::printWithHeader(QPrinter* printer, const QFileInfo& fileName)
{
    moveCursor(0);
    // Both values go into one arg() call, so a "%2" inside a file name is not taken for a marker.
    QString header =
        QStringLiteral("FILE: %1, DATE: %2\n")
            .arg(fileName.fileName(), QDateTime::currentDateTime().toString(Qt::TextDate));
    // The size includes the newline: a heading of 42 visible characters gets 43 dashes, and a long
    // one stops at 80.
    header += QString(std::min<int>(header.size(), 80), QLatin1Char('-'));
    header += QLatin1Char('\n');
    pasteOver(0, 0, header);
    try {
        print(printer);
    } catch (...) {
        // pasteOver() groups its edits into one undo step, so one undo() takes out the whole
        // header before the exception travels on.
        undo();
        throw;
    }
    undo();
}

void DataTextEdit::focusInEvent(QFocusEvent* event)
{
    SckelvorWidget_2::focusInEvent(event);
    // The caret need not have moved; the signal is sent so that its listeners refresh. The
    // focus-out, enter and leave handlers do the same.
    Q_EMIT cursorPositionChanged();
}

void DataTextEdit::focusOutEvent(QFocusEvent* event)
{
    SckelvorWidget_2::focusOutEvent(event);
    Q_EMIT cursorPositionChanged();
}

void DataTextEdit::enterEvent(QEvent* event)
{
    // This calls QWidget's handler directly, passing over any in the classes between; leaveEvent
    // does likewise.
    QWidget::enterEvent(event);
    Q_EMIT cursorPositionChanged();
}

void DataTextEdit::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    Q_EMIT cursorPositionChanged();
}

} // namespace kelvorxd
