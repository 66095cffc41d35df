// The console page's help keys, drops and follower mode: F1 help for the line at the prompt,
// console commands dropped from the project tree, the prompt's insert and copy, and the
// inactive prompt of a follower process.
#include "guilib/src/terminalpage.h"

#include "guilib/src/infopopup.h"
#include "guilib/src/infowidget.h"
#include "guilib/src/kelvormainwindow.h"
#include "guilib/src/prompt.h"
#include "guilib/src/textoutput.h"
#include "guiengine/src/guikernelinput.h"

#include "base/src/baseexception.h"
#include "viewgrund/src/application.h"

#include <QtGui/QClipboard>
#include <QtGui/QDragEnterEvent>
#include <QtGui/QFocusEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

namespace kelvorxd {

namespace {

// The closing blank is part of the prefix, so entry.mid() in dropEvent leaves the bare command:
// "console list" becomes "list".
const QString consoleEntry = QStringLiteral("console ");

} // namespace

// QLineEdit::insert puts the text at the cursor and replaces a selection.
void TerminalPage::insertText(const QString& t)
{
    prompt_->lineEdit()->insert(t);
}

void TerminalPage::insertNewline()
{
    prompt_->insertNewline();
}

void TerminalPage::setFocusOnPrompt()
{
    prompt_->setFocus();
}

// The mode is read from the prompt's label, so a label that holds "tavi", in upper or lower case,
// switches help to the script entries.
bool TerminalPage::promptIsTavi() const
{
    return prompt_->labelText().contains(QLatin1String("tavi"), Qt::CaseInsensitive);
}

// Help for the line up to the cursor: with the cursor after 4 characters of "plot abc", "plot" is
// looked up, and at position 0 the whole line. The open popup is kept when the match is in the
// same model; otherwise a new one takes over its place and size. wasTavi asks for script entries
// whatever the label says now.
void TerminalPage::information(bool, bool wasTavi)
{
    if (!KelvorMainWindow::instance())
        return;
    const HelpTreeContainer* trees = HelpTreeContainer::instance();
    if (!trees)
        return;
    QLineEdit* edit = prompt_->lineEdit();
    QString text = edit->text();
    if (edit->cursorPosition() > 0)
        text = text.left(edit->cursorPosition());
    const HelpTreeContainer::Result found = trees->treeMatch(text, wasTavi || promptIsTavi());
    if (!found.second)
        return;
    QPoint place;
    QSize size;
    if (infoTree_ && infoTree_->infoTree()->model() == found.second) {
        infoTree_->disableSearch();
        infoTree_->hide();
        infoTree_->show();
    } else if (infoTree_) {
        place = infoTree_->pos();
        size = infoTree_->size();
        delete infoTree_;
        infoTree_ = nullptr;
    }
    if (!infoTree_) {
        infoTree_ = new InfoTreeWidget(found.second->objectName(), this);
        // Clears the pointer however the popup ends, since the tests on infoTree_ here and in
        // onShowHelp take a set pointer to mean a live popup.
        connect(infoTree_, &QObject::destroyed, this, [this] { infoTree_ = nullptr; });
        infoTree_->show();
        if (!place.isNull()) {
            infoTree_->move(place);
            infoTree_->resize(size);
        } else {
            infoTree_->move(mapToGlobal(QPoint(prompt_->x() + 500, prompt_->y() - 400)));
            infoTree_->resize(500, 400);
        }
    }
    InfoTree* tree = infoTree_->infoTree();
    tree->setFocus();
    // The indexes belong to found.second, so its model must be set before they are used.
    // Collapsing first leaves only the matched path open; the last index becomes the current
    // entry, the one onShowHelp reads.
    tree->setModel(found.second);
    tree->collapseAll();
    for (const QModelIndex& i : found.first)
        tree->expand(i);
    if (!found.first.isEmpty()) {
        tree->scrollTo(found.first.last(), QAbstractItemView::PositionAtCenter);
        tree->setCurrentIndex(found.first.last());
    }
}

// A later information() then opens at the default place, as position and size are carried over
// only from a live popup.
void TerminalPage::hideEvent(QHideEvent* event)
{
    delete infoTree_;
    infoTree_ = nullptr;
    ConsoleTabsPage::hideEvent(event);
}

void TerminalPage::onShowHelp(const QString& line, int cursor)
{
    // With the popup open, its current entry.
    if (infoTree_) {
        const QString reference =
            InfoTreeWidget::referenceOf(infoTree_->infoTree()->currentIndex());
        if (!reference.isEmpty() && reference != QLatin1String("noop")) {
            if (kelvor::Application* app = kelvor::Application::global_)
                app->showContextHelp(reference, QString(), QString());
        }
        // An open popup decides alone: an entry without a reference, or with "noop", shows nothing
        // and the typed line is not tried.
        return;
    }
    const HelpTreeContainer* trees = HelpTreeContainer::instance();
    if (!trees)
        return;
    QString text = cursor > 0 ? line.left(cursor) : line;
    text = text.simplified();
    const bool scripting = text.startsWith(QLatin1Char('[')) || promptIsTavi();
    const HelpTreeContainer::Result found = trees->treeMatch(text, scripting);
    // The cast is also the check that makes reading internalPointer() as a HelpTreeItem valid.
    // Without a matching entry the model's first top-level item supplies the reference.
    const auto* model = qobject_cast<const HelpTreeModel*>(found.second);
    if (!model)
        return;
    QString reference;
    if (!found.first.isEmpty())
        reference = static_cast<HelpTreeItem*>(found.first.last().internalPointer())->data(1);
    else if (const HelpTreeItem* first = model->rootItem()->child(0))
        reference = first->data(1);
    if (reference.isEmpty() || reference == QLatin1String("noop"))
        return;
    if (kelvor::Application* app = kelvor::Application::global_)
        app->showContextHelp(reference, QString(), QString());
}

void TerminalPage::onF1HelpAction()
{
    prompt_->showF1Help();
}

void TerminalPage::onCopyLinked()
{
    const QString selected = textOutput_->textCursor().selectedText();
    if (!selected.isEmpty())
        QApplication::clipboard()->setText(selected);
}

void TerminalPage::onMPIActivated(int proc, int total)
{
    // Process 0 keeps its prompt; process 2 of 4 shows "Follower 2" in a disabled one.
    if (!proc || !total)
        return;
    prompt_->setPrompt(QStringLiteral("<<<<< CLUSTER Follower ") + QString::number(proc) +
                           QStringLiteral(" - The console is inactive >>>>>"),
                       QString());
    prompt_->setEnabled(false);
}

void TerminalPage::focusInEvent(QFocusEvent* event)
{
    if (event->reason() == Qt::MouseFocusReason) {
        prompt_->setFocus();
        return;
    }
    ConsoleTabsPage::focusInEvent(event);
}

void TerminalPage::dragEnterEvent(QDragEnterEvent* event)
{
    // Refused until a console entry is found. The overlay shown here has to be taken down in both
    // dragLeaveEvent and dropEvent, as Qt sends one or the other.
    event->ignore();
    if (!dragFromThisProgram(event))
        return;
    for (const QString& entry : dragEntriesOf(event->mimeData())) {
        if (!entry.startsWith(consoleEntry))
            continue;
        event->acceptProposedAction();
        if (KelvorMainWindow* window = KelvorMainWindow::instance())
            window->showOverlay(getDock(), true);
        return;
    }
}

void TerminalPage::dragMoveEvent(QDragMoveEvent* event)
{
    Q_UNUSED(event)
}

void TerminalPage::dragLeaveEvent(QDragLeaveEvent* event)
{
    Q_UNUSED(event)
    if (KelvorMainWindow* window = KelvorMainWindow::instance())
        window->showOverlay(getDock(), false);
}

void TerminalPage::dropEvent(QDropEvent* event)
{
    // Taken down first, ahead of the early returns and the throw, so no exit leaves the overlay
    // up.
    if (KelvorMainWindow* window = KelvorMainWindow::instance())
        window->showOverlay(getDock(), false);
    if (!dragFromThisProgram(event)) {
        event->ignore();
        return;
    }
    const QStringList entries = dragEntriesOf(event->mimeData());
    if (entries.isEmpty())
        throw ::Exception("DropEvent should not happen in TerminalPage");
    for (const QString& entry : entries) {
        // Only the first console entry is run, even if several were dropped.
        if (!entry.startsWith(consoleEntry))
            continue;
        event->acceptProposedAction();
        if (GuiKernelInput* input = GuiKernelInput::global_)
            input->pushCommandSlot(QStringList{entry.mid(consoleEntry.size())}, true, nullptr,
                                   nullptr, 0);
        return;
    }
    event->ignore();
}

} // namespace kelvorxd
