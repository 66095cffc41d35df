/*
 * Lays out a name field with OK and Cancel, keeps OK in step with the field through the
 * text-changed signal, and gives the caller a cleaned copy of the typed name on request.
 */
#include "guilib/src/storerangedlg.h"

#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

namespace kelvorxd {

StoreRangeDlg::StoreRangeDlg(QWidget* parent)
    : QDialog(parent, Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::WindowStaysOnTopHint)
{
    setWindowTitle(QStringLiteral("Save Project Range"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    auto* nameRow = new QHBoxLayout;
    nameRow->setContentsMargins(0, 0, 0, 0);
    nameRow->addWidget(new QLabel(QStringLiteral("Name:")));
    editField_ = new QLineEdit;
    nameRow->addWidget(editField_, 1);
    layout->addLayout(nameRow);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    okButton_ = new QPushButton(QStringLiteral("OK"));
    okButton_->setDefault(true);
    connect(okButton_, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(okButton_);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(editField_, &QLineEdit::textChanged, this, &StoreRangeDlg::updateControls);
    // An empty new field sends no textChanged, so without this call OK would start enabled.
    updateControls();
}

QString StoreRangeDlg::resultName() const
{
    QString name;
    for (const QChar c : editField_->text()) {
        // Codes below 32 are dropped, not replaced by a blank: a tab between a and b gives ab.
        // Trimming comes last, so blanks uncovered by a removed quote go too.
        if (c.unicode() >= 32 && c != QLatin1Char('"'))
            name += c;
    }
    return name.trimmed();
}

void StoreRangeDlg::updateControls() { okButton_->setEnabled(!editField_->text().trimmed().isEmpty()); }

} // namespace kelvorxd
