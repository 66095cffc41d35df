// Reading a project file with its progress on screen. ProgressFile is the file the archive
// reads through; it reports how far it has read in parts per thousand to a plain progress
// dialog or to the header dialog, touching them only when that value changes.
// SaveHeaderProgressDialog shows the project's header and the bar, and stays on screen at
// least 2 seconds, until both that time has passed and reading has finished.
//
// Every event pass during reading excludes user input, so a click cannot re-enter the main
// window (open, close) while the archive is half read; the dialogs still repaint.
#pragma once

#include "shared/src/file.h"

#include <QtCore/QPointer>
#include <QtWidgets/QDialog>

#include <cstdint>

class QProgressBar;
class QProgressDialog;

namespace kelvorxd {

class ProjectSaveHeader;

class SaveHeaderProgressDialog : public QDialog {
    Q_OBJECT
public:
    SaveHeaderProgressDialog(const QString& fileName, const ProjectSaveHeader& header,
                             QWidget* parent);

    // Sets the bar (0 to 1000) and lets the dialog repaint.
    void setValue(int value);
    // Reading has ended: the dialog goes now when its time is up, else when it is.
    void finished();
    // Deletes the dialog once both the time is up and reading has ended.
    void checkForDestroy();

    QString text() const;
    int value() const;

public Q_SLOTS:
    void timeout();

private:
    QProgressBar* progress_ = nullptr;
    QString text_;
    bool timedout_ = false;
    bool finished_ = false;
};

class ProgressFile : public shared::FileRead {
public:
    explicit ProgressFile(const QString& path);
    // Deletes the plain dialog, hands the header dialog its end of reading, closes the file.
    ~ProgressFile() override;

    uint64_t read(char* buffer, uint64_t size, uint64_t hint = 0) override;

    // The header dialog for this file, over parent.
    void startDialog(const ProjectSaveHeader& header, QWidget* parent);
    // A plain window-modal dialog "Reading <fileType> file <name>..." with message below.
    void startDialog(const QString& fileType, QWidget* parent, const QString& message);

    QProgressDialog* dialog() const { return dialog_; }
    SaveHeaderProgressDialog* headerDialog() const { return headerDialog_; }
    // How many times reading changed the value shown (for tests and benchmarks).
    int updates() const { return updates_; }

private:
    int progressValue() const;

    int lastVal_ = 0;
    uint64_t fileSize_ = 1;
    uint64_t pos_ = 0;
    int updates_ = 0;
    QProgressDialog* dialog_ = nullptr;
    QProgressBar* dialogBar_ = nullptr; // owned by dialog_
    // Guarded: the dialog may go with its parent window before reading ends.
    QPointer<SaveHeaderProgressDialog> headerDialog_;
};

} // namespace kelvorxd
