/*
 * Counts the bytes read from a file and shows the share done, in parts per thousand, in one of two
 * dialogs. Each read adds to a running position, and the dialog is touched only when the resulting
 * value differs from the last one. startDialog fixes the file size and the starting value, so it
 * has to run before the values mean anything. The plain dialog is deleted together with the file
 * object, while the header dialog deletes itself once its minimum time and the reading are both
 * over.
 */
#include "guilib/src/progressfile.h"

#include "guilib/src/projectsaveheader.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QTimer>
#include <QtGui/QFontInfo>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QProgressDialog>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <limits>

namespace kelvorxd {

namespace {

void processEvents()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// With 500 of 2000 bytes read the result is 250. The size must not be 0. The result may pass 1000
// when more bytes are read than the size says, and the cap keeps the conversion to int in range.
int perMille(uint64_t pos, uint64_t size)
{
    const uint64_t v = pos * 1000 / size;
    return int(std::min<uint64_t>(v, uint64_t(std::numeric_limits<int>::max())));
}

QString fileSystemName(const shared::File& file)
{
    return QString::fromUtf8(std::string(file.filename()).c_str());
}

} // namespace

// ---- SaveHeaderProgressDialog ----

SaveHeaderProgressDialog::SaveHeaderProgressDialog(const QString& fileName,
                                                   const ProjectSaveHeader& header, QWidget* parent)
    : QDialog(parent)
{
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(this);
    QFont font = label->font();
    // Half as large again in whole points, rounded down: 9 becomes 13.
    font.setPointSize(font.pointSize() * 3 / 2);
    label->setFont(font);
    label->setTextFormat(Qt::RichText);

    QString type = QString::fromStdString(header.type()).toLower();
    // Indexing an empty string would be out of range, hence the test. "PROJECT" ends up as
    // "Project".
    if (!type.isEmpty())
        type[0] = type[0].toUpper();
    const QFileInfo info(fileName);
    text_ = QStringLiteral("Restoring %1 file %2.<br><br>").arg(type, info.fileName());
    text_ += QStringLiteral("Created by <b><i>%1</i></b> version %2.%3.<br><br>")
                 .arg(QString::fromStdString(header.engineName()).toUpper())
                 .arg(double(header.version()), 4, 'f', 2, QLatin1Char(' '))
                 .arg(header.build());
    text_ += QStringLiteral("        on %1.<br><br>")
                 .arg(QString::fromStdString(shared::getTimeAndDateString(header.creationTime())));
    text_ += QStringLiteral("from directory %1.<br><br>").arg(info.absolutePath());
    label->setText(text_);
    layout->addWidget(label);

    progress_ = new QProgressBar(this);
    progress_->setRange(0, 1000);
    layout->addWidget(progress_);

    // The timer is bound to the dialog, so it does not fire if the parent window has deleted the
    // dialog first.
    QTimer::singleShot(2000, this, &SaveHeaderProgressDialog::timeout);
}

// The event pass may deliver the timer's timeout. That does not delete the dialog during reading,
// because finished_ is still false then.
void SaveHeaderProgressDialog::setValue(int value)
{
    progress_->setValue(value);
    processEvents();
}

void SaveHeaderProgressDialog::timeout()
{
    timedout_ = true;
    checkForDestroy();
}

void SaveHeaderProgressDialog::finished()
{
    finished_ = true;
    checkForDestroy();
}

// Whichever of timeout and finished comes second deletes the dialog. A read of half a second
// leaves it up until the timer fires at 2 seconds; a read of 5 seconds ends it at 5. Callers must
// not touch the dialog afterwards.
void SaveHeaderProgressDialog::checkForDestroy()
{
    if (timedout_ && finished_)
        delete this;
}

QString SaveHeaderProgressDialog::text() const
{
    return text_;
}

int SaveHeaderProgressDialog::value() const
{
    return progress_->value();
}

// ---- ProgressFile ----

ProgressFile::ProgressFile(const QString& path) : FileRead(IString(path.toStdString())) {}

ProgressFile::~ProgressFile()
{
    delete dialog_;
    dialog_ = nullptr;
    // The pointer is guarded, so it is null here if the dialog has already gone with its parent.
    if (headerDialog_) {
        headerDialog_->finished();
        headerDialog_ = nullptr;
    }
    close();
}

int ProgressFile::progressValue() const
{
    return perMille(pos_, fileSize_);
}

uint64_t ProgressFile::read(char* buffer, uint64_t size, uint64_t hint)
{
    const uint64_t n = FileRead::read(buffer, size, hint);
    // Adds what was really read, not what was asked for, so a short read at the end of the file
    // does not overstate the progress.
    pos_ += n;
    const int value = progressValue();
    // For a file of 1000000 bytes the value moves once per 1000 bytes, so many small reads cost no
    // repaint or event pass.
    if (value == lastVal_)
        return n;
    lastVal_ = value;
    ++updates_;
    if (dialog_) {
        dialogBar_->setValue(value);
        processEvents();
    }
    if (headerDialog_)
        headerDialog_->setValue(value);
    return n;
}

void ProgressFile::startDialog(const ProjectSaveHeader& header, QWidget* parent)
{
    headerDialog_ = new SaveHeaderProgressDialog(fileSystemName(*this), header, parent);
    headerDialog_->show();
    processEvents();
    // At least 1, so an empty file does not lead to a division by zero.
    fileSize_ = std::max<uint64_t>(File::size(), 1);
    // Bytes read before the dialog opened were measured against the initial size of 1. The value
    // is worked out again with the real size, so the bar starts where reading stands.
    lastVal_ = progressValue();
    headerDialog_->setValue(lastVal_);
    processEvents();
    processEvents();
}

void ProgressFile::startDialog(const QString& fileType, QWidget* parent, const QString& message)
{
    QString title = QStringLiteral("Reading %1 file %2...").arg(fileType, fileSystemName(*this));
    if (!message.isEmpty())
        title += QLatin1Char('\n') + message;
    dialog_ = new QProgressDialog(title, QString(), 0, 1000, parent);
    // The dialog's own setValue passes all events, user input included, while it is modal; the
    // bar is set directly and the event pass below excludes user input.
    dialogBar_ = new QProgressBar;
    dialog_->setBar(dialogBar_);
    dialogBar_->setRange(0, 1000);
    dialog_->setCancelButton(nullptr);
    dialog_->setWindowModality(Qt::WindowModal);
    if (!message.isEmpty()) {
        auto* label = new QLabel(title);
        QFont font = label->font();
        font.setFamily(QStringLiteral("Arial"));
        // QFontInfo gives the pixel size in use even for a font set in points, where the font's
        // own pixelSize is -1. A 13 pixel font becomes 65.
        font.setPixelSize(QFontInfo(label->font()).pixelSize() * 5);
        label->setFont(font);
        dialog_->setLabel(label);
    }
    dialog_->show();
    fileSize_ = std::max<uint64_t>(File::size(), 1);
    lastVal_ = progressValue();
    dialogBar_->setValue(lastVal_);
    processEvents();
}

} // namespace kelvorxd
