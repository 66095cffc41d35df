// The engine's prompt dialog.
#include "guilib/src/promptdialog.h"

#include "viewgrund/src/application.h"

#include <QtCore/QStringList>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QVBoxLayout>

namespace kelvorxd {

IDPushButton::IDPushButton(const QString& text, uint32_t id, QWidget* parent)
    : QPushButton(text, parent), id_(id)
{
    connect(this, &QAbstractButton::clicked, this, &IDPushButton::onClick);
}

void IDPushButton::onClick()
{
    Q_EMIT clicked(static_cast<int>(id_));
}

QString PromptDialog::buttonLabel(const QString& option, QChar key)
{
    const QChar upper = key.toUpper();
    QString label;
    label.reserve(option.size() + 2);
    for (const QChar c : option) {
        if (!key.isNull() && c.toUpper() == upper)
            label += QLatin1Char('&');
        if (c == QLatin1Char('&'))
            label += QLatin1Char('&');
        label += c;
    }
    return label;
}

PromptDialog::PromptDialog(const QString& message, const QString& options, const QString& keys,
                           uint32_t ok, uint32_t cancel, QWidget* parent)
    : QDialog(parent)
{
    setResult(static_cast<int>(cancel));
    setSizeGripEnabled(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    auto* messageRow = new QHBoxLayout;
    messageRow->setSpacing(10);
    auto* icon = new QLabel(this);
    icon->setPixmap(QMessageBox::standardIcon(QMessageBox::Warning));
    messageRow->addWidget(icon);
    messageRow->addWidget(new QLabel(message, this), 0, Qt::AlignLeft);
    layout->addLayout(messageRow);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->setSpacing(4);
    layout->addLayout(buttonRow);

    const QStringList parts =
        options.split(QLatin1Char(','), Qt::KeepEmptyParts, Qt::CaseSensitive);
    setWindowTitle(kelvor::Application::getDialogTitle());
    buttonRow->addStretch();
    for (int i = 0; i < parts.size(); ++i) {
        const QChar key = i < keys.size() ? keys[i] : QChar();
        const auto number = static_cast<uint32_t>(i + 1);
        auto* button = new IDPushButton(buttonLabel(parts[i], key), number, this);
        buttonRow->addWidget(button, 0);
        connect(button, &IDPushButton::clicked, this, &QDialog::done);
        if (number == ok)
            button->setAutoDefault(true);
    }
    buttonRow->addStretch();
}

uint32_t PromptDialog::prompt(const QString& mess, const QString& op, const QString& keys,
                              uint32_t ok, uint32_t cancel, QWidget* parent)
{
    PromptDialog dialog(mess, op, keys, ok, cancel, parent);
    // exec() shows the box: a box shown before it would stay modeless (modality takes effect
    // only when a window is shown), leaving the rest of the program open to input while the
    // engine waits for the answer.
    const int answer = dialog.exec();
    // Only a box closed without a button is a refusal; a button answers its own number, so the
    // first option is acceptance only when ok names it.
    return answer == 0 ? cancel : static_cast<uint32_t>(answer);
}

} // namespace kelvorxd
