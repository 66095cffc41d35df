/*
 * Shows progress as the text of a message box. Each progress slot stores its one value and calls
 * updateText, which builds the whole text again from both stored values, so the two notices may
 * come in either order.
 */
#include "guilib/src/compressiondialog.h"

#include "viewgrund/src/application.h"

#include <QtWidgets/QPushButton>

namespace kelvorxd {

const QString CompressionDialog::compressingMsg_ = QStringLiteral("Compressing files.");
const QString CompressionDialog::decompressingMsg_ = QStringLiteral("Decompressing files.");

CompressionDialog::CompressionDialog(int numFiles, bool compressing, QWidget* parent)
    : QMessageBox(QMessageBox::Information, kelvor::Application::getDialogTitle(),
                  compressing ? compressingMsg_ : decompressingMsg_, QMessageBox::NoButton,
                  parent, Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      compressing_(compressing), numFiles_(numFiles)
{
    setObjectName(QStringLiteral("CompressionDialog"));
    // A message box adds the close and system-menu hints to whatever it is given.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // A message box without buttons gets an OK button of its own when shown; adding a button and
    // hiding it prevents that.
    closeButton_ = addButton(QMessageBox::Close);
    closeButton_->hide();
}

void CompressionDialog::onCompressingFileIndex(int index)
{
    fileIndex_ = index;
    updateText();
}

void CompressionDialog::onCompressingFileProgress(int progress)
{
    percentComplete_ = progress;
    updateText();
}

void CompressionDialog::updateText()
{
    // The index counts from 0 and the display from 1, so index 0 of 3 files reads "File 1 of 3".
    setText((compressing_ ? compressingMsg_ : decompressingMsg_) + QStringLiteral("\n\n") +
            QStringLiteral("File %1 of %2").arg(fileIndex_ + 1).arg(numFiles_) +
            QStringLiteral("\n\n") + QStringLiteral("%1%").arg(percentComplete_));
    repaint();
}

} // namespace kelvorxd
