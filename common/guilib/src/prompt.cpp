// The command prompt row and its line editor with the history.
#include "guilib/src/prompt.h"

#include "guilib/src/terminalpage.h"

#include "shared/src/mpi.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QIcon>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

namespace kelvorxd {

namespace {
const QString busyText = QStringLiteral("BUSY>");
} // namespace

PromptLineEdit::PromptLineEdit(QWidget* parent) : QLineEdit(parent), past_{QString()} {}

void PromptLineEdit::addToPast(const QString& line)
{
    past_.removeFirst();
    const int found = past_.indexOf(line);
    if (found >= 0)
        past_.removeAt(found);
    past_.prepend(line);
    past_.prepend(QString());
    while (past_.size() > historySize)
        past_.removeLast();
    it_ = 0;
}

void PromptLineEdit::insertNewline()
{
    QKeyEvent event(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString());
    keyPressEvent(&event);
}

void PromptLineEdit::show(int i)
{
    setText(i < past_.size() ? past_[i] : currentSearch_);
}

// Up or F3: the next older entry; with a search prefix the next older one that starts with it
// (ignoring case), or the prefix itself when there is none.
void PromptLineEdit::older()
{
    if (it_ == 0 && !text().isEmpty())
        currentSearch_ = text();
    const int end = past_.size();
    if (currentSearch_.isEmpty()) {
        if (it_ + 1 < end)
            ++it_;
        show(it_);
        return;
    }
    if (it_ >= end) {
        setText(currentSearch_);
        return;
    }
    do
        ++it_;
    while (it_ < end && !matches(it_));
    show(it_);
}

// Down: the next newer entry, the edit slot emptying the line; with a search prefix the next
// newer one that starts with it, or the prefix when the search reaches the edit slot.
void PromptLineEdit::newer()
{
    if (currentSearch_.isEmpty()) {
        if (it_ != 0)
            --it_;
        show(it_);
        return;
    }
    if (it_ >= past_.size()) {
        it_ = past_.size() - 1;
    } else if (it_ == 0) {
        setText(currentSearch_);
        return;
    } else {
        --it_;
    }
    while (it_ != 0 && !matches(it_))
        --it_;
    setText(it_ == 0 ? currentSearch_ : past_[it_]);
}

void PromptLineEdit::keyPressEvent(QKeyEvent* e)
{
    if (getkey_mode_) {
        // Cleared before the key goes out, so that a receiver asking for a further key at once
        // keeps its request.
        getkey_mode_ = false;
        Q_EMIT keyPressed(static_cast<Qt::Key>(e->key()));
        return;
    }
    const bool control = e->modifiers() & Qt::ControlModifier;
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        // The line is recorded only once every receiver has taken it.
        const QString line = text();
        Q_EMIT myReturnPressed(line);
        addToPast(line);
        clear();
        currentSearch_.clear();
        break;
    }
    case Qt::Key_Escape:
        currentSearch_.clear();
        it_ = 0;
        clear();
        break;
    case Qt::Key_Up:
    case Qt::Key_F3:
        older();
        break;
    case Qt::Key_Down:
        newer();
        break;
    case Qt::Key_Z:
        // The console's undo, never the line's own.
        if (control && parentWidget()) {
            QCoreApplication::postEvent(parentWidget(), new QKeyEvent(QEvent::KeyPress, e->key(),
                                                                      e->modifiers(), e->text()));
            return;
        }
        break;
    case Qt::Key_F1:
        Q_EMIT showHelp(text());
        e->accept();
        break;
    case Qt::Key_C:
        if (control && !hasSelectedText()) {
            Q_EMIT copyLinked();
            e->accept();
        }
        break;
    default:
        break;
    }
    QLineEdit::keyPressEvent(e);
}

Prompt::Prompt(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 0, 0, 0);
    layout->setSpacing(0);
    label_ = new QLabel(busyText, this);
    layout->addWidget(label_, 0);
    edit_ = new PromptLineEdit(this);
    layout->addWidget(edit_, 1);

    // A follower process of a multi-process run never passes typed lines on.
    const bool follower = shared::mpiProcess() != 0;
    if (!follower)
        connect(edit_, &PromptLineEdit::myReturnPressed, this, &Prompt::myReturnPressed);
    connect(edit_, &PromptLineEdit::keyPressed, this, &Prompt::keyPressed);
    connect(edit_, &PromptLineEdit::showHelp, this, &Prompt::showHelp);
    connect(edit_, &PromptLineEdit::copyLinked, this, &Prompt::copyLinked);

    inlineHelpButton_ =
        new QPushButton(QIcon(QStringLiteral(":/Icons/inline_help.png")), QString(), this);
    inlineHelpButton_->setToolTip(QStringLiteral("Activate inline help (CTRL+Space)."));
    layout->addWidget(inlineHelpButton_, 0);
    if (!follower)
        connect(inlineHelpButton_, &QPushButton::clicked, this, &Prompt::onInlineHelpClicked);
}

QString Prompt::labelText() const
{
    return label_->text();
}

void Prompt::showF1Help()
{
    Q_EMIT edit_->showHelp(edit_->text());
}

void Prompt::setPrompt(const QString& prompt, const QString& start)
{
    prompt_ = prompt;
    if (!busy_)
        label_->setText(prompt_);
    if (!start.isEmpty())
        edit_->setText(start);
}

void Prompt::setBusy(bool busy)
{
    busy_ = busy;
    label_->setText(busy_ ? busyText : prompt_);
}

void Prompt::setFocus()
{
    edit_->setFocus(Qt::OtherFocusReason);
}

void Prompt::onInlineHelpClicked()
{
    // The console page opens the inline help for the text before the cursor.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (auto* page = qobject_cast<TerminalPage*>(w)) {
            page->information(false, false);
            return;
        }
    }
}

void Prompt::paintEvent(QPaintEvent* e)
{
    // The button stays square at the line's height.
    const int side = edit_->height() + 2;
    inlineHelpButton_->setMaximumHeight(side);
    inlineHelpButton_->setMaximumWidth(side);
    QWidget::paintEvent(e);
}

} // namespace kelvorxd
