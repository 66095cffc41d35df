// The editor page: running the file or the selection, engine positions, the inline-help popup,
// F1 help and the status text.
#include "guilib/src/editorpage.h"

#include "guilib/src/datatextedit.h"
#include "guilib/src/highlighter.h"
#include "guilib/src/infopopup.h"
#include "guilib/src/infowidget.h"

#include "base/src/baseexception.h"
#include "guiengine/src/guikernelinput.h"
#include "guiengine/src/guiprogram.h"
#include "viewgrund/src/application.h"
#include "viewgrund/src/currentdirectory.h"
#include "viewgrund/src/guibase.h"

#include <QtCore/QTimer>
#include <QtWidgets/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDockWidget>
#include <QtWidgets/QToolBar>

#include <cmath>

namespace kelvorxd {

namespace {

// Both branches of runSelection() throw this text, and they do so before any command is handed on.
const char* const continuationError =
    "Statement for evaluation cannot end with a continuation character.";

// Where the line's comment begins (its first ';' outside strings), or -1. A ';' inside a
// string is text of the command.
int commentStart(const QString& line)
{
    // There is one class byte for each character, so an index in classes is also an index in the
    // line. The default line state means that each line is judged by itself, without regard to the
    // lines before it.
    QByteArray classes(line.size() + 1, ' ');
    Highlighter::categorizeText(line, int(line.size()), CommonHighlightInfo::LineState(), classes,
                                nullptr);
    return classes.indexOf(Highlighter::fmtComment);
}

void showContextHelp(const QString& topic)
{
    // An empty topic and "noop" both stand for an entry without help, and nothing opens.
    if (topic.isEmpty() || topic == QLatin1String("noop"))
        return;
    if (kelvor::Application* app = kelvor::Application::global_)
        app->showContextHelp(topic, QString(), QString());
}

} // namespace

// Saves the pages in the list, not just this one, and then queues a call of this page's file. The
// file may call others that are open, and the run reads them from disk.
void EditorPage::execute()
{
    // Quoted first: a path the command cannot hold throws before anything happens.
    const QString relative = kelvor::getCurrentDirectoryObject().relativeFilePath(fileName());
    const QString command =
        QStringLiteral("program call ") + kelvor::guibase::encodeInQuotes(relative);
    // The loop runs over a copy, so a change to the page list during a save cannot disturb it.
    const QList<EditorPage*> pages = pageList_;
    for (EditorPage* page : pages)
        page->save();
    GuiKernelInput::pushCommand(command, true);
}

// Hands the selected lines to the engine. On Python pages they are joined into a command with
// continuation marks; on others they go as a list of lines with the comments cut off.
void EditorPage::runSelection()
{
    if (!textEdit_)
        return;
    QString selected = textEdit_->selectedText();
    selected.remove(QLatin1Char('\r'));
    QStringList lines = selected.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (lines.isEmpty())
        return;
    // Trailing lines of blanks are passed over, so that the last line with text is the one checked
    // for a continuation.
    int last = int(lines.size()) - 1;
    for (int i = last; i >= 0; --i) {
        if (!lines[i].trimmed().isEmpty()) {
            last = i;
            break;
        }
    }
    if (isPythonFile()) {
        lines[0].prepend(QStringLiteral("python "));
        // Each line but the last gets a continuation mark, which ties the selection together: "a =
        // 1" and "b = 2" become "python a = 1 ...\nb = 2".
        for (int i = 0; i < last; ++i)
            lines[i] += QStringLiteral(" ...");
        QStringList commands;
        QString pending;
        for (int i = 0; i <= last; ++i) {
            const QString& line = lines[i];
            const int at = int(line.lastIndexOf(QLatin1String("...")));
            if (at >= 0) {
                pending += line.left(at + 3) + QLatin1Char('\n');
                continue;
            }
            commands << pending + line;
            pending.clear();
        }
        // Something is left in pending only when the last line holds "..." itself. The commands
        // are collected first and pushed after this check, so an error leaves none of them queued.
        if (!pending.isEmpty())
            throw Exception(continuationError);
        for (const QString& command : commands)
            GuiKernelInput::pushCommand(command, true);
        return;
    }
    for (int i = 0; i <= last; ++i) {
        // Comments go before the continuation check, so a mark in front of a comment still counts.
        // "x = 1 & ; note" is cut to "x = 1 &" and refused, while "..." inside a comment does no
        // harm.
        const int cut = commentStart(lines[i]);
        if (cut >= 0)
            lines[i] = lines[i].left(cut) + QLatin1Char('\n');
    }
    const QString tail = lines[last].simplified();
    if (tail.endsWith(QLatin1String("...")) || tail.endsWith(QLatin1Char('&')))
        throw Exception(continuationError);
    if (GuiKernelInput::global_)
        GuiKernelInput::global_->pushCommandSlot(lines, true, nullptr, nullptr, 0);
}

InfoTreeWidget* EditorPage::infoTreeWidget() const
{
    return infoTree_.data();
}

// The notice only prompts a new look: the button follows canExecute(), not the value passed in.
void EditorPage::onProcessingNotice(bool processing)
{
    Q_UNUSED(processing)
    setExecuteEnabled(canExecute());
}

void EditorPage::setExecuteEnabled(bool on)
{
    GuiProgram* program = ProgramAccess::instance();
    QAction* execute = program ? program->getExecuteAction() : nullptr;
    if (!execute || !getToolBar())
        return;
    // The action belongs to the program, so the state is set on this page's toolbar button and not
    // on the action itself.
    if (QWidget* button = getToolBar()->widgetForAction(execute))
        button->setEnabled(on);
}

void EditorPage::selectLine(int line, int colBegin, int colEnd)
{
    // Callers count lines and columns from 1, the widget from 0. A column of 0 becomes -1, the
    // value with which uncommenting selects a whole line.
    if (textEdit_)
        textEdit_->selectLine(line - 1, colBegin - 1, colEnd - 1);
}

void EditorPage::scrollToFirstError()
{
    if (textEdit_)
        textEdit_->goToFirstError();
}

// Looks up the text before the caret in the help trees and shows the matching tree in a popup,
// opened at the entry found. Without a matching tree an existing popup stays as it is.
void EditorPage::information(bool redo, bool wasTavi)
{
    Q_UNUSED(redo)
    const HelpTreeContainer* trees = HelpTreeContainer::instance();
    if (!trees || !textEdit_)
        return;
    auto [text, offset] = textEdit_->getLineOrSelection(false);
    if (offset > 0)
        text = text.left(offset);
    const bool tavi = wasTavi || textEdit_->getLineOrSelectionIsTavi();
    const HelpTreeContainer::Result found = trees->treeMatch(text, tavi);
    if (!found.second)
        return;
    QPoint place;
    QSize size;
    // A popup that already shows this tree is used again, with its search turned off.
    if (infoTree_ && infoTree_->infoTree()->model() == found.second) {
        infoTree_->disableSearch();
        infoTree_->hide();
        infoTree_->show();
    } else {
        // A popup for another tree is deleted and replaced, but its place and size are kept, as
        // the user may have moved it.
        if (infoTree_) {
            place = infoTree_->pos();
            size = infoTree_->size();
            delete infoTree_.data();
        }
        infoTree_ = new InfoTreeWidget(found.second->objectName(), this);
        infoTree_->show();
        // A default QSize is invalid, which marks the case without an earlier popup. The new one
        // then goes below the caret's line: at a line height of 16, 25 + 24 = 49 pixels down and 5
        // to the right.
        if (size.isValid()) {
            infoTree_->move(place);
            infoTree_->resize(size);
        } else {
            const QPoint at = textEdit_->mapToGlobal(textEdit_->currentPixelLocation());
            infoTree_->move(at.x() + 5,
                            int(at.y() + 25 + std::ceil(1.5 * textEdit_->pixelLineHeight())));
            infoTree_->resize(500, 400);
        }
    }
    InfoTree* tree = infoTree_->infoTree();
    tree->setFocus(Qt::OtherFocusReason);
    tree->setModel(found.second);
    // Branches left open by an earlier lookup are closed first, so that just the path to the new
    // match is unfolded.
    tree->collapseAll();
    for (const QModelIndex& i : found.first)
        tree->expand(i);
    if (!found.first.isEmpty()) {
        tree->scrollTo(found.first.last(), QAbstractItemView::PositionAtCenter);
        // The current entry matters beyond display: showHelp() takes its topic from it while the
        // popup exists.
        tree->setCurrentIndex(found.first.last());
    }
}

// Opens the help topic of the popup's current entry if there is a popup, and otherwise the topic
// matched by the line's text up to the cursor. A cursor of 0 or less means the whole line.
void EditorPage::showHelp(const QString& lineOfText, int cursor)
{
    if (infoTree_) {
        showContextHelp(InfoTreeWidget::referenceOf(infoTree_->infoTree()->currentIndex()));
        return;
    }
    const HelpTreeContainer* trees = HelpTreeContainer::instance();
    if (!trees)
        return;
    const bool tavi = textEdit_ && textEdit_->getLineOrSelectionIsTavi();
    const QString text = cursor > 0 ? lineOfText.left(cursor) : lineOfText;
    const HelpTreeContainer::Result found = trees->treeMatch(text, tavi);
    // The cast must succeed before the indexes are used, since their internal pointers are read as
    // HelpTreeItem below.
    const auto* model = qobject_cast<const HelpTreeModel*>(found.second);
    if (!model)
        return;
    // The last index of the match gives the topic. If a tree matched without an entry, its first
    // top-level item is used; an empty tree leaves the topic empty and no help opens.
    QString topic;
    if (!found.first.isEmpty())
        topic = static_cast<HelpTreeItem*>(found.first.last().internalPointer())->data(1);
    else if (const HelpTreeItem* first = model->rootItem()->child(0))
        topic = first->data(1);
    showContextHelp(topic);
}

void EditorPage::onF1Help()
{
    if (textEdit_)
        textEdit_->showF1Help();
}

void EditorPage::updateStatusMessageOnDelay()
{
    // A zero timer fires once control is back in the event loop, when a focus change in progress
    // has settled. With this page as the context, the call is dropped if the page is destroyed
    // first.
    QTimer::singleShot(0, this, &EditorPage::updateStatusMessage);
}

QString EditorPage::statusMessage() const
{
    const QWidget* focus = QApplication::focusWidget();
    const QWidget* dock = const_cast<EditorPage*>(this)->getDock();
    // The message is meant for the page in use, so it is empty unless the text widget, the page or
    // its dock has the focus.
    if (!textEdit_ || !focus || (focus != textEdit_ && focus != this && focus != dock))
        return {};
    return QStringLiteral("Line %1 Column %2: CTRL+Space for Inline Help; F1 for Help")
        .arg(textEdit_->currentLineNumber() + 1)
        .arg(textEdit_->currentColumnNumber() + 1);
}

void EditorPage::updateStatusMessage()
{
    const QString message = statusMessage();
    if (!message.isEmpty())
        setExecuteEnabled(canExecute());
    // An empty message is sent as well, so that receivers learn when this page has no status to
    // show.
    Q_EMIT statusMessageChanged(message);
}

} // namespace kelvorxd
