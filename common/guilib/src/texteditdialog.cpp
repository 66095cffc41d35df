// The text edit dialog.
#include "guilib/src/texteditdialog.h"

#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QPushButton>

namespace kelvorxd {

// Lets the user edit a plain text in a dialog: the constructor seeds copytext_ with the given
// text, accept() replaces it with the editor's content, and show() returns what it holds when the
// dialog ends.
std::function<void(TextEditDialog*)> TextEditDialog::runner_;

TextEditDialog::TextEditDialog(const QString& message, const QString& text, QWidget* parent)
    : QDialog(parent), copytext_(text), textEdit_(this)
{
    // Plain text both ways: the header is what the user typed, markup included.
    textEdit_.setPlainText(text);
    textEdit_.setLineWrapMode(QTextEdit::NoWrap);
    textEdit_.setFont(QFont(QStringLiteral("Courier"), 10));

    auto* layout = new QVBoxLayout(this);
    // textEdit_ is a member, so it is destroyed before the QDialog base and leaves its parent's
    // child list; the parent does not delete it again.
    layout->addWidget(&textEdit_);
    auto* row = new QHBoxLayout;
    auto* ok = new QPushButton(tr("&OK"), this);
    auto* cancel = new QPushButton(tr("&Cancel"), this);
    row->addStretch(1);
    row->addWidget(ok);
    row->addStretch(1);
    row->addWidget(cancel);
    row->addStretch(1);
    layout->addLayout(row);
    connect(ok, &QPushButton::pressed, this, &TextEditDialog::accept);
    connect(cancel, &QPushButton::pressed, this, &TextEditDialog::reject);
    setWindowTitle(message);
}

QString TextEditDialog::show(const QString& mess, const QString& text, QWidget* parent)
{
    TextEditDialog dialog(mess, text, parent);
    if (runner_)
        runner_(&dialog);
    else
        dialog.exec();
    // Without accept() this is still the initial text: "a" edited to "ab" and cancelled gives "a".
    return dialog.copytext_;
}

void TextEditDialog::accept()
{
    // Copied before the base call, so that slots on accepted() already read the new text.
    copytext_ = textEdit_.toPlainText();
    QDialog::accept();
}

void TextEditDialog::reject()
{
    QDialog::reject();
}

} // namespace kelvorxd
