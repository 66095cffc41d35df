// The program's current directory: where file dialogs start and relative names are read.
#pragma once

#include <QtCore/QDir>
#include <QtCore/QString>

namespace kelvor {

// The process's working directory, as an absolute path.
QString getCurrentDirectory();
QDir getCurrentDirectoryObject();
// Makes the directory current; false (nothing changed) when it does not exist.
bool setCurrentDirectory(const QString& path);

} // namespace kelvor
