// The console's warning list and wait-notice box.
#include "guilib/src/warningdialog.h"

#include "guilib/src/terminalpage.h"
#include "viewgrund/src/application.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QVBoxLayout>

namespace kelvorxd {

namespace {
// The column that carries a row's line number.
constexpr int warningLineColumn = 3;
} // namespace

WarningDialog::WarningDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("WarningDialog"));
    setWindowTitle(kelvor::Application::getDialogTitle() + QStringLiteral(" : List of Warnings"));
    // Modeless, so warnings can keep arriving while the user works elsewhere.
    setModal(false);

    table_ = new QTableWidget(0, 4, this);
    table_->setHorizontalHeaderLabels(
        {QStringLiteral("Message"), QStringLiteral("Level"), QStringLiteral("Source"),
         QStringLiteral("Line")});
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->verticalHeader()->setVisible(false);
    table_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    connect(table_, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int) { onDoubleClicked(row); });

    dontShow_ = new QCheckBox(dontShowText(), this);
    // toggled also fires when code changes the check, so setting it from a program changes the
    // console settings too.
    connect(dontShow_, &QCheckBox::toggled, this, &WarningDialog::dontShowChecked);
    clear_ = new QPushButton(QStringLiteral("Clear"), this);
    // Removes the rows but keeps the headers; the count falls to 0, so a full list takes warnings
    // again.
    connect(clear_, &QPushButton::clicked, this, [this]() { table_->setRowCount(0); });
    close_ = new QPushButton(QStringLiteral("Close"), this);
    // Closing hides the dialog and leaves its rows in place.
    connect(close_, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(dontShow_, 1);
    buttons->addWidget(clear_);
    buttons->addWidget(close_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(table_, 1);
    layout->addLayout(buttons);
    resize(640, 240);
}

void WarningDialog::addWarning(const QString& message, uint level, int line,
                               const QString& source)
{
    // The present count is also the index of the new row. With a rowLimit of 1000, index 1000 is
    // still filled and the next call returns, so at most 1001 rows are held and later warnings are
    // dropped.
    const int row = table_->rowCount();
    if (row > rowLimit)
        return;
    table_->insertRow(row);
    table_->setItem(row, 0, new QTableWidgetItem(message));
    table_->setItem(row, 1, new QTableWidgetItem(QString::number(level)));
    table_->setItem(row, 2, new QTableWidgetItem(source));
    auto* lineItem = new QTableWidgetItem(QString::number(line));
    // The number is also kept as an int, so a double-click reads it back without parsing the
    // displayed text.
    lineItem->setData(Qt::UserRole, line);
    table_->setItem(row, warningLineColumn, lineItem);
}

int WarningDialog::rowCount() const
{
    return table_->rowCount();
}

// Static, so it works without a dialog. The check means "don't show", hence the negation; without
// a console page nothing changes.
void WarningDialog::dontShowChecked(bool checked)
{
    if (TerminalPage* page = TerminalPage::global_) {
        page->setWarningDialog(!checked);
        page->setErrorDialog(!checked);
    }
}

void WarningDialog::onDoubleClicked(int row)
{
    const QTableWidgetItem* source = table_->item(row, 2);
    const QTableWidgetItem* line = table_->item(row, warningLineColumn);
    // A row without these items asks for no source.
    if (!source || !line)
        return;
    Q_EMIT warningSelected(line->data(Qt::UserRole).toInt(), source->text());
}

WaitNoticeDialog::WaitNoticeDialog(const QString& message, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("WaitNoticeDialog"));
    // Closing the box destroys it, so a pointer to it must not be used after the notice has ended
    // unless it is guarded.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(kelvor::Application::getDialogTitle());
    setModal(false);
    label_ = new QLabel(message, this);
    label_->setMinimumWidth(300);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label_);
}

QString WaitNoticeDialog::message() const
{
    return label_->text();
}

// Changes the text or closes the box, but does not show it; the message is ignored when show is
// false.
void WaitNoticeDialog::onWaitNotice(bool show, const QString& message)
{
    if (show) {
        label_->setText(message);
        return;
    }
    close();
}

} // namespace kelvorxd
