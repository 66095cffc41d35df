// SaveFileRestoreObject: the restore point that a model save or restore leaves with the kernel
// input: the command that recreates the state, and the files that command depends on (the
// save file and the data files being read), each with its modification time and size when the
// point was made. The point holds while every file is there and unchanged.
#pragma once

#include "module/src/kernelinput.h"

#include <QtCore/QDateTime>
#include <QtCore/QFileInfo>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>
#include <exception>

class Exception;

namespace kelvorxd {

// "Restore error:  This file is probably not a valid save file." with the header reader's
// reason: the error of a save or results file whose header is refused.
Exception notASaveFileError(const std::exception& e);

class SaveFileRestoreObject : public kelvor::RestoreObject {
public:
    SaveFileRestoreObject(const QString& command, const QFileInfoList& files);

    QString getCommand() const override { return command_; }
    // Empty while every file is unchanged; else, for the first that is not, "File %1 no longer
    // exists." or "File %1 has changed since save state created." with its absolute path.
    QString isValid() const override;

    const QStringList& names() const { return names_; }

private:
    QString command_;
    QStringList names_;
    QList<QDateTime> changed_;
    QList<int64_t> size_;
};

} // namespace kelvorxd
