/*
 * Builds a small dialog with one text field and takes over the typed name only when OK finds the
 * field filled.
 */
#include "guilib/src/renameplotdialog.h"

#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

namespace kelvorxd {

RenamePlotDialog::RenamePlotDialog(const QString& name, const QString& title, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(title.isEmpty() ? QStringLiteral("Renaming plot '%1'").arg(name) : title);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("New plot name: ") + name, this));
    textField_ = new QLineEdit(name, this);
    // Selected, so typing replaces the old name at once.
    textField_->selectAll();
    layout->addWidget(textField_, 1);
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    connect(ok, &QPushButton::clicked, this, &RenamePlotDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &RenamePlotDialog::reject);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addStretch();
    layout->addLayout(buttons);
}

void RenamePlotDialog::accept()
{
    // Only an empty field is refused; the text is not trimmed, so a single space passes as a name.
    const QString text = textField_->text();
    if (text.isEmpty()) {
        QMessageBox::warning(this, QStringLiteral("Rename Plot"),
                             QStringLiteral("Please enter a new plot name."), QMessageBox::Ok);
        return;
    }
    // Stored before the base call, which ends exec and emits accepted, so whoever reacts to that
    // already reads the new name.
    name_ = text;
    QDialog::accept();
}

void RenamePlotDialog::reject() { QDialog::reject(); }

} // namespace kelvorxd
