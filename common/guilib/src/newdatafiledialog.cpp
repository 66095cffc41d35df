// The new-data-file dialog.
#include "guilib/src/newdatafiledialog.h"

#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>

namespace kelvorxd {

// Builds a file dialog with an optional message label beside its controls, and runs it through the
// shared run function; without a grid or a message the dialog stays plain.
NewDataFileDialog::NewDataFileDialog(const QString& message, const QString& dir, QWidget* parent)
    : KelvorFileDialog(parent, QString(), dir, QString())
{
    QGridLayout* grid = gridLayout();
    if (!grid || message.isEmpty())
        return;
    auto* label = new QLabel(message, this);
    label->setObjectName(QStringLiteral("NewDataFileMessage"));
    // Columns count from 0, so columnCount() is the first free one.
    grid->addWidget(label, 0, grid->columnCount(), grid->rowCount(), 1);
    label->show();
}

QStringList NewDataFileDialog::runDialog(QString* selectedFilter)
{
    return run(*this, selectedFilter);
}

} // namespace kelvorxd
